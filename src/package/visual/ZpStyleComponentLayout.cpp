// Region layout of a painter: where its two icons and two captions go inside the client area,
// and the size the control needs for them.
#include "package/visual/ZpStyleComponent.h"

#include "package/visual/ZpCaption.h"
#include "package/visual/ZpImageList.h"

#include <algorithm>

namespace {

// Space kept between two neighbouring captions. The collision tests, the placement and the
// returned sizes all count it, so they must go on using the same value.
constexpr int GAP = 2;

// Throws, so callers need no fallback value after it; Code tells which check failed.
[[noreturn]] void InternalError(const char *Code)
{
    throw Exception(QStringLiteral("Internal error %1 !").arg(QLatin1String(Code)));
}

// Horizontal alignment of a caption: block counts as left.
enum THorz { hLeft, hRight, hCenter };

// An alignment other than these four throws with the caller's code, so the switches over THorz
// below can do without a default.
THorz HorzOf(TZpCaptionedComponentCaption *C, const char *Code)
{
    switch (C->GetAlignmentHorz()) {
    case afLeft:
    case afBlock: return hLeft;
    case afRight: return hRight;
    case afCenter: return hCenter;
    }
    InternalError(Code);
}

// Passes the alignment through after checking it, because the vertical switches in steps 6 and 7
// handle just these three values and would otherwise leave a rectangle unplaced.
TAlignmentVert VertOf(TZpCaptionedComponentCaption *C, const char *Code)
{
    const TAlignmentVert V = C->AlignmentVert();
    if (V != taTopJustify && V != taBottomJustify && V != taCenterVert)
        InternalError(Code);
    return V;
}

// The inner max matters when icons have used up more than the width and RX is inverted: std::clamp
// needs its lower bound not above the upper one. With RX from 10 to 4, both edges of R become 10.
void ClampH(TRect &R, const TRect &RX)
{
    R.Left = std::clamp(R.Left, RX.Left, std::max(RX.Left, RX.Right));
    R.Right = std::clamp(R.Right, RX.Left, std::max(RX.Left, RX.Right));
}

// A rectangle wholly outside RX ends with zero height at the nearer edge: 20 to 30 in an RX of 0
// to 10 becomes 10 to 10.
void ClampV(TRect &R, const TRect &RX)
{
    R.Top = std::clamp(R.Top, RX.Top, std::max(RX.Top, RX.Bottom));
    R.Bottom = std::clamp(R.Bottom, RX.Top, std::max(RX.Top, RX.Bottom));
}

void SetH(TRect &R, int Left, int Right)
{
    R.Left = Left;
    R.Right = Right;
}

void SetV(TRect &R, int Top, int Bottom)
{
    R.Top = Top;
    R.Bottom = Bottom;
}

// How colliding captions share the row.
enum TArrangement { arIndependent, arLeft12, arLeft21, arRight12, arRight21, arCentered12, arStacked };

} // namespace

