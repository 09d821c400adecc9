/*
 * Checks the QR encoder from the bottom up: lookup tables, the data bit stream, the error
 * correction bytes, the choice of version, the refusals, and the finished symbols with their
 * penalty scores. Finished matrices are judged in two independent ways, by reading the format bits
 * straight out of the modules and by rendering an image that zbar has to decode. iCreateQRCode
 * builds a symbol for a given mask and returns its score, so the tests use it as the reference for
 * CreateBarCodeQR, which picks the mask itself.
 */
#include "package/foundation/ZpBarCodeQR.h"

#include "ZpBarCodeDecode.h"

#include <gtest/gtest.h>

#include <bitset>
#include <string>

namespace {

// Appends whole patterns until the text is long enough, then cuts it. For "ZEPHRO-29 " and 24,
// three rounds give 30 characters and left() keeps 24. Length 0 skips the loop and gives an empty
// text. The pattern must not be empty, or a positive length would never be reached.
QString Repeat(const char *pattern, int length)
{
    QString text;
    while (text.size() < length)
        text += QLatin1String(pattern);
    return text.left(length);
}

// Packs a string of '0' and '1' into bytes, the leftmost character being the highest bit. A tail
// shorter than eight bits is dropped, so the caller pads to a byte boundary first.
QByteArray BitsToBytes(const std::string &bits)
{
    QByteArray bytes;
    // The sum is on the left because size() is unsigned: size() - 8 would wrap round for a string
    // shorter than eight.
    for (size_t i = 0; i + 8 <= bits.size(); i += 8)
        bytes.append(static_cast<char>(std::bitset<8>(bits.substr(i, 8)).to_ulong()));
    return bytes;
}

// The format information read back from the two copies in a finished matrix.
std::pair<unsigned, unsigned> ReadFormat(const TArrOfArrOfBoolean &data)
{
    // at() takes coordinates of the bare symbol and adds the quiet zone itself. A version 1 matrix
    // of 29 modules gives side = 29 - 2 * 4 = 21.
    const int q = cQuietSpaceSize;
    const int side = static_cast<int>(data.size()) - 2 * q;
    auto at = [&](int r, int c) { return data[r + q][c + q] ? 1u : 0u; };
    unsigned first = 0, second = 0;
    // The first copy runs around the top left finder pattern, bit 0 at the top of column 8.
    for (int i = 0; i <= 5; ++i)
        first |= at(i, 8) << i;
    // Row 6 and column 6 belong to the timing patterns, so the copy jumps from row 5 to row 7,
    // turns at the corner (8, 8) and goes on at column 7. Bits 9 to 14 then follow in columns 5
    // down to 0.
    first |= at(7, 8) << 6 | at(8, 8) << 7 | at(8, 7) << 8;
    for (int i = 9; i < 15; ++i)
        first |= at(8, 14 - i) << i;
    // The second copy is split: bits 0 to 7 run leftwards from the right edge of row 8.
    for (int i = 0; i < 8; ++i)
        second |= at(8, side - 1 - i) << i;
    // Bits 8 to 14 run down column 8 to the bottom edge, rows 14 to 20 when side is 21.
    for (int i = 8; i < 15; ++i)
        second |= at(side - 15 + i, 8) << i;
    return {first, second};
}

// Finds the mask by comparing the first format copy with the eight table entries of the level,
// which start at level * 8. The result is -1 if none matches, a value no expected mask has, so a
// damaged format shows up as a failed comparison.
int MaskOf(const TArrOfArrOfBoolean &data, TQRECCLevel level)
{
    const unsigned format = ReadFormat(data).first;
    for (int mask = 0; mask < 8; ++mask)
        if (cQRTypeInformationBitsByECCLevel[level * 8 + mask] == format)
            return mask;
    return -1;
}

} // namespace

TEST(ZpBarCodeQRTables, FormatInformationMatchesPublishedStrings)
{
    // level L, M, Q, H; masks 0..7
    const char *expected[32] = {
        "111011111000100", "111001011110011", "111110110101010", "111100010011101",
        "110011000101111", "110001100011000", "110110001000001", "110100101110110",
        "101010000010010", "101000100100101", "101111001111100", "101101101001011",
        "100010111111001", "100000011001110", "100111110010111", "100101010100000",
        "011010101011111", "011000001101000", "011111100110001", "011101000000110",
        "010010010110100", "010000110000011", "010111011011010", "010101111101101",
        "001011010001001", "001001110111110", "001110011100111", "001100111010000",
        "000011101100010", "000001001010101", "000110100001100", "000100000111011"};
    // bitset takes the leftmost character as bit 14, the same bit order that ReadFormat builds, so
    // table entries and read-back values can be compared directly.
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(cQRTypeInformationBitsByECCLevel[i], std::bitset<15>(expected[i]).to_ulong()) << i;
}

