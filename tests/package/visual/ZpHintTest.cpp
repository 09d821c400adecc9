// The package hint window: installation, the identity prefix resolved through the registry of
// live controls (and what an unknown or malformed one shows), the text kind and the wrap width,
// placement inside the monitor, the DPI of the monitor it appears on, a grid's title line and
// the show animation.
#include "LabeledEditTestSupport.h"

#include "package/richtext/HxHTMLText.h"
#include "package/visual/ZpHint.h"
#include "package/visual/ZpImageList.h"
#include "platform/Threads.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>

using namespace LabeledTest;

namespace {

// Installs the package hint class before each test and takes it out again afterwards, because the
// hint window belongs to the application and would otherwise carry over into the next test.
class ZpHint : public TFormTest
{
protected:
    void SetUp() override
    {
        TFormTest::SetUp();
        InitializeZpHint();
    }
    void TearDown() override
    {
        // The visible hint is withdrawn before its class is removed, and the monitors a test may
        // have replaced are reset before the base class cleans up.
        GuiApplication()->CancelHint();
        RestoreOriginalHint();
        Screen->OverrideMonitors({});
        TFormTest::TearDown();
    }
    // The application's hint window once a hint was shown, made of the installed class.
    TZpHintWindow *Window()
    {
        // The application makes its window when the first hint is activated, so a throwaway edit
        // is shown and hidden once to force that. The result is null if the window is of another
        // class, which is why callers check it first.
        if (!GuiApplication()->HintWindow()) {
            auto *C = MakeEdit(Form.get(), Bounds(300, 250, 60, 21));
            C->SetLabelVisible(false);
            C->SetHint(QStringLiteral("x"));
            C->HasHintData = false;
            GuiApplication()->ActivateHint(C->ClientToScreen(TPoint(5, 5)));
            GuiApplication()->HideHint();
        }
        return dynamic_cast<TZpHintWindow *>(GuiApplication()->HintWindow());
    }
};

// A grid as the hint window sees it: a draw type and two icon lists.
class TTestGrid : public TZpWinControlWithCanvas, public IZpGridHintSource
{
public:
    explicit TTestGrid(TComponent *AOwner) : TZpWinControlWithCanvas(AOwner) {}
    THintDrwType ZpGridHintDrwType() override { return DrwType; }
    TZpImageList *ZpGridHintImageList1() override { return &List1; }
    TZpImageList *ZpGridHintImageList2() override { return &List2; }
    THintDrwType DrwType = drw_standart;
    // The two lists are members, so the pointers handed to the hint window are good only while the
    // grid lives.
    TZpImageList List1{16, 16}, List2{24, 24};
};

TEST_F(ZpHint, InstallingAndRestoringTheClass)
{
    // Restoring must be repeatable: SetUp has installed the class, the first call removes it and
    // the second finds nothing to do.
    RestoreOriginalHint();
    RestoreOriginalHint(); // without an installed window: nothing changes
    EXPECT_FALSE(IsZpHintInitialized());
    auto *C = MakeEdit(Form.get(), Bounds(20, 20, 200, 21), QStringLiteral("Obec"));
    C->SetHint(QStringLiteral("Plain"));
    C->HasHintData = false;
    GuiApplication()->ActivateHint(C->ClientToScreen(TPoint(5, 5)));
    ASSERT_NE(GuiApplication()->HintWindow(), nullptr);
    // The cast fails on purpose: a hint window exists, but it is not the one from the package.
    EXPECT_EQ(dynamic_cast<TZpHintWindow *>(GuiApplication()->HintWindow()), nullptr);
    EXPECT_EQ(C->GetComponentHint(), QStringLiteral("Plain")) << "no identity without the package window";

    InitializeZpHint();
    EXPECT_TRUE(IsZpHintInitialized());
    // Installing drops the window made earlier; if it were kept, the next hint would still appear
    // in the old class.
    EXPECT_EQ(GuiApplication()->HintWindow(), nullptr) << "the application makes its window anew";
    C->SetHint(QStringLiteral("Plain"));
    GuiApplication()->ActivateHint(C->ClientToScreen(TPoint(5, 5)));
    auto *W = dynamic_cast<TZpHintWindow *>(GuiApplication()->HintWindow());
    ASSERT_NE(W, nullptr);
    EXPECT_TRUE(W->isVisible());
    EXPECT_TRUE(W->windowFlags().testFlag(Qt::ToolTip));
    // The list holds TObject pointers, so the window is converted to that base before the
    // comparison.
    EXPECT_TRUE(std::find(GetZpCore()->ZpFormList().begin(), GetZpCore()->ZpFormList().end(),
                    static_cast<TObject *>(W)) != GetZpCore()->ZpFormList().end())
        << "registered for the DPI broadcasts";

    RestoreOriginalHint();
    EXPECT_FALSE(IsZpHintInitialized());
    GuiApplication()->ActivateHint(C->ClientToScreen(TPoint(5, 5)));
    EXPECT_EQ(dynamic_cast<TZpHintWindow *>(GuiApplication()->HintWindow()), nullptr);
}

TEST_F(ZpHint, ControlHintShowsWithoutItsPrefixInTheControlsKind)
{
    auto *C = MakeEdit(Form.get(), Bounds(20, 20, 200, 21));
    C->HasHintData = false;
    C->SetHint(QStringLiteral("Nápověda <b>tučně</b>"));
    const QString Decorated = C->GetComponentHint();
    // The prefix is the character 1 followed by 16 hexadecimal digits that identify the control,
    // and the visible text comes after it.
    ASSERT_EQ(Decorated.at(0), QChar(u'\x01'));
    TZpHintWindow *W = Window();
    ASSERT_NE(W, nullptr);
    // CalcHintRect does more than measure: it also chooses the kind of text, the image lists and
    // the title, and the checks below read that state from the window.
    W->CalcHintRect(400, Decorated, nullptr);
    EXPECT_EQ(W->TextContent()->Value(), QStringLiteral("Nápověda <b>tučně</b>"));
    EXPECT_NE(dynamic_cast<THTMLString *>(W->TextContent()), nullptr) << "the control says markup";
    EXPECT_EQ(W->TextContent()->ImageList(), C->ShowHintWithImageList1());
    EXPECT_EQ(W->TextContent()->ImageList2(), C->ShowHintWithImageList2());
    EXPECT_FALSE(W->TitleEnabled());

    // The same text without the prefix is shown whole, as plain text.
    W->CalcHintRect(400, QStringLiteral("Bez prefixu <b>x</b>"), nullptr);
    EXPECT_EQ(W->TextContent()->Value(), QStringLiteral("Bez prefixu <b>x</b>"));
    // The content is now an object of another class than after the first call, so a pointer from
    // TextContent() should not be kept across calls.
    EXPECT_NE(dynamic_cast<TTextString *>(W->TextContent()), nullptr);
    EXPECT_EQ(W->TextContent()->ImageList(), nullptr);
}

TEST_F(ZpHint, UnknownOrMalformedIdentitiesShowPlainText)
{
    TZpHintWindow *W = Window();
    ASSERT_NE(W, nullptr);
    // A well-formed prefix is cut off even when its number is unknown, while a malformed one is
    // treated as ordinary text and stays visible. The sign case has 16 characters as well, so its
    // length alone does not give it away; a number parser that accepts signs would let it through.
    struct TCase
    {
        const char *Name;
        QString Hint, Shown;
    } Cases[] = {
        {"unknown number", QChar(u'\x01') + QStringLiteral("00000000DEADBEEF<b>text</b>"), QStringLiteral("<b>text</b>")},
        {"not hexadecimal", QChar(u'\x01') + QStringLiteral("ZZ00000000000000text"),
            QChar(u'\x01') + QStringLiteral("ZZ00000000000000text")},
        {"a sign is no digit", QChar(u'\x01') + QStringLiteral("-000000000000001text"),
            QChar(u'\x01') + QStringLiteral("-000000000000001text")},
        {"too short for a prefix", QChar(u'\x01') + QStringLiteral("ABC"), QChar(u'\x01') + QStringLiteral("ABC")},
    };
    for (const TCase &K : Cases) {
        SCOPED_TRACE(K.Name);
        W->CalcHintRect(400, K.Hint, nullptr);
        EXPECT_EQ(W->TextContent()->Value(), K.Shown);
        EXPECT_NE(dynamic_cast<TTextString *>(W->TextContent()), nullptr);
    }
    // A control that is gone: its number names nothing any more.
    auto *C = MakeEdit(Form.get(), Bounds(20, 20, 200, 21));
    C->HasHintData = false;
    C->SetHint(QStringLiteral("<i>dočasná</i>"));
    const QString Decorated = C->GetComponentHint();
    // The text still carries the number of the deleted control. The lookup has to miss instead of
    // reaching the destroyed object, and the markup is then shown literally because nobody says it
    // is HTML.
    delete C;
    W->CalcHintRect(400, Decorated, nullptr);
    EXPECT_EQ(W->TextContent()->Value(), QStringLiteral("<i>dočasná</i>"));
    EXPECT_NE(dynamic_cast<TTextString *>(W->TextContent()), nullptr);
}

TEST_F(ZpHint, LongLineWrapsAt80AverageCharactersOrMaxWidth)
{
    TZpHintWindow *W = Window();
    ASSERT_NE(W, nullptr);
    // 60 words of six characters make 360 characters without a line break, far more than the 80
    // average widths allowed.
    QString Long;
    for (int i = 0; i < 60; ++i)
        Long += QStringLiteral("slovo ");
    // The maximum of 100000 is too large to matter, so the limit of 80 average characters decides
    // the wrapping.
    const TRect R = W->CalcHintRect(100000, Long, nullptr);
    const int Average = W->TextContent()->InitStyle()->TextMetric().tmAveCharWidth;
    ASSERT_GT(Average, 0);
    const int LineHeight = W->TextContent()->FirstLineHeight();
    // The 2 and 4 are allowances for what the rectangle adds around the text. The lower bound of
    // 60 averages catches a text that wraps far too early.
    EXPECT_LE(R.Width(), 80 * Average + 2 + 4);
    EXPECT_GT(R.Width(), 60 * Average);
    EXPECT_GE(R.Height(), 2 * LineHeight) << "more than one line";
    EXPECT_EQ(R.Left, 0);
    EXPECT_EQ(R.Top, 0);

    // Here the given width is the smaller limit, so the same text needs more lines and grows
    // taller.
    const TRect Narrow = W->CalcHintRect(200, Long, nullptr);
    EXPECT_LE(Narrow.Width(), 200 + 2 + 4);
    EXPECT_GT(Narrow.Height(), R.Height());

    const TRect Short = W->CalcHintRect(100000, QStringLiteral("Krátká"), nullptr);
    EXPECT_LT(Short.Width(), 20 * Average);
}

TEST_F(ZpHint, NearTheBottomRightCornerTheHintMovesToTheCursor)
{
    Screen->OverrideMonitors({{Rect(0, 0, 800, 600), Rect(0, 0, 800, 600), 96}});
    TZpHintWindow *W = Window();
    ASSERT_NE(W, nullptr);
    const TPoint Cursor(780, 590);
    QCursor::setPos(Cursor.ToQPoint());
    const TRect Size = W->CalcHintRect(400, QStringLiteral("Nápověda u rohu obrazovky"), nullptr);
    TRect R = Size;
    // The top would be at 590 + 20 = 610, below the 600 rows of the monitor, so the window cannot
    // stay where it is asked to be.
    R.Offset(Cursor.X, Cursor.Y + 20);
    W->ActivateHintData(R, QStringLiteral("Nápověda u rohu obrazovky"), nullptr);
    // The window is turned round the cursor: its right and bottom edges meet at (780, 590) instead
    // of its left and top edges lying there.
    EXPECT_EQ(W->Left() + W->Width(), Cursor.X);
    EXPECT_EQ(W->Top() + W->Height(), Cursor.Y);
    EXPECT_EQ(W->Height(), Size.Height() + 4) << "four more pixels at the bottom";

    // Inside the monitor it stays where it was put; left of the monitor it comes back in.
    QCursor::setPos(QPoint(100, 100));
    R = Size;
    R.Offset(100, 120);
    W->ActivateHintData(R, QStringLiteral("Nápověda"), nullptr);
    EXPECT_EQ(W->Left(), 100);
    EXPECT_EQ(W->Top(), 120);
    // A left edge of −50 is moved to 0, the edge of the monitor.
    R = Size;
    R.Offset(-50, 120);
    W->ActivateHintData(R, QStringLiteral("Nápověda"), nullptr);
    EXPECT_EQ(W->Left(), 0);
}

TEST_F(ZpHint, AMonitorOfAnotherDPIRebuildsTheTexts)
{
    TZpHintWindow *W = Window();
    ASSERT_NE(W, nullptr);
    // The window was made before the monitors are replaced and has to start at 96, otherwise
    // reaching 144 below would prove nothing.
    ASSERT_EQ(W->GetDPIInfo()->GetDPIActual(), 96);
    // The left monitor has 144 DPI, the right one 96.
    Screen->OverrideMonitors({{Rect(0, 0, 400, 600), Rect(0, 0, 400, 600), 144}, {Rect(400, 0, 800, 600), Rect(400, 0, 800, 600), 96}});
    auto *C = MakeEdit(Form.get(), Bounds(20, 20, 200, 21));
    C->SetLabelVisible(false);
    C->HasHintData = false;
    C->SetHint(QStringLiteral("Na monitoru se 144 DPI"));
    const TPoint P = C->ClientToScreen(TPoint(10, 5));
    // The boundary between the two monitors is x = 400, so the point must lie left of it to be on
    // the one with 144 DPI.
    ASSERT_LT(P.X, 400);
    QCursor::setPos(P.ToQPoint());
    GuiApplication()->ActivateHint(P);
    // The same window is kept; its DPI entry and both texts are rebuilt in place.
    EXPECT_EQ(W, GuiApplication()->HintWindow());
    EXPECT_EQ(W->GetDPIInfo()->GetDPIActual(), 144);
    EXPECT_EQ(W->TextContentDPI(), 144);
    EXPECT_EQ(W->TextTitleDPI(), 144);
    EXPECT_EQ(W->TextContent()->Value(), QStringLiteral("Na monitoru se 144 DPI"));
    EXPECT_TRUE(W->isVisible());
    QString Name;
    int Height = 0;
    GetZpCore()->GetDPIInfoForDPI(144)->GetCoreFontNameAndHeight(Name, Height);
    EXPECT_EQ(W->TextContent()->InitFontHeight(), Height) << "the font of the new DPI";

    // The window's own DPI notice takes the new entry (the cursor is away from any control now).
    QCursor::setPos(QPoint(600, 300));
    // The message carries the DPI for x and y in the two halves of its first parameter, both 96
    // here.
    W->Perform(WM_DPICHANGED, MAKELPARAM(96, 96), 0);
    EXPECT_EQ(W->GetDPIInfo()->GetDPIActual(), 96);
}

TEST_F(ZpHint, GridInTitleModeGivesABoldTitleAndTheTextBelow)
{
    auto *G = new TTestGrid(Form.get());
    G->SetParent(Form.get());
    G->SetBounds(10, 10, 200, 100);
    // In this mode the first line of the hint becomes the title and the rest the content.
    G->DrwType = drw_textwtitle;
    G->SetHint(QStringLiteral("Předmět\r\nMatematika <b>1</b>"));
    TZpHintWindow *W = Window();
    ASSERT_NE(W, nullptr);
    const TRect R = W->CalcHintRect(400, G->GetComponentHint(), nullptr);
    EXPECT_TRUE(W->TitleEnabled());
    EXPECT_EQ(W->TextTitle()->Value(), QStringLiteral("Předmět"));
    // The text below the title is indented by two spaces, and its tags stay visible because it is
    // plain text.
    EXPECT_EQ(W->TextContent()->Value(), QStringLiteral("  Matematika <b>1</b>"));
    EXPECT_TRUE(W->TextTitle()->InitFontStyle().Contains(fsBold));
    EXPECT_FALSE(W->TextContent()->InitFontStyle().Contains(fsBold));
    EXPECT_NE(dynamic_cast<TTextString *>(W->TextContent()), nullptr) << "text mode is plain";
    EXPECT_GE(W->TextContent()->PaintRect().Top, W->TextTitle()->PaintRect().Bottom);
    // The returned rectangle has to cover title and content together, so it ends where the content
    // ends.
    EXPECT_EQ(R.Bottom, W->TextContent()->PaintRect().Bottom);
    EXPECT_EQ(W->TextContent()->ImageList(), &G->List1);
    EXPECT_EQ(W->TextContent()->ImageList2(), &G->List2);

    // The draw type is asked for again with each CalcHintRect, so changing it on the grid is
    // enough to switch title and text kind.
    G->DrwType = drw_html;
    W->CalcHintRect(400, G->GetComponentHint(), nullptr);
    EXPECT_FALSE(W->TitleEnabled());
    EXPECT_NE(dynamic_cast<THTMLString *>(W->TextContent()), nullptr);

    // One line only: no title.
    G->DrwType = drw_textwtitle;
    G->SetHint(QStringLiteral("Jen jeden řádek"));
    W->CalcHintRect(400, G->GetComponentHint(), nullptr);
    EXPECT_FALSE(W->TitleEnabled());
}

TEST_F(ZpHint, ShowAnimationIsAFadeOnlyWithTheDesktopsTooltipEffects)
{
    // Time advances only when the test says so, which makes the 250 ms limit exact.
    TManualClock Clock;
    struct TRestore
    {
        TClock *Old;
        // Puts the previous clock back even when an ASSERT leaves the test early. Being declared
        // after Clock, it is destroyed first, so the manual clock is still alive when it is
        // replaced.
        ~TRestore() { SetClock(Old); }
    } Restore{SetClock(&Clock)};
    TZpHintWindow *W = Window();
    ASSERT_NE(W, nullptr);
    const bool Animate = QApplication::isEffectEnabled(Qt::UI_AnimateTooltip);
    const bool Fade = QApplication::isEffectEnabled(Qt::UI_FadeTooltip);
    const TRect R = W->CalcHintRect(400, QStringLiteral("Krátká"), nullptr);
    // With the tooltip effect off the hint must appear at full opacity straight away.
    QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, false);
    W->ActivateHintData(R, QStringLiteral("Krátká"), nullptr);
    EXPECT_FALSE(W->Fading());
    EXPECT_DOUBLE_EQ(W->windowOpacity(), 1.0);

    const bool General = QApplication::isEffectEnabled(Qt::UI_General);
    // UI_General is Qt's main switch for the other effects, so the tooltip ones have no effect
    // unless it is on.
    QApplication::setEffectEnabled(Qt::UI_General, true);
    QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, true);
    QApplication::setEffectEnabled(Qt::UI_FadeTooltip, true);
    // Within 250 ms of the last hint the next one is not animated.
    W->ActivateHintData(R, QStringLiteral("Krátká"), nullptr);
    EXPECT_FALSE(W->Fading());
    // 300 ms is past the limit of 250, so this hint may fade in.
    Clock.Advance(300);
    W->ActivateHintData(R, QStringLiteral("Krátká"), nullptr);
    EXPECT_TRUE(W->Fading());
    // The clock moves on again so that the short interval cannot be the reason for the missing
    // fade; the length of 120 characters is.
    Clock.Advance(300);
    W->ActivateHintData(R, QString(120, QLatin1Char('d')), nullptr);
    EXPECT_FALSE(W->Fading()) << "a long hint shows at once";

    QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, Animate);
    QApplication::setEffectEnabled(Qt::UI_FadeTooltip, Fade);
    QApplication::setEffectEnabled(Qt::UI_General, General);
}

} // namespace
