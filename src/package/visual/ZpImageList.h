#pragma once
// The package's image list of 32-bit icons with alpha. Next to the per-image list it keeps all
// images in one 32-bit strip of square cells (image i in column i mod C, row i div C, where
// C = strip width div list width); enabled icons are blended straight from the strip.
#include "platform/Component.h"
#include "platform/Exceptions.h"
#include "platform/Graphics.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>
#include <vector>

ZP_DECLARE_EXCEPTION(EZpImageList, Exception);

enum TDrawingStyle { dsFocus, dsSelected, dsNormal, dsTransparent };
enum TImageType { itImage, itMask };
enum TColorDepth { cdDeviceDependent, cd4Bit, cd8Bit, cd16Bit, cd24Bit, cd32Bit };

// Decodes a PNG strip into premultiplied ARGB. False (Image null) for data that is not a PNG,
// does not decode, or is larger than cMaxStripSide on a side: such data is never used or cached.
constexpr int cMaxStripSide = 16384;
bool ZpDecodeStripPNG(const QByteArray &Data, QImage &Image);

class TZpImageList : public TComponent
{
    ZP_CLASSNAME(TZpImageList)
public:
    explicit TZpImageList(TComponent *AOwner = nullptr);
    // CreateSize
    TZpImageList(int aWidth, int aHeight);
    ~TZpImageList() override;

    void Assign(TPersistent *Source) override;

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // A new size empties the list, as the system list does.
    void SetWidth(int Value);
    void SetHeight(int Value);
    int Count() const { return int(FImages.size()); }
    TDrawingStyle DrawingStyle() const { return FDrawingStyle; }
    void SetDrawingStyle(TDrawingStyle Value) { FDrawingStyle = Value; }
    TImageType ImageType() const { return FImageType; }
    void SetImageType(TImageType Value) { FImageType = Value; }
    TColorDepth ColorDepth() const { return FColorDepth; }
    void SetColorDepth(TColorDepth Value) { FColorDepth = Value; }
    bool Masked() const { return FMasked; }
    void SetMasked(bool Value) { FMasked = Value; }
    int AllocBy() const { return FAllocBy; }
    void SetAllocBy(int Value) { FAllocBy = Value; }
    TColor BkColor() const { return FBkColor; }
    void SetBkColor(TColor Value) { FBkColor = Value; }
    TColor BlendColor() const { return FBlendColor; }
    void SetBlendColor(TColor Value) { FBlendColor = Value; }

    // The strip (FBMP).
    const TBitmap32 &Strip() const { return *FBMP; }
    // One image of the per-image list (premultiplied ARGB, Width × Height); null out of range.
    QImage Image(int Index) const;

    // Empties the per-image list only; the strip is replaced at the next load.
    void Clear();

    // Replace all images by the cells of a strip; the cell side is the list's width. Decoding
    // and file errors raise (EInvalidGraphic, EFOpenError).
    void LoadFromBytesAsPNG(const QByteArray &SourceData);
    void LoadFromStringAsPNG(const QByteArray &SourceData);
    void LoadFromFileAsPNG(const QString &FileName);
    void LoadFromPNG(const TPngImage *SourcePNG);
    void LoadFromBitmap(const TBitmap *SourceBitmap);
    void LoadFromImage(const QImage &Source);

    // Appends one image stretched into its cell; -1 (nothing added) without an image.
    int Add(const TBitmap *Image);
    // As Add; pixels of MaskColor leave the cell as it was and are transparent.
    int AddMasked(const TBitmap *Image, TColor MaskColor);
    // Grows the strip by rows of cells until image Cnt (from 0) has a cell.
    void CheckAndRepairSize(int Cnt);

    // CX or CY of 0 mean the list's width or height.
    void DrawBetter(TCanvas *DestCanvas, int X, int Y, int CX, int CY, int Index, bool Enabled, bool Hot,
        bool Gray) const;
    void DrawBetter(TCanvas *DestCanvas, int X, int Y, int Index, bool Enabled, bool Hot, bool Gray) const;
    // The plain drawing of one image (the path for hosts without the newer effects): blended with
    // the background colour when one is set; disabled images in gray.
    void xDoDraw(int Index, TCanvas *Canvas, int X, int Y, TDrawingStyle Style, bool Enabled) const;

    // The renderings of the per-image list, exposed for the painters that need them too.
    // Disabled: a quarter of white over the icon.
    static QImage DisabledLook(const QImage &Icon);
    // Hot: the icon over a soft white halo one pixel wide.
    static QImage HotLook(const QImage &Icon);
    // Gray: saturation removed.
    static QImage GrayLook(const QImage &Icon);
    // Pale disabled look for hosts without the effects (Wine): v div 6 + a × 4 div 5.
    static QImage PaleLook(const QImage &Icon);

protected:
    void AssignTo(TPersistent *Dest) override;

private:
    QImage CellImage(int Index, int CX, int CY) const;
    void AppendCell(const QImage &Cell);

    std::unique_ptr<TBitmap32> FBMP;
    std::vector<QImage> FImages;
    int FWidth = 16;
    int FHeight = 16;
    TDrawingStyle FDrawingStyle = dsNormal;
    TImageType FImageType = itImage;
    TColorDepth FColorDepth = cdDeviceDependent;
    bool FMasked = true;
    int FAllocBy = 4;
    TColor FBkColor = clNone;
    TColor FBlendColor = clNone;
};
