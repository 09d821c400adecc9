// The strip's layout (tab sizes from the style, lines, stretching, the selected line next to the
// pages, close-icon rectangles, buttons, auto-size) and its scrolling along one line.
#include "package/tabs/ZpCoolTabs.h"

#include "package/visual/ZpCaption.h"
#include "package/visual/ZpImageList.h"
#include "package/visual/ZpStyleComponent.h"

#include <algorithm>

namespace {

// The corner, edge centre or side of the upright frame that a layout names, as (u, v): u runs
// along the upright frame's width (Left, Right, centre CU), v along its height (Top, Bottom, CV).
TPoint PlaceInFrame(TZpButtonLayout Layout, int Left, int Right, int CU, int Top, int Bottom, int CV)
{
    switch (Layout) {
    case blGlyphLeft: return {Left, CV};
    case blGlyphRight: return {Right, CV};
    case blGlyphTop: return {CU, Top};
    case blGlyphBottom: return {CU, Bottom};
    case blGlyphLeftTop: return {Left, Top};
    case blGlyphLeftBottom: return {Left, Bottom};
    case blGlyphRightTop: return {Right, Top};
    case blGlyphRightBottom: return {Right, Bottom};
    }
    return {};
}

} // namespace

TRect CoolTabCrossRect(TTabPosition Position, TZpButtonLayout Layout, const TRect &Tab, int SX1, int SX3, int SY1,
    int SY3, int Cw, int Ch)
{
    const int L = Tab.Left, T = Tab.Top, R = Tab.Right, B = Tab.Bottom;
    switch (Position) {
    case ctpTop:
    case ctpBottom: {
        // For a tab (0, 0, 100, 24), a 16 by 16 icon, SX1 = SX3 = 4 and SY1 = SY3 = 2,
        // blGlyphRight gives X = 100 - 4 - 16 = 80 and Y = 2 + (24 - 16 - 4) / 2 = 4.
        const TPoint P = PlaceInFrame(Layout, L + SX1, R - SX3 - Cw, L + SX1 + (R - L - Cw - SX1 - SX3) / 2, T + SY1,
            B - SY3 - Ch, T + SY1 + (B - T - Ch - SY1 - SY3) / 2);
        return TRect(P.X, P.Y, P.X + Cw, P.Y + Ch);
    }
    case ctpLeft: {
        // Upright top is the tab's left side, upright left its bottom side: u runs up the
        // screen, v to the right.
        const TPoint P = PlaceInFrame(Layout, B - SX1 - Cw, T + SX3, B - SX1 - (B - T - Cw - SX1 - SX3) / 2 - Cw,
            L + SY1, R - SY3 - Ch, L + SY1 + (R - L - Ch - SY1 - SY3) / 2);
        // P.X holds u and P.Y holds v, so they swap on screen, and Cw becomes the vertical extent.
        // A tab (0, 0, 24, 100) with the same margins and blGlyphRight gives (4, 4, 20, 20), at
        // the upper end.
        return TRect(P.Y, P.X, P.Y + Ch, P.X + Cw);
    }
    case ctpRight: {
        // Upright top is the tab's right side, upright left its top side: u runs down the
        // screen, v to the left.
        const TPoint P = PlaceInFrame(Layout, T + SX1, B - SX3 - Cw, T + SX1 + (B - T - Cw - SX1 - SX3) / 2,
            R - SY1 - Ch, L + SY3, R - SY1 - (R - L - Ch - SY1 - SY3) / 2 - Ch);
        // Here u runs the other way: the same tab and blGlyphRight give u = 100 - 4 - 16 = 80 and
        // the rectangle (4, 80, 20, 96), at the lower end.
        return TRect(P.Y, P.X, P.Y + Ch, P.X + Cw);
    }
    }
    return TRect();
}

TRect TZpCoolTabs::TabCrossRect(const TZpCTab *Tab, int SX1, int SX3, int SY1, int SY3, int Cw, int Ch) const
{
    return CoolTabCrossRect(FTabPosition, FRightIcon_Position, Tab->TabRect(), SX1, SX3, SY1, SY3, Cw, Ch);
}

// ---------------------------------------------------------------- measures

