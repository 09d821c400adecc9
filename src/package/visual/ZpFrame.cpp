/*
 * Translates host commands between their numeric codes and their text names, in both directions.
 * One constant table, ordered by code, serves both ways: code to name is a bounds-checked array
 * access, while name to code goes through a hash built from the same table on first use. Names are
 * folded to ASCII upper case both when the hash is filled and when it is queried, so the two
 * foldings must stay identical. Neither direction reports an error; an unknown name gives
 * cs_cmdNone and an out-of-range code gives an empty string.
 */
#include "package/visual/ZpFrame.h"

#include <QHash>

// Position is the only link to TCSCMD, so insert, remove or move an entry here and in the enum
// together, and adjust TCSCMDCount. Too many entries fail to compile, but too few leave null
// pointers at the end, and a swapped pair compiles silently. Example: "cmdAppPost" stands at index
// 2, the value of cs_cmdAppPost.
const char *const TCSCMDstr[TCSCMDCount] = {
    "cmdNone",
    "cmdAppRepairSize",
    "cmdAppPost",
    "cmdAppClose",
    "cmdAppAbout",
    "cmdAppClearCache",
    "cmdAppDayTip",
    "cmdAppCharMap",
    "cmdAppDocButtonsView",
    "cmdAppDocListView",
    "cmdAppExplorer",
    "cmdAppExport",
    "cmdAppFind",
    "cmdAppRepaint",
    "cmdAppRefresh",
    "cmdAppUpdate",
    "cmdAppFullScreen",
    "cmdAppGetDate",
    "cmdAppGetDateTime",
    "cmdAppGetTime",
    "cmdAppHelp",
    "cmdModHelp",
    "cmdAppDlgSign",
    "cmdAppHintView",
    "cmdAppImport",
    "cmdAppISButtonView",
    "cmdAppISTreeDock",
    "cmdAppISTreeView",
    "cmdAppLock",
    "cmdAppResetCountDown",
    "cmdAppMail",
    "cmdAppNews",
    "cmdAppPreview",
    "cmdAppPrint",
    "cmdAppPrintFile",
    "cmdAppPrinterSetup",
    "cmdModPrintGetReportInfo",
    "cmdModPrintSetReportInfo",
    "cmdAppTamsoReconnect",
    "cmdAppSetup",
    "cmdAppSetLng",
    "cmdAppScanLng",
    "cmdAppSetFocus",
    "cmdAppToolsView",
    "cmdAppSetStatus",
    "cmdAppCardRead",
    "cmdAppDirLang",
    "cmdAppDirTemp",
    "cmdAppDirLib",
    "cmdAppDirExe",
    "cmdAppModInMenu",
    "cmdAppSetIcon",
    "cmdAppRunZephro",
    "cmdAppTaskOverlayIcon",
    "cmdAppTaskOverlayHint",
    "cmdAppTaskProgressValue",
    "cmdAppTaskProgressState",
    "cmdAppTaskProgressMax",
    "cmdAppGetLocalIP",
    "cmdAppGetLocalMAC",
    "cmdAppGetDBInfo",
    "cmdAppSessionID",
    "cmdOSVER",
    "cmdDBRefresh",
    "cmdDBSave",
    "cmdDBClose",
    "cmdDBDelete",
    "cmdDBFirst",
    "cmdDBLast",
    "cmdDBNew",
    "cmdDBNext",
    "cmdDBPrev",
    "cmdModClose",
    "cmdModGoto",
    "cmdModLoad",
    "cmdModRepaint",
    "cmdModRefresh",
    "cmdModSendMessage",
    "cmdModSendMessageWithoutOpen",
    "cmdModSendMessageWithoutSwitch",
    "cmdModIsOpen",
    "cmdModOpenList",
    "cmdModHistory",
    "cmdModIniRead",
    "cmdModIniWrite",
    "cmdModRight",
    "cmdMods",
    "cmdModSettingsLoad",
    "cmdModSettingsLoadFromDB",
    "cmdAppSettingsLoad",
    "cmdModSettingsSave",
    "cmdModSettingsSaveToDB",
    "cmdAppSettingsSave",
    "cmdModHelpParams",
    "cmdModHelpLink",
    "cmdAppTranslatorListen",
    "cmdModPrev",
    "cmdModNext",
    "cmdModNum",
    "cmdModSetIconIndex",
    "cmdModSetCaption",
    "cmdModSetCaptionIni",
    "cmdModSetDescription",
    "cmdModSetDescriptionIni",
    "cmdModGetIconIndex",
    "cmdModGetCaption",
    "cmdModGetCaptionIni",
    "cmdModGetDescription",
    "cmdModGetDescriptionIni",
    "cmdModActiveLibName",
    "cmdModLibName",
    "cmdModVer",
    "cmdModDBVer",
    "cmdModGetID",
    "cmdModSetDetailID",
    "cmdModGetDetailID",
    "cmdModDlgModal",
    "cmdModDock",
    "cmdLangCZ",
    "cmdLangEN",
    "cmdLangGE",
    "cmdDocLoad",
    "cmdDocSave",
    "cmdDocSaveData",
    "cmdDocExist",
    "cmdSignPDF",
    "cmdAppDebug",
    "cmdAppDebugWindow",
    "cmdAppDebugClearLog",
    "cmdAppDebugAddToLog",
    "cmdAppTamsoClearLog",
    "cmdAppTamsoAddToLog",
    "cmdAppErrorClearLog",
    "cmdAppErrorAddToLog",
    "cmdAppGetData",
    "cmdAppSendKey",
    "cmdAppRefreshTreeMenu",
    "cmdAppGetZephroVer",
    "cmdAppGetZephroDBVer",
    "cmdAppSnapShotCreate",
    "cmdAppSnapShotData",
    "cmdAppSnapShotClear",
    "cmdModSetFaculty",
    "cmdModGetPrintInfo",
    "cmdGetExportList",
    "cmdGetExportTemplate",
    "cmdAppOpenPortal",
    "cmdAppOpenPortalEx",
    "cmdAppOpenPortalBrowser",
    "cmdAppURL",
    "cmdCustom"
};

