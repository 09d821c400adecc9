// The toolbar and caption bar's state, the tab that follows a deleted one, the registry of modal
// dialogs with its closing calls, the application's activation notices to the modules, and the
// hint line.
#include "DemoWindow.h"
#include "MainWindowTestSupport.h"

#include "fixtures/IconTable.h"

#include "package/controls/ZpEdit.h"
#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpLabel.h"
#include "package/tabs/ZpTaskBar.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpForm.h"
#include "package/visual/ZpWinControl.h"
#include "platform/AppEvents.h"
#include "platform/Menus.h"
#include "program/startup/uGlobal.h"

#include <QFile>
#include <QImage>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include <gtest/gtest.h>

namespace {

TEST(MainToolbar, ButtonsFollowTheActiveModulesState)
{
    TMainWindowScope Scope;
    TFormMainZephro &W = *Scope.Window;
    W.UpdateButtons();
    EXPECT_FALSE(W.PanelDockFrameName->Visible());
    EXPECT_FALSE(W.ZpImBtnDockFrameClose->Enabled());
    EXPECT_FALSE(W.ZpImBtnDBRefresh->Enabled());

    TCountingModule List(W, QStringLiteral("exA.so"));
    List.Rec.Frame->SetStateButton(TSetOfExStateButton{esbRefresh, esbExport, esbNext});
    List.Rec.Frame->SetDescription(QStringLiteral("Seznam osob"));
    List.Rec.Frame->SetCaption(QStringLiteral("Seznam"));
    List.Rec.ImageIndex = 169;
    W.UpdateButtons();
    EXPECT_TRUE(W.PanelDockFrameName->Visible());
    EXPECT_TRUE(W.ZpImBtnDockFrameClose->Enabled());
    struct TCase
    {
        TZpImBtn *Button;
        bool Enabled;
    } const Cases[] = {{W.ZpImBtnDBRefresh, true}, {W.ZpImBtnDBExport, true}, {W.ZpImBtnDBNext, true},
                       {W.ZpImBtnDBSave, false},   {W.ZpImBtnDBDelete, false}, {W.ZpImBtnDBPrint, false}};
    for (const TCase &C : Cases)
        EXPECT_EQ(C.Button->Enabled(), C.Enabled) << C.Button->Name().toStdString();
    EXPECT_EQ(W.PanelDockFrameName->Caption(),
              QStringLiteral(" <ico src=\"idx:169\"> <font size=\"5\">Seznam osob"));
    EXPECT_EQ(W.PanelDockFrameName->Hint(), QStringLiteral("Seznam"));
    W.ListModule.clear();
}

// The luminance contrast of two colours (1 to 21), as readability guidelines measure it.
double Contrast(QRgb A, QRgb B)
{
    auto Luminance = [](QRgb C) {
        auto Channel = [](int V) {
            const double S = V / 255.0;
            return S <= 0.03928 ? S / 12.92 : std::pow((S + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * Channel(qRed(C)) + 0.7152 * Channel(qGreen(C)) + 0.0722 * Channel(qBlue(C));
    };
    const double L1 = Luminance(A), L2 = Luminance(B);
    return (std::max(L1, L2) + 0.05) / (std::min(L1, L2) + 0.05);
}

// A module that takes no tested identity shows the name struck through, readable on the toolbar.
TEST(MainToolbar, TheStruckTestedNameIsReadable)
{
    TDemoWindow D(false);
    D.W->SetClientWidth(D.W->GetDPIpix(1100));
    D.Host(QStringLiteral("exLogin"), QStringLiteral("Přihlášení"), 11);
    UserDataID = QStringLiteral("1");
    UserDataLogin = QStringLiteral("svobodova");
    UserDataName = QStringLiteral("Jana Svobodová");
    UserDataTS = Now();
    D.W->ZpPanelVictim->SetVisible(true);
    D.W->Show();
    D.W->ApplicatinTitle();
    ASSERT_TRUE(D.W->ZpPanelVictim->Caption().contains(QStringLiteral("<s>Jana Svobodová</s>")))
        << D.W->ZpPanelVictim->Caption().toStdString();
    D.W->Repaint();
    const QImage Whole = BaseTest::Grab(D.W.get());
    const QPoint At = D.W->ZpPanelVictim->mapTo(D.W.get(), QPoint(0, 0));
    const QImage Panel = Whole.copy(QRect(At, D.W->ZpPanelVictim->size())).convertToFormat(QImage::Format_RGB32);
    // The background is the panel's most frequent colour; the text's strongest pixel must stand out.
    std::map<QRgb, int> Counts;
    for (int Y = 0; Y < Panel.height(); ++Y)
        for (int X = 0; X < Panel.width(); ++X)
            ++Counts[Panel.pixel(X, Y)];
    const QRgb Background =
        std::max_element(Counts.begin(), Counts.end(), [](auto &A, auto &B) { return A.second < B.second; })->first;
    double Best = 1;
    for (const auto &[Colour, N] : Counts)
        Best = std::max(Best, Contrast(Colour, Background));
    EXPECT_GE(Best, 4.5) << "background " << std::hex << Background;
    uGlobalFinalization();
}

// However narrow the window, no toolbar button lies under the indicator panels: those that do not
// fit leave the row, in their order from its end, and the "more" button at the row's end offers
// them; choosing one presses it. A wide window shows every button and no "more" button.
TEST(MainToolbar, ButtonsThatDoNotFitGoIntoTheMoreMenu)
{
    TDemoWindow D(true);
    TFormMainZephro &W = *D.W;
    W.PanelTest->SetVisible(true);
    W.ZpPanelRO->SetVisible(true);
    W.Show();
    TMainToolbarPanel *Bar = W.PanelTopIcons;
    for (const int Width : {1400, 760, 520, 300}) {
        SCOPED_TRACE(Width);
        W.SetClientWidth(W.GetDPIpix(Width));
        Application->ProcessMessages();
        const int Limit = std::min(W.PanelTest->Left(), W.ZpPanelRO->Left());
        std::vector<TZpImBtn *> Row; // the visible toolbar buttons in their order
        for (int i = 0; i < Bar->ControlCount(); ++i)
            if (auto *B = dynamic_cast<TZpImBtn *>(Bar->Controls(i)); B && B != Bar->MoreButton() && B->Visible())
                Row.push_back(B);
        std::stable_sort(Row.begin(), Row.end(), [](TZpImBtn *A, TZpImBtn *B) { return A->Left() < B->Left(); });
        ASSERT_FALSE(Row.empty());
        const std::vector<TZpImBtn *> &Out = Bar->Overflow();
        EXPECT_EQ(Bar->MoreButton()->Visible(), !Out.empty());
        // The ones left out are the row's last, in order, and lie past the panel's edge.
        ASSERT_LE(Out.size(), Row.size());
        EXPECT_TRUE(std::equal(Out.begin(), Out.end(), Row.end() - std::ptrdiff_t(Out.size())));
        // Wholly out of sight: no sliver of one shows in the panel's border beside the indicators.
        for (TZpImBtn *B : Out) {
            EXPECT_GE(B->Left(), Bar->ClientWidth()) << B->Name().toStdString();
            EXPECT_GE(B->QWidget::geometry().left(), Bar->QWidget::width()) << B->Name().toStdString();
        }
        for (auto It = Row.begin(); It != Row.end() - std::ptrdiff_t(Out.size()); ++It)
            EXPECT_LE((*It)->Left() + (*It)->Width(), Bar->MoreButton()->Visible() ? Bar->MoreButton()->Left() : Limit)
                << (*It)->Name().toStdString();
        if (Width >= 520) {
            EXPECT_LT(Out.size(), Row.size());
        }
        // (Below 520 even the quick-start edit, which cannot go into a menu, does not fit.)
        if (Width >= 520) {
            EXPECT_LE(Bar->MoreButton()->Left() + Bar->MoreButton()->Width(), Limit);
        } else {
            EXPECT_EQ(Out.size(), Row.size());
        }
        EXPECT_EQ(Out.empty(), Width == 1400);
        // The menu: one item per button left out, its hint, enabled as the button is.
        Bar->FillMoreMenu();
        ASSERT_EQ(Bar->MoreMenu()->Items()->Count(), int(Out.size()));
        for (size_t i = 0; i < Out.size(); ++i) {
            TMenuItem *Item = Bar->MoreMenu()->Items()->Items(int(i));
            EXPECT_EQ(Item->Caption(), Out[i]->Hint());
            EXPECT_EQ(Item->Enabled(), Out[i]->Enabled());
            EXPECT_EQ(Item->ImageIndex(), Out[i]->ImageIndex());
        }
    }
    // Choosing an item presses its button.
    ASSERT_FALSE(Bar->Overflow().empty());
    TZpImBtn *Last = Bar->Overflow().back();
    Last->SetEnabled(true);
    int Pressed = 0;
    Last->OnPress = [&Pressed](TObject *) { ++Pressed; };
    Bar->FillMoreMenu();
    Bar->MoreMenu()->Items()->Items(Bar->MoreMenu()->Items()->Count() - 1)->Click();
    EXPECT_EQ(Pressed, 1);
    // Wide again: every button back in the row, none past its edge, in the order of a row that
    // never overflowed, also for a button shown only while some were out of it.
    auto Order = [Bar] {
        std::vector<TControl *> Row;
        for (int i = 0; i < Bar->ControlCount(); ++i)
            if (TControl *C = Bar->Controls(i); C != Bar->MoreButton() && C->Visible() && C->Align() == alLeft)
                Row.push_back(C);
        std::stable_sort(Row.begin(), Row.end(), [](TControl *A, TControl *B) { return A->Left() < B->Left(); });
        return Row;
    };
    W.ZpImBtnDebug->SetVisible(false);
    W.SetClientWidth(W.GetDPIpix(1400));
    Application->ProcessMessages();
    W.ZpImBtnDebug->SetVisible(true);
    Application->ProcessMessages();
    const std::vector<TControl *> Wide = Order();
    W.ZpImBtnDebug->SetVisible(false);
    W.SetClientWidth(W.GetDPIpix(520));
    Application->ProcessMessages();
    W.ZpImBtnDebug->SetVisible(true);
    W.SetClientWidth(W.GetDPIpix(1400));
    Application->ProcessMessages();
    EXPECT_TRUE(Bar->Overflow().empty());
    EXPECT_EQ(Order(), Wide);
    EXPECT_LT(Last->Left() + Last->Width(), W.PanelTest->Left());
    uGlobalFinalization();
}

// However narrow the window, at any DPI, the "more" button lies in the toolbar's own room, left of
// the indicator panels and on top of whatever it overlaps: a press at its middle reaches it.
TEST(MainToolbar, TheMoreButtonStaysWithinReachAtEveryDpi)
{
    for (const int DPI : {96, 144}) {
        SCOPED_TRACE(DPI);
        TZpDPIInfo::OverrideSystemFontAndDPI(DPI, QStringLiteral("DejaVu Sans"), 9.0);
        FreeZpCore();
        Screen->OverridePixelsPerInch(DPI);
        {
            TDemoWindow D(true);
            TFormMainZephro &W = *D.W;
            W.PanelTest->SetVisible(true);
            W.ZpPanelRO->SetVisible(true);
            W.ShowSearchEdit();
            W.Show();
            TMainToolbarPanel *Bar = W.PanelTopIcons;
            // Widths in the screen's pixels, as a window manager gives them.
            for (const int Width : {900, 700, 560, 420}) {
                SCOPED_TRACE(Width);
                W.SetClientWidth(Width);
                Application->ProcessMessages();
                if (Bar->Overflow().empty())
                    continue;
                TZpImBtn *More = Bar->MoreButton();
                ASSERT_TRUE(More->Visible());
                const int Limit = std::min(W.PanelTest->Left(), W.ZpPanelRO->Left());
                EXPECT_GE(More->Left(), 0);
                EXPECT_LE(More->Left() + More->Width(), std::max(Limit, More->Width()));
                const TPoint Middle(More->Left() + More->Width() / 2, More->Top() + More->Height() / 2);
                EXPECT_EQ(Bar->ControlAtPos(Middle, true, true), static_cast<TControl *>(More));
                // The quick-start edit gives way to it, down to its label and a short box: while it
                // can, it ends before the more button (neither its label nor its box under it).
                TZpEdit &Edit = *W.ZpEditNewSearch;
                EXPECT_GE(Edit.Width(), Bar->ShrinkableMinWidth());
                if (Edit.Width() > Bar->ShrinkableMinWidth()) {
                    EXPECT_LE(Edit.Left() + Edit.Width() + Edit.Margins()->Right(), More->Left());
                }
            }
            // A narrow window at 144 DPI has buttons in the menu.
            if (DPI == 144) {
                EXPECT_FALSE(Bar->Overflow().empty());
            }
            // Wide again, the edit has its own width.
            W.SetClientWidth(W.GetDPIpix(1600));
            Application->ProcessMessages();
            EXPECT_EQ(W.ZpEditNewSearch->Width(), W.GetDPIpix(300));
        }
        uGlobalFinalization();
        Screen->OverridePixelsPerInch(0);
        TZpDPIInfo::OverrideSystemFontAndDPI(96, QStringLiteral("DejaVu Sans"), 9.0);
        FreeZpCore();
    }
}

// The module-menu button keeps its place at the tab row's left end, as tall as the row, with
// module tabs open or none; the tabs begin right of it.
TEST(MainToolbar, TheModuleMenuButtonStandsLeftOfTheTabs)
{
    for (const bool Modules : {false, true}) {
        SCOPED_TRACE(Modules);
        TDemoWindow D(Modules);
        TFormMainZephro &W = *D.W;
        W.Show();
        Application->ProcessMessages();
        EXPECT_EQ(W.CoolTabsDoc->Tabs()->Count(), Modules ? 2 : 0);
        ASSERT_TRUE(W.ZpImBtnIS->Visible());
        EXPECT_EQ(W.ZpImBtnIS->Left(), 0);
        EXPECT_EQ(W.ZpImBtnIS->Top(), 0);
        EXPECT_EQ(W.ZpImBtnIS->Height(), W.TabRowHeight() + 2);
        EXPECT_GE(W.ZpImBtnIS->Height(), W.GetDPIpix(20));
        EXPECT_EQ(W.CoolTabsDoc->Left(), W.ZpImBtnIS->Width());
        EXPECT_EQ(W.CoolTabsDoc->Left() + W.CoolTabsDoc->Width(), W.PanelISDoc->ClientWidth());
        EXPECT_EQ(W.PanelStatus->Left() + W.PanelStatus->Width(), W.PanelISDoc->ClientWidth());
        uGlobalFinalization();
    }
}

// Deleting the selected tab: a module number in GotoModIndex picks that module's tab; -2 (no
// target given) keeps the tab strip's own choice.
TEST(MainToolbar, TheTabAfterADeletedOne)
{
    TMainWindowScope Scope;
    TFormMainZephro &W = *Scope.Window;
    TCountingModule A(W, QStringLiteral("exA.so")), B(W, QStringLiteral("exB.so")), C(W, QStringLiteral("exC.so"));
    int Index = 0;
    for (TCountingModule *M : {&A, &B, &C}) {
        M->Rec.Tabc = W.CoolTabsDoc->Tabs()->Items(Index++);
        M->Rec.MID = 100 + Index;
    }
    W.CoolTabsDoc->SetSelTabIndexWithNoEvent(1);
    // A number that is no module's is taken as a tab index; the deleted tab's own module is no
    // target.
    struct TCase
    {
        std::int32_t Goto;
        int Want;
    } const Cases[] = {{-2, 2}, {101, 0}, {103, 2}, {102, 2}, {1, 1}, {7, 2}};
    for (const TCase &Case : Cases) {
        W.GotoModIndex = Case.Goto;
        int New = 2;
        W.CoolTabsDocDeleteSelectedPage(W.CoolTabsDoc, 1, New);
        EXPECT_EQ(New, Case.Want) << Case.Goto;
    }
    W.ListModule.clear();
}

// Modal dialogs are registered while shown; CloseAllDialog closes them innermost first, each with
// the "close" result, and the registry is empty again.
TEST(MainToolbar, ModalDialogsRegisterAndCloseInnermostFirst)
{
    TMainWindowScope Scope;
    TFormMainZephro &W = *Scope.Window;
    TZpForm Outer(nullptr), Inner(nullptr);
    std::vector<TZpForm *> SeenInside;
    int InnerResult = -1;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] {
            SeenInside = W.OpenedForms;
            W.CloseAllDialog();
        });
        InnerResult = Inner.ShowModal();
    });
    const int OuterResult = Outer.ShowModal();
    EXPECT_EQ(SeenInside, (std::vector<TZpForm *>{&Outer, &Inner}));
    EXPECT_EQ(InnerResult, mrClose);
    EXPECT_EQ(OuterResult, mrClose);
    EXPECT_TRUE(W.OpenedForms.empty());
}