// Icons go first and shrink RX, then the captions share what is left, and last the frame is added
// to give FControlNewWidth and FControlNewHeight. CalcSize measures auto-sizing captions in the
// parent's room and counts the icons in the new size; without it the regions fit the current
// client area.
void TZpStyleComponent::PrepareAllRegions(bool CalcSize)
{
    TRect RX = GetClientRectFor(FPaintRect);
    int NewWidth = 0, NewHeight = 0;
    // Alignment takes away the auto-sizing of an axis it governs: asBoth with alTop becomes
    // asVertical, and asVertical with alLeft becomes asNone. The result is written back to the
    // field, so AutosizeNeeded and later calls see the reduced type.
    switch (FControlAutoSizeType) {
    case asVertical:
        if (FControlAlign == alLeft || FControlAlign == alRight || FControlAlign == alClient)
            FControlAutoSizeType = asNone;
        break;
    case asHorizontal:
        if (FControlAlign == alTop || FControlAlign == alBottom || FControlAlign == alClient)
            FControlAutoSizeType = asNone;
        break;
    case asBoth:
        if (FControlAlign == alClient)
            FControlAutoSizeType = asNone;
        else if (FControlAlign == alLeft || FControlAlign == alRight)
            FControlAutoSizeType = asHorizontal;
        else if (FControlAlign == alTop || FControlAlign == alBottom)
            FControlAutoSizeType = asVertical;
        break;
    default: break;
    }
    PrepareRegionsForIcons(RX, NewWidth, NewHeight);
    PrepareRegionsForCaptions(CalcSize, RX, FControlAutoSizeType, FControlCaptionInfo1, FControlCaptionInfo2,
        NewWidth, NewHeight);
    // The caption pass restarts both sizes from zero, so the icons' share is added here by a
    // second pass over a fresh rectangle. A 40 by 12 caption with a 16 by 16 icon at its left and
    // a space of 4 gives 60 by 16. The positions of the first pass are put back afterwards.
    if (CalcSize) {
        TRect Again = GetClientRectFor(FPaintRect);
        const TPoint Pos1 = FControlImagePos1, Pos2 = FControlImagePos2;
        PrepareRegionsForIcons(Again, NewWidth, NewHeight);
        FControlImagePos1 = Pos1;
        FControlImagePos2 = Pos2;
    }
    if (FControlCaptionInfo1)
        FControlCaptionInfo1->SetPaintRect(FControlCaptionRect1);
    if (FControlCaptionInfo2)
        FControlCaptionInfo2->SetPaintRect(FControlCaptionRect2);

    // The frame is what the client rectangle leaves of the paint rectangle: painters whose mark
    // sits outside the client area (check boxes) need that room too, not only their frame.
    const TRect Client = GetClientRectFor(FPaintRect);
    // With a paint rectangle 100 wide, a client rectangle 78 wide and a minimal size of 6, the
    // frame is 22.
    const int FrameX = std::max(GetMinimalSX(), FPaintRect.Width() - Client.Width());
    const int FrameY = std::max(GetMinimalSY(), FPaintRect.Height() - Client.Height());
    FControlNewWidth = FrameX + NewWidth;
    FControlNewHeight = FrameY + NewHeight;
    // The icon rectangle sets a lower limit through max instead of being added, so it enlarges the
    // control just when captions and icons need less.
    const TRect Icon = GetControlIconRect();
    FControlNewWidth = std::max(FControlNewWidth, GetMinimalSX() + Icon.Width());
    FControlNewHeight = std::max(FControlNewHeight, GetMinimalSY() + Icon.Height());
}

