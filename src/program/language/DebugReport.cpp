/*
 * Builds the HTML diagnostic page and holds the small probes that fill it with facts about the
 * machine, the session and the connection. GetDebugReport runs two sections through a replaceable
 * table: the first collects environment lines, tries the server file store and appends the logs,
 * the second lists the datasets of the client wires. Both sections append to the shared string
 * sDebug, so a section that throws still leaves its finished lines for GetDebugReport to show. Log
 * lines and server notes pass through ScrubSessionSecrets and then the purifier before they join
 * that text. Since the sections share one buffer without a lock, they have to run one after the
 * other.
 */
#include "program/language/DebugReport.h"

#include "program/browser/uHTML2.h"
#include "program/mainwindow/FormMainZephro.h"
#include "program/startup/AccountIdentity.h"
#include "program/startup/DmZephro.h"
#include "program/startup/NetworkAdapters.h"
#include "program/startup/OAuthClient.h"
#include "program/startup/SelectedDatabase.h"
#include "program/startup/ZephroDeployment.h"
#include "program/startup/ZephroEnvironment.h"
#include "program/startup/ZephroHost.h"
#include "program/startup/ZephroLink.h"
#include "program/startup/ZephroMain.h"
#include "program/startup/uDef.h"
#include "program/startup/uTamso.h"
#include "program/startup/uTamsoDir.h"
#include "program/startup/uZephro.h"

#include "package/foundation/ZpUtils.h"
#include "package/messaging/RudeIONativeClientWire.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "package/richtext/ZpHtmlPurify.h"
#include "package/richtext/uHTML.h"
#include "package/visual/ZpForm.h"
#include "package/visual/ZpFrame.h"
#include "package/visual/ZpImageList.h"
#include "package/visual/ZpPanel.h"
#include "platform/CodePage.h"
#include "platform/Forms.h"
#include "platform/SchemeHandler.h"
#include "platform/StringList.h"

#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QRandomGenerator>
#include <QScreen>
#include <QSettings>
#include <QStorageInfo>
#include <QSysInfo>

#include <cups/cups.h>
#include <netdb.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cmath>

// Holds the text of the section that ran last: BasicSection starts it afresh with an assignment,
// DMSection clears it. GetDebugReport reads it after an exception, so a section has to append here
// as it goes; lines kept in a local variable would be lost when it throws.
QString sDebug;

