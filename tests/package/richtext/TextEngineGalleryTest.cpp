// The gallery of the text-editing engine: wrapped text with a selection across rows and the
// caret, right-aligned and centred text, a mixed-direction row, a password mask, both of the
// package's own scroll bars, an unfocused selection and a disabled host, at 96 and 144 DPI,
// written to <build>/textengine.png for the eye.
#include "TextEngineHost.h"
#include "package/visual/ZpScrollBarArrows.h"
#include "package/visual/ZpWinControlTestSupport.h"

#include <gtest/gtest.h>


#include <functional>
#include <vector>

using namespace TextEngineTest;
using namespace BaseTest;

namespace TextEngineGalleryHelpers {

// One sample of the gallery: its caption, the host's size and text, and the adjustments that make
// it differ from the others.
struct TVariant
{
    // Read as Latin-1 and placed inside HTML markup for the caption, so it should stay plain text.
    const char *Name;
    bool MultiLine;
    // In pixels at 96 DPI. A host starts 22 below its row's top and rows are 118 apart, so 76 ends
    // at 98 and leaves 20 free.
    int Height;
    QString Text;
    // Runs after the text is in place and the caret is at its end; may be empty, as for the
    // mixed-direction sample.
    std::function<void(TTextHost *)> Setup;
};

const QString Paragraph = QString::fromUtf8(
    "Příliš žluťoučký kůň úpěl ďábelské ódy. Zápis do předmětů začíná v pondělí a končí v pátek ve 12:00.");

// Section() relies on the order: the first entry receives the focus and the one at index 5 is
// scrolled, so new entries belong at the end.
const std::vector<TVariant> &Variants()
{
    static const std::vector<TVariant> V = {
        {"wrapped, selection, focused", true, 76, Paragraph,
            [](TTextHost *T) {
                T->Data->SetWordWrap(true);
                T->Data->SetSelStart(24);
                T->Data->SetSelEnd(70);
            }},
        {"right-aligned", false, 26, QString::fromUtf8("Částka: 1 250,00 Kč"),
            [](TTextHost *T) { T->Data->SetAlignment(taRightJustify); }},
        {"centred", false, 26, QString::fromUtf8("Letní semestr 2024/2025"),
            [](TTextHost *T) { T->Data->SetAlignment(taCenter); }},
        {"mixed direction", false, 26, QString::fromUtf8("Jméno: שלום עליכם (Hebrejština) 123"), nullptr},
        {"password mask", false, 26, QStringLiteral("tajneheslo"),
            [](TTextHost *T) { T->Data->SetPasswordChar(QChar(0x25CF)); }},
        {"both scroll bars", true, 76,
            QString::fromUtf8("Řádek 1: dlouhý text, který se nevejde na šířku pole\r\nŘádek 2\r\nŘádek 3\r\n"
                              "Řádek 4: ještě jeden dlouhý řádek s textem\r\nŘádek 5\r\nŘádek 6\r\nŘádek 7"),
            [](TTextHost *T) { T->Data->SetSelStart(0); }},
        {"selection, not focused", false, 26, QString::fromUtf8("Výběr se bez fokusu nezobrazí"),
            [](TTextHost *T) {
                T->Data->SetSelStart(0);
                // Covers the first word, whose five letters are positions 0 to 4.
                T->Data->SetSelEnd(5);
            }},
        {"disabled", false, 26, QString::fromUtf8("Nedostupné pole"),
            [](TTextHost *T) {
                T->SetEnabled(false);
                T->TextColor = TColor(0xA0A0A0);
                T->SetColor(TColor(0xF4F4F4));
            }},
    };
    return V;
}

// Builds the whole grid at 96 DPI sizes, scales the form once, then applies what depends on the
// final pixels and grabs the picture.
QImage Section(int DPI)
{
    const int Columns = 4, CellW = 250, CtlW = 232, Pad = 14, RowH = 118;
    // Rounds up: 8 variants in 4 columns give 11 / 4 = 2 rows, hence a form of 1028 by 264.
    const int Rows = int(Variants().size() + Columns - 1) / Columns;
    const int W = Pad * 2 + Columns * CellW, H = Pad + Rows * RowH + Pad;
    std::unique_ptr<TTestZpForm> Form(NewForm<TTestZpForm>(DPI));
    LoadScrollBarArrows(GetZpCore()->GetDPIInfoForDPI(DPI));
    Form->SetBounds(0, 0, W, H);
    Form->SetColor(TColor(0xF3F3F3));
    // Plain pointers for the second pass, used only while Form is alive.
    std::vector<TTextHost *> Hosts;
    int I = 0;
    for (const TVariant &V : Variants()) {
        // Fills row by row: index 5 lands in column 1, row 1, at X = 264 and Y = 132.
        const int X = Pad + (I % Columns) * CellW, Y = Pad + (I / Columns) * RowH;
        auto *L = new TTestLabel(Form.get());
        L->SetParent(Form.get());
        L->SetAlignmentHorz(afLeft);
        L->SetAlignmentVert(taTopJustify);
        L->SetShowAccelChar(false);
        L->SetHTMLEnabled(true);
        L->SetText(QStringLiteral("<font color=\"#606060\">%1</font>").arg(QString::fromLatin1(V.Name)));
        L->SetBounds(X, Y, CellW - 4, 18);
        auto *T = new TTextHost(Form.get(), V.MultiLine, true, true, nullptr);
        T->SetParent(Form.get());
        T->SetBounds(X, Y + 22, CtlW, V.Height);
        T->SetBorderStyle(bsSingle);
        T->SetCtl3D(false);
        T->SetColorOfFrame(TColor(0xB4B4B4));
        T->HandleNeeded();
        T->Data->ReplaceSel(false, false, V.Text, false, false, true, 0, -1);
        // Puts the caret at the end as the common starting state; Setup may move it.
        T->Data->SetSelStart(V.Text.size());
        if (V.Setup)
            V.Setup(T);
        Hosts.push_back(T);
        ++I;
    }
    // Laid out at 96 DPI; the form scales bounds and scroll bars, the engine takes the DPI
    // entry's font.
    if (DPI != 96)
        Form->ScaleForPPI(DPI);
    Form->Show();
    // Padding is in device pixels, so it is set after scaling, and the rectangles are then
    // recomputed to take it in.
    for (TTextHost *T : Hosts) {
        T->Padding = T->GetDPIpix(3);
        T->Data->RecalcRects(false);
    }
    // Only one control can hold the focus, so the other samples, including the one with a
    // selection, are drawn unfocused.
    Hosts.front()->SetFocus();
    Hosts.front()->Data->UpdateCaret(false, true);
    // The scroll bar sample shows the middle of its text.
    Hosts[5]->Data->SetOffsetXY(Hosts[5]->GetDPIpix(40), Hosts[5]->Data->LineSY());
    return Grab(Form.get());
}

TEST(TextEngineGallery, EveryVariantAt96And144DPI)
{
    // Starts from a new core, so that earlier tests leave nothing behind in the pictures.
    FreshCore();
    {
        const QImage A = Section(96), B = Section(144);
        ASSERT_TRUE(WriteGallery(A, B, QStringLiteral("textengine.png")));
        // Full scaling would give 1.5 times the width; 1.4 leaves room for rounding but fails if
        // the second picture was not scaled.
        EXPECT_GT(B.width(), A.width() * 14 / 10);
    }
    FreeZpCore();
}

} // namespace TextEngineGalleryHelpers
