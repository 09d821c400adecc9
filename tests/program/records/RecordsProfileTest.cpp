// A document's profile read back from zephro-server's records service into the records model:
// the document's fields, its related subject with addresses, its consignments with their own
// subjects and addresses, and its files (with their content when asked for).
#include "RecordsServerSupport.h"

#include "program/records/SpisovkaEspisRequests.h"
#include "program/records/SpisovkaProfil.h"
#include "program/records/SpisovkaTelo.h"
#include "program/records/uSpisovka.h"
#include "program/startup/dm.h"
#include "program/startup/uTamso.h"
#include "program/startup/uTamsoDir.h"

#include "platform/Streams.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace recordstest;

namespace {

// The counter runs on through the tests of one process and is not reset in SetUp, so documents,
// dispatches and files registered by one test do not meet those of another in the same records
// service. The tests also read it directly to choose file store numbers, so resetting it would
// make both kinds of number repeat.
int gProfileNextId = 0;

// Joins the process id with a count that is raised before use, so in process 4711 the first id is
// "P4711-1" and the second "P4711-2". The count keeps ids apart within a run, the process id
// between processes running side by side.
QString ProfileNextId()
{
    return QStringLiteral("P%1-%2").arg(QCoreApplication::applicationPid()).arg(++gProfileNextId);
}

// The tests share one path: Register creates a document through the records service, AttachFile
// may give it a stored body, and ByBarcode makes an empty document with the same bar code.
// NactiProfilDokumentu then fills that empty document, and the result is compared with the objects
// used for registering. The registered object itself is not loaded again, so a value that fails to
// come back cannot be hidden by one already there.
class RecordsProfile : public TRecordsServerTest
{
protected:
    void SetUp() override
    {
        // The base fixture has to be set up first. SpisovkaLastError outlives a single test, so it
        // is emptied here and the text printed by a failing check does not come from an earlier
        // test.
        TRecordsServerTest::SetUp();
        SpisovkaLastError.clear();
    }

    // Registers a document of the kind with one addressee in the records service, as "svoboda".
    std::unique_ptr<TDokument> Register(TDruhDokumentu Druh, TSubjekt &Subjekt, TZasilka &Zasilka)
    {
        // Subjekt and Zasilka belong to the caller and are filled in place, so that a test can
        // later compare what it loads with the very identifiers and bar code sent here. The
        // returned document is owned by the caller.
        auto d = std::make_unique<TDokument>();
        d->SetZdrojID(QStringLiteral("orkzep"));
        d->SetHodnotaID(ProfileNextId());
        d->SetNazevEspis(QStringLiteral("Rozhodnutí o přijetí"));
        d->SetPopis(QStringLiteral("Přijímací řízení"));
        d->SetDatumVytvoreni(EncodeDateTime(2026, 3, 4, 10, 20, 30, 0));
        d->SetStavDokumentuEspis(QStringLiteral("nevyrizen"));
        d->SetPocetListu(3);
        d->SetDruh(Druh);
        // Person 1002 goes with the login "svoboda". ByBarcode sets the same pair, and the tests
        // expect 1002 as the performer again after loading, although files are created under the
        // administrator's id.
        d->NastavKompletProvedlKdo(1002, QStringLiteral("svoboda"));
        Subjekt.SetTypSubjektu(tsFyzicka);
        Subjekt.SetJmeno(QStringLiteral("Jana"));
        Subjekt.SetPrijmeni(QStringLiteral("Nováková"));
        Subjekt.SetTitulPred(QStringLiteral("Ing."));
        Subjekt.SetDatumNarozeni(EncodeDate(1990, 5, 6));
        Subjekt.SetPripojitPostovniAdresu(true);
        Subjekt.SetAdrPostTypAdresy(QStringLiteral("Dorucovaci"));
        Subjekt.SetAdrPostObec(QStringLiteral("Brno"));
        Subjekt.SetAdrPostUlice(QStringLiteral("Údolní"));
        Subjekt.SetAdrPostOrientacniCislo(QStringLiteral("53"));
        Subjekt.SetAdrPostPSC(QStringLiteral("602 00"));
        Subjekt.SetPripojitElektronickouAdresu(true);
        Subjekt.SetAdrElTypAdresy(QStringLiteral("E-mail"));
        Subjekt.SetAdrElKontakt(QStringLiteral("jana@example.cz"));
        Zasilka.SetZpusobManipulaceAsEnum(zmPosta);
        Zasilka.SetPostovniSluzba(QStringLiteral("7|txt_Do vlastních rukou"));
        // A dispatch has its own identifier, and its bar code is the source id followed by the
        // value id, for example "orkzep" and "P4711-2" giving "orkzepP4711-2". A received
        // consignment gets a delivery date and a bar code but no dispatch identifier. The tests
        // rely on that difference to tell the two apart after loading.
        if (Druh == ddVlastniSVypravenim) {
            Zasilka.SetVypraveniZdrojID(QStringLiteral("orkzep"));
            Zasilka.SetVypraveniHodnotaID(ProfileNextId());
            Zasilka.SetZasilkaBarcode(Zasilka.VypraveniZdrojID() + Zasilka.VypraveniHodnotaID());
        } else {
            Zasilka.SetZasilkaBarcode(QStringLiteral("orkzep") + ProfileNextId());
            Zasilka.SetDoruceniDatum(EncodeDate(2026, 3, 2));
        }
        TSpisovkaDm m;
        // A method that returns a value cannot use the ASSERT macros, so a failed registration is
        // recorded here and the document is still returned. A test that depends on registration
        // has to stop by itself.
        EXPECT_EQ(FastEDocCreateDokument(m.dm->smExec, d.get(), &Subjekt, &Zasilka), 0) << SpisovkaLastError.toStdString();
        return d;
    }

