// The timetable view: creation with the design-time sample, settings, scaling, the private update
// requests, the access to the item tree and Clear.
#include "package/timetable/RozvrhView.h"

#include "package/visual/ZpCore.h"
#include "platform/Application.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// Life

TRozvrhView::TRozvrhView(TComponent *AOwner) : TZPPBaseViewer(AOwner)
{
    // Positions run from 1 to 9, while the array and the priorities run from 0 to 8.
    for (int N = 1; N <= 9; ++N) {
        FTextParams[std::size_t(N - 1)] = std::make_unique<TTextParameters>(this);
        FTextParams[std::size_t(N - 1)]->InitPriority(N - 1);
    }
    FHelpBmp = std::make_unique<TBitmap>();
    FHelpBmp->SetPixelFormat(pf32bit);
    // Every paint covers its region with the view's own pixels: what lies under the view is not
    // painted first.
    QWidget::setAttribute(Qt::WA_OpaquePaintEvent, true);
    SetPaintQueries(nullptr);
    FLineAndRectToItemCoord = ZeroFocCoord();
    FItemSubData.Hdr = std::make_unique<TStringList>();
    FItemSubData.Inf = std::make_unique<TStringList>();
    FItemSubData.Ok = true;
    RunReset();
    // SetViewColor indexes this array by TViewColor, so the order of the values has to follow that
    // enumeration.
    FColors = {TColor(0x808080), TColor(0xFFFFFF), TColor(0xC0C0C0), TColor(0xF0F0F0), TColor(0xCCCC00),
        TColor(0xD77800), TColor(0x000000), TColor(0xFFFFFF), TColor(0xD77800), TColor(0x000000), TColor(0xFFFFFF),
        TColor(0xF5F5F5), TColor(0xF5F5F5), TColor(0xF5F5F5), TColor(0xC0C0C0), TColor(0x000000)};
    FSelRectList = std::make_unique<TRozvrhSelRectList>();
    FSelVyucovaniBlokList = std::make_unique<TRozvrhVyucovaniBlokSelList>();
    // 319: flat headers, both joins, stretching, equal groups, no duplicates, a frame.
    FOptions = TRozvrhOptions::FromInt(319);
    FTimeLines = std::make_unique<TTimeLines>(this);
    FWeeks = std::make_unique<TRozvrhWeeks>(this);
    FDays = std::make_unique<TRozvrhDays>(this);
    FSuperGroups = std::make_unique<TRozvrhSuperGroups>(this);
    // A TDateTime counts in days, so these 45 minutes are stored as 45 / 1440 = 0.03125.
    FBoxSXTime = EncodeTime(0, 45, 0, 0);
    FTimeMax = EncodeTime(23, 59, 59, 99);
    FNewItemID.Clear();
    SetLineCellSX(FBoxSX);
    SetLineCellSY(FLineSY);
    // The running focus frame marches for the view's whole life.
    FFocusRunTimer = std::make_unique<TTimer>();
    // Milliseconds: the callback runs about five times a second.
    FFocusRunTimer->SetInterval(200);
    FFocusRunTimer->SetOnTimer([this](TObject *Sender) { FocusRunTimerProc(Sender); });
    // Comes last because it fills the collections created above.
    SetDefaults();
}

TRozvrhView::~TRozvrhView()
{
    DestroyingStarted();
    // The timer's callback holds a bare pointer to the view, so the timer goes before the members
    // that the callback might use.
    FFocusRunTimer.reset();
    FRunProc = nullptr;
    FRunMoveFoc = false;
    FinEndUpd = false;
    FItemSubData.Ok = false;
    FSuperGroups.reset();
    FDays.reset();
    FWeeks.reset();
    FTimeLines.reset();
    FItemSubData.Hdr.reset();
    FItemSubData.Inf.reset();
    FSelVyucovaniBlokList.reset();
    FSelRectList.reset();
    FDummyTimeLinesItem.reset();
    FDummyTimeBoxesItem.reset();
    FDummyWeeksItem.reset();
    FDummyDaysItem.reset();
    FDummySuperGroupsItem.reset();
    FDummyGroupsItem.reset();
    FHelpBmp.reset();
    // The blocks are held by plain pointers, so destroying FData alone would not free them.
    FreeData();
    for (auto &P : FTextParams)
        P.reset();
}

