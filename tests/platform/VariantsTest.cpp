/*
 * Checks how the variant type stores, converts, compares and copies its values. The tests share a
 * fixture that puts Czech format settings in force, so expected texts use a decimal comma and
 * day-first dates. Tables of cases cover the plain conversions, while single checks pin down
 * rounding, range limits, Null against Unassigned, and the class of exception for a refused
 * operation. Because comparing variants converts between types, tests of conversion results check
 * the type code as well as the value. The last test ties a variant to an object's lifetime through
 * a handle.
 */
#include "platform/Variants.h"

#include "platform/PrintQt.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <limits>

namespace {

// Runs f and returns the Message of the E it throws, so a test can compare the exact wording. If f
// returns normally, the placeholder text comes back and the comparison fails showing it. An
// exception of another class is not caught here and leaves through the caller.
template <typename E, typename F>
QString ErrorOf(F f)
{
    try {
        f();
    } catch (const E &e) {
        return e.Message;
    }
    return QStringLiteral("<no exception of the expected class>");
}

class VariantTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture object for each test, so the override is in place before a
    // test body starts. Expectations such as "1,5" and "05.03.2024" depend on it.
    TFormatSettingsOverride FCzech{TFormatSettings::Czech()};
};

} // namespace

TEST_F(VariantTest, ConstructorsGiveTheTypeCodes)
{
    // Each row pairs a constructor or factory with the code it must yield. The casts matter: they
    // select the overload for the narrow integer types, where a bare 1 would give varInteger.
    struct Case
    {
        Variant value;
        TVarType type;
    } cases[] = {
        {Variant(), varEmpty},
        {Null(), varNull},
        {Variant(true), varBoolean},
        {Variant(static_cast<signed char>(-1)), varShortInt},
        {Variant(static_cast<unsigned char>(1)), varByte},
        {Variant(static_cast<short>(1)), varSmallint},
        {Variant(static_cast<unsigned short>(1)), varWord},
        {Variant(1), varInteger},
        {Variant(1u), varUInt32},
        {Variant(int64_t(1)), varInt64},
        {Variant(uint64_t(1)), varUInt64},
        {Variant(1.5f), varSingle},
        {Variant(1.5), varDouble},
        {Variant(Currency::FromScaled(1)), varCurrency},
        {Variant::FromDateTime(1.5), varDate},
        {Variant::FromOleStr("a"), varOleStr},
        {Variant(QStringLiteral("a")), varUString},
        {Variant("a"), varUString},
        {Variant(QByteArray("a")), varString},
        {Variant(TSQLTimeStamp{}), VarSQLTimeStamp()},
        {Variant(TSQLTimeStampOffset{}), VarSQLTimeStampOffset()},
        {Variant::FromBytes("ab"), TVarType(varArray | varByte)},
        {VarArrayOf({1, 2}), TVarType(varArray | varVariant)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VarType(c.value), c.type) << VarTypeAsText(c.type).toStdString();
    // These codes are pinned as numbers, so renumbering the constants fails here even if the table
    // above still agrees with itself. The two timestamp codes come from function calls and are
    // only required to differ from each other.
    EXPECT_EQ(varUString, 258);
    EXPECT_EQ(varString, 256);
    EXPECT_EQ(varArray, 0x2000);
    EXPECT_NE(VarSQLTimeStamp(), VarSQLTimeStampOffset());
}

// Null and Unassigned are different values and convert differently.
TEST_F(VariantTest, NullAndUnassignedAreToldApart)
{
    const Variant null = Null();
    const Variant empty = Unassigned();
    EXPECT_TRUE(VarIsNull(null));
    EXPECT_FALSE(VarIsEmpty(null));
    EXPECT_TRUE(VarIsEmpty(empty));
    EXPECT_FALSE(VarIsNull(empty));
    // VarIsClear accepts the unassigned value but not Null, so it cannot stand in for a test for
    // Null.
    EXPECT_TRUE(VarIsClear(empty));
    EXPECT_FALSE(VarIsClear(null));

    EXPECT_EQ(VarToStr(null), "");
    // The default replaces Null alone. An unassigned value converts to an empty string first, so
    // VarToStrDef returns "" for it and not "x".
    EXPECT_EQ(VarToStrDef(null, "x"), "x");
    EXPECT_EQ(VarToStr(empty), "");
    EXPECT_EQ(VarToStrDef(empty, "x"), "");
    EXPECT_EQ(empty.AsString(), "");
    EXPECT_EQ(empty.AsInteger(), 0);
    EXPECT_EQ(empty.AsDouble(), 0.0);
    EXPECT_FALSE(empty.AsBoolean());
    EXPECT_EQ(empty.AsDateTime(), 0.0);

    // Null refuses the typed getters, although VarToStr above turns it into an empty string. The
    // message names the target type, and a string target reads "String", whereas a string source
    // reads "UnicodeString" in the number conversion test.
    EXPECT_EQ(ErrorOf<EVariantTypeCastError>([&] { null.AsString(); }),
              "Could not convert variant of type (Null) into type (String)");
    EXPECT_EQ(ErrorOf<EVariantTypeCastError>([&] { null.AsInteger(); }),
              "Could not convert variant of type (Null) into type (Integer)");
    EXPECT_EQ(ErrorOf<EVariantTypeCastError>([&] { null.AsDouble(); }),
              "Could not convert variant of type (Null) into type (Double)");
    EXPECT_EQ(ErrorOf<EVariantTypeCastError>([&] { null.AsBoolean(); }),
              "Could not convert variant of type (Null) into type (Boolean)");
    EXPECT_EQ(ErrorOf<EVariantTypeCastError>([&] { null.AsDateTime(); }),
              "Could not convert variant of type (Null) into type (Date)");
    EXPECT_EQ(ErrorOf<EVariantTypeCastError>([&] { VarAsType(null, varUString); }),
              "Could not convert variant of type (Null) into type (String)");
}

TEST_F(VariantTest, ToStringFollowsTheSettings)
{
    // Currency is given as a scaled integer with four decimals, so 15000 is 1.5. The float 0.1f
    // must print as "0,1", without the extra digits that widening it to double would show. A date
    // with no time part prints without a time.
    struct Case
    {
        Variant value;
        const char *text;
    } cases[] = {
        {Variant(true), "True"},
        {Variant(false), "False"},
        {Variant(42), "42"},
        {Variant(int64_t(-9000000000)), "-9000000000"},
        {Variant(std::numeric_limits<uint64_t>::max()), "18446744073709551615"},
        {Variant(1.5), "1,5"},
        {Variant(0.1f), "0,1"},
        {Variant(Currency::FromScaled(15000)), "1,5"},
        {Variant::FromDateTime(EncodeDateTime(2024, 3, 5, 14, 7, 9, 0)), "05.03.2024 14:07:09"},
        {Variant::FromDateTime(EncodeDate(2024, 3, 5)), "05.03.2024"},
        {Variant(QByteArray("\xE8")), "č"}, // the ANSI code page
        {Variant("žluť"), "žluť"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VarToStr(c.value), QString::fromUtf8(c.text)) << c.text;
    // The inner override takes over from the fixture's Czech settings, so the same 1.5 that gave
    // "1,5" in the table now gives a decimal point.
    TFormatSettingsOverride dot(TFormatSettings::Invariant());
    EXPECT_EQ(VarToStr(Variant(1.5)), "1.5");
}

TEST_F(VariantTest, StringsConvertToNumbersThroughTheSettings)
{
    EXPECT_EQ(Variant("1,5").AsDouble(), 1.5);
    EXPECT_EQ(Variant("42").AsInteger(), 42);
    EXPECT_EQ(Variant(" 42 ").AsInt64(), 42);
    // Text with a fraction is accepted for an integer: it is read as a number, then rounded with
    // halves going to the even neighbour. So 1.5 and 2.5 both give 2, and 3.5 gives 4.
    EXPECT_EQ(Variant("1,5").AsInteger(), 2);
    EXPECT_EQ(Variant("2,5").AsInteger(), 2); // banker's rounding
    // Currency keeps four decimals: 1.23455 scales to 12345.5, which rounds to the even 12346.
    EXPECT_EQ(Variant("1,23455").AsCurrency().Value, 12346);
    // True becomes -1, not 1, whether it starts as a Boolean or as the word "true".
    EXPECT_EQ(Variant("true").AsInteger(), -1);
    EXPECT_EQ(Variant(true).AsInteger(), -1);
    EXPECT_EQ(Variant(2.5).AsInteger(), 2);
    EXPECT_EQ(Variant(3.5).AsInt64(), 4);
    EXPECT_EQ(Variant(Currency::FromScaled(25000)).AsInteger(), 2);
    // The scaled -35000 is -3.5, which rounds to the even -4; the 2.5 on the line before rounds to
    // 2.
    EXPECT_EQ(Variant(Currency::FromScaled(-35000)).AsInteger(), -4);
    EXPECT_EQ(Variant("5.3.2024").AsDateTime(), EncodeDate(2024, 3, 5));
    EXPECT_EQ(ErrorOf<EVariantTypeCastError>([] { Variant("abc").AsInteger(); }),
              "Could not convert variant of type (UnicodeString) into type (Integer)");
    EXPECT_THROW(Variant("1.5").AsDouble(), EVariantTypeCastError); // not with a Czech comma
    EXPECT_THROW(Variant("abc").AsDateTime(), EVariantTypeCastError);
    // An array does not convert to a number, even when it holds a single integer.
    EXPECT_THROW(VarArrayOf({1}).AsInteger(), EVariantTypeCastError);
}

TEST_F(VariantTest, BooleansFromText)
{
    // Text is matched to the English words without regard to case, and numeric text counts as true
    // when it is not zero. The Czech word "ano" below is refused although Czech settings are
    // active.
    struct Case
    {
        const char *text;
        bool value;
    } cases[] = {{"true", true}, {"False", false}, {"TRUE", true}, {"0", false}, {"-1", true}, {"2", true}};
    for (const Case &c : cases)
        EXPECT_EQ(Variant(c.text).AsBoolean(), c.value) << c.text;
    EXPECT_THROW(Variant("ano").AsBoolean(), EVariantTypeCastError);
    // A number is tested against zero without being rounded first; rounding 0.5 to the even
    // neighbour would give 0 and so false.
    EXPECT_TRUE(Variant(0.5).AsBoolean());
    EXPECT_FALSE(Variant(0).AsBoolean());
}

TEST_F(VariantTest, RangeChecks)
{
    EXPECT_THROW(Variant(int64_t(1) << 40).AsInteger(), EVariantOverflowError);
    // A negative value going to an unsigned type must raise an error, not wrap round to a large
    // number such as 4294967295.
    EXPECT_THROW(Variant(-1).AsCardinal(), EVariantOverflowError);
    EXPECT_THROW(Variant(-1).AsUInt64(), EVariantOverflowError);
    EXPECT_THROW(Variant(std::numeric_limits<uint64_t>::max()).AsInt64(), EVariantOverflowError);
    EXPECT_THROW(Variant(1e300).AsInt64(), EVariantOverflowError);
    EXPECT_THROW(Variant(1e300).AsSingle(), EVariantOverflowError);
    EXPECT_THROW(Variant(1e300).AsCurrency(), EVariantOverflowError);
    // The largest value of each unsigned type still has to pass, so the range checks must include
    // their upper limit.
    EXPECT_EQ(Variant(4294967295u).AsCardinal(), 4294967295u);
    EXPECT_EQ(Variant(std::numeric_limits<uint64_t>::max()).AsUInt64(), std::numeric_limits<uint64_t>::max());
}

TEST_F(VariantTest, VarAsType)
{
    // Unassigned converts to the target's zero or empty value. A varVariant target leaves the
    // value's own type in place, so 1 stays a varInteger. Text turned into a byte array gives two
    // bytes per character, low byte first: "ab" becomes a, 0, b, 0. The explicit length 4 keeps
    // the zero bytes in the expected value.
    struct Case
    {
        Variant from;
        TVarType type;
        Variant expected;
    } cases[] = {
        {Variant("42"), varInteger, Variant(42)},
        {Variant(42), varUString, Variant("42")},
        {Variant(42), varString, Variant(QByteArray("42"))},
        {Variant(42), varOleStr, Variant::FromOleStr("42")},
        {Unassigned(), varInteger, Variant(0)},
        {Unassigned(), varUString, Variant("")},
        {Variant(1.5), varCurrency, Variant(Currency::FromScaled(15000))},
        {Variant(Currency::FromScaled(15000)), varDouble, Variant(1.5)},
        {Variant(1.5), varDate, Variant::FromDateTime(1.5)},
        {Variant("1,5"), varSingle, Variant(1.5f)},
        {Variant(200), varByte, Variant(static_cast<unsigned char>(200))},
        {Variant(-200), varSmallint, Variant(static_cast<short>(-200))},
        {Variant("true"), varBoolean, Variant(true)},
        {Variant(1), varVariant, Variant(1)},
        {Null(), varNull, Null()},
        {Variant("ab"), TVarType(varArray | varByte), Variant::FromBytes(QByteArray("a\0b\0", 4))},
    };
    for (const Case &c : cases) {
        const Variant r = VarAsType(c.from, c.type);
        // The type needs its own check because == converts: an unconverted 42 would still equal
        // the expected "42".
        EXPECT_EQ(VarType(r), VarType(c.expected)) << VarTypeAsText(c.type).toStdString();
        EXPECT_TRUE(r == c.expected) << VarTypeAsText(c.type).toStdString();
    }
    EXPECT_THROW(VarAsType(Variant(300), varByte), EVariantOverflowError);
    EXPECT_THROW(VarAsType(Variant(70000), varWord), EVariantOverflowError);
    EXPECT_THROW(VarAsType(Null(), varInteger), EVariantTypeCastError);
    // The two failures differ: varDispatch is a known code with no conversion from an integer, so
    // it is a cast error, while 0x0FFE is rejected as a type code.
    EXPECT_THROW(VarAsType(Variant(1), varDispatch), EVariantTypeCastError);
    EXPECT_THROW(VarAsType(Variant(1), 0x0FFE), EVariantBadVarTypeError);
}

TEST_F(VariantTest, Comparisons)
{
    EXPECT_TRUE(Variant(1) == Variant(1.0));
    EXPECT_TRUE(Variant(1) == Variant("1"));
    EXPECT_TRUE(Variant("abc") == Variant(QByteArray("abc")));
    EXPECT_FALSE(Variant("abc") == Variant("ABC"));
    EXPECT_TRUE(Variant("a") < Variant("b"));
    EXPECT_TRUE(Variant(2) > Variant(1.5));
    EXPECT_TRUE(Variant(Currency::FromScaled(15000)) == Variant(1.5));
    EXPECT_TRUE(Variant(Currency::FromScaled(10000)) == Variant(1));
    // Mixed signed and unsigned values must compare by their true size; read as a signed 64-bit
    // number, the left side would be -1 and sort first.
    EXPECT_TRUE(Variant(std::numeric_limits<uint64_t>::max()) > Variant(std::numeric_limits<int64_t>::max()));
    // The two numbers are 2^53 + 1 and 2^53, which become the same double. They differ here only
    // if 64-bit integers are compared as integers.
    EXPECT_FALSE(Variant(int64_t(9007199254740993)) == Variant(int64_t(9007199254740992)));
    EXPECT_TRUE(Variant(true) == Variant(-1));
    EXPECT_TRUE(Variant::FromDateTime(EncodeDate(2024, 3, 5)) == Variant("5.3.2024"));

    // Null equals only Null and sorts before everything; Unassigned is the other side's zero.
    EXPECT_TRUE(Null() == Null());
    EXPECT_FALSE(Null() == Variant(0));
    EXPECT_TRUE(Null() != Variant(""));
    EXPECT_TRUE(Null() < Variant(-5));
    EXPECT_TRUE(Variant(-5) > Null());
    EXPECT_TRUE(Unassigned() == Variant(0));
    // Unassigned takes on the zero value of whatever it is compared with, so it equals both 0 and
    // the empty string, yet not Null.
    EXPECT_TRUE(Unassigned() == Variant(""));
    EXPECT_TRUE(Unassigned() == Unassigned());
    EXPECT_FALSE(Unassigned() == Null());
    EXPECT_TRUE(Unassigned() < Variant(1));

    // With ==, text that is no number raises an error against an integer. VarSameValue answers
    // false for the same pair, which suits callers that cannot rule out such a mix.
    EXPECT_THROW((void)(Variant("abc") == Variant(5)), EVariantTypeCastError);
    EXPECT_FALSE(VarSameValue(Variant("abc"), Variant(5)));
    EXPECT_TRUE(VarSameValue(Variant(1), Variant("1")));
    EXPECT_EQ(VarCompareValue(Variant(1), Variant(2)), vrLessThan);
    EXPECT_EQ(VarCompareValue(VarArrayOf({1}), Variant(1)), vrNotEqual);
    // Arrays are compared element by element under the same converting rules, so 1 matches 1.0.
    // They have equality but no order: < raises an error.
    EXPECT_TRUE(VarArrayOf({1, "a"}) == VarArrayOf({1.0, "a"}));
    EXPECT_FALSE(VarArrayOf({1, "a"}) == VarArrayOf({1, "b"}));
    EXPECT_THROW((void)(VarArrayOf({1}) < VarArrayOf({2})), EVariantInvalidOpError);
}

TEST_F(VariantTest, ByteArrays)
{
    // The bounds are inclusive, so {0, 3} makes four elements, and dimensions are numbered from 1.
    // Values put in are converted to the element type, which is why the text "7" is stored as byte
    // 7. Elements not yet written read as zero.
    Variant a = VarArrayCreate({0, 3}, varByte);
    EXPECT_EQ(VarType(a), varArray | varByte);
    EXPECT_TRUE(VarIsArray(a));
    EXPECT_EQ(VarArrayDimCount(a), 1);
    EXPECT_EQ(VarArrayLowBound(a, 1), 0);
    EXPECT_EQ(VarArrayHighBound(a, 1), 3);
    VarArrayPut(a, Variant(255), 0);
    VarArrayPut(a, Variant("7"), 3);
    EXPECT_EQ(VarArrayGet(a, 0).AsInteger(), 255);
    EXPECT_EQ(VarType(VarArrayGet(a, 0)), varByte);
    EXPECT_EQ(VarToBytes(a), QByteArray("\xFF\0\0\x07", 4));
    EXPECT_THROW(VarArrayPut(a, Variant(256), 1), EVariantOverflowError);
    EXPECT_THROW(VarArrayGet(a, 4), EVariantBadIndexError);
    EXPECT_THROW(VarArrayGet(a, -1), EVariantBadIndexError);
    EXPECT_THROW(VarArrayHighBound(a, 2), EVariantBadIndexError);

    // a copy is a value of its own
    Variant b = a;
    VarArrayPut(b, Variant(1), 1);
    // Zero here shows two things: the write to b did not reach a, and the refused 256 above left
    // the element unchanged.
    EXPECT_EQ(VarArrayGet(a, 1).AsInteger(), 0);
    EXPECT_EQ(VarArrayGet(b, 1).AsInteger(), 1);
    Variant c = b;
    // VarArrayLock hands out a raw pointer to the elements, to be paired with VarArrayUnlock. A
    // write through it must change c alone, so b, from which c was copied, still reads 0 at index
    // 2.
    auto *p = static_cast<unsigned char *>(VarArrayLock(c));
    p[2] = 9;
    VarArrayUnlock(c);
    EXPECT_EQ(VarArrayGet(c, 2).AsInteger(), 9);
    EXPECT_EQ(VarArrayGet(b, 2).AsInteger(), 0);

    // The argument is the new upper bound, not a count: 5 gives six elements, keeping the first
    // four and filling the rest with zeros. With a lower bound of 0, -1 gives an empty array.
    VarArrayRedim(c, 5);
    EXPECT_EQ(VarToBytes(c), QByteArray("\xFF\x01\x09\x07\0\0", 6));
    VarArrayRedim(c, -1);
    EXPECT_EQ(VarToBytes(c).size(), 0);

    const Variant fromBytes = Variant::FromBytes(QByteArray("\0\x01\x02", 3));
    EXPECT_EQ(VarArrayHighBound(fromBytes, 1), 2);
    EXPECT_EQ(fromBytes.AsBytes(), QByteArray("\0\x01\x02", 3));
    EXPECT_THROW(VarToStr(fromBytes), EVariantTypeCastError);
    Variant notBytes = VarArrayOf({1});
    EXPECT_THROW(VarArrayLock(notBytes), EVariantInvalidOpError);
}

TEST_F(VariantTest, OtherArrays)
{
    Variant a = VarArrayCreate({1, 2}, varInteger);
    EXPECT_EQ(VarArrayLowBound(a, 1), 1);
    EXPECT_EQ(VarType(VarArrayGet(a, 1)), varInteger);
    VarArrayPut(a, Variant("12"), 2);
    EXPECT_EQ(VarType(VarArrayGet(a, 2)), varInteger);
    EXPECT_EQ(VarArrayGet(a, 2).AsInteger(), 12);
    EXPECT_THROW(VarArrayGet(a, 0), EVariantBadIndexError);

    const Variant mixed = VarArrayOf({1, "a", Null()});
    EXPECT_EQ(VarArrayHighBound(mixed, 1), 2);
    EXPECT_EQ(VarType(VarArrayGet(mixed, 1)), varUString);
    EXPECT_TRUE(VarIsNull(VarArrayGet(mixed, 2)));
    // Elements of a variant array are converted to bytes one at a time, so 65 and 66 become "AB".
    EXPECT_EQ(VarArrayOf({65, 66}).AsBytes(), QByteArray("AB"));

    // Two pairs of bounds would mean two dimensions, which creation refuses. An upper bound of 3
    // under a lower bound of 5 is refused with the same error.
    EXPECT_THROW(VarArrayCreate({0, 1, 2, 3}, varByte), EVariantBadIndexError);
    EXPECT_THROW(VarArrayCreate({5, 3}, varByte), EVariantBadIndexError);
    EXPECT_THROW(VarArrayCreate({0, 1}, varDispatch), EVariantBadVarTypeError);
    EXPECT_THROW(VarArrayLowBound(Variant(1), 1), EVariantInvalidOpError);
}

TEST_F(VariantTest, QtValuesRoundTrip)
{
    // Null and Unassigned are both in the list, so they must stay distinct on the way through
    // QVariant and back.
    const Variant values[] = {Variant(true), Variant(7), Variant(int64_t(1) << 40), Variant(2.5), Variant("x"),
                              Variant(QByteArray("raw")), Null(), Unassigned()};
    for (const Variant &v : values) {
        const Variant back = Variant::FromQVariant(v.ToQVariant());
        EXPECT_EQ(VarType(back), VarType(v)) << VarTypeAsText(VarType(v)).toStdString();
        EXPECT_TRUE(back == v);
    }
    const TDateTime dt = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);
    EXPECT_EQ(Variant::FromDateTime(dt).ToQVariant().toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 45)));
    // The milliseconds must survive too, since the date values are compared for exact equality.
    EXPECT_EQ(Variant::FromQVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 45))).AsDateTime(), dt);
    const Variant list = Variant::FromQVariant(QVariantList{1, QStringLiteral("a")});
    EXPECT_TRUE(list == VarArrayOf({1, "a"}));
    EXPECT_EQ(Variant::FromBytes("ab").ToQVariant().toByteArray(), QByteArray("ab"));
}

