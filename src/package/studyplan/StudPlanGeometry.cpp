// The study plan's display modes and their metrics, the header band, column widths, ranges, the
// rectangles of cells and of everything inside one, visible rows, the focus and repaint requests.
#include "package/studyplan/StudPlanView.h"

#include "package/visual/ZpCore.h"
#include "platform/Controls.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// Display modes

TDisplayModeOptions::TDisplayModeOptions(TStudPlanView *AOwner, bool AMini) : FOwner(AOwner), FDisplayModeIndex(AMini)
{
    // Starting values, scaled through Pix. UpdateByFont later replaces FRowHeight, and FColWidth
    // too when the width is automatic.
    FRowHeight = Pix(20);
    FColWidth = Pix(150);
    FCellSpaceL = FCellSpaceR = Pix(3);
    FCellSpaceT = FCellSpaceB = FCellSpaceM = Pix(1);
    FTextSpaceL = FTextSpaceR = Pix(2);
    FTextSpaceT = FTextSpaceB = FTextSpaceM = Pix(2);
    FCreditsOffset = Pix(5);
    FCreditsText = QStringLiteral(" kr");
}

TDisplayModeOptionsNormal::TDisplayModeOptionsNormal(TStudPlanView *AOwner) : TDisplayModeOptions(AOwner, false)
{
    // Runs after the base constructor, so these values win over the common ones.
    FFrame = false;
    FShowDoneChk = true;
    FShowDoneLight = false;
    FTextSpaceT = FTextSpaceB = FTextSpaceM = Pix(1);
}

TDisplayModeOptionsMini::TDisplayModeOptionsMini(TStudPlanView *AOwner) : TDisplayModeOptions(AOwner, true)
{
    FFrame = false;
    FShowDoneChk = true;
    FShowDoneLight = false;
    FCreditsText.clear();
    FTextSpaceL = FTextSpaceR = Pix(1);
    FTextSpaceT = FTextSpaceB = Pix(1);
    // The mini row height in UpdateByFont holds a single text line and leaves FTextSpaceM out, so
    // this gap does not make the row taller.
    FTextSpaceM = Pix(5);
}

int TDisplayModeOptions::Pix(int V) const
{
    // GetDPIInfo is handed a non-const pointer, hence the cast in a const method.
    return GetZpCore(false)->GetDPIInfo(const_cast<TDisplayModeOptions *>(this))->GetDPIpix(V);
}

TPersistent *TDisplayModeOptions::GetOwner() const
{
    return FOwner;
}

bool TDisplayModeOptions::IsCurrent() const
{
    // Guards the owner's layout: metrics changed in the display mode that is not showing must not
    // resize or repaint the view.
    return FOwner && FOwner->FMiniMode == FDisplayModeIndex && FOwner->Current() == this;
}

void TDisplayModeOptions::Assign(TPersistent *Source)
{
    // FRowHeight is not copied because UpdateByFont derives it again, and FDisplayModeIndex is
    // left alone, so a mini set stays a mini set even when the source is a normal one.
    auto *S = dynamic_cast<TDisplayModeOptions *>(Source);
    if (!S) {
        TPersistent::Assign(Source);
        return;
    }
    FFrame = S->FFrame;
    FCellSpaceL = S->FCellSpaceL;
    FCellSpaceR = S->FCellSpaceR;
    FCellSpaceT = S->FCellSpaceT;
    FCellSpaceB = S->FCellSpaceB;
    FCellSpaceM = S->FCellSpaceM;
    FTextSpaceL = S->FTextSpaceL;
    FTextSpaceR = S->FTextSpaceR;
    FTextSpaceT = S->FTextSpaceT;
    FTextSpaceB = S->FTextSpaceB;
    FTextSpaceM = S->FTextSpaceM;
    FCreditsText = S->FCreditsText;
    FCreditsOffset = S->FCreditsOffset;
    FShowDoneChk = S->FShowDoneChk;
    FShowDoneLight = S->FShowDoneLight;
    FColWidthAutomatic = S->FColWidthAutomatic;
    FColWidth = S->FColWidth;
    UpdateByFont();
}

