// The loopback listener of the browser sign-in over raw sockets: what it answers, what it leaves
// unanswered, where it can be reached and by whom, how long a connection may take and that it
// holds up no other, its binds and its log.
#include "SignInTestSupport.h"

#include "program/startup/HTTPListener.h"
#include "program/startup/OAuthClient.h"


#include <QFile>
#include <QNetworkInterface>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <atomic>
#include <poll.h>
#include <stop_token>
#include <thread>
#include <unistd.h>

namespace {

const QString cResultPage = QStringLiteral("https://idp.example/auth/common/redirect");

// A client whose token and user-info endpoints are the peer's, signing in with a running listener.
class HTTPListener : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Client.SetAutoRevoke(false);
        Client.SetAuthorizationRedirectUrl(cResultPage);
        Client.SetTokenEndpoint(Peer.Url(QStringLiteral("/token")));
        Client.SetUserInfoEndpoint(Peer.Url(QStringLiteral("/userinfo")));
        Client.OnAuthorization = [this](TObject *Sender) {
            EXPECT_EQ(Sender, &Client);
            AuthorizedAtEvent.append(Client.GetAuthorized());
        };
        ASSERT_TRUE(Client.Authorize(-1));
        ASSERT_EQ(Client.Opened.size(), 1);
        ASSERT_NE(Client.Listener(), nullptr);
        ASSERT_TRUE(Client.Listener()->WaitForUrl(Redirect, 0));
        ASSERT_TRUE(QRegularExpression(QStringLiteral("^http://127\\.0\\.0\\.1:8\\d\\d\\d/$")).match(Redirect).hasMatch())
            << Redirect.toStdString();
        Port = PortOf(Redirect);
    }

    QByteArray Get(const QString &Target)
    {
        return RawRequest(Port, "GET " + Target.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n").Bytes;
    }
    // Whether a new connection to the listener is refused (it stopped listening).
    bool Refused()
    {
        return SyncUntil([&] {
            const int S = ConnectLoopback(Port);
            if (S >= 0)
                ::close(S);
            return S < 0;
        });
    }
    // Whether it still takes connections (and answers).
    bool Listening() { return Get(QStringLiteral("/favicon.ico")).startsWith("HTTP/1.1 400\r\n"); }

    TScriptedHttpPeer Peer;
    TTestOAuthClient Client;
    QString Redirect;
    quint16 Port = 0;
    QList<bool> AuthorizedAtEvent;
};

QString HeaderBlockRegex(const QString &Protocol, int Status, const QString &Before = QString())
{
    return QStringLiteral("^") + QRegularExpression::escape(Protocol + QStringLiteral(" %1\r\n").arg(Status) + Before) +
           QStringLiteral("Content-length: 0\r\nConnection: close\r\nServer: Zephro OAuth2 server\r\n"
                          "Date: (Mon|Tue|Wed|Thu|Fri|Sat|Sun), \\d{1,2} (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                          "\\d{4} \\d\\d:\\d\\d:\\d\\d [+-]\\d{4}\r\n\r\n$");
}

// A socket listening on a loopback port that the system chose (-1 when it cannot); Port is its port.
int ListenOnLoopback(quint16 &Port)
{
    const int S = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in A{};
    A.sin_family = AF_INET;
    A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t L = sizeof A;
    if (S < 0 || ::bind(S, reinterpret_cast<sockaddr *>(&A), sizeof A) != 0 || ::listen(S, 1) != 0 ||
        ::getsockname(S, reinterpret_cast<sockaddr *>(&A), &L) != 0) {
        if (S >= 0)
            ::close(S);
        return -1;
    }
    Port = ntohs(A.sin_port);
    return S;
}

} // namespace

TEST_F(HTTPListener, OtherMethodsAndPathsGetABare400)
{
    // The status line is always the listener's own: nothing of the request line comes back in it.
    const QByteArray Requests[] = {
        "POST /?code=a&state=b HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello",
        "PUT / HTTP/1.1\r\ncontent-length: 0\r\n\r\n",
        "OPTIONS * HTTP/1.0\r\n\r\n",
        "GET /favicon.ico HTTP/1.1\r\n\r\n",
        "GET /favicon.ico HTTP/1.1\rSet-Cookie:x=1\r\n\r\n",
        "GET /favicon.ico HTTP/<script>alert(1)</script>\r\n\r\n",
    };
    for (const QByteArray &Request : Requests) {
        SCOPED_TRACE(Request.toStdString());
        const TRawAnswer A = RawRequest(Port, Request);
        ASSERT_TRUE(A.Connected);
        EXPECT_TRUE(QRegularExpression(HeaderBlockRegex(QStringLiteral("HTTP/1.1"), 400)).match(QString::fromLatin1(A.Bytes)).hasMatch())
            << A.Bytes.toStdString();
    }
    EXPECT_TRUE(Peer.Requests().isEmpty());
    EXPECT_TRUE(AuthorizedAtEvent.isEmpty());
}

