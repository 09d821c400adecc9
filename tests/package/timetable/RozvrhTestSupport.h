#pragma once
// The timetable view on a shown package form, with its hooks recorded and its protected parts
// open to the tests; blocks made from times of day.
#include "package/visual/ZpWinControlTestSupport.h"

#include "package/timetable/RozvrhView.h"
#include "platform/DateUtils.h"
#include "platform/Threads.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Rectangles in test messages as (left, top, right, bottom).
inline void PrintTo(const TRect &R, std::ostream *Os)
{
    *Os << "(" << R.Left << ", " << R.Top << ", " << R.Right << ", " << R.Bottom << ")";
}

// Coordinates as (week, day, super group, group, line, item; time line, time box).
inline void PrintTo(const TRozvrhFocusCoordinates &F, std::ostream *Os)
{
    *Os << "(" << F.WeekIdx << ", " << F.DayIdx << ", " << F.SuperGroupIdx << ", " << F.GroupIdx << ", " << F.LineIdx
        << ", " << F.ItemIdx << "; " << F.TimeLineIdx << ", " << F.TimeBoxIdx << ")";
}

namespace RozvrhTest {

class TTestRozvrhView : public TRozvrhView
{
public:
    explicit TTestRozvrhView(TComponent *AOwner) : TRozvrhView(AOwner) {}

