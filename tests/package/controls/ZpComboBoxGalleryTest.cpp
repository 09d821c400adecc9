/*
 * Paints combo boxes in their visual states into one picture, once at 96 and once at 144 DPI, and
 * writes both to a gallery file. RenderGallery fills a form, grabs it, then opens two more boxes
 * in turn and grabs their panels. The test creates the core before the first rendering and frees
 * it after the last. Only the writing of the file is asserted; the look is left to the eye.
 */
#include "ControlsTestSupport.h"
#include "GalleryIcons.h"

#include "package/controls/ZpComboBox.h"
#include "package/controls/ZpYearComboBox.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpImageList.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace ZpComboBoxGalleryHelpers {


// Both modes in their states on a form, and beside them open panels: a list with a highlight, a
// disabled and a coloured item and the marks of FindString; a multi-column list with the grip.
QImage RenderGallery(int DPI)
{
    // The animation setting is global. It is off so that an open panel has its full height when it
    // is grabbed, and it is put back at the end.
    const bool OldAnimation = GetComboBoxAnimation();
    SetComboBoxAnimation(false);
    // Scales a size meant for 96 DPI, for example 270 to 405 at 144.
    auto S = [DPI](int V) { return MulDiv(V, DPI, 96); };
    auto Form = BaseTest::ShownForm(S(600), S(250), DPI);
    TCustomForm *F = Form.get();
    TZpDPIInfo *Entry = GetZpCore()->GetDPIInfoForDPI(DPI);
    Entry->GetCoreZpImageList(ilt16, true)->LoadFromImage(ControlsTest::GalleryIcons(Entry->GetDPIpxForImageListType(ilt16)));
    const QStringList Towns = {QStringLiteral("Brno"), QStringLiteral("Jantar Novátor"), QStringLiteral("Dvořiště"),
        QStringLiteral("Olomouc"), QStringLiteral("Praha"), QStringLiteral("Zlín")};
    auto Box = [&](int Column, int Row, const QString &Caption, bool ListOnly) {
        auto *C = new TZpComboBox(F);
        C->SetParent(F);
        if (ListOnly)
            C->SetComboBoxPredefinedStyle(ecsZephroStandardDropDownList);
        C->SetCaption(Caption);
        C->LabelInfo()->SetWidth(S(70));
        C->SetBounds(S(8 + Column * 290), S(8 + Row * 28), S(270), S(21));
        C->SetItemHeight(S(17));
        C->SetShowIcon(true);
        for (int i = 0; i < Towns.size(); ++i)
            C->Items()->AddIcon(Towns[i], 20 + i % 3);
        C->SetItemIndex(Row % Towns.size());
        // Makes the first selection the entry value, so a box counts as changed only if its index
        // is set again later.
        C->SetValueToEnter();
        return C;
    };
    TZpComboBox *Focus = nullptr;
    for (int Column = 0; Column < 2; ++Column) {
        const bool L = Column == 1;
        Box(Column, 0, QStringLiteral("Normal"), L);
        // The message stands in for a real pointer, so the hot look does not depend on where the
        // cursor is.
        Box(Column, 1, QStringLiteral("Hot"), L)->Perform(CM_MOUSEENTER, 0, 0);
        TZpComboBox *Fc = Box(Column, 2, QStringLiteral("Focused"), L);
        // Only one control can have the focus, so just the list-only box is remembered and focused
        // once everything exists.
        if (L)
            Focus = Fc;
        Box(Column, 3, QStringLiteral("Disabled"), L)->SetEnabled(false);
        Box(Column, 4, QStringLiteral("Read-only"), L)->SetReadOnly(true);
        TZpComboBox *Bad = Box(Column, 5, QStringLiteral("Invalid"), L);
        Bad->SetRequiredValue(true);
        Bad->SetItemIndex(-1);
        Box(Column, 6, QStringLiteral("Changed"), L)->SetItemIndex(4);
    }
    auto *Y = new TZpYearComboBox(F);
    Y->SetParent(F);
    Y->SetCaption(QStringLiteral("Rok"));
    Y->LabelInfo()->SetWidth(S(70));
    Y->SetBounds(S(8), S(8 + 7 * 28), S(270), S(21));
    Y->SetCentralYear(2026);
    Focus->SetFocus();
    // Grabbed before the next two boxes are added, because the second of them would cover a box in
    // the right column.
    const QImage Face = BaseTest::Grab(F);

    // The list with its states.
    auto *List = Box(0, 7, QString(), true);
    List->SetLabelVisible(false);
    List->SetBounds(S(300), S(8 + 7 * 28), S(200), S(21));
    List->Items()->SetItemDisabled(3, true);
    List->Items()->SetItemColor(4, 0xC8F0C8);
    // Matches Novátor and Dvořiště, since marks ignore case and diacritics.
    List->SetFindString(QStringLiteral("nov dvor"));
    List->SetFocus();
    List->SetDroppedDown(true);
    List->Panel()->SetAktIndex(2);
    const QImage ListShot = BaseTest::Grab(List->Panel());
    List->SetDroppedDown(false);

    // Columns with the size grip.
    auto *Cols = new TZpComboBox(F);
    Cols->SetParent(F);
    Cols->SetLabelVisible(false);
    Cols->SetBounds(S(300), S(8), S(230), S(21));
    Cols->SetItemHeight(S(17));
    // The grip appears only when at least one size is not automatic.
    Cols->SetComboBoxOptions((cCBOZephroStandardDropDownList | TZpComboBoxOptions{cboColumnEnabled}) -
                             TZpComboBoxOptions{cboDropDownPanelHeightAuto, cboDropDownPanelWidthAuto});
    for (int i = 0; i < 3; ++i)
        Cols->ComboColumns()->Add()->SetWidth(S(i == 1 ? 90 : 50));
    Cols->ComboColumns()->ComboColumn(2)->SetAlignment(taRightJustify);
    // The bar character separates the columns: the first row reads 1, Brno and 150 Kč, the last
    // 12, Zlín and 1800 Kč.
    for (int i = 0; i < 12; ++i)
        Cols->Items()->Add(QStringLiteral("%1¦%2¦%3 Kč").arg(i + 1).arg(Towns[i % Towns.size()]).arg((i + 1) * 150));
    Cols->SetFocus();
    Cols->SetDroppedDown(true);
    Cols->Panel()->SetAktIndex(1);
    const QImage ColShot = BaseTest::Grab(Cols->Panel());
    Cols->SetDroppedDown(false);
    SetComboBoxAnimation(OldAnimation);
    return BaseTest::SideBySide({Face, ListShot, ColShot});
}

TEST(ComboBoxGallery, WritesTheComboBoxGallery)
{
    BaseTest::FreshCore();
    const QImage A = RenderGallery(96);
    const QImage B = RenderGallery(144);
    EXPECT_TRUE(BaseTest::WriteGallery(A, B, "controls_combobox.png"));
    FreeZpCore();
}

} // namespace ZpComboBoxGalleryHelpers
