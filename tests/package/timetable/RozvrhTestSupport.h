#pragma once
// The timetable view on a shown package form, with its hooks recorded and its protected parts
// open to the tests; blocks made from times of day.
#include "package/visual/ZpWinControlTestSupport.h"

#include "package/timetable/RozvrhView.h"
#include "platform/DateUtils.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace RozvrhTest {

class TTestRozvrhView : public TRozvrhView
{
public:
    explicit TTestRozvrhView(TComponent *AOwner) : TRozvrhView(AOwner) {}

    int Layouts = 0; // runs of the passes
    int FPrepareRectsCalls = 0;
    void BeforeEndUpdate() override
    {
        ++Layouts;
        TRozvrhView::BeforeEndUpdate();
    }
    void PrepareRects() override
    {
        ++FPrepareRectsCalls;
        TRozvrhView::PrepareRects();
    }
    using TRozvrhView::ChangeScale;
    using TRozvrhView::FAktFocus;
    using TRozvrhView::FData;
    using TRozvrhView::FFocusSetterCalls;
    using TRozvrhView::FNewFocus;
    using TRozvrhView::FNewItemID;
    using TRozvrhView::FScrollIntoViewFocusCalls;
    using TRozvrhView::iMultiLineDistribute;
    using TRozvrhView::iMultiLineReset;
    using TRozvrhView::SetFocusCoordinates;
    void SetLoading(bool Loading)
    {
        if (Loading)
            SetComponentState(ComponentState() | TComponentState{csLoading});
        else
            SetComponentState(ComponentState() - TComponentState{csLoading});
    }
};

// A shown package form with a view (no label, no frame) of the size at (0, 0).
struct TRozvrhHost
{
    explicit TRozvrhHost(int Width = 600, int Height = 400, int DPI = 96)
    {
        BaseTest::FreshCore();
        Form = BaseTest::ShownForm(Width + 50, Height + 50, DPI);
        View = new TTestRozvrhView(Form.get());
        View->SetLabelVisible(false);
        View->SetBevelKind(bkNone);
        View->SetParent(Form.get());
        View->SetBounds(0, 0, Width, Height);
        View->HandleNeeded();
        QApplication::processEvents();
        DispatchPostedMessages();
    }
    ~TRozvrhHost()
    {
        Form.reset();
        DispatchPostedMessages();
        FreeZpCore();
    }
    TRozvrhHost(const TRozvrhHost &) = delete;
    TRozvrhHost &operator=(const TRozvrhHost &) = delete;

    std::unique_ptr<BaseTest::TTestZpForm> Form;
    TTestRozvrhView *View = nullptr;
};

inline TDateTime At(int Hour, int Minute = 0)
{
    return EncodeTime(Hour, Minute, 0, 0);
}

// A block of line 0 of a group with its times and lesson id.
inline TRozvrhDataItem *Block(TRozvrhView *V, int Group, TDateTime From, TDateTime To, int Lesson = 0,
    int Day = 0, int SuperGroup = 0)
{
    TRozvrhDataItem *Item = V->AddDataItem(0, Day, SuperGroup, Group, 0);
    Item->SetCasOd(From);
    Item->SetCasDo(To);
    TItemIDRec ID;
    ID.ItemID = Lesson;
    Item->SetItemID(ID);
    return Item;
}

// The lines of a group as the lesson ids of their blocks ("-" for an empty slot).
inline std::vector<std::vector<int>> LinesOf(TRozvrhView *V, int Group, int Day = 0, int SuperGroup = 0)
{
    std::vector<std::vector<int>> Out;
    const PRozvrhViewGroupData G = V->DataGetGroupData(0, Day, SuperGroup, Group);
    for (const TRozvrhViewLineData &L : G->LineData) {
        std::vector<int> Line;
        for (const TRozvrhDataItem *Item : L.Items)
            Line.push_back(Item ? VarToStr(Item->ItemID().ItemID).toInt() : -1);
        Out.push_back(Line);
    }
    return Out;
}

} // namespace RozvrhTest
