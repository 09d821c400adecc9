// The records writes of zephro-server with the commit left to the client: a filing of a case
// file with a document, its attachment, dispatch and links is read back after Commit and gone
// after RollBack; the server's own checks (the hand-over's sender, a case file the program does
// not hold) refuse with their cause.
#include "RecordsServerSupport.h"

#include "program/startup/dm.h"
#include "program/startup/uTamso.h"

#include <gtest/gtest.h>

using namespace recordstest;

namespace {

// Parameters of the named query, in order.
TVarArray CaseFileParams(const QString &Name)
{
    // Names and values alternate in one flat array, so an entry must be added or removed as a
    // pair. BARCODE is ZDROJ_ID and HODNOTA_ID joined: orkzep and T1 give orkzepT1. These
    // identifiers are the same in every case file made here and the tests share one server, so
    // rows are looked up by database id or by Name, not by T1.
    return {Variant("ZDROJ_ID"), Variant("orkzep"), Variant("HODNOTA_ID"), Variant("T1"), Variant("BARCODE"),
            Variant("orkzepT1"), Variant("EXISTUJE_V_ESPIS"), Variant(1), Variant("SPIS_CISLO_JEDNACI"),
            Variant("MU-T/1"), Variant("AGENDOVE_CISLO"), Variant("401"), Variant("ZNACKA"), Variant("Z"),
            Variant("SPIS_NAZEV"), Variant(Name), Variant("SPIS_POPIS"), Variant(""), Variant("SPIS_POZNAMKA"),
            Variant(""), Variant("DATUM_VYTVORENI"), Null(), Variant("SPIS_STAV_ID"), Variant(1),
            Variant("SPIS_TYP_ID"), Variant(-1), Variant("SPIS_ZPUSOB_VEDENI_ID"), Variant(-1),
            Variant("SPISOVA_ZNACKA"), Variant("MU-T/1"), Variant("PODACI_DENIK_ROK"), Null(),
            Variant("PODACI_DENIK_PORADI"), Null(), Variant("VLASTNI_KDO"), Variant("svoboda"),
            Variant("VLASTNI_KDO_ID"), Variant(1002), Variant("XXXVUID"), Variant(0), Variant("XXXUID"), Variant(0)};
}

// TypId is a Variant so that a test can choose how the creation goes: 1 is accepted, 999 breaks
// the foreign key, and Null() files a document without a type.
TVarArray DocumentParams(const QString &Name, const Variant &TypId)
{
    // Several of these values are read back after the commit: POCET_LISTU 3, the fixed creation
    // date and Name. SPISOVA_ZNACKA is sent empty on purpose, because a later step is expected to
    // give the document the case file's own mark. VLASTNI_KDO_ID 1002 is the person the logged-in
    // user is linked to, which the hand-over test relies on.
    return {Variant("DOKUMENT_DRUH_ID"), Variant(1), Variant("DOKUMENT_TYP_ID"), TypId, Variant("DOKUMENT_STAV_ID"),
            Variant(1), Variant("DRZENI_ZEPHREM"), Variant(1), Variant("EXISTUJE_V_ESPIS"), Variant(0),
            Variant("VOLNY_DOKUMENT"), Variant(0), Variant("VECNA_SKUPINA_ID"), Null(), Variant("SPISOVA_ZNACKA"),
            Variant(""), Variant("DOKUMENT_CISLO_JEDNACI"), Variant(""), Variant("ROZLISOVACI_KLIC"), Variant("k1"),
            Variant("ZDROJ_ID"), Variant("orkzep"), Variant("HODNOTA_ID"), Variant("T2"), Variant("BARCODE"),
            Variant("orkzepT2"), Variant("DOKUMENT_NAZEV"), Variant(Name), Variant("DOKUMENT_NAZEV_ESPIS"),
            Variant(Name), Variant("DOKUMENT_POPIS"), Variant("popis"), Variant("DOKUMENT_POZNAMKA"), Variant(""),
            Variant("DATUM_VYTVORENI"), VarFromDateTime(EncodeDateTime(2026, 12, 17, 10, 0, 0, 0)), Variant("POCET_LISTU"),
            Variant(3), Variant("POCET_PRILOH"), Variant(0), Variant("DRUH_PRILOH"), Variant(""),
            Variant("POCET_LISTU_PRILOH"), Variant(0), Variant("PODACI_DENIK_ROK"), Null(),
            Variant("PODACI_DENIK_PORADI"), Null(), Variant("VLASTNI_KDO"), Variant("svoboda"),
            Variant("VLASTNI_KDO_ID"), Variant(1002), Variant("XXXVUID"), Variant(0), Variant("XXXUID"), Variant(0)};
}

// IdName chooses what is handed over, SPIS_ID for the case file queries or DOKUMENT_ID for a
// single document. From is sent as the person handing over, and the server compares it with the
// caller; To and ToUser describe the same recipient as a person id and as a login.
TVarArray HandOver(const char *IdName, int Id, int From, int To, const char *ToUser)
{
    return {Variant(IdName), Variant(Id), Variant("PREDAL_KDO_PER_ID"), Variant(From), Variant("PREDAT_KOMU_PER_ID"),
            Variant(To), Variant("PREDAT_KOMU_ESPIS"), Variant(ToUser), Variant("XXXUID"), Variant(0)};
}

// The writes made through this fixture stay in an open transaction on the test's wire, so a test
// has to end them with Commit or RollBack itself. If it stops early on a failed assertion, the
// base class's TearDown rolls back what is left, which keeps the shared server usable for the next
// test.
class RecordsWrites : public TRecordsServerTest
{
protected:
    // Creates a case file and a document in it with commit off; false on the first failure.
    bool FileCaseWithDocument(const QString &Name, int &SpisId, int &DokumentId)
    {
        // Both ids are cleared first, because a test may call this twice with the same variables
        // and a failed second call must not leave the ids of the first filing in them.
        SpisId = DokumentId = -1;
        // The result -999 means failure; other results, including 0 changed rows, count as
        // success. A failure in a later step does not undo the earlier ones here, so the caller
        // still has a transaction to roll back.
        if (FastQueryExecWithLastID(QStringLiteral("Zephro_Espis_Spis_10"), qaCreate, SpisId, CaseFileParams(Name),
                                    QString(), false) == -999)
            return false;
        if (FastQueryExecWithLastID(QStringLiteral("Zephro_Espis_Dokument_16"), qaCreate, DokumentId,
                                    DocumentParams(Name, Variant(1)), QString(), false) == -999)
            return false;
        // The link needs the ids that the two creations have just returned, so it must come last.
        // PORADI_DOKUMENTU_VE_SPISU is left null, so no position in the case file is given.
        return FastQueryExec(QStringLiteral("Zephro_Espis_DokumentSpisPrirazeni1"), qaCreate,
                             {Variant("SPIS_ID"), Variant(SpisId), Variant("DOKUMENT_ID"), Variant(DokumentId),
                              Variant("PORADI_DOKUMENTU_VE_SPISU"), Null(), Variant("XXXUID"), Variant(0)},
                             QString(), false) != -999;
    }
};

// The same filing is made twice in one session, first rolled back and then committed, which also
// shows that the session can go on writing after a RollBack.
TEST_F(RecordsWrites, AFilingIsReadBackAfterCommitAndGoneAfterRollBack)
{
    int SpisId = -1, DokumentId = -1;
    ASSERT_TRUE(FileCaseWithDocument(QStringLiteral("Zpět vzatý spis"), SpisId, DokumentId)) << TamsoLastQueryError.toStdString();
    ASSERT_GT(SpisId, 0);
    ASSERT_GT(DokumentId, 0);
    RollBack();
    // DbValue queries the server's database by its path and not through the client's wire, so it
    // judges what was really stored, not what the session believes.
    EXPECT_EQ(DbValue(QStringLiteral("SELECT count(*) FROM espis_spis WHERE spis_nazev = 'Zpět vzatý spis'")),
              QStringLiteral("0"));
    EXPECT_EQ(DbValue(QStringLiteral("SELECT count(*) FROM espis_dokument WHERE dokument_id = %1").arg(DokumentId)),
              QStringLiteral("0"));

    ASSERT_TRUE(FileCaseWithDocument(QStringLiteral("Potvrzený spis"), SpisId, DokumentId));
    // The document was created with an empty SPISOVA_ZNACKA while its case file carries MU-T/1;
    // the read after the commit expects MU-T/1 on the document. The number of changed rows is left
    // open here, unlike in the two updates that follow, which must change exactly one row.
    EXPECT_NE(FastQueryExec(QStringLiteral("Zephro_Espis_Dokument_SpisovaZnacka"), qaModify,
                            {Variant("DOKUMENT_ID"), Variant(DokumentId), Variant("SPIS_ID"), Variant(SpisId),
                             Variant("PORADI_DOKUMENTU_VE_SPISU"), Variant(-1), Variant("XXXUID"), Variant(0)},
                            QString(), false),
              -999);
    // This flag belongs to the pair of case file and document, hence the two ids. The document's
    // own EXISTUJE_V_ESPIS was sent as 0, so the 1 read back later as ds_existuje_v_espis cannot
    // come from there.
    EXPECT_EQ(FastQueryExec(QStringLiteral("Zephro_Espis_ExistujeVEspis_VazbaSpisDokument_1"), qaModify,
                            {Variant("SPIS_ID"), Variant(SpisId), Variant("DOKUMENT_ID"), Variant(DokumentId),
                             Variant("EXISTUJE_V_ESPIS"), Variant(1), Variant("XXXUID"), Variant(0)},
                            QString(), false),
              1);
    EXPECT_EQ(FastQueryExec(QStringLiteral("Zephro_Espis_Dokument_ElektronickyPodepsan"), qaModify,
                            {Variant("ELEKTRONICKY_PODEPSANO"), Variant(1), Variant("DOKUMENT_ID"), Variant(DokumentId),
                             Variant("XXXUID"), Variant(0)},
                            QString(), false),
              1);
    Commit();

    // One query module serves both reads below: the second FastQueryOpen replaces the first
    // result, and DMCloseFreeAndNil frees the module at the end.
    TdmZpFrame *dm = new TdmZpFrame();
    ASSERT_TRUE(FastQueryOpen(dm, QStringLiteral("Zephro_Espis_DokumentySpisu_5"), qaView,
                              {Variant("SPIS_ID"), Variant(SpisId)}));
    EXPECT_TRUE(DMCheck(dm));
    // The last argument is the fallback for a field without a value. It is chosen to differ from
    // the expected value, so an absent field fails the check instead of passing unnoticed.
    EXPECT_EQ(GetIntField(dm, QStringLiteral("dokument_id"), -1), DokumentId);
    EXPECT_EQ(GetStrField(dm, QStringLiteral("dokument_nazev"), QString()), QStringLiteral("Potvrzený spis"));
    EXPECT_EQ(GetStrField(dm, QStringLiteral("spisova_znacka"), QString()), QStringLiteral("MU-T/1"));
    EXPECT_EQ(GetIntField(dm, QStringLiteral("pocet_listu"), -1), 3);
    EXPECT_EQ(GetIntField(dm, QStringLiteral("elektronicky_podepsano"), -1), 1);
    EXPECT_EQ(GetIntField(dm, QStringLiteral("ds_existuje_v_espis"), -1), 1);
    // Here the fallback and the expected value are both -1, so a field without a value is what
    // satisfies this check.
    EXPECT_EQ(GetIntField(dm, QStringLiteral("vs_id"), -1), -1);
    // Both dates are compared as formatted text, so the check is as fine as DateTimeToStr prints
    // and does not depend on the exact stored number.
    EXPECT_EQ(DateTimeToStr(GetDateTimeField(dm, QStringLiteral("datum_vytvoreni"), 0)),
              DateTimeToStr(EncodeDateTime(2026, 12, 17, 10, 0, 0, 0)));
    ASSERT_TRUE(FastQueryOpen(dm, QStringLiteral("Zephro_Espis_SpisPodleDbId_10"), qaViewDetail,
                              {Variant("SPIS_ID"), Variant(SpisId), Variant("DOKUMENT_BARCODE"), Variant("")}));
    // The unknown type (-1) is kept as none; the row says who filed it.
    EXPECT_EQ(GetIntField(dm, QStringLiteral("spis_typ_id"), -1), -1);
    EXPECT_EQ(GetIntField(dm, QStringLiteral("vlastni_kdo_id"), -1), 1002);
    DMCloseFreeAndNil(dm);
    // CaseFileParams names an owner but no inserting user, so vlozil_user_id has to come from the
    // session. The expected login is the one the fixture's wire logged in with.
    EXPECT_EQ(DbValue(QStringLiteral("SELECT u.login FROM espis_spis s JOIN users u ON u.id = s.vlozil_user_id "
                                     "WHERE s.spis_id = %1").arg(SpisId)),
              RecordsServer().Options().Login);
}

// The first step succeeds and the second fails inside the same transaction. The failure must not
// commit or hide the first step; clearing it away is the client's task.
TEST_F(RecordsWrites, AFailedStepReportsItsCauseAndLeavesTheRollBackToTheClient)
{
    int SpisId = -1;
    ASSERT_NE(FastQueryExecWithLastID(QStringLiteral("Zephro_Espis_Spis_10"), qaCreate, SpisId,
                                      CaseFileParams(QStringLiteral("Nedokončený")), QString(), false),
              -999);
    // A document type that does not exist breaks the document's creation.
    int DokumentId = -1;
    EXPECT_EQ(FastQueryExecWithLastID(QStringLiteral("Zephro_Espis_Dokument_16"), qaCreate, DokumentId,
                                      DocumentParams(QStringLiteral("Nedokončený"), Variant(999)), QString(), false,
                                      false),
              -999);
    // The cause is SQLite's own constraint message passed on to the client, so only its key words
    // are looked for, whatever their case.
    EXPECT_TRUE(TamsoLastQueryError.contains(QStringLiteral("FOREIGN KEY"), Qt::CaseInsensitive))
        << TamsoLastQueryError.toStdString();
    // The case file was created without an error, so it is this call that must remove it; the
    // count by name then has to be 0.
    RollBack();
    EXPECT_EQ(DbValue(QStringLiteral("SELECT count(*) FROM espis_spis WHERE spis_nazev = 'Nedokončený'")),
              QStringLiteral("0"));
}

TEST_F(RecordsWrites, HandOverOnlyInTheCallersOwnName)
{
    int SpisId = -1, DokumentId = -1;
    ASSERT_TRUE(FileCaseWithDocument(QStringLiteral("K předání"), SpisId, DokumentId));
    // The filing is committed before the refused attempt, so the RollBack after that attempt
    // discards nothing but the attempt, and the case file is still there for the valid hand-over.
    Commit();
    // In someone else's name: refused by the server with its cause, nothing changes.
    EXPECT_EQ(FastQueryExec(QStringLiteral("Zephro_Espis_SpisPredani"), qaModify,
                            HandOver("SPIS_ID", SpisId, 1001, 1001, "dvorakova"), QString(), false, false),
              -999);
    // The message has to name the rejected parameter. From was 1001 while the session belongs to
    // person 1002, so it is the sender that is refused and not the recipient.
    EXPECT_TRUE(TamsoLastQueryError.contains(QStringLiteral("PREDAL_KDO_PER_ID"))) << TamsoLastQueryError.toStdString();
    RollBack();
    EXPECT_EQ(DbValue(QStringLiteral("SELECT vlastni_kdo_id FROM espis_spis WHERE spis_id = %1").arg(SpisId)),
              QStringLiteral("1002"));
    // In the caller's own: the case file and all its documents.
    EXPECT_EQ(FastQueryExec(QStringLiteral("Zephro_Espis_SpisPredani"), qaModify,
                            HandOver("SPIS_ID", SpisId, 1002, 1001, "dvorakova"), QString(), false),
              1);
    // The documents are handed over by a query of their own, which takes the id of the case file
    // and changes the documents in it. The filing put one document there, so one row is expected.
    EXPECT_EQ(FastQueryExec(QStringLiteral("Zephro_Espis_SpisPredaniDokumenty_1"), qaModify,
                            HandOver("SPIS_ID", SpisId, 1002, 1001, "dvorakova"), QString(), false),
              1);
    Commit();
    // Both halves of the hand-over are read at once: the new owner's login from ToUser and the
    // sender's person id from From, joined as "dvorakova 1002".
    EXPECT_EQ(DbValue(QStringLiteral("SELECT vlastni_kdo || ' ' || predal_kdo_per_id FROM espis_dokument WHERE "
                                     "dokument_id = %1").arg(DokumentId)),
              QStringLiteral("dvorakova 1002"));
    // A document id that matches nothing changes no row.
    EXPECT_EQ(FastQueryExec(QStringLiteral("Zephro_Espis_DokumentPredani"), qaModify,
                            HandOver("DOKUMENT_ID", 999999, 1002, 1001, "dvorakova"), QString(), false),
              0);
    // Zero changed rows is a success and not the -999 of a failure, so a transaction may still be
    // open and is closed here.
    RollBack();
}

TEST_F(RecordsWrites, ACaseFileThatTheProgramDoesNotHoldTakesNoDocument)
{
    // The closed case file, with drzeni_zephrem 0, is written straight into the database. This
    // comes before the client's first write, because SQLite lets one connection write at a time.
    // It is outside the client's transaction, so the RollBack at the end does not remove it and id
    // 900 stays taken while this server runs.
    EXPECT_EQ(ExecSql(RecordsServer().DatabasePath(), QStringLiteral(
        "INSERT INTO espis_spis (spis_id, drzeni_zephrem, spis_nazev, vlozil_user_id, vlozeno) VALUES "
        "(900, 0, 'Uzavřený', 0, '2026-01-01 00:00:00')")), QString());
    int DokumentId = -1;
    // A document may be created with no type and without a case file. This step has to succeed, so
    // that the refusal below can come from the assignment alone.
    ASSERT_NE(FastQueryExecWithLastID(QStringLiteral("Zephro_Espis_Dokument_16"), qaCreate, DokumentId,
                                      DocumentParams(QStringLiteral("Do uzavřeného"), Null()), QString(), false),
              -999);
    EXPECT_EQ(FastQueryExec(QStringLiteral("Zephro_Espis_DokumentSpisPrirazeni1"), qaCreate,
                            {Variant("SPIS_ID"), Variant(900), Variant("DOKUMENT_ID"), Variant(DokumentId),
                             Variant("PORADI_DOKUMENTU_VE_SPISU"), Variant(1), Variant("XXXUID"), Variant(0)},
                            QString(), false, false),
              -999);
    EXPECT_TRUE(TamsoLastQueryError.contains(QStringLiteral("Spis není v držení Zephra")))
        << TamsoLastQueryError.toStdString();
    RollBack();
}

TEST_F(RecordsWrites, LinksAreFoundByTheirEntityAndDeletedForEveryArea)
{
    int SpisId = -1, DokumentId = -1;
    ASSERT_TRUE(FileCaseWithDocument(QStringLiteral("Spis smlouvy"), SpisId, DokumentId));
    // The entity ids are texts such as S-77. This link ties the contract to the case file, while
    // the next one ties V-5 to the document; the difference matters for the count of deletions
    // below.
    EXPECT_EQ(FastQueryExec(QStringLiteral("Zephro_Espis_Vazba_Smlouva_2"), qaCreate,
                            {Variant("SMLOUVA_ID"), Variant("S-77"), Variant("SPIS_ID"), Variant(SpisId)}, QString(),
                            false),
              1);
    EXPECT_EQ(FastQueryExec(QStringLiteral("Zephro_Espis_Dokument_Vazba_Vynalez_2"), qaCreate,
                            {Variant("VYNALEZ_ID"), Variant("V-5"), Variant("DOKUMENT_ID"), Variant(DokumentId)},
                            QString(), false),
              1);
    // Inside the open transaction the session sees its own links.
    TdmZpFrame *dm = new TdmZpFrame();
    // The links are not committed yet, so they are read through the session's own wire; DbValue
    // would not find them. The condition holds only if the query opens and DMCheck accepts its
    // result.
    EXPECT_TRUE(FastQueryOpen(dm, QStringLiteral("Zephro_Espis_Vazba_Smlouva_2"), qaViewDetail,
                              {Variant("SMLOUVA_ID"), Variant("S-77")}) &&
                DMCheck(dm));
    EXPECT_EQ(GetIntField(dm, QStringLiteral("spis_id"), -1), SpisId);
    EXPECT_EQ(GetStrField(dm, QStringLiteral("spis_nazev"), QString()), QStringLiteral("Spis smlouvy"));
    // A document in a case file is no free document.
    EXPECT_FALSE(FastQueryOpen(dm, QStringLiteral("Zephro_Espis_Dokument_Vazba_Vynalez_2"), qaViewDetail,
                               {Variant("VYNALEZ_ID"), Variant("V-5"), Variant("XXXVUID"), Variant(0)}) &&
                 DMCheck(dm));
    // The demo's free document is found through its study.
    EXPECT_TRUE(FastQueryOpen(dm, QStringLiteral("Zephro_Espis_Dokument_Vazba_Studium_2"), qaViewDetail,
                              {Variant("STUDIUM_ID"), Variant("401"), Variant("XXXVUID"), Variant(0)}) &&
                DMCheck(dm));
    // Document 2 comes from the server's demo data, not from this test, so a change to the demo's
    // documents or to study 401 has to be matched here.
    EXPECT_EQ(GetIntField(dm, QStringLiteral("dokument_id"), -1), 2);
    DMCloseFreeAndNil(dm);
    // One deletion query for each area a document can be linked to in this test. A new area needs
    // its name added here, or its links would go unchecked.
    const char *const Deletions[] = {
        "Zephro_Espis_Dokument_Vazba_Prihlaska_2", "Zephro_Espis_Dokument_Vazba_Studium_2",
        "Zephro_Espis_Dokument_Vazba_ZahrCesta_2", "Zephro_Espis_Dokument_Vazba_Pohledavka_2",
        "Zephro_Espis_Dokument_Vazba_Stipendium_2", "Zephro_Espis_Dokument_Vazba_Zadost_2",
        "Zephro_Espis_Dokument_Vazba_Projekt_2", "Zephro_Espis_Dokument_Vazba_Smlouva_2",
        "Zephro_Espis_Dokument_Vazba_Vynalez_2", "Zephro_Espis_Dokument_Vazba_ZC_VyberoveRizeni",
        "Zephro_Espis_Dokument_Vazba_ZC_Prihlaska"};
    int Deleted = 0;
    for (const char *q : Deletions) {
        // The deletion goes by the document's id and not by the entity's, so an area without a
        // link to this document simply answers 0.
        const int Rows = FastQueryExec(QString::fromUtf8(q), qaDelete,
                                       {Variant("DOKUMENT_ID"), Variant(DokumentId), Variant("XXXUID"), Variant(0)},
                                       QString(), false);
        // A failure is ruled out before adding, because -999 would otherwise distort the sum.
        ASSERT_NE(Rows, -999) << q;
        Deleted += Rows;
    }
    // Ten of the eleven queries find nothing and the one for Vynalez removes V-5, which gives 1.
    // The link to S-77 belongs to the case file and the demo's study link to document 2, so
    // neither is counted.
    EXPECT_EQ(Deleted, 1);
    RollBack();
}

TEST_F(RecordsWrites, ADispatchBecomesTheDocumentsCurrentOne)
{
    int SpisId = -1, DokumentId = -1;
    ASSERT_TRUE(FileCaseWithDocument(QStringLiteral("S vypravením"), SpisId, DokumentId));
    // The parameter list is put together in three parts: the document and dispatch identifiers
    // here, the recipient's fields from the loop, and the state and dates after it.
    // PREDANO_VYPRAVNE 0 is what the last check of the test reads back.
    TVarArray Dispatch = {Variant("DOKUMENT_ID"), Variant(DokumentId), Variant("VYPRAVENI_ZDROJ"), Variant("orkzep"),
                          Variant("VYPRAVENI_HODNOTAID"), Variant("V1"), Variant("EXISTUJE_V_ESPIS"), Variant(0),
                          Variant("PREDANO_VYPRAVNE"), Variant(0), Variant("DATUM_VYPRAVENI"), Null()};
    const char *const Recipient[] = {
        "ESPIS_SUBJ_TYP", "ESPIS_SUBJ_OBCH_NAZEV", "ESPIS_SUBJ_IC", "ESPIS_SUBJ_JMENO", "ESPIS_SUBJ_PRIJM",
        "ESPIS_SUBJ_TITUL_PRED", "ESPIS_SUBJ_TITUL_ZA", "ESPIS_SUBJ_NAROZENI", "ESPIS_ADR_POST_TYP",
        "ESPIS_ADR_POST_OBEC", "ESPIS_ADR_POST_CAST_OBCE", "ESPIS_ADR_POST_MESTSKA_CAST", "ESPIS_ADR_POST_ULICE",
        "ESPIS_ADR_POST_EVID_CISLO", "ESPIS_ADR_POST_ORIENT_CISLO", "ESPIS_ADR_POST_POPIS_CISLO", "ESPIS_ADR_POST_PSC",
        "ESPIS_ADR_POST_ZEME", "ESPIS_ADR_EL_TYP", "ESPIS_ADR_EL_KONTAKT", "ESPIS_ZAS_ZPUSOB_MANIPULACE",
        "ESPIS_ZAS_ZPUSOB_ZACHAZENI", "ESPIS_ZAS_DRUH_ZASILKY", "ESPIS_ZAS_POST_SLUZBA", "ESPIS_ZAS_UID",
        "ESPIS_ZAS_DAT_SCHRANKA", "ESPIS_ZAS_DS_ZPRAVAID"};
    // Each name is followed at once by its value, which keeps the pairs intact. The birth date has
    // to be null rather than an empty text, and the town gets a real value so that the read below
    // can recognise it.
    for (const char *p : Recipient) {
        Dispatch.push_back(Variant(p));
        // The QByteArray makes this a comparison of the texts; two plain char pointers would be
        // compared by address.
        if (QByteArray(p) == "ESPIS_SUBJ_NAROZENI")
            Dispatch.push_back(Null());
        else if (QByteArray(p) == "ESPIS_ADR_POST_OBEC")
            Dispatch.push_back(Variant("Ostrava"));
        else
            Dispatch.push_back(Variant(""));
    }
    for (const Variant &v : {Variant("VYPRAVNA_ZKRATKA"), Variant("POD"), Variant("VYPRAVENI_STAV_ID"), Variant(1),
                             Variant("DATUM_VYPRAVENO"), Null(), Variant("DATUM_DORUCENO"), Null(), Variant("XXXUID"),
                             Variant(0)})
        Dispatch.push_back(v);
    int Ids[2] = {-1, -1};
    // Id is a reference, so the new dispatch ids land in Ids in the order of creation. Both
    // dispatches are sent with identical parameters, V1 included, so their ids are what tells them
    // apart.
    for (int &Id : Ids) {
        ASSERT_NE(FastQueryExecWithLastID(QStringLiteral("Zephro_Espis_DokumentVypraveni_14"), qaCreate, Id, Dispatch,
                                          QString(), false),
                  -999) << TamsoLastQueryError.toStdString();
        const TVarArray Tie = {Variant("DOKUMENT_ID"), Variant(DokumentId), Variant("VYPRAVENI_ID"), Variant(Id),
                               Variant("XXXUID"), Variant(0)};
        ASSERT_EQ(FastQueryExec(QStringLiteral("Zephro_Espis_VypraveniVazba"), qaCreate, Tie, QString(), false), 1);
        // Called after the link exists, with the id of the dispatch that is to remain current. In
        // the first round there is no earlier dispatch to change, so the number of rows is not
        // fixed; in the second the first dispatch has to lose its place.
        ASSERT_NE(FastQueryExec(QStringLiteral("Zephro_Espis_VypraveniNeaktualni"), qaModify, Tie, QString(), false),
                  -999);
    }
    Commit();
    TdmZpFrame *dm = new TdmZpFrame();
    // Without an id: the current dispatch, the later one.
    ASSERT_TRUE(FastQueryOpen(dm, QStringLiteral("Zephro_Espis_DokumentVypraveni_14"), qaViewDetail,
                              {Variant("DOKUMENT_ID"), Variant(DokumentId), Variant("VYPRAVENI_ID"), Null()}));
    EXPECT_TRUE(DMCheck(dm));
    // Ids[1] is the dispatch of the second round. Getting Ids[0] would mean that the later one did
    // not take over.
    EXPECT_EQ(GetIntField(dm, QStringLiteral("vypraveni_id"), -1), Ids[1]);
    EXPECT_EQ(GetStrField(dm, QStringLiteral("espis_adr_post_obec"), QString()), QStringLiteral("Ostrava"));
    EXPECT_EQ(GetStrField(dm, QStringLiteral("vypravna_kod"), QString()), QStringLiteral("podatelna"));
    EXPECT_EQ(GetStrField(dm, QStringLiteral("espis_vypraveni_hodnotaid"), QString()), QStringLiteral("V1"));
    EXPECT_EQ(GetStrField(dm, QStringLiteral("dokument_nazev"), QString()), QStringLiteral("S vypravením"));
    ASSERT_TRUE(FastQueryOpen(dm, QStringLiteral("Zephro_Espis_SeznamVypraveniDokumentu_1"), qaView,
                              {Variant("DOKUMENT_ID"), Variant(DokumentId), Variant("VYPRAVENI_ID"), Variant("")}));
    // aktualni is added up over the rows: 0 for the earlier dispatch and 1 for the later give 1. A
    // sum of 2 would mean that both are still current, and 0 that neither is.
    int Rows = 0, Current = 0;
    for (dm->smResultSet->First(); !dm->smResultSet->Eof(); dm->smResultSet->Next()) {
        ++Rows;
        Current += GetIntField(dm, QStringLiteral("aktualni"), 0);
    }
    EXPECT_EQ(Rows, 2);
    EXPECT_EQ(Current, 1);
    DMCloseFreeAndNil(dm);
    // Not handed to the dispatch office yet.
    EXPECT_EQ(GetQueryValue(QStringLiteral("Zephro_Espis_Dokument_VypraveniEspisNesmazano_2"), qaViewDetail,
                            {Variant("DOKUMENT_ID"), Variant(DokumentId)}, -1, true,
                            QStringLiteral("dokument_predan_vypravne")),
              0);
}

} // namespace
