// TWinControl: the window handle, the children, alignment, tab order, focus, the border
// properties and the key methods. Its message handlers and painting are in ControlsMessages.cpp.
#include "platform/Controls.h"

#include "platform/ControlsHandles.h"
#include "platform/Forms.h"

#include <algorithm>


// ---------------------------------------------------------------------------------------------
// TWinControl

TWinControl::TWinControl(TComponent *AOwner) : TControl(AOwner)
{
    FBrush.SetColor(FColor);
    // Padding counts in the layout, because AdjustClientRect takes it off the area given to the
    // children, so a change of it lays them out again.
    FPadding.OnChange = [this](TObject *) { Realign(); };
}

// The steps run from the outside in: the children go while this control is still whole, then the
// form lets go of it, then the scroll bars and the handle are freed.
TWinControl::~TWinControl()
{
    Destroying();
    // Freeing a parent frees its controls, last first.
    while (!FControls.empty()) {
        // Nothing here takes the child out of FControls; the loop counts on the deletion doing
        // that and ends only when the list is empty.
        TControl *C = FControls.back();
        delete C;
    }
    if (TCustomForm *F = GetParentForm(this, false); F && F != static_cast<TControl *>(this))
        F->DefocusControl(this, true);
    // The bars are child widgets as well, so they and their record go now, before the QWidget base
    // deletes the children it still has and leaves the record with dangling pointers.
    FreeScrollBars();
    DestroyWnd();
}

// Makes the window on first use. A control that is being destroyed gets no new one, so the result
// can be 0 then.
HWND TWinControl::Handle()
{
    if (!FHandle && !IsDestroying())
        CreateWnd();
    return FHandle;
}

// Turns the current properties into window style bits, starting from a blank record. CreateWnd and
// RecreateWnd both copy the result into FStyle and FExStyle, so a bit that has to survive a
// recreation must come from here.
void TWinControl::CreateParams(TCreateParams &Params)
{
    Params = TCreateParams();
    Params.Caption = Text();
    Params.Style = WS_CHILD | WS_CLIPSIBLINGS;
    if (ControlStyle().Contains(csAcceptsControls))
        Params.Style |= WS_CLIPCHILDREN;
    if (Visible())
        Params.Style |= WS_VISIBLE;
    if (!Enabled())
        Params.Style |= WS_DISABLED;
    if (FTabStop)
        Params.Style |= WS_TABSTOP;
    Params.X = Left();
    Params.Y = Top();
    Params.Width = Width();
    Params.Height = Height();
    // Reads the parent's FHandle directly and only when it exists; going through Handle() would
    // create the parent's window as a side effect.
    if (Parent() && Parent()->HandleAllocated())
        Params.WndParent = Parent()->FHandle;
    Params.WinClassName = QString::fromLatin1(ClassName());
}

// The order matters: ApplyPopupStyle reads the two style fields, and UpdateNonClient sends
// WM_NCCALCSIZE only once FHandle is set.
void TWinControl::CreateWnd()
{
    TCreateParams Params;
    CreateParams(Params);
    FStyle = Params.Style;
    FExStyle = Params.ExStyle;
    ApplyPopupStyle();
    if (!FHandle) {
        FHandle = AllocateHWnd([this](TMessage &M) {
            // WindowProc is looked up for each message, so a procedure put there later takes
            // effect at once, and clearing it brings WndProc back.
            if (WindowProc)
                WindowProc(M);
            else
                WndProc(M);
        });
        ZpControlsHandleTable()[FHandle] = this;
    }
    UpdateNonClient();
}

void TWinControl::ApplyPopupStyle()
{
    // Only a control's pop-up is a frameless window of its own; a top-level window keeps the
    // window manager's frame whatever its style.
    const bool Popup = (FStyle & WS_POPUP) && Parent() && !IsTopLevelWindow();
    // A pop-up that opted in (PopupActivation.h) takes the activation; the others never do.
    const bool Activates = Popup && QObject::property("zpPopupActivates").toBool();
    // Setting the parent again hides the widget, so it is skipped when nothing would change: the
    // pop-up state is the same and, for a pop-up, the widget is already a window whose activation
    // flag agrees with the property.
    if (Popup == FPopup && (!Popup || isWindow()) &&
        (!Popup || Activates == !windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus)))
        return;
    FPopup = Popup;
    Qt::WindowFlags Flags = Qt::Widget;
    if (Popup) {
        Flags = Qt::Tool | Qt::FramelessWindowHint;
        if (!Activates)
            Flags |= Qt::WindowDoesNotAcceptFocus;
        if (FExStyle & WS_EX_TOPMOST)
            Flags |= Qt::WindowStaysOnTopHint;
    }
    QWidget::setAttribute(Qt::WA_ShowWithoutActivating, Popup && !Activates);
    // The widget's parent stays the parent control: the window system keeps the popup above the
    // parent's window and it goes with it.
    QWidget::setParent(Parent(), Flags);
    // QWidget::setParent leaves the widget hidden, so place and visibility are set again from the
    // control's own properties.
    UpdateWidgetGeometry();
    QWidget::setVisible(Visible());
}

