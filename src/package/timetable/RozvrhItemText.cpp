// Fitting a lesson block's nine texts into its box: each text is wrapped inside a free rectangle,
// the nine rectangles never overlap, and a text that does not fit is made smaller, shortened by
// words or by characters (with "..."), as its position's priority mode says. Positions are
// placed by priority with backtracking; the result is cached in the block.
#include "package/timetable/RozvrhView.h"
#include "package/timetable/RozvrhRects.h"

#include "package/visual/ZpCore.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <vector>

using namespace RozvrhRects;

namespace {

// A text in words: each word runs to the next space or line feed and takes the spaces after it;
// a line feed right after that ends the word (a forced break, so a line feed alone is an empty
// line). A non-breaking #1 joins two words and shows as a space. Every word takes at least one
// character, so the splitting always advances.
std::vector<QString> FitWords(QString Text)
{
    // Carriage returns go first, so a "\r\n" pair counts as a single line feed and no stray
    // character is measured as part of a word.
    Text.remove(QLatin1Char('\r'));
    std::vector<QString> Words;
    const int N = int(Text.size());
    int I = 0;
    while (I < N) {
        const int Start = I;
        // "ab  c\nd" is cut into "ab  ", "c\n" and "d". In "\n\n" this loop and the next take
        // nothing and the line-feed step takes one character, giving two words that are each a
        // bare line feed.
        while (I < N && Text[I] != QLatin1Char(' ') && Text[I] != QLatin1Char('\n'))
            ++I;
        while (I < N && Text[I] == QLatin1Char(' '))
            ++I;
        if (I < N && Text[I] == QLatin1Char('\n'))
            ++I;
        // The replacement comes after the cutting. Done earlier, the joined words would hold an
        // ordinary space and be split at it.
        Words.push_back(TZPPBaseViewer::CharReplace(Text.mid(Start, I - Start), QChar(1), QStringLiteral(" ")));
    }
    return Words;
}

// The working record of one text position.
struct TFitPosition
{
    // The metrics and the widths below belong to RealFontSize, so a change of size must be
    // followed by ResetSizes with ByFontChange true.
    TTextMetric TM;
    int RealFontSize = 0;
    int SpaceWidth = 0;
    int DotsWidth = 0;
    std::vector<QString> TextWords;
    std::vector<int> TextWordWidths;
    // An index into TextWords; -1 means the position has no text, and TryWork then passes over it.
    int LastWordUsed = -1;
    // A count of characters, not an index: 3 means the first three characters of the last word are
    // shown. Equal to the word's length, it means the word is uncut.
    int LastCharFromLastWordUsed = -1;
    std::vector<QString> TextLines;
    // Relative to the box. Zero width marks a position that is not placed and so blocks nobody.
    TRect Rect;
    bool AddDots = false;
    // True while the text still has to be tried in its present form; once it is false, the next
    // turn of TryWork has to shrink the text first.
    bool FirstPass = true;
    // Given.
    TFont *Font = nullptr;
    TTextPriorityMode Mode = tpmFull;
    int Column = 0, Row = 0;
    TPoint Anchor;
};

// A candidate rectangle with what orders it.
struct TFitCandidate
{
    TRect R;
    int Distance = 0;
};

// Construction measures all nine texts, Run searches for places, and Position hands out the
// result. The canvas serves as the measuring device, so its font changes throughout.
class TItemTextFitter
{
public:
    TItemTextFitter(TRozvrhView &View, TCanvas *Canvas, TRozvrhDataItem *Item, int W, int H)
        : FView(View), FCanvas(Canvas), FW(W), FH(H)
    {
        const TRozvrhOptions Options = View.Options();
        FSmallerAtLast = Options.Contains(rhoSmallerItemFontSizeAtLast);
        FCharsOnlyForLastWord = Options.Contains(rhoCharPriorityModeOnlyForLastWord);
        // The positions in priority order (a permutation; ties keep the position order).
        for (int P = 0; P < 9; ++P)
            FOrder[std::size_t(P)] = P;
        // FOrder leads from priority rank to position index, while FPos is indexed by position.
        // TextParams and LineText count positions from 1, hence the added 1.
        std::stable_sort(FOrder.begin(), FOrder.end(),
            [&View](int A, int B) { return View.TextParams(A + 1)->Priority() < View.TextParams(B + 1)->Priority(); });
        for (int P = 0; P < 9; ++P) {
            TFitPosition &S = FPos[std::size_t(P)];
            TTextParameters *Params = View.TextParams(P + 1);
            S.Font = Params->Font();
            S.Mode = Params->PriorityMode();
            S.Column = P % 3;
            S.Row = P / 3;
            // The anchor is the point of the box the text is drawn towards. P = 5 gives column 2
            // and row 1, so its anchor is (W, H / 2), the middle of the right edge.
            S.Anchor = TPoint(S.Column == 0 ? 0 : S.Column == 1 ? W / 2 : W, S.Row == 0 ? 0 : S.Row == 1 ? H / 2 : H);
            // An exact half goes to the even number: size 5 at ratio 0.5 is 2.5 and becomes 2,
            // size 7 is 3.5 and becomes 4.
            S.RealFontSize = RoundHalfEven(Params->Font()->Size() * View.PaintRatio());
            S.FirstPass = true;
            S.AddDots = false;
            S.TextWords = FitWords(Item->LineText(P + 1));
            S.LastWordUsed = int(S.TextWords.size()) - 1;
            S.LastCharFromLastWordUsed = S.LastWordUsed >= 0 ? int(S.TextWords.back().size()) : -1;
            S.Rect = TRect(S.Anchor.X, S.Anchor.Y, S.Anchor.X, S.Anchor.Y);
            // Comes last because the measuring needs the font, the size, the words and both
            // LastWordUsed and LastCharFromLastWordUsed.
            ResetSizes(P, true);
        }
    }

