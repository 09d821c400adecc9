// The strip bound to a page container: the pages follow the tabs, the container stands beside
// the strip with no border line towards it, Ctrl+Tab inside the pages selects the next tab, and
// the tabs show what their pages hold.
#include "package/tabs/ZpCoolTabs.h"

#include "package/tabs/ZpCoolPages.h"
#include "package/visual/ZpCoreInterfaceFramework.h"
#include "platform/Application.h"
#include "platform/Exceptions.h"
#include "platform/Forms.h"

// Keeps a page container in step with the strip's tabs. The base strip reports each change of
// selection and each added, deleted or moved tab through virtual hooks, and the overrides here
// apply the same change to the container in FPages. Calls come the other way through three
// callbacks installed by SetPages; they capture this strip, so they must be gone before it is.
// While a form loads, tabs create and delete no pages.
TZpCoolTabControl::TZpCoolTabControl(TComponent *AOwner) : TZpCoolTabs(AOwner)
{
    SetTranslateType(trAll);
    // The base default of right icon, tab button and call-on-change becomes tab button,
    // call-on-change and auto-resize.
    SetOptions((Options() - TCTOptions{ctoShowRightIcon}) | TCTOptions{ctoAutoResize});
}

TZpCoolTabControl::~TZpCoolTabControl()
{
    // The container is not owned and may outlive the strip, so its callbacks into this object are
    // taken off here.
    SetPages(nullptr);
}

void TZpCoolTabControl::SetPages(TZpCoolPages *Value)
{
    if (FPages && Value != FPages) {
        TZpCoolPages *Old = FPages;
        Old->OnDestroy = nullptr;
        Old->OnSubComponentRequiredAndValidStatusChange = nullptr;
        Old->SetPageGetBorderLines(nullptr);
        FPages = nullptr;
        if (!Old->ComponentState().Contains(csDestroying))
            Old->BorderLinesChanged();
    }
    FPages = Value;
    if (!FPages)
        return;
    FPages->OnDestroy = [this](TObject *Sender) { PagesDestroyed(Sender); };
    FPages->OnSubComponentRequiredAndValidStatusChange = [this](TObject *) { RefreshTabIndicators(); };
    FPages->SetPageGetBorderLines([this](TObject *) { return GetBorderLines(); });
    UpdatePosition();
    // A selected index past the last page falls back: tab 3 with two pages shows page 0.
    FPages->SetActivePageIndex(SelectedTabIndex() < FPages->PageCount() ? SelectedTabIndex() : 0);
    if (ComponentState().Contains(csDesigning) && !IsLoading())
        while (FPages->PageCount() < Tabs()->Count())
            FPages->NewPage(QString());
    if (!IsLoading())
        RefreshTabIndicators();
}

void TZpCoolTabControl::PagesDestroyed(TObject *Sender)
{
    // A container that has already been replaced must not clear the current binding.
    if (Sender != FPages)
        return;
    // The container is being destroyed: its hooks go with it.
    FPages->OnSubComponentRequiredAndValidStatusChange = nullptr;
    FPages->SetPageGetBorderLines(nullptr);
    // OnDestroy is left set, since this method runs from inside it. With FPages null, the strip's
    // destructor finds nothing to unhook.
    FPages = nullptr;
}

void TZpCoolTabControl::Loaded()
{
    TZpCoolTabs::Loaded();
    if (FPages)
        FPages->SetActivePageIndex(SelectedTabIndex());
    RefreshTabIndicators();
}

void TZpCoolTabControl::Resize()
{
    TZpCoolTabs::Resize();
    UpdatePosition();
}

// ---------------------------------------------------------------- the strip's hooks

bool TZpCoolTabControl::RectionToExtractOrDeleteEnabled()
{
    return !(FPages && FPages->ReorderingPages());
}

void TZpCoolTabControl::SelectedIndexChange()
{
    if (FPages)
        FPages->SetActivePageIndex(SelectedTabIndex());
}

void TZpCoolTabControl::TabWasAdded(int Index)
{
    // The new tab is already counted here, so an equal page count means there are enough pages.
    if (IsLoading() || !FPages || FPages->PageCount() >= Tabs()->Count())
        return;
    try {
        FPages->NewPage(QString());
    } catch (const Exception &) {
        // The tab is in the collection already and stays, without a page: the error goes to the
        // application's handler rather than through the collection's insertion.
        CallApplicationHandleException(this);
        return;
    }
    // The new page comes in last and is swapped down to its tab's place: for Index 1 among four
    // pages it goes from 3 to 2 to 1, and each page it passes moves up one.
    if (FPages->PageCount() >= 2 && Index < FPages->PageCount())
        for (int I = FPages->PageCount() - 1; I > Index; --I)
            FPages->SwapPages(I, I - 1);
}