TEST(ZpBarCodeQRTables, GaloisFieldLogAndAntilogAreInverse)
{
    EXPECT_EQ(cExpOfAToVal[0], 1);
    EXPECT_EQ(cExpOfAToVal[8], 0x1D); // a^8 reduced by x^8 + x^4 + x^3 + x^2 + 1
    // Starts at 1 because zero has no logarithm in the field.
    for (int v = 1; v < 256; ++v)
        EXPECT_EQ(cExpOfAToVal[cValToExpOfA[v]], v) << v;
    // the generator of degree 7 (version 1-L), as exponents of a: 0 87 229 146 149 238 102 21
    const int exponents[8] = {0, 87, 229, 146, 149, 238, 102, 21};
    // The coefficients are published as exponents while the table holds field values, hence the
    // conversion. The leading exponent 0 stands for the coefficient 1.
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(cGeneratorPolynomials[7][k], cExpOfAToVal[exponents[k]]) << k;
}

TEST(ZpBarCodeQREncode, AlphanumericBitStreamAndPadding)
{
    // AC-42: mode 0010, count 5, "AC" and "-4" in 11 bits, "2" in 6 bits, terminator, byte padding
    const std::string bits = "0010" "000000101" "00111001110" "11100111001" "000010" "0000" "000";
    QByteArray expected = BitsToBytes(bits);
    // Version 1-L holds 19 data bytes. The stream above is 4 + 9 + 11 + 11 + 6 + 4 + 3 = 48 bits,
    // or 6 bytes, so the first padding byte lands on an even index and must be 0xEC. With an odd
    // number of bytes in front, this parity test would start with the wrong one.
    while (expected.size() < 19)
        expected.append(static_cast<char>(expected.size() % 2 == 0 ? 0xEC : 0x11));
    EXPECT_EQ(EncodeData(QStringLiteral("AC-42"), 1, qeL, qeAlphanumeric).toHex(), expected.toHex());
    // lower case is taken as capitals
    EXPECT_EQ(EncodeData(QStringLiteral("ac-42"), 1, qeL, qeAlphanumeric), expected);
    // An empty text still fills the whole data capacity, 16 bytes at 2-H.
    EXPECT_EQ(EncodeData(QString(), 2, qeH, qeAlphanumeric).size(), 16);
    EXPECT_THROW(EncodeData(QStringLiteral("1"), 1, qeL, qe8bit), EInternalError);
}

TEST(ZpBarCodeQREncode, ReedSolomonOfPublishedExample)
{
    // "01234567" at 1-M as given with the standard's worked example
    const QByteArray data = QByteArray::fromHex("10 20 0c 56 61 80 ec 11 ec 11 ec 11 ec 11 ec 11");
    ASSERT_EQ(data.size(), 16);
    EXPECT_EQ(EncodeECC(data, 1, qeM).toHex(), QByteArray("a524d4c1ed36c7872c55"));
    // The same data can be reused here because 1-M and 2-H both carry 16 data bytes. What differs
    // is the number of correction bytes, 10 against 28.
    EXPECT_EQ(EncodeECC(data, 2, qeH).size(), 28);
    // larger versions split the data into several blocks, which this encoder does not build
    EXPECT_THROW(EncodeECC(data, 3, qeL), Exception);
    EXPECT_THROW(EncodeData(QStringLiteral("A"), 3, qeL, qeAlphanumeric), Exception);
}

// One boundary to probe: Level and Length shape the input, Version is the expected outcome. The
// three together also make up the name of the test.
struct VersionCase
{
    TQRECCLevel Level;
    int Length;
    int Version; // 0: refused with "Error Message"
};

class ZpBarCodeQRVersion : public ::testing::TestWithParam<VersionCase>
{};

