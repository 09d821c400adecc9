// Pictures: TGraphic, TBitmap and TPngImage, and the picture encoding they share with TBitmap32.
#include "platform/Graphics.h"
#include "platform/GraphicsIO.h"

#include "platform/Streams.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// Graphics

namespace GraphicsIO {

// Takes everything from the stream's current position to its end, so a picture has to be the last
// thing in its stream. A position at or past the end gives an empty array, which Decode rejects.
QByteArray ReadRest(TStream &Stream)
{
    const qint64 Left = Stream.Size() - Stream.Position();
    return Left > 0 ? Stream.ReadBytes(Left) : QByteArray();
}

QByteArray ReadFileBytes(const QString &FileName)
{
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, F.errorString()));
    return F.readAll();
}

void WriteFileBytes(const QString &FileName, const QByteArray &Bytes)
{
    // Written beside and renamed, so that a failure leaves no half-written picture.
    QFile F(FileName + QStringLiteral(".tmp"));
    if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, F.errorString()));
    // A short write and a failed flush both count as failure. The flush pushes buffered bytes out
    // while the error can still be reported and the temporary file removed.
    if (F.write(Bytes) != Bytes.size() || !F.flush()) {
        // Read before close and remove, which could replace the error.
        const QString Reason = F.errorString();
        F.close();
        F.remove();
        throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(FileName, Reason));
    }
    F.close();
    // QFile::rename does not overwrite an existing file, so the old picture has to go first.
    QFile::remove(FileName);
    if (!F.rename(FileName)) {
        F.remove();
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, F.errorString()));
    }
}

// Turns encoded bytes into 32-bit premultiplied ARGB, the layout the scan-line loops rely on.
// Empty input, undecodable data and a null result all raise EInvalidGraphic; What only names the
// kind of picture in the message.
QImage Decode(const QByteArray &Bytes, const char *Format, const char *What)
{
    QImage Img;
    if (Bytes.isEmpty() || !Img.loadFromData(Bytes, Format) || Img.isNull())
        throw EInvalidGraphic(QStringLiteral("Invalid %1 image data").arg(QLatin1String(What)));
    return Img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QByteArray Encode(const QImage &Img, const char *Format)
{
    QByteArray Bytes;
    QBuffer Buf(&Bytes);
    Buf.open(QIODevice::WriteOnly);
    if (!Img.save(&Buf, Format))
        throw EInvalidGraphicOperation(QStringLiteral("Cannot encode the image as %1").arg(QLatin1String(Format)));
    return Bytes;
}

// Negative sizes count as zero, and a zero width or height gives a null image. Otherwise the
// pixels must be cleared here, because QImage leaves new memory uninitialised; zero is fully
// transparent.
QImage NewImage(int W, int H)
{
    QImage Img(std::max(0, W), std::max(0, H), QImage::Format_ARGB32_Premultiplied);
    Img.fill(0);
    return Img;
}

} // namespace GraphicsIO

using namespace GraphicsIO;


void TGraphic::Draw(TCanvas *ACanvas, const TRect &R) const
{
    if (!ACanvas || Empty())
        return;
    ACanvas->DrawImage(R, ToImage(), Rect(0, 0, Width(), Height()), true);
}

void TGraphic::LoadFromFile(const QString &FileName)
{
    TBytesStream S(ReadFileBytes(FileName));
    LoadFromStream(S);
}

// The picture is encoded in memory before WriteFileBytes runs, so an encoding error leaves the
// file on disk as it was.
void TGraphic::SaveToFile(const QString &FileName) const
{
    TBytesStream S;
    SaveToStream(S);
    WriteFileBytes(FileName, S.Bytes());
}

void TGraphic::Changed()
{
    if (OnChange)
        OnChange(this);
}

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int AWidth, int AHeight) : FImage(NewImage(AWidth, AHeight)) {}

TBitmap::~TBitmap() = default;

// Ends the painter that the bitmap's canvas may hold on FImage. This has to happen before FImage
// is read, replaced or handed out; the canvas opens a new painter at its next drawing.
void TBitmap::FinishCanvas() const
{
    if (FCanvas)
        FCanvas->Flush();
}

