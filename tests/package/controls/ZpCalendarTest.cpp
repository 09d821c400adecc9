/*
 * Checks the calendar panel from its date arithmetic to its look: week numbers, grid cells, keys,
 * clicks, held buttons, typed times, menus, hints and focus. A shared fixture makes panels on a
 * form and counts their change, confirm and cancel events as well as beeps, so the tests can tell
 * a silent step from a reported one. The panel keeps a selected date and a separately shown month,
 * and much of what is checked is how one follows the other. Current time and timers are replaced
 * where a result depends on them.
 */
#include "ControlsTestSupport.h"

#include "package/controls/ZpCalendar.h"
#include "package/controls/ZpEditWindow.h"
#include "package/foundation/ZpLng.h"
#include "package/visual/ZpImageList.h"
#include "package/visual/ZpPopupMenu.h"
#include "platform/Application.h"
#include "platform/DateUtils.h"
#include "platform/Menus.h"
#include "platform/Threads.h"

#include <QDate>
#include <QPainter>
#include <gtest/gtest.h>

#include <vector>

using namespace ControlsTest;

namespace {

// Image 336 (today) as a flat orange square, so that the picture shows where it lies.
constexpr QRgb cTodayColour = qRgb(0xF0, 0x80, 0x10);

// The counters run on through a test, so a test that wants the events of one step sets them to
// zero just before it.
class CalendarTest : public BaseTest::TFormTest
{
protected:
    void SetUp() override
    {
        BaseTest::TFormTest::SetUp();
        // The hook that was active is kept for TearDown, and beeps are counted from here on.
        PreviousBeep = SetMessageBeepHook([this](UINT) { ++Beeps; });
    }
    void TearDown() override
    {
        // The counting hook refers to this fixture, so it is taken out before the rest is torn
        // down.
        SetMessageBeepHook(PreviousBeep);
        BaseTest::TFormTest::TearDown();
    }
    // The form owns the panel, so a test needn't delete it. The handlers are attached last, after
    // the mode is set and the panel is visible, so the setup isn't counted.
    TZpCalendarPanel *NewPanel(TCalendarDateTimeMode Mode = cdtmDate)
    {
        auto *P = new TZpCalendarPanel(Form.get());
        P->SetParent(Form.get());
        P->SetBounds(10, 10, 176, 176);
        P->SetDateTimeMode(Mode);
        P->SetVisible(true);
        P->OnChange = [this](TObject *) { ++Changes; };
        P->OnConfirmation = [this](TObject *) { ++Confirms; };
        P->OnCancel = [this](TObject *) { ++Cancels; };
        return P;
    }
    // Sets the selection and the shown month separately, which lets a test start with the selected
    // day outside the grid's month. The day follows its year and month, so a 31 is set when its
    // own month is already in place.
    static void Show(TZpCalendarPanel *P, int Y, int M, int D, int FY, int FM)
    {
        P->SetSelectedDateYear(Y);
        P->SetSelectedDateMonth(M);
        P->SetSelectedDateDay(D);
        P->SetFocusedDateYear(FY);
        P->SetFocusedDateMonth(FM);
    }
    // Builds one value out of the three parts, so a mismatch in any of them fails the comparison.
    static QDate Selected(TZpCalendarPanel *P)
    {
        return QDate(P->SelectedDateYear(), P->SelectedDateMonth(), P->SelectedDateDay());
    }
    // Sends a single mouse event of the given type. A full click takes two calls, a press and a
    // release, which lets tests look at the state in between.
    static void Click(TZpCalendarPanel *P, QEvent::Type Type, TPoint At) { SendMouse(P, Type, At.ToQPoint()); }
    // Halves are rounded by integer division; near enough for hitting a cell or button.
    static TPoint Centre(const TRect &R) { return TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2); }

    int Changes = 0, Confirms = 0, Cancels = 0, Beeps = 0;
    TMessageBeepHook PreviousBeep;
};

