// The requests of the shell to its main window, against the main-window double: the messages
// with their arguments, the guard while there is no main window, translation with the safe
// formatter, the deferred command queue, language scans, the log time stamp and the unit's start.
#include "fixtures/ZephroHostDouble.h"

#include "package/visual/VisualTestCore.h"
#include "platform/PrintQt.h"

#include "package/visual/ZpForm.h"
#include "package/visual/ZpFrame.h"
#include "platform/Controls.h"
#include "platform/DateUtils.h"
#include "platform/Messages.h"
#include "program/startup/uDef.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

// Google Test builds a new fixture for each test, so Host starts with empty request, command and
// debug lists and the index checks below can count from zero.
class uDefRequestsTest : public ::testing::Test
{
protected:
    void SetUp() override { VisualTest::PinFontAndFreshCore(); }
    // Screen is global and outlives the fixture. Without this reset a test that ends with another
    // cursor would hand it to the next test as its starting cursor.
    void TearDown() override { Screen->SetCursor(crDefault); }
    TZephroHostDouble Host;
};

TEST_F(uDefRequestsTest, BusyAndTickRequestsCarryTheirArguments)
{
    DoStartWorking(crHourGlass);
    DoStopWorking();
    DoStartTick(QStringLiteral("x"), true);
    DoStopTick();
    DoStartTick(QStringLiteral("y"), false);
    DoStopTick();
    // One request per call, in call order: R[0] and R[1] are the busy pair, R[2] to R[5] the two
    // tick pairs. The assertion is fatal because the lines below index into the list.
    ASSERT_EQ(Host.Requests.size(), 6u);
    const auto &R = Host.Requests;
    EXPECT_EQ(R[0].Msg, 0x8019u);
    // The cursor number is negative, so it must be widened as a signed value before it becomes the
    // unsigned WPARAM. Where WPARAM has 64 bits, -11 then has all its upper bits set; a
    // zero-extended 32-bit value would not compare equal.
    EXPECT_EQ(R[0].WParam, WPARAM(LPARAM(-11))) << "the cursor is sign-extended";
    EXPECT_EQ(R[0].LParam, 0);
    EXPECT_EQ(R[1].Msg, 0x801Au);
    EXPECT_EQ(R[1].WParam, 0u);
    EXPECT_EQ(R[2].Msg, 0x801Du);
    // The flag of DoStartTick travels in WParam, true as 1 here and false as 0 in R[4], while the
    // caption travels beside it in Text.
    EXPECT_EQ(R[2].WParam, 1u);
    EXPECT_EQ(R[2].Text, QStringLiteral("x"));
    EXPECT_EQ(R[3].Msg, 0x801Eu);
    EXPECT_EQ(R[4].WParam, 0u);
    EXPECT_EQ(R[4].Text, QStringLiteral("y"));
}

TEST_F(uDefRequestsTest, NestedBusyPeriodsKeepTheHourglassAndRestoreTheFirstCursor)
{
    // A cursor other than the default is set first, so the last check can tell a real restore from
    // a plain reset to crDefault.
    Screen->SetCursor(crIBeam);
    DoStartWorking(crHourGlass);
    EXPECT_EQ(Screen->Cursor(), crHourGlass);
    DoStartWorking(crAppStart);
    EXPECT_EQ(Screen->Cursor(), crHourGlass) << "an outer hourglass stays";
    DoStopWorking();
    EXPECT_EQ(Screen->Cursor(), crHourGlass);
    DoStopWorking();
    EXPECT_EQ(Screen->Cursor(), crIBeam);
    // Two starts and two stops must leave the double's stack empty. A leftover entry would mean
    // that a stop did not take back its start.
    EXPECT_TRUE(Host.CursorStack.empty());
    EXPECT_TRUE(Host.Faults.isEmpty());
}

