#pragma once
// The remote result set: a messaging dataset whose rows come from a server method run on the
// application server, fetched at open and, in packets, as the cursor reaches the end; and the
// call of a server method that returns no rows.
#include "package/dataset/ZpDatasetParams.h"
#include "package/messaging/RudeIODBConst.h"
#include "package/messaging/RudeIODataset.h"
#include "package/messaging/RudeIONativeClientWire.h"
#include "platform/Exceptions.h"

#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

ZP_DECLARE_EXCEPTION(ERudeDataSetException, Exception);

using TOnFetchData = std::function<void(TObject *Sender)>;

class TRudeIOServerMethodDataSet : public TRudeIOCustomDataset, public TRudeWireDataSetClient
{
    ZP_CLASSNAME(TRudeIOServerMethodDataSet)
public:
    explicit TRudeIOServerMethodDataSet(TComponent *AOwner = nullptr);
    ~TRudeIOServerMethodDataSet() override;

    void Notification(TComponent *AComponent, TOperation Operation) override;

    TZpParams *Params() const { return FParams.get(); }
    void SetParams(TZpParams *Value) { FParams->Assign(Value); }
    TZpParam *ParamByName(const QString &Name) const { return FParams->ParamByName(Name); }
    TZpParam *FindParam(const QString &Name) const { return FParams->FindParam(Name); }

    TRudeIONativeClientWire *GetClientWire() const override { return FClientWire; }
    void SetClientWire(TRudeIONativeClientWire *Wire) override;
    TRudeIONativeClientWire *RudeClientWire() const { return FClientWire; }

    TRudeDataSetOptionSet Options() const { return FOptions; }
    void SetOptions(TRudeDataSetOptionSet Value) { FOptions = Value; }
    std::int32_t RowsToReturn() const { return FRowsToReturn; }
    void SetRowsToReturn(std::int32_t Value) { FRowsToReturn = Value > 0 ? Value : -1; }
    TRudeUpdateMethod UpdateMethod() const { return FUpdateMethod; }
    bool OpenQueryOnServer() const { return FOpenQueryOnServer; }

    bool Connected();
    void CloseQueryOnServer();
    void GetNextPacket();
    void FetchAll() override;
    void Empty() override;
    void Append() override;
    void Insert() override;
    void Delete();
    bool TrackDeltas() const { return FUpdateMethod != umManual; }
    TZpUpdateStatus UpdateStatus() override;
    using TRudeIOCustomDataset::GetOldFieldData;
    bool GetOldFieldData(TZpField *Field, QByteArray &Buffer) override;
    static bool DBFieldsAreNotEqual(TZpField *A, TZpField *B);
    void GotoRecNo(int Number);
    // The values of changed rows before their first change; none before the first change.
    TRudeIOCustomDataset *OldValuesDataSet() const { return FOldValuesDataSet.get(); }
    std::int32_t SavePoint() const { return FSavePoint; }

    TOnFetchData OnBeginFetchData;
    TOnFetchData OnEndFetchData;

protected:
    void DoAfterCancel() override;
    void DoAfterInsert() override;
    void DoAfterPost() override;
    void DoBeforeDelete() override;
    void DoBeforeEdit() override;
    void DoBeforePost() override;
    bool GetNextRecord() override;
    void InternalLast() override;
    void InternalClose() override;
    void InternalOpen() override;

private:
    void LoadResultSet();
    // The reply's token -39998 raises its text; otherwise nothing.
    static void CheckServerException(TRudeMessageReader *Reader);
    void RunFetchEvent(const TOnFetchData &Event);
    bool LocateOldValues();
    void PushDelta(TDeltaType Delta);
    void CreateOldValuesDataSet();

    bool FOpening = false;
    bool FOpenQueryOnServer = false;
    std::unique_ptr<TZpParams> FParams;
    std::unique_ptr<TRudeIOCustomDataset> FOldValuesDataSet;
    TRudeUpdateMethod FUpdateMethod = umCached;
    std::int32_t FSavePoint = 0;
    bool FBookMarkAccessed = false;
    TZpDataSetState FBeforePostState = dsInactive;
    TRudeDataSetOptionSet FOptions;
    TRudeIONativeClientWire *FClientWire = nullptr;
    std::int32_t FRowsToReturn = -1;
};

class TRudeIOExecServerMethod : public TComponent
{
    ZP_CLASSNAME(TRudeIOExecServerMethod)
public:
    explicit TRudeIOExecServerMethod(TComponent *AOwner = nullptr);
    ~TRudeIOExecServerMethod() override;

    TZpParams *Params() const { return FParams.get(); }
    void SetParams(TZpParams *Value) { FParams->Assign(Value); }
    TRudeIONativeClientWire *RudeClientWire() const { return FClientWire; }
    // The wire tells the method when it goes, so that the method never calls a freed wire.
    void SetRudeClientWire(TRudeIONativeClientWire *Value);

    void Execute();
    // Whether the last reply carried the parameter (a parameter the reply left out keeps the
    // value that was sent).
    bool ReplyHadParam(const QString &Name) const { return FReplyNames.contains(Name, Qt::CaseInsensitive); }

    TNotifyEvent OnBeforeExecute;
    TNotifyEvent OnAfterExecute;
    TNotifyEvent OnReceiveParams;

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    std::unique_ptr<TZpParams> FParams;
    TRudeIONativeClientWire *FClientWire = nullptr;
    QStringList FReplyNames;
};

// Copies a field's value; 64-bit values between messaging datasets keep all their bits.
void DBFieldsAssign(TZpField *Dest, TZpField *Source);
// The saved form of a clean copy of the dataset with its rows; empty for no dataset.
QByteArray CloneDataSetToString(TZpDataSet *DataSet);
