// Changes of existing records against zephro-server and its records service: a document's change
// lands in both or in neither, hand-overs go only to a person the records service knows and only
// in the logged-in person's name, a body is stored, found and replaced in place, an attachment is
// added and counted, and a new dispatch is prepared when the manner of sending changes.
#include "RecordsServerSupport.h"

#include "program/records/SpisovkaDm.h"
#include "program/records/SpisovkaDrzeni.h"
#include "program/records/SpisovkaEspisCore.h"
#include "program/records/SpisovkaEspisRequests.h"
#include "program/records/SpisovkaNacitani.h"
#include "program/records/SpisovkaTelo.h"
#include "program/records/SpisovkaZmeny.h"
#include "program/records/uSpisovka.h"
#include "program/records/SpisovkaDbZapis.h"
#include "program/records/SpisovkaDbZapisSoubory.h"
#include "program/startup/dm.h"
#include "program/startup/uDef.h"

#include "platform/Streams.h"

#include <gtest/gtest.h>

#include <memory>

using namespace recordstest;

namespace {

QString ChangesEspisDb()
{
    return RecordsServer().Folder() + QStringLiteral("/zephro-espis.db");
}

class RecordsChanges : public TRecordsServerTest
{
protected:
    void SetUp() override
    {
        TRecordsServerTest::SetUp();
        SpisovkaLastError.clear();
    }
    void TearDown() override
    {
        if (QFile::exists(ChangesEspisDb())) {
            EXPECT_EQ(ExecSql(ChangesEspisDb(), QStringLiteral("UPDATE espis_nastaveni SET rezim = ''")), QString());
        }
        TRecordsServerTest::TearDown();
    }

    // A free own document of the program owned by "svoboda" (the logged-in person 1002), stored and
    // committed in the database and, with aVEspis, registered in the records service.
    static std::unique_ptr<TDokument> NewDocument(const QString &Name, bool aVEspis,
                                                  TDruhDokumentu Druh = ddVlastni, bool Drzeni = true)
    {
        auto d = std::make_unique<TDokument>();
        d->SetDruh(Druh);
        d->SetStavDokumentu(dsNevyrizen);
        d->SetStavDokumentuEspis(QStringLiteral("nevyrizen"));
        d->SetDrzeniZephrem(Drzeni);
        d->SetVolnyDokument(true);
        d->SetZdrojID(QStringLiteral("orkzep"));
        d->SetHodnotaID(VratHodnotaID());
        d->SetNazev(Name);
        d->SetNazevEspis(Name);
        d->SetPopis(QStringLiteral("Změny dokumentu"));
        d->SetDatumVytvoreni(EncodeDateTime(2026, 12, 17, 9, 0, 0, 0));
        d->SetPocetListu(3);
        d->NastavKompletVlastniKdo(1002, QStringLiteral("svoboda"));
        d->NastavKompletProvedlKdo(1002, QStringLiteral("svoboda"));
        if (d->HodnotaID().isEmpty() || !QueryCreateDokument(d.get()))
            return nullptr;
        if (aVEspis) {
            TSubjekt nikdo;
            TZasilka zadna;
            TSpisovkaDm q;
            if (FastEDocCreateDokument(q.dm->smExec, d.get(), &nikdo, &zadna) != 0) {
                RollBack();
                return nullptr;
            }
        }
        Commit();
        return d;
    }

    static QString EspisProfile(const TDokument *d)
    {
        return QueryValue(ChangesEspisDb(), QStringLiteral("SELECT profil FROM espis_dokument WHERE hodnota_id = '%1'")
                                                .arg(d->HodnotaID()))
            .value_or(QStringLiteral("?"));
    }

