/*
 * Paints one control, or one collection item, into a private buffer and copies the result to a
 * canvas. The constructor fills the buffer with the background and turns it against the rotation
 * angle, so body, captions and icons are painted as if upright. BeginPaintTopParts then saves the
 * body, PaintCaptions and PaintIcons draw over it, and BeginPaintOverlayParts restores the body
 * outside the client area, turns the picture back and adds the focus frame, ready for
 * DrawToCanvas. Sheets and composed slices come from the shared ZpStyleCache, while default,
 * focus, blink and mouse state live in the core and outlast the painter.
 */
#include "package/visual/ZpStyleComponent.h"

#include "platform/Collections.h"
#include "package/visual/ZpCaption.h"
#include "package/visual/ZpImageList.h"
#include "package/visual/ZpStyleCache.h"
#include "platform/Forms.h"

#include <QImage>

#include <algorithm>

namespace {

// Finds the window that stands for a collection item in the mouse test; null when the item has no
// collection, the collection's owner is no window, or Obj is no collection item.
TWinControl *OwnerWindowOf(TObject *Obj)
{
    if (auto *Item = dynamic_cast<TCollectionItem *>(Obj))
        return Item->Collection() ? dynamic_cast<TWinControl *>(Item->Collection()->GetOwner()) : nullptr;
    return nullptr;
}

// Blends the source rectangle of the sheet stretched onto the destination of Target.
void BlendStretched(TBitmap32 &Target, const TBitmap32 *Sheet, int X, int Y, int SX, int SY, int SrcX, int SrcY,
    int SrcSX, int SrcSY)
{
    // Slices without area are expected here: with W 10 and sx1 and sx3 both 6, ComposeNineSlices
    // gets a MidW of -2, and the middle column is skipped while the corners are still drawn, the
    // right over the left.
    if (Target.Empty() || !Sheet || SX < 1 || SY < 1 || SrcSX < 1 || SrcSY < 1)
        return;
    // At equal size nothing needs resampling, so the pixels come straight from the sheet and no
    // slice is added to the cache.
    if (SX == SrcSX && SY == SrcSY)
        ZpBlendImage(Target, X, Y, Sheet->Image(), Bounds(SrcX, SrcY, SrcSX, SrcSY));
    else
        ZpBlendStyleLayer(Target, X, Y, ZpStyleCache::Slice({Sheet, SrcX, SrcY, SrcSX, SrcSY, SX, SY}));
}

// The slices of one PaintSimple call, composed on a transparent picture of the paint size.
void ComposeNineSlices(const TZpLayerKey &Key, TBitmap32 &Target)
{
    // The names are bound by position, so their order and count must match the list that
    // PaintSimple puts into the key. Swapping two of them still compiles, as all are int.
    const auto [W, H, OffsetX, OffsetY, sx1, sx2, sx3, sx4, sx5, sy1, sy2, sy3, vSX2, vSY2, wa, Bits] = Key.Measures;
    const TZpStyleComponentParts Parts = TZpStyleComponentParts::FromInt(std::uint64_t(Bits));
    const TBitmap32 *S = Key.Sheet;
    // Columns and rows of the cell in the sheet: with OffsetX 0, sx1 4, sx2 10, sx4 1 and sx5 10,
    // the divider starts at XD 14 and the right column at X3 25. sx2, sx5 and sy2 only position
    // what follows; the stretched slices take their source size from vSX2 and vSY2.
    const int XD = OffsetX + sx1 + sx2, X3 = XD + sx4 + sx5, Y2 = OffsetY + sy1, Y3 = Y2 + sy2;
    // What the fixed corners leave of the paint size; zero or negative when the control is smaller
    // than its frame.
    const int MidW = W - sx1 - sx3, MidH = H - sy1 - sy3;
    struct TSlice
    {
        // The part, its destination in the target, then its source in the sheet. The divider and
        // second centre are placed from the right by wa: with W 100, sx3 4, wa 20 and sx4 1, the
        // divider covers x 76 and the second centre the 19 pixels from 77 up to the right column
        // at 96.
        TZpStyleComponentPart Part;
        int X, Y, SX, SY, SrcX, SrcY, SrcSX, SrcSY;
    };
    // The slice table, in its drawing order: the divider and second centre over the centre.
    const TSlice Slices[] = {
        {cpTL, 0, 0, sx1, sy1, OffsetX, OffsetY, sx1, sy1},
        {cpT, sx1, 0, MidW, sy1, OffsetX + sx1, OffsetY, vSX2, sy1},
        {cpTR, W - sx3, 0, sx3, sy1, X3, OffsetY, sx3, sy1},
        {cpL, 0, sy1, sx1, MidH, OffsetX, Y2, sx1, vSY2},
        {cpC, sx1, sy1, MidW, MidH, OffsetX + sx1, Y2, vSX2, vSY2},
        {cpDivider, W - sx3 - wa, sy1, sx4, MidH, XD, Y2, vSX2, vSY2},
        {cpC2, W - sx3 - wa + sx4, sy1, wa - sx4, MidH, XD + sx4, Y2, vSX2, vSY2},
        {cpR, W - sx3, sy1, sx3, MidH, X3, Y2, sx3, vSY2},
        {cpBL, 0, H - sy3, sx1, sy3, OffsetX, Y3, sx1, sy3},
        {cpB, sx1, H - sy3, MidW, sy3, OffsetX + sx1, Y3, vSX2, sy3},
        {cpBR, W - sx3, H - sy3, sx3, sy3, X3, Y3, sx3, sy3},
    };
    for (const TSlice &L : Slices)
        if (Parts.Contains(L.Part))
            BlendStretched(Target, S, L.X, L.Y, L.SX, L.SY, L.SrcX, L.SrcY, L.SrcSX, L.SrcSY);
}

// Copies the pixels of Body outside Inside (an empty rectangle: all of them) into Dest, a
// bitmap of Body's size.
void CopyOutside(TBitmap32 &Dest, const QImage &Body, const TRect &Inside)
{
    // Both pictures are walked as unpadded 32-bit rows of W pixels, so Body must have that format
    // and exactly Dest's size. Inside must already be clipped to the bitmap, because its Left and
    // Right are used as offsets into the row unchecked.
    const int W = Dest.Width(), H = Dest.Height();
    std::uint32_t *To = Dest.Bits();
    const auto *From = reinterpret_cast<const std::uint32_t *>(Body.constBits());
    for (int Y = 0; Y < H; ++Y, To += W, From += W) {
        if (Y < Inside.Top || Y >= Inside.Bottom) {
            std::copy(From, From + W, To);
        } else {
            std::copy(From, From + Inside.Left, To);
            std::copy(From + Inside.Right, From + W, To + Inside.Right);
        }
    }
}

TColor32 Opaque32(TColor Color)
{
    // A colour of clNone has no pixel value to convert, so a light grey takes its place.
    return Color32(Color == clNone ? TColor(0xF0F0F0) : Color);
}

} // namespace

