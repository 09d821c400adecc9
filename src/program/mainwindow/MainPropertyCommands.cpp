// The host commands with which a module reads and sets its own properties, loads and saves its
// settings, and asks for the program's versions, folders, session and the server's date and time.
// Answers are frame messages to the module's frame (cmdCustom); without a module the getters
// answer empty texts, the id getters nothing.
#include "program/mainwindow/FormMainZephro.h"

#include "program/startup/DmZephro.h"
#include "program/startup/SettingsStore.h"
#include "program/startup/ZephroEnvironment.h"
#include "program/startup/dm.h"
#include "program/startup/uDef.h"
#include "program/startup/uZephro.h"

#include "package/controls/ZpImBtn.h"
#include "package/visual/ZpFrame.h"
#include "platform/DateUtils.h"
#include "platform/OsVersion.h"
#include "platform/SysUtils.h"

// The getters ignore their parameter text and return nothing to the caller: the value travels only
// as the message that cmdCustom gets.
void TFormMainZephro::cmdModGetCaption(const QString &, TRecLMB *DestMod)
{
    cmdCustom(mtGetModCaption, GetActiveFrameCaption(DestMod), DestMod);
}

void TFormMainZephro::cmdModGetCaptionIni(const QString &, TRecLMB *DestMod)
{
    cmdCustom(mtGetModCaptionIni, GetActiveFrameCaptionIni(DestMod), DestMod);
}

void TFormMainZephro::cmdModGetDescription(const QString &, TRecLMB *DestMod)
{
    cmdCustom(mtGetModDescription, GetActiveFrameDesc(DestMod), DestMod);
}

// Modules tell the two descriptions apart by the command they sent, not by the reply's id.
void TFormMainZephro::cmdModGetDescriptionIni(const QString &, TRecLMB *DestMod)
{
    cmdCustom(mtGetModDescription, GetActiveFrameDescIni(DestMod), DestMod);
}

void TFormMainZephro::cmdModGetDetailID(const QString &, TRecLMB *DestMod)
{
    // Without a record no message goes out at all, so a module must not wait for this answer.
    if (TRecLMB *Rec = GetActiveFrameRec(DestMod))
        cmdCustom(mtGetModDetailID, Rec->DetailID, DestMod);
}

void TFormMainZephro::cmdModGetActiveLibName(const QString &, TRecLMB *DestMod)
{
    // The lookup gets null instead of DestMod while the answer still goes to DestMod, so the
    // library named here need not be the asking module's own. cmdModGetLibName passes DestMod to
    // both.
    cmdCustom(mtGetModActiveLibName, GetActiveFrameLibName(nullptr), DestMod);
}

void TFormMainZephro::cmdModGetLibName(const QString &, TRecLMB *DestMod)
{
    cmdCustom(mtGetModLibName, GetActiveFrameLibName(DestMod), DestMod);
}

void TFormMainZephro::cmdModGetVer(const QString &, TRecLMB *DestMod)
{
    cmdCustom(mtGetModVer, GetActiveFrameVer(DestMod), DestMod);
}

void TFormMainZephro::cmdModGetDBVer(const QString &, TRecLMB *DestMod)
{
    // A restricted version carries its note after a colon.
    QString Ver = GetModulVer(GetActiveFrameLibName(DestMod));
    // With "3.2:note" Colon is 3 and "3.2" is left. Without a colon indexOf gives -1 and the text
    // stays whole; a colon in first place leaves an empty text.
    if (const qsizetype Colon = Ver.indexOf(u':'); Colon >= 0)
        Ver.truncate(Colon);
    cmdCustom(mtGetModDBVer, Ver, DestMod);
}

void TFormMainZephro::cmdModGetIconIndex(const QString &, TRecLMB *DestMod)
{
    TRecLMB *Rec = GetActiveFrameRec(DestMod);
    // A missing record gives an empty text and not a number, so it cannot be taken for a real
    // image index.
    cmdCustom(mtGetModIconIndex, Rec ? QString::number(Rec->ImageIndex) : QString(), DestMod);
}

void TFormMainZephro::cmdModGetID(const QString &, TRecLMB *DestMod)
{
    TRecLMB *Rec = GetActiveFrameRec(DestMod);
    // This answer bypasses cmdCustom and calls the frame directly, so the frame must be tested as
    // well as the record.
    if (Rec && Rec->Frame)
        Rec->Frame->SendMessage(mtGetModID, QString::number(Rec->MID));
}

