// The splitter bar: finding the control it drives, the drag with its line, the grip.
#include "package/visual/ZpSplitter.h"

#include "package/visual/ZpCoreInterfaceFramework.h"
#include "package/visual/ZpResizeRealign.h"
#include "package/visual/ZpScrollingWinControl.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

#include <cmath>

// The drag line: an overlay over the parent's client area, shown where the bar would go. It
// takes no mouse input, so the drag goes on under it.
class TZpSplitterLine : public QWidget
{
public:
    TZpSplitterLine(QWidget *Parent, bool Pattern) : QWidget(Parent), FPattern(Pattern)
    {
        // The line lies under the cursor for much of a drag; if it took mouse input, the bar would
        // stop getting the moves that place it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter P(this);
        if (FPattern)
            P.fillRect(rect(), QBrush(AllocPatternBitmap(clBlack, clWhite)->Image()));
        else
            P.fillRect(rect(), QColor(0x40, 0x40, 0x40));
    }

private:
    bool FPattern;
};

TZpSplitter::TZpSplitter(TComponent *AOwner) : TZpWinControlWithCanvas(AOwner)
{
    SetAlign(alLeft);
    // Both sides get the thickness, because the alignment stretches the side that runs along the
    // parent and leaves the other one as set here.
    SetBounds(Left(), Top(), GetDPIpix(4), GetDPIpix(4));
    SetCursor(crHSplit);
    SetParentColor(true);
}

TZpSplitter::~TZpSplitter()
{
    // A drag may still be under way. The key hook captures this, so it has to be taken off before
    // the object goes, and this path raises no OnMoved from a half-destroyed bar.
    AbandonSizing();
    if (FDrivenWindow)
        FDrivenWindow->RemoveFreeNotification(this);
}

bool TZpSplitter::EventsAllowed() const
{
    return !ComponentState().Contains(csLoading) && !ComponentState().Contains(csDestroying);
}

void TZpSplitter::SetDrivenWindow(TControl *Value)
{
    if (FDrivenWindow == Value)
        return;
    if (FDrivenWindow)
        FDrivenWindow->RemoveFreeNotification(this);
    // The new control is asked for a free notification, so Notification can clear the pointer when
    // that control is destroyed.
    FDrivenWindow = Value;
    if (Value)
        Value->FreeNotification(this);
}

void TZpSplitter::SetBeveled(bool Value)
{
    if (FBeveled == Value)
        return;
    FBeveled = Value;
    Invalidate();
}

QWidget *TZpSplitter::LineWidget() const
{
    return FLineVisible ? FLine.data() : nullptr;
}

void TZpSplitter::Notification(TComponent *AComponent, TOperation Operation)
{
    TZpWinControlWithCanvas::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent != nullptr && AComponent == static_cast<TComponent *>(FDrivenWindow)) {
        // The pointer must be cleared before the search, since AutoFindDrivenWindow returns at
        // once while a control is set.
        FDrivenWindow = nullptr;
        AutoFindDrivenWindow();
    }
}

void TZpSplitter::Loaded()
{
    TZpWinControlWithCanvas::Loaded();
    if (!FDrivenWindow)
        AutoFindDrivenWindow();
}

void TZpSplitter::RequestAlignAddOn()
{
    // Only the two split cursors are swapped to fit the new alignment; a cursor that the owner
    // chose stays.
    if (Cursor() == crVSplit || Cursor() == crHSplit)
        SetCursor(Align() == alTop || Align() == alBottom ? crVSplit : crHSplit);
}

void TZpSplitter::ChangeScale(int M, int D)
{
    TZpWinControlWithCanvas::ChangeScale(M, D);
    // The base class scales the bounds first; the thickness is then set afresh, so rounding cannot
    // add up over repeated scalings.
    if (Align() == alLeft || Align() == alRight)
        SetWidth(GetDPIpix(4));
    else
        SetHeight(GetDPIpix(4));
}

void TZpSplitter::ConstrainedResize(int &MinWidth, int &MinHeight, int &MaxWidth, int &MaxHeight)
{
    // Equal minimum and maximum pin the thickness, while the length stays free. With other
    // alignments nothing is pinned.
    if (Align() == alLeft || Align() == alRight)
        MinWidth = MaxWidth = GetDPIpix(4);
    else if (Align() == alTop || Align() == alBottom)
        MinHeight = MaxHeight = GetDPIpix(4);
    TZpWinControlWithCanvas::ConstrainedResize(MinWidth, MinHeight, MaxWidth, MaxHeight);
}

bool TZpSplitter::CanResize(int &NewSize)
{
    bool Accept = true;
    if (OnCanResize && EventsAllowed())
        OnCanResize(this, NewSize, Accept);
    return Accept;
}

