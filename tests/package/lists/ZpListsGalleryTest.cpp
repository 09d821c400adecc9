#include "ListsTestSupport.h"

#include "package/lists/ZpCheckListBox.h"

#include <QPainter>

namespace {

const char *const Fruits[] = {"Jablko", "Hruška", "Švestka", "Meruňka", "Třešeň", "Višeň", "Broskev", "Malina",
    "Ostružina", "Rybíz", "Angrešt", "Borůvka"};

template <class T>
T *Place(BaseTest::TTestZpForm *F, int DPI, int X, int Y, int W, int H, const QString &Caption, int Rows)
{
    auto S = [DPI](int V) { return MulDiv(V, DPI, 96); };
    auto *L = new T(F);
    L->SetParent(F);
    L->SetLabelPosition(lpTop);
    L->SetCaption(Caption);
    L->LabelInfo()->SetHeight(S(18));
    L->SetBounds(S(X), S(Y), S(W), S(H));
    for (int i = 0; i < Rows; ++i)
        L->Items()->Add(QString::fromUtf8(Fruits[i % 12]));
    return L;
}

QImage RenderGallery(int DPI)
{
    auto S = [DPI](int V) { return MulDiv(V, DPI, 96); };
    auto Form = BaseTest::ShownForm(S(820), S(400), DPI);
    BaseTest::TTestZpForm *F = Form.get();
    std::vector<std::pair<TControl *, std::function<void()>>> Shots;

    auto *Single = Place<TZpListBox>(F, DPI, 10, 10, 150, 170, QStringLiteral("Výběr (focus)"), 12);
    Single->SetItemIndex(2);
    Shots.push_back({Single, [=] { Single->SetFocus(); }});

    auto *Multi = Place<TZpListBox>(F, DPI, 170, 10, 150, 170, QStringLiteral("Vícenásobný výběr"), 12);
    Multi->SetMultiSelect(true);
    for (int i : {1, 2, 5})
        Multi->SetSelected(i, true);
    Shots.push_back({Multi, [] { BaseTest::DropFocus(); }});

    auto *Cols = Place<TZpListBox>(F, DPI, 330, 10, 230, 170, QStringLiteral("Sloupce"), 12);
    Cols->SetColumns(2);
    Cols->SetItemIndex(8);
    Shots.push_back({Cols, [] { BaseTest::DropFocus(); }});

    auto *Off = Place<TZpListBox>(F, DPI, 570, 10, 150, 170, QStringLiteral("Zakázaný"), 6);
    Off->SetItemIndex(1);
    Off->SetEnabled(false);
    Shots.push_back({Off, [] { BaseTest::DropFocus(); }});

    auto *Checks = Place<TZpCheckListBox>(F, DPI, 10, 200, 200, 180, QStringLiteral("Stavy zaškrtnutí"), 9);
    Checks->Items()->SetStrings(0, QStringLiteral("Skupina"));
    Checks->SetHeader(0, true);
    Checks->SetText(QStringLiteral("01X10X0"));
    Checks->SetItemEnabled(5, false);
    Checks->SetItemEnabled(6, false);
    Checks->SetItemIndex(2);
    Shots.push_back({Checks, [=] { Checks->SetFocus(); }});

    auto *ReadOnly = Place<TZpCheckListBox>(F, DPI, 220, 200, 200, 180, QStringLiteral("Jen pro čtení"), 6);
    ReadOnly->SetText(QStringLiteral("1X01"));
    ReadOnly->SetItemIndex(1);
    ReadOnly->SetReadOnly(true);
    Shots.push_back({ReadOnly, [] { BaseTest::DropFocus(); }});

    auto *Header = Place<TZpCheckListBox>(F, DPI, 430, 200, 200, 180, QStringLiteral("Záhlaví vybrané"), 6);
    Header->Items()->SetStrings(0, QStringLiteral("Export CSV"));
    Header->Items()->SetStrings(3, QStringLiteral("Export Excel"));
    Header->SetHeader(0, true);
    Header->SetHeader(3, true);
    Header->SetText(QStringLiteral("010011"));
    Header->SetItemIndex(3);
    Shots.push_back({Header, [] { BaseTest::DropFocus(); }});

    QImage Img = BaseTest::Grab(F);
    for (auto &[C, Setup] : Shots) {
        Setup();
        C->Repaint();
        const QImage Part = BaseTest::Grab(C);
        QPainter P(&Img);
        P.drawImage(C->mapTo(F, QPoint(0, 0)), Part);
    }
    return Img;
}

TEST(ListsGallery, WritesTheListsGallery)
{
    BaseTest::FreshCore();
    const QImage A = RenderGallery(96);
    const QImage B = RenderGallery(144);
    EXPECT_TRUE(BaseTest::WriteGallery(A, B, "lists.png"));
    FreeZpCore();
}

} // namespace
