/*
 * Keeps a date, a time or both behind an edit box with a drop-down calendar. The value is a
 * Variant, Null for none, and it is re-read from the edit's text before most reads, then written
 * back in the display form. A second, storage form made of bare digits serves the text property
 * and the entry text. Setters change the value silently; Enter, leaving the field and confirming
 * the calendar compare it with the last committed value and fire the change events when it
 * differs. Gaining the focus sets that baseline anew.
 */
#include "package/controls/ZpDateTimePicker.h"

#include "package/controls/ZpCalendar.h"
#include "package/controls/ZpImBtn.h"
#include "package/visual/ZpUDef.h"
#include "platform/SysUtils.h"
#include "platform/VirtualKeys.h"

namespace {

// The system's "Default" sound, played at once.
void MakeErrorSound()
{
    MessageBeep(MB_OK);
}

// Null and Unassigned both count as no value, so code that calls AsDateTime asks here first.
bool IsValue(const Variant &V)
{
    return !V.IsNull() && !V.IsEmpty();
}

// The value as it stands, Unassigned read as Null.
Variant Normalised(const Variant &V)
{
    return V.IsEmpty() ? Null() : V;
}

} // namespace

TZpCustomDateTimePicker::TZpCustomDateTimePicker(TComponent *AOwner) : TCustomZpCombo(AOwner)
{
    FClassCanUseEnter = false;
    FAktDateTime = Null();
    FLastDateTime = Null();
    SetDropDownPanelClass(TPanelClass::Of<TZpCalendarPanel>());
    SetDropDownHeightStyle(dssInternal);
    SetDropDownWidthStyle(dssInternal);
    // Unscaled starting size; InternalShowDropDownPanel replaces it with the size for the picker's
    // DPI at each opening.
    FDropDownWidth = 176;
    FDropDownHeight = 176;
    SetAutoSelect(true);
    // The button opens the calendar and shows one (the calendar panel's "today" picture), not
    // the general dialog picture of button edits.
    SetButtonImgIdxNormal(336);
    SetEditBoxText(iGetAsDispText(FAktDateTime));
}

TZpCustomDateTimePicker::~TZpCustomDateTimePicker()
{
    // The panel's handlers capture this picker, so the panel goes while the picker's own part
    // still exists.
    FreeDropDownPanel();
}

// Null when there is no panel yet or it is of another class; callers have to check.
TZpCalendarPanel *TZpCustomDateTimePicker::CalendarPanel() const
{
    return dynamic_cast<TZpCalendarPanel *>(DropDownPanel());
}

// ---- formats

int TZpCustomDateTimePicker::IsSecIn(const QString &Format)
{
    // A null Quote means outside quoted text; an s inside quotes is literal and skipped. The
    // result is a position counted from 1, so 0 can mean none: "hh:nn:ss" gives 7.
    QChar Quote;
    for (int I = 0; I < Format.size(); ++I) {
        const QChar C = Format[I];
        if (!Quote.isNull()) {
            if (C == Quote)
                Quote = QChar();
        } else if (C == u'"' || C == u'\'')
            Quote = C;
        else if (C == u's')
            return I + 1;
    }
    return 0;
}

// A custom format wins outright. Otherwise the time part is chosen by FTimeLength and then joined
// to the date or dropped according to FDateMode.
QString TZpCustomDateTimePicker::ActualDispFormat() const
{
    if (FDispMode == dtdmDateFormat)
        return FDispFmt;
    QString Time;
    switch (FTimeLength) {
    case dttlmShortFormat: Time = FormatSettings.ShortTimeFormat; break;
    case dttlmLongFormat: Time = FormatSettings.LongTimeFormat; break;
    case dttlmShowSeconds: Time = QStringLiteral("hh:nn:ss"); break;
    case dttlmHideSeconds: Time = QStringLiteral("hh:nn"); break;
    }
    switch (FDateMode) {
    case dtmDateTime: return FormatSettings.ShortDateFormat + " " + Time;
    case dtmDate: return FormatSettings.ShortDateFormat;
    case dtmTime: return Time;
    }
    return Time;
}

