// The windowless control bases: TZpGraphicControl and TZpGraphicControlWithCaption.
#include "package/visual/ZpWinControl.h"

#include "package/richtext/HxHTMLText.h"
#include "package/visual/ZpCoreInterfaceFramework.h"
#include "package/visual/ZpWinControlShared.h"
#include "platform/Application.h"
#include "platform/Forms.h"

using namespace ZpControlBase;

TZpGraphicControl::TZpGraphicControl(TComponent *AOwner) : TGraphicControl(AOwner)
{
    SetControlStyle(ControlStyle() - TControlStyle{csFixedWidth, csFixedHeight});
}

TZpGraphicControl::~TZpGraphicControl()
{
    FMemoryLeakCheck = ZpMarkerDying;
    Destroying();
    FreeHoverTimer();
    ReleaseIdentity(FHintIdent);
    // C++ runs the platform's destructor after this one; nothing in it registers the control
    // with the core again, so the core forgets it here.
    if (TZpCore *Core = GetZpCore(true))
        Core->RemoveFromStructures(this);
    FMemoryLeakCheck = ZpMarkerDead;
}

TZpDPIInfo *TZpGraphicControl::ZpCoreGetDPIInfo()
{
    return GetZpCore()->GetDPIInfo(GetParentZpFormOf(this));
}

void TZpGraphicControl::SetStyle(const QString &Value)
{
    if (FStyle == Value)
        return;
    if (TZpCore *Core = GetZpCore(true))
        Core->RemoveFromStructures(this);
    FStyle = Value;
    StyleChanged();
    Invalidate();
}

void TZpGraphicControl::SetVisualStyle(TZpControlVisualStyle Value)
{
    if (FVisualStyle == Value)
        return;
    if (TZpCore *Core = GetZpCore(true))
        Core->RemoveFromStructures(this);
    FVisualStyle = Value;
    StyleChanged();
    Invalidate();
}

void TZpGraphicControl::SetHint(const QString &Value)
{
    FHint = Value;
    RefreshHint();
}

void TZpGraphicControl::AddObjIdentForHint(QString &HintStr)
{
    AddIdentity(this, this, FHintIdent, HintStr);
}

void TZpGraphicControl::RefreshHint()
{
    TControl::SetHint(HidesIdentity(this) ? GetHintForDesignTime() : GetHintForRunTime());
}

bool TZpGraphicControl::GetShowHintInHTMLMode()
{
    return HintInHTMLMode(FHTMLEnabledForHint, FHint);
}

TZpImageList *TZpGraphicControl::GetShowHintWithImageList1()
{
    return GetAnyImageListForHint();
}

TZpImageList *TZpGraphicControl::GetShowHintWithImageList2()
{
    return GetCoreZpImageList(ilt16);
}

QString TZpGraphicControl::GetHintForRunTime()
{
    return DecorateHint(FHint, [this](QString &S) { AddObjIdentForHint(S); });
}

QString TZpGraphicControl::GetHintForDesignTime()
{
    return GetHintForRunTime();
}

void TZpGraphicControl::DoMouseEnter()
{
    if (OnMouseEnter && !EventsMuted(this))
        OnMouseEnter(this);
    StartHoverTimer(this, FTimer, [this](TObject *Sender) { EventProcOnTimer(Sender); });
}

void TZpGraphicControl::DoMouseLeave()
{
    if (OnMouseLeave && !EventsMuted(this))
        OnMouseLeave(this);
}

void TZpGraphicControl::DoChange()
{
    Change();
}

TZpImageList *TZpGraphicControl::GetAnyImageListForHint()
{
    return GetCoreZpImageList(FImageListForHintType);
}

void TZpGraphicControl::Settings_UpdateDefault()
{
    FDefaultSettings = iGetSettingsStr();
}

TZpDPIInfo *TZpGraphicControl::GetDPIInfo()
{
    return GetZpCore()->GetDPIInfo(this);
}

