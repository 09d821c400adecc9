// One 20 ms tick of the scroll animation in a stack of 30 pages (two lines with an edit each,
// a notice on every third) at 144 DPI: the tick moves the scroll box, and the pages in view and
// the navigator are painted; beside a QScrollArea with a QListWidget holding the same 30 pages
// of QLineEdits, moved by the same steps and painted the same way.
#include "package/controls/ZpEdit.h"
#include "package/tabs/ZpScrollPages.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpWinControl.h"
#include "platform/Application.h"
#include "platform/Forms.h"

#include "WidgetBenchSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace {

// The width and height are in device pixels at 144 DPI and are also the size of the image both
// sides paint into.
constexpr int cDPI = 144, cPages = 30, cWidth = 1500, cHeight = 1000;

using WidgetBench::TBenchForm;

// Everything is built in 96-DPI units and scaled together at the end. The form owns the controls,
// so Stack is a plain pointer that stays valid as long as Form does.
struct TStackSetup
{
    std::unique_ptr<TBenchForm> Form;
    TZpScrollPages *Stack;
    TStackSetup()
    {
        Form = std::make_unique<TBenchForm>(cDPI);
        // Two thirds is 96/144. Integer division comes first, so the height is 1000 / 3 * 2 = 666,
        // not 667.
        Form->SetBounds(0, 0, cWidth / 3 * 2, cHeight / 3 * 2);
        Stack = new TZpScrollPages(Form.get());
        Stack->SetParent(Form.get());
        Stack->SetAlign(alClient);
        for (int I = 0; I < cPages; ++I) {
            auto *P = new TZpScrollPage(Form.get());
            P->SetName(QStringLiteral("pg%1").arg(I));
            P->SetCaption(QStringLiteral("Oddíl %1").arg(I + 1));
            P->SetDescription(QStringLiteral("Popis oddílu formuláře"));
            P->SetZpScrollPages(Stack);
            P->SetHeight(200);
            for (int L = 0; L < 2; ++L) {
                auto *Line = new TZpScrollPageLine(Form.get());
                Line->SetParent(P);
                // Tops of 1000 and 1001 place the second line after the first, keeping the order
                // of creation.
                Line->SetTop(1000 + L);
                Line->SetCaption(QStringLiteral("Pole %1").arg(L + 1));
                // Only the first line of a page is listed in the navigator, which matches the
                // single "Pole 1" row per page in the QListWidget.
                Line->SetShowInNavigator(L == 0);
                auto *E = new TZpEdit(Form.get());
                E->SetParent(Line);
                E->SetAlign(alTop);
                E->SetHeight(21);
                E->SetText(QStringLiteral("Hodnota %1.%2").arg(I + 1).arg(L + 1));
                // The notice goes on the second line of pages 0, 3, ... 27, ten pages in all.
                if (L == 1 && I % 3 == 0)
                    Line->Notifications()->Add()->SetText(QStringLiteral("Hodnota se ověřuje."));
            }
        }
        // Scaling comes after the last control is added, so that one call covers them all. A page
        // height of 200 corresponds to 300 at 144 DPI, the fixed height of the Qt pages.
        Form->ScaleForPPI(cDPI);
        Form->Show();
        Stack->UpdatePagesLayout();
    }
};

// The positions the animation passes from 0 towards Target (a quarter of the rest, halves to
// even), one per tick.
int NextPosition(int Pos, int Target)
{
    // With a target of 100, position 0 moves by 25 and position 97 by 1 (0.75 rounded). At 98 the
    // quarter is 0.5, which rounds to the even 0, so the position stops two short of the target.
    // The caller has to cover that last stretch itself.
    return Pos - int(std::nearbyint((Pos - Target) / 4.0));
}

void BM_ScrollPagesTick(benchmark::State &state)
{
    TStackSetup S;
    QImage Img(cWidth, cHeight, QImage::Format_ARGB32_Premultiplied);
    bool Down = true;
    for (auto _ : state) {
        // A finished animation is restarted at once, alternately towards page 22 and back to page
        // 0, so each iteration has a movement to paint.
        if (!S.Stack->Animator()->Enabled()) {
            S.Stack->ScrollToPage(S.Stack->GetPage(Down ? cPages - 8 : 0));
            Down = !Down;
        }
        // The tick is called directly instead of waiting for the timer, so the 20 ms interval does
        // not enter the result.
        S.Stack->AnimatorTick(S.Stack->Animator());
        S.Stack->render(&Img);
    }
}
BENCHMARK(BM_ScrollPagesTick)->Unit(benchmark::kMillisecond);

// Layouts and the scroll area take ownership of the widgets put into them, so deleting Root
// releases the whole tree.
struct TScrollAreaSetup
{
    std::unique_ptr<QWidget> Root;
    QScrollArea *Area;
    TScrollAreaSetup()
    {
        Root = std::make_unique<QWidget>();
        QFont F(QStringLiteral("DejaVu Sans"));
        // 12 * 144 / 96 = 18 pixels, which equals 9 points at 144 DPI.
        F.setPixelSize(MulDiv(12, cDPI, 96));
        Root->setFont(F);
        auto *H = new QHBoxLayout(Root.get());
        auto *List = new QListWidget;
        List->setFixedWidth(300);
        H->addWidget(List);
        Area = new QScrollArea;
        H->addWidget(Area);
        auto *Content = new QWidget;
        auto *V = new QVBoxLayout(Content);
        for (int I = 0; I < cPages; ++I) {
            List->addItem(QStringLiteral("Oddíl %1").arg(I + 1));
            List->addItem(QStringLiteral("   • Pole 1"));
            auto *Page = new QFrame;
            Page->setFrameShape(QFrame::StyledPanel);
            Page->setFixedHeight(300);
            auto *Form = new QFormLayout(Page);
            Form->addRow(new QLabel(QStringLiteral("<b>Oddíl %1</b>").arg(I + 1)));
            Form->addRow(new QLabel(QStringLiteral("Popis oddílu formuláře")));
            for (int L = 0; L < 2; ++L)
                Form->addRow(QStringLiteral("Pole %1").arg(L + 1),
                    new QLineEdit(QStringLiteral("Hodnota %1.%2").arg(I + 1).arg(L + 1)));
            if (I % 3 == 0)
                Form->addRow(new QLabel(QStringLiteral("Hodnota se ověřuje.")));
            V->addWidget(Page);
        }
        Area->setWidget(Content);
        Area->setWidgetResizable(true);
        Root->resize(cWidth, cHeight);
        Root->show();
    }
};

void BM_QScrollAreaTick(benchmark::State &state)
{
    TScrollAreaSetup S;
    QImage Img(cWidth, cHeight, QImage::Format_ARGB32_Premultiplied);
    QScrollBar *Bar = S.Area->verticalScrollBar();
    // Three quarters of the range is close to page 22 of 30, the far end of the other benchmark's
    // scroll.
    int Target = Bar->maximum() * 3 / 4;
    for (auto _ : state) {
        const int Next = NextPosition(Bar->value(), Target);
        // NextPosition makes no progress once it is two pixels from the target. This test
        // therefore jumps the rest of the way and turns round; without it the bar would stick
        // there and later iterations would paint an unmoving view.
        if (std::abs(Next - Target) < 3) {
            Bar->setValue(Target);
            Target = Target == 0 ? Bar->maximum() * 3 / 4 : 0;
        } else {
            Bar->setValue(Next);
        }
        S.Root->render(&Img);
    }
}
BENCHMARK(BM_QScrollAreaTick)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return WidgetBench::Main(argc, argv, [] {
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    });
}
