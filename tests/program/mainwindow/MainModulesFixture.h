#pragma once
// The main window with the demo and test module libraries against zephro-server: what the
// module tests share.
#include "DemoModulesFixture.h"
#include "TcpRelay.h"

#include "fixtures/EventPump.h"
#include "fixtures/MsgBoxResponder.h"
#include "fixtures/SqliteTestDb.h"
#include "program/startup/LoginTestSupport.h"
#include "program/startup/SessionServerFixture.h"

#include "package/messaging/RudeIONativeClientWire.h"
#include "package/tabs/ZpCoolPages.h"
#include "package/tabs/ZpCoolTabs.h"
#include "package/tabs/ZpTaskBar.h"
#include "program/startup/DmZephro.h"
#include "program/startup/dm.h"
#include "program/startup/FormDownLoader.h"
#include "program/startup/SelectedDatabase.h"
#include "program/startup/dm.h"
#include "program/startup/SettingsStore.h"
#include "program/startup/ZephroEnvironment.h"
#include "program/startup/uDef.h"
#include "program/startup/uTamso.h"
#include "program/startup/ZephroMain.h"

#include "package/controls/ZpCheckBox.h"
#include "package/controls/ZpComboBox.h"
#include "package/controls/ZpDateTimePicker.h"
#include "package/controls/ZpEdit.h"
#include "package/controls/ZpMemo.h"
#include "package/tabs/ZpScrollBox.h"
#include "package/controls/ZpRadioGroup.h"
#include "package/export/ExportTestSupport.h"
#include "package/grid/CoolColumn.h"
#include "package/grid/CoolTitle.h"
#include "package/grid/GridFilterBase.h"
#include "package/grid/MemoryDBGrid.h"
#include "package/grid/SMDBGrid.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "package/controls/ZpImBtn.h"
#include "package/visual/ZpLabeledEditControl.h"
#include "package/dataset/ZpDataset.h"
#include "package/controls/ZpLabel.h"
#include "package/controls/ZpProgressBar.h"
#include "platform/CodePage.h"
#include "platform/Threads.h"
#include "platform/VirtualKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <set>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include <dlfcn.h>
#include <sys/stat.h>
#include <link.h>

