#pragma once
// The server end itself on a free port of 127.0.0.1, as the peer of the client tests: the socket
// server wire with its database plug-in, each session a data module carrying the server-method
// events. The server program's side is small and fixed: logins are accepted, result sets are
// Rows rows (ID, NAME "řádek <n>") with the output "TOTAL" set to the row count, calls answer
// "OUT" = "echo:" + "IN" (or follow ExecRule), parameter-list requests echo their list. The wire
// keeps a copy of what every logged-in client sent (or, asked to, of every message that
// arrived), so a test can see the requests as the server read them.
#include "fixtures/Waiting.h"
#include "package/dataset/MemoryDS.h"
#include "package/messaging/RudeIOMessage.h"
#include "package/messaging/RudeIOServerMethods.h"
#include "package/messaging/RudeIOServerWire.h"
#include "platform/Exceptions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace realserver {

// A message of a client as the server parsed it. First and Second are the first two items read
// as integer and 8-bit string where the message has them; Raw is the message itself when it was
// heard on arrival.
struct THeard
{
    std::int32_t Token = 0;
    std::int32_t Signature = 0;
    TAMPInfo Flags;
    int Count = 0;
    QByteArray UserName, Password;
    std::int32_t First = 0;
    QByteArray Second;
    QByteArray Raw;
};

class TRecordingServerWire : public TRudeIOSocketServerWire
{
public:
    // Waits until Count messages were heard; the copies of all of them so far.
    std::vector<THeard> WaitHeard(std::size_t Count, int Ms = zptest::WaitCeilingMs)
    {
        std::unique_lock<std::mutex> l(FLock);
        FChanged.wait_for(l, std::chrono::milliseconds(Ms), [&] { return FHeard.size() >= Count; });
        return FHeard;
    }
    int CountOf(std::int32_t Token)
    {
        std::lock_guard<std::mutex> g(FLock);
        int n = 0;
        for (const THeard &h : FHeard)
            n += h.Token == Token;
        return n;
    }
    // Hears every message as it arrives, logins and handshakes included, not only those of
    // logged-in clients: the server's own compression hook, here doing nothing else, sees each
    // payload before it is parsed. Call before activation; clients keep their envelope.
    void HearOnArrival()
    {
        FOnArrival = true;
        Compression = acUserDefined;
        OnCompression = [this](TObject *, TUserRecord *, QByteArray &Data, bool CompressIt, TZlibCompressLevel) {
            if (CompressIt || Data.size() < RudeServerMessageHeaderSize)
                return;
            try {
                TRudeMessageReader r;
                r.StringSetup(Data);
                Note(r, Data);
            } catch (...) {
            }
        };
    }

protected:
    bool ProcessClientMessage(TUserRecord *U, TRudeMessageReader *Reader) override
    {
        if (!FOnArrival)
            Note(*Reader, {});
        return TRudeIOSocketServerWire::ProcessClientMessage(U, Reader);
    }

private:
    void Note(TRudeMessageReader &R, const QByteArray &Raw)
    {
        THeard h;
        h.Raw = Raw;
        h.Token = R.Token();
        h.Signature = R.Signature;
        h.Flags = R.Flags;
        h.Count = R.Count();
        h.UserName = R.UserName();
        h.Password = R.Password();
        try {
            if (h.Count > 0 && R.DataType(0) == atInteger)
                h.First = R.ReadInteger(0);
            if (h.Count > 1)
                h.Second = R.ReadString(1);
        } catch (...) {
        }
        {
            std::lock_guard<std::mutex> g(FLock);
            FHeard.push_back(h);
        }
        FChanged.notify_all();
    }

    bool FOnArrival = false;
    std::mutex FLock;
    std::condition_variable FChanged;
    std::vector<THeard> FHeard;
};

class TRealServer
{
public:
    // What the server program does with a parameter-list request (-29993).
    enum TRequestMode { Echo, Disconnect, Hold };

