/*
 * Shows a small status window with a title, an optional text line and an optional progress bar,
 * for a nested series of requests. Each show pushes a record on FStack and each Hide pops one, so
 * the request below reappears with its own title, text, range and bar position; every show
 * therefore needs its Hide. A plain show returns to the caller, who then drives the window through
 * the setters, while a modal show blocks in ShowModal and runs the work handler once through a
 * message the window posts to itself. The setters write to the top record as well as to the
 * window, because the record is what a later Hide restores from.
 */
#include "package/visual/ZpDlgStatus.h"

#include "package/foundation/ZpTimer.h"
#include "package/visual/ZpDialogParts.h"
#include "package/visual/ZpPanel.h"
#include "platform/Application.h"
#include "platform/Messages.h"

#include <algorithm>

namespace {

// Relies on the order of the enumeration: the modal kinds come after all plain ones, starting with
// tssrModalSuperSimple.
bool IsModal(TShowssrTyp Typ)
{
    return Typ >= tssrModalSuperSimple;
}

// The kind without its modal twin: what the window shows.
TShowssrTyp Plain(TShowssrTyp Typ)
{
    // The subtraction works only while the modal kinds stand in the same order as the plain ones
    // and the plain ones start at 0; a kind added to one half needs its twin at the same place in
    // the other.
    return IsModal(Typ) ? TShowssrTyp(Typ - tssrModalSuperSimple) : Typ;
}

} // namespace

// ---------------------------------------------------------------------------------------------

TDialogStatus::TDialogStatus(TZpDlgStatus *AOwner, int Dummy) : TZpForm(AOwner, Dummy), FStatus(AOwner)
{
    auto Px = [this](int Value) { return GetDPIpix(Value); };
    SetBorderStyle(bsNone);
    SetCaption(QStringLiteral("FormProgresStatus"));
    SetClientHeight(Px(88));
    SetClientWidth(Px(297));
    SetPosition(poOwnerFormCenter);
    SetShowHint(true);
    OnActivate = [this](TObject *Sender) { FormActivate(Sender); };
    SetTag(-1);

    // Used as a one-shot delay before a plain show. It stays off until iShow starts it, and
    // CreateForm gives it the real interval.
    FTimer = new TThreadedTimer(this);
    FTimer->SetOnTimer([this](TObject *Sender) { FTimerTimer(Sender); });
    FTimer->SetEnabled(false);
    FTimer->SetInterval(0);

    IZpDialogParts *Parts = ZpDialogParts();
    FHeaderPanel = new TZpPanel(this);
    FHeaderPanel->SetParent(this);
    FHeaderPanel->SetHeight(Px(32));
    FHeaderPanel->SetAlign(alTop);
    FHeaderPanel->SetCaption(QStringLiteral("Stav"));
    FHeaderPanel->SetColor(TColor(0xA7A754));
    FHeaderPanel->SetTag(-1);
    // The header stands in for the missing title bar. The offset from cursor to window corner is
    // taken in screen coordinates, since the header moves along with the window: with Left 100 and
    // the cursor at 130, FMoveX is -30, and a cursor at 150 then puts Left at 120.
    FHeaderPanel->OnMouseDown = [this](TObject *, TMouseButton, TShiftState, int, int) {
        const TPoint P = Mouse->CursorPos();
        FMove = true;
        FMoveX = Left() - P.X;
        FMoveY = Top() - P.Y;
    };
    FHeaderPanel->OnMouseMove = [this](TObject *, TShiftState, int, int) {
        if (!FMove)
            return;
        const TPoint P = Mouse->CursorPos();
        SetBounds(P.X + FMoveX, P.Y + FMoveY, Width(), Height());
    };
    FHeaderPanel->OnMouseUp = [this](TObject *, TMouseButton, TShiftState, int, int) { FMove = false; };

    FCancelBtn = Parts->CreateButton(this, FHeaderPanel);
    FCancelBtn->Control()->SetWidth(Px(30));
    FCancelBtn->Control()->SetAlign(alRight);
    FCancelBtn->SetImageIndex(353);
    FCancelBtn->SetCancel(true);
    FCancelBtn->Control()->SetTag(-1);
    FCancelBtn->SetOnPress([this](TObject *Sender) { FCancelBtnClick(Sender); });

    FInfoPanel1 = new TZpPanel(this);
    FInfoPanel1->SetParent(this);
    FInfoPanel1->SetAlign(alClient);
    FInfoPanel1->SetBorderWidth(Px(4));
    FInfoPanel1->SetCursor(crHourGlass);
    FInfoPanel1->SetTag(-1);
    FInfoPanel2 = new TZpPanel(this);
    FInfoPanel2->SetParent(FInfoPanel1);
    FInfoPanel2->SetAlign(alClient);
    FInfoPanel2->SetBevelOuter(bvLowered);
    FInfoPanel2->SetBorderWidth(Px(4));
    FInfoPanel2->SetCursor(crHourGlass);
    FInfoPanel2->SetTag(-1);

    FInfoLabel = Parts->CreateLabel(this, FInfoPanel2);
    FInfoLabel->SetAutoSize(true);
    FInfoLabel->SetCaption(QStringLiteral("..."));
    FInfoLabel->SetAutoSize(false);
    FInfoLabel->Control()->SetHeight(Px(13));
    FInfoLabel->Control()->SetTop(0);
    FInfoLabel->Control()->SetAlign(alTop);
    FInfoLabel->Control()->SetCursor(crHourGlass);
    FInfoLabel->Control()->SetTag(-1);

    FProgressBar = Parts->CreateProgressBar(this, FInfoPanel2);
    FProgressBar->Control()->SetHeight(Px(18));
    FProgressBar->Control()->SetAlign(alBottom);
    FProgressBar->Control()->SetCursor(crHourGlass);
    FProgressBar->Control()->SetTag(-1);

    FHeaderPanel->SetTabOrder(0);
    FInfoPanel1->SetTabOrder(1);
}