// Compares the panel with the week numbers of QDate, six rows for each of 2412 months.
TEST_F(CalendarTest, WeekNumbersAreIsoWeeksForEveryMonthOf1900To2100)
{
    // The panel has neither owner nor parent and is never shown; the week numbers come from the
    // shown year and month alone.
    std::unique_ptr<TZpCalendarPanel> Hidden(new TZpCalendarPanel(nullptr));
    TZpCalendarPanel *P = Hidden.get();
    int Months = 0;
    for (int Y = 1900; Y <= 2100; ++Y)
        for (int M = 1; M <= 12; ++M) {
            P->SetFocusedDateYear(Y);
            P->SetFocusedDateMonth(M);
            for (int R = 1; R <= 6; ++R) {
                // Row 1 is the week that holds the first of the month, and each further row is
                // seven days on. For February 2027 row 1 is week 5, and row 2, from 8 February, is
                // week 6.
                const int Expected = QDate(Y, M, 1).addDays((R - 1) * 7).weekNumber();
                // Stops at the first difference, as a wrong rule could otherwise report up to
                // 14472 failures.
                if (P->GridWeek(R) != Expected) {
                    ADD_FAILURE() << Y << "-" << M << " row " << R << ": " << P->GridWeek(R) << " vs " << Expected;
                    return;
                }
            }
            ++Months;
        }
    // Guards against a loop that ends early and so proves less than it claims.
    EXPECT_EQ(Months, 201 * 12);
    // Past the last day nothing is shown.
    P->SetFocusedDateYear(9999);
    P->SetFocusedDateMonth(12);
    EXPECT_EQ(P->GridWeek(1), 48);
    // The first row starts on Monday 29 November 9999, so the sixth would start on 3 January
    // 10000, beyond the calendar's range.
    EXPECT_EQ(P->GridWeek(6), -1);
}

TEST_F(CalendarTest, TheGridShowsSixWeeksWithTheShownMonthInBold)
{
    TZpCalendarPanel *P = NewPanel();
    P->SetFocusedDateYear(2027);
    P->SetFocusedDateMonth(2);
    // The grid has 42 cells, six weeks of seven days. February 2027 has 28 days and starts on a
    // Monday, so it fills the first four rows in bold and leaves 14 cells to March.
    int Bold = 0, Regular = 0;
    for (int K = 0; K < 42; ++K)
        (P->GridCell(K).Bold ? Bold : Regular) += 1;
    EXPECT_EQ(Bold, 28);
    EXPECT_EQ(Regular, 14);
    EXPECT_EQ(P->GridCell(0).Day, 1) << "1 February 2027 is a Monday";
    EXPECT_EQ(P->GridCell(28).Month, 3);

    // A month beginning on Sunday: six days of the previous month first.
    QDate Sunday(2026, 1, 1);
    // Walks forward to the first month that begins on a Sunday, which is February 2026. Weeks
    // start on Monday, so this gives the longest run of leading days.
    while (Sunday.dayOfWeek() != 7)
        Sunday = Sunday.addMonths(1);
    P->SetFocusedDateYear(Sunday.year());
    P->SetFocusedDateMonth(Sunday.month());
    P->Repaint();
    EXPECT_EQ(P->StartDay(), 6);
    for (int K = 0; K < 6; ++K) {
        const TCalendarCell C = P->GridCell(K);
        EXPECT_FALSE(C.Bold);
        // Cell 0 is six days before the first and cell 5 the day before it: 26 to 31 January 2026.
        EXPECT_EQ(QDate(C.Year, C.Month, C.Day), Sunday.addDays(K - 6));
    }
    EXPECT_TRUE(P->GridCell(6).Bold);
    EXPECT_EQ(P->GridCell(6).Day, 1);
    // The last month: the cells after 31 December 9999 stay empty.
    P->SetFocusedDateYear(9999);
    P->SetFocusedDateMonth(12);
    // Wednesday is two cells in, so day 31 lies in cell 2 + 30 = 32, and 33 is the first empty
    // one.
    EXPECT_EQ(P->GridCell(32).Day, 31) << "1 December 9999 is a Wednesday";
    EXPECT_TRUE(P->GridCell(33).Empty);
    EXPECT_TRUE(P->GridCell(41).Empty);
}