// The built-in forms are digits without separators, and iTextTextToVariant tells them apart by
// length alone: 14 or 12 digits for date and time, 8 for a date, 6 or 4 for a time. A change here
// must keep those lengths in step.
QString TZpCustomDateTimePicker::ActualTextFormat() const
{
    if (FTextMode == dttmTextFormat)
        return FTextFmt;
    const QString Seconds = SecondsAreVisible() ? QStringLiteral("ss") : QString();
    switch (FDateMode) {
    case dtmDateTime: return "ddmmyyyyhhnn" + Seconds;
    case dtmDate: return QStringLiteral("ddmmyyyy");
    case dtmTime: return "hhnn" + Seconds;
    }
    return QString();
}

void TZpCustomDateTimePicker::SetDispFormat(const QString &Value)
{
    if (Value == FDispFmt)
        return;
    // Typed text is taken into the value first, because UpdateText overwrites the edit.
    ParseEditText();
    FDispFmt = Value;
    UpdateText();
}

void TZpCustomDateTimePicker::SetDispMode(TDateTimeDispMode Value)
{
    if (Value == FDispMode)
        return;
    ParseEditText();
    FDispMode = Value;
    UpdateText();
}

void TZpCustomDateTimePicker::SetDateTimeMode(TDateTimeMode Value)
{
    if (Value == FDateMode)
        return;
    // The text was written in the old mode and parsing depends on FDateMode, so it is read before
    // the mode changes.
    ParseEditText();
    FDateMode = Value;
    UpdateText();
}

void TZpCustomDateTimePicker::SetTimeLength(TDateTimeTimeMode Value)
{
    if (Value == FTimeLength)
        return;
    ParseEditText();
    FTimeLength = Value;
    UpdateText();
}

void TZpCustomDateTimePicker::SetTextFormat(const QString &Value)
{
    FTextFmt = Value;
}

void TZpCustomDateTimePicker::SetTextMode(TDateTimeTextMode Value)
{
    if (Value == FTextMode)
        return;
    Variant V;
    // The entry text is read before the switch and written after it, since iGetAsTextText formats
    // by the current FTextMode. Passing through the display form drops whatever that form does not
    // show. If either reading fails, the picker's own Text() takes its place.
    if (iTextTextToVariant(TextEnter(), V)) {
        // The entry text goes through the display form into the new storage form.
        const QString Shown = iGetAsDispText(V);
        Variant Back;
        const bool Ok = iDispTextToVariant(Shown, Back);
        FTextMode = Value;
        SetTextEnter(Ok ? iGetAsTextText(Back) : Text());
    } else {
        FTextMode = Value;
        SetTextEnter(Text());
    }
}

void TZpCustomDateTimePicker::SetActualDispFormat(const QString &Value)
{
    SetDispFormat(Value);
    SetDispMode(dtdmDateFormat);
}

void TZpCustomDateTimePicker::SetActualTextFormat(const QString &Value)
{
    // The format is stored first, so that the mode switch already writes the entry text with it.
    SetTextFormat(Value);
    SetTextMode(dttmTextFormat);
}

void TZpCustomDateTimePicker::SetEmptyDateIsValid(bool Value)
{
    SetRequiredValue(!Value);
    DoValid();
}

// ---- parsing and formatting

bool TZpCustomDateTimePicker::iDispTextToVariant(const QString &S, Variant &V)
{
    // The result tells whether the text was accepted as it stands; V may hold a value even when it
    // is false. Callers that care about partly read text must look at both. Blank text gives Null
    // and is accepted unless a value is required.
    V = Unassigned();
    if (S.trimmed().isEmpty()) {
        V = Null();
        return !RequiredValue();
    }
    V = Null();
    bool R = false;
    try {
        TDateTime D = 0;
        switch (FDateMode) {
        case dtmDateTime:
            if (TryStrToDateTime(S, D)) {
                V = VarFromDateTime(D);
                R = true;
            }
            break;
        case dtmDate:
            // Text that fails as a plain date but reads as date and time keeps its date with a
            // false result; the caller then knows it was read in part.
            if (TryStrToDate(S, D)) {
                V = VarFromDateTime(D);
                R = true;
            } else if (TryStrToDateTime(S, D))
                V = VarFromDateTime(DateOf(D));
            break;
        case dtmTime:
            if (TryStrToTime(S, D)) {
                V = VarFromDateTime(D);
                R = true;
            } else if (TryStrToDateTime(S, D))
                V = VarFromDateTime(TimeOf(D));
            break;
        }
    } catch (const std::exception &) {
        R = false;
    }
    return R;
}

