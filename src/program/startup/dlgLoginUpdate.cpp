// The login dialog's self-update: the offer, the download panel, the downloads of the updater
// and the client from the maker's web server, their check against the hashes the application
// server names, the extraction and the start of the updater.
#include "program/startup/dlgLogin.h"

#include "program/browser/uBrowserHttps.h"
#include "program/startup/MsgBoxes.h"
#include "program/startup/PrivateDownload.h"
#include "program/startup/SelectedDatabase.h"
#include "program/startup/ShellMessages.h"
#include "program/startup/UpdateHashes.h"
#include "program/startup/ZephroDeployment.h"
#include "program/startup/ZephroEnvironment.h"
#include "program/startup/ZephroStarter.h"
#include "program/startup/uDef.h"
#include "program/startup/uZephro.h"
#include "program/startup/uZephroVer.h"
#include "program/startup/uZipExtract.h"

#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpLabel.h"
#include "package/controls/ZpProgressBar.h"
#include "package/tabs/ZpCoolPages.h"
#include "package/visual/ZpPanel.h"
#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Component.h"
#include "platform/Folders.h"
#include "platform/Streams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <map>
#include <memory>
#include <typeinfo>

namespace {

// Each archive name does three jobs: it is the file name in the update folder, the last part of
// the download address and the key under which the hash is requested and looked up. Changing it in
// one of these places alone would make the hash lookup miss and the archive be refused.
const QString cUpdaterZip = QStringLiteral("ZephroUpdater.exe.zip");
const QString cUpdaterExe = QStringLiteral("ZephroUpdater.exe");
const QString cClientZip = QStringLiteral("Zephro64.zip");

// The hashes the server named for this update (empty until UpdateZephro asks).
std::map<QString, QString> gUpdateHashes;

// Formats a time for the progress label and falls back to "-:-:-" when there is nothing sensible
// to show, so the progress callback never fails over a time.
QString TimeText(TDateTime Value)
{
    // The negated comparison also catches NaN, for which Value > 0 is false; isfinite then catches
    // positive infinity.
    if (!(Value > 0) || !std::isfinite(Value))
        return QStringLiteral("-:-:-");
    try {
        return TimeToStr(Value);
    } catch (...) {
        return QStringLiteral("-:-:-");
    }
}

} // namespace

// Creates the controls that the progress callback writes to, so it has to run before the first
// download. ZpPanelDownload and LabelNahravam must already exist, as the panel is placed one
// scaled pixel below the label.
void TDialogLogin::BuildDownloadPanel()
{
    auto Px = [this](int Value) { return GetDPIpix(Value); };
    // Below the header and the "downloading" line when they are shown.
    ZpPanelDownload->SetTop(LabelNahravam->Top() + LabelNahravam->Height() + Px(1));
    // Both labels need HTML enabled because the progress texts begin with a bold tag. Each is 16
    // units high, so tops of 2 and 18 stack them without a gap, and the second ends at 34, just
    // above the progress bar at 36.
    auto Label = [&](const QString &Name, int Top) {
        auto *L = new TZpLabel(this);
        L->SetName(Name);
        L->SetParent(ZpPanelDownload);
        L->SetHTMLEnabled(true);
        L->SetAutoSize(false);
        L->SetBounds(Px(16), Px(Top), Px(330), Px(16));
        L->SetText(QStringLiteral("..."));
        return L;
    };
    ZpLabelTime = Label(QStringLiteral("ZpLabelTime"), 2);
    ZpLabelSize = Label(QStringLiteral("ZpLabelSize"), 18);
    ZpImBtnDockFrameClose = new TZpImBtn(this);
    ZpImBtnDockFrameClose->SetName(QStringLiteral("ZpImBtnDockFrameClose"));
    ZpImBtnDockFrameClose->SetParent(ZpPanelDownload);
    ZpImBtnDockFrameClose->SetStyle(QStringLiteral("Module-Frame"));
    ZpImBtnDockFrameClose->SetImageListForControlType(ilt24);
    ZpImBtnDockFrameClose->SetImageIndex(2);
    ZpImBtnDockFrameClose->SetCaption(QString());
    ZpImBtnDockFrameClose->SetHint(QStringLiteral("Ukončení nahrávání nového souboru"));
    ZpImBtnDockFrameClose->SetBounds(Px(364), Px(4), Px(25), Px(26));
    ZpImBtnDockFrameClose->OnClick = [this](TObject *S) { ZpImBtnDockFrameCloseClick(S); };
    ProgressBarDwnl = new TZpProgressBar(this);
    ProgressBarDwnl->SetName(QStringLiteral("ProgressBarDwnl"));
    ProgressBarDwnl->SetParent(ZpPanelDownload);
    ProgressBarDwnl->SetBounds(Px(16), Px(36), Px(374), Px(16));
}

