/*
 * Fetches one module library from the server and installs it while a small window shows the
 * progress. DownLoadDLLFromDB shows the form and runs DownLoad on the calling thread, which goes
 * in a fixed order: folder check, server query, writing the archive to disk, hash check, removal
 * of the old library, extraction. The progress bar holds the state of the display: ShowProgress
 * sets it from the wire's byte counts, and RefreshCasStazeni derives the time and size lines from
 * it. Until the hash has matched, the installed library stays untouched.
 */
#include "program/startup/FormDownLoader.h"

#include "program/startup/FormDrag.h"
#include "program/startup/MsgBoxes.h"
#include "program/startup/PrivateDownload.h"
#include "program/startup/ZephroEnvironment.h"
#include "program/startup/dm.h"
#include "program/startup/uDef.h"
#include "program/startup/uTamso.h"
#include "program/startup/uZipExtract.h"

#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpLabel.h"
#include "package/controls/ZpProgressBar.h"
#include "package/messaging/RudeIONativeClientWire.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "package/visual/ZpPanel.h"
#include "platform/Folders.h"
#include "platform/SysUtils.h"
#include "platform/Threads.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

const QString cDownloadQuery = QStringLiteral("Zephro_DownloadModul64");

// A library's name from the server or the menu names one file of the library folder.
bool PlainFileName(const QString &Name)
{
    // QDir::filePath returns an absolute name unchanged and keeps "..", so "/tmp/x" or "../x"
    // would lead out of the folder. A zero character would end the name early in the system's file
    // calls.
    return !Name.isEmpty() && !Name.contains(u'/') && !Name.contains(u'\\') && Name != u"." && Name != u".." &&
           !Name.contains(QChar(0));
}

} // namespace

TFormDownLoader::TFormDownLoader(TComponent *AOwner) : TZpForm(AOwner)
{
    auto Px = [this](int Value) { return GetDPIpix(Value); };
    SetName(QStringLiteral("FormDownLoader"));
    SetTranslateModul(trmZephro);
    SetBorderStyle(bsNone);
    SetCaption(QStringLiteral("Nahrávání souboru"));
    SetPosition(poScreenCenter);
    SetShowHint(true);
    SetClientWidth(Px(254));
    SetClientHeight(Px(107));

    auto NewPanel = [this](TWinControl *Parent, const QString &Name, TAlign Align) {
        auto *P = new TZpPanel(this);
        P->SetName(Name);
        P->SetParent(Parent);
        P->SetCaption(QString());
        P->SetBevelOuter(bvNone);
        P->SetAlign(Align);
        return P;
    };
    ApPanel2 = NewPanel(this, QStringLiteral("ApPanel2"), alTop);
    ApPanel2->SetHeight(Px(26));
    ApImBtnDockFrameClose = new TZpImBtn(this);
    ApImBtnDockFrameClose->SetName(QStringLiteral("ApImBtnDockFrameClose"));
    ApImBtnDockFrameClose->SetParent(ApPanel2);
    ApImBtnDockFrameClose->SetStyle(QStringLiteral("Module-Frame"));
    ApImBtnDockFrameClose->SetImageListForControlType(ilt24);
    ApImBtnDockFrameClose->SetImageIndex(2);
    ApImBtnDockFrameClose->SetCaption(QString());
    ApImBtnDockFrameClose->SetHint(QStringLiteral("Ukončení nahrávání nového souboru"));
    ApImBtnDockFrameClose->SetWidth(Px(25));
    ApImBtnDockFrameClose->SetAlign(alRight);
    // The handlers outlive the constructor, so they capture only this, never the local helpers
    // such as Px.
    ApImBtnDockFrameClose->OnClick = [this](TObject *S) { ApImBtnDockFrameCloseClick(S); };
    Panel1 = NewPanel(ApPanel2, QStringLiteral("Panel1"), alClient);
    Panel1->CaptionInfo()->SetHTMLEnabled(true);
    Panel1->SetCaption(QStringLiteral("<b>Nahrávání souboru ..."));
    Panel1->SetColor(TColor(10987348));
    Panel1->OnMouseDown = [this](TObject *S, TMouseButton B, TShiftState Sh, int X, int Y) { Panel1MouseDown(S, B, Sh, X, Y); };
    Panel1->OnMouseMove = [this](TObject *S, TShiftState Sh, int X, int Y) { Panel1MouseMove(S, Sh, X, Y); };
    Panel1->OnMouseUp = [this](TObject *S, TMouseButton B, TShiftState Sh, int X, int Y) { Panel1MouseUp(S, B, Sh, X, Y); };

    ApPanel1 = NewPanel(this, QStringLiteral("ApPanel1"), alClient);
    // The lines fill the panel exactly: 107 of client height less 26 for the title leaves 81, the
    // bar takes 18, and the last label ends at 48 + 15 = 63. One more line needs a higher window.
    auto NewLabel = [&](const QString &Name, int Top) {
        auto *L = new TZpLabel(this);
        L->SetName(Name);
        L->SetParent(ApPanel1);
        // These labels show file names and ready-made texts, so they are neither translated nor
        // read as HTML; TrA is applied where a text is set.
        L->SetTranslateType(trNone);
        L->SetHTMLEnabled(false);
        L->SetAutoSize(false);
        L->SetBounds(Px(4), Px(Top), Px(246), Px(15));
        L->SetText(QStringLiteral("..."));
        return L;
    };
    LabelFileName = NewLabel(QStringLiteral("LabelFileName"), 4);
    Label1 = NewLabel(QStringLiteral("Label1"), 20);
    ApLabelTime = NewLabel(QStringLiteral("ApLabelTime"), 34);
    ApLabelSize = NewLabel(QStringLiteral("ApLabelSize"), 48);
    ProgressBar = new TZpProgressBar(this);
    ProgressBar->SetName(QStringLiteral("ProgressBar"));
    ProgressBar->SetParent(ApPanel1);
    ProgressBar->SetHeight(Px(18));
    ProgressBar->SetAlign(alBottom);
}

