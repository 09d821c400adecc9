#include "package/messaging/RudeIOClientWire.h"

#include "package/messaging/RudeIOKerberos.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

const char *const SRudeNotConnected = "Zephro se pokusilo stáhnout data ze serveru. Nejste připojeni k serveru.";
const char *const SRudeNoDataFromServer = "Nepodařilo se získat data ze serveru informačního systému";
const char *const SRudeConnectionRefused = "10061: Connection refused.  Verify that a server is available.";
const char *const SRudeNothingToSend = "Nothing to Send!";
const char *const SRudePasswordNeedsTLS =
    "The password would be sent without TLS; turn TLS on or allow it explicitly.";

// One request's wait. The reader thread wakes it only after it has let go of the wire's lock, so
// that the requester, which takes that lock as soon as it wakes, does not find it held and sleep
// again; a late wake reaches only the request it was meant for, never the next one. A fed
// request also hears of each piece of the frame that arrives meanwhile, and reads the message
// made so far under MoveLock.
struct TRudeCustomMsgClientwire::TReplyWatch
{
    explicit TReplyWatch(bool AFed) : Fed(AFed) {}
    const bool Fed;
    TEvent Received{true, false}; // the reply was taken, or the connection ended
    std::mutex MoveLock;
    TRudeFrameSink *Sink = nullptr; // the frame arriving; under MoveLock
    std::mutex Lock;
    std::condition_variable Changed;
    std::uint64_t Steps = 0; // under Lock

    void Step()
    {
        {
            const std::lock_guard<std::mutex> guard(Lock);
            ++Steps;
        }
        Changed.notify_all();
    }
    // The end of the wait: the event for a plain wait, a step for a fed one.
    void End()
    {
        Received.SetEvent();
        if (Fed)
            Step();
    }
};

namespace {

// The feed of the request being sent on this thread, for the wait down the call.
thread_local const TRudeCustomMsgClientwire::TReplyFeed *CurrentFeed = nullptr;

// Passes a frame to the sink that opens it and tells the waiting request of each piece.
template <class TWatch> class TWatchedSink : public TRudeFrameSink
{
public:
    TWatchedSink(std::unique_ptr<TRudeFrameSink> Inner, std::shared_ptr<TWatch> Watch)
        : FInner(std::move(Inner)), FWatch(std::move(Watch))
    {
        const std::lock_guard<std::mutex> guard(FWatch->MoveLock);
        FWatch->Sink = FInner.get();
    }
    ~TWatchedSink() override
    {
        const std::lock_guard<std::mutex> guard(FWatch->MoveLock);
        if (FWatch->Sink == FInner.get())
            FWatch->Sink = nullptr;
    }
    void Begin(qint64 Length) override
    {
        // A small frame is read whole when it has come: waking the request for its pieces
        // would cost more than reading them as they come saves.
        FPieces = Length >= cPiecesFrom;
        FInner->Begin(Length);
    }
    void Write(const char *Data, qint64 Size) override
    {
        FInner->Write(Data, Size);
        if (FPieces)
            FWatch->Step();
    }
    QByteArray End() override { return FInner->End(); }

private:
    static constexpr qint64 cPiecesFrom = 256 * 1024;
    std::unique_ptr<TRudeFrameSink> FInner;
    std::shared_ptr<TWatch> FWatch;
    bool FPieces = true;
};

} // namespace

void RudeWipe(QByteArray &Data)
{
    if (Data.isEmpty())
        return;
    // A shared buffer is not ours to wipe; detaching would wipe only a copy.
    if (Data.isDetached())
        std::memset(Data.data(), 0, std::size_t(Data.size()));
    Data.clear();
}