TEST_F(uDefRequestsTest, TicksNestAndAreWrittenWithTheirElapsedTime)
{
    // Elapsed times come from the manual clock and the time stamp from the frozen Now. That is why
    // the expected lines share one stamp although 1752 ms pass between the first and the last.
    TManualClock Clock;
    TClockGuard ClockGuard(Clock);
    TNowOverride Now(EncodeDateTime(2025, 2, 7, 13, 5, 9, 123));
    DoStartTick(QStringLiteral("outer"), true);
    Clock.Advance(250);
    // Opening a tick inside the recursive outer one writes the outer's Start line with the time so
    // far, 250 ms as 0,250s. The outer tick stays open and is closed by its own stop.
    DoStartTick(QStringLiteral("inner"), false);
    Clock.Advance(1500);
    // A non-recursive tick still open ends when the next one starts.
    DoStartTick(QStringLiteral("#SQLFile Lib (GET)"), false);
    Clock.Advance(2);
    // The first stop ends the SQL tick after 2 ms, the second ends outer with the whole span: 250
    // + 1500 + 2 = 1752 ms, written as 1,752s. A caption that begins with #SQLFile replaces the
    // #TICK mark of its line.
    DoStopTick();
    DoStopTick();
    DoStopTick(); // nothing left: no line
    const QStringList Expected = {
        QStringLiteral("#TICK 07.02.2025 13:05:09.123: 0,250s Start outer"),
        QStringLiteral("#TICK 07.02.2025 13:05:09.123: 1,500s  inner"),
        QStringLiteral("#SQLFile 07.02.2025 13:05:09.123: 0,002s Lib (GET)"),
        QStringLiteral("#TICK 07.02.2025 13:05:09.123: 1,752s Stop outer"),
    };
    EXPECT_EQ(Host.DebugLog, Expected);
    EXPECT_TRUE(Host.Ticks.empty());
}

TEST_F(uDefRequestsTest, DeferredCommandIsQueuedAndRunLaterByAPostedMessage)
{
    // Drains messages that may still wait from earlier work, so that the count of one further down
    // belongs to this command alone.
    DispatchPostedMessages();
    FceCMDPost(QStringLiteral("cmdAppOpenModule \"Studenti a programy\" 12"));
    ASSERT_EQ(Host.Requests.size(), 1u);
    EXPECT_EQ(Host.Requests[0].Msg, 0x802Cu);
    EXPECT_EQ(Host.Requests[0].WParam, 0u);
    EXPECT_EQ(Host.Requests[0].Text, QStringLiteral("cmdAppOpenModule \"Studenti a programy\" 12"));
    EXPECT_TRUE(Host.CommandsRun.empty()) << "nothing runs before the posted message";
    EXPECT_EQ(PostedMessageCount(), 1);
    // Delivering the posted message makes the second request, and that one runs the queued
    // command. The text is split after its first word; the rest keeps its quotes, so the arguments
    // can still be parsed later.
    DispatchPostedMessages();
    ASSERT_EQ(Host.Requests.size(), 2u);
    EXPECT_EQ(Host.Requests[1].Msg, 0x802Du);
    ASSERT_EQ(Host.CommandsRun.size(), 1u);
    EXPECT_EQ(Host.CommandsRun[0].first, QStringLiteral("cmdAppOpenModule"));
    EXPECT_EQ(Host.CommandsRun[0].second, QStringLiteral("\"Studenti a programy\" 12"));
}

TEST_F(uDefRequestsTest, WithoutALiveMainWindowNothingIsSentAndTextsStay)
{
    Host.Dictionary.insert(QStringLiteral("Otázka"), QStringLiteral("Question"));
    // One call of each guarded kind, with the translation as the result, so the same sequence can
    // run with a dying host, with no host and with a live one.
    const auto Everything = [] {
        DoStartWorking(crHourGlass);
        DoStopWorking();
        DoStartTick(QStringLiteral("x"), false);
        DoStopTick();
        FceCMDPost(QStringLiteral("cmdAppRefresh"));
        return TrA(QStringLiteral("Otázka"));
    };
    // The host is still registered here, so a check for a null pointer alone would let the
    // requests through.
    Host.Alive = false; // being destroyed
    EXPECT_EQ(Everything(), QStringLiteral("Otázka"));
    {
        // No main window at all.
        SetZephroHost(nullptr);
        EXPECT_EQ(Everything(), QStringLiteral("Otázka"));
        // Formatting does not depend on the host: the untranslated "%s!" still takes its argument
        // and gives "a!".
        EXPECT_EQ(TrA(QStringLiteral("%s!"), QStringList{QStringLiteral("a")}), QStringLiteral("a!"));
        SetZephroHost(&Host);
    }
    // Checked after both guarded runs, and before the live run below adds requests of its own.
    EXPECT_TRUE(Host.Requests.empty());
    EXPECT_EQ(PostedMessageCount(), 0);
    Host.Alive = true;
    // The same call now returns the dictionary's text, which shows that the guard, and not a
    // missing entry, kept the Czech text before.
    EXPECT_EQ(Everything(), QStringLiteral("Question"));
}

