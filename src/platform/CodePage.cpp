/*
 * Converts text between UTF-16 and the process's 8-bit code page. Tables are built on first
 * request under gTablesLock and then kept, so conversions read them without a lock; gCurrent
 * points at the one in force. Each conversion fetches that pointer once through Current and stays
 * with the same table to its end, even if SetAnsiCodePage switches meanwhile. UTF-8 is left to Qt,
 * while single-byte pages use table lookups, with a shortcut for ASCII runs in AppendAnsi and
 * Widen.
 */
#include "platform/CodePage.h"

#include "platform/Exceptions.h"

#include <unicode/ucnv.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>

namespace {

// A single-byte code page as two tables, built once from ICU's converter data.
// Bytes that the code page leaves undefined map to the C1 control of the same value,
// as the Windows conversion does, so that any byte string survives a round trip.
struct AnsiTable
{
    int CodePage = 0;
    bool Utf8 = false;
    std::array<char16_t, 256> ToUnicode{};
    std::unique_ptr<std::array<unsigned char, 0x10000>> FromUnicode; // 0 = not representable
};

std::unique_ptr<AnsiTable> BuildTable(int codePage)
{
    auto table = std::make_unique<AnsiTable>();
    table->CodePage = codePage;
    if (codePage == 65001) {
        // ToUnicode stays zeroed and FromUnicode stays null for UTF-8, so every user of a table
        // has to test Utf8 before touching either.
        table->Utf8 = true;
        return table;
    }
    UErrorCode err = U_ZERO_ERROR;
    const QByteArray name = "windows-" + QByteArray::number(codePage);
    UConverter *conv = ucnv_open(name.constData(), &err);
    if (U_FAILURE(err) || !conv)
        throw EConvertError(QStringLiteral("Unknown code page %1").arg(codePage));
    if (ucnv_getMaxCharSize(conv) != 1) {
        ucnv_close(conv);
        throw EConvertError(QStringLiteral("Code page %1 is not a single-byte code page").arg(codePage));
    }
    // With the stop callback an undefined byte gives an error instead of a substitute character,
    // which lets the loop below fall back to the C1 control.
    ucnv_setToUCallBack(conv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    table->FromUnicode = std::make_unique<std::array<unsigned char, 0x10000>>();
    table->FromUnicode->fill(0);
    for (int b = 0; b < 256; ++b) {
        const char byte = char(b);
        UChar out[4];
        // ICU calls return at once when err already holds a failure, so the error of one undefined
        // byte must not carry over to the next.
        err = U_ZERO_ERROR;
        ucnv_reset(conv);
        const int32_t n = ucnv_toUChars(conv, out, 4, &byte, 1, &err);
        char16_t ch = char16_t(b);
        if (U_SUCCESS(err) && n == 1)
            ch = out[0];
        table->ToUnicode[b] = ch;
        // Zero marks a missing entry, so byte 0 is not entered and the callers treat U+0000
        // themselves. When two bytes give the same character, the lower one stays.
        if (b != 0 && (*table->FromUnicode)[ch] == 0)
            (*table->FromUnicode)[ch] = static_cast<unsigned char>(b);
    }
    ucnv_close(conv);
    return table;
}

std::mutex gTablesLock;
std::map<int, std::unique_ptr<AnsiTable>> gTables; // kept for the whole run: readers hold raw pointers
std::atomic<const AnsiTable *> gCurrent{nullptr};

const AnsiTable *TableFor(int codePage)
{
    // The lock covers the building too, so threads asking for the same page build it once. If
    // BuildTable throws, the map is unchanged.
    std::lock_guard lock(gTablesLock);
    auto it = gTables.find(codePage);
    if (it == gTables.end())
        it = gTables.emplace(codePage, BuildTable(codePage)).first;
    return it->second.get();
}

const AnsiTable &Current()
{
    const AnsiTable *t = gCurrent.load(std::memory_order_acquire);
    if (!t) {
        t = TableFor(1250);
        // Installs the default only while gCurrent is still null: a SetAnsiCodePage that came in
        // between wins, and the reload picks up its table.
        const AnsiTable *expected = nullptr;
        gCurrent.compare_exchange_strong(expected, t);
        t = gCurrent.load(std::memory_order_acquire);
    }
    return *t;
}

// Plain ASCII is the same in every single-byte code page: eight characters at a time while they
// are all below 0x80. Answers how many characters were copied.
qsizetype NarrowAscii(const char16_t *s, qsizetype n, char *d)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    // A lane ANDed with 0xFF80 is zero only below 0x80: 0x0041 gives 0, 0x0105 gives 0x0100. The
    // packing below therefore never has to saturate.
    const __m128i high = _mm_set1_epi16(short(0xFF80));
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, high), _mm_setzero_si128())) != 0xFFFF)
            break;
        _mm_storel_epi64(reinterpret_cast<__m128i *>(d + i), _mm_packus_epi16(v, v));
    }
