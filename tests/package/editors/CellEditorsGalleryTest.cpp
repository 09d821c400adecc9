// The gallery of the grid's cell editors, written to <build>/editors_cells.png at 96 and 144 DPI
// for the eye: each editor shown over its cell of a small painted grid (text and number editors,
// the catalog combo, the button editor also with its button held, date-time, date and time
// editors, the memo editor), then the catalog list and the calendar dropped down (with and
// without the time field) and the pop-up memo in its tool window.
#include "EditorsTestSupport.h"

#include "package/editors/CCombo_ComboBox.h"
#include "package/editors/CoolCalendar.h"
#include "package/editors/CoolMemoEd.h"
#include "package/editors/CoolToolWindow.h"
#include "package/editors/IE_Btn.h"
#include "package/editors/IE_DateTimeNC.h"
#include "package/editors/IE_MemoNC.h"
#include "package/editors/IE_Standart.h"
#include "package/editors/IE_StandartNC.h"
#include "package/grid/CoolCatalog.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpImageList.h"
#include "platform/DateUtils.h"
#include "platform/Messages.h"
#include "platform/SysUtils.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace CellEditorsGalleryHelpers {

// A few painted grid cells around the edited one, as the grid shows them: a title row, a row
// above and the edited row; the first column holds the row marks.
class TCellGridDouble : public TZpWinControlWithCanvas
{
public:
    TCellGridDouble(TComponent *AOwner, int Scale96, QStringList Titles, QStringList Above, QStringList Edited,
        int EditedRowHeight)
        : TZpWinControlWithCanvas(AOwner), FS(Scale96), FTitles(std::move(Titles)), FAbove(std::move(Above)),
          FEdited(std::move(Edited)), FEditedH(EditedRowHeight)
    {
    }
    // Column widths in 96-DPI pixels (the first is the row marks').
    std::vector<int> Widths;

    int S(int V) const { return MulDiv(V, FS, 96); }
    int RowH() const { return S(21); }
    TRect CellRect(int Col) const
    {
        int X = 0;
        for (int I = 0; I < Col; ++I)
            X += S(Widths[size_t(I)]);
        return TRect(X, 2 * RowH(), X + S(Widths[size_t(Col)]), 2 * RowH() + FEditedH);
    }
    int GridWidth() const { return CellRect(int(Widths.size()) - 1).Right + 1; }
    int GridHeight() const { return 2 * RowH() + FEditedH + 1; }

protected:
    void Paint() override
    {
        TCanvas *C = Canvas();
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(clWhite);
        C->FillRect(ClientRect());
        GetZpCore()->GetDPIInfoForDPI(FS)->SetFontToCoreFont(C->Font());
        int X = 0;
        for (size_t I = 0; I < Widths.size(); ++I) {
            const int W = S(Widths[I]);
            auto Cell = [&](int Top, int H, const QString &Text, TColor Face, bool Bold) {
                const TRect R(X, Top, X + W, Top + H);
                C->Brush()->SetStyle(bsSolid);
                C->Brush()->SetColor(Face);
                C->FillRect(R);
                C->Pen()->SetColor(TColor(0xD8D8D8));
                C->MoveTo(R.Right, R.Top);
                C->LineTo(R.Right, R.Bottom);
                C->LineTo(R.Left - 1, R.Bottom);
                C->Brush()->SetStyle(bsClear);
                C->Font()->SetStyle(Bold ? TFontStyles{fsBold} : TFontStyles{});
                C->Font()->SetColor(TColor(0x303030));
                TRect T(R.Left + S(4), R.Top, R.Right - S(2), R.Top + RowH());
                DrawText(C, Text, -1, T, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
            };
            Cell(0, RowH(), FTitles.value(int(I)), TColor(0xEEEEEE), true);
            Cell(RowH(), RowH(), FAbove.value(int(I)), clWhite, false);
            Cell(2 * RowH(), FEditedH, FEdited.value(int(I)), I == 0 ? TColor(0xF6E7D9) : TColor(0xFFF3E6), false);
            X += W;
        }
    }

private:
    int FS;
    QStringList FTitles, FAbove, FEdited;
    int FEditedH;
};

struct TCaption
{
    int X, Y;
    QString Text;
    bool Bold;
};

class TCellEditorsGallery
{
public:
    explicit TCellEditorsGallery(int DPI) : FDPI(DPI), FForm(BaseTest::ShownForm(S(800), S(372), DPI))
    {
        EditorsTest::LoadGalleryIcons(DPI);
        Catalog.FastAdd(QStringLiteral("Brno"), QStringLiteral("1"), 20);
        Catalog.FastAdd(QStringLiteral("Olomouc"), QStringLiteral("2"), 21);
        Catalog.FastAdd(QStringLiteral("Praha"), QStringLiteral("3"), 22);
        Catalog.FastAdd(QStringLiteral("Zlín"), QStringLiteral("4"), -1);
        Catalog.FastAdd(QStringLiteral("České Budějovice"), QStringLiteral("5"), 336);
    }
    ~TCellEditorsGallery()
    {
        for (IEditor *E : FEditors)
            E->Free();
    }

