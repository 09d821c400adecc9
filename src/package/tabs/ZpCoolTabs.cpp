// The strip's properties, its selection model with the events, visible-tab navigation, the
// settings string and its reactions to loading, styles, alignment, size and scale.
#include "package/tabs/ZpCoolTabs.h"

#include "package/foundation/ZpLng.h"
#include "package/richtext/HxHTMLText.h"
#include "package/visual/ZpCaption.h"
#include "package/visual/ZpPopupMenu.h"

#include <algorithm>

// Holds the strip's settings and selection and decides when it lays out, scrolls and repaints.
// Most setters return at once on an equal value; otherwise they store it and call AdjustButtonPos,
// TabUpdate and MakeTabVisible as needed. Selection by index, ID, step or settings string ends in
// DoSelect, which writes FSelectedTabIndex, calls the event handlers and tells a derived strip
// through SelectedIndexChange. The navigation methods return -1 when no tab qualifies. Loaded runs
// the layout again once the stored properties are complete.
int cScrollButtonWidth = 20;
int cPeekPixels = 10;
int cMaxSpaceAfter = 20;

TZpCoolTabs::TZpCoolTabs(TComponent *AOwner) : TZpControlWithReadOnlyWithCanvas(AOwner)
{
    SetControlStyle(ControlStyle() | TControlStyle{csOpaque, csCaptureMouse, csDoubleClicks});
    SetTabStop(true);
    FTabs = std::make_unique<TZpCTabs>(this);
    // Transparent() tests for this very value, so a new strip starts transparent.
    SetColor(TColor(0x1FFFFFFF));
    SetParentColor(false);
    FTxt = sTxtCoolTabPopUpMenuTitleText;
    SetCoolTabsShowHint(true);
    AdjustButtonPos();
    FPopUp = std::make_unique<TZpPopupMenu>(this);
}

TZpCoolTabs::~TZpCoolTabs()
{
    // The link is cut first: tabs freed below then find no strip to report to, and IsDestroying
    // answers true.
    FTabs->FTabControl = nullptr;
    FTabs.reset();
    FPopUp.reset();
}

bool TZpCoolTabs::IsLoading() const
{
    return ComponentState().Contains(csLoading);
}

bool TZpCoolTabs::IsDestroying() const
{
    // FTabs is tested before it is dereferenced, as it is null until the constructor creates it
    // and after the destructor frees it.
    return ComponentState().Contains(csDestroying) || !FTabs || !FTabs->FTabControl;
}

int TZpCoolTabs::TabCount() const
{
    return FTabs ? FTabs->Count() : 0;
}

Variant TZpCoolTabs::TabID(int Index) const
{
    return FTabs->Items(Index)->TabID();
}

// ---------------------------------------------------------------- properties

void TZpCoolTabs::SetTabs(TZpCTabs *Value)
{
    FTabs->Assign(Value);
}

namespace {

// One side of a limit pair: a value below -1 is refused; a minimum is taken when the maximum is
// -1 or not below it, a maximum when the minimum is -1 or not above it (a maximum of -1 under a
// set minimum is refused).
bool SetLimit(int &Field, int Value, int Other, bool IsMinimum)
{
    if (Value == Field || Value < -1)
        return false;
    // With a maximum of 100, a minimum of 100 is accepted and 120 refused. Moving a pair from
    // 30..100 up to 120..200 therefore has to set the maximum first.
    const bool Accepted = IsMinimum ? (Other == -1 || Other >= Value) : (Other == -1 || (Value != -1 && Value >= Other));
    if (Accepted)
        Field = Value;
    return Accepted;
}

} // namespace

void TZpCoolTabs::SetMinTabWidth(int Value)
{
    if (SetLimit(FMinTabWidth, Value, FMaxTabWidth, true))
        TabUpdate();
}

void TZpCoolTabs::SetMaxTabWidth(int Value)
{
    if (SetLimit(FMaxTabWidth, Value, FMinTabWidth, false))
        TabUpdate();
}

void TZpCoolTabs::SetMinTabHeight(int Value)
{
    if (SetLimit(FMinTabHeight, Value, FMaxTabHeight, true))
        TabUpdate();
}

void TZpCoolTabs::SetMaxTabHeight(int Value)
{
    if (SetLimit(FMaxTabHeight, Value, FMinTabHeight, false))
        TabUpdate();
}

