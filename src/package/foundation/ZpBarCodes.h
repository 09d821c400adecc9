#pragma once
// The bar-code front end: encodes a text as QR Code, Interleaved 2 of 5 or Code 128 and paints
// the module matrix into a 32-bit bitmap (QImage, Format_ARGB32_Premultiplied).
#include "package/foundation/ZpBarCode.h"

#include <QImage>
#include <QString>
#include <QtGlobal>

enum TZpBarCodeType : int { zbcQR, zbc2of5I, zbcCode128 };

// Bitmap colours (ARGB).
inline constexpr QRgb cBarCodeBackground = 0xFFFF0000; // pixels that no module covers
inline constexpr QRgb cBarCodeFreeModule = 0xFFC0C0C0;
inline constexpr QRgb cBarCodeDarkModule = 0xFF000000;
inline constexpr QRgb cBarCodeLightModule = 0xFFFFFFFF;

// Encodes Value and paints it at X, Y with PixelsForModule pixels a module. With ResizeAllowed
// the bitmap is first sized to the symbol (X and Y not added); Vertical turns the symbol a
// quarter turn clockwise. Encoding errors (EInvalidData, ETooBigData, Exception, EInternalError
// for an unknown type) leave the bitmap untouched.
void CreateBarCode(const QString &Value, TZpBarCodeType BarCodeType, QImage &Bitmap, bool Vertical,
                   bool ResizeAllowed, int X, int Y, int PixelsForModule);

// The host names used in the identity-card texts. They end up in a QR symbol, so they are
// kept in capitals and must hold only the QR alphanumeric characters. The defaults are
// placeholders; each deployment sets its own.
struct TIdentCardBarCodeHosts
{
    // Home institution's identity-card web page; "/P/" and the number follow.
    QString CardPageHost = QStringLiteral("ID.EXAMPLE.ORG");
    // Second institution's identity-card service; "/" and the number follow.
    QString CardServiceHost = QStringLiteral("CARDS.EXAMPLE.NET");
};

TIdentCardBarCodeHosts GetIdentCardBarCodeHosts();
// Stores the hosts in capitals.
void SetIdentCardBarCodeHosts(const TIdentCardBarCodeHosts &Hosts);

// The text that CreateBarCodeForIdentCardID encodes.
QString IdentCardBarCodeText(bool Orko, int IdentCardID, TZpBarCodeType BarCodeType);

void CreateBarCodeForIdentCardID(bool Orko, int IdentCardID, TZpBarCodeType BarCodeType, QImage &Bitmap,
                                 bool Vertical, bool ResizeAllowed, int X, int Y, int PixelsForModule);
