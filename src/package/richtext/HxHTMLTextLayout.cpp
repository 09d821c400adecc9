/*
 * Turns decoded rich text into positioned blocks and paints them. Prepare decodes the value,
 * groups characters into runs of one style, finds the break positions and lets THxCompiler stack
 * the runs into lines; Filter then picks the blocks that touch the rectangle, and painting walks
 * just those. Blocks are owned by FMainRectList, while the side-sorted and filtered lists hold
 * plain pointers into it, so they must be rebuilt or swapped together with it. A change of image
 * source makes the whole preparation stale, a change of geometry or alignment only lays out again,
 * and a change of offset usually only filters again.
 */
#include "package/richtext/HxHTMLTextLayout.h"

#include "package/richtext/HxHTMLTextMeasure.h"
#include "package/richtext/HxHTMLTextPaintCache.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpCoreInterfaceFramework.h"
#include "package/visual/ZpImageList.h"

#include <QFontMetrics>
#include <QHash>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <unordered_map>

namespace {

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int RoundI(double v) { return int(std::nearbyint(v)); }

bool IsWhite(QChar ch) { return ch.isSpace(); }

// The style's font as the layout measures it. The relative size goes through the point size at
// the measuring canvas's resolution, whatever the resolution of the canvas painted on: the same
// pixel height gives another point size at 144 DPI than at 96, and the runs would be painted in
// another size than the one they were laid out in.
void PutStyleFont(TFont *F, const TStyleObj *s)
{
    // The canvas's own resolution is put back further down, once the size has been worked out at
    // the measuring resolution.
    const int OwnPPI = F->PixelsPerInch();
    F->SetPixelsPerInch(HxMeasureCanvas()->Font()->PixelsPerInch());
    F->SetName(s->FXFontName);
    F->SetStyle(s->FXFontStyle);
    F->SetColor(s->FXFontColor);
    F->SetHeight(s->FXFontHeight);
    // The size is read back from the height set just before, so the height must be set first; the
    // factor then scales the point size.
    F->SetSize(RoundI(F->Size() * s->FXRelFontSize));
    F->SetPixelsPerInch(OwnPPI);
    F->SetOrientation(0);
    F->SetPitch(fpDefault);
    F->SetQuality(fqDefault);
}

// Metrics of a style's font as the measuring canvas makes it; fonts are few, so they are kept.
// Every new text object asks once per style: the key is compared as it is, never spelled out.
struct THxMetricsKey
{
    QString Name;
    int Style = 0;
    int Height = 0;
    double RelSize = 1.0;
    bool operator==(const THxMetricsKey &O) const
    {
        return Style == O.Style && Height == O.Height && RelSize == O.RelSize && Name == O.Name;
    }
};

// Mixes the same four fields that operator== compares, so equal keys hash alike. A field added to
// the key has to be added in both places.
struct THxMetricsKeyHash
{
    size_t operator()(const THxMetricsKey &K) const
    {
        size_t h = qHash(K.Name);
        for (const size_t v : {size_t(unsigned(K.Style)), size_t(unsigned(K.Height)), std::hash<double>()(K.RelSize)})
            h = (h ^ v) * 0x9E3779B97F4A7C15ull;
        return h;
    }
};

const QFontMetrics &HxStyleMetrics(const TStyleObj *s)
{
    // Entries are never removed and each metrics object sits on the heap, so its address stays
    // valid. Styles keep that address and RunWidth uses it as a key. Colour is not part of the key
    // because it does not affect measuring.
    static std::unordered_map<THxMetricsKey, std::unique_ptr<QFontMetrics>, THxMetricsKeyHash> cache;
    auto &m = cache[THxMetricsKey{s->FXFontName, int(s->FXFontStyle.ToInt()), s->FXFontHeight, s->FXRelFontSize}];
    if (!m) {
        TCanvas *C = HxMeasureCanvas();
        // This overwrites the font of the shared measuring canvas; the metrics are taken from it
        // at once and do not depend on what is set there later.
        PutStyleFont(C->Font(), s);
        m = std::make_unique<QFontMetrics>(C->Font()->ToQFont());
    }
    return *m;
}

// Widths of runs measured before, per font: the same captions are laid out again and again
// (menus, labels, cells, each by a new rich-text object), and shaping a run costs far more than
// finding it.
int RunWidth(const QFontMetrics &M, const QString &Run)
{
    // Keyed by the address of the metrics, which works because HxStyleMetrics hands out one
    // lasting object per distinct font.
    static std::unordered_map<const QFontMetrics *, QHash<QString, int>> kept;
    QHash<QString, int> &widths = kept[&M];
    if (const auto it = widths.constFind(Run); it != widths.constEnd())
        return *it;
    // Bounds the memory per font: at 4096 runs the whole table is dropped and fills again, which
    // costs new measuring but never a wrong width.
    if (widths.size() >= 4096)
        widths.clear();
    const int w = M.horizontalAdvance(Run);
    widths.insert(Run, w);
    return w;
}

// Rectangles that do not meet give an empty result instead of a negative size: spans 0..10 and
// 20..30 first give Left 20 and Right 10, and Right is then raised to 20.
TRect Intersect(const TRect &a, const TRect &b)
{
    TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
    if (r.Right < r.Left)
        r.Right = r.Left;
    if (r.Bottom < r.Top)
        r.Bottom = r.Top;
    return r;
}

// Gives null when no DPI information is found for the sender, so callers have to test the result.
TZpImageList *PackageImageList(TObject *Sender, TCoreImageListType Type)
{
    TZpDPIInfo *dpi = GetZpCore()->GetDPIInfo(Sender);
    return dpi ? dpi->GetCoreZpImageList(Type, false) : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Layout

// One run of Compile: measures runs of one style, wraps, cuts with "…", aligns and stacks lines.
class THxCompiler
{
public:
    // O and T are the same object. The references are bound to its text, style and break arrays,
    // which must not change while Run works.
    explicit THxCompiler(THTMLTextString &O)
        : O(O), T(O), Text(T.PlainText()), Styles(T.StyleArray()), Actions(T.BreakActionArr()),
          LineStarts(T.LineStartArray()), N(int(Text.size()))
    {
    }
    void Run();

private:
    THTMLTextString &O;
    THTMLTextString &T;
    const QString &Text;
    const std::vector<TStyleObj *> &Styles;
    const TBreakActionArray &Actions;
    const std::vector<int> &LineStarts;
    const int N;

    // Size of the target rectangle; W is the limit for wrapping and for the ellipsis, H only
    // serves to stop early.
    int W = 0, H = 0;
    // Top of the next line relative to the rectangle, kept as a fraction so that margins do not
    // gather rounding errors from line to line.
    double y = 0;
    // Extra space owed before the next line after a paragraph separator; -1 means none is owed.
    int ParaGap = -1;
    double LastBottomMargin = 0;
    // Index in LineStarts of the hard line that follows the current one, hence the start at 1.
    size_t HardLine = 1;
    // First character of the current line; the search for a break never goes back past it.
    int LineStart = 0;
    // Next character to place. It can move back when a wrap takes blocks off the line.
    int c = 0;
    TStyleObj *Cur = nullptr;
    // Where the next block begins, measured from the start of the line before alignment; it
    // includes indentation and a placed ellipsis.
    int LineWidth = 0;
    size_t LineFirstBlock = 0;
    bool FirstOnLine = true;
    // Once "…" stands on the line, later blocks of that line are still recorded but get no width.
    bool EllipsisPlaced = false;
    bool FirstLine = true;
    // Ellipsis memories of the line.
    int DotBlock = -1;
    int DotXBefore = 0;
    bool DotFirst = false;
    int PrevEllW = 0;
    // Runs parallel to FMainRectList over all lines, so both must be pushed and popped together.
    std::vector<int> XBefore; // line width before each block of the layout

    const QFontMetrics &Metrics(const TStyleObj *s)
    {
        // The pointer is remembered in the style itself, which saves building and hashing a key
        // for each run.
        if (!s->FMeasureMetrics)
            s->FMeasureMetrics = &HxStyleMetrics(s);
        return *s->FMeasureMetrics;
    }
    TStyleObj *StyleAt(int i) const
    {
        if (Styles.empty())
            return nullptr;
        // An index outside the array takes the nearest style, and null comes back only when there
        // are no styles.
        return Styles[size_t(std::clamp(i, 0, int(Styles.size()) - 1))];
    }
    TSize Measure(int From, int To, const TStyleObj *s);
    int NewX(const TStyleObj *s, int Width, bool WithEllipsis) const
    {
        // A list marker moves the line on by its indentation, whatever its own width. Other runs
        // start no further left than the list text's indentation: with LineWidth 10, indentation
        // 30, width 50 and an ellipsis of 12 the result is 80, or 92 with the ellipsis.
        if (s->FListOdsazeniSize > 0)
            return LineWidth + s->FListOdsazeniSize;
        return std::max(LineWidth, s->FListDataOdsazeniSize) + Width + (WithEllipsis ? s->FEllipsisWidth : 0);
    }
    // Longest prefix [From, k] whose new x (with "…") fits W; From - 1 when none.
    int CutPrefix(int From, int To, const TStyleObj *s, bool MayBeEmpty, int &PrefixW);
    void BeginLine();
    void EndLine(bool LastOfHardLine);
    void AddBlock(int From, int To, bool EndsLine, TSize Size);
};

TSize THxCompiler::Measure(int From, int To, const TStyleObj *s)
{
    // From and To are both inclusive, so To = From - 1 is an empty run. Text then has no width but
    // keeps the height of its font, which is what gives a blank line its height.
    const int n = std::max(0, To - From + 1);
    TSize sz{0, 0};
    if (!s)
        return sz;
    switch (s->FImgMode) {
    case imImageList:
        // Each character of an image run stands for one image; without an image list the size
        // stays zero.
        if (TZpImageList *l = O.ServingImageList(s->FImgListIndex))
            sz = {n * l->Width(), l->Height()};
        break;
    case imSysImageListSmall:
    case imSysImageListLarge: {
        // Called without a canvas, just for the size it returns.
        const TPoint p = ZpDrawSysImage(nullptr, 0, 0, s->FImgName, s->FImgMode == imSysImageListLarge, false, false,
                                        1.0, true);
        sz = {n * p.X, p.Y};
        break;
    }
    default: {
        const QFontMetrics &M = Metrics(s);
        int w = 0;
        if (n > 0) {
            // Runs are measured again on every geometry change; their widths stay until the next decode.
            const uint64_t key = (uint64_t(uint32_t(From)) << 32) | uint32_t(To);
            auto it = O.FExtentCache.find(key);
            if (it != O.FExtentCache.end())
                w = it->second;
            else
                O.FExtentCache.emplace(key, w = RunWidth(M, Text.mid(From, n)));
        }
        sz = {w, M.ascent() + M.descent()};
        break;
    }
    }
    // Only the width is multiplied; the height stays that of a single piece.
    sz.cx *= s->FMultiply;
    return sz;
}

int THxCompiler::CutPrefix(int From, int To, const TStyleObj *s, bool MayBeEmpty, int &PrefixW)
{
    // Binary search, relying on a longer prefix never being narrower. With characters 10 wide, "…"
    // 10 wide, W 35, LineWidth 0 and the run 5..9, it tries 7 (30 + 10, too wide), then 5 and 6
    // (20 + 10, fits), and returns 6 with PrefixW 20.
    int lo = From, hi = To, best = From - 1;
    PrefixW = 0;
    while (hi >= lo) {
        const int m = (lo + hi) / 2;
        const int w = Measure(From, m, s).cx;
        if (NewX(s, w, true) <= W) {
            best = m;
            PrefixW = w;
            lo = m + 1;
        } else
            hi = m - 1;
    }
    // When the caller cannot accept an empty prefix, the first character is taken although it does
    // not fit.
    if (best < From && !MayBeEmpty && From <= To) {
        best = From;
        PrefixW = Measure(From, From, s).cx;
    }
    return best;
}

void THxCompiler::BeginLine()
{
    // Resets only what belongs to one line. XBefore and PrevEllW carry on, the former because it
    // covers the blocks of earlier lines as well.
    LineWidth = 0;
    LineFirstBlock = O.FMainRectList.size();
    DotBlock = -1;
    FirstOnLine = true;
    EllipsisPlaced = false;
}

void THxCompiler::EndLine(bool LastOfHardLine)
{
    auto &blocks = O.FMainRectList;
    const TRect &PR = O.FRect;
    // With W 100 and LineWidth 60 a right-aligned line starts at 40 and a centred one at 20. A
    // line wider than W gets a negative start and sticks out on the left.
    int x = O.FHAlign == afRight ? W - LineWidth : O.FHAlign == afCenter ? (W - LineWidth) / 2 : 0;
    int asc = 0, descEL = 0, desc = 0, total = 0, whiteCount = 0;
    double topM = 0, botM = 0;
    // First pass: the whole line's ascent, descent and margins must be known before a single block
    // can be given its position.
    for (size_t i = LineFirstBlock; i < blocks.size(); ++i) {
        const THTDrawer &b = *blocks[i];
        const TStyleObj *s = b.FStyle;
        const TTextMetric &tm = s->FTM;
        const int sub = s->FSubSupYOff;
        // A negative offset raises the text, so the line needs that much more above the baseline:
        // an ascent of 12 raised by 4 needs 16. A positive offset adds to the descent in the same
        // way.
        asc = std::max(asc, sub < 0 ? tm.tmAscent - sub : tm.tmAscent);
        topM = std::max(topM, sub < 0 ? s->FMarginTop - sub : s->FMarginTop);
        // An image normally stands on the baseline, so its height counts as ascent. In FImgICOMode
        // it is centred on the line and only the total height matters.
        if (s->FImgMode != imNone) {
            if (s->FImgICOMode)
                total = std::max(total, b.FSY);
            else
                asc = std::max(asc, b.FSY);
        }
        const int low = sub > 0 ? sub : 0;
        descEL = std::max(descEL, tm.tmDescent + tm.tmExternalLeading + low);
        desc = std::max(desc, tm.tmDescent + low);
        botM = std::max(botM, s->FMarginBottom + low);
        // The range test comes first because a block may be empty, and FIdxFrom may then lie past
        // the end of the text. With block alignment runs are split at white space, so the first
        // character tells for the whole block.
        if (b.FIdxFrom <= b.FIdxTo && IsWhite(Text[b.FIdxFrom]))
            ++whiteCount;
    }
    // Raises the ascent until a centred image fits: a height of 24 with descent 4 needs an ascent
    // of 20.
    asc = std::max(asc, total - desc);
    int extra = 0;
    // The last line of a paragraph is left unstretched. Whole pixels are shared out, so with 10 to
    // spare and 3 white blocks each gets 3 and one pixel remains.
    if (O.FHAlign == afBlock && whiteCount > 0 && !LastOfHardLine)
        extra = std::max(0, (W - LineWidth) / whiteCount);
    // Adjoining margins collapse into the larger of the two, and the first line ignores its top
    // margin because y is still 0.
    if (y > 0)
        y += std::max(topM, LastBottomMargin);
    if (ParaGap >= 0) {
        y += ParaGap;
        ParaGap = -1;
    }
    // Second pass: places the blocks from left to right, advancing x by the same rules as NewX so
    // that positions agree with the measured width.
    for (size_t i = LineFirstBlock; i < blocks.size(); ++i) {
        THTDrawer &b = *blocks[i];
        const TStyleObj *s = b.FStyle;
        x = std::max(x, s->FListDataOdsazeniSize);
        if (i != LineFirstBlock && b.FIdxFrom <= b.FIdxTo && IsWhite(Text[b.FIdxFrom]))
            x += extra;
        int yo = 0;
        // A centred image of height 16 in a line with ascent 20 and descent 4 is moved down by 4;
        // any other image has its bottom edge on the baseline.
        if (s->FImgMode != imNone)
            yo = s->FImgICOMode ? (asc + desc - b.FSY) / 2 : asc - b.FSY;
        const int dy = s->FSubSupYOff + s->FYSpecFntOff + yo;
        // The rectangle takes the height of the whole line, not of the block, so a link answers to
        // the mouse over the full line height.
        b.FRect.Top = RoundI(PR.Top + y + dy);
        b.FRect.Bottom = PR.Top + RoundI(y + asc + descEL) + dy;
        b.FBaseLineY = RoundI(PR.Top + y + asc + s->FSubSupYOff + s->FYSpecFntOff + s->FBaseLineFntOff);
        if (s->FListOdsazeniSize > 0) {
            // A list marker ends at its indentation: with 30 of indentation and a marker 18 wide
            // it covers 12 to 30, so "9." and "10." line up on the right.
            b.FRect.Right = PR.Left + x + s->FListOdsazeniSize + s->FXSpecFntOff;
            b.FRect.Left = b.FRect.Right - b.FSX;
            x += s->FListOdsazeniSize;
        } else {
            b.FRect.Left = PR.Left + x + s->FXSpecFntOff;
            b.FRect.Right = b.FRect.Left + b.FSX;
            x += b.FSX;
        }
    }
    if (FirstLine) {
        O.FFirstLineMaxAsc = asc;
        O.FFirstLineMaxDescEL = descEL;
        FirstLine = false;
    }
    // The external leading is part of descEL, so it separates this line from the next.
    y += asc + descEL;
    LastBottomMargin = botM;
    O.FNeededRect.Right = std::max(O.FNeededRect.Right, LineWidth);
    if (blocks.size() > LineFirstBlock)
        LineStart = blocks.back()->FIdxTo + 1;
    // AddBlock leaves the separator out of its block, so c still points at it here. It is skipped
    // after the line is closed, and a paragraph separator also leaves a gap proportional to the
    // line's height: a line of 23 gives 18.
    if (c < N) {
        const QChar ch = Text[c];
        if (ch == QChar(0x2029))
            ParaGap = RoundI((asc + descEL) * 18.0 / 23.0);
        if (ch == QChar(0x2029) || ch == QChar(0x2028)) {
            ++c;
            LineStart = std::max(LineStart, c);
        }
    }
    BeginLine();
}

void THxCompiler::AddBlock(int From, int To, bool EndsLine, TSize Size)
{
    auto &blocks = O.FMainRectList;
    bool lastOfHard = false;
    // Last character of the current hard line, its separator included. If the second hard line
    // starts at 3, hardEnd is 2; a separator there is dropped and the block ends at 1.
    const int hardEnd = (HardLine < LineStarts.size() ? LineStarts[HardLine] : N) - 1;
    if (To >= hardEnd) {
        To = hardEnd;
        if (To >= 0 && To >= From && (Text[To] == QChar(0x2028) || Text[To] == QChar(0x2029)))
            --To;
        // The end may have moved, so the size passed in no longer holds.
        Size = Measure(From, To, Cur);
        ++HardLine;
        EndsLine = true;
        lastOfHard = true;
    }
    // From here on, To says which text the block accounts for, while paintTo and width say how
    // much of it is shown.
    int paintTo = To;
    bool addEll = false;
    int width = Size.cx;
    const TStyleObj *s = Cur;
    const bool isList = s->FListOdsazeniSize > 0 || s->FListDataOdsazeniSize > 0;
    bool ellipsisWidthInX = false;
    if (O.FTextEllipsis == teEnd) {
        if (EllipsisPlaced)
            width = 0;
        else {
            // With W 100 and "…" 10 wide, a block ending at 95 fits but leaves no room for the
            // ellipsis, so it becomes the dot block. If nothing more follows on the line it is
            // shown whole; if more does follow, the next branch shortens it.
            const int nx = NewX(s, width, false);
            if (nx <= W) {
                if (nx + s->FEllipsisWidth > W && DotBlock < 0) {
                    DotBlock = int(blocks.size());
                    DotXBefore = LineWidth;
                    DotFirst = FirstOnLine;
                }
            } else if (DotBlock >= 0 && W < LineWidth + PrevEllW) {
                // Not even "…" fits after what the line holds: cut back the dot block.
                for (size_t i = size_t(DotBlock) + 1; i < blocks.size(); ++i) {
                    blocks[i]->FSX = 0;
                    blocks[i]->FIdxPaintTo = blocks[i]->FIdxFrom - 1;
                }
                THTDrawer &d = *blocks[size_t(DotBlock)];
                const TStyleObj *ds = d.FStyle;
                // CutPrefix measures from LineWidth, so the line has to be put back to where the
                // dot block began first.
                LineWidth = DotXBefore;
                const bool dIsList = ds->FListOdsazeniSize > 0 || ds->FListDataOdsazeniSize > 0;
                int pw = 0;
                // An empty result is allowed only if something stands before the dot block or it
                // belongs to a list; otherwise at least one character is kept.
                const int k = CutPrefix(d.FIdxFrom, d.FIdxTo, ds, !DotFirst || dIsList, pw);
                if (k < d.FIdxFrom) {
                    d.FSX = 0;
                    d.FIdxPaintTo = d.FIdxFrom - 1;
                    if (DotFirst || DotBlock == int(LineFirstBlock)) {
                        d.FAddEllipsis = true;
                        LineWidth = DotXBefore + ds->FEllipsisWidth;
                    } else {
                        // Nothing of the dot block is left, so the ellipsis goes behind the block
                        // before it. LineWidth is set back to where that block began, since NewX
                        // adds its width again.
                        THTDrawer &p = *blocks[size_t(DotBlock) - 1];
                        p.FAddEllipsis = true;
                        LineWidth = XBefore[size_t(DotBlock) - 1];
                        const TStyleObj *ps = p.FStyle;
                        LineWidth = NewX(ps, p.FSX, true);
                    }
                } else {
                    d.FIdxPaintTo = k;
                    d.FAddEllipsis = true;
                    d.FSX = pw;
                    LineWidth = NewX(ds, pw, true);
                }
                width = 0;
                paintTo = From - 1;
                EllipsisPlaced = true;
            } else if (From <= To && NewX(s, Measure(From, From, s).cx, true) <= W) {
                int pw = 0;
                paintTo = CutPrefix(From, To, s, !FirstOnLine || isList, pw);
                width = pw;
                addEll = true;
            } else if (FirstOnLine || blocks.size() == LineFirstBlock) {
                if (isList) {
                    // Nothing of a list item fits: "…" goes at the right edge (see painting).
                    width = 0;
                    paintTo = From - 1;
                    addEll = true;
                } else {
                    // Nothing fits even on an empty line: the first character is shown all the
                    // same, followed by "…".
                    paintTo = From;
                    width = From <= To ? Measure(From, From, s).cx : 0;
                    addEll = true;
                }
            } else {
                // The line has room for "…" but not for a character of this run as well, so the
                // ellipsis is hung on the block already there.
                THTDrawer &p = *blocks.back();
                p.FAddEllipsis = true;
                LineWidth += p.FStyle->FEllipsisWidth;
                width = 0;
                paintTo = From - 1;
                EllipsisPlaced = true;
            }
            if (addEll)
                ellipsisWidthInX = true;
        }
    }
    std::unique_ptr<THTDrawer> b;
    const int z = int(blocks.size());
    switch (s->FImgMode) {
    case imImageList:
        b = std::make_unique<THTDrawerImageOfImageList>(&O, z, From, To, width, Size.cy);
        break;
    case imSysImageListSmall:
        b = std::make_unique<THTDrawerImageOfSSYS>(&O, z, From, To, width, Size.cy);
        break;
    case imSysImageListLarge:
        b = std::make_unique<THTDrawerImageOfLSYS>(&O, z, From, To, width, Size.cy);
        break;
    default:
        b = std::make_unique<THTDrawerText>(&O, z, From, To, width, Size.cy);
        break;
    }
    // The block keeps its full range for the character positions and gets a shorter one for
    // painting.
    b->FIdxPaintTo = paintTo;
    b->FAddEllipsis = addEll;
    b->FStyle = Cur;
    blocks.push_back(std::move(b));
    // Records the width before this block is counted; undoing the block later means going back to
    // exactly this value.
    XBefore.push_back(LineWidth);
    if (addEll)
        EllipsisPlaced = true;
    PrevEllW = s->FEllipsisWidth;
    // Hidden blocks behind the ellipsis must not go through NewX: a list marker among them would
    // still move the line on by its indentation.
    if (!(O.FTextEllipsis == teEnd && width == 0 && EllipsisPlaced && !addEll))
        LineWidth = NewX(s, width, ellipsisWidthInX);
    FirstOnLine = false;
    // Moves past the whole range, including text cut off by the ellipsis, so that hidden text does
    // not turn up on the next line.
    c = To + 1;
    if (EndsLine)
        EndLine(lastOfHard);
}

void THxCompiler::Run()
{
    // Everything derived from the old blocks is emptied along with them, because the side lists
    // and the filtered list point into FMainRectList.
    O.FNeededRect = TRect{0, 0, 0, 0};
    O.FMainRectList.clear();
    O.FLeftRectList.clear();
    O.FRightRectList.clear();
    O.FTopRectList.clear();
    O.FBottomRectList.clear();
    O.FFilteredRectList.clear();
    O.FKeptDrawing.Valid = false;
    O.FFirstLineMaxAsc = 0;
    O.FFirstLineMaxDescEL = 0;
    W = O.FRect.Width();
    H = O.FRect.Height();
    BeginLine();
    while (c < N) {
        Cur = StyleAt(c);
        LineWidth = std::max(LineWidth, Cur->FListDataOdsazeniSize);
        // The entry at c is the length of the run from c onwards, so a run interrupted by a wrap
        // resumes correctly: a run of 5 holds 5, 4, 3, 2, 1, and going on at its fourth character
        // takes 2.
        const int L = std::max(1, O.FStyleLenIdxArr[size_t(c)]);
        int to = c + L - 1;
        TSize sz = Measure(c, to, Cur);
        bool endsLine = false;
        // Once the ellipsis is on the line nothing wraps any more, and the rest of the hard line
        // is taken in as hidden blocks.
        if (W < LineWidth + sz.cx && !EllipsisPlaced && O.FWordWrap) {
            // Longest prefix that fits.
            int lo = c, hi = c + L - 1, best = c - 1;
            while (hi >= lo) {
                const int m = (lo + hi) / 2;
                const int w = Measure(c, m, Cur).cx;
                if (LineWidth + w < W) {
                    lo = m + 1;
                    best = m;
                } else if (LineWidth + w == W) {
                    best = m;
                    break;
                } else
                    hi = m - 1;
            }
            int b;
            // A space or line separator right after the last fitting character may end the line
            // although it does not fit itself; otherwise the break would move back by a whole
            // word.
            const QChar next = best + 1 < N ? Text[best + 1] : QChar();
            if ((next == QChar(' ') && T.DeleteLastSpaceOnLine()) || next == QChar(0x2028))
                b = best + 1;
            else {
                // Actions at b tells whether the line may end after b. The search can go back
                // beyond c into blocks already placed, but not past the start of the line.
                b = best;
                while (b >= LineStart && b >= 0 && Actions[size_t(b)] == baProhibited)
                    --b;
                if (b < LineStart || b < 0) {
                    // The line has no earlier place to break, so a long word runs over the edge up
                    // to the next allowed break or the end of the run instead of being split.
                    b = best + 1;
                    while (b < c + L - 1 && Actions[size_t(b)] == baProhibited)
                        ++b;
                }
            }
            int resume = c;
            if (b < c) {
                // The wrap falls inside what the line already holds: take blocks off.
                auto &blocks = O.FMainRectList;
                // Blocks that begin after the break are removed, and one that contains it is
                // removed as well and laid out again from its start. If "one tw" is placed and the
                // "o" of "two" does not fit, the break is after the space at 3: the block 0..5
                // goes, c returns to 0, "one " is placed as 0..3 and the next line starts at 4.
                while (blocks.size() > LineFirstBlock && blocks.back()->FIdxFrom > b) {
                    resume = blocks.back()->FIdxFrom;
                    LineWidth = XBefore.back();
                    // The remembered index would otherwise point at a block that is gone.
                    if (DotBlock == int(blocks.size()) - 1)
                        DotBlock = -1;
                    blocks.pop_back();
                    XBefore.pop_back();
                }
                if (blocks.size() == LineFirstBlock)
                    FirstOnLine = true;
                if (blocks.size() > LineFirstBlock && blocks.back()->FIdxTo > b) {
                    resume = blocks.back()->FIdxFrom;
                    LineWidth = XBefore.back();
                    if (DotBlock == int(blocks.size()) - 1)
                        DotBlock = -1;
                    blocks.pop_back();
                    XBefore.pop_back();
                    if (blocks.size() == LineFirstBlock)
                        FirstOnLine = true;
                }
                c = resume;
                Cur = StyleAt(c);
                LineWidth = std::max(LineWidth, Cur->FListDataOdsazeniSize);
            }
            // If the break falls exactly at the end of the previous block, this gives an empty
            // range, and the empty block added for it merely closes the line.
            to = std::max(c - 1, b);
            sz = Measure(c, to, Cur);
            // False when the run ended without an allowed break; the word then continues with the
            // next run on the same line.
            endsLine = b >= 0 && b < N && Actions[size_t(b)] != baProhibited;
        }
        AddBlock(c, to, endsLine, sz);
        // For a single drawing, lines below the rectangle are not worth laying out. FNeededRect
        // then covers only the lines made so far.
        if (O.OptimizeForSingleDraw && y > H)
            break;
    }
    // The last block has normally closed its line already, so this call finds no blocks and just
    // adds the bottom margin still owed and the gap after a closing paragraph separator.
    if (!(O.OptimizeForSingleDraw && y > H))
        EndLine(true);
    O.FNeededRect.Right += 1;
    O.FNeededRect.Bottom = RoundI(y);
    // Until here the needed rectangle was relative to the origin; now it is moved to where the
    // text stands.
    O.FNeededRect.Offset(O.FRect.Left, O.FRect.Top);
    // Makes the pointer lists sorted by one edge each, which Filter searches by bisection. They
    // may be filled only now, when all blocks have their final rectangles.
    auto copy = [&](std::vector<THTDrawer *> &v, auto key) {
        v.reserve(O.FMainRectList.size());
        for (const auto &p : O.FMainRectList)
            v.push_back(p.get());
        std::stable_sort(v.begin(), v.end(), [key](const THTDrawer *a, const THTDrawer *b) { return key(a) < key(b); });
    };
    copy(O.FLeftRectList, [](const THTDrawer *d) { return d->FRect.Left; });
    copy(O.FRightRectList, [](const THTDrawer *d) { return d->FRect.Right; });
    copy(O.FTopRectList, [](const THTDrawer *d) { return d->FRect.Top; });
    copy(O.FBottomRectList, [](const THTDrawer *d) { return d->FRect.Bottom; });
}

// ---------------------------------------------------------------------------------------------
// THTMLTextString

void THTMLTextString::Prepare(bool MustBeDone)
{
    // With false it only marks everything stale, which lets several setters run in a row at little
    // cost; the work is done by the next call with true.
    if (!MustBeDone) {
        FKeptDrawing.Valid = false;
        FPrepared = false;
        DropKeptLayout();
        return;
    }
    if (FPrepared)
        return;
    // Set before the steps below, since Compile and Filter return at once while it is false.
    FPrepared = true;
    FKeptDrawing.Valid = false;
    // The kept blocks point at styles, so they have to go before the style list is cleared.
    DropKeptLayout();
    ClearStyleList();
    FAccelatorList.clear();
    // Widths are kept by character position, which means nothing for a newly decoded text.
    FExtentCache.clear();
    // The order matters: run lengths need the decoded text and styles, and Compile needs both the
    // run lengths and the breaks.
    DecodeValue();
    BuildStyleLenIdx();
    DetectBreaks();
    Compile();
}

void THTMLTextString::AssignTo(THTMLTextString &Dest) const
{
    if (&Dest == this)
        return;
    // Copies settings and source text, not the layout, so the target is marked stale and builds
    // its own on first use. It keeps its own rectangle and offset.
    Dest.Prepare(false);
    Dest.FImageList2 = FImageList2;
    Dest.FValue = FValue;
    Dest.FTextEllipsis = FTextEllipsis;
    Dest.FWordWrap = FWordWrap;
    Dest.ForcedRipple = ForcedRipple;
    Dest.RippleColor = RippleColor;
    Dest.FAnchorColor = FAnchorColor;
    Dest.FShowAccelChar = FShowAccelChar;
    Dest.FHAlign = FHAlign;
    Dest.FAccelatorList.clear();
    Dest.FPlainText.clear();
}

void THTMLTextString::BuildStyleLenIdx()
{
    const QString &t = PlainText();
    const auto &st = StyleArray();
    const int n = int(t.size());
    FStyleLenIdxArr.assign(size_t(n), 1);
    // With fewer styles than characters each character stays a run of its own.
    if (int(st.size()) < n)
        return;
    const bool block = FHAlign == afBlock;
    // The characters of one list marker ("12.") may carry styles that differ only in their margins
    // (the block's top margin stays on its first character): they still form one run, so that the
    // marker is laid out as one piece ending at the indentation.
    auto oneMarker = [](const TStyleObj *a, const TStyleObj *b) {
        return a && b && a->FListOdsazeniSize > 0 && b->FListOdsazeniSize == a->FListOdsazeniSize &&
               a->FImgMode == imNone && b->FImgMode == imNone && a->FXFontName == b->FXFontName &&
               a->FXFontStyle == b->FXFontStyle && a->FXFontColor == b->FXFontColor &&
               a->FXFontHeight == b->FXFontHeight && a->FXRelFontSize == b->FXRelFontSize &&
               a->FMultiply == b->FMultiply && a->FSubSupYOff == b->FSubSupYOff && a->FURL == b->FURL &&
               a->FStrike == b->FStrike && a->FAccel == b->FAccel;
    };
    // Goes backwards so that each entry can build on the one after it. "a b" in one style gives 3,
    // 2, 1, or 1, 1, 1 with block alignment, where white space has to stand alone to be stretched.
    for (int i = n - 2; i >= 0; --i) {
        bool same = st[size_t(i)] == st[size_t(i + 1)] || oneMarker(st[size_t(i)], st[size_t(i + 1)]);
        if (same && block && IsWhite(t[i]) != IsWhite(t[i + 1]))
            same = false;
        if (same)
            FStyleLenIdxArr[size_t(i)] = FStyleLenIdxArr[size_t(i + 1)] + 1;
    }
}

void THTMLTextString::Compile()
{
    // Before the first preparation there is nothing to lay out; setters may call this freely, and
    // Prepare uses the values they left.
    if (!FPrepared)
        return;
    ++FCompileCount;
    THxCompiler(*this).Run();
    Filter();
}

void THTMLTextString::Filter()
{
    FKeptDrawing.Valid = false;
    if (!FPrepared)
        return;
    FFilteredRectList.clear();
    if (FMainRectList.empty())
        return;
    const int ox = FOffset.X, oy = FOffset.Y;
    // Block rectangles do not include the offset, so it is added here. A block without width that
    // carries "…" always passes, because its ellipsis may be painted away from its own rectangle.
    auto visible = [&](const THTDrawer *d) {
        const TRect &r = d->FRect;
        return (r.Left + ox < FRect.Right && r.Right + ox >= FRect.Left && r.Top + oy < FRect.Bottom &&
                r.Bottom + oy >= FRect.Top) ||
               (d->FAddEllipsis && r.Left >= r.Right);
    };
    if (FTextEllipsis == teEnd) {
        for (const auto &p : FMainRectList)
            if (visible(p.get()))
                FFilteredRectList.push_back(p.get());
    } else {
        // Candidates from each side; the shortest range is walked.
        const auto nl = size_t(std::partition_point(FLeftRectList.begin(), FLeftRectList.end(),
                                                    [&](const THTDrawer *d) { return d->FRect.Left + ox < FRect.Right; }) -
                               FLeftRectList.begin());
        const auto nt = size_t(std::partition_point(FTopRectList.begin(), FTopRectList.end(),
                                                    [&](const THTDrawer *d) { return d->FRect.Top + oy < FRect.Bottom; }) -
                               FTopRectList.begin());
        const auto fr = size_t(std::partition_point(FRightRectList.begin(), FRightRectList.end(),
                                                    [&](const THTDrawer *d) { return d->FRect.Right + ox < FRect.Left; }) -
                               FRightRectList.begin());
        const auto fb = size_t(std::partition_point(FBottomRectList.begin(), FBottomRectList.end(),
                                                    [&](const THTDrawer *d) { return d->FRect.Bottom + oy < FRect.Top; }) -
                               FBottomRectList.begin());
        const size_t total = FMainRectList.size();
        const std::vector<THTDrawer *> *list = &FTopRectList;
        size_t from = 0, to = nt, len = nt;
        if (nl < len) {
            list = &FLeftRectList;
            from = 0;
            to = nl;
            len = nl;
        }
        if (total - fr < len) {
            list = &FRightRectList;
            from = fr;
            to = total;
            len = total - fr;
        }
        if (total - fb < len) {
            list = &FBottomRectList;
            from = fb;
            to = total;
        }
        // The range satisfies one edge only, so each candidate is still tested against all four.
        for (size_t i = from; i < to; ++i)
            if (visible((*list)[i]))
                FFilteredRectList.push_back((*list)[i]);
        // Width-less blocks carrying "…" may lie outside the candidate range.
        for (const auto &p : FMainRectList)
            if (p->FAddEllipsis && p->FRect.Left >= p->FRect.Right &&
                std::find(FFilteredRectList.begin(), FFilteredRectList.end(), p.get()) == FFilteredRectList.end())
                FFilteredRectList.push_back(p.get());
    }
    // The candidates come sorted by an edge; painting and hit testing expect the order of layout,
    // where a later block has the last word.
    std::sort(FFilteredRectList.begin(), FFilteredRectList.end(),
              [](const THTDrawer *a, const THTDrawer *b) { return a->FZOrder < b->FZOrder; });
}

TRect THTMLTextString::NeededRect()
{
    // Lays out first if anything is stale. The result is in the same coordinates as the rectangle
    // that was set.
    Prepare(true);
    return FNeededRect;
}

int THTMLTextString::FirstLineMaxAsc()
{
    Prepare(true);
    return FFirstLineMaxAsc;
}

int THTMLTextString::FirstLineMaxDescEL()
{
    Prepare(true);
    return FFirstLineMaxDescEL;
}

const QString &THTMLTextString::AccelatorList()
{
    Prepare(true);
    return FAccelatorList;
}

void THTMLTextString::SetImageList(TZpImageList *NewValue)
{
    if (FImageList != NewValue) {
        // Image sizes enter into the layout, so another list makes it stale and the next use
        // prepares everything again.
        FImageList = NewValue;
        Prepare(false);
    }
}

void THTMLTextString::SetImageList2(TZpImageList *NewValue)
{
    if (FImageList2 != NewValue) {
        FImageList2 = NewValue;
        Prepare(false);
    }
}

void THTMLTextString::SetImageListForControlType1(TCoreImageListType NewValue)
{
    if (FImageListForControlType1 != NewValue) {
        FImageListForControlType1 = NewValue;
        Prepare(false);
    }
}

void THTMLTextString::SetImageListForControlType2(TCoreImageListType NewValue)
{
    if (FImageListForControlType2 != NewValue) {
        FImageListForControlType2 = NewValue;
        Prepare(false);
    }
}

void THTMLTextString::SetRect(const TRect &NewValue)
{
    if (FRect == NewValue)
        return;
    // A caller that alternates between two rectangles, such as one for measuring and one for
    // painting, gets both layouts without compiling again. The early-stop setting must match
    // because it decides how many lines were made.
    if (FPrepared && FKeptLayout.Valid && FKeptLayout.Rect == NewValue &&
        FKeptLayout.OptimizeForSingleDraw == OptimizeForSingleDraw) {
        SwapKeptLayout();
        Filter();
        return;
    }
    // The current layout is kept unless it measured images: an image list may change its sizes
    // without the object knowing.
    const bool keep = FPrepared && std::all_of(FMainRectList.begin(), FMainRectList.end(), [](const auto &d) {
                          return dynamic_cast<const THTDrawerText *>(d.get()) != nullptr;
                      });
    // The swap puts the current layout aside; what it brings back in exchange is overwritten by
    // the new rectangle and Compile.
    if (keep)
        SwapKeptLayout();
    FKeptLayout.Valid = keep;
    FKeptLayout.OptimizeForSingleDraw = OptimizeForSingleDraw;
    FRect = NewValue;
    Compile();
}

void THTMLTextString::SwapKeptLayout()
{
    // All parts change places together. The pointers in the side lists stay valid because the
    // blocks live on the heap and only their owners move. FFilteredRectList is not swapped, so
    // Filter or Compile has to follow.
    std::swap(FRect, FKeptLayout.Rect);
    std::swap(FNeededRect, FKeptLayout.NeededRect);
    FMainRectList.swap(FKeptLayout.Main);
    FLeftRectList.swap(FKeptLayout.Left);
    FRightRectList.swap(FKeptLayout.Right);
    FTopRectList.swap(FKeptLayout.Top);
    FBottomRectList.swap(FKeptLayout.Bottom);
    std::swap(FFirstLineMaxAsc, FKeptLayout.FirstLineMaxAsc);
    std::swap(FFirstLineMaxDescEL, FKeptLayout.FirstLineMaxDescEL);
}

void THTMLTextString::DropKeptLayout()
{
    FKeptLayout.Valid = false;
    FKeptLayout.Main.clear();
    FKeptLayout.Left.clear();
    FKeptLayout.Right.clear();
    FKeptLayout.Top.clear();
    FKeptLayout.Bottom.clear();
}

void THTMLTextString::SetTextEllipsis(TTextEllipsis NewValue)
{
    if (FTextEllipsis != NewValue) {
        // The kept layout was made with the old setting. Decoded text and run widths do not depend
        // on it, so laying out again is enough.
        DropKeptLayout();
        FTextEllipsis = NewValue;
        Compile();
    }
}

void THTMLTextString::SetHAlign(TAlignFlags NewValue)
{
    if (FHAlign != NewValue) {
        DropKeptLayout();
        // Block alignment splits runs at white space, so the run lengths change with it.
        const bool runs = (FHAlign == afBlock) != (NewValue == afBlock);
        FHAlign = NewValue;
        if (runs && FPrepared)
            BuildStyleLenIdx();
        Compile();
    }
}

void THTMLTextString::SetWordWrap(bool NewValue)
{
    if (FWordWrap != NewValue) {
        DropKeptLayout();
        FWordWrap = NewValue;
        Compile();
    }
}

void THTMLTextString::SetOffset(TPoint NewValue)
{
    if (!(FOffset == NewValue)) {
        FOffset = NewValue;
        // A full layout holds all lines and only needs filtering again. One that stops early is
        // compiled anew instead.
        if (OptimizeForSingleDraw)
            Compile();
        else
            Filter();
    }
}

TZpImageList *THTMLTextString::ServingImageList(int ImgListIndex) const
{
    // Index 2 selects the second list and any other index the first. A list set on the object goes
    // before the package's list for the parent component.
    if (ImgListIndex == 2)
        return FImageList2 ? FImageList2 : PackageImageList(FParentComponent, FImageListForControlType2);
    return FImageList ? FImageList : PackageImageList(FParentComponent, FImageListForControlType1);
}

// ---------------------------------------------------------------------------------------------
// Painting

void THTMLTextString::PaintPass(TCanvas *Canvas, THTPaintColorRegime Color, THTPaintOffsetRegime Off,
                                THTPaintPriorityRegime Prio, TColor ColorHighlight, TColor ColorShadow, int OX, int OY,
                                TPoint MousePoint, QString &MouseURL)
{
    // Blocks are visited in layout order, so if several contain the mouse point the last one
    // decides MouseURL.
    int lastRipple = 0;
    for (THTDrawer *d : FFilteredRectList)
        d->Paint(Canvas, Color, Off, Prio, ColorHighlight, ColorShadow, OX, OY, lastRipple, MousePoint, MouseURL);
}

namespace {

// The background mode and pen every pass draws with (each pass sets the pen's colour).
void SetPassesPen(TCanvas *Canvas)
{
    Canvas->SetBkMode(TRANSPARENT);
    Canvas->Pen()->SetStyle(psSolid);
    Canvas->Pen()->SetWidth(1);
    Canvas->Pen()->SetMode(pmCopy);
}

} // namespace

void THTMLTextString::Paint(TCanvas *Canvas, bool Enabled, TColor ColorENHighlight, TColor ColorENShadow,
                            TColor ColorHSHighlight, TColor ColorHSShadow, TShadeMode ShadeMode,
                            const TShiftOutline *ShiftOutline, TPoint MousePoint, QString &MouseURL)
{
    Prepare(true);
    MouseURL.clear();
    // Without a highlight colour of its own the outline takes both colours from the disabled look,
    // even if a shadow colour was passed.
    if (ColorHSHighlight == clHxNoColor) {
        ColorHSHighlight = ColorENHighlight;
        ColorHSShadow = ColorENShadow;
    }
    // Without given offsets the shade falls one pixel right and down and the light one pixel left
    // and up.
    const THxPaintPasses Passes{Enabled,
                                ShadeMode,
                                ColorENHighlight,
                                ColorENShadow,
                                ColorHSHighlight,
                                ColorHSShadow,
                                ShiftOutline ? ShiftOutline->ShadeX() : 1,
                                ShiftOutline ? ShiftOutline->ShadeY() : 1,
                                ShiftOutline ? ShiftOutline->LightX() : -1,
                                ShiftOutline ? ShiftOutline->LightY() : -1};
    // Objects painted once (grid cells, list items) are not kept.
    THxKeptPaint Kept;
    const bool Keep = !OptimizeForSingleDraw && !PaintNotKept && HxPaintCache::Prepare(*this, Canvas, Passes, Kept);
    if (Keep && HxPaintCache::Restore(Kept)) {
        HxPaintCache::Done(Kept);
        if (KeptPaintSkipsWalk && !FKeptDrawing.Lines) {
            // What the walk leaves besides the font and the alignment.
            SetPassesPen(Canvas);
            // The pen colour the last pass would have left: the normal pass ends with RippleColor,
            // the disabled one with the shadow colour.
            Canvas->Pen()->SetColor(Passes.Enabled ? RippleColor : Passes.ENShadow);
            return;
        }
        // The pixels are in place. The walk still runs, with drawing suspended, for the link
        // under the mouse and the state it leaves the canvas in.
        struct TResume
        {
            TCanvas *C;
            ~TResume() { C->ResumeDrawing(); }
        } resume{Canvas};
        Canvas->SuspendDrawing();
        PaintPasses(Canvas, Passes, MousePoint, MouseURL);
        return;
    }
    PaintPasses(Canvas, Passes, MousePoint, MouseURL);
    // Stored only after all passes, when the canvas holds the finished picture.
    if (Keep)
        HxPaintCache::Store(Kept, Canvas);
}

void THTMLTextString::PaintPasses(TCanvas *Canvas, const THxPaintPasses &P, TPoint MousePoint, QString &MouseURL)
{
    // Clipping to the rectangle; the previous clipping comes back whatever happens.
    const bool hadClip = Canvas->HasClipRegion();
    const QRegion oldClip = Canvas->ClipRegion();
    struct TRestore
    {
        TCanvas *C;
        bool Active, Combine, HadClip;
        QRegion Old;
        TRect Fallback;
        ~TRestore()
        {
            if (!Active)
                return;
            if (Combine) {
                const HRGN r = HadClip ? CreateRegionFrom(Old) : CreateRectRgnIndirect(Fallback);
                C->SelectClipRgn(r);
                DeleteObject(r);
            } else
                C->SelectClipRgn(0);
        }
    } restore{Canvas, FCanCreateRGN, FCanCombineRGN, hadClip, oldClip, FRect};
    if (FCanCreateRGN) {
        // The rectangle is in the canvas's shifted coordinates while the region is not, so the
        // window origin is taken off: with the origin at 100, a top of 120 becomes 20.
        const TPoint org = Canvas->WindowOrg();
        TRect r = FRect;
        r.Offset(-org.X, -org.Y);
        const HRGN nr = CreateRectRgnIndirect(r);
        if (FCanCombineRGN && hadClip) {
            // Narrows an existing clipping instead of replacing it, so the text does not paint
            // outside what the caller allowed.
            const HRGN cur = CreateRegionFrom(oldClip);
            CombineRgn(nr, nr, cur, RGN_AND);
            DeleteObject(cur);
        }
        Canvas->SelectClipRgn(nr);
        DeleteObject(nr);
    }
    SetPassesPen(Canvas);

    // The outline passes use pprOther, which leaves out images and hit testing; both belong to the
    // one main pass.
    auto shade = [&] {
        Canvas->Pen()->SetColor(P.HSShadow);
        PaintPass(Canvas, pcrShadow, porPlusOXY, pprOther, P.HSHighlight, P.HSShadow, P.ShadeX, P.ShadeY, MousePoint,
                  MouseURL);
    };
    auto light = [&] {
        Canvas->Pen()->SetColor(P.HSHighlight);
        PaintPass(Canvas, pcrHighlight, porPlusOXY, pprOther, P.HSHighlight, P.HSShadow, P.LightX, P.LightY,
                  MousePoint, MouseURL);
    };
    auto normal = [&] {
        Canvas->Pen()->SetColor(RippleColor);
        PaintPass(Canvas, pcrNormal, porNone, pprMain, clHxNoColor, clHxNoColor, 0, 0, MousePoint, MouseURL);
    };
    // Disabled text is drawn twice: the highlight in place, then the shadow one pixel up and left
    // over it, which looks engraved. The second is the main pass, so it also draws the images, in
    // their disabled form.
    if (!P.Enabled) {
        Canvas->Pen()->SetColor(P.ENHighlight);
        PaintPass(Canvas, pcrHighlight, porNone, pprOther, P.ENHighlight, P.ENShadow, 0, 0, MousePoint, MouseURL);
        Canvas->Pen()->SetColor(P.ENShadow);
        PaintPass(Canvas, pcrShadow, porMinus1, pprMain, P.ENHighlight, P.ENShadow, 0, 0, MousePoint, MouseURL);
        return;
    }
    // What is drawn later lies on top, so the two combined modes differ where light and shade
    // overlap.
    switch (P.ShadeMode) {
    case shmShade:
        shade();
        break;
    case shmLight:
        light();
        break;
    case shmLightAndShade:
        light();
        shade();
        break;
    case shmShadeAndLight:
        shade();
        light();
        break;
    case shmNone:
        break;
    }
    // The text itself comes last, over its outlines.
    normal();
}

bool THTMLTextString::IsAnchor(TPoint MousePoint, QString &MouseURL)
{
    Prepare(true);
    MouseURL.clear();
    // Walks the same blocks as painting but without a canvas, so links are hit exactly where
    // blocks would be shown and nothing is drawn.
    PaintPass(nullptr, pcrNormal, porNone, pprTest, clHxNoColor, clHxNoColor, 0, 0, MousePoint, MouseURL);
    return !MouseURL.isEmpty();
}

// The rectangle stays empty until the line is closed, and painting covers the full range unless an
// ellipsis shortens it.
THTDrawer::THTDrawer(THTMLTextString *Parent, int ZOrder, int IdxFrom, int IdxTo, int SX, int SY)
    : FParent(Parent), FRect{0, 0, 0, 0}, FZOrder(ZOrder), FIdxFrom(IdxFrom), FIdxTo(IdxTo), FIdxPaintTo(IdxTo),
      FSX(SX), FSY(SY)
{
}

void THTDrawer::Paint(TCanvas *Canvas, THTPaintColorRegime PaintColorRegime, THTPaintOffsetRegime PaintOffsetRegime,
                      THTPaintPriorityRegime PaintPriorityRegime, TColor ColorHighlight, TColor ColorShadow, int OX,
                      int OY, int &LastRippleBaseLineY, TPoint MousePoint, QString &MouseURL)
{
    const TStyleObj *s = FStyle;
    if (!s)
        return;
    const bool testing = PaintPriorityRegime == pprTest || !Canvas;
    // Text in this colour is invisible and takes no part in hit testing either.
    if (s->FXFontColor == clHxNoColor)
        return;
    if (!testing) {
        PutStyleFont(Canvas->Font(), s);
        Canvas->SetTextAlign(TA_BASELINE);
    }
    TRect R = FRect;
    int base = FBaseLineY;
    // Outline passes shift the block and its baseline; RF below stays unshifted for the horizontal
    // extent of lines and ripples.
    if (PaintOffsetRegime == porMinus1) {
        R.Offset(-1, -1);
        base -= 1;
    } else if (PaintOffsetRegime == porPlusOXY) {
        R.Offset(OX, OY);
        base += OY;
    }
    if (!testing) {
        // Overrides the colour that PutStyleFont has just set; the normal pass keeps the style's
        // own.
        if (PaintColorRegime == pcrShadow)
            Canvas->Font()->SetColor(ColorShadow);
        else if (PaintColorRegime == pcrHighlight)
            Canvas->Font()->SetColor(ColorHighlight);
    }
    const TPoint off = FParent->Offset();
    const TRect &PR = FParent->PaintRect();
    TRect RF = FRect;
    R.Offset(off.X, off.Y);
    RF.Offset(off.X, off.Y);
    base += off.Y;
    LastRippleBaseLineY = base;
    // The text may rise above its line by its accents (as drawn in the canvas's font), never
    // above the paint rectangle.
    const int InkTop = !testing && s->FImgMode == imNone ? base - HxCanvasInkAscent(Canvas->Font()) : R.Top;
    const TRect Clip = Intersect(TRect{R.Left, std::min(R.Top, InkTop), R.Right, R.Bottom}, PR);
    const TRect RR = Intersect(RF, PR);
    const bool hitTests = PaintPriorityRegime == pprMain || PaintPriorityRegime == pprTest;
    // Blocks hidden by an ellipsis have no width and draw no content, though they may still carry
    // the "…" handled below.
    if (R.Left < R.Right) {
        if (!testing) {
            // Drawn before the content so that the text lies over the ripple.
            if (s->FRipple || FParent->ForcedRipple)
                DrawRipple(FParent->ParentComponent(), Canvas, RF.Left, base, RR.Width());
            if (s->FAccel) {
                const TColor old = Canvas->Pen()->Color();
                Canvas->Pen()->SetColor(Canvas->Font()->Color());
                Canvas->MoveTo(RF.Left, base + 1);
                Canvas->LineTo(RF.Right, base + 1);
                Canvas->Pen()->SetColor(old);
            }
        }
        PaintContent(testing ? nullptr : Canvas, R, Clip, base, PaintColorRegime, PaintPriorityRegime);
        if (!testing && s->FStrike && s->FImgMode == imNone) {
            const TColor old = Canvas->Pen()->Color();
            Canvas->Pen()->SetColor(Canvas->Font()->Color());
            const int sy = base - s->FTM.tmAscent / 2;
            Canvas->MoveTo(RF.Left, sy);
            Canvas->LineTo(RF.Right, sy);
            Canvas->Pen()->SetColor(old);
        }
        // Also overwrites with an empty address when the block has no link, so the topmost block
        // wins.
        if (hitTests && R.Contains(MousePoint))
            MouseURL = s->FURL;
    }
    if (FAddEllipsis) {
        // The ellipsis normally follows the shown part of the text. For a list block without width
        // it moves to the right edge of the rectangle, but not beyond the left one.
        int x = R.Right;
        if (FRect.Left >= FRect.Right && (s->FListOdsazeniSize > 0 || s->FListDataOdsazeniSize > 0))
            x = std::max(PR.Left, PR.Right - s->FEllipsisWidth);
        const TRect E = Intersect(TRect{x, R.Top, x + s->FEllipsisWidth, R.Bottom}, PR);
        if (!testing)
            Canvas->TextRect(E, E.Left, base, cEllipsisStr);
        // The ellipsis belongs to the link it cuts short.
        if (hitTests && E.Contains(MousePoint))
            MouseURL = s->FURL;
    }
}

void THTDrawer::DrawRipple(TObject *Sender, TCanvas *Canvas, int X, int Y, int Len)
{
    TZpImageList *l = PackageImageList(Sender, ilt16);
    if (!l || l->Width() <= 0)
        return;
    // One tile more than fit whole covers the remainder: a length of 40 with tiles 16 wide gives
    // 16, 16 and 8. An exact multiple ends with a tile of width 0.
    const int tiles = Len / l->Width() + 1;
    int x = X, left = Len;
    for (int i = 0; i < tiles; ++i) {
        const int w = std::min(l->Width(), left);
        l->DrawBetter(Canvas, x, Y, w, l->Height(), cICOHTMLRipple, true, false, false);
        x += w;
        left -= w;
    }
}

void THTDrawerText::PaintContent(TCanvas *Canvas, const TRect &R, const TRect &Clip, int Base, THTPaintColorRegime,
                                 THTPaintPriorityRegime)
{
    // A canvas that draws nothing (a walk for the state alone) needs no text cut out.
    if (!Canvas || !Canvas->HandleAllocated())
        return;
    // Uses the shortened range, so text cut off by the ellipsis is left out; Clip keeps the rest
    // inside the paint rectangle.
    const int n = FIdxPaintTo - FIdxFrom + 1;
    if (n > 0)
        Canvas->TextRect(Clip, R.Left, Base, FParent->PlainText().mid(FIdxFrom, n));
}

void THTDrawerImage::PaintContent(TCanvas *Canvas, const TRect &R, const TRect &, int,
                                  THTPaintColorRegime PaintColorRegime, THTPaintPriorityRegime PaintPriorityRegime)
{
    // Images are drawn once, in the main pass; shifted copies for light or shade are made of text
    // only.
    if (!Canvas || PaintPriorityRegime != pprMain)
        return;
    const int n = std::max(0, FIdxPaintTo - FIdxFrom + 1);
    if (n <= 0 || R.Width() <= 0)
        return;
    // Gets the width of one image back from the block's width, including the style's multiplier.
    const int step = R.Width() / n;
    for (int k = 0; k < n; ++k)
        DrawImage(Canvas, R.Left + k * step, R.Top, PaintColorRegime == pcrNormal);
    // Text blocks that follow rely on a transparent background, whatever drawing the images left
    // behind.
    Canvas->SetBkMode(TRANSPARENT);
}

void THTDrawerImageOfImageList::DrawImage(TCanvas *Canvas, int X, int Y, bool Enabled)
{
    // Looks the list up the same way Measure does, so the image drawn comes from the list whose
    // size was laid out.
    if (TZpImageList *l = FParent->ServingImageList(FStyle->FImgListIndex))
        l->DrawBetter(Canvas, X, Y, FStyle->FImgIdx, Enabled, false, false);
}

void THTDrawerImageOfSSYS::DrawImage(TCanvas *Canvas, int X, int Y, bool Enabled)
{
    ZpDrawSysImage(Canvas, X, Y, FStyle->FImgName, false, true, false, 1.0, Enabled);
}

void THTDrawerImageOfLSYS::DrawImage(TCanvas *Canvas, int X, int Y, bool Enabled)
{
    ZpDrawSysImage(Canvas, X, Y, FStyle->FImgName, true, true, false, 1.0, Enabled);
}
