/*
 * Keeps the selected index, the edit's text and the highlighted row of the drop-down panel in step
 * over one list of items. Keys, typed text and the opening of the panel propose an item;
 * DoSelectItemIndex and SelectItem ask whether it may be chosen, store it and let Select report
 * it. FFilteredItems maps panel rows to item indexes and has to be rebuilt by FilterItems before
 * the panel is searched or sized. Text changes arrive in iWasENChange, which completes the text
 * and moves the highlight. An animated panel grows in timer steps towards FDropDownDestHeight.
 */
#include "package/controls/ZpComboItemsControl.h"

#include "package/foundation/ZpClasses.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpImageList.h"
#include "package/visual/ZpPanel.h"
#include "platform/Application.h"
#include "platform/StringList.h"
#include "platform/SysUtils.h"
#include "platform/Threads.h"
#include "platform/VirtualKeys.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace {

constexpr int VK_BACK_KEY = 0x08;
constexpr UINT CN_CTLCOLOREDIT = 0xBD33;
// Five steps of 8 ms make an opening of about 40 ms.
constexpr int cAnimationStepMs = 8;
constexpr int cAnimationSteps = 5;

// Ignores case but not accents. Any text begins with an empty prefix, so SelectItem and MoveToItem
// deal with the empty string before they ask.
bool StartsWithLower(const QString &Text, const QString &Prefix)
{
    if (Prefix.size() > Text.size())
        return false;
    return AnsiLowerCase(Text.left(Prefix.size())) == AnsiLowerCase(Prefix);
}

} // namespace

// ---- construction

TCustomZpComboItemsControl::TCustomZpComboItemsControl(TComponent *AOwner, std::unique_ptr<TZpComboStringsBase> Items,
    TPanelClass PanelClass, TZpComboBoxOptions Options)
    : TCustomZpComboListControl(AOwner, TBtnClass::Of<TTimerZpImBtnComboOpen>()), FComboBoxOptions(Options),
      FItems(std::move(Items))
{
    SetDropDownPanelClass(PanelClass);
    SetAutoSelect(true);
    SetNoAutoSelectForMouse(false);
    SetControlStyle(TControlStyle{csCaptureMouse, csSetCaption, csDoubleClicks, csReflector});
    FDropDownDestHeight = GetDropDownHeight();
}

TCustomZpComboItemsControl::~TCustomZpComboItemsControl()
{
    // The panel goes before the items it lists, and the timer goes early because its callback
    // holds a pointer to this control.
    FreeDropDownPanel();
    FDropDownTimer.reset();
    FFilteredItems.clear();
    FItems.reset();
}

bool TCustomZpComboItemsControl::IsLoadingOrDesigning() const
{
    return ComponentState().Contains(csLoading) || ComponentState().Contains(csDesigning);
}

TCustomZpComboItemsPanel *TCustomZpComboItemsControl::ItemsPanel() const
{
    // Null as long as there is no panel, or if it is of another class; callers have to test it.
    return dynamic_cast<TCustomZpComboItemsPanel *>(DropDownPanel());
}

void TCustomZpComboItemsControl::Loaded()
{
    TCustomZpComboListControl::Loaded();
    // An index set during loading was only noted, as the items may not have been there. For an
    // edit -1 is not applied, because SetItemIndex would then empty the loaded text.
    if (FLoadedItemIndex != -1 || OnlyDropDownList())
        SetItemIndexPrg(FLoadedItemIndex);
}

// ---- value and selection

void TCustomZpComboItemsControl::SetItemIndex(int NewValue, bool Internal)
{
    if (ComponentState().Contains(csLoading)) {
        FLoadedItemIndex = NewValue;
        return;
    }
    // With three items both 3 and -5 mean no selection.
    if (NewValue < -1 || NewValue >= FItems->Count())
        NewValue = -1;
    // -1 is carried out again when text is left over: typed text that matches no item has index -1
    // already but still has to be removed.
    if (NewValue != FItemIndex || (NewValue == -1 && !GetTextValue().isEmpty())) {
        FItemIndex = NewValue;
        // The inherited setter is called on purpose. This class's own looks the index up from the
        // text and could land on another item with the same text.
        TCustomZpComboListControl::SetTextValue(NewValue >= 0 ? FItems->Strings(NewValue) : QString());
        if (Internal && NewValue >= 0)
            SelectAll();
        iWasENChange(false);
        Invalidate();
    }
    // Done even when the selection stayed the same, so a highlight that had wandered off returns
    // to it.
    if (TCustomZpComboItemsPanel *P = ItemsPanel())
        P->SetAktIndex(FItemIndex);
}

void TCustomZpComboItemsControl::SetTextValue(const QString &NewValue)
{
    // A text that is no item is kept, with no item selected.
    FItemIndex = FItems->IndexOf(NewValue);
    Invalidate();
    TCustomZpComboListControl::SetTextValue(NewValue);
}