// The table entry goes before the handle is released, so no lookup there can find this control
// under a handle that is already free. A second call does nothing.
void TWinControl::DestroyWnd()
{
    if (!FHandle)
        return;
    ZpControlsHandleTable().erase(FHandle);
    DeallocateHWnd(FHandle);
    FHandle = 0;
}

// The handle keeps its value; only the styles and what follows from them are worked out again.
// Bits put straight into FStyle, as SetWindowStyle and SetScrollInfo do, are lost here unless
// CreateParams yields them too. Without a handle there is nothing to do, since CreateWnd will read
// the same properties.
void TWinControl::RecreateWnd()
{
    if (!FHandle)
        return;
    FControlState.Include(csRecreating);
    TCreateParams Params;
    CreateParams(Params);
    FStyle = Params.Style;
    FExStyle = Params.ExStyle;
    ApplyPopupStyle();
    UpdateNonClient();
    FControlState.Exclude(csRecreating);
    QWidget::update();
}

void TWinControl::SetWindowStyle(DWORD Style, DWORD ExStyle)
{
    // The window has to exist first: a CreateWnd that came later would overwrite both styles with
    // those of CreateParams. The values given replace the old styles and are not merged with them.
    HandleNeeded();
    FStyle = Style;
    FExStyle = ExStyle;
    UpdateNonClient();
    QWidget::update();
}

// Finds the client area within the window and, when it changed, moves the children with it.
// CreateWnd, RecreateWnd, SetWindowStyle, BoundsChanged and SetScrollInfo all come here after a
// change of style or size.
void TWinControl::UpdateNonClient()
{
    TRect Client(0, 0, Width(), Height());
    if (FHandle && !IsTopLevelWindow()) {
        TNCCalcSizeParams P;
        // The message works in the parent's coordinates, and the offset below brings the answer
        // back to the window's own. A 100 by 50 control at (10, 20) sends (10, 20, 110, 70); if a
        // 2 pixel frame makes that (12, 22, 108, 68), the client area becomes (2, 2, 98, 48).
        P.rgrc[0] = BoundsRect();
        P.rgrc[1] = P.rgrc[0];
        P.rgrc[2] = P.rgrc[0];
        Perform(WM_NCCALCSIZE, 1, LPARAM(&P));
        Client = P.rgrc[0];
        Client.Offset(-Left(), -Top());
        // A frame wider than the control would turn the rectangle inside out; it is made empty
        // instead.
        if (Client.Right < Client.Left)
            Client.Right = Client.Left;
        if (Client.Bottom < Client.Top)
            Client.Bottom = Client.Top;
    } else if (IsTopLevelWindow()) {
        // A menu bar taller than the window leaves a client area of height 0, not a negative one.
        Client.Top = std::min(Client.Bottom, LayoutMenuBar());
    }
    // The bars are laid out even when the area is the same, because their style bits, range or
    // enabled state may have changed without moving it.
    if (Client == FClientInWindow) {
        LayoutScrollBars();
        return;
    }
    // A client area that only shifts moves the child widgets, whose places are relative to it, but
    // needs no new alignment; only a new width or height does.
    const bool Resized = Client.Width() != FClientInWindow.Width() || Client.Height() != FClientInWindow.Height();
    FClientInWindow = Client;
    LayoutScrollBars();
    for (TControl *C : FControls)
        C->UpdateWidgetGeometry();
    QWidget::update();
    // A window made after its children were aligned lays them out again in its real client area.
    if (Resized && !ControlState().Contains(csAligning)) {
        AlignChildrenAnchors(0, 0);
        Realign();
    }
}

TControl *TWinControl::Controls(int Index) const
{
    // An index outside the list raises EListError; no null is returned.
    if (Index < 0 || Index >= int(FControls.size()))
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return FControls[size_t(Index)];
}

// Null and a control that is already here are ignored. The lists of an earlier parent are not
// touched, so the control must have left that parent through RemoveControl before.
void TWinControl::InsertControl(TControl *AControl)
{
    if (!AControl || AControl->FParent == this)
        return;
    AControl->FParent = this;
    FControls.push_back(AControl);
    // A new windowed control goes to the end of the tab order; other controls have no place in it.
    if (auto *W = dynamic_cast<TWinControl *>(AControl))
        FTabList.push_back(W);
    // A form put inside a control is a child window of it like any other control; its window
    // style, made while it had no parent, is made again.
    if (auto *F = dynamic_cast<TCustomForm *>(AControl)) {
        F->QWidget::setParent(this, Qt::Widget);
        F->RecreateWnd();
    } else {
        // Reparenting without flags makes the widget a plain child and hides it. A pop-up whose
        // window exists therefore gets its flags back next, and the visibility is set again
        // further down.
        AControl->QWidget::setParent(this);
        if (auto *W = dynamic_cast<TWinControl *>(AControl); W && W->FHandle)
            W->ApplyPopupStyle();
    }
    AControl->UpdateWidgetGeometry();
    AControl->QWidget::setVisible(AControl->Visible());
    // The newly parented widget lies above its siblings, the scroll bars included, so they are
    // raised over it again.
    RaiseScrollBars();
    // While a control is being read from its stream, its inherited properties, anchors and
    // alignment are left alone.
    if (!AControl->ComponentState().Contains(csReading)) {
        AControl->Perform(CM_PARENTCOLORCHANGED, 0, 0);
        AControl->Perform(CM_PARENTFONTCHANGED, 0, 0);
        AControl->Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
        AControl->Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
        AControl->UpdateAnchorRules();
        AlignControl(AControl);
    }
    Perform(CM_CONTROLCHANGE, WPARAM(AControl), 1);
}

