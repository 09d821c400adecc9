#pragma once
// What the institution that runs the program configures: the query servers of each database
// instance and their ports, the web addresses (portal, version export, self-update, help and
// support), the identity provider, the Kerberos service, the institution's domain and the TLS
// certificate authorities. Read once from the INI file that $ZEPHRO_DEPLOYMENT names, else from
// "zephro-deployment.ini" beside the program; without that file every value keeps its default.
//
// File form (UTF-8; ";" or "#" starts a comment line; names in any letter case):
//   [servers]      production, test, longterm, development = host, host, ...
//   [ports]        production-list, production-single, production-http, production-high,
//                  test, longterm, development = 1 .. 65535
//   [web]          portal, update = https://host[/path];  version-export-host = host;
//                  version-export-key = text;  help, install-help, request-form = https://...;
//                  support-email = name@host;  domain, short-domain = host;  institution = text;
//                  browser-home = https://host[:port][/path];  browser-app-host,
//                  browser-app-host-short = host;  browser-search = https://...%s...
//   [identity]     provider = https://host;  provider-host = host (default: the provider's);
//                  kerberos-service = name;  domain = REALM
//   [tls]          ca-file = /path/to/ca.pem (empty: the system's authorities; the browsers
//                  trust its authorities besides the system's)
#include "platform/Exceptions.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// A deployment file that cannot be read or holds a line it does not understand; the message
// names the file and the line.
ZP_DECLARE_EXCEPTION(EZephroDeployment, Exception);

class TZephroDeployment
{
public:
    // The query servers of each database instance.
    QStringList HostsProduction;
    QStringList HostsTest;
    QStringList HostsLongTermTest;
    QStringList HostsDevelopment;

    // The query server's port by instance and, for production, by how it is reached.
    std::int32_t PortProductionList = 443;    // automatic, the server list in use
    std::int32_t PortProductionSingle = 9055; // automatic, one server given by hand
    std::int32_t PortProductionHTTP = 443;
    std::int32_t PortProductionHigh = 9055;
    std::int32_t PortTest = 9155;
    std::int32_t PortLongTermTest = 9255;
    std::int32_t PortDevelopment = 9355;

    // The production web portal; the test portal is below it at "/test", the development
    // portal at "/vyvoj/zuqv".
    QString PortalAddress;
    // The host of the web version export, and a key the export may want: sent in a request
    // header, never in the address, never logged.
    QString VersionExportHost;
    QString VersionExportKey;
    // The maker's web server that the self-update downloads from.
    QString UpdateAddress;
    // The help pages, the installation help page, the help desk's request form and the
    // support's e-mail address.
    QString HelpAddress;
    QString InstallHelpAddress;
    QString RequestFormAddress;
    QString SupportEmail;
    // The institution's two web domains (its main one and its short one): an address on either,
    // or on a host below either, is the institution's own. And the institution's name as the
    // program's texts name it.
    QString WebDomain;
    QString WebDomainShort;
    QString InstitutionName;
    // The embedded browser's home page (the institution's main web site), the two application hosts
    // whose addresses keep their scheme, and the web search that takes texts that are no address
    // ("%s" stands for the text).
    QString BrowserHomeAddress;
    QString BrowserAppHost;
    QString BrowserAppHostShort;
    QString BrowserSearchAddress;

    // The identity provider of the browser sign-in (an HTTPS origin) and the host name that the
    // sign-in's user name carries.
    QString IdentityProviderAddress;
    QString IdentityProviderHost;
    // The application server's Kerberos service.
    QString KerberosService;
    // The institution's Kerberos realm (its computers' domain).
    QString Domain;

    // Certificate authorities for the TLS connections; empty: the system's.
    QString TlsCaFile;

    // The values the program runs with when no file configures it.
    TZephroDeployment();

    // Defaults overridden by the file; raises EZephroDeployment naming the file and the line.
    static TZephroDeployment LoadFromFile(const QString &FileName);
    // The same from text (FileName only names the source in errors).
    static TZephroDeployment LoadFromText(const QString &Text, const QString &FileName);

    // The file the program reads: $ZEPHRO_DEPLOYMENT, else "zephro-deployment.ini" in
    // ProgramFolder.
    static QString FileNameFor(const QString &ProgramFolder);
};

// The deployment of this run, read at the first call from the file beside the program (a missing
// default file gives the defaults; a file named by $ZEPHRO_DEPLOYMENT must exist). Raises
// EZephroDeployment at every call when the file is bad.
const TZephroDeployment &ZephroDeployment();