void TFormDownLoader::SetStatus(const QString &Text)
{
    Label1->SetText(Text);
    // Painted at once, because DownLoad keeps the thread busy or sleeps right after setting a
    // status.
    Repaint();
}

void TFormDownLoader::ShowProgress(qint64 Received, qint64 Length)
{
    // Without a known length there is nothing to scale against, so the display stays as it is and
    // OnProgressShown is not called.
    if (Length <= 0)
        return;
    Label1->SetText(TrA(QStringLiteral("Nahrávám soubor...")));
    ProgressBar->SetMaxValue(int(std::min<qint64>(Length, std::numeric_limits<int>::max())));
    ProgressBar->SetPosition(int(std::min(Received, Length)));
    // Reads the bar back, so it must follow both the new maximum and the new position.
    RefreshCasStazeni();
    Repaint();
    if (OnProgressShown)
        OnProgressShown();
}

void TFormDownLoader::RefreshCasStazeni()
{
    const int Max = ProgressBar->MaxValue();
    const int Pos = ProgressBar->Position();
    const QString TimePrefix = TrA(QStringLiteral("čas")) + u':';
    // Both values must be non-zero: Pos is a divisor, and without progress there is no rate to
    // project from.
    if (Max != 0 && Pos != 0) {
        const TDateTime Elapsed = Now() - timeStart;
        // The second time is the estimated total, not the remainder: 10 s elapsed at 256 of 1024
        // gives 10 * 1024 / 256 = 40 s.
        ApLabelTime->SetText(QStringLiteral("%1 %2 / %3")
                                 .arg(TimePrefix, TimeToStr(Elapsed), TimeToStr(Elapsed * Max / Pos)));
    } else {
        ApLabelTime->SetText(TimePrefix + QStringLiteral(" -:-:- / -:-:-"));
    }
    ApLabelTime->Repaint();
    const QString SizePrefix = TrA(QStringLiteral("nahrává se")) + u':';
    // At 1536 of 4096 bytes the line reads 1 KB / 4 KB - 37%, as each division rounds down. The
    // product is taken in 64 bits because Pos * 100 passes the int range from about 21 MB on.
    if (Max != 0)
        ApLabelSize->SetText(QStringLiteral("%1 %2 KB / %3 KB - %4%")
                                 .arg(SizePrefix)
                                 .arg(Pos / 1024)
                                 .arg(Max / 1024)
                                 .arg(qint64(Pos) * 100 / Max));
    else
        ApLabelSize->SetText(SizePrefix + QStringLiteral(" - KB / - KB - 0%"));
    ApLabelSize->Repaint();
}