const TZpCoolTabs::TTabMeasure &TZpCoolTabs::MeasureTab(TZpCTab *Tab)
{
    // Key first collects the inputs that influence a tab's size and is compared with the measure
    // stored in the tab. The style component is prepared only on a mismatch, which keeps repeated
    // layouts cheap. A new property that affects the size must be added here, or stale sizes will
    // be used.
    TTabMeasure Key;
    Key.Caption = Tab->Caption();
    Key.Image = Tab->ImageIndex();
    Key.ImageAlign = Tab->ImageAlign();
    // The value -2 stands for a tab without a close icon, so switching the icon on or off changes
    // the key.
    Key.Cross = Tab->ShowRightIco() && FOptions.Contains(ctoShowRightIcon) ? FIconIndexRightIcon : -2;
    Key.CrossAlign = FRightIcon_Position;
    Key.ImageList = FImageListForControlType;
    // Follows the same flags as the tab's EvUpdateFont, because bold text needs a different width.
    Key.Bold = FErrorIndicationEnabled && (Tab->IndicatorRequiredValue() || Tab->IndicatorCheckingValue());
    // Packs the options into one number: three flags in bits 0 to 2, the ellipsis from bit 3, the
    // alignment from bit 5. HTML and word wrap alone give 1 + 4 = 5.
    if (TZpCaptionedComponentCaption *C = Tab->CaptionInfo())
        Key.CaptionOptions = int(C->HTMLEnabled()) | int(C->ShowAccelChar()) << 1 | int(C->WordWrap()) << 2 |
            int(C->TextEllipsis()) << 3 | int(C->AlignmentHorz()) << 5;
    TZpDPIInfo *DPI = GetDPIInfo();
    Key.DPI = DPI;
    Key.Font = DPI ? DPI->GetCoreFontHeight() : 0;
    TZpCore *Core = GetZpCore(true);
    Key.Theme = Core ? Core->GetActiveTheme() : nullptr;
    Key.Style = Style();
    TTabMeasure &M = Tab->FMeasured;
    // Only the inputs of Key are filled at this point. The reference returned points into the tab,
    // so it must not outlive the tab, and a later measurement overwrites what it shows.
    if (M.SameAs(Key))
        return M;
    Key.Valid = true;
    // If no style component can be had, the sizes below keep the defaults of a fresh TTabMeasure.
    std::unique_ptr<TZpStyleComponent> P(Tab->GetPreparedStyleComponent(nullptr, TPoint(-1, -1), TPoint(-1, -1)));
    if (P) {
        Key.Len = P->GetMinimalSXWithCaptionsAndIcons();
        Key.SY = GetDPIpix(P->GetMinimalSY());
        Key.HS = GetDPIpix(P->GetHSpacing());
        Key.VS = GetDPIpix(P->GetVSpacing());
        Key.SX1 = GetDPIpix(P->GetSX1());
        Key.SX3 = GetDPIpix(P->GetSX3());
        Key.SY1 = GetDPIpix(P->GetSY1());
        Key.SY3 = GetDPIpix(P->GetSY3());
    }
    Key.CaptionH = Tab->CaptionInfo() ? Tab->CaptionInfo()->NeededRect().Height() : 0;
    M = Key;
    return M;
}

int TZpCoolTabs::HSpacingOf(int Index)
{
    // The spacings of the last layout count only while their number matches the tabs. After an
    // insertion, three stored values against four tabs lead to a direct measurement.
    if (Index >= 0 && Index < int(FTabHS.size()) && FTabHS.size() == size_t(FTabs->Count()))
        return FTabHS[size_t(Index)];
    if (Index < 0 || Index >= FTabs->Count())
        return 0;
    return MeasureTab(FTabs->Items(Index)).HS;
}

int TZpCoolTabs::StartOf(int Index) const
{
    // Positions are unscrolled: callers subtract FTabsOffset to get the place in the view, and
    // they must pass a valid index.
    return FTabs->Items(Index)->GetAsLeft();
}

int TZpCoolTabs::EndOf(int Index) const
{
    return FTabs->Items(Index)->GetAsRight();
}

int TZpCoolTabs::GetLimit(int TabIndex, int &HSpacing, bool IgnoreButtonsDelta)
{
    // The end of the usable length. A width of 300 with FRightSpace 0, FButtonsDelta 40 and
    // spacing 4 gives 300 - 42 = 258, or 300 when the buttons are ignored. HSpacing is handed back
    // in both cases.
    int Result = (Horizontal() ? Width() : Height()) - FRightSpace;
    HSpacing = HSpacingOf(TabIndex);
    if (!IgnoreButtonsDelta)
        Result -= FButtonsDelta + HSpacing / 2;
    return std::max(0, Result);
}

