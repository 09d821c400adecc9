#pragma once
// The web engine behind both browser frames and the pop-up dialog: one shared profile whose data
// live in the folder "CustomCache", the test for an engine that can run, and a windowed control
// that hosts one engine view.
#include "platform/Controls.h"

#include <QString>

class QWebEngineProfile;
class QWebEnginePage;
class QWebEngineView;

// The version of the engine when its helper process is there to be started; empty otherwise.
QString BrowserRuntimeVersion();
// The version of the engine that the browser frame opens on: the registered WebView2 runtime's,
// else the built-in engine's when it can start; empty when the frame with its own history opens.
QString BrowserEngineInUse();

// The folder that keeps the engine's cookies, cache and storage; set before the first page is
// made (tests give a folder of their own). Default: "CustomCache" in the user's cache folder.
void SetBrowserDataFolder(const QString &Folder);
QString BrowserDataFolder();
// The profile all pages of the program share (made at the first call).
QWebEngineProfile *BrowserProfile();

// A page of the shared profile whose requests for new windows go to a handler.
class TZpWebPage;

// A windowed control that holds one engine view filling it.
class TZpWebViewHost : public TWinControl
{
    ZP_CLASSNAME(TZpWebViewHost)
public:
    explicit TZpWebViewHost(TComponent *AOwner);
    ~TZpWebViewHost() override;

    QWebEngineView *View() const { return FView; }
    TZpWebPage *Page() const;
    // Takes a page made elsewhere (a new window that this control shows); the control owns it.
    void AdoptPage(TZpWebPage *APage);

protected:
    void Resize() override;

private:
    QWebEngineView *FView = nullptr;
};
