/*
 * Moves the controls that do not fit a panel into a popup window and back by changing their
 * parent. TestChildOver decides whether the button shows; a press makes the popup, whose Show
 * takes the controls over and whose Hide returns them. On losing the activation the popup hides
 * itself and posts a message, on which the panel deletes it. The order of the column rests on Top:
 * both directions sort by it and then insert the controls one by one.
 */
#include "package/tabs/ZpPopupPanel.h"

#include "package/controls/ZpImBtn.h"
#include "package/foundation/ZpLng.h"
#include "package/visual/ZpCoreInterfaceFramework.h"
#include "platform/Forms.h"

#include <QEvent>

#include <algorithm>
#include <vector>

namespace {

constexpr TZpImageIndex ImageOpensLeft = 106;
constexpr TZpImageIndex ImageOpensRight = 107;

// The height a control takes in the column, its margins when it aligns with them.
int ColumnHeight(TControl *C, bool Shown)
{
    // A shown control 25 high with margins of 3 above and below takes 31.
    int H = Shown ? C->Height() : 0;
    if (C->AlignWithMargins())
        H += C->Margins()->Top() + C->Margins()->Bottom();
    return H;
}

void SortByTop(std::vector<TControl *> &List)
{
    // Stable, so controls with an equal Top keep their child order.
    std::stable_sort(List.begin(), List.end(), [](TControl *A, TControl *B) { return A->Top() < B->Top(); });
}

// The screen position of the panel's bottom-left corner.
TPoint BottomLeftOnScreen(TControl *Panel)
{
    if (TWinControl *P = Panel->Parent())
        return P->ClientToScreen(TPoint(Panel->Left(), Panel->Top() + Panel->Height()));
    return TPoint(Panel->Left(), Panel->Top() + Panel->Height());
}

} // namespace

