#pragma once
// Shared by the messaging tests: a connected pair of sockets on 127.0.0.1 and a runner for
// python3 as an independent zlib peer.
#include "fixtures/Waiting.h"
#include "package/messaging/RudeIOSocket.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>

// Runs python3 -c Script with Input on stdin; gives stdout, fails the test on a non-zero exit.
// The tests start Debian's python3, which the install script installs: a python3 found first on
// PATH may be a version manager's shim that takes seconds to start on a loaded machine.
inline QByteArray RunPython(const QString &Script, const QByteArray &Input = {})
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), Script});
    if (!p.waitForStarted(10000)) {
        ADD_FAILURE() << "python3 did not start";
        return {};
    }
    p.write(Input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        ADD_FAILURE() << "python3 failed: " << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

// A listening server socket on a free port of 127.0.0.1, a client connected to it and the
// accepted server-side connection.
struct TLoopbackPair
{
    std::unique_ptr<TRudeServerSocket> Listener;
    std::unique_ptr<TRudeClientSocket> Client;
    std::unique_ptr<TRudeSocket> Server;

    TLoopbackPair()
    {
        Listener = std::make_unique<TRudeServerSocket>();
        Listener->SetAddr(QStringLiteral("127.0.0.1"));
        Listener->SetPort(0);
        Listener->Bind();
        Listener->Listen();
        Client = std::make_unique<TRudeClientSocket>();
        Client->SocketInit();
        Client->SetRemoteAddr(QStringLiteral("127.0.0.1"));
        Client->SetRemotePort(Listener->GetPort());
        Client->Connect();
        EXPECT_TRUE(Listener->WaitConnection(zptest::WaitCeilingMs));
        const TSocket h = Listener->Accept();
        Server = std::make_unique<TRudeSocket>(h, Listener->AcceptedAddress(), true);
    }
};