void TFormMainZephro::cmdModSetCaption(const QString &Params, TRecLMB *DestMod)
{
    // The whole parameter text is the caption, blanks included: no key is split off it, and no
    // answer is sent.
    SetActiveFrameCaption(Params, DestMod);
}

void TFormMainZephro::cmdModSetCaptionIni(const QString &Params, TRecLMB *DestMod)
{
    SetActiveFrameCaptionIni(Params, DestMod);
}

void TFormMainZephro::cmdModSetDescription(const QString &Params, TRecLMB *DestMod)
{
    SetActiveFrameDescription(Params, DestMod);
}

void TFormMainZephro::cmdModSetDescriptionIni(const QString &Params, TRecLMB *DestMod)
{
    SetActiveFrameDescriptionIni(Params, DestMod);
}

void TFormMainZephro::cmdModSetDetailID(const QString &Params, TRecLMB *DestMod)
{
    // Writes the field that cmdModGetDetailID reads back. Without a record the value is dropped
    // silently.
    if (TRecLMB *Rec = GetActiveFrameRec(DestMod))
        Rec->DetailID = Params;
}

void TFormMainZephro::cmdModInfo(const QString &, TRecLMB *DestMod)
{
    QString Lib = GetActiveFrameLibName(DestMod);
    // The record decides, not an empty Lib: with no module the dialog is asked about the program
    // itself, as "Modul:Zephro".
    if (!GetActiveFrameRec(DestMod))
        Lib = QStringLiteral("Zephro");
    cmdModDlgModal(QStringLiteral("exDlgModInfo Od:Zephro Modul:") + Lib, DestMod);
}

// ---------------------------------------------------------------------------------------------
// Settings

void TFormMainZephro::cmdModIniRead(const QString &Params, TRecLMB *DestMod)
{
    TRecLMB *Rec = GetActiveFrameRec(DestMod);
    // A module without a frame or a settings store gets no answer, not even an empty value.
    if (!Rec || !Rec->Frame || !Rec->Ini)
        return;
    QString Key, Rest;
    GetFirstParam(Params, Key, Rest);
    const QString Value = Rec->LoadStrSetting(Key);
    // Only the sending is guarded; an exception from LoadStrSetting above still reaches the
    // caller.
    try {
        // The answer repeats the key so that the module can tell which request it belongs to: key
        // "Width" with the value "120" is sent as "Width 120". An empty value leaves the key and a
        // trailing blank.
        Rec->Frame->SendMessage(mtIni, Key + u' ' + Value);
    } catch (const std::exception &) {
        // The module's own trouble with the answer is not the shell's.
    }
}

void TFormMainZephro::cmdModIniWrite(const QString &Params, TRecLMB *DestMod)
{
    TRecLMB *Rec = GetActiveFrameRec(DestMod);
    if (!Rec || !Rec->Frame || !Rec->Ini)
        return;
    QString Key, Value;
    // Key takes the first parameter and Value all that follows it, the same form in which
    // cmdModIniRead answers.
    GetFirstParam(Params, Key, Value);
    Rec->SaveStrSetting(Key, Value);
}

void TFormMainZephro::cmdModSettingsLoad(const QString &, TRecLMB *DestMod)
{
    // Calls the frame's own SettingsLoad; the IniLoad of the record's store is left to
    // cmdModSettingsLoadFromDB.
    if (TZpFrame *Frame = GetActiveFrame(DestMod))
        Frame->SettingsLoad();
}

void TFormMainZephro::cmdModSettingsLoadFromDB(const QString &, TRecLMB *DestMod)
{
    // A lost connection ends the command before the store is touched, and the module is not told.
    if (ConnectionLost())
        return;
    if (TRecLMB *Rec = GetActiveFrameRec(DestMod); Rec && Rec->Ini)
        Rec->Ini->IniLoad();
}

void TFormMainZephro::cmdModSettingsSave(const QString &, TRecLMB *DestMod)
{
    if (TZpFrame *Frame = GetActiveFrame(DestMod))
        Frame->SettingsSave();
}

void TFormMainZephro::cmdModSettingsSaveToDB(const QString &, TRecLMB *DestMod)
{
    if (ConnectionLost())
        return;
    if (TRecLMB *Rec = GetActiveFrameRec(DestMod); Rec && Rec->Ini)
        Rec->Ini->IniSave();
}

void TFormMainZephro::cmdAppSettingsLoad(const QString &, TRecLMB *DestMod)
{
    // The argument true makes SettingsLoad read both program stores again before it applies them.
    // It returns early when the connection is lost, but the module's frame is still told to load.
    SettingsLoad(true);
    cmdModSettingsLoad(QString(), DestMod);
}

