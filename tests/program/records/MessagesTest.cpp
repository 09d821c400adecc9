// Internal messages with an attachment against zephro-server: what one transaction writes (the
// message, the attachment's record and content, their link, the signature record), the codes of
// state and type, rolling everything back on a refused step, replacing a stored attachment and
// deleting the drafts of a document; another user's messages and files are refused.
#include "fixtures/EventPump.h"
#include "fixtures/MsgBoxResponder.h"
#include "fixtures/SqliteTestDb.h"
#include "fixtures/ZephroHostDouble.h"
#include "fixtures/ZephroServerFixture.h"
#include "fixtures/ZephroServerWire.h"

#include "program/records/uPoslatZpravu.h"
#include "program/startup/uDef.h"
#include "program/startup/uGlobal.h"
#include "program/startup/uTamso.h"
#include "program/startup/uTamsoDir.h"

#include "platform/Streams.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// One server process state serves the whole file: MessageServer() creates it on first use, and
// SetUp empties its tables instead of starting another. Rows therefore outlive a test until the
// next SetUp runs.
std::unique_ptr<TZephroServerFixture> gMessageServer;

// Google Test runs this TearDown after the last test but before static objects are destroyed, so
// the server is released at a defined moment. The framework takes ownership of the registered
// object, which is why nothing here deletes it. The static pointer below exists to make the
// registration happen before main runs the tests.
class TMessageServerEnvironment : public ::testing::Environment
{
public:
    void TearDown() override { gMessageServer.reset(); }
};
::testing::Environment *const gMessageServerEnv = ::testing::AddGlobalTestEnvironment(new TMessageServerEnvironment);

const QString cOtherLogin = QStringLiteral("svobodova");
const QString cOtherPassword = QStringLiteral("Heslo-pro-testy-2");

// Starts the server lazily, so MessageCodes can run without one. A server that failed to start is
// kept and not retried; the assertion in SetUp then reports its error for each test of the
// fixture. The second account is added once, right after a successful start.
TZephroServerFixture &MessageServer()
{
    if (!gMessageServer) {
        gMessageServer = std::make_unique<TZephroServerFixture>(TZephroServerFixture::TOptions());
        if (gMessageServer->Ok())
            gMessageServer->AddUser(cOtherLogin, cOtherPassword, QStringLiteral("Eva Svobodová"));
    }
    return *gMessageServer;
}

// Checks read the database file directly instead of asking the client code under test, so an error
// there cannot hide itself.
QString MsgDb()
{
    return MessageServer().DatabasePath();
}

// The argument is whatever follows FROM: a bare table name counts the whole table, while
// "fs_soubor_podpis WHERE ..." counts a selection.
qint64 MsgCount(const QString &Sql)
{
    return QueryInt(MsgDb(), QStringLiteral("SELECT COUNT(*) FROM ") + Sql);
}

QString MsgValue(const QString &Sql)
{
    return QueryValue(MsgDb(), Sql).value_or(QStringLiteral("<none>"));
}

// Takes the stored name from the database but fetches the bytes through the client's own reading
// function, so row and content are both exercised. The marker "<unreadable>" keeps a failed read
// apart from a file that is really empty.
QByteArray MsgStoredContent(qint64 SouborId)
{
    const QString Name =
        MsgValue(QStringLiteral("SELECT nazev_souboru_fs FROM fs_soubor WHERE soubor_fs_id = %1").arg(SouborId));
    TMemoryStream Back;
    if (!SouborFsFastReadFilePP(SouborId, Name, &Back))
        return QByteArray("<unreadable>");
    return StreamToStr(&Back);
}

class TMessagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(MessageServer().Ok()) << MessageServer().Error().toStdString();
        LogIn(QString(), QString());
        // Link and signature rows go before the messages and files whose ids they hold. Starting
        // from empty tables is what lets tests count whole tables or select a single row without a
        // WHERE.
        ASSERT_EQ(ExecSql(MsgDb(), QStringLiteral("DELETE FROM orko_zprava_soubor; DELETE FROM orko_zprava; "
                                               "DELETE FROM fs_soubor_podpis; DELETE FROM fs_soubor")),
                  QString());
        // The test content starts with a PDF header, matching the application/pdf type expected
        // later for an attachment without a name. Sizes are compared with Pdf.size() because they
        // are bytes: in UTF-8 the "í" takes two, giving 9 + 14 + 3000 = 3023.
        Pdf = QByteArray("%PDF-1.4\n% rozhodnutí\n") + QByteArray(3000, 'x');
        StrToStream(Pdf, &Attachment);
    }
    // Fixture members are destroyed only after TearDown, so Host and the current wire still exist
    // while these modules are finalized.
    void TearDown() override
    {
        uTamsoFinalization();
        uTamsoDirFinalization();
        uGlobalFinalization();
    }
    // Switches the user in the middle of a test. Wire owns the connection and Host holds only a
    // raw pointer, so each new login must also update Host.Wire. With two empty strings the sender
    // turns out to be the login from the server's options, as the first fixture test checks.
    void LogIn(const QString &Login, const QString &Password)
    {
        Wire = ZephroServerWire(MessageServer(), Login, Password);
        ASSERT_TRUE(Wire) << MessageServer().Log().toStdString();
        Host.Wire = Wire.get();
    }
    qint64 UserId(const QString &Login)
    {
        return QueryInt(MsgDb(), QStringLiteral("SELECT id FROM users WHERE login = '%1'").arg(Login));
    }
    // A message to person 42 with the test's PDF as its attachment.
    void Fill(TNovaZprava &Z)
    {
        Z.Predmet = QStringLiteral("Rozhodnutí o přijetí");
        Z.Text = QStringLiteral("Dobrý den, v příloze je rozhodnutí.");
        Z.Per_id = QStringLiteral("42");
        Z.Dokument_id = QStringLiteral("7001");
        // Only a pointer to the fixture's stream is set, so all messages filled in one test share
        // it. Rozepsana and Doporucene are left at their default of true: a filled message is a
        // draft with state 6 and type 3 unless the test changes a flag.
        Z.Priloha = &Attachment;
    }
    // The busy cursor came back as often as it went.
    void ExpectCursorBalanced()
    {
        EXPECT_TRUE(Host.CursorStack.empty());
        EXPECT_TRUE(Host.Faults.isEmpty()) << Host.Faults.join(u'\n').toStdString();
    }

    TZephroHostDouble Host;
    std::unique_ptr<TRudeIONativeClientWire> Wire;
    TMsgBoxResponder Boxes;
    QByteArray Pdf;
    TMemoryStream Attachment;
};

} // namespace

TEST(MessageCodes, StateAndTypeFollowTheFlags)
{
    struct TCase
    {
        bool Rozepsana, Doporucene, Osobni;
        int Stav, Typ;
    };
    // Rozepsana decides the state first (6), then Doporucene (4), otherwise it is 1. Type 3 needs
    // Doporucene without Osobni; the other rows give 2. For example, false, true, true is state 4
    // but type 2, because Osobni affects the type and not the state.
    const TCase Cases[] = {
        {true, true, false, 6, 3},  {true, false, false, 6, 2}, {false, true, false, 4, 3},
        {false, false, false, 1, 2}, {false, true, true, 4, 2}, {true, true, true, 6, 2},
    };
    for (const TCase &C : Cases) {
        TNovaZprava Z;
        Z.Rozepsana = C.Rozepsana;
        Z.Doporucene = C.Doporucene;
        Z.Osobni = C.Osobni;
        EXPECT_EQ(Z.StavZpravy(), C.Stav) << C.Rozepsana << C.Doporucene << C.Osobni;
        EXPECT_EQ(Z.TypZpravy(), C.Typ) << C.Rozepsana << C.Doporucene << C.Osobni;
    }
    // These defaults matter to the other tests, since Fill does not set them.
    TNovaZprava Fresh;
    EXPECT_EQ(Fresh.Priorita, 5);
    EXPECT_TRUE(Fresh.Doporucene);
    EXPECT_TRUE(Fresh.Rozepsana);
    EXPECT_TRUE(VarIsNull(Fresh.GrPodpisID));
    EXPECT_EQ(Fresh.Priloha, nullptr);
}

