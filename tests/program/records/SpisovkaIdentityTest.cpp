// Person ids against records-service user names and new value ids, asked of a real zephro-server;
// and the soft and hard raising of records errors, whose hard form depends on the current user.
#include "fixtures/EventPump.h"
#include "fixtures/MsgBoxResponder.h"
#include "fixtures/SqliteTestDb.h"
#include "fixtures/ZephroHostDouble.h"
#include "fixtures/ZephroServerFixture.h"
#include "fixtures/ZephroServerWire.h"

#include "program/records/SpisovkaDm.h"
#include "program/records/SpisovkaErrors.h"
#include "program/records/SpisovkaIdentity.h"
#include "program/startup/uGlobal.h"
#include "program/startup/uTamso.h"

#include "package/dataset/ZpDatasetParams.h"
#include "package/messaging/RudeIONativeClientWire.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"

#include <QDateTime>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr qint64 cSpisovkaTestPerson = 4711;
const QString cSpisovkaSpecialLogin = QStringLiteral("neobsluhovany");
const QString cSpisovkaSpecialPassword = QStringLiteral("Heslo-pro-testy-2");

std::unique_ptr<TZephroServerFixture> gSpisovkaServer;

class TSpisovkaServerEnvironment : public ::testing::Environment
{
public:
    void TearDown() override { gSpisovkaServer.reset(); }
};
::testing::Environment *const gSpisovkaServerEnvironment =
    ::testing::AddGlobalTestEnvironment(new TSpisovkaServerEnvironment);

// The server of these tests: the user novak (person 4711, records-service user "jnovak"), one more
// person known to the records service, and the unattended account (person 888888).
TZephroServerFixture &SpisovkaServer()
{
    if (!gSpisovkaServer) {
        TZephroServerFixture::TOptions o;
        o.FileStore = false;
        o.PersonId = cSpisovkaTestPerson;
        o.Setup = [](const QString &Db) {
            return ExecSql(Db, QStringLiteral("INSERT INTO espis_users (per_id, espis_user) VALUES "
                                              "(4711, 'jnovak'), (5000, 'Svoboda.K');"));
        };
        gSpisovkaServer = std::make_unique<TZephroServerFixture>(o);
        if (gSpisovkaServer->Ok())
            gSpisovkaServer->AddUser(cSpisovkaSpecialLogin, cSpisovkaSpecialPassword, QStringLiteral("Neobsluhovaný"),
                                     888888);
    }
    return *gSpisovkaServer;
}

class SpisovkaIdentity : public ::testing::Test
{
protected:
    void SetUp() override { Login(QString(), QString()); }
    void TearDown() override
    {
        uTamsoFinalization();
        uGlobalFinalization();
        SpisovkaLastError.clear();
    }
    void Login(const QString &User, const QString &Password)
    {
        ASSERT_TRUE(SpisovkaServer().Ok()) << SpisovkaServer().Error().toStdString();
        Host.Wire = nullptr;
        Wire = ZephroServerWire(SpisovkaServer(), User, Password);
        ASSERT_TRUE(Wire) << SpisovkaServer().Log().toStdString();
        Host.Wire = Wire.get();
        uTamsoFinalization();
        uGlobalFinalization();
    }
    // The parameters the last query of dm carried, by name.
    static Variant Sent(TdmZpFrame *dm, const QString &Name)
    {
        TZpParam *P = dm->smResultSet->Params()->FindParam(Name);
        return P ? P->Value() : Variant();
    }

    TMsgBoxResponder Boxes;
    TZephroHostDouble Host;
    std::unique_ptr<TRudeIONativeClientWire> Wire;
};

} // namespace

TEST_F(SpisovkaIdentity, PersonsAndRecordsServiceUsers)
{
    EXPECT_EQ(PerIDToEspisUser(5000), QStringLiteral("Svoboda.K"));
    EXPECT_EQ(PerIDToEspisUser(4711), QStringLiteral("jnovak"));
    // -1 is the current user.
    EXPECT_EQ(PerIDToEspisUser(-1), QStringLiteral("jnovak"));
    EXPECT_EQ(PerIDToEspisUser(123), QString());
    EXPECT_EQ(EspisUserToPerID(QStringLiteral("Svoboda.K")), 5000);
    EXPECT_EQ(EspisUserToPerID(QStringLiteral("svoboda.k")), -1); // the name goes as it is
    EXPECT_EQ(EspisUserToPerID(QStringLiteral("nikdo")), -1);
    EXPECT_EQ(EspisUserToPerID(QString()), cSpisovkaTestPerson);
    // Text that could change the query is only a value.
    EXPECT_EQ(EspisUserToPerID(QStringLiteral("' OR 1=1 --")), -1);
    EXPECT_TRUE(Boxes.Boxes.empty());
}

