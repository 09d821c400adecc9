// The tree view's own painting of its rows (through the window's custom draw) and its answer to
// the tips of long texts.
#include "package/lists/ZpTreeView.h"

#include "package/richtext/HxHTMLText.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpGraphics.h"
#include "package/visual/ZpImageList.h"

#include <algorithm>

namespace {

constexpr LRESULT TVCDRF_NOIMAGES = 0x00010000;
constexpr LRESULT CDRF_NOTIFYPOSTERASE = 0x40;
constexpr TColor TreeSelectedBrush = TColor(0xD77800);
// The expand glyphs of the core 16-pixel list.
constexpr int GlyphCollapsed = 585;
constexpr int GlyphExpanded = 586;
// A tip of the window holds 79 characters and the terminator.
constexpr int TipChars = 79;

} // namespace

// Answers the window's custom-draw notices in two steps: the prepaint of the whole control asks
// for a notice per item, and the prepaint of an item paints the row here. A result of 0 leaves the
// drawing to the window.
void TCustomZpTreeView::CNNotifyNMCustomDraw(TMessage &Message)
{
    auto *D = reinterpret_cast<TNMTVCustomDraw *>(Message.LParam);
    Message.Result = 0;
    const DWORD Stage = D->nmcd.dwDrawStage;
    const bool Event = bool(OnAdvancedCustomDrawItem);
    if (!(Stage & CDDS_ITEM)) {
        // The later notices are asked for only with a handler set, since without one the
        // post-paint stage has nothing to do.
        if (Stage == CDDS_PREPAINT)
            Message.Result = CDRF_NOTIFYITEMDRAW | (Event ? CDRF_NOTIFYPOSTPAINT | CDRF_NOTIFYPOSTERASE : 0);
        return;
    }
    TZpTreeNode *Node = reinterpret_cast<TZpTreeNode *>(D->nmcd.lItemlParam);
    if (!Node)
        return;
    TCanvas *C = D->nmcd.hdc;
    TZpCustomDrawStates State;
    // The enumerator's value is the bit number, so the enum must keep the order of the CDIS bits:
    // value 0 tests bit 1, value 2 tests bit 4.
    for (int Bit = acdsSelected; Bit <= acdsDropHilited; ++Bit)
        if (D->nmcd.uItemState & (1u << Bit))
            State.Include(TZpCustomDrawStateItem(Bit));
    // Runs anew for each stage, so a font or colour left on the canvas by a handler does not carry
    // over to the next row.
    auto PrepareCanvas = [&] {
        C->Font()->Assign(GetControlFont());
        C->Font()->SetStyle(TFontStyles());
        C->Brush()->SetColor(GetControlColor());
        if (D->nmcd.uItemState & CDIS_SELECTED) {
            C->Font()->SetColor(clBlack);
            C->Brush()->SetColor(TreeSelectedBrush);
        }
    };
    bool PaintImages = true;
    switch (Stage) {
    case CDDS_ITEMPREPAINT:
        PrepareCanvas();
        CustomDrawItem(Node, State, acdPrePaint, PaintImages, C);
        // Built after CustomDrawItem, which sets PaintImages. CDRF_SKIPDEFAULT keeps the window
        // from drawing its own text over the row.
        Message.Result = CDRF_SKIPDEFAULT | (PaintImages ? 0 : TVCDRF_NOIMAGES) | (Event ? CDRF_NOTIFYPOSTPAINT : 0);
        break;
    case CDDS_ITEMPOSTPAINT:
        PrepareCanvas();
        if (Event)
            CustomDrawItem(Node, State, acdPostPaint, PaintImages, C);
        break;
    default: break;
    }
}

