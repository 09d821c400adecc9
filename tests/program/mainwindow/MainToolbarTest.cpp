// The toolbar and caption bar's state, the tab that follows a deleted one, the registry of modal
// dialogs with its closing calls, the application's activation notices to the modules, and the
// hint line.
#include "DemoWindow.h"
#include "MainWindowTestSupport.h"

#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpLabel.h"
#include "package/tabs/ZpTaskBar.h"
#include "package/visual/ZpForm.h"
#include "package/visual/ZpWinControl.h"
#include "platform/AppEvents.h"
#include "program/startup/uGlobal.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <map>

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

} // namespace
