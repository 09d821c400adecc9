#pragma once
// The dataset base of the report layer: what a report reads its records and values through.
// A report walks a dataset with First/Next/Prior until Eof, asks it for field names and
// values, and brackets a run with Initialize/Finalize. Descendants serve real data; the base
// holds only a record counter and the events.
#include "platform/Component.h"
#include "platform/StringList.h"
#include "platform/Variants.h"

#include <QString>
#include <functional>

class TStrings;

// Kind of a field's values as the report formats them.
enum TfrxFieldType { fftNumeric = 0, fftString = 1, fftBoolean = 2 };

// The report layer's list of wide strings (memo texts of blobs).
using TfrWideStrings = TStringList;

// Sender, then the end flag, which the handler may change.
using TfrxCheckEOFEvent = std::function<void(TObject *Sender, bool &Eof)>;

class TfrxDataSet : public TComponent
{
    ZP_CLASSNAME(TfrxDataSet)
public:
    explicit TfrxDataSet(TComponent *AOwner = nullptr);
    ~TfrxDataSet() override;

    QString UserName() const { return FUserName; }
    // The live dataset of the process with this user name (letter case ignored), the one created
    // last when several share it; none when there is no such one. Reports find their data here.
    static TfrxDataSet *FindByUserName(const QString &UserName);
    void SetUserName(const QString &Value) { FUserName = Value; }

    // A report run: Initialize resets the record counter, Finalize ends the run.
    virtual void Initialize();
    virtual void Finalize();
    // Open/Close fire OnOpen/OnClose; Closed tells whether the last of them was a close (or
    // neither ran yet).
    virtual void Open();
    virtual void Close();
    bool Closed() const { return FClosed; }

    virtual void First();
    virtual void Next();
    virtual void Prior();
    // The base has no records of its own: false unless OnCheckEOF says otherwise.
    virtual bool Eof();
    bool Bof() const { return FRecNo <= 0; }
    int RecNo() const { return FRecNo; }

    virtual void GetFieldList(TStrings *List);
    bool HasField(const QString &FieldName);
    virtual Variant GetValue(const QString &FieldName);
    virtual TfrxFieldType GetFieldType(const QString &FieldName);
    virtual QString GetDisplayText(const QString &FieldName);
    virtual int GetDisplayWidth(const QString &FieldName);
    virtual bool IsBlobField(const QString &FieldName);
    virtual void AssignBlobTo(const QString &FieldName, TObject *Obj);

    TNotifyEvent OnOpen;
    TNotifyEvent OnClose;
    TfrxCheckEOFEvent OnCheckEOF;
    TNotifyEvent OnFirst;
    TNotifyEvent OnNext;
    TNotifyEvent OnPrior;

protected:
    // The end flag after OnCheckEOF.
    bool CheckEOF(bool Eof);

private:
    QString FUserName;
    int FRecNo = 0;
    bool FClosed = true;
};
