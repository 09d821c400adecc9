#include "report/ReportDataSet.h"

TfrxDataSet::TfrxDataSet(TComponent *AOwner) : TComponent(AOwner) {}

TfrxDataSet::~TfrxDataSet() = default;

void TfrxDataSet::Initialize()
{
    FRecNo = 0;
}

void TfrxDataSet::Finalize() {}

void TfrxDataSet::Open()
{
    if (OnOpen)
        OnOpen(this);
    FClosed = false;
}

void TfrxDataSet::Close()
{
    if (OnClose)
        OnClose(this);
    FClosed = true;
}

void TfrxDataSet::First()
{
    FRecNo = 0;
    if (OnFirst)
        OnFirst(this);
}

void TfrxDataSet::Next()
{
    ++FRecNo;
    if (OnNext)
        OnNext(this);
}

void TfrxDataSet::Prior()
{
    if (FRecNo > 0)
        --FRecNo;
    if (OnPrior)
        OnPrior(this);
}

bool TfrxDataSet::CheckEOF(bool Eof)
{
    if (OnCheckEOF)
        OnCheckEOF(this, Eof);
    return Eof;
}

bool TfrxDataSet::Eof()
{
    return CheckEOF(false);
}

void TfrxDataSet::GetFieldList(TStrings *List)
{
    List->Clear();
}

bool TfrxDataSet::HasField(const QString &FieldName)
{
    TStringList list;
    GetFieldList(&list);
    return list.IndexOf(FieldName) >= 0; // letter case ignored
}

Variant TfrxDataSet::GetValue(const QString &)
{
    return Null();
}

TfrxFieldType TfrxDataSet::GetFieldType(const QString &)
{
    return fftNumeric;
}

QString TfrxDataSet::GetDisplayText(const QString &FieldName)
{
    return VarToStr(GetValue(FieldName));
}

int TfrxDataSet::GetDisplayWidth(const QString &)
{
    return 10;
}

bool TfrxDataSet::IsBlobField(const QString &)
{
    return false;
}

void TfrxDataSet::AssignBlobTo(const QString &, TObject *) {}
