/*
 * Holds small helpers for the visual controls: four outline values that redraw their control,
 * comparison of variants, string cutting, and the placement of panels and windows on the monitors.
 * Placement works on plain rectangles: GetMonitorWorkAreas collects the usable areas, and
 * MCalcDropDownPanelRect and MUpdatePositionForWindowIn calculate from the list they are given.
 * The functions that take a control or window gather that list and then apply the result.
 * Calculations run in 64-bit boxes and are clamped to int at the end.
 */
#include "package/visual/ZpUDef.h"

#include "package/visual/ZpCoreInterfaceFramework.h"
#include "platform/Controls.h"


#include <algorithm>
#include <climits>
#include <cstdint>

// ---- TShiftOutline ----

TShiftOutline::TShiftOutline(TControl *Control) : FControl(Control) {}

TShiftOutline::~TShiftOutline() = default;

// An index outside 0 to 3 or an unchanged value is ignored without a redraw.
void TShiftOutline::SetValues(int Index, int NewValue)
{
    if (Index < 0 || Index > 3 || FValues[Index] == NewValue)
        return;
    FValues[Index] = NewValue;
    Invalidate();
}

void TShiftOutline::Invalidate()
{
    if (FControl)
        FControl->Invalidate();
}

// Copies the four values at once, so the destination redraws once instead of once per value; any
// other type of destination is left to the base class.
void TShiftOutline::AssignTo(TPersistent *Dest)
{
    if (auto *d = dynamic_cast<TShiftOutline *>(Dest)) {
        std::copy(std::begin(FValues), std::end(FValues), std::begin(d->FValues));
        d->Invalidate();
        return;
    }
    TPersistent::AssignTo(Dest);
}

// ---- values and strings ----

namespace {

bool IsText(const Variant &v)
{
    const TVarType t = v.VarType();
    return t == varString || t == varUString;
}

} // namespace

// Empty and null equal just their own kind, so empty is not the same as null. If either side is
// text, both are compared as strings.
bool ZpVarSameValue(const Variant &A, const Variant &B)
{
    if (A.IsEmpty() || B.IsEmpty() || A.IsNull() || B.IsNull())
        return A.VarType() == B.VarType();
    if (IsText(A) || IsText(B))
        return A.AsString() == B.AsString();
    return A == B;
}

// Follows the same three steps as ZpVarSameValue, but gives an order as well. Empty and null have
// none and yield vrNotEqual when the kinds differ.
TVariantRelationship ZpVarCompareValue(const Variant &A, const Variant &B)
{
    if (A.IsEmpty() || B.IsEmpty() || A.IsNull() || B.IsNull())
        return A.VarType() == B.VarType() ? vrEqual : vrNotEqual;
    if (IsText(A) || IsText(B)) {
        const int c = QString::compare(A.AsString(), B.AsString(), Qt::CaseSensitive);
        return c == 0 ? vrEqual : (c < 0 ? vrLessThan : vrGreaterThan);
    }
    if (A == B)
        return vrEqual;
    return A < B ? vrLessThan : vrGreaterThan;
}

// vrNotEqual also becomes -1, whichever side is empty or null, so the sign gives an order just for
// real values.
int ZpVarCompareValueAsInt(const Variant &A, const Variant &B)
{
    switch (ZpVarCompareValue(A, B)) {
    case vrEqual:
        return 0;
    case vrGreaterThan:
        return 1;
    default:
        return -1;
    }
}

// Splits at the first space outside quotes: "a b" c gives a b and c. A doubled quote stands for
// one literal quote, and an unclosed one runs to the end. One space is consumed, so a second one
// starts sEnd. sEnd may be the same string as sSource, but sFirst may not, as it is written before
// the rest is cut off.
void GetFirstParam(const QString &sSource, QString &sFirst, QString &sEnd, QChar QuoteChar)
{
    QString first;
    bool inQuotes = false;
    const int n = int(sSource.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = sSource.at(i);
        if (c == u' ' && !inQuotes) {
            sFirst = first;
            sEnd = sSource.mid(i + 1);
            return;
        }
        if (c == QuoteChar) {
            if (i + 1 < n && sSource.at(i + 1) == QuoteChar) {
                first += QuoteChar;
                ++i;
            } else {
                inQuotes = !inQuotes;
            }
            continue;
        }
        first += c;
    }
    sFirst = first;
    sEnd.clear();
}

// Counts bytes, not characters: é counts as 2.
int LengthInUTF8(const QString &s)
{
    return int(s.toUtf8().size());
}

// Doubled ampersands go too: A&&B becomes AB.
QString StrWithoutAnd(const QString &s)
{
    QString r = s;
    r.remove(u'&');
    return r;
}

// ---- placement ----

