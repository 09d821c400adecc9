/*
 * Paints check boxes, radio buttons and their group containers in many states onto one form and
 * writes the pictures for 96 and 144 DPI to a gallery image. The form is first filled with
 * controls and grabbed once in its resting state. Looks that depend on the mouse, the focus or a
 * held key cannot exist side by side, so those controls are then set up one after another, grabbed
 * alone and pasted over their place. The icons needed are drawn here and loaded into the core's
 * image list before the controls are created.
 */
#include "CheckTestSupport.h"

#include "package/controls/ZpGroupBox.h"
#include "package/controls/ZpLabel.h"
#include "package/controls/ZpRadioGroup.h"
#include "package/visual/ZpCaption.h"
#include "package/visual/ZpImageList.h"
#include "package/visual/ZpStripGenerator.h"
#include "platform/StringList.h"

#include <QCursor>
#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

#include <functional>

namespace ZpChecksGalleryHelpers {

// The placeholder strip with real glyphs where the gallery shows icons: the select buttons'
// images (132, 465, 466, 469) and the icon of the HTML caption (300).
QImage ChecksGalleryIcons(int Size)
{
    QImage Strip = MakePlaceholderStrip(Size);
    QPainter P(&Strip);
    P.setRenderHint(QPainter::Antialiasing);
    auto Cell = [&](int Index) { return ClearStripCell(P, Index, Size); };
    // Glyphs are laid out on a grid of 16 units and scaled by U. With a Size of 24, U is 1.5 and a
    // box 12 units wide becomes 18 pixels.
    const qreal U = Size / 16.0;
    const QColor Blue(0x1E, 0x6F, 0xD9), Frame(0x60, 0x60, 0x60);
    auto Box = [&](const QRectF &R, qreal X, qreal Y, qreal S) {
        P.setPen(QPen(Frame, U));
        P.setBrush(Qt::white);
        P.drawRoundedRect(QRectF(R.left() + X * U, R.top() + Y * U, S * U, S * U), U, U);
    };
    // The corner points are fractions of the box side S, so one shape serves both the large box
    // and the small rows. For X = Y = 2 and S = 12 it starts at (4.4, 8.6), dips to (7.04, 11.36)
    // and ends at (11.84, 5).
    auto Tick = [&](const QRectF &R, qreal X, qreal Y, qreal S) {
        QPainterPath Path;
        Path.moveTo(R.left() + (X + S * 0.2) * U, R.top() + (Y + S * 0.55) * U);
        Path.lineTo(R.left() + (X + S * 0.42) * U, R.top() + (Y + S * 0.78) * U);
        Path.lineTo(R.left() + (X + S * 0.82) * U, R.top() + (Y + S * 0.25) * U);
        P.setPen(QPen(Blue, 1.8 * U, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        P.setBrush(Qt::NoBrush);
        P.drawPath(Path);
    };
    // The three images share a frame and differ in content: 465 stays empty, 466 gets a tick and
    // 469 a horizontal bar.
    for (int Index : {465, 466, 469}) {
        const QRectF R = Cell(Index);
        Box(R, 2, 2, 12);
        if (Index == 466)
            Tick(R, 2, 2, 12);
        if (Index == 469)
            P.fillRect(QRectF(R.left() + 5 * U, R.top() + 7 * U, 6 * U, 2 * U), Blue);
    }
    {
        const QRectF R = Cell(132);
        // Three small boxes at heights 1, 6 and 11, with a bar beside each like a line of text;
        // the first and last are ticked below.
        for (int Row = 0; Row < 3; ++Row) {
            Box(R, 1, 1 + Row * 5, 4);
            P.fillRect(QRectF(R.left() + 7 * U, R.top() + (2.5 + Row * 5) * U, 8 * U, 1.2 * U), Frame);
        }
        Tick(R, 1, 1, 4);
        Tick(R, 1, 11, 4);
    }
    {
        const QRectF R = Cell(300);
        P.setPen(Qt::NoPen);
        P.setBrush(QColor(0x2E, 0x7D, 0x32));
        P.drawEllipse(R.adjusted(U, U, -U, -U));
        P.setPen(QPen(Qt::white, 1.6 * U, Qt::SolidLine, Qt::RoundCap));
        P.drawLine(QPointF(R.left() + 5 * U, R.top() + 8 * U), QPointF(R.left() + 7 * U, R.top() + 11 * U));
        P.drawLine(QPointF(R.left() + 7 * U, R.top() + 11 * U), QPointF(R.left() + 11 * U, R.top() + 5 * U));
    }
    // The painter has to finish before the image is returned, since it would otherwise still be
    // active on the strip at that moment.
    P.end();
    return Strip;
}

// A control painted as the mouse (and, pressed, the button or Space) finds it, copied into the
// picture of the whole form.
void PaintOver(QImage &Img, TCustomForm *F, TControl *C, const std::function<void()> &Setup,
    const std::function<void()> &Undo)
{
    // Setup must precede the repaint, so that the grabbed part shows the wanted state, and Undo
    // follows once the part is in the picture, so that the next control starts from rest.
    Setup();
    C->Repaint();
    const QImage Part = BaseTest::Grab(C);
    QPainter P(&Img);
    // mapTo gives the control's origin in form coordinates, which also places a control correctly
    // when it sits inside a group box.
    P.drawImage(C->mapTo(F, QPoint(0, 0)), Part);
    P.end();
    Undo();
}

// Builds the form for one DPI and returns its picture. The core must exist already, because the
// image list is taken from it.
QImage RenderChecksGallery(int DPI)
{
    auto Form = BaseTest::ShownForm(MulDiv(760, DPI, 96), MulDiv(470, DPI, 96), DPI);
    GetZpCore()->GetDPIInfoForDPI(DPI)->GetCoreZpImageList(ilt16, true)->LoadFromImage(
        ChecksGalleryIcons(GetZpCore()->GetDPIInfoForDPI(DPI)->GetDPIpix(16)));
    // The pointer is moved off the form so that no control looks hot in the base picture.
    QCursor::setPos(QPoint(5000, 5000));
    // Positions are written for 96 DPI and scaled here: 100 becomes 150 at 144 DPI.
    auto S = [DPI](int V) { return MulDiv(V, DPI, 96); };
    TCustomForm *F = Form.get();
    auto Label = [&](int X, int Y, const QString &Text) {
        auto *L = new TZpLabel(F);
        L->SetParent(F);
        L->SetHTMLEnabled(true);
        L->SetText(QStringLiteral("<b>") + Text + QStringLiteral("</b>"));
        L->SetBounds(S(X), S(Y), S(90), S(17));
        L->DoAutosize();
    };
    const char *Rows[] = {"Normal", "Hot", "Pressed", "Focused", "Changed", "Disabled", "Read-only"};
    const TZpCheckState States[] = {acbUnchecked, acbChecked, acbGrayed};
    const char *Heads[] = {"Nezaškrtnuto", "Zaškrtnuto", "Šedé"};
    // Boxes of the Hot, Pressed and Focused rows with their row number. They look normal in the
    // base picture and are painted over at the end.
    std::vector<std::pair<TZpCheckBox *, int>> Specials;
    for (int Col = 0; Col < 3; ++Col)
        Label(100 + Col * 110, 8, QString::fromUtf8(Heads[Col]));
    for (int Row = 0; Row < 7; ++Row) {
        Label(8, 32 + Row * 24, QString::fromUtf8(Rows[Row]));
        for (int Col = 0; Col < 3; ++Col) {
            auto *B = new TZpCheckBox(F);
            B->SetParent(F);
            B->SetBounds(S(100 + Col * 110), S(32 + Row * 24), S(100), S(17));
            B->SetCaption(QStringLiteral("Ano"));
            B->SetAllowGrayed(true);
            B->SetState(States[Col]);
            // The entered state equals the current one, so the box does not count as modified. The
            // Changed row then takes the next state as entered, wrapping round: the grayed column
            // gets acbUnchecked.
            B->SetStateEnter(States[Col]);
            switch (Row) {
            case 1:
            case 2:
            case 3: Specials.push_back({B, Row}); break;
            case 4: B->SetStateEnter(States[(Col + 1) % 3]); break;
            case 5: B->SetEnabled(false); break;
            case 6: B->SetReadOnly(true); break;
            default: break;
            }
        }
    }

    // A mark on the right, a second caption, an HTML caption with an icon, a required value.
    auto *Right = new TZpCheckBox(F);
    Right->SetParent(F);
    Right->SetBounds(S(8), S(208), S(200), S(17));
    Right->SetButtonPosition(bpRight);
    Right->SetCaption(QStringLiteral("Značka vpravo"));
    Right->SetState(acbChecked);
    Right->SetStateEnter(acbChecked);
    auto *Two = new TZpCheckBox(F);
    Two->SetParent(F);
    // Auto size is off so that the box keeps its full width and leaves room between the two
    // captions.
    Two->SetAutoSizeType(asNone);
    Two->SetBounds(S(8), S(232), S(320), S(20));
    Two->SetCaption(QStringLiteral("Dvě popisky"));
    Two->SetCaption2(QStringLiteral("vpravo zarovnaná"));
    auto *Html = new TZpCheckBox(F);
    Html->SetParent(F);
    Html->SetBounds(S(8), S(256), S(300), S(17));
    Html->CaptionInfo()->SetHTMLEnabled(true);
    // The ico tag refers to image 300, the round glyph drawn into the strip above.
    Html->SetCaption(QStringLiteral("<ico src=\"idx:300\"> <b>Doporučeně</b> poslat <i>datovou schránkou</i>"));
    auto *Required = new TZpCheckBox(F);
    Required->SetParent(F);
    Required->SetBounds(S(8), S(280), S(300), S(17));
    Required->SetCaption(QStringLiteral("Povinná volba (RequiredValue)"));
    Required->SetRequiredValue(true);

    // Radio buttons of one group, a lone disabled one.
    const char *Radio[] = {"Osobně", "Poštou", "Datovou schránkou"};
    for (int i = 0; i < 3; ++i) {
        auto *R = new TZpRadioButton(F);
        R->SetParent(F);
        R->SetBounds(S(8), S(308 + i * 22), S(200), S(17));
        R->SetCaption(QString::fromUtf8(Radio[i]));
        R->SetChecked(0, i == 1);
        R->SetCheckedEnter(i == 1);
    }
    auto *Off = new TZpRadioButton(F);
    Off->SetParent(F);
    // Index -1 keeps this button out of the group above, so checking it does not uncheck the
    // second of the three.
    Off->SetGroupIndex(-1);
    Off->SetBounds(S(8), S(374), S(200), S(17));
    Off->SetCaption(QStringLiteral("Nedostupná (zakázaná)"));
    Off->SetChecked(0, true);
    Off->SetEnabled(false);

    // The three group-box styles; the first with the select button over its check boxes, one of
    // which shows its own select button under the mouse.
    const TGroupBoxStyle Styles[] = {gpBox, gpHeader, gpDetail};
    const char *Names[] = {"gpBox s výběrem", "gpHeader", "gpDetail"};
    TZpCheckBox *Hovered = nullptr;
    for (int i = 0; i < 3; ++i) {
        auto *G = new TZpGroupBox(F);
        G->SetParent(F);
        G->SetAutoSize(false);
        G->SetBounds(S(440), S(8 + i * 112), S(300), S(100));
        G->SetStyle(Styles[i]);
        G->SetCaption(QString::fromUtf8(Names[i]));
        G->SetSelectBtnVisible(i == 0);
        for (int k = 0; k < 3; ++k) {
            auto *B = new TZpCheckBox(F);
            B->SetParent(G);
            // Indexes 1 to 3 keep the check boxes of each container a group of their own; the
            // select button under the mouse depends on the box being in a group.
            B->SetGroupIndex(i + 1);
            // The caption height is added outside S because it is already in pixels of this DPI.
            // It is read after the style and caption are set.
            B->SetBounds(S(10), G->CaptionTextHeight() + S(4 + k * 22), S(200), S(17));
            B->SetCaption(QStringLiteral("Položka %1").arg(k + 1));
            B->SetAutoSizeType(asVertical);
            B->SetState(k == 1 ? acbChecked : acbUnchecked);
            B->SetStateEnter(B->State());
            if (i == 0 && k == 2)
                Hovered = B;
        }
    }

    // A radio group in two columns.
    auto *RG = new TZpRadioGroup(F);
    RG->SetParent(F);
    RG->SetAutoSize(false);
    RG->SetBounds(S(440), S(344), S(300), S(110));
    RG->SetCaption(QStringLiteral("Způsob odeslání (2 sloupce)"));
    for (const char *Item : {"Osobně", "Poštou", "Doporučeně", "Do vlastních rukou", "Datovou schránkou",
             "E-mailem", "Kurýrem"})
        RG->Items()->Add(QString::fromUtf8(Item));
    RG->SetColumns(2);
    RG->SetItemIndex(4);
    // Marks the chosen item, "Datovou schránkou" at index 4, as the entered one too, so the group
    // shows no change.
    RG->Buttons(4)->SetCheckedEnter(true);

    // The year of a form, entered as "1", then "3" chosen: the change is marked at "3" alone,
    // and "4" is under the pointer.
    auto *Year = new TZpRadioGroup(F);
    Year->SetParent(F);
    Year->SetAutoSize(false);
    Year->SetBounds(S(8), S(400), S(300), S(44));
    Year->SetCaption(QStringLiteral("Ročník (zadán 1, zvolen 3)"));
    for (int i = 1; i <= 5; ++i)
        Year->Items()->Add(QString::number(i));
    Year->SetColumns(5);
    Year->SetItemIndex(0);
    // Has to stand between the two SetItemIndex calls: it stores "1" as entered for the whole
    // group, and the later choice of index 2, "3", then differs from it.
    Year->Buttons(0)->SetGroupValueToEnter();
    Year->SetItemIndex(2);

    // A control takes its auto size in one paint and shows in the next: here before the picture.
    std::function<void(TWinControl *)> FitAll = [&](TWinControl *P) {
        for (int i = 0; i < P->ControlCount(); ++i) {
            if (auto *C = dynamic_cast<TCustomZpRadioCheckControl *>(P->Controls(i)))
                C->AutoSizeNow();
            if (auto *W = dynamic_cast<TWinControl *>(P->Controls(i)))
                FitAll(W);
        }
    };
    FitAll(F);
    QImage Img = BaseTest::Grab(F);

    auto Over = [](TControl *C) { QCursor::setPos(C->mapToGlobal(QPoint(C->width() / 2, C->height() / 2))); };
    auto Away = [] { QCursor::setPos(QPoint(5000, 5000)); };
    // B and Row are captured again by name in the lambdas because C++17 does not let a lambda
    // capture structured bindings implicitly.
    for (auto [B, Row] : Specials) {
        PaintOver(
            Img, F, B,
            [&, B = B, Row = Row] {
                // Focus is shown without the pointer, while the pressed look needs the pointer
                // over the box and Space held down; no key-up is sent.
                if (Row == 3)
                    B->SetFocus();
                else
                    Over(B);
                if (Row == 2)
                    B->Perform(WM_KEYDOWN, VK_SPACE, 0);
            },
            [&, B = B] {
                // Disabling lets the held key go without a click.
                B->SetEnabled(false);
                B->SetEnabled(true);
                Away();
                BaseTest::DropFocus();
            });
    }
    PaintOver(Img, F, Year->Buttons(3), [&] { Over(Year->Buttons(3)); }, Away);
    PaintOver(
        Img, F, Hovered,
        [&] {
            Over(Hovered);
            // Moving the cursor alone gives the hot look; the select button appears on the
            // mouse-move message, sent here for the middle of the box.
            Hovered->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(Hovered->Width() / 2, Hovered->Height() / 2));
        },
        Away);
    return Img;
}

// Both pictures are rendered under one fresh core. It is freed last, after the forms of both
// renderings have gone with their function calls.
TEST(ChecksGallery, WritesTheChecksGallery)
{
    BaseTest::FreshCore();
    const QImage A = RenderChecksGallery(96);
    const QImage B = RenderChecksGallery(144);
    EXPECT_TRUE(BaseTest::WriteGallery(A, B, "controls_checks.png"));
    FreeZpCore();
}

} // namespace ZpChecksGalleryHelpers
