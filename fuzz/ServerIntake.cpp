// The server end's intake of outside bytes: an in-process server wire (zlib envelopes, the
// database plug-in) on a loopback port takes each input as the packets of one new connection,
// before and after a login: framing, the envelope with its bounded inflate, the dispatch on token
// and flags, the login and Kerberos steps, the client's wire parameters, server methods, coded
// messages, streams and parameter lists. Whatever a connection sends, the server stays up and
// answers the next client's login.
//
// An input is records (driver/FuzzSupport.h); a record's bytes are one message after the four
// zero bytes, compressed here as a client would, unless its flags say otherwise: bit 0 sends the
// bytes as the envelope's content (the inflate sees them raw), bit 1 sends them as they are with
// no frame at all (lengths, a browser's request line).
#include "driver/FuzzSupport.h"

#include "package/dataset/MemoryDS.h"
#include "package/dataset/ZpDatasetParams.h"
#include "package/messaging/RudeIOMessage.h"
#include "package/messaging/RudeIOServerMethods.h"
#include "package/messaging/RudeIOServerWire.h"
#include "package/messaging/RudeIOZLib.h"


#include <cstdint>
#include <cstdlib>

namespace {

using fuzzsupport::TLoopbackClient;

// The login the server program accepts: the user "fuzz", any password.
const QString cUser = QStringLiteral("fuzz");

// A session whose server methods answer the parameters they were given as rows.
class TFuzzSession : public TComponent
{
public:
    TFuzzSession() : TComponent(nullptr)
    {
        auto *events = new TRudeIOServerMethodEvents(this);
        events->OnResultSetAction = [](TObject *Sender, TUserRecord *, TZpDataSet *, TZpParams *Params, TZlibCompressLevel) {
            auto rows = std::make_unique<TMemoryDS>();
            rows->FieldDefs()->Add(QStringLiteral("NAME"), ftString, 40);
            rows->FieldDefs()->Add(QStringLiteral("VALUE"), ftString, 200);
            rows->Open();
            for (int i = 0; Params && i < Params->Count(); ++i)
                rows->AppendRecord({Params->Items(i)->Name(), Params->Items(i)->AsString().left(200)});
            rows->First();
            static_cast<TRudeIOServerMethodResultSet *>(Sender)->SetDataSet(rows.release());
        };
        events->OnExecAction = [](TObject *, TUserRecord *, TZpParams *Params, TZlibCompressLevel) {
            for (int i = 0; Params && i < Params->Count(); ++i)
                if (Params->Items(i)->ParamType() != ptInput)
                    Params->Items(i)->SetAsString(Params->Items(i)->Name());
        };
    }
};

struct TServer
{
    TRudeIOSocketServerWire Wire;
    TRudeIODataBasePlugin Plugin;

    TServer()
    {
        // No keytab: a Kerberos step finds no credentials, as on a server without Kerberos.
        qputenv("KRB5_KTNAME", QByteArray("FILE:") + fuzzsupport::ScratchFolder().toUtf8() + "/no.keytab");
        Wire.RudeSocketServer()->SetAddress(QStringLiteral("127.0.0.1"));
        Wire.RudeSocketServer()->SetListenerPeriod(20);
        Wire.RudeSocketServer()->SetMinThreads(2);
        Wire.SetPort(0);
        Wire.Compression = acRudeZLib;
        Wire.WebRedirectLocation = "https://127.0.0.1/";
        Wire.SetDataBasePlugin(&Plugin);
        Wire.OnClientLogin = [](TObject *, TRudeSocket *, TUserRecord *, const QString &UserName, const QString &,
                                bool &Verified, TRudeParamList *) { Verified = UserName == cUser; };
        Wire.OnAssignPersisentSession = [](TObject *, TUserRecord *, TComponent *&Session, TRudeParamList *,
                                           bool &) { Session = new TFuzzSession; };
        Wire.OnCodedReturnParamList = [](TObject *, TUserRecord *, std::int32_t, TRudeParamList *In,
                                         TRudeParamList *Out) {
            if (In)
                In->CopyParams(Out);
        };
        Wire.SetActive(true);
        fuzzsupport::Check(Wire.GetActive());
    }
};

TServer &Server()
{
    static TServer *server = [] {
        fuzzsupport::EnsureApplication();
        return new TServer;
    }();
    return *server;
}

QByteArray Frame(const QByteArray &Payload)
{
    QByteArray f(4, '\0');
    const auto n = std::uint32_t(Payload.size());
    for (int i = 0; i < 4; ++i)
        f[i] = char((n >> (8 * i)) & 0xFF);
    return f + Payload;
}

QByteArray Sealed(const QByteArray &Message)
{
    QByteArray m = Message;
    ZLibCompressString(m, 1);
    return Frame(QByteArray(4, '\0') + m);
}

// A new client logs in and gets its answer: the server still serves.
void CheckServes(std::uint16_t Port)
{
    TLoopbackClient c(Port);
    fuzzsupport::Check(c.Connected());
    TAMPInfo info;
    info.Include(itAuthenticationInfo);
    c.Send(Sealed(ClientMessageToString(ATCodedMessage, 1, 0, {std::int32_t(-1), QByteArray()}, info, cUser.toUtf8(), "x")));
    QByteArray answer;
    c.EndSending();
    c.ReadUntilClosed(10000, &answer);
    fuzzsupport::Check(answer.size() >= 8); // else no login answer: the intake is wedged
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TServer &s = Server();
    const std::uint16_t port = s.Wire.Port();
    {
        TLoopbackClient c(port);
        fuzzsupport::Check(c.Connected());
        for (const fuzzsupport::TRecord &r : fuzzsupport::Records(data, size)) {
            QByteArray bytes;
            if (r.Flags & 2)
                bytes = r.Bytes;
            else if (r.Flags & 1)
                bytes = Frame(QByteArray(4, '\0') + r.Bytes);
            else
                bytes = Sealed(r.Bytes);
            if (!c.Send(bytes))
                break;
        }
        c.EndSending();
        // The server ends the connection once it has read to the end; one that still sends
        // after that is not waited for.
        c.ReadUntilClosed(5000);
    }
    static unsigned runs = 0;
    if (++runs % 512 == 0)
        CheckServes(port);
    return 0;
}