void TZpCoolTabs::AdjustButtonPos()
{
    const int W = cScrollButtonWidth;
    const int Extra = FOptions.Contains(ctoShowTabButton) ? W : 0;
    if (Horizontal()) {
        // The row of buttons ends at FRightSpace. With width 300, no right space and W taken as
        // 20, the three start at 240, 260 and 280; without the tab button the first two start at
        // 260 and 280.
        const int Left = Width() - FRightSpace - 2 * W - Extra;
        const int Top = FTabPosition == ctpTop ? 0 : Height() - W;
        FBtnPrevRect = Bounds(Left, Top, W, W);
        FBtnNextRect = Bounds(Left + W, Top, W, W);
        FBtnTabRect = Bounds(Left + 2 * W, Top, W, W);
    } else {
        const int Top = Height() - FRightSpace - 2 * W - Extra;
        const int Left = FTabPosition == ctpLeft ? 0 : Width() - W;
        FBtnPrevRect = Bounds(Left, Top, W, W);
        FBtnNextRect = Bounds(Left, Top + W, W, W);
        FBtnTabRect = Bounds(Left, Top + 2 * W, W, W);
    }
}

bool TZpCoolTabs::SelectedTabIsUnderButtons()
{
    if (FSelectedTabIndex < 0 || FSelectedTabIndex >= FTabs->Count())
        return false;
    int h = 0;
    // A is where the room before the buttons ends, B where it would end without them. A < B fails
    // when nothing is reserved or when both are clamped to 0.
    const int A = GetLimit(FSelectedTabIndex, h, false);
    const int B = GetLimit(FSelectedTabIndex, h, true);
    const TRect &R = FTabs->Items(FSelectedTabIndex)->TabRect();
    return A < B && R.Left <= B && R.Right >= A;
}

// ---------------------------------------------------------------- layout

namespace {

// Along and across of a rectangle for the strip's edge.
struct TAxes
{
    bool Horz;
    int AlongStart(const TRect &R) const { return Horz ? R.Left : R.Top; }
    int AcrossStart(const TRect &R) const { return Horz ? R.Top : R.Left; }
    // Make(0, 80, 0, 24) gives (0, 0, 80, 24) for a horizontal strip and (0, 0, 24, 80) for a
    // vertical one, so the layout code can be written once for both.
    TRect Make(int Along0, int Along1, int Across0, int Across1) const
    {
        return Horz ? TRect(Along0, Across0, Along1, Across1) : TRect(Across0, Along0, Across1, Along1);
    }
    void SetAlong(TRect &R, int A0, int A1) const
    {
        if (Horz) {
            R.Left = A0;
            R.Right = A1;
        } else {
            R.Top = A0;
            R.Bottom = A1;
        }
    }
    void SetAcross(TRect &R, int A0, int A1) const
    {
        if (Horz) {
            R.Top = A0;
            R.Bottom = A1;
        } else {
            R.Left = A0;
            R.Right = A1;
        }
    }
};

} // namespace

