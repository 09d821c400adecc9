/*
 * Runs the client end of one connection over a socket whose events BindSocket routes into this
 * wire. When the socket connects, DoConnect sends a coded parameter list as the sign-on, and the
 * login answer then settles the data protocol for later lists. Incoming lists are decoded in
 * ProcessClientMessage or DoClientLogin and posted to the wire's window handle;
 * DoCustomWindowsMessage picks them up there and calls the handlers. The socket can disappear
 * before the wire does, so the forwarding methods test FClientSocket first and fall back to an
 * empty or zero result. A separate registry numbers the datasets that use the wire.
 */
#include "package/messaging/RudeIONativeClientWire.h"

#include "package/messaging/RudeIOParams.h"
#include "platform/CodePage.h"
#include "platform/Exceptions.h"

#include <chrono>
#include <thread>

// ---- TRudeWireDataSetList ----

TRudeWireDataSetList::~TRudeWireDataSetList()
{
    // Runs from the last entry down, so that a deletion does not shift the indexes still to be
    // visited.
    LockList();
    for (int i = Count() - 1; i >= 0; --i) {
        SetObjects(i, nullptr);
        Delete(i);
    }
    UnLockList();
}

std::int32_t TRudeWireDataSetList::AddDataSet(TComponent *DataSet)
{
    // The counter is raised before use, so the first id is 1 and 0 is never given out; a message
    // carries an origin only when it is above 0. The id is kept as the entry's text, with the
    // dataset as its object.
    const std::int32_t id = ++FCounter;
    AddObject(QString::number(id), DataSet);
    return id;
}

std::int32_t TRudeWireDataSetList::GetDataSetID(TComponent *DataSet)
{
    // Registers on first request. A dataset keeps its id while it is listed; one removed and asked
    // for again gets a new number, so a late message for the old id cannot be taken for the new
    // entry.
    const int index = IndexOfObject(DataSet);
    if (index < 0)
        return AddDataSet(DataSet);
    return Strings(index).toInt();
}

void TRudeWireDataSetList::RemoveDataSet(TComponent *DataSet)
{
    LockList();
    // A dataset that was never registered is passed over silently, so callers need not check
    // first.
    const int index = IndexOfObject(DataSet);
    if (index >= 0) {
        SetObjects(index, nullptr);
        Delete(index);
    }
    UnLockList();
}

// ---- TRudeIONativeClientWire ----

TRudeIONativeClientWire::TRudeIONativeClientWire(TComponent *AOwner)
    : TRudeCustomMsgClientwire(AOwner), FDataSetList(std::make_unique<TRudeWireDataSetList>()),
      FParams(std::make_unique<TRudeParamList>())
{
    // The socket gets no owner because the destructor deletes it itself. It must exist before
    // SetPort, which only forwards to it.
    FClientSocket = new TRudeIOClientSocket(nullptr);
    BindSocket();
    SetPort(9050);
}

TRudeIONativeClientWire::~TRudeIONativeClientWire()
{
    // The order matters: events go off and OnDestructing is dropped before the delete, so the
    // dying socket does not call back into a wire that is being taken down. The registry and
    // parameters are freed last, because the reader may still use them until the delete has
    // returned.
    TRudeIOClientSocket *socket = FClientSocket;
    if (socket) {
        socket->SetInvokeEvents(false);
        socket->OnDestructing = nullptr;
    }
    FClientSocket = nullptr;
    // Stops and waits for the reader first: a message it was handing over as events went off
    // still finds the whole wire.
    delete socket;
    FDataSetList.reset();
    FParams.reset();
}