TZpImageList *TZpGraphicControl::GetCoreZpImageList(TCoreImageListType ImageListType)
{
    return GetDPIInfo()->GetCoreZpImageList(ImageListType, false);
}

int TZpGraphicControl::GetDPIpix(int Pix)
{
    return GetDPIInfo()->GetDPIpix(Pix);
}

void TZpGraphicControl::GetCoreFont(QString &Name, int &Height)
{
    GetDPIInfo()->GetCoreFontNameAndHeight(Name, Height);
}

void TZpGraphicControl::ParentRectInvalidate(const TRect &R)
{
    if (!Parent() || !Parent()->HandleAllocated())
        return;
    TRect P = R;
    P.Offset(Left(), Top());
    InvalidateRect(Parent()->Handle(), &P, true);
}

QString TZpGraphicControl::Settings_Get(bool DefaultInsteadActual)
{
    return DefaultInsteadActual ? FDefaultSettings : iGetSettingsStr();
}

void TZpGraphicControl::Settings_Set(const QString &SettingsStr)
{
    iSetSettings(SettingsStr);
}

bool TZpGraphicControl::Settings_IsDefault()
{
    return iGetSettingsStr() == FDefaultSettings;
}

bool TZpGraphicControl::Settings_MustSave(QString &Settings)
{
    return SettingsMustSave(iGetSettingsStr(), FDefaultSettings, Settings);
}

bool TZpGraphicControl::CanChange()
{
    bool Result = true;
    if (OnCanChange)
        OnCanChange(this, Result);
    return Result;
}

void TZpGraphicControl::Change()
{
    Perform(CM_CHANGED, 0, LPARAM(static_cast<TControl *>(this)));
    if (OnChange && !EventsMuted(this))
        OnChange(this);
}

void TZpGraphicControl::Loaded()
{
    TGraphicControl::Loaded();
    GetDPIInfo()->SetFontToCoreFont(Font());
    Settings_UpdateDefault();
    RefreshHint();
}

void TZpGraphicControl::CMEnabledChanged(TMessage &Message)
{
    TGraphicControl::CMEnabledChanged(Message);
    DoEnabledChanged();
}

void TZpGraphicControl::CMMouseEnter(TMessage &Message)
{
    TGraphicControl::CMMouseEnter(Message);
    // A child's notice (LParam = the child) is no entry of this control.
    if (Message.LParam == 0)
        DoMouseEnter();
}

void TZpGraphicControl::CMMouseLeave(TMessage &Message)
{
    if (Message.LParam == 0)
        FreeHoverTimer();
    TGraphicControl::CMMouseLeave(Message);
    if (Message.LParam == 0)
        DoMouseLeave();
}

void TZpGraphicControl::EventProcOnTimer(TObject *)
{
    if (!MouseOutsideBounds(this))
        return;
    FreeHoverTimer();
    DoMouseLeave();
}

void TZpGraphicControl::FreeHoverTimer()
{
    FreeTimer(FTimer);
}

// ---------------------------------------------------------------------------------------------

TZpGraphicControlWithCaption::TZpGraphicControlWithCaption(TComponent *AOwner)
    : TZpGraphicControlWithCaption(AOwner, TZpCaptionedComponentCaptionClass::Of<TZpCaptionedComponentCaptionWWfAc>())
{
}

TZpGraphicControlWithCaption::TZpGraphicControlWithCaption(TComponent *AOwner,
    TZpCaptionedComponentCaptionClass CaptionClass)
    : TZpGraphicControl(AOwner)
{
    FCaptionInfo.reset(CaptionClass.Create(this, this));
    FCaptionInfo->OnSetHotURL = [this](TObject *, const QString &Anchor) { FHotURL = Anchor; };
    FCaptionInfo->OnGetCaptionText = [this](TObject *) { return Text(); };
    FCaptionInfo->OnUpdateFont = [this](TZpCaptionedComponentCaption *, bool, QString &, std::int32_t &,
                                     TColor &FontColor, TFontStyles &) {
        if (FBlinkState == 1)
            FontColor = FBlinkColor;
    };
}

