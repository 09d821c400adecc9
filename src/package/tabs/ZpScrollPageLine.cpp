// One row of a page: the description above its controls, the notifications below them, the
// background in the colour of the most serious notification, and the links in both.
#include "package/tabs/ZpScrollPages.h"

#include "package/richtext/HxHTMLText.h"
#include "package/visual/ZpCoreInterfaceFramework.h"
#include "package/visual/ZpImageList.h"

#include <cmath>

namespace {

// These colours serve both GetNotificationColor, for one item, and GetColor, for the whole line.
// Change one here and both follow. cColorNone is the background of a line without notifications.
constexpr TColor cColorInfo = TColor(0xFFF9E8);
constexpr TColor cColorWarning = TColor(0xE8FFFF);
constexpr TColor cColorError = TColor(0xE8E8FF);
constexpr TColor cColorNone = TColor(0xF0F0F0);

// The core font of the line's DPI for a text object, in black.
void SetLineTextFont(THTMLTextString *Text, TZpScrollPageLine *Line)
{
    QString Name;
    int Height = 0;
    Line->GetDPIInfo()->GetCoreFontNameAndHeight(Name, Height);
    Text->SetInitFontName(Name);
    Text->SetInitFontHeight(Height);
    Text->SetInitFontColor(clBlack);
}

} // namespace

// ---- notification items

TZpNotificationItem::TZpNotificationItem(TCollection *Collection) : TZpCollectionItem(Collection)
{
    // Without DPI info NewScrollPagesText leaves the font unset. CalculateTextHeight sets it from
    // the line before it measures.
    FHTMLText = NewScrollPagesText(nullptr, nullptr);
}

TZpNotificationItem::~TZpNotificationItem() = default;

// The plain fields are written directly, without a repaint for each; the NotifyChange at the end
// covers them together.
void TZpNotificationItem::Assign(TPersistent *Source)
{
    auto *S = dynamic_cast<TZpNotificationItem *>(Source);
    if (!S) {
        TZpCollectionItem::Assign(Source);
        return;
    }
    FColor = S->FColor;
    FNotificationType = S->FNotificationType;
    FCustomImageIndex = S->FCustomImageIndex;
    // Clearing first makes SetText see a difference for a non-empty text, so the height is
    // measured again even if both items already held the same words.
    FText.clear();
    SetText(S->FText);
    NotifyChange(this);
}

// Null when the item is not in a TZpNotifications collection; callers must test for it.
TZpScrollPageLine *TZpNotificationItem::Line() const
{
    auto *C = dynamic_cast<TZpNotifications *>(Collection());
    return C ? C->Panel() : nullptr;
}

void TZpNotificationItem::SetText(const QString &Value)
{
    if (FText == Value)
        return;
    // Text and height are stored before the collection is told, because that call ends in the
    // line's NotifyChange, which lays out the whole line from the new text.
    FText = Value;
    FHeight = CalculateTextHeight();
    if (auto *C = dynamic_cast<TZpNotifications *>(Collection()))
        C->NotifyChange(this);
}

void TZpNotificationItem::SetColor(TColor Value)
{
    if (ScrollPagesStore(FColor, Value))
        NotifyChange(this);
}

void TZpNotificationItem::SetNotificationType(TZpNotificationType Value)
{
    if (ScrollPagesStore(FNotificationType, Value))
        NotifyChange(this);
}

void TZpNotificationItem::SetCustomImageIndex(TZpImageIndex Value)
{
    if (ScrollPagesStore(FCustomImageIndex, Value))
        NotifyChange(this);
}

// Colour, type and image do not alter the height of the text, so a repaint is enough. SetText goes
// through the collection instead and gets a new layout.
void TZpNotificationItem::NotifyChange(TObject *)
{
    if (TZpScrollPageLine *L = Line())
        L->Invalidate();
}

TColor TZpNotificationItem::GetNotificationColor() const
{
    switch (FNotificationType) {
    case antInfo: return cColorInfo;
    case antWarning: return cColorWarning;
    case antError: return cColorError;
    default: return FColor;
    }
}

TZpImageIndex TZpNotificationItem::NotificationImageIndex() const
{
    switch (FNotificationType) {
    case antInfo: return 365;
    case antWarning: return 60;
    case antError: return 3;
    // Each negative custom index becomes -1, for which Paint draws no icon.
    default: return FCustomImageIndex < 0 ? -1 : FCustomImageIndex;
    }
}

