// The markup purifier: canonical tags per level, removed elements, attributes, and a property
// check that hostile HTML never comes out with scripts, event handlers or script links, as
// judged by a real HTML5 parser.
#include <gtest/gtest.h>

#include "package/richtext/ZpHtmlPurify.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <random>

namespace {

// The order is shared by several places: the index is the column of TPurifierCase::Out, the level
// number in failure messages, and the level written to the JSON, by which the Python script picks
// from its tags and attrs lists. Reordering or inserting a level means changing all of them
// together.
constexpr TZpHtmlType cLevels[] = {htmlTypeBasic, htmlTypeStandard, htmlTypeStandardImg, htmlTypeStandardZephro,
                                   htmlTypeAll};

// One input with its exact expected output for the five levels; Out[i] belongs to cLevels[i].
struct TPurifierCase
{
    // Decoded as UTF-8 before purifying, as the expected strings are before the comparison.
    const char *Input;
    // Expected output at Basic, Standard, StandardImg, StandardZephro, All.
    const char *Out[5];
};

// Whole strings are compared, so the cases pin quoting, letter case and spaces as well as which
// tags survive. Balanced output is not expected: a start tag without an end tag stays open, and a
// lone strong end tag is kept at the levels from Standard up.
TEST(Purifier, CanonicalFormsPerLevel)
{
    // Rows that may surprise: a plain strong becomes b at the three middle levels but keeps its
    // name with class xpos or xneg, while Basic drops it. An anchor with href before target passes
    // the middle levels; with target first it is removed there. In "a < b > c" everything from the
    // less-than sign to the next greater-than sign counts as a tag, leaving two spaces between a
    // and c. "x < y" has no closing sign, so the less-than sign is escaped. A comment likewise
    // ends at its first greater-than sign.
    const TPurifierCase cases[] = {
        {"<script>alert(1)</script>text", {"text", "text", "text", "text", "text"}},
        {"x<style>a{}", {"x", "x", "x", "x", "x"}},
        {"<script>a</script >b", {"", "", "", "", ""}},
        {"<ScRiPt>x</sCrIpT>y<STYLE>z", {"y", "y", "y", "y", "y"}},
        {"a<noscript>n</noscript><xml>m</xml>b", {"ab", "ab", "ab", "ab", "ab"}},
        {"<B>bold</B>", {"<b>bold</b>", "<b>bold</b>", "<b>bold</b>", "<b>bold</b>", "<b>bold</b>"}},
        {"<b class=x>", {"<b>", "<b>", "<b>", "<b>", "<b class=\"x\">"}},
        {"<br/>|<br />|</br>", {"||", "<br>|<br>|</br>", "<br>|<br>|</br>", "<br>|<br>|</br>", "<br>|<br>|</br>"}},
        {"a<br>b", {"ab", "a<br>b", "a<br>b", "a<br>b", "a<br>b"}},
        {"<TT>c</tt><strike>s</strike>",
         {"cs", "<code>c</code><s>s</s>", "<code>c</code><s>s</s>", "<code>c</code><s>s</s>",
          "<tt>c</tt><strike>s</strike>"}},
        {"<strong>a</strong>", {"a", "<b>a</b>", "<b>a</b>", "<b>a</b>", "<strong>a</strong>"}},
        {"<strong class=\"xpos\">a</strong>",
         {"a", "<strong class=\"xpos\">a</strong>", "<strong class=\"xpos\">a</strong>",
          "<strong class=\"xpos\">a</strong>", "<strong class=\"xpos\">a</strong>"}},
        {"<strong class = xneg>a", {"a", "<strong class=xneg>a", "<strong class=xneg>a", "<strong class=xneg>a",
                                    "<strong class=\"xneg\">a"}},
        {"</strong>x", {"x", "</strong>x", "</strong>x", "</strong>x", "</strong>x"}},
        {"<a href=\"HTTP://X\" target=\"_blank\" onclick=\"y\">t</a>",
         {"t", "<a href=\"HTTP://X\" target=\"_blank\">t</a>", "<a href=\"HTTP://X\" target=\"_blank\">t</a>",
          "<a href=\"HTTP://X\" target=\"_blank\">t</a>", "<a href=\"HTTP://X\" target=\"_blank\">t</a>"}},
        {"<a target=\"t\" href=\"http://u\">x", {"x", "x", "x", "x", "<a target=\"t\" href=\"http://u\">x"}},
        {"<a href=\"mailto:j@x.cz\">m", {"m", "<a href=\"mailto:j@x.cz\">m", "<a href=\"mailto:j@x.cz\">m",
                                          "<a href=\"mailto:j@x.cz\">m", "<a href=\"mailto:j@x.cz\">m"}},
        {"<a href=\"javascript:alert(1)\">t</a>", {"t", "t</a>", "t</a>", "t</a>", "<a>t</a>"}},
        {"<a href=\"&#106;avascript:x\">t", {"t", "t", "t", "t", "<a>t"}},
        {"<a href=\"page.htm\">t", {"t", "t", "t", "t", "<a>t"}},
        {"<img src=\"A.png\" alt=\"Big Logo\">",
         {"", "", "<img src=\"a.png\" alt=\"biglogo\">", "", "<img src=\"A.png\" alt=\"Big Logo\">"}},
        {"<img src=\"javascript:x\" onerror=\"y\">", {"", "", "", "", "<img>"}},
        {"<ico src=\"idx:5\">", {"", "", "", "<ico src=\"idx:5\">", "<ico src=\"idx:5\">"}},
        {"<font color=red>x</font>", {"x", "x", "x", "x", "<font color=\"red\">x</font>"}},
        {"<h1>x</h1><table>", {"x", "x", "x", "x", "<h1>x</h1><table>"}},
        {"<body onload=\"x()\"><p>y</p></body>",
         {"y", "<p>y</p>", "<p>y</p>", "<p>y</p>", "<body><p>y</p></body>"}},
        {"a < b > c", {"a  c", "a  c", "a  c", "a  c", "a  c"}},
        {"x < y", {"x &lt; y", "x &lt; y", "x &lt; y", "x &lt; y", "x &lt; y"}},
        {"&amp;&foo;", {"&amp;&foo;", "&amp;&foo;", "&amp;&foo;", "&amp;&foo;", "&amp;&foo;"}},
        {"<!-- a > b -->c", {" b -->c", " b -->c", " b -->c", " b -->c", " b -->c"}},
        {"<iframe src=x>i</iframe>k", {"ik", "ik", "ik", "ik", "k"}},
    };
    // EXPECT does not stop the loops, so one run reports all mismatches, with input and level
    // index.
    for (const TPurifierCase &c : cases)
        for (int l = 0; l < 5; ++l)
            EXPECT_EQ(PurifyHTML(QString::fromUtf8(c.Input), cLevels[l]), QString::fromUtf8(c.Out[l]))
                << c.Input << " at level " << l;
}

// A target passes on its literal beginning, so the check neither trims nor decodes its argument
// first.
TEST(Purifier, SafeLinkTargets)
{
    // Mixed and upper case schemes must pass, since schemes are compared without regard to case.
    for (const char *ok : {"http://a", "HTTPS://a", "mailto:x@y", "MailTo:x"})
        EXPECT_TRUE(ZpIsSafeLinkTarget(ok)) << ok;
    for (const char *bad : {"javascript:x", " http://a", "vbscript:x", "data:text/html,x", "java\tscript:x", "x.htm",
                            "&#104;ttp://a", ""})
        EXPECT_FALSE(ZpIsSafeLinkTarget(bad)) << bad;
}

// Random HTML from hostile pieces, each result parsed by html5lib in one python3 run.
const char *cCheckScript = R"PY(
import json, sys
import html5lib
std = {'b', 'i', 'u', 'p', 'br', 'ul', 'ol', 'li', 'sub', 'sup', 'em', 'code', 's', 'strong', 'a'}
alltags = set(sys.argv[2].split(','))
allattrs = set(sys.argv[3].split(','))
implied = {'html', 'head', 'body'}
tags = [{'b', 'i', 'u'}, std, std | {'img'}, std | {'ico'}, alltags]
stdattrs = {'a': {'href', 'target'}, 'strong': {'class'}}
attrs = [{}, stdattrs, dict(stdattrs, img={'src', 'alt', 'width', 'height'}), dict(stdattrs, ico={'src'}), None]
bad = []
for case in json.load(open(sys.argv[1], encoding='utf-8')):
    level, out = case['level'], case['out']
    root = html5lib.parse(out, treebuilder='etree', namespaceHTMLElements=False)
    for el in root.iter():
        if not isinstance(el.tag, str):
            continue
        if el.tag not in tags[level] and el.tag not in implied:
            bad.append((level, 'element ' + el.tag, out))
        for name, value in el.attrib.items():
            permitted = allattrs if attrs[level] is None else attrs[level].get(el.tag, set())
            if name not in permitted or name.startswith('on'):
                bad.append((level, 'attribute %s on %s' % (name, el.tag), out))
            v = ''.join(ch for ch in value if ord(ch) > 32).lower()
            if name in ('href', 'src') and v.startswith(('javascript:', 'vbscript:', 'data:')):
                bad.append((level, 'script link ' + value, out))
            if name == 'href' and not v.startswith(('http://', 'https://', 'mailto:')):
                bad.append((level, 'link ' + value, out))
for b in bad[:20]:
    print(repr(b))
print('checked')
sys.exit(1 if bad else 0)
)PY";