bool TZpSplitter::DoCanResize(int &NewSize)
{
    const bool Result = CanResize(NewSize);
    // CalcSplitSize raises a smaller size to MinSize, so the test has to include equality: with
    // MinSize 30, a drag down to 12 arrives here as 30 and becomes 0. The size is judged after
    // OnCanResize, which may have changed it.
    if (Result && NewSize <= FMinSize && FAutoSnap)
        NewSize = 0;
    return Result;
}

void TZpSplitter::AutoFindDrivenWindow()
{
    if (FDrivenWindow || !Parent())
        return;
    // The probe lies just outside the bar, on the side of the control to resize. A left-aligned
    // bar at Left 100, Top 0 probes (98, 1). The first visible and enabled control there is kept
    // for later drags.
    TPoint P;
    switch (Align()) {
    case alTop: P = TPoint(Left() + 1, Top() - 2); break;
    case alBottom: P = TPoint(Left() + 1, Top() + Height() + 1); break;
    case alLeft: P = TPoint(Left() - 2, Top() + 1); break;
    case alRight: P = TPoint(Left() + Width() + 1, Top() + 1); break;
    default: return;
    }
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
        TControl *C = Parent()->Controls(i);
        if (C->Visible() && C->Enabled() && C->BoundsRect().Contains(P)) {
            FDrivenWindow = C;
            return;
        }
    }
}

TControl *TZpSplitter::FindControl()
{
    // A control already set wins. Otherwise the search runs anew for each drag and its answer is
    // not kept in FDrivenWindow.
    if (FDrivenWindow)
        return FDrivenWindow;
    if (!Parent())
        return nullptr;
    TPoint P;
    switch (Align()) {
    case alTop: P = TPoint(Left(), Top() - 1); break;
    case alBottom: P = TPoint(Left(), Top() + Height()); break;
    case alLeft: P = TPoint(Left() - 1, Top()); break;
    case alRight: P = TPoint(Left() + Width(), Top()); break;
    default: return nullptr;
    }
    const bool Back = Align() == alTop || Align() == alLeft;
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
        TControl *C = Parent()->Controls(i);
        if (!C->Visible() || !C->Enabled())
            continue;
        TRect R = C->BoundsRect();
        // A control snapped shut has no width and would contain no point. It is widened by one
        // pixel so the probe hits it: at Left 50 with width 0 before a left-aligned bar, it covers
        // 49 to 50 and the probe is at 49. Without this a closed control could not be dragged open
        // again.
        if (R.Right == R.Left) {
            if (Back)
                --R.Left;
            else
                ++R.Right;
        }
        if (R.Bottom == R.Top) {
            if (Back)
                --R.Top;
            else
                ++R.Bottom;
        }
        if (R.Contains(P))
            return C;
    }
    return nullptr;
}

void TZpSplitter::CalcSplitSize(int X, int Y, int &NewSize, int &Split)
{
    const bool Horz = Align() == alLeft || Align() == alRight;
    // Split is how far the bar moves, NewSize what the control becomes; right and bottom controls
    // grow when the bar moves back, hence the minus there. Example: a left control 100 wide,
    // pressed at X 2 and dragged to X -88, gives Split -90 and S 10; MinSize 30 makes NewSize 30.
    Split = Horz ? X - FDownPos.X : Y - FDownPos.Y;
    int S = 0;
    switch (Align()) {
    case alLeft: S = FControl->Width() + Split; break;
    case alRight: S = FControl->Width() - Split; break;
    case alTop: S = FControl->Height() + Split; break;
    case alBottom: S = FControl->Height() - Split; break;
    default: break;
    }
    NewSize = S;
    if (S < FMinSize)
        NewSize = FMinSize;
    else if (S > FMaxSize)
        NewSize = FMaxSize;
    // The clamped part is taken out of Split too, so the line stops where the bar will stop. In
    // the example above Split goes from -90 to -70, and 100 - 70 is 30.
    if (S != NewSize) {
        if (Align() == alRight || Align() == alBottom)
            Split += S - NewSize;
        else
            Split += NewSize - S;
    }
}

