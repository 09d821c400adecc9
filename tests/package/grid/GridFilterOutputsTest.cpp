// The two outputs of the column filters, text by text and byte by byte: the SQL condition a server
// query runs and the client program the in-memory dataset reads (the same programs its tests build
// by hand), the grid's joining of its columns, and its sort strings.
#include "CoolDBGridDouble.h"
#include "GridFilterTestUtil.h"

#include "package/dataset/MemoryDSTestUtil.h"
#include "package/grid/CoolColumn.h"
#include "package/grid/GridFilterConsts.h"
#include "package/grid/GridFilterSQL.h"
#include "package/grid/GridTypes.h"
#include "package/visual/VisualTestCore.h"
#include "platform/DateUtils.h"
#include "platform/SysUtils.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using TSetup = std::function<void(TColumnFilter *F, TCoolColumn *C)>;

// One row of the table test. Kind, Type and Field create the column, Setup then configures it, and
// the last two members hold what its filter must return.
struct TOutputCase
{
    const char *Name;
    TFieldDataKind Kind;
    TColumnDataType Type;
    const char *Field;
    // A function rather than plain values, because it can only run once the loop has created the
    // column, and some rows also need the column itself, to fill its catalog or set its check box
    // values.
    TSetup Setup;
    // An empty text means the filter must add no condition. Values appear escaped for LIKE: the
    // typed o'b_ becomes o''b\_, the quote doubled for the SQL literal and the underscore escaped
    // so that it matches only itself.
    QString Sql;
    // The program carries the text without SQL escaping, so 50% stays 50% here while the SQL has
    // 50\%. Lower-casing and the removal of accents do show in it: Škola is stored as skola. The
    // type byte follows the filter type, for example 1 for equal, 2 for unequal and 8 for
    // contains, and 255 marks a record that selects nothing.
    QByteArray Program; // not compared when empty
};

// A simple filter of type t and text v.
TSetup Simple(TFilterType t, const char *v, TColumnFilterConditionOptions Options = {coIgnoreCZChars})
{
    // The captures are copies because the lambda runs long after this call has returned. Only the
    // pointer v is copied, so v must be a string literal or otherwise outlive the table.
    return [=](TColumnFilter *F, TCoolColumn *) {
        F->SetFilterText(QString::fromUtf8(v));
        F->SetFilterType(t);
        // The options decide both the SQL wrapping and the flags byte of a text record.
        // coIgnoreCZChars gives convert(lower(...)) and flags 3, an empty set gives lower(...) and
        // flags 1, and coCaseSensitive leaves the field bare with flags 0.
        F->SetFilterOptions(Options);
    };
}

// A custom filter of the given conditions.
TSetup Custom(TFilterConditionConjuction Conj, std::vector<std::pair<TFilterType, const char *>> Conds,
    TColumnFilterConditionOptions Options)
{
    // The texts are converted here so that the lambda owns QStrings and does not depend on the
    // caller's list.
    std::vector<std::pair<TFilterType, QString>> Texts;
    for (const auto &[t, v] : Conds)
        Texts.emplace_back(t, QString::fromUtf8(v));
    // One set of options serves all conditions. A condition of type cft_none is skipped in both
    // outputs: starting a, none, ending b, contains c gives three records and two And marks, in
    // the order a, b, And, c, And.
    return [=](TColumnFilter *F, TCoolColumn *) { SetFilterConditions(F, Conj, Texts, Options); };
}

// A catalog of A ("1"), B ("2") and the empty value, in this order.
void ABNull(TCoolColumn *C)
{
    // The first argument is the text shown, the second the value stored in the field. The order
    // matters, since the rows below address the items by index: A is 0, B is 1 and the empty value
    // is 2.
    C->Catalog()->FastAdd(QStringLiteral("A"), QStringLiteral("1"), -1);
    C->Catalog()->FastAdd(QStringLiteral("B"), QStringLiteral("2"), -1);
    // The stored text (null) is turned into a test for an empty or NULL field instead of being
    // compared as a text, as the unequal row below shows.
    C->Catalog()->FastAdd(QStringLiteral("(prázdné)"), QStringLiteral("(null)"), -1);
}

