/*
 * Filters HTML text down to a whitelist that depends on the level asked for. PurifyHTML first cuts
 * out whole elements such as scripts through VymazTagy, then walks the rest from each "<" to the
 * next ">" and hands that piece to CanonicalTag at the broad level or to VratPlatnyTag at the
 * others. Both build a new tag from the parts they accept, or return an empty string, which drops
 * the tag but keeps the text around it. The cutting has to come first, because the tag filters
 * remove only tags and would leave the script source behind as readable text. Nothing is kept
 * between calls except the two constant name tables.
 */
#include "package/richtext/ZpHtmlPurify.h"

#include <QSet>

namespace
{

// Lowers one code unit at a time, so the result has the same length as the input. VratVlastnost
// depends on that, since it finds positions in lowered text and reads them from the text with its
// case kept. QString::toLower would not do, because it can turn one character into two.
QString Lower(QStringView s)
{
    QString r(s.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i)
        r[i] = QChar(QChar::toLower(s[i].unicode()));
    return r;
}

bool StartsWithCI(const QString &s, QLatin1String prefix) { return s.startsWith(prefix, Qt::CaseInsensitive); }

// Image sources: http(s), or a relative name that can never spell a scheme (no ":" and no "&"
// from which an entity could make one).
bool IsSafeImageSource(const QString &Src)
{
    if (StartsWithCI(Src, QLatin1String("http://")) || StartsWithCI(Src, QLatin1String("https://")))
        return true;
    // An empty source passes here, as it holds neither character.
    return !Src.contains(QLatin1Char(':')) && !Src.contains(QLatin1Char('&'));
}

// Accepts three further prefixes for icons and otherwise falls back to the image rule, so whatever
// is allowed for an image is allowed for an icon too.
bool IsSafeIconSource(const QString &Src)
{
    return StartsWithCI(Src, QLatin1String("idx:")) || StartsWithCI(Src, QLatin1String("ssys:")) ||
           StartsWithCI(Src, QLatin1String("lsys:")) || IsSafeImageSource(Src);
}

// Removes CR LF pairs, spaces and lone CRs; tabs and lone LFs stay.
QString BezBilych(const QString &text)
{
    QString r;
    r.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // The pair is tested before the single characters, because the LF has to go together with
        // its CR; an LF met by itself is kept.
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
            ++i;
            continue;
        }
        if (c == QLatin1Char(' ') || c == QLatin1Char('\r'))
            continue;
        r += c;
    }
    return r;
}

// The character at the 1-based pozice of the tag text, after the tag name.
bool Ukoncen(const QString &text, qsizetype pozice, bool bez_zavorky, bool jen_se_zavorkou)
{
    // A tag text shorter than the name being looked for ends up here and simply does not match.
    if (pozice < 1 || pozice > text.size())
        return false;
    const QChar c = text[pozice - 1];
    // This flag wins over bez_zavorky when both are set. Tabs and LFs end a name in none of the
    // three modes, so a name followed by one of them is not recognized.
    if (jen_se_zavorkou)
        return c == QLatin1Char('>');
    if (bez_zavorky)
        return c == QLatin1Char(' ') || c == QLatin1Char('\r');
    return c == QLatin1Char(' ') || c == QLatin1Char('\r') || c == QLatin1Char('>');
}

// Whether text holds "<" (or "</") + name anywhere, each character of text taken as Lower takes
// it when Lowered is set.
bool ContainsTagStart(QStringView text, QLatin1String name, bool closing, bool Lowered)
{
    // The need count covers "<", the optional "/" and the name, and the loop condition checks it
    // first, so the reads at i + 1 and i + lead + k stay inside the text.
    const qsizetype lead = closing ? 2 : 1, need = lead + name.size();
    for (qsizetype i = text.indexOf(QLatin1Char('<')); i >= 0 && i + need <= text.size();
         i = text.indexOf(QLatin1Char('<'), i + 1)) {
        if (closing && text[i + 1] != QLatin1Char('/'))
            continue;
        qsizetype k = 0;
        for (; k < name.size(); ++k) {
            const char16_t c = text[i + lead + k].unicode();
            // Only the text is lowered, never the name, so callers have to pass names in lower
            // case.
            if ((Lowered ? char16_t(QChar::toLower(c)) : c) != char16_t(name[k].unicode()))
                break;
        }
        if (k == name.size())
            return true;
    }
    return false;
}

