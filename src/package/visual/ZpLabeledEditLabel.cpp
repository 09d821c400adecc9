// The label of a labeled control: its object, the strips it takes from the window, its painting
// before the border, its font, the hot state under the mouse, its links (the hit test turns a
// link into client area, so its clicks arrive as client messages), its accelerator key, and the
// fixed automatic height.
#include "package/visual/ZpLabeledEditControl.h"

#include "package/richtext/HxHTMLText.h"
#include "package/visual/ZpCoreInterfaceFramework.h"
#include "package/visual/ZpGraphics.h"
#include "package/visual/ZpWinControlShared.h"

// Keeps a control's caption in a strip of its window outside the client area, and draws it, lights
// it up and follows its links there. The label object holds the settings and a replaceable text
// object, while the control computes the strips, paints and handles the messages. Painting and hit
// testing both refresh the font and give the text the same rectangle first, so a link is found
// where it was drawn. The text works in window coordinates and mouse messages come in client
// coordinates, and RectWinToClient links the two. Changes of side, size or visibility rebuild the
// window, while changes of colour only repaint it.
TZpLabeledEditControlLabel::TZpLabeledEditControlLabel(TZpLabeledEditControl *AOwner)
    : FOwner(AOwner), FShiftOutline(std::make_unique<TShiftOutline>(AOwner))
{
}

// The text object was given a pointer to this label, so it is released in the body, while the
// label's other members still exist.
TZpLabeledEditControlLabel::~TZpLabeledEditControlLabel()
{
    FCaptionText.reset();
    FShiftOutline.reset();
}

// The label has no scale of its own: it answers with the DPI info of the control it belongs to.
TZpDPIInfo *TZpLabeledEditControlLabel::ZpCoreGetDPIInfo()
{
    return FOwner->GetDPIInfo();
}

TZpDPIInfo *TZpLabeledEditControlLabel::GetDPIInfo()
{
    return GetZpCore()->GetDPIInfo(this);
}

TZpImageList *TZpLabeledEditControlLabel::GetCoreZpImageList(TCoreImageListType ImageListType)
{
    return GetDPIInfo()->GetCoreZpImageList(ImageListType, false);
}

int TZpLabeledEditControlLabel::GetDPIpix(int Pix)
{
    return GetDPIInfo()->GetDPIpix(Pix);
}

void TZpLabeledEditControlLabel::GetCoreFont(QString &Name, int &Height)
{
    GetDPIInfo()->GetCoreFontNameAndHeight(Name, Height);
}

// The gap between the label and the edit part. It counts only for labels at the left or right; a
// label above or below touches the edit part.
int TZpLabeledEditControlLabel::GetSpacing()
{
    return GetDPIpix(4);
}

int TZpLabeledEditControlLabel::GetTopSpacing()
{
    return GetDPIpix(2);
}

void TZpLabeledEditControlLabel::InvalidateOwner()
{
    FOwner->Invalidate();
}

// The strip belongs to the non-client area, so repainting is not enough when its size or side
// changes: the rebuilt window computes that area again.
void TZpLabeledEditControlLabel::RecreateOwner()
{
    FOwner->RecreateWnd();
}

void TZpLabeledEditControlLabel::SetVisible(bool Value)
{
    if (FVisible == Value)
        return;
    FVisible = Value;
    RecreateOwner();
}

void TZpLabeledEditControlLabel::SetPosition(TLabelPosition Value)
{
    if (FPosition == Value)
        return;
    FPosition = Value;
    if (FCaptionText)
        FCaptionText->SetHAlign(CalcAlignHorz());
    // One pixel lower and back: the automatic height and the layout follow the new side.
    const int H = FOwner->Height();
    FOwner->SetHeight(H - 1);
    // With Autosize on, SetBounds puts the automatic height in place of both values. A label 17
    // pixels high that moves from the left to the top takes the control from 21 to 38 pixels.
    FOwner->SetHeight(H);
    RecreateOwner();
}

void TZpLabeledEditControlLabel::SetWidth(int Value)
{
    // Clamped before the comparison, so a negative width on a label that already has width 0 does
    // not rebuild the window.
    Value = std::max(0, Value);
    if (FWidth == Value)
        return;
    FWidth = Value;
    RecreateOwner();
}

