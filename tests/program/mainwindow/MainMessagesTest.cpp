// The main window's messages: connection lost and back, the reconnect flow's outcomes, the
// server's database link, coded messages and query errors, module dialogs and the outside tool,
// translation requests and the deferred queue.
#include "MainWindowTestSupport.h"

#include "package/controls/ZpImage.h"
#include "package/tabs/ZpTaskBar.h"
#include "package/visual/ZpPanel.h"
#include "program/language/Lng.h"
#include "program/startup/DmZephro.h"
#include "program/startup/dm.h"

#include "platform/DateUtils.h"
#include "platform/Messages.h"
#include "platform/PrintQt.h"
#include "platform/Streams.h"

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Base for the connection tests: a window with two counting modules, A and B, a scripted reconnect
// dialog and counters for what the window asked for. A test changes DialogResult or DuringDialog
// after construction, sends a message and compares the recordings.
struct TConnection : TMainWindowScope
{
    TConnection() : A(*Window, QStringLiteral("exA.so")), B(*Window, QStringLiteral("exB.so"))
    {
        Window->CoolTabsDoc->SetSelTabIndexWithNoEvent(0);
        // Selecting the tab showed A (200, 207): the tests count what comes after.
        A.Events.clear();
        B.Events.clear();
        // ShutdownCascade shows that this message ends in the window's close. Here it is listed so
        // that the quitting case can count it in Seen and still check the window afterwards.
        Window->Swallow = {WM_APPDLGCLOSE};
        TamsoDBConnect = true;
        // Stands in for the modal dialog. DialogResult and DuringDialog are read when the dialog
        // runs, not when the lambda is made, so a test may set them at any time before its
        // message. Info goes back by reference and is expected to end up in TamsoServerInfo.
        Window->RunReconnectDialog = [this](bool Buttons, QString &Info) {
            Dialogs.push_back(Buttons);
            Info = QStringLiteral("server 1; ");
            if (DuringDialog)
                DuringDialog();
            return DialogResult;
        };
        Window->ShowReconnectAbort = [this] { ++Aborts; };
    }
    // This body runs before B and A are destroyed, and the base with the window goes last.
    // Emptying the list here keeps the window from reaching a module through it after that module
    // is gone. TamsoDBConnect outlives the object, so it is put back for the next test.
    ~TConnection()
    {
        Window->ListModule.clear();
        TamsoDBConnect = false;
    }
    // Looks for a part of a line, because log lines can begin with a time. It says nothing of
    // order or of how often the line occurs.
    bool HasLine(const QString &Part) const
    {
        for (const QString &L : Debug())
            if (L.contains(Part))
                return true;
        return false;
    }
    // Adds one for each record in Seen with this number, since the comparison counts as 0 or 1.
    int Posted(UINT Msg) const
    {
        int n = 0;
        for (const TMessage &M : Window->Seen)
            n += M.Msg == Msg;
        return n;
    }

    TCountingModule A, B;
    std::vector<bool> Dialogs;
    // The default 7 leads to bReconnectResult 3, as the quitting answer 3 does, but the lock
    // screen case shows it without an abort. Answer 1 gives 2, and answer 2 gives 1.
    int DialogResult = 7;
    // Empty unless a test sets it, and tested before the call because calling an empty
    // std::function throws.
    std::function<void()> DuringDialog;
    int Aborts = 0;
};

// SendMessage returns after the handler has run, so the flag, events, icon and log line are
// checked at once. The dialog's traces are checked after Pump has run the queue.
TEST(MainMessages, ConnectionLossNotifiesTheFramesOnceAndAsksForAReconnect)
{
    TConnection S;
    SendMessage(S.Window->Handle(), WM_DBERROR, 0, 0);
    EXPECT_TRUE(tamsodbError);
    EXPECT_EQ(S.A.Events, QStringList{QStringLiteral("DBError")});
    EXPECT_EQ(S.B.Events, QStringList{QStringLiteral("DBError")});
    EXPECT_EQ(S.Window->ZpImageAction->ImageIndex(), 3);
    EXPECT_TRUE(S.HasLine(QStringLiteral("<font color=#FF0000><b>Tamso Disconnect - DBERROR - ClientWireDisconnect</b></font>")));
    S.Pump();
    EXPECT_EQ(S.Dialogs, std::vector<bool>{true});
    EXPECT_EQ(bReconnectResult, 3);
    EXPECT_EQ(S.Window->TamsoServerInfo, QStringLiteral("server 1; "));
    // A second loss logs and shows the error, nothing more.
    const int Lines = int(S.Debug().size());
    // tamsodbError is still set from the first loss. The log must grow by exactly one line, while
    // A keeps its one event and the dialog count stays at 1.
    SendMessage(S.Window->Handle(), WM_DBERROR, 0, 0);
    S.Pump();
    EXPECT_EQ(int(S.Debug().size()), Lines + 1);
    EXPECT_EQ(S.A.Events.size(), 1);
    EXPECT_EQ(S.Dialogs.size(), 1u);
}

