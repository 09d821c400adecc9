// The gallery of the cell editors' controls, written to <build>/editors_base.png at 96 and 144
// DPI for the eye: masked edits empty, part-filled, filled, focused, read-only and disabled;
// edits with a button without and with border lines, pressed and disabled, and in the cell
// editor's look; combos closed, with the default panel open and with their list open (a
// highlighted row, items with images).
#include "EditorsTestSupport.h"

#include "package/editors/CCombo_ComboBox.h"
#include "package/editors/CoolBtnEdit.h"
#include "package/editors/CoolCombo.h"
#include "package/editors/CoolEdit.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpImageList.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

namespace EditorsGalleryHelpers {

// Builds one picture of the editor controls for a given DPI, to be judged by eye. The constructor
// opens a form and loads the icons, Render places the controls row by row, puts them into their
// states and grabs them, and each placement also records a caption. The captions are painted onto
// the grabbed image afterwards, so they are no part of the form. The test renders at 96 and 144
// DPI and writes both results into one file.
struct TCaption
{
    int X, Y;
    QString Text;
};

class TEditorsGallery
{
public:
    // The icons come from the core's entry for this DPI, so the core must exist before the gallery
    // is built.
    explicit TEditorsGallery(int DPI) : FDPI(DPI), FForm(BaseTest::ShownForm(S(720), S(250), DPI))
    {
        EditorsTest::LoadGalleryIcons(DPI);
    }

    // Scales a 96 DPI measure to the gallery's DPI: 16 stays 16 at 96 and becomes 24 at 144.
    int S(int V) const { return MulDiv(V, FDPI, 96); }
    QImage Render();

private:
    TWinControl *Form() const { return FForm.get(); }
    template <class T>
    T *Place(int X, int Y, int W, const QString &Caption)
    {
        // The form is both owner and parent, so nothing here deletes the control.
        auto *C = new T(FForm.get());
        C->SetParent(FForm.get());
        C->SetBounds(S(X), S(Y), S(W), S(21));
        // Captions are stored in scaled pixels, ready for painting; this one starts 15 units above
        // its control.
        FCaptions.push_back({S(X), S(Y) - S(15), Caption});
        return C;
    }
    void Section(int Y, const QString &Title) { FCaptions.push_back({S(16), S(Y), Title}); }
    QImage WithCaptions(const QImage &Shot) const;

