// The timetable view's questions to its layout: what lies under a point, where an element lies,
// and the item hint with its two-column layout.
#include "package/timetable/RozvrhView.h"

#include "package/visual/ZpCoreInterfaceFramework.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

// ---------------------------------------------------------------------------------------------
// Point detection

void TRozvrhView::DetectPointPosition(const TPoint &P)
{
    // Both coordinate searches, the general one and the direct one, are filled through this
    // helper, so they follow the same merging rule.
    auto Record = [this](TRozvrhFocusCoordinatesSearch &Search, const TRozvrhFocusCoordinates &C) {
        UpdateFocSearchPartsWithNoValue(Search, C);
    };
    // Position is captured by value because the returned callback runs only later, inside the
    // walk. An area callback notes where the point lies and leaves the coordinates alone.
    auto Area = [this](TPointPosition Position) {
        return [this, Position](TCanvas *, TRozvrhOrientation, const TRect &) { FDetectedPointPosition.Include(Position); };
    };
    // A button's coordinates are kept even without a direct hit, but its position flag and the
    // direct search are filled only when DirectHit is set. HandleMouseDown relies on this split:
    // header clicks read the direct search, clicks in the data read the general one.
    auto Button = [this, Record](TPointPosition Position) {
        return [this, Position, Record](TCanvas *, TRozvrhOrientation, const TRect &, const TRect &, const QString &,
                   const QString &, bool, TTextOrientation, const TRozvrhFocusCoordinates &C, bool DirectHit) {
            Record(FDetectedPointCoordinates, C);
            if (DirectHit) {
                FDetectedPointPosition.Include(Position);
                Record(FDirectDetectedPointCoordinates, C);
            }
        };
    };
    // One point can lie on a vertical and a horizontal separator at once, so each orientation
    // keeps its own rectangle. HandleMouseDown later picks the one that fits the separator's
    // orientation to find which half was hit.
    auto Separator = [this, Record](TPointPosition Position) {
        return [this, Position, Record](TCanvas *, TRozvrhOrientation Orientation, TColor, const TRect &R,
                   const TRect &, bool, const TRozvrhFocusCoordinates &C) {
            FDetectedPointPosition.Include(Position);
            Record(FDetectedPointCoordinates, C);
            if (Orientation == roVertical)
                FDetectedVSeparatorRect = R;
            else
                FDetectedHSeparatorRect = R;
            // The time box separator writes to the same rectangle as the ruler below. If both are
            // reported for one point, the later report stays.
            if (Position == ppTimeBoxSeparator)
                FDetectedRect = R;
        };
    };
    TIteratorEventProcRec Procs;
    Procs.UnusedWeekHeaderArea = Area(ppWeekHeader);
    Procs.UnusedDayHeaderArea = Area(ppDayHeader);
    Procs.UnusedSuperGroupHeaderArea = Area(ppSuperGroupHeader);
    Procs.UnusedGroupHeaderArea = Area(ppGroupHeader);
    Procs.HeaderConnerArea = Area(ppHeaderConner);
    Procs.DataArea = Area(ppDataArea);
    Procs.UnusedDataArea = Area(ppUnusedDataArea);
    Procs.UnusedHeaderArea = Area(ppUnusedHeaderArea);
    Procs.WeekHeaderButtonArea = Button(ppWeekHeaderButton);
    Procs.DayHeaderButtonArea = Button(ppDayHeaderButton);
    Procs.SuperGroupHeaderButtonArea = Button(ppSuperGroupHeaderButton);
    Procs.GroupHeaderButtonArea = Button(ppGroupHeaderButton);
    Procs.TimeBoxNumButtonArea = Button(ppTimeBoxNumButton);
    Procs.TimeBoxTimeButtonArea = Button(ppTimeBoxTimeButton);
    Procs.TimeRullerHeaderArea = Button(ppTimeRullerHeader);
    Procs.TimeLineHeaderArea = Button(ppTimeLineHeader);
    Procs.WeekSeparatorArea = Separator(ppWeekSeparator);
    Procs.DaySeparatorArea = Separator(ppDaySeparator);
    Procs.SuperGroupSeparatorArea = Separator(ppSuperGroupSeparator);
    Procs.GroupSeparatorArea = Separator(ppGroupSeparator);
    Procs.TimeBoxSeparatorArea = Separator(ppTimeBoxSeparator);
    // The ruler's rectangle is kept because HandleMouseDown turns a click into a time by measuring
    // from its left or bottom edge.
    Procs.TimeRullerArea = [this, Record](TCanvas *, TRozvrhOrientation, const TRect &R,
                               const TRozvrhFocusCoordinates &C) {
        FDetectedPointPosition.Include(ppTimeRuller);
        Record(FDetectedPointCoordinates, C);
        FDetectedRect = R;
    };
    Procs.LineArea = [this, Record](TCanvas *, TRozvrhOrientation, const TRect &, const TRect &, bool,
                         const TRozvrhFocusCoordinates &C) {
        FDetectedPointPosition.Include(ppLine);
        Record(FDetectedPointCoordinates, C);
    };
    // Each reported item overwrites the previous one, so when several are reported for the point,
    // the last one is the detected item.
    Procs.ItemArea = [this, Record](TCanvas *, TRozvrhOrientation, const TRect &, const TRect &ItemRect,
                         const TRect &, const TRect &, TRozvrhDataItem *Item, const TRozvrhFocusCoordinates &C) {
        FDetectedPointPosition.Include(ppItem);
        Record(FDetectedPointCoordinates, C);
        FDetectedItemRect = ItemRect;
        FDetectedItem = Item;
    };
    // The point becomes a rectangle of one pixel: P = (40, 25) gives (40, 25, 41, 26). The
    // callbacks do not compare coordinates themselves; they take each report of the walk as a hit.
    ClientAreaIterator(aifDetectPointPosition, Canvas(), TPoint(0, 0), TRect(P.X, P.Y, P.X + 1, P.Y + 1), Procs);
}