TEST_P(ZpBarCodeQRVersion, ChosenByLength)
{
    const VersionCase c = GetParam();
    // The pattern stays within the alphanumeric set, so the length alone decides between a version
    // and a refusal.
    const QString text = Repeat("ZEPHRO-29 ", c.Length);
    int lineMul = 0;
    // Both matrices start with one module in them, so finding them empty after a refusal proves
    // that the call cleared them.
    TArrOfArrOfBoolean bitFree{{true}}, bitData{{true}};
    if (c.Version == 0) {
        // ETooBigData has to be caught ahead of its base class Exception, since the first matching
        // handler wins. A length just past version 2 must give the plain exception, not the one
        // for an explicit version that is too small.
        try {
            CreateBarCodeQR(text, lineMul, bitFree, bitData, c.Level, 0);
            FAIL() << "accepted";
        } catch (const ETooBigData &) {
            FAIL() << "wrong class";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message, QStringLiteral("Error Message"));
        }
        EXPECT_TRUE(bitFree.empty());
        EXPECT_TRUE(bitData.empty());
        return;
    }
    EXPECT_EQ(ChooseQRVersion(text, 0, c.Level), c.Version);
    CreateBarCodeQR(text, lineMul, bitFree, bitData, c.Level, 0);
    EXPECT_EQ(lineMul, 1);
    // Versions 1 and 2 are 21 and 25 modules wide; four quiet modules on both sides make 29 and
    // 33.
    const size_t side = c.Version == 1 ? 29 : 33;
    ASSERT_EQ(bitData.size(), side);
    ASSERT_EQ(bitFree.size(), side);
    for (size_t r = 0; r < side; ++r) {
        ASSERT_EQ(bitData[r].size(), side);
        for (size_t col = 0; col < side; ++col) {
            // No module may still be marked free once the symbol is done, and that includes the
            // quiet zone.
            EXPECT_FALSE(bitFree[r][col]) << r << "," << col;
            const bool quiet = r < 4 || col < 4 || r >= side - 4 || col >= side - 4;
            if (quiet) {
                EXPECT_FALSE(bitData[r][col]) << r << "," << col;
            }
        }
    }
    if (c.Level == qeL) { // the front end's level: read it back
        EXPECT_EQ(DecodeWithZbar(MatrixImage(bitData, 4)), text.toUpper());
    }
}

// The terminator and byte padding always count, so 1-L and 2-L hold one character fewer than
// the standard's alphanumeric limits; at M and H the limits agree with the standard.
INSTANTIATE_TEST_SUITE_P(Boundaries, ZpBarCodeQRVersion,
                         ::testing::Values(VersionCase{qeL, 0, 1}, VersionCase{qeL, 1, 1}, VersionCase{qeL, 24, 1},
                                           VersionCase{qeL, 25, 2}, VersionCase{qeL, 46, 2},
                                           VersionCase{qeL, 47, 0}, VersionCase{qeM, 20, 1},
                                           VersionCase{qeM, 21, 2}, VersionCase{qeM, 37, 2},
                                           VersionCase{qeM, 38, 0}, VersionCase{qeQ, 15, 1},
                                           VersionCase{qeQ, 16, 2}, VersionCase{qeQ, 28, 2},
                                           VersionCase{qeQ, 29, 0}, VersionCase{qeH, 10, 1},
                                           VersionCase{qeH, 11, 2}, VersionCase{qeH, 20, 2},
                                           VersionCase{qeH, 21, 0}),
                         [](const ::testing::TestParamInfo<VersionCase> &info) {
                             // Builds names such as L24_v1 or L47_refused. GoogleTest accepts just
                             // letters, digits and underscores here and needs the names to be
                             // unique. "LMQH" is indexed by the level, so it must keep the order
                             // of the enumeration.
                             const VersionCase &c = info.param;
                             return std::string(1, "LMQH"[c.Level]) + std::to_string(c.Length) + "_"
                                 + (c.Version ? "v" + std::to_string(c.Version) : std::string("refused"));
                         });