// True only if a new selection was made. MoveClosed relies on this to step over disabled items.
// The index -1 passes the disabled test, so deselecting goes the same way.
bool TCustomZpComboItemsControl::DoSelectItemIndex(int aItemIndex)
{
    if (aItemIndex == FItemIndex || !CanSelect())
        return false;
    if (aItemIndex >= 0 && aItemIndex < FItems->Count() && FItems->GetItemDisabled(aItemIndex))
        return false;
    SetItemIndexInt(aItemIndex);
    Select();
    return true;
}

void TCustomZpComboItemsControl::Select()
{
    // An assigned OnSelect takes the place of the ordinary change notice; DoChoiceChange is then
    // not run.
    if (OnSelect && !IsLoadingOrDesigning()) {
        OnSelect(this);
        return;
    }
    DoChoiceChange();
}

void TCustomZpComboItemsControl::DoChoiceChange()
{
    // While the flag is set Change leaves out OnEditChange, which is meant for typing. The guard
    // object clears it even when a handler throws, or later typing would go unreported.
    FNotOnlyEditChange = true;
    struct TDone
    {
        bool &F;
        ~TDone() { F = false; }
    } Done{FNotOnlyEditChange};
    DoChange();
}

void TCustomZpComboItemsControl::Change()
{
    if (OnEditChange && !FNotOnlyEditChange)
        OnEditChange(this);
    TCustomZpComboListControl::Change();
}

// No selection gives Null, while an item's id may also be Empty, so GetComboStrID and
// GetComboIntID test for both.
Variant TCustomZpComboItemsControl::GetComboIDValue() const
{
    return FItemIndex >= 0 ? FItems->GetID(FItemIndex) : Null();
}

QString TCustomZpComboItemsControl::GetComboStrID()
{
    const Variant ID = GetComboIDValue();
    return ID.IsNull() || ID.IsEmpty() ? QString() : VarToStr(ID);
}

int TCustomZpComboItemsControl::GetComboIntID()
{
    const Variant ID = GetComboIDValue();
    // -1 means no id, so an item whose id really is -1 cannot be told from it.
    if (ID.IsNull() || ID.IsEmpty())
        return -1;
    return ID.AsInteger();
}

TObject *TCustomZpComboItemsControl::GetComboObj()
{
    return FItemIndex >= 0 ? FItems->Objects(FItemIndex) : nullptr;
}

int TCustomZpComboItemsControl::GetComboIco()
{
    return FItemIndex >= 0 ? FItems->GetIcon1Index(FItemIndex) : -1;
}

int TCustomZpComboItemsControl::GetComboIco2()
{
    return FItemIndex >= 0 ? FItems->GetIcon2Index(FItemIndex) : -1;
}

int TCustomZpComboItemsControl::GetComboIndent()
{
    return FItemIndex >= 0 ? FItems->GetItemIndent(FItemIndex) : 0;
}

int TCustomZpComboItemsControl::GetComboTag()
{
    return FItemIndex >= 0 ? FItems->GetItemTag(FItemIndex) : -1;
}

TColor TCustomZpComboItemsControl::GetComboColor()
{
    return TColor(FItemIndex >= 0 ? FItems->GetItemColor(FItemIndex) : cZpNoColor);
}

TColor TCustomZpComboItemsControl::GetComboFontColor()
{
    return TColor(FItemIndex >= 0 ? FItems->GetItemFontColor(FItemIndex) : cZpNoColor);
}

bool TCustomZpComboItemsControl::GetComboDisabled()
{
    return FItemIndex >= 0 && FItems->GetItemDisabled(FItemIndex);
}

QString TCustomZpComboItemsControl::GetComboHint()
{
    return FItemIndex >= 0 ? FItems->GetItemHint(FItemIndex) : QString();
}

// ---- filling

void TCustomZpComboItemsControl::SetItems(TStrings *NewValue)
{
    FItems->Assign(NewValue);
}

int TCustomZpComboItemsControl::AddItem(const QString &Item, TObject *AObject)
{
    return FItems->AddObject(Item, AObject);
}

void TCustomZpComboItemsControl::AddItems(TStrings *ItemsStrings)
{
    if (!ItemsStrings)
        return;
    // One update bracket spares a notice per item. EndUpdate has to run on an exception too, or
    // the list would go on holding its notices back.
    FItems->BeginUpdate();
    try {
        for (int i = 0; i < ItemsStrings->Count(); ++i)
            FItems->AddObject(ItemsStrings->Strings(i), ItemsStrings->Objects(i));
    } catch (...) {
        FItems->EndUpdate();
        throw;
    }
    FItems->EndUpdate();
}

void TCustomZpComboItemsControl::LoadItems(TStrings *ItemsStrings)
{
    // The list is emptied even if ItemsStrings is null. It must not be this control's own list,
    // which would be empty before the copying starts.
    FItems->Clear();
    AddItems(ItemsStrings);
}