// ---------------------------------------------------------------- construction

TZpStyleComponent::TZpStyleComponent(TObject *aRealDrawedObject, TObject *aDrawedObject, const TRect &PaintRect,
    TCanvas *Canvas, TPoint MousePosOnScreen, TPoint MousePosInClient, TColor ColorOrTransparent, int RotationAngle)
    : FCanvas(Canvas), FMousePosOnScreen(MousePosOnScreen), FRotationAngle(RotationAngle),
      FRealDrawedObject(aRealDrawedObject), FDrawedObject(aDrawedObject)
{
    // Measuring only: no buffers are created, and the painting methods, which test for them, do
    // nothing.
    if (!FDrawedObject) {
        FPaintRectNotRotated = PaintRect;
        FPaintRect = PaintRect;
        return;
    }
    const int W = PaintRect.Width(), H = PaintRect.Height();
    const int X = MousePosInClient.X, Y = MousePosInClient.Y;
    FMousePosNotRotated = MousePosInClient;
    // Turns the mouse into the coordinates of the upright picture. For a control of 100 by 20 at
    // 90 degrees, the point (30, 5) becomes (5, 70) in a paint rectangle 20 wide and 100 high.
    // With another angle the position stays at (-1, -1).
    switch (RotationAngle) {
    case 0: FMousePosInClient = {X, Y}; break;
    case 90: FMousePosInClient = {Y, W - X}; break;
    case 180: FMousePosInClient = {W - X, H - Y}; break;
    case 270: FMousePosInClient = {H - Y, X}; break;
    default: break;
    }
    FPaintRect = (RotationAngle == 90 || RotationAngle == 270) ? TRect(PaintRect.Top, PaintRect.Left, H, W) : PaintRect;
    FBufferImageCtrl = std::make_unique<TBitmap32>();
    FBufferImageBackup = std::make_unique<TBitmap32>();
    FPaintRectNotRotated = PaintRect;
    // Works in the control's real orientation, so FPaintRectNotRotated has to be set before it,
    // and the turn below has to come after it.
    PrepareBackground(ColorOrTransparent);
    if (!FPaintRect.IsEmpty() && !FBufferImageCtrl->Empty()) {
        // The buffer is turned by the opposite of the control's angle, 270 for 90;
        // BeginPaintOverlayParts turns it by the angle itself and so undoes this.
        switch (RotationAngle) {
        case 90: FBufferImageCtrl->Rotate270(); break;
        case 180: FBufferImageCtrl->Rotate180(); break;
        case 270: FBufferImageCtrl->Rotate90(); break;
        default: break;
        }
    }
    // The backup gets its pixels when the top parts begin (transparent, should they not).
}

