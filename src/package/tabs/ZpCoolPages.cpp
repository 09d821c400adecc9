// The page container and its pages: page order, generated names, the active page with its
// events, moving pages, the client inset and the border lines of the non-client area, and the
// bulk operations passed on to the pages.
#include "package/tabs/ZpCoolPages.h"

#include "package/visual/ZpCoolPanel.h"
#include "platform/DateUtils.h"
#include "platform/Exceptions.h"
#include "platform/Forms.h"

#include <cmath>

// ---------------------------------------------------------------- TZpCoolPageSheet

TZpCoolPageSheet::TZpCoolPageSheet(TComponent *AOwner) : TCustomZpPanelBoxStyleCtrl(AOwner)
{
    SetVisible(false);
    SetAlign(alClient);
    // Left and top are handed back as they stand; 185 by 105 is the size the page starts with.
    SetBounds(Left(), Top(), 185, 105);
    SetColor(clWindow);
    SetParentColor(true);
    SetShowHint(true);
}

TZpCoolPageSheet::~TZpCoolPageSheet()
{
    // The container's destructor clears this link on its pages, so a page freed along with its
    // container skips the call; a page freed alone still has it and gets renumbered out.
    if (FPageControl)
        FPageControl->RemovePage(this);
}

void TZpCoolPageSheet::AdjustClientRect(TRect &Rect)
{
    TCustomZpPanelBoxStyleCtrl::AdjustClientRect(Rect);
    // The base insets can exceed a very low page's height. With Top 4 and Bottom 1, Bottom becomes
    // 4, which gives a height of zero, not a negative one.
    if (Rect.Bottom < Rect.Top)
        Rect.Bottom = Rect.Top;
}

void TZpCoolPageSheet::Paint()
{
    Canvas()->Brush()->SetStyle(bsSolid);
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(ClientRect());
}

// ---------------------------------------------------------------- TZpCoolPages

namespace {

// The local time in whole seconds since 1970-01-01 00:00, halves rounded to even.
int LocalUnixTimeStamp()
{
    // Now() counts in days, so the difference is scaled to milliseconds and rounded there first,
    // which drops the floating-point noise before the seconds are rounded: 1500 ms gives 2, and
    // 2500 ms also gives 2.
    const double MSecs = std::round((Now() - UnixDateDelta) * 86400000.0);
    return static_cast<int>(static_cast<long long>(std::nearbyint(MSecs / 1000.0)));
}

// The focus-exit notice down a page's tree: each windowed child with a window gets it, and one
// that leaves it unanswered passes it on to its own children.
void BroadcastExit(TWinControl *Parent)
{
    for (int I = 0; I < Parent->ControlCount(); ++I) {
        auto *W = dynamic_cast<TWinControl *>(Parent->Controls(I));
        // A child without a window is passed over together with everything below it.
        if (!W || !W->HandleAllocated())
            continue;
        // A non-zero result means that the child has dealt with the notice, so the walk does not
        // go below it.
        if (W->Perform(CM_EXIT, 0, 0) == 0)
            BroadcastExit(W);
    }
}

} // namespace

TZpCoolPages::TZpCoolPages(TComponent *AOwner) : TZpWinControlWithCanvas(AOwner)
{
    // csOpaque fits Paint, which fills the whole client rectangle itself.
    SetControlStyle(TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque,
        csDoubleClicks, csReplicatable});
    // Read once here and then kept, so the names generated by this container share one stamp
    // unless a stored one is set back.
    FTMSTMP = LocalUnixTimeStamp();
    SetColor(clWindow);
    SetParentColor(true);
    SetTabStop(false);
}

TZpCoolPages::~TZpCoolPages()
{
    if (OnDestroy) {
        // The handler is moved out and the member emptied before the call, because a moved-from
        // std::function has no guaranteed state and the handler must not be found again while it
        // runs.
        const TNotifyEvent Notify = std::move(OnDestroy);
        OnDestroy = nullptr;
        Notify(this);
    }
    // The pages go with the container as its children; they must not call back into it.
    for (int I = 0; I < ControlCount(); ++I)
        if (auto *Page = dynamic_cast<TZpCoolPageSheet *>(Controls(I)); Page && Page->PageControl() == this)
            Page->SetPageControl(nullptr);
    FActivePage = nullptr;
}