TRudeCustomMsgClientwire::TRudeCustomMsgClientwire(TComponent *AOwner)
    : TComponent(AOwner), FEnvelope(false, this)
{
    SetPort(12000);
    // Bound once: the sender and the reader thread use the envelope at the same time.
    FEnvelope.OnCompression = [this](TObject *Sender, QByteArray &Data, bool Flag) {
        if (OnCompression)
            OnCompression(Sender, Data, Flag);
    };
    FEnvelope.OnEncryption = [this](TObject *Sender, QByteArray &Data, bool Flag) {
        if (OnEncryption)
            OnEncryption(Sender, Data, Flag);
    };
    FHandle = AllocateHWnd([this](TMessage &Message) { WndProc(Message); });
}

TRudeCustomMsgClientwire::~TRudeCustomMsgClientwire()
{
    FSendGetLock.Enter();
    FSendGetLock.Leave();
    // Queued notices are dropped here and free what they carry.
    DeallocateHWnd(FHandle);
    FHandle = 0;
    FKerberos.reset();
    RudeWipe(FPassword);
}

void TRudeCustomMsgClientwire::SetPassword(const QByteArray &Value)
{
    RudeWipe(FPassword);
    FPassword = Value;
}

bool TRudeCustomMsgClientwire::Loading() const
{
    return ComponentState().Contains(csLoading) || ComponentState().Contains(csDesigning);
}

// ---- building and sending ----

QByteArray TRudeCustomMsgClientwire::MessageToString(std::int32_t Token, std::int32_t Origin, const TRudeArgs &Items)
{
    return MessageToString(Token, Origin, Items, FMessageFlags);
}

QByteArray TRudeCustomMsgClientwire::MessageToString(std::int32_t Token, std::int32_t Origin, const TRudeArgs &Items,
                                                     TAMPInfo Flags)
{
    std::int32_t maxToken = 0;
    if (Flags.Contains(itAuthenticationInfo) && Flags.Contains(itAuthenticationKerberos) && InitKerberos())
        maxToken = std::int32_t(RudeKerberosMaxToken);
    const std::int32_t signature = ++FMessageCounter;
    // A Kerberos sign-on proves the user by ticket: no password leaves the machine.
    const QByteArray password = Flags.Contains(itAuthenticationKerberos) ? QByteArray() : FPassword;
    return ClientMessageToString(Token, signature, Origin, Items, Flags, FUserName, password, FDataProtocol.load(),
                                 maxToken);
}

void TRudeCustomMsgClientwire::SendCodedMessage(std::int32_t MsgID, const QByteArray &Msg)
{
    InternalSendString(MessageToString(ATCodedMessage, 0, {MsgID, Msg}));
}

void TRudeCustomMsgClientwire::SendCodedStream(std::int32_t MsgID, TMemoryStream *MS)
{
    QByteArray data;
    if (MS && MS->Size() > 0)
        data = QByteArray(static_cast<const char *>(MS->Memory()), int(MS->Size()));
    InternalSendString(MessageToString(ATCodedStream, 0, {MsgID, data}));
}

void TRudeCustomMsgClientwire::SendLoginMessage(std::int32_t MsgID, const QString &Msg)
{
    auto reader = SendStringGetReader(MessageToString(ATCodedMessage, 0, {MsgID, Msg}), true, 120);
    ProcessClientMessage(reader.get());
}

void TRudeCustomMsgClientwire::SendMessageString(const QByteArray &S)
{
    if (!GetActive())
        throw Exception(QString::fromUtf8(SRudeNotConnected));
    InternalSendString(S);
}

void TRudeCustomMsgClientwire::SendMessageStringWithNext(const QByteArray &S)
{
    if (!GetActive())
        throw Exception(QString::fromUtf8(SRudeNotConnected));
    InternalSendString(S, true);
}