TDialogStatus::~TDialogStatus()
{
    // No tick may reach a window that is going away.
    FTimer->SetEnabled(false);
}

void TDialogStatus::Setup(bool CanCancel, bool ShowLabel, bool ShowProgress)
{
    // The cancel button's visibility is settled by the first show that uses this window; later
    // shows on the same window leave it as it is.
    if (!FSetUp) {
        FSetUp = true;
        FCancelBtn->Control()->SetVisible(CanCancel);
    }
    auto Px = [this](int Value) { return GetDPIpix(Value); };
    // Heights before DPI scaling; 32 is the header alone. With only the bar, 61 less the header
    // and FInfoPanel1's border of 4 on both sides leaves 21 for a bar 18 high, so the inner panel
    // gives up its border and bevel below.
    int Height = Px(32);
    if (ShowLabel && ShowProgress)
        Height = Px(88);
    else if (ShowLabel)
        Height = Px(64);
    else if (ShowProgress)
        Height = Px(61);
    SetClientHeight(Height);
    if (ShowLabel) {
        FInfoPanel2->SetBorderWidth(Px(4));
        FInfoPanel2->SetBevelOuter(bvLowered);
    } else if (ShowProgress) {
        FInfoPanel2->SetBorderWidth(0);
        FInfoPanel2->SetBevelOuter(bvNone);
    }
    FInfoLabel->Control()->SetVisible(ShowLabel);
    FProgressBar->Control()->SetVisible(ShowProgress);
}

void TDialogStatus::WndProc(TMessage &Message)
{
    if (Message.Msg == WM_ZP_MAKEWORK) {
        WMMakeWork();
        return;
    }
    TZpForm::WndProc(Message);
}