TZpGraphicControlWithCaption::~TZpGraphicControlWithCaption()
{
    Destroying();
    FBlinkTimer.reset();
    FCaptionInfo.reset();
    SetFocusControl(nullptr);
}

TZpCaptionedComponentCaptionClass TZpGraphicControlWithCaption::GetCaptionInfoClass()
{
    return TZpCaptionedComponentCaptionClass::Of<TZpCaptionedComponentCaptionWWfAc>();
}

TZpImageList *TZpGraphicControlWithCaption::GetAnyImageListForControl()
{
    return GetCoreZpImageList(ImageListForHintType());
}

TZpImageList *TZpGraphicControlWithCaption::GetShowHintWithImageList1()
{
    return GetAnyImageListForHint();
}

TZpImageList *TZpGraphicControlWithCaption::GetAnyImageListForHint()
{
    return GetCoreZpImageList(ImageListForHintType());
}

void TZpGraphicControlWithCaption::DoMouseEnter()
{
    if (!FInside && Enabled())
        FInside = true;
    TZpGraphicControl::DoMouseEnter();
}

void TZpGraphicControlWithCaption::DoMouseLeave()
{
    FHotURL.clear();
    FInside = false;
    TZpGraphicControl::DoMouseLeave();
}

void TZpGraphicControlWithCaption::DoEnabledChanged()
{
    Repaint();
}

void TZpGraphicControlWithCaption::SetCaptionInfo(TZpCaptionedComponentCaption *Value)
{
    if (FCaptionInfo && Value)
        FCaptionInfo->Assign(Value);
}

void TZpGraphicControlWithCaption::SetImageListForControlType(TCoreImageListType Value)
{
    if (FImageListForControlType == Value)
        return;
    FImageListForControlType = Value;
    if (FCaptionInfo && FCaptionInfo->CaptionText())
        FCaptionInfo->CaptionText()->SetImageListForControlType1(Value);
    Invalidate();
}

void TZpGraphicControlWithCaption::SetHot(bool Value)
{
    if (FHot == Value)
        return;
    FHot = Value;
    Invalidate();
}

void TZpGraphicControlWithCaption::SetAutoSize(bool Value)
{
    if (AutoSize() == Value)
        return;
    // The platform's own sizing asks CanAutoSize, which a windowless control answers with false.
    TZpGraphicControl::SetAutoSize(Value);
    Invalidate();
}

void TZpGraphicControlWithCaption::SetBlink(bool Value)
{
    if (FBlink == Value)
        return;
    FBlink = Value;
    FBlinkState = 0;
    if (Value) {
        if (!FBlinkTimer)
            FBlinkTimer = std::make_unique<TTimer>();
        FBlinkTimer->SetOnTimer([this](TObject *Sender) { DoBlink(Sender); });
        FBlinkTimer->SetInterval(unsigned(std::max(0, FBlinkInterval)));
        FBlinkTimer->SetEnabled(true);
    } else {
        if (FBlinkTimer)
            FBlinkTimer->SetEnabled(false);
        FBlinkTimer.reset();
        Repaint();
    }
}

void TZpGraphicControlWithCaption::SetBlinkInterval(int Value)
{
    if (FBlinkInterval == Value)
        return;
    FBlinkInterval = Value;
    if (FBlinkTimer)
        FBlinkTimer->SetInterval(unsigned(std::max(0, Value)));
}

void TZpGraphicControlWithCaption::SetBlinkColor(TColor Value)
{
    if (FBlinkColor == Value)
        return;
    FBlinkColor = Value;
    Invalidate();
}

void TZpGraphicControlWithCaption::DoBlink(TObject *)
{
    FBlinkState = FBlinkState == 0 ? 1 : 0;
    if (FCaptionInfo)
        FCaptionInfo->DoUpdateFont(true);
}

