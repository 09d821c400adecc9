/*
 * Draws a scrollable list of button and heading entries on a panel and turns mouse input and
 * selection steps into click, hint and popup menu events. Each entry keeps a bitmap of itself,
 * which also fixes its height; the panel stacks those heights from minus the scroll position, and
 * painting and hit testing both walk that same stack. Selection and hot highlight are indices into
 * the list, with -1 for none, and they are mirrored as flags on the entries. A press starts drag
 * tracking, which either scrolls the list or ends as a click on release. Painting also sets the
 * scroll limit that dragging is clamped to, so the limit follows the content only after a repaint.
 */
#include "package/lists/ZpSearchPanel.h"

#include "package/visual/ZpCoreInterfaceFramework.h"
#include "package/visual/ZpGraphics.h"
#include "package/visual/ZpGraphicsTextRect.h"
#include "package/visual/ZpImageList.h"
#include "package/visual/ZpMenu.h"
#include "platform/Graphics.h"
#include "platform/Menus.h"
#include "platform/Messages.h"
#include "platform/StringList.h"

#include <algorithm>

// ---- TZpSearchItem

TZpSearchItem::TZpSearchItem(TCustomZpSearchPanel *Parent)
    : FSearchPanelMargin(Parent->SearchPanelMargin()), FParentSearchPanel(Parent),
      FBMP(std::make_unique<TBitmap>()), FLinkList(std::make_unique<TStringList>())
{
}

TZpSearchItem::~TZpSearchItem() = default;

// The first change of the name also creates the popup menu, and the existence of that menu is what
// gives the entry its popup zone in RefreshBMP and GetItemPartAt. Setting an equal name returns
// before that, and a later change keeps the existing menu with its entries.
void TZpSearchItem::SetQueryName(const QString &Value)
{
    if (Value == FQueryName)
        return;
    FQueryName = Value;
    if (!FPopUpMenu)
        FPopUpMenu = std::make_unique<TZpPopupMenu>(nullptr);
    RefreshBMP();
}

void TZpSearchItem::SetItemWidth(int Value)
{
    FItemWidth = Value;
    RefreshBMP();
}

void TZpSearchItem::SetSelected(bool Value)
{
    if (FSelected == Value)
        return;
    FSelected = Value;
    RefreshBMP();
}

void TZpSearchItem::SetHot(bool Value)
{
    if (FHot == Value)
        return;
    FHot = Value;
    RefreshBMP();
}

// The link is kept in FLinkList and the menu entry carries only its index there as the tag, so
// equal captions or links stay distinguishable. Callers must have checked that FPopUpMenu exists.
// The menu is the owner of the new entry.
TMenuItem *TZpSearchItem::NewMenuEntry(const QString &Text, const QString &Link, int ImageIndex)
{
    auto *Item = new TMenuItem(FPopUpMenu.get());
    Item->SetCaption(Text);
    Item->SetImageIndex(ImageIndex);
    Item->OnClick = [this](TObject *Sender) { OnPopUpClick(Sender); };
    Item->SetTag(FLinkList->Add(Link));
    return Item;
}

// Gives nullptr as long as no query name has created the menu; otherwise the entry goes to the top
// level.
TMenuItem *TZpSearchItem::AddPopUpItem(const QString &Text, const QString &Link, int ImageIndex)
{
    if (!FPopUpMenu)
        return nullptr;
    TMenuItem *Item = NewMenuEntry(Text, Link, ImageIndex);
    FPopUpMenu->Items()->Add(Item);
    return Item;
}

// Adds an entry one level down. The parent is the first top-level entry whose caption equals
// ParentItem, compared exactly; when there is none it is created with the same image as the child.
// Nested parents are not searched.
TMenuItem *TZpSearchItem::AddPopUpItem(const QString &ParentItem, const QString &Text, const QString &Link,
    int ImageIndex)
{
    if (!FPopUpMenu)
        return nullptr;
    TMenuItem *Root = FPopUpMenu->Items();
    TMenuItem *Parent = nullptr;
    for (int i = 0; i < Root->Count() && !Parent; ++i)
        if (Root->Items(i)->Caption() == ParentItem)
            Parent = Root->Items(i);
    if (!Parent)
        Parent = FPopUpMenu->ItemFastAdd(ParentItem, ImageIndex);
    TMenuItem *Item = NewMenuEntry(Text, Link, ImageIndex);
    Parent->Add(Item);
    return Item;
}