// Builds the sample: one week, five days, one super group with groups 51 to 55, and one time line
// of fourteen boxes. The whole filling is one update batch.
void TRozvrhView::SetDefaults()
{
    BeginUpdate();
    // EndUpdate also runs when the filling throws, for instance on a time that StrToTime cannot
    // read, so BeginUpdate is not left without its partner.
    TryFinally(
        [this] {
            TRozvrhWeek *Week = FWeeks->Add();
            Week->SetID(QStringLiteral("0"));
            Week->SetText(QStringLiteral("Defaultní"));
            const char16_t *Days[] = {u"Po", u"Út", u"St", u"Čt", u"Pá"};
            for (int I = 0; I < 5; ++I) {
                TRozvrhDay *Day = FDays->Add();
                Day->SetID(QString::number(I + 1));
                Day->SetZkratka(QString::fromUtf16(Days[I]));
            }
            TRozvrhSuperGroup *Super = FSuperGroups->Add();
            for (int I = 51; I <= 55; ++I)
                Super->Groups()->Add()->SetZkratka(QString::number(I));
            TTimeLine *Line = FTimeLines->Add();
            // Each lesson lasts 45 minutes. They come in pairs without a gap, with ten minutes
            // between pairs: 08:05 to 08:50 is followed by 09:00.
            const char *Times[][2] = {{"07:20", "08:05"}, {"08:05", "08:50"}, {"09:00", "09:45"}, {"09:45", "10:30"},
                {"10:40", "11:25"}, {"11:25", "12:10"}, {"12:20", "13:05"}, {"13:05", "13:50"}, {"14:00", "14:45"},
                {"14:45", "15:30"}, {"15:40", "16:25"}, {"16:25", "17:10"}, {"17:20", "18:05"}, {"18:05", "18:50"}};
            for (const auto &T : Times) {
                TTimeBox *Box = Line->TimeBoxes()->Add();
                Box->SetCasOd(StrToTime(QString::fromLatin1(T[0])));
                Box->SetCasDo(StrToTime(QString::fromLatin1(T[1])));
            }
        },
        [this] { EndUpdate(); });
}

void TRozvrhView::RunReset()
{
    FRunProc = nullptr;
    FRunMoveFoc = true;
}

void TRozvrhView::Loaded()
{
    // The base class finishes its own loading before the layout is asked for.
    TZPPBaseViewer::Loaded();
    // A view read from a form is laid out once.
    BeginUpdate();
    EndUpdate();
}

void TRozvrhView::CreateWnd()
{
    TZPPBaseViewer::CreateWnd();
    // The same steps as GeometryChanged without the repaint, taken once the base class has created
    // the window.
    PrepareRects();
    UpdateXRange();
    UpdateYRange();
}

void TRozvrhView::DoWMSizeWORecursion(TMessage &)
{
    GeometryChanged(true);
}

// Lays the view out again: the rectangles first, then the two ranges. CreateWnd and
// SetInLayoutBatch keep the same order. With Repaint false no repaint is requested here, and a
// caller that needs one has to ask for it.
void TRozvrhView::GeometryChanged(bool Repaint)
{
    PrepareRects();
    UpdateXRange();
    UpdateYRange();
    if (Repaint)
        Invalidate();
}

// Scales the sizes by M / D. MulDiv rounds to the nearest integer: a box width of 50 scaled from
// 96 to 120 gives 62.5 and so 63. The base class gets its call even when the ratio is 1 or the
// divisor is 0.
void TRozvrhView::ChangeScale(int M, int D)
{
    TZPPBaseViewer::ChangeScale(M, D);
    // A zero divisor has to stop here, because MulDiv answers it with -1, which the setters would
    // store as a size.
    if (M == D || D == 0)
        return;
    // Going through the setters brings the layout up to date with each size that really changes; a
    // size that rounds to its old value costs nothing.
    SetBoxWidth(MulDiv(FBoxSX, M, D));
    SetLineHeight(MulDiv(FLineSY, M, D));
    SetTimeBoxNumberPartSize(MulDiv(FHodNumHeaderSY, M, D));
    SetTimeBoxTimePartSize(MulDiv(FHodHodHeaderSY, M, D));
    FTimeLines->ChangeScale(M, D);
    FWeeks->ChangeScale(M, D);
    FDays->ChangeScale(M, D);
    FSuperGroups->ChangeScale(M, D);
}

