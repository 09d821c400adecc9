#pragma once
// A combo for a date, a time or both, whose drop-down is the calendar panel. The user types in a
// display format (the locale's or the form's own) or picks in the calendar; the value is empty
// (Null) or a date-time serial, and travels as text in a storage format (packed digits
// "ddmmyyyyhhnn" by default). The change events fire only at the three commit points: Enter, the
// loss of the focus and the calendar's confirmation, and only when the value differs from the one
// seen at focus entry or at the previous commit.
#include "package/controls/ZpCombo.h"
#include "package/visual/ZpContainerSeams.h"
#include "platform/DateUtils.h"
#include "platform/Variants.h"

class TZpCalendarPanel;

enum TDateTimeDispMode { dtdmAppSettings, dtdmDateFormat };
enum TDateTimeTextMode { dttmOldPackedFormat, dttmTextFormat };
enum TDateTimeMode { dtmDateTime, dtmDate, dtmTime };
enum TDateTimeTimeMode { dttlmShortFormat, dttlmLongFormat, dttlmShowSeconds, dttlmHideSeconds };

ZP_DECLARE_EXCEPTION(EDateTimePickerEx, Exception);

class TZpCustomDateTimePicker : public TCustomZpCombo, public IZpDateTimePicker
{
    ZP_CLASSNAME(TZpCustomDateTimePicker)
public:
    explicit TZpCustomDateTimePicker(TComponent *AOwner);
    ~TZpCustomDateTimePicker() override;

    // ---- formats and modes (a change keeps the value and rewrites the text)
    const QString &DispFormat() const { return FDispFmt; }
    void SetDispFormat(const QString &Value);
    const QString &TextFormat() const { return FTextFmt; }
    void SetTextFormat(const QString &Value);
    TDateTimeDispMode DispMode() const { return FDispMode; }
    void SetDispMode(TDateTimeDispMode Value);
    TDateTimeTextMode TextMode() const { return FTextMode; }
    void SetTextMode(TDateTimeTextMode Value);
    TDateTimeMode DateTimeMode() const { return FDateMode; }
    void SetDateTimeMode(TDateTimeMode Value);
    TDateTimeTimeMode TimeLength() const { return FTimeLength; }
    void SetTimeLength(TDateTimeTimeMode Value);
    // The format of the edit part and of the stored text as the modes make them.
    QString ActualDispFormat() const;
    void SetActualDispFormat(const QString &Value);
    QString ActualTextFormat() const;
    void SetActualTextFormat(const QString &Value);
    // A lower-case "s" outside quoted parts of the display format.
    bool SecondsAreVisible() const { return IsSecIn(ActualDispFormat()) > 0; }
    void SetSecondsAreVisible(bool Value) { SetTimeLength(Value ? dttlmShowSeconds : dttlmHideSeconds); }
    // The 1-based position of such an "s", 0 when there is none.
    static int IsSecIn(const QString &Format);
    bool EmptyDateIsValid() const { return !RequiredValue(); }
    void SetEmptyDateIsValid(bool Value);

