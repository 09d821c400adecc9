#pragma once
// What the combo box and the editable combo share: an item list (TZpComboStringsBase) shown in a
// drop-down list of every item, a chosen item, completion of the typed text from the first item
// that begins with it, the keys with the list closed and open, the 8 ms opening animation, the
// face with up to two icons left of the edit, the default item painter, the "CB1" settings
// string and the panel (TCustomZpComboItemsPanel) with highlight, top row, scroll bar, wheel,
// auto-scroll and size grip. Rows may differ in height (MeasureItem). The combo box adds columns
// and its list-only mode through the hooks here; the painting is in ZpComboItemsPaint.cpp, the
// panel in ZpComboItemsPanel.cpp.
#include "package/controls/ZpComboStrings.h"
#include "package/visual/ZpListControl.h"
#include "platform/Menus.h"
#include "platform/Sets.h"

#include <functional>
#include <memory>
#include <vector>

class TCustomZpComboItemsPanel;
class TZpScrollBarVertical;
class TSizeGrip;
class TTimer;

enum TZpComboBoxOption {
    cboAutoComplete,
    cboDropDownOnKeyWithoutAlt,
    cboImmediateSelectByMoveInList,
    cboFocusItemOnDropDown,
    cboFocusBest,
    cboTopIndexToBest,
    cboFocusItemOnEdit,
    cboSelectBestOnDropDown,
    cboAnimatedDropDown,
    cboColumnEnabled,
    cboSorted,
    cboDropDownPanelHeightAuto,
    cboDropDownPanelWidthAuto,
    cboOnlyDropDownList,
};
using TZpComboBoxOptions = TSet<TZpComboBoxOption>;

using TGetBKColor =
    std::function<void(TObject *Sender, TOwnerDrawState State, int Index, TColor &BKColor, TColor &FGColor)>;

// The chosen item's background: on the list-only face and on the open list's highlighted row.
constexpr TColor cZpComboHighlight = TColor(0xD77800);

// The top of a text line centred in a row.
int ZpComboTextTop(TCanvas *C, const TRect &R);

class TCustomZpComboItemsControl : public TCustomZpComboListControl
{
    ZP_CLASSNAME(TCustomZpComboItemsControl)
public:
    ~TCustomZpComboItemsControl() override;

    // ---- value and selection
    int ItemIndex() { return GetItemIndexPrg(); }
    void SetItemIndex(int Value) { SetItemIndexPrg(Value); }
    TZpComboStringsBase *ComboStrings() const { return FItems.get(); }
    virtual void SetItems(TStrings *NewValue);
    int ItemCount() const { return FItems->Count(); }
    // The user's selection: false when unchanged, refused or disabled.
    bool DoSelectItemIndex(int aItemIndex);
    // Completes the text from the first item beginning with AnItem (the first after MinIndex).
    bool SelectItem(const QString &AnItem, int MinIndex);
    // Highlights the item for AnItem in the open list; the best line, -1 for none.
    int MoveToItem(const QString &AnItem, bool WasHandMove);
    Variant GetComboIDValue() const;
    QString GetComboStrID();
    int GetComboIntID();
    TObject *GetComboObj();
    int GetComboIco();
    int GetComboIco2();
    int GetComboIndent();
    int GetComboTag();
    TColor GetComboColor();
    TColor GetComboFontColor();
    bool GetComboDisabled();
    QString GetComboHint();

    // ---- filling
    void AddItems(TStrings *ItemsStrings);
    void LoadItems(TStrings *ItemsStrings);
    void ItemsExLoadFromFile(const QString &FileName);
    int AddIDItem(const QString &Item, const Variant &ID) { return FItems->AddIconID(Item, -1, ID); }

    // ---- options and icons
    TZpComboBoxOptions ComboBoxOptions();
    virtual void SetComboBoxOptions(TZpComboBoxOptions Value);
    // The list-only mode (the combo box's): no edit, the face is a row.
    virtual bool OnlyDropDownList() const { return false; }
    bool ShowIcon() const { return FShowIcon1; }
    void SetShowIcon(bool Value);
    bool ShowIcon2() const { return FShowIcon2; }
    void SetShowIcon2(bool Value);
    int IconIndex() const { return FIcon1Index; }
    void SetIconIndex(int Value);
    int Icon2Index() const { return FIcon2Index; }
    void SetIcon2Index(int Value);
    const QString &Filter() const { return FFilter; }
    const std::vector<int> &FilteredItems() const { return FFilteredItems; }
    int DropDownDestHeight() const { return FDropDownDestHeight; }
    void SetDropDownDestHeight(int Value) { FDropDownDestHeight = Value; }
    bool DroppingDown() const { return FDroppingDown; }
    TCustomZpComboItemsPanel *ItemsPanel() const;
    // The animation timer while the panel grows (tests).
    TTimer *DropDownTimer() const { return FDropDownTimer.get(); }

