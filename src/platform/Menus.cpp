/*
 * Keeps the tree of items below each menu's root, converts shortcuts to and from text, and runs
 * the item whose shortcut is pressed. For a key press, IsShortCut packs key and modifiers into one
 * value, searches the tree depth first and clicks the match. Parent and sub-item point at each
 * other with plain pointers, so inserting, taking out and destroying must update both sides. Items
 * are also listed under serial numbers, so that a holder of a number can find out whether the item
 * still lives. The number counter and that list have no lock, so items must be made and freed on
 * one thread.
 */
#include "platform/Menus.h"

#include <QMenu>

#include <algorithm>
#include <unordered_map>

namespace {

struct TKeyName
{
    WORD Key;
    const char *Name;
};

const TKeyName KeyNames[] = {
    {VK_BACK, "BkSp"},  {VK_TAB, "Tab"},     {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"},  {VK_SPACE, "Space"},
    {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"},   {VK_END, "End"},      {VK_HOME, "Home"},   {VK_LEFT, "Left"},
    {VK_UP, "Up"},      {VK_RIGHT, "Right"}, {VK_DOWN, "Down"},    {VK_INSERT, "Ins"},  {VK_DELETE, "Del"},
};

// Digits and capital letters are their own virtual key codes, and function keys count from VK_F1,
// so VK_F5 gives 4 + 1, "F5". An empty result means the key has no name, which both text
// conversions treat as no shortcut.
QString KeyName(WORD Key)
{
    if ((Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z'))
        return QString(QChar(char16_t(Key)));
    if (Key >= VK_F1 && Key <= VK_F24)
        return QStringLiteral("F%1").arg(Key - VK_F1 + 1);
    for (const TKeyName &K : KeyNames)
        if (K.Key == Key)
            return QLatin1String(K.Name);
    return QString();
}

// Every item alive, by its number; never freed, so items that static objects own may go last.
std::unordered_map<std::uint64_t, TMenuItem *> &LiveItems()
{
    // Made on first use, so items built by static objects of other files find it ready whatever
    // the order of initialisation.
    static auto *Items = new std::unordered_map<std::uint64_t, TMenuItem *>;
    return *Items;
}

// Raised before use: the first item gets 1, and 0 never names an item.
std::uint64_t LastSerial = 0;

} // namespace

TShortCut ShortCut(WORD Key, TShiftState Shift)
{
    // A larger key would run into the modifier bits, which start at 0x2000. Ctrl with S (0x53)
    // packs to 0x4053.
    if (Key & 0xFF00)
        return 0;
    TShortCut S = TShortCut(Key & 0xFF);
    if (Shift.Contains(ssShift))
        S |= scShift;
    if (Shift.Contains(ssCtrl))
        S |= scCtrl;
    if (Shift.Contains(ssAlt))
        S |= scAlt;
    return S;
}

void ShortCutToKey(TShortCut SC, WORD &Key, TShiftState &Shift)
{
    Key = WORD(SC & 0xFF);
    Shift = TShiftState();
    if (SC & scShift)
        Shift.Include(ssShift);
    if (SC & scCtrl)
        Shift.Include(ssCtrl);
    if (SC & scAlt)
        Shift.Include(ssAlt);
}

// Modifiers come out in the fixed order Shift, Ctrl, Alt. A key without a name gives an empty text
// even when modifiers are set.
QString ShortCutToText(TShortCut SC)
{
    const QString Name = KeyName(WORD(SC & 0xFF));
    if (Name.isEmpty())
        return QString();
    QString R;
    if (SC & scShift)
        R += QStringLiteral("Shift+");
    if (SC & scCtrl)
        R += QStringLiteral("Ctrl+");
    if (SC & scAlt)
        R += QStringLiteral("Alt+");
    return R + Name;
}

TShortCut TextToShortCut(const QString &Text)
{
    QString T = Text.trimmed();
    TShortCut Mods = 0;
    // Takes prefixes off the front in whatever order they stand. "Ctrl+Shift+F5" collects 0x6000
    // and leaves "F5", which the search below turns into 0x6074.
    for (;;) {
        if (T.startsWith(QStringLiteral("Shift+"), Qt::CaseInsensitive)) {
            Mods |= scShift;
            T = T.mid(6);
        } else if (T.startsWith(QStringLiteral("Ctrl+"), Qt::CaseInsensitive)) {
            Mods |= scCtrl;
            T = T.mid(5);
        } else if (T.startsWith(QStringLiteral("Alt+"), Qt::CaseInsensitive)) {
            Mods |= scAlt;
            T = T.mid(4);
        } else {
            break;
        }
    }
    // Searching through KeyName keeps both directions on one set of names. The test for an empty
    // name matters for a text like "Ctrl+": its empty rest would otherwise match the first key
    // without a name.
    for (WORD Key = 1; Key < 0x100; ++Key)
        if (!KeyName(Key).isEmpty() && KeyName(Key).compare(T, Qt::CaseInsensitive) == 0)
            return TShortCut(Mods | Key);
    return 0;
}

// "Save && E&xit" becomes "Save & Exit"; a single "&" at the very end is dropped.
QString StripHotkey(const QString &Text)
{
    QString R;
    for (int i = 0; i < Text.size(); ++i) {
        if (Text[i] == QLatin1Char('&')) {
            if (i + 1 < Text.size() && Text[i + 1] == QLatin1Char('&')) {
                R += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        R += Text[i];
    }
    return R;
}

// ---------------------------------------------------------------------------------------------

TMenuItem::TMenuItem(TComponent *AOwner) : TComponent(AOwner), FSerial(++LastSerial)
{
    LiveItems().emplace(FSerial, this);
}

TMenuItem::~TMenuItem()
{
    Destroying();
    LiveItems().erase(FSerial);
    Clear();
    // Otherwise the parent's list would keep a pointer to the freed item.
    if (FParent)
        FParent->Remove(this);
}

TMenuItem *TMenuItem::FindBySerial(std::uint64_t Serial)
{
    const auto It = LiveItems().find(Serial);
    return It == LiveItems().end() ? nullptr : It->second;
}

TBitmap *TMenuItem::Bitmap()
{
    if (!FBitmap)
        FBitmap = std::make_unique<TBitmap>();
    return FBitmap.get();
}

bool TMenuItem::HasBitmap() const
{
    return FBitmap && FBitmap->Width() > 0;
}

void TMenuItem::Changed() {}

void TMenuItem::SetCaption(const QString &Value)
{
    FCaption = Value;
    Changed();
}

void TMenuItem::SetChecked(bool Value)
{
    if (FChecked == Value)
        return;
    // The flag is set before the group is cleared, and the siblings' flags are written directly,
    // since calling SetChecked on them would run this code again for each one. Unchecking a radio
    // item checks no other in its place.
    FChecked = Value;
    // A checked radio item unchecks the others of its group.
    if (Value && FRadioItem && FParent)
        for (TMenuItem *I : FParent->FItems)
            if (I != this && I->FRadioItem && I->FGroupIndex == FGroupIndex)
                I->FChecked = false;
    Changed();
}

void TMenuItem::SetEnabled(bool Value)
{
    FEnabled = Value;
    Changed();
}

void TMenuItem::SetVisible(bool Value)
{
    FVisible = Value;
    Changed();
}

void TMenuItem::SetDefault(bool Value)
{
    // The loop clears this item's flag as well, so the new value has to be stored after it.
    if (Value && FParent)
        for (TMenuItem *I : FParent->FItems)
            I->FDefault = false;
    FDefault = Value;
    Changed();
}

void TMenuItem::SetRadioItem(bool Value)
{
    FRadioItem = Value;
    Changed();
}

void TMenuItem::SetShortCut(TShortCut Value)
{
    FShortCut = Value;
    Changed();
}

void TMenuItem::SetImageIndex(int Value)
{
    FImageIndex = Value;
    Changed();
}

TMenuItem *TMenuItem::Items(int Index) const
{
    if (Index < 0 || Index >= int(FItems.size()))
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return FItems[size_t(Index)];
}

// Only a root item knows its menu, so this climbs to the top; a tree that hangs in no menu gives
// nullptr.
TMenu *TMenuItem::GetParentMenu() const
{
    const TMenuItem *I = this;
    while (I->FParent)
        I = I->FParent;
    return I->FMenu;
}

int TMenuItem::MenuIndex() const
{
    return FParent ? FParent->IndexOf(this) : -1;
}

int TMenuItem::IndexOf(const TMenuItem *Item) const
{
    auto It = std::find(FItems.begin(), FItems.end(), Item);
    return It == FItems.end() ? -1 : int(It - FItems.begin());
}

void TMenuItem::Add(TMenuItem *Item)
{
    Insert(Count(), Item);
}

void TMenuItem::Insert(int Index, TMenuItem *Item)
{
    if (!Item)
        return;
    if (Item == this)
        throw EInvalidOperation(QStringLiteral("Menu inserted twice"));
    // Refuses an item that is an ancestor of this one: the tree would become a ring, and walks up
    // the parents, such as GetParentMenu, would never end.
    for (const TMenuItem *P = this; P; P = P->FParent)
        if (P == Item)
            throw EInvalidOperation(QStringLiteral("Menu inserted twice"));
    if (Item->FParent)
        Item->FParent->Remove(Item);
    if (Index < 0 || Index > Count())
        throw EListError(QStringLiteral("Menu index out of range"));
    FItems.insert(FItems.begin() + Index, Item);
    Item->FParent = this;
    Changed();
}

void TMenuItem::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        throw EListError(QStringLiteral("Menu index out of range"));
    TMenuItem *I = FItems[size_t(Index)];
    FItems.erase(FItems.begin() + Index);
    // The item is now a root of its own, and freeing it later leaves this list alone.
    I->FParent = nullptr;
    Changed();
}

void TMenuItem::Remove(TMenuItem *Item)
{
    const int I = IndexOf(Item);
    if (I >= 0)
        Delete(I);
}

void TMenuItem::Clear()
{
    while (!FItems.empty()) {
        TMenuItem *I = FItems.back();
        FItems.pop_back();
        // The item is already off the list and has no parent when it is freed, so its destructor
        // does not call back into the list being emptied.
        I->FParent = nullptr;
        delete I;
    }
}

// Looks at the direct sub-items only and returns the first match, ignoring letter case. Marks are
// removed on both sides, so "Exit" finds "E&xit".
TMenuItem *TMenuItem::Find(const QString &ACaption) const
{
    const QString Wanted = StripHotkey(ACaption);
    for (TMenuItem *I : FItems)
        if (StripHotkey(I->FCaption).compare(Wanted, Qt::CaseInsensitive) == 0)
            return I;
    return nullptr;
}

void TMenuItem::Click()
{
    if (!FEnabled)
        return;
    // Toggled first, so that the handler sees the new state. Visibility is not tested here; the
    // shortcut search does that itself.
    if (FAutoCheck)
        SetChecked(!FChecked);
    if (OnClick)
        OnClick(this);
}

// ---------------------------------------------------------------------------------------------

TMenu::TMenu(TComponent *AOwner) : TComponent(AOwner), FItems(std::make_unique<TMenuItem>(nullptr))
{
    FItems->FMenu = this;
}

TMenu::~TMenu()
{
    Destroying();
    // Frees the whole tree through the root's destructor while the menu the root points to still
    // exists.
    FItems.reset();
}

static TMenuItem *FindShortCut(TMenuItem *Root, TShortCut SC)
{
    for (int i = 0; i < Root->Count(); ++i) {
        TMenuItem *I = Root->Items(i);
        // A hidden or disabled item also shuts off everything below it, so shortcuts inside its
        // sub-menu do not run.
        if (!I->Visible() || !I->Enabled())
            continue;
        // An item with sub-items only opens them, so its own shortcut is passed over and the
        // search goes on below it.
        if (I->ShortCut() == SC && I->Count() == 0)
            return I;
        if (TMenuItem *Sub = FindShortCut(I, SC))
            return Sub;
    }
    return nullptr;
}

bool TMenu::IsShortCut(WORD Key, TShiftState Shift)
{
    const TShortCut SC = ::ShortCut(Key, Shift);
    // Items without a shortcut hold 0 too, so searching for 0 would click the first of them.
    if (SC == 0)
        return false;
    TMenuItem *I = FindShortCut(FItems.get(), SC);
    if (!I)
        return false;
    I->Click();
    return true;
}

// ---------------------------------------------------------------------------------------------

TPopupMenu::TPopupMenu(TComponent *AOwner) : TMenu(AOwner) {}

TPopupMenu::~TPopupMenu()
{
    // Closes the window before the base destructor frees the items it shows.
    CloseMenu();
}

void TPopupMenu::DoPopup(TObject *Sender)
{
    if (OnPopup)
        OnPopup(Sender);
}

void TPopupMenu::CloseMenu()
{
    if (FOpenMenu)
        FOpenMenu->close();
}

TMenuItem *NewItem(const QString &ACaption, TShortCut AShortCut, bool AChecked, bool AEnabled, TNotifyEvent AOnClick,
                   int hCtx, const QString &AName)
{
    // Made without an owner: the caller must free the item unless it is put under a parent, whose
    // Clear then does.
    auto *I = new TMenuItem(nullptr);
    I->SetName(AName);
    I->SetCaption(ACaption);
    I->SetShortCut(AShortCut);
    I->SetChecked(AChecked);
    I->SetEnabled(AEnabled);
    I->OnClick = std::move(AOnClick);
    I->SetHelpContext(hCtx);
    return I;
}

TMenuItem *NewLine()
{
    auto *I = new TMenuItem(nullptr);
    I->SetCaption(QStringLiteral("-"));
    return I;
}