TEST(MainMessages, LossDuringLoginOrShutdown)
{
    {
        // During login the loss must leave no trace: no error flag, no log line, no dialog, and
        // the cursor index at 0.
        TConnection S;
        S.Window->loginAplikace = true;
        SendMessage(S.Window->Handle(), WM_DBERROR, 0, 0);
        S.Pump();
        EXPECT_FALSE(tamsodbError);
        EXPECT_TRUE(S.Debug().isEmpty());
        EXPECT_TRUE(S.Dialogs.empty());
        EXPECT_EQ(LastCursorIdx, 0);
    }
    {
        TConnection S;
        ukoncovaniAplikace = true;
        SendMessage(S.Window->Handle(), WM_DBERROR, 0, 0);
        S.Pump();
        // The shutdown icon is 2, where a loss in normal running shows 3.
        EXPECT_EQ(S.Window->ZpImageAction->ImageIndex(), 2);
        EXPECT_TRUE(S.Window->ZpImageAction->Hint().startsWith(QStringLiteral("end\r\n")));
        EXPECT_TRUE(S.Debug().isEmpty());
        EXPECT_TRUE(S.A.Events.isEmpty());
        // Nor does a wire error of the loss, or the server's request, bring up the reconnect
        // dialog while the program ends.
        SendMessage(S.Window->Handle(), WM_CWERROR, 0, 0);
        SendMessage(S.Window->Handle(), WM_TAMSORECONNECT, 0, 0);
        S.Pump();
        EXPECT_TRUE(S.Dialogs.empty());
        EXPECT_TRUE(S.A.Events.isEmpty());
    }
}

TEST(MainMessages, ReconnectOutcomes)
{
    // Each row gives the lock state, the message's WParam and the dialog's answer, then what must
    // follow. In the first row the answer 1 is never used: a locked program with WParam 0 opens no
    // dialog and ends with result 1. With WParam 1 the locked program does open it, but without
    // buttons, hence {false}.
    struct TCase
    {
        const char *Name;
        bool Locked;
        WPARAM WParam;
        int DialogResult;
        std::vector<bool> Dialogs;
        int Result;
        QString Line;
        int Aborts;
        int DlgClose;
    } Cases[] = {
        {"locked, from the session", true, 0, 1, {}, 1, QString(), 0, 0},
        {"locked, from the lock screen", true, 1, 7, {false}, 3, QString(), 0, 0},
        {"the user quits", false, 0, 3, {true}, 3, QStringLiteral("<b>Tamso Reconnect abort</b>"), 1, 1},
        {"connected again", false, 0, 1, {true}, 2, QStringLiteral("<b>Tamso Reconnect OK</b>"), 0, 0},
        {"ended otherwise", false, 0, 2, {true}, 1, QString(), 0, 0},
    };
    // A new TConnection for each row starts the events, dialogs and abort count from nothing.
    for (const TCase &C : Cases) {
        TConnection S;
        Lock = C.Locked;
        S.DialogResult = C.DialogResult;
        SendMessage(S.Window->Handle(), WM_TAMSORECONNECT, C.WParam, 0);
        S.Pump();
        EXPECT_EQ(S.Dialogs, C.Dialogs) << C.Name;
        EXPECT_EQ(bReconnectResult, C.Result) << C.Name;
        // An empty Line means that the row makes no claim about the log, not that the log must be
        // empty.
        if (!C.Line.isEmpty()) {
            EXPECT_TRUE(S.HasLine(C.Line)) << C.Name;
        }
        EXPECT_EQ(S.Aborts, C.Aborts) << C.Name;
        EXPECT_EQ(S.Posted(WM_APPDLGCLOSE), C.DlgClose) << C.Name;
        EXPECT_FALSE(S.Window->TryReconnect) << C.Name;
        // The first row also has answer 1 but opened no dialog, so the second condition keeps it
        // out. Where the dialog did report a connection, A must get one DBReconnect and the icon
        // must change to 115.
        if (C.DialogResult == 1 && !C.Dialogs.empty()) {
            EXPECT_EQ(S.A.Events, QStringList{QStringLiteral("DBReconnect")}) << C.Name;
            EXPECT_EQ(S.Window->ZpImageAction->ImageIndex(), 115) << C.Name;
        }
    }
}