    // ---- painting (ZpComboItemsPaint.cpp)
    void Paint() override;
    virtual void DrawItem(int Index, TRect Rect, TOwnerDrawState State, bool IconOnly);
    // The height of a row of item Index (ItemHeight unless a descendant measures).
    virtual void MeasureItem(int Index, int &Height);
    TCanvas *GetXCanvas();
    TCanvas *ComboCanvas() { return GetXCanvas(); }
    TCanvas *EditCanvas() { return Canvas(); }
    TCanvas *PanelCanvas();
    bool UsePanelCanvas() const { return FUsePanelCanvas; }
    void SetUsePanelCanvas(bool Value) { FUsePanelCanvas = Value; }

    // ---- what the items and the panel call
    int &ItemIndexField() { return FItemIndex; }
    void ItemsChanged();
    void ItemsCleared();
    void FilterItems();
    void UpdatePanelAfterFilter();
    void UpdatePanelAfterMove();

    // ---- overrides of the list-combo base and the combo
    void Clear() override;
    int GetCount() override { return FItems->Count(); }
    int GetItemIndex() override { return FItemIndex; }
    void SetItemIndex(int NewValue, bool Internal) override;
    int AddItem(const QString &Item, TObject *AObject) override;
    void ClearSelection() override;
    void DeleteSelected() override;
    void CopySelection(TCustomZpListControl *Destination) override;
    void CopySelection(TCustomZpComboListControl *Destination) override;
    void SetDropDownHeight(int Value) override;
    void DoUpdateDDPSize(bool CalledFromShow, bool CalledForPositionCalculations) override;
    void DoCloseByCTRLF4() override;
    void InternalShowDropDownPanel(TWinControl *Panel, bool &CanShow) override;
    void InternalHideDropDownPanel(TWinControl *Panel) override;
    void SetTextValue(const QString &NewValue) override;
    void ClearEnter() override;
    void ClearEnterValue() override;
    void WasENChange() override;
    TBtnClass GetButton1Class() override { return TBtnClass::Of<TTimerZpImBtnComboOpen>(); }
    TRect GetEditRect() override;
    QString iGetSettingsStr() override;
    void iSetSettings(const QString &Value) override;
    void WndProc(TMessage &Message) override;
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void KeyUp(WORD &Key, TShiftState Shift) override;
    void KeyPress(QChar &Key) override;

    TNotifyEvent OnEditChange;
    TNotifyEvent OnIconLeftClick;
    TNotifyEvent OnIconRightClick;
    TDrawItemEvent OnDrawItem;
    TGetBKColor OnGetBackgroundColor;

protected:
    // Items: the descendant's list, made with the control as its owner.
    TCustomZpComboItemsControl(TComponent *AOwner, std::unique_ptr<TZpComboStringsBase> Items,
        TPanelClass PanelClass, TZpComboBoxOptions Options);

    virtual void Select();
    // Whether the user may choose another item: OnCanChange.
    virtual bool CanSelect() { return CanChange(); }
    // The change notice of a choice (OnChange without OnEditChange).
    void DoChoiceChange();
    void Loaded() override;
    void Change() override;
    void ChangeScale(int M, int D) override;
    void Dispatch(TMessage &Message) override;
    bool SpeciallyHandledMouseLButtonDown(TPoint P) override;
    bool SpeciallyHandledMouseLButtonUp(TPoint P) override;
    bool SpeciallyHandledMouseRButtonDown(TPoint P) override;
    bool SpeciallyHandledMouseRButtonUp(TPoint P) override;
    void iWasENChange(bool RealChange);
    bool IsLoadingOrDesigning() const;
    // A character the descendant handles itself (the list-only search); true when handled.
    virtual bool KeyPressWithoutEdit(QChar &) { return false; }
    // The text of a row after colours, indent and icons: the descendant may cut it into columns.
    virtual void DrawItemText(TCanvas *C, int Index, TRect R, TOwnerDrawState State, const QString &Text,
        TColor DBK, TColor DFG);
    // Options: the descendant's own rules for a new set, and its reaction to a changed set.
    virtual TZpComboBoxOptions NormalisedOptions(TZpComboBoxOptions Value) { return Value; }
    virtual void ComboOptionsChanged() {}

