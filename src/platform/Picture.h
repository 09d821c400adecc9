#pragma once
// A picture holder as the image controls keep one: no graphic, a bitmap or a PNG image, with a
// change event fired whenever the graphic or its content changes. Metafiles and icons are not
// kept here.
#include "platform/Graphics.h"

#include <memory>

class TPicture : public TPersistent
{
    ZP_CLASSNAME(TPicture)
public:
    TPicture();
    ~TPicture() override;

    // A copy of another picture's graphic, or of a graphic (nullptr empties the picture).
    void Assign(TPersistent *Source) override;

    TGraphic *Graphic() const { return FGraphic.get(); }
    // Takes a copy of Value (nullptr: none).
    void SetGraphic(TGraphic *Value);
    // The graphic as a bitmap: an empty bitmap is made for a picture without a graphic; another
    // kind of graphic is replaced by a bitmap of the same pixels.
    TBitmap *Bitmap();
    // The PNG graphic, nullptr when the graphic is of another kind.
    TPngImage *PngImage() const { return dynamic_cast<TPngImage *>(FGraphic.get()); }
    int Width() const { return FGraphic ? FGraphic->Width() : 0; }
    int Height() const { return FGraphic ? FGraphic->Height() : 0; }

    // PNG files become a PNG graphic, others a bitmap; errors as the graphics raise them (the
    // picture is then unchanged).
    void LoadFromFile(const QString &FileName);

    TNotifyEvent OnChange;

private:
    void Take(std::unique_ptr<TGraphic> G);
    void Changed(TObject *Sender);

    std::unique_ptr<TGraphic> FGraphic;
};