TZpPopupControl::TZpPopupControl(TComponent *AOwner) : TCustomControl(AOwner)
{
    SetColor(TColor(0xF0F0F0));
    TControlStyle S = ControlStyle();
    S.Include(csAcceptsControls);
    SetControlStyle(S);
    // A window of its owner's window: above it, never in the task bar.
    QWidget::setParent(dynamic_cast<QWidget *>(AOwner), Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
}

TCustomForm *TZpPopupControl::GetParentZpForm()
{
    return FParentControl ? GetParentZpFormOf(FParentControl) : nullptr;
}

TControl *TZpPopupControl::ControlAtScreenPos(TPoint ScreenPos, bool AllowDisabled, bool AllowWinControls,
    bool AllLevels)
{
    return ZpControlAtScreenPos(this, ScreenPos, AllowDisabled, AllowWinControls, AllLevels);
}

void TZpPopupControl::CreateParams(TCreateParams &Params)
{
    TCustomControl::CreateParams(Params);
    Params.Style = WS_POPUP | WS_BORDER | WS_SYSMENU;
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
}

void TZpPopupControl::AdjustClientRect(TRect &Rect)
{
    TCustomControl::AdjustClientRect(Rect);
    // With a border width of 3 this takes 4 off each side.
    Rect.Inflate(-(BorderWidth() + 1), -(BorderWidth() + 1));
}

void TZpPopupControl::Paint()
{
    Canvas()->Brush()->SetStyle(bsSolid);
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(ClientRect());
    Canvas()->Brush()->SetColor(TColor(0xA0A0A0));
    Canvas()->FrameRect(ClientRect());
}

void TZpPopupControl::Show()
{
    TZpPopupPanel *Panel = FParentControl;
    if (!Panel)
        return;
    const int B = BorderWidth();
    const int W = Panel->Width() + 2 * B + 2;
    // Collected before the move, because SetParent takes controls out of the list that the loop
    // walks.
    std::vector<TControl *> Moved;
    int S = 0;
    for (int I = 0; I < Panel->ControlCount(); ++I) {
        TControl *C = Panel->Controls(I);
        if (C == static_cast<TControl *>(Panel->PopupButton()) || Panel->IsControlVisible(C))
            continue;
        Moved.push_back(C);
        S += ColumnHeight(C, true);
    }
    const int H = S + 2 * B + 4;
    // Sized before the controls come in, so that they align to the final width: a panel 200 wide
    // with a border width of 3 gives 208.
    SetBounds(Left(), Top(), W, H);
    SortByTop(Moved);
    // Goes from the lowest control up: each is put at Top 0, above those already there, so the
    // topmost one comes last and ends on top.
    for (auto It = Moved.rbegin(); It != Moved.rend(); ++It) {
        (*It)->SetParent(this);
        (*It)->SetTop(0);
    }
    const TPoint P = BottomLeftOnScreen(Panel);
    TMonitor *M = GetScreenMonitorFromWindow(Panel->Handle(), mdPrimary);
    const TRect Area = M ? M->BoundsRect() : TRect(0, 0, 0, 0);
    // Opens left of the panel unless that crosses the monitor's left edge: for a panel at 50 and W
    // = 208, 50 - 208 = -158 is below 0, so L becomes 258.
    int L = P.X - W;
    if (L < Area.Left)
        L = P.X + W;
    // The bottom edges line up, unless the popup is so tall that its top has to stop at the
    // monitor's.
    const int T = std::max(P.Y - H, Area.Top);
    SetBounds(L, T, W, H);
    SetVisible(true);
    QWidget::show();
    QWidget::raise();
    // Closing depends on this as well: only a window that was active can lose the activation.
    QWidget::activateWindow();
    if (CanFocus())
        SetFocus();
}

void TZpPopupControl::Hide()
{
    if (TZpPopupPanel *Panel = FParentControl) {
        std::vector<TControl *> Back;
        for (int I = 0; I < ControlCount(); ++I)
            Back.push_back(Controls(I));
        SortByTop(Back);
        // Goes from the top down: Top 2000 puts each control below those already in the panel, and
        // the realign settles it before the next one arrives.
        for (TControl *C : Back) {
            C->SetParent(Panel);
            C->SetTop(2000);
            Panel->Realign();
        }
        Panel->Invalidate();
    }
    // Cleared before the window hides, so that a deactivation caused by the hiding finds Visible()
    // false in event and is not passed on.
    SetVisible(false);
    QWidget::hide();
}

void TZpPopupControl::Dispatch(TMessage &Message)
{
    TCustomControl::Dispatch(Message);
    if (Message.Msg == WM_NCACTIVATE && Message.WParam == 0 && !IsDestroying()) {
        // The popup is never freed inside its own message: the panel frees it when the posted
        // message arrives.
        Hide();
        if (FParentControl)
            PostMessage(FParentControl->Handle(), WM_ZP_FREE_POPUP);
    }
}

bool TZpPopupControl::event(QEvent *Event)
{
    // Perform leads to Dispatch, which hides the popup but does not free it, so the object still
    // exists for the base call below.
    if (Event->type() == QEvent::WindowDeactivate && Visible())
        Perform(WM_NCACTIVATE, 0, 0);
    return TCustomControl::event(Event);
}

// ---------------------------------------------------------------------------------------------

TZpPopupPanel::TZpPopupPanel(TComponent *AOwner) : TZpPanel(AOwner)
{
    // Made without an owner, so the destructor has to free it.
    FPopupButton = new TZpImBtn(nullptr);
    FPopupButton->SetParent(this);
    FPopupButton->SetAlign(alBottom);
    FPopupButton->SetImageIndex(ImageOpensLeft);
    FPopupButton->SetLayout(blGlyphLeft);
    FPopupButton->SetCaption(QStringLiteral("<b>") + sTxtPopUpPanelBtn + QStringLiteral("</b>"));
    FPopupButton->SetHint(sTxtPopUpPanelBtnHint);
    FPopupButton->SetShowHint(true);
    FPopupButton->SetStyle(QStringLiteral("Flat"));
    FPopupButton->OnPress = [this](TObject *Sender) { OnPopupButtonClick(Sender); };
}

TZpPopupPanel::~TZpPopupPanel()
{
    // From here on TestChildOver returns at once, so freeing the children starts no new measuring.
    Destroying();
    delete FZpPopupControl;
    FZpPopupControl = nullptr;
    delete FPopupButton;
    FPopupButton = nullptr;
}

void TZpPopupPanel::CreateWnd()
{
    TZpPanel::CreateWnd();
    // The caption carries bold tags, which need markup switched on to take effect.
    if (FPopupButton)
        FPopupButton->CaptionInfo()->SetHTMLEnabled(true);
}

void TZpPopupPanel::Loaded()
{
    TZpPanel::Loaded();
    TestChildOver();
}

void TZpPopupPanel::Resize()
{
    TZpPanel::Resize();
    TestChildOver();
}

void TZpPopupPanel::AdjustSize()
{
    TZpPanel::AdjustSize();
    TestChildOver();
}

bool TZpPopupPanel::IsControlVisible(TControl *C)
{
    if (!C)
        return false;
    const int ButtonH = FPopupButton ? FPopupButton->Height() : 0;
    // The lower limit is strict: in a panel 200 high with a button of 26, a control ending at 173
    // is inside and one ending at 174 overflows. Sideways, being partly in view is enough.
    return C->Visible() && C->Left() + C->Width() > 0 && C->Left() < Width() &&
           C->Top() + C->Height() < Height() - ButtonH;
}

void TZpPopupPanel::TestChildOver()
{
    if (!FPopupButton || IsDestroying())
        return;
    int S = 0;
    for (int I = 0; I < ControlCount(); ++I) {
        TControl *C = Controls(I);
        if (C != static_cast<TControl *>(FPopupButton))
            S += ColumnHeight(C, C->Visible());
    }
    // The sum leaves the button out, and a column exactly as high as the client area still fits.
    FPopupButton->SetVisible(ClientHeight() < S);
    FPopupButton->SetHeight(GetDPIpix(26));
    if (!FPopupButton->Visible())
        return;
    FPopupButton->BringToFront();
    FPopupButton->SetTop(Height() - FPopupButton->Height());
    const TPoint P = BottomLeftOnScreen(this);
    TMonitor *M = GetScreenMonitorFromWindow(Handle(), mdNearest);
    // For a panel 200 wide at 150 on a monitor starting at 0, 150 - 200 = -50 gives the right-hand
    // image; with no monitor found the left one is used.
    if (M && P.X - Width() < M->Left()) {
        FPopupButton->SetImageIndex(ImageOpensRight);
        FPopupButton->SetLayout(blGlyphRight);
    } else {
        FPopupButton->SetImageIndex(ImageOpensLeft);
        FPopupButton->SetLayout(blGlyphLeft);
    }
}

void TZpPopupPanel::SetAllEnabled(bool aEnabled, bool Rekurzivne)
{
    TZpPanel::SetAllEnabled(aEnabled, Rekurzivne);
    // Comes after the base call, which may have disabled the button; the overflowing controls
    // could not be reached then.
    if (FPopupButton)
        FPopupButton->SetEnabled(true);
}

void TZpPopupPanel::OnPopupButtonClick(TObject *)
{
    // An open popup gives its controls back before it goes.
    if (FZpPopupControl) {
        FZpPopupControl->Hide();
        delete FZpPopupControl;
        FZpPopupControl = nullptr;
    }
    // The application's main form owns the popup; without one the panel's own form does.
    TCustomForm *Main = GetApplicationMainForm();
    if (!Main)
        Main = GetParentForm(this, false);
    FZpPopupControl = new TZpPopupControl(Main);
    // Lets Notification clear the pointer when the owning form frees the popup first.
    FZpPopupControl->FreeNotification(this);
    // Show needs this and the border width beforehand: without a parent control it returns at
    // once, and the border enters its size.
    FZpPopupControl->SetParentControl(this);
    FZpPopupControl->SetBorderWidth(3);
    FZpPopupControl->Show();
}

void TZpPopupPanel::Notification(TComponent *AComponent, TOperation Operation)
{
    TZpPanel::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FZpPopupControl)
        FZpPopupControl = nullptr;
}

void TZpPopupPanel::Dispatch(TMessage &Message)
{
    if (Message.Msg == WM_ZP_FREE_POPUP) {
        // The popup may already be gone when the message arrives; deleting null does nothing.
        delete FZpPopupControl;
        FZpPopupControl = nullptr;
        return;
    }
    TZpPanel::Dispatch(Message);
}
