// The main window's panels: the link-button menus filled from zephro-server (once, groups, the
// caller's module left out, English captions, a failing query), photo-link panels, links in rich
// text, the reader pictures and their hints, the server-mode refresh on the manual clock, the
// indicator panels' boxes, the two server settings read after login, and the found person's
// pop-up query of the demo server.
#include "MainStatusGallery.h"
#include "MainWindowTestSupport.h"

#include "fixtures/MsgBoxResponder.h"
#include "package/controls/ControlsTestSupport.h"
#include "fixtures/SqliteTestDb.h"
#include "program/startup/SessionServerFixture.h"

#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpImage.h"
#include "package/controls/ZpLabel.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "package/tabs/ZpPhotoLinkPanel.h"
#include "package/visual/ZpCore.h"
#include "program/startup/SelectedDatabase.h"
#include "program/startup/dm.h"
#include "program/startup/uTamso.h"
#include "program/startup/uZephro.h"

#include "platform/Threads.h"

#include <gtest/gtest.h>

namespace {

using MainStatusGallery::TReaders;

// The menu's entries as "caption [link] #image", a sub-menu's entries indented under it.
QStringList LinkMenuEntries(TMenuItem *Root, const QString &Indent = QString())
{
    QStringList Out;
    for (int i = 0; i < Root->Count(); ++i) {
        TMenuItem *It = Root->Items(i);
        // Brackets are printed for a TMenuItemLink even when its link is empty, so the text also
        // tells the item's class: a group reads "G [] #7", while the menu's title, which is no
        // link item, reads with "#-1" and no brackets.
        auto *Link = dynamic_cast<TMenuItemLink *>(It);
        Out << Indent + It->Caption() + (Link ? QStringLiteral(" [") + Link->Link() + u']' : QString()) +
                   QStringLiteral(" #%1").arg(It->ImageIndex());
        // An entry without children adds an empty list here, so the same call serves plain entries
        // and groups, and each level is set in by two more spaces.
        Out << LinkMenuEntries(It, Indent + QStringLiteral("  "));
    }
    return Out;
}

// Five rows must give four entries under the title. "G|y" joins the G that "G|x" made although B
// stands between them, and G keeps the place and image 7 of its first row. Only the first bar
// splits a caption, so "H|z|w" becomes the group H with the one entry "z|w".
TEST(MainStatusPanels, GroupRowsShareOneSubMenuAndPlainRowsStayOnTop)
{
    TMainWindowScope S;
    TZpLinkButton B(S.Window.get());
    S.Window->AddLinkMenuRows(&B, {{QStringLiteral("A"), QStringLiteral("h"), QStringLiteral("la %s"), 1},
                                   {QStringLiteral("G|x"), QString(), QStringLiteral("lx"), 7},
                                   {QStringLiteral("B"), QString(), QStringLiteral("lb"), 2},
                                   {QStringLiteral("G|y"), QString(), QStringLiteral("ly"), 8},
                                   {QStringLiteral("H|z|w"), QString(), QStringLiteral("lz"), 9}});
    // The title the button made, then the rows; a group takes its first row's image.
    EXPECT_EQ(LinkMenuEntries(B.OwnMenu()->Items()),
              QStringList({"*" + B.MenuTitle() + " #-1", "A [la %s] #1", "G [] #7", "  x [lx] #7", "  y [ly] #8",
                           "B [lb] #2", "H [] #9", "  z|w [lz] #9"}));
    // Index 0 is the title, so index 1 is row A; its hint comes from the row's second field.
    EXPECT_EQ(B.OwnMenu()->Items()->Items(1)->Hint(), QStringLiteral("h"));
}

TEST(MainStatusPanels, ReaderPicturesShowEachReadersState)
{
    TMainWindowScope S;
    TFormMainZephro &W = *S.Window;
    // Declared after the window's scope and so destroyed before it: the destructor takes DMRead,
    // the ports and the use flags back while the window still exists.
    TReaders R;
    const QString CardBase = QStringLiteral("Indikace stavu připojení čtečky průkazů.<br><ico src=idx:484> Otevřít "
                                            "nastavení čteček...<br><br>");
    const QString BarBase = QStringLiteral("Indikace stavu připojení čtečky čárového kódu.<br><ico src=idx:484> "
                                           "Otevřít nastavení čteček...<br><br>");
    const QString CardOk = CardBase + QStringLiteral("Čtečka průkazů je v pořádku<br>");
    // The five flags are what a case sets, the hints and enabled states are what it expects. In
    // "nothing used" the ports are open and the USB reader is online, which shows that the use
    // flags win over the state of the devices.
    const struct
    {
        const char *Name;
        bool UseCard, CardOpen, UsbOnline, UseBar, BarOpen;
        QString CardHint;
        bool CardEnabled;
        QString BarHint;
        bool BarEnabled;
    } Cases[] = {
        {"nothing used", false, true, true, false, true, CardBase + QStringLiteral("Čtečka průkazů není použita"), false,
         BarBase + QStringLiteral("Čtečka čárového kódu není použita"), false},
        {"used, nothing up", true, false, false, true, false,
         CardBase + QStringLiteral("Čtečka průkazů není připojena nebo má špatné nastavení připojení"), false,
         BarBase + QStringLiteral("Čtečka čárového kódu není připojena nebo má špatné nastavení připojení"), false},
        {"serial card reader", true, true, false, true, true, CardOk + QStringLiteral("/dev/ttyUSB0"), true,
         BarBase + QStringLiteral("Čtečka čárového kódu je v pořádku<br>/dev/ttyUSB1"), true},
        {"USB card reader alone", true, false, true, false, false, CardOk + QStringLiteral("Virtual PCD 00 00"), true,
         BarBase + QStringLiteral("Čtečka čárového kódu není použita"), false},
        {"both card readers", true, true, true, false, false,
         CardOk + QStringLiteral("/dev/ttyUSB0\r\n") + CardOk + QStringLiteral("Virtual PCD 00 00"), true,
         BarBase + QStringLiteral("Čtečka čárového kódu není použita"), false},
    };
    // All cases run on one window, so each one writes all five inputs; a flag left out would keep
    // its value from the case before.
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        UseCardReader = C.UseCard;
        UseBarCodeReader = C.UseBar;
        R.Card.Open = C.CardOpen;
        R.Usb.Online = C.UsbOnline;
        R.Bar.Open = C.BarOpen;
        // The fake readers are plain fields that announce no change, so the pictures have to be
        // refreshed by hand once the inputs are set.
        W.RefreshReaderImage(rdNone);
        EXPECT_EQ(W.ImageCardReader->Hint(), C.CardHint);
        EXPECT_EQ(W.ImageCardReader->Enable(), C.CardEnabled);
        EXPECT_EQ(W.ImageBarReader->Hint(), C.BarHint);
        EXPECT_EQ(W.ImageBarReader->Enable(), C.BarEnabled);
    }
    // A name from the reader's settings is shown as text.
    R.Card.Name = QStringLiteral("<b>COM3</b>");
    UseCardReader = true;
    R.Card.Open = true;
    // The last case left the USB reader online. Its name would then follow the serial port's and
    // end the hint, and the check of the hint's ending would fail.
    R.Usb.Online = false;
    W.RefreshReaderImage(rdNone);
    // Only the opening brackets are escaped: "<b>" becomes "&lt;b>", which is enough to keep the
    // name from being read as markup in a hint that is itself rich text.
    EXPECT_TRUE(W.ImageCardReader->Hint().endsWith(QStringLiteral("&lt;b>COM3&lt;/b>")));
    // Without the reader module nothing is up.
    DMRead = nullptr;
    // The use flag and the open port are still set from the step before, so the picture can go off
    // only because DMRead is null.
    W.RefreshReaderImage(rdNone);
    EXPECT_FALSE(W.ImageCardReader->Enable());
    DMRead = &R;
}

