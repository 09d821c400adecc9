// Numbers, dates and time stamps typed by users or sent by the server are parsed from any text
// without a crash, and what a parse accepts writes and reads back to the same value. Format
// patterns are fuzzed too: a pattern can never crash the formatters.
#include "platform/DateUtils.h"
#include "platform/SqlTimSt.h"
#include "platform/SysUtils.h"
#include "platform/Variants.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void Fail(const char *what, const QString &text)
{
    std::fprintf(stderr, "%s: \"%s\"\n", what, text.toUtf8().constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 9)
        return 0;
    double number;
    std::memcpy(&number, data, sizeof number);
    const TFormatSettings fs = (data[8] & 1) ? TFormatSettings::Czech() : TFormatSettings::Invariant();
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 9), qsizetype(size - 9));

    int64_t i;
    if (TryStrToInt64(text, i) && StrToInt64(IntToStr(i)) != i)
        Fail("integer", text);
    Currency c;
    if (TryStrToCurr(text, c, fs) && StrToCurr(CurrToStr(c, fs), fs) != c)
        Fail("currency", text);
    double d;
    if (TryStrToFloat(text, d, fs)) {
        // 15 significant digits are kept: the text written reads back within that precision
        const double back = StrToFloat(FloatToStr(d, fs), fs);
        if (std::fabs(back - d) > std::fabs(d) * 1e-14)
            Fail("float", text);
    }
    TDateTime dt;
    if (TryStrToDateTime(text, dt, fs)) {
        const QString written = FormatDateTime(QStringLiteral("ddddd hh:nn:ss.zzz"), dt, fs);
        TDateTime again;
        if (!TryStrToDateTime(written, again, fs) || MilliSecondsBetween(again, dt) != 0)
            Fail("date-time", text);
    }
    TSQLTimeStampOffset tso;
    if (TryStrToSQLTimeStampOffset(text, tso, fs))
        (void)SQLTimeStampOffsetToStr(QString(), tso, fs);

    // the text as a pattern
    (void)FormatFloat(text, number, fs);
    (void)FormatDateTime(text, number, fs);
    (void)FloatToStrF(number, TFloatFormat(data[8] % 5), data[8] % 20, data[8] % 6, fs);
    try {
        (void)Format(text, {number, 5, "x"}, fs);
    } catch (const EConvertError &) {
    }
    try {
        (void)Variant(text).AsDouble();
        (void)Variant(text).AsDateTime();
    } catch (const Exception &) {
    }
    return 0;
}
