#pragma once
// The laid-out rich-text object: the decoded text (markup or plain) broken into blocks on lines
// inside a rectangle, the visible blocks selected for an offset, and painting and link hit tests
// over them. Work is lazy: text and font changes only mark the decoded text stale, geometry
// changes re-run the layout, offset changes re-select the visible blocks.
#include "package/richtext/HxHTMLText.h"
#include "package/visual/ZpUDef.h"
#include "platform/Graphics.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class QFontMetrics;
class TObject;
class TZpImageList;
class THTMLTextLayout;

// Horizontal alignment of rich text (shared with the grid family's types once those exist).
enum TAlignFlags { afLeft, afRight, afCenter, afBlock };

enum THTPaintColorRegime { pcrNormal, pcrHighlight, pcrShadow };
enum THTPaintOffsetRegime { porNone, porMinus1, porPlusOXY };
enum THTPaintPriorityRegime { pprMain, pprOther, pprTest };

// "No colour": a style or pass colour that draws nothing.
constexpr TColor clHxNoColor = TColor(0x1FFFFFFF);
// Image of the wavy underline in the 16-pixel package image list.
constexpr int cICOHTMLRipple = 590;

// One block: a run of display characters drawn with one style on one line.
class THTDrawer
{
public:
    THTDrawer(THTMLTextLayout *Parent, int ZOrder, int IdxFrom, int IdxTo, int SX, int SY);
    virtual ~THTDrawer() = default;
    THTDrawer(const THTDrawer &) = delete;
    THTDrawer &operator=(const THTDrawer &) = delete;

    // Paints or (pprTest, Canvas may be nullptr) hit-tests the block; MouseURL gets the link
    // under MousePoint when the block is hit.
    virtual void Paint(TCanvas *Canvas, THTPaintColorRegime PaintColorRegime, THTPaintOffsetRegime PaintOffsetRegime,
                       THTPaintPriorityRegime PaintPriorityRegime, TColor ColorHighlight, TColor ColorShadow, int OX,
                       int OY, int &LastRippleBaseLineY, TPoint MousePoint, QString &MouseURL);
    void DrawRipple(TObject *Sender, TCanvas *Canvas, int X, int Y, int Len);

    THTMLTextLayout *FParent;
    TRect FRect;
    int FZOrder;
    int FIdxFrom;
    int FIdxTo;
    int FIdxPaintTo;
    int FSX;
    int FSY;
    int FBaseLineY = 0;
    bool FAddEllipsis = false;
    TStyleObj *FStyle = nullptr; // style of the first character (of the position, for an empty block)

protected:
    // What the block draws between its rectangle and its ellipsis (characters or images).
    virtual void PaintContent(TCanvas *Canvas, const TRect &R, const TRect &Clip, int Base,
                              THTPaintColorRegime PaintColorRegime, THTPaintPriorityRegime PaintPriorityRegime) = 0;
};

class THTDrawerText : public THTDrawer
{
public:
    using THTDrawer::THTDrawer;

protected:
    void PaintContent(TCanvas *Canvas, const TRect &R, const TRect &Clip, int Base,
                      THTPaintColorRegime PaintColorRegime, THTPaintPriorityRegime PaintPriorityRegime) override;
};

class THTDrawerImage : public THTDrawer
{
public:
    using THTDrawer::THTDrawer;

protected:
    void PaintContent(TCanvas *Canvas, const TRect &R, const TRect &Clip, int Base,
                      THTPaintColorRegime PaintColorRegime, THTPaintPriorityRegime PaintPriorityRegime) override;
    virtual void DrawImage(TCanvas *Canvas, int X, int Y, bool Enabled) = 0;
};

class THTDrawerImageOfImageList : public THTDrawerImage
{
public:
    using THTDrawerImage::THTDrawerImage;

protected:
    void DrawImage(TCanvas *Canvas, int X, int Y, bool Enabled) override;
};

class THTDrawerImageOfSSYS : public THTDrawerImage
{
public:
    using THTDrawerImage::THTDrawerImage;

protected:
    void DrawImage(TCanvas *Canvas, int X, int Y, bool Enabled) override;
};

class THTDrawerImageOfLSYS : public THTDrawerImage
{
public:
    using THTDrawerImage::THTDrawerImage;

protected:
    void DrawImage(TCanvas *Canvas, int X, int Y, bool Enabled) override;
};

class THxCompiler;

// The rich-text object as controls hold it: a decoded text plus its layout and painting.
class THTMLTextLayout
{
public:
    THTMLTextLayout(const THTMLTextLayout &) = delete;
    THTMLTextLayout &operator=(const THTMLTextLayout &) = delete;
    virtual ~THTMLTextLayout();

    // The decoded text; its setters (value, initial font) mark it stale and the next read here
    // decodes and lays out again.
    THTMLTextString &Text() const { return *FText; }
    TObject *ParentComponent() const { return FParentComponent; }

    const QString &Value() const { return FText->Value(); }
    void SetValue(const QString &NewValue) { FText->SetValue(NewValue); }
    bool ShowAccelChar() const { return FText->ShowAccelChar(); }
    void SetShowAccelChar(bool NewValue) { FText->SetShowAccelChar(NewValue); }
    void SetInitFontName(const QString &NewValue) { FText->SetInitFontName(NewValue); }
    void SetInitFontHeight(int NewValue) { FText->SetInitFontHeight(NewValue); }
    void SetInitFontStyle(TFontStyles NewValue) { FText->SetInitFontStyle(NewValue); }
    void SetInitFontColor(TColor NewValue) { FText->SetInitFontColor(NewValue); }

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
    bool ForcedRipple = false;
    TColor RippleColor = clRed;
    TColor AnchorColor() const { return FText->AnchorColor(); }
    void SetAnchorColor(TColor NewValue) { FText->SetAnchorColor(NewValue); }
    bool CanCreateRGN() const { return FCanCreateRGN; }
    bool CanCombineRGN() const { return FCanCombineRGN; }

