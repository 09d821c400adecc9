// The text-editing engine: its font, tabs, editing (one table of cases), the logical lines and
// their break permissions kept incrementally, word wrap, bidirectional rows, painting read back
// from pixels, the caret and scrolling, driven through a small host control.
#include "PixelBox.h"
#include "TextEngineHost.h"
#include "package/visual/ZpWinControlTestSupport.h"

#include "package/foundation/ZpClipboard.h"
#include "package/richtext/ZpFont.h"
#include "platform/Caret.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>

#include <functional>
#include <random>

using namespace TextEngineTest;

namespace {

class TextEngine : public BaseTest::TFormTest
{
protected:
    // The form owns the host, so a test need not delete it. With Offsets false the engine has no
    // scroll bars and the text keeps the whole edit rectangle.
    TTextHost *Host(bool MultiLine, int W = 300, int H = 120, bool Offsets = true)
    {
        auto *T = new TTextHost(Form.get(), MultiLine, Offsets);
        T->SetParent(Form.get());
        T->SetBounds(10, 10, W, H);
        T->HandleNeeded();
        return T;
    }
    static void SetText(TZpTextData &D, const QString &Text)
    {
        // The range 0 to -1 stands for the whole text. The caret then goes to 0, so a test starts
        // from the same selection whatever the host held before.
        D.ReplaceSel(false, false, Text, false, false, true, 0, -1);
        D.SetSelStart(0);
    }
};

// Spells out CR and LF so that a failed comparison shows which separator differs.
QString Visible(QString S)
{
    return S.replace(QChar(13), QStringLiteral("\\r")).replace(QChar(10), QStringLiteral("\\n"));
}

// Rows of the text as (first index, length).
std::vector<std::pair<std::int64_t, std::int64_t>> Rows(TZpTextData &D)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> R;
    // A logical line ends at a separator and holds one or more visual rows; without word wrap it
    // holds one.
    for (TZpTextLine *L = D.FirstLine(); L; L = L->NextLine())
        for (TZpVisualLine *V = L->FirstVisualLine(); V; V = V->NextLine())
            R.emplace_back(V->IndexOfFirstChar(), V->TextLength());
    return R;
}

bool IsRed(QColor c)
{
    // The limits leave room for blended edges around pure red, while white fails on green and blue
    // and black fails on red.
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}
bool IsGreen(QColor c)
{
    // Accepts the mid green the selection test uses, 160 of 255; white fails on red and black on
    // green.
    return c.green() > 100 && c.red() < 80 && c.blue() < 80;
}

} // namespace

TEST(TextEngineFont, HeightNameMetricsAndFailures)
{
    // One pixel is enough: the font needs a canvas to select itself into, and nothing is drawn.
    TBitmap32 B(1, 1);
    // 9 points at 96 DPI are 9 * 96 / 72 = 12 pixels, and at 120 DPI 15. A negative lfHeight means
    // the height of the characters, not of the cell.
    EXPECT_EQ(TZpFont(B.Canvas(), "Tahoma", 9, false, 96).LogFont().lfHeight, -12);
    EXPECT_EQ(TZpFont(B.Canvas(), "Tahoma", 9, false, 120).LogFont().lfHeight, -15);
    EXPECT_EQ(TZpFont(B.Canvas(), "Tahoma", 9, false, 96).LogFont().lfFaceName, "Tahoma");
    const QString Long = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn");
    ASSERT_EQ(Long.size(), 40);
    // A LOGFONT face name has room for 32 characters with its terminator, so 31 of the 40 remain.
    EXPECT_EQ(TZpFont(B.Canvas(), Long, 9, true, 96).LogFont().lfFaceName, Long.left(31));
    const TZpFont F(B.Canvas(), "DejaVu Sans", 10.5, false, 96);
    // 10.5 * 96 / 72 = 14 exactly, so this size needs no rounding.
    EXPECT_EQ(F.Handle().pixelSize(), 14);
    EXPECT_GT(F.Metrics().tmAscent, 0);
    EXPECT_EQ(F.LineHeight(), F.Metrics().tmAscent + F.Metrics().tmDescent + F.Metrics().tmExternalLeading);
    EXPECT_TRUE(TZpFont(B.Canvas(), "DejaVu Sans", 9, true, 96).LogFont().lfItalic);
    // Written out instead of EXPECT_THROW because the message is compared as well.
    try {
        TZpFont(nullptr, "DejaVu Sans", 9, false, 96);
        ADD_FAILURE() << "no canvas";
    } catch (const EZpFont &E) {
        EXPECT_EQ(E.Message, "2020-02-25-12-26 SelectObject failed");
    }
    // NaN compares false with everything, so a test for a size of zero or less would let it
    // through by itself.
    for (double Size : {0.0, -3.0, std::nan("")})
        EXPECT_THROW(TZpFont(B.Canvas(), "DejaVu Sans", Size, false, 96), EZpFont);
    EXPECT_THROW(TZpFont(B.Canvas(), "DejaVu Sans", 9, false, 0), EZpFont);
}

