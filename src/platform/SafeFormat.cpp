/*
 * Fills the %s and %d directives of a text from a list of strings, in one pass from left to right.
 * Each %d argument is tested as text before it is converted. The strict variant first walks the
 * format by the same rules and gives up at the first misfit, otherwise it leaves the building to
 * the lenient one.
 */
#include "platform/SafeFormat.h"

namespace {

// Optional blanks, an optional sign, then at least one decimal digit and nothing else.
bool LooksLikeInteger(const QString &S)
{
    const QString T = S.trimmed();
    qsizetype P = 0;
    if (P < T.size() && (T[P] == u'-' || T[P] == u'+'))
        ++P;
    // Nothing is left for an empty text or a lone sign, so neither counts as an integer.
    if (P == T.size())
        return false;
    for (; P < T.size(); ++P)
        if (T[P] < u'0' || T[P] > u'9')
            return false;
    return true;
}

} // namespace

QString SafeFormat(const QString &Fmt, const QStringList &Args)
{
    QString Result;
    Result.reserve(Fmt.size());
    qsizetype ArgIndex = 0;
    const qsizetype Len = Fmt.size();
    for (qsizetype P = 0; P < Len; ++P) {
        const QChar C = Fmt[P];
        if (C != u'%' || P + 1 == Len) {
            Result += C;
            continue;
        }
        const QChar D = Fmt[P + 1];
        if (D == u'%') {
            Result += u'%';
            ++P;
        } else if ((D == u's' || D == u'S') && ArgIndex < Args.size()) {
            // Inserted text is not scanned again: an argument "%d" reaches the result as those two
            // characters.
            Result += Args[ArgIndex++];
            ++P;
        } else if ((D == u'd' || D == u'D') && ArgIndex < Args.size()) {
            const QString &Arg = Args[ArgIndex++];
            if (LooksLikeInteger(Arg)) {
                // Written as a number is written ("+007" is "7"); digits too many for
                // 64 bits stay as they were given.
                bool Ok = false;
                const qlonglong N = Arg.trimmed().toLongLong(&Ok);
                Result += Ok ? QString::number(N) : Arg.trimmed();
            }
            else {
                Result += C;
                Result += D;
            }
            ++P;
        } else {
            Result += C;
        }
    }
    return Result;
}

QString SafeFormatExact(const QString &Fmt, const QStringList &Args)
{
    qsizetype ArgIndex = 0;
    const qsizetype Len = Fmt.size();
    for (qsizetype P = 0; P + 1 < Len; ++P) {
        if (Fmt[P] != u'%')
            continue;
        // Stepping past the character after "%" keeps "%%s" from counting as a directive.
        const QChar D = Fmt[++P].toLower();
        if (D != u's' && D != u'd')
            continue;
        // The size test comes first, so Args is not read past its end.
        if (ArgIndex == Args.size() || (D == u'd' && !LooksLikeInteger(Args[ArgIndex])))
            return QString();
        ++ArgIndex;
    }
    return SafeFormat(Fmt, Args);
}