// The tag text holds "<" (or "</") + hledany, and the character after that many characters from
// the tag's start ends the name.
bool PlatnyTag(const QString &text, QLatin1String hledany, bool zacatek, bool bez_zavorky = false,
               bool jen_se_zavorkou = false)
{
    // The length of "<" or "</" plus the name. For "b" and the tag "<b>" it is 2, so character 3,
    // the ">", must end the name; for "<br>" character 3 is "r", so "b" does not match it.
    const qsizetype d = (zacatek ? 1 : 2) + hledany.size();
    return Ukoncen(text, d + 1, bez_zavorky, jen_se_zavorkou) && ContainsTagStart(text, hledany, !zacatek, false);
}

// The texts a tag is judged by; the two without spaces are made only for the tags that read
// attributes.
struct TTagTexts
{
    QString T1; // spaces removed, case kept
    QString L;  // lower case
    QString T2; // lower case, spaces removed
    // Not owned: it points at the caller's string, which must outlive this object. Tag and L both
    // have to be set before NeedAttributes is called.
    const QString *Tag = nullptr;
    bool Made = false;
    void NeedAttributes()
    {
        // Tags without attributes never pay for the two copies, and repeated calls build them
        // once.
        if (!Made) {
            T1 = BezBilych(*Tag);
            T2 = BezBilych(L);
            Made = true;
        }
    }
};

// Attribute by its prefix (e.g. href="), read from Source at the positions found in T2.
QString VratVlastnost(const TTagTexts &t, QLatin1String prefix, const QString &Source, QString *Value = nullptr)
{
    // Source must be T1 or T2 of the same object. Both lose the same characters and lowering keeps
    // the length, so an index found in one fits the other.
    const qsizetype s = t.T2.indexOf(prefix);
    if (s < 0)
        return {};
    const qsizetype from = s + prefix.size();
    const qsizetype e = t.T2.indexOf(QLatin1Char('"'), from);
    // Without a closing quote Value is left untouched, so a caller that passes an empty string
    // still holds an empty one.
    if (e < 0)
        return {};
    const QString v = Source.mid(from, e - from);
    if (Value)
        *Value = v;
    return prefix + v + QLatin1Char('"');
}

void PridejVlastnost(QString &List, const QString &Attribute)
{
    // A missing attribute comes from VratVlastnost as an empty string, so it adds no stray space
    // either.
    if (Attribute.isEmpty())
        return;
    if (!List.isEmpty())
        List += QLatin1Char(' ');
    List += Attribute;
}

// The start text is the tag name and first attribute run together, as they look once spaces are
// gone: <a href="x"> becomes <ahref="x">. The two quotes are the least a quoted value needs.
bool HasQuotedFirstAttribute(const TTagTexts &t, QLatin1String start)
{
    return t.T2.contains(start) && t.T2.count(QLatin1Char('"')) >= 2;
}