// Items stack from the top of the line's bottom padding downwards, each text 5 below its top.
int TZpNotificationItem::CalculateTextHeight()
{
    // Besides measuring, this leaves font, rectangle and value in FHTMLText, which Paint and
    // IsAnchor then use. It needs a line; without one the height is 0.
    TZpScrollPageLine *P = Line();
    if (!P)
        return 0;
    int T = P->Height() - P->Padding()->Bottom();
    for (int I = 0; I < Index(); ++I)
        T += static_cast<TZpNotificationItem *>(Collection()->Items(I))->Height();
    SetLineTextFont(FHTMLText.get(), P);
    // The bottom edge at T + 1024 is just room to measure in; the result comes from NeededRect.
    FHTMLText->SetRect(TRect(P->ScaledLeftSpace(), T + P->GetDPIpix(5), P->ClientWidth(), T + 1024));
    FHTMLText->SetValue(FText);
    const TRect N = FHTMLText->NeededRect();
    return N.Bottom + P->GetDPIpix(3) - N.Top;
}

void TZpNotificationItem::Paint(TCanvas *Canvas)
{
    TZpScrollPageLine *P = Line();
    if (!P)
        return;
    // Measured again at each paint, because the top of the item depends on the line's height, its
    // padding and the items before it, which may have changed since the last layout.
    FHeight = CalculateTextHeight();
    QString URL;
    FHTMLText->Paint(Canvas, true, clDefault, clDefault, clDefault, clDefault, shmNone, nullptr,
        P->OriginalScreenToClient(GetMouseCursorPosOnScreen()), URL);
    TZpImageList *IL = P->GetCoreZpImageList(ilt16);
    const TZpImageIndex Index = NotificationImageIndex();
    if (IL && Index >= 0) {
        const TRect R = FHTMLText->PaintRect();
        // The icon goes to the left of the text: with the text at 40 and an icon size of 16 it
        // starts at 40 - 16 - 4 = 20. The left space of the line has to leave that room.
        IL->DrawBetter(Canvas, R.Left - P->GetDPIInfo()->GetDPIpxForImageListType(ilt16) - 4, R.Top, Index, true,
            false, false);
    }
}

bool TZpNotificationItem::IsAnchor(TPoint Point, QString &URL)
{
    // The hit test uses the rectangle of the last measurement. An anchor with an empty URL does
    // not count as a link.
    return FHTMLText->IsAnchor(Point, URL) && !URL.isEmpty();
}

// ---- the collection

TZpNotifications::TZpNotifications(TZpScrollPageLine *Owner)
    : TOwnedCollection(Owner, [](TCollection *C) -> TCollectionItem * { return new TZpNotificationItem(C); }),
      FLine(Owner)
{
}

TZpNotificationItem *TZpNotifications::Add()
{
    // The cast holds because the function given to the constructor creates TZpNotificationItem
    // objects.
    auto *Item = static_cast<TZpNotificationItem *>(TOwnedCollection::Add());
    NotifyChange(this);
    return Item;
}

TZpNotificationItem *TZpNotifications::GetItem(int Index) const
{
    return static_cast<TZpNotificationItem *>(Items(Index));
}

void TZpNotifications::SetItem(int Index, TZpNotificationItem *Value)
{
    GetItem(Index)->Assign(Value);
}

bool TZpNotifications::ContaintNotificationType(TZpNotificationType T) const
{
    for (int I = 0; I < Count(); ++I)
        if (GetItem(I)->NotificationType() == T)
            return true;
    return false;
}

TColor TZpNotifications::GetColor() const
{
    // The order of the tests is the order of severity, not of the items: an info followed by an
    // error gives the error colour. With none of the three types present, the first item's own
    // colour decides.
    if (ContaintNotificationType(antError))
        return cColorError;
    if (ContaintNotificationType(antWarning))
        return cColorWarning;
    if (ContaintNotificationType(antInfo))
        return cColorInfo;
    if (Count() == 0)
        return cColorNone;
    return GetItem(0)->Color();
}

void TZpNotifications::NotifyChange(TObject *Sender)
{
    if (FLine)
        FLine->NotifyChange(Sender);
}

bool TZpNotifications::IsAnchor(TPoint Point, QString &URL) const
{
    for (int I = 0; I < Count(); ++I)
        if (GetItem(I)->IsAnchor(Point, URL))
            return true;
    return false;
}

// ---- the line

TZpScrollPageLine::TZpScrollPageLine(TComponent *AOwner) : TCustomZpPanelBoxStyleCtrl(AOwner)
{
    FHTMLDescription = NewScrollPagesText(this, GetDPIInfo());
    SetAlign(alTop);
    SetAutoSize(true);
    const int P5 = GetDPIpix(5);
    Padding()->SetMargins(P5, P5, P5, P5);
    // NotifyChange returns while FNotifications is null, so a resize caused by the setters above
    // does no layout yet.
    FNotifications = std::make_unique<TZpNotifications>(this);
}

