#pragma once
// The drop-down calendar of the date-time picker: a frameless top-most panel that shows one month
// as a grid of days with ISO week numbers, steps through months and years by buttons, menus, keys
// and the mouse, and carries a small time edit at its bottom (date and time) or shows a clock face
// in place of the grid (time only). It paints everything into an off-screen bitmap rebuilt after
// each change and reports selection changes (OnChange), confirmation (OK, Enter, double click),
// cancellation (cancel button, Esc) and the loss of the focus to a window outside it.
#include "package/controls/ZpEdit.h"
#include "package/visual/ZpContainerSeams.h"
#include "package/visual/ZpWinControl.h"

#include <cstdint>
#include <functional>
#include <memory>

class TBitmap;
class TMenuItem;
class TTimer;
class TZpPopupMenu;

using TDayOfWeek = std::uint8_t; // 0..6
using TMonth = std::uint8_t;     // 1..12
using TDay = std::uint8_t;       // 1..31
using THour = std::uint8_t;      // 0..24
using TMin = std::uint8_t;       // 0..59
using TSec = std::uint8_t;       // 0..59
// Declared 1900..2100; the navigation keeps it within 100..9999.
using TYear = std::uint16_t;

enum TZpCalendarPanelState { cldStNone, cldStBtnL, cldStBtnP, cldStLMouseDown, cldStBtnN, cldStBtnE, cldStBtnG };
enum TUnderLine { cluNone, cluMonth, cluYear };
enum TCalendarDateTimeMode { cdtmDateTime, cdtmDate, cdtmTime };

using TKillFocusEvent = std::function<void(TObject *Sender, TMessage &Message)>;
using TCancelEvent = std::function<void(TObject *Sender, TControl *CMSender)>;

// Sizes at 96 DPI.
constexpr int cTitleHeight = 30;
constexpr int cBottomHeight = 22;
constexpr int cSelSizeX = 23;
constexpr int cSelSizeY = 19;
// The year menu: a jump of 10 and five years either side.
constexpr int cYPopupBigBefDist = 10;
constexpr int cYPopupBefCnt = 5;
constexpr int cYPopupAftCnt = 5;
constexpr int cYPopupBigAftDist = 10;

constexpr TColor clTitleBck = TColor(0x8D4C20);
constexpr TColor clCalendar = TColor(0xE9E9E9);
constexpr TColor clSelectionBG = TColor(0xD0C8BC);
constexpr TColor clHourHandColor = clTeal;
constexpr TColor clMinuteHandColor = clTeal;
constexpr TColor clHourHandFrame = clBlack;
constexpr TColor clMinuteHandFrame = clBlack;
constexpr TColor clSecondHandColor = clBlack;
constexpr TColor cl5MinuteDot = clTeal;

// The time edit at the bottom of the calendar. Its focus loss goes to the panel's callback.
class TTimeEdit : public TZpEdit
{
    ZP_CLASSNAME(TTimeEdit)
public:
    explicit TTimeEdit(TComponent *AOwner) : TZpEdit(AOwner) {}

    TKillFocusEvent FOnKillFocus;

protected:
    void CMHintShow(TMessage &Message) override;
    void WMKillFocus(TMessage &Message) override;
};

// One cell of the month grid: its date, and whether it belongs to the shown month (bold).
struct TCalendarCell
{
    int Year = 0;
    int Month = 0;
    int Day = 0;
    bool Bold = false;
    // Past the last day that can be encoded (31 December 9999): nothing is shown.
    bool Empty = true;
};

class TZpCalendarPanel : public TZpWinControlWithCanvas, public IZpDropDownPanel
{
    ZP_CLASSNAME(TZpCalendarPanel)
public:
    explicit TZpCalendarPanel(TComponent *AOwner);
    ~TZpCalendarPanel() override;

    TTimeEdit *TimeEdit() const { return FTimeEdit; }
    bool ShowSeconds() const { return FShowSeconds; }
    void SetShowSeconds(bool Value);
    TCalendarDateTimeMode DateTimeMode() const { return FDateTimeMode; }
    // Always rebuilds: the time edit is made anew for the modes that have one.
    void SetDateTimeMode(TCalendarDateTimeMode Value);

    // The date setters store without a range check and without a change event.
    int SelectedDateDay() const { return FSelDay; }
    void SetSelectedDateDay(int Value);
    int SelectedDateMonth() const { return FSelMonth; }
    void SetSelectedDateMonth(int Value);
    int SelectedDateYear() const { return FSelYear; }
    void SetSelectedDateYear(int Value);
    int FocusedDateMonth() const { return FFocMonth; }
    void SetFocusedDateMonth(int Value);
    int FocusedDateYear() const { return FFocYear; }
    void SetFocusedDateYear(int Value);
    // The time setters set the typed value too and rewrite the time edit.
    int SelectedTimeHour() const { return FSelHour; }
    void SetSelectedTimeHour(int Value);
    int SelectedTimeMin() const { return FSelMin; }
    void SetSelectedTimeMin(int Value);
    int SelectedTimeSec() const { return FSelSec; }
    void SetSelectedTimeSec(int Value);
    // Today as selection and shown month; the current time through the time setters.
    void SetNow(bool SetDate, bool SetTime);

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    // The scaled sizes follow the DPI of the form the panel comes to lie in.
    void SetParent(TWinControl *AParent) override;

    // ---- navigation (each rebuilds and repaints; years stop at 100 and 9999)
    void FocusNextMonth();
    void FocusPrevMonth();
    void FocusNextYear();
    void FocusPrevYear();
    void SelectNextMonth();
    void SelectPrevMonth();
    void SelectNextYear();
    void SelectPrevYear();
    void SelectNextDay();
    void SelectPrevDay();
    void SelectNextWeek();
    void SelectPrevWeek();
    // The shown month and the selection := (Y, M), the day clipped; fires the change.
    void DoSelectDate(int Y, int M, int D);