void TWinControl::RemoveControl(TControl *AControl)
{
    if (!AControl || AControl->FParent != this)
        return;
    // The notice goes out while the control is still in both lists and still has this parent, so a
    // handler can look it up. The last argument is 0 for leaving and 1 for entering.
    Perform(CM_CONTROLCHANGE, WPARAM(AControl), 0);
    // Compared by address: a control that is being freed is no longer a TWinControl to
    // dynamic_cast, but must leave the tab list all the same.
    FTabList.erase(std::remove_if(FTabList.begin(), FTabList.end(),
                                  [AControl](TWinControl *W) { return static_cast<TControl *>(W) == AControl; }),
                   FTabList.end());
    // The cast fails for a control already past its TWinControl destructor; that destructor has
    // told the form itself.
    if (auto *W = dynamic_cast<TWinControl *>(AControl))
        if (TCustomForm *F = GetParentForm(this, false))
            F->DefocusControl(W, true);
    FControls.erase(std::remove(FControls.begin(), FControls.end(), AControl), FControls.end());
    AControl->FParent = nullptr;
    AControl->QWidget::hide();
    // A form taken out of its control is a window of its own again.
    if (auto *F = dynamic_cast<TCustomForm *>(AControl)) {
        F->QWidget::setParent(nullptr, Qt::Window);
        F->RecreateWnd();
    } else {
        AControl->QWidget::setParent(nullptr);
    }
    if (!IsDestroying())
        Realign();
}

// Walks up from Control, so a control contains itself, and null gives false.
bool TWinControl::ContainsControl(TControl *Control) const
{
    for (TControl *C = Control; C; C = C->Parent())
        if (C == this)
            return true;
    return false;
}

// Searches from the end of the list, where the later controls lie on top. Pos is in client
// coordinates of this control. Without AllowWinControls a windowed child is passed over together
// with its contents.
TControl *TWinControl::ControlAtPos(TPoint Pos, bool AllowDisabled, bool AllowWinControls, bool AllLevels) const
{
    for (auto It = FControls.rbegin(); It != FControls.rend(); ++It) {
        TControl *C = *It;
        auto *W = dynamic_cast<TWinControl *>(C);
        if (W && !AllowWinControls)
            continue;
        if (!C->Visible() || (!C->Enabled() && !AllowDisabled))
            continue;
        if (!C->BoundsRect().Contains(Pos))
            continue;
        TPoint Local = Pos - C->BoundsRect().TopLeft();
        // A control without a window may have holes: it is asked about the point in its own
        // coordinates, and 0 lets the search go on to what lies beneath.
        if (!W && C->Perform(CM_HITTEST, 0, PointToLParam(Local)) == 0)
            continue;
        if (W && AllLevels) {
            // Goes on from the child's window to its client area. With Pos (50, 40), a child at
            // (30, 20) and a 2 pixel frame, Local is (20, 20) and then (18, 18). If nothing inside
            // is hit, the child itself is the answer.
            Local = Local - W->FClientInWindow.TopLeft();
            if (TControl *Inner = W->ControlAtPos(Local, AllowDisabled, AllowWinControls, true))
                return Inner;
        }
        return C;
    }
    return nullptr;
}

// Looks at direct children only and ignores case.
TControl *TWinControl::FindChildControl(const QString &ControlName) const
{
    for (TControl *C : FControls)
        if (C->Name().compare(ControlName, Qt::CaseInsensitive) == 0)
            return C;
    return nullptr;
}

// Stops at the first child that leaves a nonzero Result, so Result should be 0 on entry. The loop
// runs over a copy, because a handler may insert or remove controls and so invalidate iterators
// into FControls.
void TWinControl::Broadcast(TMessage &Message)
{
    const std::vector<TControl *> List = FControls;
    for (TControl *C : List) {
        C->WindowProc ? C->WindowProc(Message) : C->WndProc(Message);
        if (Message.Result != 0)
            return;
    }
}

// Unlike Broadcast, no answer ends the round; each child gets a message of its own.
void TWinControl::NotifyControls(UINT Msg)
{
    const std::vector<TControl *> List = FControls;
    for (TControl *C : List)
        C->Perform(Msg, 0, 0);
}

TRect TWinControl::ClientRect() const
{
    // The client area exists once the window does, as the system's client rectangle.
    const_cast<TWinControl *>(this)->HandleNeeded();
    return {0, 0, FClientInWindow.Width(), FClientInWindow.Height()};
}

TPoint TWinControl::ClientOrigin() const
{
    return TPoint::FromQPoint(mapToGlobal(QPoint(FClientInWindow.Left, FClientInWindow.Top)));
}

void TWinControl::DisableAlign()
{
    ++FAlignLevel;
}

// Calls nest with DisableAlign, and only the last one lays out, and only if a request came in
// meanwhile. A surplus call leaves the count at 0.
void TWinControl::EnableAlign()
{
    if (FAlignLevel > 0)
        --FAlignLevel;
    if (FAlignLevel == 0 && ControlState().Contains(csAlignmentNeeded))
        Realign();
}

