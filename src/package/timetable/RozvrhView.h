#pragma once
// The timetable view: weeks, days, super groups with their groups and time lines with their time
// boxes as axes, lesson blocks laid out in lines inside every cell (RozvrhModel.h holds the
// model). This unit builds its settings, creation with the design-time sample, scaling, the
// access to the item tree, the private update requests (posted, never inside an update batch),
// the update cycle with its layout passes (RozvrhViewLayout.cpp), the loaders from datasets
// (RozvrhViewLoad.cpp), the geometry with the time mapping and the running focus frame
// (RozvrhViewGeometry.cpp), the client-area iterator (RozvrhViewIterator.cpp), the painting
// (RozvrhViewPaint.cpp) and the fitting of the blocks' texts (RozvrhItemText.cpp).
//
// The focus with its movement (RozvrhViewFocus.cpp), the hit testing with the rectangle lookup and
// the item hint (RozvrhViewHitTest.cpp), keys and mouse (RozvrhViewInput.cpp), the selection
// walks (RozvrhViewSelection.cpp) and the moving and resizing of lesson blocks
// (RozvrhViewBlocks.cpp) have their own files. The painting asks its questions about focus and
// selection through IRozvrhPaintQueries, which the view answers itself unless a test hands in a
// double.
#include "package/timetable/RozvrhIterator.h"
#include "package/timetable/RozvrhModel.h"
#include "package/timetable/RozvrhPaintQueries.h"
#include "package/timetable/ZPPBaseViewer.h"

#include <QRegion>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TTimer;
class TZpDataSet;

// The private update requests that the model posts to the view.
constexpr UINT WM_RV_INVALIDATE = WM_USER + 1;
constexpr UINT WM_RV_UPDATEMINMAXTIME = WM_USER + 3;
constexpr UINT WM_RV_UPDATEHEADERRECTS = WM_USER + 4;
constexpr UINT WM_RV_UPDATEFOCUS = WM_USER + 5;

using TOnItemFocused = std::function<void(TRozvrhView *Sender, TRozvrhDataItem *Item)>;
using TOnCanChangeFocus = std::function<bool(TRozvrhView *Sender, TRozvrhFocusCoordinates OldFocus,
    TRozvrhDataItem *OldItem, TRozvrhFocusCoordinates NewFocus, TRozvrhDataItem *NewItem)>;
using TOnCellDoubleClick =
    std::function<void(TRozvrhView *Sender, TRozvrhFocusCoordinates Focus, TRozvrhDataItem *Item)>;
using TOnGetWeekDayText = std::function<void(TRozvrhView *Sender, TRozvrhWeek *Week, TRozvrhDay *Day, QString &Text)>;
using TOnItemMoved = std::function<void(TRozvrhView *Sender, TRozvrhDataItem *Item, int By, TMoveSmer Smer,
    bool VyucovaniIDFirstCall)>;
using TOnItemSized =
    std::function<void(TRozvrhView *Sender, TRozvrhDataItem *Item, int By, bool VyucovaniIDFirstCall)>;
using TRunProc = std::function<void()>;
using TForEach = std::function<void(TRozvrhView *Sender, TRozvrhFocusCoordinates Focus, void *DataPtr)>;
using TForEachIntersection = std::function<void(TRozvrhView *Sender, TRozvrhFocusCoordinates SelStart,
    TRozvrhFocusCoordinates SelEnd, void *DataPtr)>;
using TForEachItem = std::function<void(TRozvrhView *Sender, TRozvrhFocusCoordinates Focus, TRozvrhDataItem *Item,
    void *DataPtr)>;
using TAddItemProc = std::function<void(TRozvrhView *Sender, TRozvrhDataItem *Item)>;

// What lies under a point (a set; value n is bit n).
enum TPointPosition {
    ppWeekHeader,
    ppDayHeader,
    ppSuperGroupHeader,
    ppGroupHeader,
    ppHeaderConner,
    ppDataArea,
    ppUnusedDataArea,
    ppUnusedHeaderArea,
    ppWeekHeaderButton,
    ppDayHeaderButton,
    ppSuperGroupHeaderButton,
    ppGroupHeaderButton,
    ppTimeBoxNumButton,
    ppTimeBoxTimeButton,
    ppWeekSeparator,
    ppDaySeparator,
    ppSuperGroupSeparator,
    ppGroupSeparator,
    ppTimeBoxSeparator,
    ppTimeRuller,
    ppTimeRullerHeader,
    ppTimeLineHeader,
    ppLine,
    ppItem,
};
using TPointPositionSet = TSet<TPointPosition>;

// The auxiliary object of the group loader.
class TPomGroupInfo : public TObject
{
    ZP_CLASSNAME(TPomGroupInfo)
public:
    QString GroupID;
    int DefTimeLineIdx = -1;
};

class TRozvrhView : public TZPPBaseViewer
{
    ZP_CLASSNAME(TRozvrhView)
    friend class TRozvrhVerticalHeaderCollection;
    friend class TRozvrhGroups;
    friend class TRozvrhDataItem;

public:
    explicit TRozvrhView(TComponent *AOwner);
    ~TRozvrhView() override;

    // The design-time sample, added inside an update batch: a week, five days, a super group
    // with five groups and a time line with fourteen time boxes.
    void SetDefaults();
    // Blocks, headers, selections and focus gone; the base's offsets, ranges and repaint.
    void Clear() override;
    void RunReset();

    // ---- settings
    TTextParameters *TextParams(int Position) const { return FTextParams.at(Position - 1).get(); }
    void SetTextParams(int Position, TTextParameters *Value);
    // The texts' parameters changed: every block's texts are fitted again when next painted.
    void TextParamsChanged();
    TTextParameters *TextParamsLT() const { return TextParams(1); }
    TTextParameters *TextParamsCT() const { return TextParams(2); }
    TTextParameters *TextParamsRT() const { return TextParams(3); }
    TTextParameters *TextParamsLC() const { return TextParams(4); }
    TTextParameters *TextParamsCC() const { return TextParams(5); }
    TTextParameters *TextParamsRC() const { return TextParams(6); }
    TTextParameters *TextParamsLB() const { return TextParams(7); }
    TTextParameters *TextParamsCB() const { return TextParams(8); }
    TTextParameters *TextParamsRB() const { return TextParams(9); }

