// The module menu: rows placed under their parents in passes, each level tidied, shown as the main
// menu (column breaks, command items, hints, identity testing) and as the tree menu; and against
// zephro-server: the menu the user may open, the group "Moje", the English captions, "module add"
// with a menu row, and a menu click that opens a module.
#include "MainMenuTestSupport.h"
#include "MainWindowTestSupport.h"
#include "MainWireLogin.h"

#include "fixtures/EventPump.h"
#include "fixtures/MsgBoxResponder.h"
#include "fixtures/SqliteTestDb.h"
#include "program/startup/LoginTestSupport.h"
#include "program/startup/SessionServerFixture.h"

#include "package/controls/ZpImBtn.h"
#include "package/foundation/ZpLng.h"
#include "package/lists/ZpTreeView.h"
#include "package/messaging/RudeIONativeClientWire.h"
#include "package/richtext/uHTML.h"
#include "package/visual/ZpMenu.h"
#include "platform/CodePage.h"
#include "program/startup/DmZephro.h"
#include "program/language/Lng.h"
#include "program/startup/SelectedDatabase.h"
#include "program/startup/SettingsStore.h"
#include "program/startup/ShellMessages.h"
#include "program/startup/ZephroEnvironment.h"
#include "program/startup/uDef.h"
#include "program/startup/uTamso.h"
#include "program/startup/uZephro.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QDir>

#include <functional>
#include <QMenu>
#include <QMenuBar>
#include <QWidgetAction>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using MenuRow = ZpMenuTest::TRow;

// The hidden tree as "caption(child, child)" texts, top level joined by blanks.
QString TreeText(TZpTreeNode *First)
{
    QStringList Parts;
    // A null First skips the loop and gives an empty text, so callers can pass GetFirstNode() of
    // an empty tree without a test.
    for (TZpTreeNode *N = First; N; N = N->GetNextSibling()) {
        QString T = N->Text();
        // Only a node with children gets parentheses, so a group whose level was tidied away
        // prints as a plain "G". The recursion starts at the first child and walks that child's
        // siblings, one call per level.
        if (N->GetFirstChild())
            T += QLatin1Char('(') + TreeText(N->GetFirstChild()) + QLatin1Char(')');
        Parts << T;
    }
    return Parts.join(QLatin1Char(' '));
}

// The menu items as "caption|caption" with "||" where a column breaks.
QString MenuText(TMenuItem *Parent)
{
    QStringList Parts;
    // Only the direct children are read. A sub-menu is compared by passing its own item as Parent,
    // as the column test does with Root->Items(0).
    for (int i = 0; i < Parent->Count(); ++i) {
        TMenuItem *I = Parent->Items(i);
        // The break mark stands before the caption of the item that starts the new column, and the
        // join adds its own bar. An item 18 that breaks after 17 therefore reads "17|||18": one
        // bar from the join, two from the mark.
        Parts << (I->Break() == mbBarBreak ? QStringLiteral("||") : QString()) + I->Caption();
    }
    return Parts.join(QLatin1Char('|'));
}

// Tells when the component it watches is freed.
class TFreeWatch : public TComponent
{
public:
    // FreeNotification asks the watched component to report its end here. Create the watch before
    // the step that frees the component.
    explicit TFreeWatch(TComponent *Watched) : FWatched(Watched) { Watched->FreeNotification(this); }
    bool Freed() const { return FFreed; }
    void Notification(TComponent *AComponent, TOperation Operation) override
    {
        // The pointer is compared because a removal can be reported for another component too.
        // FWatched is never dereferenced after the constructor, so it may dangle once FFreed is
        // set.
        if (Operation == opRemove && AComponent == FWatched)
            FFreed = true;
        TComponent::Notification(AComponent, Operation);
    }

private:
    TComponent *FWatched;
    bool FFreed = false;
};

// Fixture for the menu built from rows made in the test, with no server. Fill loads the rows, then
// Hidden and Visible print the two trees that result, and Responder records the message boxes
// raised on the way.
class MainMenuBuild : public ::testing::Test
{
protected:
    TFormMainZephro &W() { return *Scope.Window; }
    void Fill(const std::vector<MenuRow> &Rows)
    {
        // The order matters: FillTreeMenu places the records in the hidden tree and in
        // MenuRecords, and CreateISMenu then derives the main menu and the visible tree from them.
        // A test that changes a record afterwards has to call CreateISMenu again to see the
        // effect.
        W().FillTreeMenu(ZpMenuTest::Records(Rows));
        W().CreateISMenu();
    }
    QString Hidden() { return TreeText(W().ZpTreeView->Items()->GetFirstNode()); }
    // This tree can hold less than the hidden one: top-level leaves and records with Visible 0 are
    // left out of it.
    QString Visible() { return TreeText(W().TreeViewMenu->Items()->GetFirstNode()); }

    // Declared before Scope, so it is constructed before the window and destroyed after it; a box
    // raised while the window is built or torn down still finds the responder.
    TMsgBoxResponder Responder;
    TMainWindowScope Scope;
};

TEST_F(MainMenuBuild, RowsArePlacedUnderTheirParentsInPasses)
{
    // The rows come children first, the worst order. The first pass can place only A, since B and
    // C have no parent in the tree yet; the second places B, the third C. That gives the three
    // passes expected below.
    Fill({{3, 2, "C"}, {2, 1, "B"}, {1, 0, "A"}});
    EXPECT_EQ(Hidden(), QStringLiteral("A(B(C))"));
    EXPECT_EQ(W().MenuBuildPasses, 3);
    EXPECT_TRUE(Responder.Boxes.empty());
    // The records are kept in node order.
    ASSERT_EQ(W().MenuRecords.size(), 3u);
    EXPECT_EQ(W().MenuRecords[0]->Caption, QStringLiteral("A"));
    EXPECT_EQ(W().MenuRecords[2]->Caption, QStringLiteral("C"));
}

