#pragma once
// The context menu of the package's edits: one process-wide menu without owner, made on first
// use, emptied and filled anew at every use, freed when the program ends.
#include "platform/Component.h"

class TZpPopupMenu;

TZpPopupMenu *CreateEditPopUp(bool IsChanged, bool SelectionEmpty, bool IsEditable, bool IsSelectable,
    bool IsSetEnterToValueEnabled, TNotifyEvent OnSetEnterToValue, TNotifyEvent OnCut, TNotifyEvent OnCopy,
    TNotifyEvent OnPaste, TNotifyEvent OnDelete, TNotifyEvent OnSelectAll);
void FreeEditPopUp();
