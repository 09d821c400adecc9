#pragma once
// Core icons as HTML image elements, for texts shown by HTML views: the query ticks, the debug log
// and the debug report. An icon is either written once as a PNG file into the program's "Temp"
// folder and referred to by its path, or put inline as a base64 data address.
#include "package/visual/ZpUDef.h"

#include <QString>

class TWinControl;

// The image element of icon Index of the core list ImageListType at the DPI of Sender (none: of
// the application's main form). Empty for a negative index or when the DPI has no such list. A
// file once written is reused for the rest of the run; a failure to write it raises.
QString html_ico(int Index, bool Embeded, TWinControl *Sender, TCoreImageListType ImageListType);

// The core icon that an element of html_ico's file form names ("…/ico12_0.png" in the "Temp"
// folder); -1 for any other source. Views show the core's own picture for it.
int html_ico_index(const QString &Source);
