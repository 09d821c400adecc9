#pragma once
// The main window's top toolbar row. Its left-aligned controls (the quick-start edit, then the
// buttons) end where the right-aligned indicator panels begin: the buttons that no longer fit are
// moved out of sight, and a "more" button at the end of the row offers them in a menu with their
// pictures and hints. Nothing of their own state (visible, enabled, down) is touched, so the
// window keeps setting it as before; the row is only laid out again.
#include "package/visual/ZpPanel.h"

#include <utility>
#include <vector>

class TZpImBtn;
class TZpPopupMenu;

class TMainToolbarPanel : public TZpPanel
{
    ZP_CLASSNAME(TMainToolbarPanel)
public:
    explicit TMainToolbarPanel(TComponent *AOwner);

    // The buttons that do not fit, in their order along the row; empty when every one shows.
    const std::vector<TZpImBtn *> &Overflow() const { return FOverflow; }
    // The button at the end of the row, visible while some do not fit.
    TZpImBtn *MoreButton() const { return FMore; }
    // The menu the more button opens: one item per button that does not fit (its picture, its
    // hint; disabled or checked as the button is). Rebuilt before each opening.
    TZpPopupMenu *MoreMenu() const { return FMenu; }
    void FillMoreMenu();
    // A control of the row that gives way when the row has no room for it and the more button
    // (the quick-start edit): narrowed down to MinWidth, its own width again once there is room.
    void SetShrinkable(TControl *Control, int MinWidth);
    int ShrinkableMinWidth() const { return FShrinkMin; }

protected:
    void AlignControls(TControl *AControl, TRect &Rect) override;

private:
    void MorePress();

    TZpImBtn *FMore = nullptr;
    TZpPopupMenu *FMenu = nullptr;
    std::vector<TZpImBtn *> FOverflow;
    // The buttons moved out of sight and the places the row had given them.
    std::vector<std::pair<TControl *, int>> FMovedFrom;
    TControl *FShrinkable = nullptr;
    int FShrinkMin = 0;
    // Its own width while it is narrowed (0: not narrowed).
    int FShrunkFrom = 0;
};
