/*
 * Encodes printable ASCII as one row of modules, walking the text once and choosing between code
 * sets B and C as it goes. A local writer collects the patterns and keeps the running checksum,
 * then closes the symbol with the check value and the stop pattern. The output matrices are filled
 * only after the whole text has been accepted, so a refusal halfway leaves them empty.
 */
#include "package/foundation/ZpBarCodeCode128.h"

#include "platform/CodePage.h"

const char *const cCode128Patterns[107] = {
    "11011001100", "11001101100", "11001100110", "10010011000", "10010001100", "10001001100",
    "10011001000", "10011000100", "10001100100", "11001001000", "11001000100", "11000100100",
    "10110011100", "10011011100", "10011001110", "10111001100", "10011101100", "10011100110",
    "11001110010", "11001011100", "11001001110", "11011100100", "11001110100", "11101101110",
    "11101001100", "11100101100", "11100100110", "11101100100", "11100110100", "11100110010",
    "11011011000", "11011000110", "11000110110", "10100011000", "10001011000", "10001000110",
    "10110001000", "10001101000", "10001100010", "11010001000", "11000101000", "11000100010",
    "10110111000", "10110001110", "10001101110", "10111011000", "10111000110", "10001110110",
    "11101110110", "11010001110", "11000101110", "11011101000", "11011100010", "11011101110",
    "11101011000", "11101000110", "11100010110", "11101101000", "11101100010", "11100011010",
    "11101111010", "11001000010", "11110001010", "10100110000", "10100001100", "10010110000",
    "10010000110", "10000101100", "10000100110", "10110010000", "10110000100", "10011010000",
    "10011000010", "10000110100", "10000110010", "11000010010", "11001010000", "11110111010",
    "11000010100", "10001111010", "10100111100", "10010111100", "10010011110", "10111100100",
    "10011110100", "10011110010", "11110100100", "11110010100", "11110010010", "11011011110",
    "11011110110", "11110110110", "10101111000", "10100011110", "10001011110", "10111101000",
    "10111100010", "11110101000", "11110100010", "10111011110", "10111101110", "11101011110",
    "11110101110", "11010000100", "11010010000", "11010011100", "1100011101011",
};

namespace {

constexpr int cQuietZone = 10;
constexpr int cBarHeight = 70;
constexpr int cStartB = 104;
constexpr int cCodeB = 100;
constexpr int cCodeC = 99;
constexpr int cStop = 106;

bool IsDigit(QChar ch)
{
    return ch >= u'0' && ch <= u'9';
}

// Builds the row in order: the constructor writes the quiet zone and start pattern, Emit adds each
// value, and Finish closes the symbol. Finish moves the row out, so it must be the last call and
// made once.
class TCode128Writer
{
public:
    TCode128Writer()
    {
        FRow.insert(FRow.end(), cQuietZone, false);
        Pattern(cStartB);
    }

    // Code set switches must come through here too, because they count in the checksum and take up
    // a weight like data.
    void Emit(int value)
    {
        Pattern(value);
        FSum += FWeight * value;
        ++FWeight;
    }

    TArrOfBoolean Finish()
    {
        // For "12" the values are 99 and 12: 104 + 1*99 + 2*12 = 227, and 227 % 103 gives 21.
        // Empty text gives 1.
        Pattern(FSum % 103);
        Pattern(cStop);
        FRow.insert(FRow.end(), cQuietZone, false);
        return std::move(FRow);
    }

private:
    void Pattern(int value)
    {
        for (const char *p = cCode128Patterns[value]; *p; ++p)
            FRow.push_back(*p == '1');
    }

    TArrOfBoolean FRow;
    // Starts at the start value because the constructor draws that pattern without Emit; the first
    // emitted value then also has weight 1.
    int FSum = cStartB;
    int FWeight = 1;
};

} // namespace

void CreateBarCodeCode128(const QString &Value, int &LineMul, TArrOfArrOfBoolean &BitFree,
                          TArrOfArrOfBoolean &BitData)
{
    BitFree.clear();
    BitData.clear();
    if (!IsAnsiRepresentable(Value))
        RaiseInvalidBarCodeData();

    TCode128Writer writer;
    bool codeSetC = false;
    qsizetype i = 0;
    while (i < Value.size()) {
        const QChar ch = Value[i];
        if (ch.unicode() < 32 || ch.unicode() > 126)
            RaiseInvalidBarCodeData();
        const bool pair = i + 1 < Value.size() && IsDigit(ch) && IsDigit(Value[i + 1]);
        // A switch is written in the set still in force, before the data it affects. "123" becomes
        // 99, 12, 100, 19: the odd last digit goes back to set B.
        if (!codeSetC && pair) {
            writer.Emit(cCodeC);
            codeSetC = true;
        } else if (codeSetC && !pair) {
            writer.Emit(cCodeB);
            codeSetC = false;
        }
        if (codeSetC) {
            // Set C is active here only when a pair was found, so reading the next character stays
            // within the text.
            writer.Emit((ch.unicode() - u'0') * 10 + (Value[i + 1].unicode() - u'0'));
            i += 2;
        } else {
            writer.Emit(ch.unicode() - 32);
            ++i;
        }
    }

    TArrOfBoolean row = writer.Finish();
    BitFree.assign(1, TArrOfBoolean(row.size(), false));
    BitData.assign(1, std::move(row));
    LineMul = cBarHeight;
}
