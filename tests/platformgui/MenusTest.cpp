// Owner-drawn pop-up menus on QMenu: sizes from the items' measure handlers, looks from their draw
// handlers with the item's state, the menu background, item rectangles, and menus or items freed
// while a menu is open.
#include "GuiTestSupport.h"

#include "platform/Application.h"
#include "platform/Forms.h"
#include "platform/Menus.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

#include <map>

namespace {

using GuiTest::PixelAt;

// What an item's draw handler was last given. The fixture files it by caption, so a repaint
// overwrites the earlier entry and two items with one caption would share it.
struct TDrawn
{
    TRect R;
    TOwnerDrawState State;
};

// A menu whose items measure as the table says and paint themselves in one colour by state.
class OwnerDrawMenu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Runs before each test, so every menu starts owner-drawn with a coloured background; a
        // test of the plain look has to switch both off again.
        GuiTest::PinFonts();
        Menu.SetOwnerDraw(true);
        Menu.SetBackgroundColor(TColor(0x00E0E0));
    }

    // The handlers hold copies of the sizes and the caption but reach Drawn through the fixture,
    // so they may only run while the fixture lives. Painting is what fills Drawn; measuring leaves
    // no trace there.
    TMenuItem *Add(TMenuItem *Parent, const QString &Caption, int W, int H)
    {
        auto *I = new TMenuItem(nullptr);
        I->SetCaption(Caption);
        I->OnMeasureItem = [W, H](TObject *, TCanvas *, int &Width, int &Height) {
            Width = W;
            Height = H;
        };
        I->OnAdvancedDrawItem = [this, Caption](TObject *, TCanvas *C, TRect R, TOwnerDrawState S) {
            Drawn[Caption] = {R, S};
            // The first matching state wins: an item both selected and checked turns red, not
            // green. TColor is BGR, so 0x0000FF is red and 0xFF0000, the colour without any of
            // these states, is blue.
            const TColor Color = S.Contains(odSelected) ? TColor(0x0000FF)
                                 : S.Contains(odDisabled) ? TColor(0x808080)
                                 : S.Contains(odChecked)  ? TColor(0x00FF00)
                                                          : TColor(0xFF0000);
            C->Brush()->SetColor(Color);
            C->FillRect(R);
        };
        Parent->Add(I);
        return I;
    }

    // Finds an item's action by the serial number kept in the action's data. The result is null
    // when this window has no action for the item, for instance when it belongs to a sub-menu's
    // window.
    static QAction *ActionOf(QMenu *W, const TMenuItem *Item)
    {
        for (QAction *A : W->actions())
            if (A->data().toULongLong() == Item->Serial())
                return A;
        return nullptr;
    }

    TPopupMenu Menu{nullptr};
    std::map<QString, TDrawn> Drawn;
};

