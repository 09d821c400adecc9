// The main menu of a window as its menu bar (above the client area, owner-drawn, Alt keys, a
// chosen item's OnClick after the menus closed) and menus whose items break into columns.
#include "GuiTestSupport.h"

#include "platform/Application.h"
#include "platform/Forms.h"
#include "platform/Menus.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QWidgetAction>

#include <functional>
#include <map>

namespace {

using GuiTest::PixelAt;

void Pump()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

TMenuItem *Add(TMenuItem *Parent, const QString &Caption, QStringList *Clicked = nullptr)
{
    auto *I = new TMenuItem(nullptr);
    I->SetCaption(Caption);
    if (Clicked)
        I->OnClick = [Clicked, Caption](TObject *) { *Clicked << Caption; };
    Parent->Add(I);
    return I;
}

void SendKey(QWidget *W, int Key, Qt::KeyboardModifiers Mods = Qt::NoModifier)
{
    QKeyEvent Press(QEvent::KeyPress, Key, Mods);
    QApplication::sendEvent(W, &Press);
    QKeyEvent Release(QEvent::KeyRelease, Key, Key == Qt::Key_Alt ? Qt::NoModifier : Mods);
    QApplication::sendEvent(W, &Release);
}

class MenuBar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GuiTest::PinFonts();
        Form.SetBounds(0, 0, 400, 300);
        Top = new TWinControl(&Form);
        Top->SetParent(&Form);
        Top->SetAlign(alTop);
        Top->SetHeight(40);
    }
    TForm Form{nullptr};
    TWinControl *Top = nullptr;
    TMainMenu Menu{nullptr};
    QStringList Clicked;
};

TEST_F(MenuBar, TheBarSitsAboveTheClientArea)
{
    TMenuItem *File = Add(Menu.Items(), "Soubor");
    Add(File, "Konec", &Clicked);
    Add(Menu.Items(), "Studium");
    EXPECT_EQ(Form.MenuBar(), nullptr);
    const int ClientBefore = Form.ClientHeight();
    Form.SetMenu(&Menu);
    QMenuBar *Bar = Form.MenuBar();
    ASSERT_NE(Bar, nullptr);
    const int H = Bar->height();
    EXPECT_GT(H, 10);
    EXPECT_EQ(Bar->geometry(), QRect(0, 0, 400, H));
    EXPECT_EQ(Form.ClientHeight(), ClientBefore - H);
    // The aligned panel starts below the bar, on the window too.
    EXPECT_EQ(Top->Top(), 0);
    EXPECT_EQ(Top->geometry().top(), H);
    // Both visible items, the one without sub-items as a plain action.
    ASSERT_EQ(Bar->actions().size(), 2);
    EXPECT_NE(Bar->actions()[0]->menu(), nullptr);
    EXPECT_EQ(Bar->actions()[1]->menu(), nullptr);
    // The window follows its size; without a menu the client area is whole again.
    Form.SetBounds(0, 0, 500, 300);
    EXPECT_EQ(Bar->width(), 500);
    Form.SetMenu(nullptr);
    EXPECT_EQ(Form.MenuBar(), nullptr);
    EXPECT_EQ(Form.ClientHeight(), ClientBefore);
}

TEST_F(MenuBar, CaptionsGetAltKeysUnlessManual)
{
    struct TCase
    {
        TMenuAutoFlag Auto;
        std::vector<const char *> Captions;
        QStringList Texts;
    } const Cases[] = {
        {maAutomatic, {"Soubor", "Studium", "&Nápověda", "Tisk & export"},
         {"&Soubor", "S&tudium", "&Nápověda", "T&isk && export"}},
        {maManual, {"Soubor", "Studium"}, {"Soubor", "Studium"}},
    };
    for (const TCase &C : Cases) {
        Menu.Items()->Clear();
        for (const char *Caption : C.Captions)
            Add(Add(Menu.Items(), QString::fromUtf8(Caption)), "x");
        Menu.SetAutoHotkeys(C.Auto);
        Form.SetMenu(&Menu);
        QStringList Texts;
        for (QAction *A : Form.MenuBar()->actions())
            Texts << A->text();
        EXPECT_EQ(Texts, C.Texts);
    }
}