TEST(MainMessages, ASecondReconnectRequestDuringTheDialogChangesNothing)
{
    TConnection S;
    S.DuringDialog = [&S] {
        // No outcome in the table above yields 9, so finding it unchanged after the nested request
        // shows that the request wrote no result of its own. The request is sent, not posted, so
        // it arrives while the dialog is still open.
        bReconnectResult = 9;
        SendMessage(S.Window->Handle(), WM_TAMSORECONNECT, 0, 0);
        EXPECT_EQ(bReconnectResult, 9);
    };
    SendMessage(S.Window->Handle(), WM_TAMSORECONNECT, 0, 0);
    // No Pump is needed: the dialog runs inside SendMessage. A nested dialog would have called the
    // hook again and added a second entry.
    EXPECT_EQ(S.Dialogs.size(), 1u);
}

TEST(MainMessages, DatabaseLinkDownAndUp)
{
    TConnection S;
    SendMessage(S.Window->Handle(), WM_DBDISCONNECT, 0, 0);
    // The constructor set this to true, so false can come only from the message.
    EXPECT_FALSE(TamsoDBConnect);
    EXPECT_TRUE(S.HasLine(QStringLiteral("<b>DB DISCONNECT</b>")));
    EXPECT_EQ(S.A.Events, QStringList({QStringLiteral("DBDisconnect"), QStringLiteral("103")}));
    EXPECT_EQ(S.B.Events, QStringList({QStringLiteral("DBDisconnect"), QStringLiteral("103")}));
    // Cleared so that the next comparisons hold just what the returning link causes.
    S.A.Events.clear();
    S.B.Events.clear();
    SendMessage(S.Window->Handle(), WM_DBRECONNECT, 0, 0);
    EXPECT_TRUE(TamsoDBConnect);
    // The shown module hears at once, the other when it is shown next.
    EXPECT_EQ(S.A.Events, QStringList({QStringLiteral("DBReconnect"), QStringLiteral("102")}));
    EXPECT_TRUE(S.B.Events.isEmpty());
    EXPECT_TRUE(S.B.Rec.DBReconnect);
    EXPECT_FALSE(S.A.Rec.DBReconnect);
}

