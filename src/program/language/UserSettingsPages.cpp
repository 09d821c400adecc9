/*
 * Plugs four settings pages into the main window as makers, small functions stored by page number.
 * No page is built here: a frame comes into being when its maker is called, and it gets the owner
 * passed in that call.
 */
#include "program/language/UserSettingsPages.h"

#include "program/language/UserBrowserFrame.h"
#include "program/language/UserSettingsAdminFrame.h"
#include "program/language/UserSettingsAutoLoginFrame.h"
#include "program/language/UserSettingsFrame.h"
#include "program/mainwindow/FormMainZephro.h"

// Assignment replaces a maker already in the slot, so a second call changes nothing. The makers
// keep a reference to Main, not a copy.
void InstallUserSettingsPages(TFormMainZephro &Main)
{
    // The places of the pages in the window's list of settings pages.
    Main.ConfigFrameMakers[0] = [&Main](TComponent *Owner) -> TZpFrame * {
        return NewFrame<TZpFrameUserSettings>(Owner, Main);
    };
    Main.ConfigFrameMakers[1] = [&Main](TComponent *Owner) -> TZpFrame * {
        return NewFrame<TZpFrameUserSettings2>(Owner, Main);
    };
    // This page takes nothing but its owner, so the maker captures nothing.
    Main.ConfigFrameMakers[5] = [](TComponent *Owner) -> TZpFrame * {
        return NewFrame<TZpFrameUserSettingsAutoLogin>(Owner);
    };
    Main.ConfigFrameMakers[6] = [&Main](TComponent *Owner) -> TZpFrame * {
        return NewFrame<TZpFrameUserInternetExplorer>(Owner, Main);
    };
}
