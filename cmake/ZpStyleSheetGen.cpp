// Build-time painter of the package's style sheets: the PNG images from which the style
// painters cut the bodies of buttons, tabs, check boxes and radio buttons. Each cell is one
// state of one control kind at the position and with the slice geometry the painters expect;
// the look is flat: even faces with a one-pixel frame and small rounded corners.
//
//   zpstylesheetgen --output-dir DIR
//
// Writes ZPSTYLE_BUTTON.png, ZPSTYLE_BUTTON_FLAT.png, ZPSTYLE_BUTTON_APPMODULELIST.png,
// ZPSTYLE_BUTTON_APPISMENU.png, ZPSTYLE_TABS.png, ZPSTYLE_TABS_WINDOWS.png and
// ZPSTYLE_RADIOCHECK_SMALL.png; a file is rewritten only when its bytes change, so that an
// unchanged sheet recompiles nothing. Runs with the offscreen platform.
#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Fail(const QString &Text)
{
    std::fprintf(stderr, "zpstylesheetgen: %s\n", qPrintable(Text));
    std::exit(1);
}

// Cell order of the button and tab sheets.
enum TCell { cPressed, cSelectedHot, cSelected, cHot, cNormal, cDisabled, cDown, cNotVisible, cCellCount };

// One state: face from top to bottom, frame; an invisible face or frame is left out.
struct TLook
{
    QColor FaceTop;
    QColor FaceBottom;
    QColor Frame;
    QColor Accent = QColor(); // a bar along the top (tabs)
};

const QColor cNone(0, 0, 0, 0);

QImage NewSheet(int W, int H)
{
    QImage Img(W, H, QImage::Format_ARGB32_Premultiplied);
    Img.fill(Qt::transparent);
    return Img;
}

void Fill(QPainter &P, const QPainterPath &Path, const QRectF &Box, const TLook &L)
{
    if (L.FaceTop.alpha() == 0 && L.FaceBottom.alpha() == 0)
        return;
    QLinearGradient G(Box.topLeft(), Box.bottomLeft());
    G.setColorAt(0, L.FaceTop);
    G.setColorAt(1, L.FaceBottom);
    P.fillPath(Path, G);
}

void Stroke(QPainter &P, const QPainterPath &Path, const QColor &C)
{
    if (C.alpha() == 0)
        return;
    P.strokePath(Path, QPen(C, 1.0));
}

// ---------------------------------------------------------------- buttons

// Cells of 64 x 64 at x = 66 k: borders 3, centre 44, divider 3 (line in its middle column),
// second centre 11; rows: borders 3, middle 58.
QImage ButtonSheet(const TLook (&Looks)[cCellCount], bool Divider)
{
    QImage Img = NewSheet(526, 64);
    QPainter P(&Img);
    P.setRenderHint(QPainter::Antialiasing);
    for (int k = 0; k < cCellCount; ++k) {
        const TLook &L = Looks[k];
        const QRectF Box(66 * k + 0.5, 0.5, 63, 63);
        QPainterPath Path;
        Path.addRoundedRect(Box, 3, 3);
        Fill(P, Path, Box, L);
        Stroke(P, Path, L.Frame);
        if (Divider && L.Frame.alpha()) {
            P.setRenderHint(QPainter::Antialiasing, false);
            P.fillRect(QRect(66 * k + 48, 3, 1, 58), L.Frame);
            P.setRenderHint(QPainter::Antialiasing);
        }
    }
    return Img;
}

// Solid faces of one hue, darker frame, no divider: the module list (blue) and the IS menu (green).
QImage AppSheet(const QColor (&Faces)[cCellCount])
{
    TLook Looks[cCellCount];
    for (int k = 0; k < cCellCount; ++k)
        Looks[k] = {Faces[k], Faces[k], Faces[k].darker(118)};
    return ButtonSheet(Looks, false);
}

// ---------------------------------------------------------------- tabs

