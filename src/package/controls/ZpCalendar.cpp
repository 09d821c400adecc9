// The calendar panel: state, setters, navigation, keys, mouse, menus, the time edit and the window
// behaviour. The picture is built in ZpCalendarPaint.cpp.
#include "package/controls/ZpCalendar.h"

#include "package/foundation/ZpLng.h"
#include "package/visual/ZpPopupMenu.h"
#include "platform/Application.h"
#include "platform/DateUtils.h"
#include "platform/Graphics.h"
#include "platform/Menus.h"
#include "platform/SysUtils.h"
#include "platform/VirtualKeys.h"

#include <algorithm>

namespace {

// The month and year steps and the year menu keep to these limits, both ends included. The
// property setters and DoSelectDate do not test them, so their callers must pass a valid year.
constexpr int cMinYear = 100;
constexpr int cMaxYear = 9999;

// The system's "Default" sound, played at once.
void MakeErrorSound()
{
    MessageBeep(MB_OK);
}

} // namespace

// ---- time edit

void TTimeEdit::CMHintShow(TMessage &Message)
{
    // The base class goes first because it may fill in or clear HintStr. A result of 1 suppresses
    // the hint; otherwise the result the base set stands.
    TZpEdit::CMHintShow(Message);
    auto *Info = reinterpret_cast<THintInfo *>(Message.LParam);
    if (!ShowHint() || !Info || Info->HintStr.isEmpty())
        Message.Result = 1;
}

void TTimeEdit::WMKillFocus(TMessage &Message)
{
    // The box gives up its caret and colours as any edit does, then the panel decides.
    TZpEdit::WMKillFocus(Message);
    if (FOnKillFocus)
        FOnKillFocus(this, Message);
}

// ---- construction

TZpCalendarPanel::TZpCalendarPanel(TComponent *AOwner) : TZpWinControlWithCanvas(AOwner)
{
    SetShowHint(true);
    SetControlStyle(TControlStyle{csCaptureMouse, csClickEvents, csDoubleClicks, csReplicatable, csOpaque,
        csNoDesignVisible, csAcceptsControls});
    // The scaled heights must be there before CreateTimeEdit, which places the box by
    // FBottomHeight.
    UpdateScaledSizes();
    CreateTimeEdit();
    // Only the date is taken from the clock; the time keeps its initial value until it is set,
    // typed or refreshed by the "now" button.
    SetNow(true, false);
    FMonthPopUp = std::make_unique<TZpPopupMenu>(nullptr);
    FYearPopUp = std::make_unique<TZpPopupMenu>(nullptr);
    SetColor(clWhite);
    try {
        FBufBitmap = std::make_unique<TBitmap>();
    } catch (const std::exception &) {
        // Without a buffer the panel still gets constructed; SetBounds tests the pointer before it
        // resizes the bitmap.
        FBufBitmap.reset();
    }
    // Comes after the buffer is created, so that this call also gives the bitmap its first size.
    SetBounds(Left(), Top(), 176, 176);
    FTimer = std::make_unique<TTimer>(nullptr);
    FTimer->SetEnabled(false);
    FTimer->SetOnTimer([this](TObject *Sender) { TimerOnTimer(Sender); });
    SetTabStop(false);
    SetTabOrder(0);
    SetVisible(false);
}

TZpCalendarPanel::~TZpCalendarPanel()
{
    // Sets csDestroying first, which makes Running false. Deleting a focused time edit below can
    // still send focus messages, and they then reach no event handler of the owner.
    Destroying();
    if (FTimer)
        FTimer->SetEnabled(false);
    FTimer.reset();
    FBufBitmap.reset();
    FMonthPopUp.reset();
    FYearPopUp.reset();
    delete FTimeEdit;
    // Cleared because the methods that base destruction may still reach, such as WMKillFocus and
    // PlaceTimeEdit, test this pointer before they use it.
    FTimeEdit = nullptr;
}

// The common gate for change, confirm, cancel and focus events: nothing is reported while the
// panel is being loaded or destroyed.
bool TZpCalendarPanel::Running() const
{
    const TComponentState S = ComponentState();
    return !S.Contains(csLoading) && !S.Contains(csDestroying);
}

// Reports a changed date or time. The Select... methods only move the state and redraw, so a
// caller that wants the change reported calls this afterwards, as the arrow keys do.
void TZpCalendarPanel::FireChange()
{
    if (Running())
        DoChange();
}

void TZpCalendarPanel::RebuildAndInvalidate()
{
    // A hidden panel builds its picture when it is shown.
    if (!Visible()) {
        // The CM_VISIBLECHANGED branch of WndProc looks at this flag and builds the picture once,
        // however many setters ran while the panel was hidden.
        FBufDirty = true;
        return;
    }
    CreateBufBitmap();
    Invalidate();
}

int TZpCalendarPanel::ImageSize()
{
    return GetDPIInfo()->GetDPIpxForImageListType(ilt16);
}

void TZpCalendarPanel::UpdateScaledSizes()
{
    FTitleHeight = GetDPIpix(cTitleHeight);
    FBottomHeight = GetDPIpix(cBottomHeight);
    FSelSizeX = GetDPIpix(cSelSizeX);
    FSelSizeY = GetDPIpix(cSelSizeY);
}