// ---------------------------------------------------------------------------------------------
// Rectangle detection

bool TRozvrhView::RectDetCanAssignX(TRozvrhOrientation ButtonOrientation, bool DirectHit, bool HeaderType) const
{
    // The first accepted report fixes the axis, and later ones cannot overwrite it. The order in
    // which the walk reports elements therefore decides which of several matching rectangles
    // supplies the sides.
    if (FRectDetDetectedRectXAssigned)
        return false;
    // Items pass HeaderType as false and skip the orientation test, so an item's rectangle may
    // supply both axes.
    if (!HeaderType)
        return true;
    // A horizontal element may give its X sides for header and data requests alike. A vertical one
    // gives them only for rdtAny, or for rdtHeader when it was hit directly. With rdtData it is
    // refused and the axis stays open for a later report.
    switch (FRectDetTypeX) {
    case rdtAny: return true;
    case rdtHeader: return DirectHit || ButtonOrientation == roHorizontal;
    case rdtData: return ButtonOrientation == roHorizontal;
    }
    return false;
}

bool TRozvrhView::RectDetCanAssignY(TRozvrhOrientation ButtonOrientation, bool DirectHit, bool HeaderType) const
{
    // The Y axis has its own flag, so it can be filled by a different element than X.
    if (FRectDetDetectedRectYAssigned)
        return false;
    if (!HeaderType)
        return true;
    // This mirrors the X rule with the orientations swapped: here it is the vertical elements that
    // give their sides to a data request.
    switch (FRectDetTypeY) {
    case rdtAny: return true;
    case rdtHeader: return DirectHit || ButtonOrientation == roVertical;
    case rdtData: return ButtonOrientation == roVertical;
    }
    return false;
}

namespace {

constexpr unsigned ModeBit(TRectDetMode M)
{
    // Each mode takes one bit, so a mode's value must stay below the number of bits in unsigned.
    return 1u << unsigned(M);
}

constexpr unsigned Modes(std::initializer_list<TRectDetMode> List)
{
    unsigned Bits = 0;
    for (TRectDetMode M : List)
        Bits |= ModeBit(M);
    return Bits;
}

// A level's own mode and every "To" mode from FirstTo down to the cell.
constexpr unsigned OwnAndTo(TRectDetMode Own, TRectDetMode FirstTo)
{
    // The loop counts through enumerator values, so it depends on the "To" modes being declared in
    // a row, from the widest level down to rdmToCell. A mode inserted between them would be
    // answered by these levels as well.
    unsigned Bits = ModeBit(Own);
    for (int M = FirstTo; M <= rdmToCell; ++M)
        Bits |= ModeBit(TRectDetMode(M));
    return Bits;
}

} // namespace

