// The main window's keys with the demo modules loaded from zephro-server, offscreen: which keys
// reach the module's commands, which are offered to the module first, which are typed again into
// the focused control; moving between the module tabs; the smallest window size; and the pop-up
// menu of a search result filled from its named query.
#include "DemoModulesFixture.h"

#include "fixtures/SqliteTestDb.h"

#include "package/controls/ZpEdit.h"
#include "package/dataset/ZpDatasetFields.h"
#include "package/editors/CoolEdit.h"
#include "package/grid/CoolColumn.h"
#include "package/grid/CoolFilterCombo.h"
#include "package/grid/GridFilterBase.h"
#include "package/grid/SMDBGrid.h"
#include "package/lists/ZpSearchPanel.h"
#include "package/tabs/ZpTaskBar.h"
#include "package/visual/ZpMenu.h"
#include "platform/ActnList.h"
#include "platform/Forms.h"
#include "platform/Menus.h"
#include "platform/VirtualKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The key presses that reach a control, as "Ctrl+C", "F5"...
class TKeySpy : public QObject
{
public:
    explicit TKeySpy(QObject *Target) : FTarget(Target) { Target->installEventFilter(this); }
    ~TKeySpy() override
    {
        if (FTarget)
            FTarget->removeEventFilter(this);
    }
    QStringList Keys;

protected:
    bool eventFilter(QObject *, QEvent *E) override
    {
        if (E->type() == QEvent::KeyPress) {
            auto *K = static_cast<QKeyEvent *>(E);
            // The modifier keys' own presses are not what is looked for.
            if (K->key() != Qt::Key_Control && K->key() != Qt::Key_Shift && K->key() != Qt::Key_Alt)
                Keys << QKeySequence(K->keyCombination()).toString();
        }
        return false;
    }

private:
    QPointer<QObject> FTarget;
};

class MainKeys : public TDemoModulesFixture
{
protected:
    void SetUp() override
    {
        TDemoModulesFixture::SetUp();
        if (HasFatalFailure())
            return;
        W().GOCreate();
        W().Show();
    }
    void TearDown() override
    {
        W().MenuRecords.clear();
        Scope.Window.reset();
        TDemoModulesFixture::TearDown();
    }
    TFormMainZephro &W() { return *Scope.Window; }
    // Opens the demo library as a tab; the record of its module.
    TRecLMB *Open(const QString &Lib)
    {
        TRecTMI *R = MenuRecord(W(), Lib);
        return W().LoadDLLFrame(R->WinFileName, R, true, true, nullptr);
    }
    // The frame messages and record operations of a module, listed as they come.
    void Watch(TRecLMB *M, QStringList &Seen)
    {
        M->Frame->OnMessage = [&Seen](TObject *, int Id, const QString &) { Seen << QString::number(Id); };
        auto Keep = [&Seen](TNotifyEvent &Event, const char *Name, bool CallOld) {
            TNotifyEvent Old = Event;
            Event = [&Seen, Old, Name, CallOld](TObject *S) {
                Seen << QString::fromLatin1(Name);
                if (CallOld && Old)
                    Old(S);
            };
        };
        Keep(M->Frame->OnDBRefresh, "DBRefresh", true);
        // The export dialog would wait for the user: its opening is what counts here.
        Keep(M->Frame->OnDBExport, "DBExport", false);
        Keep(M->Frame->OnDBDelete, "DBDelete", true);
        Keep(M->Frame->OnDBSave, "DBSave", false);
    }

    TMainWindowScope Scope;
};