void TZpSplitter::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TZpWinControlWithCanvas::MouseDown(Button, Shift, X, Y);
    // FControl marks a running drag, so another press during it changes nothing.
    if (Button != mbLeft || FControl)
        return;
    FControl = FindControl();
    FDownPos = TPoint(X, Y);
    if (!FControl)
        return;
    TWinControl *P = Parent();
    const bool Horz = Align() == alLeft || Align() == alRight;
    auto *Scrolling = dynamic_cast<TZpScrollingWinControl *>(P);
    if (Horz) {
        FMaxSize = P->ClientWidth();
        // A scrolled parent can hold more than its client area shows, so the larger of the two is
        // the room to share.
        if (Scrolling)
            FMaxSize = std::max(FMaxSize, Scrolling->HorzScrollBar()->Range());
    } else {
        FMaxSize = P->ClientHeight();
        if (Scrolling)
            FMaxSize = std::max(FMaxSize, Scrolling->VertScrollBar()->Range());
    }
    // MinSize is held back for whatever fills the rest of the parent. Example: client width 600,
    // MinSize 30, left control 150, this bar 4, right control 100: 600 - 30 - 254 is 316, and
    // adding back the driven control's own 150 gives 466.
    FMaxSize -= FMinSize;
    for (int i = 0; i < P->ControlCount(); ++i) {
        TControl *C = P->Controls(i);
        if (Horz) {
            if (C->Visible() && (C->Align() == alLeft || C->Align() == alRight))
                FMaxSize -= C->Width();
        } else if (C->Align() == alTop || C->Align() == alBottom) {
            // A hidden top or bottom control still holds its room.
            FMaxSize -= C->Height();
        }
    }
    FMaxSize += Horz ? FControl->Width() : FControl->Height();
    // Gives the mouse up a valid size and split even if the mouse never moves.
    CalcSplitSize(X, Y, FNewSize, FSplit);
    AllocateLineDC();
    if (TCustomForm *Form = GetParentForm(this))
        if (auto *Active = dynamic_cast<TZpWinControl *>(Form->ActiveControl())) {
            // The keyboard focus stays with the form's active control during the drag, so Esc
            // arrives there and is passed on through this hook.
            FActiveControl = Active;
            Active->OnKeyDownForZpSplitter = [this](TObject *Sender, WORD &Key, TShiftState S) {
                FocusKeyDown(Sender, Key, S);
            };
        }
    if (FResizeStyle == rsLine || FResizeStyle == rsPattern)
        DrawLine();
}

void TZpSplitter::MouseMove(TShiftState Shift, int X, int Y)
{
    TZpWinControlWithCanvas::MouseMove(Shift, X, Y);
    if (!Shift.Contains(ssLeft) || !FControl)
        return;
    int NewSize = 0, Split = 0;
    // The results go to locals first: when DoCanResize refuses, FNewSize and FSplit keep the last
    // accepted place, and the mouse up applies that one.
    CalcSplitSize(X, Y, NewSize, Split);
    if (!DoCanResize(NewSize))
        return;
    const bool Lined = FResizeStyle == rsLine || FResizeStyle == rsPattern;
    // DrawLine toggles. This call hides the line at the old place and the one at the end shows it
    // at the new one, so the fields must change between the two.
    if (Lined)
        DrawLine();
    FNewSize = NewSize;
    FSplit = Split;
    if (FResizeStyle == rsUpdate)
        UpdateControlSize();
    if (Lined)
        DrawLine();
}

void TZpSplitter::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TZpWinControlWithCanvas::MouseUp(Button, Shift, X, Y);
    if (!FControl)
        return;
    if (FLineVisible)
        DrawLine();
    // Must come before StopSizing, which clears FControl and applies no size itself.
    UpdateControlSize();
    StopSizing();
}

void TZpSplitter::UpdateControlSize()
{
    // FOldSize is the size last applied, so repeated moves to the same place raise no events; it
    // starts at -1, which lets the first one through.
    if (FNewSize == FOldSize || !FControl)
        return;
    if (OnBeforeMove && EventsAllowed())
        OnBeforeMove(this);
    TControl *C = FControl;
    int NewSize = FNewSize;
    if (Align() == alTop || Align() == alBottom) {
        // The control's own minimum wins over the snap: a size of 0 with a MinHeight of 50 gives
        // 50.
        NewSize = std::max(NewSize, C->Constraints()->MinHeight());
        if (NewSize != C->Height())
            ResizePanel(C, C->Width(), NewSize, C->Visible());
    } else {
        NewSize = std::max(NewSize, C->Constraints()->MinWidth());
        if (NewSize != C->Width())
            ResizePanel(C, NewSize, C->Height(), C->Visible());
    }
    Update();
    if (OnMoved && EventsAllowed())
        OnMoved(this);
    DoChange();
    FOldSize = FNewSize;
}

void TZpSplitter::FocusKeyDown(TObject *, WORD &Key, TShiftState)
{
    if (Key == VK_ESCAPE) {
        // No earlier size is put back: with rsUpdate the size reached so far stays, while with a
        // line the control has not changed yet. The key is then zeroed so that it is not handled
        // further.
        StopSizing();
        Key = 0;
    }
}

