// Bar-code encoders and painting on arbitrary text: either a well-formed symbol or one of the
// encoders' own refusals, never a crash or a half-filled matrix.
#include "package/foundation/ZpBarCode2of5Interleaved.h"
#include "package/foundation/ZpBarCodeCode128.h"
#include "package/foundation/ZpBarCodeQR.h"
#include "package/foundation/ZpBarCodes.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Ends the process on failure, which libFuzzer records as a crash together with the input; unlike
// assert it also works in builds with NDEBUG.
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// The last text is matched only up to its opening bracket, so whatever follows may vary. An
// exception with another message fails the caller's check.
bool Refusal(const Exception &e)
{
    return e.Message == QLatin1String("Invalid data!") || e.Message == QLatin1String("Error Message")
        || e.Message.startsWith(QLatin1String("Too much datas! ("));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0 || size > 4096)
        return 0;
    // One byte drives everything, and its bits overlap. For example 0x56 is 86: type 86 % 3 = 2,
    // correction level 1, last QR argument 5 % 4 = 1, and bit 0x40 set for the painting call.
    const uint8_t mode = data[0];
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const int type = mode % 3;

    int lineMul = 0;
    TArrOfArrOfBoolean bitFree, bitData;
    try {
        if (type == zbcQR) {
            CreateBarCodeQR(text, lineMul, bitFree, bitData, static_cast<TQRECCLevel>((mode >> 2) & 3), (mode >> 4) % 4);
            // A QR symbol of version v has 17 + 4v modules a side, so 29 and 33 are versions 3 and
            // 4.
            Check(lineMul == 1 && (bitData.size() == 29 || bitData.size() == 33) && bitFree.size() == bitData.size());
            for (size_t r = 0; r < bitData.size(); ++r) {
                Check(bitData[r].size() == bitData.size() && bitFree[r].size() == bitData.size());
                for (bool free : bitFree[r])
                    Check(!free);
            }
        } else {
            if (type == zbc2of5I)
                CreateBarCode2of5Interleaved(text, lineMul, bitFree, bitData);
            else
                CreateBarCodeCode128(text, lineMul, bitFree, bitData);
            Check(lineMul == 70 && bitData.size() == 1 && bitFree.size() == 1);
            Check(bitFree[0].size() == bitData[0].size() && bitData[0].size() >= 29);
            // An odd length counts as the next even one: 3 characters give 29 + 9 * 2 * 2 = 65
            // modules, and empty text gives 29.
            if (type == zbc2of5I)
                Check(bitData[0].size() == size_t(29 + 9 * ((text.size() + 1) / 2) * 2));
        }
    } catch (const Exception &e) {
        Check(Refusal(e) && bitData.empty() && bitFree.empty());
    }

    QImage bitmap(4, 4, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::green);
    const QImage before = bitmap.copy();
    try {
        CreateBarCode(text, static_cast<TZpBarCodeType>(type), bitmap, mode & 0x40, true, 0, 0, 1);
        Check(bitmap.format() == QImage::Format_ARGB32_Premultiplied);
    } catch (const Exception &e) {
        Check(Refusal(e) && bitmap == before);
    }
    return 0;
}