bool TZpCoolPages::Quiet() const
{
    // Silences BeforePageChange and AfterPageChange in SetActivePage; the page switch itself still
    // takes place.
    const TComponentState S = ComponentState();
    return S.Contains(csLoading) || S.Contains(csReading) || S.Contains(csDestroying);
}

// ---------------------------------------------------------------- pages

int TZpCoolPages::PageCount() const
{
    // A child counts by its link to this container, whatever its index. NewPage and RemovePage
    // depend on when that link is set and cleared.
    int N = 0;
    for (int I = 0; I < ControlCount(); ++I)
        if (auto *Page = dynamic_cast<TZpCoolPageSheet *>(Controls(I)); Page && Page->PageControl() == this)
            ++N;
    return N;
}

TZpCoolPageSheet *TZpCoolPages::GetPage(int Index) const
{
    // The search runs over all children without stopping, since their order says nothing about the
    // page order.
    TZpCoolPageSheet *Found = nullptr;
    for (int I = 0; I < ControlCount(); ++I)
        if (auto *Page = dynamic_cast<TZpCoolPageSheet *>(Controls(I));
            Page && Page->PageControl() == this && Page->PageIndex() == Index)
            Found = Page;
    return Found;
}

TZpCoolPageSheet *TZpCoolPages::NewPage(const QString &ComponentName)
{
    // The search starts at the parent and ends at the nearest form or frame. It comes before
    // anything is created, so a failure leaves nothing to undo.
    TComponent *Owner = nullptr;
    for (TWinControl *P = Parent(); P && !Owner; P = P->Parent())
        if (dynamic_cast<TCustomForm *>(P) || dynamic_cast<TCustomFrame *>(P))
            Owner = P;
    if (!Owner)
        throw Exception(QStringLiteral("NewPage: Form not found!"));
    QString Name = ComponentName;
    if (Name.isEmpty()) {
        // Two containers made within one second share the time stamp: a generated name that the
        // form holds already takes the next number.
        const QString Stamp =
            QString::number(static_cast<quint32>(FTMSTMP), 16).toUpper().rightJustified(8, QLatin1Char('0'));
        // Each turn uses up a number, even when the name is taken. With stamp 1600000000 and the
        // counter at 0 the first try is ZpCoolPageSheet_5F5E1000_0, the next
        // ZpCoolPageSheet_5F5E1000_1.
        do
            Name = QStringLiteral("ZpCoolPageSheet_%1_%2").arg(Stamp).arg(GetUniqueID());
        while (Owner->FindComponent(Name));
    }
    // Held by the smart pointer until the end, so an exception in one of the following steps frees
    // the half-made page.
    auto Page = std::make_unique<TZpCoolPageSheet>(Owner);
    Page->SetName(Name);
    Page->SetParent(this);
    Page->SetPageControl(this);
    // The page is linked by now and so counts itself: added to three pages, it makes PageCount() 4
    // and gets index 3. Setting the index before the link would give 2, which is taken.
    Page->SetPageIndex(PageCount() - 1);
    // Adding a child must not leave it lying above the page being shown.
    if (FActivePage)
        FActivePage->BringToFront();
    // From here on the form or frame found above owns the page.
    return Page.release();
}

void TZpCoolPages::DeletePage(TZpCoolPageSheet *APage)
{
    // The renumbering happens through the page's destructor, which calls RemovePage. A null
    // pointer does nothing.
    delete APage;
}