TEST(MainMessages, CodedMessagesQueryErrorsAndStreams)
{
    TConnection S;
    // The clock stands still, so a time taken in a handler equals the Now() read later in the
    // expectation.
    TNowOverride Fixed(EncodeDateTime(2026, 12, 15, 10, 15, 0, 0));
    const QString Text = QStringLiteral("<a href=\"cmdAppClose HARD\">klik</a>");
    // Code 1006 stores the time and logs nothing, 1005 logs nothing either, and 1003 writes a line
    // with its text escaped.
    SendMessage(S.Window->Handle(), WM_TamsoMsg, 1006, 0);
    EXPECT_EQ(S.Window->Last1006, Now());
    SendMessage(S.Window->Handle(), WM_TamsoMsg, 1005, LPARAM(Text.utf16()));
    EXPECT_TRUE(S.Debug().isEmpty());
    SendMessage(S.Window->Handle(), WM_TamsoMsg, 1003, LPARAM(Text.utf16()));
    ASSERT_EQ(S.Debug().size(), 1);
    // No anchor of the server's reaches the panel.
    EXPECT_TRUE(S.Debug()[0].endsWith(
        QStringLiteral(": TamsoMsg: <b>1003 / &lt;a href=\"cmdAppClose HARD\"&gt;klik&lt;/a&gt;</b>")))
        << S.Debug()[0].toStdString();
    const QString Error = QStringLiteral("smExec ORA-00942 <b>");
    // The negative code travels as an unsigned WPARAM and must be read back as signed to appear as
    // -5. The text is passed as a bare pointer, which holds because Error outlives the synchronous
    // call. The line names exA, the module on the selected tab.
    SendMessage(S.Window->Handle(), WM_cmdQUERY_ERROR, WPARAM(-5), LPARAM(Error.utf16()));
    EXPECT_EQ(S.Errors(), QStringList{DateTimeToStr(Now()) + QStringLiteral(": exA: -5 / smExec ORA-00942 &lt;b&gt;")});
    TMemoryStream Stream;
    // Code 1020 reaches no module, while 1021 reaches both, the one not shown included.
    SendMessage(S.Window->Handle(), WM_CODEDSTREAM, 1020, LPARAM(&Stream));
    EXPECT_TRUE(S.A.Events.isEmpty());
    SendMessage(S.Window->Handle(), WM_CODEDSTREAM, 1021, LPARAM(&Stream));
    EXPECT_EQ(S.A.Events, QStringList{QStringLiteral("data 310")});
    EXPECT_EQ(S.B.Events, QStringList{QStringLiteral("data 310")});
}

TEST(MainMessages, OutsideToolEchoAnswersWhetherDialogsClosed)
{
    TConnection S;
    std::vector<TMessage> Answers;
    // The answer goes to the window whose handle came in LParam, so this window collects the
    // replies: the process id in WParam, and 1 or 0 in LParam for whether the dialogs closed.
    const HWND Tool = AllocateHWnd([&Answers](TMessage &M) { Answers.push_back(M); });
    SendMessage(S.Window->Handle(), WM_SERVER_ECHO, 0, LPARAM(Tool));
    // A module dialog that refuses to close.
    TZpForm Dialog(nullptr);
    Dialog.OnCloseQuery = [](TObject *, bool &CanClose) { CanClose = false; };
    S.B.Rec.Dialog = &Dialog;
    S.Window->DlgActiveFrameRec = {&S.B.Rec};
    SendMessage(S.Window->Handle(), WM_SERVER_ECHO, 0, LPARAM(Tool));
    // Dialog is destroyed before S, so both references to it are dropped first.
    S.B.Rec.Dialog = nullptr;
    S.Window->DlgActiveFrameRec.clear();
    DeallocateHWnd(Tool);
    ASSERT_EQ(Answers.size(), 2u);
    EXPECT_EQ(Answers[0].Msg, WM_SERVER_ECHO);
    EXPECT_EQ(Answers[0].WParam, WPARAM(::getpid()));
    EXPECT_EQ(Answers[0].LParam, 1);
    EXPECT_EQ(Answers[1].LParam, 0);
    EXPECT_TRUE(S.HasLine(QStringLiteral(": Zpráva od Kelpora")));
}

TEST(MainMessages, TranslationWithoutAModuleKeepsTheSourceText)
{
    TMainWindowScope S;
    TRecTrConst Rec;
    Rec.Modul = trmAuto;
    Rec.Text = QStringLiteral("Uložit");
    // The pointer is converted to TObject before it becomes an integer, because a base part need
    // not share the address of the whole object.
    SendMessage(S.Window->Handle(), WM_ZP_TRANSLATE_TEXT, WPARAM(static_cast<TObject *>(&Rec)), 0);
    EXPECT_EQ(Rec.Text, QStringLiteral("Uložit"));
}

// A program's page docked in a frame that is no program's (the settings dialog's dock) while a
// module is active: the program's table translates it, the module's table does not hand it back.
TEST(MainMessages, AProgramsFrameInsideAnotherFrameKeepsTheProgramsTable)
{
    TMainWindowScope S;
    TCountingModule Module(*S.Window, QStringLiteral("exA.so"));
    Module.Rec.Lng = std::make_unique<TLng>();
    Module.Rec.Lng->SetLibName(QStringLiteral("exA"));
    if (!S.Window->LngZephro) {
        S.Window->LngZephro = std::make_unique<TLng>();
        S.Window->LngZephro->SetLibName(QStringLiteral("Zephro"));
    }
    // Dock gets no translation module of its own, unlike Page below, which is marked trmZephro.
    auto *Dock = new TZpFrame(S.Window->PanelDock, nullptr);
    auto *Page = new TZpFrame(Dock, nullptr);
    Page->SetTranslateModul(trmZephro);
    SendMessage(S.Window->Handle(), WM_ZP_TRANSLATE_OBJECT, WPARAM(static_cast<TObject *>(Page)), 0);
    Page->AfterCreate();
    EXPECT_TRUE(S.Errors().isEmpty()) << S.Errors().join(u'\n').toStdString();
    delete Dock;
}