TZpStyleComponent::~TZpStyleComponent()
{
    // Captions and canvas are borrowed, so they are dropped and not freed; the two buffers go with
    // their unique_ptr.
    FControlCaptionInfo1 = nullptr;
    FControlCaptionInfo2 = nullptr;
    FCanvas = nullptr;
}

void TZpStyleComponent::PrepareBackground(TColor ColorOrTransparent)
{
    const TRect &R = FPaintRectNotRotated;
    // Leaves the buffer empty, which the later painting steps test for before they draw.
    if (R.Width() < 1 || R.Height() < 1)
        return;
    TBitmap32 &B = *FBufferImageCtrl;
    B.SetSize(R.Width(), R.Height());
    if (auto *Control = dynamic_cast<TControl *>(FDrawedObject)) {
        // clNone lets the parent show through; any other colour fills the buffer and spares
        // painting the parent.
        if (ColorOrTransparent == clNone) {
            // A form's colour comes with its image.
            if (Control->Parent() && !dynamic_cast<TCustomForm *>(Control->Parent()))
                B.Clear(Opaque32(Control->Parent()->Color()));
            // Without a parent nothing is drawn underneath, so the buffer cannot count as opaque,
            // and BeginPaintOverlayParts may have to reset its alpha.
            FBackgroundOpaque = Control->Parent() != nullptr;
            DrawParentImage(Control, R, &B);
        } else {
            B.Clear(Color32(ColorOrTransparent));
            // A collection item given clNone passes both branches: its buffer gets no background
            // and FBackgroundOpaque stays false.
            FBackgroundOpaque = true;
        }
    } else if (dynamic_cast<TCollectionItem *>(FDrawedObject) && ColorOrTransparent != clNone) {
        B.Clear(Color32(ColorOrTransparent));
        FBackgroundOpaque = true;
    }
}

