// The menu painter: metrics by zoom, item sizes and looks through the measure and draw handlers
// (popup and menu-bar items), the main and popup menus with their fast item operations, and the
// painter on a real menu window.
#include "MenuTestSupport.h"
#include "VisualTestCore.h"
#include "ZpStripGenerator.h"
#include "ZpWinControlTestSupport.h"

#include "package/visual/ZpGraphics.h"
#include "package/visual/ZpGraphicsTextRect.h"
#include "package/visual/ZpMenu.h"
#include "platform/Forms.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTimer>

#include <array>

namespace {

TEST(ZpMenuStyler, SetZoomScalesEveryMetric)
{
    struct Case
    {
        int M, D;
        std::array<int, 8> Metrics; // left, right, top/bottom, icon gap, spacer, title, max width, max height
    } Cases[] = {
        {120, 96, {5, 20, 2, 10, 7, 15, 500, 75}},
        {144, 0, {4, 16, 2, 8, 6, 12, 400, 60}},
        {144, 96, {6, 24, 3, 12, 9, 18, 600, 90}},
        {96, 96, {4, 16, 2, 8, 6, 12, 400, 60}},
        {-96, 96, {-4, -16, -2, -8, -6, -12, -400, -60}},
    };
    for (const auto &C : Cases) {
        TZpMenuStyler S;
        S.SetZoom(C.M, C.D);
        const std::array<int, 8> Got = {S.MenuMarginLeft(), S.MenuMarginRight(), S.MenuMarginTopBottom(),
                                        S.MenuMarginIco(), S.MenuSpacerHeight(), S.MenuTitleHeight(),
                                        S.MenuItemMaxWidth(), S.MenuItemMaxHeight()};
        EXPECT_EQ(Got, C.Metrics) << C.M << "/" << C.D;
        EXPECT_EQ(S.ZoomD(), C.D == 0 ? C.M : C.D);
    }
    // Zero over zero leaves the metrics as they were instead of dividing by zero.
    TZpMenuStyler S;
    S.SetZoom(120, 96);
    S.SetZoom(0, 0);
    EXPECT_EQ(S.MenuMarginLeft(), 5);
}

TEST(ZpMenuStyler, FollowsTheScreenDPIAtCreation)
{
    Screen->OverridePixelsPerInch(144);
    TZpMenuStyler S;
    Screen->OverridePixelsPerInch(0);
    EXPECT_EQ(S.MenuSpacerHeight(), 9);
    EXPECT_EQ(S.MainMenu(), nullptr);
}

TEST(ZpMenu, DoubleAmpDoublesEveryAmpersand)
{
    EXPECT_EQ(DoubleAmp(QStringLiteral("Tisk & export")), QStringLiteral("Tisk && export"));
    EXPECT_EQ(DoubleAmp(QStringLiteral("&&&")), QStringLiteral("&&&&&&"));
    EXPECT_EQ(DoubleAmp(QString()), QString());
}

// ---------------------------------------------------------------------------------------------
// Measure and draw

using BaseTest::PixelAt;
using MenuTest::Painted;

// Numbered placeholder icons in the painter's list: an icon's colour tells which one was drawn.
class ZpMenuPainter : public ::testing::Test
{
protected:
    void SetUp() override { Fresh(96); }
    void TearDown() override
    {
        Screen->OverridePixelsPerInch(0);
        VisualTest::PinFontAndFreshCore();
    }

    void Fresh(int DPI)
    {
        SetDefaultFontName(QStringLiteral("DejaVu Sans"));
        TZpDPIInfo::OverrideSystemFontAndDPI(DPI, QStringLiteral("DejaVu Sans"), 9.0);
        Screen->OverridePixelsPerInch(DPI);
        Styler.reset();
        FreeZpCore();
        Entry = GetZpCore()->GetDPIInfoForDPI(0);
        TZpImageList *IL = Entry->GetCoreZpImageList(ilt16, false);
        IL->LoadFromImage(MakePlaceholderStrip(IL->Width()));
        Styler = std::make_unique<TZpMenuStyler>();
    }

    TMenuItem *Item(const QString &Caption, int Image = -1)
    {
        auto *I = new TMenuItem(nullptr);
        I->SetCaption(Caption);
        I->SetImageIndex(Image);
        Root.Add(I);
        return I;
    }

