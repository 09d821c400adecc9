#pragma once
// The small borderless window that shows the download of one module library: the file's name, a
// status line, elapsed and estimated time, the amount transferred and a progress bar. DownLoad
// reads the library's archive from the server ("Zephro_DownloadModul64"), checks it against the
// SHA-256 the server keeps with it, replaces the old library file and extracts the archive into
// the library folder.
#include "package/visual/ZpForm.h"
#include "platform/DateUtils.h"
#include "platform/Exceptions.h"

#include <QString>

#include <cstdint>
#include <functional>

class TZpImBtn;
class TZpLabel;
class TZpPanel;
class TZpProgressBar;

ZP_DECLARE_EXCEPTION(EFormDownLoader, Exception);

class TFormDownLoader : public TZpForm
{
    ZP_CLASSNAME(TFormDownLoader)
public:
    explicit TFormDownLoader(TComponent *AOwner);

    // The user drags the window by its title; the offset of its corner from the mouse.
    bool move = false;
    std::int32_t movex = 0;
    std::int32_t movey = 0;
    TDateTime timeStart = 0;
    // The user confirmed stopping.
    bool stopDownload = false;

    TZpPanel *ApPanel2 = nullptr;
    TZpPanel *Panel1 = nullptr;
    TZpImBtn *ApImBtnDockFrameClose = nullptr;
    TZpPanel *ApPanel1 = nullptr;
    TZpLabel *LabelFileName = nullptr;
    TZpLabel *Label1 = nullptr;
    TZpLabel *ApLabelTime = nullptr;
    TZpLabel *ApLabelSize = nullptr;
    TZpProgressBar *ProgressBar = nullptr;

    // Downloads and installs FileName into Folder; true on success. FileName must be a plain
    // file name.
    bool DownLoad(const QString &Folder, const QString &FileName);
    // The time and size lines from the progress bar and timeStart.
    void RefreshCasStazeni();
    // The archive's frame has come Received bytes of Length: the bar, time and size lines.
    void ShowProgress(qint64 Received, qint64 Length);
    // After each shown step (the gallery and the tests look at the window then).
    std::function<void()> OnProgressShown;

    void Panel1MouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Panel1MouseMove(TObject *Sender, TShiftState Shift, int X, int Y);
    void Panel1MouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ApImBtnDockFrameCloseClick(TObject *Sender);

private:
    void SetStatus(const QString &Text);
    // The archive's bytes and the SHA-256 (lower-case hex) the server stored with them; raises
    // when the server has no such archive.
    QByteArray ReadArchive(const QString &FileName, QString &Expected);
};

// The module loader's download of one library with the download window: true when the library
// was installed into DiskDir.
bool DownLoadDLLFromDB(const QString &DiskDir, const QString &FileName);