void DrawParentImage(TControl *Control, const TRect &PaintRect, TBitmap32 *Dest)
{
    if (!Control || !Dest || Dest->Empty() || !Control->Parent())
        return;
    TWinControl *Parent = Control->Parent();
    if (dynamic_cast<TCustomForm *>(Parent))
        Dest->Clear(Opaque32(Parent->Color()));
    // The parent erases and paints itself on Dest's canvas, moved so that PaintRect's corner is
    // at (0, 0) and clipped to its client area: its own content, not its other children.
    TCanvas *C = Dest->Canvas();
    // The origin and clip changed below belong to Dest's own canvas, on which the painter goes on
    // drawing, so they are put back at the end.
    const int Saved = C->SaveDC();
    const TPoint Org = C->ViewportOrg();
    C->SetViewportOrg({Org.X - Control->Left() - PaintRect.Left, Org.Y - Control->Top() - PaintRect.Top});
    // The rectangle is in the parent's client coordinates, so it has to follow the move of the
    // origin.
    C->IntersectClipRect(Rect(0, 0, Parent->ClientWidth(), Parent->ClientHeight()));
    // A form is not asked to erase, as its colour was already filled in above.
    if (!dynamic_cast<TCustomForm *>(Parent))
        Parent->Perform(WM_ERASEBKGND, WPARAM(C), 0);
    Parent->Perform(WM_PAINT, WPARAM(C), 0);
    C->RestoreDC(Saved);
    C->Flush();
}

TZpCore *TZpStyleComponent::Core() const
{
    return GetZpCore();
}

TZpDPIInfo *TZpStyleComponent::ZpCoreGetDPIInfo()
{
    // A painter lives for one paint, in which the DPI of what it draws does not change.
    if (!FDPIInfo)
        FDPIInfo = GetZpCore()->GetDPIInfo(FDrawedObject ? FDrawedObject : FRealDrawedObject);
    return FDPIInfo;
}

TZpDPIInfo *TZpStyleComponent::GetDPIInfo()
{
    return ZpCoreGetDPIInfo();
}

// ---------------------------------------------------------------- state

void TZpStyleComponent::SetControlIsDefault(bool Value)
{
    // The painter's own flag is set for every drawn object, but the form's entry changes just for
    // a control that has a parent form.
    FControlIsDefault = Value;
    auto *Control = dynamic_cast<TControl *>(FDrawedObject);
    if (!Control)
        return;
    TObject *Form = GetParentForm(Control, true);
    if (!Form)
        return;
    // Clearing first checks that the entry still names this control, so a control losing the
    // default state does not wipe out another that has taken it over.
    if (Value)
        Core()->SetObjDefault(Form, Control);
    else if (Core()->GetObjDefault(Form) == Control)
        Core()->SetObjDefault(Form, nullptr);
}

void TZpStyleComponent::SetControlIsFocusedOnForeground(bool Value)
{
    FControlIsFocusedOnForeground = Value;
    // GetIsFocusAnytimeVisible returns FControlHasTabStopWanted unless a painter overrides it, so
    // SetControlHasTabStopWanted must be called before this setter to have an effect on it.
    if (!GetIsFocusAnytimeVisible())
        return;
    // While no window of the process has the focus, GetFocus gives 0 and the entry is kept, so
    // ControlIsFocusedOnBackground still holds for this object.
    if (Value)
        Core()->SetObjFocused(FDrawedObject);
    else if (Core()->ObjFocused() == FDrawedObject && GetFocus() != 0)
        Core()->SetObjFocused(nullptr);
}

bool TZpStyleComponent::ControlIsFocusedOnBackground() const
{
    // The null test matters: without it a measuring painter would match a core that has no focused
    // object.
    return FDrawedObject && Core()->ObjFocused() == FDrawedObject;
}

bool TZpStyleComponent::ControlIsBlinking() const
{
    const auto &List = Core()->ObjBlinking();
    return FDrawedObject && std::find(List.begin(), List.end(), FDrawedObject) != List.end();
}

