// The markup decoder: display string, styles per character, entities, tags and attributes,
// colours, sizes, images, comments, accelerators, the safe cut length, and plain text.
#include <gtest/gtest.h>

#include "package/richtext/HxHTMLText.h"

#include <QProcess>

namespace {

// Owns the decoder. Style returns a pointer without ownership, so the TDecoded must outlive each
// style taken from it. Indexes count characters of the display string, not of the markup.
struct TDecoded
{
    std::unique_ptr<THTMLTextString> Obj;
    const QString &Text() const { return Obj->PlainText(); }
    const TStyleObj *Style(int i) const { return Obj->StyleArray().at(size_t(i)); }
};

// T selects the decoder: markup by default, TTextString for plain text. The initial style has to
// be set before Prepare, which does the decoding. clBlue is the colour that the link test later
// expects on linked text.
template <typename T = THTMLString>
TDecoded Decode(const QString &Markup, bool ShowAccelChar = false, TFontStyles InitStyle = {})
{
    TDecoded d;
    d.Obj = std::make_unique<T>(nullptr, Markup, ShowAccelChar, clBlue);
    d.Obj->SetInitFontStyle(InitStyle);
    d.Obj->Prepare();
    return d;
}

using namespace std::literals;

// Taking the length from the view keeps U+0000 inside the string; a bare pointer would end the
// text there.
QString U(std::u16string_view s) { return QString::fromUtf16(s.data(), qsizetype(s.size())); }

} // namespace

TEST(MarkupDecode, DisplayStrings)
{
    struct TCase
    {
        const char16_t *Markup;
        // A view rather than a pointer, because some expected texts contain U+0000. Those rows
        // need the sv suffix, as a plain literal would be measured only up to the first zero.
        std::u16string_view Text;
    };
    // In the display string U+2028 is a line break, U+FFFC an image and U+0000 the bullet of an
    // item outside any list. Runs of blanks shrink to one space, but no-break spaces are kept.
    // Unknown entities, and known ones in the wrong case, become a space. A start number that is
    // zero, negative or unreadable counts as 1, and numbering stops at 2147483647 instead of
    // overflowing, so the item after it repeats that number.
    const TCase cases[] = {
        {u"a<b>b</b>c", u"abc"},
        {u"</i>x", u"x"},
        {u"<blink>x</blink>", u"x"},
        {u"Tom&amp;Jerry", u"Tom&Jerry"},
        {u"&nbsp;", u"\u00A0"},
        {u"&NBSP;", u" "},
        {u"&foo;", u" "},
        {u"&;", u" "},
        {u"&#65;", u"65;"},
        {u"R&D", u"R"},
        {u"A & B", u"A B"},
        {u"x &lt;y&gt; &copy; &apos;&quot;", u"x <y> \u00A9 '\""},
        {u"a  \r\n  b", u"a b"},
        {u"   lead", u"lead"},
        {u"a\u00A0\u00A0b", u"a\u00A0\u00A0b"},
        {u"a\t\u000C\u200Bb", u"a b"},
        {u"a<br>b", u"a\u2028b"},
        {u"a<br />b", u"a\u2028b"},
        {u"a<BR/>b", u"ab"},
        {u"<p>x</p><p>y</p>", u"x\u2028y\u2028"},
        {u"<li>x", u"\u0000x"sv},
        {u"t<li>x", u"t\u2028\u0000x"sv},
        {u"<ol start=3><li>a<li>b</ol>", u"3.a\u20284.b\u2028"},
        {u"<ol start=0><li>a</ol>", u"1.a\u2028"},
        {u"<ol start=x><li>a</ol>", u"1.a\u2028"},
        // Numbers go on from the one shown, also when a tag recomputes the style between items.
        {u"<ol start=0><li>a<b>x</b><li>b</ol>", u"1.ax\u20282.b\u2028"},
        {u"<ol start=-4><li>a<li><i>b</i><li>c</ol>", u"1.a\u20282.b\u20283.c\u2028"},
        {u"<ol start=2147483646><li>a<li>b<b>c</b><li>d</ol>", u"2147483646.a\u20282147483647.bc\u20282147483647.d\u2028"},
        {u"<ol><li>a<li>b<b>c</b><li>d</ol>", u"1.a\u20282.bc\u20283.d\u2028"},
        {u"<ol><li type=square>a<li>b</ol>", u"\u25A0a\u20282.b\u2028"},
        // An unknown bullet name in an ordered list keeps the numbers.
        {u"<ol><li type=nosuch>a<li>b</ol>", u"1.a\u20282.b\u2028"},
        {u"<ul><li type=nosuch>a</ul>", u"\u2022a\u2028"},
        {u"<ul><li>a<ol><li>b</ol></ul>", u"\u2022a\u20281.b\u2028"},
        {u"<img src='idx:5'>", u"\uFFFC"},
        {u"a<img>b", u"a b"},
        {u"<img src='foo'>", u"\uFFFC"},
        {u"<ico src=ssys:txt>", u"\uFFFC"},
        {u"<!-- a > b -->x", u"x"},
        {u"<!-- a -- b --->x", u"x"},
        {u"<!DOCTYPE html>x", u"x"},
        // A malformed declaration ends at its ">" instead of hiding the rest.
        {u"<!-x>y", u"y"},
        {u"a < b", u"a "},
        {u"a > b", u"a > b"},
        {u"<h1>T</h1>text", u"T\u2028text"},
        {u"a<p>b", u"a\u2028b"},
        {u"<ul><li> x</ul>", u"\u2022x\u2028"},
        {u"", u""},
    };
    for (const TCase &c : cases) {
        const TDecoded d = Decode(U(c.Markup));
        EXPECT_EQ(d.Text(), U(c.Text)) << QString::fromUtf16(c.Markup).toStdString();
        // Styles run parallel to the text, one per character. Generated characters such as
        // bullets, item numbers and line breaks have their own entries too, so an index into one
        // is valid in the other.
        EXPECT_EQ(d.Obj->StyleArray().size(), size_t(d.Text().size()));
        for (const TStyleObj *s : d.Obj->StyleArray())
            EXPECT_NE(s, nullptr);
    }
}