TEST_F(OwnerDrawMenu, HandlersGiveSizesAndLooksWithTheItemsState)
{
    TMenuItem *First = Add(Menu.Items(), "First", 120, 30);
    TMenuItem *Line = Add(Menu.Items(), "-", 50, 7);
    TMenuItem *Off = Add(Menu.Items(), "Off", 80, 25);
    Off->SetEnabled(false);
    TMenuItem *Ticked = Add(Menu.Items(), "Ticked", 60, 22);
    Ticked->SetChecked(true);
    // Built without the fixture's Add so that it has no handlers, and placed among owner-drawn
    // items to show that both kinds mix in one window.
    TMenuItem *Plain = new TMenuItem(nullptr);
    Plain->SetCaption("Plain");
    Menu.Items()->Add(Plain);
    TMenuItem *Sub = Add(Menu.Items(), "Sub", 90, 26);
    TMenuItem *Inner = Add(Sub, "Inner", 140, 33);

    std::unique_ptr<QMenu> W = Menu.CreateMenuWindow();
    // The window is never shown here, so it is given its preferred size by hand before geometry is
    // read. The active item must be set before the grab, since the grab runs the draw handlers
    // that record the state.
    W->resize(W->sizeHint());
    W->setActiveAction(ActionOf(W.get(), First));
    const QImage Img = W->grab().toImage();

    struct
    {
        TMenuItem *Item;
        int Height;
        TColor Look;
    } Cases[] = {
        {First, 30, TColor(0x0000FF)}, {Line, 7, TColor(0xFF0000)}, {Off, 25, TColor(0x808080)},
        {Ticked, 22, TColor(0x00FF00)}, {Sub, 26, TColor(0xFF0000)},
    };
    const int Width = W->actionGeometry(ActionOf(W.get(), First)).width();
    // First is the widest of the measured items (120 against 90, 80, 60 and 50), so the shared
    // column width cannot be less.
    EXPECT_GE(Width, 120);
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Item->Caption().toStdString());
        const QRect G = W->actionGeometry(ActionOf(W.get(), C.Item));
        EXPECT_EQ(G.height(), C.Height);
        EXPECT_EQ(G.width(), Width); // one column, one width
        // Sampled near the left edge, because Sub's arrow covers part of the right one.
        EXPECT_EQ(PixelAt(Img, G.left() + 2, G.center().y()), C.Look);
        // Checked first because operator[] on the map would quietly insert an empty entry for an
        // item that was not drawn.
        ASSERT_TRUE(Drawn.count(C.Item->Caption()));
        EXPECT_EQ(Drawn[C.Item->Caption()].R, TRect::FromQRect(G));
    }
    EXPECT_TRUE(Drawn["First"].State.Contains(odSelected));
    EXPECT_TRUE(Drawn["Off"].State.Contains(odDisabled));
    EXPECT_TRUE(Drawn["Off"].State.Contains(odGrayed));
    EXPECT_FALSE(Drawn["Off"].State.Contains(odSelected));
    EXPECT_TRUE(Drawn["Ticked"].State.Contains(odChecked));
    // The item without handlers keeps the platform's size and look; the sub-menu gets its arrow
    // over the item's own look, near the right edge.
    const QRect P = W->actionGeometry(ActionOf(W.get(), Plain));
    EXPECT_GT(P.height(), 10);
    EXPECT_NE(PixelAt(Img, P.left() + 2, P.center().y()), TColor(0xFF0000));
    const QRect S = W->actionGeometry(ActionOf(W.get(), Sub));
    bool Arrow = false;
    // Scans the 16 pixel columns before the last one at mid-height; a single pixel that is not
    // Sub's blue counts as the arrow.
    for (int x = S.right() - 16; x < S.right(); ++x)
        Arrow = Arrow || PixelAt(Img, x, S.center().y()) != TColor(0xFF0000);
    EXPECT_TRUE(Arrow);
    // Frame, then the margin in the menu's background colour.
    EXPECT_EQ(PixelAt(Img, 0, Img.height() / 2), TColor(0xA0A0A0));
    EXPECT_EQ(PixelAt(Img, 1, Img.height() / 2), TColor(0x00E0E0));
    // The sub-menu is owner-drawn in the same way.
    QMenu *SubWindow = ActionOf(W.get(), Sub)->menu();
    ASSERT_NE(SubWindow, nullptr);
    SubWindow->resize(SubWindow->sizeHint());
    EXPECT_EQ(SubWindow->actionGeometry(ActionOf(SubWindow, Inner)).height(), 33);
    (void)SubWindow->grab();
    // Inner is painted only by the sub-menu's own grab, as the parent's image does not include
    // that window.
    EXPECT_TRUE(Drawn.count("Inner"));
}

TEST_F(OwnerDrawMenu, WithoutOwnerDrawTheHandlersAreNotAsked)
{
    Menu.SetOwnerDraw(false);
    Menu.SetBackgroundColor(clNone);
    // The measure is far taller than an ordinary text row, so a height below 50 shows that the
    // handler's answer was not used.
    TMenuItem *First = Add(Menu.Items(), "First", 300, 50);
    std::unique_ptr<QMenu> W = Menu.CreateMenuWindow();
    W->resize(W->sizeHint());
    (void)W->grab();
    EXPECT_LT(W->actionGeometry(ActionOf(W.get(), First)).height(), 50);
    EXPECT_TRUE(Drawn.empty());
}

TEST_F(OwnerDrawMenu, FailingHandlersAreReportedAndTheItemKeepsThePlatformsSize)
{
    QString Reported;
    // Application outlives the test while the lambda refers to a local string, so the handler is
    // taken off again at the end. The checks in between are EXPECTs, which do not leave the
    // function early.
    Application->OnException = [&](TObject *, const Exception &E) { Reported = E.Message; };
    auto *I = new TMenuItem(nullptr);
    I->SetCaption("Bad");
    I->OnMeasureItem = [](TObject *, TCanvas *, int &, int &) { throw Exception("measure failed"); };
    I->OnAdvancedDrawItem = [](TObject *, TCanvas *, TRect, TOwnerDrawState) { throw Exception("draw failed"); };
    Menu.Items()->Add(I);
    std::unique_ptr<QMenu> W = Menu.CreateMenuWindow();
    W->resize(W->sizeHint());
    EXPECT_GT(W->actionGeometry(W->actions().at(0)).height(), 0);
    // Measuring comes before painting, so the first message is still there at this point; the grab
    // then replaces it with the draw handler's.
    EXPECT_EQ(Reported, QStringLiteral("measure failed"));
    (void)W->grab();
    EXPECT_EQ(Reported, QStringLiteral("draw failed"));
    Application->OnException = nullptr;
}

