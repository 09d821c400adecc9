#pragma once
// Base of the ZIP entry methods: Expand decodes a source stream into a destination stream
// and remembers how long it took.
#include "platform/Exceptions.h"
#include "platform/Streams.h"

#include <cstdint>

ZP_DECLARE_EXCEPTION(EZpCompression, Exception);

class TZpCompression : public TObject
{
    ZP_CLASSNAME(TZpCompression)
public:
    TZpCompression() = default;
    ~TZpCompression() override = default;

    // Decoded bytes are appended to DestStream at its position. The time is recorded also
    // when decoding fails.
    void Expand(TStream *SourceStream, TStream *DestStream);
    int64_t TimeOfLastOperationMS() const { return FTimeOfLastOperationMS; }

protected:
    virtual void MakeExpand(TStream *SourceStream, TStream *DestStream) = 0;

    int64_t FTimeOfLastOperationMS = 0;
};
