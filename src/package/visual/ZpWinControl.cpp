// The windowed control base TZpWinControl (its border painting and invalidation are in
// ZpWinControlBorders.cpp, what it shares with the windowless base in ZpControlTwin.cpp), the
// package form of a control, the collection item base and the style lookups.
#include "package/visual/ZpWinControl.h"

#include "package/visual/ZpCoreInterfaceFramework.h"
#include "package/visual/ZpWinControlShared.h"
#include "platform/Application.h"
#include "platform/Forms.h"

// Implements the windowed control base: focus events, repainting on focus loss, the in-place
// editor operations, hit tests and tab order, together with the search for the package form and
// the theme lookups. The lookups take the active theme from the core and ask it by the style of a
// control, or of the control that owns an item's collection. Hit testing descends through nested
// containers and returns the innermost control found. FTempStopRepaint is shared with the canvas
// classes, which skip Paint while it is set, so each stop needs a later start.
TCustomForm *GetParentZpFormOf(TControl *Control)
{
    // The search starts at the parent, so a form passed in as Control is not its own answer.
    while (Control && Control->Parent()) {
        TWinControl *P = Control->Parent();
        // A frame answers for everything above it: its result ends the climb, even when it is
        // nullptr.
        if (auto *Frame = dynamic_cast<IZpFrame *>(P))
            return Frame->GetParentZpForm();
        if (dynamic_cast<IZpForm *>(P))
            return dynamic_cast<TCustomForm *>(P);
        Control = P;
    }
    return nullptr;
}

using ZpControlBase::EventsMuted;

// ---------------------------------------------------------------------------------------------

TZpCollectionItem::TZpCollectionItem(TCollection *Collection) : TCollectionItem(Collection) {}

TZpCollectionItem::~TZpCollectionItem()
{
    FMemoryLeakCheck = ZpMarkerDying;
    // The core can be absent here, hence the test. When present it must drop the item now, before
    // the pointer goes stale.
    if (TZpCore *Core = GetZpCore(true))
        Core->RemoveFromStructures(this);
    FMemoryLeakCheck = ZpMarkerDead;
}

