#pragma once
// The menu of bulk actions over a group of check boxes (check box, check list box): one
// process-wide menu without owner, made on first use and filled anew for each box. It belongs to
// this unit: freeing it while it is shown is put off, so that the open menu never loses its items.
#include "platform/Component.h"

class TZpPopupMenu;

// Clears the shared menu and adds the five actions ("Vyber aktuální", "Vyber vše kromě
// aktuálního", "Vyber vše", "Zruš vše", "Invertuj výběr") with their images and handlers; the
// first two are enabled when ActualExists and NonZeroCount, the others when NonZeroCount.
TZpPopupMenu *CreateCheckPopUp(bool ActualExists, bool NonZeroCount, TNotifyEvent CheckOnlyOne,
    TNotifyEvent CheckAllWithoutOne, TNotifyEvent CheckAll, TNotifyEvent CheckNone, TNotifyEvent CheckInvert);
// Frees the shared menu unless it is shown; it is made again on next use.
void FreeCheckPopUp();
// The shared menu when it exists (tests).
TZpPopupMenu *CheckPopUp();