TEST_F(TMessagesTest, SignedAttachmentIsStoredLinkedAndRecordedInOneTransaction)
{
    TNovaZprava Z;
    Fill(Z);
    Z.Rozepsana = false;
    Z.SouborPodepsan = true;
    Z.CertName = QStringLiteral("Jan Novák|1A2B3C");
    Z.GrPodpisID = Variant(17);
    Z.TiskovaSestavaID = QStringLiteral("2");
    ASSERT_TRUE(Z.Poslat());
    EXPECT_TRUE(Boxes.Boxes.empty());
    ExpectCursorBalanced();

    // Poslat writes its results back into the object. The second Poslat at the end of this test
    // depends on that: Soubor_id now names a stored file, and the flag says its signature is
    // already recorded.
    EXPECT_GT(Z.Zprava_id, 0);
    ASSERT_FALSE(Z.Soubor_id.isEmpty());
    EXPECT_EQ(Z.VelikostSouboru, Pdf.size());
    EXPECT_EQ(Z.PocetPriloh, 1);
    EXPECT_EQ(Z.VelikostPriloh, Pdf.size());
    EXPECT_EQ(Z.MimeType, QStringLiteral("application/pdf"));
    EXPECT_EQ(Z.NazevSouboru, Z.NazevSouboruFS) << "an unnamed attachment shows its stored name";
    EXPECT_FALSE(Z.SouborFsPodpisID.isEmpty());
    EXPECT_TRUE(Z.Soubor_id_sign_record_already_exists);

    const QString Row =
        MsgValue(QStringLiteral("SELECT odesilatel_id || '|' || komu_id || '|' || zprava_stav_id || '|' || "
                                "zprava_typ_id || '|' || koncept || '|' || osobni || '|' || pocet_priloh || '|' || "
                                "velikost_priloh || '|' || dokument_id || '|' || elektronicky_podepsano || '|' || "
                                "predmet FROM orko_zprava WHERE zprava_id = %1")
                     .arg(Z.Zprava_id));
    // Cleared Rozepsana gives state 4, type 3 and koncept 0. One attachment of 3023 bytes follows,
    // then the document, and 1 for the signed mark after SouborPodepsan was set.
    EXPECT_EQ(Row, QStringLiteral("%1|42|4|3|0|0|1|%2|7001|1|Rozhodnutí o přijetí")
                       .arg(UserId(MessageServer().Options().Login))
                       .arg(Pdf.size()));
    EXPECT_EQ(MsgValue(QStringLiteral("SELECT hash_souboru || '|' || mime_type || '|' || tiskova_sestava_id "
                                      "FROM fs_soubor WHERE soubor_fs_id = %1")
                        .arg(Z.Soubor_id)),
              Z.HashSouboru + QStringLiteral("|application/pdf|2"));
    EXPECT_EQ(MsgCount(QStringLiteral("orko_zprava_soubor WHERE zprava_id = %1 AND soubor_fs_id = %2")
                        .arg(Z.Zprava_id)
                        .arg(Z.Soubor_id)),
              1);
    // The certificate name itself contains a bar, so the joined text has two. That does no harm
    // because it is compared whole and never split.
    EXPECT_EQ(MsgValue(QStringLiteral("SELECT certname || '|' || gr_podpis_id FROM fs_soubor_podpis WHERE "
                                   "soubor_fs_podpis_id = %1")
                        .arg(Z.SouborFsPodpisID)),
              QStringLiteral("Jan Novák|1A2B3C|17"));
    EXPECT_EQ(MsgStoredContent(Z.Soubor_id.toLongLong()), Pdf);

    // Sent again: a second message links the stored attachment, with no second signature record.
    const int First = Z.Zprava_id;
    ASSERT_TRUE(Z.Poslat());
    EXPECT_NE(Z.Zprava_id, First);
    EXPECT_EQ(MsgCount(QStringLiteral("fs_soubor")), 1);
    EXPECT_EQ(MsgCount(QStringLiteral("fs_soubor_podpis")), 1);
    EXPECT_EQ(MsgCount(QStringLiteral("orko_zprava_soubor")), 2);
}

