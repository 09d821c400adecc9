#pragma once
// Test doubles of the style-painted controls, named as the package's controls so that the style
// registry walks their names, and a paint run in the order the image button uses (body, top
// parts, captions, overlay parts, icons, canvas). The real controls come with their issues.
#include "VisualTestCore.h"

#include "platform/Collections.h"
#include "package/richtext/HxHTMLText.h"
#include "package/visual/ZpCaption.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpImageList.h"
#include "package/visual/ZpStyleBasic.h"
#include "platform/Controls.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"

#include <QImage>
#include <QPainter>

#include <functional>
#include <memory>

namespace StyleTest {

// Pinned font and DPI, a fresh core and fresh sheet caches.
inline void FreshCore()
{
    VisualTest::PinFontAndFreshCore();
    TZpStyleComponent::FreeStyleCaches();
}

// A windowed package control; DPIEntry (when set) is the entry it answers for itself.
class TStyledControl : public TCustomControl, public IZpStyledWinControl, public TZpCoreClient
{
public:
    explicit TStyledControl(TComponent *AOwner = nullptr) : TCustomControl(AOwner) {}
    // Package controls leave the core's records when they go.
    ~TStyledControl() override
    {
        if (TZpCore *Core = GetZpCore(true))
            Core->RemoveFromStructures(this);
    }
    TZpDPIInfo *ZpCoreGetDPIInfo() override { return DPIEntry; }
    TZpDPIInfo *DPIEntry = nullptr;
};

#define ZP_STYLE_DOUBLE(Name, Base)                                                                          \
    class Name : public Base                                                                                  \
    {                                                                                                         \
    public:                                                                                                   \
        using Base::Base;                                                                                     \
    }

ZP_STYLE_DOUBLE(TCustomZpImBtn, TStyledControl);
ZP_STYLE_DOUBLE(TZpImBtn, TCustomZpImBtn);
// The OK and Cancel buttons: image buttons that are no TZpImBtn.
ZP_STYLE_DOUBLE(TZpButton, TCustomZpImBtn);
ZP_STYLE_DOUBLE(TTimerZpImBtn, TZpImBtn);
// An application's own subclass of the image button.
ZP_STYLE_DOUBLE(TMyToolButton, TZpImBtn);
ZP_STYLE_DOUBLE(TZpCheckBox, TStyledControl);
ZP_STYLE_DOUBLE(TZpRadioButton, TStyledControl);
ZP_STYLE_DOUBLE(TZpCoolTabs, TStyledControl);
ZP_STYLE_DOUBLE(TZpPanel, TStyledControl);
ZP_STYLE_DOUBLE(TZpLinkButton, TStyledControl);

#undef ZP_STYLE_DOUBLE

// A tab: an item of a collection that the strip owns.
class TZpCTab : public TCollectionItem
{
public:
    using TCollectionItem::TCollectionItem;
};

class TTabCollection : public TOwnedCollection
{
public:
    explicit TTabCollection(TPersistent *Owner)
        : TOwnedCollection(Owner, [](TCollection *C) { return new TZpCTab(C); })
    {
    }
};

// The painter of Control's class in Style (empty: the default style) of the active theme.
inline TZpStyleComponentClass PainterFor(TObject *Object, const QString &Style = QString())
{
    return GetZpCore()->GetActiveTheme()->GetStyleComponent(Style, Object->ClassType());
}

struct TPaintRun
{
    QImage Image;    // what reached the canvas
    QString HotURL;  // link under the mouse
    int NewWidth = 0;
    int NewHeight = 0;
};

// Paints Drawn (a control or a collection item) with a painter of Class over a canvas of Size
// filled with CanvasColor; Setup gives the painter its state. Mouse in the painter's client
// coordinates; on the screen it is mapped through Window (the drawn control by default).
inline TPaintRun PaintWith(TZpStyleComponentClass Class, TObject *Drawn, TRect PaintRect,
    const std::function<void(TZpStyleComponent &)> &Setup = {}, TPoint Mouse = TPoint(-1, -1),
    TColor Color = clNone, int Angle = 0, TWinControl *Window = nullptr)
{
    TPaintRun Run;
    Run.Image = QImage(PaintRect.Right, PaintRect.Bottom, QImage::Format_ARGB32_Premultiplied);
    Run.Image.fill(QColor(255, 0, 255));
    TCanvas Canvas;
    Canvas.BindDevice(&Run.Image);
    if (!Window)
        Window = dynamic_cast<TWinControl *>(Drawn);
    TPoint OnScreen = Mouse;
    if (Window)
        OnScreen = Window->ClientToScreen(Mouse);
    std::unique_ptr<TZpStyleComponent> P(Class.Create(Drawn, Drawn, PaintRect, &Canvas, OnScreen, Mouse, Color, Angle));
    if (Setup)
        Setup(*P);
    P->DrawBody();
    P->BeginPaintTopParts();
    P->PaintCaptions(nullptr, Run.HotURL);
    P->BeginPaintOverlayParts();
    P->PaintIcons(nullptr);
    P->DrawToCanvas();
    Run.NewWidth = P->ControlNewWidth();
    Run.NewHeight = P->ControlNewHeight();
    Canvas.Unbind();
    return Run;
}

// The colour of a pixel, opaque.
inline QRgb At(const QImage &Img, int X, int Y)
{
    return qUnpremultiply(Img.pixel(X, Y)) | 0xFF000000u;
}

// The sheet of that name as the package holds it (unpremultiplied).
inline QImage Sheet(const char *Name)
{
    return TZpStyleComponent::GetCachedStyleBMP32(QString::fromLatin1(Name))
        ->Image()
        .convertToFormat(QImage::Format_ARGB32);
}

} // namespace StyleTest
