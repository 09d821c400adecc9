#include "program/startup/ZephroHost.h"

bool spousteniAplikace = true;
bool tamsodbError = false;
std::uint8_t bReconnectResult = 0;

namespace {

// Set and read on the user-interface thread only.
IZephroHost *Installed = nullptr;

} // namespace

void SetZephroHost(IZephroHost *Host)
{
    Installed = Host;
}

IZephroHost *ZephroHost()
{
    return Installed;
}

HWND ZephroMainForm()
{
    return Installed && Installed->MainFormAlive() ? Installed->MainFormHandle() : HWND(0);
}