void TCustomZpComboItemsControl::ItemsExLoadFromFile(const QString &FileName)
{
    FItems->LoadFromFile(FileName);
}

void TCustomZpComboItemsControl::Clear()
{
    TCustomZpComboListControl::Clear();
    FItems->Clear();
    // Comes after the items are gone and also resets the text and the panel's highlight.
    SetItemIndexPrg(-1);
}

void TCustomZpComboItemsControl::ClearEnter()
{
    TCustomZpComboListControl::ClearEnter();
    SetItemIndexPrg(-1);
}

void TCustomZpComboItemsControl::ClearEnterValue()
{
    TCustomZpComboListControl::ClearEnterValue();
}

void TCustomZpComboItemsControl::ClearSelection()
{
    SetItemIndexPrg(-1);
}

void TCustomZpComboItemsControl::DeleteSelected()
{
    if (FItemIndex >= 0)
        FItems->Delete(FItemIndex);
}

void TCustomZpComboItemsControl::CopySelection(TCustomZpListControl *Destination)
{
    // Just the text and the object are handed over, not the id, icons or colours.
    if (Destination && FItemIndex >= 0)
        Destination->AddItem(FItems->Strings(FItemIndex), FItems->Objects(FItemIndex));
}

void TCustomZpComboItemsControl::CopySelection(TCustomZpComboListControl *Destination)
{
    if (Destination && FItemIndex >= 0)
        Destination->AddItem(FItems->Strings(FItemIndex), FItems->Objects(FItemIndex));
}

// ---- what the items call

void TCustomZpComboItemsControl::ItemsChanged()
{
    // The row map comes first, since the panel's height is computed from it.
    FilterItems();
    UpdatePanelAfterFilter();
}

void TCustomZpComboItemsControl::ItemsCleared()
{
    if (OnlyDropDownList())
        Invalidate();
}

// Each item gets a row, in list order. Typed text moves the highlight and does not shorten the
// list, but the other methods still go through the map, so a row number must not be used as an
// item index.
void TCustomZpComboItemsControl::FilterItems()
{
    FFilteredItems.resize(size_t(FItems->Count()));
    for (int i = 0; i < FItems->Count(); ++i)
        FFilteredItems[size_t(i)] = i;
}

void TCustomZpComboItemsControl::UpdatePanelAfterFilter()
{
    TCustomZpComboItemsPanel *P = ItemsPanel();
    if (!P || !HandleAllocated())
        return;
    DoUpdateDDPSize(false, false);
    P->ResetScrollBar();
}

void TCustomZpComboItemsControl::UpdatePanelAfterMove()
{
    // The rows are the same as before, so adjusting the scroll bar is enough and the panel is not
    // sized again.
    if (TCustomZpComboItemsPanel *P = ItemsPanel())
        P->UpdateScrollBar();
}

// ---- options

TZpComboBoxOptions TCustomZpComboItemsControl::ComboBoxOptions()
{
    // These three options really live in the two size styles and in the list's sorting. They are
    // refreshed on reading, so code that looks at FComboBoxOptions directly may see old values for
    // them.
    auto Mirror = [this](TZpComboBoxOption O, bool On) {
        if (On)
            FComboBoxOptions.Include(O);
        else
            FComboBoxOptions.Exclude(O);
    };
    Mirror(cboDropDownPanelHeightAuto, DropDownHeightStyle() == dssAuto);
    Mirror(cboDropDownPanelWidthAuto, DropDownWidthStyle() == dssAuto);
    Mirror(cboSorted, FItems->Sorted());
    return FComboBoxOptions;
}

void TCustomZpComboItemsControl::SetComboBoxOptions(TZpComboBoxOptions Value)
{
    Value = NormalisedOptions(Value);
    SetDropDownHeightStyle(dssAuto);
    if (!Value.Contains(cboDropDownPanelHeightAuto)) {
        // Read while the style is still automatic and written back after the switch, so a fixed
        // panel starts with the height the automatic one had. The width below is treated alike.
        const int H = GetDropDownHeight();
        SetDropDownHeightStyle(dssInternal);
        SetDropDownHeight(H);
    }
    SetDropDownWidthStyle(dssAuto);
    if (!Value.Contains(cboDropDownPanelWidthAuto)) {
        const int W = GetDropDownWidth();
        SetDropDownWidthStyle(dssInternal);
        SetDropDownWidth(W);
    }
    FItems->SetSorted(Value.Contains(cboSorted));
    if (Value != FComboBoxOptions) {
        FComboBoxOptions = Value;
        ComboOptionsChanged();
    }
}

void TCustomZpComboItemsControl::SetShowIcon(bool Value)
{
    if (FShowIcon1 == Value)
        return;
    FShowIcon1 = Value;
    // The icon takes room from the edit, so its rectangle has to be set anew; a changed icon index
    // only needs a repaint.
    SetEditRect();
    Invalidate();
}