// The tree owns its blocks through plain pointers, so they are deleted one by one before the
// vectors go. Pointers to blocks or to levels of the tree held elsewhere are invalid afterwards.
void TRozvrhView::FreeData()
{
    for (TRozvrhViewWeekData &W : FData)
        for (TRozvrhViewDayData &D : W.DayData)
            for (TRozvrhViewSuperGroupData &S : D.SuperGroupData)
                for (TRozvrhViewGroupData &G : S.GroupData)
                    for (TRozvrhViewLineData &L : G.LineData) {
                        for (TRozvrhDataItem *Item : L.Items)
                            delete Item;
                        L.Items.clear();
                    }
    FData.clear();
}

// Empties selections, axes and blocks, then sets the focus coordinates to zero, since the old ones
// name places that are gone. The axis objects themselves stay and can be filled again.
void TRozvrhView::Clear()
{
    FStates.Include(rhsNeedResetFocusByClear);
    FSelVyucovaniBlokList->Clear();
    FSelRectList->Clear();
    // Inner collections are emptied while their owners can still be reached through the outer one;
    // the same holds for the groups below.
    for (int I = 0; I < FTimeLines->Count(); ++I)
        FTimeLines->GetLine(I)->TimeBoxes()->Clear();
    FTimeLines->Clear();
    FWeeks->Clear();
    FDays->Clear();
    for (int I = 0; I < FSuperGroups->Count(); ++I)
        FSuperGroups->GetSuperGroup(I)->Groups()->Clear();
    FSuperGroups->Clear();
    FreeData();
    FAktFocus = ZeroFocCoord();
    FSelEndFocus = ZeroFocCoord();
    FNewFocus = ZeroFocCoord();
    FNewItemID.Clear();
    TZPPBaseViewer::Clear();
}

// ---------------------------------------------------------------------------------------------
// Update requests

void TRozvrhView::PostUpdateRequest(UINT Msg)
{
    // A request made during an update batch is dropped, not kept for later, so the end of the
    // batch has to cover what it asked for. Without a window there is nothing to post to.
    if (!HandleAllocated() || States().Contains(xcsDestroying) || States().Contains(xcsUpdating))
        return;
    // Posting returns at once and the work is done from the message loop, after the current code
    // has finished.
    PostMessage(Handle(), Msg, 0, 0);
}

// Carries out the requests sent by PostUpdateRequest. They end here even when the view can no
// longer act on them; other messages go on to the base class.
void TRozvrhView::Dispatch(TMessage &Message)
{
    // Checked again although PostUpdateRequest has done so, because the state may change between
    // posting and handling.
    const bool Live = HandleAllocated() && !States().Contains(xcsDestroying);
    switch (Message.Msg) {
    // Tells the dialog's keyboard handling to leave arrow keys and characters to the view instead
    // of using them to move between controls.
    case WM_GETDLGCODE: Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; return;
    case WM_RV_INVALIDATE:
        if (Live)
            Invalidate();
        return;
    case WM_RV_UPDATEMINMAXTIME:
        if (Live) {
            // The time limits are settled before the layout is computed.
            AutoUpdateTimeMinMax();
            GeometryChanged(true);
        }
        return;
    case WM_RV_UPDATEHEADERRECTS:
        if (Live) {
            // The batch is empty because the wanted work is what EndUpdate does when it closes
            // one.
            BeginUpdate();
            EndUpdate();
        }
        return;
    case WM_RV_UPDATEFOCUS:
        if (Live && !Loading()) {
            // Both selections are dropped before the focus is set anew, so no old selection
            // outlives the update.
            FSelVyucovaniBlokList->Clear();
            FSelRectList->Clear();
            FStates.Include(rhsNeedResetFocusByUpdate);
            TRozvrhFocusCoordinates F = FAktFocus;
            // -2 is not an index of any block, and DataGetItemItem answers it with null. The
            // change is made in a copy; FAktFocus is left to SetFocusCoordinates.
            F.ItemIdx = -2;
            SetFocusCoordinates(F);
            ScrollIntoViewFocus();
        }
        return;
    default: TZPPBaseViewer::Dispatch(Message); return;
    }
}

