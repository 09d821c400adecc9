/*
 * Lays a memo over two flat buttons and turns keys, mouse releases and accelerators into one
 * report. Each of these answers ends in ButtonClicked, which passes the button to OnButtonClick;
 * closing the window and taking the text are left to that handler. FBtnPressed, set by a left
 * press and cleared by its release, makes OnClick ignore a click that belongs to the mouse.
 * Resizing by the corner runs from MouseDown through MouseMove to SetBounds, and Resize places the
 * children again through UpdatePos.
 */
#include "package/editors/CoolMemoEd.h"

#include "package/visual/ZpCore.h"
#include "package/visual/ZpImageList.h"
#include "platform/Controls.h"
#include "platform/Graphics.h"
#include "platform/VirtualKeys.h"

#include <algorithm>

namespace {

constexpr TZpImageIndex cGripImage = 556;
// The grip's corner and the smallest size it leaves.
constexpr int cGripCorner = 12;
// These floors bind only a drag of the grip; SetBounds itself takes smaller sizes.
constexpr int cGripMinWidth = 200;
constexpr int cGripMinHeight = 150;

} // namespace

// ---- TCoolMemo

TCoolMemo::TCoolMemo(TComponent *AOwner) : TCustomCoolMemo(AOwner) {}

void TCoolMemo::KeyDown(WORD &Key, TShiftState Shift)
{
    // The base goes first, so a key it has set to 0 no longer matches here. The shift state must
    // be exactly Ctrl: Ctrl+Shift+A is left alone.
    TCustomCoolMemo::KeyDown(Key, Shift);
    if (Key == 'A' && Shift == TShiftState{ssCtrl}) {
        SelectAll();
        Key = 0;
    }
}

void TCoolMemo::CMChildKey(TMessage &Message)
{
    // Kept from the parents: the pop-up's keys are the memo's and the form's own.
    Message.Result = 0;
}

void TCoolMemo::WndProc(TMessage &Message)
{
    // Dropped before the base sees it, with Message.Result left as it came.
    if (Message.Msg == WM_ACTIVATE)
        return;
    TCustomCoolMemo::WndProc(Message);
}

// ---- TCSpeedButton

TCSpeedButton::TCSpeedButton(TComponent *AOwner) : TSpeedButton(AOwner) {}

TCSpeedButton::~TCSpeedButton()
{
    FTopParent = nullptr;
}

void TCSpeedButton::Paint()
{
    TSpeedButton::Paint();
    // Drawn after the base so that the frame lies on top; the clear brush keeps Rectangle from
    // filling over the caption. Under the mouse the base's own look stands.
    if (Flat() && !MouseInControl()) {
        TCanvas *C = Canvas();
        C->Brush()->SetStyle(bsClear);
        C->Pen()->SetStyle(psSolid);
        C->Pen()->SetWidth(1);
        C->Pen()->SetColor(clSilver);
        C->Rectangle(ClientRect());
    }
}

void TCSpeedButton::CMMouseEnter(TMessage &Message)
{
    if (Message.LParam == 0) {
        // The colour to restore is saved only while the caption does not yet show the hot one. A
        // second enter without a leave between them would otherwise save the hot colour, and the
        // caption would keep it.
        if (Font()->Color() != FFColor)
            FColor = Font()->Color();
        if (FFColor != clNone)
            Font()->SetColor(FFColor);
    }
    TSpeedButton::CMMouseEnter(Message);
}

void TCSpeedButton::CMMouseLeave(TMessage &Message)
{
    // clNone in either field means there is no hot colour or nothing was saved, so the font stays
    // as it is.
    if (Message.LParam == 0 && FFColor != clNone && FColor != clNone)
        Font()->SetColor(FColor);
    TSpeedButton::CMMouseLeave(Message);
}

void TCSpeedButton::CMDialogChar(TMessage &Message)
{
    // Other bits of the shift state, such as held mouse buttons, are masked out so that the
    // comparison with plain Alt can be exact.
    const TShiftState Shift = KeyDataToShiftState(Message.LParam) & TShiftState{ssShift, ssCtrl, ssAlt};
    // Ctrl+Alt+O on "&OK" therefore goes to the base. A match below a hidden or disabled parent
    // ends without a click and without the base, the result untouched.
    if (!(IsAccel(WORD(Message.WParam), Caption()) && Enabled() && Visible() && Shift == TShiftState{ssAlt})) {
        TSpeedButton::CMDialogChar(Message);
        return;
    }
    // Every parent up to TopMostParent (not included; at most the top-level one) shown and enabled.
    for (TWinControl *P = Parent(); P && P != FTopParent; P = P->Parent())
        if (!P->Showing() || !P->Enabled())
            return;
    // Reaches OnClick with no press under way, so the panel reports the button.
    Click();
    Message.Result = 1;
}

// ---- TCoolMemoEd

