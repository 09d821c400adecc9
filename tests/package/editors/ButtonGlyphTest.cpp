// The dialog button of the edits with a button (the package's button edit and the grid's button
// editor) carries an ellipsis from the program's own icon strips: three dots in a row, centred in
// the button, at 96 and 144 DPI.
#include "package/controls/ZpButtonEdit.h"
#include "package/editors/IE_Btn.h"
#include "package/visual/VisualTestCore.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpWinControlTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// The groups of touching dark pixels (darker than mid-grey) inside Area of Img, as their bounds.
std::vector<QRect> DarkMarks(const QImage &Img, const QRect &Area)
{
    // Clipping to the image keeps every pixel read inside it; Seen and Index then count from the
    // corner of R, not of the image.
    const QRect R = Area.intersected(Img.rect());
    std::vector<char> Seen(size_t(R.width()) * size_t(R.height()), 0);
    const auto Dark = [&](int X, int Y) { return qGray(qUnpremultiply(Img.pixel(X, Y))) < 128; };
    const auto Index = [&](int X, int Y) { return size_t(Y - R.top()) * size_t(R.width()) + size_t(X - R.left()); };
    std::vector<QRect> Marks;
    for (int Y = R.top(); Y <= R.bottom(); ++Y)
        for (int X = R.left(); X <= R.right(); ++X) {
            if (Seen[Index(X, Y)] || !Dark(X, Y))
                continue;
            QRect Mark(X, Y, 1, 1);
            std::vector<QPoint> Open{{X, Y}};
            Seen[Index(X, Y)] = 1;
            // Flood fill with an explicit stack: Mark grows to cover each pixel taken off it.
            // Diagonal neighbours count as touching, so a round dot with soft corners stays one
            // mark.
            while (!Open.empty()) {
                const QPoint P = Open.back();
                Open.pop_back();
                Mark |= QRect(P, QSize(1, 1));
                for (int DY = -1; DY <= 1; ++DY)
                    for (int DX = -1; DX <= 1; ++DX) {
                        const QPoint N(P.x() + DX, P.y() + DY);
                        if (R.contains(N) && !Seen[Index(N.x(), N.y())] && Dark(N.x(), N.y())) {
                            // Marked when pushed, not when taken off, so a pixel with several dark
                            // neighbours enters the stack once.
                            Seen[Index(N.x(), N.y())] = 1;
                            Open.push_back(N);
                        }
                    }
            }
            Marks.push_back(Mark);
        }
    // The scan runs row by row and meets a dot one pixel higher first, wherever it stands.
    // IsEllipsis compares neighbours from left to right and depends on this order.
    std::sort(Marks.begin(), Marks.end(), [](const QRect &A, const QRect &B) { return A.left() < B.left(); });
    return Marks;
}

// Three dots of one size on one line, apart, centred in Button: an ellipsis; Why says otherwise.
bool IsEllipsis(const QImage &Img, const QRect &Button, std::string &Why)
{
    const std::vector<QRect> Marks = DarkMarks(Img, Button);
    if (Marks.size() != 3) {
        Why = std::to_string(Marks.size()) + " marks";
        return false;
    }
    // Sizes and tops may differ by one pixel, which leaves room for rounding when scaled. A mark
    // may be at most a third of the button's height, 7 pixels of 21, and at most twice as wide as
    // high, which rules out a dash.
    for (const QRect &M : Marks)
        if (std::abs(M.top() - Marks[0].top()) > 1 || std::abs(M.height() - Marks[0].height()) > 1 ||
            std::abs(M.width() - Marks[0].width()) > 1 || M.height() > Button.height() / 3 || M.width() > 2 * M.height()) {
            Why = "marks of different sizes or not dots";
            return false;
        }
    // QRect::right() is the last column inside the mark, so at least one clear column is required:
    // after a dot on columns 5 and 6 the next may start at 8, not at 7.
    if (Marks[1].left() <= Marks[0].right() + 1 || Marks[2].left() <= Marks[1].right() + 1) {
        Why = "dots not apart";
        return false;
    }
    // The first and last marks together span the whole ellipsis, and its centre may be off by two
    // pixels each way.
    const QPoint Middle = (Marks[0] | Marks[2]).center();
    if (std::abs(Middle.x() - Button.center().x()) > 2 || std::abs(Middle.y() - Button.center().y()) > 2) {
        Why = "not centred";
        return false;
    }
    return true;
}

} // namespace

TEST(ButtonGlyph, TheDialogButtonShowsAnEllipsis)
{
    for (const int DPI : {96, 144}) {
        SCOPED_TRACE(DPI);
        // The override has to come before FreeZpCore, so that the core fetched next starts out
        // with this round's DPI and font. Icons are then loaded into both entries, the one for
        // this DPI and the one for 0.
        TZpDPIInfo::OverrideSystemFontAndDPI(DPI, QStringLiteral("DejaVu Sans"), 9.0);
        FreeZpCore();
        ASSERT_TRUE(VisualTest::LoadBuiltCoreIcons(GetZpCore()->GetDPIInfoForDPI(DPI)));
        ASSERT_TRUE(VisualTest::LoadBuiltCoreIcons(GetZpCore()->GetDPIInfoForDPI(0)));
        {
            // Sizes are given for 96 DPI and scaled: 200 becomes 300 at 144. The block ends the
            // form's life, and that of the controls it owns, before the core is freed below.
            const auto S = [DPI](int V) { return MulDiv(V, DPI, 96); };
            auto Form = BaseTest::ShownForm(S(300), S(120), DPI);
            auto *Edit = new TZpButtonEdit(Form.get());
            Edit->SetParent(Form.get());
            Edit->SetBounds(S(10), S(10), S(200), S(21));
            auto *Cell = new TCIEBtnEditNC(Form.get());
            Cell->SetParent(Form.get());
            Cell->SetBounds(S(10), S(50), S(140), S(20));
            Cell->SetVisible(true);
            Application->ProcessMessages();

            std::string Why;
            const QImage Button = BaseTest::Grab(Edit->Button1());
            EXPECT_TRUE(IsEllipsis(Button, Button.rect(), Why)) << "button edit: " << Why;
            const QImage CellShot = BaseTest::Grab(Cell);
            // The grid's editor is grabbed whole and searched only inside its button, or the rest
            // of the cell could add marks. Right and Bottom lie just outside a TRect, so plain
            // differences give the size QRect expects.
            const TRect B = Cell->ButtonRect();
            EXPECT_TRUE(IsEllipsis(CellShot, QRect(B.Left, B.Top, B.Right - B.Left, B.Bottom - B.Top), Why))
                << "button editor: " << Why;
        }
        // Puts 96 DPI back and drops the 144 DPI core, so later tests in the same process don't
        // inherit it.
        TZpDPIInfo::OverrideSystemFontAndDPI(96, QStringLiteral("DejaVu Sans"), 9.0);
        FreeZpCore();
    }
}