TEST(MainStatusPanels, AClickOnAReaderPictureOpensTheReaderSettingsAlsoWhenItIsOff)
{
    TMainWindowScope S;
    TFormMainZephro &W = *S.Window;
    TReaders R;
    W.Show();
    QStringList Pages;
    // Stands in for the settings dialog: it notes the page asked for and returns at once, having
    // changed the reader's state as a user might while the dialog is open.
    W.RunSetupDialog = [&](TFormMainZephro::TSetupRequest &Request) {
        Pages << Request.Page;
        // The reader came up while the settings were open.
        UseCardReader = true;
        R.Card.Open = true;
    };
    // The picture must be off before the click, or the test would not show that a disabled picture
    // still takes it.
    EXPECT_FALSE(W.ImageCardReader->Enable());
    const QPoint Mid(W.ImageCardReader->Width() / 2, W.ImageCardReader->Height() / 2);
    ControlsTest::SendMouse(W.ImageCardReader, QEvent::MouseButtonPress, Mid);
    ControlsTest::SendMouse(W.ImageCardReader, QEvent::MouseButtonRelease, Mid);
    EXPECT_EQ(Pages, QStringList({"čtečky průkazů a čárového kódu"}));
    // The test itself never calls RefreshReaderImage here, so the window must have looked at the
    // readers again after the dialog returned.
    EXPECT_TRUE(W.ImageCardReader->Enable());
}