    // Results; each prepares first.
    TRect NeededRect();
    int FirstLineMaxAsc();
    int FirstLineMaxDescEL();
    int FirstLineHeight() { return FirstLineMaxAsc() + FirstLineMaxDescEL(); }
    const QString &AccelatorList();

    // Dest takes the text and its display settings and becomes unprepared; the first image list,
    // size classes, initial font, rectangle, offset and region flags stay Dest's own.
    void AssignTo(THTMLTextLayout &Dest) const;

    // MustBeDone false marks the text stale; true decodes, searches breaks and lays out when stale.
    void Prepare(bool MustBeDone);
    bool Prepared() const { return FPrepared; }
    void Compile();
    void Filter();

    // The blocks in layout order and the visible ones in z-order (current after Prepare).
    const std::vector<std::unique_ptr<THTDrawer>> &Blocks() const { return FMainRectList; }
    const std::vector<THTDrawer *> &FilteredBlocks() const { return FFilteredRectList; }
    const std::vector<int> &StyleLenIdxArr() const { return FStyleLenIdxArr; }
    // How often the layout ran (diagnostics and tests of the lazy stages).
    int CompileCount() const { return FCompileCount; }

    // Paints the visible blocks; MouseURL gets the link under MousePoint (empty when none).
    void Paint(TCanvas *Canvas, bool Enabled, TColor ColorENHighlight, TColor ColorENShadow, TColor ColorHSHighlight,
               TColor ColorHSShadow, TShadeMode ShadeMode, const TShiftOutline *ShiftOutline, TPoint MousePoint,
               QString &MouseURL);
    // The link under MousePoint without painting.
    bool IsAnchor(TPoint MousePoint, QString &MouseURL);

    // The image list serving image list 1 or 2 (the object's or the package's of its size class).
    TZpImageList *ServingImageList(int ImgListIndex) const;

protected:
    THTMLTextLayout(std::unique_ptr<THTMLTextString> Text, TObject *aParentComponent, bool CanCreateRGN,
                    bool CanCombineRGN, TZpImageList *ImageList, TPoint Offset, TTextEllipsis TextEllipsis,
                    bool WordWrap, TAlignFlags HAlign, bool Ripple, TColor RippleColor);

    // Called by the decoded text after each decode.
    void Decoded() { FPrepared = false; }

private:
    friend class THxCompiler;
    template <class D> friend class THxNotifyingText;
    void BuildStyleLenIdx();
    void PaintPass(TCanvas *Canvas, THTPaintColorRegime Color, THTPaintOffsetRegime Off, THTPaintPriorityRegime Prio,
                   TColor ColorHighlight, TColor ColorShadow, int OX, int OY, TPoint MousePoint, QString &MouseURL);

    std::unique_ptr<THTMLTextString> FText;
    TObject *FParentComponent;
    bool FPrepared = false; // layout matches the decoded text
    bool FCanCreateRGN;
    bool FCanCombineRGN;
    TZpImageList *FImageList;
    TZpImageList *FImageList2 = nullptr;
    TCoreImageListType FImageListForControlType1 = ilt16;
    TCoreImageListType FImageListForControlType2 = ilt16;
    TTextEllipsis FTextEllipsis;
    bool FWordWrap;
    TAlignFlags FHAlign;
    TRect FRect;
    TRect FNeededRect;
    TPoint FOffset;
    int FFirstLineMaxAsc = 0;
    int FFirstLineMaxDescEL = 0;
    int FCompileCount = 0;
    std::vector<int> FStyleLenIdxArr;
    std::unordered_map<uint64_t, int> FExtentCache; // text run [from, to] -> width
    std::unordered_map<const TStyleObj *, const QFontMetrics *> FMetricsCache;
    std::vector<std::unique_ptr<THTDrawer>> FMainRectList;
    std::vector<THTDrawer *> FLeftRectList, FRightRectList, FTopRectList, FBottomRectList;
    std::vector<THTDrawer *> FFilteredRectList;
};

// Markup text, laid out.
class THTMLStringLayout : public THTMLTextLayout
{
public:
    THTMLStringLayout(TObject *aParentComponent, bool CanCreateRGN, bool CanCombineRGN, TZpImageList *ImageList,
                      TPoint Offset, TTextEllipsis TextEllipsis, bool WordWrap, TAlignFlags HAlign,
                      const QString &InitialValue, bool Ripple, TColor RippleColor, TColor AnchorColor,
                      bool ShowAccelChar);
};

// Plain text, laid out.
class TTextStringLayout : public THTMLTextLayout
{
public:
    TTextStringLayout(TObject *aParentComponent, bool CanCreateRGN, bool CanCombineRGN, TZpImageList *ImageList,
                      TPoint Offset, TTextEllipsis TextEllipsis, bool WordWrap, TAlignFlags HAlign,
                      const QString &InitialValue, bool Ripple, TColor RippleColor, TColor AnchorColor,
                      bool ShowAccelChar);
};
