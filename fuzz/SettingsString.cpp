// Settings strings come back from the server; any text must read without a crash, and what was
// read must write and read again to the same string.
#include "package/foundation/ZpClasses.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray version = (data[0] & 1) ? QByteArray("CB1") : QByteArray("a=b%");
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    TSettingsStringHandler h(version);
    h.SetSettingsStr(text);
    const QString first = h.GetSettingsStr();

    TSettingsStringHandler again(version);
    again.SetSettingsStr(first);
    if (again.GetSettingsStr() != first)
        std::abort();

    // A list variable built item by item reaches the string and reads back.
    const QString probe = text.left(16);
    (void)again.GetVarDef(probe, 0);
    again.AddValueToStringListVar(probe, text.right(8));
    const QString withList = again.GetSettingsStr();
    TSettingsStringHandler third(version);
    third.SetSettingsStr(withList);
    if (third.GetSettingsStr() != withList)
        std::abort();
    return 0;
}