// ---------------------------------------------------------------------------------------------
// Settings

void TRozvrhView::SetTextParams(int Position, TTextParameters *Value)
{
    // The values are taken over into the view's own object. The caller's object is not stored
    // here.
    TextParams(Position)->Assign(Value);
    Invalidate();
}

// Colours do not affect sizes, so a repaint is enough and no layout is done.
void TRozvrhView::SetViewColor(TViewColor Which, TColor Value)
{
    if (FColors[Which] == Value)
        return;
    FColors[Which] = Value;
    Invalidate();
}

// Stores a setting that influences the layout and recomputes time limits, rectangles and ranges in
// one batch. Field is a reference to the view's member, so the new value must be in place before
// the recomputing starts. An equal value returns before the batch is opened.
template <typename T>
void TRozvrhView::SetInLayoutBatch(T &Field, const T &Value)
{
    if (Field == Value)
        return;
    BeginUpdate();
    TryFinally(
        [&] {
            Field = Value;
            AutoUpdateTimeMinMax();
            PrepareRects();
            UpdateXRange();
            UpdateYRange();
        },
        [this] { EndUpdate(); });
}

void TRozvrhView::SetOptions(TRozvrhOptions Value)
{
    // A frame on the screen leaves before the option that stops it from being drawn comes in.
    if (Value.Contains(rhoHideFocus) && !FOptions.Contains(rhoHideFocus))
        HideRunRects();
    // An unchanged set of options is recognised inside and causes no layout.
    SetInLayoutBatch(FOptions, Value);
}

void TRozvrhView::SetMinLineCount(int Value)
{
    SetInLayoutBatch(FMinLineCount, Value);
}

void TRozvrhView::SetAddSpaceWeek(int Value)
{
    // The four spacing setters lay the view out again without requesting a repaint themselves,
    // unlike the size setters further down, which pass true.
    if (Value != FWeekSpace) {
        FWeekSpace = Value;
        GeometryChanged(false);
    }
}

void TRozvrhView::SetAddSpaceDay(int Value)
{
    if (Value != FDaySpace) {
        FDaySpace = Value;
        GeometryChanged(false);
    }
}

void TRozvrhView::SetAddSpaceSuperGroup(int Value)
{
    if (Value != FSuperGroupSpace) {
        FSuperGroupSpace = Value;
        GeometryChanged(false);
    }
}

void TRozvrhView::SetAddSpaceGroup(int Value)
{
    if (Value != FGroupSpace) {
        FGroupSpace = Value;
        GeometryChanged(false);
    }
}

void TRozvrhView::SetBoxWidth(int Value)
{
    if (Value != FBoxSX) {
        FBoxSX = Value;
        GeometryChanged(true);
    }
}

// Changes neither rectangles nor ranges here; a repaint is all that is asked for.
void TRozvrhView::SetBoxWidthTime(TDateTime Value)
{
    if (Value != FBoxSXTime) {
        FBoxSXTime = Value;
        Invalidate();
    }
}

// A change of either time limit affects the horizontal range, so the vertical one is left alone.
// The two limits are not compared with each other; their order is up to the caller.
void TRozvrhView::SetTimeMin(TDateTime Value)
{
    if (Value != FTimeMin) {
        FTimeMin = Value;
        UpdateXRange();
        Invalidate();
    }
}

void TRozvrhView::SetTimeMax(TDateTime Value)
{
    if (Value != FTimeMax) {
        FTimeMax = Value;
        UpdateXRange();
        Invalidate();
    }
}

void TRozvrhView::SetLineHeight(int Value)
{
    if (Value != FLineSY) {
        FLineSY = Value;
        GeometryChanged(true);
    }
}

void TRozvrhView::SetTimeBoxNumberPartSize(int Value)
{
    if (Value != FHodNumHeaderSY) {
        FHodNumHeaderSY = Value;
        GeometryChanged(true);
    }
}

void TRozvrhView::SetTimeBoxTimePartSize(int Value)
{
    if (Value != FHodHodHeaderSY) {
        FHodHodHeaderSY = Value;
        GeometryChanged(true);
    }
}

