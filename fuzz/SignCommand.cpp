// The signing's outside texts. The first byte picks what the rest is: the signing command's
// parameter text as a module hands it over (the items, the signature's place and the stored
// file's and message's ids read from it), or the time-stamp server's answer to the time-stamp
// request of a real signature of a small PDF with the tests' certificate. Whatever the bytes,
// nothing crashes or leaks; an answer that is not a valid time stamp for the request fails the
// signing with its error and leaves the document as it was.
#include "driver/FuzzGui.h"
#include "driver/FuzzSupport.h"

#include "fixtures/TestCertificates.h"
#include "program/printing/PdfSignature.h"
#include "program/startup/uDef.h"

#include "platform/Exceptions.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Font caches that fontconfig keeps for the life of the process.
extern "C" const char *__lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace {

using fuzzsupport::Check;

void FuzzParams(const QString &Text)
{
    const TParams P(Text);
    for (const char *Key : {"podpis_strana", "podpis_x", "podpis_y", "podpis_sirka", "podpis_vyska", "podpis_per_id",
                            "soubor_fs_id", "zprava_id"}) {
        const QString K = QLatin1String(Key);
        if (P.Exists(K))
            (void)P.Values(K).trimmed().toInt();
    }
    (void)P.GetAsString();
    for (int I = 0; I < P.Count(); ++I)
        Check(!P.Strings(I).isEmpty());
}

struct TSigner
{
    QByteArray Pdf;
    X509 *Cert = nullptr;
    EVP_PKEY *Key = nullptr;

    TSigner()
    {
        fuzzsupport::EnsureGuiApplication();
        QBuffer B;
        B.open(QIODevice::WriteOnly);
        {
            QPdfWriter W(&B);
            QPainter Painter(&W);
            Painter.drawText(200, 400, QStringLiteral("Rozhodnutí 1"));
        }
        Pdf = B.data();
        const TTestCertificates &C = SharedTestCertificates();
        Check(C.Ok());
        FILE *F = std::fopen(QFile::encodeName(C.ServerCert()).constData(), "r");
        Check(F);
        Cert = PEM_read_X509(F, nullptr, nullptr, nullptr);
        std::fclose(F);
        F = std::fopen(QFile::encodeName(C.ServerKey()).constData(), "r");
        Check(F);
        Key = PEM_read_PrivateKey(F, nullptr, nullptr, nullptr);
        std::fclose(F);
        Check(Cert && Key);
    }
};

void FuzzTimeStampAnswer(const QByteArray &Answer)
{
    static TSigner Signer;
    TPdfSignRequest R;
    R.Cert = Signer.Cert;
    R.Key = Signer.Key;
    int Asked = 0;
    R.TimeStamp = [&](const QByteArray &Request) {
        Check(!Request.isEmpty());
        ++Asked;
        return Answer;
    };
    try {
        (void)SignPdfDocument(Signer.Pdf, R);
        // No answer made here is a time stamp of this request (its nonce is new every time).
        Check(false);
    } catch (const Exception &) {
    }
    Check(Asked == 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray Rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    if (data[0] & 1)
        FuzzTimeStampAnswer(Rest);
    else
        FuzzParams(QString::fromUtf8(Rest));
    return 0;
}
