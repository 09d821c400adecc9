/*
 * Keeps the client's connection to the server and turns its events into session state and messages
 * to the main window. The constructor makes a placeholder wire and swaps it at once through
 * RecreateClientWire, which also moves the result sets of replaced wires to the new one; replaced
 * wires are kept until the module is destroyed. The handlers store login results, session texts,
 * byte counts and the last error before they notify the window, so its handlers can read them.
 * Losses are counted in FLosses, while ClientIsDisconnect lets only the first one after a login be
 * announced.
 */
#include "program/startup/DmZephro.h"

#include "package/messaging/RudeIOClientSocket.h"
#include "package/messaging/RudeIONativeClientWire.h"
#include "package/messaging/RudeIOParams.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "program/startup/MsgBoxes.h"
#include "program/startup/SelectedDatabase.h"
#include "program/startup/ZephroDeployment.h"
#include "program/startup/ZephroHost.h"
#include "program/startup/uDef.h"
#include "program/startup/uZephro.h"
#include "program/startup/MessagePump.h"

#include "platform/Application.h"
#include "platform/CodePage.h"
#include "platform/Forms.h"
#include "platform/SysUtils.h"
#include "platform/Threads.h"

#include <QFile>

TdmZephro *dmZephro = nullptr;
bool ClientIsLogged = false;
// Set by the first loss of the connection and cleared at the end of a login. While it is true, the
// questions 1006 and 1016 get no reply.
std::atomic<bool> ClientIsDisconnect{false};
bool TamsoDBConnect = false;
std::atomic<std::int64_t> cntBytesReaded{0};
std::atomic<std::int64_t> cntBytesReadedComp{0};
std::atomic<std::int64_t> cntBytesWritted{0};
std::atomic<std::int64_t> cntBytesWrittedComp{0};
std::atomic<std::int64_t> cntErrorClientWire{0};
QString sLastClienWireError;
std::atomic<bool> TamsoClientWireError{false};

namespace {

// The main window, when it exists and is not being destroyed. Off the user-interface thread
// the installed window cannot be asked; the application's main form stands for it there.
HWND MainForm()
{
    return IsMainThread() ? ZephroMainForm() : Application->MainFormHandle();
}

// Passes a pointer into the string's own buffer, valid only while Text lives unchanged. It
// therefore suits SendMessage, which returns after the window has handled the message, but not
// PostMessage.
LPARAM TextParam(const QString &Text)
{
    return LPARAM(Text.utf16());
}

// Waits until the main window has handled the message; without a main window the message is
// dropped.
void Send(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0)
{
    if (const HWND Main = MainForm())
        SendMessage(Main, Msg, WParam, LParam);
}

} // namespace

TdmZephro::TdmZephro(TComponent *AOwner) : TComponent(AOwner)
{
    // Only the first instance becomes the global one; a further one leaves it alone.
    if (!dmZephro)
        dmZephro = this;
    try {
        // The design-time wire: it never connects, DataModuleCreate replaces it at once.
        auto *W = new TRudeIONativeClientWire(this);
        W->SetName(QStringLiteral("ClientWire"));
        W->SetAddress(QStringLiteral("127.0.0.1"));
        W->SetPort(0);
        W->SetApplicationVersion(QStringLiteral("x"));
        W->SetCompression(acRudeZLib);
        W->SetTimeout(0);
        W->SetFUseSSL(true);
        BindEvents(W);
        // Stored before DataModuleCreate runs, because that works on the wire it gets from
        // ClientWire().
        FClientWire = W;
        DataModuleCreate();
    } catch (...) {
        // A module that was never made whole is no module: the global must not keep naming
        // the memory the failed construction gives back (the shutdown would free it again).
        if (dmZephro == this)
            dmZephro = nullptr;
        throw;
    }
}