// Centres the box in the bottom strip and across the panel. With a height of 176, a strip of 30
// and a box of 15 the top is (352 - 30 - 15) / 2 = 153, so the box takes 153 to 168 within the
// strip from 146 to 176.
void TZpCalendarPanel::PlaceTimeEdit()
{
    if (!FTimeEdit)
        return;
    int W = GetDPIpix(50);
    const int H = GetDPIpix(15);
    // With seconds the field widens to its text: scrolled, it would hide the hour.
    if (FShowSeconds) {
        TBitmap Probe;
        GetDPIInfo()->SetFontToCoreFont(Probe.Canvas()->Font());
        W = std::max(W, Probe.Canvas()->TextWidth(QStringLiteral("00:00:00")) + GetDPIpix(6));
    }
    // The limit is set before the bounds, since a smaller limit left from an earlier scale would
    // cut the new height.
    FTimeEdit->Constraints()->SetMaxHeight(H);
    FTimeEdit->SetBounds((Width() - W) / 2, (2 * Height() - FBottomHeight - H) / 2, W, H);
}

void TZpCalendarPanel::SetParent(TWinControl *AParent)
{
    TZpWinControlWithCanvas::SetParent(AParent);
    // Read again after the base call, so that the scale in force under the new parent counts; the
    // box is placed from these sizes and therefore follows them.
    UpdateScaledSizes();
    PlaceTimeEdit();
    RebuildAndInvalidate();
}

void TZpCalendarPanel::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TZpWinControlWithCanvas::SetBounds(ALeft, ATop, AWidth, AHeight);
    PlaceTimeEdit();
    // The buffer follows the client area but never falls below 1 x 1, so a collapsed panel still
    // has a valid bitmap to draw on.
    if (FBufBitmap)
        FBufBitmap->SetSize(std::max(1, ClientWidth()), std::max(1, ClientHeight()));
    RebuildAndInvalidate();
    // Paints at once instead of waiting for the next paint message.
    Update();
}

void TZpCalendarPanel::ChangeScale(int M, int D)
{
    if (M != D) {
        FTitleHeight = MulDiv(cTitleHeight, M, D);
        FBottomHeight = MulDiv(cBottomHeight, M, D);
        FSelSizeX = MulDiv(cSelSizeX, M, D);
        FSelSizeY = MulDiv(cSelSizeY, M, D);
        InvalidateWhole();
    }
    TZpWinControlWithCanvas::ChangeScale(M, D);
}

// ---- window

void TZpCalendarPanel::CreateParams(TCreateParams &Params)
{
    TZpWinControlWithCanvas::CreateParams(Params);
    // The styles are assigned, not added, so WS_CHILD is gone: the panel is a top-level popup that
    // can reach beyond the edges of its form. WS_CLIPCHILDREN keeps its own painting off the time
    // edit.
    Params.Style = WS_POPUP | WS_CLIPCHILDREN;
    // As a tool window it gets no taskbar button, and topmost keeps it above ordinary windows.
    Params.ExStyle = WS_EX_CONTROLPARENT | WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
}

void TZpCalendarPanel::CreateWnd()
{
    TZpWinControlWithCanvas::CreateWnd();
}

void TZpCalendarPanel::WndProc(TMessage &Message)
{
    switch (Message.Msg) {
    // Claims that the background is erased, because the prepared picture covers the client area; a
    // real erase before it would flicker.
    case WM_ERASEBKGND: Message.Result = 1; return;
    // Without this, dialog navigation would take the arrow keys for moving between controls and
    // KeyDown would not see them.
    case WM_GETDLGCODE: Message.Result = DLGC_WANTARROWS; return;
    case WM_ACTIVATE:
        TZpWinControlWithCanvas::WndProc(Message);
        // The form keeps its active caption while the panel is active.
        if ((Message.WParam & 0xFFFF) != 0) {
            // The low word of WParam is nonzero on activation, and LParam is then the window
            // losing it, which can be null. The handle is kept for WM_ACTIVATEAPP.
            FPrevActiveWindow = HWND(Message.LParam);
            if (FPrevActiveWindow)
                SendMessage(FPrevActiveWindow, WM_NCACTIVATE, 1, 0);
        }
        return;
    case WM_ACTIVATEAPP:
        TZpWinControlWithCanvas::WndProc(Message);
        // When the whole application loses activation, the form's caption has to be set inactive
        // here, because the branch above had it drawn as active.
        if (Message.WParam == 0 && FPrevActiveWindow)
            SendMessage(FPrevActiveWindow, WM_NCACTIVATE, 0, 0);
        return;
    case WM_SYSCOMMAND:
        // The system uses the low four bits of WParam itself, so they are masked off before the
        // comparison. Swallowing SC_KEYMENU keeps Alt from starting menu mode while the panel is
        // active.
        if ((Message.WParam & 0xFFF0) == SC_KEYMENU)
            return;
        break;
    case CM_VISIBLECHANGED:
        TZpWinControlWithCanvas::WndProc(Message);
        if (Visible() && FBufDirty)
            CreateBufBitmap();
        return;
    case CM_CANCELMODE:
        // LParam carries the control that caused the cancel; the owner decides in the event
        // whether the panel has to close.
        if (OnCancelMode && Running())
            OnCancelMode(this, reinterpret_cast<TControl *>(Message.LParam));
        return;
    default: break;
    }
    TZpWinControlWithCanvas::WndProc(Message);
}

