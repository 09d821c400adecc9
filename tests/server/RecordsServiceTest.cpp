// The records-service server method against its stand-in on a temporary database: requests built
// as the client builds them, the XML that goes out, the outputs that come back, and what the
// stand-in keeps between requests.
#include "server/Database.h"
#include "server/RecordsExec.h"
#include "server/RecordsStandIn.h"
#include "server/RecordsTemplates.h"

#include "package/dataset/ZpDatasetParams.h"
#include "platform/DateUtils.h"
#include "platform/XmlDom.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <map>
#include <set>
#include <thread>

using namespace zs;

namespace {

// One input parameter of a request. Type picks the setter Call uses, and as most values are
// strings it may be left out. The order in a list is the order in which the parameters are
// created.
struct TRsValue
{
    QString Name;
    Variant Value;
    TZpFieldType Type = ftString;
};

// What Call reads back from the parameters once the request is handled. Result starts at a number
// that is not success, so a reply nobody filled in cannot pass for one. Out holds the outputs the
// test asked for; at() throws for another name.
struct TRsReply
{
    int Result = -999;
    QString Error, Kod, Popis, Request, Response;
    std::map<QString, QString> Out;
};

// Each test has a directory, and so a service store, of its own: numbering starts from 1 and ids
// used in one test are free in the next. Tests send requests through Call, and where they need a
// state that no request can set up, they write it into the store over a second connection.
class RecordsServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        StandIn = std::make_unique<TRecordsStandIn>(EspisPath());
    }

    QString EspisPath() const { return RecordsStandInPath(Dir.filePath(QStringLiteral("zephro.db"))); }

    // One request: ESPIS_SQLNAME, the values and removals in order, the outputs, ESPIS_LOG_ERROR.
    TRsReply Call(const QString &Template, const std::vector<TRsValue> &Values, const QStringList &Outputs = {})
    {
        TZpParams p;
        p.CreateParam(ftString, QStringLiteral("ESPIS_SQLNAME"), ptInput)->SetAsString(Template);
        for (const TRsValue &v : Values) {
            TZpParam *param = p.CreateParam(v.Type, v.Name, ptInput);
            if (v.Type == ftInteger)
                param->SetAsInteger(v.Value.AsInteger());
            else if (v.Type == ftDateTime)
                param->SetAsDateTime(v.Value.AsDouble());
            else
                param->SetAsString(v.Value.AsString());
        }
        // The outputs are created after the inputs, so a name may occur twice, first as input and
        // then as output. The two status fields are added to every call but do not get into Out,
        // which is filled from Outputs alone; they have fields of their own in the reply.
        QStringList outs = Outputs;
        outs << QStringLiteral("ESPIS_OPERACE_STATUS_KOD") << QStringLiteral("ESPIS_OPERACE_STATUS_POPIS");
        for (const QString &o : outs)
            p.CreateParam(ftString, o, ptInputOutput)->SetAsString(QString());
        p.CreateParam(ftInteger, QStringLiteral("ESPIS_RESULT"), ptInputOutput)->SetAsInteger(0);
        for (const char *o : {"ESPIS_ERROR", "ESPIS_XML_REQUEST", "ESPIS_XML_RESPONSE"})
            p.CreateParam(ftString, QLatin1String(o), ptInputOutput)->SetAsString(QString());
        p.CreateParam(ftInteger, QStringLiteral("ESPIS_LOG_ERROR"), ptInputOutput)->SetAsInteger(0);
        // Plays the file store: the handler passes the id it was given as file content and gets
        // the bytes back. The count comes first because indexing the map with an unknown id would
        // add an empty file instead of failing.
        HandleRecordsRequest(&p, *StandIn, [this](qint64 Id) -> QByteArray {
            if (!Files.count(Id))
                throw Exception(QStringLiteral("soubor v úložišti neexistuje."));
            return Files[Id];
        });
        TRsReply r;
        r.Result = p.FindParam(QStringLiteral("ESPIS_RESULT"))->AsInteger();
        r.Error = p.FindParam(QStringLiteral("ESPIS_ERROR"))->AsString();
        r.Kod = p.FindParam(QStringLiteral("ESPIS_OPERACE_STATUS_KOD"))->AsString();
        r.Popis = p.FindParam(QStringLiteral("ESPIS_OPERACE_STATUS_POPIS"))->AsString();
        r.Request = p.FindParam(QStringLiteral("ESPIS_XML_REQUEST"))->AsString();
        r.Response = p.FindParam(QStringLiteral("ESPIS_XML_RESPONSE"))->AsString();
        // An output is the last parameter of its name (the first may be an input of that name).
        for (const QString &o : Outputs)
            for (int i = p.Count() - 1; i >= 0; --i)
                if (p.Items(i)->Name() == o) {
                    // Searching from the end matters for ESPIS_SPIS_SPISOVA_ZNACKA in the case
                    // file test: the input holds " ZN-9/2026 " with its spaces, while the later
                    // parameter of that name holds what the service answered.
                    r.Out[o] = p.Items(i)->AsString();
                    break;
                }
        return r;
    }

    // Values that register a document; with Hodnota 1001 the barcode is orkzep1001. The last three
    // entries name elements to be taken out of the request: delivery, dispatch and related
    // subjects. Tests erase them by their position from the end, so they must stay last and in
    // this order.
    static std::vector<TRsValue> OwnDocument(const QString &Hodnota, const QString &Nazev = QStringLiteral("Rozhodnutí o přijetí"))
    {
        return {{QStringLiteral("ESPIS_DOKUMENT_HODNOTA_ID"), Hodnota},
                {QStringLiteral("ESPIS_DOKUMENT_ZDROJ_ID"), QStringLiteral("orkzep")},
                {QStringLiteral("ESPIS_DOKUMENT_BARCODE"), QStringLiteral("orkzep") + Hodnota},
                {QStringLiteral("ESPIS_DOKUMENT_NAZEV"), Nazev},
                {QStringLiteral("ESPIS_DOKUMENT_POPIS"), QStringLiteral("Popis")},
                {QStringLiteral("ESPIS_DOKUMENT_DATUM_CAS_VYTVORENI"), EncodeDateTime(2026, 3, 4, 10, 20, 30, 0), ftDateTime},
                {QStringLiteral("ESPIS_DOKUMENT_POCET_LISTU"), 2, ftInteger},
                {QStringLiteral("ESPIS_DOKUMENT_STAV"), QStringLiteral("nevyrizen")},
                {QStringLiteral("ESPIS_PROVEDL_KDO"), QStringLiteral("novak")},
                {QStringLiteral("ESPIS_XML_REM_DORUCENI"), QStringLiteral("Body|DokumentZalozeniRequest|ProfilDokumentu|Doruceni")},
                {QStringLiteral("ESPIS_XML_REM_VYPRAVENI"), QStringLiteral("Body|DokumentZalozeniRequest|ProfilDokumentu|Vypraveni")},
                {QStringLiteral("ESPIS_XML_REM_SOUVISEJICI_SUBJEKTY"),
                 QStringLiteral("Body|DokumentZalozeniRequest|ProfilDokumentu|SouvisejiciSubjekty")}};
    }

    // The case file test appends these to the outputs of the case file, so one request brings back
    // both sets.
    static QStringList DocumentOutputs()
    {
        return {QStringLiteral("ESPIS_DOKUMENT_CISLO_JEDNACI"), QStringLiteral("ESPIS_DOKUMENT_DENIK_ROK"),
                QStringLiteral("ESPIS_DOKUMENT_DENIK_PORADI"), QStringLiteral("ESPIS_DOKUMENT_VLASTNI_KDO_OUT")};
    }

    // The request element of a request text.
    static std::unique_ptr<TXmlDocument> Parse(const QString &Xml) { return TXmlDocument::LoadXML(Xml); }

    // Follows names parted by | from the root element, which the path leaves out, so paths start
    // with Body. After the first missing step the result stays null, which lets a test check that
    // an element is absent. The node belongs to Doc, so the parsed document has to be kept in a
    // variable while the node is used.
    static TXmlNode *At(const TXmlDocument &Doc, const QString &Path)
    {
        TXmlNode *n = Doc.DocumentElement();
        for (const QString &name : Path.split(QLatin1Char('|'))) {
            n = n ? n->FindNode(name) : nullptr;
        }
        return n;
    }

    // Declared before StandIn so that it is destroyed after it, when the store in the directory is
    // no longer in use.
    QTemporaryDir Dir;
    std::unique_ptr<TRecordsStandIn> StandIn;
    // File contents by id. Empty unless a test fills it, and then the callback in Call throws for
    // whatever id it is asked for.
    std::map<qint64, QByteArray> Files;
};