void TZpLabeledEditControlLabel::SetHeight(int Value)
{
    Value = std::max(0, Value);
    if (FHeight == Value)
        return;
    FHeight = Value;
    // Setting the unchanged height looks idle, but it sends the control through SetBounds, which
    // works out the automatic height from the new FHeight. The field must therefore be stored
    // first.
    if (FOwner->Autosize())
        FOwner->SetHeight(FOwner->Height());
    RecreateOwner();
}

#define ZP_LABEL_COLOUR(Setter, Field, Type)                                                                         \
    void TZpLabeledEditControlLabel::Setter(Type Value)                                                               \
    {                                                                                                                 \
        if (Field == Value)                                                                                           \
            return;                                                                                                   \
        Field = Value;                                                                                                \
        InvalidateOwner();                                                                                            \
    }
// These values affect painting only, so the setters never rebuild the window, and an equal value
// does not even repaint it.
ZP_LABEL_COLOUR(SetShadeMode, FShadeMode, TShadeMode)
ZP_LABEL_COLOUR(SetFontEnterColor, FFontEnterColor, TColor)
ZP_LABEL_COLOUR(SetColorOfLight, FColorOfLight, TColor)
ZP_LABEL_COLOUR(SetColorOfShadow, FColorOfShadow, TColor)
ZP_LABEL_COLOUR(SetColorOfAnchor, FColorOfAnchor, TColor)
#undef ZP_LABEL_COLOUR

void TZpLabeledEditControlLabel::SetShiftOutline(const TShiftOutline *Value)
{
    // Copies the four offsets into the label's own outline object. The caller keeps its object,
    // and null leaves the outline unchanged.
    if (!Value)
        return;
    FShiftOutline->SetShadeX(Value->ShadeX());
    FShiftOutline->SetShadeY(Value->ShadeY());
    FShiftOutline->SetLightX(Value->LightX());
    FShiftOutline->SetLightY(Value->LightY());
}

// No flag is stored: the class of the text object is the answer, and it is false while there is no
// text object.
bool TZpLabeledEditControlLabel::HTMLEnabled() const
{
    return dynamic_cast<THTMLString *>(FCaptionText.get()) != nullptr;
}

// The kind of text is the class of the text object, so a switch builds a new object and carries
// the old settings over. The same call also makes the first object, because the early return needs
// an existing one.
void TZpLabeledEditControlLabel::SetHTMLEnabled(bool NewValue)
{
    FOwner->FHotURL.clear();
    if (FCaptionText && HTMLEnabled() == NewValue)
        return;
    // These options live in the text object that is about to be replaced, so they are read first.
    // With no object yet the getters give their defaults.
    const TTextEllipsis Ellipsis = TextEllipsis();
    const bool Wrap = WordWrap();
    const TColor Ripple = RippleColor();
    const bool Accel = ShowAccelChar();
    std::unique_ptr<THTMLTextString> Text;
    if (NewValue)
        Text = std::make_unique<THTMLString>(this, true, false, FOwner->ImageListForControl(), TPoint(0, 0), Ellipsis,
            Wrap, CalcAlignHorz(), FOwner->Caption(), false, Ripple, FColorOfAnchor, Accel);
    else
        Text = std::make_unique<TTextString>(this, true, false, FOwner->ImageListForControl(), TPoint(0, 0), Ellipsis,
            Wrap, CalcAlignHorz(), FOwner->Caption(), false, Ripple, FColorOfAnchor, Accel);
    TRect R(0, 0, FOwner->Width(), FOwner->Height());
    FOwner->RectGetCorectLabel(R);
    Text->SetRect(R);
    // The old object hands its state to the new one here; the move in the next step destroys it.
    if (FCaptionText)
        FCaptionText->AssignTo(*Text);
    FCaptionText = std::move(Text);
    // Works on FCaptionText, so it has to come after the move. The alignment follows last, so that
    // this label's side decides it whatever AssignTo copied.
    DoUpdateFont(true);
    FCaptionText->SetHAlign(CalcAlignHorz());
}

// Settings of the text object; the default while there is none; set only when they differ.
#define ZP_LABEL_TEXT_OPTION(Type, Name, Getter, Setter, Default)                                                    \
    Type TZpLabeledEditControlLabel::Name() const { return FCaptionText ? FCaptionText->Getter : Default; }         \
    void TZpLabeledEditControlLabel::Set##Name(Type Value)                                                            \
    {                                                                                                                 \
        if (!FCaptionText || FCaptionText->Getter == Value)                                                           \
            return;                                                                                                   \
        FCaptionText->Setter;                                                                                         \
        InvalidateOwner();                                                                                            \
    }
