#pragma once
// The style stack of the markup decoder: every open tag is an item; the effective style is what
// the items, applied in the order they were opened, make of the initial font. The stack recomputes
// from the earliest item whose contribution changed and carries block margins and list numbers.
// Also the name tables of the markup (colours, bullets).
#include "platform/Graphics.h"
#include "platform/StringList.h"

#include <QString>

#include <cstdint>

// Colour value of FONT items meaning "colour unchanged".
constexpr TColor cHxColorUnchanged = 0x1FFFFFFF;

struct TStyleInfoRec
{
    QString FontName;
    int FontHeight = 0;
    TColor FontColor = 0;
    TFontStyles FontStyle;
    int ListLevel = 0;
    int ListCharNum = 0; // a bullet's character code, or the negated item number of an ordered list
    double ListCharNumRelFontSize = 1.0;
    int SubSupYOffs = 0; // pixels, positive downwards
    int FontBaseHeight = 0;
    QString URLStr;
    int CharToAdd = 0;
    double MarginTopQEM = 0; // pending top margin, EM
    double MarginBottomEM = 0;
    uint8_t ImgListIndex = 1;
    bool Strike = false;
};

class TStyleStack;
class TStyleStackItem;
struct TStringObjectListItem;

class TStringObjectList
{
public:
    TStringObjectList();
    ~TStringObjectList();
    TStringObjectList(const TStringObjectList &) = delete;
    TStringObjectList &operator=(const TStringObjectList &) = delete;

    void Clear();
    void AddObject(const QString &Name, TStyleStackItem *Obj); // takes ownership
    bool GotoFirst();
    bool GotoLast();
    bool GotoPrev();
    bool GotoNext();
    bool PrevIsFirst() const;
    bool NextIsLast() const;
    bool AktIsFirst() const;
    bool AktIsLast() const;
    // Unlinks the current record; it stays current (its neighbours still reachable) and is freed
    // at the next call.
    void DeleteAkt();
    void AktSaveMinimalPosition();
    void XSaveMinimalPosition(TStringObjectListItem *NewPos);
    bool GotoSavedMinimalPosition();
    void ResetSavedMinimalPosition();
    bool HasSavedMinimalPosition() const { return FMinPos != nullptr; }
    QString GetAktName() const;
    TStyleStackItem *GetAktObj() const;
    TStyleStackItem *AktObj() const { return GetAktObj(); }
    int Count() const;

private:
    void DisposePending();
    void RenumberSingle();

    TStringObjectListItem *FFirst = nullptr;
    TStringObjectListItem *FLast = nullptr;
    TStringObjectListItem *FAkt = nullptr;
    TStringObjectListItem *FToDelete = nullptr;
    int64_t FPosIndex;
    int64_t FMinPosIndex;
    TStringObjectListItem *FMinPos = nullptr;
};

class TStyleStackItem
{
public:
    explicit TStyleStackItem(TStyleStack *aOwner) : FOwner(aOwner) {}
    virtual ~TStyleStackItem() = default;

    virtual void UpdateStyle(TColor AnchorColor, TStyleInfoRec &StyleInfoRec) = 0;
    virtual bool TopMarginWasUsed(bool DoIvalidate);
    virtual bool GoToNextItemNumber();

    void MakeTempInvalid();
    void SetLastMarginBottomIdx(int NewValue);
    int LastMarginBottomIdx() const { return FLastMarginBottomIdx; }

    TStyleStack *FOwner;
    bool FTopMarginWasUsed = false;
    int FLastMarginBottomIdx = -2; // -2 no bottom margin; -1 not yet given; else 1-based display index
    TStringObjectListItem *FListHolder = nullptr;
    bool FTempIsOK = false;
    TStyleInfoRec FTempStyleInfoRec;

protected:
    void BlockMargins(TStyleInfoRec &Rec, double m);
    bool MarginTopMarginWasUsed(bool DoIvalidate);
};

