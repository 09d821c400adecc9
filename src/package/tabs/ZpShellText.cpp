/*
 * Shortens text by UTF-16 code units, stepping back one when the cut follows a high surrogate.
 */
#include "package/tabs/ZpShellText.h"

QString ZpCutAtCharBoundary(const QString &Text, int MaxUnits)
{
    if (MaxUnits <= 0)
        return {};
    if (Text.size() <= MaxUnits)
        return Text;
    int N = MaxUnits;
    if (Text.at(N - 1).isHighSurrogate())
        --N;
    return Text.left(N);
}
