#pragma once
// The settings pages of the user's favourites menu and of the modules started after login.
class TFormMainZephro;

// Gives the main window the makers of both pages' frames.
void InstallUserMenuPages(TFormMainZephro &Main);
