/*
 * Provides a dataset without records of its own: a counter moved by First, Next and Prior, and
 * events through which a program supplies the behaviour. A dataset enters a list of the whole
 * process when it is created and leaves it when destroyed, both under one mutex, and the lookup by
 * name searches that list. The virtual methods give neutral answers, which descendants replace.
 */
#include "report/ReportDataSet.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {
// Every live dataset, in the order of creation. Datasets live on the user-interface thread, but
// the list is guarded so that a dataset freed elsewhere cannot corrupt it.
struct TfrxDataSetRegistry
{
    std::mutex Lock;
    std::vector<TfrxDataSet *> Items;
};
TfrxDataSetRegistry &FrxDataSetRegistry()
{
    // Built on the first call, so the list is ready for a dataset created during static
    // initialization too.
    static TfrxDataSetRegistry Registry;
    return Registry;
}
} // namespace

TfrxDataSet::TfrxDataSet(TComponent *AOwner) : TComponent(AOwner)
{
    auto &R = FrxDataSetRegistry();
    std::lock_guard Guard(R.Lock);
    R.Items.push_back(this);
}

TfrxDataSet::~TfrxDataSet()
{
    auto &R = FrxDataSetRegistry();
    std::lock_guard Guard(R.Lock);
    R.Items.erase(std::remove(R.Items.begin(), R.Items.end(), this), R.Items.end());
}

TfrxDataSet *TfrxDataSet::FindByUserName(const QString &UserName)
{
    auto &R = FrxDataSetRegistry();
    std::lock_guard Guard(R.Lock);
    for (auto It = R.Items.rbegin(); It != R.Items.rend(); ++It)
        if ((*It)->FUserName.compare(UserName, Qt::CaseInsensitive) == 0)
            return *It;
    return nullptr;
}

void TfrxDataSet::Initialize()
{
    FRecNo = 0;
}

void TfrxDataSet::Finalize() {}

void TfrxDataSet::Open()
{
    if (OnOpen)
        OnOpen(this);
    // Set after the handler: inside OnOpen, Closed() still tells the old state, and a handler that
    // raises leaves it unchanged.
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
    // The counter moves first, so the handler sees the new RecNo(). It is not stopped at the end;
    // the caller tests Eof().
    ++FRecNo;
    if (OnNext)
        OnNext(this);
}

void TfrxDataSet::Prior()
{
    // The counter stops at 0, but OnPrior is called even there.
    if (FRecNo > 0)
        --FRecNo;
    if (OnPrior)
        OnPrior(this);
}

bool TfrxDataSet::CheckEOF(bool Eof)
{
    // The handler gets the parameter by reference, so what it writes there is the result.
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
    // Asks the virtual GetFieldList, so a descendant that overrides that one gets this answer
    // right too.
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