TdmZephro::~TdmZephro()
{
    DataModuleDestroy();
    // The main wire goes while this module is whole: its socket thread may still report the
    // disconnect to the handlers bound here, which the owner's clean-up would run too late.
    if (TRudeIONativeClientWire *W = FClientWire.load()) {
        // A failed shutdown must not leave the destructor as an exception; the wire is deleted
        // either way.
        try {
            W->SetActive(false);
        } catch (...) {
        }
        delete W;
        FClientWire = nullptr;
    }
    if (dmZephro == this)
        dmZephro = nullptr;
}

// Empties the session texts and then replaces the placeholder, which becomes the first entry of
// OldClientWire.
void TdmZephro::DataModuleCreate()
{
    StartDate = Now();
    ZephroReport.clear();
    TamsoStat.clear();
    InstanceDB.clear();
    SessionID.clear();
    ClientWire()->SetZlibCompressLevel(9);
    RecreateClientWire();
    Verified = false;
}

void TdmZephro::DataModuleDestroy()
{
    for (TRudeIONativeClientWire *W : OldClientWire)
        delete W;
    OldClientWire.clear();
    // The characters are overwritten first, since clear alone would only let go of them.
    if (!Hash.isEmpty())
        Hash.fill(QChar(0));
    Hash.clear();
}

// The handlers capture this module, so a wire must not outlive it. That is why the destructor
// deletes the replaced wires and the current one itself.
void TdmZephro::BindEvents(TRudeIONativeClientWire *W)
{
    W->OnClientLogin = [this](TObject *S, bool V, TRudeParamList *P) { ClientWireClientLogin(S, V, P); };
    W->OnCodedMessage = [this](TObject *S, std::int32_t Id, const QString &M) { ClientWireCodedMessage(S, Id, M); };
    W->OnCodedStream = [this](TObject *S, std::int32_t Id, TMemoryStream *MS) { ClientWireCodedStream(S, Id, MS); };
    W->OnError = [this](TObject *S, const QString &E, std::int32_t &C) { ClientWireError(S, E, C); };
    W->OnDisconnect = [this](TObject *S) { ClientWireDisconnect(S); };
    W->OnReadMessage = [this](TObject *S, TRudeMessageReader *R) { ClientWireReadMessage(S, R); };
    W->OnBeginIncomingData = [this](TObject *S, std::int32_t A, std::int32_t B) { ClientWireBeginIncomingData(S, A, B); };
    W->OnBeginOutgoingData = [this](TObject *S, std::int32_t A, std::int32_t B) { ClientWireBeginOutgoingData(S, A, B); };
    W->OnEndIncomingData = [this](TObject *S) { ClientWireEndIncomingData(S); };
    W->OnEndOutgoingData = [this](TObject *S) { ClientWireEndIncomingData(S); };
}

void TdmZephro::SendMsg(const QString &Msg)
{
    if (IZephroHost *Host = ZephroHost()) {
        const QString Line = QStringLiteral("#TamsoMSG ") + GetStrNow() + QStringLiteral(": ") + Msg;
        // Line has to stay alive until SendMessage returns, because only its address is passed.
        SendMessage(Host->MainFormHandle(), WM_DEBUGADDLOG, 0, TextParam(Line));
    }
}

