/*
 * Joins the message wire to a TCP client socket: address, port, TLS and proxy settings pass down
 * to the socket, and the socket's events come back into the wire's sign-on and receive methods.
 * Incoming frames arrive on the socket's reader thread. The socket pointer can become null, so
 * methods check it before use.
 */
#include "package/messaging/RudeIOClientLeanWire.h"

TRudeIOClientLeanWire::TRudeIOClientLeanWire(TComponent *AOwner) : TRudeCustomMsgClientwire(AOwner)
{
    FClientSocket = new TRudeIOClientSocket(nullptr);
    FClientSocket->OnConnect = [this](TObject *, TRudeSocket *) { DoConnect(this); };
    FClientSocket->OnDisconnect = [this](TObject *, TRudeSocket *) { DoDisconnect(this); };
    FClientSocket->OnReceiveString = [this](const QByteArray &Payload) { ReceiveString(Payload); };
    // Replies are inflated while they arrive, straight into their messages.
    FClientSocket->OnFrameSink = [this] { return IncomingSink(); };
    FClientSocket->OnReceiveMessage = [this](const QByteArray &Message, qint64 FrameLength) {
        ReceiveOpened(Message, FrameLength);
    };
    // A socket destroyed from elsewhere reports itself here, so later calls find a null pointer
    // and not a dead object.
    FClientSocket->OnDestructing = [this](TObject *) { FClientSocket = nullptr; };
}

TRudeIOClientLeanWire::~TRudeIOClientLeanWire()
{
    TRudeIOClientSocket *socket = FClientSocket;
    if (socket) {
        // Events are silenced first: deleting the socket disconnects it, and its handlers would
        // call into a half-destroyed wire.
        socket->SetInvokeEvents(false);
        socket->OnDestructing = nullptr;
    }
    FClientSocket = nullptr;
    delete socket;
}

QByteArray TRudeIOClientLeanWire::SendGetString(const QByteArray &S, std::int32_t Timeout)
{
    // Without a socket the base call would raise the not-connected exception; here the caller gets
    // an empty answer.
    if (!FClientSocket)
        return {};
    return TRudeCustomMsgClientwire::SendGetString(S, Timeout);
}

void TRudeIOClientLeanWire::SendString(const QByteArray &S)
{
    if (FClientSocket)
        FClientSocket->SendString(S);
}

bool TRudeIOClientLeanWire::GetActive()
{
    return FClientSocket && FClientSocket->Active();
}

void TRudeIOClientLeanWire::SetActive(bool Value)
{
    if (Loading())
        Value = false;
    if (!FClientSocket)
        return;
    // Checked before connecting, because Connect itself triggers the sign-on that carries the
    // password.
    if (Value)
        CheckPasswordTransport();
    // The base clears the sign-on state, so it runs before Connect; afterwards it could wipe an
    // answer the reader thread has already recorded.
    TRudeCustomMsgClientwire::SetActive(Value);
    if (Value) {
        FClientSocket->SetUseSSL(FUseSSL);
        FClientSocket->Connect();
    } else {
        // The reader thread must notice the disconnect at once.
        FClientSocket->SetCheckerPeriod(1);
        FClientSocket->Disconnect();
    }
}

void TRudeIOClientLeanWire::SetFUseSSL(bool Value)
{
    FUseSSL = Value;
    if (FClientSocket)
        FClientSocket->SetUseSSL(Value);
}

std::uint16_t TRudeIOClientLeanWire::GetPort()
{
    return FClientSocket ? FClientSocket->Port() : 0;
}

void TRudeIOClientLeanWire::SetPort(std::uint16_t Value)
{
    if (FClientSocket)
        FClientSocket->SetPort(Value);
}

QString TRudeIOClientLeanWire::GetAddress()
{
    return FClientSocket ? FClientSocket->Address() : QString();
}

void TRudeIOClientLeanWire::SetAddress(const QString &Value)
{
    if (FClientSocket)
        FClientSocket->SetAddress(Value);
}

void TRudeIOClientLeanWire::SetSocks(TRudeIOSocks *Value)
{
    if (FClientSocket)
        FClientSocket->SetSocks(Value);
}
