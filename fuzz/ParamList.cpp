// The parameter list's reader on arbitrary bytes: a form is either refused with the list's
// format error or read into items whose every value can be asked for; what was read packs
// again, and in the UTF-8 protocol packing and reading settle on one form.
// The first byte picks the protocol; the rest is the transport form.
#include "package/messaging/RudeIOParams.h"
#include "platform/Exceptions.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

void AskEverything(const TRudeParamItem *Item)
{
    (void)Item->AsBlobData();
    (void)Item->GetDataSize();
    try {
        (void)Item->AsString();
        (void)Item->AsTimeStamp();
        (void)Item->Value();
        (void)Item->AsInteger();
        (void)Item->AsLargeInt();
        (void)Item->AsFloat();
        (void)Item->AsDateTime();
        (void)Item->AsCurrency();
        (void)Item->AsBoolean();
    } catch (const Exception &) {
        // a value of another kind than the getter's may not convert (text to number, say),
        // and a received time stamp may be no real moment
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const TAMPProtocol mode = (data[0] & 1) ? dpMode1 : dpMode0;
    const QByteArray form(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    std::unique_ptr<TRudeParamList> list;
    try {
        list = TRudeParamList::CreateFromTokenizedString(form, mode);
    } catch (const Exception &e) {
        if (e.Message != QLatin1String("Invalid parameter list data"))
            std::abort();
        return 0;
    }
    for (int i = 0; i < list->Count(); ++i)
        AskEverything(list->Items(i));
    try {
        const QByteArray a = list->AsTokenizedString(false);
        const QByteArray b = TRudeParamList::CreateFromTokenizedString(a, mode)->AsTokenizedString(false);
        const QByteArray c = TRudeParamList::CreateFromTokenizedString(b, mode)->AsTokenizedString(false);
        if (mode == dpMode1 && b != c)
            std::abort(); // the form does not settle
        if (list->AsTokenizedString(true).size() > a.size())
            std::abort();
    } catch (const Exception &) {
        std::abort(); // what was read must pack and read again
    }
    return 0;
}