TEST_F(TextEngine, TabsAdvanceToMultiplesOfEightAverageWidths)
{
    TBitmap32 B(1, 1);
    // DejaVu Sans of 14 pixels has an average character width of 7.
    TZpFont F(B.Canvas(), "DejaVu Sans", 10.5, false, 96);
    // The expected widths below rest on this: a tab stop is 8 * 7 = 56 pixels, and the next one
    // 112.
    ASSERT_EQ(F.Metrics().tmAveCharWidth, 7);
    TTextHost *T = Host(true, 400, 100, false);
    // The engine keeps using this font without owning it. F is a local and the host outlives it,
    // so the loan is ended on the last line of the test.
    T->Data->SetBorrowedFont(&F);
    SetText(*T->Data, QStringLiteral("\t"));
    EXPECT_EQ(T->Data->GetTextLine(0)->TextWidth(), 56);
    // A prefix that ends between 56 and 112 (60 and a little) sends the tab to 112.
    const QFontMetricsF M(F.Handle());
    QString Prefix;
    // Grows the prefix past the first stop; the assertion after the loop makes sure that it has
    // not also passed the second.
    while (M.horizontalAdvance(Prefix) < 60)
        Prefix += QLatin1Char('x');
    ASSERT_LT(M.horizontalAdvance(Prefix), 112);
    SetText(*T->Data, Prefix + QStringLiteral("\t"));
    EXPECT_EQ(T->Data->GetTextLine(0)->TextWidth(), 112);
    // The index after the tab must lie at the same stop, so the caret position and the line width
    // agree. Left is subtracted because positions count from the control's edge, not the text's.
    const TPoint End = T->Data->GetPositionOfIndex(T->Data->GetAwailableWidth(), Prefix.size() + 1);
    EXPECT_EQ(End.X - T->Data->ClientRectActual().Left, 112);
    // Must run before F is destroyed, or the host would be left with a dangling font.
    T->Data->SetBorrowedFont(nullptr);
}

