#pragma once
// Method 0 of ZIP: the entry's bytes are stored as they are.
#include "package/foundation/ZpCompression.h"

class TZpCompressionNone : public TZpCompression
{
    ZP_CLASSNAME(TZpCompressionNone)
protected:
    // Copies the whole source, from its start, to the destination.
    void MakeExpand(TStream *SourceStream, TStream *DestStream) override;
};