TEST_F(RecordsServiceTest, RegisteredDocumentGetsItsNumbersAndComesBackInItsProfile)
{
    // The first registration in an empty store, hence journal position 1 and a reference number
    // starting with ORKO-1/. The part behind the slash is left unchecked.
    const TRsReply r = Call(QStringLiteral("DokumentZalozeni_6"), OwnDocument(QStringLiteral("1001")), DocumentOutputs());
    ASSERT_EQ(r.Result, 0) << r.Error.toStdString();
    EXPECT_EQ(r.Error, QString());
    EXPECT_EQ(r.Kod, QStringLiteral("0000"));
    EXPECT_TRUE(r.Out.at(QStringLiteral("ESPIS_DOKUMENT_CISLO_JEDNACI")).startsWith(QStringLiteral("ORKO-1/")));
    EXPECT_EQ(r.Out.at(QStringLiteral("ESPIS_DOKUMENT_DENIK_PORADI")), QStringLiteral("1"));
    // The owner was not sent as such; novak appears among the values only as ESPIS_PROVEDL_KDO.
    EXPECT_EQ(r.Out.at(QStringLiteral("ESPIS_DOKUMENT_VLASTNI_KDO_OUT")), QStringLiteral("novak"));

    // The removed elements and the values left out are not in what went out.
    const auto req = Parse(r.Request);
    const QString p = QStringLiteral("Body|DokumentZalozeniRequest|ProfilDokumentu");
    // Checked first, because At gives null for a broken path too, and the checks for missing
    // elements below would then pass for the wrong reason.
    ASSERT_NE(At(*req, p), nullptr);
    EXPECT_EQ(At(*req, p + QStringLiteral("|Doruceni")), nullptr);
    EXPECT_EQ(At(*req, p + QStringLiteral("|Vypraveni")), nullptr);
    EXPECT_EQ(At(*req, p + QStringLiteral("|SouvisejiciSubjekty")), nullptr);
    // No removal names this element. It is gone because no value was given for it.
    EXPECT_EQ(At(*req, p + QStringLiteral("|Poznamka")), nullptr);
    // A date parameter goes out in ISO form, with T between date and time and without fractions of
    // a second.
    EXPECT_EQ(At(*req, p + QStringLiteral("|DatumCasVytvoreni"))->Text(), QStringLiteral("2026-03-04T10:20:30"));
    EXPECT_EQ(At(*req, p + QStringLiteral("|PocetListu"))->Text(), QStringLiteral("2"));

    // Another id takes the next position in the same journal.
    const TRsReply second = Call(QStringLiteral("DokumentZalozeni_6"), OwnDocument(QStringLiteral("1002")), DocumentOutputs());
    EXPECT_EQ(second.Out.at(QStringLiteral("ESPIS_DOKUMENT_DENIK_PORADI")), QStringLiteral("2"));
    // The id 1001 is taken, so the service refuses it with 0020 and the document registered first
    // stays as it was.
    const TRsReply again = Call(QStringLiteral("DokumentZalozeni_6"), OwnDocument(QStringLiteral("1001")), DocumentOutputs());
    EXPECT_EQ(again.Result, cRecordsResultRefused);
    EXPECT_EQ(again.Kod, QStringLiteral("0020"));
    EXPECT_EQ(again.Out.at(QStringLiteral("ESPIS_DOKUMENT_CISLO_JEDNACI")), QString()); // outputs only on success

    // The profile is asked for by source and id together, under names with DOKUMENTID instead of
    // the DOKUMENT used in registering.
    const TRsReply profile = Call(QStringLiteral("ProfilDokumentuZadost_1"),
                                  {{QStringLiteral("ESPIS_DOKUMENTID_ZDROJ_ID"), QStringLiteral("orkzep")},
                                   {QStringLiteral("ESPIS_DOKUMENTID_HODNOTA_ID"), QStringLiteral("1001")}});
    ASSERT_EQ(profile.Result, 0) << profile.Error.toStdString();
    const auto ans = Parse(profile.Response);
    const QString pd = QStringLiteral("Body|ProfilDokumentuZadostResponse|ProfilDokumentu");
    EXPECT_EQ(At(*ans, pd + QStringLiteral("|Nazev"))->Text(), QStringLiteral("Rozhodnutí o přijetí"));
    // The number handed out at registration was also stored, not just returned.
    EXPECT_EQ(At(*ans, pd + QStringLiteral("|CisloJednaci"))->Text(), r.Out.at(QStringLiteral("ESPIS_DOKUMENT_CISLO_JEDNACI")));
    EXPECT_EQ(At(*ans, pd + QStringLiteral("|VlastniKdo"))->Text(), QStringLiteral("novak"));
    EXPECT_EQ(At(*ans, pd + QStringLiteral("|StavDokumentu"))->Text(), QStringLiteral("nevyrizen"));
    // None of the values sent contains this text.
    EXPECT_EQ(At(*ans, pd + QStringLiteral("|DoplnujiciData|espisProfilExtensions|ExtSystem"))->Text(), QStringLiteral("Zephro"));

    // The id 999 was not registered. The refusal comes with 0010, which sets a missing document
    // apart from the 0020 of a duplicate.
    const TRsReply unknown = Call(QStringLiteral("ProfilDokumentuZadost_1"),
                                  {{QStringLiteral("ESPIS_DOKUMENTID_ZDROJ_ID"), QStringLiteral("orkzep")},
                                   {QStringLiteral("ESPIS_DOKUMENTID_HODNOTA_ID"), QStringLiteral("999")}});
    EXPECT_EQ(unknown.Result, cRecordsResultRefused);
    EXPECT_EQ(unknown.Kod, QStringLiteral("0010"));
    EXPECT_FALSE(unknown.Error.isEmpty());
}

