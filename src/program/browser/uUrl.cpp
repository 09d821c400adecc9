#include "program/browser/uUrl.h"

#include <QByteArray>

namespace {

bool UrlPassedAsItIs(const QString &URL)
{
    const QString L = URL.toLower();
    return L.contains(QLatin1String("redirbto=")) || L.startsWith(QLatin1String("file:"));
}

bool UrlKeptChar(char32_t C)
{
    if ((C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z') || (C >= u'0' && C <= u'9'))
        return true;
    static constexpr char16_t Marks[] = u"!#$&'(),-./:;=?@_";
    for (const char16_t *M = Marks; *M; ++M)
        if (*M == C)
            return true;
    return false;
}

void UrlEscapeByte(QString &Out, unsigned Byte)
{
    static const char Hex[] = "0123456789ABCDEF";
    Out += u'%';
    Out += QLatin1Char(Hex[(Byte >> 4) & 0xF]);
    Out += QLatin1Char(Hex[Byte & 0xF]);
}

int UrlHexValue(char16_t C)
{
    if (C >= u'0' && C <= u'9')
        return C - u'0';
    if (C >= u'A' && C <= u'F')
        return C - u'A' + 10;
    if (C >= u'a' && C <= u'f')
        return C - u'a' + 10;
    return -1;
}

// The four hexadecimal digits of a "%uXXXX" escape at I (the "%"), or -1.
int UrlUnicodeEscape(const QString &URL, qsizetype I)
{
    if (I + 5 >= URL.size() || (URL.at(I + 1) != u'u' && URL.at(I + 1) != u'U'))
        return -1;
    int V = 0;
    for (int K = 2; K <= 5; ++K) {
        const int H = UrlHexValue(URL.at(I + K).unicode());
        if (H < 0)
            return -1;
        V = V * 16 + H;
    }
    return V;
}

// Escapes become bytes, "%uXXXX" a UTF-16 code unit (a pair of them one character), any other
// character one byte; the bytes are read as UTF-8. An escape whose digits are not hexadecimal is
// dropped; bytes that are no UTF-8, and a half of a pair alone, become the replacement character.
QString UrlPercentDecode(const QString &URL)
{
    QString Out;
    QByteArray Bytes;
    const auto Flush = [&] {
        Out += QString::fromUtf8(Bytes);
        Bytes.clear();
    };
    const qsizetype N = URL.size();
    for (qsizetype I = 0; I < N; ++I) {
        const char16_t C = URL.at(I).unicode();
        if (C != u'%') {
            Bytes += char(C & 0x7F);
            continue;
        }
        if (const int V = UrlUnicodeEscape(URL, I); V >= 0) {
            Flush();
            I += 5;
            const int Low = QChar::isHighSurrogate(char16_t(V)) && I + 1 < N && URL.at(I + 1) == u'%'
                                ? UrlUnicodeEscape(URL, I + 1)
                                : -1;
            if (Low >= 0 && QChar::isLowSurrogate(char16_t(Low))) {
                Out += QChar(char16_t(V));
                Out += QChar(char16_t(Low));
                I += 6;
            } else {
                Out += QChar::isSurrogate(char16_t(V)) ? QChar(QChar::ReplacementCharacter) : QChar(char16_t(V));
            }
            continue;
        }
        if (I + 2 < N) {
            const int H1 = UrlHexValue(URL.at(I + 1).unicode()), H2 = UrlHexValue(URL.at(I + 2).unicode());
            if (H1 >= 0 && H2 >= 0)
                Bytes += char(H1 * 16 + H2);
            I += 2;
            continue;
        }
        // A cut-off escape at the end: dropped.
        I = N;
    }
    Flush();
    return Out;
}

} // namespace

bool IsURLEncoded(const QString &URL)
{
    return URL.contains(u'%');
}

bool IsURLUnsafe(const QString &URL)
{
    for (QChar C : URL)
        if (C.unicode() > 127)
            return true;
    return false;
}

QString URLEncode(const QString &URL)
{
    if (UrlPassedAsItIs(URL))
        return URL;
    QString Out;
    Out.reserve(URL.size() * 3);
    for (qsizetype I = 0; I < URL.size(); ++I) {
        const QChar Ch = URL.at(I);
        unsigned C = Ch.unicode();
        if (Ch.isSurrogate()) {
            // A character outside the basic plane is its four UTF-8 bytes; a half of a pair alone
            // is no character and stands as the replacement character.
            if (Ch.isHighSurrogate() && I + 1 < URL.size() && URL.at(I + 1).isLowSurrogate()) {
                C = QChar::surrogateToUcs4(Ch, URL.at(++I));
                UrlEscapeByte(Out, 240 + (C >> 18));
                UrlEscapeByte(Out, 128 + ((C >> 12) & 63));
                UrlEscapeByte(Out, 128 + ((C >> 6) & 63));
                UrlEscapeByte(Out, 128 + (C & 63));
                continue;
            }
            C = QChar::ReplacementCharacter;
        }
        if (UrlKeptChar(C))
            Out += Ch;
        else if (C == ' ')
            Out += u'+';
        else if (C <= 127)
            UrlEscapeByte(Out, C);
        else if (C <= 2047) {
            UrlEscapeByte(Out, 192 + (C >> 6));
            UrlEscapeByte(Out, 128 + (C & 63));
        } else {
            UrlEscapeByte(Out, 224 + (C >> 12));
            UrlEscapeByte(Out, 128 + ((C >> 6) & 63));
            UrlEscapeByte(Out, 128 + (C & 63));
        }
    }
    return Out;
}

QString URLDecode(const QString &URL)
{
    if (!IsURLEncoded(URL) || IsURLUnsafe(URL) || UrlPassedAsItIs(URL))
        return URL;
    if (const qsizetype Q = URL.indexOf(u'?'); Q >= 0 && URL.mid(Q).toUpper().contains(QLatin1String("%2F")))
        return URL;
    return UrlPercentDecode(URL);
}

QString URLEncodeQueryValue(const QString &Value)
{
    return QString::fromLatin1(Value.toUtf8().toPercentEncoding(" ").replace(' ', '+'));
}