TEST(MarkupDecode, FontStylesNestAndEndIndependently)
{
    struct TCase
    {
        const char16_t *Markup;
        std::vector<TFontStyles> Styles;
    };
    // The crossed row shows that "</b>" ends bold and leaves the still open italic alone. With
    // bold nested in bold, the first end tag closes just the inner one, so "z" stays bold and "w"
    // does not.
    const TFontStyles b{fsBold}, i{fsItalic}, bi{fsBold, fsItalic}, u{fsUnderline}, none{};
    const TCase cases[] = {
        {u"a<b>b</b>c", {none, b, none}},
        {u"<B>x</b>", {b}},
        {u"<strong>x</strong><em>y</em>", {b, i}},
        {u"<b><i>x</b>y</i>z", {bi, i, none}},
        {u"<u>x</u>", {u}},
        {u"<b>x<b>y</b>z</b>w", {b, b, b, none}},
    };
    for (const TCase &c : cases) {
        const TDecoded d = Decode(U(c.Markup));
        // Must be an ASSERT: with a shorter text the loop below would ask for styles that do not
        // exist.
        ASSERT_EQ(d.Text().size(), qsizetype(c.Styles.size())) << QString::fromUtf16(c.Markup).toStdString();
        for (size_t k = 0; k < c.Styles.size(); ++k)
            EXPECT_EQ(d.Style(int(k))->FXFontStyle, c.Styles[k]) << QString::fromUtf16(c.Markup).toStdString() << k;
    }
    // The initial font style stays for the text before the first tag, accelerators included.
    const TDecoded d = Decode(QStringLiteral("&&ab<i>c</i>"), true, TFontStyles{fsBold});
    EXPECT_EQ(d.Style(0)->FXFontStyle, TFontStyles{fsBold});
    EXPECT_EQ(d.Style(1)->FXFontStyle, TFontStyles{fsBold});
    // Italic is added to the initial bold rather than replacing it.
    EXPECT_EQ(d.Style(2)->FXFontStyle, (TFontStyles{fsBold, fsItalic}));
}

