#pragma once
// The blocks a rich-text object lays its display characters out into; each paints or hit-tests
// itself.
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

// One block: a run of display characters drawn with one style on one line.
class THTDrawer
{
public:
    THTDrawer(THTMLTextString *Parent, int ZOrder, int IdxFrom, int IdxTo, int SX, int SY);
    virtual ~THTDrawer() = default;
    THTDrawer(const THTDrawer &) = delete;
    THTDrawer &operator=(const THTDrawer &) = delete;

    // Paints or (pprTest, Canvas may be nullptr) hit-tests the block; MouseURL gets the link
    // under MousePoint when the block is hit.
    virtual void Paint(TCanvas *Canvas, THTPaintColorRegime PaintColorRegime, THTPaintOffsetRegime PaintOffsetRegime,
                       THTPaintPriorityRegime PaintPriorityRegime, TColor ColorHighlight, TColor ColorShadow, int OX,
                       int OY, int &LastRippleBaseLineY, TPoint MousePoint, QString &MouseURL);
    void DrawRipple(TObject *Sender, TCanvas *Canvas, int X, int Y, int Len);

    THTMLTextString *FParent;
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
