/*
 * Keeps a row of radio buttons in step with a string list and a chosen index. A change of the
 * lines runs through ItemsChange to UpdateButtons, which matches the number of buttons, rewrites
 * captions and checks, and lays them out. A choice travels the other way: the button's OnChange
 * calls ItemChange, which reads the index back from the buttons and then raises the group's
 * events. Position ties the two sides together, so FButtons[i] has to stay the button of line i.
 * FReading holds the buttons back while stored state is read, and FUpdating mutes ItemChange while
 * UpdateButtons sets the check itself.
 */
#include "package/controls/ZpRadioGroup.h"

#include "platform/StringList.h"
#include "platform/VirtualKeys.h"

#include <algorithm>

TZpGroupButton::TZpGroupButton(TCustomZpRadioGroup *RadioGroup) : TZpRadioButton(RadioGroup), FGroup(RadioGroup)
{
    // The button enters itself in the group's list and its destructor takes it out again; the
    // loops of SetButtonCount rely on both to reach their end.
    FGroup->FButtons.push_back(this);
    SetEnabled(FGroup->Enabled());
    SetParentShowHint(false);
    OnCanChange = [this](TObject *, bool &Can) { Can = FGroup->CanChange(); };
    OnChange = [this](TObject *Sender) { FGroup->ItemChange(Sender); };
    SetParent(FGroup);
    SetGroupIndex(0);
    SetUseRecoloring(FGroup->FUseRecoloring);
}

// Reads the group's list, so a button has to be destroyed while the group's members still exist.
TZpGroupButton::~TZpGroupButton()
{
    auto &L = FGroup->FButtons;
    L.erase(std::remove(L.begin(), L.end(), this), L.end());
}

void TZpGroupButton::KeyDown(WORD &Key, TShiftState Shift)
{
    // With Alt or Ctrl held the arrows go on as ordinary keys; otherwise Key becomes 0 and neither
    // the radio button nor the group handles it.
    if ((Key == VK_LEFT || Key == VK_UP || Key == VK_RIGHT || Key == VK_DOWN) && !Shift.Contains(ssAlt) &&
        !Shift.Contains(ssCtrl)) {
        StepTo(Key == VK_RIGHT || Key == VK_DOWN);
        Key = 0;
        return;
    }
    TZpRadioButton::KeyDown(Key, Shift);
    FGroup->KeyDown(Key, Shift);
}

void TZpGroupButton::WndProc(TMessage &Message)
{
    // The base answers first because its result is extended, not replaced; without the added flag
    // dialog navigation would take the arrows before KeyDown sees them.
    if (Message.Msg == WM_GETDLGCODE) {
        TZpRadioButton::WndProc(Message);
        Message.Result |= DLGC_WANTARROWS;
        return;
    }
    TZpRadioButton::WndProc(Message);
}

void TZpGroupButton::StepTo(bool Forward)
{
    const auto &L = FGroup->FButtons;
    const int N = int(L.size());
    const int From = int(std::find(L.begin(), L.end(), this) - L.begin());
    if (From >= N)
        return;
    // Hidden and disabled buttons are passed over, and the walk ends before it returns to this
    // one, so a lone button does nothing. Adding N before the second remainder keeps the index
    // from being negative: from button 0 of 3 backwards, -1 % 3 is -1, plus 3 is 2, the last
    // button.
    for (int Step = 1; Step < N; ++Step) {
        TZpGroupButton *B = L[std::size_t(((Forward ? From + Step : From - Step) % N + N) % N)];
        if (!B->Visible() || !B->Enabled())
            continue;
        if (B->CanFocus())
            B->SetFocus();
        // Chosen as by a click (the group's veto holds), unless the group may not be changed.
        if (FGroup->CanModify() && !B->ReadOnly())
            B->Click();
        return;
    }
}

void TZpGroupButton::KeyPress(QChar &Key)
{
    TZpRadioButton::KeyPress(Key);
    FGroup->KeyPress(Key);
    // Dropped after both handlers have run, so they still see the real key.
    if ((Key == QChar(8) || Key == QLatin1Char(' ')) && !FGroup->CanModify())
        Key = QChar(0);
}

// ---------------------------------------------------------------------------------------------

