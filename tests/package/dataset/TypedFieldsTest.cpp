/*
 * Checks how each typed field converts, limits, rounds and formats values. A test writes through
 * one accessor of a field, the value passes into the in-memory dataset as native bytes, and the
 * test reads it back through another accessor or looks at the bytes themselves. Failures are
 * compared by their full message text. The expected float texts use a decimal comma.
 */
#include "TestDataSet.h"

#include "platform/DateUtils.h"
#include "platform/SqlTimSt.h"
#include "DatabaseErrorText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// The test framework builds a new fixture for each test, so limits, formats and values set on a
// field don't leak into the next one. Within a test they stay, which is why the order of steps
// matters there.
class TypedFields : public ::testing::Test
{
protected:
    void SetUp() override { DS.Open(); }
    TZpField *F(const char *Name) { return DS.FieldByName(QString::fromUtf8(Name)); }
    // The cast is unchecked: T must be the class that the field's type in the list below creates.
    template <typename T>
    T *As(const char *Name) { return static_cast<T *>(F(Name)); }

    TTestDataSet DS{QStringLiteral("Q"),
                    {{"X", ftSmallint}, {"I", ftInteger}, {"W", ftWord}, {"SI", ftShortint}, {"BY", ftByte},
                     {"LW", ftLongWord}, {"L", ftLargeint}, {"FL", ftFloat}, {"C", ftCurrency}, {"SG", ftSingle},
                     {"BO", ftBoolean}, {"S", ftString, 5}, {"WS", ftWideString, 5}}};
};

TEST_F(TypedFields, IntegerRangesAndErrorTexts)
{
    struct Row { const char *Field; std::function<void(TZpField *)> Write; const char *Error; };
    // The rows cover both signs and both ways to fail. A value is converted first and
    // range-checked afterwards: 255.6 is rounded, so the message for BY names 256. LW is tried
    // just outside each end, at -1 and at 4294967296, which is one above its maximum.
    const Row rows[] = {
        {"X", [](TZpField *f) { f->SetAsInteger(40000); }, "40000 is not a valid value for field 'X'. The allowed range is -32768 to 32767"},
        {"I", [](TZpField *f) { f->SetAsLargeInt(5000000000LL); }, "5000000000 is not a valid value for field 'I'. The allowed range is -2147483648 to 2147483647"},
        {"W", [](TZpField *f) { f->SetAsInteger(-1); }, "-1 is not a valid value for field 'W'. The allowed range is 0 to 65535"},
        {"SI", [](TZpField *f) { f->SetAsInteger(128); }, "128 is not a valid value for field 'SI'. The allowed range is -128 to 127"},
        {"BY", [](TZpField *f) { f->SetAsFloat(255.6); }, "256 is not a valid value for field 'BY'. The allowed range is 0 to 255"},
        {"LW", [](TZpField *f) { f->SetAsInteger(-1); }, "-1 is not a valid value for field 'LW'. The allowed range is 0 to 4294967295"},
        {"LW", [](TZpField *f) { f->SetAsLargeInt(4294967296LL); }, "4294967296 is not a valid value for field 'LW'. The allowed range is 0 to 4294967295"},
        {"I", [](TZpField *f) { f->SetAsString(QStringLiteral("12a")); }, "'12a' is not a valid integer value for field 'I'"},
        {"L", [](TZpField *f) { f->SetAsString(QStringLiteral("x")); }, "'x' is not a valid integer value for field 'L'"},
        {"FL", [](TZpField *f) { f->SetAsString(QStringLiteral("1.5.2")); }, "'1.5.2' is not a valid floating point value for field 'FL'"},
    };
    for (const Row &r : rows) {
        TZpField *f = F(r.Field);
        // Starting from null makes the last check meaningful: a value left by an earlier row for
        // the same field would hide whether the failed write stored something.
        f->Clear();
        EXPECT_EQ(DatabaseErrorText([&] { r.Write(f); }), QString::fromUtf8(r.Error));
        EXPECT_TRUE(f->IsNull()) << r.Field << ": nothing may be written on a failed check";
    }
}

