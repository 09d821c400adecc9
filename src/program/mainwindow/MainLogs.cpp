/*
 * Keeps the program's text logs in memory, shows the debug log in a side panel with the newest
 * line first, and reports errors and a description of the client machine to the server. An added
 * debug line goes into its list, then the panel is rebuilt from that list, and last the line is
 * appended to the log file if file logging is on. The rebuild relies on an index that sorts lines
 * by kind, and on tag settings that come from the server and are then overridden by the user's
 * stored choice. Errors take the same path with their own list, plus a message over the client
 * wire.
 */
#include "program/mainwindow/FormMainZephro.h"

#include "program/startup/DmZephro.h"
#include "program/startup/NetworkAdapters.h"
#include "program/startup/SettingsStore.h"
#include "program/startup/ZephroEnvironment.h"
#include "program/startup/ZephroMain.h"
#include "program/startup/dm.h"
#include "program/startup/uDef.h"
#include "program/startup/uTamso.h"

#include "package/messaging/RudeIOClientWire.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "package/richtext/HtmlEditorView.h"
#include "package/richtext/ZpHtmlEditor.h"
#include "package/richtext/ZpHtmlPurify.h"
#include "package/richtext/uHTML.h"
#include "package/controls/ZpImBtn.h"
#include "package/visual/ZpCoolPanel.h"
#include "package/visual/ZpSplitter.h"
#include "platform/Application.h"
#include "platform/CodePage.h"
#include "platform/DateUtils.h"
#include "platform/Forms.h"
#include "platform/StringList.h"
#include "platform/SysUtils.h"
#include "platform/Threads.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QSysInfo>

