#pragma once
// The login dialog's database list until the package's combo box lands: the items with their
// ids and the program's selection, shown as the selected item's text in a read-only box. The
// dialog uses it only through the items interface that the combo box implements as well.
#include "package/controls/ZpComboItems.h"
#include "package/controls/ZpEdit.h"

#include <QString>

#include <vector>

class TLoginDatabaseCombo : public TZpEdit, public IZpComboItems
{
    ZP_CLASSNAME(TLoginDatabaseCombo)
public:
    explicit TLoginDatabaseCombo(TComponent *AOwner);

    void Clear() override;
    int Count() const override { return int(FItems.size()); }
    QString ItemText(int Index) const override;
    void AddID(const QString &Text, const Variant &ID) override;
    Variant ItemID(int Index) const override;
    int GetItemIndexPrg() const override { return FItemIndex; }
    // Shows the item's text; the change handler does not run.
    void SetItemIndexPrg(int Index) override;
    Variant GetComboID() const override { return ItemID(FItemIndex); }
    void SetItemTag(int, std::int32_t) override {}
    void SetItemDisabled(int, bool) override {}
    void SetItemColor(int, std::int32_t) override {}
    void SetItemIndent(int, std::int32_t) override {}
    void SetItemHint(int, const QString &) override {}

    // The user's choice: the item becomes the selection and the change handler runs.
    void SelectItem(int Index);

protected:
    // The box never takes typed text.
    void MakeCorrectionOfNewValueOfEditReadOnly(bool &NewValue) override { NewValue = true; }

private:
    struct TItem
    {
        QString Text;
        Variant ID;
    };
    std::vector<TItem> FItems;
    int FItemIndex = -1;
};