// Retires the current wire and puts a configured but unconnected one in its place. User name,
// login mode and Kerberos target are carried over; address, port and password are not, and must be
// set before the new wire connects.
void TdmZephro::RecreateClientWire()
{
    SendMsg(QStringLiteral("vytvoření clientwire"));
    TRudeIONativeClientWire *Old = ClientWire();
    OldClientWire.push_back(Old);
    // Set before the shutdown below: the old wire is still the current one then, and only this
    // mark keeps ClientWireDisconnect from counting its disconnect as a loss.
    FRetiring = Old;
    try {
        Old->SetActive(false);
    } catch (...) {
    }
    const QString OldName = Old->Name();
    const QByteArray UserName = Old->UserName();
    const TLoginMode Mode = Old->LoginMode();
    const QString Target = Old->KerberosTargetServiceName();
    // Both wires have the same owner, so the old one gives up its name before the new one takes
    // it. The first swap renames "ClientWire" to "ClientWire_old_1", the second to
    // "ClientWire_old_2".
    Old->SetName(OldName + QStringLiteral("_old_") + QString::number(OldClientWire.size()));
    // A replaced wire never connects again: its password has no further use.
    Old->SetPassword(QByteArray());

    auto *W = new TRudeIONativeClientWire(this);
    W->SetName(OldName);
    W->SetCompression(acRudeZLib);
    W->SetZlibCompressLevel(9);
    W->SetFUseSSL(true);
    W->SetTimeout(0);
    W->SetUserName(UserName);
    W->SetLoginMode(Mode);
    W->SetKerberosTargetServiceName(Target);
    const QString CaFile = gSelectedDatabase.DeploymentInUse().TlsCaFile;
    // With no file configured the socket keeps its default authorities.
    if (!CaFile.isEmpty())
        W->ClientSocket()->SetSSLCAFile(QFile::encodeName(CaFile));
    BindEvents(W);
    W->SetApplicationName(ZephroName2);
    W->SetApplicationVersion(ZephroVer);
    // Published only after it is set up and bound, so a thread that fetches the current wire does
    // not meet a half-configured one.
    FClientWire = W;

    SendMsg(QStringLiteral("clientwire - clienwirecount EXCEPT FOR"));
    // Goes through all replaced wires, not just the last, so a set left behind by an earlier swap
    // gets another chance. Each step has its own catch: one bad set is logged and does not stop
    // the others.
    for (TRudeIONativeClientWire *Wire : OldClientWire) {
        SendMsg(QStringLiteral("clientwire - datasetcount"));
        int Count = 0;
        try {
            Count = Wire->GetDataSetCount();
            SendMsg(QStringLiteral("clientwire - datasetcount = ") + QString::number(Count));
        } catch (...) {
            SendMsg(QStringLiteral("clientwire - datasetcount EXCEPT COUNT"));
            continue;
        }
        // Counts down because RemoveDataSet shortens the list. Counting up, after set 0 was
        // removed the former set 1 would stand at 0 and be passed over.
        for (int i = Count - 1; i >= 0; --i) {
            // Stays null when GetDataSet throws; the casts below then give null as well, and the
            // steps that need a set end in their own catch.
            TComponent *Set = nullptr;
            try {
                Set = Wire->GetDataSet(i);
            } catch (...) {
            }
            try {
                // The server's query is closed while the set still belongs to its old wire, before
                // SetClientWire moves it.
                if (auto *DS = dynamic_cast<TRudeIOServerMethodDataSet *>(Set))
                    DS->CloseQueryOnServer();
            } catch (...) {
                SendMsg(QStringLiteral("clientwire - datasetcount EXCEPT FOR"));
            }
            try {
                auto *Client = dynamic_cast<TRudeWireDataSetClient *>(Set);
                // The throw only leads to the catch just below, so a set of the wrong class is
                // logged the same way as a failed move.
                if (!Client)
                    throw Exception(QStringLiteral("not a result set"));
                Client->SetClientWire(W);
            } catch (...) {
                SendMsg(QStringLiteral("clientwire - datasetcount EXCEPT FOR2"));
            }
            try {
                if (!Set)
                    throw Exception(QStringLiteral("no result set"));
                W->DataSetID(Set);
            } catch (...) {
                SendMsg(QStringLiteral("clientwire - datasetcount EXCEPT FOR3"));
            }
            try {
                Wire->RemoveDataSet(Set);
            } catch (...) {
                SendMsg(QStringLiteral("clientwire - datasetcount EXCEPT FOR4"));
            }
        }
    }
    // Errors raised while the old wire was shut down or its sets were moved do not count against
    // the new one.
    TamsoClientWireError = false;
}

// To be called before a login attempt: it clears the last error code, so that
// LoginHandshakeTimedOut does not judge by an earlier attempt.
void TdmZephro::LimitLoginHandshake()
{
    LastClientWireErrorCode = 0;
    if (TRudeIOClientSocket *Socket = ClientWire()->ClientSocket())
        Socket->SetSSLConnectTimeout(std::uint32_t(std::max(1, LoginTimeOutSec)) * 1000u);
}

