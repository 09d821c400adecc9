// The records queries of zephro-server as the query client sends them: reads give the columns
// the records objects are filled from, writes with the commit left to the client store what is
// read back (or nothing after a rollback), the links are found by the agendas' entities, and the
// server refuses callers without the right and hand-overs in someone else's name.
#include "RecordsServerSupport.h"

#include "program/startup/dm.h"
#include "program/startup/uTamso.h"

#include "platform/DateUtils.h"

#include <gtest/gtest.h>

using namespace recordstest;

namespace {

// A query data module freed on every way out.
struct TDm
{
    // The struct owns this pointer and the destructor gives it back. Copying is deleted because
    // two owners would free the same module twice, and the default constructor has to be written
    // out because declaring the copy constructor suppresses the implicit one. The conversion
    // operator lets a TDm be passed wherever the query functions take a plain TdmZpFrame pointer.
    TdmZpFrame *dm = new TdmZpFrame();
    ~TDm() { DMCloseFreeAndNil(dm); }
    TDm() = default;
    TDm(const TDm &) = delete;
    TDm &operator=(const TDm &) = delete;
    TdmZpFrame *operator->() const { return dm; }
    operator TdmZpFrame *() const { return dm; }
};

// Tests the result set before asking it for the field, so a module without an open result set
// gives false and not a null access.
bool HasColumn(TdmZpFrame *Dm, const char *Name)
{
    return Dm->smResultSet && Dm->smResultSet->FindField(QString::fromUtf8(Name));
}

// Adds nothing to the server fixture and serves to group the read tests under a name of their own.
// The connection objects Wire and Host come from the base.
class RecordsReads : public TRecordsServerTest
{
};

TEST_F(RecordsReads, ADocumentGivesItsFortyThreeColumns)
{
    TDm Dm;
    ASSERT_TRUE(FastQueryOpen(Dm, QStringLiteral("Zephro_Espis_Dokument_16"), qaViewDetail,
                              {Variant("DOKUMENT_ID"), Variant(1), Variant("XXXVUID"), Variant(0)}));
    ASSERT_TRUE(DMCheck(Dm));
    // The columns are checked by name, one by one, and the name is printed on failure. A missing
    // or renamed column is caught, while an additional one would pass unnoticed.
    for (const char *c :
         {"dokument_id", "drzeni_zephrem", "volny_dokument", "dokument_druh_id", "zdroj_id", "hodnota_id",
          "existuje_v_espis", "dokument_nazev", "dokument_nazev_espis", "dokument_popis", "dokument_poznamka",
          "pocet_listu", "pocet_priloh", "druh_priloh", "pocet_listu_priloh", "dokument_typ_id", "dokument_typ_nazev",
          "dokument_typ_popis", "spisova_znacka", "vs_id", "vs_spisovy_plan", "vs_spisovy_znak", "vs_skartacni_znak",
          "vs_skartacni_lhuta", "dokument_cislo_jednaci", "datum_vyrizeni", "zpusob_vyrizeni", "obsah_vyrizeni",
          "oduvodneni_vyrizeni", "datum_uzavreni", "datum_ext_udalost", "vlastni_kdo_id", "vlastni_kdo",
          "dokument_stav_id", "dokument_stav_nazev", "espis_dokument_stav_nazev", "datum_vytvoreni", "orko_zprava_id",
          "orko_zprava_rozepsana", "elektronicky_podepsano", "rozlisovaci_klic", "dokument_spis_id",
          "ds_existuje_v_espis"})
        EXPECT_TRUE(HasColumn(Dm, c)) << c;
    // The defaults given to the getters differ from the expected values, here an empty string and
    // -1 for numbers, so a field that is missing or empty cannot pass as a correct one.
    EXPECT_EQ(GetStrField(Dm, QStringLiteral("dokument_nazev"), QString()), QStringLiteral("Rozhodnutí o přijetí"));
    EXPECT_EQ(GetStrField(Dm, QStringLiteral("dokument_typ_nazev"), QString()), QStringLiteral("Rozhodnutí"));
    EXPECT_EQ(GetStrField(Dm, QStringLiteral("vs_spisovy_znak"), QString()), QStringLiteral("1.2.1"));
    EXPECT_EQ(GetIntField(Dm, QStringLiteral("vs_skartacni_lhuta"), -1), 5);
    EXPECT_EQ(GetIntField(Dm, QStringLiteral("dokument_spis_id"), -1), 1);
    EXPECT_EQ(GetIntField(Dm, QStringLiteral("vlastni_kdo_id"), -1), 1001);
    EXPECT_EQ(GetStrField(Dm, QStringLiteral("espis_dokument_stav_nazev"), QString()), QStringLiteral("nevyrizen"));
    // Dates come as dates; an empty one reads as the default.
    EXPECT_EQ(DateTimeToStr(GetDateTimeField(Dm, QStringLiteral("datum_vytvoreni"), 0)),
              DateTimeToStr(EncodeDateTime(2026, 9, 2, 9, 30, 0, 0)));
    // The same value goes in as the default and is expected back, which shows that the closing
    // date was empty and was not turned into some real date.
    EXPECT_EQ(GetDateTimeField(Dm, QStringLiteral("datum_uzavreni"), -693594.0), -693594.0);
    EXPECT_TRUE(Boxes.Boxes.empty());
}

TEST_F(RecordsReads, CaseFilesByIdByDocumentAndByBarcode)
{
    TDm Dm;
    ASSERT_TRUE(FastQueryOpen(Dm, QStringLiteral("Zephro_Espis_SpisPodleDbId_10"), qaViewDetail,
                              {Variant("SPIS_ID"), Variant(1), Variant("DOKUMENT_BARCODE"), Variant("")}));
    ASSERT_TRUE(DMCheck(Dm));
    EXPECT_EQ(GetStrField(Dm, QStringLiteral("spis_typ_nazev"), QString()), QStringLiteral("Přijímací řízení"));
    EXPECT_EQ(GetIntField(Dm, QStringLiteral("pocet_dokumentu"), -1), 1);
    // Without a bar code the next position follows the documents already there: one document gives
    // 2. With the bar code of that one document the query below gives 1, its present position, so
    // adding it again would not move it.
    EXPECT_EQ(GetIntField(Dm, QStringLiteral("dalsi_poradi"), -1), 2);
    EXPECT_EQ(GetStrField(Dm, QStringLiteral("espis_spis_stav_nazev"), QString()), QStringLiteral("nevyrizen"));
    // The document already in the case file keeps its place.
    ASSERT_TRUE(FastQueryOpen(Dm, QStringLiteral("Zephro_Espis_SpisPodleDbId_10"), qaViewDetail,
                              {Variant("SPIS_ID"), Variant(1), Variant("DOKUMENT_BARCODE"), Variant("orkzep00000002")}));
    EXPECT_EQ(GetIntField(Dm, QStringLiteral("dalsi_poradi"), -1), 1);

    ASSERT_TRUE(FastQueryOpen(Dm, QStringLiteral("Zephro_Espis_SpisPodleDokumentId_7"), qaViewDetail,
                              {Variant("DOKUMENT_ID"), Variant(1)}));
    EXPECT_TRUE(DMCheck(Dm));
    EXPECT_EQ(GetStrField(Dm, QStringLiteral("spis_cislo_jednaci"), QString()), QStringLiteral("MU-2026/0001"));
    // The query by document does not carry dalsi_poradi. Code that needs the next position cannot
    // take it from this result, where the getter would return just its default.
    EXPECT_FALSE(HasColumn(Dm, "dalsi_poradi"));
    ASSERT_TRUE(FastQueryOpen(Dm, QStringLiteral("Zephro_Espis_SpisPodleDokumentBarcode_8"), qaViewDetail,
                              {Variant("DOKUMENT_BARCODE"), Variant("orkzep00000002")}));
    // The bar code belongs to document 1, so this route must end at the same case file as the one
    // by document id.
    EXPECT_EQ(GetIntField(Dm, QStringLiteral("spis_id"), -1), 1);
    // A free document lies in no case file.
    ASSERT_TRUE(FastQueryOpen(Dm, QStringLiteral("Zephro_Espis_SpisPodleDokumentId_7"), qaViewDetail,
                              {Variant("DOKUMENT_ID"), Variant(2)}));
    // The open succeeds although nothing was found, so DMCheck is what tells the two outcomes
    // apart.
    EXPECT_FALSE(DMCheck(Dm));
}

TEST_F(RecordsReads, AttachmentsByTheListOfTheirKinds)
{
    // Document 2 gets one attachment of each kind from 1 to 4, so every kind asked for adds
    // exactly one name to the result and a wrongly filtered kind shows at once.
    EXPECT_EQ(ExecSql(RecordsServer().DatabasePath(),
                      QStringLiteral("INSERT INTO espis_priloha (dokument_id, priloha_typ_id, espis_file_name) VALUES "
                                     "(2, 1, 'telo.pdf'), (2, 2, 'priloha.pdf'), (2, 3, 'telo.p7s'), (2, 4, 'meta.xml')")),
              QString());
    struct
    {
        // The kinds travel as one text with commas, not as separate parameters. "1, 3" has to give
        // main and signature while leaving out the enclosure between them, and an empty list
        // selects no attachment, not all of them.
        const char *Kinds;
        QStringList Names;
    } const Cases[] = {
        {"1, 3", {QStringLiteral("main"), QStringLiteral("signature")}},
        {"1, 2, 3, 4", {QStringLiteral("main"), QStringLiteral("enclosure"), QStringLiteral("signature"),
                        QStringLiteral("meta")}},
        {"4", {QStringLiteral("meta")}},
        {"", {}},
    };
    for (const auto &c : Cases) {
        SCOPED_TRACE(c.Kinds);
        TDm Dm;
        // No DMCheck: a document without such attachments is a successful query without rows.
        ASSERT_TRUE(FastQueryOpen(Dm, QStringLiteral("Zephro_Espis_DokumentPriloha_4"), qaView,
                                  {Variant("DOKUMENT_ID"), Variant(2), Variant("*TYPY_PRILOH"), Variant(c.Kinds)}));
        QStringList Got;
        for (Dm->smResultSet->First(); !Dm->smResultSet->Eof(); Dm->smResultSet->Next())
            Got << GetStrField(Dm, QStringLiteral("meta_type"), QString());
        // Comparing whole lists checks the order of the rows as well as their number: the names
        // are expected in the order of the kind numbers.
        EXPECT_EQ(Got, c.Names);
    }
    // The rows were written directly into the database, outside the queries under test, so they
    // have to be removed here to give document 2 back its former state.
    ExecSql(RecordsServer().DatabasePath(), QStringLiteral("DELETE FROM espis_priloha WHERE dokument_id = 2"));
}

TEST_F(RecordsReads, SubjectsByKindOfAddress)
{
    struct
    {
        // Each case expects a different town, so a query that reads the wrong kind of address is
        // found out. Person 1001, for example, has Brno under the first query and Jihlava under
        // the one for permanent residence.
        const char *Query, *Param, *Id, *Obec;
    } const Cases[] = {
        {"Zephro_Espis_ParametrySubjektu_1", "PER_ID", "1001", "Brno"},
        {"Zephro_Espis_ParametrySubjektu_AdrTrvaleBydliste", "PER_ID", "1001", "Jihlava"},
        {"Zephro_Espis_ParametrySubjektu_AdrSoukroma", "PER_ID", "1002", "Praha"},
        {"Zephro_Espis_ParametrySubjektu_Uchazec_AdrTrvaleBydliste", "UCHAZEC_ID", "5001", "Zlín"},
        {"Zephro_Espis_ParametrySubjektu_Unperson_1", "UN_PERSON_ID", "7001", "Bratislava"},
    };
    for (const auto &c : Cases) {
        SCOPED_TRACE(c.Query);
        TDm Dm;
        // The ids are sent as text although they are numbers, and the queries have to accept them
        // in that form.
        ASSERT_TRUE(FastQueryOpen(Dm, QString::fromUtf8(c.Query), qaViewDetail,
                                  {Variant(c.Param), Variant(QString::fromUtf8(c.Id))}));
        ASSERT_TRUE(DMCheck(Dm));
        EXPECT_EQ(GetStrField(Dm, QStringLiteral("obec"), QString()), QString::fromUtf8(c.Obec));
        // Whatever the source of the address, the same column names are required, so one piece of
        // filling code can read a subject from any of these queries.
        for (const char *col : {"cast_obce", "mestska_cast", "ulice", "evidencni_cislo", "orientacni_cislo",
                                "popisne_cislo", "psc", "zeme", "email", "datova_schranka"})
            EXPECT_TRUE(HasColumn(Dm, col)) << col;
    }
    // The applicant's query gives the names too; a person's names come from the view action.
    TDm Dm;
    ASSERT_TRUE(FastQueryOpen(Dm, QStringLiteral("Zephro_Espis_ParametrySubjektu_Unperson_1"), qaViewDetail,
                              {Variant("UN_PERSON_ID"), Variant("7001")}));
    EXPECT_EQ(GetStrField(Dm, QStringLiteral("titul_pred"), QString()), QStringLiteral("Mgr."));
    EXPECT_EQ(GetStrField(Dm, QStringLiteral("datova_schranka"), QString()), QStringLiteral("xyz9876"));
    // This is the query from the first case with qaView in place of qaViewDetail. The action is
    // part of the choice of what is returned: the address test used the detail, the names are read
    // here.
    ASSERT_TRUE(FastQueryOpen(Dm, QStringLiteral("Zephro_Espis_ParametrySubjektu_1"), qaView,
                              {Variant("PER_ID"), Variant("1001")}));
    EXPECT_EQ(GetStrField(Dm, QStringLiteral("prijmeni"), QString()), QStringLiteral("Dvořáková"));
    EXPECT_EQ(GetStrField(Dm, QStringLiteral("titul_za"), QString()), QStringLiteral("Ph.D."));
    // An applicant without a contact address has no row of kind 1.
    ASSERT_TRUE(FastQueryOpen(Dm, QStringLiteral("Zephro_Espis_ParametrySubjektu_Uchazec_1"), qaViewDetail,
                              {Variant("UCHAZEC_ID"), Variant("5001")}));
    EXPECT_FALSE(DMCheck(Dm));
}

TEST_F(RecordsReads, IdentityLookUpsAndTheCallersOwnPerson)
{
    // An empty records user name and a missing person id both mean the caller (person 1002).
    EXPECT_EQ(GetQueryValue(QStringLiteral("Zephro_Espis_VratZephroPerID_2"), qaViewDetail,
                            {Variant("ESPIS_USER"), Variant(""), Variant("XXXVUID"), Variant(0)}, -1, true,
                            QStringLiteral("per_id")),
              1002);
    EXPECT_EQ(GetQueryValue(QStringLiteral("Zephro_Espis_VratZephroPerID_2"), qaViewDetail,
                            {Variant("ESPIS_USER"), Variant("dvorakova"), Variant("XXXVUID"), Variant(0)}, -1, true,
                            QStringLiteral("per_id")),
              1001);
    // Null stands for the missing person id and gives the caller's name. Person 1003 in the call
    // after it gives the default "?", so an id without a user name does not fall back to the
    // caller.
    EXPECT_EQ(GetQueryValueS(QStringLiteral("Zephro_Espis_VratEspisUserName_1"), qaViewDetail,
                             {Variant("PER_ID"), Null(), Variant("XXXVUID"), Variant(0)}, QStringLiteral("?"), true,
                             QStringLiteral("provedl_kdo")),
              QStringLiteral("svoboda"));
    EXPECT_EQ(GetQueryValueS(QStringLiteral("Zephro_Espis_VratEspisUserName_1"), qaViewDetail,
                             {Variant("PER_ID"), Variant(1003), Variant("XXXVUID"), Variant(0)}, QStringLiteral("?"),
                             true, QStringLiteral("provedl_kdo")),
              QStringLiteral("?"));
    // Value ids are new each time and take no transaction.
    const QString A = GetQueryValueS(QStringLiteral("Zephro_Espis_VratHodnotaID"), qaViewDetail, {}, QString(), true,
                                     QStringLiteral("hodnota_id"));
    const QString B = GetQueryValueS(QStringLiteral("Zephro_Espis_VratHodnotaID"), qaViewDetail, {}, QString(), true,
                                     QStringLiteral("hodnota_id"));
    // Callers may count on 16 characters. The second call has to differ from the first even though
    // its parameters are the same.
    EXPECT_EQ(A.size(), 16);
    EXPECT_NE(A, B);
}

TEST_F(RecordsReads, CountriesReportRulesAndStudies)
{
    struct
    {
        // Each case is one parameter, one column and the expected text. Numbers are compared as
        // text too, since the values are read by GetQueryValueS. An expected "?" is the default
        // passed in the call below and means that the server gave no value.
        const char *Query;
        TQueryAction Action;
        const char *Param;
        Variant Value;
        const char *Column;
        QString Expected;
    } const Cases[] = {
        {"Zephro_Espis_KodZeme", qaView, "COUNTRY_CODE", Variant("SK"), "country_name",
         QStringLiteral("Slovenská republika")},
        {"Zephro_Espis_KodZeme", qaView, "COUNTRY_CODE", Variant("XX"), "country_name", QStringLiteral("?")},
        {"Zephro_Espis_DokumentBezSpisu", qaViewDetail, "TISKOVA_SESTAVA_ID", Variant(2), "dokument_bez_spisu",
         QStringLiteral("1")},
        {"Zephro_Espis_VlastnicviPredatSestava", qaViewDetail, "TISKOVA_SESTAVA_ID", Variant(1), "predat",
         QStringLiteral("1")},
        {"Zephro_Espis_VlastnicviPredatSestava", qaViewDetail, "TISKOVA_SESTAVA_ID", Variant(99), "predat",
         QStringLiteral("?")},
        {"Zephro_Espis_StudiumJeAktivni", qaViewDetail, "STUDIUM_ID", Variant("402"), "", QStringLiteral("0")},
        {"Zephro_Espis_PrihlaskaPodleStudia", qaViewDetail, "STUDIUM_ID", Variant("401"), "", QStringLiteral("301")},
        // A study without an application: the empty text reaches the client as Null, read as the default.
        {"Zephro_Espis_PrihlaskaPodleStudia", qaViewDetail, "STUDIUM_ID", Variant("402"), "", QStringLiteral("?")},
        {"Zephro_Espis_PrihlaskaPodleStudia", qaViewDetail, "STUDIUM_ID", Variant("999"), "", QStringLiteral("?")},
        {"Zephro_Espis_Vazba_Oblast", qaView, "SPIS_OBLAST_ID", Variant("2"), "maska",
         QStringLiteral("Studium [studium_id] - [label_pr]")},
        {"Zephro_Espis_Vazba_Pohledavka_Studium", qaView, "POHLEDAVKA_ID", Variant("601"), "cislo_jednaci",
         QStringLiteral("MU-2026/601")},
        {"Zephro_Espis_Dokument_VypraveniEspisNesmazano_2", qaViewDetail, "DOKUMENT_ID", Variant(1),
         "dokument_predan_vypravne", QStringLiteral("1")},
        {"Zephro_Espis_Dokument_VypraveniEspisNesmazano_2", qaViewDetail, "DOKUMENT_ID", Variant(2),
         "dokument_predan_vypravne", QStringLiteral("0")},
    };
    for (const auto &c : Cases) {
        // Several queries appear more than once with different values, so the trace names both. A
        // failure then reads, for example, "Zephro_Espis_KodZeme XX".
        SCOPED_TRACE(std::string(c.Query) + " " + c.Value.AsString().toStdString());
        // XXXVUID with 0 is sent in every case along with the case's own parameter, so the table
        // holds only what differs.
        EXPECT_EQ(GetQueryValueS(QString::fromUtf8(c.Query), c.Action,
                                 {Variant(c.Param), c.Value, Variant("XXXVUID"), Variant(0)}, QStringLiteral("?"), true,
                                 QString::fromUtf8(c.Column)),
                  c.Expected);
    }
}

TEST_F(RecordsReads, ACallerWithoutTheRightIsRefused)
{
    // The old connection is closed before a new one is opened under the login without the right.
    // Host keeps a plain pointer and does not own the connection, so it has to be given the new
    // one before the next query; the pointer to the old one is no longer valid after the reset.
    Wire.reset();
    Wire = ZephroServerWire(RecordsServer(), cNoRightLogin, cNoRightPassword);
    ASSERT_TRUE(Wire);
    Host.Wire = Wire.get();
    TDm Dm;
    EXPECT_FALSE(FastQueryOpen(Dm, QStringLiteral("Zephro_Espis_Dokument_16"), qaViewDetail,
                               {Variant("DOKUMENT_ID"), Variant(1), Variant("XXXVUID"), Variant(0)}, QString(), cFetchAll,
                               false));
    // The failed open still leaves a result to be read, and a refusal is recognised there by the
    // code 2. The write below reports its refusal differently, through the return value -999.
    EXPECT_EQ(GetQueryResult(Dm->smResultSet), 2);
    // The count is taken before the write is tried, so that the comparison at the end covers
    // exactly that attempt.
    const QString Before = DbValue(QStringLiteral("SELECT count(*) FROM espis_spis"));
    EXPECT_EQ(FastQueryExec(QStringLiteral("Zephro_Espis_SpisPredani"), qaModify,
                            {Variant("SPIS_ID"), Variant(1), Variant("PREDAL_KDO_PER_ID"), Variant(1003),
                             Variant("PREDAT_KOMU_PER_ID"), Variant(1003), Variant("PREDAT_KOMU_ESPIS"), Variant(""),
                             Variant("XXXUID"), Variant(0)},
                            QString(), false, false),
              -999);
    // An error code alone would not prove that nothing was written. The owner is therefore read
    // from the table: had the hand-over gone through, 1003 would stand here in place of 1001. The
    // unchanged row count then rules out a case file having been added.
    EXPECT_EQ(DbValue(QStringLiteral("SELECT vlastni_kdo_id FROM espis_spis WHERE spis_id = 1")),
              QStringLiteral("1001"));
    EXPECT_EQ(DbValue(QStringLiteral("SELECT count(*) FROM espis_spis")), Before);
}

} // namespace
