/*
 * Adapts an edit with a button to the grid: values pass through the inner edit EditX, keys become
 * reports, and a lock spans the button's action. ButtonBeforeClick, the application's
 * OnButtonXClick and ButtonClick form one sequence, which sets the lock, runs the code, then
 * releases the lock and returns the focus. While the lock is set, EditorIsEditorHWND accepts every
 * window.
 */
#include "package/editors/IE_Btn.h"

#include "package/grid/Utils.h"
#include "platform/Controls.h"
#include "platform/VirtualKeys.h"

namespace {

constexpr TZpImageIndex cButtonGlyph = 132;

} // namespace

TCIEBtnEditNC::TCIEBtnEditNC(TComponent *AOwner) : TCellEditorOf(AOwner, {})
{
    SetBorderStyle(cbsSingle);
    SetBorderColor(clNavy);
    SetBorderLines({cblLeft, cblTop, cblRight, cblBottom});
    SetButtonVisible(true);
    SetMultiLine(false);
    SetEditMarginLeft(0);
    SetEditMarginTop(0);
    SetImageIndex(cButtonGlyph);
    SetEditableX(true);
    SetParentFont(false);
    SetParentColor(false);
    SetAutoSize(false);
    EditX()->OnCanBeKey = [this](TObject *Sender, WORD Key, bool &CanBe) { KeyIsCorrect(Sender, Key, CanBe); };
    // Hidden until the grid calls EditorShow.
    SetVisible(false);
    EditX()->SetAllowKeyTab(false);
    FCloseLock = false;
    FAutoLock = true;
}

TCIEBtnEditNC::~TCIEBtnEditNC() = default;

// ---- IEditor

Variant TCIEBtnEditNC::GetField()
{
    const QString T = EditX()->Text();
    // An empty box gives Null only for an optional field; a required one gets the empty string.
    if (!T.isEmpty() || FFieldRequired)
        return Variant(T);
    return Null();
}

void TCIEBtnEditNC::SetField(const Variant &Value)
{
    if (Value.IsNull()) {
        EditX()->SetText(QString());
        return;
    }
    QString S = Value.AsString();
    // A text that cannot be edited shows on one line.
    if (!EditableX() && !MultiLine())
        S.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    // GetField reads this text back, so a value flattened from two lines to "a b" is also returned
    // as "a b".
    EditX()->SetText(S);
}

TEditorFlags TCIEBtnEditNC::GetEditorFlags()
{
    return {efEditCatalog, efEditNoCatalog, efActiveRowDraw, efDefaultDraw};
}

void TCIEBtnEditNC::SetEditorText(const QString &s)
{
    EditX()->SetText(s);
    // Counted on the displayed text, which need not be as long as the stored one.
    EditX()->SetSelStart(int(EditX()->DisplayText().size()));
}

bool TCIEBtnEditNC::ValidateKey(WORD Key)
{
    return ValidateButtonEditorKey(Key);
}

void TCIEBtnEditNC::EditorShow(bool, bool Unroll)
{
    // Returns the editor to the last host panel if its parent was changed meanwhile.
    // EditorSetParent(nullptr) clears this memory too.
    if (FRememberedParent)
        SetParent(FRememberedParent);
    // Focused whatever the grid asks; the container hands the focus to the inner edit.
    TCoolBtnEdit::EditorShow(true, false);
    // The base was told not to unroll, as the action is started here. The sender is the inner
    // edit, whereas Alt+Down passes the editor itself.
    if (Unroll && OnButtonXClick)
        OnButtonXClick(EditX());
}

void TCIEBtnEditNC::EditorSetParent(TWinControl *AParent)
{
    SetParent(AParent);
    FRememberedParent = AParent;
}

bool TCIEBtnEditNC::EditorIsEditorHWND(HWND Handle)
{
    if (FCloseLock)
        return true;
    // HandleAllocated is asked first because reading Handle would create the inner window just for
    // a comparison.
    return Handle == this->Handle() || (EditX()->HandleAllocated() && Handle == EditX()->Handle());
}

bool TCIEBtnEditNC::EditorFocused()
{
    return Focused() || EditX()->Focused();
}

bool TCIEBtnEditNC::DrawCell(TCanvas *Canvas, const TRect &CellRect, const TRect &, TZpField *, TCGDrawState)
{
    DrawButtonRect(this, GetButtonRect(this, CellRect, false), Canvas);
    return true;
}

// ---- the lock and the reports

void TCIEBtnEditNC::DoEvEnter()
{
    Report(etEnter);
}

void TCIEBtnEditNC::DoEvCancel()
{
    Report(etEsc);
}

void TCIEBtnEditNC::ButtonBeforeClick()
{
    // With AutoLock off, neither this nor ButtonClick touches the lock, so one set through
    // SetCloseLock lasts until its caller clears it.
    if (FAutoLock)
        FCloseLock = true;
}

void TCIEBtnEditNC::ButtonClick()
{
    if (FAutoLock)
        FCloseLock = false;
    // The action may have moved the focus to a dialog; typing goes on in the cell.
    if (EditX()->CanFocus())
        EditX()->SetFocus();
}

void TCIEBtnEditNC::KeyIsCorrect(TObject *, WORD Key, bool &CanBe)
{
    // Without a handler CanBe keeps the value it came with.
    if (Key == VK_ESCAPE && FEEvent) {
        Report(etEsc);
        CanBe = false;
    }
}

void TCIEBtnEditNC::EditKeyDown(TObject *, WORD &Key, TShiftState Shift)
{
    if (Key == VK_TAB)
        Report(Shift.Contains(ssShift) ? etTabback : etTab);
    // Tested before ValidateKey, which could otherwise refuse the key. Only plain Alt counts, so
    // Ctrl+Alt+Down does not run the action.
    if (Key == VK_DOWN && Shift == TShiftState{ssAlt}) {
        ButtonBeforeClick();
        if (OnButtonXClick)
            OnButtonXClick(this);
        ButtonClick();
        Key = 0;
        return;
    }
    // A refused key loses its key-down effect; the characters it types still come.
    if (Key != 0 && !ValidateKey(Key))
        Key = 0;
}

void TCIEBtnEditNC::EditKeyUp(TObject *, WORD &Key, TShiftState Shift)
{
    // Up and Down are reported on release. With Alt held they are skipped, since Alt+Down belongs
    // to the button.
    if (Key == VK_UP && !Shift.Contains(ssAlt))
        Report(etKeyUp);
    else if (Key == VK_DOWN && !Shift.Contains(ssAlt))
        Report(etKeyDown);
    else if (Key == 'S' && Shift.Contains(ssCtrl))
        Report(etSave);
}
