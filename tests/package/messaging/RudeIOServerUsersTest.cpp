// The server end's per-connection records and their list: state changes and what they tell the
// wire, module bookkeeping, the debug-log budget, and the open result sets kept for packet
// fetching.
#include "package/dataset/MemoryDS.h"
#include "package/messaging/RudeIOPack.h"
#include "package/messaging/RudeIOServerUsers.h"
#include "platform/Component.h"
#include "platform/DateUtils.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

struct TWireSpy : TServerUserListOwner
{
    std::vector<std::pair<TUserRecord *, TUserRecordState>> Changes;
    QStringList Log;
    void DoUserListchange(TUserRecord *U, TUserRecordState Action) override
    {
        Changes.emplace_back(U, Action);
        if (Throw)
            throw Exception(QStringLiteral("handler failed"));
    }
    void RecordServerActivity(TUserRecord *, const QString &Msg, TRudeSocket *) override { Log << Msg; }
    QString RemoteAddress(TRudeSocket *) override { return QStringLiteral("127.0.0.9"); }
    std::uint16_t RemotePort(TRudeSocket *) override { return 4242; }
    bool Throw = false;
};

// A dataset that records that it was freed.
class TTracedDS : public TMemoryDS
{
public:
    explicit TTracedDS(int *Freed, int Rows = 1) : FFreed(Freed)
    {
        FieldDefs()->Add(QStringLiteral("N"), ftInteger);
        Open();
        for (int i = 0; i < Rows; ++i) {
            Append();
            Fields()->Fields(0)->SetAsString(QString::number(i));
            Post();
        }
        First();
    }
    ~TTracedDS() override { ++*FFreed; }

private:
    int *FFreed;
};

// A row source that records that it let go of its source (or had none to let go of).
class TTracedSource : public TTracedDS, public TRudeRowSource
{
public:
    TTracedSource(int *Freed, int *Released, bool LetsGo) : TTracedDS(Freed), FReleased(Released), FLetsGo(LetsGo) {}
    QByteArray PackRows(TAMPProtocol, std::int32_t) override { return {}; }
    bool AtEnd() override { return false; }
    bool ReleaseSource() override
    {
        ++*FReleased;
        return FLetsGo;
    }

private:
    int *FReleased;
    bool FLetsGo;
};

class TSession : public TComponent
{
public:
    explicit TSession(int *Freed) : TComponent(nullptr), FFreed(Freed) {}
    ~TSession() override { ++*FFreed; }

private:
    int *FFreed;
};

} // namespace

TEST(ServerUserList, AddLookupDeleteAndNotices)
{
    TWireSpy wire;
    TServerUserList list(&wire);
    TRudeSocket a, b;
    std::vector<TUserRecordState> own;

    EXPECT_EQ(list.AddClient(nullptr), nullptr);
    TUserRecord *ua = list.AddClient(&a);
    ASSERT_NE(ua, nullptr);
    ua->OnStateChange = [&](TUserRecord *, TUserRecordState S) {
        own.push_back(S);
        throw Exception(QStringLiteral("ignored"));
    };
    EXPECT_EQ(ua->GetCurrentState(), tuConnect);
    ASSERT_EQ(wire.Changes.size(), 1u);
    // A second AddClient for the same socket gives the same record and fires nothing.
    EXPECT_EQ(list.AddClient(&a), ua);
    EXPECT_EQ(wire.Changes.size(), 1u);

    TUserRecord *ub = list.AddUser(&b, QStringLiteral("novak"), QStringLiteral("secret"), lmKerberos);
    ASSERT_NE(ub, nullptr);
    EXPECT_EQ(ub->UserName(), "novak");
    EXPECT_EQ(ub->LoginMode(), lmKerberos);
    EXPECT_EQ(list.IndexOfClient(&b), 1);
    EXPECT_EQ(list.Lookup(&b), ub);
    EXPECT_EQ(ub->IPAddress(), "127.0.0.9");
    EXPECT_EQ(ub->Port(), 4242);

    // Login success raises the frame limit; handler failures never reach the caller.
    wire.Throw = true;
    ua->DoStateChange(tuLoginSuccess);
    EXPECT_TRUE(ua->LoggedIn());
    EXPECT_EQ(a.PacketLimit(), RudeLoggedInPacketLimit);
    ua->DoStateChange(tuLoginFail);
    EXPECT_TRUE(ua->LoggedIn());
    EXPECT_EQ(own, (std::vector<TUserRecordState>{tuLoginSuccess, tuLoginFail}));

    wire.Changes.clear();
    list.DeleteClient(&a);
    ASSERT_EQ(wire.Changes.size(), 1u);
    EXPECT_EQ(wire.Changes[0].second, tuDisconnect);
    EXPECT_EQ(list.Lookup(&a), nullptr);
    EXPECT_EQ(list.Count(), 1);
    list.DeleteClient(&a); // not listed: nothing
    EXPECT_EQ(wire.Changes.size(), 1u);
}

