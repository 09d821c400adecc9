#include "package/foundation/ZpBarCodeQR.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using TBits = std::vector<bool>;

void AppendBits(TBits &bits, unsigned value, int count)
{
    for (int i = count - 1; i >= 0; --i)
        bits.push_back((value >> i) & 1u);
}

int AlphanumericValue(QChar ch)
{
    const char16_t u = ch.unicode();
    if (u >= 'a' && u <= 'z')
        return u - 'a' + 10;
    if (u > 127)
        return -1;
    for (int i = 0; cChar[i] != '\0'; ++i)
        if (cChar[i] == static_cast<char>(u))
            return i;
    return -1;
}

// Mode indicator, 9-bit count, character pairs, terminator and byte padding. A character outside
// the alphanumeric set is refused rather than encoded as some other character.
TBits AlphanumericBits(const QString &value)
{
    std::vector<int> values;
    values.reserve(value.size());
    for (QChar ch : value) {
        const int v = AlphanumericValue(ch);
        if (v < 0)
            RaiseInvalidBarCodeData();
        values.push_back(v);
    }
    TBits bits;
    bits.reserve(16 + values.size() * 6);
    AppendBits(bits, 0b0010, 4);
    AppendBits(bits, static_cast<unsigned>(values.size()) & 0x1FFu, 9);
    size_t i = 0;
    for (; i + 1 < values.size(); i += 2)
        AppendBits(bits, static_cast<unsigned>(values[i] * 45 + values[i + 1]), 11);
    if (i < values.size())
        AppendBits(bits, static_cast<unsigned>(values[i]), 6);
    AppendBits(bits, 0, 4);
    while (bits.size() % 8 != 0)
        bits.push_back(false);
    return bits;
}

int Capacity(TQRExactVersion version, TQRECCLevel level)
{
    return cMaxBitsForDataByECCLevel[level][version - 1];
}

void CheckLevel(TQRECCLevel level)
{
    if (level < qeL || level > qeH)
        throw Exception(QStringLiteral("Error Message"));
}

[[noreturn]] void RaiseTooBig(qsizetype bits, int capacity)
{
    throw ETooBigData(QStringLiteral("Too much datas! (%1 of %2)").arg(bits).arg(capacity));
}

QByteArray PackData(const TBits &bits, TQRExactVersion version, TQRECCLevel level, qsizetype characters)
{
    const int capacity = Capacity(version, level);
    if (static_cast<qsizetype>(bits.size()) > capacity)
        RaiseTooBig(static_cast<qsizetype>(bits.size()), capacity);
    // The 9-bit count field would wrap beyond 511 characters; no version of this count field
    // holds that many anyway.
    if (characters > 0x1FF)
        RaiseTooBig(static_cast<qsizetype>(bits.size()), capacity);
    QByteArray data(capacity / 8, '\0');
    const qsizetype used = static_cast<qsizetype>(bits.size()) / 8;
    for (qsizetype i = 0; i < used; ++i) {
        unsigned byte = 0;
        for (int b = 0; b < 8; ++b)
            byte = (byte << 1) | (bits[i * 8 + b] ? 1u : 0u);
        data[i] = static_cast<char>(byte);
    }
    for (qsizetype i = used; i < data.size(); ++i)
        data[i] = static_cast<char>(((i - used) % 2 == 0) ? 0xEC : 0x11);
    return data;
}

TQRExactVersion VersionFor(qsizetype bitCount, TQRAutoVersion requested, TQRECCLevel level)
{
    CheckLevel(level);
    if (requested < 0 || requested > cQRMaxVersion)
        throw Exception(QStringLiteral("Error Message"));
    TQRExactVersion version = requested;
    if (version == 0) {
        version = 1; // when nothing holds the text, version 1 reports the overflow
        for (int v = 1; v <= cQRMaxVersion; ++v)
            if (bitCount <= Capacity(v, level)) {
                version = v;
                break;
            }
    }
    if (version > cQRMaxSupportedVersion)
        throw Exception(QStringLiteral("Error Message"));
    return version;
}