TEST(MarkupDecode, AttributesOfLinksFontsAndStrike)
{
    {
        // The caption fills indexes 0 to 3, so index 4 is the full stop, where the address must
        // have ended with the tag.
        const TDecoded d = Decode(QStringLiteral("<a href='x.htm' title=t>link</a>."));
        EXPECT_EQ(d.Style(0)->FURL, QStringLiteral("x.htm"));
        EXPECT_EQ(d.Style(0)->FXFontColor, clBlue);
        EXPECT_TRUE(d.Style(0)->FXFontStyle.Contains(fsUnderline));
        EXPECT_EQ(d.Style(4)->FURL, QString());
    }
    {
        // An entity inside a value is decoded; a broken one leaves its characters in the value.
        const TDecoded d = Decode(QStringLiteral("<a href=\"a?b=1&amp;c=2&x y\">l</a><a href=&lt;q>m</a>"));
        // "&x y" is no entity, yet its characters survive in the value, whereas in running text a
        // broken entity loses its "&".
        EXPECT_EQ(d.Style(0)->FURL, QStringLiteral("a?b=1&c=2&x y"));
        // An unquoted value can hold an entity as well: "&lt;" supplies the "<" without ending the
        // value, which runs up to the real ">".
        EXPECT_EQ(d.Style(1)->FURL, QStringLiteral("<q"));
    }
    {
        // The name after a value-less attribute is read whole.
        const TDecoded d = Decode(QStringLiteral("<font a color=red>x</font>"));
        // If "a" took part of the next name with it, color would be lost and the text would stay
        // in the default colour. Red is the low byte, hence 0x0000FF.
        EXPECT_EQ(d.Style(0)->FXFontColor, 0x0000FF);
    }
    {
        const TDecoded d = Decode(QStringLiteral("<strike>x</strike>y"));
        EXPECT_TRUE(d.Style(0)->FStrike);
        EXPECT_FALSE(d.Style(1)->FStrike);
    }
}

TEST(MarkupDecode, FontColours)
{
    struct TCase
    {
        const char *Attr;
        TColor Color;
    };
    // Names are matched without regard to case, and an unknown name gives 0, which is black.
    // Hexadecimal colours are read in pairs of digits: "#00ff80" has green FF and blue 80, so
    // 0x80FF00. The short "#F00" is not expanded; its first pair F0 becomes red, and the single 0
    // left over counts as 0.
    const TCase cases[] = {
        {"'#FF0000'", 0x0000FF},   {"clRed", 0x0000FF},    {"'Light Grey'", 0xC0C0C0}, {"nothing", 0},
        {"#00ff80", 0x80FF00},     {"#F00", 0x0000F0},     {"clBtnFace", 0xF0F0F0},    {"clInfoBk", 0xE1FFFF},
        {"\"grass green\"", 0x808040}, {"ORANGE", 0x4080FF}, {"clBlack", 0},           {"clBackground", 0},
    };
    for (const TCase &c : cases) {
        const TDecoded d = Decode(QStringLiteral("<font color=%1>x</font>").arg(QLatin1String(c.Attr)));
        EXPECT_EQ(d.Style(0)->FXFontColor, c.Color) << c.Attr;
    }
    // "G" counts as 16, one more than F, so the result 256 no longer fits a colour byte. A single
    // digit gives 0, as the short colour above relies on.
    EXPECT_EQ(ZpHexVal(QStringLiteral("G0")), 16 * 16);
    EXPECT_EQ(ZpHexVal(QStringLiteral("F")), 0);
    EXPECT_EQ(ZpText2Color(QStringLiteral("pink")), 0xFF00FF);
}

