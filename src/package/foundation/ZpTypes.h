#pragma once
// Pointer arithmetic on UTF-16 text, in code units.
#include <QChar>
#include <QtGlobal>

inline qsizetype LengthInCharsFromPtr(const QChar *PtrAfter, const QChar *PtrOfFirstChar)
{
    return PtrAfter - PtrOfFirstChar;
}

inline const QChar *PointerToCharInStringByIndex(const QChar *PtrString, qsizetype Index)
{
    return PtrString + Index;
}
