// DrawText with the Windows text formats.
#include "platform/Graphics.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// DrawText

namespace {

struct TTextLine
{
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
                if (Line[i + 1] == QLatin1Char('&')) {
                    R.Text += QLatin1Char('&');
                    ++i;
                    continue;
                }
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
        if (M.horizontalAdvance(T.mid(Start)) <= Width || Start == T.size()) {
            Out.push_back({T.mid(Start), Line.Accel >= Start ? Line.Accel - Start : -1});
            break;
        }
        // The longest prefix ending before a blank that fits.
        int Break = -1;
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
        const int A = Line.Accel >= Start && Line.Accel < Break ? Line.Accel - Start : -1;
        Out.push_back({T.mid(Start, Len), A});
        Start = Break;
        while (Start < T.size() && T[Start] == QLatin1Char(' '))
            ++Start;
        if (Start == T.size())
            break;
    }
    if (Out.empty())
        Out.push_back({QString(), -1});
    return Out;
}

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
        while (Cut > 0 && M.horizontalAdvance(T.left(Cut) + Dots) > Width)
            Cut = int(T.lastIndexOf(QLatin1Char(' '), Cut - 1));
        if (Cut > 0) {
            Line.Text = T.left(Cut) + Dots;
            if (Line.Accel >= Cut)
                Line.Accel = -1;
            return;
        }
    }
    while (N > 0 && M.horizontalAdvance(T.left(N) + Dots) > Width)
        --N;
    Line.Text = T.left(N) + Dots;
    if (Line.Accel >= N)
        Line.Accel = -1;
}

} // namespace

int DrawTextShown(HDC Canvas, const QString &Text, int Count, TRect &R, unsigned Format, QString *Shown)
{
    if (!Canvas)
        return 0;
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
    if (!(Format & DT_NOCLIP))
        P->setClipRect(R.ToQRect(), Qt::IntersectClip);
    const TColor TC = Canvas->TextColor();
    const bool Opaque = Canvas->BkMode() == OPAQUE;
    const QColor Bk = ToQColor(Canvas->BkColor());
    P->setFont(F);
    // A left-aligned line on a clear background needs no measuring.
    const bool NeedWidth = Opaque || (Format & (DT_CENTER | DT_RIGHT));
    for (const TTextLine &L : Lines) {
        const int W = NeedWidth ? M.horizontalAdvance(L.Text) : 0;
        int X = R.Left;
        if (Format & DT_CENTER)
            X = R.Left + (Width - W) / 2;
        else if (Format & DT_RIGHT)
            X = R.Right - W;
        if (Opaque && W > 0)
            P->fillRect(QRect(X, Y, W, LineHeight), Bk);
        if (TC != clNone) {
            P->setPen(ToQColor(TC));
            if (!(Format & DT_PREFIXONLY))
                P->drawText(QPoint(X, Y + M.ascent()), L.Text);
            if (L.Accel >= 0 && L.Accel < L.Text.size() && !(Format & DT_HIDEPREFIX)) {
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
    QString Shown = Text;
    const int Result = DrawTextShown(Canvas, Text, Count, R, Format, &Shown);
    if (Canvas && (Format & DT_MODIFYSTRING))
        Text = Shown;
    return Result;
}
