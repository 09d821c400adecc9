// The records-service request core: its path readers and the texts it gives to the records
// service's failures, with the package's server end answering the calls as a test tells it.
#include "fixtures/EventPump.h"
#include "fixtures/MsgBoxResponder.h"
#include "fixtures/RealServerFixture.h"
#include "fixtures/ZephroHostDouble.h"

#include "program/records/SpisovkaEspisCore.h"
#include "program/records/SpisovkaEspisRequests.h"
#include "program/records/uSpisovka.h"
#include "program/startup/dm.h"
#include "program/startup/uTamso.h"

#include "package/dataset/ZpDatasetParams.h"
#include "package/messaging/RudeIONativeClientWire.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>

namespace {

// The element at the path below the document element of an XML text.
struct TEspisCoreParsed
{
    // The tree is held here, so a test keeps the struct in a named variable or reads it within one
    // expression.
    std::unique_ptr<TXmlDocument> Doc;
    explicit TEspisCoreParsed(const QString &Xml) : Doc(TXmlDocument::LoadXML(Xml)) {}
    IXMLNode Root() const { return Doc->DocumentElement(); }
    // The default equals no expected value, so a path that is not found fails the comparison
    // instead of passing as an empty text.
    QString Text(const QString &Path) const { return VratStrXmlElement(Root(), Path, QStringLiteral("<none>")); }
};

TEST(EspisCoreTest, PathsTextPrefixesAndPostalServices)
{
    struct TCase
    {
        QString Path;
        QStringList Names;
    };
    // A trailing delimiter adds no name, while two in a row give an empty one. Blanks are cut only
    // from the last name: " a || b " becomes " a ", an empty name and "b".
    const TCase cases[] = {
        {QString(), {}},
        {QStringLiteral("Body|Fault|"), {QStringLiteral("Body"), QStringLiteral("Fault")}},
        {QStringLiteral(" a || b "), {QStringLiteral(" a "), QString(), QStringLiteral("b")}},
        {QStringLiteral("Dodejka|DoVlastnichRukou"), {QStringLiteral("Dodejka"), QStringLiteral("DoVlastnichRukou")}},
        {QStringLiteral("Dodejka"), {QStringLiteral("Dodejka")}},
    };
    for (const TCase &c : cases) {
        // The stale entry must be gone afterwards, which shows that the parser replaces the list
        // and does not append to it. ParseStrData then gets the filled list for the same reason.
        QStringList names{QStringLiteral("stale")};
        ParseElementPath(c.Path, names, cDataDelimiter);
        EXPECT_EQ(names, c.Names) << c.Path.toStdString();
        ParseStrData(c.Path, names, cDataDelimiter);
        EXPECT_EQ(names, c.Names) << c.Path.toStdString();
    }

    // The prefix alone already counts as a text element, with an empty text behind it. The match
    // is case-sensitive, so "TXT_" is left in place.
    EXPECT_TRUE(IsTextElement(QStringLiteral("txt_")));
    EXPECT_EQ(RemTextPrefix(QStringLiteral("txt_")), QString());
    EXPECT_FALSE(IsTextElement(QStringLiteral("TXT_Dodejka")));
    EXPECT_EQ(RemTextPrefix(QStringLiteral("TXT_Dodejka")), QStringLiteral("TXT_Dodejka"));
    // The prefix picks the element: a prefixed value goes out as text without its prefix, another
    // one as an id.
    EXPECT_EQ(PridejPostovniSluzbu(QStringLiteral("txt_Dodejka")), QStringLiteral("<v:PostovniSluzbaText>Dodejka</v:PostovniSluzbaText>"));
    EXPECT_EQ(PridejPostovniSluzbu(QStringLiteral("12")), QStringLiteral("<v:PostovniSluzbaId>12</v:PostovniSluzbaId>"));

    // The paths below name elements without their namespace prefix, so "Body" has to match
    // "S:Body". The number and the date in the detail are malformed on purpose, to reach the
    // defaults.
    const QString answer = QStringLiteral(
        "<S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\"><S:Body><S:Fault xmlns:ns4=\"urn:x\">"
        "<faultcode>S:Client</faultcode><faultstring>Client Error</faultstring><detail><errorcode>9999</errorcode>"
        "<errormessage>A &amp;amp; B</errormessage><cislo>12x</cislo><datum>nedatum</datum></detail>"
        "</S:Fault></S:Body></S:Envelope>");
    const TEspisCoreParsed p(answer);
    EXPECT_EQ(p.Text(QStringLiteral("Body|Fault|faultcode")), QStringLiteral("S:Client"));
    EXPECT_EQ(VratNazevNoduBezNameSpace(VratXmlElement(p.Root(), QStringLiteral("Body|Fault"))), QStringLiteral("Fault"));
    EXPECT_EQ(VratNazevNoduBezNameSpace(VratXmlElement(p.Root(), QStringLiteral("Body|Fault|faultcode"))), QStringLiteral("faultcode"));
    EXPECT_EQ(VratNazevNoduBezNameSpace(nullptr), QString());
    EXPECT_EQ(p.Text(QStringLiteral("Body|Fault|detail|errormessage")), QStringLiteral("A & B")); // decoded once more
    // A number with anything behind it is no number: "12x" gives the default -5 and not 12. An
    // absent element gives the same default.
    EXPECT_EQ(VratIntXmlElement(p.Root(), QStringLiteral("Body|Fault|detail|cislo"), -5), -5);
    EXPECT_EQ(VratIntXmlElement(p.Root(), QStringLiteral("Body|Fault|detail|errorcode"), -5), 9999);
    EXPECT_EQ(VratIntXmlElement(p.Root(), QStringLiteral("Body|Nic"), -5), -5);
    EXPECT_EQ(VratDateTimeXmlElement(p.Root(), QStringLiteral("Body|Fault|detail|datum"), 7.5), 7.5);
    // An empty path finds nothing; it does not stand for the root itself.
    EXPECT_EQ(VratXmlElement(p.Root(), QString()), nullptr);
    EXPECT_FALSE(ExistujeXmlElement(nullptr, QStringLiteral("Body")));
    EXPECT_EQ(VratStrXmlElement(nullptr, QStringLiteral("Body"), QStringLiteral("d")), QStringLiteral("d"));

    // One object serves all three reads, so the empty FaultString after the second shows that a
    // failed read clears what the first one left.
    TEspisChyba chyba;
    ASSERT_TRUE(PrectiDetailEspisChyby(answer, chyba, true));
    EXPECT_EQ(chyba.FaultString, QStringLiteral("Client Error"));
    EXPECT_EQ(chyba.ErrorCode, QStringLiteral("9999"));
    // This page is well-formed XML but holds no fault, so the reader returns false, as it does for
    // a text that is not XML at all.
    EXPECT_FALSE(PrectiDetailEspisChyby(QStringLiteral("<html><title>503 Service Unavailable</title></html>"), chyba, true));
    EXPECT_EQ(chyba.FaultString, QString());
    EXPECT_FALSE(PrectiDetailEspisChyby(QStringLiteral("nejde o XML"), chyba, true));
}


// What the server answers a call with.
struct TEspisAnswer
{
    // The cases fill this struct by position, so the order of result, error, code, description and
    // response must stay as it is.
    int Result = 0;
    QString Error, Kod, Popis, Response;
};

QString EspisFault(const QString &FaultString, const QString &Code, const QString &Message)
{
    // The three texts go in by one call of arg, so a "%1" inside a message would not be replaced
    // again. They are not escaped here and must already be fit for XML.
    return QStringLiteral("<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body>"
                          "<soapenv:Fault><faultcode>soapenv:Client</faultcode><faultstring>%1</faultstring><detail>"
                          "<errorcode>%2</errorcode><errormessage>%3</errormessage></detail></soapenv:Fault>"
                          "</soapenv:Body></soapenv:Envelope>")
        .arg(FaultString, Code, Message);
}

// Runs the requests against a server in this process. A test sets Answer, calls a request, and
// checks the returned result, SpisovkaLastError, the model and the notices.
class EspisCoreServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Server.ExecRule = [this](TZpParams *P) {
            // Pairs with the lock in Answer_, so a call sees one whole answer and not a mixture of
            // two.
            std::lock_guard<std::mutex> g(AnswerLock);
            // -1 stands for a parameter that was not sent, which keeps it apart from a sent 0.
            Heard = P->FindParam(QStringLiteral("ESPIS_LOG_ERROR")) ? P->FindParam(QStringLiteral("ESPIS_LOG_ERROR"))->AsInteger() : -1;
            // A name missing from the request's list is skipped, so one rule can answer requests
            // with different parameters.
            const auto set = [P](const char *Name, const QString &Value) {
                if (TZpParam *p = P->FindParam(QLatin1String(Name)))
                    p->SetAsString(Value);
            };
            if (TZpParam *r = P->FindParam(QStringLiteral("ESPIS_RESULT")))
                r->SetAsInteger(Answer.Result);
            set("ESPIS_ERROR", Answer.Error);
            set("ESPIS_OPERACE_STATUS_KOD", Answer.Kod);
            set("ESPIS_OPERACE_STATUS_POPIS", Answer.Popis);
            set("ESPIS_XML_RESPONSE", Answer.Response);
            set("ESPIS_XML_REQUEST", QStringLiteral("<pozadavek/>"));
        };
        W.SetAddress(QStringLiteral("127.0.0.1"));
        W.SetPort(Server.Port());
        W.SetUserName("uzivatel");
        // Set before the wire is activated, so the login's outcome cannot come before there is a
        // handler for it.
        W.OnClientLogin = [this](TObject *, bool V, TRudeParamList *) { Verdict = V; };
        W.SetActive(true);
        ASSERT_TRUE(PumpUntil([this] { return Verdict.has_value(); }));
        Host.Wire = &W;
        Dm = new TdmZpFrame(nullptr);
        // The notice handler captures the fixture, so TearDown has to take it away before the
        // fixture is gone.
        SetEspisDeveloperNotice([this](const QString &Text, const QString &Subject, const QString &) {
            Notices << Subject + QLatin1Char('|') + Text;
        });
    }
    void TearDown() override
    {
        SetEspisDeveloperNotice({});
        // The data module is closed while the wire is still active, the reverse of the order in
        // SetUp.
        DMCloseFreeAndNil(Dm);
        W.SetActive(false);
    }
    void Answer_(const TEspisAnswer &A)
    {
        std::lock_guard<std::mutex> g(AnswerLock);
        Answer = A;
    }

    realserver::TRealServer Server;
    TRudeIONativeClientWire W;
    std::optional<bool> Verdict;
    TMsgBoxResponder Boxes;
    TZephroHostDouble Host;
    // Still null when SetUp stops at the login, since TearDown runs in that case too.
    TdmZpFrame *Dm = nullptr;
    std::mutex AnswerLock;
    TEspisAnswer Answer;
    int Heard = -1;
    QStringList Notices;
};

