#pragma once
// The main window as the tests make it: the pinned font and a fresh core, the three logs of the
// run, and a window that keeps the messages posted to it (they run when the test pumps them).
#include "package/visual/VisualTestCore.h"

#include "fixtures/SqliteTestDb.h"

#include "MainWireLogin.h"

#include "package/tabs/ZpTaskBar.h"
#include "package/visual/ZpPanel.h"
#include "program/mainwindow/FormMainZephro.h"
#include "program/startup/ZephroMain.h"
#include "program/startup/uDef.h"
#include "program/startup/uZephro.h"

#include "platform/Application.h"
#include "platform/StringList.h"

#include <QCoreApplication>

#include <algorithm>
#include <memory>
#include <vector>

// A main window that records the messages that reach it before handling them.
class TRecordingMainWindow : public TFormMainZephro
{
public:
    std::vector<TMessage> Seen;
    // Messages recorded but not handled (the shutdown cascade would end the test's application).
    std::vector<UINT> Swallow;

protected:
    void Dispatch(TMessage &Message) override
    {
        Seen.push_back(Message);
        if (std::find(Swallow.begin(), Swallow.end(), Message.Msg) == Swallow.end())
            TFormMainZephro::Dispatch(Message);
    }
};

// A module with a frame on the window's module area and a tab, that lists what the window tells
// it: "DBError", "DBReconnect", "DBDisconnect", a message's id, "data <id>".
struct TCountingModule
{
    TCountingModule(TFormMainZephro &W, const QString &Lib)
    {
        Rec.Lib = Lib;
        Rec.Ver = QStringLiteral("1.2.3");
        Rec.Frame = new TZpFrame(W.PanelDock, nullptr);
        Rec.Frame->SetFormMain(&W);
        Rec.Frame->OnDBError = [this](TObject *) { Events << QStringLiteral("DBError"); };
        Rec.Frame->OnDBReconnect = [this](TObject *) { Events << QStringLiteral("DBReconnect"); };
        Rec.Frame->OnDBDisconnect = [this](TObject *) { Events << QStringLiteral("DBDisconnect"); };
        Rec.Frame->OnMessage = [this](TObject *, int Id, const QString &) { Events << QString::number(Id); };
        Rec.Frame->OnMessageData = [this](TObject *, int Id, TObject *) { Events << QStringLiteral("data %1").arg(Id); };
        W.ListModule.push_back(&Rec);
        W.CoolTabsDoc->Tabs()->Add(Lib)->SetDataObject(&Rec);
        W.CoolTabsDoc->SetSelTabIndexWithNoEvent(0);
    }
    TRecLMB Rec;
    QStringList Events;
};

// The logs and the window for one test; everything global is put back at the end.
class TMainWindowScope
{
public:
    TMainWindowScope()
    {
        VisualTest::PinFontAndFreshCore();
        ListDebugLog = new TStringList();
        ListTamsoLog = new TStringList();
        ListErrorLog = new TStringList();
        sTimeLogFormat = QStringLiteral("dd.mm.yyyy hh:nn:ss.zzz");
        Window = std::make_unique<TRecordingMainWindow>();
        Window->loginAplikace = false;
    }
    ~TMainWindowScope()
    {
        Window.reset();
        delete ListDebugLog;
        delete ListTamsoLog;
        delete ListErrorLog;
        ListDebugLog = ListTamsoLog = ListErrorLog = nullptr;
        tamsodbError = false;
        bReconnectResult = 0;
        FDoKilling = false;
        ukoncovaniAplikace = false;
        Lock = false;
        LockExit = false;
        LOGTOFILE = false;
        EXDEBUGING = false;
        LogFileName.clear();
    }
    TMainWindowScope(const TMainWindowScope &) = delete;
    TMainWindowScope &operator=(const TMainWindowScope &) = delete;

    // Runs the posted messages.
    static void Pump()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    QStringList Debug() const { return ListDebugLog->ToStringList(); }
    QStringList Errors() const { return ListErrorLog->ToStringList(); }

    std::unique_ptr<TRecordingMainWindow> Window;
};

// A verified login of the server fixture's user on a fresh main wire of Dm, through Port (the
// server's own or a relay's); false when it did not come.
inline bool LogInToServer(TdmZephro &Dm, const TZephroServerFixture &Server, quint16 Port)
{
    return LogInMainWire(Dm, Server, Port);
}

// The demo modules (exLogin, exDemoGrid, exDemoForm, exDlgModInfo) from the build on the server, granted to its
// user with the demo queries; the server's error when one of them could not be added.
inline QString AddDemoModules(TZephroServerFixture &Server)
{
    const QString Grant = ExecSql(Server.DatabasePath(),
                                  QStringLiteral("INSERT OR IGNORE INTO query_grants (query_name, user_id) SELECT q, id FROM "
                                                 "users, (SELECT 'Demo_Seznam' AS q UNION SELECT 'Demo_Osoba') WHERE "
                                                 "login = '%1'")
                                      .arg(Server.Options().Login));
    if (!Grant.isEmpty())
        return Grant;
    for (const char *Lib : {"exLogin", "exDemoGrid", "exDemoForm", "exDlgModInfo"})
        if (!Server.AddModule(QString::fromLatin1(Lib) + QStringLiteral(".so"),
                              TZephroServerFixture::BuiltModuleArchive(QString::fromLatin1(Lib) + QStringLiteral(".so")),
                              Server.Options().Login))
            return Server.Error();
    return QString();
}