namespace {

// ASCII-only upper case, as the lookup compares: other letters stay as they are.
QString AsciiUpper(const QString &s)
{
    // Writing through the loop's reference detaches this copy from the shared data, so the
    // caller's string keeps its case. Example: 'm' is 109 and becomes 77, 'M'.
    QString r = s;
    for (QChar &c : r)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return r;
}

const QHash<QString, int> &NameIndex()
{
    // Built once, on the first call; C++ makes concurrent first calls wait for it, and afterwards
    // the hash is only read.
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        // QHash::insert replaces the value of an existing key, hence the downward count: the
        // lowest index is written last.
        for (int i = TCSCMDCount - 1; i >= 0; --i) // the first entry wins on equal names
            h.insert(AsciiUpper(QString::fromLatin1(TCSCMDstr[i])), i);
        return h;
    }();
    return index;
}

} // namespace

TCSCMD FCECMD2Code(const QString &s)
{
    // The whole string must match, since nothing is trimmed: "CMDAPPPOST" gives 2, but "cmdAppPost
    // " with a trailing space gives cs_cmdNone. "cmdNone" gives that result too, so callers can't
    // tell it from an unknown name.
    return TCSCMD(NameIndex().value(AsciiUpper(s), cs_cmdNone));
}

QString Code2FCECMD(TCSCMD CSCMDCode)
{
    const int i = int(CSCMDCode);
    // The enum's underlying type is a byte, so a cast number from 151 to 255 can arrive here and
    // would index past the table.
    if (i < 0 || i >= TCSCMDCount)
        return QString();
    return QString::fromLatin1(TCSCMDstr[i]);
}