    QSize Measure(TMenuItem *I)
    {
        TBitmap B(1, 1);
        int W = -1, H = -1;
        Styler->DoMeasureMenuItem(I, B.Canvas(), W, H);
        return QSize(W, H);
    }

    // The width TextRect needs for Text.
    int TextWidth(const QString &Text)
    {
        TBitmap B(1, 1);
        TRect R = Rect(0, 0, 20, 20);
        TextRect(Styler.get(), B.Canvas(), R, Text, TTextFormat{tfLeft, tfSingleLine, tfCalcRect}, true);
        return R.Width();
    }

    static bool Near(TColor A, TColor B, int Tolerance)
    {
        for (int Shift : {0, 8, 16})
            if (std::abs(int((A >> Shift) & 0xFF) - int((B >> Shift) & 0xFF)) > Tolerance)
                return false;
        return true;
    }

    TZpDPIInfo *Entry = nullptr;
    std::unique_ptr<TZpMenuStyler> Styler;
    TMenuItem Root{nullptr};
};

TEST_F(ZpMenuPainter, PopupItemsMeasureByKind)
{
    TMenuItem *Plain = Item(QStringLiteral("Otevřít"), 5);
    TMenuItem *Line = Item(QStringLiteral("-"));
    TMenuItem *Title = Item(QStringLiteral("*Sloupec"));
    TMenuItem *Empty = Item(QStringLiteral("*"));
    TMenuItem *Long = Item(QString(200, QLatin1Char('W')));
    TMenuItem *Short = Item(QStringLiteral("Otevřít"));
    Short->SetShortCut(ShortCut('O', {ssCtrl}));
    TMenuItem *Bold = Item(QStringLiteral("Otevřít"));
    Bold->SetDefault(true);

    // Margins 4 + 8 + 16 around the text, the 16-pixel icon column, 2 + 2 above and below it.
    EXPECT_EQ(Measure(Plain), QSize(44 + TextWidth(QStringLiteral("Otevřít")), 20));
    EXPECT_EQ(Measure(Line).height(), 6);
    EXPECT_EQ(Measure(Long), QSize(400, 20));
    EXPECT_EQ(Measure(Short).width(), Measure(Plain).width() + TextWidth(QStringLiteral("Ctrl+O")));
    EXPECT_GT(Measure(Bold).width(), Measure(Plain).width());
    // A title: its bold text and the right margin on both sides.
    const QSize T = Measure(Title);
    EXPECT_EQ(T.width(), TextWidth(QStringLiteral("<b>Sloupec")) + 32);
    EXPECT_GT(T.width(), TextWidth(QStringLiteral("Sloupec")) + 32);
    EXPECT_GE(T.height(), 4 + 12);
    EXPECT_NEAR(Measure(Empty).width(), 32, 1);
    // Not a menu item: nothing.
    TBitmap B(1, 1);
    int W = 7, H = 7;
    Styler->DoMeasureMenuItem(Styler.get(), B.Canvas(), W, H);
    EXPECT_EQ(QSize(W, H), QSize(0, 0));
    // An item picture of its own: its width, plus the icon column only when there is an image.
    TMenuItem *Pic = Item(QStringLiteral("x"));
    Pic->Bitmap()->SetSize(30, 100);
    const int X = TextWidth(QStringLiteral("x"));
    EXPECT_EQ(Measure(Pic), QSize(30 + X, 60)); // the height stops at the maximum
    Pic->SetImageIndex(3);
    EXPECT_EQ(Measure(Pic).width(), 30 + 4 + 16 + 8 + 16 + X);
}

TEST_F(ZpMenuPainter, AmpersandsAreShownLiterallyAndMenuBarItemsMeasureWithoutThem)
{
    TMenuItem *Amp = Item(QStringLiteral("A&B"));
    TMenuItem *NoAmp = Item(QStringLiteral("AB"));
    const int Ampersand = TextWidth(QStringLiteral("&amp;"));
    ASSERT_GT(Ampersand, 3);
    EXPECT_EQ(Measure(Amp).width(), Measure(NoAmp).width() + Ampersand);
    // No accelerator underline: the lowest ink of "&x" is where "ax" ends too.
    const auto LowestInk = [&](TMenuItem *I) {
        const QImage Img = Painted(*Styler, I, 120, 20);
        for (int y = Img.height() - 1; y >= 0; --y)
            for (int x = 30; x < Img.width(); ++x)
                if (qGray(Img.pixel(x, y)) < 128)
                    return y;
        return -1;
    };
    TMenuItem *AmpX = Item(QStringLiteral("&x"));
    TMenuItem *AX = Item(QStringLiteral("ax"));
    EXPECT_EQ(LowestInk(AmpX), LowestInk(AX));
    EXPECT_GT(LowestInk(AX), 0);

    TZpMainMenu Bar(nullptr);
    Styler->SetMainMenu(&Bar);
    for (TMenuItem *I : {Amp, NoAmp}) {
        Root.Remove(I);
        Bar.Items()->Add(I);
    }
    EXPECT_EQ(Measure(Amp).width(), Measure(NoAmp).width());
    Bar.Items()->Clear();
}

TEST_F(ZpMenuPainter, SeparatorsAndItemsFollowTheDPI)
{
    Fresh(144);
    TMenuItem *Line = Item(QStringLiteral("-"));
    TMenuItem *Plain = Item(QStringLiteral("Otevřít"));
    EXPECT_EQ(Measure(Line).height(), 9);
    EXPECT_EQ(Measure(Plain).height(), 3 + 24 + 3);
    EXPECT_EQ(Measure(Plain).width(), 6 + 12 + 24 + 24 + TextWidth(QStringLiteral("Otevřít")));
}

TEST_F(ZpMenuPainter, PlainSeparatorAndSelectedLooks)
{
    TMenuItem *Plain = Item(QStringLiteral("Otevřít"), 5);
    // Icon column (28 px) in a vertical fade, the rest in F0F0F0, the icon at (4, 2).
    QImage Img = Painted(*Styler, Plain, 200, 20);
    EXPECT_EQ(PixelAt(Img, 150, 10), TColor(0xF0F0F0));
    EXPECT_EQ(PixelAt(Img, 28, 1), TColor(0xF0F0F0));
    EXPECT_NE(PixelAt(Img, 1, 1), TColor(0xFF00FF));
    EXPECT_EQ(Img.pixel(12, 4), PlaceholderColor(5));
    // Selected: a button box whose outline is the colour darkened by a fifth; disabled and
    // selected in grey.
    struct
    {
        bool Enabled;
        TColor Box;
    } Cases[] = {{true, TColor(0xFBD69A)}, {false, TColor(0xD7D5D5)}};
    for (const auto &C : Cases) {
        Plain->SetEnabled(C.Enabled);
        TOwnerDrawState S{odSelected};
        if (!C.Enabled)
            S.Include(odDisabled);
        Img = Painted(*Styler, Plain, 200, 20, S);
        EXPECT_EQ(PixelAt(Img, 100, 0), ColorDark(C.Box, 20)) << C.Enabled;
        EXPECT_EQ(PixelAt(Img, 190, 9), C.Box) << C.Enabled; // the middle row of the fade
    }
    // A separator: a grey fade line between the top and bottom margins, after the icon column.
    TMenuItem *Line = Item(QStringLiteral("-"));
    Img = Painted(*Styler, Line, 200, 6);
    for (int y : {2, 3})
        EXPECT_TRUE(Near(PixelAt(Img, 100, y), TColor(0xDFDFDF), 1)) << y;
    for (int y : {0, 1, 4, 5})
        EXPECT_EQ(PixelAt(Img, 100, y), TColor(0xF0F0F0)) << y;
    EXPECT_EQ(PixelAt(Img, 190, 2), TColor(0xF0F0F0)); // the right margin stays free
}

TEST_F(ZpMenuPainter, CheckedItemsShowTheCheckOrRadioImageInABox)
{
    struct
    {
        bool Radio;
        int Image, Shown;
    } Cases[] = {{false, -1, 96}, {true, -1, 169}, {false, 7, 7}};
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Shown);
        TMenuItem *I = Item(QStringLiteral("Zobrazit"), C.Image);
        I->SetRadioItem(C.Radio);
        I->SetChecked(true);
        const QImage Img = Painted(*Styler, I, 200, 20, TOwnerDrawState{odChecked});
        EXPECT_EQ(Img.pixel(12, 4), PlaceholderColor(C.Shown));
        // The box 24 px wide: an outline in the colour darkened by a fifth with open corners,
        // filled with a fade of FAC85C whose middle rows are the colour itself.
        EXPECT_EQ(PixelAt(Img, 12, 0), ColorDark(TColor(0xFAC85C), 20));
        EXPECT_EQ(PixelAt(Img, 0, 10), ColorDark(TColor(0xFAC85C), 20));
        EXPECT_EQ(PixelAt(Img, 23, 10), ColorDark(TColor(0xFAC85C), 20));
        EXPECT_NE(PixelAt(Img, 0, 0), ColorDark(TColor(0xFAC85C), 20));
        EXPECT_EQ(PixelAt(Img, 2, 9), TColor(0xFAC85C));
        EXPECT_EQ(PixelAt(Img, 22, 9), TColor(0xFAC85C));
    }
    // Unchecked without an image: no image at all.
    TMenuItem *Off = Item(QStringLiteral("Zobrazit"));
    const QImage Img = Painted(*Styler, Off, 200, 20);
    EXPECT_NE(PixelAt(Img, 12, 4), PixelAt(Painted(*Styler, Item(QStringLiteral("Zobrazit"), 96), 200, 20), 12, 4));
}