QString U(const char *s)
{
    return QString::fromUtf8(s);
}

class GridFilterOutputs : public ::testing::Test
{
protected:
    // Google Test builds a new fixture for each test and calls SetUp after its members are
    // constructed, so Grid already exists when this runs.
    void SetUp() override { VisualTest::PinFontAndFreshCore(); }
    // Columns are appended in the order of the calls, which the joining and sorting test relies
    // on.
    TCoolColumn *Add(TFieldDataKind Kind, TColumnDataType Type, const char *Field)
    {
        return AddFilterColumn(Grid.Columns(), Kind, Type, Field);
    }
    GridTest::TCoolDBGridDouble Grid;
};

} // namespace

// Each row checks the SQL and the program of one filter together, so that both outputs agree on
// what a setting means. An unequal filter adds OR ... IS NULL in SQL, where a comparison with NULL
// is not true, while its program stays a single record of type 2. A value that cannot be read,
// such as abc, 1,2,3 or the date 31.2.2024, gives (1=2) and type 255 rather than an error.
TEST_F(GridFilterOutputs, EveryTemplateTextAndRecord)
{
    // A TDateTime counts days and keeps the time as a fraction, so adding EncodeTime gives a
    // moment of that day. Date records hold the first and last millisecond the typed precision
    // covers: a day ends at 23:59:59.999, 7:08 ends at 7:08:59.999 and 7:08:09 ends at
    // 7:08:09.999.
    const TDateTime Jan5 = EncodeDate(2024, 1, 5);
    // Numbers are normalised before use: " 1 999,5 " loses its blanks and its comma becomes a
    // point, giving 1999.5. An integer column accepts 3,00 but not 1,5. Currency is stored as an
    // integer scaled by 10000, so 12,3456 becomes 123456, which is 40 e2 01 with the low byte
    // first; a fifth decimal does not fit that scale and selects nothing.
    const TOutputCase Cases[] = {
        {"string, folded, contains", fdk_string, cdtStandart, "JMENO", Simple(cft_contain, "Škola"),
            U(R"((convert(lower(JMENO), 'US7ASCII') LIKE convert('%skola%', 'US7ASCII') ESCAPE '\'))"),
            TFilterProg().Text(QStringLiteral("JMENO"), QStringLiteral("skola"), 8, 3).Bytes},
        {"string, not starting, quote and underscore", fdk_string, cdtStandart, "JMENO",
            Simple(cft_notstarting, "o'b_"),
            U(R"((NOT (convert(lower(JMENO), 'US7ASCII') LIKE convert('o''b\_%', 'US7ASCII') ESCAPE '\') OR (JMENO IS NULL)))"),
            TFilterProg().Text(QStringLiteral("JMENO"), QStringLiteral("o'b_"), 10, 3).Bytes},
        {"string, case-sensitive unequal", fdk_string, cdtStandart, "JMENO", Simple(cft_unequal, "X", {coCaseSensitive}),
            U(R"((NOT (JMENO LIKE 'X' ESCAPE '\') OR (JMENO IS NULL)))"),
            TFilterProg().Text(QStringLiteral("JMENO"), QStringLiteral("X"), 2, 0).Bytes},
        {"string, two equalities or-ed", fdk_string, cdtStandart, "JMENO",
            Custom(ccOr, {{cft_equal, "a"}, {cft_equal, "b"}}, {coCaseSensitive}),
            U(R"(((JMENO LIKE 'a' ESCAPE '\') OR (JMENO LIKE 'b' ESCAPE '\')))"),
            TFilterProg().Text(QStringLiteral("JMENO"), QStringLiteral("a"), 1).Text(QStringLiteral("JMENO"), QStringLiteral("b"), 1).Or().Bytes},
        {"string, three and-ed, one off", fdk_string, cdtStandart, "JMENO",
            Custom(ccAnd, {{cft_starting, "a"}, {cft_none, ""}, {cft_ending, "b"}, {cft_contain, "c"}}, {}),
            U(R"(((lower(JMENO) LIKE 'a%' ESCAPE '\') AND (lower(JMENO) LIKE '%b' ESCAPE '\') AND (lower(JMENO) LIKE '%c%' ESCAPE '\')))"),
            TFilterProg()
                .Text(QStringLiteral("JMENO"), QStringLiteral("a"), 7, 1)
                .Text(QStringLiteral("JMENO"), QStringLiteral("b"), 9, 1)
                .And()
                .Text(QStringLiteral("JMENO"), QStringLiteral("c"), 8, 1)
                .And()
                .Bytes},
        {"string, empty text contained", fdk_string, cdtStandart, "JMENO",
            [](TColumnFilter *F, TCoolColumn *) { F->SetFilterType(cft_contain); }, U("(JMENO is not null)"),
            TFilterProg().Text(QStringLiteral("JMENO"), QString(), 8, 0).Bytes},
        {"string, empty text equal", fdk_string, cdtStandart, "JMENO",
            [](TColumnFilter *F, TCoolColumn *) { F->SetFilterType(cft_equal); }, U("(JMENO is null)"),
            TFilterProg().Text(QStringLiteral("JMENO"), QString(), 1, 0).Bytes},
        {"string, percent escaped", fdk_string, cdtStandart, "JMENO", Simple(cft_equal, "50%", {coCaseSensitive}),
            U(R"((JMENO LIKE '50\%' ESCAPE '\'))"), TFilterProg().Text(QStringLiteral("JMENO"), QStringLiteral("50%"), 1).Bytes},
        {"string, backslash escaped, wildcards literal", fdk_string, cdtStandart, "JMENO",
            Simple(cft_starting, "a\\*b?", {coCaseSensitive}), U(R"((JMENO LIKE 'a\\*b?%' ESCAPE '\'))"),
            TFilterProg().Text(QStringLiteral("JMENO"), QStringLiteral("a\\*b?"), 7).Bytes},
        {"string, where function", fdk_string, cdtStandart, "JMENO",
            [](TColumnFilter *F, TCoolColumn *C) {
                // The where function replaces the field name in both outputs, so the program's
                // record is named upper(JMENO) too.
                C->SetWhereFunction(QStringLiteral("upper(JMENO)"));
                // No filter type is set in this row, and the result is a contains condition: that
                // is what a text column falls back to once it has a text.
                F->SetFilterText(QStringLiteral("x"));
                F->SetFilterOptions({coCaseSensitive});
            },
            U(R"((upper(JMENO) LIKE '%x%' ESCAPE '\'))"),
            TFilterProg().Text(QStringLiteral("upper(JMENO)"), QStringLiteral("x"), 8).Bytes},
        {"string, a value too long selects nothing", fdk_string, cdtStandart, "JMENO",
            Simple(cft_equal, "0123456789012345678901234567890123456789012345678901234567890123456789"
                              "012345678901234567890123456789012345678901234567890123456789"),
            U("(1=2)"), TFilterProg().Text(QStringLiteral("JMENO"), QString(), 255, 3).Bytes},
        {"number, float with a comma", fdk_float, cdtStandart, "ROK", Simple(cft_greaterEqual, " 1 999,5 "),
            U("(ROK>=1999.5)"), TFilterProg().Float(QStringLiteral("ROK"), 1999.5, 4).Bytes},
        {"number, integer", fdk_integer, cdtStandart, "ROK", Simple(cft_greater, "2000"), U("(ROK>2000)"),
            TFilterProg().Int(QStringLiteral("ROK"), 2000, 3).Bytes},
        {"number, unequal takes NULL in SQL", fdk_integer, cdtStandart, "ROK", Simple(cft_unequal, "-7"),
            U("((ROK<>-7) OR (ROK IS NULL))"), TFilterProg().Int(QStringLiteral("ROK"), -7, 2).Bytes},
        {"number, currency", fdk_currency, cdtStandart, "CENA", Simple(cft_less, "12,3456"), U("(CENA<12.3456)"),
            TFilterProg().Cond(QStringLiteral("CENA"), 7, QByteArray::fromHex("40e2010000000000"), 5).Bytes},
        {"number, a trailing point", fdk_float, cdtStandart, "ROK", Simple(cft_lessEqual, "5,"), U("(ROK<=5)"),
            TFilterProg().Float(QStringLiteral("ROK"), 5.0, 6).Bytes},
        {"number, not a number", fdk_integer, cdtStandart, "ROK", Simple(cft_equal, "abc"), U("(1=2)"),
            TFilterProg().Int(QStringLiteral("ROK"), 0, 255).Bytes},
        {"number, a fraction on an integer column", fdk_integer, cdtStandart, "F", Simple(cft_equal, "1,5"),
            U("(1=2)"), TFilterProg().Int(QStringLiteral("F"), 0, 255).Bytes},
        {"number, zero fraction on an integer column", fdk_integer, cdtStandart, "F", Simple(cft_equal, "3,00"),
            U("(F=3.00)"), TFilterProg().Int(QStringLiteral("F"), 3, 1).Bytes},
        {"number, beyond 32 bits", fdk_posinteger, cdtStandart, "F", Simple(cft_less, "4294967296"), U("(1=2)"),
            TFilterProg().Int(QStringLiteral("F"), 0, 255).Bytes},
        {"number, two points", fdk_float, cdtStandart, "ROK", Simple(cft_equal, "1,2,3"), U("(1=2)"),
            TFilterProg().Float(QStringLiteral("ROK"), 0, 255).Bytes},
        {"number, five decimals of currency", fdk_currency, cdtStandart, "CENA", Simple(cft_equal, "1,23456"),
            U("(1=2)"), TFilterProg().Cond(QStringLiteral("CENA"), 7, QByteArray(8, '\0'), 255).Bytes},
        {"date, equal on a date column", fdk_date, cdtStandart, "DATUM", Simple(cft_equal, "5.1.2024"),
            U("(DATUM=TO_DATE('2024/01/05','YYYY/MM/DD'))"),
            TFilterProg().Range(QStringLiteral("DATUM"), Jan5, Jan5 + EncodeTime(23, 59, 59, 999), 1, 0).Bytes},
        {"date, greater on a date-time column", fdk_datetime, cdtStandart, "ZMENA", Simple(cft_greater, "5.1.2024"),
            U("(TO_CHAR(ZMENA,'YYYY/MM/DD') > '2024/01/05')"),
            TFilterProg().Range(QStringLiteral("ZMENA"), Jan5, Jan5 + EncodeTime(23, 59, 59, 999), 3, 0).Bytes},
        {"time, unequal on a date-time column", fdk_datetime, cdtStandart, "ZMENA", Simple(cft_unequal, "10:30"),
            U("((TO_CHAR(ZMENA,'HH24:MI') <> '10:30') OR (ZMENA IS NULL))"),
            TFilterProg().Range(QStringLiteral("ZMENA"), EncodeTime(10, 30, 0, 0), EncodeTime(10, 30, 59, 999), 2, 1).Bytes},
        {"time, zero seconds dropped", fdk_time, cdtStandart, "CAS", Simple(cft_equal, "10:30:00"),
            U("(TO_CHAR(CAS,'HH24:MI') = '10:30')"),
            TFilterProg().Range(QStringLiteral("CAS"), EncodeTime(10, 30, 0, 0), EncodeTime(10, 30, 59, 999), 1, 1).Bytes},
        {"time, with seconds", fdk_time, cdtStandart, "CAS", Simple(cft_lessEqual, "8:05:09"),
            U("(TO_CHAR(CAS,'HH24:MI:SS') <= '08:05:09')"),
            TFilterProg().Range(QStringLiteral("CAS"), EncodeTime(8, 5, 9, 0), EncodeTime(8, 5, 9, 999), 6, 1).Bytes},
        {"date and time with seconds", fdk_datetime, cdtStandart, "ZMENA", Simple(cft_greaterEqual, "5.1.24 7:08:09"),
            U("(ZMENA>=TO_DATE('2024/01/05 07:08:09','YYYY/MM/DD HH24:MI:SS'))"),
            TFilterProg().Range(QStringLiteral("ZMENA"), Jan5 + EncodeTime(7, 8, 9, 0), Jan5 + EncodeTime(7, 8, 9, 999), 4, 0).Bytes},
        {"date and time, its whole minute", fdk_datetime, cdtStandart, "ZMENA", Simple(cft_equal, "5.1.2024 7:08"),
            U("(TO_CHAR(ZMENA,'YYYY/MM/DD HH24:MI') = '2024/01/05 07:08')"),
            TFilterProg().Range(QStringLiteral("ZMENA"), Jan5 + EncodeTime(7, 8, 0, 0), Jan5 + EncodeTime(7, 8, 59, 999), 1, 0).Bytes},
        {"date, unreadable", fdk_date, cdtStandart, "DATUM", Simple(cft_less, "31.2.2024"), U("(1=2)"),
            TFilterProg().Range(QStringLiteral("DATUM"), 1.0, 0.0, 255, 1).Bytes},
        {"empty value, not empty", fdk_unknown, cdtPNGImage, "F",
            [](TColumnFilter *F, TCoolColumn *) { F->SetComboItemID(cFilterIndexCheckBoxUQNULL); }, U("(F is not null)"),
            TFilterProg().Text(QStringLiteral("F"), QString(), 2).Bytes},
        {"check box on a text column", fdk_string, cdtCheckBox, "F",
            [](TColumnFilter *F, TCoolColumn *C) {
                // With its own checked and unchecked values the box compares texts, so A is folded
                // to a just like a typed text. The integer row below sets no such values and
                // compares with 1.
                C->SetFValChe(QStringLiteral("A"));
                C->SetFValUnChe(QStringLiteral("N"));
                F->SetComboItemID(cFilterIndexCheckBoxEQChecked);
            },
            U(R"((convert(lower(F), 'US7ASCII') LIKE convert('a', 'US7ASCII') ESCAPE '\'))"),
            TFilterProg().Text(QStringLiteral("F"), QStringLiteral("a"), 1, 3).Bytes},
        {"check box on an integer column", fdk_integer, cdtCheckBox, "F",
            [](TColumnFilter *F, TCoolColumn *) { F->SetComboItemID(cFilterIndexCheckBoxEQChecked); }, U("(F=1)"),
            TFilterProg().Int(QStringLiteral("F"), 1, 1).Bytes},
        {"check box typed, unequal", fdk_integer, cdtCheckBox, "F", Simple(cft_unequal, "0"),
            U("((F<>0) OR (F IS NULL))"), TFilterProg().Int(QStringLiteral("F"), 0, 2).Bytes},
        {"numeric catalog, equal", fdk_integer, cdtCatalog, "F",
            [](TColumnFilter *F, TCoolColumn *C) {
                ABNull(C);
                // A combo item ID encodes a catalog index as a negative number, -(index +
                // cCatalogIndexOffset). Index 1 is B, whose stored value 2 ends up in the
                // condition.
                F->SetComboItemID(-(1 + cCatalogIndexOffset));
            },
            U("((F=2))"), TFilterProg().Int(QStringLiteral("F"), 2, 1).Bytes},
        {"numeric catalog, unequal", fdk_integer, cdtCatalog, "F",
            [](TColumnFilter *F, TCoolColumn *C) {
                ABNull(C);
                // Unequal on a catalog is expressed as a list of the remaining items. Leaving out
                // B keeps A, as F=1, and the empty value, as an empty text or NULL, joined by OR.
                F->SetFilterType(cft_unequal);
                // Unlike the combo item ID, this is the plain catalog index counted from zero, so
                // 1 is B.
                F->SetFilterIndex(1);
            },
            U(R"(((F=1) OR ((F LIKE '' ESCAPE '\') OR (F IS NULL))))"),
            TFilterProg().Int(QStringLiteral("F"), 1, 1).Text(QStringLiteral("F"), QString(), 1, 0).Or().Bytes},
        {"text catalog, equal", fdk_string, cdtCatalog, "F",
            [](TColumnFilter *F, TCoolColumn *C) {
                ABNull(C);
                // Same item as in the numeric row, but a text field compares the stored value as a
                // text. Catalog values are only lower-cased, hence flags 1 and no convert.
                F->SetComboItemID(-(1 + cCatalogIndexOffset));
            },
            U(R"(((lower(F) LIKE '2' ESCAPE '\')))"), TFilterProg().Text(QStringLiteral("F"), QStringLiteral("2"), 1, 1).Bytes},
        {"text catalog, a text matching nothing", fdk_string, cdtCatalog, "F",
            [](TColumnFilter *F, TCoolColumn *C) {
                ABNull(C);
                // No display text contains zz, so the list of matching items is empty. The
                // condition must then be false, since leaving it out would select every row.
                F->SetFilterText(QStringLiteral("zz"));
                F->SetFilterType(cft_contain);
            },
            U("(0 = 1)"), TFilterProg().Text(QStringLiteral("F"), QStringLiteral("0"), 255, 1).Bytes},
        {"numeric catalog, a text matching nothing", fdk_float, cdtCatalog, "F",
            [](TColumnFilter *F, TCoolColumn *C) {
                ABNull(C);
                // The SQL is the same as for the text column, but the record that selects nothing
                // takes the field's own kind, here a float.
                F->SetFilterText(QStringLiteral("zz"));
                F->SetFilterType(cft_contain);
            },
            U("(0 = 1)"), TFilterProg().Float(QStringLiteral("F"), 0, 255).Bytes},
        {"text catalog, a text matching display texts", fdk_string, cdtCatalog, "F",
            [](TColumnFilter *F, TCoolColumn *C) {
                // Display texts and stored values differ on purpose, which shows that the search
                // runs over the former and the condition uses the latter.
                C->Catalog()->FastAdd(QStringLiteral("Praha"), QStringLiteral("P1"), -1);
                C->Catalog()->FastAdd(QStringLiteral("Brno"), QStringLiteral("B"), -1);
                C->Catalog()->FastAdd(QStringLiteral("Opava"), QStringLiteral("O"), -1);
                // Praha and Opava end in a, whatever the case, and Brno does not. The condition
                // therefore lists p1 and o, in catalog order.
                F->SetFilterText(QStringLiteral("A"));
                F->SetFilterType(cft_ending);
            },
            U(R"(((lower(F) LIKE 'p1' ESCAPE '\') OR (lower(F) LIKE 'o' ESCAPE '\')))"),
            TFilterProg().Text(QStringLiteral("F"), QStringLiteral("p1"), 1, 1).Text(QStringLiteral("F"), QStringLiteral("o"), 1, 1).Or().Bytes},
        {"placeholder kind gives nothing", fdk_unknown, cdtStandart, "F",
            [](TColumnFilter *F, TCoolColumn *) {
                // A condition with a type but no text on a column of unknown kind adds nothing to
                // either output. The not-empty row above shows that a NULL test still works for
                // that kind.
                F->DataActual()->AddCondition()->SetType(cft_equal);
            },
            QString(), QByteArray()},
        {"only condition off", fdk_string, cdtStandart, "F",
            [](TColumnFilter *F, TCoolColumn *) { F->DataActual()->AddCondition(); }, QString(), QByteArray()},
        {"no field expression", fdk_string, cdtStandart, "", Simple(cft_contain, "x"), QString(), QByteArray()},
    };
    for (const TOutputCase &c : Cases) {
        // Names the row in each failure message, since all rows share the same checks.
        SCOPED_TRACE(c.Name);
        // Each row starts from an empty grid, so no filter, catalog or where function carries over
        // from the row before.
        Grid.Columns()->Clear();
        TCoolColumn *Col = Add(c.Kind, c.Type, c.Field);
        TColumnFilter *F = Col->Filter();
        c.Setup(F, Col);
        // The position is passed in and updated by the call. It tells whether a condition has
        // already been written.
        TSQLWhereConditionPosition Pos = swFirst;
        EXPECT_EQ(F->GetSQLWhereString(Pos), c.Sql);
        // Only a filter that wrote something may move the position on; an empty one must leave it
        // at swFirst, so that the next column still counts as the first.
        EXPECT_EQ(Pos, c.Sql.isEmpty() ? swFirst : swNext);
        // The SQL call may have moved the position, so it is reset to let the program start from
        // the same state.
        Pos = swFirst;
        const QByteArray Program = F->GetSQLWhereFilter(Pos);
        // Hex text makes a failure readable byte by byte. An empty expected program requires an
        // empty result here.
        EXPECT_EQ(Program.toHex(' '), c.Program.toHex(' '));
        EXPECT_EQ(Pos, c.Program.isEmpty() ? swFirst : swNext);
    }
}