void TCustomZpComboItemsControl::SetShowIcon2(bool Value)
{
    if (FShowIcon2 == Value)
        return;
    FShowIcon2 = Value;
    SetEditRect();
    Invalidate();
}

void TCustomZpComboItemsControl::SetIconIndex(int Value)
{
    if (FIcon1Index == Value)
        return;
    FIcon1Index = Value;
    Invalidate();
}

void TCustomZpComboItemsControl::SetIcon2Index(int Value)
{
    if (FIcon2Index == Value)
        return;
    FIcon2Index = Value;
    Invalidate();
}

void TCustomZpComboItemsControl::ChangeScale(int M, int D)
{
    Invalidate();
    TCustomZpComboListControl::ChangeScale(M, D);
}

// ---- the icon area

TRect TCustomZpComboItemsControl::GetEditRect()
{
    TRect R = TCustomZpComboListControl::GetEditRect();
    if (GetAnyImageListForData()) {
        // A 16 pixel image with a gap of 2 moves the text by 18, and by 36 with both icons shown.
        // The room depends on the show flags and not on the item, so the text does not jump
        // between items with and without icons.
        const int W = GetAnyImageListForData()->Width() + GetDPIpix(2);
        if (FShowIcon1)
            R.Left += W;
        if (FShowIcon2)
            R.Left += W;
    }
    return R;
}

bool TCustomZpComboItemsControl::InIconArea(TPoint P)
{
    // A list-only box has no icon area of its own, so a click there opens the list like one
    // anywhere else.
    if (OnlyDropDownList())
        return false;
    return ClientRect().Contains(P) && !GetEditRect().Contains(P);
}

bool TCustomZpComboItemsControl::SpeciallyHandledMouseLButtonDown(TPoint P)
{
    // Pressing only claims the click; the event is raised on release.
    return InIconArea(P);
}

bool TCustomZpComboItemsControl::SpeciallyHandledMouseLButtonUp(TPoint P)
{
    if (!InIconArea(P))
        return false;
    if (OnIconLeftClick)
        OnIconLeftClick(this);
    // The release counts as handled without a handler too, so it is not passed on.
    return true;
}

bool TCustomZpComboItemsControl::SpeciallyHandledMouseRButtonDown(TPoint P)
{
    return InIconArea(P);
}

bool TCustomZpComboItemsControl::SpeciallyHandledMouseRButtonUp(TPoint P)
{
    if (!InIconArea(P))
        return false;
    if (OnIconRightClick)
        OnIconRightClick(this);
    return true;
}

// ---- the keys

void TCustomZpComboItemsControl::MoveClosed(int Cnt)
{
    if (ReadOnly())
        return;
    const int Count = FItems->Count();
    if (FItemIndex < 0) {
        // From nothing: Down selects the first item that can be selected, Page Down a page on.
        for (int C = Cnt;; ++C) {
            // Down starts with item 0 and Page Down with a step of 7 starts with item 6; a refused
            // item leads to the next one below.
            const int Candidate = C - 1;
            if (Candidate < 0 || Candidate >= Count) {
                // Up or Page Up from nothing stays with nothing: selecting nothing would empty
                // the text the user typed.
                return;
            }
            if (DoSelectItemIndex(Candidate))
                return;
            if (Cnt < 0)
                return;
        }
    }
    const int Step = Cnt < 0 ? -1 : 1;
    // Refused items are passed in the direction of the key: from 4, with 5 disabled, Down tries 5
    // and then 6. A step beyond either end changes nothing, so Page Down from item 8 of 10 stays
    // where it is.
    for (int C = Cnt;; C += Step) {
        const int Target = FItemIndex + C;
        if (Target < 0 || Target >= Count)
            return;
        if (DoSelectItemIndex(Target))
            return;
    }
}

void TCustomZpComboItemsControl::MoveOpen(int Cnt)
{
    if (ReadOnly())
        return;
    TCustomZpComboItemsPanel *P = ItemsPanel();
    if (!P)
        return;
    const int View = int(FFilteredItems.size());
    if (View == 0)
        return;
    // Without a highlight the first key goes to the top row, whatever its direction. Otherwise the
    // step stops at the ends, unlike in the closed box: row 8 of 10 plus 7 gives row 9.
    int Target = P->AktFilteredIndex() < 0 ? 0 : std::clamp(P->AktFilteredIndex() + Cnt, 0, View - 1);
    P->SetAktFilteredIndex(Target);
    UpdatePanelAfterMove();
    // The highlight may rest on a disabled row, but DoSelectItemIndex refuses to select it.
    if (FComboBoxOptions.Contains(cboImmediateSelectByMoveInList))
        DoSelectItemIndex(P->AktIndex());
}