// A value set while there is no text object is dropped, not kept for later, so the text object
// must be made before these setters are used.
ZP_LABEL_TEXT_OPTION(bool, ShowAccelChar, ShowAccelChar(), SetShowAccelChar(Value), true)
ZP_LABEL_TEXT_OPTION(bool, WordWrap, WordWrap(), SetWordWrap(Value), false)
ZP_LABEL_TEXT_OPTION(TTextEllipsis, TextEllipsis, TextEllipsis(), SetTextEllipsis(Value), teNone)
ZP_LABEL_TEXT_OPTION(TColor, RippleColor, RippleColor, RippleColor = Value, TColor(255))
#undef ZP_LABEL_TEXT_OPTION

TAlignFlags TZpLabeledEditControlLabel::CalcAlignHorz() const
{
    // A label at the left is aligned right, so that its text ends next to the edit part; on the
    // other three sides it starts at the left.
    return FPosition == lpLeft ? afRight : afLeft;
}

// Reads the text's initial font, lets the control change it and writes it back. The flag only asks
// for a repaint: PaintLabel and IsAnchor pass false, since a repaint requested while painting
// would bring on the next one without end.
void TZpLabeledEditControlLabel::DoUpdateFont(bool ResetCaptionTextElement)
{
    if (!FCaptionText)
        return;
    QString Name = FCaptionText->InitFontName();
    int Height = FCaptionText->InitFontHeight();
    TColor Color = FCaptionText->InitFontColor();
    TFontStyles Style = FCaptionText->InitFontStyle();
    FOwner->DoUpdateLabelFont(Name, Height, Color, Style);
    FCaptionText->SetInitFontName(Name);
    FCaptionText->SetInitFontHeight(Height);
    FCaptionText->SetInitFontColor(Color);
    FCaptionText->SetInitFontStyle(Style);
    if (ResetCaptionTextElement)
        InvalidateOwner();
}

// Expects P in window coordinates. The font, rectangle and offset are set just as PaintLabel sets
// them, because the last painting may have used another font or size. URL is empty on both early
// exits.
bool TZpLabeledEditControlLabel::IsAnchor(TPoint P, QString &URL)
{
    URL.clear();
    if (!FCaptionText || !FOwner->HandleAllocated())
        return false;
    DoUpdateFont(false);
    TRect RX(0, 0, FOwner->Width(), FOwner->Height());
    FOwner->RectGetCorectLabel(RX);
    FCaptionText->SetRect(RX);
    FCaptionText->SetOffset(TPoint(0, 0));
    return FCaptionText->IsAnchor(P, URL);
}

// Writes the fields directly instead of through their setters, so that the other control's window
// is rebuilt once at the end and not for each property.
void TZpLabeledEditControlLabel::AssignTo(TPersistent *Dest)
{
    auto *Other = dynamic_cast<TZpLabeledEditControlLabel *>(Dest);
    if (!Other) {
        TPersistent::AssignTo(Dest);
        return;
    }
    if (FCaptionText && Other->FCaptionText)
        FCaptionText->AssignTo(*Other->FCaptionText);
    Other->FVisible = FVisible;
    Other->FPosition = FPosition;
    Other->FShadeMode = FShadeMode;
    Other->SetShiftOutline(FShiftOutline.get());
    Other->FWidth = FWidth;
    Other->FHeight = FHeight;
    Other->FFontEnterColor = FFontEnterColor;
    Other->FColorOfLight = FColorOfLight;
    Other->FColorOfShadow = FColorOfShadow;
    Other->FColorOfAnchor = FColorOfAnchor;
    // Comes after the position, sizes and anchor colour, because a text object built here takes
    // its alignment, rectangle and link colour from them.
    Other->SetHTMLEnabled(HTMLEnabled());
    Other->RecreateOwner();
}

// ---------------------------------------------------------------------------------------------
// The labeled control's side of its label.

void TZpLabeledEditControl::SetCaption(const QString &Value)
{
    if (FCaption == Value)
        return;
    FCaption = Value;
    // Without a text object the caption is only stored; SetHTMLEnabled picks it up when it builds
    // one.
    if (FLabelInfo && FLabelInfo->CaptionText())
        FLabelInfo->CaptionText()->SetValue(Value);
    Invalidate();
}

