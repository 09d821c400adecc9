#pragma once
// Whole numbers in JSON answers of outside peers. A JSON number is a double of any size; it is
// range-checked as a double before it becomes an integer, so 1e300 or 1.5 is refused like any
// malformed value instead of being converted.
#include <QtGlobal>

class QJsonValue;

// A whole number from Min to Max, given as a JSON number or as decimal text; false when V is
// neither, has a fraction or lies outside the range.
bool JsonWholeNumber(const QJsonValue &V, qint64 Min, qint64 Max, qint64 &Result);
