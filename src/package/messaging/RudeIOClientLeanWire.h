#pragma once
// A light wire for coded messages only: socket, TLS and proxy, the base sign-on, nothing for
// remote datasets. Socket errors, a refused connection included, are not reported: a
// connection that cannot be made leaves the wire inactive.
#include "package/messaging/RudeIOClientSocket.h"
#include "package/messaging/RudeIOClientWire.h"

class TRudeIOClientLeanWire : public TRudeCustomMsgClientwire
{
    ZP_CLASSNAME(TRudeIOClientLeanWire)
public:
    explicit TRudeIOClientLeanWire(TComponent *AOwner = nullptr);
    ~TRudeIOClientLeanWire() override;

    QByteArray SendGetString(const QByteArray &S, std::int32_t Timeout) override;
    bool GetActive() override;
    void SetActive(bool Value) override;
    std::uint16_t GetPort() override;
    void SetPort(std::uint16_t Value) override;
    QString GetAddress() override;
    void SetAddress(const QString &Value) override;

    bool UseSSL() const { return FUseSSL; }
    void SetFUseSSL(bool Value);
    void SetUseSSL(bool Value) { SetFUseSSL(Value); }
    TRudeIOSocks *GetSocks() const { return FClientSocket ? FClientSocket->Socks() : nullptr; }
    void SetSocks(TRudeIOSocks *Value);
    TRudeIOClientSocket *ClientSocket() const { return FClientSocket; }

    TRudeClientErrorEvent &OnError = OnClientError;

protected:
    void SendString(const QByteArray &S) override;
    bool UsesTLS() override { return FUseSSL; }

private:
    bool FUseSSL = false;
    TRudeIOClientSocket *FClientSocket = nullptr;
};