    void Run()
    {
        if (!FSmallerAtLast) {
            TryWork(0);
            return;
        }
        // Every text shrinks together, a point a round, only when nothing else fits.
        while (!TryWork(0) && !Exhausted()) {
            // A round in which no size could drop ends the loop, since another search would start
            // from the same sizes. Words and characters cut in a failed round stay cut; only the
            // size changes between rounds.
            bool Shrunk = false;
            for (int P = 0; P < 9; ++P)
                if (FPos[std::size_t(P)].RealFontSize > 1) {
                    --FPos[std::size_t(P)].RealFontSize;
                    ResetSizes(P, true);
                    Shrunk = true;
                }
            for (TFitPosition &S : FPos)
                S.FirstPass = true;
            if (!Shrunk)
                break;
        }
    }

    // P is the position index from 0 to 8, not the priority rank.
    const TFitPosition &Position(int P) const { return FPos[std::size_t(P)]; }

private:
    void UseFont(const TFitPosition &S) { FView.AssignScaledFont(FCanvas, S.Font, S.RealFontSize); }
    // A word's width without a trailing line feed.
    int Measure(const QString &Word)
    {
        // The line feed only ends the line and must not add to its width. Trailing spaces are
        // measured, as they separate the word from the next one on the line.
        if (Word.endsWith(QLatin1Char('\n')))
            return FCanvas->TextWidth(Word.chopped(1));
        return FCanvas->TextWidth(Word);
    }

    void ResetSizes(int P, bool ByFontChange)
    {
        TFitPosition &S = FPos[std::size_t(P)];
        // The nine positions share one canvas, so the font of the last measured one may still be
        // set. Without this the widths would come from another text's font.
        UseFont(S);
        if (ByFontChange) {
            FCanvas->GetTextMetrics(S.TM);
            S.SpaceWidth = FCanvas->TextWidth(QStringLiteral(" "));
            S.DotsWidth = FCanvas->TextWidth(QStringLiteral("..."));
            // Words behind LastWordUsed are dropped for good here; with no text both lists become
            // empty.
            S.TextWords.resize(std::size_t(S.LastWordUsed + 1));
            S.TextWordWidths.resize(std::size_t(S.LastWordUsed + 1));
            for (int I = 0; I < S.LastWordUsed; ++I)
                S.TextWordWidths[std::size_t(I)] = Measure(S.TextWords[std::size_t(I)]);
        }
        // The last word is measured on its own because it may be cut. After a cut by one character
        // this is the only width that has changed.
        if (S.LastWordUsed >= 0)
            S.TextWordWidths[std::size_t(S.LastWordUsed)] =
                Measure(S.TextWords[std::size_t(S.LastWordUsed)].left(S.LastCharFromLastWordUsed));
    }

