// The deployment file on arbitrary bytes: it is read through the program's own loader (size,
// UTF-8, sections, keys and each value's form) and either refused with an error naming the file
// or read into values of their documented forms, which written back as a file read again to the
// same values.
#include "driver/FuzzSupport.h"

#include "program/startup/ZephroDeployment.h"

#include <cstdint>
#include <cstdlib>

namespace {

using fuzzsupport::Check;

// Writes the values in the form the loader reads. A field added to TZephroDeployment needs a line
// here and a comparison in Same, or the round trip does not cover it.
QString Written(const TZephroDeployment &D)
{
    QString t = QStringLiteral("[servers]\n");
    // Hosts are joined with commas and no spaces; an empty list still writes its key, with nothing
    // after the equals sign.
    t += QStringLiteral("production = ") + D.HostsProduction.join(u',') + u'\n';
    t += QStringLiteral("test = ") + D.HostsTest.join(u',') + u'\n';
    t += QStringLiteral("longterm = ") + D.HostsLongTermTest.join(u',') + u'\n';
    t += QStringLiteral("development = ") + D.HostsDevelopment.join(u',') + u'\n';
    // Each arg() call fills the lowest-numbered marker left, so the calls must stay in the order
    // of the keys in the text.
    t += QStringLiteral("[ports]\nproduction-list = %1\nproduction-single = %2\nproduction-http = %3\n"
                        "production-high = %4\ntest = %5\nlongterm = %6\ndevelopment = %7\n")
             .arg(D.PortProductionList)
             .arg(D.PortProductionSingle)
             .arg(D.PortProductionHTTP)
             .arg(D.PortProductionHigh)
             .arg(D.PortTest)
             .arg(D.PortLongTermTest)
             .arg(D.PortDevelopment);
    // The strings are appended rather than passed through arg(), so a percent sequence in an
    // address, such as %20, is written unchanged.
    t += QStringLiteral("[web]\nportal = ") + D.PortalAddress + QStringLiteral("\nversion-export-host = ") +
         D.VersionExportHost + QStringLiteral("\nversion-export-key = ") + D.VersionExportKey +
         QStringLiteral("\nupdate = ") + D.UpdateAddress + QStringLiteral("\nhelp = ") + D.HelpAddress +
         QStringLiteral("\ninstall-help = ") + D.InstallHelpAddress + QStringLiteral("\nrequest-form = ") +
         D.RequestFormAddress + QStringLiteral("\nsupport-email = ") + D.SupportEmail + u'\n';
    t += QStringLiteral("[identity]\nprovider = ") + D.IdentityProviderAddress + QStringLiteral("\nprovider-host = ") +
         D.IdentityProviderHost + QStringLiteral("\nkerberos-service = ") + D.KerberosService +
         QStringLiteral("\ndomain = ") + D.Domain + u'\n';
    t += QStringLiteral("[tls]\nca-file = ") + D.TlsCaFile + u'\n';
    return t;
}

// Host lists compare element by element, so their order must survive the round trip too. A null
// and an empty QString compare equal, so the two forms of an empty value do not count as a
// difference.
bool Same(const TZephroDeployment &A, const TZephroDeployment &B)
{
    return A.HostsProduction == B.HostsProduction && A.HostsTest == B.HostsTest &&
           A.HostsLongTermTest == B.HostsLongTermTest && A.HostsDevelopment == B.HostsDevelopment &&
           A.PortProductionList == B.PortProductionList && A.PortProductionSingle == B.PortProductionSingle &&
           A.PortProductionHTTP == B.PortProductionHTTP && A.PortProductionHigh == B.PortProductionHigh &&
           A.PortTest == B.PortTest && A.PortLongTermTest == B.PortLongTermTest && A.PortDevelopment == B.PortDevelopment &&
           A.PortalAddress == B.PortalAddress && A.VersionExportHost == B.VersionExportHost &&
           A.VersionExportKey == B.VersionExportKey && A.UpdateAddress == B.UpdateAddress &&
           A.HelpAddress == B.HelpAddress && A.InstallHelpAddress == B.InstallHelpAddress &&
           A.RequestFormAddress == B.RequestFormAddress && A.SupportEmail == B.SupportEmail &&
           A.IdentityProviderAddress == B.IdentityProviderAddress && A.IdentityProviderHost == B.IdentityProviderHost &&
           A.KerberosService == B.KerberosService && A.Domain == B.Domain && A.TlsCaFile == B.TlsCaFile;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString name = fuzzsupport::ScratchFile(QStringLiteral("zephro-deployment.ini"), data, size);
    TZephroDeployment d;
    try {
        // Only EZephroDeployment counts as a refusal; another exception type leaves the function
        // and ends the run as a crash.
        d = TZephroDeployment::LoadFromFile(name);
    } catch (const EZephroDeployment &e) {
        Check(e.Message.contains(name));
        return 0;
    }
    // The range is checked whether or not the input named the port, so a port left out must also
    // end up between 1 and 65535, and 0 cannot stand for unset.
    for (const std::int32_t port : {d.PortProductionList, d.PortProductionSingle, d.PortProductionHTTP,
                                    d.PortProductionHigh, d.PortTest, d.PortLongTermTest, d.PortDevelopment})
        Check(port >= 1 && port <= 65535);
    // An address may be empty, but otherwise needs the scheme in lower case, as startsWith is
    // case-sensitive here. The two host fields and the support e-mail are not addresses of this
    // form and are left out.
    for (const QString &address : {d.PortalAddress, d.UpdateAddress, d.HelpAddress, d.InstallHelpAddress,
                                   d.RequestFormAddress, d.IdentityProviderAddress})
        Check(address.isEmpty() || address.startsWith(QStringLiteral("https://")));
    TZephroDeployment again;
    try {
        again = TZephroDeployment::LoadFromText(Written(d), name);
    } catch (const EZephroDeployment &) {
        Check(false); // a value the loader took that it does not take back
    }
    // The values are compared and not the texts, since the input may order or space its keys
    // differently from Written.
    Check(Same(d, again));
    return 0;
}
