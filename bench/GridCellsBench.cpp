// Painting a grid's cells and looking values up in a catalog.
//
// A frame is 60 rows of 30 cells (64 × 20 pixels, 1920 × 1200 in all) into an image: every other
// column plain text, the others rich text, each cell with its own text, a background fill and the
// cell writers of the grid family. Beside it the same frame with Qt alone: QPainter::drawText for
// the plain cells and a QTextDocument per rich cell, made for the frame (as an item delegate
// does) or kept from frame to frame. "Repaint" frames paint what the previous frame painted (the
// grid's usual case: scrolling back, hover, focus); "Cold" frames forget every kept layout first.
//
// Catalogs: 100,000 items indexed (both indexes, the derived facts), and 100,000 lookups of
// database values in an indexed catalog.
#include "WidgetBenchSupport.h"

#include "package/grid/CoolCatalog.h"
#include "package/grid/Utils.h"

#include <QImage>
#include <QPainter>
#include <QTextDocument>

#include <memory>
#include <vector>

namespace {

constexpr int cRows = 60, cCols = 30, cCellW = 64, cCellH = 20;

struct TCellTexts
{
    std::vector<QString> Text; // row-major
    TCellTexts()
    {
        const char *Names[] = {"Novák", "Svobodová", "Dvořák", "Černá", "Procházka", "Kučerová", "Veselý", "Horák"};
        Text.reserve(cRows * cCols);
        for (int R = 0; R < cRows; ++R)
            for (int C = 0; C < cCols; ++C) {
                const QString Name = QString::fromUtf8(Names[(R + C) % 8]);
                if (C % 2 == 0)
                    Text.push_back(C % 4 == 0 ? QStringLiteral("%1 %2").arg(Name).arg(R * cCols + C)
                                              : QStringLiteral("%1,%2").arg(R * 37 + C).arg((R + C) % 100, 2, 10, QLatin1Char('0')));
                else
                    Text.push_back(C % 4 == 1 ? QStringLiteral("<b>%1</b> %2").arg(R * cCols + C).arg(Name)
                                              : QStringLiteral("<i>%1</i> <font color=\"#C00000\">%2</font>").arg(Name).arg(R + C));
            }
    }
    const QString &At(int R, int C) const { return Text[size_t(R * cCols + C)]; }
};

const TCellTexts &Texts()
{
    static const TCellTexts T;
    return T;
}

TColor Background(int R)
{
    return R % 2 ? TColor(0xFAF8F6) : clWhite;
}

struct TZephroFrame
{
    QImage Img{cCols * cCellW, cRows * cCellH, QImage::Format_ARGB32_Premultiplied};
    WidgetBench::TBenchForm Form{96};
    TCanvas C;
    TZephroFrame()
    {
        C.BindDevice(&Img);
        GetZpCore()->GetDPIInfoForDPI(96)->SetFontToCoreFont(C.Font());
    }
    ~TZephroFrame() { C.Unbind(); }
    void Paint()
    {
        const TCellTexts &T = Texts();
        C.Brush()->SetStyle(bsSolid);
        for (int R = 0; R < cRows; ++R)
            for (int Col = 0; Col < cCols; ++Col) {
                const TRect Cell(Col * cCellW, R * cCellH, (Col + 1) * cCellW, (R + 1) * cCellH);
                C.Brush()->SetColor(Background(R));
                C.FillRect(Cell);
                TRect Text(Cell.Left + 3, Cell.Top + 2, Cell.Right - 3, Cell.Bottom - 1);
                if (Col % 2)
                    _drwhtml(&Form, &C, TColor(0x1E1E1E), Text, T.At(R, Col), afLeft, false, true, nullptr);
                else
                    _drwtxt(&Form, &C, TColor(0x1E1E1E), Text, T.At(R, Col), Col % 4 ? afRight : afLeft, true, false,
                        false, false, nullptr);
            }
        C.Flush();
    }
};

struct TQtFrame
{
    QImage Img{cCols * cCellW, cRows * cCellH, QImage::Format_ARGB32_Premultiplied};
    QFont Font;
    bool KeepDocuments;
    std::vector<std::unique_ptr<QTextDocument>> Docs;
    explicit TQtFrame(bool Keep) : KeepDocuments(Keep)
    {
        Font = QFont(QStringLiteral("DejaVu Sans"));
        Font.setPixelSize(12);
        Docs.resize(size_t(cRows * cCols));
    }
    QTextDocument *Doc(int R, int Col)
    {
        auto &D = Docs[size_t(R * cCols + Col)];
        if (!D || !KeepDocuments) {
            D = std::make_unique<QTextDocument>();
            D->setDefaultFont(Font);
            D->setDocumentMargin(0);
            D->setHtml(Texts().At(R, Col));
            D->setTextWidth(cCellW - 6);
        }
        return D.get();
    }
    void Paint()
    {
        QPainter P(&Img);
        P.setFont(Font);
        for (int R = 0; R < cRows; ++R)
            for (int Col = 0; Col < cCols; ++Col) {
                const QRect Cell(Col * cCellW, R * cCellH, cCellW, cCellH);
                P.fillRect(Cell, R % 2 ? QColor(0xF6, 0xF8, 0xFA) : QColor(Qt::white));
                const QRect Text = Cell.adjusted(3, 2, -3, -1);
                if (Col % 2) {
                    P.save();
                    P.translate(Text.topLeft());
                    Doc(R, Col)->drawContents(&P, QRectF(0, 0, Text.width(), Text.height()));
                    P.restore();
                } else {
                    P.setPen(QColor(0x1E, 0x1E, 0x1E));
                    P.drawText(Text, (Col % 4 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop | Qt::TextSingleLine,
                        Texts().At(R, Col));
                }
            }
    }
};

void GridCellsZephroRepaint(benchmark::State &State)
{
    CellTextCache::Clear();
    TZephroFrame F;
    F.Paint();
    for (auto _ : State)
        F.Paint();
    State.counters["cells"] = cRows * cCols;
}

void GridCellsZephroCold(benchmark::State &State)
{
    TZephroFrame F;
    for (auto _ : State) {
        CellTextCache::Clear();
        F.Paint();
    }
}

void GridCellsQtKeptDocuments(benchmark::State &State)
{
    TQtFrame F(true);
    F.Paint();
    for (auto _ : State)
        F.Paint();
}

void GridCellsQtDocumentPerPaint(benchmark::State &State)
{
    TQtFrame F(false);
    for (auto _ : State)
        F.Paint();
}

// A catalog of N items with database values in a scrambled order.
std::unique_ptr<TCatalog> BigCatalog(int N)
{
    auto C = std::make_unique<TCatalog>();
    for (int i = 0; i < N; ++i) {
        const int V = int((long long)(i) * 7919 % N);
        C->FastAdd(QStringLiteral("Položka číslo %1").arg(V), QString::number(V), -1);
    }
    return C;
}

void CatalogIndex100k(benchmark::State &State)
{
    auto C = BigCatalog(100000);
    for (auto _ : State)
        C->UpdateIndexes();
}

void CatalogLookup100k(benchmark::State &State)
{
    auto C = BigCatalog(100000);
    C->UpdateIndexes();
    std::vector<QString> Sought;
    Sought.reserve(100000);
    for (int i = 0; i < 100000; ++i)
        Sought.push_back(QString::number(int((long long)(i) * 104729 % 100000)));
    for (auto _ : State) {
        int Found = 0;
        for (const QString &S : Sought)
            Found += !C->TranslateToDisplayText(S, QString()).isEmpty();
        benchmark::DoNotOptimize(Found);
        if (Found != 100000)
            State.SkipWithError("a value was not found");
    }
}

} // namespace

BENCHMARK(GridCellsZephroRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(GridCellsQtKeptDocuments)->Unit(benchmark::kMillisecond);
BENCHMARK(GridCellsQtDocumentPerPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(GridCellsZephroCold)->Unit(benchmark::kMillisecond);
BENCHMARK(CatalogIndex100k)->Unit(benchmark::kMillisecond);
BENCHMARK(CatalogLookup100k)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return WidgetBench::Main(argc, argv);
}
