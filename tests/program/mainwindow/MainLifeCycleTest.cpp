// The main window's life against zephro-server: its program settings (the lock minutes, the
// language, the bounds on a work area), the password checks after the login, the old settings
// record, the caption, and the close sequence with its question, refusing modules and the wait
// for the server's confirmation of the disconnection.
#include "MainWindowTestSupport.h"

#include "fixtures/EventPump.h"
#include "fixtures/MsgBoxResponder.h"
#include "fixtures/SqliteTestDb.h"
#include "program/startup/LoginTestSupport.h"
#include "program/startup/SessionServerFixture.h"

#include "package/controls/ZpEdit.h"
#include "package/controls/ZpImBtn.h"
#include "package/messaging/RudeIONativeClientWire.h"
#include "package/visual/ZpPanel.h"
#include "program/startup/DmZephro.h"
#include "program/startup/SelectedDatabase.h"
#include "program/startup/SettingsStore.h"
#include "program/startup/dlgSetPassword.h"
#include "program/startup/uDef.h"
#include "program/startup/uZephro.h"
#include "platform/ActnList.h"
#include "platform/CodePage.h"
#include "platform/Controls.h"
#include "platform/Folders.h"
#include "platform/IniFiles.h"
#include "platform/SysUtils.h"

#include <QApplication>
#include <QDropEvent>
#include <QKeySequence>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

class MainLifeCycle : public TSessionServerFixture
{
protected:
    void SetUp() override
    {
        TSessionServerFixture::SetUp();
        if (HasFatalFailure())
            return;
        gSelectedDatabase.Deployment = &Deployment;
        GetParamsZephro({QStringLiteral("/tv")});
        ASSERT_TRUE(LogInToServer(Dm, *Server, Server->Port())) << Server->Log().toStdString();
        W().GOCreate();
        W().DisconnectPause = [] {};
        UserId = QueryValue(Server->DatabasePath(),
                            QStringLiteral("SELECT id FROM users WHERE login = '%1'").arg(Server->Options().Login))
                     .value_or(QStringLiteral("0"));
    }
    void TearDown() override
    {
        spousteniAplikace = true;
        ukoncovaniAplikace = false;
        LockMin = 30;
        LngZephroCode = QStringLiteral("cs");
        SetCZFormat();
        ClientIsDisconnect = false;
        ListLMB.clear();
        Scope.Window.reset();
        gSelectedDatabase.Deployment = nullptr;
        Application->ResetTerminated();
    }
    TFormMainZephro &W() { return *Scope.Window; }
    // The program settings as the server stores them, then loaded by the window.
    void Store(const QList<QPair<QString, QString>> &Values)
    {
        TIni Ini;
        Ini.SetModul(QStringLiteral("Zephro"));
        Ini.SetParametr(QStringLiteral("*"));
        Ini.IniLoad();
        for (const auto &[Key, Value] : Values)
            Ini.Write(Key, Value);
        ASSERT_TRUE(Ini.IniSave());
    }
    QString Stored(const QString &Key)
    {
        TIni Ini;
        Ini.SetModul(QStringLiteral("Zephro"));
        Ini.SetParametr(QStringLiteral("*"));
        Ini.IniLoad();
        return Ini.Read(Key, QStringLiteral("?"));
    }
    QString Sql(const QString &Text) { return ExecSql(Server->DatabasePath(), Text); }

    TLoginGuard Guard;
    TMsgBoxResponder Responder;
    TdmZephro Dm{nullptr};
    TMainWindowScope Scope;
    QString UserId;
};

// The lock minutes: the "/l:" switch's default 30 takes the stored value; the lock never comes
// sooner than 30 minutes.
TEST_F(MainLifeCycle, LockMinutesFromTheSwitchOrTheStoredValue)
{
    struct
    {
        const char *Stored;
        int Switch;
        int Expected;
    } const Cases[] = {{"10", 30, 30}, {"45", 30, 45}, {"10", 60, 60}, {"45", 20, 30}, {"", 30, 30}};
    for (const auto &C : Cases) {
        SCOPED_TRACE(std::string(C.Stored) + " /l:" + std::to_string(C.Switch));
        ASSERT_NO_FATAL_FAILURE(Store({{QStringLiteral("LockMin"), QString::fromLatin1(C.Stored)}}));
        LockMin = C.Switch;
        W().SettingsLoad(true);
        EXPECT_EQ(LockMin, C.Expected);
    }
}