    // The sixteen colours (each change repaints).
    enum TViewColor {
        vcHeaderBackground,
        vcBackground,
        vcUnusedSpace,
        vcHeaderButton,
        vcFocusedHeaderButton,
        vcSelection,
        vcSelectionOuterFrame,
        vcSelectionInnerFrame,
        vcActiveSelection,
        vcActiveSelectionOuterFrame,
        vcActiveSelectionInnerFrame,
        vcTimeBoxSpace,
        vcGroupSpace,
        vcSuperGroupSpace,
        vcDaySpace,
        vcWeekSpace,
        vcCount
    };
    TColor ViewColor(TViewColor Which) const { return FColors[Which]; }
    void SetViewColor(TViewColor Which, TColor Value);
    TColor ColorOfHeaderBackground() const { return FColors[vcHeaderBackground]; }
    void SetColorOfHeaderBackground(TColor V) { SetViewColor(vcHeaderBackground, V); }
    TColor ColorOfBackground() const { return FColors[vcBackground]; }
    void SetColorOfBackground(TColor V) { SetViewColor(vcBackground, V); }
    TColor ColorOfUnusedSpace() const { return FColors[vcUnusedSpace]; }
    void SetColorOfUnusedSpace(TColor V) { SetViewColor(vcUnusedSpace, V); }
    TColor ColorOfHeaderButton() const { return FColors[vcHeaderButton]; }
    void SetColorOfHeaderButton(TColor V) { SetViewColor(vcHeaderButton, V); }
    TColor ColorOfFocusedHeaderButton() const { return FColors[vcFocusedHeaderButton]; }
    void SetColorOfFocusedHeaderButton(TColor V) { SetViewColor(vcFocusedHeaderButton, V); }
    TColor ColorOfSelection() const { return FColors[vcSelection]; }
    void SetColorOfSelection(TColor V) { SetViewColor(vcSelection, V); }
    TColor ColorOfSelectionOuterFrame() const { return FColors[vcSelectionOuterFrame]; }
    void SetColorOfSelectionOuterFrame(TColor V) { SetViewColor(vcSelectionOuterFrame, V); }
    TColor ColorOfSelectionInnerFrame() const { return FColors[vcSelectionInnerFrame]; }
    void SetColorOfSelectionInnerFrame(TColor V) { SetViewColor(vcSelectionInnerFrame, V); }
    TColor ColorOfActiveSelection() const { return FColors[vcActiveSelection]; }
    void SetColorOfActiveSelection(TColor V) { SetViewColor(vcActiveSelection, V); }
    TColor ColorOfActiveSelectionOuterFrame() const { return FColors[vcActiveSelectionOuterFrame]; }
    void SetColorOfActiveSelectionOuterFrame(TColor V) { SetViewColor(vcActiveSelectionOuterFrame, V); }
    TColor ColorOfActiveSelectionInnerFrame() const { return FColors[vcActiveSelectionInnerFrame]; }
    void SetColorOfActiveSelectionInnerFrame(TColor V) { SetViewColor(vcActiveSelectionInnerFrame, V); }
    TColor ColorOfTimeBoxSpace() const { return FColors[vcTimeBoxSpace]; }
    void SetColorOfTimeBoxSpace(TColor V) { SetViewColor(vcTimeBoxSpace, V); }
    TColor ColorOfGroupSpace() const { return FColors[vcGroupSpace]; }
    void SetColorOfGroupSpace(TColor V) { SetViewColor(vcGroupSpace, V); }
    TColor ColorOfSuperGroupSpace() const { return FColors[vcSuperGroupSpace]; }
    void SetColorOfSuperGroupSpace(TColor V) { SetViewColor(vcSuperGroupSpace, V); }
    TColor ColorOfDaySpace() const { return FColors[vcDaySpace]; }
    void SetColorOfDaySpace(TColor V) { SetViewColor(vcDaySpace, V); }
    TColor ColorOfWeekSpace() const { return FColors[vcWeekSpace]; }
    void SetColorOfWeekSpace(TColor V) { SetViewColor(vcWeekSpace, V); }

    // Extra space between weeks, days, super groups, groups.
    int AddSpaceWeek() const { return FWeekSpace; }
    void SetAddSpaceWeek(int Value);
    int AddSpaceDay() const { return FDaySpace; }
    void SetAddSpaceDay(int Value);
    int AddSpaceSuperGroup() const { return FSuperGroupSpace; }
    void SetAddSpaceSuperGroup(int Value);
    int AddSpaceGroup() const { return FGroupSpace; }
    void SetAddSpaceGroup(int Value);

    // A change runs one layout, at the end of its own batch.
    TRozvrhOptions Options() const { return FOptions; }
    void SetOptions(TRozvrhOptions Value);
    int MinLineCount() const { return FMinLineCount; }
    void SetMinLineCount(int Value);

    TTimeLines *TimeLines() const { return FTimeLines.get(); }
    void SetTimeLines(TTimeLines *Value) { FTimeLines->Assign(Value); }
    TRozvrhWeeks *Weeks() const { return FWeeks.get(); }
    void SetWeeks(TRozvrhWeeks *Value) { FWeeks->Assign(Value); }
    TRozvrhDays *Days() const { return FDays.get(); }
    void SetDays(TRozvrhDays *Value) { FDays->Assign(Value); }
    TRozvrhSuperGroups *SuperGroups() const { return FSuperGroups.get(); }
    void SetSuperGroups(TRozvrhSuperGroups *Value) { FSuperGroups->Assign(Value); }

    // BoxWidth pixels stand for BoxWidthTime of time.
    int BoxWidth() const { return FBoxSX; }
    void SetBoxWidth(int Value);
    TDateTime BoxWidthTime() const { return FBoxSXTime; }
    void SetBoxWidthTime(TDateTime Value);
    // The time span shown (the layout computes it with the time lines' rhoAutoMinMaxTime).
    TDateTime TimeMin() const { return FTimeMin; }
    void SetTimeMin(TDateTime Value);
    TDateTime TimeMax() const { return FTimeMax; }
    void SetTimeMax(TDateTime Value);
    int LineHeight() const { return FLineSY; }
    void SetLineHeight(int Value);
    int TimeBoxNumberPartSize() const { return FHodNumHeaderSY; }
    void SetTimeBoxNumberPartSize(int Value);
    int TimeBoxTimePartSize() const { return FHodHodHeaderSY; }
    void SetTimeBoxTimePartSize(int Value);
    double PaintRatio() const { return FPaintRatio; }
    TRozvrhStates RozvrhStates() const { return FStates; }

    // ---- focus (RozvrhViewFocus.cpp)
    TRozvrhFocusCoordinates Focus() const { return FAktFocus; }
    int FocusedWeekIdx() const { return FAktFocus.WeekIdx; }
    int FocusedDayIdx() const { return FAktFocus.DayIdx; }
    int FocusedSuperGroupIdx() const { return FAktFocus.SuperGroupIdx; }
    int FocusedGroupIdx() const { return FAktFocus.GroupIdx; }
    int FocusedLineIdx() const { return FAktFocus.LineIdx; }
    int FocusedItemIdx() const { return FAktFocus.ItemIdx; }
    int FocusedTimeLineIdx() const { return FAktFocus.TimeLineIdx; }
    int FocusedTimeBoxIdx() const { return FAktFocus.TimeBoxIdx; }
    // The block at the focus, taken to the top of its vertical join; nil when there is none.
    TRozvrhDataItem *GetFocusedDataItem();
    TRozvrhDataItem *FocusedDataItem() { return GetFocusedDataItem(); }
    TRozvrhFocusCoordinates GetFocusCoordinates() const { return FAktFocus; }
    // Every level clamped into the tree (a negative request: the first element, 2147483647 the
    // last; a level without a parent -1), then committed with the change events.
    virtual void SetFocusCoordinates(const TRozvrhFocusCoordinates &NewValue);
    // The selection end, its item always -2; the setter stores without events.
    TRozvrhFocusCoordinates GetSelEndFocusCoordinates() const;
    void SetSelEndFocusCoordinates(const TRozvrhFocusCoordinates &NewValue);
    // What the end of the running update focuses: the cell and the block found again there.
    void SetFocusInUpdate(const TRozvrhFocusCoordinates &Focus, const TItemIDRec &ItemID);
    // One level of the focus, respectively of the selection end.
    void FocusWeek(int Index) { xFocusWeek(FAktFocus, Index); }
    void FocusDay(int Index) { xFocusDay(FAktFocus, Index); }
    void FocusSuperGroup(int Index) { xFocusSuperGroup(FAktFocus, Index); }
    void FocusGroup(int Index) { xFocusGroup(FAktFocus, Index); }
    void FocusLine(int Index) { xFocusLine(FAktFocus, Index); }
    void FocusTimeLine(int Index) { xFocusTimeLine(FAktFocus, Index); }
    void FocusTimeBox(int Index) { xFocusTimeBox(FAktFocus, Index); }
    void FocusItem(int Index) { xFocusItem(FAktFocus, Index); }
    void FocusSelEndWeek(int Index) { xFocusWeek(GetSelEndFocusCoordinates(), Index); }
    void FocusSelEndDay(int Index) { xFocusDay(GetSelEndFocusCoordinates(), Index); }
    void FocusSelEndSuperGroup(int Index) { xFocusSuperGroup(GetSelEndFocusCoordinates(), Index); }
    void FocusSelEndGroup(int Index) { xFocusGroup(GetSelEndFocusCoordinates(), Index); }
    void FocusSelEndLine(int Index) { xFocusLine(GetSelEndFocusCoordinates(), Index); }
    void FocusSelEndTimeLine(int Index) { xFocusTimeLine(GetSelEndFocusCoordinates(), Index); }
    void FocusSelEndTimeBox(int Index) { xFocusTimeBox(GetSelEndFocusCoordinates(), Index); }
    // The box of NewTimeLine whose start lies nearest to the old box's (a tie: the later box).
    int FindNearestTimeBox(int OldTimeLine, int OldTimeBox, int NewTimeLine);
    void ScrollIntoViewWeek(int Index);
    void ScrollIntoViewDay(int Index);
    void ScrollIntoViewSuperGroup(int Index);
    void ScrollIntoViewGroup(int Index);
    void ScrollIntoViewLine(int Index);
    void ScrollIntoViewTimeLine(int Index);
    void ScrollIntoViewTimeBox(int Index);
    void ScrollIntoViewItem(int Index);
    void ScrollIntoViewX(int X1, int X2);
    void ScrollIntoViewY(int Y1, int Y2);
    void ScrollIntoViewO(TRozvrhOrientation Orientation, const TRect &R);
    void ScrollIntoViewXY(const TRect &R);
    virtual void ScrollIntoViewFocus();
    void ScrollIntoViewSelEndFocus();