void TZpCalendarPanel::WMKillFocus(TMessage &Message)
{
    TZpWinControlWithCanvas::WMKillFocus(Message);
    // Moving between the panel and its time edit is silent.
    if (FTimeEdit && (!FTimeEdit->HandleAllocated() || GetFocus() == FTimeEdit->Handle()))
        return;
    if (OnKillFocus && Running())
        OnKillFocus(this);
}

void TZpCalendarPanel::CMHintShow(TMessage &Message)
{
    auto *Info = reinterpret_cast<THintInfo *>(Message.LParam);
    // Starts as "no hint", so each early return below suppresses it; only the last line can allow
    // one.
    Message.Result = 1;
    if (!Info)
        return;
    const TPoint P = Info->CursorPos;
    const std::pair<TRect, const QString *> Parts[] = {
        {FBtnLRect, &sTxtCalendarHintLeftBtn},
        {FBtnPRect, &sTxtCalendarHintRightBtn},
        {FBtnNRect, &sTxtCalendarHintNewBtn},
        {FBtnERect, &sTxtCalendarHintExitBtn},
        {FBtnGRect, &sTxtCalendarHintGoBtn},
        {FMonthRect, &sTxtCalendarHintMonthSel},
        {FYearRect, &sTxtCalendarHintYearSel},
    };
    QString Text;
    bool Found = false;
    for (const auto &[R, S] : Parts)
        if (R.Contains(P)) {
            Text = *S;
            // The hint stays valid while the cursor is inside this rectangle; leaving it makes the
            // application ask again, and the next part gets its own text.
            Info->CursorRect = R;
            Found = true;
            break;
        }
    if (!Found) {
        // Title and bottom strip have hints only on their parts. What lies between them shows the
        // component's own hint.
        if (P.Y <= FTitleHeight + 5 || P.Y >= Height() - FBottomHeight - 1)
            return;
        Text = GetComponentHint();
        Info->CursorRect = TRect(0, FTitleHeight + 5, Width(), Height() - FBottomHeight - 1);
    }
    Info->HintStr = Text;
    Message.Result = (Text.isEmpty() || !ShowHint()) ? 1 : 0;
}

// ---- setters

void TZpCalendarPanel::SetSelectedDateDay(int Value)
{
    // Like the setters after it, this changes one field without a range check, without clipping
    // the day to the month and without FireChange. Selected and focused month are separate:
    // setting one leaves the other alone.
    if (Value == FSelDay)
        return;
    FSelDay = TDay(Value);
    RebuildAndInvalidate();
}

void TZpCalendarPanel::SetSelectedDateMonth(int Value)
{
    if (Value == FSelMonth)
        return;
    FSelMonth = TMonth(Value);
    RebuildAndInvalidate();
}

void TZpCalendarPanel::SetSelectedDateYear(int Value)
{
    if (Value == FSelYear)
        return;
    FSelYear = TYear(Value);
    RebuildAndInvalidate();
}

void TZpCalendarPanel::SetFocusedDateMonth(int Value)
{
    if (Value == FFocMonth)
        return;
    FFocMonth = TMonth(Value);
    RebuildAndInvalidate();
}

void TZpCalendarPanel::SetFocusedDateYear(int Value)
{
    if (Value == FFocYear)
        return;
    FFocYear = TYear(Value);
    RebuildAndInvalidate();
}

void TZpCalendarPanel::SetSelectedTimeHour(int Value)
{
    if (Value == FSelHour)
        return;
    // The temporary value moves along, so a half-typed time from ReadTimeEdit(true) does not
    // outlive a newly set one. The picture is rebuilt only in time mode, while the box gets its
    // new text in either case.
    FSelHour = FTempSelHour = THour(Value);
    if (FDateTimeMode == cdtmTime)
        RebuildAndInvalidate();
    UpdateTimeEdit();
}

void TZpCalendarPanel::SetSelectedTimeMin(int Value)
{
    if (Value == FSelMin)
        return;
    FSelMin = FTempSelMin = TMin(Value);
    if (FDateTimeMode == cdtmTime)
        RebuildAndInvalidate();
    UpdateTimeEdit();
}

void TZpCalendarPanel::SetSelectedTimeSec(int Value)
{
    if (Value == FSelSec)
        return;
    FSelSec = FTempSelSec = TSec(Value);
    if (FDateTimeMode == cdtmTime)
        RebuildAndInvalidate();
    UpdateTimeEdit();
}

void TZpCalendarPanel::SetShowSeconds(bool Value)
{
    if (Value == FShowSeconds)
        return;
    FShowSeconds = Value;
    PlaceTimeEdit();
    UpdateTimeEdit();
}

// Tells the owner of a popup panel, which holds the focus itself, where to pass its keys. The flag
// is set by the mode and then by the last click: on the time edit or on the panel.
TWinControl *TZpCalendarPanel::KeyTarget()
{
    if (FKeysToTimeEdit && FTimeEdit)
        return FTimeEdit;
    return this;
}

void TZpCalendarPanel::SetDateTimeMode(TCalendarDateTimeMode Value)
{
    FDateTimeMode = Value;
    FKeysToTimeEdit = Value == cdtmTime;
    // The box is made anew on every call, even for the same mode. Typed text that was not
    // confirmed is lost, since CreateTimeEdit fills the new box from the selected time.
    delete FTimeEdit;
    FTimeEdit = nullptr;
    if (Value == cdtmDateTime || Value == cdtmTime)
        CreateTimeEdit();
    RebuildAndInvalidate();
}