void TZpCoolPages::RemovePage(TZpCoolPageSheet *APage)
{
    // A page of another container, or one already detached, is left alone, so a second call is
    // harmless.
    if (!APage || APage->PageControl() != this)
        return;
    // A negative index means the page has no place in the order, so no page has to move up.
    if (APage->PageIndex() >= 0) {
        FReorderingPages = true;
        // Clears the flag however the block is left, an exception included.
        struct TReset
        {
            bool &Flag;
            ~TReset() { Flag = false; }
        } Reset{FReorderingPages};
        // The leaving page is still linked and counted, so the bound reaches the last index.
        // Removing page 1 of four gives Count 4: page 2 becomes 1, then page 3 becomes 2.
        const int Count = PageCount();
        for (int I = APage->PageIndex() + 1; I < Count; ++I) {
            // The removed page itself keeps its index, so the search must pass it by.
            for (int K = 0; K < ControlCount(); ++K)
                if (auto *Page = dynamic_cast<TZpCoolPageSheet *>(Controls(K));
                    Page && Page != APage && Page->PageControl() == this && Page->PageIndex() == I) {
                    // Going upwards, the index below has just been vacated, so no two remaining
                    // pages share one.
                    Page->SetPageIndex(I - 1);
                    break;
                }
        }
    }
    // Unlinked after the renumbering, because PageCount above must still include this page.
    APage->SetPageControl(nullptr);
    if (FActivePage == APage)
        FActivePage = nullptr;
}

// ---------------------------------------------------------------- the active page

void TZpCoolPages::SetActivePageIndex(int Value)
{
    // The old page's controls get the notice while the page is still shown. This happens even when
    // Value names the same page or none at all.
    if (FActivePage)
        BroadcastExit(FActivePage);
    if (Value == -1) {
        SetActivePage(nullptr);
        return;
    }
    for (int I = 0; I < ControlCount(); ++I)
        if (auto *Page = dynamic_cast<TZpCoolPageSheet *>(Controls(I));
            Page && Page->PageControl() == this && Page->PageIndex() == Value) {
            SetActivePage(Page);
            break;
        }
    // FActivePage is now the page just chosen, or still the former one when no page carries Value.
    if (FActivePage && FActivePage->HandleAllocated())
        FActivePage->NotifyControls(CM_EXIT);
}

void TZpCoolPages::SetActivePage(TZpCoolPageSheet *APage)
{
    TZpCoolPageSheet *Old = FActivePage;
    // Fires before anything changes: the old page is still visible and still the active one. APage
    // may be null here.
    if (APage != Old && BeforePageChange && !Quiet())
        BeforePageChange(this, Old, APage);
    if (Old && Old != APage)
        Old->SetVisible(false);
    FActivePage = APage;
    // With no new page the work ends at hiding the old one, so AfterPageChange does not fire
    // although BeforePageChange did.
    if (!APage)
        return;
    // Also runs when APage is active already: the page is shown, raised and laid out again,
    // without events.
    APage->SetVisible(true);
    APage->BringToFront();
    APage->Realign();
    if (APage != Old && AfterPageChange && !Quiet())
        AfterPageChange(this, Old, APage);
}

void TZpCoolPages::NextPage()
{
    // With no active page the index is -1, so this goes to page 0 if there is one; with no pages
    // -1 < -1 fails and nothing happens.
    if (ActivePageIndex() < PageCount() - 1)
        SetActivePageIndex(ActivePageIndex() + 1);
}

void TZpCoolPages::PrevPage()
{
    // Stops at the first page without wrapping round, and does nothing when no page is active.
    if (ActivePageIndex() > 0)
        SetActivePageIndex(ActivePageIndex() - 1);
}

void TZpCoolPages::FirstPage()
{
    SetActivePageIndex(0);
}

void TZpCoolPages::LastPage()
{
    // With no pages this passes -1, which clears the active page.
    SetActivePageIndex(PageCount() - 1);
}

// ---------------------------------------------------------------- moving pages

void TZpCoolPages::SwapPages(int Index1, int Index2)
{
    // Both pages are looked up before either index changes; after the first change two pages carry
    // Index2 and a search for it would be ambiguous.
    TZpCoolPageSheet *A = GetPage(Index1);
    TZpCoolPageSheet *B = GetPage(Index2);
    if (!A || !B)
        return;
    A->SetPageIndex(Index2);
    B->SetPageIndex(Index1);
}