// A tab open at the bottom: frame on the left, top and right with rounded top corners; a tab
// that is not down stands on the strip's line (its bottom row), the down one opens into the page.
void PaintTab(QPainter &P, const QRectF &Box, const TLook &L, bool Down, double Slant)
{
    const double R = 3;
    QPainterPath Outline;
    Outline.moveTo(Box.left(), Box.bottom());
    Outline.lineTo(Box.left() + Slant, Box.top() + R);
    Outline.quadTo(Box.left() + Slant, Box.top(), Box.left() + Slant + R, Box.top());
    Outline.lineTo(Box.right() - Slant - R, Box.top());
    Outline.quadTo(Box.right() - Slant, Box.top(), Box.right() - Slant, Box.top() + R);
    Outline.lineTo(Box.right(), Box.bottom());
    QPainterPath Face = Outline;
    Face.closeSubpath();
    Fill(P, Face, Box, L);
    if (L.Accent.isValid()) {
        P.save();
        P.setClipPath(Face);
        P.fillRect(QRectF(Box.left(), Box.top() - 0.5, Box.width(), 2.5), L.Accent);
        P.restore();
    }
    Stroke(P, Outline, L.Frame);
    if (!Down) {
        P.setRenderHint(QPainter::Antialiasing, false);
        P.fillRect(QRectF(Box.left() - 0.5, Box.bottom() - 0.5, Box.width() + 1, 1), QColor(0xC8, 0xC8, 0xC8));
        P.setRenderHint(QPainter::Antialiasing);
    }
}

const TLook cTabLooks[cCellCount] = {
    {QColor(0xD2, 0xE6, 0xF8), QColor(0xC6, 0xDF, 0xF6), QColor(0x7F, 0xB3, 0xEA)},
    {QColor(0xEE, 0xF6, 0xFD), QColor(0xE2, 0xEF, 0xFB), QColor(0xA8, 0xCC, 0xF0)},
    {QColor(0xF6, 0xF6, 0xF6), QColor(0xEA, 0xEA, 0xEA), QColor(0xC8, 0xC8, 0xC8)},
    {QColor(0xEE, 0xF6, 0xFD), QColor(0xE2, 0xEF, 0xFB), QColor(0xA8, 0xCC, 0xF0)},
    {QColor(0xF6, 0xF6, 0xF6), QColor(0xEA, 0xEA, 0xEA), QColor(0xC8, 0xC8, 0xC8)},
    {QColor(0xF8, 0xF8, 0xF8), QColor(0xF8, 0xF8, 0xF8), QColor(0xDD, 0xDD, 0xDD)},
    {QColor(0xFF, 0xFF, 0xFF), QColor(0xFF, 0xFF, 0xFF), QColor(0xC8, 0xC8, 0xC8), QColor(0x2F, 0x7F, 0xD5)},
    {QColor(0xFC, 0xE8, 0xE8), QColor(0xF8, 0xDA, 0xDA), QColor(0xE3, 0xA3, 0xA3)},
};

// Cells 66 wide (borders 4, centre 58) at x = 3 + 66 k, rows 0 to 24 (top 6, middle 16,
// bottom 3); the strip's line at x 1 to 2 of row 24.
QImage TabSheet()
{
    QImage Img = NewSheet(541, 112);
    QPainter P(&Img);
    P.setRenderHint(QPainter::Antialiasing);
    for (int k = 0; k < cCellCount; ++k)
        PaintTab(P, QRectF(3 + 66 * k + 0.5, 0.5, 65, 24), cTabLooks[k], k == cDown, 0);
    P.fillRect(QRect(1, 24, 2, 1), QColor(0xC8, 0xC8, 0xC8));
    return Img;
}

// Trapezoid cells 132 wide (borders 14, centre 104) at x = 18 + 132 k, rows 312 to 362 (top 6,
// middle 42, bottom 3); the strip's line at x 6 to 7 of rows 361 and 362.
QImage WindowsTabSheet()
{
    QImage Img = NewSheet(1094, 597);
    QPainter P(&Img);
    P.setRenderHint(QPainter::Antialiasing);
    for (int k = 0; k < cCellCount; ++k)
        PaintTab(P, QRectF(18 + 132 * k + 0.5, 312.5, 131, 50), cTabLooks[k], k == cDown, 10);
    P.fillRect(QRect(6, 361, 2, 2), QColor(0xC8, 0xC8, 0xC8));
    // The two-pixel line under the trapezoids that are not down.
    for (int k = 0; k < cCellCount; ++k)
        if (k != cDown)
            P.fillRect(QRect(18 + 132 * k, 361, 132, 2), QColor(0xC8, 0xC8, 0xC8));
    return Img;
}

// ---------------------------------------------------------------- check boxes and radio buttons

