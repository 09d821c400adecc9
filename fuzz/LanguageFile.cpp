// A translated list of the package's texts as a language file holds it ("name¦text" lines, a
// line break in a text written as "|"), read in any encoding the file may have. Any file sets
// only known texts, to its non-empty values, and what is then exported reads back to itself.
#include "driver/FuzzSupport.h"

#include "package/foundation/ZpLng.h"

#include "platform/StringList.h"

#include <cstdint>
#include <cstdlib>

namespace {

using fuzzsupport::Check;

QStringList Exported()
{
    TStringList list;
    GetLngStrings(&list);
    return list.ToStringList();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TStringList file;
    file.LoadFromBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    SetLngStrings(&file);
    const QStringList first = Exported();
    Check(first.size() == cLngStringCount);
    TStringList again;
    again.AddStrings(first);
    IniTxt();
    SetLngStrings(&again);
    Check(Exported() == first);
    IniTxt();
    return 0;
}