void TRudeCustomMsgClientwire::MaskPassword(QByteArray &Copy) const
{
    if (FPassword.isEmpty())
        return;
    try {
        TRudeMessageReader reader;
        reader.StringSetup(Copy);
        if (!reader.Flags.Contains(itAuthenticationInfo) || reader.Count() < 2)
            return;
        const int index = reader.Count() - 1;
        const qint64 at = reader.ItemsOffset() + reader.DataOffSet(index);
        const std::int32_t size = reader.DataChunkSize(index);
        if (at >= 0 && size > 0 && at + size <= Copy.size())
            std::memset(Copy.data() + at, '*', std::size_t(size));
    } catch (...) {
        Copy.clear(); // not a message we can read: show nothing rather than the secret
    }
}

void TRudeCustomMsgClientwire::SealEnvelope(QByteArray &Data)
{
    if (OnWriteMessage) {
        QByteArray shown(Data.constData(), Data.size());
        MaskPassword(shown);
        OnWriteMessage(this, shown);
    }
    FEnvelope.SealEnvelope(Data);
}

void TRudeCustomMsgClientwire::OpenEnvelope(QByteArray &Data)
{
    FEnvelope.OpenEnvelope(Data);
}

void TRudeCustomMsgClientwire::WriteMessage(QByteArray &S, bool WithNext)
{
    const std::int32_t plainLen = std::int32_t(S.size());
    const bool secret = !FPassword.isEmpty();
    QByteArray sealed(S.constData(), S.size());
    if (secret)
        RudeWipe(S);
    FWriteLock.Enter();
    try {
        SealEnvelope(sealed);
        if (OnBeginOutgoingData)
            OnBeginOutgoingData(this, plainLen, std::int32_t(sealed.size()));
        if (WithNext)
            SendStringWithNext(sealed);
        else
            SendString(sealed);
    } catch (...) {
        FWriteLock.Leave();
        if (secret)
            RudeWipe(sealed);
        throw;
    }
    FWriteLock.Leave();
    if (secret)
        RudeWipe(sealed);
}

void TRudeCustomMsgClientwire::InternalSendString(QByteArray S, bool WithNext)
{
    FSingleSending.Enter();
    try {
        if (!GetActive())
            throw Exception(QString::fromUtf8(SRudeNotConnected));
        if (S.isEmpty())
            throw Exception(QString::fromUtf8(SRudeNothingToSend));
        WriteMessage(S, WithNext);
    } catch (...) {
        FSingleSending.Leave();
        if (OnEndOutgoingData)
            OnEndOutgoingData(this);
        throw;
    }
    FSingleSending.Leave();
    if (OnEndOutgoingData)
        OnEndOutgoingData(this);
}

QByteArray TRudeCustomMsgClientwire::SendGetString(const QByteArray &S, std::int32_t Timeout)
{
    return InternalSendGetString(S, Timeout);
}