// Runs in a fixed order: measure, place in lines, bring the selected line to the pages, place
// close icons, decide on buttons, auto-size, and finally correct the scroll offset. Each stage
// uses the rectangles left by the one before.
void TZpCoolTabs::TabUpdate()
{
    // FUpdating stops a nested call, such as one caused by the resize further down; such a call
    // only asks for a repaint.
    if (IsLoading() || FUpdating || !FTabs) {
        Invalidate();
        return;
    }
    FUpdating = true;
    // Resets the flag even if something below throws; otherwise no later layout would run.
    struct TClear
    {
        bool &Flag;
        ~TClear() { Flag = false; }
    } Clear{FUpdating};

    const int Count = FTabs->Count();
    const TAxes Ax{Horizontal()};
    // Entries point at the measures cached in the tabs and stay null for hidden ones, so each use
    // below comes after a Visible() check.
    std::vector<const TTabMeasure *> M(static_cast<size_t>(Count), nullptr);
    FTabHS.assign(size_t(Count), 0);
    // Thickness.
    int Th = 0;
    TZpImageList *Images = GetCoreZpImageList(FImageListForControlType);
    const int ImageH = Images ? Images->Height() : 0;
    for (int I = 0; I < Count; ++I) {
        TZpCTab *Tab = FTabs->Items(I);
        if (!Tab->Visible())
            continue;
        Tab->SetTabLine(-1);
        Tab->SetLastOnLine(false);
        const TTabMeasure &TM = MeasureTab(Tab);
        M[size_t(I)] = &TM;
        FTabHS[size_t(I)] = TM.HS;
        // One thickness serves all tabs. SY 8 with a caption of 14 and an image list of height 16
        // gives max(22, 24) = 24; the image height counts even for tabs that show no image.
        Th = std::max({Th, TM.SY + TM.CaptionH, TM.SY + ImageH});
    }
    // A bound of -1 means no bound. The upper one is tested first and wins if the two contradict
    // each other.
    if (FMaxTabHeight != -1 && Th > FMaxTabHeight)
        Th = FMaxTabHeight;
    else if (FMinTabHeight != -1 && Th < FMinTabHeight)
        Th = FMinTabHeight;

    // Lines.
    int Across0 = 0;
    // The first line lies at the strip's outer edge, which for bottom and right is the far end of
    // the control.
    switch (FTabPosition) {
    case ctpTop:
    case ctpLeft: Across0 = 0; break;
    case ctpBottom: Across0 = Height() - Th; break;
    case ctpRight: Across0 = Width() - Th; break;
    }
    const bool Multi = FOptions.Contains(ctoMultiLine);
    FLinesCount = 1;
    int Line = 1;
    TZpCTab *LastPlaced = nullptr;
    int RStart = 0, REnd = 0;
    for (int I = 0; I < Count; ++I) {
        TZpCTab *Tab = FTabs->Items(I);
        if (!Tab->Visible()) {
            // A hidden tab gets a rectangle of zero length at the current position, so StartOf and
            // EndOf stay usable for every index, including a hidden last tab.
            REnd = RStart;
            Tab->SetTabRect(Ax.Make(RStart, REnd, Across0, Across0 + Th));
            Tab->SetTabLine(Line);
            continue;
        }
        const TTabMeasure &TM = *M[size_t(I)];
        int Len = TM.Len;
        if (FMaxTabWidth != -1 && Len > FMaxTabWidth)
            Len = FMaxTabWidth;
        else if (FMinTabWidth != -1 && Len < FMinTabWidth)
            Len = FMinTabWidth;
        // The first tab never wraps, even if it is longer than the strip. In a horizontal strip
        // with 300 of room, a tab of 80 starting at 250 would end at 330 and so opens a new line.
        const bool Wrap = Multi && I > 0 &&
            (Ax.Horz ? RStart + Len > Width() - FRightSpace : REnd + Len > Height() - FRightSpace);
        if (Wrap) {
            ++FLinesCount;
            ++Line;
            RStart = 0;
            REnd = Len;
            // Lines grow away from the outer edge. With Th 24 and VS 2 a top strip goes from 0 to
            // 26, while a bottom strip of height 100 goes from 76 to 50.
            switch (FTabPosition) {
            case ctpTop:
            case ctpLeft: Across0 = Across0 + Th + TM.VS; break;
            case ctpBottom:
            case ctpRight: Across0 = Across0 - TM.VS - Th; break;
            }
            Tab->SetTabRect(Ax.Make(RStart, REnd, Across0, Across0 + Th));
            Tab->SetTabLine(Line);
            // Must come before ZoomTabLine, which lets the tab marked as last take up the rest of
            // the line.
            if (LastPlaced)
                LastPlaced->SetLastOnLine(true);
            ZoomTabLine(Line - 1);
        } else {
            REnd = RStart + Len;
            Tab->SetTabRect(Ax.Make(RStart, REnd, Across0, Across0 + Th));
            Tab->SetTabLine(Line);
        }
        LastPlaced = Tab;
        RStart = REnd + TM.HS;
    }
    if (LastPlaced)
        LastPlaced->SetLastOnLine(true);
    // A single line keeps its natural lengths, since it scrolls instead of being fitted to the
    // strip.
    if (Multi)
        ZoomTabLine(Line);

    // The selected tab's line goes farthest from the edge, next to the pages.
    if (Multi && !KeepsLineOrder() && FSelectedTabIndex >= 0 && FSelectedTabIndex < Count) {
        // H is the highest line number in use and P its position across; S and Q are the same for
        // the selected tab.
        int H = -1;
        for (int I = 0; I < Count; ++I)
            if (FTabs->Items(I)->Visible())
                H = std::max(H, FTabs->Items(I)->TabLine());
        int P = 0;
        for (int I = 0; I < Count; ++I)
            if (FTabs->Items(I)->Visible() && FTabs->Items(I)->TabLine() == H) {
                P = Ax.AcrossStart(FTabs->Items(I)->TabRect());
                break;
            }
        TZpCTab *Sel = FTabs->Items(FSelectedTabIndex);
        const int S = Sel->TabLine();
        const int Q = Ax.AcrossStart(Sel->TabRect());
        if (S != H) {
            for (int I = 0; I < Count; ++I) {
                TZpCTab *Tab = FTabs->Items(I);
                if (!Tab->Visible())
                    continue;
                TRect R = Tab->TabRect();
                if (Tab->TabLine() == S) {
                    Tab->SetTabLine(H);
                    Ax.SetAcross(R, P, P + Th);
                } else if (Tab->TabLine() == H) {
                    Tab->SetTabLine(S);
                    Ax.SetAcross(R, Q, Q + Th);
                }
                Tab->SetTabRect(R);
            }
        }
    }

    // Close-icon rectangles.
    int Cw = GetDPIpix(16), Ch = GetDPIpix(16);
    if (TZpImageList *L16 = GetCoreZpImageList(ilt16)) {
        Cw = L16->Width();
        Ch = L16->Height();
    }
    // Runs after the lines have traded places because the icon's position is derived from the
    // final tab rectangle.
    for (int I = 0; I < Count; ++I) {
        TZpCTab *Tab = FTabs->Items(I);
        if (!Tab->Visible())
            continue;
        const TTabMeasure &TM = *M[size_t(I)];
        Tab->SetCrossRect(TabCrossRect(Tab, TM.SX1, TM.SX3, TM.SY1, TM.SY3, Cw, Ch));
    }

    // Buttons.
    const int OldDelta = FButtonsDelta;
    // Several lines never scroll, so they need neither buttons nor room kept for them.
    if (Multi || !HasButtons()) {
        FBtnPrevVisible = FBtnNextVisible = FBtnTabVisible = false;
        FButtonsDelta = 0;
    } else {
        bool Next;
        if (Count == 0) {
            Next = FTabsOffset > 0;
        } else {
            int h = 0;
            // The limit is taken without the buttons, so their own width cannot decide whether
            // they are needed. With a limit of 300 and no offset, a last tab ending at 299 hides
            // them and one ending at 300 shows them.
            Next = !(EndOf(Count - 1) < GetLimit(Count - 1, h, true) && FTabsOffset < 1);
        }
        FBtnNextVisible = Next;
        FBtnPrevVisible = Next;
        FBtnTabVisible = Next && FOptions.Contains(ctoShowTabButton);
        // GetLimit subtracts this width, so it has to be set before the scroll corrections below.
        FButtonsDelta = cScrollButtonWidth * (int(FBtnPrevVisible) + int(FBtnNextVisible) + int(FBtnTabVisible));
    }

    // Auto-size; the resize it causes lays nothing out (the flag is still set). Its offset
    // check-up must not move where the selected tab stands in the view: that place is what the
    // end of this layout restores.
    const int RelOffset = FRelOffset;
    const int V = DoAutoResize(FTabPosition);
    FRelOffset = RelOffset;
    // DoAutoResize answers -1 for a strip without tabs, which then keeps its size.
    if (FOptions.Contains(ctoAutoResize) && V >= 0) {
        if (Ax.Horz)
            SetHeight(V);
        else
            SetWidth(V);
    }

    // Cleared by hand, ahead of the guard object, because MakeTabVisible may need a second layout
    // and asks for one only while the flag is off.
    FUpdating = false;
    // If the room for buttons changed and the selected tab lies in that zone, it is scrolled into
    // view; otherwise the offset is chosen so that the selected tab keeps its place in the view.
    if (FButtonsDelta != OldDelta && SelectedTabIsUnderButtons())
        MakeTabVisible(std::max(0, FSelectedTabIndex), mvmMakeVisible);
    else
        MakeTabVisible(0, mvmUpdateOffsetWithNoRelativeMove);
    Invalidate();
}