namespace {

// Line kinds of the debug log's index: an empty line, a separator, free text; a typed line
// holds the number of its tag in FKindNames.
constexpr std::int32_t kEmpty = -1;
// The fixed kinds are negative, so a kind of zero or more can be used directly as an index into
// FKindNames and into the icon table of GetLastLogs.
constexpr std::int32_t kSeparator = -2;
constexpr std::int32_t kFree = -3;

// Gives the file name without folder and last extension, so "lib/Abc.dll" becomes "Abc"; a null
// record gives an empty name.
QString LibNameOf(TRecLMB *Rec)
{
    return Rec ? QFileInfo(Rec->Lib).completeBaseName() : QString();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The three logs

void TFormMainZephro::cmdAppDebugAddToLog(const QString &Params, TRecLMB *)
{
    // An empty text leaves the list, the panel and the file untouched.
    if (Params.isEmpty())
        return;
    // The list must get the line before the refresh, because the panel is rebuilt from the list
    // and would otherwise lag one line behind.
    if (ListDebugLog)
        ListDebugLog->Add(Params);
    RefreshDebugLog();
    SaveLogToFile(Params);
}

void TFormMainZephro::cmdAppDebugClearLog(const QString &, TRecLMB *)
{
    if (ListDebugLog)
        ListDebugLog->Clear();
}

void TFormMainZephro::cmdAppTamsoAddToLog(const QString &Params, TRecLMB *)
{
    if (ListTamsoLog)
        ListTamsoLog->Add(Params);
}

void TFormMainZephro::cmdAppTamsoClearLog(const QString &, TRecLMB *)
{
    if (ListTamsoLog)
        ListTamsoLog->Clear();
}

// The file receives an error twice: once tagged "#EXCEPT" and once in the wording meant for the
// server, which names the library in brackets. That library is DestMod's or, without it, the
// active frame's; if there is neither, the brackets stay empty, as in "[]! Zephro: text".
void TFormMainZephro::cmdAppErrorAddToLog(const QString &Params, TRecLMB *DestMod)
{
    if (ListErrorLog)
        ListErrorLog->Add(Params);
    RefreshDebugLog();
    SaveLogToFile(QStringLiteral("#EXCEPT ") + Params);
    const QString ServerText =
        u'[' + LibNameOf(DestMod ? DestMod : GetActiveFrameRec(nullptr)) + QStringLiteral("]! Zephro: ") + Params;
    // The checks run from left to right, each one guarding the pointer used by the next, so an
    // error raised before the connection exists is still logged locally.
    if (!ClientIsDisconnect && dmZephro && dmZephro->ClientWire() && dmZephro->ClientWire()->Active())
        dmZephro->ClientWire()->SendCodedMessage(1019, ToAnsi(ServerText));
    SaveLogToFile(ServerText);
}

void TFormMainZephro::cmdAppErrorClearLog(const QString &, TRecLMB *)
{
    if (ListErrorLog)
        ListErrorLog->Clear();
    // Only the view and its stored markup are emptied. The debug list keeps its lines, so the next
    // refresh shows them again.
    if (ZpPanelExDebug->Visible()) {
        FPanelHtml.clear();
        ZpHtmlEditorDebug->View()->SetDocumentSource(QString());
    }
}

// Stores nothing in a list: the text goes to the file alone, and the panel is rebuilt from what
// the debug list already holds.
void TFormMainZephro::cmdAppExDebugAddToLog(const QString &Params, TRecLMB *)
{
    RefreshDebugLog();
    SaveLogToFile(Params);
}

// Throws EFOpenError when the file cannot be opened, so whatever a caller does after this call is
// then skipped.
void TFormMainZephro::SaveLogToFile(const QString &Text)
{
    if (!LOGTOFILE)
        return;
    // The name is built from the time of the first write and then kept, so later lines go to the
    // same file. The time uses hyphens because Windows does not allow colons in file names.
    if (LogFileName.isEmpty())
        LogFileName = AddSlash(DiskDirLog) + QStringLiteral("Zephro") +
                      FormatDateTime(QStringLiteral("YYYY-MM-DD HH-NN-SS"), Now()) + QStringLiteral(".log");
    // The file is opened for each line and closed when F goes out of scope, so no handle stays
    // open between writes.
    QFile F(LogFileName);
    if (!F.open(QIODevice::Append | QIODevice::Text))
        throw EFOpenError(QStringLiteral("Cannot open the log file %1: %2").arg(LogFileName, F.errorString()));
    F.write((Text + u'\n').toUtf8());
}

// ---------------------------------------------------------------------------------------------
// The debug panel

void TFormMainZephro::RefreshDebugLog()
{
    // This runs after each added line, so the rebuild is skipped while the panel is hidden.
    // EXDEBUGING forces it even then, which also keeps FPanelHtml current.
    if (!EXDEBUGING && !(ZpPanelExDebug && ZpPanelExDebug->Visible()))
        return;
    // The view alone: the panel is read-only, so the editor's source memo, length count and
    // change tracking have nothing to do; the markup still passes the purifier once.
    FPanelHtml = GetLastLogs(DebugInfoLines);
    // FPanelHtml keeps the markup as it was built; only the text handed to the view is purified
    // and wrapped into a document.
    ZpHtmlEditorDebug->View()->SetDocumentSource(QStringLiteral("<html><body>") +
                                                 PurifyHTML(FPanelHtml, htmlTypeStandardZephro) +
                                                 QStringLiteral("</body></html>"));
}

void TFormMainZephro::IndexDebugLog()
{
    const int Count = ListDebugLog ? ListDebugLog->Count() : 0;
    if (Count < FIndexedLines) {
        // The log was cleared (or cut): index it anew.
        FLineKind.clear();
        // FKindNames is kept, so tags already numbered get the same numbers again.
        FIndexedLines = 0;
    }
    FLineKind.reserve(std::size_t(Count));
    for (int i = FIndexedLines; i < Count; ++i) {
        const QString Line = ListDebugLog->Strings(i);
        std::int32_t Kind = kFree;
        if (Line.isEmpty()) {
            Kind = kEmpty;
        } else if (Line.startsWith(u'-')) {
            Kind = kSeparator;
        } else if (Line.startsWith(u'#')) {
            int Blank = Line.indexOf(u' ');
            // For "#SQL select" the blank is at 4 and three characters from position 1 give "SQL".
            // For "#SQL" there is no blank, and the length -1 takes the rest of the line.
            const QString Tag = Line.mid(1, Blank < 0 ? -1 : Blank - 1);
            Kind = std::int32_t(FKindNames.indexOf(Tag));
            if (Kind < 0) {
                // A new tag gets the list's size before it is appended, which is the position it
                // will have there; the first tag is number 0.
                Kind = std::int32_t(FKindNames.size());
                FKindNames << Tag;
            }
        }
        FLineKind.push_back(Kind);
    }
    FIndexedLines = Count;
}

// Builds the panel's markup by walking from the newest line back to the latest separator or until
// Cnt tagged lines are shown. Free text and tags that are switched off do not count towards Cnt. A
// Cnt of -1 means no limit, and 0 gives an empty result.
QString TFormMainZephro::GetLastLogs(std::int32_t Cnt)
{
    if (!ListDebugLog)
        return QString();
    // Indexing comes first, because it may add tags to FKindNames, whose size sets the size of the
    // icon table.
    IndexDebugLog();
    if (Cnt == -1)
        Cnt = ListDebugLog->Count();
    // The first row of each tag decides; a tag without a row is not shown.
    std::vector<std::int32_t> Icon(std::size_t(FKindNames.size()), -2);
    for (int k = 0; k < FKindNames.size(); ++k)
        for (const TLogDebugType &T : LogDebugTypes)
            if (T.typ == FKindNames[k]) {
                // In this table -2 means the tag is not shown. It is distinct from -1, the default
                // icon number in RefreshLogDebugTypes, with which a tag is still shown.
                Icon[std::size_t(k)] = T.odebirat ? T.ikona : -2;
                break;
            }
    QString Result;
    for (int i = FIndexedLines - 1; i >= 0 && Cnt != 0; --i) {
        const std::int32_t Kind = FLineKind[std::size_t(i)];
        if (Kind == kEmpty)
            continue;
        // Lines older than the latest separator stay in the list but are not shown.
        if (Kind == kSeparator)
            break;
        const QString Line = ListDebugLog->Strings(i);
        if (Kind == kFree) {
            Result += Line + QStringLiteral("<br>");
            continue;
        }
        // Without the log types every tagged line goes.
        if (LogDebugTypes.empty() || Icon[std::size_t(Kind)] == -2)
            continue;
        const int Blank = Line.indexOf(u' ');
        // The icon takes the place of the tag, and the text after it is kept from the blank
        // onwards. A line holding just a tag shows the icon alone.
        Result += htm_ico(Icon[std::size_t(Kind)]) + u' ' + (Blank < 0 ? QString() : Line.mid(Blank)) +
                  QStringLiteral("<br>");
        --Cnt;
    }
    // An entry may itself span several lines; its inner line ends become breaks too.
    Result.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    return Result;
}

void TFormMainZephro::cmdAppDebugWindow(const QString &Params, TRecLMB *)
{
    if (!Params.isEmpty())
        return;
    const bool Show = !ZpPanelExDebug->Visible();
    ZpPanelExDebug->SetVisible(Show);
    ZpSplitterExLog->SetVisible(Show);
    // The splitter stays on the panel's left side.
    ZpSplitterExLog->SetLeft(ZpPanelExDebug->Left() - GetDPIpix(10));
    // Refreshed after the visibility has changed, since RefreshDebugLog tests it: a panel just
    // opened gets its content here.
    RefreshDebugLog();
}

void TFormMainZephro::cmdAppDebug(const QString &, TRecLMB *)
{
    if (Diagnostics)
        Diagnostics->ShowDebugDialog();
}

void TFormMainZephro::ZpImBtnResizeDebugPanelClick(TObject *)
{
    if (ZpPanelExDebug->Width() > GetDPIpix(100)) {
        // The width is remembered before the panel is folded, because ZpPanelExDebugResize writes
        // PanelDebugExpandedSize to the settings. A panel 350 wide folds to the scaled 40, and the
        // next click brings back 350.
        PanelDebugExpandedSize = ZpPanelExDebug->Width();
        ZpPanelExDebug->SetWidth(GetDPIpix(40));
    } else {
        ZpPanelExDebug->SetWidth(PanelDebugExpandedSize);
    }
    RefreshDebugLog();
}

void TFormMainZephro::ZpPanelExDebugResize(TObject *)
{
    // The width is capped first and read back afterwards, so the stored size is the one the panel
    // really has.
    if (ZpPanelExDebug->Width() > GetDPIpix(600))
        ZpPanelExDebug->SetWidth(GetDPIpix(600));
    PanelDebugActualSize = ZpPanelExDebug->Width();
    // The limit is the same scaled 100 that the button's click handler tests, so image and hint
    // match what the next click will do. Change both together.
    if (PanelDebugActualSize > GetDPIpix(100)) {
        ZpImBtnResizeDebugPanel->SetImageIndex(101);
        ZpImBtnResizeDebugPanel->SetHint(QStringLiteral("Zmenšit panel"));
        RefreshDebugLog();
    } else {
        ZpImBtnResizeDebugPanel->SetImageIndex(100);
        ZpImBtnResizeDebugPanel->SetHint(QStringLiteral("Zvětšit panel"));
    }
    ZephroIni->WritePixDPI(QStringLiteral("PanelDebugActualSize"), PanelDebugActualSize);
    ZephroIni->WritePixDPI(QStringLiteral("PanelDebugExpandedSize"), PanelDebugExpandedSize);
}

void TFormMainZephro::ZpImBtnDebugClearClick(TObject *)
{
    // Nothing is deleted: the "-" is a separator, at which GetLastLogs stops, so the panel turns
    // empty while the list keeps the older lines.
    cmdAppDebugAddToLog(QStringLiteral("-"), nullptr);
}

void TFormMainZephro::ZpImBtnCopyDebInfoClick(TObject *)
{
    // Copies what the last refresh built, so lines hidden by their tag or by the line limit are
    // not in the clipboard.
    QGuiApplication::clipboard()->setText(HTML2Text(FPanelHtml));
}

void TFormMainZephro::ZpImBtnDebugInfoClick(TObject *Sender)
{
    if (!Diagnostics)
        return;
    if (Sender == ZpImBtnDebugBasicInfo)
        cmdAppDebugAddToLog(Diagnostics->GetDebugInfoBasic(), nullptr);
    else if (Sender == ZpImBtnDebugDMInfo)
        cmdAppDebugAddToLog(Diagnostics->GetDebugInfoDM(), nullptr);
    else if (Sender == ZpImBtnDebugIcons)
        cmdAppDebugAddToLog(Diagnostics->GetDebugInfoIcons(), nullptr);
}

void TFormMainZephro::ZpImBtnDebugSetClick(TObject *)
{
    if (Diagnostics) {
        QString TimeFormat = ZephroIni->Read(QStringLiteral("LogDebugTimeFormat"), QString());
        std::int32_t Lines = DebugInfoLines;
        if (Diagnostics->ShowLogTypesDialog(LogDebugTypes, TimeFormat, Lines)) {
            QString Shown;
            // The tags are joined with a blank after each: with SQL and NET on and ERR off the
            // value is "SQL NET ". ApplyLogDebugTyes splits it again, so a tag must not contain a
            // blank.
            for (const TLogDebugType &T : LogDebugTypes)
                if (T.odebirat)
                    Shown += T.typ + u' ';
            ZephroIni->Write(QStringLiteral("LogDebugTyes"), Shown);
            ZephroIni->Write(QStringLiteral("LogDebugTimeFormat"), TimeFormat);
            // Zero and negative numbers become 30, so the dialog cannot set the -1 that
            // GetLastLogs takes as no limit.
            DebugInfoLines = Lines > 0 ? Lines : 30;
            // Reads the format back from the settings, so it has to follow the write above.
            SetDebugTimeFormat();
        }
    }
    // Runs after a cancelled dialog as well; the empty text is there only to get the panel
    // refreshed.
    cmdAppExDebugAddToLog(QString(), nullptr);
}

void TFormMainZephro::SetDebugTimeFormat()
{
    QString Format = ZephroIni->Read(QStringLiteral("LogDebugTimeFormat"), QString());
    if (Format.isEmpty()) {
        sTimeLogFormat = QStringLiteral("dd.mm.yyyy hh:nn:ss.zzz");
        return;
    }
    // A format stored in quotes loses them here.
    sTimeLogFormat = DequotedStr(Format, u'"');
}

void TFormMainZephro::ApplyLogDebugTyes(const QString &Shown)
{
    // A "-" is the default RefreshLogDebugTypes passes when no choice is stored, and it leaves the
    // server's flags as they are. An empty string is a real choice and switches every tag off.
    if (Shown == u"-")
        return;
    const QStringList Tags = Shown.split(u' ', Qt::SkipEmptyParts);
    for (TLogDebugType &T : LogDebugTypes)
        T.odebirat = Tags.contains(T.typ);
}

void TFormMainZephro::RefreshLogDebugTypes()
{
    TdmZpFrame *dm = new TdmZpFrame();
    // If the query fails, the previous types stay. On success the server's flags are loaded first,
    // and the user's choice is applied over them at the end.
    if (FastQueryOpen(dm, QStringLiteral("Zephro_LogDebugTypes"), qaView, {}, QString(), cFetchAll, false)) {
        LogDebugTypes.clear();
        for (dm->smResultSet->First(); !dm->smResultSet->Eof(); dm->smResultSet->Next()) {
            TLogDebugType T;
            T.typ = GetStrField(dm, QStringLiteral("typ"), QString());
            T.odebirat = GetIntField(dm, QStringLiteral("odebirat"), 1) == 1;
            T.ikona = GetIntField(dm, QStringLiteral("ikona"), -1);
            T.text = GetStrField(dm, QStringLiteral("text"), QString());
            LogDebugTypes.push_back(T);
        }
    }
    DMCloseFreeAndNil(dm);
    ApplyLogDebugTyes(ZephroIni->Read(QStringLiteral("LogDebugTyes"), QStringLiteral("-")));
}

// ---------------------------------------------------------------------------------------------
// The server's statistics and the client description

QString TFormMainZephro::GetTamsoStat()
{
    DoStartWorking(crHourGlass);
    // The destructor ends the busy state on each way out, including the early returns.
    struct TStop
    {
        ~TStop() { DoStopWorking(); }
    } Stop;
    if (!dmZephro)
        return QString();
    // The old answer must go before the request is sent, or the wait below would take it for the
    // new one.
    dmZephro->TamsoStat.clear();
    if (ClientIsDisconnect || !dmZephro->ClientWire() || !dmZephro->ClientWire()->Active())
        return QString();
    dmZephro->ClientWire()->SendCodedMessage(1028, QByteArray());
    // Waits up to 100 times 100 ms, about ten seconds, plus the time spent on messages. Other
    // event handlers can run inside this loop. A timeout returns an empty string.
    for (int i = 0; i < 100 && dmZephro->TamsoStat.isEmpty(); ++i) {
        Sleep(100);
        Application->ProcessMessages();
    }
    return dmZephro->TamsoStat;
}

namespace {

QString MaskedCommandLine()
{
    QStringList Args;
    for (const QString &A : ZephroCommandLine) {
        QString Arg = A;
        for (const QString &Secret : {QStringLiteral("/p:"), QStringLiteral("/pin:"), QStringLiteral("/qpin:")})
            if (Arg.startsWith(Secret, Qt::CaseInsensitive))
                Arg = Arg.left(Secret.size()) + QStringLiteral("???");
        Args << Arg;
    }
    return Args.join(u' ');
}

QString Bounds(const TRect &R)
{
    return QStringLiteral("%1, %2, %3, %4").arg(R.Left).arg(R.Top).arg(R.Right).arg(R.Bottom);
}

} // namespace

void TFormMainZephro::SaveDebugInfo()
{
    if (ConnectionLost())
        return;
    // P alternates names and values, so anything added must come as a pair.
    TVarArray P = {Variant("XXXUID"), Variant(0),
                   Variant("OPERATING_SYSTEM"), Variant(QSysInfo::prettyProductName()),
                   Variant("ZEPHRO_PATH"), Variant(xDirMain),
                   Variant("PARAMETERS"), Variant(MaskedCommandLine()),
                   Variant("CHARSET"), Variant(QString::number(GetACP())),
                   Variant("IP"), Variant(QSysInfo::machineHostName()),
                   Variant("XXXZEPHROIP"), Variant(0)};
    // Three monitors are always described, a missing one with empty strings, so the set of
    // parameter names does not depend on the machine.
    for (int m = 0; m < 3; ++m) {
        TMonitor *Mon = Screen->Monitors(m);
        P.push_back(Variant(QStringLiteral("MONITOR%1_BOUNDS").arg(m)));
        P.push_back(Variant(Mon ? Bounds(Mon->BoundsRect()) : QString()));
        P.push_back(Variant(QStringLiteral("MONITOR%1_WORKAREA").arg(m)));
        P.push_back(Variant(Mon ? Bounds(Mon->WorkareaRect()) : QString()));
    }
    const int Ppi = Screen->PixelsPerInch();
    P.insert(P.end(), {Variant("PPI"), Variant(QString::number(Ppi)), Variant("DPI2"), Variant(QString::number(Ppi)),
                       Variant("PROXY"), Variant(PROXYSTR),
                       Variant("SYSTEM_FONT"), Variant(CoreFontName + u'|' + QString::number(CoreFontSize)),
                       Variant("SESS_ID"), Variant(dmZephro ? dmZephro->SessionID : QString()),
                       Variant("MAC"), Variant(GetBestMACAddress().left(17)),
                       Variant("LANG_CODE"), Variant(LngZephroCode),
                       Variant("BUILD64"), Variant("1"), Variant("BUILD_BIT"), Variant(64),
                       Variant("OS_BASE_NAME"), Variant(QSysInfo::kernelType()),
                       Variant("OS_FULL_NAME"), Variant(QSysInfo::prettyProductName()),
                       Variant("OS_VERSION"), Variant(QSysInfo::kernelVersion()),
                       Variant("DARKMODE"), Variant(0)});
    FastQueryExec(QStringLiteral("Zephro_Debug8"), qaCreate, P, QString(), true, false);
}

void TFormMainZephro::SaveDebugInfoEx()
{
    // The detailed report is the diagnostics dialog's; without it only the description is kept.
    if (ConnectionLost())
        return;
    const QString Sess = dmZephro ? dmZephro->SessionID : QString();
    // Any answer other than 1 has the basic description saved first, so that the modification
    // below has a row for this session to work on.
    if (GetQueryValue(QStringLiteral("Zephro_Debug8"), qaViewDetail,
                      {Variant("SESS_ID"), Variant(Sess), Variant("XXXUID"), Variant(0)}, 0, false) != 1)
        SaveDebugInfo();
    if (!Diagnostics)
        return;
    FastQueryExec(QStringLiteral("Zephro_Debug8"), qaModify,
                  {Variant("-PODROBNOSTI"), Variant(Diagnostics->DebugReport()), Variant("SESS_ID"), Variant(Sess),
                   Variant("XXXUID"), Variant(0)},
                  QString(), true, false);
}

void TFormMainZephro::WMAddDebugPost(TWMAddDebugPost *Rec)
{
    // Takes ownership of Rec, which the sender must not touch afterwards. It is freed on each
    // path, also when the call comes from another thread and the text is dropped.
    std::unique_ptr<TWMAddDebugPost> Owned(Rec);
    if (Owned && IsMainThread())
        cmdAppErrorAddToLog(Owned->par, nullptr);
}
