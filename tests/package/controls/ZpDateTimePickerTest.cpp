/*
 * Checks how the picker moves a date between three forms: the text in its storage format, the text
 * shown in the edit, and the date value. Typed text stays as it is until Enter or the loss of
 * focus commits it, which fires the change event and then the date event; setters change the value
 * silently. Further tests open the calendar, steer it with keys sent to the picker and confirm or
 * cancel it. The fixture supplies a second edit to take the focus, a counter of beeps and a common
 * list of events.
 */
#include "ControlsTestSupport.h"

#include "package/controls/ZpCalendar.h"
#include "package/controls/ZpComboBox.h"
#include "package/controls/ZpDateTimePicker.h"
#include "platform/DateUtils.h"
#include "package/visual/ZpPanel.h"
#include "platform/ModalLoops.h"
#include "platform/SysUtils.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ControlsTest;

namespace {

class DateTimePickerTest : public BaseTest::TFormTest
{
protected:
    void SetUp() override
    {
        BaseTest::TFormTest::SetUp();
        // The hook counts beeps in this fixture and therefore captures it. The previous hook is
        // kept and put back in TearDown, because a hook left in place would point to a destroyed
        // object.
        PreviousBeep = SetMessageBeepHook([this](UINT) { ++Beeps; });
        // Focus events need an active window.
        QApplication::setActiveWindow(Form.get());
        Other = new TZpEdit(Form.get());
        Other->SetParent(Form.get());
        Other->SetBounds(10, 200, 100, 21);
    }
    void TearDown() override
    {
        SetMessageBeepHook(PreviousBeep);
        BaseTest::TFormTest::TearDown();
    }
    // Both events write into one list, so tests can check their order as well as their number. The
    // handlers are attached after the mode is set, so the setup itself records nothing.
    TZpDateTimePicker *NewPicker(TDateTimeMode Mode = dtmDateTime)
    {
        auto *P = new TZpDateTimePicker(Form.get());
        P->SetParent(Form.get());
        P->SetLabelVisible(false);
        P->SetBounds(10, 10, 200, 21);
        P->SetDateTimeMode(Mode);
        P->OnChange = [this](TObject *) { Events.push_back("change"); };
        P->OnDateTimeChanged = [this](TObject *) { Events.push_back("datetime"); };
        return P;
    }
    // The milliseconds are 0, and without a time the result is midnight.
    static TDateTime At(int Y, int M, int D, int H = 0, int N = 0, int S = 0)
    {
        return EncodeDateTime(Y, M, D, H, N, S, 0);
    }

