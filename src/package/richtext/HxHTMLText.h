#pragma once
// The rich-text object: style objects, the object itself with its markup (THTMLString) and plain
// text (TTextString) kinds, and the break search over the display string. The blocks it lays out
// and paints are in HxHTMLTextLayout.h.
#include "package/richtext/HxHTMLTextStyleStack.h"
#include "package/richtext/ZpUniLineBreak.h"
#include "package/visual/ZpUDef.h"
#include "platform/Graphics.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class QFontMetrics;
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
    // The measuring metrics of the font, found once per style (the layout's cache).
    mutable const QFontMetrics *FMeasureMetrics = nullptr;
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

class THTDrawer;
class THxCompiler;
struct THxPaintPasses;
class TZpImageList;
class TShiftOutline;

enum THTPaintColorRegime { pcrNormal, pcrHighlight, pcrShadow };
enum THTPaintOffsetRegime { porNone, porMinus1, porPlusOXY };
enum THTPaintPriorityRegime { pprMain, pprOther, pprTest };

// "No colour": a style or pass colour that draws nothing.
constexpr TColor clHxNoColor = TColor(0x1FFFFFFF);
// Image of the wavy underline in the 16-pixel package image list.
constexpr int cICOHTMLRipple = 590;

// The rich-text object as controls hold it: the text decoded into styled display characters,
// broken into blocks on lines inside a rectangle, the visible blocks selected for an offset, and
// painting and link hit tests over them. Work is lazy: text and font changes only mark the object
// unprepared, geometry changes re-run the layout, offset changes re-select the visible blocks.
class THTMLTextString
{
public:
    THTMLTextString(TObject *aParentComponent, bool CanCreateRGN, bool CanCombineRGN, TZpImageList *ImageList,
                    TPoint Offset, TTextEllipsis TextEllipsis, bool WordWrap, TAlignFlags HAlign,
                    const QString &InitialValue, bool Ripple, TColor RippleColor, TColor AnchorColor,
                    bool ShowAccelChar);
    virtual ~THTMLTextString();
    THTMLTextString(const THTMLTextString &) = delete;
    THTMLTextString &operator=(const THTMLTextString &) = delete;

    // Dest takes the text and its display settings and becomes unprepared; the first image list,
    // size classes, initial font, rectangle, offset and region flags stay Dest's own.
    virtual void AssignTo(THTMLTextString &Dest) const;
    virtual void DecodeValue() = 0;

    // MustBeDone false marks the object unprepared; true decodes, searches breaks and lays out
    // when unprepared.
    void Prepare(bool MustBeDone = true);
    bool Prepared() const { return FPrepared; }
    void DetectBreaks();
    void Compile();
    void Filter();
    // Empties the style objects, the style of every character and the block lengths.
    void ClearStyleList();
    // Prepared: the first style object (nullptr when none). Unprepared: replaces the last style
    // object by a fresh one of the initial font and returns it.
    TStyleObj *InitStyle();

    TObject *ParentComponent() const { return FParentComponent; }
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

    TZpImageList *ImageList() const { return FImageList; }
    void SetImageList(TZpImageList *NewValue);
    TZpImageList *ImageList2() const { return FImageList2; }
    void SetImageList2(TZpImageList *NewValue);
    TCoreImageListType ImageListForControlType1() const { return FImageListForControlType1; }
    void SetImageListForControlType1(TCoreImageListType NewValue);
    TCoreImageListType ImageListForControlType2() const { return FImageListForControlType2; }
    void SetImageListForControlType2(TCoreImageListType NewValue);

