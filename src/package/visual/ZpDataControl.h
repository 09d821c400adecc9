#pragma once
// Three layers between the windowed control base and the input controls. TZpControl keeps a
// read-only state and the tab stop the program wants apart from the effective one, so that a
// read-only control leaves the tab order and comes back when it becomes editable again.
// TZpControlWithReadOnly publishes ReadOnly. TZpDataControl colours its editing area by state
// (normal, focused, changed since entry, read-only or disabled) and takes the face colour of its
// frame and label from its parent; it declares the entry-value hooks that the labeled controls
// fill in. Each has a canvas variant that paints its client area in Paint.
#include "package/visual/ZpWinControl.h"

#include <QString>

#include <memory>

class TZpDataControl;

class TZpControl : public TZpWinControl
{
    ZP_CLASSNAME(TZpControl)
public:
    explicit TZpControl(TComponent *AOwner);

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool NewValue);
    bool TabStopAutoChange() const { return FTabStopAutoChange; }
    void SetTabStopAutoChange(bool Value);
    // The tab stop the program wants; the effective one is false while read-only with
    // TabStopAutoChange on.
    bool TabStopWanted() const { return FTabStop; }
    void SetWTabStop(bool Value);
    // The effective tab stop; setting it also sets the wanted one unless the rule holds it off.
    bool TabStop() const { return TWinControl::TabStop(); }
    bool GetTabStop() const { return TWinControl::TabStop(); }
    void SetTabStop(bool Value);
    const QString &CaptionFormat() const { return FCaptionFormat; }
    void SetCaptionFormat(const QString &Value);

    // A descendant may veto or change a new ReadOnly value.
    virtual void MakeCorrectionOfNewValueOfReadOnly(bool &) {}
    virtual void DoSetReadOnly(bool) {}
    virtual void DoEnabledChanged();

protected:
    // The read-only state applied once more, whatever the order of the loaded properties.
    void Loaded() override;
    void CMEnabledChanged(TMessage &Message) override;

private:
    void ApplyTabStopRule();

    bool FReadOnly = false;
    bool FTabStopAutoChange = true;
    bool FTabStop = true;
    QString FCaptionFormat;
};

class TZpControlWithReadOnly : public TZpControl
{
    ZP_CLASSNAME(TZpControlWithReadOnly)
public:
    explicit TZpControlWithReadOnly(TComponent *AOwner) : TZpControl(AOwner) {}
};

// The state colours of a data control's editing area, and the face colour of its frame and label.
class TZpDataControlColors : public TPersistent
{
    ZP_CLASSNAME(TZpDataControlColors)
public:
    explicit TZpDataControlColors(TZpDataControl *AOwner) : FOwner(AOwner) {}

    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool Value);
    // The own face colour; set on a control with a parent it ends ParentColor.
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TColor ColorNormal() const { return FColorNormal; }
    void SetColorNormal(TColor Value);
    TColor ColorFocused() const { return FColorFocused; }
    void SetColorFocused(TColor Value);
    TColor ColorChanged() const { return FColorChanged; }
    void SetColorChanged(TColor Value);
    TColor ColorReadOnly() const { return FColorReadOnly; }
    void SetColorReadOnly(TColor Value);
    // The text colour of an invalid value (the labeled controls use it).
    TColor ColorError() const { return FColorError; }
    void SetColorError(TColor Value);
    // Stored only when it is not the default and the face colour is the control's own.
    bool ColorStored() const { return FColor != TColor(0xF0F0F0) && !FParentColor; }

protected:
    // To another colour set: ParentColor and the six colours, the destination's owner told.
    void AssignTo(TPersistent *Dest) override;

private:
    friend class TZpDataControl;
    // The owner has a parent and is not reading its stored state: it is told of changes.
    bool OwnerTold() const;
    void SetStateColor(TColor &Field, TColor Value);

    TZpDataControl *FOwner;
    bool FParentColor = true;
    TColor FColor = TColor(0xF0F0F0);
    TColor FColorNormal = TColor(0xFFFFFF);
    TColor FColorFocused = TColor(0xD0FFFF);
    TColor FColorChanged = TColor(0xFFFFD0);
    TColor FColorReadOnly = TColor(0xD0D0D0);
    TColor FColorError = TColor(255);
};

class TZpDataControl : public TZpControlWithReadOnly
{
    ZP_CLASSNAME(TZpDataControl)
public:
    explicit TZpDataControl(TComponent *AOwner);
    ~TZpDataControl() override;

    TZpDataControlColors *Colors() const { return FColors.get(); }
    // Copies the given colours into the owned set.
    void SetColors(TZpDataControlColors *Value);
    bool UseRecoloring() const { return FUseRecoloring; }
    void SetUseRecoloring(bool Value);
    bool UseTextRecoloring() const { return FUseTextRecoloring; }
    void SetUseTextRecoloring(bool Value);

    // The editing area's colour for the state: read-only or disabled, focused, changed, normal.
    void SetAColor();
    virtual QString GetCaptionForErrorReport() { return Name(); }

    // Entry value: the current value differs from it; the current value := it; it := the current.
    virtual bool GetModified() { return false; }
    virtual void SetEnterToValue() {}
    virtual void SetValueToEnter() {}
    bool Modified() { return GetModified(); }

    void DoSetReadOnly(bool NewValue) override;
    void DoEnabledChanged() override;
    void DoSetFocus() override;
    void DoKillFocus() override;
    // The current value becomes the entry value before the grid shows the editor.
    void EditorShow(bool Focus, bool UnRoll) override;
    void WndProc(TMessage &Message) override;
    // No parent: white; the own colour; the outer data control's face; the parent's colour.
    TColor GetFaceColor() override;

protected:
    void Loaded() override;
    void DoEnter() override;
    void DoBeforeNCPaint() override;
    void CMTextChanged(TMessage &Message) override;
    void WMPaint(TMessage &Message) override;

    // A descendant that paints its own background switches SetAColor off.
    bool FDontUseSetAColor = false;

private:
    bool FUseRecoloring = true;
    bool FUseTextRecoloring = true;
    std::unique_ptr<TZpDataControlColors> FColors;
};

// ---------------------------------------------------------------------------------------------

class TZpControlWithCanvas : public TZpCanvasOf<TZpControl>
{
    ZP_CLASSNAME(TZpControlWithCanvas)
public:
    explicit TZpControlWithCanvas(TComponent *AOwner) : TZpCanvasOf<TZpControl>(AOwner) {}
};

class TZpControlWithReadOnlyWithCanvas : public TZpCanvasOf<TZpControlWithReadOnly>
{
    ZP_CLASSNAME(TZpControlWithReadOnlyWithCanvas)
public:
    explicit TZpControlWithReadOnlyWithCanvas(TComponent *AOwner) : TZpCanvasOf<TZpControlWithReadOnly>(AOwner) {}
    using TZpCanvasOf<TZpControlWithReadOnly>::Canvas;
};

class TZpDataControlWithCanvas : public TZpCanvasOf<TZpDataControl>
{
    ZP_CLASSNAME(TZpDataControlWithCanvas)
public:
    explicit TZpDataControlWithCanvas(TComponent *AOwner) : TZpCanvasOf<TZpDataControl>(AOwner) {}
};