namespace {

// For plain values on their way into the page: "a<b" becomes "a&lt;b". Applying it twice would
// show the entity itself, so text that is already markup must not go through it.
QString Esc(const QString &Text)
{
    return Text.toHtmlEscaped();
}

QString Ico(int Index)
{
    return html_ico(Index, false, nullptr, ilt16);
}

// The common line: icon, underlined label, bold value.
QString Line(int Icon, const QString &Label, const QString &Value)
{
    // Label and Value are inserted as markup, so a caller escapes anything that comes from the
    // system or the user before passing it.
    return Ico(Icon) + QStringLiteral(" <U>") + Label + QStringLiteral(":</U> <B>") + Value + QStringLiteral("</B><BR>");
}

// " 16 384" like the "### ### ### ### ##0" mask: groups of three digits separated by blanks.
QString Grouped(std::uint64_t Value)
{
    // Works from the right so that the positions still to be visited stay valid after an
    // insertion. For 1234567 the blanks go in at 4 and then at 1, giving "1 234 567"; with three
    // digits or fewer the loop does not run.
    QString Digits = QString::number(Value);
    for (qsizetype At = Digits.size() - 3; At > 0; At -= 3)
        Digits.insert(At, u' ');
    return Digits;
}

QString MiB(std::uint64_t Bytes)
{
    // The shift divides by 1048576 and drops the remainder: 17179869184 bytes become 16384 and are
    // shown as "16 384".
    return Grouped(Bytes >> 20);
}

TFormMainZephro *MainWindow()
{
    // The cast gives null when the main form is missing or of another class, so callers test the
    // result before using it.
    return dynamic_cast<TFormMainZephro *>(GuiApplication()->MainForm());
}

// The lines of a log, each kept to the markup the purifier lets through.
QString LogLines(const TStringList *Log)
{
    QString Result;
    // A null log yields an empty text. Secrets are taken out of the raw line first, so the
    // purifier works on text that has already lost them.
    for (int i = 0; Log && i < Log->Count(); ++i)
        Result += PurifyHTML(ScrubSessionSecrets(Log->Strings(i)), htmlTypeStandardZephro) + QStringLiteral("<BR>");
    return Result;
}

QString FolderLine(const QString &Label, const QString &Folder, bool ReadOnly)
{
    // Icon 95 stands for the unfavourable result (read-only) and 96 for the favourable one, the
    // same pair as in StoreResult. DirSize walks the whole folder tree, so a large folder makes
    // this line slow.
    return Ico(80) + QStringLiteral(" <U>") + Label + QStringLiteral(":</U> <B>") + Esc(Folder) +
           QStringLiteral("</B>") + DirSize(Folder) + u' ' + Ico(ReadOnly ? 95 : 96) + QStringLiteral("</B><BR>");
}

// The desktop entry that hands "zephro://" links to the program, as the link registration wrote it.
QString SchemeRegistration()
{
    QString Result;
    QSettings Entry(UserApplicationsFolder() + QStringLiteral("/zephro-url-handler.desktop"), QSettings::IniFormat);
    Entry.beginGroup(QStringLiteral("Desktop Entry"));
    const auto Value = [&Entry](const QString &Key, bool Present = true) {
        const QString V = Entry.value(Key).toString();
        return Present && !V.isEmpty() ? Esc(V) : QStringLiteral("??");
    };
    const bool Handles = Entry.value(QStringLiteral("MimeType")).toString().contains(QLatin1String("x-scheme-handler/zephro"));
    Result += Value(QStringLiteral("MimeType"), Handles) + QStringLiteral("<br>");
    Result += Value(QStringLiteral("Icon")) + QStringLiteral("<br>");
    Result += Value(QStringLiteral("Name")) + QStringLiteral("<br>");
    Result += Value(QStringLiteral("Exec")) + QStringLiteral("<br>");
    return Result;
}

QString StoreResult(int Result)
{
    // Zero is success. For anything else the text comes from the store's shared last error, so
    // this has to run before another store call can replace it.
    return Result == 0 ? Ico(96) + QStringLiteral("<br>") : Ico(95) + Esc(TamsoLastDirError) + QStringLiteral("<br>");
}

// One call of the store: its result, or -999 with the error's text as the store's last error
// (no connection, a lost one).
int StoreCall(const std::function<int()> &Call)
{
    // Turns an Exception into an ordinary failure code, so that one failed step shows as a line
    // and the following steps are still tried. An exception of another type passes through and
    // ends the section.
    try {
        return Call();
    } catch (const Exception &E) {
        TamsoLastDirError = E.Message;
        return -999;
    }
}

// The round trip through the server file store's test root.
void FileStoreTests()
{
    // The steps depend on their order: the file is written, looked up, read back and deleted under
    // one name. The results are not used to stop the sequence, so the deletion is attempted even
    // after a failed read.
    const QString Root = QStringLiteral("ZephroTest");
    // The random number, 0 to 16777214, makes it unlikely that two clients testing at the same
    // time use the same file. The accented letters also put the handling of non-ASCII names to the
    // test.
    const QString Name = QStringLiteral("čůř") + QString::number(QRandomGenerator::global()->bounded(16777215));
    // "čůř" in code page 1250, whatever the process's code page is.
    const QByteArray Content("\xE8\xF9\xF8");
    const QString Label = Ico(73) + QStringLiteral(" <U>Test FileSystému - ");
    QString Listing;
    sDebug += Label + QStringLiteral("adresář:</U>") +
              StoreResult(StoreCall([&] { return FastDir(Root, QString(), Listing); }));
    sDebug += Label + QStringLiteral("vytvoření souboru:</U>") +
              StoreResult(StoreCall([&] { return FastWriteFile(Root, Name, QString(), Content); }));
    bool Exists = false;
    sDebug += Label + QStringLiteral("test souboru:</U>") +
              StoreResult(StoreCall([&] { return FastExistsFile(Root, Name, QString(), Exists); }));
    QByteArray Read;
    // The read is kept apart from its output because two results are shown: whether the bytes
    // match what was written, and whether the call itself succeeded. The comparison icon appears
    // only after a successful call.
    const int ReadResult = StoreCall([&] { return FastReadFile(Root, Name, QString(), Read); });
    sDebug += Label + QStringLiteral("čtení souboru:</U>");
    if (ReadResult == 0)
        sDebug += Ico(Read == Content ? 96 : 95);
    sDebug += StoreResult(ReadResult);
    sDebug += Label + QStringLiteral("smazání souboru:</U>") +
              StoreResult(StoreCall([&] { return FastDeleteFile(Root, Name, QString()); }));
}

QString HelpLinks()
{
    const QString Help = gSelectedDatabase.DeploymentInUse().HelpAddress;
    // Page is converted from Latin-1 and appended to the deployment's help address as it stands,
    // so it needs its leading slash. Caption is converted from UTF-8 and may carry accents.
    const struct
    {
        const char *Page;
        const char *Caption;
    } Links[] = {
        {"", "Zephro"},
        {"/instalace", "WIKI nápověda, co dělat v případě: Instalace Zephra, terminálový server"},
        {"/server-nenalezen", "WIKI nápověda, co dělat v případě: Nebyl nalezen aplikační server"},
        {"/odpojeni", "WIKI nápověda, co dělat v případě: Odpojení od aplikačního serveru"},
        {"/pouze-pro-cteni", "WIKI nápověda, co dělat v případě: Aplikace pouze pro čtení"},
        {"/docasny-soubor", "WIKI nápověda, co dělat v případě: Nelze vytvořit dočasný soubor pro modul"},
    };
    QString Result;
    for (const auto &L : Links)
        Result += htm_a(Help + QString::fromLatin1(L.Page), QString::fromUtf8(L.Caption)) + QStringLiteral("<br>");
    return Result;
}

void AddSecret(QStringList &Secrets, const QString &Secret)
{
    // The check for an empty value is essential: HideSecret searches with indexOf, which finds an
    // empty string at every position, and its loop would not end. Duplicates are dropped to save a
    // second pass.
    if (!Secret.isEmpty() && !Secrets.contains(Secret))
        Secrets << Secret;
}

bool WordChar(QChar C)
{
    // Letters and digits of any script count; punctuation does not, so a PIN after "=", ":" or "_"
    // still stands alone.
    return C.isLetterOrNumber();
}

// Every place of Secret in Text. A short one (a PIN) only where it stands as a word of its own:
// taken out of a longer number it would tell its digits by the gap.
void HideSecret(QString &Text, const QString &Secret)
{
    constexpr qsizetype cAnywhere = 8;
    const QString Hidden = QStringLiteral("???");
    for (qsizetype At = Text.indexOf(Secret); At >= 0; At = Text.indexOf(Secret, At)) {
        const qsizetype End = At + Secret.size();
        const bool Alone = (At == 0 || !WordChar(Text[At - 1])) && (End >= Text.size() || !WordChar(Text[End]));
        if (Secret.size() >= cAnywhere || Alone) {
            Text.replace(At, Secret.size(), Hidden);
            At += Hidden.size();
        } else {
            At = End;
        }
    }
}

QString BasicSection(TZpForm *Form)
{
    DoStartWorking(crHourGlass);
    // The destructor ends the working state on every way out, including an exception from one of
    // the many probes below.
    struct TStop
    {
        ~TStop() { DoStopWorking(); }
    } Stop;
    TFormMainZephro *Main = MainWindow();
    // Both the data module and its wire may be missing, as before a connection. The report is
    // still wanted then, so later uses of either are guarded.
    TRudeIONativeClientWire *Wire = dmZephro ? dmZephro->ClientWire() : nullptr;

    sDebug = Line(539, QStringLiteral("Zephro"),
                  Esc(ZephroName) + QStringLiteral(", v.: ") + Esc(ZephroVer) + QStringLiteral(", sessionID = ") +
                      Esc(dmZephro ? dmZephro->SessionID : QString()) + QStringLiteral(", bit. = 64"));
    QString Tamso = Ico(507) + QStringLiteral(" <U>Tamso:</U> <B>");
    if (Wire)
        Tamso += Esc(Wire->Address()) + u':' + QString::number(Wire->Port());
    Tamso += u':' + Esc(dmZephro ? dmZephro->InstanceDB : QString()) + QStringLiteral(" (") + Esc(GetInstanceName()) +
             QStringLiteral(")</B>");
    if (PROXY)
        Tamso += QStringLiteral(" PROXY ") + Esc(PROXYSTR);
    sDebug += Tamso + QStringLiteral("<BR>");
    sDebug += Ico(167) + QStringLiteral(" <U>LoadBalancing:</U> <br>") + // The server choice is the program's own markup: kept to what the purifier lets through.
              (Main ? PurifyHTML(ScrubSessionSecrets(Main->TamsoServerInfo), htmlTypeStandardZephro) : QString());
    sDebug += Line(66, QStringLiteral("Host name"), Esc(GetName()));
    sDebug += Line(200, QStringLiteral("Paměť"),
                   MiB(MemoryAll()) + QStringLiteral(" MB (celkem), ") + MiB(MemoryUsed()) +
                       QStringLiteral(" MB (obsazená), ") + MiB(MemoryAvail()) + QStringLiteral(" MB (dostupná)"));
    sDebug += Ico(502) + QStringLiteral(" <U>User name:</U> <B>") + Esc(GetUserFromWindows()) + QStringLiteral(" / ") +
              Esc(GetComputerNetName()) + QStringLiteral("</B>") +
              (IsWindowsAdmin() ? QStringLiteral(" (ADMIN)<BR>") : QStringLiteral(" (USER)<BR>"));
    QString Domain, User;
    if (GetProcessUser(std::uint32_t(getpid()), Domain, User))
        sDebug += Line(502, QStringLiteral("AD"), Esc(Domain) + QStringLiteral(" / ") + Esc(User));
    else
        sDebug += Ico(502) + QStringLiteral(" <U>AD:</U> <B>detection failed</B><BR>");
    sDebug += Line(502, IsAutoRunDisabled() ? QStringLiteral("Autorun disabled") : QStringLiteral("Autorun enabled"),
                   Esc(GetDomain()));
    sDebug += Line(369, QStringLiteral("Internet MAC"), Esc(GetBestMACAddress()));
    sDebug += Line(66, QStringLiteral("Host IP/by Tamso"),
                   Esc(GetQueryValueS(QStringLiteral("Global_XXXZEPHROIP"), qaViewDetail,
                                      {Variant("XXXZEPHROIP"), Variant(0)}, QStringLiteral("-999"), false)));
    sDebug += Line(70, QStringLiteral("OS"), Esc(TestWindows()));
    sDebug += Ico(80) + QStringLiteral(" <U>Adresář Zephro:</U> <B>") + Esc(xDirMain) + QStringLiteral("</B>") +
              DirSize(xDirMain) + QStringLiteral("<BR>");
    sDebug += FolderLine(QStringLiteral("Adresář TEMP"), DiskDirTemp, TestReadOnly());
    sDebug += FolderLine(QStringLiteral("Adresář LIB"), DiskDirLib, TestReadOnly(DiskDirLib));
    sDebug += FolderLine(QStringLiteral("Adresář WEB CACHE"), DiskDirCache, TestReadOnly(DiskDirCache));
    // An empty program folder falls back to the current directory, so that the line still
    // describes a real volume.
    const QStorageInfo Disk(xDirMain.isEmpty() ? QDir::currentPath() : xDirMain);
    // QStorageInfo reports -1 for a size it does not know. Clamping to 0 comes before the cast to
    // unsigned, where -1 would turn into an enormous number.
    const qint64 Total = Disk.isValid() ? std::max<qint64>(Disk.bytesTotal(), 0) : 0;
    const qint64 Free = Disk.isValid() ? std::max<qint64>(Disk.bytesAvailable(), 0) : 0;
    sDebug += Ico(80) + QStringLiteral(" <U>Disk:</U> <B>") + Esc(Disk.rootPath()) + u' ' + MiB(std::uint64_t(Total)) +
              QStringLiteral(" MB / ") + MiB(std::uint64_t(Free)) + QStringLiteral(" MB </B><BR>");
    sDebug += Line(502, QStringLiteral("Orko login"), Esc(Wire ? FromAnsi(Wire->UserName()) : QString()));
    if (dmZephro && !dmZephro->VUID.isEmpty())
        sDebug += Line(397, QStringLiteral("Steal ID"), Esc(dmZephro->VUID));
    if (Main && Main->IsRemoteConnect())
        sDebug += Line(66, QStringLiteral("REMOTE CONNECTION"), QStringLiteral("TRUE"));
    sDebug += Ico(257) + QStringLiteral(" <U>Parametry:</U> ") + htm_b(GetParametry()) + QStringLiteral("<BR>");
    sDebug += Ico(340) + QStringLiteral(" <U>Knihovny:</U><BR>");
    // The number printed is the control's position in the dock plus one. Controls that are not
    // frames are skipped but still counted, so gaps in the numbering are normal.
    if (Main && Main->PanelDock)
        for (int i = 0; i < Main->PanelDock->ControlCount(); ++i)
            if (auto *Frame = dynamic_cast<TZpFrame *>(Main->PanelDock->Controls(i))) {
                // The version in the frame's record is preferred; a frame without a record reports
                // its own.
                TRecLMB *Rec = Main->GetFrameRecByFrame(Frame);
                sDebug += QStringLiteral("c.") + QString::number(i + 1) + QStringLiteral("<B>: ") + Esc(Frame->Name()) +
                          QStringLiteral(", ") + Esc(Frame->Caption()) + QStringLiteral(", ") +
                          Esc(Rec ? Rec->Ver : Frame->Ver()) + (Frame->Visible() ? QStringLiteral(", ACTIVE") : QString()) +
                          QStringLiteral("</B><BR>");
            }
    sDebug += Line(48, QStringLiteral("Datum a čas"), Esc(DateTimeToStr(Now())));
    // Formatting 1.1 reveals the decimal separator in force, a comma or a point.
    sDebug += Line(92, QStringLiteral("Formát čárky/tečky"), Esc(FloatToStr(1.1)));
    sDebug += Line(71, QStringLiteral("Kódování"), QString::number(GetACP()));
    QString FontName;
    int FontHeight = 0;
    if (Form)
        Form->GetCoreFont(FontName, FontHeight);
    sDebug += Line(247, QStringLiteral("Systemový font"), Esc(FontName) + QStringLiteral(", ") + QString::number(FontHeight));
    const int Ppi = Screen->PixelsPerInch();
    // 96 pixels per inch count as 100 %, so 120 gives 125% and 144 gives 150%.
    sDebug += Ico(132) + QStringLiteral(" <U>PPI:</U> <B>") + QString::number(Ppi) + QStringLiteral(", ") +
              QString::number(std::lround(Ppi * 100.0 / 96)) + QStringLiteral("%</B><BR>");
    sDebug += Line(52, QStringLiteral("DARKMODE"), GetDarkMode());
    // Without a form there is no scaling to ask for, and the nominal size is shown unchanged.
    const auto Pix = [Form](int V) { return QString::number(Form ? Form->GetDPIpix(V) : V); };
    sDebug += Line(132, QStringLiteral("Ikony"),
                   QStringLiteral("16=") + Pix(16) + QStringLiteral(", 24=") + Pix(24) + QStringLiteral(", 64=") + Pix(64));
    TMonitor *Primary = Screen->PrimaryMonitor();
    const TRect Work = Primary ? Primary->WorkareaRect() : TRect();
    // Converts physical pixels to their size at 96 PPI: a width of 2880 at 144 PPI is shown as
    // 1920. The lower bound of 1 prevents a division by zero, and a missing primary monitor gives
    // the values of a default TRect.
    sDebug += Line(5, QStringLiteral("Primární monitor, pracovní plocha přepočtená přes PPI"),
                   QStringLiteral("%1 x %2").arg(Work.Width() * 96 / std::max(Ppi, 1)).arg(Work.Height() * 96 / std::max(Ppi, 1)));
    sDebug += Line(56, QStringLiteral("Monitory"), QString::number(Screen->MonitorCount()));
    for (int i = 0; i < Screen->MonitorCount(); ++i) {
        TMonitor *M = Screen->Monitors(i);
        if (!M)
            continue;
        const TRect B = M->BoundsRect(), W = M->WorkareaRect();
        // Each arg() call fills the lowest-numbered marker still left, so the calls must stay in
        // the order of the markers %1 to %14.
        sDebug += QStringLiteral("%1: [%2] primární:%3, PPI: %4, rozměr: %5 x %6 pix, bounds(%7, %8, %9, %10) "
                                 "workarea(%11, %12, %13, %14)<BR>")
                      .arg(i)
                      .arg(M->MonitorNum())
                      .arg(M->Primary() ? QStringLiteral("1") : QStringLiteral("0"))
                      .arg(M->PixelsPerInch())
                      .arg(M->Width())
                      .arg(M->Height())
                      .arg(B.Left)
                      .arg(B.Top)
                      .arg(B.Right)
                      .arg(B.Bottom)
                      .arg(W.Left)
                      .arg(W.Top)
                      .arg(W.Right)
                      .arg(W.Bottom);
    }
    sDebug += Line(79, QStringLiteral("Výchozí tiskárna"), Esc(GetDefaultPrinter()));
    sDebug += Line(26, QStringLiteral("WM_ZEPHROMESSAGE"), QString::number(WM_ZEPHROMESSAGE));
    sDebug += Ico(26) + QStringLiteral(" <U>URL Zephro:</U><BR>");
    try {
        sDebug += SchemeRegistration();
    } catch (...) {
        // What could be read stays; the registration never ends the report.
    }
    sDebug += Ico(261) + QStringLiteral(" <U>Test EDGE:</U><br>browser version: ") + Esc(CheckWebView2()) +
              QStringLiteral("<br>language: <br>");
    sDebug += Ico(261) + QStringLiteral(" <U>Test IE:</U><BR>") + GetDebugInfoIE() + QStringLiteral("<br>");
    FileStoreTests();
    sDebug += Ico(8) + QStringLiteral(" <U>Odkazy na nápovědu:</U><BR>") + HelpLinks();
    // A time of 0 means that no such event has been recorded, and dashes take the place of a date.
    sDebug += Line(320, QStringLiteral("Tamso událost 1006"),
                   Main && Main->Last1006 != 0 ? Esc(DateTimeToStr(Main->Last1006)) : QStringLiteral(" --- "));
    sDebug += Ico(316) + QStringLiteral(" <U>Error Log:</U><BR>") + LogLines(ListErrorLog);
    sDebug += Ico(316) + QStringLiteral(" <U>Tamso Log:</U><BR>") + LogLines(ListTamsoLog);
    return sDebug;
}

QString DMSection()
{
    DoStartWorking(crHourGlass);
    struct TStop
    {
        ~TStop() { DoStopWorking(); }
    } Stop;
    // Cleared before anything can fail, so that an error in this section does not make
    // GetDebugReport print the basic section a second time.
    sDebug.clear();
    // This message is returned without being stored, so sDebug stays empty in this case.
    if (!dmZephro || !dmZephro->ClientWire())
        return Ico(113) + QStringLiteral(" neexistuje DMZEPHRO nebo aktuální CLIENTWIRE");
    sDebug += DebugInfoWire(dmZephro->ClientWire());
    // Walks the kept wires from the back of the container, which puts the latest added first.
    // DebugInfoWire uses its argument unchecked, so the container must hold no null.
    for (auto It = dmZephro->OldClientWire.rbegin(); It != dmZephro->OldClientWire.rend(); ++It)
        sDebug += DebugInfoWire(*It);
    return sDebug;
}

} // namespace