// Stretches or shrinks the tabs of one line in proportion to their lengths until they fill the
// room. It relies on the line numbers, the last-on-line marks and FTabHS having been set by
// TabUpdate.
void TZpCoolTabs::ZoomTabLine(int Line)
{
    if (FOptions.Contains(ctoRaggedRight))
        return;
    const TAxes Ax{Horizontal()};
    const int Room = (Ax.Horz ? Width() : Height()) - FRightSpace;
    std::vector<TZpCTab *> OnLine;
    std::vector<int> HS;
    for (int I = 0; I < FTabs->Count(); ++I) {
        TZpCTab *Tab = FTabs->Items(I);
        if (Tab->Visible() && Tab->TabLine() == Line) {
            OnLine.push_back(Tab);
            HS.push_back(I < int(FTabHS.size()) ? FTabHS[size_t(I)] : 0);
        }
    }
    int Start = 0;
    for (size_t K = 0; K < OnLine.size(); ++K) {
        TZpCTab *Tab = OnLine[K];
        long long W = 0;
        for (size_t J = K; J < OnLine.size(); ++J)
            W += OnLine[J]->GetAsRight() - OnLine[J]->GetAsLeft();
        // Tabs of zero total length cannot be scaled; stopping here avoids a division by zero.
        if (W == 0)
            break;
        const int n = int(OnLine.size() - K);
        // The ratio is worked out anew for each tab from what remains, so rounding and clamping of
        // earlier tabs are passed on. Lengths 60 and 90 in a room of 300 without spacing give 300
        // / 150 = 2, so the first ends at 120 and the last takes the rest.
        const double Ratio = double(Room - Start - (n - 1) * HS[K]) / double(W);
        const int Length = Tab->GetAsRight() - Tab->GetAsLeft();
        // The last tab ends exactly at Room, so the truncation to int leaves no gap.
        int End = Tab->LastOnLine() ? Room : Start + int(Length * Ratio);
        // The width bounds still hold after scaling, so a line may end before or beyond Room.
        if (FMaxTabWidth >= 0 && End - Start > FMaxTabWidth)
            End = Start + FMaxTabWidth;
        else if (FMinTabWidth >= 0 && End - Start < FMinTabWidth)
            End = Start + FMinTabWidth;
        TRect R = Tab->TabRect();
        Ax.SetAlong(R, Start, End);
        Tab->SetTabRect(R);
        Start = End + HS[K];
    }
}

