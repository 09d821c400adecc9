/*
 * Builds the filter-type menu once with a fixed order of items, brings it up to date before it is
 * shown and turns a click into a callback. The position of an item decides its caption, icon and
 * tag, so the constructor and Update must agree on the order. The column's filter sets the state
 * of each item and may add a condition index to the tag, which the click handler takes apart
 * again. The mappings from type to icon and text are also usable without a menu.
 */
#include "package/grid/GridFilterPopupMenu.h"

#include "package/foundation/ZpLng.h"
#include "package/grid/CoolColumn.h"
#include "package/grid/GridTypes.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpImageList.h"
#include "platform/Menus.h"

namespace {

// The items after the types: the separator, then the five commands.
constexpr int cTypeItems = 14;
constexpr int cCommandItems = 5;
// Positions 0 to 13 are the types, 14 is the separator and 15 to 19 are the commands, 20 items in
// all.
constexpr int cItemCount = cTypeItems + 1 + cCommandItems;

// Here k counts the commands from 0, in the order of the cMenuItemTag constants; 4 and any other
// value give the last text.
QString CommandText(int k)
{
    switch (k) {
    case 0: return sTxtGridFilterCaseSensitive;
    case 1: return sTxtGridFilterIgnoreAccents;
    case 2: return sTxtGridFilterDate;
    case 3: return sTxtGridFilterTime;
    default: return sTxtGridFilterDateTime;
    }
}

} // namespace

TZpImageIndex FilterType2ImageIndex(TFilterType Type)
{
    switch (Type) {
    case cft_none: return 463;
    case cft_equal: return 452;
    case cft_unequal: return 453;
    case cft_greater: return 474;
    case cft_greaterEqual: return 476;
    case cft_less: return 475;
    case cft_lessEqual: return 477;
    case cft_starting: return 454;
    case cft_contain: return 456;
    case cft_ending: return 458;
    case cft_notstarting: return 455;
    case cft_notcontain: return 457;
    case cft_notending: return 459;
    case cft_custom: return 460;
    default: return -1;
    }
}

QString FilterType2Text(TFilterType Type)
{
    switch (Type) {
    case cft_none: return sTxtGridFilterOff;
    case cft_equal: return sTxtGridFilterEqual;
    case cft_unequal: return sTxtGridFilterNotEqual;
    case cft_greater: return sTxtGridFilterIsBigger;
    case cft_greaterEqual: return sTxtGridFilterIsBiggerOrEqual;
    case cft_less: return sTxtGridFilterIsSmaller;
    case cft_lessEqual: return sTxtGridFilterIsSmallerOrEqual;
    case cft_starting: return sTxtGridFilterStarts;
    case cft_contain: return sTxtGridFilterContains;
    case cft_ending: return sTxtGridFilterEnd;
    case cft_notstarting: return sTxtGridFilterNotStarts;
    case cft_notcontain: return sTxtGridFilterNotContains;
    case cft_notending: return sTxtGridFilterNotEnd;
    case cft_custom: return sTxtGridFilterCustom;
    case cft_nothing: return sTxtGridFiltersNoData;
    default: return QString();
    }
}

// Takes the menu position less one, so the first command, at position 15, asks for 14 and gets
// 461.
TZpImageIndex FilterTypeEx2ImageIndex(int n)
{
    switch (n) {
    case 14: return 461;
    case 15: return 462;
    case 16: return 466;
    default: return -1;
    }
}

// The menu belongs to the column's grid; without a column it has no owner, and Update then
// refreshes captions only.
TCoolGridFilterPopupMenu::TCoolGridFilterPopupMenu(TCoolColumn *Column, int ConditionIndex,
    TCoolGridFilterPopupMenuSelectEventProc OnSelect)
    : TZpPopupMenu(Column ? Column->Grid() : nullptr), FColumn(Column), FConditionIndex(ConditionIndex),
      FCoolGridFilterPopupMenuSelectEventProc(std::move(OnSelect))
{
    Items()->Clear();
    for (int Pos = 0; Pos < cItemCount; ++Pos) {
        TMenuItem *Item = nullptr;
        if (Pos < cTypeItems) {
            // The cast needs the filter types to be numbered 0 to 13 in the order in which the
            // menu shows them.
            const auto t = TFilterType(Pos);
            Item = ItemFastAdd(FilterType2Text(t), FilterType2ImageIndex(t));
            Item->SetName(QStringLiteral("mfi_rlc%1").arg(Pos));
            Item->SetTag(Pos);
        } else if (Pos == cTypeItems) {
            Item = ItemFastAdd(QStringLiteral("-"), -1);
        } else {
            const int k = Pos - cTypeItems - 1;
            Item = ItemFastAdd(CommandText(k), FilterTypeEx2ImageIndex(Pos - 1));
            Item->SetName(QStringLiteral("mc_rlcax%1").arg(k));
            Item->SetTag(cMenuItemTagSwitchCaseSensitive + k);
        }
        Item->SetEnabled(true);
        // A starting state only: the first item is checked until Update asks the filter.
        Item->SetChecked(Pos == 0);
        // The handler captures this menu, so the items must not be used after the menu is gone.
        Item->OnClick = [this](TObject *Sender) { EventProcClick(Sender); };
    }
}

