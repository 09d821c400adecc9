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

#include <exception>

std::atomic<bool> OAuth2Log{false};

namespace {

constexpr std::uint16_t cFirstPort = 8000;
constexpr std::uint16_t cPortCount = 1000;
constexpr int cConnectionTimeoutMs = 5000;
constexpr int cAcceptWaitMs = 100;
constexpr int cIdleSleepMs = 10;
// A browser's redirect is a short request; anything far larger is not one.
constexpr qint64 cMaxLine = 16 * 1024;
constexpr int cMaxHeaderLines = 200;
constexpr qint64 cMaxBody = 64 * 1024;

std::mutex PortSourceLock;
std::function<std::uint16_t()> PortSource;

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

// Reads one line ending in CR LF (or LF) within the time-out; false on a time-out, a closed
// connection, an over-long line or the thread being told to stop.
bool ReadLine(QTcpSocket &Socket, int TimeoutMs, const TThread &Thread, QByteArray &Line)
{
    const QDeadlineTimer Deadline(TimeoutMs);
    while (!Socket.canReadLine())
        if (Socket.bytesAvailable() > cMaxLine || !WaitForMore(Socket, Deadline, Thread))
            return false;
    Line = Socket.readLine(cMaxLine + 1);
    if (Line.endsWith('\n'))
        Line.chop(1);
    if (Line.endsWith('\r'))
        Line.chop(1);
    return true;
}

bool ReadBytes(QTcpSocket &Socket, qint64 Count, int TimeoutMs, const TThread &Thread)
{
    const QDeadlineTimer Deadline(TimeoutMs);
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
    QTcpServer Server;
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

    while (!Terminated() && !FDone) {
        bool TimedOut = false;
        if (Server.waitForNewConnection(cAcceptWaitMs, &TimedOut) && Server.hasPendingConnections()) {
            std::unique_ptr<QTcpSocket> Client(Server.nextPendingConnection());
            if (Client)
                ProcessClientSocket(*Client, cConnectionTimeoutMs);
        } else if (!TimedOut) {
            Sleep(cIdleSleepMs);
        }
    }
}

void THTTPListenerSynapse::ProcessClientSocket(QTcpSocket &ClientSocket, int Timeout)
{
    QByteArray Line;
    if (!ReadLine(ClientSocket, Timeout, *this, Line) || Line.isEmpty())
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
        if (!ReadLine(ClientSocket, Timeout, *this, Line) || Terminated() || Count > cMaxHeaderLines)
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
        if (ContentLength > cMaxBody || !ReadBytes(ClientSocket, ContentLength, Timeout, *this))
            return;
    }

    TStringList ResponseHeaders;
    TMemoryStream ResponseContent;
    const int Status = ProcessHTTPReuest(Method, Target, RequestHeaders, ResponseHeaders, RequestContent, ResponseContent);

    SetHeader(ResponseHeaders, QStringLiteral("Content-length: %1").arg(ResponseContent.Size()));
    SetHeader(ResponseHeaders, QStringLiteral("Connection: close"));
    SetHeader(ResponseHeaders, QStringLiteral("Server: Zephro OAuth2 server"));
    SetHeader(ResponseHeaders, QStringLiteral("Date: ") + Rfc822DateTime(QDateTime::currentDateTime()));
    QByteArray Answer = Protocol.toLatin1() + ' ' + QByteArray::number(Status) + "\r\n";
    for (int i = 0; i < ResponseHeaders.Count(); ++i)
        if (!ResponseHeaders.Strings(i).isEmpty())
            Answer += ToAnsi(ResponseHeaders.Strings(i)) + "\r\n";
    Answer += "\r\n";
    if (ResponseContent.Size() > 0)
        Answer.append(static_cast<const char *>(ResponseContent.Memory()), ResponseContent.Size());
    ClientSocket.write(Answer);
    QDeadlineTimer Deadline(Timeout);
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
        } else {
            // The state proves this is the redirect of our sign-in: its code is used once, so the
            // listener has nothing more to wait for.
            FDone = true;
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
    // A log that cannot be written is no reason to fail a sign-in.
    QFile File(GetProgramDirectory() + QStringLiteral("outh2-listener.log"));
    if (!File.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    File.write((QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral(": ") +
                Text + u'\n')
                   .toUtf8());
}