// Data codewords followed by the error-correction codewords (one block, no interleaving).
QByteArray PrepareMessage(const QString &value, TQRAutoVersion requested, TQRECCLevel level,
                          TQRExactVersion &version)
{
    const TBits bits = AlphanumericBits(value);
    version = VersionFor(static_cast<qsizetype>(bits.size()), requested, level);
    const QByteArray data = PackData(bits, version, level, value.size());
    return data + EncodeECC(data, version, level);
}

bool MaskHolds(TQRMask mask, int i, int j)
{
    switch (mask) {
    case 0: return (i + j) % 2 == 0;
    case 1: return i % 2 == 0;
    case 2: return j % 3 == 0;
    case 3: return (i + j) % 3 == 0;
    case 4: return (i / 2 + j / 3) % 2 == 0;
    case 5: return (i * j) % 2 + (i * j) % 3 == 0;
    case 6: return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
    default: return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
    }
}

// The symbol under construction, held flat (row-major, quiet zone included) so that the eight
// trial masks cost no allocations.
class TSymbol
{
public:
    explicit TSymbol(int side) : FSide(side), FWidth(side + 2 * cQuietSpaceSize) {}

    void Reset()
    {
        FData.assign(static_cast<size_t>(FWidth) * FWidth, 0);
        FFree.assign(static_cast<size_t>(FWidth) * FWidth, 0);
        for (int r = 0; r < FSide; ++r)
            for (int c = 0; c < FSide; ++c)
                FFree[Index(r, c)] = 1;
    }

    bool IsFree(int r, int c) const { return FFree[Index(r, c)] != 0; }
    void Set(int r, int c, bool dark)
    {
        if (r < 0 || c < 0 || r >= FSide || c >= FSide)
            return;
        FData[Index(r, c)] = dark;
        FFree[Index(r, c)] = 0;
    }

    int Width() const { return FWidth; }
    const std::vector<uint8_t> &Data() const { return FData; }

    void CopyTo(TArrOfArrOfBoolean &BitFree, TArrOfArrOfBoolean &BitData) const
    {
        BitData.assign(FWidth, TArrOfBoolean(FWidth, false));
        BitFree.assign(FWidth, TArrOfBoolean(FWidth, false));
        for (int r = 0; r < FWidth; ++r)
            for (int c = 0; c < FWidth; ++c) {
                BitData[r][c] = FData[static_cast<size_t>(r) * FWidth + c] != 0;
                BitFree[r][c] = FFree[static_cast<size_t>(r) * FWidth + c] != 0;
            }
    }

    void Finder(TPos pos)
    {
        const int r0 = pos == pLeftBottom ? FSide - 7 : 0;
        const int c0 = pos == pRightTop ? FSide - 7 : 0;
        // the 7 x 7 pattern and its light separator
        for (int dr = -1; dr <= 7; ++dr)
            for (int dc = -1; dc <= 7; ++dc) {
                const bool inside = dr >= 0 && dr <= 6 && dc >= 0 && dc <= 6;
                const bool ring = dr == 0 || dr == 6 || dc == 0 || dc == 6;
                const bool core = dr >= 2 && dr <= 4 && dc >= 2 && dc <= 4;
                Set(r0 + dr, c0 + dc, inside && (ring || core));
            }
    }

    void Alignment(int r0, int c0)
    {
        for (int dr = -2; dr <= 2; ++dr)
            for (int dc = -2; dc <= 2; ++dc)
                Set(r0 + dr, c0 + dc, std::max(std::abs(dr), std::abs(dc)) != 1);
    }

    void Alignments(TQRExactVersion version)
    {
        const auto &centres = cQRPositionAlignmentPatterns[version - 1];
        const int last = FSide - 7;
        for (int a : centres) {
            if (a == 0)
                break;
            for (int b : centres) {
                if (b == 0)
                    break;
                const bool nearTop = a < 7;
                const bool nearLeft = b < 7;
                // the three corners taken by finder patterns
                if ((nearTop && nearLeft) || (nearTop && b >= last) || (a >= last && nearLeft))
                    continue;
                Alignment(a, b);
            }
        }
    }

