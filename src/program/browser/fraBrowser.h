#pragma once
// The browser frame with a history of its own: the address box, the home menu, the visited pages
// with their side panel, the site icon and the HTTPS indicator, pop-up windows in a small dialog,
// and the sign-in hand-over to the web portal of the base frame.
#include "program/browser/fraBrowserBase.h"

#include <QStringList>

#include <memory>

class QObject;
class TZpDialogBrowser;
class TZpListBox;
class TZpSplitter;
class TStringList;

class TZpFrameBrowser : public TZpFrameBrowserBase
{
    ZP_CLASSNAME(TZpFrameBrowser)
public:
    TZpFrameBrowser(TWinControl *AParent, TComponent *AOwner);
    ~TZpFrameBrowser() override;

    // ---- state
    int HistoryIndex = -1;
    // Visited addresses, decoded; gone once the frame was asked whether it may close.
    std::unique_ptr<QStringList> HistoryList;
    bool UpdateCombo = false;
    TBrowserState State = brsNone;
    int GotoIndex = -1;
    int ItemRightMouseDown = -1;
    // The addresses of the address box's list, the latest at the top.
    QStringList ComboItems;
    TZpDialogBrowser *dlgBr = nullptr;

    // ---- controls
    TZpImBtn *ZpImBtnHome = nullptr;
    TZpImBtn *ZpImBtnHistorie = nullptr;
    TZpPanel *CoolPanelHistorie = nullptr;
    TZpListBox *ListBoxHistory = nullptr;
    TZpSplitter *SplitterHistorie = nullptr;
    TPopupMenu *ZpPopupMenuHistorie = nullptr;

    // ---- operations
    void FindAddress() override;
    void TestHistory();
    void UpdateHistory(const QString &URL);
    void UpdCombo(const QString &URL);
    void UpdateCaption();
    void NastaveniViditelnosti();
    void ModActivated();
    void ModDeactivated();
    // The page has been loaded (or has failed to load).
    void PageCompleted(bool Ok);
    // A page's request for a new window, with the request's flags; answers the page that shows it.
    QWebEnginePage *NewWindow(std::uint32_t Flags);
    // Where a new window's address goes once it is known (not for pop-ups).
    void NewWindowAddress(std::uint32_t Flags, const QString &URL);
    bool MessageHandlerActive() const { return FInputWatch != nullptr; }

protected:
    bool FrameMessage(int Id, const QString &Text) override;
    bool SkipKeepAliveWhileRunning() const override { return true; }

private:
    void BuildHistory();
    void AfterCreateHandling();
    void SetHttpsIndicator(bool Secure);
    void HistoryClick();
    void HistoryRightDown(int X, int Y);
    void IconChanged();

    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
    QObject *FInputWatch = nullptr;
    // The frame's page is loading; a new window's address asked for meanwhile waits for its end.
    bool FLoading = false;
    QString FPendingAddress;
};