// Values are character data whatever they hold: the client's entities stay entities, a raw
// markup character is escaped, and nothing a value holds becomes an element.
TEST_F(RecordsServiceTest, ValuesNeverBecomeMarkup)
{
    // Sent is the parameter value. Stored is the text a parser reads back from the Nazev element
    // of the outgoing request.
    struct TCase
    {
        QString Sent, Stored;
    };
    // Entities are decoded once and only when complete. The five standard ones become their
    // characters. Closing and opening tags stay plain text. In "R&D &amp" neither ampersand begins
    // a complete entity, so both are kept as written. "&amp;lt;" turns into "&lt;" and not into
    // "<", which a second decoding would give.
    const TCase cases[] = {
        {QStringLiteral("A &amp; B &lt;i&gt; &quot;x&quot; &apos;y&apos;"), QStringLiteral("A & B <i> \"x\" 'y'")},
        {QStringLiteral("</v:Nazev><v:VlastniKdo>vetrelec</v:VlastniKdo><v:Nazev>"),
         QStringLiteral("</v:Nazev><v:VlastniKdo>vetrelec</v:VlastniKdo><v:Nazev>")},
        {QStringLiteral("R&D &amp"), QStringLiteral("R&D &amp")},
        {QStringLiteral("&amp;lt;"), QStringLiteral("&lt;")},
    };
    int n = 0;
    for (const TCase &c : cases) {
        // Gives the ids 201 to 204. They must differ, since a repeated id would be refused as a
        // duplicate.
        const QString id = QStringLiteral("20%1").arg(++n);
        const TRsReply r = Call(QStringLiteral("DokumentZalozeni_6"), OwnDocument(id, c.Sent), DocumentOutputs());
        ASSERT_EQ(r.Result, 0) << c.Sent.toStdString() << ": " << r.Error.toStdString();
        const auto req = Parse(r.Request);
        const QString p = QStringLiteral("Body|DokumentZalozeniRequest|ProfilDokumentu");
        EXPECT_EQ(At(*req, p + QStringLiteral("|Nazev"))->Text(), c.Stored) << c.Sent.toStdString();
        // The values contain no owner element, so one found here could only come from the title of
        // the second case. The output below shows the same from the service's side, where vetrelec
        // has not become the owner.
        EXPECT_EQ(At(*req, p + QStringLiteral("|VlastniKdo")), nullptr) << c.Sent.toStdString();
        EXPECT_EQ(r.Out.at(QStringLiteral("ESPIS_DOKUMENT_VLASTNI_KDO_OUT")), QStringLiteral("novak"));
    }

    // A character XML cannot carry, and a postal service that is not one of the two elements,
    // are refused before anything goes out.
    std::vector<TRsValue> bad = OwnDocument(QStringLiteral("301"), QStringLiteral("a\x01" "b"));
    // The title is written as two literals because the b would otherwise be read as another digit
    // of the hex escape.
    TRsReply r = Call(QStringLiteral("DokumentZalozeni_6"), bad, DocumentOutputs());
    EXPECT_EQ(r.Result, cRecordsResultBadRequest);
    EXPECT_TRUE(r.Error.contains(QStringLiteral("ESPIS_DOKUMENT_NAZEV"))) << r.Error.toStdString();
    // An empty request text shows that the value was stopped while the request was being built.
    // The error names the parameter, so the user can tell which field to correct.
    EXPECT_EQ(r.Request, QString());

    std::vector<TRsValue> post = OwnDocument(QStringLiteral("302"));
    // Depends on the order in OwnDocument: the third entry from the end removes Doruceni, and the
    // postal services sit inside that element.
    post.erase(post.end() - 3); // keeps the delivery
    // Unlike the other values this one is markup and has to become elements. It is therefore
    // checked by element name, and the one that does not belong, VlastniKdo, is named in the
    // error.
    post.push_back({QStringLiteral("ESPIS_ZAS_POSTOVNI_SLUZBY"),
                    QStringLiteral("<v:PostovniSluzbaId>7</v:PostovniSluzbaId>\r\n<v:VlastniKdo>x</v:VlastniKdo>")});
    r = Call(QStringLiteral("DokumentZalozeni_6"), post, DocumentOutputs());
    EXPECT_EQ(r.Result, cRecordsResultBadRequest);
    EXPECT_TRUE(r.Error.contains(QStringLiteral("VlastniKdo"))) << r.Error.toStdString();

    // Replaces the value added last. The id 302 can be used again because the refused attempt did
    // not register anything.
    post.back().Value = QStringLiteral("<v:PostovniSluzbaId>7</v:PostovniSluzbaId>\r\n<v:PostovniSluzbaText>Do vlastních rukou</v:PostovniSluzbaText>");
    r = Call(QStringLiteral("DokumentZalozeni_6"), post, DocumentOutputs());
    ASSERT_EQ(r.Result, 0) << r.Error.toStdString();
    const auto req = Parse(r.Request);
    TXmlNode *services = At(*req, QStringLiteral("Body|DokumentZalozeniRequest|ProfilDokumentu|Doruceni|ZasilkaInfo|PostovniSluzby"));
    ASSERT_NE(services, nullptr);
    // Exactly two: the line break between the elements in the value does not count as a child.
    ASSERT_EQ(services->ChildCount(), 2u);
    EXPECT_EQ(services->Child(0)->LocalName(), QStringLiteral("PostovniSluzbaId"));
    EXPECT_EQ(services->Child(1)->Text(), QStringLiteral("Do vlastních rukou"));
}