void TZpSearchItem::OnPopUpClick(TObject *Sender)
{
    auto *Item = dynamic_cast<TMenuItem *>(Sender);
    if (!Item || !FParentSearchPanel->OnClickItem)
        return;
    // The tag is the position NewMenuEntry got from FLinkList; the range check keeps an entry with
    // any other tag from indexing outside the list.
    const std::intptr_t Tag = Item->Tag();
    if (Tag >= 0 && Tag < FLinkList->Count())
        FParentSearchPanel->OnClickItem(FParentSearchPanel, this, FLinkList->Strings(int(Tag)));
}

// Measures the text first, because the bitmap's height depends on it, then draws background,
// highlight, icon, popup strip and text in that order. Anything that changes the look has to end
// up here, and the height it stores is what the panel uses for layout.
void TZpSearchItem::RefreshBMP()
{
    TCustomZpSearchPanel *P = FParentSearchPanel;
    TCanvas *PC = P->Canvas();
    const int M = FSearchPanelMargin;
    TZpImageList *IL = P->GetCoreZpImageList(ilt16);
    const int IconW = IL ? IL->Width() : P->IconSize();

    const QString Markup = FSearchItemType == sitGroup
                               ? QStringLiteral("<font size=4><b>") + FText + QStringLiteral("</b></font>")
                               : FText;
    // Room is left for one icon and three margins: a panel 200 wide with 16 pixel icons and a
    // margin of 4 measures the text at 172. The lower bound of 1 keeps the rectangle valid on a
    // very narrow panel.
    TRect Measure(0, 0, std::max(1, P->Width() - IconW - 3 * M), 100);
    TCanvas *C = FBMP->Canvas();
    C->Font()->Assign(PC->Font());
    TextRect(P, C, Measure, Markup, TTextFormat{tfCalcRect, tfExpandTabs, tfLeft}, true);
    // The measured text height plus a margin above and below, so 15 pixels of text with a margin
    // of 4 make an entry of 23.
    FItemHeight = Measure.Height() + 2 * M;
    FBMP->SetSize(std::max(1, FItemWidth), std::max(1, FItemHeight));
    C = FBMP->Canvas();
    C->Font()->Assign(PC->Font());

    const TRect All(0, 0, FItemWidth, FItemHeight);
    TColor Back = P->Color();
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Back);
    C->FillRect(All);
    // Without an image list the entry stays a plain background, but its height is already set, so
    // the layout still holds.
    if (!IL)
        return;
    // Hot wins over selected when both flags are set. Back is kept because the separator shades
    // below are derived from it.
    if (FHot || FSelected) {
        Back = FHot ? TCustomZpSearchPanel::HotColor : TCustomZpSearchPanel::SelectedColor;
        PaintBoxAsButton(C, All, Back, 0);
        C->Font()->SetColor(clBlack);
    }
    TRect R(M, M, FItemWidth - M, FItemHeight - M);
    if (FSearchItemType == sitButton && FImageIndex >= 0) {
        IL->DrawBetter(C, R.Left, R.Top + (R.Height() - IL->Height()) / 2, FImageIndex, true, false, false);
        R.Left += IL->Width() + M;
    }
    // Cuts the popup zone off the right end before the text is drawn, so a long text ends in an
    // ellipsis instead of running under the icon. The three one-pixel lines, light, dark, light,
    // form a groove between the two zones.
    if (FPopUpMenu) {
        R.Right -= IL->Width() + M;
        const TColor Light = ColorLight(Back, 20), Dark = ColorDark(Back, 20);
        for (int i = 1; i <= 3; ++i) {
            C->Pen()->SetColor(i == 2 ? Dark : Light);
            C->MoveTo(R.Right + i, R.Top);
            C->LineTo(R.Right + i, R.Bottom);
        }
        IL->DrawBetter(C, R.Right + M, R.Top + (R.Height() - IL->Height()) / 2, TCustomZpSearchPanel::PopUpIcon,
            true, false, false);
    }
    // A clear brush lets the text sit on the highlight without a filled box behind it; the solid
    // style is restored afterwards.
    C->Brush()->SetStyle(bsClear);
    TextRect(P, C, R, Markup, TTextFormat{tfEndEllipsis, tfExpandTabs, tfLeft}, true);
    C->Brush()->SetStyle(bsSolid);
}

