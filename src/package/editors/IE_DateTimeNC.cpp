// The date-time cell editor: its interface to the grid, the value parts, the calendar and the
// keys. The free-form reader and the display are in IE_DateTimeRead.cpp.
#include "package/editors/IE_DateTimeNC.h"

#include "package/dataset/ZpDatasetFields.h"
#include "package/editors/CoolCalendar.h"
#include "package/grid/CoolColumn.h"
#include "package/grid/Utils.h"
#include "platform/Controls.h"
#include "platform/Messages.h"
#include "platform/VirtualKeys.h"

// The inner edit's hooks are lambdas that capture this, so they hold good for as long as the
// editor lives. The window procedure is hooked near the end, after the first value has been
// written to the edit.
TCIEDateTimeNC::TCIEDateTimeNC(TComponent *AOwner)
    : TCellEditorOf(AOwner, {ftDate, ftTime, ftDateTime}), FField(Null())
{
    SetBorderStyle(cbsSingle);
    SetBorderColor(clNavy);
    SetBorderLines({cblLeft, cblTop, cblRight, cblBottom});
    SetButtonVisible(true);
    SetEditMarginLeft(0);
    SetEditMarginTop(0);
    SetEditableX(true);
    FOptions = {cdtoDate, cdtoTime};
    SetPanelClass(TPanelClass::Of<TCoolCalendarPanel>());
    SetDropDownPanelAutoWidth(false);
    SetDropDownWidth(176);
    SetDropDownHeight(176);
    TCoolEdit *E = EditX();
    // Any text is let through here, because ReadText does the checking when the text is read and
    // falls back on the stored parts.
    E->OnValidText = [](TObject *, bool &Valid) { Valid = true; };
    SetDateTime(::Now());
    OnIsPanelComponent = [this](TObject *Sender, TControl *Control, bool &IsAnyFocused) {
        return IsAPanelComponent(Sender, Control, IsAnyFocused);
    };
    SetParentFont(false);
    SetParentColor(false);
    SetAutoSize(false);
    E->OnCanBeKey = [this](TObject *Sender, WORD Key, bool &CanBe) { KeyIsCorrect(Sender, Key, CanBe); };
    SetVisible(false);
    E->SetAllowKeyTab(false);
    E->WindowProc = [this](TMessage &Message) { EditWindowProc(Message); };
}

TCIEDateTimeNC::~TCIEDateTimeNC()
{
    // The hook captures this, so it is detached before the editor is torn down and a late message
    // to the edit cannot run EditWindowProc.
    if (TCoolEdit *E = EditX())
        E->WindowProc = nullptr;
    FreeDropDownPanel();
}

TCoolCalendarPanel *TCIEDateTimeNC::CalendarPanel() const
{
    return dynamic_cast<TCoolCalendarPanel *>(DropDownPanel());
}

// ---- IEditor

Variant TCIEDateTimeNC::GetField()
{
    // Blank text gives Null unless the field is required. In that case the getters still run:
    // ReadText marks the value empty but leaves the six parts alone, so the last stored date or
    // time is returned.
    if (!EditX()->Text().isEmpty() || FFieldRequired) {
        switch (FFieldType) {
        case ftDate: FField = VarFromDateTime(GetDate()); break;
        case ftTime: FField = VarFromDateTime(GetTime()); break;
        case ftDateTime: FField = VarFromDateTime(GetDateTime()); break;
        default: break;
        }
    } else
        FField = Null();
    return FField;
}

void TCIEDateTimeNC::SetField(const Variant &Value)
{
    FField = Value;
    // An empty cell opens at the present moment (and keeps it when confirmed).
    if (Value.IsNull()) {
        SetDateTime(::Now());
        return;
    }
    switch (FFieldType) {
    case ftDate: SetDate(Value.AsDateTime()); break;
    case ftTime: SetTime(Value.AsDateTime()); break;
    case ftDateTime: SetDateTime(Value.AsDateTime()); break;
    default: break;
    }
}

