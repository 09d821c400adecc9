// The user's settings blob as the server returns it: a ten-character size, then the zlib stream
// of the INI text, inflated to exactly that size and read into the settings image. Any blob is
// either read whole or refused with the decompression error, and a refused or ignored blob leaves
// the image as it was. The image then reads every value and writes lines that read back to the
// same lines.
//
// The first byte picks what the rest is: bit 0 set, the INI text itself (what an inflated blob
// holds, so that mutations reach the text reader); clear, the blob.
#include "driver/FuzzSupport.h"

#include "program/startup/SettingsStore.h"

#include "package/dataset/ZpDataStorage.h"
#include "platform/IniFiles.h"
#include "platform/StringList.h"

#include <cstdint>
#include <cstdlib>

namespace {
using fuzzsupport::Check;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    TMemIniFile image;
    image.WriteString(QStringLiteral("Before"), QStringLiteral("Kept"), QStringLiteral("1"));
    const QStringList before = image.GetStrings();
    if (data[0] & 1) {
        TStringList lines;
        lines.LoadFromBytes(bytes);
        image.SetStrings(&lines);
    } else {
        bool refused = false;
        try {
            LoadUserIniBlob(bytes, &image);
        } catch (const EZDecompressionError &) {
            refused = true;
        }
        if (refused)
            Check(image.GetStrings() == before);
    }
    for (const QString &section : image.ReadSections())
        for (const QString &key : image.ReadSection(section)) {
            (void)image.ReadString(section, key, QString());
            (void)image.ReadInteger(section, key, 0);
        }
    const QStringList written = image.GetStrings();
    TMemIniFile again;
    again.SetStrings(written);
    Check(again.GetStrings() == written);
    return 0;
}
