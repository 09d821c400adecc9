// The records-service requests against a running zephro-server and its records service: the
// parameters each request sends, the XML the server builds from them (elements removed as asked,
// values escaped), what comes back into the model, and the texts of failures.
#include "fixtures/SqliteTestDb.h"
#include "fixtures/ZephroHostDouble.h"
#include "fixtures/ZephroServerFixture.h"
#include "fixtures/ZephroServerWire.h"

#include "program/records/SpisovkaEspisCore.h"
#include "program/records/SpisovkaEspisRequests.h"
#include "program/records/uSpisovka.h"
#include "program/startup/dm.h"
#include "program/startup/uDef.h"
#include "program/startup/uTamso.h"
#include "program/startup/uTamsoDir.h"

#include "package/dataset/ZpDatasetParams.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "platform/Streams.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Shared by the tests of this file and started by the first one that asks for it. Data written by
// one test is therefore still there for the next, which is why ids come from NextEspisId.
std::unique_ptr<TZephroServerFixture> gEspisServer;

class TEspisServerEnvironment : public ::testing::Environment
{
public:
    // Ends the server once the tests are over, while the program is still running normally, and
    // does not leave it to the destruction of globals.
    void TearDown() override { gEspisServer.reset(); }
};
::testing::Environment *const gEspisServerEnv = ::testing::AddGlobalTestEnvironment(new TEspisServerEnvironment);

// zephro-server with the person ids of two records-service users, as the identity look-ups read them.
TZephroServerFixture &EspisServer()
{
    // Setup runs on the new server's database. The look-ups need these rows: the tests expect
    // "novak" to come back as person 7 and have "svoboda" as person 8.
    if (!gEspisServer) {
        TZephroServerFixture::TOptions o;
        o.Setup = [](const QString &Db) {
            return ExecSql(Db, QStringLiteral("INSERT OR REPLACE INTO espis_users (per_id, espis_user) VALUES (7, 'novak'), (8, 'svoboda');"));
        };
        gEspisServer = std::make_unique<TZephroServerFixture>(o);
    }
    return *gEspisServer;
}

// The records service's own database beside the server's.
QString EspisDb()
{
    return EspisServer().Folder() + QStringLiteral("/zephro-espis.db");
}

// Counts on through the tests because the server's database outlives each of them. The first id
// given out is 101.
int gEspisNextId = 100;

QString NextEspisId()
{
    return QString::number(++gEspisNextId);
}

// The element at the path below the document element of an XML text (nullptr when absent).
struct TEspisParsed
{
    std::unique_ptr<TXmlDocument> Doc;
    explicit TEspisParsed(const QString &Xml) : Doc(TXmlDocument::LoadXML(Xml)) {}
    IXMLNode Root() const { return Doc->DocumentElement(); }
    // Tells an element that was removed from one that was sent empty, which Text cannot do for a
    // caller expecting an empty text.
    bool Has(const QString &Path) const { return ExistujeXmlElement(Root(), Path); }
    QString Text(const QString &Path) const { return VratStrXmlElement(Root(), Path, QStringLiteral("<none>")); }
};

// Each test gets its own wire and data module on the shared server. What a request sent is read
// from Params() after the call, and what the server made of it from the returned XML.
class EspisRequestsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The first call starts the server, so a failed start is reported here with its own error
        // text.
        ASSERT_TRUE(EspisServer().Ok()) << EspisServer().Error().toStdString();
        Wire = ZephroServerWire(EspisServer());
        ASSERT_TRUE(Wire) << EspisServer().Log().toStdString();
        // The host gets its wire before the data module is made, and TearDown closes the module
        // while the wire still exists.
        Host.Wire = Wire.get();
        uTamsoFinalization();
        SpisovkaLastError.clear();
        Dm = new TdmZpFrame(nullptr);
        Notices.clear();
        SetEspisDeveloperNotice([this](const QString &Text, const QString &Subject, const QString &Summary) {
            // A notice is kept as subject, summary and text, joined by "|". The text is cut to 200
            // characters because it can hold a whole page.
            Notices << Subject + QLatin1Char('|') + Summary + QLatin1Char('|') + Text.left(200);
        });
    }
    void TearDown() override
    {
        SetEspisDeveloperNotice({});
        DMCloseFreeAndNil(Dm);
        // The file appears once the service has answered, so a test that never got that far has
        // nothing to reset.
        if (QFile::exists(EspisDb())) {
            // Undoes the failure modes and the disabled users even when a test stopped halfway,
            // since the next test meets the same service.
            EXPECT_EQ(ExecSql(EspisDb(), QStringLiteral("UPDATE espis_nastaveni SET rezim = ''; UPDATE espis_uzivatel SET aktivni = 1")),
                      QString());
        }
        uTamsoFinalization();
    }

    TRudeIOExecServerMethod *Exec() const { return Dm->smExec; }
    // The list of the latest request: each call replaces it, so a test reads it before making the
    // next one.
    TZpParams *Params() const { return Dm->smExec->Params(); }
    QStringList ParamNames() const
    {
        // Keeps the order and the repeated names, as both are part of what the tests check.
        QStringList r;
        for (int i = 0; i < Params()->Count(); ++i)
            r << Params()->Items(i)->Name();
        return r;
    }

    // A document of the program, performed by "novak".
    static std::unique_ptr<TDokument> NewDokument(TDruhDokumentu Druh)
    {
        // The document has a fresh identity, a performer and two sheets, but no owner and no
        // subject group. Tests rely on those gaps to see what is left out of a request and what
        // the service fills in.
        auto d = std::make_unique<TDokument>();
        d->SetZdrojID(QStringLiteral("orkzep"));
        d->SetHodnotaID(NextEspisId());
        d->SetNazevEspis(QStringLiteral("Rozhodnutí o přijetí"));
        d->SetPopis(QStringLiteral("Přijímací řízení 2026"));
        d->SetDatumVytvoreni(EncodeDateTime(2026, 3, 4, 10, 20, 30, 0));
        d->SetStavDokumentuEspis(QStringLiteral("nevyrizen"));
        d->SetPocetListu(2);
        // The kind decides where the subject goes: under a delivery, under a dispatch, or nowhere.
        d->SetDruh(Druh);
        d->NastavKompletProvedlKdo(7, QStringLiteral("novak"));
        return d;
    }

    TZephroHostDouble Host;
    std::unique_ptr<TRudeIONativeClientWire> Wire;
    TdmZpFrame *Dm = nullptr;
    QStringList Notices;
};