TEST_F(GridFilterOutputs, RecordLayout)
{
    // 6, "ROK" in UTF-16LE, tag 3, 8 bytes of value, type, flags.
    const QByteArray R = TColumnFilter::CreateSQLFilterIntCondition(QStringLiteral("ROK"), 2000, cft_greater);
    // The length 9 has to be given because the bytes contain zeros, and a constructor that
    // measures the string would stop at the first one. The last byte, 8, is the length of the
    // value that follows.
    EXPECT_EQ(R.left(9), QByteArray("\x06R\0O\0K\0\x03\x08", 9));
    // Name length byte, three UTF-16 letters, tag and value length, the value itself, then type
    // and flags: 19 bytes in all.
    EXPECT_EQ(R.size(), 1 + 6 + 2 + 8 + 2);
    // 2000 is 0x07D0, stored with the low byte first and padded to eight bytes.
    EXPECT_EQ(R.mid(9, 8), QByteArray::fromHex("d007000000000000"));
    EXPECT_EQ(R.right(2), QByteArray("\x03\x00", 2));
    // Czech letters in the name and the value travel as UTF-16.
    EXPECT_EQ(TColumnFilter::CreateSQLFilterStrCondition(QStringLiteral("PŘÍJMENÍ"), QStringLiteral("Říha"), cft_starting, 2),
        TFilterProg().Text(QStringLiteral("PŘÍJMENÍ"), QStringLiteral("Říha"), 7, 2).Bytes);
    // A name too long for its length byte gives no record.
    EXPECT_TRUE(TColumnFilter::CreateSQLFilterIntCondition(QString(128, QLatin1Char('N')), 1, cft_equal).isEmpty());
    // The length byte counts bytes, not letters: 127 letters take 254 bytes and still fit, while
    // 128 would need 256. The cast to char matters because at() returns a char, which may be
    // signed and would then not equal the int 254.
    EXPECT_EQ(TColumnFilter::CreateSQLFilterIntCondition(QString(127, QLatin1Char('N')), 1, cft_equal).at(0), char(254));
}

