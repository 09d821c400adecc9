// One grid frame of rich-text cells: 500 cell texts (mixed plain and markup) laid out and painted
// into an offscreen image, with the decoded text kept (a scrolled or resized grid) and made anew
// (a grid filled with new rows); QTextDocument doing the same for comparison.
#include "package/richtext/HxHTMLTextLayout.h"
#include "package/visual/ZpCore.h"
#include "platform/Graphics.h"

#include "WidgetBenchSupport.h"

#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextDocument>

#include <memory>
#include <vector>

namespace {

// The grid is 10 * 50 = 500 cells, which makes a frame of 1200 x 1000 pixels.
constexpr int cCols = 10, cRows = 50, cCellW = 120, cCellH = 20;

// The remainder by 5 cycles through the kinds of text, so a frame holds 100 cells of each: two
// kinds are plain and three carry markup. Cell 6, for example, gives "<b>6</b> credits". The kept
// and new variants on both sides take their texts from here, so they stay comparable.
QString CellText(int i)
{
    switch (i % 5) {
    case 0:
        return QStringLiteral("Student %1").arg(i);
    case 1:
        return QStringLiteral("<b>%1</b> credits").arg(i % 30);
    case 2:
        return QStringLiteral("<font color='#C00000'>failed</font> exam %1").arg(i);
    case 3:
        return QStringLiteral("<a href='https://example.org/%1'>detail</a> <i>note</i>").arg(i);
    default:
        return QStringLiteral("Lecture hall %1, building B").arg(i);
    }
}

// Cells are numbered row by row. Cell 23 is column 3, row 2, so with dx 0 its rectangle runs from
// 360 to 476 and from 40 to 60: 116 pixels wide, with a gap of 4 before the next column. A dx of
// -2 moves only the right edge, to 474.
TRect CellRect(int i, int dx)
{
    const int c = i % cCols, r = i / cCols;
    return TRect{c * cCellW, r * cCellH, c * cCellW + cCellW - 4 + dx, r * cCellH + cCellH};
}

// The flag is set before the cell is handed out, so it is in place ahead of the first SetRect or
// Paint. The caller owns the result.
std::unique_ptr<THTMLTextString> MakeCell(int i)
{
    auto t = std::make_unique<THTMLString>(nullptr, false, false, nullptr, TPoint{0, 0}, teEnd, false, afLeft,
                                           CellText(i), false, clRed, clBlue, false);
    t->OptimizeForSingleDraw = true;
    return t;
}

// The drawing target is made once per benchmark, outside the timed loop, and each frame paints
// over the one before.
struct TFrame
{
    TBitmap B;
    TFrame()
    {
        B.SetPixelFormat(pf32bit);
        B.SetSize(cCols * cCellW, cRows * cCellH);
    }
};

void BM_GridFrameKeptTexts(benchmark::State &state)
{
    TFrame f;
    std::vector<std::unique_ptr<THTMLTextString>> cells;
    for (int i = 0; i < cCols * cRows; ++i)
        cells.push_back(MakeCell(i));
    int frame = 0;
    QString url;
    for (auto _ : state) {
        // A column resize each frame: every cell lays out again, decoding is kept.
        const int dx = (frame++ & 1) ? -2 : 0;
        // The width alternates between 116 and 114 pixels, so a cell never gets the same rectangle
        // in two consecutive frames. With a constant dx the layout could be reused, and the loop
        // would time painting alone.
        for (int i = 0; i < int(cells.size()); ++i) {
            cells[size_t(i)]->SetRect(CellRect(i, dx));
            cells[size_t(i)]->Paint(f.B.Canvas(), true, clWhite, clGray, clHxNoColor, clHxNoColor, shmNone, nullptr,
                                    TPoint{-1, -1}, url);
        }
        // The flush stays inside the timed part, so that drawing still pending on the canvas
        // counts towards its own frame.
        f.B.Canvas()->Flush();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * cCols * cRows);
}
BENCHMARK(BM_GridFrameKeptTexts)->Unit(benchmark::kMillisecond);

// Each cell's text object is built, laid out, painted and destroyed within the loop, so allocation
// and release are part of the measured time too.
void BM_GridFrameNewTexts(benchmark::State &state)
{
    TFrame f;
    QString url;
    for (auto _ : state) {
        for (int i = 0; i < cCols * cRows; ++i) {
            auto t = MakeCell(i);
            t->SetRect(CellRect(i, 0));
            t->Paint(f.B.Canvas(), true, clWhite, clGray, clHxNoColor, clHxNoColor, shmNone, nullptr, TPoint{-1, -1},
                     url);
        }
        f.B.Canvas()->Flush();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * cCols * cRows);
}
BENCHMARK(BM_GridFrameNewTexts)->Unit(benchmark::kMillisecond);

QFont DocFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    return font;
}

