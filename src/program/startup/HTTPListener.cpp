#include "program/startup/HTTPListener.h"

#include "program/startup/OAuthClient.h"
#include "platform/CodePage.h"
#include "platform/CommandLine.h"
#include "platform/Folders.h"
#include "platform/StringList.h"
#include "platform/Streams.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QLocale>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimeZone>
#include <QUrl>
#include <QUrlQuery>

#include <QtEndian>

#include <cstring>
#include <deque>
#include <exception>
#include <list>
#include <thread>
#include <unistd.h>

std::atomic<bool> OAuth2Log{false};

namespace {

constexpr std::uint16_t cFirstPort = 8000;
constexpr std::uint16_t cPortCount = 1000;
// The longest one connection may take from its acceptance to its answer, whatever it sends.
constexpr int cConnectionTimeoutMs = 5000;
// Connections served at once; one more is closed at once.
constexpr int cMaxConnections = 8;
constexpr int cAcceptWaitMs = 100;
constexpr int cIdleSleepMs = 10;
// A browser's redirect is a short request; anything far larger is not one.
constexpr qint64 cMaxLine = 16 * 1024;
constexpr int cMaxHeaderLines = 200;
constexpr qint64 cMaxBody = 64 * 1024;

std::mutex PortSourceLock;
std::function<std::uint16_t()> PortSource;
std::atomic<int> ConnectionTimeoutMs{cConnectionTimeoutMs};
std::mutex LogLock;
QString LogFolder; // under LogLock; empty: the program's folder

// The listening socket hands each accepted connection's descriptor over; a worker of its own
// makes the connection's socket.
class TListenServer : public QTcpServer
{
public:
    std::deque<qintptr> Accepted;

protected:
    void incomingConnection(qintptr Handle) override { Accepted.push_back(Handle); }
};

// An IPv4 address and port as /proc/net/tcp writes them: the address's bytes in memory order as
// one hexadecimal number, then the port.
QByteArray ProcNetAddress(const QHostAddress &Address, quint16 Port)
{
    bool Ok = false;
    const quint32 Ip = Address.toIPv4Address(&Ok);
    if (!Ok)
        return QByteArray();
    quint32 InMemory = 0;
    const quint32 Net = qToBigEndian(Ip);
    std::memcpy(&InMemory, &Net, sizeof InMemory);
    return QByteArray::number(InMemory, 16).toUpper().rightJustified(8, '0') + ':' +
           QByteArray::number(Port, 16).toUpper().rightJustified(4, '0');
}

// The user who owns the other end of a loopback connection: the socket whose own address is our
// peer's and whose peer is us, in the table of the system's TCP sockets. -1 when not found.
long LoopbackPeerUid(const QTcpSocket &Socket)
{
    const QByteArray Theirs = ProcNetAddress(Socket.peerAddress(), Socket.peerPort());
    const QByteArray Ours = ProcNetAddress(Socket.localAddress(), Socket.localPort());
    QFile Table(QStringLiteral("/proc/net/tcp"));
    if (Theirs.isEmpty() || Ours.isEmpty() || !Table.open(QIODevice::ReadOnly))
        return -1;
    // /proc files report size 0: read until the end.
    for (const QByteArray &Line : Table.readAll().split('\n')) {
        // The table holds every socket of the system (thousands waiting to close on a busy one):
        // only a line naming the peer's address is taken apart.
        if (!Line.contains(Theirs))
            continue;
        const QList<QByteArray> F = Line.simplified().split(' ');
        // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid ...
        if (F.size() > 7 && F[1] == Theirs && F[2] == Ours) {
            bool Ok = false;
            const long Uid = F[7].toLong(&Ok);
            return Ok ? Uid : -1;
        }
    }
    return -1;
}

std::uint16_t NextPort()
{
    {
        std::lock_guard<std::mutex> Guard(PortSourceLock);
        if (PortSource)
            return PortSource();
    }
    return std::uint16_t(cFirstPort + QRandomGenerator::global()->bounded(quint32(cPortCount)));
}

bool UnderDebugger()
{
    QFile Status(QStringLiteral("/proc/self/status"));
    if (!Status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &Line : Status.readAll().split('\n'))
        if (Line.startsWith("TracerPid:"))
            return Line.mid(10).trimmed() != "0";
    return false;
}

// "Mon, 4 Jan 2027 09:05:01 +0100": the date form of mail and HTTP headers, in local time.
QString Rfc822DateTime(const QDateTime &T)
{
    const QLocale C = QLocale::c();
    const int Offset = T.offsetFromUtc() / 60;
    const QString Zone = QStringLiteral("%1%2%3")
                             .arg(QChar(Offset < 0 ? u'-' : u'+'))
                             .arg(std::abs(Offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(std::abs(Offset) % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1, %2 %3 %4 %5")
        .arg(C.dayName(T.date().dayOfWeek(), QLocale::ShortFormat))
        .arg(T.date().day())
        .arg(C.monthName(T.date().month(), QLocale::ShortFormat))
        .arg(T.toString(QStringLiteral("yyyy HH:mm:ss")), Zone);
}

// Replaces the first header of the same name (compared in upper case), else appends.
void SetHeader(TStringList &Headers, const QString &Line)
{
    const QString Name = Line.section(u':', 0, 0).toUpper();
    for (int i = 0; i < Headers.Count(); ++i)
        if (Headers.Strings(i).toUpper().startsWith(Name)) {
            Headers.SetStrings(i, Line);
            return;
        }
    Headers.Add(Line);
}

// Waits for more bytes until the deadline; false when it passed, the connection closed or the
// thread was told to stop.
bool WaitForMore(QTcpSocket &Socket, const QDeadlineTimer &Deadline, const TThread &Thread)
{
    if (Deadline.hasExpired() || Thread.Terminated())
        return false;
    const qint64 Slice = std::min<qint64>(cAcceptWaitMs, std::max<qint64>(1, Deadline.remainingTime()));
    return Socket.waitForReadyRead(int(Slice)) || Socket.state() == QAbstractSocket::ConnectedState;
}

// Reads one line ending in CR LF (or LF) before the connection's deadline; false when it
// passed, the connection closed, the line is longer than cMaxLine or the thread was told to stop.
// A longer line is refused whole, also when it came at once: never cut into two.
bool ReadLine(QTcpSocket &Socket, const QDeadlineTimer &Deadline, const TThread &Thread, QByteArray &Line)
{
    while (!Socket.canReadLine())
        if (Socket.bytesAvailable() > cMaxLine + 2 || !WaitForMore(Socket, Deadline, Thread))
            return false;
    Line = Socket.readLine(cMaxLine + 3);
    if (!Line.endsWith('\n'))
        return false;
    Line.chop(1);
    if (Line.endsWith('\r'))
        Line.chop(1);
    return Line.size() <= cMaxLine;
}

bool ReadBytes(QTcpSocket &Socket, qint64 Count, const QDeadlineTimer &Deadline, const TThread &Thread)
{
    while (Socket.bytesAvailable() < Count)
        if (!WaitForMore(Socket, Deadline, Thread))
            return false;
    Socket.read(Count);
    return true;
}

} // namespace

bool OAuth2LogWanted(const QStringList &Args, bool Debugger)
{
    if (Debugger)
        return true;
    for (const QString &A : Args)
        if ((A.startsWith(u'/') || A.startsWith(u'-')) && A.mid(1).compare(u"oauth2log", Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void OAuth2LogInit()
{
    OAuth2Log = OAuth2LogWanted(ParamList(), UnderDebugger());
}

void SetListenerPortSource(std::function<std::uint16_t()> Source)
{
    std::lock_guard<std::mutex> Guard(PortSourceLock);
    PortSource = std::move(Source);
}

void SetListenerLogFolder(const QString &Folder)
{
    std::lock_guard<std::mutex> Guard(LogLock);
    LogFolder = Folder.isEmpty() || Folder.endsWith(u'/') ? Folder : Folder + u'/';
}

void SetListenerConnectionTimeout(int Ms)
{
    ConnectionTimeoutMs = Ms > 0 ? Ms : cConnectionTimeoutMs;
}

THTTPListenerSynapse::THTTPListenerSynapse(TOAuthClient *AOwner) : FOwner(AOwner)
{
    Start();
}

THTTPListenerSynapse::~THTTPListenerSynapse()
{
    Terminate();
    WaitFor();
}

bool THTTPListenerSynapse::WaitForUrl(QString &URL, std::uint32_t ATimeout)
{
    const bool Reported = FURLEvent.WaitFor(ATimeout) == wrSignaled;
    URL = this->URL();
    return Reported;
}

QString THTTPListenerSynapse::URL()
{
    std::lock_guard<std::mutex> Guard(FURLLock);
    return FURL;
}

void THTTPListenerSynapse::TerminatedSet()
{
    // The listening loop looks at the flag at least every 100 ms.
    FURLEvent.SetEvent();
}

void THTTPListenerSynapse::Execute()
{
    TListenServer Server;
    bool Bound = false;
    for (int Tries = cBindAttempts + 1;;) {
        const std::uint16_t Port = NextPort();
        {
            std::lock_guard<std::mutex> Guard(FURLLock);
            FURL = QStringLiteral("http://127.0.0.1:%1/").arg(Port);
        }
        if (--Tries == 0) {
            {
                std::lock_guard<std::mutex> Guard(FURLLock);
                FURL.clear();
            }
            FURLEvent.SetEvent();
            return;
        }
        // Only this machine's browser may reach the listener.
        Bound = Server.listen(QHostAddress::LocalHost, Port);
        if (!Bound)
            Log(QStringLiteral("Bind('127.0.0.1', %1) FAIL: %2 - %3")
                    .arg(Port)
                    .arg(int(Server.serverError()))
                    .arg(Server.errorString()));
        if (Terminated())
            return;
        if (Bound)
            break;
    }
    FURLEvent.SetEvent();

    // Each connection on a worker of its own, so that a slow or silent one holds up no other.
    struct TWorker
    {
        std::thread Thread;
        std::atomic<bool> Finished{false};
    };
    std::list<TWorker> Workers;
    const auto Reap = [&](bool All) {
        for (auto It = Workers.begin(); It != Workers.end();) {
            if (All || It->Finished) {
                It->Thread.join();
                It = Workers.erase(It);
            } else {
                ++It;
            }
        }
    };
    while (!Terminated() && !FDone) {
        bool TimedOut = false;
        const bool Woken = Server.waitForNewConnection(cAcceptWaitMs, &TimedOut);
        Reap(false);
        while (!Server.Accepted.empty()) {
            const qintptr Handle = Server.Accepted.front();
            Server.Accepted.pop_front();
            if (int(Workers.size()) >= cMaxConnections || FDone) {
                ::close(int(Handle));
                continue;
            }
            TWorker &W = Workers.emplace_back();
            W.Thread = std::thread([this, Handle, &W] {
                ServeConnection(Handle);
                W.Finished = true;
            });
        }
        if (!Woken && !TimedOut)
            Sleep(cIdleSleepMs);
    }
    Server.close();
    for (const qintptr Handle : Server.Accepted)
        ::close(int(Handle));
    // The workers end within their deadline (at once once the thread is told to stop).
    Reap(true);
}

void THTTPListenerSynapse::ServeConnection(qintptr Handle)
{
    QTcpSocket Socket;
    if (!Socket.setSocketDescriptor(Handle)) {
        ::close(int(Handle));
        return;
    }
    // Only a browser of the signed-in user may hand in a redirect: a process of another user on
    // this computer could otherwise slip its own authorization code in.
    const long Uid = LoopbackPeerUid(Socket);
    if (Uid != long(::geteuid())) {
        Log(QStringLiteral("Connection of another user (%1) refused").arg(Uid));
        Socket.abort();
        return;
    }
    ProcessClientSocket(Socket, QDeadlineTimer(ConnectionTimeoutMs.load()));
}

void THTTPListenerSynapse::ProcessClientSocket(QTcpSocket &ClientSocket, const QDeadlineTimer &Deadline)
{
    QByteArray Line;
    if (!ReadLine(ClientSocket, Deadline, *this, Line) || Line.isEmpty())
        return;
    const QList<QByteArray> Words = Line.split(' ');
    const QString Method = Words.size() > 0 ? QString::fromLatin1(Words[0]) : QString();
    const QString Target = Words.size() > 1 ? QString::fromLatin1(Words[1]) : QString();
    const QString Protocol = Words.size() > 2 ? QString::fromLatin1(Words[2]) : QString();
    if (Method.isEmpty() || Target.isEmpty() || !Protocol.startsWith(QStringLiteral("HTTP/")))
        return;

    TStringList RequestHeaders;
    qint64 ContentLength = 0;
    for (int Count = 0;; ++Count) {
        if (!ReadLine(ClientSocket, Deadline, *this, Line) || Terminated() || Count > cMaxHeaderLines)
            return;
        if (Line.isEmpty())
            break;
        const QString Header = QString::fromLatin1(Line);
        RequestHeaders.Add(Header);
        if (Header.toUpper().startsWith(QStringLiteral("CONTENT-LENGTH:"))) {
            const qsizetype Blank = Header.indexOf(u' ');
            bool Ok = false;
            ContentLength = (Blank < 0 ? Header : Header.mid(Blank + 1)).trimmed().toLongLong(&Ok);
            if (!Ok)
                ContentLength = -1;
        }
    }
    TMemoryStream RequestContent;
    if (ContentLength > 0) {
        // The body is not used; a length beyond any redirect's closes the connection.
        if (ContentLength > cMaxBody || !ReadBytes(ClientSocket, ContentLength, Deadline, *this))
            return;
    }

    TStringList ResponseHeaders;
    TMemoryStream ResponseContent;
    const int Status = ProcessHTTPReuest(Method, Target, RequestHeaders, ResponseHeaders, RequestContent, ResponseContent);

    SetHeader(ResponseHeaders, QStringLiteral("Content-length: %1").arg(ResponseContent.Size()));
    SetHeader(ResponseHeaders, QStringLiteral("Connection: close"));
    SetHeader(ResponseHeaders, QStringLiteral("Server: Zephro OAuth2 server"));
    SetHeader(ResponseHeaders, QStringLiteral("Date: ") + Rfc822DateTime(QDateTime::currentDateTime()));
    // A fixed status line: the request's protocol word is never echoed into the answer.
    QByteArray Answer = "HTTP/1.1 " + QByteArray::number(Status) + "\r\n";
    for (int i = 0; i < ResponseHeaders.Count(); ++i)
        if (!ResponseHeaders.Strings(i).isEmpty())
            Answer += ToAnsi(ResponseHeaders.Strings(i)) + "\r\n";
    Answer += "\r\n";
    if (ResponseContent.Size() > 0)
        Answer.append(static_cast<const char *>(ResponseContent.Memory()), ResponseContent.Size());
    ClientSocket.write(Answer);
    while (ClientSocket.bytesToWrite() > 0 && !Deadline.hasExpired() && !Terminated())
        if (!ClientSocket.waitForBytesWritten(cAcceptWaitMs) && ClientSocket.state() != QAbstractSocket::ConnectedState)
            break;
    ClientSocket.disconnectFromHost();
    if (ClientSocket.state() != QAbstractSocket::UnconnectedState)
        ClientSocket.waitForDisconnected(cAcceptWaitMs);
}

int THTTPListenerSynapse::ProcessHTTPReuest(const QString &Method, const QString &URL, TStringList &, TStringList &ResponseHeaders,
                                            TMemoryStream &, TMemoryStream &ResponseContent)
{
    int Status = 400;
    QString Message = QStringLiteral("Nepodporovaný požadavek");
    const QUrl Address(QStringLiteral("http://127.0.0.1") + URL);
    // Only the provider's redirect to "/" is answered; a browser's other requests get the bare 400.
    if (!FOwner || Method.toUpper() != u"GET" || !Address.isValid() || Address.path() != u"/")
        return Status;

    const QUrlQuery Query(Address);
    if (Query.hasQueryItem(QStringLiteral("code")) && Query.hasQueryItem(QStringLiteral("state"))) {
        const QString Code = Query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
        const QString State = Query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
        Message.clear();
        Log(QStringLiteral("VerifyState..."));
        if (!VerifyState(State)) {
            Status = 400;
            Message = QStringLiteral("Neodpovídá state parametr");
            Log(QStringLiteral("VerifyState FAILED"));
        } else if (FDone.exchange(true)) {
            // Another connection brought the redirect already: its code is the one used.
            Message = QStringLiteral("Nepodporovaný požadavek");
        } else {
            // The state proves this is the redirect of our sign-in: its code is used once, so the
            // listener has nothing more to wait for.
            try {
                // The code itself stays out of the log.
                Log(QStringLiteral("ExchangeAuthorizationCode(%1)").arg(this->URL()));
                FOwner->ExchangeAuthorizationCode(Code, this->URL());
                Synchronize([this] { DoAuthoriationEvent(); });
                bool Authorized = false;
                Synchronize([this, &Authorized] { Authorized = FOwner->GetAuthorized(); });
                if (Authorized) {
                    Status = 200;
                    Message.clear();
                } else {
                    Status = 400;
                    Message = QStringLiteral("Přihlášení se nezdařilo!");
                }
            } catch (const Exception &E) {
                Log(QStringLiteral("Exception - %1").arg(E.Message));
                Message = E.Message;
                Status = 500;
            } catch (const std::exception &E) {
                Message = QString::fromLocal8Bit(E.what());
                Log(QStringLiteral("Exception - %1").arg(Message));
                Status = 500;
            }
        }
    }

    QString Redirect;
    TThread::Synchronize(this, [this, &Redirect] { Redirect = FOwner->AuthorizationRedirectUrl(); });
    if (!Redirect.isEmpty()) {
        const QString Target =
            Message.isEmpty() ? Redirect
                              : QStringLiteral("%1?error=%2&error_description=%3")
                                    .arg(Redirect)
                                    .arg(Status)
                                    .arg(QString::fromLatin1(QUrl::toPercentEncoding(Message)));
        ResponseContent.Clear();
        ResponseHeaders.Add(QStringLiteral("Location: ") + Target);
        Status = 302;
    }
    return Status;
}

bool THTTPListenerSynapse::VerifyState(const QString &State)
{
    bool Result = false;
    Synchronize([this, &State, &Result] { Result = FOwner->VerifyState(State); });
    return Result;
}

void THTTPListenerSynapse::DoAuthoriationEvent()
{
    if (FOwner && FOwner->OnAuthorization)
        FOwner->OnAuthorization(FOwner);
}

void THTTPListenerSynapse::Log(const QString &Text)
{
    if (!OAuth2Log.load())
        return;
    // The connections' workers write too.
    std::lock_guard<std::mutex> Guard(LogLock);
    // A log that cannot be written is no reason to fail a sign-in.
    QFile File((LogFolder.isEmpty() ? GetProgramDirectory() : LogFolder) + QStringLiteral("outh2-listener.log"));
    if (!File.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    File.write((QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral(": ") +
                Text + u'\n')
                   .toUtf8());
}
