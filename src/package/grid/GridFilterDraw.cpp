// What a column filter draws and shows of itself: the filter cell and the combo's list items,
// and the state of the filter-type menu's items.
#include "package/grid/CoolColumn.h"
#include "package/grid/CustomCoolDBGrid.h"
#include "package/grid/GridFilterBase.h"
#include "package/grid/GridFilterConsts.h"
#include "package/grid/GridFilterPopupMenu.h"
#include "package/grid/GridTypes.h"
#include "package/grid/Utils.h"
#include "package/visual/ZpCore.h"
#include "platform/Graphics.h"
#include "platform/Menus.h"

namespace {

constexpr TColor cInvisibleFilterColor = TColor(0xF4F4F4);
constexpr TColor cIconAreaColor = TColor(0xF9F9F9);
constexpr TColor cDropDownColor = TColor(0xE8E8E8);

// Shown for the two undefined-value filters, as a list item and again in the text step at the end
// of DrawCondition.
QString UndefText()
{
    return QStringLiteral("(undef)");
}

} // namespace

// Passes -1, the index that stands for the whole filter rather than one condition, and never asks
// for the selected colours.
void TColumnFilter::DrawFilter(bool DrawBox, bool DrawFT, TCanvas *Canvas, const TRect &CellRect, bool Hili,
    TColor Color, const QString &Text, int ComboItemID) const
{
    DrawCondition(false, DrawBox, DrawFT, -1, Canvas, CellRect, Hili, Color, Text, ComboItemID);
}

// Paints in layers: background, border, the filter's own drawing by iDrawCondition, icon, text,
// and last the drop-down button. DrawBox also selects the source of the content: with it the
// condition itself is shown, without it the list item given by ComboItemID and Text. CellRect is a
// copy because the icon's width is cut off it on the way.
void TColumnFilter::DrawCondition(bool DrawSelected, bool DrawBox, bool DrawFT, int ConditionIndex, TCanvas *Canvas,
    TRect CellRect, bool Hili, TColor Color, const QString &Text, int ComboItemID) const
{
    const int c = ConditionIndex;
    TCoolColumn *Col = Column();
    TCustomCoolDBGrid *Grid = Col ? Col->Grid() : nullptr;
    TZpDPIInfo *DPI = GetZpCore()->GetDPIInfo(FParentColumn);
    if (DPI)
        DPI->SetFontToCoreFont(Canvas->Font());
    // Only the whole filter can be invisible; a single condition, with an index from 0 up, is
    // drawn in full.
    const bool Invisible = c == -1 && Col && !Col->isFilterVisible();

    Canvas->Brush()->SetStyle(bsSolid);
    if (DrawSelected) {
        Canvas->Brush()->SetColor(clNavy);
        Canvas->Font()->SetColor(clWhite);
    } else {
        Canvas->Brush()->SetColor(Invisible ? cInvisibleFilterColor : Color);
    }
    Canvas->FillRect(CellRect);
    if (DrawBox) {
        Canvas->Pen()->SetColor(clSilver);
        Canvas->Pen()->SetStyle(psSolid);
        Canvas->Pen()->SetWidth(1);
        Canvas->MoveTo(CellRect.Right - 1, CellRect.Top);
        Canvas->LineTo(CellRect.Right - 1, CellRect.Bottom - 1);
        Canvas->LineTo(CellRect.Left - 1, CellRect.Bottom - 1);
    }
    // An invisible filter keeps its background and border but gets no icon, text or button.
    if (Invisible)
        return;

    TRect IconRect;
    int W = 0;
    if (DrawFT) {
        // The icon column is cut from the left before anything else uses CellRect. With Left 100
        // and a width of 17 the icon area runs from 100 to 116 and the text starts at 117.
        W = Grid ? Grid->ListboxIcoWidth() : (DPI ? DPI->GetDPIpix(17) : 17);
        IconRect = CellRect;
        IconRect.Right = IconRect.Left + W - 1;
        IconRect.Bottom -= 1;
        CellRect.Left += W;
    }

    QString T;
    int ID = 0;
    TFilterType t = cft_none;
    if (!DrawBox) {
        T = Text;
        ID = ComboItemID;
        // This range is refused before the switch, because its default branch would draw an ID
        // without a case of its own as a catalog item.
        if (ID >= -19 && ID <= -10)
            throw EGridException(QStringLiteral("Internal error 201110071008 !"));
        switch (ID) {
        case cFilterIndexNoneFilter: T.clear(); break;
        // The type stays cft_none here, so the item gets the icon of that type beside the filter's
        // text.
        case cFilterIndexTextFilter: T = c >= 0 ? GetConditionText(c) : GetFilterNameToDisplay(); break;
        case cFilterIndexCheckBoxUQNULL:
        case cFilterIndexCheckBoxUQUnChecked:
        case cFilterIndexCheckBoxUQChecked:
            t = cft_unequal;
            T.clear();
            break;
        case cFilterIndexCheckBoxEQNULL:
        case cFilterIndexCheckBoxEQChecked:
        case cFilterIndexCheckBoxEQUnChecked:
            t = cft_equal;
            T.clear();
            break;
        case cFilterIndexDefItem:
            t = cft_unequal;
            T = UndefText();
            break;
        case cFilterIndexUndefItem:
            t = cft_equal;
            T = UndefText();
            break;
        default:
            if (ID >= cHistoryIndexOffset) {
                // History items are numbered from cHistoryIndexOffset up, so the difference is the
                // index into the history.
                t = GetHistoricalFilterType(ID - cHistoryIndexOffset);
                T = GetHistoricalFilterNameToDisplay(ID - cHistoryIndexOffset);
            } else {
                t = cft_equal; // a catalog item keeps its text
            }
            break;
        }
    } else {
        // In a cell the type and text come from condition c, and the Text and ComboItemID
        // arguments are ignored. A condition whose text type is not cttText leaves T empty, so its
        // content is up to iDrawCondition.
        t = GetConditionType(c);
        if (t == cft_custom)
            T = GetFilterNameToDisplay();
        else if (GetConditionTextType(c) == cttText)
            T = GetConditionText(c);
        ID = GetComboItemIDFor(c);
    }

    // Runs before the icon and the text so that both end up on top of what it paints; CellRect
    // already excludes the icon column.
    iDrawCondition(Canvas, t, c, ID, CellRect, T);

    if (DrawFT) {
        if (DrawBox) {
            // Only a cell gets the icon background; a list item keeps the colour filled above, so
            // a selected row stays navy under its icon.
            Canvas->Brush()->SetStyle(bsSolid);
            Canvas->Brush()->SetColor(cIconAreaColor);
            Canvas->FillRect(IconRect);
        }
        const TFilterType IconType =
            ID == cFilterIndexUndefItem ? cft_equal : (ID == cFilterIndexDefItem ? cft_unequal : t);
        // Centres a square of side W: with Top 0, Bottom 19 and W 17 the icon starts at y = 1.
        TCoolGridFilterPopupMenu::DrawFilterICO(FParentColumn, Canvas, IconRect.Left,
            (IconRect.Top + IconRect.Bottom - W) / 2, IconType);
    }

    if (t == cft_custom && T.isEmpty())
        T = GetFilterNameToDisplay();
    // Comes after the custom name so that the undefined text wins whatever T held before.
    if (ID == cFilterIndexUndefItem || ID == cFilterIndexDefItem)
        T = UndefText();
    if (!T.isEmpty()) {
        const int Margin = Grid ? Grid->FilterMarginTop() : (DPI ? DPI->GetDPIpix(2) : 2);
        Canvas->Brush()->SetStyle(bsClear);
        // A list item with an icon is written at the very top of its rectangle; the other layouts
        // move the text down by the margin.
        Canvas->TextRect(CellRect, CellRect.Left, CellRect.Top + (!DrawBox && DrawFT ? 0 : Margin), T);
    }

    // The button is painted last, over the end of a long text, and only on a highlighted cell
    // whose filter has something to drop down.
    if (DrawBox && Hili && iCanDropDown(c)) {
        const TRect Button = GetButtonRect(FParentColumn, CellRect, true);
        Canvas->Brush()->SetStyle(bsSolid);
        Canvas->Brush()->SetColor(cDropDownColor);
        Canvas->FillRect(Button);
        DrawButtonRect(FParentColumn, Button, Canvas);
    }
}

