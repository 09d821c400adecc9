// One page of the stack: header, description and foldable help text laid out above the page's
// own controls, its state, its membership in a stack, painting, mouse and enabling.
#include "package/tabs/ZpScrollPages.h"

#include "package/richtext/HxHTMLText.h"
#include "package/visual/ZpCoreInterfaceFramework.h"
#include "package/visual/ZpImageList.h"
#include "platform/VirtualKeys.h"

#include <QWidget>

#include <algorithm>
#include <climits>

namespace {

// The window side of strictly inside: the edges themselves are outside.
bool PageStrictlyInside(const TRect &R, int X, int Y)
{
    return X > R.Left && X < R.Right && Y > R.Top && Y < R.Bottom;
}

bool PageContainsPoint(const TRect &R, int X, int Y)
{
    return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom;
}

// Page painting: the help box, a pale blue box with a steel-blue line.
constexpr TColor cHelpBoxBrush = TColor(0xFFE8D1);
constexpr TColor cHelpBoxPen = TColor(0xE0BD9B);
// The help icon of the 24-pixel list.
constexpr TZpImageIndex cHelpIconIndex = 8;

} // namespace

TZpScrollPage::TZpScrollPage(TComponent *AOwner) : TCustomZpPanelBoxStyleCtrl(AOwner)
{
    // The texts are created before the size and alignment are set, because Resize lays them out.
    // The description comes second, so Resize needs to test only that one.
    FHTMLHelpText = NewScrollPagesText(this, GetDPIInfo());
    FHTMLDescription = NewScrollPagesText(this, GetDPIInfo());
    TControlStyle S = ControlStyle();
    S.Include(csAcceptsControls);
    SetControlStyle(S);
    SetAlign(alTop);
    SetHeight(200);
    SetColor(TColor(0xF0F0F0));
    SetParentColor(false);
    SetParentBackground(false);
    Constraints()->SetMinHeight(30);
    // Both rects belong to the navigator's cache; cleared, they make it compute them at its first
    // question.
    ClearRects({&FCaptionRect, &FDescriptionRect});
    SetTag(-1);
}

TZpScrollPage::~TZpScrollPage()
{
    // The destroying state is set first, so a NotifyChange set off by leaving the stack returns at
    // once instead of laying out a dying page.
    Destroying();
    if (FZpScrollPages)
        FZpScrollPages->Remove(this);
    FZpScrollPages = nullptr;
    FHTMLHelpText.reset();
    FHTMLDescription.reset();
    FZpScrollLines.clear();
    FEnabledList.clear();
}

void TZpScrollPage::SetImageIndex(TZpImageIndex Value)
{
    if (ScrollPagesStore(FImageIndex, Value))
        NotifyChange(this);
}

void TZpScrollPage::SetDescription(const QString &Value)
{
    if (ScrollPagesStore(FDescription, Value))
        NotifyChange(this);
}

void TZpScrollPage::SetHelpText(const QString &Value)
{
    // An equal value ends the setter, so storing the same text again costs no layout.
    if (!ScrollPagesStore(FHelpText, Value))
        return;
    NotifyChange(this);
    // NotifyChange has just recomputed the top padding from the new text; only after that can
    // Realign put the page's controls below it.
    Realign();
}

void TZpScrollPage::SetShowHelpText(bool Value)
{
    if (ScrollPagesStore(FShowHelpText, Value))
        NotifyChange(this);
}

void TZpScrollPage::SetShowDescription(bool Value)
{
    if (!ScrollPagesStore(FShowDescription, Value))
        return;
    NotifyChange(this);
    Realign();
}

void TZpScrollPage::SetShowNaviDescription(bool Value)
{
    if (!ScrollPagesStore(FShowNaviDescription, Value))
        return;
    // NotifyChange does nothing while the page is loading, so the cached entries are reset here
    // separately.
    if (FZpScrollPages)
        FZpScrollPages->ResetPaintBuffers();
    NotifyChange(this);
}