// Paints the row's background and caption, then works leftwards from the caption's left edge:
// image, state image, expand glyph. The node's level needs no arithmetic here, as the window's
// text rectangle already includes the indent. Drawing happens in the pre-paint stage alone, while
// the event is raised for both.
void TCustomZpTreeView::CustomDrawItem(TZpTreeNode *Node, TZpCustomDrawStates State, TZpCustomDrawStage Stage,
    bool &PaintImages, TCanvas *C)
{
    PaintImages = true;
    if (Stage == acdPrePaint) {
        const TRect R = Node->DisplayRect(false);
        TRect T = Node->DisplayRect(true);
        // The caption may use the row up to its right end, not just the width the window reports
        // for the text.
        if (T.Right < R.Right)
            T.Right = R.Right;
        TZpCore *Core = GetZpCore();
        const bool NodeSelected = Node->Selected();
        // A selected row is grey while the control lacks the focus, so this test has to come
        // before the one for the selected colour.
        if (State.Contains(acdsGrayed) || (NodeSelected && !Focused()))
            PaintBoxAsBar(C, R, Core->ColorRecordGrayed(), 0);
        else if (NodeSelected)
            PaintBoxAsBar(C, R, Core->ColorRecordSelected(), 0);
        else
            C->FillRect(R);

        TZpImageList *CL = GetCoreZpImageList(ilt16);
        if (CL) {
            // Both kinds of image come from the same core list; a null pointer here just means
            // that kind is switched off and takes no room.
            TZpImageList *NL = FImagesEnabled.Contains(aieNormal) ? CL : nullptr;
            TZpImageList *SL = FImagesEnabled.Contains(aieState) ? CL : nullptr;
            // The caption, once, with no link hot.
            TRect TC = T;
            // CNNotifyItemWidth adds the same 2 scaled pixels to the width it reports; the two
            // must change together.
            TC.Left += GetDPIpix(2);
            const std::unique_ptr<THTMLTextString> Caption = MakeCaption(Node, CL);
            Caption->SetRect(TC);
            TColor Light, Shadow;
            CreateColorLS(Color(), Light, Shadow, 50);
            QString URL;
            // The pointer position given lies one pixel left of and above the caption, so no link
            // can be under it.
            Caption->Paint(C, Node->Enabled(), Light, Shadow, TColor(0x1FFFFFFF), TColor(0x1FFFFFFF), shmNone, nullptr,
                TPoint(TC.Left - 1, TC.Top - 1), URL);

            const int H = R.Bottom - R.Top;
            int X = T.Left;
            // With T.Left at 100, a list 16 wide and a gap of 4, the image starts at 80, a state
            // image at 64 and the glyph at 48. The image's room is kept even for a node without
            // one, but a node without a state image has its glyph at 64.
            if (NL) {
                X -= GetDPIpix(TreeImageGap) + NL->Width();
                if (Node->ImageIndex() >= 0) {
                    int Index = Node->ImageIndex();
                    // The selected image wins over the expanded one; -1 means not set, and the
                    // choice then falls through to the next.
                    if (NodeSelected && Node->SelectedIndex() != -1)
                        Index = Node->SelectedIndex();
                    else if (Node->Expanded() && Node->ExpandedImageIndex() != -1)
                        Index = Node->ExpandedImageIndex();
                    // Centres the image in the row: a height of 20 and an image of 16 give 2
                    // pixels above it.
                    NL->DrawBetter(C, X, T.Top + (H - NL->Height()) / 2, Index, Node->Enabled(), false, false);
                }
            }
            if (SL && Node->StateIndex() >= 0) {
                X -= SL->Width();
                SL->DrawBetter(C, X, T.Top + (H - SL->Height()) / 2, Node->StateIndex(), Node->Enabled(), false, false);
            }
            X -= CL->Width();
            if (Node->HasChildren())
                CL->DrawBetter(C, X, T.Top + (H - CL->Height()) / 2, Node->Expanded() ? GlyphExpanded : GlyphCollapsed,
                    true, false, false);
        }
    }
    // Raised last, so in the pre-paint stage a handler draws over the finished row.
    if (OnAdvancedCustomDrawItem) {
        bool DefaultDraw = true;
        OnAdvancedCustomDrawItem(this, Node, State, Stage, PaintImages, DefaultDraw);
    }
}

