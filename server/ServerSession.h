#pragma once
// The database session of one logged-in connection: the data module that the server wire keeps in
// the user record (and frees with it). It holds the server-method events and the user's named
// query session on a connection of its own, so that different users' requests run in parallel and
// a transaction left open by one of them is rolled back when its connection goes.
#include "platform/Component.h"

#include <QString>
#include <memory>

class TRudeIOServerMethodEvents;
class TZpDataSet;
class TZpParams;
class TUserRecord;

namespace zs {

class TDatabase;
class TFileStore;
class IRecordsService;
class TNamedQuerySession;

class TServerSession : public TComponent
{
    ZP_CLASSNAME(TServerSession)
public:
    // A user's session. FileStore may be null (no store configured); it is shared, not owned.
    TServerSession(std::unique_ptr<TNamedQuerySession> Queries, TFileStore *FileStore, int SessionId);
    // A trial connection's session: server methods are refused.
    explicit TServerSession(int SessionId);
    ~TServerSession() override;

    bool Trial() const { return !FQueries; }
    int SessionId() const { return FSessionId; }
    TNamedQuerySession *Queries() const { return FQueries.get(); }
    TRudeIOServerMethodEvents *Events() const { return FEvents; }

    // The session kept by a user record, or null (not logged in, or another kind of module).
    static TServerSession *Of(TUserRecord *U);

private:
    void BindEvents();
    void ResultSetAction(TObject *Sender, TUserRecord *U, TZpParams *Params);
    void ExecAction(TZpParams *Params);
    void FileStoreAction(TZpParams *Params);
    void RecordsAction(TZpParams *Params);
    // The session's database for reading the file store's records: the one whose transaction is
    // open, else a connection of the store's own (opened on first use); nullptr when it cannot
    // be opened.
    TDatabase *StoreDatabase();

    std::unique_ptr<TNamedQuerySession> FQueries;
    TFileStore *FFileStore = nullptr;
    std::unique_ptr<TDatabase> FStoreDb; // opened with the first store request
    std::unique_ptr<IRecordsService> FRecords; // made with the first records-service request
    TRudeIOServerMethodEvents *FEvents = nullptr; // owned as a component
    int FSessionId = 0;
};

// The text of the error a trial connection gets for any server method.
extern const char *const STrialNoMethods;

// A one-row result set whose first field holds "SQL error": what the client takes as no usable
// row; it carries the parameters (QUERY_RESULT, QUERY_ERROR) back when a query failed.
TZpDataSet *MakeErrorDataSet();

} // namespace zs
