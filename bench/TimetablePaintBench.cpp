// The timetable view's painting at 144 DPI in 1920 × 1080: a week of 5 days × 07:00-19:00 with 20
// groups and 500 lessons (subject, room, teacher). A full repaint, a scroll by a line and by a
// page (each painted to the window), and the first paint with the fitting of the blocks' texts;
// beside them the same 500 rectangle-and-text items in a QGraphicsView scrolled by the same steps
// and a plain QPainter pass drawing them into a QImage. Then a one-pixel hit-test walk over
// 30,000 blocks and a step of the running focus frame.
#include "package/timetable/RozvrhView.h"

#include "WidgetBenchSupport.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The pixel size of the timetable form, of the graphics view and of the image alike, so that the
// three ways of drawing cover the same area.
constexpr int cDPI = 144, cWidth = 1920, cHeight = 1080;

// Everything pending delivered and painted now: posted events (a graphics scene processes its
// changes in queued calls), then the window's paints, twice (the second round paints what the
// first one's events asked for).
void Flush(QWidget *Window)
{
    for (int Round = 0; Round < 2; ++Round) {
        QCoreApplication::sendPostedEvents();
        WidgetBench::FlushPaints(Window);
    }
}

// A row holds subject, teacher and room in this order. The constructor below picks a row with a
// remainder by 8, so that divisor has to follow the number of rows.
const char16_t *const cSubjects[][3] = {
    {u"Matematika I", u"Novák", u"Aula"},
    {u"Fyzika", u"Svobodová", u"B204"},
    {u"Programování v C++", u"Dvořák", u"Lab 2"},
    {u"Databázové systémy", u"Černá", u"A12"},
    {u"Angličtina", u"Kučerová", u"C3"},
    {u"Algoritmy a datové struktury", u"Procházka", u"B115"},
    {u"Statistika", u"Veselý", u"A08"},
    {u"Elektrotechnika", u"Horák", u"Lab 4"},
};

// The view with its focus open to the benchmark.
class TBenchRozvrhView : public TRozvrhView
{
public:
    using TRozvrhView::TRozvrhView;
    using TRozvrhView::FAktFocus;
};