TEST_F(MainKeys, ShortcutsReachTheModuleOrTheFocusedControl)
{
    TRecLMB *Form = Open(QStringLiteral("exDemoForm"));
    TRecLMB *Login = Open(QStringLiteral("exLogin"));
    TRecLMB *List = Open(QStringLiteral("exDemoGrid"));
    ASSERT_TRUE(Form && Login && List) << Responder.Boxes.size();
    ASSERT_EQ(W().CoolTabsDoc->Tabs()->Count(), 3);
    ASSERT_EQ(W().CoolTabsDoc->SelectedTabIndex(), 2);
    auto *Grid = dynamic_cast<TSMDBGrid *>(GetControlByName(List->Frame, QStringLiteral("GridSeznam")));
    ASSERT_NE(Grid, nullptr);
    // Loading the modules took the activation; the shortcuts work in the active window.
    W().activateWindow();
    TMainWindowScope::Pump();
    Grid->SetFocus();
    TMainWindowScope::Pump();
    QStringList Seen;
    Watch(List, Seen);
    // The module takes Ctrl+D itself.
    int OfferedD = 0;
    List->Frame->OnExShortCut = [&OfferedD](TObject *, TShortCut, std::uint16_t Key, TShiftState Shift, bool &Used) {
        if (Key == 'D' && Shift == TShiftState{ssCtrl}) {
            ++OfferedD;
            Used = true;
        }
    };
    const TKeySpy Spy(Grid);

    struct TCase
    {
        const char *Name;
        Qt::Key Key;
        Qt::KeyboardModifiers Mods;
        QStringList Commands; // what the module saw
        QStringList Typed;    // what reached the grid
    } const Cases[] = {
        {"F5 refreshes", Qt::Key_F5, Qt::NoModifier, {"DBRefresh", "0"}, {}},
        {"Ctrl+E exports", Qt::Key_E, Qt::ControlModifier, {"DBExport", QString::number(mtDBExport)}, {"Ctrl+E"}},
        {"Ctrl+D is the module's", Qt::Key_D, Qt::ControlModifier, {}, {}},
        {"Ctrl+C is the grid's", Qt::Key_C, Qt::ControlModifier, {}, {"Ctrl+C"}},
        {"Ctrl+5 names no tab", Qt::Key_5, Qt::ControlModifier, {}, {"Ctrl+5"}},
        {"F4 does nothing", Qt::Key_F4, Qt::NoModifier, {}, {}},
        {"F12 does nothing", Qt::Key_F12, Qt::NoModifier, {}, {}},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        Seen.clear();
        const_cast<TKeySpy &>(Spy).Keys.clear();
        QTest::keyClick(Grid, C.Key, C.Mods);
        TMainWindowScope::Pump();
        EXPECT_EQ(Seen, C.Commands);
        EXPECT_EQ(Spy.Keys, C.Typed);
        EXPECT_EQ(W().CoolTabsDoc->SelectedTabIndex(), 2);
        EXPECT_EQ(W().ActionList->State(), asNormal);
    }
    EXPECT_EQ(OfferedD, 1);

    // Ctrl+1 moves to the first tab: the list is told and hidden, the form shown.
    Seen.clear();
    QTest::keyClick(Grid, Qt::Key_1, Qt::ControlModifier);
    TMainWindowScope::Pump();
    EXPECT_EQ(W().CoolTabsDoc->SelectedTabIndex(), 0);
    EXPECT_TRUE(Seen.contains(QString::number(mtModDeactivated)));
    EXPECT_FALSE(List->Frame->Visible());
    EXPECT_TRUE(Form->Frame->Visible());
}

