// The web version export's page on arbitrary bytes: the version thread reads it over HTTPS from
// a test server that serves the input, takes the version between its tags and the login compares
// it with the program's. Whatever the page, the comparison of two versions is antisymmetric and a
// version equals itself.
#include "driver/FuzzSupport.h"

#include "fixtures/HttpsTestServer.h"
#include "fixtures/TestCertificates.h"
#include "program/browser/uBrowserHttps.h"
#include "program/startup/uDef.h"
#include "program/startup/uZephro.h"
#include "program/startup/uZephroVer.h"


#include <cstdint>
#include <cstdlib>

namespace {

using fuzzsupport::Check;

struct TPeers
{
    TTestCertificates Certificates;
    std::unique_ptr<THttpsTestServer> Web;

    TPeers()
    {
        Check(Certificates.Ok());
        // The program trusts the test authority.
        HttpsCaFile = Certificates.CaCert();
        Web = std::make_unique<THttpsTestServer>(Certificates);
        Check(Web->Ok());
    }
};

TPeers &Peers()
{
    static TPeers *peers = [] {
        fuzzsupport::EnsureApplication();
        auto *made = new TPeers;
        // The server's thread ends before the statics go (Qt's TLS state among them): a thread
        // still handshaking while they are destroyed leaves OpenSSL objects that nothing frees.
        std::atexit([] { delete peers; });
        return made;
    }();
    return *peers;
}

void CheckComparison(const QString &A, const QString &B)
{
    const std::int32_t ab = VerComp(A, B), ba = VerComp(B, A);
    if (ab == VerPartInvalid || ba == VerPartInvalid) {
        Check(ab == ba);
        return;
    }
    Check(ab == -ba && ab >= -1 && ab <= 1);
    // A version equals itself, unless a part that is no number comes up on the way.
    const std::int32_t aa = VerComp(A, A);
    Check(aa == 0 || aa == VerPartInvalid);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TPeers &p = Peers();
    p.Web->SetPage("/external/export.php",
                   {QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), "text/xml; charset=utf-8"});
    TAppVerThread version(p.Web->Origin() + QStringLiteral("/external/export.php?ot=xml&sn=zephro_verze&lg=zephro"));
    version.WaitFor();
    if (!version.FNewVer.load())
        return 0; // the request itself ran out of time (a loaded machine): no page to read
    CheckComparison(version.FVer, ZephroVer);
    CheckComparison(version.FVer, QStringLiteral("2025.1"));
    (void)VerCompMinor(version.FVer, ZephroVer);
    return 0;
}
