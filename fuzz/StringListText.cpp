// Delimited text, line text and the safe formatter on arbitrary input: no crash, and what a
// list writes reads back as the same items.
#include "platform/SafeFormat.h"
#include "platform/StringList.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t Mode = data[0];
    const QString Text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    TStringList L;
    L.SetStrictDelimiter(Mode & 1);
    if (Mode & 2) {
        L.SetDelimiter(u';');
        L.SetQuoteChar(u'\'');
    }
    L.SetDelimitedText(Text);
    TStringList Back;
    Back.SetStrictDelimiter(L.StrictDelimiter());
    Back.SetDelimiter(L.Delimiter());
    Back.SetQuoteChar(L.QuoteChar());
    Back.SetDelimitedText(L.DelimitedText());
    if (!Back.Equals(&L))
        std::abort();

    L.SetText(Text);
    Back.SetText(L.Text());
    if (!Back.Equals(&L))
        std::abort();

    (void)L.Values(Text.left(8));
    (void)SafeFormat(Text, QStringList{QStringLiteral("a"), QStringLiteral("12"), Text.left(4)});
    return 0;
}