void TRozvrhView::RectDetAssign(
    const TRect &R, unsigned ModeBits, TRozvrhOrientation Orientation, bool DirectHit, bool HeaderType)
{
    // Each axis is checked against its own mode, so one rectangle may supply both axes, one or
    // neither. A day button can give X for rdmDay while Y waits for a line.
    if ((ModeBits & ModeBit(FRectDetModeX)) && RectDetCanAssignX(Orientation, DirectHit, HeaderType)) {
        FRectDetDetectedRect.Left = R.Left;
        FRectDetDetectedRect.Right = R.Right;
        FRectDetDetectedRectXAssigned = true;
    }
    if ((ModeBits & ModeBit(FRectDetModeY)) && RectDetCanAssignY(Orientation, DirectHit, HeaderType)) {
        FRectDetDetectedRect.Top = R.Top;
        FRectDetDetectedRect.Bottom = R.Bottom;
        FRectDetDetectedRectYAssigned = true;
    }
}

TRect TRozvrhView::GetDefinedRect(TRectDetMode ModeX, TRectDetMode ModeY, TRectDetType TypeX, TRectDetType TypeY,
    const TRozvrhFocusCoordinates &Coords, bool Offseted)
{
    // The request is stored in members first because RectDetAssign and the callbacks read it from
    // there during the walk.
    FRectDetCoord = Coords;
    FRectDetModeX = ModeX;
    FRectDetModeY = ModeY;
    FRectDetTypeX = TypeX;
    FRectDetTypeY = TypeY;
    // The reported coordinates equal the wanted ones down to Depth (1 week .. 4 group).
    auto Same = [this](const TRozvrhFocusCoordinates &C, int Depth) {
        const TRozvrhFocusCoordinates &K = FRectDetCoord;
        // Levels deeper than Depth are not compared. With Depth 2, week and day must agree, while
        // super group and group may differ.
        return C.WeekIdx == K.WeekIdx && (Depth < 2 || C.DayIdx == K.DayIdx) &&
               (Depth < 3 || C.SuperGroupIdx == K.SuperGroupIdx) && (Depth < 4 || C.GroupIdx == K.GroupIdx);
    };
    // The factory's arguments are captured by value because the callbacks run after it has
    // returned.
    auto HeaderButton = [this, Same](int Depth, unsigned ModeBits, bool WithBox) {
        return [this, Same, Depth, ModeBits, WithBox](TCanvas *, TRozvrhOrientation O, const TRect &R, const TRect &,
                   const QString &, const QString &, bool, TTextOrientation, const TRozvrhFocusCoordinates &C,
                   bool DirectHit) {
            if (!Same(C, Depth))
                return;
            // Same stops at the group, so time box buttons also need their line and box compared.
            // Otherwise the first box of the group would match.
            if (WithBox && (C.TimeLineIdx != FRectDetCoord.TimeLineIdx || C.TimeBoxIdx != FRectDetCoord.TimeBoxIdx))
                return;
            RectDetAssign(R, ModeBits, O, DirectHit, true);
        };
    };
    TIteratorEventProcRec Procs;
    // A level answers its own mode and also the "To" modes of the levels below it. A request for
    // rdmToCell can thus be met by a week button if its orientation is accepted before anything
    // narrower is reported.
    Procs.WeekHeaderButtonArea = HeaderButton(1, OwnAndTo(rdmWeek, rdmToWeek), false);
    Procs.DayHeaderButtonArea = HeaderButton(2, OwnAndTo(rdmDay, rdmToDay), false);
    Procs.SuperGroupHeaderButtonArea = HeaderButton(3, OwnAndTo(rdmSuperGroup, rdmToSuperGroup), false);
    Procs.GroupHeaderButtonArea = HeaderButton(4, OwnAndTo(rdmGroup, rdmToGroup), false);
    // The two button rows of a time box differ only in the mode of their own: the number row
    // answers rdmTimeLine, the time row rdmTimeBox. Both answer the two "To" modes.
    Procs.TimeBoxNumButtonArea = HeaderButton(4, Modes({rdmTimeLine, rdmToTimeBox, rdmToCell}), true);
    Procs.TimeBoxTimeButtonArea = HeaderButton(4, Modes({rdmTimeBox, rdmToTimeBox, rdmToCell}), true);
    Procs.TimeRullerArea = [this, Same](TCanvas *, TRozvrhOrientation O, const TRect &R,
                               const TRozvrhFocusCoordinates &C) {
        // No box is compared here because the ruler stands for its whole time line. Passing
        // DirectHit as true lets it serve header requests on both axes, whatever its orientation.
        if (Same(C, 4) && C.TimeLineIdx == FRectDetCoord.TimeLineIdx)
            RectDetAssign(R, Modes({rdmTimeBox, rdmToTimeLine, rdmToTimeBox}), O, true, true);
    };
    Procs.LineArea = [this, Same](TCanvas *, TRozvrhOrientation O, const TRect &R, const TRect &, bool,
                         const TRozvrhFocusCoordinates &C) {
        // The orientation is reversed before the axis test. A line reported as vertical counts as
        // horizontal and so supplies X to a data request, while one reported as horizontal
        // supplies Y.
        if (Same(C, 4) && C.LineIdx == FRectDetCoord.LineIdx)
            RectDetAssign(R, Modes({rdmLine, rdmToLine, rdmToItem, rdmToCell}), ReverseOrientation(O), false, true);
    };
    // Only an item's own mode with an item index can meet an item: else the walk leaves them out.
    const unsigned ItemModes = Modes({rdmItem, rdmToItem});
    // It is enough that one axis asks for an item. The index -2 that the mouse handlers store in
    // ItemIdx fails the test, so such coordinates never install this callback.
    if (Coords.ItemIdx >= 0 && ((ItemModes & ModeBit(ModeX)) || (ItemModes & ModeBit(ModeY))))
        Procs.ItemArea = [this, Same, ItemModes](TCanvas *, TRozvrhOrientation O, const TRect &, const TRect &ItemRect,
                             const TRect &, const TRect &, TRozvrhDataItem *, const TRozvrhFocusCoordinates &C) {
            if (Same(C, 4) && C.LineIdx == FRectDetCoord.LineIdx && C.ItemIdx == FRectDetCoord.ItemIdx)
                RectDetAssign(ItemRect, ItemModes, O, false, false);
        };
    // Only the path to Coords can report a match: the rest of the content is only measured.
    const TRozvrhFocusCoordinates *const OuterPath = FRectDetPath;
    // The path points at the member copy made above, not at the caller's object. The previous path
    // is put back even when the walk throws, so an enclosing detection finds its own path again.
    FRectDetPath = &FRectDetCoord;
    // The rectangle spans nearly the whole int range instead of the window, so an element scrolled
    // out of view can be measured too.
    TryFinally([&] { ClientAreaIterator(aifRectDetection, Canvas(), TPoint(0, 0),
                         TRect(-2147483647, -2147483647, 2147483647, 2147483647), Procs); },
        [&] { FRectDetPath = OuterPath; });
    TRect R = FRectDetDetectedRect;
    if (!Offseted) {
        // Only the sides that were found move; a missing axis keeps its -1.
        if (FRectDetDetectedRectXAssigned) {
            // Reported rectangles include the scroll offset, and subtracting it gives content
            // coordinates. With FXOffset = -120, a left side at 30 becomes 150.
            R.Left -= FXOffset;
            R.Right -= FXOffset;
        }
        if (FRectDetDetectedRectYAssigned) {
            R.Top -= FYOffset;
            R.Bottom -= FYOffset;
        }
    }
    return R;
}

