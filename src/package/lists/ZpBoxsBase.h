#pragma once
// The picker boxes: list boxes and combo boxes that fill themselves with one kind of graphic
// value (colours, screen fonts, brush styles, pen styles, pen widths, the images of an image
// list) and draw each row as a sample of it. A row is a text with a value: the list box keeps the
// value as the row's item data, the combo box as the item's id. Each kind is written once, over
// either base (TZpBoxKind*), and gets its two class names below.
#include "package/controls/ZpComboBox.h"
#include "package/lists/ZpListBox.h"
#include "package/visual/ZpImageList.h"

#include <QString>

#include <cstdint>
#include <vector>

class TCanvas;
class TZpWinControl;

struct TZpBoxRow
{
    QString Text;
    std::int32_t Value = 0;
};
using TZpBoxRows = std::vector<TZpBoxRow>;

// The fill tables: nothing for a nil list, which is emptied before the rows go in.
void FillStListColorTo(TZpBoxRows *List);
void FillStListFillStyleTo(TZpBoxRows *List);
void FillStListPenStyleTo(TZpBoxRows *List);
void FillStListPenWidthTo(TZpBoxRows *List);
// One row per font family of the screen: the value is the font type (4 scalable, 1 bitmap) with
// the character set in the second byte (2 for symbol fonts).
void GetAllInstalledScreenFonts(TZpBoxRows *List);

// Row samples; offsets are 96-DPI pixels scaled to Control's DPI. IsRow false only clears Rect.
void DrawItemColorTo(TZpWinControl *Control, TCanvas *C, const TRect &Rect, bool IsRow, const QString &Text,
    std::int32_t Value);
void DrawItemFillStyleTo(TZpWinControl *Control, TCanvas *C, const TRect &Rect, bool IsRow, const QString &Text,
    std::int32_t Value);
void DrawItemPenStyleTo(TZpWinControl *Control, TCanvas *C, const TRect &Rect, bool IsRow, const QString &Text,
    std::int32_t Value);
void DrawItemPenWidthTo(TZpWinControl *Control, TCanvas *C, const TRect &Rect, bool IsRow, const QString &Text,
    std::int32_t Value);
void DrawItemFontTo(TZpWinControl *Control, TCanvas *C, const TRect &Rect, bool IsRow, const QString &Text,
    std::int32_t Value);
void DrawItemImageTo(TZpWinControl *Control, TCanvas *C, const TRect &Rect, bool IsRow, const QString &Text,
    std::int32_t Value, TZpImageList *Images);

// ---- the two bases: rows, auto-fill and the kind's drawing hook

// What both bases do alike over their own four row primitives (BoxAdd, BoxValue, BoxSetIndex,
// BoxClear). KeepIndex: a new window keeps the selected row (the combo) or starts on row 0.
template <class TControlBase, bool KeepIndex>
class TZpBoxBase : public TControlBase
{
public:
    explicit TZpBoxBase(TComponent *AOwner) : TControlBase(AOwner) {}
    virtual void FillStList() {}
    bool AutoFill() const { return FAutoFill; }
    void SetAutoFill(bool Value)
    {
        if (FAutoFill == Value)
            return;
        FAutoFill = Value;
        if (Value)
            FillStList();
        else
            BoxClear();
    }
    // A window made before the kind existed (in the base's constructor) gets its rows now.
    void FillIfWindowExists()
    {
        if (this->HandleAllocated() && FAutoFill)
            FillStList();
    }

    // ---- rows as the kinds see them
    int BoxCount() { return this->GetCount(); }
    QString BoxText(int Index) { return this->Items()->Strings(Index); }
    int BoxIndex() { return this->GetItemIndex(); }
    virtual std::int32_t BoxValue(int Index) = 0;
    virtual void BoxSetIndex(int Index) = 0;
    virtual void BoxAdd(const QString &Text, std::int32_t Value) = 0;
    virtual void BoxClear() = 0;
    // Clears, adds the rows and selects row 0.
    void BoxFill(const TZpBoxRows &Rows)
    {
        this->Items()->BeginUpdate();
        BoxClear();
        for (const TZpBoxRow &R : Rows)
            BoxAdd(R.Text, R.Value);
        this->Items()->EndUpdate();
        BoxSetIndex(0);
    }
    // The first row of the value (of the text); nothing when there is none.
    void BoxSelectValue(std::int32_t Value)
    {
        for (int i = 0; i < BoxCount(); ++i)
            if (BoxValue(i) == Value) {
                BoxSetIndex(i);
                return;
            }
    }
    void BoxSelectText(const QString &Text)
    {
        const int i = this->Items()->IndexOf(Text);
        if (i >= 0)
            BoxSetIndex(i);
    }

protected:
    void Loaded() override
    {
        TControlBase::Loaded();
        // Rows stored with the form are never kept.
        BoxClear();
        if (FAutoFill)
            FillStList();
    }
    void CreateWnd() override
    {
        TControlBase::CreateWnd();
        if (!FAutoFill)
            return;
        const int Kept = BoxIndex();
        FillStList();
        if (KeepIndex && Kept >= 0 && Kept < BoxCount())
            BoxSetIndex(Kept);
    }
    virtual void DrawRow(TCanvas *, int, const TRect &) {}

private:
    bool FAutoFill = true;
};