// Runs a table of keys on one panel. Page keys move the month or year without a change event,
// while arrows, Home and End fire one, even at the limits of 1 January 100 and 31 December 9999
// where the date can't move.
TEST_F(CalendarTest, KeysMoveTheSelection)
{
    // From is the selected date, and the shown month may differ from it. Home shows why both
    // matter: with 31 May 2026 selected and May 2027 shown, the year comes from the grid and the
    // day from the selection, giving 31 January 2027.
    struct Case
    {
        const char *Name;
        int Key;
        Qt::KeyboardModifiers Mods;
        QDate From;
        int ShownYear, ShownMonth;
        QDate To;
        int ChangeEvents;
    } const Cases[] = {
        {"PageUp: next month, day clipped", Qt::Key_PageUp, Qt::NoModifier, QDate(2027, 1, 31), 2027, 1,
            QDate(2027, 2, 28), 0},
        {"PageUp in a leap year", Qt::Key_PageUp, Qt::NoModifier, QDate(2028, 1, 31), 2028, 1, QDate(2028, 2, 29), 0},
        {"PageDown: previous month", Qt::Key_PageDown, Qt::NoModifier, QDate(2027, 3, 31), 2027, 3,
            QDate(2027, 2, 28), 0},
        {"Ctrl+PageUp: next year", Qt::Key_PageUp, Qt::ControlModifier, QDate(2028, 2, 29), 2028, 2,
            QDate(2029, 2, 28), 0},
        {"Ctrl+PageDown: previous year", Qt::Key_PageDown, Qt::ControlModifier, QDate(2027, 5, 5), 2027, 5,
            QDate(2026, 5, 5), 0},
        {"Up outside the shown month: its last day", Qt::Key_Up, Qt::NoModifier, QDate(2027, 3, 31), 2027, 4,
            QDate(2027, 4, 30), 1},
        {"Up: a week back into the previous month", Qt::Key_Up, Qt::NoModifier, QDate(2027, 3, 3), 2027, 3,
            QDate(2027, 2, 24), 1},
        {"Down: a week on into the next month", Qt::Key_Down, Qt::NoModifier, QDate(2027, 1, 28), 2027, 1,
            QDate(2027, 2, 4), 1},
        {"Right after the last day", Qt::Key_Right, Qt::NoModifier, QDate(2027, 1, 31), 2027, 1, QDate(2027, 2, 1), 1},
        {"Left from the first day", Qt::Key_Left, Qt::NoModifier, QDate(2027, 3, 1), 2027, 3, QDate(2027, 2, 28), 1},
        {"Right outside the shown month: its first day", Qt::Key_Right, Qt::NoModifier, QDate(2027, 3, 9), 2027, 6,
            QDate(2027, 6, 1), 1},
        {"Home: January of the shown year", Qt::Key_Home, Qt::NoModifier, QDate(2026, 5, 31), 2027, 5,
            QDate(2027, 1, 31), 1},
        {"End: December", Qt::Key_End, Qt::NoModifier, QDate(2027, 2, 28), 2027, 2, QDate(2027, 12, 28), 1},
        {"Right on 31 December 9999", Qt::Key_Right, Qt::NoModifier, QDate(9999, 12, 31), 9999, 12,
            QDate(9999, 12, 31), 1},
        {"Left on 1 January 100", Qt::Key_Left, Qt::NoModifier, QDate(100, 1, 1), 100, 1, QDate(100, 1, 1), 1},
        {"PageUp at December 9999", Qt::Key_PageUp, Qt::NoModifier, QDate(9999, 12, 5), 9999, 12, QDate(9999, 12, 5),
            0},
        {"Ctrl+PageDown at 100", Qt::Key_PageDown, Qt::ControlModifier, QDate(100, 6, 5), 100, 6, QDate(100, 6, 5), 0},
    };
    TZpCalendarPanel *P = NewPanel();
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        // Sets the whole starting point anew, so no case depends on where the one before it ended.
        Show(P, C.From.year(), C.From.month(), C.From.day(), C.ShownYear, C.ShownMonth);
        // Cleared after Show, so that just the key's own events are counted.
        Changes = 0;
        PressKey(P, C.Key, C.Mods);
        EXPECT_EQ(Selected(P), C.To);
        EXPECT_EQ(Changes, C.ChangeEvents);
        // Wherever the date moved, the grid must have followed to its month.
        if (C.To != C.From) {
            EXPECT_EQ(P->FocusedDateMonth(), C.To.month());
        }
    }
    // Being exactly 1 after the whole table, the two counters also show that none of the keys
    // above cancelled or confirmed.
    PressKey(P, Qt::Key_Escape);
    EXPECT_EQ(Cancels, 1);
    PressKey(P, Qt::Key_Return);
    EXPECT_EQ(Confirms, 1);
}