TEST_F(TextEngine, EditingTable)
{
    // One row of the table: Initial is loaded with the caret at 0, Act runs, then the text and
    // both selection ends are compared. Check is for anything further and may be null.
    struct TCase
    {
        const char *Name;
        bool MultiLine;
        QString Initial;
        std::function<void(TZpTextData &)> Act;
        QString Text;
        // SelEnd is where the caret is, so a SelStart above SelEnd describes a backward selection.
        std::int64_t SelStart, SelEnd;
        std::function<void(TZpTextData &)> Check;
    };
    const auto Insert = [](const QString &S) {
        // Copies S into the returned function, which runs much later than this call. The insert
        // replaces the current selection, because the flag for an explicit range is false and the
        // last two numbers are not used as one.
        return [S](TZpTextData &D) { D.ReplaceSel(true, true, S, true, true, false, 0, 0); };
    };
    // Two UTF-16 units but one code point, and four bytes in UTF-8. In "a" + Smile + "b" the pair
    // fills indexes 1 and 2, and b is at 3.
    const QString Smile = QString::fromUtf8("😀");
    // The UTF-8 limits count bytes: ž takes two, so a limit of 4 keeps two of three, and a smile
    // takes four, so a limit of 5 keeps one of two. Where a cut would fall inside a character, the
    // whole character is dropped. The lambdas that capture by reference use Insert and Smile,
    // which live until the loop below has finished.
    const std::vector<TCase> Cases = {
        {"single line: separators become spaces", false, "", Insert("a\r\nb"), "a b", 3, 3, nullptr},
        {"single line: every kind of separator", false, "", Insert(QString::fromUtf8("1\n2\r3\v4\f5\u00856\u20287\u20298")),
            "1 2 3 4 5 6 7 8", 15, 15, nullptr},
        {"MaxLength 5: the insert is cut", true, "",
            [&](TZpTextData &D) { D.SetMaxLength(5); Insert("123456")(D); }, "12345", 5, 5, nullptr},
        {"MaxLength 5: a full text takes nothing", true, "abcde",
            [&](TZpTextData &D) { D.SetMaxLength(5); D.SetSelStart(2); Insert("x")(D); }, "abcde", 2, 2, nullptr},
        {"MaxLength 4 in UTF-8 bytes", true, "",
            [&](TZpTextData &D) { D.SetMaxLength(4); D.SetTestLengthUTF8(true); Insert(QString::fromUtf8("žžž"))(D); },
            QString::fromUtf8("žž"), 2, 2, nullptr},
        {"MaxLength 0 cuts nothing", true, "abcdef",
            [](TZpTextData &D) { D.SetMaxLength(10); D.SetMaxLength(0); }, "abcdef", 0, 0, nullptr},
        {"MaxLength 3 cuts the text", true, "abcdef", [](TZpTextData &D) { D.SetMaxLength(3); }, "abc", 0, 0, nullptr},
        {"deleting a separator merges two lines", true, "ab\r\ncd",
            [](TZpTextData &D) { D.ReplaceSel(true, true, "", true, true, true, 2, 4); }, "abcd", 0, 0,
            [](TZpTextData &D) { EXPECT_EQ(D.GetTextLinesCount(), 1); }},
        {"a line feed splits a line and shifts the later ones", true, "ab\ncd\nef",
            [](TZpTextData &D) {
                // Before the edit the lines start at 0, 3 and 6.
                EXPECT_EQ(D.GetTextLine(2)->IndexOfFirstChar(), 6);
                D.SetSelStart(1);
                D.ReplaceSel(true, true, "\n", true, true, false, 0, 0);
            },
            "a\nb\ncd\nef", 2, 2,
            [](TZpTextData &D) {
                // Stops here if the split failed, as the next lines ask for the lines by number.
                // The new feed makes a line at 2 and pushes the later starts from 3 and 6 to 4 and
                // 7.
                ASSERT_EQ(D.GetTextLinesCount(), 4);
                EXPECT_EQ(D.GetTextLine(1)->IndexOfFirstChar(), 2);
                EXPECT_EQ(D.GetTextLine(2)->IndexOfFirstChar(), 4);
                EXPECT_EQ(D.GetTextLine(3)->IndexOfFirstChar(), 7);
            }},
        {"caret left over CR LF", true, "ab\r\ncd",
            [](TZpTextData &D) { D.SetSelStart(4); EXPECT_TRUE(D.MoveSelectionEndToLeftByChar()); }, "ab\r\ncd", 4, 2, nullptr},
        {"caret right over CR LF", true, "ab\r\ncd",
            [](TZpTextData &D) {
                D.SetSelStart(2);
                EXPECT_TRUE(D.MoveSelectionEndToRightByChar());
                // The comma puts the caret at the end of the text first; from there the move must
                // report that nothing happened.
                EXPECT_FALSE((D.SetSelStart(6), D.MoveSelectionEndToRightByChar()));
                // The step above left the caret at the end, so the move from 2 to 4 is repeated to
                // leave the selection this case expects.
                D.SetSelStart(2);
                D.MoveSelectionEndToRightByChar();
            },
            "ab\r\ncd", 2, 4, nullptr},
        {"SetSelStart(-1) collapses at the selection end", true, "abcdef",
            [](TZpTextData &D) { D.SetSelStart(1); D.SetSelEnd(4); D.SetSelStart(-1); }, "abcdef", 4, 4, nullptr},
        {"SetSelEnd below the start collapses there", true, "abcdef",
            [](TZpTextData &D) { D.SetSelStart(3); D.SetSelEnd(1); }, "abcdef", 1, 1, nullptr},
        {"ecUpperCase converts the text at once", true, QString::fromUtf8("abč\ndě"),
            [](TZpTextData &D) { D.SetEditCharCase(ecUpperCase); }, QString::fromUtf8("ABČ\nDĚ"), 0, 0, nullptr},
        {"ecLowerCase converts what is typed", true, "",
            [&](TZpTextData &D) { D.SetEditCharCase(ecLowerCase); Insert(QString::fromUtf8("ŽluŤ"))(D); },
            QString::fromUtf8("žluť"), 4, 4, nullptr},
        {"a backward selection copies its characters, SelText is empty", true, "abcdef",
            [](TZpTextData &D) {
                D.SetSelStart(4);
                // A negative length puts the end before the start: 4 - 3 = 1.
                D.SetSelLength(-3);
                EXPECT_EQ(D.SelLength(), -3);
                EXPECT_EQ(D.SelText(), "");
                // Known contents, so that a copy which does nothing cannot pass by what an earlier
                // test left on the clipboard.
                ZpClipboardSetTEXT("stale");
                D.CopyToClipboard();
                EXPECT_EQ(ZpClipboardGetTEXT(), "bcd");
            },
            "abcdef", 4, 1, nullptr},
        {"cut and paste", true, "abcdef",
            [](TZpTextData &D) {
                D.SetSelStart(1);
                D.SetSelEnd(3);
                // Takes "bc" and leaves "adef", so 4 is the end of the text and the paste puts the
                // caret at 6.
                D.CutToClipboard(true);
                D.SetSelStart(4);
                D.PasteFromClipboard(true);
            },
            "adefbc", 6, 6, nullptr},
        {"an explicit range shifts the selection after it", true, "abcdef",
            [](TZpTextData &D) {
                D.SetSelStart(4);
                D.SetSelEnd(5);
                // Replaces "b" by three characters. The text grows by two, so the selection of "e"
                // moves from 4..5 to 6..7 and still covers the same letter.
                D.ReplaceSel(true, true, "XYZ", true, true, true, 1, 2);
            },
            "aXYZcdef", 6, 7, nullptr},
        {"caret moves by code point", true, "a" + Smile + "b",
            [](TZpTextData &D) {
                D.SetSelStart(1);
                EXPECT_TRUE(D.MoveSelectionEndToRightByChar());
                EXPECT_EQ(D.SelEnd(), 3);
                EXPECT_TRUE(D.MoveSelectionEndToLeftByChar());
                EXPECT_EQ(D.SelEnd(), 1);
                D.SetSelStart(4);
                // From 4 the first step goes to 3 and the second crosses the pair to 1; the start
                // stays at 4.
                D.MoveSelectionEndToLeftByChar();
                D.MoveSelectionEndToLeftByChar();
            },
            "a" + Smile + "b", 4, 1, nullptr},
        {"the character limit never splits a pair", true, "",
            [&](TZpTextData &D) { D.SetMaxLength(2); Insert("a" + Smile)(D); }, "a", 1, 1, nullptr},
        {"the TextLength setter never splits a pair", true, "a" + Smile + "b",
            [](TZpTextData &D) { D.SetTextLength(2); }, "a", 0, 0, nullptr},
        {"the UTF-8 limit counts a pair as one character", true, "",
            [&](TZpTextData &D) { D.SetMaxLength(5); D.SetTestLengthUTF8(true); Insert(Smile + Smile)(D); }, Smile, 2, 2, nullptr},
        {"the TextLengthUTF8 setter cuts whole characters", true, QString::fromUtf8("ažb"),
            [](TZpTextData &D) { D.SetTextLengthUTF8(2); }, "a", 0, 0, nullptr},
        {"a deleted range never leaves half a pair", true, "a" + Smile + "b",
            [](TZpTextData &D) { D.ReplaceSel(true, true, "", true, true, true, 2, 3); }, "ab", 0, 0, nullptr},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        // A new host for each case, because length limits and the character case are settings of
        // the engine that would carry over into the next one.
        TTextHost *T = Host(C.MultiLine);
        SetText(*T->Data, C.Initial);
        C.Act(*T->Data);
        EXPECT_EQ(Visible(T->Data->Text()), Visible(C.Text));
        EXPECT_EQ(T->Data->SelStart(), C.SelStart);
        EXPECT_EQ(T->Data->SelEnd(), C.SelEnd);
        if (C.Check)
            C.Check(*T->Data);
        // Frees the host now instead of leaving all of them on the form until the test ends.
        delete T;
    }
}

