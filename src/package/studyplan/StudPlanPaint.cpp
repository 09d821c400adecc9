// Painting of the study plan: the header buttons, the columns of subject boxes with credits, names
// and check boxes, the group boxes with their limits written upwards, group lines, the focus, the
// pressed marks and the drop bar. Every cell is cleared through a region that leaves its boxes
// out, so nothing is painted twice.
#include "package/studyplan/StudPlanView.h"

#include "package/visual/ZpCore.h"
#include "package/visual/ZpGraphics.h"
#include "platform/Exceptions.h"
#include "platform/Graphics.h"

#include <algorithm>

namespace {

constexpr TColor cHighlight = TColor(0xD77800);
constexpr TColor cHeaderFace = TColor(0xF0F0F0);

// ColorToRGB turns a system colour into real channel values before they are split, red from the
// lowest byte. F must return 0 to 255: the results are shifted together without a mask, so a
// larger one would run into the next channel.
TColor MapChannels(TColor Color, int (*F)(int, int), int Per)
{
    const TColor C = ColorToRGB(Color);
    const int R = F(C & 0xFF, Per), G = F((C >> 8) & 0xFF, Per), B = F((C >> 16) & 0xFF, Per);
    return TColor(R | (G << 8) | (B << 16));
}

// A priority string too short for the position asked for yields a blank, which reads as "no mark".
// Pos counts from 0, so in "0100X<7" position 4 gives X and position 5 gives <.
QChar MarkAt(const TItemInfo *It, int Pos)
{
    return It->Povinnost.size() > Pos ? It->Povinnost.at(Pos) : QChar(' ');
}

bool RectSet(const TRect &R)
{
    return !(R.Left == -1 && R.Top == -1 && R.Right == -1 && R.Bottom == -1);
}

// Start value for parts a cell may lack. Exclude, PaintGroupBoxCommon and FillSolid return at once
// on it, so PaintCell can hand them its rectangles without checking first.
const TRect cNone(-1, -1, -1, -1);

using StudPlan::LimitText;

// Rgx := Rgx minus R.
void Exclude(HRGN Rgx, const TRect &R)
{
    if (!Rgx || !RectSet(R))
        return;
    const HRGN T = CreateRectRgnIndirect(R);
    // CombineRgn may write into one of its sources, so Rgx keeps its handle and the caller's
    // variable stays valid. T is a handle of its own and has to be deleted on each call.
    CombineRgn(Rgx, Rgx, T, RGN_DIFF);
    DeleteObject(T);
}

} // namespace

TColor ColorPer(TColor Color, int Per)
{
    // Integer arithmetic cuts fractions off: channel 128 at 80 gives 102. Above 100 the colour
    // brightens and the cap matters: 240 at 120 would be 288 and becomes 255.
    return MapChannels(Color, [](int C, int P) { return std::min(C * P / 100, 255); }, Per);
}

TColor ColorJas(TColor Color, int Per)
{
    // A channel keeps Per percent of itself and gets the rest from 255. At 50, channel 0 becomes
    // 12750 / 100 = 127 and 200 becomes 22750 / 100 = 227.
    return MapChannels(Color, [](int C, int P) { return std::min((C * P + (100 - P) * 255) / 100, 255); }, Per);
}

// ---------------------------------------------------------------------------------------------
// Colours

TPersistent *TStudPlanColors::GetOwner() const
{
    return FOwner;
}

void TStudPlanColors::Assign(TPersistent *Source)
{
    auto *S = dynamic_cast<TStudPlanColors *>(Source);
    if (!S) {
        TPersistent::Assign(Source);
        return;
    }
    // The fields are copied directly, not through the setters, so a change of several colours asks
    // for one repaint. FOwner is left alone: this object stays with its own view.
    FBgHeaderColor = S->FBgHeaderColor;
    FBgDataColor = S->FBgDataColor;
    FFrameColor = S->FFrameColor;
    FTopGrpLineColor = S->FTopGrpLineColor;
    FBottomGrpLineColor = S->FBottomGrpLineColor;
    Invalidate();
}

void TStudPlanColors::SetBackgroundForHeader(TColor Value)
{
    if (FBgHeaderColor == Value)
        return;
    FBgHeaderColor = Value;
    InvalidateHeader();
}

void TStudPlanColors::SetDataColor(TColor &Field, TColor Value)
{
    if (Field == Value)
        return;
    Field = Value;
    InvalidateData();
}

