// The inflater on arbitrary input, against zlib: both accept the same streams and decode them
// to the same bytes; a refusal is always one of the engine's exceptions.
#include "package/foundation/ZpBinaryTree.h"
#include "package/foundation/ZpBitStream.h"
#include "package/foundation/ZpCompressionDeflate.h"
#include "package/foundation/ZpWriteBufferForStream.h"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Appends to out as it decodes, so after a false result out may hold the part decoded before the
// error.
bool ZlibInflate(const uint8_t *data, size_t size, std::vector<uint8_t> &out)
{
    z_stream s{};
    // Negative window bits select raw deflate, without zlib header or checksum, with a 32 KB
    // window.
    if (inflateInit2(&s, -15) != Z_OK)
        std::abort();
    s.next_in = const_cast<Bytef *>(data);
    s.avail_in = uInt(size);
    int ret;
    uint8_t buf[65536];
    do {
        s.next_out = buf;
        s.avail_out = sizeof buf;
        ret = inflate(&s, Z_NO_FLUSH);
        out.insert(out.end(), buf, buf + (sizeof buf - s.avail_out));
    } while (ret == Z_OK && (s.avail_in > 0 || s.avail_out == 0));
    // A truncated stream leaves the loop without Z_STREAM_END and so counts as refused.
    inflateEnd(&s);
    return ret == Z_STREAM_END;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TBytesStream src(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    TBytesStream dst;
    bool ok = false;
    try {
        TZpCompressionDeflate().Expand(&src, &dst);
        ok = true;
    } catch (const EZpBinaryTree &) {
    } catch (const EZpWriteBufferForStream &) {
    } catch (const EZpCompressionDeflate &) {
    } catch (const EZpBitStream &) {
    }
    std::vector<uint8_t> expected;
    const bool zlibOk = ZlibInflate(data, size, expected);
    // zlib stops at the end of the final block and ignores bytes after it, so Expand must accept
    // such input too.
    if (ok != zlibOk)
        std::abort();
    // Output is compared only when both accept, because partial output of a refused stream may
    // differ. The empty case skips memcmp, whose pointers must not be null even for zero bytes.
    if (ok && (size_t(dst.Size()) != expected.size() ||
               (!expected.empty() && memcmp(dst.Memory(), expected.data(), expected.size()) != 0)))
        std::abort();
    return 0;
}
