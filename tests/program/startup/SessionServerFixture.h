#pragma once
// zephro-server for the session tests: it announces the program's version (2025.1.3) as the
// newest client version, and a deployment names it as the development instance's only host, with
// its test CA as the authority of the TLS connections.
#include "fixtures/ZephroServerFixture.h"
#include "program/startup/ZephroDeployment.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class TSessionServerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TZephroServerFixture::TOptions O;
        O.ClientVersion = ClientVersion;
        O.Demo = Demo;
        O.ExtraServeArgs = ServeArgs;
        Server = std::make_unique<TZephroServerFixture>(O);
        ASSERT_TRUE(Server->Ok()) << Server->Error().toStdString();
        const QString File = Dir.filePath(QStringLiteral("zephro-deployment.ini"));
        QFile F(File);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(QStringLiteral("[servers]\ndevelopment = 127.0.0.1\n[ports]\ndevelopment = %1\n[tls]\nca-file = %2\n")
                    .arg(Server->Port())
                    .arg(Server->CaCert())
                    .toUtf8());
        F.close();
        Deployment = TZephroDeployment::LoadFromFile(File);
    }

    // The newest program version the server announces.
    QString ClientVersion = QStringLiteral("2025.1.3");
    // The demo data (init --demo).
    bool Demo = false;
    // More options of the server's serve command.
    QStringList ServeArgs;
    QTemporaryDir Dir;
    std::unique_ptr<TZephroServerFixture> Server;
    TZephroDeployment Deployment;
};