// Cuts the room of each icon off one edge of RX and adds it to the sizes passed in, which is why
// the caller can run it on top of the caption sizes.
void TZpStyleComponent::PrepareRegionsForIcons(TRect &RX, int &NewWidth, int &NewHeight)
{
    auto Place = [&](TZpImageList *Given, TZpImageIndex Index, TZpButtonLayout Layout, TCoreImageListType Type,
                     bool CanCenter, TPoint &Pos) {
        // An icon with no index or no list keeps the position 0, 0 and takes no room.
        Pos = TPoint();
        // Most controls show no icon: no list is looked up for them.
        if (Index < 0)
            return;
        TZpImageList *List = Given ? Given : GetDPIInfo()->GetCoreZpImageList(Type, false);
        if (!List)
            return;
        const int W = List->Width(), H = List->Height(), S = GetSpaceAfterIcon();
        const int VCentre = RX.Top + (RX.Height() - H) / 2;
        const int HCentre = RX.Left + (RX.Width() - W) / 2;
        // A lone icon is centred and RX stays whole, so a second icon is placed as if the first
        // were not there. The size grows by the bare icon, without the space after it, and just
        // when the flag asks for that.
        if (CanCenter && !FControlCaptionInfo1 && !FControlCaptionInfo2) {
            Pos = {HCentre, VCentre};
            if (FControlImageCanLimitSizeWhenCentered1) {
                NewWidth += W;
                NewHeight += H;
            }
            return;
        }
        // An icon takes its edge and RX moves past it: with RX.Left 4, a width of 16 and a space
        // of 4, a left icon stands at 4 and RX.Left becomes 24.
        switch (Layout) {
        case blGlyphTop:
        case blGlyphBottom:
            Pos = {HCentre, Layout == blGlyphTop ? RX.Top : RX.Bottom - H};
            if (Layout == blGlyphTop)
                RX.Top += H + S;
            else
                RX.Bottom -= H + S;
            // Above or below the captions the heights add up and the wider part sets the width;
            // for the side layouts further down it is the other way round.
            NewHeight += H + S;
            NewWidth = std::max(NewWidth, W);
            return;
        case blGlyphLeft: Pos = {RX.Left, VCentre}; break;
        case blGlyphRight: Pos = {RX.Right - W, VCentre}; break;
        case blGlyphLeftTop: Pos = {RX.Left, RX.Top}; break;
        case blGlyphLeftBottom: Pos = {RX.Left, RX.Bottom - H}; break;
        case blGlyphRightTop: Pos = {RX.Right - W, RX.Top}; break;
        case blGlyphRightBottom: Pos = {RX.Right - W, RX.Bottom - H}; break;
        }
        // The top and bottom layouts have returned already, so the else branch means one of the
        // right layouts.
        if (Layout == blGlyphLeft || Layout == blGlyphLeftTop || Layout == blGlyphLeftBottom)
            RX.Left += W + S;
        else
            RX.Right -= W + S;
        NewWidth += W + S;
        NewHeight = std::max(NewHeight, H);
    };
    // Icon 1 takes the outer place: with both on the same side, icon 2 is placed in the RX that
    // icon 1 has shrunk.
    Place(FControlImageList1, FControlImageIndex1, FControlImageLayout1, FControlImageListType1,
        FControlCanCenterImage1, FControlImagePos1);
    // Icon 2 has no list of its own and cannot be centred alone.
    Place(nullptr, FControlImageIndex2, FControlImageLayout2, FControlImageListType2, false, FControlImagePos2);
}