void TZpCoolTabs::SetRightSpace(int Value)
{
    if (Value == FRightSpace)
        return;
    FRightSpace = Value;
    MakeTabVisible(FSelectedTabIndex, mvmCheckupOffset);
    AdjustButtonPos();
    TabUpdate();
    MakeTabVisible(FSelectedTabIndex, mvmMakeVisible);
}

void TZpCoolTabs::SetRightIcon_Position(TZpButtonLayout Value)
{
    if (Value == FRightIcon_Position)
        return;
    FRightIcon_Position = Value;
    TabUpdate();
}

void TZpCoolTabs::SetImageIndex_RightIcon(int Value)
{
    if (Value == FIconIndexRightIcon)
        return;
    FIconIndexRightIcon = Value;
    TabUpdate();
}

void TZpCoolTabs::SetTabPosition(TTabPosition Value)
{
    if (Value == FTabPosition)
        return;
    FTabPosition = Value;
    // A virtual call, so a page-bound strip also moves its container to the new side. Outside
    // loading OnResize fires as well, even if the size stays the same.
    Resize();
    TabUpdate();
    MakeTabVisible(FSelectedTabIndex, mvmMakeVisibleWithReset);
    AdjustButtonPos();
    if (!IsLoading())
        Invalidate();
}

void TZpCoolTabs::SetImageListForControlType(TCoreImageListType Value)
{
    if (Value == FImageListForControlType)
        return;
    FImageListForControlType = Value;
    for (int I = 0; I < FTabs->Count(); ++I)
        if (TZpCaptionedComponentCaption *C = FTabs->Items(I)->CaptionInfo())
            if (C->CaptionText())
                C->CaptionText()->SetImageListForControlType1(Value);
    Invalidate();
}

void TZpCoolTabs::SetOptions(TCTOptions Value)
{
    if (Value == FOptions)
        return;
    FOptions = Value;
    AdjustButtonPos();
    TabUpdate();
    MakeTabVisible(FSelectedTabIndex, mvmMakeVisibleWithReset);
}

void TZpCoolTabs::SetTransparent(bool Value)
{
    // Transparency has no flag of its own; it is a colour value. Turning it off sets this fixed
    // grey, not the colour used before.
    SetColor(Value ? TColor(0x1FFFFFFF) : TColor(0xF0F0F0));
    Invalidate();
}

void TZpCoolTabs::SetErrorIndicationEnabled(bool Value)
{
    if (Value == FErrorIndicationEnabled)
        return;
    FErrorIndicationEnabled = Value;
    Invalidate();
}

void TZpCoolTabs::SetCoolTabsShowHint(bool Value)
{
    // No test for an equal value: the constructor passes the field's default and still needs
    // SetShowHint to run.
    FCooltabsShowHint = Value;
    SetShowHint(Value);
}

// ---------------------------------------------------------------- selection

void TZpCoolTabs::SetSelectedTabIndex(int N)
{
    DoSelect(N, true);
}

void TZpCoolTabs::SetSelTabIndexWithNoEvent(int N)
{
    // Only OnChangeActivePage and AfterChangePage are held back; OnCanChangePage is still asked
    // and can refuse.
    DoSelect(N, false);
}

void TZpCoolTabs::DoSelect(int N, bool WithEvents)
{
    if (N == FSelectedTabIndex || N >= FTabs->Count() || N < -1)
        return;
    const bool Quiet = IsLoading() || IsDestroying();
    if (OnCanChangePage && !Quiet && N != -1 && !OnCanChangePage(this, FSelectedTabIndex, N))
        return;
    // Runs before the index changes. AfterChangePage below does not depend on ctoCallOnChange.
    if (WithEvents && FOptions.Contains(ctoCallOnChange) && OnChangeActivePage && !Quiet)
        OnChangeActivePage(this, FSelectedTabIndex, N);
    // A hidden tab is replaced by the first visible one, or by -1 if there is none. If tab 2 is
    // requested but hidden and tab 0 is visible, OnChangeActivePage has been given 2 and
    // AfterChangePage gets 0.
    if (N != -1 && !FTabs->Items(N)->Visible())
        N = GetFirstVisTabIndex(false);
    const int Old = FSelectedTabIndex;
    FSelectedTabIndex = N;
    MakeTabVisible(N, mvmMakeVisible);
    TabUpdate();
    SelectedIndexChange();
    // Loading and destroying are tested afresh, because handlers and hooks have run since Quiet
    // was set.
    if (WithEvents && AfterChangePage && !IsLoading() && !IsDestroying())
        AfterChangePage(this, Old, FSelectedTabIndex);
    Invalidate();
}