TEST_F(MainMenuBuild, AnOrphanIsLeftOutWithOneMessage)
{
    // X names a parent 99 that no row has, and Y hangs under X, so neither can ever be placed. G
    // and H come after them in the list and must still be placed.
    Fill({{1, 0, "A"}, {2, 1, "B"}, {5, 99, "X"}, {6, 5, "Y"}, {7, 0, "G"}, {8, 7, "H"}});
    EXPECT_EQ(Hidden(), QStringLiteral("A(B) G(H)"));
    // Two rows stay unplaced, X and Y, yet the user sees one box for the whole fill and not one
    // for each row.
    ASSERT_EQ(Responder.Boxes.size(), 1u);
    EXPECT_EQ(Responder.Boxes[0].Text, QStringLiteral("Chyba ve struktuře stromu! Kontaktujte svého administrátora!"));
    // The records of the unplaced rows are dropped with them: of six rows A, B, G and H remain.
    EXPECT_EQ(W().MenuRecords.size(), 4u);
}

TEST_F(MainMenuBuild, LevelsAreTidied)
{
    struct TCase
    {
        const char *Name;
        std::vector<const char *> Level;
        const char *Expected;
    } const Cases[] = {
        {"separators at the ends and doubled", {"-", "X", "-", "-", "Y", "-"}, "G(X - Y)"},
        {"equal neighbours keep the last", {"Z", "Z", "W"}, "G(Z W)"},
        {"only separators", {"-", "-"}, "G"},
    };
    // The window is the same for all cases, so each Fill also has to replace the menu of the case
    // before; leftovers would show up as a second group in Hidden.
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        std::vector<MenuRow> Rows{{1, 0, "G"}};
        // The ids of the level start at 10 to stay clear of the group's id 1, under which every
        // one of these rows is placed.
        int Id = 10;
        for (const char *Caption : C.Level)
            Rows.push_back({Id++, 1, Caption});
        Fill(Rows);
        EXPECT_EQ(Hidden(), QString::fromUtf8(C.Expected));
    }
    // Of two Z the second stays (its id).
    Fill({{1, 0, "G"}, {10, 1, "Z"}, {11, 1, "Z"}});
    // The group and one Z are left. Since both have the same caption, only the id tells which of
    // them was removed: 10 went and 11 stayed.
    ASSERT_EQ(W().MenuRecords.size(), 2u);
    EXPECT_EQ(W().MenuRecords[1]->ID_TreeMenuItem, 11);
}

TEST_F(MainMenuBuild, LongSubMenusBreakIntoColumnsAtASeparator)
{
    // Both cases have twenty items and one separator, and only its place differs. After item 17 it
    // turns into the column break and vanishes as an item; after item 10 it stays an ordinary "-"
    // and the menu keeps one column.
    struct TCase
    {
        int SeparatorAfter;
        const char *Expected;
    } const Cases[] = {
        {17, "1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|17|||18|19|20"},
        {10, "1|2|3|4|5|6|7|8|9|10|-|11|12|13|14|15|16|17|18|19|20"},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.SeparatorAfter);
        std::vector<MenuRow> Rows{{1, 0, "Group"}};
        // Keeps the number texts alive while Rows is built and filled, because the rows are given
        // bare character pointers. When the vector grows it moves the byte arrays, but their heap
        // buffers stay where they are, so the pointers remain valid.
        std::vector<QByteArray> Captions;
        for (int i = 1; i <= 20; ++i) {
            Captions.push_back(QByteArray::number(i));
            // Items take even ids and the separator the odd id after its item: item 17 is 134, its
            // separator 135 and item 18 is 136. No id can occur twice.
            Rows.push_back({100 + i * 2, 1, Captions.back().constData()});
            if (i == C.SeparatorAfter)
                Rows.push_back({101 + i * 2, 1, "-"});
        }
        Fill(Rows);
        TMenuItem *Root = W().ZpMainMenu->Items();
        ASSERT_EQ(Root->Count(), 1);
        EXPECT_EQ(MenuText(Root->Items(0)), QString::fromUtf8(C.Expected));
        // The bar's menu window lays the columns out itself.
        ASSERT_NE(W().MenuBar(), nullptr);
        QMenu *Sub = W().MenuBar()->actions().value(0)->menu();
        ASSERT_NE(Sub, nullptr);
        // A menu in columns holds a single widget action that draws all of its items, while an
        // ordinary menu has one action for each item. Counting the actions and checking the type
        // tells the two apart.
        const bool Columns = Sub->actions().size() == 1 && qobject_cast<QWidgetAction *>(Sub->actions()[0]);
        EXPECT_EQ(Columns, C.SeparatorAfter == 17);
    }
}

