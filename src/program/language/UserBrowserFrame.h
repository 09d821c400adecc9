#pragma once
// The page of the settings dialog for the web browser ("webový prohlížeč"): web pages open in
// the program's own browser module or in the desktop's associated browser (the main window's
// bInternalWebBrowser, key "InternalWebBrowser").
#include "package/visual/ZpFrame.h"

class TFormMainZephro;
class TZpLabel;
class TZpRadioButton;

class TZpFrameUserInternetExplorer : public TZpFrame
{
    ZP_CLASSNAME(TZpFrameUserInternetExplorer)
public:
    TZpFrameUserInternetExplorer(TComponent *AOwner, TFormMainZephro &Main);

    // The heading, and the points of each choice below its radio button.
    TZpLabel *ZpLabelHeading = nullptr, *ZpLabelInternal = nullptr, *ZpLabelExternal = nullptr;
    TZpRadioButton *ZpRadioButtonWebBrowserInternal = nullptr, *ZpRadioButtonWebBrowserExternal = nullptr;

private:
    TFormMainZephro &FMain;
};