namespace {

using i64 = std::int64_t;
// An edge at or beyond this value counts as open: fitting neither pulls it in nor moves it.
constexpr i64 OpenEdge = 1000000;

// Wide enough for edges near INT_MAX to be added and subtracted without overflow.
struct Box
{
    i64 L = 0, T = 0, R = 0, B = 0;
};

Box ToBox(const TRect &r)
{
    return {r.Left, r.Top, r.Right, r.Bottom};
}

int Clamp32(i64 v)
{
    return int(std::clamp<i64>(v, INT_MIN, INT_MAX));
}

TRect FromBox(const Box &b)
{
    return {Clamp32(b.L), Clamp32(b.T), Clamp32(b.R), Clamp32(b.B)};
}

// Rectangles that merely touch have no overlap and give 0.
i64 IntersectArea(const Box &a, const Box &b)
{
    const i64 w = std::min(a.R, b.R) - std::max(a.L, b.L);
    const i64 h = std::min(a.B, b.B) - std::max(a.T, b.T);
    return (w > 0 && h > 0) ? w * h : 0;
}

// Index of the work area with the largest positive overlap, the last one winning only when
// strictly larger; -1 when none overlaps.
int BestMonitor(const std::vector<TRect> &areas, const Box &r)
{
    int best = -1;
    i64 bestArea = 0;
    // Walking from the end with a strict test lets the higher index win when two areas overlap
    // equally.
    for (int i = int(areas.size()) - 1; i >= 0; --i) {
        const i64 a = IntersectArea(ToBox(areas[size_t(i)]), r);
        if (a > bestArea) {
            bestArea = a;
            best = i;
        }
    }
    return best;
}

// Squared distance between two rectangles (0 when they touch or overlap).
i64 Distance2(const Box &a, const Box &b)
{
    // Gaps of 3 across and 4 down give 25; the root is not needed to find the nearest.
    const i64 dx = std::max<i64>({0, b.L - a.R, a.L - b.R});
    const i64 dy = std::max<i64>({0, b.T - a.B, a.T - b.B});
    return dx * dx + dy * dy;
}

} // namespace

std::vector<TRect> GetMonitorWorkAreas()
{
    std::vector<TRect> areas;
    const int n = GetScreenMonitorCount();
    for (int i = 0; i < n; ++i)
        if (TMonitor *m = GetScreenMonitor(i))
            areas.push_back(m->WorkareaRect());
    return areas;
}

// The size callback runs twice, before the side is chosen and after the panel is placed, so the
// panel size is read again each time. FDroppingToBottom returns the chosen side. Without
// ClientToScreen the client coordinates are used as they are.
TRect MCalcDropDownPanelRect(const std::vector<TRect> &WorkAreas,
    const std::function<QSize()> &GetPanelSize, int SubComponentWidth, int SubComponentHeight,
    int ClientWidth, int ClientHeight, const TClientToScreenProc &ClientToScreen,
    const TDoUpdateDDPSizeProc &DoUpdateDDPSize, bool &FDroppingToBottom, int DropDownIndent)
{
    if (DoUpdateDDPSize)
        DoUpdateDDPSize(true, true);
    const QSize size = GetPanelSize();
    const i64 w = size.width(), h = size.height();

    // The panel touches the sub-component, which is centred in the client area: with a client
    // height of 24, a sub-component of 20 and a panel of 100, above runs from -98 to 2 and below
    // starts at 22.
    i64 top = (ClientHeight - SubComponentHeight) / 2 - h;
    i64 bottom = ClientHeight + (SubComponentHeight - ClientHeight) / 2;
    i64 left = (ClientWidth - SubComponentWidth) / 2 + DropDownIndent;
    TPoint sub(0, 0);
    if (ClientToScreen) {
        top = ClientToScreen(TPoint(0, int(top))).Y;
        bottom = ClientToScreen(TPoint(0, int(bottom))).Y;
        left = ClientToScreen(TPoint(int(left), 0)).X;
        sub = ClientToScreen(TPoint(0, 0));
    }

    const i64 target = w * h;
    const Box above{left, top, left + w, top + h};
    const Box below{left, bottom, left + w, bottom + h};
    i64 visAbove = 0, visBelow = 0, subVisible = 0;
    // At least one pixel each way, so that a component without size can still be found on a work
    // area.
    const Box subBox{sub.X, sub.Y, i64(sub.X) + std::max(1, SubComponentWidth),
        i64(sub.Y) + std::max(1, SubComponentHeight)};
    for (const TRect &wa : WorkAreas) {
        visAbove += IntersectArea(ToBox(wa), above);
        visBelow += IntersectArea(ToBox(wa), below);
        subVisible = std::max(subVisible, IntersectArea(ToBox(wa), subBox));
    }

    // Below wins if the whole panel is visible there, then above; if neither holds it all, the
    // side showing more wins and a tie goes below. Visible parts are summed over the work areas,
    // so a panel spanning two can still count as whole.
    if (visBelow >= target)
        FDroppingToBottom = true;
    else if (visAbove >= target)
        FDroppingToBottom = false;
    else
        FDroppingToBottom = !(visAbove > visBelow);
    Box r = FDroppingToBottom ? below : above;

    if (!WorkAreas.empty()) {
        int m = BestMonitor(WorkAreas, r);
        // With the panel off all work areas, the one nearest to the sub-component is taken.
        if (m < 0) {
            i64 bestD = -1;
            for (int i = 0; i < int(WorkAreas.size()); ++i) {
                const i64 d = Distance2(ToBox(WorkAreas[size_t(i)]), subBox);
                if (bestD < 0 || d < bestD) {
                    bestD = d;
                    m = i;
                }
            }
        }
        const Box wa = ToBox(WorkAreas[size_t(m)]);
        // A panel as wide as the work area or wider is not shifted sideways. Otherwise 1800 to
        // 2000 in an area of 0 to 1920 moves by -80.
        const bool fits = (r.R - r.L) < (wa.R - wa.L);
        i64 dx = 0;
        if (fits && r.L < wa.L)
            dx = wa.L - r.L;
        else if (r.R >= wa.R && fits)
            dx = wa.R - r.R;
        r.L += dx;
        r.R += dx;
        // Vertical shifting is left for a sub-component that no work area shows; otherwise it
        // would push the panel over the component it belongs to.
        if (subVisible == 0) {
            i64 dy = 0;
            if (r.T < wa.T)
                dy = wa.T - r.T;
            else if (r.B >= wa.B)
                dy = wa.B - r.B;
            r.T += dy;
            r.B += dy;
        }
    }

    const i64 oldH = GetPanelSize().height();
    if (DoUpdateDDPSize)
        DoUpdateDDPSize(true, false);
    const QSize fin = GetPanelSize();
    r.R = r.L + fin.width();
    r.B = r.T + fin.height();
    // Above the component the bottom edge must stay put: if the panel shrinks from 100 to 80, it
    // moves down by 20.
    if (!FDroppingToBottom) {
        const i64 d = oldH - fin.height();
        r.T += d;
        r.B += d;
    }
    return FromBox(r);
}