    // ---- focus movement along one screen axis (RozvrhViewFocus.cpp)
    bool IsFocusCoordOK(const TRozvrhFocusCoordinates &Focus);
    TRozvrhFocusCoordinates iMoveFocusToHome(TRozvrhOrientation O, const TRozvrhFocusCoordinates &Focus);
    TRozvrhFocusCoordinates iMoveFocusToEnd(TRozvrhOrientation O, const TRozvrhFocusCoordinates &Focus);
    TRozvrhFocusCoordinates iMoveFocusToPrev(TRozvrhOrientation O, const TRozvrhFocusCoordinates &Focus);
    TRozvrhFocusCoordinates iMoveFocusToNext(TRozvrhOrientation O, const TRozvrhFocusCoordinates &Focus);
    void MoveFocusToHome(TRozvrhOrientation O);
    void MoveFocusToEnd(TRozvrhOrientation O);
    void MoveFocusToPrev(TRozvrhOrientation O);
    void MoveFocusToNext(TRozvrhOrientation O);
    void MoveSelEndFocusToHome(TRozvrhOrientation O);
    void MoveSelEndFocusToEnd(TRozvrhOrientation O);
    void MoveSelEndFocusToPrev(TRozvrhOrientation O);
    void MoveSelEndFocusToNext(TRozvrhOrientation O);

    // ---- hit testing, rectangles and the item hint (RozvrhViewHitTest.cpp)
    // What lies under client point P: the position set and the coordinates found.
    virtual void DetectPointPosition(const TPoint &P);
    TPointPositionSet DetectedPointPosition() const { return FDetectedPointPosition; }
    const TRozvrhFocusCoordinatesSearch &DetectedPointCoordinates() const { return FDetectedPointCoordinates; }
    const TRozvrhFocusCoordinatesSearch &DirectDetectedPointCoordinates() const
    {
        return FDirectDetectedPointCoordinates;
    }
    TRozvrhDataItem *DetectedItem() const { return FDetectedItem; }
    TRect DetectedItemRect() const { return FDetectedItemRect; }
    TPointPositionSet LastMouseEventPosition() const { return FLastMouseEventPosition; }
    // Where the element Coords names lies (client coordinates when Offseted, else unscrolled);
    // an axis no element gives keeps -1 on both sides.
    TRect GetDefinedRect(TRectDetMode ModeX, TRectDetMode ModeY, TRectDetType TypeX, TRectDetType TypeY,
        const TRozvrhFocusCoordinates &Coords, bool Offseted);
    bool RectDetDetectedRectXAssigned() const { return FRectDetDetectedRectXAssigned; }
    bool RectDetDetectedRectYAssigned() const { return FRectDetDetectedRectYAssigned; }
    bool CanShowHint(const TPoint &MousePos, TRect &HintShowRect, TRect &HintHoldRect, void *&ItemSubData) override;
    void HintPaintProc(TCanvas *Canvas, void *ItemSubData) override;
    // Lays out (and with Paint draws) the hint's two columns; its width and height.
    void ProcForPaintHint(bool Paint, TCanvas *Canvas, TRozvrhItemSubData &ItemSubData, int &sx, int &sy);

    // ---- cell selection and its walks (RozvrhViewSelection.cpp)
    void ClearSelection();
    void ClearVyucovaniBlokSelection();
    bool IsOnlyThisCellInSelection(const TRozvrhFocusCoordinates &Focus) const
    {
        return FSelRectList->IsOnlyThisCellInSelection(Focus);
    }
    void RemoveGroupFromSelection(const QString &GroupID);
    void ForEachGroupIDInSelection(const TForEach &Proc, void *DataPtr);
    void ForEachCellInSelection(const TForEach &Proc, void *DataPtr);
    void ForEachIntersectionOfGroupWithSelection(const TForEachIntersection &Proc, void *DataPtr);
    void ForEachIntersectionOfLineWithSelection(const TForEachIntersection &Proc, void *DataPtr);
    void ForEachItem(const TForEachItem &Proc, void *DataPtr);
    void ForEachItemID(int ItemType, const TForEachItem &Proc, void *DataPtr);
    void ForEachItemIDAndDay(int ItemType, const TForEachItem &Proc, void *DataPtr);