TEST_F(EspisRequestsTest, ReceivedDocumentIsRegisteredThenItsProfileRead)
{
    std::unique_ptr<TDokument> dok = NewDokument(ddDoruceny);
    // These characters show whether a text is escaped exactly once: escaped twice it would be read
    // back as "&lt;firmy&gt;", and not escaped at all it would break the XML.
    dok->SetNazevEspis(QStringLiteral("Žádost <firmy> & spol."));
    TSubjekt subjekt;
    // A company with a name but no number, and an address with no country: the two gaps are
    // checked as removed elements below.
    subjekt.SetTypSubjektu(tsPravnicka);
    subjekt.SetObchodniNazev(QStringLiteral("Stavby & Co."));
    subjekt.SetPripojitPostovniAdresu(true);
    subjekt.SetAdrPostObec(QStringLiteral("Brno"));
    subjekt.SetAdrPostUlice(QStringLiteral("Údolní"));
    subjekt.SetAdrPostPSC(QStringLiteral("602 00"));
    subjekt.SetAdrPostTypAdresy(QStringLiteral("Dorucovaci"));
    TZasilka zasilka;
    zasilka.SetZpusobManipulaceAsEnum(zmPosta);
    // Two services in one value, an id and a prefixed text. They come back as two child elements
    // in this order.
    zasilka.SetPostovniSluzba(QStringLiteral("7|txt_Do vlastních rukou"));
    zasilka.SetZasilkaBarcode(QStringLiteral("orkzep") + NextEspisId());
    zasilka.SetDoruceniDatum(EncodeDate(2026, 3, 2));
    // An empty kind has neither an id nor a text, so both elements have to disappear from the
    // request.
    zasilka.SetDruhZasilky(QString());
    TEspisXml xml;

    ASSERT_EQ(FastEDocCreateDokument(Exec(), dok.get(), &subjekt, &zasilka, &xml), 0) << SpisovkaLastError.toStdString();
    EXPECT_EQ(SpisovkaLastError, QString());
    EXPECT_EQ(dok->OdpovedKod(), QStringLiteral("0000"));
    // The service assigns the number, so just its fixed beginning can be expected here.
    EXPECT_TRUE(dok->CisloJednaci().startsWith(QStringLiteral("ORKO-"))) << dok->CisloJednaci().toStdString();
    EXPECT_GT(dok->PodaciDenikRok(), 2000);
    EXPECT_GT(dok->PodaciDenikPoradi(), 0);
    // The document had no owner: the one the service reports, with the person id of that user.
    EXPECT_EQ(dok->VlastniKdoPerID(), 7);
    EXPECT_EQ(dok->GetVlastniKdo(), QStringLiteral("novak"));
    // The standard outputs close the list in their order, ESPIS_LOG_ERROR last.
    const QStringList names = ParamNames();
    // Fatal, because the last seven names are cut out below by counting back from the end.
    ASSERT_GE(names.size(), 7);
    EXPECT_EQ(names.first(), QStringLiteral("ESPIS_SQLNAME"));
    EXPECT_EQ(names.mid(names.size() - 7),
              (QStringList{QStringLiteral("ESPIS_OPERACE_STATUS_KOD"), QStringLiteral("ESPIS_OPERACE_STATUS_POPIS"),
                           QStringLiteral("ESPIS_RESULT"), QStringLiteral("ESPIS_ERROR"), QStringLiteral("ESPIS_XML_REQUEST"),
                           QStringLiteral("ESPIS_XML_RESPONSE"), QStringLiteral("ESPIS_LOG_ERROR")}));
    // Registering sends 1 here, while the profile read further down sends 0.
    EXPECT_EQ(Params()->FindParam(QStringLiteral("ESPIS_LOG_ERROR"))->AsInteger(), 1);

    // What went out: the company without a company number loses IC but keeps its name; no date
    // of birth; the post address without a country; the texts escaped once.
    const TEspisParsed req(xml.Request());
    // P leads to the document's profile in the request and S to the sender's subject below it. The
    // paths leave out namespace prefixes, as the reader compares bare names.
    const QString P = QStringLiteral("Body|DokumentZalozeniRequest|ProfilDokumentu");
    const QString S = P + QStringLiteral("|Doruceni|Odesilatel|Subjekt");
    EXPECT_EQ(req.Text(P + QStringLiteral("|Nazev")), QStringLiteral("Žádost <firmy> & spol."));
    EXPECT_FALSE(req.Has(P + QStringLiteral("|VecnaSkupina")));
    // A received document carries its subject under the delivery, so the related subjects and the
    // dispatch are both taken out.
    EXPECT_FALSE(req.Has(P + QStringLiteral("|SouvisejiciSubjekty")));
    EXPECT_FALSE(req.Has(P + QStringLiteral("|Vypraveni")));
    EXPECT_FALSE(req.Has(S + QStringLiteral("|IC")));
    EXPECT_FALSE(req.Has(S + QStringLiteral("|DatumNarozeni")));
    EXPECT_EQ(req.Text(S + QStringLiteral("|ObchodniNazev")), QStringLiteral("Stavby & Co."));
    EXPECT_EQ(req.Text(S + QStringLiteral("|Adresy|AdresaPostovni|Ulice")), QStringLiteral("Údolní"));
    EXPECT_FALSE(req.Has(S + QStringLiteral("|Adresy|AdresaPostovni|Zeme")));
    EXPECT_FALSE(req.Has(S + QStringLiteral("|Adresy|AdresaDS")));
    EXPECT_FALSE(req.Has(P + QStringLiteral("|Doruceni|Odesilatel|Adresa|AdresaPostovni|Zeme")));
    EXPECT_FALSE(req.Has(P + QStringLiteral("|Doruceni|Odesilatel|Adresa|AdresaDS")));
    EXPECT_EQ(req.Text(P + QStringLiteral("|Doruceni|ZasilkaInfo|DatumDoruceni")), QStringLiteral("2026-03-02"));
    // A known manner goes out as an id, so its text twin is removed. The reverse case, a manner
    // given as text, is checked in the test of the parameters.
    EXPECT_FALSE(req.Has(P + QStringLiteral("|Doruceni|ZasilkaInfo|ZpusobManipulaceText")));
    EXPECT_FALSE(req.Has(P + QStringLiteral("|Doruceni|ZasilkaInfo|DruhZasilkyId")));
    EXPECT_FALSE(req.Has(P + QStringLiteral("|Doruceni|ZasilkaInfo|DruhZasilkyText")));

    // The profile of the registered document.
    TEspisXml profile;
    // The copy gets nothing but the identity, so whatever the answer holds was found by the source
    // and value ids alone.
    auto copy = std::make_unique<TDokument>();
    copy->SetZdrojID(dok->ZdrojID());
    copy->SetHodnotaID(dok->HodnotaID());
    // A stale number, to show that the call empties the field and does not just leave it unset.
    copy->SetCisloJednaci(QStringLiteral("staré"));
    ASSERT_EQ(FastEDocGetDocumentProfile(Exec(), copy.get(), &profile), 0) << SpisovkaLastError.toStdString();
    EXPECT_EQ(copy->CisloJednaci(), QString()); // filled by the profile reader, not here
    EXPECT_EQ(Params()->FindParam(QStringLiteral("ESPIS_LOG_ERROR"))->AsInteger(), 0);
    const TEspisParsed ans(profile.Response());
    const QString R = QStringLiteral("Body|ProfilDokumentuZadostResponse|ProfilDokumentu");
    EXPECT_EQ(ans.Text(R + QStringLiteral("|CisloJednaci")), dok->CisloJednaci());
    EXPECT_EQ(ans.Text(R + QStringLiteral("|Nazev")), QStringLiteral("Žádost <firmy> & spol."));
    // The moment survives the way through the server to the second. The document's time has no
    // milliseconds, so the two values can be compared exactly.
    EXPECT_EQ(VratDateTimeXmlElement(ans.Root(), R + QStringLiteral("|DatumCasVytvoreni"), 0), EncodeDateTime(2026, 3, 4, 10, 20, 30, 0));
    EXPECT_EQ(VratIntXmlElement(ans.Root(), R + QStringLiteral("|PocetListu"), -1), 2);
    EXPECT_EQ(ans.Text(R + QStringLiteral("|VlastniKdo")), QStringLiteral("novak"));
    EXPECT_EQ(ans.Text(R + QStringLiteral("|DoplnujiciData|espisProfilExtensions|ExtSystem")), QStringLiteral("Zephro"));
    EXPECT_EQ(ans.Text(R + QStringLiteral("|Doruceni|Odesilatel|Subjekt|TypSubjektu")), QStringLiteral("Pravnicka"));
    const IXMLNode services = VratXmlElement(ans.Root(), R + QStringLiteral("|Doruceni|ZasilkaInfo|PostovniSluzby"));
    ASSERT_NE(services, nullptr);
    // "7|txt_Do vlastních rukou" gives the id first and the text second. The count is fatal
    // because Child(1) is read next.
    ASSERT_EQ(services->ChildCount(), 2u);
    EXPECT_EQ(VratNazevNoduBezNameSpace(services->Child(1)), QStringLiteral("PostovniSluzbaText"));
    EXPECT_EQ(services->Child(1)->Text(), QStringLiteral("Do vlastních rukou"));

    // A document the service does not know: "0010", the server's text, and no -1.
    auto unknown = std::make_unique<TDokument>();
    unknown->SetZdrojID(QStringLiteral("orkzep"));
    unknown->SetHodnotaID(QStringLiteral("nikdy"));
    // The request was sent and refused, hence 1. The value -1 is kept for calls that stop before
    // anything is sent.
    EXPECT_EQ(FastEDocGetDocumentProfile(Exec(), unknown.get(), &profile), 1);
    EXPECT_EQ(unknown->OdpovedKod(), QStringLiteral("0010"));
    EXPECT_FALSE(SpisovkaLastError.isEmpty());
}