TEST_F(SpisovkaIdentity, TheAdministratorIsKnownWithoutTheServer)
{
    Host.Wire = nullptr; // no query can run now
    EXPECT_EQ(EspisUserToPerID(QStringLiteral("SpsAdmin")), 1003110);
    EXPECT_EQ(EspisUserToPerID(QStringLiteral("spsadmin")), 1003110);
    EXPECT_EQ(PerIDToEspisUser(1003110), QStringLiteral("spsadmin"));
    EXPECT_TRUE(Host.Of(WM_DMCREATE).empty());
}

TEST_F(SpisovkaIdentity, TheReadWrappersSendTheirParameters)
{
    TSpisovkaDm Q;
    ASSERT_TRUE(QueryOpenEspisUserName(Q.dm, -1));
    // A parameter without a value: SQL NULL.
    ASSERT_NE(Q.dm->smResultSet->Params()->FindParam(QStringLiteral("PER_ID")), nullptr);
    EXPECT_TRUE(Q.dm->smResultSet->Params()->FindParam(QStringLiteral("PER_ID"))->IsNull());
    EXPECT_EQ(Sent(Q.dm, QStringLiteral("XXXVUID")).AsInteger(), 0);
    EXPECT_EQ(GetStrField(Q.dm, QStringLiteral("provedl_kdo"), QString()), QStringLiteral("jnovak"));
    ASSERT_TRUE(QueryOpenEspisUserName(Q.dm, 5000));
    EXPECT_EQ(Sent(Q.dm, QStringLiteral("PER_ID")).AsInteger(), 5000);
    EXPECT_FALSE(QueryOpenEspisUserName(Q.dm, 6000)); // no row
    ASSERT_TRUE(QueryOpenPerIDPodleEspisUserName(Q.dm, QStringLiteral("jnovak")));
    EXPECT_EQ(Sent(Q.dm, QStringLiteral("ESPIS_USER")).AsString(), QStringLiteral("jnovak"));
    EXPECT_EQ(GetIntField(Q.dm, QStringLiteral("per_id"), -1), 4711);
    ASSERT_TRUE(QueryOpenNewHodnotaID(Q.dm));
    // Only the query's own control parameters went.
    for (int i = 0; i < Q.dm->smResultSet->Params()->Count(); ++i)
        EXPECT_TRUE(Q.dm->smResultSet->Params()->Items(i)->Name().startsWith(QStringLiteral("QUERY_")))
            << Q.dm->smResultSet->Params()->Items(i)->Name().toStdString();
}

// The current dispatch is the one with the greatest value id, so every id is greater than each
// issued before: also many within one millisecond, and also the ids an older server made from the
// time with a random tail, the greatest such tail included.
TEST_F(SpisovkaIdentity, NewValueIdsAreHexadecimalAndGrow)
{
    const QString Starsi = QStringLiteral("%1FFFFF").arg(QDateTime::currentMSecsSinceEpoch(), 11, 16, QLatin1Char('0')).toUpper();
    QString Predchozi = Starsi;
    quint64 PredchoziCislo = Starsi.toULongLong(nullptr, 16);
    for (int i = 0; i < 200; ++i) {
        const QString Id = VratHodnotaID();
        ASSERT_EQ(Id.size(), 16) << Id.toStdString();
        ASSERT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{16}$")).match(Id).hasMatch()) << Id.toStdString();
        const quint64 Cislo = Id.toULongLong(nullptr, 16);
        ASSERT_GT(Cislo, PredchoziCislo) << Id.toStdString() << " after " << Predchozi.toStdString();
        // The same order as text, as the ids are compared in the records service's data.
        ASSERT_GT(Id, Predchozi);
        Predchozi = Id;
        PredchoziCislo = Cislo;
    }
    // Also while the session keeps a transaction open.
    ASSERT_EQ(FastQueryExec(QStringLiteral("PodpisovaKniha_FS_Soubor_1"), qaCreate,
                            {Variant("HASH_SOUBORU"), Variant("h"), Variant("VELIKOST_SOUBORU"), Variant(1),
                             Variant("NAZEV_SOUBORU"), Variant("a.pdf"), Variant("NAZEV_SOUBORU_FS"), Variant("fs"),
                             Variant("MIME_TYPE"), Variant("application/pdf"), Variant("TISKOVA_SESTAVA_ID"),
                             Variant(""), Variant("PODEPISUJICI_ID"), Variant("")},
                            QString(), false, true),
              1);
    EXPECT_EQ(VratHodnotaID().size(), 16);
    RollBack();
}

