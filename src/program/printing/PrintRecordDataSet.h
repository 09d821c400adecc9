#pragma once
// A report data source of exactly one record whose named fields are answered by an event: the
// records-management values of a printed document. A report band over it runs once.
#include "platform/StringList.h"
#include "platform/Variants.h"
#include "report/ReportDataSet.h"

#include <QString>
#include <QStringList>

#include <functional>

class TPrintRecordDataSet : public TfrxDataSet
{
public:
    using TfrxDataSet::TfrxDataSet;

    QStringList Fields;
    std::function<void(TObject *Sender, const QString &FieldName, Variant &Value)> OnGetValue;

    bool Eof() override { return CheckEOF(RecNo() >= 1); }
    void GetFieldList(TStrings *List) override
    {
        List->Clear();
        for (const QString &F : Fields)
            List->Add(F);
    }
    Variant GetValue(const QString &FieldName) override
    {
        Variant Value = Null();
        if (OnGetValue)
            OnGetValue(this, FieldName, Value);
        return Value;
    }
    QString GetDisplayText(const QString &FieldName) override { return VarToStr(GetValue(FieldName)); }
};