class TStyleStackItemInitialState : public TStyleStackItem
{
public:
    TStyleStackItemInitialState(TStyleStack *aOwner, const QString &FontName, int FontHeight, TColor FontColor,
                                TFontStyles FontStyle, int FontBaseHeight);
    void UpdateStyle(TColor AnchorColor, TStyleInfoRec &StyleInfoRec) override;

    QString FInitFontName;
    int FInitFontHeight;
    TColor FInitFontColor;
    TFontStyles FInitFontStyle;
    int FInitFontBaseHeight;
};

class TStyleStackItemTagXCONTEXTOFIMGLIST2X : public TStyleStackItem
{
public:
    using TStyleStackItem::TStyleStackItem;
    void UpdateStyle(TColor AnchorColor, TStyleInfoRec &StyleInfoRec) override;
};

class TStyleStackItemTagB : public TStyleStackItem
{
public:
    using TStyleStackItem::TStyleStackItem;
    void UpdateStyle(TColor AnchorColor, TStyleInfoRec &StyleInfoRec) override;
};
class TStyleStackItemTagSTRONG : public TStyleStackItemTagB
{
public:
    using TStyleStackItemTagB::TStyleStackItemTagB;
};

class TStyleStackItemTagI : public TStyleStackItem
{
public:
    using TStyleStackItem::TStyleStackItem;
    void UpdateStyle(TColor AnchorColor, TStyleInfoRec &StyleInfoRec) override;
};
class TStyleStackItemTagEM : public TStyleStackItemTagI
{
public:
    using TStyleStackItemTagI::TStyleStackItemTagI;
};

class TStyleStackItemTagU : public TStyleStackItem
{
public:
    using TStyleStackItem::TStyleStackItem;
    void UpdateStyle(TColor AnchorColor, TStyleInfoRec &StyleInfoRec) override;
};

class TStyleStackItemTagStrike : public TStyleStackItem
{
public:
    using TStyleStackItem::TStyleStackItem;
    void UpdateStyle(TColor AnchorColor, TStyleInfoRec &StyleInfoRec) override;
};

class TStyleStackItemTagUL : public TStyleStackItem
{
public:
    using TStyleStackItem::TStyleStackItem;
    void UpdateStyle(TColor AnchorColor, TStyleInfoRec &StyleInfoRec) override;
    bool TopMarginWasUsed(bool DoIvalidate) override { return MarginTopMarginWasUsed(DoIvalidate); }
};

class TStyleStackItemTagOL : public TStyleStackItem
{
public:
    // Numbers start at 1 at the least, so that the item numbers that follow count on from the
    // number shown, whatever start was asked for.
    TStyleStackItemTagOL(TStyleStack *aOwner, int StartNumber)
        : TStyleStackItem(aOwner), FStartNumber(StartNumber < 1 ? 1 : StartNumber) {}
    void UpdateStyle(TColor AnchorColor, TStyleInfoRec &StyleInfoRec) override;
    bool TopMarginWasUsed(bool DoIvalidate) override { return MarginTopMarginWasUsed(DoIvalidate); }
    bool GoToNextItemNumber() override;
    int FStartNumber;
};

class TStyleStackItemTagSUB : public TStyleStackItem
{
public:
    TStyleStackItemTagSUB(TStyleStack *aOwner, double SubSupYOffsAdd)
        : TStyleStackItem(aOwner), FSubSupYOffsAdd(SubSupYOffsAdd) {}
    void UpdateStyle(TColor AnchorColor, TStyleInfoRec &StyleInfoRec) override;
    double FSubSupYOffsAdd;
};
class TStyleStackItemTagSUP : public TStyleStackItemTagSUB
{
public:
    using TStyleStackItemTagSUB::TStyleStackItemTagSUB;
};

