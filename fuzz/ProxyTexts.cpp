// The program's proxy texts and the tunnel its server probe opens. The first byte picks what the
// rest is: the "/y" text that sets the proxies (and the text they are written back as, which the
// downloads read for their proxy), the system's proxy variables ($http_proxy and $https_proxy,
// one a line), the downloads' proxy text on its own, or the answer of a proxy on loopback to the
// probe's CONNECT. Whatever the text, nothing crashes; a proxy is a host and a port that fits;
// the probe's tunnel opens exactly on a "HTTP/... 200" status line within the answer's limit.
#include "driver/FuzzProxy.h"
#include "driver/FuzzSupport.h"

#include "program/browser/uBrowserHttps.h"
#include "program/startup/Network.h"
#include "program/startup/ZephroProxy.h"
#include "program/startup/uZephro.h"

#include "package/messaging/RudeIOClientSocket.h"
#include "platform/Exceptions.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

using fuzzsupport::Check;

// The proxies the text sets, and the downloads' reading of the text they are written back as.
void FuzzProxySetting(const QString &Text)
{
    try {
        GetProxy(Text);
    } catch (const Exception &) {
    }
    for (const bool Port80 : {true, false}) {
        TRudeIOSocks Socks;
        SetProxy(&Socks, Port80);
        if (Socks.Version == ioHTTPTunnel)
            Check(!Socks.Address.isEmpty() && Socks.Port > 0);
    }
    // The downloads read the secure proxy back from the text. (The "/y" text has no form of an
    // IPv6 literal: an address with brackets is no host that either end could reach.)
    QString Host;
    std::uint16_t Port = 0;
    if (HttpsProxyFromText(PROXYSTR, Host, Port) && !PROXY443ADR.contains(u'[') && !PROXY443ADR.contains(u']'))
        Check(Host == PROXY443ADR && Port == PROXY443PORT);
}

void FuzzProxyText(const QString &Text)
{
    QString Host;
    std::uint16_t Port = 0;
    if (HttpsProxyFromText(Text, Host, Port))
        Check(!Host.isEmpty() && Port > 0);
    else
        Check(Host.isEmpty() && Port == 0);
}

void FuzzSystemProxy(const QByteArray &Text)
{
    const qsizetype Line = Text.indexOf('\n');
    const QByteArray Http = Line < 0 ? Text : Text.left(Line), Https = Line < 0 ? QByteArray() : Text.mid(Line + 1);
    // The environment takes no NUL inside a value.
    qputenv("http_proxy", Http.left(Http.indexOf('\0') < 0 ? Http.size() : Http.indexOf('\0')));
    qputenv("https_proxy", Https.left(Https.indexOf('\0') < 0 ? Https.size() : Https.indexOf('\0')));
    const QString Settings = SystemProxySettings();
    // Written as entries that the "/y" reading takes: no blank inside an entry.
    for (const QString &Entry : Settings.split(u' ', Qt::SkipEmptyParts))
        Check(Entry.startsWith(QStringLiteral("HTTP=")) || Entry.startsWith(QStringLiteral("HTTPS=")));
    FuzzProxySetting(QString());
}

// What the probe reads of the answer: up to its end of headers, at most 1,024 bytes.
bool TunnelOpens(const QByteArray &Answer)
{
    const qsizetype End = Answer.indexOf("\r\n\r\n");
    if (End < 0 || End + 4 > 1024)
        return false;
    const QList<QByteArray> Status = Answer.left(Answer.indexOf("\r\n")).split(' ');
    return Status.size() >= 2 && Status[0].startsWith("HTTP/") && Status[1] == "200";
}

void FuzzTunnel(const QByteArray &Answer)
{
    static fuzzsupport::TProxy Proxy;
    Proxy.SetAnswer(Answer);
    const unsigned Before = Proxy.Served.load();
    const bool Opens = TunnelOpens(Answer);
    auto Ends = std::make_shared<TPingEnds>(1);
    auto Probe = std::make_unique<TPingByConnectThread>(true, QStringLiteral("127.0.0.1"), QString::number(Proxy.Port),
                                                        QStringLiteral("server.invalid"), QStringLiteral("9355"), Ends);
    if (Opens) {
        // An opened tunnel ends the probe by itself.
        Check(Ends->Any.WaitFor(5000) == wrSignaled && Probe->Ok.load() == xOK);
        return;
    }
    // A refused tunnel waits for the probe's stop: it stops once the proxy is done.
    for (int I = 0; I < 5000 && Proxy.Served.load() == Before && Probe->Ok.load() != xOK; ++I)
        ::usleep(1000);
    Probe->SetBreak();
    Check(Ends->Any.WaitFor(5000) == wrSignaled && Probe->Ok.load() == xKO);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray Rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    switch (data[0] % 4) {
    case 0:
        FuzzProxySetting(QString::fromUtf8(Rest));
        break;
    case 1:
        FuzzSystemProxy(Rest);
        break;
    case 2:
        FuzzProxyText(QString::fromUtf8(Rest));
        break;
    default:
        FuzzTunnel(Rest);
    }
    return 0;
}