// The items of an open menu get their letters as the bar's items do (an item's own "&" first, the
// first free letter of the others), so that a keyboard user chooses one by its letter; a manual
// menu keeps its captions.
TEST_F(MenuBar, TheItemsOfAnOpenMenuGetLettersAndTheirLetterChoosesThem)
{
    TMenuItem *Zephro = Add(Menu.Items(), "Zephro");
    Add(Zephro, "Obnovit menu", &Clicked);
    Add(Zephro, "Celá obrazovka", &Clicked);
    Add(Zephro, "Zavřít m&odul", &Clicked);
    Zephro->Add(NewLine());
    Add(Zephro, "Ukončit Zephro", &Clicked)->SetShortCut(TextToShortCut(QStringLiteral("Alt+F4")));
    Form.SetMenu(&Menu);
    QMenu *Sub = Form.MenuBar()->actions()[0]->menu();
    ASSERT_NE(Sub, nullptr);
    QStringList Texts;
    for (QAction *A : Sub->actions())
        if (!A->isSeparator())
            Texts << A->text();
    EXPECT_EQ(Texts, (QStringList{QStringLiteral("O&bnovit menu"), QStringLiteral("&Celá obrazovka"),
                                  QStringLiteral("Zavřít m&odul"), QStringLiteral("&Ukončit Zephro\tAlt+F4")}));
    Form.Show();
    QApplication::setActiveWindow(&Form);
    Top->SetFocus();
    Pump();
    QWidget *Focus = QApplication::focusWidget() ? QApplication::focusWidget() : &Form;
    QTest::keyClick(Focus, Qt::Key_Z, Qt::AltModifier);
    Pump();
    ASSERT_TRUE(Sub->isVisible());
    QTest::keyClick(Sub, Qt::Key_C);
    Pump();
    EXPECT_EQ(Clicked, QStringList{QStringLiteral("Celá obrazovka")});
    EXPECT_FALSE(Sub->isVisible());
    Form.Hide();
    // A manual menu: the captions as they are.
    Menu.SetAutoHotkeys(maManual);
    Form.SetMenu(&Menu);
    Sub = Form.MenuBar()->actions()[0]->menu();
    EXPECT_EQ(Sub->actions()[0]->text(), QStringLiteral("Obnovit menu"));
}

TEST_F(MenuBar, AChosenItemRunsItsClickAfterTheMenusClosed)
{
    TMenuItem *File = Add(Menu.Items(), "Soubor");
    Add(File, "Otevřít", &Clicked);
    TMenuItem *Inner = Add(File, "Další");
    Add(Inner, "Hluboko", &Clicked);
    Add(Menu.Items(), "Hned", &Clicked);
    Form.SetMenu(&Menu);
    QMenuBar *Bar = Form.MenuBar();
    QMenu *Sub = Bar->actions()[0]->menu();
    ASSERT_NE(Sub, nullptr);
    Sub->actions()[0]->trigger();
    EXPECT_TRUE(Clicked.isEmpty()); // posted
    Pump();
    EXPECT_EQ(Clicked, QStringList{QStringLiteral("Otevřít")});
    // A sub-menu's own sub-menu gets its items when it is about to show.
    QMenu *Deeper = Sub->actions()[1]->menu();
    EXPECT_TRUE(Deeper->actions().isEmpty());
    emit Deeper->aboutToShow();
    ASSERT_EQ(Deeper->actions().size(), 1);
    Deeper->actions()[0]->trigger();
    Bar->actions()[1]->trigger();
    Pump();
    EXPECT_EQ(Clicked, (QStringList{QStringLiteral("Otevřít"), QStringLiteral("Hluboko"), QStringLiteral("Hned")}));
    // An item freed before its click ran is not run.
    Sub->actions()[0]->trigger();
    File->Clear();
    Pump();
    EXPECT_EQ(Clicked.size(), 3);
}