// Judges one tag at the levels below the broad one and returns fixed text or a rebuilt tag, never
// the input itself. The tests run from the smallest level upwards and the first match returns; an
// empty result means the tag is dropped.
QString VratPlatnyTag(const QString &tag, TZpHtmlType HTMLType)
{
    TTagTexts t;
    t.Tag = &tag;
    t.L = Lower(tag);
    const QString &L = t.L;

    struct TPair
    {
        const char *Name;
        const char *Open;
        const char *Close;
    };
    static const TPair cGroupA[] = {{"b", "<b>", "</b>"}, {"i", "<i>", "</i>"}, {"u", "<u>", "</u>"}};
    for (const TPair &p : cGroupA) {
        // Attributes vanish here because the fixed text is returned: <B title="x"> comes out as
        // <b>.
        if (PlatnyTag(L, QLatin1String(p.Name), true))
            return QLatin1String(p.Open);
        if (PlatnyTag(L, QLatin1String(p.Name), false))
            return QLatin1String(p.Close);
    }
    if (HTMLType == htmlTypeBasic)
        return {};

    static const TPair cGroupB1[] = {{"p", "<p>", "</p>"}, {"br", "<br>", "</br>"}};
    for (const TPair &p : cGroupB1) {
        if (PlatnyTag(L, QLatin1String(p.Name), true))
            return QLatin1String(p.Open);
        if (PlatnyTag(L, QLatin1String(p.Name), false))
            return QLatin1String(p.Close);
    }
    // Only for the form with no space. In "<br />" the space already ends the name "br", so the
    // loop above has handled it.
    if (PlatnyTag(L, QLatin1String("br/"), true, false, true))
        return QStringLiteral("<br>");
    static const TPair cGroupB2[] = {{"ul", "<ul>", "</ul>"},     {"ol", "<ol>", "</ol>"},
                                     {"li", "<li>", "</li>"},     {"sub", "<sub>", "</sub>"},
                                     {"sup", "<sup>", "</sup>"},  {"em", "<em>", "</em>"},
                                     {"tt", "<code>", "</code>"}, {"strike", "<s>", "</s>"}};
    for (const TPair &p : cGroupB2) {
        if (PlatnyTag(L, QLatin1String(p.Name), true))
            return QLatin1String(p.Open);
        if (PlatnyTag(L, QLatin1String(p.Name), false))
            return QLatin1String(p.Close);
    }
    // The class forms must be tried before the plain one, which also accepts a space after the
    // name and would lose the class. As spaces are removed first, class = "xpos" is found as well.
    if (PlatnyTag(L, QLatin1String("strong"), true, true)) {
        t.NeedAttributes();
        if (t.T2.contains(QLatin1String("class=\"xpos\"")))
            return QStringLiteral("<strong class=\"xpos\">");
        if (t.T2.contains(QLatin1String("class=\"xneg\"")))
            return QStringLiteral("<strong class=\"xneg\">");
        if (t.T2.contains(QLatin1String("class=xpos")))
            return QStringLiteral("<strong class=xpos>");
        if (t.T2.contains(QLatin1String("class=xneg")))
            return QStringLiteral("<strong class=xneg>");
    }
    if (PlatnyTag(L, QLatin1String("strong"), true))
        return QStringLiteral("<strong>");
    if (PlatnyTag(L, QLatin1String("strong"), false))
        return QStringLiteral("</strong>");
    // The comma expression fills T1 and T2 just before they are read, and only once the name has
    // matched. A bare <a> fails the first test, since a space or CR must follow the name.
    if (PlatnyTag(L, QLatin1String("a"), true, true) && (t.NeedAttributes(), HasQuotedFirstAttribute(t, QLatin1String("<ahref=\"")))) {
        QString href;
        // The address is read from T1 because the path of a URL can depend on case. The target
        // below comes from T2, so _Blank is written as _blank.
        const QString hrefAttr = VratVlastnost(t, QLatin1String("href=\""), t.T1, &href);
        // A link that could run code is dropped with its tag; its text stays.
        if (!ZpIsSafeLinkTarget(href))
            return {};
        QString list;
        PridejVlastnost(list, hrefAttr);
        PridejVlastnost(list, VratVlastnost(t, QLatin1String("target=\""), t.T2));
        return QLatin1String("<a ") + list + QLatin1Char('>');
    }
    if (PlatnyTag(L, QLatin1String("a"), false))
        return QStringLiteral("</a>");

    // Images and icons belong to one level each and do not build on one another: the image level
    // drops icons and the icon level drops images.
    if (HTMLType == htmlTypeStandardImg && PlatnyTag(L, QLatin1String("img"), true, true) &&
        (t.NeedAttributes(), HasQuotedFirstAttribute(t, QLatin1String("<imgsrc=\"")))) {
        QString src;
        QString list;
        PridejVlastnost(list, VratVlastnost(t, QLatin1String("src=\""), t.T2, &src));
        if (!IsSafeImageSource(src))
            return {};
        PridejVlastnost(list, VratVlastnost(t, QLatin1String("alt=\""), t.T2));
        PridejVlastnost(list, VratVlastnost(t, QLatin1String("width=\""), t.T2));
        PridejVlastnost(list, VratVlastnost(t, QLatin1String("height=\""), t.T2));
        return QLatin1String("<img ") + list + QLatin1Char('>');
    }
    if (HTMLType == htmlTypeStandardZephro && PlatnyTag(L, QLatin1String("ico"), true, true) &&
        (t.NeedAttributes(), HasQuotedFirstAttribute(t, QLatin1String("<icosrc=\"")))) {
        QString src;
        const QString attr = VratVlastnost(t, QLatin1String("src=\""), t.T2, &src);
        if (!IsSafeIconSource(src))
            return {};
        return QLatin1String("<ico ") + attr + QLatin1Char('>');
    }
    // Whatever no rule above has claimed is dropped, including comments and unknown names.
    return {};
}