void TWinControl::Realign()
{
    AlignControl(nullptr);
}

// Entry point of the layout. While alignment is held back or the control is loading, the request
// is only noted in csAlignmentNeeded, for EnableAlign or Loaded to carry out. A null AControl
// means that no child in particular caused it.
void TWinControl::AlignControl(TControl *AControl)
{
    if (IsDestroying())
        return;
    if (FAlignLevel != 0 || ComponentState().Contains(csLoading)) {
        FControlState.Include(csAlignmentNeeded);
        return;
    }
    // The count stays up during the pass, so requests made by the children's own moves are only
    // noted. The note is cleared before EnableAlign; left standing, it would start another pass
    // from there, and possibly so on without end.
    DisableAlign();
    TRect R = CurrentClientRect();
    AlignControls(AControl, R);
    FControlState.Exclude(csAlignmentNeeded);
    EnableAlign();
}

void TWinControl::AdjustClientRect(TRect &Rect)
{
    Rect.Left += FPadding.Left();
    Rect.Top += FPadding.Top();
    Rect.Right -= FPadding.Right();
    Rect.Bottom -= FPadding.Bottom();
}

namespace {

// Tells whether C1 lies nearer the edge than C2. Ties differ by side: at equal tops C1 stays
// behind, as the comparison is strict, while at equal bottoms it goes in front. For alClient the
// result is false, which keeps the order of the list.
bool InsertBefore(TControl *C1, TControl *C2, TAlign Align)
{
    switch (Align) {
    case alTop: return C1->Top() < C2->Top();
    case alBottom: return C1->Top() + C1->Height() >= C2->Top() + C2->Height();
    case alLeft: return C1->Left() < C2->Left();
    case alRight: return C1->Left() + C1->Width() >= C2->Left() + C2->Width();
    default: return false;
    }
}

} // namespace

// Hands out Rect side by side, and each control takes its strip from what the earlier ones left.
// In a 200 by 100 area a 20 high alTop control gets the full width, a 50 wide alLeft one then gets
// (0, 20) with height 80, and alClient gets the 150 by 80 that remains.
void TWinControl::DoAlign(TControl *AControl, TRect &Rect)
{
    static const TAlign Order[] = {alTop, alBottom, alLeft, alRight, alClient};
    for (TAlign A : Order) {
        std::vector<TControl *> List;
        // AControl enters the list first, so it wins a tie for alTop and alLeft; for alBottom and
        // alRight the others at the same edge are put before it.
        if (AControl && AControl->Visible() && AControl->Align() == A && AControl->Parent() == this)
            List.push_back(AControl);
        for (TControl *C : FControls) {
            if (C == AControl || C->Align() != A || !C->Visible())
                continue;
            // Insertion by position: dragging a control past its neighbour and aligning again
            // therefore changes their order.
            size_t J = 0;
            while (J < List.size() && !InsertBefore(C, List[J], A))
                ++J;
            List.insert(List.begin() + std::ptrdiff_t(J), C);
        }
        for (TControl *C : List) {
            int ML = 0, MT = 0, MR = 0, MB = 0;
            if (C->AlignWithMargins()) {
                ML = C->Margins()->Left();
                MT = C->Margins()->Top();
                MR = C->Margins()->Right();
                MB = C->Margins()->Bottom();
            }
            int NewLeft = Rect.Left, NewTop = Rect.Top;
            int NewWidth = Rect.Width(), NewHeight = Rect.Height();
            switch (A) {
            case alTop:
                // The strip taken from Rect includes the margins; they come off again before
                // SetBounds, so the control keeps its own height.
                NewHeight = C->Height() + MT + MB;
                Rect.Top += NewHeight;
                break;
            case alBottom:
                NewHeight = C->Height() + MT + MB;
                Rect.Bottom -= NewHeight;
                NewTop = Rect.Bottom;
                break;
            case alLeft:
                NewWidth = C->Width() + ML + MR;
                Rect.Left += NewWidth;
                break;
            case alRight:
                NewWidth = C->Width() + ML + MR;
                Rect.Right -= NewWidth;
                NewLeft = Rect.Right;
                break;
            // An alClient control takes nothing from Rect, so several of them share the same area.
            default: break;
            }
            const int W = std::max(0, NewWidth - ML - MR), H = std::max(0, NewHeight - MT - MB);
            C->FAnchorMove = true;
            C->SetBounds(NewLeft + ML, NewTop + MT, W, H);
            C->FAnchorMove = false;
            // A control that would not take the size it was given keeps its own; the rest of
            // the area follows it.
            const int DW = W - C->Width(), DH = H - C->Height();
            // DW and DH are what was offered minus what was taken. An alTop control offered 20
            // that ends up 24 high gives DH = -4, and Rect.Top moves 4 further down so that the
            // next control does not overlap it.
            if (DW != 0 || DH != 0) {
                switch (A) {
                case alTop: Rect.Top -= DH; break;
                case alBottom: Rect.Bottom += DH; break;
                case alLeft: Rect.Left -= DW; break;
                case alRight: Rect.Right += DW; break;
                case alClient:
                    Rect.Right -= DW;
                    Rect.Bottom -= DH;
                    break;
                default: break;
                }
            }
        }
    }
}

