// The status window: the stack of nested statuses, its errors, the layout by kind, the show delay
// on the manual clock, the modal work and the cancel button.
#include "DialogPartsTestSupport.h"
#include "VisualTestCore.h"

#include "fixtures/Waiting.h"
#include "package/foundation/ZpTimer.h"
#include "package/visual/ZpDlgStatus.h"
#include "package/visual/ZpPanel.h"
#include "platform/Application.h"
#include "platform/Threads.h"

#include <gtest/gtest.h>

using namespace DialogPartsTest;

namespace {

// Drives a status window through its caller's interface and checks the window after each step. A
// show puts an entry on a stack, a change acts on the current entry, and Hide takes one entry off,
// bringing back the one below or dropping the window when none is left. The delay test replaces
// the clock, so time moves only when the test advances it while messages are pumped. Modal shows
// run the work callback before they return, yet their entry still needs its own Hide.
class ZpDlgStatusTest : public ::testing::Test
{
protected:
    void SetUp() override { VisualTest::PinFontAndFreshCore(); }

    // Runs the application's messages while waiting, since a delayed show needs the message loop
    // to turn before it can take effect. The result says whether the condition came true, so
    // callers must assert it.
    static bool PumpUntil(const std::function<bool()> &Done)
    {
        return zptest::WaitUntil(Done, [] { Application->ProcessMessages(); });
    }