// The table is created on the first call and handed out by reference, so a replaced function stays
// in force for the rest of the process. GetDebugInfoBasic and GetDebugInfoDM go through it as
// well.
TDebugReportSections &DebugReportSections()
{
    static TDebugReportSections Sections{BasicSection, DMSection};
    return Sections;
}

// The sections put no secret into their text: the command line's secret values are left out and
// the texts that may hold one (the logs, the server's notes) lose theirs before they go in.
QString GetDebugInfoBasic(TZpForm *aParentForm)
{
    return DebugReportSections().Basic(aParentForm);
}

QString GetDebugInfoDM()
{
    return DebugReportSections().DM();
}

QString GetDebugReport(TZpForm *aParentForm)
{
    QString Result = QStringLiteral("<HTML><BODY>");
    // Used in place of a section's return value, which is lost when it throws: sDebug supplies the
    // lines finished so far, followed by the red message.
    const auto Failed = [&Result](const QString &Text) {
        Result += sDebug + htm_format(Text, {html_bold, html_red}) + QStringLiteral("<br>");
    };
    // Each section has its own try block, so a failure in the basic part does not keep the
    // datasets off the page.
    try {
        Result += DebugReportSections().Basic(aParentForm);
    } catch (...) {
        Failed(QStringLiteral("Došlo k chybě při načítání debuginfa - základ"));
    }
    try {
        Result += DebugReportSections().DM();
    } catch (...) {
        Failed(QStringLiteral("Došlo k chybě při načítání debuginfa - datasety"));
    }
    Result += QStringLiteral("</BODY></HTML>");
    return Result;
}