void TCustomZpComboItemsControl::KeyDown(WORD &Key, TShiftState Shift)
{
    if (Shift.Contains(ssShift) || Shift.Contains(ssCtrl) || Shift.Contains(ssAlt)) {
        TCustomZpComboListControl::KeyDown(Key, Shift);
        return;
    }
    // One row less than the panel shows, so a page keeps one row in view: 8 rows move by 7.
    const int Page = DropDownCount() - 1;
    int Cnt = 0;
    switch (Key) {
    case VK_DOWN: Cnt = 1; break;
    case VK_UP: Cnt = -1; break;
    case VK_NEXT: Cnt = Page; break;
    case VK_PRIOR: Cnt = -Page; break;
    default: break;
    }
    if (DroppedDown()) {
        if (Cnt != 0) {
            Key = 0;
            MoveOpen(Cnt);
            return;
        }
        if (Key == VK_RETURN) {
            Key = 0;
            if (ReadOnly())
                return;
            TCustomZpComboItemsPanel *P = ItemsPanel();
            // Read before the panel closes; the choice itself is made, and reported, with the
            // panel already shut.
            const int Index = P ? P->AktIndex() : -1;
            HideDropDownPanel();
            DoSelectItemIndex(Index);
            return;
        }
        if (Key == VK_ESCAPE) {
            Key = 0;
            // Remembers that this Escape closed the list. KeyPress and KeyUp swallow the rest of
            // the same keystroke, which could otherwise cancel the surrounding form as well.
            FHideInProgress = true;
            HideDropDownPanel();
            return;
        }
    } else if (Cnt != 0) {
        Key = 0;
        if (FComboBoxOptions.Contains(cboDropDownOnKeyWithoutAlt)) {
            if (!ReadOnly())
                SetDroppedDown(true);
            return;
        }
        MoveClosed(Cnt);
        return;
    }
    TCustomZpComboListControl::KeyDown(Key, Shift);
}

void TCustomZpComboItemsControl::KeyUp(WORD &Key, TShiftState Shift)
{
    if (Key == VK_ESCAPE && FHideInProgress && Shift.Empty()) {
        Key = 0;
        // The flag is dropped only here, since KeyPress comes earlier in the same keystroke and
        // needs it too.
        FHideInProgress = false;
        return;
    }
    TCustomZpComboListControl::KeyUp(Key, Shift);
}

void TCustomZpComboItemsControl::DoCloseByCTRLF4()
{
    if (DroppedDown()) {
        // An open list is closed as if by Enter, so the highlighted item is taken.
        WORD Key = VK_RETURN;
        KeyDown(Key, TShiftState());
        return;
    }
    TCustomZpComboListControl::DoCloseByCTRLF4();
}

void TCustomZpComboItemsControl::KeyPress(QChar &Key)
{
    TCustomZpComboListControl::KeyPress(Key);
    // The inherited handler may have used up the key, and a list-only box searches its list with
    // it.
    if (Key.isNull() || KeyPressWithoutEdit(Key))
        return;
    if (Key == QChar(27)) {
        if (FHideInProgress)
            Key = QChar();
        return;
    }
    if (ReadOnly() || !FComboBoxOptions.Contains(cboAutoComplete))
        return;
    if (Key == QChar(VK_BACK_KEY)) {
        // Keeps iWasENChange from completing the text at once, which would put back what was just
        // deleted.
        FDontDoSecondarySelectItem = true;
        // A selected tail, usually the last completion, is removed here and the key dropped;
        // without a selection the edit deletes the character itself.
        if (SelLength() > 0) {
            SetSelText(QString());
            Key = QChar();
        }
        return;
    }
    if (Key.unicode() >= 32 && SelLength() > 0) {
        FDontDoSecondarySelectItem = true;
        // With "An" typed and "drew" selected behind it, the key d gives the search text "And". If
        // an item begins with that, SelectItem writes the text and the key is dropped; otherwise
        // the edit inserts the character in the usual way.
        const QString Search = GetTextValue().left(SelStart()) + Key;
        if (SelectItem(Search, -1))
            Key = QChar();
        iWasENChange(false);
    }
}

bool TCustomZpComboItemsControl::SelectItem(const QString &AnItem, int MinIndex)
{
    if (ReadOnly())
        return false;
    // Deleting all the text deselects; false lets the key go on.
    if (AnItem.isEmpty()) {
        DoSelectItemIndex(-1);
        return false;
    }
    int First = -1, After = -1;
    for (int i = 0; i < FItems->Count(); ++i) {
        if (!StartsWithLower(FItems->Strings(i), AnItem))
            continue;
        if (First < 0)
            First = i;
        if (i > MinIndex && After < 0)
            After = i;
    }
    // The first match behind MinIndex wins, and the search wraps round if there is none. For
    // matches at 2, 5 and 9, a MinIndex of 5 gives 9 and one of 9 gives 2; -1 gives the first
    // match.
    const int Index = After >= 0 ? After : First;
    if (Index < 0)
        return false;
    const bool Changed = Index != FItemIndex;
    if (!Changed || CanSelect()) {
        if (OnlyDropDownList()) {
            SetItemIndexInt(Index);
        } else {
            const QString Whole = FItems->Strings(Index);
            // The typed letters keep their case and the item supplies the rest: "an" with "Andrew"
            // becomes "andrew", caret at 2 and four characters selected, so the next key replaces
            // the tail.
            TCustomZpComboListControl::SetTextValue(AnItem + Whole.mid(AnItem.size()));
            SetSelStart(int(AnItem.size()));
            SetSelLength(int(Whole.size() - AnItem.size()));
            // Set directly, because the completed text may differ in case from the item and is not
            // looked up again.
            FItemIndex = Index;
            if (TCustomZpComboItemsPanel *P = ItemsPanel())
                P->SetAktIndex(Index);
        }
        // Typing on within the same item completes the text but reports no new choice.
        if (Changed)
            Select();
    }
    // A match counts even if CanSelect refused it. The caller then drops the key, so the refused
    // text does not get in.
    return true;
}