void TStudPlanColors::Invalidate()
{
    if (FOwner && !FOwner->Destroying())
        FOwner->Invalidate();
}

void TStudPlanColors::InvalidateData()
{
    if (FOwner)
        FOwner->InvalidateData();
}

void TStudPlanColors::InvalidateHeader()
{
    if (FOwner)
        FOwner->InvalidateHeader();
}

// ---------------------------------------------------------------------------------------------
// The whole paint and the header

void TStudPlanView::Paint()
{
    TZPPBaseViewer::Paint();
    // The DPI entry is looked up once for the whole paint.
    FPaintDPI = GetZpCore(false)->GetDPIInfo(this);
    // The second function clears FPaintDPI even when painting throws. Left set, it would go on
    // being used after the paint it was looked up for.
    TryFinally(
        [&] {
            TCanvas *C = Canvas();
            C->SetBkMode(TRANSPARENT);
            // The header has to come before the data: it stores each painted semester's LastRect,
            // and PaintData takes the columns' left and right edges from there. In the other order
            // the columns would follow the previous layout.
            PaintHeader();
            FPaintDPI->SetFontToCoreFont(C->Font());
            PaintData();
        },
        [&] { FPaintDPI = nullptr; });
}

void TStudPlanView::PaintHeader()
{
    TCanvas *C = Canvas();
    TZpDPIInfo *DPI = ViewDPI();
    DPI->SetFontToCoreFont(C->Font());
    const int W = Current()->FColWidth;
    const int HB = FHeaderButtonSY;
    const TRect Client = ClientRect();
    const bool LeftOnly = FStates.Contains(xcsLeftButtonDown) && !FStates.Contains(xcsRightButtonDown) &&
                          !FStates.Contains(xcsMiddleButtonDown);

    auto Fill = [&](const TRect &R) {
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(FColors->BackgroundForHeader());
        C->FillRect(R);
    };
    // N is the index in the header list, Level is 1 for degrees, 2 for years and 3 for semesters.
    // Bold is set before the caption is measured, because it changes the width, and the core font
    // is put back afterwards for the next button.
    auto Button = [&](const TRect &R, int Level, int N, THeadButtonInfo *Info) {
        Info->LastRect = R;
        if (Info->Actual)
            C->Font()->SetStyle(TFontStyles{fsBold});
        const bool Pressed = FHeaderClickItem == TPoint(N, Level) && LeftOnly;
        // A caption wider than its button ends in "..." inside it rather than losing both ends.
        const QString Caption = TextWithDots(C, Info->Caption, std::max(R.Width() - 2 * ViewDPIpix(3), 0));
        const int X = R.Left + (R.Width() - C->TextWidth(Caption)) / 2;
        const int Y = R.Top + (R.Height() - C->TextHeight(Caption)) / 2;
        DrawHeaderButton(C, Pressed, FOptions.Contains(spoFlatHeader), R, Client, Caption, X, Y, cHeaderFace,
            false, false);
        if (Info->Actual)
            DPI->SetFontToCoreFont(C->Font());
    };
    // Lays out the semesters whose Parent is Y from X rightwards and returns the width they took;
    // three of 120 give 360. The caller needs that width for the button above. Without semesters,
    // years and degrees it returns 0.
    auto Semesters = [&](const QString &D, const QString &Y, int X, int Top) {
        if (FSemesterList.Count() == 0) {
            if (D.isEmpty() && Y.isEmpty())
                return 0;
            Fill(TRect(X + FXOffset, Top, X + FXOffset + W, Top + HB));
            return W;
        }
        const int X0 = X;
        for (int N = 0; N < FSemesterList.Count(); ++N) {
            THeadButtonInfo *I = FSemesterList.Info(N);
            if (I->Parent != Y)
                continue;
            Button(TRect(X + FXOffset, Top, X + FXOffset + W, Top + HB), 3, N, I);
            X += W;
        }
        // A year without semesters still gets one blank column, so its own button has a width to
        // be drawn in and the next year does not land on the same spot.
        if (X == X0) {
            Fill(TRect(X + FXOffset, Top, X + FXOffset + W, Top + HB));
            return W;
        }
        return X - X0;
    };
    // Works from the bottom up: the semesters of a year are painted first, and their summed width
    // becomes the width of the year's button, painted afterwards one row higher.
    auto Years = [&](const QString &D, int X, int Top) {
        if (FYearList.Count() == 0) {
            if (D.isEmpty())
                return Semesters(QString(), QString(), X, Top);
            const int Wd = Semesters(D, QString(), X, Top + HB);
            Fill(TRect(X + FXOffset, Top, X + FXOffset + Wd, Top + HB));
            return Wd;
        }
        const int X0 = X;
        for (int N = 0; N < FYearList.Count(); ++N) {
            THeadButtonInfo *I = FYearList.Info(N);
            if (I->Parent != D)
                continue;
            const int Wd = Semesters(D, FYearList.ID(N), X, Top + HB);
            Button(TRect(X + FXOffset, Top, X + FXOffset + Wd, Top + HB), 2, N, I);
            X += Wd;
        }
        if (X == X0) {
            Fill(TRect(X + FXOffset, Top, X + FXOffset + W, Top + 2 * HB));
            return W;
        }
        return X - X0;
    };
    int X = 0;
    if (FDegreeList.Count() > 0) {
        for (int N = 0; N < FDegreeList.Count(); ++N) {
            const int Wd = Years(FDegreeList.ID(N), X, HB);
            Button(TRect(X + FXOffset, 0, X + FXOffset + Wd, HB), 1, N, FDegreeList.Info(N));
            X += Wd;
        }
    } else {
        X = Years(QString(), 0, 0);
    }
    Fill(TRect(X + FXOffset, 0, Client.Right, FHeaderSY));
}