TEST_F(VariantTest, TypeTests)
{
    EXPECT_TRUE(VarIsStr(Variant(QByteArray("a"))));
    EXPECT_TRUE(VarIsStr(Variant::FromOleStr("a")));
    EXPECT_FALSE(VarIsStr(Variant(1)));
    EXPECT_TRUE(VarIsOrdinal(Variant(true)));
    EXPECT_TRUE(VarIsOrdinal(Variant(uint64_t(1))));
    EXPECT_FALSE(VarIsOrdinal(Variant(1.0)));
    // Currency and dates count as floating types, and Booleans as ordinals. These tests go by the
    // stored type, not the content, so the text "1" is not numeric.
    EXPECT_TRUE(VarIsFloat(Variant(Currency())));
    EXPECT_TRUE(VarIsFloat(Variant::FromDateTime(0)));
    EXPECT_TRUE(VarIsNumeric(Variant(1.0f)));
    EXPECT_FALSE(VarIsNumeric(Variant("1")));
    EXPECT_EQ(VarTypeAsText(varArray | varByte), "Array Byte");
    EXPECT_EQ(VarTypeAsText(varUString), "UnicodeString");
    EXPECT_TRUE(VarIsType(Variant(1), varInteger));
}

namespace {

// Adds nothing to its base, so the handle behaviour tested below is that of THandledObject itself.
class THandledThing : public THandledObject
{
};

} // namespace