// Rebuilds the command line as one string in which each kept argument is followed by a space;
// UpdateZephro splits it again at the spaces. For example "/n:abc", "/x", "/P:secret" becomes
// "/n:abca /x ": the first gains an "a", the second is copied and the third is dropped whatever
// its case.
QString TDialogLogin::UpdaterParameters(const QStringList &Args)
{
    QString Result;
    bool Found = false;
    for (const QString &A : Args) {
        // Passwords are not handed to another program.
        if (A.startsWith(QStringLiteral("/p:"), Qt::CaseInsensitive) ||
            A.startsWith(QStringLiteral("/pin:"), Qt::CaseInsensitive) ||
            A.startsWith(QStringLiteral("/qpin:"), Qt::CaseInsensitive))
            continue;
        // The length test leaves a bare "/n" to the plain copy below, so it does not count as
        // found and the default is still appended.
        if (A.size() > 2 && A[0] == u'/' && (A[1] == u'n' || A[1] == u'N')) {
            Result += A + QStringLiteral("a ");
            Found = true;
        } else {
            Result += A + u' ';
        }
    }
    // Without an argument that took the suffix, the updater still gets one: an empty list yields
    // "/n:a ".
    if (!Found)
        Result += QStringLiteral("/n:a ");
    return Result;
}

QString TDialogLogin::UpdateArchiveURL(const QString &Name)
{
    QString Base = gSelectedDatabase.DeploymentInUse().UpdateAddress;
    // Strips all trailing slashes, since the appended path brings its own; a base ending in "//"
    // still gives a single slash before "i".
    while (Base.endsWith(u'/'))
        Base.chop(1);
    return Base + QStringLiteral("/i/zephro/") + Name;
}

// Meant to be polled: it returns false while there is no check thread or the thread has not raised
// its flag, and the timer keeps running until then.
bool TDialogLogin::TestNoveVerzePresWeb()
{
    if (!AppVerThread || !AppVerThread->FNewVer.load())
        return false;
    // The answer is final once the flag is up, so polling stops here even if the version turns out
    // not to be newer.
    TimerTestNoveVerzePresWeb->SetEnabled(false);
    const QString Ver = AppVerThread->FVer;
    // A string without a dot is not taken for a version and never reaches the comparison.
    return Ver.contains(u'.') && VerComp(Ver, ZephroVer) == 1;
}

// Reports a failed deletion to the user but neither throws nor returns a result, so the caller
// carries on either way.
void TDialogLogin::ProtectedDeleteFileWithInfo(const QString &InfoTextFileExists, const QString &InfoTextExcept,
                                               const QString &FilePathName)
{
    static const QString Advice = QStringLiteral("Restartujte počítač a zkuste znovu aktualizovat Zephro.");
    try {
        // exists() follows links and is false for one whose target is gone; the extra isSymLink
        // test lets such a leftover be removed too.
        if (QFileInfo::exists(FilePathName) || QFileInfo(FilePathName).isSymLink()) {
            QFile::remove(FilePathName);
            if (QFileInfo::exists(FilePathName))
                MsgError(InfoTextFileExists + QStringLiteral("<br>") + Advice);
        }
    } catch (...) {
        MsgError(InfoTextExcept + QStringLiteral("<br>") + Advice);
    }
}

void TDialogLogin::ZpImBtnDockFrameCloseClick(TObject *)
{
    if (MsgConfirmation(QStringLiteral("Z důvodů kompatibility lze spustit pouze novou verzi!\r\nMá se přerušit "
                                       "nahrávání nové verze a ukončit Zephro?"),
                        QString(), {mbYes, mbNo}, mtConfirmation, mbYes, mbNo) == mrYes) {
        // Only raises the flag. The running transfer learns of it at its next progress call, and
        // the later steps test it themselves.
        StopDownload = true;
        AutoStart = true;
    }
}

