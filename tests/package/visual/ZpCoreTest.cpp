#include "package/visual/ZpCore.h"
#include "package/visual/ZpCoreInterfaceFramework.h"
#include "package/visual/ZpStyleBasic.h"
#include "platform/Application.h"

#include "platform/Controls.h"
#include "platform/Forms.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <cmath>

namespace {

// A fresh core with the core font pinned, so that metrics do not depend on the desktop.
class CoreTest : public ::testing::Test
{
protected:
    // The override comes first because a new core already holds entries made from the screen's DPI
    // and font. FreeZpCore then drops a core left by an earlier test, since GetZpCore would hand
    // that one back.
    void SetUp() override
    {
        TZpDPIInfo::OverrideSystemFontAndDPI(96, QStringLiteral("DejaVu Sans"), 9.0);
        FreeZpCore();
        core = GetZpCore();
        core->SetCoreFontNameAndSize(QStringLiteral("DejaVu Sans"), 9.0);
    }
    void TearDown() override
    {
        FreeZpCore();
        // Zeros and an empty name lift the override, so tests outside the fixture see the real
        // desktop.
        TZpDPIInfo::OverrideSystemFontAndDPI(0, QString(), 0);
    }

    TZpCore *core = nullptr;
};

// Counts repaint requests; optionally fails them.
class ProbeControl : public TControl
{
public:
    explicit ProbeControl(bool fail = false) : TControl(nullptr), Fail(fail) {}
    // Counts before it throws, so a failing call is counted too. The class and text of the
    // exception turn up in the log lines that the failing tick is checked for.
    void Invalidate() override
    {
        ++Invalidates;
        if (Fail)
            throw EInvalidOperation(QStringLiteral("boom"));
    }
    int Invalidates = 0;
    bool Fail;
};

// The same counter for a windowed control, which can be the parent of others.
class ProbeWinControl : public TWinControl
{
public:
    ProbeWinControl() : TWinControl(nullptr) {}
    void Invalidate() override { ++Invalidates; }
    int Invalidates = 0;
};

// A registered form stand-in: keeps its own entry and counts DPI broadcasts.
class ProbeForm : public TObject, public TZpCoreClient
{
public:
    // The core asks a client for its entry here. It stays null in tests that just count
    // broadcasts.
    TZpDPIInfo *ZpCoreGetDPIInfo() override { return Entry; }
    void ZpCoreDPIChanged() override { ++DPIChanges; }
    TZpDPIInfo *Entry = nullptr;
    int DPIChanges = 0;
};

// QDesktopServices calls a URL handler as a slot found by name, so this has to be a QObject with
// the meta-object code included at the end.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QStringList Opened;
public slots:
    // Keeps the encoded form, so a space in a link shows as %20 in the comparison.
    void open(const QUrl &url) { Opened << QString::fromLatin1(url.toEncoded()); }
};

// A Qt message handler is a plain function with no context argument, so it finds the present
// capture through this pointer.
QStringList *gLog = nullptr;
void CaptureLog(QtMsgType, const QMessageLogContext &, const QString &msg)
{
    if (gLog)
        *gLog << msg;
}

// Holds Qt's messages back from the old handler while it lives. The pointer is set before the
// handler goes in and cleared after it is taken out, so the handler has a list to write to. There
// is one pointer, so captures must not be nested.
struct LogCapture
{
    QStringList Lines;
    QtMessageHandler Old;
    LogCapture() { gLog = &Lines; Old = qInstallMessageHandler(CaptureLog); }
    ~LogCapture() { qInstallMessageHandler(Old); gLog = nullptr; }
};

} // namespace

TEST(PackageCore, GetZpCoreForDestroyNeverCreates)
{
    FreeZpCore();
    // With true the call just looks: it gives null when there is no core, and the existing one
    // otherwise.
    EXPECT_EQ(GetZpCore(true), nullptr);
    TZpCore *c = GetZpCore();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(GetZpCore(true), c);
    EXPECT_EQ(GetZpCore(), c);
    FreeZpCore();
    EXPECT_EQ(GetZpCore(true), nullptr);
}

