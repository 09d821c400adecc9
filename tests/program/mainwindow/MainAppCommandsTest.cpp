// The application's commands: zoom steps, the task-bar button, closing, the settings pages,
// another instance's command line, the window's picture, and, against zephro-server, the
// language switch and the collection of texts for translation.
#include "program/startup/StarterDouble.h"
#include "MainWindowTestSupport.h"
#include "MainWireLogin.h"

#include "fixtures/EventPump.h"
#include "fixtures/MsgBoxResponder.h"
#include "fixtures/SqliteTestDb.h"
#include "program/startup/LoginTestSupport.h"
#include "program/startup/SessionServerFixture.h"

#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpLabel.h"
#include "package/lists/ZpTreeView.h"
#include "package/messaging/RudeIONativeClientWire.h"
#include "package/tabs/ZpCoolPages.h"
#include "package/tabs/ZpTaskBar.h"
#include "package/tabs/ZpWinTaskbar.h"
#include "package/visual/ZpCore.h"
#include "program/language/Lng.h"
#include "program/startup/DmZephro.h"
#include "program/startup/SelectedDatabase.h"
#include "program/startup/dlgLogin.h"
#include "program/startup/ZephroStarter.h"
#include "program/startup/uDef.h"
#include "program/startup/uTamso.h"
#include "program/startup/uZephro.h"

#include "platform/CodePage.h"
#include "platform/Folders.h"
#include "platform/Graphics.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QFileInfo>
#include <QTemporaryDir>

#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The screen's density for the life of the object.
struct TScreenPPI
{
    explicit TScreenPPI(int PPI) { Screen->OverridePixelsPerInch(PPI); }
    // Passing 0 gives the density back to the screen. The object is declared after the window
    // scope in the zoom test, so the override ends before the window goes, also when an ASSERT
    // leaves the case early.
    ~TScreenPPI() { Screen->OverridePixelsPerInch(0); }
};

// Each case gets a fresh window, because the command works from the current density and would
// otherwise start where the last case ended. 192 and 67 are the ends of the table: "+" at the top
// and "-" at the bottom change nothing. "*" goes back to 96, and an empty or unknown word is
// ignored. 101 lies between two steps: up it gives 106, the same as from 96, and down it gives 86,
// not 96.
TEST(MainAppCommands, ZoomStepsThroughTheTableAndStopsAtItsEnds)
{
    const struct
    {
        int From;
        const char *Params;
        int To;
    } Cases[] = {
        {192, "+", 192}, {67, "-", 67},   {101, "+", 106}, {101, "-", 86},
        {144, "*", 96},  {120, "", 120}, {120, "x", 120}, {96, "+", 106},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(std::string(C.Params) + " from " + std::to_string(C.From));
        TMainWindowScope S;
        TScreenPPI PPI(C.From);
        S.Window->SetPixelsPerInch(C.From);
        // Counted after the starting density is set, so that whatever the preparation logs is not
        // taken for a line of the command.
        const qsizetype Lines = S.Debug().size();
        S.Window->cmdAppSetZoom(QString::fromLatin1(C.Params), nullptr);
        EXPECT_EQ(Screen->PixelsPerInch(), C.To);
        EXPECT_EQ(S.Window->PixelsPerInch(), C.To);
        if (C.To != C.From) {
            ASSERT_EQ(S.Debug().size(), Lines + 1);
            EXPECT_TRUE(S.Debug().last().endsWith(QStringLiteral(": PPI new: %1, old: %2 ").arg(C.To).arg(C.From)))
                << S.Debug().last().toStdString();
            // The zoom is a plain ratio to 96 PPI, not a rounded percentage: 106 PPI must give 106
            // / 96, about 1.104.
            EXPECT_DOUBLE_EQ(GetZpCore()->Zoom(), C.To / 96.0);
        } else {
            EXPECT_EQ(S.Debug().size(), Lines) << "nothing changes, nothing is logged";
        }
        // The label rounds where the zoom does not: 106 PPI is 110.4 %, shown as "110%" over
        // "106PPI", and 86 PPI is 89.6 %, shown as "90%". It is checked for the unchanged cases
        // too, so it must already match the density the window started with.
        EXPECT_EQ(S.Window->ZpLabelZoom->Caption(),
                  QStringLiteral("%1%\r\n%2PPI").arg(qRound(C.To * 100.0 / 96)).arg(C.To));
    }
}