// F5 typed into a filter cell of the list is the filter row's key, not the window's refresh: a
// date begun without its year ("1.1.", underlined in red) runs nothing, so the list keeps its
// rows instead of going empty under a condition the grid itself calls invalid; a whole date is
// applied by the same key. On the grid's rows F5 is still the window's refresh.
TEST_F(MainKeys, F5InAFilterCellAppliesOnlyAValidCondition)
{
    TRecLMB *List = Open(QStringLiteral("exDemoGrid"));
    ASSERT_TRUE(List);
    auto *Grid = dynamic_cast<TSMDBGrid *>(GetControlByName(List->Frame, QStringLiteral("GridSeznam")));
    ASSERT_NE(Grid, nullptr);
    W().activateWindow();
    TMainWindowScope::Pump();
    QStringList Seen;
    Watch(List, Seen);
    TZpDataSet *DS = Grid->ServerMethod();
    ASSERT_TRUE(DS && DS->Active());
    const int AllRows = Grid->GetRecordCount();
    ASSERT_GT(AllRows, 100);
    TCoolColumn *Born = Grid->Columns()->GetColumnByFieldName(QStringLiteral("narozen"));
    ASSERT_NE(Born, nullptr);

    Grid->Filter_Show(Born->Index());
    TMainWindowScope::Pump();
    TCoolFilterCombo *Combo = Grid->FilterEdit();
    ASSERT_NE(Combo, nullptr);
    ASSERT_NE(Combo->EditX(), nullptr);
    QTest::keyClicks(Combo->EditX(), QStringLiteral("1.1."));
    TMainWindowScope::Pump();
    ASSERT_EQ(Born->Filter()->GetFilterText(), QStringLiteral("1.1."));
    ASSERT_FALSE(Grid->IncLockAndValidFilter());
    QTest::keyClick(Combo->EditX(), Qt::Key_F5);
    TMainWindowScope::Pump();
    EXPECT_EQ(Seen, QStringList()) << "no refresh ran";
    EXPECT_EQ(Grid->GetRecordCount(), AllRows) << "the list keeps its rows";
    EXPECT_EQ(Grid->FilterEdit(), Combo) << "the cell stays open for the year";

    // The year typed, F5 applies the date: the rows born that day.
    QTest::keyClicks(Combo->EditX(), QStringLiteral("1995"));
    TMainWindowScope::Pump();
    ASSERT_TRUE(Grid->IncLockAndValidFilter());
    QTest::keyClick(Combo->EditX(), Qt::Key_F5);
    TMainWindowScope::Pump();
    EXPECT_GT(Grid->GetRecordCount(), 0);
    EXPECT_LT(Grid->GetRecordCount(), AllRows);
    EXPECT_EQ(DS->FieldByName(QStringLiteral("NAROZEN"))->AsDateTime(), EncodeDate(1995, 1, 1));
    EXPECT_FALSE(Seen.contains(QStringLiteral("DBRefresh")));

    // On the rows F5 is the window's refresh again.
    Grid->FilterBox_Hide(true);
    Grid->SetFocus();
    TMainWindowScope::Pump();
    Seen.clear();
    QTest::keyClick(Grid, Qt::Key_F5);
    TMainWindowScope::Pump();
    EXPECT_TRUE(Seen.contains(QStringLiteral("DBRefresh")));
}

// Ctrl+T opens the settings wherever the focus is in a module's grid: on the grid and in its open
// cell editor (a pop-up window of its own). The focused control gets Ctrl+T too, never a plain
// "t", also when Ctrl is let go before the shortcut runs.
TEST_F(MainKeys, CtrlTOpensTheSettingsFromTheGridAndTypesNoText)
{
    TRecLMB *List = Open(QStringLiteral("exDemoGrid"));
    ASSERT_TRUE(List);
    auto *Grid = dynamic_cast<TSMDBGrid *>(GetControlByName(List->Frame, QStringLiteral("GridSeznam")));
    ASSERT_NE(Grid, nullptr);
    W().activateWindow();
    TMainWindowScope::Pump();
    int Opened = 0;
    W().RunSetupDialog = [&Opened](TFormMainZephro::TSetupRequest &) { ++Opened; };
    TAction *CtrlT = nullptr;
    for (int i = 0; i < W().ActionList->ActionCount(); ++i)
        if (W().ActionList->Actions(i)->Name() == QStringLiteral("ActionCtrlT"))
            CtrlT = W().ActionList->Actions(i);
    ASSERT_NE(CtrlT, nullptr);
    const auto EditorText = [Grid] {
        return Grid->ActiveEditor() ? VarToStr(Grid->ActiveEditor()->GetField()) : QStringLiteral("(closed)");
    };
    // The demo list is read-only; an editable grid of a module opens its cell editor on Enter.
    Grid->SetCoolGridReadOnly(false);

    struct TCase
    {
        const char *Name;
        bool Editor;  // the cell editor is open
        bool Released; // Ctrl is up when the shortcut runs
    } const Cases[] = {
        {"the grid", false, false},
        {"the cell editor", true, false},
        {"the cell editor, Ctrl let go", true, true},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        Grid->SetFocus();
        TMainWindowScope::Pump();
        if (C.Editor && !Grid->ActiveEditor()) {
            QTest::keyClick(Grid, Qt::Key_Return);
            TMainWindowScope::Pump();
            ASSERT_NE(Grid->ActiveEditor(), nullptr);
        }
        QWidget *Focus = QApplication::focusWidget();
        ASSERT_NE(Focus, nullptr);
        const QString Before = EditorText();
        const TKeySpy Spy(Focus);
        const int OpenedBefore = Opened;
        if (C.Released) {
            const TKeyboardStateScope Up(Qt::NoModifier);
            EXPECT_TRUE(CtrlT->Execute());
        } else {
            QTest::keyClick(Focus, Qt::Key_T, Qt::ControlModifier);
        }
        TMainWindowScope::Pump();
        EXPECT_EQ(Opened, OpenedBefore + 1);
        EXPECT_EQ(Spy.Keys, QStringList{QStringLiteral("Ctrl+T")});
        EXPECT_EQ(EditorText(), Before);
        EXPECT_EQ(W().ActionList->State(), asNormal);
    }
}