void TZpScrollPage::SetSizable(bool Value)
{
    if (ScrollPagesStore(FSizable, Value))
        NotifyChange(this);
}

void TZpScrollPage::SetPageState(TZpScrollPageState Value)
{
    if (ScrollPagesStore(FPageState, Value))
        NotifyChange(this);
}

void TZpScrollPage::ResetPaintBuffers()
{
    ClearRects({&FCaptionRect, &FDescriptionRect});
}

int TZpScrollPage::MaxWidthOfStack() const
{
    // INT_MAX stands for no limit: in the std::min calls of the layout code the width of the page
    // itself then wins.
    return FZpScrollPages ? FZpScrollPages->MaxPageWidth() : INT_MAX;
}

// ---- geometry

TRect TZpScrollPage::HeaderRect()
{
    // Without a header the rect has no height but keeps its place, and the parts below build on
    // its bottom. At plain scale it runs from 5 to 37 with a header and from 5 to 5 without.
    TRect R(Padding()->Left(), GetDPIpix(5), ClientWidth() - Padding()->Right(), GetDPIpix(5));
    if (ShowHeader())
        R.Bottom += GetDPIpix(32);
    return R;
}

TRect TZpScrollPage::DescriptionRect()
{
    const TRect H = HeaderRect();
    TRect R(H.Left, H.Bottom + 1, ClientWidth() - GetDPIpix(5), H.Bottom + 1);
    // The height comes from the last layout of the text, so UpdateDescription must have run since
    // the text or width changed. A hidden or empty description keeps no height, whatever rect the
    // text object still has.
    if (FShowDescription && !FDescription.isEmpty())
        R.Bottom = FHTMLDescription->PaintRect().Bottom;
    return R;
}

TRect TZpScrollPage::HelpTextRect()
{
    const TRect D = DescriptionRect();
    // The chain goes on one pixel below the description. With a header ending at 37 and neither
    // text shown, the description sits at 38 and this rect at 39.
    TRect R(D.Left, D.Bottom + 1, D.Right, D.Bottom + 1);
    if (FShowHelpText && !FHelpText.isEmpty())
        R.Bottom = FHTMLHelpText->PaintRect().Bottom;
    return R;
}

TRect TZpScrollPage::HelpTextIconRect()
{
    // On a page wider than the stack's limit, the icon stays at the limit, beside the texts,
    // instead of moving to the far edge.
    const int X = std::min(ClientWidth(), MaxWidthOfStack());
    const TRect H = HeaderRect();
    // The 5 is the height of the divider under the header. In a header 32 high, a 24-pixel icon
    // gets (32 - 24 - 5) / 2 = 1 pixel above it.
    const int Y = H.Top + (H.Height() - GetDPIpix(24) - 5) / 2;
    return TRect(X - GetDPIpix(24) - GetDPIpix(4), Y, X - GetDPIpix(4), Y + GetDPIpix(24));
}

// ---- layout

void TZpScrollPage::SetRichTextFont()
{
    QString Name;
    int Height = 0;
    GetDPIInfo()->GetCoreFontNameAndHeight(Name, Height);
    // Both texts get the same font, and each update method calls this before measuring so that a
    // change of the core font is taken in.
    for (THTMLTextString *T : {FHTMLDescription.get(), FHTMLHelpText.get()}) {
        T->SetInitFontName(Name);
        T->SetInitFontHeight(Height);
    }
}

// The limit is already in device pixels of the page's DPI (the stack scales it).
void TZpScrollPage::UpdateDescription()
{
    if (!FShowDescription)
        return;
    SetRichTextFont();
    const int T = HeaderRect().Bottom;
    // W is the right edge of the text and not its width. A client width of 400 gives 390 at plain
    // scale, or the stack's limit if that is smaller.
    const int W = std::min(ClientWidth() - GetDPIpix(10), MaxWidthOfStack());
    // The layout takes two passes: the text is first set into a box 1024 high, then the box is
    // closed to the height the text needs. The right edge stays at W, even when the text is
    // narrower.
    FHTMLDescription->SetRect(TRect(GetDPIpix(15), T, W, T + 1024));
    FHTMLDescription->SetValue(FDescription);
    const TRect N = FHTMLDescription->NeededRect();
    FHTMLDescription->SetRect(TRect(N.Left, N.Top, W, N.Bottom));
}

