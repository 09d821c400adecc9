#pragma once
// The program's own settings pages for the user: the general page, the administration of the
// stored settings, the consent to automatic login and the web browser.
class TFormMainZephro;

// Gives the main window the makers of the four pages' frames.
void InstallUserSettingsPages(TFormMainZephro &Main);
