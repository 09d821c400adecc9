#pragma once
// The grid's cell editor for date, time and date-time fields: a drop-down combo whose drop-down is
// the grid family's calendar. The value is six numbers (day, month, year, hour, minute, second)
// and an empty flag, shown in the locale's format with leading zeros. The user types free text,
// read when the edit is confirmed: Czech weekday words for the coming days, a time written without
// separators, the time before the date; anything unreadable brings the previous value back. While
// the calendar is open the keys typed in the edit are the calendar's.
#include "package/controls/ZpCalendar.h"
#include "package/editors/CellEditorBase.h"
#include "package/editors/CoolCombo.h"
#include "platform/DateUtils.h"
#include "platform/Sets.h"

#include <QString>

class TCoolCalendarPanel;

enum TCDOption { cdtoDate, cdtoTime };
using TCDOptions = TSet<TCDOption>;

// Posted by the editor to itself to open the calendar once the call that showed it has returned
// (WParam cDateTimeDropDownWParam; LParam 1: OnButtonXClick fires too).
constexpr UINT cDateTimeDropDownMessage = 0x0464;
constexpr WPARAM cDateTimeDropDownWParam = 0x0400;

class TCIEDateTimeNC : public TCellEditorOf<TCustomCoolCombo>
{
    ZP_CLASSNAME(TCIEDateTimeNC)
public:
    explicit TCIEDateTimeNC(TComponent *AOwner);
    ~TCIEDateTimeNC() override;

    // ---- IEditor
    Variant GetField() override;
    void SetField(const Variant &Value) override;
    void SetActualFieldType(TZpFieldType Value) override;
    TEditorFlags GetEditorFlags() override;
    void SetEditorText(const QString &s) override;
    bool ValidateKey(WORD Key) override;
    void EditorShow(bool Focus, bool Unroll) override;
    void EditorHide() override;
    bool EditorIsEditorHWND(HWND Handle) override;
    bool EditorFocused() override { return Focused(); }
    void EditorSetEditLimit(int) override {}
    void EditorSetFont() override { EditX()->SetCoreFont(); }
    void EditorAssignColumn(TObject *Column) override { FColumn = Column; }
    bool DrawCell(TCanvas *Canvas, const TRect &CellRect, const TRect &TextRect, TZpField *Field,
        TCGDrawState DrawState) override;

    // ---- the value
    // Each stores its parts (milliseconds dropped), makes the value not empty and shows it; the
    // date leaves the time parts, the time the date parts as they were.
    void SetDate(TDateTime Value);
    void SetTime(TDateTime Value);
    void SetDateTime(TDateTime Value);
    // The edit's text read first (without OnChangeX), then the parts encoded.
    TDateTime GetDate();
    TDateTime GetTime();
    TDateTime GetDateTime();
    // The parts as the value gives them: a part the editor does not edit is 1.1.1900 00:00:00.
    int Date_GetDay();
    int Date_GetMonth();
    int Date_GetYear();
    int Time_GetHour();
    int Time_GetMin();
    int Time_GetSec();
    // The mask group of a format letter (D M Y h m s), -1 for none.
    int GetDispFIndex(QChar Letter) const;
    // The current date and time, shown.
    void SetCalNow();
    // The edit's text read (ReadText).
    void ReadEdit(bool CallOnChange);
    // Shows the value: empty, or the parts with leading zeros and the locale's separators.
    void UpdateEdit();
    // The free-form reader: a readable text becomes the value, anything else leaves it; the value
    // is shown again (digits alone stay as typed).
    void ReadText(const QString &Str, bool CallOnChange);

    TCDOptions Options() const { return FOptions; }
    bool Empty() const { return FEmpty; }
    // Direct access to the stored parts, without redisplay.
    int CalDate_Day() const { return FDay; }
    void SetCalDate_Day(int Value) { FDay = TDay(Value); }
    int CalDate_Month() const { return FMonth; }
    void SetCalDate_Month(int Value) { FMonth = TMonth(Value); }
    int CalDate_Year() const { return FYear; }
    void SetCalDate_Year(int Value) { FYear = TYear(Value); }
    int CalTime_Hour() const { return FHour; }
    void SetCalTime_Hour(int Value) { FHour = THour(Value); }
    int CalTime_Min() const { return FMin; }
    void SetCalTime_Min(int Value) { FMin = TMin(Value); }
    int CalTime_Sec() const { return FSec; }
    void SetCalTime_Sec(int Value) { FSec = TSec(Value); }
    const Variant &EditorFieldValue() const { return FField; }
    TObject *Column() const { return FColumn; }
    // The open calendar (nullptr while there is none).
    TCoolCalendarPanel *CalendarPanel() const;

    // Whether a control belongs to the drop-down: the calendar or its time field; IsAnyFocused
    // tells whether either has the focus.
    bool IsAPanelComponent(TObject *Sender, TControl *Control, bool &IsAnyFocused);
    // The inner edit's key filter: Esc is reported and refused.
    void KeyIsCorrect(TObject *Sender, WORD Key, bool &CanBe);

protected:
    void InternalShowDropDownPanel(TWinControl *Panel, bool &CanShow) override;
    void EditKeyDown(TObject *Sender, WORD &Key, TShiftState Shift) override;
    void EditKeyUp(TObject *Sender, WORD &Key, TShiftState Shift) override;
    void EditKillFocus(TObject *Sender, std::int32_t WParam, std::int32_t LParam) override;
    void EditChange(TObject *) override {}
    void Dispatch(TMessage &Message) override;
    void ChangeScale(int M, int D) override;
    // Message cDateTimeDropDownMessage.
    void UserMessage(TMessage &Message);

private:
    void CalConfirm(TObject *Sender);
    void CalCancel(TObject *Sender);
    void CalKillFocus(TObject *Sender);
    // The inner edit's messages: its keys are the open calendar's.
    void EditWindowProc(TMessage &Message);
    int MaskPart(QChar Letter, int Stored);

    TCDOptions FOptions{cdtoDate, cdtoTime};
    TDay FDay = 1;
    THour FHour = 0;
    TMin FMin = 0;
    TSec FSec = 0;
    TMonth FMonth = 1;
    TYear FYear = 1900;
    bool FEmpty = false;
    Variant FField;
    TObject *FColumn = nullptr;
};
