/*
 * Tests the two linear bar-code encoders by calling each with a text and inspecting the module
 * matrices it fills. One check works on the modules themselves, as a string of ones and zeros or
 * as Code 128 symbol values looked up in the pattern table. The other paints the matrix as an
 * image and has zbarimg read it back, so an error shared by encoder and table can still show up.
 * Refusal tests expect an exception and emptied outputs.
 */
#include "package/foundation/ZpBarCode2of5Interleaved.h"
#include "package/foundation/ZpBarCodeCode128.h"

#include "ZpBarCodeDecode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Modules(const TArrOfBoolean &row)
{
    std::string text;
    for (bool dark : row)
        text += dark ? '1' : '0';
    return text;
}

// The symbol values of a Code 128 row: the patterns between the quiet zones, stop excluded.
std::vector<int> Code128Values(const TArrOfBoolean &row)
{
    // The row needs at least 23 modules, because the loop bound subtracts the quiet zone and the
    // 13-module stop in unsigned arithmetic. A 77-module row gives a limit of 54, so chunks start
    // at 10, 21, 32 and 43.
    const std::string modules = Modules(row);
    std::vector<int> values;
    for (size_t at = 10; at + 11 <= modules.size() - 10 - 13; at += 11) {
        const std::string chunk = modules.substr(at, 11);
        // A chunk that matches no pattern stays -1, so a damaged symbol shows up in the comparison
        // instead of being dropped.
        int value = -1;
        for (int v = 0; v < 106; ++v)
            if (chunk == cCode128Patterns[v])
                value = v;
        values.push_back(value);
    }
    return values;
}

// The row is one line of modules with quiet zones, nothing free, 70 modules tall.
void ExpectLinearShape(int lineMul, const TArrOfArrOfBoolean &bitFree, const TArrOfArrOfBoolean &bitData,
                       size_t modules)
{
    EXPECT_EQ(lineMul, 70);
    // A failed ASSERT returns from this helper at once, which keeps the loop below from indexing a
    // missing row or running past a short one.
    ASSERT_EQ(bitData.size(), 1u);
    ASSERT_EQ(bitFree.size(), 1u);
    ASSERT_EQ(bitData[0].size(), modules);
    ASSERT_EQ(bitFree[0].size(), modules);
    for (size_t i = 0; i < modules; ++i) {
        EXPECT_FALSE(bitFree[0][i]);
        if (i < 10 || i >= modules - 10) {
            EXPECT_FALSE(bitData[0][i]) << "quiet zone module " << i;
        }
    }
}

} // namespace

TEST(ZpBarCode2of5Interleaved, WidthsAndDecoding)
{
    struct Case
    {
        const char *Text;
        size_t Modules;
        const char *Decoded;
    };
    // Each digit pair takes 18 modules on top of 29 for quiet zones, start and stop: 29 + 18 = 47
    // for one pair, 29 + 5 * 18 = 119 for ten digits. An odd count gains a leading zero, so 123 is
    // as wide as 0123.
    const Case cases[] = {
        {"", 29, nullptr}, // quiet zones, start and stop only: nothing to read back
        {"123", 65, "0123"},
        {"12", 47, "12"},
        {"00", 47, "00"},
        {"1234567890", 119, "1234567890"},
        {"98765432109876543210", 209, "98765432109876543210"},
    };
    for (const Case &c : cases) {
        int lineMul = 0;
        TArrOfArrOfBoolean bitFree, bitData;
        CreateBarCode2of5Interleaved(QLatin1String(c.Text), lineMul, bitFree, bitData);
        ExpectLinearShape(lineMul, bitFree, bitData, c.Modules);
        if (c.Decoded) {
            // The minimum length of 2 lets zbarimg report the one-pair symbols. At 2 pixels a
            // module and a height of 20 modules, the image is 40 pixels tall.
            EXPECT_EQ(DecodeWithZbar(MatrixImage(bitData, 2, 20), {QStringLiteral("-Si25.min-length=2")}),
                      QLatin1String(c.Decoded))
                << c.Text;
        }
    }
}

TEST(ZpBarCode2of5Interleaved, ModulesOfOnePair)
{
    int lineMul = 0;
    TArrOfArrOfBoolean bitFree, bitData;
    CreateBarCode2of5Interleaved(QStringLiteral("12"), lineMul, bitFree, bitData);
    // start 1010; 1 (wide narrow narrow narrow wide) as bars, 2 (narrow wide narrow narrow wide)
    // as spaces; stop 11101
    EXPECT_EQ(Modules(bitData[0]), std::string(10, '0') + "1010" + "1110" "1000" "10" "10" "111000" + "11101"
                                       + std::string(10, '0'));
}