void TBitmap::Assign(TPersistent *Source)
{
    if (auto *B = dynamic_cast<TBitmap *>(Source)) {
        if (B == this)
            return;
        // Both canvases are finished: the source's so that its drawing is complete in the copy,
        // this one's because its image is about to be replaced.
        B->FinishCanvas();
        FinishCanvas();
        // A deep copy, so that drawing on one bitmap cannot show in the other.
        FImage = B->FImage.copy();
        FPixelFormat = B->FPixelFormat;
        FAlphaFormat = B->FAlphaFormat;
        FTransparentColor = B->FTransparentColor;
        SetTransparent(B->Transparent());
        if (FCanvas)
            FCanvas->SetMonochrome(Monochrome());
        Changed();
        return;
    }
    // TBitmap was handled above, so this is another kind of picture. The pixel and alpha formats
    // are set so that ToImage keeps the alpha it brings.
    if (auto *G = dynamic_cast<TGraphic *>(Source)) {
        FinishCanvas();
        FImage = G->ToImage();
        FPixelFormat = pf32bit;
        FAlphaFormat = afDefined;
        Changed();
        return;
    }
    if (!Source) {
        FinishCanvas();
        FImage = QImage();
        Changed();
        return;
    }
    TGraphic::Assign(Source);
}

int TBitmap::Width() const
{
    return FImage.width();
}

int TBitmap::Height() const
{
    return FImage.height();
}

void TBitmap::SetWidth(int Value)
{
    SetSize(Value, Height());
}

void TBitmap::SetHeight(int Value)
{
    SetSize(Width(), Value);
}

// Keeps the old picture at the top left, cropped or extended. Growing from 10x10 to 20x10 keeps
// columns 0 to 9; columns 10 to 19 are white, or transparent for pf32bit.
void TBitmap::SetSize(int AWidth, int AHeight)
{
    AWidth = std::max(0, AWidth);
    AHeight = std::max(0, AHeight);
    if (AWidth == Width() && AHeight == Height())
        return;
    FinishCanvas();
    QImage Img = NewImage(AWidth, AHeight);
    if (FPixelFormat != pf32bit)
        Img.fill(0xFFFFFFFFu); // a new device bitmap starts white
    if (!FImage.isNull()) {
        QPainter P(&Img);
        // Source mode copies the old pixels with their alpha; the default mode would blend them
        // over the white fill.
        P.setCompositionMode(QPainter::CompositionMode_Source);
        P.drawImage(0, 0, FImage);
    }
    FImage = Img;
    Changed();
}

void TBitmap::SetPixelFormat(TPixelFormat Value)
{
    if (FPixelFormat == Value)
        return;
    FinishCanvas();
    FPixelFormat = Value;
    // Going to one bit reduces the stored pixels to opaque black or white, and going back does not
    // restore the colours. A grey of 127 becomes black, 128 white. Unpremultiplying first judges a
    // translucent pixel by its own colour.
    if (Value == pf1bit && !FImage.isNull()) {
        for (int y = 0; y < FImage.height(); ++y) {
            auto *Line = reinterpret_cast<QRgb *>(FImage.scanLine(y));
            for (int x = 0; x < FImage.width(); ++x)
                Line[x] = qGray(qUnpremultiply(Line[x])) < 128 ? 0xFF000000u : 0xFFFFFFFFu;
        }
    }
    if (FCanvas)
        FCanvas->SetMonochrome(Value == pf1bit);
    Changed();
}

void TBitmap::SetAlphaFormat(TAlphaFormat Value)
{
    FAlphaFormat = Value;
}

void TBitmap::SetMonochrome(bool Value)
{
    SetPixelFormat(Value ? pf1bit : pfDevice);
}

TCanvas *TBitmap::Canvas()
{
    if (!FCanvas) {
        FCanvas = std::make_unique<TCanvas>();
        // The canvas is bound to the address of FImage, so replacing the image's contents later
        // needs no new binding.
        FCanvas->BindDevice(&FImage);
        FCanvas->SetMonochrome(Monochrome());
    }
    return FCanvas.get();
}

// The pointer is good only while FImage keeps its pixels: SetSize, Assign, SetImage and loading
// replace them.
std::uint32_t *TBitmap::ScanLine(int Y)
{
    FinishCanvas();
    if (Y < 0 || Y >= FImage.height())
        throw EInvalidGraphicOperation(QStringLiteral("Scan line index out of range"));
    return reinterpret_cast<std::uint32_t *>(FImage.scanLine(Y));
}