QByteArray TRudeCustomMsgClientwire::InternalSendGetString(QByteArray S, std::int32_t Timeout)
{
    const TReplyFeed *feed = std::exchange(CurrentFeed, nullptr);
    if (!GetActive())
        throw Exception(QString::fromUtf8(SRudeNotConnected));
    if (S.isEmpty())
        throw Exception(QString::fromUtf8(SRudeNothingToSend));
    QByteArray result;
    FSingleSending.Enter();
    try {
        const bool fed = feed && *feed;
        const std::shared_ptr<TReplyWatch> watch = std::make_shared<TReplyWatch>(fed);
        FSendGetLock.Enter();
        FSendGetSignature = GetSignatureFromMessage(S);
        FSendGetMessage.clear();
        FSendGet = true;
        FReplyWatch = watch;
        // The reader may have seen the connection end after the check above: its notice found no
        // request waiting and woke nobody, so nothing would end this wait. A disconnect after this
        // point finds the request and wakes it.
        const bool lost = !GetActive();
        FSendGetLock.Leave();

        if (!lost)
            WriteMessage(S);

        const std::uint64_t wait = std::uint64_t(Timeout < 0 ? 0 : Timeout) * 1000 + RudeReplyGraceMs;
        bool signalled = false;
        if (lost) {
            // No reply can come: the caller gets the same empty answer a disconnect gives.
        } else if (fed) {
            signalled = WaitFeeding(*watch, *feed, wait);
        } else if (!OnReceiveProgress) {
            signalled = watch->Received.WaitFor(std::uint32_t(std::min<std::uint64_t>(wait, 0xFFFFFFFEu))) ==
                        wrSignaled;
        } else {
            // The same wait in steps of 100 ms, telling the hook how far the reply has come.
            for (std::uint64_t waited = 0;;) {
                const std::uint64_t step = std::min<std::uint64_t>(100, wait - waited);
                const TWaitResult r = watch->Received.WaitFor(std::uint32_t(step));
                if (r == wrSignaled) {
                    signalled = true;
                    break;
                }
                waited += step;
                if (r != wrTimeout || waited >= wait)
                    break;
                qint64 received = 0, length = 0;
                if (ReceiveProgress(received, length))
                    OnReceiveProgress(received, length);
            }
        }
        FSendGetLock.Enter();
        if (signalled)
            result = FSendGetMessage;
        FSendGetMessage.clear();
        FSendGet = false;
        FReplyWatch.reset();
        FSendGetLock.Leave();
    } catch (...) {
        FSendGetLock.Enter();
        FSendGet = false;
        FReplyWatch.reset();
        FSendGetMessage.clear();
        FSendGetLock.Leave();
        FSingleSending.Leave();
        if (OnEndOutgoingData)
            OnEndOutgoingData(this);
        throw;
    }
    FSingleSending.Leave();
    if (OnEndOutgoingData)
        OnEndOutgoingData(this);
    return result;
}

bool TRudeCustomMsgClientwire::WaitFeeding(TReplyWatch &Watch, const TReplyFeed &Feed, std::uint64_t WaitMs)
{
    TClock &clock = GetClock();
    const std::uint64_t start = clock.NowMs();
    clock.TimedWaitBegins();
    struct TWaitEnd
    {
        TClock &C;
        ~TWaitEnd() { C.TimedWaitEnds(); }
    } waitEnd{clock};
    std::uint64_t seen = 0, lastProgress = start;
    qint64 fed = 0;
    bool feeding = true;
    for (;;) {
        const TWaitResult got = Watch.Received.WaitFor(0);
        if (got != wrTimeout)
            return got == wrSignaled; // abandoned: this thread is told to end
        const std::uint64_t now = clock.NowMs();
        if (now - start >= WaitMs)
            return false;
        {
            std::unique_lock<std::mutex> guard(Watch.Lock);
            if (Watch.Steps == seen)
                Watch.Changed.wait_for(guard, std::chrono::milliseconds(
                                                  std::min<std::uint64_t>(100, clock.PollSliceMs(WaitMs - (now - start)))));
            seen = Watch.Steps;
        }
        if (feeding) {
            // The message so far, if it is the reply: its header names the request it answers.
            const std::lock_guard<std::mutex> guard(Watch.MoveLock);
            qint64 made = 0;
            const char *p = Watch.Sink ? Watch.Sink->Made(made) : nullptr;
            if (p && made > fed && made >= RudeMessageHeaderSize &&
                ReadLE<std::int32_t>(p + 20) == FSendGetSignature) {
                try {
                    Feed(p, made);
                    fed = made;
                } catch (...) {
                    feeding = false; // the reply is still taken whole
                }
            }
        }
        if (OnReceiveProgress && clock.NowMs() - lastProgress >= 100) {
            lastProgress = clock.NowMs();
            qint64 received = 0, length = 0;
            if (ReceiveProgress(received, length))
                OnReceiveProgress(received, length);
        }
    }
}

std::unique_ptr<TRudeMessageReader> TRudeCustomMsgClientwire::SendStringGetReader(const QByteArray &S, bool AbortOnNoData,
                                                                                 std::int32_t Timeout,
                                                                                 const TReplyFeed &Feed)
{
    struct TFeedScope
    {
        const TReplyFeed *Saved;
        ~TFeedScope() { CurrentFeed = Saved; }
    } scope{std::exchange(CurrentFeed, &Feed)};
    return SendStringGetReader(S, AbortOnNoData, Timeout);
}