void TRudeIONativeClientWire::BindSocket()
{
    if (!FClientSocket)
        return;
    // The handlers capture this wire by raw pointer, so they must not run once it is gone; the
    // destructor sees to that for the socket it holds.
    FClientSocket->OnError = [this](TRudeSocket *, int Code) {
        std::int32_t code = Code;
        DoError(this, QString(), code);
    };
    FClientSocket->OnConnect = [this](TObject *, TRudeSocket *) { DoConnect(this); };
    FClientSocket->OnDisconnect = [this](TObject *, TRudeSocket *) { DoDisconnect(this); };
    FClientSocket->OnReceiveString = [this](const QByteArray &Payload) { ReceiveString(Payload); };
    // Replies are inflated while they arrive, straight into their messages.
    FClientSocket->OnFrameSink = [this] { return IncomingSink(); };
    FClientSocket->OnReceiveMessage = [this](const QByteArray &Message, qint64 FrameLength) {
        ReceiveOpened(Message, FrameLength);
    };
    // The handler remembers which socket it was set on. If SetClient has meanwhile put another
    // socket in place, the end of the old one must not clear the pointer to the new one.
    TRudeIOClientSocket *socket = FClientSocket;
    FClientSocket->OnDestructing = [this, socket](TObject *) {
        if (FClientSocket == socket)
            FClientSocket = nullptr;
    };
}

void TRudeIONativeClientWire::SetClient(TRudeIOClientSocket *Value)
{
    // Null is accepted: BindSocket then returns at once and the wire behaves as unconnected.
    FClientSocket = Value;
    BindSocket();
}

void TRudeIONativeClientWire::Notification(TComponent *AComponent, TOperation Operation)
{
    TRudeCustomMsgClientwire::Notification(AComponent, Operation);
    // Forgets a socket that is being removed, so that later calls find null instead of a dangling
    // pointer.
    if (Operation == opRemove && AComponent == FClientSocket && AComponent)
        FClientSocket = nullptr;
    if (Operation == opInsert)
        if (auto *client = dynamic_cast<TRudeWireDataSetClient *>(AComponent))
            if (!client->GetClientWire())
                client->SetClientWire(this);
    // The constructor already makes a socket, so an inserted one is adopted only after that one
    // has been lost or set to null.
    if (Operation == opInsert && !FClientSocket)
        if (auto *socket = dynamic_cast<TRudeIOClientSocket *>(AComponent))
            SetClient(socket);
}

TComponent *TRudeIONativeClientWire::GetDataSet(int Index) const
{
    return static_cast<TComponent *>(FDataSetList->Objects(Index));
}

void TRudeIONativeClientWire::SendCodedParamList(std::int32_t MsgID, TRudeParamList *Params)
{
    // A null list is sent as an empty form. The id is item 0 and the form item 1, the same places
    // from which ProcessClientMessage reads an incoming list.
    const QByteArray form = Params ? Params->AsTokenizedString(false) : QByteArray();
    InternalSendString(MessageToString(ATCodedParams, 0, {MsgID, form}));
}

std::unique_ptr<TRudeParamList> TRudeIONativeClientWire::SendGetCodedParamList(std::int32_t MsgID,
                                                                              TRudeParamList *Params)
{
    const QByteArray form = Params ? Params->AsTokenizedString(false) : QByteArray();
    // Sends and waits for the answer, which first passes through ProcessClientMessage like any
    // other message. The reader stays owned here, so it can still be read afterwards. The answer
    // holds its form in item 0, unlike a list the server sends by itself, where item 0 is the id.
    auto reader = SendStringGetReader(MessageToString(ATSendGetCodedParams, 0, {MsgID, form}), true, 120);
    ProcessClientMessage(reader.get());
    return TRudeParamList::CreateFromTokenizedString(reader->ReadString(0), DataProtocol());
}

QByteArray TRudeIONativeClientWire::SendGetString(const QByteArray &S, std::int32_t Timeout)
{
    // Without a socket no answer can come, so an empty one is returned at once instead of waiting
    // for the time-out.
    if (!FClientSocket)
        return {};
    return TRudeCustomMsgClientwire::SendGetString(S, Timeout);
}

void TRudeIONativeClientWire::SendString(const QByteArray &S)
{
    if (FClientSocket)
        FClientSocket->SendString(S);
}

void TRudeIONativeClientWire::SendStringWithNext(const QByteArray &S)
{
    if (FClientSocket)
        FClientSocket->SendStringWithNext(S);
}

bool TRudeIONativeClientWire::GetActive()
{
    return FClientSocket && FClientSocket->Active();
}

