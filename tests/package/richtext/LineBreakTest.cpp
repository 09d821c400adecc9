// Line-break classes, the pair-table search and its results, and a comparison with ICU's line
// BreakIterator on Czech and English text.
#include <gtest/gtest.h>

#include "package/richtext/HxHTMLText.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <QString>

#include <memory>
#include <set>

namespace {

struct TBreaks
{
    TBreakClassArray Classes;
    TBreakActionArray Actions;
    std::vector<int> LineStarts;
    std::vector<int> LenIdx;
};

TBreaks Detect(const QString &s)
{
    TBreaks b;
    ZpDetectBreaks(s, b.Classes, b.Actions, b.LineStarts, b.LenIdx);
    return b;
}

// Actions as letters: P prohibited, I indirect, p prohibited-combining, i indirect-combining,
// D direct, E explicit.
std::string Letters(const TBreakActionArray &a)
{
    static const char cL[] = {'P', 'I', 'p', 'i', 'D', 'E'};
    std::string s;
    for (TBreakAction x : a)
        s += cL[x];
    return s;
}

const QString cThai = QString::fromUtf8("ภาษาไทย");

} // namespace

TEST(LineBreakClasses, NamedCodeUnitsHaveTheirClasses)
{
    struct TCase
    {
        char16_t Ch;
        TBreakClass Cls;
    };
    const TCase cases[] = {
        {0x0000, bcCM}, {0x0008, bcCM}, {0x000B, bcCM}, {0x001F, bcCM}, {0x007F, bcCM}, {0x0086, bcCM},
        {0x0009, bcBA}, {0x000A, bcLF}, {0x000C, bcBK}, {0x000D, bcCR}, {0x0085, bcNL}, {0x0020, bcSP},
        {0x2028, bcBK}, {0x2029, bcBK}, {0x00A0, bcGL}, {0x202F, bcGL}, {0x2007, bcGL}, {0x2011, bcGL},
        {0x180E, bcGL}, {0x034F, bcGL}, {0x200B, bcZW}, {0x2060, bcWJ}, {0xFEFF, bcWJ}, {0x200C, bcCM},
        {0x200D, bcCM}, {u'-', bcHY}, {0x00AD, bcBA}, {0x2010, bcBA}, {0x2013, bcBA}, {u'|', bcBA},
        {0x2014, bcB2}, {0x00B4, bcBB}, {0x2026, bcIN}, {u'"', bcQU}, {u'\'', bcQU}, {0x00AB, bcQU},
        {0x00BB, bcQU}, {0x2018, bcQU}, {0x2019, bcQU}, {0x201C, bcQU}, {0x201D, bcQU}, {0x201E, bcOP},
        {u'(', bcOP}, {u'[', bcOP}, {u'{', bcOP}, {u')', bcCL}, {u']', bcCL}, {u'}', bcCL},
        {u'!', bcEX}, {u'?', bcEX}, {u',', bcIS}, {u'.', bcIS}, {u':', bcIS}, {u';', bcIS},
        {u'/', bcSY}, {u'$', bcPR}, {u'+', bcPR}, {u'\\', bcPR}, {0x00B1, bcPR}, {0x20AC, bcPR},
        {u'%', bcPO}, {0x00B0, bcPO}, {u'0', bcNU}, {u'9', bcNU}, {u'a', bcAL}, {u'Z', bcAL},
        {0x0159, bcAL}, {0x017E, bcAL}, {0x016F, bcAL}, {0x010C, bcAL}, {0x03B1, bcAL}, {0x0416, bcAL},
        {0x05D0, bcAL}, {0x0627, bcAL}, {u'#', bcAL}, {u'&', bcAL}, {u'*', bcAL}, {u'<', bcAL},
        {u'=', bcAL}, {u'>', bcAL}, {u'@', bcAL}, {u'^', bcAL}, {u'_', bcAL}, {u'`', bcAL},
        {u'~', bcAL}, {0x2022, bcAL}, {0x00A1, bcAI}, {0x00A7, bcAI}, {0x00BF, bcAI}, {0x00D7, bcAI},
        {0x00F7, bcAI}, {0x2192, bcAI}, {0x25CF, bcAI}, {0xFFFD, bcAI}, {0xFFFC, bcCB}, {0x0E01, bcSA},
        {0x0E2F, bcSA}, {0x0E30, bcSA}, {0x1000, bcSA}, {0x0E50, bcNU}, {0x17E0, bcNU}, {0x3000, bcID},
        {0x30A2, bcID}, {0xF900, bcID}, {0xFF21, bcID}, {0x3041, bcNS}, {0x3001, bcCL}, {0x3002, bcCL},
        {0x300D, bcCL}, {0xFF09, bcCL}, {0x300C, bcOP}, {0xFF08, bcOP}, {0xFF01, bcEX}, {0x3400, bcXX},
        {0x4DBF, bcXX}, {0x4E00, bcXX}, {0x9FFF, bcXX}, {0xAC00, bcH2}, {0xAC1C, bcH2}, {0xAC01, bcXX},
        {0xD7A3, bcXX}, {0x1100, bcJL}, {0x1160, bcJV}, {0x11A8, bcJT}, {0xD800, bcXX}, {0xDFFF, bcXX},
        {0xE000, bcXX}, {0xF8FF, bcXX}, {0xFFFE, bcXX}, {0xFFFF, bcXX},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(int(ZpLineBreakClassOf(c.Ch)), int(c.Cls)) << std::hex << "U+" << int(c.Ch);
}

TEST(LineBreakClasses, SingularClassesOccurAsOftenAsNamed)
{
    std::array<int, 36> count{};
    for (uint8_t b : cTabLineBreak)
        ++count[b];
    EXPECT_EQ(count[bcH3], 0);
    EXPECT_EQ(count[bcH2], 399);
    for (TBreakClass c : {bcCB, bcSP, bcLF, bcNL, bcCR, bcSY, bcHY, bcZW})
        EXPECT_EQ(count[c], 1) << int(c);
    EXPECT_EQ(count[bcWJ], 2);
    EXPECT_EQ(count[bcBK], 3);
    // Every code unit of the 65536 has a class within the enumeration.
    int total = 0;
    for (int n : count)
        total += n;
    EXPECT_EQ(total, 65536);
}

TEST(LineBreak, ActionsOfShortTexts)
{
    struct TCase
    {
        const char16_t *Text;
        const char *Actions;
        std::vector<int> LineStarts;
    };
    const TCase cases[] = {
        // No break before a space, an indirect break after it, the last character ends the line.
        {u"ab cd", "PPIPE", {0, 5}},
        // HY before AL allows a break.
        {u"a-b", "PDE", {0, 3}},
        // No break between "(" and what follows; the break falls after the space.
        {u"x (y", "PIPE", {0, 4}},
        {u"a\u2028b", "PEE", {0, 2, 3}},
        {u"a\r\nb", "PPEE", {0, 3, 4}},
        {u"a\rb", "PEE", {0, 2, 3}},
        {u"a\nb\u2029", "PEPE", {0, 2, 4}},
        // A line that starts with spaces: they join what follows.
        {u"  ab", "PIPE", {0, 4}},
        // Numbers stay together with their punctuation and signs.
        {u"$1.50%", "PPPPPE", {0, 6}},
        // A closing bracket allows a break before an ideograph-like letter only after a space.
        {u"(a) b", "PPPIE", {0, 5}},
        // A combining mark after a space: the break moves before the space.
        {u"a \u0301b", "DPPE", {0, 4}},
        // ... and never reaches into the previous hard line.
        {u"a\u2028 \u0301", "PEPE", {0, 2, 4}},
        // Contingent break (object replacement) breaks on both sides.
        {u"a\uFFFCb", "DDE", {0, 3}},
        // Unknown classes (CJK ideographs here) act as letters.
        {u"a\u4E00b", "PPE", {0, 3}},
        {u"", "", {}},
    };
    for (const TCase &c : cases) {
        const QString s = QString::fromUtf16(c.Text);
        const TBreaks b = Detect(s);
        EXPECT_EQ(Letters(b.Actions), c.Actions) << s.toStdString();
        EXPECT_EQ(b.LineStarts, c.LineStarts) << s.toStdString();
        EXPECT_EQ(b.Classes.size(), size_t(s.size()));
    }
}

TEST(LineBreak, ComplexContextRunsHaveNoBreaks)
{
    // Inside a run, before it and between it and the following character: prohibited.
    {
        const QString s = QStringLiteral("ab ") + cThai + QStringLiteral("x y");
        const TBreaks b = Detect(s);
        const int runStart = 3, runEnd = 3 + int(cThai.size());
        EXPECT_EQ(b.Actions[1], baProhibited);
        EXPECT_EQ(b.Actions[2], baProhibited); // space before the run
        for (int i = runStart; i < runEnd; ++i)
            EXPECT_EQ(b.Actions[size_t(i)], baProhibited) << i;
        EXPECT_EQ(b.Actions[size_t(runEnd)], baProhibited); // "x" before the space
        EXPECT_EQ(b.Actions[size_t(runEnd + 1)], baIndirect);
        EXPECT_EQ(b.Actions.back(), baExplicit);
    }
    // A text that ends with a run: its last character ends the line, nothing is written beyond.
    {
        const QString s = QStringLiteral("ab ") + cThai;
        const TBreaks b = Detect(s);
        EXPECT_EQ(b.Actions.size(), size_t(s.size()));
        EXPECT_EQ(b.Actions.back(), baExplicit);
        EXPECT_EQ(b.LineStarts, (std::vector<int>{0, int(s.size())}));
    }
    // A run, a line separator and "ab": two hard lines, the first ending after the separator.
    {
        const QString s = cThai + QChar(0x2028) + QStringLiteral("ab");
        const TBreaks b = Detect(s);
        const int sep = int(cThai.size());
        EXPECT_EQ(b.Actions[size_t(sep)], baExplicit);
        EXPECT_EQ(b.Actions[size_t(sep + 1)], baProhibited);
        EXPECT_EQ(b.LineStarts, (std::vector<int>{0, sep + 1, int(s.size())}));
        for (int i = 0; i < sep; ++i)
            EXPECT_EQ(b.Actions[size_t(i)], baProhibited) << i;
    }
    // A line that opens with a run keeps the run whole and breaks normally after the next space.
    {
        const QString s = cThai + QStringLiteral(" ab");
        const TBreaks b = Detect(s);
        const int n = int(cThai.size());
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(b.Actions[size_t(i)], baProhibited) << i;
        EXPECT_EQ(b.Actions[size_t(n)], baIndirect);
    }
}

TEST(LineBreak, LengthsOfEqualActionRuns)
{
    const TBreaks b = Detect(QStringLiteral("abc de"));
    EXPECT_EQ(Letters(b.Actions), "PPPIPE");
    EXPECT_EQ(b.LenIdx, (std::vector<int>{3, 2, 1, 1, 1, 1}));
}

// ---------------------------------------------------------------------------------------------
// ICU comparison

namespace {

std::set<int> OurBreaks(const QString &s)
{
    const TBreaks b = Detect(s);
    std::set<int> r;
    for (int i = 0; i + 1 < int(s.size()); ++i)
        if (b.Actions[size_t(i)] != baProhibited)
            r.insert(i + 1);
    return r;
}

std::set<int> IcuBreaks(const QString &s, const char *locale)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> bi(icu::BreakIterator::createLineInstance(icu::Locale(locale), status));
    EXPECT_TRUE(U_SUCCESS(status));
    const icu::UnicodeString us(reinterpret_cast<const UChar *>(s.utf16()), int32_t(s.size()));
    bi->setText(us);
    std::set<int> r;
    for (int32_t p = bi->first(); p != icu::BreakIterator::DONE; p = bi->next())
        if (p > 0 && p < us.length())
            r.insert(p);
    return r;
}

// One divergence: the text around the position, with "|" at it, and who breaks there.
std::vector<std::string> Divergences(const QString &s, const char *locale)
{
    const std::set<int> ours = OurBreaks(s), icu = IcuBreaks(s, locale);
    std::vector<std::string> r;
    for (int p = 1; p < int(s.size()); ++p) {
        const bool a = ours.count(p) != 0, b = icu.count(p) != 0;
        if (a == b)
            continue;
        const int from = std::max(0, p - 3);
        const QString ctx = s.mid(from, p - from) + QLatin1Char('|') + s.mid(p, 3);
        r.push_back(std::string(a ? "ours " : "icu ") + ctx.toStdString());
    }
    return r;
}

} // namespace