TEST_F(MainMenuBuild, MainMenuAndTreeShowGroupsWithTheirItems)
{
    Fill({{1, 0, "Zephro"},
          {2, 1, "Konec", "cmdAppClose", "nic"},
          {3, 1, "Obnovit", "cmdDBRefresh", ""},
          {4, 1, "Export", "cmdAppExport", "Uloží data"},
          {5, 0, "Samotný"},
          {6, 0, "Skrytá"},
          {7, 6, "Uvnitř"}});
    W().MenuRecords[0]->Visible = 1;
    TMenuItem *Root = W().ZpMainMenu->Items();
    // The top-level leaf is neither in the menu nor in the tree.
    EXPECT_EQ(MenuText(Root), QStringLiteral("Zephro|Skrytá"));
    EXPECT_EQ(Visible(), QStringLiteral("Zephro(Konec Obnovit Export) Skrytá(Uvnitř)"));
    EXPECT_EQ(W().Menu(), W().ZpMainMenu);
    ASSERT_NE(W().MenuBar(), nullptr);
    EXPECT_EQ(W().MenuBar()->actions().size(), 2);
    // The ampersand for the Alt key is in the bar's text only; the caption of the menu item itself
    // stays plain, as the MenuText check above shows.
    EXPECT_EQ(W().MenuBar()->actions()[0]->text(), QStringLiteral("&Zephro"));
    // The icon panel starts exactly where the bar ends, so the bar takes its height from the
    // window's content and does not cover the panel.
    EXPECT_EQ(W().PanelTopIcons->geometry().top(), W().MenuBar()->height());
    // Hints: the description, else the caption ("nic" stands for none).
    TMenuItem *Group = Root->Items(0);
    EXPECT_EQ(Group->Items(0)->Hint(), QStringLiteral("Konec"));
    EXPECT_EQ(Group->Items(1)->Hint(), QStringLiteral("Obnovit"));
    EXPECT_EQ(Group->Items(2)->Hint(), QStringLiteral("Uloží data"));
    // The command items, and Alt+F4 on the program's close.
    EXPECT_EQ(W().miAppClose, Group->Items(0));
    EXPECT_EQ(W().miModRefresh, Group->Items(1));
    EXPECT_EQ(W().miAppExport, Group->Items(2));
    // These members are set by the command in a record, not by its caption or place. No row here
    // has the command for closing a module, so its member stays null, and code that uses it has to
    // allow for that.
    EXPECT_EQ(W().miModClose, nullptr);
    EXPECT_EQ(W().miAppClose->ShortCut(), ShortCut(VK_F4, TShiftState{ssAlt}));
    EXPECT_EQ(Group->Items(1)->ShortCut(), scNone);
    // Sub-menu items show the record's image, the bar none.
    EXPECT_EQ(Group->ImageIndex(), -1);

    // A rebuild frees the old items (the menu component does not collect them).
    const int Owned = W().ZpMainMenu->ComponentCount();
    // Nothing changed in the records, so the number of owned components must be the same after the
    // rebuild. A higher count would mean that old items pile up with every call.
    W().CreateISMenu();
    EXPECT_EQ(W().ZpMainMenu->ComponentCount(), Owned);
    // The rebuild freed the item that Group pointed to, so it is fetched again. Root is the menu's
    // own root item and stays valid across rebuilds.
    Group = Root->Items(0);
    // A hidden record leaves the tree menu and the main menu.
    for (auto &R : W().MenuRecords)
        if (R->Caption == QStringLiteral("Uvnitř"))
            R->Visible = 0;
    W().CreateISMenu();
    // The group "Skrytá" goes as well, though its own record was not hidden: without a visible
    // child it counts as a top-level leaf, like "Samotný".
    EXPECT_EQ(MenuText(Root), QStringLiteral("Zephro"));
    EXPECT_EQ(Visible(), QStringLiteral("Zephro(Konec Obnovit Export)"));
    // The rebuild must point this member at the new item, or it would still hold the freed one.
    EXPECT_EQ(W().miAppClose, Root->Items(0)->Items(0));
}

// Alt+F4, the shortcut of the program's close item, pressed in a control of the window runs the
// item: the window is asked to close (here it refuses), and the control never sees the key.
TEST_F(MainMenuBuild, AltF4InTheWindowRunsTheCloseItem)
{
    Fill({{1, 0, "Zephro"}, {2, 1, "Konec", "cmdAppClose", "nic"}, {3, 1, "Obnovit", "cmdDBRefresh", ""}});
    int Asked = 0;
    // The window lives in the fixture and outlasts this function, while the replacement handler
    // refers to the local Asked. The window's own handler is therefore kept and put back at the
    // end.
    const auto Own = W().OnCloseQuery;
    W().OnCloseQuery = [&Asked](TObject *, bool &CanClose) {
        ++Asked;
        // The refusal keeps the window open, so that the checks below and the fixture's teardown
        // still have it.
        CanClose = false;
    };
    int TreeKeys = 0;
    W().TreeViewMenu->OnKeyDown = [&TreeKeys](TObject *, WORD &, TShiftState) { ++TreeKeys; };
    QKeyEvent Press(QEvent::KeyPress, Qt::Key_F4, Qt::AltModifier);
    // sendEvent delivers the key before it returns, so both counters can be read straight away
    // without running the event loop.
    QApplication::sendEvent(W().TreeViewMenu, &Press);
    EXPECT_EQ(Asked, 1);
    EXPECT_EQ(TreeKeys, 0);
    W().OnCloseQuery = Own;
}

TEST_F(MainMenuBuild, AClickRunsTheCommandAndSkipsInvalidRecords)
{
    Fill({{1, 0, "Zephro"}, {2, 1, "Ladění", "cmdAppDebugAddToLog ahoj z menu"}, {3, 1, "Jiné", "cmdAppDebugAddToLog jiné"}});
    TMenuItem *Item = W().ZpMainMenu->Items()->Items(0)->Items(0);
    // The first word of the record's text names the command and the rest is its parameter, which
    // is why "ahoj z menu" turns up in the debug log.
    Item->Click();
    EXPECT_TRUE(Scope.Debug().join(QLatin1Char('\n')).contains(QStringLiteral("ahoj z menu")));
    // A record that went invalid is reported and skipped; the search goes on.
    W().MenuRecords[2]->RecordOK = 0;
    // Record 2 is "Jiné", the item clicked here, as record 0 is the group. The text of the error
    // is how the test knows that the click handler met the bad record.
    W().ZpMainMenu->Items()->Items(0)->Items(1)->Click();
    EXPECT_TRUE(Scope.Errors().join(QLatin1Char('\n')).contains(QStringLiteral("Zephro PRecTMI is not ok in miClick")));
    // The valid mark is put back before the fixture destroys the window and its records.
    W().MenuRecords[2]->RecordOK = cRecordOK;
}