// Reads single pixels from a picture of the panel to check where today's image and the selection
// box lie.
TEST_F(CalendarTest, TodayAndTheSelectionArePainted)
{
    // Must be in place before the panel is created, because a new panel takes its date from it.
    const TNowOverride Now(EncodeDateTime(2027, 2, 10, 9, 30, 0, 0));
    TZpDPIInfo *Entry = GetZpCore()->GetDPIInfoForDPI(96);
    // A sheet of 32 by 20 icons, each 16 pixels square, empty except for one.
    QImage Icons(16 * 32, 16 * 20, QImage::Format_ARGB32_Premultiplied);
    Icons.fill(Qt::transparent);
    // Index 336 is column 16 of row 10, so the square starts at (256, 160). The painter is a
    // temporary that ends with this statement, so the sheet is finished before it is loaded.
    QPainter(&Icons).fillRect(336 % 32 * 16, 336 / 32 * 16, 16, 16, QColor(cTodayColour));
    Entry->GetCoreZpImageList(ilt16, true)->LoadFromImage(Icons);

    auto *P = new TZpCalendarPanel(Form.get());
    P->SetParent(Form.get());
    P->SetBounds(10, 10, 176, 176);
    P->SetVisible(true);
    EXPECT_EQ(Selected(P), QDate(2027, 2, 10)) << "a new panel shows today";
    // Moves the selection off today, so the image and the box can be checked in different cells.
    P->SetSelectedDateDay(24);
    const QImage Img = BaseTest::Grab(P);

    // 10 February 2027 is cell 9 (the month begins on Monday); its centre holds the image.
    const TRect Today = P->GridCellRect(9);
    const TPoint TC = Centre(Today);
    // Seven pixels out from the centre in two opposite corners is still inside a 16-pixel image,
    // so both hits together show that it is centred.
    EXPECT_EQ(BaseTest::PixelAt(Img, TC.X - 7, TC.Y - 7), TColor(RGB(0xF0, 0x80, 0x10)));
    EXPECT_EQ(BaseTest::PixelAt(Img, TC.X + 7, TC.Y + 7), TColor(RGB(0xF0, 0x80, 0x10)));

    // 24 February is cell 23: a 23 × 19 box of $D0C8BC, in the middle row exactly that colour.
    const TRect Cell = P->GridCellRect(23);
    // The box is centred in its cell by halving what is left over on each side.
    const int BL = (Cell.Left + Cell.Right - 23) / 2, BT = (Cell.Top + Cell.Bottom - 19) / 2;
    // Row 9 of 0 to 18 is the middle one, clear of the rounding and outline at top and bottom.
    const int Mid = BT + 9;
    // Columns 2 and 20 lie inside the box, 0 and 22 are its edges, and -1 and 23 lie just outside.
    // The edges need only differ from the background, as the outline may mix colours there.
    EXPECT_EQ(BaseTest::PixelAt(Img, BL + 2, Mid), clSelectionBG);
    EXPECT_EQ(BaseTest::PixelAt(Img, BL + 20, Mid), clSelectionBG);
    EXPECT_EQ(BaseTest::PixelAt(Img, BL - 1, Mid), clCalendar);
    EXPECT_NE(BaseTest::PixelAt(Img, BL, Mid), clCalendar);
    EXPECT_NE(BaseTest::PixelAt(Img, BL + 22, Mid), clCalendar);
    EXPECT_EQ(BaseTest::PixelAt(Img, BL + 23, Mid), clCalendar);
    EXPECT_EQ(BaseTest::PixelAt(Img, BL + 3, BT - 1), clCalendar);
    EXPECT_EQ(BaseTest::PixelAt(Img, BL + 3, BT + 19), clCalendar);
    // The navy dotted outline along the top edge.
    int Navy = 0;
    for (int X = BL; X < BL + 23; ++X)
        Navy += BaseTest::PixelAt(Img, X, BT) == clNavy;
    EXPECT_GE(Navy, 10);
    // The title background and the now button's image in the bottom strip.
    EXPECT_EQ(BaseTest::PixelAt(Img, P->BtnNRect().Left + 2, P->BtnNRect().Top + 2), TColor(RGB(0xF0, 0x80, 0x10)));
}