// The stored language: one other than Czech and English is Czech; the "/en" switch ignores it.
TEST_F(MainLifeCycle, TheStoredLanguageOrTheSwitch)
{
    struct
    {
        const char *Stored;
        const char *Code;
        const char *Expected;
    } const Cases[] = {{"de", "cs", "cs"}, {"en", "cs", "en"}, {"cs", "cs", "cs"}, {"de", "en", "en"}, {"cs", "en", "en"}};
    // Qt's own Cancel button speaks the program's language.
    auto QtCancel = [] {
        QMessageBox Box(QMessageBox::Question, QString(), QString(), QMessageBox::Cancel);
        return Box.button(QMessageBox::Cancel)->text();
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(std::string(C.Stored) + " " + C.Code);
        ASSERT_NO_FATAL_FAILURE(Store({{QStringLiteral("Lng"), QString::fromLatin1(C.Stored)}}));
        // Each start begins in Czech, whatever the case before left.
        SetCZFormat();
        LngZephroCode = QString::fromLatin1(C.Code);
        W().GOShow();
        const QString Expected = QString::fromLatin1(C.Expected);
        EXPECT_EQ(W().StartLng, Expected);
        EXPECT_FALSE(StartZephroError);
        // The language is the whole program's: its code, its table, its formats and Qt's dialogs,
        // the same for the switch as for the stored choice.
        EXPECT_EQ(LngZephroCode, Expected);
        EXPECT_EQ(W().LngZephro->Jazyk(), Expected);
        EXPECT_EQ(FormatSettings.LongMonthNames[0] == u"January", Expected == u"en");
        EXPECT_EQ(QtCancel(), Expected == u"en" ? QStringLiteral("Cancel") : QStringLiteral("Zrušit"));
    }
}

// Stored bounds against a work area of 1920 x 1080.
TEST_F(MainLifeCycle, StoredBoundsAreRepairedOnTheWorkArea)
{
    W().WorkArea = [] { return TRect(0, 0, 1920, 1080); };
    struct
    {
        const char *Name;
        int Left, Top, Width, Height;
        bool Repair;
        int State;
        TRect Expected;
        TWindowState ExpectedState;
    } const Cases[] = {
        {"too wide", 10, 10, 3000, 500, true, 0, TRect(0, 10, 1920, 510), wsNormal},
        {"left of the screen", -50, 20, 800, 600, true, 0, TRect(0, 20, 800, 620), wsNormal},
        {"beyond the right edge", 1500, 20, 800, 600, true, 2, TRect(1120, 20, 1920, 620), wsMaximized},
        {"repair off", -50, 20, 800, 600, false, 0, TRect(-50, 20, 750, 620), wsNormal},
        {"minimised is never applied", 100, 100, 800, 600, true, 1, TRect(100, 100, 900, 700), wsNormal},
        // A damaged setting that is no size: the window keeps an area on the screen.
        {"a negative width", 10, 10, -99999, 500, true, 0, TRect(10, 10, 810, 510), wsNormal},
        {"no height", 10, 10, 800, 0, true, 0, TRect(10, 10, 810, 610), wsNormal},
        {"repair off, no size", -50, 20, -1, -1, false, 0, TRect(-50, 20, 750, 620), wsNormal},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        W().SetWindowState(wsNormal);
        ASSERT_NO_FATAL_FAILURE(Store({{QStringLiteral("MF_Left"), QString::number(C.Left)},
                                       {QStringLiteral("MF_Top"), QString::number(C.Top)},
                                       {QStringLiteral("MF_Width"), QString::number(C.Width)},
                                       {QStringLiteral("MF_Height"), QString::number(C.Height)},
                                       {QStringLiteral("MF_State"), QString::number(C.State)},
                                       {QStringLiteral("AUTOREPAIRSIZEPOSITION"), C.Repair ? QStringLiteral("1") : QStringLiteral("0")}}));
        W().SettingsLoad(true);
        W().SetSizeAndPosition();
        EXPECT_EQ(W().BoundsRect(), C.Expected);
        EXPECT_EQ(W().WindowState(), C.ExpectedState);
    }
    // Nothing stored yet (the first start): the design size of 800 x 600 at 96 DPI, as large to the
    // eye on a denser screen.
    for (const int PPI : {96, 144}) {
        SCOPED_TRACE(PPI);
        W().SetWindowState(wsNormal);
        ASSERT_NO_FATAL_FAILURE(Store({{QStringLiteral("MF_Left"), QStringLiteral("10")},
                                       {QStringLiteral("MF_Top"), QStringLiteral("10")},
                                       {QStringLiteral("MF_Width"), QString()},
                                       {QStringLiteral("MF_Height"), QString()},
                                       {QStringLiteral("MF_State"), QStringLiteral("0")},
                                       {QStringLiteral("AUTOREPAIRSIZEPOSITION"), QStringLiteral("1")}}));
        W().SettingsLoad(true);
        Screen->OverridePixelsPerInch(PPI);
        W().SetSizeAndPosition();
        Screen->OverridePixelsPerInch(0);
        EXPECT_EQ(W().BoundsRect(), TRect(10, 10, 10 + 800 * PPI / 96, 10 + 600 * PPI / 96));
    }
    // On a remote-desktop server the window is repaired and maximised, whatever is stored.
    W().SetWindowState(wsNormal);
    ASSERT_NO_FATAL_FAILURE(Store({{QStringLiteral("MF_Left"), QStringLiteral("-50")},
                                   {QStringLiteral("MF_State"), QStringLiteral("0")},
                                   {QStringLiteral("AUTOREPAIRSIZEPOSITION"), QStringLiteral("0")}}));
    W().SettingsLoad(true);
    W().RemoteServer = QStringLiteral("other ") + GetComputerName().toUpper();
    W().SetSizeAndPosition();
    EXPECT_EQ(W().WindowState(), wsMaximized);
    EXPECT_EQ(W().ZephroIni->Read(QStringLiteral("MF_Left"), 99), 0);
}