void TZpGraphicControlWithCaption::SetFocusControl(TWinControl *Value)
{
    if (FFocusControl == Value)
        return;
    if (FFocusControl)
        FFocusControl->RemoveFreeNotification(this);
    FFocusControl = Value;
    if (Value)
        Value->FreeNotification(this);
}

void TZpGraphicControlWithCaption::Notification(TComponent *AComponent, TOperation Operation)
{
    TZpGraphicControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == static_cast<TComponent *>(FFocusControl))
        FFocusControl = nullptr;
}

// ---- caption element settings

namespace {

// The caption's text object, nullptr while the element or the object is missing.
THTMLTextString *TextOf(const std::unique_ptr<TZpCaptionedComponentCaption> &Info)
{
    return Info ? Info->CaptionText() : nullptr;
}

} // namespace

bool TZpGraphicControlWithCaption::HTMLEnabled() const
{
    return TextOf(FCaptionInfo) ? FCaptionInfo->HTMLEnabled() : false;
}

void TZpGraphicControlWithCaption::SetHTMLEnabled(bool Value)
{
    if (TextOf(FCaptionInfo))
        FCaptionInfo->SetHTMLEnabled(Value);
}

bool TZpGraphicControlWithCaption::ShowAccelChar() const
{
    return TextOf(FCaptionInfo) ? FCaptionInfo->ShowAccelChar() : true;
}

void TZpGraphicControlWithCaption::SetShowAccelChar(bool Value)
{
    if (TextOf(FCaptionInfo) && FCaptionInfo->ShowAccelChar() != Value) {
        FCaptionInfo->SetShowAccelChar(Value);
        Invalidate();
    }
}

bool TZpGraphicControlWithCaption::WordWrap() const
{
    return TextOf(FCaptionInfo) ? FCaptionInfo->WordWrap() : false;
}

void TZpGraphicControlWithCaption::SetWordWrap(bool Value)
{
    if (TextOf(FCaptionInfo) && FCaptionInfo->WordWrap() != Value) {
        FCaptionInfo->SetWordWrap(Value);
        Invalidate();
    }
}

TAlignFlags TZpGraphicControlWithCaption::AlignmentHorz() const
{
    return TextOf(FCaptionInfo) ? FCaptionInfo->AlignmentHorz() : afLeft;
}

void TZpGraphicControlWithCaption::SetAlignmentHorz(TAlignFlags Value)
{
    if (TextOf(FCaptionInfo) && FCaptionInfo->AlignmentHorz() != Value) {
        FCaptionInfo->SetAlignmentHorz(Value);
        Invalidate();
    }
}

TAlignmentVert TZpGraphicControlWithCaption::AlignmentVert() const
{
    return TextOf(FCaptionInfo) ? FCaptionInfo->AlignmentVert() : taCenterVert;
}

void TZpGraphicControlWithCaption::SetAlignmentVert(TAlignmentVert Value)
{
    if (TextOf(FCaptionInfo) && FCaptionInfo->AlignmentVert() != Value) {
        FCaptionInfo->SetAlignmentVert(Value);
        Invalidate();
    }
}

TTextEllipsis TZpGraphicControlWithCaption::Ellipsis() const
{
    return TextOf(FCaptionInfo) ? FCaptionInfo->TextEllipsis() : teNone;
}

void TZpGraphicControlWithCaption::SetEllipsis(TTextEllipsis Value)
{
    if (TextOf(FCaptionInfo) && FCaptionInfo->TextEllipsis() != Value) {
        FCaptionInfo->SetTextEllipsis(Value);
        Invalidate();
    }
}

bool TZpGraphicControlWithCaption::Ripple() const
{
    return TextOf(FCaptionInfo) ? FCaptionInfo->Ripple() : false;
}

void TZpGraphicControlWithCaption::SetRipple(bool Value)
{
    if (TextOf(FCaptionInfo) && FCaptionInfo->Ripple() != Value) {
        FCaptionInfo->SetRipple(Value);
        Invalidate();
    }
}