// The requests build on each other within one store. Case file 5001 is founded together with its
// new document 5002, case file 5101 is founded around the existing document 1001, and document
// 5003 is registered, filed into 5001, given a new owner and finally edited. Moving a step changes
// what the later ones find.
TEST_F(RecordsServiceTest, CaseFileWithNewDocumentAndOwnersAndFiling)
{
    // The removal paths are longer than in OwnDocument because the document's profile lies inside
    // that of the case file. No source is given for the case file, yet the later requests find it
    // under orkzep.
    std::vector<TRsValue> v = {
        {QStringLiteral("ESPIS_SPIS_HODNOTA_ID"), QStringLiteral("5001")},
        {QStringLiteral("ESPIS_SPIS_BARCODE"), QStringLiteral("orkzep5001")},
        {QStringLiteral("ESPIS_SPIS_NAZEV"), QStringLiteral("Přijímací řízení Jan Novák")},
        {QStringLiteral("ESPIS_SPIS_SPISOVY_ZNAK"), QStringLiteral("1.2.3")},
        {QStringLiteral("ESPIS_SPIS_STAV"), QStringLiteral("otevren")},
        {QStringLiteral("ESPIS_DOKUMENT_HODNOTA_ID"), QStringLiteral("5002")},
        {QStringLiteral("ESPIS_DOKUMENT_ZDROJ_ID"), QStringLiteral("orkzep")},
        {QStringLiteral("ESPIS_DOKUMENT_NAZEV"), QStringLiteral("Přihláška")},
        {QStringLiteral("ESPIS_DOKUMENT_PORADI_VE_SPISU"), 1, ftInteger},
        {QStringLiteral("ESPIS_PROVEDL_KDO"), QStringLiteral("novak")},
        {QStringLiteral("ESPIS_XML_REM_SOUVISEJICI_SUBJEKTY"),
         QStringLiteral("Body|SpisZalozeniRequest|ProfilSpisu|DokumentyVlozene|DokumentUplnyVlozeny|ProfilDokumentu|SouvisejiciSubjekty")},
        {QStringLiteral("ESPIS_XML_REM_DORUCENI"),
         QStringLiteral("Body|SpisZalozeniRequest|ProfilSpisu|DokumentyVlozene|DokumentUplnyVlozeny|ProfilDokumentu|Doruceni")},
        {QStringLiteral("ESPIS_XML_REM_VYPRAVENI"),
         QStringLiteral("Body|SpisZalozeniRequest|ProfilSpisu|DokumentyVlozene|DokumentUplnyVlozeny|ProfilDokumentu|Vypraveni")}};
    // The five outputs of the case file come first, and the request for 5101 below takes just
    // these with mid(0, 5). New ones for the case file have to change that count too.
    QStringList outs = {QStringLiteral("ESPIS_SPIS_CISLO_JEDNACI"), QStringLiteral("ESPIS_SPIS_SPISOVA_ZNACKA"),
                        QStringLiteral("ESPIS_SPIS_DENIK_ROK"), QStringLiteral("ESPIS_SPIS_DENIK_PORADI"),
                        QStringLiteral("ESPIS_SPIS_VLASTNI_KDO_OUT")};
    outs += DocumentOutputs();
    const TRsReply r = Call(QStringLiteral("SpisDokumentZalozeniUplny_6"), v, outs);
    ASSERT_EQ(r.Result, 0) << r.Error.toStdString();
    // The document takes the case file's subject group, whose plan and retention the filing plan gives.
    TDatabase::Open(EspisPath())->Exec(QStringLiteral("INSERT INTO espis_spisovy_plan VALUES ('1.2.3', 'SP2026', 'V', 10)"));
    // The filing plan row was inserted after 5002 had been registered and still shows up here, so
    // plan and retention are looked up when the profile is asked for, not copied at registration.
    const auto planned = Parse(Call(QStringLiteral("ProfilDokumentuZadost_1"),
                                    {{QStringLiteral("ESPIS_DOKUMENTID_ZDROJ_ID"), QStringLiteral("orkzep")},
                                     {QStringLiteral("ESPIS_DOKUMENTID_HODNOTA_ID"), QStringLiteral("5002")}})
                                   .Response);
    const QString pp = QStringLiteral("Body|ProfilDokumentuZadostResponse|ProfilDokumentu");
    // The subject group was given for the case file alone; the values of the document have none.
    EXPECT_EQ(At(*planned, pp + QStringLiteral("|VecnaSkupina|SpisovyZnak"))->Text(), QStringLiteral("1.2.3"));
    EXPECT_EQ(At(*planned, pp + QStringLiteral("|VecnaSkupina|SpisovyPlan"))->Text(), QStringLiteral("SP2026"));
    EXPECT_EQ(At(*planned, pp + QStringLiteral("|SkartacniRezim|SkartacniZnak"))->Text(), QStringLiteral("V"));
    EXPECT_EQ(At(*planned, pp + QStringLiteral("|SkartacniRezim|SkartacniLhuta"))->Text(), QStringLiteral("10"));
    EXPECT_TRUE(r.Out.at(QStringLiteral("ESPIS_SPIS_SPISOVA_ZNACKA")).startsWith(QStringLiteral("SZ-1/")));
    EXPECT_FALSE(r.Out.at(QStringLiteral("ESPIS_DOKUMENT_CISLO_JEDNACI")).isEmpty());
    // Founded by one request, the case file and its document still get a reference number each.
    EXPECT_NE(r.Out.at(QStringLiteral("ESPIS_DOKUMENT_CISLO_JEDNACI")), r.Out.at(QStringLiteral("ESPIS_SPIS_CISLO_JEDNACI")));

    // A mark given goes as the input and comes back in the output of the same name, as the
    // service keeps it.
    std::vector<TRsValue> marked = {{QStringLiteral("ESPIS_SPIS_HODNOTA_ID"), QStringLiteral("5101")},
                                    {QStringLiteral("ESPIS_SPIS_SPISOVA_ZNACKA"), QStringLiteral(" ZN-9/2026 ")},
                                    {QStringLiteral("ESPIS_DOKUMENT_HODNOTA_ID"), QStringLiteral("1001")},
                                    {QStringLiteral("ESPIS_DOKUMENT_ZDROJ_ID"), QStringLiteral("orkzep")}};
    // The values for 5101 only point to document 1001 by source and id, so it has to be registered
    // beforehand.
    ASSERT_EQ(Call(QStringLiteral("DokumentZalozeni_6"), OwnDocument(QStringLiteral("1001")), DocumentOutputs()).Result, 0);
    // Asking for the mark as an output while sending it as an input puts two parameters of one
    // name into the request. The service trims the mark, so the answer differs from the input and
    // reading the wrong one of the two would fail the check.
    const TRsReply around = Call(QStringLiteral("SpisDokumentZalozeniVlozeny_2"), marked, outs.mid(0, 5));
    ASSERT_EQ(around.Result, 0) << around.Error.toStdString();
    EXPECT_EQ(around.Out.at(QStringLiteral("ESPIS_SPIS_SPISOVA_ZNACKA")), QStringLiteral("ZN-9/2026"));

    // A free document filed into the case file takes its file mark.
    ASSERT_EQ(Call(QStringLiteral("DokumentZalozeni_6"), OwnDocument(QStringLiteral("5003")), DocumentOutputs()).Result, 0);
    // Both sides are given by source and id. The position 2 follows document 5002, which was
    // founded with position 1.
    const TRsReply filed = Call(QStringLiteral("DokumentVlozeniDoSpisu"),
                                {{QStringLiteral("ESPIS_SPIS_ZDROJ_ID"), QStringLiteral("orkzep")},
                                 {QStringLiteral("ESPIS_SPIS_HODNOTA_ID"), QStringLiteral("5001")},
                                 {QStringLiteral("ESPIS_DOKUMENT_ZDROJ_ID"), QStringLiteral("orkzep")},
                                 {QStringLiteral("ESPIS_DOKUMENT_HODNOTA_ID"), QStringLiteral("5003")},
                                 {QStringLiteral("ESPIS_DOKUMENT_PORADI_VE_SPISU"), 2, ftInteger},
                                 {QStringLiteral("ESPIS_PROVEDL_KDO"), QStringLiteral("novak")}});
    ASSERT_EQ(filed.Result, 0) << filed.Error.toStdString();
    // Into a case file the service does not have: refused.
    const TRsReply nowhere = Call(QStringLiteral("DokumentVlozeniDoSpisu"),
                                  {{QStringLiteral("ESPIS_SPIS_ZDROJ_ID"), QString()},
                                   {QStringLiteral("ESPIS_SPIS_HODNOTA_ID"), QString()},
                                   {QStringLiteral("ESPIS_DOKUMENT_ZDROJ_ID"), QStringLiteral("orkzep")},
                                   {QStringLiteral("ESPIS_DOKUMENT_HODNOTA_ID"), QStringLiteral("5003")}});
    // Empty ids count as a case file that is not there and get the same 0010 as an unknown
    // document.
    EXPECT_EQ(nowhere.Result, cRecordsResultRefused);
    EXPECT_EQ(nowhere.Kod, QStringLiteral("0010"));

    // The new owner differs from the user who makes the change, so the check further down can tell
    // which of the two was stored.
    const TRsReply owner = Call(QStringLiteral("DokumentZmenaZpracovatele_1"),
                                {{QStringLiteral("ESPIS_DOKUMENT_ZDROJ_ID"), QStringLiteral("orkzep")},
                                 {QStringLiteral("ESPIS_DOKUMENT_HODNOTA_ID"), QStringLiteral("5003")},
                                 {QStringLiteral("ESPIS_NOVY_ZPRACOVATEL"), QStringLiteral("svoboda")},
                                 {QStringLiteral("ESPIS_PROVEDL_KDO"), QStringLiteral("novak")}});
    ASSERT_EQ(owner.Result, 0) << owner.Error.toStdString();
    const TRsReply spisOwner = Call(QStringLiteral("SpisZmenaZpracovatele_1"),
                                    {{QStringLiteral("ESPIS_NOVY_ZPRACOVATEL"), QStringLiteral("svoboda")},
                                     {QStringLiteral("ESPIS_SPIS_HODNOTA_ID"), QStringLiteral("5001")},
                                     {QStringLiteral("ESPIS_SPIS_ZDROJ_ID"), QStringLiteral("orkzep")},
                                     {QStringLiteral("ESPIS_PROVEDL_KDO"), QStringLiteral("novak")}});
    ASSERT_EQ(spisOwner.Result, 0) << spisOwner.Error.toStdString();

    // Read after both changes of owner and after the refused filing, so it also shows that the
    // refusal left 5003 in its case file.
    const TRsReply profile = Call(QStringLiteral("ProfilDokumentuZadost_1"),
                                  {{QStringLiteral("ESPIS_DOKUMENTID_ZDROJ_ID"), QStringLiteral("orkzep")},
                                   {QStringLiteral("ESPIS_DOKUMENTID_HODNOTA_ID"), QStringLiteral("5003")}});
    const auto ans = Parse(profile.Response);
    const QString pd = QStringLiteral("Body|ProfilDokumentuZadostResponse|ProfilDokumentu");
    EXPECT_EQ(At(*ans, pd + QStringLiteral("|VlastniKdo"))->Text(), QStringLiteral("svoboda"));
    // The mark is that of 5001, handed out by the first request of this test.
    EXPECT_EQ(At(*ans, pd + QStringLiteral("|SpisovaZnacka"))->Text(), r.Out.at(QStringLiteral("ESPIS_SPIS_SPISOVA_ZNACKA")));

    // The profile change: the type element goes unless the administrator changes it.
    const TRsReply update = Call(QStringLiteral("DokumentUprava_1"),
                                 {{QStringLiteral("ESPIS_DOKUMENT_ZDROJ_ID"), QStringLiteral("orkzep")},
                                  {QStringLiteral("ESPIS_DOKUMENT_HODNOTA_ID"), QStringLiteral("5003")},
                                  {QStringLiteral("ESPIS_DOKUMENT_NAZEV"), QStringLiteral("Nový název")},
                                  {QStringLiteral("ESPIS_DOKUMENT_TYP"), QStringLiteral("JINY")},
                                  {QStringLiteral("ESPIS_POCET_LISTU"), 5, ftInteger},
                                  {QStringLiteral("ESPIS_PROVEDL_KDO"), QStringLiteral("novak")},
                                  {QStringLiteral("ESPIS_XML_REM_DOKUMENT_TYP"),
                                   QStringLiteral("Body|UdalostiRequest|Udalosti|DokumentUprava|ProfilDokumentuUprava|TypDokumentu")}});
    ASSERT_EQ(update.Result, 0) << update.Error.toStdString();
    // The profile is read anew because the answer parsed above is from before the change.
    const auto after = Parse(Call(QStringLiteral("ProfilDokumentuZadost_1"),
                                  {{QStringLiteral("ESPIS_DOKUMENTID_ZDROJ_ID"), QStringLiteral("orkzep")},
                                   {QStringLiteral("ESPIS_DOKUMENTID_HODNOTA_ID"), QStringLiteral("5003")}})
                                 .Response);
    EXPECT_EQ(At(*after, pd + QStringLiteral("|Nazev"))->Text(), QStringLiteral("Nový název"));
    // OwnDocument registered the document with 2 sheets. The change sends the new count as
    // ESPIS_POCET_LISTU, a name without DOKUMENT.
    EXPECT_EQ(At(*after, pd + QStringLiteral("|PocetListu"))->Text(), QStringLiteral("5"));
    // The request carried JINY as the type, but the removal took TypDokumentu out before it went.
    // The type kept since registration therefore remains.
    EXPECT_EQ(At(*after, pd + QStringLiteral("|TypDokumentu"))->Text(), QStringLiteral("ZEPHRO"));
}

