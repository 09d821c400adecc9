#pragma once
// The package's own drawn scroll bars behind the text-editing engine's scroll-bar seam: each
// engine bar is a TZpScrollBarVertical or TZpScrollBarHorizontal owned by and placed in the
// hosting control, 15 px thick at the host's DPI. The visual core registers the factory when it
// starts, unless a host set its own.
#include "package/richtext/ZpTextScrollBar.h"

#include <QPointer>

#include <memory>

class TZpScrollBarBase;

class TZpTextScrollBarAdapter : public IZpTextScrollBar
{
public:
    TZpTextScrollBarAdapter(TZpWinControl *Host, TZpTextScrollBarKind Kind);
    // Frees the bar unless the host has freed it already.
    ~TZpTextScrollBarAdapter() override;
    TZpTextScrollBarAdapter(const TZpTextScrollBarAdapter &) = delete;
    TZpTextScrollBarAdapter &operator=(const TZpTextScrollBarAdapter &) = delete;

    int Min() const override;
    void SetMin(int Value) override;
    int Max() const override;
    void SetMax(int Value) override;
    int Position() const override;
    void SetPosition(int Value) override;
    int PageSize() const override;
    void SetPageSize(int Value) override;
    int SmallChange() const override;
    void SetSmallChange(int Value) override;
    int LargeChange() const override;
    void SetLargeChange(int Value) override;
    bool Visible() const override;
    void SetVisible(bool Value) override;
    TRect BoundsRect() const override;
    void SetBoundsRect(const TRect &Value) override;
    int Thickness() const override;
    void SetOnChange(TNotifyEvent Value) override;

    // The drawn bar; nullptr once its host freed it.
    TZpScrollBarBase *Bar() const;

private:
    // The bar's value, 0 once the host freed it; a change only while it lives.
    int Get(int (TZpScrollBarBase::*Getter)() const) const;
    void Set(void (TZpScrollBarBase::*Setter)(int), int Value);

    QPointer<TZpScrollBarBase> FBar;
    bool FVertical;
};

// The package's factory: a bar of that kind in Host.
std::unique_ptr<IZpTextScrollBar> MakeZpTextScrollBar(TZpWinControl *Host, TZpTextScrollBarKind Kind);
// Makes MakeZpTextScrollBar the package-wide factory when no factory is set.
void RegisterZpTextScrollBars();
