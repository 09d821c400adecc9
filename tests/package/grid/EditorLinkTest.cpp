// Editor links with the real cell editors over the grid stand-in and a real in-memory dataset:
// which link answers for a column, the button's round trip through the grid's window, the
// pop-up memo, the settings object, and links that go while their editor is active. The host
// panel over real top-level windows offscreen: typing, activation moving elsewhere, windows the
// editor claims, the lock, and the form's caption kept active.
#include "CoolDBGridDouble.h"

#include "package/dataset/MemoryDSTestUtil.h"
#include "package/editors/CoolMemoEd.h"
#include "package/editors/CoolToolWindow.h"
#include "package/editors/Cool_EditorLinkTypes.h"
#include "package/editors/IE_Btn.h"
#include "package/editors/IE_Standart.h"
#include "package/grid/CoolEditorLink.h"
#include "package/visual/VisualTestCore.h"
#include "package/visual/ZpWinControlTestSupport.h"
#include "platform/Forms.h"
#include "platform/PopupActivation.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

using GridTest::TCoolDBGridDouble;

namespace {

// Makes several passes because handling one event can post another, such as a change of focus that
// follows a change of activation.
void Settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Sends a press and a release per character, synchronously. The key code is 0 and only the text is
// filled in, so this is for typing characters; keys such as End have to be sent with their own
// code.
void TypeInto(QWidget *W, const QString &Text)
{
    for (QChar Ch : Text) {
        QKeyEvent Down(QEvent::KeyPress, 0, Qt::NoModifier, QString(Ch));
        QApplication::sendEvent(W, &Down);
        QKeyEvent Up(QEvent::KeyRelease, 0, Qt::NoModifier, QString(Ch));
        QApplication::sendEvent(W, &Up);
    }
}

// The grid's form, recording the caption messages it gets.
class TGridForm : public TForm
{
public:
    using TForm::TForm;
    // The WParam of each caption message in order of arrival: 1 asks for an active caption, 0 for
    // an inactive one.
    std::vector<WPARAM> NcActivate;

protected:
    void Dispatch(TMessage &M) override
    {
        if (M.Msg == WM_NCACTIVATE)
            NcActivate.push_back(M.WParam);
        TForm::Dispatch(M);
    }
};

// Sets up a form with a grid over one record with two string fields. Members are destroyed in
// reverse order, so the form goes first and takes the grid and remaining links with it, while the
// data source and the dataset they refer to still exist. Moving Form above DS or Src would break
// that.
class EditorLinks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VisualTest::PinFontAndFreshCore();
        DS = MakeMemDS({{"Name", ftString, 30}, {"Note", ftString, 200}});
        AddRow(DS.get(), {QStringLiteral("Ann"), QStringLiteral("First line")});
        Src.SetDataSet(DS.get());
        Grid = new TCoolDBGridDouble(&Form);
        Grid->SetBounds(0, 0, 400, 200);
        Grid->SetParent(&Form);
        Grid->DataSource = &Src;
        // Set in addition to the DataSource field above, which only feeds GetDataSource; the
        // dataset link has a source of its own.
        Grid->DataLink()->SetDataSource(&Src);
        for (const char *Name : {"Name", "Note"})
            Grid->Columns()->Add()->SetFieldName(QString::fromLatin1(Name));
        NoteUID = Grid->Column(1)->UniqueID();
    }
    // Delivers what is still queued while the form, the grid and the links are alive, as the
    // members are destroyed only after this.
    void TearDown() override { Settle(); }

    // Makes a link that the form owns, though a test may delete it earlier. Type and column are
    // set before the grid, so the link is fully described when it registers.
    TCoolEditorLink *NewLink(TEditorType Type, int UID)
    {
        auto *L = new TCoolEditorLink(&Form);
        L->SetEditorType(Type);
        L->SetColumn(UID);
        L->SetGrid(Grid);
        return L;
    }

    std::unique_ptr<TMemoryDS> DS;
    TZpDataSource Src;
    TGridForm Form{nullptr};
    TCoolDBGridDouble *Grid = nullptr;
    // Unique id of the second column, which most tests attach their links to.
    int NoteUID = 0;
};