TEST_F(OwnerDrawMenu, ItemRectanglesLaidOutOrOnScreen)
{
    Add(Menu.Items(), "First", 120, 30);
    TMenuItem *Hidden = Add(Menu.Items(), "Hidden", 120, 40);
    Hidden->SetVisible(false);
    Add(Menu.Items(), "Third", 120, 24);
    TRect R;
    // The index counts hidden items too: Third is 2 although it is the second visible one. The
    // menu is not open, so the rectangle is relative to its laid-out window.
    ASSERT_TRUE(GetMenuItemRect(0, &Menu, 2, R));
    EXPECT_EQ(R.Height(), 24);
    // This gives 33; the hidden item's 40 pixels add nothing.
    EXPECT_EQ(R.Top, 30 + 1 + 2); // below the first item, the frame and the margin
    // A hidden item has no rectangle, nor has an index past the end or a negative one.
    EXPECT_FALSE(GetMenuItemRect(0, &Menu, 1, R));
    EXPECT_FALSE(GetMenuItemRect(0, &Menu, 3, R));
    EXPECT_FALSE(GetMenuItemRect(0, &Menu, -1, R));
    TMainMenu Bar(nullptr);
    Bar.Items()->Add(NewItem("Soubor", 0, false, true, nullptr, 0, QString()));
    EXPECT_FALSE(GetMenuItemRect(0, &Bar, 0, R));
    // While open: screen coordinates of the shown window.
    TRect OnScreen, WindowRect;
    // Popup does not return until the menu closes, so the timer is queued beforehand and fires
    // while the menu is open. It has to close the menu itself, or the checks below would never be
    // reached.
    QTimer::singleShot(0, [&] {
        QMenu *Open = Menu.OpenMenu();
        ASSERT_NE(Open, nullptr);
        GetMenuItemRect(0, &Menu, 0, OnScreen);
        WindowRect = TRect::FromQRect(Open->geometry());
        Open->close();
    });
    Menu.Popup(40, 50);
    EXPECT_EQ(OnScreen.Left, WindowRect.Left + 1 + 2);
    EXPECT_EQ(OnScreen.Top, WindowRect.Top + 1 + 2);
    EXPECT_EQ(OnScreen.Height(), 30);
}

TEST_F(OwnerDrawMenu, ItemsOrTheMenuFreedWhileOpen)
{
    // OnClose frees the chosen item: its click is not run.
    int Clicked = 0;
    TMenuItem *First = Add(Menu.Items(), "First", 100, 20);
    First->OnClick = [&](TObject *) { ++Clicked; };
    // OnClose comes between the choice and its click, so by the time the click is due the item is
    // gone.
    Menu.OnClose = [&](TObject *) { Menu.Items()->Clear(); };
    QTimer::singleShot(0, [&] {
        QMenu *Open = Menu.OpenMenu();
        ASSERT_NE(Open, nullptr);
        Open->setActiveAction(Open->actions().at(0));
        QKeyEvent Enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(Open, &Enter);
    });
    Menu.Popup(10, 10);
    EXPECT_EQ(Clicked, 0);
    // Shows that OnClose did run, so the count of zero above is not due to the menu staying
    // untouched.
    EXPECT_EQ(Menu.Items()->Count(), 0);

    // A handler frees the whole menu while it is open.
    auto *Doomed = new TPopupMenu(nullptr);
    Doomed->SetOwnerDraw(true);
    Doomed->Items()->Add(NewItem("Jediná", 0, false, true, nullptr, 0, QString()));
    bool Closed = false;
    Doomed->OnClose = [&](TObject *) { Closed = true; };
    QTimer::singleShot(0, [&] { delete Doomed; });
    Doomed->Popup(10, 10);
    // A menu deleted while open goes without its OnClose being called.
    EXPECT_FALSE(Closed);
}

} // namespace