TEST_F(MainMenuBuild, TheTreeOpensItemsWithAFileByEnterDoubleClickAndItsPopUp)
{
    std::vector<MenuRow> Rows{{1, 0, "G"}, {2, 1, "Soubor", "cmdAppDebugAddToLog ze stromu"}, {3, 1, "Bez souboru", "cmdAppDebugAddToLog ne"}};
    auto Recs = ZpMenuTest::Records(Rows);
    // Only "Soubor" gets a file name. Both rows carry a command, but the tree opens a record only
    // if it has a file, so the text of the other row must never reach the log.
    Recs[1]->FileName = QStringLiteral("exNic");
    W().FillTreeMenu(std::move(Recs));
    W().CreateISMenu();
    TZpTreeNode *Group = W().TreeViewMenu->Items()->GetFirstNode();
    ASSERT_NE(Group, nullptr);
    struct TCase
    {
        const char *Name;
        std::function<void()> Open;
    } const Cases[] = {
        {"Enter", [&] { QChar Key(13); W().TreeViewMenu->OnKeyPress(W().TreeViewMenu, Key); }},
        {"double click", [&] { W().TreeViewMenu->OnDblClick(W().TreeViewMenu); }},
        {"Otevři", [&] { W().PopupMenuTree->Items()->Items(0)->Click(); }},
    };
    // The module menu panel, opened by its "IS" button; pinned or not.
    auto ShowPanel = [&](bool Pinned) {
        // The pin is set before the panel is opened, because its state decides whether the panel
        // closes once something was opened from the tree.
        W().ZpImBtnLeftPin->SetDown(Pinned);
        W().ZpImBtnIS->SetDown(true);
        W().ZpImBtnISClick(W().ZpImBtnIS);
    };
    for (const bool Pinned : {false, true})
        for (const TCase &C : Cases) {
            SCOPED_TRACE(C.Name);
            SCOPED_TRACE(Pinned ? "pinned" : "not pinned");
            // Every round logs the same texts, so the log is emptied first; otherwise "ze stromu"
            // from an earlier round would satisfy the check of a later one.
            ListDebugLog->Clear();
            ShowPanel(Pinned);
            ASSERT_TRUE(W().PanelLeft->Visible());
            // The second child is "Bez souboru", the item without a file. It is tried first, while
            // the panel is open, to show that a vain attempt does not close it.
            Group->GetFirstChild()->GetNextSibling()->SetSelected(true);
            C.Open();
            // The blank before "ne" ties the search to the command's parameter, so the same
            // letters inside a word do not match.
            EXPECT_FALSE(Scope.Debug().join(QLatin1Char('\n')).contains(QStringLiteral(" ne")));
            // Nothing was opened: the menu stays.
            EXPECT_TRUE(W().PanelLeft->Visible());
            Group->GetFirstChild()->SetSelected(true);
            C.Open();
            EXPECT_TRUE(Scope.Debug().join(QLatin1Char('\n')).contains(QStringLiteral("ze stromu")));
            // What was opened is to be worked in: the menu goes, unless it is pinned.
            EXPECT_EQ(W().PanelLeft->Visible(), Pinned);
            // The "IS" button has to follow the panel: if it stayed down over a closed panel,
            // button and panel would disagree at the next click.
            EXPECT_EQ(W().ZpImBtnIS->Down(), Pinned);
        }
    // The last rounds ran pinned, so the pin is released again.
    W().ZpImBtnLeftPin->SetDown(false);
}

TEST_F(MainMenuBuild, TheTreeHintFollowsTheMouseWithTheItemsCaption)
{
    Fill({{1, 0, "G"}, {2, 1, "Seznam osob"}, {3, 1, "Formulář"}, {4, 1, "Bez popisku"}});
    W().PanelLeft->SetWidth(200);
    W().PanelLeft->SetAlign(alLeft);
    W().PanelLeft->SetVisible(true);
    // The nodes' rectangles are needed below, so the tree has to be visible, expanded and laid out
    // first. That is why the window is shown and its messages are processed before any node is
    // measured.
    W().TreeViewMenu->FullExpand();
    W().Show();
    Application->ProcessMessages();
    TZpTreeNode *Group = W().TreeViewMenu->Items()->GetFirstNode();
    ASSERT_NE(Group, nullptr);
    TZpTreeNode *List = Group->GetFirstChild();
    ASSERT_NE(List, nullptr);
    TZpTreeNode *Form = List->GetNextSibling();
    ASSERT_NE(Form, nullptr);
    TZpTreeNode *Plain = Form->GetNextSibling();
    ASSERT_NE(Plain, nullptr);
    // The node keeps its text; the record's caption says what the hint shows.
    TFormMainZephro::NodeRec(Form)->Caption = QStringLiteral("Formulář osoby");
    TFormMainZephro::NodeRec(Plain)->Caption = QStringLiteral("!");
    // Calls the handler directly with the middle of the node's rectangle, so the test depends
    // neither on the real mouse pointer nor on its events.
    const auto MoveOver = [&](TZpTreeNode *N) {
        const TRect R = N->DisplayRect(true);
        W().TreeViewMenu->OnMouseMove(W().TreeViewMenu, TShiftState(), (R.Left + R.Right) / 2,
                                      (R.Top + R.Bottom) / 2);
    };
    struct TCase
    {
        const char *Name;
        TZpTreeNode *Node;
        QString Hint;
    } const Cases[] = {
        {"caption as the node's text", List, QStringLiteral("Seznam osob")},
        {"caption other than the node's text", Form, QStringLiteral("Formulář osoby")},
        {"caption \"!\" gives the node's text", Plain, QStringLiteral("Bez popisku")},
        {"a group's own record", Group, QStringLiteral("G")},
    };
    // The order of the cases counts: each hint replaces the one before, and the group comes last,
    // so "G" is the hint that must survive the final move into empty space.
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        MoveOver(C.Node);
        EXPECT_EQ(W().TreeViewMenu->Hint(), C.Hint);
    }
    // Below the last node nothing is under the mouse: the hint stays.
    const TRect Last = Plain->DisplayRect(false);
    // A point 40 pixels below the bottom of the last node is over no node at all. The handler must
    // cope with finding none there.
    W().TreeViewMenu->OnMouseMove(W().TreeViewMenu, TShiftState(), 10, Last.Bottom + 40);
    EXPECT_EQ(W().TreeViewMenu->Hint(), QStringLiteral("G"));
}