Variant TZpCoolTabs::GetSelectedTabID() const
{
    if (FSelectedTabIndex < 0 || FSelectedTabIndex >= FTabs->Count())
        return Null();
    return FTabs->Items(FSelectedTabIndex)->TabID();
}

void TZpCoolTabs::SetSelectedTabID(const Variant &V)
{
    if (V.IsEmpty()) {
        SetSelectedTabIndex(-1);
        return;
    }
    // The tab's ID is turned into text before the comparison. The search runs from the end and
    // stops at the first match, so the last of several equal IDs is chosen.
    for (int I = FTabs->Count() - 1; I >= 0; --I)
        if (ZpVarSameValue(Variant(VarToStr(FTabs->Items(I)->TabID())), V)) {
            SetSelectedTabIndex(I);
            return;
        }
    SetSelectedTabIndex(-1);
}

void TZpCoolTabs::SetTabVisibility(const Variant &TabID, bool Visible)
{
    // There is no stop at the first match: each tab with this ID is changed.
    for (int I = 0; I < FTabs->Count(); ++I)
        if (ZpVarSameValue(FTabs->Items(I)->TabID(), TabID))
            FTabs->Items(I)->SetVisible(Visible);
}

bool TZpCoolTabs::IsTabVisibleByIndex(int Index) const
{
    return Index >= 0 && Index < FTabs->Count() && FTabs->Items(Index)->Visible();
}

namespace {

bool Qualifies(const TZpCTab *Tab, bool OnlyEnabled)
{
    return Tab->Visible() && (!OnlyEnabled || Tab->Enabled());
}

} // namespace

int TZpCoolTabs::GetNextVisTabIndex(int Start, bool OnlyEnabled) const
{
    const int Count = FTabs->Count();
    if (Count == 0 || Start < 0 || Start >= Count)
        return -1;
    // Looks after Start, then wraps to the front; Start itself is never returned. With four tabs,
    // Start 2 and tab 3 hidden, tab 0 is tried next.
    for (int I = Start + 1; I < Count; ++I)
        if (Qualifies(FTabs->Items(I), OnlyEnabled))
            return I;
    for (int I = 0; I < Start; ++I)
        if (Qualifies(FTabs->Items(I), OnlyEnabled))
            return I;
    return -1;
}

int TZpCoolTabs::GetPrevVisTabIndex(int Start, bool OnlyEnabled) const
{
    const int Count = FTabs->Count();
    if (Count == 0 || Start < 0 || Start >= Count)
        return -1;
    for (int I = Start - 1; I >= 0; --I)
        if (Qualifies(FTabs->Items(I), OnlyEnabled))
            return I;
    // Wraps to the end and stops short of Start: from tab 1 of four with tab 0 hidden, tab 3 is
    // tried, then tab 2.
    for (int I = Count - 1; I > Start; --I)
        if (Qualifies(FTabs->Items(I), OnlyEnabled))
            return I;
    return -1;
}

int TZpCoolTabs::GetFirstVisTabIndex(bool OnlyEnabled) const
{
    for (int I = 0; I < FTabs->Count(); ++I)
        if (Qualifies(FTabs->Items(I), OnlyEnabled))
            return I;
    return -1;
}

int TZpCoolTabs::GetLastVisTabIndex(bool OnlyEnabled) const
{
    for (int I = FTabs->Count() - 1; I >= 0; --I)
        if (Qualifies(FTabs->Items(I), OnlyEnabled))
            return I;
    return -1;
}

void TZpCoolTabs::SelectFirstTab()
{
    const int I = GetFirstVisTabIndex(true);
    if (I != -1)
        SetSelectedTabIndex(I);
}

void TZpCoolTabs::SelectLastTab()
{
    const int I = GetLastVisTabIndex(true);
    if (I != -1)
        SetSelectedTabIndex(I);
}

void TZpCoolTabs::SelectNextTab()
{
    // With nothing selected the search starts after tab 0, as callers know it.
    const int I = GetNextVisTabIndex(std::max(0, FSelectedTabIndex), true);
    if (I != -1)
        SetSelectedTabIndex(I);
}

void TZpCoolTabs::SelectPrevTab()
{
    // An index past the end is clamped to the last tab. With nothing selected, -1 is passed on and
    // nothing happens, unlike in SelectNextTab.
    const int I = GetPrevVisTabIndex(std::min(FTabs->Count() - 1, FSelectedTabIndex), true);
    if (I != -1)
        SetSelectedTabIndex(I);
}

// ---------------------------------------------------------------- settings string