namespace {

// Where a loaded library's image lies, so that a test can tell, after the library is unloaded,
// whether a text still points there (without reading it: the memory may be gone).
struct TLibraryImage
{
    quintptr From = 0, To = 0;
    bool Holds(const QString &S) const
    {
        const auto P = quintptr(S.constData());
        return !S.isEmpty() && P >= From && P < To;
    }
};

inline TLibraryImage LibraryImage(const QString &Path)
{
    struct TFind
    {
        QByteArray Path;
        TLibraryImage Image;
    } Find{QFile::encodeName(Path), {}};
    dl_iterate_phdr(
        [](dl_phdr_info *Info, size_t, void *Data) {
            auto *F = static_cast<TFind *>(Data);
            if (!Info->dlpi_name || F->Path != Info->dlpi_name)
                return 0;
            for (int i = 0; i < Info->dlpi_phnum; ++i) {
                const ElfW(Phdr) &P = Info->dlpi_phdr[i];
                if (P.p_type != PT_LOAD)
                    continue;
                const quintptr From = Info->dlpi_addr + P.p_vaddr, To = From + P.p_memsz;
                F->Image.From = F->Image.From ? std::min(F->Image.From, From) : From;
                F->Image.To = std::max(F->Image.To, To);
            }
            return 1;
        },
        &Find);
    return Find.Image;
}

inline QString Archive(const QString &Lib)
{
    return QStringLiteral(ZP_MODULES_DIR "/") + Lib + QStringLiteral(".so.zip");
}

class MainModules : public TDemoModulesFixture
{
protected:
    // The test libraries come with each test; the demo ones when a test names them.
    MainModules() : TDemoModulesFixture(false) {}
    void SetUp() override
    {
        TDemoModulesFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(ExecSql(Server->DatabasePath(),
                          QStringLiteral("INSERT INTO query_grants (query_name, user_id) SELECT q, id FROM users, "
                                         "(SELECT 'Demo_Seznam' AS q UNION SELECT 'Demo_Osoba' UNION SELECT 'Demo_Obory') WHERE login = 'novak'")),
                  QString());
    }
    // The main wire goes through a relay, which the download test paces.
    quint16 LoginPort() override
    {
        Relay = std::make_unique<TTcpRelay>(Server->Port());
        Deployment.PortDevelopment = Relay->Port();
        return Relay->Port();
    }
    void TearDown() override
    {
        W().MenuRecords.clear();
        Scope.Window.reset();
        PARAMNOMODULUPDATE = false;
        VERSING = false;
        TERM = false;
        TDemoModulesFixture::TearDown();
    }
    void LogIn() { ASSERT_TRUE(LogInToServer(Dm, *Server, Relay->Port())); }
    TFormMainZephro &W() { return *Scope.Window; }
    // The server gets a library's archive when a test first names it (the user may run all but
    // exTestNoGrant; exTestRestricted is restricted for "maintenance").
    void EnsureModule(const QString &Lib)
    {
        if (Added.contains(Lib))
            return;
        Added << Lib;
        const QString Grant = Lib == QLatin1String("exTestNoGrant") ? QString() : Server->Options().Login;
        const QString Note = Lib == QLatin1String("exTestRestricted") ? QStringLiteral("maintenance") : QString();
        ASSERT_TRUE(Server->AddModule(Lib + QStringLiteral(".so"), Archive(Lib), Grant, Note))
            << Server->Error().toStdString();
    }
    // A menu record of the library, as the module menu makes it.
    TRecTMI *Menu(const QString &Lib, int UniLoad = 3, const QString &Text = QString())
    {
        EnsureModule(Lib);
        return MenuRecord(W(), Lib, UniLoad, Text);
    }
    // The demo form opened from its menu record, with its named fields (null where one is missing).
    struct TDemoForm
    {
        TRecLMB *F = nullptr;
        TZpEdit *Surname = nullptr, *Name = nullptr;
        TZpDateTimePicker *Born = nullptr;
        TZpMemo *Note = nullptr;
    };
    TDemoForm OpenDemoForm()
    {
        TRecTMI *Rec = Menu(QStringLiteral("exDemoForm"));
        TDemoForm D;
        D.F = W().LoadDLLFrame(Rec->WinFileName, Rec, false, true, nullptr);
        if (!D.F)
            return D;
        D.Surname = dynamic_cast<TZpEdit *>(GetControlByName(D.F->Frame, QStringLiteral("EditPrijmeni")));
        D.Name = dynamic_cast<TZpEdit *>(GetControlByName(D.F->Frame, QStringLiteral("EditJmeno")));
        D.Born = dynamic_cast<TZpDateTimePicker *>(GetControlByName(D.F->Frame, QStringLiteral("DateNarozen")));
        D.Note = dynamic_cast<TZpMemo *>(GetControlByName(D.F->Frame, QStringLiteral("MemoPoznamka")));
        return D;
    }
    // The lines the modules wrote (not the dispatcher's lines about their commands).
    QStringList ModuleLines() const
    {
        QStringList Lines;
        for (const QString &L : Scope.Debug())
            if (!L.contains(QLatin1String("FCEcmd")))
                Lines << L;
        return Lines;
    }
    bool DebugHas(const QString &Text) const { return DebugCount(Text) > 0; }
    int DebugCount(const QString &Text) const
    {
        int N = 0;
        for (const QString &L : ModuleLines())
            N += L.contains(Text) ? 1 : 0;
        return N;
    }
    QString Delivered(const QString &Lib) const { return QDir(DiskDirLib).filePath(Lib + QStringLiteral(".so")); }

    TMainWindowScope Scope;
    QStringList Added;
    std::unique_ptr<TTcpRelay> Relay;
};

} // namespace