TCustomZpRadioGroup::TCustomZpRadioGroup(TComponent *AOwner)
    : TCustomZpGroupBox(AOwner), FItems(std::make_unique<TStringList>())
{
    SetControlStyle(TControlStyle{csSetCaption, csDoubleClicks, csOpaque});
    FItems->OnChange = [this](TObject *Sender) { ItemsChange(Sender); };
}

TCustomZpRadioGroup::~TCustomZpRadioGroup()
{
    // Done here and not left to the base class: the button destructors erase themselves from
    // FButtons, which is gone once this class's members are destroyed.
    SetButtonCount(0);
    FItems->OnChange = nullptr;
}

TStrings *TCustomZpRadioGroup::Items() const
{
    return FItems.get();
}

void TCustomZpRadioGroup::SetItems(TStrings *Value)
{
    FItems->Assign(Value);
}

void TCustomZpRadioGroup::SetColumns(int Value)
{
    Value = std::clamp(Value, 1, 16);
    if (FColumns == Value)
        return;
    FColumns = Value;
    ArrangeButtons();
    Invalidate();
}

void TCustomZpRadioGroup::SetItemIndex(int Value)
{
    // The buttons may not match the lines yet, so the number is kept unchecked until ReadState has
    // finished.
    if (FReading) {
        FItemIndex = Value;
        return;
    }
    // With three buttons 7 becomes 2 and -5 becomes -1; without buttons the range shrinks to -1
    // alone.
    Value = std::clamp(Value, -1, ButtonCount() - 1);
    if (FItemIndex == Value)
        return;
    // The old index can lie past the buttons, as ReadState stores it unclamped: 5 read with three
    // lines stays 5 and no button is checked for it.
    if (FItemIndex >= 0 && FItemIndex < ButtonCount())
        FButtons[std::size_t(FItemIndex)]->SetChecked(0, false);
    FItemIndex = Value;
    if (FItemIndex >= 0)
        FButtons[std::size_t(FItemIndex)]->SetChecked(0, true);
    UpdateTabStops();
}

void TCustomZpRadioGroup::UpdateTabStops()
{
    const int Stop = FItemIndex >= 0 && FItemIndex < ButtonCount() ? FItemIndex : 0;
    for (int i = 0; i < ButtonCount(); ++i)
        FButtons[std::size_t(i)]->SetTabStop(i == Stop);
}

void TCustomZpRadioGroup::SetUseRecoloring(bool Value)
{
    FUseRecoloring = Value;
    for (TZpGroupButton *B : FButtons)
        B->SetUseRecoloring(Value);
}

void TCustomZpRadioGroup::ReadState(const std::function<void()> &Read)
{
    FReading = true;
    // Clears the flag even when Read throws; UpdateButtons is then not reached.
    struct TDone
    {
        bool &Flag;
        ~TDone() { Flag = false; }
    } Done{FReading};
    if (Read)
        Read();
    // Cleared before the update, since ArrangeButtons does nothing while FReading is set.
    FReading = false;
    UpdateButtons();
}

void TCustomZpRadioGroup::ItemsChange(TObject *)
{
    if (FReading)
        return;
    // The choice is kept by position, not by text: index 4 with three lines left becomes 2, and an
    // emptied list gives -1.
    if (FItemIndex >= FItems->Count())
        FItemIndex = FItems->Count() - 1;
    UpdateButtons();
}

void TCustomZpRadioGroup::ItemChange(TObject *)
{
    if (FUpdating)
        return;
    // The buttons are the source here: the index is found from their checks, or stays -1 when none
    // is checked. It is settled before DoChange and Click, so handlers read the new ItemIndex.
    FItemIndex = -1;
    for (int i = ButtonCount() - 1; i >= 0; --i)
        if (FButtons[std::size_t(i)]->GetChecked(0)) {
            FItemIndex = i;
            break;
        }
    UpdateTabStops();
    DoChange();
    Click();
}

// Grows and shrinks at the end, which leaves the remaining buttons on their lines.
void TCustomZpRadioGroup::SetButtonCount(int Value)
{
    while (ButtonCount() < Value)
        new TZpGroupButton(this);
    while (ButtonCount() > Value)
        delete FButtons.back();
}