void TDisplayModeOptions::SetSwitch(bool &Field, bool Value)
{
    // Switches take no part in the measurements of UpdateByFont, so a repaint of the data area is
    // enough; SetMetric has to measure again.
    if (Field == Value)
        return;
    Field = Value;
    if (IsCurrent())
        FOwner->InvalidateData();
}

void TDisplayModeOptions::SetMetric(int &Field, int Value)
{
    if (Field == Value)
        return;
    Field = Value;
    UpdateByFont();
}

void TDisplayModeOptions::SetCreditsText(const QString &Value)
{
    if (FCreditsText == Value)
        return;
    FCreditsText = Value;
    UpdateByFont();
}

void TDisplayModeOptions::SetColumnWidthAutomatic(bool Value)
{
    if (FColWidthAutomatic == Value)
        return;
    // Switching on replaces FColWidth with the computed width; switching off keeps the last
    // computed one as the fixed width.
    FColWidthAutomatic = Value;
    UpdateByFont();
}

void TDisplayModeOptions::SetColumnWidth(int Value)
{
    // A width set by hand is ignored while the automatic width is on, since UpdateByFont would
    // overwrite it at once.
    if (Value == FColWidth || FColWidthAutomatic)
        return;
    // At least one pixel, so that zero or a negative value cannot collapse the columns.
    FColWidth = std::max(Value, 1);
    UpdateByFont();
}

void TDisplayModeOptions::UpdateCellSX()
{
    if (IsCurrent())
        FOwner->SetLineCellSX(FColWidth);
}

void TDisplayModeOptions::UpdateCellSY()
{
    if (IsCurrent())
        FOwner->SetLineCellSY(FRowHeight);
}

void TDisplayModeOptions::UpdateByFont()
{
    // Derives the row height, the check box offset and, if automatic, the column width from the
    // font. Without an owner there is no canvas to measure on, and the old values stay.
    if (!FOwner)
        return;
    TCanvas *C = FOwner->Canvas();
    TZpDPIInfo *DPI = GetZpCore(false)->GetDPIInfo(this);
    // The font must be on the canvas before GetTextMetrics and TextWidth, otherwise they would
    // measure whatever font was selected before.
    DPI->SetFontToCoreFont(C->Font());
    TTextMetric TM;
    C->GetTextMetrics(TM);
    // The side of the check box, the same 12 scaled pixels that GetChkRect uses.
    const int K = DPI->GetDPIpix(12);
    FTxtHeight = TM.tmHeight;
    // A line is as high as the taller of text and check box, and the smaller one is shifted. With
    // K = 12, text 16 high gives FLinHeight 16 and FChkOffset 2; text 10 high gives FLinHeight 12
    // and text offsets of 2.
    if (TM.tmHeight > K) {
        FTxtOffset1 = FTxtOffset2 = 0;
        FLinHeight = TM.tmHeight;
        FChkOffset = (TM.tmHeight - K) / 2;
    } else {
        FTxtOffset1 = FTxtOffset2 = K - TM.tmHeight;
        FLinHeight = K;
        FChkOffset = 0;
    }
    // Room for one digit and its padding; a wider text would not fit this box.
    FBokWidth = C->TextWidth(QStringLiteral("0")) + FTextSpaceL + FTextSpaceR;
    // Mini rows hold one line, normal rows two with FTextSpaceM between them. With a line of 16
    // and cell and text spaces of 1, that is 1+1+1+1+16 = 20 against 1+1+1+1+1+32 = 37.
    if (FDisplayModeIndex)
        FRowHeight = FCellSpaceT + FCellSpaceB + FTextSpaceT + FTextSpaceB + FLinHeight;
    else
        FRowHeight = FCellSpaceT + FCellSpaceB + FTextSpaceT + FTextSpaceM + FTextSpaceB + 2 * FLinHeight;
    // The mini width is summed from the parts of a cell: check box, four characters of the widest
    // size, paddings, group box and credits. The normal width is a fixed scaled value that does
    // not depend on the font.
    if (FColWidthAutomatic) {
        if (FDisplayModeIndex)
            FColWidth = K + 4 * TM.tmMaxCharWidth + FTextSpaceL + FTextSpaceR + FCellSpaceL + FCellSpaceM +
                        FCellSpaceR + FBokWidth + C->TextWidth(FCreditsText) + FCreditsOffset;
        else
            FColWidth = DPI->GetDPIpix(150);
    }
    // The cell sizes go to the owner first, and then the ranges, which are computed from the new
    // column width and row height.
    if (IsCurrent()) {
        UpdateCellSX();
        UpdateCellSY();
        FOwner->UpdateXRange();
        FOwner->UpdateYRange();
        FOwner->UpdateHeaderSize();
        FOwner->Invalidate();
    }
}