    int S(int V) const { return MulDiv(V, FDPI, 96); }
    QImage Render();

    TCatalog Catalog;

private:
    // A grid of three columns at (X, Y) under a caption; the editor over the middle cell of the
    // edited row. The editor is shown as the grid shows it.
    template <class T>
    T *OverCell(int X, int Y, const QString &Caption, const QStringList &Titles, const QStringList &Above,
        TZpFieldType Type, const Variant &Value, int EditedH = 21, TCatalog *Cat = nullptr)
    {
        auto *G = new TCellGridDouble(FForm.get(), FDPI, Titles, Above,
            {QStringLiteral("▸"), QString(), QStringLiteral("…")}, S(EditedH));
        G->Widths = {18, 168, 52};
        G->SetParent(FForm.get());
        G->SetBounds(S(X), S(Y), G->GridWidth(), G->GridHeight());
        FCaptions.push_back({S(X), S(Y) - S(15), Caption, false});
        auto *E = new T(FForm.get());
        FEditors.push_back(E);
        const TRect R = G->CellRect(1);
        E->EditorSetParent(G);
        E->SetActualFieldType(Type);
        E->SetField(Value);
        E->SetCatalog(Cat);
        E->EditorSetFont();
        E->SetSize(TEdSize{R.Left, R.Top, R.Width(), R.Height()});
        E->EditorShow(false, false);
        return E;
    }
    void Section(int Y, const QString &Title) { FCaptions.push_back({S(16), S(Y), Title, true}); }
    QImage WithCaptions(const QImage &Shot) const;