// The broad level: formatting and layout tags only, attributes from a fixed list.
const QSet<QString> &AllTags()
{
    // Built on the first call and shared afterwards. Names must be in lower case, as CanonicalTag
    // lowers a name before looking it up.
    static const QSet<QString> tags = [] {
        QSet<QString> s;
        for (const char *n :
             {"a",      "abbr",   "address", "b",     "big",   "blockquote", "body",  "br",    "caption", "center",
              "cite",   "code",   "col",     "colgroup", "dd", "del",        "dfn",   "div",   "dl",      "dt",
              "em",     "font",   "h1",      "h2",    "h3",    "h4",         "h5",    "h6",    "hr",      "html",
              "i",      "ico",    "img",     "ins",   "kbd",   "li",         "ol",    "p",     "pre",     "q",
              "s",      "samp",   "small",   "span",  "strike", "strong",    "sub",   "sup",   "table",   "tbody",
              "td",     "tfoot",  "th",      "thead", "tr",    "tt",         "u",     "ul",    "var",
              "xcontextofimglist2x"})
            s.insert(QLatin1String(n));
        return s;
    }();
    return tags;
}

// One list serves every tag. It has no style and no event attributes, and href and src are the two
// whose values CanonicalTag checks; another attribute that takes an address would need a check
// there before being added.
const QSet<QString> &AllAttributes()
{
    static const QSet<QString> attrs = [] {
        QSet<QString> s;
        for (const char *n : {"href", "src", "alt", "width", "height", "target", "class", "color", "size", "face",
                              "align", "valign", "colspan", "rowspan", "border", "cellpadding", "cellspacing",
                              "bgcolor", "start", "type", "title"})
            s.insert(QLatin1String(n));
        return s;
    }();
    return attrs;
}

bool IsSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\f');
}

// One tag at the broad level: "<name attr=\"value\" ...>" or "</name>", or empty when not kept.
QString CanonicalTag(const QString &tag)
{
    // The caller passes text that starts with "<" and ends with ">". All scans below stop at n, so
    // the closing bracket never becomes part of a name or value.
    const qsizetype n = tag.size() - 1; // the closing ">"
    qsizetype i = 1;
    const bool closing = i < n && tag[i] == QLatin1Char('/');
    if (closing)
        ++i;
    const qsizetype nameStart = i;
    // The limit to ASCII matters because isLetterOrNumber also accepts letters of other scripts.
    while (i < n && tag[i].unicode() < 128 && tag[i].isLetterOrNumber())
        ++i;
    const QString name = Lower(tag.mid(nameStart, i - nameStart));
    if (name.isEmpty() || !AllTags().contains(name))
        return {};
    if (closing)
        return QLatin1String("</") + name + QLatin1Char('>');
    if (i < n && !IsSpace(tag[i]) && tag[i] != QLatin1Char('/'))
        return {}; // a name continued by other characters is another tag
    QString out = QLatin1Char('<') + name;
    while (i < n) {
        // A slash counts as a separator between attributes, so "<br/>" and "<br />" both come out
        // as "<br>".
        while (i < n && (IsSpace(tag[i]) || tag[i] == QLatin1Char('/')))
            ++i;
        const qsizetype an = i;
        while (i < n && !IsSpace(tag[i]) && tag[i] != QLatin1Char('/') && tag[i] != QLatin1Char('='))
            ++i;
        const QString attr = Lower(tag.mid(an, i - an));
        while (i < n && IsSpace(tag[i]))
            ++i;
        QString value;
        bool hasValue = false;
        if (i < n && tag[i] == QLatin1Char('=')) {
            hasValue = true;
            ++i;
            while (i < n && IsSpace(tag[i]))
                ++i;
            // Either quote may open a value and only the same one closes it. If it never closes,
            // the value runs to the end of the tag.
            if (i < n && (tag[i] == QLatin1Char('"') || tag[i] == QLatin1Char('\''))) {
                const QChar q = tag[i++];
                const qsizetype vs = i;
                while (i < n && tag[i] != q)
                    ++i;
                value = tag.mid(vs, i - vs);
                if (i < n)
                    ++i;
            } else {
                const qsizetype vs = i;
                while (i < n && !IsSpace(tag[i]))
                    ++i;
                value = tag.mid(vs, i - vs);
            }
        }
        // Skipped only after its value has been read, so the value cannot be taken for further
        // attributes. A lone "=" gives an empty name here, yet the scan has moved past it, so the
        // loop always advances.
        if (attr.isEmpty() || !AllAttributes().contains(attr))
            continue;
        // An href without a value is dropped too, as an empty address has no accepted prefix.
        if (attr == QLatin1String("href") && !ZpIsSafeLinkTarget(value))
            continue;
        if (attr == QLatin1String("src") && !(name == QLatin1String("ico") ? IsSafeIconSource(value)
                                                                            : IsSafeImageSource(value)))
            continue;
        out += QLatin1Char(' ') + attr;
        if (hasValue) {
            // The value is always written in double quotes, so one that came in single quotes may
            // hold a double quote: title='a"b' becomes title="a&quot;b". An "&" is left alone,
            // which keeps entities already in the value as they were.
            value.replace(QLatin1Char('"'), QLatin1String("&quot;"));
            value.replace(QLatin1Char('<'), QLatin1String("&lt;"));
            out += QLatin1String("=\"") + value + QLatin1Char('"');
        }
    }
    return out + QLatin1Char('>');
}