QString GetDebugInfoIcons(TZpForm *aParentForm)
{
    TZpImageList *List = aParentForm ? aParentForm->GetCoreZpImageList(ilt16) : nullptr;
    QString Result;
    // A missing form or list gives an empty text. Indexes are padded to three digits (7 becomes
    // "007") so that they line up, and a break follows 9, 19, 29 and so on.
    for (int i = 0; List && i < List->Count(); ++i) {
        Result += html_ico(i, false, aParentForm, ilt16) + QStringLiteral(" %1 ").arg(i, 3, 10, QLatin1Char('0'));
        if ((i + 1) % 10 == 0)
            Result += QStringLiteral("<br>");
    }
    return Result;
}

QString DebugQueryActionName(std::int32_t Action)
{
    switch (Action & 0xFF) {
    case 16: return QStringLiteral("create");
    case 32: return QStringLiteral("modify");
    case 33: return QStringLiteral("modify ts");
    case 48: return QStringLiteral("delete");
    case 64: return QStringLiteral("view");
    case 80: return QStringLiteral("view-detail");
    default: return QStringLiteral("??");
    }
}

// Wire must not be null; DMSection checks the current one before it calls.
QString DebugInfoWire(TRudeIONativeClientWire *Wire)
{
    QString Result = Ico(308) + QStringLiteral(" <U>ClientWireName:</U> <B>") + Esc(Wire->Name()) + QStringLiteral("</B> ") +
                     Ico(308) + QStringLiteral(" <U>ClientWireAddress:</U> <B>") + Esc(Wire->Address()) +
                     QStringLiteral("</B> ") + Ico(308) + QStringLiteral(" <U>DataSetCount:</U> <B>") +
                     QString::number(Wire->DataSetCount()) + QStringLiteral("</B><BR>");
    for (int i = 0; i < Wire->DataSetCount(); ++i) {
        TComponent *C = Wire->DataSets(i);
        auto *DS = dynamic_cast<TRudeIOServerMethodDataSet *>(C);
        // An active server dataset is described by its query name, action and row counts. Anything
        // else in the list, a closed dataset included, is shown by the name of its owner, or by an
        // empty name if it has none.
        if (DS && DS->Active()) {
            const auto Param = [DS](const QString &Name) { return DS->FindParam(Name); };
            // These parameters are optional on a dataset, so each pointer is tested before its
            // value is read.
            TZpParam *Name = Param(cParamQueryName), *Action = Param(cParamQueryAction), *Rows = Param(cParamQueryRows);
            Result += Ico(309) + QStringLiteral(" <b>") + Esc(Name ? Name->AsString() : QString()) + QStringLiteral(" (") +
                      DebugQueryActionName(Action && !Action->IsNull() ? Action->AsInteger() : 0) +
                      QStringLiteral(")</b>, rec cnt = <b>") + QString::number(DS->RecordCount()) + QStringLiteral("</b>");
            if (Rows)
                Result += QStringLiteral("/<b>") + Esc(Rows->AsString()) + QStringLiteral("</b>");
            // -1 is the setting for an unlimited fetch and is printed as "all"; other values
            // appear as the number itself.
            Result += DS->RowsToReturn() == -1 ? QStringLiteral(" + <b>all</b>")
                                                : QStringLiteral(" + <b>") + QString::number(DS->RowsToReturn()) +
                                                      QStringLiteral("</b>");
        } else {
            Result += Ico(309) + QStringLiteral(" <b>") + Esc(C && C->Owner() ? C->Owner()->Name() : QString()) +
                      QStringLiteral("</b>");
        }
        Result += QStringLiteral("<BR>");
    }
    return Result;
}