    // Where the keys go that the owner passes on while the panel is a popup window, which never
    // takes the focus itself: the time edit in the time mode or after a click into it, else the
    // panel.
    TWinControl *KeyTarget();

    // Reads the time edit (see the source); true when nothing had to be discarded.
    bool ReadTimeEdit(bool Temp);
    void UpdateTimeEdit();
    void DoConfirm();
    void DoCancel();
    void RebuildMonthPopUp();
    void RebuildYearPopUp();

    // ---- what the picture and the mouse work with (tests read them)
    // Cell K (0..41, row by row from Monday) of the shown month's six weeks.
    TCalendarCell GridCell(int K) const;
    // The ISO week of grid row R (1..6): 0 when the shown month cannot be encoded, -1 when nothing
    // is shown.
    int GridWeek(int R) const;
    // Cell K's rectangle in client coordinates.
    TRect GridCellRect(int K);
    TZpPopupMenu *MonthPopUp() const { return FMonthPopUp.get(); }
    TZpPopupMenu *YearPopUp() const { return FYearPopUp.get(); }
    TBitmap *BufBitmap() const { return FBufBitmap.get(); }
    TTimer *Timer() const { return FTimer.get(); }
    TZpCalendarPanelState State() const { return FState; }
    TUnderLine UnderLine() const { return FUnderLine; }
    int StartDay() const { return FStartDay; }
    TRect BtnLRect() const { return FBtnLRect; }
    TRect BtnPRect() const { return FBtnPRect; }
    TRect BtnNRect() const { return FBtnNRect; }
    TRect BtnERect() const { return FBtnERect; }
    TRect BtnGRect() const { return FBtnGRect; }
    TRect MonthRect() const { return FMonthRect; }
    TRect YearRect() const { return FYearRect; }
    int TitleHeight() const { return FTitleHeight; }
    int BottomHeight() const { return FBottomHeight; }
    // The typed time that drives the clock.
    int TempSelHour() const { return FTempSelHour; }
    int TempSelMin() const { return FTempSelMin; }
    int TempSelSec() const { return FTempSelSec; }

    TNotifyEvent OnConfirmation;
    TNotifyEvent OnCancel;
    // The focus went to a window outside the panel and its time edit (the panel's own event, in
    // place of the control base's focus-loss event).
    TNotifyEvent OnKillFocus;
    TCancelEvent OnCancelMode;

protected:
    // What a descendant's picture may change: the outline (clNone: the style's frame colour), the
    // week numbers' colour, every day number bold or only those of the shown month, and the line
    // between the week numbers and the days.
    struct TCalendarLook
    {
        TColor Outline = clNone;
        TColor WeekNumbers = clGray;
        bool AllDaysBold = false;
        bool WeekLine = true;
    };
    TCalendarLook FLook;

    void CreateParams(TCreateParams &Params) override;
    void CreateWnd() override;
    void Paint() override;
    void ChangeScale(int M, int D) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void KeyUp(WORD &Key, TShiftState Shift) override;
    void WndProc(TMessage &Message) override;
    void WMKillFocus(TMessage &Message) override;

private:
    void CreateTimeEdit();
    void UpdateScaledSizes();
    void PlaceTimeEdit();
    void CreateBufBitmap();
    void PaintClock(TCanvas *C);
    // The grid: left edge of the Monday column, top of the day names, cell size.
    void GridGeometry(int &X1, int &Y0, int &CellW, int &CellH);
    void RebuildAndInvalidate();
    void FireChange();
    bool Running() const;
    // The grid cell under a point selects its day (see the source); true when it handled one.
    bool SetDateFromPosition(int X, int Y, bool SetState);
    void TimerOnTimer(TObject *Sender);
    void MonthPopUpClick(TObject *Sender);
    void YearPopUpClick(TObject *Sender);
    void TimeEditKillFocus(TObject *Sender, TMessage &Message);
    void TimeEditKeyUp(TObject *Sender, WORD &Key, TShiftState Shift);
    void TimeEditMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void CMHintShow(TMessage &Message) override;
    int ImageSize();

    bool FShowSeconds = false;
    TCalendarDateTimeMode FDateTimeMode = cdtmDate;
    TDay FSelDay = 1;
    TMonth FSelMonth = 1;
    TMonth FFocMonth = 1;
    TYear FSelYear = 2000;
    TYear FFocYear = 2000;
    THour FSelHour = 0;
    THour FTempSelHour = 0;
    TMin FSelMin = 0;
    TMin FTempSelMin = 0;
    TSec FSelSec = 0;
    TSec FTempSelSec = 0;
    std::unique_ptr<TZpPopupMenu> FMonthPopUp;
    std::unique_ptr<TZpPopupMenu> FYearPopUp;
    TRect FBtnLRect, FBtnPRect, FBtnNRect, FBtnERect, FBtnGRect;
    TRect FMonthRect, FYearRect;
    TZpCalendarPanelState FState = cldStNone;
    TUnderLine FUnderLine = cluNone;
    std::unique_ptr<TBitmap> FBufBitmap;
    // The picture waits for the panel to be shown.
    bool FBufDirty = true;
    std::unique_ptr<TTimer> FTimer;
    bool FNoChange = false;
    TPoint FMPoint{-1, -1};
    int FStartDay = 0;
    int FTitleHeight = cTitleHeight;
    int FBottomHeight = cBottomHeight;
    int FSelSizeX = cSelSizeX;
    int FSelSizeY = cSelSizeY;
    TTimeEdit *FTimeEdit = nullptr;
    HWND FPrevActiveWindow = 0;
    bool FKeysToTimeEdit = false;
};