// Two links compete for the Note column and a third serves the Name column. The test switches the
// competitors off and on and checks who answers, and that an editor once made is kept rather than
// built again.
TEST_F(EditorLinks, TheLastEnabledLinkOfTheColumnSuppliesItsEditor)
{
    TCoolEditorLink *First = NewLink(edt_ButtonEditor, NoteUID);
    TCoolEditorLink *Second = NewLink(edt_ComboEditor, NoteUID);
    TCoolEditorLink *Elsewhere = NewLink(edt_ButtonEditor, Grid->Column(0)->UniqueID());
    EXPECT_EQ(First->Grid(), Grid);

    // Starts at -2, a value LinkEditorFor never writes, so an answer left unset could not pass for
    // an index or for the -1 that means none.
    int Answering = -2;
    IEditor *Ed = Grid->LinkEditorFor(1, &Answering);
    // The links were registered in the order First, Second, Elsewhere, so index 1 is Second.
    EXPECT_EQ(Answering, 1);
    ASSERT_NE(Ed, nullptr);
    EXPECT_EQ(Ed, Second->Editor_Interface());
    EXPECT_NE(dynamic_cast<TCIEStandart *>(Second->Editor_Component()), nullptr);
    EXPECT_NE(dynamic_cast<TCIEBtnEditNC *>(First->Editor_Component()), nullptr);
    EXPECT_EQ(Elsewhere->Editor_Component(), nullptr); // asked only for its own column

    // Disabled, the link gives no editor; enabled again, the same control returns.
    TWinControl *SecondControl = Second->Editor_Component();
    Second->SetEnabled(false);
    EXPECT_EQ(Grid->LinkEditorFor(1, &Answering), First->Editor_Interface());
    EXPECT_EQ(Answering, 0);
    First->SetEnabled(false);
    EXPECT_EQ(Grid->LinkEditorFor(1, &Answering), nullptr); // the grid's registered editor then
    EXPECT_EQ(Answering, -1);
    Second->SetEnabled(true);
    EXPECT_EQ(Grid->LinkEditorFor(1), Second->Editor_Interface());
    EXPECT_EQ(Second->Editor_Component(), SecondControl);
    // A changed type does not replace a made editor.
    Second->SetEditorType(edt_ButtonEditor);
    EXPECT_EQ(Grid->LinkEditorFor(1), Second->Editor_Interface());
    EXPECT_EQ(Second->Editor_Component(), SecondControl);

    // Out of range and without a grid: no answer; no grid also means column -1.
    EXPECT_EQ(Grid->LinkEditorFor(5), nullptr);
    Second->SetGrid(nullptr);
    EXPECT_EQ(Second->Column(), -1);
    EXPECT_EQ(Second->Grid(), nullptr);
    // Three links were registered; taking the grid away from one must also remove it from the
    // grid's list.
    EXPECT_EQ(Grid->EditorLinks.size(), 2u);
    EXPECT_EQ(Second->Field(), nullptr);
    EXPECT_EQ(First->Field(), DS->FieldByName(QStringLiteral("Note")));
}

// A click does not fire the link's event at once. It becomes a message to the grid, and the event
// follows only when the grid calls ButtonClick on the link.
TEST_F(EditorLinks, TheButtonGoesThroughTheGridsWindowBeforeTheEventFires)
{
    TCoolEditorLink *Link = NewLink(edt_ButtonEditor, NoteUID);
    std::vector<TObject *> Clicks;
    Link->OnButtonEditorClick = [&](TObject *Sender) { Clicks.push_back(Sender); };
    Grid->LinkEditorFor(1);
    auto *Btn = dynamic_cast<TCIEBtnEditNC *>(Link->Editor_Component());
    ASSERT_NE(Btn, nullptr);
    ASSERT_TRUE(Btn->OnButtonXClick);
    Btn->OnButtonXClick(Btn);
    // Still empty here, because the click has only been queued; Settle below lets the message
    // arrive.
    EXPECT_TRUE(Clicks.empty());
    Settle();
    ASSERT_EQ(Grid->UserMessages.size(), 1u);
    // The message carries 2 as its WParam and the column's unique id as its LParam, which is how a
    // grid can tell which column was meant.
    EXPECT_EQ(Grid->UserMessages[0].first, 2u);
    EXPECT_EQ(Grid->UserMessages[0].second, LPARAM(NoteUID));
    EXPECT_TRUE(Clicks.empty());
    // The grid answers its message by calling back with itself.
    Link->ButtonClick(Grid);
    ASSERT_EQ(Clicks.size(), 1u);
    // The cast goes through TComponent so that the address compared is that of its TObject part.
    EXPECT_EQ(Clicks[0], static_cast<TObject *>(static_cast<TComponent *>(Grid)));
}

