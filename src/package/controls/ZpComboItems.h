#pragma once
// The items of a combo box as the program's query client fills them: ids beside the texts, a
// program-set selection, and per-item tag, disabled state, colour, indent and hint. The combo
// box (TCustomZpComboBox) implements it; tests of the filling use a double.
#include "platform/Variants.h"

#include <QString>

#include <cstdint>

class IZpComboItems
{
public:
    virtual ~IZpComboItems() = default;
    virtual void Clear() = 0;
    virtual int Count() const = 0;
    virtual QString ItemText(int Index) const = 0;
    // Appends an item with its id; the item's index.
    virtual int AddID(const QString &Text, const Variant &ID) = 0;
    // The id of item Index.
    virtual Variant ItemID(int Index) const = 0;
    // The item selected by the program (-1: none) and the id of the selection.
    virtual int GetItemIndexPrg() const = 0;
    virtual void SetItemIndexPrg(int Index) = 0;
    virtual Variant GetComboID() const = 0;
    virtual void SetItemTag(int Index, std::int32_t Tag) = 0;
    virtual void SetItemDisabled(int Index, bool Disabled) = 0;
    virtual void SetItemColor(int Index, std::int32_t Color) = 0;
    virtual void SetItemIndent(int Index, std::int32_t Indent) = 0;
    virtual void SetItemHint(int Index, const QString &Hint) = 0;
};
