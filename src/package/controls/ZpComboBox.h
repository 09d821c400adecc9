#pragma once
// The package's pick-list combo box: an edit with a drop-down button whose panel lists items of a
// TCustomZpComboBoxStrings (ids, icons, colours, indent, tag, hint, disabled flag per item). With
// an edit field the typed text is completed from the first item that begins with it; list-only
// (cboOnlyDropDownList) it has no edit, its face shows the selected item like a list row and
// typed characters search the list. A multi-column mode cuts each item into columns at a
// separator. The painting is in ZpComboBoxPaint.cpp, the panel in ZpComboBoxPanel.cpp, the
// items and columns in ZpComboBoxItems.cpp. It is also the item list that the program's query
// client fills (IZpComboItems).
#include "package/controls/ZpComboItems.h"
#include "package/controls/ZpComboStrings.h"
#include "package/visual/ZpListControl.h"
#include "platform/Collections.h"
#include "platform/Menus.h"
#include "platform/Sets.h"

#include <memory>

class TCustomZpComboBox;
class TCustomZpComboBoxPanel;
class TZpScrollBarVertical;
class TSizeGrip;
class TTimer;
class TStringList;

enum TZpPredefinedComboBoxStyle { ecsZephroStandard, ecsZephroStandardDropDownList };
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

inline const TZpComboBoxOptions cCBOZephroStandard{cboAutoComplete, cboImmediateSelectByMoveInList,
    cboFocusItemOnDropDown, cboTopIndexToBest, cboFocusItemOnEdit, cboSelectBestOnDropDown, cboAnimatedDropDown,
    cboDropDownPanelHeightAuto, cboDropDownPanelWidthAuto};
inline const TZpComboBoxOptions cCBOZephroStandardDropDownList{cboAutoComplete, cboImmediateSelectByMoveInList,
    cboFocusItemOnEdit, cboSelectBestOnDropDown, cboAnimatedDropDown, cboDropDownPanelHeightAuto,
    cboDropDownPanelWidthAuto, cboOnlyDropDownList};
// The options as their 16-bit set value.
std::uint16_t ComboBoxOptionsToInt(TZpComboBoxOptions Options);

using TDrawItemEvent = std::function<void(TObject *Control, int Index, TRect Rect, TOwnerDrawState State)>;
using TDrawColumnEvent = std::function<void(TObject *Sender, int Index, int ColumnIndex, TRect Rect)>;
using TGetBKColor =
    std::function<void(TObject *Sender, TOwnerDrawState State, int Index, TColor &BKColor, TColor &FGColor)>;
using TGetColumnBKColor = std::function<void(TObject *Sender, TOwnerDrawState State, int Index, int ColumnIndex,
    TColor &BKColor, TColor &FGColor)>;

class TCustomZpComboBoxStrings : public TZpComboStrings<TCustomZpComboBox>
{
    ZP_CLASSNAME(TCustomZpComboBoxStrings)
public:
    explicit TCustomZpComboBoxStrings(TCustomZpComboBox *ParentZpComboBox)
        : TZpComboStrings<TCustomZpComboBox>(ParentZpComboBox) {}
};

class TZpMCCBColumns;

class TZpMCCBColumn : public TCollectionItem
{
    ZP_CLASSNAME(TZpMCCBColumn)
public:
    explicit TZpMCCBColumn(TCollection *Collection);

    int Width() const { return FWidth; }
    void SetWidth(int Value);
    int LeftMargin() const { return FLeftMargin; }
    void SetLeftMargin(int Value);
    int RightMargin() const { return FRightMargin; }
    void SetRightMargin(int Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    // This column's part of item ItemIndex of the owner; writing stores the item with Put.
    QString ColumnText(int ItemIndex) const;
    void SetColumnText(int ItemIndex, const QString &Value);
    // The same for the owner's selected item.
    QString ItemColumnText() const;
    void SetItemColumnText(const QString &Value);
    // Copies the width and the margins to another column.
    void AssignTo(TPersistent *Dest) override;

private:
    TCustomZpComboBox *Owner() const;
    void NotifyOwner();

    int FWidth = 50;
    int FLeftMargin = 2;
    int FRightMargin = 2;
    TAlignment FAlignment = taLeftJustify;
    bool FVisible = true;
};

class TZpMCCBColumns : public TCollection
{
    ZP_CLASSNAME(TZpMCCBColumns)
public:
    explicit TZpMCCBColumns(TCustomZpComboBox *Parent);
    TZpMCCBColumn *Add() { return static_cast<TZpMCCBColumn *>(TCollection::Add()); }
    TZpMCCBColumn *Insert(int Index) { return static_cast<TZpMCCBColumn *>(TCollection::Insert(Index)); }
    TZpMCCBColumn *ComboColumn(int Index) const { return static_cast<TZpMCCBColumn *>(Items(Index)); }
    TCustomZpComboBox *ParentComboBox() const { return FParent; }

protected:
    void Notify(TCollectionItem *Item, TCollectionNotification Action) override;

private:
    TCustomZpComboBox *FParent;
};

// Column text of an item: the part between the c-th and (c+1)-th separator.
QString ZpComboColumnText(const QString &Text, int Column, QChar Separator);
// The item text with column c replaced (separators appended as needed).
QString ZpComboSetColumnText(const QString &Text, int Column, QChar Separator, const QString &Value);

constexpr UINT WM_ZPCOMBOCOLUMNSCHANGED = WM_USER + 1;

class TCustomZpComboBox : public TCustomZpComboListControl, public IZpComboItems
{
    ZP_CLASSNAME(TCustomZpComboBox)
public:
    explicit TCustomZpComboBox(TComponent *AOwner);
    ~TCustomZpComboBox() override;