TEST_F(MenuBar, AltOpensTheBar)
{
    Add(Add(Menu.Items(), "Soubor"), "Konec");
    Add(Add(Menu.Items(), "Studium"), "Seznam", &Clicked);
    Form.SetMenu(&Menu);
    Form.Show();
    QApplication::setActiveWindow(&Form);
    Top->SetFocus();
    Pump();
    QMenuBar *Bar = Form.MenuBar();
    QWidget *Focus = QApplication::focusWidget() ? QApplication::focusWidget() : &Form;
    ASSERT_EQ(Bar->activeAction(), nullptr);
    // Alt alone selects the first item; Escape leaves the bar.
    QTest::keyClick(Focus, Qt::Key_Alt, Qt::AltModifier);
    Pump();
    EXPECT_EQ(Bar->activeAction(), Bar->actions()[0]);
    QTest::keyClick(Bar, Qt::Key_Escape);
    Pump();
    // Alt and an item's letter opens its sub-menu; Return there chooses its first item.
    Top->SetFocus();
    Focus = QApplication::focusWidget() ? QApplication::focusWidget() : &Form;
    QTest::keyClick(Focus, Qt::Key_T, Qt::AltModifier);
    Pump();
    QMenu *Sub = Bar->actions()[1]->menu();
    ASSERT_TRUE(Sub->isVisible());
    QTest::keyClick(Sub, Qt::Key_Down);
    QTest::keyClick(Sub, Qt::Key_Return);
    Pump();
    EXPECT_EQ(Clicked, QStringList{QStringLiteral("Seznam")});
    Form.Hide();
}

// A menu item's shortcut works from any control of the window, before the control sees the key:
// Alt+F4 on "Konec" runs its click. A disabled item, one under a hidden or disabled item, an item
// with sub-items and a window whose menu was taken away leave the key to the control.
TEST_F(MenuBar, AnItemsShortcutRunsItsClickFromTheWindowsControls)
{
    TMenuItem *File = Add(Menu.Items(), "Soubor");
    TMenuItem *Quit = Add(File, "Konec", &Clicked);
    Quit->SetShortCut(TextToShortCut(QStringLiteral("Alt+F4")));
    TMenuItem *Hidden = Add(Menu.Items(), "Skryté");
    Add(Hidden, "Obnovit", &Clicked)->SetShortCut(TextToShortCut(QStringLiteral("F5")));
    Hidden->SetVisible(false);
    TMenuItem *Group = Add(Menu.Items(), "Skupina");
    Group->SetShortCut(TextToShortCut(QStringLiteral("F6")));
    Add(Group, "Uvnitř", &Clicked);
    Form.SetMenu(&Menu);
    auto *Inner = new TWinControl(&Form);
    Inner->SetParent(Top);
    Inner->SetBounds(5, 5, 100, 20);
    QStringList Keys;
    Inner->OnKeyDown = [&Keys](TObject *, WORD &Key, TShiftState) { Keys << QString::number(Key); };

    struct TCase
    {
        const char *What;
        int Key;
        Qt::KeyboardModifiers Mods;
        std::function<void()> Before;
        QStringList Clicks;
        bool ControlGetsIt;
    };
    const TCase Cases[] = {
        {"Alt+F4 on Konec", Qt::Key_F4, Qt::AltModifier, [] {}, {QStringLiteral("Konec")}, false},
        {"F4 alone is no shortcut", Qt::Key_F4, Qt::NoModifier, [] {}, {}, true},
        {"under a hidden item", Qt::Key_F5, Qt::NoModifier, [] {}, {}, true},
        {"an item with sub-items", Qt::Key_F6, Qt::NoModifier, [] {}, {}, true},
        {"the item disabled", Qt::Key_F4, Qt::AltModifier, [&] { Quit->SetEnabled(false); }, {}, true},
        {"its parent disabled", Qt::Key_F4, Qt::AltModifier,
         [&] {
             Quit->SetEnabled(true);
             File->SetEnabled(false);
         },
         {}, true},
        {"enabled again", Qt::Key_F4, Qt::AltModifier, [&] { File->SetEnabled(true); }, {QStringLiteral("Konec")},
         false},
        {"the menu taken away", Qt::Key_F4, Qt::AltModifier, [&] { Form.SetMenu(nullptr); }, {}, true},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.What);
        C.Before();
        Clicked.clear();
        Keys.clear();
        QKeyEvent Press(QEvent::KeyPress, C.Key, C.Mods);
        QApplication::sendEvent(Inner, &Press);
        EXPECT_EQ(Clicked, C.Clicks);
        EXPECT_EQ(!Keys.isEmpty(), C.ControlGetsIt) << Keys.join(u',').toStdString();
    }
}

