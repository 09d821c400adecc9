#pragma once
// The package's popup menu: the platform's popup menu with the quick filling that the controls'
// context menus use (items with their core image index, title items). Its items are shown by the
// platform's menu.
#include "platform/Menus.h"

#include <QString>

class TZpPopupMenu : public TPopupMenu
{
    ZP_CLASSNAME(TZpPopupMenu)
public:
    explicit TZpPopupMenu(TComponent *AOwner) : TPopupMenu(AOwner) {}

    // Frees every item.
    void Clear() { Items()->Clear(); }
    // Appends an item ("-" makes a separator) and returns it.
    TMenuItem *ItemFastAdd(const QString &Caption, int ImageIndex);
    // Appends a disabled title item.
    TMenuItem *ItemFastAddTitle(const QString &Text);
};