    // The body in the file store, and as the registered document's main file in the records service.
    static void AttachFile(TDokument &Registered, const QByteArray &Body, const QString &Name, int FsId,
                           TEspisSoubor &Soubor)
    {
        const QString fsName = SouborFsVratNazev();
        // ExecSql answers with the error text, so an empty string means success. The row ties the
        // store number to the generated file name, and the write below uses the same pair.
        ASSERT_EQ(ExecSql(RecordsServer().DatabasePath(),
                          QStringLiteral("INSERT INTO fs_soubor (soubor_fs_id, nazev_souboru, nazev_souboru_fs) VALUES "
                                         "(%1, 'r.pdf', '%2')")
                              .arg(FsId)
                              .arg(fsName)),
                  QString());
        TMemoryStream s;
        StrToStream(Body, &s);
        ASSERT_TRUE(SouborFsFastWriteFilePP(FsId, fsName, &s)) << TamsoLastDirError.toStdString();
        Soubor.SetZdrojID(QStringLiteral("orkzep"));
        Soubor.SetHodnotaID(ProfileNextId());
        Soubor.SetMimeType(QStringLiteral("application/pdf"));
        Soubor.SetNazev(Name);
        Soubor.SetTypPrilohy(tpMain);
        Soubor.SetProvedlKdoPerID(cSpsAdminPerID);
        // The body is not put into Soubor itself. The store number is its one link to the bytes
        // written above, which is why the row and the stored body are made before the file is
        // created in the records service.
        Soubor.SetFsDbId(FsId);
        TSpisovkaDm m;
        ASSERT_EQ(FastEDocCreateFile(m.dm->smExec, &Soubor), 0) << SpisovkaLastError.toStdString();
        // Creating the file and linking it to the document are two requests, in this order,
        // because the link needs a file that the service already knows.
        ASSERT_EQ(FastEDocFileAddToDocument(m.dm->smExec, &Registered, &Soubor), 0) << SpisovkaLastError.toStdString();
    }