// Runs during the transfer for each progress report: passes on the stop request, then updates the
// bar and both labels, touching only what has changed to avoid needless repainting.
void TDialogLogin::DownloadAndExtractFileProgressEventProc(std::int64_t TotalB, std::int64_t CurrentB, bool &Cancel,
                                                           TDateTime CasUbehl, TDateTime CasZbyvajici,
                                                           std::int32_t PoziceMaxMB, std::int32_t PoziceAktMB,
                                                           std::int32_t, bool FinalniVolani)
{
    Cancel = StopDownload;
    std::int64_t Max = TotalB, Pos = CurrentB;
    if (TotalB > 1024) {
        // Scales the bar to KB, MB or GB by total size, which also keeps large totals within int.
        // With 52428800 bytes in total and 13107200 received, the unit is 1048576, so the maximum
        // is 50 and 12.5 rounds to a position of 13. Totals up to 1024 stay in bytes.
        const double Unit = TotalB <= 1048576 ? 1024.0 : TotalB > 1073741824 ? 1073741824.0 : 1048576.0;
        Max = std::llround(double(TotalB) / Unit);
        Pos = std::llround(double(CurrentB) / Unit);
    }
    if (ProgressBarDwnl->MaxValue() != int(Max) || ProgressBarDwnl->Position() != int(Pos)) {
        ProgressBarDwnl->SetMaxValue(int(std::max<std::int64_t>(Max, 0)));
        ProgressBarDwnl->SetPosition(int(std::max<std::int64_t>(Pos, 0)));
        ProgressBarDwnl->Invalidate();
    }
    bool Changed = false;
    const QString Time = QStringLiteral("<b>%1 %2 / %3").arg(QStringLiteral("čas - time:"), TimeText(CasUbehl),
                                                            TimeText(CasZbyvajici));
    if (ZpLabelTime->Text() != Time) {
        ZpLabelTime->SetText(Time);
        ZpLabelTime->Repaint();
        Changed = true;
    }
    // Outside the final call, a bar whose maximum equals its position, as when both are 0, shows a
    // dash instead of the total.
    const QString Size = FinalniVolani || ProgressBarDwnl->MaxValue() != ProgressBarDwnl->Position()
                             ? QStringLiteral("<b>%1 %2 MB / %3 MB")
                                   .arg(QStringLiteral("nahrává se - downloading:"))
                                   .arg(PoziceAktMB)
                                   .arg(PoziceMaxMB)
                             : QStringLiteral("<b>%1 %2 MB / - MB")
                                   .arg(QStringLiteral("nahrává se - downloading:"))
                                   .arg(PoziceAktMB);
    if (ZpLabelSize->Text() != Size) {
        ZpLabelSize->SetText(Size);
        ZpLabelSize->Repaint();
        Changed = true;
    }
    // Keeps the stop button usable during the download.
    if (Changed)
        Application->ProcessMessages();
}

// Fetches one archive, checks its hash and unpacks it, returning true only if the extraction
// succeeded. A stop, a failed transfer, an empty result or a hash mismatch all give false.
// UpdateZephro must have filled gUpdateHashes beforehand.
bool TDialogLogin::DownloadAndExtractFile(const QString &URL, const QString &UpdateDirFileNameZIP,
                                          const QString &ExtractedFilesDir)
{
    if (StopDownload)
        return false;
    std::int64_t Size = 0;
    // The archive is written, hashed and extracted through one descriptor in the private folder.
    TPrivateDownload Download(UpdateDirFileNameZIP);
    try {
        // Thrown inside the try so that a file that could not be created is reported through the
        // same message as a failed transfer.
        if (!Download.Ok())
            throw EDialogLogin(QStringLiteral("TDialogLogin.DownloadAndExtractFile(UpdateDirFileNameZIP = \"%1\") - %2")
                                   .arg(UpdateDirFileNameZIP, Download.Error()));
        std::int32_t Status = 0;
        THandleStream Out(Download.Handle());
        const bool Ok = GETHttpsPageContentToStream(
            PROXY, PROXYSTR, URL, Size, Status, &Out,
            [this](std::int64_t T, std::int64_t C, bool &Cancel, TDateTime E, TDateTime R, std::int32_t MaxMB,
                   std::int32_t AktMB, std::int32_t P, bool F) {
                DownloadAndExtractFileProgressEventProc(T, C, Cancel, E, R, MaxMB, AktMB, P, F);
            });
        // A transfer broken off by the user is not an error, so it passes without a message and is
        // handled below.
        if (!Ok && !StopDownload)
            throw EDialogLogin(QStringLiteral("TDialogLogin.DownloadAndExtractFile(URL = \"%1\", UpdateDirFileNameZIP = "
                                              "\"%2\") - failed with ServerStatusCode = %3")
                                   .arg(URL, UpdateDirFileNameZIP)
                                   .arg(Status));
    } catch (const Exception &E) {
        MsgError(QStringLiteral("Došlo k chybě ") + TClass(typeid(E)).ClassName() + QStringLiteral(" se zprávou: ") + E.Message);
        return false;
    }
    bool Result = false;
    if (StopDownload) {
        ZpPanelDownload->SetVisible(false);
        LabelNahravam->SetVisible(false);
    } else if (Size > 0) {
        // Nothing is extracted, let alone run, that is not what the server names.
        const QString Name = QFileInfo(UpdateDirFileNameZIP).fileName();
        const auto It = gUpdateHashes.find(Name);
        // A name the server did not list, an empty hash and a differing hash are refused alike.
        // The comparison is an exact string match, so letter case counts.
        if (It == gUpdateHashes.end() || It->second.isEmpty() || Download.Sha256Hex() != It->second) {
            Msg_AktualizacniModulNenalezen();
            return false;
        }
        DoStartWorking(crHourGlass);
        Result = ZipExtract(Download.Handle(), ExtractedFilesDir);
        DoStopWorking();
    }
    return Result;
}