// The demo lists save nothing, so they offer no editing: no key opens a cell editor or puts the
// list into editing, on either page (and their cells carry no marks of editable cells).
TEST_F(MainKeys, TheDemoListsAreReadOnly)
{
    TRecLMB *List = Open(QStringLiteral("exDemoGrid"));
    ASSERT_TRUE(List);
    auto *Grid = dynamic_cast<TSMDBGrid *>(GetControlByName(List->Frame, QStringLiteral("GridSeznam")));
    auto *Groups = dynamic_cast<TCustomCoolDBGrid *>(GetControlByName(List->Frame, QStringLiteral("GridObory")));
    ASSERT_TRUE(Grid && Groups);
    EXPECT_TRUE(Groups->CoolGridReadOnly());
    W().activateWindow();
    TMainWindowScope::Pump();
    TZpDataSet *DS = List->Frame->MainDataSet();
    ASSERT_TRUE(DS && DS->Active());
    struct TCase
    {
        const char *Name;
        Qt::Key Key;
    } const Cases[] = {{"Enter", Qt::Key_Return}, {"F2", Qt::Key_F2}, {"a letter", Qt::Key_A}, {"space", Qt::Key_Space}};
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        Grid->SetFocus();
        TMainWindowScope::Pump();
        QTest::keyClick(Grid, C.Key);
        TMainWindowScope::Pump();
        EXPECT_EQ(Grid->ActiveEditor(), nullptr);
        EXPECT_EQ(DS->State(), dsBrowse);
    }
}

TEST_F(MainKeys, TabsMoveWithinTheirEnds)
{
    TRecLMB *A = Open(QStringLiteral("exDemoForm"));
    TRecLMB *B = Open(QStringLiteral("exLogin"));
    ASSERT_TRUE(A && B);
    struct TStep
    {
        const char *Command;
        int Selected;
        TRecLMB *Shown;
    } const Steps[] = {
        {"cmdModNext", 1, B}, {"cmdModPrev", 0, A}, {"cmdModPrev", 0, A}, {"cmdModNum 2", 1, B},
        {"cmdModNum 3", 1, B}, {"cmdModNum x", 1, B}, {"cmdModNext", 1, B},
    };
    for (const TStep &S : Steps) {
        SCOPED_TRACE(S.Command);
        W().CallFceCMDText(QString::fromLatin1(S.Command));
        EXPECT_EQ(W().CoolTabsDoc->SelectedTabIndex(), S.Selected);
        EXPECT_TRUE(S.Shown->Frame->Visible());
        EXPECT_EQ(W().GetActiveFrameRec(nullptr), S.Shown);
    }
}

