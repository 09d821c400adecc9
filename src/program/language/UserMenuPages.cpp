#include "program/language/UserMenuPages.h"

#include "program/language/ZpFrameUserMenu.h"
#include "program/mainwindow/FormMainZephro.h"

namespace {

// The places of the two pages in the main window's list of settings pages.
constexpr std::size_t cPageMyUserMenu = 3;
constexpr std::size_t cPageAfterStart = 4;

} // namespace

void InstallUserMenuPages(TFormMainZephro &Main)
{
    Main.ConfigFrameMakers[cPageMyUserMenu] = [](TComponent *Owner) -> TZpFrame * {
        return NewFrame<TZpFrameMyUserMenu>(Owner);
    };
    Main.ConfigFrameMakers[cPageAfterStart] = [](TComponent *Owner) -> TZpFrame * {
        return NewFrame<TZpFrameAfterStartUserMenu>(Owner);
    };
}
