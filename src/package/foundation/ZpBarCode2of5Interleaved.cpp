/*
 * Turns a string of digits into a single row of modules, framed by a start pattern, a stop pattern
 * and quiet zones. Digits are taken in pairs, the first setting the widths of five bars and the
 * second those of the five spaces between them, so their number must be even. Text is checked
 * before anything is built, so a refusal leaves both matrices empty.
 */
#include "package/foundation/ZpBarCode2of5Interleaved.h"

namespace {

constexpr int cItfQuietZone = 10;
constexpr int cItfWide = 3;
constexpr int cItfBarHeight = 70;

// Narrow (0) and wide (1) elements of each digit.
constexpr const char *cDigitPatterns[10] = {"00110", "10001", "01001", "11000", "00101",
                                            "10100", "01100", "00011", "10010", "01010"};

void AppendBars(TArrOfBoolean &row, bool dark, int width)
{
    row.insert(row.end(), width, dark);
}

} // namespace

void CreateBarCode2of5Interleaved(const QString &Value, int &LineMul, TArrOfArrOfBoolean &BitFree,
                                  TArrOfArrOfBoolean &BitData)
{
    BitFree.clear();
    BitData.clear();
    for (QChar ch : Value)
        if (ch < u'0' || ch > u'9')
            RaiseInvalidBarCodeData();
    const QString digits = Value.size() % 2 ? QStringLiteral("0") + Value : Value;

    TArrOfBoolean row;
    // The frame takes 29 modules (quiet zones 20, start 4, stop 5) and each digit 9, three narrow
    // and two wide elements: "1234" needs 65.
    row.reserve(29 + 9 * digits.size());
    AppendBars(row, false, cItfQuietZone);
    AppendBars(row, true, 1);
    AppendBars(row, false, 1);
    AppendBars(row, true, 1);
    AppendBars(row, false, 1);
    for (qsizetype i = 0; i + 1 < digits.size(); i += 2) {
        // For "10" the bars are 3,1,1,1,3 wide and the spaces 1,1,3,3,1.
        const char *bars = cDigitPatterns[digits[i].unicode() - u'0'];
        const char *spaces = cDigitPatterns[digits[i + 1].unicode() - u'0'];
        for (int k = 0; k < 5; ++k) {
            AppendBars(row, true, bars[k] == '1' ? cItfWide : 1);
            AppendBars(row, false, spaces[k] == '1' ? cItfWide : 1);
        }
    }
    AppendBars(row, true, cItfWide);
    AppendBars(row, false, 1);
    AppendBars(row, true, 1);
    AppendBars(row, false, cItfQuietZone);

    BitFree.assign(1, TArrOfBoolean(row.size(), false));
    BitData.assign(1, std::move(row));
    LineMul = cItfBarHeight;
}
