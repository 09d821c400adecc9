// A "zephro://" link on the command line, the whole way to what it would do: the argument is
// read as a switch (the link test, its percent escapes resolved), handed to the owner of the
// link hand-over as a second instance hands it, and opened by the owner (recorded by the host
// double, not run). Whatever the argument, a link reaches the owner whole up to the first NUL
// character and its 499th character; anything else opens nothing.
#include "driver/FuzzLinkOwner.h"

#include <cstdint>
#include <cstdlib>

namespace {
using fuzzsupport::Check;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TZephroHostDouble &host = fuzzsupport::LinkOwner();
    const QString argument = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    URLZephro.clear();
    ParseParam(argument);
    if (URLZephro.isEmpty())
        return 0;
    Check(IsZephroLink(argument));
    // What the owner reads: the text up to its end mark, at most 499 characters.
    const QString expected = URLZephro.left(URLZephro.indexOf(QChar(0)) < 0 ? URLZephro.size() : URLZephro.indexOf(QChar(0)))
                                 .left(cZephroLinkMax);
    const qsizetype before = host.Links.size();
    PostZephroMessage(URLZephro);
    Check(fuzzsupport::PumpUntil([&] { return host.Links.size() > before; }));
    Check(host.Links.size() == before + 1 && host.Links.last() == expected);
    if (host.Links.size() > 1000)
        host.Links.clear();
    return 0;
}
