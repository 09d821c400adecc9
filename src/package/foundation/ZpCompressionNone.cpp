/*
 * Copies a stored entry in pieces of at most 1 MiB, counting down from the size the source
 * reports; a source that ends early raises instead of leaving a short copy unnoticed.
 */
#include "package/foundation/ZpCompressionNone.h"

#include <algorithm>
#include <vector>

void TZpCompressionNone::MakeExpand(TStream *SourceStream, TStream *DestStream)
{
    constexpr qint64 BufferSize = 1048576;
    SourceStream->SetPosition(0);
    qint64 left = SourceStream->Size();
    std::vector<char> buffer(size_t(std::min(left, BufferSize)) + 1);
    while (left > 0) {
        const qint64 got = SourceStream->Read(buffer.data(), std::min(left, BufferSize));
        if (got <= 0)
            throw EReadError(QStringLiteral("Stream read error"));
        DestStream->WriteBuffer(buffer.data(), got);
        left -= got;
    }
}
