// The gallery of the translation, written to <build>/language.png: one program form with its menu
// bar, a context menu opened beside it, tabs, a tree and labelled edits, in Czech as designed and
// in English as the program's table translates it, side by side, at 96 and 144 DPI. The icons are
// the program's own strips (the build's <build>/icons).
#include "LngTestSupport.h"

#include "package/visual/MenuTestSupport.h"
#include "program/startup/GalleryTestSupport.h"

#include "package/controls/ZpEdit.h"
#include "package/controls/ZpLabel.h"
#include "package/lists/ZpTreeView.h"
#include "package/tabs/ZpCoolTabs.h"
#include "package/visual/ZpMenu.h"
#include "platform/Menus.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QPainter>

namespace lngtest {
namespace LanguageGalleryHelpers {

// One row of the translation. Komponenta and Path together are the key, and the same rows serve
// twice: CzechOf takes the designed texts of the form from them, and LanguageShot feeds them to
// the table as sentences. The Czech on screen and the source in the table thus come from one place
// and cannot drift apart.
struct TGalleryText
{
    const char *Komponenta, *Path, *Czech, *English;
};

// What the program's table holds for the form: the translators' English of its texts.
const TGalleryText cGalleryTexts[] = {
    {"mmHlavni", "Items[mnuSoubor].Caption", "Soubor", "File"},
    {"mmHlavni", "Items[mnuUpravy].Caption", "Úpravy", "Edit"},
    {"mmHlavni", "Items[mnuNapoveda].Caption", "Nápověda", "Help"},
    {"pmTabulka", "Items[mnuKopirovat].Caption", "Kopírovat řádek", "Copy row"},
    {"pmTabulka", "Items[mnuVlozit].Caption", "Vložit", "Paste"},
    {"pmTabulka", "Items[mnuTisk].Caption", "Tisk přehledu", "Print overview"},
    {"pmTabulka", "Items[mnuZpet].Caption", "Vrátit původní hodnotu", "Restore the original value"},
    {"tsZalozky", "Tabs[0](Tab0).Caption", "Osobní údaje", "Personal data"},
    {"tsZalozky", "Tabs[1](Tab1).Caption", "Studium", "Studies"},
    {"tsZalozky", "Tabs[2](Tab2).Caption", "Poznámky", "Notes"},
    {"tvPracoviste", "Caption", "Pracoviště", "Departments"},
    {"tvPracoviste", "Items[0].Text", "Fakulty", "Faculties"},
    {"tvPracoviste", "Items[1].Text", "Přírodovědecká fakulta", "Faculty of Science"},
    {"tvPracoviste", "Items[2].Text", "Filozofická fakulta", "Faculty of Arts"},
    {"tvPracoviste", "Items[3].Text", "Lékařská fakulta", "Faculty of Medicine"},
    {"tvPracoviste", "Items[4].Text", "Ústavy", "Institutes"},
    {"tvPracoviste", "Items[5].Text", "Ústav výpočetní techniky", "Computing Centre"},
    {"edPrijmeni", "Caption", "Příjmení", "Surname"},
    {"edPrijmeni", "Hint", "Příjmení studenta", "The student's surname"},
    {"edObor", "Caption", "Studijní obor", "Field of study"},
    {"edRocnik", "Caption", "Ročník", "Year"},
    {"lblStav", "Caption", "<b>Stav:</b> studium probíhá", "<b>Status:</b> studying"},
};

// Scans the rows for an exact match of both names and returns the Czech text of the first one. A
// pair without a row gives an empty string, not an error: "edObor" has no "Hint" row, so that edit
// simply gets an empty hint. The same silence means that a mistyped name shows up only as a blank
// text in the picture.
const char *CzechOf(const char *Komponenta, const char *Path)
{
    for (const TGalleryText &T : cGalleryTexts)
        if (qstrcmp(T.Komponenta, Komponenta) == 0 && qstrcmp(T.Path, Path) == 0)
            return T.Czech;
    return "";
}

// The item's name is also its key: "mnuTisk" makes the path "Items[mnuTisk].Caption", which must
// stand in the rows under Komponenta, or the caption stays empty. Owner holds the item as a
// component, while Parent decides where it hangs in the menu. An Image of -1 is passed for the
// items of the menu bar, which have no icon.
TMenuItem *GalleryItem(TMenuItem *Parent, TComponent *Owner, const char *Name, const char *Komponenta, int Image)
{
    auto *I = new TMenuItem(Owner);
    I->SetName(QString::fromUtf8(Name));
    I->SetCaption(QString::fromUtf8(CzechOf(Komponenta, (QByteArray("Items[") + Name + "].Caption").constData())));
    I->SetImageIndex(Image);
    Parent->Add(I);
    return I;
}

// The form in the language: the menu bar over the form's shot, the opened context menu beside.
QImage LanguageShot(int DPI, const QString &Jazyk)
{
    // Sizes are written for 96 DPI and scaled here, so S(540) is 540 at 96 DPI and 540 * 144 / 96
    // = 810 at 144.
    const auto S = [DPI](int V) { return MulDiv(V, DPI, 96); };
    TLng Lng;
    Lng.SetLibName(QStringLiteral("Zephro"));
    // The language comes before the rows, because a change of language empties the table.
    Lng.SetJazyk(Jazyk);
    for (const TGalleryText &T : cGalleryTexts)
        Lng.Add(Veta(QStringLiteral("FormUkazka"), QString::fromUtf8(T.Komponenta), QString::fromUtf8(T.Path),
                     QString::fromUtf8(T.Czech), QString::fromUtf8(T.English)));

    auto *F = new TZpForm(nullptr);
    // The numeric suffix is cut off when the form is looked up, so "FormUkazka_1" finds the
    // sentences of "FormUkazka".
    F->SetName(QStringLiteral("FormUkazka_1"));
    F->SetTranslateModul(trmZephro);
    F->SetClientWidth(S(540));
    F->SetClientHeight(S(280));

    auto *Bar = new TZpMainMenu(F);
    Bar->SetName(QStringLiteral("mmHlavni"));
    Bar->SetTranslateType(trAll);
    Bar->SetPaintToolBarIco(true);
    GalleryItem(Bar->Items(), F, "mnuSoubor", "mmHlavni", -1);
    GalleryItem(Bar->Items(), F, "mnuUpravy", "mmHlavni", -1);
    GalleryItem(Bar->Items(), F, "mnuNapoveda", "mmHlavni", -1);
    auto *Popup = new TZpPopupMenu(F);
    Popup->SetName(QStringLiteral("pmTabulka"));
    Popup->SetTranslateType(trAll);
    GalleryItem(Popup->Items(), F, "mnuKopirovat", "pmTabulka", MenuTest::cCopyIcon);
    GalleryItem(Popup->Items(), F, "mnuVlozit", "pmTabulka", MenuTest::cPasteIcon);
    GalleryItem(Popup->Items(), F, "mnuTisk", "pmTabulka", MenuTest::cPrintIcon);
    Popup->ItemFastAddSeparator();
    GalleryItem(Popup->Items(), F, "mnuZpet", "pmTabulka", MenuTest::cUndoIcon);

    auto *Tabs = new TZpCoolTabs(F);
    Tabs->SetName(QStringLiteral("tsZalozky"));
    Tabs->SetParent(F);
    Tabs->SetBounds(S(8), S(8), S(524), S(28));
    // The tabs get the ids Tab0, Tab1 and Tab2 in the order they are added, and the paths name
    // those ids, so the order here must be that of the rows.
    for (const char *Path : {"Tabs[0](Tab0).Caption", "Tabs[1](Tab1).Caption", "Tabs[2](Tab2).Caption"})
        Tabs->Tabs()->Add(QString::fromUtf8(CzechOf("tsZalozky", Path)));
    Tabs->SetSelectedTabIndex(1);

    auto *Tree = new TZpTreeView(F);
    Tree->SetName(QStringLiteral("tvPracoviste"));
    Tree->SetParent(F);
    Tree->SetCaption(QString::fromUtf8(CzechOf("tvPracoviste", "Caption")));
    Tree->SetLabelPosition(lpTop);
    Tree->LabelInfo()->SetHeight(S(18));
    Tree->SetBounds(S(8), S(46), S(230), S(226));
    TZpTreeNodes *Nodes = Tree->Items();
    // Index is the number in the path "Items[n].Text", which counts the nodes of the whole tree in
    // pre-order. Nodes must therefore be made in the order of the rows: 0 with its children 1 to
    // 3, then 4 with its child 5. A null Parent makes a root.
    auto Node = [&](TZpTreeNode *Parent, int Index) {
        const QString Text = QString::fromUtf8(CzechOf("tvPracoviste", QStringLiteral("Items[%1].Text").arg(Index).toUtf8().constData()));
        return Parent ? Nodes->AddChild(Parent, Text) : Nodes->Add(nullptr, Text);
    };
    TZpTreeNode *Fakulty = Node(nullptr, 0);
    for (int i = 1; i <= 3; ++i)
        Node(Fakulty, i);
    Node(Node(nullptr, 4), 5);
    Tree->FullExpand();

    // Name is both the component's name and its key in the rows. Rows are 30 apart from 56 down,
    // so rows 0, 1 and 2 start at 56, 86 and 116 before scaling, and the status label at 150
    // clears the last one, which ends at 137.
    auto Edit = [&](const char *Name, int Row, const QString &Text) {
        auto *E = new TZpEdit(F);
        E->SetName(QString::fromUtf8(Name));
        E->SetParent(F);
        E->SetCaption(QString::fromUtf8(CzechOf(Name, "Caption")));
        E->SetHint(QString::fromUtf8(CzechOf(Name, "Hint")));
        E->LabelInfo()->SetWidth(S(110));
        E->SetBounds(S(252), S(56 + Row * 30), S(280), S(21));
        E->SetText(Text);
        E->SetValueToEnter();
        return E;
    };
    Edit("edPrijmeni", 0, QStringLiteral("Nováková"));
    Edit("edObor", 1, QStringLiteral("Aplikovaná informatika"));
    Edit("edRocnik", 2, QStringLiteral("2"));
    auto *Status = new TZpLabel(F);
    Status->SetName(QStringLiteral("lblStav"));
    Status->SetParent(F);
    Status->SetHTMLEnabled(true);
    Status->SetText(QString::fromUtf8(CzechOf("lblStav", "Caption")));
    Status->SetBounds(S(252), S(150), S(280), S(20));

    // The walk finds components by name, so it runs once the whole form is built and named. With
    // "cs" and no language used before, it puts the source texts back, which are the ones already
    // shown.
    Lng.PrelozWinControl(F, QString(), QString(), trmAuto);
    // The menus are refreshed after the walk has changed their captions and before they are
    // painted or turned into a window.
    Bar->RefreshMenu();
    Popup->RefreshMenu();
    const QImage Form = FramedShot(F);
    const QImage MenuBar = MenuTest::PaintedMenuBar(*Bar, 0, 0, Form.width());
    std::unique_ptr<QMenu> Window = Popup->CreateMenuWindow();
    // The menu is grabbed without being popped up, so it is given its size by hand; the first item
    // is made active to show the highlight as well.
    Window->resize(Window->sizeHint());
    Window->setActiveAction(Window->actions().at(0));
    const QImage Menu = Window->grab().toImage();
    // The bar and the popup are owned by the form, so it goes only after all three pictures have
    // been taken.
    FreeShownForm(F);

    QImage Out(Form.width() + S(16) + Menu.width(), std::max(MenuBar.height() + Form.height(), Menu.height()),
               QImage::Format_ARGB32_Premultiplied);
    Out.fill(QColor(0xF3, 0xF3, 0xF3));
    QPainter P(&Out);
    P.drawImage(0, 0, MenuBar);
    P.drawImage(0, MenuBar.height(), Form);
    P.drawImage(Form.width() + S(16), MenuBar.height() + S(40), Menu);
    return Out;
}

// Each shot builds its own table and form, so nothing of the Czech pass carries over into the
// English one. The order in the vector puts Czech before English.
QImage LanguageSection(int DPI)
{
    return GallerySection(DPI, [DPI] {
        return std::vector<QImage>{LanguageShot(DPI, QStringLiteral("cs")), LanguageShot(DPI, QStringLiteral("en"))};
    });
}

TEST(LanguageGallery, WritesLanguagePng)
{
    // Comes before the first form is built, since the controls measure and paint with the font in
    // force.
    VisualTest::PinFontAndFreshCore();
    WriteGalleryAt96And144(LanguageSection, QStringLiteral("language.png"));
}

} // namespace
} // namespace LanguageGalleryHelpers