// An active wire is never reported as timed out, whatever error was noted last.
bool TdmZephro::LoginHandshakeTimedOut() const
{
    return !ClientWire()->Active() && LastClientWireErrorCode.load() == WSAETIMEDOUT;
}

void TdmZephro::ClientWireClientLogin(TObject *, bool ClientVerified, TRudeParamList *Params)
{
    // Cleared first, so that a login whose parameters lack RobberyResult does not keep the
    // previous value.
    VUID.clear();
    TamsoDBConnect = true;
    Verified = ClientVerified;
    try {
        if (Params) {
            if (TRudeParamItem *P = Params->FindParam(QStringLiteral("Result")))
                ResultLogin = P->AsString();
            if (TRudeParamItem *P = Params->FindParam(QStringLiteral("ResultEn")))
                ResultLogin_en = P->AsString();
            if (TRudeParamItem *P = Params->FindParam(QStringLiteral("ResultID")))
                ResultLogin_id = P->AsInteger();
            if (TRudeParamItem *P = Params->FindParam(QStringLiteral("ServerTime")))
                ServerTime = P->AsString();
            if (TRudeParamItem *P = Params->FindParam(QStringLiteral("RobberyResult")))
                VUID = P->AsString();
        }
    } catch (...) {
    }
    // Becomes true after a refused login too; whether the server accepted it is told by Verified.
    ClientIsLogged = true;
    if (Verified) {
        // Until the wire is active; a connection lost meanwhile, or the login's time limit,
        // ends the wait.
        const std::uint64_t Losses = FLosses.load();
        // The wait compares the number of losses, since ClientIsDisconnect may still be true from
        // an earlier loss and could not show a new one.
        const std::uint64_t Start = GetTickCount64();
        WaitWhile([&] {
            // The time limit ends the wait even if the wire never becomes active: 30 allows 30000
            // ms, while 0 or less ends it at the first check.
            return !ClientWire()->Active() && FLosses.load() == Losses &&
                   GetTickCount64() - Start < std::uint64_t(std::max(0, LoginTimeOutSec)) * 1000u;
        });
    }
    // Cleared last; from here the next loss is announced again.
    ClientIsDisconnect = false;
}

void TdmZephro::Reply(std::int32_t MsgID, const QString &Text)
{
    // A reply that cannot be sent is dropped, so a broken connection does not throw out of the
    // message handler.
    try {
        ClientWire()->SendCodedMessage(MsgID, ToAnsi(Text));
    } catch (...) {
    }
}

// Passes each message to the main window first and then acts on the codes it knows; unknown codes
// end there.
void TdmZephro::ClientWireCodedMessage(TObject *, std::int32_t MsgID, const QString &Msg)
{
    // The text of 1030 is a password hash: it never reaches the main window's log.
    Send(WM_TamsoMsg, WPARAM(std::uint32_t(MsgID)), MsgID == 1030 ? 0 : TextParam(Msg));
    switch (MsgID) {
    case 1003:
        if (LOGTOFILE)
            if (IZephroHost *Host = ZephroHost())
                Host->SaveLogToFile(Msg);
        break;
    case 1006:
        if (!ClientIsDisconnect) {
            // The difference is in days, so its whole part is the number of days and the rest the
            // time: 1.5 is sent as "1, 12:00:00".
            const TDateTime Up = Now() - StartDate;
            Reply(1006, QString::number(std::int64_t(Up)) + FormatDateTime(QStringLiteral(", HH:NN:SS"), Up));
        }
        break;
    case 1010:
        // Top-most windows would cover the box, so they are lowered while it is open and raised
        // again on both ways out.
        GuiApplication()->NormalizeTopMosts();
        try {
            MsgInformation(Msg, QStringLiteral("Pozor!"), {mbOK}, mtInformation, mbOK, mbCancel);
        } catch (...) {
            GuiApplication()->RestoreTopMosts();
            throw;
        }
        GuiApplication()->RestoreTopMosts();
        break;
    case 1013:
        // Any text other than "0" or "1" is ignored.
        if (Msg == u"0")
            Send(WM_DBDISCONNECT);
        else if (Msg == u"1")
            Send(WM_DBRECONNECT);
        break;
    case 1015: Send(WM_cmdAppDeleteIni); break;
    case 1016:
        // Send returns only after the window has handled the request, so the reply below carries
        // what its handler left in ZephroReport.
        Send(WM_GETREPORT);
        if (!ClientIsDisconnect)
            Reply(1016, ZephroReport);
        break;
    case 1023: MsgError(Msg); break;
    case 1025:
        // Stored before the window is told, so its handler already finds the new value; the web
        // address functions below read it too.
        InstanceDB = Msg;
        Send(WM_DBINFO);
        break;
    case 1027: SessionID = Msg; break;
    case 1028: TamsoStat = Msg; break;
    case 1030: Hash = Msg; break;
    case 1031: Send(WM_TAMSORECONNECT); break;
    default: break;
    }
}