void TZpScrollPage::UpdateHelpText()
{
    // A hidden text keeps its old rect, which does no harm because HelpTextRect looks at the flag
    // first.
    if (!FShowHelpText)
        return;
    SetRichTextFont();
    // The top depends on the finished description, so UpdateDescription has to run before this
    // method, as NotifyChange and Resize do.
    const int T = DescriptionRect().Bottom + GetDPIpix(4);
    const int W = std::min(ClientWidth() - GetDPIpix(10), MaxWidthOfStack());
    FHTMLHelpText->SetRect(TRect(GetDPIpix(10), T, W, T + 1024));
    FHTMLHelpText->SetValue(FHelpText);
    const TRect N = FHTMLHelpText->NeededRect();
    FHTMLHelpText->SetRect(TRect(N.Left, N.Top, W, N.Bottom));
}

void TZpScrollPage::UpdatePadding()
{
    const int P5 = GetDPIpix(5);
    // The top padding is what keeps the page's own controls below header, description and help
    // text. If the help rect ends at 39, it is 44 at plain scale.
    const int Top = HelpTextRect().Bottom + P5;
    TPadding *Pad = Padding();
    // Margins are set only when one of them differs, so a notification that changes no geometry
    // leaves the padding alone.
    if (Pad->Left() != P5 || Pad->Top() != Top || Pad->Right() != P5 || Pad->Bottom() != P5)
        Pad->SetMargins(P5, Top, P5, P5);
    // The page can't be made lower than its own texts plus a small rest: with paddings of 44 and 5
    // the minimum is 59 at plain scale.
    const int MinH = Pad->Top() + Pad->Bottom() + GetDPIpix(10);
    if (Constraints()->MinHeight() != MinH)
        Constraints()->SetMinHeight(MinH);
}

void TZpScrollPage::NotifyChange(TObject *)
{
    // Properties read during loading pass through here without effect; Loaded calls this method
    // once for all of them.
    if (ComponentState().Contains(csLoading) || IsDestroying())
        return;
    // The order matters: the help text starts below the description, and the padding at the end
    // needs the rects of both.
    UpdateDescription();
    UpdateHelpText();
    if (FZpScrollPages) {
        FZpScrollPages->ResetPaintBuffers();
        FZpScrollPages->Navigator()->Invalidate();
    }
    UpdatePadding();
    DisableAlign();
    // The destructor enables aligning again on the way out, even if a line throws, so the
    // DisableAlign above always gets its partner.
    struct TEnable
    {
        TWinControl *Page;
        ~TEnable() { Page->EnableAlign(); }
    } Enable{this};
    // The loop runs over a copy. ZpScrollPageLines refills the same member at each call, so a line
    // that led back to it would change the list under the loop.
    for (TZpScrollPageLine *L : std::vector<TZpScrollPageLine *>(ZpScrollPageLines()))
        L->NotifyChange(this);
}

namespace {

// The walk goes depth first and lists a line before the lines nested in it. A hidden line is left
// out, but its children are still visited.
void CollectLines(TWinControl *Parent, std::vector<TZpScrollPageLine *> &Lines)
{
    for (int I = 0; I < Parent->ControlCount(); ++I) {
        TControl *C = Parent->Controls(I);
        auto *Line = dynamic_cast<TZpScrollPageLine *>(C);
        if (Line && Line->Visible())
            Lines.push_back(Line);
        if (auto *W = dynamic_cast<TWinControl *>(C))
            CollectLines(W, Lines);
    }
}

// A line answers for itself and is not entered; other window controls are searched through. The
// first hit ends the search.
bool HoldsNotification(TWinControl *Parent, TZpNotificationType T)
{
    for (int I = 0; I < Parent->ControlCount(); ++I) {
        TControl *C = Parent->Controls(I);
        if (auto *Line = dynamic_cast<TZpScrollPageLine *>(C)) {
            if (Line->ContaintNotificationType(T))
                return true;
        } else if (auto *W = dynamic_cast<TWinControl *>(C)) {
            if (HoldsNotification(W, T))
                return true;
        }
    }
    return false;
}

} // namespace

