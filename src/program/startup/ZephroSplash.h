#pragma once
// The program's stand-in for its main window until the main window and module host comes: the
// small login splash ("Zephro - Login", 550 x 200) that the main block shows during the login.
// After a verified login it asks the server for the password hash (1030), sends the start-up's
// 1025 and 1027, writes "zephro: logged in as <login> on <address>:<port>" to standard error and
// has no message loop of its own, so the main block shuts down at once. It is the application's
// main form and the installed host for its lifetime; it gives query data modules the main wire.
#include "package/visual/ZpForm.h"
#include "program/startup/ZephroHost.h"

#include <QString>
#include <QStringList>

class TZpLabel;

class TZephroSplash : public TZpForm, public IZephroHost
{
    ZP_CLASSNAME(TZephroSplash)
public:
    explicit TZephroSplash(TComponent *AOwner = nullptr);
    ~TZephroSplash() override;

    HWND MainFormHandle() const override;
    bool MainFormAlive() const override { return FAlive; }
    void AddErrorLog(const QString &Text) override;
    void AddDebugLog(const QString &Text) override;
    QString GetZephroVer() override { return QString(); }
    void SaveLogToFile(const QString &) override {}

    void GOCreate() override;
    void ShowLoginSplash() override;
    void SetTamsoServerInfo(const QString &Info) override { TamsoServerInfo = Info; }
    void GOShow() override;
    void ShowMainWindow() override;
    void SetSizeAndPosition() override {}
    void SetAutomaticLogon() override;
    void Start() override {}
    void Start2() override;
    void RunMessageLoop() override {}
    void FreeMainWindow() override;
    void GetHash(const QByteArray &Password) override;
    void cmdAppSetIcon(const QString &) override {}
    void SetModuleColor(std::int32_t) override {}
    void InitEventCountDown() override {}
    TOAuthClient *OAuthClient() override { return FOAuthClient; }

    TZpLabel *LabelInfo = nullptr;
    QString TamsoServerInfo;
    // Where the logged-in line and the error log's entries ("zephro: error: ...") go (standard
    // error; a test reads them here too).
    QStringList Output;

protected:
    void Dispatch(TMessage &Message) override;

private:
    bool FAlive = true;
    HWND FPreviousMainForm = 0;
    IZephroHost *FPreviousHost = nullptr;
    // Made with the window for the whole run; freed with it (owned component).
    TOAuthClient *FOAuthClient = nullptr;
};