TRozvrhDataItem *TRozvrhView::GetFocusedDataItem()
{
    TRozvrhDataItem *Item = DataGetItemItem(FAktFocus.WeekIdx, FAktFocus.DayIdx, FAktFocus.SuperGroupIdx,
        FAktFocus.GroupIdx, FAktFocus.LineIdx, FAktFocus.ItemIdx);
    // Takes Item by reference and moves it to the first block of its join, so the result may be a
    // different block from the one at FAktFocus. Null stays null. The block remains owned by the
    // view.
    DataItemItemFirstConnected(Item);
    return Item;
}

// ---------------------------------------------------------------------------------------------
// The item tree

namespace {

// Negative indices are refused first, so the conversions to size_t at the callers cannot turn -1
// into a huge position.
template <typename T>
bool InRange(const std::vector<T> &V, int Index)
{
    return Index >= 0 && Index < int(V.size());
}

} // namespace

// Gives a pointer that is not null even for a wrong index: the shared placeholder, emptied so that
// the next level down finds nothing either. The lookups below work alike, so a path can be
// followed without checks in between. A pointer into FData stays valid only until the vectors
// change.
PRozvrhViewWeekData TRozvrhView::DataGetWeekData(int Week)
{
    if (InRange(FData, Week))
        return &FData[std::size_t(Week)];
    FDummyWeekData.DayData.clear();
    return &FDummyWeekData;
}

PRozvrhViewDayData TRozvrhView::iDataGetDayData(PRozvrhViewWeekData WeekData, int Day)
{
    // A null parent is treated like a wrong index.
    if (WeekData && InRange(WeekData->DayData, Day))
        return &WeekData->DayData[std::size_t(Day)];
    FDummyDayData.SuperGroupData.clear();
    return &FDummyDayData;
}

PRozvrhViewSuperGroupData TRozvrhView::iDataGetSuperGroupData(PRozvrhViewDayData DayData, int SuperGroup)
{
    if (DayData && InRange(DayData->SuperGroupData, SuperGroup))
        return &DayData->SuperGroupData[std::size_t(SuperGroup)];
    FDummySuperGroupData.GroupData.clear();
    return &FDummySuperGroupData;
}

PRozvrhViewGroupData TRozvrhView::iDataGetGroupData(PRozvrhViewSuperGroupData SuperGroupData, int Group)
{
    if (SuperGroupData && InRange(SuperGroupData->GroupData, Group))
        return &SuperGroupData->GroupData[std::size_t(Group)];
    FDummyGroupData.LineData.clear();
    return &FDummyGroupData;
}

// The last level that has a placeholder. Because the placeholder is shared, a later failed lookup
// empties the line that an earlier one returned.
PRozvrhViewLineData TRozvrhView::iDataGetLineData(PRozvrhViewGroupData GroupData, int Line)
{
    if (GroupData && InRange(GroupData->LineData, Line))
        return &GroupData->LineData[std::size_t(Line)];
    // A block appended to the placeholder is not kept: it is freed with the next lookup.
    for (TRozvrhDataItem *Item : FDummyLineData.Items)
        delete Item;
    FDummyLineData.Items.clear();
    return &FDummyLineData;
}

PRozvrhViewDayData TRozvrhView::DataGetDayData(int Week, int Day)
{
    return iDataGetDayData(DataGetWeekData(Week), Day);
}

PRozvrhViewSuperGroupData TRozvrhView::DataGetSuperGroupData(int Week, int Day, int SuperGroup)
{
    return iDataGetSuperGroupData(DataGetDayData(Week, Day), SuperGroup);
}

PRozvrhViewGroupData TRozvrhView::DataGetGroupData(int Week, int Day, int SuperGroup, int Group)
{
    return iDataGetGroupData(DataGetSuperGroupData(Week, Day, SuperGroup), Group);
}

PRozvrhViewLineData TRozvrhView::DataGetLineData(int Week, int Day, int SuperGroup, int Group, int Line)
{
    return iDataGetLineData(DataGetGroupData(Week, Day, SuperGroup, Group), Line);
}