void TDialogStatus::FCancelBtnClick(TObject *)
{
    // Pressing cancel neither closes the window nor stops the work. It leaves a flag that the
    // running code has to poll through CancelButtonPressed, and the next iShow clears it.
    FCanBtnPressed = true;
    if (FOnTryCancel)
        FOnTryCancel(this);
}

void TDialogStatus::FTimerTimer(TObject *)
{
    // Switched off first, so that one start of the timer gives one show.
    FTimer->SetEnabled(false);
    Show();
    Repaint();
}

void TDialogStatus::FormActivate(TObject *)
{
    PostWork();
}

void TDialogStatus::DoShow()
{
    TZpForm::DoShow();
    PostWork();
}

void TDialogStatus::PostWork()
{
    // Both activation and DoShow lead here, and FWorkPosted keeps them from queuing the work
    // twice. Posting instead of calling lets the show finish before the work starts.
    if (FDoWork && !FWorking && !FWorkPosted) {
        FWorkPosted = true;
        PostMessage(Handle(), WM_ZP_MAKEWORK, 0, 0);
    }
}

void TDialogStatus::WMMakeWork()
{
    // FDoWork is tested again because Hide may have withdrawn the work while the message was
    // waiting. It is cleared before the handler runs, so an activation during the work queues no
    // second run.
    FWorkPosted = false;
    if (!FDoWork || FWorking)
        return;
    FWorking = true;
    FDoWork = false;
    Repaint();
    try {
        if (FOnDoWork)
            FOnDoWork(this);
    } catch (...) {
        // The work's failure goes to the application's handler; the window closes regardless.
        Application->HandleException(this);
    }
    FWorking = false;
    // Setting the modal result is what lets the ShowModal call in iShow return. The window must
    // still exist here even if the handler called Hide, which is why Hide does not delete a modal
    // window.
    if (FormState().Contains(fsModal))
        SetModalResult(mrOk);
    else
        TZpForm::Hide();
}

// ---------------------------------------------------------------------------------------------

TZpDlgStatus::TZpDlgStatus(TComponent *AOwner) : TComponent(AOwner) {}

TZpDlgStatus::~TZpDlgStatus()
{
    delete FDlg;
    FDlg = nullptr;
}

// The show methods differ only in the kind and in what they fill in: kinds without a text pass an
// empty one, kinds without a bar pass the range 0 to 100.
void TZpDlgStatus::ShowSuperSimple(bool CanCancel, const QString &Title)
{
    iShow(tssrSuperSimple, CanCancel, Title, QString(), 0, 100);
}
void TZpDlgStatus::ShowInfo(bool CanCancel, const QString &Title, const QString &Text)
{
    iShow(tssrNormal, CanCancel, Title, Text, 0, 100);
}
void TZpDlgStatus::ShowSimpleProgres(bool CanCancel, const QString &Title, int MinValue, int MaxValue)
{
    iShow(tssrSimpleProgress, CanCancel, Title, QString(), MinValue, MaxValue);
}
void TZpDlgStatus::ShowProgres(bool CanCancel, const QString &Title, const QString &Text, int MinValue, int MaxValue)
{
    iShow(tssrProgress, CanCancel, Title, Text, MinValue, MaxValue);
}
// The modal variants return after the window has closed, with the work done inside the call.
// Returning does not pop the record; that still takes a Hide.
void TZpDlgStatus::ModalShowSuperSimple(bool CanCancel, const QString &Title)
{
    iShow(tssrModalSuperSimple, CanCancel, Title, QString(), 0, 100);
}
void TZpDlgStatus::ModalShowInfo(bool CanCancel, const QString &Title, const QString &Text)
{
    iShow(tssrModalNormal, CanCancel, Title, Text, 0, 100);
}
void TZpDlgStatus::ModalShowSimpleProgres(bool CanCancel, const QString &Title, int MinValue, int MaxValue)
{
    iShow(tssrModalSimpleProgress, CanCancel, Title, QString(), MinValue, MaxValue);
}
void TZpDlgStatus::ModalShowProgres(bool CanCancel, const QString &Title, const QString &Text, int MinValue,
                                    int MaxValue)
{
    iShow(tssrModalProgress, CanCancel, Title, Text, MinValue, MaxValue);
}