TEST(LineBreak, AgreesWithIcuOnCzechAndEnglishExceptKnownRules)
{
    struct TCase
    {
        const char *Locale;
        const char *Text;
        std::vector<std::string> Expected;
    };
    const TCase cases[] = {
        {"cs", "Příliš žluťoučký kůň úpěl ďábelské ódy.", {}},
        {"cs", "„Dobrý den,“ řekl. (Viz str. 12–15.) Cena: 1 250,50 Kč, tj. 20 % sleva!", {}},
        {"cs", "Studijní plán 2024/2025 – povinné předměty: KIV/PPA1, KMA/M1; e-mail: student@zcu.cz.", {}},
        {"cs", "Termín: 14. 6. 2024 v 9:30 — místnost UL-408.", {}},
        {"cs", "Otázka? Odpověď! A co dál… Nevím.", {}},
        {"cs", "Hodnocení: výborně (1), velmi dobře (2), dobře (3).", {}},
        {"cs", "Adresa: https://portal.example.cz/studium?id=42&lang=cs", {}},
        {"cs", "Položka • další položka", {}},
        {"cs", "Ročník\tobor\tforma\nprezenční\r\nkombinovaná", {}},
        {"en", "The quick brown fox jumps over the lazy dog.", {}},
        {"en", "\"Hello,\" she said - it's 5:30 p.m. (or so).", {}},
        {"en", "Prices rose 3.5% to $1,200.00; see section 4.2-b.", {}},
        {"en", "Well—I don't know… maybe {later} or [never].", {}},
        // The older table breaks between a letter and a prefix sign (AL PR); current rules keep
        // them together.
        {"en", "Path: /usr/local/bin and C:\\Temp\\file.txt", {"ours emp|\\fi"}},
        {"en", "Non\u00A0breaking space and soft\u00ADhyphen.", {}},
        {"en", "co-operate, well-known, state-of-the-art", {}},
        {"en", "#hashtag @user a+b=c x*y ~tilde", {"ours r a|+b="}},
        // The older table keeps every closing bracket with a following letter; current rules do
        // that only for ")" and "]" and allow a break after "}".
        {"cs", "Viz §5, cena 100Kč, 10km/h, €5 nebo 5€, 1)a, např.: {id}a, [x]y, 3×4, 1/2, ±1", {"icu id}|a, "}},
        {"en", "Items: a•b, «quoted», x—y—z, ¿Qué?, ¡Sí!, 50°C, ©2024, ‰, ½", {}},
        {"en", "“Curly quotes” and ‘single ones’", {}},
    };
    for (const TCase &c : cases) {
        const QString s = QString::fromUtf8(c.Text);
        EXPECT_EQ(Divergences(s, c.Locale), c.Expected) << c.Text;
    }
}
