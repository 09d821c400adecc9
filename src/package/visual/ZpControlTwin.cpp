// What the windowless and the windowed control base share (TZpControlTwin over TGraphicControl
// and over TWinControl): the decorated hint with the registry of hint sources, the settings
// protocol, hover tracking, change events and the DPI accessors.
#include "package/visual/ZpWinControl.h"

#include "package/visual/ZpCoreInterfaceFramework.h"
#include "package/visual/ZpWinControlShared.h"
#include "platform/Application.h"
#include "platform/Forms.h"
#include "platform/PointerRest.h"

#include <type_traits>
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

// Loading, reading, writing, being destroyed or designed: the hint goes without identity.
bool HidesIdentity(const TComponent *Component)
{
    const TComponentState S = Component->ComponentState();
    return S.Contains(csLoading) || S.Contains(csReading) || S.Contains(csWriting) || S.Contains(csDestroying) ||
           S.Contains(csDesigning);
}

// The settings a frame must store: with the actual string equal to the default, whether a stored
// string exists (which is emptied); else whether the stored one differs (which then takes the
// actual one).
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

// Whether the mouse cursor lies outside Control's bounds (its parent's client coordinates).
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

// A changed style or visual style: the core forgets the control (what it keeps of it belongs to
// the old look), then the new value, StyleChanged and a repaint.
template <class TControlT, class T>
void ChangeStyleField(TControlT *Control, T &Field, const T &Value)
{
    if (Field == Value)
        return;
    if (TZpCore *Core = GetZpCore(true))
        Core->RemoveFromStructures(Control);
    Field = Value;
    Control->StyleChanged();
    Control->Invalidate();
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

QString ZpHintText(const QString &Hint)
{
    if (Hint.size() < ZpHintPrefixLength || Hint.at(0) != QChar(u'\x01'))
        return Hint;
    for (int i = 1; i < ZpHintPrefixLength; ++i) {
        const char16_t U = Hint.at(i).unicode();
        if (!((U >= u'0' && U <= u'9') || (U >= u'A' && U <= u'F') || (U >= u'a' && U <= u'f')))
            return Hint;
    }
    return Hint.mid(ZpHintPrefixLength);
}

TObject *ZpHintSource(std::uint64_t Ident)
{
    const auto &Live = HintSources().Live;
    const auto It = Live.find(Ident);
    return It == Live.end() ? nullptr : It->second;
}

bool ZpControlBase::EventsMuted(const TComponent *Component)
{
    const TComponentState S = Component->ComponentState();
    return S.Contains(csLoading) || S.Contains(csDestroying);
}

LRESULT ZpControlBase::LinkOrDecoratedHint(TObject *Sender, THintInfo *Info, const QString &HotURL,
    const TAnchorHintEvent &OnAnchorHint, TPoint LinkOffset, const QString &Decorated)
{
    if (!Info)
        return 1;
    if (!HotURL.isEmpty()) {
        QString Anchor = HotURL;
        if (OnAnchorHint)
            OnAnchorHint(Sender, Anchor);
        Info->HintPos = GetMouseCursorPosOnScreen() + LinkOffset;
        Info->HintStr = Anchor;
        return 0;
    }
    if (Decorated.isEmpty())
        return 1;
    Info->HintStr = TGuiApplication::GetShortHint(Decorated);
    return 0;
}

void ZpControlBase::TrackLinkUnderMouse(TControl *Control, const QString &URL, QString &HotURL, QString &OldHotURL,
    const TAnchorClickEvent &OnAnchorEnter, const TAnchorClickEvent &OnAnchorExit)
{
    if (!URL.isEmpty()) {
        HotURL = URL;
        if (Control->Cursor() == crDefault || OldHotURL != HotURL) {
            CallApplicationCancelHint();
            Control->SetCursor(crHandPoint);
            if (OnAnchorEnter)
                OnAnchorEnter(Control, HotURL);
            OldHotURL = HotURL;
        }
    } else if (Control->Cursor() == crHandPoint) {
        Control->SetCursor(crDefault);
        CallApplicationCancelHint();
        if (OnAnchorExit)
            OnAnchorExit(Control, HotURL);
    }
}

QString ZpControlBase::CaptionLinkAt(TZpCaptionedComponentCaption *Caption, TPoint P)
{
    QString URL;
    if (!Caption || !Caption->CaptionText() || !Caption->IsAnchor(P, URL))
        URL.clear();
    return URL;
}

void ZpControlBase::ClickCaptionLink(TObject *Sender, TZpCaptionedComponentCaption *Caption, TPoint P,
    QString &HotURL, const TAnchorClickEvent &OnAnchorClick)
{
    const QString URL = CaptionLinkAt(Caption, P);
    if (URL.isEmpty())
        return;
    HotURL = URL;
    if (OnAnchorClick)
        OnAnchorClick(Sender, HotURL);
    else
        GetZpCore()->ExecuteAnchor(Sender, HotURL);
}

using ZpControlBase::EventsMuted;

// ---------------------------------------------------------------------------------------------

template <class TBase>
TZpControlTwin<TBase>::TZpControlTwin(TComponent *AOwner) : TBase(AOwner)
{
    this->SetControlStyle(this->ControlStyle() - TControlStyle{csFixedWidth, csFixedHeight});
}

template <class TBase>
TZpControlTwin<TBase>::~TZpControlTwin()
{
    FMemoryLeakCheck = ZpMarkerDying;
    this->Destroying();
    FreeHoverTimer();
    if (FHintIdent != 0)
        HintSources().Live.erase(FHintIdent);
    // C++ runs the platform's destructor after this one; nothing in it registers the control
    // with the core again, so the core forgets it here.
    if (TZpCore *Core = GetZpCore(true))
        Core->RemoveFromStructures(this);
    FMemoryLeakCheck = ZpMarkerDead;
}

template <class TBase>
TZpDPIInfo *TZpControlTwin<TBase>::ZpCoreGetDPIInfo()
{
    if (TCustomForm *Form = GetParentZpFormOf(this))
        return GetZpCore()->GetDPIInfo(Form);
    // Outside the program's forms (a pop-up on a plain tool window) a control scaled to another
    // DPI than the screen's, as an editor follows its grid, draws at its own.
    if (this->CurrentPPI() != Screen->PixelsPerInch())
        return GetZpCore()->GetDPIInfoForDPI(this->CurrentPPI());
    return GetZpCore()->GetDPIInfo(nullptr);
}

template <class TBase>
void TZpControlTwin<TBase>::SetStyle(const QString &Value)
{
    ChangeStyleField(this, FStyle, Value);
}

template <class TBase>
void TZpControlTwin<TBase>::SetVisualStyle(TZpControlVisualStyle Value)
{
    ChangeStyleField(this, FVisualStyle, Value);
}

template <class TBase>
void TZpControlTwin<TBase>::SetHint(const QString &Value)
{
    FHint = Value;
    RefreshHint();
}

template <class TBase>
void TZpControlTwin<TBase>::AddObjIdentForHint(QString &HintStr)
{
    if (HidesIdentity(this) || !IsZpHintInitialized() || HintStr.isEmpty())
        return;
    if (FHintIdent == 0) {
        THintSources &Sources = HintSources();
        FHintIdent = Sources.Next++;
        Sources.Live[FHintIdent] = this;
    }
    HintStr.prepend(ZpHintPrefix(FHintIdent));
}

template <class TBase>
void TZpControlTwin<TBase>::RefreshHint()
{
    if (HidesIdentity(this)) {
        TControl::SetHint(GetHintForDesignTime());
        return;
    }
    TControl::SetHint(GetHintForRunTime());
    if constexpr (std::is_base_of_v<TWinControl, TBase>) {
        // A hint shown for the control under a resting mouse takes the new text at once.
        if (!this->HandleAllocated())
            return;
        const TPoint P = OriginalScreenToClient(GetMouseCursorPosOnScreen());
        if (!this->ClientRect().Contains(P))
            return;
        TMessage M{WM_MOUSEMOVE, 0, MAKELPARAM(P.X, P.Y), 0};
        CallApplicationHintMouseMessage(this, M);
    }
}

template <class TBase>
bool TZpControlTwin<TBase>::GetShowHintInHTMLMode()
{
    switch (FHTMLEnabledForHint) {
    case hhemHtml: return true;
    case hhemText: return false;
    case hhemAuto: return FHint.contains(QLatin1Char('<'));
    }
    return false;
}

template <class TBase>
TZpImageList *TZpControlTwin<TBase>::GetShowHintWithImageList1()
{
    return GetAnyImageListForHint();
}

template <class TBase>
TZpImageList *TZpControlTwin<TBase>::GetShowHintWithImageList2()
{
    return GetCoreZpImageList(ilt16);
}

template <class TBase>
QString TZpControlTwin<TBase>::GetHintForRunTime()
{
    QString S1 = TGuiApplication::GetShortHint(FHint);
    QString S2 = TGuiApplication::GetLongHint(FHint);
    AddObjIdentForHint(S1);
    AddObjIdentForHint(S2);
    return S2 == S1 ? S1 : S1 + QLatin1Char('|') + S2;
}

template <class TBase>
QString TZpControlTwin<TBase>::GetHintForDesignTime()
{
    return GetHintForRunTime();
}

template <class TBase>
void TZpControlTwin<TBase>::DoMouseEnter()
{
    if (OnMouseEnter && !EventsMuted(this))
        OnMouseEnter(this);
    if (!FTimer)
        FTimer = new TTimer(this);
    FTimer->SetEnabled(false);
    FTimer->SetInterval(50);
    FTimer->SetOnTimer([this](TObject *Sender) { EventProcOnTimer(Sender); });
    FTimer->SetEnabled(true);
}

template <class TBase>
void TZpControlTwin<TBase>::DoMouseLeave()
{
    if (OnMouseLeave && !EventsMuted(this))
        OnMouseLeave(this);
}

template <class TBase>
void TZpControlTwin<TBase>::DoChange()
{
    Change();
}

template <class TBase>
TZpImageList *TZpControlTwin<TBase>::GetAnyImageListForHint()
{
    return GetCoreZpImageList(FImageListForHintType);
}

template <class TBase>
void TZpControlTwin<TBase>::Settings_UpdateDefault()
{
    FDefaultSettings = iGetSettingsStr();
}

template <class TBase>
TZpDPIInfo *TZpControlTwin<TBase>::GetDPIInfo()
{
    return GetZpCore()->GetDPIInfo(this);
}

template <class TBase>
TZpImageList *TZpControlTwin<TBase>::GetCoreZpImageList(TCoreImageListType ImageListType)
{
    return GetDPIInfo()->GetCoreZpImageList(ImageListType, false);
}

template <class TBase>
int TZpControlTwin<TBase>::GetDPIpix(int Pix)
{
    return GetDPIInfo()->GetDPIpix(Pix);
}

template <class TBase>
void TZpControlTwin<TBase>::GetCoreFont(QString &Name, int &Height)
{
    GetDPIInfo()->GetCoreFontNameAndHeight(Name, Height);
}

template <class TBase>
QString TZpControlTwin<TBase>::Settings_Get(bool DefaultInsteadActual)
{
    return DefaultInsteadActual ? FDefaultSettings : iGetSettingsStr();
}

template <class TBase>
void TZpControlTwin<TBase>::Settings_Set(const QString &SettingsStr)
{
    if constexpr (std::is_base_of_v<TWinControl, TBase>)
        iSetSettings(SettingsStr.isEmpty() ? FDefaultSettings : SettingsStr);
    else
        iSetSettings(SettingsStr);
}

template <class TBase>
bool TZpControlTwin<TBase>::Settings_IsDefault()
{
    return iGetSettingsStr() == FDefaultSettings;
}

template <class TBase>
bool TZpControlTwin<TBase>::Settings_MustSave(QString &Settings)
{
    return SettingsMustSave(iGetSettingsStr(), FDefaultSettings, Settings);
}

template <class TBase>
bool TZpControlTwin<TBase>::CanChange()
{
    bool Result = true;
    if (OnCanChange)
        OnCanChange(this, Result);
    return Result;
}

template <class TBase>
void TZpControlTwin<TBase>::Change()
{
    this->Perform(CM_CHANGED, 0, LPARAM(static_cast<TControl *>(this)));
    if (OnChange && !EventsMuted(this))
        OnChange(this);
}

template <class TBase>
void TZpControlTwin<TBase>::Loaded()
{
    TBase::Loaded();
    GetDPIInfo()->SetFontToCoreFont(this->Font());
    Settings_UpdateDefault();
    RefreshHint();
}

template <class TBase>
void TZpControlTwin<TBase>::CMMouseEnter(TMessage &Message)
{
    TBase::CMMouseEnter(Message);
    // A child's notice (LParam = the child) is no entry of this control.
    if (Message.LParam == 0)
        DoMouseEnter();
}

template <class TBase>
void TZpControlTwin<TBase>::CMMouseLeave(TMessage &Message)
{
    if (Message.LParam == 0)
        FreeHoverTimer();
    TBase::CMMouseLeave(Message);
    if (Message.LParam == 0)
        DoMouseLeave();
}

template <class TBase>
void TZpControlTwin<TBase>::EventProcOnTimer(TObject *)
{
    if (!MouseOutsideBounds(this)) {
        RestHoverTimer();
        return;
    }
    FreeHoverTimer();
    DoMouseLeave();
}

// The pointer is inside. Until the program hears of something that can take it out (a move, a
// leave, a control moved...), asking the display server again gives the same answer: the timer
// sleeps until then instead of asking 20 times a second, and the next tick comes 50 ms after it.
// (Only a resting hover timer exists disabled.)
template <class TBase>
void TZpControlTwin<TBase>::RestHoverTimer()
{
    if (!FTimer || !FTimer->Enabled())
        return;
    FTimer->SetEnabled(false);
    WhenPointerMayHaveMoved(this, [this] {
        if (FTimer)
            FTimer->SetEnabled(true);
    });
}

template <class TBase>
void TZpControlTwin<TBase>::FreeHoverTimer()
{
    if (FTimer && !FTimer->Enabled())
        ForgetPointerRestWake(this);
    FreeAndNil(FTimer);
}

template class TZpControlTwin<TGraphicControl>;
template class TZpControlTwin<TWinControl>;