void TZpDlgStatus::CreateForm(bool CanCancel, bool ShowLabel, bool ShowProgress)
{
    // A window is made when none is current, which is also the case after Hide has emptied the
    // stack. It takes copies of the handlers and the delay, so the setters of those must update an
    // existing window too.
    if (!FDlg) {
        FDlg = NewForm<TDialogStatus>(this, 0);
        FDlg->Loaded();
        FDlg->FOnTryCancel = FOnTryCancel;
        FDlg->FOnDoWork = FOnDoWork;
        FDlg->FTimer->SetInterval(std::uint32_t(FShowDelay));
    }
    FDlg->Setup(CanCancel, ShowLabel, ShowProgress);
}

void TZpDlgStatus::iShow(TShowssrTyp ShowType, bool CanCancel, const QString &Title, const QString &Text,
                         int MinValue, int MaxValue, bool Again)
{
    // Hide passes Again for a record that is already on the stack; pushing it once more would
    // leave an entry that no Hide matches.
    if (!Again) {
        auto Rec = std::make_unique<TStatusSaveRec>();
        Rec->Typ = ShowType;
        Rec->CanCancel = CanCancel;
        Rec->Title = Title;
        Rec->Text = Text;
        Rec->Min = MinValue;
        Rec->Max = MaxValue;
        FStack.push_back(std::move(Rec));
    }
    const TShowssrTyp Kind = Plain(ShowType);
    CreateForm(CanCancel, Kind == tssrNormal || Kind == tssrProgress, Kind == tssrSimpleProgress || Kind == tssrProgress);
    FDlg->FCanBtnPressed = false;
    FDlg->FHeaderPanel->SetCaption(Title);
    FDlg->FInfoLabel->SetCaption(Text);
    FDlg->FProgressBar->SetMinValue(MinValue);
    FDlg->FProgressBar->SetMaxValue(MaxValue);
    FDlg->FProgressBar->SetPosition(0);

    // A modal entry shown again (the one above it was hidden) is only shown: its work has run.
    if (!IsModal(ShowType) || Again) {
        // Cleared so that showing or activating the window starts no work. With a delay, a window
        // already visible just takes the new content, and a hidden one waits for the timer: at a
        // delay of 500 ms, a job that empties the stack sooner never shows a window.
        FDlg->FDoWork = false;
        if (FShowDelay == 0) {
            FDlg->Show();
            FDlg->Repaint();
        } else if (!FDlg->Visible())
            FDlg->FTimer->SetEnabled(true);
        return;
    }
    // Kept in a local because Hide may reset FDlg during ShowModal. The comparison afterwards also
    // holds if the work has meanwhile opened a new window. The timer is stopped so that a delayed
    // plain show cannot fire into the modal one.
    TDialogStatus *D = FDlg;
    D->FTimer->SetEnabled(false);
    D->FDoWork = true;
    if (D->Visible())
        D->TZpForm::Hide();
    D->ShowModal();
    // Hidden to an empty stack while its work ran, the window was left for this show to free.
    if (D != FDlg)
        delete D;
}

TStatusSaveRec &TZpDlgStatus::Top()
{
    // The setters go through here, so they are valid only between a show and its Hide and throw
    // otherwise.
    if (FStack.empty())
        throw EZpDlgStatus(QStringLiteral("TDialogStatus - neexistuje!"));
    return *FStack.back();
}