void TZpCalendarPanel::SetNow(bool SetDate, bool SetTime)
{
    if (SetDate) {
        std::uint16_t Y = 0, M = 0, D = 0;
        DecodeDate(::Date(), Y, M, D);
        // The date fields are written directly, without a redraw, so a caller that changes a
        // visible panel must rebuild the picture itself. The time goes through the setters, which
        // refresh the box.
        FSelYear = FFocYear = TYear(Y);
        FSelMonth = FFocMonth = TMonth(M);
        FSelDay = TDay(D);
    }
    if (SetTime) {
        std::uint16_t H = 0, N = 0, S = 0, MS = 0;
        DecodeTime(::Now(), H, N, S, MS);
        SetSelectedTimeHour(H);
        SetSelectedTimeMin(N);
        SetSelectedTimeSec(S);
    }
}

// ---- navigation

void TZpCalendarPanel::FocusNextMonth()
{
    if (FFocMonth == 12 && FFocYear >= cMaxYear)
        return;
    if (FFocMonth == 12) {
        FFocMonth = 1;
        ++FFocYear;
    } else
        ++FFocMonth;
    RebuildAndInvalidate();
}

void TZpCalendarPanel::FocusPrevMonth()
{
    if (FFocMonth == 1 && FFocYear <= cMinYear)
        return;
    if (FFocMonth == 1) {
        FFocMonth = 12;
        --FFocYear;
    } else
        --FFocMonth;
    RebuildAndInvalidate();
}

void TZpCalendarPanel::FocusNextYear()
{
    if (FFocYear >= cMaxYear)
        return;
    ++FFocYear;
    RebuildAndInvalidate();
}

void TZpCalendarPanel::FocusPrevYear()
{
    if (FFocYear <= cMinYear)
        return;
    --FFocYear;
    RebuildAndInvalidate();
}

namespace {
// Keeps the day valid after a change of month or year: 31 March going forward becomes 30 April,
// and 29 February 2024 becomes 28 February 2025. The lost days do not come back on the next step.
int ClipDay(int Year, int Month, int Day)
{
    return std::min(Day, DaysInAMonth(Year, Month));
}
} // namespace

void TZpCalendarPanel::SelectNextMonth()
{
    // The limit is tested here as well as in FocusNextMonth. That method would just return, and
    // the lines below would still pull the selection into the focused month.
    if (FFocMonth == 12 && FFocYear >= cMaxYear)
        return;
    FocusNextMonth();
    FSelMonth = FFocMonth;
    FSelYear = FFocYear;
    // Month and year must be set before, because the clipping goes by their new values.
    FSelDay = TDay(ClipDay(FSelYear, FSelMonth, FSelDay));
    RebuildAndInvalidate();
}

void TZpCalendarPanel::SelectPrevMonth()
{
    if (FFocMonth == 1 && FFocYear <= cMinYear)
        return;
    FocusPrevMonth();
    FSelMonth = FFocMonth;
    FSelYear = FFocYear;
    FSelDay = TDay(ClipDay(FSelYear, FSelMonth, FSelDay));
    RebuildAndInvalidate();
}

void TZpCalendarPanel::SelectNextYear()
{
    if (FFocYear >= cMaxYear)
        return;
    FocusNextYear();
    FSelYear = FFocYear;
    FSelDay = TDay(ClipDay(FSelYear, FSelMonth, FSelDay));
    RebuildAndInvalidate();
}

void TZpCalendarPanel::SelectPrevYear()
{
    if (FFocYear <= cMinYear)
        return;
    FocusPrevYear();
    FSelYear = FFocYear;
    FSelDay = TDay(ClipDay(FSelYear, FSelMonth, FSelDay));
    RebuildAndInvalidate();
}

void TZpCalendarPanel::SelectNextDay()
{
    if (FFocMonth == 12 && FFocYear >= cMaxYear && FSelDay == 31)
        return;
    // An ordinary step applies only when the selection lies in the month on show. Otherwise the
    // step first brings the selection into that month, on its first day going forward and on its
    // last day going back.
    if (FSelMonth == FFocMonth && FSelYear == FFocYear) {
        if (FSelDay >= DaysInAMonth(FFocYear, FFocMonth)) {
            SelectNextMonth();
            // Overwrites the clipped day that SelectNextMonth left, so 31 January goes on to 1
            // February and not to the 28th.
            FSelDay = 1;
        } else
            ++FSelDay;
    } else {
        FSelYear = FFocYear;
        FSelMonth = FFocMonth;
        FSelDay = 1;
    }
    RebuildAndInvalidate();
}

void TZpCalendarPanel::SelectPrevDay()
{
    if (FFocMonth == 1 && FFocYear <= cMinYear && FSelDay == 1)
        return;
    if (FSelMonth != FFocMonth || FSelYear != FFocYear) {
        FSelYear = FFocYear;
        FSelMonth = FFocMonth;
        FSelDay = TDay(DaysInAMonth(FFocYear, FFocMonth));
    } else if (FSelDay == 1) {
        SelectPrevMonth();
        // The length is taken after the step, from the month just entered: 1 March 2024 goes back
        // to 29 February.
        FSelDay = TDay(DaysInAMonth(FSelYear, FSelMonth));
    } else
        --FSelDay;
    RebuildAndInvalidate();
}