void TZpStyleComponent::SetControlIsBlinking(bool Value)
{
    // Leaving when nothing changes keeps the object from entering the list twice.
    if (!FDrawedObject || Value == ControlIsBlinking())
        return;
    auto &List = Core()->ObjBlinking();
    if (Value)
        List.push_back(FDrawedObject);
    else
        List.erase(std::remove(List.begin(), List.end(), FDrawedObject), List.end());
}

bool TZpStyleComponent::IsMouseInside() const
{
    // The mouse and the windows stand still during one paint: the window search runs once.
    if (!FPaintRect.Contains(FMousePosInClient))
        return false;
    // The rectangle test above runs on each call; the answer of the window search is kept in
    // mutable fields, since this method is const.
    if (FMouseInsideKnown)
        return FMouseInside;
    FMouseInside = MouseOverOwnWindow();
    FMouseInsideKnown = true;
    return FMouseInside;
}

bool TZpStyleComponent::MouseOverOwnWindow() const
{
    TWinControl *Under = FindVCLWindow(FMousePosOnScreen);
    if (!Under)
        return false;
    // A drawn window must itself be the one under the mouse; a child window lying over it counts
    // as outside.
    if (auto *Own = dynamic_cast<TWinControl *>(FDrawedObject))
        return Under == Own;
    if (dynamic_cast<TCollectionItem *>(FDrawedObject)) {
        TWinControl *Owner = OwnerWindowOf(FDrawedObject);
        return Owner && Under == Owner;
    }
    // Other drawn objects, such as controls without a window, have no window to compare, so
    // finding a VCL window at the point is enough, and the rectangle test in IsMouseInside
    // decides.
    return true;
}

void TZpStyleComponent::SetObjectWithMouseIn(TObject *NewControl, TObject *ControlForDetection, const TRect &HoldRect)
{
    TZpCore *C = GetZpCore();
    if (NewControl) {
        C->SetObjWithMouseIn(NewControl);
        C->SetObjWithMouseInHoldRect(HoldRect);
    } else if (C->ObjWithMouseIn() && C->ObjWithMouseIn() == ControlForDetection) {
        C->SetObjWithMouseIn(nullptr);
    }
}

// ---------------------------------------------------------------- virtual operations

void TZpStyleComponent::DrawBody()
{
    throw EAbstractError(QStringLiteral("Abstract Error"));
}

int TZpStyleComponent::GetSpaceAfterIcon()
{
    return GetDPIInfo()->GetDPIpix(4);
}

TRect TZpStyleComponent::GetClientRectFor(const TRect &PaintRect)
{
    // With frame measures of 4 left and right and 3 above and below, a rectangle (0, 0, 100, 30)
    // gives (4, 3, 96, 27). With the zero measures of this class the whole rectangle is client
    // area.
    return {PaintRect.Left + GetSX1(), PaintRect.Top + GetSY1(), PaintRect.Right - GetSX3(),
        PaintRect.Bottom - GetSY3()};
}

// ---------------------------------------------------------------- painting

void TZpStyleComponent::BeginPaintTopParts()
{
    // Has to run after the body is painted and before captions and icons, because this copy is
    // what later replaces anything they draw over the frame.
    if (!FBufferImageCtrl || !FBufferImageBackup)
        return;
    // A copy of its own: sharing the pixels would only move the copy to the first caption.
    FBufferImageBackup->SetImage(FBufferImageCtrl->Image().copy());
}

void TZpStyleComponent::PaintCaption(TZpCaptionedComponentCaption *Caption, const TRect &Region, TCanvas *Canvas,
    TRect &FocusRect, QString &HotURL)
{
    if (!Caption || Region.Width() <= 0)
        return;
    // Collected in a local string so that a second caption without a link under the mouse does not
    // erase the link found in the first.
    QString URL;
    FocusRect = Caption->PaintText(Canvas, Region, FControlIsEnabled, clWhite, TColor(0xA0A0A0), FMousePosInClient, URL);
    if (!URL.isEmpty())
        HotURL = URL;
}