// A shown package form at 144 DPI with a timetable view filling it, the focus on the first
// lesson of the first group.
struct TPaintView
{
    // Builds 5 × Groups × LessonsPerCell lessons: 20 groups with 5 lessons give 500, 40 groups
    // with 150 give 30,000. The headers go in first, because AddDataItem addresses a cell by its
    // day and group index.
    explicit TPaintView(int Groups, int LessonsPerCell)
    {
        Form.reset(NewForm<WidgetBench::TBenchForm>(cDPI));
        Form->SetBounds(0, 0, cWidth, cHeight);
        View = new TBenchRozvrhView(Form.get());
        View->SetParent(Form.get());
        View->HandleNeeded();
        View->ScaleForPPI(cDPI);
        View->SetBounds(0, 0, cWidth, cHeight);
        // The graphics view and the QPainter pass below use the same family in 8 bold and 7, so
        // the text work stays comparable.
        for (int P : {2, 8, 9}) {
            TFont F;
            F.SetName(QStringLiteral("DejaVu Sans"));
            F.SetSize(P == 2 ? 8 : 7);
            F.SetStyle(P == 2 ? TFontStyles{fsBold} : TFontStyles{});
            View->TextParams(P)->SetFont(&F);
        }
        View->BeginUpdate();
        View->Clear();
        // 96-DPI sizes scaled by hand: 144 * 44 / 96 = 66 and 144 * 60 / 96 = 90 pixels. The
        // multiplication has to come first, as 144 / 96 in whole numbers is 1.
        View->SetLineHeight(cDPI * 44 / 96);
        View->SetBoxWidth(cDPI * 60 / 96);
        View->SetBoxWidthTime(EncodeTime(0, 45, 0, 0));
        View->SuperGroups()->SetGroupHeaderVisible(true);
        View->Weeks()->Add();
        const char16_t *Days[] = {u"Po", u"Út", u"St", u"Čt", u"Pá"};
        for (const char16_t *D : Days)
            View->Days()->Add()->SetZkratka(QString::fromUtf16(D));
        TRozvrhSuperGroup *Super = View->SuperGroups()->Add();
        for (int G = 0; G < Groups; ++G)
            Super->Groups()->Add()->SetZkratka(QString::number(51 + G));
        TTimeLine *Line = View->TimeLines()->Add();
        // Twelve boxes numbered 1 to 12, each ending where the next one starts: 07:00-08:00 up to
        // 18:00-19:00.
        for (int H = 7; H < 19; ++H) {
            TTimeBox *Box = Line->TimeBoxes()->Add();
            Box->SetNumber(H - 6);
            Box->SetCasOd(EncodeTime(H, 0, 0, 0));
            Box->SetCasDo(EncodeTime(H + 1, 0, 0, 0));
        }
        View->EndUpdate();
        View->AddZeroRozvrh();
        // A second batch for the lessons, so that adding them costs one layout at its end and not
        // one for every property set.
        View->BeginUpdate();
        // Lessons of one or two hours in every cell, apart from each other.
        int ID = 1;
        for (int D = 0; D < 5; ++D)
            for (int G = 0; G < Groups; ++G)
                for (int L = 0; L < LessonsPerCell; ++L) {
                    // Spreads the lessons over the twelve hours: 5 lessons start at hours 0, 2, 4,
                    // 7 and 9, one hour later where group plus day is odd. With 150 lessons 12 or
                    // 13 share a start and overlap. The outer remainder brings 11 + 1 back to hour
                    // 0.
                    const int Start = (L * 12 / LessonsPerCell + (G + D) % 2) % 12;
                    const int Length = (L + G) % 3 == 0 ? 2 : 1;
                    TRozvrhDataItem *Item = View->AddDataItem(0, D, 0, G, 0);
                    Item->SetCasOd(EncodeTime(7 + Start, 0, 0, 0));
                    // The end lies a quarter before the full hour, which leaves a gap to a lesson
                    // starting then: Start 2 and Length 2 give 09:00-10:45. The cap matters for a
                    // two-hour lesson starting at 18:00, which ends at 18:45 instead of 19:45.
                    Item->SetCasDo(EncodeTime(std::min(19, 7 + Start + Length), 0, 0, 0) - EncodeTime(0, 15, 0, 0));
                    TItemIDRec IDRec;
                    IDRec.ItemType = 1;
                    // Numbers run on through all days and groups, so no two lessons of the view
                    // share an ID.
                    IDRec.ItemID = ID++;
                    Item->SetItemID(IDRec);
                    const auto &S = cSubjects[(L + G + D) % 8];
                    // BlocksOf reads these three lines back as subject, teacher and room; a text
                    // moved to another line here has to move there too.
                    Item->SetLineCT(QString::fromUtf16(S[0]));
                    Item->SetLineCB(QString::fromUtf16(S[1]));
                    Item->SetLineRB(QString::fromUtf16(S[2]));
                    Item->SetBarva(TColor(0xD0E8F8 + 0x0A0404 * ((L + G) % 4)));
                }
        View->EndUpdate();
        // Written straight into the field, once the lessons exist and before the pending messages
        // are delivered and the window is painted.
        View->FAktFocus = FocCoord(0, 0, 0, 0, 0, 0, 0, 0);
        DispatchPostedMessages();
        WidgetBench::Settle(Form.get());
        View->SetFocus();
        // Takes the paints caused by the setup and by the focus out of the way, so that they don't
        // fall into the first measured step.
        Flush(Form.get());
    }
    ~TPaintView()
    {
        // The form goes first, and the view with it as its owner; then the messages still posted
        // are delivered, so that none are left over for the next benchmark.
        Form.reset();
        DispatchPostedMessages();
    }
    // The client area painted afresh (the frame and bars stay, as a graphics view's viewport
    // repaints without its scroll bars).
    void Repaint()
    {
        // Marks the whole client area without erasing its background. This only requests the
        // paint; the Flush after it makes the paint happen within the measured step.
        InvalidateRect(View->Handle(), nullptr, false);
        Flush(Form.get());
    }
    std::unique_ptr<WidgetBench::TBenchForm> Form;
    TBenchRozvrhView *View = nullptr;
};

// One view of 5 × 20 × 5 = 500 lessons, built at the first call and shared by the benchmarks from
// then on. Whoever scrolls it has to put the offset back, as ScrollSteps does.
TPaintView &Week()
{
    static TPaintView V(20, 5);
    return V;
}