TEST_F(ZpMenuPainter, TitlesAreWhiteBoldOnADarkBlueFade)
{
    TMenuItem *Title = Item(QStringLiteral("*Tisk & export"));
    const QImage Img = Painted(*Styler, Title, 200, 20);
    EXPECT_EQ(PixelAt(Img, 2, 9), TColor(0x8D4C20)); // the middle row of the fade
    int White = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 200; ++x)
            White += PixelAt(Img, x, y) == clWhite;
    EXPECT_GT(White, 20);
    // The text is centred and without the ampersand: the same ink as the title without it.
    EXPECT_EQ(Img, Painted(*Styler, Item(QStringLiteral("*Tisk  export")), 200, 20));
    // A title of "*" alone: the bar without text.
    const QImage Bare = Painted(*Styler, Item(QStringLiteral("*")), 200, 20);
    for (int x = 0; x < 200; x += 7)
        EXPECT_NE(PixelAt(Bare, x, 10), clWhite);
}

TEST_F(ZpMenuPainter, LongCaptionsEndInAnEllipsis)
{
    TMenuItem *Long = Item(QString(200, QLatin1Char('W')));
    const QSize S = Measure(Long);
    const QImage Img = Painted(*Styler, Long, S.width(), S.height());
    int Right = -1, Top = S.height(), Bottom = -1;
    for (int x = 0; x < Img.width(); ++x)
        for (int y = 0; y < Img.height(); ++y)
            if (qGray(Img.pixel(x, y)) < 100) {
                Right = x;
                Top = std::min(Top, y);
                Bottom = std::max(Bottom, y);
            }
    // The text stops inside the item; its last columns are the ellipsis dots on the baseline,
    // not the top of a letter.
    EXPECT_LT(Right, S.width() - 2);
    EXPECT_GT(Right, S.width() - 30);
    for (int x = Right - 2; x <= Right; ++x)
        for (int y = Top; y < Top + (Bottom - Top) / 2; ++y)
            EXPECT_GE(qGray(Img.pixel(x, y)), 100) << x << "," << y;
}

