#pragma once
// A server that takes every connection and never says a word of the protocol, as a server process
// that hangs after its start does (or, asked to, one that goes away while the login waits). With
// certificates it completes the TLS handshake first (the test CA's server certificate), so a
// client gets as far as sending its login and then waits for an answer that never comes. It runs on a thread of its own with its own event loop, so that a
// client blocked on the user-interface thread cannot stall it; the destructor ends and joins it.
#include "fixtures/TestCertificates.h"
#include "fixtures/Waiting.h"

#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>
#include <vector>

class TSilentPeer
{
public:
    // DropAfterMs >= 0: a server that goes away while the client waits for the answer: a
    // connection is closed that many milliseconds after its first bytes (the login) came.
    explicit TSilentPeer(const TTestCertificates &Certs, int DropAfterMs = -1) : FDropAfterMs(DropAfterMs)
    {
        FThread.reset(
            QThread::create([this, Cert = Certs.ServerCert(), Key = Certs.ServerKey()] { Serve(Cert, Key); }));
        FThread->start();
        zptest::WaitUntil([this] { return FPort.load() != 0 || FFailed.load(); });
    }
    ~TSilentPeer()
    {
        FStop = true;
        FThread->wait();
    }
    TSilentPeer(const TSilentPeer &) = delete;
    TSilentPeer &operator=(const TSilentPeer &) = delete;

    bool Ok() const { return FPort.load() != 0; }
    quint16 Port() const { return FPort.load(); }
    // Connections whose TLS handshake has completed.
    int Encrypted() const { return FEncrypted.load(); }
    // Connections closed by the server while the client waited.
    int Dropped() const { return FDropped.load(); }

private:
    void Serve(const QString &CertFile, const QString &KeyFile)
    {
        QFile KeyIn(KeyFile);
        const QList<QSslCertificate> Certs = QSslCertificate::fromPath(CertFile);
        if (Certs.isEmpty() || !KeyIn.open(QIODevice::ReadOnly)) {
            FFailed = true;
            return;
        }
        QSslConfiguration Config = QSslConfiguration::defaultConfiguration();
        Config.setLocalCertificate(Certs.first());
        Config.setPrivateKey(QSslKey(&KeyIn, QSsl::Rsa));
        Config.setPeerVerifyMode(QSslSocket::VerifyNone);
        QSslServer Server;
        Server.setSslConfiguration(Config);
        // Kept open and never read from or written to.
        std::vector<std::unique_ptr<QTcpSocket>> Kept;
        QObject::connect(&Server, &QTcpServer::pendingConnectionAvailable, [&] {
            while (QTcpSocket *S = Server.nextPendingConnection()) {
                S->setParent(nullptr);
                Kept.emplace_back(S);
                ++FEncrypted;
                if (FDropAfterMs >= 0)
                    QObject::connect(S, &QIODevice::readyRead, S, [this, S] {
                        QTimer::singleShot(FDropAfterMs, S, [this, S] {
                            if (S->state() != QAbstractSocket::UnconnectedState) {
                                // Counted first: the client may see the close at once.
                                ++FDropped;
                                S->abort();
                            }
                        });
                    });
            }
        });
        if (!Server.listen(QHostAddress::LocalHost, 0)) {
            FFailed = true;
            return;
        }
        FPort = Server.serverPort();
        QEventLoop Loop;
        QTimer StopCheck;
        QObject::connect(&StopCheck, &QTimer::timeout, [&] {
            if (FStop.load())
                Loop.quit();
        });
        StopCheck.start(10);
        Loop.exec();
        Kept.clear();
    }

    std::unique_ptr<QThread> FThread;
    std::atomic<quint16> FPort{0};
    std::atomic<bool> FFailed{false};
    std::atomic<bool> FStop{false};
    std::atomic<int> FEncrypted{0};
    std::atomic<int> FDropped{0};
    const int FDropAfterMs;
};