void TZpLabeledEditControl::SetLabelInfo(TZpLabeledEditControlLabel *Value)
{
    // Copies the settings into the control's own label. The pointer is not kept, and null is
    // ignored.
    if (Value && FLabelInfo)
        FLabelInfo->Assign(Value);
}

// The whole strip the label takes, with the gap for a side label. In a control 200 wide with a
// left label of 80 and a gap of 4, it runs from 0 to 84. A hidden label gives an empty rectangle,
// which callers test for.
void TZpLabeledEditControl::RectGetLabel(TRect &R)
{
    if (!FLabelInfo->LabelVisible()) {
        R = TRect();
        return;
    }
    const int W = FLabelInfo->LabelWidth(), H = FLabelInfo->LabelHeight(), S = FLabelInfo->GetSpacing();
    switch (FLabelInfo->LabelPosition()) {
    case lpTop: R.Bottom = R.Top + H; break;
    case lpLeft: R.Right = R.Left + W + S; break;
    case lpRight: R.Left = R.Right - W - S; break;
    case lpDown: R.Top = R.Bottom - H; break;
    }
}

// The part of the strip that holds the text: without the gap, and a little lower for side labels.
// In the same example it runs from 0 to 80, starting GetTopSpacing pixels below the top.
void TZpLabeledEditControl::RectGetCorectLabel(TRect &R)
{
    if (!FLabelInfo->LabelVisible()) {
        R = TRect();
        return;
    }
    const int W = FLabelInfo->LabelWidth(), H = FLabelInfo->LabelHeight();
    switch (FLabelInfo->LabelPosition()) {
    case lpTop: R.Bottom = R.Top + H; break;
    case lpLeft:
        R.Right = R.Left + W;
        R.Top += FLabelInfo->GetTopSpacing();
        break;
    case lpRight:
        R.Left = R.Right - W;
        R.Top += FLabelInfo->GetTopSpacing();
        break;
    case lpDown: R.Top = R.Bottom - H; break;
    }
}

// Cuts off the strip that RectGetLabel returns; the two must change together. The limits keep the
// rectangle from turning inside out: a strip of 84 in a control 50 wide gives Left = 50 and a
// width of 0, not a negative one.
void TZpLabeledEditControl::RectDecLabel(TRect &R)
{
    if (!FLabelInfo || !FLabelInfo->LabelVisible())
        return;
    const int W = FLabelInfo->LabelWidth(), H = FLabelInfo->LabelHeight(), S = FLabelInfo->GetSpacing();
    switch (FLabelInfo->LabelPosition()) {
    case lpTop: R.Top = std::min(R.Top + H, R.Bottom); break;
    case lpLeft: R.Left = std::min(R.Left + W + S, R.Right); break;
    case lpRight: R.Right = std::max(R.Right - W - S, R.Left); break;
    case lpDown: R.Bottom = std::max(R.Bottom - H, R.Top); break;
    }
}

// Shrinks a window-sized rectangle by each non-client layer from the outside in; the corner that
// remains is the client origin in window coordinates. If the layers take 86 pixels at the left and
// 2 at the top, window point (90, 12) becomes client point (4, 10).
void TZpLabeledEditControl::RectWinToClient(TRect &R)
{
    TRect Origin(0, 0, Width(), Height());
    RectDecFrameA(Origin);
    RectDecLabel(Origin);
    RectDecFrameB(Origin);
    RectDecBevel(Origin);
    RectDecBorder(Origin);
    R.Offset(-Origin.Left, -Origin.Top);
}

// The width left beside a side label and its gap, never below 0. A hidden label, or one above or
// below, leaves the full width.
int TZpLabeledEditControl::GetEditWidth()
{
    const TLabelPosition P = FLabelInfo->LabelPosition();
    if (FLabelInfo->LabelVisible() && (P == lpLeft || P == lpRight))
        return std::max(0, Width() - FLabelInfo->LabelWidth() - FLabelInfo->GetSpacing());
    return Width();
}

void TZpLabeledEditControl::SetEditWidth(int W)
{
    const TLabelPosition P = FLabelInfo->LabelPosition();
    if (!FLabelInfo->LabelVisible() || (P != lpLeft && P != lpRight))
        return;
    // The control keeps its width and the label takes up the difference: at a width of 200 and a
    // gap of 4, an edit width of 120 gives a label of 76. An edit width of 198 would give -2 and
    // so becomes a label of 0.
    const int Rest = Width() - W - FLabelInfo->GetSpacing();
    FLabelInfo->SetWidth(Rest >= 0 ? Rest : 0);
}