TEST_F(MainMenuBuild, IdentityTestingStrikesThroughAndRefuses)
{
    // The window is not handed this object; the menu code finds it by itself, as the changed
    // result after VUID is cleared shows. It has to stay alive through both builds of the menu.
    TdmZephro Dm{nullptr};
    Dm.VUID = QStringLiteral("42");
    std::vector<MenuRow> Rows{{1, 0, "Studium"}, {2, 1, "Seznam", "", "Osoby"}, {3, 1, "Podporuje"}, {4, 1, "Vnitřní"}};
    auto Recs = ZpMenuTest::Records(Rows);
    Recs[0]->ID_Library = -999; // a group
    // The three items share library 7 and differ in one respect each. This one has neither OptVUID
    // nor Internal and is struck through; either of the two flags is enough to leave an item
    // usable.
    Recs[1]->ID_Library = 7;
    Recs[1]->WinFileName = QStringLiteral("exDemoGrid.so");
    Recs[2]->ID_Library = 7;
    Recs[2]->OptVUID = true;
    Recs[3]->ID_Library = 7;
    Recs[3]->Internal = 1;
    W().FillTreeMenu(std::move(Recs));
    W().CreateISMenu();
    TMenuItem *Group = W().ZpMainMenu->Items()->Items(0);
    EXPECT_EQ(Group->Items(0)->Caption(), html_strike(QStringLiteral("Seznam")));
    EXPECT_EQ(Group->Items(0)->Hint(), html_strike(QStringLiteral("Osoby")));
    EXPECT_EQ(Group->Items(1)->Caption(), QStringLiteral("Podporuje"));
    EXPECT_EQ(Group->Items(2)->Caption(), QStringLiteral("Vnitřní"));
    // With manual hotkeys no Alt letters are put into the captions, some of which now carry
    // markup.
    EXPECT_EQ(W().ZpMainMenu->AutoHotkeys(), maManual);
    EXPECT_EQ(Visible(), QStringLiteral("Studium(%1 Podporuje Vnitřní)").arg(html_strike(QStringLiteral("Seznam"))));
    // Opening it is refused with the one message, nothing else.
    Group->Items(0)->Click();
    ASSERT_EQ(Responder.Boxes.size(), 1u);
    EXPECT_TRUE(Responder.Boxes[0].Text.contains(QStringLiteral("není podporováno převzetí identity")));
    // The click has to stop at the message: no module may have been added to the list.
    EXPECT_TRUE(W().ListModule.empty());
    // Clearing VUID ends the identity test but does not touch the menu already built; the strike
    // marks go with the next CreateISMenu.
    Dm.VUID.clear();
    // Set up before the rebuild, because afterwards Group points to a freed item and may only be
    // asked about through this watch.
    const TFreeWatch OldGroup(Group);
    W().CreateISMenu();
    EXPECT_EQ(W().ZpMainMenu->AutoHotkeys(), maAutomatic);
    EXPECT_TRUE(OldGroup.Freed()); // the old items went with the rebuild
    EXPECT_EQ(W().ZpMainMenu->Items()->Items(0)->Items(0)->Caption(), QStringLiteral("Seznam"));
}

// ---------------------------------------------------------------------------------------------
// Against zephro-server with the demo menu

class MainMenuServer : public TSessionServerFixture
{
protected:
    // Set in the constructor because the base class's SetUp starts the server, so the wish for
    // demo data has to be known by then.
    MainMenuServer() { Demo = true; }
    void SetUp() override
    {
        TSessionServerFixture::SetUp();
        // A failed ASSERT in the base class leaves only that function. Without this test the
        // set-up would go on with a server that may not exist.
        if (HasFatalFailure())
            return;
        // ExecSql returns an error text, so an empty string means success. An INSERT fed by a
        // SELECT adds nothing and reports no error if the login is not found.
        ASSERT_EQ(ExecSql(Server->DatabasePath(),
                          QStringLiteral("INSERT INTO query_grants (query_name, user_id) SELECT 'Demo_Seznam', id "
                                         "FROM users WHERE login = 'novak'")),
                  QString());
        // Only these two modules are put on the server. The demo menu also names exLogin, which
        // stays absent on purpose and is checked by the first test below.
        for (const char *Lib : {"exDemoGrid", "exDemoForm"})
            ASSERT_TRUE(Server->AddModule(QString::fromLatin1(Lib) + QStringLiteral(".so"),
                                          TZephroServerFixture::BuiltModuleArchive(QString::fromLatin1(Lib) + QStringLiteral(".so")),
                                          Server->Options().Login))
                << Server->Error().toStdString();
        Deployment.PortDevelopment = Server->Port();
        // The global now points into this fixture, so TearDown has to set it back to null before
        // the fixture is destroyed.
        gSelectedDatabase.Deployment = &Deployment;
        GetParamsZephro({QStringLiteral("/tv")});
        ASSERT_TRUE(Work.isValid());
        // The library directory is a global as well. It is redirected into the temporary
        // directory, so modules fetched by a test do not mix with others, and the old value is
        // restored in TearDown.
        OldLib = DiskDirLib;
        DiskDirLib = Work.filePath(QStringLiteral("Lib"));
        ASSERT_TRUE(QDir().mkpath(DiskDirLib));
        // Login comes last: the port, the selected deployment and the library directory must be in
        // place before it.
        ASSERT_TRUE(LogInMainWire(Dm, *Server, Server->Port())) << Server->Log().toStdString();
    }
    void TearDown() override
    {
        // The window goes first, while the data module and the module lists still exist. The lists
        // are emptied only after that, so that the next test does not start with records of this
        // window's modules.
        Scope.Window.reset();
        ActiveLMB = nullptr;
        ListLMB.clear();
        // The language is global and some tests leave it at English; the Czech captions expected
        // elsewhere need it back.
        LngZephroCode = QStringLiteral("cs");
        DiskDirLib = OldLib;
        gSelectedDatabase.Deployment = nullptr;
    }
    TFormMainZephro &W() { return *Scope.Window; }
    QString Hidden() { return TreeText(W().ZpTreeView->Items()->GetFirstNode()); }

