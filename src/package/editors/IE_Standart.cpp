/*
 * Places a combo box over a grid cell, where the user picks a catalog's text or types one, with
 * keys narrowed for number fields. SetField puts the grid's value into FValue and shows its text;
 * EditorShow then fills the list and selects the item equal to FValue, so the value has to be set
 * before the editor is shown. Enter or a choice from the list copies the text back into FValue
 * before the report goes out, so its handler can read it there.
 */
#include "package/editors/IE_Standart.h"

#include "package/grid/CoolCatalog.h"
#include "package/grid/Utils.h"
#include "platform/Controls.h"
#include "platform/SysUtils.h"
#include "platform/VirtualKeys.h"

#include <cstdint>

TCIEStandart::TCIEStandart(TComponent *AOwner)
    : TCellEditorOf(AOwner, {ftString, ftSmallint, ftInteger, ftWord, ftFloat, ftWideString, ftLargeint}), FValue(Null())
{
    SetBorderStyle(cbsSingle);
    SetBorderColor(clNavy);
    SetBorderLines({cblLeft, cblTop, cblRight, cblBottom});
    SetButtonVisible(true);
    SetEditMarginLeft(1);
    SetEditMarginTop(1);
    SetEditableX(true);
    SetParentFont(false);
    SetParentColor(false);
    SetVisible(false);
    EditX()->SetAllowKeyTab(false);
    EditX()->SetESCHistory(false);
    SetAutoComplete(true);
    SetAutoListBoxWidth(true);
}

TCIEStandart::~TCIEStandart() = default;

// ---- IEditor

Variant TCIEStandart::GetField()
{
    // The text is read anew on each call and kept in FValue as well. An empty edit gives an empty
    // string here, not Null.
    FValue = Variant(EditX()->Text());
    return FValue;
}

void TCIEStandart::SetField(const Variant &Value)
{
    FValue = Value;
    SetItemIndex(0);
    EditX()->SetText(QString());
    if (Value.IsNull())
        return;
    const QString S = Value.AsString();
    EditX()->SetText(S);
    // This search ignores case and stops at the first match, unlike LoadCatalog, which compares
    // exactly and takes the last. A value that matches nothing stays as plain text.
    const QString Wanted = AnsiUpperCase(S);
    for (int I = 0; I < Items()->Count(); ++I)
        if (AnsiUpperCase(Items()->Strings(I)) == Wanted) {
            // The index as it stands stays with the typed text; another shows the item's own.
            SetItemIndex(I);
            return;
        }
}

TEditorFlags TCIEStandart::GetEditorFlags()
{
    return {efEditCatalog, efActiveRowDraw, efDefaultDraw};
}

bool TCIEStandart::ValidateKey(WORD Key)
{
    // Keypad digits have virtual-key codes of their own; shifted onto '0' to '9', keypad 7 becomes
    // '7' and one digit test serves both.
    if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9)
        Key = WORD('0' + (Key - VK_NUMPAD0));
    const bool Digit = Key >= '0' && Key <= '9';
    TCoolEdit *E = EditX();
    const bool MinusPlace = E->SelStart() == 0 || E->SelLength() == int(E->DisplayText().size());
    const bool Integer = FFieldType == ftSmallint || FFieldType == ftInteger || FFieldType == ftWord;
    if (!Integer && FFieldType != ftFloat)
        return true;
    if (Digit || Key == VK_BACK)
        return true;
    if (Key == VK_SUBTRACT)
        return MinusPlace;
    if (FFieldType == ftFloat) {
        const QChar DS = FormatSettings.DecimalSeparator;
        // The accepted key follows the locale, and a second separator is refused.
        const WORD DecimalKey = DS == u',' ? VK_OEM_COMMA : VK_OEM_PERIOD;
        if (Key == DecimalKey)
            return !E->Text().contains(DS);
    }
    return false;
}

