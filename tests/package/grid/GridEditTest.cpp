// Editing in the real grid over an in-memory dataset: the editor registry and its messages, the
// editor a column gets, the editor steps the grid takes in their order (typing on a cell, showing,
// writing back on Enter and not on Esc, hiding), catalog values, Tab and back-Tab through the
// editable columns and rows, a refused edit, the required-column check and cancelling an edited
// row.
#include "GridInputTestUtil.h"

#include "package/editors/EditorHostDouble.h"
#include "package/editors/IE_StandartNC.h"
#include "package/grid/CoolCatalog.h"
#include "platform/VirtualKeys.h"

#include <functional>

using namespace GridInputTest;
using EditorsTest::TEditorCallLog;

namespace {

// An editor of ftString alone (the logged text editor behind it).
class TStringOnlyEditor : public TEditorCallLog
{
public:
    using TEditorCallLog::TEditorCallLog;
    // A count of 1 with ftString for whatever index is asked limits registration to the ftString
    // slot, which is why the integer slot still holds its default editor after the override below.
    int GetFieldTypesCount() override { return 1; }
    TZpFieldType GetFieldType(int) override { return ftString; }
};

// Fixture for the tests that need an open cell editor. Keys sent with Key drive the grid, while
// KeyToEditor sends them to the window of the editor that is active at that moment, so a test
// chooses which of the two handles the key first.
class GridEdit : public TGridInputTest
{
protected:
    // Sends a key to the active editor's window as the window system would.
    void KeyToEditor(int QtKey, Qt::KeyboardModifiers Mods = Qt::NoModifier, const QString &Text = {})
    {
        // ActiveEditor gives the editor interface, so the cast crosses over to the widget side of
        // the same object. It yields null both when no editor is open and when the editor is not a
        // widget; the assertion then leaves this helper only, and the calling test goes on.
        auto *W = dynamic_cast<QWidget *>(Grid->ActiveEditor());
        ASSERT_NE(W, nullptr);
        ControlsTest::PressKey(W, QtKey, Mods, Text);
    }
};

TEST_F(GridEdit, TheRegistryKeepsTheFirstEditorUnlessOverridden)
{
    auto *Text = new TCIEStandartNC(Form.get());
    TStringOnlyEditor Second(Text);
    // Without the override flag an occupied slot is refused: the user gets the message and the
    // default text editor stays where it was.
    Grid->RegisterEditor(&Second, false);
    EXPECT_EQ(Messages, QStringList{QStringLiteral("Na tento datovy typ je jiz registrovan editor!")});
    EXPECT_EQ(Grid->RegisteredEditor(ftString, false), Grid->DefaultEditor(0));
    Grid->RegisterEditor(&Second, true);
    EXPECT_EQ(Grid->RegisteredEditor(ftString, false), static_cast<IEditor *>(&Second));
    // The second argument picks between two separate slots of one field type, so taking the plain
    // ftString slot leaves the catalog one alone.
    EXPECT_EQ(Grid->RegisteredEditor(ftString, true), Grid->DefaultEditor(1)) << "the catalog slot is another's";
    EXPECT_EQ(Grid->RegisteredEditor(ftInteger, false), Grid->DefaultEditor(0));
    Grid->UnRegisterEditor(&Second);
    // Removing an editor empties its slot. The default editor that it replaced does not come back
    // by itself, so it is registered again further down.
    EXPECT_EQ(Grid->RegisteredEditor(ftString, false), nullptr);
    // The message of the refused registration is still in the list, and the comparison below is
    // for the whole list.
    Messages.clear();
    Grid->UnRegisterEditor(&Second);
    EXPECT_EQ(Messages, QStringList{QStringLiteral("Editor nebyl vůbec registrován!!")});
    // The override flag is needed here because the default editor still holds its other slots,
    // such as ftInteger.
    Grid->RegisterEditor(Grid->DefaultEditor(0), true);
    EXPECT_EQ(Grid->RegisteredEditor(ftString, false), Grid->DefaultEditor(0));
    Text->Free();
}

TEST_F(GridEdit, LongTextsAndTextsWithLineBreaksGetTheMemoEditor)
{
    Show({{"Long", ftString, 300}, {"Short", ftString, 50}, {"Wide", ftWideString, 50}, {"Num", ftInteger}},
        {{Variant(QStringLiteral("x")), Variant(QStringLiteral("ab")), Variant(QStringLiteral("c")), Variant(1)}});
    struct TCase
    {
        const char *Name;
        int Col;
        const char *Value; // written into the column first; nullptr: kept
        int Editor;        // the default editor's index
    } Cases[] = {
        {"a 300-character column", 0, nullptr, 3},
        {"a short plain text", 1, nullptr, 0},
        {"a short text with CR LF", 1, "a\r\nb", 3},
        {"a short text with LF", 1, "a\nb", 3},
        {"a wide text with CR", 2, "a\rb", 3},
        {"a number", 3, nullptr, 0},
    };
    // Values written by one case stay in the record for the next ones. The plain text case relies
    // on the initial "ab", so it has to come before the two cases that put line breaks into the
    // same column.
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        if (C.Value) {
            DS->Edit();
            DS->Fields()->Fields(C.Col)->SetAsString(QString::fromLatin1(C.Value));
            DS->Post();
        }
        // The start value 5 is neither the expected -1 nor a default one, so the check proves that
        // ReturnColumnEditor wrote the link index itself.
        int Link = 5;
        EXPECT_EQ(Grid->ReturnColumnEditor(C.Col, Link), Grid->DefaultEditor(C.Editor));
        EXPECT_EQ(Link, -1);
    }
    int Link = 0;
    // The grid has columns 0 to 3, so 7 is out of range and must give no editor instead of
    // failing.
    EXPECT_EQ(Grid->ReturnColumnEditor(7, Link), nullptr);
}