// One file, 7001, goes through its whole life: it is created with the content of id 41, gets a new
// version from id 42, fails to get one from id 43, is attached to document 7000 and is downloaded
// again.
TEST_F(RecordsServiceTest, FileIsCreatedVersionedAttachedAndDownloaded)
{
    Files[41] = QByteArray("%PDF-1.4 první verze");
    // The length is given because the content holds a zero byte, which would otherwise end it.
    // With that and the 0xFF, the download check below fails if the bytes are anywhere handled as
    // text.
    Files[42] = QByteArray("%PDF-1.4 druhá verze\x00\xff", 24);
    // ESPIS_SOUBOR_CONTENT holds the id of the content in the file store, not the content.
    // Everything else stays the same between calls, so the requests differ only in the bytes the
    // id leads to.
    const auto fileValues = [](qint64 FsId) {
        return std::vector<TRsValue>{{QStringLiteral("ESPIS_SOUBOR_ZDROJ_ID"), QStringLiteral("orkzep")},
                                     {QStringLiteral("ESPIS_SOUBOR_HODNOTA_ID"), QStringLiteral("7001")},
                                     {QStringLiteral("ESPIS_SOUBOR_MIMETYPE"), QStringLiteral("application/pdf")},
                                     {QStringLiteral("ESPIS_SOUBOR_FILEDESC"), QStringLiteral("rozhodnuti &amp; priloha.pdf")},
                                     {QStringLiteral("ESPIS_SOUBOR_CONTENT"), QString::number(FsId)},
                                     {QStringLiteral("ESPIS_PROVEDL_KDO"), QStringLiteral("novak")}};
    };
    TRsReply r = Call(QStringLiteral("SouborZalozeni"), fileValues(41));
    ASSERT_EQ(r.Result, 0) << r.Error.toStdString();
    // The id 41 has been replaced by the bytes of the file in base64, and the entity in the name
    // was decoded as in any other value.
    const auto req = Parse(r.Request);
    EXPECT_EQ(At(*req, QStringLiteral("Body|SouborZalozeniRequest|Soubor|Obsah"))->Text(),
              QString::fromLatin1(Files[41].toBase64()));
    EXPECT_EQ(At(*req, QStringLiteral("Body|SouborZalozeniRequest|Soubor|Nazev"))->Text(), QStringLiteral("rozhodnuti & priloha.pdf"));

    // Creating is refused for a file that exists; new content has to go in as a new version.
    EXPECT_EQ(Call(QStringLiteral("SouborZalozeni"), fileValues(41)).Kod, QStringLiteral("0020"));
    r = Call(QStringLiteral("SouborNovaVerze"), fileValues(42));
    ASSERT_EQ(r.Result, 0) << r.Error.toStdString();
    // A file the store does not have never reaches the service.
    r = Call(QStringLiteral("SouborNovaVerze"), fileValues(43));
    // The callback in Call throws for id 43. The handler turns that into a result of its own and
    // puts the exception's text into the error.
    EXPECT_EQ(r.Result, cRecordsResultNoContent);
    EXPECT_TRUE(r.Error.contains(QStringLiteral("neexistuje"))) << r.Error.toStdString();
    EXPECT_EQ(r.Response, QString());

    // The document must be in the store before a file can be attached to it.
    ASSERT_EQ(Call(QStringLiteral("DokumentZalozeni_6"), OwnDocument(QStringLiteral("7000")), DocumentOutputs()).Result, 0);
    r = Call(QStringLiteral("SouborVlozitKDokumentu"),
             {{QStringLiteral("ESPIS_DOKUMENT_ZDROJ_ID"), QStringLiteral("orkzep")},
              {QStringLiteral("ESPIS_DOKUMENT_HODNOTA_ID"), QStringLiteral("7000")},
              {QStringLiteral("ESPIS_SOUBOR_ZDROJ_ID"), QStringLiteral("orkzep")},
              {QStringLiteral("ESPIS_SOUBOR_HODNOTA_ID"), QStringLiteral("7001")},
              {QStringLiteral("ESPIS_SOUBOR_META_TYPE"), QStringLiteral("main")},
              {QStringLiteral("ESPIS_SOUBOR_DESCRIPTION"), QStringLiteral("Tělo")},
              {QStringLiteral("ESPIS_PROVEDL_KDO"), QStringLiteral("novak")}});
    ASSERT_EQ(r.Result, 0) << r.Error.toStdString();

    r = Call(QStringLiteral("SouborZadost_1"),
             {{QStringLiteral("ESPIS_SOUBOR_ZDROJ_ID"), QStringLiteral("orkzep")}, {QStringLiteral("ESPIS_SOUBOR_HODNOTA_ID"), QStringLiteral("7001")}},
             {QStringLiteral("ESPIS_SOUBOR_TELO_BASE64")});
    ASSERT_EQ(r.Result, 0) << r.Error.toStdString();
    // The download returns the second version byte for byte: it replaced the first, and the failed
    // attempt with id 43 did not touch it.
    EXPECT_EQ(QByteArray::fromBase64(r.Out.at(QStringLiteral("ESPIS_SOUBOR_TELO_BASE64")).toLatin1()), Files[42]);

    const auto ans = Parse(Call(QStringLiteral("ProfilDokumentuZadost_1"),
                                {{QStringLiteral("ESPIS_DOKUMENTID_ZDROJ_ID"), QStringLiteral("orkzep")},
                                 {QStringLiteral("ESPIS_DOKUMENTID_HODNOTA_ID"), QStringLiteral("7000")}})
                               .Response);
    // The link joins data from two requests: name and MIME type come from creating the file, the
    // meta type from attaching it.
    TXmlNode *link = At(*ans, QStringLiteral("Body|ProfilDokumentuZadostResponse|ProfilDokumentu|OdkazyNaSoubory|dmFileLink"));
    ASSERT_NE(link, nullptr);
    // The description of the link is the file's name, not the ESPIS_SOUBOR_DESCRIPTION sent when
    // it was attached.
    EXPECT_EQ(link->Attribute(QStringLiteral("dmFileDescr")), QStringLiteral("rozhodnuti & priloha.pdf"));
    EXPECT_EQ(link->Attribute(QStringLiteral("dmFileMetaType")), QStringLiteral("main"));
    EXPECT_EQ(link->Attribute(QStringLiteral("dmMimeType")), QStringLiteral("application/pdf"));
    EXPECT_EQ(link->FindNode(QStringLiteral("Identifikator"))->FindNode(QStringLiteral("HodnotaID"))->Text(), QStringLiteral("7001"));
}