    TZpEdit *Other = nullptr;
    int Beeps = 0;
    std::vector<QString> Events;
    TMessageBeepHook PreviousBeep;
};

TEST_F(DateTimePickerTest, FormatsFollowTheModes)
{
    TZpDateTimePicker *P = NewPicker();
    EXPECT_EQ(P->ActualDispFormat(), FormatSettings.ShortDateFormat + " hh:nn");
    EXPECT_EQ(P->ActualTextFormat(), "ddmmyyyyhhnn");
    P->SetDateTime(At(2026, 3, 3, 14, 5, 31));
    // The 31 seconds are missing because the storage format follows what is shown, and seconds are
    // off by default.
    EXPECT_EQ(P->Text(), "030320261405");
    EXPECT_EQ(P->EditText(), "03.03.2026 14:05");
    // A new format reads the text with the old one: the hidden seconds are gone.
    P->SetTimeLength(dttlmShowSeconds);
    EXPECT_TRUE(P->SecondsAreVisible());
    EXPECT_EQ(P->Text(), "03032026140500");
    P->SetDateTime(At(2026, 3, 3, 14, 5, 31));
    EXPECT_EQ(P->Text(), "03032026140531");
    EXPECT_EQ(P->EditText(), "03.03.2026 14:05:31");
    P->SetDateTimeMode(dtmTime);
    EXPECT_EQ(P->ActualTextFormat(), "hhnnss");
    EXPECT_EQ(P->EditText(), "14:05:31");
    P->SetDateTimeMode(dtmDate);
    EXPECT_EQ(P->ActualTextFormat(), "ddmmyyyy");
    EXPECT_EQ(P->Text(), "30121899") << "the time mode kept the time of day alone";
    P->SetDateTime(At(2026, 3, 3));
    P->SetActualDispFormat("d.m.yyyy");
    // Setting a format of one's own also switches the mode, here for the shown text and below for
    // the stored one, without a separate call.
    EXPECT_EQ(P->DispMode(), dtdmDateFormat);
    EXPECT_EQ(P->EditText(), "3.3.2026");
    P->SetActualTextFormat("yyyymmdd");
    EXPECT_EQ(P->TextMode(), dttmTextFormat);
    EXPECT_EQ(P->Text(), "20260303");

    // The result is the position of the first "s", counted from 1, and 0 when there is none.
    // Quoted text is skipped but still counted: in the fourth format the seconds start at 11,
    // behind the quoted "s" and its space. A capital "SS" is not recognised.
    struct
    {
        const char *Format;
        int Position;
    } const Seconds[] = {{"hh:nn:ss", 7}, {"hh:nn", 0}, {"hh:nn 's'", 0}, {"\"s\" hh:nn:ss", 11}, {"hh:nn:SS", 0}};
    for (const auto &C : Seconds)
        EXPECT_EQ(TZpCustomDateTimePicker::IsSecIn(C.Format), C.Position) << C.Format;
}

TEST_F(DateTimePickerTest, StorageTextParsesDigitsByLength)
{
    // The number of digits decides the meaning: 4 are hours and minutes, 6 add seconds, 8 are a
    // date, and 12 or 14 a date with a time. Seven fit nothing, and 31042026 fails because April
    // has 30 days. The mode then keeps its part, so 030320261405 gives only the date in a date
    // picker and only 14:05 in a time picker.
    struct Case
    {
        const char *Text;
        TDateTimeMode Mode;
        bool Ok;
        TDateTime Expected; // -1: empty
    } const Cases[] = {
        {"12122026", dtmDateTime, true, At(2026, 12, 12)},
        {"1030", dtmDateTime, true, EncodeTime(10, 30, 0, 0)},
        {"103015", dtmDateTime, true, EncodeTime(10, 30, 15, 0)},
        {"030320261405", dtmDateTime, true, At(2026, 3, 3, 14, 5)},
        {"03032026140531", dtmDateTime, true, At(2026, 3, 3, 14, 5, 31)},
        {"030320261405", dtmDate, true, At(2026, 3, 3)},
        {"030320261405", dtmTime, true, EncodeTime(14, 5, 0, 0)},
        {"12.12.2026 10:30", dtmDateTime, true, At(2026, 12, 12, 10, 30)},
        {"31042026", dtmDateTime, false, -1},
        {"12x22026", dtmDateTime, false, -1},
        {"1234567", dtmDateTime, false, -1},
        {"", dtmDateTime, true, -1},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Text);
        TZpDateTimePicker *P = NewPicker(C.Mode);
        // With seconds hidden, SetText would lose the 31 of 14:05:31 and the comparison below
        // would fail.
        P->SetTimeLength(dttlmShowSeconds);
        Variant V;
        EXPECT_EQ(P->iTextTextToVariant(C.Text, V), C.Ok);
        P->SetText(C.Text);
        // Unparsable and empty text both leave a null value; only the result of the parser,
        // checked above, tells them apart.
        if (C.Expected < 0) {
            EXPECT_TRUE(P->Value().IsNull());
            EXPECT_EQ(P->EditText(), "");
        } else {
            // Dates are floating-point days, so they are compared with a tolerance: 1e-9 of a day
            // is less than a tenth of a millisecond.
            EXPECT_NEAR(P->Value().AsDateTime(), C.Expected, 1e-9);
        }
        delete P;
    }
    TZpDateTimePicker *R = NewPicker();
    R->SetEmptyDateIsValid(false);
    Variant V;
    // Blanks count as empty, and empty is refused once an empty date is no longer valid.
    EXPECT_FALSE(R->iTextTextToVariant("  ", V));
    EXPECT_TRUE(V.IsNull());
}