TEST_F(TextEngine, EachSeparatorEndsALine)
{
    struct TSep
    {
        QString Sep;
        TZpTextLineEndType Type;
    };
    const std::vector<TSep> Seps = {{"\r\n", letCRLF}, {"\n", letLF}, {"\v", letVT}, {"\f", letFF}, {"\r", letCR},
        {QString(QChar(0x85)), letNEL}, {QString(QChar(0x2028)), letLS}, {QString(QChar(0x2029)), letPS}};
    // One host serves the whole list, as SetText replaces everything the previous separator left.
    TTextHost *T = Host(true);
    for (const TSep &S : Seps) {
        SCOPED_TRACE(Visible(S.Sep).toStdString());
        SetText(*T->Data, "ab" + S.Sep + "c");
        ASSERT_EQ(T->Data->GetTextLinesCount(), 2);
        const TZpTextLine *L = T->Data->GetTextLine(0);
        EXPECT_EQ(L->EndingType(), S.Type);
        EXPECT_EQ(L->LengthWithoutEnding(), 2);
        // Two for CR LF and one for the others, so the next line starts at 4 or at 3.
        EXPECT_EQ(L->LengthOfEnding(), S.Sep.size());
        EXPECT_EQ(L->Text(), "ab");
        EXPECT_EQ(T->Data->GetTextLine(1)->IndexOfFirstChar(), 2 + S.Sep.size());
        // The last line has no separator; it ends with the text.
        EXPECT_EQ(T->Data->GetTextLine(1)->EndingType(), letEoT);
    }
}

// Random edits (separators split and joined, CR and LF typed apart) keep the logical lines and
// their break permissions as a fresh parse and a whole-text break pass give them.
TEST_F(TextEngine, IncrementalLinesAndBreaksMatchAWholeTextPass)
{
    TTextHost *T = Host(true, 300, 120);
    // The reference: it gets the complete text anew after each edit, while T carries its lines
    // along from edit to edit.
    TTextHost *Fresh = Host(true, 300, 120);
    // Separators that can join or split when typed next to each other, and text whose break
    // permissions depend on its neighbours: a web address, Chinese characters, brackets, numbers,
    // a hyphen and spaces.
    const std::vector<QString> Pieces = {"\r", "\n", "\r\n", QString::fromUtf8("Žluťoučký kůň "), "http://x.cz/a-b ",
        QString::fromUtf8("中文字符"), "(a) [b] ", "1,5 %; ", "-", QString::fromUtf8("\u2028"), "  ", "x"};
    // The fixed seed gives the same engine output in each run, so the step number in a failure can
    // be reproduced.
    std::mt19937 Rng(36);
    SetText(*T->Data, QString::fromUtf8("První řádek\r\nDruhý, delší řádek s textem\nTřetí"));
    for (int Step = 0; Step < 300; ++Step) {
        TZpTextData &D = *T->Data;
        const std::int64_t Len = D.TextLength();
        std::int64_t S = std::uniform_int_distribution<std::int64_t>(0, Len)(Rng);
        // The range covers at most six characters and is cut at the end of the text. About a third
        // of the steps then drop it and insert without replacing.
        std::int64_t E = std::min<std::int64_t>(Len, S + std::uniform_int_distribution<std::int64_t>(0, 6)(Rng));
        if (Rng() % 3 == 0)
            E = S;
        // About a quarter of the steps insert nothing and so just delete. With an empty range as
        // well, the text must come out unchanged.
        const QString Ins = Rng() % 4 == 0 ? QString() : Pieces[Rng() % Pieces.size()];
        D.ReplaceSel(false, false, Ins, false, false, true, S, E);
        // Keeps the text short, since each step parses and compares it from beginning to end.
        if (D.TextLength() > 400)
            D.ReplaceSel(false, false, "", false, false, true, 0, 100);
        SetText(*Fresh->Data, D.Text());
        const std::vector<std::uint8_t> Whole = ZpTextSoftBreaks(D.Text());
        // The loop below asks both hosts for lines by the same number, so a differing count must
        // stop the test first.
        ASSERT_EQ(D.GetTextLinesCount(), Fresh->Data->GetTextLinesCount()) << Step;
        for (int I = 0; I < D.GetTextLinesCount(); ++I) {
            const TZpTextLine *A = D.GetTextLine(I), *B = Fresh->Data->GetTextLine(I);
            ASSERT_EQ(A->IndexOfFirstChar(), B->IndexOfFirstChar()) << Step;
            ASSERT_EQ(A->LengthWithoutEnding(), B->LengthWithoutEnding()) << Step;
            ASSERT_EQ(A->EndingType(), B->EndingType()) << Step;
            // One permission for each character, not counting the separator. The size is checked
            // before the entries are read.
            ASSERT_EQ(A->SoftBreaks().size(), size_t(A->LengthWithoutEnding()));
            // Starts at 1, because the entry at 0 concerns the gap before the line, where the
            // separator has already broken it. K counts within the line and Whole within the text,
            // hence the added line start.
            for (std::int64_t K = 1; K < A->LengthWithoutEnding(); ++K)
                ASSERT_EQ(A->SoftBreaks()[size_t(K)], Whole[size_t(A->IndexOfFirstChar() + K)])
                    << Step << " line " << I << " offset " << K;
            // Widths are compared too, so a line whose text is right but whose measurement is
            // stale still fails.
            ASSERT_EQ(A->TextWidth(), B->TextWidth()) << Step;
        }
    }
}

