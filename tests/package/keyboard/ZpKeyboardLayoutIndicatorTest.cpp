#include "FakeKeyboard.h"

#include "package/foundation/ZpKeyboardLayout.h"
#include "package/foundation/ZpKeyboardLayoutIndicator.h"
#include "package/visual/ZpMenu.h"
#include "package/visual/ZpWinControlTestSupport.h"
#include "platform/Menus.h"

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace KeyboardTest;

namespace {

constexpr TColor Navy = TColor(0x800000);

class KeyboardIndicator : public TKeyboardFixture
{
protected:
    void SetUp() override
    {
        TKeyboardFixture::SetUp();
        BaseTest::FreshCore();
        Form = BaseTest::ShownForm(200, 120);
    }
    void TearDown() override
    {
        Form.reset();
        FreeZpCore();
        TKeyboardFixture::TearDown();
    }
    TZpKeyboardLayoutIndicator *Make(int X, int Y, int W = 24, int H = 24)
    {
        auto *I = new TZpKeyboardLayoutIndicator(Form.get());
        I->SetParent(Form.get());
        I->SetBounds(X, Y, W, H);
        return I;
    }
    // The indicator as the form shows it.
    QImage Shot(TZpKeyboardLayoutIndicator *I)
    {
        const QImage All = BaseTest::Grab(Form.get());
        return All.copy(I->Left(), I->Top(), I->Width(), I->Height());
    }
    // Opens the indicator's menu by a mouse-up at P; While runs with the menu open (then the menu
    // closes unless While chose an item). False when no menu opened.
    bool ClickOpens(TZpKeyboardLayoutIndicator *I, TPoint P, const std::function<void(QMenu *)> &While = {})
    {
        bool Opened = false;
        QObject Scope; // the check goes with the call should no menu open
        QTimer::singleShot(0, &Scope, [&] {
            QMenu *Open = I->PopupMenu()->OpenMenu();
            if (!Open)
                return;
            Opened = true;
            if (While)
                While(Open);
            if (I->PopupMenu()->OpenMenu())
                Open->close();
        });
        I->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(P.X, P.Y));
        I->Perform(WM_LBUTTONUP, 0, MAKELPARAM(P.X, P.Y));
        return Opened;
    }
    static void Choose(QMenu *Open, int Index)
    {
        Open->setActiveAction(Open->actions().at(Index));
        QKeyEvent Enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(Open, &Enter);
    }

    std::unique_ptr<BaseTest::TTestZpForm> Form;
};

// Where the letters are: the white pixels of the picture.
QImage Ink(const QImage &Img)
{
    QImage Out(Img.size(), QImage::Format_Mono);
    Out.fill(0);
    for (int Y = 0; Y < Img.height(); ++Y)
        for (int X = 0; X < Img.width(); ++X) {
            const QRgb C = Img.pixel(X, Y);
            if (qRed(C) > 160 && qGreen(C) > 160 && qBlue(C) > 160 && BaseTest::PixelAt(Img, X, Y) != TColor(0xF0F0F0))
                Out.setPixel(X, Y, 1);
        }
    return Out;
}

// The pinned font at its 96-DPI size.
QFont PinnedFont()
{
    QFont F(QStringLiteral("DejaVu Sans"));
    F.setPixelSize(12);
    return F;
}

// The square that the letters need, centred in W × H.
TRect ExpectedSquare(const QString &Letters, int W, int H)
{
    const QFontMetrics M(PinnedFont());
    const int Side = std::max({16, int(M.horizontalAdvance(Letters)), M.ascent() + M.descent()});
    return Bounds((W - Side) / 2, (H - Side) / 2, Side, Side);
}

// The letters white on the navy square, drawn straight with the pinned font.
QImage ExpectedInk(const QString &Letters, int W, int H)
{
    QImage Img(W, H, QImage::Format_ARGB32_Premultiplied);
    Img.fill(QColor(0xF0, 0xF0, 0xF0));
    const QFont F = PinnedFont();
    const QFontMetrics M(F);
    const int TW = M.horizontalAdvance(Letters), TH = M.ascent() + M.descent();
    QPainter P(&Img);
    P.fillRect(ExpectedSquare(Letters, W, H).ToQRect(), QColor(0, 0, 0x80));
    P.setFont(F);
    P.setPen(Qt::white);
    P.drawText((W - TW) / 2, (H - TH) / 2 + M.ascent(), Letters);
    P.end();
    return Ink(Img);
}

int Differing(const QImage &A, const QImage &B)
{
    int N = 0;
    for (int Y = 0; Y < A.height(); ++Y)
        for (int X = 0; X < A.width(); ++X)
            N += A.pixelIndex(X, Y) != B.pixelIndex(X, Y);
    return N;
}

} // namespace