TEST_F(CoreTest, InitialState)
{
    // The screen's entry is at index 0 and the design DPI's entry at 1. They stay two entries even
    // here, where both are 96 DPI.
    EXPECT_EQ(core->DPIInfoCount(), 2);
    EXPECT_EQ(core->DPIInfo(1)->GetDPIBase(), 96);
    EXPECT_EQ(core->ColorRecordSelected(), 0xFBD69A);
    EXPECT_EQ(core->ColorRecordGrayed(), 0xDDDDDD);
    EXPECT_FALSE(core->BlinkState());
    // The blink state flips once a tick, so a full blink takes two ticks, or one second.
    EXPECT_EQ(core->Timer()->Interval(), 500u);
    EXPECT_TRUE(core->Timer()->Enabled());
    EXPECT_EQ(core->Zoom(), 1.0);
}

TEST_F(CoreTest, ScalingTable)
{
    struct Case { int dpi, pix, expected; };
    // The factor is DPI / 96. At 144 DPI 451 × 1.5 = 676.5 gives 677, and at 120 DPI -2 × 1.25 =
    // -2.5 gives -3, so halves are rounded the same way inside and outside the table.
    const Case cases[] = {
        {120, 1, 1}, {120, 2, 3}, {120, 16, 20},           // 2.5 rounds away from zero
        {144, 16, 24}, {144, 24, 36}, {144, 64, 96},
        {144, 450, 675}, {144, 451, 677}, {144, -10, -15}, // outside the table
        {144, 0, 0}, {120, -2, -3},
    };
    for (const Case &c : cases)
        EXPECT_EQ(core->GetDPIInfoForDPI(c.dpi)->GetDPIpix(c.pix), c.expected) << c.dpi << " " << c.pix;
    TZpDPIInfo *e96 = core->GetDPIInfoForDPI(96);
    // At 96 DPI nothing may change. The range runs past both ends of the table, so an entry
    // shifted by one or a gap at either end would show.
    for (int n = -5; n <= 460; ++n)
        ASSERT_EQ(e96->GetDPIpix(n), n);
    TZpDPIInfo *e144 = core->GetDPIInfoForDPI(144);
    EXPECT_EQ(e144->GetDPIpxForImageListType(ilt16), 24);
    EXPECT_EQ(e144->GetDPIpxForImageListType(ilt64), 96);
    // A number that stands for no list gives size 0 instead of an exception.
    EXPECT_EQ(e144->GetDPIpxForImageListType(7), 0);
    EXPECT_DOUBLE_EQ(e144->GetDPIResize(), 1.5);
}

