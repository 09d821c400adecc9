#include "package/messaging/RudeIOStrUtil.h"

#include "platform/Streams.h"
#include "platform/SysUtils.h"

std::int32_t StringToInteger(const QByteArray &S)
{
    // Plain decimal digits with an optional sign, as the peers write their numbers, at once; at
    // most nine digits never overflow. Anything else goes the general way.
    const char *p = S.constData();
    const qsizetype n = S.size();
    const qsizetype first = n > 0 && (p[0] == '-' || p[0] == '+') ? 1 : 0;
    if (n - first >= 1 && n - first <= 9) {
        std::int32_t d = 0;
        qsizetype i = first;
        for (; i < n && unsigned(p[i] - '0') <= 9; ++i)
            d = d * 10 + (p[i] - '0');
        if (i == n)
            return p[0] == '-' ? -d : d;
    }
    int v = 0;
    if (!TryStrToInt(QString::fromLatin1(S), v))
        return 0;
    return v;
}

void StringToStream(const QByteArray &S, TMemoryStream *Stream)
{
    if (S.isEmpty()) {
        Stream->SetSize(0);
        return;
    }
    Stream->WriteBuffer(S.constData(), S.size());
    Stream->SetPosition(0);
}

QByteArray StreamToAnsiString(TStream *Stream)
{
    if (!Stream)
        return {};
    Stream->SetPosition(0);
    return Stream->ReadBytes(Stream->Size());
}

QByteArray StreamToString(TStream *Stream)
{
    return StreamToAnsiString(Stream);
}