// The commands go in by name through CallFceCMDMain, so the dispatch is tested together with the
// handlers. State words are matched without regard to case, and a word that is not known means
// None. "stopped" comes right after "error", so its None is a real change and not the state the
// button began with.
TEST(MainAppCommands, TaskBarButtonFollowsTheCommands)
{
    TMainWindowScope S;
    TZpWinTaskbar *T = S.Window->TaskBar;
    ASSERT_NE(T, nullptr);
    const struct
    {
        const char *Word;
        TZpTaskBarProgressState State;
    } States[] = {
        {"paused", TZpTaskBarProgressState::Paused},
        {"Normal", TZpTaskBarProgressState::Normal},
        {"INDETERMINATE", TZpTaskBarProgressState::Indeterminate},
        {"error", TZpTaskBarProgressState::Error},
        {"stopped", TZpTaskBarProgressState::None},
        {"", TZpTaskBarProgressState::None},
    };
    for (const auto &C : States) {
        S.Window->CallFceCMDMain(nullptr, cs_cmdAppTaskProgressState, QString::fromLatin1(C.Word), nullptr);
        EXPECT_EQ(T->ProgressState(), C.State) << C.Word;
    }
    S.Window->CallFceCMDMain(nullptr, cs_cmdAppTaskProgressMax, QStringLiteral("250"), nullptr);
    S.Window->CallFceCMDMain(nullptr, cs_cmdAppTaskProgressValue, QStringLiteral("42"), nullptr);
    EXPECT_EQ(T->ProgressMaxValue(), 250);
    EXPECT_EQ(T->ProgressValue(), 42);
    // The value is 42 at this point, so the 0 below shows that a text which is not a number resets
    // the progress instead of leaving the last value.
    S.Window->CallFceCMDMain(nullptr, cs_cmdAppTaskProgressValue, QStringLiteral("čtyřicet"), nullptr);
    EXPECT_EQ(T->ProgressValue(), 0) << "not a number: 0";
    S.Window->CallFceCMDMain(nullptr, cs_cmdAppTaskOverlayHint, QStringLiteral("Zamčeno"), nullptr);
    EXPECT_EQ(T->OverlayHint(), QStringLiteral("Zamčeno"));
    S.Window->cmdAppTaskOverlayIcon(QStringLiteral("-1"), nullptr);
    EXPECT_TRUE(T->OverlayIcon()->Empty());
    // An index past the icons leaves the icon as it is.
    S.Window->cmdAppTaskOverlayIcon(QStringLiteral("999999"), nullptr);
    EXPECT_TRUE(T->OverlayIcon()->Empty());
}

// The comparison is exact: "hard" in other letters and "HARD " with a space at its end are
// ignored, and neither of them falls back to the normal close. Only the empty parameter runs that
// one.
TEST(MainAppCommands, CloseTakesOnlyEmptyParametersAndHardInCapitals)
{
    TMainWindowScope S;
    std::vector<HWND> Hard;
    // The recorder takes the place of the real hard close, so the window lives on for the rest of
    // the test and the handle it was called with can be compared.
    S.Window->HardClose = [&Hard](HWND W) { Hard.push_back(W); };
    int Closes = 0;
    S.Window->OnClose = [&Closes](TObject *, TCloseAction &Action) {
        ++Closes;
        // caHide keeps the window object alive after the close; S.Window still owns it and is used
        // again below.
        Action = caHide;
    };
    for (const char *Ignored : {"hard", "Hard", "SOFT", "HARD "}) {
        S.Window->CallFceCMDMain(nullptr, cs_cmdAppClose, QString::fromLatin1(Ignored), nullptr);
        // Pumping lets a close that was only queued run now, so the zero counts after the loop
        // mean that no close was asked for at all.
        S.Pump();
    }
    EXPECT_TRUE(Hard.empty());
    EXPECT_EQ(Closes, 0);
    S.Window->CallFceCMDMain(nullptr, cs_cmdAppClose, QStringLiteral("HARD"), nullptr);
    EXPECT_EQ(Hard, std::vector<HWND>{S.Window->Handle()});
    // The normal close runs the form's close; the window is not the application's main form here,
    // so closing it does not end the test program.
    GuiApplication()->SetMainForm(nullptr);
    S.Window->CallFceCMDMain(nullptr, cs_cmdAppClose, QString(), nullptr);
    S.Pump();
    // The main form is put back only after the pump, because the close may run there and must not
    // find the window as the main form.
    GuiApplication()->SetMainForm(S.Window.get());
    // One close in total, so the earlier HARD did not pass through OnClose.
    EXPECT_EQ(Closes, 1);
}

