// The colour scheme and its change links, recolouring by Tag, the typed message exchange with the
// main form, what forms and frames share (TZpFormFrameCommon) and the form base TZpForm.
#include "package/visual/ZpForm.h"

#include "package/visual/ZpDataControl.h"
#include "package/visual/ZpFormSeams.h"
#include "package/visual/ZpScrollingWinControl.h"
#include "package/visual/ZpWinControl.h"
#include "platform/Application.h"
#include "platform/SafeFormat.h"

#include <algorithm>

// Gives forms and frames a common colour scheme, text translation and saved control states, mostly
// by exchanging messages with the application's main form. A new form asks the main form for its
// scheme and its translation once construction is over; the scheme comes back as a nested message
// that stores it and recolours the owned components. A scheme set directly is subscribed through a
// change link instead, so later changes recolour too. The links and the scheme point at each
// other, so each side clears the other's pointer when it goes away.
LRESULT ZpSendObjectMessage(HWND Wnd, UINT Msg, TObject *Obj)
{
    // Obj is already converted to TObject*, the type ZpMessageObject casts wParam back to, so the
    // address stays right for classes with several bases.
    return SendMessage(Wnd, Msg, reinterpret_cast<WPARAM>(Obj), 0);
}

TWinControl *ZpMessageFormOrFrame(const TMessage &Message)
{
    // A wParam of 0 or an object of another class gives a null W; both interface casts then fail
    // and the answer is nullptr.
    auto *W = ZpMessageObject<TWinControl>(Message);
    return dynamic_cast<IZpForm *>(W) || dynamic_cast<IZpFrame *>(W) ? W : nullptr;
}

HWND ZpMainFormHandle(bool Alive)
{
    TCustomForm *Main = GuiApplication()->MainForm();
    if (!Main || (Alive && Main->ComponentState().Contains(csDestroying)))
        return 0;
    return Main->Handle();
}

// ---------------------------------------------------------------------------------------------

TZephroStyleChangeLink::~TZephroStyleChangeLink()
{
    // A link destroyed while registered takes itself out of the scheme's list, which holds plain
    // pointers and would otherwise keep a dangling one.
    if (FSender)
        FSender->UnRegisterChanges(this);
}

void TZephroStyleChangeLink::Change()
{
    if (OnChange)
        OnChange(FSender);
}

TZephroStyle::TZephroStyle(TComponent *AOwner) : TComponent(AOwner) {}

TZephroStyle::~TZephroStyle()
{
    // Each pass clears the link's FSender, so a link that outlives the scheme does not call back
    // into it from its own destructor.
    while (!FClients.empty())
        UnRegisterChanges(FClients.back());
}

// The link is not owned and duplicates are not filtered: registering a link twice makes it fire
// twice, and one unregistration removes one entry.
void TZephroStyle::RegisterChanges(TZephroStyleChangeLink *Value)
{
    Value->FSender = this;
    FClients.push_back(Value);
}

void TZephroStyle::UnRegisterChanges(TZephroStyleChangeLink *Value)
{
    auto It = std::find(FClients.begin(), FClients.end(), Value);
    if (It == FClients.end())
        return;
    (*It)->FSender = nullptr;
    FClients.erase(It);
}

void TZephroStyle::Change()
{
    // A link's handler may unregister links: walk a copy, skipping those gone meanwhile.
    const std::vector<TZephroStyleChangeLink *> Links = FClients;
    for (TZephroStyleChangeLink *Link : Links)
        if (std::find(FClients.begin(), FClients.end(), Link) != FClients.end())
            Link->Change();
    if (OnChange && !ComponentState().Contains(csLoading) && !ComponentState().Contains(csDestroying))
        OnChange(this);
}

void TZephroStyle::SetColZephroModul(TColor Value)
{
    // Setting the same colour again fires nothing, which spares every subscriber a full
    // recolouring.
    if (Value == FColZephroModul)
        return;
    FColZephroModul = Value;
    Change();
}