void TZpSearchItem::Paint(TCanvas *Canvas, const TRect &ClipRect)
{
    Canvas->CopyRect(ClipRect, FBMP->Canvas(), TRect(0, 0, ClipRect.Width(), ClipRect.Height()));
}

// ---- TCustomZpSearchPanel

TCustomZpSearchPanel::TCustomZpSearchPanel(TComponent *AOwner) : TCustomZpPanelStyleCtrl(AOwner)
{
    // Capturing the mouse keeps move and release messages coming when a drag leaves the panel.
    SetControlStyle(ControlStyle() | TControlStyle{csCaptureMouse});
    SetCaption(QString());
    SetHTMLEnabledForHint(hhemHtml);
    SetBevelOuter(bvRaised);
    SetBevelKind(bkFlat);
    FSearchPanelMargin = GetDPIpix(4);
    SetBorderWidth(GetDPIpix(4));
    FMouseDynamic.OnFollow = [this] { FollowMouse(); };
}

TCustomZpSearchPanel::~TCustomZpSearchPanel()
{
    // Stopped before the entries go, so that no follow callback reaches a panel being torn down.
    FMouseDynamic.Stop();
    FSearchList.clear();
}

int TCustomZpSearchPanel::IconSize()
{
    return GetDPIpix(16);
}

// Border plus bevel, the bevel counting only when there is one: a border of 4 and a bevel of 1
// give 5, and ItemAreaWidth takes that off both sides, leaving 190 of 200.
int TCustomZpSearchPanel::ItemAreaLeft() const
{
    return BorderWidth() + (BevelKind() != bkNone ? BevelWidth() : 0);
}

int TCustomZpSearchPanel::ItemAreaWidth() const
{
    return Width() - 2 * ItemAreaLeft();
}

// The base of the other overloads, which add their properties to the entry it returns the index
// of. The width is set last because that setter renders the bitmap, by which time text, image and
// type are in place.
int TCustomZpSearchPanel::AddItemButton(const QString &Text, int ImageIndex)
{
    auto Item = std::make_unique<TZpSearchItem>(this);
    Item->SetText(Text);
    Item->SetImageIndex(ImageIndex);
    Item->SetSearchItemType(sitButton);
    Item->SetItemWidth(ItemAreaWidth());
    FSearchList.push_back(std::move(Item));
    return Count() - 1;
}

int TCustomZpSearchPanel::AddItemButton(const QString &Text, const QString &Hint, int ImageIndex)
{
    const int i = AddItemButton(Text, ImageIndex);
    FSearchList[size_t(i)]->SetHint(Hint);
    return i;
}

int TCustomZpSearchPanel::AddItemButton(const QString &Text, const QString &Hint, const QString &Link, int ImageIndex)
{
    const int i = AddItemButton(Text, Hint, ImageIndex);
    FSearchList[size_t(i)]->SetLink(Link);
    return i;
}

int TCustomZpSearchPanel::AddItemButton(const QString &Text, const QString &Hint, const QString &Link,
    const QString &ID, const QString &QueryName, int ImageIndex)
{
    const int i = AddItemButton(Text, Hint, Link, ImageIndex);
    FSearchList[size_t(i)]->SetID(ID);
    FSearchList[size_t(i)]->SetQueryName(QueryName);
    return i;
}