void TZpCoolPages::ChangeIndex(int FromIdx, int ToIdx)
{
    if (FromIdx == ToIdx)
        return;
    // Both must name pages: a shift towards a missing index would leave two pages with one index.
    TZpCoolPageSheet *Moving = GetPage(FromIdx);
    if (!Moving || !GetPage(ToIdx))
        return;
    // Parks the page on an index outside the order, so that GetPage does not find it during the
    // shift.
    Moving->SetPageIndex(-2);
    if (ToIdx < FromIdx) {
        // Runs downwards so that each page moves into a vacated place. From 3 to 1: page 2 becomes
        // 3, page 1 becomes 2, then the moved page takes 1.
        for (int I = FromIdx - 1; I >= ToIdx; --I)
            if (TZpCoolPageSheet *Page = GetPage(I))
                Page->SetPageIndex(I + 1);
    } else {
        // The mirror case runs upwards. From 0 to 2: page 1 becomes 0, page 2 becomes 1, then the
        // moved page takes 2.
        for (int I = FromIdx + 1; I <= ToIdx; ++I)
            if (TZpCoolPageSheet *Page = GetPage(I))
                Page->SetPageIndex(I - 1);
    }
    Moving->SetPageIndex(ToIdx);
}

// ---------------------------------------------------------------- client area and border lines

void TZpCoolPages::SetBorderWidth(TBorderWidth Value)
{
    if (Value == FBorderWidth)
        return;
    FBorderWidth = Value;
    // The new inset reaches the pages through AdjustClientRect when they are aligned again.
    Realign();
    Invalidate();
}

void TZpCoolPages::AdjustClientRect(TRect &Rect)
{
    TZpWinControlWithCanvas::AdjustClientRect(Rect);
    // Negative amounts shrink the rectangle on all four sides: with a width of 4, an area of 200
    // by 100 leaves 192 by 92.
    Rect.Inflate(-FBorderWidth, -FBorderWidth);
}

void TZpCoolPages::ChangeScale(int M, int D)
{
    // MulDiv rounds to the nearest whole number: 4 scaled by 120/96 gives 5.
    if (M != D)
        FBorderWidth = MulDiv(FBorderWidth, M, D);
    TZpWinControlWithCanvas::ChangeScale(M, D);
}

TBorderLines TZpCoolPages::CalcBorderLines() const
{
    // Filling a cool panel, the container draws no lines, whatever the bound strip would answer.
    if (Align() == alClient && dynamic_cast<TCustomZpCoolPanel *>(Parent()))
        return {};
    if (!FPageGetBorderLines)
        return {};
    // The callback takes a non-const sender, hence the cast in this const method.
    return FPageGetBorderLines(const_cast<TZpCoolPages *>(this));
}

void TZpCoolPages::BorderLinesChanged()
{
    // The lines take their pixels from the client area in WM_NCCALCSIZE, so the window is made
    // anew to have that area worked out again before the pages are aligned in it.
    RecreateWnd();
    Realign();
    InvalidateWhole();
}

void TZpCoolPages::WndProc(TMessage &Message)
{
    switch (Message.Msg) {
    case WM_NCCALCSIZE: {
        // The inherited handling comes first and sets the client rectangle, from which the lines
        // then take their pixels.
        TZpWinControlWithCanvas::WndProc(Message);
        if (auto *P = reinterpret_cast<TNCCalcSizeParams *>(Message.LParam)) {
            const TBorderLines Lines = CalcBorderLines();
            // The first rectangle lies at the start of the data in both forms of this message, so
            // it can be used without looking at WParam. With left and bottom lines, (0, 0, 100,
            // 50) becomes (1, 0, 100, 49).
            TRect &R = P->rgrc[0];
            if (Lines.Contains(cblLeft))
                ++R.Left;
            if (Lines.Contains(cblRight))
                --R.Right;
            if (Lines.Contains(cblTop))
                ++R.Top;
            if (Lines.Contains(cblBottom))
                --R.Bottom;
        }
        return;
    }
    case WM_NCPAINT:
        // Takes the place of the inherited painting, which is not called for this message.
        NCPaintLines();
        Message.Result = 0;
        return;
    default: TZpWinControlWithCanvas::WndProc(Message); return;
    }
}