const std::vector<TZpScrollPageLine *> &TZpScrollPage::ZpScrollPageLines()
{
    // The list is rebuilt on each call and returned by reference, so it holds only until the next
    // call. Copy it if anything in between may ask again.
    FZpScrollLines.clear();
    CollectLines(this, FZpScrollLines);
    return FZpScrollLines;
}

bool TZpScrollPage::ContaintNotificationType(TZpNotificationType NotificationType)
{
    return HoldsNotification(this, NotificationType);
}

TZpScrollPageState TZpScrollPage::CurrentPageState()
{
    TZpScrollPageState S = FPageState;
    // The automatic state takes the gravest finding: an invalid value or an error comes before a
    // warning, a warning before changed values.
    if (S == spsAuto) {
        if (!AreAllValuesValid(true, nullptr) || ContaintNotificationType(antError))
            S = spsFail;
        else if (ContaintNotificationType(antWarning))
            S = spsWarning;
        else if (!AreAllValuesEqualEnter(true, nullptr))
            S = spsChanged;
        else
            S = spsOk;
        // The event is asked only when the automatic check found nothing or when a fixed state is
        // set; it can't talk a found failure away.
        if (S != spsOk)
            return S;
    }
    if (OnGetState)
        OnGetState(this, S);
    return S;
}

// ---- membership and order

void TZpScrollPage::SetZpScrollPages(TZpScrollPages *Value)
{
    if (FZpScrollPages == Value)
        return;
    if (FZpScrollPages) {
        // The old stack is left completely, list and notification, before the pointer changes;
        // otherwise it would keep a page that belongs elsewhere.
        FZpScrollPages->Remove(this);
        RemoveFreeNotification(FZpScrollPages);
    }
    FZpScrollPages = Value;
    if (!Value) {
        SetParent(nullptr);
        return;
    }
    // This lets Notification clear the pointer if the stack is destroyed first. The page's window
    // goes into the scroll box, while its place in the order is kept by the stack.
    Value->FreeNotification(this);
    SetParent(Value->ScrollBox());
    Value->Add(this);
}

int TZpScrollPage::PageIndex() const
{
    return FZpScrollPages ? FZpScrollPages->IndexOf(const_cast<TZpScrollPage *>(this)) : -1;
}

void TZpScrollPage::SetPageIndex(int Value)
{
    // An index out of range is ignored, not moved to the nearest end: with three pages only 0 to 2
    // are taken.
    if (!FZpScrollPages || Value < 0 || Value > FZpScrollPages->PageCount() - 1)
        return;
    FZpScrollPages->Move(PageIndex(), Value);
    // The cached entries depend on the order of the pages, each one starting where the one before
    // ends, so they are dropped once the page has moved.
    FZpScrollPages->ResetPaintBuffers();
    FZpScrollPages->UpdatePagesLayout();
    NotifyChange(this);
}

void TZpScrollPage::ReadState(TComponent *ReaderParent, const std::function<void()> &Read)
{
    // The page's properties are read before it joins the stack, so the stack receives a page that
    // is already filled.
    if (Read)
        Read();
    if (auto *Stack = dynamic_cast<TZpScrollPages *>(ReaderParent))
        SetZpScrollPages(Stack);
}

void TZpScrollPage::Notification(TComponent *AComponent, TOperation Operation)
{
    TCustomZpPanelBoxStyleCtrl::Notification(AComponent, Operation);
    // The pointer is cleared without calling Remove, since the stack is already going away. The
    // destructor then sees no stack either.
    if (Operation == opRemove && AComponent == static_cast<TComponent *>(FZpScrollPages))
        FZpScrollPages = nullptr;
    if (Operation == opRemove && AComponent == static_cast<TComponent *>(FControl))
        FControl = nullptr;
}