TEST_F(EspisRequestsTest, CutTextsKeepTheirLimitsInCharactersOfTheTextAndWholeEntities)
{
    // A name (100) and a description (255) with "&", "<" or a character outside the basic plane
    // just before, at and just after the limit: the service keeps the first characters of the text.
    const QString Astral = QString::fromUcs4(U"\U0001D11E");
    // The astral character takes two UTF-16 units in a QString, so the limit can fall between its
    // halves. With two limits and three positions for each of the three characters, eighteen
    // documents are registered.
    for (const QString &Ch : {QStringLiteral("&"), QStringLiteral("<"), Astral})
        for (const int Limit : {100, 255})
            for (const int At : {Limit - 1, Limit, Limit + 1}) {
                // At - 1 letters put the character at position At, counted from one. The four
                // letters behind it make the text longer than the limit at each position, so there
                // is always something to cut.
                const QString Text = QString(At - 1, QLatin1Char('a')) + Ch + QStringLiteral("bbbb");
                std::unique_ptr<TDokument> dok = NewDokument(ddVlastni);
                // Just one of the two texts is long; the other keeps its short default and cannot
                // disturb the result.
                if (Limit == 100)
                    dok->SetNazevEspis(Text);
                else
                    dok->SetPopis(Text);
                TSubjekt nikdo;
                TZasilka zadna;
                TEspisXml xml;
                const std::string Case = QStringLiteral("%1 at %2 of %3").arg(Ch).arg(At).arg(Limit).toStdString();
                // Cutting after escaping would fail here: with "&" at 100, the first 100
                // characters of the escaped text end in the middle of "&amp;".
                ASSERT_EQ(FastEDocCreateDokument(Exec(), dok.get(), &nikdo, &zadna, &xml), 0)
                    << Case << ": " << SpisovkaLastError.toStdString();
                TEspisXml profile;
                ASSERT_EQ(FastEDocGetDocumentProfile(Exec(), dok.get(), &profile), 0) << Case;
                const QString Stored = TEspisParsed(profile.Response())
                                           .Text(QStringLiteral("Body|ProfilDokumentuZadostResponse|ProfilDokumentu|") +
                                                 (Limit == 100 ? QStringLiteral("Nazev") : QStringLiteral("Popis")));
                // A surrogate pair is never split: one cut at the pair's first half drops it whole.
                const int Kept = (Ch == Astral && At == Limit) ? Limit - 1 : Limit;
                EXPECT_EQ(Stored, Text.left(Kept)) << Case;
            }
}