void TZpCoolPages::NCPaintLines()
{
    // This DC covers the whole window with its origin at the window's corner, so the lines can be
    // drawn outside the client area.
    HDC DC = GetWindowDC(Handle());
    if (!DC)
        return;
    struct TRelease
    {
        HWND Wnd;
        HDC DC;
        ~TRelease() { ReleaseDC(Wnd, DC); }
    } Release{Handle(), DC};
    // A line needs both the strip's request and the matching bevel edge, while WM_NCCALCSIZE
    // reserves its pixel by the request alone.
    const TBorderLines Lines = CalcBorderLines();
    const TBevelEdges Edges = BevelEdges();
    const int W = Width(), H = Height();
    TPen *Pen = DC->Pen();
    // The pen belongs to the DC, so its colour, width and style are noted here and put back at the
    // end.
    const TColor OldColor = Pen->Color();
    const int OldWidth = Pen->Width();
    const TPenStyle OldStyle = Pen->Style();
    Pen->SetColor(clGray);
    Pen->SetWidth(1);
    Pen->SetStyle(psSolid);
    if (Lines.Contains(cblLeft) && Edges.Contains(beLeft)) {
        // LineTo leaves out its end point, so the line ends at -1 to include row 0. For the same
        // reason the top line stops short of the right-hand column, which the right line fills.
        DC->MoveTo(0, H - 1);
        DC->LineTo(0, -1);
    }
    if (Lines.Contains(cblTop) && Edges.Contains(beTop)) {
        DC->MoveTo(0, 0);
        DC->LineTo(W - 1, 0);
    }
    if (Lines.Contains(cblRight) && Edges.Contains(beRight)) {
        DC->MoveTo(W - 1, 0);
        DC->LineTo(W - 1, H - 1);
    }
    if (Lines.Contains(cblBottom) && Edges.Contains(beBottom)) {
        DC->MoveTo(W - 1, H - 1);
        DC->LineTo(-1, H - 1);
    }
    Pen->SetColor(OldColor);
    Pen->SetWidth(OldWidth);
    Pen->SetStyle(OldStyle);
}

void TZpCoolPages::Paint()
{
    Canvas()->Brush()->SetStyle(bsSolid);
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(ClientRect());
}

void TZpCoolPages::InformParentAboutSubComponentRequiredAndValidChange()
{
    if (OnSubComponentRequiredAndValidStatusChange)
        OnSubComponentRequiredAndValidStatusChange(this);
    TZpWinControlWithCanvas::InformParentAboutSubComponentRequiredAndValidChange();
}

// ---------------------------------------------------------------- bulk operations

template <class F>
void TZpCoolPages::ForEachPage(F &&Do) const
{
    // The count is taken once and each page is looked up by index, so the visiting order is that
    // of PageIndex and not of the children.
    const int Count = PageCount();
    for (int I = 0; I < Count; ++I)
        if (TZpCoolPageSheet *Page = GetPage(I))
            Do(Page);
}

template <class F>
bool TZpCoolPages::AnyPage(F &&Ask) const
{
    const int Count = PageCount();
    for (int I = 0; I < Count; ++I)
        if (TZpCoolPageSheet *Page = GetPage(I); Page && Ask(Page))
            return true;
    return false;
}

template <class F>
bool TZpCoolPages::AllPages(F &&Ask) const
{
    // True when no page says no, hence also without pages. The first page that fails ends the
    // search.
    return !AnyPage([&Ask](TZpCoolPageSheet *Page) { return !Ask(Page); });
}

void TZpCoolPages::SaveEnabledState()
{
    // The saved state is kept by the pages; the container holds none of its own.
    ForEachPage([](TZpCoolPageSheet *P) { P->SaveEnabledState(); });
}

void TZpCoolPages::RestoreEnabledState()
{
    ForEachPage([](TZpCoolPageSheet *P) { P->RestoreEnabledState(); });
}

