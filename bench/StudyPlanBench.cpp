// The study-plan view at 144 DPI in 1920 × 1080: 12 semesters of 60 subjects each (compulsory,
// optional and recommended subjects, a group over both semesters of every year and one group of a
// single semester). A full repaint, a wheel step and a page scroll (each painted to the window);
// beside them the same subject boxes with their two captions in a QGraphicsView scrolled by the
// same steps, and a plain QPainter pass drawing them into a QImage. Then the ordering of the plan
// and the rebuilding of its group runs.
#include "package/studyplan/StudPlanView.h"
#include "platform/ScrollBars.h"

#include "WidgetBenchSupport.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int cDPI = 144, cWidth = 1920, cHeight = 1080, cSemesters = 12, cRows = 60;

// Delivers the posted events, then the paints they asked for. The second round picks up what the
// first one posted or invalidated in turn, so that work counts for the step that caused it and not
// for the next one.
void Flush(QWidget *Window)
{
    for (int Round = 0; Round < 2; ++Round) {
        QCoreApplication::sendPostedEvents();
        WidgetBench::FlushPaints(Window);
    }
}

// The using-declaration makes SortData callable from the benchmarks, which time it by itself.
class TBenchPlanView : public TStudPlanView
{
public:
    using TStudPlanView::SortData;
    using TStudPlanView::TStudPlanView;
};

const char16_t *const cNames[] = {u"Matematická analýza", u"Programování", u"Databázové systémy",
    u"Počítačové sítě", u"Operační systémy", u"Angličtina", u"Etika v informatice", u"Strojové učení"};
// Taken by row modulo 6, so of each six rows three are P, two are V and one is D.
const char *const cTypes[] = {"P", "P", "V", "D", "P", "V"};

struct TPlan
{
    // Builds the form, sets the view's scale and size, and fills the plan between BeginUpdate and
    // EndUpdate. It ends by settling and flushing the form, so the first benchmark to call Plan()
    // does not time work left over from the building.
    TPlan()
    {
        Form.reset(NewForm<WidgetBench::TBenchForm>(cDPI));
        Form->SetBounds(0, 0, cWidth, cHeight);
        View = new TBenchPlanView(Form.get());
        View->SetParent(Form.get());
        View->HandleNeeded();
        View->ScaleForPPI(cDPI);
        View->SetBounds(0, 0, cWidth, cHeight);
        View->OnGroupGetInfo = [](TObject *, TGroupInfo *G) {
            G->MinPocetPredmetu = 2;
            G->MaxPocetPredmetu = 4;
        };
        View->BeginUpdate();
        View->AddDegree(QStringLiteral("B"), QStringLiteral("Bakalářský program"), 1);
        for (int S = 0; S < cSemesters; ++S) {
            // Two semesters share a year, which is added with the first of them, before any
            // semester names it as its parent. S = 5 gives year Y2, made at S = 4 as "3. ročník",
            // and is itself the sixth semester of the plan and the second of its year.
            const QString Y = QStringLiteral("Y%1").arg(S / 2);
            if (S % 2 == 0)
                View->AddYear(Y, QStringLiteral("B"), QStringLiteral("%1. ročník").arg(S / 2 + 1), S / 2 + 1);
            View->AddSemester(QStringLiteral("S%1").arg(S), Y, QStringLiteral("%1. semestr").arg(S + 1), S % 2 + 1);
        }
        // Adds 12 × 60 = 720 subjects. The semesters exist by now, as each item is attached by its
        // semester's ID.
        for (int S = 0; S < cSemesters; ++S)
            for (int R = 0; R < cRows; ++R) {
                TItemInfo *It = View->AddDataItem(QStringLiteral("S%1").arg(S));
                It->PredmetID = It->PredmetPlanuID = QStringLiteral("%1-%2").arg(S).arg(R);
                It->Zkratka = QStringLiteral("KIV/%1%2").arg(QChar(u'A' + R % 26)).arg(R);
                // The semester shifts the cycle of names, so the same row shows different names in
                // neighbouring columns. The row number keeps the names within a column distinct.
                It->Nazev = QString::fromUtf16(cNames[(R + S) % 8]) + QStringLiteral(" %1").arg(R);
                // Both semesters of a year compute the same Y ID, so that group has 2 × 10
                // subjects over two columns. An O ID belongs to one semester and has 4. The
                // remaining rows, 0-39 and 54-59, get "1".
                It->Kredity = QString::number(2 + R % 5);
                // Rows 40-49: the year's group, 50-53: this semester's own.
                It->PVSkupinaID = R >= 40 && R < 50   ? QStringLiteral("Y%1").arg(S / 2)
                                  : R >= 50 && R < 54 ? QStringLiteral("O%1").arg(S)
                                                      : QStringLiteral("1");
                // Needs PVSkupinaID set first, since the priority is worked out from the type and
                // the group together.
                It->Povinnost = View->TypeToPriority(QString::fromLatin1(cTypes[R % 6]), It->PVSkupinaID);
                // The test for 7 comes first, so rows 0 and 35, divisible by both numbers, get
                // iisDYes. Row 5 gets iisEYes and row 1 iisENo.
                It->Stav = R % 7 == 0 ? iisDYes : R % 5 == 0 ? iisEYes : iisENo;
            }
        // The items are put in order while the update is still open, so EndUpdate finds them
        // already sorted.
        View->SortData();
        View->EndUpdate();
        DispatchPostedMessages();
        WidgetBench::Settle(Form.get());
        Flush(Form.get());
    }
    ~TPlan()
    {
        // The form goes first, and then the messages posted up to and during its destruction are
        // dispatched.
        Form.reset();
        DispatchPostedMessages();
    }
    void Repaint()
    {
        // Only marks the whole client area as out of date; the painting itself happens in the
        // Flush that follows, before Repaint returns.
        InvalidateRect(View->Handle(), nullptr, false);
        Flush(Form.get());
    }
    std::unique_ptr<WidgetBench::TBenchForm> Form;
    TBenchPlanView *View = nullptr;
};

