/*
 * Answers one request text from start to finish. The store is opened at the first call, then its
 * mode row is looked at, the envelope is parsed, and the first element in the Body is handed to a
 * TRecordsStandInWork that runs inside one transaction. The outcome is one of three shapes: an
 * HTML page with 503, a SOAP fault with 500, or an envelope with 200 whose OperaceStatus tells
 * success or refusal. The open database is the only state kept from one call to the next.
 */
#include "server/RecordsStandIn.h"

#include "server/Database.h"
#include "server/RecordsStandInWork.h"
#include "server/RecordsTemplates.h"
#include "server/ServerLog.h"

#include "platform/XmlDom.h"

#include <QDir>
#include <QFileInfo>

namespace zs {

namespace {

// Run at every opening of the store, so each statement must do no harm the second time: IF NOT
// EXISTS keeps the tables, and OR IGNORE keeps a mode or an inactive user that was set earlier.
// The CHECK holds the settings to a single row. Profiles and dispatches are kept as XML, with the
// values that queries need in columns beside them. A case file is unique by hodnota_id alone, a
// document, dispatch or file by the pair of zdroj_id and hodnota_id.
const char *const cRecordsStandInTables = R"sql(
CREATE TABLE IF NOT EXISTS espis_nastaveni (
  id INTEGER PRIMARY KEY CHECK (id = 1), rezim TEXT NOT NULL DEFAULT ''
);
INSERT OR IGNORE INTO espis_nastaveni (id, rezim) VALUES (1, '');
CREATE TABLE IF NOT EXISTS espis_uzivatel (jmeno TEXT PRIMARY KEY, aktivni INTEGER NOT NULL DEFAULT 1);
INSERT OR IGNORE INTO espis_uzivatel (jmeno, aktivni) VALUES ('spsadmin', 1);
CREATE TABLE IF NOT EXISTS espis_denik (rok INTEGER PRIMARY KEY, poradi INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS espis_spis (
  hodnota_id TEXT PRIMARY KEY, zdroj_id TEXT NOT NULL, barcode TEXT, cislo_jednaci TEXT NOT NULL,
  spisova_znacka TEXT NOT NULL, denik_rok INTEGER, denik_poradi INTEGER, vlastni_kdo TEXT, profil TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS espis_dokument (
  zdroj_id TEXT NOT NULL, hodnota_id TEXT NOT NULL, barcode TEXT, cislo_jednaci TEXT NOT NULL,
  denik_rok INTEGER, denik_poradi INTEGER, vlastni_kdo TEXT, spis_hodnota_id TEXT, poradi_ve_spisu INTEGER,
  stav_zarazeni TEXT, profil TEXT NOT NULL, PRIMARY KEY (zdroj_id, hodnota_id)
);
CREATE TABLE IF NOT EXISTS espis_vypraveni (
  zdroj_id TEXT NOT NULL, hodnota_id TEXT NOT NULL, dokument_zdroj_id TEXT NOT NULL,
  dokument_hodnota_id TEXT NOT NULL, stav TEXT NOT NULL DEFAULT 'nevypraveno', datum_vypraveni TEXT,
  datum_doruceni TEXT, dm_id TEXT, xml TEXT NOT NULL, PRIMARY KEY (zdroj_id, hodnota_id)
);
CREATE TABLE IF NOT EXISTS espis_soubor (
  zdroj_id TEXT NOT NULL, hodnota_id TEXT NOT NULL, mime_type TEXT, nazev TEXT, PRIMARY KEY (zdroj_id, hodnota_id)
);
CREATE TABLE IF NOT EXISTS espis_soubor_verze (
  zdroj_id TEXT NOT NULL, hodnota_id TEXT NOT NULL, verze INTEGER NOT NULL, obsah BLOB NOT NULL, vlozil TEXT,
  vlozeno TEXT NOT NULL, PRIMARY KEY (zdroj_id, hodnota_id, verze)
);
CREATE TABLE IF NOT EXISTS espis_dokument_soubor (
  dokument_zdroj_id TEXT NOT NULL, dokument_hodnota_id TEXT NOT NULL, soubor_zdroj_id TEXT NOT NULL,
  soubor_hodnota_id TEXT NOT NULL, typ_prilohy TEXT, popis TEXT,
  PRIMARY KEY (dokument_zdroj_id, dokument_hodnota_id, soubor_zdroj_id, soubor_hodnota_id)
);
CREATE TABLE IF NOT EXISTS espis_spisovy_plan (
  spisovy_znak TEXT PRIMARY KEY, spisovy_plan TEXT NOT NULL, skartacni_znak TEXT NOT NULL, skartacni_lhuta INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS espis_udalost (
  id INTEGER PRIMARY KEY, cas TEXT NOT NULL, provedl_kdo TEXT, pozadavek TEXT NOT NULL, predmet TEXT
);
)sql";

// HTML and not an envelope, so a caller has to look at HttpStatus before it parses the body.
const QString cProxyOutagePage = QStringLiteral(
    "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML 2.0//EN\">\n<html><head>\n<title>503 Service Unavailable</title>\n"
    "</head><body>\n<h1>Service Unavailable</h1>\n<p>The server is temporarily unable to service your request "
    "due to maintenance downtime or capacity problems. Please try again later.</p>\n</body></html>\n");

// Takes over Content and makes it the child of the Body. The prefix v is bound here, on the
// envelope; the nodes named "v:..." in the answer rely on it.
QString RsEnvelopeText(std::unique_ptr<TXmlNode> Content)
{
    auto env = std::make_unique<TXmlNode>(QStringLiteral("soapenv:Envelope"));
    env->SetAttribute(QStringLiteral("xmlns:soapenv"), QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"));
    env->SetAttribute(QStringLiteral("xmlns:v"), cRecordsNamespace);
    env->AddChild(QStringLiteral("soapenv:Body"))->Append(std::move(Content));
    TXmlDocument doc;
    doc.SetDocumentElement(std::move(env));
    return doc.SaveXML();
}

// Every fault goes out with HTTP 500, whether the client or the server is named as its cause. With
// an empty ErrorCode the detail element is left out, and ErrorMessage with it.
TRecordsAnswer RsFaultAnswer(const QString &FaultCode, const QString &FaultString, const QString &ErrorCode,
                             const QString &ErrorMessage)
{
    auto fault = std::make_unique<TXmlNode>(QStringLiteral("soapenv:Fault"));
    fault->AddChild(QStringLiteral("faultcode"))->SetText(FaultCode);
    fault->AddChild(QStringLiteral("faultstring"))->SetText(FaultString);
    if (!ErrorCode.isEmpty()) {
        TXmlNode *detail = fault->AddChild(QStringLiteral("detail"));
        detail->AddChild(QStringLiteral("errorcode"))->SetText(ErrorCode);
        detail->AddChild(QStringLiteral("errormessage"))->SetText(ErrorMessage);
    }
    return {500, RsEnvelopeText(std::move(fault))};
}

// The name of the answer's element for a request's ("DokumentZalozeniRequest" gives
// "DokumentZalozeniResponse").
QString RsResponseName(const QString &RequestName)
{
    QString r = RequestName;
    // The 7 is the length of "Request". A name without that ending is kept whole, so "Udalosti"
    // would give "UdalostiResponse".
    if (r.endsWith(QStringLiteral("Request")))
        r.chop(7);
    return r + QStringLiteral("Response");
}

} // namespace

// Only the last extension is dropped: "data.main.db" gives "data.main-espis.db" in the same
// directory. A name such as ".db" has an empty base name, so the whole file name is used and gives
// ".db-espis.db".
QString RecordsStandInPath(const QString &ServerDatabasePath)
{
    const QFileInfo f(ServerDatabasePath);
    const QString base = f.completeBaseName().isEmpty() ? f.fileName() : f.completeBaseName();
    return f.dir().filePath(base + QStringLiteral("-espis.db"));
}

TRecordsStandIn::TRecordsStandIn(const QString &Path) : FPath(Path) {}

// Defined here because the header only declares TDatabase, and the unique_ptr needs the complete
// type to delete it.
TRecordsStandIn::~TRecordsStandIn() = default;

void TRecordsStandIn::InitSchema(TDatabase &Db)
{
    Db.Exec(QString::fromUtf8(cRecordsStandInTables));
}

TRecordsAnswer TRecordsStandIn::Call(const QString &RequestXml)
{
    // A failed opening is not remembered: FDb stays empty and the next request tries again.
    if (!FDb) {
        try {
            FDb = TDatabase::Open(FPath, true);
            InitSchema(*FDb);
        } catch (const Exception &E) {
            // The service's store is out: to the client, the service is.
            LogError(QStringLiteral("Records service stand-in: cannot open %1: %2").arg(FPath, E.Message));
            // Needed when the file was opened but the tables could not be made. Otherwise the next
            // call would take the half-prepared database for a ready one.
            FDb.reset();
            return {503, cProxyOutagePage};
        }
    }
    {
        // Read anew for each request, so a changed mode counts from the next call on. The block
        // ends the statement's life before the transaction below begins.
        TStatement mode(*FDb, QStringLiteral("SELECT rezim FROM espis_nastaveni WHERE id = 1"));
        const QString m = mode.Step() ? mode.ColumnText(0) : QString();
        // Decided before the request is parsed, so even a malformed text gets the outage page. The
        // mode "poskozeny-obsah" is not handled here but where a file's content is put into the
        // answer.
        if (m == QLatin1String("vypadek"))
            return {503, cProxyOutagePage};
        if (m == QLatin1String("neznamy-host"))
            return RsFaultAnswer(QStringLiteral("soapenv:Server"), QStringLiteral("Server Error"), cRecordsFailure,
                                 QStringLiteral("java.net.UnknownHostException: espis-db.orko.local"));
    }

    std::unique_ptr<TXmlDocument> doc;
    try {
        doc = TXmlDocument::LoadXML(RequestXml);
    } catch (const EXmlDomError &E) {
        return RsFaultAnswer(QStringLiteral("soapenv:Client"), QStringLiteral("Client Error"), cRecordsFailure,
                             QStringLiteral("Error:") + E.Message);
    }
    // Either a missing Body or one without children ends in the client fault below.
    TXmlNode *body = doc->DocumentElement()->FindNode(QStringLiteral("Body"));
    TXmlNode *request = body && body->ChildCount() > 0 ? body->Child(0) : nullptr;
    if (!request)
        return RsFaultAnswer(QStringLiteral("soapenv:Client"), QStringLiteral("Client Error"), cRecordsFailure,
                             QStringLiteral("Error:Požadavek nemá tělo."));

    auto response = std::make_unique<TXmlNode>(QStringLiteral("v:") + RsResponseName(request->LocalName()));
    // The status must be the first child: the clean-up after a refusal keeps child 0 and removes
    // the rest. Its code and text are filled in at the end, when the outcome is known.
    TXmlNode *status = response->AddChild(QStringLiteral("v:OperaceStatus"));
    QString kod = cRecordsOk;
    QString popis = QStringLiteral("Operace proběhla úspěšně.");
    try {
        // Commit is reached only when Run returns. A refusal, a schema fault or a database error
        // leaves the block past it, so a request counts as a whole or not at all.
        TTransaction tr(*FDb);
        TRecordsStandInWork work(*FDb, *request, *response);
        work.Run();
        tr.Commit();
    } catch (const TRecordsSchemaFault &F) {
        return RsFaultAnswer(QStringLiteral("soapenv:Client"), QStringLiteral("Client Error"), cRecordsFailure,
                             QStringLiteral("Error:") + F.Message);
    } catch (const TRecordsRefusal &R) {
        // A refusal is a regular answer of the service: HTTP 200, with the reason in Kod and
        // Popis. A broken length limit or an internal error becomes a fault instead, and the
        // response built so far is dropped.
        kod = R.Kod;
        popis = R.Popis;
        // What the work put into the answer before it was refused is not valid.
        while (response->ChildCount() > 1)
            response->RemoveChild(response->Child(1));
    } catch (const Exception &E) {
        return RsFaultAnswer(QStringLiteral("soapenv:Server"), QStringLiteral("Server Error"), cRecordsFailure,
                             QStringLiteral("Interní chyba spisové služby: ") + E.Message);
    }
    status->AddChild(QStringLiteral("v:Kod"))->SetText(kod);
    status->AddChild(QStringLiteral("v:Popis"))->SetText(popis);
    return {200, RsEnvelopeText(std::move(response))};
}

} // namespace zs