void TRudeIONativeClientWire::SetActive(bool Value)
{
    // While the component is loading, a request to open is turned into a request to close, so
    // loading never starts a connection.
    if (Loading())
        Value = false;
    if (!FClientSocket || FClientSocket->Active() == Value)
        return;
    // Runs before any state changes, so an exception from it leaves the wire closed and the socket
    // untouched.
    if (Value)
        CheckPasswordTransport();
    TRudeCustomMsgClientwire::SetActive(Value);
    if (Value) {
        // The file names are only stored by their setters and reach the socket here, before
        // Connect needs them. A change made while connected therefore takes effect at the next
        // activation.
        FClientSocket->SetSSLPrivateKeyFile(FxSSLKeyFile);
        FClientSocket->SetSSLCertificateFile(FxSSLChainFile);
        FClientSocket->SetUseSSL(FUseSSL);
        FClientSocket->Connect();
    } else {
        FClientSocket->Disconnect();
    }
}

void TRudeIONativeClientWire::SetFUseSSL(bool Value)
{
    // Kept in the wire as well as in the socket, so that UsesTLS can answer without a socket and
    // SetActive can apply the value to one adopted later.
    FUseSSL = Value;
    if (FClientSocket)
        FClientSocket->SetUseSSL(Value);
}

std::uint16_t TRudeIONativeClientWire::GetPort()
{
    return FClientSocket ? FClientSocket->Port() : 0;
}

void TRudeIONativeClientWire::SetPort(std::uint16_t Value)
{
    if (FClientSocket)
        FClientSocket->SetPort(Value);
}

QString TRudeIONativeClientWire::GetAddress()
{
    return FClientSocket ? FClientSocket->Address() : QString();
}

QString TRudeIONativeClientWire::LocalAddress() const
{
    return FClientSocket && FClientSocket->Socket() ? FClientSocket->Socket()->LocalAddress() : QString();
}

void TRudeIONativeClientWire::SetAddress(const QString &Value)
{
    if (FClientSocket)
        FClientSocket->SetAddress(Value);
}

std::uint32_t TRudeIONativeClientWire::GetTimeout()
{
    return FClientSocket ? FClientSocket->GetTimeout() : 0;
}

void TRudeIONativeClientWire::SetTimeout(std::uint32_t Value)
{
    if (FClientSocket)
        FClientSocket->SetTimeout(Value);
}

QByteArray TRudeIONativeClientWire::SSLServerCert_SubjectName() const
{
    return FClientSocket ? FClientSocket->SSLServerCert_SubjectName() : QByteArray();
}

QByteArray TRudeIONativeClientWire::SSLServerCert_IssuerName() const
{
    return FClientSocket ? FClientSocket->SSLServerCert_IssuerName() : QByteArray();
}

void TRudeIONativeClientWire::SetSocks(TRudeIOSocks *Value)
{
    if (FClientSocket)
        FClientSocket->SetSocks(Value);
}

std::unique_ptr<TRudeParamList> TRudeIONativeClientWire::ConnectWireParams()
{
    auto params = std::make_unique<TRudeParamList>();
    // Works on a copy, so the application details go out with the sign-on without piling up in
    // FParams at every reconnect.
    FParams->CopyParams(params.get());
    if (!ApplicationName().isEmpty() || !ApplicationVersion().isEmpty()) {
        TRudeParamList info;
        // The inner list is packed as one string value of the outer list. Its protocol is fixed at
        // dpMode0 because the server's own is learned only from the login answer. One of the two
        // names being set is enough to send both.
        info.SetDataProtocol(dpMode0);
        info.Add(QStringLiteral("ApplicationName"))->SetAsString(ApplicationName());
        info.Add(QStringLiteral("ApplicationVersion"))->SetAsString(ApplicationVersion());
        params->Add(QStringLiteral("~ClientWireInfo"))->SetAsString(FromAnsi(info.AsTokenizedString(false)));
    }
    return params;
}