TZpScrollPageLine::~TZpScrollPageLine()
{
    // Marks the line as being destroyed before its members go, so that a late NotifyChange returns
    // instead of using them.
    Destroying();
    FHTMLDescription.reset();
    FNotifications.reset();
}

void TZpScrollPageLine::SetDescription(const QString &Value)
{
    if (ScrollPagesStore(FDescription, Value))
        NotifyChange(this);
}

void TZpScrollPageLine::SetLeftSpace(int Value)
{
    if (ScrollPagesStore(FLeftSpace, Value))
        NotifyChange(this);
}

void TZpScrollPageLine::SetShowInNavigator(bool Value)
{
    if (ScrollPagesStore(FShowInNavigator, Value))
        NotifyChange(this);
}

int TZpScrollPageLine::ScaledLeftSpace()
{
    // FLeftSpace itself stays unscaled. A value of 40 at a factor of 1.25 gives 50, and halves
    // round away from zero.
    return int(std::lround(FLeftSpace * GetDPIInfo()->GetDPIResize()));
}

// Climbs the parents, so the line may sit inside other containers on the page. Null when no page
// is above it.
TZpScrollPage *TZpScrollPageLine::GetZpScrollPage() const
{
    for (TWinControl *C = Parent(); C; C = C->Parent())
        if (auto *Page = dynamic_cast<TZpScrollPage *>(C))
            return Page;
    return nullptr;
}

bool TZpScrollPageLine::ShowDescription() const
{
    TZpScrollPage *Page = GetZpScrollPage();
    // A line outside a page has no help text switch to obey and shows its description.
    return Page ? Page->ShowHelpText() : true;
}

bool TZpScrollPageLine::ContaintNotificationType(TZpNotificationType NotificationType) const
{
    return FNotifications && FNotifications->ContaintNotificationType(NotificationType);
}

void TZpScrollPageLine::ClearNotifications()
{
    FNotifications->Clear();
    NotifyChange(this);
}

// The result becomes the top padding in NotifyChange, which keeps the line's controls below the
// text. At a scale of 1, a text 30 high gives 40: 5 above it, where the rectangle starts, and 5
// below.
int TZpScrollPageLine::CalculateDescriptionHeight()
{
    SetLineTextFont(FHTMLDescription.get(), this);
    FHTMLDescription->SetRect(TRect(ScaledLeftSpace(), GetDPIpix(5), ClientWidth() - GetDPIpix(5), 1024));
    FHTMLDescription->SetValue(FDescription);
    const TRect N = FHTMLDescription->NeededRect();
    return N.Bottom + GetDPIpix(10) - N.Top;
}

void TZpScrollPageLine::NotifyChange(TObject *)
{
    // Changes made during loading are not lost: Loaded calls this again once the properties are
    // in.
    if (ComponentState().Contains(csLoading) || IsDestroying() || !FNotifications)
        return;
    TZpScrollPage *Page = GetZpScrollPage();
    TZpScrollPages *Stack = Page ? Page->ZpScrollPages() : nullptr;
    // Stored before the layout, so that a Resize caused by the steps below, at the same width,
    // does not start another one.
    FLaidOutWidth = ClientWidth();
    {
        // Constraint and padding changes are held back to be aligned together. The destructor of
        // TEnable switches alignment on again at the end of the block, also when an exception
        // leaves it.
        DisableAlign();
        struct TEnable
        {
            TWinControl *Line;
            ~TEnable() { Line->EnableAlign(); }
        } Enable{this};
        if (Stack)
            Constraints()->SetMaxWidth(Stack->MaxPageWidth());
        const int P5 = GetDPIpix(5);
        const int Top = !FDescription.isEmpty() && ShowDescription() ? CalculateDescriptionHeight() : P5;
        // With items of 18 and 20 at a scale of 1, H grows from 5 to 43 and the bottom padding
        // becomes 48. Without items it is 10.
        int H = P5;
        for (int I = 0; I < FNotifications->Count(); ++I) {
            TZpNotificationItem *Item = FNotifications->GetItem(I);
            Item->SetHeight(Item->CalculateTextHeight());
            H += Item->Height();
        }
        TPadding *Pad = Padding();
        // Unchanged margins are not set again, which spares a needless realignment.
        if (Pad->Top() != Top || Pad->Bottom() != H + P5)
            Pad->SetMargins(Pad->Left(), Top, Pad->Right(), H + P5);
    }
    Invalidate();
    if (Stack) {
        Stack->ResetPaintBuffers();
        Stack->Navigator()->Repaint();
    }
}