int TCustomZpSearchPanel::AddItemGroup(const QString &Text, int ImageIndex)
{
    const int i = AddItemButton(Text, ImageIndex);
    FSearchList[size_t(i)]->SetSearchItemType(sitGroup);
    // Rendered again as a heading (the height changes with the larger bold text).
    FSearchList[size_t(i)]->RefreshBMP();
    return i;
}

void TCustomZpSearchPanel::EndUpdate()
{
    FUpdate = false;
    Invalidate();
}

// Destroys the entries, so pointers obtained from the lookup methods are invalid afterwards. Both
// indices are reset with them, as they would otherwise refer to entries that no longer exist. No
// repaint is requested here.
void TCustomZpSearchPanel::Clear()
{
    FSearchList.clear();
    FSelectIndex = -1;
    FHotIndex = -1;
}

TZpSearchItem *TCustomZpSearchPanel::GetItemByIndex(int Index) const
{
    return Index >= 0 && Index < Count() ? FSearchList[size_t(Index)].get() : nullptr;
}

// With duplicate links the first entry in list order is found; nullptr when there is none.
TZpSearchItem *TCustomZpSearchPanel::GetItemByLink(const QString &Link) const
{
    for (const auto &I : FSearchList)
        if (I->Link() == Link)
            return I.get();
    return nullptr;
}

TZpSearchItem *TCustomZpSearchPanel::GetItemByText(const QString &Text) const
{
    for (const auto &I : FSearchList)
        if (I->Text() == Text)
            return I.get();
    return nullptr;
}

// Top edge in client coordinates, negative once scrolled out above. With heights 20 and 30 and a
// scroll position of 10, index 1 gives 10 and index 2, one past the end, gives 40, the bottom of
// the list.
int TCustomZpSearchPanel::ItemTop(int Index) const
{
    int Top = -FScrollPosY;
    for (int i = 0; i < Index && i < Count(); ++i)
        Top += FSearchList[size_t(i)]->ItemHeight();
    return Top;
}

// Only the vertical position counts. Both edges are inclusive and the first match wins, so a point
// on the border of two entries belongs to the upper one: with heights of 20 and no scrolling, Y =
// 20 hits the first.
TZpSearchItem *TCustomZpSearchPanel::GetItemAt(int, int Y) const
{
    int Top = -FScrollPosY;
    for (const auto &I : FSearchList) {
        if (Top <= Y && Y <= Top + I->ItemHeight())
            return I.get();
        Top += I->ItemHeight();
    }
    return nullptr;
}

TZpSearchItem *TCustomZpSearchPanel::GetItemPartAt(int X, int Y, TZpPartOfButton &Part)
{
    TZpSearchItem *Item = GetItemAt(X, Y);
    if (!Item) {
        Part = pobNone;
        return nullptr;
    }
    Part = pobMain;
    const int L = ItemAreaLeft(), W = IconSize(), M = FSearchPanelMargin;
    // The image zone reaches half a margin past the icon: with M = 4 and W = 16 it spans 22 pixels
    // from the left edge of the item area.
    if (L <= X && X <= L + M + W + M / 2)
        Part = pobImage;
    if (Item->PopUpMenu()) {
        const int R = Width() - 2 * L;
        if (R - M - W - M / 2 < X && X <= R)
            Part = pobPopUp;
    }
    return Item;
}

// Shared by selection and hot highlight: clears the flag on the old entry, moves the index, then
// sets the flag on the new one, so at most one entry carries it through this path. A value of -1
// clears it, and other values outside the list are ignored. The entry's type is not checked here;
// Step and the mouse handlers pick out buttons themselves.
void TCustomZpSearchPanel::MoveFlag(int &Index, int Value, void (TZpSearchItem::*SetFlag)(bool))
{
    if (Value == Index || (Value != -1 && (Value < 0 || Value >= Count())))
        return;
    if (TZpSearchItem *Old = GetItemByIndex(Index))
        (Old->*SetFlag)(false);
    Index = Value;
    if (TZpSearchItem *New = GetItemByIndex(Value))
        (New->*SetFlag)(true);
    Invalidate();
}

void TCustomZpSearchPanel::SetSelectIndex(int Value)
{
    MoveFlag(FSelectIndex, Value, &TZpSearchItem::SetSelected);
}