// CertName is set on purpose: without a file there is nothing for a signature record to refer to,
// so none may appear. Osobni turns the type to 2 while the untouched draft flag keeps state 6 and
// koncept 1, hence "0|0|6|2|1".
TEST_F(TMessagesTest, MessageWithoutAttachmentWritesOnlyItsRow)
{
    TNovaZprava Z;
    Fill(Z);
    Z.Priloha = nullptr;
    Z.Osobni = true;
    Z.CertName = QStringLiteral("bez přílohy se nic nepodepisuje");
    ASSERT_TRUE(Z.Poslat());
    EXPECT_EQ(MsgValue(QStringLiteral("SELECT pocet_priloh || '|' || velikost_priloh || '|' || zprava_stav_id || "
                                      "'|' || zprava_typ_id || '|' || koncept FROM orko_zprava")),
              QStringLiteral("0|0|6|2|1"));
    EXPECT_EQ(MsgCount(QStringLiteral("fs_soubor")), 0);
    EXPECT_EQ(MsgCount(QStringLiteral("orko_zprava_soubor")), 0);
    EXPECT_EQ(MsgCount(QStringLiteral("fs_soubor_podpis")), 0);
    ExpectCursorBalanced();
}

TEST_F(TMessagesTest, RefusedStepLeavesNothingAndTellsTheUser)
{
    // No recipient: the server refuses the message row.
    TNovaZprava Z;
    Fill(Z);
    Z.Per_id.clear();
    // Boxes are expected here, so they get an answer. Tests that expect success set none and check
    // that no box appeared.
    Boxes.Default = [](const TMsgBoxResponder::TBox &) { return int(mrOk); };
    EXPECT_FALSE(Z.Poslat());
    ASSERT_FALSE(Boxes.Boxes.empty());
    EXPECT_TRUE(Boxes.Boxes.back().Text.startsWith(QStringLiteral("Prilohu se nepodarilo ulozit\r\n")))
        << Boxes.Boxes.back().Text.toStdString();
    bool ToldWhy = false;
    // The last box carries the general failure text, and the server's reason may be in any of the
    // boxes, so all are searched.
    for (const auto &B : Boxes.Boxes)
        ToldWhy = ToldWhy || B.Text.contains(QStringLiteral("Zpráva nemá příjemce."));
    EXPECT_TRUE(ToldWhy);
    EXPECT_EQ(MsgCount(QStringLiteral("orko_zprava")), 0);
    EXPECT_EQ(MsgCount(QStringLiteral("fs_soubor")), 0);
    ExpectCursorBalanced();

    // Another user's stored file cannot be linked: the message row goes with the transaction.
    LogIn(cOtherLogin, cOtherPassword);
    TNovaZprava Hers;
    Fill(Hers);
    ASSERT_TRUE(Hers.Poslat());
    LogIn(QString(), QString());
    // Drops the boxes of the first refusal, so the check after the second Poslat can only be met
    // by a new one.
    Boxes.Boxes.clear();
    TNovaZprava Mine;
    Fill(Mine);
    Mine.Soubor_id = Hers.Soubor_id;
    // With a certificate name set, a signature record would be due, which gives the zero count
    // below its meaning.
    Mine.CertName = QStringLiteral("cizí podpis");
    EXPECT_FALSE(Mine.Poslat());
    EXPECT_FALSE(Boxes.Boxes.empty());
    EXPECT_EQ(MsgCount(QStringLiteral("orko_zprava")), 1) << "only her message stays";
    EXPECT_EQ(MsgCount(QStringLiteral("orko_zprava_soubor")), 1);
    EXPECT_EQ(MsgCount(QStringLiteral("fs_soubor_podpis")), 0);
}