TEST_F(MenuBar, OwnerDrawnBarItemsPaintThemselves)
{
    std::map<QString, TRect> Drawn;
    for (const char *Caption : {"Jedna", "Dva"}) {
        TMenuItem *I = Add(Menu.Items(), QString::fromUtf8(Caption));
        Add(I, "x");
        I->OnMeasureItem = [](TObject *, TCanvas *, int &W, int &H) {
            W = 70;
            H = 24;
        };
        I->OnAdvancedDrawItem = [&Drawn, Caption](TObject *, TCanvas *C, TRect R, TOwnerDrawState) {
            Drawn[QString::fromUtf8(Caption)] = R;
            C->Brush()->SetColor(TColor(0x0000FF));
            C->FillRect(R);
        };
    }
    Menu.SetOwnerDraw(true);
    Menu.SetBackgroundColor(TColor(0x00E0E0));
    Form.SetMenu(&Menu);
    QMenuBar *Bar = Form.MenuBar();
    EXPECT_EQ(Bar->height(), 24);
    const QImage Img = Bar->grab().toImage();
    // The system's check-mark width on top of the measured one.
    EXPECT_EQ(Drawn["Jedna"], TRect(0, 0, 82, 24));
    EXPECT_EQ(Drawn["Dva"], TRect(82, 0, 164, 24));
    EXPECT_EQ(PixelAt(Img, 5, 10), TColor(0x0000FF));
    ASSERT_EQ(Img.width(), 400);
    EXPECT_EQ(PixelAt(Img, 200, 10), TColor(0x00E0E0));
}

// ---------------------------------------------------------------------------------------------

class MenuColumns : public ::testing::Test
{
protected:
    void SetUp() override { GuiTest::PinFonts(); }
    // Six items, "4" starting a new column.
    void Fill(TMenuBreak Break)
    {
        for (int i = 1; i <= 6; ++i) {
            TMenuItem *I = Add(Menu.Items(), QString::number(i), &Clicked);
            if (i == 4)
                I->SetBreak(Break);
        }
    }
    static QWidget *ColumnsOf(QMenu *W)
    {
        for (QAction *A : W->actions())
            if (auto *WA = qobject_cast<QWidgetAction *>(A))
                return WA->defaultWidget();
        return nullptr;
    }
    TPopupMenu Menu{nullptr};
    QStringList Clicked;
};

TEST_F(MenuColumns, ABreakStartsANewColumn)
{
    Fill(mbNone);
    std::unique_ptr<QMenu> One = Menu.CreateMenuWindow();
    EXPECT_EQ(ColumnsOf(One.get()), nullptr);
    const QSize Single = One->sizeHint();
    Menu.Items()->Clear();
    Fill(mbBarBreak);
    std::unique_ptr<QMenu> Two = Menu.CreateMenuWindow();
    QWidget *Columns = ColumnsOf(Two.get());
    ASSERT_NE(Columns, nullptr);
    const QSize Double = Two->sizeHint();
    EXPECT_LT(Double.height(), Single.height() * 2 / 3);
    EXPECT_GT(Double.width(), Single.width() * 3 / 2);
    Two->resize(Double);
    const QImage Img = Two->grab().toImage();
    EXPECT_FALSE(Img.isNull());
}

TEST_F(MenuColumns, KeysMoveAcrossColumnsAndChoose)
{
    Fill(mbBarBreak);
    bool Ran = false;
    QTimer::singleShot(0, [&] {
        auto *Open = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(Open, nullptr);
        QWidget *Columns = ColumnsOf(Open);
        ASSERT_NE(Columns, nullptr);
        // Down twice: "2"; Right: "5" beside it; Return chooses it.
        SendKey(Columns, Qt::Key_Down);
        SendKey(Columns, Qt::Key_Down);
        SendKey(Columns, Qt::Key_Right);
        SendKey(Columns, Qt::Key_Return);
        Ran = true;
    });
    Menu.Popup(10, 10);
    EXPECT_TRUE(Ran);
    EXPECT_EQ(Clicked, QStringList{QStringLiteral("5")});
}

} // namespace
