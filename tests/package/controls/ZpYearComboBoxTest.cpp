/*
 * Checks how the year combo picks its central year from the current date, builds its list around
 * it and turns typed text into the display form. The date is faked for the first of these, and
 * typed text is committed by moving the focus to another control. The list test keeps one control
 * throughout, so style, central year and selection carry from step to step.
 */
#include "ControlsTestSupport.h"

#include "package/controls/ZpYearComboBox.h"
#include "platform/DateUtils.h"

#include <gtest/gtest.h>

using namespace ControlsTest;

namespace {

class YearComboTest : public BaseTest::TFormTest
{
protected:
    TZpYearComboBox *NewYear(int Y = 10)
    {
        auto *C = new TZpYearComboBox(Form.get());
        C->SetParent(Form.get());
        C->SetTop(Y);
        return C;
    }
};

TEST_F(YearComboTest, TodayCentresOnTheAcademicYear)
{
    struct TCase
    {
        int Month, Day;
        TYearComboStyle Style;
        QString Shown;
    };
    // The academic year turns over between 15 July and 1 August: July 2026 still belongs to
    // 2025/26, August opens 2026/27. The plain style shows 2026 on both days.
    const TCase Cases[] = {
        {7, 15, ycsAcademicYear, QStringLiteral("2025/26")},
        {8, 1, ycsAcademicYear, QStringLiteral("2026/27")},
        {7, 15, ycsYear, QStringLiteral("2026")},
        {8, 1, ycsYear, QStringLiteral("2026")},
    };
    for (const TCase &K : Cases) {
        SCOPED_TRACE(K.Shown.toStdString());
        // Has to be in place before Prepare, which takes the year from the current date.
        const TNowOverride Today(EncodeDate(2026, K.Month, K.Day));
        TZpYearComboBox *C = NewYear();
        C->SetYearStyle(K.Style);
        C->Prepare(QString());
        EXPECT_EQ(C->Text(), K.Shown);
        EXPECT_EQ(C->CentralYear(), K.Shown.left(4).toInt());
        delete C;
    }
}

TEST_F(YearComboTest, TheListAroundTheCentralYear)
{
    TZpYearComboBox *C = NewYear();
    EXPECT_EQ(C->Width(), 175);
    EXPECT_EQ(C->Text(), QStringLiteral("1900/01")) << "a new control";
    C->SetCentralYear(2024);
    // Two years above the centre, ten below and the centre itself: 2026 down to 2014 is 13 rows,
    // with 2024 at index 2.
    ASSERT_EQ(C->Items()->Count(), 13);
    EXPECT_EQ(C->Items()->Strings(0), QStringLiteral("2026/27"));
    EXPECT_EQ(C->Items()->Strings(12), QStringLiteral("2014/15"));
    EXPECT_EQ(C->ItemIndex(), 2);
    EXPECT_EQ(C->Text(), QStringLiteral("2024/25"));
    C->SetShowItemAll(true);
    ASSERT_EQ(C->Items()->Count(), 14);
    EXPECT_EQ(C->Items()->Strings(0), QStringLiteral("všechny"));
    EXPECT_EQ(C->Items()->IndexOf(QStringLiteral("2024/25")), 3);
    EXPECT_EQ(C->ItemIndex(), 3) << "the selection survives the rebuild";
    EXPECT_EQ(C->CentralYear(), 2024);

    C->SetItemAllSelected(true);
    EXPECT_TRUE(C->ItemAllSelected());
    EXPECT_EQ(C->SelectedYear(), 2024) << "the all item reads as the central year";

    // The second half is the next year modulo 100, padded to two digits: 1999 + 1 = 2000 gives 00.
    EXPECT_EQ(C->CompileRok(1999), QStringLiteral("1999/00"));
    EXPECT_EQ(C->CompileRok(2008), QStringLiteral("2008/09"));
    C->SetRokuZpet(-3);
    EXPECT_EQ(C->RokuZpet(), 0);

    C->SetSelectedYear(2020);
    C->SetYearStyle(ycsYear);
    EXPECT_EQ(C->Text(), QStringLiteral("2020"));
    EXPECT_EQ(C->CentralYear(), 2024);
}

TEST_F(YearComboTest, TypedYearTakesTheDisplayFormWhenLeaving)
{
    TZpYearComboBox *C = NewYear();
    auto *Other = new TZpEdit(Form.get());
    Other->SetParent(Form.get());
    Other->SetTop(60);
    C->SetCentralYear(2024);
    int Changed = 0;
    C->OnRokChanged = [&](TObject *) { ++Changed; };
    C->SetFocus();
    C->SetText(QStringLiteral("2019"));
    Other->SetFocus();
    EXPECT_EQ(C->Text(), QStringLiteral("2019/20"));
    EXPECT_EQ(C->ItemIndex(), C->Items()->IndexOf(QStringLiteral("2019/20")));
    EXPECT_EQ(C->SelectedYear(), 2019);
    // Turning 2019 into 2019/20 and selecting its list row count as one change.
    EXPECT_EQ(Changed, 1);
    C->SetFocus();
    Other->SetFocus();
    EXPECT_EQ(Changed, 1) << "nothing changed";
}

} // namespace