void TZpScrollPage::Loaded()
{
    if (OnGetControl) {
        // The handler may supply a control through FControl. It becomes a child of the page at the
        // top, and the free notification makes Notification forget it when it is destroyed.
        OnGetControl(this, FControl);
        if (FControl) {
            FControl->FreeNotification(this);
            FControl->SetParent(this);
            FControl->SetAlign(alTop);
            FControl->SetVisible(true);
        }
    }
    TCustomZpPanelBoxStyleCtrl::Loaded();
    // This has to follow the inherited call, which ends the loading state; before that,
    // NotifyChange would return without doing anything.
    NotifyChange(this);
}

// ---- messages

void TZpScrollPage::Dispatch(TMessage &Message)
{
    if (Message.Msg == CM_DESIGNHITTEST) {
        // In the designer, a pressed left button is handed on as a release, so the help icon can
        // be used there. The casts to short keep negative coordinates negative.
        if (Message.WParam & MK_LBUTTON)
            MouseUp(mbLeft, TShiftState(), short(LOWORD(Message.LParam)), short(HIWORD(Message.LParam)));
        Message.Result = 0;
        return;
    }
    if (Message.Msg == CM_SHOWINGCHANGED) {
        TCustomZpPanelBoxStyleCtrl::Dispatch(Message);
        Realign();
        return;
    }
    TCustomZpPanelBoxStyleCtrl::Dispatch(Message);
}

void TZpScrollPage::CMVisibleChanged(TMessage &Message)
{
    TCustomZpPanelBoxStyleCtrl::CMVisibleChanged(Message);
    // Hiding or showing a page shifts all the pages and entries after it, so the stack is laid out
    // again along with the cache.
    if (FZpScrollPages && !IsDestroying()) {
        FZpScrollPages->ResetPaintBuffers();
        FZpScrollPages->UpdatePagesLayout();
    }
    NotifyChange(this);
}

void TZpScrollPage::CMTextChanged(TMessage &Message)
{
    TCustomZpPanelBoxStyleCtrl::CMTextChanged(Message);
    NotifyChange(this);
}

void TZpScrollPage::CMEnter(TMessage &Message)
{
    TCustomZpPanelBoxStyleCtrl::CMEnter(Message);
    // The navigator underlines the current page, which may be another one now that the focus has
    // moved.
    if (FZpScrollPages)
        FZpScrollPages->RefreshNavigator();
}

void TZpScrollPage::ChangeScale(int M, int D)
{
    TCustomZpPanelBoxStyleCtrl::ChangeScale(M, D);
    NotifyChange(this);
}

void TZpScrollPage::Resize()
{
    TCustomZpPanelBoxStyleCtrl::Resize();
    // Without the text objects the two updates below would use a null pointer, and a page being
    // destroyed needs no layout.
    if (IsDestroying() || !FHTMLDescription)
        return;
    UpdateDescription();
    UpdateHelpText();
}

// ---- focus and enabling

void TZpScrollPage::SetFocus()
{
    if (!Enabled())
        return;
    TCustomZpPanelBoxStyleCtrl::SetFocus();
    FocusFirstTabControl(this);
}

void TZpScrollPage::DisableChildren(TWinControl *Parent)
{
    for (int I = 0; I < Parent->ControlCount(); ++I) {
        TControl *C = Parent->Controls(I);
        // Children are handled before the control that holds them, and each control that was still
        // enabled goes on the list. One that is already disabled is not noted, so it will not be
        // enabled later.
        if (auto *W = dynamic_cast<TWinControl *>(C))
            DisableChildren(W);
        if (C->Enabled()) {
            FEnabledList.push_back(C);
            C->SetEnabled(false);
        }
    }
}