TEST_F(DateTimePickerTest, PartSettersAndEmptiness)
{
    TZpDateTimePicker *P = NewPicker();
    EXPECT_TRUE(P->IsEmpty());
    EXPECT_EQ(P->Year(), -1);
    P->SetDateTime(At(2026, 4, 15, 8, 30));
    // A number no month can have empties the value without an error. Day 31 in April, tried next,
    // is different: the number is possible but the date is not, so that setter throws and the 15th
    // remains.
    P->SetMonth(13);
    EXPECT_TRUE(P->Value().IsNull());
    EXPECT_EQ(P->EditText(), "");
    P->SetDateTime(At(2026, 4, 15, 8, 30));
    EXPECT_THROW(P->SetDay(31), EConvertError);
    EXPECT_EQ(P->Day(), 15);
    P->SetDay(30);
    P->SetHour(23);
    P->SetMinute(59);
    P->SetYear(2027);
    EXPECT_EQ(P->EditText(), "30.04.2027 23:59");
    // Out of range again, since seconds end at 59. The value is emptied even though this picker
    // does not show seconds.
    P->SetSecond(60);
    EXPECT_TRUE(P->IsEmpty());
    // An empty value counts from 30 December 1899.
    P->SetHour(10);
    EXPECT_EQ(P->Text(), "301218991000");
    // Only the date is taken over: the 5 o'clock in the argument is ignored and the 10:00 already
    // held stays. SetTime does the reverse and keeps 2 January.
    P->SetDate(At(2026, 1, 2, 5));
    EXPECT_EQ(P->Text(), "020120261000");
    P->SetTime(EncodeTime(7, 45, 0, 0));
    EXPECT_EQ(P->Text(), "020120260745");
    EXPECT_NEAR(P->GetTime(), EncodeTime(7, 45, 0, 0), 1e-9);
    // Has no effect on a picker that holds a value. In the other direction the value goes, and
    // DateTime then reads as 0.
    P->SetEmpty(false);
    EXPECT_FALSE(P->IsEmpty());
    P->SetEmpty(true);
    EXPECT_TRUE(P->IsEmpty());
    EXPECT_EQ(P->DateTime(), 0);
    // The entry text is in the storage format; an empty one is no number.
    P->SetTextEnterAsDateTime(At(2026, 5, 6, 7, 8));
    EXPECT_EQ(P->TextEnter(), "060520260708");
    EXPECT_NEAR(P->TextEnterAsDateTime(), At(2026, 5, 6, 7, 8), 1e-9);
    P->SetTextEnterAsVariant(Null());
    EXPECT_THROW(P->TextEnterAsDateTime(), EVariantError);
    EXPECT_TRUE(Events.empty()) << "setters fire nothing";
}

TEST_F(DateTimePickerTest, ADateTypedIntoADatePickerWithATimeIsRepairedOnLeaving)
{
    TZpDateTimePicker *P = NewPicker(dtmDate);
    P->SetFocus();
    ASSERT_TRUE(P->Focused());
    TypeText(P, "12.12.2026 10:30");
    EXPECT_EQ(P->EditText(), "12.12.2026 10:30");
    // While typing, the edit is already marked invalid, since a date picker takes no time, but it
    // neither beeps nor alters the text. Both wait until the focus leaves.
    EXPECT_FALSE(P->EditTextIsValid());
    EXPECT_FALSE(P->Valid());
    EXPECT_EQ(Beeps, 0);
    Other->SetFocus();
    EXPECT_EQ(P->EditText(), "12.12.2026");
    EXPECT_EQ(Beeps, 1);
    EXPECT_TRUE(P->Valid());
    EXPECT_EQ(Events, (std::vector<QString>{"change", "datetime"}));
    // Unparsable text stays as typed, invalid, after a sound; the value it leaves is empty, a change.
    P->SetFocus();
    // The repaired date is still in the edit, so it is selected for the new text to replace it.
    P->SelectAll();
    TypeText(P, "zítra");
    Other->SetFocus();
    EXPECT_EQ(P->EditText(), "zítra");
    EXPECT_EQ(Beeps, 2);
    EXPECT_FALSE(P->Valid());
    EXPECT_TRUE(P->IsEmpty());
    // Two commits with two events each: the repaired date, then the change from that date to
    // empty.
    EXPECT_EQ(Events.size(), 4u);
}

TEST_F(DateTimePickerTest, EnterCommitsOnce)
{
    TZpDateTimePicker *P = NewPicker();
    P->SetFocus();
    // Parts typed with one digit are accepted; the commit pads them, both in the shown and in the
    // stored text.
    TypeText(P, "1.2.2026 9:05");
    PressKey(P, Qt::Key_Return);
    EXPECT_EQ(P->EditText(), "01.02.2026 09:05");
    EXPECT_EQ(P->Text(), "010220260905");
    EXPECT_EQ(Events, (std::vector<QString>{"change", "datetime"}));
    PressKey(P, Qt::Key_Return);
    Other->SetFocus();
    EXPECT_EQ(Events.size(), 2u) << "nothing new to commit";
}