// Three ids are in play: 8000 is the document, 8001 its dispatch and orkzep8002 the shipment. The
// same change is sent twice, once before and once after the dispatch office has taken the
// shipment, so only the state of the dispatch can explain the different answers.
TEST_F(RecordsServiceTest, DispatchChangesUntilTheDispatchOfficeTakesIt)
{
    std::vector<TRsValue> v = OwnDocument(QStringLiteral("8000"));
    // Drops the three removals at the end of OwnDocument. Two of them are added again below; the
    // one for Vypraveni is not, so the dispatch stays in the request and is registered with the
    // document.
    v.resize(v.size() - 3);
    const QString p = QStringLiteral("Body|DokumentZalozeniRequest|ProfilDokumentu");
    v.push_back({QStringLiteral("ESPIS_XML_REM_SOUVISEJICI_SUBJEKTY"), p + QStringLiteral("|SouvisejiciSubjekty")});
    v.push_back({QStringLiteral("ESPIS_XML_REM_DORUCENI"), p + QStringLiteral("|Doruceni")});
    v.push_back({QStringLiteral("ESPIS_SUBJEKT_TYP"), QStringLiteral("Fyzicka")});
    v.push_back({QStringLiteral("ESPIS_SUBJEKT_PRIJMENI"), QStringLiteral("Dvořák")});
    v.push_back({QStringLiteral("ESPIS_ZAS_MANIPULACE_ID"), QStringLiteral("3")});
    v.push_back({QStringLiteral("ESPIS_VYPRAVENI_ZDROJ_ID"), QStringLiteral("orkzep")});
    v.push_back({QStringLiteral("ESPIS_VYPRAVENI_HODNOTA_ID"), QStringLiteral("8001")});
    v.push_back({QStringLiteral("ESPIS_ZAS_ESPIS_UID"), QStringLiteral("orkzep8002")});
    ASSERT_EQ(Call(QStringLiteral("DokumentZalozeni_6"), v, DocumentOutputs()).Result, 0);

    // The dispatch sits elsewhere in a change request than in a registration, so the removals in
    // the change need this path.
    const QString e = QStringLiteral("Body|UdalostiRequest|Udalosti|VypraveniUprava|DokumentUpravaVypraveni|Vypraveni");
    // The address can be postal, electronic or a data box. The change gives a data box id and
    // removes the other two, which leaves a single kind of address in the request.
    const std::vector<TRsValue> change = {
        {QStringLiteral("ESPIS_DOKUMENT_ZDROJ_ID"), QStringLiteral("orkzep")},
        {QStringLiteral("ESPIS_DOKUMENT_HODNOTA_ID"), QStringLiteral("8000")},
        {QStringLiteral("ESPIS_VYPRAVENI_ZDROJ_ID"), QStringLiteral("orkzep")},
        {QStringLiteral("ESPIS_VYPRAVENI_HODNOTA_ID"), QStringLiteral("8001")},
        {QStringLiteral("ESPIS_SUBJEKT_TYP"), QStringLiteral("Fyzicka")},
        {QStringLiteral("ESPIS_SUBJEKT_PRIJMENI"), QStringLiteral("Dvořáková")},
        {QStringLiteral("ESPIS_ADR_DS_DSID"), QStringLiteral("abc1234")},
        {QStringLiteral("ESPIS_XML_REM_ADR_POST"), e + QStringLiteral("|Adresat|Adresa|AdresaPostovni")},
        {QStringLiteral("ESPIS_XML_REM_ADR_EL"), e + QStringLiteral("|Adresat|Adresa|AdresaElektronicka")},
        {QStringLiteral("ESPIS_ZAS_DATUM_VYPRAVENI"), QStringLiteral("2026-05-06")},
        {QStringLiteral("ESPIS_ZAS_CAS_VYPRAVENI"), QStringLiteral("08:30:00")},
        {QStringLiteral("ESPIS_ZAS_ESPIS_UID"), QStringLiteral("orkzep8002")},
        {QStringLiteral("ESPIS_PROVEDL_KDO"), QStringLiteral("novak")}};
    TRsReply r = Call(QStringLiteral("VypraveniUprava_1"), change);
    ASSERT_EQ(r.Result, 0) << r.Error.toStdString();
    const auto req = Parse(r.Request);
    EXPECT_EQ(At(*req, e + QStringLiteral("|Adresat|Adresa|AdresaDS|IdDb"))->Text(), QStringLiteral("abc1234"));
    EXPECT_EQ(At(*req, e + QStringLiteral("|Adresat|Adresa|AdresaPostovni")), nullptr);
    EXPECT_EQ(At(*req, e + QStringLiteral("|ZasilkaInfo|OdkazyNaSoubory")), nullptr); // no file given

    const QString pd = QStringLiteral("Body|ProfilDokumentuZadostResponse|ProfilDokumentu|Vypraveni");
    const std::vector<TRsValue> ask = {{QStringLiteral("ESPIS_DOKUMENTID_ZDROJ_ID"), QStringLiteral("orkzep")},
                                       {QStringLiteral("ESPIS_DOKUMENTID_HODNOTA_ID"), QStringLiteral("8000")}};
    auto ans = Parse(Call(QStringLiteral("ProfilDokumentuZadost_1"), ask).Response);
    // The surname was Dvořák at registration, so this one can only come from the change.
    EXPECT_EQ(At(*ans, pd + QStringLiteral("|Adresat|Subjekt|Prijmeni"))->Text(), QStringLiteral("Dvořáková"));
    // The change carried a dispatch date and time, but they do not mark the shipment as sent.
    EXPECT_EQ(At(*ans, pd + QStringLiteral("|ZasilkaInfo|StavZasilky"))->Text(), QStringLiteral("nevypraveno"));
    EXPECT_EQ(At(*ans, pd + QStringLiteral("|ZasilkaInfo|IdZasilky"))->Text(), QStringLiteral("orkzep8002"));

    // Once the dispatch office has it, the dispatch stays as it went.
    TDatabase::Open(EspisPath())->Exec(QStringLiteral("UPDATE espis_vypraveni SET stav = 'vypraveno', datum_vypraveni = '2026-05-07', "
                                                      "dm_id = 'dm123'"));
    // The SQL above needs no WHERE because the store holds a single dispatch.
    r = Call(QStringLiteral("VypraveniUprava_1"), change);
    EXPECT_EQ(r.Result, cRecordsResultRefused);
    EXPECT_EQ(r.Kod, QStringLiteral("0040"));
    ans = Parse(Call(QStringLiteral("ProfilDokumentuZadost_1"), ask).Response);
    EXPECT_EQ(At(*ans, pd + QStringLiteral("|ZasilkaInfo|StavZasilky"))->Text(), QStringLiteral("vypraveno"));
    // This is the date written by the dispatch office. The refused change carried 2026-05-06 and
    // has not overwritten it.
    EXPECT_EQ(At(*ans, pd + QStringLiteral("|ZasilkaInfo|DatumVypraveni"))->Text(), QStringLiteral("2026-05-07"));
    EXPECT_EQ(At(*ans, pd + QStringLiteral("|ZasilkaInfo|dmID"))->Text(), QStringLiteral("dm123"));
}