// ---------------------------------------------------------------------------------------------
// Header band, columns and ranges

void TStudPlanView::UpdateHeaderSize()
{
    if (Destroying())
        return;
    // The topmost level that has entries decides the number of button rows: degrees give three
    // even when no year or semester exists yet.
    if (FDegreeList.Count() > 0)
        FHeaderSY = 3 * FHeaderButtonSY;
    else if (FYearList.Count() > 0)
        FHeaderSY = 2 * FHeaderButtonSY;
    else if (FSemesterList.Count() > 0)
        FHeaderSY = FHeaderButtonSY;
    Invalidate();
}

// Width of the columns under a header: Level 1 the years of degree ID, 2 the semesters of year
// ID (the walk of the header painting).
int TStudPlanView::ColumnWidthSum(int Level, const QString &ID)
{
    const int W = Current()->FColWidth;
    // Without years the semesters hang directly under the empty parent ID, so the sum passes
    // straight to level 2.
    if (Level == 1) {
        if (FYearList.Count() == 0)
            return ColumnWidthSum(2, QString());
        int Sum = 0;
        // Tells a header without children from one whose children add up: a childless header still
        // takes one column. With W = 150, a degree holding a year of two semesters and an empty
        // year is 300 + 150 = 450 wide.
        bool Any = false;
        for (int I = 0; I < FYearList.Count(); ++I)
            if (FYearList.Info(I)->Parent == ID) {
                Any = true;
                Sum += ColumnWidthSum(2, FYearList.ID(I));
            }
        return Any ? Sum : W;
    }
    // A real header without semesters keeps one column, while the empty ID stands for no header at
    // all and gives 0, so an empty plan has no width.
    if (FSemesterList.Count() == 0)
        return ID.isEmpty() ? 0 : W;
    int Sum = 0;
    bool Any = false;
    for (int I = 0; I < FSemesterList.Count(); ++I)
        if (FSemesterList.Info(I)->Parent == ID) {
            Any = true;
            Sum += W;
        }
    return Any ? Sum : W;
}

int TStudPlanView::GetUpdatedXRange()
{
    if (Destroying())
        return 0;
    // Without degrees, the years or semesters with an empty parent form the top level.
    if (FDegreeList.Count() == 0)
        return ColumnWidthSum(1, QString());
    int Sum = 0;
    for (int I = 0; I < FDegreeList.Count(); ++I)
        Sum += ColumnWidthSum(1, FDegreeList.ID(I));
    return Sum;
}

int TStudPlanView::GetUpdatedYRange()
{
    if (Destroying())
        return 0;
    // The tallest column sets the height. FRowCount is stored here as a side effect and SetXYFocus
    // clamps against it, so it stays at least 1 while the returned height may be 0. Columns of 4
    // and 7 visible rows at height 20 give FRowCount 7 and a range of 140.
    int Max = 0;
    for (int I = 0; I < ColumnCount(); ++I)
        Max = std::max(Max, int(FSemesterList.Info(I)->VisibleIdx.size()));
    FRowCount = std::max(1, Max);
    return Max * Current()->FRowHeight;
}

