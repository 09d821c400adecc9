#pragma once
// The small window of a page's pop-up: the page drives it (its size and position requests, its
// title, its closing); it hides rather than closes, so the frame that owns it shows it again for
// the next pop-up.
#include "package/visual/ZpForm.h"

#include "platform/Variants.h"

class TZpWebViewHost;
class QWebEnginePage;

class TZpDialogBrowser : public TZpForm
{
    ZP_CLASSNAME(TZpDialogBrowser)
public:
    explicit TZpDialogBrowser(TComponent *AOwner);
    ~TZpDialogBrowser() override;

    // The zoom percentage of every page of the dialog; applied at the next completed navigation.
    Variant Zoom;
    void SetZoom(const Variant &Value);

    TZpWebViewHost *WebBrowser1 = nullptr;
    QWebEnginePage *Page() const;

    // The page's requests, as the engine reports them.
    void PageGeometryRequested(int X, int Y, int W, int H);
    void PageClosing();
    void PageLoaded();

private:
    void CenterOnMainForm(bool Horizontally);

    // The page asked to close its window: a load finishing after that does not show it again.
    bool FClosed = false;
};