    // The focus setter's calls with the two reset flags as they stood, and the scrolls to the focus.
    struct TFocusSetterCall
    {
        TRozvrhFocusCoordinates Focus;
        bool ResetByClear = false;
        bool ResetByUpdate = false;
    };
    std::vector<TFocusSetterCall> FFocusSetterCalls;
    int FScrollIntoViewFocusCalls = 0;
    void SetFocusCoordinates(const TRozvrhFocusCoordinates &NewValue) override
    {
        FFocusSetterCalls.push_back({NewValue, RozvrhStates().Contains(rhsNeedResetFocusByClear),
            RozvrhStates().Contains(rhsNeedResetFocusByUpdate)});
        TRozvrhView::SetFocusCoordinates(NewValue);
    }
    void ScrollIntoViewFocus() override
    {
        ++FScrollIntoViewFocusCalls;
        TRozvrhView::ScrollIntoViewFocus();
    }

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
    // The regions the window asked to have painted.
    std::vector<QRegion> PaintRegions;
    void Paint() override
    {
        PaintRegions.push_back(Canvas()->PaintRegion());
        TRozvrhView::Paint();
    }
    // The picture the window shows, after the pending paints.
    QImage Shown()
    {
        QApplication::processEvents();
        return FHelpBmp ? FHelpBmp->Image().copy() : QImage();
    }
    // Everything painted afresh.
    QImage Repainted()
    {
        Invalidate();
        return Shown();
    }
    using TRozvrhView::ChangeScale;
    using TRozvrhView::FAktFocus;
    using TRozvrhView::FFrameDirty;
    using TRozvrhView::FHeaderSeparatorRect;
    using TRozvrhView::FLeftHeaderRect;
    using TRozvrhView::FHelpBmp;
    using TRozvrhView::FTopHeaderRect;
    using TRozvrhView::FTimeLineWalks;
    using TRozvrhView::PrepareItemLineTextInfo;
    using TRozvrhView::FData;
    using TRozvrhView::FNewFocus;
    using TRozvrhView::FRunProc;
    using TRozvrhView::FSelEndFocus;
    using TRozvrhView::KeyDown;
    using TRozvrhView::FNewItemID;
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

// Time on the manual clock from before the view is made: its 200 ms frame timer steps only when a
// test advances the clock, never while a slow machine paints.
struct TManualTime
{
    TManualClock Clock{1000};
    TClockGuard Guard{Clock};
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

// The design-time sample with Groups groups (ids "g0", "g1" ...) and Weeks weeks, its item tree
// sized and laid out without equal groups (each group has the lines its blocks need).
struct TSampleHost : TRozvrhHost
{
    explicit TSampleHost(int Groups = 5, int Weeks = 1, int Width = 600, int Height = 400, int DPI = 96)
        : TRozvrhHost(Width, Height, DPI)
    {
        V = View;
        V->BeginUpdate();
        TRozvrhGroups *G = V->SuperGroups()->GetSuperGroup(0)->Groups();
        for (int I = G->Count(); I < Groups; ++I)
            G->Add()->SetZkratka(QString::number(51 + I));
        for (int I = 0; I < G->Count(); ++I)
            G->GetGroup(I)->SetID(QStringLiteral("g%1").arg(I));
        for (int I = 1; I < Weeks; ++I)
            V->Weeks()->Add();
        V->AddZeroRozvrh();
        V->EndUpdate();
        V->SetOptions(TRozvrhOptions{rhoFlatHeader, rhoAddFrame});
    }
    TTestRozvrhView *V = nullptr;
};

// One report of the iterator: which slot, where, with what.
struct TReport
{
    std::string Slot;
    TRect R;
    TRozvrhFocusCoordinates C;
    bool Direct = true;
    bool InHeader = false;
    bool Focused = false;
    QString Text;
    TRozvrhDataItem *Item = nullptr;
    TRect Original;
};

inline TReport MakeReport(const char *Slot, const TRect &R, const TRozvrhFocusCoordinates &C)
{
    TReport Rep;
    Rep.Slot = Slot;
    Rep.R = R;
    Rep.C = C;
    return Rep;
}

// Every report of one pass, in order.
inline std::vector<TReport> Reports(TRozvrhView *V, TAreaIterationFunction F, const TRect &Clip,
    TPoint Offset = TPoint(0, 0))
{
    std::vector<TReport> Out;
    TIteratorEventProcRec P;
    auto Area = [&Out](const char *Name) {
        return [&Out, Name](TCanvas *, TRozvrhOrientation, const TRect &R) { Out.push_back(MakeReport(Name, R, ZeroFocCoord())); };
    };
    auto Button = [&Out](const char *Name) {
        return [&Out, Name](TCanvas *, TRozvrhOrientation, const TRect &R, const TRect &, const QString &T,
                   const QString &, bool Focused, TTextOrientation, const TRozvrhFocusCoordinates &C, bool Direct) {
            TReport Rep = MakeReport(Name, R, C);
            Rep.Direct = Direct;
            Rep.Focused = Focused;
            Rep.Text = T;
            Out.push_back(Rep);
        };
    };
    auto Separator = [&Out](const char *Name) {
        return [&Out, Name](TCanvas *, TRozvrhOrientation, TColor, const TRect &R, const TRect &, bool InHeader,
                   const TRozvrhFocusCoordinates &C) {
            TReport Rep = MakeReport(Name, R, C);
            Rep.InHeader = InHeader;
            Out.push_back(Rep);
        };
    };
    P.UnusedWeekHeaderArea = Area("UnusedWeek");
    P.UnusedDayHeaderArea = Area("UnusedDay");
    P.UnusedSuperGroupHeaderArea = Area("UnusedSuperGroup");
    P.UnusedGroupHeaderArea = Area("UnusedGroup");
    P.HeaderConnerArea = Area("Corner");
    P.DataArea = Area("Data");
    P.UnusedDataArea = Area("UnusedData");
    P.UnusedHeaderArea = Area("UnusedHeader");
    P.WeekHeaderButtonArea = Button("Week");
    P.DayHeaderButtonArea = Button("Day");
    P.SuperGroupHeaderButtonArea = Button("SuperGroup");
    P.GroupHeaderButtonArea = Button("Group");
    P.TimeBoxNumButtonArea = Button("BoxNumber");
    P.TimeBoxTimeButtonArea = Button("BoxTime");
    P.WeekSeparatorArea = Separator("WeekSep");
    P.DaySeparatorArea = Separator("DaySep");
    P.SuperGroupSeparatorArea = Separator("SuperGroupSep");
    P.GroupSeparatorArea = Separator("GroupSep");
    P.TimeBoxSeparatorArea = Separator("BoxSep");
    P.TimeRullerArea = [&Out](TCanvas *, TRozvrhOrientation, const TRect &R, const TRozvrhFocusCoordinates &C) {
        Out.push_back(MakeReport("Ruler", R, C));
    };
    P.TimeRullerHeaderArea = Button("RulerHeader");
    P.TimeLineHeaderArea = Button("TimeLineHeader");
    P.LineArea = [&Out](TCanvas *, TRozvrhOrientation, const TRect &R, const TRect &, bool Focused,
                     const TRozvrhFocusCoordinates &C) {
        TReport Rep = MakeReport("Line", R, C);
        Rep.Focused = Focused;
        Out.push_back(Rep);
    };
    P.ItemArea = [&Out](TCanvas *, TRozvrhOrientation, const TRect &Original, const TRect &R, const TRect &,
                     const TRect &, TRozvrhDataItem *Item, const TRozvrhFocusCoordinates &C) {
        TReport Rep = MakeReport("Item", R, C);
        Rep.Item = Item;
        Rep.Original = Original;
        Out.push_back(Rep);
    };
    V->ClientAreaIterator(F, nullptr, Offset, Clip, P);
    return Out;
}

inline std::vector<TReport> Only(const std::vector<TReport> &All, const std::string &Slot)
{
    std::vector<TReport> Out;
    for (const TReport &R : All)
        if (R.Slot == Slot)
            Out.push_back(R);
    return Out;
}

inline const TRect Everything(-2147483647, -2147483647, 2147483647, 2147483647);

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