    // ---- lesson blocks: selection, moving and resizing (RozvrhViewBlocks.cpp)
    void SelectVyucovaniBlok(const TItemIDRec &ItemID);
    int GetSelItemIDCount() const { return FSelVyucovaniBlokList->Count(); }
    int SelectedItemIDCount() const { return GetSelItemIDCount(); }
    TItemIDRec GetSelItemID(int Index) const { return FSelVyucovaniBlokList->GetItemID(Index); }
    void ResetMoveSize(const TItemIDRec &aItemID);
    // All or none of the items of the blocks move (resize); the public forms fire no event.
    void MoveItemsToPrevTime(TRozvrhVyucovaniBlokSelList *Items) { iMoveItemsToPrevTime(Items, false); }
    void MoveItemsToNextTime(TRozvrhVyucovaniBlokSelList *Items) { iMoveItemsToNextTime(Items, false); }
    void MoveItemsToPrevDay(TRozvrhVyucovaniBlokSelList *Items) { iMoveItemsToPrevDay(Items, false); }
    void MoveItemsToNextDay(TRozvrhVyucovaniBlokSelList *Items) { iMoveItemsToNextDay(Items, false); }
    void ResizeItemsToBeSmaller(TRozvrhVyucovaniBlokSelList *Items) { iResizeItemsToBeSmaller(Items, false); }
    void ResizeItemsToBeBigger(TRozvrhVyucovaniBlokSelList *Items) { iResizeItemsToBeBigger(Items, false); }
    void MoveSelectedItemsToPrevTime() { iMoveSelectedItemsToPrevTime(false); }
    void MoveSelectedItemsToNextTime() { iMoveSelectedItemsToNextTime(false); }
    void MoveSelectedItemsToPrevDay() { iMoveSelectedItemsToPrevDay(false); }
    void MoveSelectedItemsToNextDay() { iMoveSelectedItemsToNextDay(false); }
    void ResizeSelectedItemsToBeSmaller() { iResizeSelectedItemsToBeSmaller(false); }
    void ResizeSelectedItemsToBeBigger() { iResizeSelectedItemsToBeBigger(false); }
    void MoveItemToPrevTime(const TItemIDRec &ItemID) { iMoveItemToPrevTime(ItemID, false); }
    void MoveItemToNextTime(const TItemIDRec &ItemID) { iMoveItemToNextTime(ItemID, false); }
    void MoveItemToPrevDay(const TItemIDRec &ItemID) { iMoveItemToPrevDay(ItemID, false); }
    void MoveItemToNextDay(const TItemIDRec &ItemID) { iMoveItemToNextDay(ItemID, false); }
    void ResizeItemToBeSmaller(const TItemIDRec &ItemID) { iResizeItemToBeSmaller(ItemID, false); }
    void ResizeItemToBeBigger(const TItemIDRec &ItemID) { iResizeItemToBeBigger(ItemID, false); }
    void iMoveSelectedItemsToPrevTime(bool CanCallEvents) { iMoveItemsToPrevTime(FSelVyucovaniBlokList.get(), CanCallEvents); }
    void iMoveSelectedItemsToNextTime(bool CanCallEvents) { iMoveItemsToNextTime(FSelVyucovaniBlokList.get(), CanCallEvents); }
    void iMoveSelectedItemsToPrevDay(bool CanCallEvents) { iMoveItemsToPrevDay(FSelVyucovaniBlokList.get(), CanCallEvents); }
    void iMoveSelectedItemsToNextDay(bool CanCallEvents) { iMoveItemsToNextDay(FSelVyucovaniBlokList.get(), CanCallEvents); }
    void iResizeSelectedItemsToBeSmaller(bool CanCallEvents)
    {
        iResizeItemsToBeSmaller(FSelVyucovaniBlokList.get(), CanCallEvents);
    }
    void iResizeSelectedItemsToBeBigger(bool CanCallEvents)
    {
        iResizeItemsToBeBigger(FSelVyucovaniBlokList.get(), CanCallEvents);
    }
    void iMoveItemToPrevTime(const TItemIDRec &ItemID, bool CanCallEvents);
    void iMoveItemToNextTime(const TItemIDRec &ItemID, bool CanCallEvents);
    void iMoveItemToPrevDay(const TItemIDRec &ItemID, bool CanCallEvents);
    void iMoveItemToNextDay(const TItemIDRec &ItemID, bool CanCallEvents);
    void iResizeItemToBeSmaller(const TItemIDRec &ItemID, bool CanCallEvents);
    void iResizeItemToBeBigger(const TItemIDRec &ItemID, bool CanCallEvents);
    void iMoveItemsToPrevTime(TRozvrhVyucovaniBlokSelList *Items, bool CanCallEvents);
    void iMoveItemsToNextTime(TRozvrhVyucovaniBlokSelList *Items, bool CanCallEvents);
    void iMoveItemsToPrevDay(TRozvrhVyucovaniBlokSelList *Items, bool CanCallEvents);
    void iMoveItemsToNextDay(TRozvrhVyucovaniBlokSelList *Items, bool CanCallEvents);
    void iResizeItemsToBeSmaller(TRozvrhVyucovaniBlokSelList *Items, bool CanCallEvents);
    void iResizeItemsToBeBigger(TRozvrhVyucovaniBlokSelList *Items, bool CanCallEvents);

    // ---- the item tree; bad indexes give the placeholder record of that level (emptied on
    // every lookup) and everything below it
    PRozvrhViewWeekData DataGetWeekData(int Week);
    PRozvrhViewDayData DataGetDayData(int Week, int Day);
    PRozvrhViewSuperGroupData DataGetSuperGroupData(int Week, int Day, int SuperGroup);
    PRozvrhViewGroupData DataGetGroupData(int Week, int Day, int SuperGroup, int Group);
    PRozvrhViewLineData DataGetLineData(int Week, int Day, int SuperGroup, int Group, int Line);
    PRozvrhViewDayData iDataGetDayData(PRozvrhViewWeekData WeekData, int Day);
    PRozvrhViewSuperGroupData iDataGetSuperGroupData(PRozvrhViewDayData DayData, int SuperGroup);
    PRozvrhViewGroupData iDataGetGroupData(PRozvrhViewSuperGroupData SuperGroupData, int Group);
    PRozvrhViewLineData iDataGetLineData(PRozvrhViewGroupData GroupData, int Line);
    PRozvrhViewWeekData iDataGetWeekData(int Week) { return DataGetWeekData(Week); }
    // Nil outside the line or on a bad path.
    TRozvrhDataItem *DataGetItemItem(int Week, int Day, int SuperGroup, int Group, int Line, int Item);
    // The header items; a bad index gives a blank placeholder item (without a view), valid
    // until the next call of the same operation.
    TTimeLine *DataGetTimeLineItem(int TimeLine);
    TTimeBox *DataGetTimeBoxItem(int TimeLine, int TimeBox);
    TRozvrhWeek *DataGetWeekItem(int Week);
    TRozvrhDay *DataGetDayItem(int Day);
    TRozvrhSuperGroup *DataGetSuperGroupItem(int SuperGroup);
    TRozvrhGroup *DataGetGroupItem(int SuperGroup, int Group);
    // The top block of Item's vertical join.
    static void DataItemItemFirstConnected(TRozvrhDataItem *&Item);
    // A new block at the end of the line; its index, respectively the block. A path outside the
    // tree raises EListError "List index out of bounds (n)" and makes nothing.
    int DataCreateItem(int Week, int Day, int SuperGroup, int Group, int Line);
    TRozvrhDataItem *AddDataItem(int Week, int Day, int SuperGroup, int Group, int Line);
    // Line 0 of the group.
    int GetItemsCount(int Week, int Day, int SuperGroup, int Group);
    TRozvrhDataItem *GetRozvrhItem(int Week, int Day, int SuperGroup, int Group, int Item);
    // Frees the block Item of line 0 (an index outside line 0 does nothing); focus, selection end
    // and saved focus become none.
    void DeleteRozvrhItem(int Week, int Day, int SuperGroup, int Group, int Item);
    // No block at StartIndex..EndIndex of Line overlaps CasOd..CasDo (spans that only touch do not;
    // a zero-length one collides with every block whose span holds its time, ends included; a span
    // over midnight counts up to the end of its day).
    static bool JeVolnoNaRadku(PRozvrhViewLineData Line, int StartIndex, int EndIndex, TDateTime CasOd,
        TDateTime CasDo);
    // The first block (in index order) whose identity is the same as ItemID (a complete
    // comparison); -1 in every out value when there is none.
    static void FindItemID2InLine(PRozvrhViewLineData Line, const TItemIDRec &ItemID, int &Item);
    static void FindItemID2InGroup(PRozvrhViewGroupData Group, const TItemIDRec &ItemID, int &Line, int &Item);
    static void FindItemID2InSuperGroup(PRozvrhViewSuperGroupData SuperGroup, const TItemIDRec &ItemID, int &Group,
        int &Line, int &Item);
    static void FindItemID2InDay(PRozvrhViewDayData Day, const TItemIDRec &ItemID, int &SuperGroup, int &Group,
        int &Line, int &Item);
    void FindItemID2InLine(const TRozvrhFocusCoordinates &Focus, const TItemIDRec &ItemID, int &Item);
    void FindItemID2InGroup(const TRozvrhFocusCoordinates &Focus, const TItemIDRec &ItemID, int &Line, int &Item);
    void FindItemID2InSuperGroup(const TRozvrhFocusCoordinates &Focus, const TItemIDRec &ItemID, int &Group,
        int &Line, int &Item);
    void FindItemID2InDay(const TRozvrhFocusCoordinates &Focus, const TItemIDRec &ItemID, int &SuperGroup,
        int &Group, int &Line, int &Item);