TEST(MainToolbar, ActivationReachesEveryModule)
{
    TMainWindowScope Scope;
    TFormMainZephro &W = *Scope.Window;
    TCountingModule A(W, QStringLiteral("exA.so")), B(W, QStringLiteral("exB.so"));
    ApplicationStateChanged(false);
    A.Events.clear();
    B.Events.clear();
    ApplicationStateChanged(true);
    ApplicationStateChanged(true);
    ApplicationStateChanged(false);
    const QStringList Want{QString::number(mtAppActivated), QString::number(mtAppDeactivated)};
    EXPECT_EQ(A.Events, Want);
    EXPECT_EQ(B.Events, Want);
    W.ListModule.clear();
}

TEST(MainToolbar, HintLineShowsTheHintWithItsIcon)
{
    TMainWindowScope Scope;
    TFormMainZephro &W = *Scope.Window;
    const QString Icon = QStringLiteral("<ICO SRC=\"idx:129\"> ");
    const struct
    {
        QString Hint, Caption;
    } Cases[] = {
        {QStringLiteral("Tisk (CTRL+P)"), Icon + QStringLiteral("Tisk (CTRL+P)")},
        // A package control's hint (a grid's filter cell) names the control first: not shown.
        {ZpHintPrefix(0x16) + QStringLiteral("Příjmení filtr vypnut"), Icon + QStringLiteral("Příjmení filtr vypnut")},
        {ZpHintPrefix(7), QString()},
        // What only looks like the name of a control is the text itself.
        {QChar(u'\x01') + QStringLiteral("00000000000000GGtext"), Icon + QChar(u'\x01') + QStringLiteral("00000000000000GGtext")},
        {QChar(u'\x01') + QStringLiteral("12"), Icon + QChar(u'\x01') + QStringLiteral("12")},
        {QString(), QString()},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Hint.toStdString());
        W.ZpHintPanelChange(C.Hint);
        EXPECT_EQ(W.ZpHintPanel->Caption(), C.Caption);
    }
}