// A line of the request (its CR LF not counted) may be 16 KiB long; a longer one gets no answer,
// also when it arrives at once, and is never cut into a shorter line and a header.
TEST_F(HTTPListener, LinesOverTheLimitAreNotAnswered)
{
    constexpr int cLimit = 16 * 1024;
    const auto RequestLine = [](int Length, const char *End) {
        QByteArray Target = "/favicon.ico?x=";
        Target += QByteArray(Length - int(Target.size()) - 13, 'a');
        return "GET " + Target + " HTTP/1.1" + End;
    };
    const auto Header = [](int Length) { return "X-Long: " + QByteArray(Length - 8, 'h') + "\r\n"; };
    const struct
    {
        const char *Name;
        QByteArray Request;
        bool Answered;
    } Cases[] = {
        {"request line at the limit", RequestLine(cLimit, "\r\n") + "\r\n", true},
        {"request line at the limit, LF alone", RequestLine(cLimit, "\n") + "\n", true},
        {"request line one over", RequestLine(cLimit + 1, "\r\n") + "\r\n", false},
        {"request line one over, LF alone", RequestLine(cLimit + 1, "\n") + "\n", false},
        {"request line far over", RequestLine(4 * cLimit, "\r\n") + "\r\n", false},
        {"header line at the limit", "GET /favicon.ico HTTP/1.1\r\n" + Header(cLimit) + "\r\n", true},
        {"header line one over", "GET /favicon.ico HTTP/1.1\r\n" + Header(cLimit + 1) + "\r\n", false},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        const TRawAnswer A = RawRequest(Port, C.Request);
        ASSERT_TRUE(A.Connected);
        if (C.Answered)
            EXPECT_TRUE(A.Bytes.startsWith("HTTP/1.1 400\r\n")) << A.Bytes.left(200).toStdString();
        else
            EXPECT_TRUE(A.Bytes.isEmpty()) << A.Bytes.left(200).toStdString();
    }
    EXPECT_TRUE(Listening());
}

TEST_F(HTTPListener, WrongOrMissingStateRedirectsWithAnErrorAndListeningGoesOn)
{
    QByteArray A = Get(QStringLiteral("/?code=abc&state=wrong"));
    EXPECT_TRUE(QRegularExpression(HeaderBlockRegex(
                                       QStringLiteral("HTTP/1.1"), 302,
                                       QStringLiteral("Location: ") + cResultPage +
                                           QStringLiteral("?error=400&error_description=Neodpov%C3%ADd%C3%A1%20state%20parametr\r\n")))
                    .match(QString::fromLatin1(A))
                    .hasMatch())
        << A.toStdString();
    A = Get(QStringLiteral("/?code=abc"));
    EXPECT_TRUE(A.contains("\r\nLocation: " + cResultPage.toLatin1() +
                           "?error=400&error_description=Nepodporovan%C3%BD%20po%C5%BEadavek\r\n"))
        << A.toStdString();
    EXPECT_TRUE(Get(QStringLiteral("/?state=") + Client.State()).startsWith("HTTP/1.1 302\r\nLocation: "));
    // A request line without a protocol, or with another one, gets nothing.
    for (const QByteArray &Line : {QByteArray("GET /?code=a&state=b\r\n\r\n"), QByteArray("GET / FTP/1.0\r\n\r\n"),
                                   QByteArray("\r\n\r\n")}) {
        const TRawAnswer R = RawRequest(Port, Line);
        EXPECT_TRUE(R.Connected);
        EXPECT_TRUE(R.Bytes.isEmpty()) << R.Bytes.toStdString();
    }
    EXPECT_TRUE(Peer.Requests().isEmpty()) << "no token request without the right state";
    EXPECT_TRUE(AuthorizedAtEvent.isEmpty());
    EXPECT_TRUE(Listening());
}