    // Setup runs before the server starts listening (envelope options, login parameters).
    explicit TRealServer(int ARows = 0, const std::function<void(TRealServer &)> &Setup = {}) : Rows(ARows)
    {
        Wire.RudeSocketServer()->SetAddress(QStringLiteral("127.0.0.1"));
        Wire.RudeSocketServer()->SetListenerPeriod(50);
        Wire.RudeSocketServer()->SetMinThreads(2);
        Wire.SetPort(0);
        Wire.SetDataBasePlugin(&Plugin);
        Wire.OnClientConnect = [this](TObject *, TUserRecord *) { ++Connections; };
        Wire.OnClientLogin = [this](TObject *, TRudeSocket *, TUserRecord *U, const QString &Name,
                                    const QString &Password, bool &Verified, TRudeParamList *ParamsForClient) {
            {
                std::lock_guard<std::mutex> g(Lock);
                FLoginName = Name;
                FLoginPassword = Password;
                for (const auto &[name, value] : LoginParams)
                    ParamsForClient->Add(name)->SetAsString(value);
            }
            Verified = true;
            User = U;
        };
        Wire.OnAssignPersisentSession = [this](TObject *, TUserRecord *, TComponent *&Session, TRudeParamList *,
                                               bool &) {
            Session = new TComponent(nullptr);
            auto *events = new TRudeIOServerMethodEvents(Session);
            events->OnResultSetAction = [this](TObject *Sender, TUserRecord *, TZpDataSet *, TZpParams *Params,
                                               TZlibCompressLevel) { ResultSet(Sender, Params); };
            events->OnExecAction = [this](TObject *, TUserRecord *, TZpParams *Params, TZlibCompressLevel) {
                Exec(Params);
            };
        };
        Wire.OnCodedReturnParamList = [this](TObject *, TUserRecord *U, std::int32_t, TRudeParamList *In,
                                             TRudeParamList *Out) { ParamRequest(U, In, Out); };
        if (Setup)
            Setup(*this);
        Wire.SetActive(true);
    }
    ~TRealServer()
    {
        Release();
        Wire.SetActive(false);
    }

    std::uint16_t Port() const { return Wire.Port(); }
    // The record of the client that logged in last; valid while it stays connected.
    TUserRecord *LastUser() const { return User; }
    int QueryCount() const { return User.load() ? User.load()->QueryCount() : 0; }
    QStringList LastParamNames()
    {
        std::lock_guard<std::mutex> g(Lock);
        return FLastParamNames;
    }
    // Ends the wait of a held parameter-list request, which is then answered.
    void Release()
    {
        {
            std::lock_guard<std::mutex> g(Lock);
            FReleased = true;
        }
        FReleasedChanged.notify_all();
    }

    // Added to every login result; set by Setup.
    std::vector<std::pair<QString, QString>> LoginParams;
    // Changeable at any time.
    std::atomic<int> Rows;
    // The result-set handler gives no dataset.
    std::atomic<bool> NoDataSet{false};
    std::atomic<bool> Fail{false};
    QString FailText = QStringLiteral("ORA-00942: table or view does not exist");
    std::atomic<TRequestMode> RequestMode{Echo};
    // What a call does with its parameters after the checks above; set by Setup.
    std::function<void(TZpParams *)> ExecRule = [](TZpParams *Params) {
        TZpParam *in = Params->FindParam(QStringLiteral("IN"));
        if (TZpParam *out = Params->FindParam(QStringLiteral("OUT")))
            out->SetAsString(QStringLiteral("echo:") + (in ? in->AsString() : QString()));
    };

    std::atomic<int> Connections{0};
    std::mutex Lock;
    // The credentials the login handler was given last.
    QString LoginName()
    {
        std::lock_guard<std::mutex> g(Lock);
        return FLoginName;
    }
    QString LoginPassword()
    {
        std::lock_guard<std::mutex> g(Lock);
        return FLoginPassword;
    }

    TRudeIODataBasePlugin Plugin;
    TRecordingServerWire Wire; // stopped by the destructor, before anything its handlers use goes

private:
    void Remember(TZpParams *Params)
    {
        std::lock_guard<std::mutex> g(Lock);
        FLastParamNames.clear();
        for (int i = 0; i < Params->Count(); ++i)
            FLastParamNames << Params->Items(i)->Name();
    }
    void ResultSet(TObject *Sender, TZpParams *Params)
    {
        Remember(Params);
        if (Fail)
            throw Exception(FailText);
        if (NoDataSet)
            return;
        auto *ds = new TMemoryDS();
        ds->FieldDefs()->Add(QStringLiteral("ID"), ftInteger, 0);
        ds->FieldDefs()->Add(QStringLiteral("NAME"), ftString, 20);
        ds->Open();
        for (int i = 1; i <= Rows; ++i)
            ds->AppendRecord({i, QStringLiteral("řádek %1").arg(i)});
        ds->First();
        if (TZpParam *total = Params->FindParam(QStringLiteral("TOTAL")))
            total->SetAsInteger(Rows);
        static_cast<TRudeIOServerMethodResultSet *>(Sender)->SetDataSet(ds);
    }
    void Exec(TZpParams *Params)
    {
        Remember(Params);
        if (Fail)
            throw Exception(FailText);
        ExecRule(Params);
    }
    void ParamRequest(TUserRecord *U, TRudeParamList *In, TRudeParamList *Out)
    {
        switch (RequestMode.load()) {
        case Echo:
            In->CopyParams(Out);
            break;
        case Disconnect:
            Wire.DisconnectUser(U);
            break;
        case Hold: {
            std::unique_lock<std::mutex> l(Lock);
            FReleasedChanged.wait(l, [&] { return FReleased; });
            break;
        }
        }
    }

    std::atomic<TUserRecord *> User{nullptr};
    QStringList FLastParamNames;
    QString FLoginName, FLoginPassword;
    bool FReleased = false;
    std::condition_variable FReleasedChanged;
};

} // namespace realserver