void TRudeIONativeClientWire::DoConnect(TObject *)
{
    if (Loading())
        return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (OnConnect)
        PostMessage(Handle(), WM_Connect, 0, LPARAM(this));
    // The authentication flags are meant for the sign-on message alone. They are put back on both
    // ways out, since leaving them set would add the credentials to every later message.
    const TAMPInfo saved = MessageFlags();
    TAMPInfo flags = saved;
    flags.Include(itAuthenticationInfo);
    if (LoginMode() == lmKerberos)
        flags.Include(itAuthenticationKerberos);
    flags.Include(itUnicode).Include(itAllowMode1);
    SetMessageFlags(flags);
    try {
        auto params = ConnectWireParams();
        SendCodedParamList(-1, params.get());
    } catch (...) {
        SetMessageFlags(saved);
        throw;
    }
    SetMessageFlags(saved);
}

void TRudeIONativeClientWire::ProcessClientMessage(TRudeMessageReader *Reader)
{
    switch (Reader->Token()) {
    case ATClientLogin:
        DoMessageReadEvent(Reader);
        DoClientLogin(Reader->ReadBoolean(0), Reader->ReadString(1));
        break;
    case ATCodedParams:
        DoMessageReadEvent(Reader);
        if (OnCodedParamList) {
            // Decoded only when someone listens. The list is released after the id has been read,
            // so an exception from either read still frees it.
            auto list = TRudeParamList::CreateFromTokenizedString(Reader->ReadString(1), DataProtocol());
            const std::int32_t id = Reader->ReadInteger(0);
            TRudeParamList *raw = list.release();
            // The queue now carries the raw pointer, and the deleter covers a message that is
            // never handled. The id goes through an unsigned 32-bit value: -1 travels as
            // 4294967295 and the receiving side turns it back into -1.
            PostMessage(Handle(), WM_Coded_ParamList, WPARAM(std::uint32_t(id)), LPARAM(raw), [raw] { delete raw; });
        }
        break;
    default:
        TRudeCustomMsgClientwire::ProcessClientMessage(Reader);
        break;
    }
}

void TRudeIONativeClientWire::DoClientLogin(bool Verified, const QByteArray &Msg)
{
    // The base goes first because the message posted below reports FLoginVerified, not the
    // Verified argument.
    TRudeCustomMsgClientwire::DoClientLogin(Verified, Msg);
    std::unique_ptr<TRudeParamList> list =
        Msg.isEmpty() ? std::make_unique<TRudeParamList>() : TRudeParamList::CreateFromTokenizedString(Msg, dpMode0);
    if (TRudeParamItem *info = list->FindParam(QStringLiteral("~ServerWideSupportInfo"))) {
        // A value of 1 selects dpMode1 and any other value dpMode0; without the entry the protocol
        // stays as it was. The entry is then deleted, so the login handler does not see it.
        SetDataProtocol(info->AsInteger() == 1 ? dpMode1 : dpMode0);
        list->DeleteParam(QStringLiteral("~ServerWideSupportInfo"));
    }
    TRudeParamList *raw = list.release();
    PostMessage(Handle(), WM_Login, FLoginVerified ? 1 : 0, LPARAM(raw), [raw] { delete raw; });
}

void TRudeIONativeClientWire::DoCustomWindowsMessage(TMessage &Message, bool &Handled)
{
    switch (Message.Msg) {
    case WM_Coded_ParamList: {
        // Takes back ownership of the posted list. The handler only borrows it: the list is freed
        // when this block ends, also if the handler throws or was cleared after the posting.
        std::unique_ptr<TRudeParamList> list(reinterpret_cast<TRudeParamList *>(Message.LParam));
        Handled = true;
        if (OnCodedParamList)
            OnCodedParamList(this, std::int32_t(std::uint32_t(Message.WParam)), list.get());
        break;
    }
    case WM_Login: {
        std::unique_ptr<TRudeParamList> list(reinterpret_cast<TRudeParamList *>(Message.LParam));
        Handled = true;
        if (OnClientLogin)
            OnClientLogin(this, Message.WParam != 0, list.get());
        break;
    }
    default:
        TRudeCustomMsgClientwire::DoCustomWindowsMessage(Message, Handled);
        break;
    }
}

bool TRudeIONativeClientWire::ReceiveProgress(qint64 &Received, qint64 &Length)
{
    // Both are zeroed first, so a caller that ignores a false result still reads defined numbers.
    Received = Length = 0;
    if (!FClientSocket || !FClientSocket->Socket())
        return false;
    FClientSocket->Socket()->FrameProgress(Received, Length);
    return true;
}