// The command is a toggle: the first call goes to full screen and stores the old bounds in
// LastFormMainState, the second brings them back. The parameter decides only about the button. The
// empty one presses it, while "X" leaves it down although the window is back to normal.
TEST(MainAppCommands, FullScreenRemembersAndRestoresThePlacement)
{
    TMainWindowScope S;
    TFormMainZephro &W = *S.Window;
    W.Show();
    W.SetBounds(40, 30, 800, 600);
    const TRect Before = W.BoundsRect();
    W.CallFceCMDMain(nullptr, cs_cmdAppFullScreen, QString(), nullptr);
    EXPECT_EQ(W.BorderStyle(), bsNone);
    EXPECT_EQ(W.WindowState(), wsMaximized);
    EXPECT_TRUE(W.ZpImBtnFullScreen->Down());
    EXPECT_EQ(LastFormMainState.Left, Before.Left);
    EXPECT_EQ(LastFormMainState.Top, Before.Top);
    EXPECT_EQ(LastFormMainState.Width, 800);
    EXPECT_EQ(LastFormMainState.Height, 600);
    // With parameters the button is left alone.
    W.CallFceCMDMain(nullptr, cs_cmdAppFullScreen, QStringLiteral("X"), nullptr);
    EXPECT_EQ(W.BorderStyle(), bsSizeable);
    EXPECT_EQ(W.WindowState(), wsNormal);
    EXPECT_EQ(W.BoundsRect(), Before);
    // Qt hides a widget when its window flags change, so visibility after the two border changes
    // is checked on its own.
    EXPECT_TRUE(W.Visible());
    EXPECT_TRUE(W.ZpImBtnFullScreen->Down());
}

// ConfigFrameMakers has one slot for each settings page, and a page is offered only while its slot
// is filled. The test goes from no makers to all of them, reads the tree text back into names, and
// then fills a single slot to have a real frame made.
TEST(MainAppCommands, SettingsPagesAreQuotedAndMadeByName)
{
    TMainWindowScope S;
    S.Window->ConfigFrameMakers = {};
    QString Tree;
    S.Window->ConfigTreeGet(Tree);
    EXPECT_EQ(Tree, QString()) << "a page without a frame is not offered";
    // Makers that return null are enough here: the tree depends on a slot being filled, not on
    // what its maker returns.
    for (std::size_t i = 0; i < S.Window->ConfigFrameMakers.size(); ++i)
        S.Window->ConfigFrameMakers[i] = [](TComponent *) { return nullptr; };
    S.Window->ConfigTreeGet(Tree);
    EXPECT_EQ(Tree, QStringLiteral("\"uživatelské nastavení\" \"administrace uživatelského nastavení\" "
                                   "\"čtečky průkazů a čárového kódu\" \"menu moje \"\"Oblíbené\"\"\" \"po spuštění\" "
                                   "\"automatické přihlášení\" \"webový prohlížeč\" \"nastavení certifikátu\""));
    QStringList Names;
    QString Rest = Tree;
    // GetFirstParam takes the first name off and writes the remainder back into Rest, so the text
    // gets shorter until it is empty. It also undoes the quoting: the doubled quotes around
    // Oblíbené come back as single ones.
    while (!Rest.isEmpty()) {
        QString Name;
        GetFirstParam(Rest, Name, Rest);
        Names << Name;
    }
    // The size is asserted because Names[3] is read below, also as the name of the page to be
    // made.
    ASSERT_EQ(Names.size(), 8);
    EXPECT_EQ(Names[3], QStringLiteral("menu moje \"Oblíbené\""));
    S.Window->ConfigFrameMakers = {};

    TComponent *Owner = nullptr;
    // Slot 3 belongs to the fourth name in the tree, Names[3]. The position ties a page to its
    // maker, so moving either of them alone would open the wrong frame.
    S.Window->ConfigFrameMakers[3] = [&Owner](TComponent *O) {
        Owner = O;
        auto *F = new TZpFrame(dynamic_cast<TWinControl *>(O), nullptr);
        F->SetName(QStringLiteral("TZpFrameMyUserMenu"));
        return F;
    };
    S.Window->ConfigTreeGet(Tree);
    EXPECT_EQ(Tree, QStringLiteral("\"menu moje \"\"Oblíbené\"\"\""));
    TZpFrame *Frame = nullptr;
    // Frame starts as null and must stay so, both for a name that is not a page and for a known
    // page with an empty slot. A caller can therefore tell failure by the null pointer.
    S.Window->ConfigFrameCreate(QStringLiteral("neznámá stránka"), Frame);
    EXPECT_EQ(Frame, nullptr);
    S.Window->ConfigFrameCreate(QStringLiteral("po spuštění"), Frame);
    EXPECT_EQ(Frame, nullptr) << "a page whose frame is not there yet";
    // The page is looked up by its plain name with single quotes, not by the doubled form the tree
    // text carries.
    S.Window->ConfigFrameCreate(Names[3], Frame);
    ASSERT_NE(Frame, nullptr);
    EXPECT_EQ(Frame->Name(), QStringLiteral("TZpFrameMyUserMenu"));
    EXPECT_EQ(Owner, S.Window.get());
}

