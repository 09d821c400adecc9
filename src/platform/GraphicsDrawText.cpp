// DrawText with the Windows text formats.
#include "platform/Graphics.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>

// ---------------------------------------------------------------------------------------------
// DrawText

namespace {

struct TTextLine
{
    // Text is kept as it will be drawn, so Accel indexes this string and not the source that still
    // holds the marks.
    QString Text;
    int Accel = -1; // index of the underlined character
};

// Removes the "&" marks; the index of the accelerator character (or -1).
TTextLine StripPrefix(const QString &Line, bool NoPrefix)
{
    TTextLine R;
    if (NoPrefix) {
        R.Text = Line;
        return R;
    }
    for (int i = 0; i < Line.size(); ++i) {
        if (Line[i] == QLatin1Char('&')) {
            if (i + 1 < Line.size()) {
                // A doubled mark is consumed as a pair and leaves one literal "&": "A&&B&C"
                // becomes "A&BC" with Accel 3.
                if (Line[i + 1] == QLatin1Char('&')) {
                    R.Text += QLatin1Char('&');
                    ++i;
                    continue;
                }
                // The length so far is the index at which the next character lands, so it is the
                // accelerator's index. Only the first mark sets it; later ones are dropped, and so
                // is a mark at the very end, which has no character to underline.
                if (R.Accel < 0)
                    R.Accel = int(R.Text.size());
            }
            continue;
        }
        R.Text += Line[i];
    }
    return R;
}

QString ExpandTabs(const QString &S)
{
    QString R;
    for (QChar C : S) {
        if (C == QLatin1Char('\t')) {
            // Fills up to the next multiple of 8 characters in the result: in "ab\tc" the tab
            // becomes 6 spaces and "c" lands at index 8. A tab already on a multiple of 8 adds a
            // full 8.
            const int Spaces = 8 - int(R.size() % 8);
            R += QString(Spaces, QLatin1Char(' '));
        } else {
            R += C;
        }
    }
    return R;
}

// Greedy word wrap at blanks; a word wider than the width stands alone on its line.
std::vector<TTextLine> WrapLine(const TTextLine &Line, int Width, const QFontMetrics &M)
{
    std::vector<TTextLine> Out;
    const QString &T = Line.Text;
    int Start = 0;
    while (Start <= T.size()) {
        // The rest fits, or is empty, and becomes the last line. An empty paragraph ends here too
        // and still yields one empty line, so it keeps its height.
        if (M.horizontalAdvance(T.mid(Start)) <= Width || Start == T.size()) {
            Out.push_back({T.mid(Start), Line.Accel >= Start ? Line.Accel - Start : -1});
            break;
        }
        // The longest prefix ending before a blank that fits.
        int Break = -1;
        // Blanks are tried from left to right and the scan ends at the first prefix that is too
        // wide. With room for "one two" in "one two three", Break ends at 7 and the next line
        // starts at 8.
        for (int i = Start; i < T.size(); ++i) {
            if (T[i] == QLatin1Char(' ')) {
                if (M.horizontalAdvance(T.mid(Start, i - Start)) <= Width)
                    Break = i;
                else
                    break;
            }
        }
        if (Break < 0) {
            // No blank fits: the first word goes alone.
            int i = int(T.indexOf(QLatin1Char(' '), Start));
            if (i < 0) {
                Out.push_back({T.mid(Start), Line.Accel >= Start ? Line.Accel - Start : -1});
                break;
            }
            Break = i;
        }
        const int Len = Break - Start;
        // The accelerator moves with the line that holds its character and is rebased to that
        // line's start. Lines without it get -1, so the underline is not drawn twice.
        const int A = Line.Accel >= Start && Line.Accel < Break ? Line.Accel - Start : -1;
        Out.push_back({T.mid(Start, Len), A});
        Start = Break;
        // The blanks at a break belong to neither line. Skipping them also guarantees progress:
        // when Break equals Start the character there is a blank, so Start still moves on.
        while (Start < T.size() && T[Start] == QLatin1Char(' '))
            ++Start;
        // Blanks at the end of the text must not open another, empty line.
        if (Start == T.size())
            break;
    }
    if (Out.empty())
        Out.push_back({QString(), -1});
    return Out;
}

// Shortens a line that is too wide by the first style that applies: path, then word, then plain
// end. A path without a usable separator and a text without a usable blank fall through to the
// plain cut. An accelerator at or behind the cut is given up, because its index no longer points
// at its character.
void Ellipsize(TTextLine &Line, int Width, unsigned Format, const QFontMetrics &M)
{
    if (M.horizontalAdvance(Line.Text) <= Width)
        return;
    const QString Dots = QStringLiteral("...");
    const QString &T = Line.Text;
    if (Format & DT_PATH_ELLIPSIS) {
        const int Sep = int(std::max(T.lastIndexOf(QLatin1Char('\\')), T.lastIndexOf(QLatin1Char('/'))));
        if (Sep > 0) {
            const QString Tail = T.mid(Sep);
            int N = Sep;
            // The last separator and what follows it stay whole, and characters are taken from the
            // part before them: "C:\dir\file.txt" may become "C:\d...\file.txt". If nothing is
            // left in front, the dots and the tail stand even when they are wider than the width.
            while (N > 0 && M.horizontalAdvance(T.left(N) + Dots + Tail) > Width)
                --N;
            Line.Text = T.left(N) + Dots + Tail;
            if (Line.Accel >= N)
                Line.Accel = -1;
            return;
        }
    }
    int N = int(T.size());
    if (Format & DT_WORD_ELLIPSIS) {
        int Cut = int(T.lastIndexOf(QLatin1Char(' ')));
        // Steps back from blank to blank until the words before it fit together with the dots. The
        // test for Cut > 0 also keeps Cut - 1 from going negative, which lastIndexOf would count
        // from the end of the string.
        while (Cut > 0 && M.horizontalAdvance(T.left(Cut) + Dots) > Width)
            Cut = int(T.lastIndexOf(QLatin1Char(' '), Cut - 1));
        if (Cut > 0) {
            Line.Text = T.left(Cut) + Dots;
            if (Line.Accel >= Cut)
                Line.Accel = -1;
            return;
        }
    }
    // With no room for a single character N reaches 0 and the dots remain alone.
    while (N > 0 && M.horizontalAdvance(T.left(N) + Dots) > Width)
        --N;
    Line.Text = T.left(N) + Dots;
    if (Line.Accel >= N)
        Line.Accel = -1;
}

// Lines shaped before, by text and font: shaping a line costs more than drawing its glyphs, and
// the same captions are drawn on every paint.
struct TShapeKey
{
    QString Text;
    QFont Font;
    bool operator==(const TShapeKey &O) const { return Text == O.Text && Font == O.Font; }
};

struct TShapeKeyHash
{
    std::size_t operator()(const TShapeKey &K) const
    {
        // The text's hash is multiplied before the xor so that two equal hashes do not cancel each
        // other to zero.
        return std::size_t((std::uint64_t(qHash(K.Text)) * 0x9E3779B97F4A7C15ull) ^ std::uint64_t(qHash(K.Font)));
    }
};

struct TShapeStore
{
    // The map is node based, so a pointer to a stored line survives further insertions and ends
    // when the lines are cleared.
    std::unordered_map<TShapeKey, TShapedText, TShapeKeyHash> Lines;
    // The generation of the font database the lines were shaped with.
    unsigned Fonts = 0;
    int Hits = 0;
    int Misses = 0;
};

// One switch for all threads, hence atomic, while the stores it governs are separate for each
// thread.
std::atomic<bool> ShapesEnabled{true};

TShapeStore &ShapeStore()
{
    // Each thread has its own store, so lookups need no lock. For the same reason clearing and the
    // counters concern the calling thread alone.
    thread_local TShapeStore S;
    return S;
}

// Changes whenever the fonts a QFont may resolve to change (fonts added to or taken from the
// database, a new application object).
unsigned ShapeFontsGeneration()
{
    static std::mutex Lock;
    static QPointer<QGuiApplication> Watched;
    static std::atomic<unsigned> Generation{1};
    const std::lock_guard<std::mutex> Guard(Lock);
    // The QPointer turns null when the application object is destroyed, so a new object is noticed
    // even if it gets the same address. The signal is then connected once for each application
    // object.
    if (Watched.data() != qGuiApp) {
        if (qGuiApp)
            QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, [] { ++Generation; });
        Watched = qGuiApp;
        ++Generation;
    }
    return Generation;
}