TEST_F(ZpMenuPainter, MenuBarItemsThroughTheHandlers)
{
    TZpMainMenu Bar(nullptr);
    TZpMenuStyler *S = Bar.ZpMenuStyler();
    auto *File = new TMenuItem(nullptr);
    File->SetCaption(QStringLiteral("&Soubor"));
    File->SetImageIndex(9);
    Bar.Items()->Add(File);
    auto *Sep = new TMenuItem(nullptr);
    Sep->SetCaption(QStringLiteral("-"));
    Bar.Items()->Add(Sep);
    auto *Inner = new TMenuItem(nullptr);
    Inner->SetCaption(QStringLiteral("Konec"));
    File->Add(Inner);
    EXPECT_TRUE(S->ISMainMenuItem(File));
    EXPECT_FALSE(S->ISMainMenuItem(Inner));
    EXPECT_FALSE(Styler->ISMainMenuItem(File));

    const auto M = [&](TMenuItem *I) {
        TBitmap B(1, 1);
        int W = 0, H = 0;
        S->DoMeasureMenuItem(I, B.Canvas(), W, H);
        return QSize(W, H);
    };
    const int Text = TextWidth(QStringLiteral("Soubor"));
    EXPECT_EQ(M(File), QSize(Text, 20));
    EXPECT_EQ(M(Sep).height(), 6);
    Bar.SetPaintToolBarIco(true);
    EXPECT_EQ(M(File), QSize(8 + 16 + Text, 20));

    // On the bar the image stands before the caption; no icon column.
    const QImage Img = Painted(*S, File, 120, 20);
    EXPECT_EQ(Img.pixel(4 + 1 + 8, 4), PlaceholderColor(9));
    EXPECT_EQ(PixelAt(Img, 1, 1), TColor(0xF0F0F0));
    const QImage Selected = Painted(*S, File, 120, 20, TOwnerDrawState{odSelected});
    EXPECT_EQ(PixelAt(Selected, 60, 0), ColorDark(TColor(0xFBD69A), 20));
    const QImage Line = Painted(*S, Sep, 60, 20);
    EXPECT_TRUE(Near(PixelAt(Line, 20, 9), TColor(0xC0C0C0), 4)); // the darkest, middle rows
    EXPECT_EQ(PixelAt(Line, 20, 1), TColor(0xF0F0F0));
    EXPECT_EQ(PixelAt(Line, 55, 10), TColor(0xF0F0F0));
    // The main form's main menu makes its items menu-bar items for every painter.
    std::unique_ptr<TForm> Form(NewForm<TForm>(nullptr));
    Form->SetMenu(&Bar);
    GuiApplication()->SetMainForm(Form.get());
    EXPECT_TRUE(Styler->ISMainMenuItem(File));
    GuiApplication()->SetMainForm(nullptr);
}