    // ---- value and selection
    int ItemIndex() { return GetItemIndexPrg(); }
    void SetItemIndex(int Value) { SetItemIndexPrg(Value); }
    TCustomZpComboBoxStrings *Items() const { return FItems.get(); }
    TCustomZpComboBoxStrings *ComboItems() const { return FItems.get(); }
    virtual void SetItems(TStrings *NewValue);
    int ItemCount() const { return FItems->Count(); }
    // The user's selection: false when unchanged, refused or disabled.
    bool DoSelectItemIndex(int aItemIndex);
    bool SelectItem(const QString &AnItem, int MinIndex);
    int MoveToItem(const QString &AnItem, bool WasHandMove);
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

    // ---- options and columns
    TZpComboBoxOptions ComboBoxOptions();
    void SetComboBoxOptions(TZpComboBoxOptions Value);
    bool StoredComboBoxOptions();
    TZpPredefinedComboBoxStyle ComboBoxPredefinedStyle() const { return FComboBoxPredefStyle; }
    void SetComboBoxPredefinedStyle(TZpPredefinedComboBoxStyle Value);
    bool OnlyDropDownList() const { return FComboBoxOptions.Contains(cboOnlyDropDownList); }
    TZpMCCBColumns *ComboColumns() const { return FColumns.get(); }
    void SetComboColumns(TZpMCCBColumns *Value);
    int ComboMainColumn() const { return FMainColumn; }
    void SetMainColumn(int Value);
    QString ComboSeparator() const { return QString(FSeparator); }
    QChar Separator() const { return FSeparator; }
    void SetSeparator(const QString &Value);
    unsigned SearchFilterTimeout() const { return FSearchFilterTimeout; }
    void SetSearchFilterTimeout(unsigned Value) { FSearchFilterTimeout = Value; }
    bool ShowIcon() const { return FShowIcon1; }
    void SetShowIcon(bool Value);
    bool ShowIcon2() const { return FShowIcon2; }
    void SetShowIcon2(bool Value);
    int IconIndex() const { return FIcon1Index; }
    void SetIconIndex(int Value);
    int Icon2Index() const { return FIcon2Index; }
    void SetIcon2Index(int Value);
    const QString &FindString() const { return FFindString; }
    void SetFindString(const QString &Value);
    // The words of FindString (none before the first one is set).
    QStringList HiLightStrings() const;
    const QString &Filter() const { return FFilter; }
    const std::vector<int> &FilteredItems() const { return FFilteredItems; }
    int DropDownDestHeight() const { return FDropDownDestHeight; }
    void SetDropDownDestHeight(int Value) { FDropDownDestHeight = Value; }
    bool DroppingDown() const { return FDroppingDown; }
    // The main column's width in a client width (ClientSX when no main column applies).
    int GetComputedMainColumnSize(int ClientSX);
    void UpdateMainColumnSize();
    TCustomZpComboBoxPanel *Panel() const;
    // The animation timer while the panel grows (tests).
    TTimer *DropDownTimer() const { return FDropDownTimer.get(); }

    // ---- painting (ZpComboBoxPaint.cpp)
    virtual void Paint() override;
    virtual void DrawItem(int Index, TRect Rect, TOwnerDrawState State, bool IconOnly);
    TCanvas *GetXCanvas();
    TCanvas *ComboCanvas() { return GetXCanvas(); }
    TCanvas *EditCanvas() { return Canvas(); }
    TCanvas *PanelCanvas();
    void SetUsePanelCanvas(bool Value) { FUsePanelCanvas = Value; }

    // ---- what the items and the panel call
    int &ItemIndexField() { return FItemIndex; }
    void ItemsChanged();
    void ItemsCleared();
    void FilterItems();
    void UpdatePanelAfterFilter();
    void UpdatePanelAfterMove();