// ---------------------------------------------------------------------------------------------
// The data area

void TStudPlanView::PaintData()
{
    TCanvas *C = Canvas();
    const TRect R = GetClientRectActual();
    HRGN Rgn = 0;
    // The region is the data area cut with FClipRect. It serves twice: as the canvas clip here,
    // and in PrepareCell as the base of each cell's clearing region.
    if (FUseRegions) {
        Rgn = CreateRectRgnIndirect(R);
        const HRGN Clip = CreateRectRgnIndirect(FClipRect);
        CombineRgn(Rgn, Rgn, Clip, RGN_AND);
        DeleteObject(Clip);
        C->SelectClipRgn(Rgn);
    }
    const int RH = std::max(Current()->FRowHeight, 1);
    // FYOffset goes negative when scrolled down. With rows of 40, an offset of -100 and a height
    // of 300, FirstRow is 2 and LastRow is 339 / 40 + 2 + 1 = 11. The first cell then starts 20
    // above FHeaderSY, so a partly hidden row is painted too.
    const int FirstRow = std::max((-FYOffset) / RH, 0);
    const int LastRow = std::max((R.Height() + RH - 1) / RH + FirstRow + 1, 0);
    const int MaxY = LastRow * RH + FYOffset;
    auto FillData = [&](const TRect &F) {
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(FColors->BackgroundForData());
        C->FillRect(F);
    };
    int LastRight = 0, MaxX = 0;
    for (int K = 0; K < ColumnCount(); ++K) {
        THeadButtonInfo *Col = FSemesterList.Info(K);
        const TRect &L = Col->LastRect;
        if (L.Right < 0 || L.Left >= R.Right)
            continue;
        MaxX = std::max(MaxX, L.Right);
        // Columns clear only their own width, so the strip between this one and the one before is
        // filled here.
        if (L.Left > LastRight)
            FillData(TRect(LastRight, FHeaderSY, L.Left, FHeaderSY + MaxY));
        LastRight = L.Right;
        TRect Cell(L.Left, FYOffset + FHeaderSY + FirstRow * RH, L.Right, FYOffset + FHeaderSY + FirstRow * RH + RH);
        const TVisibleIdx &V = Col->VisibleIdx;
        const int LastVisible = int(V.size()) - 1;
        int Row = FirstRow;
        for (; Row <= std::min(LastRow, LastVisible); ++Row) {
            const int Idx = V[std::size_t(Row)];
            if (Idx < int(Col->Data->size()))
                PaintCell(Rgn, Cell, (*Col->Data)[std::size_t(Idx)].get(), V, *Col->GrpInfo, K, Row, FirstRow, Idx);
            Cell.Top += RH;
            Cell.Bottom += RH;
        }
        // Row goes on where the subjects ended, so the empty part of the column is cleared cell by
        // cell to the bottom. The focus can rest on such a row while its number is less than
        // FRowCount.
        for (; Row <= LastRow; ++Row) {
            if (K == FXFocus && Row == FYFocus && FYFocus < FRowCount) {
                HRGN Rgx = 0;
                const TRect IR = PrepareCell(Cell, Rgn, Rgx, K, Row);
                ClearCell(Cell, Rgn, Rgx, K, Row);
                C->Brush()->SetStyle(bsSolid);
                C->Brush()->SetColor(cHighlight);
                C->FillRect(IR);
            } else {
                // Cleared as a cell: a drop bar below the last subject shows where the row
                // would be.
                HRGN None = 0;
                ClearCell(Cell, Rgn, None, K, Row);
            }
            Cell.Top += RH;
            Cell.Bottom += RH;
        }
    }
    FillData(TRect(MaxX, FHeaderSY, R.Right, FHeaderSY + MaxY));
    if (Rgn) {
        C->SelectClipRgn(0);
        DeleteObject(Rgn);
    }
}