// The dialog gets its request by reference and may change the size in it. The window keeps that
// size for the next opening: the first request has the design width, the second the 700 by 500
// written by the first.
TEST(MainAppCommands, SetupReadsPageAndSizeAndWritesTheSizeBack)
{
    TMainWindowScope S;
    std::vector<TFormMainZephro::TSetupRequest> Seen;
    S.Window->RunSetupDialog = [&Seen](TFormMainZephro::TSetupRequest &R) {
        // The copy is taken before the size is changed, so Seen holds what the window asked for
        // and not what the dialog answered.
        Seen.push_back(R);
        R.Width = 700;
        R.Height = 500;
    };
    const struct
    {
        // A text without a prefix is the page name as a whole, spaces included. With MODUL: the
        // module is cut out, and FRAME: gives the page, in quotes when it has a space. The module
        // name is passed on as written: "exA" gets no extension.
        const char *Params, *Modul, *Page;
    } Cases[] = {
        {"webový prohlížeč", "", "webový prohlížeč"},
        {"MODUL:exDemoGrid.so \"FRAME:po spuštění\"", "exDemoGrid.so", "po spuštění"},
        {"MODUL:exA", "exA", ""},
    };
    for (const auto &C : Cases)
        S.Window->CallFceCMDMain(nullptr, cs_cmdAppSetup, QString::fromUtf8(C.Params), nullptr);
    ASSERT_EQ(Seen.size(), std::size(Cases));
    for (std::size_t i = 0; i < Seen.size(); ++i) {
        EXPECT_EQ(Seen[i].Modul, QString::fromUtf8(Cases[i].Modul)) << i;
        EXPECT_EQ(Seen[i].Page, QString::fromUtf8(Cases[i].Page)) << i;
    }
    // The width is limited by the screen, so on a screen narrower than 900 the first request has
    // the screen's width.
    EXPECT_EQ(Seen[0].Width, std::min(900, Screen->Width())) << "the design size at first";
    EXPECT_EQ(Seen[1].Width, 700) << "then the size the dialog had";
    EXPECT_EQ(Seen[1].Height, 500);
}

// Tokens choose what the new instance is told. U gives the user logged in on the wire, VICTIM_ID
// adds its number after a bar, TEST and D-TEST give /t and /tt, and N repeats this program's own
// /n:. ALL repeats the own command line without /P:, /pin: and /QPin:, so of the five parameters
// set here only /n:vd and /l:45 are left.
TEST(MainAppCommands, AnotherInstanceGetsTheTokensCommandLineWithoutSecrets)
{
    TMainWindowScope S;
    TdmZephro Dm{nullptr};
    Dm.ClientWire()->SetUserName(QByteArrayLiteral("demo"));
    GetParamsZephro({QStringLiteral("/n:vd"), QStringLiteral("/P:tajne"), QStringLiteral("/pin:1234"),
                     QStringLiteral("/QPin:99"), QStringLiteral("/l:45")});
    const struct
    {
        const char *Params, *Line;
    } Cases[] = {
        {"U TEST N", "/u:demo /t /n:vd "},
        {"VICTIM_ID:4711 D-TEST", "/u:demo|4711 /tt "},
        {"ALL", "/n:vd /l:45 "},
        {"u test X \"\"", ""},
    };
    TStarterDouble Starter;
    for (const auto &C : Cases) {
        S.Window->CallFceCMDMain(nullptr, cs_cmdAppRunZephro, QString::fromLatin1(C.Params), nullptr);
        ASSERT_FALSE(Starter.Starts.empty());
        QString Line;
        // A space follows every argument, the last one too, which is why the expected lines end
        // with one.
        for (const QString &Arg : Starter.Starts.back().second)
            Line += Arg + u' ';
        EXPECT_EQ(Line, QString::fromLatin1(C.Line)) << C.Params;
        EXPECT_EQ(Starter.Starts.back().first, GetProgramFileName());
    }
    // The parsed command line is shared by the whole test program, so it is emptied for the tests
    // that follow.
    GetParamsZephro(QStringList());
}