void TCIEDateTimeNC::SetActualFieldType(TZpFieldType Value)
{
    FFieldType = Value;
    SetButtonVisible(Value != ftTime);
    switch (Value) {
    case ftDate: FOptions = {cdtoDate}; break;
    case ftTime: FOptions = {cdtoTime}; break;
    case ftDateTime: {
        auto *Col = dynamic_cast<TCoolColumn *>(FColumn);
        // The column is looked at just here, so EditorAssignColumn has to come before this call to
        // have an effect. With IgnoreTime the text holds a date alone and the time reads as
        // midnight: 5.3.2024 14:30 comes back as 5.3.2024 00:00.
        FOptions = Col && Col->IgnoreTime() ? TCDOptions{cdtoDate} : TCDOptions{cdtoDate, cdtoTime};
        break;
    }
    default: break;
    }
    // The text must be rewritten whenever the options change, since ReadText splits it into parts
    // by the same options.
    UpdateEdit();
}

TEditorFlags TCIEDateTimeNC::GetEditorFlags()
{
    return {efEditNoCatalog, efActiveRowDraw, efDefaultDraw};
}

void TCIEDateTimeNC::SetEditorText(const QString &s)
{
    EditX()->SetText(s);
    // The stored parts do not change here; the new text is parsed at the next ReadEdit.
    EditX()->SetSelStart(int(EditX()->DisplayText().size()));
}

bool TCIEDateTimeNC::ValidateKey(WORD Key)
{
    return ValidateButtonEditorKey(Key);
}

void TCIEDateTimeNC::EditorShow(bool, bool Unroll)
{
    // Focused whatever the grid asks.
    TCustomCoolCombo::EditorShow(true, false);
    // The calendar opens once the grid's call has returned.
    if (Unroll)
        PostMessage(Handle(), cDateTimeDropDownMessage, cDateTimeDropDownWParam, OnButtonXClick ? 1 : 0);
}

void TCIEDateTimeNC::EditorHide()
{
    HideDropDownPanel(true);
    Hide();
}

bool TCIEDateTimeNC::EditorIsEditorHWND(HWND Handle)
{
    if (Handle == this->Handle())
        return true;
    TWinControl *Panel = DropDownPanel();
    // A window of the calendar counts as the editor's own, but it is compared only once its handle
    // exists.
    return Panel && Panel->HandleAllocated() && Handle == Panel->Handle();
}

bool TCIEDateTimeNC::DrawCell(TCanvas *Canvas, const TRect &CellRect, const TRect &, TZpField *Field, TCGDrawState)
{
    // A time field has no calendar button, matching SetActualFieldType; without a field the button
    // is drawn.
    if (!Field || Field->DataType() != ftTime)
        DrawButtonRect(this, GetButtonRect(this, CellRect, false), Canvas);
    return true;
}

// ---- the value parts

void TCIEDateTimeNC::SetDate(TDateTime Value)
{
    std::uint16_t Y = 0, M = 0, D = 0;
    DecodeDate(Value, Y, M, D);
    FYear = TYear(Y);
    FMonth = TMonth(M);
    FDay = TDay(D);
    FEmpty = false;
    UpdateEdit();
}

void TCIEDateTimeNC::SetTime(TDateTime Value)
{
    std::uint16_t H = 0, N = 0, S = 0, MS = 0;
    DecodeTime(Value, H, N, S, MS);
    FHour = THour(H);
    FMin = TMin(N);
    FSec = TSec(S);
    FEmpty = false;
    UpdateEdit();
}

void TCIEDateTimeNC::SetDateTime(TDateTime Value)
{
    std::uint16_t Y = 0, M = 0, D = 0, H = 0, N = 0, S = 0, MS = 0;
    DecodeDateTime(Value, Y, M, D, H, N, S, MS);
    FYear = TYear(Y);
    FMonth = TMonth(M);
    FDay = TDay(D);
    FHour = THour(H);
    FMin = TMin(N);
    FSec = TSec(S);
    FEmpty = false;
    UpdateEdit();
}

void TCIEDateTimeNC::SetCalNow()
{
    SetDateTime(::Now());
}