TColor TZpGraphicControlWithCaption::RippleColor() const
{
    return TextOf(FCaptionInfo) ? FCaptionInfo->RippleColor() : TColor(255);
}

void TZpGraphicControlWithCaption::SetRippleColor(TColor Value)
{
    if (TextOf(FCaptionInfo) && FCaptionInfo->RippleColor() != Value) {
        FCaptionInfo->SetRippleColor(Value);
        Invalidate();
    }
}

TShadeMode TZpGraphicControlWithCaption::ShadeMode() const
{
    return TextOf(FCaptionInfo) ? FCaptionInfo->ShadeMode() : shmNone;
}

void TZpGraphicControlWithCaption::SetShadeMode(TShadeMode Value)
{
    if (TextOf(FCaptionInfo) && FCaptionInfo->ShadeMode() != Value) {
        FCaptionInfo->SetShadeMode(Value);
        Invalidate();
    }
}

TShiftOutline *TZpGraphicControlWithCaption::ShiftOutline() const
{
    return TextOf(FCaptionInfo) ? FCaptionInfo->ShiftOutline() : nullptr;
}

void TZpGraphicControlWithCaption::SetShiftOutline(TShiftOutline *Value)
{
    if (!TextOf(FCaptionInfo))
        return;
    FCaptionInfo->SetShiftOutline(Value);
    Invalidate();
}

// ---- sizing

bool TZpGraphicControlWithCaption::AutoSizesWidth() const
{
    return AutoSize() && (Align() == alNone || Align() == alLeft || Align() == alRight) &&
           (FAutoSizeType == asHorizontal || FAutoSizeType == asBoth);
}

bool TZpGraphicControlWithCaption::AutoSizesHeight() const
{
    return AutoSize() && (Align() == alNone || Align() == alTop || Align() == alBottom) &&
           (FAutoSizeType == asVertical || FAutoSizeType == asBoth);
}

void TZpGraphicControlWithCaption::DoAutosize()
{
    if (!TextOf(FCaptionInfo))
        return;
    const TRect Client = ClientRect();
    const int OldW = Client.Width(), OldH = Client.Height();
    TRect RectX = Client;
    const bool SizeW = AutoSizesWidth(), SizeH = AutoSizesHeight();
    // The caption may take the parent's whole extent in the dimensions that follow it.
    if (Parent()) {
        if (SizeW)
            RectX.Right = RectX.Left + Parent()->Width();
        if (SizeH)
            RectX.Bottom = RectX.Top + Parent()->Height();
    }
    TRect R = FCaptionInfo->NeededRectFor(RectX);
    if (!AutoSize() || ComponentState().Contains(csReading))
        return;
    const TRect B = BoundsRect();
    R.Offset(B.Left - R.Left, B.Top - R.Top);
    if (!SizeH) {
        R.Top = B.Top;
        R.Bottom = B.Bottom;
    }
    if (!SizeW) {
        R.Left = B.Left;
        R.Right = B.Right;
    }
    if (R.Width() != OldW) {
        const int D = R.Right - B.Right;
        if (AlignmentHorz() == afRight)
            R.Offset(-D, 0);
        else if (AlignmentHorz() == afCenter)
            R.Offset(-(D / 2), 0);
    }
    if (R.Height() != OldH) {
        const int D = R.Bottom - B.Bottom;
        if (AlignmentVert() == taBottomJustify)
            R.Offset(0, -D);
        else if (AlignmentVert() == taCenterVert)
            R.Offset(0, -(D / 2));
    }
    SetBoundsRect(R);
    FCaptionInfo->SetPaintRect(TRect(0, 0, R.Width(), R.Height()));
}

// ---- messages