TEST_F(uDefRequestsTest, TranslationsComeFromTheDictionaryTheSelectorNames)
{
    // The second entry has one placeholder in the source and two in the translation on purpose; a
    // check further down relies on that mismatch.
    Host.Dictionary = {{QStringLiteral("Otázka"), QStringLiteral("Question")},
                       {QStringLiteral("Řádek %s"), QStringLiteral("Row %s of %s")},
                       {QStringLiteral("Ahoj %s"), QStringLiteral("Hello %s")}};
    EXPECT_EQ(TrA(QStringLiteral("Otázka"), QStringLiteral("q")), QStringLiteral("Question"));
    EXPECT_EQ(TrA(QStringLiteral("Neznámé")), QStringLiteral("Neznámé")) << "no translation";
    EXPECT_EQ(Tr(QStringLiteral("Otázka"), trmAuto), QStringLiteral("Otázka")) << "no module is open";
    EXPECT_EQ(TrG(QStringLiteral("Ahoj %s"), QStringList{QStringLiteral("Jano")}), QStringLiteral("Hello Jano"));
    // A format that does not fit its arguments gives "", never a half-filled or overread text.
    EXPECT_EQ(TrA(QStringLiteral("%s %s"), QStringList{QStringLiteral("a")}), QString());
    EXPECT_EQ(TrA(QStringLiteral("Řádek %s"), QStringList{QStringLiteral("1")}), QString())
        << "the translation has more placeholders than the source";
    // %d takes a text only if it reads as a number: "x" gives an empty result, "7" fits. A surplus
    // argument such as "8" is ignored, whereas a missing one empties the result.
    EXPECT_EQ(TrA(QStringLiteral("%d kusů"), QStringList{QStringLiteral("x")}), QString());
    EXPECT_EQ(TrA(QStringLiteral("%d kusů"), QStringList{QStringLiteral("7"), QStringLiteral("8")}),
              QStringLiteral("7 kusů"));

    // The indexes follow the calls above: R[0] is TrA with the name q, R[1] the unknown text, R[2]
    // the trmAuto call and R[3] TrG. A text without a translation is therefore sent as well;
    // inserting a call above shifts these numbers.
    const auto R = Host.Of(WM_ZP_TRANSLATE_TEXT);
    ASSERT_GE(R.size(), 4u);
    EXPECT_EQ(R[0].Text, QStringLiteral("Otázka"));
    EXPECT_EQ(R[0].Modul, trmZephro);
    EXPECT_EQ(R[0].Name, QStringLiteral("q"));
    EXPECT_EQ(R[2].Modul, trmAuto);
    EXPECT_EQ(R[3].Modul, trmGlobal);
    EXPECT_TRUE(Host.DebugLog.contains(QStringLiteral("#LNGScan const-Zephro: Otázka")));
}

TEST_F(uDefRequestsTest, ATranslationAskedWhileAnotherIsAnsweredKeepsBothTexts)
{
    Host.Dictionary = {{QStringLiteral("Ano"), QStringLiteral("Yes")}, {QStringLiteral("Ne"), QStringLiteral("No")}};
    QString Inner;
    // The callback asks for a second translation while the first is still being answered. The two
    // requests must not share a buffer, or "Ne" would overwrite "Ano". The condition stops the
    // nesting after one level.
    Host.OnTranslate = [&](TRecTrConst &Rec) {
        if (Rec.Text == QStringLiteral("Ano"))
            Inner = TrA(QStringLiteral("Ne"));
    };
    EXPECT_EQ(TrA(QStringLiteral("Ano")), QStringLiteral("Yes"));
    EXPECT_EQ(Inner, QStringLiteral("No"));
}

// A module frame and a form that note their language scan and their end.
struct TScanLog
{
    // The scans create and free their instances themselves, so the test never holds a pointer to
    // one. The results therefore go into statics, which have to be reset by hand.
    static inline int Scans = 0;
    static inline int Destroyed = 0;
    static inline bool OnHiddenForm = false;
    static inline bool Raise = false;
};

class TScanFrame : public TZpFrame
{
public:
    explicit TScanFrame(TComponent *AOwner) : TZpFrame(AOwner)
    {
        OnLngScan = [this](TObject *Sender) {
            // Counted before the possible throw, so a scan that fails still counts as one that was
            // reached.
            ++TScanLog::Scans;
            // True only when the frame itself is the sender and sits on a form that is not shown.
            // The cast comes before Visible() because it yields null for a missing parent and ends
            // the test there.
            TScanLog::OnHiddenForm = Sender == this && dynamic_cast<TZpForm *>(Parent()) && !Parent()->Visible();
            if (TScanLog::Raise)
                throw Exception(QStringLiteral("scan failed"));
        };
    }
    ~TScanFrame() override { ++TScanLog::Destroyed; }
};

