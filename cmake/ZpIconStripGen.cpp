// zpiconstripgen: renders the program's core icon strips from an SVG icon theme at build time.
//
//   zpiconstripgen --map FILE --theme DIR --artwork DIR --output-dir DIR
//
// The map names the picture of every image index (see resources/icons/icon-map.txt). One PNG
// strip is written per source size of the icon-strip cache (12 to 192 pixels), named "i" and the
// size without an extension: square cells of that size, 32 a row, 32-bit with alpha.
#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTextStream>

#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

namespace {

const int cSourceSizes[] = {12, 16, 17, 18, 19, 20, 21, 22, 24, 25, 26, 27, 28, 29, 30, 32, 33, 36, 40,
                            48, 60, 64, 66, 68, 70, 72, 73, 76, 80, 86, 88, 89, 96, 112, 128, 160, 192};
constexpr int cColumns = 32;

struct TEntry
{
    QString Source; // theme icon name, "artwork:<file>" or "neutral"
    int Rotate = 0;
    bool Gray = false;
};

[[noreturn]] void Fail(const QString &Text)
{
    std::fprintf(stderr, "zpiconstripgen: %s\n", qPrintable(Text));
    std::exit(1);
}

std::map<int, TEntry> ReadMap(const QString &Path)
{
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly | QIODevice::Text))
        Fail(QStringLiteral("cannot read %1").arg(Path));
    std::map<int, TEntry> Map;
    QTextStream In(&File);
    int LineNo = 0;
    while (!In.atEnd()) {
        ++LineNo;
        QString Line = In.readLine();
        if (const qsizetype Hash = Line.indexOf(u'#'); Hash >= 0)
            Line.truncate(Hash);
        const QStringList Words = Line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (Words.isEmpty())
            continue;
        bool Ok = false;
        const int Index = Words[0].toInt(&Ok);
        if (!Ok || Index < 0 || Words.size() < 2 || Map.count(Index))
            Fail(QStringLiteral("%1:%2: expected a new index and a picture").arg(Path).arg(LineNo));
        TEntry E;
        E.Source = Words[1];
        for (int I = 2; I < Words.size(); ++I) {
            if (Words[I].startsWith(QLatin1String("rotate=")))
                E.Rotate = Words[I].mid(7).toInt();
            else if (Words[I] == QLatin1String("gray"))
                E.Gray = true;
            else
                Fail(QStringLiteral("%1:%2: unknown option %3").arg(Path).arg(LineNo).arg(Words[I]));
        }
        Map[Index] = E;
    }
    return Map;
}