std::unique_ptr<TRudeMessageReader> TRudeCustomMsgClientwire::SendStringGetReader(const QByteArray &S, bool AbortOnNoData,
                                                                                 std::int32_t Timeout)
{
    if (!GetActive())
        throw Exception(QString::fromUtf8(SRudeNotConnected));
    const QByteArray reply = SendGetString(S, Timeout);
    auto reader = std::make_unique<TRudeMessageReader>();
    reader->StringSetup(reply);
    if (reader->NoData() && AbortOnNoData)
        throw Exception(QString::fromUtf8(SRudeNoDataFromServer));
    return reader;
}

// ---- receiving ----

std::unique_ptr<TRudeFrameSink> TRudeCustomMsgClientwire::IncomingSink()
{
    std::unique_ptr<TRudeFrameSink> sink = FEnvelope.OpeningSink();
    FSendGetLock.Enter();
    std::shared_ptr<TReplyWatch> watch = FReplyWatch;
    FSendGetLock.Leave();
    if (!sink || !watch || !watch->Fed || !sink->Watch(&watch->MoveLock))
        return sink;
    return std::make_unique<TWatchedSink<TReplyWatch>>(std::move(sink), std::move(watch));
}

bool TRudeCustomMsgClientwire::CheckSendGet(const QByteArray &M)
{
    std::shared_ptr<TReplyWatch> waiting;
    FSendGetLock.Enter();
    if (FSendGet && GetSignatureFromMessage(M) == FSendGetSignature) {
        FSendGetMessage = M;
        waiting = FReplyWatch;
    }
    FSendGetLock.Leave();
    if (!waiting)
        return false;
    waiting->End();
    return true;
}

void TRudeCustomMsgClientwire::ReceiveString(const QByteArray &Payload)
{
    QByteArray data = Payload;
    const std::int32_t received = std::int32_t(data.size());
    try {
        OpenEnvelope(data);
    } catch (...) {
        if (OnEndIncomingData)
            OnEndIncomingData(this);
        throw;
    }
    ReceiveMessage(data, received);
}

void TRudeCustomMsgClientwire::ReceiveOpened(const QByteArray &Message, qint64 FrameLength)
{
    ReceiveMessage(Message, std::int32_t(FrameLength));
}

void TRudeCustomMsgClientwire::ReceiveMessage(const QByteArray &Data, std::int32_t Received)
{
    try {
        if (OnBeginIncomingData)
            OnBeginIncomingData(this, std::int32_t(Data.size()), Received);
        if (!CheckSendGet(Data)) {
            TRudeMessageReader reader;
            reader.StringSetup(Data);
            ProcessClientMessage(&reader);
            DoSynchronizeEvent();
        }
    } catch (...) {
        if (OnEndIncomingData)
            OnEndIncomingData(this);
        throw;
    }
    if (OnEndIncomingData)
        OnEndIncomingData(this);
}

void TRudeCustomMsgClientwire::DoMessageReadEvent(TRudeMessageReader *Reader)
{
    if (OnReadMessage)
        OnReadMessage(this, Reader);
}

void TRudeCustomMsgClientwire::ProcessClientMessage(TRudeMessageReader *Reader)
{
    DoMessageReadEvent(Reader);
    switch (Reader->Token()) {
    case ATCodedMessage:
        DoCodedMessage(Reader->ReadInteger(0), Reader->ReadWideString(1));
        break;
    case ATCodedStream:
        DoCodedStream(Reader->ReadInteger(0), Reader->ReadStream(1).release());
        break;
    case ATClientLogin:
        DoClientLogin(Reader->ReadBoolean(0), Reader->ReadString(1));
        break;
    case ATKerberosInit:
        DoKerberosInit(std::uint32_t(Reader->ReadInteger(0)));
        break;
    case ATKerberosExchange:
        DoKerberosExchange(Reader->ReadStream(0));
        break;
    default:
        break;
    }
}