TEST_F(SpisovkaIdentity, WithoutAServerTheLookUpsGiveNone)
{
    Host.Wire = nullptr;
    Boxes.Boxes.clear();
    EXPECT_EQ(VratHodnotaID(), QString());
    EXPECT_EQ(PerIDToEspisUser(5000), QString());
    EXPECT_EQ(EspisUserToPerID(QStringLiteral("jnovak")), -1);
}

TEST_F(SpisovkaIdentity, HardErrorsLeaveTheRoutine)
{
    SpisovkaLastError.clear();
    try {
        RaiseEspisError(QStringLiteral("chyba"), true);
        ADD_FAILURE() << "no exception";
    } catch (const ESpisovka &E) {
        EXPECT_EQ(E.Message, QStringLiteral("chyba"));
    }
    EXPECT_EQ(SpisovkaLastError, QStringLiteral("chyba"));
    EXPECT_NO_THROW(RaiseEspisError(QStringLiteral("měkká"), false));
    EXPECT_EQ(SpisovkaLastError, QStringLiteral("měkká"));
    EXPECT_THROW(RaiseErrorSpisNeniVDrzeniZephra(9), ESpisovka);
    EXPECT_TRUE(SpisovkaLastError.startsWith(
        QStringLiteral("Nelze přidat dokument do spisu (9), protože spis není v držení Zephra!\r\n\r\n")));
    EXPECT_TRUE(SpisovkaLastError.contains(QStringLiteral("\" \r\nv sekci \"Jak otevřít uzavřený spis\"\r\n\r\n")));
    EXPECT_FALSE(SpisovkaLastError.contains(QStringLiteral("Popis chyby")));
    EXPECT_TRUE(SpisovkaLastError.endsWith(u'.' + QStringLiteral("\r\n")));
}

TEST_F(SpisovkaIdentity, ForTheUnattendedAccountHardErrorsBecomeSoft)
{
    Login(cSpisovkaSpecialLogin, cSpisovkaSpecialPassword);
    ASSERT_EQ(EspisUserToPerID(QString()), 888888);
    EXPECT_NO_THROW(RaiseEspisError(QStringLiteral("chyba %s [%d]"), {QStringLiteral("x"), QStringLiteral("5")}, true));
    EXPECT_EQ(SpisovkaLastError, QStringLiteral("chyba x [5]"));
    EXPECT_NO_THROW(RaiseErrorNepodariloSeVytvoriVazbuSpisuSModulem());
    EXPECT_TRUE(SpisovkaLastError.startsWith(QStringLiteral("Nepodařilo se vytvořit vazbu spisu s modulem!\r\n")));
}

TEST_F(SpisovkaIdentity, TheFixedErrorTextsCarryTheServersLastError)
{
    // A failed query leaves its text for the records errors.
    TSpisovkaDm Q;
    EXPECT_FALSE(FastQueryOpen(Q.dm, QStringLiteral("Zephro_Espis_Neexistuje"), qaView, {}, QString(), cFetchAll,
                               false));
    const QString Serveru = TamsoLastQueryError;
    ASSERT_FALSE(Serveru.isEmpty());
    EXPECT_NO_THROW(RaiseErrorNepodariloSeVlozitDokumentDoSpisu(12, 34));
    EXPECT_EQ(SpisovkaLastError,
              QStringLiteral("Nepodařilo se vložit dokument do spisu [SpisId=12, DokumentId=34]!\r\n"
                             "Pokud problém přetrvá, kontaktuje prosím správce systému na adrese ") +
                  cSpisovkaSupportEmail + QStringLiteral(".\r\n\r\nPopis chyby: ") + Serveru);
    EXPECT_NO_THROW(RaiseErrorNepodariloSeZiskatInformaceOSpisu(7));
    EXPECT_TRUE(SpisovkaLastError.startsWith(QStringLiteral("Nepodařilo se získat informace o spisu [SpisId=7]!\r\n")));
    // The server's text is put in as it is, directives included.
    TamsoLastQueryError = QStringLiteral("ORA-1 %s %d");
    EXPECT_THROW(RaiseErrorNepodariloSeVytvoriVazbuVolnehoDokumentuSModulem(), ESpisovka);
    EXPECT_TRUE(SpisovkaLastError.endsWith(QStringLiteral("Popis chyby: ORA-1 %s %d")));
}