bool TZpCustomDateTimePicker::iTextTextToVariant(const QString &Source, Variant &V)
{
    // V stays Unassigned if a conversion throws, for example on a letter among the digits or on
    // month 13; the callers turn that into Null.
    V = Unassigned();
    const QString S = Source.trimmed();
    if (S.isEmpty()) {
        V = Null();
        return !RequiredValue();
    }
    try {
        auto Num = [&S](int From, int Count) { return StrToInt(S.mid(From, Count)); };
        // Fallback for text that is not in the digit form: the system's date and time reading,
        // with Null when that fails too.
        auto ByLocale = [&] {
            TDateTime D = 0;
            if (TryStrToDateTime(S, D)) {
                V = VarFromDateTime(D);
                return true;
            }
            V = Null();
            return false;
        };
        bool R = true;
        // A separator rules out the digit form, whatever the length: "14:30:00" has 8 characters
        // but is no date.
        if (S.contains(u'.') || S.contains(u':') || S.contains(u' '))
            R = ByLocale();
        else
            switch (S.size()) {
            // Day comes first, so "31122001" is read as day 31, month 12, year 2001.
            case 8: V = VarFromDateTime(EncodeDate(Num(4, 4), Num(2, 2), Num(0, 2))); break;
            case 4: V = VarFromDateTime(EncodeTime(Num(0, 2), Num(2, 2), 0, 0)); break;
            // Six digits are a time, not a short date: "143000" is 14:30:00.
            case 6: V = VarFromDateTime(EncodeTime(Num(0, 2), Num(2, 2), Num(4, 2), 0)); break;
            case 12:
                V = VarFromDateTime(EncodeDateTime(Num(4, 4), Num(2, 2), Num(0, 2), Num(8, 2), Num(10, 2), 0, 0));
                break;
            case 14:
                // "31122001143000" gives 31.12.2001 14:30:00; the 12-digit form is the same
                // without seconds.
                V = VarFromDateTime(
                    EncodeDateTime(Num(4, 4), Num(2, 2), Num(0, 2), Num(8, 2), Num(10, 2), Num(12, 2), 0));
                break;
            default: R = ByLocale(); break;
            }
        // The text may carry more than the mode wants, so the surplus part is cut off: in date
        // mode the 14-digit form keeps its date and gets time zero.
        if (IsValue(V)) {
            const TDateTime D = V.AsDateTime();
            if (FDateMode == dtmDate)
                V = VarFromDateTime(DateOf(D));
            else if (FDateMode == dtmTime)
                V = VarFromDateTime(TimeOf(D));
        }
        return R;
    } catch (const std::exception &) {
        return false;
    }
}

QString TZpCustomDateTimePicker::iGetAsDispText(const Variant &V) const
{
    return IsValue(V) ? FormatDateTime(ActualDispFormat(), V.AsDateTime()) : QString();
}

QString TZpCustomDateTimePicker::iGetAsTextText(const Variant &V) const
{
    return IsValue(V) ? FormatDateTime(ActualTextFormat(), V.AsDateTime()) : QString();
}

// The stored value is replaced even when the result is false: by the part that could be read, or
// by Null.
bool TZpCustomDateTimePicker::iSetAsDispText(const QString &S)
{
    FAktDateTime = Null();
    Variant V;
    const bool R = iDispTextToVariant(S, V);
    FAktDateTime = Normalised(V);
    return R;
}

bool TZpCustomDateTimePicker::iSetAsTextText(const QString &S)
{
    FAktDateTime = Null();
    Variant V;
    const bool R = iTextTextToVariant(S, V);
    FAktDateTime = Normalised(V);
    return R;
}

// ---- the edit's text

QString TZpCustomDateTimePicker::EditText()
{
    // The qualified call reaches the edit box itself. This class's own GetTextValue parses the
    // edit text first and would come back here without end.
    return TCustomZpCombo::GetTextValue();
}

void TZpCustomDateTimePicker::SetEditBoxText(const QString &S)
{
    TCustomZpCombo::SetTextValue(S);
}

// Makes the shown text the source of the value, so what the display form leaves out is lost:
// 14:30:45 shown as 14:30 is read back with zero seconds.
bool TZpCustomDateTimePicker::ParseEditText()
{
    return iSetAsDispText(EditText());
}

void TZpCustomDateTimePicker::UpdateText()
{
    SetEditBoxText(iGetAsDispText(FAktDateTime));
}

