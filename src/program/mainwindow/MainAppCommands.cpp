// The host commands that act on the application as a whole: closing, full screen and zoom, the
// settings dialog and its pages, another instance, the window's picture, the task-bar button, the
// reader ports and the small window services.
#include "program/mainwindow/FormMainZephro.h"

#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpLabel.h"
#include "package/messaging/RudeIONativeClientWire.h"
#include "package/tabs/ZpCoolPages.h"
#include "package/tabs/ZpWinTaskbar.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpImageList.h"
#include "package/visual/ZpPanel.h"
#include "program/startup/DmZephro.h"
#include "program/startup/NetworkAdapters.h"
#include "program/startup/SelectedDatabase.h"
#include "program/startup/SettingsStore.h"
#include "program/startup/ZephroEnvironment.h"
#include "program/startup/ZephroStarter.h"
#include "program/startup/dlgLogin.h"
#include "program/startup/dm.h"
#include "program/startup/uDef.h"
#include "program/startup/uTamso.h"
#include "program/startup/uZephro.h"

#include "platform/CodePage.h"
#include "platform/Folders.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "platform/Icon.h"
#include "platform/SysUtils.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QScreen>

#include <algorithm>
#include <cstdlib>
#include <memory>

// Turns text parameters into actions on the main window, its task-bar button, its dialogs and the
// open modules. Most handlers take Params plus a TRecLMB they leave unused, and some hand the work
// to a hook such as HardClose, RunSetupDialog or RunAboutDialog when one is set. BuildAppCommands
// creates the task-bar object and the zoom label, and the handlers test these pointers before
// using them. LastFormMainState carries the window's placement from the call that enters full
// screen to the one that leaves it. The local address and MAC are answered by messages to the
// frames in ListModule, not by a return value.
TLastFormMainState LastFormMainState;

namespace {

// The shell's settings pages in the order of the settings tree.
const std::array<QString, 8> &ConfigPageNames()
{
    // The position is the key: entry i belongs to ConfigFrameMakers[i], so a page added or moved
    // here needs the same change there. The array is built on the first call and stays until the
    // program ends, which keeps the returned reference valid.
    static const std::array<QString, 8> Names = {
        QStringLiteral("uživatelské nastavení"),
        QStringLiteral("administrace uživatelského nastavení"),
        QStringLiteral("čtečky průkazů a čárového kódu"),
        QStringLiteral("menu moje \"Oblíbené\""),
        QStringLiteral("po spuštění"),
        QStringLiteral("automatické přihlášení"),
        QStringLiteral("webový prohlížeč"),
        QStringLiteral("nastavení certifikátu"),
    };
    return Names;
}

// The design size of the settings dialog, in pixels at 96 DPI.
constexpr std::int32_t cSetupWidth = 900;
constexpr std::int32_t cSetupHeight = 620;

// Parameters of the command line that carry secrets: never handed to another instance.
bool IsSecretArgument(const QString &Arg)
{
    // The match is by prefix and ignores case: "/PIN:1" is held back, "/u:name" passes. A new
    // switch that carries a secret must be added here, because RunZephroArguments filters by this
    // list alone.
    for (const char *Prefix : {"/p:", "/pin:", "/qpin:"})
        if (Arg.startsWith(QLatin1String(Prefix), Qt::CaseInsensitive))
            return true;
    return false;
}

bool WireActive()
{
    // Each link is tested before the next is used, so a caller that got true may go straight to
    // dmZephro->ClientWire().
    return dmZephro && dmZephro->ClientWire() && dmZephro->ClientWire()->Active();
}

} // namespace