// The rules are applied in order, a later one replacing an earlier one's text; none looks at the
// result code.
TEST_F(EspisCoreServerTest, FailuresOfTheRecordsServiceBecomeTextsForTheUser)
{
    const QString page = QStringLiteral("<html><head><title>503 Service Unavailable</title></head></html>");
    // The user's text takes the quoted value and the maximum, 10, from this message. With no
    // maximum named, the case below falls back to the length, 3.
    const QString tooLong = QStringLiteral("Error:cvc-maxLength-valid: Value 'Dlouhý název' with length = '12' is not facet-valid "
                                           "with respect to maxLength '10' for type 'Nazev'.");
    struct TCase
    {
        const char *What;
        TEspisAnswer Answer;
        QString Text;
        int Notices;
    };
    // The last case shows the order of the rules: the outage page raises its notice and sets its
    // text, then the code C-30327 replaces the text while the notice stays. The "another fault"
    // case differs from "value too long" in its fault string, and that is enough to keep the
    // server's own text.
    const TCase cases[] = {
        {"success", {0, QString(), QStringLiteral("0000"), QStringLiteral("OK"), QStringLiteral("<ok/>")}, QString(), 0},
        {"the server's text", {1, QStringLiteral("Spisová služba odmítla."), QStringLiteral("0010"), QString(), QString()},
         QStringLiteral("Spisová služba odmítla."), 0},
        {"outage", {3, QStringLiteral("Spisová služba není dostupná (HTTP 503)."), QString(), QString(), page}, cEspisTextVypadek, 1},
        {"rights, also with result 0", {0, QString(), QStringLiteral("C-30012"), QStringLiteral("x"), QString()}, cEspisTextPrava, 0},
        {"unknown host", {1, QStringLiteral("a"), QStringLiteral("9999"), QStringLiteral("java.net.UnknownHostException: db"), QString()},
         cEspisTextChybaESPIS, 0},
        {"9999 without unknown host", {1, QStringLiteral("a"), QStringLiteral("9999"), QStringLiteral("java.io.IOException"), QString()},
         QStringLiteral("a"), 0},
        {"value too long", {1, QStringLiteral("a"), QStringLiteral("9999"), tooLong, EspisFault(QStringLiteral("Client Error"), QStringLiteral("9999"), tooLong)},
         QStringLiteral("Hodnota \"Dlouhý název\" překročila povolenou délku 10 znaků."), 0},
        {"value too long, no maximum named",
         {1, QStringLiteral("a"), QStringLiteral("9999"), QString(),
          EspisFault(QStringLiteral("Client Error"), QStringLiteral("9999"), QStringLiteral("Error:cvc-maxLength-valid: Value 'ABC' with length = '3'"))},
         QStringLiteral("Hodnota \"ABC\" překročila povolenou délku 3 znaků."), 0},
        {"schema fault without the length",
         {1, QStringLiteral("a"), QStringLiteral("9999"), QString(),
          EspisFault(QStringLiteral("Client Error"), QStringLiteral("9999"), QStringLiteral("Error:cvc-maxLength-valid: Value 'ABC'"))},
         QStringLiteral("a"), 0},
        {"another fault", {1, QStringLiteral("a"), QString(), QString(), EspisFault(QStringLiteral("Server Error"), QStringLiteral("9999"), tooLong)},
         QStringLiteral("a"), 0},
        {"unfinished dispatch after an outage page", {1, QStringLiteral("a"), QStringLiteral("C-30327"), QString(), page},
         cEspisTextNedokoncenoVypraveni, 1},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        Answer_(c.Answer);
        Notices.clear();
        // An old text shows that success clears the variable and does not just leave it alone.
        SpisovkaLastError = QStringLiteral("předchozí");
        TDokument dok;
        dok.SetZdrojID(QStringLiteral("orkzep"));
        dok.SetHodnotaID(QStringLiteral("1"));
        dok.NastavKompletProvedlKdo(7, QStringLiteral("novak"));
        TEspisXml xml;
        // The server's result is returned unchanged even where the text is replaced: the rights
        // case returns 0 and still sets a text.
        EXPECT_EQ(FastEDocChangeDocumentOwner(Dm->smExec, &dok, QStringLiteral("svoboda"), &xml), c.Answer.Result);
        EXPECT_EQ(SpisovkaLastError, c.Text);
        EXPECT_EQ(dok.OdpovedKod(), c.Answer.Kod);
        EXPECT_EQ(dok.OdpovedPopis(), c.Answer.Popis);
        EXPECT_EQ(xml.Request(), QStringLiteral("<pozadavek/>"));
        EXPECT_EQ(xml.Response(), c.Answer.Response);
        EXPECT_EQ(Heard, 1);
        // Fatal on a mismatch, because Notices[0] is read next.
        ASSERT_EQ(Notices.size(), c.Notices);
        if (c.Notices) {
            EXPECT_EQ(Notices[0], QStringLiteral("Výpadek ESPISu!|") + page);
        }
    }
    // Eleven cases give eleven starts and eleven stops, so a failing answer ends the busy state
    // just as success does.
    EXPECT_EQ(Host.Of(WM_DOSTARTWORKING).size(), std::size(cases));
    EXPECT_EQ(Host.Of(WM_DOSTOPWORKING).size(), std::size(cases));
}

