// The coded messages of trial connections, over TLS to an in-process zephro-server with a seeded
// database: each input is the messages (records, driver/FuzzSupport.h, each one message
// compressed here as a client would) that a new connection sends after its trial login. The seeds
// ask a trial connection's questions (client version, users, database state, an update archive's
// hash) and what a trial connection may not (echo, server methods). Whatever came
// before, the connection's closing question for the client version is answered unless the
// server has ended the connection, and the server keeps serving new connections.
#include "driver/FuzzSupport.h"

#include "fixtures/TestCertificates.h"
#include "fixtures/Waiting.h"
#include "server/Database.h"
#include "server/DemoData.h"
#include "server/ZephroServer.h"

#include "package/messaging/RudeIOMessage.h"
#include "package/messaging/RudeIOSSLSocket.h"
#include "package/messaging/RudeIOZLib.h"
#include "platform/CodePage.h"
#include "platform/Exceptions.h"

#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using fuzzsupport::Check;

const QString cVersion = QStringLiteral("2025.1.3");

struct TServer
{
    TTestCertificates Certificates;
    std::unique_ptr<zs::TZephroServer> Server;

    TServer()
    {
        Check(Certificates.Ok());
        zs::TServerOptions o;
        o.DatabasePath = fuzzsupport::ScratchFolder() + QStringLiteral("/zephro.db");
        {
            auto db = zs::TDatabase::Open(o.DatabasePath, true);
            db->InitSchema();
            zs::SeedDemo(*db, QStringLiteral("demo-heslo-123"));
        }
        o.Port = 0;
        o.TlsCert = Certificates.ServerCert();
        o.TlsKey = Certificates.ServerKey();
        // A loaded machine can stall the client's handshake for seconds, beyond the default of 5.
        o.TlsHandshakeTimeout = zptest::WaitCeilingMs / 1000;
        o.ClientVersion = cVersion;
        o.ClientUpdates = {{QStringLiteral("zephro-2025.1.4.zip"), QString(64, u'a')}};
        Server = std::make_unique<zs::TZephroServer>(o);
        Server->Start();
    }
};

TServer &Instance()
{
    static TServer *server = [] {
        fuzzsupport::EnsureApplication();
        TServer *s = new TServer;
        // The server's threads end before the libraries' static objects go at exit: a connection
        // the client gave up on may still be being served when the last input returns.
        std::atexit([] { Instance().Server->Stop(); });
        return s;
    }();
    return *server;
}

QByteArray Sealed(const QByteArray &Message)
{
    QByteArray m = Message;
    ZLibCompressString(m, 1);
    return QByteArray(4, '\0') + m;
}

// A TLS connection of a client that trusts the test authority; null when it cannot be made.
std::unique_ptr<TRudeSSLClientSocket> Connect(const TServer &S)
{
    auto s = std::make_unique<TRudeSSLClientSocket>();
    try {
        s->SocketInit();
        s->SetRemoteAddr(QStringLiteral("127.0.0.1"));
        s->SetRemotePort(S.Server->Port());
        s->SetTimeout(5000);
        s->Connect();
        s->SetSSLCAFile(QFile::encodeName(S.Certificates.CaCert()));
        s->SetSSLExpectedHost(QStringLiteral("127.0.0.1"));
        s->SetSSLEnabled(true);
        s->SSLDoConnect(s->SocketHandle());
    } catch (const Exception &) {
        return nullptr;
    }
    return s;
}

// The login of a trial connection: no name, no password.
QByteArray TrialLogin()
{
    TAMPInfo flags;
    flags.Include(itAuthenticationInfo).Include(itUnicode).Include(itAllowMode1);
    return Sealed(ClientMessageToString(ATCodedParams, 1, 0, {std::int32_t(-1), QByteArray()}, flags, {}, {}));
}

// Reads answers until the one to the client-version question; false when the server ended the
// connection first.
bool VersionAnswered(TRudeSSLClientSocket &S)
{
    for (;;) {
        QByteArray frame;
        try {
            frame = S.ReadString();
        } catch (const Exception &) {
            return false;
        }
        try {
            ZLibDecompressString(frame);
            TRudeMessageReader r;
            r.StringSetup(frame);
            if (r.Token() == ATCodedMessage && r.ReadInteger(0) == 1001)
                return FromAnsi(r.ReadString(1)) == cVersion;
        } catch (const Exception &) {
            std::abort(); // the server sends only well-formed messages
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TServer &server = Instance();
    static std::unique_ptr<TRudeSSLClientSocket> s;
    if (!s) {
        // A new connection: the server must take it, whatever ended the last one.
        s = Connect(server);
        Check(s != nullptr);
        s->WriteString(TrialLogin());
    }
    bool answered = false;
    try {
        for (fuzzsupport::TRecord &r : fuzzsupport::Records(data, size, 16)) {
            if (r.Flags & 1) {
                // A whole message as it stands, but no second login: a password check costs a
                // tenth of a second by design, and logins are the server wire's target's.
                if (r.Bytes.size() > 8)
                    r.Bytes[8] = char(r.Bytes[8] & ~1);
                s->WriteString(Sealed(r.Bytes));
            } else {
                // A coded message: its number in the first four bytes, its text after them.
                std::int32_t id = 0;
                std::memcpy(&id, r.Bytes.leftJustified(4, '\0').constData(), 4);
                s->WriteString(Sealed(ClientMessageToString(ATCodedMessage, 50, 0, {id, r.Bytes.mid(4)}, TAMPInfo(), {},
                                                            {}, dpMode1)));
            }
        }
        s->WriteString(Sealed(ClientMessageToString(ATCodedMessage, 99, 0, {std::int32_t(1001), QByteArray()},
                                                    TAMPInfo(), {}, {}, dpMode1)));
        answered = VersionAnswered(*s);
    } catch (const Exception &) {
        // the server ended the connection while it was being written
    }
    if (!answered) {
        s->SocketDone(true);
        s.reset();
        // The next connection's trial login and question are answered.
        std::unique_ptr<TRudeSSLClientSocket> t = Connect(server);
        Check(t != nullptr);
        t->WriteString(TrialLogin());
        t->WriteString(Sealed(ClientMessageToString(ATCodedMessage, 2, 0, {std::int32_t(1001), QByteArray()}, TAMPInfo(),
                                                    {}, {}, dpMode1)));
        Check(VersionAnswered(*t));
        t->SocketDone(true);
    }
    return 0;
}