QString TZpCoolTabs::iGetSettingsStr()
{
    if (FSelectedTabIndex < 0 || FSelectedTabIndex >= FTabs->Count())
        return QString();
    return VarToStr(FTabs->Items(FSelectedTabIndex)->TabID());
}

void TZpCoolTabs::iSetSettings(const QString &S)
{
    if (S.isEmpty())
        return;
    int Found = -1;
    // The loop does not stop at a match, so the lowest index wins among equal IDs, the opposite of
    // SetSelectedTabID.
    for (int I = FTabs->Count() - 1; I >= 0; --I)
        if (VarToStr(FTabs->Items(I)->TabID()) == S)
            Found = I;
    if (Found == -1 || !FTabs->Items(Found)->Visible())
        return;
    // These events carry no sender and fire whatever the options say, also while loading.
    const int Old = FSelectedTabIndex;
    if (OnCanChangePage && !OnCanChangePage(nullptr, Old, Found))
        return;
    SetSelTabIndexWithNoEvent(Found);
    // FSelectedTabIndex is read again instead of passing Found, so handlers receive the index
    // DoSelect really left.
    if (OnChangeActivePage)
        OnChangeActivePage(nullptr, Old, FSelectedTabIndex);
    if (AfterChangePage)
        AfterChangePage(nullptr, Old, FSelectedTabIndex);
}

// ---------------------------------------------------------------- reactions

void TZpCoolTabs::RelayoutAfterPlaceChange()
{
    Resize();
    TabUpdate();
    MakeTabVisible(FSelectedTabIndex, mvmMakeVisibleWithReset);
    AdjustButtonPos();
}

void TZpCoolTabs::Loaded()
{
    TZpControlWithReadOnlyWithCanvas::Loaded();
    RelayoutAfterPlaceChange();
    Invalidate();
}

void TZpCoolTabs::StyleChanged()
{
    TZpControlWithReadOnlyWithCanvas::StyleChanged();
    // While loading, this is left to Loaded.
    if (!IsLoading())
        RelayoutAfterPlaceChange();
}

void TZpCoolTabs::RequestAlignAddOn()
{
    RelayoutAfterPlaceChange();
    if (!IsLoading())
        Invalidate();
}

void TZpCoolTabs::Resize()
{
    TZpControlWithReadOnlyWithCanvas::Resize();
    AdjustButtonPos();
    if (!IsLoading() && OnResize)
        OnResize(this);
    // A resize that happens during an update must not start another layout inside it.
    if (!FUpdating)
        TabUpdate();
}

void TZpCoolTabs::DoSetFocus()
{
    TZpControlWithReadOnlyWithCanvas::DoSetFocus();
    Invalidate();
}

void TZpCoolTabs::DoKillFocus()
{
    TZpControlWithReadOnlyWithCanvas::DoKillFocus();
    Invalidate();
}

void TZpCoolTabs::DoMouseLeave()
{
    TZpControlWithReadOnlyWithCanvas::DoMouseLeave();
    Invalidate();
}

void TZpCoolTabs::CMColorChanged(TMessage &Message)
{
    TZpControlWithReadOnlyWithCanvas::CMColorChanged(Message);
    if (!IsLoading())
        Invalidate();
}

void TZpCoolTabs::WMEraseBkgnd(TMessage &Message)
{
    // Tells Windows that the background is already erased; a separate erase before the strip's own
    // painting would flicker.
    Message.Result = 1;
}

void TZpCoolTabs::ChangeScale(int M, int D)
{
    if (M != D) {
        // -1 means no limit and must stay as it is; scaled by 192/96 it would become -2. The
        // fields are written directly because a setter could refuse one side before the other is
        // scaled: a minimum of 30 doubled to 60 is above a still unscaled maximum of 40.
        for (int *Limit : {&FMinTabWidth, &FMaxTabWidth, &FMinTabHeight, &FMaxTabHeight})
            if (*Limit != -1)
                *Limit = MulDiv(*Limit, M, D);
        FRightSpace = MulDiv(FRightSpace, M, D);
        // Computed from the base sizes each time, not from the current values: the variables are
        // shared, and multiplying them would scale them once for each strip.
        cScrollButtonWidth = GetDPIpix(20);
        cPeekPixels = GetDPIpix(10);
        cMaxSpaceAfter = GetDPIpix(20);
        TabUpdate();
        AdjustButtonPos();
        Invalidate();
    }
    TZpControlWithReadOnlyWithCanvas::ChangeScale(M, D);
}