void TFormMainZephro::BuildAppCommands()
{
    // PanelStatus has to exist by now, as it becomes the parent of the zoom label.
    TaskBar = new TZpWinTaskbar(this);
    TaskBar->SetName(QStringLiteral("TaskBar"));
    ZpLabelZoom = new TZpLabel(this);
    ZpLabelZoom->SetName(QStringLiteral("ZpLabelZoom"));
    ZpLabelZoom->SetParent(PanelStatus);
    ZpLabelZoom->SetAlign(alRight);
    ZpLabelZoom->SetCaption(QString());
    // Kept current from the start; the status panels place and show it.
    ZpLabelZoom->SetVisible(false);
}

// ---------------------------------------------------------------------------------------------
// Closing, full screen, zoom

void TFormMainZephro::cmdAppClose(const QString &Params, TRecLMB *)
{
    // Without a parameter the window closes the ordinary way. Any word other than HARD, which is
    // matched with its case, does nothing.
    if (Params.isEmpty())
        Close();
    else if (Params == u"HARD") {
        // The program ends whatever the user would answer (a refused close is ended by force a
        // moment later): the closing question is not asked.
        bUkoncitBezPtani = true;
        // HardClose, when set, takes the place of KillProcess; both get the window's handle.
        if (HardClose)
            HardClose(Handle());
        else
            KillProcess(Handle());
    }
}

void TFormMainZephro::cmdAppFullScreen(const QString &Params, TRecLMB *)
{
    // Without its border and maximised, the window is in the window manager's full-screen state;
    // back, the manager restores its frame and the stored placement is applied again. The window
    // stays shown meanwhile: hidden and shown again, it would be placed anew by the manager (a
    // centred window in place of full screen).
    if (BorderStyle() != bsNone) {
        // The border style itself tells which way to switch, so no separate flag is kept. The
        // placement must be read before the border goes and the window is maximised, or the
        // full-screen bounds would be stored.
        LastFormMainState = {Top(), Left(), Width(), Height(), WindowState()};
        SetBorderStyle(bsNone);
        SetWindowState(wsMaximized);
    } else {
        // The window is made normal before its frame and bounds are put back, and the stored state
        // comes last, so a window that was maximised before full screen ends up maximised again.
        SetWindowState(wsNormal);
        SetBorderStyle(bsSizeable);
        SetBounds(LastFormMainState.Left, LastFormMainState.Top, LastFormMainState.Width, LastFormMainState.Height);
        SetWindowState(LastFormMainState.WindowState);
    }
    if (!Visible())
        SetVisible(true);
    // Only a call without a parameter flips the button; a caller that passes one leaves the button
    // as it is.
    if (Params.isEmpty() && ZpImBtnFullScreen)
        ZpImBtnFullScreen->SetDown(!ZpImBtnFullScreen->Down());
}

void TFormMainZephro::cmdAppSetZoom(const QString &Params, TRecLMB *)
{
    const int Current = Screen->PixelsPerInch();
    std::size_t Index = 0;
    // Finds the entry of cPPIValue nearest to the present density, as that density need not be in
    // the table. On a tie the earlier entry wins, because the comparison is strict. The table must
    // have at least one entry.
    for (std::size_t i = 1; i < cPPIValue.size(); ++i)
        if (std::abs(cPPIValue[i] - Current) < std::abs(cPPIValue[Index] - Current))
            Index = i;
    // Steps are taken from the nearest entry and stop at both ends of the table. "*" goes back to
    // 96; any other parameter, the empty one included, keeps the density and only renews the label
    // below.
    int New = Current;
    if (Params == u"+")
        New = cPPIValue[std::min(Index + 1, cPPIValue.size() - 1)];
    else if (Params == u"-")
        New = cPPIValue[Index == 0 ? 0 : Index - 1];
    else if (Params == u"*")
        New = 96;
    if (New != Current) {
        cmdAppDebugAddToLog(QStringLiteral("#Info ") + GetStrNow() + QStringLiteral(": ") +
                                QStringLiteral("PPI new: %1, old: %2 ").arg(New).arg(PixelsPerInch()),
                            nullptr);
        // The screen object is changed first and then read back, so the window and the zoom factor
        // follow the value it really holds, not the one asked for.
        CallScreenSetPPI(Screen, New);
        SetPixelsPerInch(Screen->PixelsPerInch());
        // The density the window's screen really has (the screen object's is the chosen one).
        const QScreen *Real = screen();
        // A missing screen or a density of zero counts as 96, which also keeps the division below
        // from a zero divisor. With 144 chosen on a 96 DPI screen the zoom becomes 1.5.
        const int Actual = Real && Real->logicalDotsPerInch() > 0 ? qRound(Real->logicalDotsPerInch()) : 96;
        GetZpCore()->SetZoom(double(Screen->PixelsPerInch()) / Actual);
    }
    if (ZpLabelZoom) {
        // 96 stands for 100%, so 144 shows "150%" and, on the second line, "144PPI".
        const int PPI = Screen->PixelsPerInch();
        ZpLabelZoom->SetCaption(QString::number(qRound(PPI * 100.0 / 96)) + QStringLiteral("%\r\n") +
                                QString::number(PPI) + QStringLiteral("PPI"));
    }
}