// ---------------------------------------------------------------------------------------------
// The menus

TEST_F(ZpMenuPainter, MainMenuAttachesThePainterToEveryItem)
{
    TZpMainMenu Bar(nullptr);
    EXPECT_TRUE(Bar.OwnerDraw());
    EXPECT_EQ(Bar.TranslateType(), trBasic);
    EXPECT_FALSE(Bar.PaintToolBarIco());
    EXPECT_EQ(Bar.ZpMenuStyler()->MainMenu(), &Bar);
    EXPECT_EQ(Bar.BackgroundColor(), TColor(0xF0F0F0));
    auto *File = NewItem(QStringLiteral("Soubor"), 0, false, true, nullptr, 0, QString());
    auto *Deep = NewItem(QStringLiteral("Konec"), 0, false, true, nullptr, 0, QString());
    Bar.Items()->Add(File);
    File->Add(Deep);
    EXPECT_FALSE(Deep->OnMeasureItem);
    Bar.RefreshMenu();
    for (TMenuItem *I : {File, Deep}) {
        EXPECT_TRUE(I->OnMeasureItem);
        EXPECT_TRUE(I->OnAdvancedDrawItem);
    }
    TBitmap B(1, 1);
    int W = 0, H = 0;
    Deep->OnMeasureItem(Deep, B.Canvas(), W, H);
    EXPECT_EQ(H, 20);
}

TEST_F(ZpMenuPainter, PopupMenuFastOperations)
{
    TZpPopupMenu Menu(nullptr);
    EXPECT_TRUE(Menu.OwnerDraw());
    EXPECT_EQ(Menu.ItemHeight(), 20);
    EXPECT_TRUE(Menu.ShowChecks());
    EXPECT_EQ(Menu.TranslateType(), trBasic);
    EXPECT_EQ(Menu.BackgroundColor(), TColor(0xF0F0F0));
    EXPECT_EQ(Menu.ZpMenuStyler()->MainMenu(), nullptr);

    TMenuItem *Title = Menu.ItemFastAddTitle(QStringLiteral("Sloupec"));
    EXPECT_EQ(Title->Caption(), QStringLiteral("*Sloupec"));
    EXPECT_EQ(Title->Tag(), -1);
    EXPECT_EQ(Title->ImageIndex(), -1);
    EXPECT_TRUE(Title->Enabled());
    EXPECT_EQ(Title->Owner(), &Menu);
    TMenuItem *Copy = Menu.ItemFastAdd(QStringLiteral("Kopírovat"), 355);
    Menu.ItemFastAddSeparator();
    TMenuItem *First = Menu.ItemFastInsert(0, QStringLiteral("Obnovit"), 12);
    TMenuItem *Top = Menu.ItemFastInsertTitle(0, QStringLiteral("Tabulka"));
    const std::vector<std::pair<QString, int>> Want = {{"*Tabulka", -1}, {"Obnovit", 12}, {"*Sloupec", -1},
        {"Kopírovat", 355}, {"-", -1}};
    ASSERT_EQ(Menu.Items()->Count(), int(Want.size()));
    for (int i = 0; i < Menu.Items()->Count(); ++i) {
        EXPECT_EQ(Menu.Items()->Items(i)->Caption(), Want[size_t(i)].first);
        EXPECT_EQ(Menu.Items()->Items(i)->ImageIndex(), Want[size_t(i)].second);
    }
    EXPECT_EQ(Top->Tag(), -1);
    EXPECT_EQ(First->Tag(), 0);
    EXPECT_EQ(Copy->MenuIndex(), 3);
    EXPECT_THROW(Menu.ItemFastInsert(9, QStringLiteral("x"), -1), EListError);
    EXPECT_EQ(Menu.Items()->Count(), 5);
    Menu.Clear();
    EXPECT_EQ(Menu.Items()->Count(), 0);
    EXPECT_EQ(Menu.ComponentCount(), 0);

    Menu.ScaleBy(144, 96);
    EXPECT_EQ(Menu.ItemHeight(), 30);
    Menu.ScaleBy(1, 0);
    EXPECT_EQ(Menu.ItemHeight(), 30);
}