// The week's blocks where the view paints them, with their texts.
struct TBlock
{
    TRect R;
    QString Subject, Teacher, Room;
    TColor Color;
};

// Collects the blocks through the view's own layout walk. Only the block callback is set and no
// canvas is given, so the walk serves to read positions and texts.
std::vector<TBlock> BlocksOf(TRozvrhView *V)
{
    std::vector<TBlock> Out;
    TIteratorEventProcRec P;
    P.ItemArea = [&Out](TCanvas *, TRozvrhOrientation, const TRect &Original, const TRect &, const TRect &,
                     const TRect &, TRozvrhDataItem *Item, const TRozvrhFocusCoordinates &) {
        Out.push_back({Original, Item->LineCT(), Item->LineCB(), Item->LineRB(), Item->Barva()});
    };
    // The zero offset makes the rectangles independent of the current scroll position, and the
    // huge clip lets in blocks far outside the window.
    V->ClientAreaIterator(aifPaint, nullptr, TPoint(0, 0), TRect(-100000, -100000, 100000, 100000), P);
    return Out;
}

void BM_RozvrhFullRepaint(benchmark::State &State)
{
    TPaintView &W = Week();
    // One paint ahead of the loop fits the texts if a layout has dropped them, so that the loop
    // measures repaints with the fitting already done.
    W.Repaint();
    for (auto _ : State)
        W.Repaint();
    State.counters["blocks"] = double(BlocksOf(W.View).size());
}
BENCHMARK(BM_RozvrhFullRepaint)->Unit(benchmark::kMillisecond);

// The first paint: every block's nine texts fitted anew (the layout that forgets them is not
// counted).
void BM_RozvrhFirstPaintWithFitting(benchmark::State &State)
{
    TPaintView &W = Week();
    for (auto _ : State) {
        State.PauseTiming();
        // An empty batch is enough to run the layout. Its messages are delivered while the clock
        // stands, which leaves the paint alone to be measured.
        W.View->BeginUpdate();
        W.View->EndUpdate();
        DispatchPostedMessages();
        State.ResumeTiming();
        W.Repaint();
    }
}
BENCHMARK(BM_RozvrhFirstPaintWithFitting)->Unit(benchmark::kMillisecond);

// Scrolls up and down between the ends of the week, turning round when the next step would leave
// the range. Offsets are zero at the top and negative below it.
void ScrollSteps(benchmark::State &State, int Step)
{
    TPaintView &W = Week();
    W.View->SetXYOffset(TPoint(0, 0));
    W.Repaint();
    // The offset at which the end of the content meets the bottom of the client area: a client
    // height of 1000 and a range of 3000 give -2000.
    const int Lowest = W.View->GetClientSYActual() - W.View->GetYRange();
    int Y = 0, Direction = -1;
    for (auto _ : State) {
        int Next = Y + Direction * Step;
        // A step is never shortened at an end: with Lowest -2000 and Step 900 the offsets run 0,
        // -900, -1800, -900, 0. The turned step is not checked again, so the content has to exceed
        // the client area by at least one step.
        if (Next < Lowest || Next > 0) {
            Direction = -Direction;
            Next = Y + Direction * Step;
        }
        Y = Next;
        W.View->SetXYOffset(TPoint(0, Y));
        Flush(W.Form.get());
    }
    W.View->SetXYOffset(TPoint(0, 0));
}

void BM_RozvrhLineScroll(benchmark::State &State)
{
    ScrollSteps(State, Week().View->LineHeight());
}
BENCHMARK(BM_RozvrhLineScroll)->Unit(benchmark::kMillisecond);

void BM_RozvrhPageScroll(benchmark::State &State)
{
    // A page is the full client height, with no overlap, so nothing of the previous screen can be
    // reused.
    ScrollSteps(State, Week().View->GetClientSYActual());
}
BENCHMARK(BM_RozvrhPageScroll)->Unit(benchmark::kMillisecond);

// ---- the counterparts: the same blocks as QGraphicsView items, and a plain QPainter pass

