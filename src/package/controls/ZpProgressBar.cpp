/*
 * Turns a position between two limits into a caption and a two-part horizontal bar. The value and
 * format setters go through SetValue, which stores a change, has UpdateCaption write the text and
 * asks for a repaint; the paint handler set in the constructor then lets ProgressSplit find where
 * the coloured part ends. The position is stored unclamped, so the caption may show values outside
 * the limits while the drawn part stays inside the rectangle.
 */
#include "package/controls/ZpProgressBar.h"

#include "package/visual/ZpGraphics.h"
#include "platform/SafeFormat.h"
#include "platform/SysUtils.h"

#include <algorithm>
#include <cstdlib>

TZpProgressBar::TZpProgressBar(TComponent *AOwner) : TCustomZpPanel(AOwner)
{
    SetWidth(200);
    SetHeight(20);
    SetParentColor(false);
    SetColor(TColor(0xF0F0F0));
    OnPaint = [this](TObject *, TCanvas *ControlCanvas, TRect ClientRect, bool &UsedBackGround, bool &) {
        PaintProgress(ControlCanvas, ClientRect, UsedBackGround);
    };
    UpdateCaption();
}

template <class T>
void TZpProgressBar::SetValue(T &Field, const T &Value)
{
    if (Field == Value)
        return;
    Field = Value;
    UpdateCaption();
    Invalidate();
}

void TZpProgressBar::SetPosition(int Value)
{
    SetValue(FPosition, Value);
}

void TZpProgressBar::SetMinValue(int Value)
{
    SetValue(FMinValue, Value);
}

void TZpProgressBar::SetMaxValue(int Value)
{
    SetValue(FMaxValue, Value);
}

void TZpProgressBar::SetCaptionAutoFormat(const QString &Value)
{
    SetValue(FCaptionAutoFormat, Value);
}

void TZpProgressBar::SetCaptionStyleFormat(TCaptionStyleFormat Value)
{
    SetValue(FCaptionStyleFormat, Value);
}

// The caption does not depend on the colour, so a repaint is enough here.
void TZpProgressBar::SetProgressColor(TColor Value)
{
    FProgressColor = Value;
    Invalidate();
}

QString TZpProgressBar::DurationText(long long Seconds)
{
    // Quotients and remainders truncate toward zero; a negative part keeps its sign before two
    // digits.
    auto Two = [](long long V) {
        const QString Digits = QString::number(std::llabs(V)).rightJustified(2, QLatin1Char('0'));
        return V < 0 ? QLatin1Char('-') + Digits : Digits;
    };
    // 90061 seconds give D = 1 and H = M = S = 1, so "1 D, 01:01:01"; -5 gives "00:00:-05".
    const long long S = Seconds % 60, M = (Seconds / 60) % 60, H = (Seconds / 3600) % 24, D = Seconds / 86400;
    const QString Time = Two(H) + QLatin1Char(':') + Two(M) + QLatin1Char(':') + Two(S);
    return D != 0 ? QString::number(D) + QStringLiteral(" D, ") + Time : Time;
}

void TZpProgressBar::UpdateCaption()
{
    // An empty format leaves the caption as it is, so a caller can then set a text of its own.
    if (FCaptionAutoFormat.isEmpty())
        return;
    // The limits are widened first, since a difference of two ints can overflow an int. With 10 to
    // 110 and position 30, csfPercents gives 20%, csfPercentsReverse 80% and csfTextReverse 90.
    const long long Min = FMinValue, Max = FMaxValue, Pos = FPosition, D = Max - Min;
    auto Percent = [D](long long Part) { return D == 0 ? 0 : Round(double(Part) / double(D) * 100.0); };
    QString T;
    switch (FCaptionStyleFormat) {
    case csfNormal: T = QString::number(Pos); break;
    case csfPercents: T = QString::number(Percent(Pos - Min)) + QLatin1Char('%'); break;
    case csfTextReverse: T = QString::number(Max + Min - Pos); break;
    case csfPercentsReverse: T = QString::number(Percent(Max - Pos)) + QLatin1Char('%'); break;
    case csfTime: T = DurationText(Pos); break;
    case csfTimeReverse: T = DurationText(Max - Pos); break;
    }
    // The format comes from a form or a caller: it never reaches printf.
    SetCaption(SafeFormat(FCaptionAutoFormat, {T}));
}

// Left must not exceed Right, as std::clamp requires. From 0 to 200 with limits 0 to 100, position
// 25 gives 200 * 25 / 100 = 50.
int TZpProgressBar::ProgressSplit(int Left, int Right) const
{
    const long long P = std::max(FPosition, FMinValue), D = (long long)FMaxValue - FMinValue;
    if (D == 0)
        return Left;
    const long long Part = (long long)(Right - Left) * (P - FMinValue);
    const long long X = Left + Round(double(Part) / double(D));
    // A position beyond the maximum fills the bar and no more.
    return int(std::clamp<long long>(X, Left, Right));
}

void TZpProgressBar::PaintProgress(TCanvas *ControlCanvas, const TRect &ClientRect, bool &UsedBackGround)
{
    UsedBackGround = true;
    const int X = ProgressSplit(ClientRect.Left, ClientRect.Right);
    // Both parts share the edge X, so they neither overlap nor leave a gap; an empty one is
    // skipped.
    const TRect Done(ClientRect.Left, ClientRect.Top, X, ClientRect.Bottom);
    const TRect Rest(X, ClientRect.Top, ClientRect.Right, ClientRect.Bottom);
    if (!Done.IsEmpty())
        PaintBoxFadeOneColor(ControlCanvas, Done, FProgressColor, 1, fdHorizontal, 10);
    if (!Rest.IsEmpty())
        PaintBoxFadeOneColor(ControlCanvas, Rest, Color(), 1, fdHorizontal, 10);
}
