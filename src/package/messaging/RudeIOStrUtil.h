#pragma once
// Conversions between 8-bit strings, integers and streams.
#include <QByteArray>
#include <cstdint>

class TStream;
class TMemoryStream;

// The integer the text denotes (strict parse); 0 when it does not parse.
std::int32_t StringToInteger(const QByteArray &S);
// An empty string empties the stream; otherwise the bytes go in at the position and the
// position returns to 0.
void StringToStream(const QByteArray &S, TMemoryStream *Stream);
// The whole content from position 0 (the stream is left at its end); none gives "".
QByteArray StreamToAnsiString(TStream *Stream);
QByteArray StreamToString(TStream *Stream);
