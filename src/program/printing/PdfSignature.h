#pragma once
// Signs a PDF document as an incremental update: a signature field (visible with a picture or
// invisible), a detached CMS signature (CAdES, SHA-256) over the document's byte ranges, and an
// RFC 3161 time stamp of the signature added as an unsigned attribute.
#include "platform/Exceptions.h"

#include <QByteArray>

#include <functional>
#include <vector>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

ZP_DECLARE_EXCEPTION(EPdfSignature, Exception);

// Where the signature goes, in PDF points (already converted); see TZpFrameCert.SignPDF.
struct TPdfSignPlacement
{
    int PageNum = -3;        // >= 0 that page, -1 every page, -2 the last page, < -2 invisible
    int OffsetX = -1, OffsetY = -1; // negative: placed automatically
    int Width = 0, Height = 0;      // below 1: sized automatically
    int AlignmentX = 0, AlignmentY = 0;
    QByteArray Picture;      // JPEG of the signer's signature, may be empty
    int PictureWidth = 0, PictureHeight = 0;
};

// The picture's box inside the widget (the stretch rules of the signature picture).
struct TPdfPictureBox
{
    int X = 0, Y = 0, Width = 0, Height = 0;
};
// Widget: the widget's box (X, Y its offsets); AutoPosition / AutoSize as decided for the widget.
TPdfPictureBox FitSignaturePicture(const TPdfPictureBox &Widget, bool AutoPosition, bool AutoSize, int PictureWidth,
                                   int PictureHeight, int AlignmentX, int AlignmentY);

struct TPdfSignRequest
{
    X509 *Cert = nullptr;
    EVP_PKEY *Key = nullptr;
    std::vector<X509 *> Chain;     // further certificates to carry in the signature
    qint64 ExtraSpace = 0;         // bytes reserved beyond the usual room
    TPdfSignPlacement Placement;
    // Sends a DER time-stamp request, returns the DER response; raises on any failure.
    std::function<QByteArray(const QByteArray &Request)> TimeStamp;
    // Verifies the time-stamp response's signature against these (besides the system's CAs).
    std::vector<X509 *> TrustedCAs;
    // The chain's revocation data as Adobe's archive attribute (DER), signed with the signature;
    // empty: none.
    QByteArray AdobeRevocationInfo;
};

// True when the document is encrypted (it is never signed then); raises EPdfSignature for a
// document that cannot be read.
bool PdfIsEncrypted(const QByteArray &Pdf);
// The signed document; raises EPdfSignature (or the time-stamp failure) and leaves Pdf as it was.
QByteArray SignPdfDocument(const QByteArray &Pdf, const TPdfSignRequest &Request);
