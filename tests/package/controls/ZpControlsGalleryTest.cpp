/*
 * Draws a form full of edits, labels, bevels, shapes, an image and progress bars, and hands the
 * pictures taken at 96 and at 144 DPI to a gallery writer under one file name.
 * RenderControlsGallery places everything by coordinates written for 96 DPI, scales them and grabs
 * the form once all controls are set up. The test passes when the writer reports success; no
 * pixels are compared here. A fresh core has to exist before the first drawing, and it is freed
 * after the last.
 */
#include "ControlsTestSupport.h"

#include "package/controls/ZpBevel.h"
#include "package/controls/ZpEdit.h"
#include "package/controls/ZpImage.h"
#include "package/controls/ZpLabel.h"
#include "package/controls/ZpMemo.h"
#include "package/controls/ZpProgressBar.h"
#include "package/controls/ZpShape.h"
#include "platform/Picture.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace ZpControlsGalleryHelpers {

// The input controls on one form at the DPI: edits in their states, a memo, labels, bevels, an
// image, the shapes with every arrow head and progress bars in the six caption forms.
QImage RenderControlsGallery(int DPI)
{
    auto Form = BaseTest::ShownForm(MulDiv(820, DPI, 96), MulDiv(470, DPI, 96), DPI);
    // Scales a 96 DPI length: S(260) stays 260 at 96 and becomes 390 at 144. A coordinate passed
    // without it would be out of place in the second picture only.
    auto S = [DPI](int V) { return MulDiv(V, DPI, 96); };
    TCustomForm *F = Form.get();
    auto Edit = [&](int Row, const QString &Caption, const QString &Text) {
        auto *E = new TZpEdit(F);
        E->SetParent(F);
        E->SetCaption(Caption);
        E->LabelInfo()->SetWidth(S(70));
        E->SetBounds(S(8), S(8 + Row * 28), S(260), S(21));
        E->SetText(Text);
        // The text becomes the entry value, so an edit does not count as changed until its text is
        // set again, as the "Changed" one does.
        E->SetValueToEnter();
        return E;
    };
    Edit(0, "Normal", "Jan Novák");
    TZpEdit *Hot = Edit(1, "Hot", "pod myší");
    // The message stands in for a mouse, so the hot state does not depend on where the real
    // pointer is.
    Hot->Perform(CM_MOUSEENTER, 0, 0);
    TZpEdit *Changed = Edit(3, "Changed", "původní");
    Changed->SetText("změněno");
    Edit(4, "Disabled", "nelze měnit")->SetEnabled(false);
    Edit(5, "Read-only", "jen ke čtení")->SetReadOnly(true);
    TZpEdit *Red = Edit(6, "Invalid", "12a");
    // The mask comes after the text, so the letter it does not allow is already in the edit.
    Red->SetMask(exmIntPlus);
    TZpEdit *Ripple = Edit(7, "Ripple", "x@y");
    Ripple->SetShowErrorMode({semRipple});
    Ripple->SetMask(exmIntPlus);
    // Created after the other edits although it sits in row 2. Nothing later on moves the focus,
    // so the caret, placed behind the third character without a selection, is there when the form
    // is grabbed.
    TZpEdit *Focused = Edit(2, "Focused", "s kurzorem");
    Focused->SetFocus();
    Focused->SetSelStart(3);
    Focused->SetSelLength(0);

    auto *M = new TZpMemo(F);
    M->SetParent(F);
    M->SetCaption("Memo");
    M->SetLabelPosition(lpTop);
    M->SetBounds(S(8), S(236), S(260), S(110));
    M->Lines()->SetText("První řádek poznámky\nDruhý, delší řádek, který se zalomí na šířku memo\nTřetí");
    M->SetValueToEnter();

    auto Label = [&](int Y, const QString &Text, bool Html, bool Opaque) {
        auto *L = new TZpLabel(F);
        L->SetParent(F);
        L->SetHTMLEnabled(Html);
        L->SetText(Text);
        L->SetBounds(S(8), S(Y), S(60), S(17));
        L->DoAutosize();
        if (Opaque) {
            // Autosizing is switched off before the wide bounds are set, so they are not fitted to
            // the text again and the background shows beyond it.
            L->SetAutoSize(false);
            L->SetBounds(S(8), S(Y), S(260), S(20));
            L->SetTransparent(false);
            L->SetColor(TColor(0xFFF4E0));
        }
    };
    Label(360, "Prostý popisek", false, false);
    Label(382, "<b>HTML</b> popisek s <a href=\"https://example.cz\">odkazem</a>", true, false);
    Label(404, "Neprůhledný popisek", false, true);

    const TZpBevelShape Shapes[] = {bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine,
        bsVerticalLine, bsHorizontalLine};
    for (int I = 0; I < 8; ++I) {
        auto *B = new TZpBevel(F);
        B->SetParent(F);
        B->SetShape(Shapes[I]);
        B->SetStyle(I % 2 ? bsRaised : bsLowered);
        B->SetBounds(S(290 + I * 32), S(8), S(26), S(26));
    }

    auto *Img = new TZpImage(F);
    Img->SetParent(F);
    Img->SetBounds(S(290), S(44), S(100), S(60));
    // The picture is wider in proportion than the control: 120 by 60 fitted into 100 by 60 at 96
    // DPI becomes 100 by 50, with 5 lines left free above and below. That makes both the
    // proportional and the centred drawing visible.
    TBitmap Pic(120, 60);
    {
        // The inner block ends the painter before the bitmap is passed on, so all drawing is
        // finished by then.
        QPainter P(&Pic.Image());
        QLinearGradient G(0, 0, 120, 60);
        G.setColorAt(0, QColor(0x30, 0x80, 0xD0));
        G.setColorAt(1, QColor(0xF0, 0xC0, 0x40));
        P.fillRect(0, 0, 120, 60, G);
    }
    Img->Picture()->SetGraphic(&Pic);
    Img->SetStretch(true);
    Img->SetProportional(true);
    Img->SetCenter(true);
    Img->SetImageIndex(3);

    // The counter is cast to the shape type, so the 16 and the two rows of eight have to follow
    // that enum when it changes.
    for (int I = 0; I < 16; ++I) {
        auto *Sh = new TZpShape(F);
        Sh->SetParent(F);
        Sh->SetShape(TZpShapeType(I));
        Sh->Brush()->SetColor(TColor(0xF5D9B0));
        Sh->Pen()->SetColor(TColor(0x7A4A1E));
        Sh->SetArrowPointBegin(apCircle);
        Sh->SetBounds(S(290 + (I % 8) * 64), S(116 + (I / 8) * 64), S(56), S(56));
        Sh->SetArrowPointSize(S(6));
    }
    // Each head kind appears at both ends of one line, in a grid of three by three. Number 5 goes
    // to column 2, row 1, that is x = 290 + 340 = 630 and y = 290.
    for (int K = 0; K < 9; ++K) {
        auto *A = new TZpShape(F);
        A->SetParent(F);
        A->SetShape(stArrow);
        A->SetAngle(0);
        A->Brush()->SetColor(TColor(0x2E7D32));
        A->Pen()->SetColor(TColor(0x2E7D32));
        A->SetArrowPointBegin(TZpArrowPoint(K));
        A->SetArrowPointEnd(TZpArrowPoint(K));
        A->SetBounds(S(290 + (K % 3) * 170), S(250 + (K / 3) * 40), S(160), S(30));
        A->SetArrowPointSize(S(6));
    }
    struct TBar {
        TCaptionStyleFormat Format;
        int Max, Position;
        const char *Caption;
    };
    // Read as seconds, 3725 is 1 h 2 min 5 s and 90061 is one day, 1 h, 1 min and 1 s, so the time
    // captions are drawn both below and above a day. The loop's 6 must match the number of rows.
    const TBar Bars[] = {{csfNormal, 100, 42, "%s"}, {csfPercents, 100, 65, "%s"},
        {csfTextReverse, 100, 30, "Zbývá %s"}, {csfPercentsReverse, 100, 30, "Zbývá %s"},
        {csfTime, 7200, 3725, "%s h:m:s"}, {csfTimeReverse, 90061, 0, "%s"}};
    for (int I = 0; I < 6; ++I) {
        auto *P = new TZpProgressBar(F);
        P->SetParent(F);
        P->SetMaxValue(Bars[I].Max);
        P->SetPosition(Bars[I].Position);
        P->SetCaptionStyleFormat(Bars[I].Format);
        P->SetCaptionAutoFormat(QString::fromUtf8(Bars[I].Caption));
        P->SetBounds(S(290 + (I % 2) * 220), S(376 + (I / 2) * 28), S(200), S(20));
    }
    return BaseTest::Grab(F);
}

TEST(ControlsGallery, WritesTheEditsGallery)
{
    BaseTest::FreshCore();
    const QImage A = RenderControlsGallery(96);
    const QImage B = RenderControlsGallery(144);
    EXPECT_TRUE(BaseTest::WriteGallery(A, B, "controls_edits.png"));
    FreeZpCore();
}

} // namespace ZpControlsGalleryHelpers
