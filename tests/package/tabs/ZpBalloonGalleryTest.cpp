// The gallery of the balloons: the four sides (a red cross marks the point) and the three types
// on a grey backdrop, at 96 and 144 DPI, written to <build>/balloons.png.
#include "BalloonTestSupport.h"

#include "package/visual/ZpWinControlTestSupport.h"

#include <gtest/gtest.h>

#include <QPainter>

using namespace BalloonTest;

namespace ZpBalloonGalleryHelpers {

// Shows balloons one at a time and tiles their pictures into one sheet per DPI. Section sets up a
// core, shows each balloon of its list, has Shoot turn it into a TShot, deletes it, then lays out
// the shots and ends the core. The core and the screen's DPI are shared state, so one Section runs
// to its end before the next starts. A TShot holds just pixels and a point, so it outlives its
// balloon.
struct TShot
{
    QImage Image;  // the window masked by its shape
    QPoint Point;  // the point it points at, in the image
};

TShot Shoot(TZpBalloon *B, TPoint P)
{
    const QImage Raw = B->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage Out(Raw.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels; cleared to transparent, it lets the backdrop show
    // wherever the clip keeps the window out.
    Out.fill(0);
    QPainter Pa(&Out);
    Pa.setClipRegion(B->Region());
    Pa.drawImage(0, 0, Raw);
    Pa.end();
    // P is in screen coordinates, so the balloon must already be placed: with P.X 600 and Left 580
    // the image point is 20.
    return {Out, QPoint(P.X - B->Left(), P.Y - B->Top())};
}

QImage Section(int DPI)
{
    FreshCoreAt(DPI);
    // Scales a 96 DPI length in whole pixels: S(16) is 16 at 96 DPI and 24 at 144.
    auto S = [DPI](int V) { return V * DPI / 96; };
    struct Item
    {
        TZpBalloonPosition Position;
        TZpBalloonType Type;
        const char *Title;
        const char *Text;
        bool HTML;
    };
    const Item Items[] = {
        {blnArrowTopLeft, blnInfo, "Nahoře vlevo", "Balónek leží nad bodem vlevo.", false},
        {blnArrowTopRight, blnInfo, "Nahoře vpravo", "Balónek leží nad bodem vpravo.", false},
        {blnArrowBottomLeft, blnInfo, "Dole vlevo", "Balónek leží pod bodem vlevo.", false},
        {blnArrowBottomRight, blnInfo, "Dole vpravo", "Balónek leží pod bodem vpravo.", false},
        {blnArrowBottomRight, blnInfo, "Nová verze", "Je k dispozici <b>nová verze</b> programu.", true},
        {blnArrowBottomRight, blnError, "Chyba", "Soubor se nepodařilo uložit.", false},
        {blnArrowBottomRight, blnWarning, "Upozornění", "Platnost hesla vyprší za <font color=\"#C00000\">3 dny</font>.", true},
    };
    std::vector<TShot> Shots;
    for (const Item &I : Items) {
        auto *B = NewForm<TZpBalloon>(nullptr);
        const TPoint P{S(600), S(400)};
        B->ShowBalloon(P.X, P.Y, QString::fromUtf8(I.Title), QString::fromUtf8(I.Text), I.Type, 0, I.Position, I.HTML);
        Shots.push_back(Shoot(B, P));
        delete B;
    }
    // Two rows: the sides, then the types; each balloon in a cell with its point marked.
    const int Pad = S(16);
    int CellW = 0, CellH = 0;
    for (const TShot &T : Shots) {
        CellW = std::max(CellW, T.Image.width());
        CellH = std::max(CellH, T.Image.height());
    }
    // The cell includes the gap to its right and below; the extra Pad in the sheet's size supplies
    // the left and top margin.
    CellW += Pad;
    CellH += Pad;
    QImage Out(Pad + 4 * CellW, Pad + 2 * CellH, QImage::Format_ARGB32_Premultiplied);
    Out.fill(QColor(0x9A, 0x9E, 0xA4));
    QPainter Pa(&Out);
    for (std::size_t N = 0; N < Shots.size(); ++N) {
        // Four columns: N = 3 lands in column 3 of row 0, N = 5 in column 1 of row 1.
        const int Col = N < 4 ? int(N) : int(N) - 4, Row = N < 4 ? 0 : 1;
        const int X = Pad + Col * CellW, Y = Pad + Row * CellH;
        Pa.drawImage(X, Y, Shots[N].Image);
        const QPoint P = Shots[N].Point + QPoint(X, Y);
        Pa.setPen(QPen(QColor(0xD0, 0x10, 0x10), 1));
        Pa.drawLine(P.x() - S(4), P.y(), P.x() + S(4), P.y());
        Pa.drawLine(P.x(), P.y() - S(4), P.x(), P.y() + S(4));
    }
    Pa.end();
    EndCore();
    return Out;
}

TEST(ZpBalloonGallery, WritesBalloonsPng)
{
    const QImage A = Section(96);
    const QImage B = Section(144);
    // A section that ignored the DPI would come out equally wide and fail here.
    EXPECT_GT(B.width(), A.width());
    EXPECT_TRUE(BaseTest::WriteGallery(A, B, QStringLiteral("balloons.png")));
}

} // namespace ZpBalloonGalleryHelpers
