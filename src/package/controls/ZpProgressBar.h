#pragma once
// The progress bar: a panel whose background shows the position as a coloured part faded
// horizontally, and whose caption shows the position in one of six forms (the value, a
// percentage, a duration, each also counted back from the maximum) put into CaptionAutoFormat.
#include "package/visual/ZpPanel.h"

#include <QString>

enum TCaptionStyleFormat { csfNormal, csfPercents, csfTextReverse, csfPercentsReverse, csfTime, csfTimeReverse };

class TZpProgressBar : public TCustomZpPanel
{
    ZP_CLASSNAME(TZpProgressBar)
public:
    explicit TZpProgressBar(TComponent *AOwner);

    int Position() const { return FPosition; }
    void SetPosition(int Value);
    int MinValue() const { return FMinValue; }
    void SetMinValue(int Value);
    int MaxValue() const { return FMaxValue; }
    void SetMaxValue(int Value);
    // The caption's form with one "%s" for the value text. It is formatted safely: a "%" that
    // is not "%s", "%d" or "%%" stays as it is, and nothing else is read.
    const QString &CaptionAutoFormat() const { return FCaptionAutoFormat; }
    void SetCaptionAutoFormat(const QString &Value);
    TCaptionStyleFormat CaptionStyleFormat() const { return FCaptionStyleFormat; }
    void SetCaptionStyleFormat(TCaptionStyleFormat Value);
    TColor ProgressColor() const { return FProgressColor; }
    void SetProgressColor(TColor Value);

    // Where the coloured part ends in a client rectangle from Left to Right (never beyond Right).
    int ProgressSplit(int Left, int Right) const;
    // The duration text of Seconds: "hh:mm:ss", with days "d D, hh:mm:ss".
    static QString DurationText(long long Seconds);

private:
    // A changed value is stored, the caption made anew and the bar repainted.
    template <class T>
    void SetValue(T &Field, const T &Value);
    void UpdateCaption();
    void PaintProgress(TCanvas *ControlCanvas, const TRect &ClientRect, bool &UsedBackGround);

    int FMinValue = 0;
    int FMaxValue = 100;
    int FPosition = 0;
    QString FCaptionAutoFormat = QStringLiteral("%s");
    TCaptionStyleFormat FCaptionStyleFormat = csfPercents;
    TColor FProgressColor = TColor(0x00FF00);
};