    const TRect &PaintRect() const { return FRect; }
    void SetRect(const TRect &NewValue);
    void SetPaintRect(const TRect &NewValue) { SetRect(NewValue); }
    TTextEllipsis TextEllipsis() const { return FTextEllipsis; }
    void SetTextEllipsis(TTextEllipsis NewValue);
    TAlignFlags AlignH() const { return FHAlign; }
    void SetHAlign(TAlignFlags NewValue);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool NewValue);
    TPoint Offset() const { return FOffset; }
    void SetOffset(TPoint NewValue);

    bool OptimizeForSingleDraw = false;
    // For a caller that sets the canvas's font and text alignment itself after Paint and asks for
    // no link: a paint served from kept pixels then skips the walk over the blocks that only
    // leaves that state behind (a block that draws a line still walks, for the pen position).
    bool KeptPaintSkipsWalk = false;
    // The pixels of this paint are not kept (nor looked up); the layout is as for any repaint. For
    // an object whose repaint is not yet known to come: keeping costs a copy of its pixels.
    bool PaintNotKept = false;
    bool ForcedRipple = false;
    TColor RippleColor = clRed;
    bool CanCreateRGN() const { return FCanCreateRGN; }
    bool CanCombineRGN() const { return FCanCombineRGN; }

    // Results; each prepares first.
    TRect NeededRect();
    int FirstLineMaxAsc();
    int FirstLineMaxDescEL();
    int FirstLineHeight() { return FirstLineMaxAsc() + FirstLineMaxDescEL(); }
    const QString &AccelatorList();

    // Results as they stand (current after Prepare).
    const QString &PlainText() const { return FPlainText; }
    const std::vector<TStyleObj *> &StyleArray() const { return FStyleArray; }
    int StyleCount() const { return int(FStyleList.size()); }
    const std::vector<int> &StyleLenIdxArr() const { return FStyleLenIdxArr; }
    const TBreakClassArray &BreakClassArr() const { return FBreakClassArr; }
    const TBreakActionArray &BreakActionArr() const { return FBreakActionArr; }
    const std::vector<int> &LineStartArray() const { return FLineStartArray; }
    const std::vector<int> &BreakLenIdxArr() const { return FBreakLenIdxArr; }
    // The blocks in layout order and the visible ones in z-order.
    const std::vector<std::unique_ptr<THTDrawer>> &Blocks() const { return FMainRectList; }
    const std::vector<THTDrawer *> &FilteredBlocks() const { return FFilteredRectList; }
    // How often the layout ran (diagnostics and tests of the lazy stages).
    int CompileCount() const { return FCompileCount; }
    // What the paint cache derived from the visible blocks (HxPaintCache): whether their paint
    // may be kept, and the words of their drawing in its keys. Made on demand; dropped whenever
    // the blocks are laid out or filtered anew.
    struct TKeptDrawing
    {
        bool Valid = false;
        bool Keeps = false;
        bool Lines = false; // a block draws an accelerator or strike-through line
        std::vector<std::uint32_t> Words;
    };
    TKeptDrawing &KeptDrawing() const { return FKeptDrawing; }

    // Paints the visible blocks; MouseURL gets the link under MousePoint (empty when none).
    void Paint(TCanvas *Canvas, bool Enabled, TColor ColorENHighlight, TColor ColorENShadow, TColor ColorHSHighlight,
               TColor ColorHSShadow, TShadeMode ShadeMode, const TShiftOutline *ShiftOutline, TPoint MousePoint,
               QString &MouseURL);
    // The link under MousePoint without painting.
    bool IsAnchor(TPoint MousePoint, QString &MouseURL);

    // The image list serving image list 1 or 2 (the object's or the package's of its size class).
    TZpImageList *ServingImageList(int ImgListIndex) const;

    int GetIndexOfStyle(const QString &FontName, TFontStyles FontStyle, TColor FontColor, int FontHeight,
                        bool ListItemStart, bool InsertingAccelerator, int ListOdsazeniSize, int SubSupYOffs,
                        int ImgIdx, uint8_t ImgListIndex, TImgMode ImgMode, bool ImgICOMode, double RelFontSize,
                        double MarginTopQEM, double MarginBottomEM, const QString &ImgName, const QString &URLStr,
                        bool Strike) const;