// The SVG files of one icon name by the size they were drawn for (the theme's folders named by a
// plain number; the high-density and symbolic variants are left out).
//
// Outside the "actions" category the theme draws its small designs (16, 22) as grey outlines and
// its large ones (32 and up) in colour: such a name is drawn from its colour designs at every size,
// so that an icon keeps its look from one screen resolution to the next.
class TTheme
{
public:
    explicit TTheme(const QString &Dir)
    {
        QDirIterator It(Dir, {QStringLiteral("*.svg")}, QDir::Files, QDirIterator::Subdirectories);
        static const QRegularExpression Sized(QStringLiteral("/([^/]+)/(\\d+)/[^/]+\\.svg$"));
        while (It.hasNext()) {
            const QString Path = It.next();
            const QRegularExpressionMatch M = Sized.match(Path);
            if (!M.hasMatch())
                continue;
            const QString Name = QFileInfo(Path).completeBaseName();
            const int Design = M.captured(2).toInt();
            const bool Colour = M.captured(1) != QLatin1String("actions") && Design >= cColourDesign;
            // The first category found keeps a size (a name lives in one category; where it lives
            // in two, the colour design wins).
            auto &Sizes = FFiles[Name];
            if (Colour)
                FColour[Name].emplace(Design, QFileInfo(Path).canonicalFilePath());
            Sizes.emplace(Design, QFileInfo(Path).canonicalFilePath());
        }
    }
    // The file to draw Name at Size: a design a little smaller is drawn unscaled, so its lines
    // stay on the pixel grid; otherwise the smallest design at least as large, else the largest.
    // An action drawn in grey lines at its smallest design keeps to its grey designs: a few
    // actions have a large design in full colour, which would turn one button blue among grey
    // ones at a higher resolution.
    bool Find(const QString &Name, int Size, QString &File, int &Design) const
    {
        const auto &Files = FColour.count(Name) ? FColour : FFiles;
        const auto It = Files.find(Name);
        if (It == Files.end() || It->second.empty())
            return false;
        std::map<int, QString> Sizes = It->second;
        if (!FColour.count(Name) && !Coloured(Sizes.begin()->second))
            for (auto S = Sizes.begin(); S != Sizes.end();)
                S = Sizes.size() > 1 && Coloured(S->second) ? Sizes.erase(S) : std::next(S);
        for (auto S = Sizes.rbegin(); S != Sizes.rend(); ++S)
            if (S->first <= Size && Size - S->first <= Size / 8) {
                File = S->second;
                Design = S->first;
                return true;
            }
        const auto Up = Sizes.lower_bound(Size);
        const auto &Pick = Up != Sizes.end() ? *Up : *Sizes.rbegin();
        File = Pick.second;
        Design = Pick.first;
        return true;
    }

private:
    // Whether a design is drawn in colour: more than a tenth of its visible pixels saturated.
    bool Coloured(const QString &File) const
    {
        const auto Known = FColoured.find(File);
        if (Known != FColoured.end())
            return Known->second;
        QImage Img(32, 32, QImage::Format_ARGB32_Premultiplied);
        Img.fill(Qt::transparent);
        {
            QPainter P(&Img);
            QSvgRenderer(File).render(&P, QRectF(0, 0, 32, 32));
        }
        int Visible = 0, Saturated = 0;
        for (int Y = 0; Y < Img.height(); ++Y)
            for (int X = 0; X < Img.width(); ++X) {
                const QColor C = QColor::fromRgba(Img.pixel(X, Y));
                if (C.alpha() <= 64)
                    continue;
                ++Visible;
                Saturated += C.hsvSaturation() > 80;
            }
        return FColoured[File] = Visible > 0 && Saturated * 10 > Visible;
    }

    // The smallest design size the theme draws in colour outside "actions".
    static constexpr int cColourDesign = 32;
    std::map<QString, std::map<int, QString>> FFiles, FColour;
    mutable std::map<QString, bool> FColoured;
};

class TRenderers
{
public:
    QSvgRenderer &Get(const QString &File)
    {
        auto &R = FRenderers[File];
        if (!R) {
            R = std::make_unique<QSvgRenderer>(File);
            if (!R->isValid())
                Fail(QStringLiteral("not a valid SVG: %1").arg(File));
        }
        return *R;
    }

private:
    std::map<QString, std::unique_ptr<QSvgRenderer>> FRenderers;
};

// The picture of no listed index: a quiet grey dot.
void PaintNeutral(QPainter &P, const QRectF &Cell)
{
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(0xC3, 0xCA, 0xD2));
    const double D = Cell.width() * 0.25;
    P.drawEllipse(QRectF(Cell.center().x() - D / 2, Cell.center().y() - D / 2, D, D));
}

