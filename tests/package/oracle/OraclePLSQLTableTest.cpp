// PL/SQL tables: count and table size moving together, growth by index, the text form; PL/SQL
// records refusing a nil source.
#include "package/oracle/OraclePLSQLTable.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

TEST(OraclePLSQLTable, CountAndTableSizeMoveTogether)
{
    // A requested table size of 0 is raised to 1. The second argument is the string size, which
    // the Assign test below reads back as 10.
    TPLSQLTable T(0, 10);
    EXPECT_EQ(T.TableSize(), 1); // at least one
    EXPECT_EQ(T.Count(), 0);
    // Index 4 lies past the table size of 1, so the write raises both numbers to 5 and leaves
    // elements 0 to 3 empty.
    T.SetValue(4, 7); // growth by index: earlier elements Unassigned
    EXPECT_EQ(T.Count(), 5);
    EXPECT_EQ(T.TableSize(), 5);
    EXPECT_TRUE(T.GetValue(0).IsEmpty());
    EXPECT_EQ(T.GetValue(4).AsInteger(), 7);
    T.SetTableSize(2); // cuts the count
    EXPECT_EQ(T.Count(), 2);
    T.SetTableSize(5);
    T.SetCount(8); // raises the table size
    EXPECT_EQ(T.TableSize(), 8);
    // A negative count is clamped to 0 instead of raising.
    T.SetCount(-3);
    EXPECT_EQ(T.Count(), 0);
    EXPECT_TRUE(T.ValueArray().IsEmpty());
    T.SetTableSize(0);
    EXPECT_EQ(T.TableSize(), 1);
    // The range check goes by the count: the table size is 1 here, yet index 0 is refused.
    EXPECT_THROW(T.GetValue(0), ERangeError);
}

TEST(OraclePLSQLTable, TextFormJoinsAndSplitsLines)
{
    TPLSQLTable T(5, 10);
    T.SetValue(0, QStringLiteral("a"));
    // The null keeps its place as an empty line, hence the two line breaks in a row.
    T.SetValue(1, Variant::MakeNull());
    T.SetValue(2, QStringLiteral("b"));
    EXPECT_EQ(T.AsString(), QStringLiteral("a\r\n\r\nb"));
    // CR LF, a lone CR and a lone LF each count as one break. Empty text gives no element, not one
    // empty element.
    const struct
    {
        QString Text;
        QStringList Lines;
    } Cases[] = {
        {QStringLiteral("x\r\ny\rz\nw"), {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"), QStringLiteral("w")}},
        {QStringLiteral("one"), {QStringLiteral("one")}},
        {QString(), {}},
    };
    for (const auto &C : Cases) {
        T.SetAsString(C.Text);
        // Fatal on purpose, because the loop below indexes C.Lines by the table's count.
        ASSERT_EQ(T.Count(), C.Lines.size());
        for (int I = 0; I < T.Count(); ++I)
            EXPECT_EQ(T.GetValue(I).AsString(), C.Lines[I]);
    }
    // Starts with other sizes than T, so the checks show that Assign takes over the string size
    // along with the elements.
    TPLSQLTable Copy(1, 0);
    T.SetAsString(QStringLiteral("p\nq"));
    Copy.Assign(&T);
    EXPECT_EQ(Copy.AsString(), QStringLiteral("p\r\nq"));
    EXPECT_EQ(Copy.StringSize(), 10);
    try {
        Copy.Assign(nullptr);
        ADD_FAILURE();
    } catch (const Exception &E) {
        EXPECT_EQ(E.Message, QStringLiteral("TPLSQLTable: Cannot assign nil source"));
    }
}

namespace {
// Adds nothing but its class name, so the prefix of the error message must come from the derived
// class.
class TEmployeeRecord : public TPLSQLRecord
{
    ZP_CLASSNAME(TEmployeeRecord)
};
} // namespace

TEST(OraclePLSQLRecord, ANilSourceIsRefusedByTheClassName)
{
    TEmployeeRecord R;
    try {
        R.Assign(nullptr);
        ADD_FAILURE();
    } catch (const Exception &E) {
        EXPECT_EQ(E.Message, QStringLiteral("TEmployeeRecord: Cannot assign nil source"));
    }
    TEmployeeRecord Other;
    EXPECT_NO_THROW(R.Assign(&Other));
}