void TWinControl::AlignControls(TControl *AControl, TRect &Rect)
{
    AdjustClientRect(Rect);
    // The flag keeps UpdateNonClient from starting a second layout inside this one. AdjustSize
    // comes after it, when the children have their final places.
    FControlState.Include(csAligning);
    DoAlign(AControl, Rect);
    FControlState.Exclude(csAligning);
    AdjustSize();
}

// Places unaligned children by their anchors. The bounds are worked out from the recorded
// FAnchorRules and the parent size recorded with them, not from the present bounds, so a repeated
// call gives the same result and rounding does not add up.
void TWinControl::AlignChildrenAnchors(int, int)
{
    const TRect C = CurrentClientRect();
    for (TControl *Ch : std::vector<TControl *>(FControls)) {
        if (Ch->Align() != alNone)
            continue;
        const TAnchors A = Ch->Anchors();
        if (A == TAnchors{akLeft, akTop})
            continue;
        // An empty size means that no parent size was recorded to measure the change against.
        if (Ch->FAnchorParentSize == TSize())
            continue;
        const TRect R = Ch->FAnchorRules;
        // Say the parent grew from 200 to 260, so DW is 60, and the child has Left 20 and Width
        // 80. Anchored right only it moves to Left 80, anchored on both sides it widens to 140,
        // and with neither it moves by half, to Left 50.
        const int DW = C.Width() - Ch->FAnchorParentSize.cx;
        const int DH = C.Height() - Ch->FAnchorParentSize.cy;
        int L = R.Left, T = R.Top, W = R.Width(), H = R.Height();
        if (A.Contains(akRight)) {
            if (A.Contains(akLeft))
                W += DW;
            else
                L += DW;
        } else if (!A.Contains(akLeft)) {
            L += DW / 2;
        }
        if (A.Contains(akBottom)) {
            if (A.Contains(akTop))
                H += DH;
            else
                T += DH;
        } else if (!A.Contains(akTop)) {
            T += DH / 2;
        }
        Ch->FAnchorMove = true;
        Ch->SetBounds(L, T, W, H);
        Ch->FAnchorMove = false;
    }
}

// Finds the size that just holds the visible children. With none visible it returns false and
// leaves both values as they were.
bool TWinControl::CanAutoSize(int &NewWidth, int &NewHeight)
{
    bool Any = false;
    int MaxRight = 0, MaxBottom = 0;
    for (TControl *C : FControls) {
        if (!C->Visible())
            continue;
        Any = true;
        const int ML = C->AlignWithMargins() ? C->Margins()->Right() : 0;
        const int MB = C->AlignWithMargins() ? C->Margins()->Bottom() : 0;
        // A child aligned to top or bottom takes its width from this control; counting it would
        // keep the control from ever shrinking. The same goes for heights with alLeft and alRight,
        // and for alClient both ways.
        if (C->Align() != alTop && C->Align() != alBottom && C->Align() != alClient)
            MaxRight = std::max(MaxRight, C->Left() + C->Width() + ML);
        if (C->Align() != alLeft && C->Align() != alRight && C->Align() != alClient)
            MaxBottom = std::max(MaxBottom, C->Top() + C->Height() + MB);
    }
    if (!Any)
        return false;
    const TRect Client = ClientRect();
    // The client extent becomes a window size by adding the frame: a rightmost edge of 120,
    // padding of 5 and 4 pixels of frame give 129.
    NewWidth = MaxRight + FPadding.Right() + (Width() - Client.Width());
    NewHeight = MaxBottom + FPadding.Bottom() + (Height() - Client.Height());
    return true;
}

// A mere move needs nothing here. After a resize the client area is brought up to date first,
// because the anchors and the WM_SIZE that follow are measured from it.
void TWinControl::BoundsChanged(bool Sized)
{
    if (!Sized)
        return;
    const int OldW = FOldClientWidth, OldH = FOldClientHeight;
    // Without a window no WM_NCCALCSIZE can be sent, so the whole control counts as client area
    // until CreateWnd works out the real one.
    if (FHandle)
        UpdateNonClient();
    else
        FClientInWindow = TRect(0, 0, Width(), Height());
    const TRect C = CurrentClientRect();
    FOldClientWidth = C.Width();
    FOldClientHeight = C.Height();
    AlignChildrenAnchors(OldW, OldH);
    Perform(WM_SIZE, 0, MAKELPARAM(C.Width(), C.Height()));
}

void TWinControl::ChangeScale(int M, int D)
{
    if (M == D || D == 0)
        return;
    // Held back so that the children do not realign one by one at half-scaled sizes. With M 120
    // and D 96 a padding of 8 becomes 10.
    DisableAlign();
    for (TControl *C : std::vector<TControl *>(FControls))
        C->ChangeScale(M, D);
    FPadding.SetMargins(MulDiv(FPadding.Left(), M, D), MulDiv(FPadding.Top(), M, D), MulDiv(FPadding.Right(), M, D),
                        MulDiv(FPadding.Bottom(), M, D));
    FBorderWidth = MulDiv(FBorderWidth, M, D);
    TControl::ChangeScale(M, D);
    EnableAlign();
}