void TZpCalendarPanel::SelectNextWeek()
{
    if (FFocMonth == 12 && FFocYear >= cMaxYear && FSelDay > 24)
        return;
    if (FSelMonth == FFocMonth && FSelYear == FFocYear) {
        const int Length = DaysInAMonth(FFocYear, FFocMonth);
        if (FSelDay < Length - 6)
            FSelDay += 7;
        else {
            // Worked out before SelectNextMonth, which changes both month and day. In a month of
            // 31 days the 24th still moves to the 31st by the branch above, while the 28th gives
            // 28 + 7 - 31 = 4, the 4th of the next month.
            const int Day = FSelDay + 7 - Length;
            SelectNextMonth();
            FSelDay = TDay(Day);
        }
    } else {
        FSelYear = FFocYear;
        FSelMonth = FFocMonth;
        FSelDay = 1;
    }
    RebuildAndInvalidate();
}

void TZpCalendarPanel::SelectPrevWeek()
{
    if (FFocMonth == 1 && FFocYear <= cMinYear && FSelDay < 8)
        return;
    if (FSelMonth == FFocMonth && FSelYear == FFocYear) {
        if (FSelDay >= 8)
            FSelDay -= 7;
        else {
            // The day is saved because SelectPrevMonth may clip it. From the 3rd, back into a
            // month of 30 days, the result is 3 + 30 - 7 = 26.
            const int Day = FSelDay;
            SelectPrevMonth();
            FSelDay = TDay(Day + DaysInAMonth(FSelYear, FSelMonth) - 7);
        }
    } else {
        FSelYear = FFocYear;
        FSelMonth = FFocMonth;
        FSelDay = TDay(DaysInAMonth(FFocYear, FFocMonth));
    }
    RebuildAndInvalidate();
}

// Jumps to a date, moving focus and selection together, and reports the change once. Home, End and
// both menus pass the present day, which is clipped to the target month.
void TZpCalendarPanel::DoSelectDate(int Y, int M, int D)
{
    FFocYear = FSelYear = TYear(Y);
    FFocMonth = FSelMonth = TMonth(M);
    FSelDay = TDay(ClipDay(Y, M, D));
    RebuildAndInvalidate();
    FireChange();
}

// ---- grid hit test

bool TZpCalendarPanel::SetDateFromPosition(int X, int Y, bool SetState)
{
    if (FDateTimeMode == cdtmTime)
        return false;
    const int W = Width(), H = Height();
    // The grid has eight columns and seven rows; column 0 and row 0 hold no days. Unscaled at a
    // width of 176, a cell is (176 - 6) / 8 = 21 wide and the grid starts at (176 - 168 - 5) / 2 +
    // 3 = 4, so X = 30 falls in column 1.
    const int CW = (W - GetDPIpix(6)) / 8;
    const int CH = (H - (FTitleHeight + GetDPIpix(3)) - FBottomHeight) / 7;
    if (CW <= 0 || CH <= 0)
        return false;
    const int Column = (X - ((W - 8 * CW - GetDPIpix(5)) / 2 + GetDPIpix(3))) / CW;
    const int Row = (Y - (FTitleHeight + GetDPIpix(3))) / CH;
    // Dragging within one cell does nothing after the first hit. MouseDown resets FMPoint so that
    // a new click on the same cell counts again.
    if (TPoint(Column, Row) == FMPoint)
        return false;
    FMPoint = TPoint(Column, Row);
    if (Column < 1 || Column > 7 || Row < 1 || Row > 6)
        return false;
    // Cell number from 0 to 41, row by row. FStartDay is how many cells come before the 1st of the
    // focused month.
    const int K = (Column - 1) + (Row - 1) * 7;
    if (K < FStartDay) {
        if (!FNoChange) {
            // SelectPrevMonth steps from the focused month, so the selection is first put there
            // and then follows it.
            FSelYear = FFocYear;
            FSelMonth = FFocMonth;
            SelectPrevMonth();
            // With FStartDay 3 and a previous month of 31 days, cell 2 gives 31 + 2 - 3 + 1 = 31
            // and cell 0 gives 29.
            FSelDay = TDay(DaysInAMonth(FSelYear, FSelMonth) + K - FStartDay + 1);
            FireChange();
        }
    } else {
        const int D = K - FStartDay + 1;
        const int Length = DaysInAMonth(FFocYear, FFocMonth);
        if (D > Length) {
            if (FFocMonth == 12 && FFocYear >= cMaxYear)
                return false;
            if (!FNoChange) {
                FSelYear = FFocYear;
                FSelMonth = FFocMonth;
                SelectNextMonth();
                // Cell 33 with FStartDay 3 gives D = 31; in a month of 30 days that is the 1st of
                // the next one.
                FSelDay = TDay(D - Length);
                FireChange();
            }
        } else {
            FSelYear = FFocYear;
            FSelMonth = FFocMonth;
            FSelDay = TDay(D);
            FireChange();
        }
    }
    RebuildAndInvalidate();
    // The state that lets MouseMove go on selecting while the button is held.
    if (SetState)
        FState = cldStLMouseDown;
    return true;
}

