// Markup builders, plain text <-> markup conversions, hexadecimal colours, and the tag-pair
// routines of the memo, the latter also against a literal quadratic rescan on random texts.
#include <gtest/gtest.h>

#include "package/richtext/ZpHTML.h"
#include "package/richtext/uHTML.h"

#include <random>

namespace {

// Got already holds the computed result when a table is built, so all conversions of one table run
// before its first comparison. A crash in any of them therefore shows no row name.
struct TCase
{
    const char *Name;
    QString Got;
    QString Expected;
};

// Failures are reported at the line inside this loop, the same for every table, so the name is
// what tells the rows apart. EXPECT lets the remaining rows run after a mismatch.
void CheckCases(const std::vector<TCase> &Cases)
{
    for (const TCase &c : Cases)
        EXPECT_EQ(c.Got, c.Expected) << c.Name;
}

TEST(MarkupBuilders, WrapAndEscape)
{
    // Text is escaped before it is wrapped, while a link address also has its double quotes
    // encoded, because it sits inside a quoted attribute. The colour row drops the quote, the
    // space and the "=", which keeps the value from leaving its attribute: 12ab, onclick and y
    // join into 12abonclicky. In the row with all formats the tags nest from the inside out: bold,
    // underline, italic, then the break after "</i>", then red, blue and green outermost.
    CheckCases({
        {"title", htm_title("x"), "<font size=+2>x</font>"},
        {"bold escapes", htm_b("a<b & c>"), "<b>a&lt;b &amp; c&gt;</b>"},
        {"underline", htm_u("x"), "<u>x</u>"},
        {"italic", htm_i("x"), "<i>x</i>"},
        {"strike", html_strike("x"), "<strike>x</strike>"},
        {"br", htm_br("x<"), "x&lt;<br>"},
        {"red", htm_red("x"), "<font color=#FF0000>x</font>"},
        {"blue", htm_blue("x"), "<font color=#0000FF>x</font>"},
        {"green", htm_green("x"), "<font color=#00FF00>x</font>"},
        {"darkgreen", htm_darkgreen("x"), "<font color=#00AA00>x</font>"},
        {"colour keeps letters and digits only", htm_color("x", "12ab\" onclick=y"), "<font color=#12abonclicky>x</font>"},
        {"link", htm_a("http://a/b", "t"), "<a href=\"http://a/b\">t</a>"},
        {"link attribute-encoded", htm_a("http://a/?q=\"1\"&r=<2>", "a&b"),
         "<a href=\"http://a/?q=&quot;1&quot;&amp;r=&lt;2&gt;\">a&amp;b</a>"},
        {"icon", htm_ico(5), "<ico src=\"idx:5\">"},
        {"format empty", htm_format("plain", {}), "plain"},
        {"format bold+red", htm_format("x", {html_bold, html_red}), "<font color=#FF0000><b>x</b></font>"},
        {"format all",
         htm_format("a<b", {html_bold, html_underline, html_italica, html_br, html_red, html_blue, html_green}),
         "<font color=#00FF00><font color=#0000FF><font color=#FF0000><i><u><b>a&lt;b</b></u></i><br></font></font>"
         "</font>"},
    });
}

TEST(MarkupConversions, Text2HTML)
{
    // U+02D9 is the character that Text2HTML turns into "&nbsp;". It also ends a word when links
    // are looked for, as the row with "a@b" shows.
    const QString dot = QString(QChar(0x02D9));
    // CR, LF and CRLF each become one "<br>" followed by a source line break. With the second
    // argument true, words are tested for links after escaping, so address and caption both carry
    // the escaped form; a second escape would turn "&quot;" into "&amp;quot;". Spaces and line
    // breaks next to a linked word must stay outside the link.
    CheckCases({
        {"escape", Text2HTML("a < b & c", false), "a &lt; b &amp; c"},
        {"quotes", Text2HTML("'x\">", false), "&apos;x&quot;&gt;"},
        {"crlf", Text2HTML("a\r\nb", false), "a<br>\r\nb"},
        {"lf", Text2HTML("a\nb", false), "a<br>\r\nb"},
        {"cr", Text2HTML("a\rb", false), "a<br>\r\nb"},
        {"no-break marker", Text2HTML("a" + dot + "b", false), "a&nbsp;b"},
        {"no links without EncodeURL", Text2HTML("www.x.cz", false), "www.x.cz"},
        {"www any case", Text2HTML("see WwW.Zephro.cz now", true),
         "see <a href=\"http://WwW.Zephro.cz\">WwW.Zephro.cz</a> now"},
        {"http keeps case", Text2HTML("HTTPS://A.cz/X", true), "<a href=\"HTTPS://A.cz/X\">HTTPS://A.cz/X</a>"},
        {"own scheme", Text2HTML("zephro://m/1", true), "<a href=\"zephro://m/1\">zephro://m/1</a>"},
        {"mail", Text2HTML("to jan@x.cz", true), "to <a href=\"mailto:jan@x.cz\">jan@x.cz</a>"},
        {"trailing space kept", Text2HTML("http://a ", true), "<a href=\"http://a\">http://a</a> "},
        {"trailing break kept", Text2HTML("x@y\r\n", true), "<a href=\"mailto:x@y\">x@y</a><br>\r\n"},
        {"empty words", Text2HTML("a  b", true), "a  b"},
        {"separator is no-break marker", Text2HTML("a@b" + dot + "c", true),
         "<a href=\"mailto:a@b\">a@b</a>&nbsp;c"},
        {"link word escaped before detection", Text2HTML("http://a/?x=\"<\"", true),
         "<a href=\"http://a/?x=&quot;&lt;&quot;\">http://a/?x=&quot;&lt;&quot;</a>"},
    });
}

TEST(MarkupConversions, HTML2TextAndRemoveTags)
{
    // "&amp;" has to be decoded last: "&amp;lt;" becomes "&lt;" and must not go on to "<". "<br>"
    // and "<BR>" give a line break, but the mixed "<Br>" is removed like any other tag. RemoveTags
    // drops a lone ">" by itself, whereas a "<" without its ">" takes the rest of the text with
    // it.
    CheckCases({
        {"br forms", HTML2Text("a<br>b<BR>c<Br>d"), "a\r\nb\r\ncd"},
        {"entities", HTML2Text("&lt;&gt;&quot;&apos;&amp;"), "<>\"'&"},
        {"amp last", HTML2Text("&amp;lt;"), "&lt;"},
        {"nbsp", HTML2Text("a&nbsp;b"), QStringLiteral("a\u00A0b")},
        {"other entity untouched", HTML2Text("&copy;"), "&copy;"},
        {"tags removed", HTML2Text("<b>x</b><font color=red>y</font>"), "xy"},
        {"stray >", RemoveTags("a > b"), "a  b"},
        {"unmatched <", RemoveTags("a < b"), "a "},
        // The source line break after each "<br>" stays beside the decoded one.
        {"round trip", HTML2Text(Text2HTML("a < b & \"c\"\r\nd'", false)), "a < b & \"c\"\r\n\r\nd'"},
    });
}

TEST(MarkupConversions, HexColours)
{
    // The colour value keeps red in its lowest byte: FF, 80, 00 gives 255 + 128 * 256 = 33023.
    EXPECT_EQ(ZpHex2Color("#FF8000"), 33023);
    EXPECT_EQ(ZpHex2Color("#0000FF"), 0xFF0000);
    // A single digit is not read as a number and gives 0; two digits are needed, as in 7 * 16 + 15
    // = 127.
    EXPECT_EQ(ZpHexVal("A"), 0);
    EXPECT_EQ(ZpHexVal("7F"), 127);
}

// ---- tag pairs in the memo ----

TEST(MemoTags, HasTags)
{
    // Caret counts the characters before the caret. In the first text 8 lies between the two pairs
    // and 12 just behind "c", inside the second pair. Tags match in either case, and both the
    // start before the caret and the end after it are required.
    struct
    {
        const char *Text;
        int Caret;
        const char *Start, *End;
        bool Expected;
    } cases[] = {
        {"<b>a</b><b>c</b>", 8, "<b>", "</b>", false},
        {"<b>a</b><b>c</b>", 12, "<b>", "</b>", true},
        {"<B>a</B>", 4, "<b>", "</b>", true},
        {"<b>a</b>", 0, "<b>", "</b>", false},
        {"<b>a", 4, "<b>", "</b>", false},
        {"<a href=\"u\">t</a>", 13, "<a ", "</a>", true},
        {"<a t</a>", 4, "<a ", "</a>", false}, // a prefix tag needs a ">" before the caret
        {"x</b><b>y</b>z", 14, "<b>", "</b>", false},
    };
    for (const auto &c : cases) {
        TStringTagMemo m(c.Text, c.Caret);
        EXPECT_EQ(HasTags(m, c.Start, c.End), c.Expected) << c.Text << " @" << c.Caret;
    }
}

TEST(MemoTags, InsertRemoveReplace)
{
    // The selection covers "xyz". Inserting the three characters of "<b>" moves its start from 1
    // to 4 and leaves its length alone, so the same text stays selected.
    TStringTagMemo m("axyzb", 1, 3);
    InsertTags(m, "<b>", "</b>");
    EXPECT_EQ(m.Text(), "a<b>xyz</b>b");
    EXPECT_EQ(m.SelStart(), 4);
    EXPECT_EQ(m.SelLength(), 3);

    TStringTagMemo one("ab", 1, 0);
    InsertTags(one, "<br>");
    EXPECT_EQ(one.Text(), "a<br>b");

    // "<a " is a prefix, so removal has to run on to the tag's ">", 12 characters in all; the
    // caret goes from 13 to 1.
    TStringTagMemo link("<a href=\"u\">t</a>", 13);
    RemoveTags(link, "<a ", "</a>");
    EXPECT_EQ(link.Text(), "t");
    EXPECT_EQ(link.SelStart(), 1); // the caret stays behind "t"

    // The selected "b" stays selected after the start tag before it is gone. "<B>" is found
    // although "<b>" was asked for.
    TStringTagMemo bold("x<B>ab</b>y", 5, 1);
    RemoveTags(bold, "<b>", "</b>");
    EXPECT_EQ(bold.Text(), "xaby");
    EXPECT_EQ(bold.SelStart(), 2);
    EXPECT_EQ(bold.SelLength(), 1);

    // The caret stands behind a closed pair, so there is nothing around it to remove.
    TStringTagMemo none("<b>a</b>c", 9);
    RemoveTags(none, "<b>", "</b>");
    EXPECT_EQ(none.Text(), "<b>a</b>c");

    // "<strong>" has 8 characters, so the caret behind "x" moves from 4 to 9.
    TStringTagMemo rep("<b>xy</b>", 4);
    ReplaceTags(rep, "<b>", "</b>", "<strong>", "</strong>");
    EXPECT_EQ(rep.Text(), "<strong>xy</strong>");
    EXPECT_EQ(rep.SelStart(), 9); // still between x and y
}

TEST(MemoTags, ListItems)
{
    // The inner pair around the caret goes first. The outer pair follows only if no inner pair is
    // left within it, so a list with another item keeps its "<ul>".
    struct
    {
        const char *Text;
        int Caret;
        const char *Expected;
    } cases[] = {
        {"<ul><li>a</li></ul>", 9, "a"},
        {"<ul><li>a</li><li>b</li></ul>", 9, "<ul>a<li>b</li></ul>"},
        {"<ul><li>a</li><li>b</li></ul>", 19, "<ul><li>a</li>b</ul>"},
    };
    for (const auto &c : cases) {
        TStringTagMemo m(c.Text, c.Caret);
        RemoveTags(m, "<ul>", "</ul>", "<li>", "</li>");
        EXPECT_EQ(m.Text(), c.Expected) << c.Text;
    }
}

// The routines rescan literally, one PosFrom per caret position.
namespace literal {

// Tries each start k from the end of B and compares the offsets of the next S and E from there, an
// absent tag counting as 0. For "<b>a" k = 1 gives 1 against 0 and is returned; for "<b>a</b>" it
// gives 1 against 5, and the result is 0, meaning no open tag.
int BackwardK(const QString &B, const QString &S, const QString &E)
{
    for (int k = int(B.size()); k >= 1; --k)
        if (PosFrom(k, S, B) > PosFrom(k, E, B))
            return k;
    return 0;
}

// The text is split at the caret. A start tag given as a prefix also needs a ">" before the caret,
// and behind it the end tag must come before any further start tag.
bool Has(const QString &T, int P, const QString &S, const QString &E)
{
    const QString b = T.left(P);
    bool back = BackwardK(b, S, E) > 0 && (S.contains('>') || b.contains('>'));
    const QString a = T.mid(P);
    const int st = IPos(S, a), et = IPos(E, a);
    return back && ((st == 0 && et > 0) || (st > 0 && et > 0 && et < st));
}

// K is 1-based, hence K - 1 as the index. Once the prefix "<a " is gone, the attributes begin at
// that same index and are cut through ">". The end tag is then searched in the shortened text,
// where K + j - 2 is its index: K = 1 and j = 2 in "t</a>" give 1.
QString Remove(const QString &T0, int P, const QString &S, const QString &E)
{
    QString t = T0;
    const int K = BackwardK(t.left(P), S, E);
    if (K == 0)
        return t;
    t.remove(K - 1, S.size());
    if (!S.contains('>')) {
        const int g = IPos(">", t.mid(K - 1));
        if (g > 0)
            t.remove(K - 1, g);
    }
    const int j = PosFrom(K, E, t);
    if (j > 0)
        t.remove(K + j - 2, E.size());
    return t;
}

QString RemoveNested(const QString &T0, int P0, const QString &OS, const QString &OE, const QString &IS,
                     const QString &IE)
{
    TStringTagMemo m(T0, P0);
    RemoveTags(m, IS, IE); // checked separately against Remove
    if (!Has(m.Text(), m.SelStart(), OS, OE))
        return m.Text();
    // The caret is read again because removing the inner pair may have moved it.
    const int P = m.SelStart();
    const QString t = m.Text();
    const int l = PosFrom(P, OS, t), mm = PosFrom(P, OE, t);
    bool inner = false;
    // Every caret position tried here asks whether an inner pair surrounds it; one hit keeps the
    // outer pair. In "<ul>a<li>b</li></ul>" position 10, behind "b", is such a hit.
    for (int K = P + mm - 1; K >= l && !inner; --K)
        inner = Has(t, std::max(K, 0), IS, IE);
    return inner ? t : Remove(t, P, OS, OE);
}

} // namespace literal

TEST(MemoTags, AgreeWithLiteralRescanOnRandomTexts)
{
    // Fragments such as "<", "</" and "<li" let neighbouring pieces form tags by accident or leave
    // them broken.
    const QStringList pieces = {"<ul>", "</ul>", "<li>", "</li>", "<LI>", "x", "y", ">", "<", "<li", "</",
                                "<a ", "</a>", "<a href=\"u\">", "\r\n"};
    struct
    {
        // The pairs include prefixes without ">", a start and end that overlap in "<li>", and a
        // start equal to its end.
        const char *S, *E;
    } pairs[] = {{"<li>", "</li>"}, {"<a ", "</a>"}, {"<li", "</li>"}, {"li>", "<li"}, {"<ul>", "<ul>"}};
    // The fixed seed and plain remainders, instead of a standard distribution, repeat the same
    // texts with any standard library.
    std::mt19937 rng(20261213);
    for (int round = 0; round < 3000; ++round) {
        QString t;
        const int n = int(rng() % 14);
        for (int i = 0; i < n; ++i)
            t += pieces[int(rng() % pieces.size())];
        // The added 1 allows a caret behind the last character and avoids a division by zero for
        // an empty text.
        const int p = int(rng() % (t.size() + 1));
        const auto &pr = pairs[rng() % std::size(pairs)];
        TStringTagMemo m(t, p);
        ASSERT_EQ(HasTags(m, pr.S, pr.E), literal::Has(t, p, pr.S, pr.E)) << t.toStdString() << " @" << p;
        RemoveTags(m, pr.S, pr.E);
        ASSERT_EQ(m.Text(), literal::Remove(t, p, pr.S, pr.E)) << t.toStdString() << " @" << p;
        // A new memo is needed, since the removal above has already changed m.
        TStringTagMemo nested(t, p);
        RemoveTags(nested, "<ul>", "</ul>", pr.S, pr.E);
        ASSERT_EQ(nested.Text(), literal::RemoveNested(t, p, "<ul>", "</ul>", pr.S, pr.E))
            << t.toStdString() << " @" << p;
    }
}

} // namespace
