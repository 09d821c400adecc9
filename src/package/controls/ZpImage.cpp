/*
 * Lays out and draws a picture with an icon on top. Changes to the picture and the layout setters
 * end in PictureChanged, which fits the bounds to the content, settles whether the control is
 * opaque and asks for a repaint. DestRect holds the placement rules, so the opacity test and Paint
 * work with the same rectangles. FDrawing is set while Paint runs and keeps PictureChanged from
 * invalidating.
 */
#include "package/controls/ZpImage.h"

#include "package/visual/ZpImageList.h"
#include "platform/Graphics.h"
#include "platform/Picture.h"

TZpImage::TZpImage(TComponent *AOwner) : TZpGraphicControl(AOwner), FPicture(std::make_unique<TPicture>())
{
    SetControlStyle(ControlStyle() | TControlStyle{csReplicatable});
    SetBounds(Left(), Top(), 105, 105);
    FPicture->OnChange = [this](TObject *Sender) { PictureChanged(Sender); };
}

TZpImage::~TZpImage()
{
    // The handler captures this, so it is detached before the picture is destroyed along with the
    // members.
    FPicture->OnChange = nullptr;
}

void TZpImage::SetPicture(TPicture *Value)
{
    FPicture->Assign(Value);
}

void TZpImage::SetFlag(bool &Field, bool Value)
{
    if (Field == Value)
        return;
    Field = Value;
    PictureChanged(this);
}

void TZpImage::SetImageListForControlType(TCoreImageListType Value)
{
    if (FImageListForControlType == Value)
        return;
    FImageListForControlType = Value;
    PictureChanged(this);
}

void TZpImage::SetImageIndex(TZpImageIndex Value)
{
    FImageIndex = std::max(Value, -1);
    PictureChanged(this);
}

TZpImageList *TZpImage::IconList()
{
    return GetCoreZpImageList(FImageListForControlType);
}

// With AutoSize the picture's size wins, and the icon's is used when the picture is empty. A side
// governed by the alignment is left alone: under alTop the height follows the content and the
// width stays.
bool TZpImage::CanAutoSize(int &NewWidth, int &NewHeight)
{
    int W = NewWidth, H = NewHeight;
    TZpImageList *List = FImageIndex >= 0 ? const_cast<TZpImage *>(this)->IconList() : nullptr;
    if (AutoSize() && FPicture->Width() > 0 && FPicture->Height() > 0) {
        W = FPicture->Width();
        H = FPicture->Height();
    } else if (List) {
        W = List->Width();
        H = List->Height();
    }
    if (AutoSize()) {
        const TAlign A = Align();
        if (A == alNone || A == alLeft || A == alRight || A == alCustom)
            NewWidth = W;
        if (A == alNone || A == alTop || A == alBottom || A == alCustom)
            NewHeight = H;
    }
    return true;
}

void TZpImage::PictureChanged(TObject *)
{
    int W = ClientWidth(), H = ClientHeight();
    CanAutoSize(W, H);
    if (W != Width() || H != Height())
        SetBounds(Left(), Top(), W, H);
    TControlStyle S = ControlStyle() - TControlStyle{csOpaque};
    if (TGraphic *G = FPicture->Graphic()) {
        G->SetTransparent(FTransparent);
        const TRect D = PictureRect();
        // A 200 x 150 picture at 0,0 covers a 105 x 105 control and makes it opaque; a 50 x 50 one
        // leaves background that the parent must paint.
        if (!G->Transparent() && D.Left <= 0 && D.Top <= 0 && D.Right >= Width() && D.Bottom >= Height())
            S |= TControlStyle{csOpaque};
    }
    SetControlStyle(S);
    // A change raised from within Paint would otherwise ask for yet another paint.
    if (!FDrawing)
        Invalidate();
}

// 200 x 100 into 50 x 10: the ratio is 2, the width gives 50 x 25, 25 is over 10, so the height
// decides and the result is 20 x 10.
void ZpFitProportionally(int CW, int CH, int &W, int &H)
{
    const double R = double(W) / H;
    if (W > H) {
        W = CW;
        H = int(CW / R);
        if (H > CH) {
            H = CH;
            W = int(CH * R);
        }
    } else {
        H = CH;
        W = int(CH * R);
        if (W > CW) {
            W = CW;
            H = int(CW / R);
        }
    }
}

// Proportional alone shrinks what is too large; with Stretch it enlarges too, and Stretch alone
// fills the client. Content of 32 x 16 in 100 x 100 keeps its size with Proportional and becomes
// 100 x 50 with both, centred at 0,25.
TRect TZpImage::DestRect(int W, int H) const
{
    const int CW = ClientWidth(), CH = ClientHeight();
    if (FStretch || (FProportional && (W > CW || H > CH))) {
        if (FProportional && W > 0 && H > 0) {
            ZpFitProportionally(CW, CH, W, H);
        } else {
            W = CW;
            H = CH;
        }
    }
    TRect R(0, 0, W, H);
    if (FCenter)
        R.Offset((CW - W) / 2, (CH - H) / 2);
    return R;
}

TRect TZpImage::PictureRect() const
{
    if (FPicture->Width() <= 0 || FPicture->Height() <= 0)
        return TRect();
    return DestRect(FPicture->Width(), FPicture->Height());
}

TRect TZpImage::IconRect() const
{
    TZpImageList *List = FImageIndex >= 0 ? const_cast<TZpImage *>(this)->IconList() : nullptr;
    return List ? DestRect(List->Width(), List->Height()) : TRect();
}

void TZpImage::Paint()
{
    const bool Old = FDrawing;
    FDrawing = true;
    if (TGraphic *G = FPicture->Graphic()) {
        const TRect R = PictureRect();
        if (FStretch && FPicture->PngImage() && !R.IsEmpty()) {
            TPngImage Png;
            Png.SetImage(ResampleLanczos(G->ToImage(), TRect(0, 0, G->Width(), G->Height()), R.Width(), R.Height()));
            Png.Draw(Canvas(), R);
        } else {
            G->Draw(Canvas(), R);
        }
    }
    TZpImageList *List = FImageIndex >= 0 ? IconList() : nullptr;
    if (List) {
        const int IW = List->Width(), IH = List->Height();
        TBitmap Icon;
        Icon.SetPixelFormat(pf32bit);
        Icon.SetAlphaFormat(afPremultiplied);
        Icon.SetSize(IW, IH);
        // The transparent ground keeps the picture visible around the icon when this bitmap is
        // drawn over it.
        Icon.Image().fill(Qt::transparent);
        List->DrawBetter(Icon.Canvas(), 0, 0, FImageIndex, FEnable, FHot, false);
        Icon.Canvas()->Flush();
        const TRect R = IconRect();
        if (FStretch && (Width() < IW || Height() < IH)) {
            if (R.Width() > 0) {
                TPngImage Png;
                Png.SetImage(ResampleLanczos(Icon.Image(), TRect(0, 0, IW, IH), R.Width(), R.Height()));
                Png.Draw(Canvas(), R);
            }
        } else {
            Icon.Draw(Canvas(), R);
        }
    }
    FDrawing = Old;
}