void TdmZephro::ClientWireCodedStream(TObject *, std::int32_t MsgID, TMemoryStream *MS)
{
    // The window gets the stream's address, not a copy, and this call waits until the window has
    // handled it.
    Send(WM_CODEDSTREAM, WPARAM(std::uint32_t(MsgID)), LPARAM(MS));
}

// Code, flag and text are set before WM_CWERROR goes out. The code is also what
// LoginHandshakeTimedOut looks at later.
void TdmZephro::ClientWireError(TObject *, const QString &ErrorMsg, std::int32_t &ErrorCode)
{
    ++cntErrorClientWire;
    LastClientWireErrorCode = ErrorCode;
    TamsoClientWireError = true;
    sLastClienWireError = QStringLiteral("%1: %2").arg(ErrorCode).arg(ErrorMsg);
    Send(WM_CWERROR);
}

void TdmZephro::ClientWireDisconnect(TObject *Sender)
{
    // A replaced wire that is shut down is no loss of the session's connection.
    if (Sender != static_cast<TObject *>(ClientWire()) || Sender == static_cast<TObject *>(FRetiring.load()))
        return;
    // Counted for each loss, even an unannounced one, because the wait in ClientWireClientLogin
    // ends on a change of this number.
    ++FLosses;
    bool Expected = false;
    // The exchange succeeds for one caller only: two losses before the next login raise FLosses by
    // 2 but post one WM_DBERROR. It is posted, so the reporting thread does not wait for the
    // window.
    if (ClientIsDisconnect.compare_exchange_strong(Expected, true))
        if (const HWND Main = MainForm())
            PostMessage(Main, WM_DBERROR);
}

void TdmZephro::ClientWireReadMessage(TObject *, TRudeMessageReader *) {}

// The first length goes to the compressed counter, the second to the plain one: a block of 400
// bytes that unpacks to 1000 adds 400 and 1000.
void TdmZephro::ClientWireBeginIncomingData(TObject *, std::int32_t Delka, std::int32_t DelkaNekomprimovana)
{
    cntBytesReadedComp += Delka;
    cntBytesReaded += DelkaNekomprimovana;
}

void TdmZephro::ClientWireBeginOutgoingData(TObject *, std::int32_t Delka, std::int32_t DelkaNekomprimovana)
{
    cntBytesWrittedComp += Delka;
    cntBytesWritted += DelkaNekomprimovana;
}

void TdmZephro::ClientWireEndIncomingData(TObject *) {}

// ---------------------------------------------------------------------------------------------

QString DBInstanceToWebAddr()
{
    // Before the module exists, the overload with the parameter gets an empty instance name.
    return DBInstanceToWebAddr(dmZephro ? dmZephro->InstanceDB : QString());
}

QString DBInstanceToWebRedirAddr()
{
    return DBInstanceToWebRedirAddr(dmZephro ? dmZephro->InstanceDB : QString());
}