// Types a text into the time edit, then presses Enter, and checks what it was read as and whether
// it beeped. Bad input is corrected and still confirmed.
TEST_F(CalendarTest, TheTimeEditReadsWhatIsTyped)
{
    // A part out of range costs a beep: "12:75" keeps the hour and drops the minutes to 00, while
    // "25:00" becomes all zeros. Digits without a separator are split, so "930" is 09:30. Surplus
    // seconds, as in "10:20:30" without seconds shown, are dropped silently.
    struct Case
    {
        const char *Typed;
        bool Seconds;
        const char *Shown;
        int Sounds;
    } const Cases[] = {
        {"1530", false, "15:30", 0},
        {"1530", true, "15:30:00", 0},
        {"25:00", true, "00:00:00", 1},
        {"9.5", false, "09:05", 0},
        {"930", false, "09:30", 0},
        {"93015", true, "09:30:15", 0},
        {"12:75", false, "12:00", 1},
        {"8h15", false, "08:15", 1},
        {"10:20:30", false, "10:20", 0},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Typed);
        // A fresh panel for each case, deleted at the end of it, so no typed text or selected time
        // carries over.
        TZpCalendarPanel *P = NewPanel(cdtmDateTime);
        P->SetShowSeconds(C.Seconds);
        // Starts from 7, so an hour of 00 in the result must come from the reading and not from an
        // untouched default.
        P->SetSelectedTimeHour(7);
        TTimeEdit *E = P->TimeEdit();
        ASSERT_NE(E, nullptr);
        E->SetFocus();
        // With everything selected, the typed characters replace the time that was there.
        E->SelectAll();
        // Cleared after the focus has moved and before the first key, so the counts belong to the
        // typing and the Enter.
        Beeps = Confirms = 0;
        TypeText(E, QString::fromLatin1(C.Typed));
        EXPECT_EQ(Beeps, 0) << "typing is read quietly";
        PressKey(E, Qt::Key_Return);
        EXPECT_EQ(E->Text(), QString::fromLatin1(C.Shown));
        EXPECT_EQ(Beeps, C.Sounds);
        EXPECT_EQ(Confirms, 1);
        delete P;
    }
}

// While typing, the temporary hour and minute follow the text and drive the clock; the selected
// time stays as it was until the final read.
TEST_F(CalendarTest, TypingDrivesTheClockOfTheTimeMode)
{
    TZpCalendarPanel *P = NewPanel(cdtmTime);
    // In this mode the title words have no place: the rectangle is set to -1 on every side, where
    // no pointer can hit it.
    EXPECT_EQ(P->MonthRect(), TRect(-1, -1, -1, -1));
    EXPECT_LE(P->BtnLRect().Right, 0);
    TTimeEdit *E = P->TimeEdit();
    ASSERT_NE(E, nullptr);
    E->SetFocus();
    E->SelectAll();
    TypeText(E, QStringLiteral("1745"));
    EXPECT_EQ(P->TempSelHour(), 17);
    EXPECT_EQ(P->TempSelMin(), 45);
    EXPECT_EQ(P->SelectedTimeHour(), 0) << "only the final read selects";
    // An invalid typed hour keeps the selected one while typing.
    E->SelectAll();
    TypeText(E, QStringLiteral("30"));
    // The temporary hour was 17 after the first text, so 0 shows that it went back to the selected
    // hour instead of keeping the last good one.
    EXPECT_EQ(P->TempSelHour(), 0);
    PressKey(E, Qt::Key_Escape);
    EXPECT_EQ(Cancels, 1);

    // A date-only panel has no time edit.
    P->SetDateTimeMode(cdtmDate);
    EXPECT_EQ(P->TimeEdit(), nullptr);
    // With no edit there is nothing that could be read wrongly, so the read reports success.
    EXPECT_TRUE(P->ReadTimeEdit(false));
}