// ---------------------------------------------------------------------------------------------
// Settings dialog and its pages

void TFormMainZephro::cmdAppSetup(const QString &Params, TRecLMB *)
{
    TSetupRequest Request;
    // Params is either a plain page name or a list of MODUL and FRAME words. Any text that
    // contains one of these words is taken as a list, so a page name must not contain them.
    if (Params.contains(QLatin1String("MODUL")) || Params.contains(QLatin1String("FRAME"))) {
        QString Rest = Params;
        while (!Trim(Rest).isEmpty()) {
            QString Token;
            GetFirstParam(Rest, Token, Rest);
            // mid(6) drops the five letters and the one separator after them: "FRAME:abc" gives
            // the page "abc". If a word comes twice, the later one wins.
            if (Token.contains(QLatin1String("MODUL")))
                Request.Modul = Token.mid(6);
            else if (Token.contains(QLatin1String("FRAME")))
                Request.Page = Token.mid(6);
        }
    } else {
        Request.Page = Params;
    }
    Request.Width = ZephroIni ? ZephroIni->ReadPixDPI(QStringLiteral("DlgSetUpWidth"), cSetupWidth) : cSetupWidth;
    Request.Height = ZephroIni ? ZephroIni->ReadPixDPI(QStringLiteral("DlgSetUpHeight"), cSetupHeight) : cSetupHeight;
    // A size stored on a larger screen is cut down to the present one, so the dialog does not open
    // larger than the screen.
    Request.Width = std::min(Request.Width, Screen->Width());
    Request.Height = std::min(Request.Height, Screen->Height());
    // Stores the size when the method is left, even by an exception from the dialog. It holds a
    // reference to Request, so it must be declared after it; a size that RunSetupDialog writes
    // into Request is thereby the one stored.
    struct TSaveSize
    {
        TFormMainZephro *W;
        TSetupRequest &R;
        ~TSaveSize()
        {
            if (W->ZephroIni) {
                W->ZephroIni->WritePixDPI(QStringLiteral("DlgSetUpWidth"), R.Width);
                W->ZephroIni->WritePixDPI(QStringLiteral("DlgSetUpHeight"), R.Height);
            }
        }
    } SaveSize{this, Request};
    if (RunSetupDialog)
        RunSetupDialog(Request);
}

void TFormMainZephro::ConfigTreeGet(QString &ConfigTreeStr)
{
    // A page whose frame is not there (its subsystem is not built) is not offered.
    QStringList Names;
    // Quotes keep a page name of several words together in the space-separated result. The names
    // are given out translated, and ConfigFrameCreate compares with translated names too, so both
    // calls need the same language.
    const auto &Pages = ConfigPageNames();
    for (std::size_t i = 0; i < Pages.size(); ++i)
        if (ConfigFrameMakers[i])
            Names << AnsiQuotedStr(TrA(Pages[i]), u'"');
    ConfigTreeStr = Names.join(u' ');
}

