// Whole-address encoding and decoding as the browser frames and the link command use them.
#include "program/browser/uUrl.h"

#include <gtest/gtest.h>

namespace {

struct TEncodeCase
{
    const char16_t *In;
    const char *Out;
};

TEST(UrlEncoding, EncodesCodeUnitsByTheKeptSetAndUtf8)
{
    const TEncodeCase Cases[] = {
        {u"", ""},
        {u"a b", "a+b"},
        {u"\u010D", "%C4%8D"},
        {u"\u20AC", "%E2%82%AC"},
        {u"~*%", "%7E%2A%25"},
        {u"\U0001F600", "%ED%A0%BD%ED%B8%80"},
        {u"https://h.cz/a-b_c.d/?x=1&y='(2)';z!#$,@", "https://h.cz/a-b_c.d/?x=1&y='(2)';z!#$,@"},
        {u"\"<>[\\]^{|}`+\t", "%22%3C%3E%5B%5C%5D%5E%7B%7C%7D%60%2B%09"},
        {u"https://h.cz/a%20b", "https://h.cz/a%2520b"},
        {u"http://x/?REDIRBTO=\u010D d", "http://x/?REDIRBTO=\u010D d"},
        {u"FILE:///tmp/\u010D d", "FILE:///tmp/\u010D d"},
    };
    for (const TEncodeCase &C : Cases)
        EXPECT_EQ(URLEncode(QString::fromUtf16(C.In)), QString::fromUtf8(C.Out)) << C.Out;
}

struct TDecodeCase
{
    const char16_t *In;
    const char16_t *Out;
};

TEST(UrlEncoding, DecodesOnlyPlainEscapedAddresses)
{
    const TDecodeCase Cases[] = {
        {u"", u""},
        {u"https://h.cz/%C4%8D+x", u"https://h.cz/\u010D+x"},
        {u"https://h.cz/%u010D", u"https://h.cz/\u010D"},
        // A character above 127 keeps the whole address as it is.
        {u"https://h.cz/%C4%8D/\u010D", u"https://h.cz/%C4%8D/\u010D"},
        {u"http://x/?a=%2f%C4%8D", u"http://x/?a=%2f%C4%8D"},
        {u"http://x/%2F?a=%C4%8D", u"http://x//?a=\u010D"},
        {u"http://x/?ReDirBto=%C4%8D", u"http://x/?ReDirBto=%C4%8D"},
        {u"File:///%C4%8D", u"File:///%C4%8D"},
        // A malformed escape is dropped, never an error.
        {u"http://x/%zz%C4%8D", u"http://x/\u010D"},
        {u"http://x/%C4%8D%4", u"http://x/\u010D"},
        {u"no escape \u010D", u"no escape \u010D"},
    };
    for (const TDecodeCase &C : Cases)
        EXPECT_EQ(URLDecode(QString::fromUtf16(C.In)), QString::fromUtf16(C.Out)) << QString::fromUtf16(C.In).toStdString();
}

TEST(UrlEncoding, TestsAndRoundTrip)
{
    EXPECT_FALSE(IsURLEncoded(QString()));
    EXPECT_FALSE(IsURLUnsafe(QString()));
    EXPECT_TRUE(IsURLEncoded(QStringLiteral("a%")));
    EXPECT_TRUE(IsURLUnsafe(QString::fromUtf16(u"\u0080")));
    EXPECT_FALSE(IsURLUnsafe(QStringLiteral("\x7F")));
    // Encoding then decoding gives back the text, with "+" in place of each blank.
    const QString T = QString::fromUtf16(u"https://h.cz/P\u0159\u00EDli\u0161 \u017Elu\u0165ou\u010Dk\u00FD \u20AC");
    EXPECT_EQ(URLDecode(URLEncode(T)), QString(T).replace(u' ', u'+'));
}

} // namespace