// ---------------------------------------------------------------------------------------------
// The item hint

bool TRozvrhView::CanShowHint(const TPoint &MousePos, TRect &HintShowRect, TRect &HintHoldRect, void *&ItemSubData)
{
    // The detection must come first, since the item, the position set and the coordinates used
    // below are its results.
    DetectPointPosition(MousePos);
    TRozvrhFocusCoordinates Coordinates = GetFocusCoordinates();
    // The focus supplies the parts that the detected coordinates leave without a value, so that
    // the rectangle search below gets a full set.
    UpdateFocByPartsWithValue(Coordinates, FDetectedPointCoordinates.Foc);
    TRozvrhDataItem *Item = FDetectedItem;
    // On this early return none of the output parameters has been written, so a caller may use
    // them only after true.
    if (!FDetectedPointPosition.Contains(ppItem) || !Item || !FItemSubData.Ok)
        return false;
    // The headers and info lines below are read from Item as this call leaves it.
    DataItemItemFirstConnected(Item);
    // The caller gets a pointer to the view's own member, not a copy. The next hint refills the
    // same lists, and HintPaintProc casts the pointer back to this type.
    ItemSubData = &FItemSubData;
    // Passing true keeps the scroll offset in the result, so the rectangle is in the same
    // coordinates as MousePos.
    HintHoldRect = GetDefinedRect(rdmItem, rdmItem, rdtData, rdtData, Coordinates, true);
    FItemSubData.Hdr->Assign(Item->HintHeaders());
    FItemSubData.Inf->Assign(Item->HintInfoLines());
    int SX = 0, SY = 0;
    // This pass only measures. Painting later runs the same function, so the size and the line
    // breaks agree as long as the canvas measures text alike.
    ProcForPaintHint(false, Canvas(), FItemSubData, SX, SY);
    HintShowRect = TRect(0, 0, SX, SY);
    return true;
}

