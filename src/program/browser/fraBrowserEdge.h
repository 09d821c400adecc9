#pragma once
// The browser frame that leaves the history to the engine: back and forward of the page itself,
// a second start phase that waits for the engine, the hand-over of new windows between frames (a
// page's new window opens as a new browser module that takes the page over), and a test button
// that reports the engine's state.
#include "program/browser/fraBrowserBase.h"

#include <memory>

class QWebEnginePage;

class TZpFrameBrowserEdge : public TZpFrameBrowserBase
{
    ZP_CLASSNAME(TZpFrameBrowserEdge)
public:
    TZpFrameBrowserEdge(TWinControl *AParent, TComponent *AOwner);
    ~TZpFrameBrowserEdge() override;

    bool PrvniTestSpojeni = true;

    TZpImBtn *ZpImBtnEdgeTest = nullptr;
    // Shows the certificate of the page.
    TZpImBtn *ZpImBtnCertifikat = nullptr;
    TZpImBtn *Button1 = nullptr;
    TTimer *Timer2 = nullptr;

    void FindAddress() override;
    void UpdateCaption();
    void UpdateButtons();
    // The second start phase: takes over a pending new window, else opens the first parameter.
    void Timer2Timer();
    // The text of the test report.
    QString TestReport();

    // The page of a new window that waits for the next Edge frame (one at a time in the process).
    static QWebEnginePage *PendingNewWindow();

protected:
    bool FrameMessage(int Id, const QString &Text) override;
    bool SkipKeepAliveWhileRunning() const override { return false; }

private:
    void AfterCreateHandling();
    void WireView();
    QWebEnginePage *NewWindow(int WebWindowType);

    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
