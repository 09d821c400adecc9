#pragma once
// The three bases of the package's containers. TCustomZpPanelBoxStyleCtrl (panels, group boxes,
// page sheets, scroll pages, the scrolling container) carries a rich-text caption with links and
// a hot colour, keeps the enabled, read-only and tab-stop states of its children while it holds
// them itself, and offers the bulk value operations over its children (ZpValueOperations.h).
// TCustomZpPanelStyleCtrl is the panel flavour (opaque, raised, $F0F0F0, centred caption),
// TCustomZpGroupBoxStyleCtrl the group-box flavour (parent background, optional transparency,
// accelerators, focus to the first child). The frame is the windowed base's; these paint the
// client area only.
#include "package/visual/ZpCaption.h"
#include "package/visual/ZpDataControl.h"
#include "package/visual/ZpValueOperations.h"

#include <QString>

#include <functional>
#include <memory>

class IZpCoolDBGrid;
class TStrings;

class TCustomZpPanelBoxStyleCtrl : public TZpControlWithReadOnlyWithCanvas
{
    ZP_CLASSNAME(TCustomZpPanelBoxStyleCtrl)
public:
    explicit TCustomZpPanelBoxStyleCtrl(TComponent *AOwner);
    ~TCustomZpPanelBoxStyleCtrl() override;

    // ---- slots, in order
    // The caption class (a descendant passes its own to the constructor too: C++ builds the base
    // before the descendant's overrides exist).
    virtual TZpCaptionedComponentCaptionClass GetCaptionInfoClass();
    // The caption's font hook: red while hot and the mouse is inside, black while read-only.
    virtual void EvUpdateFont(TZpCaptionedComponentCaption *Caption, bool Reset, QString &Name, std::int32_t &Height,
        TColor &Color, TFontStyles &Style);
    virtual TFont *GetCaptionFont() { return Font(); }
    virtual void SetAllValueToEnter(bool Rekurzivne) { FOps.SetAllValueToEnter(Rekurzivne); }
    virtual void SetAllEnterToValue(bool Rekurzivne) { FOps.SetAllEnterToValue(Rekurzivne); }
    virtual void SetAllReadOnly(bool aReadOnly, bool Rekurzivne) { FOps.SetAllReadOnly(aReadOnly, Rekurzivne); }
    virtual void SetAllEnabled(bool aEnabled, bool Rekurzivne) { FOps.SetAllEnabled(aEnabled, Rekurzivne); }
    virtual void SetAllComponentsAsEmpty(bool Rekurzivne) { FOps.SetAllComponentsAsEmpty(Rekurzivne); }
    virtual void ClearAllComponents(bool Rekurzivne) { FOps.ClearAllComponents(Rekurzivne); }
    virtual void ClearAllEnterValue(bool Rekurzivne) { FOps.ClearAllEnterValue(Rekurzivne); }

    // ---- caption, links and hints
    TZpCaptionedComponentCaption *CaptionInfo() const { return FCaptionInfo.get(); }
    // Copies the given element's settings into the owned one.
    void SetCaptionInfo(TZpCaptionedComponentCaption *Value);
    TCoreImageListType ImageListForControlType() const { return FImageListForControlType; }
    void SetImageListForControlType(TCoreImageListType Value);
    bool Hot() const { return FHot; }
    void SetHot(bool Value);
    bool Inside() const { return FInside; }
    const QString &HotURL() const { return FHotURL; }
    TZpImageList *GetAnyImageListForHint() override;
    void DoMouseEnter() override;
    void DoMouseLeave() override;
    // Light and shadow of the colour, the caption's height (at least 16), width and a space.
    void PreparePaint(TColor &Color1, TColor &Color2, int &TextH, int &TextW, int &SpcW);

    // ---- child states
    void SaveEnabledState() { FOps.SaveEnabledState(); }
    void RestoreEnabledState() { FOps.RestoreEnabledState(); }
    void SaveReadOnlyState() { FOps.SaveReadOnlyState(); }
    void RestoreReadOnlyState() { FOps.RestoreReadOnlyState(); }
    void SaveTabStopState() { FOps.SaveTabStopState(); }
    void RestoreTabStopState() { FOps.RestoreTabStopState(); }
    void FocusFirstItem() { FOps.FocusFirstItem(); }
    void SetComponentReadOnly(TZpControlWithReadOnly *C, bool aReadOnly) { FOps.SetComponentReadOnly(C, aReadOnly); }
    void SetCoolDBGridReadOnly(IZpCoolDBGrid *G, bool aReadOnly) { FOps.SetCoolDBGridReadOnly(G, aReadOnly); }
    void SetComponentEnabled(TZpControl *C, bool aEnabled) { FOps.SetComponentEnabled(C, aEnabled); }
    void SetCoolDBGridEnabled(IZpCoolDBGrid *G, bool aEnabled) { FOps.SetCoolDBGridEnabled(G, aEnabled); }
    void SetComponentTabStop(TZpControl *C, bool aTabStop) { FOps.SetComponentTabStop(C, aTabStop); }
    void SetCoolDBGridTabStop(IZpCoolDBGrid *G, bool aTabStop) { FOps.SetCoolDBGridTabStop(G, aTabStop); }
    void DoSetReadOnly(bool Value) override;
    void DoEnabledChanged() override;
    // The children's own Enabled and ReadOnly in place while Write runs (what a stored form holds).
    virtual void WriteState(const std::function<void()> &Write);
    bool DontDoRestoreTabStop() const { return FOps.DontDoRestoreTabStop; }
    void SetDontDoRestoreTabStop(bool Value) { FOps.DontDoRestoreTabStop = Value; }
    bool InWriteState() const { return FOps.InWriteState; }
    void SetInWriteState(bool Value) { FOps.InWriteState = Value; }
    const TZpValueOperations &ValueOperations() const { return FOps; }