    bool TrySmallerFont(int T)
    {
        TFitPosition &S = FPos[std::size_t(T)];
        // With FSmallerAtLast set, a single text may not shrink here; the false makes the search
        // fail, and Run then lowers all sizes together. Size 1 is the floor.
        if (FSmallerAtLast || S.RealFontSize <= 1)
            return false;
        --S.RealFontSize;
        ResetSizes(T, true);
        return true;
    }
    bool TrySmallerCountOfWords(int T)
    {
        TFitPosition &S = FPos[std::size_t(T)];
        // "..." stands for what is left out: a last word that stays whole only gets smaller.
        if (S.LastWordUsed <= 0)
            return TrySmallerFont(T);
        S.AddDots = true;
        --S.LastWordUsed;
        S.TextWords.resize(std::size_t(S.LastWordUsed + 1));
        S.TextWordWidths.resize(std::size_t(S.LastWordUsed + 1));
        // The word that is now last is shown whole again, which matches the full width already
        // stored for it, so nothing has to be measured.
        S.LastCharFromLastWordUsed = int(S.TextWords.back().size());
        return true;
    }
    bool TrySmallerCountOfChars(int T)
    {
        TFitPosition &S = FPos[std::size_t(T)];
        // For "abc de" in character mode, "de" becomes "d", is then dropped, and "abc " is cut
        // down to "a" before the font shrinks. With FCharsOnlyForLastWord, "de" is dropped at once
        // and characters go only from "abc ".
        if ((!FCharsOnlyForLastWord || S.LastWordUsed <= 0) && S.LastCharFromLastWordUsed > 1) {
            S.AddDots = true;
            --S.LastCharFromLastWordUsed;
            ResetSizes(T, false);
            return true;
        }
        return TrySmallerCountOfWords(T);
    }
    bool Shrink(int T)
    {
        // Each successful step takes away a word, a character or a point of size and none is ever
        // given back, so repeated calls end in false.
        switch (FPos[std::size_t(T)].Mode) {
        case tpmWord: return TrySmallerCountOfWords(T);
        case tpmChar: return TrySmallerCountOfChars(T);
        default: return TrySmallerFont(T);
        }
    }

    void ResetFirstPass(int K)
    {
        for (int I = K; I < 9; ++I)
            FPos[std::size_t(FOrder[std::size_t(I)])].FirstPass = true;
    }
    void ResetRects(int K)
    {
        // K is a priority rank: the position of that rank and those after it give up their places,
        // while earlier ones keep theirs.
        for (int I = K; I < 9; ++I) {
            TFitPosition &S = FPos[std::size_t(FOrder[std::size_t(I)])];
            S.Rect = TRect(S.Anchor.X, S.Anchor.Y, S.Anchor.X, S.Anchor.Y);
        }
    }
    // A text of line feeds alone has width 0, so it counts as not placed even after it was fitted.
    bool Placed(int P) const { return FPos[std::size_t(P)].Rect.Right - FPos[std::size_t(P)].Rect.Left > 0; }

    // The backtracking tries every place of every text for every place of the texts before it:
    // a text that fits nowhere would make that exponential. The search stops after a bounded
    // amount of work and keeps what it has placed by then.
    bool Exhausted() const { return FWork > WorkBudget; }
    // Counted in rough steps, not time, so the same input stops at the same point. With eight
    // positions placed, one call of Candidates costs 9 * 9 * 9 * 9 = 6561, which allows about 600
    // such calls.
    static constexpr long WorkBudget = 4000000;

