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

class TCustomZpBoxListBox : public TCustomZpListBox
{
    ZP_CLASSNAME(TCustomZpBoxListBox)
public:
    explicit TCustomZpBoxListBox(TComponent *AOwner);
    virtual void FillStList() {}
    bool AutoFill() const { return FAutoFill; }
    void SetAutoFill(bool Value);
    // A window made before the kind existed (in the base's constructor) gets its rows now.
    void FillIfWindowExists()
    {
        if (HandleAllocated() && FAutoFill)
            FillStList();
    }

    // ---- rows as the kinds see them
    int BoxCount() { return GetCount(); }
    QString BoxText(int Index);
    std::int32_t BoxValue(int Index);
    int BoxIndex() { return GetItemIndex(); }
    void BoxSetIndex(int Index) { SetItemIndex(Index); }
    void BoxAdd(const QString &Text, std::int32_t Value);
    void BoxClear() { Clear(); }
    // Clears, adds the rows and selects row 0.
    void BoxFill(const TZpBoxRows &Rows);
    void BoxSelectValue(std::int32_t Value);
    void BoxSelectText(const QString &Text);

protected:
    void Loaded() override;
    void CreateWnd() override;
    void DrawItem(int Index, const TRect &Rect, TOwnerDrawState State) override;
    virtual void DrawRow(TCanvas *, int, const TRect &) {}

private:
    bool FAutoFill = true;
};

class TCustomZpBoxComboBox : public TCustomZpComboBox
{
    ZP_CLASSNAME(TCustomZpBoxComboBox)
public:
    explicit TCustomZpBoxComboBox(TComponent *AOwner);
    virtual void FillStList() {}
    bool AutoFill() const { return FAutoFill; }
    void SetAutoFill(bool Value);
    // A window made before the kind existed (in the base's constructor) gets its rows now.
    void FillIfWindowExists()
    {
        if (HandleAllocated() && FAutoFill)
            FillStList();
    }

    int BoxCount() { return GetCount(); }
    QString BoxText(int Index);
    std::int32_t BoxValue(int Index);
    int BoxIndex() { return GetItemIndex(); }
    void BoxSetIndex(int Index) { SetItemIndexPrg(Index); }
    void BoxAdd(const QString &Text, std::int32_t Value);
    void BoxClear() { Items()->Clear(); }
    void BoxFill(const TZpBoxRows &Rows);
    void BoxSelectValue(std::int32_t Value);
    void BoxSelectText(const QString &Text);