TEST(ServerUserRecord, ModulesBudgetProgressAndPassword)
{
    TWireSpy wire;
    TServerUserList list(&wire);
    TRudeSocket s;
    TUserRecord *u = list.AddUser(&s, QStringLiteral("u"), QStringLiteral("pw"), lmCredentials);
    EXPECT_EQ(u->Password(), "pw");
    u->WipePassword();
    EXPECT_TRUE(u->Password().isEmpty());

    u->ModuleOpened(QStringLiteral("Studium"));
    u->ModuleOpened(QStringLiteral("studium"));
    u->ModuleOpened(QStringLiteral("Rozvrh"));
    EXPECT_EQ(u->OpenedModules(), 2);
    u->ModuleClosed(QStringLiteral("STUDium"));
    u->ModuleClosed(QStringLiteral("rozvrh"));
    EXPECT_EQ(u->OpenedModules(), 0);
    u->ModuleActivated(QStringLiteral("Rozvrh"));
    EXPECT_EQ(u->ActiveModule(), "Rozvrh");

    for (int i = 0; i < 49; ++i)
        u->WriteDebugLogEvent();
    EXPECT_TRUE(u->CanWriteDebugLog());
    u->WriteDebugLogEvent();
    EXPECT_FALSE(u->CanWriteDebugLog());

    u->IncProgress();
    EXPECT_FALSE(u->ParallelProgress());
    EXPECT_TRUE(wire.Log.isEmpty());
    u->IncProgress();
    u->DecProgress();
    u->DecProgress();
    u->IncProgress();
    EXPECT_TRUE(u->ParallelProgress());
    EXPECT_EQ(wire.Log, (QStringList{QStringLiteral("Parallel progress detected"),
                                     QStringLiteral("Parallel progress detected")}));
    EXPECT_EQ(u->SID(), -1);
    EXPECT_TRUE(u->SSLClientCert_SubjectName().isEmpty());
}

TEST(ServerUserRecord, LastActivityIsTheLocalTimeOfTheLastMessage)
{
    TWireSpy wire;
    TServerUserList list(&wire);
    TRudeSocket s;
    TUserRecord *u = list.AddUser(&s, QStringLiteral("u"), QStringLiteral("pw"), lmCredentials);
    const TDateTime oneMs = 1.0 / 86400000.0;
    const TDateTime before = Now();
    u->ResetIdle();
    const TDateTime after = Now();
    // Local time as Now() tells it, to the millisecond (a time zone's hours off would show).
    EXPECT_GE(u->LastActivity(), before - oneMs);
    EXPECT_LE(u->LastActivity(), after + oneMs);
    u->SetLastActivity(45000.5);
    EXPECT_EQ(u->LastActivity(), 45000.5);
    u->ResetIdle();
    EXPECT_GE(u->LastActivity(), before - oneMs);
}