TEST(MarkupDecode, FontSizesByLevel)
{
    struct TCase
    {
        const char *Markup;
        double Factor;
    };
    // Sizes 1 to 7 stand for the factors 0.625, 0.8125, 1, 1.125, 1.5, 2 and 3, and values outside
    // are held at the ends. A sign makes the size relative to the current one: 1 and then +2 gives
    // 3, factor 1. From the default 3, +1 gives 4. "+0" and an unreadable size also end at 1.125.
    const TCase cases[] = {
        {"<font size=+1>x</font>", 1.125}, {"<font size=9>x</font>", 3.0},  {"<font size=big>x</font>", 1.125},
        {"<font size=0>x</font>", 0.625},  {"<font size=-1>x</font>", 0.8125}, {"<font size=+0>x</font>", 1.125},
        {"<font size=+9>x</font>", 3.0},   {"<font size=1><font size=+2>x</font></font>", 1.0},
        {"<font size=6>x</font>", 2.0},    {"<font>x</font>", 1.0},
        {"<h1>x</h1>", 2.0}, {"<h2>x</h2>", 1.5}, {"<h3>x</h3>", 1.125}, {"<h5>x</h5>", 0.8125}, {"<h6>x</h6>", 0.625},
    };
    // With 16 every factor in the table gives a whole number, for example -13 for 0.8125 and -18
    // for 1.125, so rounding cannot blur two neighbouring sizes.
    const int base = -16;
    for (const TCase &c : cases) {
        THTMLString s(nullptr, QString::fromLatin1(c.Markup));
        // The base height must be in place before Prepare, which is why this test builds its
        // object directly instead of through Decode.
        s.SetInitFontHeight(base);
        s.Prepare();
        EXPECT_EQ(s.StyleArray().at(0)->FXFontHeight, int(std::nearbyint(base * c.Factor))) << c.Markup;
    }
}

TEST(MarkupDecode, Images)
{
    struct TCase
    {
        const char *Markup;
        TImgMode Mode;
        int Idx;
        const char *Name;
        bool Ico;
        int ListIndex;
    };
    // The prefix of the source chooses the image list, in either case: idx with a number, ssys or
    // lsys with a file name. An unreadable number and a source without a prefix both fall back to
    // index 0 with an empty name. FImgICOMode depends on the tag, not on the source. The list
    // index is 1 unless the surrounding tag switches it to 2.
    const TCase cases[] = {
        {"<img src='idx:5'>", imImageList, 5, "", false, 1},
        {"<img src='IDX:x'>", imImageList, 0, "", false, 1},
        {"<img src='foo'>", imImageList, 0, "", false, 1},
        {"<ico src=\"ssys:/tmp\">", imSysImageListSmall, 0, "/tmp", true, 1},
        {"<img src='LSYS:doc.pdf'>", imSysImageListLarge, 0, "doc.pdf", false, 1},
        {"<xcontextofimglist2x><img src='idx:2'></xcontextofimglist2x>", imImageList, 2, "", false, 2},
    };
    for (const TCase &c : cases) {
        const TDecoded d = Decode(QString::fromLatin1(c.Markup) + QStringLiteral("t"));
        // Tags that switch the image list leave no character of their own, so the image is at
        // index 0 and "t" at index 1 in each row. The checks below depend on that, hence ASSERT.
        ASSERT_EQ(d.Text(), QStringLiteral("\uFFFCt")) << c.Markup;
        const TStyleObj *s = d.Style(0);
        EXPECT_EQ(s->FImgMode, c.Mode) << c.Markup;
        EXPECT_EQ(s->FImgIdx, c.Idx) << c.Markup;
        EXPECT_EQ(s->FImgName, QString::fromLatin1(c.Name)) << c.Markup;
        EXPECT_EQ(s->FImgICOMode, c.Ico) << c.Markup;
        EXPECT_EQ(s->FImgListIndex, c.ListIndex) << c.Markup;
        // The text after the image is not an image.
        EXPECT_EQ(d.Style(1)->FImgMode, imNone) << c.Markup;
    }
}

