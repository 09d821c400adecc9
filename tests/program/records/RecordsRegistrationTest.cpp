// Registering a document with its case file against zephro-server and its records service: the
// case file, document, consignment and links in the database and the records service, the
// timings of the steps, a repeated print of the same report recognised and not registered twice,
// a document the records service knows with several consignments refused, and objects the records
// service would refuse stopped before anything is sent.
#include "RecordsServerSupport.h"

#include "program/records/SpisovkaDm.h"
#include "program/records/SpisovkaEspisRequests.h"
#include "program/records/SpisovkaModelDb.h"
#include "program/records/SpisovkaTelo.h"
#include "program/records/SpisovkaVytvoreni.h"
#include "program/records/uSpisovka.h"
#include "program/startup/uDef.h"
#include "program/startup/uTamso.h"

#include "platform/Streams.h"

#include "platform/StringList.h"

#include <gtest/gtest.h>

using namespace recordstest;

namespace {

QString EspisStore()
{
    return RecordsServer().Folder() + QStringLiteral("/zephro-espis.db");
}

QString EspisValue(const QString &Sql)
{
    return QueryValue(EspisStore(), Sql).value_or(QStringLiteral("?"));
}

class RecordsRegistration : public TRecordsServerTest
{
protected:
    void SetUp() override
    {
        TRecordsServerTest::SetUp();
        // Active studies of their own (with their applications), so that no other test's case file
        // answers for them.
        ASSERT_EQ(ExecSql(RecordsServer().DatabasePath(),
                          QStringLiteral("INSERT OR IGNORE INTO agenda_prihlaska (prihlaska_id, label_pr) VALUES "
                                         "('315', 'Eva Malá, Chemie 2026'), ('316', 'Eva Malá, Fyzika 2026'); "
                                         "INSERT OR IGNORE INTO agenda_studium (studium_id, prihlaska_id, label_pr, aktivni) VALUES "
                                         "('415', '315', 'Eva Malá, Chemie', 1), ('416', '316', 'Eva Malá, Fyzika', 1)")),
                  QString());
    }
    // The case file of a study and its document of the report "Dopis" (print group 13), sent by post.
    struct TFiling
    {
        TSpis Spis;
        TDokument Dokument;
        TSubjekt Subjekt;
        TZasilka Zasilka;
    };
    static std::unique_ptr<TFiling> Filing(const QString &StudiumId, const QString &Nazev)
    {
        auto f = std::make_unique<TFiling>();
        f->Spis.SetOblastModulu(omStudium);
        f->Spis.SetVazba_Studium_ID(StudiumId);
        f->Spis.SetNazev(QStringLiteral("Studium ") + StudiumId);
        f->Spis.SetVecnaSkupinaId(1);
        f->Spis.SetVecnaSkupinaSpisovyZnak(QStringLiteral("1.2.3"));
        f->Dokument.SetOblastModulu(omStudium);
        f->Dokument.SetVazba_Studium_ID(StudiumId);
        f->Dokument.SetTiskovaSkupinaID(13);
        f->Dokument.SetTiskovaSestavaID(3);
        f->Dokument.SetNazev(Nazev);
        f->Dokument.SetNazevEspis(Nazev);
        f->Dokument.SetPocetListu(1);
        f->Dokument.SetDruh(ddVlastniSVypravenim);
        f->Subjekt.SetTypSubjektu(tsFyzicka);
        f->Subjekt.SetJmeno(QStringLiteral("Eva"));
        f->Subjekt.SetPrijmeni(QStringLiteral("Malá"));
        f->Subjekt.SetPripojitPostovniAdresu(true);
        f->Subjekt.SetAdrPostTypAdresy(QStringLiteral("Dorucovaci"));
        f->Subjekt.SetAdrPostObec(QStringLiteral("Brno"));
        f->Subjekt.SetAdrPostUlice(QStringLiteral("Kotlářská"));
        f->Subjekt.SetAdrPostOrientacniCislo(QStringLiteral("2"));
        f->Subjekt.SetAdrPostPSC(QStringLiteral("602 00"));
        f->Zasilka.SetZpusobManipulaceAsEnum(zmPosta);
        f->Zasilka.SetPostovniSluzba(QStringLiteral("7"));
        return f;
    }
};

TEST_F(RecordsRegistration, ANewCaseFileWithItsDocumentIsInTheDatabaseAndTheRecordsService)
{
    auto f = Filing(QStringLiteral("415"), QStringLiteral("Výzva k doplnění"));
    TStringList casy;
    casy.SetText(QStringLiteral("  dřívější řádek \r\n\r\n"));
    ASSERT_TRUE(VytvorSpisADokument(&f->Spis, &f->Dokument, &f->Subjekt, &f->Zasilka, -1, -1, &casy))
        << SpisovkaLastError.toStdString();
    EXPECT_EQ(SpisovkaLastError, QString());

    // The ids and the service's numbers are in the objects.
    ASSERT_GT(f->Spis.DbId(), 1);
    ASSERT_GT(f->Dokument.DbId(), 2);
    EXPECT_EQ(f->Spis.ZdrojID(), QStringLiteral("orkzep"));
    EXPECT_FALSE(f->Spis.HodnotaID().isEmpty());
    EXPECT_EQ(f->Dokument.ZdrojID(), QStringLiteral("orkzep"));
    EXPECT_FALSE(f->Dokument.CisloJednaci().isEmpty());
    EXPECT_FALSE(f->Zasilka.VypraveniHodnotaID().isEmpty());
    EXPECT_EQ(f->Zasilka.ZasilkaBarcode(), QStringLiteral("orkzep") + f->Zasilka.VypraveniHodnotaID());
    // The current user owns both.
    EXPECT_EQ(f->Spis.VlastniKdoPerID(), 1002);
    EXPECT_EQ(f->Dokument.VlastniKdoPerID(), 1002);

    // Committed: the rows, the links and the dispatch in the database.
    const QString spis = QString::number(f->Spis.DbId()), dok = QString::number(f->Dokument.DbId());
    EXPECT_EQ(DbValue(QStringLiteral("SELECT hodnota_id FROM espis_spis WHERE spis_id = ") + spis), f->Spis.HodnotaID());
    EXPECT_EQ(DbValue(QStringLiteral("SELECT hodnota_id FROM espis_dokument WHERE dokument_id = ") + dok), f->Dokument.HodnotaID());
    EXPECT_EQ(DbValue(QStringLiteral("SELECT count(*) FROM espis_spis_dokument WHERE spis_id = %1 AND dokument_id = %2").arg(spis, dok)),
              QStringLiteral("1"));
    EXPECT_EQ(DbValue(QStringLiteral("SELECT spis_id FROM espis_spis_vazba WHERE oblast = 2 AND entita_id = '415'")), spis);
    EXPECT_EQ(DbValue(QStringLiteral("SELECT count(*) FROM espis_dokument_vypraveni WHERE dokument_id = ") + dok), QStringLiteral("1"));
    // And the records service has the document in the case file.
    EXPECT_EQ(EspisValue(QStringLiteral("SELECT spis_hodnota_id FROM espis_dokument WHERE hodnota_id = '%1'").arg(f->Dokument.HodnotaID())),
              f->Spis.HodnotaID());
    EXPECT_EQ(EspisValue(QStringLiteral("SELECT count(*) FROM espis_vypraveni WHERE hodnota_id = '%1'").arg(f->Zasilka.VypraveniHodnotaID())),
              QStringLiteral("1"));

    // The timings: the old text trimmed, then one line per step.
    const QStringList lines = casy.Text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines[0], QStringLiteral("dřívější řádek"));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("] Vytvářím spis s úplným dokumentem v ESPIS"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral(" ms] "))) << lines[1].toStdString();
    EXPECT_TRUE(casy.Text().contains(QStringLiteral("Vytvářím vazbu spisu na modul v DB")));
}