TEST_F(EditorLinks, SettingsObjectIsCopiedAndKeepsUpdatingTheEditor)
{
    TCoolEditorLink *Link = NewLink(edt_ButtonEditor, NoteUID);
    Grid->LinkEditorFor(1);
    auto *Btn = dynamic_cast<TCIEBtnEditNC *>(Link->Editor_Component());
    ASSERT_NE(Btn, nullptr);
    EXPECT_TRUE(Btn->EditableX());
    EXPECT_FALSE(Btn->MultiLine());
    EXPECT_FALSE(Btn->CloseLock());
    TCEL_IE_Btn Given;
    Given.SetEditable(false);
    // Taken before the assignment, so the comparison after it shows that the contents were copied
    // and the link kept its own object.
    TCEL_IE_Btn *Own = Link->PropButtonEditor();
    Link->SetPropButtonEditor(&Given);
    EXPECT_EQ(Link->PropButtonEditor(), Own);
    EXPECT_FALSE(Btn->EditableX());
    Own->SetEditable(true); // the link's own object still drives the editor
    EXPECT_TRUE(Btn->EditableX());
    // The object passed in must not be hooked up to the link, as it belongs to the caller and may
    // go at any time.
    EXPECT_FALSE(Given.OnUpdateState);
}

// What the pop-up memo's buttons leave behind on a non-editable editor.
struct MemoCase
{
    // Selects the button to press; any text other than "OK" means Cancel.
    const char *Button;
    // The single event the editor is expected to raise after that button.
    TEventType Raised;
};