void TCustomZpComboItemsControl::WasENChange()
{
    iWasENChange(true);
}

void TCustomZpComboItemsControl::iWasENChange(bool RealChange)
{
    if (OnlyDropDownList())
        return;
    if (FComboBoxOptions.Contains(cboAutoComplete)) {
        // Only a change made by the user is completed, and only if KeyPress has not dealt with
        // this key already.
        if (!RealChange || FDontDoSecondarySelectItem)
            return;
        const QString Before = GetTextValue();
        // Just the part before the caret is completed. Before keeps the text as it was, since
        // SelectItem may rewrite it.
        SelectItem(Before.left(SelStart()), -1);
        if (FFilter != Before) {
            FFilter = Before;
            FilterItems();
            MoveToItem(FFilter, !RealChange);
            UpdatePanelAfterFilter();
        } else {
            MoveToItem(FFilter, !RealChange);
            UpdatePanelAfterMove();
        }
        return;
    }
    const QString T = GetTextValue();
    // WM_KEYDOWN calls this after each key; unchanged text ends here without touching the list.
    if (FFilter == T)
        return;
    FFilter = T;
    if (!ReadOnly())
        FItemIndex = FItems->IndexOf(T);
    FilterItems();
    if (FComboBoxOptions.Contains(cboFocusItemOnEdit))
        MoveToItem(FFilter, !RealChange);
    else if (TCustomZpComboItemsPanel *P = ItemsPanel())
        P->SetAktFilteredIndex(-1);
    UpdatePanelAfterFilter();
}

int TCustomZpComboItemsControl::MoveToItem(const QString &AnItem, bool WasHandMove)
{
    // Acts on an open panel only; -1 also stands for no match.
    TCustomZpComboItemsPanel *P = ItemsPanel();
    if (!DroppedDown() || !P)
        return -1;
    int Best = -1;
    qsizetype BestRest = 0;
    if (!AnItem.isEmpty()) {
        for (int v = 0; v < int(FFilteredItems.size()); ++v) {
            const QString &S = FItems->Item(FFilteredItems[size_t(v)]).FString;
            if (!StartsWithLower(S, AnItem))
                continue;
            const qsizetype Rest = S.size() - AnItem.size();
            // The best item is the one with the least text left over, the earlier one on a tie.
            // For "an", "Andrew" leaves 4 characters and "Anna" 2, so "Anna" wins.
            if (Best < 0 || Rest < BestRest) {
                Best = v;
                BestRest = Rest;
            }
        }
    }
    int Exact = -1;
    const int ExactItem = FItems->IndexOf(AnItem);
    if (ExactItem >= 0) {
        // IndexOf gives an item index, but the panel wants the row, so it is looked up in the map.
        const auto It = std::find(FFilteredItems.begin(), FFilteredItems.end(), ExactItem);
        if (It != FFilteredItems.end())
            Exact = int(It - FFilteredItems.begin());
    }
    const bool UseExact = ReadOnly() || !FComboBoxOptions.Contains(cboFocusBest) ||
                          (OnlyDropDownList() && !FComboBoxOptions.Contains(cboAutoComplete));
    // Without cboFocusBest only a full match is highlighted. Best still decides the top row and is
    // still returned, which InternalShowDropDownPanel uses.
    P->SetNoScrollUpdateAktFilteredIndex(UseExact ? Exact : Best);
    if (FComboBoxOptions.Contains(cboTopIndexToBest) && !WasHandMove)
        P->SetNoScrollUpdateTopIndex(std::max(0, Best));
    return Best;
}

// ---- opening and the panel's height

