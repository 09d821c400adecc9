// Database error texts as the server returns them (QUERY_ERROR) on their way into the error box:
// user errors ("ORA-20nnn: ") are picked out of the other lines, which are dropped with what
// follows them, and the rest is shown escaped for the box's markup. Any text gives a shown text,
// and a user error's text never carries markup of its own.
//
// The first byte: bit 0 adds the caller's own text. The rest is the server's error text (UTF-8).
#include "driver/FuzzSupport.h"

#include "program/startup/uTamso.h"

#include <cstdint>
#include <cstdlib>

namespace {
using fuzzsupport::Check;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QString error = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QString own = (data[0] & 1) ? QStringLiteral("Záznam se nepodařilo uložit.") : QString();
    bool userError = false;
    const QString shown = GetParsedOraError(QStringLiteral("Demo_Osoba"), 20001, error, own, userError);
    if (userError && own.isEmpty())
        Check(!shown.contains(u'<'));
    Check(!shown.isEmpty() || (userError && own.isEmpty()));
    return 0;
}