    // The free rectangles for position T, bounded by the box's edges and the placed positions.
    void Candidates(int T, std::vector<TFitCandidate> &Out)
    {
        Out.clear();
        const TFitPosition &S = FPos[std::size_t(T)];
        int PlacedList[9];
        int NPlaced = 0;
        for (int Q = 0; Q < 9; ++Q)
            if (Placed(Q))
                PlacedList[NPlaced++] = Q;
        // Four nested loops each run over the placed positions and the box's own edge, and this is
        // their product. It is charged in full even when many combinations are skipped.
        FWork += long(NPlaced + 1) * (NPlaced + 1) * (NPlaced + 1) * (NPlaced + 1);
        auto Leading = [&](const TFitPosition &Q) { return std::max(Q.TM.tmExternalLeading, S.TM.tmExternalLeading); };
        // In all four loops -1 stands for the box's edge; the other values take the edge from a
        // placed rectangle.
        for (int A = -1; A < NPlaced; ++A) {
            int Top = 0;
            if (A >= 0) {
                const TFitPosition &Q = FPos[std::size_t(PlacedList[A])];
                if (Q.Column > S.Column)
                    continue;
                Top = Q.Rect.Bottom + Leading(Q);
            }
            for (int B = -1; B < NPlaced; ++B) {
                int Bottom = FH;
                if (B >= 0) {
                    const TFitPosition &Q = FPos[std::size_t(PlacedList[B])];
                    if (S.Column > Q.Column)
                        continue;
                    Bottom = Q.Rect.Top - 2 * Leading(Q);
                }
                if (Top >= Bottom)
                    continue;
                for (int L = -1; L < NPlaced; ++L) {
                    int Left = 0;
                    if (L >= 0) {
                        const TFitPosition &Q = FPos[std::size_t(PlacedList[L])];
                        if (Q.Row > S.Row)
                            continue;
                        // The gap between neighbours is one space of each font: widths 3 and 4
                        // keep the texts 7 apart.
                        Left = Q.Rect.Right + Q.SpaceWidth + S.SpaceWidth;
                    }
                    for (int R = -1; R < NPlaced; ++R) {
                        int Right = FW;
                        if (R >= 0) {
                            const TFitPosition &Q = FPos[std::size_t(PlacedList[R])];
                            if (S.Row > Q.Row)
                                continue;
                            Right = Q.Rect.Left - Q.SpaceWidth - S.SpaceWidth;
                        }
                        if (Left >= Right)
                            continue;
                        const TRect C(Left, Top, Right, Bottom);
                        bool Free = true;
                        for (int I = 0; I < NPlaced && Free; ++I) {
                            const TRect &P = FPos[std::size_t(PlacedList[I])].Rect;
                            // The comparisons are strict, so rectangles that merely touch do not
                            // overlap.
                            Free = !(C.Left < P.Right && P.Left < C.Right && C.Top < P.Bottom && P.Top < C.Bottom);
                        }
                        if (Free)
                            Out.push_back({C, 0});
                    }
                }
            }
        }
        // Nearest to the anchor first, then wider, then larger, as the exchange below orders them.
        for (TFitCandidate &C : Out) {
            const TRect &R = C.R;
            // The anchor is compared with the matching point of the candidate: left edge, middle
            // or right edge. In a 100 by 60 box the centre position has its anchor at (50, 30); a
            // candidate from (0, 20) to (100, 60) has its middle at (50, 40), so its distance is
            // 10.
            const int DX = std::abs(S.Anchor.X - (S.Column == 0   ? R.Left
                                                     : S.Column == 1 ? R.Left + (R.Right - R.Left) / 2
                                                                     : R.Right));
            const int DY = std::abs(S.Anchor.Y - (S.Row == 0   ? R.Top
                                                     : S.Row == 1 ? R.Top + (R.Bottom - R.Top) / 2
                                                                  : R.Bottom));
            // Rounding makes nearly equal distances tie, and the width then decides.
            C.Distance = RoundHalfEven(std::sqrt(double(DX) * DX + double(DY) * DY));
        }
        auto Better = [](const TFitCandidate &J, const TFitCandidate &I) {
            if (J.Distance != I.Distance)
                return J.Distance < I.Distance;
            const int WJ = J.R.Width(), WI = I.R.Width();
            if (WJ != WI)
                return WJ > WI;
            // The areas are multiplied as double so that large boxes cannot overflow an int.
            return double(WJ) * J.R.Height() > double(WI) * I.R.Height();
        };
        const int N = int(Out.size());
        for (int I = N - 1; I >= 0; --I)
            for (int J = I + 1; J < N; ++J)
                if (Better(Out[std::size_t(J)], Out[std::size_t(I)]))
                    std::swap(Out[std::size_t(I)], Out[std::size_t(J)]);
    }

