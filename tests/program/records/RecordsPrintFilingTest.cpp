// The print job's filing in records management against zephro-server: a print that asks for
// filing registers its case file and document before the report is filled and hands the answers
// to the report's records data set; after the export the printed PDF is the document's body in
// the file store and the records service; a failure before the print stops it with its message.
#include "RecordsServerSupport.h"

#include "program/mainwindow/RecLMB.h"
#include "program/printing/PrintFilingSpisovka.h"
#include "program/printing/PrintInfo.h"
#include "program/printing/PrintParams.h"
#include "program/printing/PrintProcessor.h"
#include "program/printing/PrintValuesActual.h"
#include "program/records/SpisovkaNacitani.h"
#include "program/records/uSpisovka.h"
#include "program/startup/uDef.h"
#include "program/startup/uTamso.h"
#include "program/startup/uTamsoDir.h"

#include "platform/Forms.h"
#include "platform/Streams.h"

#include <gtest/gtest.h>

using namespace recordstest;

namespace {

// The job's host: the module hears nothing in these tests.
class TFilingPrintHost : public IPrintHost
{
public:
    void cmdAppPrintBefore(const QString &, TRecLMB *) override {}
    void cmdAppPrintAfter(const QString &, TRecLMB *) override {}
    void evtAppPrintBeforeMultiple(const QString &, TRecLMB *) override {}
    void evtAppPrintAfterMultiple(const QString &, TRecLMB *) override {}
    void evtAppPrintBeforeSingle(const QString &, TRecLMB *) override {}
    void evtAppPrintAfterSingle(const QString &, TRecLMB *) override {}
    void evtAppPrintBeforeSingleFile(const QString &, TRecLMB *) override {}
    void evtAppPrintAfterSingleFile(const QString &, TRecLMB *) override {}
    // The value comes by reference and is left as it is, so the values set by a test reach the
    // filing unchanged.
    void evtAppPrintUpdateActualValues(const QString &, QString &, TRecLMB *) override {}
    void SendPrintStream(TRecLMB *, TMemoryStream *) override {}
    void ShowReportList(TRecLMB *, const QString &, TPrintParams *, TPrintActions &, TPrintInfo *, TMemoryStream *) override {}
};

// Holds a print job that asks for filing, together with the object that files it. A test picks a
// study and calls DoESSSWorkBefore, which registers the case file and document and leaves their
// ids in the job's PrintInfoSingle; DoESSSWorkAfter and DoSendMail take the ids from there, so the
// calls keep this order. Tests use studies of their own, because a second print for the same study
// can count as a reprint and ask the user.
class RecordsPrintFiling : public TRecordsServerTest
{
protected:
    void SetUp() override
    {
        TRecordsServerTest::SetUp();
        // A study of its own, so that no other test's case file answers for it.
        ASSERT_EQ(ExecSql(RecordsServer().DatabasePath(),
                          QStringLiteral("INSERT OR IGNORE INTO agenda_prihlaska (prihlaska_id, label_pr) VALUES "
                                         "('304', 'Karel Veselý, Biologie 2026'), ('307', 'Karel Veselý, Chemie 2026'); "
                                         "INSERT OR IGNORE INTO agenda_studium (studium_id, prihlaska_id, label_pr, aktivni) "
                                         "VALUES ('404', '304', 'Karel Veselý, Biologie', 1), ('407', '307', 'Karel Veselý, Chemie', 1); "
                                         "INSERT OR IGNORE INTO case_file_types (spis_typ_id, nazev, spisovy_znak) "
                                         "VALUES (1, 'Studijní agenda', '1.2.3')")),
                  QString());
        // The job gets plain pointers to Host2 and Rec, so both must outlive it. The report name
        // keeps its inner quotation marks.
        Job = std::make_unique<TPrintProcessor>(&Host2, nullptr, &Rec, &Rec, QStringLiteral("exDemoGrid"), nullptr,
                                                QStringLiteral("\"studium/Dopis\""), nullptr);
        // References into the job, not copies: what is set here is what the filing reads.
        TPrintInfoSingle &I = *Job->PrintInfo()->PrintInfoSingle();
        // This switch marks the print as one to be filed.
        I.ZalozitDoSpisovky = true;
        I.SpisOblastID = QStringLiteral("2");
        // Group and report belong together: a later print of group 13 is recognised as a reprint
        // by a stored body that names report 3.
        I.TiskovaSkupinaID = QStringLiteral("13");
        I.TiskovaSestavaID = QStringLiteral("3");
        I.PocetListu = 2;
        TPrintValuesActual &V = *Job->PrintValuesActual();
        V.Vazba_Studium_ID = QStringLiteral("404");
        V.Spis_Typ_Spisu_ID = QStringLiteral("1");
        V.Dokument_Nazev = QStringLiteral("Dopis studentovi");
        V.Dokument_SmerDokumentuID = QStringLiteral("1");
        V.SetFileName(QStringLiteral("dopis.pdf"));
        // The addressee also lives in the job, and NewJob copies it from there into further jobs.
        TPrintSubjekt &S = Job->Subjekt();
        S.TypSubjektu = tsFyzicka;
        S.Jmeno = QStringLiteral("Karel");
        S.Prijmeni = QStringLiteral("Veselý");
        S.Obec = QStringLiteral("Olomouc");
        S.Ulice = QStringLiteral("Třída Svobody");
        S.OrientacniCislo = QStringLiteral("8");
        S.PSC = QStringLiteral("779 00");
        S.PridatPostovniAdresu = true;
    }
    void TearDown() override
    {
        // The job goes first, while the things it was built on still stand.
        Job.reset();
        TRecordsServerTest::TearDown();
    }
    // A study of its own (and its application) for a test.
    static void AddStudy(const QString &Prihlaska, const QString &Studium, const QString &Label)
    {
        // A failed ASSERT leaves just this helper, which is why it returns void; the calling test
        // runs on. The three values are filled in by one arg call, so a percent sign inside a
        // label is not taken for a placeholder. OR IGNORE keeps rows that are already there.
        ASSERT_EQ(ExecSql(RecordsServer().DatabasePath(),
                          QStringLiteral("INSERT OR IGNORE INTO agenda_prihlaska (prihlaska_id, label_pr) VALUES ('%1', "
                                         "'%3 2026'); INSERT OR IGNORE INTO agenda_studium (studium_id, prihlaska_id, "
                                         "label_pr, aktivni) VALUES ('%2', '%1', '%3', 1)")
                              .arg(Prihlaska, Studium, Label)),
                  QString());
    }
    // A further job of the same report for a study, with the first job's addressee.
    std::unique_ptr<TPrintProcessor> NewJob(const QString &Studium, const QString &Nazev, const QString &Key = QString())
    {
        // Set up like the fixture's job, but without a sheet count or a file name; a test that
        // files a PDF from it sets the name itself.
        auto j = std::make_unique<TPrintProcessor>(&Host2, nullptr, &Rec, &Rec, QStringLiteral("exDemoGrid"), nullptr,
                                                   QStringLiteral("\"studium/Dopis\""), nullptr);
        TPrintInfoSingle &I = *j->PrintInfo()->PrintInfoSingle();
        I.ZalozitDoSpisovky = true;
        I.SpisOblastID = QStringLiteral("2");
        I.TiskovaSkupinaID = QStringLiteral("13");
        I.TiskovaSestavaID = QStringLiteral("3");
        TPrintValuesActual &V = *j->PrintValuesActual();
        V.Vazba_Studium_ID = Studium;
        V.Spis_Typ_Spisu_ID = QStringLiteral("1");
        V.Dokument_Nazev = Nazev;
        V.Dokument_SmerDokumentuID = QStringLiteral("1");
        // An empty key means that the module names none, and then a reprint is put to the user.
        V.Sestava_RozlisovaciKlic = Key;
        // Copies the addressee by value, so later changes in one job do not show in the other.
        j->Subjekt() = Job->Subjekt();
        return j;
    }
    // Reads one field of the records data set through the job's event handler, the way the report
    // gets it.
    Variant Value(const char *Name)
    {
        // The question mark is a marker: if the handler leaves the value alone, the comparison
        // fails instead of seeing an empty text.
        Variant V = Variant(QStringLiteral("?"));
        Job->EventProcDatasetSpisovka(nullptr, QString::fromLatin1(Name), V);
        return V;
    }

