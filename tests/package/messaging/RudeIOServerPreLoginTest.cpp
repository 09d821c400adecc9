// The list of connections before their login: which one makes room when a limit is reached, the
// trial connections' messages, and the deadline. Connections are socket pairs of this process;
// a shut one reads its end on the other side.
#include "package/messaging/RudeIOServerPreLogin.h"
#include "package/messaging/RudeIOSocket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace {

struct TPreLoginPeer
{
    std::unique_ptr<TRudeSocket> Server;
    int Client = -1;
    ~TPreLoginPeer()
    {
        if (Client >= 0)
            ::close(Client);
    }
    // The server side was shut: the client reads the end at once.
    bool Shut() const
    {
        char B;
        return ::recv(Client, &B, 1, MSG_DONTWAIT) == 0;
    }
};

std::unique_ptr<TPreLoginPeer> PreLoginPeer()
{
    int Fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, Fds) != 0)
        return nullptr;
    auto P = std::make_unique<TPreLoginPeer>();
    P->Server = std::make_unique<TRudeSocket>(Fds[0], sockaddr_in{}, true);
    P->Client = Fds[1];
    return P;
}

std::uint32_t Ip(const char *Text)
{
    return ::inet_addr(Text);
}

TEST(RudePreLoginList, TheOldestIdleOfTheCrowdMakesRoom)
{
    TRudePreLoginList L;
    L.SetLimits({4, 2, std::chrono::milliseconds(0)});
    std::vector<QString> Shut;
    L.OnShut = [&](const QString &Address, const QString &) { Shut.push_back(Address); };
    std::vector<std::unique_ptr<TPreLoginPeer>> P;
    for (int I = 0; I < 6; ++I)
        P.push_back(PreLoginPeer());
    // Two from .2: a third from there closes the oldest of them.
    ASSERT_TRUE(L.Admit(P[0]->Server.get(), Ip("127.0.0.2")));
    ASSERT_TRUE(L.Admit(P[1]->Server.get(), Ip("127.0.0.2")));
    ASSERT_TRUE(L.Admit(P[2]->Server.get(), Ip("127.0.0.2")));
    EXPECT_TRUE(P[0]->Shut());
    EXPECT_FALSE(P[1]->Shut());
    EXPECT_EQ(Shut, std::vector<QString>{QStringLiteral("127.0.0.2")});
    // The total: a lone client elsewhere is not the one to go, the crowd's oldest is; a busy one
    // (in the middle of its login) never is.
    ASSERT_TRUE(L.Admit(P[3]->Server.get(), Ip("127.0.0.3")));
    ASSERT_TRUE(L.Admit(P[4]->Server.get(), Ip("127.0.0.4")));
    EXPECT_EQ(L.Count(), 4);
    L.SetBusy(P[1]->Server.get(), true);
    ASSERT_TRUE(L.Admit(P[5]->Server.get(), Ip("127.0.0.5")));
    EXPECT_TRUE(P[2]->Shut());
    EXPECT_FALSE(P[1]->Shut());
    EXPECT_FALSE(P[3]->Shut());
    EXPECT_FALSE(P[4]->Shut());
    // Everyone busy: the newcomer is refused, nobody is shut.
    for (int I : {1, 3, 4, 5})
        L.SetBusy(P[size_t(I)]->Server.get(), true);
    auto Late = PreLoginPeer();
    EXPECT_FALSE(L.Admit(Late->Server.get(), Ip("127.0.0.6")));
    EXPECT_EQ(L.Count(), 4);
    // A login ends a connection's place; an ended one leaves too.
    L.LoggedIn(P[1]->Server.get());
    L.Ended(P[3]->Server.get());
    EXPECT_EQ(L.Count(), 2);
}

TEST(RudePreLoginList, ATrialConnectionStaysCountedForItsFewMessages)
{
    TRudePreLoginList L;
    auto P = PreLoginPeer();
    ASSERT_TRUE(L.Admit(P->Server.get(), Ip("127.0.0.2")));
    L.KeepAsTrial(P->Server.get(), 3);
    L.LoggedIn(P->Server.get());
    EXPECT_TRUE(L.Contains(P->Server.get()));
    EXPECT_TRUE(L.Request(P->Server.get()));
    EXPECT_TRUE(L.Request(P->Server.get()));
    EXPECT_FALSE(L.Request(P->Server.get())) << "the third is its last";
    // A logged-in connection is not listed and has no such limit.
    auto Q = PreLoginPeer();
    ASSERT_TRUE(L.Admit(Q->Server.get(), Ip("127.0.0.2")));
    L.LoggedIn(Q->Server.get());
    EXPECT_FALSE(L.Contains(Q->Server.get()));
    for (int I = 0; I < 10; ++I)
        EXPECT_TRUE(L.Request(Q->Server.get()));
}

TEST(RudePreLoginList, TheDeadlineShutsWhatHasNotLoggedIn)
{
    TRudePreLoginList L;
    L.SetLimits({0, 0, std::chrono::milliseconds(1000)});
    auto P = PreLoginPeer(), Q = PreLoginPeer();
    ASSERT_TRUE(L.Admit(P->Server.get(), Ip("127.0.0.2")));
    ASSERT_TRUE(L.Admit(Q->Server.get(), Ip("127.0.0.2")));
    L.LoggedIn(Q->Server.get());
    const auto Now = TRudePreLoginList::TClock::now();
    EXPECT_EQ(L.ShutOverdue(Now), 0);
    EXPECT_EQ(L.ShutOverdue(Now + std::chrono::milliseconds(1000)), 1);
    EXPECT_TRUE(P->Shut());
    EXPECT_FALSE(Q->Shut());
    EXPECT_EQ(L.Count(), 0);
}

} // namespace