TEST_F(TypedFields, OwnLimitsReplaceTheClassRange)
{
    auto *x = As<TZpSmallintField>("X");
    // Once set, the field's own limits appear in the message in place of the type's range: 0 fits
    // a 16-bit integer but is below 1. The upper limit is inclusive, as 10 is accepted.
    x->SetMinValue(1);
    x->SetMaxValue(10);
    EXPECT_EQ(DatabaseErrorText([&] { x->SetAsInteger(0); }),
              QStringLiteral("0 is not a valid value for field 'X'. The allowed range is 1 to 10"));
    x->SetAsInteger(10);
    // A new limit is itself checked against the range of the type, not against the current limits,
    // and a refused one leaves the old limit of 10 in force.
    EXPECT_EQ(DatabaseErrorText([&] { x->SetMaxValue(70000); }),
              QStringLiteral("70000 is not a valid value for field 'X'. The allowed range is -32768 to 32767"));
    EXPECT_EQ(x->MaxValue(), 10);

    auto *lw = As<TZpLongWordField>("LW");
    lw->SetMinValue(5);
    lw->SetMaxValue(6);
    // The value is reported as the signed -1 that was passed in, not as its unsigned bit pattern
    // 4294967295.
    EXPECT_EQ(DatabaseErrorText([&] { lw->SetAsInteger(-1); }),
              QStringLiteral("-1 is not a valid value for field 'LW'. The allowed range is 5 to 6"));

    auto *fl = As<TZpFloatField>("FL");
    fl->SetAsFloat(-1e300); // limits 0 and 0: anything
    // Only a pair other than 0 and 0 limits the field, so the range 0 to 1 starts to apply when
    // the maximum is set.
    fl->SetMinValue(0);
    fl->SetMaxValue(1);
    EXPECT_EQ(DatabaseErrorText([&] { fl->SetAsFloat(1.5); }),
              QStringLiteral("1,5 is not a valid value for field 'FL'. The allowed range is 0 to 1"));

    auto *l = As<TZpLargeintField>("L");
    // The lowest 64-bit value must pass, as no limits are set on this field.
    l->SetAsLargeInt(INT64_MIN);
    EXPECT_EQ(l->AsLargeInt(), INT64_MIN);
}

TEST_F(TypedFields, RoundingHalvesToEven)
{
    struct Row { double In; int Out; };
    // A half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Rounding halves away from
    // zero would give 3 and -3 for the first and third rows. 2.6 is no half and simply goes to the
    // nearest integer.
    const Row rows[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {0.5, 0}, {1.5, 2}, {2.6, 3}};
    for (const char *name : {"I", "L", "X"})
        for (const Row &r : rows) {
            F(name)->SetAsFloat(r.In);
            EXPECT_EQ(F(name)->AsInteger(), r.Out) << name << " " << r.In;
        }
    // The same rule holds in the other direction, when a float field keeps 2.5 and is read as an
    // integer.
    F("FL")->SetAsFloat(2.5);
    EXPECT_EQ(F("FL")->AsInteger(), 2);
    EXPECT_EQ(F("FL")->AsLargeInt(), 2);
}

TEST_F(TypedFields, NarrowIntegersInNativeForm)
{
    struct Row { const char *Field; int Value; QByteArray Native; };
    // Native form is little-endian two's complement at the width of the type: -2 is FE FF in two
    // bytes and FE FF FF FF in four.
    const Row rows[] = {
        {"X", -2, QByteArray("\xFE\xFF", 2)},
        {"W", 65535, QByteArray("\xFF\xFF", 2)},
        {"SI", -1, QByteArray("\xFF", 1)},
        {"BY", 200, QByteArray("\xC8", 1)},
        {"I", -2, QByteArray("\xFE\xFF\xFF\xFF", 4)},
    };
    for (const Row &r : rows) {
        F(r.Field)->SetAsInteger(r.Value);
        EXPECT_EQ(DS.Native(F(r.Field)).value(), r.Native) << r.Field;
        EXPECT_EQ(F(r.Field)->AsInteger(), r.Value) << r.Field;
        // The variant is a plain integer whatever the width of the field, so callers don't see the
        // narrow type.
        EXPECT_EQ(F(r.Field)->AsVariant().VarType(), varInteger);
    }
    F("I")->SetAsInteger(-1);
    // Reading as unsigned reinterprets the 32 bits without a range check, so -1 becomes
    // 4294967295.
    EXPECT_EQ(F("I")->AsLongWord(), 4294967295u);
    // A leading $ marks hexadecimal, so the text $10 is 16.
    F("I")->SetAsString(QStringLiteral("$10"));
    EXPECT_EQ(F("I")->AsInteger(), 16);
    // An empty text clears an integer field; it is neither 0 nor a conversion error.
    F("I")->SetAsString(QString());
    EXPECT_TRUE(F("I")->IsNull());
}

