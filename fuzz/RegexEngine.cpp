// Patterns and subjects from anywhere (user masks, server rules): compiling either succeeds or
// raises ERegExpr, and matching answers, raises ERegExprLimit or ERegExpr, never hangs or crashes.
#include "package/foundation/RegexEngine.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const QString all = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const qsizetype split = qMin<qsizetype>(data[0], all.size());
    const QString pattern = all.left(split);
    const QString subject = all.mid(split);
    TRegexModifiers mods;
    mods.I = data[0] & 1;
    mods.M = data[0] & 2;
    mods.G = !(data[0] & 4);
    try {
        const TRegex re(pattern, mods);
        TRegexMatch m;
        if (re.Match(subject, m) && (m.MatchPos() < 0 || m.MatchPos() + m.MatchLen() > subject.size()))
            __builtin_trap();
        (void)re.Replace(subject, QStringLiteral("<$1>"), true);
    } catch (const ERegExpr &) {
    }
    return 0;
}