TEST(MainStatusPanels, AReaderEventLooksAgainHalfASecondLaterAndShutdownChangesNothing)
{
    // The manual clock is put in place before the window is made, so the window's timers run on it
    // and are gone before the guard gives the clock back.
    TManualClock Clock;
    TClockGuard Guard(Clock);
    TMainWindowScope S;
    TFormMainZephro &W = *S.Window;
    TReaders R;
    UseCardReader = true;
    // A refresh caused by a reader event shows the present state at once, here off because the
    // port is closed, and also starts the timer for a second look.
    W.RefreshReaderImage(rdCardReader);
    EXPECT_FALSE(W.ImageCardReader->Enable());
    EXPECT_TRUE(W.TimerReaderDevice->Enabled());
    // The port opens meanwhile: the second look shows it and stops the timer.
    R.Card.Open = true;
    // 499 ms is one short of the interval, so the open port must not show yet; the single
    // millisecond after it makes 500 and fires the timer.
    Clock.Advance(499);
    EXPECT_FALSE(W.ImageCardReader->Enable());
    Clock.Advance(1);
    EXPECT_TRUE(W.ImageCardReader->Enable());
    EXPECT_FALSE(W.TimerReaderDevice->Enabled());
    // While the program ends the pictures stay as they are.
    R.Card.Open = false;
    // The port was closed just before, so an ordinary refresh would turn the picture off. That it
    // stays on shows that the refresh leaves early once this flag is set.
    ukoncovaniAplikace = true;
    W.RefreshReaderImage(rdNone);
    EXPECT_TRUE(W.ImageCardReader->Enable());
}

TEST(MainStatusPanels, ServerModeRefreshesTheServerModulesEveryTenSecondsWhileTheToggleIsDown)
{
    TManualClock Clock;
    TClockGuard Guard(Clock);
    TMainWindowScope S;
    TFormMainZephro &W = *S.Window;
    TCountingModule Server(W, QStringLiteral("exTiskServer.so"));
    TCountingModule Other(W, QStringLiteral("exDemoGrid.so"));
    Server.Rec.Caption = QStringLiteral("Tiskový server");
    Server.Rec.ImageIndex = 57;
    int Refreshed = 0;
    Server.Rec.Frame->OnDBRefresh = [&](TObject *) { ++Refreshed; };
    // The window gets both modules as open, but only the one named exTiskServer.so may be
    // refreshed by the ticks; the other is there to show that it is passed over.
    W.OpenedMod = {&Server.Rec, &Other.Rec};
    // The toggle is down from the start, so the first tick refreshes without a click; image 169
    // belongs to the down state and 168, checked further on, to the up state.
    EXPECT_TRUE(W.ZpImBtnServerRun->Down());
    EXPECT_EQ(W.ZpImBtnServerRun->ImageIndex(), 169);
    W.TimerServerRunEvent->SetEnabled(true);
    // The count must still be 0 at 9999 ms and become 1 at 10000 ms, which pins the interval to
    // exactly ten seconds.
    Clock.Advance(9999);
    EXPECT_EQ(Refreshed, 0);
    Clock.Advance(1);
    EXPECT_EQ(Refreshed, 1);
    EXPECT_EQ(Server.Events, QStringList({"0"}));
    EXPECT_TRUE(Other.Events.isEmpty());
    EXPECT_EQ(W.ZpLabelServer->Text(), QStringLiteral("<ico src=idx:26><font size=\"5\">..."));
    // Up: the ticks refresh nothing.
    W.ZpImBtnServerRun->SetDown(false);
    // The handler is called directly after SetDown, as a real click would both change the toggle
    // and run it; the image is checked only after the handler has run.
    W.ZpImBtnServerRunClick(W.ZpImBtnServerRun);
    EXPECT_EQ(W.ZpImBtnServerRun->ImageIndex(), 168);
    // Thirty seconds hold three ticks, and the count must stay at 1 through all of them. Once the
    // toggle is down again, ten seconds more bring exactly one refresh.
    Clock.Advance(30000);
    EXPECT_EQ(Refreshed, 1);
    W.ZpImBtnServerRun->SetDown(true);
    W.ZpImBtnServerRunClick(W.ZpImBtnServerRun);
    Clock.Advance(10000);
    EXPECT_EQ(Refreshed, 2);
    W.TimerServerRunEvent->SetEnabled(false);
    // OpenedMod points at records inside Server and Other, which are destroyed before the window.
    // The timer is stopped and the lists are emptied first, so the window has no dead records to
    // reach while it closes.
    W.OpenedMod.clear();
    W.ListModule.clear();
}