// Records where it is asked to pop up, then shows itself there.
class TRecordingPopupMenu : public TZpPopupMenu
{
public:
    using TZpPopupMenu::TZpPopupMenu;
    void Popup(int X, int Y) override
    {
        Asked.emplace_back(X, Y);
        TZpPopupMenu::Popup(X, Y);
    }
    std::vector<TPoint> Asked;
};

TEST_F(ZpMenuPainter, PopupRemembersItsPointAndDrawsItemsAddedSince)
{
    TRecordingPopupMenu Menu(nullptr);
    TMenuItem *Late = Menu.ItemFastAdd(QStringLiteral("Přidaná později"), 5);
    EXPECT_FALSE(Late->OnMeasureItem);
    EXPECT_EQ(Menu.LastPopupPos(), TPoint(0, 0));
    std::vector<QPoint> Shown;
    const auto CloseWhenOpen = [&] {
        QTimer::singleShot(0, [&] {
            ASSERT_NE(Menu.OpenMenu(), nullptr);
            Shown.push_back(Menu.OpenMenu()->pos());
            Menu.OpenMenu()->close();
        });
    };
    CloseWhenOpen();
    Menu.PopupOnLastPosition();
    CloseWhenOpen();
    Menu.Popup(30, 40);
    EXPECT_EQ(Menu.LastPopupPos(), TPoint(30, 40));
    CloseWhenOpen();
    Menu.PopupOnLastPosition();
    EXPECT_EQ(Menu.Asked, (std::vector<TPoint>{TPoint(0, 0), TPoint(30, 40), TPoint(30, 40)}));
    // (The offscreen window system moves a first window at (0, 0) two pixels in.)
    ASSERT_EQ(Shown.size(), 3u);
    EXPECT_LE(Shown[0].manhattanLength(), 4);
    EXPECT_EQ(Shown[1], QPoint(30, 40));
    EXPECT_EQ(Shown[2], QPoint(30, 40));
    EXPECT_TRUE(Late->OnMeasureItem);
    EXPECT_TRUE(Late->OnAdvancedDrawItem);
}

TEST_F(ZpMenuPainter, ItemHeightsAsLaidOut)
{
    TZpPopupMenu Menu(nullptr);
    TMenuItem *Title = Menu.ItemFastAddTitle(QStringLiteral("Sloupec"));
    Menu.ItemFastAddSeparator();
    TMenuItem *Plain = Menu.ItemFastAdd(QStringLiteral("Kopírovat"), 355);
    Menu.SetItemHeight(17);
    // Without a main form the stored height answers.
    EXPECT_EQ(Menu.GetItemHeight(Plain), 17);
    std::unique_ptr<TForm> Form(NewForm<TForm>(nullptr));
    GuiApplication()->SetMainForm(Form.get());
    EXPECT_EQ(Menu.GetItemHeight(Plain), 20);
    EXPECT_EQ(Menu.GetItemHeight(Menu.Items()->Items(1)), 6);
    TBitmap B(1, 1);
    int W = 0, H = 0;
    Menu.ZpMenuStyler()->DoMeasureMenuItem(Title, B.Canvas(), W, H);
    EXPECT_EQ(Menu.GetItemHeight(Title), H);
    Plain->SetVisible(false);
    EXPECT_EQ(Menu.GetItemHeight(Plain), 17);
    GuiApplication()->SetMainForm(nullptr);
}