// Text shaped in Font, kept; null when lines are not kept.
const TShapedText *KeptShape(const QString &Text, const QFont &Font)
{
    if (!ShapesEnabled)
        return nullptr;
    TShapeStore &S = ShapeStore();
    // The generation starts at 1 and a fresh store holds 0, so the first lookup synchronizes the
    // two. Later a difference means that kept glyphs may come from fonts no longer in use.
    if (const unsigned Fonts = ShapeFontsGeneration(); S.Fonts != Fonts) {
        S.Lines.clear();
        S.Fonts = Fonts;
    }
    TShapeKey Key{Text, Font};
    if (const auto It = S.Lines.find(Key); It != S.Lines.end()) {
        // A decorated line is drawn as a string all the same.
        S.Hits += It->second.Shaped() ? 1 : 0;
        return &It->second;
    }
    ++S.Misses;
    // A full store is emptied as a whole rather than line by line, which ends pointers returned
    // earlier. A caller may therefore use the result only until its next lookup.
    if (S.Lines.size() >= std::size_t(DrawTextShapes::cCapacity))
        S.Lines.clear();
    TShapedText Shaped(Text, Font);
    return &S.Lines.emplace(std::move(Key), std::move(Shaped)).first->second;
}

} // namespace

void DrawTextShapes::SetEnabled(bool Value)
{
    ShapesEnabled = Value;
    // Drops the lines of the calling thread only; other threads keep theirs but no longer look at
    // them while the switch is off.
    if (!Value)
        ShapeStore().Lines.clear();
}