// ---- reading and writing the value

void TZpCustomDateTimePicker::SetValue(const Variant &NewValue)
{
    // The edit is rewritten even for an equal value, which replaces leftover typing. No event
    // fires here; if the field has the focus, the next Commit finds the difference and reports it.
    if (!ZpVarSameValue(NewValue, FAktDateTime))
        FAktDateTime = NewValue;
    UpdateText();
}

QString TZpCustomDateTimePicker::DispText()
{
    ParseEditText();
    return iGetAsDispText(FAktDateTime);
}

void TZpCustomDateTimePicker::SetDispText(const QString &S)
{
    iSetAsDispText(S);
    UpdateText();
}

QString TZpCustomDateTimePicker::AsTextString()
{
    ParseEditText();
    return iGetAsTextText(FAktDateTime);
}

// Takes the storage form and shows the display form: "311220011430" becomes 31.12.2001 14:30 in
// the picker's format. Text that cannot be read empties the field.
void TZpCustomDateTimePicker::SetAsTextString(const QString &S)
{
    iSetAsTextText(S);
    UpdateText();
}

QString TZpCustomDateTimePicker::GetTextValue()
{
    return AsTextString();
}

void TZpCustomDateTimePicker::SetTextValue(const QString &Value)
{
    SetAsTextString(Value);
}

Variant TZpCustomDateTimePicker::ValueAsDateTime()
{
    ParseEditText();
    return FAktDateTime;
}

void TZpCustomDateTimePicker::SetValueAsDateTime(TDateTime Value)
{
    FAktDateTime = VarFromDateTime(Value);
    UpdateText();
}

// No value comes back as 0, which is also a legal date and time; callers who need the difference
// use ValueAsDateTime or IsEmpty.
TDateTime TZpCustomDateTimePicker::DateTime()
{
    ParseEditText();
    return IsValue(FAktDateTime) ? FAktDateTime.AsDateTime() : 0;
}

TDateTime TZpCustomDateTimePicker::GetDate()
{
    return DateOf(DateTime());
}

TDateTime TZpCustomDateTimePicker::GetTime()
{
    return TimeOf(DateTime());
}

void TZpCustomDateTimePicker::SetDate(TDateTime Value)
{
    // The other half comes from the stored value, not from text still being typed. Setting
    // 1.1.2002 on 31.12.2001 14:30 gives 1.1.2002 14:30; with no value the time is zero.
    const TDateTime Old = IsValue(FAktDateTime) ? FAktDateTime.AsDateTime() : 0;
    FAktDateTime = VarFromDateTime(DateOf(Value) + TimeOf(Old));
    UpdateText();
}

void TZpCustomDateTimePicker::SetTime(TDateTime Value)
{
    const TDateTime Old = IsValue(FAktDateTime) ? FAktDateTime.AsDateTime() : 0;
    FAktDateTime = VarFromDateTime(DateOf(Old) + TimeOf(Value));
    UpdateText();
}

namespace {
struct TParts
{
    // Receives the 16-bit fields that DecodeDateTime fills in.
    std::uint16_t Y = 0, M = 0, D = 0, H = 0, N = 0, S = 0, MS = 0;
};
} // namespace

int TZpCustomDateTimePicker::Year()
{
    // DateTime() has to run before IsValue, as it refreshes FAktDateTime from the edit. The result
    // is -1 for no value; the five methods below work the same way.
    const TDateTime V = DateTime();
    return IsValue(FAktDateTime) ? YearOf(V) : -1;
}

int TZpCustomDateTimePicker::Month()
{
    const TDateTime V = DateTime();
    return IsValue(FAktDateTime) ? MonthOf(V) : -1;
}

int TZpCustomDateTimePicker::Day()
{
    const TDateTime V = DateTime();
    return IsValue(FAktDateTime) ? DayOf(V) : -1;
}

int TZpCustomDateTimePicker::Hour()
{
    const TDateTime V = DateTime();
    return IsValue(FAktDateTime) ? HourOf(V) : -1;
}

int TZpCustomDateTimePicker::Minute()
{
    const TDateTime V = DateTime();
    return IsValue(FAktDateTime) ? MinuteOf(V) : -1;
}

int TZpCustomDateTimePicker::Second()
{
    const TDateTime V = DateTime();
    return IsValue(FAktDateTime) ? SecondOf(V) : -1;
}

