#pragma once
// The package's pick-list combo box: an edit with a drop-down button whose panel lists items of a
// TCustomZpComboBoxStrings (ids, icons, colours, indent, tag, hint, disabled flag per item). With
// an edit field the typed text is completed from the first item that begins with it; list-only
// (cboOnlyDropDownList) it has no edit, its face shows the selected item like a list row and
// typed characters search the list. A multi-column mode cuts each item into columns at a
// separator. Selection, keys, completion, the panel and the default painter are the shared ones
// of TCustomZpComboItemsControl; the columns and the FindString marks of a row are in
// ZpComboBoxPaint.cpp, the items and columns in ZpComboBoxItems.cpp. It is also the item list
// that the program's query client fills (IZpComboItems).
#include "package/controls/ZpComboItems.h"
#include "package/controls/ZpComboItemsControl.h"
#include "platform/Collections.h"

#include <memory>

class TCustomZpComboBox;
class TCustomZpComboBoxPanel;
class TStringList;

enum TZpPredefinedComboBoxStyle { ecsZephroStandard, ecsZephroStandardDropDownList };

inline const TZpComboBoxOptions cCBOZephroStandard{cboAutoComplete, cboImmediateSelectByMoveInList,
    cboFocusItemOnDropDown, cboTopIndexToBest, cboFocusItemOnEdit, cboSelectBestOnDropDown, cboAnimatedDropDown,
    cboDropDownPanelHeightAuto, cboDropDownPanelWidthAuto};
inline const TZpComboBoxOptions cCBOZephroStandardDropDownList{cboAutoComplete, cboImmediateSelectByMoveInList,
    cboFocusItemOnEdit, cboSelectBestOnDropDown, cboAnimatedDropDown, cboDropDownPanelHeightAuto,
    cboDropDownPanelWidthAuto, cboOnlyDropDownList};
// The options as their 16-bit set value.
std::uint16_t ComboBoxOptionsToInt(TZpComboBoxOptions Options);

using TDrawColumnEvent = std::function<void(TObject *Sender, int Index, int ColumnIndex, TRect Rect)>;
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

class TCustomZpComboBox : public TCustomZpComboItemsControl, public IZpComboItems
{
    ZP_CLASSNAME(TCustomZpComboBox)
public:
    explicit TCustomZpComboBox(TComponent *AOwner);
    ~TCustomZpComboBox() override;

    TCustomZpComboBoxStrings *Items() const { return static_cast<TCustomZpComboBoxStrings *>(ComboStrings()); }
    TCustomZpComboBoxStrings *ComboItems() const { return Items(); }
    Variant GetComboID() const override { return GetComboIDValue(); }

    // ---- options and columns
    bool StoredComboBoxOptions();
    void SetComboBoxOptions(TZpComboBoxOptions Value) override;
    TZpPredefinedComboBoxStyle ComboBoxPredefinedStyle() const { return FComboBoxPredefStyle; }
    void SetComboBoxPredefinedStyle(TZpPredefinedComboBoxStyle Value);
    bool OnlyDropDownList() const override { return FComboBoxOptions.Contains(cboOnlyDropDownList); }
    TZpMCCBColumns *ComboColumns() const { return FColumns.get(); }
    void SetComboColumns(TZpMCCBColumns *Value);
    int ComboMainColumn() const { return FMainColumn; }
    void SetMainColumn(int Value);
    QString ComboSeparator() const { return QString(FSeparator); }
    QChar Separator() const { return FSeparator; }
    void SetSeparator(const QString &Value);
    unsigned SearchFilterTimeout() const { return FSearchFilterTimeout; }
    void SetSearchFilterTimeout(unsigned Value) { FSearchFilterTimeout = Value; }
    const QString &FindString() const { return FFindString; }
    void SetFindString(const QString &Value);
    // The words of FindString (none before the first one is set).
    QStringList HiLightStrings() const;
    // The main column's width in a client width (ClientSX when no main column applies).
    int GetComputedMainColumnSize(int ClientSX);
    void UpdateMainColumnSize();
    TCustomZpComboBoxPanel *Panel() const;

    void DrawItem(int Index, TRect Rect, TOwnerDrawState State, bool IconOnly) override;

    // ---- IZpComboItems
    void Clear() override { TCustomZpComboItemsControl::Clear(); }
    int Count() const override { return ItemCount(); }
    QString ItemText(int Index) const override { return ComboStrings()->Strings(Index); }
    int AddID(const QString &Item, const Variant &ID) override { return AddIDItem(Item, ID); }
    Variant ItemID(int Index) const override { return ComboStrings()->GetID(Index); }
    int GetItemIndexPrg() const override { return FItemIndex; }
    void SetItemIndexPrg(int Index) override { TCustomZpComboItemsControl::SetItemIndex(Index, false); }
    void SetItemTag(int Index, std::int32_t Tag) override { ComboStrings()->SetItemTag(Index, Tag); }
    void SetItemDisabled(int Index, bool Disabled) override { ComboStrings()->SetItemDisabled(Index, Disabled); }
    void SetItemColor(int Index, std::int32_t Color) override { ComboStrings()->SetItemColor(Index, Color); }
    void SetItemIndent(int Index, std::int32_t Indent) override { ComboStrings()->SetItemIndent(Index, Indent); }
    void SetItemHint(int Index, const QString &Hint) override { ComboStrings()->SetItemHint(Index, Hint); }

    bool GetIsEditable() override;
    bool GetIsSelectable() override;

    TDrawColumnEvent OnDrawColumn;
    TGetColumnBKColor OnGetColumnBackgroundColor;

protected:
    void ChangeScale(int M, int D) override;
    void Resize() override;
    void Dispatch(TMessage &Message) override;
    bool KeyPressWithoutEdit(QChar &Key) override;
    void DrawItemText(TCanvas *C, int Index, TRect R, TOwnerDrawState State, const QString &Text, TColor DBK,
        TColor DFG) override;
    TZpComboBoxOptions NormalisedOptions(TZpComboBoxOptions Value) override;
    void ComboOptionsChanged() override;

private:
    std::unique_ptr<TZpMCCBColumns> FColumns;
    int FMainColumn = -1;
    int FDrawMainColumnSize = 0;
    TZpPredefinedComboBoxStyle FComboBoxPredefStyle = ecsZephroStandard;
    QChar FSeparator = QChar(0x00A6);
    unsigned FSearchFilterTimeout = 500;
    std::uint32_t FLastTime = 0;
    bool FComboOptionsChanged = false;
    std::unique_ptr<TStringList> FHiLightStrings;
    QString FFindString;
};

class TZpComboBox : public TCustomZpComboBox
{
    ZP_CLASSNAME(TZpComboBox)
public:
    explicit TZpComboBox(TComponent *AOwner) : TCustomZpComboBox(AOwner) {}
};

// The list a combo box drops down (the shared panel, every row ItemHeight high).
class TCustomZpComboBoxPanel : public TCustomZpComboItemsPanel
{
    ZP_CLASSNAME(TCustomZpComboBoxPanel)
public:
    explicit TCustomZpComboBoxPanel(TComponent *AOwner) : TCustomZpComboItemsPanel(AOwner) {}
};