// Null for a path that breaks at any level. With five groups, group 9 gives the empty group
// placeholder, that gives the empty line placeholder, and there item 0 is out of range.
TRozvrhDataItem *TRozvrhView::DataGetItemItem(int Week, int Day, int SuperGroup, int Group, int Line, int Item)
{
    const PRozvrhViewLineData L = DataGetLineData(Week, Day, SuperGroup, Group, Line);
    return InRange(L->Items, Item) ? L->Items[std::size_t(Item)] : nullptr;
}

// Walks up the links until a block has no predecessor, and leaves the result in the caller's
// variable. It relies on the links not forming a circle.
void TRozvrhView::DataItemItemFirstConnected(TRozvrhDataItem *&Item)
{
    while (Item && Item->PrevYConnected())
        Item = Item->PrevYConnected();
}

// A wrong index gives a line in a placeholder collection with no owner, so callers need no null
// check. The collection is rebuilt at each failed lookup, and a placeholder returned earlier is
// destroyed by that. The lookups for weeks, days and super groups follow the same scheme.
TTimeLine *TRozvrhView::DataGetTimeLineItem(int TimeLine)
{
    if (TimeLine >= 0 && TimeLine < FTimeLines->Count())
        return FTimeLines->GetLine(TimeLine);
    FDummyTimeLinesItem = std::make_unique<TTimeLines>(nullptr);
    return FDummyTimeLinesItem->Add();
}

TTimeBox *TRozvrhView::DataGetTimeBoxItem(int TimeLine, int TimeBox)
{
    TTimeLine *Line = DataGetTimeLineItem(TimeLine);
    if (TimeBox >= 0 && TimeBox < Line->TimeBoxes()->Count())
        return Line->TimeBoxes()->GetBox(TimeBox);
    // Kept in a holder of its own, so the placeholder line that DataGetTimeLineItem may have just
    // returned is not destroyed by this.
    FDummyTimeBoxesItem = std::make_unique<TTimeLines>(nullptr);
    return FDummyTimeBoxesItem->Add()->TimeBoxes()->Add();
}

TRozvrhWeek *TRozvrhView::DataGetWeekItem(int Week)
{
    if (Week >= 0 && Week < FWeeks->Count())
        return FWeeks->GetWeek(Week);
    FDummyWeeksItem = std::make_unique<TRozvrhWeeks>(nullptr);
    return FDummyWeeksItem->Add();
}

TRozvrhDay *TRozvrhView::DataGetDayItem(int Day)
{
    if (Day >= 0 && Day < FDays->Count())
        return FDays->GetDay(Day);
    FDummyDaysItem = std::make_unique<TRozvrhDays>(nullptr);
    return FDummyDaysItem->Add();
}

TRozvrhSuperGroup *TRozvrhView::DataGetSuperGroupItem(int SuperGroup)
{
    if (SuperGroup >= 0 && SuperGroup < FSuperGroups->Count())
        return FSuperGroups->GetSuperGroup(SuperGroup);
    FDummySuperGroupsItem = std::make_unique<TRozvrhSuperGroups>(nullptr);
    return FDummySuperGroupsItem->Add();
}

TRozvrhGroup *TRozvrhView::DataGetGroupItem(int SuperGroup, int Group)
{
    // A wrong super group yields a placeholder first, and the group index is then checked against
    // that one's groups.
    TRozvrhSuperGroup *Super = DataGetSuperGroupItem(SuperGroup);
    if (Group >= 0 && Group < Super->Groups()->Count())
        return Super->Groups()->GetGroup(Group);
    FDummyGroupsItem = std::make_unique<TRozvrhSuperGroups>(nullptr);
    return FDummyGroupsItem->Add()->Groups()->Add();
}