void TZpCustomDateTimePicker::SetPart(int Part, int Value)
{
    // Indexed by Part: year, month, day, hour, minute, second. The year's limits are placeholders,
    // since the check below skips part 0.
    static constexpr int Low[] = {0, 1, 1, 0, 0, 0};
    static constexpr int High[] = {0, 12, 31, 23, 59, 59};
    // A part outside its range empties the picker instead of raising.
    if (Part > 0 && (Value < Low[Part] || Value > High[Part])) {
        FAktDateTime = Null();
        UpdateText();
        return;
    }
    const TDateTime Old = IsValue(FAktDateTime) ? FAktDateTime.AsDateTime() : 0;
    TParts P;
    DecodeDateTime(Old, P.Y, P.M, P.D, P.H, P.N, P.S, P.MS);
    // Plain int copies let Value go to the encoding uncut by the 16-bit fields. The parts are set
    // one at a time, so the order counts: on 31 January, month 2 raises, while day 1 followed by
    // month 2 works.
    int Y = P.Y, M = P.M, D = P.D, H = P.H, N = P.N, S = P.S;
    int *Fields[] = {&Y, &M, &D, &H, &N, &S};
    *Fields[Part] = Value;
    // An impossible date raises the encoding error.
    FAktDateTime = VarFromDateTime(EncodeDateTime(Y, M, D, H, N, S, P.MS));
    UpdateText();
}

Variant TZpCustomDateTimePicker::TextEnterAsVariant()
{
    Variant V;
    // The result is ignored on purpose of the contract: unreadable entry text simply comes back as
    // Null.
    iTextTextToVariant(TextEnter(), V);
    return Normalised(V);
}

void TZpCustomDateTimePicker::SetTextEnterAsVariant(const Variant &Value)
{
    SetTextEnter(iGetAsTextText(Value));
}

TDateTime TZpCustomDateTimePicker::TextEnterAsDateTime()
{
    // An empty entry text fails with the variant conversion error.
    return TextEnterAsVariant().AsDouble();
}

// ---- validity

bool TZpCustomDateTimePicker::IsValid(bool)
{
    // The check reads the text without storing it: validating never changes the value.
    Variant V;
    const QString S = EditText();
    // For blank text Parsed is true only when no value is required. While the field has the focus,
    // spaces are judged by that; without the focus they pass like empty text.
    const bool Parsed = iDispTextToVariant(S, V);
    // Text that gives no value at all is kept when the picker is left (the user's typing is not
    // dropped), and stays invalid until it is corrected or emptied.
    const bool R = Focused() ? S.isEmpty() || Parsed : S.trimmed().isEmpty() || Parsed;
    return TCustomZpCombo::IsValid(R);
}

bool TZpCustomDateTimePicker::IsEmpty()
{
    // Unlike IsValid this stores what it reads, so unreadable text counts as empty and leaves the
    // value Null.
    ParseEditText();
    return !IsValue(FAktDateTime);
}

void TZpCustomDateTimePicker::SetEmpty(bool Value)
{
    if (!Value)
        return;
    FAktDateTime = Null();
    SetEditBoxText(QString());
}

bool TZpCustomDateTimePicker::GetHintData(QString &Data)
{
    // Has to come before DispText, which would read such text as Null and give an empty hint.
    if (IsUnreadableText()) {
        Data = UnreadableTextHint();
        return true;
    }
    Data = DispText();
    return !Data.trimmed().isEmpty();
}

bool TZpCustomDateTimePicker::IsUnreadableText()
{
    const QString S = EditText();
    if (S.trimmed().isEmpty())
        return false;
    Variant V;
    iDispTextToVariant(S, V);
    // Partly read text counts as readable: in date mode, a date followed by a time still gives a
    // date.
    return !IsValue(V);
}

QString TZpCustomDateTimePicker::UnreadableTextHint()
{
    const QString Typed = EditText().trimmed();
    // The sample goes through the picker's own display format, so the hint shows the form expected
    // here; day 31 cannot be mistaken for a month.
    const QString Example = iGetAsDispText(VarFromDateTime(EncodeDateTime(2001, 12, 31, 14, 30, 0, 0)));
    if (FDateMode == dtmTime)
        return QStringLiteral("„%1“ není platný čas. Zadejte jej jako %2, nebo pole vymažte.").arg(Typed, Example);
    return QStringLiteral("„%1“ není platné datum. Zadejte je jako %2, nebo pole vymažte.").arg(Typed, Example);
}

