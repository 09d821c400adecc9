// Fitting a block's texts into its box (DejaVu Sans, pinned): centring, dropping words, cutting
// characters, non-breaking spaces, the strict height test, shrinking all texts together, the room
// a text leaves beside it, line feeds, and the cache of the fitted result.
#include "RozvrhTestSupport.h"

using namespace RozvrhTest;

namespace {

struct TFitHost : TRozvrhHost
{
    TFitHost() : Canvas(Bmp.Canvas())
    {
        View->AddZeroRozvrh();
        Item = View->AddDataItem(0, 0, 0, 0, 0);
        Canvas->Font()->SetPixelsPerInch(96);
    }
    // The fitted result of position P (1..9) for a box of W × H.
    const TLineTextPaintData &Fit(int W, int H, int P)
    {
        View->PrepareItemLineTextInfo(Canvas, Item, W, H);
        return Item->LineTextPaintInfo().Data[std::size_t(P - 1)];
    }
    void Refit()
    {
        // A new layout forgets the fitted texts.
        View->BeginUpdate();
        View->EndUpdate();
        Item = View->DataGetItemItem(0, 0, 0, 0, 0, 0);
    }
    // Every text shrinks together, only when nothing else fits.
    void ShrinkAllAtLast()
    {
        TRozvrhOptions O = View->Options();
        O.Include(rhoSmallerItemFontSizeAtLast);
        View->SetOptions(O);
        Refit();
    }
    int Width(int P, const QString &Text, int Points = 8)
    {
        View->AssignScaledFont(Canvas, View->TextParams(P)->Font(), Points);
        return Canvas->TextWidth(Text);
    }
    int LineHeight(int P, int Points = 8)
    {
        View->AssignScaledFont(Canvas, View->TextParams(P)->Font(), Points);
        TTextMetric TM;
        Canvas->GetTextMetrics(TM);
        return TM.tmHeight + TM.tmExternalLeading;
    }
    TBitmap Bmp{10, 10};
    TCanvas *Canvas;
    TRozvrhDataItem *Item = nullptr;
};

TEST(RozvrhItemText, ALoneCentreTextIsCentredAsWideAsItsLine)
{
    TFitHost H;
    H.Item->SetLineCC(QStringLiteral("Fyzika"));
    const TLineTextPaintData &D = H.Fit(200, 60, 5);
    const int W = H.Width(5, QStringLiteral("Fyzika")), LH = H.LineHeight(5);
    EXPECT_EQ(D.Text, QStringLiteral("Fyzika"));
    EXPECT_EQ(D.RealFontSize, 8);
    EXPECT_EQ(D.Rect, TRect(100 - W / 2, 30 - LH / 2, 100 - W / 2 + W, 30 - LH / 2 + LH));
    // Positions without text are not placed.
    EXPECT_EQ(H.Item->LineTextPaintInfo().Data[0].Rect.Width(), 0);
}

TEST(RozvrhItemText, WordsThatFitStayOnOneLineWithoutDots)
{
    TFitHost H;
    H.Item->SetLineCT(QStringLiteral("Úvod do teorie"));
    EXPECT_EQ(H.Fit(300, 60, 2).Text, QStringLiteral("Úvod do teorie"));
}

TEST(RozvrhItemText, ByWordsTheLastWordsGoThenTheFontShrinks)
{
    TFitHost H;
    H.View->TextParamsCT()->SetPriorityMode(tpmWord);
    H.Item->SetLineCT(QStringLiteral("Úvod do teorie množin"));
    const int OneLine = H.LineHeight(2) + 1;
    const int W = H.Width(2, QStringLiteral("Úvod ")) + H.Width(2, QStringLiteral("do ")) +
                  H.Width(2, QStringLiteral("...")) + 2;
    const TLineTextPaintData &D = H.Fit(W, OneLine, 2);
    EXPECT_EQ(D.Text, QStringLiteral("Úvod do..."));
    EXPECT_EQ(D.RealFontSize, 8);
    // Too narrow for the first word: the font shrinks.
    H.Refit();
    const TLineTextPaintData &Small = H.Fit(H.Width(2, QStringLiteral("Úvod")) - 4, OneLine, 2);
    EXPECT_LT(Small.RealFontSize, 8);
    EXPECT_TRUE(Small.Text.startsWith(QStringLiteral("Úvod"))) << Small.Text.toStdString();
}

// "..." tells that something of the text is not shown: a name of one word that only needs a
// smaller font is shown whole, without it; a cut word or a dropped one still gets it.
TEST(RozvrhItemText, DotsOnlyWhenSomethingOfTheTextIsLeftOut)
{
    const struct
    {
        TTextPriorityMode Mode;
        QString Text;
        bool Dots;
    } Cases[] = {
        {tpmWord, QStringLiteral("Černá"), false},
        {tpmWord, QStringLiteral("Černá Marie"), true},
        {tpmChar, QStringLiteral("Černá"), true},
    };
    for (const auto &C : Cases) {
        TFitHost H;
        H.View->TextParamsCB()->SetPriorityMode(C.Mode);
        H.Item->SetLineCB(C.Text);
        // Too narrow for the first word at 8 points, wide enough for it at 7.
        const int W = H.Width(8, QStringLiteral("Černá"), 7) + 2;
        ASSERT_LE(W, H.Width(8, QStringLiteral("Černá"), 8));
        const TLineTextPaintData &D = H.Fit(W, H.LineHeight(8) + 1, 8);
        EXPECT_EQ(D.Text.endsWith(QStringLiteral("...")), C.Dots) << D.Text.toStdString();
        if (!C.Dots) {
            EXPECT_EQ(D.Text, C.Text);
            EXPECT_EQ(D.RealFontSize, 7);
        }
    }
}

TEST(RozvrhItemText, ByCharactersTheLastWordIsCutThenWordsGo)
{
    for (const char16_t *Text : {u"Mezinárodní", u"Mezinárodní vztahy"}) {
        TFitHost H;
        H.View->TextParamsCT()->SetPriorityMode(tpmChar);
        H.Item->SetLineCT(QString::fromUtf16(Text));
        const int W = H.Width(2, QStringLiteral("Mezin")) + H.Width(2, QStringLiteral("...")) + 2;
        const TLineTextPaintData &D = H.Fit(W, H.LineHeight(2) + 1, 2);
        EXPECT_EQ(D.Text, QStringLiteral("Mezin...")) << QString::fromUtf16(Text).toStdString();
        EXPECT_EQ(D.RealFontSize, 8);
    }
}

TEST(RozvrhItemText, ANonBreakingSpaceKeepsTwoWordsOnOneLineShownWithASpace)
{
    TFitHost H;
    const int W = H.Width(2, QStringLiteral("Matematika ")) + 1, Two = 2 * H.LineHeight(2) + 1;
    H.Item->SetLineCT(QStringLiteral("Matematika I"));
    EXPECT_EQ(H.Fit(W, Two, 2).Text, QStringLiteral("Matematika\nI"));
    H.Item->SetLineCT(QStringLiteral("Matematika") + QChar(1) + QStringLiteral("I"));
    H.Refit();
    const TLineTextPaintData &D = H.Fit(W, Two, 2);
    EXPECT_EQ(D.Text, QStringLiteral("Matematika I"));
    EXPECT_LT(D.RealFontSize, 8);
}

TEST(RozvrhItemText, ALineThatExactlyFillsTheHeightDoesNotFit)
{
    TFitHost H;
    H.Item->SetLineCC(QStringLiteral("Fyzika"));
    const int LH = H.LineHeight(5);
    EXPECT_EQ(H.Fit(200, LH + 1, 5).RealFontSize, 8);
    H.Refit();
    EXPECT_LT(H.Fit(200, LH, 5).RealFontSize, 8);
}

TEST(RozvrhItemText, SmallerFontsAtLastShrinkEveryTextTogether)
{
    for (bool AtLast : {false, true}) {
        TFitHost H;
        if (AtLast)
            H.ShrinkAllAtLast();
        H.Item->SetLineLT(QStringLiteral("Matematika"));
        H.Item->SetLineRB(QStringLiteral("Fyzika"));
        // Each too wide at 8 points for the box.
        const int W = H.Width(9, QStringLiteral("Fyzika")) - 3;
        const TLineTextPaintInfo &I = H.View->DataGetItemItem(0, 0, 0, 0, 0, 0)->LineTextPaintInfo();
        H.Fit(W, 60, 1);
        const int LT = I.Data[0].RealFontSize, RB = I.Data[8].RealFontSize, Empty = I.Data[4].RealFontSize;
        EXPECT_LT(LT, 8) << AtLast;
        EXPECT_LT(RB, 8) << AtLast;
        if (AtLast) {
            EXPECT_EQ(LT, RB);
            EXPECT_EQ(Empty, LT);
        } else {
            EXPECT_LT(LT, RB); // the longer text shrinks further, alone
            EXPECT_EQ(Empty, 8);
        }
    }
}

TEST(RozvrhItemText, ATextBesideAnotherStartsAtItsRightPlusBothSpaces)
{
    TFitHost H;
    H.Item->SetLineLT(QStringLiteral("Matematika"));
    H.Item->SetLineRT(QStringLiteral("A12"));
    const int Beside = H.Width(1, QStringLiteral("Matematika")) + H.Width(1, QStringLiteral(" ")) +
                       H.Width(3, QStringLiteral(" ")) + H.Width(3, QStringLiteral("A12")) + 1;
    const int Two = 2 * H.LineHeight(1) + 2;
    const TRect Fits = H.Fit(Beside, Two, 3).Rect;
    EXPECT_EQ(Fits.Top, 0);
    EXPECT_EQ(Fits.Right, Beside);
    H.Refit();
    const TRect Below = H.Fit(Beside - 1, Two, 3).Rect;
    EXPECT_GE(Below.Top, H.LineHeight(1));
    EXPECT_EQ(H.Item->LineTextPaintInfo().Data[2].RealFontSize, 8);
}

TEST(RozvrhItemText, ALineFeedBreaksTheLineAndAnEmptyLineShowsBlank)
{
    const struct
    {
        QString Text, Fitted;
    } Cases[] = {
        {QStringLiteral("A\n\nB"), QStringLiteral("A\n\nB")},
        {QStringLiteral("Fyzika\nB204"), QStringLiteral("Fyzika\nB204")},
        {QStringLiteral("A\r\nB"), QStringLiteral("A\nB")},
        {QStringLiteral("\n"), QString()},
        {QStringLiteral("   "), QStringLiteral("  ")},
        {QStringLiteral(" A"), QStringLiteral(" A")},
    };
    for (const auto &C : Cases) {
        TFitHost H;
        H.Item->SetLineCC(C.Text);
        EXPECT_EQ(H.Fit(200, 80, 5).Text, C.Fitted) << C.Text.toStdString();
    }
}

TEST(RozvrhItemText, TheFittedTextsAreKeptUntilTheBoxChanges)
{
    TFitHost H;
    H.Item->SetLineCC(QStringLiteral("Fyzika"));
    H.Fit(200, 60, 5);
    // Before the layout that the change asks for, the same box keeps what was fitted; another
    // box is fitted afresh.
    H.Item->SetLineCC(QStringLiteral("Chemie"));
    EXPECT_EQ(H.Fit(200, 60, 5).Text, QStringLiteral("Fyzika"));
    EXPECT_EQ(H.Fit(120, 60, 5).Text, QStringLiteral("Chemie"));
}

} // namespace

namespace {

// A text that fits nowhere would make the backtracking try every place of every text before it:
// the search stops after a bounded amount of work, the texts it placed by then kept.
TEST(RozvrhItemText, ATextThatFitsNowhereEndsTheSearchKeepingWhatItPlaced)
{
    for (bool AtLast : {false, true}) {
        TFitHost H;
        if (AtLast)
            H.ShrinkAllAtLast();
        for (int P = 1; P <= 8; ++P)
            H.Item->SetLineText(P, QString(QLatin1Char(char('O' + P))));
        H.Item->SetLineRB(QString(200, QLatin1Char('M')));
        H.Fit(40, 20, 9);
        const TLineTextPaintInfo &I = H.Item->LineTextPaintInfo();
        ASSERT_TRUE(I.Prepared);
        for (int P = 1; P <= 3; ++P)
            EXPECT_GT(I.Data[std::size_t(P - 1)].Rect.Width(), 0) << P << " " << AtLast;
        EXPECT_EQ(I.Data[8].Rect.Width(), 0);
    }
}

} // namespace