int TStudPlanView::GetClientSYActual()
{
    // The header band does not scroll vertically, so it is taken off the height available to rows.
    return TZPPBaseViewer::GetClientSYActual() - FHeaderSY;
}

TRect TStudPlanView::GetClientRectActual()
{
    TRect R = TZPPBaseViewer::GetClientRectActual();
    R.Top += FHeaderSY;
    return R;
}

TRect TStudPlanView::GetHeaderRectActual()
{
    // Starts from the base class rectangle, because this class's own GetClientRectActual has
    // already cut the band away.
    TRect R = TZPPBaseViewer::GetClientRectActual();
    R.Bottom = R.Top + FHeaderSY;
    return R;
}

void TStudPlanView::DeltaScroll(int DeltaX, int DeltaY)
{
    if (!HandleAllocated() || Destroying())
        return;
    // The data rectangle is both the scrolled area and the clip, so moved pixels cannot run into
    // the header. The header is repainted instead, as its buttons follow the horizontal offset.
    const TRect R = GetClientRectActual();
    ScrollWindow(Handle(), DeltaX, DeltaY, &R, &R);
    InvalidateHeader();
}

void TStudPlanView::Dispatch(TMessage &Message)
{
    // Asks the dialog manager to pass the arrow keys to this control; otherwise it would use them
    // to move between controls.
    if (Message.Msg == WM_GETDLGCODE) {
        Message.Result = DLGC_WANTARROWS;
        return;
    }
    TZPPBaseViewer::Dispatch(Message);
}

// ---------------------------------------------------------------------------------------------
// Cells and rows

TRect TStudPlanView::GetCellRect(int x, int y)
{
    // A column outside the plan gives an empty rectangle; the row is not checked and may lie
    // outside the view.
    if (x < 0 || x >= ColumnCount())
        return TRect(0, 0, 0, 0);
    // The horizontal edges come from the semester button's LastRect, so they are only as current
    // as that rectangle.
    const TRect &L = FSemesterList.Info(x)->LastRect;
    const int H = Current()->FRowHeight;
    // Rows are counted below the header and moved by the scroll offset: header 60, offset -40, row
    // 3 at height 20 gives 60 - 40 + 60 = 80.
    const int Top = FHeaderSY + FYOffset + y * H;
    return TRect(L.Left, Top, L.Right, Top + H);
}

TItemInfoList *TStudPlanView::GetColData(int x) const
{
    // The list stays owned by the semester's header entry and goes away with it.
    if (x < 0 || x >= ColumnCount())
        return nullptr;
    return FSemesterList.Info(x)->Data.get();
}

TItemInfo *TStudPlanView::GetColItem(int x, int y) const
{
    if (x < 0 || x >= ColumnCount())
        return nullptr;
    // A wrong column is answered with nullptr, but a negative row is an error of the caller and
    // throws.
    if (y < 0)
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(y));
    // y counts visible rows, so it is translated into a row of Data first; a negative result means
    // that no subject stands there.
    const int R = DataRowOf(x, y);
    return R < 0 ? nullptr : (*FSemesterList.Info(x)->Data)[std::size_t(R)].get();
}

int TStudPlanView::GetGrpDBOffset(const TVisibleIdx &VisibleIdx, int y)
{
    // How many data rows are hidden above visible row y. For VisibleIdx {0, 1, 4, 5}, row 2 shows
    // data row 4, so the offset is 2. A row past the end takes the offset of the last one.
    if (VisibleIdx.empty())
        return 0;
    y = std::min(y, int(VisibleIdx.size()) - 1);
    if (y < 0)
        return 0;
    return VisibleIdx[std::size_t(y)] - y;
}

