/*
 * Runs two string formatters over tables of format, arguments and expected text. SafeFormat leaves
 * a directive it cannot fill as it stands, while SafeFormatExact returns an empty string in that
 * case. Both take the arguments from a list in order, so a mismatch cannot read past its end.
 */
#include "platform/SafeFormat.h"

#include <gtest/gtest.h>

namespace {

TEST(SafeFormat, SubstitutesOnlyWhatItCanCount)
{
    // A %d argument is checked and tidied as text: spaces, a plus sign and leading zeros go, so
    // "+007" gives 7, and a number of twenty digits, too big for 64 bits, comes out whole.
    const struct
    {
        QString Fmt;
        QStringList Args;
        QString Expected;
    } Cases[] = {
        {"Hello %s", {"World"}, "Hello World"},
        {"%s and %s", {"a"}, "a and %s"},
        {"%s%s%s%s", {"a", "b"}, "ab%s%s"},
        {"%s", {}, "%s"},
        {"%d items", {"12"}, "12 items"},
        {"%d items", {" -42 "}, "-42 items"},
        {"%d", {"+007"}, "7"},
        {"%d", {"99999999999999999999"}, "99999999999999999999"},
        // A non-number leaves %d and still uses up its argument.
        {"%d items of %s", {"x", "y"}, "%d items of y"},
        {"%d", {""}, "%d"},
        {"%d", {"1.5"}, "%d"},
        {"100%%", {}, "100%"},
        {"%%s", {"a"}, "%s"},
        {"%S / %D", {"a", "3"}, "a / 3"},
        // Forms that need more than a counted argument stay as they are.
        {"%5.2f %x %n %p %0:s %-10s %*d", {"a", "b"}, "%5.2f %x %n %p %0:s %-10s %*d"},
        {"50% off", {"a"}, "50% off"},
        {"ends with %", {"a"}, "ends with %"},
        // Arguments are inserted as text, never read as formats.
        {"%s", {"%s %d %n %%"}, "%s %d %n %%"},
        {"", {"a"}, ""},
        {QString::fromUtf8("Chyba: %s (%d)"), {QString::fromUtf8("žluť"), "5"}, QString::fromUtf8("Chyba: žluť (5)")},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(SafeFormat(C.Fmt, C.Args), C.Expected) << C.Fmt.toStdString();
}

TEST(SafeFormat, ExactGivesEmptyForAFormatThatDoesNotFitItsArguments)
{
    // Too few arguments or a non-number for %d spoil the whole result, but a spare argument is
    // ignored: "%s %s" with a, b and c gives "a b". Unsupported forms such as %x ask for no
    // argument and stay.
    const struct
    {
        QString Fmt;
        QStringList Args;
        QString Expected;
    } Cases[] = {
        {"%s %s", {"a", "b"}, "a b"},
        {"%s %s", {"a", "b", "c"}, "a b"},
        {"%s %s", {"a"}, ""},
        {"%d of %s", {"x", "y"}, ""},
        {"%D", {" 12 "}, "12"},
        {"100%% %s", {"a"}, "100% a"},
        {"%%s", {}, "%s"},
        {"%5.2f %x", {}, "%5.2f %x"},
        {"no directives", {}, "no directives"},
        {"ends with %", {}, "ends with %"},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(SafeFormatExact(C.Fmt, C.Args), C.Expected) << C.Fmt.toStdString();
}

} // namespace