TEST_F(GridFilterOutputs, GridJoinsColumnsAndSorts)
{
    TCoolColumn *Name = Add(fdk_string, cdtStandart, "JMENO");
    // This column gets no filter and sits between the two that have one, so it checks that an idle
    // column adds neither a condition nor an extra AND.
    TCoolColumn *Off = Add(fdk_integer, cdtStandart, "X");
    TCoolColumn *Year = Add(fdk_integer, cdtStandart, "ROK");
    Name->Filter()->SetFilterText(QStringLiteral("nov"));
    Year->Filter()->SetFilterText(QStringLiteral("2000"));
    Year->Filter()->SetFilterType(cft_greater);
    EXPECT_EQ(GetColumnsSQLWhereString(Grid.Columns()),
        QStringLiteral(R"((convert(lower(JMENO), 'US7ASCII') LIKE convert('%nov%', 'US7ASCII') ESCAPE '\') AND (ROK>2000))"));
    // The program is in postfix order: both records come first and And then combines them.
    EXPECT_EQ(GetColumnsSQLWhereFilter(Grid.Columns()),
        TFilterProg().Text(QStringLiteral("JMENO"), QStringLiteral("nov"), 8, 3).Int(QStringLiteral("ROK"), 2000, 3).And().Bytes);
    // Switching the type to cft_none disables the filter although its text remains. With one
    // condition left, the And must disappear as well.
    Name->Filter()->SetFilterType(cft_none);
    EXPECT_EQ(GetColumnsSQLWhereString(Grid.Columns()), QStringLiteral("(ROK>2000)"));
    EXPECT_EQ(GetColumnsSQLWhereFilter(Grid.Columns()), TFilterProg().Int(QStringLiteral("ROK"), 2000, 3).Bytes);

    // Priorities first, then column order; no field name, no sort.
    Year->SetSortType(csrtDesc);
    // Year and Name share priority 2, so the column order decides and JMENO comes before ROK, even
    // though Year was set up first.
    Year->SetSortPriority(2);
    Name->SetSortType(csrtAsc);
    Name->SetSortPriority(2);
    Off->SetSortType(csrtAsc);
    // A priority far above the others puts X last, although its column stands before ROK.
    Off->SetSortPriority(1000000);
    TCoolColumn *NoName = Add(fdk_integer, cdtStandart, "");
    NoName->SetSortType(csrtAsc);
    EXPECT_EQ(GetColumnsSQLOrderString(Grid.Columns()), QStringLiteral("JMENO ASC, ROK DESC, X ASC"));
    // The client form puts A or D directly before each field name and separates the fields with
    // semicolons.
    EXPECT_EQ(GetColumnsSQLOrderFilter(Grid.Columns()), QStringLiteral("AJMENO;DROK;AX"));
    // Without a sort type the column drops out of both strings, even though its priority is still
    // set.
    Off->SetSortType(csrtNo);
    EXPECT_EQ(GetColumnsSQLOrderString(Grid.Columns()), QStringLiteral("JMENO ASC, ROK DESC"));
    EXPECT_EQ(GetColumnsSQLOrderFilter(Grid.Columns()), QStringLiteral("AJMENO;DROK"));
}