TRect TStudPlanView::PrepareCell(const TRect &CellRect, HRGN Rgn, HRGN &Rgx, int, int)
{
    const TRect IR = GetItmRect(CellRect);
    Rgx = 0;
    if (FUseRegions && Rgn) {
        Rgx = CreateRectRgnIndirect(IR);
        // After the AND, Rgx is the visible part of the box and lies inside Rgn, so the XOR leaves
        // Rgn without the box. If Rgn spans 0 to 100 and the box 10 to 30, 0 to 10 and 30 to 100
        // remain. That is more than this cell; ClearCell cuts it down.
        CombineRgn(Rgx, Rgx, Rgn, RGN_AND);
        CombineRgn(Rgx, Rgx, Rgn, RGN_XOR);
    }
    return IR;
}

void TStudPlanView::ClearCell(const TRect &CellRect, HRGN, HRGN &Rgx, int x, int y)
{
    TCanvas *C = Canvas();
    const int Mid = CellRect.Top + (CellRect.Bottom - CellRect.Top) / 2;
    const TRect Upper(CellRect.Left, CellRect.Top, CellRect.Right, Mid);
    const TRect Lower(CellRect.Left, Mid, CellRect.Right, CellRect.Bottom);
    C->Brush()->SetStyle(bsSolid);
    // Filled through Rgx: its rectangles within the cell are filled one by one, which paints
    // the same pixels as Rgx selected as the clip without the cost of a clip with holes.
    const bool Regions = FUseRegions && Rgx;
    const QRegion Through = Regions ? RegionOf(Rgx) : QRegion();
    auto FillIn = [&](const TRect &R, TColor Color) {
        C->Brush()->SetColor(Color);
        if (!Regions) {
            C->FillRect(R);
            return;
        }
        for (const QRect &Q : Through & R.ToQRect())
            C->FillRect(TRect(Q.left(), Q.top(), Q.right() + 1, Q.bottom() + 1));
    };
    const TColor Bg = FColors->BackgroundForData();
    // The bar lies across a row boundary: for a drop at row 5, the lower half of row 4 and the
    // upper half of row 5 turn black. The boxes are not part of Rgx, so the bar shows only in the
    // gap around them.
    if (FDropDestItem == TPoint(x, y)) {
        FillIn(Upper, clBlack);
        FillIn(Lower, Bg);
    } else if (FDropDestItem == TPoint(x, y + 1)) {
        FillIn(Upper, Bg);
        FillIn(Lower, clBlack);
    } else {
        FillIn(CellRect, Bg);
    }
    // The region is used up here. Zeroing the caller's handle makes a later Exclude do nothing and
    // prevents a second delete.
    if (Rgx) {
        DeleteObject(Rgx);
        Rgx = 0;
    }
}