void TCustomZpSearchPanel::SetHotIndex(int Value)
{
    MoveFlag(FHotIndex, Value, &TZpSearchItem::SetHot);
}

// Moves the selection to the next button in the given direction, skipping headings and wrapping
// round at the ends. A sole button that is already selected is reached again and merely scrolled
// into view.
void TCustomZpSearchPanel::Step(int Direction)
{
    const int N = Count();
    // Leaves when there is nothing to select; this also covers the empty list, where the remainder
    // below would divide by zero.
    if (std::none_of(FSearchList.begin(), FSearchList.end(),
            [](const auto &I) { return I->SearchItemType() == sitButton; }))
        return;
    // Without a selection the walk starts just outside the list, so it meets the first
    // (or the last) entry first.
    const int Start = FSelectIndex >= 0 ? FSelectIndex : (Direction > 0 ? N - 1 : 0);
    int i = Start;
    do {
        // Adding N keeps the remainder from going negative: with five entries, stepping back from
        // 0 gives (0 - 1 + 5) % 5 = 4.
        i = (i + Direction + N) % N;
        if (FSearchList[size_t(i)]->SearchItemType() == sitButton) {
            SetSelectIndex(i);
            ShowSelected();
            return;
        }
    } while (i != Start);
}

void TCustomZpSearchPanel::Next()
{
    Step(1);
}

void TCustomZpSearchPanel::Prior()
{
    Step(-1);
}

// Scrolls only as far as needed: an entry cut off at the top is aligned to the top, one below the
// view to the bottom. In a panel 100 high at scroll position 0, an entry at 90 with height 30
// leads to 90 + 30 - 100 = 20.
void TCustomZpSearchPanel::ShowSelected()
{
    TZpSearchItem *Item = GetSelectedItem();
    if (!Item)
        return;
    const int T = ItemTop(FSelectIndex), H = Item->ItemHeight();
    // Position within the whole list, independent of the current scrolling.
    const int Abs = T + FScrollPosY;
    if (T >= 0 && T + H <= Height())
        return;
    SetScrollPosY(T >= 0 ? Abs + H - Height() : Abs);
}

// The event comes before the menu is looked up, so a handler can fill the menu or create it by
// setting a query name. The handler must not remove the entry, which is used again right after it.
void TCustomZpSearchPanel::OpenPopUp(TZpSearchItem *Item, TPoint ScreenPos)
{
    if (OnBeforePopUp)
        OnBeforePopUp(Item);
    if (Item->PopUpMenu())
        Item->PopUpMenu()->Popup(ScreenPos.X, ScreenPos.Y);
}

// Opens the selected entry's menu without the mouse, at the entry's top right corner.
void TCustomZpSearchPanel::PopUp()
{
    TZpSearchItem *Item = GetSelectedItem();
    if (!Item)
        return;
    OpenPopUp(Item, ClientToScreen(TPoint(Item->ItemWidth(), ItemTop(FSelectIndex))));
}

// Takes the value as it is; the limits are applied in FollowMouse.
void TCustomZpSearchPanel::SetScrollPosY(int Value)
{
    if (Value == FScrollPosY)
        return;
    FScrollPosY = Value;
    Invalidate();
}

// ---- painting

void TCustomZpSearchPanel::WMEraseBkgnd(TMessage &Message)
{
    // Paint covers the whole control.
    Message.Result = 1;
}

void TCustomZpSearchPanel::WndProc(TMessage &Message)
{
    TCustomZpPanelStyleCtrl::WndProc(Message);
}