    // ---- update cycle (RozvrhViewLayout.cpp)
    void MakeBeforeEndUpdateProc() { BeforeEndUpdate(); }
    // The shown time span from the time boxes and the visible blocks (with rhoAutoMinMaxTime).
    void AutoUpdateTimeMinMax();

    // ---- loaders (RozvrhViewLoad.cpp)
    void AddDays(TZpDataSet *DataSet, const QString &fnameDenID, const QString &fnameDenZkratka);
    void AddOneSuperGroupAndGroup(const QString &GroupID);
    void AddSuperGroupsAndGroups(TZpDataSet *DataSet, const TStrArr &fnameSuperGroupID,
        const QString &fnameSuperGroupName, const QString &fnameGroupID, const QString &fnameGroupName,
        const QString &fnameTimeLineID, const QString &fnameTimeLineSubID);
    // Sizes the item tree to the collections (nothing is removed); inside a batch of its own.
    void AddZeroRozvrh();
    // The order of group names: numbers first by value, then texts in code-unit order.
    static int GroupCmp(TStringList *List, int Index1, int Index2);

    // The selections.
    TRozvrhSelRectList *SelRectList() const { return FSelRectList.get(); }
    TRozvrhVyucovaniBlokSelList *SelVyucovaniBlokList() const { return FSelVyucovaniBlokList.get(); }

    // Posts an update request to the view's window: only with a window, not while it is being
    // destroyed and not inside an update batch (the batch's end lays everything out anyway).
    void PostUpdateRequest(UINT Msg);

    // ---- geometry and time mapping (RozvrhViewGeometry.cpp)
    // The base's sizes: the content is the data alone, the scrolling area the data area (the
    // headers stay), and scrolling moves the window's pixels.
    int GetUpdatedXRange() override;
    int GetUpdatedYRange() override;
    int GetClientSXActual() override;
    int GetClientSYActual() override;
    TRect GetClientRectActual() override;
    TRect GetComponentClientRectActual() override;
    void DeltaScroll(int DeltaX, int DeltaY) override;
    // The header rectangles in content coordinates: the corner, the top header (scrolls
    // sideways) and the left header (scrolls up and down).
    TRect HeaderSeparatorRect() const { return FHeaderSeparatorRect; }
    TRect TopHeaderRect() const { return FTopHeaderRect; }
    TRect LeftHeaderRect() const { return FLeftHeaderRect; }
    // The data area cut to the content's size (client coordinates).
    TRect GetClientDataRect();
    // Pixels from the start of a time line's axis, and back. Without a time scale (BoxWidthTime
    // 0, or BoxWidth × PaintRatio 0) every time maps to 0 and every offset to TimeMin.
    int TimeToTimeLinePixelOffset(TDateTime Time);
    TDateTime TimeLinePixelOffsetToTime(int TimeLinePixelOffset);
    // The first and last time box of the time line that the span touches (-1, -1 outside the
    // time lines; boxes are expected in time order).
    void GetTimeBoxIdx(int TimeLineIdx, TDateTime CasOd, TDateTime CasDo, int &Idx1, int &Idx2);
    // The item of the line, among those that overlap PosRect (client coordinates) along the time
    // axis, whose start or end lies nearest to PosRect's leading edge; -1 when none.
    int LineAndRectToItem(const TRect &PosRect, int WeekIdx, int DayIdx, int SuperGroupIdx, int GroupIdx,
        int LineIdx, int TimeLineIdx);
    // The point lies in the data area within the content's size (offsets not applied), or in
    // one of the selection rectangles.
    bool MouseInRange(const TPoint &MousePoint);
    bool MouseInSelection(const TPoint &MousePoint);

    // ---- the running focus frame: dashes that march round the focused cell or lesson, inverted
    // in the picture the view shows (client coordinates)
    void ClearRunRectList() { FRunRectList.clear(); }
    void AddRunningRectangleToList(const TRect &R);
    void ShowRunRects();
    void HideRunRects();
    void ChangeRunRectsPhase();
    // The 200 ms timer's step.
    void FocusRunTimerProc(TObject *Sender);
    const std::vector<TRect> &RunRectList() const { return FRunRectList; }
    int FocusRunPhase() const { return FFocusRunPhase; }
    bool FocusRunVisible() const { return FFocusRunVisible; }

    // ---- the client-area iterator (RozvrhViewIterator.cpp)
    void ClientAreaIterator(TAreaIterationFunction AreaIterationFunction, TCanvas *Canvas, TPoint InternalOffset,
        TRect IterationClipRect, const TIteratorEventProcRec &Procs);
    void ClientAreaIterator(TAreaIterationFunction AreaIterationFunction, TCanvas *Canvas, TPoint InternalOffset,
        TRect IterationClipRect, TAreaNotificationEvent UnusedWeekHeaderArea,
        TAreaNotificationEvent UnusedDayHeaderArea, TAreaNotificationEvent UnusedSuperGroupHeaderArea,
        TAreaNotificationEvent UnusedGroupHeaderArea, TAreaNotificationEvent HeaderConnerArea,
        TAreaNotificationEvent DataArea, TAreaNotificationEvent UnusedDataArea,
        TAreaNotificationEvent UnusedHeaderArea, THeaderButtonNotificationEvent WeekHeaderButtonArea,
        THeaderButtonNotificationEvent DayHeaderButtonArea, THeaderButtonNotificationEvent SuperGroupHeaderButtonArea,
        THeaderButtonNotificationEvent GroupHeaderButtonArea, THeaderButtonNotificationEvent TimeBoxNumButtonArea,
        THeaderButtonNotificationEvent TimeBoxTimeButtonArea, TSeparatorSpaceNotificationEvent WeekSeparatorArea,
        TSeparatorSpaceNotificationEvent DaySeparatorArea, TSeparatorSpaceNotificationEvent SuperGroupSeparatorArea,
        TSeparatorSpaceNotificationEvent GroupSeparatorArea, TSeparatorSpaceNotificationEvent TimeBoxSeparatorArea,
        TTimeRullerAreaNotificationEvent TimeRullerArea, THeaderButtonNotificationEvent TimeRullerHeaderArea,
        THeaderButtonNotificationEvent TimeLineHeaderArea, TLineAreaNotificationEvent LineArea,
        TItemAreaNotificationEvent ItemArea);

    // ---- painting (RozvrhViewPaint.cpp)
    // The timetable onto Canvas: client point P lands on P + InternalOffset; ClipRect (client
    // coordinates) limits what is drawn.
    void PaintRozvrh(TCanvas *Canvas, const TRect &ClipRect, const TPoint &InternalOffset);
    // The whole timetable at PaintRatio onto another canvas, its top left at (X, Y), framed; the
    // view is left as it was and repainted. The double-header form repeats the left header on
    // the right and the top header at the bottom.
    void PaintRozvrhTo(TCanvas *Canvas, int X, int Y, int SX, int SY);
    void PaintDoubleHeaderRozvrhTo(TCanvas *Canvas, int X, int Y, int SX, int SY);
    // The sizes those need at PaintRatio.
    int GetRozvrhWidth();
    int GetRozvrhHeight();
    int GetDoubleHeaderRozvrhWidth();
    int GetDoubleHeaderRozvrhHeight();
    void SetPaintRatio(double Value) { FPaintRatio = Value; }
    void InvalidateHeaders();
    void InvalidateLeftHeader();
    void InvalidateTopHeader();
    void InvalidateSepHeader();
    // Timing of paints while tuning: a counter, its advance, and the advance in seconds written
    // at R's top left on the view's canvas.
    static void StartTickTimer(std::int64_t &T);
    static std::int64_t StopTickTimer(std::int64_t T);
    void PaintTickTimer(const TRect &R, std::int64_t Ticks);
    // Who answers the painting's questions about focus and selection; nullptr: the view's own
    // answers (its focused block, its rectangle lookup and its selections).
    void SetPaintQueries(IRozvrhPaintQueries *Value);
    IRozvrhPaintQueries *PaintQueries() const { return FPaintQueries; }
    // Gives the canvas Source at Points (at the canvas's pixels per inch), repaired to the core
    // font at the view's DPI.
    void AssignScaledFont(TCanvas *Canvas, TFont *Source, int Points);