// The order is fixed: work out the rectangles, cut them out of Rgx, clear what is left, then paint
// the parts. RowNum counts visible rows, Idx is the row in the data and RowNum1 the first row
// painted.
void TStudPlanView::PaintCell(HRGN Rgn, const TRect &CellRect, TItemInfo *Item, const TVisibleIdx &VisibleIdx,
    const TGrpInfos &GrpInfos, int ColNum, int RowNum, int RowNum1, int Idx)
{
    TCanvas *C = Canvas();
    const int x = ColNum, y = RowNum;
    HRGN Rgx = 0;
    const TRect IR = PrepareCell(CellRect, Rgn, Rgx, x, y);
    TGrpInfo *Grp = GetGrpInfo(VisibleIdx, GrpInfos, y);
    // Run limits are data rows, painting uses visible rows. If data row 12 shows at visible row 9,
    // the offset is 3 and a run over data rows 11 to 14 occupies visible rows 8 to 11.
    const int DBOffset = Idx - y;
    const bool Focused = TPoint(x, y) == TPoint(FXFocus, FYFocus);
    if (!Grp) {
        ClearCell(CellRect, Rgn, Rgx, x, y);
        PaintItmBox(C, IR, Item, false, Focused, x, y, false);
        return;
    }
    const int VStart = Grp->FStartRow - DBOffset, VEnd = Grp->FEndRow - DBOffset;
    // A run that began above the first painted row would never meet its start row, and its box
    // would be missing. So the first painted row stands in for it: a run over rows 3 to 7 with row
    // 5 on top is painted from row 5.
    const bool Scrolled = y == RowNum1 && VStart <= y && y <= VEnd;
    const bool First = VStart == y || Scrolled;
    const bool Last = VEnd == y || Scrolled;
    const bool Done = Grp->SkupinaJePlna();
    const QChar C5 = MarkAt(Item, 4), C6 = MarkAt(Item, 5);
    const TDisplayModeOptions *O = Current();

    TRect GR = cNone, AR = cNone, TL = cNone, BL = cNone;
    // Has to run before any part is painted, since it ends in ClearCell, which would wipe them
    // when regions are off. DoLeft picks the rectangle of the captioned box, otherwise that of the
    // plain one.
    auto MakeGrpBox = [&](bool DoLeft) {
        GR = DoLeft ? GetGrpRect(CellRect, VisibleIdx, Grp, y) : GetNoGrpRect(CellRect, VisibleIdx, Grp, y);
        Exclude(Rgx, GR);
        if (C5 == QLatin1Char('X')) {
            AR = GetMultiGrpAfterItmBoxRect(CellRect, VisibleIdx, Grp, y);
            Exclude(Rgx, AR);
        }
        const bool Begin = C6 == QLatin1Char('<'), End = C6 == QLatin1Char('>');
        // A run of a single row is both first and last; it takes this branch and gets a top line
        // but no bottom line.
        if (First) {
            TL = Begin ? GetMultiGrpBeginTopLineRect(CellRect)
                 : End ? GetMultiGrpEndTopLineRect(CellRect)
                       : GetGrpTopLineRect(CellRect);
            if (O->FAdditionalSpaceForGroup)
                TL.Bottom += 1;
            Exclude(Rgx, TL);
        } else if (Last) {
            BL = Begin ? GetMultiGrpBeginBottomLineRect(CellRect)
                 : End ? GetMultiGrpEndBottomLineRect(CellRect)
                       : GetGrpBottomLineRect(CellRect);
            if (O->FAdditionalSpaceForGroup)
                BL.Bottom += 1;
            Exclude(Rgx, BL);
        }
        ClearCell(CellRect, Rgn, Rgx, x, y);
    };
    auto Box = [&](bool FirstOfGrp) { PaintItmBox(C, IR, Item, Done, Focused, x, y, FirstOfGrp); };

    if (C6 == QLatin1Char(' ') || C6 == QLatin1Char('<')) {
        MakeGrpBox(true);
        // The group box is painted once per paint, at the run's first painted row; the later rows
        // only keep it out of their clearing.
        if (First) {
            Box(true);
            PaintGrpBox(GR, Grp, x, y, DBOffset);
            if (C6 == QLatin1Char('<'))
                PaintMultiGrpAfterItmBox(AR, Grp, x, y, DBOffset);
            else if (RectSet(AR))
                // A group over several columns in a column of no year: its margin shows as
                // the margin of no group.
                PaintNoMultiGrpAfterItmBox(AR);
            PaintTopGrpLine(TL);
        } else if (Last) {
            Box(false);
            PaintBottomGrpLine(BL);
        } else {
            Box(false);
        }
    } else {
        MakeGrpBox(false);
        if (First) {
            Box(true);
            PaintNoGrpBox(GR, Grp, x, y, DBOffset);
            PaintNoMultiGrpAfterItmBox(AR);
            PaintTopGrpLine(TL);
        } else if (Last) {
            Box(false);
            PaintBottomGrpLine(BL);
        } else {
            Box(false);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Group boxes and lines

QString TStudPlanView::GroupCaption(const TGroupInfo *Grp) const
{
    QString S;
    const TGroupWorkMode M = Grp->WorkMode;
    // Each part is minimum, dash, maximum and unit text. With a minimum of 2, a Null maximum and "
    // p." as the unit, this part reads "2-? p.". Null and empty are tested first, so AsInteger is
    // called on a real value only.
    if (M != gwmLimitKredity)
        S += (Grp->MinPocetPredmetu.IsNull() || Grp->MinPocetPredmetu.IsEmpty()
                     ? QStringLiteral("?-")
                     : QString::number(Grp->MinPocetPredmetu.AsInteger()) + QLatin1Char('-')) +
             LimitText(Grp->MaxPocetPredmetu) + FPredmetuText;
    if (M == gwmLimitOneOfThem)
        S += FOrText;
    else if (M == gwmLimitBothOfThem)
        S += FAndText;
    if (M != gwmLimitPredmety)
        S += (Grp->MinPocetKreditu.IsNull() || Grp->MinPocetKreditu.IsEmpty()
                     ? QStringLiteral("?-")
                     : QString::number(Grp->MinPocetKreditu.AsInteger()) + QLatin1Char('-')) +
             LimitText(Grp->MaxPocetKreditu) + FKredituText;
    return S;
}

QString TStudPlanView::FitGroupCaption(TCanvas *ACanvas, const QString &Caption, int Height)
{
    // Measured off the canvas: a rectangle as wide as the box is high, where nothing shows.
    QString S = Caption;
    TRect Measure(-Height - 10, -100, -10, -10);
    // DT_MODIFYSTRING makes DrawText write the shortened text back into S, which is the result
    // wanted; the drawing is a by-product. DT_NOPREFIX keeps an ampersand as an ordinary
    // character.
    DrawText(ACanvas, S, -1, Measure, DT_MODIFYSTRING | DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE);
    return S;
}

void TStudPlanView::PaintGroupBoxCommon(TRect R, TGrpInfo *Grp, int x, int DBOffset, bool WithText)
{
    if (!RectSet(R))
        return;
    TCanvas *C = Canvas();
    const TDisplayModeOptions *O = Current();
    TColor Fill = PVTypeToColor(), Line = FColors->Frame(), Text = clBlack;
    const bool Full = Grp->SkupinaJePlna();
    if (Full && O->FShowDoneLight) {
        Fill = ColorJas(Fill, 50);
        Line = ColorJas(Line, 50);
        Text = ColorJas(Text, 50);
    }
    // FGrpClickItem names one cell, and any row of the run matches it, so the whole box lights up.
    // Coming after the pale colours, this wins for fill and text; the frame colour stays.
    if (x == FGrpClickItem.X && Grp->FStartRow - DBOffset <= FGrpClickItem.Y &&
        FGrpClickItem.Y <= Grp->FEndRow - DBOffset) {
        Fill = cHighlight;
        Text = clWhite;
    }
    ViewDPI()->SetFontToCoreFont(C->Font());
    C->Brush()->SetStyle(bsSolid);
    C->Pen()->SetStyle(psSolid);
    C->Brush()->SetColor(Fill);
    C->Pen()->SetColor(Line);
    C->Font()->SetColor(Text);
    if (O->FAdditionalSpaceForGroup) {
        C->Brush()->SetColor(FColors->TopGrpLineColor());
        C->FillRect(TRect(R.Left, R.Top, R.Right, R.Top + 1));
        C->Brush()->SetColor(Fill);
        R.Top += 1;
    }
    C->FillRect(R);
    if ((!Full || !O->FShowDoneLight) && O->FFrame)
        C->Rectangle(R);
    if (!WithText)
        return;
    // Written upwards, shortened with an ellipsis to the box's height.
    TFont *OldFont = nullptr, *NewFont = nullptr;
    // The angle is in tenths of a degree, so 900 is a quarter turn. From here on the text's height
    // counts across the box and its width along it. DoneFont needs both font pointers to end this.
    InitFont(C, OldFont, NewFont, 900);
    const QString S = FitGroupCaption(C, GroupCaption(Grp), R.Height());
    const int TH = C->TextHeight(S), TW = C->TextWidth(S);
    C->SetBkMode(TRANSPARENT);
    // Writing starts at the bottom: in a box 20 wide and 100 high, text 14 high and 60 long starts
    // 3 from the left edge and 20 above the bottom.
    ExtTextOut(C, R.Left + (R.Width() - TH) / 2, R.Bottom - (R.Height() - TW) / 2, ETO_CLIPPED, &R, S);
    DoneFont(C, OldFont, NewFont);
}

void TStudPlanView::PaintGrpBox(TRect R, TGrpInfo *Grp, int x, int, int DBOffset)
{
    PaintGroupBoxCommon(R, Grp, x, DBOffset, true);
}

void TStudPlanView::PaintNoGrpBox(TRect R, TGrpInfo *Grp, int x, int, int DBOffset)
{
    PaintGroupBoxCommon(R, Grp, x, DBOffset, false);
}

void TStudPlanView::PaintMultiGrpAfterItmBox(TRect R, TGrpInfo *Grp, int x, int, int DBOffset)
{
    PaintGroupBoxCommon(R, Grp, x, DBOffset, false);
}

namespace {

void FillSolid(TCanvas *C, const TRect &R, TColor Color)
{
    if (!RectSet(R))
        return;
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Color);
    C->FillRect(R);
}

} // namespace

void TStudPlanView::PaintNoMultiGrpAfterItmBox(const TRect &R)
{
    FillSolid(Canvas(), R, FColors->BackgroundForData());
}

void TStudPlanView::PaintTopGrpLine(const TRect &R)
{
    FillSolid(Canvas(), R, FColors->TopGrpLineColor());
}

void TStudPlanView::PaintBottomGrpLine(const TRect &R)
{
    FillSolid(Canvas(), R, FColors->BottomGrpLineColor());
}

// ---------------------------------------------------------------------------------------------
// A subject box

// The texts of the boxes come back paint after paint: each is shaped once in the font it is drawn
// in and kept (with the names shortened to a width), until the font changes or the set is large.
TShapedText TStudPlanView::ShapedText(TCanvas *ACanvas, const QString &Text)
{
    const QFont &Font = ACanvas->Font()->ToQFont();
    // The names in FDotted were measured in the old font, so both caches are emptied together. The
    // result is returned by value because a later call may empty them while the caller still holds
    // a text.
    if (!(Font == FShapedFont) || FShaped.size() >= 8192) {
        FShaped.clear();
        FDotted.clear();
        FShapedFont = Font;
    }
    auto It = FShaped.find(Text);
    if (It == FShaped.end())
        It = FShaped.insert(Text, TShapedText(Text, Font));
    return *It;
}

QString TStudPlanView::NameWithDots(TCanvas *ACanvas, const QString &Text, int Width)
{
    // The width ends at the first bar, so a bar within the text cannot make two keys equal. The
    // font is not in the key: ShapedText must have run with it before, as it does for the credits
    // in PaintItmBox.
    const QString Key = QString::number(Width) + QLatin1Char('|') + Text;
    auto It = FDotted.find(Key);
    if (It == FDotted.end())
        It = FDotted.insert(Key, TextWithDots(ACanvas, Text, Width));
    return *It;
}

void TStudPlanView::PaintItmBox(TCanvas *ACanvas, TRect R, TItemInfo *Item, bool Done, bool Focused, int x, int y,
    bool FirstItmOfGrp)
{
    TCanvas *C = ACanvas;
    const TDisplayModeOptions *O = Current();
    TZpDPIInfo *DPI = ViewDPI();
    TColor BoxFill = PriorityToColor(Item->Povinnost), BoxFrame = FColors->Frame(), Text = clBlack;
    TColor ChkFill = BoxFill, ChkFrame = clBlack;
    DPI->SetFontToCoreFont(C->Font());
    C->Brush()->SetStyle(bsSolid);
    C->Pen()->SetStyle(psSolid);
    TStavPredmetu S = Item->Stav;
    // S is a copy for this paint; Item->Stav stays as it is. In a full group an enabled subject
    // shows as its disabled counterpart, a checked one staying checked. A filler counts as
    // disabled and unchecked.
    if (Item->BlankItem)
        S = iisDNo;
    else if (Done)
        S = S == iisENo ? iisDNo : S == iisEYes ? iisDYes : S;
    const bool Enabled = S == iisENo || S == iisEYes;
    if (!Enabled && O->FShowDoneLight) {
        BoxFill = ColorJas(BoxFill, 50);
        BoxFrame = ColorJas(BoxFrame, 50);
        Text = ColorJas(Text, 50);
    }
    // ChkFill was copied before the box was lightened, so it is lightened once here, whether or
    // not FShowDoneLight is set.
    if (!Enabled) {
        ChkFill = ColorJas(ChkFill, 50);
        ChkFrame = ColorJas(ChkFrame, 50);
    }
    const TColor TypeFill = BoxFill;
    if (Focused) {
        BoxFill = cHighlight;
        Text = clWhite;
    }
    if (FirstItmOfGrp && O->FAdditionalSpaceForGroup) {
        C->Brush()->SetColor(FColors->TopGrpLineColor());
        C->FillRect(TRect(R.Left, R.Top, R.Right, R.Top + 1));
        R.Top += 1;
    }
    C->Brush()->SetColor(BoxFill);
    C->Pen()->SetColor(BoxFrame);
    C->FillRect(R);
    if (O->FFrame && (Focused || Enabled || !O->FShowDoneLight))
        C->Rectangle(R);
    if (Item->BlankItem)
        return;
    const TRect T = GetTxtRect(R);
    const TRect Chk = GetChkRect(T);
    C->SetBkMode(TRANSPARENT);
    C->Font()->SetColor(Text);
    const TShapedText Credits = ShapedText(C, Item->Kredity + O->FCreditsText);
    // With Chk.Left at 150, an offset of 5 and credits 30 wide, the credits run from 115 to 145.
    // If T.Left is 10 and 4 pixels are kept free, the abbreviation has 115 - 4 - 10 = 101 pixels.
    const int CreditsRight = FOptions.Contains(spoCheckboxsVisible) ? Chk.Left - O->FCreditsOffset : T.Right;
    const int CreditsLeft = CreditsRight - Credits.Width();
    // The abbreviation keeps clear of the credits: a long one ends in "..." before them.
    const int AbbrWidth = Credits.Width() > 0 ? CreditsLeft - ViewDPIpix(4) - T.Left : CreditsRight - T.Left;
    ExtTextOut(C, T.Left, T.Top + O->FTxtOffset1, ETO_CLIPPED, &T,
        ShapedText(C, NameWithDots(C, Item->Zkratka, std::max(AbbrWidth, 0))));
    ExtTextOut(C, CreditsLeft, T.Top + O->FTxtOffset1, ETO_CLIPPED, &T, Credits);
    // The name shortened with "..." to the text's width, as TextOutWithDots draws it.
    if (!FMiniMode)
        ExtTextOut(C, T.Left, T.Top + O->FLinHeight + O->FTextSpaceM + O->FTxtOffset2, ETO_CLIPPED, &T,
            ShapedText(C, NameWithDots(C, Item->Nazev, T.Width())));
    if (!FOptions.Contains(spoCheckboxsVisible))
        return;
    TRect CB = Chk;
    const TColor Inner = TPoint(x, y) == FCheckingItem ? ColorPer(ChkFill, 80) : ChkFill;
    C->Brush()->SetStyle(bsClear);
    // An outline one pixel further down and right, drawn first: the check box painted next covers
    // it except for the right and bottom edges, which remain as a shadow.
    if (Enabled && !Focused) {
        C->Pen()->SetColor(ColorPer(TypeFill, 70));
        C->Rectangle(TRect(CB.Left + 1, CB.Top + 1, CB.Right + 1, CB.Bottom + 1));
    }
    if ((Enabled || O->FShowDoneChk) && !Focused) {
        C->Pen()->SetColor(ChkFrame);
        C->Rectangle(CB);
        CB = TRect(CB.Left + 1, CB.Top + 1, CB.Right - 1, CB.Bottom - 1);
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(Inner);
        C->FillRect(CB);
        if (Enabled) {
            C->Brush()->SetStyle(bsClear);
            C->Pen()->SetColor(ColorPer(TypeFill, 120));
            C->Rectangle(CB);
        }
    } else {
        CB = TRect(CB.Left + 1, CB.Top + 1, CB.Right - 1, CB.Bottom - 1);
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(Inner);
        C->FillRect(CB);
    }
    if (S == iisEYes || S == iisDYes) {
        // Six strokes, each one 96-DPI pixel wide at every DPI, so the mark stays solid.
        static const int Strokes[6][3] = {{2, 4, 7}, {3, 5, 8}, {4, 5, 8}, {5, 4, 7}, {6, 3, 6}, {7, 2, 5}};
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(clBlack);
        for (const auto &St : Strokes) {
            const int A = ViewDPIpix(St[0]);
            // A stroke ends where the next one starts, so rounding leaves no gap, and the minimum
            // keeps it at least one pixel wide. Where ViewDPIpix doubles, the first stroke covers
            // 4 to 6 across and 8 to 14 down from CB's corner.
            const int A2 = std::max(ViewDPIpix(St[0] + 1), A + 1);
            C->FillRect(TRect(CB.Left + A, CB.Top + ViewDPIpix(St[1]), CB.Left + A2, CB.Top + ViewDPIpix(St[2])));
        }
    }
}