    void Timing()
    {
        for (int k = 8; k <= FSide - 9; ++k) {
            Set(6, k, k % 2 == 0);
            Set(k, 6, k % 2 == 0);
        }
    }

    void Format(TQRECCLevel level, TQRMask mask)
    {
        const unsigned bits = cQRTypeInformationBitsByECCLevel[level * 8 + mask];
        auto bit = [bits](int i) { return ((bits >> i) & 1u) != 0; };
        for (int i = 0; i <= 5; ++i)
            Set(i, 8, bit(i));
        Set(7, 8, bit(6));
        Set(8, 8, bit(7));
        Set(8, 7, bit(8));
        for (int i = 9; i < 15; ++i)
            Set(8, 14 - i, bit(i));
        for (int i = 0; i < 8; ++i)
            Set(8, FSide - 1 - i, bit(i));
        for (int i = 8; i < 15; ++i)
            Set(FSide - 15 + i, 8, bit(i));
    }

    // Two-column zig-zag from the bottom-right corner, skipping the vertical timing column. The
    // modules are placed unmasked and remembered, so that each mask is only laid over them.
    void Place(const QByteArray &message, int remainderBits)
    {
        FPlaced.clear();
        const qsizetype total = message.size() * 8 + remainderBits;
        qsizetype index = 0;
        for (int right = FSide - 1; right >= 1 && index < total; right -= 2) {
            if (right == 6)
                right = 5;
            const bool upward = ((right + 1) & 2) == 0;
            for (int vert = 0; vert < FSide && index < total; ++vert)
                for (int j = 0; j < 2 && index < total; ++j) {
                    const int c = right - j;
                    const int r = upward ? FSide - 1 - vert : vert;
                    if (!IsFree(r, c))
                        continue;
                    bool dark = false;
                    if (index < message.size() * 8)
                        dark = (static_cast<uint8_t>(message[index / 8]) >> (7 - index % 8)) & 1u;
                    Set(r, c, dark);
                    FPlaced.push_back({static_cast<uint8_t>(r), static_cast<uint8_t>(c), dark});
                    ++index;
                }
        }
    }

    // Inverts the placed modules where the mask condition holds and writes the format bits.
    void ApplyMask(TQRECCLevel level, TQRMask mask)
    {
        for (const TPlaced &p : FPlaced)
            FData[Index(p.Row, p.Column)] = p.Dark != MaskHolds(mask, p.Row, p.Column);
        Format(level, mask);
    }

private:
    size_t Index(int r, int c) const
    {
        return static_cast<size_t>(r + cQuietSpaceSize) * FWidth + (c + cQuietSpaceSize);
    }

    struct TPlaced
    {
        uint8_t Row;
        uint8_t Column;
        bool Dark;
    };

    int FSide;
    int FWidth;
    std::vector<uint8_t> FData;
    std::vector<uint8_t> FFree;
    std::vector<TPlaced> FPlaced;
};

// Runs of five or more (a run that reaches the end of its line is not scored), 2 x 2 blocks,
// the finder-like pattern in rows and columns, and the balance term.
template <typename TAt>
int PenaltyScore(int rows, int columns, TAt at)
{
    if (rows == 0 || columns == 0)
        return 0;
    int score = 0;
    auto scoreLine = [&score](int length, auto module) {
        bool colour = module(0);
        int run = 1;
        unsigned window = colour ? 1u : 0u; // the last seven modules, newest in bit 0
        for (int k = 1; k < length; ++k) {
            const bool m = module(k);
            window = ((window << 1) | (m ? 1u : 0u)) & 0x7Fu;
            // dark, light, dark, dark, dark, light, dark
            if (k >= 6 && window == 0b1011101u)
                score += 40;
            if (m == colour) {
                ++run;
            } else {
                if (run >= 5)
                    score += run - 2;
                colour = m;
                run = 1;
            }
        }
    };
    for (int r = 0; r < rows; ++r)
        scoreLine(columns, [&](int k) { return at(r, k); });
    for (int c = 0; c < columns; ++c)
        scoreLine(rows, [&](int k) { return at(k, c); });

    int dark = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const bool m = at(r, c);
            if (m)
                ++dark;
            if (r + 1 < rows && c + 1 < columns && m == at(r, c + 1) && m == at(r + 1, c) && m == at(r + 1, c + 1))
                score += 3;
        }
    // Balance: with an odd number of modules one share rounds to 1 and the other to 0, so this
    // adds the same to every mask.
    const double total = static_cast<double>(rows) * columns;
    const long darkShare = std::lround(dark / total);
    const long lightShare = std::lround((total - dark) / total);
    score += 10 * static_cast<int>(std::labs(darkShare - lightShare));
    return score;
}