void TWinControl::Loaded()
{
    // The inherited method runs first, because while csLoading is set Realign would only note the
    // request.
    TControl::Loaded();
    Realign();
}

void TWinControl::ControlStyleChanged()
{
    SetControlFocusPolicy();
}

void TWinControl::SetControlFocusPolicy()
{
    // Focus moves only by SetFocus and the form's own tabbing, as with the original windows.
    QWidget::setFocusPolicy(Qt::NoFocus);
}

void TWinControl::SetTabStop(bool Value)
{
    if (FTabStop == Value)
        return;
    FTabStop = Value;
    // Without a window the bit is not kept here; CreateParams derives it from FTabStop later.
    if (FHandle) {
        if (Value)
            FStyle |= WS_TABSTOP;
        else
            FStyle &= ~WS_TABSTOP;
    }
    Perform(CM_TABSTOPCHANGED, 0, 0);
}

// The position in the parent's tab list, or -1 without a parent or when not listed.
int TWinControl::TabOrder() const
{
    if (!Parent())
        return -1;
    const auto &L = Parent()->FTabList;
    auto It = std::find(L.begin(), L.end(), this);
    return It == L.end() ? -1 : int(It - L.begin());
}

void TWinControl::SetTabOrder(int Value)
{
    if (!Parent())
        return;
    auto &L = Parent()->FTabList;
    auto It = std::find(L.begin(), L.end(), this);
    if (It == L.end())
        return;
    // Taken out before Value is applied, so Value is the final index. In A, B, C, moving A to 2
    // gives B, C and then B, C, A. Negative or too large values mean the end.
    L.erase(It);
    if (Value < 0 || Value > int(L.size()))
        Value = int(L.size());
    L.insert(L.begin() + Value, this);
}

// Depth first: each control is followed by the controls inside it, before its next sibling.
void TWinControl::GetTabOrderList(std::vector<TWinControl *> &List) const
{
    for (TWinControl *W : FTabList) {
        List.push_back(W);
        W->GetTabOrderList(List);
    }
}

namespace {

// A frame that holds a control the keys can go to: the keys go there instead of to the frame.
bool HoldsTabStop(const TWinControl *C)
{
    if (!C->PassesTabToControls())
        return false;
    std::vector<TWinControl *> Inner;
    C->GetTabOrderList(Inner);
    // Inner frames do not count themselves, but what they hold is in the same list and is tested
    // too.
    return std::any_of(Inner.begin(), Inner.end(), [](const TWinControl *W) {
        return W->CanFocus() && W->TabStop() && !W->PassesTabToControls();
    });
}

} // namespace

// Goes round the flattened tab list once, starting beside CurControl and wrapping at the ends.
// CheckParent limits the result to direct children.
TWinControl *TWinControl::FindNextControl(TWinControl *CurControl, bool GoForward, bool CheckTabStop,
                                          bool CheckParent) const
{
    std::vector<TWinControl *> List;
    GetTabOrderList(List);
    if (List.empty())
        return nullptr;
    const int Count = int(List.size());
    int Start = -1;
    for (int i = 0; i < Count; ++i)
        if (List[size_t(i)] == CurControl)
            Start = i;
    // An unknown or null CurControl starts one step before the wanted end: among 5 controls,
    // forward starts at 4 and steps to 0, backward starts at 0 and steps to 4.
    if (Start < 0)
        Start = GoForward ? Count - 1 : 0;
    int I = Start;
    // The starting control is tested last, so it is returned itself when nothing else qualifies.
    do {
        if (GoForward) {
            if (++I == Count)
                I = 0;
        } else {
            if (I == 0)
                I = Count;
            --I;
        }
        TWinControl *C = List[size_t(I)];
        if (C->CanFocus() && (!CheckTabStop || C->TabStop()) && (!CheckParent || C->Parent() == this) &&
            !(CheckTabStop && HoldsTabStop(C)))
            return C;
    } while (I != Start);
    return nullptr;
}

void TWinControl::SelectNext(TWinControl *CurControl, bool GoForward, bool CheckTabStop)
{
    // Without the tab stop test the search is kept to direct children, so it does not descend into
    // nested controls.
    if (TWinControl *C = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop))
        C->SetFocus();
}

void TWinControl::SelectFirst()
{
    TCustomForm *F = GetParentForm(this, false);
    // With the active control inside this one, the search goes on from it; otherwise it begins at
    // the first control.
    TWinControl *Cur = F ? F->ActiveControl() : nullptr;
    if (TWinControl *C = FindNextControl(Cur, true, true, false))
        C->SetFocus();
}

// One hidden or disabled ancestor is enough to refuse the focus.
bool TWinControl::CanFocus() const
{
    for (const TControl *C = this; C; C = C->Parent())
        if (!C->Visible() || !C->Enabled())
            return false;
    return true;
}

bool TWinControl::Focused() const
{
    TCustomForm *F = GetParentForm(const_cast<TWinControl *>(this), false);
    // One control of the program has the focus. Without a window manager the window system's
    // focus may stay on a form under a modal box; the box, focused last, holds it then, else
    // the form's button and the box's button would both draw focused and repaint each other.
    if (TCustomForm *Last = Screen ? Screen->FocusedForm() : nullptr; F && Last && Last != F)
        return false;
    if (QWidget::hasFocus())
        return true;
    return F && F->FocusedControl() == this;
}

