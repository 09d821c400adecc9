#pragma once
// Picture bytes in and out, shared by the picture classes of Graphics.h (not for other users).
#include <QByteArray>
#include <QImage>
#include <QString>

class TStream;

namespace GraphicsIO {

// The rest of the stream from its position.
QByteArray ReadRest(TStream &Stream);
// EFOpenError when the file cannot be read.
QByteArray ReadFileBytes(const QString &FileName);
// Written beside and renamed; EFCreateError/EWriteError on failure.
void WriteFileBytes(const QString &FileName, const QByteArray &Bytes);
// EInvalidGraphic for data that is not a decodable picture; premultiplied ARGB.
QImage Decode(const QByteArray &Bytes, const char *Format, const char *What);
QByteArray Encode(const QImage &Img, const char *Format);
// A transparent premultiplied image (negative sizes give 0).
QImage NewImage(int W, int H);

} // namespace GraphicsIO
