// The windowed control base TZpWinControl (its border painting and invalidation are in
// ZpWinControlBorders.cpp), the collection item base, the style lookups and what the twins share.
#include "package/visual/ZpWinControl.h"

#include "package/visual/ZpCoreInterfaceFramework.h"
#include "package/visual/ZpWinControlShared.h"
#include "platform/Application.h"
#include "platform/Forms.h"

#include <unordered_map>

namespace {

bool GZpHintInitialized = false;

// The live controls that have put their identity into a hint. Numbers are never reused.
struct THintSources
{
    std::unordered_map<std::uint64_t, TObject *> Live;
    std::uint64_t Next = 1;
};

THintSources &HintSources()
{
    static THintSources Sources;
    return Sources;
}

} // namespace

bool IsZpHintInitialized()
{
    return GZpHintInitialized;
}

void SetZpHintInitialized(bool Value)
{
    GZpHintInitialized = Value;
}

QString ZpHintPrefix(std::uint64_t Ident)
{
    return QChar(u'\x01') + QStringLiteral("%1").arg(Ident, 16, 16, QLatin1Char('0')).toUpper();
}

TObject *ZpHintSource(std::uint64_t Ident)
{
    const auto &Live = HintSources().Live;
    const auto It = Live.find(Ident);
    return It == Live.end() ? nullptr : It->second;
}