TEST(MainAppCommands, SnapshotIsPrivateToTheUserAndGoesToTheModule)
{
    TMainWindowScope S;
    QTemporaryDir Temp;
    ASSERT_TRUE(Temp.isValid());
    const QString OldTemp = DiskDirTemp;
    DiskDirTemp = Temp.path();
    TCountingModule A(*S.Window, QStringLiteral("exA.so"));
    S.Window->SetBounds(0, 0, 640, 480);
    S.Window->CallFceCMDMain(&A.Rec, cs_cmdAppSnapShotCreate, QString(), nullptr);
    // Put back before the first ASSERT, so that an early return cannot leave the program's
    // temporary folder pointing into a directory that is about to be deleted.
    DiskDirTemp = OldTemp;
    ASSERT_NE(S.Window->pngSnapShot, nullptr);
    // Compared with a fresh grab and not with 640, because the width of a grabbed pixmap is in
    // device pixels and differs from the window's on a scaled screen.
    EXPECT_EQ(S.Window->pngSnapShot->Width(), S.Window->grab().width());
    ASSERT_EQ(S.Window->SnapShotFiles.size(), 2) << S.Errors().join(u'\n').toStdString();
    for (const QString &Name : S.Window->SnapShotFiles) {
        const QFileInfo Info(Name);
        EXPECT_EQ(Info.absolutePath(), QDir(Temp.path()).absolutePath());
        EXPECT_TRUE(Info.fileName().startsWith(QLatin1String("ss"))) << Name.toStdString();
        // No read or write right may be left for the group or for others; the mask must come out
        // empty for both files, since each of them shows the user's screen.
        EXPECT_EQ(Info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                  QFile::Permissions()) << Name.toStdString();
        EXPECT_FALSE(QImage(Name).isNull()) << Name.toStdString();
    }
    S.Window->CallFceCMDMain(&A.Rec, cs_cmdAppSnapShotData, QString(), nullptr);
    EXPECT_TRUE(A.Events.contains(QStringLiteral("data 319")));
    S.Window->CallFceCMDMain(&A.Rec, cs_cmdAppSnapShotClear, QString(), nullptr);
    EXPECT_EQ(S.Window->pngSnapShot, nullptr);
    // The list holds plain pointers and the window outlives A, so it is emptied while A's record
    // still exists.
    S.Window->ListModule.clear();

    // A folder that cannot be written: an error in the log, no file, the picture still there.
    DiskDirTemp = Temp.filePath(QStringLiteral("chybí"));
    S.Window->CallFceCMDMain(nullptr, cs_cmdAppSnapShotCreate, QString(), nullptr);
    DiskDirTemp = OldTemp;
    EXPECT_TRUE(S.Window->SnapShotFiles.isEmpty());
    // The picture was null after the clear above, so this one was made by the failed call itself:
    // the grab comes first, and only the saving fails.
    EXPECT_NE(S.Window->pngSnapShot, nullptr);
    ASSERT_FALSE(S.Errors().isEmpty());
    EXPECT_TRUE(S.Errors().last().contains(QStringLiteral("Obrázek okna nelze uložit"))) << S.Errors().last().toStdString();
}

TEST(MainAppCommands, SmallServices)
{
    TMainWindowScope S;
    S.Window->CallFceCMDMain(nullptr, cs_cmdAppHintView, QStringLiteral("Nápověda <b>tučně</b>"), nullptr);
    EXPECT_EQ(S.Window->ZpHintPanel->Caption(), QStringLiteral("Nápověda <b>tučně</b>"));

    // The module asks whether a library is in the menu.
    auto Rec = std::make_unique<TRecTMI>();
    Rec->FileName = QStringLiteral("exDemoGrid");
    Rec->WinFileName = QStringLiteral("exDemoGrid.so");
    Rec->Caption = QStringLiteral("Seznam \"osob\"");
    Rec->Description = QStringLiteral("Osoby");
    Rec->Icon_Index = 12;
    S.Window->MenuRecords.push_back(std::move(Rec));
    QStringList Replies;
    TCountingModule A(*S.Window, QStringLiteral("exA.so"));
    A.Rec.Frame->OnMessage = [&Replies](TObject *, int Id, const QString &Text) {
        Replies << QString::number(Id) + u'|' + Text;
    };
    // The library is found by WinFileName, with its extension. A hit answers with message 215, the
    // name and the quoted icon, caption and description, where quotes inside the caption are
    // doubled. A miss answers with the name alone, so the module gets a reply either way.
    S.Window->CallFceCMDMain(&A.Rec, cs_cmdAppModInMenu, QStringLiteral("exDemoGrid.so"), nullptr);
    S.Window->CallFceCMDMain(&A.Rec, cs_cmdAppModInMenu, QStringLiteral("exNic.so"), nullptr);
    EXPECT_EQ(Replies, QStringList({QStringLiteral("215|exDemoGrid.so \"ICON:12\" \"CAPTION:Seznam \"\"osob\"\"\" "
                                                   "\"DESCRIPTION:Osoby\""),
                                    QStringLiteral("215|exNic.so")}));
    // The tip of the day asks for help with 6 only.
    int Tips = 0;
    // The first call returns 1 and later ones would return 6. The count of one shows that a result
    // other than 6 ends the matter without another dialog.
    S.Window->RunDayTip = [&Tips] { return ++Tips == 1 ? 1 : 6; };
    S.Window->CallFceCMDMain(nullptr, cs_cmdAppDayTip, QString(), nullptr);
    EXPECT_EQ(Tips, 1);
    S.Window->ListModule.clear();
    S.Window->MenuRecords.clear();

    // The instance's icon: a test instance gets its own, an unknown one changes nothing.
    S.Window->CallFceCMDMain(nullptr, cs_cmdAppSetIcon, QStringLiteral("ZUQT1"), nullptr);
    // QIcon has no comparison of its own, so the icons are compared as images drawn at the same
    // size.
    const QImage Test = S.Window->windowIcon().pixmap(32, 32).toImage();
    ASSERT_FALSE(Test.isNull());
    S.Window->cmdAppSetIcon(QStringLiteral("NEZNAMA"));
    EXPECT_EQ(S.Window->windowIcon().pixmap(32, 32).toImage(), Test);
    S.Window->cmdAppSetIcon(QStringLiteral("CDBX"));
    EXPECT_NE(S.Window->windowIcon().pixmap(32, 32).toImage(), Test) << "production has the program's own icon";

    // The about page of the login dialog, without its log-out timer.
    bool AboutShown = false;
    // The hook gets the dialog when it is already prepared, so the page and the timer are checked
    // in the state in which the user would first see them.
    S.Window->RunAboutDialog = [&AboutShown](TDialogLogin &D) {
        AboutShown = D.ActivePage() == D.PageSheetABout && !D.TimerLoginOut->Enabled();
        return 1;
    };
    S.Window->CallFceCMDMain(nullptr, cs_cmdAppAbout, QString(), nullptr);
    EXPECT_TRUE(AboutShown);
}