void TZpStyleComponent::PaintCaptions(TBitmap32 *ImageToDrawTo, QString &HotURL)
{
    HotURL.clear();
    TBitmap32 *Target = ImageToDrawTo ? ImageToDrawTo : FBufferImageCtrl.get();
    if (!Target || Target->Empty())
        return;
    // Lays out the icons along with the captions. PaintIcons does no layout of its own, so it
    // relies on this call or an earlier PrepareAllRegions.
    PrepareAllRegions(false);
    TCanvas *C = Target->Canvas();
    const int Saved = C->SaveDC();
    // Regions are in FPaintRect's coordinates while the buffer starts at (0, 0): with
    // FPaintRect.Left 10, a caption at x 14 lands on column 4.
    C->SetWindowOrg(FPaintRect.TopLeft());
    PaintCaption(FControlCaptionInfo1, FControlCaptionRect1, C, FControlFocusRect1, HotURL);
    PaintCaption(FControlCaptionInfo2, FControlCaptionRect2, C, FControlFocusRect2, HotURL);
    C->RestoreDC(Saved);
    C->Flush();
}

void TZpStyleComponent::PaintIcons(TBitmap32 *ImageToDrawTo)
{
    TBitmap32 *Target = ImageToDrawTo ? ImageToDrawTo : FBufferImageCtrl.get();
    if (!Target || Target->Empty() || (FControlImageIndex1 < 0 && FControlImageIndex2 < 0))
        return;
    TZpDPIInfo *DPI = GetDPIInfo();
    TCanvas *C = Target->Canvas();
    const int Saved = C->SaveDC();
    C->SetWindowOrg(FPaintRect.TopLeft());
    // A list set by the control goes before the core's list; the second icon has the core's list
    // alone.
    TZpImageList *L1 = FControlImageList1 ? FControlImageList1 : DPI->GetCoreZpImageList(FControlImageListType1, false);
    if (L1 && FControlImageIndex1 >= 0)
        L1->DrawBetter(C, FControlImagePos1.X, FControlImagePos1.Y, FControlImageIndex1, FControlIsEnabled, false,
            false);
    TZpImageList *L2 = DPI->GetCoreZpImageList(FControlImageListType2, false);
    if (L2 && FControlImageIndex2 >= 0)
        L2->DrawBetter(C, FControlImagePos2.X, FControlImagePos2.Y, FControlImageIndex2, FControlIsEnabled, false,
            false);
    C->RestoreDC(Saved);
    C->Flush();
}