// The settings go back to the server, the window's bounds among them.
TEST_F(MainLifeCycle, SavedSettingsAreReadBack)
{
    W().SetBounds(40, 30, 900, 700);
    LockMin = 45;
    W().bAfterStartMenu = true;
    W().SettingsSave();
    EXPECT_EQ(Stored(QStringLiteral("MF_Width")), QStringLiteral("900"));
    EXPECT_EQ(Stored(QStringLiteral("MF_Left")), QStringLiteral("40"));
    EXPECT_EQ(Stored(QStringLiteral("LockMin")), QStringLiteral("45"));
    EXPECT_EQ(Stored(QStringLiteral("AFTERSTARTMENU")), QStringLiteral("1"));
    EXPECT_EQ(Stored(QStringLiteral("Lng")), QStringLiteral("cs"));
    EXPECT_EQ(Stored(QStringLiteral("DebugInfoLines")), QStringLiteral("30"));
}

// The password checks after the login: a one-time password and an expired one require a change,
// an expired one within its grace period offers it; a required change the user refuses closes
// the program. The grace date is the server's text, filled in as text.
TEST_F(MainLifeCycle, PasswordChecksOfferOrRequireAChange)
{
    struct
    {
        const char *Name;
        const char *Sql;
        bool Shown;
        bool Required;
        const char *Text;
    } const Cases[] = {
        {"nothing to change", "", false, false, ""},
        {"one-time password", "UPDATE users SET one_time_password = 1", true, true,
         "Přihlásili jste se pomocí jednorázového hesla.\r\nNastavte si nové Orko heslo."},
        {"expired, may wait",
         "INSERT INTO password_expiry VALUES (%1, '2020-01-01 00:00:00', '2099-12-31 00:00:00')", true, false,
         "Vypršela platnost Vašeho Orko hesla.\r\nZměnu můžete odložit do 2099-12-31 00:00:00."},
        {"expired, grace over",
         "INSERT INTO password_expiry VALUES (%1, '2020-01-01 00:00:00', '2020-02-01 00:00:00')", true, true,
         "Vypršela platnost Vašeho Orko hesla.\r\nNastavte si nové Orko heslo."},
        {"not yet expired", "INSERT INTO password_expiry VALUES (%1, '2099-01-01 00:00:00', '2099-02-01 00:00:00')",
         false, false, ""},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        ASSERT_EQ(Sql(QStringLiteral("UPDATE users SET one_time_password = 0; DELETE FROM password_expiry;")), QString());
        if (*C.Sql) {
            ASSERT_EQ(Sql(QString::fromUtf8(C.Sql).arg(UserId)), QString());
        }
        Responder.Boxes.clear();
        QString Shown, Quit;
        W().RunSetPasswordDialog = [&](TDialogSetPassword &D) {
            Shown = D.ZpPanelInfo->Caption();
            Quit = D.ZpImBtn1->Caption();
            return int(mrCancel);
        };
        spousteniAplikace = true;
        W().Start();
        EXPECT_EQ(Shown, QString::fromUtf8(C.Text));
        if (C.Shown && !C.Required) {
            EXPECT_EQ(Quit, QStringLiteral("Zrušit"));
        }
        // A refused required change: the box, and the window closes at once (still starting).
        ASSERT_EQ(Responder.Boxes.size(), C.Required ? 1u : 0u);
        if (C.Required) {
            EXPECT_EQ(Responder.Boxes[0].Text,
                      QStringLiteral("Bez nastavení Orko hesla není možné pokračovat v práci.\r\nZephro bude ukončeno."));
        }
    }
}