class TStyleStackItemTagFONT : public TStyleStackItem
{
public:
    TStyleStackItemTagFONT(TStyleStack *aOwner, TColor Color, int FontSizeInfo, bool FontSizeInfoIsAbsolute)
        : TStyleStackItem(aOwner), FColor(Color), FFontSizeInfo(FontSizeInfo), FFontSizeInfoIsAbsolute(FontSizeInfoIsAbsolute) {}
    void UpdateStyle(TColor AnchorColor, TStyleInfoRec &StyleInfoRec) override;
    TColor FColor;
    int FFontSizeInfo;
    bool FFontSizeInfoIsAbsolute;
};

class TStyleStackItemTagA : public TStyleStackItem
{
public:
    TStyleStackItemTagA(TStyleStack *aOwner, const QString &URLStr) : TStyleStackItem(aOwner), FURLStr(URLStr) {}
    void UpdateStyle(TColor AnchorColor, TStyleInfoRec &StyleInfoRec) override;
    QString FURLStr;
};

class TStyleStackItemTagH16 : public TStyleStackItem
{
public:
    TStyleStackItemTagH16(TStyleStack *aOwner, int Level) : TStyleStackItem(aOwner), FLevel(Level) {}
    void UpdateStyle(TColor AnchorColor, TStyleInfoRec &StyleInfoRec) override;
    bool TopMarginWasUsed(bool DoIvalidate) override { return MarginTopMarginWasUsed(DoIvalidate); }
    int FLevel;
};

class TStyleStackItemTagP : public TStyleStackItem
{
public:
    using TStyleStackItem::TStyleStackItem;
    void UpdateStyle(TColor AnchorColor, TStyleInfoRec &StyleInfoRec) override;
    bool TopMarginWasUsed(bool DoIvalidate) override { return MarginTopMarginWasUsed(DoIvalidate); }
};

class TStyleStack
{
public:
    TStyleStack(const QString &FontName, int FontHeight, TColor FontColor, TFontStyles FontStyle, int FontBaseHeight);
    ~TStyleStack();
    TStyleStack(const TStyleStack &) = delete;
    TStyleStack &operator=(const TStyleStack &) = delete;

    void Clear();
    void ClearAddedStyles();
    void TestStartOfTag(const QString &TagName, bool &StyleNeeded, bool &WasSpace);
    // TM: metrics of the current style object (SUB and SUP read them); may be nullptr.
    void MakeStartOfTag(const TStrings &Params, const QString &TagName, const TTextMetric *TM);
    void MakeEndOfTag(const QString &TagName);
    void UpdateStyle(bool &StyleChanged, TColor AnchorColor, TStyleInfoRec &StyleInfoRec);
    void TopMarginWasUsed();
    void GoToNextItemNumber();
    int GetLastMarginBottomIdx();
    void SetLastMarginBottomIdx(int idx);

    TStringObjectList &ObjList() { return *FObjList; }

private:
    TStyleStackItem *LastMarginItem();

    TStringObjectList *FObjList;
    QString FLastFontName;
    int FLastFontHeight;
    TColor FLastFontColor;
    TFontStyles FLastFontStyle;
    double FMarginTopQEM = 0;
    double FMarginBottomEM = 0;
    int FLastSubSupYOffs = 0;
    uint8_t FImgListIndex = 1;
    QString FLastURLStr;
    bool FStrike = false;
    int FFontBaseHeight;
};

// Colour of a name (lower-case): class-library names, fixed system colours, English names;
// 0 (black) for an unknown name.
TColor ZpText2Color(const QString &s);
// "#RRGGBB" as a colour; no validation (see ZpHexVal).
TColor ZpHex2Color(const QString &s);
// Two characters as a hexadecimal byte, without validation; 0 for fewer than two characters.
int ZpHexVal(const QString &s);
// Glyph and relative size of a bullet name; False (U+0000, 1.0) for an unknown name.
bool GetCharAndRelativeSizeForUL(const QString &ULLIStyleName, char16_t &Char, double &RelativeFontSize);

// Font height of a FONT size level 1..7 relative to the base height.
double HxFontSizeFactor(int Level);