int TZpCoolTabs::DoAutoResize(TTabPosition Position)
{
    // This mode only checks the bounds of the offset and refreshes the derived values; it aims at
    // no particular tab.
    MakeTabVisible(FSelectedTabIndex, mvmCheckupOffset);
    const int Count = FTabs->Count();
    if (Count == 0)
        return -1;
    // The close icon moves with its tab, because its rectangle is stored in the strip's
    // coordinates and not relative to the tab.
    auto Shift = [&](int DX, int DY) {
        for (int I = 0; I < Count; ++I) {
            TZpCTab *Tab = FTabs->Items(I);
            TRect R = Tab->TabRect();
            R.Offset(DX, DY);
            Tab->SetTabRect(R);
            TRect C = Tab->CrossRect();
            C.Offset(DX, DY);
            Tab->SetCrossRect(C);
        }
    };
    int Result = 0;
    switch (Position) {
    // Lines start at 0 here, so the farthest edge of the tabs is already the thickness needed.
    case ctpTop:
        for (int I = 0; I < Count; ++I)
            Result = std::max(Result, FTabs->Items(I)->TabRect().Bottom);
        return Result;
    case ctpLeft:
        for (int I = 0; I < Count; ++I)
            Result = std::max(Result, FTabs->Items(I)->TabRect().Right);
        return Result;
    case ctpBottom: {
        // Lines were stacked upwards and may have negative tops. Height 24 with two lines at 0 and
        // -24 gives m = -24: the tabs move down by 24 and the result is 24 + 24 = 48.
        int m = FTabs->Items(0)->TabRect().Top;
        for (int I = 1; I < Count; ++I)
            m = std::min(m, FTabs->Items(I)->TabRect().Top);
        m = std::min(m, Height());
        Shift(0, -m);
        return Height() - m;
    }
    case ctpRight: {
        int m = FTabs->Items(0)->TabRect().Left;
        for (int I = 1; I < Count; ++I)
            m = std::min(m, FTabs->Items(I)->TabRect().Left);
        m = std::min(m, Width());
        Shift(-m, 0);
        return Width() - m;
    }
    }
    return Result;
}

// ---------------------------------------------------------------- scrolling

