#pragma once
// Method 8 of ZIP: raw deflate (RFC 1951) decoded by the package's own engine.
#include "package/foundation/ZpCompression.h"

class TZpBitStream;
class TZpBinaryTree;
class TZpWriteBufferForStream;

ZP_DECLARE_EXCEPTION(EZpCompressionDeflate, EZpCompression);

class TZpCompressionDeflate : public TZpCompression
{
    ZP_CLASSNAME(TZpCompressionDeflate)
protected:
    // Decodes blocks from the source's position up to the final block. Anything the format
    // does not allow raises; what was decoded before that has reached DestStream by then.
    void MakeExpand(TStream *SourceStream, TStream *DestStream) override;

private:
    static void ReadDynamicTrees(TZpBitStream &In, TZpBinaryTree &CodeTree, TZpBinaryTree &LiteralTree,
                                 TZpBinaryTree &DistanceTree);
    static void InflateCodes(TZpBitStream &In, TZpWriteBufferForStream &Out, const TZpBinaryTree &LiteralTree,
                             const TZpBinaryTree &DistanceTree);
};