TEST_F(ZpMenuPainter, TheMenuWindowShowsThePaintersLook)
{
    TZpPopupMenu Menu(nullptr);
    Menu.ItemFastAddTitle(QStringLiteral("Sloupec"));
    TMenuItem *Copy = Menu.ItemFastAdd(QStringLiteral("Kopírovat"), 355);
    Menu.ItemFastAddSeparator();
    TMenuItem *Off = Menu.ItemFastAdd(QStringLiteral("Vložit"), 356);
    Off->SetEnabled(false);
    Menu.RefreshMenu();
    std::unique_ptr<QMenu> W = Menu.CreateMenuWindow();
    W->resize(W->sizeHint());
    QAction *CopyAction = W->actions().at(Copy->MenuIndex());
    W->setActiveAction(CopyAction);
    const QImage Img = W->grab().toImage();
    const QRect C = W->actionGeometry(CopyAction);
    EXPECT_EQ(C.height(), 20);
    EXPECT_EQ(W->actionGeometry(W->actions().at(2)).height(), 6);
    EXPECT_EQ(PixelAt(Img, C.center().x(), C.top()), ColorDark(TColor(0xFBD69A), 20));
    EXPECT_EQ(Img.pixel(C.left() + 4 + 8, C.top() + 4), PlaceholderColor(355));
    const QRect T = W->actionGeometry(W->actions().at(0));
    EXPECT_EQ(PixelAt(Img, T.left() + 2, T.top() + T.height() - 1 - T.height() / 2), TColor(0x8D4C20));
    // The margin around the items in the menu's background.
    EXPECT_EQ(PixelAt(Img, 1, Img.height() / 2), TColor(0xF0F0F0));
}

} // namespace

namespace {

// A menu opened from a control is measured and drawn at the control's DPI, whatever the screen's:
// the metrics, the core font and the icons follow the control that owns the menu.
TEST_F(ZpMenuPainter, MenusFollowTheDPIOfTheControlThatOpensThem)
{
    struct Case
    {
        int Screen, Control;
    } Cases[] = {{96, 144}, {144, 96}, {96, 96}};
    for (const Case &C : Cases) {
        Fresh(C.Screen);
        std::unique_ptr<BaseTest::TTestZpForm> Form = BaseTest::ShownForm(200, 100, C.Control);
        TControl *Owner = Form.get();
        TZpPopupMenu Menu(Owner);
        TMenuItem *Line = Menu.ItemFastAdd(QStringLiteral("-"), -1);
        TMenuItem *Plain = Menu.ItemFastAdd(QStringLiteral("Otevřít"), -1);
        TBitmap B(1, 1);
        int W = 0, H = 0;
        Menu.ZpMenuStyler()->DoMeasureMenuItem(Line, B.Canvas(), W, H);
        const auto Px = [&](int V) { return MulDiv(V, C.Control, 96); };
        EXPECT_EQ(H, Px(6)) << C.Screen << "/" << C.Control;
        Menu.ZpMenuStyler()->DoMeasureMenuItem(Plain, B.Canvas(), W, H);
        EXPECT_EQ(H, Px(2) + Px(16) + Px(2)) << C.Screen << "/" << C.Control;
        // The caption in the control's core font.
        TBitmap T(1, 1);
        GetZpCore()->GetDPIInfoForDPI(C.Control)->SetFontToCoreFont(T.Canvas()->Font());
        TRect R = Rect(0, 0, 20, 20);
        TextRect(Owner, T.Canvas(), R, QStringLiteral("Otevřít"), TTextFormat{tfLeft, tfSingleLine, tfCalcRect}, true);
        EXPECT_EQ(W, Px(4) + Px(8) + Px(16) + Px(16) + R.Width()) << C.Screen << "/" << C.Control;
        EXPECT_EQ(Menu.ZpMenuStyler()->DPISource(), Owner);
    }
    // A menu without a control among its owners keeps the screen's DPI, also when a control
    // popped it up.
    TZpPopupMenu Free(nullptr);
    std::unique_ptr<BaseTest::TTestZpForm> Form = BaseTest::ShownForm(200, 100, 144);
    Free.SetPopupComponent(Form.get());
    EXPECT_EQ(Free.ZpMenuStyler()->DPISource(), Free.ZpMenuStyler());
}

} // namespace