int TZpLabeledEditControl::GetEditHeight()
{
    const TLabelPosition P = FLabelInfo->LabelPosition();
    if (FLabelInfo->LabelVisible() && (P == lpTop || P == lpDown))
        return std::max(0, Height() - FLabelInfo->LabelHeight());
    return Height();
}

void TZpLabeledEditControl::SetEditHeight(int H)
{
    const TLabelPosition P = FLabelInfo->LabelPosition();
    if (!FLabelInfo->LabelVisible() || (P != lpTop && P != lpDown))
        return;
    // As with the width, the label takes the rest: in a control 40 high, an edit height of 21
    // leaves a label of 19. A request above the control's height gives 0.
    FLabelInfo->SetHeight(H > Height() ? 0 : std::max(0, Height() - H));
}

// Sets all four values afresh, so bold or a colour from an earlier state does not stick. The order
// decides the colour: the hot colour is set last and wins over the one for a checked value, while
// bold stays.
void TZpLabeledEditControl::DoUpdateLabelFont(QString &FontName, int &FontHeight, TColor &FontColor,
    TFontStyles &FontStyle)
{
    GetDPIInfo()->GetCoreFontNameAndHeight(FontName, FontHeight);
    FontColor = TColor(0);
    FontStyle = TFontStyles();
    if (FRequiredValue || FCheckingValue)
        FontStyle.Include(fsBold);
    if (FCheckingValue)
        FontColor = TColor(0xFF0000);
    if (FEnter)
        FontColor = FLabelInfo->LabelFontEnterColor();
}

void TZpLabeledEditControl::PaintLabel(const TRect &RL, const TRect &RX)
{
    if (!FLabelInfo->LabelVisible() || !FLabelInfo->CaptionText())
        return;
    // The text lies in window coordinates: so does the mouse point it paints hot links for.
    TPoint Mouse = OriginalScreenToClient(GetMouseCursorPosOnScreen());
    // An empty rectangle at the window's corner comes back holding the client origin with its sign
    // reversed, so subtracting it turns the client point into a window point.
    TRect Origin(0, 0, 0, 0);
    RectWinToClient(Origin);
    Mouse = Mouse + TPoint(-Origin.Left, -Origin.Top);
    TColor Face = Colors()->Color();
    // With ParentColor the strip takes the colour of the surface around the control, so that the
    // label seems to stand on the parent.
    if (Colors()->ParentColor() && Parent()) {
        if (auto *P = dynamic_cast<TZpDataControl *>(Parent()))
            Face = P->GetFaceColor();
        else
            Face = Parent()->Color();
    }
    TColor Light = 0, Shadow = 0;
    CreateColorLS(Face, Light, Shadow, 50);
    TCanvas *C = NCCanvas();
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Face);
    // Fills the whole strip with its gap, which wipes the previous text; the text itself is then
    // drawn with a clear brush and erases nothing.
    C->FillRect(RL);
    FLabelInfo->DoUpdateFont(false);
    THTMLTextString *Text = FLabelInfo->CaptionText();
    Text->SetRect(RX);
    Text->SetOffset(TPoint(0, 0));
    FLastEnter = FEnter;
    C->Brush()->SetStyle(bsClear);
    Text->Paint(C, Enabled(), Light, Shadow, FLabelInfo->ColorOfLight(), FLabelInfo->ColorOfShadow(),
        FLabelInfo->LabelShadeMode(), FLabelInfo->LabelShiftOutline(), Mouse, FHotURL);
}

// Both rectangles are taken from R before RectDecLabel shortens it. The caller gets back what is
// left for the border and the inner layers.
void TZpLabeledEditControl::PaintNCBeforeBorder(TRect &R)
{
    TRect RL = R, RX = R;
    RectGetLabel(RL);
    RectGetCorectLabel(RX);
    PaintLabel(RL, RX);
    RectDecLabel(R);
}

// Reserves the same strip that PaintNCBeforeBorder gives to the label. If the two differed, the
// label would cover the client area or leave a gap.
void TZpLabeledEditControl::DoNCCalcSizeBeforeBorder(TRect &R)
{
    RectDecLabel(R);
}