TEST_F(HTTPListener, TheRightStateExchangesTheCodeOnceThenStops)
{
    Peer.Answer(200, R"({"token_type":"Bearer","expires_in":3600,"access_token":"AT","refresh_token":"RT"})");
    Peer.Answer(200, R"({"sub":"123","name":"Jan Novák"})");
    const QByteArray A = Get(QStringLiteral("/?code=the%20code&state=") +
                             QString::fromLatin1(QUrl::toPercentEncoding(Client.State())) + QStringLiteral("&iss=x"));
    EXPECT_TRUE(QRegularExpression(HeaderBlockRegex(QStringLiteral("HTTP/1.1"), 302,
                                                    QStringLiteral("Location: ") + cResultPage + QStringLiteral("\r\n")))
                    .match(QString::fromLatin1(A))
                    .hasMatch())
        << A.toStdString();
    // The handler ran before the answer, with the tokens in place.
    EXPECT_EQ(AuthorizedAtEvent, QList<bool>{true});
    EXPECT_EQ(Client.AuthorizedPerId(), 123);
    const QList<TScriptedHttpPeer::TRequest> R = Peer.Requests();
    ASSERT_EQ(R.size(), 2);
    const QUrlQuery F(QString::fromLatin1(R[0].Body));
    EXPECT_EQ(F.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded), "the code");
    EXPECT_EQ(F.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded), Redirect);
    EXPECT_TRUE(Refused()) << "the listener stops after the one redirect";
}

TEST_F(HTTPListener, AFailedExchangeRedirectsWithItsText)
{
    Peer.Answer(400, R"({"error":"invalid_grant","error_description":"grant request is invalid"})");
    const QByteArray A = Get(QStringLiteral("/?code=x&state=") + QString::fromLatin1(QUrl::toPercentEncoding(Client.State())));
    EXPECT_TRUE(A.contains("\r\nLocation: " + cResultPage.toLatin1() +
                           "?error=500&error_description=400%20-%20invalid_grant%20%28grant%20request%20is%20invalid%29\r\n"))
        << A.toStdString();
    EXPECT_TRUE(AuthorizedAtEvent.isEmpty()) << "no event after a failed exchange";
    EXPECT_FALSE(Client.Authorized());
    EXPECT_TRUE(Refused());
}

TEST_F(HTTPListener, NotReachableOnTheHostsOtherAddresses)
{
    QString Other;
    for (const QHostAddress &A : QNetworkInterface::allAddresses())
        if (A.protocol() == QAbstractSocket::IPv4Protocol && !A.isLoopback())
            Other = A.toString();
    if (Other.isEmpty())
        GTEST_SKIP() << "this machine has no address besides loopback";
    const int S = ConnectLoopback(Port, Other.toLatin1().constData());
    if (S >= 0)
        ::close(S);
    EXPECT_LT(S, 0) << Other.toStdString();
    EXPECT_TRUE(Listening());
}

TEST_F(HTTPListener, CancelStopsListeningAndEachSignInHasItsOwnStateAndVerifier)
{
    const QString State1 = Client.State();
    const QUrlQuery First(QUrl(Client.Opened[0]));
    Client.Cancel();
    EXPECT_EQ(Client.Listener(), nullptr);
    EXPECT_TRUE(Refused());
    ASSERT_TRUE(Client.Authorize(0));
    const QUrlQuery Second(QUrl(Client.Opened[1]));
    EXPECT_NE(Client.State(), State1);
    EXPECT_EQ(Second.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded), Client.State());
    EXPECT_NE(Second.queryItemValue(QStringLiteral("code_challenge")), First.queryItemValue(QStringLiteral("code_challenge")));
    EXPECT_EQ(Second.queryItemValue(QStringLiteral("code_challenge")), Client.GetCodeChallenge());
    EXPECT_EQ(Second.queryItemValue(QStringLiteral("victim_id")), "0");
    EXPECT_FALSE(First.hasQueryItem(QStringLiteral("victim_id")));
}

// A client that sends its request's header lines one by one, slowly, on a thread of its own,
// until it is stopped or the listener closes the connection.
class TTrickler
{
public:
    TTrickler(quint16 Port, int EveryMs)
        : FThread([this, Port, EveryMs](std::stop_token Stop) {
              const int S = ConnectLoopback(Port);
              if (S < 0)
                  return;
              (void)!::send(S, "GET / HTTP/1.1\r\n", 16, MSG_NOSIGNAL);
              while (!Stop.stop_requested()) {
                  pollfd P{S, POLLIN, 0};
                  // The listener closed the connection (or answered it).
                  if (::poll(&P, 1, EveryMs) > 0) {
                      Closed = true;
                      break;
                  }
                  if (::send(S, "X-Slow: 1\r\n", 11, MSG_NOSIGNAL) != 11) {
                      Closed = true;
                      break;
                  }
                  ++Lines;
              }
              ::close(S);
          })
    {
    }
    std::atomic<int> Lines{0};
    std::atomic<bool> Closed{false};

private:
    std::jthread FThread;
};