TEST_F(CoreTest, SettingsSizesWritten)
{
    struct Case { int dpi, pix; const char *text; };
    // The size is divided by DPI / 96 and written with nine decimals: 1 / 1.5 gives 0.666666667.
    // The leading star marks the number as a size at 96 DPI, which the reading side relies on.
    const Case cases[] = {
        {144, 150, "*100.000000000"}, {120, 100, "*80.000000000"}, {144, 1, "*0.666666667"},
        {96, 0, "*0.000000000"},      {144, -18, "*-12.000000000"}, {120, 123456789, "*98765431.200000000"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(core->GetDPIInfoForDPI(c.dpi)->GetSettPix2DPI96(c.pix), QString::fromLatin1(c.text))
            << c.dpi << " " << c.pix;
    // The whole-number pair cuts the fraction: 100 / 1.5 = 66.67 becomes 66, and 66 × 1.5 is 99. A
    // round trip can therefore lose a pixel, which the text form with its decimals avoids.
    EXPECT_EQ(core->GetDPIInfoForDPI(144)->GetSettPix2DPI96i(100), 66);
    EXPECT_EQ(core->GetDPIInfoForDPI(144)->GetSettDPI962Pixi(66), 99);
}

TEST_F(CoreTest, SettingsSizesRead)
{
    struct Case { int dpi; const char *text; int def, expected; };
    // A starred number is scaled from 96 DPI and cut: -12.5 × 1.5 = -18.75 gives -18. Without a
    // star it is taken as pixels of this DPI, so 150 stays 150 at 144 DPI. A star with no number
    // sends the default down to 96 DPI and back: 41 / 1.25 = 32.8, cut to 32, and 32 × 1.25 = 40.
    // Text with neither star nor number returns the default of 41 untouched.
    const Case cases[] = {
        {144, "*100.000000000", 7, 150}, {120, "*100.000000000", 7, 125}, {96, "*100.000000000", 7, 100},
        {144, "*0.666666667", 7, 1},
        {120, "*", 41, 40},              // the default goes through the same conversion
        {120, "*abc", 41, 40},
        {144, "150", 7, 150}, {96, "150.9", 7, 150}, {96, "-3.5", 7, -3},
        {120, "", 41, 41}, {120, "abc", 41, 41},
        {144, "*-12.500000000", 7, -18},
        {96, "150,5", 7, 7},             // the decimal separator is always "."
        {96, "1e300", 7, 7}, {96, "*1e300", 7, 7}, {96, "*nan", 7, 7}, // no number fits: the default
    };
    for (const Case &c : cases)
        EXPECT_EQ(core->GetDPIInfoForDPI(c.dpi)->GetSettDPI962Pix(QString::fromLatin1(c.text), c.def), c.expected)
            << c.dpi << " " << c.text;
}

TEST_F(CoreTest, CoreFontHeightAndMetrics)
{
    core->SetCoreFontNameAndSize(QStringLiteral("Tahoma"), 8.0);
    QString name;
    int height = 0;
    core->GetDPIInfoForDPI(120)->GetCoreFontNameAndHeight(name, height);
    EXPECT_EQ(name, "Tahoma");
    EXPECT_EQ(height, -13); // 13.33 rounded
    core->SetCoreFontNameAndSize(QStringLiteral("DejaVu Sans"), 9.0);
    // Height is points × DPI / 72, so 9 points give 18 at 144 DPI and 12 at 96. The minus sign
    // means character height, as in Windows fonts.
    EXPECT_EQ(core->GetDPIInfoForDPI(144)->GetCoreFontHeight(), -18);
    EXPECT_EQ(core->GetDPIInfoForDPI(96)->GetCoreFontHeight(), -12);

    // Metrics were measured when each entry was made, with the font of that moment.
    TZpDPIInfo *e96 = core->GetDPIInfoForDPI(96);
    // This entry is the last one made, which the scratch canvas check below depends on: 9 × 192 /
    // 72 = 24.
    TZpDPIInfo *e192 = core->GetDPIInfoForDPI(192);
    // The measured height depends on the installed face and may include leading above the letters,
    // so it gets a lower bound and not an exact value.
    EXPECT_GE(e96->GetCoreFontHeightByTM(), 12);
    EXPECT_GT(e192->GetCoreFontHeightByTM(), e96->GetCoreFontHeightByTM());
    EXPECT_EQ(e192->GetCoreFontTM().tmHeight, e192->GetCoreFontHeightByTM());
    // The scratch canvas keeps the font of the last entry made.
    EXPECT_EQ(core->TempBMP()->Canvas()->Font()->Height(), -24);
}

// SetCoreFontNameAndSize is not called here, so the core font is the system font: 12 × 72 / 96 = 9
// points, and 9 × 120 / 72 = 15.
TEST(PackageCoreFont, SystemFontWithoutOverride)
{
    // An icon-title font of 9 points (height -12 at 96 DPI) is -15 at 120 DPI.
    TZpDPIInfo::OverrideSystemFontAndDPI(96, QStringLiteral("DejaVu Sans"), -12 * -72.0 / 96);
    FreeZpCore();
    TZpCore *core = GetZpCore();
    EXPECT_EQ(core->DPIInfo(0)->GetDPIBase(), 96);
    EXPECT_DOUBLE_EQ(core->DPIInfo(0)->SystemFontSize(), 9.0);
    EXPECT_EQ(core->GetDPIInfoForDPI(120)->GetCoreFontHeight(), -15);
    TZpDPIInfo::OverrideSystemFontAndDPI(0, QString(), 0);
    FreeZpCore();
}

TEST(PackageCoreFont, SystemEntryFollowsTheScreen)
{
    // Has to be set before the core is made, since the screen's entry takes its DPI at that
    // moment.
    Screen->OverridePixelsPerInch(120);
    FreeZpCore();
    TZpCore *core = GetZpCore();
    EXPECT_EQ(core->DPIInfo(0)->GetDPIBase(), 120);
    // A DPI of 0 stands for the screen's entry.
    EXPECT_EQ(core->GetDPIInfoForDPI(0), core->DPIInfo(0));
    EXPECT_FALSE(core->DPIInfo(0)->SystemFontName().isEmpty());
    EXPECT_GT(core->DPIInfo(0)->SystemFontSize(), 0.0);
    FreeZpCore();
    Screen->OverridePixelsPerInch(0);
}

TEST_F(CoreTest, FontsGivenTheCoreFont)
{
    TZpDPIInfo *e96 = core->GetDPIInfoForDPI(96);
    TFont font;
    font.SetName(QStringLiteral("Arial"));
    font.SetHeight(-11);
    font.SetColor(clRed);
    font.SetStyle(TFontStyles{fsBold});
    // Everything is replaced, the red colour and the bold style as well as face and height. A null
    // font, further down, is let through without effect.
    e96->SetFontToCoreFont(&font);
    EXPECT_EQ(font.Name(), "DejaVu Sans");
    EXPECT_EQ(font.Height(), -12);
    EXPECT_EQ(font.Color(), clBlack);
    EXPECT_TRUE(font.Style().Empty());
    e96->SetFontToCoreFont(nullptr);

    // RepairFont keeps the proportion to 8.25 pt: -11 at 96 DPI with a 9 pt core font is -12.
    TFont other;
    other.SetName(QStringLiteral("Arial"));
    other.SetHeight(-11);
    e96->RepairFont(&other);
    EXPECT_EQ(other.Name(), "DejaVu Sans");
    EXPECT_EQ(other.Height(), -12);
    // The face name decides whether a font still needs repair, so repairing twice does not scale
    // it twice.
    other.SetHeight(-30);
    e96->RepairFont(&other); // already the core face: left alone
    EXPECT_EQ(other.Height(), -30);
    e96->RepairFont(nullptr);

    TLogFont lf;
    lf.lfFaceName = QStringLiteral("Arial");
    lf.lfHeight = -5;
    core->GetDPIInfoForDPI(144)->SetLogFontToCoreFont(lf);
    EXPECT_EQ(lf.lfFaceName, "DejaVu Sans");
    EXPECT_EQ(lf.lfHeight, -18);
    // The face is the core's by now, so the second call leaves even this odd height alone, just as
    // RepairFont does.
    lf.lfHeight = -5;
    core->GetDPIInfoForDPI(144)->SetLogFontToCoreFont(lf);
    EXPECT_EQ(lf.lfHeight, -5);
}

TEST_F(CoreTest, EntriesByDPIAndZoom)
{
    TZpDPIInfo *system = core->DPIInfo(0);
    core->SetZoom(1.25);
    // The zoom is applied before the entry is looked up: 96 × 1.25 = 120. The same request then
    // finds the entry made here instead of adding another.
    TZpDPIInfo *e = core->GetDPIInfoForDPI(96);
    EXPECT_EQ(e->GetDPIBase(), 120);
    EXPECT_EQ(core->GetDPIInfoForDPI(96), e);
    // Zero and negative values lead to the screen's entry even while a zoom is set.
    EXPECT_EQ(core->GetDPIInfoForDPI(0), system);
    EXPECT_EQ(core->GetDPIInfoForDPI(-5), system);
    // Halves go to even: 98 × 1.25 = 122.5 -> 122.
    EXPECT_EQ(core->GetDPIInfoForDPI(98)->GetDPIBase(), 122);
    const int count = core->DPIInfoCount();
    core->GetDPIInfoForDPI(96);
    EXPECT_EQ(core->DPIInfoCount(), count);
}

TEST_F(CoreTest, EntryOfAnObject)
{
    // Both starting entries are 96 DPI here, so pointers are compared, not DPI values. Null gives
    // the design entry, an object that knows no DPI the screen's entry, a client its own entry,
    // and a control the entry for its present PPI.
    EXPECT_EQ(core->GetDPIInfo(nullptr), core->DPIInfo(1));
    TObject plain;
    EXPECT_EQ(core->GetDPIInfo(&plain), core->DPIInfo(0));
    ProbeForm form;
    form.Entry = core->GetDPIInfoForDPI(144);
    EXPECT_EQ(core->GetDPIInfo(&form), form.Entry);
    ProbeControl control;
    control.ScaleForPPI(120);
    EXPECT_EQ(core->GetDPIInfo(&control)->GetDPIBase(), control.CurrentPPI());
}

TEST_F(CoreTest, ZoomAndOverrideBroadcast)
{
    ProbeForm form;
    core->RegisterNewZpForm(&form);
    // Registering twice keeps one place in the list; otherwise each change would reach the form
    // twice.
    core->RegisterNewZpForm(&form);
    EXPECT_EQ(core->ZpFormList().size(), 1u);
    // The zoom is 1.0 already, so no broadcast goes out.
    core->SetZoom(1.0);
    EXPECT_EQ(form.DPIChanges, 0);
    core->SetZoom(1.5);
    EXPECT_EQ(form.DPIChanges, 1);

    TZpDPIInfo *e = core->GetDPIInfoForDPI(96); // 144 with the zoom
    // Overriding with the DPI in force is no change either. With 192 the base stays 144 and the
    // scaling follows the new value: 16 × 192 / 96 = 32.
    e->OverrideDPI(e->GetDPIActual());
    EXPECT_EQ(form.DPIChanges, 1);
    e->OverrideDPI(192);
    EXPECT_EQ(form.DPIChanges, 2);
    EXPECT_EQ(e->GetDPIBase(), 144);
    EXPECT_EQ(e->GetDPIActual(), 192);
    EXPECT_EQ(e->GetDPIpix(16), 32);
    // Nonsense values are refused and change nothing.
    EXPECT_THROW(e->OverrideDPI(0), EZpCore);
    EXPECT_THROW(core->SetZoom(0), EZpCore);
    EXPECT_THROW(core->SetZoom(-1), EZpCore);
    // NaN compares false with everything, so a plain test for zero or less would let it through.
    EXPECT_THROW(core->SetZoom(std::nan("")), EZpCore);
    EXPECT_EQ(e->GetDPIActual(), 192);
    EXPECT_EQ(core->Zoom(), 1.5);
    EXPECT_EQ(form.DPIChanges, 2);
    core->RemoveFromStructures(&form);
    EXPECT_TRUE(core->ZpFormList().empty());
}

TEST_F(CoreTest, DoInvalidateReachesChildrenNotTheForm)
{
    ProbeWinControl form;
    auto *panel = new ProbeWinControl();
    panel->SetParent(&form);
    auto *leaf = new ProbeControl();
    leaf->SetParent(panel);
    core->RegisterNewZpForm(&form);
    // Setting parents may already have asked for repaints, so the counters start again here.
    form.Invalidates = panel->Invalidates = leaf->Invalidates = 0;
    // The walk goes down through all levels, panel and leaf alike, but leaves out the registered
    // form itself.
    core->DoInvalidate();
    EXPECT_EQ(form.Invalidates, 0);
    EXPECT_EQ(panel->Invalidates, 1);
    EXPECT_EQ(leaf->Invalidates, 1);
    core->RemoveFromStructures(&form);
}

TEST_F(CoreTest, DefaultControls)
{
    TComponent form;
    ProbeControl a, b;
    core->SetObjDefault(&form, &a);
    // Naming the same default again does nothing. When b takes over, a is repainted, as it has to
    // lose its default look.
    core->SetObjDefault(&form, &a);
    EXPECT_EQ(core->GetObjDefault(&form), &a);
    EXPECT_EQ(a.Invalidates, 0);
    core->SetObjDefault(&form, &b);
    EXPECT_EQ(a.Invalidates, 1);
    EXPECT_EQ(core->GetObjDefault(&form), &b);
    core->SetObjDefault(&form, nullptr);
    EXPECT_EQ(core->GetObjDefault(&form), nullptr);
    // Clearing a default that is already gone has to be harmless.
    core->SetObjDefault(&form, nullptr);
    EXPECT_EQ(core->GetObjDefault(&form), nullptr);
}

TEST_F(CoreTest, FocusAndMouseIn)
{
    ProbeControl a, b;
    core->SetObjFocused(&a);
    // Gaining the focus does not make the core repaint the control; losing it does, once. Setting
    // the same control again counts as no change.
    EXPECT_EQ(a.Invalidates, 0);
    core->SetObjFocused(&b);
    EXPECT_EQ(a.Invalidates, 1);
    core->SetObjFocused(&b);
    EXPECT_EQ(a.Invalidates, 1);
    EXPECT_EQ(core->ObjFocused(), &b);

    core->SetObjWithMouseIn(&a);
    core->SetObjWithMouseInHoldRect(TRect(1, 2, 3, 4));
    core->SetObjWithMouseIn(&b);
    EXPECT_EQ(a.Invalidates, 2);
    core->SetObjWithMouseIn(nullptr);
    EXPECT_EQ(b.Invalidates, 1);
    EXPECT_EQ(core->ObjWithMouseIn(), nullptr);
    // The hold rectangle belongs to the object under the mouse, so it must not outlive it and hold
    // back repaints of the next one.
    EXPECT_EQ(core->ObjWithMouseInHoldRect(), TRect());
}

TEST_F(CoreTest, FocusRepaintsTheFormsDefaultButton)
{
    TForm form(nullptr);
    auto *button = new ProbeControl();
    button->SetParent(&form);
    auto *edit = new ProbeControl();
    edit->SetParent(&form);
    core->SetObjDefault(&form, button);
    button->Invalidates = 0;
    // The button neither had the focus nor gets it; it is repainted because it is the default of
    // the form that the newly focused control sits on.
    core->SetObjFocused(edit);
    EXPECT_EQ(button->Invalidates, 1);
    // The form is the key of its default here, so removing it drops the whole pair.
    core->RemoveFromStructures(&form);
    EXPECT_EQ(core->GetObjDefault(&form), nullptr);
}

TEST_F(CoreTest, ForgettingAnObject)
{
    TComponent form;
    ProbeControl c;
    core->SetObjDefault(&form, &c);
    core->SetObjFocused(&c);
    core->SetObjWithMouseIn(&c);
    // ObjBlinking hands out the core's own list, so the object is added to it directly.
    core->ObjBlinking().push_back(&c);
    core->RegisterNewZpForm(&c);
    // The setters above may have repainted the control, so the count is compared with this value.
    // Removal must add nothing to it, since an object on its way out must not be asked to paint.
    const int before = c.Invalidates;
    core->RemoveFromStructures(&c);
    // This time the removed object is the default and not the form, so the core has to search by
    // value as well as by key.
    EXPECT_EQ(core->GetObjDefault(&form), nullptr);
    EXPECT_EQ(core->ObjFocused(), nullptr);
    EXPECT_EQ(core->ObjWithMouseIn(), nullptr);
    EXPECT_TRUE(core->ObjBlinking().empty());
    EXPECT_TRUE(core->ZpFormList().empty());
    EXPECT_EQ(c.Invalidates, before);
}

TEST_F(CoreTest, TickRepaintsTrackedObjectsAndFlipsTheBlinkState)
{
    TComponent form;
    ProbeControl def, blink1, blink2;
    core->SetObjDefault(&form, &def);
    core->ObjBlinking().push_back(&blink1);
    core->ObjBlinking().push_back(&blink2);
    // Called by hand with no sender, so the test needs neither an event loop nor a wait. Two ticks
    // take the blink state from false to true and back, and repaint each tracked object twice.
    core->TimerProcStyle(nullptr);
    EXPECT_TRUE(core->BlinkState());
    core->TimerProcStyle(nullptr);
    EXPECT_FALSE(core->BlinkState());
    EXPECT_EQ(def.Invalidates, 2);
    EXPECT_EQ(blink1.Invalidates, 2);
    EXPECT_EQ(blink2.Invalidates, 2);
    EXPECT_TRUE(core->Timer()->Enabled());
}

TEST_F(CoreTest, TickDropsAFailingObjectAndGoesOn)
{
    LogCapture log;
    TComponent form;
    ProbeControl badDefault(true), badFocus(true), badBlink(true), goodBlink;
    core->SetObjDefault(&form, &badDefault);
    core->SetObjFocused(&badFocus);
    core->ObjBlinking().push_back(&goodBlink);
    core->ObjBlinking().push_back(&badBlink);
    // One tick meets a failure in all three places. Each failing object is dropped so that it
    // cannot fail again at the next tick, the rest of the round goes on, and the timer stays
    // enabled.
    core->TimerProcStyle(nullptr);
    EXPECT_EQ(core->GetObjDefault(&form), nullptr);
    EXPECT_EQ(core->ObjFocused(), nullptr);
    ASSERT_EQ(core->ObjBlinking().size(), 1u);
    EXPECT_EQ(core->ObjBlinking()[0], &goodBlink);
    EXPECT_EQ(goodBlink.Invalidates, 1);
    EXPECT_TRUE(core->Timer()->Enabled());
    // The line names the place that failed, then the exception's class and message.
    EXPECT_TRUE(log.Lines.contains(
        QStringLiteral("TimerProcStyle - FObjFocused - Exception EInvalidOperation with message boom")))
        << log.Lines.join('\n').toStdString();
    EXPECT_TRUE(log.Lines.contains(
        QStringLiteral("TimerProcStyle - FObjDefaultCtrl - Exception EInvalidOperation with message boom")));
    EXPECT_TRUE(log.Lines.contains(
        QStringLiteral("TimerProcStyle - FObjBlinking - Exception EInvalidOperation with message boom")));
}

TEST_F(CoreTest, TickRepaintsTheMouseInObjectOnlyOutsideItsHoldRect)
{
    // A windowless object compares the screen point itself.
    ProbeControl c;
    // The rectangles are built around the real pointer position, so the test works wherever the
    // pointer is, as long as it stays still.
    const TPoint p = GetMouseCursorPosOnScreen();
    core->SetObjWithMouseIn(&c);
    core->SetObjWithMouseInHoldRect(TRect(p.X, p.Y, p.X + 5, p.Y + 5)); // left and top edges inside
    core->TimerProcStyle(nullptr);
    EXPECT_EQ(c.Invalidates, 0);
    core->SetObjWithMouseInHoldRect(TRect(p.X - 5, p.Y - 5, p.X, p.Y)); // right and bottom outside
    core->TimerProcStyle(nullptr);
    EXPECT_EQ(c.Invalidates, 1);
    EXPECT_EQ(core->ObjWithMouseIn(), &c); // the control's own mouse-leave clears it
    // The control is local, so the core has to let go of its pointer before the test ends.
    core->SetObjWithMouseIn(nullptr);
}

TEST_F(CoreTest, LinksOpenOnlyWebAndMail)
{
    UrlRecorder rec;
    // Unwanted schemes get the recorder too, so a link opened by mistake is recorded and does not
    // start a program.
    const char *schemes[] = {"http", "https", "mailto", "file", "ftp", "javascript"};
    for (const char *s : schemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(s), &rec, "open");
    LogCapture log;

    struct Case { const char *url; const char *opened; };
    const Case cases[] = {
        {"www.example.cz/rozvrh?x=1", "http://www.example.cz/rozvrh?x=1"},
        {"https://example.cz/a", "https://example.cz/a"},
        {"www.example.cz/rozvrh studenta", "http://www.example.cz/rozvrh%20studenta"},
        {"mailto:studijni@example.cz", "mailto:studijni@example.cz"},
        {"APPmodule cmdModGoto 12", nullptr}, // the host's own links
        {"apple.example.cz", nullptr},
        {"file:///etc/passwd", nullptr},
        {"/etc/passwd", nullptr},
        {"ftp://example.cz/x", nullptr},
        {"javascript:alert(1)", nullptr},
        {"C:\\Windows\\calc.exe", nullptr},
        {"", nullptr},
    };
    for (const Case &c : cases) {
        rec.Opened.clear();
        core->ExecuteAnchor(nullptr, QString::fromLatin1(c.url));
        if (c.opened) {
            EXPECT_EQ(rec.Opened, QStringList{QString::fromLatin1(c.opened)}) << c.url;
        } else {
            EXPECT_TRUE(rec.Opened.isEmpty()) << c.url << " opened " << rec.Opened.join(' ').toStdString();
        }
    }
    // A refused link leaves a line with its address in the log.
    EXPECT_FALSE(log.Lines.filter(QStringLiteral("file:///etc/passwd")).isEmpty());

    // With a host handler the core opens nothing itself.
    QStringList handled;
    core->OnExecuteAnchor = [&handled](TObject *, const QString &url) { handled << url; };
    rec.Opened.clear();
    core->ExecuteAnchor(nullptr, QStringLiteral("https://example.cz"));
    EXPECT_EQ(handled, QStringList{QStringLiteral("https://example.cz")});
    EXPECT_TRUE(rec.Opened.isEmpty());
    // Qt keeps a pointer to the recorder, which is local, so the handlers come out before it goes.
    for (const char *s : schemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(s));
}

TEST_F(CoreTest, HostEventsAndLoaderSettings)
{
    TObject sender;
    core->PhotoInfo(&sender); // no handler: nothing
    TObject *seen = nullptr;
    core->OnPhotoInfo = [&seen](TObject *s) { seen = s; };
    core->PhotoInfo(&sender);
    EXPECT_EQ(seen, &sender);

    ProbeForm form;
    core->RegisterNewZpForm(&form);
    core->SetupImageListLoader(QStringLiteral("/tmp/icons/"), QStringLiteral("p"), QStringLiteral(".png"), nullptr,
        nullptr);
    EXPECT_EQ(core->ImageListLoaderCachePath(), "/tmp/icons/");
    EXPECT_EQ(core->ImageListLoaderCacheFilePrefix(), "p");
    EXPECT_EQ(core->ImageListLoaderCacheFilePostfix(), ".png");
    // The broadcast comes once even though there are no callbacks to load from.
    EXPECT_EQ(form.DPIChanges, 1);
    core->SetupImageListLoaderDefault(nullptr, nullptr);
    EXPECT_EQ(core->ImageListLoaderCacheFilePrefix(), "i");
    // The file prefix is joined straight to the path, so the path has to end with a slash.
    EXPECT_TRUE(core->ImageListLoaderCachePath().endsWith('/'));
    core->RemoveFromStructures(&form);

    // The core starts with the Basic theme; a null class keeps it, another class replaces it.
    EXPECT_EQ(core->GetActiveTheme()->ClassType(), TClass::Of<TZpThemeBasic>());
    core->SetActiveTheme(TZpThemeClass());
    EXPECT_EQ(core->GetActiveTheme()->ClassType(), TClass::Of<TZpThemeBasic>());
    core->SetActiveTheme(TZpThemeClass::Of<TZpThemeProduction>());
    EXPECT_EQ(core->GetActiveTheme()->ClassType(), TClass::Of<TZpThemeProduction>());
}

#include "ZpCoreTest.moc"