    TLoginGuard Guard;
    TMsgBoxResponder Responder;
    // Declared before Scope, so the data module is there when the window is constructed and is
    // destroyed only after it.
    TdmZephro Dm{nullptr};
    TMainWindowScope Scope;
    QTemporaryDir Work;
    QString OldLib;
};

TEST_F(MainMenuServer, TheDemoMenuHoldsWhatTheUserMayOpen)
{
    ASSERT_TRUE(W().InitTreeMenu());
    W().CreateISMenu();
    // exLogin is in the menu but not on this server: left out, and the separator after it too.
    EXPECT_EQ(Hidden(), QStringLiteral("Zephro(Obnovit menu - Celá obrazovka Zavřít modul - Čeština English - Ukončit Zephro) "
                                       "Studium(Seznam osob Nová osoba) Nápověda(Nápověda k Zephru O programu)"));
    // A row left out because its module is absent is no structural error, so unlike an orphan it
    // raises no box.
    EXPECT_TRUE(Responder.Boxes.empty());
    EXPECT_NE(W().miAppClose, nullptr);
    EXPECT_NE(W().miModClose, nullptr);
    EXPECT_NE(W().miAppFullScreen, nullptr);
    // The record is looked up by FileName, which has no extension; WinFileName is the one that
    // ends in ".so".
    TRecTMI *Grid = nullptr;
    for (auto &R : W().MenuRecords)
        if (R->FileName == QLatin1String("exDemoGrid"))
            Grid = R.get();
    ASSERT_NE(Grid, nullptr);
    EXPECT_GT(Grid->ID_Library, 0);
    EXPECT_EQ(Grid->WinFileName, QStringLiteral("exDemoGrid.so"));
    EXPECT_EQ(Grid->Ver, QStringLiteral("2025.1.3.0"));
    EXPECT_FALSE(Grid->Hash.isEmpty());
    EXPECT_EQ(Grid->Uni_Load, 3);
    // A click on its item opens the module with its rows.
    ASSERT_NE(Grid->MI, nullptr);
    Grid->MI->Click();
    ASSERT_EQ(W().ListModule.size(), 1u) << Responder.Boxes.size();
    EXPECT_EQ(W().ListModule[0]->Lib, QStringLiteral("exDemoGrid.so"));
    // The tabs' "Zavřít vše" closes every module.
    W().PopupMenuTabs->Items()->Items(1)->Click();
    EXPECT_TRUE(W().ListModule.empty());

    // In English the captions are the English ones.
    LngZephroCode = QStringLiteral("en");
    // The captions are chosen when the tree is filled, so the new language shows only after the
    // menu was loaded again. CreateISMenu is not needed here because just the hidden tree is read.
    ASSERT_TRUE(W().InitTreeMenu());
    EXPECT_TRUE(Hidden().startsWith(QStringLiteral("Zephro(Refresh menu - Full screen")));
    EXPECT_TRUE(Hidden().contains(QStringLiteral("Study(People New person)")));
}

TEST_F(MainMenuServer, TheGroupMojeFollowsTheSetting)
{
    // Rows lists pairs "menu item id,position" parted by bars. With the setting on and no rows the
    // group still stands in the hidden tree, as a leaf without parentheses; with the setting off
    // it is missing altogether.
    struct TCase
    {
        bool Setting;
        const char *Rows;
        const char *Expected;
    } const Cases[] = {
        {false, "", "Zephro("},
        {true, "", "Moje Zephro("},
        {true, "203,1|104,2", "Moje(Seznam osob Zavřít modul) Zephro("},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Expected);
        // The cases share one database, so the rows of the case before are removed first.
        ASSERT_EQ(ExecSql(Server->DatabasePath(), QStringLiteral("DELETE FROM user_menu")), QString());
        // SkipEmptyParts matters for the cases without rows: an empty text must give no row at
        // all, since P[1] would not exist for an empty one.
        for (const QString &Row : QString::fromUtf8(C.Rows).split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
            const QStringList P = Row.split(QLatin1Char(','));
            // For "203,1" the menu item 203 is copied into the user's own menu at position 1. The
            // two-argument arg fills %1 with the id and %2 with the position, although %2 comes
            // first in the statement.
            ASSERT_EQ(ExecSql(Server->DatabasePath(),
                              QStringLiteral("INSERT INTO user_menu (user_id, name, icon_index, id_libmessage, poradi) "
                                             "SELECT u.id, t.module_name, t.icon_index, t.id_libmessage, %2 FROM users u, "
                                             "tree_menu t WHERE u.login = 'novak' AND t.id_treemenuitem = %1")
                                  .arg(P[0], P[1])),
                      QString());
        }
        // The setting is read while the menu is loaded, so it has to be set before InitTreeMenu.
        W().bUserMenu = C.Setting;
        ASSERT_TRUE(W().InitTreeMenu());
        EXPECT_TRUE(Hidden().startsWith(QString::fromUtf8(C.Expected))) << Hidden().toStdString();
    }
    // The user's item opens like the menu's.
    TRecTMI *Own = W().MenuRecords[1].get();
    EXPECT_EQ(Own->FileName, QStringLiteral("exDemoGrid"));
    EXPECT_EQ(Own->Rank, 1);
    EXPECT_GT(Own->ID_Library, 0);
    W().CreateISMenu();
    // Unlike the hidden tree, the bar shows a group only if it has items, so this works just
    // because the last case gave "Moje" two of them.
    EXPECT_EQ(MenuText(W().ZpMainMenu->Items()).section(QLatin1Char('|'), 0, 0), QStringLiteral("Moje"));
}

