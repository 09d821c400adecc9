// The message reader on arbitrary bytes: every message is either refused with an exception or
// read item by item in every way, and no read leaves the bytes given.
#include "package/messaging/RudeIOMessage.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

void ReadAll(TRudeMessageReader &r)
{
    const int n = std::min(r.Count(), 2000);
    for (int i = 0; i < n; ++i) {
        try {
            if (r.DataOffSet(i) + r.DataChunkSize(i) > r.Size() - r.ItemsOffset())
                std::abort(); // an accepted item outside the item bytes
            (void)r.DataType(i);
            (void)r.ReadString(i);
            (void)r.ReadWideString(i);
            std::u16string w;
            r.Read(i, w);
            TMemoryStream ms;
            r.Read(i, &ms);
            if (ms.Size() != r.DataChunkSize(i))
                std::abort();
        } catch (const Exception &) {
            std::abort(); // an accepted message reads every item
        }
        try {
            (void)r.ReadInteger(i);
            (void)r.ReadBoolean(i);
            double d;
            r.Read(i, d);
        } catch (const Exception &) {
            // items shorter than the fixed-size read
        }
    }
    try {
        (void)r.UserName();
        (void)r.Password();
        (void)r.ComponentOrigin();
    } catch (const Exception &) {
    }
    (void)r.NoData();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray msg(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)GetSignatureFromMessage(msg);
    {
        TRudeMessageReader r;
        bool ok = true;
        try {
            r.StringSetup(msg);
        } catch (const Exception &) {
            ok = false;
        }
        if (ok) {
            ReadAll(r);
        } else {
            try {
                (void)r.ReadString(0);
                std::abort(); // a refused message yields nothing
            } catch (const Exception &) {
            }
        }
    }
    {
        // Borrowed bytes in a block of exactly their size, so that a read past it is caught.
        std::unique_ptr<char[]> copy(new char[size ? size : 1]);
        if (size)
            std::memcpy(copy.get(), data, size);
        TRudeMessageReader r;
        try {
            r.Setup(copy.get(), qint64(size));
            ReadAll(r);
        } catch (const Exception &) {
        }
    }
    return 0;
}
