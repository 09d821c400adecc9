#pragma once
// The filter-type menu of a filter cell and of the custom-filter dialog's rows: the fourteen
// types, the case and diacritics switches and the (always hidden) date and time commands; the
// types' icons and menu texts.
#include "package/grid/GridFilterTypes.h"
#include "package/visual/ZpMenu.h"
#include "package/visual/ZpUDef.h"

#include <QString>

#include <cstdint>
#include <functional>

class TCanvas;
class TCoolColumn;
class TCoolGridFilterPopupMenu;

// -1 for cft_nothing and any value outside the types.
TZpImageIndex FilterType2ImageIndex(TFilterType Type);
// The current (possibly translated) package text; empty outside the types.
QString FilterType2Text(TFilterType Type);
// The icons of the menu's command items: 14 → 461, 15 → 462, 16 → 466, else -1.
TZpImageIndex FilterTypeEx2ImageIndex(int n);

// The tags of the command items; a row's menu adds its condition index × 65536.
inline constexpr int cMenuItemTagSwitchCaseSensitive = 100;
inline constexpr int cMenuItemTagSwitchIgnoreCZChars = 101;
inline constexpr int cMenuItemTagEnterDate = 102;
inline constexpr int cMenuItemTagEnterTime = 103;
inline constexpr int cMenuItemTagEnterDateTime = 104;

enum TCoolGridFilterPopupMenuSelectEventProcType { cgftSwitchCaseSensitive, cgftSwitchIgnoreCZChars, cgftSetFilterType };
using TCoolGridFilterPopupMenuSelectEventProc = std::function<void(TCoolGridFilterPopupMenu *Sender,
    TCoolGridFilterPopupMenuSelectEventProcType EventType, int32_t FilterIdx, TFilterType NewFilterType)>;

class TCoolGridFilterPopupMenu : public TZpPopupMenu
{
    ZP_CLASSNAME(TCoolGridFilterPopupMenu)
public:
    // Owned by the column's grid. ConditionIndex: -1 the whole filter, >= 0 one condition, -2
    // all conditions of the custom-filter dialog.
    TCoolGridFilterPopupMenu(TCoolColumn *Column, int ConditionIndex, TCoolGridFilterPopupMenuSelectEventProc OnSelect);

    TCoolColumn *Column() const { return FColumn; }
    int ConditionIndex() const { return FConditionIndex; }

    // Captions, tags and states from the package texts and the column's filter (before every
    // popup); a condition index outside -2.. raises EGridException.
    void Update();
    // A click on one of its items: the callback with the code and condition index of its tag.
    void EventProcClick(TObject *Sender);

    static int GetFilterICOHeight() { return 15; }
    // The type's icon of Sender's 16-pixel core list at (X, Y); nothing without that list.
    static void DrawFilterICO(TObject *Sender, TCanvas *Canvas, int X, int Y, TFilterType FilterType);

private:
    TCoolColumn *FColumn;
    int FConditionIndex;
    TCoolGridFilterPopupMenuSelectEventProc FCoolGridFilterPopupMenuSelectEventProc;
};