void MUpdateDropDownPanelSizeAndPosition(TControl *DropDownPanel, int DropDownWidth, int DropDownHeight,
    int SubComponentWidth, int SubComponentHeight, int ClientWidth, int ClientHeight,
    const TClientToScreenProc &ClientToScreen, const TDoUpdateDDPSizeProc &DoUpdateDDPSize,
    bool &FDroppingToBottom, int DropDownIndent)
{
    if (!DropDownPanel)
        return;
    // The size is set first because the calculation reads it live from the panel, and the callback
    // may change it in between.
    DropDownPanel->SetWidth(DropDownWidth);
    DropDownPanel->SetHeight(DropDownHeight);
    const TRect r = MCalcDropDownPanelRect(
        GetMonitorWorkAreas(), [DropDownPanel] { return QSize(DropDownPanel->Width(), DropDownPanel->Height()); },
        SubComponentWidth, SubComponentHeight, ClientWidth, ClientHeight, ClientToScreen, DoUpdateDDPSize,
        FDroppingToBottom, DropDownIndent);
    DropDownPanel->SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

// Returns false and leaves WinRect alone when it overlaps no work area.
bool MUpdatePositionForWindowIn(const std::vector<TRect> &WorkAreas, bool CanUpdateSize,
    TRect &WinRect)
{
    Box r = ToBox(WinRect);
    Box search = r;
    // INT_MAX marks an open edge. One pixel stands in for it in the search, so the starting corner
    // picks the monitor instead of the huge area.
    if (WinRect.Right == INT_MAX)
        search.R = search.L + 1;
    if (WinRect.Bottom == INT_MAX)
        search.B = search.T + 1;
    const int m = BestMonitor(WorkAreas, search);
    if (m < 0)
        return false;
    const Box wa = ToBox(WorkAreas[size_t(m)]);

    // One axis at a time: lo/hi are left/right or top/bottom.
    auto fit = [CanUpdateSize](i64 &lo, i64 &hi, i64 waLo, i64 waHi) {
        // The far edge is pulled in first, then the near edge is restored, so an oversized window
        // keeps its start visible. In 0 to 1000, 900 to 1100 becomes 800 to 1000, while 0 to 1200
        // returns to 0 to 1200 and is cut to 1000 just with CanUpdateSize.
        if (hi > waHi) {
            lo -= hi - waHi;
            if (hi < OpenEdge)
                hi = waHi;
        }
        if (lo < waLo) {
            const i64 d = waLo - lo;
            lo += d;
            if (hi < OpenEdge)
                hi += d;
        }
        if (CanUpdateSize && hi > waHi && hi < OpenEdge)
            hi = waHi;
    };
    fit(r.L, r.R, wa.L, wa.R);
    fit(r.T, r.B, wa.T, wa.B);
    WinRect = FromBox(r);
    return true;
}

bool MUpdatePositionForWindow(bool CanUpdateSize, TRect &WinRect)
{
    return MUpdatePositionForWindowIn(GetMonitorWorkAreas(), CanUpdateSize, WinRect);
}

// Resizing is not allowed here, so a window too large for its work area keeps its size; one that
// overlaps no work area is not moved at all.
void MUpdateWindowPosition(TWinControl *Window, const TRect &WinRect)
{
    if (!Window)
        return;
    TRect r = WinRect;
    if (MUpdatePositionForWindow(false, r))
        Window->SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}
