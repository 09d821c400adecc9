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
        // A character outside the basic plane is its four UTF-8 bytes; a lone half of a pair is
        // the replacement character.
        {u"\U0001F600", "%F0%9F%98%80"},
        {u"a\U0001F600b\U0001D11E", "a%F0%9F%98%80b%F0%9D%84%9E"},
        {u"x\xD83Dy", "x%EF%BF%BDy"},
        {u"x\xDE00", "x%EF%BF%BD"},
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
        {u"http://x/a%", u"http://x/a"},
        {u"http://x/%%41", u"http://x/1"},
        {u"http://x/%G1%41", u"http://x/A"},
        {u"http://x/%uZZ12b", u"http://x/Z12b"},
        {u"http://x/%u12", u"http://x/2"},
        // Astral characters as UTF-8 bytes or as a pair of "%u" escapes; a lone half of a pair and
        // bytes that are no UTF-8 become the replacement character.
        {u"http://x/%F0%9F%98%80", u"http://x/\U0001F600"},
        {u"http://x/%uD83D%uDE00", u"http://x/\U0001F600"},
        {u"http://x/%ud83d%ude00!", u"http://x/\U0001F600!"},
        {u"http://x/%uD83Da", u"http://x/\uFFFDa"},
        {u"http://x/%uDE00%uD83D", u"http://x/\uFFFD\uFFFD"},
        {u"http://x/%FF%C4", u"http://x/\uFFFD\uFFFD"},
        {u"no escape \u010D", u"no escape \u010D"},
    };
    for (const TDecodeCase &C : Cases)
        EXPECT_EQ(URLDecode(QString::fromUtf16(C.In)), QString::fromUtf16(C.Out)) << QString::fromUtf16(C.In).toStdString();
}

TEST(UrlEncoding, AnyMixOfEscapePiecesDecodesWithoutFailing)
{
    // Every text of up to five of these pieces: no crash, and the result never longer than the text.
    const QStringList Pieces = {"%", "u", "D8", "3D", "DE", "0", "z", "/"};
    QStringList Texts = {QString()};
    for (int Len = 1; Len <= 5; ++Len) {
        QStringList Next;
        for (const QString &T : Texts)
            for (const QString &P : Pieces)
                Next << T + P;
        for (const QString &T : Next) {
            const QString D = URLDecode(QStringLiteral("http://x/") + T);
            EXPECT_LE(D.size(), 9 + T.size()) << T.toStdString();
        }
        Texts = Next;
    }
}

TEST(UrlEncoding, QueryValuesEscapeTheirSeparators)
{
    const std::pair<const char16_t *, const char *> Cases[] = {
        {u"a&b=c", "a%26b%3Dc"},
        {u"50% sleva", "50%25+sleva"},
        {u"co je?#x+y", "co+je%3F%23x%2By"},
        {u"\u010Dau \U0001F600", "%C4%8Dau+%F0%9F%98%80"},
        {u"A-z_0.9~", "A-z_0.9~"},
        {u"", ""},
    };
    for (const auto &[In, Out] : Cases)
        EXPECT_EQ(URLEncodeQueryValue(QString::fromUtf16(In)), QString::fromUtf8(Out)) << Out;
}

TEST(UrlEncoding, TestsAndRoundTrip)
{
    EXPECT_FALSE(IsURLEncoded(QString()));
    EXPECT_FALSE(IsURLUnsafe(QString()));
    EXPECT_TRUE(IsURLEncoded(QStringLiteral("a%")));
    EXPECT_TRUE(IsURLUnsafe(QString::fromUtf16(u"\u0080")));
    EXPECT_FALSE(IsURLUnsafe(QStringLiteral("\x7F")));
    // Encoding then decoding gives back the text, with "+" in place of each blank.
    const QString T =
        QString::fromUtf16(u"https://h.cz/P\u0159\u00EDli\u0161 \u017Elu\u0165ou\u010Dk\u00FD \u20AC \U0001F600");
    EXPECT_EQ(URLDecode(URLEncode(T)), QString(T).replace(u' ', u'+'));
}

} // namespace