// Exact outputs cannot be listed for random input, so this checks properties of the parsed result.
// html5lib decodes entities and repairs the tree as the HTML5 standard prescribes, which exposes
// markup that a string search would miss. It also adds html, head and body by itself, so the
// script accepts these three at every level.
TEST(Purifier, HostileHtmlLeavesOnlyWhitelistedElementsForHtml5Parser)
{
    // Complete tags are mixed with loose fragments such as an unclosed anchor start, a bare href,
    // quotes and a scheme, so that dangerous markup can also arise across the joins between
    // pieces.
    const QStringList pieces = {
        "<script>alert(1)</script>", "<SCRIPT src=x>", "</script>", "<script\n>alert(2)", "<scr<script>ipt>",
        "<img src=x onerror=alert(1)>", "<img src=\"javascript:alert(1)\">", "<img src=\"a.png\" alt=\"x\">",
        "<a href=\"javascript:alert(1)\">", "<a href=\"JaVaScRiPt:x\">", "<a href=\" javascript:x\">",
        "<a href=\"java\tscript:x\">", "<a href=\"&#106;avascript:x\">", "<a href=\"http://ok\" onclick=\"x\">",
        "<a href=\"http://ok\"target=\"_blank\"onmouseover=\"x\">", "<a href='javascript:x'>", "</a>",
        "<body onload=\"x\">", "<body>", "</body>", "<html>", "</html>", "<head>", "<iframe src=x>", "</iframe>",
        "<svg onload=x>", "<math>", "<style>p{}</style>", "<style>", "<!--", "-->", "<!-- <script> -->",
        "<!DOCTYPE html>", "<b>", "</b>", "<B onclick=x>", "<p>", "</p>", "<br/>", "<br />", "</br>",
        "<strong class=\"xpos\" onclick=\"x\">", "<strong>", "</strong>", "<ico src=\"idx:1\">",
        "<ico src=\"javascript:x\">", "<ico src=\"idx:2\" onclick=\"x\">", "<", ">", "\"", "'", "&", "&lt;",
        "text", " ", "\r\n", "\t", "\n", "<li", "<a", " href=\"", "javascript:", " onmouseover=", "=",
        "<div style=\"x\" onclick=\"y\">", "<object data=x>", "<embed src=x>", "<form><input onfocus=x>",
        "<textarea>", "<title>", "<xmp>", "<plaintext>", "<noscript>", "</noscript>", "<template>",
        "<table><tr><td bgcolor=red>", "<font color=red size=+1 face=x onclick=y>", "<tt>", "<strike>",
        "<ul><li>", "<ol start=3>", "<sub>", "<sup>", "<em>", "<meta http-equiv=refresh content=0>",
        "<base href=\"javascript:x\">", "<link rel=stylesheet href=x>", "<xml>", "</xml>", "<img/src=x/onerror=y>",
        "<a/href=\"javascript:x\">", "<h1 onclick=x>", "<span class=x>"};
    // The fixed seed gives the same inputs in each run, so a failure can be repeated. Adding,
    // removing or moving a piece changes the inputs drawn from it.
    std::mt19937 rng(4113);
    QJsonArray outs;
    // 800 rounds at five levels give 4000 records, all checked by a single interpreter start.
    for (int round = 0; round < 800; ++round) {
        QString in;
        // Between 1 and 30 pieces, so the input is never empty of pieces.
        const int n = 1 + int(rng() % 30);
        for (int i = 0; i < n; ++i)
            in += pieces[int(rng() % pieces.size())];
        // Every fourth input becomes a document body, and half of those are also closed: rounds 0
        // and 8 get the end tags, rounds 4 and 12 do not.
        if (round % 4 == 0)
            in = "<html><body>" + in + (round % 8 == 0 ? "</body></html>" : "");
        // Only level and output are recorded, so a reported violation shows the purified text and
        // not the input that led to it.
        for (int l = 0; l < 5; ++l)
            outs.append(QJsonObject{{"level", l}, {"out", PurifyHTML(in, cLevels[l])}});
    }
    // Removes itself and both files when the test ends, which is after the interpreter has
    // finished.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile data(dir.filePath("outputs.json")), script(dir.filePath("check.py"));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly) && script.open(QIODevice::WriteOnly));
    // toJson writes UTF-8, the encoding the script opens the file with.
    data.write(QJsonDocument(outs).toJson(QJsonDocument::Compact));
    script.write(cCheckScript);
    // Both files must be closed before the interpreter starts; otherwise buffered data might not
    // be on disk and it would read a truncated file. fileName() stays usable afterwards.
    data.close();
    script.close();

    // What the broad level keeps, as the purifier declares it.
    const QString allTags = "a,abbr,address,b,big,blockquote,body,br,caption,center,cite,code,col,colgroup,dd,del,"
                            "dfn,div,dl,dt,em,font,h1,h2,h3,h4,h5,h6,hr,html,i,ico,img,ins,kbd,li,ol,p,pre,q,s,samp,"
                            "small,span,strike,strong,sub,sup,table,tbody,td,tfoot,th,thead,tr,tt,u,ul,var,"
                            "xcontextofimglist2x";
    // Both lists are split at commas by the script, so they must hold no spaces. They serve the
    // last level alone, and a name newly allowed by the purifier there must be added here too, or
    // its appearance counts as a violation.
    const QString allAttrs = "href,src,alt,width,height,target,class,color,size,face,align,valign,colspan,rowspan,"
                             "border,cellpadding,cellspacing,bgcolor,start,type,title";
    QProcess py;
    // The distribution's interpreter, where the html5lib package is installed.
    py.start("/usr/bin/python3", {script.fileName(), data.fileName(), allTags, allAttrs});
    // Waits up to five minutes. An interpreter that cannot be started also fails here, so the test
    // does not pass without the check.
    ASSERT_TRUE(py.waitForFinished(300000));
    // Standard error is included so that a Python traceback, for example from a missing html5lib,
    // appears in the failure message.
    const QString out = QString::fromUtf8(py.readAllStandardOutput()) + QString::fromUtf8(py.readAllStandardError());
    // The script exits with 1 on any violation and prints at most the first 20.
    EXPECT_EQ(py.exitCode(), 0) << out.toStdString();
    // The word is printed after the loop over the records, with or without violations, so it
    // proves that the script got through them.
    EXPECT_TRUE(out.contains("checked")) << out.toStdString();
}

} // namespace