#endif
    for (; i < n && s[i] < 0x80; ++i)
        d[i] = char(s[i]);
    return i;
}

qsizetype WidenAscii(const unsigned char *s, qsizetype n, char16_t *d)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(s + i));
        if (_mm_movemask_epi8(v) != 0)
            break;
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + i), _mm_unpacklo_epi8(v, _mm_setzero_si128()));
    }
#endif
    for (; i < n && s[i] < 0x80; ++i)
        d[i] = s[i];
    return i;
}

void Widen(const AnsiTable &t, QByteArrayView bytes, QChar *out)
{
    const auto *s = reinterpret_cast<const unsigned char *>(bytes.data());
    auto *d = reinterpret_cast<char16_t *>(out);
    const qsizetype n = bytes.size();
    // From the first byte of 0x80 or more the table serves the whole rest, later ASCII included.
    // The caller provides room for bytes.size() characters.
    for (qsizetype i = WidenAscii(s, n, d); i < n; ++i)
        d[i] = t.ToUnicode[s[i]];
}

} // namespace

int GetACP()
{
    return Current().CodePage;
}

void SetAnsiCodePage(int codePage)
{
    // TableFor throws for a bad page before the store, so the former page stays in force.
    gCurrent.store(TableFor(codePage), std::memory_order_release);
}

QByteArray ToAnsi(QStringView text)
{
    const AnsiTable &t = Current();
    if (t.Utf8)
        return text.toUtf8();
    QByteArray out;
    out.reserve(text.size());
    const auto &from = *t.FromUnicode;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i].unicode();
        if (QChar::isHighSurrogate(ch) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            ++i; // one character outside the BMP, one "?"
            out.append('?');
            continue;
        }
        if (ch == 0) {
            out.append('\0');
            continue;
        }
        const unsigned char b = from[ch];
        out.append(b ? char(b) : '?');
    }
    return out;
}

qsizetype AppendAnsi(QByteArray &out, QStringView text)
{
    const AnsiTable &t = Current();
    if (t.Utf8) {
        out.append(text.toUtf8());
        return 0;
    }
    const qsizetype start = out.size();
    // One byte per UTF-16 unit is the most a single-byte page can need; each surrogate pair saves
    // one, and the last resize cuts off the surplus.
    out.resize(start + text.size());
    char *d = out.data() + start;
    const auto &from = *t.FromUnicode;
    qsizetype replaced = 0;
    const char16_t *s = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ch = s[i];
        if (ch < 0x80) {
            const qsizetype run = NarrowAscii(s + i, n - i, d);
            d += run;
            // The loop header adds the remaining 1; run is at least 1 because s[i] is ASCII.
            i += run - 1;
            continue;
        }
        // Skips the low half only. ch is still the high half, which has no table entry, so "a"
        // plus a pair is 3 units, 2 bytes and 1 replacement.
        if (QChar::isHighSurrogate(ch) && i + 1 < n && QChar::isLowSurrogate(s[i + 1]))
            ++i;
        const unsigned char b = from[ch];
        if (!b)
            ++replaced;
        *d++ = b ? char(b) : '?';
    }
    out.resize(d - out.constData());
    return replaced;
}

QString FromAnsi(QByteArrayView bytes)
{
    const AnsiTable &t = Current();
    if (t.Utf8)
        return QString::fromUtf8(bytes);
    QString out(bytes.size(), Qt::Uninitialized);
    Widen(t, bytes, out.data());
    return out;
}

void AppendFromAnsi(QString &out, QByteArrayView bytes)
{
    const AnsiTable &t = Current();
    if (t.Utf8) {
        out.append(QString::fromUtf8(bytes));
        return;
    }
    const qsizetype at = out.size();
    out.resize(at + bytes.size());
    Widen(t, bytes, out.data() + at);
}

bool IsAnsiRepresentable(QStringView text)
{
    const AnsiTable &t = Current();
    // A lone surrogate comes back from UTF-8 as something else, so the comparison fails for it.
    if (t.Utf8)
        return QString::fromUtf8(text.toUtf8()) == text;
    const auto &from = *t.FromUnicode;
    for (QChar c : text) {
        if (c.unicode() != 0 && from[c.unicode()] == 0)
            return false;
    }
    return true;
}
