// The in-place editor interface: a text editor built on the masked edit declares IEditor, adds
// only its value, type and event members and takes its display members from the control base;
// the host shows it in the grid's order, hears its reports and reads its value back; Free ends
// it while the references through the interface own nothing.
#include "EditorHostDouble.h"
#include "EditorsTestSupport.h"

#include "package/editors/CoolEdit.h"
#include "package/editors/IE_Btn.h"
#include "package/editors/IE_DateTimeNC.h"
#include "package/editors/IE_MemoNC.h"
#include "package/editors/IE_Standart.h"
#include "package/editors/IE_StandartNC.h"
#include "platform/VirtualKeys.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace EditorsTest;

namespace {

// Checks the IEditor contract with a small text editor run by TEditorHostDouble, then checks what
// the package's own editors register. Host.Show attaches a handler, passes type, limit and value,
// and shows the control; KeyDown turns Enter, Esc and Tab into reports through FEvent; the host
// records them, and ReadBack fetches the value through GetField. The host's React stays off here,
// so the editor remains shown after a report and can take further keys. Editors are made without
// an owner and end with Free, after which no pointer to them may be used.
class TTextEditorDouble : public TCoolEdit, public IEditor
{
public:
    explicit TTextEditorDouble(TComponent *AOwner, int *Destroyed = nullptr) : TCoolEdit(AOwner), FDestroyed(Destroyed)
    {
        SetVisible(false);
        // Needed for the Tab reports: if Tab were allowed to move the focus, the form would take
        // it and KeyDown would not see it.
        SetAllowKeyTab(false);
    }
    ~TTextEditorDouble() override
    {
        // The counter belongs to the test and must outlive the editor; it is how the test sees
        // that Free really destroyed the object.
        if (FDestroyed)
            ++*FDestroyed;
    }

