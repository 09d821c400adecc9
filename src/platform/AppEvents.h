#pragma once
// The application's own events: it became active (one of its windows took the focus) or inactive
// (none has it), and its main window was restored from minimised. One handler each, set by the
// main window; the desktop's activation notices reach them through the application object.
#include "platform/Component.h"

TNotifyEvent &ApplicationOnActivate();
TNotifyEvent &ApplicationOnDeactivate();
TNotifyEvent &ApplicationOnRestore();
// What the desktop reports about the application's activation (tests report it themselves); a
// repeated state fires nothing.
void ApplicationStateChanged(bool Active);