QString ScrubSessionSecrets(const QString &Text)
{
    // Gathered anew on each call, because a reconnect or a fresh sign-in can change the values
    // while the program runs.
    QStringList Secrets;
    AddSecret(Secrets, LoginPassword);
    AddSecret(Secrets, PIN);
    AddSecret(Secrets, QPIN);
    if (dmZephro) {
        AddSecret(Secrets, dmZephro->Hash);
        if (dmZephro->ClientWire())
            AddSecret(Secrets, FromAnsi(dmZephro->ClientWire()->Password()));
        // Passwords of replaced wires are included because older log lines may still contain them.
        for (TRudeIONativeClientWire *W : dmZephro->OldClientWire)
            AddSecret(Secrets, FromAnsi(W->Password()));
    }
    if (TOAuthClient *OAuth = ZephroHost() ? ZephroHost()->OAuthClient() : nullptr) {
        AddSecret(Secrets, OAuth->HeldAccessToken());
        AddSecret(Secrets, OAuth->AuthorizedRefreshToken());
    }
    // The longest first, so that a secret inside another goes with it.
    std::sort(Secrets.begin(), Secrets.end(), [](const QString &A, const QString &B) { return A.size() > B.size(); });
    QString Result = Text;
    for (const QString &S : Secrets) {
        HideSecret(Result, S);
        // A text may already be escaped when it arrives: the secret "a&b" then reads "a&amp;b" and
        // the raw search misses it. The second pass runs only if escaping changes the secret.
        if (const QString E = Esc(S); E != S)
            HideSecret(Result, E);
    }
    return Result;
}

