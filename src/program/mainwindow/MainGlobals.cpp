// The main window unit's remaining globals with their initial values (the others live beside the
// code that owns them: the start-up's host seam, the count-down, the lock).
#include "program/mainwindow/FormMainZephro.h"

bool bCloseFromTaskBar = false;
bool bStartZephroMessage = false;
QString CardChip;
