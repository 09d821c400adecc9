// Which filter kind a column gets for its cell kind and data kind: every cell of the table, with
// the texts of the combinations that have none.
#include "package/grid/GridFilterFactory.h"
#include "package/grid/GridTypes.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// A cell of the table: a filter kind, or the stamp of the error raised.
struct TCell
{
    TColumnFilterClass Class = cfcNone;
    // A null Error means the cell is checked by its Class; with a text set, Class is never looked
    // at and the call must raise exactly that text.
    const char *Error = nullptr;
};

constexpr TCell N{cfcNone}, S{cfcString}, Num{cfcNumber}, DT{cfcDateTime}, CB{cfcCheckBox}, CS{cfcCatalogStr},
    CN{cfcCatalogNum}, NL{cfcNULL};
constexpr TCell E828{cfcNone, "Unimplemented FieldDataKind 201110050828!"};
constexpr TCell E829{cfcNone, "Unimplemented FieldDataKind 201110050829!"};
constexpr TCell E830{cfcNone, "Unimplemented FieldDataKind 201110050830!"};
constexpr TCell E834{cfcNone, "Unimplemented FieldDataKind 201110050834!"};

// Columns: unknown, string, integer, float, date, time, datetime, currency, posinteger.
struct TRow
{
    std::vector<TColumnDataType> Kinds;
    // Indexed by the ordinal of the data kind, so the order here must follow TFieldDataKind from 0
    // (unknown) to 8 (posinteger).
    TCell Cells[9];
};

// Kinds with equal results share one row. For example, cdtCheckBox with a date reads index 4, the
// error ending in 828, while posinteger reads index 8 and expects cfcCheckBox.
const TRow Table[] = {
    {{cdtStandart}, {N, S, Num, Num, DT, DT, DT, Num, Num}},
    {{cdtCheckBox}, {N, CB, CB, CB, E828, E828, E828, E828, CB}},
    {{cdtRecNo, cdtImgIndex}, {N, S, Num, Num, E834, E834, E834, Num, Num}},
    {{cdtCatalog, cdtCatalogImg, cdtCheckBoxImg}, {N, CS, CN, CN, E829, E829, E829, E829, CN}},
    {{cdtLink, cdtHtml}, {N, S, E830, E830, E830, E830, E830, E830, E830}},
    {{cdtColor}, {N, N, N, N, N, N, N, N, N}},
    {{cdtJpegImage, cdtBMPImage, cdtPNGImage, cdtEMFImage, cdtImageWithType}, {NL, NL, NL, NL, NL, NL, NL, NL, NL}},
};

// Turns the raised error into a value that can be compared. When nothing is raised it returns an
// empty string, which differs from each expected text and so fails the check; other exception
// types pass through to the test.
QString ErrorOf(TColumnDataType Kind, TFieldDataKind Data)
{
    try {
        FilterClassFor(Kind, Data);
    } catch (const EGridException &E) {
        return E.Message;
    }
    return QString();
}

} // namespace

TEST(FilterClass, EveryCellOfTheTable)
{
    int Covered = 0;
    for (const TRow &Row : Table)
        for (TColumnDataType Kind : Row.Kinds) {
            // Counted once per cell kind, outside the loop over the data kinds.
            ++Covered;
            for (int D = fdk_unknown; D <= fdk_posinteger; ++D) {
                const TCell &Want = Row.Cells[D];
                SCOPED_TRACE(testing::Message() << "cell kind " << Kind << ", data kind " << D);
                if (Want.Error)
                    EXPECT_EQ(ErrorOf(Kind, TFieldDataKind(D)), QString::fromLatin1(Want.Error));
                else
                    EXPECT_EQ(FilterClassFor(Kind, TFieldDataKind(D)), Want.Class);
            }
        }
    // The rows list 1 + 1 + 2 + 3 + 2 + 1 + 5 kinds, so a kind dropped from the table shows up
    // here instead of silently going untested.
    EXPECT_EQ(Covered, 15);
}

TEST(FilterClass, KindsOutsideTheListsRaiseTheirOwnTexts)
{
    // 9 is one past fdk_posinteger, and 15 in the next check is one past the last cell kind, so
    // both calls leave the lists.
    EXPECT_EQ(ErrorOf(cdtStandart, TFieldDataKind(9)), QStringLiteral("Unimplemented FieldDataKind 201110050827!"));
    EXPECT_EQ(ErrorOf(TColumnDataType(15), fdk_string),
        QStringLiteral("Unimplemented ColumnDataType 201110050842!"));
}

TEST(FilterClass, NewFilterKeepsItsKindAndStartsOff)
{
    std::unique_ptr<TColumnFilter> F(NewColumnFilter(cfcString, nullptr, nullptr));
    EXPECT_EQ(F->FilterClass(), cfcString);
    EXPECT_EQ(F->GetFilterType(), cft_none);
    EXPECT_FALSE(F->GetChanged());
    EXPECT_EQ(F->Options(), (TFilterOptions{cfo_EnterDate, cfo_ShowIgnoreCZ, cfo_ShowCaseSensitive}));
}

TEST(FilterClass, TypedTextSwitchesOnAppliedStateAndCopies)
{
    int Changes = 0;
    std::unique_ptr<TColumnFilter> F(
        NewColumnFilter(cfcString, nullptr, [&](TObject *, bool FieldAssignedOnly) {
            // Typing a text must reach the handler with the flag false; the counter then shows how
            // often it was called.
            EXPECT_FALSE(FieldAssignedOnly);
            ++Changes;
        }));
    F->SetFilterText(QStringLiteral("abc"));
    // Text filters look for a part of the text unless the user may not choose.
    EXPECT_EQ(F->GetFilterType(), cft_contain);
    EXPECT_EQ(Changes, 1);
    F->SetFilterText(QStringLiteral("abc"));
    // Setting the same text again is no change, so the handler stays silent.
    EXPECT_EQ(Changes, 1);
    EXPECT_TRUE(F->GetChanged());
    F->SetChanged(false);
    EXPECT_FALSE(F->GetChanged());
    // The flag can be cleared from outside but not set; only a real change of the filter raises
    // it.
    EXPECT_THROW(F->SetChanged(true), EGridException);

    // The copy starts with another filter class and its own options, to show that Assign takes
    // over the type and the text but leaves the options alone.
    std::unique_ptr<TColumnFilter> Copy(NewColumnFilter(cfcNumber, nullptr, nullptr));
    Copy->SetOptions(TFilterOptions{cfo_ReadOnly});
    Copy->Assign(F.get());
    EXPECT_EQ(Copy->GetFilterType(), cft_contain);
    EXPECT_EQ(Copy->GetFilterText(), QStringLiteral("abc"));
    EXPECT_FALSE(Copy->GetChanged());
    EXPECT_EQ(Copy->Options(), TFilterOptions{cfo_ReadOnly});

    std::unique_ptr<TColumnFilter> Fixed(NewColumnFilter(cfcString, nullptr, nullptr));
    Fixed->SetOptions(TFilterOptions{cfo_ReadOnly});
    Fixed->SetFilterText(QStringLiteral("x"));
    EXPECT_EQ(Fixed->GetFilterType(), cft_equal);
    // Switching the type to none also drops the text typed before.
    Fixed->SetFilterType(cft_none);
    EXPECT_TRUE(Fixed->GetFilterText().isEmpty());
}