TEST_F(HTTPListener, ASlowConnectionHoldsUpNoOther)
{
    SetListenerConnectionTimeout(zptest::WaitCeilingMs);
    const zptest::TScopeExit Restore([] { SetListenerConnectionTimeout(0); });
    Peer.Answer(200, R"({"token_type":"Bearer","expires_in":3600,"access_token":"AT","refresh_token":"RT"})");
    Peer.Answer(200, R"({"sub":"123","name":"Jan Novák"})");
    TTrickler Slow(Port, 20);
    ASSERT_TRUE(SyncUntil([&] { return Slow.Lines >= 3; }));
    const QByteArray A = Get(QStringLiteral("/?code=c&state=") + QString::fromLatin1(QUrl::toPercentEncoding(Client.State())));
    EXPECT_TRUE(A.contains("\r\nLocation: " + cResultPage.toLatin1() + "\r\n")) << A.toStdString();
    EXPECT_EQ(AuthorizedAtEvent, QList<bool>{true});
    EXPECT_FALSE(Slow.Closed) << "the redirect was answered while the slow client still talked";
}

TEST_F(HTTPListener, AConnectionHasOneDeadlineForItsWholeRequest)
{
    SetListenerConnectionTimeout(500);
    const zptest::TScopeExit Restore([] { SetListenerConnectionTimeout(0); });
    // Every line comes well within any single line's time; the whole request still has to end
    // within its deadline.
    TTrickler Slow(Port, 20);
    ASSERT_TRUE(SyncUntil([&] { return Slow.Closed.load(); }));
    EXPECT_LT(Slow.Lines.load(), 150) << "closed by the deadline, not by the count of header lines";
    EXPECT_TRUE(Listening());
}

// A process of another user on this computer cannot hand in a redirect.
TEST_F(HTTPListener, AConnectionOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the super-user can run a process of another user";
    Peer.Answer(200, R"({"token_type":"Bearer","expires_in":3600,"access_token":"AT","refresh_token":"RT"})");
    QProcess Other;
    Other.setChildProcessModifier([] {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
    });
    // bash's own TCP client: nothing the other user would need to read. The listener may close the
    // connection before the request is written: the write then fails (no SIGPIPE) and what came
    // back is still counted.
    Other.start(QStringLiteral("/bin/bash"),
                {QStringLiteral("-c"),
                 QStringLiteral("exec 3<>/dev/tcp/127.0.0.1/$0 || exit 5; trap '' PIPE; "
                                "printf '%s' \"$1\" >&3 2>/dev/null; cat <&3 2>/dev/null | wc -c"),
                 QString::number(Port),
                 QStringLiteral("GET /?code=stolen&state=%1 HTTP/1.1\r\n\r\n")
                     .arg(QString::fromLatin1(QUrl::toPercentEncoding(Client.State())))});
    ASSERT_TRUE(SyncUntil([&] { return Other.waitForFinished(10); }));
    EXPECT_EQ(Other.exitCode(), 0) << Other.readAllStandardError().toStdString();
    EXPECT_EQ(Other.readAllStandardOutput().trimmed(), "0") << "no answer to another user";
    EXPECT_TRUE(Peer.Requests().isEmpty()) << "its code was not exchanged";
    EXPECT_TRUE(AuthorizedAtEvent.isEmpty());
    EXPECT_TRUE(Listening());
}

TEST(HTTPListenerBinds, FortyNineFailedBindsReportNoAddress)
{
    // Every attempt draws the port that this test holds.
    quint16 Port = 0;
    const int Held = ListenOnLoopback(Port);
    ASSERT_GE(Held, 0);
    std::atomic<int> Draws{0};
    SetListenerPortSource([&] {
        ++Draws;
        return Port;
    });
    const zptest::TScopeExit Restore([&] {
        SetListenerPortSource({});
        ::close(Held);
    });

    {
        THTTPListenerSynapse Listener(nullptr);
        QString URL = QStringLiteral("unset");
        EXPECT_TRUE(Listener.WaitForUrl(URL, zptest::WaitCeilingMs));
        EXPECT_EQ(URL, QString());
    }
    EXPECT_EQ(Draws.load(), 50) << "49 binds and the draw that ends the attempts";

    TTestOAuthClient Client;
    Client.SetAutoRevoke(false);
    EXPECT_FALSE(Client.Authorize(-1));
    EXPECT_TRUE(Client.Opened.isEmpty()) << "no browser without a listener";
    EXPECT_EQ(Client.Listener(), nullptr);
}