// ---------------------------------------------------------------------------------------------

TColor GetTagColor(std::intptr_t Tag, TZephroStyle *Style)
{
    // Without a scheme even the fixed colours of tags 1 to 3 are withheld. With one, an unlisted
    // tag such as 0 or 7 falls to the default 0xF0F0F0, which is also the colour a new form starts
    // with.
    if (!Style)
        return ZpNoTagColor;
    switch (Tag) {
    case 1: return TColor(0xF0FBFF);
    case 2: return TColor(0xC0C0C0);
    case 3: return TColor(0xC0DCC0);
    case 4: return Style->ColZephroModul();
    default: return TColor(0xF0F0F0);
    }
}

void Recoloring(TComponent *Control, TZephroStyle *Style)
{
    if (!Control || !Style)
        return;
    // The walk follows ownership, not parentage, and does not descend. The order of tests matters:
    // tag -1 exempts anything, then a frame takes its colour before the two opt-out interfaces are
    // asked.
    for (int i = 0; i < Control->ComponentCount(); ++i) {
        TComponent *C = Control->Components(i);
        if (C->Tag() == -1)
            continue;
        const TColor Color = GetTagColor(C->Tag(), Style);
        if (auto *Frame = dynamic_cast<TFrame *>(C)) {
            Frame->SetColor(Color);
            continue;
        }
        if (dynamic_cast<IZpNoRecoloring *>(C))
            continue;
        if (auto *T = dynamic_cast<IZpTransparentRecoloring *>(C); T && T->RecoloringTransparent())
            continue;
        // Tested before TZpWinControl, because a data control needs its Colors() set as well and
        // the first matching branch wins.
        if (auto *Data = dynamic_cast<TZpDataControl *>(C)) {
            Data->SetColor(Color);
            Data->Colors()->SetColor(Color);
        } else if (auto *W = dynamic_cast<TZpWinControl *>(C))
            W->SetColor(Color);
        else if (auto *G = dynamic_cast<TZpGraphicControl *>(C))
            G->SetColor(Color);
    }
}

// ---------------------------------------------------------------------------------------------

TZpFormFrameCommon::TZpFormFrameCommon(TWinControl *Self, bool WithTrConst)
    : FSelf(Self), FZephroStyleChangeLink(std::make_unique<TZephroStyleChangeLink>()),
      FOps(Self, [this] { return FReadOnly; })
{
    // The handler ignores the sender and reads FZephroStyle when it fires, so it works with the
    // scheme held at that moment.
    FZephroStyleChangeLink->OnChange = [this](TObject *) { Recoloring(FSelf, FZephroStyle); };
    if (WithTrConst) {
        FTrConst = std::make_unique<TRecTrConst>();
        FTrConst->AObject = FSelf;
    }
}

TZpFormFrameCommon::~TZpFormFrameCommon() = default;

QString TZpFormFrameCommon::Tr(const QString &Original, const QString &Nazev)
{
    if (!FTrConst)
        return Original;
    const HWND Main = ZpMainFormHandle(true);
    if (!Main)
        return Original;
    // One record is reused for every request, so all its fields are filled in again each time.
    FTrConst->Text = Original;
    FTrConst->Modul = FTranslateModul;
    FTrConst->Nazev = Nazev;
    FTrConst->AObject = FSelf;
    // Empties the record when the function is left, also by an exception. The return value is
    // copied before this destructor runs, so the caller still gets the translated text.
    struct TEmpty
    {
        QString &Text;
        ~TEmpty() { Text.clear(); }
    } Empty{FTrConst->Text};
    ZpSendObjectMessage(Main, WM_ZP_TRANSLATE_TEXT, FTrConst.get());
    return FTrConst->Text;
}

QString TZpFormFrameCommon::Tr(const QString &Original, const QStringList &Args, const QString &Nazev)
{
    // The translated format comes from the server: it is filled in only by the safe formatter,
    // and one that does not fit the arguments gives "".
    return SafeFormatExact(Tr(Original, Nazev), Args);
}