void TZpCoolTabs::UpdateVisibleMarkers(int Limit)
{
    // All four markers start at -1, so each early return below leaves a consistent "none in view".
    FFirstPartialVisibleTab = FFirstWholeVisibleTab = FLastWholeVisibleTab = FLastPartialVisibleTab = -1;
    const int Count = FTabs->Count();
    if (Count == 0)
        return;
    int First = -1;
    // With tabs of 80 side by side, offset 50 and limit 200, the tabs stand at -50, 30, 110 and
    // 190. The partial markers become 0 and 3, the whole ones 1 and 2.
    for (int I = 0; I < Count; ++I)
        if (EndOf(I) - FTabsOffset >= 0) {
            First = I;
            break;
        }
    if (First == -1)
        return;
    for (int I = First; I < Count && StartOf(I) - FTabsOffset < Limit; ++I)
        FLastPartialVisibleTab = I;
    if (FLastPartialVisibleTab == -1)
        return;
    FFirstPartialVisibleTab = First;
    // The end must stay strictly below the limit; a tab that ends exactly on it does not count as
    // whole.
    auto Whole = [&](int I) { return StartOf(I) - FTabsOffset >= 0 && EndOf(I) - FTabsOffset < Limit; };
    if (Whole(First))
        FFirstWholeVisibleTab = First;
    else if (First + 1 < Count && Whole(First + 1))
        FFirstWholeVisibleTab = First + 1;
    const int Last = FLastPartialVisibleTab;
    if (Whole(Last))
        FLastWholeVisibleTab = Last;
    else if (Last - 1 >= 0 && Whole(Last - 1))
        FLastWholeVisibleTab = Last - 1;
}

// Finds the offset that puts tab W at the front of the view while the last cPeekPixels of the
// visible tab before it still show. With nothing before it the offset is 0.
int TZpCoolTabs::NewOffset(int W, int TabIndex)
{
    const int P = GetPrevVisTabIndex(W, false);
    if (P == -1)
        return 0;
    // The search can answer with a tab after W, which is no predecessor, so its end must not be
    // used.
    if (P > W)
        return StartOf(std::min(GetNextVisTabIndex(P, false), TabIndex));
    return EndOf(P) - cPeekPixels;
}

// First picks an offset according to Mode, then applies the bounds, records where the selected tab
// stands and refreshes the markers. The last three steps also run for mvmUpdateInfo.
void TZpCoolTabs::MakeTabVisible(int TabIndex, TMakeTabVisibleMode Mode)
{
    if (IsLoading() || !FTabs)
        return;
    const int Count = FTabs->Count();
    const bool Valid = TabIndex >= 0 && TabIndex < Count;
    int HS = 0;
    const int Limit = Valid ? GetLimit(TabIndex, HS, false) : 0;
    if (Mode != mvmUpdateInfo) {
        // Several lines do not scroll, and an invalid index gives nothing to aim at, so both
        // return to the start.
        if (FOptions.Contains(ctoMultiLine) || !Valid) {
            FTabsOffset = 0;
            FRelOffset = 0;
        } else if (FTabs->Items(TabIndex)->Visible()) {
            switch (Mode) {
            case mvmMakeVisibleWithReset:
                FTabsOffset = 0;
                [[fallthrough]];
            case mvmMakeVisible:
                // The comparisons below read the markers, which may stem from an earlier offset or
                // layout.
                UpdateVisibleMarkers(Limit);
                if (FFirstWholeVisibleTab == -1 || TabIndex < FFirstWholeVisibleTab) {
                    FTabsOffset = std::min(StartOf(TabIndex), NewOffset(TabIndex, TabIndex));
                } else if (TabIndex > FLastWholeVisibleTab) {
                    // The tab's end comes to the end of the view: the offset grows by how far
                    // the end stands beyond it (taken from the start only, an offset already
                    // scrolled would overshoot and leave the tab out of view).
                    FTabsOffset += EndOf(TabIndex) - FTabsOffset + HS / 2 - Limit;
                    // Finds the first tab that starts inside the view and, if that moves the
                    // offset further, aligns it to the front. With tabs of 80, limit 200 and
                    // target 3, the offset is first 120; tab 2 is then the front one, and the
                    // offset becomes the larger of 120 and 160 - cPeekPixels.
                    int W = TabIndex;
                    while (W >= 0 && StartOf(W) - FTabsOffset >= 0)
                        --W;
                    FTabsOffset = std::max(FTabsOffset, NewOffset(W + 1, TabIndex));
                }
                break;
            case mvmUpdateOffsetWithNoRelativeMove:
                if (FSelectedTabIndex >= 0 && FSelectedTabIndex < Count)
                    FTabsOffset = StartOf(FSelectedTabIndex) - FRelOffset;
                break;
            default: break;
            }
        }
    }
    // Bounds: at most cMaxSpaceAfter empty after the last tab, never before the start.
    if (FTabsOffset > 0 && Count > 0) {
        // e is where the last tab ends in the view. The corrected offset leaves exactly
        // cMaxSpaceAfter empty behind it.
        const int e = EndOf(Count - 1) - FTabsOffset;
        if (e < Limit && Limit - e > cMaxSpaceAfter)
            FTabsOffset = EndOf(Count - 1) + cMaxSpaceAfter - Limit;
    }
    FTabsOffset = std::max(0, FTabsOffset);
    // Once everything fits without scrolling, the offset returns to 0. A new layout is needed
    // because the visibility of the buttons depends on the offset; during a running layout this is
    // left out.
    if (FTabsOffset > 0 && !FUpdating && (Count == 0 || EndOf(Count - 1) < Limit)) {
        FTabsOffset = 0;
        TabUpdate();
    }
    // Recorded after the last change of the offset, since the next layout restores the selected
    // tab's place from it.
    if (FSelectedTabIndex >= 0 && FSelectedTabIndex < Count)
        FRelOffset = StartOf(FSelectedTabIndex) - FTabsOffset;
    UpdateVisibleMarkers(Limit);
}