TEST(MainMessages, QueuedUnknownCommandRunsAsNone)
{
    TMainWindowScope S;
    const QString Text = QStringLiteral("cmdNeznamy 1 2");
    // Enqueuing only stores the command; the posted message then runs the queue. For "cmdNeznamy 1
    // 2" the unknown name becomes cmdNone and the parameters 1 2 are kept.
    SendMessage(S.Window->Handle(), WM_CMDAPPEnqueueCommand, 0, LPARAM(Text.utf16()));
    PostMessage(S.Window->Handle(), WM_CMDAPPQueueActive, 0, 0);
    S.Pump();
    ASSERT_EQ(S.Debug().size(), 1);
    EXPECT_TRUE(S.Debug()[0].endsWith(QStringLiteral("FCEcmd: cmdNone</b> 1 2")));
    EXPECT_TRUE(S.Window->FDefferedMessageQueue.isEmpty());
}

} // namespace

namespace {

TEST(MainMessages, PowerAndDpiNoticesAreOnlyLoggedWithThePanelOrTheSwitch)
{
    struct TCase
    {
        UINT Msg;
        WPARAM WParam;
        QString Line;
    } Cases[] = {
        {0x0218, 4, QStringLiteral(": WM_POWERBROADCAST, PBT_APMSUSPEND")},
        {0x0218, 0x8013, QStringLiteral(": WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE")},
        {0x0218, 99, QStringLiteral(": WM_POWERBROADCAST, 99")},
        {WM_DPICHANGED, WPARAM(144 | (120 << 16)), QStringLiteral(": WM_DPICHANGED, DPIX144, DPIY120")},
    };
    // Each row is sent twice to a new window, first with the switch off and then on, so the single
    // line must come from the second send. In the DPI row the low word 144 is X and the high word
    // 120 is Y. A power event without a known name, such as 99, is logged as its number.
    for (const TCase &C : Cases) {
        TMainWindowScope S;
        SendMessage(S.Window->Handle(), C.Msg, C.WParam, 0);
        EXPECT_TRUE(S.Debug().isEmpty());
        EXDEBUGING = true;
        // Taken before the second send to show that a DPI notice leaves the window's size alone.
        const int Width = S.Window->Width();
        SendMessage(S.Window->Handle(), C.Msg, C.WParam, 0);
        ASSERT_EQ(S.Debug().size(), 1);
        EXPECT_TRUE(S.Debug()[0].startsWith(QStringLiteral("#WindowsMSG ")));
        EXPECT_TRUE(S.Debug()[0].endsWith(C.Line)) << S.Debug()[0].toStdString();
        EXPECT_EQ(S.Window->Width(), Width);
    }
}

TEST(MainMessages, ShutdownCascade)
{
    TMainWindowScope S;
    bool Closed = false;
    // caHide keeps the window object alive through the close, so its fields can still be read and
    // S can destroy it as usual.
    S.Window->OnClose = [&Closed](TObject *, TCloseAction &Action) {
        Closed = true;
        Action = caHide;
    };
    // Closing the application's main form would end the test program's application: for the
    // close, the window is not the main form.
    GuiApplication()->SetMainForm(nullptr);
    PostMessage(S.Window->Handle(), WM_APPDLGCLOSE, 10, 1);
    S.Pump();
    // Put back before S goes, so that its cleanup finds the main form it started with.
    GuiApplication()->SetMainForm(S.Window.get());
    EXPECT_TRUE(FDoKilling);
    EXPECT_TRUE(S.Window->bUkoncitBezPtani);
    EXPECT_TRUE(Closed);
}

} // namespace