void TZpStyleComponent::BeginPaintOverlayParts()
{
    // Without a picture there is nothing to merge, but FPaintRect still returns to the control's
    // real orientation, as on the normal path.
    if (!FBufferImageCtrl || FBufferImageCtrl->Empty() || !FBufferImageBackup) {
        FPaintRect = FPaintRectNotRotated;
        FBufferImageBackup.reset();
        return;
    }
    TBitmap32 &Ctrl = *FBufferImageCtrl;
    // Skipped for a painter whose client area is meant to be transparent, and needless on an
    // opaque background.
    if (!ClientRectIsTransparent() && !FBackgroundOpaque)
        Ctrl.ResetAlpha();
    // The backup keeps the body outside the client area and takes the captions and icons inside.
    TRect Client = GetClientRectFor(FPaintRect);
    // From paint rectangle coordinates to buffer coordinates.
    Client.Offset(-FPaintRect.Left, -FPaintRect.Top);
    TRect Inside;
    // BeginPaintTopParts was not called; the backup gets the buffer's size so that both ways below
    // have a picture to work with.
    if (FBufferImageBackup->Empty())
        FBufferImageBackup->SetSize(Ctrl.Width(), Ctrl.Height());
    const bool Turned = FRotationAngle == 90 || FRotationAngle == 180 || FRotationAngle == 270;
    if (!Turned && FBufferImageBackup->Width() == Ctrl.Width() && FBufferImageBackup->Height() == Ctrl.Height()) {
        // Unturned, the same picture comes from the other side: the body outside the client area
        // goes back into the buffer, which keeps what it holds inside.
        IntersectRect(Inside, Client, Ctrl.BoundsRect());
        // In a buffer of 100 by 30 with the client area (4, 3, 96, 27), text that ran into row 1
        // or column 98 is replaced by the saved body, and the rest of the text stays. With no
        // client area the whole body comes back.
        CopyOutside(Ctrl, FBufferImageBackup->Image(), Inside);
        FPaintRect = FPaintRectNotRotated;
    } else {
        // Copied with its alpha and not blended, so the client area in the backup becomes exactly
        // that of the buffer.
        if (IntersectRect(Inside, Client, Ctrl.BoundsRect()))
            ZpBlendImage(*FBufferImageBackup, Inside.Left, Inside.Top, Ctrl.Image(), Inside, false);
        FPaintRect = FPaintRectNotRotated;
        switch (FRotationAngle) {
        case 90: FBufferImageBackup->Rotate90(); break;
        case 180: FBufferImageBackup->Rotate180(); break;
        case 270: FBufferImageBackup->Rotate270(); break;
        default: break;
        }
        // At 90 and 270 degrees the sides swap, so the buffer takes over the whole turned picture
        // with its new size.
        Ctrl.SetImage(FBufferImageBackup->Image());
    }
    FBufferImageBackup.reset();

    // The rectangles are asked for after FPaintRect has been turned back, and the frame is drawn
    // after the body was restored, which would otherwise erase it where it leaves the client area.
    for (const TRect &F : {GetFocusRect(), GetFocusRect2()}) {
        if (F.IsEmpty() || !FControlIsFocusedOnForeground || !GetIsFocusAnytimeVisible())
            continue;
        // One pixel black, one left as it is, along the frame.
        const TRect R = {F.Left - FPaintRect.Left, F.Top - FPaintRect.Top, F.Right - FPaintRect.Left,
            F.Bottom - FPaintRect.Top};
        auto Dot = [&Ctrl](int X, int Y) {
            // Parity of the position makes the pattern: (0, 0) turns black, (1, 0) and (0, 1)
            // stay, (1, 1) turns black. So the sides join at the corners without a break in the
            // rhythm.
            if (((X + Y) & 1) == 0)
                Ctrl.SetPixel(X, Y, clBlack32);
        };
        for (int X = R.Left; X < R.Right; ++X) {
            Dot(X, R.Top);
            Dot(X, R.Bottom - 1);
        }
        // The corners belong to the rows above, hence the start one lower and the end one higher.
        for (int Y = R.Top + 1; Y < R.Bottom - 1; ++Y) {
            Dot(R.Left, Y);
            Dot(R.Right - 1, Y);
        }
    }
    // Comes last, on the picture in its final orientation, so no restored body pixels cover the
    // mark.
    DrawControlIcon();
}

void TZpStyleComponent::DrawToCanvas()
{
    if (FCanvas && FBufferImageCtrl && !FBufferImageCtrl->Empty()) {
        const QImage &Img = FBufferImageCtrl->Image();
        FCanvas->DrawImage(Bounds(FPaintRect.Left, FPaintRect.Top, Img.width(), Img.height()), Img,
            Rect(0, 0, Img.width(), Img.height()), false);
    }
    // Done even when there was nothing to draw, but just for controls that carry the
    // IZpStyledWinControl mark; clNone means no colour is pending.
    if (FColorToSet != clNone && dynamic_cast<IZpStyledWinControl *>(FDrawedObject))
        if (auto *Control = dynamic_cast<TControl *>(FDrawedObject))
            Control->SetColor(FColorToSet);
}

