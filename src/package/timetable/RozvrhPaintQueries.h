#pragma once
// What the timetable's painting asks of the view's focus, hit-testing and selection code: the
// focused block, the rectangle of a cell, and the two selections (cell rectangles and selected
// lesson blocks). The view answers it itself; a test that paints a made-up focus or selection
// hands in a double (SetPaintQueries).
#include "package/timetable/RozvrhModel.h"

// Which element a rectangle lookup asks for, level by level ("To" modes: from the week down to
// that level), and from which kind of header button an axis is taken.
enum TRectDetMode {
    rdmWeek,
    rdmDay,
    rdmSuperGroup,
    rdmGroup,
    rdmTimeLine,
    rdmTimeBox,
    rdmLine,
    rdmItem,
    rdmToWeek,
    rdmToDay,
    rdmToSuperGroup,
    rdmToGroup,
    rdmToTimeLine,
    rdmToTimeBox,
    rdmToLine,
    rdmToItem,
    rdmToCell,
};
enum TRectDetType { rdtHeader, rdtData, rdtAny };

class IRozvrhPaintQueries
{
public:
    virtual ~IRozvrhPaintQueries() = default;
    // The focused block, taken to the top of its vertical join; nil when none.
    virtual TRozvrhDataItem *GetFocusedDataItem() = 0;
    // The rectangle of the element Coords names (client coordinates when Offseted); an axis that
    // no element gives keeps -1 on both sides.
    virtual TRect GetDefinedRect(TRectDetMode ModeX, TRectDetMode ModeY, TRectDetType TypeX, TRectDetType TypeY,
        const TRozvrhFocusCoordinates &Coords, bool Offseted) = 0;
    // The cell selection is empty or the one cell Focus names.
    virtual bool IsOnlyThisCellInSelection(const TRozvrhFocusCoordinates &Focus) = 0;
    // The cell selection's rectangles in the order they were started (the last is the active
    // one), with their corners as stored.
    virtual int SelRectCount() = 0;
    virtual TRozvrhSelRect SelRect(int Index) = 0;
    // The block's lesson is among the selected lesson blocks.
    virtual bool IsVyucovaniBlokSelected(const TItemIDRec &ItemID) = 0;
};
