#include "program/startup/ZephroHost.h"

bool spousteniAplikace = true;
bool tamsodbError = false;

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