    void DrawItem(int Index, TRect Rect, TOwnerDrawState State, bool IconOnly) override;

protected:
    void Loaded() override;
    void CreateWnd() override;
    virtual void DrawRow(TCanvas *, int, const TRect &) {}

private:
    bool FAutoFill = true;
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

// ---- the list kinds

class TCustomZpColorListBox : public TZpBoxKindColor<TCustomZpBoxListBox>
{
    ZP_CLASSNAME(TCustomZpColorListBox)
public:
    using TZpBoxKindColor::TZpBoxKindColor;
};

class TCustomZpFontListBox : public TZpBoxKindFont<TCustomZpBoxListBox>
{
    ZP_CLASSNAME(TCustomZpFontListBox)
public:
    using TZpBoxKindFont::TZpBoxKindFont;
};

using TZpBoxFillStyleList = TZpBoxKindValue<TCustomZpBoxListBox, TBrushStyle, bsSolid, FillStListFillStyleTo,
    DrawItemFillStyleTo>;
class TCustomZpFillStyleListBox : public TZpBoxFillStyleList
{
    ZP_CLASSNAME(TCustomZpFillStyleListBox)
public:
    using TZpBoxFillStyleList::TZpBoxFillStyleList;
    TBrushStyle SelFillStyle() { return SelValue(); }
    void SetSelFillStyle(TBrushStyle Value) { SetSelValue(Value); }
};

using TZpBoxPenStyleList = TZpBoxKindValue<TCustomZpBoxListBox, TPenStyle, psSolid, FillStListPenStyleTo,
    DrawItemPenStyleTo>;
class TCustomZpPenStyleListBox : public TZpBoxPenStyleList
{
    ZP_CLASSNAME(TCustomZpPenStyleListBox)
public:
    using TZpBoxPenStyleList::TZpBoxPenStyleList;
    TPenStyle SelPenStyle() { return SelValue(); }
    void SetSelPenStyle(TPenStyle Value) { SetSelValue(Value); }
};

using TZpBoxPenWidthList = TZpBoxKindValue<TCustomZpBoxListBox, int, 1, FillStListPenWidthTo, DrawItemPenWidthTo>;
class TCustomZpPenWidthListBox : public TZpBoxPenWidthList
{
    ZP_CLASSNAME(TCustomZpPenWidthListBox)
public:
    using TZpBoxPenWidthList::TZpBoxPenWidthList;
    int SelPenWidth() { return SelValue(); }
    void SetSelPenWidth(int Value) { SetSelValue(Value); }
};

class TCustomZpImgListListBox : public TZpBoxKindImage<TCustomZpBoxListBox>
{
    ZP_CLASSNAME(TCustomZpImgListListBox)
public:
    using TZpBoxKindImage::TZpBoxKindImage;
    int ImageIndex() { return BoxIndex(); }
    void SetImageIndex(int Value) { BoxSetIndex(Value); }
};

// ---- the combo kinds

class TCustomZpColorComboBox : public TZpBoxKindColor<TCustomZpBoxComboBox>
{
    ZP_CLASSNAME(TCustomZpColorComboBox)
public:
    using TZpBoxKindColor::TZpBoxKindColor;
};

class TCustomZpFontComboBox : public TZpBoxKindFont<TCustomZpBoxComboBox>
{
    ZP_CLASSNAME(TCustomZpFontComboBox)
public:
    using TZpBoxKindFont::TZpBoxKindFont;
};

using TZpBoxFillStyleCombo = TZpBoxKindValue<TCustomZpBoxComboBox, TBrushStyle, bsSolid, FillStListFillStyleTo,
    DrawItemFillStyleTo>;
class TCustomZpFillStyleComboBox : public TZpBoxFillStyleCombo
{
    ZP_CLASSNAME(TCustomZpFillStyleComboBox)
public:
    using TZpBoxFillStyleCombo::TZpBoxFillStyleCombo;
    TBrushStyle SelFillStyle() { return SelValue(); }
    void SetSelFillStyle(TBrushStyle Value) { SetSelValue(Value); }
};

using TZpBoxPenStyleCombo = TZpBoxKindValue<TCustomZpBoxComboBox, TPenStyle, psSolid, FillStListPenStyleTo,
    DrawItemPenStyleTo>;
class TCustomZpPenStyleComboBox : public TZpBoxPenStyleCombo
{
    ZP_CLASSNAME(TCustomZpPenStyleComboBox)
public:
    using TZpBoxPenStyleCombo::TZpBoxPenStyleCombo;
    TPenStyle SelPenStyle() { return SelValue(); }
    void SetSelPenStyle(TPenStyle Value) { SetSelValue(Value); }
};

using TZpBoxPenWidthCombo = TZpBoxKindValue<TCustomZpBoxComboBox, int, 1, FillStListPenWidthTo, DrawItemPenWidthTo>;
class TCustomZpPenWidthComboBox : public TZpBoxPenWidthCombo
{
    ZP_CLASSNAME(TCustomZpPenWidthComboBox)
public:
    using TZpBoxPenWidthCombo::TZpBoxPenWidthCombo;
    int SelPenWidth() { return SelValue(); }
    void SetSelPenWidth(int Value) { SetSelValue(Value); }
};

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

#define ZP_BOX_HELPER(Helper, Kind)                                                                                    \
    class Helper : public Kind                                                                                         \
    {                                                                                                                  \
        ZP_CLASSNAME(Helper)                                                                                           \
    public:                                                                                                            \
        using Kind::Kind;                                                                                              \
    };
ZP_BOX_HELPER(THelperCustomZpColorListBox, TCustomZpColorListBox)
ZP_BOX_HELPER(THelperCustomZpFontListBox, TCustomZpFontListBox)
ZP_BOX_HELPER(THelperCustomZpFillStyleListBox, TCustomZpFillStyleListBox)
ZP_BOX_HELPER(THelperCustomZpPenStyleListBox, TCustomZpPenStyleListBox)
ZP_BOX_HELPER(THelperCustomZpPenWidthListBox, TCustomZpPenWidthListBox)
ZP_BOX_HELPER(THelperCustomZpImgListListBox, TCustomZpImgListListBox)
ZP_BOX_HELPER(THelperCustomZpColorComboBox, TCustomZpColorComboBox)
ZP_BOX_HELPER(THelperCustomZpFontComboBox, TCustomZpFontComboBox)
ZP_BOX_HELPER(THelperCustomZpFillStyleComboBox, TCustomZpFillStyleComboBox)
ZP_BOX_HELPER(THelperCustomZpPenStyleComboBox, TCustomZpPenStyleComboBox)
ZP_BOX_HELPER(THelperCustomZpPenWidthComboBox, TCustomZpPenWidthComboBox)
ZP_BOX_HELPER(THelperCustomZpImgListComboBox, TCustomZpImgListComboBox)