void TZpDlgStatus::Hide()
{
    if (FStack.empty())
        throw EZpDlgStatus(QString::fromUtf16(u"TDialogStatus - Není co skrývat!"));
    FStack.pop_back();
    if (FStack.empty()) {
        if (FDlg) {
            // Detached before closing, so that a show made from now on creates its own window.
            TDialogStatus *D = FDlg;
            FDlg = nullptr;
            D->FTimer->SetEnabled(false);
            if (D->FormState().Contains(fsModal)) {
                // Its modal show is still on the stack below us: that show frees it.
                D->FDoWork = false;
                // Running work is not interrupted: WMMakeWork sets the modal result when the
                // handler returns. Without running work nothing else would end the modal loop, so
                // it is ended here.
                if (!D->Working())
                    D->SetModalResult(mrCancel);
            } else {
                D->TZpForm::Hide();
                delete D;
            }
        }
        return;
    }
    const TStatusSaveRec &E = *FStack.back();
    iShow(E.Typ, E.CanCancel, E.Title, E.Text, E.Min, E.Max, true);
    // iShow has just set the bar to 0, so the saved value goes in afterwards: an outer job at 40
    // returns to 40 once the inner one is hidden.
    if (FDlg)
        FDlg->FProgressBar->SetPosition(E.Value);
}

void TZpDlgStatus::HideIfCan()
{
    if (!FStack.empty())
        Hide();
}

void TZpDlgStatus::SetText(const QString &Text)
{
    Top().Text = Text;
    if (FDlg) {
        // The window is updated even while its delayed show is pending, so it appears with the
        // current text. Repaint draws at once, without waiting for the caller to get back to the
        // message loop.
        FDlg->FInfoLabel->SetCaption(Text);
        FDlg->Repaint();
    }
}

void TZpDlgStatus::SetProgress(int Value)
{
    Top().Value = Value;
    if (FDlg) {
        FDlg->FProgressBar->SetPosition(Value);
        FDlg->Repaint();
    }
}

void TZpDlgStatus::SetInfo(const QString &Text, int Value)
{
    // Sets both values with a single repaint, where SetText followed by SetProgress would take
    // two.
    TStatusSaveRec &E = Top();
    E.Text = Text;
    E.Value = Value;
    if (FDlg) {
        FDlg->FInfoLabel->SetCaption(Text);
        FDlg->FProgressBar->SetPosition(Value);
        FDlg->Repaint();
    }
}

void TZpDlgStatus::RepaintDlg()
{
    if (FDlg)
        FDlg->Repaint();
}

void TZpDlgStatus::SetShowDelay(int NewValue)
{
    if (NewValue == FShowDelay)
        return;
    // Negative delays become 0, which means show at once.
    FShowDelay = std::max(0, NewValue);
    if (FDlg)
        FDlg->FTimer->SetInterval(std::uint32_t(FShowDelay));
}

void TZpDlgStatus::SetOnTryCancel(TNotifyEvent Value)
{
    FOnTryCancel = std::move(Value);
    if (FDlg)
        FDlg->FOnTryCancel = FOnTryCancel;
}

void TZpDlgStatus::SetOnDoWork(TNotifyEvent Value)
{
    FOnDoWork = std::move(Value);
    if (FDlg)
        FDlg->FOnDoWork = FOnDoWork;
}

int TZpDlgStatus::ProgressValue() const
{
    return FDlg ? FDlg->FProgressBar->Position() : 0;
}

bool TZpDlgStatus::CancelButtonPressed() const
{
    // The flag lives in the window, so it has to be read before the Hide that empties the stack;
    // after that the answer is false.
    return FDlg && FDlg->FCanBtnPressed;
}

namespace {
std::unique_ptr<TZpDlgStatus> GStatusDlg;
}

TZpDlgStatus *StatusDlg()
{
    // Created on the first call and owned by GStatusDlg, so callers share one stack and must not
    // delete the result.
    if (!GStatusDlg)
        GStatusDlg = std::make_unique<TZpDlgStatus>();
    return GStatusDlg.get();
}
