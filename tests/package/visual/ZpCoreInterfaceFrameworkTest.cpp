/*
 * Checks the free functions that wrap the GUI framework, from wheel scrolling, hints and state
 * bits to system icons and the placing of windows on monitors. The tests share no data, but
 * several change state that lasts for the whole process, such as the monitor list, the hint flag
 * and the hint window class, and put it back before they end. Repaints are seen through a control
 * that counts Invalidate calls, painting by reading pixels back from a bitmap.
 */
#include "package/visual/ZpCoreInterfaceFramework.h"
#include "package/visual/ZpUDef.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

class CountingControl : public TControl
{
public:
    CountingControl() : TControl(nullptr) {}
    void Invalidate() override { ++Invalidates; }
    int Invalidates = 0;
};

// Monitors put in place for one test, the real ones back afterwards.
struct MonitorOverride
{
    // An empty list brings the real monitors back. The destructor does this, so it also happens
    // when a failed ASSERT leaves the test early.
    explicit MonitorOverride(const std::vector<TMonitorSpec> &m) { Screen->OverrideMonitors(m); }
    ~MonitorOverride() { Screen->OverrideMonitors({}); }
};

} // namespace

TEST(FrameworkWrappers, ScrollCount)
{
    struct Case { int delta, item, lines, expected; };
    // A full wheel notch is 120, so 120 with 3 lines of 20 pixels gives 60. Half a notch over 3
    // lines of 1 pixel is 1.5 and gives 1, and -1.5 gives -1: the fraction is cut towards zero.
    const Case cases[] = {{120, 20, 3, 60}, {-120, 20, 3, -60}, {60, 1, 3, 1}, {-60, 1, 3, -1}, {0, 20, 3, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(GetScrollCountForLines(c.delta, c.item, c.lines), c.expected) << c.delta << " " << c.item;
    // The line count is a desktop setting, so it is read from Mouse instead of being written here
    // as a number.
    EXPECT_EQ(GetScrollCount(120, 1), Mouse->WheelScrollLines());
}

TEST(FrameworkWrappers, ApplicationWithoutMainForm)
{
    EXPECT_EQ(GetApplicationMainForm(), nullptr);
    EXPECT_EQ(GetApplicationMainFormMenu(), nullptr);
    // The flag is flipped from whatever it was, so the check works with hints on or off at the
    // start.
    const bool before = GetApplicationShowHint();
    SetApplicationShowHint(!before);
    EXPECT_EQ(GetApplicationShowHint(), !before);
    SetApplicationShowHint(before);
    CallApplicationSetCreatingMainForm(true);
    EXPECT_TRUE(CallApplicationGetCreatingMainForm());
    CallApplicationSetCreatingMainForm(false);
    EXPECT_FALSE(CallApplicationGetCreatingMainForm());
}

TEST(FrameworkWrappers, HintWindowClassReplacesTheHintWindow)
{
    const bool shown = GetApplicationShowHint();
    SetApplicationShowHint(true);
    int made = 0;
    // The factory counts its calls in a local variable, so it has to be unset before the test
    // returns.
    SetHintWindowClass([&made](TComponent *owner) {
        ++made;
        return new THintWindow(owner);
    });
    // The old hint window is gone; the next hint is shown in one of the new class.
    EXPECT_TRUE(GetApplicationShowHint());
    EXPECT_EQ(GuiApplication()->HintWindow(), nullptr);
    ASSERT_TRUE(bool(GuiApplication()->HintWindowClass()));
    // Calling the factory by hand takes the count from 0 to 1, so setting the class made no window
    // by itself. The owner is null, which leaves the unique_ptr to free the window.
    std::unique_ptr<THintWindow> w(GuiApplication()->HintWindowClass()(nullptr));
    EXPECT_EQ(made, 1);
    SetHintWindowClass(nullptr);
    SetApplicationShowHint(shown);
}

TEST(FrameworkWrappers, FormStateAndControlState)
{
    TFormState state;
    SetFormStateIncludeCreating(state);
    EXPECT_TRUE(state.Contains(fsCreating));
    SetFormStateExcludeCreating(state);
    EXPECT_FALSE(state.Contains(fsCreating));

    CountingControl c;
    EXPECT_FALSE(GetLButtonDownINControlState(&c));
    // The set is a local copy; the control sees the new bit only once SetControlState writes it
    // back.
    TControlState cs = c.ControlState();
    cs.Include(csLButtonDown);
    c.SetControlState(cs);
    EXPECT_TRUE(GetLButtonDownINControlState(&c));
    EXPECT_FALSE(GetLButtonDownINControlState(nullptr));
}

TEST(FrameworkWrappers, ControlStyleBits)
{
    CountingControl c;
    // Starts from an empty set, so that bits a new control may carry cannot make the later checks
    // pass.
    ControlStyle_Clear(&c);
    EXPECT_TRUE(c.ControlStyle().Empty());
    // The add and delete wrappers also return the resulting set, which is tested here directly;
    // the getter then reads the same bit from the control.
    EXPECT_TRUE(ControlStyle_Add_Opaque(&c).Contains(csOpaque));
    EXPECT_TRUE(ControlStyle_Get_Opaque(&c));
    ControlStyle_Add_FixedHeight(&c);
    ControlStyle_Add_SetCaption(&c);
    ControlStyle_Add_NoDesignVisible(&c);
    EXPECT_TRUE(ControlStyle_Get_FixedHeight(&c));
    EXPECT_TRUE(ControlStyle_Get_SetCaption(&c));
    EXPECT_TRUE(ControlStyle_Get_NoDesignVisible(&c));
    EXPECT_FALSE(ControlStyle_DEL_Opaque(&c).Contains(csOpaque));
    EXPECT_FALSE(ControlStyle_Get_Opaque(&c));
    ControlStyle_DEL_FixedHeight(&c);
    ControlStyle_DEL_SetCaption(&c);
    EXPECT_FALSE(ControlStyle_Get_FixedHeight(&c));
    EXPECT_FALSE(ControlStyle_Get_SetCaption(&c));
    ControlStyle_Add_AcceptsControls(&c);
    ControlStyle_Add_PaintBlackOpaqueOnGlass(&c);
    EXPECT_TRUE(c.ControlStyle().Contains(csAcceptsControls));
    EXPECT_TRUE(c.ControlStyle().Contains(csPaintBlackOpaqueOnGlass));
    EXPECT_FALSE(ControlStyle_DEL_AcceptsControls(&c).Contains(csAcceptsControls));
    EXPECT_FALSE(ControlStyle_Get_Opaque(nullptr));
}

TEST(FrameworkWrappers, FolderTest)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile f(dir.filePath("plain.txt"));
    // Opening for writing creates the file, so the refusal below comes from its being no folder,
    // not from its being absent.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(ZpDirExists(dir.path()));
    EXPECT_FALSE(ZpDirExists(dir.filePath("plain.txt")));
    EXPECT_FALSE(ZpDirExists(dir.filePath("missing")));
    EXPECT_FALSE(ZpDirExists(QString()));
}

TEST(FrameworkWrappers, SystemIcons)
{
    TBitmap bmp(40, 40);
    bmp.SetPixelFormat(pf32bit);
    bmp.Canvas()->Brush()->SetColor(clWhite);
    bmp.Canvas()->FillRect(TRect(0, 0, 40, 40));
    // The size is returned even though nothing is drawn: 16 pixels for the small icon, 32 when the
    // flag after the name asks for the large one.
    EXPECT_EQ(ZpDrawSysImage(bmp.Canvas(), 0, 0, QStringLiteral("3"), false, false, false, 1.0, true), TPoint(16, 16));
    EXPECT_EQ(ZpDrawSysImage(bmp.Canvas(), 0, 0, QStringLiteral("x.pdf"), true, false, false, 1.0, true),
        TPoint(32, 32));
    bmp.Canvas()->Flush();
    // Counts the pixels of a square that are no longer white; the flush brings pending painting
    // into the image first.
    auto painted = [&bmp](int x0, int y0, int size) {
        bmp.Canvas()->Flush();
        int n = 0;
        for (int y = y0; y < y0 + size; ++y)
            for (int x = x0; x < x0 + size; ++x)
                n += bmp.Image().pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(painted(0, 0, 40), 0); // draw False paints nothing

    const QString missing = QDir::temp().filePath(QStringLiteral("zp-no-such-file.pdf"));
    // The file does not exist, yet an icon must still appear for its name.
    ZpDrawSysImage(bmp.Canvas(), 2, 2, missing, false, true, false, 1.0, true);
    EXPECT_GT(painted(2, 2, 16), 0);

    // Disabled: only the gray shape and its white shadow.
    TBitmap gray(20, 20);
    gray.SetPixelFormat(pf32bit);
    gray.Canvas()->Brush()->SetColor(clBlack);
    gray.Canvas()->FillRect(TRect(0, 0, 20, 20));
    ZpDrawSysImage(gray.Canvas(), 0, 0, QStringLiteral("3"), false, true, false, 1.0, false);
    gray.Canvas()->Flush();
    int grayPixels = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // On the black ground a pixel may be ground, shadow or gray shape and nothing between,
            // so a blended edge fails the test.
            const QRgb p = gray.Image().pixel(x, y);
            ASSERT_TRUE(p == qRgb(0, 0, 0) || p == qRgb(255, 255, 255) || p == qRgb(0xA0, 0xA0, 0xA0))
                << x << "," << y << " " << std::hex << p;
            grayPixels += p == qRgb(0xA0, 0xA0, 0xA0) ? 1 : 0;
        }
    // Without this check an icon that painted nothing would pass the loop above.
    EXPECT_GT(grayPixels, 0);

    // Printing stretches the icon by resfactor.
    TBitmap print(40, 40);
    print.SetPixelFormat(pf32bit);
    print.Canvas()->Brush()->SetColor(clBlack);
    print.Canvas()->FillRect(TRect(0, 0, 40, 40));
    ZpDrawSysImage(print.Canvas(), 0, 0, QStringLiteral("3"), false, true, true, 2.0, true);
    print.Canvas()->Flush();
    EXPECT_NE(print.Image().pixel(31, 31), qRgb(0, 0, 0)); // inside the 32 × 32 print
    EXPECT_EQ(print.Image().pixel(33, 33), qRgb(0, 0, 0));
}

TEST(FrameworkWrappers, ShiftOutlineRepaintsItsControl)
{
    CountingControl c;
    TShiftOutline a(&c);
    c.Invalidates = 0;
    // The outline starts with this value, and a setter given the present value must not repaint.
    a.SetShadeX(1); // unchanged
    EXPECT_EQ(c.Invalidates, 0);
    a.SetLightY(4);
    EXPECT_EQ(c.Invalidates, 1);
    CountingControl d;
    TShiftOutline b(&d);
    d.Invalidates = 0;
    // Assign takes over the value but not the control: the repaint goes to d, which b was made
    // for, and comes once.
    b.Assign(&a);
    EXPECT_EQ(b.LightY(), 4);
    EXPECT_EQ(d.Invalidates, 1);
}

TEST(FrameworkWrappers, PlacementOnTheScreensMonitors)
{
    MonitorOverride m({{TRect(0, 0, 1000, 800), TRect(0, 0, 1000, 760), 96},
        {TRect(1000, 0, 2000, 800), TRect(1000, 0, 2000, 800), 96}});
    EXPECT_EQ(GetMonitorWorkAreas(), (std::vector<TRect>{TRect(0, 0, 1000, 760), TRect(1000, 0, 2000, 800)}));
    // The bottom edge at 790 is 30 below the work area's 760, so the rectangle moves up by 30 to
    // 670 and keeps its size.
    TRect r(900, 700, 980, 790);
    EXPECT_TRUE(MUpdatePositionForWindow(false, r));
    EXPECT_EQ(r, TRect(900, 670, 980, 760));

    TWinControl window(nullptr);
    // The right edge at 2050 is 50 past the second monitor, so the window moves left from 1950 to
    // 1900.
    MUpdateWindowPosition(&window, TRect(1950, 10, 2050, 60));
    EXPECT_EQ(window.BoundsRect(), TRect(1900, 10, 2000, 60));
    // SetBounds takes a width and a height, hence the edges 4 and 6 expected below.
    window.SetBounds(1, 2, 3, 4);
    MUpdateWindowPosition(&window, TRect(5000, 5000, 5100, 5100)); // on no monitor: left alone
    EXPECT_EQ(window.BoundsRect(), TRect(1, 2, 4, 6));

    TWinControl panel(nullptr);
    bool down = false;
    // The callback turns client points into screen points. The 20-pixel control has its bottom at
    // 100 + 20 = 120, where the panel begins. From 1900 a width of 200 would reach 2100, so the
    // panel is held at the monitor's edge, 2000, and starts at 1800.
    MUpdateDropDownPanelSizeAndPosition(&panel, 200, 100, 150, 20, 150, 20,
        [](const TPoint &p) { return p + TPoint(1900, 100); }, nullptr, down, 0);
    EXPECT_TRUE(down);
    EXPECT_EQ(panel.BoundsRect(), TRect(1800, 120, 2000, 220));
}