TEST_F(KeyboardIndicator, ShowsTheFirstTwoLettersWhiteOnANavySquare)
{
    TZpKeyboardLayoutIndicator *I = Make(10, 10);
    EXPECT_EQ(I->Width(), 24);
    EXPECT_EQ(I->ColorOfBack(), Navy);
    EXPECT_FALSE(I->Transparent());
    EXPECT_FALSE(I->TransparentSet());
    EXPECT_TRUE(I->ParentColor());
    EXPECT_EQ(I->BlueRect(), TRect());

    struct TCase
    {
        int Group;
        const char *Letters, *Other;
    };
    // "CS" measures less than 16 pixels both ways: a 16 × 16 square at (4, 4).
    ASSERT_EQ(ExpectedSquare(QStringLiteral("CS"), 24, 24), TRect(4, 4, 20, 20));
    for (const TCase &C : {TCase{0, "CS", "EN"}, TCase{1, "EN", "CS"}}) {
        SCOPED_TRACE(C.Letters);
        UserSwitches(C.Group);
        const QImage Img = Shot(I);
        const TRect R = I->BlueRect();
        EXPECT_EQ(R, ExpectedSquare(QString::fromLatin1(C.Letters), 24, 24));
        for (TPoint P : {TPoint(R.Left, R.Top), TPoint(R.Right - 1, R.Top), TPoint(R.Left, R.Bottom - 1),
                 TPoint(R.Right - 1, R.Bottom - 1)})
            EXPECT_EQ(BaseTest::PixelAt(Img, P.X, P.Y), Navy) << P.X << "," << P.Y;
        for (TPoint P : {TPoint(R.Left - 1, R.Top - 1), TPoint(R.Right, R.Bottom), TPoint(0, 12), TPoint(23, 12)})
            EXPECT_EQ(BaseTest::PixelAt(Img, P.X, P.Y), TColor(0xF0F0F0)) << P.X << "," << P.Y;
        const QImage Got = Ink(Img);
        const int Same = Differing(Got, ExpectedInk(QString::fromLatin1(C.Letters), 24, 24));
        const int Other = Differing(Got, ExpectedInk(QString::fromLatin1(C.Other), 24, 24));
        EXPECT_LE(Same, 4);
        EXPECT_GT(Other, 20);
    }
}

TEST_F(KeyboardIndicator, TheSquareGrowsWithTheLettersAndTakesItsColour)
{
    UserSwitches(0);
    TZpKeyboardLayoutIndicator *I = Make(10, 10, 40, 30);
    I->SetColorOfBack(TColor(0x2E7D32));
    const QImage Small = Shot(I);
    EXPECT_EQ(I->BlueRect(), TRect(12, 7, 28, 23));
    EXPECT_EQ(BaseTest::PixelAt(Small, 12, 7), TColor(0x2E7D32));
    // At 144 DPI the letters need more than 16 pixels: the square is as large as they need.
    Form.reset();
    Form = BaseTest::ShownForm(200, 120, 144);
    I = Make(10, 10, 40, 40);
    Shot(I);
    const TRect R = I->BlueRect();
    EXPECT_GT(R.Width(), 16);
    EXPECT_EQ(R.Width(), R.Height());
    EXPECT_EQ(R.Left, (40 - R.Width()) / 2);
}

TEST_F(KeyboardIndicator, ATransparentIndicatorPaintsOnlyItsSquare)
{
    UserSwitches(0);
    TZpKeyboardLayoutIndicator *I = Make(10, 10);
    I->SetParentColor(false);
    I->SetColor(TColor(0x0000FF));
    QImage Img = Shot(I);
    EXPECT_EQ(BaseTest::PixelAt(Img, 1, 1), TColor(0x0000FF));
    EXPECT_EQ(BaseTest::PixelAt(Img, 22, 22), TColor(0x0000FF));
    I->SetTransparent(true);
    EXPECT_TRUE(I->Transparent());
    EXPECT_TRUE(I->TransparentSet());
    Img = Shot(I);
    for (int Y = 0; Y < 24; ++Y) {
        for (int X = 0; X < 24; ++X) {
            if (!PtInRect(I->BlueRect(), TPoint(X, Y))) {
                ASSERT_EQ(BaseTest::PixelAt(Img, X, Y), TColor(0xF0F0F0)) << X << "," << Y;
            }
        }
    }
    EXPECT_EQ(BaseTest::PixelAt(Img, 4, 4), Navy);
    // Writing the value it has still marks the property as set.
    TZpKeyboardLayoutIndicator *J = Make(50, 10);
    J->SetTransparent(false);
    EXPECT_TRUE(J->TransparentSet());
    EXPECT_FALSE(J->Transparent());
}