TEST_F(TextEngine, WrapAtOneHundredPixels)
{
    TTextHost *T = Host(true, 100, 200, false);
    // With no padding and no bars the rows wrap at the full 100 pixels.
    T->Padding = 0;
    T->Data->SetWordWrap(true);
    const QFontMetricsF M(T->Data->BorrowedFont()->Handle());
    QString Word;
    // A word half as wide again as the row, so it cannot fit even on a row of its own.
    while (M.horizontalAdvance(Word) < 150)
        Word += QLatin1Char('m');
    SetText(*T->Data, "ab " + Word + " cd");
    const auto R = Rows(*T->Data);
    ASSERT_EQ(R.size(), 3u);
    // Spaces stay at the end of the row they follow: "ab " is 3 long, the word with its space
    // starts at 3, and "cd" starts at 3 + size + 1.
    EXPECT_EQ(R[0], std::make_pair(std::int64_t(0), std::int64_t(3)));
    EXPECT_EQ(R[1], std::make_pair(std::int64_t(3), std::int64_t(Word.size() + 1)));
    EXPECT_EQ(R[2], std::make_pair(std::int64_t(Word.size() + 4), std::int64_t(2)));
    // The word is not broken in the middle but sticks out, so the text is wider than the
    // rectangle.
    EXPECT_GT(T->Data->TextWidth(), 100);

    // Only "aaa " fits: the row breaks before "bbb".
    const int Fit = int(std::ceil(M.horizontalAdvance("aaa "))) + 1;
    // If the whole text fitted there would be no break, and the rows below would prove nothing.
    ASSERT_LT(Fit, M.horizontalAdvance("aaa bbb"));
    T->SetWidth(Fit);
    SetText(*T->Data, "aaa bbb");
    const auto R2 = Rows(*T->Data);
    ASSERT_EQ(R2.size(), 2u);
    EXPECT_EQ(R2[0].second, 4);
    EXPECT_EQ(R2[1], std::make_pair(std::int64_t(4), std::int64_t(3)));
    // Without wrapping the line is one row again.
    T->Data->SetWordWrap(false);
    EXPECT_EQ(Rows(*T->Data).size(), 1u);
}

// The rows of the width before are kept for a switch back (a layout tries the width without and
// with the scroll bar on every keystroke): switching gives the rows a fresh layout gives, and an
// edit drops the kept rows of the lines it touched.
TEST_F(TextEngine, RowsKeptForTheWidthBeforeMatchAFreshLayout)
{
    // Lays the text out in a host that has had no other width, so no kept rows can influence the
    // result.
    const auto RowsAt = [this](const QString &Text, int W) {
        TTextHost *F = Host(true, W, 200, false);
        F->Padding = 0;
        F->Data->SetWordWrap(true);
        SetText(*F->Data, Text);
        F->Data->RecalcRects(false);
        // The rows are copied out as numbers before the host that holds them is deleted.
        auto R = Rows(*F->Data);
        delete F;
        return R;
    };
    const QString Text = "aaa bbb ccc ddd\r\neee fff ggg\r\nhhh";
    TTextHost *T = Host(true, 100, 200, false);
    T->Padding = 0;
    T->Data->SetWordWrap(true);
    const QFontMetricsF TM(T->Data->BorrowedFont()->Handle());
    // Rounded up with a pixel to spare, so that a fraction of a pixel cannot push the measured
    // words onto the next row. Wide takes two words of the first line, Narrow takes one.
    const int Wide = int(std::ceil(TM.horizontalAdvance("aaa bbb "))) + 1;
    const int Narrow = int(std::ceil(TM.horizontalAdvance("aaa "))) + 1;
    SetText(*T->Data, Text);
    // Changes the width of the one long-lived host, so its layouts follow one another and can
    // reuse kept rows.
    const auto Relayout = [&](int W) {
        T->SetWidth(W);
        T->Data->RecalcRects(false);
        return Rows(*T->Data);
    };
    // The two are evaluated from left to right: afterwards the narrow rows are current and the
    // wide ones are those of the width before.
    const auto WideRows = Relayout(Wide), NarrowRows = Relayout(Narrow);
    // With equal rows, a switch that brought back the wrong set would go unnoticed.
    ASSERT_NE(WideRows, NarrowRows);
    EXPECT_EQ(WideRows, RowsAt(Text, Wide));
    EXPECT_EQ(NarrowRows, RowsAt(Text, Narrow));
    // The first return to a width already laid out, and the next line goes back again.
    EXPECT_EQ(Relayout(Wide), WideRows);
    EXPECT_EQ(Relayout(Narrow), NarrowRows);
    // An edit in the second line while the narrow rows are current: both widths see it.
    T->Data->ReplaceSel(false, false, QStringLiteral("e"), false, false, true, 17, 20);
    const QString Edited = T->Data->Text();
    // The first line and its CR LF take 17 characters, so the range 17 to 20 was "eee". The third
    // line now starts two characters earlier, which its kept rows must reflect as well.
    ASSERT_EQ(Edited, "aaa bbb ccc ddd\r\ne fff ggg\r\nhhh");
    EXPECT_EQ(Relayout(Wide), RowsAt(Edited, Wide));
    EXPECT_EQ(Relayout(Narrow), RowsAt(Edited, Narrow));
}

