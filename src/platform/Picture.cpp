/*
 * Holds one owned graphic and passes its change events on to the picture's listener. SetGraphic,
 * Assign, Bitmap and LoadFromFile all end in Take, which hooks the new graphic and then fires the
 * event once. Callers keep their own objects, since what they hand in is copied first.
 */
#include "platform/Picture.h"

#include <QFileInfo>

TPicture::TPicture() = default;

TPicture::~TPicture() = default;

void TPicture::Changed(TObject *)
{
    if (OnChange)
        OnChange(this);
}

void TPicture::Take(std::unique_ptr<TGraphic> G)
{
    FGraphic = std::move(G);
    // The hook captures this, so the graphic must not outlive the picture; the unique_ptr sees to
    // that.
    if (FGraphic)
        FGraphic->OnChange = [this](TObject *Sender) { Changed(Sender); };
    Changed(this);
}

static std::unique_ptr<TGraphic> CopyOf(TGraphic *Value)
{
    std::unique_ptr<TGraphic> G;
    if (dynamic_cast<TPngImage *>(Value)) {
        G = std::make_unique<TPngImage>();
        G->Assign(Value);
    } else if (dynamic_cast<TBitmap *>(Value)) {
        G = std::make_unique<TBitmap>();
        G->Assign(Value);
    } else {
        // Other kinds of graphic are kept as the bitmap of their rendered image.
        auto B = std::make_unique<TBitmap>();
        B->SetImage(Value->ToImage());
        G = std::move(B);
    }
    G->SetTransparent(Value->Transparent());
    return G;
}

void TPicture::SetGraphic(TGraphic *Value)
{
    // Taking its own graphic would only copy it; nullptr goes on and fires the event even for an
    // empty picture.
    if (Value == FGraphic.get() && Value)
        return;
    Take(Value ? CopyOf(Value) : nullptr);
}

void TPicture::Assign(TPersistent *Source)
{
    if (!Source) {
        SetGraphic(nullptr);
        return;
    }
    if (auto *P = dynamic_cast<TPicture *>(Source)) {
        if (P != this)
            SetGraphic(P->Graphic());
        return;
    }
    if (auto *G = dynamic_cast<TGraphic *>(Source)) {
        SetGraphic(G);
        return;
    }
    TPersistent::Assign(Source);
}

TBitmap *TPicture::Bitmap()
{
    if (auto *B = dynamic_cast<TBitmap *>(FGraphic.get()))
        return B;
    auto B = std::make_unique<TBitmap>();
    if (FGraphic)
        B->SetImage(FGraphic->ToImage());
    TBitmap *Result = B.get();
    Take(std::move(B));
    return Result;
}

void TPicture::LoadFromFile(const QString &FileName)
{
    std::unique_ptr<TGraphic> G;
    // The file name alone decides the kind, so "a.PNG" loads as PNG.
    if (QFileInfo(FileName).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0)
        G = std::make_unique<TPngImage>();
    else
        G = std::make_unique<TBitmap>();
    G->LoadFromFile(FileName);
    Take(std::move(G));
}