void TWinControl::SetFocus()
{
    TCustomForm *F = GetParentForm(this, false);
    // In a form that is not visible the control is only recorded as the active one; no focus moves
    // yet.
    if (F && F != static_cast<TControl *>(this) && !F->Visible()) {
        F->SetActiveControl(this);
        return;
    }
    QWidget::setFocus(Qt::OtherFocusReason);
    // Without an active window Qt delivers no focus event; the form is told all the same.
    if (!QWidget::hasFocus())
        Perform(WM_SETFOCUS, 0, 0);
}

// Makes a setter that stores the value and sends the notice only on a real change, so assigning
// the same value causes no new frame calculation.
#define ZP_BORDER_SETTER(Name, Type, Field, Notice)                                                                    \
    void TWinControl::Set##Name(Type Value)                                                                            \
    {                                                                                                                  \
        if (Field == Value)                                                                                            \
            return;                                                                                                    \
        Field = Value;                                                                                                 \
        Perform(Notice, 0, 0);                                                                                         \
    }
ZP_BORDER_SETTER(BevelInner, TBevelCut, FBevelInner, CM_BORDERCHANGED)
ZP_BORDER_SETTER(BevelOuter, TBevelCut, FBevelOuter, CM_BORDERCHANGED)
ZP_BORDER_SETTER(BevelKind, TBevelKind, FBevelKind, CM_BORDERCHANGED)
ZP_BORDER_SETTER(BevelEdges, TBevelEdges, FBevelEdges, CM_BORDERCHANGED)
ZP_BORDER_SETTER(BevelWidth, TBevelWidth, FBevelWidth, CM_BORDERCHANGED)
ZP_BORDER_SETTER(BorderWidth, TBorderWidth, FBorderWidth, CM_BORDERCHANGED)

void TWinControl::SetCtl3D(bool Value)
{
    // An explicit value ends following the parent, even when it equals the old one. Callers that
    // copy the parent's value set the flag again afterwards.
    FParentCtl3D = false;
    if (FCtl3D == Value)
        return;
    FCtl3D = Value;
    Perform(CM_CTL3DCHANGED, 0, 0);
    NotifyControls(CM_PARENTCTL3DCHANGED);
}

void TWinControl::SetParentCtl3D(bool Value)
{
    if (FParentCtl3D == Value)
        return;
    FParentCtl3D = Value;
    if (Value && Parent()) {
        SetCtl3D(Parent()->Ctl3D());
        FParentCtl3D = true;
    }
}

void TWinControl::SetParentBackground(bool Value)
{
    TControlStyle S = ControlStyle();
    if (Value)
        S.Include(csParentBackground);
    else
        S.Exclude(csParentBackground);
    SetControlStyle(S);
    Invalidate();
}

bool TWinControl::Showing() const
{
    if (IsTopLevelWindow())
        return Visible() && QWidget::isVisible();
    // Asks upwards to the top-level window, so a control without a parent is not showing.
    return Visible() && Parent() && Parent()->Showing();
}

void TWinControl::ScrollBy(int DeltaX, int DeltaY)
{
    // The children move as the window's content scrolls: no realignment (an aligned child keeps
    // its place in the scrolled content) and no size notices.
    if (DeltaX == 0 && DeltaY == 0)
        return;
    const std::vector<TControl *> List = FControls;
    for (TControl *C : List) {
        // The fields are written directly, because SetBounds would bring on the alignment and size
        // handling that a scroll must not cause.
        C->FLeft += DeltaX;
        C->FTop += DeltaY;
    }
    // For a visible window the child widgets move together with the pixels; otherwise each one is
    // placed from its new fields.
    if (QWidget::isVisible()) {
        ScrollClientPixels(DeltaX, DeltaY);
    } else {
        for (TControl *C : List)
            C->UpdateWidgetGeometry();
    }
    FScrollingChildren = true;
    try {
        for (TControl *C : List)
            C->Perform(WM_WINDOWPOSCHANGED, 0, 0);
    } catch (...) {
        // Cleared on this path too, so a handler that throws does not leave the control marked as
        // scrolling.
        FScrollingChildren = false;
        throw;
    }
    FScrollingChildren = false;
}

void TWinControl::ScrollClientPixels(int DeltaX, int DeltaY)
{
    // Qt moves every child widget at once and moves the pixels already painted, so only the
    // strip the scroll uncovers is painted again (a repaint of the whole window, or a move per
    // child, costs a paint of every visible child and a walk of all siblings for each). Qt
    // moves the pixels only of a window that paints all of them itself; that holds for the
    // time of the scroll when the window fills its client area with its own colour.
    const bool Opaque = FColor != clNone && !ControlStyle().Contains(csParentBackground);
    const bool WasOpaque = QWidget::testAttribute(Qt::WA_OpaquePaintEvent);
    if (Opaque && !WasOpaque)
        QWidget::setAttribute(Qt::WA_OpaquePaintEvent, true);
    QWidget::scroll(DeltaX, DeltaY);
    if (Opaque && !WasOpaque)
        QWidget::setAttribute(Qt::WA_OpaquePaintEvent, false);
    // The scroll bars belong to the non-client strips: back to their places (they repaint
    // what they uncover).
    LayoutScrollBars();
    // The whole window's pixels moved: the frame around the client area is painted again, and
    // what of the strips moved into the client area.
    const QRect Client = FClientInWindow.ToQRect();
    if (Client != QWidget::rect()) {
        const QRegion NonClient = QRegion(QWidget::rect()) - Client;
        // With a 2 pixel frame in a window 100 high, a scroll by -10 carries the bottom rows 98
        // and 99 to 88 and 89, inside the client area; the second term repaints them. The bars are
        // left out of the first term, as they paint themselves.
        QWidget::update((NonClient - ScrollBarsRegion()) + (NonClient.translated(DeltaX, DeltaY) & Client));
    }
}