// A preset Soubor_id makes Poslat link the existing file instead of storing the stream again,
// although Fill supplied one. The signature is handled separately: the first message had no
// CertName, so the second one adds the file's single signature record.
TEST_F(TMessagesTest, StoredAttachmentIsOnlyLinked)
{
    TNovaZprava First;
    Fill(First);
    ASSERT_TRUE(First.Poslat());
    TNovaZprava Z;
    Fill(Z);
    Z.Soubor_id = First.Soubor_id;
    Z.CertName = QStringLiteral("Jan Novák|1A2B3C");
    ASSERT_TRUE(Z.Poslat());
    EXPECT_EQ(MsgCount(QStringLiteral("fs_soubor")), 1);
    EXPECT_TRUE(Z.HashSouboru.isEmpty()) << "nothing was stored again";
    EXPECT_EQ(MsgCount(QStringLiteral("orko_zprava_soubor WHERE soubor_fs_id = %1").arg(First.Soubor_id)), 2);
    EXPECT_EQ(MsgCount(QStringLiteral("fs_soubor_podpis WHERE soubor_fs_id = %1").arg(First.Soubor_id)), 1);
    EXPECT_TRUE(Z.Soubor_id_sign_record_already_exists);
}

TEST_F(TMessagesTest, ReplacingAnAttachment)
{
    TNovaZprava Z;
    Fill(Z);
    ASSERT_TRUE(Z.Poslat());
    const int Priloha = Z.Soubor_id.toInt();

    // Nothing to replace: no query, no box.
    int PodpisId = -5;
    const size_t Before = Host.Requests.size();
    EXPECT_FALSE(PrepisPrilohu(nullptr, Z.Zprava_id, Priloha, QStringLiteral("c"), true, Null(), PodpisId));
    EXPECT_FALSE(PrepisPrilohu(&Attachment, Z.Zprava_id, 0, QStringLiteral("c"), true, Null(), PodpisId));
    EXPECT_EQ(Host.Requests.size(), Before);
    EXPECT_TRUE(Boxes.Boxes.empty());

    // Unsigned: hash, size and content change; no signature record, the id stays.
    const QByteArray Second = QByteArray("%PDF-1.4\n% druhá verze\n") + QByteArray(5000, 'y');
    TMemoryStream St;
    StrToStream(Second, &St);
    ASSERT_TRUE(PrepisPrilohu(&St, Z.Zprava_id, Priloha, QStringLiteral("c"), false, Null(), PodpisId));
    EXPECT_EQ(PodpisId, -5);
    EXPECT_EQ(MsgStoredContent(Priloha), Second);
    // The new content has 9 + 15 + 5000 = 5024 bytes, "á" counting as two. The message row must
    // follow the file row, so velikost_priloh is checked for the same size below.
    EXPECT_EQ(MsgValue(QStringLiteral("SELECT hash_souboru || '|' || velikost_souboru FROM fs_soubor")),
              SouborFsVratHash(&St) + QStringLiteral("|%1").arg(Second.size()));
    EXPECT_EQ(MsgCount(QStringLiteral("fs_soubor_podpis")), 0);
    EXPECT_EQ(MsgValue(QStringLiteral("SELECT velikost_priloh || '|' || elektronicky_podepsano FROM orko_zprava")),
              QStringLiteral("%1|0").arg(Second.size()));

    // Signed: the message is marked and the signature recorded.
    StrToStream(Pdf, &St);
    // Replaces the same file a second time, now back to the first content, so the file id stays
    // while PodpisId receives the id of the new signature record.
    ASSERT_TRUE(
        PrepisPrilohu(&St, Z.Zprava_id, Priloha, QStringLiteral("Jan Novák|1A2B3C"), true, Variant(3), PodpisId));
    EXPECT_GT(PodpisId, 0);
    EXPECT_EQ(MsgStoredContent(Priloha), Pdf);
    EXPECT_EQ(MsgValue(QStringLiteral("SELECT soubor_fs_id || '|' || certname || '|' || gr_podpis_id FROM "
                                   "fs_soubor_podpis WHERE soubor_fs_podpis_id = %1")
                        .arg(PodpisId)),
              QStringLiteral("%1|Jan Novák|1A2B3C|3").arg(Priloha));
    EXPECT_EQ(MsgValue(QStringLiteral("SELECT elektronicky_podepsano FROM orko_zprava")), QStringLiteral("1"));
    EXPECT_TRUE(Boxes.Boxes.empty());
    ExpectCursorBalanced();
}

