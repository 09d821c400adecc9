#include "server/ServerSession.h"

#include "package/dataset/MemoryDS.h"
#include "package/dataset/ZpDatasetParams.h"
#include "package/messaging/RudeIODBConst.h"
#include "package/messaging/RudeIOMessage.h"
#include "package/messaging/RudeIOServerMethods.h"
#include "package/messaging/RudeIOServerUsers.h"
#include "platform/Exceptions.h"
#include "server/Database.h"
#include "server/FileStore.h"
#include "server/NamedQueries.h"
#include "server/ServerLog.h"

#include <QHostAddress>

namespace zs {

const char *const STrialNoMethods = "A trial connection may not call server methods; log in first.";

namespace {

// Decided before the store is asked: no grant for the root (as a query without a grant), and no
// store on this server (as a root the store does not have).
constexpr int cDirNoRights = fsrNoRights;
constexpr int cDirNoStore = fsrUnknownRoot;

void SetIfPresent(TZpParams *Params, const char *Name, int Value)
{
    if (TZpParam *p = Params->FindParam(QString::fromLatin1(Name)))
        p->SetAsInteger(Value);
}

void SetIfPresent(TZpParams *Params, const char *Name, const QString &Value)
{
    if (TZpParam *p = Params->FindParam(QString::fromLatin1(Name)))
        p->SetAsString(Value);
}

// How the request being answered takes its rows: UTF-8 clients get them packed straight from the
// query; packets when the open asked for them with a row count (items 3 and 4 of the request).
TNamedQuerySession::TResultDelivery DeliveryOf(TUserRecord *U)
{
    TNamedQuerySession::TResultDelivery d;
    if (!U || !U->TheClient() || U->TheClient()->DataProtocol != dpMode1)
        return d;
    d.Utf8Rows = true;
    if (TRudeMessageReader *r = U->Reader()) {
        try {
            d.Packets = (r->ReadInteger(4) & (1 << soPackets)) != 0 && r->ReadInteger(3) > 0;
            d.FirstRows = d.Packets ? r->ReadInteger(3) : 0;
        } catch (const std::exception &) {
            d.Utf8Rows = false; // not an open request: the general way
        }
    }
    return d;
}

} // namespace

TZpDataSet *MakeErrorDataSet()
{
    auto ds = std::make_unique<TMemoryDS>();
    ds->FieldDefs()->Add(QStringLiteral("ERROR"), ftString, 20);
    ds->Open();
    ds->AppendRecord({QStringLiteral("SQL error")});
    ds->First();
    return ds.release();
}

TServerSession::TServerSession(std::unique_ptr<TNamedQuerySession> Queries, TFileStore *FileStore, int SessionId)
    : TComponent(nullptr), FQueries(std::move(Queries)), FFileStore(FileStore), FSessionId(SessionId)
{
    BindEvents();
}

TServerSession::TServerSession(int SessionId) : TComponent(nullptr), FSessionId(SessionId)
{
    BindEvents();
}

// The events component goes with the other owned components; the query session (and its
// connection, rolling back what is left open) after it.
TServerSession::~TServerSession()
{
    DestroyComponents();
    FEvents = nullptr;
}

TServerSession *TServerSession::Of(TUserRecord *U)
{
    return U ? dynamic_cast<TServerSession *>(U->DatabaseSession()) : nullptr;
}

void TServerSession::BindEvents()
{
    FEvents = new TRudeIOServerMethodEvents(this);
    FEvents->OnResultSetAction = [this](TObject *Sender, TUserRecord *U, TZpDataSet *, TZpParams *Params,
                                        TZlibCompressLevel) { ResultSetAction(Sender, U, Params); };
    FEvents->OnExecAction = [this](TObject *, TUserRecord *, TZpParams *Params, TZlibCompressLevel) {
        ExecAction(Params);
    };
}

void TServerSession::ResultSetAction(TObject *Sender, TUserRecord *U, TZpParams *Params)
{
    if (Trial())
        throw Exception(QString::fromLatin1(STrialNoMethods));
    auto *method = static_cast<TRudeIOServerMethodResultSet *>(Sender);
    // On loopback the bytes cost nothing to move, and deflating a large result and inflating it
    // again costs more than sending it: such a peer gets stored blocks (still a zlib stream).
    if (U && QHostAddress(U->IPAddress()).isLoopback())
        method->SetOutCompressionLevel(0);
    TZpDataSet *ds = FQueries->Open(Params, DeliveryOf(U));
    // A failed query still answers, so that QUERY_RESULT and QUERY_ERROR reach the client.
    method->SetDataSet(ds ? ds : MakeErrorDataSet());
}

void TServerSession::ExecAction(TZpParams *Params)
{
    if (Trial())
        throw Exception(QString::fromLatin1(STrialNoMethods));
    if (TFileStore::IsDirRequest(Params))
        FileStoreAction(Params);
    else
        FQueries->Execute(Params);
}

void TServerSession::FileStoreAction(TZpParams *Params)
{
    if (!FFileStore) {
        SetIfPresent(Params, "DIR_RESULT", cDirNoStore);
        SetIfPresent(Params, "DIR_ERROR", QStringLiteral("Server nemá úložiště souborů."));
        return;
    }
    const TZpParam *root = Params->FindParam(QStringLiteral("DIR_NAME"));
    const QString rootName = root ? root->AsString() : QString();
    if (rootName.isEmpty() || !FQueries->HasGrant(QStringLiteral("DIR_") + rootName)) {
        SetIfPresent(Params, "DIR_RESULT", cDirNoRights);
        SetIfPresent(Params, "DIR_ERROR", QStringLiteral("Nemáte oprávnění k úložišti %1.").arg(rootName));
        return;
    }
    // The owners and grants of the files are read on a connection of the store's own, apart from
    // the session's queries; while those hold a transaction open (a file written between the
    // writes of its record and their commit), on theirs, which the store's own would wait for.
    if (TDatabase *Open = FQueries->TransactionDatabase()) {
        FFileStore->Handle(Params, TFileStoreCaller{FQueries->User().Id, Open});
        return;
    }
    if (!FStoreDb) {
        try {
            FStoreDb = TDatabase::Open(FQueries->DatabasePath());
        } catch (const Exception &E) {
            LogError(QStringLiteral("File store: cannot open the database: ") + E.Message);
            SetIfPresent(Params, "DIR_RESULT", int(fsrIoError));
            SetIfPresent(Params, "DIR_ERROR", QStringLiteral("Záznamy úložiště nejsou dostupné, zkuste to znovu."));
            return;
        }
    }
    FFileStore->Handle(Params, TFileStoreCaller{FQueries->User().Id, FStoreDb.get()});
}

} // namespace zs
