#pragma once
// The rich-text object's decoding side: style objects, the markup decoder (THTMLString), the plain
// text decoder (TTextString) and the break search over the display string.
#include "package/richtext/HxHTMLTextStyleStack.h"
#include "package/richtext/ZpUniLineBreak.h"
#include "platform/Graphics.h"

#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

class TObject;

enum TImgMode { imNone, imImageList, imSysImageListSmall, imSysImageListLarge };

// The ellipsis that ends an overflowing line.
inline const QString cEllipsisStr = QString(QChar(0x2026));

// One frozen text style with the metrics that layout and painting need; shared by all display
// characters of that style.
class TStyleObj
{
public:
    TStyleObj(const QString &FontName, TFontStyles FontStyle, TColor FontColor, int FontHeight, double RelFontSize,
              int Multiply, bool ListItemStart, int ListOdsazeniSize, int SubSupYOff, uint8_t ImgListIndex,
              TImgMode ImgMode, bool ImgICOMode, int ImgIdx, const QString &ImgName, bool Ripple, bool Accel,
              const QString &URL, double MarginTopQEM, double MarginBottomEM, bool Strike);

    const TTextMetric &TextMetric() const { return FTM; }

    TTextMetric FTM;
    int FMultiply;
    int FEllipsisWidth = 0;
    int FListOdsazeniSize = 0;
    int FListDataOdsazeniSize = 0;
    int FSubSupYOff = 0;
    int FYSpecFntOff = 0;
    int FXSpecFntOff = 0;
    int FBaseLineFntOff = 0;
    int FImgIdx;
    double FMarginTop = 0;    // pixels
    double FMarginBottom = 0; // pixels
    uint8_t FImgListIndex;
    TImgMode FImgMode;
    bool FImgICOMode;
    QString FImgName;
    bool FRipple;
    bool FAccel;
    QString FURL;
    bool FStrike;
    // The identity as passed.
    bool FXListItemStart;
    int FXListOdsazeniSize;
    double FXRelFontSize;
    double FXMarginTopQEM;
    double FXMarginBottomEM;
    QString FXFontName;
    TFontStyles FXFontStyle;
    TColor FXFontColor;
    int FXFontHeight;
};

// Decoding and break-search half of the rich-text object. Layout and painting build on these
// results.
class THTMLTextString
{
public:
    explicit THTMLTextString(TObject *aParentComponent, const QString &InitialValue = QString(),
                             bool ShowAccelChar = false, TColor AnchorColor = clBlue);
    virtual ~THTMLTextString();
    THTMLTextString(const THTMLTextString &) = delete;
    THTMLTextString &operator=(const THTMLTextString &) = delete;

    // Prepare(false) marks the object unprepared; Prepare(true) decodes and searches breaks when
    // it is not prepared.
    void Prepare(bool DoPrepare = true);
    bool Prepared() const { return FPrepared; }
    virtual void DecodeValue() = 0;
    void DetectBreaks();

    const QString &Value() const { return FValue; }
    void SetValue(const QString &NewValue);
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool NewValue);
    TColor AnchorColor() const { return FAnchorColor; }
    void SetAnchorColor(TColor NewValue) { FAnchorColor = NewValue; }
    const QString &InitFontName() const { return FInitFontName; }
    void SetInitFontName(const QString &NewValue);
    int InitFontHeight() const { return FInitFontHeight; }
    void SetInitFontHeight(int NewValue);
    TFontStyles InitFontStyle() const { return FInitFontStyle; }
    void SetInitFontStyle(TFontStyles NewValue);
    TColor InitFontColor() const { return FInitFontColor; }
    void SetInitFontColor(TColor NewValue);
    bool DeleteLastSpaceOnLine() const { return FDeleteLastSpaceOnLine; }

    // Results, current after Prepare.
    const QString &PlainText() const { return FPlainText; }
    const QString &AccelatorList() const { return FAccelatorList; }
    const std::vector<TStyleObj *> &StyleArray() const { return FStyleArray; }
    int StyleCount() const { return int(FStyleList.size()); }
    const TBreakClassArray &BreakClassArr() const { return FBreakClassArr; }
    const TBreakActionArray &BreakActionArr() const { return FBreakActionArr; }
    const std::vector<int> &LineStartArray() const { return FLineStartArray; }
    const std::vector<int> &BreakLenIdxArr() const { return FBreakLenIdxArr; }

