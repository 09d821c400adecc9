// The page stack: its list of pages, stacking, scroll ranges and positions, the scroll animation,
// page navigation and the settings string; also the frame icons, the rectangle helpers and the
// navigator options.
#include "package/tabs/ZpScrollPages.h"

#include "package/richtext/HxHTMLText.h"
#include "package/visual/ZpCoreInterfaceFramework.h"
#include "package/visual/ZpSplitter.h"
#include "platform/Application.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

// ---- frame icons

const char *const cPageFramePartsResourceName[cPageFramePartCount] = {"PF_LEFT", "PF_RIGHT", "PF_TOP",
    "PF_BOTTOM", "PF_RIGHTBOTTOM", "PF_LEFTBOTTOM", "PF_RIGHTTOP", "PF_LEFTTOP", "PF_DIVIDER"};

namespace {

struct TFrameParts
{
    // Indexed by TPageFramePart, so the order of cPageFramePartsResourceName has to match that
    // enumeration.
    std::array<QImage, cPageFramePartCount> Images;
    bool Loaded = false;
};

TFrameParts &FrameParts()
{
    static TFrameParts Parts;
    return Parts;
}

} // namespace

// Loads the images once, on first use through TabHeaderPart. An image that cannot be read stays
// null, and DrawPageFramePart skips it; Loaded is set all the same, so it is not tried again until
// FreeTabHeaderpart has run.
void LoadTabheaderPart()
{
    TFrameParts &P = FrameParts();
    if (P.Loaded)
        return;
    for (int I = 0; I < cPageFramePartCount; ++I) {
        const QImage Img(QStringLiteral(":/zephro29/%1").arg(QLatin1String(cPageFramePartsResourceName[I])));
        P.Images[std::size_t(I)] = Img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    P.Loaded = true;
}

void FreeTabHeaderpart()
{
    TFrameParts &P = FrameParts();
    for (QImage &Img : P.Images)
        Img = QImage();
    // Resetting the flag lets the next TabHeaderPart call load the images again.
    P.Loaded = false;
}

const QImage &TabHeaderPart(TPageFramePart Part)
{
    LoadTabheaderPart();
    // The reference points into the shared array, so after FreeTabHeaderpart it refers to a null
    // image.
    return FrameParts().Images[std::size_t(Part)];
}

// ---- rectangle helpers

void ClearRect(TRect &Rect)
{
    Rect = TRect(-1, -1, -1, -1);
}

void ClearRects(std::initializer_list<TRect *> Rects)
{
    for (TRect *R : Rects)
        ClearRect(*R);
}

bool IsRectSet(const TRect &Rect)
{
    // One side other than -1 is enough to count as set, so an empty rectangle at 0, 0 is a set
    // one.
    return !(Rect.Left == -1 && Rect.Top == -1 && Rect.Right == -1 && Rect.Bottom == -1);
}

void DrawPageFramePart(TCanvas *Canvas, TPageFramePart Part, const TRect &Dest)
{
    // The whole image is stretched over Dest. Empty targets are dropped here, so callers need not
    // check sizes they have computed.
    const QImage &Img = TabHeaderPart(Part);
    if (Img.isNull() || Dest.Width() <= 0 || Dest.Height() <= 0)
        return;
    Canvas->DrawImage(Dest, Img, TRect(0, 0, Img.width(), Img.height()), true);
}

namespace {

void DrawFramePart(TCanvas *Canvas, TPageFramePart Part, int X, int Y, int W, int H)
{
    DrawPageFramePart(Canvas, Part, TRect(X, Y, X + W, Y + H));
}

} // namespace

void DrawShadowedRect(TCanvas *Canvas, const TRect &Rect)
{
    // Corners are 5 by 5 and the edges fill what is left between them. For a rectangle 100 wide
    // and 50 high, the side edges are 40 high and the top and bottom edges 90 wide. At a height of
    // 10 or less the side edges vanish and the corners meet or overlap.
    const int L = Rect.Left, T = Rect.Top, R = Rect.Right, B = Rect.Bottom;
    DrawFramePart(Canvas, pfLeftTop, L, T, 5, 5);
    DrawFramePart(Canvas, pfRightTop, R - 5, T, 5, 5);
    DrawFramePart(Canvas, pfLeftBottom, L, B - 5, 5, 5);
    DrawFramePart(Canvas, pfRightBottom, R - 5, B - 5, 5, 5);
    DrawFramePart(Canvas, pfLeft, L, T + 5, 5, B - T - 10);
    DrawFramePart(Canvas, pfRight, R - 5, T + 5, 5, B - T - 10);
    DrawFramePart(Canvas, pfTop, L + 5, T, R - L - 10, 5);
    DrawFramePart(Canvas, pfBottom, L + 5, B - 5, R - L - 10, 5);
}

std::unique_ptr<THTMLTextString> NewScrollPagesText(TObject *Parent, TZpDPIInfo *DPIInfo)
{
    auto Text = std::make_unique<THTMLString>(Parent, true, false, nullptr, TPoint(0, 0), teNone, true, afLeft,
        QString(), false, clRed, clBlue, true);
    // Without DPI info the font name and height are left to the caller, who has to set them before
    // measuring text.
    if (DPIInfo) {
        QString Name;
        int Height = 0;
        DPIInfo->GetCoreFontNameAndHeight(Name, Height);
        Text->SetInitFontName(Name);
        Text->SetInitFontHeight(Height);
    }
    return Text;
}

// Takes the first control in tab order that is visible, enabled, a tab stop and able to take the
// focus. When none qualifies the focus does not move.
void FocusFirstTabControl(TZpWinControl *Root)
{
    std::vector<TWinControl *> List;
    Root->GetTabOrderListWithRecursionControl(List, true);
    for (TWinControl *C : List)
        if (C->Visible() && C->Enabled() && C->TabStop() && C->CanFocus()) {
            C->SetFocus();
            return;
        }
}

bool ScrollPagesFramePaintEmpty(TZpWinControl *Control)
{
    // True when there is no border style, no client edge, no bevel and no border width. Any one of
    // them gives the frame something to draw, and then the full paint has to run.
    return !(Control->WindowStyle() & (WS_BORDER | WS_THICKFRAME)) && !(Control->WindowExStyle() & WS_EX_CLIENTEDGE) &&
           Control->BevelKind() == bkNone && Control->BorderWidth() == 0;
}

// ---- scroll box

void TZpScrollPagesScrollBox::AlignControls(TControl *AControl, TRect &Rect)
{
    TZpScrollBox::AlignControls(AControl, Rect);
    // The constructor of TZpScrollPages gives the box its parent and alignment before it passes
    // the stack, so an alignment can arrive with no stack yet.
    if (!FZpScrollPages)
        return;
    // Once set, the horizontal range follows MinPageWidth (a changed or rescaled width included).
    const int MinW = FZpScrollPages->MinPageWidth();
    // With a minimum of 600, a box 500 wide gets the range 600 and keeps it when widened to 700. A
    // box that was wide enough from the start stays at 0. A range that already matches is not set
    // again.
    if ((ClientWidth() < MinW || HorzScrollBar()->Range() != 0) && HorzScrollBar()->Range() != MinW)
        HorzScrollBar()->SetRange(MinW);
    if (VertScrollBar()->Range() != FZpScrollPages->PageLength() || AutoScroll())
        VertScrollBar()->SetRange(FZpScrollPages->PageLength());
}

// ---- navigator options

TColor TZpNavigatorOptions::Color() const { return FNavigator->Color(); }
// The options store no values of their own: each getter and setter here goes straight to the
// navigator, which must outlive this object.
void TZpNavigatorOptions::SetColor(TColor Value) { FNavigator->SetColor(Value); }
bool TZpNavigatorOptions::ParentColor() const { return FNavigator->ParentColor(); }
void TZpNavigatorOptions::SetParentColor(bool Value) { FNavigator->SetParentColor(Value); }
int TZpNavigatorOptions::Width() const { return FNavigator->Width(); }
void TZpNavigatorOptions::SetWidth(int Value) { FNavigator->SetWidth(Value); }
bool TZpNavigatorOptions::AutoSize() const { return FNavigator->AutoSize(); }
void TZpNavigatorOptions::SetAutoSize(bool Value) { FNavigator->SetInternalAutoSize(Value); }
bool TZpNavigatorOptions::Sizable() const { return FNavigator->Sizable(); }
void TZpNavigatorOptions::SetSizable(bool Value) { FNavigator->SetSizable(Value); }

void TZpNavigatorOptions::CopyTo(TZpNavigatorOptions *Dest) const
{
    // Copying goes through the setters, so the other navigator takes on each value at once.
    Dest->SetColor(Color());
    Dest->SetWidth(Width());
    Dest->SetAutoSize(AutoSize());
    Dest->SetSizable(Sizable());
}

void TZpNavigatorOptions::Assign(TPersistent *Source)
{
    auto *S = dynamic_cast<TZpNavigatorOptions *>(Source);
    if (S && S != this)
        S->CopyTo(this);
    else
        TPersistent::Assign(Source);
}

void TZpNavigatorOptions::AssignTo(TPersistent *Dest)
{
    auto *D = dynamic_cast<TZpNavigatorOptions *>(Dest);
    if (D && D != this)
        CopyTo(D);
    else
        TPersistent::AssignTo(Dest);
}

// ---- the stack

TZpScrollPages::TZpScrollPages(TComponent *AOwner) : TCustomZpPanelBoxStyleCtrl(AOwner)
{
    TControlStyle S = ControlStyle();
    S.Include(csAcceptsControls);
    S.Include(csCaptureMouse);
    S.Include(csClickEvents);
    SetControlStyle(S);
    SetBounds(Left(), Top(), 300, 300);
    FHelpTextFont = std::make_unique<TFont>();

    FNavigator = new TZpScrollNavigator(this);
    // The navigator gets the stack before it gets its parent.
    FNavigator->SetZpScrollPages(this);
    FNavigator->SetParent(this);
    FNavigator->SetWidth(200);
    FNavigator->SetAlign(alLeft);

    FSplitter = new TZpSplitter(this);
    FSplitter->SetName(QStringLiteral("Splitter"));
    FSplitter->SetParent(this);
    // Left-aligned controls are placed in the order of their left edges. Putting the splitter just
    // beyond the navigator before it is aligned keeps it on the navigator's right.
    FSplitter->SetLeft(FNavigator->Left() + FNavigator->Width() + 1);
    FSplitter->SetAlign(alLeft);
    FSplitter->SetBeveled(true);
    FSplitter->SetColor(clWhite);
    FSplitter->SetResizeStyle(rsUpdate);
    FSplitter->OnMoved = [](TObject *) {};

    FScrollBox = new TZpScrollPagesScrollBox(this);
    FScrollBox->SetName(QStringLiteral("ScrollBox"));
    FScrollBox->SetParent(this);
    FScrollBox->SetAlign(alClient);
    FScrollBox->SetBevelKind(bkNone);
    FScrollBox->SetZpScrollPages(this);
    FScrollBox->VertScrollBar()->SetIncrement(30);

    FAnimator = std::make_unique<TTimer>();
    // The timer stays off until StartScroll; an interval of 20 ms then allows up to 50 steps a
    // second.
    FAnimator->SetEnabled(false);
    FAnimator->SetInterval(20);
    FAnimator->SetOnTimer([this](TObject *Sender) { AnimatorTick(Sender); });

    // The options keep a pointer to the navigator, so it has to exist by now.
    FNavigatorOptions = std::make_unique<TZpNavigatorOptions>(FNavigator);
}

TZpScrollPages::~TZpScrollPages()
{
    Destroying();
    FNavigatorOptions.reset();
    // The timer goes before the scroll box, because a tick uses the box's scroll bar.
    FAnimator.reset();
    // The pages go with the box; each leaves the list as it goes.
    delete FScrollBox;
    // UpdatePagesLayout tests this pointer and returns once it is null.
    FScrollBox = nullptr;
    delete FSplitter;
    FSplitter = nullptr;
    // The navigator goes after the pages and their lines, because a change in a line repaints it.
    delete FNavigator;
    FNavigator = nullptr;
    FHelpTextFont.reset();
    FPages.clear();
}

// Add, Remove, Delete and Move edit the list alone: they neither create or destroy a page nor
// change its parent, and they start no layout. A page added twice would be listed twice.
int TZpScrollPages::Add(TZpScrollPage *Page)
{
    FPages.push_back(Page);
    return int(FPages.size()) - 1;
}

int TZpScrollPages::Remove(TZpScrollPage *Page)
{
    const int Index = IndexOf(Page);
    if (Index >= 0)
        FPages.erase(FPages.begin() + Index);
    return Index;
}

void TZpScrollPages::Delete(int Index)
{
    (void)GetPage(Index);
    FPages.erase(FPages.begin() + Index);
}

void TZpScrollPages::Move(int CurrentPageIndex, int NewPageIndex)
{
    if (CurrentPageIndex == NewPageIndex)
        return;
    // Both indexes are checked before the list is touched, so a bad one throws and leaves the
    // order as it was. Moving 0 to 2 in A, B, C gives B, C, A: the new index counts after the
    // removal.
    TZpScrollPage *Page = GetPage(CurrentPageIndex);
    (void)GetPage(NewPageIndex);
    FPages.erase(FPages.begin() + CurrentPageIndex);
    FPages.insert(FPages.begin() + NewPageIndex, Page);
}

int TZpScrollPages::IndexOf(TZpScrollPage *Page) const
{
    const auto It = std::find(FPages.begin(), FPages.end(), Page);
    return It == FPages.end() ? -1 : int(It - FPages.begin());
}

void TZpScrollPages::Clear()
{
    // Empties the list without destroying the pages.
    while (!FPages.empty())
        Delete(0);
}

TZpScrollPage *TZpScrollPages::GetPage(int Index) const
{
    // Out of range throws EListError instead of giving null; Delete and Move call this for that
    // check.
    if (Index < 0 || Index >= int(FPages.size()))
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return FPages[std::size_t(Index)];
}

int TZpScrollPages::GetPageLength() const
{
    // Hidden pages take no room. The scroll box uses this sum as its vertical range.
    int Sum = 0;
    for (TZpScrollPage *P : FPages)
        if (P->Visible())
            Sum += P->Height();
    return Sum;
}

int TZpScrollPages::GetPageScrollPos(TZpScrollPage *Page)
{
    // For pages of 300, 400 and 200 in a view of 500, the range is 900 and the last useful
    // position 400, so the third page gives 400 rather than 700. Content shorter than the view
    // gives a negative result, which AnimatorTick raises to 0. A page not in the list gets the sum
    // of all visible pages, limited the same way.
    int Sum = 0;
    for (TZpScrollPage *P : FPages) {
        if (P == Page)
            break;
        if (P->Visible())
            Sum += P->Height();
    }
    return std::min(Sum, FScrollBox->VertScrollBar()->Range() - FScrollBox->ClientHeight());
}

int TZpScrollPages::GetPageLineScrollPos(TZpScrollPageLine *PageLine)
{
    TZpScrollPage *Page = PageLine->GetZpScrollPage();
    if (!Page)
        return 0;
    const int P = GetPageScrollPos(Page);
    // If the line's bottom fits in the view together with the top of its page, the page's position
    // will do. Otherwise the view moves on until the bottom is visible: with a view of 500 and a
    // bottom at 620, that is 120 further.
    const int B = PageLine->Top() + PageLine->Height();
    const int ClientH = FScrollBox->ClientHeight();
    return ClientH >= B ? P : P + B - ClientH;
}

int TZpScrollPages::GetObjectScrollPos(TObject *Obj)
{
    if (auto *Page = dynamic_cast<TZpScrollPage *>(Obj))
        return GetPageScrollPos(Page);
    if (auto *Line = dynamic_cast<TZpScrollPageLine *>(Obj))
        return GetPageLineScrollPos(Line);
    // Objects that are neither a page nor a line map to the top of the stack.
    return 0;
}

void TZpScrollPages::StartScroll(int Target)
{
    // Nothing moves here; the timer does the scrolling. A call during a running animation replaces
    // the target, and the next tick heads there from the current position.
    FNewScrollPos = std::min(FScrollBox->VertScrollBar()->Range(), Target);
    FAnimator->SetEnabled(true);
}

void TZpScrollPages::ScrollToPage(TZpScrollPage *Page)
{
    StartScroll(GetPageScrollPos(Page));
    // The focus moves at once while the scrolling still runs. GetCurrentPage goes by the focus, so
    // a quick second NextPage counts on from the new page and not from the one still in view.
    if (Page && Page->CanFocus())
        Page->SetFocus();
}

void TZpScrollPages::ScrollToPageLine(TZpScrollPageLine *PageLine)
{
    StartScroll(GetPageLineScrollPos(PageLine));
    if (PageLine && PageLine->CanFocus())
        PageLine->SetFocus();
}

void TZpScrollPages::ScrollToObject(TObject *Obj)
{
    if (auto *Page = dynamic_cast<TZpScrollPage *>(Obj))
        ScrollToPage(Page);
    else if (auto *Line = dynamic_cast<TZpScrollPageLine *>(Obj))
        ScrollToPageLine(Line);
}

// A quarter of the rest every tick (halves to even); the last two pixels, or the bottom of the
// range, end it on the target.
void TZpScrollPages::AnimatorTick(TObject *)
{
    // The position of a stack shorter than its view can be negative; the scroll bar starts at 0.
    if (FNewScrollPos < 0)
        FNewScrollPos = 0;
    TZpControlScrollBar *Bar = FScrollBox->VertScrollBar();
    // From 100 to 0 the positions run 75, 56, 42, 32 and so on: 42 / 4 is 10.5, which rounds to
    // the even 10.
    const int Step = int(std::nearbyint(double(Bar->Position() - FNewScrollPos) / 4.0));
    Bar->SetPosition(Bar->Position() - Step);
    // Read back because the bar may limit the position it was given.
    const int Pos = Bar->Position();
    // With 2 pixels left the step would be 0.5, rounded to 0, and the timer would run on without
    // moving; hence the limit of 3. The second test ends a run whose target lies beyond the last
    // position the bar can reach.
    if (std::abs(Pos - FNewScrollPos) >= 3 && Pos < Bar->Range() - FScrollBox->ClientHeight())
        return;
    FAnimator->SetEnabled(false);
    Bar->SetPosition(FNewScrollPos);
}

TZpScrollPage *TZpScrollPages::GetCurrentPage() const
{
    // Starts at the focused control of the screen and climbs its parents, so the page found may
    // belong to another stack. Null when the focus is outside a page.
    for (TControl *C = GetScreenActiveControl(); C; C = C->Parent())
        if (auto *Page = dynamic_cast<TZpScrollPage *>(C))
            return Page;
    return nullptr;
}

// A focused page of another stack has no place in this list: nothing moves then.
void TZpScrollPages::NextPage()
{
    // IndexOf also gives -1 when no page has the focus, so nothing moves then either.
    const int Index = IndexOf(GetCurrentPage());
    if (Index >= 0 && Index < PageCount() - 1)
        ScrollToPage(GetPage(Index + 1));
}

void TZpScrollPages::PrevPage()
{
    const int Index = IndexOf(GetCurrentPage());
    if (Index > 0)
        ScrollToPage(GetPage(Index - 1));
}

TZpScrollPage *TZpScrollPages::FirstOrLastVisible(bool Last) const
{
    TZpScrollPage *Found = nullptr;
    for (TZpScrollPage *P : FPages)
        if (P->Visible()) {
            // When the last one is wanted, the loop runs on and each visible page replaces the one
            // before. Null when none is visible.
            Found = P;
            if (!Last)
                break;
        }
    return Found;
}

void TZpScrollPages::FirtPage()
{
    if (TZpScrollPage *P = FirstOrLastVisible(false))
        ScrollToPage(P);
}

void TZpScrollPages::LastPage()
{
    if (TZpScrollPage *P = FirstOrLastVisible(true))
        ScrollToPage(P);
}

void TZpScrollPages::ShowAll()
{
    // The loop runs over a copy, so a change to FPages while a page is being shown or hidden
    // cannot invalidate it.
    for (TZpScrollPage *P : std::vector<TZpScrollPage *>(FPages))
        P->SetVisible(true);
}

void TZpScrollPages::HideAll()
{
    for (TZpScrollPage *P : std::vector<TZpScrollPage *>(FPages))
        P->SetVisible(false);
}

void TZpScrollPages::RefreshNavigator()
{
    FNavigator->NotifyChange(this);
}

void TZpScrollPages::RefreshPages()
{
    for (TZpScrollPage *P : FPages)
        P->NotifyChange(this);
}

void TZpScrollPages::RefreshAll()
{
    RefreshNavigator();
    RefreshPages();
}

void TZpScrollPages::ResetPaintBuffers()
{
    // A line calls this for the whole stack on each layout change, so the buffers of all listed
    // pages are dropped, not just those of its own page.
    for (TZpScrollPage *P : FPages)
        P->ResetPaintBuffers();
}

// Tops in the box's scrolled coordinates, in list order: the top alignment keeps that order.
void TZpScrollPages::UpdatePagesLayout()
{
    // The box does not exist early in the constructor or late in the destructor.
    if (!FScrollBox)
        return;
    // Alignment waits until all tops are set; the destructor of TEnable turns it on again however
    // the function ends.
    FScrollBox->DisableAlign();
    struct TEnable
    {
        TWinControl *Box;
        ~TEnable() { Box->EnableAlign(); }
    } Enable{FScrollBox};
    // Scrolled by 100, two pages of 300 and 200 get the tops -100 and 200. Hidden pages keep their
    // old top and take no room.
    int T = -FScrollBox->VertScrollBar()->Position();
    for (TZpScrollPage *P : FPages) {
        if (!P->Visible())
            continue;
        P->SetTop(T);
        T += P->Height();
    }
}

int TZpScrollPages::GetNavigatorWidth() const
{
    return FNavigator->Width();
}

void TZpScrollPages::SetNavigatorWidth(int Value)
{
    if (FNavigator->Width() != Value)
        FNavigator->SetWidth(Value);
}

void TZpScrollPages::DoOnScroll()
{
    if (OnScroll)
        OnScroll(this);
}

// ---- settings string

namespace {

// Name=Value lines; a later name replaces the value of an earlier one (names ignore case).
struct TSettingsLines
{
    // Both lists share their indexes, so a name and its value have to be added together, as Set
    // does.
    QStringList Names;
    QStringList Values;

    int Find(const QString &Name) const
    {
        for (int I = 0; I < Names.size(); ++I)
            if (Names[I].compare(Name, Qt::CaseInsensitive) == 0)
                return I;
        return -1;
    }
    void Set(const QString &Name, const QString &Value)
    {
        const int I = Find(Name);
        if (I >= 0) {
            Values[I] = Value;
        } else {
            Names << Name;
            Values << Value;
        }
    }
    bool Get(const QString &Name, QString &Value) const
    {
        const int I = Find(Name);
        if (I < 0)
            return false;
        // Value is written only when the name is found; otherwise the caller's string stays as it
        // was.
        Value = Values[I];
        return true;
    }
};

// "0" false, other numbers true, True and False in any case; anything else keeps Current.
bool SettingsBool(const QString &Text, bool Current)
{
    bool IsNumber = false;
    // Spaces are trimmed for the number test alone: " 0 " is false, while " true " with its spaces
    // matches nothing and keeps Current. Negative numbers count as true.
    const long long N = Text.trimmed().toLongLong(&IsNumber);
    if (IsNumber)
        return N != 0;
    if (Text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (Text.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
        return false;
    return Current;
}

// The largest height a page's off-screen bitmap may take.
constexpr int cMaxPageHeight = 32767;

} // namespace

QString TZpScrollPages::iGetSettingsStr()
{
    TZpDPIInfo *DPI = GetDPIInfo();
    TSettingsLines Lines;
    // Sizes are written with GetSettPix2DPI96 and read back with GetSettDPI962Pix in iSetSettings,
    // so the two calls have to stay a pair.
    Lines.Set(QStringLiteral("NavigatorWidth"), DPI->GetSettPix2DPI96(FNavigator->Width()));
    for (TZpScrollPage *P : FPages) {
        // Pages that cannot be resized store no height, and the help text gets an entry only where
        // it is hidden. On reading, a page without an entry keeps its current state.
        if (P->Sizable())
            Lines.Set(P->Name() + QStringLiteral(".Height"), DPI->GetSettPix2DPI96(P->Height()));
        if (!P->ShowHelpText())
            Lines.Set(P->Name() + QStringLiteral(".HelpTextVisible"), QStringLiteral("0"));
    }
    QString Result;
    // Entries end in a backslash followed by the letter n, two characters and not a line break, so
    // the settings stay on one line.
    for (int I = 0; I < Lines.Names.size(); ++I)
        Result += Lines.Names[I] + u'=' + Lines.Values[I] + QStringLiteral("\\n");
    return Result;
}

// The sizes come from a stored per-user string: the navigator stays between its minimum and the
// stack's width, a page within its constraints and the largest bitmap it can paint into.
void TZpScrollPages::iSetSettings(const QString &Value)
{
    QString Text = Value;
    // Turns the two-character separator into real line breaks, so text that already has them is
    // read as well.
    Text.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"), Qt::CaseInsensitive);
    TSettingsLines Lines;
    for (const QString &Line : Text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const qsizetype Eq = Line.indexOf(u'=');
        // The first equals sign divides the line, so a value may contain more of them. Lines
        // without one, or with nothing before it, are dropped.
        if (Eq > 0)
            Lines.Set(Line.left(Eq), Line.mid(Eq + 1));
    }
    TZpDPIInfo *DPI = GetDPIInfo();
    QString S;
    if (Lines.Get(QStringLiteral("NavigatorWidth"), S)) {
        const int MinW = std::max(1, FNavigator->Constraints()->MinWidth());
        const int W = DPI->GetSettDPI962Pix(S, FNavigator->Width());
        // The upper limit is raised to MinW when the stack is narrower than that, because
        // std::clamp needs a lower bound no greater than the upper. With a minimum of 100 and a
        // stack 80 wide, the result is 100.
        SetNavigatorWidth(std::clamp(W, MinW, std::max(MinW, Width())));
    }
    for (TZpScrollPage *P : std::vector<TZpScrollPage *>(FPages)) {
        if (Lines.Get(P->Name() + QStringLiteral(".Height"), S)) {
            TSizeConstraints *C = P->Constraints();
            int H = DPI->GetSettDPI962Pix(S, P->Height());
            // A maximum height of 0 means that no limit is set, so just the bitmap limit applies.
            const int MaxH = C->MaxHeight() > 0 ? std::min(C->MaxHeight(), cMaxPageHeight) : cMaxPageHeight;
            // The minimum is cut to MaxH for the same reason as above. With a minimum of 50 and no
            // maximum, 10 becomes 50 and 40000 becomes 32767.
            H = std::clamp(H, std::min(C->MinHeight(), MaxH), MaxH);
            P->SetHeight(H);
        }
        if (Lines.Get(P->Name() + QStringLiteral(".HelpTextVisible"), S))
            P->SetShowHelpText(SettingsBool(S, P->ShowHelpText()));
    }
}

void TZpScrollPages::GetChildren(const TGetChildProc &Proc, TComponent *)
{
    // Children are handed out from top to bottom. This sorts the list itself and not a copy, so
    // page indexes taken earlier may no longer fit, and it happens even without a Proc.
    std::sort(FPages.begin(), FPages.end(), [](TZpScrollPage *A, TZpScrollPage *B) { return A->Top() < B->Top(); });
    if (Proc)
        for (TZpScrollPage *P : FPages)
            Proc(P);
}

void TZpScrollPages::Loaded()
{
    TCustomZpPanelBoxStyleCtrl::Loaded();
    // The realignment reaches AlignControls, which sets the scroll ranges from the loaded pages
    // and widths.
    FScrollBox->Realign();
}

void TZpScrollPages::Notification(TComponent *AComponent, TOperation Operation)
{
    TCustomZpPanelBoxStyleCtrl::Notification(AComponent, Operation);
    // Insertions are ignored here: pages enter the list through Add.
    if (Operation != opRemove)
        return;
    // The component may be half destroyed: pointers only.
    const auto It = std::find_if(FPages.begin(), FPages.end(),
        [AComponent](TZpScrollPage *P) { return static_cast<TComponent *>(P) == AComponent; });
    if (It != FPages.end())
        FPages.erase(It);
}

// The limits first: the pages and lines lay out against them as they are scaled.
void TZpScrollPages::ChangeScale(int M, int D)
{
    // MulDiv rounds to the nearest whole number: a limit of 800 scaled by 120 / 96 becomes 1000.
    FMaxPageWidth = MulDiv(FMaxPageWidth, M, D);
    FMinPageWidth = MulDiv(FMinPageWidth, M, D);
    TCustomZpPanelBoxStyleCtrl::ChangeScale(M, D);
}

// A frame paint with nothing to draw skips the frame's bitmap (the scroll bars are windows of
// their own).
void TZpScrollPagesScrollBox::WndProc(TMessage &Message)
{
    if (Message.Msg == WM_NCPAINT && ScrollPagesFramePaintEmpty(this))
        TWinControl::WndProc(Message);
    else
        TZpScrollBox::WndProc(Message);
}