    // A fresh document that knows only the bar code of the registered one.
    static std::unique_ptr<TDokument> ByBarcode(const TDokument &Registered)
    {
        auto d = std::make_unique<TDokument>();
        // Nothing but the bar code and the performer is set, so a title, kind, consignment or file
        // found later must have come from the load.
        d->SetBarCode(Registered.BarCode());
        d->NastavKompletProvedlKdo(1002, QStringLiteral("svoboda"));
        return d;
    }
};

TEST_F(RecordsProfile, ADispatchedDocumentComesBackWithItsAddresseeAndFile)
{
    TSubjekt subjekt;
    TZasilka zasilka;
    std::unique_ptr<TDokument> reg = Register(ddVlastniSVypravenim, subjekt, zasilka);
    // Register does not stop the test on failure. Without this check a failed registration could
    // leave both reference numbers empty, and the comparison further down would pass on two empty
    // texts.
    ASSERT_FALSE(reg->CisloJednaci().isEmpty());

    // The body as a file of the document in the records service.
    const QByteArray body("%PDF-1.4 tělo rozhodnutí");
    TEspisSoubor soubor;
    // The store number is worked out before AttachFile draws an id of its own. If this test runs
    // first, Register has taken two ids, for the document and the dispatch, so the number is 7702.
    // The other test with a file starts from 7800, which keeps the two ranges apart.
    AttachFile(*reg, body, QStringLiteral("rozhodnutí.pdf"), 7700 + gProfileNextId, soubor);
    // An ASSERT inside AttachFile leaves only AttachFile, so the test has to ask for the failure
    // and return itself.
    if (HasFatalFailure())
        return;

    std::unique_ptr<TDokument> dok = ByBarcode(*reg);
    // Whatever the lists held before goes.
    dok->Zasilky()->Add(std::make_unique<TZasilka>());
    dok->Subjekty()->Add(std::make_unique<TSubjekt>());
    // The old local name must go as well. The title from the service arrives in NazevEspis, and
    // Nazev is expected to be empty after the load.
    dok->SetNazev(QStringLiteral("starý název"));
    ASSERT_TRUE(NactiProfilDokumentu(dok.get(), false)) << SpisovkaLastError.toStdString();

    EXPECT_TRUE(dok->ExistujeVeSpisovce());
    EXPECT_TRUE(dok->DrzeniZephrem());
    EXPECT_EQ(dok->CisloJednaci(), reg->CisloJednaci());
    EXPECT_EQ(dok->Nazev(), QString());
    EXPECT_EQ(dok->NazevEspis(), QStringLiteral("Rozhodnutí o přijetí"));
    EXPECT_EQ(dok->Popis(), QStringLiteral("Přijímací řízení"));
    EXPECT_EQ(dok->DatumVytvoreni(), EncodeDateTime(2026, 3, 4, 10, 20, 30, 0));
    EXPECT_EQ(dok->PocetListu(), 3);
    EXPECT_EQ(dok->PodaciDenikRok(), reg->PodaciDenikRok());
    EXPECT_EQ(dok->PodaciDenikPoradi(), reg->PodaciDenikPoradi());
    EXPECT_EQ(dok->VlastniKdoPerID(), 1002);
    EXPECT_EQ(dok->TypDokumentuNazev(), cTypDokumentuNazev_Zephro);
    EXPECT_EQ(dok->TypDokumentuId(), cTypDokumentuId_Zephro);
    // The state was registered as the text "nevyrizen" and comes back as an enum value, with the
    // display name matching that value. Being still open, the document has neither a manner of
    // settlement nor a closing date.
    EXPECT_EQ(dok->StavDokumentu(), dsNevyrizen);
    EXPECT_EQ(dok->StavDokumentuNazev(), DokumentStavToStr(dsNevyrizen));
    EXPECT_EQ(dok->ZpusobVyrizeni(), zvUndefined);
    EXPECT_EQ(dok->DatumUzavreni(), cNullDateTime);
    // The performer of the request was the administrator; the caller's is back.
    EXPECT_EQ(dok->ProvedlKdoPerID(), 1002);

    // The addressee of a dispatched document belongs to its consignment, so the document's own
    // list stays empty. The count of zero also shows that the subject added before the load was
    // dropped.
    EXPECT_EQ(dok->Subjekty()->Count(), 0);
    ASSERT_EQ(dok->Zasilky()->Count(), 1);
    TZasilka *z = dok->Zasilky()->Items(0);
    EXPECT_EQ(z->VypraveniZdrojID(), zasilka.VypraveniZdrojID());
    EXPECT_EQ(z->VypraveniHodnotaID(), zasilka.VypraveniHodnotaID());
    EXPECT_TRUE(z->ExistujeVeSpisovce());
    EXPECT_EQ(z->ZpusobManipulaceAsString(), zasilka.ZpusobManipulaceAsString());
    EXPECT_EQ(z->PostovniSluzba(), QStringLiteral("7|txt_Do vlastních rukou"));
    EXPECT_EQ(z->ZasilkaBarcode(), zasilka.ZasilkaBarcode());
    EXPECT_FALSE(z->VypraveniPredanoVypravne());
    TSubjekt *adresat = z->Subjekt();
    EXPECT_EQ(adresat->TypSubjektu(), tsFyzicka);
    EXPECT_EQ(adresat->Jmeno(), QStringLiteral("Jana"));
    EXPECT_EQ(adresat->Prijmeni(), QStringLiteral("Nováková"));
    EXPECT_EQ(adresat->TitulPred(), QStringLiteral("Ing."));
    EXPECT_EQ(adresat->DatumNarozeni(), EncodeDate(1990, 5, 6));
    EXPECT_EQ(adresat->AdrPostObec(), QStringLiteral("Brno"));
    EXPECT_EQ(adresat->AdrPostUlice(), QStringLiteral("Údolní"));
    EXPECT_EQ(adresat->AdrPostOrientacniCislo(), QStringLiteral("53"));
    EXPECT_EQ(adresat->AdrPostPSC(), QStringLiteral("602 00"));
    EXPECT_EQ(adresat->AdrPostTypAdresy(), QStringLiteral("Dorucovaci"));
    EXPECT_EQ(adresat->AdrElKontakt(), QStringLiteral("jana@example.cz"));
    // ByBarcode set no kind, so this value follows from the loaded profile.
    EXPECT_EQ(dok->Druh(), ddVlastniSVypravenim);

    // The file link, without content unless asked for.
    ASSERT_EQ(dok->Soubory()->Count(), 1);
    TEspisSoubor *f = dok->Soubory()->Items(0);
    EXPECT_EQ(f->Nazev(), QStringLiteral("rozhodnutí.pdf"));
    EXPECT_EQ(f->HodnotaID(), soubor.HodnotaID());
    EXPECT_EQ(f->TypPrilohy(), tpMain);
    EXPECT_EQ(f->MimeType(), QStringLiteral("application/pdf"));
    EXPECT_TRUE(f->VazbaExistujeVeSpisovce());
    EXPECT_TRUE(f->ObsahSouboru().isEmpty());

    // The same object is loaded a second time, now with content. The counts of one file and one
    // consignment show that a load replaces the lists and does not add to them.
    ASSERT_TRUE(NactiProfilDokumentu(dok.get(), true)) << SpisovkaLastError.toStdString();
    ASSERT_EQ(dok->Soubory()->Count(), 1);
    EXPECT_EQ(dok->Soubory()->Items(0)->ObsahSouboru(), body);
    EXPECT_EQ(dok->Zasilky()->Count(), 1);
}

TEST_F(RecordsProfile, AFileWhoseContentArrivesDamagedIsRefusedNamingIt)
{
    TSubjekt subjekt;
    TZasilka zasilka;
    std::unique_ptr<TDokument> reg = Register(ddVlastniSVypravenim, subjekt, zasilka);
    const QByteArray body("%PDF-1.4 tělo, které dojde poškozené");
    TEspisSoubor soubor;
    AttachFile(*reg, body, QStringLiteral("poškozené.pdf"), 7800 + gProfileNextId, soubor);
    if (HasFatalFailure())
        return;

    // The service answers every file's Base64 one character short.
    const QString espis = RecordsServer().Folder() + QStringLiteral("/zephro-espis.db");
    ASSERT_EQ(ExecSql(espis, QStringLiteral("UPDATE espis_nastaveni SET rezim = 'poskozeny-obsah'")), QString());
    // The mode is kept in the service's database and would still damage files in later tests. The
    // destructor resets it on every return from the test, including an early one from an ASSERT.
    // Writing the empty mode again after the explicit reset below changes nothing.
    struct TBack
    {
        QString Db;
        ~TBack() { ExecSql(Db, QStringLiteral("UPDATE espis_nastaveni SET rezim = ''")); }
    } back{espis};

    // The download itself.
    TEspisSoubor f;
    f.SetZdrojID(soubor.ZdrojID());
    f.SetHodnotaID(soubor.HodnotaID());
    // The name is set by hand because this object was not loaded from a profile, and the error
    // text is expected to quote it.
    f.SetNazev(QStringLiteral("poškozené.pdf"));
    SpisovkaLastError.clear();
    EXPECT_FALSE(StahniSouborZESPIS(&f, cSpsAdminPerID));
    EXPECT_TRUE(f.ObsahSouboru().isEmpty()) << "no part of the damaged text is content";
    EXPECT_TRUE(SpisovkaLastError.contains(QStringLiteral("\"poškozené.pdf\""))) << SpisovkaLastError.toStdString();

    // The profile that fetches its files fails with the same reason.
    std::unique_ptr<TDokument> dok = ByBarcode(*reg);
    SpisovkaLastError.clear();
    EXPECT_FALSE(NactiProfilDokumentu(dok.get(), true));
    EXPECT_TRUE(SpisovkaLastError.contains(QStringLiteral("\"poškozené.pdf\""))) << SpisovkaLastError.toStdString();
    // One damaged file makes the whole load fail, and the file must not stay in the list as an
    // entry without content.
    EXPECT_EQ(dok->Soubory()->Count(), 0);

    // Whole again, the same file arrives.
    ExecSql(espis, QStringLiteral("UPDATE espis_nastaveni SET rezim = ''"));
    // The object of the failed download is used again. Equality with the whole body shows that
    // nothing from the first attempt was left in front of the new content.
    EXPECT_TRUE(StahniSouborZESPIS(&f, cSpsAdminPerID)) << SpisovkaLastError.toStdString();
    EXPECT_EQ(f.ObsahSouboru(), body);
}

TEST_F(RecordsProfile, AReceivedDocumentHasItsDeliveryFirst)
{
    TSubjekt subjekt;
    TZasilka zasilka;
    std::unique_ptr<TDokument> reg = Register(ddDoruceny, subjekt, zasilka);
    std::unique_ptr<TDokument> dok = ByBarcode(*reg);
    ASSERT_TRUE(NactiProfilDokumentu(dok.get(), false)) << SpisovkaLastError.toStdString();
    ASSERT_EQ(dok->Zasilky()->Count(), 1);
    TZasilka *z = dok->Zasilky()->Items(0);
    // Register gave this consignment no dispatch identifier, only a delivery date, so it has to
    // come back as a delivery.
    EXPECT_FALSE(z->JeVypraveni());
    EXPECT_EQ(z->DoruceniDatum(), EncodeDate(2026, 3, 2));
    EXPECT_EQ(z->Subjekt()->Prijmeni(), QStringLiteral("Nováková"));
    EXPECT_EQ(z->Subjekt()->AdrPostObec(), QStringLiteral("Brno"));
    EXPECT_EQ(dok->Druh(), ddDoruceny);
}

TEST_F(RecordsProfile, ADeliveryAndTwoDispatchesAreThreeConsignmentsDeliveryFirst)
{
    TSubjekt subjekt;
    TZasilka zasilka;
    std::unique_ptr<TDokument> reg = Register(ddDoruceny, subjekt, zasilka);
    // Two dispatches the records service added to the received document, the second one handed
    // to the post already, manipulation given as a free text only.
    const QString store = RecordsServer().Folder() + QStringLiteral("/zephro-espis.db");
    const QString vyp = QStringLiteral(
        "<v:Vypraveni xmlns:v=\"urn:zephro:espis\"><v:Identifikator><v:ZdrojID>orkzep</v:ZdrojID><v:HodnotaID>%1</v:HodnotaID>"
        "</v:Identifikator><v:Adresat><v:Subjekt><v:TypSubjektu>Fyzicka</v:TypSubjektu><v:Prijmeni>%2</v:Prijmeni></v:Subjekt>"
        "</v:Adresat><v:ZasilkaInfo><v:ZpusobManipulaceText>kurýr</v:ZpusobManipulaceText></v:ZasilkaInfo></v:Vypraveni>");
    const QString v1 = ProfileNextId(), v2 = ProfileNextId();
    // The six-argument form of arg fills the places in one pass, so text inside the inserted XML
    // is not searched for further markers. %3 and %4 serve both rows, which ties both dispatches
    // to the same document. The XML uses double quotes only and can therefore stand inside the
    // single-quoted SQL values.
    ASSERT_EQ(ExecSql(store, QStringLiteral("INSERT INTO espis_vypraveni (zdroj_id, hodnota_id, dokument_zdroj_id, dokument_hodnota_id, "
                                            "xml, datum_vypraveni) VALUES ('orkzep', '%1', '%3', '%4', '%5', NULL), "
                                            "('orkzep', '%2', '%3', '%4', '%6', '2026-03-05T10:00:00')")
                                 .arg(v1, v2, reg->ZdrojID(), reg->HodnotaID(), vyp.arg(v1, QStringLiteral("První")),
                                      vyp.arg(v2, QStringLiteral("Druhý")))),
              QString());

    std::unique_ptr<TDokument> dok = ByBarcode(*reg);
    ASSERT_TRUE(NactiProfilDokumentu(dok.get(), false)) << SpisovkaLastError.toStdString();
    ASSERT_EQ(dok->Zasilky()->Count(), 3);
    EXPECT_FALSE(dok->Zasilky()->Items(0)->JeVypraveni());
    EXPECT_EQ(dok->Zasilky()->Items(0)->Subjekt()->Prijmeni(), QStringLiteral("Nováková"));
    TZasilka *prvni = dok->Zasilky()->Items(1);
    TZasilka *druhy = dok->Zasilky()->Items(2);
    EXPECT_EQ(prvni->VypraveniHodnotaID(), v1);
    EXPECT_EQ(prvni->Subjekt()->Prijmeni(), QStringLiteral("První"));
    // The XML gives the manipulation as text without a code, and the model marks such a value with
    // the prefix "txt_", so "kurýr" is read as "txt_kurýr".
    EXPECT_EQ(prvni->ZpusobManipulaceAsString(), QStringLiteral("txt_kurýr"));
    EXPECT_FALSE(prvni->VypraveniPredanoVypravne());
    EXPECT_EQ(druhy->VypraveniHodnotaID(), v2);
    // The two rows differ in datum_vypraveni: the first has NULL and counts as not handed over,
    // the second has a date and counts as handed over.
    EXPECT_TRUE(druhy->VypraveniPredanoVypravne());
    EXPECT_EQ(dok->Druh(), ddDoruceny);
}

TEST_F(RecordsProfile, AnUnknownDocumentOrNoBarcodeGivesFalse)
{
    auto dok = std::make_unique<TDokument>();
    dok->SetBarCode(QStringLiteral("orkzepNIKDY-") + ProfileNextId());
    dok->Zasilky()->Add(std::make_unique<TZasilka>());
    dok->NastavKompletProvedlKdo(1002, QStringLiteral("svoboda"));
    // An old error is planted so that the empty text expected below proves that the load cleared
    // it, and not merely that nothing was written.
    SpisovkaLastError = QStringLiteral("předchozí");
    EXPECT_FALSE(NactiProfilDokumentu(dok.get(), false));
    // The service's "not known" answer is no error for the user.
    EXPECT_EQ(dok->OdpovedKod(), QStringLiteral("0010"));
    EXPECT_EQ(SpisovkaLastError, QString());
    // The lists are emptied even when the load fails, so a caller must not count on keeping the
    // earlier consignments after a false result. The document without a bar code below behaves
    // alike.
    EXPECT_EQ(dok->Zasilky()->Count(), 0);
    EXPECT_EQ(dok->ProvedlKdoPerID(), 1002);

    auto bez = std::make_unique<TDokument>();
    bez->Subjekty()->Add(std::make_unique<TSubjekt>());
    EXPECT_FALSE(NactiProfilDokumentu(bez.get(), false));
    EXPECT_EQ(bez->Subjekty()->Count(), 0);

    EXPECT_FALSE(NactiProfilDokumentuXml(dok.get(), nullptr));
}

TEST_F(RecordsProfile, DocumentTypeNamesGiveTheirIds)
{
    EXPECT_EQ(TypDokumentuNazevToInt(QStringLiteral("ZEPHRO")), 1);
    EXPECT_EQ(TypDokumentuNazevToInt(QStringLiteral("zephro-neznámý")), -1);
    const QString other = DbValue(QStringLiteral("SELECT nazev FROM espis_dokument_typ WHERE dokument_typ_id <> 1 LIMIT 1"));
    // A "?" from DbValue is taken to mean that there is no second document type, and the
    // comparison is then skipped. Otherwise the expected id is read straight from the table, so
    // the test does not depend on which types are stored.
    if (other != QLatin1String("?")) {
        EXPECT_EQ(TypDokumentuNazevToInt(other),
                  DbValue(QStringLiteral("SELECT dokument_typ_id FROM espis_dokument_typ WHERE nazev = '%1'").arg(other)).toInt());
    }
}

} // namespace