TEST_F(TMessagesTest, AnotherUsersAttachmentIsNotReplaced)
{
    TNovaZprava Z;
    Fill(Z);
    ASSERT_TRUE(Z.Poslat());
    // Remembered before the attempt, so that an unchanged hash afterwards shows the file row was
    // not touched.
    const QString Hash = MsgValue(QStringLiteral("SELECT hash_souboru FROM fs_soubor"));

    LogIn(cOtherLogin, cOtherPassword);
    Boxes.Default = [](const TMsgBoxResponder::TBox &) { return int(mrOk); };
    TMemoryStream St;
    StrToStream(QByteArray("%PDF-1.4\n% podvržený obsah\n"), &St);
    int PodpisId = -1;
    // Asks for a signed replacement, so a partly applied one could show in three places: the
    // file's hash, a signature record or the signed mark of the message. All three are checked.
    EXPECT_FALSE(PrepisPrilohu(&St, Z.Zprava_id, Z.Soubor_id.toInt(), QStringLiteral("c"), true, Null(), PodpisId));
    bool ToldWhy = false;
    for (const auto &B : Boxes.Boxes)
        ToldWhy = ToldWhy || B.Text.contains(QStringLiteral("patří jinému uživateli"));
    EXPECT_TRUE(ToldWhy);
    EXPECT_EQ(MsgValue(QStringLiteral("SELECT hash_souboru FROM fs_soubor")), Hash);
    EXPECT_EQ(MsgCount(QStringLiteral("fs_soubor_podpis")), 0);
    EXPECT_EQ(MsgValue(QStringLiteral("SELECT elektronicky_podepsano FROM orko_zprava")), QStringLiteral("0"));
    // The owner logs in again before the content is read back through the client.
    LogIn(QString(), QString());
    EXPECT_EQ(MsgStoredContent(Z.Soubor_id.toLongLong()), Pdf);
}

// The four messages separate the conditions for deletion: Draft meets them all for the first user,
// Sent is no draft, OtherDocument belongs to 7002, and Hers has another sender.
TEST_F(TMessagesTest, DraftsOfADocumentAreDeletedForTheirSenderOnly)
{
    TNovaZprava Draft, Sent, OtherDocument;
    Fill(Draft);
    Fill(Sent);
    Sent.Rozepsana = false;
    Fill(OtherDocument);
    OtherDocument.Dokument_id = QStringLiteral("7002");
    ASSERT_TRUE(Draft.Poslat());
    ASSERT_TRUE(Sent.Poslat());
    ASSERT_TRUE(OtherDocument.Poslat());
    LogIn(cOtherLogin, cOtherPassword);
    TNovaZprava Hers;
    Fill(Hers);
    ASSERT_TRUE(Hers.Poslat());
    SmazRozepsanouZpravuKDokumentu(7001);
    EXPECT_EQ(MsgCount(QStringLiteral("orko_zprava WHERE zprava_id = %1").arg(Hers.Zprava_id)), 0);
    // Of four messages only hers is gone. Draft survives this call although it is a draft of the
    // same document, because the other user made the call.
    EXPECT_EQ(MsgCount(QStringLiteral("orko_zprava")), 3);

    LogIn(QString(), QString());
    SmazRozepsanouZpravuKDokumentu(7001);
    EXPECT_EQ(MsgCount(QStringLiteral("orko_zprava WHERE zprava_id = %1").arg(Draft.Zprava_id)), 0);
    EXPECT_EQ(MsgCount(QStringLiteral("orko_zprava WHERE zprava_id IN (%1, %2)")
                           .arg(Sent.Zprava_id)
                           .arg(OtherDocument.Zprava_id)),
              2);
    EXPECT_EQ(MsgCount(QStringLiteral("orko_zprava_soubor WHERE zprava_id = %1").arg(Draft.Zprava_id)), 0)
        << "the draft's attachment link goes with it";
    EXPECT_TRUE(Boxes.Boxes.empty());
}