// The edit part is always 21 pixels, and only a visible label above or below adds its height: a
// label of 17 gives 38. It also works before the label object exists.
int TZpLabeledEditControl::AutosizeHeight() const
{
    if (!FLabelInfo || !FLabelInfo->LabelVisible())
        return 21;
    const TLabelPosition P = FLabelInfo->LabelPosition();
    return P == lpTop || P == lpDown ? FLabelInfo->LabelHeight() + 21 : 21;
}

// While Autosize is on, the height asked for is ignored, so setting the height only starts a new
// calculation.
void TZpLabeledEditControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // A plain pixel count, not scaled: ChangeScale scales the label's sizes instead.
    if (FAutosize)
        AHeight = AutosizeHeight();
    TZpDataControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TZpLabeledEditControl::ChangeScale(int M, int D)
{
    TZpDataControl::ChangeScale(M, D);
    if (M == D)
        return;
    // MulDiv rounds to the nearest pixel: going from 96 to 120, a label width of 80 becomes 100.
    // Each setter rebuilds the window if its value really changes.
    FLabelInfo->SetWidth(MulDiv(FLabelInfo->LabelWidth(), M, D));
    FLabelInfo->SetHeight(MulDiv(FLabelInfo->LabelHeight(), M, D));
}

// ---- hot label and links

TRect TZpLabeledEditControl::LabelStripInClient()
{
    // Client coordinates start after the strip, so a label at the left or top gets negative ones:
    // a left strip of 84 with no other layers runs from -84 to 0.
    TRect R(0, 0, Width(), Height());
    RectGetLabel(R);
    if (R.IsEmpty())
        return TRect();
    RectWinToClient(R);
    return R;
}

// Takes a client point and moves it to window coordinates for IsAnchor. False with an empty URL
// means there is no label or no link there.
bool TZpLabeledEditControl::LabelAnchorAt(TPoint ClientPoint, QString &URL)
{
    URL.clear();
    if (LabelStripInClient().IsEmpty())
        return false;
    TRect Origin(0, 0, 0, 0);
    RectWinToClient(Origin);
    ClientPoint = ClientPoint + TPoint(-Origin.Left, -Origin.Top);
    return FLabelInfo->IsAnchor(ClientPoint, URL);
}

// Runs on each mouse move over the non-client area, so the test of FEnter limits the repaint to
// the first move inside the strip. The base class is told in any case.
void TZpLabeledEditControl::DoMouseEnter()
{
    if (!FEnter && Enabled()) {
        const TPoint P = OriginalScreenToClient(GetMouseCursorPosOnScreen());
        const TRect S = LabelStripInClient();
        if (!S.IsEmpty() && P.X >= S.Left && P.X <= S.Right && P.Y >= S.Top && P.Y < S.Bottom) {
            FEnter = true;
            FLabelInfo->DoUpdateFont(false);
            InvalidateWhole();
            Update();
        }
    }
    TZpDataControl::DoMouseEnter();
}

// WMMouseMoveLabel also calls this on every client move. The test of FEnter keeps those calls from
// repainting each time, but DoValid runs on all of them.
void TZpLabeledEditControl::DoMouseLeave()
{
    DoValid();
    if (FEnter && Enabled()) {
        FEnter = false;
        FLabelInfo->DoUpdateFont(false);
        InvalidateWhole();
        Update();
    }
    TZpDataControl::DoMouseLeave();
}

void TZpLabeledEditControl::WMNCHitTest(TMessage &Message)
{
    TZpDataControl::WndProc(Message);
    // Windows sends no mouse moves for a point that is nowhere; as a border it sends
    // WM_NCMOUSEMOVE, which is what makes the label hot.
    if (Message.Result == HTNOWHERE)
        Message.Result = HTBORDER;
    QString URL;
    // This message carries screen coordinates, unlike the move and button messages, so the point
    // is converted first.
    if (LabelAnchorAt(OriginalScreenToClient(SmallPointToPoint(Message.LParam)), URL))
        Message.Result = HTCLIENT;
    else if (Cursor() != crDefault)
        SetCursor(crDefault);
}