// Painting and width measuring both build their caption here, so that fonts and markup handling
// agree; a difference would make the reported width wrong. The caller owns the new object.
std::unique_ptr<THTMLTextString> TCustomZpTreeView::MakeCaption(TZpTreeNode *Node, TZpImageList *Images)
{
    std::unique_ptr<THTMLTextString> Caption;
    if (HTMLEnabled())
        Caption = std::make_unique<THTMLString>(this, false, false, Images, TPoint(0, 0), teNone, false, afLeft,
            Node->Text(), false, TColor(0x0000FF), TColor(0xFF0000), false);
    else
        Caption = std::make_unique<TTextString>(this, false, false, Images, TPoint(0, 0), teNone, false, afLeft,
            Node->Text(), false, TColor(0x0000FF), TColor(0xFF0000), false);
    QString FontName;
    int FontHeight = 0;
    GetCoreFont(FontName, FontHeight);
    Caption->SetInitFontName(FontName);
    Caption->SetInitFontHeight(FontHeight);
    Caption->SetInitFontStyle(TFontStyles());
    Caption->SetInitFontColor(clBlack);
    return Caption;
}

// Reports the width of a caption as it will be painted. On the early returns Message.Result is
// left as it was and the window's own measure is not replaced.
void TCustomZpTreeView::CNNotifyItemWidth(TMessage &Message)
{
    // Only a caption with markup paints otherwise than the window measures its plain text.
    auto *W = reinterpret_cast<TNMTVItemWidth *>(Message.LParam);
    TZpTreeNode *Node = reinterpret_cast<TZpTreeNode *>(W->lParam);
    if (!Node || !HTMLEnabled() || !(Node->Text().contains(u'<') || Node->Text().contains(u'&')))
        return;
    TZpImageList *CL = GetCoreZpImageList(ilt16);
    if (!CL)
        return;
    const std::unique_ptr<THTMLTextString> Caption = MakeCaption(Node, CL);
    Caption->SetRect(TRect(0, 0, 0, 0));
    W->cxText = Caption->NeededRect().Width() + GetDPIpix(2);
    Message.Result = 1;
}

void TCustomZpTreeView::WMNotify(TMessage &Message)
{
    auto *H = reinterpret_cast<TNMHdr *>(Message.LParam);
    if (!H || H->code != TTN_GETDISPINFO)
        return;
    auto *D = reinterpret_cast<TNMTTDispInfo *>(H);
    // The node the window's tip is for.
    TZpTreeNode *Node = reinterpret_cast<TZpTreeNode *>(D->lParam);
    if (!Node || Node->Text().isEmpty())
        return;
    // A shorter text the window's own tip shows whole.
    if (Node->Text().size() <= TipChars)
        return;
    // Kept in a field because lpszText points to it and is read after this method has returned.
    FWideText = Node->Text().left(TipChars);
    D->lpszText = &FWideText;
    // Zeroing the whole buffer first also supplies the terminator: the copy fills at most 79
    // places and leaves the last one zero.
    std::fill(std::begin(D->szText), std::end(D->szText), QChar());
    std::copy(FWideText.constBegin(), FWideText.constEnd(), D->szText);
    const TRect R = Node->DisplayRect(true);
    // When the tree is scrolled sideways the text may start left of the window; a left edge of -30
    // becomes 0.
    D->ptTip = TPoint(std::max(0, R.Left), R.Top);
    Message.Result = 1;
}

QString TCustomZpTreeView::TipTextAt(int X, int Y)
{
    QString Text;
    TPoint At;
    // An empty string stands for no tip at this point; the position TipAt returns is not used.
    if (!TreeWindow() || !FWindow->TipAt(X, Y, Text, At))
        return QString();
    return Text;
}
