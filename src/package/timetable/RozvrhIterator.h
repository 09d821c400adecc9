#pragma once
// The types of the timetable view's client-area iterator (RozvrhViewIterator.cpp): what a pass is
// for, the mode of one walk, the six kinds of report and the record of the 24 report slots. The
// iterator walks the whole layout on every pass and reports every area, header button,
// separator, time ruler, line and item that meets the pass's clip rectangle to its slot.
#include "package/timetable/RozvrhModel.h"

#include <QString>

#include <cmath>
#include <functional>

class TCanvas;

enum TAreaIterationFunction { aifCalcRects, aifPaint, aifDetectPointPosition, aifRectDetection };
enum TAreaIterationMode {
    aimCalcRects,
    aimPaintTimeLineOrientedHeaders,
    aimPaintReverseHeaders,
    aimPaintData,
    aimDetectPointPositionTimeLineOriented,
    aimDetectPointPositionReverseToTimeLine,
    aimRectDetection,
};

// The reports. Rectangles are in canvas coordinates (client coordinates plus the pass's internal
// offset), except an item's OriginalItemRect (content coordinates). Everything handed over is
// valid only during the call.
using TAreaNotificationEvent =
    std::function<void(TCanvas *Canvas, TRozvrhOrientation Orientation, const TRect &AreaRect)>;
using THeaderButtonNotificationEvent = std::function<void(TCanvas *Canvas, TRozvrhOrientation ButtonOrientation,
    const TRect &ButtonRect, const TRect &AreaClipRect, const QString &Text, const QString &SubText,
    bool ButtonIsFocused, TTextOrientation TextOrientation, const TRozvrhFocusCoordinates &ButtonFocusCoordinates,
    bool DirectHit)>;
using TSeparatorSpaceNotificationEvent = std::function<void(TCanvas *Canvas, TRozvrhOrientation SeparatorOrientation,
    TColor SeparatorColor, const TRect &SeparatorRect, const TRect &AreaClipRect, bool InHeaderPart,
    const TRozvrhFocusCoordinates &ButtonAfterSeparatorFocusCoordinates)>;
using TTimeRullerAreaNotificationEvent = std::function<void(TCanvas *Canvas, TRozvrhOrientation TimeRulerOrientation,
    const TRect &TimeRulerRect, const TRozvrhFocusCoordinates &TimeRullerFocusCoordinates)>;
using TLineAreaNotificationEvent = std::function<void(TCanvas *Canvas, TRozvrhOrientation ButtonOrientation,
    const TRect &ButtonRect, const TRect &AreaClipRect, bool ButtonIsFocused,
    const TRozvrhFocusCoordinates &LineFocusCoordinates)>;
using TItemAreaNotificationEvent = std::function<void(TCanvas *Canvas, TRozvrhOrientation Orientation,
    const TRect &OriginalItemRect, const TRect &ItemRect, const TRect &DataAreaClipRect,
    const TRect &IOIterationClipRect, TRozvrhDataItem *Item, const TRozvrhFocusCoordinates &ItemFocusCoordinates)>;

// The 24 report slots, in the iterator's parameter order. An empty slot is served by the view's
// do-nothing procedure of its kind.
struct TIteratorEventProcRec
{
    TAreaNotificationEvent UnusedWeekHeaderArea;
    TAreaNotificationEvent UnusedDayHeaderArea;
    TAreaNotificationEvent UnusedSuperGroupHeaderArea;
    TAreaNotificationEvent UnusedGroupHeaderArea;
    TAreaNotificationEvent HeaderConnerArea; // kept, never called: the corner comes as its two headers
    TAreaNotificationEvent DataArea;
    TAreaNotificationEvent UnusedDataArea;
    TAreaNotificationEvent UnusedHeaderArea;
    THeaderButtonNotificationEvent WeekHeaderButtonArea;
    THeaderButtonNotificationEvent DayHeaderButtonArea;
    THeaderButtonNotificationEvent SuperGroupHeaderButtonArea;
    THeaderButtonNotificationEvent GroupHeaderButtonArea;
    THeaderButtonNotificationEvent TimeBoxNumButtonArea;
    THeaderButtonNotificationEvent TimeBoxTimeButtonArea;
    TSeparatorSpaceNotificationEvent WeekSeparatorArea;
    TSeparatorSpaceNotificationEvent DaySeparatorArea;
    TSeparatorSpaceNotificationEvent SuperGroupSeparatorArea;
    TSeparatorSpaceNotificationEvent GroupSeparatorArea;
    TSeparatorSpaceNotificationEvent TimeBoxSeparatorArea;
    TTimeRullerAreaNotificationEvent TimeRullerArea;
    THeaderButtonNotificationEvent TimeRullerHeaderArea;
    THeaderButtonNotificationEvent TimeLineHeaderArea;
    TLineAreaNotificationEvent LineArea;
    TItemAreaNotificationEvent ItemArea;
};

// The state one pass keeps while it walks (on the stack of ClientAreaIterator): its canvas,
// offset, clip and slots, the coordinates of the element being walked, and the header and client
// rectangles with the scroll offsets as they were when the pass started.
struct TIteratorWalk
{
    TAreaIterationFunction Function = aifCalcRects;
    TCanvas *Canvas = nullptr;
    TPoint InternalOffset;
    TRect Clip;
    TIteratorEventProcRec Procs;
    TRozvrhFocusCoordinates Coord;
    TRect T, L, C, K;
    int DX = 0, DY = 0;
    // The clips handed with the reports, in client coordinates.
    TRect TopClip, LeftClip, DataClip;
    TRozvrhOrientation TimeLinesOrientation = roHorizontal;
    // A lookup without an item slot walks no items (they would only reach the do-nothing slot).
    bool SkipItems = false;
    // A lookup of one place (the rectangle detection of GetDefinedRect): an element off its path
    // only measures what lies below it, since nothing there could match. Quiet while walking
    // below such an element.
    const TRozvrhFocusCoordinates *Path = nullptr;
    bool Quiet = false;
    // The layout's sizes at the pass's scale (1 on the screen): a line, the time ruler's depth
    // at the view's DPI, the two parts of a time line's row.
    double Scale = 1;
    int LineHeight = 0;
    int RulerDepth = 0;
    int NumberPart = 0;
    int TimePart = 0;
    int Sized(int V) const { return Scale == 1 ? V : int(std::nearbyint(V * Scale)); }
};