// Sets check mark, visibility and enabled state from the item's tag. The tag's low 16 bits hold
// the code and the rest a condition index, so the mask lets an item that was already updated be
// read again.
void TColumnFilter::UpdateMenuItemStatusFor(TMenuItem *Item, int ConditionIndex) const
{
    const int c = ConditionIndex;
    const int Code = int(Item->Tag() & 0xFFFF);
    TCoolColumn *Col = Column();
    const bool HasField = Col && Col->Field();
    const bool ReadOnly = FOptions.Contains(cfo_ReadOnly);
    if (Code < cMenuItemTagSwitchCaseSensitive) {
        const auto t = TFilterType(Code);
        bool Checked = false;
        // Index -2 stands for all conditions at once, so no single type can be checked; an index
        // below that raises.
        if (c >= 0)
            Checked = t == GetConditionType(c);
        else if (c == -1)
            Checked = t == GetFilterType();
        else if (c != -2)
            throw EGridException(QStringLiteral("Internal error 201110121257 !"));
        Item->SetChecked(Checked);
        Item->SetVisible(!ReadOnly && GetPossibleFilterTypesFor(c).Contains(t));
        // Without a field only the "off" type can be chosen.
        Item->SetEnabled(HasField || t == cft_none);
    } else if (Code == cMenuItemTagSwitchCaseSensitive || Code == cMenuItemTagSwitchIgnoreCZChars) {
        const bool Case = Code == cMenuItemTagSwitchCaseSensitive;
        const TColumnFilterConditionOption Option = Case ? coCaseSensitive : coIgnoreCZChars;
        // The switches are hidden for all conditions together, since there is no one condition
        // whose options they could show.
        if (c == -2) {
            Item->SetChecked(false);
            Item->SetVisible(false);
        } else {
            Item->SetChecked(GetConditionOptions(c).Contains(Option));
            Item->SetVisible(!ReadOnly && FOptions.Contains(Case ? cfo_ShowCaseSensitive : cfo_ShowIgnoreCZ) &&
                             GetPossibleFilterOptions().Contains(Option));
        }
        Item->SetEnabled(HasField);
    } else if (Code >= cMenuItemTagEnterDate && Code <= cMenuItemTagEnterDateTime) {
        Item->SetChecked(false);
        Item->SetVisible(false);
        Item->SetEnabled(HasField);
    } else if (c >= 0) {
        throw EGridException(QStringLiteral("Internal error 201110121352 (%1) !").arg(Code));
    } else {
        throw EGridException(QStringLiteral("Internal error 201110121351 !"));
    }
    // Stores the condition for the click handler: code 101 for condition 2 becomes 101 + 131072 =
    // 131173. For -1 and -2 the tag stays as it was, so the index read back from it is 0.
    if (c >= 0)
        Item->SetTag(Code + c * 65536);
}