protected:
    // Style object of that identity, found among the existing ones (newest first) or made.
    TStyleObj *FindOrCreateStyle(const QString &FontName, TFontStyles FontStyle, TColor FontColor, int FontHeight,
                                 bool ListItemStart, bool Accel, int ListOdsazeniSize, int SubSupYOffs, int ImgIdx,
                                 uint8_t ImgListIndex, TImgMode ImgMode, bool ImgICOMode, double RelFontSize,
                                 double MarginTopQEM, double MarginBottomEM, const QString &ImgName,
                                 const QString &URLStr, bool Strike, int Multiply = 1, bool Ripple = false);
    // The same identity with other margins (multiplier, ripple and accelerator copied).
    TStyleObj *CreateStyleMarginCopy(const TStyleObj *Src, double MarginTopQEM, double MarginBottomEM);
    TStyleObj *CreateStyleZeroBottomMarginCopy(const TStyleObj *Src);

    TObject *FParentComponent;
    bool FPrepared = false;
    bool FCanCreateRGN;
    bool FCanCombineRGN;
    TZpImageList *FImageList;
    TZpImageList *FImageList2 = nullptr;
    TCoreImageListType FImageListForControlType1 = ilt16;
    TCoreImageListType FImageListForControlType2 = ilt16;
    QString FValue;
    TTextEllipsis FTextEllipsis;
    bool FWordWrap;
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
    std::vector<int> FStyleLenIdxArr;
    TBreakClassArray FBreakClassArr;
    TBreakActionArray FBreakActionArr;
    std::vector<int> FLineStartArray;
    std::vector<int> FBreakLenIdxArr;
    TRect FRect{0, 0, 0, 0};
    TRect FNeededRect{0, 0, 0, 0};
    TPoint FOffset;
    TAlignFlags FHAlign;
    std::vector<std::unique_ptr<THTDrawer>> FMainRectList;
    std::vector<THTDrawer *> FLeftRectList, FRightRectList, FTopRectList, FBottomRectList;
    std::vector<THTDrawer *> FFilteredRectList;
    int FFirstLineMaxAsc = 0;
    int FFirstLineMaxDescEL = 0;

private:
    friend class THxCompiler;
    void BuildStyleLenIdx();
    void PaintPass(TCanvas *Canvas, THTPaintColorRegime Color, THTPaintOffsetRegime Off, THTPaintPriorityRegime Prio,
                   TColor ColorHighlight, TColor ColorShadow, int OX, int OY, TPoint MousePoint, QString &MouseURL);
    // Every pass of one paint, with the clipping of the object's region around them.
    void PaintPasses(TCanvas *Canvas, const THxPaintPasses &Passes, TPoint MousePoint, QString &MouseURL);

    // The layout of the rectangle before the current one. A control measures its caption in one
    // rectangle and paints it in another, paint after paint; the layout of the rectangle that
    // comes back is taken back instead of being run again. Dropped whenever the text, the font,
    // the options or the styles change (then every layout would differ).
    struct TKeptLayout
    {
        bool Valid = false;
        bool OptimizeForSingleDraw = false;
        TRect Rect;
        TRect NeededRect;
        std::vector<std::unique_ptr<THTDrawer>> Main;
        std::vector<THTDrawer *> Left, Right, Top, Bottom;
        int FirstLineMaxAsc = 0;
        int FirstLineMaxDescEL = 0;
    };
    TKeptLayout FKeptLayout;
    void SwapKeptLayout();
    void DropKeptLayout();

    int FCompileCount = 0;
    mutable TKeptDrawing FKeptDrawing;
    std::unordered_map<uint64_t, int> FExtentCache; // text run [from, to] -> width
};

// Markup (the HTML subset of captions, hints and messages).
class THTMLString : public THTMLTextString
{
public:
    THTMLString(TObject *aParentComponent, bool CanCreateRGN, bool CanCombineRGN, TZpImageList *ImageList,
                TPoint Offset, TTextEllipsis TextEllipsis, bool WordWrap, TAlignFlags HAlign,
                const QString &InitialValue, bool Ripple, TColor RippleColor, TColor AnchorColor, bool ShowAccelChar);
    // Decoding only: no image list, no region, left-aligned, wrapping, no ellipsis.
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
    // Decoding only, as for THTMLString.
    explicit TTextString(TObject *aParentComponent, const QString &InitialValue = QString(),
                         bool ShowAccelChar = false, TColor AnchorColor = clBlue);
    void DecodeValue() override;
};

// Shows the decoder's counters (diagnostics); AutoShow resets them afterwards.
void ShowPerformanceInfo(bool AutoShow);
// The counters behind it: only the bottom-margin style replacements are counted.
int &HxZeroBottomMarginReplaceCount();
// The text ShowPerformanceInfo shows.
QString HxPerformanceInfoText(bool AutoShow);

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