void TRudeCustomMsgClientwire::DoCodedMessage(std::int32_t MsgID, const QString &Msg)
{
    const std::int32_t bytes = std::int32_t(Msg.size() * 2);
    auto *block = new QByteArray(int(sizeof(std::int32_t)) + bytes, Qt::Uninitialized);
    std::memcpy(block->data(), &bytes, sizeof bytes);
    if (bytes > 0)
        std::memcpy(block->data() + sizeof bytes, Msg.utf16(), std::size_t(bytes));
    if (!PostMessage(FHandle, WM_Coded_Msg, WPARAM(std::uint32_t(MsgID)), LPARAM(block), [block] { delete block; }))
        return;
}

void TRudeCustomMsgClientwire::DoCodedStream(std::int32_t MsgID, TMemoryStream *MS)
{
    PostMessage(FHandle, WM_Coded_Stream, WPARAM(std::uint32_t(MsgID)), LPARAM(MS), [MS] { delete MS; });
}

void TRudeCustomMsgClientwire::DoClientLogin(bool Verified, const QByteArray &)
{
    // A Kerberos sign-on counts only when our side holds a complete, mutually authenticated
    // context: the server's word alone proves nothing about who answered.
    if (Verified && FLoginMode == lmKerberos && !(FKerberos && FKerberos->Complete()))
        Verified = false;
    FLoginVerified = Verified;
}

void TRudeCustomMsgClientwire::DoSynchronizeEvent()
{
    if (SynchronizeEvent)
        SynchronizeEvent(this);
}

// ---- connection ----

bool TRudeCustomMsgClientwire::GetAuthenticated()
{
    return GetActive() && FLoginVerified;
}

void TRudeCustomMsgClientwire::SetActive(bool Value)
{
    if (Loading())
        Value = false;
    FLoginVerified = false;
    if (Value) {
        // A new connection proves itself anew: no context of an earlier one may count.
        if (FKerberos)
            FKerberos->ResetContext();
        FEnvelope.Activate();
        DoLogin();
    }
}

void TRudeCustomMsgClientwire::CheckPasswordTransport()
{
    if (FLoginMode == lmCredentials && !FPassword.isEmpty() && !UsesTLS() && !FAllowPasswordWithoutTLS)
        throw Exception(QString::fromUtf8(SRudePasswordNeedsTLS));
}

void TRudeCustomMsgClientwire::DoConnect(TObject *)
{
    FEnvelope.Activate();
    if (OnConnect)
        PostMessage(FHandle, WM_Connect, 0, LPARAM(this));
    const TAMPInfo saved = FMessageFlags;
    FMessageFlags.Include(itAuthenticationInfo).Include(itUnicode).Include(itAllowMode1);
    if (FLoginMode == lmKerberos)
        FMessageFlags.Include(itAuthenticationKerberos);
    try {
        SendCodedMessage(-1, QByteArray());
    } catch (...) {
        FMessageFlags = saved;
        throw;
    }
    FMessageFlags = saved;
}

void TRudeCustomMsgClientwire::DoDisconnect(TObject *)
{
    FSendGetLock.Enter();
    const std::shared_ptr<TReplyWatch> waiting = FSendGet ? FReplyWatch : nullptr;
    FSendGetLock.Leave();
    if (waiting)
        waiting->End();
    if (OnDisconnect) {
        try {
            OnDisconnect(this);
        } catch (...) {
        }
    }
    PostMessage(FHandle, WM_Disconnect, 0, LPARAM(this));
}