// Only what this page disabled comes back: controls disabled before stay so.
void TZpScrollPage::SetEnabled(bool Value)
{
    TCustomZpPanelBoxStyleCtrl::SetEnabled(Value);
    // The former state is remembered because updates may already be off when this is called; the
    // guard puts back that state instead of simply switching them on.
    const bool Updates = updatesEnabled();
    setUpdatesEnabled(false);
    struct TUnlock
    {
        QWidget *W;
        bool Updates;
        ~TUnlock() { W->setUpdatesEnabled(Updates); }
    } Unlock{this, Updates};
    if (Value) {
        // The list is moved out before the loop, so a handler that disables the page again fills a
        // fresh list and not the one being read. The clear is needed because a moved-from vector
        // has no guaranteed content.
        const std::vector<TControl *> List = std::move(FEnabledList);
        FEnabledList.clear();
        for (TControl *C : List)
            C->SetEnabled(true);
    } else {
        // Calling this twice in a row is harmless to the list: the second pass finds the controls
        // disabled and adds nothing.
        DisableChildren(this);
    }
}

// ---- painting

void TZpScrollPage::DrawBackground(TCanvas *Canvas)
{
    TRect R = ClientRect();
    R.Left += 5;
    R.Top += 5;
    R.Right -= 5;
    R.Bottom -= 5;
    Canvas->Pen()->SetStyle(psSolid);
    Canvas->Pen()->SetColor(Color());
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(Color());
    Canvas->Rectangle(R);
    // The frame is drawn after the fill, in the margin of 5 pixels that the rectangle above leaves
    // free on each side.
    DrawShadowedRect(Canvas, ClientRect());
}

void TZpScrollPage::PaintHeader(TCanvas *Canvas)
{
    TZpImageList *IL = GetCoreZpImageList(ilt24);
    if (ShowHeader()) {
        const TRect R = HeaderRect();
        DrawPageFramePart(Canvas, pfDivider, TRect(5, R.Bottom, ClientWidth() - 5, R.Bottom + 5));
        if (FZpScrollPages && IL && FImageIndex != -1)
            IL->DrawBetter(Canvas, R.Left + GetDPIpix(4), R.Top + (R.Height() - GetDPIpix(24) - 5) / 2, FImageIndex,
                true, false, false);
        TFont *F = Canvas->Font();
        F->SetStyle(TFontStyles{fsBold} | (FHeaderHoover ? TFontStyles{fsUnderline} : TFontStyles()));
        // A negative height sets the size of the characters themselves, without the internal
        // leading.
        F->SetHeight(-GetDPIpix(16));
        F->SetColor(FHeaderHoover ? clBlue : clWindowText);
        Canvas->Brush()->SetStyle(bsClear);
        const int TH = Canvas->TextHeight(Caption());
        // The caption starts 32 pixels in, past the place of the icon, which covers 4 to 28 at
        // plain scale. It keeps this indent on pages without an icon as well.
        Canvas->TextOut(R.Left + GetDPIpix(32), R.Top + (R.Height() - TH - 5) / 2, Caption());
        // The bold header font would otherwise remain on the canvas for whatever is painted next.
        GetDPIInfo()->SetFontToCoreFont(F);
    }
    // The icon appears whenever there is a help text, even a folded one, because clicking it is
    // the way to unfold the text.
    if (!FHelpText.isEmpty() && IL) {
        const TRect I = HelpTextIconRect();
        IL->DrawBetter(Canvas, I.Left, I.Top, cHelpIconIndex, true, FHelpTextIconHoover, false);
    }
}

void TZpScrollPage::PaintDescription(TCanvas *Canvas)
{
    if (!FShowDescription || FDescription.isEmpty())
        return;
    QString URL;
    FHTMLDescription->Paint(Canvas, true, clDefault, clDefault, clDefault, clDefault, shmNone, nullptr,
        OriginalScreenToClient(GetMouseCursorPosOnScreen()), URL);
}