class TScanForm : public TZpForm
{
public:
    explicit TScanForm(TComponent *AOwner) : TZpForm(AOwner)
    {
        OnLngScan = [](TObject *) {
            ++TScanLog::Scans;
            if (TScanLog::Raise)
                throw Exception(QStringLiteral("scan failed"));
        };
    }
    ~TScanForm() override { ++TScanLog::Destroyed; }
};

TEST_F(uDefRequestsTest, LanguageScansReachOnlyFormsAndFramesAndThrowAwayInstancesAreFreed)
{
    // No owner is given, so the unique_ptr is the only one to free the control.
    std::unique_ptr<TCustomControl> Plain(new TCustomControl(nullptr));
    LngScanHlavniFormFrame(Plain.get());
    LngScanHlavniFormFrame(nullptr);
    EXPECT_TRUE(Host.Requests.empty()) << "a plain control is not sent";
    std::unique_ptr<TZpForm> Form(NewForm<TZpForm>(nullptr));
    LngScanHlavniFormFrame(Form.get());
    ASSERT_EQ(Host.Requests.size(), 1u);
    EXPECT_EQ(Host.Requests[0].Msg, 0x8023u);
    EXPECT_EQ(Host.Requests[0].Object, Form.get());

    // The second round makes both scans throw. Each round expects two scans and two destructions,
    // one for the frame and one for the form.
    for (bool Raise : {false, true}) {
        SCOPED_TRACE(Raise);
        TScanLog::Scans = TScanLog::Destroyed = 0;
        TScanLog::Raise = Raise;
        if (Raise) {
            // The exception has to reach the caller, and the instance must be gone by then; the
            // Destroyed count below checks the second half.
            EXPECT_THROW(LngScanZpFrame(TZpFrameClass::Of<TScanFrame>()), Exception);
            EXPECT_THROW(LngScanZpForm(TZpFormClass::Of<TScanForm>()), Exception);
        } else {
            LngScanZpFrame(TZpFrameClass::Of<TScanFrame>());
            EXPECT_TRUE(TScanLog::OnHiddenForm);
            LngScanZpForm(TZpFormClass::Of<TScanForm>());
        }
        EXPECT_EQ(TScanLog::Scans, 2);
        EXPECT_EQ(TScanLog::Destroyed, 2) << "both instances are freed, also when the scan raises";
    }
    // The flag is static and would make later scans of these classes throw.
    TScanLog::Raise = false;
}

TEST(uDefUnit, StartSetsTheCzechFormatsAndTheLogFormatAndEndClearsTheGlobals)
{
    // The finalization called below clears these globals, which the rest of the program shares, so
    // their values are kept and put back at the end.
    const QString SavedTemp = DiskDirTemp, SavedParams = ParamsUpdate, SavedFormat = sTimeLogFormat;
    EXPECT_EQ(sTimeLogFormat, QStringLiteral("dd.mm.yyyy hh:nn:ss.zzz")) << "set when the program starts";
    TNowOverride Now(EncodeDateTime(2025, 2, 7, 13, 5, 9, 123));
    EXPECT_EQ(GetStrNow(), QStringLiteral("07.02.2025 13:05:09.123"));
    {
        // Puts the format settings back when the block ends, since both the English and the Czech
        // set are written over them inside.
        TFormatSettingsOverride Keep(FormatSettings);
        DiskDirTemp = QStringLiteral("/tmp/x");
        ParamsUpdate = QStringLiteral("v");
        uDefFinalization();
        EXPECT_TRUE(DiskDirTemp.isEmpty());
        EXPECT_TRUE(ParamsUpdate.isEmpty());
        EXPECT_TRUE(sTimeLogFormat.isEmpty());
        // The English names go in first, so the Czech names found afterwards can only come from
        // uDefInitialization.
        SetENFormat();
        uDefInitialization();
        EXPECT_EQ(FormatSettings.ShortMonthNames[0], QStringLiteral("I")) << "the Czech set";
        EXPECT_EQ(FormatSettings.TimeAMString, QStringLiteral("dop."));
        // GetStrNow reads the format anew on each call, so a change takes effect at once.
        sTimeLogFormat = QStringLiteral("hh:nn");
        EXPECT_EQ(GetStrNow(), QStringLiteral("13:05"));
    }
    DiskDirTemp = SavedTemp;
    ParamsUpdate = SavedParams;
    sTimeLogFormat = SavedFormat;
}

} // namespace
