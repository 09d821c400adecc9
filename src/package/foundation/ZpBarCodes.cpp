/*
 * Turns a text into a module matrix and paints that matrix as filled rectangles into a 32-bit
 * bitmap. CreateBarCode first has the encoder for the requested type fill two matrices and a row
 * height factor, then sizes or converts the bitmap, and only then draws. The identity-card entry
 * point merely builds a text suited to the type and follows the same path. The host names used in
 * QR texts are the shared state, kept behind a mutex and handed out as copies.
 */
#include "package/foundation/ZpBarCodes.h"

#include "package/foundation/ZpBarCode2of5Interleaved.h"
#include "package/foundation/ZpBarCodeCode128.h"
#include "package/foundation/ZpBarCodeQR.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

QMutex gHostsLock;
TIdentCardBarCodeHosts gHosts;

// A filled rectangle, right and bottom exclusive, clipped to the bitmap.
void FillRectS(QImage &bitmap, qint64 left, qint64 top, qint64 right, qint64 bottom, QRgb colour)
{
    // Clipping lets a symbol placed partly or wholly outside the bitmap, for example at a negative
    // X, be drawn without writing past a scan line. The 64-bit coordinates keep large offsets from
    // wrapping before they are clipped.
    left = std::max<qint64>(left, 0);
    top = std::max<qint64>(top, 0);
    right = std::min<qint64>(right, bitmap.width());
    bottom = std::min<qint64>(bottom, bitmap.height());
    if (left >= right || top >= bottom)
        return;
    for (qint64 y = top; y < bottom; ++y) {
        auto *line = reinterpret_cast<QRgb *>(bitmap.scanLine(static_cast<int>(y)));
        std::fill(line + left, line + right, colour);
    }
}

void Encode(const QString &value, TZpBarCodeType type, int &lineMul, TArrOfArrOfBoolean &bitFree,
            TArrOfArrOfBoolean &bitData)
{
    switch (type) {
    case zbcQR:
        // Level L leaves the most room for data, and version 0 picks the smallest symbol that
        // fits. At version 2 that is 34 codewords or 272 bits, enough for 47 alphanumeric
        // characters.
        CreateBarCodeQR(value, lineMul, bitFree, bitData, qeL, 0);
        return;
    case zbc2of5I:
        CreateBarCode2of5Interleaved(value, lineMul, bitFree, bitData);
        return;
    case zbcCode128:
        CreateBarCodeCode128(value, lineMul, bitFree, bitData);
        return;
    }
    throw EInternalError(QStringLiteral("Unimplemented barcode type!"));
}

int CheckedSize(qint64 size)
{
    // A negative module size ends up as an empty bitmap rather than an error.
    if (size < 0)
        return 0;
    if (size > INT_MAX)
        throw Exception(QStringLiteral("Bar code bitmap too large!"));
    return static_cast<int>(size);
}

} // namespace

void CreateBarCode(const QString &Value, TZpBarCodeType BarCodeType, QImage &Bitmap, bool Vertical,
                   bool ResizeAllowed, int X, int Y, int PixelsForModule)
{
    int lineMul = 1;
    TArrOfArrOfBoolean bitFree, bitData;
    Encode(Value, BarCodeType, lineMul, bitFree, bitData);

    const qint64 d = PixelsForModule;
    const qint64 r = static_cast<qint64>(bitData.size());
    const qint64 c = bitData.empty() ? 0 : static_cast<qint64>(bitData[0].size());
    const qint64 m = lineMul;

    if (ResizeAllowed) {
        // A version 1 QR symbol is 21 + 2 * 4 = 29 modules wide, so 4 pixels a module give 116
        // pixels. Only the row direction is stretched by lineMul.
        const int across = CheckedSize(d * c);
        const int along = CheckedSize(d * r * m);
        const int width = Vertical ? along : across;
        const int height = Vertical ? across : along;
        QImage resized;
        if (width > 0 && height > 0) {
            resized = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
            if (resized.isNull())
                throw Exception(QStringLiteral("Bar code bitmap too large!"));
        }
        // Assigned only after the size checks and the allocation have succeeded, so a failure
        // there keeps the caller's bitmap. A zero size makes the bitmap null and ends the drawing
        // below.
        Bitmap = std::move(resized);
    } else if (!Bitmap.isNull() && Bitmap.format() != QImage::Format_ARGB32_Premultiplied) {
        // FillRectS writes scan lines as QRgb values, which needs four bytes a pixel.
        Bitmap.convertTo(QImage::Format_ARGB32_Premultiplied);
    }
    if (Bitmap.isNull())
        return;

    Bitmap.fill(cBarCodeBackground);
    for (qint64 i = 0; i < r; ++i) {
        const TArrOfBoolean &data = bitData[i];
        const TArrOfBoolean &free = bitFree[i];
        for (qint64 j = 0; j < static_cast<qint64>(data.size()); ++j) {
            // A free module takes its own colour whatever its data bit says.
            const QRgb colour = free[j] ? cBarCodeFreeModule : data[j] ? cBarCodeDarkModule : cBarCodeLightModule;
            // Turned clockwise, the first row becomes the rightmost column: with 3 rows of 2
            // pixels, row 0 covers x 4 to 5 and row 2 covers x 0 to 1.
            if (Vertical)
                FillRectS(Bitmap, X + d * m * (r - 1 - i), Y + d * j, X + d * m * (r - i), Y + d * (j + 1), colour);
            else
                FillRectS(Bitmap, X + d * j, Y + d * m * i, X + d * (j + 1), Y + d * m * (i + 1), colour);
        }
    }
}

TIdentCardBarCodeHosts GetIdentCardBarCodeHosts()
{
    QMutexLocker lock(&gHostsLock);
    return gHosts;
}

void SetIdentCardBarCodeHosts(const TIdentCardBarCodeHosts &Hosts)
{
    // Both names change under one lock, so a reader gets a matching pair.
    QMutexLocker lock(&gHostsLock);
    gHosts.CardPageHost = Hosts.CardPageHost.toUpper();
    gHosts.CardServiceHost = Hosts.CardServiceHost.toUpper();
}

QString IdentCardBarCodeText(bool Orko, int IdentCardID, TZpBarCodeType BarCodeType)
{
    const QString number = QString::number(IdentCardID);
    switch (BarCodeType) {
    case zbcQR: {
        const TIdentCardBarCodeHosts hosts = GetIdentCardBarCodeHosts();
        // With a ten-digit number, a page host of up to 27 characters still fits the 47 of version
        // 2: 7 + 27 + 3 + 10.
        if (Orko)
            return QStringLiteral("HTTP://") + hosts.CardPageHost + QStringLiteral("/P/") + number;
        return QStringLiteral("HTTP://") + hosts.CardServiceHost + QStringLiteral("/") + number;
    }
    case zbcCode128:
        return QStringLiteral("card") + number;
    // This symbology encodes digits only, so the number goes in without a prefix.
    case zbc2of5I:
        break;
    }
    return number;
}

void CreateBarCodeForIdentCardID(bool Orko, int IdentCardID, TZpBarCodeType BarCodeType, QImage &Bitmap,
                                 bool Vertical, bool ResizeAllowed, int X, int Y, int PixelsForModule)
{
    CreateBarCode(IdentCardBarCodeText(Orko, IdentCardID, BarCodeType), BarCodeType, Bitmap, Vertical,
                  ResizeAllowed, X, Y, PixelsForModule);
}