// Made once and kept to the end of the process: the application goes before static objects
// would.
TPlan &Plan()
{
    static TPlan *P = new TPlan;
    return *P;
}

void Prepare()
{
    // The display options scale with the system's DPI: the screen of the benchmark is a 144-DPI
    // one.
    TZpDPIInfo::OverrideSystemFontAndDPI(cDPI, QStringLiteral("DejaVu Sans"), 9.0);
    FreeZpCore();
}

// The wheel's step in pixels (one notch down from the top).
int WheelStep()
{
    // Measures the step by doing it: from the top, one notch down leaves a negative scroll
    // position, so a position of -90 means a step of 90. The view is put back to the top before
    // returning.
    TPlan &P = Plan();
    P.View->SetXYOffset(TPoint(0, 0));
    P.View->Perform(CM_MOUSEWHEEL, MAKEWPARAM(0, -120), MAKELPARAM(10, 400));
    const int Step = -P.View->VScrollPosition();
    P.View->SetXYOffset(TPoint(0, 0));
    return Step;
}

// The height of the area that scrolls: the header is taken off the client height, so a page step
// does not jump over rows hidden behind it.
int PageStep()
{
    return Plan().View->ClientHeight() - Plan().View->HeaderSY();
}

void BM_StudPlanFullRepaint(benchmark::State &State)
{
    TPlan &P = Plan();
    // One repaint ahead of the loop, so anything prepared on first painting is not timed.
    P.Repaint();
    for (auto _ : State)
        P.Repaint();
    State.counters["rows"] = double(P.View->RowCount());
    State.counters["columns"] = double(P.View->SemesterID().size());
}
BENCHMARK(BM_StudPlanFullRepaint)->Unit(benchmark::kMillisecond);