void TZpScrollPage::PaintHelpText(TCanvas *Canvas, QString &URL)
{
    URL.clear();
    if (!FShowHelpText || FHelpText.isEmpty())
        return;
    // The box is drawn a little larger than the text, by 5 pixels at the sides and 2 above and
    // below at plain scale. This touches only the local copy of the rect.
    TRect R = FHTMLHelpText->PaintRect();
    R.Left -= GetDPIpix(5);
    R.Right += GetDPIpix(5);
    R.Top -= GetDPIpix(2);
    R.Bottom += GetDPIpix(2);
    Canvas->Pen()->SetStyle(psSolid);
    Canvas->Pen()->SetColor(cHelpBoxPen);
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(cHelpBoxBrush);
    Canvas->Rectangle(R);
    // With the solid brush still set, the text could be drawn on filled blocks; clear lets the box
    // show through.
    Canvas->Brush()->SetStyle(bsClear);
    FHTMLHelpText->Paint(Canvas, true, clDefault, clDefault, clDefault, clDefault, shmNone, nullptr,
        OriginalScreenToClient(GetMouseCursorPosOnScreen()), URL);
}

void TZpScrollPage::PaintDesignGraphics(TCanvas *Canvas)
{
    Canvas->Pen()->SetStyle(psDot);
    Canvas->Pen()->SetColor(clGray);
    Canvas->MoveTo(0, Height() - 1);
    Canvas->LineTo(Width(), Height() - 1);
    // A page whose Visible is off but which is painted all the same gets a red diagonal across its
    // header.
    if (!Visible()) {
        const TRect H = HeaderRect();
        Canvas->Pen()->SetStyle(psSolid);
        Canvas->Pen()->SetColor(clRed);
        Canvas->MoveTo(H.Left + GetDPIpix(5), H.Bottom - GetDPIpix(5));
        Canvas->LineTo(H.Right - GetDPIpix(10), H.Top + GetDPIpix(5));
    }
}

// Straight onto the window's canvas: the window system buffers every paint of a window already,
// so a bitmap of our own would only be copied once more.
void TZpScrollPage::Paint()
{
    const int W = ClientWidth(), H = ClientHeight();
    if (W <= 0 || H <= 0)
        return;
    TCanvas *C = Canvas();
    // The frame's shadow fades into what the page lies on.
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Parent() ? Parent()->Color() : clWindow);
    C->FillRect(TRect(0, 0, W, H));
    GetDPIInfo()->SetFontToCoreFont(C->Font());
    // The parts are painted from back to front: background and frame, header, texts, then the
    // marks on top.
    DrawBackground(C);
    PaintHeader(C);
    PaintDescription(C);
    QString URL;
    PaintHelpText(C, URL);
    PaintDesignGraphics(C);
    // For a page that can be resized, this solid line is drawn last and covers the dotted one at
    // the same height.
    if (FSizable) {
        C->Pen()->SetStyle(psSolid);
        C->Pen()->SetColor(clSilver);
        C->MoveTo(1, H - 1);
        C->LineTo(W - 1, H - 1);
    }
}

// ---- mouse

void TZpScrollPage::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomZpPanelBoxStyleCtrl::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft) {
        // The grip is the lowest strip of the page: with a client height of 200 at plain scale, Y
        // from 196 on starts sizing.
        FSizing = FSizable && Y > ClientHeight() - GetDPIpix(5);
        QString URL;
        // A link is followed on the press, not on the release. Both the flag and the text are
        // checked because a folded text keeps its old anchors.
        if (FShowHelpText && !FHelpText.isEmpty() && PageContainsPoint(HelpTextRect(), X, Y) &&
            FHTMLHelpText->IsAnchor(TPoint(X, Y), URL) && !URL.isEmpty())
            GetZpCore()->ExecuteAnchor(this, URL);
    } else if (Button == mbRight) {
        SetCursor(crHandPoint);
        // The position is taken on the screen, since scrolling moves the page under the mouse and
        // client coordinates would shift with it.
        FmY = GetMouseCursorPosOnScreen().Y;
        FHandMoving = true;
    }
}