TEST_F(EspisRequestsTest, CaseFileOwnersFilingAndChanges)
{
    TSpis spis;
    spis.SetHodnotaID(NextEspisId());
    spis.SetZdrojID(QStringLiteral("orkzep"));
    // Twenty characters over the limit of 100, to be cut in the request below.
    spis.SetNazev(QString(120, QLatin1Char('s')));
    spis.SetVecnaSkupinaSpisovyZnak(QStringLiteral("1.2.3"));
    // A case file without a creation date loses the element altogether. A delivery behaves
    // differently: its null date is still sent.
    spis.SetDatumVytvoreni(cNullDateTime);
    spis.NastavKompletProvedlKdo(7, QStringLiteral("novak"));
    std::unique_ptr<TDokument> dok = NewDokument(ddVlastni);
    // An untouched subject and consignment stand for "none": the request then leaves out
    // everything about them.
    TSubjekt nikdo;
    TZasilka zadna;
    TEspisXml xml;
    // One request registers the case file together with its document, so both objects must come
    // back with a number of their own.
    ASSERT_EQ(FastEDocCreateSpisSDokumentUplny(Exec(), &spis, dok.get(), &nikdo, &zadna, &xml), 0) << SpisovkaLastError.toStdString();
    EXPECT_FALSE(spis.CisloJednaci().isEmpty());
    EXPECT_FALSE(spis.SpisovaZnacka().isEmpty());
    EXPECT_EQ(spis.OdpovedKod(), QStringLiteral("0000"));
    EXPECT_FALSE(dok->CisloJednaci().isEmpty());
    EXPECT_EQ(dok->SpisovaZnacka(), QString()); // the case file had no mark to give before
    // The case file had none, so the list carries the mark once, as the output.
    EXPECT_EQ(Params()->FindParam(QStringLiteral("ESPIS_SPIS_SPISOVA_ZNACKA"))->ParamType(), ptInputOutput);
    // Parsed at once, because the next request overwrites the same xml object.
    const TEspisParsed req(xml.Request());
    const QString S = QStringLiteral("Body|SpisZalozeniRequest|ProfilSpisu");
    EXPECT_EQ(req.Text(S + QStringLiteral("|Nazev")), QString(100, QLatin1Char('s')));
    EXPECT_FALSE(req.Has(S + QStringLiteral("|DatumCasVytvoreni")));
    EXPECT_FALSE(req.Has(S + QStringLiteral("|DokumentyVlozene|DokumentUplnyVlozeny|ProfilDokumentu|SouvisejiciSubjekty")));

    // A free document registered alone, then filed into the case file, handed over and changed.
    std::unique_ptr<TDokument> volny = NewDokument(ddVlastni);
    // A free document brings its own subject group, and this flag makes the request carry it. The
    // documents registered above and below without the flag have that element removed.
    volny->SetVolnyDokument(true);
    volny->SetVecnaSkupinaSpisovyZnak(QStringLiteral("9.9"));
    ASSERT_EQ(FastEDocCreateDokument(Exec(), volny.get(), &nikdo, &zadna, &xml), 0) << SpisovkaLastError.toStdString();
    EXPECT_EQ(TEspisParsed(xml.Request()).Text(QStringLiteral("Body|DokumentZalozeniRequest|ProfilDokumentu|VecnaSkupina|SpisovyZnak")),
              QStringLiteral("9.9"));
    // The first place in the case file belongs to the document it was created with.
    volny->SetPoradiVeSpisu(2);
    ASSERT_EQ(FastEDocInsertDocumentIntoSpis(Exec(), &spis, volny.get(), &xml), 0) << SpisovkaLastError.toStdString();
    ASSERT_EQ(FastEDocChangeDocumentOwner(Exec(), volny.get(), QStringLiteral("svoboda"), &xml), 0) << SpisovkaLastError.toStdString();
    ASSERT_EQ(FastEDocChangeSpisOwner(Exec(), &spis, QStringLiteral("svoboda"), &xml), 0) << SpisovkaLastError.toStdString();
    // No longer free, so the update must drop the subject group although the document object still
    // holds "9.9".
    volny->SetVolnyDokument(false);
    volny->SetNazevEspis(QStringLiteral("Opravený název"));
    ASSERT_EQ(FastEDocUpdateDocument(Exec(), volny.get(), &xml), 0) << SpisovkaLastError.toStdString();
    const TEspisParsed upd(xml.Request());
    const QString U = QStringLiteral("Body|UdalostiRequest|Udalosti|DokumentUprava|ProfilDokumentuUprava");
    // The type is missing because "novak" performs the change. The administrator's update in a
    // later test does send it.
    EXPECT_FALSE(upd.Has(U + QStringLiteral("|TypDokumentu")));
    EXPECT_FALSE(upd.Has(U + QStringLiteral("|VecnaSkupina")));
    EXPECT_EQ(upd.Text(U + QStringLiteral("|Nazev")), QStringLiteral("Opravený název"));

    TEspisXml profile;
    ASSERT_EQ(FastEDocGetDocumentProfile(Exec(), volny.get(), &profile), 0);
    const TEspisParsed ans(profile.Response());
    const QString R = QStringLiteral("Body|ProfilDokumentuZadostResponse|ProfilDokumentu");
    // Read back from the service, so this shows that the handover was stored and not just
    // accepted. The mark below shows the same for the filing.
    EXPECT_EQ(ans.Text(R + QStringLiteral("|VlastniKdo")), QStringLiteral("svoboda"));
    EXPECT_EQ(ans.Text(R + QStringLiteral("|SpisovaZnacka")), spis.SpisovaZnacka());
    EXPECT_EQ(ans.Text(R + QStringLiteral("|Nazev")), QStringLiteral("Opravený název"));

    // A case file around the registered document, and the identity checks that send nothing.
    TSpis kolem;
    kolem.SetHodnotaID(NextEspisId());
    kolem.SetSpisovaZnacka(QStringLiteral("ZN-1/2026"));
    kolem.NastavKompletProvedlKdo(7, QStringLiteral("novak"));
    // Refused by the service, so the result is 1 and the case file object stays without a number.
    // The same object then succeeds with a document that is not filed yet.
    ASSERT_EQ(FastEDocCreateSpisSDokumentVlozeny(Exec(), &kolem, dok.get(), &xml), 1); // the document is in a case file
    EXPECT_EQ(kolem.CisloJednaci(), QString());
    std::unique_ptr<TDokument> dalsi = NewDokument(ddVlastni);
    ASSERT_EQ(FastEDocCreateDokument(Exec(), dalsi.get(), &nikdo, &zadna, &xml), 0) << SpisovkaLastError.toStdString();
    ASSERT_EQ(FastEDocCreateSpisSDokumentVlozeny(Exec(), &kolem, dalsi.get(), &xml), 0) << SpisovkaLastError.toStdString();
    EXPECT_EQ(kolem.SpisovaZnacka(), QStringLiteral("ZN-1/2026"));
    // The mark went as the input and came back as the output: the first of the name is read.
    int marks = 0;
    // Two parameters share the name, one for each direction. Code that looks the mark up by name
    // gets the first, the input, and the case file therefore keeps "ZN-1/2026".
    for (int i = 0; i < Params()->Count(); ++i)
        marks += Params()->Items(i)->Name() == QLatin1String("ESPIS_SPIS_SPISOVA_ZNACKA");
    EXPECT_EQ(marks, 2);
    TSpis bezId;
    bezId.SetOdpovedKod(QStringLiteral("staré"));
    SpisovkaLastError = QStringLiteral("předchozí");
    // Emptied first, so a count of zero after the call shows that the identity check comes before
    // the first parameter is added.
    Params()->Clear();
    // Nothing is sent, so the old code in the model and the old error text must both remain.
    // Callers have to look at -1 and not at the text.
    EXPECT_EQ(FastEDocChangeSpisOwner(Exec(), &bezId, QStringLiteral("svoboda"), &xml), -1);
    EXPECT_EQ(bezId.OdpovedKod(), QStringLiteral("staré"));
    EXPECT_EQ(SpisovkaLastError, QStringLiteral("předchozí"));
    EXPECT_EQ(Params()->Count(), 0);
}