void TRudeCustomMsgClientwire::DoError(TObject *Sender, const QString &ErrorMsg, std::int32_t &ErrorCode)
{
    if (OnClientError)
        OnClientError(Sender, ErrorMsg, ErrorCode);
    if (!ComponentState().Contains(csLoading) && ErrorCode == 10061)
        throw Exception(QString::fromUtf8(SRudeConnectionRefused));
}

// ---- the hidden window ----

void TRudeCustomMsgClientwire::WndProc(TMessage &Message)
{
    bool handled = false;
    DoCustomWindowsMessage(Message, handled);
    if (!handled)
        Message.Result = DefWindowProc(FHandle, Message.Msg, Message.WParam, Message.LParam);
}

void TRudeCustomMsgClientwire::DoCustomWindowsMessage(TMessage &Message, bool &Handled)
{
    switch (Message.Msg) {
    case WM_Coded_Msg: {
        std::unique_ptr<QByteArray> block(reinterpret_cast<QByteArray *>(Message.LParam));
        if (OnCodedMessage && block) {
            std::int32_t bytes = 0;
            std::memcpy(&bytes, block->constData(), sizeof bytes);
            const QString text(reinterpret_cast<const QChar *>(block->constData() + sizeof bytes), bytes / 2);
            Handled = true;
            OnCodedMessage(this, std::int32_t(std::uint32_t(Message.WParam)), text);
        }
        break;
    }
    case WM_Coded_Stream: {
        std::unique_ptr<TMemoryStream> stream(reinterpret_cast<TMemoryStream *>(Message.LParam));
        if (OnCodedStream && stream) {
            Handled = true;
            OnCodedStream(this, std::int32_t(std::uint32_t(Message.WParam)), stream.get());
        }
        break;
    }
    case WM_Disconnect:
        if (OnDisconnect) {
            Handled = true;
            OnDisconnect(this);
        }
        break;
    case WM_Connect:
        if (OnConnect) {
            Handled = true;
            OnConnect(this);
        }
        break;
    default:
        break;
    }
}

// ---- Kerberos ----

bool TRudeCustomMsgClientwire::InitKerberos()
{
    if (FKerberos && FKerberos->Ready())
        return true;
    auto context = std::make_unique<TRudeKerberosContext>();
    if (!context->Init())
        return false;
    FKerberos = std::move(context);
    return true;
}

void TRudeCustomMsgClientwire::DoKerberosInit(std::uint32_t MaxToken)
{
    FKerberosMaxToken = MaxToken;
    if (FKerberos)
        FKerberos->ResetContext();
    DoKerberosExchange(nullptr);
}

void TRudeCustomMsgClientwire::DoKerberosExchange(std::unique_ptr<TMemoryStream> Stream)
{
    QByteArray in;
    if (Stream && Stream->Size() > 0)
        in = QByteArray(static_cast<const char *>(Stream->Memory()), int(Stream->Size()));
    Stream.reset();
    QByteArray out;
    const bool ok = FKerberos && FKerberos->Step(in, FKerberosTarget, out);
    if (!ok || std::uint32_t(out.size()) > FKerberosMaxToken) {
        DoClientLogin(false, QByteArray());
        return;
    }
    if (out.isEmpty())
        return;
    // Sent on the reader thread under the write lock only: a request waiting under the send
    // lock cannot hold up the exchange, and the frames still leave one after another.
    // An exchange goes on with the sign-on under way and never starts one: the sign-on may still be
    // leaving the user-interface thread with its flags set on the wire when the server's first
    // answer reaches this thread, and a token flagged as a sign-on made the server start over.
    // Flagged Kerberos all the same, so that no password goes with it.
    TAMPInfo flags = FMessageFlags;
    flags.Exclude(itAuthenticationInfo);
    flags.Include(itAuthenticationKerberos);
    QByteArray message = MessageToString(ATKerberosExchange, 0, {out}, flags);
    if (!GetActive())
        return;
    WriteMessage(message);
    if (OnEndOutgoingData)
        OnEndOutgoingData(this);
}