void TZpScrollPage::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomZpPanelBoxStyleCtrl::MouseMove(Shift, X, Y);
    const TRect IconR = HelpTextIconRect();
    if (FSizing) {
        // Y counts from the top of the page, so it is directly the new height that puts the lower
        // edge under the mouse.
        SetHeight(Y);
        Invalidate();
        return;
    }
    // The right button alone is enough to scroll, while the middle one only carries on a movement
    // that a right press has begun.
    if ((Shift.Contains(ssRight) || (Shift.Contains(ssMiddle) && FHandMoving)) && FZpScrollPages) {
        const int ScreenY = GetMouseCursorPosOnScreen().Y;
        TZpControlScrollBar *Bar = FZpScrollPages->ScrollBox()->VertScrollBar();
        // The content follows the mouse: from 300 up to 290 the position grows by 10. FmY is then
        // renewed, so each move adds only its own step.
        Bar->SetPosition(FmY + Bar->Position() - ScreenY);
        FmY = ScreenY;
        FHeaderHoover = false;
        return;
    }
    const bool IconHoover = !FHelpText.isEmpty() && PageStrictlyInside(IconR, X, Y);
    // The icon lies within the header, so it takes precedence and the two are never highlighted
    // together.
    const bool HeaderHoover = !IconHoover && PageStrictlyInside(HeaderRect(), X, Y);
    if (IconHoover || HeaderHoover)
        SetCursor(crHandPoint);
    else if (FSizable && Y > ClientHeight() - GetDPIpix(5))
        SetCursor(crSizeNS);
    else
        SetCursor(crDefault);
    // Only a change of either flag repaints the page; plain movement inside the same area does
    // not.
    if (IconHoover != FHelpTextIconHoover || HeaderHoover != FHeaderHoover) {
        FHelpTextIconHoover = IconHoover;
        FHeaderHoover = HeaderHoover;
        Invalidate();
    }
    if (FShowHelpText && !FHelpText.isEmpty() && PageContainsPoint(HelpTextRect(), X, Y)) {
        QString URL;
        // Over the help text this overrides the cursor chosen above: the hand appears on a link
        // only.
        SetCursor(FHTMLHelpText->IsAnchor(TPoint(X, Y), URL) && !URL.isEmpty() ? crHandPoint : crDefault);
    }
}

void TZpScrollPage::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomZpPanelBoxStyleCtrl::MouseUp(Button, Shift, X, Y);
    if (Button == mbLeft) {
        FSizing = false;
        FmY = GetMouseCursorPosOnScreen().Y;
        // The click toggles the text through its setter, which stores the flag and lays the page
        // out again.
        if (!FHelpText.isEmpty() && PageStrictlyInside(HelpTextIconRect(), X, Y))
            SetShowHelpText(!FShowHelpText);
        // The flag from the last mouse move decides, not a new hit test. As it is off over the
        // icon, folding the help text does not scroll as well.
        if (FHeaderHoover && FZpScrollPages)
            FZpScrollPages->ScrollToPage(this);
    } else {
        // Releasing any button other than the left ends the scrolling by hand.
        FHandMoving = false;
    }
    SetCursor(crDefault);
}

void TZpScrollPage::DoMouseLeave()
{
    TCustomZpPanelBoxStyleCtrl::DoMouseLeave();
    if (FHeaderHoover) {
        FHeaderHoover = false;
        Invalidate();
    }
}

// A frame paint with nothing to draw skips the frame's bitmap (a page repaints at every scroll step).
void TZpScrollPage::WndProc(TMessage &Message)
{
    // The shortcut is the same as the navigator's: the message goes to TWinControl directly, past
    // the panel class that would prepare the frame.
    if (Message.Msg == WM_NCPAINT && ScrollPagesFramePaintEmpty(this))
        TWinControl::WndProc(Message);
    else
        TCustomZpPanelBoxStyleCtrl::WndProc(Message);
}