// Runs the pop-up once per button. Text typed into the memo reaches the editor while the window is
// still open, and the button decides only which event follows.
TEST_F(EditorLinks, PopupMemoPassesTypingOnAndAnswersOkOrCancel)
{
    for (const MemoCase &C : {MemoCase{"OK", etEnter}, MemoCase{"Cancel", etEsc}}) {
        TCoolEditorLink *Link = NewLink(edt_MemoPopUpEditor, NoteUID);
        Link->PropButtonEditor()->SetEditable(false);
        IEditor *Ed = Grid->LinkEditorFor(1);
        ASSERT_NE(Ed, nullptr);
        auto *Btn = dynamic_cast<TCIEBtnEditNC *>(Link->Editor_Component());
        EXPECT_TRUE(Btn->MultiLine());
        EXPECT_TRUE(Btn->CloseLock());
        ASSERT_NE(Link->MemoPanel(), nullptr);
        std::vector<TEventType> Events;
        Ed->SetEditorEvent([&](IEditor *, TEventType E) { Events.push_back(E); });
        Ed->EditorSetParent(&Form);
        Ed->EditorSetEditLimit(150);
        // The value has to be in the editor before CallBeforeEditorShow, which passes the text and
        // the limit of 150 on to the memo.
        Ed->SetField(Variant(QStringLiteral("First line")));
        Link->CallBeforeEditorShow();
        EXPECT_EQ(Link->MemoPanel()->Memo()->Text(), QStringLiteral("First line"));
        EXPECT_EQ(Link->MemoPanel()->Memo()->MaxLength(), 150);

        QString SeenWhileOpen;
        TSize Client;
        int AfterShow = 0;
        Link->AfterEditorShow = [&](TObject *) { ++AfterShow; };
        // Queued before the window opens, because CallAfterEditorShow returns only once the pop-up
        // has closed. The timer fires while the window is up, does the typing and presses the
        // button that ends the wait.
        QTimer::singleShot(0, [&] {
            TCoolToolWindow *W = Link->ToolWin();
            // Without a window the lambda leaves the results at their initial values, and the
            // checks below report it.
            if (!W)
                return;
            Client = TSize(W->ClientWidth(), W->ClientHeight());
            TCoolMemo *Memo = Link->MemoPanel()->Memo();
            Memo->SelectAll();
            TypeInto(Memo, QStringLiteral("Typed"));
            SeenWhileOpen = VarToStr(Ed->GetField());
            TCSpeedButton *B = QString::fromLatin1(C.Button) == QStringLiteral("OK") ? Link->MemoPanel()->BtnOK()
                                                                                    : Link->MemoPanel()->BtnCancel();
            B->Click();
        });
        Link->CallAfterEditorShow();
        EXPECT_EQ(Link->ToolWin(), nullptr) << C.Button;
        EXPECT_EQ(Client, TSize(200, 216)) << C.Button;
        EXPECT_EQ(SeenWhileOpen, QStringLiteral("Typed")) << C.Button;
        // Holds for Cancel too: the text was passed on during typing and is not taken back, so
        // whoever receives etEsc has to deal with it.
        EXPECT_EQ(VarToStr(Ed->GetField()), QStringLiteral("Typed")) << C.Button;
        EXPECT_EQ(Events, std::vector<TEventType>{C.Raised}) << C.Button;
        EXPECT_EQ(AfterShow, 1) << C.Button;
        EXPECT_EQ(Link->MemoPanel()->Parent(), nullptr) << C.Button;
        // Removes the link from the grid, so the next round starts with its own link alone.
        delete Link;
    }
}

// The pop-up has no parent of its own to take the DPI from: its window, title band, panel and
// the memo's text follow the grid's DPI.
TEST_F(EditorLinks, PopupMemoFollowsTheGridsDPI)
{
    struct Case
    {
        int DPI;
        TSize Client;
        int Title;
    };
    // The second case is the first scaled by 144 / 96 = 1.5: the client area goes from 200 by 216
    // to 300 by 324 and the title from 16 to 24.
    for (const Case &C : {Case{96, TSize(200, 216), 16}, Case{144, TSize(300, 324), 24}}) {
        // Each round has its own form at the wanted DPI, with a grid and columns of its own; the
        // fixture's form is not used, only its data source.
        auto Shown = BaseTest::ShownForm(600, 400, C.DPI);
        auto *G = new TCoolDBGridDouble(Shown.get());
        G->SetBounds(0, 0, 400, 200);
        G->SetParent(Shown.get());
        G->DataSource = &Src;
        G->DataLink()->SetDataSource(&Src);
        for (const char *Name : {"Name", "Note"})
            G->Columns()->Add()->SetFieldName(QString::fromLatin1(Name));
        auto *Link = new TCoolEditorLink(Shown.get());
        Link->SetEditorType(edt_MemoPopUpEditor);
        Link->SetColumn(G->Column(1)->UniqueID());
        Link->SetGrid(G);
        IEditor *Ed = G->LinkEditorFor(1);
        ASSERT_NE(Ed, nullptr) << C.DPI;
        Ed->EditorSetParent(Shown.get());
        Ed->SetField(Variant(QStringLiteral("First line")));
        Link->CallBeforeEditorShow();
        TSize Client;
        int Title = 0, MemoDPI = 0;
        // Sizes are read while the window is open, since it no longer exists once
        // CallAfterEditorShow returns. Pressing Cancel is what ends that call.
        QTimer::singleShot(0, [&] {
            TCoolToolWindow *W = Link->ToolWin();
            if (!W)
                return;
            Client = TSize(W->ClientWidth(), W->ClientHeight());
            Title = W->TitleHeight();
            MemoDPI = Link->MemoPanel()->Memo()->GetDPIInfo()->GetDPIActual();
            Link->MemoPanel()->BtnCancel()->Click();
        });
        Link->CallAfterEditorShow();
        EXPECT_EQ(Client, C.Client) << C.DPI;
        EXPECT_EQ(Title, C.Title) << C.DPI;
        EXPECT_EQ(MemoDPI, C.DPI);
        delete Link;
    }
}

