#pragma once
// The main window's diagnostics: the report sections for its debug panel, the debug window, the
// log-types dialog and the report that the server asks for or the window stores on the server.
#include <QString>

class TFormMainZephro;

// Gives the window its diagnostics (owned by the window, freed with it).
void InstallDiagnostics(TFormMainZephro &Main);

// The report's icon elements as the debug panel shows them (its core icons by index).
QString PanelIconTags(const QString &Html);