TEST_F(EspisRequestsTest, FileIsCreatedVersionedAttachedAndDownloaded)
{
    // Two stored files in the server's file store, as the signature book stores them.
    const QByteArray first("%PDF-1.4 první"), second("%PDF-1.4 druhá\x00\xff", 16);
    // A stored file needs both a row in the database and its content in the store. The two belong
    // together through the id and the generated name, so the same fsName goes to both.
    for (const auto &[id, data] : {std::pair<int, QByteArray>{61, first}, {62, second}}) {
        const QString fsName = SouborFsVratNazev();
        ASSERT_EQ(ExecSql(EspisServer().DatabasePath(),
                          QStringLiteral("INSERT INTO fs_soubor (soubor_fs_id, nazev_souboru, nazev_souboru_fs) VALUES (%1, 'a.pdf', '%2')")
                              .arg(id)
                              .arg(fsName)),
                  QString());
        TMemoryStream s;
        StrToStream(data, &s);
        // Written through the program's own routine, so the server finds the file where the
        // program would have put it.
        ASSERT_TRUE(SouborFsFastWriteFilePP(id, fsName, &s)) << TamsoLastDirError.toStdString();
    }
    TEspisSoubor soubor;
    soubor.SetZdrojID(QStringLiteral("orkzep"));
    soubor.SetHodnotaID(NextEspisId());
    soubor.SetMimeType(QStringLiteral("application/pdf"));
    // This name is followed in both directions: escaped in the parameter below, and as plain text
    // again in the link of the document's profile.
    soubor.SetNazev(QStringLiteral("rozhodnutí & <příloha>.pdf"));
    soubor.SetPopis(QStringLiteral("Tělo"));
    soubor.SetTypPrilohy(tpMain);
    soubor.SetProvedlKdoPerID(cSpsAdminPerID);
    TEspisXml xml;

    // Without a file-store id there is no content to refer to, so the request stops before
    // sending.
    EXPECT_EQ(FastEDocCreateFile(Exec(), &soubor, &xml), -1); // no file-store id
    soubor.SetFsDbId(61);
    ASSERT_EQ(FastEDocCreateFile(Exec(), &soubor, &xml), 0) << SpisovkaLastError.toStdString();
    EXPECT_EQ(soubor.OdpovedKod(), QStringLiteral("0000"));
    // The parameter already holds the escaped text, so the escaping takes place before the server
    // builds its XML.
    EXPECT_EQ(Params()->FindParam(QStringLiteral("ESPIS_SOUBOR_FILEDESC"))->AsString(),
              QStringLiteral("rozhodnutí &amp; &lt;příloha&gt;.pdf"));
    // The test gave the object no content, just the id 61, so these bytes were read from the file
    // store on the server's side.
    EXPECT_EQ(TEspisParsed(xml.Request()).Text(QStringLiteral("Body|SouborZalozeniRequest|Soubor|Obsah")),
              QString::fromLatin1(first.toBase64()));
    soubor.SetFsDbId(62);
    // The file keeps its identity in the records service and gets the content stored under 62 as
    // its new version.
    ASSERT_EQ(FastEDocFileNewVersion(Exec(), &soubor, &xml), 0) << SpisovkaLastError.toStdString();
    // A file-store id the store does not have is the server's error, with its cause.
    soubor.SetFsDbId(63);
    // Here the service is not the one that refuses: the server fails to find the content, and its
    // result 4 differs from the service's 1. The download below still returns the content of 62,
    // so the failed call did not replace the current version.
    EXPECT_EQ(FastEDocFileNewVersion(Exec(), &soubor, &xml), 4);
    EXPECT_TRUE(SpisovkaLastError.contains(QStringLiteral("63"))) << SpisovkaLastError.toStdString();

    std::unique_ptr<TDokument> dok = NewDokument(ddVlastni);
    TSubjekt nikdo;
    TZasilka zadna;
    ASSERT_EQ(FastEDocCreateDokument(Exec(), dok.get(), &nikdo, &zadna, &xml), 0) << SpisovkaLastError.toStdString();
    ASSERT_EQ(FastEDocFileAddToDocument(Exec(), dok.get(), &soubor, &xml), 0) << SpisovkaLastError.toStdString();
    EXPECT_EQ(dok->OdpovedKod(), QStringLiteral("0000"));

    // Carries the identity alone; the content arrives in its stream.
    TEspisSoubor stazeny;
    stazeny.SetZdrojID(soubor.ZdrojID());
    stazeny.SetHodnotaID(soubor.HodnotaID());
    // A download leaves the answer code of the file object as it was, unlike creating the file,
    // which sets it.
    stazeny.SetOdpovedKod(QStringLiteral("beze změny"));
    ASSERT_EQ(FastEDocDownloadFile(Exec(), &stazeny, &xml), 0) << SpisovkaLastError.toStdString();
    // The download names no performer, so the parameter must be missing from the list and not just
    // empty.
    EXPECT_EQ(Params()->FindParam(QStringLiteral("ESPIS_PROVEDL_KDO")), nullptr);
    // The second content is expected because the new version replaced the first one.
    EXPECT_EQ(StreamToStr(stazeny.Stream()), second);
    EXPECT_EQ(stazeny.OdpovedKod(), QStringLiteral("beze změny"));

    TEspisXml profile;
    ASSERT_EQ(FastEDocGetDocumentProfile(Exec(), dok.get(), &profile), 0);
    const TEspisParsed ans(profile.Response());
    const IXMLNode link = VratXmlElement(ans.Root(), QStringLiteral("Body|ProfilDokumentuZadostResponse|ProfilDokumentu|OdkazyNaSoubory|dmFileLink"));
    // Fatal, because the attributes are read from this node next.
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->Attribute(QStringLiteral("dmFileDescr")), QStringLiteral("rozhodnutí & <příloha>.pdf"));
    // The type comes back as the text of an attribute and is turned into the program's value
    // again, which closes the circle from tpMain.
    EXPECT_EQ(TypPrilohyFromESPIS(link->Attribute(QStringLiteral("dmFileMetaType"))), tpMain);
}

TEST_F(EspisRequestsTest, DispatchIsUpdatedUntilTheDispatchOfficeHasIt)
{
    std::unique_ptr<TDokument> dok = NewDokument(ddVlastniSVypravenim);
    TSubjekt adresat;
    // A sole trader has a name and a number like a company, but the two requests of this test
    // treat them differently: registering sends the number, the update of the dispatch removes
    // both.
    adresat.SetTypSubjektu(tsOsvc);
    adresat.SetObchodniNazev(QStringLiteral("Jan Dvořák - truhlářství"));
    adresat.SetIC(QStringLiteral("12345678"));
    // The addressee has a data box as well as a postal address, so the manner of sending has to
    // choose between them.
    adresat.SetAdrDatovaSchrankaId(QStringLiteral("abc1234"));
    adresat.SetPripojitPostovniAdresu(true);
    adresat.SetAdrPostPSC(QStringLiteral("602<00"));
    TZasilka vypraveni;
    vypraveni.SetZpusobManipulaceAsEnum(zmPosta);
    // The dispatch has an identity of its own beside the document's. The statement further down
    // finds its row by this value id.
    vypraveni.SetVypraveniZdrojID(QStringLiteral("orkzep"));
    vypraveni.SetVypraveniHodnotaID(NextEspisId());
    // The prefix sends the kind as a text and removes the id element, the opposite of a plain
    // value such as "5".
    vypraveni.SetDruhZasilky(QStringLiteral("txt_Obyčejná"));
    TEspisXml xml;
    ASSERT_EQ(FastEDocCreateDokument(Exec(), dok.get(), &adresat, &vypraveni, &xml), 0) << SpisovkaLastError.toStdString();
    const TEspisParsed reg(xml.Request());
    const QString V = QStringLiteral("Body|DokumentZalozeniRequest|ProfilDokumentu|Vypraveni");
    EXPECT_EQ(reg.Text(V + QStringLiteral("|Adresat|Subjekt|IC")), QStringLiteral("12345678")); // registering sends it for tsOsvc
    EXPECT_EQ(reg.Text(V + QStringLiteral("|ZasilkaInfo|DruhZasilkyText")), QStringLiteral("Obyčejná"));
    EXPECT_FALSE(reg.Has(V + QStringLiteral("|ZasilkaInfo|DruhZasilkyId")));

    // Without a bar code nothing is sent.
    TEspisSouborList soubory;
    // The bar code is checked before anything goes out. It is set right after this, and the same
    // arguments then pass.
    EXPECT_EQ(FastEDocUpdateDispatch(Exec(), dok.get(), &adresat, &vypraveni, &soubory, &xml), -1);
    vypraveni.SetZasilkaBarcode(QStringLiteral("orkzep") + NextEspisId());

    // By data box with three files: only the first is referred to.
    vypraveni.SetZpusobManipulaceAsEnum(zmDatovaSchranka);
    // The moment is split into a date and a time for the request, and the 250 milliseconds are
    // dropped: the time goes out as 08:30:15.
    vypraveni.SetVypraveniDatum(EncodeDateTime(2026, 5, 6, 8, 30, 15, 250));
    for (int i = 1; i <= 3; ++i) {
        auto s = std::make_unique<TEspisSoubor>();
        s->SetZdrojID(QStringLiteral("orkzep"));
        s->SetHodnotaID(QStringLiteral("soubor%1").arg(i));
        s->SetNazev(QStringLiteral("příloha %1.pdf").arg(i));
        s->SetTypPrilohy(i == 1 ? tpMain : tpEnclosure);
        // The list takes the file over, so s must not be used after this line.
        soubory.Add(std::move(s));
    }
    ASSERT_EQ(FastEDocUpdateDispatch(Exec(), dok.get(), &adresat, &vypraveni, &soubory, &xml), 0) << SpisovkaLastError.toStdString();
    EXPECT_EQ(dok->OdpovedKod(), QStringLiteral("0000"));
    const TEspisParsed upd(xml.Request());
    // The update wraps the dispatch in an event, so its elements lie deeper than in the
    // registering request.
    const QString E = QStringLiteral("Body|UdalostiRequest|Udalosti|VypraveniUprava|DokumentUpravaVypraveni|Vypraveni");
    EXPECT_FALSE(upd.Has(E + QStringLiteral("|Adresat|Subjekt|IC"))); // only tsPravnicka keeps them here
    EXPECT_FALSE(upd.Has(E + QStringLiteral("|Adresat|Subjekt|ObchodniNazev")));
    // Read back with its "<", so the postal code was escaped on its way into the XML.
    EXPECT_EQ(upd.Text(E + QStringLiteral("|Adresat|Subjekt|Adresy|AdresaPostovni|Psc")), QStringLiteral("602<00"));
    // The subject lists its addresses, while this element names the one used for sending. By data
    // box it holds the box alone and no postal address.
    EXPECT_EQ(upd.Text(E + QStringLiteral("|Adresat|Adresa|AdresaDS|IdDb")), QStringLiteral("abc1234"));
    EXPECT_FALSE(upd.Has(E + QStringLiteral("|Adresat|Adresa|AdresaPostovni")));
    EXPECT_EQ(upd.Text(E + QStringLiteral("|ZasilkaInfo|DatumVypraveni")), QStringLiteral("2026-05-06"));
    EXPECT_EQ(upd.Text(E + QStringLiteral("|ZasilkaInfo|CasVypraveni")), QStringLiteral("08:30:15"));
    const IXMLNode links = VratXmlElement(upd.Root(), E + QStringLiteral("|ZasilkaInfo|OdkazyNaSoubory"));
    ASSERT_NE(links, nullptr);
    // Of the three files in the list, just the main one, added first, is in the request.
    ASSERT_EQ(links->ChildCount(), 1u);
    EXPECT_EQ(links->Child(0)->Attribute(QStringLiteral("dmFileDescr")), QStringLiteral("příloha 1.pdf"));
    EXPECT_EQ(links->Child(0)->Attribute(QStringLiteral("dmFileMetaType")), QStringLiteral("main"));

    // By post: no file is referred to whatever the list holds.
    vypraveni.SetZpusobManipulaceAsEnum(zmPosta);
    // The list still holds three files, so their absence comes from the manner of sending alone.
    ASSERT_EQ(FastEDocUpdateDispatch(Exec(), dok.get(), &adresat, &vypraveni, &soubory, &xml), 0) << SpisovkaLastError.toStdString();
    EXPECT_FALSE(TEspisParsed(xml.Request()).Has(E + QStringLiteral("|ZasilkaInfo|OdkazyNaSoubory")));

    // The dispatch office has taken it: the service refuses, its text reaches the user.
    ASSERT_EQ(ExecSql(EspisDb(), QStringLiteral("UPDATE espis_vypraveni SET stav = 'vypraveno' WHERE hodnota_id = '%1'")
                                     .arg(vypraveni.VypraveniHodnotaID())),
              QString());
    // The same call that has just succeeded is refused once the row's state has changed. The code
    // and the text come from the service, so the result is 1 and not -1.
    EXPECT_EQ(FastEDocUpdateDispatch(Exec(), dok.get(), &adresat, &vypraveni, &soubory, &xml), 1);
    EXPECT_EQ(dok->OdpovedKod(), QStringLiteral("0040"));
    EXPECT_TRUE(SpisovkaLastError.contains(QStringLiteral("výpravna"))) << SpisovkaLastError.toStdString();

    // A delivery needs its database row.
    TZasilka doruceni;
    doruceni.SetZasilkaBarcode(QStringLiteral("orkzep1"));
    // The bar code is present, so the missing database id is what stops the call. The test of the
    // parameters sets one and succeeds.
    EXPECT_EQ(FastEDocUpdateDelivery(Exec(), dok.get(), &adresat, &doruceni, &soubory, &xml), -1);
}

