#pragma once
// The loopback server extended to the remote result set: it signs the client on, opens a query
// of Rows rows (ID, NAME) on -39992 and packs it with the server end's own packer, hands out
// packets on -39982, forgets the query on -39983 and answers -39989 calls. Output parameters:
// "TOTAL" (the row count) for a query, "OUT" ("echo:" and the input "IN") for a call, and
// "UNKNOWN" for both, which the client does not hold.
#include "WireTestServer.h"
#include "ResultSetTestQuery.h"
#include "package/messaging/RudeIODBConst.h"
#include "package/messaging/RudeIOParams.h"

#include <QString>
#include <atomic>
#include <memory>
#include <mutex>

class TResultSetTestServer
{
public:
    enum TMode { Answer, Silent, Fail };

    explicit TResultSetTestServer(int Rows) : FRows(Rows)
    {
        FServer = std::make_unique<TWireTestServer>();
        FServer->OnMessage = [this](TWireTestServer &S, TRudeMessageReader &R) { Handle(S, R); };
    }
    // The server thread goes before the state its handler uses.
    ~TResultSetTestServer() { FServer.reset(); }

    std::uint16_t Port() const { return FServer->Port(); }
    std::atomic<TMode> Mode{Answer};
    QString FailText = QStringLiteral("ORA-00942: table or view does not exist");
    std::atomic<int> OpenQueries{0};
    std::atomic<int> CloseRequests{0};
    std::atomic<int> PacketRequests{0};
    // The next packet request finds the query gone, as after a server restart.
    std::atomic<bool> LoseQuery{false};
    // The parameter names the last request carried.
    QStringList LastParamNames;
    std::mutex Lock;

private:
    void Handle(TWireTestServer &S, TRudeMessageReader &R)
    {
        const std::int32_t token = R.Token();
        if (token == ATCodedParams && R.ReadInteger(0) == -1) {
            S.Send(ATClientLogin, 0, {true, QByteArray()});
            return;
        }
        if (token == ATDBCloseQuery) {
            ++CloseRequests;
            if (FQuery)
                --OpenQueries;
            FQuery.reset();
            return;
        }
        if (token != ATDBServerMethod && token != ATDBGetNextPacket && token != ATDBServerMethodExec)
            return;
        if (Mode == Silent)
            return;
        if (Mode == Fail) {
            S.Send(ATDBException, R.Signature, {FailText});
            return;
        }
        if (token == ATDBServerMethodExec) {
            auto in = TRudeParamList::CreateFromTokenizedString(R.ReadString(2), dpMode0);
            Remember(*in);
            TRudeParamList out;
            TRudeParamItem *echo = out.CreateParam(ftString, QStringLiteral("OUT"), ptOutput);
            TRudeParamItem *source = in->FindParam(QStringLiteral("IN"));
            echo->SetAsString(QStringLiteral("echo:") + (source ? source->AsString() : QString()));
            out.CreateParam(ftInteger, QStringLiteral("UNKNOWN"), ptOutput)->SetAsInteger(7);
            S.Send(ATDBServerMethodExec, R.Signature, {out.AsTokenizedString(false)});
            return;
        }
        if (token == ATDBServerMethod) {
            auto in = TRudeParamList::CreateFromTokenizedString(R.ReadString(2), dpMode0);
            Remember(*in);
            if (FQuery)
                --OpenQueries;
            FQuery = MakeQuery();
            ++OpenQueries;
            FRowsToReturn = R.ReadInteger(3);
            FOptions = IntegerToDataSetOptions(R.ReadInteger(4));
            const QByteArray defs = FQuery->FieldDefs();
            const QByteArray rows = FQuery->Rows(FRowsToReturn, DataSetOptionsToInteger(FOptions), true);
            TRudeParamList out;
            out.CreateParam(ftInteger, QStringLiteral("TOTAL"), ptOutput)->SetAsInteger(FRows);
            out.CreateParam(ftInteger, QStringLiteral("UNKNOWN"), ptOutput)->SetAsInteger(7);
            out.CreateParam(ftString, QStringLiteral("FILTER"), ptInput)->SetAsString(QStringLiteral("changed"));
            const bool open = StillOpen();
            if (!open)
                Forget(); // before the reply, which the test may be waiting for
            S.Send(ATDBExecSuccess, R.Signature, {defs, rows, out.AsTokenizedString(false), open});
            return;
        }
        ++PacketRequests;
        if (LoseQuery.exchange(false) && FQuery)
            Forget();
        if (!FQuery) {
            S.Send(ATDBException, R.Signature, {QStringLiteral("No Query open for packet fetch")});
            return;
        }
        const QByteArray defs = FQuery->FieldDefs();
        const QByteArray rows = FQuery->Rows(R.ReadInteger(0), R.ReadInteger(1), false);
        const bool open = StillOpen();
        if (!open)
            Forget();
        S.Send(ATDBGetNextPacket, R.Signature, {defs, rows, open, R.ReadInteger(1)});
    }

    void Forget()
    {
        FQuery.reset();
        --OpenQueries;
    }

    bool StillOpen() const
    {
        return FOptions.Contains(soPackets) && FRowsToReturn > 0 && !FQuery->Eof();
    }

    void Remember(const TRudeParamList &List)
    {
        std::lock_guard<std::mutex> g(Lock);
        LastParamNames.clear();
        for (int i = 0; i < List.Count(); ++i)
            LastParamNames << List.Items(i)->Name();
    }

    std::unique_ptr<TResultSetTestQuery> MakeQuery() const { return std::make_unique<TResultSetTestQuery>(FRows); }

    const int FRows;
    std::unique_ptr<TResultSetTestQuery> FQuery;
    std::int32_t FRowsToReturn = -1;
    TRudeDataSetOptionSet FOptions;
    std::unique_ptr<TWireTestServer> FServer;
};