void TFormMainZephro::cmdAppSettingsSave(const QString &, TRecLMB *DestMod)
{
    // This also runs IniSave on the store of each listed module, not just on the program's own
    // two.
    SettingsSave();
    cmdModSettingsSave(QString(), DestMod);
}

// ---------------------------------------------------------------------------------------------
// The program, the session and the server's clock

void TFormMainZephro::cmdAppSetStatus(const QString &Params, TRecLMB *)
{
    if (ZpImBtnStatus)
        ZpImBtnStatus->SetCaption(Params);
}

void TFormMainZephro::cmdAppGetZephroVer(const QString &, TRecLMB *DestMod)
{
    cmdCustom(mtZephroVer, GetZephroVer(), DestMod);
}

void TFormMainZephro::cmdAppGetZephroDBVer(const QString &, TRecLMB *DestMod)
{
    // Sends ZephroVer, the value that the window's caption shows, where cmdAppGetZephroVer sends
    // the result of GetZephroVer().
    cmdCustom(mtZephroDBVer, ZephroVer, DestMod);
}

void TFormMainZephro::cmdAppGetDBInfo(const QString &, TRecLMB *DestMod)
{
    cmdCustom(mtDBInfo, dmZephro ? dmZephro->InstanceDB : QString(), DestMod);
}

void TFormMainZephro::cmdAppSessionID(const QString &, TRecLMB *DestMod)
{
    cmdCustom(mtSessionID, dmZephro ? dmZephro->SessionID : QString(), DestMod);
}

void TFormMainZephro::cmdAppGetDate(const QString &, TRecLMB *DestMod)
{
    // NowSys counts on from the stored start time, so a later change of the computer's clock does
    // not move the answer.
    cmdCustom(mtDate, DateToStr(NowSys()), DestMod);
}

// A module that needs both parts should use this command: date and time asked for separately come
// from two NowSys calls and may fall on either side of midnight. The time counts on in whole
// seconds: 90061000 ms elapsed add one day and 1:01:01.
void TFormMainZephro::cmdAppGetDateTime(const QString &, TRecLMB *DestMod)
{
    cmdCustom(mtDateTime, DateTimeToStr(NowSys()), DestMod);
}

void TFormMainZephro::cmdAppGetTime(const QString &, TRecLMB *DestMod)
{
    cmdCustom(mtTime, TimeToStr(NowSys()), DestMod);
}

void TFormMainZephro::cmdAppDirExe(const QString &, TRecLMB *DestMod)
{
    cmdCustom(mtDirExe, xDirMain, DestMod);
}

void TFormMainZephro::cmdAppDirLib(const QString &, TRecLMB *DestMod)
{
    cmdCustom(mtDirLib, DiskDirLib, DestMod);
}

void TFormMainZephro::cmdAppDirTemp(const QString &, TRecLMB *DestMod)
{
    cmdCustom(mtDirTemp, DiskDirTemp, DestMod);
}

void TFormMainZephro::cmdOSVER(const QString &, TRecLMB *DestMod)
{
    QString Name;
    // This names the family, not the release: all NT-based Windows systems give "WinNT". An
    // unknown platform leaves Name empty, and the empty text is still sent.
    switch (Win32Platform()) {
    case VER_PLATFORM_WIN32s: Name = QStringLiteral("Win32"); break;
    case VER_PLATFORM_WIN32_WINDOWS: Name = QStringLiteral("Win9x"); break;
    case VER_PLATFORM_WIN32_NT: Name = QStringLiteral("WinNT"); break;
    default: break;
    }
    cmdCustom(mtOSVer, Name, DestMod);
}

void TFormMainZephro::cmdAppDlgSign(const QString &, TRecLMB *DestMod)
{
    cmdAppSetup(TrA(QStringLiteral("nastavení certifikátu")), DestMod);
}

void TFormMainZephro::cmdAppResetCountDown(const QString &, TRecLMB *)
{
    ResetEventCountDown();
}

void TFormMainZephro::cmdAppRefreshTreeMenu(const QString &, TRecLMB *)
{
    // The cache goes first, so that the menu is not rebuilt from old entries.
    cmdAppClearCache(QString(), nullptr);
    ReCreateMenu();
    // Runs last because it ends with UpdatePodlePrav, which has to meet the new menu. It first
    // clears the rights, so with a lost connection they stay off, and it notifies the modules.
    NactiPrava();
}
