#pragma once
// Puts the print processor into the main window: the host command cmdAppPrintFile of the modules
// and the toolbar's print then print for real.
class TFormMainZephro;

void InstallPrintProcessor(TFormMainZephro &Main);