void TWinControl::Update()
{
    TControl::Update();
}

void TWinControl::DoEnter()
{
    if (OnEnter)
        OnEnter(this);
}

void TWinControl::DoExit()
{
    if (OnExit)
        OnExit(this);
}

void TWinControl::KeyDown(WORD &Key, TShiftState Shift)
{
    if (OnKeyDown)
        OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(WORD &Key, TShiftState Shift)
{
    if (OnKeyUp)
        OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(QChar &Key)
{
    if (OnKeyPress)
        OnKeyPress(this, Key);
}

// Returns true when the key is used up, which a handler says by setting Key to 0. A form with
// KeyPreview gets the key first; the comparison with this keeps the form from calling itself.
bool TWinControl::DoKeyDown(TMessage &Message)
{
    TCustomForm *F = GetParentForm(this, false);
    if (F && F != static_cast<TControl *>(this) && F->KeyPreview() && F->DoKeyDown(Message))
        return true;
    // Read only now, because the form's handler may have put another key into the message. Writing
    // it back below passes a change on to whoever handles the message next.
    WORD Key = WORD(Message.WParam);
    const TShiftState Shift = KeyDataToShiftState(Message.LParam);
    KeyDown(Key, Shift);
    Message.WParam = Key;
    return Key == 0;
}

bool TWinControl::DoKeyUp(TMessage &Message)
{
    TCustomForm *F = GetParentForm(this, false);
    if (F && F != static_cast<TControl *>(this) && F->KeyPreview() && F->DoKeyUp(Message))
        return true;
    WORD Key = WORD(Message.WParam);
    KeyUp(Key, KeyDataToShiftState(Message.LParam));
    Message.WParam = Key;
    return Key == 0;
}

bool TWinControl::DoKeyPress(TMessage &Message)
{
    TCustomForm *F = GetParentForm(this, false);
    if (F && F != static_cast<TControl *>(this) && F->KeyPreview() && F->DoKeyPress(Message))
        return true;
    // Works on one UTF-16 unit, so a character outside the basic plane comes as two calls.
    QChar Ch(char16_t(Message.WParam));
    KeyPress(Ch);
    Message.WParam = Ch.unicode();
    return Ch.unicode() == 0;
}

void TWinControl::PaintWindow(HDC) {}

void TWinControl::PaintHandler(TMessage &Message)
{
    // A device context passed in the message goes before the control's own; with neither, nothing
    // is painted.
    HDC DC = Message.WParam ? reinterpret_cast<HDC>(Message.WParam) : FPaintDC;
    if (DC)
        PaintWindow(DC);
}

// Sends each message to its handler; what is not listed goes on to TControl. Key messages with and
// without the SYS prefix share one handler.
void TWinControl::Dispatch(TMessage &Message)
{
    switch (Message.Msg) {
    case WM_PAINT: WMPaint(Message); break;
    case WM_ERASEBKGND: WMEraseBkgnd(Message); break;
    case WM_NCCALCSIZE: WMNCCalcSize(Message); break;
    case WM_NCPAINT: WMNCPaint(Message); break;
    case WM_SETFOCUS: WMSetFocus(Message); break;
    case WM_KILLFOCUS: WMKillFocus(Message); break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: WMKeyDown(Message); break;
    case WM_KEYUP:
    case WM_SYSKEYUP: WMKeyUp(Message); break;
    case WM_CHAR: WMChar(Message); break;
    case WM_SIZE: WMSize(Message); break;
    case WM_WINDOWPOSCHANGED: WMWindowPosChanged(Message); break;
    case CM_DIALOGKEY: CMDialogKey(Message); break;
    case CM_DIALOGCHAR: CMDialogChar(Message); break;
    case CM_CHILDKEY: CMChildKey(Message); break;
    case CM_ENTER: CMEnter(Message); break;
    case CM_EXIT: CMExit(Message); break;
    case CM_FOCUSCHANGED: CMFocusChanged(Message); break;
    case CM_INVALIDATE: CMInvalidate(Message); break;
    case CM_CTL3DCHANGED: CMCtl3DChanged(Message); break;
    case CM_BORDERCHANGED: CMBorderChanged(Message); break;
    case CM_PARENTCTL3DCHANGED:
        // Only a control that follows its parent takes the value. SetCtl3D clears the flag, hence
        // the line that sets it again, and on a change notifies the children, which carries the
        // value down the tree.
        if (FParentCtl3D && Parent()) {
            SetCtl3D(Parent()->Ctl3D());
            FParentCtl3D = true;
        }
        break;
    default: TControl::Dispatch(Message); break;
    }
}