    // ---- IZpComboItems
    void Clear() override;
    int Count() const override { return FItems->Count(); }
    QString ItemText(int Index) const override { return FItems->Strings(Index); }
    int AddID(const QString &Item, const Variant &ID) override;
    Variant ItemID(int Index) const override { return FItems->GetID(Index); }
    int GetItemIndexPrg() const override { return FItemIndex; }
    void SetItemIndexPrg(int Index) override { SetItemIndex(Index, false); }
    Variant GetComboID() const override;
    void SetItemTag(int Index, std::int32_t Tag) override { FItems->SetItemTag(Index, Tag); }
    void SetItemDisabled(int Index, bool Disabled) override { FItems->SetItemDisabled(Index, Disabled); }
    void SetItemColor(int Index, std::int32_t Color) override { FItems->SetItemColor(Index, Color); }
    void SetItemIndent(int Index, std::int32_t Indent) override { FItems->SetItemIndent(Index, Indent); }
    void SetItemHint(int Index, const QString &Hint) override { FItems->SetItemHint(Index, Hint); }

    // ---- overrides of the list-combo base and the combo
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
    bool GetIsEditable() override;
    bool GetIsSelectable() override;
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
    TDrawColumnEvent OnDrawColumn;
    TGetBKColor OnGetBackgroundColor;
    TGetColumnBKColor OnGetColumnBackgroundColor;

protected:
    virtual void Select();
    bool CanSelect() { return CanChange(); }
    void Loaded() override;
    void Change() override;
    void ChangeScale(int M, int D) override;
    void Resize() override;
    void Dispatch(TMessage &Message) override;
    bool SpeciallyHandledMouseLButtonDown(TPoint P) override;
    bool SpeciallyHandledMouseLButtonUp(TPoint P) override;
    bool SpeciallyHandledMouseRButtonDown(TPoint P) override;
    bool SpeciallyHandledMouseRButtonUp(TPoint P) override;
    void iWasENChange(bool RealChange);
    bool IsLoadingOrDesigning() const;

private:
    friend class TCustomZpComboBoxPanel;
    void MoveClosed(int Cnt);
    void MoveOpen(int Cnt);
    bool InIconArea(TPoint P);
    void AnimationStep();
    void SetPanelHeight(int Height);
    void PaintItem(TCanvas *C, int Index, TRect R, TOwnerDrawState State, bool IconOnly, TColor DBK, TColor DFG,
        int MainColumnSize);

    std::unique_ptr<TCustomZpComboBoxStrings> FItems;
    std::unique_ptr<TZpMCCBColumns> FColumns;
    std::vector<int> FFilteredItems;
    int FItemIndex = -1;
    int FMainColumn = -1;
    TZpComboBoxOptions FComboBoxOptions = cCBOZephroStandard;
    TZpPredefinedComboBoxStyle FComboBoxPredefStyle = ecsZephroStandard;
    QChar FSeparator = QChar(0x00A6);
    unsigned FSearchFilterTimeout = 500;
    bool FShowIcon1 = false;
    bool FShowIcon2 = false;
    int FIcon1Index = -1;
    int FIcon2Index = -1;
    QString FFilter;
    std::uint32_t FLastTime = 0;
    bool FHideInProgress = false;
    bool FDroppingDown = false;
    bool FUsePanelCanvas = false;
    bool FDontDoSecondarySelectItem = false;
    bool FComboOptionsChanged = false;
    std::unique_ptr<TTimer> FDropDownTimer;
    int FDropDownDestHeight = 0;
    int FDropDownTick = 0;
    std::uint32_t FDropDownStartTime = 0;
    bool FPaintIsBusy = false;
    bool FNotOnlyEditChange = false;
    std::unique_ptr<TStringList> FHiLightStrings;
    QString FFindString;
    int FLoadedItemIndex = -1;
};

class TZpComboBox : public TCustomZpComboBox
{
    ZP_CLASSNAME(TZpComboBox)
public:
    explicit TZpComboBox(TComponent *AOwner) : TCustomZpComboBox(AOwner) {}
};

// The list a combo box drops down: rows of the view list, a highlighted row moved by the keys,
// the mouse and the search, its own scroll bar, the wheel, auto-scrolling while the left button
// is held outside, and a size grip unless both sizes are automatic.
class TCustomZpComboBoxPanel : public TCustomZpComboPanel
{
    ZP_CLASSNAME(TCustomZpComboBoxPanel)
public:
    explicit TCustomZpComboBoxPanel(TComponent *AOwner);
    ~TCustomZpComboBoxPanel() override;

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
    // The wheel forwarded by the combo box: lines for the delta.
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
    TCustomZpComboBox *Combo() const;
    int ViewCount() const;
    void WMVScroll(TMessage &Message);
    void UpdateScrollBarPosition(int ClientSX, int ClientSY);
    void SetBarInfo();
    int RowAt(int Y);
    void UpdateMaxTopIndex();
    // The position of an item in the view list; -1 when it is not shown.
    int ViewPosOf(int Item) const;
    void HighlightMoved(int OldFiltered, int OldIndex);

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