// A link can leave by being deleted or by losing its grid, and both ways must clear the active
// editor, as the grid would otherwise hold a pointer to a control that is gone.
TEST_F(EditorLinks, ALinkThatGoesWhileItsEditorIsActiveLeavesTheGridWithout)
{
    for (bool FreeIt : {true, false}) {
        TCoolEditorLink *Link = NewLink(edt_ButtonEditor, NoteUID);
        IEditor *Ed = Grid->LinkEditorFor(1);
        ASSERT_NE(Ed, nullptr);
        Ed->EditorSetParent(&Form);
        Ed->EditorShow(false, false);
        Grid->ActiveEditorValue = Ed;
        if (FreeIt) {
            delete Link;
        } else {
            Link->SetGrid(nullptr);
            // The editor still exists after the link has left the grid, but it must no longer be
            // visible.
            EXPECT_FALSE(Link->Editor_Component()->Visible());
            delete Link;
        }
        EXPECT_EQ(Grid->ActiveEditor(), nullptr) << FreeIt;
        EXPECT_TRUE(Grid->EditorLinks.empty()) << FreeIt;
    }
    // The grid going first: the link forgets it and still frees its editor.
    TCoolEditorLink *Orphan = NewLink(edt_MemoPopUpEditor, NoteUID);
    Grid->LinkEditorFor(1);
    // The grid is deleted ahead of its form, so the pointer is cleared at once to keep later code
    // from using it.
    delete Grid;
    Grid = nullptr;
    EXPECT_EQ(Orphan->Grid(), nullptr);
    delete Orphan;
}

// Adds the floating panel that hosts an editor, and a second window that activation can move to.
// Both windows are shown for real, because the tests depend on the activation and focus that Qt
// reports.
class HostPanel : public EditorLinks
{
protected:
    void SetUp() override
    {
        EditorLinks::SetUp();
        // The windows stand apart: the form ends at x = 520 and the other one starts at 600, so
        // neither covers the other.
        Form.SetBounds(100, 100, 420, 240);
        Other.SetBounds(600, 100, 200, 120);
        Panel = Grid->MakeHostPanel();
        Form.Show();
        Other.Show();
        Form.activateWindow();
        Settle();
    }
    void TearDown() override
    {
        // The lock is raised before the windows go, so changes of activation during the teardown
        // are not taken for the user leaving the edit. The panel belongs to the grid and needs no
        // deletion here.
        if (Panel)
            Panel->IncActLock();
        EditorLinks::TearDown();
    }
    // The editor of the link in the panel over the second column's first cell, shown.
    IEditor *Edit(TCoolEditorLink *Link)
    {
        IEditor *Ed = Grid->LinkEditorFor(1);
        Ed->EditorSetParent(Panel);
        Ed->SetEditorEvent([this](IEditor *, TEventType E) { Events.push_back(E); });
        Ed->SetSize(TEdSize{0, 0, 150, 22});
        Ed->SetField(Variant(QStringLiteral("Ann")));
        Link->CallBeforeEditorShow();
        // The panel is a window of its own, so its place is given in screen coordinates and has to
        // be converted from those of the grid.
        const TPoint At = Grid->ClientToScreen(TPoint(150, 24));
        Panel->SetBounds(At.X, At.Y, 150, 22);
        Panel->Show();
        Panel->BringToFront();
        Settle();
        // The editor is shown only after its panel is visible and the queued events have run, so
        // that it can take the focus.
        Ed->EditorShow(true, false);
        Grid->ActiveEditorValue = Ed;
        Settle();
        return Ed;
    }

    TForm Other{nullptr};
    TCoolTOPPanel *Panel = nullptr;
    // Events of the editor under test, filled by the handler that Edit installs; the handler
    // captures the fixture.
    std::vector<TEventType> Events;
};