void TFormMainZephro::ConfigFrameCreate(const QString &ConfigFrameStr, TZpFrame *&ConfigFrame)
{
    const auto &Names = ConfigPageNames();
    for (std::size_t i = 0; i < Names.size(); ++i)
        if (ConfigFrameStr == TrA(Names[i])) {
            // ConfigFrame is written only when the name matches and a maker is set; otherwise the
            // caller's pointer keeps its value, so it should be initialised before the call.
            if (ConfigFrameMakers[i])
                ConfigFrame = ConfigFrameMakers[i](this);
            return;
        }
}

// ---------------------------------------------------------------------------------------------
// Another instance

QStringList TFormMainZephro::RunZephroArguments(const QString &Params) const
{
    // Without a wire the name is empty and the user switch becomes a bare "/u:".
    const QString User = dmZephro && dmZephro->ClientWire()
                             ? QString::fromLatin1(dmZephro->ClientWire()->UserName())
                             : QString();
    QStringList Args;
    QString Rest = Params;
    while (!Trim(Rest).isEmpty()) {
        QString Token;
        GetFirstParam(Rest, Token, Rest);
        // Words are told apart by prefix, case-sensitively and from the top down, so a longer word
        // that begins with U, ALL or N has to be tested above those. Unknown words add nothing.
        // For the user USER1, "VICTIM_ID:77 TEST" gives "/u:USER1|77" and "/t"; mid(10) skips the
        // nine characters and one separator.
        if (Token.startsWith(QLatin1String("VICTIM_ID")))
            Args << QStringLiteral("/u:") + User + u'|' + Token.mid(10);
        else if (Token.startsWith(QLatin1String("TEST")))
            Args << QStringLiteral("/t");
        else if (Token.startsWith(QLatin1String("D-TEST")))
            Args << QStringLiteral("/tt");
        else if (Token.startsWith(QLatin1String("U")))
            Args << QStringLiteral("/u:") + User;
        else if (Token.startsWith(QLatin1String("ALL"))) {
            // The password and the PINs stay with this instance.
            for (const QString &Arg : ZephroCommandLine)
                if (!IsSecretArgument(Arg))
                    Args << Arg;
        } else if (Token.startsWith(QLatin1String("N"))) {
            // Rebuilds the switch from the state of this running instance rather than from its
            // command line. With only VERSING and DEBUGING set it is "/n:vd"; with nothing set no
            // switch is added.
            QString Letters;
            if (VERSING)
                Letters += u'v';
            if (DEBUGING)
                Letters += u'd';
            if (EXDEBUGING)
                Letters += u'e';
            if (gSelectedDatabase.SelectedPortVariant == spvHTTP)
                Letters += u'h';
            if (PARAMNOMODULUPDATE)
                Letters += u'm';
            if (PARAMNOZEPHROUPDATE)
                Letters += u'a';
            if (!Letters.isEmpty())
                Args << QStringLiteral("/n:") + Letters;
        }
    }
    return Args;
}

void TFormMainZephro::cmdAppRunZephro(const QString &Params, TRecLMB *)
{
    // The new process runs the same program file, with that file's folder passed as the third
    // argument.
    const QString Program = GetProgramFileName();
    ZephroStarter().StartDetached(Program, RunZephroArguments(Params), ExtractFilePath(Program));
}

// ---------------------------------------------------------------------------------------------
// Task-bar button