// Removes the elements named tag with their contents; an unclosed one takes the rest with it.
QString VymazTagy(QLatin1String tag, const QString &text)
{
    // Only a tag holding "<" + tag (lower-cased as below) starts a removal: without one the text
    // stays as it is.
    if (!ContainsTagStart(text, tag, false, true))
        return text;
    QString out;
    out.reserve(text.size());
    // A flag rather than a depth: the first closing tag ends the removal even when the element was
    // opened twice. A second closing tag is then copied out, and PurifyHTML's tag pass drops it.
    bool deleting = false;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype f = text.indexOf(QLatin1Char('<'), pos);
        if (f < 0)
            break;
        const qsizetype g = text.indexOf(QLatin1Char('>'), f);
        if (g < 0)
            break;
        const QStringView before = QStringView(text).mid(pos, f - pos);
        const QString found = text.mid(f, g - f + 1);
        pos = g + 1;
        const QString low = Lower(found);
        if (!deleting && PlatnyTag(low, tag, true)) {
            out += before;
            // The text before the opening tag is still wanted, while the tag itself is not copied.
            deleting = true;
        } else if (deleting && PlatnyTag(low, tag, false, false, true)) {
            // Here the ">" must follow the name directly. The text before the closing tag is the
            // element's content and is left out together with it.
            deleting = false;
        } else if (!deleting) {
            out += before;
            out += found;
        }
    }
    // Adds the text after the last complete tag, including an unmatched "<", since pos moves on
    // only past complete tags.
    if (!deleting)
        out += QStringView(text).mid(pos);
    return out;
}

} // namespace

// An allow list tested on the text as written. Relative addresses, an empty one, and a scheme
// spelled with entities or led by a space all fail.
bool ZpIsSafeLinkTarget(const QString &Url)
{
    return StartsWithCI(Url, QLatin1String("http://")) || StartsWithCI(Url, QLatin1String("https://")) ||
           StartsWithCI(Url, QLatin1String("mailto:"));
}

QString PurifyHTML(const QString &Text, TZpHtmlType HTMLType)
{
    QString s = Text;
    // Each pass works on the result of the one before it.
    for (const char *e : {"script", "noscript", "xml", "style"})
        s = VymazTagy(QLatin1String(e), s);
    // At the other levels the tags of these elements are dropped in the pass below, but the text
    // inside them stays.
    if (HTMLType == htmlTypeAll)
        for (const char *e : {"iframe", "object", "applet", "template", "svg", "math"})
            s = VymazTagy(QLatin1String(e), s);

    QString out;
    out.reserve(s.size());
    // Set while a plain <strong> has been written as <b>, so that its closing tag is changed to
    // match. <strong>x</strong> gives <b>x</b>, while <strong class="xpos">x</strong> leaves the
    // flag unset and keeps its own closing tag.
    bool strongOpen = false;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype f = s.indexOf(QLatin1Char('<'), pos);
        if (f < 0)
            break;
        const qsizetype g = s.indexOf(QLatin1Char('>'), f);
        if (g < 0)
            break;
        const QStringView before = QStringView(s).mid(pos, f - pos);
        const QString tag = s.mid(f, g - f + 1);
        pos = g + 1;
        out += before;
        if (HTMLType == htmlTypeAll) {
            out += CanonicalTag(tag);
            continue;
        }
        const QString v = VratPlatnyTag(tag, HTMLType);
        if (strongOpen && v == QLatin1String("</strong>")) {
            out += QLatin1String("</b>");
            strongOpen = false;
        } else if (v == QLatin1String("<strong>")) {
            out += QLatin1String("<b>");
            strongOpen = true;
        } else {
            out += v;
        }
    }
    // From an unmatched "<" on the rest is plain text.
    for (qsizetype i = pos; i < s.size(); ++i) {
        // "a < b" with no ">" after it becomes "a &lt; b". Other characters are copied as they
        // are, so entities in the text are not escaped a second time.
        if (s[i] == QLatin1Char('<'))
            out += QLatin1String("&lt;");
        else
            out += s[i];
    }
    return out;
}