void TZpLabeledEditControl::WMMouseMoveLabel(TMessage &Message)
{
    QString URL;
    LabelAnchorAt(SmallPointToPoint(Message.LParam), URL);
    ZpControlBase::TrackLinkUnderMouse(this, URL, FHotURL, FOldHotURL, OnAnchorEnter, OnAnchorExit);
    // FHotURL also feeds the painting and the hint, so it must not keep a link the mouse has left.
    if (URL.isEmpty())
        FHotURL.clear();
    TZpDataControl::WndProc(Message);
    // Any move in the client area ends the hot label.
    FreeHoverTimer();
    DoMouseLeave();
}

// True when the label took the button message for itself.
bool TZpLabeledEditControl::MouseButtonLabel(TMessage &Message)
{
    // Without a label strip every button message goes to the base class. Otherwise the special
    // handlers are asked first and links second. A left press on a link is taken too, so that the
    // base class does not act on it, and the link opens on release.
    if (LabelStripInClient().IsEmpty())
        return false;
    const TPoint P = SmallPointToPoint(Message.LParam);
    QString URL;
    switch (Message.Msg) {
    case WM_LBUTTONDOWN: return SpeciallyHandledMouseLButtonDown(P) || LabelAnchorAt(P, URL);
    case WM_LBUTTONUP:
        if (SpeciallyHandledMouseLButtonUp(P))
            return true;
        if (!LabelAnchorAt(P, URL))
            return false;
        // An OnAnchorClick handler replaces the default action; only without one does the core
        // open the link.
        FHotURL = URL;
        if (OnAnchorClick)
            OnAnchorClick(this, FHotURL);
        else
            GetZpCore()->ExecuteAnchor(this, FHotURL);
        return true;
    case WM_RBUTTONDOWN: return SpeciallyHandledMouseRButtonDown(P);
    case WM_RBUTTONUP: return SpeciallyHandledMouseRButtonUp(P);
    default: return false;
    }
}

void TZpLabeledEditControl::CMDialogCharLabel(TMessage &Message)
{
    if (Visible() && Enabled() && CanFocus() && FLabelInfo->CaptionText()) {
        // Exactly Alt has to be down. AltGr reports Ctrl and Alt together, so typing a character
        // with it does not move the focus.
        const bool AltOnly =
            (KeyDataToShiftState(Message.LParam) & TShiftState{ssShift, ssAlt, ssCtrl}) == TShiftState{ssAlt};
        FLabelInfo->DoUpdateFont(false);
        const QChar Key = QChar(char16_t(Message.WParam)).toUpper();
        // Both sides are in upper case, so an accelerator N answers to n as well. A result of 1
        // reports the key as used, which ends the search among the other controls.
        if (AltOnly && FLabelInfo->CaptionText()->AccelatorList().toUpper().contains(Key)) {
            SetFocus();
            Message.Result = 1;
            return;
        }
    }
    TZpDataControl::WndProc(Message);
}

void TZpLabeledEditControl::CMHintShow(TMessage &Message)
{
    Message.Result = ZpControlBase::LinkOrDecoratedHint(this, reinterpret_cast<THintInfo *>(Message.LParam), FHotURL,
        OnAnchorHint, TPoint(GetDPIpix(10), -GetDPIpix(10)), GetComponentHint());
}

// The base class must see a message once at most: the hit test, mouse move and accelerator
// handlers pass it on themselves, and button messages go on only if the label declined them.
void TZpLabeledEditControl::WndProc(TMessage &Message)
{
    switch (Message.Msg) {
    case WM_NCHITTEST: WMNCHitTest(Message); return;
    case WM_NCMOUSEMOVE:
        TZpDataControl::WndProc(Message);
        DoMouseEnter();
        return;
    case WM_MOUSEMOVE: WMMouseMoveLabel(Message); return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        if (!MouseButtonLabel(Message))
            TZpDataControl::WndProc(Message);
        return;
    case CM_DIALOGCHAR:
        if (!Visible() || !Enabled())
            TZpDataControl::WndProc(Message);
        else
            CMDialogCharLabel(Message);
        return;
    case CM_HINTSHOW: {
        // The base class fills in the hint data first; HintInClientArea then works on it, only
        // when the cursor is inside the client area.
        TZpDataControl::WndProc(Message);
        auto *Info = reinterpret_cast<THintInfo *>(Message.LParam);
        if (Info && ClientRect().Contains(Info->CursorPos))
            HintInClientArea(Info);
        return;
    }
    default: TZpDataControl::WndProc(Message); return;
    }
}