void TFormMainZephro::cmdAppTaskOverlayIcon(const QString &Params, TRecLMB *)
{
    if (!TaskBar)
        return;
    // Empty or non-numeric text becomes -1 and so removes the overlay, as any negative number
    // does.
    const int Index = StrToIntDef(Params, -1);
    if (Index < 0) {
        TaskBar->SetOverlayIcon(nullptr);
        return;
    }
    TZpDPIInfo *Info = GetZpCore()->GetDPIInfo(this);
    if (!Info)
        return;
    // The ilt64 list is preferred and ilt16 steps in when it is missing or empty. The index is
    // checked against the list finally chosen; one beyond its end leaves the present overlay in
    // place.
    TZpImageList *List = Info->GetCoreZpImageList(ilt64, false);
    if (!List || List->Count() == 0)
        List = Info->GetCoreZpImageList(ilt16, false);
    if (!List || Index >= List->Count())
        return;
    TIcon Icon;
    Icon.SetImage(List->Image(Index));
    TaskBar->SetOverlayIcon(&Icon);
}

void TFormMainZephro::cmdAppTaskOverlayHint(const QString &Params, TRecLMB *)
{
    if (TaskBar)
        TaskBar->SetOverlayHint(Params);
}

void TFormMainZephro::cmdAppTaskProgressValue(const QString &Params, TRecLMB *)
{
    if (TaskBar)
        TaskBar->SetProgressValue(StrToIntDef(Params, 0));
}

void TFormMainZephro::cmdAppTaskProgressMax(const QString &Params, TRecLMB *)
{
    if (TaskBar)
        TaskBar->SetProgressMaxValue(StrToIntDef(Params, 0));
}

void TFormMainZephro::cmdAppTaskProgressState(const QString &Params, TRecLMB *)
{
    if (!TaskBar)
        return;
    // The word may come in any case; an empty or unknown one gives None.
    const QString Word = Params.toUpper();
    TZpTaskBarProgressState State = TZpTaskBarProgressState::None;
    if (Word == u"INDETERMINATE")
        State = TZpTaskBarProgressState::Indeterminate;
    else if (Word == u"NORMAL")
        State = TZpTaskBarProgressState::Normal;
    else if (Word == u"ERROR")
        State = TZpTaskBarProgressState::Error;
    else if (Word == u"PAUSED")
        State = TZpTaskBarProgressState::Paused;
    TaskBar->SetProgressState(State);
}

// ---------------------------------------------------------------------------------------------
// Small window services

void TFormMainZephro::cmdAppClearCache(const QString &Params, TRecLMB *)
{
    // The request is dropped silently when the connection is lost or the wire is not active; it is
    // not kept for later.
    if (!ConnectionLost() && WireActive())
        dmZephro->ClientWire()->SendCodedMessage(1014, ToAnsi(Params));
}

void TFormMainZephro::cmdAppAbout(const QString &, TRecLMB *)
{
    // The About view is a page of the login dialog. AfterConstruction and BeforeDestruction are
    // called by hand around its use, so an added early return must not skip the second.
    std::unique_ptr<TDialogLogin> Dialog(new TDialogLogin(nullptr));
    Dialog->AfterConstruction();
    Dialog->Pages->SetActivePage(Dialog->PageSheetABout);
    Dialog->TimerLoginOut->SetEnabled(false);
    Dialog->RefreshOProgramu();
    if (RunAboutDialog)
        RunAboutDialog(*Dialog);
    else
        Dialog->ShowModal();
    Dialog->BeforeDestruction();
}

void TFormMainZephro::cmdAppDayTip(const QString &, TRecLMB *)
{
    // Without a RunDayTip hook the result is 0 and nothing follows. On 6 the pending messages are
    // handled before help opens.
    const int Result = RunDayTip ? RunDayTip() : 0;
    if (Result == 6) {
        CallApplicationProcessMessages();
        cmdAppHelp(QString(), nullptr);
    }
}

void TFormMainZephro::cmdAppHintView(const QString &Params, TRecLMB *)
{
    if (ZpHintPanel)
        ZpHintPanel->SetCaption(Params);
}

void TFormMainZephro::cmdAppSetFocus(const QString &, TRecLMB *)
{
    SetFocus();
}

