// The gallery of the labeled controls: labeled edits with their label on each side and in every
// state, and the package hint window with a title, icons and markup, at 96 and 144 DPI, written
// to <build>/labeled.png for the eye.
#include "LabeledEditTestSupport.h"

#include "package/richtext/HxHTMLText.h"
#include "package/visual/ZpHint.h"
#include "package/visual/ZpImageList.h"
#include "VisualTestCore.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QPainter>
#include <QPainterPath>

#include <functional>
#include <vector>

using namespace LabeledTest;

namespace ZpLabeledGalleryHelpers {


// Draws one picture for each DPI and writes the pair to a single gallery image. LabeledSection
// lays the edits out in 96 DPI units, scales the form, shows it and grabs it, then pastes the hint
// windows rendered by HintImages below. StateVariants supplies the table of states, while
// IconStrip and LoadRipple paint the images the rich text needs. The core and the hint window are
// shared by the whole process, so the test sets them up before the first section and takes them
// down after the last.
struct TEditVariant
{
    const char *Name;
    const char *Caption;
    const char *Value;
    std::function<void(TTestEdit *)> Setup;
};

// Small flat icons: information, warning, done, calendar, person.
QImage IconStrip(int Size)
{
    // Colours and marks are matched by index, and the same index picks the icon in the hints:
    // idx:3 is the calendar, idx:1 the warning.
    const QColor Colors[] = {QColor(0x00, 0x78, 0xD7), QColor(0xF2, 0x9D, 0x00), QColor(0x2E, 0x9E, 0x44),
        QColor(0x8A, 0x4F, 0xC8), QColor(0x5A, 0x6A, 0x7A)};
    const char *Marks[] = {"i", "!", "\u2713", "31", "\u263A"};
    QImage Img(Size * 5, Size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so it is cleared to transparent before anything is
    // drawn.
    Img.fill(0);
    QPainter P(&Img);
    P.setRenderHint(QPainter::Antialiasing);
    QFont F(QStringLiteral("DejaVu Sans"));
    F.setBold(true);
    for (int i = 0; i < 5; ++i) {
        // One pixel is left free on each side, so that the smoothed edges do not reach into the
        // neighbouring cell.
        const QRectF R(i * Size + 1, 1, Size - 2, Size - 2);
        P.setPen(Qt::NoPen);
        P.setBrush(Colors[i]);
        if (i == 3)
            P.drawRoundedRect(R, Size / 6.0, Size / 6.0);
        else
            P.drawEllipse(R);
        // The calendar's two digits need a smaller font than the single marks: at size 16 they get
        // 7 pixels, the others 9. Very small icons stop at 6.
        F.setPixelSize(std::max(6, int(Size * (i == 3 ? 0.45 : 0.62))));
        P.setFont(F);
        P.setPen(Qt::white);
        P.drawText(R, Qt::AlignCenter, QString::fromUtf8(Marks[i]));
    }
    // The painter has to let go of the image before it is returned.
    P.end();
    return Img;
}

// The wavy underline of invalid labels, in the cell of the core's small list that the rich
// text draws it from (the real strips come from the host).
void LoadRipple(TZpDPIInfo *Entry)
{
    TZpImageList *List = Entry->GetCoreZpImageList(ilt16, false);
    const int S = List->Width();
    // Rounds so that the cell itself still fits: index 31 needs one row of 32, index 32 already
    // two.
    const int Columns = 32, Rows = (cICOHTMLRipple + Columns) / Columns;
    QImage Strip(S * Columns, S * Rows, QImage::Format_ARGB32_Premultiplied);
    Strip.fill(0);
    QPainter P(&Strip);
    P.setRenderHint(QPainter::Antialiasing);
    // The remainder gives the column and the quotient the row, so index 33 would be the second
    // cell of the second row.
    const int X = cICOHTMLRipple % Columns * S, Y = cICOHTMLRipple / Columns * S;
    QPainterPath Wave;
    // The amplitude does not fall below one pixel, or the wave would flatten into a line on small
    // cells. The step is a quarter of the cell, so four arcs span it.
    const double Amp = std::max(1.0, S / 12.0), Step = S / 4.0;
    Wave.moveTo(X, Y + 1 + Amp);
    // Even arcs bend above the middle line, odd ones below it. The wave leaves the cell at the
    // height and slope at which it entered, so repeated cells join without a break.
    for (int k = 0; k < 4; ++k)
        Wave.quadTo(X + k * Step + Step / 2, Y + 1 + (k % 2 ? 2 * Amp : 0), X + (k + 1) * Step, Y + 1 + Amp);
    P.setPen(QPen(QColor(0xE0, 0x20, 0x20), std::max(1.0, S / 14.0)));
    P.drawPath(Wave);
    P.end();
    // Loaded only after the painter has ended; every cell but this one is transparent.
    List->LoadFromImage(Strip);
}

// LabeledSection finds "focused" and "hot label" by these names and uses the edits without a null
// check, so both rows have to stay and keep their names. Their Setup is empty because focus and
// hover are applied only once the form is shown.
const std::vector<TEditVariant> &StateVariants()
{
    static const std::vector<TEditVariant> Variants = {
        {"normal", "Jméno", "Jana", [](TTestEdit *) {}},
        {"focused", "Příjmení", "Nováková", [](TTestEdit *) {}},
        {"changed", "Obec", "Brno",
            [](TTestEdit *E) {
                // The entry value differs from the shown "Brno", which makes the edit changed.
                // This works only because Setup runs after SetValueToEnter.
                E->SetTextEnter(QStringLiteral("Olomouc"));
            }},
        {"read-only", "Osobní číslo", "123456", [](TTestEdit *E) { E->SetReadOnly(true); }},
        {"disabled", "Studijní obor", "Informatika", [](TTestEdit *E) { E->SetEnabled(false); }},
        {"invalid (max. 5)", "PSČ", "602 00 Brno", [](TTestEdit *E) { E->SetMaxLength(5); }},
        {"required, empty", "E-mail", "", [](TTestEdit *E) { E->SetRequiredValue(true); }},
        {"checking", "Datum narození", "12. 3. 1998", [](TTestEdit *E) { E->SetCheckingValue(true); }},
        {"hot label", "Telefon", "+420 541 000 000", [](TTestEdit *) {}},
        {"link in the label", "Kód <a href=\"app:ciselnik\">číselník</a>", "BI-PA1",
            [](TTestEdit *E) { E->LabelInfo()->SetHTMLEnabled(true); }},
        {"accelerator", "&Titul", "Ing.", [](TTestEdit *) {}},
        {"no label", "", "bez popisku", [](TTestEdit *E) { E->SetLabelVisible(false); }},
    };
    return Variants;
}

// The hint windows of one DPI, each grabbed with its frame.
std::vector<QImage> HintImages(int DPI, TZpImageList *Icons, TWinControl *Parent)
{
    std::vector<QImage> Out;
    // Each window lives just for one call: it is created without an owner, measured, grabbed and
    // deleted, and only the image is kept.
    auto Show = [&](const QString &Hint) {
        auto *W = new TZpHintWindow(nullptr);
        W->SetColor(TColor(0xE1FFFF));
        QCursor::setPos(QPoint(700, 580)); // away from every control: the DPI notice finds no hint
        // The notice is sent by hand to put the window at the wanted DPI; it has to come before
        // CalcHintRect, which measures the text.
        W->Perform(WM_DPICHANGED, MAKELPARAM(DPI, DPI), 0);
        const TRect R = W->CalcHintRect(800, Hint, nullptr);
        W->SetBounds(0, 0, R.Width(), R.Height() + W->GetDPIpix(4));
        // The size is given to the widget directly as well, since grab renders the widget at its
        // own size.
        W->QWidget::setGeometry(0, 0, R.Width(), R.Height() + W->GetDPIpix(4));
        Out.push_back(W->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
        delete W;
    };
    // A labeled control's rich hint with icons and its value below it.
    auto *E = new TTestEdit(Parent);
    E->SetParent(Parent);
    // Gives the idx: sources in the hint below their icons; the list is only lent and stays the
    // caller's.
    E->SetImageListForControl(Icons);
    E->SetText(QStringLiteral("12. 3. 1998"));
    E->SetHint(QStringLiteral("<img src=\"idx:3\"> <b>Datum narození</b><br>Ve tvaru <i>den. měsíc. rok</i>, "
                              "<font color=\"#C00000\">povinné</font> <img src=\"idx:1\">"));
    // The window is handed nothing but this string. The identity in it is the only link back to
    // the edit, so the edit has to exist while the hint is drawn.
    Show(E->GetComponentHint());
    // A grid's hint in title mode.
    struct TGrid : TZpWinControlWithCanvas, IZpGridHintSource
    {
        explicit TGrid(TComponent *O) : TZpWinControlWithCanvas(O) {}
        THintDrwType ZpGridHintDrwType() override { return Type; }
        TZpImageList *ZpGridHintImageList1() override { return List; }
        TZpImageList *ZpGridHintImageList2() override { return List; }
        // Starts in title mode, where the first line of the hint is the title; the second picture
        // switches the same grid to markup.
        THintDrwType Type = drw_textwtitle;
        TZpImageList *List = nullptr;
    };
    auto *G = new TGrid(Parent);
    G->SetParent(Parent);
    G->List = Icons;
    G->SetHint(QStringLiteral("Zkouška z matematiky\r\nTermín 14. 1. 2027 v 9:00, učebna A1; přihlášeno 42 studentů."));
    Show(G->GetComponentHint());
    // The kind is changed before the new hint is set and read, so the tags are taken as markup and
    // not as a title and text.
    G->Type = drw_html;
    G->SetHint(QStringLiteral("<img src=\"idx:0\"> Stav: <b>zapsáno</b> <img src=\"idx:2\"><br><small>Změněno 3. 2. 2027</small>"));
    Show(G->GetComponentHint());
    // A long plain hint wraps at 80 average characters.
    Show(QStringLiteral("Dlouhá nápověda bez formátování se zalomí po zhruba osmdesáti průměrných znacích, "
                        "aby zůstala čitelná i na širokém monitoru a nepřekryla půl obrazovky."));
    return Out;
}

QImage LabeledSection(int DPI)
{
    // All in 96 DPI pixels. Twelve variants in three columns give (12 + 2) / 3 = 4 rows, so the
    // states start at 30 + 128 + 36 = 194, the hints at 194 + 224 + 34 = 452, and the form is 958
    // x 462.
    const int Pad = 14, ColW = 310, RowH = 56;
    const int PosTop = 30, StatesTop = PosTop + 2 * 64 + 36;
    const int StateCols = 3, StateRows = int(StateVariants().size() + StateCols - 1) / StateCols;
    const int HintsTop = StatesTop + StateRows * RowH + 34;
    const int W = Pad * 2 + StateCols * ColW, H = HintsTop + 10;

    std::unique_ptr<TTestZpForm> Scaled(NewForm<TTestZpForm>(DPI));
    Scaled->SetBounds(0, 0, W, H);
    Scaled->SetColor(VisualTest::cGallerySurface);
    // Loaded into the entry of the DPI being drawn, before any control is painted.
    LoadRipple(GetZpCore()->GetDPIInfoForDPI(DPI));

    Header(Scaled.get(), Pad, 6, W - 2 * Pad, QStringLiteral("Label positions"), true);
    struct TPos
    {
        const char *Name;
        TLabelPosition Position;
    } Positions[] = {{"left", lpLeft}, {"right", lpRight}, {"top", lpTop}, {"down", lpDown}};
    std::vector<TTestEdit *> Edits;
    for (int i = 0; i < 4; ++i) {
        // Two columns, 465 apart: positions 0 and 1 share the first row, 2 and 3 the second.
        const int X = Pad + (i % 2) * (ColW + ColW / 2), Y = PosTop + (i / 2) * 64;
        Header(Scaled.get(), X, Y, 260, QString::fromLatin1(Positions[i].Name), false);
        auto *E = new TTestEdit(Scaled.get());
        E->SetParent(Scaled.get());
        // A label at the side shares the 21 pixels of the editing part; one above or below needs
        // its own 16 on top of them, hence 37.
        const bool Side = Positions[i].Position == lpLeft || Positions[i].Position == lpRight;
        // Designed at 96 DPI (the automatic height is a plain 21 pixels, so the form scales these).
        E->SetBounds(X, Y + 20, 330, Side ? 21 : 37);
        E->LabelInfo()->SetWidth(110);
        E->SetCaption(QStringLiteral("Název předmětu"));
        E->SetText(QStringLiteral("Programování a algoritmizace"));
        E->SetValueToEnter();
        E->SetLabelPosition(Positions[i].Position);
        Edits.push_back(E);
    }

    Header(Scaled.get(), Pad, StatesTop - 24, W - 2 * Pad, QStringLiteral("States"), true);
    TTestEdit *Focused = nullptr, *Hot = nullptr;
    int I = 0;
    for (const TEditVariant &V : StateVariants()) {
        const int X = Pad + (I % StateCols) * ColW, Y = StatesTop + (I / StateCols) * RowH;
        Header(Scaled.get(), X, Y, ColW - 10, QString::fromLatin1(V.Name), false);
        auto *E = new TTestEdit(Scaled.get());
        E->SetParent(Scaled.get());
        E->SetBounds(X, Y + 20, ColW - 16, 21);
        E->LabelInfo()->SetWidth(112);
        E->SetCaption(QString::fromUtf8(V.Caption));
        E->SetText(QString::fromUtf8(V.Value));
        E->SetValueToEnter();
        // Runs last, so that a variant can override the caption, value and entry value set above.
        V.Setup(E);
        if (QString::fromLatin1(V.Name) == QLatin1String("focused"))
            Focused = E;
        if (QString::fromLatin1(V.Name) == QLatin1String("hot label"))
            Hot = E;
        Edits.push_back(E);
        ++I;
    }
    Header(Scaled.get(), Pad, HintsTop - 24, W - 2 * Pad, QStringLiteral("Hint window: markup with icons and the value, a grid's title line, a grid's markup, a long plain hint"), true);

    // At 96 the layout already has its final size.
    if (DPI != 96)
        Scaled->ScaleForPPI(DPI);
    Scaled->Show();
    // Done after scaling and showing, so that every edit has its handle and its font for this DPI
    // and is painted afresh for the grab.
    for (TTestEdit *E : Edits) {
        E->HandleNeeded();
        E->GetControlFont();
        E->Invalidate();
    }
    Focused->SetFocus();
    Scaled->SetFocusedControl(Focused);
    // Called directly as well, so the focused look does not depend on the window system really
    // giving the form the focus.
    Focused->DoSetFocus();
    // The mouse rests on the hot label.
    QCursor::setPos(Hot->mapToGlobal(QPoint(Hot->GetDPIpix(20), Hot->Height() / 2)));
    // The hover is likewise switched on by hand. It has to last until the form is grabbed and is
    // taken back right after.
    Hot->DoMouseEnter();
    QImage Controls = Grab(Scaled.get());
    Hot->DoMouseLeave();

    // The hint windows below the controls.
    const TZpDPIInfo *Entry = GetZpCore()->GetDPIInfoForDPI(DPI);
    // The icon size follows the DPI, 16 at 96 and 24 at 144, and the strip is drawn at that size
    // instead of being stretched.
    TZpImageList Icons(Entry->GetDPIpix(16), Entry->GetDPIpix(16));
    Icons.LoadFromImage(IconStrip(Entry->GetDPIpix(16)));
    const std::vector<QImage> Hints = HintImages(DPI, &Icons, Scaled.get());
    // The hints stand in one row: their widths and gaps add up, while only the tallest decides the
    // height.
    int HintsH = 0, HintsW = Entry->GetDPIpix(Pad);
    for (const QImage &H1 : Hints) {
        HintsH = std::max(HintsH, H1.height());
        HintsW += H1.width() + Entry->GetDPIpix(16);
    }
    // Wide enough for the controls or the row of hints, whichever is wider; the fill shows
    // wherever neither covers it.
    QImage Out(std::max(Controls.width(), HintsW), Controls.height() + HintsH + Entry->GetDPIpix(16),
        QImage::Format_ARGB32_Premultiplied);
    Out.fill(QColor(0xF3, 0xF3, 0xF3));
    QPainter P(&Out);
    P.drawImage(0, 0, Controls);
    // Advances by the same padding and gaps that were added up in HintsW, so the last hint still
    // fits.
    int X = Entry->GetDPIpix(Pad);
    for (const QImage &H1 : Hints) {
        P.drawImage(X, Controls.height(), H1);
        X += H1.width() + Entry->GetDPIpix(16);
    }
    P.end();
    return Out;
}

TEST(LabeledGallery, LabelPositionsStatesAndHintWindowsAt96And144DPI)
{
    FreshCore();
    // Needed before any hint is read: only with the window installed do the parts carry the
    // identity and is a rich hint joined with its value as markup.
    InitializeZpHint();
    {
        const QImage A = LabeledSection(96), B = LabeledSection(144);
        ASSERT_TRUE(WriteGallery(A, B, QStringLiteral("labeled.png")));
        // 144 DPI is 1.5 times 96; the bound of 1.4 leaves room for rounding and for hints that do
        // not grow exactly in step. For a 958 wide form it asks for more than 1341.
        EXPECT_GT(B.width(), A.width() * 14 / 10);
    }
    // Taken down in the reverse order of setting up, the hint window before the core.
    RestoreOriginalHint();
    FreeZpCore();
}

} // namespace ZpLabeledGalleryHelpers