TEST(ZpBarCodeQRErrors, RefusalsAndTheirTexts)
{
    struct Case
    {
        QString Text;
        TQRAutoVersion Version;
        const char *Message;
    };
    // The sizes in the messages are bits rounded up to whole bytes. For 25 characters: 4 mode + 9
    // count + 12 * 11 + 6 data + 4 terminator = 155, rounded up to 160, against 19 * 8 = 152 at
    // 1-L.
    const Case cases[] = {
        {Repeat("A", 25), 1, "Too much datas! (160 of 152)"},   // given version too small
        {Repeat("A", 47), 2, "Too much datas! (280 of 272)"},
        {Repeat("A", 5000), 0, "Too much datas! (27520 of 152)"}, // beyond version 40: version 1's numbers
        {QStringLiteral("A"), 3, "Error Message"},                // versions above 2 are not built
        {QStringLiteral("A"), 41, "Error Message"},
        {QStringLiteral("A"), -1, "Error Message"},
        {QStringLiteral("user@host"), 0, "Invalid data!"},       // outside the alphanumeric set
        {QStringLiteral("Žlutý kůň"), 0, "Invalid data!"},
        {QStringLiteral("TAB\tX"), 0, "Invalid data!"},
        {QStringLiteral("a_b"), 1, "Invalid data!"},
    };
    for (const Case &c : cases) {
        int lineMul = 7;
        TArrOfArrOfBoolean bitFree{{true}}, bitData{{true}};
        // Stays empty when nothing is thrown, so a text that is wrongly accepted fails the
        // comparison below.
        QString message;
        try {
            CreateBarCodeQR(c.Text, lineMul, bitFree, bitData, qeL, c.Version);
        } catch (const Exception &e) {
            message = e.Message;
        }
        EXPECT_EQ(message, QLatin1String(c.Message)) << c.Text.left(20).toStdString();
        EXPECT_TRUE(bitFree.empty());
        EXPECT_TRUE(bitData.empty());
    }
    // The loop catches the base class and compares texts, so the exact exception classes are
    // checked separately here.
    int lineMul = 0;
    TArrOfArrOfBoolean bitFree, bitData;
    EXPECT_THROW(CreateBarCodeQR(Repeat("A", 25), lineMul, bitFree, bitData, qeL, 1), ETooBigData);
    EXPECT_THROW(CreateBarCodeQR(QStringLiteral("a@"), lineMul, bitFree, bitData, qeL, 0), EInvalidData);
}

TEST(ZpBarCodeQRSymbol, EveryMaskAndLevelDecodes)
{
    // Format bits and mask patterns of all 32 combinations, read back by zbarimg.
    const QString texts[] = {QStringLiteral("ID.EXAMPLE.ORG/P/1"), QStringLiteral("ZEPHRO")}; // versions 2 and 1
    for (int level = qeL; level <= qeH; ++level)
        for (TQRMask mask = 0; mask < 8; ++mask) {
            // Even masks take the longer text and odd masks the shorter one.
            const QString &text = texts[mask % 2];
            TArrOfArrOfBoolean bitFree, bitData;
            iCreateQRCode(text, 0, static_cast<TQRECCLevel>(level), mask, bitFree, bitData);
            const auto format = ReadFormat(bitData);
            EXPECT_EQ(format.first, cQRTypeInformationBitsByECCLevel[level * 8 + mask]);
            // Both copies must agree, since a reader may rely on either of them.
            EXPECT_EQ(format.second, format.first);
            for (const auto &row : bitFree)
                for (bool free : row)
                    ASSERT_FALSE(free);
            EXPECT_EQ(DecodeWithZbar(MatrixImage(bitData, 3)), text) << "level " << level << " mask " << mask;
        }
}

TEST(ZpBarCodeQRSymbol, DecodesBackToText)
{
    const QString texts[] = {
        QString(),                                              // empty: version 1
        QStringLiteral("7"),                                    // single 6-bit character
        QStringLiteral("hello world"),                          // read back in capitals
        QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:"), // every character, version 2
        Repeat("AB12", 24),
        Repeat("Z9", 46),
    };
    for (const QString &text : texts) {
        int lineMul = 0;
        TArrOfArrOfBoolean bitFree, bitData;
        // The matrices are reused for the second call below, which must replace their contents and
        // not add to them.
        CreateBarCodeQR(text, lineMul, bitFree, bitData, qeL, 0);
        EXPECT_EQ(DecodeWithZbar(MatrixImage(bitData, 4)), text.toUpper());
        // an explicit version 2 takes a short text as well
        CreateBarCodeQR(text.left(20), lineMul, bitFree, bitData, qeL, 2);
        // A short text would get 29 modules by automatic choice, so 33 shows that the requested
        // version was honoured.
        EXPECT_EQ(bitData.size(), 33u);
        EXPECT_EQ(DecodeWithZbar(MatrixImage(bitData, 4)), text.left(20).toUpper());
    }
}