// The profile read raises nothing itself; a failed call of the server method passes to the caller
// with the busy cursor ended.
TEST_F(EspisCoreServerTest, ProfileReadAndAFailingCall)
{
    Answer_({1, QStringLiteral("Dokument ve spisové službě není."), QStringLiteral("0010"), QString(), QString()});
    TDokument dok;
    dok.SetZdrojID(QStringLiteral("orkzep"));
    dok.SetHodnotaID(QStringLiteral("2"));
    // The XML holder is optional: null is passed here and the outcome still reaches the document.
    EXPECT_EQ(FastEDocGetDocumentProfile(Dm->smExec, &dok, nullptr), 1);
    EXPECT_EQ(Heard, 0);
    EXPECT_EQ(SpisovkaLastError, QStringLiteral("Dokument ve spisové službě není."));
    EXPECT_EQ(dok.OdpovedKod(), QStringLiteral("0010"));

    Server.Fail = true;
    // The exception leaves before any answer is evaluated, so the earlier text must survive the
    // call.
    SpisovkaLastError = QStringLiteral("předchozí");
    EXPECT_THROW(FastEDocUpdateDocument(Dm->smExec, &dok, nullptr), Exception);
    EXPECT_EQ(SpisovkaLastError, QStringLiteral("předchozí"));
    EXPECT_EQ(Host.Of(WM_DOSTARTWORKING).size(), Host.Of(WM_DOSTOPWORKING).size());
}

} // namespace
