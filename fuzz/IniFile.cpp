// Grid settings text comes from files and the server; any text must load without a crash or
// with the store's own error, and the saved text must load and save again to itself.
#include "package/dataset/ZpIniFile.h"
#include "platform/SysUtils.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    TZpIniFile ini;
    try {
        ini.LoadFromString(text);
    } catch (const EZpIniFile &) {
        // a section line without "]": what came before stays loaded
    }
    const QString first = ini.SaveToString();

    // A value name that starts, after blanks, with "[" reads back as a section line: the one
    // text the format cannot carry.
    const QStringList lines = first.split(QStringLiteral("\r\n"));
    for (const QString &l : lines)
        if (!l.startsWith(u'[') && Trim(l).startsWith(u'['))
            return 0;

    TZpIniFile again;
    again.LoadFromString(first);
    if (again.SaveToString() != first)
        std::abort();

    // Reading every top-level section's values converts nothing it should not.
    for (int i = 0; i < again.TopLevelSectionsCount(); ++i) {
        TStringList names;
        again.CreateListOfValues(again.TopLevelSectionName(i), QString(), &names);
        for (int j = 0; j < names.Count(); ++j)
            (void)again.ReadBoolValue(again.TopLevelSectionName(i), names[j], false);
    }
    return 0;
}