TEST(HTTPListenerLog, LinesBesideTheProgramOnlyWhenSwitchedOn)
{
    EXPECT_TRUE(OAuth2LogWanted({QStringLiteral("/u:x"), QStringLiteral("/oauth2log")}, false));
    EXPECT_TRUE(OAuth2LogWanted({QStringLiteral("-OAuth2Log")}, false));
    EXPECT_TRUE(OAuth2LogWanted({}, true));
    EXPECT_FALSE(OAuth2LogWanted({QStringLiteral("oauth2log"), QStringLiteral("/oauth2logx")}, false));

    // The ports of 8000..8999 are every listener's on the machine (other tests, other builds): one
    // taken there would add a bind line. This test's listeners draw a port it holds itself, which
    // fails, and then one that was free a moment before, outside that range.
    quint16 HeldPort = 0;
    const int Held = ListenOnLoopback(HeldPort);
    ASSERT_GE(Held, 0);
    std::atomic<bool> HeldDrawn{false};
    SetListenerPortSource([&]() -> std::uint16_t {
        if (!HeldDrawn.exchange(true))
            return HeldPort;
        HeldDrawn = false;
        quint16 Free = 0;
        const int Probe = ListenOnLoopback(Free);
        if (Probe >= 0)
            ::close(Probe);
        return Free;
    });
    // The log goes beside the program unless a folder is given; this run's goes to its own, so
    // that runs of the test side by side never read each other's lines.
    const QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    SetListenerLogFolder(Folder.path());
    const QString File = Folder.filePath(QStringLiteral("outh2-listener.log"));
    const bool Was = OAuth2Log.exchange(false);
    const zptest::TScopeExit Restore([&] {
        OAuth2Log = Was;
        SetListenerLogFolder(QString());
        SetListenerPortSource({});
        ::close(Held);
    });
    const auto SignInWithWrongThenRightState = [] {
        TScriptedHttpPeer Peer;
        TTestOAuthClient Client;
        Client.SetAutoRevoke(false);
        Client.SetTokenEndpoint(Peer.Url(QStringLiteral("/token")));
        Peer.Answer(400, R"({"error":"invalid_grant"})");
        QString Redirect;
        EXPECT_TRUE(Client.Authorize(-1));
        if (!Client.Listener())
            return Redirect;
        Client.Listener()->WaitForUrl(Redirect, 0);
        RawRequest(PortOf(Redirect), "GET /?code=secret-code-1&state=wrong HTTP/1.1\r\n\r\n");
        RawRequest(PortOf(Redirect), "GET /?code=secret-code-2&state=" + QUrl::toPercentEncoding(Client.State()) +
                                         " HTTP/1.1\r\n\r\n");
        return Redirect;
    };
    SignInWithWrongThenRightState();
    EXPECT_FALSE(QFile::exists(File));

    OAuth2Log = true;
    const QString Redirect = SignInWithWrongThenRightState();
    QFile F(File);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    const QStringList Lines = QString::fromUtf8(F.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QStringList Texts;
    const QRegularExpression Stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}: "));
    for (const QString &Line : Lines) {
        EXPECT_TRUE(Stamp.match(Line).hasMatch()) << Line.toStdString();
        Texts << Line.mid(25);
        EXPECT_FALSE(Line.contains(QStringLiteral("secret-code"))) << "no code in the log";
    }
    ASSERT_FALSE(Texts.isEmpty());
    // The reason is the system's text, in its language.
    EXPECT_TRUE(Texts.takeFirst().startsWith(QStringLiteral("Bind('127.0.0.1', %1) FAIL: ").arg(HeldPort)));
    EXPECT_EQ(Texts, (QStringList{QStringLiteral("VerifyState..."), QStringLiteral("VerifyState FAILED"),
                                  QStringLiteral("VerifyState..."),
                                  QStringLiteral("ExchangeAuthorizationCode(%1)").arg(Redirect),
                                  QStringLiteral("Exception - 400 - invalid_grant ()")}));
}