void TZpCoolTabControl::TabIsDeleted(int Index)
{
    if (IsLoading() || !FPages)
        return;
    TZpCoolPageSheet *Page = FPages->GetPage(Index);
    if (!Page)
        return;
    FPages->DeletePage(Page);
    // Later pages have moved down by one, so the selected index is applied again to show the right
    // page.
    SelectedIndexChange();
}

void TZpCoolTabControl::TabWasMoved(int FromIndex, int ToIndex)
{
    if (!FPages || FromIndex >= FPages->PageCount() || ToIndex >= FPages->PageCount())
        return;
    FPages->ChangeIndex(FromIndex, ToIndex);
    SelectedIndexChange();
}

// ---------------------------------------------------------------- place and border lines

void TZpCoolTabControl::UpdatePosition()
{
    // Bounds are relative to the parent, so the arithmetic below holds only between siblings.
    if (!FPages || !Visible() || !Parent() || Parent() != FPages->Parent())
        return;
    // The container takes the strip's length and keeps its own depth. With ctpTop, a strip at (10,
    // 20) sized 300 by 24 puts a container 200 high at (10, 44), 300 wide.
    switch (TabPosition()) {
    case ctpTop: FPages->SetBounds(Left(), Top() + Height(), Width(), FPages->Height()); break;
    case ctpBottom: FPages->SetBounds(Left(), Top() - FPages->Height(), Width(), FPages->Height()); break;
    case ctpLeft: FPages->SetBounds(Left() + Width(), Top(), FPages->Width(), Height()); break;
    case ctpRight: FPages->SetBounds(Left() - FPages->Width(), Top(), FPages->Width(), Height()); break;
    }
    FPages->BorderLinesChanged();
}

TBorderLines TZpCoolTabControl::GetBorderLines() const
{
    if (!Visible())
        return {};
    // A side is left open only when alignment and tab position agree: alTop with ctpTop drops
    // cblTop, while alNone with ctpTop keeps all four lines.
    const TAlign A = Align();
    const TTabPosition P = TabPosition();
    if (A == alTop && P == ctpTop)
        return {cblLeft, cblRight, cblBottom};
    if (A == alBottom && P == ctpBottom)
        return {cblLeft, cblRight, cblTop};
    if (A == alLeft && P == ctpLeft)
        return {cblRight, cblTop, cblBottom};
    if (A == alRight && P == ctpRight)
        return {cblLeft, cblTop, cblBottom};
    return {cblLeft, cblRight, cblTop, cblBottom};
}

// ---------------------------------------------------------------- keys and indicators

bool TZpCoolTabControl::FocusInPages() const
{
    // The window system's focus, or the form's record of it while the form is not active.
    auto Inside = [this](TWinControl *W) {
        for (; W; W = W->Parent())
            if (W == FPages)
                return true;
        return false;
    };
    if (Inside(FindControl(GetFocus())))
        return true;
    TCustomForm *Form = GetParentForm(FPages, false);
    return Form && Inside(Form->FocusedControl());
}

void TZpCoolTabControl::CMDialogKey(TMessage &Message)
{
    if (FPages && Message.WParam == VK_TAB && (GetKeyState(VK_CONTROL) & 0x8000) && FocusInPages()) {
        // Ctrl+Shift+Tab moves forward too.
        SelectNextTab();
        // The key counts as handled even if SelectNextTab found no other tab.
        Message.Result = 1;
        return;
    }
    TZpCoolTabs::CMDialogKey(Message);
}

void TZpCoolTabControl::RefreshTabIndicators()
{
    for (int I = 0; I < Tabs()->Count(); ++I) {
        TZpCTab *Tab = Tabs()->Items(I);
        // A tab without a page gets false, false and valid, which clears marks left by an earlier
        // page. Marks are stored even with ErrorIndicationEnabled off, so turning it on needs only
        // a repaint.
        TZpCoolPageSheet *Page = FPages ? FPages->GetPage(I) : nullptr;
        Tab->SetIndicatorRequiredValue(Page && Page->IsAnyComponentRequired(true));
        Tab->SetIndicatorCheckingValue(Page && Page->IsAnyComponentChecking(true));
        Tab->SetIndicatorIsValid(!Page || Page->AreAllValuesValid(true, nullptr));
    }
    TabUpdate();
    Invalidate();
}