// The about page closes with Escape as with its "Zrušit"; the login page of the same dialog
// does not (there Escape would end the program).
TEST(MainAppCommands, EscapeClosesTheAboutPage)
{
    TMainWindowScope S;
    TModalResult AboutResult = mrNone;
    TModalResult LoginResult = mrNone;
    // The dialog is shown by hand instead of running modally, so that the key can be sent from the
    // same function. The pump lets the focus settle first. Where the platform gives no focus, the
    // dialog itself gets the key.
    const auto PressEscape = [](TDialogLogin &D) {
        D.Show();
        D.activateWindow();
        TMainWindowScope::Pump();
        QWidget *To = QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget *>(&D);
        QKeyEvent Down(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(To, &Down);
        QKeyEvent Up(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(To, &Up);
        TMainWindowScope::Pump();
    };
    S.Window->RunAboutDialog = [&](TDialogLogin &D) {
        PressEscape(D);
        AboutResult = D.ModalResult();
        // The result of the about page is cleared, otherwise its mrCancel would still be there and
        // be read as the answer of the login page.
        D.SetModalResult(mrNone);
        D.Pages->SetActivePage(D.PageSheetLogin);
        PressEscape(D);
        LoginResult = D.ModalResult();
        D.Hide();
        return 1;
    };
    S.Window->CallFceCMDMain(nullptr, cs_cmdAppAbout, QString(), nullptr);
    EXPECT_EQ(AboutResult, mrCancel);
    EXPECT_EQ(LoginResult, mrNone);
}

// ---------------------------------------------------------------------------------------------
// Against zephro-server: the language switch and the translators' collection of texts

class MainAppServer : public TSessionServerFixture
{
protected:
    // Set in the constructor because googletest calls it before SetUp, and the base SetUp must
    // already find the flag.
    MainAppServer() { Demo = true; }
    void SetUp() override
    {
        TSessionServerFixture::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before Server is used.
        if (HasFatalFailure())
            return;
        Deployment.PortDevelopment = Server->Port();
        gSelectedDatabase.Deployment = &Deployment;
        GetParamsZephro({QStringLiteral("/tv")});
        ASSERT_TRUE(LogInMainWire(Dm, *Server, Server->Port())) << Server->Log().toStdString();
        W().LngZephro = std::make_unique<TLng>();
        W().LngZephro->SetLibName(QStringLiteral("Zephro"));
    }
    // The order matters. The window goes while the records still exist, because its tabs point to
    // them. ActiveLMB is cleared before ListLMB frees the records. The language, the formats and
    // the selected deployment are global, and the deployment pointer must not outlive the fixture.
    void TearDown() override
    {
        W().ListModule.clear();
        Scope.Window.reset();
        ActiveLMB = nullptr;
        ListLMB.clear();
        LngZephroCode = QStringLiteral("cs");
        SetCZFormat();
        gSelectedDatabase.Deployment = nullptr;
    }
    TFormMainZephro &W() { return *Scope.Window; }
    // A top-level open module with its tab, Czech and English captions and its own table.
    TRecLMB *OpenModule(const QString &Lib, const QString &Cs, const QString &En)
    {
        auto Owned = std::make_unique<TRecLMB>();
        TRecLMB *R = Owned.get();
        R->Lib = Lib;
        R->Caption = Cs;
        R->CaptionIniEn = En;
        R->Frame = new TZpFrame(W().PanelDock, nullptr);
        R->Frame->SetFormMain(&W());
        R->Frame->SetCaption(Cs);
        R->Frame->SetDescription(QStringLiteral("Popis"));
        R->Lng = std::make_unique<TLng>();
        R->Lng->SetLibName(Lib);
        R->Tabc = W().CoolTabsDoc->Tabs()->Add(Cs);
        R->Tabc->SetDataObject(R);
        // Lib is captured by value, because the reference passed in is gone by the time a message
        // arrives.
        R->Frame->OnMessage = [this, Lib](TObject *, int Id, const QString &Text) {
            Messages << Lib + u' ' + QString::number(Id) + u' ' + Text;
        };
        W().ListModule.push_back(R);
        ListLMB.push_back(std::move(Owned));
        return R;
    }
    int MenuNodes() { return W().ZpTreeView->Items()->Count(); }

    // Members are destroyed in reverse order: the window scope before the data module it uses, and
    // the login guard last.
    TLoginGuard Guard;
    TMsgBoxResponder Responder;
    TdmZephro Dm{nullptr};
    TMainWindowScope Scope;
    QStringList Messages;
};

TEST_F(MainAppServer, TheCurrentLanguageChangesNothing)
{
    TRecLMB *A = OpenModule(QStringLiteral("exA.so"), QStringLiteral("Osoby"), QStringLiteral("People"));
    W().cmdAppSetLng(QStringLiteral("cs"), nullptr);
    EXPECT_TRUE(Messages.isEmpty());
    EXPECT_EQ(MenuNodes(), 0) << "no menu rebuild";
    EXPECT_EQ(A->Tabc->Caption(), QStringLiteral("Osoby"));
}

TEST_F(MainAppServer, EnglishRebuildsTheMenuTellsTheModulesAndRenamesTheTabs)
{
    // Qt's own dialogs (file choosers, message boxes) speak the program's language too.
    auto QtCancel = [] {
        // A new box is made for each call, so its button takes the text of the translation
        // installed at that moment.
        QMessageBox Box(QMessageBox::Question, QString(), QString(), QMessageBox::Cancel);
        return Box.button(QMessageBox::Cancel)->text();
    };
    EXPECT_EQ(QtCancel(), QStringLiteral("Zrušit"));
    TRecLMB *A = OpenModule(QStringLiteral("exA.so"), QStringLiteral("Osoby"), QStringLiteral("People"));
    TRecLMB *B = OpenModule(QStringLiteral("exB.so"), QStringLiteral("Studium"), QStringLiteral("Study"));
    // The server's English for one of the shell's texts.
    ASSERT_EQ(ExecSql(Server->DatabasePath(),
                      QStringLiteral("INSERT INTO jazyk_original (jazyk_original_id, modul_libname, formframe, "
                                     "komponenta, trida_komponenty, parametr, original, vlastnost, ignorovat) VALUES "
                                     "(901, 'Zephro', '', '', '', '', 'vyp.', '', 0); INSERT INTO jazyk_preklad "
                                     "(jazyk_original_id, kod_jazyka, preklad) VALUES (901, 'en', 'off')")),
              QString());
    // The translation is in the database before the switch, because the switch is what fetches it:
    // "vyp." in txtNeZamknuti becomes "off" through the pair of rows joined by 901.
    W().CallFceCMDMain(nullptr, cs_cmdAppSetLng, QStringLiteral("en"), nullptr);
    EXPECT_EQ(LngZephroCode, QStringLiteral("en"));
    EXPECT_EQ(W().LngZephro->Jazyk(), QStringLiteral("en"));
    EXPECT_EQ(txtNeZamknuti, QStringLiteral("off"));
    EXPECT_EQ(A->Lng->Jazyk(), QStringLiteral("en"));
    EXPECT_EQ(Messages, QStringList({QStringLiteral("exA.so 217 en"), QStringLiteral("exB.so 217 en")}));
    EXPECT_GT(MenuNodes(), 0) << "the menu was made again";
    EXPECT_EQ(A->Tabc->Caption(), QStringLiteral("People"));
    EXPECT_EQ(B->Tabc->Caption(), QStringLiteral("Study"));
    // The hint keeps the description and the Czech caption under the English tab; only the tab's
    // own caption is exchanged.
    EXPECT_EQ(B->Tabc->Hint(), QStringLiteral("Popis\r\nStudium"));
    EXPECT_EQ(QtCancel(), QStringLiteral("Cancel"));
    // Back to Czech: the Czech captions.
    W().cmdAppSetLng(QStringLiteral("cs"), nullptr);
    EXPECT_EQ(A->Tabc->Caption(), QStringLiteral("Osoby"));
    EXPECT_EQ(Messages.last(), QStringLiteral("exB.so 217 cs"));
    EXPECT_EQ(txtNeZamknuti, QStringLiteral("vyp."));
    EXPECT_EQ(QtCancel(), QStringLiteral("Zrušit"));
}

TEST_F(MainAppServer, TranslatorCollectsOnlyForItsAdministratorInCzech)
{
    OpenModule(QStringLiteral("exA.so"), QStringLiteral("Osoby"), QStringLiteral("People"));
    // Without the right: nothing.
    W().CallFceCMDMain(nullptr, cs_cmdAppTranslatorListen, QStringLiteral("1"), nullptr);
    EXPECT_FALSE(W().TranslateListen);
    W().bPravoPrekladyA = true;
    // In English: nothing.
    W().LngZephro->SetJazyk(QStringLiteral("en"));
    W().CallFceCMDMain(nullptr, cs_cmdAppTranslatorListen, QStringLiteral("1"), nullptr);
    EXPECT_FALSE(W().TranslateListen);
    EXPECT_FALSE(W().ZpImBtnTranslator->Down());
    EXPECT_TRUE(Messages.isEmpty());
    // In Czech it collects, and tells the modules to show their texts.
    W().LngZephro->SetJazyk(QStringLiteral("cs"));
    W().CallFceCMDMain(nullptr, cs_cmdAppTranslatorListen, QStringLiteral("1"), nullptr);
    EXPECT_TRUE(W().TranslateListen);
    EXPECT_TRUE(W().ZpImBtnTranslator->Down());
    // Collecting is switched on in the shell's texts and in those of each open module, so both
    // have to be followed here and again when it ends.
    EXPECT_TRUE(W().LngZephro->NoveDoDB());
    EXPECT_TRUE(ListLMB.front()->Lng->NoveDoDB());
    EXPECT_EQ(Messages, QStringList{QStringLiteral("exA.so 218 ")});
    // Without a parameter the state stays; another word ends it.
    W().cmdAppTranslatorListen(QString(), nullptr);
    EXPECT_TRUE(W().TranslateListen);
    W().cmdAppTranslatorListen(QStringLiteral("0"), nullptr);
    EXPECT_FALSE(W().TranslateListen);
    EXPECT_FALSE(W().LngZephro->NoveDoDB());
    EXPECT_FALSE(ListLMB.front()->Lng->NoveDoDB());
}

} // namespace

namespace {

TEST_F(MainAppServer, ClearCacheAndTheLocalAddressGoToServerAndModules)
{
    W().CallFceCMDMain(nullptr, cs_cmdAppClearCache, QStringLiteral("MENU"), nullptr);
    // The command reaches the server's log some time after the call returns, so the log is polled
    // while events are pumped.
    EXPECT_TRUE(PumpUntil([&] { return QString::fromUtf8(Server->Log()).contains(QStringLiteral("clear cache (MENU)")); }))
        << Server->Log().toStdString();

    OpenModule(QStringLiteral("exA.so"), QStringLiteral("Osoby"), QStringLiteral("People"));
    W().CallFceCMDMain(nullptr, cs_cmdAppGetLocalIP, QString(), nullptr);
    W().CallFceCMDMain(nullptr, cs_cmdAppGetLocalMAC, QString(), nullptr);
    ASSERT_EQ(Messages.size(), 2);
    EXPECT_EQ(Messages[0], QStringLiteral("exA.so 320 ") + Dm.ClientWire()->LocalAddress());
    EXPECT_TRUE(Messages[1].startsWith(QStringLiteral("exA.so 321 "))) << Messages[1].toStdString();
    // The server is on this computer: the connection's own end is an address of it.
    EXPECT_TRUE(Dm.ClientWire()->LocalAddress().startsWith(QLatin1String("127."))) << Messages[0].toStdString();

    // A lost connection asks nothing of the server.
    ClientIsDisconnect = true;
    W().CallFceCMDMain(nullptr, cs_cmdAppClearCache, QStringLiteral("LOST"), nullptr);
    ClientIsDisconnect = false;
    // AFTER works as a marker. It is sent later than LOST, so once it is in the log, a LOST that
    // had been sent would be there too, and its absence can be checked without waiting for a fixed
    // time.
    W().CallFceCMDMain(nullptr, cs_cmdAppClearCache, QStringLiteral("AFTER"), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return QString::fromUtf8(Server->Log()).contains(QStringLiteral("clear cache (AFTER)")); }));
    EXPECT_FALSE(QString::fromUtf8(Server->Log()).contains(QStringLiteral("clear cache (LOST)")));
}

} // namespace