    DialogPartsScope Parts;
};

TEST_F(ZpDlgStatusTest, NestedShowsComeBackAndAnEmptyStackRefuses)
{
    TZpDlgStatus S;
    EXPECT_EQ(S.ProgressValue(), 0);
    EXPECT_FALSE(S.CancelButtonPressed());
    S.ShowInfo(false, QStringLiteral("Načítání"), QStringLiteral("Studenti 1. ročníku"));
    ASSERT_NE(S.Dlg(), nullptr);
    EXPECT_TRUE(S.Dlg()->Visible());
    // Stored with the outer entry; the nested show has its own range of 0 to 10, and 40 has to
    // outlive it.
    S.SetProgress(40);
    S.ShowSimpleProgres(true, QStringLiteral("Export"), 0, 10);
    EXPECT_EQ(S.Dlg()->HeaderPanel()->Caption(), QStringLiteral("Export"));
    EXPECT_FALSE(S.Dlg()->InfoLabel()->Control()->Visible());
    EXPECT_FALSE(S.Dlg()->CancelBtn()->Control()->Visible()) << "the cancel button keeps the first show's choice";
    S.SetProgress(7);
    EXPECT_EQ(S.ProgressValue(), 7);

    S.Hide();
    ASSERT_NE(S.Dlg(), nullptr);
    EXPECT_EQ(S.StackCount(), 1);
    EXPECT_EQ(S.Dlg()->HeaderPanel()->Caption(), QStringLiteral("Načítání"));
    EXPECT_EQ(S.Dlg()->InfoLabel()->Caption(), QStringLiteral("Studenti 1. ročníku"));
    EXPECT_TRUE(S.Dlg()->InfoLabel()->Control()->Visible());
    EXPECT_EQ(S.ProgressValue(), 40) << "the entry's saved value comes back";
    EXPECT_TRUE(S.Dlg()->Visible());

    // The last entry goes, and the window with it: Dlg() turns null and the progress reads 0
    // again, as before the first show.
    S.Hide();
    EXPECT_EQ(S.Dlg(), nullptr);
    EXPECT_EQ(S.ProgressValue(), 0);
    try {
        S.Hide();
        FAIL() << "a third Hide must raise";
    } catch (const EZpDlgStatus &E) {
        EXPECT_EQ(E.Message, QString::fromUtf16(u"TDialogStatus - Není co skrývat!"));
    }
    // Each change is wrapped on its own, so the exception from one does not keep the others from
    // being tried.
    for (auto Change : {std::function<void()>([&] { S.SetProgress(1); }), std::function<void()>([&] { S.SetText("x"); }),
                        std::function<void()>([&] { S.SetInfo("x", 1); })}) {
        try {
            Change();
            FAIL() << "a change without a status must raise";
        } catch (const EZpDlgStatus &E) {
            EXPECT_EQ(E.Message, QStringLiteral("TDialogStatus - neexistuje!"));
        }
    }
    S.HideIfCan(); // nothing to hide, nothing raised
}

TEST_F(ZpDlgStatusTest, HeightsAndPartsByKind)
{
    // Height is the client height at 96 DPI; Label and Bar tell which optional parts that kind of
    // show makes visible.
    struct Case
    {
        std::function<void(TZpDlgStatus &)> Show;
        int Height;
        bool Label, Bar;
    } Cases[] = {
        {[](TZpDlgStatus &S) { S.ShowSuperSimple(false, "A"); }, 32, false, false},
        {[](TZpDlgStatus &S) { S.ShowInfo(false, "A", "B"); }, 64, true, false},
        {[](TZpDlgStatus &S) { S.ShowSimpleProgres(false, "A", 0, 5); }, 61, false, true},
        {[](TZpDlgStatus &S) { S.ShowProgres(false, "A", "B", 0, 5); }, 88, true, true},
    };
    for (int DPI : {96, 144}) {
        Screen->OverridePixelsPerInch(DPI);
        for (const auto &C : Cases) {
            TZpDlgStatus S;
            C.Show(S);
            // Adding 48 before dividing by 96 rounds to the nearest pixel. At 144 DPI the height
            // 61 gives (8784 + 48) / 96 = 92 where the exact value is 91.5, and the width 297
            // gives 446.
            EXPECT_EQ(S.Dlg()->ClientHeight(), (C.Height * DPI + 48) / 96) << C.Height << " at " << DPI;
            EXPECT_EQ(S.Dlg()->ClientWidth(), (297 * DPI + 48) / 96);
            EXPECT_EQ(S.Dlg()->InfoLabel()->Control()->Visible(), C.Label);
            EXPECT_EQ(S.Dlg()->ProgressBar()->Control()->Visible(), C.Bar);
            EXPECT_EQ(S.Dlg()->Tag(), -1) << "never recoloured";
            S.Hide();
        }
    }
    // Screen is shared with other tests, so the DPI override must not outlast this one.
    Screen->OverridePixelsPerInch(0);
}

TEST_F(ZpDlgStatusTest, ShowDelayOnTheManualClock)
{
    TManualClock Clock;
    // The clock and its guard are declared before S, so S is destroyed first, while the manual
    // clock is still in place.
    TClockGuard Guard{Clock};
    TZpDlgStatus S;
    S.SetShowDelay(-5);
    EXPECT_EQ(S.ShowDelay(), 0);
    S.SetShowDelay(500);

    // Hidden again within the delay: the window never shows.
    std::uint64_t Begun = Clock.WaitsBegun();
    S.ShowInfo(false, QStringLiteral("Rychlá práce"), QString());
    ASSERT_NE(S.Dlg(), nullptr);
    EXPECT_EQ(S.Dlg()->Timer()->Interval(), 500u);
    // The timer has to be waiting on the clock before time moves; an advance made earlier would
    // not count towards its 500.
    ASSERT_TRUE(PumpUntil([&] { return Clock.WaitsBegun() > Begun; }));
    // One short of the 500 delay. The rounds of message pumping that follow give a show that came
    // too early the chance to appear.
    Clock.Advance(499);
    for (int I = 0; I < 20; ++I)
        Application->ProcessMessages();
    EXPECT_FALSE(S.Dlg()->Visible());
    S.Hide();
    EXPECT_EQ(S.Dlg(), nullptr);
    // Time passes the old deadline after the status is gone, so a timer left running would get its
    // chance to fire here.
    Clock.Advance(1000);
    Application->ProcessMessages();

    // Left standing, it shows once the delay has passed (the first show is delayed too).
    Begun = Clock.WaitsBegun();
    S.ShowInfo(false, QStringLiteral("Dlouhá práce"), QString());
    ASSERT_TRUE(PumpUntil([&] { return Clock.WaitsBegun() > Begun; }));
    EXPECT_FALSE(S.Dlg()->Visible());
    Clock.Advance(500);
    EXPECT_TRUE(PumpUntil([&] { return S.Dlg()->Visible(); }));
    EXPECT_FALSE(S.Dlg()->Timer()->Enabled());
    S.Hide();
}

TEST_F(ZpDlgStatusTest, ModalWorkRunsInsideTheShowAndTheWindowClosesEvenWhenItRaises)
{
    TZpDlgStatus S;
    int Runs = 0;
    bool ShownDuringWork = false;
    TObject *Sender = nullptr;
    // The callback captures locals by reference, which is sound because it runs inside the modal
    // show. The progress of 60 it sets is saved with the entry and read back after the nested
    // status.
    S.SetOnDoWork([&](TObject *W) {
        ++Runs;
        Sender = W;
        ShownDuringWork = S.Dlg()->Visible() && S.Dlg()->Working();
        S.SetProgress(60);
    });
    S.ModalShowInfo(false, QStringLiteral("Přepočet"), QStringLiteral("Běží..."));
    EXPECT_EQ(Runs, 1) << "the show returns after the work";
    EXPECT_TRUE(ShownDuringWork);
    EXPECT_EQ(Sender, S.Dlg());
    EXPECT_FALSE(S.Dlg()->Visible());
    EXPECT_FALSE(S.Dlg()->Working());
    EXPECT_EQ(S.StackCount(), 1) << "the entry stays until Hide";

    // A nested status hidden again brings the modal entry back without running its work again.
    S.ShowInfo(false, QStringLiteral("Vnořený"), QString());
    S.Hide();
    EXPECT_EQ(Runs, 1);
    EXPECT_EQ(S.Dlg()->HeaderPanel()->Caption(), QStringLiteral("Přepočet"));
    EXPECT_EQ(S.ProgressValue(), 60);
    S.Hide();

    QString Reported;
    // The error from the work arrives here instead of leaving the modal show. The handler refers
    // to a local string, so it is removed as soon as the show has returned.
    Application->OnException = [&](TObject *, const Exception &E) { Reported = E.Message; };
    S.SetOnDoWork([&](TObject *) { throw Exception(QStringLiteral("Chyba výpočtu")); });
    S.ModalShowProgres(true, QStringLiteral("Přepočet"), QString(), 0, 10);
    Application->OnException = nullptr;
    EXPECT_EQ(Reported, QStringLiteral("Chyba výpočtu"));
    EXPECT_FALSE(S.Dlg()->Visible());
    EXPECT_FALSE(S.Dlg()->Working());
    S.Hide();
}

TEST_F(ZpDlgStatusTest, CancelButtonSetsTheFlagAndTellsTheCaller)
{
    TZpDlgStatus S;
    int Tries = 0;
    S.SetOnTryCancel([&](TObject *) { ++Tries; });
    S.ShowProgres(true, QStringLiteral("Import"), QStringLiteral("Řádek 1"), 0, 100);
    EXPECT_TRUE(S.Dlg()->CancelBtn()->Control()->Visible());
    EXPECT_EQ(S.Dlg()->CancelBtn()->ImageIndex(), 353);
    EXPECT_FALSE(S.CancelButtonPressed());
    // One press does both things: it raises the flag that working code can poll and calls the
    // OnTryCancel handler once.
    S.Dlg()->CancelBtn()->Press();
    EXPECT_TRUE(S.CancelButtonPressed());
    EXPECT_EQ(Tries, 1);
    // A new show clears the flag.
    S.ShowInfo(false, QStringLiteral("Další"), QString());
    EXPECT_FALSE(S.CancelButtonPressed());
    // Two shows stand on the stack, so two Hides are needed to empty it.
    S.Hide();
    S.Hide();
}

TEST_F(ZpDlgStatusTest, StatusDlgIsOneInstance)
{
    EXPECT_EQ(StatusDlg(), StatusDlg());
}

} // namespace