    TOnItemFocused OnItemFocused;
    TOnCanChangeFocus OnCanChangeFocus;
    TNotifyEvent OnFocusChanged;
    TOnCellDoubleClick OnCellDoubleClick;
    TOnGetWeekDayText OnGetWeekDayText;
    TNotifyEvent OnChangeSelWeek;
    TNotifyEvent OnChangeSelDay;
    TNotifyEvent OnChangeSelSuperGroup;
    TNotifyEvent OnChangeSelGroup;
    TNotifyEvent OnChangeSelLine;
    TNotifyEvent OnChangeSelTimeLine;
    TNotifyEvent OnChangeSelTimeBox;
    TNotifyEvent OnChangeSelItem;
    TNotifyEvent OnBeginItemMove;
    TNotifyEvent OnEndItemMove;
    TNotifyEvent OnBeginItemSize;
    TNotifyEvent OnEndItemSize;
    TOnItemMoved OnItemMoved;
    TOnItemSized OnItemSized;
    TNotifyEvent OnConfirmMoveChanges;
    TNotifyEvent OnDiscardMoveChanges;

protected:
    void Loaded() override;
    void CreateWnd() override;
    void ChangeScale(int M, int D) override;
    void Dispatch(TMessage &Message) override;
    void DoWMSizeWORecursion(TMessage &Message) override;
    void DoBeginUpdate() override;
    void BeforeEndUpdate() override;
    void DoEndUpdate() override;
    void Paint() override;

    // The scroll cells and, with a window, the header rectangles and the rectangles of the item
    // tree, from the header extents of the previous call (the update cycle calls it twice).
    virtual void PrepareRects();

    // ---- focus internals (RozvrhViewFocus.cpp)
    void xFocusWeek(TRozvrhFocusCoordinates Focus, int Index);
    void xFocusDay(TRozvrhFocusCoordinates Focus, int Index);
    void xFocusSuperGroup(TRozvrhFocusCoordinates Focus, int Index);
    void xFocusGroup(TRozvrhFocusCoordinates Focus, int Index);
    void xFocusLine(TRozvrhFocusCoordinates Focus, int Index);
    void xFocusTimeLine(TRozvrhFocusCoordinates Focus, int Index);
    void xFocusTimeBox(TRozvrhFocusCoordinates Focus, int Index);
    void xFocusItem(TRozvrhFocusCoordinates Focus, int Index);
    static void iLimitFocusIndex(std::int32_t &NewIndex, int ParentIndex, int MaxIndex);
    void iFocusWeek(TRozvrhFocusCoordinates &Focus, int Index);
    void iFocusDay(TRozvrhFocusCoordinates &Focus, int Index);
    void iFocusSuperGroup(TRozvrhFocusCoordinates &Focus, int Index);
    void iFocusGroup(TRozvrhFocusCoordinates &Focus, int Index);
    void iFocusLine(TRozvrhFocusCoordinates &Focus, int Index);
    void iFocusTimeLine(TRozvrhFocusCoordinates &Focus, int Index);
    void iFocusTimeBox(TRozvrhFocusCoordinates &Focus, int Index);
    void iFocusItem(TRozvrhFocusCoordinates &Focus, int Index);
    // While one operation normalises, the item under the cell is looked up only once at its end
    // (every normalisation ends with the time box, whose item the last one decides).
    void BeginDeferredItem()
    {
        FItemDeferred = true;
        FItemPending = false;
    }
    void iResolveDeferredItem(TRozvrhFocusCoordinates &Focus);
    void CallOnFocusChange(const TRozvrhFocusCoordinates &OldFocus, const TRozvrhFocusCoordinates &NewFocus,
        TRozvrhDataItem *OldFocusedItem);
    void iScrollIntoViewFocus(const TRozvrhFocusCoordinates &Focus);
    void DoSetFocus() override;
    void DoKillFocus() override;
    // Events fire only when assigned and while the view is neither loading nor designed.
    bool EventsAllowed() const;
    // The line count of the laid-out group, its highest index (-1 when empty).
    int LastLineOf(int Week, int Day, int SuperGroup, int Group);
    int LastGroupOf(int SuperGroup);
    int LastTimeBoxOf(int TimeLine);

    // ---- keys and mouse (RozvrhViewInput.cpp)
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void HandleMouseDownL(TMessage &Message) override { HandleMouseDown(Message); }
    void HandleMouseDownR(TMessage &Message) override { HandleMouseDown(Message); }
    void HandleMouseUpL(TMessage &Message) override { HandleMouseUp(Message); }
    void HandleMouseUpR(TMessage &Message) override { HandleMouseUp(Message); }
    void HandleMouseDblClickL(TMessage &Message) override;
    void HandleMouseMove(TMessage &Message) override;
    void HandleMouseDown(TMessage &Message);
    void HandleMouseUp(TMessage &Message);
    void KeyScrollLock(WORD &Key, TShiftState Shift);
    void KeyEditBlocks(WORD &Key, TShiftState Shift);
    void KeyMoveFocus(WORD &Key, TShiftState Shift);
    // Adds the focused block to the lesson-block selection or takes it out (no block: empties it).
    void ToggleFocusedBlock();
    void FocKBMoveFocus();
    void FocKBChangeTimeLine() { FocKBMoveFocus(); }
    void FocKBShiftSelect();
    void FocMDMoveFocus();
    void FocMDCtrlFocusMove();
    void FocMDShiftSelect();
    void FocMMExpandSelection();
    void FocMMMoveFocus() { FocMDMoveFocus(); }
    void SetRunState(void (TRozvrhView::*Proc)(), bool MoveFoc);

    // ---- hit-testing internals (RozvrhViewHitTest.cpp)
    bool RectDetCanAssignX(TRozvrhOrientation ButtonOrientation, bool DirectHit, bool HeaderType) const;
    bool RectDetCanAssignY(TRozvrhOrientation ButtonOrientation, bool DirectHit, bool HeaderType) const;
    // Takes R's extents for the axes whose mode is in ModeBits (bit n: mode n) and whose test passes.
    void RectDetAssign(
        const TRect &R, unsigned ModeBits, TRozvrhOrientation Orientation, bool DirectHit, bool HeaderType);

    // ---- blocks internals (RozvrhViewBlocks.cpp)
    enum TBlockOperation { boPrevTime, boNextTime, boPrevDay, boNextDay, boSmaller, boBigger };
    void iBlockOperation(TBlockOperation Op, TRozvrhVyucovaniBlokSelList *Items, bool CanCallEvents);
    void iBlockOperationForOne(TBlockOperation Op, const TItemIDRec &ItemID, bool CanCallEvents);
    void DoBeginItemMove(bool CanCallEvents);
    void DoEndItemMove(bool CanCallEvents);
    void DoBeginItemSize(bool CanCallEvents);
    void DoEndItemSize(bool CanCallEvents);