QByteArray TFormDownLoader::ReadArchive(const QString &FileName, QString &Expected)
{
    struct TModule
    {
        TdmZpFrame *dm = new TdmZpFrame(nullptr);
        ~TModule() { DMCloseFreeAndNil(dm); }
    } M;
    // The bar follows the archive's frame as it comes in.
    TRudeIONativeClientWire *Wire = M.dm->smResultSet->RudeClientWire();
    // Detaches the callback, which captures this window, on every way out, exceptions included.
    // Declared after M, it is destroyed first, so the callback is gone before the frame is freed.
    struct THook
    {
        TRudeIONativeClientWire *Wire;
        ~THook()
        {
            if (Wire)
                Wire->OnReceiveProgress = nullptr;
        }
    } Hook{Wire};
    if (Wire)
        Wire->OnReceiveProgress = [this](qint64 Received, qint64 Length) { ShowProgress(Received, Length); };
    // The failure box is this window's own.
    if (!FastQueryViewDetail(M.dm, cDownloadQuery, {Variant(QStringLiteral("FILE_NAME")), Variant(FileName)},
                             cFetchAll, false))
        throw EFormDownLoader(QStringLiteral("the server has no archive of %1").arg(FileName));
    const QByteArray Archive = GetBinField(M.dm, QStringLiteral("archive"), QByteArray());
    // Brought to one form because DownLoad compares the hash as plain text.
    Expected = GetStrField(M.dm, QStringLiteral("sha256"), QString()).trimmed().toLower();
    // An archive without a hash counts as missing, so nothing unchecked reaches DownLoad.
    if (Archive.isEmpty() || Expected.isEmpty())
        throw EFormDownLoader(QStringLiteral("the server has no checked archive of %1").arg(FileName));
    return Archive;
}