// The keys go to the module the user works in: the one opened, the one whose tab was clicked (to
// the control it had when it was left), the one shown after a tab was closed. A click on the tab
// row leaves no focus there, so Ctrl+Home after it reaches the list, not the first tab; keys
// pressed on the row itself (reached with the keyboard) still move along it.
TEST_F(MainKeys, TheModuleShownHasTheKeys)
{
    W().activateWindow();
    TMainWindowScope::Pump();
    TRecLMB *Form = Open(QStringLiteral("exDemoForm"));
    ASSERT_TRUE(Form) << Responder.Boxes.size();
    auto *Surname = dynamic_cast<TZpEdit *>(GetControlByName(Form->Frame, QStringLiteral("EditPrijmeni")));
    ASSERT_NE(Surname, nullptr);
    TMainWindowScope::Pump();
    EXPECT_EQ(W().FocusedControl(), Surname) << "a module opened has the keys in its first field";
    TRecLMB *List = Open(QStringLiteral("exDemoGrid"));
    ASSERT_TRUE(List);
    auto *Grid = dynamic_cast<TSMDBGrid *>(GetControlByName(List->Frame, QStringLiteral("GridSeznam")));
    ASSERT_NE(Grid, nullptr);
    TMainWindowScope::Pump();
    EXPECT_EQ(W().FocusedControl(), Grid) << "the list opened has the keys in its list, not on its page tabs";
    // Loading the modules took the activation; the shortcuts work in the active window.
    W().activateWindow();
    Grid->SetFocus();
    TMainWindowScope::Pump();
    ASSERT_EQ(W().FocusedControl(), Grid);

    TZpTaskBarPanel *Row = W().CoolTabsDoc;
    auto Click = [Row](TRecLMB *R, bool OnCross) {
        const TRect T = OnCross ? R->Tabc->CrossRect() : R->Tabc->TabRect();
        const QPoint P(OnCross ? (T.Left + T.Right) / 2 : T.Left + (T.Right - T.Left) / 4, (T.Top + T.Bottom) / 2);
        QTest::mouseClick(Row, Qt::LeftButton, Qt::NoModifier, P);
    };
    // Typed where the window has its focus.
    auto Key = [this](QWidget *To, Qt::Key K, Qt::KeyboardModifiers Mods) {
        QWidget *Target = To ? To : W().FocusedControl();
        ASSERT_NE(Target, nullptr);
        QTest::keyClick(Target, K, Mods);
    };
    struct TStep
    {
        const char *Name;
        std::function<void()> Do;
        TRecLMB *Shown;
        TWinControl *Focused; // the control with the keys afterwards
    } const Steps[] = {
        {"a click on the form's tab", [&] { Click(Form, false); }, Form, Surname},
        {"a click on the list's tab", [&] { Click(List, false); }, List, Grid},
        {"Ctrl+Home after the click", [&] { Key(nullptr, Qt::Key_Home, Qt::ControlModifier); }, List, Grid},
        {"the selected tab clicked again", [&] { Click(List, false); }, List, Grid},
        {"Ctrl+1 from the grid", [&] { Key(nullptr, Qt::Key_1, Qt::ControlModifier); }, Form, Surname},
        {"Ctrl+2 from the form", [&] { Key(nullptr, Qt::Key_2, Qt::ControlModifier); }, List, Grid},
        {"the row reached by the keyboard", [&] { Row->SetFocus(); }, List, Row},
        {"Left on the row", [&] { Key(Row, Qt::Key_Left, Qt::NoModifier); }, Form, Row},
        {"Right on the row", [&] { Key(Row, Qt::Key_Right, Qt::NoModifier); }, List, Row},
        {"the form's close icon", [&] { Click(Form, true); }, List, Grid},
    };
    for (const TStep &S : Steps) {
        SCOPED_TRACE(S.Name);
        S.Do();
        TMainWindowScope::Pump();
        EXPECT_EQ(W().GetActiveFrameRec(nullptr), S.Shown);
        EXPECT_EQ(W().FocusedControl(), S.Focused)
            << (W().FocusedControl() ? W().FocusedControl()->Name().toStdString() : std::string("none"));
    }
    EXPECT_EQ(W().CoolTabsDoc->Tabs()->Count(), 1);
}

// The ways to close the module one works in that name no module: each closes the module shown,
// and the other one comes forward.
TEST_F(MainKeys, EveryWayToCloseTheModuleShownClosesIt)
{
    TRecLMB *Form = Open(QStringLiteral("exDemoForm"));
    ASSERT_TRUE(Form) << Responder.Boxes.size();
    struct TCase
    {
        const char *Name;
        std::function<void()> Close;
    } const Cases[] = {
        {"Ctrl+F4", [&] { QTest::keyClick(W().FocusedControl(), Qt::Key_F4, Qt::ControlModifier); }},
        {"the main menu's command", [&] { W().CallFceCMDText(QStringLiteral("cmdModClose")); }},
        {"the tab menu's Zavřít", [&] { W().Zavt1Click(nullptr); }},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        TRecLMB *List = Open(QStringLiteral("exDemoGrid"));
        ASSERT_TRUE(List);
        const int Mid = List->MID;
        W().activateWindow();
        TMainWindowScope::Pump();
        ASSERT_EQ(W().GetActiveFrameRec(nullptr), List);
        ASSERT_NE(W().FocusedControl(), nullptr);
        C.Close();
        TMainWindowScope::Pump();
        EXPECT_EQ(W().GetFrameRecByMID(Mid), nullptr);
        EXPECT_EQ(W().CoolTabsDoc->Tabs()->Count(), 1);
        EXPECT_EQ(W().GetActiveFrameRec(nullptr), Form);
        EXPECT_TRUE(Form->Frame->Visible());
    }
}