// The old per-user record: its sections go to the modules' stores and the record is deleted;
// a record without sections stays untouched.
TEST_F(MainLifeCycle, TheOldSettingsRecordMovesToTheModuleStores)
{
    auto Put = [&](const QByteArray &Text) {
        uLongf Size = compressBound(uLong(Text.size()));
        QByteArray Z(qsizetype(Size), Qt::Uninitialized);
        compress2(reinterpret_cast<Bytef *>(Z.data()), &Size, reinterpret_cast<const Bytef *>(Text.constData()),
                  uLong(Text.size()), 9);
        Z.truncate(qsizetype(Size));
        const QByteArray Blob = QByteArray::number(Text.size()).rightJustified(10, ' ') + Z;
        return Sql(QStringLiteral("INSERT OR REPLACE INTO user_ini_blobs(user_id, iniblob) VALUES (%1, X'%2')")
                       .arg(UserId, QString::fromLatin1(Blob.toHex())));
    };
    const QString Blobs = QStringLiteral("SELECT COUNT(*) FROM user_ini_blobs");
    ASSERT_EQ(Put(ToAnsi(QStringLiteral("; nic\r\n"))), QString());
    EXPECT_TRUE(W().UserIni());
    EXPECT_EQ(QueryValue(Server->DatabasePath(), Blobs), QStringLiteral("1"));

    ASSERT_EQ(Put(ToAnsi(QStringLiteral("[exDemoGrid]\r\nBarva=červená\r\n[exDemoForm]\r\nŠířka=300\r\n"))), QString());
    EXPECT_TRUE(W().UserIni());
    EXPECT_EQ(QueryValue(Server->DatabasePath(), Blobs), QStringLiteral("0"));
    EXPECT_EQ(QueryValue(Server->DatabasePath(), QStringLiteral("SELECT text FROM user_settings WHERE module = 'exDemoGrid'")),
              QStringLiteral("[exDemoGrid]\r\nBarva=červená\r\n\r\n"));
    EXPECT_EQ(QueryValue(Server->DatabasePath(), QStringLiteral("SELECT text FROM user_settings WHERE module = 'exDemoForm'")),
              QStringLiteral("[exDemoForm]\r\nŠířka=300\r\n\r\n"));
}

// The caption names the program's version and the login; the identity panel the user.
TEST_F(MainLifeCycle, TheCaptionNamesVersionAndLogin)
{
    // The window system's title follows the caption: the login splash's, then the program's.
    W().ShowLoginSplash();
    EXPECT_EQ(W().windowTitle(), QStringLiteral("Zephro - Login"));
    W().GOShow();
    W().ShowMainWindow();
    EXPECT_TRUE(W().windowTitle().startsWith(ZephroName)) << W().windowTitle().toStdString();
    EXPECT_EQ(W().windowTitle(), W().Caption());
    W().ApplicatinTitle();
    EXPECT_TRUE(W().Caption().contains(QStringLiteral(" (ver.: 2025.1.3)"))) << W().Caption().toStdString();
    EXPECT_TRUE(W().Caption().endsWith(QStringLiteral(", Orko login: ") + Server->Options().Login))
        << W().Caption().toStdString();
    EXPECT_FALSE(W().Caption().contains(QStringLiteral(", Orko login: ") + Server->Options().Login + u','));
}