// ---------------------------------------------------------------------------------------------
// Environment helpers

QString GetName()
{
    // The buffer is zeroed and its last byte withheld from gethostname, so the name is terminated
    // even if it was cut to fit.
    char Host[256] = {};
    if (gethostname(Host, sizeof Host - 1) != 0)
        return QString();
    addrinfo Hints{};
    Hints.ai_family = AF_UNSPEC;
    Hints.ai_flags = AI_CANONNAME;
    addrinfo *Info = nullptr;
    if (getaddrinfo(Host, nullptr, &Hints, &Info) != 0 || !Info)
        return QString();
    // The name is copied into a QString before freeaddrinfo releases the memory it points to.
    const QString Name = Info->ai_canonname ? QString::fromLocal8Bit(Info->ai_canonname) : QString();
    freeaddrinfo(Info);
    return Name;
}

QString GetParametry()
{
    QString Result = u'(' + ParamsUpdate + QStringLiteral(") ");
    for (const QString &Arg : ZephroCommandLine) {
        QString Shown = Arg;
        // The length test protects the access to the first character when an argument is empty.
        if (Arg.size() > 1 && (Arg[0] == u'/' || Arg[0] == u'-'))
            for (const QLatin1String Switch : {QLatin1String("p:"), QLatin1String("pin:"), QLatin1String("qpin:")})
                if (Arg.mid(1).startsWith(Switch, Qt::CaseInsensitive)) {
                    Shown = Arg.left(1 + Switch.size()) + QStringLiteral("???");
                    break;
                }
        Result += Shown + u' ';
    }
    return Result;
}

