/*
 * Refills one shared popup menu with five check actions, each call replacing the items and
 * handlers of the previous one. The static pointer in Menu keeps ownership, so callers must not
 * delete the returned menu or use it after FreeCheckPopUp has released it.
 */
#include "package/controls/ZpZephroPopupCheck.h"

#include "package/visual/ZpPopupMenu.h"

#include <memory>

namespace {

std::unique_ptr<TZpPopupMenu> &Menu()
{
    static std::unique_ptr<TZpPopupMenu> Instance;
    return Instance;
}

} // namespace

TZpPopupMenu *CreateCheckPopUp(bool ActualExists, bool NonZeroCount, TNotifyEvent CheckOnlyOne,
    TNotifyEvent CheckAllWithoutOne, TNotifyEvent CheckAll, TNotifyEvent CheckNone, TNotifyEvent CheckInvert)
{
    auto &M = Menu();
    if (!M)
        M = std::make_unique<TZpPopupMenu>(nullptr);
    M->Clear();
    struct TAction
    {
        const char16_t *Caption;
        int ImageIndex;
        // A reference to the by-value parameter, so the handler can be moved out although the
        // array is const.
        TNotifyEvent &Handler;
        bool Enabled;
    };
    const TAction Actions[] = {
        {u"Vyber aktuální", 275, CheckOnlyOne, ActualExists && NonZeroCount},
        {u"Vyber vše kromě aktuálního", 274, CheckAllWithoutOne, ActualExists && NonZeroCount},
        {u"Vyber vše", 272, CheckAll, NonZeroCount},
        {u"Zruš vše", 273, CheckNone, NonZeroCount},
        {u"Invertuj výběr", 271, CheckInvert, NonZeroCount},
    };
    for (const TAction &A : Actions) {
        TMenuItem *Item = M->ItemFastAdd(QString::fromUtf16(A.Caption), A.ImageIndex);
        Item->OnClick = std::move(A.Handler);
        Item->SetEnabled(A.Enabled);
    }
    return M.get();
}

void FreeCheckPopUp()
{
    // A menu being shown is kept; a later call can free it.
    auto &M = Menu();
    if (M && !M->OpenMenu())
        M.reset();
}

TZpPopupMenu *CheckPopUp()
{
    return Menu().get();
}