// ---- keys

void TZpCalendarPanel::KeyDown(WORD &Key, TShiftState Shift)
{
    if (Shift.Contains(ssCtrl)) {
        if (Key == VK_PRIOR)
            SelectNextYear();
        else if (Key == VK_NEXT)
            SelectPrevYear();
        else
            TZpWinControlWithCanvas::KeyDown(Key, Shift);
        return;
    }
    switch (Key) {
    case VK_PRIOR: SelectNextMonth(); break;
    case VK_NEXT: SelectPrevMonth(); break;
    case VK_HOME: DoSelectDate(FFocYear, 1, FSelDay); break;
    case VK_END: DoSelectDate(FFocYear, 12, FSelDay); break;
    case VK_LEFT:
        SelectPrevDay();
        FireChange();
        break;
    case VK_UP:
        SelectPrevWeek();
        FireChange();
        break;
    case VK_RIGHT:
        SelectNextDay();
        FireChange();
        break;
    case VK_DOWN:
        SelectNextWeek();
        FireChange();
        break;
    default: TZpWinControlWithCanvas::KeyDown(Key, Shift); break;
    }
}

void TZpCalendarPanel::KeyUp(WORD &Key, TShiftState Shift)
{
    // Cancel and confirm act on the release of the key, so if a handler closes the panel no key-up
    // of the same press is left for the window that gets the focus next.
    if (Key == VK_ESCAPE)
        DoCancel();
    else if (Key == VK_RETURN)
        DoConfirm();
    else
        TZpWinControlWithCanvas::KeyUp(Key, Shift);
}

// ---- mouse

void TZpCalendarPanel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TZpWinControlWithCanvas::MouseDown(Button, Shift, X, Y);
    FKeysToTimeEdit = FDateTimeMode == cdtmTime;
    // A popup window never takes the focus: its owner passes the keys on.
    if (!IsPopupWindow()) {
        if (FDateTimeMode != cdtmTime) {
            if (!Focused() && CanFocus())
                SetFocus();
        } else if (FTimeEdit && !FTimeEdit->Focused() && FTimeEdit->CanFocus())
            FTimeEdit->SetFocus();
    }
    const TPoint P(X, Y);
    // The three bottom buttons are tested before the time mode returns, so they work in every
    // mode; month arrows, menus and grid do not.
    if (FBtnNRect.Contains(P)) {
        FState = cldStBtnN;
        SetNow(true, true);
        RebuildAndInvalidate();
        FireChange();
        return;
    }
    if (FBtnERect.Contains(P)) {
        // Pressing only records the state and redraws. MouseUp carries out the cancel or the
        // confirmation, going by FState alone.
        FState = cldStBtnE;
        Invalidate();
        return;
    }
    if (FBtnGRect.Contains(P)) {
        FState = cldStBtnG;
        Invalidate();
        return;
    }
    if (FDateTimeMode == cdtmTime)
        return;
    if (FBtnLRect.Contains(P) || FBtnPRect.Contains(P)) {
        const bool Prev = FBtnLRect.Contains(P);
        FState = Prev ? cldStBtnL : cldStBtnP;
        // The first step is made at once, the first repeat follows after a second, and
        // TimerOnTimer then shortens the interval to 50 ms.
        FTimer->SetInterval(1000);
        FTimer->SetEnabled(true);
        if (Prev)
            SelectPrevMonth();
        else
            SelectNextMonth();
        return;
    }
    if (Button == mbLeft && (FMonthRect.Contains(P) || FYearRect.Contains(P))) {
        const bool Month = FMonthRect.Contains(P);
        TZpPopupMenu *Menu = Month ? FMonthPopUp.get() : FYearPopUp.get();
        // The menus are filled just before they open, because their check marks and the range of
        // years depend on the focused date.
        if (Month)
            RebuildMonthPopUp();
        else
            RebuildYearPopUp();
        // Popup wants screen coordinates, while the mouse position is relative to the panel.
        const TPoint S = ClientToScreen(P);
        Menu->Popup(S.X, S.Y);
        return;
    }
    if (FTitleHeight + 5 < Y && Y < Height() - FBottomHeight - 1) {
        const int OldMonth = FSelMonth;
        FMPoint = TPoint(-1, -1);
        if (SetDateFromPosition(X, Y, true)) {
            // If the press stayed in the same month, dragging over days of the neighbouring months
            // does not change the month under the pointer. MouseUp lifts the lock.
            FNoChange = FSelMonth == OldMonth;
            FireChange();
        }
        if (Shift.Contains(ssDouble))
            DoConfirm();
    }
}

void TZpCalendarPanel::MouseMove(TShiftState Shift, int X, int Y)
{
    TZpWinControlWithCanvas::MouseMove(Shift, X, Y);
    const TPoint P(X, Y);
    TUnderLine Over = cluNone;
    if (FMonthRect.Contains(P))
        Over = cluMonth;
    else if (FYearRect.Contains(P))
        Over = cluYear;
    // A move that enters, stays on or leaves the month or year text only deals with the underline.
    // Redrawing happens just when the underlined part changes.
    if (Over != cluNone || FUnderLine != cluNone) {
        if (Over != FUnderLine) {
            FUnderLine = Over;
            Invalidate();
        }
        return;
    }
    if (FState == cldStLMouseDown && FTitleHeight + 10 < Y && Y < Height() - FBottomHeight - 1 &&
        SetDateFromPosition(X, Y, true))
        FireChange();
}

void TZpCalendarPanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TZpWinControlWithCanvas::MouseUp(Button, Shift, X, Y);
    // The lock holds for one press only.
    FNoChange = false;
    const TZpCalendarPanelState Was = FState;
    switch (Was) {
    case cldStBtnL:
    case cldStBtnP:
        FTimer->SetEnabled(false);
        FState = cldStNone;
        Invalidate();
        break;
    case cldStLMouseDown: FState = cldStNone; break;
    case cldStBtnN:
        FState = cldStNone;
        Invalidate();
        break;
    case cldStBtnE:
        // The state is cleared before DoCancel or DoConfirm, since their handlers may hide the
        // panel or call back into it.
        FState = cldStNone;
        Invalidate();
        DoCancel();
        break;
    case cldStBtnG:
        FState = cldStNone;
        Invalidate();
        DoConfirm();
        break;
    case cldStNone: break;
    }
}

void TZpCalendarPanel::TimerOnTimer(TObject *)
{
    if (FState == cldStBtnL || FState == cldStBtnP) {
        FTimer->SetInterval(50);
        if (FState == cldStBtnL)
            SelectPrevMonth();
        else
            SelectNextMonth();
    } else
        FTimer->SetEnabled(false);
}

// ---- menus

void TZpCalendarPanel::RebuildMonthPopUp()
{
    // The old items go first; the new ones carry the same names, which have to be unique among
    // components.
    FMonthPopUp->Items()->Clear();
    for (int M = 1; M <= 12; ++M) {
        TMenuItem *Item = NewItem(FormatSettings.LongMonthNames[M - 1], 0, M == FFocMonth, true,
            [this](TObject *Sender) { MonthPopUpClick(Sender); }, 0, Name() + "_MPopup_" + IntToStr(M));
        // The month travels in the tag, from which MonthPopUpClick reads it; the caption depends
        // on the language.
        Item->SetTag(M);
        FMonthPopUp->Items()->Add(Item);
    }
}

void TZpCalendarPanel::RebuildYearPopUp()
{
    FYearPopUp->Items()->Clear();
    const int Y = FFocYear;
    auto AddYear = [&](int Year) {
        TMenuItem *Item = NewItem(IntToStr(Year), 0, Year == Y, true,
            [this](TObject *Sender) { YearPopUpClick(Sender); }, 0, Name() + "_YPopup_" + IntToStr(Year));
        Item->SetTag(Year);
        FYearPopUp->Items()->Add(Item);
    };
    // The distant year is offered only if it lies within the limits, with a separator between it
    // and the near years. The test after the loop does the same for the upper end: Y +
    // cYPopupBigAftDist may be at most 9999.
    if (Y >= cMinYear + cYPopupBigBefDist) {
        AddYear(Y - cYPopupBigBefDist);
        FYearPopUp->Items()->Add(NewItem("-", 0, false, true, nullptr, 0, Name() + "_YPopup_Sep1"));
    }
    // Near the limits the list just gets shorter; years outside are left out.
    for (int Year = Y - cYPopupBefCnt; Year <= Y + cYPopupAftCnt; ++Year)
        if (Year >= cMinYear && Year <= cMaxYear)
            AddYear(Year);
    if (Y < cMaxYear - cYPopupBigAftDist + 1) {
        FYearPopUp->Items()->Add(NewItem("-", 0, false, true, nullptr, 0, Name() + "_YPopup_Sep2"));
        AddYear(Y + cYPopupBigAftDist);
    }
}

void TZpCalendarPanel::MonthPopUpClick(TObject *Sender)
{
    auto *Item = dynamic_cast<TMenuItem *>(Sender);
    if (Item && Item->Tag() >= 1 && Item->Tag() <= 12)
        DoSelectDate(FFocYear, int(Item->Tag()), FSelDay);
}

void TZpCalendarPanel::YearPopUpClick(TObject *Sender)
{
    auto *Item = dynamic_cast<TMenuItem *>(Sender);
    if (Item && Item->Tag() > 0)
        DoSelectDate(int(Item->Tag()), FFocMonth, FSelDay);
}

// ---- confirmation

void TZpCalendarPanel::DoConfirm()
{
    // The text is taken over before the event, so the handler finds the typed time in the selected
    // fields. Text that cannot be read gives the error sound, but the confirmation still goes on.
    ReadTimeEdit(false);
    if (OnConfirmation && Running())
        OnConfirmation(this);
}

void TZpCalendarPanel::DoCancel()
{
    if (OnCancel && Running())
        OnCancel(this);
}

// ---- time edit

void TZpCalendarPanel::CreateTimeEdit()
{
    // Any earlier box is deleted first, so the panel has at most one.
    delete FTimeEdit;
    FTimeEdit = new TTimeEdit(this);
    FTimeEdit->SetParent(this);
    FTimeEdit->SetLabelVisible(false);
    FTimeEdit->SetBevelKind(bkNone);
    FTimeEdit->SetAutoSelect(true);
    FTimeEdit->SetShowHint(true);
    FTimeEdit->SetHint(sTxtCalendarHintTimeEdit);
    FTimeEdit->FOnKillFocus = [this](TObject *Sender, TMessage &Message) { TimeEditKillFocus(Sender, Message); };
    FTimeEdit->OnKeyUp = [this](TObject *Sender, WORD &Key, TShiftState Shift) { TimeEditKeyUp(Sender, Key, Shift); };
    FTimeEdit->OnMouseDown = [this](TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
        TimeEditMouseDown(Sender, Button, Shift, X, Y);
    };
    // The box is placed and filled last, once it has its parent and its settings.
    PlaceTimeEdit();
    UpdateTimeEdit();
}