// The list base keeps a row's value as its item data.
class TCustomZpBoxListBox : public TZpBoxBase<TCustomZpListBox, false>
{
    ZP_CLASSNAME(TCustomZpBoxListBox)
public:
    explicit TCustomZpBoxListBox(TComponent *AOwner);
    std::int32_t BoxValue(int Index) override { return std::int32_t(GetItemData(Index)); }
    void BoxSetIndex(int Index) override { SetItemIndex(Index); }
    void BoxAdd(const QString &Text, std::int32_t Value) override;
    void BoxClear() override { Clear(); }

protected:
    void DrawItem(int Index, const TRect &Rect, TOwnerDrawState State) override;
};

// The combo base keeps a row's value as the item's id and selects by the program's path.
class TCustomZpBoxComboBox : public TZpBoxBase<TCustomZpComboBox, true>
{
    ZP_CLASSNAME(TCustomZpBoxComboBox)
public:
    explicit TCustomZpBoxComboBox(TComponent *AOwner);
    std::int32_t BoxValue(int Index) override { return ItemID(Index).AsInteger(); }
    void BoxSetIndex(int Index) override { SetItemIndexPrg(Index); }
    void BoxAdd(const QString &Text, std::int32_t Value) override { AddID(Text, Variant(Value)); }
    void BoxClear() override { Items()->Clear(); }
    void DrawItem(int Index, TRect Rect, TOwnerDrawState State, bool IconOnly) override;
};

// ---- the kinds, over either base

template <class TBase>
class TZpBoxKindColor : public TBase
{
public:
    explicit TZpBoxKindColor(TComponent *AOwner) : TBase(AOwner) { this->FillIfWindowExists(); }
    TColor SelColor()
    {
        const int i = this->BoxIndex();
        return i >= 0 && i < this->BoxCount() ? TColor(this->BoxValue(i)) : clBlack;
    }
    void SetSelColor(TColor Value) { this->BoxSelectValue(std::int32_t(Value)); }
    void InsertItem(const QString &Name, TColor Color) { this->BoxAdd(Name, std::int32_t(Color)); }
    void FillStList() override
    {
        TZpBoxRows Rows;
        FillStListColorTo(&Rows);
        this->BoxFill(Rows);
    }

protected:
    void DrawRow(TCanvas *C, int Index, const TRect &R) override
    {
        const bool IsRow = Index >= 0 && Index < this->BoxCount();
        DrawItemColorTo(this, C, R, IsRow, IsRow ? this->BoxText(Index) : QString(), IsRow ? this->BoxValue(Index) : 0);
    }
};

// A kind whose selected value is the row value as an enumeration (fill, pen style, pen width).
template <class TBase, typename TValue, TValue Default, void (*Fill)(TZpBoxRows *),
    void (*Draw)(TZpWinControl *, TCanvas *, const TRect &, bool, const QString &, std::int32_t)>
class TZpBoxKindValue : public TBase
{
public:
    explicit TZpBoxKindValue(TComponent *AOwner) : TBase(AOwner) { this->FillIfWindowExists(); }
    TValue SelValue()
    {
        const int i = this->BoxIndex();
        return i >= 0 && i < this->BoxCount() ? TValue(this->BoxValue(i)) : Default;
    }
    void SetSelValue(TValue Value) { this->BoxSelectValue(std::int32_t(Value)); }
    void FillStList() override
    {
        TZpBoxRows Rows;
        Fill(&Rows);
        this->BoxFill(Rows);
    }

protected:
    void DrawRow(TCanvas *C, int Index, const TRect &R) override
    {
        const bool IsRow = Index >= 0 && Index < this->BoxCount();
        Draw(this, C, R, IsRow, IsRow ? this->BoxText(Index) : QString(), IsRow ? this->BoxValue(Index) : 0);
    }
};

