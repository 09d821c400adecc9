#pragma once
// What the cell-editor tests share: the input-control tests' keys and mouse on a shown package
// form, a beep counter and the monitors of a test.
#include "package/controls/ControlsTestSupport.h"
#include "package/controls/GalleryIcons.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpImageList.h"

#include "platform/Controls.h"
#include "platform/Forms.h"

#include <QApplication>
#include <QFile>
#include <QProcessEnvironment>
#include <QWheelEvent>

#include <utility>
#include <vector>

namespace EditorsTest {

using ControlsTest::PressKey;
using ControlsTest::SendMouse;
using ControlsTest::TypeText;

// A wheel turn over the middle of the window, as the window system delivers it (120 a notch).
inline void Wheel(QWidget *W, int Delta)
{
    const QPoint P(W->width() / 2, W->height() / 2);
    QWheelEvent E(QPointF(P), QPointF(W->mapToGlobal(P)), QPoint(), QPoint(0, Delta), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(W, &E);
}

// Counts the beeps while it lives.
class TBeepCounter
{
public:
    TBeepCounter() : FOld(SetMessageBeepHook([this](UINT) { ++Count; })) {}
    ~TBeepCounter() { SetMessageBeepHook(std::move(FOld)); }
    TBeepCounter(const TBeepCounter &) = delete;
    TBeepCounter &operator=(const TBeepCounter &) = delete;
    int Count = 0;

private:
    TMessageBeepHook FOld;
};

// The screen's monitors replaced for a test's time.
class TMonitorOverride
{
public:
    explicit TMonitorOverride(const std::vector<TMonitorSpec> &M) { Screen->OverrideMonitors(M); }
    ~TMonitorOverride() { Screen->OverrideMonitors({}); }
    TMonitorOverride(const TMonitorOverride &) = delete;
    TMonitorOverride &operator=(const TMonitorOverride &) = delete;
};

// The core 16-pixel icons of the DPI for a gallery: the program's own strip of that size (the
// build renders it), else drawn stand-ins.
inline void LoadGalleryIcons(TZpDPIInfo *E)
{
    const int Size = E->GetDPIpxForImageListType(ilt16);
    const QString Strip =
        QProcessEnvironment::systemEnvironment().value(QStringLiteral("ZP_TEST_BINARY_DIR")) + QStringLiteral("/icons/i%1").arg(Size);
    if (QFile::exists(Strip))
        E->GetCoreZpImageList(ilt16, true)->LoadFromFileAsPNG(Strip);
    else
        E->GetCoreZpImageList(ilt16, true)->LoadFromImage(ControlsTest::GalleryIcons(Size));
}

inline void LoadGalleryIcons(int DPI)
{
    LoadGalleryIcons(GetZpCore()->GetDPIInfoForDPI(DPI));
}

} // namespace EditorsTest