TEST_F(DateTimePickerTest, TheCalendarOpensOnTheValueOrNowAndConfirms)
{
    // An empty picker opens on the current time, so the clock is fixed to make the selected day,
    // hour and minute predictable.
    const TNowOverride Now(At(2027, 2, 10, 9, 41, 12));
    TZpDateTimePicker *P = NewPicker();
    P->SetFocus();
    P->DoButton1Click();
    ASSERT_TRUE(P->DroppedDown());
    auto *Cal = dynamic_cast<TZpCalendarPanel *>(P->DropDownPanel());
    ASSERT_NE(Cal, nullptr);
    EXPECT_TRUE(Cal->IsPopupWindow());
    EXPECT_EQ(Cal->DateTimeMode(), cdtmDateTime);
    EXPECT_EQ(Cal->SelectedDateYear(), 2027);
    EXPECT_EQ(Cal->SelectedDateDay(), 10);
    EXPECT_EQ(Cal->SelectedTimeHour(), 9);
    EXPECT_EQ(Cal->SelectedTimeMin(), 41);
    EXPECT_TRUE(P->Focused()) << "the edit keeps the focus";
    // Keys typed in the edit are the calendar's while it is open.
    PressKey(P, Qt::Key_Right);
    EXPECT_EQ(Cal->SelectedDateDay(), 11);
    PressKey(P, Qt::Key_Return);
    EXPECT_FALSE(P->DroppedDown());
    // The clock stood at 9:41:12, and the confirmed value is 9:41:00.
    EXPECT_NEAR(P->DateTime(), At(2027, 2, 11, 9, 41), 1e-9) << "seconds are not shown: 0";
    EXPECT_EQ(Events, (std::vector<QString>{"change", "datetime"}));

    // It opens on the value; Ctrl+F4 takes the calendar's selection.
    P->DoButton1Click();
    // The panel is fetched again after each opening, so the test does not rely on getting the same
    // object every time.
    Cal = dynamic_cast<TZpCalendarPanel *>(P->DropDownPanel());
    ASSERT_NE(Cal, nullptr);
    EXPECT_EQ(Cal->SelectedDateDay(), 11);
    EXPECT_EQ(Cal->FocusedDateMonth(), 2);
    Cal->SetSelectedDateDay(20);
    PressKey(P, Qt::Key_F4, Qt::ControlModifier);
    EXPECT_FALSE(P->DroppedDown());
    EXPECT_EQ(P->Day(), 20);
    EXPECT_EQ(Events.size(), 4u);

    // Esc closes without a change; a veto keeps the old value and fires nothing.
    P->DoButton1Click();
    PressKey(P, Qt::Key_Escape);
    EXPECT_FALSE(P->DroppedDown());
    P->OnCanChange = [](TObject *, bool &Can) { Can = false; };
    P->DoButton1Click();
    Cal = dynamic_cast<TZpCalendarPanel *>(P->DropDownPanel());
    ASSERT_NE(Cal, nullptr);
    Cal->SetSelectedDateDay(25);
    // The calendar has the 25th selected when it confirms, so the 20th below can only be the old
    // value kept by the veto.
    Cal->DoConfirm();
    EXPECT_EQ(P->Day(), 20);
    EXPECT_EQ(Events.size(), 4u);
}

TEST_F(DateTimePickerTest, ATimePickerTypesIntoTheCalendarsTimeEdit)
{
    TZpDateTimePicker *P = NewPicker(dtmTime);
    P->SetTimeLength(dttlmShowSeconds);
    P->SetText("081500");
    P->SetFocus();
    P->DoButton1Click();
    auto *Cal = dynamic_cast<TZpCalendarPanel *>(P->DropDownPanel());
    ASSERT_NE(Cal, nullptr);
    ASSERT_NE(Cal->TimeEdit(), nullptr);
    EXPECT_EQ(Cal->TimeEdit()->Text(), "08:15:00");
    // The picker keeps the focus and passes its keys to this target, which is why the text below
    // is typed into the picker yet arrives in the time edit.
    EXPECT_EQ(Cal->KeyTarget(), Cal->TimeEdit());
    // Without the selection the digits would be added to 08:15:00 instead of replacing it. The
    // four digits are read as hours and minutes, and the seconds become 0.
    Cal->TimeEdit()->SelectAll();
    TypeText(P, "1745");
    PressKey(P, Qt::Key_Return);
    EXPECT_FALSE(P->DroppedDown());
    EXPECT_EQ(P->EditText(), "17:45:00");
    EXPECT_EQ(Events, (std::vector<QString>{"change", "datetime"}));
}