void TFormMainZephro::cmdAppSetIcon(const QString &Params, TRecLMB *)
{
    cmdAppSetIcon(Params);
}

void TFormMainZephro::cmdAppSetIcon(const QString &TNSName)
{
    // An unknown name or an icon that reports null leaves the present icon unchanged. The resource
    // name is made lower case, so the artwork files must be named that way.
    const QString Name = TSelectedDatabase::GetInstanceIconNameByTNS(TNSName);
    if (Name.isEmpty())
        return;
    const QIcon Icon(QStringLiteral(":/zephro/artwork/") + Name.toLower() + QStringLiteral(".svg"));
    if (Icon.isNull())
        return;
    QGuiApplication::setWindowIcon(Icon);
    setWindowIcon(Icon);
}

void TFormMainZephro::cmdAppModInMenu(const QString &Params, TRecLMB *DestMod)
{
    // The first record that matches wins. Params may be the WinFileName, the FileName or the
    // FileName with ".so", in any case; records without a FileName are passed over.
    const TRecTMI *Found = nullptr;
    for (const auto &Rec : MenuRecords)
        if (Rec && !Rec->FileName.isEmpty() &&
            (Rec->WinFileName.compare(Params, Qt::CaseInsensitive) == 0 ||
             Rec->FileName.compare(Params, Qt::CaseInsensitive) == 0 ||
             (Rec->FileName + QStringLiteral(".so")).compare(Params, Qt::CaseInsensitive) == 0)) {
            Found = Rec.get();
            break;
        }
    // With no match the parameter is passed on as it came, so the receiver gets an answer either
    // way and can tell by the missing ICON part.
    if (!Found) {
        cmdCustom(mtAppModInMenu, Params, DestMod);
        return;
    }
    // For "abc" the text reads abc "ICON:5" "CAPTION:..." "DESCRIPTION:...". Each added part is
    // quoted as a whole because captions and descriptions may contain spaces.
    const QChar Q = u'"';
    cmdCustom(mtAppModInMenu,
              Params + u' ' + AnsiQuotedStr(QStringLiteral("ICON:") + QString::number(Found->Icon_Index), Q) + u' ' +
                  AnsiQuotedStr(QStringLiteral("CAPTION:") + Found->Caption, Q) + u' ' +
                  AnsiQuotedStr(QStringLiteral("DESCRIPTION:") + Found->Description, Q),
              DestMod);
}

void TFormMainZephro::cmdAppRepaint(const QString &, TRecLMB *)
{
    PostMessage(Handle(), WM_CMDAPPREPAINT, 0, 0);
}

void TFormMainZephro::cmdAppRefresh(const QString &, TRecLMB *)
{
    // The realign is posted and so waits for the message loop, while Refresh runs at once.
    PostMessage(Handle(), WM_CMDAPPREALIGN, 0, 0);
    Refresh();
}

void TFormMainZephro::cmdAppGetLocalIP(const QString &, TRecLMB *)
{
    // The address goes to every module with a frame, whoever asked. Without an active wire an
    // empty text is sent, so a module still gets its message.
    const QString IP = WireActive() ? dmZephro->ClientWire()->LocalAddress() : QString();
    for (TRecLMB *R : ListModule)
        if (R && R->Frame)
            R->Frame->SendMessage(mtLocalIP, IP);
}

void TFormMainZephro::cmdAppGetLocalMAC(const QString &, TRecLMB *)
{
    // The MAC is looked up by the local address of the connection; with no address the lookup is
    // skipped and an empty text is sent.
    const QString IP = WireActive() ? dmZephro->ClientWire()->LocalAddress() : QString();
    const QString MAC = IP.isEmpty() ? QString() : GetMacForIP(IP);
    for (TRecLMB *R : ListModule)
        if (R && R->Frame)
            R->Frame->SendMessage(mtLocalMAC, MAC);
}

