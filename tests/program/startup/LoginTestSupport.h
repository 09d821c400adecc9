#pragma once
// Shared by the tests of the main block and the login and reconnect dialogs: the session's
// globals put back after a test, a switch file of the owner's only, the modal dialogs answered in
// place of the user, and a port nothing listens on.
#include "StartupTestSupport.h"
#include "fixtures/LoopbackListener.h"
#include "program/startup/DmZephro.h"
#include "program/startup/Network.h"
#include "program/startup/SelectedDatabase.h"
#include "program/startup/ZephroHost.h"
#include "program/startup/ZephroMain.h"
#include "program/startup/dlgLogin.h"
#include "program/startup/dlgTamsoLogin.h"
#include "program/startup/uZephro.h"

#include "package/controls/ZpMemo.h"

#include "platform/Forms.h"

#include <QFile>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// The session's globals put back after a test (with the shell's own).
struct TLoginGuard
{
    TShellGlobalsGuard Shell;
    std::int32_t TimeOut = LoginTimeOutSec;
    ~TLoginGuard()
    {
        gSelectedDatabase.Deployment = nullptr;
        ClientIsLogged = false;
        ClientIsDisconnect = false;
        TamsoDBConnect = false;
        AutoStart = false;
        WaitAtMessage = true;
        isLoggedAndVerified = false;
        StartZephroError = false;
        ZephroLoginProgress = true;
        spousteniAplikace = true;
        bKerberosOK = bOAuth2OK = false;
        SelectedTamsoAddress.clear();
        SelectedTamsoPort = 0;
        LoginTimeOutSec = TimeOut;
        SetModalLoopHook(nullptr);
    }
};

// Each modal form, as it starts its loop, goes to the test's handler (which answers it).
class TModalForms
{
public:
    explicit TModalForms(std::function<void(TCustomForm *)> Handler) : FHandler(std::move(Handler))
    {
        SetModalLoopHook([this](TCustomForm *Form) {
            Seen.push_back(Form->Name());
            FHandler(Form);
        });
    }
    ~TModalForms() { SetModalLoopHook(nullptr); }
    TModalForms(const TModalForms &) = delete;
    TModalForms &operator=(const TModalForms &) = delete;

    // The names of the forms shown modal, in order.
    QStringList Seen;

private:
    std::function<void(TCustomForm *)> FHandler;
};

// A form made and freed as the program makes and frees it (its creation and destruction steps).
struct TFormFree
{
    template <class T>
    void operator()(T *Form) const
    {
        Form->BeforeDestruction();
        delete Form;
    }
};
template <class T>
using TFormPtr = std::unique_ptr<T, TFormFree>;
template <class T>
TFormPtr<T> MakeForm()
{
    auto *Form = new T(nullptr);
    Form->AfterConstruction();
    return TFormPtr<T>(Form);
}

// A file of switches that only its owner may read.
inline QString SwitchFile(const QString &Folder, const QString &Line)
{
    const QString Name = Folder + QStringLiteral("/switches.txt");
    QFile F(Name);
    if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    F.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    F.write(Line.toUtf8() + "\n");
    return Name;
}

// The reconnect dialog's log, one entry a line.
inline QStringList LogOf(TDialogTamsoLogin &D)
{
    return D.ZpMemoLog->Text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

