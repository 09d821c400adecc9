#pragma once
// A fixed-size panel that keeps itself at a chosen place inside its parent (left, centre or right;
// top, centre or bottom) while the parent is larger than the panel, and falls back to the
// parent's top-left corner once when it no longer fits. It re-places itself when its owner is
// resized (it hooks the owner's OnResize and calls the handler it found after its own work), and
// when it is painted or invalidated.
#include "package/visual/ZpPanel.h"

#include <cstdint>

enum TFloatHorizontal : std::uint8_t { fhLeft, fhCenter, fhRight };
enum TFloatVertical : std::uint8_t { fvTop, fvCenter, fvBottom };

class TCustomZpFloatPanel : public TCustomZpPanel
{
    ZP_CLASSNAME(TCustomZpFloatPanel)
public:
    explicit TCustomZpFloatPanel(TComponent *AOwner);
    // Leaves the owner's resize chain, so that the owner never calls a freed panel.
    ~TCustomZpFloatPanel() override;

    TFloatHorizontal FloatHorizontal() const { return FFloatHorizontal; }
    void SetFloatHorizontal(TFloatHorizontal Value);
    TFloatVertical FloatVertical() const { return FFloatVertical; }
    void SetFloatVertical(TFloatVertical Value);
    bool IsFloatH() const { return FIsFloatH; }
    bool IsFloatV() const { return FIsFloatV; }

    void Invalidate() override;
    // The owner's resize hook: re-place, then the handler that was there before.
    void ResizeOwner(TObject *Sender);
    void ReFloating();

protected:
    // Keeps the designed size (constraints) and works out the floating flags.
    void Loaded() override;
    void Paint() override;

private:
    // The owner's OnResize while a float panel holds it: calls that panel.
    struct THook
    {
        TCustomZpFloatPanel *Panel;
        void operator()(TObject *Sender) const { Panel->ResizeOwner(Sender); }
    };
    void HookOwner();
    void UnhookOwner();

    TFloatHorizontal FFloatHorizontal = fhCenter;
    TFloatVertical FFloatVertical = fvCenter;
    bool FIsFloatH = false;
    bool FIsFloatV = false;
    TNotifyEvent FOldResize;
    TControl *FHookedOwner = nullptr;
    bool FReFloating = false;
};

class TZpFloatPanel : public TCustomZpFloatPanel
{
    ZP_CLASSNAME(TZpFloatPanel)
public:
    explicit TZpFloatPanel(TComponent *AOwner) : TCustomZpFloatPanel(AOwner) {}
};