    // An empty text reads as Null, which is what lets the host's ReadBack refuse a required field
    // left empty.
    Variant GetField() override { return Text().isEmpty() ? Null() : Variant(Text()); }
    void SetField(const Variant &Value) override { SetText(Value.IsNull() ? QString() : Value.AsString()); }
    TZpFieldType GetActualFieldType() override { return FType; }
    void SetActualFieldType(TZpFieldType Value) override { FType = Value; }
    bool GetFieldRequired() override { return FRequired; }
    void SetFieldRequired(bool Value) override { FRequired = Value; }
    TEditorFlags GetEditorFlags() override { return {efEditNoCatalog}; }
    TZpFieldType GetFieldType(int Index) override { return Index == 0 ? ftString : ftInteger; }
    int GetFieldTypesCount() override { return 2; }
    TEditorEvent GetEditorEvent() override { return FEvent; }
    void SetEditorEvent(const TEditorEvent &Value) override { FEvent = Value; }
    void SetEditorText(const QString &s) override
    {
        SetText(s);
        // Puts the caret behind the character that opened the editor, so that further typing
        // continues after it.
        SetSelStart(int(s.size()));
    }
    // For ftInteger only the key codes of the main digit row pass; keypad digits have other codes
    // and are refused. Every other type accepts any key.
    bool ValidateKey(WORD Key) override { return FType != ftInteger || (Key >= '0' && Key <= '9'); }
    void EditorShow(bool Focus, bool Unroll) override
    {
        // Relies on EditorSetParent having run before, since the selection reads 0 while the
        // control has no parent.
        SelectAll();
        TCoolEdit::EditorShow(Focus, Unroll);
    }
    // Both bases declare this name, so the call is qualified to reach the control's version.
    // Unqualified, it would call this override again without end.
    void EditorHide() override { TCoolEdit::EditorHide(); }
    // Requires an object created with new, and the caller must not touch it afterwards.
    void Free() override { delete this; }
    void EditorSetParent(TWinControl *AParent) override { SetParent(AParent); }
    void SetSize(const TEdSize &Size) override { TCoolEdit::SetSize(Size); }
    bool EditorIsEditorHWND(HWND Handle) override { return TCoolEdit::EditorIsEditorHWND(Handle); }
    bool EditorFocused() override { return TCoolEdit::EditorFocused(); }
    bool EditorShowed() override { return TCoolEdit::EditorShowed(); }
    void EditorSetEditLimit(int Value) override { SetMaxLength(Value); }
    void SetCatalog(TCatalog *) override {}
    HWND EditorGetHandle() override { return TCoolEdit::EditorGetHandle(); }
    void EditorSetFont() override { SetCoreFont(); }
    void EditorAssignColumn(TObject *) override {}
    bool DrawCell(TCanvas *, const TRect &, const TRect &, TZpField *, TCGDrawState) override { return false; }

protected:
    void KeyDown(WORD &Key, TShiftState Shift) override
    {
        // The base sees the key first. Should it clear Key to 0, none of the codes below match and
        // nothing is reported, which leaves the edit's own use of Esc ahead of etEsc.
        TCoolEdit::KeyDown(Key, Shift);
        // The row is the key and the column is Shift: Shift+Tab picks row 2, column 1, etTabback.
        // Enter and Esc give the same report either way.
        const TEventType Map[][2] = {{etEnter, etEnter}, {etEsc, etEsc}, {etTab, etTabback}};
        const WORD Keys[] = {VK_RETURN, VK_ESCAPE, VK_TAB};
        for (int I = 0; I < 3; ++I)
            if (Key == Keys[I] && FEvent) {
                FEvent(this, Map[I][Shift.Contains(ssShift) ? 1 : 0]);
                // A reported key counts as used up. With no handler attached the loop leaves Key
                // as it is.
                Key = 0;
                return;
            }
    }

private:
    int *FDestroyed;
    TZpFieldType FType = ftUnknown;
    bool FRequired = false;
    TEditorEvent FEvent;
};

class EditorInterfaceTest : public BaseTest::TFormTest
{
};

TEST_F(EditorInterfaceTest, TheHostShowsTheEditorHearsItsReportsAndReadsTheValueBack)
{
    int Destroyed = 0;
    auto *Ed = new TTextEditorDouble(nullptr, &Destroyed);
    IEditor *I = Ed;
    TEditorHostDouble Host(Form.get());
    EXPECT_FALSE(I->EditorShowed()) << "created hidden";

    Host.Show(I, ftString, Variant(QStringLiteral("Nováková")), 40, TEdSize{30, 0, 150, 20});
    EXPECT_EQ(Ed->Parent(), Host.Panel());
    EXPECT_TRUE(I->EditorShowed());
    EXPECT_TRUE(I->EditorFocused());
    // The right edge is 30 + 150 = 180. The bottom comes from the editor's own height and not from
    // the 20 passed in.
    EXPECT_EQ(Ed->BoundsRect(), TRect(30, 0, 180, Ed->Height()));
    EXPECT_EQ(Ed->MaxLength(), 40);
    EXPECT_TRUE(I->EditorIsEditorHWND(I->EditorGetHandle()));
    EXPECT_FALSE(I->EditorIsEditorHWND(Host.Panel()->Handle()));
    EXPECT_EQ(I->GetActualFieldType(), ftString);

    // Replaces the whole value shown, because showing the editor selected it.
    TypeText(Ed, QStringLiteral("Jana"));
    PressKey(Ed, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    PressKey(Ed, Qt::Key_Tab, Qt::ShiftModifier, QStringLiteral("\t"));
    EXPECT_EQ(Host.Events, (std::vector<TEventType>{etEnter, etTabback}));
    EXPECT_EQ(Host.Senders, (std::vector<IEditor *>{I, I})) << "the editor passes itself";
    Variant V;
    ASSERT_TRUE(Host.ReadBack(V));
    EXPECT_EQ(V.AsString(), QStringLiteral("Jana"));

    // A detached editor reports nothing; a required empty value is not written.
    Host.HideAll();
    EXPECT_FALSE(I->EditorShowed());
    Host.Show(I, ftString, Null(), 40, TEdSize{0, 0, 100, 20}, false, true);
    // Has to follow Show, which attaches the host's handler again. The Enter below then leaves the
    // two earlier reports as the only ones.
    I->SetEditorEvent(nullptr);
    PressKey(Ed, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(Host.Events.size(), 2u);
    // The field is required and the empty text reads as Null, so there is nothing the host may
    // write.
    EXPECT_FALSE(Host.ReadBack(V));

    // A key the editor refuses for the field type does not start editing.
    I->SetActualFieldType(ftInteger);
    EXPECT_FALSE(I->ValidateKey('A'));
    EXPECT_TRUE(I->ValidateKey('7'));
    I->SetEditorText(QStringLiteral("7"));
    EXPECT_EQ(Ed->Text(), QStringLiteral("7"));
    EXPECT_EQ(Ed->SelStart(), 1);

    // Free destroys the object behind the interface.
    Host.HideAll();
    // HideAll comes first so that the host has already dropped its Active pointer when the object
    // goes away.
    I->Free();
    EXPECT_EQ(Destroyed, 1);
}

// What each of the package's editors registers for: the field types in their order and the flags
// that choose the grid's tables (with a catalog, without one) and its drawing.
TEST_F(EditorInterfaceTest, TheRegisteredTypesAndFlagsAreTheEditorsOwn)
{
    using TTypes = std::vector<TZpFieldType>;
    // The order counts, since whole vectors are compared. Only the text editor adds ftCurrency at
    // the end.
    const TTypes Numbers = {ftString, ftSmallint, ftInteger, ftWord, ftFloat, ftWideString, ftLargeint};
    TTypes NumbersAndCurrency = Numbers;
    NumbersAndCurrency.push_back(ftCurrency);
    const struct
    {
        const char *Name;
        // Creates a fresh editor for its case; the loop releases it through Free.
        std::function<IEditor *()> Make;
        TTypes Types;
        TEditorFlags Flags;
    } Cases[] = {
        {"text", [] { return new TCIEStandartNC(nullptr); }, NumbersAndCurrency, {efEditNoCatalog}},
        {"catalog combo", [] { return new TCIEStandart(nullptr); }, Numbers, {efEditCatalog, efActiveRowDraw, efDefaultDraw}},
        {"date and time", [] { return new TCIEDateTimeNC(nullptr); }, {ftDate, ftTime, ftDateTime},
         {efEditNoCatalog, efActiveRowDraw, efDefaultDraw}},
        {"memo", [] { return new TCIEMemoNC(nullptr); }, {ftBlob, ftMemo, ftWideMemo}, {efEditNoCatalog}},
        {"edit with a button", [] { return new TCIEBtnEditNC(nullptr); }, {},
         {efEditCatalog, efEditNoCatalog, efActiveRowDraw, efDefaultDraw}},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        IEditor *I = C.Make();
        TTypes Types;
        for (int K = 0; K < I->GetFieldTypesCount(); ++K)
            Types.push_back(I->GetFieldType(K));
        EXPECT_EQ(Types, C.Types);
        // For the edit with a button, which registers no types, this asks for index 0.
        EXPECT_EQ(I->GetFieldType(I->GetFieldTypesCount()), ftUnknown) << "past the last type";
        EXPECT_TRUE(I->GetEditorFlags() == C.Flags);
        I->Free();
    }
    // Checked at compile time: inserting or moving a report so that either value shifts stops the
    // build.
    static_assert(etSave == 6 && etEnter == 0, "the report ordinals");
}

} // namespace