// The index depends on which parts are edited: 'h' is 3 when date and time are shown, 0 for time
// alone and -1 for date alone. Case matters, as 'M' is the month and 'm' the minute.
int TCIEDateTimeNC::GetDispFIndex(QChar Letter) const
{
    const bool D = FOptions.Contains(cdtoDate), T = FOptions.Contains(cdtoTime);
    const QString Letters = D && T ? QStringLiteral("DMYhms") : D ? QStringLiteral("DMY") : T ? QStringLiteral("hms")
                                                                                              : QString();
    return int(Letters.indexOf(Letter));
}

// Falls back on the stored part when there is no mask, the group is absent or not numeric, or its
// text is no number. The range is not checked: a month group holding 13 returns 13, and the
// getters then fail to encode it and use the stored parts.
int TCIEDateTimeNC::MaskPart(QChar Letter, int Stored)
{
    TCoolEdit *E = EditX();
    if (E->Mask().isEmpty())
        return Stored;
    const int I = GetDispFIndex(Letter);
    if (I < 0 || !E->Mask_IsNum(I))
        return Stored;
    bool Ok = false;
    const int V = E->Mask_GetText(I).toInt(&Ok);
    return Ok ? V : Stored;
}

int TCIEDateTimeNC::Date_GetDay()
{
    return FOptions.Contains(cdtoDate) ? MaskPart(u'D', FDay) : 1;
}

int TCIEDateTimeNC::Date_GetMonth()
{
    return FOptions.Contains(cdtoDate) ? MaskPart(u'M', FMonth) : 1;
}

int TCIEDateTimeNC::Date_GetYear()
{
    return FOptions.Contains(cdtoDate) ? MaskPart(u'Y', FYear) : 1900;
}

int TCIEDateTimeNC::Time_GetHour()
{
    return FOptions.Contains(cdtoTime) ? MaskPart(u'h', FHour) : 0;
}

int TCIEDateTimeNC::Time_GetMin()
{
    return FOptions.Contains(cdtoTime) ? MaskPart(u'm', FMin) : 0;
}

int TCIEDateTimeNC::Time_GetSec()
{
    return FOptions.Contains(cdtoTime) ? MaskPart(u's', FSec) : 0;
}

// A part read from a mask may be out of range: the stored parts stand in then, as they are read
// and checked by the reader.
TDateTime TCIEDateTimeNC::GetDate()
{
    // Must come first, as it brings the stored parts up to date with the typed text before they
    // are encoded. Passing false keeps a mere query from firing OnChangeX, though the text is
    // still rewritten.
    ReadEdit(false);
    TDateTime V = 0;
    if (!TryEncodeDate(Date_GetYear(), Date_GetMonth(), Date_GetDay(), V))
        TryEncodeDate(FYear, FMonth, FDay, V);
    return V;
}

TDateTime TCIEDateTimeNC::GetTime()
{
    ReadEdit(false);
    TDateTime V = 0;
    // Milliseconds are encoded as 0, so a value that had them comes back in whole seconds.
    if (!TryEncodeTime(Time_GetHour(), Time_GetMin(), Time_GetSec(), 0, V))
        TryEncodeTime(FHour, FMin, FSec, 0, V);
    return V;
}

// Date and time are encoded apart, each with its own fallback, so a bad hour does not cost the
// typed date. The sign decides how they are joined: 29.12.1899 06:00 is -1 and 0.25, which gives
// -1.25. Plain addition would give -0.75, which means 30.12.1899 18:00.
TDateTime TCIEDateTimeNC::GetDateTime()
{
    ReadEdit(false);
    TDateTime D = 0, T = 0;
    if (!TryEncodeDate(Date_GetYear(), Date_GetMonth(), Date_GetDay(), D))
        TryEncodeDate(FYear, FMonth, FDay, D);
    if (!TryEncodeTime(Time_GetHour(), Time_GetMin(), Time_GetSec(), 0, T))
        TryEncodeTime(FHour, FMin, FSec, 0, T);
    // Before 30 December 1899 the day counts back while the time still counts forward.
    return D < 0 ? D - T : D + T;
}