// Composes everything in an off-screen buffer and copies it over in one go, which avoids flicker.
// Every entry is rendered anew, including those out of view, because its height is needed for the
// positions and the total.
void TCustomZpSearchPanel::Paint()
{
    if (!FBuffer)
        FBuffer = std::make_unique<TBitmap>();
    FBuffer->SetSize(std::max(1, Width()), std::max(1, Height()));
    TCanvas *B = FBuffer->Canvas();
    B->Brush()->SetStyle(bsSolid);
    B->Brush()->SetColor(Color());
    B->FillRect(TRect(0, 0, Width(), Height()));
    int Top = -FScrollPosY, Sum = 0;
    try {
        for (const auto &I : FSearchList) {
            I->RefreshBMP();
            if (Top + I->ItemHeight() > 0 && Top < Height())
                I->Paint(B, TRect(0, Top, I->ItemWidth(), Top + I->ItemHeight()));
            Top += I->ItemHeight();
            Sum += I->ItemHeight();
        }
        // The distance the list can travel: 500 pixels of entries in a panel 300 high give 200,
        // and a list that fits gives 0.
        FScrollMaxY = std::max(0, Sum - Height());
    } catch (...) {
        // Shows what was composed so far before passing the exception on, since the background is
        // not erased separately.
        Canvas()->Draw(0, 0, FBuffer.get());
        throw;
    }
    Canvas()->Draw(0, 0, FBuffer.get());
}

void TCustomZpSearchPanel::ChangeScale(int M, int D)
{
    TCustomZpPanelStyleCtrl::ChangeScale(M, D);
    FSearchPanelMargin = GetDPIpix(4);
}

// ---- mouse

void TCustomZpSearchPanel::DoMouseLeave()
{
    TCustomZpPanelStyleCtrl::DoMouseLeave();
    SetHotIndex(-1);
}

void TCustomZpSearchPanel::FollowMouse()
{
    // The upper bound is raised to at least the lower one because std::clamp requires ordered
    // bounds.
    const int Pos = std::clamp(FScrollPosY + FMouseDynamic.DeltaY(), FScrollMinY, std::max(FScrollMinY, FScrollMaxY));
    SetScrollPosY(Pos);
}

void TCustomZpSearchPanel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomZpPanelStyleCtrl::MouseDown(Button, Shift, X, Y);
    FMouseDynamic.Begin(X, Y);
}

void TCustomZpSearchPanel::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomZpPanelStyleCtrl::MouseMove(Shift, X, Y);
    // During a drag the movement goes to the tracker alone, so hint and hot highlight stay as they
    // were.
    if (FMouseDynamic.Tracking()) {
        FMouseDynamic.Move(Shift.Contains(ssLeft), X, Y);
        return;
    }
    TZpSearchItem *Item = GetItemAt(X, Y);
    if (!Item)
        return;
    if (Item->Hint() != Hint()) {
        const bool HadHint = !Hint().isEmpty();
        SetHint(Item->Hint());
        if (HadHint)
            CallApplicationActivateHint(ClientToScreen(TPoint(X, Y)));
        else
            CallApplicationHideHint();
    }
    // Only buttons can become hot; over a heading the result stays -1, which removes the
    // highlight.
    int Hot = -1, Top = -FScrollPosY;
    for (int i = 0; i < Count() && Hot < 0; ++i) {
        const TZpSearchItem *I = FSearchList[size_t(i)].get();
        if (I->SearchItemType() == sitButton && Top <= Y && Y <= Top + I->ItemHeight())
            Hot = i;
        Top += I->ItemHeight();
    }
    SetHotIndex(Hot);
}

void TCustomZpSearchPanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomZpPanelStyleCtrl::MouseUp(Button, Shift, X, Y);
    // Four distinct points since the press make a drag, not a click.
    if (!FMouseDynamic.IsClick())
        return;
    TZpPartOfButton Part = pobNone;
    TZpSearchItem *Item = GetItemPartAt(X, Y, Part);
    if (!Item || Item->SearchItemType() != sitButton)
        return;
    const auto It = std::find_if(FSearchList.begin(), FSearchList.end(), [&](const auto &I) { return I.get() == Item; });
    // Selected before any event fires, so handlers already see the clicked entry as the selection,
    // also when the popup zone was hit.
    SetSelectIndex(int(It - FSearchList.begin()));
    if (Part == pobMain || Part == pobImage) {
        if (OnClickItem)
            OnClickItem(this, Item, Item->Link());
    } else if (Part == pobPopUp)
        OpenPopUp(Item, GetMouseCursorPosOnScreen());
}
