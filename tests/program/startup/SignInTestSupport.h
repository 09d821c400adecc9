#pragma once
// Shared by the sign-in tests: the test program's identity provider, a scripted HTTP peer on
// loopback for the answers that a real identity provider never gives (odd content types, bare
// error objects), a raw-socket client for the loopback listener, and a sign-in client whose
// browser is the test's.
#include "fixtures/OidcIdpFixture.h"
#include "fixtures/Waiting.h"
#include "program/startup/OAuthClient.h"

#include "platform/Exceptions.h"
#include "platform/Threads.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// Runs the calls that worker threads synchronise with this (the user-interface) thread until Done.
template <typename F>
bool SyncUntil(F Done, int Ms = zptest::WaitCeilingMs)
{
    return zptest::WaitUntil(Done, [] { CheckSynchronize(); }, Ms);
}

// The message of the error F raises, "<no error>" when it raises none.
inline QString ErrorOf(const std::function<void()> &F)
{
    try {
        F();
    } catch (const Exception &E) {
        return E.Message;
    }
    return QStringLiteral("<no error>");
}

// A loopback socket connected to Port, or -1.
inline int ConnectLoopback(quint16 Port, const char *Address = "127.0.0.1")
{
    const int S = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in A{};
    A.sin_family = AF_INET;
    A.sin_port = htons(Port);
    ::inet_pton(AF_INET, Address, &A.sin_addr);
    if (S >= 0 && ::connect(S, reinterpret_cast<sockaddr *>(&A), sizeof A) == 0)
        return S;
    if (S >= 0)
        ::close(S);
    return -1;
}

// Sends Request on a fresh connection on a thread of its own and reads the answer to the end of
// the connection; the test's thread serves the listener's synchronised calls meanwhile.
struct TRawAnswer
{
    bool Connected = false;
    QByteArray Bytes;
};

inline TRawAnswer RawRequest(quint16 Port, const QByteArray &Request)
{
    TRawAnswer Answer;
    std::atomic<bool> Done{false};
    {
        std::jthread Client([&] {
            const int S = ConnectLoopback(Port);
            if (S >= 0) {
                Answer.Connected = true;
                (void)!::send(S, Request.constData(), size_t(Request.size()), MSG_NOSIGNAL);
                char Buf[4096];
                pollfd P{S, POLLIN, 0};
                while (::poll(&P, 1, zptest::WaitCeilingMs) > 0) {
                    const ssize_t N = ::recv(S, Buf, sizeof Buf, 0);
                    if (N <= 0)
                        break;
                    Answer.Bytes.append(Buf, N);
                }
                ::close(S);
            }
            Done = true;
        });
        SyncUntil([&] { return Done.load(); });
    }
    return Answer;
}

// A plain HTTP peer on 127.0.0.1 that answers each request with the next scripted answer (404
// when none is left) and records what it got.
class TScriptedHttpPeer
{
public:
    struct TAnswer
    {
        int Status = 200;
        QByteArray ContentType = "application/json; charset=utf-8";
        QByteArray Body;
    };
    struct TRequest
    {
        QByteArray Method, Target, Headers, Body;
    };

    TScriptedHttpPeer()
    {
        FListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in A{};
        A.sin_family = AF_INET;
        A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t L = sizeof A;
        if (::bind(FListen, reinterpret_cast<sockaddr *>(&A), sizeof A) != 0 || ::listen(FListen, 8) != 0 ||
            ::getsockname(FListen, reinterpret_cast<sockaddr *>(&A), &L) != 0)
            return;
        FPort = ntohs(A.sin_port);
        FThread = std::jthread([this](std::stop_token Stop) { Serve(Stop); });
    }
    ~TScriptedHttpPeer()
    {
        FThread.request_stop();
        if (FThread.joinable())
            FThread.join();
        ::close(FListen);
    }
    TScriptedHttpPeer(const TScriptedHttpPeer &) = delete;
    TScriptedHttpPeer &operator=(const TScriptedHttpPeer &) = delete;