void TCustomZpComboItemsControl::InternalShowDropDownPanel(TWinControl *, bool &)
{
    // The list opens at the selected item or, without one, at the typed text.
    if (FItemIndex >= 0)
        FFilter = FItems->Strings(FItemIndex);
    else
        FFilter = OnlyDropDownList() ? QString() : GetTextValue();
    FilterItems();
    TCustomZpComboItemsPanel *P = ItemsPanel();
    if (FComboBoxOptions.Contains(cboFocusItemOnDropDown) || ReadOnly()) {
        const int Best = MoveToItem(FFilter, false);
        // Replaces the highlight MoveToItem chose, which may be none when only a full match
        // counted there.
        if (FComboBoxOptions.Contains(cboSelectBestOnDropDown) && P && Best >= 0)
            P->SetNoScrollUpdateAktFilteredIndex(Best);
        // With immediate selection the opening alone can change the value.
        if (FComboBoxOptions.Contains(cboImmediateSelectByMoveInList) && P && P->AktIndex() >= 0)
            DoSelectItemIndex(P->AktIndex());
    } else if (P) {
        P->SetNoScrollUpdateAktFilteredIndex(-1);
    }
    UpdatePanelAfterFilter();
    Invalidate();
    Update();
}

void TCustomZpComboItemsControl::InternalHideDropDownPanel(TWinControl *)
{
    // A closing panel stops growing.
    FDropDownTimer.reset();
    FDroppingDown = false;
    Invalidate();
    Update();
    // Typing after the list has closed then replaces the whole text.
    if (!OnlyDropDownList())
        SelectAll();
}

void TCustomZpComboItemsControl::SetPanelHeight(int Height)
{
    TWinControl *P = DropDownPanel();
    if (!P)
        return;
    // Set while the size changes and cleared on each way out, exceptions included.
    FDroppingDown = true;
    try {
        if (DroppingToBottom()) {
            P->SetHeight(Height);
        } else {
            // A panel above the control keeps its lower edge. With that edge at 300, a height of
            // 100 puts the top at 200.
            const int Bottom = P->Top() + P->Height();
            P->SetBounds(P->Left(), Bottom - Height, P->Width(), Height);
        }
    } catch (...) {
        FDroppingDown = false;
        throw;
    }
    FDroppingDown = false;
}

void TCustomZpComboItemsControl::AnimationStep()
{
    ++FDropDownTick;
    const std::uint32_t Elapsed = GetTickCount() - FDropDownStartTime;
    // Timer ticks can come late, so the step follows the clock: at step 2 with 40 ms gone, 40 is
    // more than 16 and the step becomes 5, which ends the growth.
    if (Elapsed > std::uint32_t(FDropDownTick * cAnimationStepMs))
        FDropDownTick = int(std::lround(double(Elapsed) / cAnimationStepMs));
    if (FDropDownTick < cAnimationSteps) {
        FDroppingDown = true;
        // A target of 200 gives 80 at step 2.
        SetPanelHeight(int(std::lround(double(FDropDownDestHeight) / cAnimationSteps * FDropDownTick)));
        // SetPanelHeight has cleared the flag, but StartAnimation reads it to see whether a timer
        // is still needed.
        FDroppingDown = true;
        if (TWinControl *P = DropDownPanel())
            P->Invalidate();
        return;
    }
    FDropDownTimer.reset();
    SetPanelHeight(FDropDownDestHeight);
    FDroppingDown = false;
    if (TWinControl *P = DropDownPanel())
        P->Invalidate();
}

void TCustomZpComboItemsControl::DoUpdateDDPSize(bool CalledFromShow, bool CalledForPositionCalculations)
{
    TWinControl *P = DropDownPanel();
    if (!P)
        return;
    const bool Animate = FComboBoxOptions.Contains(cboAnimatedDropDown) && GetComboBoxAnimation();
    int Height = FDropDownDestHeight;
    // The opening proper uses the height found by the preceding position calculation; all other
    // calls measure the rows again.
    if (!CalledFromShow || CalledForPositionCalculations) {
        // Rows are added while the running top is above the limit: a list with one row more
        // than fits is shown whole.
        const int Limit = GetDropDownHeight();
        const int View = int(FFilteredItems.size());
        int Rows = 0, Top = 0;
        while (Rows < View && Top < Limit) {
            int H = GetItemHeight();
            MeasureItem(FFilteredItems[size_t(Rows)], H);
            Top += H;
            ++Rows;
        }
        // With a limit of 100 and rows of 30 the loop ends after four rows at 120. A list of four
        // gets 122, one of five gets 100 and scrolls. An empty list gets 2.
        Height = Rows >= View ? Top + 2 : Limit;
        FDropDownDestHeight = Height;
    }
    auto StartAnimation = [this] {
        FDropDownTick = 0;
        FDropDownStartTime = GetTickCount();
        FDroppingDown = true;
        AnimationStep();
        // The first step runs at once; a timer is made only if it did not already reach the full
        // height.
        if (FDroppingDown) {
            FDropDownTimer = std::make_unique<TTimer>();
            FDropDownTimer->SetInterval(cAnimationStepMs);
            FDropDownTimer->SetOnTimer([this](TObject *) { AnimationStep(); });
        }
    };
    if (DropDownHeightStyle() == dssAuto) {
        // Only the opening is animated. A list that changes while open gets its new height in one
        // go.
        if (Animate && CalledFromShow && !CalledForPositionCalculations)
            StartAnimation();
        else
            SetPanelHeight(Height);
        return;
    }
    if (!(Animate && CalledFromShow))
        return;
    if (CalledForPositionCalculations) {
        SetPanelHeight(Height);
    } else {
        // A panel of fixed height grows back to the height it has now, not to the one computed
        // from the rows.
        FDropDownDestHeight = P->Height();
        StartAnimation();
    }
}