// What the registering and changing requests send, by the kind of document, subject and manner.
TEST_F(EspisRequestsTest, ParametersFollowTheKindOfDocumentSubjectAndManner)
{
    TEspisXml xml;
    // Both helpers look at the latest request. value() reads the parameter without a check, so it
    // must be asked just for names that were sent; has() answers for the others.
    const auto has = [this](const char *Name) { return Params()->FindParam(QLatin1String(Name)) != nullptr; };
    const auto value = [this](const char *Name) { return Params()->FindParam(QLatin1String(Name))->AsString(); };

    // An own document whose subject is not filled in: no subject, no consignment.
    {
        std::unique_ptr<TDokument> dok = NewDokument(ddVlastni);
        TSubjekt nikdo;
        TZasilka zadna;
        ASSERT_EQ(FastEDocCreateDokument(Exec(), dok.get(), &nikdo, &zadna, &xml), 0) << SpisovkaLastError.toStdString();
        // Parameters named ESPIS_XML_REM_ tell the server which elements to take out of its XML,
        // so an omitted part shows up here as a parameter that is present.
        for (const char *gone : {"ESPIS_XML_REM_DORUCENI", "ESPIS_XML_REM_VYPRAVENI", "ESPIS_XML_REM_SOUVISEJICI_SUBJEKTY",
                                 "ESPIS_XML_REM_DOKUMENT_VECNA_SKUPINA"})
            EXPECT_TRUE(has(gone)) << gone;
        // None of the values for the removed parts may be sent along with the order to remove
        // them, so whole name groups are searched.
        for (const QString &n : ParamNames())
            EXPECT_FALSE(n.startsWith(QStringLiteral("ESPIS_SUBJEKT_")) || n.startsWith(QStringLiteral("ESPIS_ZAS_")) ||
                         n.startsWith(QStringLiteral("ESPIS_ADR_")))
                << n.toStdString();
        EXPECT_FALSE(has("ESPIS_DOKUMENT_SPISOVY_ZNAK"));
        // No owner was sent, yet the document ends up with person 7: the service reports an owner
        // and the program looks up its id.
        EXPECT_FALSE(has("ESPIS_DOKUMENT_VLASTNI_KDO"));
        EXPECT_EQ(dok->VlastniKdoPerID(), 7);
    }
    // A received document from a person without a date of birth or addresses, by an unknown manner.
    {
        std::unique_ptr<TDokument> dok = NewDokument(ddDoruceny);
        // An owner other than the performer, so the check at the end of this block can tell the
        // two apart.
        dok->NastavKompletVlastniKdo(8, QStringLiteral("svoboda"));
        // The name is exactly 100 characters long. Escaped it has 104, and it must not be cut a
        // second time to that limit.
        dok->SetNazevEspis(QString(98, QLatin1Char('a')) + QStringLiteral("&b"));
        TSubjekt osoba;
        osoba.SetTypSubjektu(tsFyzicka);
        osoba.SetJmeno(QStringLiteral("Eva"));
        osoba.SetPrijmeni(QStringLiteral("Malá"));
        // Registering a document cuts this note to 255 characters. Creating a case file does not,
        // as the last test of this file shows.
        osoba.SetPoznamka(QString(300, QLatin1Char('p')));
        TZasilka zasilka;
        // The manner is given as text and the kind as an id, so each removes the opposite twin:
        // the id element of the manner and the text element of the kind.
        zasilka.SetZpusobManipulaceAsString(QStringLiteral("txt_holubem"));
        zasilka.SetDruhZasilky(QStringLiteral("5"));
        zasilka.SetZasilkaBarcode(QStringLiteral("orkzep") + NextEspisId());
        ASSERT_EQ(FastEDocCreateDokument(Exec(), dok.get(), &osoba, &zasilka, &xml), 0) << SpisovkaLastError.toStdString();
        // The first 100 characters of the text, then escaped: the entity stays whole.
        EXPECT_EQ(value("ESPIS_DOKUMENT_NAZEV"), QString(98, QLatin1Char('a')) + QStringLiteral("&amp;b"));
        EXPECT_EQ(value("ESPIS_SUBJEKT_POZNAMKA").size(), 255);
        for (const char *gone : {"ESPIS_XML_REM_SUBJEKT_DATUM_NAROZENI", "ESPIS_XML_REM_SUBJEKT_OBCHODNI_NAZEV", "ESPIS_XML_REM_SUBJEKT_IC",
                                 "ESPIS_XML_REM_SUBJEKT_ADRESY", "ESPIS_XML_REM_ZAS_MANIPULACE_ID", "ESPIS_XML_REM_ZAS_DRUH_TEXT"})
            EXPECT_TRUE(has(gone)) << gone;
        // The value is the full path of the element to remove. It depends on the request and on
        // the kind of document, here the sender of a delivery.
        EXPECT_EQ(value("ESPIS_XML_REM_SUBJEKT_IC"), QStringLiteral("Body|DokumentZalozeniRequest|ProfilDokumentu|Doruceni|Odesilatel|Subjekt|IC"));
        EXPECT_EQ(value("ESPIS_ZAS_MANIPULACE_TEXT"), QStringLiteral("holubem"));
        EXPECT_EQ(value("ESPIS_ZAS_DRUH_ID"), QStringLiteral("5"));
        // The postal services are sent even when there are none, as an empty value.
        EXPECT_EQ(value("ESPIS_ZAS_POSTOVNI_SLUZBY"), QString());
        // A removed address block is named once by ESPIS_XML_REM_SUBJEKT_ADRESY, so no address
        // inside it may be sent or removed separately.
        for (const QString &n : ParamNames())
            EXPECT_FALSE(n.startsWith(QStringLiteral("ESPIS_ADR_")) || n.startsWith(QStringLiteral("ESPIS_XML_REM_ADRESA")) ||
                         n.startsWith(QStringLiteral("ESPIS_DSADR")) || n.startsWith(QStringLiteral("ESPIS_ELADR")))
                << n.toStdString();
        // The owner the document had stays (the service reports it back, and nothing replaces it).
        EXPECT_EQ(dok->VlastniKdoPerID(), 8);
        EXPECT_EQ(value("ESPIS_DOKUMENT_VLASTNI_KDO"), QStringLiteral("svoboda"));
    }
    // A company with its number keeps both; a new case file gives the document its mark.
    {
        TSpis spis;
        spis.SetHodnotaID(NextEspisId());
        // Set before the call, so the document can take it over. A case file whose mark is
        // assigned by the service leaves its document without one.
        spis.SetSpisovaZnacka(QStringLiteral("ZN-7/2026"));
        std::unique_ptr<TDokument> dok = NewDokument(ddDoruceny);
        TSubjekt firma;
        firma.SetTypSubjektu(tsPravnicka);
        firma.SetObchodniNazev(QStringLiteral("Orko a.s."));
        firma.SetIC(QStringLiteral("87654321"));
        // Short enough for the service's limit of 255, because this request sends the note uncut.
        firma.SetPoznamka(QString(200, QLatin1Char('p')));
        TZasilka zasilka;
        // By electronic mail just the contact is used, so the postal address and the data box are
        // ordered out of the XML.
        zasilka.SetZpusobManipulaceAsEnum(zmElektronickaPosta);
        firma.SetAdrElKontakt(QStringLiteral("podatelna@orko.cz"));
        zasilka.SetZasilkaBarcode(QStringLiteral("orkzep") + NextEspisId());
        ASSERT_EQ(FastEDocCreateSpisSDokumentUplny(Exec(), &spis, dok.get(), &firma, &zasilka, &xml), 0) << SpisovkaLastError.toStdString();
        EXPECT_EQ(dok->SpisovaZnacka(), QStringLiteral("ZN-7/2026"));
        EXPECT_EQ(value("ESPIS_SUBJEKT_IC"), QStringLiteral("87654321"));
        EXPECT_EQ(value("ESPIS_SUBJEKT_OBCHODNI_NAZEV"), QStringLiteral("Orko a.s."));
        EXPECT_FALSE(has("ESPIS_XML_REM_SUBJEKT_IC"));
        EXPECT_FALSE(has("ESPIS_XML_REM_SUBJEKT_OBCHODNI_NAZEV"));
        EXPECT_EQ(value("ESPIS_ELADR_KONTAKT"), QStringLiteral("podatelna@orko.cz"));
        EXPECT_TRUE(has("ESPIS_XML_REM_ADRESA_POSTOVNI"));
        EXPECT_TRUE(has("ESPIS_XML_REM_ADRESA_DS"));
        EXPECT_EQ(spis.SpisovaZnacka(), QStringLiteral("ZN-7/2026"));
        const TEspisParsed ans(xml.Response());
        EXPECT_EQ(ans.Text(QStringLiteral("Body|SpisZalozeniResponse|Spis|SpisovaZnacka")), QStringLiteral("ZN-7/2026"));

        // Filing into a case file without identity is still sent; the service does not know it.
        TSpis bezId;
        std::unique_ptr<TDokument> volny = NewDokument(ddVlastni);
        TSubjekt nikdo;
        TZasilka zadna;
        ASSERT_EQ(FastEDocCreateDokument(Exec(), volny.get(), &nikdo, &zadna, &xml), 0);
        // Unlike a change of the case file's owner, filing does not check the case file's identity
        // first: the empty id goes out and the service answers 0010.
        EXPECT_EQ(FastEDocInsertDocumentIntoSpis(Exec(), &bezId, volny.get(), &xml), 1);
        EXPECT_EQ(value("ESPIS_SPIS_HODNOTA_ID"), QString());
        EXPECT_EQ(volny->OdpovedKod(), QStringLiteral("0010"));

        // The administrator changes the type too.
        volny->NastavKompletProvedlKdo(cSpsAdminPerID, cSpsAdminUser);
        volny->SetTypDokumentuNazev(QStringLiteral("ROZHODNUTI"));
        ASSERT_EQ(FastEDocUpdateDocument(Exec(), volny.get(), &xml), 0) << SpisovkaLastError.toStdString();
        EXPECT_EQ(value("ESPIS_DOKUMENT_TYP"), QStringLiteral("ROZHODNUTI"));
        EXPECT_FALSE(has("ESPIS_XML_REM_DOKUMENT_TYP"));
        // The profile shows that the new type was stored by the service and not just sent.
        TEspisXml profile;
        ASSERT_EQ(FastEDocGetDocumentProfile(Exec(), volny.get(), &profile), 0);
        EXPECT_EQ(TEspisParsed(profile.Response()).Text(QStringLiteral("Body|ProfilDokumentuZadostResponse|ProfilDokumentu|TypDokumentu")),
                  QStringLiteral("ROZHODNUTI"));
    }
    // A delivery's postal code is escaped, and a null date is still sent.
    {
        std::unique_ptr<TDokument> dok = NewDokument(ddDoruceny);
        TSubjekt odesilatel;
        odesilatel.SetTypSubjektu(tsFyzicka);
        odesilatel.SetPripojitPostovniAdresu(true);
        odesilatel.SetAdrPostPSC(QStringLiteral("602<00"));
        TZasilka doruceni;
        doruceni.SetZpusobManipulaceAsEnum(zmPosta);
        doruceni.SetZasilkaBarcode(QStringLiteral("orkzep") + NextEspisId());
        ASSERT_EQ(FastEDocCreateDokument(Exec(), dok.get(), &odesilatel, &doruceni, &xml), 0) << SpisovkaLastError.toStdString();
        // The update of a delivery requires this id. The dispatch test calls it without one and
        // gets -1.
        doruceni.SetDoruceniDbId(5);
        // A null date does not remove the element here, in contrast to the creation date of a case
        // file.
        doruceni.SetDoruceniDatum(cNullDateTime);
        // The list of files may be null; the links to files are then ordered out of the XML.
        ASSERT_EQ(FastEDocUpdateDelivery(Exec(), dok.get(), &odesilatel, &doruceni, nullptr, &xml), 0) << SpisovkaLastError.toStdString();
        EXPECT_EQ(value("ESPIS_SUBADR_PSC"), QStringLiteral("602&lt;00"));
        EXPECT_EQ(value("ESPIS_ZAS_DATUM_DORUCENI"), DatumProXml(cNullDateTime));
        EXPECT_TRUE(has("ESPIS_ZAS_CAS_DORUCENI"));
        EXPECT_TRUE(has("ESPIS_XML_REM_ZAS_SOUB_ODKAZY"));
        TEspisXml profile;
        ASSERT_EQ(FastEDocGetDocumentProfile(Exec(), dok.get(), &profile), 0);
        // The "&lt;" of the parameter is a plain "<" again in the profile, so the text was escaped
        // once and not twice.
        EXPECT_EQ(TEspisParsed(profile.Response())
                      .Text(QStringLiteral("Body|ProfilDokumentuZadostResponse|ProfilDokumentu|Doruceni|Odesilatel|Subjekt|Adresy|AdresaPostovni|Psc")),
                  QStringLiteral("602<00"));
    }
}