// Caption 2 is placed first and caption 1 is fitted around it, horizontally before vertically,
// because the final width of a paired caption 1 decides the height it is measured with. RX is a
// copy, so widening it for measuring does not reach the caller. NewWidth and NewHeight are
// overwritten, not added to, and the rectangles end in FControlCaptionRect1 and
// FControlCaptionRect2.
void TZpStyleComponent::PrepareRegionsForCaptions(bool CalcSize, TRect RX, TAutoSizeType AutoSizeType,
    TZpCaptionedComponentCaption *Caption1Info, TZpCaptionedComponentCaption *Caption2Info, int &NewWidth,
    int &NewHeight)
{
    TZpCaptionedComponentCaption *C1 = Caption1Info, *C2 = Caption2Info;

    // Step 1: an auto-sizing caption is measured in all the room up to the parent's edge.
    if (CalcSize) {
        const bool SideAligned = FControlAlign == alLeft || FControlAlign == alRight || FControlAlign == alClient;
        // With a parent 200 high and the zero point at 30, the captions are measured in 170 from
        // RX.Top down.
        if (AutoSizeType == asVertical || AutoSizeType == asBoth)
            RX.Bottom = RX.Top + FControlParentHeight - FControlZeroPointInParent.Y;
        // PrepareAllRegions has already reduced asBoth for side-aligned controls, so the exclusion
        // is tested for asHorizontal alone.
        if ((AutoSizeType == asHorizontal && !SideAligned) || AutoSizeType == asBoth)
            RX.Right = RX.Left + FControlParentWidth - FControlZeroPointInParent.X;
    }

    // The alignments are checked before anything is measured with them.
    TAlignmentVert V1 = taCenterVert, V2 = taCenterVert;
    THorz A1 = hLeft, A2 = hLeft;
    if (C1) {
        A1 = HorzOf(C1, "201203291044");
        V1 = VertOf(C1, "201203291253");
    }
    if (C2) {
        A2 = HorzOf(C2, "201203290850");
        V2 = VertOf(C2, "201203290851");
    }

    // Step 2: measuring.
    TRect R1 = RX, R2 = RX;
    // A missing caption measures as an empty rectangle, so its width and height enter the formulas
    // below as 0.
    TRect N1 = C1 ? C1->NeededRectFor(RX) : TRect();
    const TRect N2 = C2 ? C2->NeededRectFor(RX) : TRect();
    int H1 = N1.Height();
    const int W1 = N1.Width(), W2 = N2.Width(), H2 = N2.Height();
    const int RW = RX.Width(), RH = RX.Height();

    // Step 3: collision.
    bool Collide = false;
    // Equal vertical alignments count as a collision whatever the height. Otherwise two captions
    // of height 12 at opposite edges need 12 + 12 + 2 = 26, and with one of them centred 12 + 2 *
    // 12 + 2 = 38, since the centred one needs the other's height free on both sides.
    if (C1 && C2) {
        const bool Centre1 = V1 == taCenterVert, Centre2 = V2 == taCenterVert;
        Collide = V1 == V2 || (!Centre1 && !Centre2 && RH < H1 + H2 + GAP) ||
                  (Centre1 && RH < H1 + 2 * H2 + GAP) || (Centre2 && RH < 2 * H1 + H2 + GAP);
    }

    // Step 4: horizontal placement of caption 2 (and of a caption 1 that collides with it).
    TArrangement Arr = arIndependent;
    NewWidth = 0;
    NewHeight = 0;
    if (!C2) {
        // An absent caption 2 gets an empty rectangle just past the bottom right corner of RX.
        R2 = Bounds(RX.Right + 2, RX.Bottom + 2, 0, 0);
    } else {
        if (Collide) {
            // Captions that collide vertically may still stay independent if they clear each other
            // sideways. With caption 2 at the left, 25 wide, and caption 1 centred, 40 wide, 40 +
            // 2 * 25 + 4 = 94 is enough; in less room they become arLeft21.
            switch (A2) {
            case hLeft:
                if (A1 == hLeft)
                    Arr = arLeft12;
                else if (A1 == hRight ? RW < W1 + W2 + GAP : RW < W1 + 2 * W2 + 2 * GAP)
                    Arr = arLeft21;
                break;
            case hRight:
                if (A1 == hRight || (A1 == hCenter ? RW < W1 + 2 * W2 + 2 * GAP : RW < W1 + W2 + GAP))
                    Arr = arRight12;
                break;
            case hCenter:
                // Two captions centred both ways go one above the other; centred ones sharing the
                // top or bottom edge go side by side.
                if (A1 == hCenter)
                    Arr = (V1 == taCenterVert && V2 == taCenterVert) ? arStacked : arCentered12;
                else if (RW < 2 * W1 + W2 + 2 * GAP)
                    Arr = A1 == hLeft ? arLeft12 : arRight21;
                break;
            }
        }
        switch (Arr) {
        case arLeft12:
            // In a narrow RX caption 2 keeps its width and caption 1 gives way. With RX from 0 to
            // 100 and widths 80 and 40, caption 2 takes 60 to 100 and caption 1 gets -22 to 58,
            // which ClampH cuts to 0 to 58.
            R2.Right = std::min(RX.Right, RX.Left + W1 + W2 + GAP);
            R2.Left = R2.Right - W2;
            SetH(R1, R2.Left - GAP - W1, R2.Left - GAP);
            break;
        case arLeft21:
            SetH(R2, RX.Left, RX.Left + W2);
            SetH(R1, R2.Right + GAP, R2.Right + GAP + W1);
            break;
        case arRight12:
            SetH(R2, RX.Right - W2, RX.Right);
            SetH(R1, R2.Left - GAP - W1, R2.Left - GAP);
            break;
        case arRight21:
            R2.Left = std::max(RX.Left, RX.Right - W1 - W2 - GAP);
            R2.Right = R2.Left + W2;
            SetH(R1, R2.Right + GAP, R2.Right + GAP + W1);
            break;
        case arCentered12:
            // The pair is centred as one block: widths 30 and 20 in 0 to 100 give 24 to 54 and 56
            // to 76. The min holds the block at the right edge when the room is smaller than the
            // pair.
            R2.Right = std::min(RX.Right, RX.Right - (RW - W1 - W2 - GAP) / 2);
            R2.Left = R2.Right - W2;
            SetH(R1, R2.Left - GAP - W1, R2.Left - GAP);
            break;
        case arStacked:
            // These two may overlap horizontally, as step 6 separates them vertically.
            SetH(R2, RX.Left + (RW - W2) / 2, RX.Left + (RW - W2) / 2 + W2);
            SetH(R1, RX.Left + (RW - W1) / 2, RX.Left + (RW - W1) / 2 + W1);
            break;
        case arIndependent:
            switch (A2) {
            case hLeft: SetH(R2, RX.Left, RX.Left + W2); break;
            case hRight: SetH(R2, RX.Right - W2, RX.Right); break;
            case hCenter: SetH(R2, RX.Left + (RW - W2) / 2, RX.Left + (RW - W2) / 2 + W2); break;
            }
            break;
        }
        ClampH(R2, RX);
        // Clamping comes before the width is taken, so the result is the width of the cut
        // rectangles. For a pair it runs from outer edge to outer edge and includes the gap.
        if (Arr == arIndependent) {
            NewWidth = R2.Width();
        } else {
            ClampH(R1, RX);
            switch (Arr) {
            case arLeft12:
            case arRight12:
            case arCentered12: NewWidth = R2.Right - R1.Left; break;
            case arLeft21:
            case arRight21: NewWidth = R1.Right - R2.Left; break;
            case arStacked: NewWidth = std::max(R1.Width(), R2.Width()); break;
            default:
                InternalError(A2 == hLeft ? "201204030814" : A2 == hRight ? "201204030834" : "201103040817");
            }
        }
    }

    // Step 5: horizontal placement of an independent caption 1.
    if (Arr == arIndependent && C1) {
        switch (A1) {
        case hLeft: SetH(R1, RX.Left, RX.Left + W1); break;
        case hRight: SetH(R1, RX.Right - W1, RX.Right); break;
        case hCenter: SetH(R1, RX.Left + (RW - W1) / 2, RX.Left + (RW - W1) / 2 + W1); break;
        }
        ClampH(R1, RX);
        const int w = R1.Width();
        // On a shared row the width mirrors the collision test: caption 1 centred, 40 wide, beside
        // a 25 wide caption 2 gives 2 * (25 + 2) + 40 = 94, the least width at which they stay
        // independent. On different rows the wider one decides.
        if (!C2)
            NewWidth = w;
        else if (A1 == hCenter)
            NewWidth = A2 == hCenter ? std::max(NewWidth, w)
                       : V1 == V2    ? 2 * (NewWidth + GAP) + w
                                     : std::max(NewWidth, w);
        else if (V1 == V2)
            NewWidth = A2 == hCenter ? NewWidth + 2 * (w + GAP) : NewWidth + w + GAP;
        else
            NewWidth = std::max(NewWidth, w);
    }

    // Step 6: vertical placement of caption 2 (with caption 1 when stacked).
    if (C2) {
        if (Arr == arStacked) {
            if (V2 == taTopJustify)
                InternalError("201204030804");
            if (V2 == taBottomJustify)
                InternalError("201204030806");
            // Caption 1 is measured again in its clamped rectangle, since the height it needs can
            // differ there.
            N1 = C1->NeededRectFor(R1);
            H1 = N1.Height();
            // Short of room, caption 2 has priority: it keeps its height at the bottom and caption
            // 1 gets the rest, and if even caption 2 does not fit, both take the whole height.
            // With room to spare the block is centred: heights 12 and 12 in 40 give 7 to 19 and 21
            // to 33.
            if (RH < H2) {
                SetV(R1, RX.Top, RX.Bottom);
                SetV(R2, RX.Top, RX.Bottom);
            } else if (RH < H1 + H2 + GAP) {
                SetV(R2, RX.Bottom - H2, RX.Bottom);
                SetV(R1, RX.Top, R2.Top - GAP);
            } else {
                R1.Top = RX.Top + (RH - H2 - H1 - GAP) / 2;
                R1.Bottom = R1.Top + H1;
                SetV(R2, R1.Bottom + GAP, R1.Bottom + GAP + H2);
            }
            ClampV(R1, RX);
            ClampV(R2, RX);
            // This is the full need even if the rectangles were cut, unlike the other
            // arrangements, which report clamped heights.
            NewHeight = H1 + H2 + GAP;
        } else {
            switch (V2) {
            case taTopJustify: SetV(R2, RX.Top, RX.Top + H2); break;
            case taBottomJustify: SetV(R2, RX.Bottom - H2, RX.Bottom); break;
            case taCenterVert: SetV(R2, RX.Top + (RH - H2) / 2, RX.Top + (RH - H2) / 2 + H2); break;
            }
            ClampV(R2, RX);
            NewHeight = R2.Height();
        }
    }

    // Step 7: vertical placement of caption 1.
    if (C1 && Arr != arStacked) {
        // Pairing may have narrowed caption 1, so the height from step 2 no longer applies.
        if (Arr != arIndependent) {
            N1 = C1->NeededRectFor(R1);
            H1 = N1.Height();
        }
        switch (V1) {
        case taTopJustify: SetV(R1, RX.Top, RX.Top + H1); break;
        case taBottomJustify: SetV(R1, RX.Bottom - H1, RX.Bottom); break;
        case taCenterVert: SetV(R1, RX.Top + (RH - H1) / 2, RX.Top + (RH - H1) / 2 + H1); break;
        }
        ClampV(R1, RX);
        const int h = R1.Height();
        // Two heights of 12 give 12 on one row, 26 at opposite edges and 38 with one centred,
        // matching the limits of the collision test.
        if (!C2)
            NewHeight = h;
        else if (V1 == V2)
            NewHeight = std::max(NewHeight, h);
        else if (V1 != taCenterVert && V2 != taCenterVert)
            NewHeight = NewHeight + h + GAP;
        // One centred beside one at an edge: room for the centred one to stay centred clear of
        // the other, which is where the collision test says they just fit.
        else if (V1 == taCenterVert)
            NewHeight = h + 2 * NewHeight + GAP;
        else
            NewHeight = 2 * h + NewHeight + GAP;
    }

    FControlCaptionRect1 = C1 ? R1 : TRect();
    FControlCaptionRect2 = R2;
}