    // ---- the value; every reader but Value parses the edit's text first
    const Variant &Value() const { return FAktDateTime; }
    void SetValue(const Variant &NewValue);
    const Variant &AsVariant() const { return FAktDateTime; }
    void SetAsVariant(const Variant &NewValue) { SetValue(NewValue); }
    const Variant &ValueAsVariant() const { return FAktDateTime; }
    QString DispText();
    void SetDispText(const QString &S);
    QString AsDispString() { return DispText(); }
    void SetAsDispString(const QString &S) { SetDispText(S); }
    QString AsTextString();
    void SetAsTextString(const QString &S);
    // The edit part's text as it stands.
    QString EditText();
    void SetEditText(const QString &S) { SetDispText(S); }
    bool EditTextIsValid() { return ParseEditText(); }
    // The edit holds text that gives no value at all (kept as typed when the picker is left), and
    // what its hint then says about it.
    bool IsUnreadableText();
    QString UnreadableTextHint();
    Variant ValueAsDateTime();
    void SetValueAsDateTime(TDateTime Value);
    // 0 when empty.
    TDateTime DateTime();
    void SetDateTime(TDateTime Value) { SetValueAsDateTime(Value); }
    TDateTime GetDateTime() { return DateTime(); }
    void SetNow() { SetValueAsDateTime(::Now()); }
    // The whole days or the time of day of the value (0 when empty), and setting either part.
    TDateTime GetDate();
    TDateTime GetTime();
    void SetDate(TDateTime Value);
    void SetTime(TDateTime Value);
    // -1 when empty. Writing a part outside its range empties the value; an impossible date
    // raises EConvertError.
    int Year();
    int Month();
    int Day();
    int Hour();
    int Minute();
    int Second();
    void SetYear(int Value) { SetPart(0, Value); }
    void SetMonth(int Value) { SetPart(1, Value); }
    void SetDay(int Value) { SetPart(2, Value); }
    void SetHour(int Value) { SetPart(3, Value); }
    void SetMinute(int Value) { SetPart(4, Value); }
    void SetSecond(int Value) { SetPart(5, Value); }
    // The entry text as a value (storage format) and back.
    Variant TextEnterAsVariant();
    void SetTextEnterAsVariant(const Variant &Value);
    TDateTime TextEnterAsDateTime();
    void SetTextEnterAsDateTime(TDateTime Value) { SetTextEnterAsVariant(VarFromDateTime(Value)); }

    TZpCalendarPanel *CalendarPanel() const;

    // ---- parsing and formatting with the display or the storage rules
    bool iDispTextToVariant(const QString &S, Variant &V);
    bool iTextTextToVariant(const QString &S, Variant &V);
    QString iGetAsDispText(const Variant &V) const;
    QString iGetAsTextText(const Variant &V) const;
    bool iSetAsDispText(const QString &S);
    bool iSetAsTextText(const QString &S);

    // ---- overrides
    void DoAfterSetName() override;
    bool GetHintData(QString &Data) override;
    QString GetTextValue() override;
    void SetTextValue(const QString &Value) override;
    bool IsValid(bool InitResult) override;
    bool IsEmpty() override;
    void SetEmpty(bool Value) override;
    bool iDoSetFocus() override;
    void DoCloseByCTRLF4() override;
    void InternalShowDropDownPanel(TWinControl *Panel, bool &CanShow) override;

    TNotifyEvent OnDateTimeChanged;

protected:
    // Typing changes the text only: OnChange fires at the commit points alone.
    void Change() override;
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void WMSetFocus(TMessage &Message) override;
    void WMKillFocus(TMessage &Message) override;
    void WndProc(TMessage &Message) override;

private:
    // The edit's text parsed with the display rules into the value; the parse result.
    bool ParseEditText();
    // The edit's text := the value in the display format.
    void UpdateText();
    void SetEditBoxText(const QString &S);
    void SetPart(int Part, int Value);
    void Commit();
    // OnChange, then OnDateTimeChanged.
    void FireChanges();
    void DoDateTimeChanged();
    void CalConfirm(TObject *Sender);
    void CalCancel(TObject *Sender);

    QString FDispFmt;
    QString FTextFmt;
    TDateTimeDispMode FDispMode = dtdmAppSettings;
    TDateTimeTextMode FTextMode = dttmOldPackedFormat;
    TDateTimeMode FDateMode = dtmDateTime;
    TDateTimeTimeMode FTimeLength = dttlmHideSeconds;
    Variant FAktDateTime;
    Variant FLastDateTime;
    bool FFiringChange = false;
};

class TZpDateTimePicker : public TZpCustomDateTimePicker
{
    ZP_CLASSNAME(TZpDateTimePicker)
public:
    explicit TZpDateTimePicker(TComponent *AOwner) : TZpCustomDateTimePicker(AOwner) {}
};