void TCIEStandart::LoadCatalog()
{
    Items()->BeginUpdate();
    Items()->Clear();
    int Selected = -1;
    if (FCat) {
        TCatalogItem *Undef = FCat->UndefItem();
        const QString Wanted = FValue.IsNull() ? QString() : FValue.AsString();
        for (int I = 0; I < FCat->Count(); ++I) {
            TCatalogItem *Item = FCat->Items(I);
            // Skipping the undefined item makes list positions differ from catalog positions, so
            // the selection is remembered as At, not I.
            if (Item == Undef)
                continue;
            // The object slot carries a number, not a pointer, and must not be dereferenced: 0
            // means no image, otherwise it is the image index plus one, so image 0 is stored as 1.
            const std::intptr_t Object = Item->ImageIndex() < 0 ? 0 : Item->ImageIndex() + 1;
            const int At = Items()->AddObject(Item->DisplayText(), reinterpret_cast<TObject *>(Object));
            // Of equal texts the last one is taken.
            if (!FValue.IsNull() && !Item->DisplayText().isEmpty() && Item->DisplayText() == Wanted)
                Selected = At;
        }
    }
    Items()->EndUpdate();
    if (Selected >= 0)
        SetItemIndex(Selected);
}

void TCIEStandart::EditorShow(bool Focus, bool Unroll)
{
    LoadCatalog();
    if (Visible())
        Invalidate();
    else
        Show();
    TCoolEdit *E = EditX();
    if (Focus && E->CanFocus()) {
        E->SetFocus();
        E->SelectAll();
        E->SetSelStart(1);
        ShowDropDownPanel();
    }
    if (Unroll && OnButtonXClick)
        OnButtonXClick(E);
}

void TCIEStandart::EditorHide()
{
    HideDropDownPanel(true);
    Hide();
}

bool TCIEStandart::EditorIsEditorHWND(HWND Handle)
{
    if (Handle == this->Handle())
        return true;
    TWinControl *Panel = DropDownPanel();
    // The dropped list has a window of its own that counts as part of the editor; its handle is
    // asked for only once allocated.
    return Panel && Panel->HandleAllocated() && Handle == Panel->Handle();
}

void TCIEStandart::EditorSetEditLimit(int Value)
{
    EditX()->SetMaxLength(Value);
}

bool TCIEStandart::DrawCell(TCanvas *Canvas, const TRect &CellRect, const TRect &, TZpField *, TCGDrawState)
{
    DrawButtonRect(this, GetButtonRect(this, CellRect, false), Canvas);
    return true;
}

// ---- reports

void TCIEStandart::EditKeyDown(TObject *Sender, WORD &Key, TShiftState Shift)
{
    // Both are taken before the base call, which gets Key by reference and may close the list.
    // With the list open, Tab and Escape make no report, so the edit goes on; Enter reports either
    // way.
    const bool WasDropped = DroppedDown();
    const WORD Original = Key;
    TCoolComboBox::EditKeyDown(Sender, Key, Shift);
    switch (Original) {
    case VK_TAB:
        if (!WasDropped)
            Report(Shift.Contains(ssShift) ? etTabback : etTab);
        break;
    case VK_RETURN:
        // Closed, or closed just now by this Enter.
        FValue = Variant(EditX()->Text());
        Report(etEnter);
        break;
    case VK_ESCAPE:
        if (!WasDropped)
            Report(etEsc);
        break;
    default: break;
    }
}

void TCIEStandart::EditKeyUp(TObject *Sender, WORD &Key, TShiftState Shift)
{
    const WORD Original = Key;
    TCoolComboBox::EditKeyUp(Sender, Key, Shift);
    if (Original == 'S' && Shift.Contains(ssCtrl))
        Report(etSave);
}

void TCIEStandart::DoSelect()
{
    TCoolComboBox::DoSelect();
    // Stepping through an open list only moves its highlight.
    if (DroppedDown())
        return;
    FValue = Variant(EditX()->Text());
    Report(etEnter);
}
