#include "package/messaging/RudeIOStrUtil.h"

#include "platform/Streams.h"
#include "platform/SysUtils.h"

std::int32_t StringToInteger(const QByteArray &S)
{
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