TEST_F(HostPanel, TakesTypingAndKeepsTheFormCaptionActive)
{
    TCoolEditorLink *Link = NewLink(edt_ButtonEditor, NoteUID);
    IEditor *Ed = Edit(Link);
    EXPECT_EQ(ActiveTopLevelControl(), Panel);
    EXPECT_EQ(Panel->PrevActiveWindow(), Form.Handle());
    ASSERT_FALSE(Form.NcActivate.empty());
    // The panel is the active window, yet the last caption message sent to the form is 1, so its
    // title still looks active.
    EXPECT_EQ(Form.NcActivate.back(), 1u);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // End puts the caret behind "Ann" and drops any selection, so the typed "a" gives "Anna"
    // instead of replacing the text.
    QKeyEvent End(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &End);
    TypeInto(QApplication::focusWidget(), QStringLiteral("a"));
    EXPECT_EQ(VarToStr(Ed->GetField()), QStringLiteral("Anna"));
}

// Leaving the panel for another window has to check the edit, hide the panel and pass a press to
// the grid at the mouse position, in the grid's own coordinates.
TEST_F(HostPanel, ActivatingAnotherWindowCommitsAndPressesTheGridUnderTheMouse)
{
    TCoolEditorLink *Link = NewLink(edt_ButtonEditor, NoteUID);
    Edit(Link);
    // Drops the calls made while the editor was opening, so the counts below belong to the change
    // of window alone.
    Grid->ClearRecords();
    // The cursor is placed before the other window is activated, because the press is made from
    // where the mouse is at that moment.
    Mouse->SetCursorPos(Grid->ClientToScreen(TPoint(60, 70)));
    Other.activateWindow();
    Settle();
    // The text reads as doPost false, CancelChanges false and a kill lock of 1: the lock was held
    // during the call, and the check further down shows it was given back.
    EXPECT_EQ(Grid->CallCount(QStringLiteral("CheckEdit 0 0 lock 1")), 1) << Grid->Calls.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(Grid->CallCount(QStringLiteral("MouseDown 60 70 lock 1")), 1) << Grid->Calls.join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(Panel->Visible());
    EXPECT_EQ(Grid->GKillLock(), 0);
    EXPECT_EQ(Panel->ActLock(), 0);
}

// Activation moving elsewhere while the edit must stay.
struct KeptCase
{
    // Names the case in the failure messages.
    const char *What;
    TEditorType Type; // the pop-up memo's editor claims every window
    // True if the test raises the panel's activation lock before the other window is activated.
    bool Locked;
};

// Two reasons to keep an edit open are tried in turn: an editor that claims the window being
// activated, and a raised lock. In both the grid must not be asked to check the edit and the panel
// must stay visible.
TEST_F(HostPanel, WindowsTheEditorClaimsAndTheLockKeepTheEdit)
{
    for (const KeptCase &C : {KeptCase{"claimed", edt_MemoPopUpEditor, false}, KeptCase{"locked", edt_ButtonEditor, true}}) {
        TCoolEditorLink *Link = NewLink(C.Type, NoteUID);
        // The previous round left the other window active, so the form has to be brought back
        // before the next edit.
        Form.activateWindow();
        Settle();
        Edit(Link);
        Grid->ClearRecords();
        if (C.Locked)
            Panel->IncActLock();
        Other.activateWindow();
        Settle();
        EXPECT_EQ(Grid->CallCount(QStringLiteral("CheckEdit 0 0 lock 1")), 0) << C.What;
        EXPECT_TRUE(Panel->Visible()) << C.What;
        if (C.Locked)
            Panel->DecActLock();
        // Hiding the panel changes the activation as well, so the lock is held around it. Each
        // raise is paired with a release, otherwise the next round would start locked.
        Panel->IncActLock();
        Panel->Hide();
        // Cleared before the link is deleted, since the editor goes with it.
        Grid->ActiveEditorValue = nullptr;
        Panel->DecActLock();
        delete Link;
    }
}

} // namespace