    // Every detection pass of the iterator starts from nothing detected.
    virtual void ResetDetectionState();
    // The item slot of LineAndRectToItem.
    void LineAndRectToItemItemArea(TCanvas *Canvas, TRozvrhOrientation Orientation, const TRect &OriginalItemRect,
        const TRect &ItemRect, const TRect &DataAreaClipRect, const TRect &IOIterationClipRect, TRozvrhDataItem *Item,
        const TRozvrhFocusCoordinates &ItemFocusCoordinates);

    // The level walkers of the iterator (RozvrhViewIterator.cpp): positions and focus flags by
    // value, the extents of what they laid out back.
    void iWeekIterator(TIteratorWalk &W, TAreaIterationMode Mode, int ViPos, int HiPos, int VBtnPos, int HBtnPos,
        bool VParentIsFocused, bool HParentIsFocused, int &HSize, int &VSize, int &HISize, int &VISize,
        PRozvrhViewData Data);
    void iDayIterator(TIteratorWalk &W, TAreaIterationMode Mode, int ViPos, int HiPos, int VBtnPos, int HBtnPos,
        bool VParentIsFocused, bool HParentIsFocused, int &HSize, int &VSize, int &HISize, int &VISize,
        PRozvrhViewWeekData WeekData, TRozvrhWeek *Week);
    void iSuperGroupIterator(TIteratorWalk &W, TAreaIterationMode Mode, int ViPos, int HiPos, int VBtnPos,
        int HBtnPos, bool VParentIsFocused, bool HParentIsFocused, int &HSize, int &VSize, int &HISize, int &VISize,
        PRozvrhViewDayData DayData);
    void iGroupIterator(TIteratorWalk &W, TAreaIterationMode Mode, int ViPos, int HiPos, int VBtnPos, int HBtnPos,
        bool VParentIsFocused, bool HParentIsFocused, int &HSize, int &VSize, int &HISize, int &VISize,
        PRozvrhViewSuperGroupData SuperGroupData, TRozvrhSuperGroup *SuperGroup);
    void iTimeLineIterator(TIteratorWalk &W, TAreaIterationMode Mode, int ViPos, int HiPos, int VBtnPos,
        int HBtnPos, bool VParentIsFocused, bool HParentIsFocused, int &HSize, int &VSize, int &HISize, int &VISize,
        PRozvrhViewGroupData GroupData);
    void iLineIterator(TIteratorWalk &W, TAreaIterationMode Mode, int ViPos, int HiPos, int VBtnPos, int HBtnPos,
        bool VParentIsFocused, bool HParentIsFocused, int &HSize, int &VSize, int &HISize, int &VISize,
        PRozvrhViewGroupData GroupData);
    void iItemIterator(TIteratorWalk &W, TAreaIterationMode Mode, int VBtnPos, int HBtnPos,
        PRozvrhViewGroupData GroupData, PRozvrhViewLineData LineData);

    // The paint slots (RozvrhViewPaint.cpp) and the do-nothing slots of every kind.
    void PaintHeaderBackground(TCanvas *Canvas, TRozvrhOrientation Orientation, const TRect &AreaRect);
    void PaintDataBackground(TCanvas *Canvas, TRozvrhOrientation Orientation, const TRect &AreaRect);
    void PaintUnusedDataBackground(TCanvas *Canvas, TRozvrhOrientation Orientation, const TRect &AreaRect);
    void PaintHeaderButton(TCanvas *Canvas, TRozvrhOrientation ButtonOrientation, const TRect &ButtonRect,
        const TRect &AreaClipRect, const QString &Text, const QString &SubText, bool ButtonIsFocused,
        TTextOrientation TextOrientation, const TRozvrhFocusCoordinates &ButtonFocusCoordinates, bool DirectHit);
    void PaintSeparatorSpace(TCanvas *Canvas, TRozvrhOrientation SeparatorOrientation, TColor SeparatorColor,
        const TRect &SeparatorRect, const TRect &AreaClipRect, bool InHeaderPart,
        const TRozvrhFocusCoordinates &ButtonAfterSeparatorFocusCoordinates);
    void PaintTimeRuler(TCanvas *Canvas, TRozvrhOrientation TimeRulerOrientation, const TRect &TimeRulerRect,
        const TRozvrhFocusCoordinates &TimeRullerFocusCoordinates);
    // Gives the canvas position P's font at Points (kept for the rendering); its line step.
    int UsePositionFont(TCanvas *Canvas, int P, int Points);
    // The ruler's marks and hour numbers in R (its header's limit already the canvas's clip).
    void DrawTimeRuler(TCanvas *Canvas, bool Horizontal, TRect R);
    void PaintDataItem(TCanvas *Canvas, TRozvrhOrientation Orientation, const TRect &OriginalItemRect,
        const TRect &ItemRect, const TRect &DataAreaClipRect, const TRect &IOIterationClipRect, TRozvrhDataItem *Item,
        const TRozvrhFocusCoordinates &ItemFocusCoordinates);
    void AreaNullProc(TCanvas *, TRozvrhOrientation, const TRect &) {}
    void HeaderButtonNullProc(TCanvas *, TRozvrhOrientation, const TRect &, const TRect &, const QString &,
        const QString &, bool, TTextOrientation, const TRozvrhFocusCoordinates &, bool)
    {
    }
    void SeparatorNullProc(
        TCanvas *, TRozvrhOrientation, TColor, const TRect &, const TRect &, bool, const TRozvrhFocusCoordinates &)
    {
    }
    void TimeRullerNullProc(TCanvas *, TRozvrhOrientation, const TRect &, const TRozvrhFocusCoordinates &) {}
    void LineNullProc(
        TCanvas *, TRozvrhOrientation, const TRect &, const TRect &, bool, const TRozvrhFocusCoordinates &)
    {
    }
    void ItemNullProc(TCanvas *, TRozvrhOrientation, const TRect &, const TRect &, const TRect &, const TRect &,
        TRozvrhDataItem *, const TRozvrhFocusCoordinates &)
    {
    }
    // The part C of the client area rendered into the shown picture, the selections laid over it.
    void RenderShownPart(const TRect &C);
    // The part C of the shown picture copied to the window.
    void CopyShownPart(TCanvas *Win, const TRect &C);
    // The rectangle of selection Index: its start cell's and its end cell's together.
    TRect SelectionArea(int Index);
    // R cut to D and to the part being painted, moved by InternalOffset, tinted in the picture.
    void TintPaintBitmap(const TRect &R, const TRect &D, const TPoint &InternalOffset, TColor Color, int Alpha);
    // The selection's frame lines blended into the picture; S the whole rectangle, I the
    // part inside both lines.
    void PaintSelectionFrame(int Index, TColor OuterColor, TColor InnerColor, int OuterAlpha, int InnerAlpha,
        const TRect &D, const TPoint &InternalOffset, TRect &S, TRect &I);
    // Fits the block's nine texts into a box of W × H (RozvrhItemText.cpp), measuring on Canvas.
    void PrepareItemLineTextInfo(TCanvas *Canvas, TRozvrhDataItem *Item, int W, int H);

    // The layout passes, in their order (RozvrhViewLayout.cpp).
    void iResetVertikalnichSpoju();
    void iMultiLineReset();
    void iMultiLineDistribute();
    void iNastavMinimalniVelikostSkupin();
    void iProvedDorovnaniVelikostiSkupin();
    void iProvedNatahnutiMusisLi();
    void iProvedVertikalniSpojovaniMusisLi();
    void iAutoSize();