template <class TBase>
class TZpBoxKindFont : public TBase
{
public:
    explicit TZpBoxKindFont(TComponent *AOwner) : TBase(AOwner) { this->FillIfWindowExists(); }
    QString SelFont()
    {
        const int i = this->BoxIndex();
        return i >= 0 && i < this->BoxCount() ? this->BoxText(i) : QString();
    }
    void SetSelFont(const QString &Value) { this->BoxSelectText(Value); }
    void FillStList() override
    {
        TZpBoxRows Rows;
        GetAllInstalledScreenFonts(&Rows);
        this->BoxFill(Rows);
    }

protected:
    void DrawRow(TCanvas *C, int Index, const TRect &R) override
    {
        const bool IsRow = Index >= 0 && Index < this->BoxCount();
        DrawItemFontTo(this, C, R, IsRow, IsRow ? this->BoxText(Index) : QString(), IsRow ? this->BoxValue(Index) : 0);
    }
};

// The image kinds: one row per image of ImageList, or of the core list of the control's type.
template <class TBase>
class TZpBoxKindImage : public TBase
{
public:
    explicit TZpBoxKindImage(TComponent *AOwner) : TBase(AOwner) { this->FillIfWindowExists(); }
    ~TZpBoxKindImage() override { SetImageListQuiet(nullptr); }

    TZpImageList *ImageList() const { return FImageList; }
    void SetImageList(TZpImageList *Value)
    {
        SetImageListQuiet(Value);
        TZpImageList *Source = Images();
        if (Source) {
            if (this->AutoFill())
                FillStList();
            this->SetItemHeight(Source->Height());
        } else
            this->BoxClear();
        this->Invalidate();
    }
    // The list the rows come from: ImageList, else the core list of the control's type.
    TZpImageList *Images() { return FImageList ? FImageList : this->GetCoreZpImageList(this->ImageListForControlType()); }
    void FillStList() override
    {
        TZpBoxRows Rows;
        if (TZpImageList *Source = Images()) {
            if (ShowNoImageRow())
                Rows.push_back({QStringLiteral("-1"), -1});
            for (int i = 0; i < Source->Count(); ++i)
                Rows.push_back({QString::number(i), i});
        }
        this->BoxFill(Rows);
    }

protected:
    virtual bool ShowNoImageRow() const { return false; }
    void Notification(TComponent *AComponent, TOperation Operation) override
    {
        TBase::Notification(AComponent, Operation);
        if (Operation == opRemove && AComponent == FImageList) {
            FImageList = nullptr;
            this->Invalidate();
        }
    }
    void DrawRow(TCanvas *C, int Index, const TRect &R) override
    {
        const bool IsRow = Index >= 0 && Index < this->BoxCount();
        DrawItemImageTo(this, C, R, IsRow, IsRow ? this->BoxText(Index) : QString(), IsRow ? this->BoxValue(Index) : 0,
            Images());
    }

private:
    void SetImageListQuiet(TZpImageList *Value)
    {
        if (FImageList == Value)
            return;
        if (FImageList)
            FImageList->RemoveFreeNotification(this);
        FImageList = Value;
        if (FImageList)
            FImageList->FreeNotification(this);
    }

    TZpImageList *FImageList = nullptr;
};

// The value kinds with their own names for the selected value.
template <class TBase>
class TZpBoxKindFillStyle
    : public TZpBoxKindValue<TBase, TBrushStyle, bsSolid, FillStListFillStyleTo, DrawItemFillStyleTo>
{
public:
    using TZpBoxKindValue<TBase, TBrushStyle, bsSolid, FillStListFillStyleTo, DrawItemFillStyleTo>::TZpBoxKindValue;
    TBrushStyle SelFillStyle() { return this->SelValue(); }
    void SetSelFillStyle(TBrushStyle Value) { this->SetSelValue(Value); }
};

template <class TBase>
class TZpBoxKindPenStyle : public TZpBoxKindValue<TBase, TPenStyle, psSolid, FillStListPenStyleTo, DrawItemPenStyleTo>
{
public:
    using TZpBoxKindValue<TBase, TPenStyle, psSolid, FillStListPenStyleTo, DrawItemPenStyleTo>::TZpBoxKindValue;
    TPenStyle SelPenStyle() { return this->SelValue(); }
    void SetSelPenStyle(TPenStyle Value) { this->SetSelValue(Value); }
};

template <class TBase>
class TZpBoxKindPenWidth : public TZpBoxKindValue<TBase, int, 1, FillStListPenWidthTo, DrawItemPenWidthTo>
{
public:
    using TZpBoxKindValue<TBase, int, 1, FillStListPenWidthTo, DrawItemPenWidthTo>::TZpBoxKindValue;
    int SelPenWidth() { return this->SelValue(); }
    void SetSelPenWidth(int Value) { this->SetSelValue(Value); }
};

