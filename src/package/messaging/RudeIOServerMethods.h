/*
 * Gives each kind of server method its own std::function handler type. The abstract base holds the
 * state of one call: parameters, user record, compression level and a dataset pointer. Its two
 * subclasses differ in the handler they offer, one taking a dataset besides the parameters, the
 * other the parameters alone.
 */
#pragma once
// Server methods: the components a server program places on its session data module to answer
// the clients' server-method calls, and the short-lived per-request components that carry the
// client's parameters to the handler and back.
#include "package/messaging/RudeIOServerWire.h"

#include "package/dataset/ZpDatasetParams.h"

class TZpDataSet;

using TResultActionEvent = std::function<void(TObject *Sender, TUserRecord *U, TZpDataSet *DataSet, TZpParams *Params,
                                              TZlibCompressLevel ZlibCompressLevel)>;
using TExecActionEvent =
    std::function<void(TObject *Sender, TUserRecord *U, TZpParams *Params, TZlibCompressLevel ZlibCompressLevel)>;

// Holds one handler of each kind, with the same signatures as OnAction in the two method classes,
// so a function written for one place fits the other. Both start empty, and calling an empty
// std::function throws, so test them before a call.
class TRudeIOServerMethodEvents : public TComponent
{
    ZP_CLASSNAME(TRudeIOServerMethodEvents)
public:
    explicit TRudeIOServerMethodEvents(TComponent *AOwner = nullptr);
    TExecActionEvent OnExecAction;
    TResultActionEvent OnResultSetAction;
};

class TRudeIOBaseServerMethod : public TComponent
{
    ZP_CLASSNAME(TRudeIOBaseServerMethod)
public:
    explicit TRudeIOBaseServerMethod(TComponent *AOwner = nullptr);
    ~TRudeIOBaseServerMethod() override;

    void DoAction(TRudeParamList *ClientParams);
    void EndAction(TRudeParamList *ClientParams);
    void SetClientInputParams(TRudeParamList *ClientParams);
    void SetClientOutputParams(TRudeParamList *ClientParams);

    TZpParams *Params() const { return FParams; }
    void SetParams(TZpParams *Value);
    TZlibCompressLevel OutCompressionLevel() const { return FOutCompressionLevel; }
    void SetOutCompressionLevel(TZlibCompressLevel Value) { FOutCompressionLevel = Value; }
    TUserRecord *UserRecord() const { return FUserRecord; }
    // Keeps the bare pointer, so the record has to outlive its use here; TServerUserList frees its
    // records in DeleteClient and Clear.
    void SetUserRecord(TUserRecord *Value) { FUserRecord = Value; }

protected:
    virtual void DoEventAction() = 0;

    TZpDataSet *FDataSet = nullptr;
    TZlibCompressLevel FOutCompressionLevel = 0;
    TZpParams *FParams = nullptr;
    TUserRecord *FUserRecord = nullptr;
};

class TRudeIOServerMethodResultSet : public TRudeIOBaseServerMethod
{
    ZP_CLASSNAME(TRudeIOServerMethodResultSet)
public:
    using TRudeIOBaseServerMethod::TRudeIOBaseServerMethod;
    TResultActionEvent OnAction;
    TZpDataSet *DataSet() const { return FDataSet; }
    TZpDataSet *GetDataSet() const { return FDataSet; }
    // Replaces the pointer without freeing the dataset set before.
    void SetDataSet(TZpDataSet *Value) { FDataSet = Value; }

protected:
    void DoEventAction() override;
};

class TRudeIOServerMethodExec : public TRudeIOBaseServerMethod
{
    ZP_CLASSNAME(TRudeIOServerMethodExec)
public:
    using TRudeIOBaseServerMethod::TRudeIOBaseServerMethod;
    TExecActionEvent OnAction;

protected:
    void DoEventAction() override;
};
