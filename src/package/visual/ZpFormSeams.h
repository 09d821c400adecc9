#pragma once
// What forms and module frames recognise of controls that come with later parts of the package:
// the controls that recolouring leaves alone (the shape, the colour palette and the colour fade
// of the input controls always; the label and the tab strip while they are transparent), and the
// tab strip (TZpCoolTabs) whose selected tab a frame saves and restores. Those classes implement
// these interfaces.
#include "platform/Variants.h"

#include <functional>

class TObject;

// TZpShape, TZpColorPalete, TZpColorFade: never recoloured.
class IZpNoRecoloring
{
public:
    virtual ~IZpNoRecoloring() = default;
};

// TZpLabel, TZpCoolTabs: not recoloured while transparent.
class IZpTransparentRecoloring
{
public:
    virtual ~IZpTransparentRecoloring() = default;
    virtual bool RecoloringTransparent() const = 0;
};

using TZpCoolTabsCanChangeEvent = std::function<bool(TObject *Sender, int OldPageIndex, int NewPageIndex)>;
using TZpCoolTabsChangeEvent = std::function<void(TObject *Sender, int OldPageIndex, int NewPageIndex)>;

// The tab strip as the frame's settings routines see it.
class IZpCoolTabs
{
public:
    virtual ~IZpCoolTabs() = default;
    virtual int TabCount() const = 0;
    virtual Variant TabID(int Index) const = 0;
    virtual bool TabVisible(int Index) const = 0;
    virtual int SelectedTabIndex() const = 0;
    // Null when no tab is selected.
    virtual Variant GetSelectedTabID() const = 0;
    // Selects without firing the change events.
    virtual void SetSelTabIndexWithNoEvent(int Index) = 0;
    virtual TZpCoolTabsCanChangeEvent CoolTabsOnCanChangePage() const = 0;
    virtual TZpCoolTabsChangeEvent CoolTabsOnChangeActivePage() const = 0;
    virtual TZpCoolTabsChangeEvent CoolTabsAfterChangePage() const = 0;
};