    // Wraps T's words into C; false when they do not all fit (with their dots).
    bool Fill(int T, const TRect &C)
    {
        // S.TextLines is rebuilt on every call, also one that fails, so its lines are only
        // meaningful after a true result.
        TFitPosition &S = FPos[std::size_t(T)];
        const int LineHeight = S.TM.tmHeight + S.TM.tmExternalLeading;
        const int Last = S.LastWordUsed;
        FWork += 20 + Last;
        int Y = C.Top, W = 0, Widest = 0, X = C.Left;
        S.TextLines.clear();
        // The bottom edge itself is out of reach: with a line height of 10, a candidate 20 high
        // takes one line, because 10 + 10 is not below 20.
        while (W <= Last && Y + LineHeight < C.Bottom) {
            Y += LineHeight;
            X = C.Left;
            QString Line;
            // A word too wide for an empty line leaves that line empty. The outer loop then steps
            // down line by line until the height is used up, and the call returns false.
            while (W <= Last && X + S.TextWordWidths[std::size_t(W)] < C.Right) {
                X += S.TextWordWidths[std::size_t(W)];
                Line += W == Last ? S.TextWords[std::size_t(W)].left(S.LastCharFromLastWordUsed)
                                  : S.TextWords[std::size_t(W)];
                ++W;
                // A forced break ends the line even if more words would fit. A last word cut
                // before its line feed no longer triggers it.
                if (Line.endsWith(QLatin1Char('\n')))
                    break;
            }
            Widest = std::max(Widest, X - C.Left);
            // The trailing character is dropped from the text only; a space there has already been
            // counted in Widest.
            if (Line.endsWith(QLatin1Char(' ')) || Line.endsWith(QLatin1Char('\n')))
                Line.chop(1);
            S.TextLines.push_back(Line);
        }
        if (W <= Last)
            return false;
        if (S.AddDots) {
            // After a whole word the dots may move to a line of their own. After a cut word they
            // must follow directly, as in "ab...", or the candidate is refused.
            const bool Whole = Last >= 0 && S.LastCharFromLastWordUsed == int(S.TextWords[std::size_t(Last)].size());
            if (Whole) {
                if (X + S.DotsWidth < C.Right) {
                    X += S.DotsWidth;
                    Widest = std::max(Widest, X - C.Left);
                    S.TextLines.back() += QStringLiteral("...");
                } else {
                    Y += LineHeight;
                    Widest = std::max(Widest, S.DotsWidth);
                    if (Y >= C.Bottom)
                        return false;
                    S.TextLines.push_back(QStringLiteral("..."));
                }
            } else {
                X += S.DotsWidth;
                Widest = std::max(Widest, X - C.Left);
                if (X >= C.Right)
                    return false;
                if (!S.TextLines.empty())
                    S.TextLines.back() += QStringLiteral("...");
            }
        }
        FFilledWidth = Widest;
        // The height is the number of lines times LineHeight, a separate line of dots included.
        // Both results are set only on success and hold until the next successful Fill.
        FFilledHeight = Y - C.Top;
        return true;
    }

    // Places the position of priority K and, recursively, those after it.
    bool TryWork(int K)
    {
        // Earlier attempts at this depth may have used up the first try. Each new arrangement of
        // the texts before it lets the text be tried once more without further shrinking.
        ResetFirstPass(K);
        const int T = FOrder[std::size_t(K)];
        TFitPosition &S = FPos[std::size_t(T)];
        if (S.LastWordUsed < 0) {
            // A position without text takes no room; the search moves on to the next rank, or is
            // finished at the last.
            ResetRects(K);
            return K == 8 ? true : TryWork(K + 1);
        }
        std::vector<TFitCandidate> List;
        for (;;) {
            // Leaves without ResetRects on purpose: the places found so far are what Run keeps
            // when the work limit is reached.
            if (Exhausted())
                return false;
            // Must come before Candidates, otherwise this text's own old place and those of later
            // ones would count as obstacles.
            ResetRects(K);
            if (S.FirstPass)
                S.FirstPass = false;
            else if (!Shrink(T))
                return false;
            // Built anew after every shrink, since the gaps depend on this text's space width and
            // leading.
            Candidates(T, List);
            for (const TFitCandidate &Cand : List) {
                if (Exhausted())
                    return false;
                const TRect &C = Cand.R;
                if (!Fill(T, C))
                    continue;
                // A deeper search that failed for the previous candidate may have left rectangles
                // behind; they are cleared before this text takes its new place.
                ResetRects(K);
                const int H = FFilledHeight, W = FFilledWidth;
                // The text is centred on its anchor and then pushed into the candidate. With the
                // anchor at X = 100, a width of 30 and C.Right = 100, Left starts at 85, would end
                // at 115 and is moved to 70.
                int Top = S.Anchor.Y - H / 2;
                if (Top < C.Top)
                    Top = C.Top;
                if (Top + H > C.Bottom)
                    Top = C.Bottom - H;
                int Left = S.Anchor.X - W / 2;
                if (Left < C.Left)
                    Left = C.Left;
                if (Left + W > C.Right)
                    Left = C.Right - W;
                S.Rect = TRect(Left, Top, Left + W, Top + H);
                // When the later texts fail, the loop goes on with the next candidate; whatever
                // they have lost in size, words or characters stays lost.
                if (K == 8 || TryWork(K + 1))
                    return true;
            }
        }
    }