namespace {

// The control that owns Item's collection; EInvalidCast for an owner of another class.
TZpWinControl *OwnerControlOf(TCollectionItem *Item)
{
    // A missing item, collection or owner is an ordinary case and gives nullptr; only an owner of
    // the wrong class raises.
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
    // The style name and the control's class together select the painter.
    return Theme->GetStyleComponent(Control->Style(), Control->ClassType());
}

TZpStyleComponentClass GetStyleComponent(TCollectionItem *Item)
{
    TZpTheme *Theme = ActiveTheme();
    if (!Theme)
        return {};
    // The owner is looked up only once a theme exists, so without a theme even an item with a
    // foreign owner returns empty instead of raising.
    TZpWinControl *Owner = OwnerControlOf(Item);
    // The style comes from the owner but the class from the item, so items of different classes in
    // one control can have different painters.
    return Owner ? Theme->GetStyleComponent(Owner->Style(), Item->ClassType()) : TZpStyleComponentClass();
}

TZpStyle *GetStyle(TZpWinControl *Control)
{
    TZpTheme *Theme = ActiveTheme();
    // Unlike the painter lookup, this one uses the visual style alone; the control's class plays
    // no part.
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

TZpWinControl::TZpWinControl(TComponent *AOwner)
    : TZpControlTwin<TWinControl>(AOwner), FNCCanvas(std::make_unique<TCanvas>())
{
    SetDoubleBuffered(false);
    // csOpaque declares that the control fills its whole client area itself.
    SetControlStyle(ControlStyle() | TControlStyle{csOpaque});
    SetParentShowHint(false);
    SetShowHint(true);
}

TZpWinControl::~TZpWinControl()
{
    FMemoryLeakCheck = ZpMarkerDying;
    Destroying();
    FNCCanvas.reset();
    InformParentAboutSubComponentRequiredAndValidChange();
    // The hover timer, the hint identity and the core's records go in the twin's destructor.
}

bool TZpWinControl::ZpCoreInvalidateIfLostFocus()
{
    InvalidateIfLostFocus();
    return true;
}

bool TZpWinControl::ZpCoreOriginalScreenToClient(TPoint &P)
{
    // The qualified platform conversion is used, so a descendant's own ScreenToClient does not
    // affect the result. P is overwritten in place.
    P = OriginalScreenToClient(P);
    return true;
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

void TZpWinControl::InformParentAboutSubComponentRequiredAndValidChange()
{
    // The call climbs one parent at a time and ends at the first parent that is not a
    // TZpWinControl, or at a control being destroyed. A container that evaluates its children
    // overrides this method.
    if (auto *P = dynamic_cast<TZpWinControl *>(Parent()); P && !IsDestroying())
        P->InformParentAboutSubComponentRequiredAndValidChange();
}

void TZpWinControl::EditorShow(bool Focus, bool)
{
    // Showing comes before the focus step, because a hidden control cannot take the focus.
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

void TZpWinControl::StartRepaint()
{
    // The flag must be cleared first: Repaint paints at once, and the canvas classes would still
    // skip Paint.
    FTempStopRepaint = false;
    if (HandleAllocated())
        Repaint();
}

void TZpWinControl::StartRepaintDeferred()
{
    FTempStopRepaint = false;
    if (HandleAllocated())
        Invalidate();
}

void TZpWinControl::InvalidateIfLostFocus()
{
    if (!HandleAllocated()) {
        Invalidate();
        return;
    }
    // GetFocus gives 0 when no window of this thread has the focus; nothing is repainted then.
    const HWND Focus = GetFocus();
    if (Focus != 0 && Focus != Handle())
        Invalidate();
}

void TZpWinControl::WMInvalidateIfLostFocus(TMessage &)
{
    // Here a focus of 0 does count as lost, so the message also repaints when no window of the
    // thread has the focus.
    if (!HandleAllocated() || GetFocus() != Handle())
        Invalidate();
}

void TZpWinControl::SetSize(const TEdSize &Size)
{
    // The bounds change in four steps, so handlers may see mixtures: going from 0, 0, 10, 10 to 5,
    // 5, 20, 20 passes through 5, 0, 10, 10.
    SetLeft(Size.Left);
    SetTop(Size.Top);
    SetWidth(Size.Width);
    SetHeight(Size.Height);
}

void TZpWinControl::GetTabOrderListWithRecursionControl(std::vector<TWinControl *> &List, bool Recursive) const
{
    GetTabOrderList(List);
    // The platform's list includes nested controls, so those with another parent are filtered out
    // afterwards. The remaining ones keep their tab order.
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
    // The hit test message comes last, so it is sent only to children that pass the cheaper
    // checks; a child refuses the hit by answering 0.
    return Child->ClientRect().Contains(P) && Child->Visible() && (Child->Enabled() || AllowDisabled) &&
           Child->Perform(CM_HITTEST, 0, PointToLParam(P)) != 0;
}

} // namespace

TControl *TZpWinControl::ControlAtScreenPos(TPoint ScreenPos, bool AllowDisabled, bool AllowWinControls,
    bool AllLevels)
{
    return ZpControlAtScreenPos(this, ScreenPos, AllowDisabled, AllowWinControls, AllLevels);
}

TControl *ZpControlAtScreenPos(TWinControl *Owner, TPoint ScreenPos, bool AllowDisabled, bool AllowWinControls,
    bool AllLevels)
{
    const int Count = Owner->ControlCount();
    if (AllowWinControls) {
        // Later children lie above earlier ones, so the search runs backwards. With a windowless
        // child 0 and overlapping windowed children 1 and 2, the order is 2, 1, 0.
        for (int i = Count - 1; i >= 0; --i) {
            auto *W = dynamic_cast<TWinControl *>(Owner->Controls(i));
            if (!W)
                continue;
            TControl *Found = nullptr;
            // A hidden (or, unless allowed, disabled) container shows nothing of its children.
            if (AllLevels && W->Visible() && (W->Enabled() || AllowDisabled)) {
                // Package controls and frames take the screen point as it is; the platform's
                // ControlAtPos needs it in W's client coordinates.
                if (auto *Zp = dynamic_cast<TZpWinControl *>(W))
                    Found = Zp->ControlAtScreenPos(ScreenPos, AllowDisabled, true, true);
                else if (auto *Frame = dynamic_cast<IZpFrame *>(W))
                    Found = Frame->ControlAtScreenPos(ScreenPos, AllowDisabled, true, true);
                else
                    Found = W->ControlAtPos(W->ScreenToClient(ScreenPos), AllowDisabled, true, true);
            }
            // The container itself counts only when nothing inside it was hit.
            if (!Found && HitsChild(W, ScreenPos, AllowDisabled))
                Found = W;
            if (Found)
                return Found;
        }
    }
    // Windowless children are painted on the owner's surface, beneath its windowed children, so
    // they are tried last.
    for (int i = Count - 1; i >= 0; --i) {
        TControl *C = Owner->Controls(i);
        if (!dynamic_cast<TWinControl *>(C) && HitsChild(C, ScreenPos, AllowDisabled))
            return C;
    }
    return nullptr;
}

void TZpWinControl::Loaded()
{
    TZpControlTwin<TWinControl>::Loaded();
    // Repeated from the constructor, because loading may have set the property again.
    SetDoubleBuffered(false);
}

void TZpWinControl::RequestAlign()
{
    TZpControlTwin<TWinControl>::RequestAlign();
    RequestAlignAddOn();
}

void TZpWinControl::Dispatch(TMessage &Message)
{
    if (Message.Msg == WM_ZP_INVALIDATE_IF_LOST_FOCUS)
        WMInvalidateIfLostFocus(Message);
    else
        TZpControlTwin<TWinControl>::Dispatch(Message);
}

void TZpWinControl::KeyDown(WORD &Key, TShiftState Shift)
{
    // A copy: the splitter clears its hook from inside it when Esc ends the drag.
    if (const TKeyEvent Hook = OnKeyDownForZpSplitter)
        Hook(this, Key, Shift);
    // The hook receives Key by reference, so a change it makes is what the platform's handler
    // sees.
    TWinControl::KeyDown(Key, Shift);
}

void TZpWinControl::WMSetFocus(TMessage &Message)
{
    TWinControl::WMSetFocus(Message);
    DoSetFocus();
}

void TZpWinControl::WMKillFocus(TMessage &Message)
{
    // With neither a window nor an owner the platform's handling is skipped and the message is
    // answered with 0; DoKillFocus runs either way.
    if (HandleAllocated() || Owner())
        TWinControl::WMKillFocus(Message);
    else
        Message.Result = 0;
    DoKillFocus();
}