void TZpCoolPages::SaveReadOnlyState()
{
    ForEachPage([](TZpCoolPageSheet *P) { P->SaveReadOnlyState(); });
}

void TZpCoolPages::RestoreReadOnlyState()
{
    ForEachPage([](TZpCoolPageSheet *P) { P->RestoreReadOnlyState(); });
}

void TZpCoolPages::SaveTabStopState()
{
    ForEachPage([](TZpCoolPageSheet *P) { P->SaveTabStopState(); });
}

void TZpCoolPages::RestoreTabStopState()
{
    ForEachPage([](TZpCoolPageSheet *P) { P->RestoreTabStopState(); });
}

bool TZpCoolPages::IsAnyComponentModified(bool Rekurzivne)
{
    // Without recursion the container has nothing of its own to report and answers false.
    return Rekurzivne && AnyPage([](TZpCoolPageSheet *P) { return P->IsAnyComponentModified(true); });
}

bool TZpCoolPages::IsAnyComponentRequired(bool Rekurzivne)
{
    return Rekurzivne && AnyPage([](TZpCoolPageSheet *P) { return P->IsAnyComponentRequired(true); });
}

bool TZpCoolPages::IsAnyComponentChecking(bool Rekurzivne)
{
    return Rekurzivne && AnyPage([](TZpCoolPageSheet *P) { return P->IsAnyComponentChecking(true); });
}

bool TZpCoolPages::AreAllValuesEqualEnter(bool Rekurzivne, TStrings *ErrorList)
{
    // Without recursion the answer is true. ErrorList is handed to the pages in turn up to the
    // first that fails, so later pages add nothing to it.
    return !Rekurzivne || AllPages([ErrorList](TZpCoolPageSheet *P) { return P->AreAllValuesEqualEnter(true, ErrorList); });
}

bool TZpCoolPages::AreAllValuesValid(bool Rekurzivne, TStrings *ErrorList)
{
    return !Rekurzivne || AllPages([ErrorList](TZpCoolPageSheet *P) { return P->AreAllValuesValid(true, ErrorList); });
}

bool TZpCoolPages::AreAllRequiredValuesFulfilled(bool Rekurzivne, TStrings *ErrorList)
{
    return !Rekurzivne ||
        AllPages([ErrorList](TZpCoolPageSheet *P) { return P->AreAllRequiredValuesFulfilled(true, ErrorList); });
}

void TZpCoolPages::SetAllValueToEnter(bool Rekurzivne)
{
    if (Rekurzivne)
        ForEachPage([](TZpCoolPageSheet *P) { P->SetAllValueToEnter(true); });
}

void TZpCoolPages::SetAllEnterToValue(bool Rekurzivne)
{
    if (Rekurzivne)
        ForEachPage([](TZpCoolPageSheet *P) { P->SetAllEnterToValue(true); });
}

void TZpCoolPages::SetAllComponentsAsEmpty(bool Rekurzivne)
{
    if (Rekurzivne)
        ForEachPage([](TZpCoolPageSheet *P) { P->SetAllComponentsAsEmpty(true); });
}

void TZpCoolPages::ClearAllComponents(bool Rekurzivne)
{
    if (Rekurzivne)
        ForEachPage([](TZpCoolPageSheet *P) { P->ClearAllComponents(true); });
}

void TZpCoolPages::ClearAllEnterValue(bool Rekurzivne)
{
    if (Rekurzivne)
        ForEachPage([](TZpCoolPageSheet *P) { P->ClearAllEnterValue(true); });
}

void TZpCoolPages::SetAllReadOnly(bool aReadOnly, bool Rekurzivne)
{
    // The inner call always passes true, so the setting goes down through the whole page.
    if (Rekurzivne)
        ForEachPage([aReadOnly](TZpCoolPageSheet *P) { P->SetAllReadOnly(aReadOnly, true); });
}

void TZpCoolPages::SetAllEnabled(bool aEnabled, bool Rekurzivne)
{
    if (Rekurzivne)
        ForEachPage([aEnabled](TZpCoolPageSheet *P) { P->SetAllEnabled(aEnabled, true); });
}
