#pragma once
// Puts the settings dialog behind the main window's settings command (the settings button, Ctrl+T,
// the module's settings button and the commands of modules and pages).
class TFormMainZephro;

void InstallSettingsDialog(TFormMainZephro &Main);
