/*
 * Draws calendars, a colour palette with its fade bar, date pickers and colour edits in their
 * states at 96 and 144 DPI, and writes both pictures to one gallery image. A base picture holds
 * what can be seen at rest; hover, focus, invalid text and the open calendar are staged one at a
 * time, grabbed, and pasted over it at their places. Dates and the current time are fixed, so the
 * result doesn't depend on the day of the run. Along the way it also checks that a picker left
 * with an impossible date keeps the text and counts as invalid.
 */
#include "GalleryIcons.h"
#include "ControlsTestSupport.h"

#include "package/controls/ZpCalendar.h"
#include "package/controls/ZpColorEdit.h"
#include "package/controls/ZpColorPalete.h"
#include "package/controls/ZpDateTimePicker.h"
#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpLabel.h"
#include "package/visual/ZpHint.h"
#include "package/visual/ZpImageList.h"
#include "package/visual/ZpStyleBasic.h"
#include "platform/DateUtils.h"

#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

#include <vector>

using namespace ControlsTest;

namespace ZpCalendarGalleryHelpers {

// A grabbed picture and its target point on the form. The point is stored apart from the control
// because several controls are photographed away from their place.
struct TSnap
{
    QImage Image;
    QPoint At;
};

// Controls are created first, then disabled and read-only states are set, then the base is
// grabbed, and only after that are the passing states staged. Moving the grab later would let a
// staged state leak into the base.
QImage RenderGallery(int DPI)
{
    auto Form = BaseTest::ShownForm(MulDiv(800, DPI, 96), MulDiv(720, DPI, 96), DPI);
    TCustomForm *F = Form.get();
    // Focus events need an active window, and several of the states below depend on them.
    QApplication::setActiveWindow(F);
    auto S = [DPI](int V) { return MulDiv(V, DPI, 96); };
    TZpDPIInfo *Entry = GetZpCore()->GetDPIInfoForDPI(DPI);
    Entry->GetCoreZpImageList(ilt16, true)->LoadFromImage(GalleryIcons(Entry->GetDPIpxForImageListType(ilt16)));
    std::vector<TSnap> Snaps;
    auto Snap = [&](TControl *C) { Snaps.push_back({BaseTest::Grab(C), C->mapTo(F, QPoint(0, 0))}); };

    auto Title = [&](int X, int Y, const QString &Text) {
        auto *L = new TZpLabel(F);
        L->SetParent(F);
        L->SetHTMLEnabled(true);
        L->SetText("<b>" + Text + "</b>");
        L->SetBounds(S(X), S(Y), S(360), S(17));
    };

    // ---- three calendars; popups, so each is drawn where the gallery wants it
    Title(10, 6, QString::fromUtf8("Kalendář: datum, datum a čas, čas"));
    // Selected day and shown month are both set, since the panel keeps them separately. The time
    // 10:08:42 gives the clock hands and the seconds a fixed position.
    auto Calendar = [&](int X, TCalendarDateTimeMode Mode) {
        auto *C = new TZpCalendarPanel(F);
        C->SetParent(F);
        C->SetBounds(S(X), S(28), S(176), S(176));
        C->SetDateTimeMode(Mode);
        C->SetSelectedDateYear(2027);
        C->SetSelectedDateMonth(2);
        C->SetSelectedDateDay(18);
        C->SetFocusedDateYear(2027);
        C->SetFocusedDateMonth(2);
        // Seconds appear in the time-only calendar; the date and time one shows hours and minutes.
        C->SetShowSeconds(Mode == cdtmTime);
        C->SetSelectedTimeHour(10);
        C->SetSelectedTimeMin(8);
        C->SetSelectedTimeSec(42);
        C->SetVisible(true);
        return C;
    };
    TZpCalendarPanel *DateCal = Calendar(10, cdtmDate);
    TZpCalendarPanel *DateTimeCal = Calendar(196, cdtmDateTime);
    TZpCalendarPanel *TimeCal = Calendar(382, cdtmTime);
    // The month word of the first one under the mouse.
    const TRect M = DateCal->MonthRect();
    // Aims at the middle of the word's own rectangle, so the hover works at either DPI.
    SendMouse(DateCal, QEvent::MouseMove, QPoint((M.Left + M.Right) / 2, (M.Top + M.Bottom) / 2));
    // The horizontal positions repeat those passed to Calendar above and must change together with
    // them.
    const std::pair<TZpCalendarPanel *, int> Cals[] = {{DateCal, 10}, {DateTimeCal, 196}, {TimeCal, 382}};
    for (const auto &[C, X] : Cals)
        Snaps.push_back({BaseTest::Grab(C), QPoint(S(X), S(28))});

    // ---- palette and fade bar with their markers
    Title(580, 6, "Paleta a přechod");
    auto *Palete = new TZpColorPalete(F);
    Palete->SetParent(F);
    Palete->SetLabelVisible(false);
    Palete->SetBounds(S(580), S(28), S(150), S(210));
    // The palette marker and the middle of the fade bar use the same colour, while the fade marker
    // below gets a darker one.
    Palete->SetFocusedColor(TColor(0x30A0F0));
    auto *Fade = new TZpColorFade(F);
    Fade->SetParent(F);
    Fade->SetLabelVisible(false);
    Fade->SetBounds(S(580), S(250), S(150), S(30));
    Fade->SetColorCenter(TColor(0x30A0F0));
    Fade->SetFocusedColor(TColor(0x1850A0));

    // ---- pickers and colour edits, a state a row
    Title(10, 218, "Datum a čas");
    Title(410, 300, "Barva");
    struct TRow
    {
        const char *Caption;
        int State; // 0 normal, 1 hot, 2 focused, 3 disabled, 4 read-only, 5 invalid, 6 invalid and left
    } const Rows[] = {{"Normální", 0}, {"Pod myší", 1}, {"S fokusem", 2}, {"Zakázané", 3}, {"Jen čtení", 4},
        {"Chybné", 5}, {"Opuštěné", 6}};
    // Pairs a control with the state it has to show; the loops below read it in the order of
    // creation.
    std::vector<std::pair<TZpLabeledEditControl *, int>> Placed;
    int Row = 0;
    for (const TRow &R : Rows) {
        auto *P = new TZpDateTimePicker(F);
        P->SetParent(F);
        P->SetCaption(QString::fromUtf8(R.Caption));
        P->LabelInfo()->SetWidth(S(90));
        P->SetBounds(S(10), S(240 + Row * 27), S(330), S(21));
        P->SetDateTime(EncodeDateTime(2027, 2, 18, 10, 8, 0, 0));
        Placed.push_back({P, R.State});
        // Leaves before Row is raised, so Row stays 6 after the loop. The two extra colour edits
        // then take rows 6 and 7, at 484 and 511, right below the six made here.
        if (R.State == 6)
            break; // the last row; the colour edits have no such state

        auto *E = new TZpColorEdit(F);
        E->SetParent(F);
        E->SetCaption(QString::fromUtf8(R.Caption));
        E->LabelInfo()->SetWidth(S(90));
        E->SetBounds(S(410), S(322 + Row * 27), S(330), S(21));
        // Even rows get one colour and odd rows the other.
        E->SetColorValue(Row % 2 ? TColor(0x30A0F0) : TColor(0x9C5A2E));
        // The qualified call goes straight to the base class's setter, so the text is put in as
        // typed rather than through the colour value. DoValid then judges it.
        if (R.State == 5) {
            // Typed text: the swatch shows the colour, the text is not the canonical form.
            E->TCustomZpButtonEdit::SetTextValue("255");
            E->DoValid();
        }
        Placed.push_back({E, R.State});
        ++Row;
    }
    // A crossed swatch and the swatch filling the edit.
    auto *None = new TZpColorEdit(F);
    None->SetParent(F);
    None->SetCaption("Bez barvy");
    None->LabelInfo()->SetWidth(S(90));
    None->SetBounds(S(410), S(322 + Row * 27), S(330), S(21));
    auto *Swatch = new TZpColorEdit(F);
    Swatch->SetParent(F);
    Swatch->SetCaption("Jen vzorek");
    Swatch->LabelInfo()->SetWidth(S(90));
    Swatch->SetBounds(S(410), S(322 + (Row + 1) * 27), S(330), S(21));
    Swatch->SetColorValue(TColor(0x3CB371));
    Swatch->SetShowColorValue(false);
    // A picker with its calendar open below it.
    Title(10, 478, "Otevřený kalendář");
    auto *Open = new TZpDateTimePicker(F);
    Open->SetParent(F);
    Open->SetCaption("Termín");
    Open->LabelInfo()->SetWidth(S(90));
    Open->SetBounds(S(10), S(500), S(330), S(21));
    Open->SetDateTime(EncodeDateTime(2027, 2, 12, 14, 30, 0, 0));

    // These two states are lasting, so they are set before the base is grabbed and need no shot of
    // their own.
    for (const auto &[C, State] : Placed) {
        if (State == 3)
            C->SetEnabled(false);
        if (State == 4)
            C->SetReadOnly(true);
    }

    BaseTest::DropFocus();
    const QImage Base = BaseTest::Grab(F);
    // Works by state: hover and focus apply to both kinds of control, while 5 and 6 are staged for
    // pickers alone. A colour edit in state 5 matches no branch, because its text was set before
    // the base was taken.
    for (const auto &[C, State] : Placed) {
        if (State == 1) {
            // The pointer finds windows only on the screen: the control visits the left edge.
            const QPoint At = C->mapTo(F, QPoint(0, 0));
            // Noted so the control can return to its column once the picture is taken.
            const int OldLeft = C->Left();
            C->SetLeft(S(10));
            ::Mouse->SetCursorPos(C->ClientToScreen(TPoint(S(150), S(10))));
            // The enter message is sent directly in addition to moving the pointer, and is matched
            // by a leave message before the control goes back.
            C->Perform(CM_MOUSEENTER, 0, 0);
            C->Repaint();
            Snaps.push_back({BaseTest::Grab(C), At});
            C->Perform(CM_MOUSELEAVE, 0, 0);
            C->SetLeft(OldLeft);
            ::Mouse->SetCursorPos(TPoint(-1000, -1000));
        } else if (auto *DP = dynamic_cast<TZpDateTimePicker *>(C); DP && State == 5) {
            // A date that does not exist, typed and not yet left: invalid while focused.
            DP->SetFocus();
            DP->TCustomZpCombo::SetTextValue("31.02.2027 10:08");
            DP->DoValid();
            DP->SetSelStart(0);
            DP->Repaint();
            Snap(DP);
            BaseTest::DropFocus();
        } else if (auto *DP = dynamic_cast<TZpDateTimePicker *>(C); DP && State == 6) {
            // The same text after the user went on to the next field: kept, marked invalid, and
            // its hint says why.
            DP->SetFocus();
            DP->TCustomZpCombo::SetTextValue("31.02.2027 10:08");
            // The first control placed is the normal picker; focusing it makes this one go through
            // its real leaving steps.
            Placed.front().first->SetFocus();
            // Lets queued messages run before the result is checked.
            Application->ProcessMessages();
            EXPECT_FALSE(DP->Focused());
            EXPECT_FALSE(DP->Valid());
            // The impossible date is neither cleared nor corrected to a real one.
            EXPECT_EQ(DP->EditText(), QStringLiteral("31.02.2027 10:08"));
            DP->Repaint();
            Snap(DP);
            BaseTest::DropFocus();
            QString Hint;
            // Asks the picker itself for its hint, so the picture shows the text that belongs to
            // the invalid state.
            DP->GetHintData(Hint);
            // Has no owner, so it is deleted by hand below.
            auto *W = new TZpHintWindow(nullptr);
            W->SetColor(TColor(0xE1FFFF));
            // Carries the DPI in both halves of the parameter and must come before the measuring,
            // which otherwise would not be done for this DPI.
            W->Perform(WM_DPICHANGED, MAKELPARAM(DPI, DPI), 0);
            const TRect R = W->CalcHintRect(S(300), Hint, nullptr);
            W->SetBounds(0, 0, R.Width(), R.Height() + W->GetDPIpix(4));
            W->QWidget::setGeometry(0, 0, R.Width(), R.Height() + W->GetDPIpix(4));
            // The hint is grabbed as a widget of its own and placed 100 units in from the picker's
            // left edge and 2 below its bottom.
            Snaps.push_back({W->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                             DP->mapTo(F, QPoint(S(100), DP->Height() + S(2)))});
            delete W;
        } else if (State == 2) {
            C->SetFocus();
            C->Repaint();
            Snap(C);
            BaseTest::DropFocus();
        }
    }
    // The picker opens near the top of the screen (so the calendar drops below it) and is
    // drawn in its place.
    const QPoint OpenAt = Open->mapTo(F, QPoint(0, 0));
    // Kept so the picker can be put back after the calendar has been drawn.
    const int OpenTop = Open->Top();
    Open->SetTop(S(10));
    Open->SetFocus();
    Open->DoButton1Click();
    // Without a panel there is nothing to draw, and the picker keeps its look from the base
    // picture.
    if (TWinControl *Panel = Open->DropDownPanel()) {
        Open->Repaint();
        Snaps.push_back({BaseTest::Grab(Open), OpenAt});
        // Both positions are on the screen, so the difference is how far the panel lies from the
        // picker. Added to the picker's real place, it keeps the two together although they were
        // shot elsewhere.
        const QPoint Offset = Panel->pos() - Open->mapToGlobal(QPoint(0, 0));
        Snaps.push_back({BaseTest::Grab(Panel), OpenAt + Offset});
        // Closed before the picker moves back, so the panel is not left open at the old position.
        Open->SetDroppedDown(false);
    }
    Open->SetTop(OpenTop);
    BaseTest::DropFocus();

    QImage Out = Base;
    QPainter P(&Out);
    for (const TSnap &Sn : Snaps)
        P.drawImage(Sn.At, Sn.Image);
    // The painter must let go of the image before it is returned.
    P.end();
    return Out;
}

// The fixed clock stands at 10 February 2027, eight days before the selected date, so today's mark
// and the selection are in different cells. It stays in force for both renderings.
TEST(ControlsGallery, WritesTheCalendarGallery)
{
    BaseTest::FreshCore();
    const TNowOverride Now(EncodeDateTime(2027, 2, 10, 9, 41, 12, 0));
    const QImage A = RenderGallery(96);
    const QImage B = RenderGallery(144);
    EXPECT_TRUE(BaseTest::WriteGallery(A, B, "controls_calendar.png"));
    FreeZpCore();
}

} // namespace ZpCalendarGalleryHelpers