// The same score as PenaltyScore for a square matrix of at most 64 modules a side, with each
// row and column held as a word (bit k = module k): the eight trial masks are scored quickly.
int PenaltyScoreBits(const std::vector<uint8_t> &data, int width)
{
    static_assert(cQRVersionSideLength[cQRMaxSupportedVersion - 1] + 2 * cQuietSpaceSize <= 64,
                  "a symbol side must fit a 64-bit word");
    uint64_t rows[64] = {};
    uint64_t columns[64] = {};
    for (int r = 0; r < width; ++r)
        for (int c = 0; c < width; ++c) {
            const uint64_t m = data[static_cast<size_t>(r) * width + c] ? 1 : 0;
            rows[r] |= m << c;
            columns[c] |= m << r;
        }
    const uint64_t all = width == 64 ? ~uint64_t(0) : (uint64_t(1) << width) - 1;
    const uint64_t pairStarts = all >> 1;  // positions where two modules fit
    const uint64_t sevenStarts = all >> 6; // positions where seven modules fit
    int score = 0;
    int dark = 0;
    for (const uint64_t *lines : {rows, columns})
        for (int i = 0; i < width; ++i) {
            const uint64_t b = lines[i];
            // a run ends at every change of colour; the run that reaches the end is not scored
            uint64_t changes = (b ^ (b >> 1)) & pairStarts;
            int start = 0;
            while (changes) {
                const int k = std::countr_zero(changes);
                changes &= changes - 1;
                const int run = k - start + 1;
                if (run >= 5)
                    score += run - 2;
                start = k + 1;
            }
            // dark, light, dark, dark, dark, light, dark (the same read either way)
            const uint64_t finder = b & ~(b >> 1) & (b >> 2) & (b >> 3) & (b >> 4) & ~(b >> 5) & (b >> 6);
            score += 40 * std::popcount(finder & sevenStarts);
        }
    for (int r = 0; r < width; ++r) {
        dark += std::popcount(rows[r]);
        if (r + 1 < width) {
            const uint64_t a = rows[r], b = rows[r + 1];
            const uint64_t blocks = ~(a ^ (a >> 1)) & ~(b ^ (b >> 1)) & ~(a ^ b) & pairStarts;
            score += 3 * std::popcount(blocks);
        }
    }
    const double total = static_cast<double>(width) * width;
    const long darkShare = std::lround(dark / total);
    const long lightShare = std::lround((total - dark) / total);
    score += 10 * static_cast<int>(std::labs(darkShare - lightShare));
    return score;
}

// Function patterns, format information (of mask 0 until a mask is applied) and the message.
void BuildLayout(TSymbol &symbol, const QByteArray &message, TQRExactVersion version, TQRECCLevel level)
{
    const int side = cQRVersionSideLength[version - 1];
    symbol.Reset();
    symbol.Alignments(version);
    symbol.Finder(pLeftTop);
    symbol.Finder(pRightTop);
    symbol.Finder(pLeftBottom);
    symbol.Timing();
    symbol.Set(side - 8, 8, true);
    symbol.Format(level, 0);
    symbol.Place(message, cQRRemainderBits[version - 1]);
}

void CheckMask(TQRMask mask)
{
    if (mask < 0 || mask > 7)
        throw Exception(QStringLiteral("Error Message"));
}

} // namespace