TEST_F(TypedFields, LongWordAndLargeint)
{
    TZpField *lw = F("LW");
    // Unlike SetAsInteger(-1), which is refused for this field, AssignValue takes the bits of the
    // integer as they are.
    lw->AssignValue(TVarRec(-1));
    EXPECT_EQ(lw->AsLongWord(), 4294967295u);
    lw->SetAsLargeInt(3000000000LL);
    // Reading can fail as well: 3000000000 fits the field but not a signed 32-bit result, and the
    // message gives the range that could be read, not the field's own.
    EXPECT_EQ(DatabaseErrorText([&] { lw->AsInteger(); }),
              QStringLiteral("3000000000 is not a valid value for field 'LW'. The allowed range is 0 to 2147483647"));
    EXPECT_EQ(lw->AsString(), QStringLiteral("3000000000"));
    EXPECT_EQ(lw->AsVariant().VarType(), varUInt32);

    TZpField *l = F("L");
    l->SetAsLargeInt(5000000000LL);
    // A large integer is cut to its low 32 bits without an error: 5000000000 - 4294967296 =
    // 705032704.
    EXPECT_EQ(l->AsInteger(), 705032704);
    EXPECT_EQ(l->AsLongWord(), 705032704u);
    EXPECT_EQ(l->DisplayWidth(), 15);
    EXPECT_EQ(l->AsVariant().VarType(), varInt64);
    l->SetAsString(QStringLiteral("-9223372036854775808"));
    EXPECT_EQ(l->AsLargeInt(), INT64_MIN);
}

TEST_F(TypedFields, FloatTextsAndPrecision)
{
    auto *fl = As<TZpFloatField>("FL");
    // Precision is held between 2 and 15: 20 becomes 15, 1 becomes 2, and 9 is kept.
    for (auto [in, out] : {std::pair{20, 15}, {1, 2}, {9, 9}}) {
        fl->SetPrecision(in);
        EXPECT_EQ(fl->Precision(), out);
    }
    fl->SetAsString(QStringLiteral("1234,5"));
    EXPECT_EQ(fl->AsFloat(), 1234.5);
    EXPECT_EQ(fl->AsString(), QStringLiteral("1234,5"));
    // The format pattern is written with a point, while the resulting text has the comma.
    fl->SetDisplayFormat(QStringLiteral("0.00"));
    EXPECT_EQ(fl->DisplayText(), QStringLiteral("1234,50"));
    EXPECT_EQ(fl->Text(), QStringLiteral("1234,50")); // no edit format: the display format
    fl->SetEditFormat(QStringLiteral("0"));
    // Formatting rounds the half up, to 1235. The half-to-even rule used for integer conversion
    // would give 1234.
    EXPECT_EQ(fl->Text(), QStringLiteral("1235"));

    TZpField *c = F("C");
    c->SetAsFloat(1234.5);
    // The display text carries the currency symbol, but the text for editing is the bare number
    // with two decimals.
    EXPECT_EQ(c->DisplayText(), FloatToStrF(1234.5, ffCurrency, 15, FormatSettings.CurrencyDecimals));
    EXPECT_TRUE(c->DisplayText().contains(FormatSettings.CurrencyString));
    EXPECT_EQ(c->Text(), QStringLiteral("1234,50"));

    auto *sg = As<TZpSingleField>("SG");
    sg->SetPrecision(12);
    // A single holds about seven significant digits, so the upper bound is lower here. At that
    // precision the inexact 0.1f still prints as 0,1; more digits would show its error.
    EXPECT_EQ(sg->Precision(), 7);
    sg->SetAsFloat(0.1);
    EXPECT_EQ(sg->AsSingle(), 0.1f);
    EXPECT_EQ(sg->AsString(), QStringLiteral("0,1"));
    EXPECT_EQ(DS.Native(sg)->size(), 4);
}