// The failures a client meets: each with its result, status and the text for the user.
TEST_F(RecordsServiceTest, FailuresComeBackWithTheirCause)
{
    // A name without a template is refused before there is anything to send, and the error repeats
    // the name.
    const TRsReply unknown = Call(QStringLiteral("DokumentSmazani_1"), {});
    EXPECT_EQ(unknown.Result, cRecordsResultBadRequest);
    EXPECT_TRUE(unknown.Error.contains(QStringLiteral("DokumentSmazani_1")));

    // A title of 101 characters passes the client's side and is turned down by the service. It
    // therefore counts as refused and has a response, whereas a character XML cannot carry ends as
    // a bad request without one.
    const TRsReply tooLong = Call(QStringLiteral("DokumentZalozeni_6"), OwnDocument(QStringLiteral("9001"), QString(101, QLatin1Char('x'))),
                                  DocumentOutputs());
    EXPECT_EQ(tooLong.Result, cRecordsResultRefused);
    EXPECT_EQ(tooLong.Kod, QStringLiteral("9999"));
    // The status text repeats the whole value and its length, so the user can see which field was
    // too long.
    EXPECT_TRUE(tooLong.Popis.contains(QStringLiteral("Error:cvc-maxLength-valid: Value '") + QString(101, QLatin1Char('x')) +
                                       QStringLiteral("' with length = '101'")))
        << tooLong.Popis.toStdString();
    EXPECT_TRUE(tooLong.Response.contains(QStringLiteral("Client Error")));

    TDatabase::Open(EspisPath())->Exec(QStringLiteral("INSERT INTO espis_uzivatel (jmeno, aktivni) VALUES ('novak', 0)"));
    // The row above makes novak inactive, and novak is the ESPIS_PROVEDL_KDO of OwnDocument. The
    // id 9002 is new, so the refusal cannot be that of a duplicate.
    const TRsReply rights = Call(QStringLiteral("DokumentZalozeni_6"), OwnDocument(QStringLiteral("9002")), DocumentOutputs());
    EXPECT_EQ(rights.Result, cRecordsResultRefused);
    EXPECT_EQ(rights.Kod, QStringLiteral("C-30012"));

    TDatabase::Open(EspisPath())->Exec(QStringLiteral("UPDATE espis_nastaveni SET rezim = 'neznamy-host'"));
    const TRsReply host = Call(QStringLiteral("ProfilDokumentuZadost_1"), {});
    EXPECT_EQ(host.Result, cRecordsResultRefused);
    EXPECT_EQ(host.Kod, QStringLiteral("9999"));
    EXPECT_TRUE(host.Popis.contains(QStringLiteral("java.net.UnknownHostException")));

    TDatabase::Open(EspisPath())->Exec(QStringLiteral("UPDATE espis_nastaveni SET rezim = 'vypadek'"));
    const TRsReply outage = Call(QStringLiteral("ProfilDokumentuZadost_1"), {});
    // An outage has a result of its own, apart from a refusal: what comes back is an error page
    // and not an answer of the service.
    EXPECT_EQ(outage.Result, cRecordsResultUnavailable);
    EXPECT_TRUE(outage.Response.contains(QStringLiteral("503 Service Unavailable</title>")));
    EXPECT_TRUE(outage.Error.contains(QStringLiteral("503")));
}