QByteArray EncodeData(const QString &Value, TQRExactVersion QRVersion, TQRECCLevel ECCLevel,
                      TQREncodingMode QREncodingMode)
{
    if (QREncodingMode != qeAlphanumeric)
        throw EInternalError(QStringLiteral("Unimplemented encoding mode!"));
    CheckLevel(ECCLevel);
    if (QRVersion < 1 || QRVersion > cQRMaxSupportedVersion) // one block and a 9-bit count only hold there
        throw Exception(QStringLiteral("Error Message"));
    return PackData(AlphanumericBits(Value), QRVersion, ECCLevel, Value.size());
}

QByteArray EncodeECC(const QByteArray &Data, TQRExactVersion QRVersion, TQRECCLevel ECCLevel)
{
    CheckLevel(ECCLevel);
    if (QRVersion < 1 || QRVersion > cQRMaxSupportedVersion) // one block and a 9-bit count only hold there
        throw Exception(QStringLiteral("Error Message"));
    const int degree = cECCCodewordsPerBlockByECCLevel[ECCLevel][QRVersion - 1];
    const auto &generator = cGeneratorPolynomials[degree];
    // polynomial long division; the remainder is the error-correction block
    std::vector<uint8_t> rem(degree, 0);
    for (char ch : Data) {
        const uint8_t factor = static_cast<uint8_t>(ch) ^ rem[0];
        for (int k = 0; k + 1 < degree; ++k)
            rem[k] = rem[k + 1] ^ ZpBarCodeQRTables::GaloisMul(generator[k + 1], factor);
        if (degree > 0)
            rem[degree - 1] = ZpBarCodeQRTables::GaloisMul(generator[degree], factor);
    }
    return QByteArray(reinterpret_cast<const char *>(rem.data()), degree);
}

TQRExactVersion ChooseQRVersion(const QString &Value, TQRAutoVersion QRVersion, TQRECCLevel ECCLevel)
{
    TQRExactVersion version = 0;
    PrepareMessage(Value, QRVersion, ECCLevel, version);
    return version;
}

int iCreateQRCode(const QString &Value, TQRAutoVersion QRVersion, TQRECCLevel ECCLevel, TQRMask QRMask,
                  TArrOfArrOfBoolean &BitFree, TArrOfArrOfBoolean &BitData)
{
    BitFree.clear();
    BitData.clear();
    CheckMask(QRMask);
    TQRExactVersion version = 0;
    const QByteArray message = PrepareMessage(Value, QRVersion, ECCLevel, version);
    TSymbol symbol(cQRVersionSideLength[version - 1]);
    BuildLayout(symbol, message, version, ECCLevel);
    symbol.ApplyMask(ECCLevel, QRMask);
    symbol.CopyTo(BitFree, BitData);
    return PenaltyScoreBits(symbol.Data(), symbol.Width());
}

void CreateBarCodeQR(const QString &Value, int &LineMul, TArrOfArrOfBoolean &BitFree,
                     TArrOfArrOfBoolean &BitData, TQRECCLevel ECCLevel, TQRAutoVersion QRVersion)
{
    BitFree.clear();
    BitData.clear();
    // The codewords do not depend on the mask: encode once, build the symbol eight times.
    TQRExactVersion version = 0;
    const QByteArray message = PrepareMessage(Value, QRVersion, ECCLevel, version);
    TSymbol symbol(cQRVersionSideLength[version - 1]);
    BuildLayout(symbol, message, version, ECCLevel);
    int best = -1;
    TQRMask bestMask = 0;
    for (TQRMask mask = 0; mask < 8; ++mask) {
        symbol.ApplyMask(ECCLevel, mask);
        const int score = PenaltyScoreBits(symbol.Data(), symbol.Width());
        if (best < 0 || score < best) { // a tie keeps the lower mask
            best = score;
            bestMask = mask;
        }
    }
    symbol.ApplyMask(ECCLevel, bestMask);
    symbol.CopyTo(BitFree, BitData);
    LineMul = 1;
}

int QRPenaltyScore(const TArrOfArrOfBoolean &BitData)
{
    const int rows = static_cast<int>(BitData.size());
    const int columns = rows ? static_cast<int>(BitData[0].size()) : 0;
    return PenaltyScore(rows, columns, [&BitData](int r, int c) { return static_cast<bool>(BitData[r][c]); });
}