// The records service answers only users granted it.
TEST_F(EspisRequestsTest, UsersWithoutTheGrantAreRefused)
{
    // The grant is taken from the shared server, so it has to be given back before the test can
    // end.
    ASSERT_EQ(ExecSql(EspisServer().DatabasePath(), QStringLiteral("DELETE FROM query_grants WHERE query_name = 'ESPIS'")), QString());
    std::unique_ptr<TDokument> dok = NewDokument(ddVlastni);
    TSubjekt nikdo;
    TZasilka zadna;
    TEspisXml xml;
    // The result is kept and checked after the grant is restored: a failing check placed here
    // could leave the tests that follow without access.
    const int Result = FastEDocCreateDokument(Exec(), dok.get(), &nikdo, &zadna, &xml);
    ASSERT_EQ(ExecSql(EspisServer().DatabasePath(),
                      QStringLiteral("INSERT INTO query_grants (query_name, user_id) SELECT 'ESPIS', id FROM users")),
              QString());
    EXPECT_EQ(Result, 1);
    EXPECT_EQ(SpisovkaLastError, QStringLiteral("Nemáte oprávnění k požadavkům spisové služby."));
    // No request text comes back, so the server refuses before it builds any XML for the service.
    EXPECT_EQ(xml.Request(), QString());
    EXPECT_EQ(dok->CisloJednaci(), QString());
}