TEST_F(RecordsRegistration, ARepeatedPrintUpdatesTheDocumentInsteadOfRegisteringItTwice)
{
    auto first = Filing(QStringLiteral("416"), QStringLiteral("Dopis studentce"));
    ASSERT_TRUE(VytvorSpisADokument(&first->Spis, &first->Dokument, &first->Subjekt, &first->Zasilka, -1, -1, nullptr))
        << SpisovkaLastError.toStdString();
    // The printed body names the report, and so the print group a reprint is recognised by.
    TEspisSoubor telo;
    TMemoryStream pdf;
    StrToStream(QByteArray("%PDF-1.4 dopis"), &pdf);
    telo.LoadFromStream(&pdf, QStringLiteral("dopis.pdf"));
    telo.SetTiskovaSestavaID(QStringLiteral("3"));
    telo.SetPocetListu(1);
    telo.SetProvedlKdoPerID(1002);
    ASSERT_TRUE(VlozTeloDokumentu(first->Dokument.DbId(), &telo, true)) << SpisovkaLastError.toStdString();
    const QString docs = QStringLiteral("SELECT count(*) FROM espis_dokument");
    const QString before = DbValue(docs), beforeService = EspisValue(docs);

    // The same report for the same study again: the earlier document is found by its print group
    // and nothing is registered a second time, neither in the database nor in the records service.
    auto again = Filing(QStringLiteral("416"), QStringLiteral("Dopis studentce (opraveno)"));
    // The earlier document takes the changes.
    EXPECT_TRUE(VytvorSpisADokument(&again->Spis, &again->Dokument, &again->Subjekt, &again->Zasilka, -1, -1, nullptr))
        << SpisovkaLastError.toStdString();
    EXPECT_EQ(again->Spis.DbId(), first->Spis.DbId());
    EXPECT_TRUE(again->Dokument.OpakovanyTisk());
    EXPECT_EQ(again->Dokument.DbId(), first->Dokument.DbId());
    EXPECT_EQ(again->Dokument.HodnotaID(), first->Dokument.HodnotaID());
    EXPECT_EQ(DbValue(docs), before);
    EXPECT_EQ(EspisValue(docs), beforeService);
    EXPECT_EQ(DbValue(QStringLiteral("SELECT count(*) FROM espis_spis_dokument WHERE spis_id = %1").arg(first->Spis.DbId())),
              QStringLiteral("1"));

    // Asked for a new document, the same report makes a second one in the same case file.
    auto novy = Filing(QStringLiteral("416"), QStringLiteral("Dopis studentce (nový)"));
    novy->Dokument.SetZalozitNovy(true);
    ASSERT_TRUE(VytvorSpisADokument(&novy->Spis, &novy->Dokument, &novy->Subjekt, &novy->Zasilka, -1, -1, nullptr))
        << SpisovkaLastError.toStdString();
    EXPECT_NE(novy->Dokument.DbId(), first->Dokument.DbId());
    EXPECT_EQ(novy->Spis.DbId(), first->Spis.DbId());
    EXPECT_EQ(DbValue(QStringLiteral("SELECT count(*) FROM espis_spis_dokument WHERE spis_id = %1").arg(first->Spis.DbId())),
              QStringLiteral("2"));
}

