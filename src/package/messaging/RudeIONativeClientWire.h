#pragma once
// The wire of the program's main connection: a client socket with TLS, proxy and time-out,
// the sign-on by coded parameter list with the application's name and version, coded
// parameter lists both ways, the server's data protocol, and the registry that gives each
// remote dataset its id on the wire.
#include "package/messaging/RudeIOClientSocket.h"
#include "package/messaging/RudeIOClientWire.h"
#include "platform/StringList.h"

#include <atomic>
#include <memory>

class TRudeParamList;

// Components that run remote calls on a wire register here; the id is the dataset origin of
// their messages. Ids are never reused during the list's life.
class TRudeWireDataSetList : public TStringList
{
    ZP_CLASSNAME(TRudeWireDataSetList)
public:
    TRudeWireDataSetList() = default;
    ~TRudeWireDataSetList() override;

    std::int32_t AddDataSet(TComponent *DataSet);
    std::int32_t GetDataSetID(TComponent *DataSet);
    void RemoveDataSet(TComponent *DataSet);
    void LockList() { FCriticalSection.Enter(); }
    void UnLockList() { FCriticalSection.Leave(); }

private:
    std::atomic<std::int32_t> FCounter{0};
    TCriticalSection FCriticalSection;
};

class TRudeIONativeClientWire;

// What a component that runs remote calls offers the wire: a component placed beside a wire
// (inserted into the same owner) without a wire of its own takes that wire.
class TRudeWireDataSetClient
{
public:
    virtual ~TRudeWireDataSetClient() = default;
    virtual TRudeIONativeClientWire *GetClientWire() const = 0;
    virtual void SetClientWire(TRudeIONativeClientWire *Wire) = 0;
};

using TRudeClientParamEvent = std::function<void(TObject *Sender, std::int32_t MsgID, TRudeParamList *Params)>;
using TRudeLoginEvent = std::function<void(TObject *Sender, bool ClientVerified, TRudeParamList *Params)>;

class TRudeIONativeClientWire : public TRudeCustomMsgClientwire
{
    ZP_CLASSNAME(TRudeIONativeClientWire)
public:
    explicit TRudeIONativeClientWire(TComponent *AOwner = nullptr);
    ~TRudeIONativeClientWire() override;

    void Notification(TComponent *AComponent, TOperation Operation) override;

    // ---- registry ----
    std::int32_t DataSetID(TComponent *DataSet) { return FDataSetList->GetDataSetID(DataSet); }
    void RemoveDataSet(TComponent *DataSet) { FDataSetList->RemoveDataSet(DataSet); }
    int GetDataSetCount() const { return FDataSetList->Count(); }
    int DataSetCount() const { return GetDataSetCount(); }
    TComponent *GetDataSet(int Index) const;
    TComponent *DataSets(int Index) const { return GetDataSet(Index); }

    // ---- coded parameter lists ----
    void SendCodedParamList(std::int32_t MsgID, TRudeParamList *Params);
    // The caller owns the answer.
    std::unique_ptr<TRudeParamList> SendGetCodedParamList(std::int32_t MsgID, TRudeParamList *Params);

    // ---- connection ----
    QByteArray SendGetString(const QByteArray &S, std::int32_t Timeout) override;
    bool GetActive() override;
    void SetActive(bool Value) override;
    std::uint16_t GetPort() override;
    void SetPort(std::uint16_t Value) override;
    QString GetAddress() override;
    // The local address of the connection (empty while not connected).
    QString LocalAddress() const;
    void SetAddress(const QString &Value) override;
    void DoConnect(TObject *Sender) override;
    void ProcessClientMessage(TRudeMessageReader *Reader) override;
    void DoClientLogin(bool Verified, const QByteArray &Msg) override;

    std::uint32_t GetTimeout();
    void SetTimeout(std::uint32_t Value);
    std::uint32_t Timeout() { return GetTimeout(); }
    bool ReceiveProgress(qint64 &Received, qint64 &Length) override;
    TRudeIOClientSocket *GetClient() const { return FClientSocket; }
    TRudeIOClientSocket *ClientSocket() const { return FClientSocket; }
    void SetClient(TRudeIOClientSocket *Value);
    TRudeParamList *WireParams() const { return FParams.get(); }
    bool UseSSL() const { return FUseSSL; }
    void SetFUseSSL(bool Value);
    void SetUseSSL(bool Value) { SetFUseSSL(Value); }
    const QByteArray &SSLPrivateKeyFile() const { return FxSSLKeyFile; }
    void SetSSLPrivateKeyFile(const QByteArray &Value) { FxSSLKeyFile = Value; }
    const QByteArray &SSLCertificateFile() const { return FxSSLChainFile; }
    void SetSSLCertificateFile(const QByteArray &Value) { FxSSLChainFile = Value; }
    QByteArray SSLServerCert_SubjectName() const;
    QByteArray SSLServerCert_IssuerName() const;
    TRudeIOSocks *GetSocks() const { return FClientSocket ? FClientSocket->Socks() : nullptr; }
    TRudeIOSocks *Socks() const { return GetSocks(); }
    void SetSocks(TRudeIOSocks *Value);

    TRudeClientParamEvent OnCodedParamList;
    TRudeLoginEvent OnClientLogin;
    // The base's error event under the name the designer shows.
    TRudeClientErrorEvent &OnError = OnClientError;

protected:
    void DoCustomWindowsMessage(TMessage &Message, bool &Handled) override;
    void SendString(const QByteArray &S) override;
    void SendStringWithNext(const QByteArray &S) override;
    bool UsesTLS() override { return FUseSSL; }

private:
    void BindSocket();
    std::unique_ptr<TRudeParamList> ConnectWireParams();

    std::unique_ptr<TRudeWireDataSetList> FDataSetList;
    std::unique_ptr<TRudeParamList> FParams;
    bool FUseSSL = false;
    QByteArray FxSSLKeyFile;
    QByteArray FxSSLChainFile;
    TRudeIOClientSocket *FClientSocket = nullptr;
};