// The actions' shortcuts by tag.
TEST_F(MainLifeCycle, ActionsTaggedOneToThirtyHaveTheirShortcuts)
{
    ASSERT_NE(W().ActionList, nullptr);
    // The thirty numbered actions come first; the named keys follow them.
    ASSERT_GE(W().ActionList->ActionCount(), 30);
    const std::pair<int, const char *> Cases[] = {{1, "Ctrl+0"},          {10, "Ctrl+9"},      {11, "Ctrl+Esc"},
                                                  {14, "Ctrl+Return"},     {17, "Ctrl+Home"},   {23, "Ctrl+PgUp"},
                                                  {25, "Ctrl+Print"},      {27, "Ctrl+Num++"},  {28, "Ctrl+Num+-"},
                                                  {29, "Ctrl+F8"},         {30, "Ctrl+F9"}};
    for (const auto &[Tag, Text] : Cases) {
        TAction *A = W().ActionList->Actions(Tag - 1);
        EXPECT_EQ(A->Tag(), Tag);
        EXPECT_EQ(A->QtAction()->shortcut().toString(), QString::fromLatin1(Text)) << Tag;
    }
}

// The close question: "Ano, příště se neptat" closes and the next close asks nothing; "Ne" keeps
// the program; a close while the program starts is granted at once; after the close the server
// has heard 1011 and the settings are stored.
TEST_F(MainLifeCycle, TheCloseQuestionAndItsNeverAgain)
{
    spousteniAplikace = true;
    bool CanClose = true;
    W().FormCloseQuery(nullptr, CanClose);
    EXPECT_TRUE(CanClose);
    EXPECT_TRUE(Responder.Boxes.empty());

    spousteniAplikace = false;
    Responder.Queue = {mrNo};
    CanClose = true;
    W().FormCloseQuery(nullptr, CanClose);
    EXPECT_FALSE(CanClose);
    ASSERT_EQ(Responder.Boxes.size(), 1u);
    EXPECT_FALSE(ukoncovaniAplikace);

    Responder.Queue = {mrYesToAll};
    CanClose = true;
    W().SetBounds(10, 20, 777, 555);
    W().FormCloseQuery(nullptr, CanClose);
    EXPECT_TRUE(CanClose);
    ASSERT_EQ(Responder.Boxes.size(), 2u);
    EXPECT_TRUE(Responder.Boxes[1].ButtonCaptions.join(u'|').contains(QStringLiteral("Ano, příště se neptat")));
    EXPECT_FALSE(Dm.ClientWire()->Active());
    EXPECT_TRUE(PumpUntil([&] { return Server->Log().contains("log to client 0"); })) << Server->Log().toStdString();
    // The settings reached the server before the wire went.
    const QString Settings = QueryValue(Server->DatabasePath(), QStringLiteral("SELECT text FROM user_settings WHERE "
                                                                               "module = 'Zephro' AND computer = ''"))
                                 .value_or(QString());
    EXPECT_TRUE(Settings.contains(QStringLiteral("ZeptatSePriUkonceni=0"))) << Settings.toStdString();
    EXPECT_TRUE(Settings.contains(QStringLiteral("MF_Width=777"))) << Settings.toStdString();

    // The next run asks nothing.
    ukoncovaniAplikace = false;
    ClientIsDisconnect = true;
    W().SettingsLoad(false);
    CanClose = true;
    W().FormCloseQuery(nullptr, CanClose);
    EXPECT_TRUE(CanClose);
    EXPECT_EQ(Responder.Boxes.size(), 2u) << Responder.Boxes.back().Text.toStdString();
}

