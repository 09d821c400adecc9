// The date-time cell editor and its calendar, on a Wednesday (17 January 2024) under the Czech
// format settings: the free-form reader by real keys, the calendar opened once the grid's call
// has returned, the keys it takes while open, its confirmation by Enter and by a double click,
// the held month button by the manual clock, the time field's reading, and the calendar's look
// by pixel probes.
#include "EditorHostDouble.h"
#include "EditorsTestSupport.h"

#include "package/editors/CoolCalendar.h"
#include "package/editors/IE_DateTimeNC.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpImageList.h"
#include "platform/Application.h"
#include "platform/DateUtils.h"
#include "platform/SysUtils.h"
#include "platform/Threads.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace EditorsTest;

namespace {

TPoint Centre(const TRect &R)
{
    return TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
}

class DateTimeTest : public BaseTest::TFormTest
{
protected:
    void SetUp() override
    {
        BaseTest::TFormTest::SetUp();
        Ed = new TCIEDateTimeNC(Form.get());
        Host = std::make_unique<TEditorHostDouble>(Form.get());
    }
    void TearDown() override
    {
        Host.reset();
        BaseTest::TFormTest::TearDown();
    }
    void ShowAt(TZpFieldType Type, const Variant &Value, bool Unroll = false)
    {
        Host->Show(Ed, Type, Value, 0, TEdSize{0, 0, 160, 20}, Unroll);
    }
    // The text typed and confirmed by Enter; what the edit shows then.
    QString Enter(const QString &Typed)
    {
        Ed->EditX()->SetText(Typed);
        PressKey(Ed->EditX(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        return Ed->EditX()->Text();
    }
    void EditKey(int QtKey, Qt::KeyboardModifiers Mods = Qt::NoModifier, const QString &Text = {})
    {
        PressKey(Ed->EditX(), QtKey, Mods, Text);
    }
    TCoolCalendarPanel *Opened()
    {
        Ed->ShowDropDownPanel();
        return Ed->CalendarPanel();
    }

    TFormatSettingsOverride Czech{TFormatSettings::Czech()};
    TNowOverride Now{EncodeDateTime(2024, 1, 17, 9, 15, 0, 0)};
    TCIEDateTimeNC *Ed = nullptr;
    std::unique_ptr<TEditorHostDouble> Host;
};

TEST_F(DateTimeTest, TheFreeFormReaderTakesWhatItCanReadAndRefusesTheRest)
{
    const Variant Old = VarFromDateTime(EncodeDateTime(2020, 3, 1, 11, 22, 33, 0));
    const QString OldDateTime = QStringLiteral("01.03.2020 11:22:33");
    struct TCase
    {
        TZpFieldType Type;
        const char *Typed;
        const char *Shown; // nullptr: refused, the old value shown again
    } Cases[] = {
        {ftDateTime, "15.1.2024", "15.01.2024 00:00:00"},
        {ftDateTime, "10:30 15.1.2024", "15.01.2024 10:30:00"},
        {ftDateTime, "1030 15.1.2024", "15.01.2024 10:30:00"},
        {ftDateTime, "15.1.2024 1030", "15.01.2024 10:30:00"},
        {ftDateTime, "15.1.2024 930", "15.01.2024 09:30:00"},
        {ftDateTime, "15.1.2024 10", "15.01.2024 10:00:00"},
        {ftDateTime, "  15.1.2024 8:5:7 ", "15.01.2024 08:05:07"},
        {ftDateTime, "po 8:00", "22.01.2024 08:00:00"},
        {ftDateTime, "PO 8:00", "22.01.2024 08:00:00"},
        {ftDateTime, "středa", "17.01.2024 00:00:00"},
        {ftDateTime, "úterý 7", "23.01.2024 07:00:00"},
        {ftDateTime, "29.2.2024", "29.02.2024 00:00:00"},
        {ftDateTime, "15.1.24", nullptr},
        {ftDateTime, "15.1", nullptr},
        {ftDateTime, "31.2.2024", nullptr},
        {ftDateTime, "29.2.2023", nullptr},
        {ftDateTime, "1.1.2101", nullptr},
        {ftDateTime, "99999999999.1.2024", nullptr},
        {ftDateTime, "15.1.2024 24:00", nullptr},
        {ftDateTime, "15.1.2024 10:99999999999", nullptr},
        {ftDateTime, "15-1-2024", nullptr},
        {ftDate, "15.1.2024 10:30", "15.01.2024"},
        {ftTime, "10:30", "10:30:00"},
        {ftTime, "25:00", nullptr},
    };
    for (const TCase &C : Cases) {
        ShowAt(C.Type, Old);
        const QString Before = Ed->EditX()->Text();
        if (C.Type == ftDateTime) {
            ASSERT_EQ(Before, OldDateTime);
        }
        const QString Shown = Enter(QString::fromUtf8(C.Typed));
        EXPECT_EQ(Shown, C.Shown ? QString::fromUtf8(C.Shown) : Before) << C.Typed;
        Host->HideAll();
    }

    // Digits alone stay as typed and leave the value; the field still reads the old value.
    ShowAt(ftDateTime, Old);
    EXPECT_EQ(Enter(QStringLiteral("15012024")), QStringLiteral("15012024"));
    EXPECT_EQ(Ed->GetField().AsDateTime(), Old.AsDateTime());

    // Empty: Null, unless required (then the last value stands).
    Ed->EditX()->SetText(QString());
    EXPECT_TRUE(Ed->GetField().IsNull());
    Ed->SetFieldRequired(true);
    EXPECT_EQ(Ed->GetField().AsDateTime(), Old.AsDateTime());

    // Null opens at the present moment; a date field keeps only the date.
    ShowAt(ftDateTime, Null());
    EXPECT_EQ(Ed->EditX()->Text(), QStringLiteral("17.01.2024 09:15:00"));
    ShowAt(ftDate, VarFromDateTime(EncodeDateTime(2024, 5, 6, 7, 8, 9, 0)));
    EXPECT_EQ(Ed->GetField().AsDateTime(), EncodeDate(2024, 5, 6));
    // A time field has no button.
    ShowAt(ftTime, Old);
    EXPECT_FALSE(Ed->ButtonVisible());
    EXPECT_EQ(Ed->GetField().AsDateTime(), EncodeTime(11, 22, 33, 0));
}

TEST_F(DateTimeTest, TheCalendarOpensOnceTheShowingCallHasReturned)
{
    std::vector<TObject *> Clicks;
    Ed->OnButtonXClick = [&](TObject *Sender) { Clicks.push_back(Sender); };
    ShowAt(ftDateTime, VarFromDateTime(EncodeDateTime(2023, 1, 31, 14, 5, 0, 0)), true);
    EXPECT_FALSE(Ed->DroppedDown()) << "not inside EditorShow";
    EXPECT_TRUE(Clicks.empty());
    QCoreApplication::processEvents();
    ASSERT_TRUE(Ed->DroppedDown());
    EXPECT_EQ(Clicks, (std::vector<TObject *>{Ed->EditX()}));
    TCoolCalendarPanel *Cal = Ed->CalendarPanel();
    ASSERT_NE(Cal, nullptr);
    EXPECT_TRUE(Ed->EditorIsEditorHWND(Cal->Handle()));
    EXPECT_EQ(Cal->DateTimeMode(), cdtmDateTime);
    EXPECT_TRUE(Cal->ShowSeconds());
    EXPECT_EQ(Cal->TimeEdit()->Text(), QStringLiteral("14:05:00"));

    // The keys typed in the edit are the calendar's: Page Up from 31 January.
    EditKey(Qt::Key_PageUp);
    EXPECT_EQ(Cal->SelectedDateMonth(), 2);
    EXPECT_EQ(Cal->SelectedDateDay(), 28);
    EXPECT_EQ(Ed->EditX()->Text(), QStringLiteral("31.01.2023 14:05:00")) << "the edit waits for the confirmation";
    EditKey(Qt::Key_Right);
    EXPECT_EQ(Cal->SelectedDateDay(), 1);
    int Changes = 0;
    Ed->OnChangeX = [&](TObject *) { ++Changes; };
    EditKey(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_FALSE(Ed->DroppedDown());
    EXPECT_EQ(Ed->EditX()->Text(), QStringLiteral("01.03.2023 14:05:00"));
    EXPECT_EQ(Changes, 1);
    EXPECT_TRUE(Host->Events.empty()) << "the calendar's Enter is no report";

    // 2024 is a leap year; Esc closes the calendar without a change or a report.
    Ed->SetDate(EncodeDate(2024, 1, 31));
    Cal = Opened();
    EditKey(Qt::Key_PageUp);
    EXPECT_EQ(Cal->SelectedDateDay(), 29);
    EditKey(Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    EXPECT_FALSE(Ed->DroppedDown());
    EXPECT_EQ(Ed->EditX()->Text(), QStringLiteral("31.01.2024 14:05:00"));
    EXPECT_TRUE(Host->Events.empty());
    // Closed, Esc reports; Alt+Down opens the calendar again.
    EditKey(Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    EXPECT_EQ(Host->Events, (std::vector<TEventType>{etEsc}));
    EditKey(Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(Ed->DroppedDown());
    EXPECT_EQ(Host->Events.size(), 1u);
}

TEST_F(DateTimeTest, ADoubleClickOnADayConfirmsIt)
{
    ShowAt(ftDate, VarFromDateTime(EncodeDate(2021, 8, 10)));
    TCoolCalendarPanel *Cal = Opened();
    ASSERT_NE(Cal, nullptr);
    EXPECT_EQ(Cal->DateTimeMode(), cdtmDate);
    // August 2021 begins on a Sunday: six days of July lead; the first row is week 30.
    Cal->Repaint();
    EXPECT_EQ(Cal->StartDay(), 6);
    EXPECT_EQ(Cal->GridCell(0).Day, 26);
    EXPECT_EQ(Cal->GridCell(0).Month, 7);
    EXPECT_EQ(Cal->GridCell(6).Day, 1);
    EXPECT_EQ(Cal->GridCell(6).Month, 8);
    EXPECT_EQ(Cal->GridWeek(1), 30);
    // 20 August is cell 25.
    const QPoint At = Centre(Cal->GridCellRect(25)).ToQPoint();
    SendMouse(Cal, QEvent::MouseButtonPress, At);
    SendMouse(Cal, QEvent::MouseButtonRelease, At);
    EXPECT_TRUE(Ed->DroppedDown()) << "a single click only selects";
    SendMouse(Cal, QEvent::MouseButtonDblClick, At);
    SendMouse(Cal, QEvent::MouseButtonRelease, At);
    EXPECT_FALSE(Ed->DroppedDown());
    EXPECT_EQ(Ed->EditX()->Text(), QStringLiteral("20.08.2021"));
    EXPECT_EQ(Ed->GetField().AsDateTime(), EncodeDate(2021, 8, 20));
}

TEST_F(DateTimeTest, AHeldNextButtonStepsAtOnceAfterASecondThenEvery50Milliseconds)
{
    TManualClock Clock;
    const TClockGuard Guard(Clock);
    ShowAt(ftDateTime, VarFromDateTime(EncodeDate(2027, 6, 15)));
    TCoolCalendarPanel *Cal = Opened();
    ASSERT_NE(Cal, nullptr);
    const QPoint Next = Centre(Cal->BtnPRect()).ToQPoint();
    SendMouse(Cal, QEvent::MouseButtonPress, Next);
    EXPECT_EQ(Cal->FocusedDateMonth(), 7);
    Clock.Advance(999);
    EXPECT_EQ(Cal->FocusedDateMonth(), 7);
    Clock.Advance(1);
    EXPECT_EQ(Cal->FocusedDateMonth(), 8);
    Clock.Advance(50);
    EXPECT_EQ(Cal->FocusedDateMonth(), 9);
    Clock.Advance(100);
    EXPECT_EQ(Cal->FocusedDateMonth(), 11);
    SendMouse(Cal, QEvent::MouseButtonRelease, Next);
    Clock.Advance(1000);
    EXPECT_EQ(Cal->FocusedDateMonth(), 11);
    EXPECT_TRUE(Ed->DroppedDown());
}

TEST_F(DateTimeTest, TheTimeFieldReadsWhatItCanWithABeepForWhatItDrops)
{
    struct TCase
    {
        const char *Typed;
        bool Seconds;
        int H, M, S, Beeps;
    } Cases[] = {
        {"12.5", true, 12, 5, 0, 0},
        {"25:30", true, 0, 0, 0, 1},
        {"9h30", true, 9, 30, 0, 1},
        {"10:11:12", false, 10, 11, 0, 0},
        {"10:11:12", true, 10, 11, 12, 0},
        {"930", true, 9, 30, 0, 0},
        // A long run of digits is read two at a time, never as one number.
        {"99999999999999999999", true, 0, 0, 0, 1},
        {"235959999999999", true, 23, 59, 59, 0},
    };
    ShowAt(ftDateTime, VarFromDateTime(EncodeDateTime(2024, 1, 17, 8, 0, 0, 0)));
    TCoolCalendarPanel *Cal = Opened();
    ASSERT_NE(Cal, nullptr);
    for (const TCase &C : Cases) {
        Cal->SetShowSeconds(C.Seconds);
        Cal->TimeEdit()->SetText(QString::fromLatin1(C.Typed));
        TBeepCounter Beeps;
        Cal->ReadTimeEdit(false);
        EXPECT_EQ(Cal->SelectedTimeHour(), C.H) << C.Typed;
        EXPECT_EQ(Cal->SelectedTimeMin(), C.M) << C.Typed;
        EXPECT_EQ(Cal->SelectedTimeSec(), C.S) << C.Typed;
        EXPECT_EQ(Beeps.Count, C.Beeps) << C.Typed;
    }
    // Confirmed through the calendar, the time comes into the editor.
    Cal->TimeEdit()->SetText(QStringLiteral("7.45"));
    Cal->DoConfirm();
    EXPECT_EQ(Ed->EditX()->Text(), QStringLiteral("17.01.2024 07:45:00"));
}

TEST_F(DateTimeTest, TheCalendarHasTheGridFamilysLook)
{
    // Image 336 (today) as a flat orange square.
    TZpDPIInfo *Entry = GetZpCore()->GetDPIInfoForDPI(96);
    QImage Icons(16 * 32, 16 * 20, QImage::Format_ARGB32_Premultiplied);
    Icons.fill(Qt::transparent);
    QPainter(&Icons).fillRect(336 % 32 * 16, 336 / 32 * 16, 16, 16, QColor(0xF0, 0x80, 0x10));
    Entry->GetCoreZpImageList(ilt16, true)->LoadFromImage(Icons);

    ShowAt(ftDateTime, VarFromDateTime(EncodeDate(2024, 1, 24)));
    TCoolCalendarPanel *Cal = Opened();
    ASSERT_NE(Cal, nullptr);
    const QImage Img = BaseTest::Grab(Cal);
    EXPECT_EQ(BaseTest::PixelAt(Img, 0, Img.height() / 2), clNavy) << "navy outline";
    EXPECT_EQ(BaseTest::PixelAt(Img, Img.width() - 1, Img.height() - 1), clNavy);

    // January 2024 begins on a Monday: 17 January (today) is cell 16, 24 January cell 23.
    const TPoint Today = Centre(Cal->GridCellRect(16));
    EXPECT_EQ(BaseTest::PixelAt(Img, Today.X - 7, Today.Y - 7), TColor(RGB(0xF0, 0x80, 0x10)));
    const TRect Cell = Cal->GridCellRect(23);
    const int BL = (Cell.Left + Cell.Right - 23) / 2, BT = (Cell.Top + Cell.Bottom - 19) / 2;
    EXPECT_EQ(BaseTest::PixelAt(Img, BL + 2, BT + 9), clSelectionBG);
    EXPECT_EQ(BaseTest::PixelAt(Img, BL - 1, BT + 9), clCalendar);

    // The week numbers are navy, and nothing silver stands between them and the days.
    const TRect First = Cal->GridCellRect(0);
    const TRect Week(First.Left - First.Width(), First.Top, First.Left, First.Bottom);
    int Navy = 0, Grey = 0, Silver = 0;
    for (int Y = Week.Top; Y < Week.Bottom; ++Y)
        for (int X = Week.Left; X < Week.Right; ++X) {
            const TColor P = BaseTest::PixelAt(Img, X, Y);
            Navy += P == clNavy;
            Grey += P == clGray;
        }
    for (int Y = First.Top; Y < Cal->GridCellRect(35).Bottom; ++Y)
        Silver += BaseTest::PixelAt(Img, First.Left, Y) == clSilver;
    EXPECT_GT(Navy, 5);
    EXPECT_EQ(Grey, 0);
    EXPECT_EQ(Silver, 0);

    // Days of the neighbouring months are as bold as the month's own: 1 February (cell 31)
    // has as many dark pixels as 1 January (cell 0) has, give or take the smoothing.
    auto Dark = [&](const TRect &R) {
        int N = 0;
        for (int Y = R.Top; Y < R.Bottom; ++Y)
            for (int X = R.Left; X < R.Right; ++X)
                N += qGray(Img.pixel(X, Y)) < 96;
        return N;
    };
    EXPECT_NEAR(Dark(Cal->GridCellRect(31)), Dark(Cal->GridCellRect(0)), 3);
}

} // namespace