// The layout draws from the document's own origin, so the painter is moved to the cell first. The
// clip is given in those moved coordinates and must therefore follow the translation. Restoring
// the painter keeps both from carrying over into the next cell.
void PaintDoc(QPainter &p, QTextDocument &d, const TRect &r)
{
    p.save();
    p.translate(r.Left, r.Top);
    p.setClipRect(0, 0, r.Width(), r.Height());
    QAbstractTextDocumentLayout::PaintContext ctx;
    d.documentLayout()->draw(&p, ctx);
    p.restore();
}

void BM_QTextDocumentGridFrameKept(benchmark::State &state)
{
    QImage img(cCols * cCellW, cRows * cCellH, QImage::Format_ARGB32_Premultiplied);
    std::vector<std::unique_ptr<QTextDocument>> docs;
    for (int i = 0; i < cCols * cRows; ++i) {
        docs.push_back(std::make_unique<QTextDocument>());
        docs.back()->setDefaultFont(DocFont());
        // QTextDocument has a non-zero margin by default, which would narrow the text and shift it
        // inside such a small cell.
        docs.back()->setDocumentMargin(0);
        docs.back()->setHtml(CellText(i));
    }
    int frame = 0;
    for (auto _ : state) {
        const int dx = (frame++ & 1) ? -2 : 0;
        // The painter lives for one frame; its destructor ends the painting within the timed
        // iteration.
        QPainter p(&img);
        for (int i = 0; i < int(docs.size()); ++i) {
            const TRect r = CellRect(i, dx);
            // The HTML was parsed during set-up. Only the changed text width forces a new layout
            // here, as SetRect does for the package's cells.
            docs[size_t(i)]->setTextWidth(r.Width());
            PaintDoc(p, *docs[size_t(i)], r);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * cCols * cRows);
}
BENCHMARK(BM_QTextDocumentGridFrameKept)->Unit(benchmark::kMillisecond);

void BM_QTextDocumentGridFrameNew(benchmark::State &state)
{
    QImage img(cCols * cCellW, cRows * cCellH, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&img);
        for (int i = 0; i < cCols * cRows; ++i) {
            // A fresh document per cell puts parsing, layout, painting and destruction into the
            // timed loop. It is the counterpart of BM_GridFrameNewTexts.
            QTextDocument d;
            d.setDefaultFont(DocFont());
            d.setDocumentMargin(0);
            d.setHtml(CellText(i));
            const TRect r = CellRect(i, 0);
            d.setTextWidth(r.Width());
            PaintDoc(p, d, r);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * cCols * cRows);
}
BENCHMARK(BM_QTextDocumentGridFrameNew)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The platform plug-in is chosen while QGuiApplication is constructed, so the default must be
    // set before that. An existing setting is left alone.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The core font pinned, as in the tests: DejaVu Sans 9.75 pt (13 pixels).
    TZpDPIInfo::OverrideSystemFontAndDPI(96, QStringLiteral("DejaVu Sans"), 9.75);
    GetZpCore()->SetCoreFontNameAndSize(QStringLiteral("DejaVu Sans"), 9.75);
    return WidgetBench::RunBenchmarks(argc, argv);
}
