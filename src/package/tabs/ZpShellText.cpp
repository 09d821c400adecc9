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

QString ZpEscapeMarkup(const QString &Text)
{
    QString R;
    R.reserve(Text.size());
    for (QChar C : Text) {
        switch (C.unicode()) {
        case '&': R += QLatin1String("&amp;"); break;
        case '<': R += QLatin1String("&lt;"); break;
        case '>': R += QLatin1String("&gt;"); break;
        default: R += C;
        }
    }
    return R;
}