struct TSceneView
{
    TSceneView()
    {
        // The items take their places and texts from the timetable's layout, so both views show
        // the same picture and scroll over the same distance.
        const std::vector<TBlock> Blocks = BlocksOf(Week().View);
        QFont Bold(QStringLiteral("DejaVu Sans"));
        // Points turned into pixels by hand, 144 * 8 / 72 = 16 and 144 * 7 / 72 = 14, which keeps
        // the size independent of the screen's own DPI.
        Bold.setPixelSize(cDPI * 8 / 72);
        Bold.setBold(true);
        QFont Small(QStringLiteral("DejaVu Sans"));
        Small.setPixelSize(cDPI * 7 / 72);
        for (const TBlock &B : Blocks) {
            // One pixel less than the block both ways, because the one-pixel outline adds it
            // again: a block 90 wide gets a rectangle of 89.
            auto *Rect = Scene.addRect(QRectF(0, 0, B.R.Width() - 1, B.R.Height() - 1), QPen(Qt::black),
                QBrush(ToQColor(B.Color)));
            Rect->setPos(B.R.Left, B.R.Top);
            // A child of the rectangle: its position counts from the block's corner, and the
            // rectangle deletes it.
            auto *Subject = new QGraphicsSimpleTextItem(B.Subject, Rect);
            Subject->setFont(Bold);
            Subject->setPos(6, 4);
            auto *Teacher = new QGraphicsSimpleTextItem(B.Teacher, Rect);
            Teacher->setFont(Small);
            Teacher->setPos(6, B.R.Height() - 22);
            auto *Room = new QGraphicsSimpleTextItem(B.Room, Rect);
            Room->setFont(Small);
            Room->setPos(B.R.Width() - 40, B.R.Height() - 22);
        }
        Scene.setSceneRect(Scene.itemsBoundingRect());
        View = std::make_unique<QGraphicsView>(&Scene);
        View->resize(cWidth, cHeight);
        View->setBackgroundBrush(Qt::white);
        WidgetBench::Settle(View.get());
        Flush(View.get());
    }
    // Declared before the view, so that it is destroyed after it and the view does not outlive its
    // scene.
    QGraphicsScene Scene;
    std::unique_ptr<QGraphicsView> View;
};

TSceneView &Scene()
{
    static TSceneView S;
    return S;
}

void BM_GraphicsViewFullRepaint(benchmark::State &State)
{
    TSceneView &S = Scene();
    for (auto _ : State) {
        // The viewport is what paints the scene; update() only queues the paint, which Flush then
        // delivers.
        S.View->viewport()->update();
        Flush(S.View.get());
    }
    // Child texts count as items too, four per block: 500 blocks make 2,000.
    State.counters["items"] = double(S.Scene.items().size());
}
BENCHMARK(BM_GraphicsViewFullRepaint)->Unit(benchmark::kMillisecond);

struct TPaintCounter : QObject
{
    int Paints = 0;
    bool eventFilter(QObject *, QEvent *E) override
    {
        if (E->type() == QEvent::Paint)
            ++Paints;
        // False passes the event on, so the viewport still paints what is being counted.
        return false;
    }
};

// The counterpart of ScrollSteps, driven through the scroll bar with the same pixel step taken
// from the timetable view.
void GraphicsViewSteps(benchmark::State &State, int Step)
{
    TSceneView &S = Scene();
    TPaintCounter Counter;
    S.View->viewport()->installEventFilter(&Counter);
    QScrollBar *Bar = S.View->verticalScrollBar();
    Bar->setSingleStep(Step);
    Bar->setValue(Bar->minimum());
    Flush(S.View.get());
    QAbstractSlider::SliderAction Action = QAbstractSlider::SliderSingleStepAdd;
    long Moved = 0;
    for (auto _ : State) {
        // Turns round before the bar would cut a step short: with a maximum of 1000 and a step of
        // 300 the values run 0, 300, 600, 900, 600. Between the ends the last action stays in
        // force.
        if (Bar->value() + Step > Bar->maximum())
            Action = QAbstractSlider::SliderSingleStepSub;
        else if (Bar->value() - Step < Bar->minimum())
            Action = QAbstractSlider::SliderSingleStepAdd;
        const int Before = Bar->value();
        Bar->triggerAction(Action);
        Moved += std::abs(Bar->value() - Before);
        Flush(S.View.get());
    }
    S.View->viewport()->removeEventFilter(&Counter);
    // The average distance per step; a value equal to Step confirms that the bar really moved in
    // full each time.
    State.counters["moved"] = benchmark::Counter(double(Moved), benchmark::Counter::kAvgIterations);
    State.counters["paints"] = benchmark::Counter(double(Counter.Paints), benchmark::Counter::kAvgIterations);
}