// A hand-driven clock makes the repeat exact. The press itself steps from June to July, the next
// step comes at 1000 ms, and further ones every 50 ms after that.
TEST_F(CalendarTest, AHeldMonthButtonRepeatsAfterASecondEvery50Milliseconds)
{
    TManualClock Clock;
    // Installed before the button is pressed, so the repeat runs on the manual clock; the guard
    // takes it out again at the end.
    const TClockGuard Guard(Clock);
    TZpCalendarPanel *P = NewPanel();
    Show(P, 2027, 6, 15, 2027, 6);
    Click(P, QEvent::MouseButtonPress, Centre(P->BtnPRect()));
    EXPECT_EQ(P->FocusedDateMonth(), 7);
    EXPECT_EQ(P->State(), cldStBtnP);
    // One millisecond short of the delay, nothing may have happened yet.
    Clock.Advance(999);
    EXPECT_EQ(P->FocusedDateMonth(), 7);
    Clock.Advance(1);
    EXPECT_EQ(P->FocusedDateMonth(), 8);
    Clock.Advance(49);
    EXPECT_EQ(P->FocusedDateMonth(), 8);
    Clock.Advance(1);
    EXPECT_EQ(P->FocusedDateMonth(), 9);
    // Covers two intervals in one go, so both steps are due: September to November.
    Clock.Advance(100);
    EXPECT_EQ(P->FocusedDateMonth(), 11);
    Click(P, QEvent::MouseButtonRelease, Centre(P->BtnPRect()));
    EXPECT_EQ(P->State(), cldStNone);
    // Long enough for a repeat that was still running to show itself after the release.
    Clock.Advance(1000);
    EXPECT_EQ(P->FocusedDateMonth(), 11);
    // The selected month moves along with the shown one and the day stays 15.
    EXPECT_EQ(Selected(P), QDate(2027, 11, 15));
    // The previous-month button steps back.
    Click(P, QEvent::MouseButtonPress, Centre(P->BtnLRect()));
    Click(P, QEvent::MouseButtonRelease, Centre(P->BtnLRect()));
    EXPECT_EQ(P->FocusedDateMonth(), 10);
    EXPECT_EQ(Changes, 0) << "month steps fire no change";
}

// Follows the mouse through one panel in sequence, so each part starts from the date and counters
// the part before it left.
TEST_F(CalendarTest, ClicksSelectDaysConfirmAndCancel)
{
    TZpCalendarPanel *P = NewPanel();
    Show(P, 2027, 2, 10, 2027, 2);
    // A bold day: selected, the change fired by the hit test and once more.
    Click(P, QEvent::MouseButtonPress, Centre(P->GridCellRect(15)));
    EXPECT_EQ(Selected(P), QDate(2027, 2, 16));
    EXPECT_EQ(Changes, 2);
    // Dragging after a press inside the shown month never switches the month.
    SendMouse(P, QEvent::MouseMove, Centre(P->GridCellRect(16)).ToQPoint());
    EXPECT_EQ(Selected(P), QDate(2027, 2, 17));
    SendMouse(P, QEvent::MouseMove, Centre(P->GridCellRect(40)).ToQPoint());
    // Cell 40 is 13 March. The drag over it is ignored and the selection stays on the last day
    // reached inside February.
    EXPECT_EQ(Selected(P), QDate(2027, 2, 17));
    EXPECT_EQ(P->FocusedDateMonth(), 2);
    Click(P, QEvent::MouseButtonRelease, Centre(P->GridCellRect(40)));
    EXPECT_EQ(P->State(), cldStNone);
    // A regular day of the next month selects it and shows that month.
    Click(P, QEvent::MouseButtonPress, Centre(P->GridCellRect(30)));
    Click(P, QEvent::MouseButtonRelease, Centre(P->GridCellRect(30)));
    // Cell 28 is 1 March, so cell 30 is the 3rd; this time the press itself began outside the
    // shown month, which is what allows the switch.
    EXPECT_EQ(Selected(P), QDate(2027, 3, 3));
    EXPECT_EQ(P->FocusedDateMonth(), 3);
    EXPECT_EQ(Confirms, 0);
    // A double click confirms.
    Click(P, QEvent::MouseButtonPress, Centre(P->GridCellRect(20)));
    Click(P, QEvent::MouseButtonRelease, Centre(P->GridCellRect(20)));
    Click(P, QEvent::MouseButtonDblClick, Centre(P->GridCellRect(20)));
    Click(P, QEvent::MouseButtonRelease, Centre(P->GridCellRect(20)));
    EXPECT_EQ(Confirms, 1);
    // OK and cancel act on the release; now selects today and the current time.
    const TNowOverride Now(EncodeDateTime(2030, 7, 4, 13, 14, 15, 0));
    Click(P, QEvent::MouseButtonPress, Centre(P->BtnGRect()));
    // The press alone must not confirm.
    EXPECT_EQ(Confirms, 1);
    Click(P, QEvent::MouseButtonRelease, Centre(P->BtnGRect()));
    EXPECT_EQ(Confirms, 2);
    Click(P, QEvent::MouseButtonPress, Centre(P->BtnERect()));
    Click(P, QEvent::MouseButtonRelease, Centre(P->BtnERect()));
    EXPECT_EQ(Cancels, 1);
    // Cleared so that the count below belongs to the now button.
    Changes = 0;
    Click(P, QEvent::MouseButtonPress, Centre(P->BtnNRect()));
    Click(P, QEvent::MouseButtonRelease, Centre(P->BtnNRect()));
    EXPECT_EQ(Selected(P), QDate(2030, 7, 4));
    EXPECT_EQ(P->SelectedTimeHour(), 13);
    EXPECT_EQ(P->SelectedTimeSec(), 15);
    // Date and time are both taken over, yet reported as a single change.
    EXPECT_EQ(Changes, 1);
}