void TZpCustomDateTimePicker::DoAfterSetName()
{
    UpdateText();
}

// ---- commit points

void TZpCustomDateTimePicker::DoDateTimeChanged()
{
    if (OnDateTimeChanged && !EventsOff())
        OnDateTimeChanged(this);
}

void TZpCustomDateTimePicker::Change()
{
    // Typing ends in DoTextOnChanged; the inherited change notice passes only while FireChanges is
    // running.
    if (FFiringChange)
        TCustomZpCombo::Change();
    else
        DoTextOnChanged();
}

void TZpCustomDateTimePicker::FireChanges()
{
    FFiringChange = true;
    try {
        DoChange();
    } catch (...) {
        // Without this reset, a throwing handler would leave later typing reported as committed
        // changes.
        FFiringChange = false;
        throw;
    }
    FFiringChange = false;
    DoDateTimeChanged();
}

void TZpCustomDateTimePicker::Commit()
{
    if (ZpVarSameValue(FAktDateTime, FLastDateTime))
        return;
    // The baseline moves before the events, so a handler that leads back here finds nothing new
    // and the events do not repeat.
    FLastDateTime = FAktDateTime;
    FireChanges();
}

void TZpCustomDateTimePicker::KeyDown(WORD &Key, TShiftState Shift)
{
    if (Key != VK_RETURN) {
        TCustomZpCombo::KeyDown(Key, Shift);
        return;
    }
    // Enter reads the text, shows it in the display form and closes the calendar before Commit, so
    // change handlers see the finished state.
    ParseEditText();
    UpdateText();
    if (AutoSelect() && HandleAllocated())
        SelectAll();
    HideDropDownPanel();
    Key = 0;
    if (OnKeyDown)
        OnKeyDown(this, Key, Shift);
    Commit();
}

void TZpCustomDateTimePicker::WMSetFocus(TMessage &Message)
{
    TCustomZpCombo::WMSetFocus(Message);
    // Focus coming back from a closing calendar is no new visit: moving the baseline then would
    // hide a change not yet committed.
    if (HidingDropDownPanel())
        return;
    FLastDateTime = FAktDateTime;
    if (AutoSelect() && HandleAllocated())
        SelectAll();
}

void TZpCustomDateTimePicker::WMKillFocus(TMessage &Message)
{
    // Opening or closing the calendar does not count as leaving the field, so nothing is parsed or
    // committed then.
    if (!ShowingDropDownPanel() && !HidingDropDownPanel() && !IsDestroying()) {
        const bool Parsed = ParseEditText();
        const QString Formatted = iGetAsDispText(FAktDateTime);
        if (!Parsed && EditText() != Formatted)
            MakeErrorSound();
        // Text that gives no value stays as typed, shown invalid with its reason in the hint: the
        // user corrects it (a date dropped on leaving would be lost without a word, and the
        // sound is not heard everywhere). Text read in part is repaired to what was read.
        if (Parsed || IsValue(FAktDateTime))
            SetEditBoxText(Formatted);
        else
            DoValid();
        // Runs for unreadable text too: the value is Null by now, so a date held before is
        // reported as changed to none.
        Commit();
    }
    TCustomZpCombo::WMKillFocus(Message);
}

void TZpCustomDateTimePicker::WndProc(TMessage &Message)
{
    // The calendar is a popup that never takes the focus: while it is open, the keys typed in the
    // edit are the calendar's (Tab and Ctrl+F4 excepted).
    const bool Key = Message.Msg == WM_KEYDOWN || Message.Msg == WM_KEYUP || Message.Msg == WM_CHAR;
    if (Key && DroppedDown() && Message.WParam != VK_TAB) {
        TZpCalendarPanel *Panel = CalendarPanel();
        // In WM_CHAR the parameter is a character, not a key code, and the code of F4 equals the
        // letter s; hence the exclusion.
        const bool CtrlF4 = Message.WParam == VK_F4 && Message.Msg != WM_CHAR &&
            KeyDataToShiftState(Message.LParam).Contains(ssCtrl);
        if (Panel && !CtrlF4) {
            Panel->KeyTarget()->Perform(Message.Msg, Message.WParam, Message.LParam);
            Message.Result = 0;
            return;
        }
    }
    TCustomZpCombo::WndProc(Message);
}