    TRozvrhView &FView;
    TCanvas *FCanvas;
    int FW, FH;
    bool FSmallerAtLast = false;
    bool FCharsOnlyForLastWord = false;
    std::array<int, 9> FOrder{};
    std::array<TFitPosition, 9> FPos;
    int FFilledWidth = 0;
    int FFilledHeight = 0;
    // Never set back, so the limit covers all rounds of Run together.
    long FWork = 0;
};

} // namespace

void TRozvrhView::TextParamsChanged()
{
    // Raising the number makes every block's cached result stale without visiting the blocks; each
    // is fitted again the next time it is prepared.
    ++FTextParamsGeneration;
    Invalidate();
}

// W runs along the lines of text and H across them, also for turned text.
void TRozvrhView::PrepareItemLineTextInfo(TCanvas *Canvas, TRozvrhDataItem *Item, int W, int H)
{
    if (!Canvas || !Item)
        return;
    TLineTextPaintInfo &Info = Item->FLineTextPaintInfo;
    // Read before the fitting starts, because that sets other fonts on this canvas. The earlier
    // font is not put back here.
    const int PPI = Canvas->Font()->PixelsPerInch();
    // The block's texts and the view's options are not compared, so a change of either needs
    // Prepared cleared or the generation raised.
    if (Info.Prepared && Info.BoxWidth == W && Info.BoxHeight == H && Info.PixelsPerInch == PPI &&
        Info.PaintRatio == FPaintRatio && Info.TextParamsGeneration == FTextParamsGeneration)
        return;
    TItemTextFitter Fitter(*this, Canvas, Item, W, H);
    Fitter.Run();
    const bool Turned = FOptions.Contains(rhoItemTextOrientationByTimeline) && FTimeLines->Orientation() == roVertical;
    for (int P = 0; P < 9; ++P) {
        const TFitPosition &S = Fitter.Position(P);
        TLineTextPaintData &Data = Info.Data[std::size_t(P)];
        // Turning swaps the axes: (10, 20, 50, 30) as left, top, right, bottom becomes (20, 10,
        // 30, 50).
        Data.Rect = Turned ? TRect(S.Rect.Top, S.Rect.Left, S.Rect.Bottom, S.Rect.Right) : S.Rect;
        Data.RealFontSize = S.RealFontSize;
        QStringList Lines;
        for (const QString &L : S.TextLines)
            Lines << L;
        Data.Text = Lines.join(QLatin1Char('\n'));
        Data.LineWidths.clear();
        // Emptied together with the widths, as both belong to the lines being replaced.
        Data.ShapedLines.clear();
        if (!Data.Text.isEmpty() && !Data.Rect.IsEmpty()) {
            // The fitter leaves the canvas with whichever font it measured last, so this
            // position's final size is set again. LineWidths then has one entry per line, empty
            // lines included.
            AssignScaledFont(Canvas, TextParams(P + 1)->Font(), Data.RealFontSize);
            for (const QString &L : Lines)
                Data.LineWidths.push_back(Canvas->TextWidth(L));
        }
    }
    // The values compared at the top are stored only after all nine positions are filled in, and
    // Prepared is set last.
    Info.BoxWidth = W;
    Info.BoxHeight = H;
    Info.PixelsPerInch = PPI;
    Info.PaintRatio = FPaintRatio;
    Info.TextParamsGeneration = FTextParamsGeneration;
    Info.Prepared = true;
}
