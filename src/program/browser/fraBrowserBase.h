#pragma once
// What the two browser frames share: the navigation bar with the address box, the home menu that
// the server delivers, the keep-sign-in switch with the hidden page that keeps the user signed in
// to the web portal, the frame parameters, the host commands and the browser's debug log.
#include "program/browser/BrowserAddress.h"

#include "package/visual/ZpFrame.h"
#include "platform/Menus.h"

#include <QString>

#include <cstdint>
#include <memory>

class TTimer;
class TZpEdit;
class TZpImBtn;
class TZpImage;
class TZpLabel;
class TZpPanel;
class TZpDialogCertificate;
class TZpWebPage;
class TZpWebViewHost;

// An item of the home menu: a link, below the connected instance's web address when Redir.
class THomeMenuItem : public TMenuItem
{
    ZP_CLASSNAME(THomeMenuItem)
public:
    using TMenuItem::TMenuItem;
    bool Redir = false;
    QString URL;
};

class TZpFrameBrowserBase : public TZpFrame
{
    ZP_CLASSNAME(TZpFrameBrowserBase)
public:
    TZpFrameBrowserBase(TWinControl *AParent, TComponent *AOwner, bool EdgeFrame);
    ~TZpFrameBrowserBase() override;

    // ---- state
    QString WebTitle;
    bool bNavigate = true, bHistory = true, bURL = true, bHome = true;
    bool bRefreshConnection = false;
    QString URLProObnoveniSpojeni;
    QString sTempDir;
    std::uint64_t RefreshStartTime = 0;
    TPredaPrihlaseni PredanePrihlaseni = ppUnkw;
    bool bModActivated = false;

    // ---- controls
    TZpPanel *ZpPanelNavigace = nullptr;
    TZpImBtn *ZpImBtnBack = nullptr;
    TZpImBtn *ZpImBtnForward = nullptr;
    TZpImBtn *ZpImBtnNovyProhlizec = nullptr;
    TZpImBtn *ZpImBtnrefresh = nullptr;
    TZpImBtn *ZpImBtnStop = nullptr;
    TZpPanel *ZpPanel1 = nullptr;
    TZpPanel *ZpPanel2 = nullptr;
    TZpImage *ZpImageFavicon = nullptr;
    TZpLabel *ZpLabelAdresa = nullptr;
    TZpEdit *ZpEditURL = nullptr;
    TZpImBtn *ZpImBtnExt = nullptr;
    TZpImBtn *ZpImBtnPredanePrihlaseni = nullptr;
    TZpWebViewHost *WebBrowser1 = nullptr;
    // The keep-alive's page, never shown; made at the first request.
    TZpWebPage *WebBrowserX = nullptr;
    TPopupMenu *PopupMenuHome = nullptr;
    TTimer *TimerUdrzujeSpojeni = nullptr;
    TTimer *Timer1 = nullptr;
    // The certificate of the page, while it is shown; owned.
    TZpDialogCertificate *dlgCert = nullptr;

    // ---- operations
    virtual void FindAddress() = 0;
    // The institution's main web site in the address box, opened.
    void HomePage();
    void LoadHomes();
    void HomeClick(THomeMenuItem *Item);
    void NastaveniViditelnosti();
    void cmdAppDebugAddToLogBrowser(const QString &Log);
    // The keep-sign-in switch was pressed: a hand-over request unless the wire is down.
    void PredanePrihlaseniClick();
    // One keep-alive request.
    void TimerUdrzujeSpojeniTimer();
    // The keep-alive page's text has been read.
    void KeepAliveDone(const QString &PageText);
    // The switch's icon from PredanePrihlaseni.
    void Timer1Timer();
    // The text the address box holds.
    QString AddressText() const;
    void SetAddressText(const QString &Text);
    static QString HomeAddress();
    // The certificate of the page shown: the chain of a page refused for it, or the one its
    // server presents; a page that is not secure is said to be so.
    void ShowCertificate();

protected:
    // The frame's own handling of host messages; true when handled.
    virtual bool FrameMessage(int Id, const QString &Text);
    // Keep-alive requests while one runs: skipped (the first frame) or run (the Edge frame).
    virtual bool SkipKeepAliveWhileRunning() const = 0;
    TZpImBtn *NavButton(const QString &Name, int Image, const QString &Hint, TAlign Align = alLeft);
    // New parameters sent by the host: words separated by blanks, one parameter each.
    void SetParamsText(const QString &Text);
    void OpenInNewModule(const QString &Address);
    void OpenExternally();
    // The page shows the text: print, save and find for the host toolbar.
    void PrintPage();
    void SavePage();
    void FindInPage();

private:
    void BuildNavigation();
    void BuildKeepAlive();
    void MessageReceived(int Id, const QString &Text);

    bool FEdgeFrame;
    std::shared_ptr<bool> FKeepAliveAlive = std::make_shared<bool>(true);
};
