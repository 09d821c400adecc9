/*
 * Renders the same set of sample combos at 96 and at 144 DPI and hands both pictures to the
 * gallery writer, whose result is the test's one check. The helper fills a form with controls and
 * grabs it, then opens one more combo, grabs its panel and puts the two shots side by side. Both
 * renders use the core that the test sets up first and frees last, each loading its icons into the
 * entry for its own DPI.
 */
#include "ControlsTestSupport.h"
#include "GalleryIcons.h"

#include "package/controls/ZpComboEdit.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpImageList.h"

#include <gtest/gtest.h>

namespace ZpComboEditGalleryHelpers {

// The editable combo in its states with one and with two icons, and its open list: rows of two
// heights, a highlight, a disabled and a coloured item, the scroll bar and the size grip.
QImage RenderComboEditGallery(int DPI)
{
    // The panel is grabbed straight after it opens, so a running slide would leave it at part of
    // its height. The old value is put back before returning.
    const bool OldAnimation = GetComboBoxAnimation();
    SetComboBoxAnimation(false);
    // Sizes are written for 96 DPI: a width of 270 stays 270 there and becomes 405 at 144.
    auto S = [DPI](int V) { return MulDiv(V, DPI, 96); };
    auto Form = BaseTest::ShownForm(S(600), S(200), DPI);
    TCustomForm *F = Form.get();
    TZpDPIInfo *Entry = GetZpCore()->GetDPIInfoForDPI(DPI);
    Entry->GetCoreZpImageList(ilt16, true)->LoadFromImage(ControlsTest::GalleryIcons(Entry->GetDPIpxForImageListType(ilt16)));
    const QStringList Conditions = {QStringLiteral("Brno"), QStringLiteral("Olomouc"), QStringLiteral("Praha"),
        QStringLiteral("Zlín"), QStringLiteral("Dvořiště"), QStringLiteral("Ostrava")};
    auto Edit = [&](int Column, int Row, const QString &Caption) {
        auto *C = new TZpComboEdit(F);
        C->SetParent(F);
        C->SetCaption(Caption);
        C->LabelInfo()->SetWidth(S(70));
        C->SetBounds(S(8 + Column * 290), S(8 + Row * 28), S(270), S(21));
        C->SetItemHeight(S(17));
        C->SetShowIcon(true);
        C->SetShowIcon2(Column == 1);
        for (int i = 0; i < Conditions.size(); ++i)
            C->Items()->AddIcons(Conditions[i], 20 + i % 3, i % 2 ? 96 : 95);
        // The remainder keeps the index within the six names: row 5 chooses the last, and the
        // list's combo in row 6 wraps to 0.
        C->SetItemIndex(Row % Conditions.size());
        C->SetValueToEnter();
        return C;
    };
    TZpComboEdit *Focus = nullptr;
    for (int Column = 0; Column < 2; ++Column) {
        Edit(Column, 0, QStringLiteral("Normal"));
        Edit(Column, 1, QStringLiteral("Hot"))->Perform(CM_MOUSEENTER, 0, 0);
        TZpComboEdit *Fc = Edit(Column, 2, QStringLiteral("Focused"));
        if (Column == 0)
            Focus = Fc;
        Edit(Column, 3, QStringLiteral("Disabled"))->SetEnabled(false);
        Edit(Column, 4, QStringLiteral("Read-only"))->SetReadOnly(true);
        TZpComboEdit *Bad = Edit(Column, 5, QStringLiteral("Invalid"));
        Bad->SetRequiredValue(true);
        Bad->SetItemIndex(-1);
        // Nothing chosen: the control's own icons.
        Bad->SetIconIndex(22);
        Bad->SetIcon2Index(95);
    }
    Focus->SetFocus();
    // Grabbed before the list's combo is created, so that one is missing from this picture.
    const QImage Face = BaseTest::Grab(F);

    // The open list: a taller row for every third item, a fixed size with the grip.
    auto *List = Edit(0, 6, QString());
    List->SetLabelVisible(false);
    List->SetShowIcon2(true);
    List->SetComboBoxOptions(cCEOZephroStandard -
                             TZpComboEditOptions{cboDropDownPanelHeightAuto, cboDropDownPanelWidthAuto});
    // Edit has already added six names, so the list ends with 14 rows, and the indexes 3, 4 and 5
    // below address names, not these new lines.
    for (int i = 0; i < 8; ++i)
        List->Items()->AddIcons(QStringLiteral("Podmínka %1").arg(i + 1), 20 + i % 3, 96);
    List->Items()->SetItemDisabled(3, true);
    List->Items()->SetItemColor(4, 0xC8F0C8);
    List->Items()->SetItemIndent(5, S(12));
    List->OnMeasureItem = [&](TObject *, int Index, int &Height) {
        if (Index % 3 == 0)
            Height = S(26);
    };
    List->SetFocus();
    List->SetDroppedDown(true);
    List->Panel()->SetAktIndex(2);
    const QImage ListShot = BaseTest::Grab(List->Panel());
    List->SetDroppedDown(false);
    SetComboBoxAnimation(OldAnimation);
    return BaseTest::SideBySide({Face, ListShot});
}

TEST(ComboEditGallery, WritesTheComboEditGallery)
{
    BaseTest::FreshCore();
    const QImage A = RenderComboEditGallery(96);
    const QImage B = RenderComboEditGallery(144);
    EXPECT_TRUE(BaseTest::WriteGallery(A, B, "controls_comboedit.png"));
    FreeZpCore();
}

} // namespace ZpComboEditGalleryHelpers