    // The picture the window shows, 32 bits a pixel at the client's size: a paint renders its
    // parts into it and copies them to the window, the running frame is inverted in it, and a
    // paint of frame strips only copies from it.
    std::unique_ptr<TBitmap> FHelpBmp;
    std::array<std::unique_ptr<TTextParameters>, 9> FTextParams;
    std::array<TColor, vcCount> FColors{};
    int FWeekSpace = 0;
    int FDaySpace = 0;
    int FSuperGroupSpace = 0;
    int FGroupSpace = 0;
    TRozvrhOptions FOptions;
    // The view's own states (the base keeps its viewer states under the same name).
    TRozvrhStates FStates;
    int FMinLineCount = 1;
    bool FClientRectIsSpec = false;
    TRect FTopHeaderRect;
    TRect FLeftHeaderRect;
    TRect FHeaderSeparatorRect;
    TRect FClientRectSpec;
    double FPaintRatio = 1.0;
    // Counts the changes of the texts' parameters; a block's fitting of an older count is stale.
    int FTextParamsGeneration = 0;
    std::unique_ptr<TTimeLines> FTimeLines;
    std::unique_ptr<TRozvrhWeeks> FWeeks;
    std::unique_ptr<TRozvrhDays> FDays;
    std::unique_ptr<TRozvrhSuperGroups> FSuperGroups;
    TRozvrhViewData FData;
    int FBoxSX = 50;
    TDateTime FBoxSXTime = 0;
    TDateTime FTimeMin = 0;
    TDateTime FTimeMax = 0;
    int FLineSY = 28;
    int FHodNumHeaderSY = 16;
    int FHodHodHeaderSY = 32;
    TRozvrhItemSubData FItemSubData;
    TPointPositionSet FDetectedPointPosition;
    TPointPositionSet FLastMouseEventPosition;
    TRozvrhFocusCoordinatesSearch FDetectedPointCoordinates;
    TRozvrhFocusCoordinatesSearch FDirectDetectedPointCoordinates;
    TRozvrhFocusCoordinates FRectDetCoord;
    // While GetDefinedRect runs: the place it looks up (the walk leaves the rest unreported).
    const TRozvrhFocusCoordinates *FRectDetPath = nullptr;
    // The groups whose time lines a walk went through box by box, counted for the cost tests.
    std::int64_t FTimeLineWalks = 0;
    TRect FDetectedRect{-1, -1, -1, -1};
    TRect FDetectedVSeparatorRect{-1, -1, -1, -1};
    TRect FDetectedHSeparatorRect{-1, -1, -1, -1};
    TRect FDetectedItemRect{-1, -1, -1, -1};
    TRect FRectDetDetectedRect{-1, -1, -1, -1};
    TRozvrhDataItem *FDetectedItem = nullptr;
    TRectDetMode FRectDetModeX = rdmWeek;
    TRectDetMode FRectDetModeY = rdmWeek;
    TRectDetType FRectDetTypeX = rdtData;
    TRectDetType FRectDetTypeY = rdtData;
    bool FRectDetDetectedRectXAssigned = false;
    bool FRectDetDetectedRectYAssigned = false;
    TRozvrhFocusCoordinates FAktFocus;
    TRozvrhFocusCoordinates FSelEndFocus;
    std::unique_ptr<TRozvrhSelRectList> FSelRectList;
    std::unique_ptr<TRozvrhVyucovaniBlokSelList> FSelVyucovaniBlokList;
    TRozvrhFocusCoordinates FNewFocus;
    TItemIDRec FNewItemID;
    TRozvrhViewWeekData FDummyWeekData;
    TRozvrhViewDayData FDummyDayData;
    TRozvrhViewSuperGroupData FDummySuperGroupData;
    TRozvrhViewGroupData FDummyGroupData;
    TRozvrhViewLineData FDummyLineData;
    std::unique_ptr<TTimeLines> FDummyTimeLinesItem;
    std::unique_ptr<TTimeLines> FDummyTimeBoxesItem;
    std::unique_ptr<TRozvrhWeeks> FDummyWeeksItem;
    std::unique_ptr<TRozvrhDays> FDummyDaysItem;
    std::unique_ptr<TRozvrhSuperGroups> FDummySuperGroupsItem;
    std::unique_ptr<TRozvrhSuperGroups> FDummyGroupsItem;
    TRunProc FRunProc;
    bool FRunMoveFoc = true;
    bool FItemDeferred = false;
    bool FItemPending = false;
    // Scrolling the focus into view does nothing (painting onto another canvas).
    bool FKeepScrollPosition = false;
    bool FinEndUpd = false;
    // The running focus frame.
    std::unique_ptr<TTimer> FFocusRunTimer;
    int FFocusRunPhase = 0;
    bool FFocusRunVisible = false;
    std::vector<TRect> FRunRectList;
    // The search of LineAndRectToItem.
    TRozvrhFocusCoordinates FLineAndRectToItemCoord;
    int FLineAndRectToItemItemIdx = -1;
    int FLineAndRectToItemDifference = 2147483647;
    // The part of the client area a paint renders (client coordinates).
    TRect FPaintPart;
    // Strips whose new pixels are in FHelpBmp and not yet on the screen (client coordinates).
    QRegion FFrameDirty;
    IRozvrhPaintQueries *FPaintQueries = nullptr;
    std::unique_ptr<IRozvrhPaintQueries> FOwnPaintQueries;
    // What one rendering asks once: its internal offset, the focused block and whether the
    // selection is only the focused cell.
    TPoint FPaintOffset;
    // The nine positions' fonts as one rendering uses them, built once per size.
    struct TPositionFont
    {
        TFont Font;
        int Points = -1;
        int PixelsPerInch = 0;
        int LineStep = 0;
    };
    // Per position, every size the fitting gave a block in this rendering: blocks of one position
    // alternate between sizes, and one kept size would build the font again block after block.
    std::array<std::vector<std::unique_ptr<TPositionFont>>, 9> FPositionFonts;
    TRozvrhDataItem *FPaintFocusItem = nullptr;
    bool FPaintOnlyFocusCell = true;
    bool FInPaint = false;
    // The scale of the layout's sizes: PaintRatio while painting onto another canvas and while
    // measuring for it, else 1.
    double FLayoutRatio = 1;

private:
    // A setter's "layout batch": the value stored inside a batch with the time span, the
    // rectangles and the ranges, the batch's end laying out.
    template <typename T>
    void SetInLayoutBatch(T &Field, const T &Value);
    // The rectangles and both ranges again (and a repaint).
    void GeometryChanged(bool Repaint);
    // Paints onto another canvas with the header rectangles and the data area at PaintRatio and
    // nothing scrolled (Paint gets the scaled left header's width and top header's height); the
    // view is put back as it was and repainted, also when painting fails.
    void PaintOutside(bool WithoutFrame, const std::function<void(int W, int H)> &Paint);
    // The content's size and the headers' extents as painting at PaintRatio lays them out.
    void MeasureAtPaintRatio(int &XRange, int &YRange, int &LeftWidth, int &TopHeight);
    // The limit of the running frame: the data area cut to the content's size.
    TRect RunLimitRect();
    // The pixels of the running frame's rectangles (cut to the limit), and the frame drawn on the
    // shown picture with them marked for the screen.
    QRegion RunStrips();
    void DrawRunRects(bool OnlyPaint, int OldPhase);
    void MarkFrameDirty(const QRegion &Region);
    // The shown picture at the client's size; false when it was made anew (its pixels unknown).
    bool KeepShownPicture();
    // Moves the shown picture's pixels inside R as ScrollWindow moves the window's.
    void ScrollShownPicture(const TRect &R, int DX, int DY);
    // ((Time - TimeMin) × BoxWidth) × PaintRatio ÷ BoxWidthTime, rounded halves to even.
    int TimeSpanToPixels(TDateTime Span) const;
    // Every block of the tree freed, the tree emptied.
    void FreeData();
    bool Loading() const { return ComponentState().Contains(csLoading); }
};