void TZpFormFrameCommon::SetZephroStyle(TZephroStyle *Value)
{
    if (FZephroStyle) {
        // Finds nothing and does no harm when the current scheme came from a style answer, since
        // that one was never registered.
        FZephroStyle->UnRegisterChanges(FZephroStyleChangeLink.get());
        FZephroStyle->RemoveFreeNotification(FSelf);
    }
    FZephroStyle = Value;
    if (Value) {
        Value->RegisterChanges(FZephroStyleChangeLink.get());
        Value->FreeNotification(FSelf);
    }
    // With a null Value this does nothing, so the components keep their last colours.
    Recoloring(FSelf, Value);
    ZephroStyleSet();
}

void TZpFormFrameCommon::Recolor()
{
    // SendMessage waits for the main form, so an answer sent from within its handler has already
    // been applied when this returns. Without a main form the colours stay as they are.
    if (const HWND Main = ZpMainFormHandle(false))
        SendMessage(Main, WM_ZP_STYLE_QUERY, WPARAM(FSelf->Handle()), 0);
}

TZpDPIInfo *TZpFormFrameCommon::GetDPIInfo()
{
    return GetZpCore()->GetDPIInfo(FSelf);
}

TZpImageList *TZpFormFrameCommon::GetCoreZpImageList(TCoreImageListType Type)
{
    return GetDPIInfo()->GetCoreZpImageList(Type, false);
}

int TZpFormFrameCommon::GetDPIpix(int Pix)
{
    return GetDPIInfo()->GetDPIpix(Pix);
}

void TZpFormFrameCommon::GetCoreFont(QString &Name, int &Height)
{
    GetDPIInfo()->GetCoreFontNameAndHeight(Name, Height);
}

TControl *TZpFormFrameCommon::ControlAtScreenPos(TPoint ScreenPos, bool AllowDisabled, bool AllowWinControls,
    bool AllLevels)
{
    return ZpControlAtScreenPos(FSelf, ScreenPos, AllowDisabled, AllowWinControls, AllLevels);
}

void TZpFormFrameCommon::SetReadOnly(bool Value)
{
    // Repeating the current value must not save or restore the control states a second time.
    if (Value == FReadOnly)
        return;
    // Set before the FOps calls, because FOps reads this flag through the callback given in the
    // constructor and should see the new value.
    FReadOnly = Value;
    if (Value)
        FOps.SaveReadOnlyState();
    else
        FOps.RestoreReadOnlyState();
}

bool TZpFormFrameCommon::HandleCommonMessage(TMessage &Message)
{
    if (Message.Msg == WM_ZP_STYLE_QUERY) {
        // Answers the window named in wParam. With no scheme here a null goes out, and the asker
        // then keeps what it had.
        ZpSendObjectMessage(HWND(Message.WParam), WM_ZP_STYLE_ANSWER, FZephroStyle);
        return true;
    }
    if (Message.Msg == WM_ZP_STYLE_ANSWER) {
        // Taken, not subscribed: the main form owns the scheme and outlives this window.
        if (auto *Style = ZpMessageObject<TZephroStyle>(Message)) {
            FZephroStyle = Style;
            Recoloring(FSelf, Style);
        }
        return true;
    }
    return false;
}

// Relies on Enabled() giving the new state, hence the call after the base class has handled
// CM_ENABLEDCHANGED.
void TZpFormFrameCommon::AfterEnabledChanged()
{
    if (FSelf->Enabled())
        FOps.RestoreEnabledState();
    else
        FOps.SaveEnabledState();
}

void TZpFormFrameCommon::ZephroStyleRemoved(TComponent *AComponent)
{
    if (AComponent && AComponent == FZephroStyle) {
        FZephroStyle = nullptr;
        FSelf->Invalidate();
    }
}