TEST_F(DateTimePickerTest, ContainersLeaveTheCalendarsTimeEditToThePicker)
{
    auto *Box = new TZpPanel(Form.get());
    Box->SetParent(Form.get());
    Box->SetBounds(0, 40, 390, 100);
    auto *P = new TZpDateTimePicker(Form.get());
    P->SetParent(Box);
    P->SetBounds(10, 10, 250, 21);
    P->SetDateTime(At(2026, 5, 1, 8, 0));
    // Makes the current date the entry value, so the container finds nothing changed before the
    // calendar opens.
    P->SetValueToEnter();
    EXPECT_TRUE(Box->AreAllValuesEqualEnter(true, nullptr));
    P->SetFocus();
    P->DoButton1Click();
    auto *Cal = dynamic_cast<TZpCalendarPanel *>(P->DropDownPanel());
    ASSERT_NE(Cal, nullptr);
    ASSERT_NE(Cal->TimeEdit(), nullptr);
    // Makes sure the case is a real one: the open calendar holds an edit that counts as modified
    // on its own. The container must still report no change, since the picker answers for its
    // calendar.
    ASSERT_TRUE(Cal->TimeEdit()->Modified()) << "the time edit has no entry text";
    EXPECT_TRUE(Box->AreAllValuesEqualEnter(true, nullptr));
}


// A message was shown (a modal form) and the user goes on typing: a date that is no date is still
// cleared with a sound when the user leaves the picker, so the form never shows a date it does not
// hold (the value saved would be none while the text shows a date).
// A date that does not exist, typed and left (after a message box took the focus once before):
// the text stays, red (invalid) with the reason in its hint, and nothing of it is lost; the date
// corrected in the same field is valid again and its hint is the date.
TEST_F(DateTimePickerTest, AnUnparsableDateIsKeptOnLeavingInvalidWithItsReason)
{
    TZpDateTimePicker *P = NewPicker(dtmDate);
    auto *Combo = new TZpComboBox(Form.get());
    Combo->SetParent(Form.get());
    Combo->SetBounds(10, 100, 100, 21);
    Combo->SetFocus();
    // The hook closes the modal form at once by setting its result, so ShowModal returns without a
    // user. The previous hook is put back right after the message has gone.
    const TModalLoopHook Before = SetModalLoopHook([](TCustomForm *F) { F->SetModalResult(mrOk); });
    {
        TForm Message(nullptr);
        Message.ShowModal();
    }
    SetModalLoopHook(Before);
    // Lets pending window and focus events of the closed message arrive now, not in the middle of
    // the typing that follows.
    QApplication::processEvents();
    Other->SetFocus();
    P->SetFocus();
    TypeText(P, "31.02.2001");
    Combo->SetFocus();
    EXPECT_EQ(P->EditText(), "31.02.2001");
    EXPECT_EQ(Beeps, 1);
    // The edit shows a text while the value is empty, so code that saves the value must look at
    // Valid to tell this from a field left blank.
    EXPECT_TRUE(P->IsEmpty());
    EXPECT_FALSE(P->Valid());
    EXPECT_FALSE(P->EditTextIsValid());
    QString Hint;
    ASSERT_TRUE(P->GetHintData(Hint));
    // The hint quotes the typed text and gives an example of a correct date, so the reason can be
    // read without another message.
    EXPECT_EQ(Hint, QStringLiteral("„31.02.2001“ není platné datum. Zadejte je jako 31.12.2001, nebo pole vymažte."));
    // Entering and leaving again keeps it too.
    P->SetFocus();
    Combo->SetFocus();
    EXPECT_EQ(P->EditText(), "31.02.2001");
    P->SetFocus();
    // The rejected text is still in the field and has to be selected, otherwise the new date would
    // be added to it. The 28th is the last day of February in 2001.
    P->SelectAll();
    TypeText(P, "28.02.2001");
    Combo->SetFocus();
    EXPECT_TRUE(P->Valid());
    EXPECT_FALSE(P->IsEmpty());
    ASSERT_TRUE(P->GetHintData(Hint));
    EXPECT_EQ(Hint, QStringLiteral("28.02.2001"));
}
} // namespace