// Works in two passes: captions first, which need no column, then tags and states, which do. Both
// loops also stop at the actual item count, so a menu with fewer items is not read past its end.
void TCoolGridFilterPopupMenu::Update()
{
    for (int Pos = 0; Pos < cItemCount && Pos < Items()->Count(); ++Pos) {
        TMenuItem *Item = Items()->Items(Pos);
        if (Pos < cTypeItems)
            Item->SetCaption(FilterType2Text(TFilterType(Pos)));
        else if (Pos == cTypeItems)
            Item->SetCaption(QStringLiteral("-"));
        else
            Item->SetCaption(CommandText(Pos - cTypeItems - 1));
    }
    if (!FColumn)
        return;
    if (FConditionIndex < -2)
        throw EGridException(QStringLiteral("Internal error 201110121245 !"));
    // Binding the column's field may give the column a new filter: bound before the filter is asked.
    FColumn->Field();
    TColumnFilter *Filter = FColumn->Filter();
    for (int Pos = 0; Pos < cItemCount && Pos < Items()->Count(); ++Pos) {
        if (Pos == cTypeItems)
            continue;
        TMenuItem *Item = Items()->Items(Pos);
        // Sets the plain code again, which drops a condition index left by an earlier update.
        // Adding 85 turns positions 15 to 19 into the command tags 100 to 104.
        Item->SetTag(Pos < cTypeItems ? Pos : Pos + 85);
        Filter->UpdateMenuItemStatusFor(Item, FConditionIndex);
    }
}

void TCoolGridFilterPopupMenu::EventProcClick(TObject *Sender)
{
    auto *Item = dynamic_cast<TMenuItem *>(Sender);
    if (!Item || !FCoolGridFilterPopupMenuSelectEventProc)
        return;
    // Reverses the packing done by UpdateMenuItemStatusFor: 196709 gives code 101 and condition 3.
    // The unsigned type keeps a high index from turning the division negative. A menu for -1 or -2
    // reports index 0, so the receiver has to look at the menu's ConditionIndex to tell these
    // cases apart.
    const auto Tag = uint32_t(Item->Tag());
    const int Code = int(Tag & 0xFFFF);
    const auto FilterIdx = int32_t(Tag / 65536);
    switch (Code) {
    case cMenuItemTagSwitchCaseSensitive:
        // The switches carry no type; cft_none only fills the argument.
        FCoolGridFilterPopupMenuSelectEventProc(this, cgftSwitchCaseSensitive, FilterIdx, cft_none);
        break;
    case cMenuItemTagSwitchIgnoreCZChars:
        FCoolGridFilterPopupMenuSelectEventProc(this, cgftSwitchIgnoreCZChars, FilterIdx, cft_none);
        break;
    default:
        FCoolGridFilterPopupMenuSelectEventProc(this, cgftSetFilterType, FilterIdx, TFilterType(Code & 0xFF));
        break;
    }
}

// Static, so that filter cells can draw the same icons without having a menu. The list is looked
// up through Sender on each call, so the icon follows that object's DPI information.
void TCoolGridFilterPopupMenu::DrawFilterICO(TObject *Sender, TCanvas *Canvas, int X, int Y, TFilterType FilterType)
{
    TZpDPIInfo *E = GetZpCore()->GetDPIInfo(Sender);
    if (TZpImageList *List = E ? E->GetCoreZpImageList(ilt16, false) : nullptr)
        List->DrawBetter(Canvas, X, Y, FilterType2ImageIndex(FilterType), true, false, false);
}
