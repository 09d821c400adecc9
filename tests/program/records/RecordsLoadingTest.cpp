// Filling the records objects from zephro-server's copy of the records: documents and case files
// with their defaults, a case file's documents, the ids linked to an entity, repeated prints,
// consignments, attachments and the small updates of one document.
#include "RecordsServerSupport.h"

#include "program/records/SpisovkaDbZapis.h"
#include "program/records/SpisovkaDbZapisSoubory.h"
#include "program/records/SpisovkaDm.h"
#include "program/records/SpisovkaNacitani.h"

#include <gtest/gtest.h>

using namespace recordstest;

namespace {

// Fills document, case file, consignment and file objects from rows of the test server's database,
// and checks what arrives, what stays and when a loader answers false. A test puts one key, a
// database id or a barcode, into an object, calls a loader and reads the getters. ExecSql and
// DbValue reach the tables beside the loaders, to prepare rows and to read results. Several tests
// lean on the same demo rows: document 1 in case file 1 with dispatch 1, and the free document 2.
// Case files added here get ids of their own, 902 and 903, so the demo counts hold.
class RecordsLoading : public TRecordsServerTest
{
};

TEST_F(RecordsLoading, ADocumentWithItsDefaultsAndConsignments)
{
    // The key travels in the object that is to be filled. The first flag asks for the
    // consignments, as the failing call on the free document further down shows.
    TDokument d;
    d.SetDbId(1);
    ASSERT_TRUE(NactiParametryDokumentuPodleDbId(&d, true, true));
    EXPECT_EQ(d.Nazev(), QStringLiteral("Rozhodnutí o přijetí"));
    EXPECT_EQ(d.Druh(), ddVlastniSVypravenim);
    EXPECT_EQ(d.BarCode(), QStringLiteral("orkzep00000002"));
    EXPECT_TRUE(d.DrzeniZephrem());
    EXPECT_FALSE(d.VolnyDokument());
    EXPECT_EQ(d.VecnaSkupinaSkartacniLhuta(), 5);
    EXPECT_EQ(d.StavDokumentu(), dsNevyrizen);
    EXPECT_EQ(d.VlastniKdoPerID(), 1001);
    EXPECT_EQ(d.GetVlastniKdo(), QStringLiteral("dvorakova"));
    // The document is not settled yet, so it has no closing date; a missing date reads as
    // cNullDateTime.
    EXPECT_EQ(d.DatumUzavreni(), cNullDateTime);
    EXPECT_EQ(d.SpisDokumentVazbaDbId(), 1);
    EXPECT_TRUE(d.SpisDokumentVazbaExistujeVeSpisovce());
    // An ASSERT, because Items(0) below needs an entry to exist.
    ASSERT_EQ(d.Zasilky()->Count(), 1);
    const TZasilka *z = d.Zasilky()->Items(0);
    EXPECT_EQ(z->VypraveniDbId(), 1);
    EXPECT_EQ(z->VypravnaKod(), QStringLiteral("podatelna"));
    EXPECT_TRUE(z->VypraveniPredanoVypravne());
    EXPECT_EQ(z->Subjekt()->Prijmeni(), QStringLiteral("Černý"));
    EXPECT_EQ(z->Subjekt()->TypSubjektu(), tsFyzicka);
    EXPECT_EQ(z->Subjekt()->AdrPostObec(), QStringLiteral("Zlín"));
    // The consignment came from a dispatch, so it has no delivery; -1 stands for a missing id.
    EXPECT_EQ(z->DoruceniDbId(), -1);
    EXPECT_EQ(d.Soubory()->Count(), 0);

    // The free document has no consignment: asked for them, the loader fails after the row.
    TDokument f;
    f.SetBarCode(QStringLiteral("orkzep00000003"));
    EXPECT_FALSE(NactiParametryDokumentuPodleBarcodeDokumentu(&f, true, false));
    // False does not mean an untouched object: the row's values are already in it when the
    // consignments fail.
    EXPECT_EQ(f.DbId(), 2);
    EXPECT_EQ(f.SpisDokumentVazbaDbId(), -1);
    EXPECT_FALSE(f.SpisDokumentVazbaExistujeVeSpisovce());
    // Called directly, the consignment loader answers with a code instead of a bool, and finding
    // none counts as a failure.
    EXPECT_EQ(NactiZasilkyDokumentu(&f), cNepodariloSeNacistZasilky);
    EXPECT_EQ(f.Zasilky()->Count(), 0);
    EXPECT_TRUE(NactiParametryDokumentuPodleBarcodeDokumentu(&f, false, true));

    // Without the value id the barcode is not asked for; an unknown id is no row.
    TDokument b;
    // A barcode is the source id followed by an eight-digit value id, as in orkzep and 00000003.
    // The source id alone is no usable key.
    b.SetZdrojID(QStringLiteral("orkzep"));
    EXPECT_FALSE(NactiParametryDokumentuPodleBarcodeDokumentu(&b, false, false));
    TDokument n;
    n.SetDbId(987654);
    EXPECT_FALSE(NactiParametryDokumentuPodleDbId(&n, false, false));
    // Qt treats a null and an empty string as equal here, so this says that no name was filled in,
    // not which of the two it is.
    EXPECT_EQ(n.Nazev(), QString());
    TDokument m;
    EXPECT_FALSE(NactiParametryDokumentuPodleDbId(&m, false, false));
}

TEST_F(RecordsLoading, CaseFilesAndTheirDocuments)
{
    TSpis s;
    s.SetDbId(1);
    // The first flag asks for the list of documents: case file 902 below keeps its old list with
    // false and gets a new one with true.
    ASSERT_TRUE(NactiParametrySpisuPodleDbId(&s, true, true, false));
    EXPECT_EQ(s.Nazev(), QStringLiteral("Přihláška 301 - Tomáš Černý, Informatika 2026"));
    EXPECT_EQ(s.StavSpisu(), ssNevyrizen);
    EXPECT_EQ(s.VecnaSkupinaNazev(), QStringLiteral("Přijímací řízení"));
    EXPECT_EQ(s.PodaciDenikRok(), 2026);
    EXPECT_EQ(s.PocetDokumentuVeSpisu(), 1);
    ASSERT_EQ(s.Dokumenty()->Count(), 1);
    EXPECT_EQ(s.Dokumenty()->Items(0)->DbId(), 1);
    // One call fills three levels: the case file, its document and that document's consignment.
    EXPECT_EQ(s.Dokumenty()->Items(0)->Zasilky()->Count(), 1);

    TSpis t;
    // Here the key is a document's id and the target starts empty; the case file's own id is part
    // of the result.
    ASSERT_TRUE(NactiParametrySpisuPodleIdDokumentu(1, &t));
    EXPECT_EQ(t.DbId(), 1);
    TSpis u;
    ASSERT_TRUE(NactiParametrySpisuPodleBarcodeDokumentu(QStringLiteral("orkzep00000002"), &u));
    EXPECT_EQ(u.CisloJednaci(), QStringLiteral("MU-2026/0001"));
    // The object still holds case file 1 from the call before, yet both calls must answer false:
    // an empty barcode is no key, and document 2 lies in no case file.
    EXPECT_FALSE(NactiParametrySpisuPodleBarcodeDokumentu(QString(), &u));
    EXPECT_FALSE(NactiParametrySpisuPodleIdDokumentu(2, &u));

    // A case file without documents: an empty list; without the list the old one stays.
    ASSERT_EQ(ExecSql(RecordsServer().DatabasePath(),
                      QStringLiteral("INSERT OR IGNORE INTO espis_spis (spis_id, spis_nazev, vlozil_user_id, vlozeno) "
                                     "VALUES (902, 'Prázdný', 0, '2026-01-01 00:00:00')")),
              QString());
    TSpis e;
    e.SetDbId(902);
    // A dummy entry tells "left alone" from "emptied"; with an empty list both would count 0. The
    // list takes ownership through the unique_ptr.
    e.Dokumenty()->Add(std::make_unique<TDokument>());
    ASSERT_TRUE(NactiParametrySpisuPodleDbId(&e, false, false, false));
    EXPECT_EQ(e.Dokumenty()->Count(), 1);
    ASSERT_TRUE(NactiParametrySpisuPodleDbId(&e, true, false, false));
    EXPECT_EQ(e.Dokumenty()->Count(), 0);
    // The inserted row has its vlozeno filled, yet the creation date stays null, so with these
    // flags it is not read from that column. The register year is missing too and reads -1.
    EXPECT_EQ(e.DatumVytvoreni(), cNullDateTime);
    EXPECT_EQ(e.PodaciDenikRok(), -1);
}

TEST_F(RecordsLoading, IdsOfAnEntityAndRepeatedPrints)
{
    // One link serves two lookups: study 401 has both a case file and a document outside any case
    // file.
    TVazbaSpisu v;
    v.OblastModulu = omStudium;
    v.StudiumID = QStringLiteral("401");
    EXPECT_EQ(SpisIdPodleVazby(v), 1);
    EXPECT_EQ(VolnyDokumentIdPodleVazby(v), 2);
    // An id that does not belong to the area is dropped by the setters.
    TVazbaSpisu w;
    w.OblastModulu = omSmlouva;
    w.StudiumID = QStringLiteral("401");
    // Study 401 exists, but not under this area, so nothing is found. -1 is the answer for no case
    // file, and an unset link gives it too.
    EXPECT_EQ(SpisIdPodleVazby(w), -1);
    EXPECT_EQ(SpisIdPodleVazby(TVazbaSpisu()), -1);

    TSpis s;
    s.SetDbId(1);
    TDokument d;
    // The print group is what the search goes by: a document of group 11 in case file 1 is a hit,
    // and its key is copied into d.
    d.SetTiskovaSkupinaID(11);
    EXPECT_TRUE(OpakovanyTiskDokumentu(&s, &d));
    EXPECT_EQ(d.RozlisovaciKlic(), QStringLiteral("prijeti-1"));
    TDokument x;
    x.SetTiskovaSkupinaID(13);
    // The preset key shows that a miss leaves the object as it was.
    x.SetRozlisovaciKlic(QStringLiteral("zůstane"));
    EXPECT_FALSE(OpakovanyTiskDokumentu(&s, &x));
    EXPECT_EQ(x.RozlisovaciKlic(), QStringLiteral("zůstane"));
    // The free document found for the entity, of the same group.
    TDokument f;
    // There is no case file to search in, so the document's own id and group are the input.
    f.SetDbId(VolnyDokumentIdPodleVazby(v));
    f.SetTiskovaSkupinaID(12);
    EXPECT_TRUE(OpakovanyTiskVolnehoDokumentu(&f));
    EXPECT_EQ(f.RozlisovaciKlic(), QStringLiteral("potvrzeni"));

    // The repeated print takes the found row; an owner already set stays, the handler follows it.
    TSpisovkaDm q;
    // The query leaves q.dm standing on the found row, and the next call reads from there, so r
    // needs no id beforehand.
    ASSERT_TRUE(QueryOpenDokumentPodleDbId(q.dm, Variant(1)));
    TDokument r;
    // The stored owner is 1001. The preset 1002 differs so that the checks can tell them apart:
    // the owner stays 1002, while the handler is taken from the row as 1001.
    r.SetVlastniKdoPerID(1002);
    ASSERT_TRUE(NastavParametryDokumentuProOpakovanyTisk(&r, q.dm));
    EXPECT_TRUE(r.OpakovanyTisk());
    EXPECT_EQ(r.DbId(), 1);
    EXPECT_EQ(r.VlastniKdoPerID(), 1002);
    EXPECT_EQ(r.ProvedlKdoPerID(), 1001);
    EXPECT_EQ(r.ProvedlKdo(), QStringLiteral("dvorakova"));
}

TEST_F(RecordsLoading, AReprintIsRecognisedByTheReportOfItsBody)
{
    // A document filed by the program names no print group; its body's stored file names the report.
    // A case file of its own, so that the demo case file stays as the other tests know it.
    ASSERT_EQ(ExecSql(RecordsServer().DatabasePath(),
                      QStringLiteral("INSERT OR IGNORE INTO espis_spis (spis_id, spis_nazev, spisova_znacka, "
                                     "vlozil_user_id, vlozeno) VALUES (903, 'Opakovaný tisk', 'MU-2026/0903', 0, "
                                     "'2026-01-01 00:00:00')")),
              QString());
    TDokument d;
    d.SetNazev(QStringLiteral("Rozhodnutí, druhý tisk"));
    d.SetRozlisovaciKlic(QStringLiteral("druhy"));
    // In these four fields -1 means no value. They are set by hand because the object goes
    // straight to the insert, without a loader before it.
    d.SetVecnaSkupinaId(-1);
    d.SetTypDokumentuId(-1);
    d.SetPodaciDenikRok(-1);
    d.SetPodaciDenikPoradi(-1);
    // The insert writes the new id back into d, and the calls below depend on it.
    ASSERT_TRUE(QueryCreateDokument(&d));
    d.SetPoradiVeSpisu(2);
    ASSERT_TRUE(QueryCreatePrirazeniDokumentuDoSpisu(Variant(903), &d));
    TEspisSoubor soubor;
    soubor.LoadFromRawByteString(QByteArray("%PDF-1.4 tělo"));
    soubor.SetNazev(QStringLiteral("rozhodnuti.pdf"));
    // This id is what makes the later match possible: group 13 leads to report 3, and report 3 to
    // this file.
    soubor.SetTiskovaSestavaID(QStringLiteral("3"));
    // The order matters: first the file's row, then its content, then the link to the document.
    // The new ids are left in soubor, where the checks below read them.
    ASSERT_TRUE(QueryCreateSouborDB(&soubor));
    ASSERT_TRUE(QueryCreateSouborFS(&soubor));
    ASSERT_TRUE(QueryCreatePriloha(Variant(d.DbId()), tpMain, &soubor));
    // The Query calls have no commit flag, unlike the small updates further down, so the test
    // commits for them.
    Commit();
    TSpis s;
    s.SetDbId(903);
    TDokument novy;
    novy.SetTiskovaSkupinaID(13);
    EXPECT_TRUE(OpakovanyTiskDokumentu(&s, &novy));
    EXPECT_EQ(novy.RozlisovaciKlic(), QStringLiteral("druhy"));

    // The body exists now, with its stored file; the attachments are read with their content.
    TEspisSoubor telo;
    ASSERT_TRUE(ExistujeTeloDokumentu(d.DbId(), &telo));
    EXPECT_EQ(telo.FsDbId(), soubor.FsDbId());
    EXPECT_EQ(telo.PrilohaDbId(), soubor.PrilohaDbId());
    EXPECT_EQ(telo.NazevFS(), soubor.NazevFS());
    // The lookup brings ids and names but no content, hence size 0; the attachment loader below
    // reads the bytes when its flag is true.
    EXPECT_EQ(telo.Velikost(), 0);
    ASSERT_TRUE(NactiPrilohyDokumentuDB(&d, true));
    ASSERT_EQ(d.Soubory()->Count(), 1);
    EXPECT_EQ(d.Soubory()->Items(0)->TypPrilohy(), tpMain);
    EXPECT_EQ(d.Soubory()->Items(0)->ObsahSouboru(), QByteArray("%PDF-1.4 tělo"));
    // A miss must not clear telo: the rename below still uses the attachment id found before.
    EXPECT_FALSE(ExistujeTeloDokumentu(2, &telo));

    // The small updates with their own commit.
    telo.SetNazev(QStringLiteral("přejmenováno.pdf"));
    EXPECT_TRUE(AktualizujNazevPrilohyDokumentuDB(&telo, true));
    EXPECT_EQ(DbValue(QStringLiteral("SELECT espis_file_name FROM espis_priloha WHERE priloha_id = %1")
                          .arg(telo.PrilohaDbId())),
              QStringLiteral("přejmenováno.pdf"));
    telo.SetNazev(QString());
    // An empty name is refused.
    EXPECT_FALSE(AktualizujNazevPrilohyDokumentuDB(&telo, true));
    // The signer's person id is not an argument; the call adds 1002 itself.
    EXPECT_TRUE(UlozPodpisSouboru(soubor.FsDbId(), QStringLiteral("CN=Petr Svoboda"), Variant(QString()), true));
    EXPECT_EQ(DbValue(QStringLiteral("SELECT certname || ' ' || podepsal_per_id FROM fs_soubor_podpis WHERE "
                                     "soubor_fs_id = %1").arg(soubor.FsDbId())),
              QStringLiteral("CN=Petr Svoboda 1002"));
    EXPECT_FALSE(UlozPodpisSouboru(-1, QStringLiteral("x"), Variant(QString()), true));
    EXPECT_TRUE(DokumentNastavElektronickyPodepsan(d.DbId(), true, true));
    EXPECT_EQ(DbValue(QStringLiteral("SELECT elektronicky_podepsano FROM espis_dokument WHERE dokument_id = %1")
                          .arg(d.DbId())),
              QStringLiteral("1"));
    // The document was created without a mark; the call takes it from case file 903, where the
    // document lies.
    EXPECT_TRUE(DoplnSpisovouZnackuDokumentuDB(d.DbId(), true));
    EXPECT_EQ(DbValue(QStringLiteral("SELECT spisova_znacka FROM espis_dokument WHERE dokument_id = %1").arg(d.DbId())),
              QStringLiteral("MU-2026/0903"));
    EXPECT_FALSE(DoplnSpisovouZnackuDokumentuDB(-1, true));
}

TEST_F(RecordsLoading, DeliveryAndDispatchParameters)
{
    TZasilka z;
    EXPECT_FALSE(DoruceniNactiParametryZasilky(-1, &z));
    EXPECT_FALSE(VypraveniNactiParametryZasilky(-1, &z));
    // Preset delivery values prove that loading a dispatch clears the delivery side: 55 becomes -1
    // and 45000 the null date. A reused object thus never mixes the two directions.
    z.SetDoruceniDbId(55);
    z.SetDoruceniDatum(45000);
    ASSERT_TRUE(VypraveniNactiParametryZasilky(1, &z));
    EXPECT_EQ(z.VypraveniDbId(), 1);
    EXPECT_EQ(z.VypraveniHodnotaID(), QStringLiteral("00000004"));
    EXPECT_EQ(z.VypraveniStav(), QStringLiteral("Předáno výpravně"));
    EXPECT_EQ(z.DoruceniDbId(), -1);
    EXPECT_EQ(z.DoruceniDatum(), cNullDateTime);

    // One dispatch with its document and addressee; the kind is always "own with dispatch".
    TDokument d;
    TSubjekt s;
    TZasilka v;
    v.SetVypraveniDbId(1);
    ASSERT_TRUE(NactiParametryVypraveni(&d, &s, &v));
    EXPECT_EQ(d.DbId(), 1);
    EXPECT_EQ(d.Druh(), ddVlastniSVypravenim);
    // The state comes as the service's text here, not as the enum that the full document load
    // gives.
    EXPECT_EQ(d.StavDokumentuEspis(), QStringLiteral("nevyrizen"));
    EXPECT_EQ(s.Jmeno(), QStringLiteral("Tomáš"));
    EXPECT_EQ(s.AdrElKontakt(), QStringLiteral("tomas.cerny@example.cz"));
    EXPECT_EQ(v.ZpusobManipulaceAsString(), QStringLiteral("Doporucene"));
    EXPECT_EQ(v.VypravnaZkratka(), QStringLiteral("POD"));
    TDokument prazdny;
    TZasilka bez;
    // Without a dispatch id there is nothing to look up, even though s is still filled from the
    // call before.
    EXPECT_FALSE(NactiParametryVypraveni(&prazdny, &s, &bez));
}

} // namespace
