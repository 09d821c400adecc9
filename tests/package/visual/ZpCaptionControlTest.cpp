// The windowless control with a caption: automatic sizing, links, the anchor hint, the
// accelerator, blinking and the caption settings.
#include "ZpWinControlTestSupport.h"

#include "platform/VirtualKeys.h"

#include <gtest/gtest.h>

#include <QCursor>

using namespace BaseTest;

namespace {

// Drives a caption label through its setters and through messages sent straight to it or its form,
// then checks its bounds, state and events. ZpCaptionControl puts a new label on the form that
// TFormTest provides; ZpCaptionLinks builds on it with a caption holding one link, a point on the
// link and one off it, and a core handler that records executed links. Tests that run several
// cases on the one label set its state again before each case.
class ZpCaptionControl : public TFormTest
{
protected:
    void SetUp() override
    {
        // Must come first: it provides the Form that owns and shows the label.
        TFormTest::SetUp();
        Label = new TTestLabel(Form.get());
        Label->SetParent(Form.get());
    }
    // The width and height the caption needs on one line.
    TSize Needed()
    {
        // The rectangle is far larger than the test captions, so its width never forces a second
        // line.
        const TRect R = Label->CaptionInfo()->NeededRectFor(TRect(0, 0, 1000, 1000));
        return {R.Width(), R.Height()};
    }
    TTestLabel *Label = nullptr;
};

TEST_F(ZpCaptionControl, AutosizeFollowsTheCaptionInTheDimensionsItMay)
{
    Label->SetText(QStringLiteral("Datum narození studenta"));
    const TSize N = Needed();
    // Each case starts 60 pixels wide, so the caption has to be wider for the horizontal cases to
    // show growth.
    ASSERT_GT(N.cx, 60);
    struct TCase
    {
        const char *Name;
        TAlign Align;
        TAlignFlags Horz;
        TAlignmentVert Vert;
        bool AutoSize;
        TRect Expected; // from the bounds (100, 50, 160, 90)
    };
    const int W = N.cx, H = N.cy;
    // With W = 130 and H = 15, the right-aligned case moves the left edge to 160 - 130 = 30 and
    // the centred one to 100 - 70 / 2 = 65. The vertical centre shrinks instead: (15 - 40) / 2
    // truncates to -12, so the top moves down to 62.
    const TCase Cases[] = {
        {"left keeps the left edge", alNone, afLeft, taTopJustify, true, Bounds(100, 50, W, H)},
        {"right keeps the right edge", alNone, afRight, taTopJustify, true, Bounds(160 - W, 50, W, H)},
        {"centre grows by half on each side", alNone, afCenter, taTopJustify, true,
         Bounds(100 - (W - 60) / 2, 50, W, H)},
        {"bottom keeps the bottom edge", alNone, afLeft, taBottomJustify, true, Bounds(100, 90 - H, W, H)},
        {"vertical centre", alNone, afLeft, taCenterVert, true, Bounds(100, 50 - (H - 40) / 2, W, H)},
        {"off changes nothing", alNone, afRight, taTopJustify, false, Bounds(100, 50, 60, 40)},
    };
    for (const TCase &Case : Cases) {
        Label->SetAutoSize(Case.AutoSize);
        Label->SetAlignmentHorz(Case.Horz);
        Label->SetAlignmentVert(Case.Vert);
        // Bounds come after the settings, so a resize caused by a setter or left by the previous
        // case is overwritten and DoAutosize starts from the same rectangle each time.
        Label->SetBounds(100, 50, 60, 40);
        Label->DoAutosize();
        EXPECT_EQ(Label->BoundsRect(), Case.Expected) << Case.Name;
    }
}

TEST_F(ZpCaptionControl, AutosizeOfAlignedCaptions)
{
    Label->SetText(QStringLiteral("Zarovnaný popisek"));
    Label->SetAutoSize(true);
    Label->SetAlign(alClient);
    const TRect Client = Label->BoundsRect();
    Label->DoAutosize();
    EXPECT_EQ(Label->BoundsRect(), Client) << "alClient follows nothing";

    Label->SetAlign(alTop);
    // A height unlike the one the caption needs, so that the change made by DoAutosize shows.
    Label->SetHeight(70);
    const TRect Top = Label->BoundsRect();
    Label->DoAutosize();
    EXPECT_EQ(Label->Left(), Top.Left);
    EXPECT_EQ(Label->Width(), Top.Width()) << "alTop: only the height follows";
    EXPECT_EQ(Label->Height(), Needed().cy);

    // Without an alignment the parent no longer dictates the bounds, and the 30 by 30 start below
    // holds.
    Label->SetAlign(alNone);
    Label->SetAutoSizeType(asVertical);
    Label->SetBounds(10, 10, 30, 30);
    Label->DoAutosize();
    EXPECT_EQ(Label->Width(), 30) << "asVertical keeps the width";
    EXPECT_EQ(Label->Height(), Needed().cy);
}

TEST_F(ZpCaptionControl, TextChangeGivesAnEmptyAutosizedControlOnePixel)
{
    Label->SetAutoSize(true);
    Label->SetBounds(10, 10, 0, 0);
    Label->SetText(QStringLiteral("Nový text"));
    EXPECT_EQ(Label->CaptionInfo()->CaptionText()->Value(), QStringLiteral("Nový text"));
    // SetText alone, with no DoAutosize call, lifts each empty dimension that may follow the
    // caption to one pixel, not to the size of the text.
    EXPECT_EQ(Label->BoundsRect(), Bounds(10, 10, 1, 1));

    Label->SetAutoSizeType(asHorizontal);
    Label->SetBounds(10, 10, 0, 0);
    Label->SetText(QStringLiteral("Jiný"));
    // Only the width may follow here, so the height stays 0.
    EXPECT_EQ(Label->BoundsRect(), Bounds(10, 10, 1, 0));
}

class ZpCaptionLinks : public ZpCaptionControl
{
protected:
    void SetUp() override
    {
        ZpCaptionControl::SetUp();
        Label->SetHTMLEnabled(true);
        Label->SetAlignmentHorz(afLeft);
        Label->SetAlignmentVert(taTopJustify);
        Label->SetText(QStringLiteral("<a href=\"https://is.example.cz/rozvrh\">Rozvrh</a> a prostý text"));
        Label->SetBounds(10, 10, 300, 30);
        // The caption is laid out in this rectangle; NeededRect below and the two points taken
        // from it depend on it.
        Label->CaptionInfo()->SetPaintRect(Label->ClientRect());
        const TRect R = Label->CaptionInfo()->NeededRect();
        // The text is left-aligned and begins with the link, so 3 pixels in is on the link, and 3
        // pixels before the right end is in the plain text.
        OnLink = TPoint(3, R.Top + R.Height() / 2);
        OffLink = TPoint(R.Right - 3, R.Top + R.Height() / 2);
        GetZpCore()->OnExecuteAnchor = [this](TObject *Sender, const QString &URL) {
            Executed.push_back(URL);
            ExecutedBy = Sender;
        };
    }
    // The message goes to the label with client coordinates; the real cursor stays where it is.
    void Move(TPoint P) { Label->Perform(WM_MOUSEMOVE, 0, PointToLParam(P)); }
    TPoint OnLink, OffLink;
    std::vector<QString> Executed;
    TObject *ExecutedBy = nullptr;
};

TEST_F(ZpCaptionLinks, MouseOverALinkShowsTheHandAndFiresEnterAndExit)
{
    std::vector<QString> Entered, Left;
    Label->OnAnchorEnter = [&](TObject *, const QString &A) { Entered.push_back(A); };
    Label->OnAnchorExit = [&](TObject *, const QString &A) { Left.push_back(A); };
    Move(OnLink);
    EXPECT_EQ(Label->Cursor(), crHandPoint);
    EXPECT_EQ(Label->HotURL(), QStringLiteral("https://is.example.cz/rozvrh"));
    Move(OnLink + TPoint(1, 0));
    EXPECT_EQ(Entered.size(), 1u) << "the same link again fires nothing";
    Move(OffLink);
    EXPECT_EQ(Label->Cursor(), crDefault);
    ASSERT_EQ(Left.size(), 1u);
    EXPECT_EQ(Left[0], QStringLiteral("https://is.example.cz/rozvrh"));
    Move(OnLink);
    EXPECT_EQ(Entered.size(), 2u);
}

TEST_F(ZpCaptionLinks, AnyButtonReleasedOnALinkReachesTheCoreUnlessTheControlTakesIt)
{
    // No mouse move comes before these messages, so the link has to be found from the position
    // that each release carries.
    for (UINT Up : {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP})
        Label->Perform(Up, 0, PointToLParam(OnLink));
    ASSERT_EQ(Executed.size(), 3u);
    EXPECT_EQ(Executed[2], QStringLiteral("https://is.example.cz/rozvrh"));
    EXPECT_EQ(ExecutedBy, static_cast<TObject *>(Label));
    Label->Perform(WM_RBUTTONUP, 0, PointToLParam(OffLink));
    EXPECT_EQ(Executed.size(), 3u) << "not on a link";

    std::vector<QString> Clicked;
    Label->OnAnchorClick = [&](TObject *, const QString &A) { Clicked.push_back(A); };
    Label->Perform(WM_RBUTTONUP, 0, PointToLParam(OnLink));
    EXPECT_EQ(Clicked.size(), 1u);
    // The control's own OnAnchorClick took the link, so the core's count stays at 3.
    EXPECT_EQ(Executed.size(), 3u);
}

TEST_F(ZpCaptionLinks, AnchorHintSitsBesideTheCursor)
{
    QCursor::setPos(QPoint(150, 120));
    // Read back instead of reusing (150, 120), so the expected hint position follows the place
    // where the cursor really ended up.
    const TPoint Cursor = TPoint::FromQPoint(QCursor::pos());
    Move(OnLink);
    THintInfo Info;
    Info.HintStr = QStringLiteral("?");
    // The handler writes into Info through the pointer in LPARAM; a result of 0 lets the hint show
    // and 1 suppresses it.
    EXPECT_EQ(Label->Perform(CM_HINTSHOW, 0, LPARAM(&Info)), 0);
    EXPECT_EQ(Info.HintStr, QStringLiteral("https://is.example.cz/rozvrh"));
    EXPECT_EQ(Info.HintPos, Cursor + TPoint(10, -10));
    EXPECT_EQ(Info.HintData, static_cast<void *>(static_cast<TControl *>(Label)));

    // The handler gets the URL by reference and may replace it with the text to show.
    Label->OnAnchorHint = [](TObject *, QString &A) { A = QStringLiteral("Otevřít rozvrh"); };
    EXPECT_EQ(Label->Perform(CM_HINTSHOW, 0, LPARAM(&Info)), 0);
    EXPECT_EQ(Info.HintStr, QStringLiteral("Otevřít rozvrh"));

    // At 144 DPI the offset grows with the DPI.
    auto Form144 = ShownForm(400, 200, 144);
    Label->SetParent(Form144.get());
    Move(OnLink);
    Label->Perform(CM_HINTSHOW, 0, LPARAM(&Info));
    // 10 pixels at 96 DPI become 10 * 144 / 96 = 15.
    EXPECT_EQ(Info.HintPos, Cursor + TPoint(15, -15));
    // The label has to leave Form144 before that form is destroyed at the end of the test, and the
    // checks below run on the 96 DPI form again.
    Label->SetParent(Form.get());

    // Off the link: the control's own hint, or nothing.
    Label->Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_TRUE(Label->HotURL().isEmpty());
    Label->SetHint(QStringLiteral("Popisek|Delší popis"));
    Info.HintStr.clear();
    EXPECT_EQ(Label->Perform(CM_HINTSHOW, 0, LPARAM(&Info)), 0);
    // Only the part before the bar is the short hint.
    EXPECT_EQ(Info.HintStr, QStringLiteral("Popisek"));
    Label->SetHint(QString());
    EXPECT_EQ(Label->Perform(CM_HINTSHOW, 0, LPARAM(&Info)), 1);
}

TEST_F(ZpCaptionControl, AltAndTheAcceleratorFocusTheFocusControl)
{
    auto *Edit = new TTestWinControl(Form.get());
    Edit->SetParent(Form.get());
    Edit->SetBounds(120, 10, 100, 24);
    auto *Other = new TTestWinControl(Form.get());
    Other->SetParent(Form.get());
    Other->SetBounds(120, 50, 100, 24);
    Label->SetText(QStringLiteral("&Jméno"));
    Label->SetFocusControl(Edit);

    struct TCase
    {
        const char *Name;
        QChar Key;
        Qt::KeyboardModifiers Mods;
        bool EditEnabled, EditVisible;
        bool Focuses;
    };
    const TCase Cases[] = {
        {"Alt+J", u'j', Qt::AltModifier, true, true, true},
        {"Alt+upper J", u'J', Qt::AltModifier, true, true, true},
        {"Alt+K", u'k', Qt::AltModifier, true, true, false},
        {"J alone", u'j', Qt::NoModifier, true, true, false},
        {"Alt+Shift+J", u'j', Qt::AltModifier | Qt::ShiftModifier, true, true, false},
        {"Alt+Ctrl+J", u'j', Qt::AltModifier | Qt::ControlModifier, true, true, false},
        {"disabled focus control", u'j', Qt::AltModifier, false, true, false},
        {"hidden focus control", u'j', Qt::AltModifier, true, false, false},
    };
    for (const TCase &Case : Cases) {
        Edit->SetEnabled(Case.EditEnabled);
        Edit->SetVisible(Case.EditVisible);
        // Focus starts elsewhere in each case, so finding it on Edit afterwards proves that the
        // accelerator moved it.
        Other->SetFocus();
        ASSERT_EQ(Form->FocusedControl(), Other) << Case.Name;
        // Keys lives to the end of the iteration, so the modifiers are in force during Perform;
        // the same ones also go into the key data.
        const TKeyboardStateScope Keys(Case.Mods);
        const LRESULT R = Form->Perform(CM_DIALOGCHAR, Case.Key.unicode(), MakeKeyData(Case.Mods));
        EXPECT_EQ(Form->FocusedControl() == Edit, Case.Focuses) << Case.Name;
        // The form reports the key as handled exactly when the focus moved, so an unusable focus
        // control leaves it unhandled.
        EXPECT_EQ(R != 0, Case.Focuses) << Case.Name;
    }

    // A freed focus control is forgotten.
    delete Edit;
    // Otherwise the label would keep a dangling pointer for the next accelerator.
    EXPECT_EQ(Label->FocusControl(), nullptr);
}

TEST_F(ZpCaptionControl, BlinkingPaintsTheCaptionInTheBlinkColourEveryOtherPhase)
{
    Label->SetText(QStringLiteral("Upozornění"));
    Label->SetBlinkColor(TColor(0x0000C0));
    Label->SetBlink(true);
    EXPECT_EQ(Label->BlinkState(), 0);
    Label->Blink();
    EXPECT_EQ(Label->BlinkState(), 1);
    EXPECT_EQ(Label->CaptionInfo()->CaptionText()->InitFontColor(), TColor(0x0000C0));
    Label->Blink();
    EXPECT_EQ(Label->BlinkState(), 0);
    EXPECT_NE(Label->CaptionInfo()->CaptionText()->InitFontColor(), TColor(0x0000C0));
    // Blinking is switched off in phase 1 on purpose: SetBlink(false) has to return to phase 0,
    // and after the font update the blink colour must be gone.
    Label->Blink();
    Label->SetBlink(false);
    EXPECT_EQ(Label->BlinkState(), 0);
    Label->CaptionInfo()->DoUpdateFont(false);
    EXPECT_NE(Label->CaptionInfo()->CaptionText()->InitFontColor(), TColor(0x0000C0));
}

TEST_F(ZpCaptionControl, CaptionSettingsReachTheElementAndStayWhenHTMLIsSwitched)
{
    Label->SetText(QStringLiteral("Text"));
    Label->SetWordWrap(true);
    Label->SetAlignmentHorz(afRight);
    Label->SetAlignmentVert(taBottomJustify);
    Label->SetEllipsis(teEnd);
    Label->SetRipple(true);
    Label->SetRippleColor(TColor(0x00FF00));
    Label->SetShowAccelChar(false);
    Label->SetShadeMode(shmShade);
    // Switched on last, after the other settings, so the checks below prove that the change of
    // mode loses neither them nor the text.
    Label->SetHTMLEnabled(true);
    EXPECT_TRUE(Label->HTMLEnabled());
    EXPECT_TRUE(Label->WordWrap());
    EXPECT_EQ(Label->AlignmentHorz(), afRight);
    EXPECT_EQ(Label->AlignmentVert(), taBottomJustify);
    EXPECT_EQ(Label->Ellipsis(), teEnd);
    EXPECT_TRUE(Label->Ripple());
    EXPECT_EQ(Label->RippleColor(), TColor(0x00FF00));
    EXPECT_FALSE(Label->ShowAccelChar());
    EXPECT_EQ(Label->ShadeMode(), shmShade);
    EXPECT_EQ(Label->CaptionInfo()->CaptionText()->Value(), QStringLiteral("Text"));

    Label->SetImageListForControlType(ilt24);
    EXPECT_EQ(Label->CaptionInfo()->CaptionText()->ImageListForControlType1(), ilt24);

    // Hot and enabled changes repaint; the mouse inside counts only while enabled.
    Label->SetEnabled(false);
    // The label is disabled, so this enter is ignored; after enabling, a new enter message is sent
    // to set Inside.
    Label->Perform(CM_MOUSEENTER, 0, 0);
    EXPECT_FALSE(Label->Inside());
    Label->SetEnabled(true);
    Label->Perform(CM_MOUSEENTER, 0, 0);
    EXPECT_TRUE(Label->Inside());
    Label->Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(Label->Inside());
}

} // namespace