void TCIEDateTimeNC::ReadEdit(bool CallOnChange)
{
    ReadText(EditX()->Text(), CallOnChange);
}

// ---- the calendar

bool TCIEDateTimeNC::IsAPanelComponent(TObject *, TControl *Control, bool &IsAnyFocused)
{
    TCoolCalendarPanel *Cal = CalendarPanel();
    // IsAnyFocused keeps the caller's value when there is no calendar.
    if (!Cal)
        return false;
    TTimeEdit *Time = Cal->TimeEdit();
    IsAnyFocused = Cal->Focused() || (Time && Time->Focused());
    return Control && (Control == Cal || Control == Time);
}

void TCIEDateTimeNC::InternalShowDropDownPanel(TWinControl *Panel, bool &)
{
    auto *Cal = dynamic_cast<TCoolCalendarPanel *>(Panel);
    if (!Cal)
        return;
    // Text typed so far is read before the calendar is filled, so it opens on what the user sees
    // in the edit. This can fire OnChangeX.
    ReadEdit(true);
    Cal->OnCancelMode = [this](TObject *, TControl *CMSender) { CancelMode(CMSender); };
    const bool D = FOptions.Contains(cdtoDate), T = FOptions.Contains(cdtoTime);
    if (D && T)
        Cal->SetDateTimeMode(cdtmDateTime);
    else if (D)
        Cal->SetDateTimeMode(cdtmDate);
    Cal->SetShowSeconds(true);
    Cal->OnConfirmation = [this](TObject *Sender) { CalConfirm(Sender); };
    Cal->OnCancel = [this](TObject *Sender) { CalCancel(Sender); };
    Cal->OnKillFocus = [this](TObject *Sender) { CalKillFocus(Sender); };
    // The calendar gets copies of the parts; its choice reaches the editor through CalConfirm
    // alone.
    Cal->SetSelectedDateDay(FDay);
    Cal->SetSelectedDateMonth(FMonth);
    Cal->SetSelectedDateYear(FYear);
    Cal->SetSelectedTimeHour(FHour);
    Cal->SetSelectedTimeMin(FMin);
    Cal->SetSelectedTimeSec(FSec);
    Cal->SetFocusedDateMonth(FMonth);
    Cal->SetFocusedDateYear(FYear);
}

void TCIEDateTimeNC::CalConfirm(TObject *)
{
    TCoolCalendarPanel *Cal = CalendarPanel();
    if (!Cal)
        return;
    FDay = TDay(Cal->SelectedDateDay());
    FMonth = TMonth(Cal->SelectedDateMonth());
    FYear = TYear(Cal->SelectedDateYear());
    FHour = THour(Cal->SelectedTimeHour());
    FMin = TMin(Cal->SelectedTimeMin());
    FSec = TSec(Cal->SelectedTimeSec());
    FEmpty = false;
    // The text has to be rewritten before OnChangeX runs. A handler that asks for the value goes
    // through ReadEdit, which would otherwise parse the old text and put the old date back over
    // the chosen one.
    UpdateEdit();
    if (OnChangeX)
        OnChangeX(this);
    HideDropDownPanel(true);
}

void TCIEDateTimeNC::CalCancel(TObject *)
{
    // The parts were not touched while the calendar was open, so the redisplay returns to the
    // value read when it opened, including text typed just before that.
    HideDropDownPanel(true);
    UpdateEdit();
}

void TCIEDateTimeNC::CalKillFocus(TObject *)
{
    // Losing the focus counts as a cancel: a choice not yet confirmed is dropped.
    HideDropDownPanel(true);
    UpdateEdit();
}

void TCIEDateTimeNC::UserMessage(TMessage &Message)
{
    if (Message.WParam != cDateTimeDropDownWParam)
        return;
    ShowDropDownPanel();
    // LParam records whether a handler was set when the message was posted. It is tested again
    // because it may have been removed before the message arrived.
    if (Message.LParam == 1 && OnButtonXClick)
        OnButtonXClick(EditX());
}