void BM_GraphicsViewLineScroll(benchmark::State &State)
{
    GraphicsViewSteps(State, Week().View->LineHeight());
}
BENCHMARK(BM_GraphicsViewLineScroll)->Unit(benchmark::kMillisecond);

void BM_GraphicsViewPageScroll(benchmark::State &State)
{
    GraphicsViewSteps(State, Week().View->GetClientSYActual());
}
BENCHMARK(BM_GraphicsViewPageScroll)->Unit(benchmark::kMillisecond);

void BM_QPainterBlocksIntoImage(benchmark::State &State)
{
    const std::vector<TBlock> Blocks = BlocksOf(Week().View);
    QImage Image(cWidth, cHeight, QImage::Format_ARGB32_Premultiplied);
    QFont Bold(QStringLiteral("DejaVu Sans"));
    Bold.setPixelSize(cDPI * 8 / 72);
    Bold.setBold(true);
    QFont Small(QStringLiteral("DejaVu Sans"));
    Small.setPixelSize(cDPI * 7 / 72);
    for (auto _ : State) {
        Image.fill(Qt::white);
        // The painter lives for one iteration, so it has finished with the image before the next
        // fill.
        QPainter P(&Image);
        for (const TBlock &B : Blocks) {
            // Blocks starting below the image are left out; continue and not break, since the list
            // need not be ordered from top to bottom.
            if (B.R.Top > cHeight)
                continue;
            P.setPen(Qt::black);
            P.setBrush(ToQColor(B.Color));
            P.drawRect(B.R.Left, B.R.Top, B.R.Width() - 1, B.R.Height() - 1);
            P.setFont(Bold);
            // drawText takes the baseline, not the top as the scene items do, hence the added font
            // height. Likewise 8 above the bottom matches the items' 22, less the 14 of the small
            // font.
            P.drawText(B.R.Left + 6, B.R.Top + 4 + Bold.pixelSize(), B.Subject);
            P.setFont(Small);
            P.drawText(B.R.Left + 6, B.R.Bottom - 8, B.Teacher);
            P.drawText(B.R.Right - 40, B.R.Bottom - 8, B.Room);
        }
    }
}
BENCHMARK(BM_QPainterBlocksIntoImage)->Unit(benchmark::kMillisecond);

// ---- a hit test over 30,000 blocks, and a step of the running frame

void BM_RozvrhOnePixelWalkOver30000Blocks(benchmark::State &State)
{
    // A view of its own with 5 × 40 × 150 = 30,000 lessons; building it lies outside the loop and
    // is not measured.
    TPaintView V(40, 150);
    const TRect D = V.View->GetClientDataRect();
    // Counted from the corner of the data area, so that the point falls among the cells and not on
    // the headers.
    const TPoint At(D.Left + 300, D.Top + 200);
    int Hits = 0;
    TIteratorEventProcRec P;
    P.ItemArea = [&Hits](TCanvas *, TRozvrhOrientation, const TRect &, const TRect &, const TRect &, const TRect &,
                     TRozvrhDataItem *, const TRozvrhFocusCoordinates &) { ++Hits; };
    // The clip is one pixel wide and high, and the callback only counts, so the time is that of
    // the walk itself. The hits show how many blocks it reported per walk.
    for (auto _ : State)
        V.View->ClientAreaIterator(aifDetectPointPosition, nullptr, TPoint(0, 0),
            TRect(At.X, At.Y, At.X + 1, At.Y + 1), P);
    State.counters["blocks"] = double(BlocksOf(V.View).size());
    State.counters["hits"] = benchmark::Counter(double(Hits), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RozvrhOnePixelWalkOver30000Blocks)->Unit(benchmark::kMicrosecond);

void BM_RozvrhFrameStep(benchmark::State &State)
{
    TPaintView &W = Week();
    W.Repaint();
    for (auto _ : State) {
        // Calls the timer's handler directly, so that the steps follow one another without waiting
        // for the timer.
        W.View->FocusRunTimerProc(nullptr);
        Flush(W.Form.get());
    }
    State.counters["frame_rects"] = double(W.View->RunRectList().size());
}
BENCHMARK(BM_RozvrhFrameStep)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return WidgetBench::Main(argc, argv);
}