// Appends a new block to the line and returns its index there: the third block gets 2. Blocks stay
// in the order they were added and are not sorted by time.
int TRozvrhView::DataCreateItem(int Week, int Day, int SuperGroup, int Group, int Line)
{
    // The path is checked level by level: a block on a path outside the tree would be lost.
    auto Check = [](std::size_t Size, int Index) {
        if (Index < 0 || Index >= int(Size))
            throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    };
    Check(FData.size(), Week);
    TRozvrhViewWeekData &W = FData[std::size_t(Week)];
    Check(W.DayData.size(), Day);
    TRozvrhViewDayData &D = W.DayData[std::size_t(Day)];
    Check(D.SuperGroupData.size(), SuperGroup);
    TRozvrhViewSuperGroupData &S = D.SuperGroupData[std::size_t(SuperGroup)];
    Check(S.GroupData.size(), Group);
    TRozvrhViewGroupData &G = S.GroupData[std::size_t(Group)];
    Check(G.LineData.size(), Line);
    // The tree owns the block from the moment it is appended; FreeData or DeleteRozvrhItem deletes
    // it.
    auto *Item = new TRozvrhDataItem(this);
    // The block carries its own path, which has to agree with its place in the tree.
    Item->FWeekIdx = Week;
    Item->FDayIdx = Day;
    Item->FSuperGroupIdx = SuperGroup;
    Item->FGroupIdx = Group;
    Item->FLineIdx = Line;
    std::vector<TRozvrhDataItem *> &Items = G.LineData[std::size_t(Line)].Items;
    Items.push_back(Item);
    return int(Items.size()) - 1;
}

TRozvrhDataItem *TRozvrhView::AddDataItem(int Week, int Day, int SuperGroup, int Group, int Line)
{
    const int Index = DataCreateItem(Week, Day, SuperGroup, Group, Line);
    // Plain indexing is enough here, since DataCreateItem has already thrown if any part of the
    // path is wrong.
    return FData[std::size_t(Week)]
        .DayData[std::size_t(Day)]
        .SuperGroupData[std::size_t(SuperGroup)]
        .GroupData[std::size_t(Group)]
        .LineData[std::size_t(Line)]
        .Items[std::size_t(Index)];
}

int TRozvrhView::GetItemsCount(int Week, int Day, int SuperGroup, int Group)
{
    return int(DataGetLineData(Week, Day, SuperGroup, Group, 0)->Items.size());
}

TRozvrhDataItem *TRozvrhView::GetRozvrhItem(int Week, int Day, int SuperGroup, int Group, int Item)
{
    return DataGetItemItem(Week, Day, SuperGroup, Group, 0, Item);
}

// Deletes the block and closes the gap, so later blocks move down by one: after deleting item 1 of
// three, the former item 2 is item 1. A wrong path or index changes nothing.
void TRozvrhView::DeleteRozvrhItem(int Week, int Day, int SuperGroup, int Group, int Item)
{
    const PRozvrhViewLineData L = DataGetLineData(Week, Day, SuperGroup, Group, 0);
    if (L == &FDummyLineData || !InRange(L->Items, Item))
        return;
    delete L->Items[std::size_t(Item)];
    L->Items.erase(L->Items.begin() + Item);
    // The focus holds an item index that may now name another block or none, so it is reset in all
    // its forms.
    FAktFocus = ZeroFocCoord();
    FSelEndFocus = ZeroFocCoord();
    FNewFocus = ZeroFocCoord();
    FNewItemID.Clear();
}

// True when no block with an index from StartIndex to EndIndex overlaps the given time. The index
// range is cut to the blocks that exist, and a null line counts as free.
bool TRozvrhView::JeVolnoNaRadku(PRozvrhViewLineData Line, int StartIndex, int EndIndex, TDateTime CasOd,
    TDateTime CasDo)
{
    if (!Line)
        return true;
    // The end is brought into the same form within the day as CasDoInDay gives for the blocks;
    // otherwise the comparisons below would not match.
    CasDo = SpanEndInDay(CasOd, CasDo);
    const int Last = std::min(EndIndex, int(Line->Items.size()) - 1);
    for (int I = std::max(0, StartIndex); I <= Last; ++I) {
        const TRozvrhDataItem *B = Line->Items[std::size_t(I)];
        if (!B)
            continue;
        const TDateTime Od = B->CasOd(), Do = B->CasDoInDay();
        // Three cases: the span's end falls inside the block, its start does, or the span encloses
        // the block. Touching is allowed: next to a block from 08:05 to 08:50, a span from 08:50
        // to 09:35 is free, while 08:00 to 09:00 is caught by the third case.
        if ((Od < CasDo && CasDo <= Do) || (Od <= CasOd && CasOd < Do) || (CasOd <= Od && Do <= CasDo))
            return false;
    }
    return true;
}