void TZpCalendarPanel::UpdateTimeEdit()
{
    if (!FTimeEdit)
        return;
    QString S = QString::asprintf("%02d:%02d", int(FSelHour), int(FSelMin));
    if (FShowSeconds)
        S += QString::asprintf(":%02d", int(FSelSec));
    // The text comes from the selected time, not the temporary one: hour 7 and minute 5 show as
    // "07:05".
    FTimeEdit->SetText(S);
    // Selecting needs the window; without the test it could be created too early, for instance
    // during construction.
    if (FTimeEdit->HandleAllocated())
        FTimeEdit->SelectAll();
}

void TZpCalendarPanel::TimeEditKillFocus(TObject *, TMessage &)
{
    // The counterpart of WMKillFocus: focus going back to the panel is silent, and only leaving
    // both is reported.
    if (HandleAllocated() && GetFocus() != Handle() && OnKillFocus && Running())
        OnKillFocus(this);
}

void TZpCalendarPanel::TimeEditKeyUp(TObject *, WORD &Key, TShiftState)
{
    // Each key reads the text as temporary, so Escape leaves the selected time as it was. Enter
    // reads it for good, which also rewrites the box in its normal form before DoConfirm reads it
    // once more.
    ReadTimeEdit(Key != VK_RETURN);
    if (Key == VK_ESCAPE)
        DoCancel();
    else if (Key == VK_RETURN)
        DoConfirm();
}

void TZpCalendarPanel::TimeEditMouseDown(TObject *, TMouseButton, TShiftState, int, int)
{
    FKeysToTimeEdit = true;
    if (FTimeEdit && FTimeEdit->CanFocus() && !IsPopupWindow())
        FTimeEdit->SetFocus();
}

// Turns the typed text into hour, minute and second. With Temp only the temporary fields change,
// silently; otherwise the selected time is set, reported and written back to the box. Returns
// false if something had to be thrown away, and true when there is no box.
bool TZpCalendarPanel::ReadTimeEdit(bool Temp)
{
    if (!FTimeEdit)
        return true;
    QString S = FTimeEdit->Text();
    bool Result = true;
    auto Discard = [&] {
        // Result is still true at the first problem only, so a text with several errors sounds
        // once.
        if (Result && !Temp)
            MakeErrorSound();
        Result = false;
    };
    int Separators = 0;
    // Runs from the end, so removing a character does not shift those still to be looked at.
    for (int I = int(S.size()) - 1; I >= 0; --I) {
        const QChar C = S[I];
        if (C == u'.' || C == u':') {
            S[I] = u':';
            ++Separators;
        } else if (C < u'0' || C > u'9') {
            S.remove(I, 1);
            Discard();
        }
    }
    // An odd number of digits without separators lacks the leading zero of the hour: "730" becomes
    // "0730" and is read as 7:30, "73015" as 7:30:15.
    if (Separators == 0 && (S.size() == 3 || S.size() == 5))
        S.prepend(u'0');
    // Each part: at most two leading digits and one ":" after them; a part at or above its limit
    // takes the fallback and throws the rest away.
    auto ReadPart = [&](int Limit, int Fallback) {
        int N = 0;
        while (N < 2 && N < S.size() && S[N] != u':')
            ++N;
        // An empty part counts as 0, so ":15" is a quarter past midnight. Only digits are left at
        // this point, so the conversion cannot fail.
        int V = S.left(N).isEmpty() ? 0 : S.left(N).toInt();
        int Used = N;
        if (Used < S.size() && S[Used] == u':')
            ++Used;
        S.remove(0, Used);
        if (V >= Limit) {
            V = Fallback;
            S.clear();
            Discard();
        }
        return V;
    };
    // Each call takes its part off the front of S, so the order must stay hour, minute, second.
    // "25:10" fails at the hour and clears the rest: read for good it gives 0:00, and as temporary
    // text with 8 selected it gives 8:00.
    const int Hour = ReadPart(24, Temp ? FSelHour : 0);
    const int Min = ReadPart(60, Temp ? FSelMin : 0);
    const int Sec = ReadPart(60, Temp ? FSelSec : 0);
    if (Temp) {
        FTempSelHour = THour(Hour);
        FTempSelMin = TMin(Min);
        FTempSelSec = TSec(Sec);
    } else {
        FSelHour = FTempSelHour = THour(Hour);
        FSelMin = FTempSelMin = TMin(Min);
        // Seconds that are not shown are set to 0, even if the text contained some.
        FSelSec = FTempSelSec = TSec(FShowSeconds ? Sec : 0);
        FireChange();
        // Brings the box to the normal form, so "7.3" is replaced by "07:03".
        UpdateTimeEdit();
    }
    if (FDateTimeMode == cdtmTime)
        RebuildAndInvalidate();
    return Result;
}