TEST(ZpBarCodeQRSymbol, LowestScoreWinsAndTiesKeepTheLowerMask)
{
    // The first two texts have tied minimum scores (masks 1 and 5, masks 0 and 7).
    const QString texts[] = {QStringLiteral("8A6WGYICGEY"), QStringLiteral("CKMI4SEA08"), QStringLiteral("ZEPHRO"),
                             Repeat("0123456789", 40)};
    for (const QString &text : texts) {
        int scores[8];
        TArrOfArrOfBoolean bitFree, bitData;
        for (TQRMask mask = 0; mask < 8; ++mask)
            scores[mask] = iCreateQRCode(text, 0, qeL, mask, bitFree, bitData);
        // min_element returns the first of equal minima, which is the rule expected of the
        // encoder: a tie between masks 1 and 5 gives 1, one between 0 and 7 gives 0.
        const int best = static_cast<int>(std::min_element(scores, scores + 8) - scores);
        int lineMul = 0;
        CreateBarCodeQR(text, lineMul, bitFree, bitData, qeL, 0);
        EXPECT_EQ(MaskOf(bitData, qeL), best) << text.toStdString();
        TArrOfArrOfBoolean expectedFree, expectedData;
        iCreateQRCode(text, 0, qeL, best, expectedFree, expectedData);
        // Comparing whole matrices also covers the data modules, which the format bits say nothing
        // about.
        EXPECT_EQ(bitData, expectedData);
    }
    TArrOfArrOfBoolean bitFree, bitData;
    // Pins the ties themselves. If a change to the scoring broke them, the loop above would still
    // pass without testing how ties are settled.
    EXPECT_EQ(iCreateQRCode(texts[0], 0, qeL, 1, bitFree, bitData), iCreateQRCode(texts[0], 0, qeL, 5, bitFree, bitData));
    EXPECT_EQ(iCreateQRCode(texts[1], 0, qeL, 0, bitFree, bitData), iCreateQRCode(texts[1], 0, qeL, 7, bitFree, bitData));
}

TEST(ZpBarCodeQRScore, PenaltyRules)
{
    // The rows need not form a square, so one rule can be isolated at a time. In "0011111" the run
    // of five reaches the edge without a change of colour and adds nothing, while "1111100" adds
    // 3.
    struct Case
    {
        std::vector<const char *> Rows;
        int Score;
    };
    // Every case also carries the constant balance term of 10 (odd module counts).
    const Case cases[] = {
        {{"1111100"}, 3 + 10},          // run of five, then a change of colour
        {{"0011111"}, 10},              // the same run at the end of the row
        {{"1111110"}, 4 + 10},          // run of six
        {{"1011101"}, 40 + 10},         // finder-like pattern
        {{"110", "110", "001"}, 3 + 10}, // one 2 x 2 block
        {{"1", "1", "1", "1", "1", "0", "0"}, 3 + 10}, // columns count as rows do
    };
    for (const Case &c : cases) {
        TArrOfArrOfBoolean matrix;
        for (const char *row : c.Rows) {
            TArrOfBoolean bits;
            for (const char *p = row; *p; ++p)
                bits.push_back(*p == '1');
            matrix.push_back(bits);
        }
        EXPECT_EQ(QRPenaltyScore(matrix), c.Score) << c.Rows[0];
    }
}

TEST(ZpBarCodeQRScore, SymbolScoreIsTheMatrixScore)
{
    // The encoder scores its trial symbols on its own; it must agree with the matrix score.
    for (const QString &text : {QString(), QStringLiteral("ZEPHRO"), Repeat("A1-", 46)})
        for (int level = qeL; level <= qeH; ++level)
            for (TQRMask mask = 0; mask < 8; ++mask) {
                TArrOfArrOfBoolean bitFree, bitData;
                // 46 characters is the most that fits at level L, and 20 the most at H. Using 20
                // for M and Q too keeps those levels within version 2.
                const QString fitting = text.left(level == qeL ? 46 : 20);
                const int score = iCreateQRCode(fitting, 0, static_cast<TQRECCLevel>(level), mask, bitFree, bitData);
                EXPECT_EQ(score, QRPenaltyScore(bitData)) << "level " << level << " mask " << mask;
            }
}
