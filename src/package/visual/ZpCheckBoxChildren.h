#pragma once
// What the containers with a select button (the group box, the collapsible panel) share over the
// check boxes placed directly on them: finding them, the button's image for the mix of their
// states, and setting them all at once.
#include "platform/Types.h"

#include <vector>

class TControl;
class TWinControl;

// The children of Parent that are check boxes, in control order.
std::vector<TControl *> ZpCheckBoxChildren(TWinControl *Parent);
// The select button's core image: 469 when the boxes are mixed, 466 when all are checked, 465
// when none is checked or there are none.
int ZpCheckBoxChildrenImage(TWinControl *Parent);
bool ZpAnyCheckBoxChildUnchecked(TWinControl *Parent);
// Every check box child checked (or not) without its group's rules; then the last one's OnChange
// runs when assigned, else its OnClick (once, with that box as sender).
void ZpSetAllCheckBoxChildren(TWinControl *Parent, bool Checked);
// Strictly between the rectangle's edges.
bool ZpStrictlyInside(const TRect &R, int X, int Y);