TEST_F(VariantTest, ObjectHandlesNameLiveObjectsOnly)
{
    auto *Thing = new THandledThing;
    const Variant V = Variant::FromObject(Thing);
    EXPECT_EQ(V.VarType(), varObjectHandle);
    EXPECT_EQ(VarTypeAsText(V.VarType()), QStringLiteral("Object"));
    THandledObject *Found = nullptr;
    ASSERT_TRUE(V.TryGetObject(Found));
    EXPECT_EQ(Found, Thing);
    EXPECT_EQ(Variant::FromObject(Thing), V); // the same object, the same handle
    const Variant Copy = V;
    // The test owns the object; the variants hold a handle to it and do not keep it alive.
    delete Thing;
    // The copy outlived the object: it names nothing now, and no address survives in it.
    EXPECT_FALSE(Copy.TryGetObject(Found));
    // Found still held the old pointer before this call. A failed lookup must overwrite it with
    // null, so the caller is not left with the address of a deleted object.
    EXPECT_EQ(Found, nullptr);

    // The nil reference resolves to null; numbers and text are no objects and do not convert.
    ASSERT_TRUE(Variant::FromObject(nullptr).TryGetObject(Found));
    EXPECT_EQ(Found, nullptr);
    EXPECT_FALSE(Variant(int64_t(0x12345678)).TryGetObject(Found));
    EXPECT_THROW(V.AsInt64(), EVariantTypeCastError);
    EXPECT_THROW(V.AsString(), EVariantTypeCastError);
    // A handle does not equal an integer with the same number, so a stored number cannot pass for
    // an object reference.
    EXPECT_NE(V, Variant(int64_t(V.ObjectHandleValue())));
}