    QString Url(const QString &Path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(FPort).arg(Path); }
    void Answer(int Status, const QByteArray &Body, const QByteArray &ContentType = "application/json; charset=utf-8")
    {
        std::lock_guard<std::mutex> G(FLock);
        FAnswers.push_back({Status, ContentType, Body});
    }
    QList<TRequest> Requests()
    {
        std::lock_guard<std::mutex> G(FLock);
        return FRequests;
    }

private:
    void Serve(std::stop_token Stop)
    {
        while (!Stop.stop_requested()) {
            pollfd P{FListen, POLLIN, 0};
            if (::poll(&P, 1, 20) <= 0)
                continue;
            const int C = ::accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
            if (C < 0)
                continue;
            QByteArray In;
            char Buf[4096];
            qsizetype HeaderEnd = -1;
            qsizetype Length = 0;
            pollfd R{C, POLLIN, 0};
            while (::poll(&R, 1, zptest::WaitCeilingMs) > 0) {
                const ssize_t N = ::recv(C, Buf, sizeof Buf, 0);
                if (N <= 0)
                    break;
                In.append(Buf, N);
                if (HeaderEnd < 0 && (HeaderEnd = In.indexOf("\r\n\r\n")) >= 0) {
                    const QByteArray Head = In.left(HeaderEnd).toLower();
                    const qsizetype At = Head.indexOf("content-length:");
                    if (At >= 0)
                        Length = Head.mid(At + 15, Head.indexOf('\r', At) - At - 15).trimmed().toLongLong();
                }
                if (HeaderEnd >= 0 && In.size() >= HeaderEnd + 4 + Length)
                    break;
            }
            TRequest Q;
            const QByteArray Line = In.left(In.indexOf("\r\n"));
            const QList<QByteArray> Words = Line.split(' ');
            Q.Method = Words.value(0);
            Q.Target = Words.value(1);
            Q.Headers = In.left(HeaderEnd);
            Q.Body = In.mid(HeaderEnd + 4);
            TAnswer A{404, "text/plain", "no answer scripted"};
            {
                std::lock_guard<std::mutex> G(FLock);
                FRequests.append(Q);
                if (!FAnswers.empty()) {
                    A = FAnswers.front();
                    FAnswers.pop_front();
                }
            }
            QByteArray Out = "HTTP/1.1 " + QByteArray::number(A.Status) + " X\r\nContent-Type: " + A.ContentType +
                             "\r\nContent-Length: " + QByteArray::number(A.Body.size()) + "\r\nConnection: close\r\n\r\n" +
                             A.Body;
            (void)!::send(C, Out.constData(), size_t(Out.size()), MSG_NOSIGNAL);
            ::shutdown(C, SHUT_WR);
            ::close(C);
        }
    }

    int FListen = -1;
    quint16 FPort = 0;
    std::mutex FLock;
    std::deque<TAnswer> FAnswers;
    QList<TRequest> FRequests;
    std::jthread FThread;
};

// A sign-in client that hands the authorization address to the test instead of a browser.
class TTestOAuthClient : public TOAuthClient
{
public:
    using TOAuthClient::TOAuthClient;
    void OpenDefaultBrowser(const QString &URL) override { Opened.append(URL); }
    QStringList Opened;
};

// The identity provider of this test program: started at the first use (starting Node.js and the
// provider costs seconds, many more on a loaded machine), stopped when the tests are over. Each
// test sets the accounts it needs.
inline std::unique_ptr<TOidcIdpFixture> gIdp;

class TIdpEnvironment : public ::testing::Environment
{
public:
    void TearDown() override { gIdp.reset(); }
};
inline ::testing::Environment *const gIdpEnvironment = ::testing::AddGlobalTestEnvironment(new TIdpEnvironment);

inline TOidcIdpFixture &SharedIdp()
{
    if (!gIdp)
        gIdp = std::make_unique<TOidcIdpFixture>();
    return *gIdp;
}

// Points every endpoint of Client at the test provider and trusts its CA.
inline void UseProvider(TOAuthClient &Client, const TOidcIdpFixture &Idp)
{
    const QString B = Idp.BaseAddress();
    Client.SetOpenIdConfigurationUrl(B + QStringLiteral("/auth/.well-known/openid-configuration"));
    Client.SetAuthorizationEndpoint(B + QStringLiteral("/auth/common/oauth2/authorize"));
    Client.SetTokenEndpoint(B + QStringLiteral("/auth/common/oauth2/token"));
    Client.SetUserInfoEndpoint(B + QStringLiteral("/auth/oidc/userinfo"));
    Client.SetRevokeEndpoint(B + QStringLiteral("/auth/common/oauth2/revoke"));
    Client.SetAuthorizationRedirectUrl(B + QStringLiteral("/auth/common/redirect"));
    Client.CaFile = Idp.CaCert();
}

// The port of a listener's redirect address "http://127.0.0.1:<port>/".
inline quint16 PortOf(const QString &RedirectUri)
{
    return quint16(RedirectUri.section(u':', 2).section(u'/', 0, 0).toUInt());
}
