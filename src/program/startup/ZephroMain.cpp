#include "program/startup/ZephroMain.h"

#include "program/startup/AccountIdentity.h"
#include "program/startup/DmZephro.h"
#include "program/startup/Network.h"
#include "program/startup/SelectedDatabase.h"
#include "program/startup/ShellMessages.h"
#include "program/startup/ZephroDeployment.h"
#include "program/startup/ZephroEnvironment.h"
#include "program/startup/ZephroHost.h"
#include "program/startup/ZephroIconStrips.h"
#include "program/startup/ZephroLink.h"
#include "program/startup/ZpFormWaitForTermination.h"
#include "program/startup/uDef.h"
#include "program/startup/uZephro.h"
#include "program/startup/uZephroVer.h"
#include "program/startup/MessagePump.h"
#include "program/browser/uBrowserHttps.h"

#include "package/controls/ZpButtonEdit.h"
#include "package/messaging/RudeIONativeClientWire.h"
#include "package/controls/ZpCheckBox.h"
#include "package/controls/ZpEdit.h"
#include "package/controls/ZpLabel.h"
#include "package/foundation/ZpTimer.h"
#include "package/lists/ZpDialogPartsFactory.h"
#include "package/visual/ZpHint.h"
#include "platform/Application.h"
#include "platform/Forms.h"
#include "platform/StringList.h"
#include "platform/Threads.h"

#include <QGuiApplication>
#include <QIcon>

#include <memory>
#include <utility>

TLoginType LoginType = ltNormal;
std::uint32_t GDIPToken = 0;
bool isLoggedAndVerified = false;
TStringList *ListDebugLog = nullptr;
TStringList *ListTamsoLog = nullptr;
TStringList *ListErrorLog = nullptr;