TEST_F(MainMenuServer, ModuleAddPutsTheLibraryIntoTheMenu)
{
    const QString Zip = TZephroServerFixture::BuiltModuleArchive(QStringLiteral("exDemoForm.so"));
    // No such group: nothing is added.
    EXPECT_FALSE(Server->RunTool({QStringLiteral("module"), QStringLiteral("add"), QStringLiteral("--database"),
                                  Server->DatabasePath(), QStringLiteral("--name"), QStringLiteral("exDemoForm.so"),
                                  QStringLiteral("--zip"), Zip, QStringLiteral("--caption"), QStringLiteral("Navíc"),
                                  QStringLiteral("--parent"), QStringLiteral("999")}));
    EXPECT_TRUE(Server->Error().contains(QStringLiteral("no menu group 999"))) << Server->Error().toStdString();
    // The refused call must leave the existing row alone: the module is still in group 2 under its
    // old caption.
    EXPECT_EQ(QueryValue(Server->DatabasePath(), QStringLiteral("SELECT id_parent || ' ' || module_name FROM tree_menu "
                                                                "WHERE filename = 'exDemoForm'")),
              QStringLiteral("2 Nová osoba"));
    // Into the group "Nápověda" (3), with its hint and start parameters, granted to the user.
    ASSERT_TRUE(Server->RunTool({QStringLiteral("module"), QStringLiteral("add"), QStringLiteral("--database"),
                                 Server->DatabasePath(), QStringLiteral("--name"), QStringLiteral("exDemoForm.so"),
                                 QStringLiteral("--zip"), Zip, QStringLiteral("--grant"), Server->Options().Login,
                                 QStringLiteral("--caption"), QStringLiteral("Formulář"), QStringLiteral("--caption-en"),
                                 QStringLiteral("Form"), QStringLiteral("--hint"), QStringLiteral("Ukázka"),
                                 QStringLiteral("--parent"), QStringLiteral("3"), QStringLiteral("--icon"),
                                 QStringLiteral("12"), QStringLiteral("--text"), QStringLiteral("id:5"),
                                 QStringLiteral("--uni-load"), QStringLiteral("2")}))
        << Server->Log().toStdString();
    ASSERT_TRUE(W().InitTreeMenu());
    EXPECT_TRUE(Hidden().endsWith(QStringLiteral("Nápověda(Nápověda k Zephru O programu Formulář)"))) << Hidden().toStdString();
    // The module has a single menu row, so adding it to group 3 moved it: "Nová osoba" is gone
    // from "Studium" and only "Seznam osob" remains there.
    EXPECT_TRUE(Hidden().contains(QStringLiteral("Studium(Seznam osob)")));
    // The last record is the new one, because "Nápověda" is the last group and the item was
    // appended at its end.
    const TRecTMI *Form = W().MenuRecords.back().get();
    EXPECT_EQ(Form->Description, QStringLiteral("Ukázka"));
    EXPECT_EQ(Form->CaptionEn, QStringLiteral("Form"));
    EXPECT_EQ(Form->Icon_Index, 12);
    EXPECT_EQ(Form->Text, QStringLiteral("id:5"));
    EXPECT_EQ(Form->Uni_Load, 2);
}

} // namespace