void TCustomZpRadioGroup::UpdateButtons()
{
    SetButtonCount(FItems->Count());
    for (int i = ButtonCount() - 1; i >= 0; --i) {
        TZpGroupButton *B = FButtons[std::size_t(i)];
        B->SetCaption(FItems->Strings(i));
        B->SetChecked(0, false);
        B->SetCheckedEnter(false);
    }
    if (FItemIndex >= 0 && FItemIndex < ButtonCount()) {
        // Without the flag, checking the button from code could pass through ItemChange and raise
        // the group's events like a user's choice.
        FUpdating = true;
        FButtons[std::size_t(FItemIndex)]->SetChecked(0, true);
        FButtons[std::size_t(FItemIndex)]->SetCheckedEnter(true);
        FUpdating = false;
    }
    UpdateTabStops();
    ArrangeButtons();
    Invalidate();
}

void TCustomZpRadioGroup::ArrangeButtons()
{
    if (FButtons.empty() || FReading)
        return;
    const int TopY = CaptionTextHeight() + 2;
    // The margins take 8 pixels on both sides and a column gives up 4 as a gap: a client width of
    // 216 with two columns makes C 100, with buttons 96 wide at 8 and 108.
    const int C = (ClientWidth() - 16) / FColumns;
    int Column = 0, Y = TopY;
    bool FirstOfColumn = true;
    for (TZpGroupButton *B : FButtons) {
        B->SetBiDiMode(BiDiMode());
        B->SetAutoSizeType(asVertical);
        B->SetBounds(C * Column + 8, Y, C - 4, 1);
        B->AutoSizeNow();
        Y += B->Height();
        // A button that would pass the bottom opens the next column, but the last column takes the
        // rest however long it gets. With TopY 17, client height 100 and buttons 20 high, four end
        // at 97 within the limit of 98; the fifth would end at 117 and moves over.
        if (Y > ClientHeight() - 2 && !FirstOfColumn && Column < FColumns - 1) {
            ++Column;
            // Measured again at the top: near the bottom its room was cut short.
            B->SetBounds(C * Column + 8, TopY, C - 4, 1);
            B->AutoSizeNow();
            Y = TopY + B->Height();
        }
        FirstOfColumn = false;
    }
}

bool TCustomZpRadioGroup::CanAutoSize(int &NewWidth, int &NewHeight)
{
    if (!HandleAllocated() || Align() == alClient ||
        (ComponentState().Contains(csDesigning) && ControlCount() == 0))
        return false;
    // One column: the group grows to its lines.
    FColumns = 1;
    const int WM = NeededCaptionWidth();
    TRect Adjusted = ClientRect();
    AdjustClientRect(Adjusted);
    // The height that the caption and the frame take from the client area, added to the sum of the
    // buttons below.
    const int HA = ClientHeight() - Adjusted.Height();
    const TAlign A = Align();
    const bool SideAligned = A == alNone || A == alLeft || A == alRight;
    int Y = CaptionTextHeight() + 2, H = 0, MaxW = 0;
    for (TZpGroupButton *B : FButtons) {
        B->SetAutoSizeType(SideAligned ? asBoth : asVertical);
        B->SetBounds(8, Y, SideAligned ? B->Width() : ClientWidth() - 16, 1);
        B->AutoSizeNow();
        Y += B->Height();
        H += B->Height();
        MaxW = std::max(MaxW, B->Width());
    }
    // The buttons are arranged 8 pixels in from the client's sides and 4 narrower than their
    // column: the group leaves that room, or its widest caption would be cut.
    if (SideAligned)
        NewWidth = FButtons.empty() ? WM : std::max(WM, MaxW + 16 + 4 + Width() - ClientWidth());
    // A size that the alignment dictates is left as the caller passed it. Three buttons of 20 with
    // HA 22 give a height of 82.
    if (A == alNone || A == alTop || A == alBottom)
        NewHeight = FButtons.empty() ? HA : H + HA;
    // A group held at the right or bottom edge has to move when its size changes, so its parent
    // aligns it anew.
    if (A == alRight || A == alBottom)
        RequestAlign();
    return true;
}

void TCustomZpRadioGroup::Loaded()
{
    TCustomZpGroupBox::Loaded();
    ArrangeButtons();
}

void TCustomZpRadioGroup::CMFontChanged(TMessage &Message)
{
    TCustomZpGroupBox::CMFontChanged(Message);
    // The font decides the caption's height and so where the first button starts.
    ArrangeButtons();
}

void TCustomZpRadioGroup::WMSize(TMessage &Message)
{
    TCustomZpGroupBox::WMSize(Message);
    // Column width and the place where a column breaks both come from the client size.
    ArrangeButtons();
}
