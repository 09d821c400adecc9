#pragma once
// Gives one control a new size and visibility and stacks its edge-aligned siblings again in one
// pass, with the parent's alignment off, instead of letting the alignment shuffle them: top,
// bottom, left and right siblings keep their visual order by their current positions, a splitter
// stays next to the control it drives, and the resized control grows or shrinks in place so that
// its neighbours move. The collapsible panel and the splitter apply their sizes through it.
class TObject;

void ResizePanel(TObject *Sender, int NewWidth, int NewHeight, bool NewVisible);
// The check every requested height passes; it keeps the height as it is.
int TestMaxSafeHeight(TObject *Sender, int NewHeight);