// Sessions register at the same time, each on its connection to the service's store: every
// document gets a journal entry of its own.
TEST_F(RecordsServiceTest, ParallelSessionsGetTheirOwnJournalEntries)
{
    constexpr int cPerSession = 15;
    // One list for each session, so the threads need no lock. The lists are read only after the
    // block has joined both threads.
    std::vector<QString> numbers[2];
    {
        std::vector<std::jthread> sessions; // joined when the block ends, also on a failed check
        for (int s = 0; s < 2; ++s)
            sessions.emplace_back([this, s, &numbers] {
                TRecordsStandIn own(EspisPath());
                for (int i = 0; i < cPerSession; ++i) {
                    TZpParams p;
                    p.CreateParam(ftString, QStringLiteral("ESPIS_SQLNAME"), ptInput)->SetAsString(QStringLiteral("DokumentZalozeni_6"));
                    // The ids run from 0-0 to 1-14 and do not repeat, so no request can be refused
                    // as a duplicate. All values go in as strings here, whatever their type.
                    for (const TRsValue &v : OwnDocument(QStringLiteral("%1-%2").arg(s).arg(i)))
                        p.CreateParam(ftString, v.Name, ptInput)->SetAsString(v.Value.AsString());
                    p.CreateParam(ftString, QStringLiteral("ESPIS_DOKUMENT_CISLO_JEDNACI"), ptInputOutput)->SetAsString(QString());
                    // Starts at -1 so that a request which left the result alone would not count
                    // as registered.
                    p.CreateParam(ftInteger, QStringLiteral("ESPIS_RESULT"), ptInputOutput)->SetAsInteger(-1);
                    p.CreateParam(ftString, QStringLiteral("ESPIS_ERROR"), ptInputOutput)->SetAsString(QString());
                    // Registering a document does not need a file, so the store can answer with
                    // nothing.
                    HandleRecordsRequest(&p, own, [](qint64) -> QByteArray { return {}; });
                    // A failed request puts its error text where the number would be. The prefix
                    // check below then fails and prints the cause.
                    if (p.FindParam(QStringLiteral("ESPIS_RESULT"))->AsInteger() == 0)
                        numbers[s].push_back(p.FindParam(QStringLiteral("ESPIS_DOKUMENT_CISLO_JEDNACI"))->AsString());
                    else
                        numbers[s].push_back(p.FindParam(QStringLiteral("ESPIS_ERROR"))->AsString());
                }
            });
    }
    // A set keeps equal numbers once, so two sessions given the same number would leave fewer than
    // 30 entries for the last check.
    std::set<QString> all;
    for (const auto &list : numbers)
        for (const QString &n : list) {
            EXPECT_TRUE(n.startsWith(QStringLiteral("ORKO-"))) << n.toStdString();
            all.insert(n);
        }
    EXPECT_EQ(all.size(), std::size_t(2 * cPerSession));
}

// Every template is a SOAP envelope with the request element below Body, and every request a
// client can make has one.
TEST_F(RecordsServiceTest, EveryRequestHasItsTemplate)
{
    // A template that is added has to be named here too, or the count at the end no longer
    // matches.
    const char *names[] = {"DokumentZalozeni_6", "SpisDokumentZalozeniUplny_6", "SpisDokumentZalozeniVlozeny_2",
                           "ProfilDokumentuZadost_1", "SpisZmenaZpracovatele_1", "DokumentZmenaZpracovatele_1",
                           "DokumentVlozeniDoSpisu", "DokumentUprava_1", "SouborZalozeni", "SouborNovaVerze",
                           "SouborVlozitKDokumentu", "SouborZadost_1", "VypraveniUprava_1", "DoruceniUprava_1"};
    for (const char *name : names) {
        const TRecordsTemplate *t = FindRecordsTemplate(QLatin1String(name));
        ASSERT_NE(t, nullptr) << name;
        const auto doc = TXmlDocument::LoadXML(t->Xml);
        TXmlNode *body = doc->DocumentElement()->FindNode(QStringLiteral("Body"));
        ASSERT_NE(body, nullptr) << name;
        // A single child, since the request element is the whole content of Body.
        EXPECT_EQ(body->ChildCount(), 1u) << name;
    }
    // All the names above were found, so an equal count means there is no template beyond them.
    EXPECT_EQ(RecordsTemplates().size(), std::size(names));
}

} // namespace