protected:
    // Style object of that identity, found among the existing ones (newest first) or made.
    TStyleObj *FindOrCreateStyle(const QString &FontName, TFontStyles FontStyle, TColor FontColor, int FontHeight,
                                 bool ListItemStart, bool Accel, int ListOdsazeniSize, int SubSupYOffs, int ImgIdx,
                                 uint8_t ImgListIndex, TImgMode ImgMode, bool ImgICOMode, double RelFontSize,
                                 double MarginTopQEM, double MarginBottomEM, const QString &ImgName,
                                 const QString &URLStr, bool Strike, int Multiply = 1, bool Ripple = false);
    int GetIndexOfStyle(const QString &FontName, TFontStyles FontStyle, TColor FontColor, int FontHeight,
                        bool ListItemStart, bool InsertingAccelerator, int ListOdsazeniSize, int SubSupYOffs,
                        int ImgIdx, uint8_t ImgListIndex, TImgMode ImgMode, bool ImgICOMode, double RelFontSize,
                        double MarginTopQEM, double MarginBottomEM, const QString &ImgName, const QString &URLStr,
                        bool Strike) const;
    // The same identity with other margins (multiplier, ripple and accelerator copied).
    TStyleObj *CreateStyleMarginCopy(const TStyleObj *Src, double MarginTopQEM, double MarginBottomEM);
    TStyleObj *CreateStyleZeroBottomMarginCopy(const TStyleObj *Src)
    {
        return CreateStyleMarginCopy(Src, Src->FXMarginTopQEM, 0);
    }

    TObject *FParentComponent;
    bool FPrepared = false;
    QString FValue;
    TColor FAnchorColor;
    bool FShowAccelChar;
    bool FDeleteLastSpaceOnLine = false;
    QString FInitFontName;
    int FInitFontHeight = 0;
    TFontStyles FInitFontStyle;
    TColor FInitFontColor = clBlack;
    QString FAccelatorList;
    QString FPlainText;
    std::vector<std::unique_ptr<TStyleObj>> FStyleList;
    std::vector<TStyleObj *> FStyleArray;
    TBreakClassArray FBreakClassArr;
    TBreakActionArray FBreakActionArr;
    std::vector<int> FLineStartArray;
    std::vector<int> FBreakLenIdxArr;
};

// Markup (the HTML subset of captions, hints and messages).
class THTMLString : public THTMLTextString
{
public:
    explicit THTMLString(TObject *aParentComponent, const QString &InitialValue = QString(),
                         bool ShowAccelChar = false, TColor AnchorColor = clBlue);
    void DecodeValue() override;

    // With N > 0 before decoding: the longest source prefix up to N that ends outside any tag,
    // entity or comment.
    int GetCorrectPlainTextLength();
    int CorrectPlainTextLength() { return GetCorrectPlainTextLength(); }
    void SetCorrectPlainTextLength(int NewValue);

private:
    int FCorrectPlainTextLength = 0;
};

// Plain text with line breaks, tabs and accelerator marks only.
class TTextString : public THTMLTextString
{
public:
    using THTMLTextString::THTMLTextString;
    void DecodeValue() override;
};

// Character entities: the HTML 4.01 names and "apos", sorted by ordinal comparison.
struct THxEntity
{
    const char16_t *Name;
    char16_t Code;
};
const std::vector<THxEntity> &EntityList();
// The code of an entity name (case-sensitive); -1 for an unknown name.
int HxEntityCode(QStringView Name);

// Break search (pair-table method); indices are 0-based.
int FindLineBrk(int StartIndex, const TBreakClassArray &pcls, TBreakActionArray &pbrk, int cch);
int FindComplexBreak(int StartIndex, TBreakClass cls, const TBreakClassArray &pcls, TBreakActionArray &pbrk, int cch);
// What DetectBreaks computes, for any display string.
void ZpDetectBreaks(QStringView Text, TBreakClassArray &Classes, TBreakActionArray &Actions,
                    std::vector<int> &LineStarts, std::vector<int> &LenIdx);