TEST_F(TextEngine, MixedDirectionRowConvertsBothWaysAndDrawsHebrewRightToLeft)
{
    TTextHost *T = Host(false, 300, 40);
    // Indexes 0 to 4 are "Ahoj" and a space, 5 to 8 the Hebrew letters, 9 a space and 10 to 14 the
    // last word.
    const QString S = QString::fromUtf8("Ahoj שלום světe");
    SetText(*T->Data, S);
    TZpTextData &D = *T->Data;
    const std::int64_t W = D.GetAwailableWidth();
    // Inside the runs: "Ahoj" 1..3, the Hebrew word 6..8, "světe" 10..14.
    for (std::int64_t I : {1, 2, 3, 6, 7, 8, 10, 11, 12, 13, 14}) {
        // Goes from index to point and back. Indexes 5 and 9 are left out, because where the
        // direction changes one index can belong to two places on the row.
        const TPoint P = D.GetPositionOfIndex(W, I);
        std::int64_t Prev, Cur, Next;
        // Two pixels below the top of the row, so that the point lies inside it and not on its
        // edge.
        D.GetIndexOfPosition(W, P.X, P.Y + 2, Prev, Cur, Next);
        EXPECT_EQ(Cur, I) << "index " << I;
    }
    // Within the Hebrew word a higher index lies further left.
    EXPECT_GT(D.GetPositionOfIndex(W, 6).X, D.GetPositionOfIndex(W, 7).X);
    EXPECT_GT(D.GetPositionOfIndex(W, 7).X, D.GetPositionOfIndex(W, 8).X);
    // The first Hebrew letter is painted right of the last one.
    Form->Show();
    // Without the focus no highlight is painted, and both boxes below would be empty.
    T->SetFocus();
    ASSERT_TRUE(T->Focused());
    T->HighlightBG = clRed;
    D.SetSelStart(5);
    D.SetSelEnd(6);
    // Selects a single letter, so the red box shows where that letter was painted.
    const TRect First = Box(T->Render(), IsRed);
    D.SetSelStart(8);
    D.SetSelEnd(9);
    const TRect Last = Box(T->Render(), IsRed);
    ASSERT_FALSE(First.IsEmpty());
    ASSERT_FALSE(Last.IsEmpty());
    // Right is one past the last column, so this compares the first letter's left edge with the
    // last red column of the other.
    EXPECT_GT(First.Left, Last.Right - 1);
}

TEST_F(TextEngine, HighlightOnlyWithSelectionFocusAndEnabled)
{
    TTextHost *T = Host(true, 300, 60);
    // Its purpose is to take the focus away from T near the end.
    TTextHost *Other = Host(true, 100, 30);
    Other->SetTop(100);
    T->HighlightBG = clRed;
    SetText(*T->Data, "Hello world");
    Form->Show();
    T->SetFocus();
    ASSERT_TRUE(T->Focused());
    T->Data->SetSelStart(0);
    EXPECT_TRUE(Box(T->Render(), IsRed).IsEmpty()) << "empty selection";
    T->Data->SetSelStart(1);
    T->Data->SetSelEnd(4);
    // A copy, not a reference: the comparison after the next Render would otherwise compare the
    // buffer with itself.
    const QImage Forward = T->Render();
    EXPECT_FALSE(Box(Forward, IsRed).IsEmpty());
    // A backward selection paints the same.
    T->Data->SetSelStart(4);
    // From 4 back to 1, so the same three characters as before with the caret at the other end.
    T->Data->SetSelLength(-3);
    EXPECT_TRUE(T->Render() == Forward);
    T->SetEnabled(false);
    EXPECT_TRUE(Box(T->Render(), IsRed).IsEmpty()) << "disabled";
    // Enabled again before the focus moves, so that the last check can fail for the missing focus
    // alone.
    T->SetEnabled(true);
    Other->SetFocus();
    ASSERT_FALSE(T->Focused());
    EXPECT_TRUE(Box(T->Render(), IsRed).IsEmpty()) << "unfocused";
}

TEST_F(TextEngine, NoColourBackgroundRecoloursOnlyTheSelectedGlyphs)
{
    TTextHost *T = Host(true, 300, 60);
    T->HighlightBG = clNone;
    // TColor holds blue, green and red from the high byte down, so this is a green of 160, which
    // IsGreen accepts and the dark test below does not.
    T->HighlightFG = TColor(0x00A000);
    T->TextColor = clBlack;
    SetText(*T->Data, "MMMM MMMM");
    Form->Show();
    T->SetFocus();
    const TZpTextData &D = *T->Data;
    // The second word; the first stays unselected and must keep the plain text colour.
    T->Data->SetSelStart(5);
    T->Data->SetSelEnd(9);
    const QImage Img = T->Render();
    const TRect Green = Box(Img, IsGreen);
    const TRect Dark = Box(Img, [](QColor c) { return c.red() < 90 && c.green() < 90 && c.blue() < 90; });
    ASSERT_FALSE(Green.IsEmpty());
    ASSERT_FALSE(Dark.IsEmpty());
    // Unselected glyphs stay black and left of the green ones.
    EXPECT_LE(Dark.Right, Green.Left + 1);
    // Between the selected glyphs' rows and the row's top the background stays white.
    const int Top = D.ClientRectActual().Top;
    // Walks the top pixel row over the width of the selection, where a filled highlight would show
    // although the glyphs do not reach up to it.
    for (int X = Green.Left; X < Green.Right; ++X)
        EXPECT_EQ(QColor(Img.pixel(X, Top)), QColor(Qt::white)) << X;
}