TEST_F(TypedFields, BooleanDisplayValues)
{
    auto *bo = As<TZpBooleanField>("BO");
    // Five characters are the length of "False", the longer of the default texts.
    EXPECT_EQ(bo->DisplayWidth(), 5);
    bo->SetAsBoolean(true);
    EXPECT_EQ(bo->AsString(), QStringLiteral("True"));
    bo->SetDisplayValues(QStringLiteral("Ano;Ne"));
    EXPECT_EQ(bo->AsString(), QStringLiteral("Ano"));
    struct Row { const char *Text; int Expected; }; // 1 true, 0 false, -1 null
    // Any prefix of a display value matches, ignoring case, so "a" and "AN" both mean "Ano". The
    // empty text gives null while both values have a text.
    const Row rows[] = {{"a", 1}, {"AN", 1}, {"ano", 1}, {"n", 0}, {"NE", 0}, {"", -1}};
    for (const Row &r : rows) {
        // Puts the opposite value in first, or true when null is expected, so a SetAsString that
        // did nothing would be noticed.
        bo->SetAsBoolean(r.Expected != 1);
        bo->SetAsString(QString::fromUtf8(r.Text));
        if (r.Expected < 0)
            EXPECT_TRUE(bo->IsNull()) << r.Text;
        else
            EXPECT_EQ(bo->AsBoolean(), r.Expected == 1) << r.Text;
    }
    // Text longer than the display value is not a match, even if it begins with it.
    for (const char *bad : {"x", "Anoo", "Nee"})
        EXPECT_EQ(DatabaseErrorText([&] { bo->SetAsString(QString::fromUtf8(bad)); }),
                  QStringLiteral("'%1' is not a valid boolean value for field 'BO'").arg(QString::fromUtf8(bad)));
    // Without a second part the text for false is empty. An empty string then matches false and is
    // stored as such, instead of clearing the field.
    bo->SetDisplayValues(QStringLiteral("Ano"));
    bo->SetAsString(QString());
    EXPECT_FALSE(bo->IsNull());
    EXPECT_FALSE(bo->AsBoolean());
    bo->SetAsString(QStringLiteral("a"));
    EXPECT_TRUE(bo->AsBoolean());
    bo->SetDisplayValues(QString());
    EXPECT_EQ(bo->AsString(), QStringLiteral("True"));
    EXPECT_EQ(bo->AsVariant().VarType(), varBoolean);
}

TEST_F(TypedFields, StringsKeepTheirSize)
{
    TZpField *s = F("S");
    TZpField *ws = F("WS");
    // Native size includes the terminator: 5 + 1 bytes for the ANSI field and (5 + 1) * 2 for the
    // wide one.
    EXPECT_EQ(s->DataSize(), 6);
    EXPECT_EQ(ws->DataSize(), 12);
    EXPECT_EQ(s->IOSize(), 8193);
    EXPECT_EQ(ws->IOSize(), 16386);
    // Text that is too long is cut to five characters without an error. The native ANSI value
    // keeps its closing zero byte, while AsBytes of the wide field leaves the terminator out: 5 *
    // 2 = 10.
    s->SetAsString(QStringLiteral("abcdefgh"));
    ws->SetAsString(QString::fromUtf8("žluťoučký"));
    EXPECT_EQ(s->AsString(), QStringLiteral("abcde"));
    EXPECT_EQ(DS.Native(s).value(), QByteArray("abcde\0", 6));
    EXPECT_EQ(ws->AsString(), QString::fromUtf8("žluťo"));
    EXPECT_EQ(ws->AsBytes().size(), 10);
    s->SetAsString(QString::fromUtf8("čř"));
    // The ANSI field stores one byte per character in a Central European code page, so these two
    // letters take two bytes, not the four of UTF-8.
    EXPECT_EQ(s->AsAnsiString(), QByteArray("\xE8\xF8"));
    EXPECT_EQ(s->AsVariant().VarType(), varString);
    EXPECT_EQ(ws->AsVariant().VarType(), varUString);

    struct Row { const char *Text; bool Expected; };
    // Not every affirmative word counts: "yes" and "T" read as true, but "Ja" as false. Empty text
    // and null also read as false rather than raising.
    const Row rows[] = {{"yes", true}, {"Ja", false}, {"T", true}, {"", false}};
    for (const Row &r : rows) {
        s->SetAsString(QString::fromUtf8(r.Text));
        EXPECT_EQ(s->AsBoolean(), r.Expected) << r.Text;
    }
    s->Clear();
    EXPECT_FALSE(s->AsBoolean());
    EXPECT_TRUE(s->AsVariant().IsNull());
    s->SetAsBoolean(true);
    EXPECT_EQ(s->AsString(), QStringLiteral("T"));
    s->SetAsInteger(-42);
    EXPECT_EQ(s->AsInteger(), -42);
    s->SetAsString(QString());
    // Empty text in a string field does not read as 0; the conversion raises.
    EXPECT_THROW(s->AsInteger(), EConvertError);

    // The size is tried on a closed dataset, where a negative one is refused with its own message.
    DS.Close();
    EXPECT_EQ(DatabaseErrorText([&] { s->SetSize(-1); }), QStringLiteral("Invalid field size"));
}

} // namespace