// The editor's side of the grid, step by step, as the editor tests' host double ran it: each
// step's calls on the editor in their order and what they leave behind.
TEST_F(GridEdit, TheEditorStepsOfTheRealGrid)
{
    Show({{"Name", ftString, 40}, {"Count", ftInteger}}, {{Variant(QStringLiteral("Jana")), Variant(7)}});
    SetOption(Grid, cgoQuickEditing, true);
    auto *Text = new TCIEStandartNC(Form.get());
    TEditorCallLog Log(Text);
    // The log takes over the slots of the text editor behind it, so cells of both columns, text
    // and number, report their calls to it.
    Grid->RegisterEditor(&Log, true);
    TZpField *Name = DS->FieldByName(QStringLiteral("Name"));
    // Every editor is hidden and detached first, then the one of the cell is prepared and shown.
    const QStringList ShowOrder = {QStringLiteral("SetEditorEvent(nil)"), QStringLiteral("EditorHide"),
        QStringLiteral("EditorSetParent"), QStringLiteral("SetEditorEvent"),
        QStringLiteral("EditorAssignColumn"), QStringLiteral("SetActualFieldType"),
        QStringLiteral("EditorSetEditLimit(40)"), QStringLiteral("SetField(Jana)"), QStringLiteral("SetCatalog"),
        QStringLiteral("EditorSetFont"), QStringLiteral("SetFieldRequired"), QStringLiteral("SetSize"),
        QStringLiteral("EditorShow")};
    // One step of a single running scenario: Act does the input, Calls is compared with what the
    // log gathered meanwhile, and Check looks at the state left behind.
    struct TStep
    {
        const char *Name;
        std::function<void()> Act;
        QStringList Calls; // the calls the step makes, in order; empty: not compared
        std::function<void()> Check;
    };
    // The steps build on each other and cannot be reordered or run alone. Enter stores "Petra", so
    // the F2 step expects ShowOrder with its entry 7, SetField(Jana), replaced by SetField(Petra),
    // and the Esc step expects "Petra" to survive.
    const TStep Steps[] = {
        {"a letter on a number cell opens nothing",
            [&] {
                // Column 1 is the number. The key is offered to the editor before anything is
                // shown: it learns the field type and is asked to validate "k". The refusal ends
                // the step there, so no call of ShowOrder follows.
                Grid->Select(1);
                Key(Qt::Key_K, Qt::NoModifier, QStringLiteral("k"));
            },
            {QStringLiteral("SetActualFieldType"), QStringLiteral("ValidateKey")},
            [&] {
                EXPECT_EQ(Grid->ActiveEditor(), nullptr);
                EXPECT_EQ(DS->State(), dsBrowse);
            }},
        {"a letter on a text cell opens the editor in the grid's order with the letter",
            [&] {
                Grid->Select(0);
                Key(Qt::Key_K, Qt::NoModifier, QStringLiteral("k"));
            },
            QStringList{QStringLiteral("SetActualFieldType"), QStringLiteral("ValidateKey")} + ShowOrder +
                QStringList{QStringLiteral("SetEditorText(k)")},
            [&] {
                EXPECT_EQ(Grid->ActiveEditor(), static_cast<IEditor *>(&Log));
                EXPECT_EQ(Text->Parent(), static_cast<TWinControl *>(Grid->InplaceEditorPanel()));
                // The field's "Jana" was loaded first, then SetEditorText replaced it, so the
                // typed letter starts a new value and is not appended to the old one.
                EXPECT_EQ(Text->Text(), QStringLiteral("k"));
            }},
        {"Enter writes the value back and closes the editor",
            [&] {
                Text->SetText(QStringLiteral("Petra"));
                // The key goes to the text control itself, since the open editor and not the grid
                // has to react to Enter.
                ControlsTest::PressKey(Text, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            },
            {},
            [&] {
                EXPECT_EQ(Name->AsString(), QStringLiteral("Petra"));
                EXPECT_FALSE(Text->Visible());
                // A closed editor keeps no event handler, so it cannot report to the grid until it
                // is shown again.
                EXPECT_FALSE(Text->GetEditorEvent());
                EXPECT_FALSE(Grid->InplaceEditorPanel()->Visible());
                EXPECT_TRUE(Events.contains(QStringLiteral("11 %1").arg(Grid->Columns()->GetColumn(0)->UniqueID())));
            }},
        {"F2 opens it again on the field's value", [&] { Key(Qt::Key_F2); }, ShowOrder.mid(0, 7) + QStringList{QStringLiteral("SetField(Petra)")} + ShowOrder.mid(8),
            [&] { EXPECT_TRUE(Text->Visible()); }},
        {"Esc writes nothing",
            [&] {
                Text->SetText(QStringLiteral("Eva"));
                ControlsTest::PressKey(Text, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
            },
            {},
            [&] {
                EXPECT_EQ(Name->AsString(), QStringLiteral("Petra"));
                EXPECT_FALSE(Text->Visible());
            }},
        {"hiding all detaches and hides every editor",
            [&] {
                Key(Qt::Key_F2);
                // Opening the editor with F2 logs the whole show sequence, so the log is emptied
                // within the step to leave just the calls made by HideAllEditors.
                Log.Calls.clear();
                Grid->HideAllEditors(true);
            },
            {QStringLiteral("SetEditorEvent(nil)"), QStringLiteral("EditorHide")},
            [&] {
                EXPECT_EQ(Grid->ActiveEditor(), nullptr);
                EXPECT_FALSE(Text->GetEditorEvent());
            }},
    };
    for (const TStep &S : Steps) {
        SCOPED_TRACE(S.Name);
        Log.Calls.clear();
        S.Act();
        if (!S.Calls.isEmpty()) {
            EXPECT_EQ(Log.Calls, S.Calls);
        }
        S.Check();
    }
    Grid->CancelEditedRow();
    // The log is a local object while the grid belongs to the fixture, so its slots go back to the
    // default editor before the log and the text control disappear.
    Grid->RegisterEditor(Grid->DefaultEditor(0), true);
    Text->Free();
}

TEST_F(GridEdit, CatalogValuesAreWrittenAsTheirDatabaseValues)
{
    Show({{"Town", ftString, 10}}, {{Variant(QStringLiteral("2"))}});
    TCoolColumn *C = Column(0);
    C->SetDataType(cdtCatalog);
    // FastAdd takes the display text first and the database value second. The field starts at "2",
    // which is Brno, so writing "1" in the first case is a visible change.
    C->Catalog()->FastAdd(QStringLiteral("Praha"), QStringLiteral("1"), -1);
    C->Catalog()->FastAdd(QStringLiteral("Brno"), QStringLiteral("2"), -1);
    C->Catalog()->FastAdd(QStringLiteral("(nedefinováno)"), QStringLiteral("(undef)"), -1);
    C->Catalog()->FastAdd(QStringLiteral("(prázdné)"), QStringLiteral("(null)"), -1);
    TZpField *Town = DS->FieldByName(QStringLiteral("Town"));
    struct TCase
    {
        const char *Name;
        const char *Chosen;
        bool WantNull;
        const char *Want;
    } Cases[] = {
        {"an item is written as its database value", "Praha", false, "1"},
        {"a text the catalog does not know writes nothing", "Ostrava", false, "1"},
        {"the undefined item writes nothing", "(nedefinováno)", false, "1"},
        {"the null item clears the field", "(prázdné)", true, ""},
    };
    // The field carries over from case to case: "2" becomes "1" with Praha, stays "1" through the
    // unknown text and the undefined item, and ends null. The record is posted once, after the
    // last case.
    for (const TCase &K : Cases) {
        SCOPED_TRACE(K.Name);
        Grid->Select(0);
        ASSERT_TRUE(Grid->DoEditRecord(true, false));
        IEditor *Ed = Grid->ActiveEditor();
        ASSERT_EQ(Ed, Grid->DefaultEditor(1));
        // Setting the display text stands in for the user's choice in the list. The field is
        // written only when the etEnter event is handled.
        Ed->SetField(Variant(QString::fromUtf8(K.Chosen)));
        Grid->DoEditorEvent(Ed, etEnter);
        // AsString is empty for a null as well as for an empty text, so IsNull is checked
        // separately.
        EXPECT_EQ(Town->IsNull(), K.WantNull);
        EXPECT_EQ(Town->AsString(), QString::fromLatin1(K.Want));
    }
    DS->Post();
}

TEST_F(GridEdit, TabAndBackTabWalkTheEditableColumnsAndWrapTheRows)
{
    Show({{"Name", ftString, 20}, {"Note", ftString, 20}, {"Num", ftInteger}},
        {{Variant(QStringLiteral("a")), Variant(QStringLiteral("x")), Variant(1)},
            {Variant(QStringLiteral("b")), Variant(QStringLiteral("y")), Variant(2)},
            {Variant(QStringLiteral("c")), Variant(QStringLiteral("z")), Variant(3)}});
    // This leaves columns 0 and 2 as the stops for Tab, with the read-only one between them.
    Column(1)->SetFReadOnly(true);
    // Record numbers count from 1 and columns from 0. From record 1, column 2, Tab wraps to record
    // 2, column 0; back-Tab from record 1, column 0 has no earlier row and wraps to column 2 of
    // the same record.
    struct TCase
    {
        const char *Name;
        int RecNo, Col;
        bool Back;
        int WantRecNo, WantCol;
    } Cases[] = {
        {"Tab skips the read-only column", 1, 0, false, 1, 2},
        {"Tab on the last editable column goes to the next row", 1, 2, false, 2, 0},
        {"back-Tab on the first column goes to the previous row's last", 2, 0, true, 1, 2},
        {"back-Tab on the first row stays in the row", 1, 0, true, 1, 2},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        DS->SetRecNoValue(C.RecNo);
        Grid->Select(C.Col);
        ASSERT_TRUE(Grid->DoEditRecord(true, false));
        // The text is derived from the start cell, for example 12 for record 1, column 2. It has
        // digits only, so the integer column accepts it too.
        Grid->ActiveEditor()->SetEditorText(QString::number(C.RecNo * 10 + C.Col));
        // Qt reports Shift+Tab as a key of its own, Key_Backtab, so both the key and the modifier
        // differ from a plain Tab.
        if (C.Back)
            KeyToEditor(Qt::Key_Backtab, Qt::ShiftModifier, QStringLiteral("\t"));
        else
            KeyToEditor(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
        Deliver();
        EXPECT_EQ(DS->RecNo(), C.WantRecNo);
        EXPECT_EQ(Grid->SelectedColumn(), C.WantCol);
        EXPECT_TRUE(Editing()) << "the row reached is edited";
        EXPECT_TRUE(Grid->InplaceEditorPanel()->Visible()) << "and its cell editor shown";
        // The row reached is still being edited here, so CheckEdit runs before the record number
        // is set back to the start row, where the typed value is read.
        Grid->CheckEdit(true, false);
        DS->SetRecNoValue(C.RecNo);
        const QString Written = DS->Fields()->Fields(C.Col)->AsString();
        EXPECT_EQ(Written, QString::number(C.RecNo * 10 + C.Col)) << "the value was written before moving";
    }
}

TEST_F(GridEdit, ARefusedEditKeepsBrowsingAndAMissingRequiredValueKeepsTheRow)
{
    ShowRows(3);
    SetOption(Grid, cgoQuickEditing, true);
    // Shows first that editing works without a handler, so the refusal below can come only from
    // OnCanEditCell. Cancel then returns the dataset to browsing for an equal start.
    EXPECT_TRUE(Grid->DoEditRecord(false, false));
    EXPECT_EQ(DS->State(), dsEdit);
    DS->Cancel();
    Grid->OnCanEditCell = [](TObject *, int, int, TZpField *, bool &CanEdit) { CanEdit = false; };
    EXPECT_FALSE(Grid->DoEditRecord(false, false));
    // With quick editing on, Enter and a letter are two more ways into a cell, and the handler's
    // refusal has to stop both.
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    Key(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_EQ(DS->State(), dsBrowse);
    EXPECT_EQ(Grid->ActiveEditor(), nullptr);
    // The second half of the test edits the row, so the refusing handler has to be gone.
    Grid->OnCanEditCell = nullptr;

    // An empty required column: the row is not left, the user is told which column.
    Column(0)->SetCheckValid(true);
    Column(0)->Title()->SetFCaption(QStringLiteral("X"));
    // The dataset is edited directly with no cell editor open, so what holds the row is the column
    // check and not an unfinished editor.
    DS->Edit();
    DS->FieldByName(QStringLiteral("Name"))->Clear();
    Events.clear();
    Key(Qt::Key_Down);
    EXPECT_EQ(DS->RecNo(), 1);
    EXPECT_EQ(DS->State(), dsEdit);
    EXPECT_TRUE(Events.contains(QStringLiteral("21 Not filled all required columns!")));
    // The messages were not cleared in this test, so the single entry also shows that the refused
    // edits above told the user nothing.
    EXPECT_EQ(Messages, QStringList{QString::fromUtf8("Ve sloupci \"X\" je nepřípustná hodnota.")});
    // The edited row is dropped on request: the record is as it was.
    Grid->CancelEditedRow();
    EXPECT_EQ(DS->State(), dsBrowse);
    EXPECT_EQ(DS->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Row 1"));
}

TEST_F(GridEdit, CancellingAnEditedRowDropsTheOpenEditorsValueAndTheRecordsChanges)
{
    ShowRows(2);
    Grid->Select(1);
    ASSERT_TRUE(Grid->DoEditRecord(true, false));
    // Two kinds of change are pending from here: Name is already changed in the record, while
    // "typed" exists only in the open editor of Note. The cancel has to drop both.
    DS->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("changed"));
    Grid->ActiveEditor()->SetEditorText(QStringLiteral("typed"));
    Grid->CancelEditedRow();
    EXPECT_EQ(DS->State(), dsBrowse);
    EXPECT_FALSE(Grid->InplaceEditorPanel()->Visible());
    EXPECT_EQ(DS->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Row 1"));
    EXPECT_EQ(DS->FieldByName(QStringLiteral("Note"))->AsString(), QStringLiteral("Note 1"));
    // Posting keeps them.
    ASSERT_TRUE(Grid->DoEditRecord(true, false));
    Grid->ActiveEditor()->SetEditorText(QStringLiteral("typed"));
    // No Enter is sent, so PostEditedRow itself has to take the text from the open editor into the
    // field before the record is posted.
    Grid->PostEditedRow();
    EXPECT_EQ(DS->State(), dsBrowse);
    EXPECT_EQ(DS->FieldByName(QStringLiteral("Note"))->AsString(), QStringLiteral("typed"));
}

} // namespace

namespace {

TEST_F(GridEdit, TheEditorButtonsActionRunsWithTheRowNeitherCheckedNorLeft)
{
    ShowRows(2);
    auto *Link = new TCoolEditorLink(Form.get());
    Link->SetColumn(Column(1)->UniqueID());
    Link->SetGrid(Grid);
    int Asked = 0;
    Grid->OnEnableGridAction = [&](TObject *, bool &) { ++Asked; };
    // What the grid looks like from inside the click. It has to be recorded there because the lock
    // is released again by the time Perform returns.
    struct TSeen
    {
        bool Fill;
        int KillLock;
    };
    std::vector<TSeen> Seen;
    bool Throw = false;
    Link->OnButtonEditorClick = [&](TObject *) {
        Seen.push_back({Grid->Check_AllCorrectFill(false, true), Grid->GKillLock()});
        if (Throw)
            throw Exception(QStringLiteral("dialog failed"));
    };
    // The click needs WParam 2 together with the UniqueID of a column that has a link. Each of
    // these two messages breaks one of the conditions.
    Grid->Perform(WM_USER, 1, Column(1)->UniqueID());
    Grid->Perform(WM_USER, 2, Column(0)->UniqueID());
    EXPECT_TRUE(Seen.empty()) << "another WParam, or a column without a link, clicks nothing";
    Grid->Perform(WM_USER, 2, Column(1)->UniqueID());
    ASSERT_EQ(Seen.size(), 1u);
    EXPECT_FALSE(Seen[0].Fill) << "every fill check fails while the action runs";
    EXPECT_EQ(Seen[0].KillLock, 1);
    // The check inside the click did not reach the handler. The same call after the action does,
    // which raises the count to 1 below.
    EXPECT_EQ(Asked, 0) << "the grid's own answer stands in for the handler";
    Throw = true;
    // The exception must pass through to the caller, and both locks must still return to 0;
    // otherwise the grid would stay blocked after a failed action.
    EXPECT_THROW(Grid->Perform(WM_USER, 2, Column(1)->UniqueID()), Exception);
    EXPECT_EQ(Grid->GKillLock(), 0);
    EXPECT_EQ(Grid->InplaceEditorPanel()->ActLock(), 0);
    EXPECT_TRUE(Grid->Check_AllCorrectFill(false, true));
    EXPECT_EQ(Asked, 1) << "the handler is back";
    // The link's click handler refers to local variables of this test, so the link is deleted
    // while they still exist.
    delete Link;
}

} // namespace