void TZpGraphicControlWithCaption::MouseMove(TShiftState Shift, int X, int Y)
{
    QString URL;
    if (TextOf(FCaptionInfo) && FCaptionInfo->IsAnchor(TPoint(X, Y), URL)) {
        FHotURL = URL;
        if (Cursor() == crDefault || FOldHotURL != FHotURL) {
            CallApplicationCancelHint();
            SetCursor(crHandPoint);
            if (OnAnchorEnter)
                OnAnchorEnter(this, FHotURL);
            FOldHotURL = FHotURL;
        }
    } else if (Cursor() == crHandPoint) {
        SetCursor(crDefault);
        CallApplicationCancelHint();
        if (OnAnchorExit)
            OnAnchorExit(this, FHotURL);
    }
    TZpGraphicControl::MouseMove(Shift, X, Y);
}

void TZpGraphicControlWithCaption::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TZpGraphicControl::MouseUp(Button, Shift, X, Y);
    QString URL;
    if (!TextOf(FCaptionInfo) || !FCaptionInfo->IsAnchor(TPoint(X, Y), URL))
        return;
    FHotURL = URL;
    if (OnAnchorClick)
        OnAnchorClick(this, FHotURL);
    else
        GetZpCore()->ExecuteAnchor(this, FHotURL);
}

void TZpGraphicControlWithCaption::Dispatch(TMessage &Message)
{
    if (Message.Msg == CM_DIALOGCHAR)
        CMDialogChar(Message);
    else
        TZpGraphicControl::Dispatch(Message);
}

void TZpGraphicControlWithCaption::CMHintShow(TMessage &Message)
{
    auto *Info = reinterpret_cast<THintInfo *>(Message.LParam);
    if (!Info) {
        Message.Result = 1;
        return;
    }
    Info->HintData = static_cast<TControl *>(this);
    if (!FHotURL.isEmpty()) {
        QString Anchor = FHotURL;
        if (OnAnchorHint)
            OnAnchorHint(this, Anchor);
        Info->HintPos = GetMouseCursorPosOnScreen() + TPoint(GetDPIpix(10), -GetDPIpix(10));
        Info->HintStr = Anchor;
        Message.Result = 0;
        return;
    }
    const QString Decorated = GetComponentHint();
    if (Decorated.isEmpty()) {
        Message.Result = 1;
        return;
    }
    Info->HintStr = TGuiApplication::GetShortHint(Decorated);
    Message.Result = 0;
}

void TZpGraphicControlWithCaption::CMTextChanged(TMessage &Message)
{
    TZpGraphicControl::CMTextChanged(Message);
    if (TextOf(FCaptionInfo))
        FCaptionInfo->CaptionText()->SetValue(Text());
    if (AutoSize() && (Width() == 0 || Height() == 0)) {
        TRect R = BoundsRect();
        const bool AlignW = Align() == alNone || Align() == alLeft || Align() == alRight;
        const bool AlignH = Align() == alNone || Align() == alTop || Align() == alBottom;
        if (AlignW && (FAutoSizeType == asHorizontal || FAutoSizeType == asBoth))
            R.Right = R.Left + 1;
        if (AlignH && (FAutoSizeType == asVertical || FAutoSizeType == asBoth))
            R.Bottom = R.Top + 1;
        SetBoundsRect(R);
    }
    Repaint();
}

void TZpGraphicControlWithCaption::CMDialogChar(TMessage &Message)
{
    const QChar Key = QChar(char16_t(Message.WParam)).toUpper();
    TWinControl *Target = FFocusControl;
    const bool AltOnly = (KeyDataToShiftState(Message.LParam) & TShiftState{ssShift, ssAlt, ssCtrl}) == TShiftState{ssAlt};
    if (Target && TextOf(FCaptionInfo) && Visible() && Enabled() && Target->Visible() && Target->Enabled() &&
        Target->CanFocus() && AltOnly && FCaptionInfo->AcceleratorList().toUpper().contains(Key)) {
        Target->SetFocus();
        Message.Result = 1;
        return;
    }
    TZpGraphicControl::Dispatch(Message);
}