TEST(MarkupDecode, Accelerators)
{
    struct TCase
    {
        const char16_t *Markup;
        bool Show;
        const char16_t *Text;
        const char16_t *Accels;
    };
    // In markup "&&" marks the accelerator, while a single "&" opens an entity; "&S" never
    // finishes one and shows nothing. The marker disappears even when accelerators are off, but
    // then the list stays empty. Letters are listed in upper case, beyond ASCII too.
    const TCase cases[] = {
        {u"&&Save", true, u"Save", u"S"},
        {u"&&Save", false, u"Save", u""},
        {u"&S", true, u"", u""},
        {u"&&o&&k", true, u"ok", u"OK"},
        {u"&&\u010D", true, u"\u010D", u"\u010C"},
    };
    for (const TCase &c : cases) {
        const TDecoded d = Decode(U(c.Markup), c.Show);
        EXPECT_EQ(d.Text(), U(c.Text)) << QString::fromUtf16(c.Markup).toStdString();
        EXPECT_EQ(d.Obj->AccelatorList(), U(c.Accels)) << QString::fromUtf16(c.Markup).toStdString();
    }
    // The accelerator flag is part of the identity: neighbours differ, two accelerators share one.
    const TDecoded d = Decode(QStringLiteral("&&ab&&c"), true);
    ASSERT_EQ(d.Text(), QStringLiteral("abc"));
    EXPECT_TRUE(d.Style(0)->FAccel);
    EXPECT_FALSE(d.Style(1)->FAccel);
    // Addresses are compared here: "a" and "c" have equal attributes and share one style object,
    // so a change made through one character would show on the other.
    EXPECT_NE(d.Style(0), d.Style(1));
    EXPECT_EQ(d.Style(0), d.Style(2));
}

TEST(MarkupDecode, CorrectPlainTextLengthNeverSplitsMarkup)
{
    struct TCase
    {
        const char *Markup;
        int Limit;
        int Expected;
    };
    // Limit and result both count source characters. A limit inside a tag, entity or comment moves
    // forward to its end: in "a&amp;b" the entity fills indexes 1 to 5, so 4 becomes 6. Negative
    // limits give 0.
    const TCase cases[] = {
        {"ab<b>cd</b>", 3, 5},   // inside the tag: cut after it, before the next text
        {"abcdef", 3, 3},
        {"ab<b>cd</b>", 6, 6},   // inside the text after the tag
        {"a&amp;b", 4, 6},       // inside the entity
        {"a&amp;b", 6, 6},
        {"abc", 10, 3},          // no character beyond the limit: the source length
        {"abc", 0, 0},
        {"abc", -5, 0},
        {"x<!-- c -->y", 5, 11},
    };
    for (const TCase &c : cases) {
        THTMLString s(nullptr, QString::fromLatin1(c.Markup));
        s.SetCorrectPlainTextLength(c.Limit);
        EXPECT_EQ(s.GetCorrectPlainTextLength(), c.Expected) << c.Markup << " " << c.Limit;
        // Asking for the cut length works without Prepare and must not leave the object marked as
        // prepared.
        EXPECT_FALSE(s.Prepared());
    }
}

TEST(PlainTextDecode, LineBreaksTabsAndAccelerators)
{
    struct TCase
    {
        const char16_t *Value;
        bool Show;
        const char16_t *Text;
        const char16_t *Accels;
    };
    // CRLF and LFCR each count as one break, so five letters give four separators. Tags and
    // entities stay as written. The ampersand works the other way round than in markup: one marks
    // the accelerator, two give a literal "&", and one at the very end vanishes. With accelerators
    // off it is ordinary text.
    const TCase cases[] = {
        {u"a\r\nb\n\rc\rd\ne", false, u"a\u2028b\u2028c\u2028d\u2028e", u""},
        {u"<b>x</b> &amp;", false, u"<b>x</b> &amp;", u""},
        {u"&Open &&x&", true, u"Open &x", u"O"},
        {u"&Open", false, u"&Open", u""},
        {u"a\tb", false, u"a b", u""},
    };
    for (const TCase &c : cases) {
        const TDecoded d = Decode<TTextString>(U(c.Value), c.Show);
        EXPECT_EQ(d.Text(), U(c.Text)) << QString::fromUtf16(c.Value).toStdString();
        EXPECT_EQ(d.Obj->AccelatorList(), U(c.Accels));
    }
    const TDecoded d = Decode<TTextString>(QStringLiteral("&a\tb"), true);
    EXPECT_TRUE(d.Style(0)->FAccel);
    // A tab remains one character, shown as a space and counted eight times through FMultiply, so
    // text and style indexes stay aligned.
    EXPECT_EQ(d.Style(1)->FMultiply, 8);
    EXPECT_EQ(d.Style(2)->FMultiply, 1);
    // Plain text keeps a space at the end of a line, while markup allows it to be dropped.
    EXPECT_FALSE(d.Obj->DeleteLastSpaceOnLine());
    EXPECT_TRUE(Decode(QStringLiteral("x")).Obj->DeleteLastSpaceOnLine());
}