QString GetPPI()
{
    return QString::number(Screen->PixelsPerInch());
}

QString GetPPI2()
{
    const QScreen *S = QGuiApplication::primaryScreen();
    // Qt's vertical value may be fractional and is rounded; without a primary screen the value of
    // GetPPI stands in.
    return S ? QString::number(std::lround(S->logicalDotsPerInchY())) : GetPPI();
}

QString GetComputerNetName()
{
    char Host[256] = {};
    if (gethostname(Host, 255) != 0)
        return QString();
    return QString::fromLocal8Bit(Host).left(255);
}

QString GetDefaultPrinter()
{
    try {
        // The user's default (lpoptions, LPDEST, PRINTER) or the server's.
        cups_dest_t *Dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
        if (!Dest)
            return QString();
        QString Result = QString::fromUtf8(Dest->name);
        const char *Model = cupsGetOption("printer-make-and-model", Dest->num_options, Dest->options);
        const char *Uri = cupsGetOption("device-uri", Dest->num_options, Dest->options);
        // Both commas are written even if the driver or the device is unknown, so the three parts
        // keep their places.
        Result += u',' + QString::fromUtf8(Model ? Model : "") + u',' + QString::fromUtf8(Uri ? Uri : "");
        // CUPS allocated the destination and its options. They are freed here, after the strings
        // have been copied; Model and Uri are invalid from then on.
        cupsFreeDests(1, Dest);
        return Result;
    } catch (...) {
        return QStringLiteral("ERROR!");
    }
}