void TZpFormFrameCommon::ReleaseZephroStyle()
{
    // The missing link marks the release as done, so a repeated BeforeDestruction, such as the one
    // from the form's destructor, stops here.
    if (!FZephroStyleChangeLink)
        return;
    FZephroStyleChangeLink->OnChange = nullptr;
    // Destroying the link also unregisters it from its scheme.
    FZephroStyleChangeLink.reset();
    if (FZephroStyle)
        FZephroStyle->RemoveFreeNotification(FSelf);
    FZephroStyle = nullptr;
}

void TZpFormFrameCommon::RequestTranslation()
{
    if (const HWND Main = ZpMainFormHandle(true))
        ZpSendObjectMessage(Main, WM_ZP_TRANSLATE_OBJECT, FSelf);
}

// ---------------------------------------------------------------------------------------------

TZpForm::TZpForm(TComponent *AOwner) : TForm(AOwner), TZpFormFrameCommon(this, true)
{
    Init();
    FTranslateType = trBasic;
    // The flag that marks the program's main form while it is made moves onto the form.
    SetCreatingMainForm(GuiApplication()->CreatingMainForm());
    if (CreatingMainForm())
        GuiApplication()->SetCreatingMainForm(false);
    ApplyFormDefaults();
}

TZpForm::TZpForm(TComponent *AOwner, int) : TForm(AOwner), TZpFormFrameCommon(this, false)
{
    Init();
    FTranslateType = trNone;
    ApplyFormDefaults();
    // This constructor fetches the real DPI information itself, replacing what Init obtained for
    // DPI 0; the other constructor leaves that to later steps such as Loaded.
    DPIChanged();
}

void TZpForm::Init()
{
    GetZpCore()->RegisterNewZpForm(this);
    FFormDPIInfo = GetZpCore()->GetDPIInfoForDPI(0);
}

void TZpForm::ApplyFormDefaults()
{
    SetColor(TColor(0xF0F0F0));
    SetDoubleBuffered(false);
    SetPosition(poOwnerFormCenter);
    SetAutoScroll(false);
    SetAlphaBlend(false);
    SetAlphaBlendValue(255);
    SetTransparentColor(false);
    SetTransparentColorValue(0);
    SetParentFont(false);
    SetScreenSnap(false);
    SetShowHint(true);
    SetSnapBuffer(10);
    FReadOnly = false;
}

TZpForm::~TZpForm()
{
    // Deleted without the platform's Free: the destruction steps run here, while still a TZpForm.
    BeforeDestruction();
    // GetZpCore(true) may give null, and then there is no registration to remove.
    if (TZpCore *Core = GetZpCore(true))
        Core->RemoveFromStructures(this);
}

void TZpForm::AfterConstruction()
{
    TForm::AfterConstruction();
    Recolor();
    RequestTranslation();
}

void TZpForm::BeforeDestruction()
{
    TForm::BeforeDestruction();
    ReleaseZephroStyle();
}

void TZpForm::Loaded()
{
    TForm::Loaded();
    DPIChanged();
    // A form that loads disabled or read-only saves its controls' states now, so that there is
    // something to restore when it is switched back.
    if (!Enabled())
        SaveEnabledState();
    if (FReadOnly)
        SaveReadOnlyState();
}

void TZpForm::Notification(TComponent *AComponent, TOperation Operation)
{
    TForm::Notification(AComponent, Operation);
    if (Operation == opRemove)
        ZephroStyleRemoved(AComponent);
}

void TZpForm::DPIChanged()
{
    FFormDPIInfo = GetZpCore()->GetDPIInfoForDPI(PixelsPerInch());
}

