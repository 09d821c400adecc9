/*
 * Builds one form with buttons, link buttons and edits in a fixed layout, photographs it, and
 * writes the pictures for 96 and 144 DPI to one gallery image. States that stay set, such as
 * disabled or down, are already in the base picture. Hover, press, open menu and focus can't exist
 * side by side, so each is staged alone, grabbed into a list with its place on the form, and
 * painted over the base at the end. The core must be fresh before the first picture and is freed
 * after both are written.
 */
#include "ControlsTestSupport.h"
#include "GalleryIcons.h"

#include "package/controls/ZpButtonEdit.h"
#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpLabel.h"
#include "package/controls/ZpLinkButton.h"
#include "package/controls/ZpSpinEdit.h"
#include "package/visual/ZpImageList.h"
#include "package/visual/ZpPopupMenu.h"
#include "package/visual/ZpStyleBasic.h"

#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace ControlsTest;

namespace ZpButtonsGalleryHelpers {


// A menu that, instead of opening, lets the gallery take the button's picture while it counts as
// open.
class TSnapMenu : public TZpPopupMenu
{
public:
    explicit TSnapMenu(std::function<void()> Snap) : TZpPopupMenu(nullptr), FSnap(std::move(Snap)) {}
    // Runs inside the button's own handling of the click and returns without opening anything, so
    // the picture is taken while the button still counts its menu as open.
    void Popup(int, int) override { FSnap(); }

private:
    std::function<void()> FSnap;
};

// A picture of one control and the point on the form, in pixels, where it is pasted back.
struct TSnap
{
    QImage Image;
    QPoint At;
};

// Lays the controls out in 96 DPI units and scales them by DPI, so the same code gives both
// pictures. At 144 DPI the 800 × 414 form becomes 1200 × 621.
QImage RenderButtonsGallery(int DPI)
{
    auto Form = BaseTest::ShownForm(MulDiv(800, DPI, 96), MulDiv(414, DPI, 96), DPI);
    TCustomForm *F = Form.get();
    auto S = [DPI](int V) { return MulDiv(V, DPI, 96); };
    TZpDPIInfo *Entry = GetZpCore()->GetDPIInfoForDPI(DPI);
    // The icons are drawn at the pixel size this DPI entry asks for, and go in before the buttons
    // refer to them by index.
    Entry->GetCoreZpImageList(ilt16, true)->LoadFromImage(GalleryIcons(Entry->GetDPIpxForImageListType(ilt16)));
    std::vector<TSnap> Snaps;
    // Takes the picture at the moment of the call, so the state must be in force by then. The
    // position is read at the same time, so a control that was moved for its shot can't use this
    // helper.
    auto Snap = [&](TControl *C) { Snaps.push_back({BaseTest::Grab(C), C->mapTo(F, QPoint(0, 0))}); };

    auto Title = [&](int X, int Y, const QString &Text) {
        auto *L = new TZpLabel(F);
        L->SetParent(F);
        L->SetHTMLEnabled(true);
        L->SetText("<b>" + Text + "</b>");
        L->SetBounds(S(X), S(Y), S(300), S(17));
    };

    // ---- image buttons, a state each
    Title(10, 6, "Tlačítka");
    // Places a button in a grid with steps of 118 across and 38 down from (10, 28). Column 3, row
    // 2 lands at (364, 104) before scaling.
    auto Button = [&](int Col, int Row, const QString &Caption, int Image) {
        auto *B = new TZpImBtn(F);
        B->SetParent(F);
        B->SetCaption(Caption);
        B->SetImageIndex(Image);
        B->SetBounds(S(10 + Col * 118), S(28 + Row * 38), S(110), S(30));
        return B;
    };
    Button(0, 0, "Normální", 20);
    TZpImBtn *Hot = Button(1, 0, "Pod myší", 21);
    TZpImBtn *Pressed = Button(2, 0, "Stisknuté", 22);
    Button(3, 0, "Dole", 20)->SetDown(true);
    auto *Ok = new TZpButtonOk(F);
    Ok->SetParent(F);
    Ok->SetBounds(S(10), S(28 + 38), S(110), S(30));
    auto *Cancel = new TZpButtonCancel(F);
    Cancel->SetParent(F);
    Cancel->SetBounds(S(10 + 118), S(28 + 38), S(110), S(30));
    TZpImBtn *Focused = Button(2, 1, "S fokusem", 21);
    Button(3, 1, "Zakázané", 22)->SetEnabled(false);
    Button(0, 2, "Jen čtení", 20)->SetReadOnly(true);
    TZpImBtn *Combo = Button(1, 2, "Uložit", 20);
    Combo->SetBtnStyle(absComboDropDown);
    TZpImBtn *Drop = Button(2, 2, "Tisk", 21);
    Drop->SetBtnStyle(absDropDown);
    TZpImBtn *Open = Button(3, 2, "Menu", 22);
    Open->SetBtnStyle(absComboDropDown);
    // Captures the local variable Open by reference and is called while the click below is being
    // handled, which puts the shot into the list in the middle of that event.
    TSnapMenu OpenMenu([&] { Snap(Open); });
    Open->SetDropDownMenu(&OpenMenu);
    TZpImBtn *Two = Button(0, 3, "Dva řádky", 22);
    Two->SetCaption2("<font color=#808080>druhý popisek</font>");
    Two->Caption2Info()->SetHTMLEnabled(true);
    // Spans two grid columns: one step of 118 plus a button width of 110 gives 228.
    Two->SetBounds(S(10), S(28 + 3 * 38), S(228), S(40));
    TZpImBtn *ComboPressed = Button(2, 3, "Vlevo", 20);
    ComboPressed->SetBtnStyle(absComboDropDown);
    TZpImBtn *Icon = Button(3, 3, "", 96);
    Icon->SetBounds(S(10 + 3 * 118), S(28 + 3 * 38), S(30), S(30));

    // ---- link buttons
    Title(10, 200, "Tlačítko s odkazy");
    auto Link = [&](int X, const QString &Key) {
        auto *L = new TZpLinkButton(F);
        L->SetParent(F);
        L->SetBounds(S(X), S(222), S(110), S(30));
        L->SetKey(Key);
        return L;
    };
    Link(10, "42");
    TZpLinkButton *LinkHot = Link(128, "42");
    Link(246, "");

    // ---- edits: the label tells the state
    Title(500, 6, "Editační pole s tlačítky");
    // Shared by the helpers below through Place, so the order of the calls is the order on the
    // form. Rows are 27 apart from 28, which puts the fourth edit at 109.
    int Row = 0;
    auto Place = [&](TZpLabeledEditControl *E, const QString &Caption) {
        E->SetParent(F);
        E->SetCaption(Caption);
        E->LabelInfo()->SetWidth(S(110));
        E->SetBounds(S(490), S(28 + Row * 27), S(290), S(21));
        ++Row;
    };
    auto Spin = [&](const QString &Caption, const QString &Text) {
        auto *E = new TZpSpinEdit(F);
        Place(E, Caption);
        E->SetMinValue(1);
        E->SetMaxValue(99);
        E->SetText(Text);
        E->SetValueToEnter();
        return E;
    };
    Spin("Kopie", "3");
    TZpSpinEdit *SpinFocused = Spin("Kopie, fokus", "12");
    Spin("Kopie, chyba", "007");
    Spin("Kopie, jen čtení", "5")->SetReadOnly(true);
    auto Edit = [&](const QString &Caption, const QString &Text) {
        auto *E = new TZpButtonEdit(F);
        Place(E, Caption);
        E->SetText(Text);
        E->SetValueToEnter();
        return E;
    };
    Edit("Osoba", "Jan Novák");
    TZpButtonEdit *EditHot = Edit("Osoba, myš", "Jana Nová");
    TZpButtonEdit *EditBad = Edit("Osoba, chyba", "12x");
    // The text is already in the edit when the mask arrives; the same order is used for the other
    // masked edits below.
    EditBad->SetMask(exmIntPlus);
    Edit("Osoba, zakázané", "Petr Malý")->SetEnabled(false);
    auto Double = [&](const QString &Caption, const QString &Text) {
        auto *E = new TZpDoubleButtonEdit(F);
        Place(E, Caption);
        E->SetText(Text);
        E->SetValueToEnter();
        return E;
    };
    Double("Pracoviště", "Katedra informatiky");
    TZpDoubleButtonEdit *DoubleBad = Double("Pracoviště, chyba", "K-12");
    DoubleBad->SetMask(exmIntPlus);
    auto Pass = [&](const QString &Caption) {
        auto *E = new TZpPasswdEdit(F);
        Place(E, Caption);
        E->SetText("tajné heslo");
        E->SetValueToEnter();
        return E;
    };
    Pass("Heslo");
    Pass("Heslo, zobrazené")->SetShowPassword(true);
    TZpPasswdEdit *PassBad = Pass("Heslo, chyba");
    PassBad->SetMask(exmIntPlus);
    TZpPasswdEdit *PassFocused = Pass("Heslo, fokus");

    // ---- the states that need the pointer or the focus, each taken on its own
    BaseTest::DropFocus();
    // Taken with the focus dropped and before any pointer event, so it shows the resting look
    // under the later shots.
    const QImage Base = BaseTest::Grab(F);

    ::Mouse->SetCursorPos(Hot->ClientToScreen(TPoint(S(40), S(12))));
    // Paints again now that the pointer is over the button, before the shot is taken.
    Hot->Repaint();
    Snap(Hot);
    const QPoint Mid(S(40), S(12));
    SendMouse(Pressed, QEvent::MouseButtonPress, Mid);
    Snap(Pressed);
    // Ends the press far outside the button, so the pressed look is gone before the next control
    // is staged.
    SendMouse(Pressed, QEvent::MouseButtonRelease, QPoint(-S(200), -S(200)));
    SendMouse(ComboPressed, QEvent::MouseButtonPress, Mid);
    Snap(ComboPressed);
    SendMouse(ComboPressed, QEvent::MouseButtonRelease, QPoint(-S(200), -S(200)));
    // At 100 of the 110 units of width the press hits the right end, where the drop-down part is.
    // That calls Popup of the snap menu, which takes the picture, so no Snap call follows here.
    SendMouse(Open, QEvent::MouseButtonPress, QPoint(S(100), S(15)));
    SendMouse(Open, QEvent::MouseButtonRelease, QPoint(S(100), S(15)));
    ::Mouse->SetCursorPos(LinkHot->ClientToScreen(TPoint(S(40), S(12))));
    LinkHot->Repaint();
    Snap(LinkHot);
    // The pointer finds windows only on the screen: the edit visits its left part for its shot.
    const QPoint EditAt = EditHot->mapTo(F, QPoint(0, 0));
    // The real place was noted before the move, so the picture goes back to the right-hand column
    // although it was taken at the left edge.
    EditHot->SetLeft(S(10));
    TTimerZpImBtn *EditButton = EditHot->Button1();
    ::Mouse->SetCursorPos(EditButton->ClientToScreen(TPoint(S(8), S(8))));
    EditButton->Repaint();
    Snaps.push_back({BaseTest::Grab(EditHot), EditAt});
    // Back to the left edge that Place gave it.
    EditHot->SetLeft(S(490));
    ::Mouse->SetCursorPos(TPoint(-1000, -1000));
    // The pointer has just been sent off the form, so the focus shots carry no hover look.
    Focused->SetFocus();
    Snap(Focused);
    SpinFocused->SetFocus();
    // Puts the caret behind both characters of "12", with nothing selected.
    SpinFocused->SetSelStart(2);
    Snap(SpinFocused);
    PassFocused->SetFocus();
    PassFocused->SetSelStart(4);
    Snap(PassFocused);
    BaseTest::DropFocus();

    QImage Out = Base;
    QPainter P(&Out);
    // Painted in the order taken, each picture covering the resting look of its control.
    for (const TSnap &Sn : Snaps)
        P.drawImage(Sn.At, Sn.Image);
    // Painting has to be finished before the image is handed back.
    P.end();
    // The menu is a local object that dies on return, so the button must let go of it first.
    Open->SetDropDownMenu(nullptr);
    return Out;
}

TEST(ControlsGallery, WritesTheButtonsGallery)
{
    // Both renderings share this core but use separate DPI entries for their icons. It is freed
    // last, after the forms have gone with their functions.
    BaseTest::FreshCore();
    const QImage A = RenderButtonsGallery(96);
    const QImage B = RenderButtonsGallery(144);
    EXPECT_TRUE(BaseTest::WriteGallery(A, B, "controls_buttons.png"));
    FreeZpCore();
}

} // namespace ZpButtonsGalleryHelpers