namespace {

// How far the start-up got: the shutdown runs the steps that fit.
enum TReached { rNothing, rSplash, rLoginDialog };

// Shutdown steps 7 to 13: the wait for the probes' threads and the process's own clean-up.
void ShutdownFromWait()
{
    FreeAppVerThread();
    std::unique_ptr<TZpFormWaitForTermination> Wait(new TZpFormWaitForTermination(nullptr));
    Wait->AfterConstruction();
    if (ThreadCount.load() > 0) {
        Wait->Show();
        Wait->TimerAnim->SetEnabled(true);
        WaitWhile([] { return ThreadCount.load() > 0; });
        Wait->TimerAnim->SetEnabled(false);
        Wait->Hide();
    }
    Wait->BeforeDestruction();
    Wait.reset();
    // The other instances take the link hand-over over; this one no longer listens. An instance
    // that never took part leaves them alone.
    CloseZephroMapFile();
    StopZephroMessageListener();
    if (ZephroLinkTakesPart())
        ReRegisterZephro();
    DeleteTemps();
    ReleaseTempFolder();
    CleanupBeforeExit();
}

void FreeDialogLogin()
{
    if (TDialogLogin *D = std::exchange(DialogLogin, nullptr)) {
        D->BeforeDestruction();
        delete D;
    }
}

// Shutdown steps 1 to 13, after the login dialog was made.
void Shutdown(IZephroHost &Host)
{
    CloseZephroMapFile();
    Host.FreeMainWindow();
    FreeDialogLogin();
    ZpFinal();
    delete dmZephro;
    dmZephro = nullptr;
    delete ListDebugLog;
    ListDebugLog = nullptr;
    delete ListErrorLog;
    ListErrorLog = nullptr;
    delete ListTamsoLog;
    ListTamsoLog = nullptr;
    ShutdownFromWait();
}

// Step 17: automatic logon is offered on a computer of the institution's domain, unless it is
// switched off or a user name was given. An unknown domain on either side never matches.
bool AutomaticLogonOffered()
{
    const QString Domain = GetDomain();
    const QString Institution = gSelectedDatabase.DeploymentInUse().Domain;
    return !IsAutoRunDisabled() && !Domain.isEmpty() && Domain == Institution && !LoginUserB && !NOAUTOLOGIN;
}

// The login loop (step 19): true once the server has verified the user, false when the user or
// the search ended the start-up.
bool LoginLoop(IZephroHost &Host)
{
    TDialogLogin &D = *DialogLogin;
    bool FirstPass = true;
    for (;;) {
        Screen->SetCursor(crDefault);
        if (LoginType != ltAuto) {
            // A retry (after an error page) keeps the name the user typed; the switches' name,
            // when they give one, is the one.
            if (FirstPass || LoginUserB || D.EditName->Text().isEmpty())
                D.EditName->SetText(LoginUser);
            FirstPass = false;
            D.EditPassword->SetText(LoginPassword);
            if (!(LoginUserB && LoginPasswordB)) {
                D.SetLoginPanelEnabled(true);
                D.EditNameChange(nullptr);
                D.Hide();
                D.TimerTestNoveVerzePresWeb->SetEnabled(true);
                const int Result = D.ShowModal();
                if (Result == mrCancel || D.bPressExit)
                    return false;
                if (D.bPressOAuth2)
                    LoginType = ltOAuth2;
                D.Show();
                D.SetLoginPanelEnabled(false);
                D.LabelError->SetVisible(false);
            }
        }
        if (LoginType == ltAuto) {
            D.SetActivePage(D.PageSheetLogin);
            D.EditName->SetText(GetUser());
            D.EditPassword->SetText(QStringLiteral("********************"));
            D.Show();
            Application->ProcessMessages();
        }

        Screen->SetCursor(crHourGlass);
        dmZephro->RecreateClientWire();
        D.RecreateClientWires();
        D.Repaint();
        Application->ProcessMessages();

        D.Start();
        Host.SetTamsoServerInfo(gSelectedDatabase.WiresTamsoServerInfo());
        D.Repaint();
        Application->ProcessMessages();
        WaitWhile([] { return WaitAtMessage; });

        // The database-error page only when some server answered: a search that found none has
        // told the user so and ends the start-up.
        if (!AutoStart && !gSelectedDatabase.WiresDBConnection()) {
            D.SetActivePage(D.PageSheetDBError);
            D.Hide();
            Screen->SetCursor(crDefault);
            D.ShowModal();
            if (D.ActivePage() == D.PageSheetDBError) {
                AutoStart = true;
            } else {
                D.Show();
                AutoStart = false;
                continue;
            }
        }

        D.Stop();
        if (AutoStart) {
            FreeDialogLogin();
            return false;
        }
        D.Login(LoginType);
        if (ClientIsLogged && dmZephro->Verified)
            return true;

        // A failed automatic or browser logon falls back to name and password; the password of
        // the command line is forgotten, the name kept. A name the user typed stays as well: the
        // next pass fills the dialog from LoginUser.
        if (LoginType == ltNormal)
            LoginUser = D.EditName->Text();
        LoginType = ltNormal;
        LoginPassword.fill(QChar(0));
        LoginPassword.clear();
        LoginPasswordB = false;
        dmZephro->RecreateClientWire();
        D.RecreateClientWires();
    }
}

// The institution's deployment names the servers and the authorities the program trusts. A file
// that cannot be read is not guessed around: the user learns which file and what is wrong with it
// (the program is mostly started from a menu, where nobody reads its error output).
bool DeploymentReadable()
{
    try {
        (void)gSelectedDatabase.DeploymentInUse();
        return true;
    } catch (const EZephroDeployment &E) {
        // The box in the screen's size and with its picture, as every later one.
        SetupFontAndPPI();
        SetupZephroIconStrips();
        Msg_NasazeniNelzePrecist(E.Message);
        return false;
    }
}

} // namespace