const std::uint32_t *TBitmap::ScanLine(int Y) const
{
    FinishCanvas();
    if (Y < 0 || Y >= FImage.height())
        throw EInvalidGraphicOperation(QStringLiteral("Scan line index out of range"));
    return reinterpret_cast<const std::uint32_t *>(FImage.constScanLine(Y));
}

const QImage &TBitmap::Image() const
{
    FinishCanvas();
    return FImage;
}

QImage &TBitmap::Image()
{
    FinishCanvas();
    return FImage;
}

void TBitmap::SetImage(const QImage &Value)
{
    FinishCanvas();
    FImage = Value.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    Changed();
}

QImage TBitmap::ToImage() const
{
    FinishCanvas();
    QImage Img = FImage.copy();
    const bool Alpha = FPixelFormat == pf32bit && FAlphaFormat != afIgnored;
    // The size once: QImage's accessors are calls, not inlined, and the loops run per pixel.
    const int W = Img.width(), H = Img.height();
    // Pixels of the key colour become fully transparent. Alpha is forced to 255 for the
    // comparison, so only the colour decides. The others keep their alpha if it counts, and are
    // made opaque if not.
    if (Transparent()) {
        QRgb Key;
        // With no explicit colour, the bottom-left pixel gives the key.
        if (FTransparentColor == clDefault || FTransparentColor == clNone)
            Key = Img.isNull() ? 0 : Img.pixel(0, H - 1) | 0xFF000000u;
        else
            Key = ToQColor(FTransparentColor).rgb();
        for (int y = 0; y < H; ++y) {
            auto *Line = reinterpret_cast<QRgb *>(Img.scanLine(y));
            for (int x = 0; x < W; ++x)
                Line[x] = (Line[x] | 0xFF000000u) == Key ? 0u : (Alpha ? Line[x] : (Line[x] | 0xFF000000u));
        }
    } else if (!Alpha) {
        for (int y = 0; y < H; ++y) {
            auto *Line = reinterpret_cast<QRgb *>(Img.scanLine(y));
            for (int x = 0; x < W; ++x)
                Line[x] |= 0xFF000000u;
        }
    }
    return Img;
}

void TBitmap::Draw(TCanvas *ACanvas, const TRect &R) const
{
    if (!ACanvas || Empty())
        return;
    const bool Blend = Transparent() || (FPixelFormat == pf32bit && FAlphaFormat != afIgnored);
    ACanvas->DrawImage(R, ToImage(), Rect(0, 0, Width(), Height()), Blend);
}

void TBitmap::LoadFromStream(TStream &Stream)
{
    // Decoding comes first, so that bad data raises while the bitmap still holds its old picture.
    QImage Img = Decode(ReadRest(Stream), "BMP", "bitmap");
    FinishCanvas();
    FImage = Img;
    FPixelFormat = Img.hasAlphaChannel() ? pf32bit : pf24bit;
    Changed();
}

void TBitmap::SaveToStream(TStream &Stream) const
{
    Stream.WriteBytes(Encode(ToImage(), "BMP"));
}

void TImageGraphic::Assign(TPersistent *Source)
{
    if (auto *G = dynamic_cast<TGraphic *>(Source)) {
        if (G == this)
            return;
        FImage = G->ToImage();
        Changed();
        return;
    }
    TGraphic::Assign(Source);
}

// Unlike TBitmap::SetSize, this drops the old picture and leaves a transparent one.
void TImageGraphic::SetSize(int AWidth, int AHeight)
{
    FImage = NewImage(AWidth, AHeight);
    Changed();
}

QImage TImageGraphic::ToImage() const
{
    return FImage;
}

void TImageGraphic::SetImage(const QImage &Value)
{
    FImage = Value.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    Changed();
}

void TImageGraphic::LoadFromStream(TStream &Stream)
{
    FImage = Decode(ReadRest(Stream), FFormat, FWhat);
    Changed();
}

void TImageGraphic::SaveToStream(TStream &Stream) const
{
    Stream.WriteBytes(Encode(FImage, FFormat));
}