TEST(MainStatusPanels, IndicatorsTellTheirStoryInABox)
{
    TMainWindowScope S;
    TFormMainZephro &W = *S.Window;
    TMsgBoxResponder Boxes;
    W.ZpPanelRO->OnClick(W.ZpPanelRO);
    W.ZpPanelNoLngSupport->OnDblClick(W.ZpPanelNoLngSupport);
    W.PanelTest->OnClick(W.PanelTest);
    // An ASSERT, because the checks below index the boxes: 0 is the read-only panel, 1 the
    // language panel, which shows the same text, and 2 the test-instance panel.
    ASSERT_EQ(Boxes.Boxes.size(), 3u);
    EXPECT_TRUE(Boxes.Boxes[0].Text.startsWith(QStringLiteral("Aplikaci nelze automaticky aktualizovat!")));
    EXPECT_EQ(Boxes.Boxes[1].Text, Boxes.Boxes[0].Text);
    EXPECT_EQ(Boxes.Boxes[2].Type, mtInformation);
    EXPECT_EQ(W.PanelTest->Hint(), QStringLiteral("Jste připojeni na testovací DB"));
    EXPECT_EQ(W.ZpPanelRO->Hint(), QStringLiteral("Aplikaci nelze automaticky aktualizovat!"));
    EXPECT_TRUE(W.ZpPanelRO->Blink());
    // 600000 ms is ten minutes. This timer runs from the start, while the server-mode timer and
    // its panel stay off until something turns them on.
    EXPECT_EQ(W.TimerTestNoveVerze->Interval(), 600000u);
    EXPECT_TRUE(W.TimerTestNoveVerze->Enabled());
    EXPECT_FALSE(W.TimerServerRunEvent->Enabled());
    EXPECT_FALSE(W.ZpPanelServer->Visible());
}

// A window whose program dictionary answers in English.
class TEnglishWindow : public TRecordingMainWindow
{
protected:
    void Dispatch(TMessage &Message) override
    {
        if (Message.Msg == WM_ZP_TRANSLATE_TEXT) {
            // The text "cs" sent for translation serves as the question which language the
            // interface is in, and the answer "en" makes it English. Any other text is left as it
            // came, and a message without a record is passed over.
            if (auto *Rec = ZpMessageObject<TRecTrConst>(Message); Rec && Rec->Text == u"cs")
                Rec->Text = QStringLiteral("en");
            // Translation requests end here and never reach the recording base class, so its own
            // answer cannot replace this one.
            return;
        }
        TRecordingMainWindow::Dispatch(Message);
    }
};

TEST(MainStatusPanels, AnUntranslatedModuleIsMarkedOnlyWhileTheInterfaceIsNotCzech)
{
    for (bool English : {false, true}) {
        SCOPED_TRACE(English);
        TMainWindowScope S;
        if (English) {
            // The first window is destroyed before the second is built. With the assignment alone
            // the new window would be constructed while the old one still existed.
            S.Window.reset();
            S.Window = std::make_unique<TEnglishWindow>();
        }
        TFormMainZephro &W = *S.Window;
        TCountingModule M(W, QStringLiteral("exA.so"));
        for (bool OptLang : {true, false}) {
            M.Rec.OptLang = OptLang;
            W.SetStateButton(M.Rec.Frame);
            // Of the four combinations only the English interface with OptLang false shows the
            // panel; a Czech interface hides it whatever the module says.
            EXPECT_EQ(W.ZpPanelNoLngSupport->Visible(), English && !OptLang) << OptLang;
        }
        // The inner loop ends with OptLang false, so in the English pass the panel is visible at
        // this point and a null frame has to hide it.
        W.SetStateButton(nullptr);
        EXPECT_FALSE(W.ZpPanelNoLngSupport->Visible());
        W.ListModule.clear();
    }
}