// Leaves the wanted size in FControlNewWidth and FControlNewHeight and returns whether it differs
// from the actual one.
bool TZpStyleComponent::AutosizeNeeded()
{
    PrepareAllRegions(true);
    // This test must follow the layout call, which may itself have set the type to asNone. On this
    // exit the new sizes are still the calculated ones.
    if (FControlAutoSizeType == asNone)
        return false;
    const bool Horz = FControlAutoSizeType == asHorizontal || FControlAutoSizeType == asBoth;
    const bool Vert = FControlAutoSizeType == asVertical || FControlAutoSizeType == asBoth;
    // An axis that does not size itself gets its actual size back, so it can neither change nor
    // make the result true.
    if (!(Horz && FControlAlign != alTop && FControlAlign != alBottom))
        FControlNewWidth = FControlActualWidth;
    if (!(Vert && FControlAlign != alLeft && FControlAlign != alRight))
        FControlNewHeight = FControlActualHeight;
    return FControlNewWidth != FControlActualWidth || FControlNewHeight != FControlActualHeight;
}

// Runs the whole layout, so it also replaces the icon positions and caption rectangles. For a
// self-sizing control those may reach past the current client area.
int TZpStyleComponent::GetMinimalSXWithCaptionsAndIcons()
{
    PrepareAllRegions(true);
    return FControlNewWidth;
}

int TZpStyleComponent::GetMinimalSYWithCaptionsAndIcons()
{
    PrepareAllRegions(true);
    return FControlNewHeight;
}
