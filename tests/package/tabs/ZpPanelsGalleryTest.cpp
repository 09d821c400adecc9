// The gallery of the panels: tab panels (three alignments, hot, read-only, without caption), the
// hint line, a float panel centred in its parent, the popup panel with its overflow button and
// its open popup, title panels (plain and with the dialog band), photo-link panels in both modes
// and a scrolled scroll box, at 96 and 144 DPI, written to <build>/tab-panels.png.
#include "PanelsTestSupport.h"

#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpImage.h"
#include "package/controls/ZpLabel.h"
#include "package/tabs/ZpFloatPanel.h"
#include "package/tabs/ZpHintPanel.h"
#include "package/tabs/ZpPhotoLinkPanel.h"
#include "package/tabs/ZpPopupPanel.h"
#include "package/tabs/ZpScrollBox.h"
#include "package/tabs/ZpTabPanel.h"
#include "package/tabs/ZpTitlePanel.h"
#include "package/visual/ZpImageList.h"
#include "platform/Forms.h"
#include "platform/Picture.h"
#include "package/visual/ZpStripGenerator.h"

#include <QCursor>
#include <QPainter>
#include <QPainterPath>

namespace ZpPanelsGalleryHelpers {

const QColor Blue(0x2F, 0x7F, 0xD5), Dark(0x45, 0x4B, 0x54), Green(0x2E, 0x9D, 0x48);

// The icons the panels show, drawn into their cells of a 16-pixel-based list of Size.
QImage Icons16(int Size)
{
    // The strip has 640 cells so that index 638, the highest one drawn, exists; the cells not
    // drawn stay empty.
    QImage Img = MakeEmptyStrip(Size, 640);
    QPainter P(&Img);
    P.setRenderHint(QPainter::Antialiasing);
    // After entering a cell, the coordinates are those of a 16-unit square whatever Size is, so
    // one set of points serves every DPI.
    auto Cell = [&](int Index) { EnterStripCell(P, Index, Size); };
    P.setPen(QPen(Dark, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // 106 an arrow to the left, 107 to the right
    Cell(106);
    P.drawPolyline(QPolygonF({QPointF(9.5, 3.5), QPointF(5, 8), QPointF(9.5, 12.5)}));
    Cell(107);
    P.drawPolyline(QPolygonF({QPointF(6.5, 3.5), QPointF(11, 8), QPointF(6.5, 12.5)}));
    // 638 a person with an arrow
    Cell(638);
    P.setPen(Qt::NoPen);
    P.setBrush(Blue);
    P.drawEllipse(QRectF(3, 1.5, 5, 5));
    P.drawRoundedRect(QRectF(1.5, 7.5, 8, 7), 3, 3);
    // The blue brush stays set, but lines and polylines are not filled, so only the green pen
    // shows.
    P.setPen(QPen(Green, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    P.drawLine(QPointF(10, 9), QPointF(14.5, 9));
    P.drawPolyline(QPolygonF({QPointF(12.5, 6.8), QPointF(14.5, 9), QPointF(12.5, 11.2)}));
    return Img;
}

// Image 29 of the 64-pixel list: a dialog icon (a blue disc with an "i").
QImage Icons64(int Size)
{
    const int Columns = 8, Count = 32;
    QImage Img(Size * Columns, Size * (Count / Columns), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so the sheet is cleared before one cell is drawn.
    Img.fill(Qt::transparent);
    QPainter P(&Img);
    P.setRenderHint(QPainter::Antialiasing);
    // Column 29 % 8 = 5 and row 29 / 8 = 3, so with Size 64 the cell starts at 320, 192. The move
    // comes before the scaling, which keeps this offset in real pixels while the shapes below use
    // a 64-unit square.
    P.translate(29 % Columns * Size, 29 / Columns * Size);
    P.scale(Size / 64.0, Size / 64.0);
    P.setPen(Qt::NoPen);
    P.setBrush(Blue);
    P.drawEllipse(QRectF(4, 4, 56, 56));
    P.setBrush(Qt::white);
    P.drawEllipse(QRectF(28, 14, 8, 8));
    P.drawRoundedRect(QRectF(28, 26, 8, 24), 3, 3);
    return Img;
}

// A made-up portrait: a soft background and a head and shoulders.
QImage Portrait(int W, int H, QColor Back)
{
    QImage Img(W, H, QImage::Format_ARGB32_Premultiplied);
    QPainter P(&Img);
    P.setRenderHint(QPainter::Antialiasing);
    QLinearGradient G(0, 0, 0, H);
    G.setColorAt(0, Back.lighter(130));
    G.setColorAt(1, Back);
    P.fillRect(Img.rect(), G);
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(0x5B, 0x64, 0x70));
    // The shorter side sets the size of the figure, so it keeps its proportions in both
    // orientations. At 400 by 300, S is 300 and the head is centred at 200, 126 with radii 60 and
    // 72. The shoulders run from 216 to 336, and the image edge cuts them off at 300.
    const double S = std::min(W, H);
    P.drawEllipse(QPointF(W / 2.0, H * 0.42), S * 0.2, S * 0.24);
    P.drawRoundedRect(QRectF(W / 2.0 - S * 0.38, H * 0.72, S * 0.76, H * 0.4), S * 0.2, S * 0.2);
    return Img;
}

// Fills the core's shared 16 and 64 image lists for this DPI, so the core must exist before the
// call. The lists are created only if either is missing, then loaded with icons drawn at the pixel
// size the DPI info gives.
void LoadIcons(int DPI)
{
    TZpDPIInfo *Info = GetZpCore()->GetDPIInfoForDPI(DPI);
    if (!Info->GetCoreZpImageList(ilt16, false) || !Info->GetCoreZpImageList(ilt64, false))
        Info->CreateCoreZpImageList();
    Info->GetCoreZpImageList(ilt16, true)->LoadFromImage(Icons16(Info->GetDPIpxForImageListType(ilt16)));
    TZpImageList *L64 = Info->GetCoreZpImageList(ilt64, true);
    const int S64 = Info->GetDPIpxForImageListType(ilt64);
    // The list's cell size is set before the load to the same S64 the sheet is drawn with, so that
    // the cells of both agree.
    L64->SetWidth(S64);
    L64->SetHeight(S64);
    L64->LoadFromImage(Icons64(S64));
}

// Builds the page in 96 DPI coordinates, scales it once, scrolls and opens what depends on the
// final size, and returns a picture of it. It runs once per DPI in the same process, so it must
// leave the application without a main form or hint.
QImage Section(int DPI)
{
    LoadIcons(DPI);
    // Everything is designed at 96 DPI; the form scales the page at the end.
    auto Form = BaseTest::ShownForm(1000, 690, DPI);
    TCustomForm *F = Form.get();
    // Must come before the hint is set further down, since the hint panel receives it through the
    // main form.
    GuiApplication()->SetMainForm(F);
    // Keeps the real pointer away from the form, so that only the panel given DoMouseEnter looks
    // hovered.
    QCursor::setPos(QPoint(-500, -500));
    // The label has HTML enabled, so Text is read as markup and must not hold a stray angle
    // bracket.
    auto Title = [&](int X, int Y, const QString &Text, bool Big = false) {
        auto *L = new TZpLabel(F);
        L->SetParent(F);
        L->SetHTMLEnabled(true);
        L->SetText(Big ? "<b>" + Text + "</b>" : "<font color=#606060>" + Text + "</font>");
        L->SetBounds(X, Y, 300, 17);
    };
    auto Place = [&](TControl *C, int X, int Y, int W, int H) {
        C->SetParent(F);
        C->SetBounds(X, Y, W, H);
    };
    auto Content = [&](TWinControl *Parent, const QString &Text) {
        auto *L = new TZpLabel(F);
        L->SetParent(Parent);
        L->SetAlign(alTop);
        L->SetText(Text);
    };

    // ---- tab panels
    Title(10, 6, "Tab panel", true);
    // Setup runs last, once the panel has its parent, bounds, caption and content.
    struct TTabCase
    {
        const char *Name, *Caption;
        std::function<void(TZpTabPanel *)> Setup;
    } Tabs[] = {
        {"left", "Formát času", [](TZpTabPanel *) {}},
        {"centre", "Typ záznamu", [](TZpTabPanel *T) { T->CaptionInfo()->SetAlignmentHorz(afCenter); }},
        {"right", "Tiskárna", [](TZpTabPanel *T) { T->CaptionInfo()->SetAlignmentHorz(afRight); }},
        {"hot, mouse inside", "Pod myší", [](TZpTabPanel *T) {
             T->SetHot(true);
             T->SetHotColorTab(TColor(0x3C9BFF));
             T->DoMouseEnter();
         }},
        {"read-only", "Jen pro čtení", [](TZpTabPanel *T) { T->SetReadOnly(true); }},
        {"no caption", "", [](TZpTabPanel *) {}},
    };
    for (int I = 0; I < 6; ++I) {
        // Each panel is 155 wide with a gap of 8; the sixth starts at 825 and ends at 980, inside
        // the 1000-pixel form.
        const int X = 10 + I * 163;
        Title(X, 26, QString::fromUtf8(Tabs[I].Name));
        auto *T = new TZpTabPanel(F);
        Place(T, X, 46, 155, 70);
        T->SetCaption(QString::fromUtf8(Tabs[I].Caption));
        Content(T, QStringLiteral("Obsah oddílu"));
        Tabs[I].Setup(T);
    }

    // ---- hint line and float panel
    Title(10, 130, "Hint panel", true);
    auto *Hint = new TZpHintPanel(F);
    Place(Hint, 10, 150, 470, 22);
    // The panel must already be on the form to receive this. Its caption shows the separator in
    // place of CR LF, while the history line below reads the raw text and makes the break visible.
    GuiApplication()->SetHint(QStringLiteral("Uloží změny záznamu\r\nZkratka Ctrl+S"));
    Title(10, 180, "history: " + Hint->GetLastHints(0).replace("\r\n", " ⏎ "));

    Title(500, 130, "Float panel (centred in its parent)", true);
    auto *Host = new TZpPanel(F);
    Place(Host, 500, 150, 300, 110);
    Host->SetColor(TColor(0xFFFFFF));
    auto *Float = new TZpFloatPanel(F);
    // The parent is the host, not the form, so Place is not used. The 0, 0 position is
    // provisional: ReFloating moves the panel to the centre.
    Float->SetParent(Host);
    Float->SetBounds(0, 0, 160, 54);
    Float->SetCaption(QStringLiteral("Přihlášení"));
    Float->SetColor(TColor(0xF5E9DA));
    Float->ReFloating();

    // ---- popup panel
    Title(10, 270, "Popup panel (overflow button, open popup)", true);
    const char *Buttons[] = {"Nový", "Uložit", "Smazat", "Tisk", "Export", "Import"};
    auto PopupPanel = [&](int X) {
        auto *P = new TZpPopupPanel(F);
        Place(P, X, 292, 125, 140);
        // Six buttons of 30 pixels need 180 and the panel has 140, which forces the overflow
        // button. They are added from last to first so that the first name ends up on top.
        for (int I = 5; I >= 0; --I) {
            auto *B = new TZpImBtn(F);
            B->SetParent(P);
            B->SetAlign(alTop);
            B->SetHeight(30);
            B->SetCaption(QString::fromUtf8(Buttons[I]));
        }
        // Checks the fit again now that all the buttons are in place.
        P->TestChildOver();
        return P;
    };
    PopupPanel(5);
    // This panel stands far enough right for its popup to open on the left: at 96 DPI the popup is
    // 125 + 2 * 3 + 2 = 133 wide and so starts at 135, just past the first panel's right edge at
    // 130.
    TZpPopupPanel *Popup = PopupPanel(268);

    // ---- title panels
    Title(400, 270, "Title panel (plain; with the dialog band)", true);
    auto *Plain = new TZpTitlePanel(F);
    Place(Plain, 400, 292, 290, 72);
    Plain->SetCaption(QStringLiteral("Tisk sestavy"));
    Plain->SetDescription(QStringLiteral("Vyberte tiskárnu a počet kopií."));
    auto *Band = new TZpTitlePanel(F);
    Place(Band, 700, 292, 290, 72);
    Band->SetForDialog(true);
    Band->SetCaption(QStringLiteral("Export dat"));
    Band->SetDescription(QStringLiteral("Data se uloží do souboru ve zvoleném formátu; "
                                        "<font color=#2F7FD5>šablony</font> nabízí server."));

    // ---- photo-link panels
    Title(10, 450, "Photo-link panel (simple; with the name)", true);
    auto *Simple = new TZpPhotoLinkPanel(F);
    Place(Simple, 10, 472, 160, 190);
    Simple->ImagePhoto()->Picture()->Bitmap()->SetImage(Portrait(400, 300, QColor(0xB8, 0xD4, 0xEC)));
    Simple->SetKey(QStringLiteral("1001"));
    // The picture is put in after the bounds were set, so the layout is run again: 400 by 300 fits
    // the 160 by 190 box as 160 by 120, and the button moves to the picture's corner.
    Simple->SetPosition();
    auto *Named = new TZpPhotoLinkPanel(F);
    Place(Named, 190, 472, 160, 190);
    Named->ImagePhoto()->Picture()->Bitmap()->SetImage(Portrait(300, 400, QColor(0xE8, 0xD2, 0xB4)));
    Named->SetPhotoLinkMode(plModePhotoWithName);
    Named->SetKey(QStringLiteral("1002"));
    Named->SetLabelInfo(QStringLiteral("Ing. Jana Nováková, Ph.D. Katedra informatiky"));

    // ---- scroll box
    Title(400, 450, "Scroll box (scrolled)", true);
    auto *Box = new TZpScrollBox(F);
    Place(Box, 400, 472, 300, 150);
    Box->SetColor(TColor(0xFFFFFF));
    for (int R = 0; R < 8; ++R)
        for (int C = 0; C < 2; ++C) {
            auto *L = new TZpLabel(F);
            L->SetParent(Box);
            // The labels reach 8 + 200 + 190 = 398 across and 8 + 7 * 26 + 20 = 210 down, past the
            // 300 by 150 box, so it can scroll both ways.
            L->SetBounds(8 + C * 200, 8 + R * 26, 190, 20);
            L->SetText(QStringLiteral("Položka %1.%2").arg(R + 1).arg(C + 1));
        }

    if (DPI != 96)
        F->ScaleForPPI(DPI);
    F->Show();
    // Scroll positions are in pixels of the scaled form, so they are set after scaling; at 144
    // DPI, 30 and 40 become 45 and 60.
    Box->VertScrollBar()->SetPosition(MulDiv(30, DPI, 96));
    Box->HorzScrollBar()->SetPosition(MulDiv(40, DPI, 96));

    // The open popup lies beside the panel, over the form.
    Popup->OnPopupButtonClick(nullptr);
    // The popup is a window of its own and is missing from the form's grab, so it is grabbed
    // separately and painted at its screen position mapped into the form.
    QImage Page = F->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (TZpPopupControl *Open = Popup->PopupControl()) {
        QPainter P(&Page);
        const QPoint At = F->mapFromGlobal(QPoint(Open->Left(), Open->Top()));
        P.drawImage(At, Open->grab().toImage());
        P.end();
        // Losing the activation makes the popup hand its buttons back to the panel before the form
        // is destroyed.
        Open->Perform(WM_NCACTIVATE, 0, 0);
    }
    // The form is detached first so that the empty hint does not reach the panel. Clearing the
    // hint lets the next run's identical text count as a change and reach its new panel.
    GuiApplication()->SetMainForm(nullptr);
    GuiApplication()->SetHint(QString());
    return Page;
}

TEST(ZpTabPanelsGallery, WritesTabPanelsPng)
{
    BaseTest::FreshCore();
    const QImage At96 = Section(96);
    const QImage At144 = Section(144);
    EXPECT_TRUE(BaseTest::WriteGallery(At96, At144, QStringLiteral("tab-panels.png")));
    // Allows some slack below the full factor of 1.5: for a page 690 high the bound is 966, while
    // exact scaling gives 1035.
    EXPECT_GT(At144.height(), At96.height() * 14 / 10);
    // The core goes last, after both sections have returned and released their forms.
    FreeZpCore();
}

} // namespace ZpPanelsGalleryHelpers