TEST(MarkupDecode, EntityTableIsTheHtml401SetPlusApos)
{
    // Python's table of the HTML 4.01 named references is the peer.
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import html.entities as h\n"
                             "for n, c in sorted(h.name2codepoint.items()): print(n, c)\n")});
    // Without an interpreter at that path the test fails here; it is not skipped.
    ASSERT_TRUE(py.waitForFinished(30000));
    ASSERT_EQ(py.exitCode(), 0);
    std::map<QString, int> expected;
    for (const QByteArray &line : py.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        // The output ends with a line break, so the last piece is empty and has no second part.
        if (parts.size() == 2)
            expected[QString::fromLatin1(parts[0])] = parts[1].toInt();
    }
    // Checked before "apos" is added, so that output which was read incompletely stops the test
    // instead of showing up as differences in the table.
    ASSERT_EQ(expected.size(), 252u);
    expected[QStringLiteral("apos")] = 0x27;

    std::map<QString, int> ours;
    for (const THxEntity &e : EntityList())
        ours[QString::fromUtf16(e.Name)] = e.Code;
    // Comparing whole maps finds missing, surplus and wrong entries alike. A name listed twice in
    // the table would go unnoticed, because the map keeps one entry per name.
    EXPECT_EQ(ours, expected);
    // The lookup is tested apart from the table, since it could miss an entry that the table does
    // contain. Names are case-sensitive, and -1 means not found.
    for (const auto &[name, code] : expected)
        EXPECT_EQ(HxEntityCode(name), code) << name.toStdString();
    EXPECT_EQ(HxEntityCode(QStringLiteral("AMP")), -1);
    EXPECT_EQ(HxEntityCode(QStringLiteral("")), -1);
    EXPECT_EQ(HxEntityCode(QStringLiteral("zzzz")), -1);
}

TEST(MarkupDecode, BulletNames)
{
    struct TCase
    {
        const char *Name;
        char16_t Glyph;
        double Rel;
        bool Known;
    };
    // Several names share a glyph and differ in size: "square" draws U+25A0 at 0.75 and "box" the
    // same at 1. Case is ignored, as "Bullet" shows.
    const TCase cases[] = {
        {"disc", 0x2022, 17.0 / 12.0, true}, {"Bullet", 0x2022, 17.0 / 12.0, true}, {"endash", 0x2013, 1.0, true},
        {"emdash", 0x2014, 1.0, true},      {"square", 0x25A0, 0.75, true},        {"box", 0x25A0, 1.0, true},
        {"smallblacksquare", 0x25AA, 1.0, true}, {"circle", 0x25CB, 10.0 / 12.0, true}, {"opencircle", 0x25CB, 1.0, true},
        {"whitesquare", 0x25A1, 1.0, true}, {"smallwhitesquare", 0x25AB, 1.0, true}, {"round", 0x25CF, 1.0, true},
        {"blackcircle", 0x25CF, 1.0, true}, {"whitebullet", 0x25E6, 1.0, true}, {"triangle", 0x2023, 1.0, true},
        {"point", 0x203A, 1.0, true},       {"star", 0, 1.0, false},
    };
    for (const TCase &c : cases) {
        // Both start with values that no row expects, so the unknown "star" also proves that the
        // function writes 0 and 1.0 itself.
        char16_t g = 1;
        double r = 0;
        EXPECT_EQ(GetCharAndRelativeSizeForUL(QString::fromLatin1(c.Name), g, r), c.Known) << c.Name;
        EXPECT_EQ(g, c.Glyph) << c.Name;
        // The comparison is exact, so 17.0 / 12.0 must come from the same division and not from a
        // rounded decimal.
        EXPECT_EQ(r, c.Rel) << c.Name;
    }
}
