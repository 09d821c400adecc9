#pragma once
// The timetable view: weeks, days, super groups with their groups and time lines with their time
// boxes as axes, lesson blocks laid out in lines inside every cell (RozvrhModel.h holds the
// model). This unit builds its settings, creation with the design-time sample, scaling, the
// access to the item tree, the private update requests (posted, never inside an update batch),
// the update cycle with its layout passes (RozvrhViewLayout.cpp) and the loaders from datasets
// (RozvrhViewLoad.cpp).
//
// Until the geometry, focus and painting come, three steps of the update cycle are protected
// virtual hooks that record their calls: PrepareRects (the header and cell rectangles),
// SetFocusCoordinates (the focus setter: it stores the coordinates and consumes the two reset
// flags) and ScrollIntoViewFocus.
#include "package/timetable/RozvrhModel.h"
#include "package/timetable/ZPPBaseViewer.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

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

    // ---- focus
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
    // a zero-length one collides with every block whose span holds its time, ends included).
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

    // The hooks of the geometry and focus code (see above). The base of each records its calls.
    struct TFocusSetterCall
    {
        TRozvrhFocusCoordinates Focus;
        bool ResetByClear = false;
        bool ResetByUpdate = false;
    };
    virtual void PrepareRects() { ++FPrepareRectsCalls; }
    virtual void SetFocusCoordinates(const TRozvrhFocusCoordinates &NewValue);
    virtual void ScrollIntoViewFocus() { ++FScrollIntoViewFocusCalls; }
    int FPrepareRectsCalls = 0;
    int FScrollIntoViewFocusCalls = 0;
    std::vector<TFocusSetterCall> FFocusSetterCalls;

    // The layout passes, in their order (RozvrhViewLayout.cpp).
    void iResetVertikalnichSpoju();
    void iMultiLineReset();
    void iMultiLineDistribute();
    void iNastavMinimalniVelikostSkupin();
    void iProvedDorovnaniVelikostiSkupin();
    void iProvedNatahnutiMusisLi();
    void iProvedVertikalniSpojovaniMusisLi();
    void iAutoSize();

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
    bool FinEndUpd = false;

private:
    // A setter's "layout batch": the value stored inside a batch with the time span, the
    // rectangles and the ranges, the batch's end laying out.
    template <typename T>
    void SetInLayoutBatch(T &Field, const T &Value);
    // The rectangles and both ranges again (and a repaint).
    void GeometryChanged(bool Repaint);
    // Every block of the tree freed, the tree emptied.
    void FreeData();
    bool Loading() const { return ComponentState().Contains(csLoading); }
};