void TZpScrollPageLine::Paint()
{
    // The colour is taken from the notifications at paint time, so a changed type needs no more
    // than an Invalidate. Pen and brush share it, so the rectangle shows no outline.
    SetColor(FNotifications->GetColor());
    TCanvas *C = Canvas();
    C->Pen()->SetStyle(psSolid);
    C->Pen()->SetColor(Color());
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Color());
    C->Rectangle(ClientRect());
    C->Brush()->SetStyle(bsClear);
    const TPoint Mouse = OriginalScreenToClient(GetMouseCursorPosOnScreen());
    if (!FDescription.isEmpty() && ShowDescription()) {
        const int H = CalculateDescriptionHeight();
        // CalculateDescriptionHeight leaves a rectangle reaching down to 1024; this one fits the
        // measured text before it is painted.
        FHTMLDescription->SetRect(
            TRect(ScaledLeftSpace(), GetDPIpix(5), ClientWidth() - GetDPIpix(5), GetDPIpix(5) + H));
        QString URL;
        FHTMLDescription->Paint(C, true, clDefault, clDefault, clDefault, clDefault, shmNone, nullptr, Mouse, URL);
    }
    for (int I = 0; I < FNotifications->Count(); ++I)
        FNotifications->GetItem(I)->Paint(C);
}

void TZpScrollPageLine::SetFocus()
{
    if (!Enabled())
        return;
    TCustomZpPanelBoxStyleCtrl::SetFocus();
    // The line takes the focus first, then hands it to its first usable control. If there is none,
    // the focus stays where the call above put it.
    FocusFirstTabControl(this);
}

void TZpScrollPageLine::Loaded()
{
    // The inherited call must come first: it ends the loading state, in which NotifyChange does
    // nothing.
    TCustomZpPanelBoxStyleCtrl::Loaded();
    NotifyChange(this);
}

void TZpScrollPageLine::Resize()
{
    TCustomZpPanelBoxStyleCtrl::Resize();
    // Auto-sizing alters the height after each layout, but only the width changes how the text
    // wraps. Without this test the layout would answer its own height changes.
    if (ClientWidth() != FLaidOutWidth)
        NotifyChange(this);
}

bool TZpScrollPageLine::CanAutoSize(int &NewWidth, int &NewHeight)
{
    if (!TCustomZpPanelBoxStyleCtrl::CanAutoSize(NewWidth, NewHeight))
        return false;
    // For these alignments the parent sets the width, so auto-sizing may change just the height.
    if (Align() == alTop || Align() == alBottom || Align() == alClient)
        NewWidth = Width();
    return true;
}

void TZpScrollPageLine::CMVisibleChanged(TMessage &Message)
{
    TCustomZpPanelBoxStyleCtrl::CMVisibleChanged(Message);
    NotifyChange(this);
}

void TZpScrollPageLine::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomZpPanelBoxStyleCtrl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft)
        return;
    QString URL;
    if (!FDescription.isEmpty() && ShowDescription() && FHTMLDescription->IsAnchor(TPoint(X, Y), URL) &&
        !URL.isEmpty())
        GetZpCore()->ExecuteAnchor(this, URL);
    // The description's test may have written to URL, so the notifications start with an empty
    // one.
    URL.clear();
    if (FNotifications->IsAnchor(TPoint(X, Y), URL))
        GetZpCore()->ExecuteAnchor(this, URL);
}

void TZpScrollPageLine::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomZpPanelBoxStyleCtrl::MouseMove(Shift, X, Y);
    QString URL;
    if (!FDescription.isEmpty() && ShowDescription())
        SetCursor(FHTMLDescription->IsAnchor(TPoint(X, Y), URL) && !URL.isEmpty() ? crHandPoint : crDefault);
    if (Cursor() == crDefault) {
        URL.clear();
        SetCursor(FNotifications->IsAnchor(TPoint(X, Y), URL) ? crHandPoint : crDefault);
    }
}

// A frame paint with nothing to draw skips the frame's bitmap (a page repaints at every scroll step).
void TZpScrollPageLine::WndProc(TMessage &Message)
{
    if (Message.Msg == WM_NCPAINT && ScrollPagesFramePaintEmpty(this))
        TWinControl::WndProc(Message);
    else
        TCustomZpPanelBoxStyleCtrl::WndProc(Message);
}