// The year menu offers the shown year with five years on either side, plus one jump ten years back
// and one ten years on, each set apart by a separator.
TEST_F(CalendarTest, TheMenusListMonthsAndYears)
{
    TZpCalendarPanel *P = NewPanel();
    // The menu items build their own names from the panel's name.
    P->SetName("Kal");
    Show(P, 2026, 3, 31, 2026, 3);
    P->RebuildYearPopUp();
    TMenuItem *Root = P->YearPopUp()->Items();
    QStringList Captions;
    for (int I = 0; I < Root->Count(); ++I)
        Captions << Root->Items(I)->Caption();
    EXPECT_EQ(Captions.join(' '), "2016 - 2021 2022 2023 2024 2025 2026 2027 2028 2029 2030 2031 - 2036");
    // Item 0 is 2016, item 1 a separator, and 2021 starts at item 2, which puts 2026 at 7 and 2036
    // at 14.
    EXPECT_TRUE(Root->Items(7)->Checked());
    EXPECT_EQ(Root->Items(7)->Name(), "Kal_YPopup_2026");
    EXPECT_EQ(Root->Items(1)->Name(), "Kal_YPopup_Sep1");
    Root->Items(14)->Click();
    // Choosing a year keeps the month and day.
    EXPECT_EQ(Selected(P), QDate(2036, 3, 31));
    EXPECT_EQ(Changes, 1);

    // Years outside 100 to 9999 are left out. For 104 the five years back are cut at 100 and there
    // is no early jump; for 110 the jump lands exactly on 100 and stays. Likewise 9989 still
    // offers 9999, while 9990 would need 10000 and offers no late jump.
    struct
    {
        int Year;
        const char *Captions;
    } const Edges[] = {
        {104, "100 101 102 103 104 105 106 107 108 109 - 114"},
        {110, "100 - 105 106 107 108 109 110 111 112 113 114 115 - 120"},
        {9990, "9980 - 9985 9986 9987 9988 9989 9990 9991 9992 9993 9994 9995"},
        {9989, "9979 - 9984 9985 9986 9987 9988 9989 9990 9991 9992 9993 9994 - 9999"},
    };
    for (const auto &E : Edges) {
        P->SetFocusedDateYear(E.Year);
        // Root was fetched once, before the loop, so a rebuild has to refill the same root item
        // rather than replace it.
        P->RebuildYearPopUp();
        QStringList C;
        for (int I = 0; I < Root->Count(); ++I)
            C << Root->Items(I)->Caption();
        EXPECT_EQ(C.join(' '), E.Captions);
    }

    Show(P, 2026, 1, 31, 2026, 1);
    P->RebuildMonthPopUp();
    TMenuItem *Months = P->MonthPopUp()->Items();
    ASSERT_EQ(Months->Count(), 12);
    EXPECT_EQ(Months->Items(0)->Caption(), FormatSettings.LongMonthNames[0]);
    EXPECT_TRUE(Months->Items(0)->Checked());
    // Item positions count from 0, but the names carry the month number, so February is item 1 and
    // ends in 2.
    EXPECT_EQ(Months->Items(1)->Name(), "Kal_MPopup_2");
    Months->Items(1)->Click();
    // The 31st doesn't exist in February, so the day is cut to 28.
    EXPECT_EQ(Selected(P), QDate(2026, 2, 28));
}