TEST_F(KeyboardIndicator, AClickNearTheSquareOpensTheMenuBelowIt)
{
    UserSwitches(0);
    TZpKeyboardLayoutIndicator *I = Make(30, 20, 40, 40);
    Shot(I);
    ASSERT_EQ(I->BlueRect(), TRect(12, 12, 28, 28));
    // 3 pixels outside the square on each side: the menu at the enlarged square's lower left.
    for (TPoint P : {TPoint(9, 20), TPoint(30, 20), TPoint(20, 9), TPoint(20, 30), TPoint(20, 20)}) {
        // (The window system may move the form when a menu first shows: where it is at the click.)
        const TPoint Expected = I->ClientToScreen(TPoint(8, 32));
        EXPECT_TRUE(ClickOpens(I, P)) << P.X << "," << P.Y;
        EXPECT_EQ(I->PopupMenu()->LastPopupPos(), Expected);
    }
    // 5 pixels outside: nothing, and no mouse-up event either.
    int MouseUps = 0;
    I->OnMouseUp = [&](TObject *, TMouseButton, TShiftState, int, int) { ++MouseUps; };
    for (TPoint P : {TPoint(7, 20), TPoint(32, 20), TPoint(20, 7), TPoint(20, 32)})
        EXPECT_FALSE(ClickOpens(I, P)) << P.X << "," << P.Y;
    EXPECT_TRUE(ClickOpens(I, TPoint(20, 20)));
    EXPECT_EQ(MouseUps, 0);
}

TEST_F(KeyboardIndicator, TheMenuListsTheLayoutsAndSwitches)
{
    TZpKeyboardLayoutIndicator *I = Make(30, 20);
    I->UpdateState();
    EXPECT_EQ(I->Hint(), QStringLiteral("English (United States)"));
    Shot(I);
    const TPoint Centre(12, 12);
    QStringList Captions;
    std::vector<bool> Checks;
    const auto Read = [&](QMenu *) {
        Captions.clear();
        Checks.clear();
        TMenuItem *Root = I->PopupMenu()->Items();
        for (int N = 0; N < Root->Count(); ++N) {
            Captions << Root->Items(N)->Caption();
            Checks.push_back(Root->Items(N)->Checked());
            EXPECT_EQ(Root->Items(N)->Owner(), I);
        }
    };
    ASSERT_TRUE(ClickOpens(I, Centre, Read));
    EXPECT_EQ(I->PopupMenu()->AutoHotkeys(), maManual);
    EXPECT_EQ(Captions, (QStringList{"Czech (Czechia)", "English (United States)", "Czech (Czechia)"}));
    EXPECT_EQ(Checks, (std::vector<bool>{false, true, false}));

    // Choosing the second Czech item switches to the first Czech group; letters and hint follow.
    ASSERT_TRUE(ClickOpens(I, Centre, [&](QMenu *Open) { Choose(Open, 2); }));
    EXPECT_EQ(Keyboard->Active, 0);
    EXPECT_EQ(I->Hint(), QStringLiteral("Czech (Czechia)"));
    EXPECT_LE(Differing(Ink(Shot(I)), ExpectedInk(QStringLiteral("CS"), 24, 24)), 4);
    DeliverNotices();
    ASSERT_TRUE(ClickOpens(I, Centre, Read));
    EXPECT_EQ(Checks, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(Captions.size(), 3); // rebuilt, not added to
    ASSERT_TRUE(ClickOpens(I, Centre, [&](QMenu *Open) { Choose(Open, 1); }));
    EXPECT_EQ(Keyboard->Active, 1);
    EXPECT_EQ(I->Hint(), QStringLiteral("English (United States)"));
    EXPECT_LE(Differing(Ink(Shot(I)), ExpectedInk(QStringLiteral("EN"), 24, 24)), 4);
    ASSERT_TRUE(ClickOpens(I, Centre, [&](QMenu *Open) { Choose(Open, 0); }));
    EXPECT_EQ(Keyboard->Active, 0);
}

TEST_F(KeyboardIndicator, UpdateStateAndLayoutChangesSetTheHint)
{
    TZpKeyboardLayoutIndicator *I = Make(30, 20);
    TZpKeyboardLayoutIndicator *J = Make(60, 20);
    EXPECT_EQ(I->Hint(), QString());
    // A change the user makes reaches every indicator.
    UserSwitches(0);
    EXPECT_EQ(I->Hint(), QStringLiteral("Czech (Czechia)"));
    EXPECT_EQ(J->Hint(), QStringLiteral("Czech (Czechia)"));
    // UpdateState takes the names the worker holds; nothing is asked of the keyboard.
    I->SetHint(QString());
    Keyboard->Active = 1;
    I->UpdateState();
    EXPECT_EQ(I->Hint(), I->KeyboardLayout()->LocalizedName());
    EXPECT_EQ(I->Hint(), QStringLiteral("Czech (Czechia)"));
    // The indicators share one worker, which goes with the last of them.
    EXPECT_EQ(ZpKeyboardLayoutWorker->CallObjCount(), 2);
    delete I;
    delete J;
    EXPECT_EQ(ZpKeyboardLayoutWorker, nullptr);
}