    // ---- bulk operations over the children
    bool AreAllValuesEqualEnter(bool Rekurzivne, TStrings *ErrorList) { return FOps.AreAllValuesEqualEnter(Rekurzivne, ErrorList); }
    bool AreAllValuesValid(bool Rekurzivne, TStrings *ErrorList) { return FOps.AreAllValuesValid(Rekurzivne, ErrorList); }
    bool AreAllRequiredValuesFulfilled(bool Rekurzivne, TStrings *ErrorList)
    {
        return FOps.AreAllRequiredValuesFulfilled(Rekurzivne, ErrorList);
    }
    bool IsAnyComponentRequired(bool Rekurzivne) { return FOps.IsAnyComponentRequired(Rekurzivne); }
    bool IsAnyComponentChecking(bool Rekurzivne) { return FOps.IsAnyComponentChecking(Rekurzivne); }
    bool IsAnyComponentModified(bool Rekurzivne) { return FOps.IsAnyComponentModified(Rekurzivne); }
    // Valid, changed and filled, asked in this order.
    bool CanSave();

    TAnchorHintEvent OnAnchorHint;
    TAnchorClickEvent OnAnchorEnter;
    TAnchorClickEvent OnAnchorExit;
    TAnchorClickEvent OnAnchorClick;

protected:
    TCustomZpPanelBoxStyleCtrl(TComponent *AOwner, TZpCaptionedComponentCaptionClass CaptionClass);
    void Loaded() override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void CMHintShow(TMessage &Message) override;
    void CMFontChanged(TMessage &Message) override;
    void CMTextChanged(TMessage &Message) override;
    void WMSize(TMessage &Message) override;

    QString FHotURL;
    QString FOldHotURL;
    // Upper-case accelerator characters the group box answers to; nothing fills it here.
    QString FAccelatorList;

private:
    // While loading, the children's states are not taken: Loaded takes them once at the end.
    bool StatesHeldForLoading() const;

    std::unique_ptr<TZpCaptionedComponentCaption> FCaptionInfo;
    TCoreImageListType FImageListForControlType = ilt16;
    bool FInLoaded = false;
    bool FHot = false;
    bool FInside = false;
    TZpValueOperations FOps;
};

// ---------------------------------------------------------------------------------------------

class TCustomZpPanelStyleCtrl : public TCustomZpPanelBoxStyleCtrl
{
    ZP_CLASSNAME(TCustomZpPanelStyleCtrl)
public:
    explicit TCustomZpPanelStyleCtrl(TComponent *AOwner);

    TZpCaptionedComponentCaptionClass GetCaptionInfoClass() override;
    bool Locked() const { return FLocked; }
    void SetLocked(bool Value) { FLocked = Value; }
    bool FullRepaint() const { return FFullRepaint; }
    void SetFullRepaint(bool Value) { FFullRepaint = Value; }
    // Opaque unless the parent's background shows through.
    void SetParentBackground(bool Value);
    // The caption's horizontal alignment: left 0, right 1, centre 2.
    int GetControlsAlignment();
    // The size before the move is kept for the strips of the bevel that a resize uncovers.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

protected:
    TCustomZpPanelStyleCtrl(TComponent *AOwner, TZpCaptionedComponentCaptionClass CaptionClass);
    void Dispatch(TMessage &Message) override;
    void WMWindowPosChanged(TMessage &Message) override;
    bool CanAutoSize(int &NewWidth, int &NewHeight) override;
    void Paint() override;

private:
    void CMDockClient(TMessage &Message);

    bool FLocked = false;
    bool FFullRepaint = true;
    bool FAutoSizeDocking = false;
    bool FParentBackgroundSet = false;
    int FOldWidth = 0;
    int FOldHeight = 0;
};

// What CM_DOCKCLIENT's LParam points to: the dock rectangle of the control being docked.
struct TCMDockClient
{
    TControl *DockSource = nullptr;
    TRect DockRect;
};

// ---------------------------------------------------------------------------------------------

class TCustomZpGroupBoxStyleCtrl : public TCustomZpPanelBoxStyleCtrl
{
    ZP_CLASSNAME(TCustomZpGroupBoxStyleCtrl)
public:
    explicit TCustomZpGroupBoxStyleCtrl(TComponent *AOwner);

    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    void DoEnabledChanged() override;

protected:
    TCustomZpGroupBoxStyleCtrl(TComponent *AOwner, TZpCaptionedComponentCaptionClass CaptionClass);
    void CMDialogChar(TMessage &Message) override;
    void WMEraseBkgnd(TMessage &Message) override;
    void WMSetFocus(TMessage &Message) override;
    void Paint() override;

private:
    bool FTransparent = false;
};