void TZpForm::WndProc(TMessage &Message)
{
    switch (Message.Msg) {
    case WM_DPICHANGED:
        // The new DPI is in the high word: wParam 0x00900090 gives 0x90, that is 144. It is stored
        // before the base class handles the message, so code run from there already sees it.
        FFormDPIInfo = GetZpCore()->GetDPIInfoForDPI(int((Message.WParam >> 16) & 0xFFFF));
        break;
    case CM_MOUSEWHEEL:
        // Kept for WMMouseWheel, which passes this message on when the standard handling leaves
        // the wheel unused.
        FXCMWheelMsg = Message;
        break;
    case CM_FOCUSCHANGED:
        // Every scrolling container holding the newly focused control scrolls it into view.
        if (auto *C = reinterpret_cast<TControl *>(Message.LParam)) {
            for (TWinControl *P = C->Parent(); P; P = P->Parent())
                if (auto *S = dynamic_cast<TZpScrollingWinControl *>(P))
                    S->AutoScrollInView(C);
        }
        break;
    case WM_ZP_AFTER_SHOW:
        DoAfterShow();
        if (!FFirstShow) {
            // Set before the call, so a handler that pumps messages cannot cause a second
            // first-show event.
            FFirstShow = true;
            DoAfterFirstShow();
        }
        return;
    default:
        if (HandleCommonMessage(Message))
            return;
    }
    TForm::WndProc(Message);
    if (Message.Msg == CM_ENABLEDCHANGED)
        AfterEnabledChanged();
}

void TZpForm::WMMouseWheel(TMessage &Message)
{
    TForm::WMMouseWheel(Message);
    if (Message.Result != 0)
        return;
    TMessage Copy = FXCMWheelMsg;
    // The coordinates are signed 16-bit values, negative on monitors left of or above the primary
    // one: 0xFF38 must read as -200, not 65336.
    const TPoint P(std::int16_t(Copy.LParam & 0xFFFF), std::int16_t((Copy.LParam >> 16) & 0xFFFF));
    // Climbs from the control under the mouse, so the innermost scrolling container gets the
    // wheel. The search ends there even if that container reports it unused.
    for (TControl *C = ControlAtScreenPos(P, false, true, true); C; C = C->Parent()) {
        if (auto *S = dynamic_cast<TZpScrollingWinControl *>(C)) {
            S->HandleMouseWheelFromForm(Copy);
            Message.Result = Copy.Result;
            return;
        }
    }
}

void TZpForm::DoShow()
{
    TForm::DoShow();
    // Posted rather than called, so the after-show events run from the message loop; for a modal
    // form that is its own modal loop.
    PostMessage(Handle(), WM_ZP_AFTER_SHOW, 0, 0);
}

int TZpForm::ShowModal()
{
    // The notices go to the main form's handlers, and are left out when the main form is no
    // TZpForm or is itself the one being shown.
    auto *Main = dynamic_cast<TZpForm *>(GuiApplication()->MainForm());
    if (Main == this)
        Main = nullptr;
    if (Main && Main->OnModalStartInfo)
        Main->OnModalStartInfo(this);
    // Must precede the modal call, which returns only after the dialog has closed.
    RepairSize();
    const int Result = TForm::ShowModal();
    if (Main && Main->OnModalFinishInfo)
        Main->OnModalFinishInfo(this);
    return Result;
}

void TZpForm::RepairSize()
{
    if (Position() != poOwnerFormCenter || DefaultMonitor() != dmActiveForm)
        return;
    // The limit comes from the focused form's monitor; with no focused form the size stays. On a
    // work area 1040 high, a dialog of 1200 shrinks to 1040 and one of 800 is left alone.
    TCustomForm *Focused = Screen->FocusedForm();
    TMonitor *M = Focused ? Focused->Monitor() : nullptr;
    if (!M)
        return;
    const TRect Work = M->WorkareaRect();
    if (Height() > Work.Height())
        SetHeight(Work.Height());
    if (Width() > Work.Width())
        SetWidth(Work.Width());
}

void TZpForm::CallOnFceCmdMessageForZpForm(int, const QString &) {}

void TZpForm::DoAfterShow()
{
    if (OnAfterShow)
        OnAfterShow(this);
}

void TZpForm::DoAfterFirstShow()
{
    if (OnAfterFirstShow)
        OnAfterFirstShow(this);
}