TCustomForm *GetParentZpFormOf(TControl *Control)
{
    while (Control && Control->Parent()) {
        TWinControl *P = Control->Parent();
        if (auto *Frame = dynamic_cast<IZpFrame *>(P))
            return Frame->GetParentZpForm();
        if (dynamic_cast<IZpForm *>(P))
            return dynamic_cast<TCustomForm *>(P);
        Control = P;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------

namespace ZpControlBase {

bool HidesIdentity(const TComponent *Component)
{
    const TComponentState S = Component->ComponentState();
    return S.Contains(csLoading) || S.Contains(csReading) || S.Contains(csWriting) || S.Contains(csDestroying) ||
           S.Contains(csDesigning);
}

bool EventsMuted(const TComponent *Component)
{
    const TComponentState S = Component->ComponentState();
    return S.Contains(csLoading) || S.Contains(csDestroying);
}

bool HintInHTMLMode(THintHTMLEnabledMode Mode, const QString &RawHint)
{
    switch (Mode) {
    case hhemHtml: return true;
    case hhemText: return false;
    case hhemAuto: return RawHint.contains(QLatin1Char('<'));
    }
    return false;
}

QString DecorateHint(const QString &RawHint, const std::function<void(QString &)> &AddIdent)
{
    QString S1 = TGuiApplication::GetShortHint(RawHint);
    QString S2 = TGuiApplication::GetLongHint(RawHint);
    AddIdent(S1);
    AddIdent(S2);
    return S2 == S1 ? S1 : S1 + QLatin1Char('|') + S2;
}

void AddIdentity(const TComponent *Component, TObject *Self, std::uint64_t &Ident, QString &HintStr)
{
    if (HidesIdentity(Component) || !IsZpHintInitialized() || HintStr.isEmpty())
        return;
    if (Ident == 0) {
        THintSources &Sources = HintSources();
        Ident = Sources.Next++;
        Sources.Live[Ident] = Self;
    }
    HintStr.prepend(ZpHintPrefix(Ident));
}

void ReleaseIdentity(std::uint64_t Ident)
{
    if (Ident != 0)
        HintSources().Live.erase(Ident);
}

bool SettingsMustSave(const QString &Actual, const QString &Default, QString &Settings)
{
    if (Actual == Default) {
        const bool Stored = !Settings.isEmpty();
        Settings.clear();
        return Stored;
    }
    if (Actual != Settings) {
        Settings = Actual;
        return true;
    }
    return false;
}

void StartHoverTimer(TControl *Owner, TTimer *&Timer, TNotifyEvent Tick)
{
    if (!Timer)
        Timer = new TTimer(Owner);
    Timer->SetEnabled(false);
    Timer->SetInterval(50);
    Timer->SetOnTimer(std::move(Tick));
    Timer->SetEnabled(true);
}

void FreeTimer(TTimer *&Timer)
{
    FreeAndNil(Timer);
}

bool MouseOutsideBounds(TControl *Control)
{
    TPoint P;
    if (!GetCursorPos(P))
        return true;
    if (TWinControl *Parent = Control->Parent()) {
        if (auto *Zp = dynamic_cast<TZpWinControl *>(Parent))
            P = Zp->OriginalScreenToClient(P);
        else
            P = Parent->ScreenToClient(P);
    }
    return !Control->BoundsRect().Contains(P);
}

} // namespace ZpControlBase

using namespace ZpControlBase;

// ---------------------------------------------------------------------------------------------

TZpCollectionItem::TZpCollectionItem(TCollection *Collection) : TCollectionItem(Collection) {}

TZpCollectionItem::~TZpCollectionItem()
{
    FMemoryLeakCheck = ZpMarkerDying;
    if (TZpCore *Core = GetZpCore(true))
        Core->RemoveFromStructures(this);
    FMemoryLeakCheck = ZpMarkerDead;
}

namespace {

// The control that owns Item's collection; EInvalidCast for an owner of another class.
TZpWinControl *OwnerControlOf(TCollectionItem *Item)
{
    if (!Item || !Item->Collection())
        return nullptr;
    TPersistent *Owner = Item->Collection()->GetOwner();
    if (!Owner)
        return nullptr;
    auto *Control = dynamic_cast<TZpWinControl *>(Owner);
    if (!Control)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    return Control;
}

TZpTheme *ActiveTheme()
{
    return GetZpCore()->GetActiveTheme();
}

} // namespace

TZpStyleComponentClass GetStyleComponent(TZpWinControl *Control)
{
    TZpTheme *Theme = ActiveTheme();
    if (!Theme || !Control)
        return {};
    return Theme->GetStyleComponent(Control->Style(), Control->ClassType());
}

TZpStyleComponentClass GetStyleComponent(TCollectionItem *Item)
{
    TZpTheme *Theme = ActiveTheme();
    if (!Theme)
        return {};
    TZpWinControl *Owner = OwnerControlOf(Item);
    return Owner ? Theme->GetStyleComponent(Owner->Style(), Item->ClassType()) : TZpStyleComponentClass();
}

TZpStyle *GetStyle(TZpWinControl *Control)
{
    TZpTheme *Theme = ActiveTheme();
    return Theme && Control ? Theme->GetStyle(Control->VisualStyle()) : nullptr;
}

TZpStyle *GetStyle(TCollectionItem *Item)
{
    TZpTheme *Theme = ActiveTheme();
    if (!Theme)
        return nullptr;
    TZpWinControl *Owner = OwnerControlOf(Item);
    return Owner ? Theme->GetStyle(Owner->VisualStyle()) : nullptr;
}

// ---------------------------------------------------------------------------------------------

TZpWinControl::TZpWinControl(TComponent *AOwner) : TWinControl(AOwner), FNCCanvas(std::make_unique<TCanvas>())
{
    SetDoubleBuffered(false);
    SetControlStyle((ControlStyle() - TControlStyle{csFixedWidth, csFixedHeight}) | TControlStyle{csOpaque});
    SetParentShowHint(false);
    SetShowHint(true);
}

TZpWinControl::~TZpWinControl()
{
    FMemoryLeakCheck = ZpMarkerDying;
    Destroying();
    FNCCanvas.reset();
    InformParentAboutSubComponentRequiredAndValidChange();
    FreeHoverTimer();
    ReleaseIdentity(FHintIdent);
    // The platform's destructor runs after this one; nothing in it registers the control with the
    // core again, so the core forgets it here.
    if (TZpCore *Core = GetZpCore(true))
        Core->RemoveFromStructures(this);
    FMemoryLeakCheck = ZpMarkerDead;
}

TZpDPIInfo *TZpWinControl::ZpCoreGetDPIInfo()
{
    return GetZpCore()->GetDPIInfo(GetParentZpForm());
}

bool TZpWinControl::ZpCoreInvalidateIfLostFocus()
{
    InvalidateIfLostFocus();
    return true;
}

bool TZpWinControl::ZpCoreOriginalScreenToClient(TPoint &P)
{
    P = OriginalScreenToClient(P);
    return true;
}

void TZpWinControl::SetStyle(const QString &Value)
{
    if (FStyle == Value)
        return;
    if (TZpCore *Core = GetZpCore(true))
        Core->RemoveFromStructures(this);
    FStyle = Value;
    StyleChanged();
    Invalidate();
}

void TZpWinControl::SetVisualStyle(TZpControlVisualStyle Value)
{
    if (FVisualStyle == Value)
        return;
    if (TZpCore *Core = GetZpCore(true))
        Core->RemoveFromStructures(this);
    FVisualStyle = Value;
    StyleChanged();
    Invalidate();
}

void TZpWinControl::SetHint(const QString &Value)
{
    FHint = Value;
    RefreshHint();
}

void TZpWinControl::AddObjIdentForHint(QString &HintStr)
{
    AddIdentity(this, this, FHintIdent, HintStr);
}

void TZpWinControl::RefreshHint()
{
    if (HidesIdentity(this)) {
        TControl::SetHint(GetHintForDesignTime());
        return;
    }
    TControl::SetHint(GetHintForRunTime());
    // A hint shown for the control under a resting mouse takes the new text at once.
    if (!HandleAllocated())
        return;
    const TPoint P = OriginalScreenToClient(GetMouseCursorPosOnScreen());
    if (!ClientRect().Contains(P))
        return;
    TMessage M{WM_MOUSEMOVE, 0, MAKELPARAM(P.X, P.Y), 0};
    CallApplicationHintMouseMessage(this, M);
}

bool TZpWinControl::GetShowHintInHTMLMode()
{
    return HintInHTMLMode(FHTMLEnabledForHint, FHint);
}

TZpImageList *TZpWinControl::GetShowHintWithImageList1()
{
    return GetAnyImageListForHint();
}

TZpImageList *TZpWinControl::GetShowHintWithImageList2()
{
    return GetCoreZpImageList(ilt16);
}

QString TZpWinControl::GetHintForRunTime()
{
    return DecorateHint(FHint, [this](QString &S) { AddObjIdentForHint(S); });
}

QString TZpWinControl::GetHintForDesignTime()
{
    return GetHintForRunTime();
}

void TZpWinControl::DoMouseEnter()
{
    if (OnMouseEnter && !EventsMuted(this))
        OnMouseEnter(this);
    StartHoverTimer(this, FTimer, [this](TObject *Sender) { EventProcOnTimer(Sender); });
}

void TZpWinControl::DoMouseLeave()
{
    if (OnMouseLeave && !EventsMuted(this))
        OnMouseLeave(this);
}

void TZpWinControl::DoSetFocus()
{
    if (OnSetFocus && !EventsMuted(this))
        OnSetFocus(this);
}

void TZpWinControl::DoKillFocus()
{
    if (OnKillFocus && !EventsMuted(this))
        OnKillFocus(this);
}

void TZpWinControl::DoChange()
{
    Change();
}

void TZpWinControl::InformParentAboutSubComponentRequiredAndValidChange()
{
    if (auto *P = dynamic_cast<TZpWinControl *>(Parent()); P && !IsDestroying())
        P->InformParentAboutSubComponentRequiredAndValidChange();
}

void TZpWinControl::EditorShow(bool Focus, bool)
{
    if (Visible())
        Invalidate();
    else
        Show();
    if (Focus && CanFocus())
        SetFocus();
}

void TZpWinControl::EditorHide()
{
    Hide();
}

TZpImageList *TZpWinControl::GetAnyImageListForHint()
{
    return GetCoreZpImageList(FImageListForHintType);
}

void TZpWinControl::Settings_UpdateDefault()
{
    FDefaultSettings = iGetSettingsStr();
}

TZpDPIInfo *TZpWinControl::GetDPIInfo()
{
    return GetZpCore()->GetDPIInfo(this);
}

TZpImageList *TZpWinControl::GetCoreZpImageList(TCoreImageListType ImageListType)
{
    return GetDPIInfo()->GetCoreZpImageList(ImageListType, false);
}

int TZpWinControl::GetDPIpix(int Pix)
{
    return GetDPIInfo()->GetDPIpix(Pix);
}

void TZpWinControl::GetCoreFont(QString &Name, int &Height)
{
    GetDPIInfo()->GetCoreFontNameAndHeight(Name, Height);
}

QString TZpWinControl::Settings_Get(bool DefaultInsteadActual)
{
    return DefaultInsteadActual ? FDefaultSettings : iGetSettingsStr();
}

void TZpWinControl::Settings_Set(const QString &SettingsStr)
{
    iSetSettings(SettingsStr.isEmpty() ? FDefaultSettings : SettingsStr);
}

bool TZpWinControl::Settings_IsDefault()
{
    return iGetSettingsStr() == FDefaultSettings;
}

bool TZpWinControl::Settings_MustSave(QString &Settings)
{
    return SettingsMustSave(iGetSettingsStr(), FDefaultSettings, Settings);
}

bool TZpWinControl::CanChange()
{
    bool Result = true;
    if (OnCanChange)
        OnCanChange(this, Result);
    return Result;
}

void TZpWinControl::Change()
{
    Perform(CM_CHANGED, 0, LPARAM(static_cast<TControl *>(this)));
    if (OnChange && !EventsMuted(this))
        OnChange(this);
}

void TZpWinControl::StartRepaint()
{
    FTempStopRepaint = false;
    if (HandleAllocated())
        Repaint();
}

void TZpWinControl::InvalidateIfLostFocus()
{
    if (!HandleAllocated()) {
        Invalidate();
        return;
    }
    const HWND Focus = GetFocus();
    if (Focus != 0 && Focus != Handle())
        Invalidate();
}

void TZpWinControl::WMInvalidateIfLostFocus(TMessage &)
{
    if (!HandleAllocated() || GetFocus() != Handle())
        Invalidate();
}

void TZpWinControl::SetSize(const TEdSize &Size)
{
    SetLeft(Size.Left);
    SetTop(Size.Top);
    SetWidth(Size.Width);
    SetHeight(Size.Height);
}

void TZpWinControl::GetTabOrderListWithRecursionControl(std::vector<TWinControl *> &List, bool Recursive) const
{
    GetTabOrderList(List);
    if (!Recursive)
        List.erase(std::remove_if(List.begin(), List.end(), [this](TWinControl *W) { return W->Parent() != this; }),
            List.end());
}

namespace {

// Child is hit at ScreenPos: inside its client area, visible, enabled (unless allowed
// otherwise) and answering the hit test.
bool HitsChild(TControl *Child, TPoint ScreenPos, bool AllowDisabled)
{
    const TPoint P = Child->ScreenToClient(ScreenPos);
    return Child->ClientRect().Contains(P) && Child->Visible() && (Child->Enabled() || AllowDisabled) &&
           Child->Perform(CM_HITTEST, 0, PointToLParam(P)) != 0;
}

} // namespace

TControl *TZpWinControl::ControlAtScreenPos(TPoint ScreenPos, bool AllowDisabled, bool AllowWinControls,
    bool AllLevels)
{
    const int Count = ControlCount();
    if (AllowWinControls) {
        for (int i = Count - 1; i >= 0; --i) {
            auto *W = dynamic_cast<TWinControl *>(Controls(i));
            if (!W)
                continue;
            TControl *Found = nullptr;
            // A hidden (or, unless allowed, disabled) container shows nothing of its children.
            if (AllLevels && W->Visible() && (W->Enabled() || AllowDisabled)) {
                if (auto *Zp = dynamic_cast<TZpWinControl *>(W))
                    Found = Zp->ControlAtScreenPos(ScreenPos, AllowDisabled, true, true);
                else if (auto *Frame = dynamic_cast<IZpFrame *>(W))
                    Found = Frame->ControlAtScreenPos(ScreenPos, AllowDisabled, true, true);
                else
                    Found = W->ControlAtPos(W->ScreenToClient(ScreenPos), AllowDisabled, true, true);
            }
            if (!Found && HitsChild(W, ScreenPos, AllowDisabled))
                Found = W;
            if (Found)
                return Found;
        }
    }
    for (int i = Count - 1; i >= 0; --i) {
        TControl *C = Controls(i);
        if (!dynamic_cast<TWinControl *>(C) && HitsChild(C, ScreenPos, AllowDisabled))
            return C;
    }
    return nullptr;
}

void TZpWinControl::Loaded()
{
    TWinControl::Loaded();
    GetDPIInfo()->SetFontToCoreFont(Font());
    Settings_UpdateDefault();
    RefreshHint();
    SetDoubleBuffered(false);
}

void TZpWinControl::RequestAlign()
{
    TWinControl::RequestAlign();
    RequestAlignAddOn();
}

void TZpWinControl::Dispatch(TMessage &Message)
{
    if (Message.Msg == WM_ZP_INVALIDATE_IF_LOST_FOCUS)
        WMInvalidateIfLostFocus(Message);
    else
        TWinControl::Dispatch(Message);
}

void TZpWinControl::KeyDown(WORD &Key, TShiftState Shift)
{
    if (OnKeyDownForZpSplitter)
        OnKeyDownForZpSplitter(this, Key, Shift);
    TWinControl::KeyDown(Key, Shift);
}

void TZpWinControl::WMSetFocus(TMessage &Message)
{
    TWinControl::WMSetFocus(Message);
    DoSetFocus();
}

void TZpWinControl::WMKillFocus(TMessage &Message)
{
    if (HandleAllocated() || Owner())
        TWinControl::WMKillFocus(Message);
    else
        Message.Result = 0;
    DoKillFocus();
}

void TZpWinControl::CMMouseEnter(TMessage &Message)
{
    TWinControl::CMMouseEnter(Message);
    // A child's notice (LParam = the child) is no entry of this control.
    if (Message.LParam == 0)
        DoMouseEnter();
}

void TZpWinControl::CMMouseLeave(TMessage &Message)
{
    if (Message.LParam == 0)
        FreeHoverTimer();
    TWinControl::CMMouseLeave(Message);
    if (Message.LParam == 0)
        DoMouseLeave();
}

void TZpWinControl::EventProcOnTimer(TObject *)
{
    if (!MouseOutsideBounds(this))
        return;
    FreeHoverTimer();
    DoMouseLeave();
}

void TZpWinControl::FreeHoverTimer()
{
    FreeTimer(FTimer);
}