bool TFormDownLoader::DownLoad(const QString &Folder, const QString &FileName)
{
    Label1->SetText(QString());
    LabelFileName->SetText(FileName);
    // Cleared for each run, or an earlier confirmation would silence this run's failure message.
    stopDownload = false;
    Label1->SetText(TrA(QStringLiteral("Navazuji spojeni...")));
    ProgressBar->SetPosition(0);
    // The clock starts before the query, so the estimate also includes the wait for the server's
    // answer. With the bar at 0 the time line shows its placeholder.
    timeStart = Now();
    RefreshCasStazeni();
    Repaint();

    // A library in a folder that others may change could be replaced by theirs before it is
    // loaded: nothing is installed there.
    QString Why;
    if (!IsPrivateFolder(Folder, &Why)) {
        SetStatus(TrA(QStringLiteral("Chyba při rozbalovaní!")));
        // The message is marked up, so the folder's name is escaped to appear literally.
        MsgError(TrA(QStringLiteral("Složku s moduly <b>%1</b> mohou měnit i jiní uživatelé, modul do ní nebyl "
                                    "uložen."))
                     .arg(Folder.toHtmlEscaped()));
        return false;
    }
    const QString ArchivePath = QDir(DiskDirUpdate).filePath(FileName + QStringLiteral(".zip"));
    // Declared outside the try block because its handle is still needed for the extraction.
    std::unique_ptr<TPrivateDownload> Download;
    try {
        if (!PlainFileName(FileName))
            throw EFormDownLoader(QStringLiteral("not a file name: %1").arg(FileName));
        QString Expected;
        const QByteArray Archive = ReadArchive(FileName, Expected);
        Download = std::make_unique<TPrivateDownload>(ArchivePath);
        if (!Download->Ok() || !Download->Write(Archive))
            throw EFormDownLoader(QStringLiteral("cannot write %1: %2").arg(ArchivePath, Download->Error()));
        // Nothing is installed that is not what the server stored, read back from the file that
        // is extracted.
        if (Download->Sha256Hex() != Expected)
            throw EFormDownLoader(QStringLiteral("the archive of %1 does not match its SHA-256").arg(FileName));
        // Fills the bar even if the last progress report fell short of the full length or none
        // came.
        ProgressBar->SetPosition(ProgressBar->MaxValue());
        RefreshCasStazeni();
        Repaint();
    } catch (const std::exception &) {
        Download.reset();
        // A failure after the user confirmed stopping is not reported; the result is false either
        // way.
        if (!stopDownload) {
            SetStatus(TrA(QStringLiteral("Nepodařilo se najít hledaný soubor!")));
            Sleep(500);
            MsgError(TrA(QStringLiteral("Nepodařilo se nahrát modul!")));
        }
        return false;
    }
    SetStatus(TrA(QStringLiteral("Rozbaluji...")));

    const QString Target = QDir(Folder).filePath(FileName);
    // exists() follows links and is false for a dangling one, hence the separate link test;
    // remove() deletes the link itself, not its target.
    if (QFileInfo::exists(Target) || QFileInfo(Target).isSymLink())
        QFile::remove(Target);
    if (QFileInfo::exists(Target)) {
        SetStatus(TrA(QStringLiteral("Modul nelze přepsat! Možná je spuštěno jiné Zephro.")));
        Download.reset();
        Sleep(5000);
        return false;
    }
    // Extracts through the handle that is already open instead of opening ArchivePath by name
    // again, so Download is released only afterwards.
    const bool Extracted = ZipExtract(Download->Handle(), Folder);
    Download.reset();
    if (Extracted) {
        SetStatus(TrA(QStringLiteral("Vše proběhlo v pořádku.")));
        return true;
    }
    SetStatus(TrA(QStringLiteral("Chyba při rozbalovaní!")));
    // The form goes away soon after the return, so the pause gives the user time to read the
    // status.
    Sleep(5000);
    return false;
}

void TFormDownLoader::Panel1MouseDown(TObject *, TMouseButton, TShiftState, int, int)
{
    FormDragDown(*this, move, movex, movey);
}

void TFormDownLoader::Panel1MouseMove(TObject *, TShiftState, int, int)
{
    // The offset from the mouse down stays constant: with the window at 300 and the cursor at 340
    // movex is -40, so a cursor at 400 puts the window at 360.
    FormDragMove(*this, move, movex, movey);
}

void TFormDownLoader::Panel1MouseUp(TObject *, TMouseButton, TShiftState, int, int)
{
    move = false;
}

void TFormDownLoader::ApImBtnDockFrameCloseClick(TObject *)
{
    if (MsgConfirmation(TrA(QStringLiteral("Má se ukončit nahrávání nové verze?")), QString(), {mbYes, mbNo},
                        mtConfirmation, mbYes, mbNo) == mrYes)
        stopDownload = true;
}

bool DownLoadDLLFromDB(const QString &DiskDir, const QString &FileName)
{
    DoStartWorking(crHourGlass);
    // Ends the working state on every way out, exceptions included; being declared before Form, it
    // does so after the window is destroyed.
    struct TEnd
    {
        ~TEnd() { DoStopWorking(); }
    } End;
    auto Form = std::make_unique<TFormDownLoader>(nullptr);
    Form->Show();
    return Form->DownLoad(DiskDir, FileName);
}