TEST_F(TextEngine, CaretFollowsFocusAndSelectionEnd)
{
    TTextHost *T = Host(true, 300, 60);
    TTextHost *Other = Host(true, 100, 30);
    Other->SetTop(100);
    SetText(*T->Data, "abc\ndef");
    Form->Show();
    T->SetFocus();
    ASSERT_TRUE(T->Data->CaretExists());
    EXPECT_EQ(ZpCaret::Owner(), T->Handle());
    EXPECT_TRUE(ZpCaret::Shown());
    // "abc" and its line feed take 0 to 3, so 5 lies between "d" and "e" on the second row. The
    // caret must therefore be below the top of the text.
    T->Data->SetSelStart(5);
    TPoint P;
    ASSERT_TRUE(GetCaretPos(P));
    // Asks the engine for the place and compares it with the platform's caret, so a caret that was
    // computed but not moved fails.
    const TPoint Expected = T->Data->GetPositionOfSelectionEnd(T->Data->GetAwailableWidth());
    EXPECT_EQ(P, Expected);
    EXPECT_GT(P.Y, T->Data->ClientRectActual().Top);
    EXPECT_EQ(ZpCaret::CaretRect().Height(), T->Data->LineSY());
    // Keys as the window delivers them.
    T->Key(VK_END);
    T->Type("!");
    EXPECT_EQ(T->Data->Text(), "abc\ndef!");
    // Shift keeps the start at 8 while the end goes to 4, the start of the row. The length is -4,
    // and SelText is empty for a backward selection.
    T->Key(VK_HOME, TShiftState{ssShift});
    EXPECT_EQ(T->Data->SelText(), "");
    EXPECT_EQ(T->Data->SelLength(), -4);
    // Without Shift the selection collapses, so the next typed character replaces nothing.
    T->Key(VK_UP);
    EXPECT_EQ(T->Data->SelEnd(), 0);
    // Arrives as two WM_CHAR messages; a single Backspace then has to remove both halves.
    T->Type(QString::fromUtf8("😀"));
    EXPECT_EQ(T->Data->Text(), QString::fromUtf8("😀abc\ndef!"));
    T->Key(VK_BACK);
    EXPECT_EQ(T->Data->Text(), "abc\ndef!");
    // Another host takes the thread's caret; this one lets it go without destroying the other's.
    Other->SetFocus();
    EXPECT_EQ(ZpCaret::Owner(), Other->Handle());
    // T no longer has the focus, so it may drop its own record but must not destroy the caret,
    // which by now belongs to Other.
    T->Data->UpdateCaret(false, false);
    EXPECT_FALSE(T->Data->CaretExists());
    EXPECT_EQ(ZpCaret::Owner(), Other->Handle());
    EXPECT_TRUE(Other->Data->CaretExists());
    Other->Data->UpdateCaret(true, false);
    EXPECT_EQ(ZpCaret::Owner(), HWND(0));
}

TEST_F(TextEngine, ScrollBarsScrollTheTextAndFollowTheCaret)
{
    TTextHost *T = Host(true, 200, 80);
    QString Long;
    // Thirty long rows exceed the small host both ways, so both bars are needed.
    for (int I = 0; I < 30; ++I)
        Long += QStringLiteral("Řádek číslo %1 s dlouhým textem, který přesahuje šířku\r\n").arg(I);
    SetText(*T->Data, Long);
    TZpTextData &D = *T->Data;
    ASSERT_TRUE(D.VScrollVisible());
    ASSERT_TRUE(D.HScrollVisible());
    EXPECT_TRUE(T->VBar()->Visible());
    EXPECT_TRUE(T->HBar()->Visible());
    // The bars sit inside the edit rectangle, leaving the text its actual rectangle.
    const TRect E = T->GetEditRect();
    EXPECT_EQ(T->VBar()->BoundsRect().Right, E.Right);
    EXPECT_EQ(T->HBar()->BoundsRect().Bottom, E.Bottom);
    // The bars take their thickness from the right and the bottom; the text keeps the rest.
    EXPECT_EQ(D.ClientRectActual().Right, E.Right - T->VBar()->Thickness());
    EXPECT_EQ(D.ClientRectActual().Bottom, E.Bottom - T->HBar()->Thickness());
    EXPECT_EQ(T->VBar()->Max(), D.TextHeight());
    EXPECT_EQ(T->VBar()->PageSize(), D.ClientRectActual().Height());
    // The end of the text scrolls into view.
    D.SetSelStart(D.TextLength());
    EXPECT_GT(D.OffsetY(), 0);
    // The offset stops where the last page begins, so no empty space appears below the text.
    EXPECT_EQ(D.OffsetY(), D.TextHeight() - D.PageSY());
    // The wheel scrolls three rows up; Shift scrolls sideways.
    const std::int64_t Y = D.OffsetY();
    // 120 is one wheel notch and scrolls three rows.
    EXPECT_TRUE(D.DoMouseWheel(TShiftState(), 120));
    EXPECT_EQ(D.OffsetY(), Y - 3 * D.LineSY());
    EXPECT_TRUE(D.DoMouseWheel(TShiftState{ssShift}, -120));
    EXPECT_EQ(D.OffsetX(), 3 * D.LineSX());
    // Fifty notches back go far beyond the left edge. The check accepts either a wheel that
    // reports nothing done or an offset that has stopped at 0.
    EXPECT_FALSE(D.DoMouseWheel(TShiftState{ssShift}, 120 * 50) && D.OffsetX() != 0);
    // Moving a bar repaints at the new offset.
    const int Before = T->VBar()->Position();
    // UserMoveBy calls the change handler, as a real drag would; setting the position alone would
    // not reach the engine.
    T->VBar()->UserMoveBy(-2 * int(D.LineSY()));
    EXPECT_EQ(D.OffsetY(), Before - 2 * D.LineSY());
    // The first row under the mouse after scrolling to the top is the text's first row.
    D.SetOffsetXY(0, 0);
    // One pixel inside the corner, so the point certainly falls on the text rectangle.
    EXPECT_TRUE(D.SetSelectionEndByPosition(D.ClientRectActual().Left + 1, D.ClientRectActual().Top + 1));
    EXPECT_EQ(D.SelEnd(), 0);
    // Text that fits needs no bars.
    SetText(D, "krátký");
    // Checks the engine's own view and the bars themselves, as the two could disagree.
    EXPECT_FALSE(D.VScrollVisible());
    EXPECT_FALSE(T->VBar()->Visible());
    EXPECT_FALSE(T->HBar()->Visible());
}