TEST_F(RecordsRegistration, ObjectsTheRecordsServiceWouldRefuseStopBeforeAnythingIsSent)
{
    auto f = Filing(QStringLiteral("402"), QString());
    f->Spis.SetNazev(QString());
    const QString before = EspisValue(QStringLiteral("SELECT count(*) FROM espis_udalost"));
    TStringList casy;
    casy.SetText(QStringLiteral("beze změny"));
    EXPECT_FALSE(VytvorSpisADokument(&f->Spis, &f->Dokument, &f->Subjekt, &f->Zasilka, -1, -1, &casy));
    EXPECT_TRUE(SpisovkaLastError.startsWith(QStringLiteral("Není zadána věc spisu!\r\nNení zadána věc dokumentu!")))
        << SpisovkaLastError.toStdString();
    EXPECT_EQ(casy.Text().trimmed(), QStringLiteral("beze změny"));
    EXPECT_EQ(f->Spis.DbId(), -1);
    EXPECT_EQ(EspisValue(QStringLiteral("SELECT count(*) FROM espis_udalost")), before);
}

TEST_F(RecordsRegistration, AKnownDocumentWithSeveralConsignmentsIsRefused)
{
    // A received document the records service has, with a second dispatch added there.
    TDokument dok;
    dok.SetZdrojID(QStringLiteral("orkzep"));
    dok.SetHodnotaID(QStringLiteral("VICE-1"));
    dok.SetNazevEspis(QStringLiteral("Žádost"));
    dok.SetDruh(ddVlastniSVypravenim);
    dok.NastavKompletProvedlKdo(1002, QStringLiteral("svoboda"));
    TSubjekt s;
    s.SetTypSubjektu(tsFyzicka);
    s.SetPrijmeni(QStringLiteral("Malá"));
    s.SetPripojitPostovniAdresu(true);
    s.SetAdrPostTypAdresy(QStringLiteral("Dorucovaci"));
    s.SetAdrPostObec(QStringLiteral("Brno"));
    TZasilka z;
    z.SetZpusobManipulaceAsEnum(zmPosta);
    z.SetVypraveniZdrojID(QStringLiteral("orkzep"));
    z.SetVypraveniHodnotaID(QStringLiteral("VICE-V1"));
    {
        TSpisovkaDm m;
        ASSERT_EQ(FastEDocCreateDokument(m.dm->smExec, &dok, &s, &z), 0) << SpisovkaLastError.toStdString();
    }
    ASSERT_EQ(ExecSql(EspisStore(), QStringLiteral("INSERT INTO espis_vypraveni (zdroj_id, hodnota_id, dokument_zdroj_id, "
                                                   "dokument_hodnota_id, xml) SELECT zdroj_id, 'VICE-V2', dokument_zdroj_id, "
                                                   "dokument_hodnota_id, replace(xml, 'VICE-V1', 'VICE-V2') FROM espis_vypraveni "
                                                   "WHERE hodnota_id = 'VICE-V1'")),
              QString());

    auto f = Filing(QStringLiteral("402"), QStringLiteral("Žádost"));
    f->Dokument.SetBarCode(dok.BarCode());
    EXPECT_THROW(VytvorSpisADokument(&f->Spis, &f->Dokument, &f->Subjekt, &f->Zasilka, -1, -1, nullptr), ESpisovka);
    EXPECT_EQ(SpisovkaLastError,
              QStringLiteral("Dokument \"orkzepVICE-1\" nelze v Zephru zaevidovat, protože obsahuje více zásilek (2)!"));
    EXPECT_EQ(f->Spis.DbId(), -1);
    EXPECT_EQ(DbValue(QStringLiteral("SELECT count(*) FROM espis_dokument WHERE barcode = 'orkzepVICE-1'")), QStringLiteral("0"));
}

} // namespace