// A module that refuses keeps the program running and the next close asks again.
TEST_F(MainLifeCycle, ARefusingModuleKeepsTheProgram)
{
    spousteniAplikace = false;
    bool Refuse = true;
    {
        auto Owned = std::make_unique<TRecLMB>();
        TRecLMB *R = Owned.get();
        R->Lib = QStringLiteral("exRefusing.so");
        R->Ver = QStringLiteral("1.2.3");
        R->StartOk = true;
        R->Ini = std::make_unique<TIni>();
        R->Ini->SetModul(QStringLiteral("exRefusing"));
        R->Frame = new TZpFrame(W().PanelDock, nullptr);
        R->Frame->SetFormMain(&W());
        R->Frame->OnCanClose = [&Refuse](TObject *, bool &CanClose) { CanClose = !Refuse; };
        R->ParentListLMB = &ListLMB;
        ListLMB.push_back(std::move(Owned));
        W().ListModule.push_back(R);
        W().OpenedMod.push_back(R);
        W().CoolTabsDoc->Tabs()->Add(QStringLiteral("exRefusing"))->SetDataObject(R);
    }
    Responder.Queue = {mrYes, mrYes};
    bool CanClose = true;
    W().FormCloseQuery(nullptr, CanClose);
    EXPECT_FALSE(CanClose);
    EXPECT_FALSE(ukoncovaniAplikace);
    EXPECT_EQ(W().ListModule.size(), 1u);
    EXPECT_TRUE(Dm.ClientWire()->Active());
    Refuse = false;
    CanClose = true;
    W().FormCloseQuery(nullptr, CanClose);
    EXPECT_EQ(Responder.Boxes.size(), 2u);
    EXPECT_TRUE(CanClose);
    EXPECT_TRUE(W().ListModule.empty());
}

// A server that never confirms the disconnection: the wait ends after 501 passes of a beep.
TEST_F(MainLifeCycle, AnUnconfirmedDisconnectionEndsAfter501Beeps)
{
    spousteniAplikace = false;
    W().bUkoncitBezPtani = true;
    W().DisconnectWire = [] {};
    int Beeps = 0;
    const TMessageBeepHook Old = SetMessageBeepHook([&](UINT) { ++Beeps; });
    bool CanClose = true;
    W().FormCloseQuery(nullptr, CanClose);
    SetMessageBeepHook(Old);
    EXPECT_TRUE(CanClose);
    EXPECT_EQ(Beeps, 501);
    EXPECT_TRUE(Responder.Boxes.empty());
}

// The program ends after the connection was lost for good (the user chose to quit in the
// reconnect dialog and was told that Zephro ends): the close asks no question whose "Ne" could
// only be overruled by force a moment later.
TEST_F(MainLifeCycle, TheEndAfterALostConnectionAsksNothing)
{
    spousteniAplikace = false;
    W().DisconnectWire = [] {};
    ClientIsDisconnect = true;
    bool Asked = false, CanClose = false;
    W().HardClose = [&](HWND) {
        // What the forced end does first: the window's own close request.
        Asked = true;
        CanClose = true;
        W().FormCloseQuery(nullptr, CanClose);
    };
    Responder.Queue = {mrNo};
    PostMessage(W().Handle(), WM_APPCLOSE, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return Asked; }));
    EXPECT_TRUE(Responder.Boxes.empty()) << Responder.Boxes.front().Text.toStdString();
    EXPECT_TRUE(CanClose);
    EXPECT_TRUE(ukoncovaniAplikace);
}

} // namespace

namespace {

// A link dropped on the search box becomes its text and starts the search's pause.
TEST_F(MainLifeCycle, ALinkDroppedOnTheSearchBoxIsSearchedFor)
{
    TZpEdit *Edit = W().ZpEditNewSearch;
    W().ShowSearchEdit();
    W().Show();
    ASSERT_TRUE(Edit->acceptDrops());
    QMimeData Data;
    Data.setUrls({QUrl(QStringLiteral("https://www.example.org/novak"))});
    QDragEnterEvent Enter(QPoint(5, 5), Qt::CopyAction | Qt::LinkAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Edit, &Enter);
    EXPECT_TRUE(Enter.isAccepted());
    QDropEvent Drop(QPointF(5, 5), Qt::CopyAction | Qt::LinkAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Edit, &Drop);
    EXPECT_EQ(Edit->Text(), QStringLiteral("https://www.example.org/novak"));
    EXPECT_TRUE(W().TimerSearchWait->Enabled());
}

} // namespace