TGrpInfo *TStudPlanView::GetGrpInfo(const TVisibleIdx &VisibleIdx, const TGrpInfos &Runs, int y)
{
    if (y < 0 || y >= int(VisibleIdx.size()))
        return nullptr;
    // Runs are stored in data rows while y is a visible row. As y + D is the data row shown at y,
    // the test asks whether it lies between FStartRow and FEndRow, both included.
    const int D = GetGrpDBOffset(VisibleIdx, y);
    for (const auto &G : Runs)
        if (G->FStartRow - D <= y && y <= G->FEndRow - D)
            return G.get();
    return nullptr;
}

TGrpInfo *TStudPlanView::GetGrpInfo(int x, int y, TVisibleIdx *&VisibleIdx) const
{
    // Cleared first, so the caller gets nullptr for a wrong column. For a valid column it is set
    // even when no group covers y.
    VisibleIdx = nullptr;
    if (x < 0 || x >= ColumnCount())
        return nullptr;
    THeadButtonInfo *Col = FSemesterList.Info(x);
    VisibleIdx = &Col->VisibleIdx;
    return GetGrpInfo(Col->VisibleIdx, *Col->GrpInfo, y);
}

TGrpInfo *TStudPlanView::GetGrpInfo(int x, int y) const
{
    TVisibleIdx *V = nullptr;
    return GetGrpInfo(x, y, V);
}

namespace {

// Vertical extent of a whole group in client coordinates, without the cell margins.
struct TGroupSpan
{
    int Top, Bottom;
};

// Stretches the rectangle of one cell over the rows of its group before and after it, so each row
// of a run shown without gaps gives the same span. Group rows 4 to 6, y = 3, D = 2, height 20,
// margins 1 and a cell from 100 to 120 give Top 100 + 1 - 20 = 81 and Bottom 120 + 20 - 1 = 139.
TGroupSpan Span(const TDisplayModeOptions *O, const TRect &C, const TVisibleIdx &V, const TGrpInfo *G, int y)
{
    const int D = TStudPlanView::GetGrpDBOffset(V, y);
    return {C.Top + O->FCellSpaceT - (y + D - G->FStartRow) * O->FRowHeight,
        C.Bottom + (G->FEndRow - D - y) * O->FRowHeight - O->FCellSpaceB};
}

} // namespace

TRect TStudPlanView::GetGrpRect(const TRect &C, const TVisibleIdx &V, const TGrpInfo *G, int y) const
{
    const TDisplayModeOptions *O = Current();
    const TGroupSpan S = Span(O, C, V, G, y);
    // The box starts after the left margin and is FBokWidth wide, over the full height of the
    // group.
    const int L = C.Left + O->FCellSpaceL;
    return TRect(L, S.Top, L + O->FBokWidth, S.Bottom);
}

TRect TStudPlanView::GetNoGrpRect(const TRect &C, const TVisibleIdx &V, const TGrpInfo *G, int y) const
{
    const TDisplayModeOptions *O = Current();
    const TGroupSpan S = Span(O, C, V, G, y);
    // Ends exactly where GetItmRect begins, so this strip and the subject's box neither overlap
    // nor leave a gap.
    return TRect(C.Left, S.Top, C.Left + O->FCellSpaceL + O->FBokWidth + O->FCellSpaceM, S.Bottom);
}

TRect TStudPlanView::GetMultiGrpAfterItmBoxRect(const TRect &C, const TVisibleIdx &V, const TGrpInfo *G, int y) const
{
    const TDisplayModeOptions *O = Current();
    const TGroupSpan S = Span(O, C, V, G, y);
    // The right margin beside the subject, over the height of the group, which closes the gap
    // towards the next column.
    return TRect(C.Right - O->FCellSpaceR, S.Top, C.Right, S.Bottom);
}

