#pragma once
// A small QR Code encoder (ISO/IEC 18004): alphanumeric mode, versions 1 and 2, one
// error-correction block, the best of the eight data masks. The matrices it fills include a
// quiet zone of cQuietSpaceSize light modules on every side.
#include "package/foundation/ZpBarCode.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

using TQRAutoVersion = int;  // 0..40; 0 picks the smallest version that fits
using TQRExactVersion = int; // 1..40
using TQRMask = int;         // 0..7, the data mask pattern reference

enum TQRECCLevel : int { qeL, qeM, qeQ, qeH };
enum TQREncodingMode : int { qeNumeric, qeAlphanumeric, qe8bit, qeKanji };
enum TPos : int { pLeftTop, pRightTop, pLeftBottom };

inline constexpr int cQuietSpaceSize = 4;
inline constexpr int cQRMaxVersion = 40;
// The versions that the symbol construction supports.
inline constexpr int cQRMaxSupportedVersion = 2;

// The alphanumeric character set in value order.
inline constexpr char cChar[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";

namespace ZpBarCodeQRTables {
// Data codewords of each version, by level.
inline constexpr std::array<std::array<int, cQRMaxVersion>, 4> cDataCodewords = {{
    {19, 34, 55, 80, 108, 136, 156, 194, 232, 274, 324, 370, 428, 461, 523, 589, 647, 721, 795, 861,
     932, 1006, 1094, 1174, 1276, 1370, 1468, 1531, 1631, 1735, 1843, 1955, 2071, 2191, 2306, 2434,
     2566, 2702, 2812, 2956},
    {16, 28, 44, 64, 86, 108, 124, 154, 182, 216, 254, 290, 334, 365, 415, 453, 507, 563, 627, 669,
     714, 782, 860, 914, 1000, 1062, 1128, 1193, 1267, 1373, 1455, 1541, 1631, 1725, 1812, 1914,
     1992, 2102, 2216, 2334},
    {13, 22, 34, 48, 62, 76, 88, 110, 132, 154, 180, 206, 244, 261, 295, 325, 367, 397, 445, 485,
     512, 568, 614, 664, 718, 754, 808, 871, 911, 985, 1033, 1115, 1171, 1231, 1286, 1354, 1426,
     1502, 1582, 1666},
    {9, 16, 26, 36, 46, 60, 66, 86, 100, 122, 140, 158, 180, 197, 223, 253, 283, 313, 341, 385,
     406, 442, 464, 514, 538, 596, 628, 661, 701, 745, 793, 845, 901, 961, 986, 1054, 1096, 1142,
     1222, 1276},
}};

constexpr std::array<std::array<int, cQRMaxVersion>, 4> MaxBits()
{
    std::array<std::array<int, cQRMaxVersion>, 4> result{};
    for (int level = 0; level < 4; ++level)
        for (int v = 0; v < cQRMaxVersion; ++v)
            result[level][v] = cDataCodewords[level][v] * 8;
    return result;
}

struct GaloisTables
{
    std::array<uint8_t, 256> Exp{};
    std::array<uint8_t, 256> Log{};
};

// GF(256) with the primitive polynomial x^8 + x^4 + x^3 + x^2 + 1.
constexpr GaloisTables MakeGaloisTables()
{
    GaloisTables t;
    int value = 1;
    for (int i = 0; i < 255; ++i) {
        t.Exp[i] = static_cast<uint8_t>(value);
        t.Log[value] = static_cast<uint8_t>(i);
        value <<= 1;
        if (value & 0x100)
            value ^= 0x11D;
    }
    t.Exp[255] = t.Exp[0];
    return t;
}

inline constexpr GaloisTables cGalois = MakeGaloisTables();

constexpr uint8_t GaloisMul(uint8_t a, uint8_t b)
{
    if (a == 0 || b == 0)
        return 0;
    return cGalois.Exp[(cGalois.Log[a] + cGalois.Log[b]) % 255];
}

inline constexpr int cMaxECCDegree = 30;
using TGeneratorPolynomial = std::array<uint8_t, cMaxECCDegree + 1>;

// Coefficients of prod (x - a^i), i = 0..degree-1, highest power first (the first is always 1).
constexpr std::array<TGeneratorPolynomial, cMaxECCDegree + 1> MakeGeneratorPolynomials()
{
    std::array<TGeneratorPolynomial, cMaxECCDegree + 1> result{};
    for (int degree = 0; degree <= cMaxECCDegree; ++degree) {
        TGeneratorPolynomial g{};
        g[0] = 1;
        for (int i = 0; i < degree; ++i) {
            // multiply the polynomial of degree i by (x + a^i)
            for (int k = i + 1; k >= 1; --k)
                g[k] = static_cast<uint8_t>(g[k] ^ GaloisMul(g[k - 1], cGalois.Exp[i]));
        }
        result[degree] = g;
    }
    return result;
}

// The 15-bit format information of a level and mask: BCH(15,5) code with the fixed XOR mask.
constexpr std::array<uint16_t, 32> MakeTypeInformationBits()
{
    constexpr int levelBits[4] = {1, 0, 3, 2}; // L, M, Q, H as the format field writes them
    std::array<uint16_t, 32> result{};
    for (int level = 0; level < 4; ++level)
        for (int mask = 0; mask < 8; ++mask) {
            const int data = (levelBits[level] << 3) | mask;
            int rem = data;
            for (int i = 0; i < 10; ++i)
                rem = (rem << 1) ^ ((rem >> 9) * 0x537);
            result[level * 8 + mask] = static_cast<uint16_t>(((data << 10) | rem) ^ 0x5412);
        }
    return result;
}

constexpr std::array<int, cQRMaxVersion> MakeSideLengths()
{
    std::array<int, cQRMaxVersion> result{};
    for (int v = 0; v < cQRMaxVersion; ++v)
        result[v] = 17 + 4 * (v + 1);
    return result;
}
} // namespace ZpBarCodeQRTables

// Data capacity in bits, [level][version - 1].
inline constexpr auto cMaxBitsForDataByECCLevel = ZpBarCodeQRTables::MaxBits();
// Error-correction codewords per block, [level][version - 1].
inline constexpr std::array<std::array<int, cQRMaxVersion>, 4> cECCCodewordsPerBlockByECCLevel = {{
    {7, 10, 15, 20, 26, 18, 20, 24, 30, 18, 20, 24, 26, 30, 22, 24, 28, 30, 28, 28,
     28, 28, 30, 30, 26, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26,
     26, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28},
    {13, 22, 18, 26, 18, 24, 18, 22, 20, 24, 28, 26, 24, 20, 30, 24, 28, 28, 26, 30,
     28, 30, 30, 30, 30, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {17, 28, 22, 16, 22, 28, 26, 26, 24, 28, 24, 28, 22, 24, 24, 30, 28, 28, 26, 28,
     30, 24, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
}};
// Generator polynomials by number of error-correction codewords.
inline constexpr auto cGeneratorPolynomials = ZpBarCodeQRTables::MakeGeneratorPolynomials();
// Side of the symbol without quiet zone, [version - 1].
inline constexpr auto cQRVersionSideLength = ZpBarCodeQRTables::MakeSideLengths();
// Remainder bits after the last codeword, [version - 1].
inline constexpr std::array<int, cQRMaxVersion> cQRRemainderBits = {
    0, 7, 7, 7, 7, 7, 0, 0, 0, 0, 0, 0, 0, 3, 3, 3, 3, 3, 3, 3,
    4, 4, 4, 4, 4, 4, 4, 3, 3, 3, 3, 3, 3, 3, 0, 0, 0, 0, 0, 0};
// Row/column centres of the alignment patterns, [version - 1], ended by 0.
inline constexpr std::array<std::array<int, 8>, cQRMaxVersion> cQRPositionAlignmentPatterns = {{
    {0},
    {6, 18},
    {6, 22},
    {6, 26},
    {6, 30},
    {6, 34},
    {6, 22, 38},
    {6, 24, 42},
    {6, 26, 46},
    {6, 28, 50},
    {6, 30, 54},
    {6, 32, 58},
    {6, 34, 62},
    {6, 26, 46, 66},
    {6, 26, 48, 70},
    {6, 26, 50, 74},
    {6, 30, 54, 78},
    {6, 30, 56, 82},
    {6, 30, 58, 86},
    {6, 34, 62, 90},
    {6, 28, 50, 72, 94},
    {6, 26, 50, 74, 98},
    {6, 30, 54, 78, 102},
    {6, 28, 54, 80, 106},
    {6, 32, 58, 84, 110},
    {6, 30, 58, 86, 114},
    {6, 34, 62, 90, 118},
    {6, 26, 50, 74, 98, 122},
    {6, 30, 54, 78, 102, 126},
    {6, 26, 52, 78, 104, 130},
    {6, 30, 56, 82, 108, 134},
    {6, 34, 60, 86, 112, 138},
    {6, 30, 58, 86, 114, 142},
    {6, 34, 62, 90, 118, 146},
    {6, 30, 54, 78, 102, 126, 150},
    {6, 24, 50, 76, 102, 128, 154},
    {6, 28, 54, 80, 106, 132, 158},
    {6, 32, 58, 84, 110, 136, 162},
    {6, 26, 54, 82, 110, 138, 166},
    {6, 30, 58, 86, 114, 142, 170},
}};
// Format information, [level * 8 + mask], level L first.
inline constexpr auto cQRTypeInformationBitsByECCLevel = ZpBarCodeQRTables::MakeTypeInformationBits();
// Antilog and log tables of GF(256).
inline constexpr auto cExpOfAToVal = ZpBarCodeQRTables::cGalois.Exp;
inline constexpr auto cValToExpOfA = ZpBarCodeQRTables::cGalois.Log;

// Fills the matrices with the symbol of Value (the best of the eight masks) and sets LineMul to 1.
// Raises EInvalidData for a character outside the alphanumeric set, ETooBigData when the text
// does not fit, and Exception "Error Message" when it needs a version above 2. The matrices are
// emptied first, so they are empty after a failure.
void CreateBarCodeQR(const QString &Value, int &LineMul, TArrOfArrOfBoolean &BitFree,
                     TArrOfArrOfBoolean &BitData, TQRECCLevel ECCLevel, TQRAutoVersion QRVersion);

// The steps of the encoder, callable on their own.

// Data codewords of Value for the version and level, padded to the capacity.
QByteArray EncodeData(const QString &Value, TQRExactVersion QRVersion, TQRECCLevel ECCLevel,
                      TQREncodingMode QREncodingMode);
// Reed-Solomon codewords of Data (one block).
QByteArray EncodeECC(const QByteArray &Data, TQRExactVersion QRVersion, TQRECCLevel ECCLevel);
// The symbol for one mask; returns its penalty score.
int iCreateQRCode(const QString &Value, TQRAutoVersion QRVersion, TQRECCLevel ECCLevel, TQRMask QRMask,
                  TArrOfArrOfBoolean &BitFree, TArrOfArrOfBoolean &BitData);
// The version that iCreateQRCode uses for Value (after the same checks and refusals).
TQRExactVersion ChooseQRVersion(const QString &Value, TQRAutoVersion QRVersion, TQRECCLevel ECCLevel);
// Penalty score of a matrix, taken over the whole matrix including the quiet zone.
int QRPenaltyScore(const TArrOfArrOfBoolean &BitData);