    // Members are destroyed in reverse order, so Job, declared last, goes before the host and the
    // record it points to. Keep it below them.
    TFilingPrintHost Host2;
    TRecLMB Rec;
    TPrintFilingSpisovka Filing;
    std::unique_ptr<TPrintProcessor> Job;
};

TEST_F(RecordsPrintFiling, AFiledPrintIsRegisteredAndItsPdfBecomesTheBody)
{
    ASSERT_TRUE(Filing.DoESSSWorkBefore(*Job)) << SpisovkaLastError.toStdString();
    // A reference to the live record: the ids that DoESSSWorkAfter writes later are visible
    // through it too.
    const TPrintInfoSingle &I = *Job->PrintInfo()->PrintInfoSingle();
    EXPECT_TRUE(I.JdeORealnaDataZeSpisovky);
    EXPECT_EQ(I.SpisovkaLastError, QString());
    EXPECT_EQ(I.SpisovkaOdpovedKod, QStringLiteral("0000"));
    const int spis = I.SpisID.toInt(), dok = I.DokumentID.toInt();
    // The demo data already has case file 1 and documents 1 and 2, so higher ids mean that new
    // rows were made.
    ASSERT_GT(spis, 1);
    ASSERT_GT(dok, 2);
    EXPECT_TRUE(I.DokumentBarcode.startsWith(QStringLiteral("orkzep")));
    EXPECT_FALSE(I.DokumentCisloJednaci.isEmpty());
    // The job names no owner; the filing puts in the person and the login itself.
    EXPECT_EQ(I.DokumentVlastniKdoPerID, QStringLiteral("1002"));
    EXPECT_EQ(I.DokumentVlastniKdo, QStringLiteral("svoboda"));
    EXPECT_FALSE(I.DokumentOpakovanyTisk);
    // This row ties study 404 in area 2 to the new case file, which is how a later print for the
    // study gets back to it.
    EXPECT_EQ(DbValue(QStringLiteral("SELECT spis_id FROM espis_spis_vazba WHERE oblast = 2 AND entita_id = '404'")), I.SpisID);

    // The report's records data set now prints the real values.
    EXPECT_TRUE(Value("jde_o_realna_data_ze_spisovky").AsBoolean());
    EXPECT_EQ(Value("dokument_barcode").AsString(), I.DokumentBarcode);
    EXPECT_EQ(Value("dokument_cislo_jednaci").AsString(), I.DokumentCisloJednaci);
    EXPECT_EQ(Value("spis_spisova_znacka").AsString(), I.SpisSpisovaZnacka);
    EXPECT_EQ(Value("dokument_id").AsString(), I.DokumentID);
    EXPECT_EQ(Value("subjekt_prijmeni").AsString(), QStringLiteral("Veselý"));

    // After the export the PDF is the document's body, in the file store and the records service.
    const QByteArray pdf("%PDF-1.4 dopis studentovi");
    TMemoryStream out;
    StrToStream(pdf, &out);
    // The last argument says that the print succeeded.
    Filing.DoESSSWorkAfter(*Job, &out, true);
    ASSERT_FALSE(I.SouborID.isEmpty());
    EXPECT_GT(I.SouborID.toInt(), 0);
    // Both fields carry the same id: the case file's side points to the one stored file.
    EXPECT_EQ(I.SpisSouborID, I.SouborID);
    TEspisSoubor telo;
    ASSERT_TRUE(ExistujeTeloDokumentu(dok, &telo));
    EXPECT_EQ(telo.FsDbId(), I.SouborID.toInt());
    TMemoryStream back;
    // The read needs the id and the name in the store, which is looked up in the table rather than
    // taken from the job. Comparing the bytes shows that the content went in unchanged.
    ASSERT_TRUE(SouborFsFastReadFilePP(telo.FsDbId(),
                                       DbValue(QStringLiteral("SELECT nazev_souboru_fs FROM fs_soubor WHERE soubor_fs_id = ") + I.SouborID),
                                       &back));
    EXPECT_EQ(StreamToStr(&back), pdf);
    EXPECT_EQ(Value("soubor_id").AsString(), I.SouborID);

    // A smooth filing neither asks nor reports anything.
    EXPECT_TRUE(Boxes.Boxes.empty());
}

TEST_F(RecordsPrintFiling, ABodyTheRecordsServiceMissedStopsThePrintWithTheReason)
{
    AddStudy(QStringLiteral("312"), QStringLiteral("412"), QStringLiteral("Petr Malý, Fyzika"));
    // The study is changed before the filing reads the job, so the registration goes to study 412.
    Job->PrintValuesActual()->Vazba_Studium_ID = QStringLiteral("412");
    ASSERT_TRUE(Filing.DoESSSWorkBefore(*Job)) << SpisovkaLastError.toStdString();
    const int dok = Job->PrintInfo()->PrintInfoSingle()->DokumentID.toInt();

    // The records service goes out between the registration and the body.
    const QString espis = RecordsServer().Folder() + QStringLiteral("/zephro-espis.db");
    // The service keeps its mode in a database file of its own. The outage starts after the
    // registration, because the test is about a failure that strikes between the two steps.
    ASSERT_EQ(ExecSql(espis, QStringLiteral("UPDATE espis_nastaveni SET rezim = 'vypadek'")), QString());
    // Ends the outage when the scope is left, also after a failed ASSERT or a stray exception.
    // Left on, it would break the tests that use the same server afterwards.
    struct TBack
    {
        QString Db;
        ~TBack() { ExecSql(Db, QStringLiteral("UPDATE espis_nastaveni SET rezim = ''")); }
    } back{espis};
    TMemoryStream out;
    StrToStream(QByteArray("%PDF-1.4 tělo, které služba nedostala"), &out);
    // No answer is queued, so a box that reports the failure is answered with OK and cannot hold
    // up the test.
    Boxes.Default = [](const TMsgBoxResponder::TBox &) { return int(mrOk); };
    try {
        Filing.DoESSSWorkAfter(*Job, &out, true);
        FAIL() << "the missed body passed as filed";
    } catch (const EPrintProcessorFatalError &E) {
        // The start of the text is enough: it has the step that failed and the beginning of the
        // service's own reason.
        EXPECT_TRUE(E.Message.startsWith(QStringLiteral("Nastal problém při vkládání těla dokumentu: \r\n\r\nChyba nahravani souboru")))
            << E.Message.toStdString();
    }
    // The database holds the body all the same.
    TEspisSoubor telo;
    // The fatal error does not take back what was already stored: the document has its body in the
    // database, although the service never got it.
    EXPECT_TRUE(ExistujeTeloDokumentu(dok, &telo));
}

TEST_F(RecordsPrintFiling, AReprintAsksOnceAndTheModulesKeyDecidesWithoutAsking)
{
    // The first print of another study, with its body: the report names the print group of the
    // case file's document.
    Job->PrintValuesActual()->Vazba_Studium_ID = QStringLiteral("407");
    ASSERT_TRUE(Filing.DoESSSWorkBefore(*Job)) << SpisovkaLastError.toStdString();
    TMemoryStream out;
    StrToStream(QByteArray("%PDF-1.4 první"), &out);
    // The body has to be filed before the next jobs run, since its stored file names the report
    // and makes them reprints.
    Filing.DoESSSWorkAfter(*Job, &out, true);
    // A copy of the first document's id, against which the later jobs are compared.
    const QString prvni = Job->PrintInfo()->PrintInfoSingle()->DokumentID;
    // The later jobs share study and title and differ in the key alone, so the key is what changes
    // the outcome.
    const auto Next = [this](const QString &Key) { return NewJob(QStringLiteral("407"), QStringLiteral("Dopis studentovi"), Key); };

    // Without a key of the module the user is asked; "No" makes a new document.
    Boxes.Queue.push_back(mrNo);
    auto druhy = Next(QString());
    ASSERT_TRUE(Filing.DoESSSWorkBefore(*druhy)) << SpisovkaLastError.toStdString();
    // The recorder is not emptied between the jobs: the count of 1 here and after the third job,
    // and of 2 after the fourth, are running totals.
    ASSERT_EQ(Boxes.Boxes.size(), 1u);
    EXPECT_EQ(Boxes.Boxes[0].Caption, QStringLiteral("Otázka"));
    EXPECT_EQ(Boxes.Boxes[0].Text, QStringLiteral("<b>Dokument stejného druhu</b> již ve spisu <b>existuje</b>, chcete jej "
                                                  "<b>přepsat</b>?<br>Pokud zvolíte <b>ne</b> nebo <b>ne všem</b>, vytvoří se "
                                                  "nový dokument."));
    // Enter therefore overwrites the old document, while Esc leaves it and makes a new one.
    EXPECT_EQ(Boxes.Boxes[0].Default, mbYes);
    EXPECT_EQ(Boxes.Boxes[0].Escape, mbNo);
    EXPECT_NE(druhy->PrintInfo()->PrintInfoSingle()->DokumentID, prvni);
    // "No" refers to the document; the case file is still the shared one.
    EXPECT_EQ(druhy->PrintInfo()->PrintInfoSingle()->SpisID, Job->PrintInfo()->PrintInfoSingle()->SpisID);

    // A key of the module that differs from the stored one decides for a new document, unasked.
    auto treti = Next(QStringLiteral("jiný klíč"));
    ASSERT_TRUE(Filing.DoESSSWorkBefore(*treti)) << SpisovkaLastError.toStdString();
    // Still the one box from before: the differing key settled the matter.
    EXPECT_EQ(Boxes.Boxes.size(), 1u);
    EXPECT_NE(treti->PrintInfo()->PrintInfoSingle()->DokumentID, prvni);

    // A box closed without one of the four answers stops the print, without a message.
    Boxes.Queue.push_back(mrCancel);
    auto ctvrty = Next(QString());
    // Counted after the jobs above, so the comparison sees just what the cancelled job does.
    const QString docs = DbValue(QStringLiteral("SELECT count(*) FROM espis_dokument"));
    // A cancelled question answers false and throws nothing, unlike a real failure, which comes as
    // EPrintProcessorFatalError.
    EXPECT_FALSE(Filing.DoESSSWorkBefore(*ctvrty));
    EXPECT_EQ(Boxes.Boxes.size(), 2u);
    // The question comes before the insert, so cancelling leaves no document behind.
    EXPECT_EQ(DbValue(QStringLiteral("SELECT count(*) FROM espis_dokument")), docs);
}

TEST_F(RecordsPrintFiling, WithoutAPdfOnlyTheSheetCountOfASuccessfulPrintIsFiled)
{
    AddStudy(QStringLiteral("313"), QStringLiteral("413"), QStringLiteral("Jana Horká, Fyzika"));
    TPrintValuesActual &V = *Job->PrintValuesActual();
    TPrintInfoSingle &I = *Job->PrintInfo()->PrintInfoSingle();
    V.Vazba_Studium_ID = QStringLiteral("413");
    // SetUp leaves direction 1, with which the PDF becomes the body. With 2 the document is filed
    // without one, even though a file name is set.
    V.Dokument_SmerDokumentuID = QStringLiteral("2");
    ASSERT_TRUE(Filing.DoESSSWorkBefore(*Job)) << SpisovkaLastError.toStdString();
    const int dok = I.DokumentID.toInt();
    // Kept as text because it is run three times: after the registration, after the failed print
    // and after the successful one.
    const QString Listy = QStringLiteral("SELECT pocet_listu FROM espis_dokument WHERE dokument_id = %1").arg(dok);
    // An outgoing document without PDF has no attachment of its print.
    EXPECT_EQ(DbValue(QStringLiteral("SELECT pocet_priloh FROM espis_dokument WHERE dokument_id = %1").arg(dok)),
              QStringLiteral("0"));
    // The registration writes 1 although SetUp gave the job 2 sheets; the job's own count is filed
    // after the print.
    EXPECT_EQ(DbValue(Listy), QStringLiteral("1"));
    TMemoryStream out;
    StrToStream(QByteArray("%PDF-1.4 bez těla"), &out);

    // A failed print changes nothing.
    I.PocetListu = 4;
    // With false as the last argument the 4 is not written, although it already stands in the job.
    Filing.DoESSSWorkAfter(*Job, &out, false);
    EXPECT_EQ(DbValue(Listy), QStringLiteral("1"));
    TEspisSoubor telo;
    EXPECT_FALSE(ExistujeTeloDokumentu(dok, &telo));
    // A successful one files its sheets, still without a body.
    Filing.DoESSSWorkAfter(*Job, &out, true);
    EXPECT_EQ(DbValue(Listy), QStringLiteral("4"));
    EXPECT_FALSE(ExistujeTeloDokumentu(dok, &telo));
    // No file was stored, so there is no id to hand back to the module.
    EXPECT_TRUE(I.SouborID.isEmpty());
    EXPECT_TRUE(Boxes.Boxes.empty());
}

TEST_F(RecordsPrintFiling, TheUnattendedAccountIsNeverAskedAndAlwaysFilesANewDocument)
{
    // The login comes before any filing. For this account TechnickaOsoba answers true, as the last
    // check shows, and the filing takes another path than for a user at the screen.
    LogInAs(cSpecialLogin, cSpecialPassword);
    AddStudy(QStringLiteral("314"), QStringLiteral("414"), QStringLiteral("Ivo Tichý, Fyzika"));
    QStringList Docs;
    // Both rounds use the same study, report and title. The second is thus a reprint that would
    // bring up the question for an ordinary user.
    for (int Round = 0; Round < 2; ++Round) {
        auto j = NewJob(QStringLiteral("414"), QStringLiteral("Dopis bez obsluhy"));
        TPrintInfoSingle &I = *j->PrintInfo()->PrintInfoSingle();
        // NewJob sets no file name, and this print is to be stored as a PDF.
        j->PrintValuesActual()->SetFileName(QStringLiteral("dopis.pdf"));
        ASSERT_TRUE(Filing.DoESSSWorkBefore(*j)) << SpisovkaLastError.toStdString();
        TMemoryStream out;
        StrToStream(QByteArray("%PDF-1.4 bez obsluhy"), &out);
        Filing.DoESSSWorkAfter(*j, &out, true);
        EXPECT_FALSE(I.DokumentOpakovanyTisk);
        // The ids are collected so that the two rounds can be compared after the loop.
        Docs << I.DokumentID;
        // The body goes in the records-service administrator's name.
        TEspisSoubor telo;
        ASSERT_TRUE(ExistujeTeloDokumentu(I.DokumentID.toInt(), &telo));
    }
    // The reprint asked nothing and made a document of its own.
    EXPECT_TRUE(Boxes.Boxes.empty());
    ASSERT_EQ(Docs.size(), 2);
    // Two ids mean that the second round did not overwrite the first document.
    EXPECT_NE(Docs[0], Docs[1]);
    EXPECT_TRUE(Filing.TechnickaOsoba());
}

TEST_F(RecordsPrintFiling, AnUnknownKindOfCaseFileStopsThePrintWithItsMessage)
{
    // SetUp makes sure that type 1 exists; for 999 there is no row.
    Job->PrintValuesActual()->Spis_Typ_Spisu_ID = QStringLiteral("999");
    // The count before and after shows that the type is looked up before a case file is made, so
    // the stopped print leaves none behind.
    const QString before = DbValue(QStringLiteral("SELECT count(*) FROM espis_spis"));
    try {
        // The failure has to come as an exception; a plain false would reach the FAIL below.
        Filing.DoESSSWorkBefore(*Job);
        FAIL() << "no fatal error";
    } catch (const EPrintProcessorFatalError &E) {
        EXPECT_EQ(E.Message, QStringLiteral("Nastal problém v detekci detailů typu spisu (999)"));
    }
    EXPECT_EQ(DbValue(QStringLiteral("SELECT count(*) FROM espis_spis")), before);
}

TEST_F(RecordsPrintFiling, ADecisionGoesToTheAddresseeWithItsPdfAndAFailureIsTold)
{
    // A study of its own: its first print makes a new document.
    ASSERT_EQ(ExecSql(RecordsServer().DatabasePath(),
                      QStringLiteral("INSERT OR IGNORE INTO agenda_prihlaska (prihlaska_id, label_pr) VALUES "
                                     "('311', 'Eva Malá, Fyzika 2026'); "
                                     "INSERT OR IGNORE INTO agenda_studium (studium_id, prihlaska_id, label_pr, aktivni) "
                                     "VALUES ('411', '311', 'Eva Malá, Fyzika', 1)")),
              QString());
    TPrintInfoSingle &I = *Job->PrintInfo()->PrintInfoSingle();
    TPrintValuesActual &V = *Job->PrintValuesActual();
    V.Vazba_Studium_ID = QStringLiteral("411");
    V.Vazba_Prihlaska_ID = QStringLiteral("311");
    // Marks the job as one whose decision is sent. The addressee, subject and text below are read
    // by DoSendMail, well after the registration.
    I.PoslatRozhodnuti = true;
    V.Adresat_PersonID = QStringLiteral("42");
    V.OrkoZprava_Predmet = QStringLiteral("Rozhodnutí o přijetí");
    V.OrkoZprava_Text = QStringLiteral("Dobrý den, v příloze je rozhodnutí.");
    V.SetFileName(QStringLiteral("/tmp/tisk/rozhodnuti.pdf"));
    ASSERT_TRUE(Filing.DoESSSWorkBefore(*Job)) << SpisovkaLastError.toStdString();
    const QByteArray pdf("%PDF-1.4 rozhodnutí o přijetí");
    TMemoryStream out;
    StrToStream(pdf, &out);
    Filing.DoESSSWorkAfter(*Job, &out, true);
    // A copy, because the job's own id is cleared and replaced further down.
    const QString body = I.SouborID;
    ASSERT_FALSE(body.isEmpty());

    // The last step takes the document and the body from the ids left in the job, and writes the
    // message's id and its file's id back there.
    Filing.DoSendMail(*Job, &out);
    EXPECT_TRUE(Boxes.Boxes.empty());
    ASSERT_GT(I.ZpravaID.toInt(), 0);
    EXPECT_EQ(I.ZpravaSouborID, body) << "the document's body is linked, not stored again";
    EXPECT_EQ(I.SouborID, body);
    // Five columns joined by a bar, so one comparison covers addressee, document, number of
    // attachments, subject and text.
    EXPECT_EQ(DbValue(QStringLiteral("SELECT komu_id || '|' || dokument_id || '|' || pocet_priloh || '|' || predmet || "
                                     "'|' || text FROM orko_zprava WHERE zprava_id = ") + I.ZpravaID),
              QStringLiteral("42|%1|1|Rozhodnutí o přijetí|Dobrý den, v příloze je rozhodnutí.").arg(I.DokumentID));
    // Exactly one link joins the message to the body's file.
    EXPECT_EQ(DbValue(QStringLiteral("SELECT count(*) FROM orko_zprava_soubor WHERE zprava_id = %1 AND soubor_fs_id = %2")
                          .arg(I.ZpravaID, body)),
              QStringLiteral("1"));
    TMemoryStream back;
    ASSERT_TRUE(SouborFsFastReadFilePP(body.toInt(),
                                       DbValue(QStringLiteral("SELECT nazev_souboru_fs FROM fs_soubor WHERE soubor_fs_id = ") + body),
                                       &back));
    EXPECT_EQ(StreamToStr(&back), pdf);

    // A reprint of the same document replaces its draft message instead of adding another.
    I.DokumentOpakovanyTisk = true;
    Filing.DoSendMail(*Job, &out);
    // A second message would show as two ids with a comma between them. One id, equal to the
    // job's, means that the old draft is gone and the job knows its successor.
    EXPECT_EQ(DbValue(QStringLiteral("SELECT group_concat(zprava_id) FROM orko_zprava WHERE dokument_id = ") + I.DokumentID),
              I.ZpravaID);

    // A print whose output is no body (sent without a PDF in the records) stores the attachment
    // itself, whole, wherever the export left the stream.
    I.DokumentOpakovanyTisk = false;
    I.SouborID.clear();
    // Read from where it stands, the stream would give an empty attachment, so the sending has to
    // start from its beginning.
    out.Seek(0, soEnd);
    Filing.DoSendMail(*Job, &out);
    EXPECT_TRUE(Boxes.Boxes.empty());
    // The id of the newly stored file comes back in SouborID, where the body's id stood before.
    const QString stored = I.SouborID;
    ASSERT_GT(stored.toInt(), 0);
    // A different id shows that the content was stored again and the earlier body was not linked.
    EXPECT_NE(stored, body);
    EXPECT_EQ(I.ZpravaSouborID, stored);
    TMemoryStream back2;
    ASSERT_TRUE(SouborFsFastReadFilePP(stored.toInt(),
                                       DbValue(QStringLiteral("SELECT nazev_souboru_fs FROM fs_soubor WHERE soubor_fs_id = ") + stored),
                                       &back2));
    EXPECT_EQ(StreamToStr(&back2), pdf);

    // Without an addressee the server refuses: the user is told, nothing is half sent.
    V.Adresat_PersonID.clear();
    I.DokumentOpakovanyTisk = false;
    // Cleared so that the 0 expected at the end can come from the failing call alone.
    I.ZpravaID.clear();
    const QString messages = DbValue(QStringLiteral("SELECT count(*) FROM orko_zprava"));
    // With no answer queued, the box with the reason is closed with OK.
    Boxes.Default = [](const TMsgBoxResponder::TBox &) { return int(mrOk); };
    try {
        Filing.DoSendMail(*Job, &out);
        FAIL() << "a failed message passed as sent";
    } catch (const EPrintProcessorFatalError &E) {
        // The exception carries a general sentence; the reason itself was shown in the box, which
        // is checked next.
        EXPECT_EQ(E.Message, QStringLiteral("Orko zprávu s rozhodnutím se nepodařilo odeslat."));
    }
    ASSERT_FALSE(Boxes.Boxes.empty());
    EXPECT_TRUE(Boxes.Boxes.back().Text.startsWith(QStringLiteral("Prilohu se nepodarilo ulozit")))
        << Boxes.Boxes.back().Text.toStdString();
    // The count is unchanged, so the refused message left no row.
    EXPECT_EQ(DbValue(QStringLiteral("SELECT count(*) FROM orko_zprava")), messages);
    EXPECT_EQ(I.ZpravaID, QStringLiteral("0")) << "the ids still go back to the module";
    // The attachment stored by the earlier send is still the job's file, and its id is reported
    // even though no message was made.
    EXPECT_EQ(I.ZpravaSouborID, stored);
}

} // namespace
