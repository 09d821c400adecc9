// The columns of the combo box's multi-column mode and the column texts of its items.
#include "package/controls/ZpComboBox.h"

#include "platform/Exceptions.h"
#include "platform/Messages.h"

// Walks from separator to separator. For column 1 of "A¦B¦C" the first one is found at 1, Start
// becomes 2, the next one is at 3, and one character, "B", is returned. A text with too few parts
// gives an empty string, just as an empty column does.
QString ZpComboColumnText(const QString &Text, int Column, QChar Separator)
{
    if (Column < 0)
        return QString();
    qsizetype Start = 0;
    for (int c = 0; c < Column; ++c) {
        const qsizetype P = Text.indexOf(Separator, Start);
        if (P < 0)
            return QString();
        Start = P + 1;
    }
    // The last part has no separator behind it; the length -1 then takes everything up to the end.
    const qsizetype End = Text.indexOf(Separator, Start);
    return Text.mid(Start, End < 0 ? -1 : End - Start);
}

QString ZpComboSetColumnText(const QString &Text, int Column, QChar Separator, const QString &Value)
{
    if (Column < 0)
        return Text;
    qsizetype Start = 0;
    for (int c = 0; c < Column; ++c) {
        const qsizetype P = Text.indexOf(Separator, Start);
        if (P < 0) {
            // The text has fewer parts: separators up to the c-th one, then the value.
            QString R = Text;
            // Setting column 2 of "A" to "X" fails to find a separator at c = 0, so two are
            // appended and the result is "A¦¦X".
            for (int k = c; k < Column; ++k)
                R += Separator;
            return R + Value;
        }
        Start = P + 1;
    }
    const qsizetype End = Text.indexOf(Separator, Start);
    QString R = Text;
    // Only this part is exchanged. Value must not hold the separator itself, or the columns behind
    // it move on by one.
    R.replace(Start, (End < 0 ? Text.size() : End) - Start, Value);
    return R;
}

// ---- TZpMCCBColumn

TZpMCCBColumn::TZpMCCBColumn(TCollection *Collection) : TCollectionItem(Collection) {}

// Null when the column lies in no collection or in one of another class, so the callers test the
// result.
TCustomZpComboBox *TZpMCCBColumn::Owner() const
{
    auto *C = dynamic_cast<TZpMCCBColumns *>(Collection());
    return C ? C->ParentComboBox() : nullptr;
}

void TZpMCCBColumn::NotifyOwner()
{
    if (TCustomZpComboBox *O = Owner())
        O->UpdateMainColumnSize();
}

void TZpMCCBColumn::SetWidth(int Value)
{
    if (FWidth == Value)
        return;
    FWidth = Value;
    NotifyOwner();
}

void TZpMCCBColumn::SetLeftMargin(int Value)
{
    if (FLeftMargin == Value)
        return;
    FLeftMargin = Value;
    NotifyOwner();
}

void TZpMCCBColumn::SetRightMargin(int Value)
{
    if (FRightMargin == Value)
        return;
    FRightMargin = Value;
    NotifyOwner();
}

void TZpMCCBColumn::SetAlignment(TAlignment Value)
{
    if (FAlignment == Value)
        return;
    FAlignment = Value;
    NotifyOwner();
}

void TZpMCCBColumn::SetVisible(bool Value)
{
    if (FVisible == Value)
        return;
    FVisible = Value;
    NotifyOwner();
}

QString TZpMCCBColumn::ColumnText(int ItemIndex) const
{
    TCustomZpComboBox *O = Owner();
    if (!O)
        return QString();
    // The column's position in the collection is also the number of the text part it shows, so
    // moving a column makes it show another part.
    return ZpComboColumnText(O->Items()->Strings(ItemIndex), Index(), O->Separator());
}

void TZpMCCBColumn::SetColumnText(int ItemIndex, const QString &Value)
{
    TCustomZpComboBox *O = Owner();
    if (!O)
        return;
    TCustomZpComboBoxStrings *L = O->Items();
    // The whole item text is read, one part replaced, and the whole written back, so the other
    // columns keep their text.
    L->SetStrings(ItemIndex, ZpComboSetColumnText(L->Strings(ItemIndex), Index(), O->Separator(), Value));
}

QString TZpMCCBColumn::ItemColumnText() const
{
    TCustomZpComboBox *O = Owner();
    if (!O || O->GetItemIndexPrg() < 0)
        return QString();
    return ColumnText(O->GetItemIndexPrg());
}

void TZpMCCBColumn::SetItemColumnText(const QString &Value)
{
    TCustomZpComboBox *O = Owner();
    SetColumnText(O ? O->GetItemIndexPrg() : -1, Value);
}

void TZpMCCBColumn::AssignTo(TPersistent *Dest)
{
    if (auto *D = dynamic_cast<TZpMCCBColumn *>(Dest)) {
        D->FWidth = FWidth;
        D->FLeftMargin = FLeftMargin;
        D->FRightMargin = FRightMargin;
        // The fields are written directly and not through the setters, so the owner recomputes
        // once and not after each value.
        D->NotifyOwner();
        return;
    }
    TCollectionItem::AssignTo(Dest);
}

// ---- TZpMCCBColumns

TZpMCCBColumns::TZpMCCBColumns(TCustomZpComboBox *Parent)
    : TCollection([](TCollection *C) -> TCollectionItem * { return new TZpMCCBColumn(C); }), FParent(Parent)
{
}

void TZpMCCBColumns::Notify(TCollectionItem *Item, TCollectionNotification Action)
{
    TCollection::Notify(Item, Action);
    // Posted, not sent, so the window handles it after the running change of the collection has
    // returned. Without a window there is no receiver yet.
    if (FParent && FParent->HandleAllocated())
        PostMessage(FParent->Handle(), WM_ZPCOMBOCOLUMNSCHANGED, 0, 0);
}