void BM_StudPlanWheelScroll(benchmark::State &State)
{
    TPlan &P = Plan();
    P.View->SetXYOffset(TPoint(0, 0));
    P.Repaint();
    // Offsets run from 0 at the top down to this negative value at the end. With a client height
    // of 1080, a header of 80 and a range of 4000 it is 1080 - 80 - 4000 = -3000.
    const int Lowest = P.View->ClientHeight() - P.View->HeaderSY() - P.View->GetYRange();
    int Delta = -120;
    long Moved = 0;
    for (auto _ : State) {
        const int Before = P.View->VScrollPosition();
        // Turns the wheel round at either end, so the loop can run for any number of iterations
        // without timing notches that move nothing.
        if ((Delta < 0 && Before <= Lowest) || (Delta > 0 && Before >= 0))
            Delta = -Delta;
        P.View->Perform(CM_MOUSEWHEEL, MAKEWPARAM(0, Delta), MAKELPARAM(10, 400));
        // The notch that reaches an end can be shorter than the others. The mean distance reported
        // as "moved" shows whether this run and the QGraphicsView run scrolled alike.
        Moved += std::abs(P.View->VScrollPosition() - Before);
        Flush(P.Form.get());
    }
    P.View->SetXYOffset(TPoint(0, 0));
    State.counters["moved"] = benchmark::Counter(double(Moved), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StudPlanWheelScroll)->Unit(benchmark::kMillisecond);

void BM_StudPlanPageScroll(benchmark::State &State)
{
    TPlan &P = Plan();
    P.View->SetXYOffset(TPoint(0, 0));
    P.Repaint();
    const int Step = PageStep();
    const int Lowest = P.View->ClientHeight() - P.View->HeaderSY() - P.View->GetYRange();
    int Y = 0, Direction = -1;
    for (auto _ : State) {
        // A page that would pass an end is replaced by one the other way, not cut short, so each
        // iteration moves a full page. With a step of 1000 and Lowest at -3500, Y goes 0, -1000,
        // -2000, -3000, -2000. This needs a scroll range of at least one page.
        int Next = Y + Direction * Step;
        if (Next < Lowest || Next > 0) {
            Direction = -Direction;
            Next = Y + Direction * Step;
        }
        Y = Next;
        P.View->SetXYOffset(TPoint(0, Y));
        Flush(P.Form.get());
    }
    P.View->SetXYOffset(TPoint(0, 0));
}
BENCHMARK(BM_StudPlanPageScroll)->Unit(benchmark::kMillisecond);

void BM_StudPlanSortAndUpdate(benchmark::State &State)
{
    TPlan &P = Plan();
    for (auto _ : State) {
        // The plan was already sorted when it was built, so this times sorting rows that are in
        // order, followed by the rebuilding in UpdateData.
        P.View->SortData();
        P.View->UpdateData();
    }
    State.counters["subjects"] = double(cSemesters * cRows);
}
BENCHMARK(BM_StudPlanSortAndUpdate)->Unit(benchmark::kMillisecond);

// ---- the counterparts

struct TBox
{
    // Position, captions and colour, enough to draw a subject without asking the view again. The
    // scene and the plain painter both draw from these.
    TRect R;
    QString Code, Name;
    TColor Color;
};

// Every subject box where the view paints it unscrolled, with its captions.
std::vector<TBox> BoxesOf(TStudPlanView *V)
{
    // Cell rectangles are wanted for the unscrolled view, so the offset is cleared before the
    // first one is read. The view stays at the top afterwards.
    V->SetXYOffset(TPoint(0, 0));
    std::vector<TBox> Out;
    for (int X = 0; X < int(V->SemesterID().size()); ++X) {
        const TItemInfoList &L = *V->GetColData(X);
        for (int Y = 0; Y < int(L.size()); ++Y)
            Out.push_back({V->GetItmRect(V->GetCellRect(X, Y)), L[std::size_t(Y)]->Zkratka, L[std::size_t(Y)]->Nazev,
                V->PriorityToColor(L[std::size_t(Y)]->Povinnost)});
    }
    return Out;
}

QFont BenchFont()
{
    QFont F(QStringLiteral("DejaVu Sans"));
    // 9 points at 144 DPI are 144 * 9 / 72 = 18 pixels, the size that Prepare sets for the plan
    // view. A pixel size keeps it independent of the DPI Qt assumes.
    F.setPixelSize(cDPI * 9 / 72);
    return F;
}

struct TSceneView
{
    // Builds one rectangle item per subject with two text items as its children. Reading the boxes
    // calls Plan(), so the plan is made first if no benchmark has done so yet.
    TSceneView()
    {
        const QFont F = BenchFont();
        for (const TBox &B : BoxesOf(Plan().View)) {
            // The outline is drawn along the far edge, so the rectangle is one pixel smaller each
            // way: a box 200 wide spans pixels 0 to 199.
            auto *Rect = Scene.addRect(QRectF(0, 0, B.R.Width() - 1, B.R.Height() - 1), QPen(Qt::black),
                QBrush(ToQColor(B.Color)));
            Rect->setPos(B.R.Left, B.R.Top);
            // As a child of the rectangle, the text is placed relative to the box's corner and is
            // deleted along with it.
            auto *Code = new QGraphicsSimpleTextItem(B.Code, Rect);
            Code->setFont(F);
            Code->setPos(3, 1);
            auto *Name = new QGraphicsSimpleTextItem(B.Name, Rect);
            Name->setFont(F);
            Name->setPos(3, B.R.Height() / 2);
        }
        // Fixes the scrollable area to what the items cover, which sets the range of the scroll
        // bar used below.
        Scene.setSceneRect(Scene.itemsBoundingRect());
        View = std::make_unique<QGraphicsView>(&Scene);
        View->resize(cWidth, cHeight);
        View->setBackgroundBrush(Qt::white);
        WidgetBench::Settle(View.get());
        Flush(View.get());
    }
    // Declared before the view, so it is destroyed after it; the view points to the scene without
    // owning it.
    QGraphicsScene Scene;
    std::unique_ptr<QGraphicsView> View;
};

TSceneView &Scene()
{
    static TSceneView *S = new TSceneView;
    return *S;
}

void BM_GraphicsViewFullRepaint(benchmark::State &State)
{
    TSceneView &S = Scene();
    for (auto _ : State) {
        // A QGraphicsView paints its scene on the viewport widget, so that is the widget to
        // update.
        S.View->viewport()->update();
        Flush(S.View.get());
    }
    State.counters["items"] = double(S.Scene.items().size());
}
BENCHMARK(BM_GraphicsViewFullRepaint)->Unit(benchmark::kMillisecond);

// Scrolls by the given number of pixels per iteration, back and forth, starting at the top. The
// steps go through the bar's slider actions, as a click on its arrow would.
void GraphicsViewSteps(benchmark::State &State, int Step)
{
    TSceneView &S = Scene();
    QScrollBar *Bar = S.View->verticalScrollBar();
    Bar->setSingleStep(Step);
    Bar->setValue(Bar->minimum());
    Flush(S.View.get());
    QAbstractSlider::SliderAction Action = QAbstractSlider::SliderSingleStepAdd;
    long Moved = 0;
    for (auto _ : State) {
        // Reverses before a step would be cut short. With a maximum of 3500 and a step of 1000 the
        // value climbs to 3000, then goes back down to 0 and starts again.
        if (Bar->value() + Step > Bar->maximum())
            Action = QAbstractSlider::SliderSingleStepSub;
        else if (Bar->value() - Step < Bar->minimum())
            Action = QAbstractSlider::SliderSingleStepAdd;
        const int Before = Bar->value();
        Bar->triggerAction(Action);
        Moved += std::abs(Bar->value() - Before);
        Flush(S.View.get());
    }
    State.counters["moved"] = benchmark::Counter(double(Moved), benchmark::Counter::kAvgIterations);
}

void BM_GraphicsViewWheelScroll(benchmark::State &State)
{
    // The distance is measured on the plan view, before the timed loop starts, so both views
    // scroll by the same number of pixels.
    GraphicsViewSteps(State, WheelStep());
}
BENCHMARK(BM_GraphicsViewWheelScroll)->Unit(benchmark::kMillisecond);

void BM_GraphicsViewPageScroll(benchmark::State &State)
{
    GraphicsViewSteps(State, PageStep());
}
BENCHMARK(BM_GraphicsViewPageScroll)->Unit(benchmark::kMillisecond);

void BM_QPainterBoxesIntoImage(benchmark::State &State)
{
    // Collected once ahead of the loop, so only the drawing is timed.
    const std::vector<TBox> Boxes = BoxesOf(Plan().View);
    QImage Image(cWidth, cHeight, QImage::Format_ARGB32_Premultiplied);
    const QFont F = BenchFont();
    for (auto _ : State) {
        Image.fill(Qt::white);
        QPainter P(&Image);
        P.setFont(F);
        for (const TBox &B : Boxes) {
            // Boxes that start below the image are skipped, as a view would leave out what is not
            // visible.
            if (B.R.Top > cHeight)
                continue;
            P.setPen(Qt::black);
            P.setBrush(ToQColor(B.Color));
            P.drawRect(B.R.Left, B.R.Top, B.R.Width() - 1, B.R.Height() - 1);
            // drawText takes the baseline, not the top of the text, so the font's pixel size is
            // added to bring the caption near the place it has in the scene.
            P.drawText(B.R.Left + 3, B.R.Top + 1 + F.pixelSize(), B.Code);
            P.drawText(B.R.Left + 3, B.R.Top + B.R.Height() / 2 + F.pixelSize(), B.Name);
        }
    }
}
BENCHMARK(BM_QPainterBoxesIntoImage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return WidgetBench::Main(argc, argv, Prepare);
}