int ZephroMain(const QStringList &Args, IZephroHost &Host, const QString &ProgramFolder)
{
    // Every message box of the run, the module libraries' too, is built of the package's parts.
    const TZpDialogPartsRegistration DialogParts;
    // The graphics session of the original platform has no counterpart; its token is kept.
    GDIPToken = 123456;
    // Boxes without a caption of their own carry the program's name from the first one on (the
    // main window sets the full title once it knows the database).
    Application->SetTitle(ZephroName);
    // Every window carries the program's icon from the first box on, as its title bar and task
    // bar show it (a bad deployment file's box comes before the login dialog, which gives the
    // database's own icon).
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/zephro/artwork/mainicon.svg")));
    GetParamsZephro(Args);
    InitializeZephroVariables();
    ResetZephroLink();
    if (!ProgramFolder.isEmpty())
        xDirMain = ProgramFolder;
    // A link for a running instance is handed to it, and this process ends before any window.
    if (!DEBUGING) {
        if (RegisterZephroMessage()) {
            CleanupBeforeExit();
            return 0;
        }
    } else {
        StartZephroMessageListener();
    }
    DeleteOldZephroFiles();
    CreateSysDirs();
    InitializeOSParametersForApplication();
    if (!DeploymentReadable()) {
        // Nothing of the window is made yet; the link hand-over and the working folder go.
        ShutdownFromWait();
        return 1;
    }
    HttpsCaFile = gSelectedDatabase.DeploymentInUse().TlsCaFile;
    StartAppVerThread();
    cREADONLY = TestReadOnly();

    GuiApplication()->SetHintHidePause(60000);
    GuiApplication()->SetHintPause(100);
    GuiApplication()->SetMainFormOnTaskBar(true);
    InitializeZpHint();
    SetupFontAndPPI();
    SetupZephroIconStrips();

    TReached Reached = rNothing;
    try {
        // The splash: the main window (made by the caller, the application's main form).
        Host.GOCreate();
        Host.ShowLoginSplash();
        Reached = rSplash;
        Screen->SetCursor(crHourGlass);

        if (cREADONLY && !VERSING) {
            // The working folders are the user's own here, not the program's: the box names the
            // folder and why it cannot be written.
            Msg_PracovniSlozkaJenProCteni(DiskDirTemp, WorkFolderProblem(DiskDirTemp));
            Screen->SetCursor(crDefault);
            ShutdownFromWait();
            return 0;
        }
        // Logging to a file ("/n:g") writes every log line into the log folder from the first
        // one on, and a line that cannot be written raises: a folder that takes no file is told
        // here, with its reason, instead of ending the start-up at its first log line.
        if (LOGTOFILE) {
            if (const QString Why = WorkFolderProblem(DiskDirLog); !Why.isEmpty()) {
                Msg_PracovniSlozkaJenProCteni(DiskDirLog, Why);
                Screen->SetCursor(crDefault);
                ShutdownFromWait();
                return 0;
            }
        }

        ListDebugLog = new TStringList();
        ListTamsoLog = new TStringList();
        ListErrorLog = new TStringList();
        ZpErrorCode.clear();
        DeleteTemps();

        AutoStart = false;
        DialogLogin = nullptr;
        dmZephro = nullptr;
        {
            auto *D = new TDialogLogin(nullptr);
            D->AfterConstruction();
            DialogLogin = D;
        }
        Reached = rLoginDialog;
        DialogLogin->SetActivePage(DialogLogin->PageSheetLogin);

        DialogLogin->ZpCheckBoxAutomaticLogon->SetCheckedPlain(AutomaticLogonOffered());
        LoginType = DialogLogin->ZpCheckBoxAutomaticLogon->Checked() ? ltAuto : ltNormal;
        bKerberosOK = false;

        new TdmZephro(nullptr);
        dmZephro->ClientWire()->SetApplicationName(ZephroName2);
        dmZephro->ClientWire()->SetApplicationVersion(ZephroVer);
        // A first pass that asks for name and password shows the dialog modally at once. Shown
        // here too, it would be hidden and shown again: keys typed meanwhile went nowhere while
        // its window was unmapped, and the ones it took were overwritten when the pass fills
        // the boxes. Only a pass without the modal dialog shows it here.
        if (LoginType == ltAuto || (LoginUserB && LoginPasswordB))
            DialogLogin->Show();
        Application->ProcessMessages();

        if (!LoginLoop(Host)) {
            // Ended because no server could be reached: whoever started the program learns it
            // failed (a user's own quit ends with 0).
            const int Code = LastZpErrorCode.Code == aecTamsoNF ? 1 : 0;
            Screen->SetCursor(crDefault);
            Shutdown(Host);
            return Code;
        }

        isLoggedAndVerified = true;
        // The login has used the password: no copy of it stays in the process.
        ForgetLoginSecrets();
        DialogLogin->EditPassword->SetText(QString());
        dmZephro->ClientWire()->SetPassword(QByteArray());
        if (LoginType == ltAuto)
            bKerberosOK = dmZephro->Verified;
        Screen->SetCursor(crDefault);

        Host.GOShow();
        Host.ShowMainWindow();
        Host.SetSizeAndPosition();
        if (DialogLogin->ZpCheckBoxAutomaticLogon->Checked())
            Host.SetAutomaticLogon();
        FreeDialogLogin();
        ZephroLoginProgress = false;
        GuiApplication()->BringToFront();
        Host.Start();
        spousteniAplikace = false;
        Host.Start2();

        if (!StartZephroError)
            Host.RunMessageLoop();
        Shutdown(Host);
        return 0;
    } catch (...) {
        Screen->SetCursor(crDefault);
        try {
            if (Reached == rLoginDialog)
                Shutdown(Host);
            else if (Reached == rSplash)
                ShutdownFromWait();
        } catch (...) {
        }
        throw;
    }
}