// After one English session the menu's "Čeština" and "English" items switch the whole program: the
// main window's toolbar, the package's texts (buttons, the grid's filters), the shell's boxes
// (the closing question English under an English title, never Czech under "Question") and an open
// demo module; the choice is what the settings keep for the next start.
TEST_F(MainMenuServer, TheLanguageItemsSwitchTheWholeProgramAndTheChoiceIsKept)
{
    W().GOCreate();
    if (!W().LngZephro) {
        W().LngZephro = std::make_unique<TLng>();
        W().LngZephro->SetLibName(QStringLiteral("Zephro"));
    }
    ASSERT_TRUE(W().InitTreeMenu());
    W().CreateISMenu();
    // Items are found by their command, since the captions change with the language. The lookup is
    // repeated at each use and not cached, because a rebuild of the menu frees the old items; null
    // means that the menu does not offer the command.
    auto Item = [this](const char *Text) -> TMenuItem * {
        for (auto &R : W().MenuRecords)
            if (R->Text == QLatin1String(Text))
                return R->MI;
        return nullptr;
    };
    // Clicks the form's menu item and takes the last entry of ListModule as the module opened.
    // Null comes back if no module is open, and the callers assert on that.
    auto Open = [this]() -> TRecLMB * {
        for (auto &R : W().MenuRecords)
            if (R->FileName == QLatin1String("exDemoForm") && R->MI) {
                R->MI->Click();
                break;
            }
        return W().ListModule.empty() ? nullptr : W().ListModule.back();
    };
    // A missing record, frame or component gives "(none)", so a check fails with a readable text
    // where a null pointer would end the whole run.
    auto Label = [](TRecLMB *R, const char *Name) {
        auto *C = R && R->Frame ? dynamic_cast<TControl *>(R->Frame->FindComponent(QString::fromLatin1(Name))) : nullptr;
        return C ? C->Caption() : QStringLiteral("(none)");
    };
    // Asks the closing question and answers No, so nothing quits. The boxes are cleared first, so
    // the one returned belongs to this call; if none appeared, an empty box is returned and the
    // text checks fail. The default answer stays set for the rest of the test.
    auto QuitBox = [this] {
        Responder.Boxes.clear();
        Responder.Default = [](const TMsgBoxResponder::TBox &) { return int(mrNo); };
        Msg_UkonceniZephra();
        return Responder.Boxes.empty() ? TMsgBoxResponder::TBox() : Responder.Boxes.back();
    };
    // English runs first and Czech second, so the second round also proves the way back and not
    // just the first change. One row holds every text expected after its switch.
    struct
    {
        const char *Item;
        const char *Code;
        const char *LockHint, *SearchHint, *Contains, *Yes, *Surname, *QuitTitle, *QuitText, *TipTitle, *TipClose;
    } const Steps[] = {
        {"cmdAppSetLng en", "en", "Lock Zephro (CTRL+L)", "Quick start: type at least three letters", "contains", "Yes", "Surname", "Question", "Do you want to quit Zephro?",
         "Tip of the day", "&Close"},
        {"cmdAppSetLng cs", "cs", "Zamknout Zephro (CTRL+L)", "Rychlé spuštění: napište alespoň tři znaky", "obsahuje", "Ano", "Příjmení", "Otázka", "Chcete ukončit Zephro?",
         "Tip dne", "&Zavřít"},
    };
    // Opened once before the loop and kept open through both rounds, so its label has to be
    // changed in place.
    TRecLMB *Form = Open();
    ASSERT_NE(Form, nullptr) << Responder.Boxes.size();
    for (const auto &S : Steps) {
        SCOPED_TRACE(S.Item);
        TMenuItem *MI = Item(S.Item);
        ASSERT_NE(MI, nullptr) << "the menu offers the language";
        MI->Click();
        EXPECT_EQ(LngZephroCode, QString::fromLatin1(S.Code));
        EXPECT_EQ(W().ZpImBtnLock->Hint(), QString::fromUtf8(S.LockHint));
        EXPECT_EQ(W().ZpEditNewSearch->Hint(), QString::fromUtf8(S.SearchHint));
        EXPECT_EQ(sTxtGridFilterContains, QString::fromUtf8(S.Contains));
        EXPECT_EQ(sTxtDlgAno, QString::fromUtf8(S.Yes));
        EXPECT_EQ(Label(Form, "LabelPrijmeni"), QString::fromUtf8(S.Surname)) << "the open module follows";
        const TMsgBoxResponder::TBox Quit = QuitBox();
        EXPECT_EQ(Quit.Caption, QString::fromUtf8(S.QuitTitle));
        // The tip of the day, a common dialog of the program.
        {
            QString Title, Close;
            // The tip is modal, so cmdAppDayTip would not return by itself. This callback runs on
            // the form, copies the texts while it exists, and ends it with mrCancel.
            TModalForms Tips([&](TCustomForm *F) {
                Title = F->Caption();
                // If the button is not found, the cast of null yields null, Close stays empty and
                // the comparison below fails.
                if (auto *B = dynamic_cast<TControl *>(F->FindComponent(QStringLiteral("ZpImBtnClose"))))
                    Close = B->Caption();
                F->SetModalResult(mrCancel);
            });
            W().cmdAppDayTip(QString(), nullptr);
            EXPECT_TRUE(Title.startsWith(QString::fromUtf8(S.TipTitle))) << Title.toStdString();
            EXPECT_EQ(Close, QString::fromUtf8(S.TipClose));
        }
        EXPECT_TRUE(Quit.Text.contains(QString::fromUtf8(S.QuitText))) << Quit.Text.toStdString();
        // The choice is what the next start reads.
        W().SettingsSave();
        // A second settings object under the same three keys loads what was stored. Reading from
        // the window's own object would only show its memory and prove nothing about the next
        // start.
        TIni Stored;
        Stored.SetModul(W().ZephroIni->Modul());
        Stored.SetParametr(W().ZephroIni->Parametr());
        Stored.SetPocitac(W().ZephroIni->Pocitac());
        Stored.IniLoad();
        // The default "?" is no language code, so a missing entry cannot pass for a saved one.
        EXPECT_EQ(Stored.Read(QStringLiteral("Lng"), QStringLiteral("?")), QString::fromLatin1(S.Code));
    }
    // Opened while English is on, the form comes in English.
    Item("cmdAppSetLng en")->Click();
    // Closes the form that was switched while open, so the next Open yields a new one. The pointer
    // Form must not be used after this line.
    W().CloseAllFrame(false);
    TRecLMB *Again = Open();
    ASSERT_NE(Again, nullptr);
    // A label other than the one in the loop, read on a form that was created while English was
    // already on.
    EXPECT_EQ(Label(Again, "LabelNarozen"), QStringLiteral("Born"));
    ASSERT_NE(Again->Tabc, nullptr);
    EXPECT_EQ(Again->Tabc->Caption(), QStringLiteral("New person"));
    // Czech again: the task bar's tab as well, though the module was opened in English.
    Item("cmdAppSetLng cs")->Click();
    // Again is still the same open form, so both its label and its tab have to change in place.
    EXPECT_EQ(Label(Again, "LabelNarozen"), QStringLiteral("Narozen"));
    EXPECT_EQ(Again->Tabc->Caption(), QStringLiteral("Nová osoba"));
}
