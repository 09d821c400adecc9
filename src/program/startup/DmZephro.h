#pragma once
// The connection data module: the program's main connection to the application server for the
// whole run. It replaces the wire by a fresh one before every login attempt and reconnect (the
// server result sets move along), turns the wire's events (login answer, coded messages and
// streams, errors, the loss of the connection, byte counts) into its fields, the session's
// globals and messages to the main window, and answers the server's coded messages that need
// an answer.
#include "platform/Component.h"
#include "platform/DateUtils.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <vector>

class TMemoryStream;
class TRudeIONativeClientWire;
class TRudeMessageReader;
class TRudeParamList;

class TdmZephro : public TComponent
{
    ZP_CLASSNAME(TdmZephro)
public:
    // Creates the design-time wire and runs DataModuleCreate; the first instance becomes
    // dmZephro.
    explicit TdmZephro(TComponent *AOwner = nullptr);
    ~TdmZephro() override;

    // The main wire (owned by the module).
    TRudeIONativeClientWire *ClientWire() const { return FClientWire.load(); }

    bool Verified = false;
    QString ResultLogin;
    QString ResultLogin_en;
    std::int32_t ResultLogin_id = 0;
    QString ServerTime;
    // The moment the module was created; base of the uptime answered to the server.
    TDateTime StartDate = 0;
    QString ZephroReport;
    QString InstanceDB;
    QString SessionID;
    QString TamsoStat;
    // The server-made hash of the user's password, sent in its place on a reconnect; never
    // logged, wiped when the module goes.
    QString Hash;
    QString VUID;
    // The wires replaced so far, oldest first; freed with the module.
    std::vector<TRudeIONativeClientWire *> OldClientWire;
    // The error code of the wire's latest error report (0 before any since LimitLoginHandshake).
    std::atomic<std::int32_t> LastClientWireErrorCode{0};

    void DataModuleCreate();
    void DataModuleDestroy();
    // Replaces ClientWire by a fresh one; the replaced wire is kept, inactive, and its server
    // result sets move to the new wire.
    void RecreateClientWire();
    // A "#TamsoMSG" line in the main window's debug log.
    void SendMsg(const QString &Msg);
    // Before the main wire connects for a login: its TLS handshake may take the login's time
    // limit (LoginTimeOutSec) as a whole. LoginHandshakeTimedOut then tells an activation that
    // failed because the server never answered the handshake.
    void LimitLoginHandshake();
    bool LoginHandshakeTimedOut() const;

    // The wire's events.
    void ClientWireClientLogin(TObject *Sender, bool ClientVerified, TRudeParamList *Params);
    void ClientWireCodedMessage(TObject *Sender, std::int32_t MsgID, const QString &Msg);
    void ClientWireCodedStream(TObject *Sender, std::int32_t MsgID, TMemoryStream *MS);
    void ClientWireError(TObject *Sender, const QString &ErrorMsg, std::int32_t &ErrorCode);
    void ClientWireDisconnect(TObject *Sender);
    void ClientWireReadMessage(TObject *Sender, TRudeMessageReader *Reader);
    void ClientWireBeginIncomingData(TObject *Sender, std::int32_t Delka, std::int32_t DelkaNekomprimovana);
    void ClientWireBeginOutgoingData(TObject *Sender, std::int32_t Delka, std::int32_t DelkaNekomprimovana);
    void ClientWireEndIncomingData(TObject *Sender);

private:
    void BindEvents(TRudeIONativeClientWire *Wire);
    void Reply(std::int32_t MsgID, const QString &Text);

    std::atomic<TRudeIONativeClientWire *> FClientWire{nullptr};
    // The wire being replaced: its shutdown is no loss of the session's connection.
    std::atomic<TRudeIONativeClientWire *> FRetiring{nullptr};
    // Losses of the current connection noticed so far.
    std::atomic<std::uint64_t> FLosses{0};
};

// The one data module of the run.
extern TdmZephro *dmZephro;

// The session's globals.
// The server has answered the last login, verified or not.
extern bool ClientIsLogged;
// The main connection is down; set on the wire's reader thread as well.
extern std::atomic<bool> ClientIsDisconnect;
// The server has a working database connection.
extern bool TamsoDBConnect;
// Bytes received and sent since start: after decompression / before compression, and as they
// went over the wire. Counted on the wire's reader thread.
extern std::atomic<std::int64_t> cntBytesReaded;
extern std::atomic<std::int64_t> cntBytesReadedComp;
extern std::atomic<std::int64_t> cntBytesWritted;
extern std::atomic<std::int64_t> cntBytesWrittedComp;
// Errors the main wire reported, the last one as "code: text", and whether one came since the
// wire was last replaced. The text is written before WM_CWERROR is sent, so the main window
// reads it there.
extern std::atomic<std::int64_t> cntErrorClientWire;
extern QString sLastClienWireError;
extern std::atomic<bool> TamsoClientWireError;