// Moves the pointer over the title to check the underlining, then asks for the hint at several
// points.
TEST_F(CalendarTest, TheTitleWordsUnderlineAndTheButtonsHaveHints)
{
    TZpCalendarPanel *P = NewPanel();
    P->SetHint(QStringLiteral("Vyberte den"));
    SendMouse(P, QEvent::MouseMove, Centre(P->MonthRect()).ToQPoint());
    EXPECT_EQ(P->UnderLine(), cluMonth);
    SendMouse(P, QEvent::MouseMove, Centre(P->YearRect()).ToQPoint());
    EXPECT_EQ(P->UnderLine(), cluYear);
    // A point outside both words, so the underline has to go away again.
    SendMouse(P, QEvent::MouseMove, QPoint(5, 100));
    EXPECT_EQ(P->UnderLine(), cluNone);

    // Asks the panel for its hint the way the application does and returns whether one may be
    // shown. Text is filled in either case.
    auto HintAt = [&](TPoint Pt, QString &Text) {
        THintInfo Info;
        Info.CursorPos = Pt;
        // The message carries the address of Info, so the panel writes its text into it. A result
        // of 0 lets the hint appear.
        const LRESULT R = P->Perform(CM_HINTSHOW, 0, LPARAM(&Info));
        Text = Info.HintStr;
        return R == 0;
    };
    QString Text;
    EXPECT_TRUE(HintAt(Centre(P->BtnLRect()), Text));
    EXPECT_EQ(Text, sTxtCalendarHintLeftBtn);
    EXPECT_TRUE(HintAt(Centre(P->BtnGRect()), Text));
    EXPECT_EQ(Text, sTxtCalendarHintGoBtn);
    EXPECT_TRUE(HintAt(Centre(P->YearRect()), Text));
    EXPECT_EQ(Text, sTxtCalendarHintYearSel);
    EXPECT_TRUE(HintAt(Centre(P->GridCellRect(10)), Text));
    // A day shows the panel's own hint, and other text around it is allowed.
    EXPECT_TRUE(Text.contains("Vyberte den"));
    // Three pixels above the bottom edge at 100 across is between the buttons, where no hint is
    // given.
    EXPECT_FALSE(HintAt(TPoint(100, P->Height() - 3), Text));
    P->SetShowHint(false);
    // With hints turned off even a button that has its own text stays silent.
    EXPECT_FALSE(HintAt(Centre(P->BtnLRect()), Text));
}

// The panel as a child window of the form (a popup window never takes the focus).
class TInlinePanel : public TZpCalendarPanel
{
public:
    using TZpCalendarPanel::TZpCalendarPanel;

protected:
    // The popup style is cleared after the base class has filled in the parameters; done earlier,
    // the base class could set it again.
    void CreateParams(TCreateParams &Params) override
    {
        TZpCalendarPanel::CreateParams(Params);
        Params.Style &= ~WS_POPUP;
    }
};

// Panel and time edit count as one for the focus: the loss is reported when it goes to another
// control, not when it passes between the two.
TEST_F(CalendarTest, MovingTheFocusBetweenPanelAndTimeEditIsSilent)
{
    auto *P = new TInlinePanel(Form.get());
    P->SetParent(Form.get());
    P->SetBounds(10, 10, 176, 176);
    P->SetDateTimeMode(cdtmDateTime);
    P->SetVisible(true);
    // Makes the window again, so that it is sure to have the changed style; the next line checks
    // it.
    P->RecreateWnd();
    ASSERT_FALSE(P->IsPopupWindow());
    auto *Other = new TZpEdit(Form.get());
    Other->SetParent(Form.get());
    Other->SetBounds(200, 10, 100, 21);
    // Focus events need an active window.
    QApplication::setActiveWindow(Form.get());
    int Lost = 0;
    P->OnKillFocus = [&](TObject *) { ++Lost; };
    P->SetFocus();
    P->TimeEdit()->SetFocus();
    P->SetFocus();
    // Two moves, from the panel to its edit and back, have not raised the count.
    EXPECT_EQ(Lost, 0);
    Other->SetFocus();
    EXPECT_EQ(Lost, 1);
    P->TimeEdit()->SetFocus();
    Other->SetFocus();
    // Leaving from the edit is reported like leaving from the panel, and just once.
    EXPECT_EQ(Lost, 2);
}

} // namespace
