#pragma once
// Strings kept as field bytes: UTF-16, little-endian, as wide string, binary and memo fields store them.
#include "platform/Streams.h"

#include <QByteArray>
#include <QString>

inline QByteArray Utf16Bytes(const QString &s)
{
    QByteArray b(s.size() * 2, '\0');
    for (qsizetype i = 0; i < s.size(); ++i)
        WriteLE<uint16_t>(b.data() + 2 * i, s.at(i).unicode());
    return b;
}

inline QString FromUtf16Bytes(const QByteArray &b)
{
    QString s;
    s.reserve((b.size() + 1) / 2);
    for (qsizetype i = 0; i + 1 < b.size(); i += 2)
        s.append(QChar(ReadLE<uint16_t>(b.constData() + i)));
    if (b.size() % 2) // an odd last byte fills the low half of a last character
        s.append(QChar(uint16_t(uint8_t(b.back()))));
    return s;
}