    // Must stay declared before FForm, whose initializer calls S() and so reads the DPI.
    int FDPI;
    std::unique_ptr<BaseTest::TTestZpForm> FForm;
    std::vector<TCaption> FCaptions;
};

QImage TEditorsGallery::WithCaptions(const QImage &Shot) const
{
    QImage Out = Shot;
    QPainter P(&Out);
    QFont F(QStringLiteral("DejaVu Sans"));
    F.setPixelSize(S(11));
    P.setPen(QColor(0x40, 0x40, 0x40));
    for (const TCaption &C : FCaptions) {
        // The left column is bold: the section titles and the caption of the first control in a
        // row.
        F.setBold(C.X == S(16));
        P.setFont(F);
        // drawText takes the baseline, so the font's pixel size is added to the stored top.
        P.drawText(C.X, C.Y + S(11), C.Text);
    }
    return Out;
}

// Runs once per object, since it adds controls and captions and clears neither.
QImage TEditorsGallery::Render()
{
    const QString Time = QStringLiteral("__:__"), Ranges = QStringLiteral("0-23;0-59");
    Section(4, QStringLiteral("Masked edits"));
    auto Masked = [&](int X, const QString &Caption, const QString &Value) {
        auto *E = Place<TCoolEdit>(X, 40, 100, Caption);
        E->SetMask_Intervals(Ranges);
        E->SetMask(Time);
        E->SetText(Value);
        return E;
    };
    Masked(16, QStringLiteral("empty"), QString());
    Masked(132, QStringLiteral("part-filled"), QStringLiteral("2"));
    Masked(248, QStringLiteral("filled"), QStringLiteral("1945"));
    TCoolEdit *Focused = Masked(364, QStringLiteral("focused"), QStringLiteral("0830"));
    Masked(480, QStringLiteral("read-only"), QStringLiteral("1200"))->SetReadOnly(true);
    Masked(596, QStringLiteral("disabled"), QStringLiteral("0715"))->SetEnabled(false);

    Section(84, QStringLiteral("Edits with a button"));
    auto Button = [&](int X, const QString &Caption, const QString &Text) {
        auto *B = Place<TCoolBtnEdit>(X, 120, 160, Caption);
        B->SetButtonVisible(true);
        B->SetImageIndex(336);
        B->SetText(Text);
        return B;
    };
    Button(16, QStringLiteral("no border"), QStringLiteral("Nováková Jana"));
    TCoolBtnEdit *Framed = Button(192, QStringLiteral("navy frame, cell editor"), QStringLiteral("Dvořák Petr"));
    Framed->SetBorderStyle(cbsSingle);
    // TColor keeps blue in the high byte, so 0x800000 is navy.
    Framed->SetBorderColor(TColor(0x800000));
    Framed->SetBorderLines({cblLeft, cblTop, cblRight, cblBottom});
    Framed->SetEditMarginLeft(1);
    Framed->SetEditMarginTop(1);
    TCoolBtnEdit *Bottom = Button(368, QStringLiteral("bottom line, pressed"), QStringLiteral("Černá Marie"));
    Bottom->SetBorderStyle(cbsSingle);
    Bottom->SetBorderColor(TColor(0xA0A0A0));
    Bottom->SetBorderLines({cblBottom});
    Button(544, QStringLiteral("disabled"), QStringLiteral("Šťastný Ondřej"))->SetEnabled(false);

    Section(164, QStringLiteral("Combos"));
    const QStringList Towns = {QStringLiteral("Brno"), QStringLiteral("Olomouc"), QStringLiteral("Praha"),
        QStringLiteral("Zlín"), QStringLiteral("České Budějovice")};
    auto Combo = [&](int X, const QString &Caption) {
        auto *C = Place<TCoolComboBox>(X, 200, 160, Caption);
        C->SetButtonVisible(true);
        C->SetBorderStyle(cbsSingle);
        C->SetBorderColor(TColor(0x800000));
        C->SetBorderLines({cblLeft, cblTop, cblRight, cblBottom});
        C->SetEditMarginLeft(1);
        C->SetEditMarginTop(1);
        // Each item's object slot holds the image index plus one, not a real object: 20 is stored
        // as 21, and -1 becomes a null pointer. The array needs one entry per town.
        const int Images[] = {20, 21, 22, -1, 336};
        for (int I = 0; I < Towns.size(); ++I)
            C->Items()->AddObject(Towns[I], reinterpret_cast<TObject *>(std::intptr_t(Images[I] + 1)));
        return C;
    };
    TCoolComboBox *Closed = Combo(16, QStringLiteral("closed"));
    Closed->SetItemIndex(2);
    TCoolComboBox *Open = Combo(192, QStringLiteral("open: highlight, images"));
    Open->SetAutoListBoxWidth(true);
    Open->SetItemIndex(1);
    auto *Plain = Place<TCustomCoolCombo>(368, 200, 160, QStringLiteral("default panel open"));
    Plain->SetButtonVisible(true);
    Plain->SetBorderStyle(cbsSingle);
    Plain->SetBorderColor(TColor(0x800000));
    Plain->SetBorderLines({cblLeft, cblTop, cblRight, cblBottom});
    Plain->SetText(QStringLiteral("12.03.2026"));
    Plain->SetDropDownHeight(S(60));

    // The states that need the mouse or the focus, then the pictures.
    const TRect Btn = Bottom->ButtonRect();
    const QPoint Mid((Btn.Left + Btn.Right) / 2, (Btn.Top + Btn.Bottom) / 2);
    // The press focuses that edit; the focus then goes to the masked edit.
    EditorsTest::SendMouse(Bottom, QEvent::MouseButtonPress, Mid);
    Focused->SetFocus();
    // In 08:30 this selects the two characters after the colon, 30.
    Focused->SetSelStart(3);
    Focused->SetSelLength(2);
    // Taken while the button is still held and before any drop-down opens, so both combos
    // captioned as open look closed here; their list and panel are separate pictures.
    const QImage Face = WithCaptions(BaseTest::Grab(Form()));
    EditorsTest::SendMouse(Bottom, QEvent::MouseButtonRelease, QPoint(0, 0));

    Open->EditX()->SetFocus();
    Open->ShowDropDownPanel();
    // Moves the highlight to Praha while the combo's own item remains Olomouc.
    Open->ListBox()->SetSelectedItemIndex(2);
    const QImage List = BaseTest::Grab(Open->ListBox());
    Open->HideDropDownPanel(false);
    Plain->EditX()->SetFocus();
    Plain->ShowDropDownPanel();
    const QImage Panel = BaseTest::Grab(Plain->DropDownPanel());
    Plain->HideDropDownPanel(false);
    return BaseTest::SideBySide({Face, List, Panel});
}

TEST(EditorsGallery, WritesTheEditorsGallery)
{
    BaseTest::FreshCore();
    // The gallery is a temporary, so its form is gone before the core is freed below; only the
    // image remains.
    const QImage A = TEditorsGallery(96).Render();
    const QImage B = TEditorsGallery(144).Render();
    // EXPECT rather than ASSERT, so a failed write still reaches FreeZpCore.
    EXPECT_TRUE(BaseTest::WriteGallery(A, B, QStringLiteral("editors_base.png")));
    FreeZpCore();
}

} // namespace EditorsGalleryHelpers