// Each button of the toolbar, the module's caption bar and the module menu's bar shows a picture
// of the icon table, and buttons of one bar that do different jobs look different (two names of
// the table can draw the same picture, so the strip's pixels are compared).
TEST(MainToolbar, EveryButtonOfABarShowsAPictureOfItsOwn)
{
    TMainWindowScope Scope;
    TFormMainZephro &W = *Scope.Window;
    const std::set<int> Named = zptest::IconTableIndexes();
    ASSERT_GT(Named.size(), 100u);
    const QImage Strip = zptest::IconStrip16();
    ASSERT_FALSE(Strip.isNull());
    const auto Cell = [&](int Index) { return zptest::IconCell16(Strip, Index); };
    const std::pair<const char *, TWinControl *> Bars[] = {
        {"toolbar", W.PanelTopIcons}, {"caption bar", W.PanelDockFrameName}, {"module menu", W.PanelLeftButtons}};
    for (const auto &[Name, Bar] : Bars) {
        SCOPED_TRACE(Name);
        ASSERT_TRUE(Bar);
        std::map<QByteArray, TZpImBtn *> ButtonOfPicture;
        int Buttons = 0;
        for (int i = 0; i < Bar->ControlCount(); ++i) {
            auto *B = dynamic_cast<TZpImBtn *>(Bar->Controls(i));
            if (!B || B->ImageIndex() < 0)
                continue;
            ++Buttons;
            const std::string Button = B->Name().toStdString();
            EXPECT_TRUE(Named.count(B->ImageIndex())) << Button << ": no picture for " << B->ImageIndex();
            const auto [Seen, New] = ButtonOfPicture.emplace(Cell(B->ImageIndex()), B);
            EXPECT_TRUE(New || Seen->second->Hint() == B->Hint())
                << Button << " (\"" << B->Hint().toStdString() << "\", " << B->ImageIndex() << ") looks like "
                << Seen->second->Name().toStdString() << " (\"" << Seen->second->Hint().toStdString() << "\", "
                << Seen->second->ImageIndex() << ")";
        }
        EXPECT_GE(Buttons, 2);
    }
}

} // namespace
