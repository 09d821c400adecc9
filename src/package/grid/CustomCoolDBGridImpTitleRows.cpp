// The group title rows of grouping grids: the row's area, its colour, the level boxes of the
// default style and the tree styles' frames.
#include "package/grid/CustomCoolDBGridImp.h"

#include "package/grid/Utils.h"
#include "platform/Graphics.h"

#include <algorithm>

namespace {

constexpr TColor cLevelLine = TColor(0x7B8E97);
constexpr TColor cCellLine = TColor(0xD4D4D4);
// In spite of its name this is a fill colour: it is the background of an inactive title box in the
// gsTreeTitle style.
constexpr TColor cTitleFrame = TColor(0xD1D6D8);

void Line(TCanvas *C, TColor Color, int X1, int Y1, int X2, int Y2)
{
    C->Pen()->SetColor(Color);
    C->Pen()->SetWidth(1);
    C->MoveTo(X1, Y1);
    C->LineTo(X2, Y2);
}

void Fill(TCanvas *C, const TRect &R, TColor Color)
{
    // Empty or reversed rectangles are skipped, so callers need not check. In the gsTreeTitle
    // style at level 0, for example, the area left of the box has a right edge below its left one.
    if (R.Right <= R.Left || R.Bottom <= R.Top)
        return;
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Color);
    C->FillRect(R);
}

} // namespace

TRect TCustomCoolDBGridImp::TitleRowRect(int X, int Y)
{
    // The height of the row being drawn is used if it is set, otherwise the stored height of that
    // row.
    const int H = FRowDrawInfo.Height > 0 ? FRowDrawInfo.Height : GetRowHeight(FRowDrawInfo.CurRow);
    int maxp = FBandData.MaxPosX;
    // The scroll offset is taken off only when the columns reach past the visible area. With
    // columns ending at 900, a visible edge of 800 and a scroll of 150, the row ends at 750.
    if (maxp > FVisibleRect.Right)
        maxp -= getHScrollPos();
    // With columns fixed at the right, the title runs to the visible edge; with columns fixed at
    // the left, it starts at the visible left edge instead of X.
    const int Right = FBandData.RFirstVisBand < ColCount() ? FVisibleRect.Right : std::min(maxp, FVisibleRect.Right);
    return TRect(FBandData.LLastVisBand >= 0 ? FVisibleRect.Left : X, Y, Right, Y + H);
}

void TCustomCoolDBGridImp::DrawDataTitleRow(TCanvas *BCanvas, TPoint &Pos, bool expanded)
{
    const int Level = std::max(0, int(FRowDrawInfo.Level));
    const int Step = GetDPIpix(16);
    const TRect R = TitleRowRect(Pos.X, Pos.Y);
    // Clears the strip between the last column and the visible edge. Columns fixed at the right
    // already reach that edge, so nothing is cleared then.
    if (R.Right < FVisibleRect.Right && FBandData.RFirstVisBand >= ColCount())
        Fill(BCanvas, TRect(R.Right, R.Top, FVisibleRect.Right, R.Bottom), clWhite);
    FRowDrawInfo.DrawRect = R;

    bool Odd = false;
    // Later choices override earlier ones: the style's colour, then the colour set for this level
    // if there is one, then the active row's colour, which depends on focus.
    TColor Color = FGrpS == gsDefault ? FGroupColorT : RowColor(Odd);
    if (size_t(Level) < FGroupColors.size())
        Color = FGroupColors[size_t(Level)];
    const bool Active = IsActiveRow();
    if (Active) {
        Color = HasFocus() ? FColorLineFS : FColorLineS;
        // The white font stays set on the canvas after this method, for the text drawn on the row.
        BCanvas->Font()->SetColor(clWhite);
    }
    // Each level moves the title in by one step: level 2 with a step of 16 starts 32 pixels from
    // the left.
    const int Indent = R.Left + Level * Step;
    switch (FGrpS) {
    case gsTree:
    case gsTreeFolderIcon:
        Fill(BCanvas, R, Color);
        Line(BCanvas, cCellLine, R.Left, R.Bottom - 1, R.Right, R.Bottom - 1);
        Line(BCanvas, cCellLine, R.Right - 1, R.Top, R.Right - 1, R.Bottom);
        break;
    case gsTreeTitle:
        Fill(BCanvas, TRect(R.Left, R.Top, Indent - 1, R.Bottom), RowColor(Odd));
        Fill(BCanvas, TRect(Indent, R.Top, R.Right, R.Bottom), Active ? Color : cTitleFrame);
        // The clear brush makes Rectangle draw just the outline; a solid one would paint over the
        // fill above.
        BCanvas->Brush()->SetStyle(bsClear);
        BCanvas->Pen()->SetColor(cLevelLine);
        BCanvas->Rectangle(TRect(Indent, R.Top, R.Right, R.Bottom));
        BCanvas->Brush()->SetStyle(bsSolid);
        Line(BCanvas, cCellLine, R.Left, R.Bottom - 1, Indent, R.Bottom - 1);
        break;
    case gsDefault:
        Fill(BCanvas, R, Color);
        // The boxes of the outer levels are painted over the row's colour, each in its own level's
        // colour, and the lines come last so that no fill covers them.
        for (int i = 0; i < Level; ++i) {
            const TRect Box(R.Left + i * Step, R.Top, R.Left + (i + 1) * Step, R.Bottom);
            Fill(BCanvas, Box, size_t(i) < FGroupColors.size() ? FGroupColors[size_t(i)] : FGroupColorT);
        }
        DrawDataTitleRowLines(BCanvas, Pos.Y, expanded);
        break;
    }
    // Pos is also a result: it moves down by the row's height, so the next row is drawn below this
    // one.
    Pos.Y += R.Height();
}

void TCustomCoolDBGridImp::DrawDataTitleRowLines(TCanvas *BCanvas, int PosY, bool expanded)
{
    const int Level = std::max(0, int(FRowDrawInfo.Level));
    const int Step = GetDPIpix(16);
    const TRect R = TitleRowRect(FBandData.DataPosX - getHScrollPos(), PosY);
    for (int i = 0; i < Level; ++i) {
        // The line sits on the last pixel column of each level box: with a left edge of 0 and a
        // step of 16, at 15, 31 and so on.
        const int x = R.Left + (i + 1) * Step - 1;
        Line(BCanvas, cLevelLine, x, R.Top, x, R.Bottom);
    }
    Line(BCanvas, cLevelLine, R.Right - 1, R.Top, R.Right - 1, R.Bottom);
    const int Indent = R.Left + Level * Step;
    const bool LastLevel = Level == int(FGroupItems.size()) - 1;
    // Near is the edge facing away from the group's rows and Far the edge facing them; they swap
    // when groups expand upward.
    const int Near = FGrpDir == gdExpandUp ? R.Bottom - 1 : R.Top;
    const int Far = FGrpDir == gdExpandUp ? R.Top : R.Bottom - 1;
    Line(BCanvas, cLevelLine, Indent, Near, R.Right, Near);
    // An expanded title of the innermost level also gets a line toward its rows, starting one step
    // further in.
    if (LastLevel && expanded)
        Line(BCanvas, cLevelLine, Indent + Step, Far, R.Right, Far);
}