void TCustomZpComboItemsControl::SetDropDownHeight(int Value)
{
    TCustomZpComboListControl::SetDropDownHeight(Value);
    // Read back through the getter, so what counts is the height the inherited setter made of
    // Value.
    FDropDownDestHeight = GetDropDownHeight();
}

// ---- settings

QString TCustomZpComboItemsControl::iGetSettingsStr()
{
    TSettingsStringHandler H("CB1");
    TZpDPIInfo *D = GetDPIInfo();
    // Sizes are stored as pixels at 96 DPI, so 300 pixels at 144 DPI are kept as 200 and fit a
    // screen of another scale.
    H.SetVar(QStringLiteral("DDPH"), D->GetSettPix2DPI96(DropDownHeight()));
    H.SetVar(QStringLiteral("DDPW"), D->GetSettPix2DPI96(DropDownWidth()));
    return H.GetSettingsStr();
}

void TCustomZpComboItemsControl::iSetSettings(const QString &Value)
{
    TSettingsStringHandler H("CB1");
    H.SetSettingsStr(Value);
    TZpDPIInfo *D = GetDPIInfo();
    // The present size goes along as the default, for a settings string without this entry.
    SetDropDownHeight(D->GetSettDPI962Pix(H.GetVarDef(QStringLiteral("DDPH"), QString()), DropDownHeight()));
    SetDropDownWidth(D->GetSettDPI962Pix(H.GetVarDef(QStringLiteral("DDPW"), QString()), DropDownWidth()));
}

// ---- messages

void TCustomZpComboItemsControl::WndProc(TMessage &Message)
{
    switch (Message.Msg) {
    case CN_CTLCOLOREDIT:
        TCustomZpComboListControl::WndProc(Message);
        Invalidate();
        return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (IgnoreMButtonDnUp(Message))
            break;
        // A double click is not tested for the icon area; only single presses are.
        if (Message.Msg == WM_LBUTTONDOWN && IconAreaButton(Message))
            return;
        // The whole face acts as the button. The press ends here even if the control cannot take
        // the focus.
        if (OnlyDropDownList()) {
            if (CanFocus()) {
                SetFocus();
                SetDroppedDown(!DroppedDown());
            }
            return;
        }
        break;
    case WM_RBUTTONUP:
        // With the list open, a released right button is swallowed and reaches neither the icons
        // nor the inherited handling.
        if (DroppedDown())
            return;
        [[fallthrough]];
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
        if (IconAreaButton(Message))
            return;
        break;
    default: break;
    }
    TCustomZpComboListControl::WndProc(Message);
}

bool TCustomZpComboItemsControl::IconAreaButton(TMessage &Message)
{
    // The icon area is the control's own, with or without a label beside it.
    const TPoint P = SmallPointToPoint(Message.LParam);
    if (!InIconArea(P))
        return false;
    switch (Message.Msg) {
    case WM_LBUTTONDOWN: return SpeciallyHandledMouseLButtonDown(P);
    case WM_LBUTTONUP: return SpeciallyHandledMouseLButtonUp(P);
    case WM_RBUTTONDOWN: return SpeciallyHandledMouseRButtonDown(P);
    case WM_RBUTTONUP: return SpeciallyHandledMouseRButtonUp(P);
    default: return false;
    }
}

void TCustomZpComboItemsControl::Dispatch(TMessage &Message)
{
    switch (Message.Msg) {
    case CM_MOUSEWHEEL:
        if (DroppedDown()) {
            if (TCustomZpComboItemsPanel *P = ItemsPanel())
                P->WheelScroll(int(std::int16_t(HIWORD(Message.WParam))));
            Message.Result = 1;
            return;
        }
        break;
    case WM_KEYDOWN:
        // The flag lasts for one keystroke: cleared here, set by the KeyPress that follows, and
        // read when the text change comes in.
        FDontDoSecondarySelectItem = false;
        TCustomZpComboListControl::Dispatch(Message);
        iWasENChange(false);
        return;
    case WM_GETDLGCODE:
        TCustomZpComboListControl::Dispatch(Message);
        if (DroppedDown())
            Message.Result |= DLGC_WANTALLKEYS;
        if (OnlyDropDownList())
            Message.Result |= DLGC_WANTARROWS | DLGC_WANTCHARS;
        return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        TCustomZpComboListControl::Dispatch(Message);
        // Repaints after the inherited handling, when the focus state has been brought up to date.
        Invalidate();
        return;
    default: break;
    }
    TCustomZpComboListControl::Dispatch(Message);
}
