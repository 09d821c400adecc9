#pragma once
// An icon: a picture with its alpha, read from and written as PNG (an ICO file is read too). Its
// handle stands for the icon where the shell's calls take one: 0 while the icon is empty.
#include "platform/Graphics.h"

#include <QImage>

#include <cstdint>

using HICON = std::uintptr_t;

class TIcon : public TGraphic
{
    ZP_CLASSNAME(TIcon)
public:
    TIcon();
    ~TIcon() override;
    // Copies any picture (nullptr empties the icon).
    void Assign(TPersistent *Source) override;

    int Width() const override { return FImage.width(); }
    int Height() const override { return FImage.height(); }
    void SetSize(int AWidth, int AHeight) override;
    QImage ToImage() const override { return FImage; }
    const QImage &Image() const { return FImage; }
    void SetImage(const QImage &Value);
    HICON Handle() const { return Empty() ? 0 : reinterpret_cast<HICON>(this); }

    void LoadFromStream(TStream &Stream) override;
    void SaveToStream(TStream &Stream) const override;

private:
    QImage FImage; // premultiplied ARGB
};
