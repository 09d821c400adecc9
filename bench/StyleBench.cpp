// One frame of 100 hovered 120 x 28 push buttons with a caption: painted by the package's style
// painter (body from the sheet, caption, overlay, copy to the canvas; the parent shows through)
// beside QStyle drawing 100 hovered QPushButtons of the same size into the same kind of frame.
#include "package/richtext/HxHTMLText.h"
#include "package/visual/ZpCaption.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpStyleBasic.h"
#include "platform/Controls.h"
#include "platform/Forms.h"

#include "WidgetBenchSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <memory>
#include <vector>

namespace {

// Ten columns and ten rows of 124 × 32 cells, gap included, make a frame of 1240 × 320 pixels.
constexpr int cCount = 100, cCols = 10, cW = 120, cH = 28, cGap = 4;

// The image button of the package as the painter knows it (its class name selects the painter).
class TCustomZpImBtn : public TCustomControl, public IZpStyledWinControl
{
public:
    using TCustomControl::TCustomControl;
    // Takes the button out of the core's structures before it is gone. The result of
    // GetZpCore(true) is tested because it can be null, for instance when the form is destroyed
    // late.
    ~TCustomZpImBtn() override
    {
        if (TZpCore *Core = GetZpCore(true))
            Core->RemoveFromStructures(this);
    }
};
class TZpImBtn : public TCustomZpImBtn
{
public:
    using TCustomZpImBtn::TCustomZpImBtn;
};

// Fills row by row: button 23 is in column 3 of row 2, so its corner is at (3 * 124, 2 * 32) =
// (372, 64).
TPoint CellAt(int i)
{
    return {i % cCols * (cW + cGap), i / cCols * (cH + cGap)};
}

QImage Frame()
{
    QImage Img(cCols * (cW + cGap), (cCount / cCols) * (cH + cGap), QImage::Format_ARGB32_Premultiplied);
    Img.fill(QColor(0xF0, 0xF0, 0xF0));
    return Img;
}

// The buttons, captions, image and theme are set up once. Each iteration then makes a painter for
// each button, runs it through its steps and discards it, so the cost of creating painters is part
// of the result.
void BM_StylePainterHoveredButtons(benchmark::State &state)
{
    std::unique_ptr<TForm> Form(NewForm<TForm>(nullptr));
    Form->SetBounds(0, 0, 1300, 400);
    // The same grey as the background of Frame(), so what shows through from the parent matches
    // the image. Equal channels make the byte order irrelevant.
    Form->SetColor(TColor(0xF0F0F0));
    std::vector<TZpImBtn *> Buttons;
    // Declared after the form, so the captions are destroyed before it and the buttons they refer
    // to. The buttons are plain pointers because the form owns them.
    std::vector<std::unique_ptr<TZpCaptionedComponentCaption>> Captions;
    for (int i = 0; i < cCount; ++i) {
        auto *B = new TZpImBtn(Form.get());
        B->SetParent(Form.get());
        const TPoint P = CellAt(i);
        B->SetBounds(P.X, P.Y, cW, cH);
        Buttons.push_back(B);
        auto C = std::make_unique<TZpCaptionedComponentCaptionWWtAcTEe>(B, B);
        C->CaptionText()->SetValue(QStringLiteral("Uložit %1").arg(i));
        Captions.push_back(std::move(C));
    }
    Form->Show();
    QImage Img = Frame();
    TCanvas Canvas;
    Canvas.BindDevice(&Img);
    const TZpTheme *Theme = GetZpCore()->GetActiveTheme();
    for (auto _ : state) {
        for (int i = 0; i < cCount; ++i) {
            TZpImBtn *B = Buttons[size_t(i)];
            // The middle of the button, which is what makes it hovered; the painter gets it in
            // both screen and client coordinates.
            const TPoint Mouse(cW / 2, cH / 2);
            // Moves the origin to the button's cell, so the painter can draw at (0, 0) whichever
            // button it is.
            Canvas.SetViewportOrg(CellAt(i));
            std::unique_ptr<TZpStyleComponent> P(Theme->GetStyleComponent(QString(), B->ClassType())
                                                     .Create(B, B, Rect(0, 0, cW, cH), &Canvas,
                                                         B->ClientToScreen(Mouse), Mouse, clNone, 0));
            P->SetControlCaptionInfo1(Captions[size_t(i)].get());
            P->SetControlHasTabStopWanted(true);
            QString HotURL;
            // The order builds the picture from the bottom up: body, captions, then the overlay.
            // Only DrawToCanvas brings the result to the shared canvas, so it has to be last.
            P->DrawBody();
            P->BeginPaintTopParts();
            P->PaintCaptions(nullptr, HotURL);
            P->BeginPaintOverlayParts();
            P->PaintIcons(nullptr);
            P->DrawToCanvas();
        }
        // Finishes pending drawing inside the timed part, before the pixels are read.
        Canvas.Flush();
        benchmark::DoNotOptimize(Img.constBits());
    }
    Canvas.Unbind();
    state.SetItemsProcessed(int64_t(state.iterations()) * cCount);
}
BENCHMARK(BM_StylePainterHoveredButtons)->Unit(benchmark::kMillisecond);

void BM_QStyleHoveredPushButtons(benchmark::State &state)
{
    std::vector<std::unique_ptr<QPushButton>> Buttons;
    for (int i = 0; i < cCount; ++i) {
        auto B = std::make_unique<QPushButton>(QStringLiteral("Uložit %1").arg(i));
        B->resize(cW, cH);
        Buttons.push_back(std::move(B));
    }
    QImage Img = Frame();
    for (auto _ : state) {
        QPainter P(&Img);
        for (int i = 0; i < cCount; ++i) {
            QPushButton *B = Buttons[size_t(i)].get();
            QStyleOptionButton Opt;
            Opt.initFrom(B);
            // initFrom takes the widget's own rectangle, which starts at (0, 0), so it is replaced
            // by the place in the frame.
            Opt.rect = QRect(CellAt(i).ToQPoint(), QSize(cW, cH));
            Opt.text = B->text();
            // The buttons are never shown and no mouse is over them, so the hovered state is added
            // by hand.
            Opt.state |= QStyle::State_MouseOver | QStyle::State_Enabled | QStyle::State_Raised;
            B->style()->drawControl(QStyle::CE_PushButton, &Opt, &P, B);
        }
        // Ends painting before the image's bits are read.
        P.end();
        benchmark::DoNotOptimize(Img.constBits());
    }
    // Counts buttons, not frames, as the other benchmark does, so the two rates compare directly.
    state.SetItemsProcessed(int64_t(state.iterations()) * cCount);
}
BENCHMARK(BM_QStyleHoveredPushButtons)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return WidgetBench::Main(argc, argv, [] {
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    });
}
