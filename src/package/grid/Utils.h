#pragma once
// Free drawing and value routines shared by the grid family (and the tab strip's buttons).
#include "platform/Types.h"

class TCanvas;

// A classic three-dimensional button frame of four one-pixel polylines inside ARect: light
// upper-left and dark lower-right edges when raised, the reverse when sunken, grey edges when
// flat. It fills nothing.
void DrawWinButton(TCanvas *ACanvas, const TRect &ARect, bool Sunken, bool Flat);
