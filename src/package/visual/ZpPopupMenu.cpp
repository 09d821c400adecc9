/*
 * Builds a menu item in one call and appends it; a title takes the same path, then is disabled.
 */
#include "package/visual/ZpPopupMenu.h"

TMenuItem *TZpPopupMenu::ItemFastAdd(const QString &Caption, int ImageIndex)
{
    auto *Item = new TMenuItem(nullptr);
    Item->SetCaption(Caption);
    Item->SetImageIndex(ImageIndex);
    Items()->Add(Item);
    return Item;
}

TMenuItem *TZpPopupMenu::ItemFastAddTitle(const QString &Text)
{
    TMenuItem *Item = ItemFastAdd(Text, -1);
    Item->SetEnabled(false);
    return Item;
}
