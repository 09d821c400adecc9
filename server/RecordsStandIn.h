#pragma once
// The records service's stand-in: a records service of its own in an SQLite file beside the
// server's database, so that the embedded server and the tests have a real peer. It registers
// documents and case files (issuing reference numbers and journal entries), keeps their owners,
// filing and profiles, the dispatches and deliveries of documents with their states, and files
// with their versions, and answers each request as a SOAP envelope in the service's namespace.
//
// The file is its own database, apart from the server's: a change made here stays when the
// client rolls its own transaction back, as with a service elsewhere, and it never waits for a
// transaction that a session holds open.
//
// Tables a test (or an administrator) may change while the server runs:
// - espis_nastaveni.rezim: '' answers normally, 'vypadek' answers every request with a 503 page
//   of a proxy, 'neznamy-host' with status 9999 and the service's UnknownHostException,
//   'poskozeny-obsah' answers a file's content with its Base64 text one character short;
// - espis_uzivatel (jmeno, aktivni): a user with aktivni 0 is refused every operation (C-30012);
//   users not listed are accepted and listed;
// - espis_vypraveni.stav, datum_vypraveni, datum_doruceni, dm_id: how far a dispatch has gone
//   (dm_id: the data-box message that carried it);
// - espis_spisovy_plan (spisovy_znak, spisovy_plan, skartacni_znak, skartacni_lhuta): the filing
//   plan; a profile whose subject group is listed gives its plan and retention.
#include "server/RecordsService.h"

#include <memory>

namespace zs {

class TDatabase;

// Status codes of the stand-in's answers.
inline const QString cRecordsOk = QStringLiteral("0000");
inline const QString cRecordsNotFound = QStringLiteral("0010");
inline const QString cRecordsExists = QStringLiteral("0020");
inline const QString cRecordsMissing = QStringLiteral("0030");
inline const QString cRecordsNoRights = QStringLiteral("C-30012");
inline const QString cRecordsFailure = QStringLiteral("9999");

// The stand-in's file for a server database ("zephro.db" gives "zephro-espis.db").
QString RecordsStandInPath(const QString &ServerDatabasePath);

class TRecordsStandIn : public IRecordsService
{
public:
    // Opens (and creates) the file at the first request.
    explicit TRecordsStandIn(const QString &Path);
    ~TRecordsStandIn() override;
    TRecordsAnswer Call(const QString &RequestXml) override;

    // Creates the tables when missing.
    static void InitSchema(TDatabase &Db);

private:
    QString FPath;
    std::unique_ptr<TDatabase> FDb;
};

} // namespace zs