TEST(ServerUserRecord, OpenResultSets)
{
    int dsFreed = 0, sessionFreed = 0;
    {
        TServerUserList list(nullptr);
        TRudeSocket s;
        TUserRecord *u = list.AddClient(&s);

        // Without a database session nothing is stored.
        TTracedDS orphan(&dsFreed);
        TZlibCompressLevel level = 9;
        EXPECT_FALSE(u->StoreQuery(1, &orphan, 5));
        EXPECT_EQ(u->GetStoredQuery(1, level), nullptr);

        u->SetDatabaseSession(new TSession(&sessionFreed));
        auto *atEnd = new TTracedDS(&dsFreed, 0);
        EXPECT_FALSE(u->StoreQuery(7, atEnd, 5));
        delete atEnd;
        EXPECT_EQ(dsFreed, 1);

        auto *first = new TTracedDS(&dsFreed), *second = new TTracedDS(&dsFreed), *third = new TTracedDS(&dsFreed);
        EXPECT_TRUE(u->StoreQuery(7, first, 4));
        EXPECT_TRUE(u->StoreQuery(7, second, 6));
        EXPECT_TRUE(u->StoreQuery(8, third, 2));
        EXPECT_EQ(u->QueryCount(), 3);
        EXPECT_EQ(u->GetStoredQuery(7, level), first);
        EXPECT_EQ(level, 4);
        level = 9;
        EXPECT_EQ(u->GetStoredQuery(99, level), nullptr);
        EXPECT_EQ(level, 9);

        u->CloseQuery(7);
        EXPECT_EQ(dsFreed, 2);
        EXPECT_EQ(u->GetStoredQuery(7, level), second);
        u->CloseQuery(second);
        EXPECT_EQ(dsFreed, 3);
        u->CloseQuery(123); // absent: nothing
        EXPECT_EQ(u->QueryCount(), 1);
        // The last one and the session go with the record.
    }
    EXPECT_EQ(dsFreed, 5); // including the orphan on the stack
    EXPECT_EQ(sessionFreed, 1);
}

// A close that came with the next request: a row source lets go of its source at once and goes
// itself when the record frees its closed result sets (or with the record); anything else goes at
// once. A close of rows closed already or never stored changes nothing.
TEST(ServerUserRecord, ClosedRowSourcesMayGoAfterTheNextRequest)
{
    int freed = 0, released = 0, sessionFreed = 0;
    {
        TServerUserList list(nullptr);
        TRudeSocket s;
        TUserRecord *u = list.AddClient(&s);
        u->SetDatabaseSession(new TSession(&sessionFreed));
        ASSERT_TRUE(u->StoreQuery(1, new TTracedSource(&freed, &released, true), 0));
        ASSERT_TRUE(u->StoreQuery(2, new TTracedDS(&freed), 0));
        ASSERT_TRUE(u->StoreQuery(3, new TTracedSource(&freed, &released, false), 0));
        ASSERT_TRUE(u->StoreQuery(4, new TTracedSource(&freed, &released, true), 0));
        ASSERT_TRUE(u->StoreQuery(5, new TTracedSource(&freed, &released, true), 0));
        TZlibCompressLevel level = 0;
        const struct
        {
            const char *Name;
            std::int32_t Id;
            bool FreeLater;
            int Released, Freed, Left;
        } steps[] = {
            {"row source, later", 1, true, 1, 0, 4},
            {"plain dataset, later", 2, true, 1, 1, 3},
            {"row source holding nothing, later", 3, true, 2, 2, 2},
            {"closed already", 1, true, 2, 2, 2},
            {"never stored", 99, true, 2, 2, 2},
            {"row source, at once", 5, false, 2, 3, 1},
        };
        for (const auto &st : steps) {
            SCOPED_TRACE(st.Name);
            u->CloseQuery(st.Id, st.FreeLater);
            EXPECT_EQ(released, st.Released);
            EXPECT_EQ(freed, st.Freed);
            EXPECT_EQ(u->QueryCount(), st.Left);
            EXPECT_EQ(u->GetStoredQuery(st.Id, level), nullptr);
        }
        u->FreeClosedQueries();
        EXPECT_EQ(freed, 4);
        u->FreeClosedQueries();
        EXPECT_EQ(freed, 4);
        u->CloseQuery(4, true);
        EXPECT_EQ(released, 3);
        EXPECT_EQ(freed, 4);
        EXPECT_EQ(u->QueryCount(), 0);
    }
    EXPECT_EQ(freed, 5); // the one left closed goes with the record
    EXPECT_EQ(sessionFreed, 1);
}