TEST_F(MainKeys, SmallestSizeAndBackToASizeableBorder)
{
    W().activateWindow();
    TMainWindowScope::Pump();
    for (int PPI : {96, 144}) {
        SCOPED_TRACE(PPI);
        Screen->OverridePixelsPerInch(PPI);
        W().SetBorderStyle(bsSizeable);
        W().SetBounds(10, 10, 900, 500);
        QTest::keyClick(&W(), Qt::Key_F10, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(W().BorderStyle(), bsSingle);
        EXPECT_EQ(W().WindowState(), wsNormal);
        EXPECT_EQ(W().Width(), 1300 * PPI / 96);
        EXPECT_EQ(W().Height(), 660 * PPI / 96);
        QTest::keyClick(&W(), Qt::Key_F10, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(W().BorderStyle(), bsSizeable);
        EXPECT_EQ(W().Width(), 1300 * PPI / 96);
    }
    Screen->OverridePixelsPerInch(0);
}

// A search result's pop-up is filled from the query the result names: a text with "|" goes under
// the sub-menu of the part before it, one sub-menu per group.
TEST_F(MainKeys, SearchPopUpGroupsItsRows)
{
    ASSERT_EQ(ExecSql(Server->DatabasePath(),
                      QStringLiteral("INSERT INTO named_queries (name, action, sql, writes) VALUES ('Test_PopUp', 64, "
                                     "'SELECT column1 AS Text, column2 AS Link, column3 AS ImageIndex FROM (VALUES "
                                     "(''G|x'', ''cmdModGoto exDemoGrid id:'' || :ID, 5), (''Přímo'', ''cmdAppAbout'', "
                                     "7), (''G|y'', ''cmdModGoto exDemoForm'', 6)) WHERE :XXXZEPHROIP IS NOT NULL AND "
                                     ":LANG_CODE IS NOT NULL', 0); INSERT INTO query_grants (query_name, user_id) "
                                     "SELECT 'Test_PopUp', id FROM users")),
              QString());
    W().ZpSearchPanel->AddItemButton(QStringLiteral("Novák Jan"), QString(), QStringLiteral("cmdModGoto exDemoGrid"),
                                     QStringLiteral("12"), QStringLiteral("Test_PopUp"), 243);
    TZpSearchItem *Item = W().ZpSearchPanel->GetItemByIndex(0);
    ASSERT_TRUE(Item && Item->PopUpMenu());
    // Twice: the entries are made anew each time.
    for (int Pass = 0; Pass < 2; ++Pass) {
        W().ZpSearchPanel->OnBeforePopUp(Item);
        TMenuItem *Root = Item->PopUpMenu()->Items();
        ASSERT_EQ(Root->Count(), 2);
        EXPECT_EQ(Root->Items(0)->Caption(), QStringLiteral("G"));
        ASSERT_EQ(Root->Items(0)->Count(), 2);
        EXPECT_EQ(Root->Items(0)->Items(0)->Caption(), QStringLiteral("x"));
        EXPECT_EQ(Root->Items(0)->Items(1)->Caption(), QStringLiteral("y"));
        EXPECT_EQ(Root->Items(1)->Caption(), QStringLiteral("Přímo"));
        EXPECT_EQ(Root->Items(1)->Count(), 0);
    }
    EXPECT_EQ(Item->LinkList()->IndexOf(QStringLiteral("cmdModGoto exDemoGrid id:12")) >= 0, true);
}

} // namespace