TRect TStudPlanView::GetMultiGrpBeginTopLineRect(const TRect &C) const
{
    const TDisplayModeOptions *O = Current();
    // The first cell of a group across columns keeps its left margin but runs to the cell's right
    // edge, where the End rectangles take over from the left edge of their cell.
    return TRect(C.Left + O->FCellSpaceL, C.Top, C.Right, C.Top + O->FCellSpaceT);
}

TRect TStudPlanView::GetMultiGrpBeginBottomLineRect(const TRect &C) const
{
    const TDisplayModeOptions *O = Current();
    return TRect(C.Left + O->FCellSpaceL, C.Bottom - O->FCellSpaceB, C.Right, C.Bottom);
}

TRect TStudPlanView::GetMultiGrpEndTopLineRect(const TRect &C) const
{
    const TDisplayModeOptions *O = Current();
    // Counterpart of the Begin rectangles: no left margin, but the right one is kept.
    return TRect(C.Left, C.Top, C.Right - O->FCellSpaceR, C.Top + O->FCellSpaceT);
}

TRect TStudPlanView::GetMultiGrpEndBottomLineRect(const TRect &C) const
{
    const TDisplayModeOptions *O = Current();
    return TRect(C.Left, C.Bottom - O->FCellSpaceB, C.Right - O->FCellSpaceR, C.Bottom);
}

TRect TStudPlanView::GetGrpTopLineRect(const TRect &C) const
{
    const TDisplayModeOptions *O = Current();
    // For a group within one column both side margins are kept.
    return TRect(C.Left + O->FCellSpaceL, C.Top, C.Right - O->FCellSpaceR, C.Top + O->FCellSpaceT);
}

TRect TStudPlanView::GetGrpBottomLineRect(const TRect &C) const
{
    const TDisplayModeOptions *O = Current();
    return TRect(C.Left + O->FCellSpaceL, C.Bottom - O->FCellSpaceB, C.Right - O->FCellSpaceR, C.Bottom);
}

TRect TStudPlanView::GetItmRect(const TRect &C) const
{
    const TDisplayModeOptions *O = Current();
    // The cell less its margins and the group box. A cell from 0 to 150 with margins 3, box 12 and
    // middle space 1 leaves 16 to 147.
    return TRect(C.Left + O->FCellSpaceL + O->FBokWidth + O->FCellSpaceM, C.Top + O->FCellSpaceT,
        C.Right - O->FCellSpaceR, C.Bottom - O->FCellSpaceB);
}

TRect TStudPlanView::GetTxtRect(const TRect &I) const
{
    const TDisplayModeOptions *O = Current();
    // Expects the rectangle from GetItmRect, not the cell itself.
    return TRect(I.Left + O->FTextSpaceL, I.Top + O->FTextSpaceT, I.Right - O->FTextSpaceR, I.Bottom - O->FTextSpaceB);
}

TRect TStudPlanView::GetChkRect(const TRect &T)
{
    const int K = ViewDPIpix(12);
    // The same offset centres the box in a taller text line and moves it in from the right:
    // T.Right = 100, K = 12 and Off = 2 give 86 to 98.
    const int Off = Current()->FChkOffset;
    return TRect(T.Right - K - Off, T.Top + Off, T.Right - Off, T.Top + Off + K);
}

// ---------------------------------------------------------------------------------------------
// Focus