TEST(MainStatusPanels, AnAnchorRunsAsTheProgramsOwnLinkAndLapsesWithTheWindow)
{
    auto S = std::make_unique<TMainWindowScope>();
    S->Window->SetCoreEvents();
    GetZpCore()->ExecuteAnchor(nullptr, QStringLiteral("cmdAppDebugAddToLog z odkazu"));
    EXPECT_TRUE(S->Debug().join(u'\n').contains(QStringLiteral("z odkazu"))) << S->Debug().join(u'\n').toStdString();
    // Made without an owner, so that it outlives the window destroyed on the next line; the test
    // therefore deletes it itself.
    TZpLinkButton *B = new TZpLinkButton(nullptr);
    S->Window.reset();
    // The window is gone: the core's events do nothing.
    GetZpCore()->ExecuteAnchor(nullptr, QStringLiteral("cmdAppDebugAddToLog pozdě"));
    GetZpCore()->PhotoInfo(B);
    // The one entry is the title the button makes for itself, so the late PhotoInfo call has added
    // nothing.
    EXPECT_EQ(B->OwnMenu()->Items()->Count(), 1);
    delete B;
}

// ---------------------------------------------------------------------------------------------
// Against zephro-server

class MainStatusServer : public TSessionServerFixture
{
protected:
    MainStatusServer() { Demo = true; }
    void SetUp() override
    {
        // A failed ASSERT in the base SetUp leaves only that function, so the failure is asked for
        // here; otherwise the login below would run against a server that may not be up.
        TSessionServerFixture::SetUp();
        if (HasFatalFailure())
            return;
        gSelectedDatabase.Deployment = &Deployment;
        GetParamsZephro({QStringLiteral("/tv")});
        // Kept for TearDown, since a test may set the language code itself, as the English one
        // does.
        OldLng = LngZephroCode;
        LngZephroCode = QStringLiteral("cs");
        ASSERT_TRUE(LogInToServer(Dm, *Server, Server->Port()));
        W().SetCoreEvents();
    }
    void TearDown() override
    {
        LngZephroCode = OldLng;
        gSelectedDatabase.Deployment = nullptr;
    }
    TFormMainZephro &W() { return *Scope.Window; }
    TZpLinkButton *Button()
    {
        // The window owns the button, so the tests never delete it. Each call gives a new button
        // whose menu has not been filled from the server yet.
        auto *B = new TZpLinkButton(&W());
        B->SetParent(&W());
        B->SetKey(QStringLiteral("12"));
        return B;
    }

    // Members are destroyed from the last to the first, so the message box responder goes first,
    // then the window, and only then the data module that was logged in to the server.
    TdmZephro Dm{nullptr};
    TMainWindowScope Scope;
    TMsgBoxResponder Boxes;
    QString OldLng;
};

TEST_F(MainStatusServer, ALinkButtonsMenuIsFilledOnceFromTheServer)
{
    TZpLinkButton *B = Button();
    B->RefreshLinkInfo();
    // The title, the clipboard entry and the separator come first, then the query's rows. The two
    // rows with the same group name share one entry, which takes image 243 from the first of them.
    const QStringList Filled = LinkMenuEntries(B->OwnMenu()->Items());
    EXPECT_EQ(Filled, QStringList({"*" + B->MenuTitle() + " #-1", "Vložit id do schránky [clipboardkey] #265", "- [] #-1",
                                   "Seznam osob [cmdModGoto exDemoGrid id:%s] #243",
                                   "Formulář osoby [cmdModGoto exDemoForm id:%s] #181", "Nová záložka [] #243",
                                   "  Seznam osob [cmdModLoad exDemoGrid id:%s] #243",
                                   "  Formulář osoby [cmdModLoad exDemoForm id:%s] #181"}))
        << Filled.join(u'\n').toStdString();
    EXPECT_EQ(B->OwnMenu()->Items()->Items(3)->Hint(), QStringLiteral("Seznam osob s vybranou osobou"));
    // Shown again: the menu is not filled again (the server's answer has changed meanwhile).
    ASSERT_EQ(ExecSql(Server->DatabasePath(),
                      QStringLiteral("UPDATE named_queries SET sql = 'SELECT ''jiný'' AS nazev, '''' AS module_hint, "
                                     "''x'' AS link_text, 1 AS ikona WHERE :LANG_CODE IS NOT NULL' WHERE name = "
                                     "'Global_PopUpMenuLinky3'")),
              QString());
    // The stored query now returns the single row "jiný", so asking the server again would change
    // the list. Equality with Filled shows that the button kept the menu it had.
    B->RefreshLinkInfo();
    EXPECT_EQ(LinkMenuEntries(B->OwnMenu()->Items()), Filled);
    EXPECT_TRUE(Boxes.Boxes.empty());
}