QImage Grayed(const QImage &Src)
{
    QImage Img = Src.convertToFormat(QImage::Format_ARGB32);
    for (int Y = 0; Y < Img.height(); ++Y) {
        auto *Row = reinterpret_cast<QRgb *>(Img.scanLine(Y));
        for (int X = 0; X < Img.width(); ++X) {
            const int G = qGray(Row[X]);
            Row[X] = qRgba(G, G, G, qAlpha(Row[X]) * 3 / 4);
        }
    }
    return Img;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication App(argc, argv);
    QString MapFile, ThemeDir, ArtworkDir, OutputDir;
    const QStringList Args = App.arguments();
    for (int I = 1; I + 1 < Args.size(); I += 2) {
        if (Args[I] == QLatin1String("--map"))
            MapFile = Args[I + 1];
        else if (Args[I] == QLatin1String("--theme"))
            ThemeDir = Args[I + 1];
        else if (Args[I] == QLatin1String("--artwork"))
            ArtworkDir = Args[I + 1];
        else if (Args[I] == QLatin1String("--output-dir"))
            OutputDir = Args[I + 1];
        else
            Fail(QStringLiteral("unknown argument %1").arg(Args[I]));
    }
    if (MapFile.isEmpty() || ThemeDir.isEmpty() || ArtworkDir.isEmpty() || OutputDir.isEmpty())
        Fail(QStringLiteral("usage: zpiconstripgen --map FILE --theme DIR --artwork DIR --output-dir DIR"));
    if (!QFileInfo(ThemeDir).isDir())
        Fail(QStringLiteral("no icon theme at %1 (scripts/install-deps installs breeze-icon-theme)").arg(ThemeDir));

    const std::map<int, TEntry> Map = ReadMap(MapFile);
    if (Map.empty())
        Fail(QStringLiteral("%1 names no picture").arg(MapFile));
    const TTheme Theme(ThemeDir);
    for (const auto &[Index, E] : Map)
        if (E.Source != QLatin1String("neutral") && !E.Source.startsWith(QLatin1String("artwork:"))) {
            QString File;
            int Design = 0;
            if (!Theme.Find(E.Source, 16, File, Design))
                Fail(QStringLiteral("index %1: the theme has no icon %2").arg(Index).arg(E.Source));
        }
    QDir().mkpath(OutputDir);
    TRenderers Renderers;
    const int Count = Map.rbegin()->first + 1;
    const int Rows = (Count + cColumns - 1) / cColumns;

    for (const int Size : cSourceSizes) {
        QImage Strip(Size * cColumns, Size * Rows, QImage::Format_ARGB32_Premultiplied);
        Strip.fill(Qt::transparent);
        for (int Index = 0; Index < Count; ++Index) {
            const QRectF Cell(Index % cColumns * Size, Index / cColumns * Size, Size, Size);
            QImage Icon(Size, Size, QImage::Format_ARGB32_Premultiplied);
            Icon.fill(Qt::transparent);
            QPainter P(&Icon);
            P.setRenderHint(QPainter::Antialiasing);
            P.setRenderHint(QPainter::SmoothPixmapTransform);
            const auto It = Map.find(Index);
            const TEntry E = It != Map.end() ? It->second : TEntry{QStringLiteral("neutral")};
            if (E.Rotate) {
                P.translate(Size / 2.0, Size / 2.0);
                P.rotate(E.Rotate);
                P.translate(-Size / 2.0, -Size / 2.0);
            }
            if (E.Source == QLatin1String("neutral")) {
                PaintNeutral(P, QRectF(0, 0, Size, Size));
            } else if (E.Source.startsWith(QLatin1String("artwork:"))) {
                Renderers.Get(QDir(ArtworkDir).filePath(E.Source.mid(8))).render(&P, QRectF(0, 0, Size, Size));
            } else {
                QString File;
                int Design = Size;
                Theme.Find(E.Source, Size, File, Design);
                // A design a little smaller stays unscaled in the middle of the cell; any other
                // fills it.
                const double D = Design <= Size && Size - Design <= Size / 8 ? Design : Size;
                const double Off = std::floor((Size - D) / 2);
                Renderers.Get(File).render(&P, QRectF(Off, Off, D, D));
            }
            P.end();
            QPainter S(&Strip);
            S.drawImage(Cell.topLeft(), E.Gray ? Grayed(Icon) : Icon);
        }
        const QString Name = QDir(OutputDir).filePath(QStringLiteral("i%1").arg(Size));
        QImageWriter W(Name, "png");
        // Qt takes the level on a scale of 0 to 100 here: the smallest files.
        W.setCompression(100);
        if (!W.write(Strip.convertToFormat(QImage::Format_ARGB32)))
            Fail(QStringLiteral("cannot write %1: %2").arg(Name, W.errorString()));
    }
    return 0;
}