// A class of its own name over a kind (or a kind's class), adding nothing.
#define ZP_BOX_CLASS(Name, Kind)                                                                                       \
    class Name : public Kind                                                                                           \
    {                                                                                                                  \
        ZP_CLASSNAME(Name)                                                                                             \
    public:                                                                                                            \
        explicit Name(TComponent *AOwner) : Kind(AOwner) {}                                                            \
    };

// ---- the list kinds

ZP_BOX_CLASS(TCustomZpColorListBox, TZpBoxKindColor<TCustomZpBoxListBox>)
ZP_BOX_CLASS(TCustomZpFontListBox, TZpBoxKindFont<TCustomZpBoxListBox>)
ZP_BOX_CLASS(TCustomZpFillStyleListBox, TZpBoxKindFillStyle<TCustomZpBoxListBox>)
ZP_BOX_CLASS(TCustomZpPenStyleListBox, TZpBoxKindPenStyle<TCustomZpBoxListBox>)
ZP_BOX_CLASS(TCustomZpPenWidthListBox, TZpBoxKindPenWidth<TCustomZpBoxListBox>)

class TCustomZpImgListListBox : public TZpBoxKindImage<TCustomZpBoxListBox>
{
    ZP_CLASSNAME(TCustomZpImgListListBox)
public:
    using TZpBoxKindImage::TZpBoxKindImage;
    int ImageIndex() { return BoxIndex(); }
    void SetImageIndex(int Value) { BoxSetIndex(Value); }
};

// ---- the combo kinds

ZP_BOX_CLASS(TCustomZpColorComboBox, TZpBoxKindColor<TCustomZpBoxComboBox>)
ZP_BOX_CLASS(TCustomZpFontComboBox, TZpBoxKindFont<TCustomZpBoxComboBox>)
ZP_BOX_CLASS(TCustomZpFillStyleComboBox, TZpBoxKindFillStyle<TCustomZpBoxComboBox>)
ZP_BOX_CLASS(TCustomZpPenStyleComboBox, TZpBoxKindPenStyle<TCustomZpBoxComboBox>)
ZP_BOX_CLASS(TCustomZpPenWidthComboBox, TZpBoxKindPenWidth<TCustomZpBoxComboBox>)

class TCustomZpImgListComboBox : public TZpBoxKindImage<TCustomZpBoxComboBox>
{
    ZP_CLASSNAME(TCustomZpImgListComboBox)
public:
    using TZpBoxKindImage::TZpBoxKindImage;
    // With the no-image row first, image i is row i + 1 and row 0 stands for -1.
    int ImageIndex() { return FShowNoImageItem ? BoxIndex() - 1 : BoxIndex(); }
    void SetImageIndex(int Value) { BoxSetIndex(FShowNoImageItem ? Value + 1 : Value); }
    Variant ImageIndexAsVariant();
    void SetImageIndexAsVariant(const Variant &Value);
    bool ShowNoImageItem() const { return FShowNoImageItem; }
    void SetShowNoImageItem(bool Value);
    bool IsEmpty() override;
    void SetEmpty(bool Value) override;

protected:
    bool ShowNoImageRow() const override { return FShowNoImageItem; }

private:
    bool FShowNoImageItem = false;
};

// ---- the helpers that publish each kind's properties (no code of their own)

ZP_BOX_CLASS(THelperCustomZpColorListBox, TCustomZpColorListBox)
ZP_BOX_CLASS(THelperCustomZpFontListBox, TCustomZpFontListBox)
ZP_BOX_CLASS(THelperCustomZpFillStyleListBox, TCustomZpFillStyleListBox)
ZP_BOX_CLASS(THelperCustomZpPenStyleListBox, TCustomZpPenStyleListBox)
ZP_BOX_CLASS(THelperCustomZpPenWidthListBox, TCustomZpPenWidthListBox)
ZP_BOX_CLASS(THelperCustomZpImgListListBox, TCustomZpImgListListBox)
ZP_BOX_CLASS(THelperCustomZpColorComboBox, TCustomZpColorComboBox)
ZP_BOX_CLASS(THelperCustomZpFontComboBox, TCustomZpFontComboBox)
ZP_BOX_CLASS(THelperCustomZpFillStyleComboBox, TCustomZpFillStyleComboBox)
ZP_BOX_CLASS(THelperCustomZpPenStyleComboBox, TCustomZpPenStyleComboBox)
ZP_BOX_CLASS(THelperCustomZpPenWidthComboBox, TCustomZpPenWidthComboBox)
ZP_BOX_CLASS(THelperCustomZpImgListComboBox, TCustomZpImgListComboBox)