TEST_F(MainStatusServer, TheCallersModuleIsLeftOutAndEnglishCaptionsComeForEnglish)
{
    LngZephroCode = QStringLiteral("en");
    TZpLinkButton *B = Button();
    // Both rows that lead to exDemoForm go, the plain one and the one in the group. The group
    // itself stays, because its other entry is still there.
    B->SetWithoutModule(QStringLiteral("exDemoForm"));
    B->RefreshLinkInfo();
    EXPECT_EQ(LinkMenuEntries(B->OwnMenu()->Items()).mid(3),
              QStringList({"List of people [cmdModGoto exDemoGrid id:%s] #243", "New tab [] #243",
                           "  List of people [cmdModLoad exDemoGrid id:%s] #243"}));
    // Another kind of key has no links here.
    TZpLinkButton *Study = Button();
    Study->SetUniLinkFieldName(QStringLiteral("STUDIUM_ID"));
    Study->RefreshLinkInfo();
    // Only the title, the clipboard entry and the separator remain: a key of another field still
    // gets the fixed entries, just no links.
    EXPECT_EQ(Study->OwnMenu()->Items()->Count(), 3);
}

TEST_F(MainStatusServer, AFailingQueryLeavesTheFixedEntriesAndSaysWhy)
{
    TZpLinkButton *B = Button();
    B->SetQueryMenu(QStringLiteral("Neexistujici_Dotaz"));
    B->RefreshLinkInfo();
    // The title at index 0 is skipped. The fixed entries do not depend on the query's answer, so
    // the menu stays usable when the query fails, and the failure is told in exactly one box.
    EXPECT_EQ(LinkMenuEntries(B->OwnMenu()->Items()).mid(1),
              QStringList({"Vložit id do schránky [clipboardkey] #265", "- [] #-1"}));
    EXPECT_EQ(Boxes.Boxes.size(), 1u);
}

TEST_F(MainStatusServer, APhotoLinkPanelGetsItsPhotoAndItsButtonsMenu)
{
    TZpPhotoLinkPanel *P = new TZpPhotoLinkPanel(&W());
    P->SetParent(&W());
    P->SetKey(QStringLiteral("12"));
    QStringList Asked;
    W().RefreshPhoto = [&](TZpImage *Image, const QString &Key) {
        EXPECT_EQ(Image, P->ImagePhoto());
        Asked << Key;
    };
    P->RefreshPhotoInfo();
    P->RefreshPhotoInfo();
    // The photo is asked for at each refresh, unlike the menu, which is filled once.
    EXPECT_EQ(Asked, QStringList({"12", "12"}));
    // Six top-level entries: the title, the clipboard entry, the separator, two links and one
    // group, whose own two entries are not counted. Filling the menu again on the second refresh
    // without clearing it would give more.
    EXPECT_EQ(P->LinkButton()->OwnMenu()->Items()->Count(), 6);
    EXPECT_TRUE(Boxes.Boxes.empty());
}

TEST_F(MainStatusServer, TheServerSettingsAfterLogin)
{
    // The last REMOTESERVER row gives the remote-desktop servers.
    ASSERT_EQ(ExecSql(Server->DatabasePath(),
                      QStringLiteral("INSERT OR REPLACE INTO named_queries (name, action, sql, writes) VALUES "
                                     "('Zephro_Nastaveni', 64, 'SELECT column1 AS typ, column2 AS parametr FROM (VALUES "
                                     "(''REMOTESERVER'', ''ts1''), (''JINE'', ''x''), (''REMOTESERVER'', ''ts2 ts3''))', 0); "
                                     "INSERT OR IGNORE INTO query_grants (query_name, user_id) SELECT 'Zephro_Nastaveni', "
                                     "id FROM users")),
              QString());
    // Of the three rows the JINE one is passed over, and the second REMOTESERVER row replaces
    // "ts1". Its value "ts2 ts3" is kept as one string and not split at the space.
    W().RefreshZephroParams();
    EXPECT_EQ(W().RemoteServer, QStringLiteral("ts2 ts3"));
    // The identification is recorded for the session's user, once per call.
    W().IdentifikaceUzivatele();
    W().IdentifikaceUzivatele();
    // The identification is counted in the user's row, so two calls must leave the number 2 in its
    // times column.
    EXPECT_EQ(QueryInt(Server->DatabasePath(),
                       QStringLiteral("SELECT times FROM user_identification i JOIN users u ON u.id = i.user_id WHERE "
                                      "u.login = '%1'")
                           .arg(Server->Options().Login)),
              2);
    EXPECT_TRUE(Boxes.Boxes.empty());
}

