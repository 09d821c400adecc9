/*
 * Connects the main window to the print job. Installation places a factory in the window; each
 * request made by it creates a progress dialog and one TPrintProcessor, runs it, and turns a
 * raised Exception into a stored text and an error box. The job talks back through the host
 * adapter, which forwards its notices to the window, sends exported streams to frames and runs the
 * report list dialog.
 */
#include "program/printing/PrintProcessorInstall.h"

#include "program/mainwindow/FormMainZephro.h"
#include "program/mainwindow/PrintSigningSeams.h"
#include "program/mainwindow/RecLMB.h"
#include "program/printing/DlgReportList.h"
#include "program/printing/PrintProcessor.h"
#include "program/printing/PrintReportFrx.h"
#include "program/startup/MsgBoxes.h"

#include "package/visual/ZpDlgProgress.h"
#include "package/visual/ZpFrame.h"
#include "platform/Streams.h"

namespace {

class TMainWindowPrintHost : public IPrintHost
{
public:
    // The window is borrowed, so it must outlive this adapter.
    explicit TMainWindowPrintHost(TFormMainZephro *Main) : M(Main) {}
    void cmdAppPrintBefore(const QString &T, TRecLMB *D) override { M->cmdAppPrintBefore(T, D); }
    void cmdAppPrintAfter(const QString &T, TRecLMB *D) override { M->cmdAppPrintAfter(T, D); }
    void evtAppPrintBeforeMultiple(const QString &T, TRecLMB *D) override { M->evtAppPrintBeforeMultiple(T, D); }
    void evtAppPrintAfterMultiple(const QString &T, TRecLMB *D) override { M->evtAppPrintAfterMultiple(T, D); }
    void evtAppPrintBeforeSingle(const QString &T, TRecLMB *D) override { M->evtAppPrintBeforeSingle(T, D); }
    void evtAppPrintAfterSingle(const QString &T, TRecLMB *D) override { M->evtAppPrintAfterSingle(T, D); }
    void evtAppPrintBeforeSingleFile(const QString &T, TRecLMB *D) override { M->evtAppPrintBeforeSingleFile(T, D); }
    void evtAppPrintAfterSingleFile(const QString &T, TRecLMB *D) override { M->evtAppPrintAfterSingleFile(T, D); }
    void evtAppPrintUpdateActualValues(const QString &T, QString &V, TRecLMB *D) override
    {
        M->evtAppPrintUpdateActualValues(T, V, D);
    }
    void SendPrintStream(TRecLMB *Rec, TMemoryStream *Stream) override
    {
        // A request without a record, or whose record has no frame, has no receiver, and the
        // stream is not sent.
        if (Rec && Rec->Frame)
            Rec->Frame->SendMessageData(mtPrintStream, Stream);
    }
    void ShowReportList(TRecLMB *Rec, const QString &LibName, TPrintParams *Params, TPrintActions &Actions,
                        TPrintInfo *Info, TMemoryStream *Template) override
    {
        auto Dialog = std::make_unique<TDialogReportList>(nullptr, M);
        Dialog->AfterConstruction();
        struct TEnd
        {
            // Declared after the dialog and so destroyed before it: BeforeDestruction runs on a
            // dialog that still exists, also when Execute raises.
            TDialogReportList *D;
            ~TEnd() { D->BeforeDestruction(); }
        } End{Dialog.get()};
        Dialog->Execute(Rec, LibName, Params, Actions, Info, Template);
    }

private:
    TFormMainZephro *M;
};

// One request: the job with the window's progress dialog; a job that fails tells the user in an
// error box and leaves its text for the error log.
class TPrintRequest : public IPrintProcessor
{
public:
    // The host is kept as a member because the job holds only a plain pointer to it.
    explicit TPrintRequest(const TPrintProcessorArgs &Args) : FArgs(Args), FHost(NewMainWindowPrintHost(Args.Main)) {}
    void Print() override
    {
        auto *Progress = new TZpDlgProgress(FArgs.Main);
        // Declared outside the try block, so the dialog outlives the job that reports into it.
        std::unique_ptr<TZpDlgProgress> OwnProgress(Progress);
        Progress->SetAutoClose(true);
        Progress->SetMaxError(0);
        try {
            // Lives inside the try block: when Print raises, the job's destructor sends its end
            // notice before the handler shows the error box.
            TPrintProcessor Job(FHost.get(), FArgs.Main, FArgs.DestMod, FArgs.Rec, FArgs.LibName, Progress,
                                FArgs.Params, FArgs.ObjParam);
            Job.Print();
        } catch (const Exception &E) {
            FError = E.Message;
            MsgError(E.Message);
        }
    }
    QString FAppError() const override { return FError; }

private:
    TPrintProcessorArgs FArgs;
    std::unique_ptr<IPrintHost> FHost;
    QString FError;
};

} // namespace

std::unique_ptr<IPrintHost> NewMainWindowPrintHost(TFormMainZephro *Main)
{
    return std::make_unique<TMainWindowPrintHost>(Main);
}

void InstallPrintProcessor(TFormMainZephro &Main)
{
    InstallPrintReportFrx();
    // Captures nothing; the window comes with the arguments of each request. The report
    // installation above runs first, so no request made through this hook can precede it.
    Main.CreatePrintProcessor = [](const TPrintProcessorArgs &Args) -> std::unique_ptr<IPrintProcessor> {
        return std::make_unique<TPrintRequest>(Args);
    };
}
