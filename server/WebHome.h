#pragma once
// The demo server's web page: a small HTTPS endpoint beside the message port, with the server's
// own certificate, that serves the institution's welcome page (the embedded browser's home page).
// "/" answers GET and HEAD; any other path is 404, any other method 405. What a client may send is
// bounded: the TLS handshake has its time, a connection its bytes and its idle time, and only a
// few connections are served at once.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

namespace zs {

struct TWebHomeOptions
{
    QString ListenAddress = QStringLiteral("127.0.0.1");
    std::uint16_t Port = 0; // 0: the system picks a free one
    QString TlsCert, TlsKey;
    int TlsHandshakeTimeout = 5; // seconds
};

// The welcome page (UTF-8 HTML without scripts or outside resources) and the policy it is served
// with.
QByteArray WebHomePage();
QByteArray WebHomeContentSecurityPolicy();

class TWebHome
{
public:
    explicit TWebHome(TWebHomeOptions Options);
    ~TWebHome();
    TWebHome(const TWebHome &) = delete;
    TWebHome &operator=(const TWebHome &) = delete;

    // Reads the certificate and key and listens; throws EServerStart with a message for the
    // operator (an address in use, a certificate that cannot be read).
    void Start();
    // The bound port once started.
    std::uint16_t Port() const;
    // "https://address:port/", the page's address.
    QString Origin() const;

private:
    struct TImpl;
    TWebHomeOptions FOptions;
    std::unique_ptr<TImpl> FImpl;
};

} // namespace zs