    static void Fill(TEspisSoubor &s, const QByteArray &Data, const QString &Name)
    {
        TMemoryStream m;
        StrToStream(Data, &m);
        s.LoadFromStream(&m, Name);
    }
};

TEST_F(RecordsChanges, ADocumentChangeLandsInTheDatabaseAndTheRecordsServiceOrInNeither)
{
    auto d = NewDocument(QStringLiteral("Výzva k doplnění"), true);
    ASSERT_TRUE(d) << SpisovkaLastError.toStdString() << TamsoLastQueryError.toStdString();
    const QString Where = QStringLiteral(" FROM espis_dokument WHERE dokument_id = %1").arg(d->DbId());

    // The performer already owns the free document: no hand-over, both halves written.
    d->SetNazev(QStringLiteral("Výzva k doplnění podkladů"));
    d->SetNazevEspis(QStringLiteral("Výzva k doplnění podkladů"));
    ASSERT_TRUE(UlozZmenyDokumentu(d.get(), true)) << SpisovkaLastError.toStdString();
    EXPECT_EQ(DbValue(QStringLiteral("SELECT dokument_nazev") + Where), QStringLiteral("Výzva k doplnění podkladů"));
    EXPECT_TRUE(EspisProfile(d.get()).contains(QStringLiteral("Výzva k doplnění podkladů")));

    // The records service is out: the database keeps the old name, the reason is the service's.
    ASSERT_EQ(ExecSql(ChangesEspisDb(), QStringLiteral("UPDATE espis_nastaveni SET rezim = 'vypadek'")), QString());
    d->SetNazev(QStringLiteral("Nikam"));
    d->SetNazevEspis(QStringLiteral("Nikam"));
    EXPECT_FALSE(UlozZmenyDokumentu(d.get(), true));
    EXPECT_EQ(SpisovkaLastError, cEspisTextVypadek);
    EXPECT_EQ(DbValue(QStringLiteral("SELECT dokument_nazev") + Where), QStringLiteral("Výzva k doplnění podkladů"));
    ASSERT_EQ(ExecSql(ChangesEspisDb(), QStringLiteral("UPDATE espis_nastaveni SET rezim = ''")), QString());

    // Without aDoCommit the writes wait for the caller, whose rollback undoes them.
    d->SetPocetListu(7);
    ASSERT_TRUE(UlozZmenyDokumentuDB(d.get(), false));
    RollBack();
    EXPECT_EQ(DbValue(QStringLiteral("SELECT pocet_listu") + Where), QStringLiteral("3"));

    // The sheet count after printing: unchanged and not forced writes nothing; a new count goes to both.
    EXPECT_TRUE(AktualizujPocetListuDokumentu(d->DbId(), 3, 1002, false, true)) << SpisovkaLastError.toStdString();
    EXPECT_TRUE(AktualizujPocetListuDokumentu(d->DbId(), 5, 1002, false, true)) << SpisovkaLastError.toStdString();
    EXPECT_EQ(DbValue(QStringLiteral("SELECT pocet_listu") + Where), QStringLiteral("5"));
    EXPECT_FALSE(AktualizujPocetListuDokumentu(999999, 5, cSpsAdminPerID, false, true));
    EXPECT_EQ(SpisovkaLastError, QStringLiteral("Nepodařilo se načíst parametry dokumentu [dokument_id=999999]!"));

    // The program's own document type.
    ASSERT_TRUE(NastavTypDokumentuZephro(d.get(), cSpsAdminPerID, true)) << SpisovkaLastError.toStdString();
    EXPECT_EQ(DbValue(QStringLiteral("SELECT dokument_typ_id") + Where), QStringLiteral("1"));
    EXPECT_EQ(d->ProvedlKdoPerID(), 1002);
}

TEST_F(RecordsChanges, HandOverGoesOnlyToAPersonOfTheRecordsServiceAndInTheCallersName)
{
    auto d = NewDocument(QStringLiteral("K předání kolegyni"), true);
    ASSERT_TRUE(d) << SpisovkaLastError.toStdString() << TamsoLastQueryError.toStdString();
    const QString Where = QStringLiteral(" FROM espis_dokument WHERE dokument_id = %1").arg(d->DbId());

    // A person without a records-service account: refused with a cause, nothing changes.
    const QString bezUctu = ZmenitZpracovateleDokumentu(d->DbId(), 1003, cSpsAdminPerID, true);
    EXPECT_FALSE(bezUctu.isEmpty());
    EXPECT_EQ(DbValue(QStringLiteral("SELECT vlastni_kdo") + Where), QStringLiteral("svoboda"));

    // In another person's name: the server refuses, and the transaction is rolled back.
    EXPECT_THROW(ZmenitZpracovateleDokumentu(d->DbId(), 1001, 1001, true), ESpisovka);
    EXPECT_TRUE(SpisovkaLastError.contains(QStringLiteral("PREDAL_KDO_PER_ID"))) << SpisovkaLastError.toStdString();
    EXPECT_EQ(DbValue(QStringLiteral("SELECT vlastni_kdo") + Where), QStringLiteral("svoboda"));

    // In the administrator's name, as the ownership rules hand over: the database records the
    // logged-in person as the one who handed over, the records service gets the new owner.
    EXPECT_EQ(ZmenitZpracovateleDokumentu(d->DbId(), 1001, cSpsAdminPerID, true), QString());
    EXPECT_EQ(DbValue(QStringLiteral("SELECT vlastni_kdo || ' ' || vlastni_kdo_id || ' ' || predal_kdo_per_id") + Where),
              QStringLiteral("dvorakova 1001 1002"));
    EXPECT_EQ(QueryValue(ChangesEspisDb(), QStringLiteral("SELECT vlastni_kdo FROM espis_dokument WHERE hodnota_id = '%1'")
                                               .arg(d->HodnotaID())),
              QStringLiteral("dvorakova"));

    // The same owner again: nothing is sent; the holding follows the document's own flag.
    EXPECT_TRUE(AktualizujVlastnikaDokumentu(d->DbId(), 1001, true)) << SpisovkaLastError.toStdString();
    EXPECT_TRUE(DokumentVDrzeniZephra(d->DbId()));
    EXPECT_FALSE(AktualizujVlastnikaDokumentu(999999, 1001, true));
    EXPECT_EQ(SpisovkaLastError, QStringLiteral("Nepodařilo se načíst parametry dokumentu [dokument_id=999999]!"));

    // The unattended special account hands over to the records-service administrator instead.
    EXPECT_EQ(ZmenitZpracovateleDokumentu(d->DbId(), cSpecialniUcetPerID, cSpsAdminPerID, true), QString());
    EXPECT_EQ(DbValue(QStringLiteral("SELECT vlastni_kdo || ' ' || vlastni_kdo_id") + Where),
              QStringLiteral("spsadmin 1003110"));

    // A records-service refusal of the document's hand-over keeps its own text after the prefix.
    ASSERT_EQ(ExecSql(ChangesEspisDb(), QStringLiteral("UPDATE espis_nastaveni SET rezim = 'vypadek'")), QString());
    EXPECT_EQ(ZmenitZpracovateleDokumentu(d->DbId(), 1002, cSpsAdminPerID, true),
              QStringLiteral("Nepodařilo se změnit zpracovatele dokumentu!\r\n") + cEspisTextVypadek);
    EXPECT_EQ(DbValue(QStringLiteral("SELECT vlastni_kdo") + Where), QStringLiteral("spsadmin"));
}

TEST_F(RecordsChanges, ACaseFileIsHandedOverOnlyWhileOpenAndHeld)
{
    // The demo case file 1 is held and open; a closed copy of it is refused with its state.
    ASSERT_EQ(ExecSql(RecordsServer().DatabasePath(),
                      QStringLiteral("INSERT INTO espis_spis (spis_id, zdroj_id, hodnota_id, drzeni_zephrem, spis_nazev, "
                                     "spis_stav_id, vlastni_kdo, vlastni_kdo_id, vlozil_user_id, vlozeno) VALUES "
                                     "(950, 'orkzep', 'Z950', 1, 'Vyřízený spis', 2, 'svoboda', 1002, 0, "
                                     "'2026-01-01 00:00:00'), (951, 'orkzep', 'Z951', 0, 'Cizí spis', 1, 'svoboda', "
                                     "1002, 0, '2026-01-01 00:00:00')")),
              QString());
    const QString vyrizeny = ZmenitZpracovateleSpisu(950, 1001, cSpsAdminPerID, true);
    EXPECT_TRUE(vyrizeny.startsWith(QStringLiteral("Spis \"Vyřízený spis\" nelze předat ke zpracování jiné osobě, "
                                                   "protože je ve stavu \"")))
        << vyrizeny.toStdString();
    EXPECT_EQ(ZmenitZpracovateleSpisu(951, 1001, cSpsAdminPerID, true),
              QStringLiteral("Spis \"Cizí spis\" nelze předat ke zpracování jiné osobě, protože není v držení Zephra."));
    EXPECT_EQ(ZmenitZpracovateleSpisu(-1, 1001, cSpsAdminPerID, true), QStringLiteral("Neplatné id spisu [-1]!"));
    EXPECT_EQ(ZmenitZpracovateleSpisu(9999, 1001, cSpsAdminPerID, true),
              QStringLiteral("Nepodařilo se načíst parametry spisu [9999]!"));
    EXPECT_TRUE(SpisVDrzeniZephra(950));
    EXPECT_FALSE(SpisVDrzeniZephra(951));
    EXPECT_FALSE(SpisVDrzeniZephra(9999));
    EXPECT_EQ(DbValue(QStringLiteral("SELECT group_concat(vlastni_kdo) FROM espis_spis WHERE spis_id IN (950, 951)")),
              QStringLiteral("svoboda,svoboda"));

    // A document follows its case file: held itself, but filed in one the program does not hold.
    auto d = NewDocument(QStringLiteral("Ve spisu cizím"), true);
    ASSERT_TRUE(d);
    EXPECT_TRUE(DokumentVDrzeniZephra(d->DbId()));
    ASSERT_EQ(ExecSql(RecordsServer().DatabasePath(),
                      QStringLiteral("INSERT INTO espis_spis (spis_id, drzeni_zephrem, spis_nazev, vlozil_user_id, "
                                     "vlozeno) VALUES (952, 1, 'Předaný jinam', 0, '2026-01-01 00:00:00'); "
                                     "INSERT INTO espis_spis_dokument (spis_id, dokument_id, poradi_dokumentu_ve_spisu, "
                                     "existuje_v_espis) VALUES (952, %1, 1, 0); "
                                     "UPDATE espis_spis SET drzeni_zephrem = 0 WHERE spis_id = 952")
                          .arg(d->DbId())),
              QString());
    EXPECT_FALSE(DokumentVDrzeniZephra(d->DbId()));
    EXPECT_FALSE(DokumentVDrzeniZephra(999999));

    // The same owner is handed the case file again only when asked to: with the records service
    // out, only the forced hand-over fails, and with its own text.
    ASSERT_EQ(ExecSql(RecordsServer().DatabasePath(),
                      QStringLiteral("INSERT INTO espis_spis (spis_id, zdroj_id, hodnota_id, drzeni_zephrem, spis_nazev, "
                                     "spis_stav_id, vlastni_kdo, vlastni_kdo_id, vlozil_user_id, vlozeno) VALUES "
                                     "(953, 'orkzep', 'Z953', 1, 'Otevřený spis', 1, 'svoboda', 1002, 0, "
                                     "'2026-01-01 00:00:00')")),
              QString());
    auto veSpisu = NewDocument(QStringLiteral("Ve spisu otevřeném"), false);
    ASSERT_TRUE(veSpisu);
    ASSERT_EQ(ExecSql(RecordsServer().DatabasePath(),
                      QStringLiteral("INSERT INTO espis_spis_dokument (spis_id, dokument_id, poradi_dokumentu_ve_spisu, "
                                     "existuje_v_espis) VALUES (953, %1, 1, 0)")
                          .arg(veSpisu->DbId())),
              QString());
    TSpis otevreny;
    otevreny.SetDbId(953);
    ASSERT_TRUE(NactiParametrySpisuPodleDbId(&otevreny, false, false, false));
    ASSERT_EQ(ExecSql(ChangesEspisDb(), QStringLiteral("UPDATE espis_nastaveni SET rezim = 'vypadek'")), QString());
    EXPECT_TRUE(AktualizujVlastnikaSpisu_Spis(&otevreny, 1002, false));
    EXPECT_FALSE(AktualizujVlastnikaSpisu_Spis(&otevreny, 1002, true));
    EXPECT_EQ(SpisovkaLastError, QStringLiteral("Nepodařilo se změnit zpracovatele spisu!"));
    EXPECT_EQ(DbValue(QStringLiteral("SELECT predal_kdo_per_id IS NULL FROM espis_spis WHERE spis_id = 953")),
              QStringLiteral("1"));
}

TEST_F(RecordsChanges, ABodyIsStoredFoundAndReplacedInPlace)
{
    auto d = NewDocument(QStringLiteral("Rozhodnutí s tělem"), true);
    ASSERT_TRUE(d) << SpisovkaLastError.toStdString() << TamsoLastQueryError.toStdString();

    TEspisSoubor telo;
    Fill(telo, QByteArray("%PDF-1.4 první verze"), QStringLiteral("rozhodnuti.pdf"));
    // Printed by a colleague: the free document is first handed over to her.
    telo.SetProvedlKdoPerID(1001);
    ASSERT_TRUE(VlozTeloDokumentu(d->DbId(), &telo, true)) << SpisovkaLastError.toStdString();
    EXPECT_EQ(SpisovkaLastError, QString());
    EXPECT_EQ(DbValue(QStringLiteral("SELECT vlastni_kdo FROM espis_dokument WHERE dokument_id = %1").arg(d->DbId())),
              QStringLiteral("dvorakova"));
    EXPECT_GT(telo.FsDbId(), 0);
    EXPECT_EQ(telo.ZdrojID(), QStringLiteral("orkzep"));
    EXPECT_FALSE(telo.HodnotaID().isEmpty());

    TEspisSoubor nalezene;
    ASSERT_TRUE(ExistujeTeloDokumentu(d->DbId(), &nalezene));
    EXPECT_EQ(nalezene.FsDbId(), telo.FsDbId());
    EXPECT_EQ(nalezene.HodnotaID(), telo.HodnotaID());
    const QString Fs = QStringLiteral(" FROM fs_soubor WHERE soubor_fs_id = %1").arg(telo.FsDbId());
    EXPECT_EQ(DbValue(QStringLiteral("SELECT hash_souboru") + Fs), telo.Hash());
    EXPECT_EQ(DbValue(QStringLiteral("SELECT mime_type") + Fs), cPdfMimeType);
    EXPECT_EQ(DbValue(QStringLiteral("SELECT count(*) FROM espis_priloha WHERE priloha_typ_id = 1 AND dokument_id = %1")
                          .arg(d->DbId())),
              QStringLiteral("1"));
    // The records service holds the file as the document's main file.
    EXPECT_EQ(QueryValue(ChangesEspisDb(), QStringLiteral("SELECT count(*) FROM espis_dokument_soubor WHERE "
                                                          "dokument_hodnota_id = '%1' AND soubor_hodnota_id = '%2'")
                                               .arg(d->HodnotaID(), telo.HodnotaID())),
              QStringLiteral("1"));

    // Another file type is refused with both extensions, and nothing changes.
    TEspisSoubor word;
    Fill(word, QByteArray("PK docx"), QStringLiteral("rozhodnuti.docx"));
    EXPECT_FALSE(AktualizujTeloDokumentu(d->DbId(), &word, true));
    EXPECT_EQ(SpisovkaLastError,
              QStringLiteral("Nesouhlasí typ souboru (typ=.docx != typ=.pdf) dokumentu (DokumentDbId=%1)!").arg(d->DbId()));

    // The new content replaces the stored one in place; the sheet count goes back to 0 in both.
    TEspisSoubor nove;
    Fill(nove, QByteArray("%PDF-1.4 druhá verze, delší"), QStringLiteral("rozhodnuti.pdf"));
    nove.SetProvedlKdoPerID(cSpsAdminPerID);
    ASSERT_TRUE(AktualizujTeloDokumentu(d->DbId(), &nove, true)) << SpisovkaLastError.toStdString();
    EXPECT_EQ(DbValue(QStringLiteral("SELECT hash_souboru") + Fs), nove.Hash());
    EXPECT_NE(nove.Hash(), telo.Hash());
    EXPECT_EQ(DbValue(QStringLiteral("SELECT pocet_listu FROM espis_dokument WHERE dokument_id = %1").arg(d->DbId())),
              QStringLiteral("0"));
    EXPECT_EQ(QueryValue(ChangesEspisDb(), QStringLiteral("SELECT max(verze) FROM espis_soubor_verze WHERE hodnota_id = '%1'")
                                               .arg(telo.HodnotaID())),
              QStringLiteral("2"));
    EXPECT_TRUE(ExistujeTeloDokumentu(d->DbId(), &nalezene));
    EXPECT_EQ(nalezene.FsDbId(), telo.FsDbId());

    // Without a body there is nothing to replace.
    auto prazdny = NewDocument(QStringLiteral("Bez těla"), false);
    ASSERT_TRUE(prazdny);
    EXPECT_FALSE(AktualizujTeloDokumentu(prazdny->DbId(), &nove, true));
    EXPECT_EQ(SpisovkaLastError, QStringLiteral("Tělo dokumentu(dokument_id=%1) nebylo nalezeno!").arg(prazdny->DbId()));
}

TEST_F(RecordsChanges, ABodyTheRecordsServiceMissedIsKeptInTheDatabaseButReportedAsAFailure)
{
    auto d = NewDocument(QStringLiteral("Rozhodnutí při výpadku"), true);
    ASSERT_TRUE(d) << SpisovkaLastError.toStdString() << TamsoLastQueryError.toStdString();
    ASSERT_EQ(ExecSql(ChangesEspisDb(), QStringLiteral("UPDATE espis_nastaveni SET rezim = 'vypadek'")), QString());

    TEspisSoubor telo;
    Fill(telo, QByteArray("%PDF-1.4 tělo při výpadku"), QStringLiteral("rozhodnuti.pdf"));
    telo.SetProvedlKdoPerID(cSpsAdminPerID);
    EXPECT_FALSE(VlozTeloDokumentu(d->DbId(), &telo, true));
    EXPECT_EQ(SpisovkaLastError, QStringLiteral("Chyba nahravani souboru \"%1\"(soubor_fs_id=%2) dokumentu(dokument_id=%3) do ESPIS!")
                                     .arg(telo.ZdrojID() + telo.HodnotaID())
                                     .arg(telo.FsDbId())
                                     .arg(d->DbId()));
    // The database steps ran and were committed: a later rollback keeps them.
    RollBack();
    TEspisSoubor nalezene;
    ASSERT_TRUE(ExistujeTeloDokumentu(d->DbId(), &nalezene));
    EXPECT_EQ(nalezene.FsDbId(), telo.FsDbId());
    EXPECT_EQ(DbValue(QStringLiteral("SELECT count(*) FROM espis_priloha WHERE priloha_typ_id = 1 AND dokument_id = %1")
                          .arg(d->DbId())),
              QStringLiteral("1"));
    EXPECT_EQ(QueryValue(ChangesEspisDb(), QStringLiteral("SELECT count(*) FROM espis_dokument_soubor WHERE "
                                                          "dokument_hodnota_id = '%1'")
                                               .arg(d->HodnotaID())),
              QStringLiteral("0"));

    // Not sent on purpose, the body is no failure even with the service out.
    auto jen = NewDocument(QStringLiteral("Jen v databázi"), false);
    ASSERT_TRUE(jen);
    TEspisSoubor druhe;
    Fill(druhe, QByteArray("%PDF-1.4 jen v databázi"), QStringLiteral("dopis.pdf"));
    druhe.SetProvedlKdoPerID(cSpsAdminPerID);
    EXPECT_TRUE(VlozTeloDokumentu(jen->DbId(), &druhe, false));
}

TEST_F(RecordsChanges, AnAttachmentIsAddedAndCounted)
{
    auto d = NewDocument(QStringLiteral("Dopis s přílohou"), false);
    ASSERT_TRUE(d) << SpisovkaLastError.toStdString() << TamsoLastQueryError.toStdString();

    // A body kept only in the database says so, and still counts.
    TEspisSoubor telo;
    Fill(telo, QByteArray("%PDF-1.4 dopis"), QStringLiteral("dopis.pdf"));
    telo.SetProvedlKdoPerID(cSpsAdminPerID);
    EXPECT_TRUE(VlozTeloDokumentu(d->DbId(), &telo, false));
    EXPECT_TRUE(SpisovkaLastError.contains(QStringLiteral("přidáno bez UID z ESPISu (doESPIS=FALSE)")))
        << SpisovkaLastError.toStdString();

    TEspisSoubor priloha;
    Fill(priloha, QByteArray("seznam příloh"), QStringLiteral("seznam.txt"));
    ASSERT_TRUE(VlozSouborDoDBaFS(&priloha, false));
    ASSERT_TRUE(PrilozSouborKDokumentuDB(d->DbId(), &priloha, false, tpEnclosure));
    ASSERT_TRUE(AktualizujPocetPrilohDokumentu(d->DbId(), cSpsAdminPerID, true, false));
    EXPECT_EQ(DbValue(QStringLiteral("SELECT count(*) FROM espis_priloha WHERE dokument_id = %1").arg(d->DbId())),
              QStringLiteral("2"));
    EXPECT_GT(priloha.PrilohaDbId(), 0);

    // Removing it takes the attachment and its file.
    ASSERT_TRUE(OdeberSouborOdDokumentuDB(priloha.PrilohaDbId(), true));
    EXPECT_EQ(DbValue(QStringLiteral("SELECT count(*) FROM espis_priloha WHERE dokument_id = %1").arg(d->DbId())),
              QStringLiteral("1"));
    EXPECT_EQ(DbValue(QStringLiteral("SELECT count(*) FROM fs_soubor WHERE soubor_fs_id = %1").arg(priloha.FsDbId())),
              QStringLiteral("0"));
    EXPECT_FALSE(OdeberSouborOdDokumentuDB(-1, true));
}

TEST_F(RecordsChanges, ANewDispatchIsPreparedWhenTheMannerChanges)
{
    auto d = NewDocument(QStringLiteral("Rozhodnutí k odeslání"), false, ddVlastniSVypravenim);
    ASSERT_TRUE(d) << SpisovkaLastError.toStdString() << TamsoLastQueryError.toStdString();
    TSubjekt adresat;
    adresat.SetTypSubjektu(tsFyzicka);
    adresat.SetJmeno(QStringLiteral("Tomáš"));
    adresat.SetPrijmeni(QStringLiteral("Černý"));
    TZasilka zasilka;
    zasilka.SetZpusobManipulaceAsString(QStringLiteral("Doporucene"));
    zasilka.SetDruhZasilky(QStringLiteral("Listovni"));
    zasilka.SetVypraveniZdrojID(QStringLiteral("orkzep"));
    zasilka.SetVypraveniHodnotaID(QStringLiteral("V-ODESLANE"));
    zasilka.SetVypraveniPredanoVypravne(true);
    zasilka.SetVypraveniDatum(cNullDateTime);
    zasilka.SetVypraveniStavId(2);
    ASSERT_TRUE(QueryCreateParametryVypraveni(d->DbId(), &adresat, &zasilka));
    Commit();

    EXPECT_EQ(VytvorNoveVypraveni(d->DbId(), QStringLiteral("Osobne"), QString(), QString(), QString(),
                                  QStringLiteral("POD"), nullptr),
              QString());
    const QString Novy = QStringLiteral(" FROM espis_vypraveni WHERE dokument_id = %1 ORDER BY vypraveni_id DESC LIMIT 1")
                             .arg(d->DbId());
    EXPECT_EQ(DbValue(QStringLiteral("SELECT count(*) FROM espis_vypraveni WHERE dokument_id = %1").arg(d->DbId())),
              QStringLiteral("2"));
    EXPECT_EQ(DbValue(QStringLiteral("SELECT espis_zas_zpusob_manipulace || ' ' || espis_zas_druh_zasilky || ' ' || "
                                     "vypraveni_stav_id || ' ' || predano_vypravne || ' ' || vypravna_zkratka || ' [' || "
                                     "coalesce(vypraveni_hodnotaid, '') || ']'") +
                          Novy),
              QStringLiteral("Osobne Listovni 1 0 POD []"));

    // A document the program does not hold gets no new dispatch, and nothing is left pending.
    auto cizi = NewDocument(QStringLiteral("Nedržený"), false, ddVlastniSVypravenim, false);
    ASSERT_TRUE(cizi);
    ASSERT_TRUE(QueryCreateParametryVypraveni(cizi->DbId(), &adresat, &zasilka));
    Commit();
    EXPECT_EQ(VytvorNoveVypraveni(cizi->DbId(), QStringLiteral("Osobne"), QString(), QString(), QString(), QString(),
                                  nullptr),
              QStringLiteral("Nelze vytvořit vypravení, protože dokument \"Nedržený\" není v držení Zephra."));
    EXPECT_EQ(DbValue(QStringLiteral("SELECT count(*) FROM espis_vypraveni WHERE dokument_id = %1").arg(cizi->DbId())),
              QStringLiteral("1"));
    EXPECT_EQ(VytvorNoveVypraveni(-1, QString(), QString(), QString(), QString(), QString(), nullptr),
              QStringLiteral("Neplatné id dokumentu [-1]!"));
}

TEST_F(RecordsChanges, DispatchAndDeliveryChangesReachBothUntilTheDispatchOfficeHasThem)
{
    // An own document with a dispatch, registered with it in the records service.
    auto d = NewDocument(QStringLiteral("Rozhodnutí poštou"), false, ddVlastniSVypravenim);
    ASSERT_TRUE(d) << SpisovkaLastError.toStdString() << TamsoLastQueryError.toStdString();
    TSubjekt adresat;
    adresat.SetTypSubjektu(tsFyzicka);
    adresat.SetJmeno(QStringLiteral("Anna"));
    adresat.SetPrijmeni(QStringLiteral("Horáková"));
    TZasilka zasilka;
    zasilka.SetZpusobManipulaceAsEnum(zmPosta);
    zasilka.SetVypraveniZdrojID(QStringLiteral("orkzep"));
    zasilka.SetVypraveniHodnotaID(VratHodnotaID());
    zasilka.SetVypraveniDatum(cNullDateTime);
    {
        TSpisovkaDm q;
        ASSERT_EQ(FastEDocCreateDokument(q.dm->smExec, d.get(), &adresat, &zasilka), 0) << SpisovkaLastError.toStdString();
    }
    zasilka.SetZasilkaBarcode(QStringLiteral("orkzep") + zasilka.VypraveniHodnotaID());
    ASSERT_TRUE(QueryCreateParametryVypraveni(d->DbId(), &adresat, &zasilka));
    Commit();
    const QString Where = QStringLiteral(" FROM espis_vypraveni WHERE vypraveni_id = %1").arg(zasilka.VypraveniDbId());
    const QString Service = QStringLiteral("SELECT xml FROM espis_vypraveni WHERE hodnota_id = '%1'")
                                .arg(zasilka.VypraveniHodnotaID());

    // A new surname: both have it, and a dispatch without a date is sent with today's.
    adresat.SetPrijmeni(QStringLiteral("Horáková-Nová"));
    ASSERT_TRUE(UlozZmenyParametruVypraveni(d.get(), &adresat, &zasilka, true)) << SpisovkaLastError.toStdString();
    EXPECT_EQ(DbValue(QStringLiteral("SELECT espis_subj_prijm") + Where), QStringLiteral("Horáková-Nová"));
    EXPECT_TRUE(QueryValue(ChangesEspisDb(), Service).value_or(QString()).contains(QStringLiteral("Horáková-Nová")));
    EXPECT_GT(zasilka.VypraveniDatum(), EncodeDateTime(2000, 1, 1, 0, 0, 0, 0));

    // The records service is out: its half rolls the database change back as well.
    ASSERT_EQ(ExecSql(ChangesEspisDb(), QStringLiteral("UPDATE espis_nastaveni SET rezim = 'vypadek'")), QString());
    adresat.SetPrijmeni(QStringLiteral("Jinak"));
    EXPECT_FALSE(UlozZmenyParametruVypraveni(d.get(), &adresat, &zasilka, true));
    EXPECT_EQ(SpisovkaLastError, cEspisTextVypadek);
    EXPECT_EQ(DbValue(QStringLiteral("SELECT espis_subj_prijm") + Where), QStringLiteral("Horáková-Nová"));
    ASSERT_EQ(ExecSql(ChangesEspisDb(), QStringLiteral("UPDATE espis_nastaveni SET rezim = ''")), QString());

    // Handed to the dispatch office: refused before anything is written.
    zasilka.SetVypraveniPredanoVypravne(true);
    EXPECT_FALSE(UlozZmenyParametruVypraveni(d.get(), &adresat, &zasilka, true));
    EXPECT_EQ(DbValue(QStringLiteral("SELECT espis_subj_prijm") + Where), QStringLiteral("Horáková-Nová"));

    // A delivery without a bar code is saved in the database only.
    auto prijaty = NewDocument(QStringLiteral("Žádost o přezkum"), false, ddDoruceny);
    ASSERT_TRUE(prijaty);
    prijaty->NastavKompletProvedlKdo(cSpsAdminPerID, cSpsAdminUser);
    TSubjekt odesilatel;
    odesilatel.SetTypSubjektu(tsFyzicka);
    odesilatel.SetPrijmeni(QStringLiteral("Černý"));
    TZasilka doruceni;
    doruceni.SetDoruceniDatum(EncodeDateTime(2026, 12, 1, 0, 0, 0, 0));
    ASSERT_TRUE(QueryCreateParametryDoruceni(prijaty->DbId(), &odesilatel, &doruceni));
    Commit();
    odesilatel.SetPrijmeni(QStringLiteral("Černá"));
    EXPECT_TRUE(UlozZmenyParametruDoruceni(prijaty.get(), &odesilatel, &doruceni, true)) << SpisovkaLastError.toStdString();
    EXPECT_EQ(DbValue(QStringLiteral("SELECT espis_subj_prijm FROM espis_doruceni WHERE doruceni_id = %1")
                          .arg(doruceni.DoruceniDbId())),
              QStringLiteral("Černá"));
}

TEST_F(RecordsChanges, ASecondBodyBecomesANewVersionOfTheSameFile)
{
    auto d = NewDocument(QStringLiteral("Potvrzení dvakrát"), true);
    ASSERT_TRUE(d) << SpisovkaLastError.toStdString() << TamsoLastQueryError.toStdString();
    TEspisSoubor prvni;
    Fill(prvni, QByteArray("%PDF-1.4 poprvé"), QStringLiteral("potvrzeni.pdf"));
    // A report that does not hand the case file over: sent in the administrator's name, and the
    // performer is given back afterwards.
    prvni.SetTiskovaSestavaID(QStringLiteral("3"));
    prvni.SetProvedlKdoPerID(1002);
    ASSERT_TRUE(VlozTeloDokumentu(d->DbId(), &prvni, true)) << SpisovkaLastError.toStdString();
    EXPECT_EQ(prvni.ProvedlKdoPerID(), 1002);

    TEspisSoubor druhy;
    Fill(druhy, QByteArray("%PDF-1.4 podruhé"), QStringLiteral("potvrzeni.pdf"));
    druhy.SetProvedlKdoPerID(cSpsAdminPerID);
    ASSERT_TRUE(VlozTeloDokumentu(d->DbId(), &druhy, true)) << SpisovkaLastError.toStdString();
    EXPECT_EQ(druhy.HodnotaID(), prvni.HodnotaID());
    EXPECT_NE(druhy.FsDbId(), prvni.FsDbId());
    EXPECT_EQ(DbValue(QStringLiteral("SELECT group_concat(soubor_fs_id) FROM espis_priloha WHERE priloha_typ_id = 1 AND "
                                     "dokument_id = %1").arg(d->DbId())),
              QString::number(druhy.FsDbId()));
    EXPECT_EQ(DbValue(QStringLiteral("SELECT count(*) FROM fs_soubor WHERE soubor_fs_id = %1").arg(prvni.FsDbId())),
              QStringLiteral("0"));
    EXPECT_EQ(QueryValue(ChangesEspisDb(), QStringLiteral("SELECT max(verze) FROM espis_soubor_verze WHERE hodnota_id = '%1'")
                                               .arg(prvni.HodnotaID())),
              QStringLiteral("2"));

    // The content comes back from the records service as the last version.
    TEspisSoubor stazeny;
    stazeny.SetZdrojID(druhy.ZdrojID());
    stazeny.SetHodnotaID(druhy.HodnotaID());
    ASSERT_TRUE(StahniSouborZESPIS(&stazeny, cSpsAdminPerID)) << SpisovkaLastError.toStdString();
    EXPECT_EQ(stazeny.Hash(), druhy.Hash());
    EXPECT_EQ(stazeny.ProvedlKdoPerID(), -1);
}

} // namespace