void TZpSplitter::StopSizing()
{
    // FControl turns null by itself if the control is destroyed during the drag; the held flag
    // still tells that the overlay, the hints and the key hook need clearing up.
    if (FControl || FLineDCHeld) {
        if (FLineVisible)
            DrawLine();
        FControl = nullptr;
        ReleaseLineDC();
        if (FActiveControl)
            FActiveControl->OnKeyDownForZpSplitter = nullptr;
        FActiveControl = nullptr;
    }
    // Stands outside the test above, so a handler hears this even when no drag was running, and
    // also after the OnMoved that UpdateControlSize raised.
    if (OnMoved && EventsAllowed())
        OnMoved(this);
    DoChange();
}

void TZpSplitter::AbandonSizing()
{
    if (!FControl && !FLineDCHeld)
        return;
    FLineVisible = false;
    FControl = nullptr;
    ReleaseLineDC();
    if (FActiveControl)
        FActiveControl->OnKeyDownForZpSplitter = nullptr;
    FActiveControl = nullptr;
}

void TZpSplitter::AllocateLineDC()
{
    if (FLineDCHeld)
        return;
    FLineDCHeld = true;
    if (FCanStopShowHint) {
        // The application's hint setting is saved and turned off for the drag; the held flag keeps
        // a second call from saving the value already turned off.
        FAppShowHintSave = GetApplicationShowHint();
        SetApplicationShowHint(false);
    }
    if ((FResizeStyle == rsLine || FResizeStyle == rsPattern) && Parent())
        FLine = new TZpSplitterLine(Parent(), FResizeStyle == rsPattern);
}

void TZpSplitter::ReleaseLineDC()
{
    if (!FLineDCHeld)
        return;
    FLineDCHeld = false;
    // The parent may have destroyed the overlay already; the pointer is null then and the delete
    // does nothing.
    delete FLine.data();
    FLine = nullptr;
    if (FCanStopShowHint)
        SetApplicationShowHint(FAppShowHintSave);
}

void TZpSplitter::DrawLine()
{
    // The flag flips even without an overlay, so calls have to stay in pairs.
    FLineVisible = !FLineVisible;
    if (!FLine)
        return;
    if (!FLineVisible) {
        FLine->hide();
        return;
    }
    TRect R = BoundsRect();
    if (Align() == alLeft || Align() == alRight) {
        R.Left += FSplit;
        R.Right += FSplit;
    } else {
        R.Top += FSplit;
        R.Bottom += FSplit;
    }
    // Child bounds count from the parent's client area, but the overlay is placed from the corner
    // of the parent's widget, so the client origin is added.
    const TPoint O = Parent() ? Parent()->NCClientRect().TopLeft() : TPoint();
    FLine->setGeometry(R.Left + O.X, R.Top + O.Y, R.Width(), R.Height());
    FLine->raise();
    FLine->show();
}

void TZpSplitter::Dispatch(TMessage &Message)
{
    // Losing the mouse capture ends the drag without applying FNewSize.
    if ((Message.Msg == WM_CANCELMODE || Message.Msg == WM_CAPTURECHANGED) && FControl)
        StopSizing();
    TZpWinControlWithCanvas::Dispatch(Message);
}

bool TZpSplitter::event(QEvent *Event)
{
    // Hidden or disabled in the middle of a drag: the drag ends as Esc ends it.
    if ((Event->type() == QEvent::Hide || Event->type() == QEvent::EnabledChange) && FControl && EventsAllowed())
        StopSizing();
    return TZpWinControlWithCanvas::event(Event);
}

void TZpSplitter::Paint()
{
    // A bar built in code may get no Loaded call, so the first paint looks for its neighbour as
    // well.
    if (FFirstActivate) {
        FFirstActivate = false;
        if (!FDrivenWindow)
            AutoFindDrivenWindow();
    }
    TCanvas *C = Canvas();
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Color());
    C->FillRect(ClientRect());

    const int Unit = GetDPIpix(4);
    const int Sx = GetDPIpix(2), Sy = Sx;
    const bool Vert = Align() == alLeft || Align() == alRight;
    // Round half to even, as the grip was always placed.
    int X = 1, Y = 1;
    // Centres seven marks, which span six steps and one mark. With Unit 4, Sy 2 and Height 100
    // that is 50 - 13.5 = 36.5, which rounds to 36.
    if (Vert)
        Y = int(std::nearbyint(Height() / 2.0 - (6.0 * Unit + Sy + 1) / 2.0));
    else
        X = int(std::nearbyint(Width() / 2.0 - (6.0 * Unit + Sx + 1) / 2.0));
    C->Pen()->SetStyle(psSolid);
    C->Pen()->SetColor(clGray);
    for (int i = 0; i < 7; ++i) {
        C->Brush()->SetColor(clGray);
        C->Rectangle(X, Y, X + Sx, Y + Sy);
        C->Brush()->SetColor(clWhite);
        C->FillRect(TRect(X, Y, X + 1, Y + 1));
        if (Vert)
            Y += Unit;
        else
            X += Unit;
    }
    if (OnPaint && EventsAllowed())
        OnPaint(this);
}