void TCIEDateTimeNC::Dispatch(TMessage &Message)
{
    if (Message.Msg == cDateTimeDropDownMessage) {
        UserMessage(Message);
        // The base class does not see this message, even when UserMessage ignores it for a
        // different WParam.
        return;
    }
    TCustomCoolCombo::Dispatch(Message);
}

void TCIEDateTimeNC::ChangeScale(int M, int D)
{
    // The calendar keeps its size in the scaled pixels of the grid.
    if (M != D && D != 0) {
        // For example, going from 96 to 120 turns a width of 176 into 220. Equal values need no
        // change, and a D of 0 cannot be divided by.
        SetDropDownWidth(MulDiv(DropDownWidth(), M, D));
        SetDropDownHeight(MulDiv(DropDownHeight(), M, D));
        SetDropDownIndent(MulDiv(DropDownIndent(), M, D));
    }
    TCustomCoolCombo::ChangeScale(M, D);
}

// ---- keys

void TCIEDateTimeNC::EditWindowProc(TMessage &Message)
{
    TCoolEdit *E = EditX();
    // Key releases are included, so the calendar gets both halves of a key press. VK_TAB is 9, the
    // same as the tab character, so the one test below also lets Tab's WM_CHAR through to the
    // edit.
    const bool Key = Message.Msg == WM_KEYDOWN || Message.Msg == WM_KEYUP || Message.Msg == WM_CHAR ||
                     Message.Msg == WM_SYSKEYDOWN || Message.Msg == WM_SYSKEYUP;
    // The calendar is a popup that never takes the focus: while it is open, the keys typed in
    // the edit are its own (Tab leaves the cell as ever).
    if (Key && DroppedDown() && Message.WParam != VK_TAB)
        if (TCoolCalendarPanel *Cal = CalendarPanel()) {
            Cal->KeyTarget()->Perform(Message.Msg, Message.WParam, Message.LParam);
            Message.Result = 0;
            return;
        }
    // Calls WndProc directly, because going through WindowProc would come back into this hook
    // without end.
    static_cast<TControl *>(E)->WndProc(Message);
}

void TCIEDateTimeNC::KeyIsCorrect(TObject *, WORD Key, bool &CanBe)
{
    if (Key == VK_ESCAPE) {
        Report(etEsc);
        CanBe = false;
    }
}

void TCIEDateTimeNC::EditKeyDown(TObject *, WORD &Key, TShiftState Shift)
{
    // While the calendar is open EditWindowProc sends Enter there, so this branch serves the
    // closed state. The key is not cleared and still has to pass ValidateKey below.
    if (Key == VK_RETURN) {
        ReadEdit(true);
        HideDropDownPanel(true);
    }
    if (Key == VK_TAB)
        Report(Shift.Contains(ssShift) ? etTabback : etTab);
    // Alt+Down is swallowed on the way down because EditKeyUp opens the calendar on release.
    if (Key == VK_DOWN && Shift.Contains(ssAlt))
        Key = 0;
    // A refused key loses its key-down effect; the characters it types still come.
    if (Key != 0 && !ValidateKey(Key))
        Key = 0;
}

void TCIEDateTimeNC::EditKeyUp(TObject *, WORD &Key, TShiftState Shift)
{
    if (Key == VK_DOWN && Shift.Contains(ssAlt) && FOptions.Contains(cdtoDate))
        ShowDropDownPanel();
    // The Alt tests keep the release that opens the calendar from also being reported as a plain
    // Down.
    if (Key == VK_UP && !Shift.Contains(ssAlt))
        Report(etKeyUp);
    else if (Key == VK_DOWN && !Shift.Contains(ssAlt))
        Report(etKeyDown);
    else if (Key == 'S' && Shift.Contains(ssCtrl))
        Report(etSave);
}

void TCIEDateTimeNC::EditKillFocus(TObject *Sender, std::int32_t WParam, std::int32_t LParam)
{
    // Read before the base class handles the loss of focus, so the parts already match the typed
    // text by then.
    ReadEdit(true);
    TCustomCoolCombo::EditKillFocus(Sender, WParam, LParam);
}