// The records service's failures as the user reads them.
TEST_F(EspisRequestsTest, FailuresGiveTheirTextsForTheUser)
{
    // The service's database exists once it has answered.
    auto probe = NewDokument(ddVlastni);
    TEspisXml xml;
    // The result does not matter; the call is made so that the service creates its database, which
    // the cases below change.
    FastEDocGetDocumentProfile(Exec(), probe.get(), &xml);

    struct TCase
    {
        const char *Setup;
        QString Name;
        QString Text;
        int Notices;
    };
    // Two cases switch the service's mode, the third disables the user "novak" who performs the
    // request. Just the outage also sends a notice to the developers.
    const TCase cases[] = {
        {"UPDATE espis_nastaveni SET rezim = 'vypadek'", QStringLiteral("Dokument"), cEspisTextVypadek, 1},
        {"UPDATE espis_nastaveni SET rezim = 'neznamy-host'", QStringLiteral("Dokument"), cEspisTextChybaESPIS, 0},
        {"INSERT OR REPLACE INTO espis_uzivatel (jmeno, aktivni) VALUES ('novak', 0)", QStringLiteral("Dokument"), cEspisTextPrava, 0},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Setup);
        if (*c.Setup) {
            ASSERT_EQ(ExecSql(EspisDb(), QString::fromUtf8(c.Setup)), QString());
        }
        // Emptied for each case, so the count below belongs to this case alone.
        Notices.clear();
        std::unique_ptr<TDokument> dok = NewDokument(ddVlastni);
        dok->SetPoznamka(c.Name);
        TSubjekt nikdo;
        TZasilka zadna;
        // Any result but 0 will do, since the text is what distinguishes the failures. The
        // document must stay without a number in each case.
        EXPECT_NE(FastEDocCreateDokument(Exec(), dok.get(), &nikdo, &zadna, &xml), 0);
        EXPECT_EQ(SpisovkaLastError, c.Text);
        EXPECT_EQ(dok->CisloJednaci(), QString());
        ASSERT_EQ(Notices.size(), c.Notices);
        if (c.Notices) {
            EXPECT_TRUE(Notices[0].startsWith(QStringLiteral("Výpadek ESPISu!|Došlo k výpadku serveru spisové služby!|")));
        }
        // Reset after each case, or the outage would still be in force in the next one. TearDown
        // repeats the statement for a case that ends early.
        ASSERT_EQ(ExecSql(EspisDb(), QStringLiteral("UPDATE espis_nastaveni SET rezim = ''; UPDATE espis_uzivatel SET aktivni = 1")),
                  QString());
    }

    // A subject's note goes whole with a new case file, and the service's schema allows 255
    // characters: the user is told the value and the allowed length.
    TSpis spis;
    spis.SetHodnotaID(NextEspisId());
    spis.NastavKompletProvedlKdo(7, QStringLiteral("novak"));
    std::unique_ptr<TDokument> dok = NewDokument(ddVlastni);
    TSubjekt subjekt;
    subjekt.SetTypSubjektu(tsFyzicka);
    subjekt.SetJmeno(QStringLiteral("Eva"));
    subjekt.SetPrijmeni(QStringLiteral("Malá"));
    // 150 letters, one "&" and 149 letters make 300 characters. Escaping turns the "&" into five
    // characters, so the parameter is 304 long, which also shows that nothing was cut.
    const QString note = QString(150, QLatin1Char('n')) + QStringLiteral("&") + QString(149, QLatin1Char('n'));
    subjekt.SetPoznamka(note);
    TZasilka zadna;
    EXPECT_EQ(FastEDocCreateSpisSDokumentUplny(Exec(), &spis, dok.get(), &subjekt, &zadna, &xml), 1);
    EXPECT_EQ(Params()->FindParam(QStringLiteral("ESPIS_SUBJEKT_POZNAMKA"))->AsString().size(), 304);
    // The user sees the note with its plain "&", so the value taken from the service's message was
    // decoded before it was put into the text.
    EXPECT_EQ(SpisovkaLastError, QStringLiteral("Hodnota \"") + note + QStringLiteral("\" překročila povolenou délku 255 znaků."));
    EXPECT_EQ(spis.OdpovedKod(), QStringLiteral("9999"));
    // The refused request leaves the case file without a number, though its answer code is set.
    EXPECT_EQ(spis.CisloJednaci(), QString());
}

} // namespace