QString GetUserFromWindows()
{
    try {
        // Uses the effective user, whose rights the process acts with. The record lies in storage
        // that the C library reuses, so the name is copied at once.
        const passwd *P = getpwuid(geteuid());
        return P && P->pw_name ? QString::fromLocal8Bit(P->pw_name) : QStringLiteral("Unknown");
    } catch (...) {
        return QStringLiteral("ERROR!");
    }
}

QString TestWindows()
{
    return ZpuGetOSorEmulatorVersionClassStrWithDetail();
}

QString GetInstanceName()
{
    return GetQueryValueS(QStringLiteral("Zephro_GetInstanceName"), qaViewDetail, {}, QStringLiteral("???"), false);
}

QString GetDarkMode()
{
    const QColor Window = QGuiApplication::palette().color(QPalette::Window);
    // Lightness runs from 0 to 255 and 128 is the middle: a window colour of #202020 has 32 and
    // counts as dark.
    return Window.lightness() < 128 ? QStringLiteral("DARK") : QStringLiteral("LIGHT");
}

std::int64_t GetDirectorySize(const QString &Directory)
{
    std::int64_t Size = 0;
    if (Directory.isEmpty())
        return 0;
    // Hidden files are counted, symbolic links are not, and linked folders are not entered, so a
    // link that points back up the tree cannot cause an endless walk. The sum is of file lengths,
    // which can differ from the disk space occupied.
    QDirIterator It(Directory, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (It.hasNext()) {
        It.next();
        Size += It.fileInfo().size();
    }
    return Size;
}

QString DirSize(const QString &Directory)
{
    // Integer division rounds down: 5767168 bytes, which is 5.5 MiB, show as 5, and a folder below
    // 1 MiB shows as 0.
    return QStringLiteral(", %1 MB").arg(GetDirectorySize(Directory) / 1048576);
}

std::uint64_t MemoryAll()
{
    struct sysinfo Info{};
    // The kernel counts in units of mem_unit bytes. The cast comes before the multiplication so
    // that the product is formed in 64 bits; a failed call gives 0.
    return sysinfo(&Info) == 0 ? std::uint64_t(Info.totalram) * Info.mem_unit : 0;
}

std::uint64_t MemoryAvail()
{
    struct sysinfo Info{};
    // Adds free memory and buffers before scaling, as both are counted in the same unit.
    return sysinfo(&Info) == 0 ? (std::uint64_t(Info.freeram) + Info.bufferram) * Info.mem_unit : 0;
}

std::uint64_t MemoryUsed()
{
    QFile Statm(QStringLiteral("/proc/self/statm"));
    if (!Statm.open(QIODevice::ReadOnly))
        return 0;
    // The second field of statm is the resident set in pages: 2560 pages of 4096 bytes are
    // 10485760 bytes, or 10 MiB. A missing or unreadable field gives 0.
    const QList<QByteArray> Fields = Statm.readAll().split(' ');
    bool Ok = false;
    const std::uint64_t Pages = Fields.size() > 1 ? Fields[1].toULongLong(&Ok) : 0;
    return Ok ? Pages * std::uint64_t(sysconf(_SC_PAGESIZE)) : 0;
}

QString GetDebugInfoIE()
{
    // The program carries no Internet Explorer engine to ask.
    return QStringLiteral("IE ERROR");
}

QImage DebugImageListBitmap(TZpImageList *List)
{
    if (!List)
        return QImage();
    // Rounds up to full columns: 32 icons need one, 33 need two, and an empty list still gets one
    // so that the image has a width.
    const int Columns = std::max(1, (List->Count() + 31) / 32);
    // The height is 32 rows of 18 pixels plus the top margin of 2, which makes 578. Changing the
    // row height or the number of rows means changing this figure and the positions below
    // together.
    QImage Bitmap(Columns * 50, 578, QImage::Format_RGB888);
    Bitmap.fill(Qt::white);
    QPainter P(&Bitmap);
    P.setPen(Qt::black);
    QFont F(QStringLiteral("DejaVu Sans"));
    // A size in pixels keeps the numbers inside their 16-pixel rows whatever the DPI of the
    // screen.
    F.setPixelSize(10);
    P.setFont(F);
    for (int i = 0; i < List->Count(); ++i) {
        // Icons run down a column before the next one starts: index 33 falls in column 1, row 1,
        // and is drawn at 52, 20.
        const int X = (i / 32) * 50 + 2, Y = (i % 32) * 18 + 2;
        const QImage Icon = List->Image(i);
        if (!Icon.isNull())
            P.drawImage(QRect(X, Y, 16, 16), Icon);
        // Margin 2, offset 18 and width 30 add up to the 50 pixels of a column, so the text box
        // ends where the next column begins. The index is drawn even if the icon is null, which
        // keeps gaps in the list visible.
        P.drawText(QRect(X + 18, Y, 30, 16), Qt::AlignLeft | Qt::AlignVCenter, QString::number(i));
    }
    return Bitmap;
}