void TRozvrhView::HintPaintProc(TCanvas *Canvas, void *ItemSubData)
{
    if (!ItemSubData)
        return;
    // The size is computed again while painting but is not needed here.
    int SX = 0, SY = 0;
    ProcForPaintHint(true, Canvas, *static_cast<TRozvrhItemSubData *>(ItemSubData), SX, SY);
}

namespace {

// Where the next word of S from Pos ends: up to and including the first tab, space, comma, full
// stop or semicolon, with the spaces and tabs after it.
int WordEnd(const QString &S, int Pos)
{
    // From position 0 of "Po, 8.00" the word ends at 4, after the comma and its space. The next
    // one ends at 6, after the full stop, and the last at 8. If Pos is already the length, it is
    // returned unchanged.
    const int N = int(S.size());
    int I = Pos;
    while (I < N) {
        const QChar C = S[I++];
        if (C == u'\t' || C == u' ' || C == u',' || C == u'.' || C == u';')
            break;
    }
    while (I < N && (S[I] == u' ' || S[I] == u'\t'))
        ++I;
    return I;
}

} // namespace

void TRozvrhView::ProcForPaintHint(bool Paint, TCanvas *Canvas, TRozvrhItemSubData &ItemSubData, int &sx, int &sy)
{
    sx = 0;
    sy = 0;
    if (!Canvas || !ItemSubData.Hdr || !ItemSubData.Inf)
        return;
    const TStringList &Hdr = *ItemSubData.Hdr;
    const TStringList &Inf = *ItemSubData.Inf;
    // Headers and info lines are paired by index, so surplus entries of the longer list are not
    // shown.
    const int N = std::min(Hdr.Count(), Inf.Count());
    const int HalfScreen = GetScreenWidth() / 2;
    TFont *Font = Canvas->Font();
    // Only the bold flag is changed; other styles of the font, such as italic, are kept in both
    // variants.
    const TFontStyles Plain = Font->Style() - TFontStyles{fsBold};
    const TFontStyles Bold = Font->Style() | TFontStyles{fsBold};

    // Metrics and widths depend on the style set at the time, so the headers must be measured
    // while bold is active.
    Font->SetStyle(Bold);
    TTextMetric BoldTM;
    Canvas->GetTextMetrics(BoldTM);
    const int BoldSpace = Canvas->TextWidth(QStringLiteral(" "));
    int HeaderWidth = 0;
    for (int I = 0; I < N; ++I)
        HeaderWidth = std::max(HeaderWidth, Canvas->TextWidth(Hdr[I]));

    Font->SetStyle(Plain);
    TTextMetric TM;
    Canvas->GetTextMetrics(TM);
    const int Space = std::max(BoldSpace, Canvas->TextWidth(QStringLiteral(" ")));
    const unsigned OldAlign = Canvas->TextAlign();
    // Y is a baseline from here on, which lines up a bold header with plain text even when their
    // ascents differ.
    Canvas->SetTextAlign(TA_BASELINE);

    const int MaxAscent = std::max(BoldTM.tmAscent, TM.tmAscent);
    const int MaxDescent = std::max(BoldTM.tmDescent, TM.tmDescent);
    const int MaxExtLeading = std::max(BoldTM.tmExternalLeading, TM.tmExternalLeading);
    int Y = MaxAscent + MaxExtLeading;
    int LastAscent = MaxAscent;
    const int RegularAdvance = TM.tmAscent + TM.tmDescent + TM.tmExternalLeading;
    // The width left for text is half the screen without the header column and three gaps. With a
    // 1920-pixel screen, Space 4 and headers of 80, it is 960 - 12 - 80 = 868.
    const int Avail = HalfScreen - 3 * Space - HeaderWidth;

    for (int I = 0; I < N; ++I) {
        Font->SetStyle(Bold);
        if (Paint)
            Canvas->TextOut(Space, Y, Hdr[I]);
        Font->SetStyle(Plain);
        const int X = 2 * Space + HeaderWidth;
        // Character 1 forces a new line. One empty piece at the end is dropped, so a closing
        // separator adds no blank line, while a wholly empty text keeps its single line beside the
        // header.
        QStringList Segments = Inf[I].split(QChar(1));
        if (Segments.size() > 1 && Segments.back().isEmpty())
            Segments.removeLast();
        // The first line of each entry shares its row with the bold header and so advances by the
        // larger metrics. Its further lines use RegularAdvance.
        int Advance = MaxAscent + MaxDescent + MaxExtLeading;
        int Ascent = MaxAscent;
        // Emit holds Y and Advance by reference, so it uses their values at the moment of the
        // call. Sizes are updated in both passes; only the drawing depends on Paint.
        auto Emit = [&](const QString &Line, int Width) {
            if (Paint)
                Canvas->TextOut(X, Y, Line);
            sx = std::max(sx, 3 * Space + HeaderWidth + Width);
            Y += Advance;
        };
        for (const QString &Segment : Segments) {
            const int Total = Canvas->TextWidth(Segment);
            // Rounding up gives the number of lines, and Target then evens out their widths. For
            // Total 1000 and Avail 400, Count is 3 and Target 333. A text that fits has Count 1
            // and Target equal to Total, so it is not wrapped. Count 0, from empty text or no
            // room, avoids the division.
            const int Count = Avail > 0 ? int((qint64(Total) + Avail - 1) / Avail) : 0;
            const int Target = Count == 0 ? Avail : int(std::nearbyint(double(Total) / Count));
            QString Rest = Segment;
            int RestWidth = Total;
            while (RestWidth > Target && !Rest.isEmpty()) {
                // Words while the line stays within Target; the first one past it still when the
                // line stays within Avail; at least one word, so that the wrap always ends.
                int End = WordEnd(Rest, 0);
                // The whole prefix is measured each time instead of adding up word widths, so
                // EndWidth is the width of the text that is drawn.
                int EndWidth = Canvas->TextWidth(Rest.left(End));
                while (End < int(Rest.size())) {
                    const int Next = WordEnd(Rest, End);
                    const int W = Canvas->TextWidth(Rest.left(Next));
                    if (W > Target) {
                        // With Target 333 and Avail 400, a line of 300 that the next word widens
                        // to 360 takes that word. If it would reach 420, the line ends at 300. A
                        // first word already past Target takes no other.
                        if (EndWidth <= Target && W <= Avail) {
                            End = Next;
                            EndWidth = W;
                        }
                        break;
                    }
                    End = Next;
                    EndWidth = W;
                }
                // When the words reach the end, the remainder is left to the Emit after the loop,
                // which would otherwise draw an empty extra line.
                if (End >= int(Rest.size()))
                    break;
                Emit(Rest.left(End), EndWidth);
                Advance = RegularAdvance;
                Ascent = TM.tmAscent;
                Rest = Rest.mid(End);
                RestWidth = Canvas->TextWidth(Rest);
            }
            Emit(Rest, RestWidth);
            // The ascent is noted before it is switched to the plain one, since the height below
            // needs the ascent of the line drawn last.
            LastAscent = Ascent;
            Advance = RegularAdvance;
            Ascent = TM.tmAscent;
        }
    }
    Canvas->SetTextAlign(OldAlign);
    // Y is already one advance past the last baseline, so that line's ascent is taken off again. A
    // single line with ascent 12, descent 3 and leading 1 gives Y = 13 + 16 = 29 and sy = 29 + 1 -
    // 12 = 18.
    sy = Y + MaxExtLeading - LastAscent;
}