    TZpComboBoxOptions FComboBoxOptions;
    QString FFilter;
    std::vector<int> FFilteredItems;
    int FItemIndex = -1;
    bool FHideInProgress = false;

private:
    friend class TCustomZpComboItemsPanel;
    void MoveClosed(int Cnt);
    void MoveOpen(int Cnt);
    bool InIconArea(TPoint P);
    // A button message in the icon area, handled by the hooks above; true when taken.
    bool IconAreaButton(TMessage &Message);
    void AnimationStep();
    void SetPanelHeight(int Height);
    void PaintItem(TCanvas *C, int Index, TRect R, TOwnerDrawState State, bool IconOnly, TColor DBK, TColor DFG);

    std::unique_ptr<TZpComboStringsBase> FItems;
    bool FShowIcon1 = false;
    bool FShowIcon2 = false;
    int FIcon1Index = -1;
    int FIcon2Index = -1;
    bool FDroppingDown = false;
    bool FUsePanelCanvas = false;
    bool FDontDoSecondarySelectItem = false;
    std::unique_ptr<TTimer> FDropDownTimer;
    int FDropDownDestHeight = 0;
    int FDropDownTick = 0;
    std::uint32_t FDropDownStartTime = 0;
    bool FPaintIsBusy = false;
    bool FNotOnlyEditChange = false;
    int FLoadedItemIndex = -1;
};

// The list a combo drops down: rows of the shown items (each as high as the combo measures it),
// a highlighted row moved by the keys, the mouse and the typed text, its own scroll bar, the
// wheel, auto-scrolling while the left button is held outside, and a size grip unless both sizes
// are automatic.
class TCustomZpComboItemsPanel : public TCustomZpComboPanel
{
    ZP_CLASSNAME(TCustomZpComboItemsPanel)
public:
    explicit TCustomZpComboItemsPanel(TComponent *AOwner);
    ~TCustomZpComboItemsPanel() override;

    int AktFilteredIndex() const { return FAktFilteredIndex; }
    void SetAktFilteredIndex(int Value);
    int AktIndex() const { return FAktIndex; }
    void SetAktIndex(int Value);
    void SetNoScrollUpdateAktFilteredIndex(int Value);
    void SetNoScrollUpdateAktIndex(int Value);
    int TopIndex();
    void SetTopIndex(int Value);
    void SetNoScrollUpdateTopIndex(int Value);
    int MaxTopIndex() const { return FMaxTopIndex; }
    int RealDropDownCount();
    void ResetScrollBar();
    void UpdateScrollBar();
    // The wheel forwarded by the combo: lines for the delta.
    void WheelScroll(int WheelDelta);
    TZpScrollBarVertical *ScrollBar() const { return FVScroll; }
    bool ScrollBarVisible() const { return FVScrollVisible; }
    TSizeGrip *SizeGrip() const { return FSGrip; }
    TTimer *AutoScrollTimer() const { return FTimer.get(); }
    TCanvas *PanelCanvas() { return Canvas(); }
    // One tick of the auto-scroll (tests call it through the timer).
    void AutoScrollTick();

protected:
    void CreateWnd() override;
    void Paint() override;
    void WndProc(TMessage &Message) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    TCustomZpComboItemsControl *Combo() const;
    int ViewCount() const;
    int RowHeight(int ViewPos) const;
    void WMVScroll(TMessage &Message);
    void UpdateScrollBarPosition(int ClientSX, int ClientSY);
    void SetBarInfo();
    int RowAt(int Y);
    void UpdateMaxTopIndex();
    // The position of an item in the view list; -1 when it is not shown.
    int ViewPosOf(int Item) const;
    void HighlightMoved(int OldFiltered, int OldIndex);
    // Top moved so that the highlight (brought to the chosen item's row) is within Rows of it.
    int TopShowingHighlight(int Top, int Rows);

    int FAktFilteredIndex = -1;
    int FAktIndex = -1;
    std::unique_ptr<TTimer> FTimer;
    int FLastIndex = 0;
    int FCountToTimeMove = 0;
    int FTopIndex = -1;
    int FMaxTopIndex = 0;
    TZpScrollBarVertical *FVScroll = nullptr;
    TSizeGrip *FSGrip = nullptr;
    bool FVScrollVisible = false;
    bool FSettingBar = false;
};