TEST_F(TextEngine, PasswordMaskIsShownAndNeverCopied)
{
    TTextHost *T = Host(false, 200, 30);
    SetText(*T->Data, "tajne");
    T->Data->SetPasswordChar(QChar(0x25CF));
    // One mask character for each of the five letters, so the length stays the same.
    EXPECT_EQ(T->Data->VisibleText(), QString(5, QChar(0x25CF)));
    T->Data->SelectAll();
    // Must survive both the copy and the cut below. The cut must not remove the text either, or it
    // would be lost without reaching the clipboard.
    ZpClipboardSetTEXT("kept");
    T->Data->CopyToClipboard();
    T->Data->CutToClipboard(true);
    EXPECT_EQ(ZpClipboardGetTEXT(), "kept");
    EXPECT_EQ(T->Data->Text(), "tajne");
    // A multi-line text has no mask.
    TTextHost *M = Host(true, 200, 30);
    M->Data->SetPasswordChar(QChar('*'));
    EXPECT_TRUE(M->Data->PasswordChar().isNull());
}

TEST_F(TextEngine, WithoutScrollBarFactoryOrFontNothingBreaks)
{
    auto *T = new TZpWinControlWithCanvas(Form.get());
    T->SetParent(Form.get());
    T->SetBounds(0, 0, 100, 40);
    // The starting core registers the package's bars; a host may clear the factory after.
    GetZpCore();
    // Has to come after the core has started, since a core that starts with no factory set
    // registers its own. The scope also outlives D, which is declared later and so destroyed
    // first.
    const TScrollBarFactoryScope NoBars(nullptr);
    // This host passes no change callback either, so the insert below also covers an edit with
    // nobody to notify.
    TZpTextData D(T, true, true, true, cftNonProportional, cfpTextValue, nullptr, [] { return TRect(0, 0, 100, 40); },
        nullptr);
    EXPECT_EQ(D.VScrollBar(), nullptr);
    D.ReplaceSel(true, true, "a\nb", true, true, false, 0, 0);
    EXPECT_EQ(D.GetTextLinesCount(), 2);
    EXPECT_EQ(D.OffsetY(), 0);
    // Reports the wheel as unused, which lets a host hand it on.
    EXPECT_FALSE(D.DoMouseWheel(TShiftState(), 120));
    // The engine was given no font, so it must have found one itself; it is dereferenced on the
    // next line.
    ASSERT_NE(D.BorrowedFont(), nullptr);
    EXPECT_NE(D.BorrowedFont()->Name(), QString());
}

TEST_F(TextEngine, AlignmentPlacesRowsInTheRectangle)
{
    TTextHost *T = Host(false, 200, 30);
    SetText(*T->Data, "abc");
    TZpTextData &D = *T->Data;
    const TRect &A = D.ClientRectActual();
    // W is the width the layout is given, TW what the text really takes. The free space, A.Width()
    // - TW, is what the alignment distributes.
    const std::int64_t W = D.GetAwailableWidth(), TW = D.TextWidth();
    EXPECT_EQ(D.GetPositionOfIndex(W, 0).X, A.Left);
    D.SetAlignment(taRightJustify);
    EXPECT_EQ(D.GetPositionOfIndex(W, 0).X, A.Left + A.Width() - TW);
    D.SetAlignment(taCenter);
    // Half of the free space goes to the left of the text, rounded down to a whole pixel.
    EXPECT_EQ(D.GetPositionOfIndex(W, 0).X, A.Left + (A.Width() - TW) / 2);
    // A right-to-left host reads left alignment as right and the other way round.
    T->SetBiDiMode(bdRightToLeft);
    // Set again after the change of direction, so the mirrored meaning is tested for a value
    // assigned in that mode.
    D.SetAlignment(taLeftJustify);
    EXPECT_EQ(D.GetPositionOfIndex(W, 0).X, A.Left + A.Width() - TW);
    D.SetAlignment(taRightJustify);
    EXPECT_EQ(D.GetPositionOfIndex(W, 0).X, A.Left);
}