    int FDPI;
    std::unique_ptr<BaseTest::TTestZpForm> FForm;
    std::vector<TCaption> FCaptions;
    std::vector<IEditor *> FEditors;
};

QImage TCellEditorsGallery::WithCaptions(const QImage &Shot) const
{
    QImage Out = Shot;
    QPainter P(&Out);
    QFont F(QStringLiteral("DejaVu Sans"));
    F.setPixelSize(S(11));
    P.setPen(QColor(0x40, 0x40, 0x40));
    for (const TCaption &C : FCaptions) {
        F.setBold(C.Bold);
        P.setFont(F);
        P.drawText(C.X, C.Y + S(11), C.Text);
    }
    return Out;
}

QImage TCellEditorsGallery::Render()
{
    const QStringList People = {QString(), QStringLiteral("Jméno"), QStringLiteral("Obor")};
    const QStringList Above = {QString(), QStringLiteral("Nováková Jana"), QStringLiteral("INF")};
    Section(4, QStringLiteral("Text and number editors, catalog combo"));
    auto *Text = OverCell<TCIEStandartNC>(16, 40, QStringLiteral("text, focused"), People, Above, ftString,
        Variant(QStringLiteral("Dvořák Petr")));
    auto *Number = OverCell<TCIEStandartNC>(276, 40, QStringLiteral("ftFloat after \"12.\""),
        {QString(), QStringLiteral("Částka"), QStringLiteral("Měna")}, {QString(), QStringLiteral("1 250.50"), QStringLiteral("CZK")},
        ftFloat, Variant(QStringLiteral("12")));
    auto *Combo = OverCell<TCIEStandart>(536, 40, QStringLiteral("catalog combo, closed"),
        {QString(), QStringLiteral("Obec"), QStringLiteral("Kraj")}, {QString(), QStringLiteral("Olomouc"), QStringLiteral("OL")},
        ftString, Variant(QStringLiteral("Praha")), 21, &Catalog);

    Section(124, QStringLiteral("Button and date-time editors"));
    OverCell<TCIEBtnEditNC>(16, 160, QStringLiteral("button editor"), {QString(), QStringLiteral("Vedoucí"), QStringLiteral("Ústav")},
        {QString(), QStringLiteral("Černá Marie"), QStringLiteral("KMA")}, ftString, Variant(QStringLiteral("Šťastný Ondřej")));
    auto *Held = OverCell<TCIEBtnEditNC>(276, 160, QStringLiteral("button editor, button held"),
        {QString(), QStringLiteral("Vedoucí"), QStringLiteral("Ústav")}, {QString(), QStringLiteral("Černá Marie"), QStringLiteral("KMA")},
        ftString, Variant(QStringLiteral("Král Tomáš")));
    const QStringList Dates = {QString(), QStringLiteral("Termín"), QStringLiteral("Místnost")};
    const Variant At = VarFromDateTime(EncodeDateTime(2024, 1, 17, 9, 15, 0, 0));
    auto *DateTime = OverCell<TCIEDateTimeNC>(536, 160, QStringLiteral("date and time"), Dates,
        {QString(), QStringLiteral("16.01.2024 13:00:00"), QStringLiteral("A-204")}, ftDateTime, At);

    Section(244, QStringLiteral("Date, time and memo editors"));
    auto *Date = OverCell<TCIEDateTimeNC>(16, 280, QStringLiteral("date only"), Dates,
        {QString(), QStringLiteral("16.01.2024"), QStringLiteral("A-204")}, ftDate, At);
    OverCell<TCIEDateTimeNC>(276, 280, QStringLiteral("time only: no button"), Dates,
        {QString(), QStringLiteral("13:00:00"), QStringLiteral("A-204")}, ftTime, At);
    OverCell<TCIEMemoNC>(536, 280, QStringLiteral("memo editor, green frame"), {QString(), QStringLiteral("Poznámka"), QString()},
        {QString(), QStringLiteral("Bez připomínek"), QString()}, ftMemo,
        Variant(QStringLiteral("Zkouška přesunuta\r\nna pátek 19. ledna")), 40);

    // The states that need the mouse or the focus, then the pictures.
    const TRect Btn = Held->ButtonRect();
    EditorsTest::SendMouse(Held, QEvent::MouseButtonPress, QPoint((Btn.Left + Btn.Right) / 2, (Btn.Top + Btn.Bottom) / 2));
    Number->SetFocus();
    Number->SetSelStart(int(Number->Text().size()));
    EditorsTest::TypeText(Number, QStringLiteral("."));
    Text->SetFocus();
    Text->SelectAll();
    const QImage Face = WithCaptions(BaseTest::Grab(FForm.get()));
    EditorsTest::SendMouse(Held, QEvent::MouseButtonRelease, QPoint(0, 0));

    // The catalog list dropped down, an item under the keyboard.
    Combo->EditorShow(true, false);
    const QImage List = Combo->ListBox() ? BaseTest::Grab(Combo->ListBox()) : QImage();
    Combo->EditorHide();
    // The calendar of a date-time cell (a time field) and of a date cell.
    DateTime->SetDropDownWidth(S(176));
    DateTime->SetDropDownHeight(S(176));
    DateTime->EditX()->SetFocus();
    DateTime->ShowDropDownPanel();
    const QImage Cal = DateTime->CalendarPanel() ? BaseTest::Grab(DateTime->CalendarPanel()) : QImage();
    DateTime->HideDropDownPanel(false);
    Date->SetDropDownWidth(S(176));
    Date->SetDropDownHeight(S(176));
    Date->EditX()->SetFocus();
    Date->ShowDropDownPanel();
    const QImage DateCal = Date->CalendarPanel() ? BaseTest::Grab(Date->CalendarPanel()) : QImage();
    Date->HideDropDownPanel(false);

    // The pop-up memo in its tool window, its OK button hot.
    auto Tool = std::make_unique<TCoolToolWindow>(nullptr);
    Tool->SetCaption(QStringLiteral("Poznámka"));
    auto *Memo = new TCoolMemoEd(Tool.get(), false);
    Memo->SetParent(Tool.get());
    Memo->SetDoParentResize(true);
    Memo->SetBounds(0, Tool->TitleHeight(), 260, 150);
    Memo->Memo()->SetText(QStringLiteral("Zkouška přesunuta\r\nna pátek 19. ledna,\r\nmístnost A-204."));
    Memo->BtnOK()->SetHotFontColor(clNavy);
    // The tool window is no package form: its controls draw from the core's own entry.
    EditorsTest::LoadGalleryIcons(GetZpCore()->GetDPIInfo(Memo));
    Tool->Show();
    Memo->BtnOK()->Perform(CM_MOUSEENTER);
    const QImage Pop = BaseTest::Grab(Tool.get());
    Tool->Hide();

    // The cells above, the drop-downs and the pop-up below them.
    return BaseTest::Stacked(BaseTest::SideBySide({Face}), BaseTest::SideBySide({List, Cal, DateCal, Pop}));
}

TEST(CellEditorsGallery, WritesTheCellEditorsGallery)
{
    BaseTest::FreshCore();
    const TFormatSettingsOverride Czech{TFormatSettings::Czech()};
    const TNowOverride Now{EncodeDateTime(2024, 1, 17, 9, 15, 0, 0)};
    QImage A, B;
    {
        TCellEditorsGallery G(96);
        A = G.Render();
    }
    {
        TCellEditorsGallery G(144);
        B = G.Render();
    }
    EXPECT_TRUE(BaseTest::WriteGallery(A, B, QStringLiteral("editors_cells.png")));
    FreeZpCore();
}

} // namespace CellEditorsGalleryHelpers