void TZpCoolTabs::ShowNextTab()
{
    if (FOptions.Contains(ctoBtnSelect))
        return;
    const int Count = FTabs->Count();
    if (FFirstPartialVisibleTab == -1 || GetFirstVisTabIndex(false) == -1) {
        FTabsOffset = 0;
    } else {
        const int V = GetPrevVisTabIndex(0, false);
        if (FLastPartialVisibleTab >= V) {
            const int P = GetPrevVisTabIndex(FLastPartialVisibleTab, false);
            // Leaves only the last cPeekPixels of tab P at the front, so the tab after it comes
            // into view from its start.
            FTabsOffset = P >= 0 && P < FLastPartialVisibleTab ? EndOf(P) - cPeekPixels
                                                               : StartOf(FLastPartialVisibleTab);
        } else if (FTabsOffset != 0) {
            const int N = GetNextVisTabIndex(FFirstPartialVisibleTab, false);
            FTabsOffset = N > FFirstPartialVisibleTab ? EndOf(N) - cPeekPixels : StartOf(FFirstPartialVisibleTab);
        } else {
            const int N = GetNextVisTabIndex(Count - 1, false);
            FTabsOffset = N >= 0 && N < Count - 1 ? EndOf(N) - cPeekPixels : 0;
        }
    }
    // Index 0 serves only to work out the limit. The call pulls back an offset that went too far
    // and refreshes the markers used by the next click.
    MakeTabVisible(0, mvmCheckupOffset);
    Invalidate();
}

void TZpCoolTabs::ShowPrevTab()
{
    if (FOptions.Contains(ctoBtnSelect))
        return;
    int P = -1;
    if (FFirstPartialVisibleTab != -1)
        P = GetPrevVisTabIndex(FFirstPartialVisibleTab, false);
    // Only a result that really lies before the first tab in view is accepted. If that tab ends at
    // 240, the offset becomes 240 - cPeekPixels; without such a tab the strip returns to its
    // start.
    FTabsOffset = P >= 0 && P < FFirstPartialVisibleTab ? EndOf(P) - cPeekPixels : 0;
    MakeTabVisible(0, mvmCheckupOffset);
    Invalidate();
}

void TZpCoolTabs::WMMouseWheel(TMessage &Message)
{
    TZpControlWithReadOnlyWithCanvas::WMMouseWheel(Message);
    // With several lines there is nothing to scroll, and the message keeps whatever result the
    // inherited handler gave it.
    if (FOptions.Contains(ctoMultiLine))
        return;
    const int Count = FTabs->Count();
    if (Count > 0) {
        // The wheel distance is the signed high word of WParam. The cast to short restores the
        // sign: 0xFF88 becomes -120, not 65416.
        const int d = static_cast<short>((Message.WParam >> 16) & 0xFFFF);
        // A distance of 120 moves the view back by 30 pixels, one of -120 moves it on by 30.
        FTabsOffset -= d / 4;
        // Only a move towards the end can open too much empty space after the last tab, so the end
        // bound is checked just for that direction.
        if (d < 0) {
            int h = 0;
            const int Limit = GetLimit(Count - 1, h, false);
            const int e = EndOf(Count - 1) - FTabsOffset;
            if (FTabsOffset > 0 && Limit - e > cMaxSpaceAfter)
                FTabsOffset = EndOf(Count - 1) + cMaxSpaceAfter - Limit;
        }
        // Scrolling back past the first tab stops at 0.
        FTabsOffset = std::max(0, FTabsOffset);
    }
    Invalidate();
    Message.Result = 1;
}
