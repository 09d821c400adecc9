// The loopback listener of the browser sign-in on arbitrary requests: a real listener of a real
// sign-in client takes each input as the bytes of one connection (request line, headers, body).
// Whatever comes, the answer is nothing or a well-formed one of the listener's own: the fixed
// status line, only its own header names, no request byte in either. The client's state is a
// known word here, so a request may carry the right one; its code exchange then fails at a token
// endpoint that refuses connections, and the next input gets a fresh sign-in.
#include "driver/FuzzSupport.h"

#include "program/startup/HTTPListener.h"
#include "program/startup/OAuthClient.h"
#include "platform/Threads.h"

#include <QList>
#include <QRegularExpression>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

const QString cState = QStringLiteral("fuzzstate");

class TFuzzClient : public TOAuthClient
{
public:
    void OpenDefaultBrowser(const QString &) override {}
};

TFuzzClient &Client()
{
    static TFuzzClient *client = [] {
        fuzzsupport::EnsureApplication();
        auto *c = new TFuzzClient;
        c->SetAutoRevoke(false);
        c->SetTokenEndpoint(QStringLiteral("http://127.0.0.1:1/token"));
        c->SetUserInfoEndpoint(QStringLiteral("http://127.0.0.1:1/userinfo"));
        c->SetAuthorizationRedirectUrl(QStringLiteral("https://idp.example/auth/common/redirect"));
        return c;
    }();
    return *client;
}

std::uint16_t Port(const QString &RedirectUri)
{
    return std::uint16_t(RedirectUri.section(u':', 2).section(u'/', 0, 0).toUInt());
}

// A listening sign-in: the running one, or a new one when the last ended.
std::uint16_t Listening()
{
    static std::uint16_t port = 0;
    TFuzzClient &c = Client();
    if (!c.Listener() || c.Listener()->Finished()) {
        if (!c.Authorize(-1))
            std::abort();
        QString uri;
        if (!c.Listener()->WaitForUrl(uri, 5000))
            std::abort();
        port = Port(uri);
        c.SetState(cState);
    }
    return port;
}

using fuzzsupport::Check;

// A connection to the listening sign-in. After the redirect with the right state the listener
// stops listening and ends: then a new sign-in listens.
std::unique_ptr<fuzzsupport::TLoopbackClient> Connect()
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto c = std::make_unique<fuzzsupport::TLoopbackClient>(Listening());
        if (c->Connected())
            return c;
        for (int i = 0; i < 1000 && !Client().Listener()->Finished(); ++i) {
            CheckSynchronize();
            Sleep(5);
        }
    }
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::unique_ptr<fuzzsupport::TLoopbackClient> client = Connect();
    fuzzsupport::TLoopbackClient &c = *client;
    c.Send(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    c.EndSending();
    // The listener runs the state check and the client's event on this thread: serve them while
    // the answer comes.
    QByteArray answer;
    bool closed = false;
    for (int i = 0; i < 2000 && !closed; ++i) {
        CheckSynchronize();
        closed = c.ReadUntilClosed(5, &answer);
    }
    Check(closed); // every connection ends within its time-outs
    if (answer.isEmpty())
        return 0;
    static const QRegularExpression cStatus(QStringLiteral("^HTTP/1\\.1 (302|400)\r\n"));
    static const QRegularExpression cHeader(QStringLiteral("^(Location|Content-length|Connection|Server|Date): [^\r\n]*$"));
    const QString text = QString::fromLatin1(answer);
    Check(cStatus.match(text).hasMatch());
    const qsizetype end = text.indexOf(QStringLiteral("\r\n\r\n"));
    Check(end > 0);
    const QStringList headers = text.left(end).split(QStringLiteral("\r\n")).mid(1);
    for (const QString &h : headers)
        Check(cHeader.match(h).hasMatch());
    Check(text.size() == end + 4); // no body
    return 0;
}