// ---------------------------------------------------------------- nine slices

TBitmap32 *TZpStyleComponent::GetCachedStyleBMP32(const QString &StyleResourcePNGName)
{
    return ZpStyleCache::Sheet(StyleResourcePNGName);
}

void TZpStyleComponent::SetCachedStyleBMP32(const QString &StyleResourcePNGName, std::unique_ptr<TBitmap32> Sheet)
{
    // The cache takes over ownership, hence the release; the caller must not free the sheet.
    ZpStyleCache::SetSheet(StyleResourcePNGName, Sheet.release());
}

void TZpStyleComponent::FreeStyleCaches()
{
    // Pointers obtained from GetCachedStyleBMP32 are dead after this, so no painter may still be
    // using one.
    ZpStyleCache::Clear();
}

void TZpStyleComponent::PaintCenter(TBitmap32 *StyleBMP32, int X, int Y, int SX, int SY, int SrcX, int SrcY,
    int SrcSX, int SrcSY)
{
    // X and Y are buffer coordinates, not those of the paint rectangle. PaintTB, PaintLR and
    // PaintCorner all end here.
    if (FBufferImageCtrl)
        BlendStretched(*FBufferImageCtrl, StyleBMP32, X, Y, SX, SY, SrcX, SrcY, SrcSX, SrcSY);
}

void TZpStyleComponent::PaintTB(TBitmap32 *StyleBMP32, int X, int Y, int SX, int SrcX, int SrcY, int SrcSX, int SrcSY)
{
    // Passing the source height as the target height stretches the edge along its length only;
    // PaintLR does the same with the width.
    PaintCenter(StyleBMP32, X, Y, SX, SrcSY, SrcX, SrcY, SrcSX, SrcSY);
}

void TZpStyleComponent::PaintLR(TBitmap32 *StyleBMP32, int X, int Y, int SY, int SrcX, int SrcY, int SrcSX, int SrcSY)
{
    PaintCenter(StyleBMP32, X, Y, SrcSX, SY, SrcX, SrcY, SrcSX, SrcSY);
}

void TZpStyleComponent::PaintCorner(TBitmap32 *StyleBMP32, int X, int Y, int SrcX, int SrcY, int SrcSX, int SrcSY)
{
    // Source and target size are equal, so a corner is blended unscaled and never enters the slice
    // cache.
    PaintCenter(StyleBMP32, X, Y, SrcSX, SrcSY, SrcX, SrcY, SrcSX, SrcSY);
}

void TZpStyleComponent::PaintSimple(const TRect &R, const QString &StyleResourcePNGName, int OffsetX, int OffsetY,
    int sx1, int sx2, int sx3, int sx4, int sx5, int sy1, int sy2, int sy3, int vSX2, int vSY2, int wa,
    TZpStyleComponentParts PartsToDraw)
{
    // Of R only the size is used: the layer is blended at the buffer's own corner.
    if (!FBufferImageCtrl || FBufferImageCtrl->Empty() || R.Width() < 1 || R.Height() < 1)
        return;
    // Blending the slices one by one onto the buffer or their composition at once gives the same
    // picture; the composition is kept, so that a repaint blends one picture.
    const TZpLayerKey Key{GetCachedStyleBMP32(StyleResourcePNGName),
        {R.Width(), R.Height(), OffsetX, OffsetY, sx1, sx2, sx3, sx4, sx5, sy1, sy2, sy3, vSX2, vSY2, wa,
            int(PartsToDraw.ToInt())}};
    // The layer is composed once per key, so everything ComposeNineSlices reads has to be part of
    // the key. A measure left out would bring back a layer made for other values.
    ZpBlendStyleLayer(*FBufferImageCtrl, 0, 0, ZpStyleCache::Layer(Key, &ComposeNineSlices));
}