bool DrawTextShapes::Enabled()
{
    return ShapesEnabled;
}

void DrawTextShapes::Clear()
{
    ShapeStore() = TShapeStore{};
}

int DrawTextShapes::Hits()
{
    return ShapeStore().Hits;
}

int DrawTextShapes::Misses()
{
    return ShapeStore().Misses;
}

// Does the work for both DrawText overloads: cuts the text into lines, shortens them, then either
// measures or paints. Shown may be null, and it is left untouched unless an ellipsis format and
// DT_MODIFYSTRING come together with a single line.
int DrawTextShown(HDC Canvas, const QString &Text, int Count, TRect &R, unsigned Format, QString *Shown)
{
    if (!Canvas)
        return 0;
    // A negative Count takes the whole text.
    QString Src = Count < 0 ? Text : Text.left(Count);
    if (Format & DT_EXPANDTABS)
        Src = ExpandTabs(Src);
    const QFont F = Canvas->Font()->ToQFont();
    const QFontMetrics M(F);
    const int LineHeight = M.ascent() + M.descent() + ((Format & DT_EXTERNALLEADING) ? std::max(0, M.leading()) : 0);
    const bool Single = Format & DT_SINGLELINE;
    const bool NoPrefix = Format & DT_NOPREFIX;
    const int Width = R.Width();

    std::vector<TTextLine> Lines;
    if (Single) {
        QString S = Src;
        S.remove(QLatin1Char('\r'));
        S.replace(QLatin1Char('\n'), QLatin1Char(' '));
        Lines.push_back(StripPrefix(S, NoPrefix));
    } else {
        QString S = Src;
        // Pairs are joined first; otherwise "\r\n" would turn into two line breaks and add an
        // empty line.
        S.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        S.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        for (const QString &Para : S.split(QLatin1Char('\n'))) {
            TTextLine L = StripPrefix(Para, NoPrefix);
            if (Format & DT_WORDBREAK) {
                for (TTextLine &W : WrapLine(L, Width, M))
                    Lines.push_back(std::move(W));
            } else {
                Lines.push_back(std::move(L));
            }
        }
    }
    if (Format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) {
        for (TTextLine &L : Lines)
            Ellipsize(L, Width, Format, M);
        // The shortened single line goes back to the caller.
        if (Shown && (Format & DT_MODIFYSTRING) && Lines.size() == 1)
            *Shown = Lines.front().Text;
    }

    const int TotalHeight = LineHeight * int(Lines.size());

    // Measuring ends here without painting. Left and Top stay, while Right and Bottom are moved to
    // enclose the lines as wrapped and shortened above.
    if (Format & DT_CALCRECT) {
        int MaxWidth = 0;
        for (const TTextLine &L : Lines)
            MaxWidth = std::max(MaxWidth, M.horizontalAdvance(L.Text));
        R.Right = R.Left + MaxWidth;
        R.Bottom = R.Top + TotalHeight;
        return TotalHeight;
    }

    int Y = R.Top;
    int Result = TotalHeight;
    // Vertical placement applies to single lines only, and the result then counts from the
    // rectangle's top to the line's bottom. With Top 10, height 30 and a line height of 16,
    // centring gives Y 17 and the result 23; at the bottom Y is 24 and the result 30.
    if (Single && (Format & DT_VCENTER)) {
        Y = R.Top + (R.Height() - LineHeight) / 2;
        Result = Y - R.Top + LineHeight;
    } else if (Single && (Format & DT_BOTTOM)) {
        Y = R.Bottom - LineHeight;
        Result = Y - R.Top + LineHeight;
    }

    QPainter *P = Canvas->BeginOp();
    if (!P)
        return Result;
    // Intersecting keeps a clip already set on the painter in force; replacing it could let the
    // text paint outside that area.
    if (!(Format & DT_NOCLIP))
        P->setClipRect(R.ToQRect(), Qt::IntersectClip);
    const TColor TC = Canvas->TextColor();
    const bool Opaque = Canvas->BkMode() == OPAQUE;
    const QColor Bk = ToQColor(Canvas->BkColor());
    P->setFont(F);
    // A left-aligned line on a clear background needs no measuring.
    const bool NeedWidth = Opaque || (Format & (DT_CENTER | DT_RIGHT));
    for (const TTextLine &L : Lines) {
        // Kept shaped in this font, the line is drawn from its glyphs where the painter lays the
        // string out left to right, as the shaped line is.
        const Qt::LayoutDirection Dir = P->layoutDirection();
        const bool LeftToRight =
            Dir == Qt::LeftToRight || (Dir == Qt::LayoutDirectionAuto && !L.Text.isRightToLeft());
        const TShapedText *Shaped =
            TC != clNone && !(Format & DT_PREFIXONLY) && LeftToRight ? KeptShape(L.Text, F) : nullptr;
        // A kept entry without glyph runs falls back to drawText and to measuring by the font
        // metrics.
        if (Shaped && !Shaped->Shaped())
            Shaped = nullptr;
        // W stays 0 when neither the alignment nor the background uses it.
        const int W = !NeedWidth ? 0 : Shaped ? Shaped->Width() : M.horizontalAdvance(L.Text);
        int X = R.Left;
        if (Format & DT_CENTER)
            X = R.Left + (Width - W) / 2;
        else if (Format & DT_RIGHT)
            X = R.Right - W;
        if (Opaque && W > 0)
            P->fillRect(QRect(X, Y, W, LineHeight), Bk);
        // With "none" as the text colour the glyphs and the underline are left out, but an opaque
        // background has already been filled.
        if (TC != clNone) {
            P->setPen(ToQColor(TC));
            if (Shaped)
                for (const QGlyphRun &Run : Shaped->Runs())
                    P->drawGlyphRun(QPointF(X, Y + M.ascent()), Run);
            else if (!(Format & DT_PREFIXONLY))
                P->drawText(QPoint(X, Y + M.ascent()), L.Text);
            if (L.Accel >= 0 && L.Accel < L.Text.size() && !(Format & DT_HIDEPREFIX)) {
                // The underline's place is measured from the text before the accelerator. It lies
                // at least one pixel below the baseline and is at least one pixel thick, so small
                // fonts show it too.
                const int AX = X + M.horizontalAdvance(L.Text.left(L.Accel));
                const int AW = M.horizontalAdvance(L.Text.mid(L.Accel, 1));
                const int UY = Y + M.ascent() + std::max(1, M.underlinePos());
                P->fillRect(QRect(AX, UY, AW, std::max(1, M.lineWidth())), ToQColor(TC));
            }
        }
        Y += LineHeight;
    }
    Canvas->EndOp(P);
    return Result;
}

int DrawText(HDC Canvas, const QString &Text, int Count, TRect &R, unsigned Format)
{
    return DrawTextShown(Canvas, Text, Count, R, Format, nullptr);
}

int DrawText(HDC Canvas, QString &Text, int Count, TRect &R, unsigned Format)
{
    // Starting from the caller's text means the string comes back unchanged when DrawTextShown
    // writes nothing to Shown.
    QString Shown = Text;
    const int Result = DrawTextShown(Canvas, Text, Count, R, Format, &Shown);
    if (Canvas && (Format & DT_MODIFYSTRING))
        Text = Shown;
    return Result;
}
