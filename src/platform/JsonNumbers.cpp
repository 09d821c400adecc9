#include "platform/JsonNumbers.h"

#include <QJsonValue>
#include <QString>

#include <cmath>

bool JsonWholeNumber(const QJsonValue &V, qint64 Min, qint64 Max, qint64 &Result)
{
    qint64 N = 0;
    if (V.isDouble()) {
        const double D = V.toDouble();
        // 2^63 is exact as a double; anything at or beyond it does not fit a 64-bit integer.
        constexpr double cLimit = 9223372036854775808.0;
        if (!std::isfinite(D) || D < -cLimit || D >= cLimit || std::trunc(D) != D)
            return false;
        N = qint64(D);
    } else if (V.isString()) {
        bool Ok = false;
        N = V.toString().trimmed().toLongLong(&Ok, 10);
        if (!Ok)
            return false;
    } else {
        return false;
    }
    if (N < Min || N > Max)
        return false;
    Result = N;
    return true;
}