TEST_F(MainStatusServer, AFoundPersonsPopUpMenuComesFromTheQueryItsRowNames)
{
    const TFormMainZephro::TSearchQuery Search = TFormMainZephro::SearchQueryFor(QStringLiteral("novák"), QStringLiteral("cs"));
    TdmZpFrame *dm = new TdmZpFrame();
    ASSERT_TRUE(FastQueryOpen(dm, Search.Name, qaView, Search.Params, QString(), cFetchAll, false));
    // Both fields are read from the row the query stands on after opening, and copied out before
    // the data module is freed.
    const QString Query = GetStrField(dm, QStringLiteral("query_name"), QString());
    const QString Id = GetStrField(dm, QStringLiteral("id"), QString());
    DMCloseFreeAndNil(dm);
    EXPECT_EQ(Query, QStringLiteral("Zephro_SearchPopUpOsoba"));
    // The id goes into the next query and into the expected link, so going on with an empty one
    // would prove nothing.
    ASSERT_FALSE(Id.isEmpty());
    for (const char *Lng : {"cs", "en"}) {
        SCOPED_TRACE(Lng);
        dm = new TdmZpFrame();
        // The parameters are a flat list of names and values in turn. The language goes in as
        // LANG_CODE, so the captions are chosen by the query and not by the global language code.
        ASSERT_TRUE(FastQueryOpen(dm, Query, qaView,
                                  {Variant("XXXZEPHROIP"), Variant(0), Variant("LANG_CODE"), Variant(QString::fromLatin1(Lng)),
                                   Variant("ID"), Variant(Id)},
                                  QString(), cFetchAll, false));
        QStringList Rows;
        for (dm->smResultSet->First(); !dm->smResultSet->Eof(); dm->smResultSet->Next())
            Rows << GetStrField(dm, QStringLiteral("Text"), QString()) + u' ' + GetStrField(dm, QStringLiteral("Link"), QString()) +
                        u' ' + QString::number(GetIntField(dm, QStringLiteral("ImageIndex"), -1));
        DMCloseFreeAndNil(dm);
        const QString En = QString::fromLatin1(Lng) == u"en" ? QStringLiteral("en") : QString();
        EXPECT_EQ(Rows.size(), 4);
        // Rows.value gives an empty string for a missing row, so too few rows fail the checks
        // without reading past the end. The link already holds the person's id, whereas the link
        // buttons' rows keep "%s" in its place.
        EXPECT_EQ(Rows.value(0), (En.isEmpty() ? QStringLiteral("Otevřít v seznamu osob") : QStringLiteral("Open in the list of people")) +
                                     QStringLiteral(" cmdModGoto exDemoGrid id:") + Id + QStringLiteral(" 243"));
        EXPECT_TRUE(Rows.value(2).startsWith(En.isEmpty() ? QStringLiteral("Nová záložka|") : QStringLiteral("New tab|")));
        EXPECT_TRUE(Rows.value(3).startsWith(En.isEmpty() ? QStringLiteral("Nová záložka|") : QStringLiteral("New tab|")));
    }
    // An id that is no number gives no entries.
    dm = new TdmZpFrame();
    ASSERT_TRUE(FastQueryOpen(dm, Query, qaView, {Variant("LANG_CODE"), Variant("cs"), Variant("ID"), Variant("x1")},
                              QString(), cFetchAll, false));
    // The query must open without an error and simply hold no row, so a bad id reads as an empty
    // menu and not as a failure.
    EXPECT_TRUE(dm->smResultSet->Eof());
    DMCloseFreeAndNil(dm);
}

} // namespace
