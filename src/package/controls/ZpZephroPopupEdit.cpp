/*
 * Refills one shared popup menu with the editing commands, enabling each from the state passed in,
 * and keeps ownership of it, so callers must not delete the result.
 */
#include "package/controls/ZpZephroPopupEdit.h"

#include "package/foundation/ZpClipboard.h"
#include "package/visual/ZpPopupMenu.h"

#include <memory>

namespace {

std::unique_ptr<TZpPopupMenu> &EditPopUp()
{
    static std::unique_ptr<TZpPopupMenu> Menu;
    return Menu;
}

void AddItem(TZpPopupMenu *Menu, const QString &Caption, int ImageIndex, bool Enabled, TNotifyEvent OnClick)
{
    TMenuItem *Item = Menu->ItemFastAdd(Caption, ImageIndex);
    Item->SetEnabled(Enabled);
    Item->OnClick = std::move(OnClick);
}

} // namespace

TZpPopupMenu *CreateEditPopUp(bool IsChanged, bool SelectionEmpty, bool IsEditable, bool IsSelectable,
    bool IsSetEnterToValueEnabled, TNotifyEvent OnSetEnterToValue, TNotifyEvent OnCut, TNotifyEvent OnCopy,
    TNotifyEvent OnPaste, TNotifyEvent OnDelete, TNotifyEvent OnSelectAll)
{
    auto &Menu = EditPopUp();
    if (!Menu)
        Menu = std::make_unique<TZpPopupMenu>(nullptr);
    Menu->Clear();
    AddItem(Menu.get(), QStringLiteral("Vrátit pův&odní hodnotu"), 39, IsChanged && IsSetEnterToValueEnabled,
        std::move(OnSetEnterToValue));
    Menu->ItemFastAdd(QStringLiteral("-"), -1);
    // Cut and delete need both a selection and editable text, while copy needs only a selection
    // and so also works in a read-only edit.
    AddItem(Menu.get(), QStringLiteral("Vyjmou&t"), 126, !SelectionEmpty && IsEditable, std::move(OnCut));
    AddItem(Menu.get(), QStringLiteral("&Kopírovat"), 355, !SelectionEmpty, std::move(OnCopy));
    // The clipboard is checked only now, so the menu should be built just before it is shown.
    AddItem(Menu.get(), QStringLiteral("&Vložit"), 356, IsEditable && ZpClipboardHasTEXT(), std::move(OnPaste));
    AddItem(Menu.get(), QStringLiteral("&Odstranit"), -1, !SelectionEmpty && IsEditable, std::move(OnDelete));
    Menu->ItemFastAdd(QStringLiteral("-"), -1);
    AddItem(Menu.get(), QStringLiteral("Vybr&at vše"), -1, IsSelectable, std::move(OnSelectAll));
    return Menu.get();
}

void FreeEditPopUp()
{
    // Pointers returned earlier are invalid after this; the next CreateEditPopUp makes a new menu.
    EditPopUp().reset();
}