// Runs the whole update: clears old files, gets the hashes, fetches the updater and then the
// client, and starts the updater last. It returns true only if that start succeeded.
bool TDialogLogin::UpdateZephro()
{
    // Password arguments are already dropped at this point, so they are absent from what is passed
    // on below.
    const QString Params = UpdaterParameters(ZephroCommandLine);
    TimerAppServer->SetEnabled(false);
    SetActivePage(PageSheetLogin);
    PageSheetLogin->SetAllReadOnly(true, true);
    LabelNahravam->SetVisible(true);
    ZpPanelDownload->SetVisible(true);
    Repaint();

    // The updater runs from the private folder, where no one else can have put or changed it.
    const QString UpdaterZip = QDir(DiskDirUpdate).filePath(cUpdaterZip);
    const QString Updater = QDir(DiskDirUpdate).filePath(cUpdaterExe);
    const QString ClientZip = QDir(DiskDirUpdate).filePath(cClientZip);
    ProtectedDeleteFileWithInfo(QStringLiteral("Nepodařilo se smazat starý dočasný soubor s aktualizátorem."),
                                QStringLiteral("Došlo k chybě při mazání starého dočasného souboru s aktualizátorem."),
                                UpdaterZip);
    ProtectedDeleteFileWithInfo(QStringLiteral("Nepodařilo se smazat starý aktualizátor."),
                                QStringLiteral("Došlo k chybě při mazání starého aktualizátoru."), Updater);
    ProtectedDeleteFileWithInfo(QStringLiteral("Nepodařilo se smazat starý dočasný soubor s aktualizací."),
                                QStringLiteral("Došlo k chybě při mazání starého dočasného souboru s aktualizací."),
                                ClientZip);

    // The hashes come from the application server over TLS, on a connection of their own.
    QString Address = UpdateServerAddress;
    std::uint16_t Port = UpdateServerPort;
    // Without a configured update server, the first server of the selected database is asked;
    // address and port are replaced together so that they belong to the same server.
    if (Address.isEmpty() && gSelectedDatabase.GetSelectedDatabaseServersCount() > 0) {
        Address = gSelectedDatabase.GetSelectedDatabaseAddress(0);
        Port = std::uint16_t(gSelectedDatabase.GetSelectedDatabasePortTamsoMsg(0));
    }
    gUpdateHashes = FetchUpdateHashes(Address, Port, {cUpdaterZip, cClientZip});
    struct TForget
    {
        // Empties the map on each way out of the function, including the early returns, so hashes
        // from one update cannot vouch for files of a later one.
        ~TForget() { gUpdateHashes.clear(); }
    } Forget;

    // The flag is tested even after success, so a stop that came in late still ends the update
    // before the next step.
    if (!DownloadAndExtractFile(UpdateArchiveURL(cUpdaterZip), UpdaterZip, DiskDirUpdate) || StopDownload)
        return false;
    if (!DownloadAndExtractFile(UpdateArchiveURL(cClientZip), ClientZip, DiskDirUpdate) || StopDownload)
        return false;
    if (QFileInfo::exists(Updater) && IsPrivateFolder(DiskDirUpdate)) {
        // Executable only now that its archive matched.
        QFile::setPermissions(Updater, QFile::permissions(Updater) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
        // Skipping empty parts discards the trailing space left by UpdaterParameters: "/n:a "
        // becomes the single argument "/n:a".
        return ZephroStarter().StartDetached(Updater, Params.split(u' ', Qt::SkipEmptyParts), xDirMain);
    }
    // Reached when both archives were unpacked but the updater is not in the folder, or the folder
    // does not pass the privacy check.
    Msg_AktualizacniModulNenalezen();
    return false;
}