// 13 cells of 13 x 13 at x = 15 k: backgrounds (normal, focused, changed, error, disabled, not
// visible), frames (normal, hot, pressed), marks (checked, checked disabled, grayed, grayed
// disabled); check boxes in rows 0 to 12, radio buttons in rows 16 to 28.
QImage RadioCheckSheet()
{
    QImage Img = NewSheet(193, 29);
    QPainter P(&Img);
    P.setRenderHint(QPainter::Antialiasing);
    const QColor Backgrounds[6] = {QColor(0xFF, 0xFF, 0xFF), QColor(0xE8, 0xF2, 0xFC), QColor(0xFF, 0xF4, 0xCE),
        QColor(0xFD, 0xE3, 0xE5), QColor(0xF2, 0xF2, 0xF2), QColor(0xFC, 0xE8, 0xE8)};
    const QColor Frames[3] = {QColor(0x7A, 0x7A, 0x7A), QColor(0x2F, 0x7F, 0xD5), QColor(0x1B, 0x5C, 0xA8)};
    const QColor Mark(0x1E, 0x63, 0xC4), MarkDisabled(0xA6, 0xA6, 0xA6);
    for (int Row : {0, 16}) {
        const bool Radio = Row == 16;
        auto Shape = [Radio](const QRectF &R) {
            QPainterPath Path;
            if (Radio)
                Path.addEllipse(R);
            else
                Path.addRoundedRect(R, 2, 2);
            return Path;
        };
        for (int k = 0; k < 6; ++k)
            P.fillPath(Shape(QRectF(15 * k + 0.5, Row + 0.5, 12, 12)), Backgrounds[k]);
        // A disabled mark gets no frame cell: its background carries a pale outline.
        P.strokePath(Shape(QRectF(15 * 4 + 0.5, Row + 0.5, 12, 12)), QPen(QColor(0xC6, 0xC6, 0xC6), 1.0));
        for (int k = 0; k < 3; ++k)
            P.strokePath(Shape(QRectF(15 * (6 + k) + 0.5, Row + 0.5, 12, 12)), QPen(Frames[k], 1.0));
        for (int k = 0; k < 2; ++k) {
            const QColor C = k == 0 ? Mark : MarkDisabled;
            const double X = 15 * (9 + k);
            if (Radio) {
                P.setPen(Qt::NoPen);
                P.setBrush(C);
                P.drawEllipse(QPointF(X + 6.5, Row + 6.5), 3.2, 3.2);
            } else {
                QPainterPath Tick;
                Tick.moveTo(X + 3.0, Row + 6.8);
                Tick.lineTo(X + 5.5, Row + 9.2);
                Tick.lineTo(X + 10.0, Row + 3.9);
                P.strokePath(Tick, QPen(C, 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            }
        }
        for (int k = 0; k < 2; ++k) {
            const QColor C = k == 0 ? Mark : MarkDisabled;
            const double X = 15 * (11 + k);
            P.setPen(Qt::NoPen);
            P.setBrush(C);
            if (Radio)
                P.drawEllipse(QPointF(X + 6.5, Row + 6.5), 2.0, 2.0);
            else
                P.drawRoundedRect(QRectF(X + 3.5, Row + 5.5, 6, 2), 0.5, 0.5);
        }
    }
    return Img;
}

QByteArray Encode(const QImage &Img)
{
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    if (!Img.save(&Buffer, "PNG", 9))
        Fail(QStringLiteral("cannot encode a PNG"));
    return Bytes;
}

void WriteIfChanged(const QString &Path, const QByteArray &Bytes)
{
    QFile Old(Path);
    if (Old.open(QIODevice::ReadOnly) && Old.readAll() == Bytes)
        return;
    Old.close();
    QFile New(Path + QStringLiteral(".tmp"));
    if (!New.open(QIODevice::WriteOnly | QIODevice::Truncate) || New.write(Bytes) != Bytes.size() || !New.flush())
        Fail(QStringLiteral("cannot write %1").arg(New.fileName()));
    New.close();
    QFile::remove(Path);
    if (!New.rename(Path))
        Fail(QStringLiteral("cannot create %1").arg(Path));
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication App(argc, argv);
    const QStringList Args = App.arguments();
    const int At = Args.indexOf(QStringLiteral("--output-dir"));
    if (At < 0 || At + 1 >= Args.size())
        Fail(QStringLiteral("usage: zpstylesheetgen --output-dir DIR"));
    const QDir Out(Args[At + 1]);
    if (!Out.exists() && !QDir().mkpath(Out.path()))
        Fail(QStringLiteral("cannot create %1").arg(Out.path()));

    const TLook Basic[cCellCount] = {
        {QColor(0xCC, 0xE4, 0xF7), QColor(0xC0, 0xDD, 0xF5), QColor(0x4A, 0x8F, 0xD8)},
        {QColor(0xEA, 0xF4, 0xFC), QColor(0xDC, 0xEC, 0xFA), QColor(0x2F, 0x7F, 0xD5)},
        {QColor(0xFC, 0xFC, 0xFC), QColor(0xF0, 0xF0, 0xF0), QColor(0x2F, 0x7F, 0xD5)},
        {QColor(0xEE, 0xF6, 0xFD), QColor(0xE1, 0xEF, 0xFB), QColor(0x7F, 0xB3, 0xEA)},
        {QColor(0xFD, 0xFD, 0xFD), QColor(0xF0, 0xF0, 0xF0), QColor(0xC4, 0xC4, 0xC4)},
        {QColor(0xF9, 0xF9, 0xF9), QColor(0xF9, 0xF9, 0xF9), QColor(0xE0, 0xE0, 0xE0)},
        {QColor(0xB3, 0xD5, 0xF4), QColor(0xA5, 0xCD, 0xF2), QColor(0x2F, 0x7F, 0xD5)},
        {QColor(0xFC, 0xE8, 0xE8), QColor(0xF8, 0xDA, 0xDA), QColor(0xE3, 0xA3, 0xA3)},
    };
    // Flat: nothing in the normal and disabled states.
    const TLook Flat[cCellCount] = {
        {QColor(0xCC, 0xE4, 0xF7), QColor(0xCC, 0xE4, 0xF7), QColor(0x99, 0xC9, 0xEF)},
        {QColor(0xE5, 0xF1, 0xFB), QColor(0xE5, 0xF1, 0xFB), QColor(0x2F, 0x7F, 0xD5)},
        {cNone, cNone, QColor(0x2F, 0x7F, 0xD5)},
        {QColor(0xE5, 0xF1, 0xFB), QColor(0xE5, 0xF1, 0xFB), QColor(0xCC, 0xE4, 0xF7)},
        {cNone, cNone, cNone},
        {cNone, cNone, cNone},
        {QColor(0xCC, 0xE4, 0xF7), QColor(0xCC, 0xE4, 0xF7), QColor(0x7F, 0xB3, 0xEA)},
        {QColor(0xFC, 0xE8, 0xE8), QColor(0xFC, 0xE8, 0xE8), QColor(0xE3, 0xA3, 0xA3)},
    };
    const QColor Blue[cCellCount] = {QColor(0x7D, 0xB3, 0xEC), QColor(0x97, 0xC3, 0xF0), QColor(0xA9, 0xCD, 0xF2),
        QColor(0xC2, 0xDC, 0xF6), QColor(0xD7, 0xE8, 0xF9), QColor(0xE8, 0xE8, 0xE8), QColor(0x6A, 0xA7, 0xE8),
        QColor(0xF6, 0xD8, 0xD8)};
    const QColor Green[cCellCount] = {QColor(0x86, 0xCC, 0x86), QColor(0x9C, 0xD6, 0x9C), QColor(0xAD, 0xDD, 0xAD),
        QColor(0xC7, 0xE8, 0xC7), QColor(0xDC, 0xF0, 0xDC), QColor(0xE8, 0xE8, 0xE8), QColor(0x74, 0xC4, 0x74),
        QColor(0xF6, 0xD8, 0xD8)};

    const struct
    {
        const char *Name;
        QImage Image;
    } Sheets[] = {
        {"ZPSTYLE_BUTTON", ButtonSheet(Basic, true)},
        {"ZPSTYLE_BUTTON_FLAT", ButtonSheet(Flat, true)},
        {"ZPSTYLE_BUTTON_APPMODULELIST", AppSheet(Blue)},
        {"ZPSTYLE_BUTTON_APPISMENU", AppSheet(Green)},
        {"ZPSTYLE_TABS", TabSheet()},
        {"ZPSTYLE_TABS_WINDOWS", WindowsTabSheet()},
        {"ZPSTYLE_RADIOCHECK_SMALL", RadioCheckSheet()},
    };
    for (const auto &S : Sheets)
        WriteIfChanged(Out.filePath(QString::fromLatin1(S.Name) + QStringLiteral(".png")), Encode(S.Image));
    return 0;
}