// Gives the first block whose ID passes the complete comparison, or -1. The searches over larger
// parts of the tree all end here.
void TRozvrhView::FindItemID2InLine(PRozvrhViewLineData Line, const TItemIDRec &ItemID, int &Item)
{
    Item = -1;
    if (!Line)
        return;
    for (int I = 0; I < int(Line->Items.size()); ++I) {
        const TRozvrhDataItem *B = Line->Items[std::size_t(I)];
        if (B && B->ItemID().IsSame(ItemID, true)) {
            Item = I;
            return;
        }
    }
}

// Stops at the first line with a match. The inner search sets Item back to -1 on each line, so
// after a miss both results are -1.
void TRozvrhView::FindItemID2InGroup(PRozvrhViewGroupData Group, const TItemIDRec &ItemID, int &Line, int &Item)
{
    Line = Item = -1;
    if (!Group)
        return;
    for (int L = 0; L < int(Group->LineData.size()); ++L) {
        FindItemID2InLine(&Group->LineData[std::size_t(L)], ItemID, Item);
        if (Item >= 0) {
            Line = L;
            return;
        }
    }
}

void TRozvrhView::FindItemID2InSuperGroup(PRozvrhViewSuperGroupData SuperGroup, const TItemIDRec &ItemID,
    int &Group, int &Line, int &Item)
{
    Group = Line = Item = -1;
    if (!SuperGroup)
        return;
    for (int G = 0; G < int(SuperGroup->GroupData.size()); ++G) {
        FindItemID2InGroup(&SuperGroup->GroupData[std::size_t(G)], ItemID, Line, Item);
        if (Item >= 0) {
            Group = G;
            return;
        }
    }
}

void TRozvrhView::FindItemID2InDay(PRozvrhViewDayData Day, const TItemIDRec &ItemID, int &SuperGroup, int &Group,
    int &Line, int &Item)
{
    SuperGroup = Group = Line = Item = -1;
    if (!Day)
        return;
    for (int S = 0; S < int(Day->SuperGroupData.size()); ++S) {
        // The inner call resets Group, Line and Item each time, so nothing from a super group
        // searched in vain is left in them.
        FindItemID2InSuperGroup(&Day->SuperGroupData[std::size_t(S)], ItemID, Group, Line, Item);
        if (Item >= 0) {
            SuperGroup = S;
            return;
        }
    }
}

// Finds the line by the coordinates and searches there; the item index of Focus is ignored. A path
// outside the tree leads to an empty placeholder, so the result is -1 and not an error. The three
// overloads below do the same for larger parts.
void TRozvrhView::FindItemID2InLine(const TRozvrhFocusCoordinates &Focus, const TItemIDRec &ItemID, int &Item)
{
    FindItemID2InLine(
        DataGetLineData(Focus.WeekIdx, Focus.DayIdx, Focus.SuperGroupIdx, Focus.GroupIdx, Focus.LineIdx), ItemID,
        Item);
}

void TRozvrhView::FindItemID2InGroup(const TRozvrhFocusCoordinates &Focus, const TItemIDRec &ItemID, int &Line,
    int &Item)
{
    FindItemID2InGroup(DataGetGroupData(Focus.WeekIdx, Focus.DayIdx, Focus.SuperGroupIdx, Focus.GroupIdx), ItemID,
        Line, Item);
}

void TRozvrhView::FindItemID2InSuperGroup(const TRozvrhFocusCoordinates &Focus, const TItemIDRec &ItemID,
    int &Group, int &Line, int &Item)
{
    FindItemID2InSuperGroup(DataGetSuperGroupData(Focus.WeekIdx, Focus.DayIdx, Focus.SuperGroupIdx), ItemID, Group,
        Line, Item);
}

void TRozvrhView::FindItemID2InDay(const TRozvrhFocusCoordinates &Focus, const TItemIDRec &ItemID, int &SuperGroup,
    int &Group, int &Line, int &Item)
{
    // Week and day alone choose the part to search; the other indices are results here, not input.
    FindItemID2InDay(DataGetDayData(Focus.WeekIdx, Focus.DayIdx), ItemID, SuperGroup, Group, Line, Item);
}
