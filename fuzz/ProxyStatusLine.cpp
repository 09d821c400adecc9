// A wire's connection through a proxy on arbitrary proxy answers: a proxy on loopback answers
// each connect request with the input's bytes and ends, and the client socket goes through its
// handshake (an HTTP tunnel's CONNECT with the status line and headers, or SOCKS 4, 4A, 5). Any
// answer ends in an open connection or the socket's error, and an HTTP tunnel opens only on a
// "2xx" status line.
//
// The first byte picks the proxy kind; the rest is the proxy's answer.
#include "driver/FuzzProxy.h"
#include "driver/FuzzSupport.h"

#include "package/messaging/RudeIOClientSocket.h"
#include "platform/Exceptions.h"

#include <QList>

#include <cstdint>
#include <cstdlib>

namespace {

using fuzzsupport::Check;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static fuzzsupport::TProxy proxy;
    if (size == 0)
        return 0;
    const TRudeIOSocksVersion kinds[] = {ioHTTPTunnel, ioSocks4, ioSocks4A, ioSocks5};
    const TRudeIOSocksVersion kind = kinds[data[0] % 4];
    const QByteArray answer(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    proxy.SetAnswer(answer);

    TRudeIOSocks socks;
    socks.Version = kind;
    socks.Address = QStringLiteral("127.0.0.1");
    socks.Port = proxy.Port;
    socks.Authenticate = (data[0] & 4) != 0;
    socks.UserID = "uzivatel";
    socks.Password = "heslo";
    TRudeIOClientSocket client;
    client.SetSocks(&socks);
    // SOCKS 4A sends the name itself when it does not resolve.
    client.SetAddress(kind == ioSocks4A ? QStringLiteral("server.invalid") : QStringLiteral("127.0.0.1"));
    client.SetPort(9355);
    client.SetTimeout(2000);
    client.SetInvokeEvents(false);
    client.SetCheckerPeriod(5);
    try {
        client.Connect();
    } catch (const Exception &) {
    }
    if (client.Active()) {
        if (kind == ioHTTPTunnel) {
            // The status line's first word names the protocol and its second is a 2xx code.
            const QList<QByteArray> words = answer.left(answer.indexOf('\n')).trimmed().split(' ');
            Check(words.size() >= 2 && words[0].startsWith("HTTP/"));
            const long code = std::strtol(words[1].constData(), nullptr, 10);
            Check(code >= 200 && code <= 299);
        }
        client.Disconnect();
    }
    return 0;
}