// ---- the calendar

void TZpCustomDateTimePicker::InternalShowDropDownPanel(TWinControl *Panel, bool &)
{
    // The calendar's size at the picker's DPI.
    FDropDownWidth = GetDPIpix(176);
    FDropDownHeight = GetDPIpix(176);
    // The calendar opens on what is typed now, even if it was not committed.
    ParseEditText();
    auto *Cal = dynamic_cast<TZpCalendarPanel *>(Panel);
    if (!Cal)
        return;
    Cal->OnCancelMode = [this](TObject *Sender, TControl *CMSender) { SubComponentCancel(Sender, CMSender); };
    Cal->OnConfirmation = [this](TObject *Sender) { CalConfirm(Sender); };
    Cal->OnCancel = [this](TObject *Sender) { CalCancel(Sender); };
    // Losing the focus closes the calendar like a cancel, without taking its selection.
    Cal->OnKillFocus = [this](TObject *Sender) { CalCancel(Sender); };
    Cal->SetDateTimeMode(FDateMode == dtmDateTime ? cdtmDateTime : FDateMode == dtmDate ? cdtmDate : cdtmTime);
    Cal->SetShowSeconds(SecondsAreVisible());
    // With no value the calendar starts at the current moment, but the picker stays empty until
    // the user confirms.
    if (!IsValue(FAktDateTime)) {
        Cal->SetNow(true, true);
        return;
    }
    const TDateTime V = FAktDateTime.AsDateTime();
    TParts P;
    DecodeDateTime(V, P.Y, P.M, P.D, P.H, P.N, P.S, P.MS);
    if (FDateMode != dtmTime) {
        Cal->SetSelectedDateYear(P.Y);
        Cal->SetSelectedDateMonth(P.M);
        Cal->SetSelectedDateDay(P.D);
        Cal->SetFocusedDateMonth(P.M);
        Cal->SetFocusedDateYear(P.Y);
    }
    Cal->SetSelectedTimeHour(P.H);
    Cal->SetSelectedTimeMin(P.N);
    Cal->SetSelectedTimeSec(P.S);
}

bool TZpCustomDateTimePicker::iDoSetFocus()
{
    // The calendar never takes the focus (see WndProc): the edit keeps it.
    return true;
}

void TZpCustomDateTimePicker::CalConfirm(TObject *)
{
    TZpCalendarPanel *Cal = CalendarPanel();
    if (!Cal)
        return;
    // The part the mode does not use stays 0, so a date gets midnight and a time gets day zero.
    TDateTime Date = 0, Time = 0;
    if (FDateMode != dtmTime)
        Date = EncodeDate(Cal->SelectedDateYear(), Cal->SelectedDateMonth(), Cal->SelectedDateDay());
    if (FDateMode != dtmDate)
        Time = EncodeTime(Cal->SelectedTimeHour(), Cal->SelectedTimeMin(), Cal->SelectedTimeSec(), 0);
    const Variant New = VarFromDateTime(Date + Time);
    HideDropDownPanel();
    if (!ZpVarSameValue(New, FLastDateTime)) {
        // If the change is refused, the old value returns to the edit and no event fires. The
        // baseline is set before FireChanges, so leaving the field later does not report the same
        // change again.
        const bool Allowed = CanChange();
        if (Allowed)
            FAktDateTime = New;
        UpdateText();
        FLastDateTime = FAktDateTime;
        if (Allowed)
            FireChanges();
    }
    UpdateText();
}

void TZpCustomDateTimePicker::CalCancel(TObject *)
{
    // Hiding the panel can raise its cancel handlers again; this stops the second round.
    if (HidingDropDownPanel())
        return;
    // Must come before HideDropDownPanel, because DroppedDown is the condition for blocking the
    // button.
    if (DroppedDown() && Button1())
        Button1()->BlockForShortTime();
    HideDropDownPanel();
    UpdateText();
}

void TZpCustomDateTimePicker::DoCloseByCTRLF4()
{
    // Ctrl+F4 on an open calendar accepts its selection rather than cancelling it; CalConfirm
    // ignores the sender passed here.
    if (DroppedDown())
        CalConfirm(DropDownPanel());
    else
        TCustomZpCombo::DoCloseByCTRLF4();
}
