#pragma once
// What the main-window benches run against: zephro-server with the demo data and the named module
// archives over TLS on loopback, the program's folders in a temporary directory, and the data
// module's main wire logged in as the bench's user.
#include "fixtures/EventPump.h"
#include "fixtures/ZephroServerFixture.h"
#include "program/startup/DmZephro.h"
#include "program/startup/ZephroEnvironment.h"
#include "program/startup/ZephroMain.h"
#include "program/startup/uDef.h"

#include "package/messaging/RudeIONativeClientWire.h"
#include "platform/CodePage.h"
#include "platform/StringList.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <initializer_list>
#include <memory>

struct TMainWindowBenchWire
{
    std::unique_ptr<TZephroServerFixture> Server;
    std::unique_ptr<TdmZephro> Dm;
    QTemporaryDir Dir;
    TZephroServerFixture::TOptions Options;

    // Empty when the server runs with the libraries and the wire is logged in; else what failed.
    QString Start(std::initializer_list<const char *> Libs)
    {
        Options.Login = QStringLiteral("mereni");
        Options.Demo = true;
        Options.FileStore = false;
        Options.ClientVersion = QStringLiteral("2025.1.3");
        Server = std::make_unique<TZephroServerFixture>(Options);
        if (!Server->Ok())
            return QStringLiteral("server did not start: ") + Server->Error();
        for (const char *Lib : Libs)
            if (!Server->AddModule(QString::fromLatin1(Lib) + QStringLiteral(".so"),
                                   QStringLiteral(ZP_BENCH_BINARY_DIR "/modules/") + QString::fromLatin1(Lib) +
                                       QStringLiteral(".so.zip"),
                                   Options.Login))
                return Server->Error();
        ListDebugLog = new TStringList();
        ListTamsoLog = new TStringList();
        ListErrorLog = new TStringList();
        DiskDirLib = Dir.filePath(QStringLiteral("Lib"));
        DiskDirUpdate = Dir.filePath(QStringLiteral("Update"));
        DiskDirTemp = Dir.filePath(QStringLiteral("Temp"));
        for (const QString &D : {DiskDirLib, DiskDirUpdate, DiskDirTemp}) {
            QDir().mkpath(D);
            QFile::setPermissions(D, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        Dm = std::make_unique<TdmZephro>(nullptr);
        Dm->RecreateClientWire();
        TRudeIONativeClientWire *Wire = Dm->ClientWire();
        Wire->SetAddress(Server->Address());
        Wire->SetPort(Server->Port());
        Wire->SetUseSSL(true);
        Wire->ClientSocket()->SetSSLCAFile(Server->CaCert().toLocal8Bit());
        Wire->SetUserName(ToAnsi(Options.Login));
        Wire->SetPassword(ToAnsi(Options.Password));
        Wire->SetActive(true);
        if (!PumpUntil([&] { return Wire->Authenticated(); }))
            return QStringLiteral("no login");
        TamsoDBConnect = true;
        return QString();
    }
};

// A main-window bench program: offscreen, the benches run, then the server process of Wire()'s
// bench stops (its window and wire stay: they outlive the runs).
template <class GetWire>
int RunMainWindowBenches(int argc, char **argv, GetWire &&Wire)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("ZP_TEST_BINARY_DIR"))
        qputenv("ZP_TEST_BINARY_DIR", ZP_BENCH_BINARY_DIR);
    QApplication App(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (TMainWindowBenchWire &W = Wire(); W.Server)
        W.Server->Terminate();
    return 0;
}