TEST(ZpBarCode2of5Interleaved, RefusesNonDigits)
{
    // The Arabic-Indic digits are digits in Unicode, so a general digit test would let them
    // through; only ASCII 0 to 9 may be encoded.
    for (const QString &text : {QStringLiteral("12a"), QStringLiteral("1 2"), QStringLiteral("-5"),
                                QStringLiteral("١٢"), QStringLiteral("12\n")}) {
        int lineMul = 0;
        // The outputs start non-empty so that the checks after the catch prove the call cleared
        // them even though it threw.
        TArrOfArrOfBoolean bitFree{{true}}, bitData{{true}};
        try {
            CreateBarCode2of5Interleaved(text, lineMul, bitFree, bitData);
            ADD_FAILURE() << "accepted " << text.toStdString();
        } catch (const EInvalidData &e) {
            EXPECT_EQ(e.Message, QStringLiteral("Invalid data!"));
        }
        EXPECT_TRUE(bitData.empty());
        EXPECT_TRUE(bitFree.empty());
    }
}

TEST(ZpBarCodeCode128, SymbolValuesAndCheckSymbol)
{
    struct Case
    {
        const char *Text;
        std::vector<int> Values; // start, data and switches, check
    };
    // 104 starts in code set B, where a character's value is its code minus 32; 99 switches to set
    // C, with two digits per symbol, and 100 switches back. The check is the start plus each value
    // times its position, modulo 103: for 12 that is 104 + 99 * 1 + 12 * 2 = 227, leaving 21.
    const Case cases[] = {
        {"", {104, 1}},
        {"1", {104, 17, 18}},
        {"12", {104, 99, 12, 21}},
        {"123", {104, 99, 12, 100, 19, 88}},
        {"A12B", {104, 33, 99, 12, 100, 34, 14}},
        {"card12345", {104, 67, 65, 82, 68, 99, 12, 34, 100, 21, 38}},
        {"~ ", {104, 94, 0, (104 + 94) % 103}},
    };
    for (const Case &c : cases) {
        int lineMul = 0;
        TArrOfArrOfBoolean bitFree, bitData;
        CreateBarCodeCode128(QLatin1String(c.Text), lineMul, bitFree, bitData);
        ExpectLinearShape(lineMul, bitFree, bitData, 10 + 11 * c.Values.size() + 13 + 10);
        EXPECT_EQ(Code128Values(bitData[0]), c.Values) << c.Text;
    }
}

TEST(ZpBarCodeCode128, DecodesBackToText)
{
    QString printable;
    for (char16_t ch = 32; ch <= 126; ++ch)
        printable += QChar(ch);
    QString allPairs; // every code set C value
    // Zero padding to two digits keeps every pair on an even offset, so 7 is added as 07.
    for (int v = 0; v < 100; ++v)
        allPairs += QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
    const QString texts[] = {QString(),        QStringLiteral("A12B"), QStringLiteral("card12345"),
                             QStringLiteral("5"), printable,           allPairs,
                             QStringLiteral("x1y22z333w4444")};
    for (const QString &text : texts) {
        int lineMul = 0;
        TArrOfArrOfBoolean bitFree, bitData;
        CreateBarCodeCode128(text, lineMul, bitFree, bitData);
        EXPECT_EQ(DecodeWithZbar(MatrixImage(bitData, 2, 20)), text);
    }
}

// Tab lies below the printable range and DEL, 127, is one past its end at 126.
TEST(ZpBarCodeCode128, RefusesWhatTheCodeSetsCannotHold)
{
    // Czech letters survive the code page but lie above 126; CJK does not survive it at all.
    for (const QString &text : {QStringLiteral("Příliš"), QStringLiteral("card€5"), QStringLiteral("日本"),
                                QStringLiteral("a\tb"), QStringLiteral("DEL\x7f"), QStringLiteral("a?\u00e9")}) {
        int lineMul = 0;
        TArrOfArrOfBoolean bitFree{{true}}, bitData{{true}};
        try {
            CreateBarCodeCode128(text, lineMul, bitFree, bitData);
            ADD_FAILURE() << "accepted " << text.toStdString();
        } catch (const EInvalidData &e) {
            EXPECT_EQ(e.Message, QStringLiteral("Invalid data!"));
        }
        EXPECT_TRUE(bitData.empty());
        EXPECT_TRUE(bitFree.empty());
    }
}