void TStudPlanView::SetXYFocus(const TPoint &P)
{
    const TPoint Old(FXFocus, FYFocus);
    const int Cols = ColumnCount();
    const int NX = Cols > 0 ? std::clamp(P.X, 0, Cols - 1) : 0;
    // The upper bound is kept at 0 or more, because std::clamp requires its bounds in order.
    const int NY = std::clamp(P.Y, 0, std::max(FRowCount - 1, 0));
    FXFocus = NX;
    FYFocus = NY;
    const TRect R = GetCellRect(NX, NY);
    int OX = FXOffset, OY = FYOffset;
    const int CW = TZPPBaseViewer::GetClientSXActual();
    // Scrolls just far enough to bring the nearer hidden edge into view. With offset 0, width 400
    // and a cell ending at 450, OX becomes -50.
    if (R.Left < 0)
        OX = FXOffset - R.Left;
    else if (R.Right > CW)
        OX = FXOffset + CW - R.Right;
    const int H = Current()->FRowHeight;
    const int S = GetClientSYActual();
    // Measured from the top of the data area, without the header. Row 10 at height 20 in an area
    // of 150 ends at 220, so OY = 150 - 220 = -70.
    if (NY * H + FYOffset < 0)
        OY = -(NY * H);
    else if ((NY + 1) * H + FYOffset > S)
        OY = S - (NY + 1) * H;
    // Setting the focus to the cell it is already on neither scrolls nor fires OnSelect.
    if (Old == TPoint(NX, NY))
        return;
    // Scrolling comes before the two repaint requests, as GetCellRect places the cells by the
    // current FYOffset.
    SetXYOffset(TPoint(OX, OY));
    InvalidateCell(Old.X, Old.Y);
    InvalidateCell(NX, NY);
    if (OnSelect && Firing()) {
        try {
            OnSelect(this);
        } catch (...) {
            // A failing listener leaves the focus where it went.
        }
    }
}

bool TStudPlanView::SetFocusToItemInSemesterByPredmetPlanuID(const QString &SemesterID, const QString &PredmetPlanuID)
{
    const int X = FSemesterList.IndexOf(SemesterID);
    if (X < 0)
        return false;
    const THeadButtonInfo *Col = FSemesterList.Info(X);
    const TItemInfoList &L = *Col->Data;
    // Searched from the end, so of several rows with the same ID the last visible one gets the
    // focus.
    for (int R = int(L.size()) - 1; R >= 0; --R) {
        if (L[std::size_t(R)]->PredmetPlanuID != PredmetPlanuID)
            continue;
        // The row as it shows.
        int Y = R;
        // With every type showing, data rows and visible rows are the same. Otherwise the position
        // in VisibleIdx is the row, and a hidden match is passed over in favour of an earlier one.
        if (!AllTypesShown()) {
            const auto Pos = std::find(Col->VisibleIdx.begin(), Col->VisibleIdx.end(), R);
            if (Pos == Col->VisibleIdx.end())
                continue;
            Y = int(Pos - Col->VisibleIdx.begin());
        }
        SetXYFocus(TPoint(X, Y));
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Repaint requests

void TStudPlanView::InvalidateCell(int x, int y)
{
    if (Destroying() || !HandleAllocated())
        return;
    // The request is made without erasing the background, here and in the other repaint methods.
    const TRect R = GetCellRect(x, y);
    InvalidateRect(Handle(), &R, false);
}

void TStudPlanView::InvalidateData()
{
    if (Destroying() || !HandleAllocated())
        return;
    // Leaves the header band out, which InvalidateHeader covers.
    const TRect R = GetClientRectActual();
    InvalidateRect(Handle(), &R, false);
}

void TStudPlanView::InvalidateHeader()
{
    if (Destroying() || !HandleAllocated())
        return;
    const TRect R(0, 0, ClientWidth(), FHeaderSY);
    InvalidateRect(Handle(), &R, false);
}

void TStudPlanView::InvalidateGroup(int x, int y)
{
    if (Destroying() || !HandleAllocated())
        return;
    TGrpInfo *G = GetGrpInfo(x, y);
    if (!G)
        return;
    // A group may continue in other columns: those whose group at row y carries the same
    // CisloSkupiny belong to it.
    const QString ID = G->CisloSkupiny;
    for (int C = 0; C < ColumnCount(); ++C) {
        TGrpInfo *O = GetGrpInfo(C, y);
        if (!O || O->CisloSkupiny != ID)
            continue;
        for (int R = O->FStartRow; R <= O->FEndRow; ++R)
            InvalidateCell(C, R);
    }
}