TEST_F(GridFilterOutputs, UserWildcardsOnlyInSql)
{
    TCoolColumn *C = Add(fdk_string, cdtStandart, "F");
    C->Filter()->SetFilterText(QStringLiteral("a*b?"));
    C->Filter()->SetFilterType(cft_equal);
    C->Filter()->SetFilterOptions({coCaseSensitive});
    // The option belongs to the grid and is read when the condition is built, so setting it after
    // the filter still takes effect. Without it, as in the table row with a\*b?, the star and
    // question mark stay literal.
    Grid.SetOptions(Grid.Options() | TCoolGridOptions{cgoReplaceFilterChar});
    TSQLWhereConditionPosition Pos = swFirst;
    // The star becomes % and the question mark _, both unescaped so that LIKE treats them as
    // wildcards.
    EXPECT_EQ(C->Filter()->GetSQLWhereString(Pos), QStringLiteral(R"((F LIKE 'a%b_' ESCAPE '\'))"));
    // The position is not reset after the SQL call, yet the result is still the bare record:
    // joining is left to the grid's own functions.
    EXPECT_EQ(C->Filter()->GetSQLWhereFilter(Pos), TFilterProg().Text(QStringLiteral("F"), QStringLiteral("a*b?"), 1).Bytes);
}

TEST_F(GridFilterOutputs, TemplatesRefuseTypesTheyDoNotKnow)
{
    // The template methods are called directly, so the column's kind does not choose between them
    // and the number template can be tried on a text column.
    TColumnFilter *F = Add(fdk_string, cdtStandart, "F")->Filter();
    QString S;
    QByteArray P;
    // Ordering comparisons have no text template, so the call throws instead of building a wrong
    // condition.
    EXPECT_THROW(F->GetSQLStr(false, false, cft_greater, QStringLiteral("x"), S, P), EGridException);
    // The value 1 is a valid number, so it is the type that is refused here.
    EXPECT_THROW(F->GetSQLNum(cft_contain, QStringLiteral("1"), S, P), EGridException);
    // An invalid value never raises: it selects nothing.
    F->GetSQLNum(cft_contain, QStringLiteral("x"), S, P);
    // The same refused type does not throw when the value is unreadable, which shows that the
    // value is checked before the type.
    EXPECT_EQ(S, QStringLiteral("(1=2)"));
}
