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
#include "server/RecordsExec.h"
#include "server/RecordsStandIn.h"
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
    else if (IsRecordsRequest(Params))
        RecordsAction(Params);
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
    TDatabase *Db = StoreDatabase();
    if (!Db) {
        SetIfPresent(Params, "DIR_RESULT", int(fsrIoError));
        SetIfPresent(Params, "DIR_ERROR", QStringLiteral("Záznamy úložiště nejsou dostupné, zkuste to znovu."));
        return;
    }
    FFileStore->Handle(Params, TFileStoreCaller{FQueries->User().Id, Db});
}

TDatabase *TServerSession::StoreDatabase()
{
    if (TDatabase *Open = FQueries->TransactionDatabase())
        return Open;
    if (!FStoreDb) {
        try {
            FStoreDb = TDatabase::Open(FQueries->DatabasePath());
        } catch (const Exception &E) {
            LogError(QStringLiteral("File store: cannot open the database: ") + E.Message);
            return nullptr;
        }
    }
    return FStoreDb.get();
}

// The records service answers users granted "ESPIS"; a file it is sent is read from the file store
// for the user, as the user's own read would be (its record may still be in the session's open
// transaction).
void TServerSession::RecordsAction(TZpParams *Params)
{
    if (!FQueries->HasGrant(QStringLiteral("ESPIS"))) {
        SetIfPresent(Params, "ESPIS_RESULT", cRecordsResultRefused);
        SetIfPresent(Params, "ESPIS_ERROR", QStringLiteral("Nemáte oprávnění k požadavkům spisové služby."));
        return;
    }
    if (!FRecords)
        FRecords = std::make_unique<TRecordsStandIn>(RecordsStandInPath(FQueries->DatabasePath()));
    const auto ReadContent = [this](qint64 FileId) -> QByteArray {
        if (!FFileStore)
            throw Exception(QStringLiteral("server nemá úložiště souborů."));
        TDatabase *Db = StoreDatabase();
        if (!Db)
            throw Exception(QStringLiteral("záznamy úložiště nejsou dostupné."));
        QString Name;
        {
            TStatement St(*Db, QStringLiteral("SELECT nazev_souboru_fs FROM fs_soubor WHERE soubor_fs_id = ?1"));
            St.Bind(1, FileId);
            if (!St.Step())
                throw Exception(QStringLiteral("soubor v úložišti neexistuje."));
            Name = St.ColumnText(0);
        }
        // The stored file's folder: the digits of its id from the last to the first.
        QString Folder;
        const QString Digits = QString::number(FileId);
        for (qsizetype I = Digits.size(); I > 0; --I) {
            Folder += QLatin1Char('\\');
            Folder += Digits[I - 1];
        }
        TZpParams Read;
        Read.CreateParam(ftString, QStringLiteral("DIR_ACTION"), ptInput)->SetAsString(QStringLiteral("READ"));
        Read.CreateParam(ftString, QStringLiteral("DIR_NAME"), ptInput)->SetAsString(QStringLiteral("soubor_fs"));
        Read.CreateParam(ftString, QStringLiteral("DIR_SUBDIR"), ptInput)->SetAsString(Folder + QLatin1Char('\\'));
        Read.CreateParam(ftString, QStringLiteral("DIR_FILENAME"), ptInput)->SetAsString(Name);
        Read.CreateParam(ftInteger, QStringLiteral("DIR_RESULT"), ptInputOutput)->SetAsInteger(-1);
        Read.CreateParam(ftString, QStringLiteral("DIR_ERROR"), ptInputOutput)->SetAsString(QString());
        Read.CreateParam(ftVarBytes, QStringLiteral("DIR_DATA"), ptInputOutput);
        FFileStore->Handle(&Read, TFileStoreCaller{FQueries->User().Id, Db});
        if (Read.FindParam(QStringLiteral("DIR_RESULT"))->AsInteger() != fsrOk)
            throw Exception(Read.FindParam(QStringLiteral("DIR_ERROR"))->AsString());
        return Read.FindParam(QStringLiteral("DIR_DATA"))->AsBytes();
    };
    HandleRecordsRequest(Params, *FRecords, ReadContent);
}

} // namespace zs