TCoolMemoEd::TCoolMemoEd(TComponent *AOwner, bool PopUp) : TZpPanel(AOwner), FIsPopUp(PopUp)
{
    SetParentColor(false);
    SetCtl3D(false);
    FParSiz = false;
    // The panel owns the memo and the buttons, as their constructor argument says; FCM, FBt1 and
    // FBt2 are plain references and are not deleted here.
    FCM = new TCoolMemo(this);
    FCM->SetParentFont(false);
    FCM->SetScrollBars(WS_VSCROLL);
    FCM->SetParent(this);
    FCM->OnKillFocus = [this](TObject *) {
        if (OnKillFocus)
            OnKillFocus(this);
    };
    FCM->OnKeyDown = [this](TObject *Sender, WORD &Key, TShiftState Shift) { MemoKeyDown(Sender, Key, Shift); };
    FCM->OnKeyUp = [this](TObject *Sender, WORD &Key, TShiftState Shift) { MemoKeyUp(Sender, Key, Shift); };
    auto MakeButton = [this](const QString &Caption) {
        auto *B = new TCSpeedButton(this);
        B->SetFlat(true);
        B->SetParentFont(false);
        B->SetCaption(Caption);
        B->SetParent(this);
        B->OnMouseDown = [this](TObject *, TMouseButton Button, TShiftState, int, int) {
            if (Button == mbLeft)
                FBtnPressed = true;
        };
        B->OnMouseUp = [this](TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
            OnBtnMouseUp(Sender, Button, Shift, X, Y);
        };
        // A click without the mouse is the accelerator's.
        B->OnClick = [this, B](TObject *) {
            if (!FBtnPressed)
                ButtonClicked(B);
        };
        return B;
    };
    FBt2 = MakeButton(QStringLiteral("&OK"));
    FBt1 = MakeButton(QStringLiteral("&Zrušit"));
    UpdatePos();
}

TCoolMemoEd::~TCoolMemoEd()
{
    // Cleared before the children go, so that a focus loss during the teardown is not passed on to
    // the owner.
    OnKillFocus = nullptr;
    OnButtonClick = nullptr;
}

void TCoolMemoEd::CreateParams(TCreateParams &Params)
{
    TZpPanel::CreateParams(Params);
    if (FIsPopUp) {
        // Assigned, not added: the base's bits may include WS_CHILD, which cannot be combined with
        // WS_POPUP. FIsPopUp must be set before the window is created, hence the constructor
        // argument.
        Params.Style = WS_POPUP;
        Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    }
}

void TCoolMemoEd::UpdatePos()
{
    // At 300 x 200 the memo takes 298 x 170 from (1, 1), Zrušit spans 155 to 215 and OK 220 to
    // 280, both from 174 to 196 down; the rest at the right is left to the grip. The null tests
    // let this run before all three children exist.
    const int W = Width(), H = Height();
    if (FCM)
        FCM->SetBounds(1, 1, W - 2, H - 30);
    if (FBt1)
        FBt1->SetBounds(W - 145, H - 26, 60, 22);
    if (FBt2)
        FBt2->SetBounds(W - 80, H - 26, 60, 22);
}

void TCoolMemoEd::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TZpPanel::SetBounds(ALeft, ATop, AWidth, AHeight);
    // The parent's client area ends exactly at the panel's right and bottom edges: a panel at Left
    // 5 and 300 wide makes it 305 wide.
    if (FParSiz && Parent())
        Parent()->SetClientSize(Left() + Width(), Top() + Height());
}

void TCoolMemoEd::Resize()
{
    TZpPanel::Resize();
    UpdatePos();
}

void TCoolMemoEd::Paint()
{
    TZpPanel::Paint();
    if (TZpImageList *List = GetCoreZpImageList(ilt16))
        List->DrawBetter(Canvas(), ClientWidth() - 1 - List->Width(), ClientHeight() - 1 - List->Height(), cGripImage,
            true, false, false);
}

bool TCoolMemoEd::InGrip(int X, int Y) const
{
    // At 300 x 200 the grip starts at X 289 and Y 189, as both comparisons are strict.
    return X > Width() - cGripCorner && Y > Height() - cGripCorner;
}

void TCoolMemoEd::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TZpPanel::MouseDown(Button, Shift, X, Y);
    // The press's implicit grab brings the following moves here until the release.
    if (Button == mbLeft && InGrip(X, Y))
        FDwn = true;
    FOldx = X;
    FOldy = Y;
}

void TCoolMemoEd::MouseMove(TShiftState Shift, int X, int Y)
{
    TZpPanel::MouseMove(Shift, X, Y);
    // Without a drag a move only picks the cursor, so the grip shows itself before it is pressed.
    if (!FDwn) {
        SetCursor(InGrip(X, Y) ? crSizeNWSE : crDefault);
        return;
    }
    if (!Shift.Contains(ssLeft))
        return;
    FSizing = true;
    SetBounds(Left(), Top(), std::max(cGripMinWidth, X - Left()), std::max(cGripMinHeight, Y - Top()));
    FSizing = false;
    FOldx = X;
    FOldy = Y;
}

void TCoolMemoEd::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TZpPanel::MouseUp(Button, Shift, X, Y);
    SetCursor(crDefault);
    // The release of any button ends the drag, not just the left one.
    FDwn = false;
}

void TCoolMemoEd::ButtonClicked(TCSpeedButton *Button)
{
    if (OnButtonClick)
        OnButtonClick(Button);
}

void TCoolMemoEd::OnBtnMouseUp(TObject *Sender, TMouseButton Button, TShiftState, int, int)
{
    if (Button != mbLeft)
        return;
    // Cleared before the report, because the handler runs foreign code and a flag left set would
    // mute the accelerators.
    FBtnPressed = false;
    if (auto *B = dynamic_cast<TCSpeedButton *>(Sender))
        ButtonClicked(B);
}

void TCoolMemoEd::MemoKeyDown(TObject *, WORD &Key, TShiftState Shift)
{
    // Contains, not equality: Ctrl+Shift+S answers OK too. The key is consumed before the handler
    // runs.
    if (Shift.Contains(ssCtrl) && (Key == 'S' || Key == VK_RETURN)) {
        Key = 0;
        ButtonClicked(FBt2);
    }
}

void TCoolMemoEd::MemoKeyUp(TObject *, WORD &Key, TShiftState)
{
    // Answered on the release, so that no key-up of Esc is left over for the window that gets the
    // focus next.
    if (Key == VK_ESCAPE) {
        Key = 0;
        ButtonClicked(FBt1);
    }
}
