/*
 * Builds markup by escaping plain text first and wrapping it afterwards, converts between text and
 * markup by whole-string replacements whose order matters, and edits tag pairs around a memo's
 * selection. Tag searches run on upper-cased copies of the same length, so a position found there
 * is valid in the source text. HasTagsInRange answers whether a caret stands inside a pair, and
 * ExchangeTags deletes or replaces the pair. Memo edits work on a copy of the text, then write
 * text, SelStart and SelLength in that order, because setting the start drops the length.
 */
#include "package/richtext/uHTML.h"

#include <algorithm>
#include <deque>
#include <vector>

namespace
{

const QString cBr = QStringLiteral("<br>");
constexpr char16_t char_no_break_space = 0x02D9; // the authors' marker for a no-break space in plain text

// A single pass over the source, so the "&" of an inserted entity is not escaped again. Text that
// already holds an entity is taken literally: "&lt;" becomes "&amp;lt;".
QString EscapeText(const QString &Text)
{
    QString r;
    r.reserve(Text.size() + Text.size() / 8);
    for (QChar c : Text) {
        switch (c.unicode()) {
        case '&': r += QLatin1String("&amp;"); break;
        case '<': r += QLatin1String("&lt;"); break;
        case '>': r += QLatin1String("&gt;"); break;
        default: r += c;
        }
    }
    return r;
}

// The quote is replaced after EscapeText; the other way round the "&" of "&quot;" would be escaped
// too.
QString EscapeAttribute(const QString &Value)
{
    QString r = EscapeText(Value);
    r.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return r;
}

// Inner goes in as it stands, so the caller must have escaped it.
QString Wrap(const char *Open, const QString &Inner, const char *Close)
{
    return QLatin1String(Open) + Inner + QLatin1String(Close);
}

QString ColorWrap(const QString &Inner, const QString &Color)
{
    // The colour stands unquoted in the tag: only letters and digits may reach it.
    QString c;
    // isLetterOrNumber also accepts letters outside ASCII, hence the second test. "#FF0000" comes
    // through as "FF0000".
    for (QChar ch : Color)
        if (ch.isLetterOrNumber() && ch.unicode() < 128)
            c += ch;
    return QLatin1String("<font color=#") + c + QLatin1String(">") + Inner + QLatin1String("</font>");
}

// Upper case one code unit at a time, so positions stay comparable with the original.
QString Up(const QString &s)
{
    QString r(s.size(), Qt::Uninitialized);
    // QString::toUpper may lengthen the text ("ß" becomes "SS") and shift the positions behind it;
    // the per-unit mapping cannot.
    for (qsizetype i = 0; i < s.size(); ++i)
        r[i] = QChar(QChar::toUpper(s[i].unicode()));
    return r;
}

// occ[p] (0-based p) is true where Sub occurs in S in full; both upper-cased already.
std::vector<bool> Occurrences(const QString &S, const QString &Sub)
{
    std::vector<bool> occ(size_t(S.size()) + 1, false);
    // An empty Sub marks nothing, which agrees with IPos.
    const qsizetype m = Sub.size();
    if (m == 0 || m > S.size())
        return occ;
    // Knuth-Morris-Pratt: fail[i] is the length of the longest proper prefix of Sub that also ends
    // at i, so the search never steps back in S and stays linear.
    std::vector<qsizetype> fail(size_t(m), 0);
    for (qsizetype i = 1, k = 0; i < m; ++i) {
        while (k > 0 && Sub[i] != Sub[k])
            k = fail[size_t(k - 1)];
        if (Sub[i] == Sub[k])
            ++k;
        fail[size_t(i)] = k;
    }
    for (qsizetype i = 0, k = 0; i < S.size(); ++i) {
        while (k > 0 && S[i] != Sub[k])
            k = fail[size_t(k - 1)];
        if (S[i] == Sub[k])
            ++k;
        if (k == m) {
            occ[size_t(i - m + 1)] = true;
            // Falling back instead of starting from 0 keeps overlapping matches: "ABA" in "ABABA"
            // is marked at 0 and 2.
            k = fail[size_t(k - 1)];
        }
    }
    return occ;
}

// The backward scan over the first P characters: the first K (P down to 1, 1-based) where the
// first start tag from K on is present and no end tag comes before it; 0 when none. One pass.
int BackwardStop(const QString &TUp, int P, const QString &StartUp, const QString &EndUp)
{
    P = std::clamp(P, 0, int(TUp.size()));
    // Cutting at the caret hides a tag that the caret splits.
    const QString b = TUp.left(P);
    const std::vector<bool> os = Occurrences(b, StartUp), oe = Occurrences(b, EndUp);
    int nextS = 0, nextE = 0;
    // In "<b>x" with P 4 the scan meets the start tag at k = 1 and returns 1. In "<b>x</b>" with P
    // 8 it meets the end tag at 5 first, the test fails at k = 1, and the result is 0.
    for (int k = P; k >= 1; --k) {
        if (os[size_t(k - 1)])
            nextS = k;
        if (oe[size_t(k - 1)])
            nextE = k;
        if (nextS != 0 && (nextE == 0 || nextS > nextE))
            return k;
    }
    return 0;
}

// Whether HasTags holds with the caret at any K in [Lo, Hi], all in one pass over the text.
// The backward scan at K stops somewhere exactly when, among the tags lying wholly before K,
// the last start tag follows the last end tag, or some end tag not sharing its position with a
// start tag lies before the last start tag.
bool HasTagsInRange(const QString &Text, int Lo, int Hi, const QString &StartTag, const QString &EndTag)
{
    const int n = int(Text.size());
    Lo = std::max(Lo, 0);
    Hi = std::min(Hi, n);
    if (Hi < Lo)
        return false;
    const QString t = Up(Text), su = Up(StartTag), eu = Up(EndTag);
    const std::vector<bool> os = Occurrences(t, su), oe = Occurrences(t, eu);
    const int ls = int(su.size()), le = int(eu.size());
    // First start and end tag at or after each 0-based index.
    std::vector<int> nextS(size_t(n) + 1, -1), nextE(size_t(n) + 1, -1);
    // Filled from the right, each slot taking over its neighbour's answer; slot n stays -1, so a
    // caret at the very end finds no tag after it.
    for (int i = n - 1; i >= 0; --i) {
        nextS[size_t(i)] = os[size_t(i)] ? i : nextS[size_t(i + 1)];
        nextE[size_t(i)] = oe[size_t(i)] ? i : nextE[size_t(i + 1)];
    }
    // A StartTag with its own ">" is complete once matched. A prefix such as "<a " counts only
    // after some ">" has been passed before the caret.
    const bool startHasGt = StartTag.contains(QLatin1Char('>'));
    std::vector<bool> inS(size_t(n) + 1, false);
    std::deque<int> ends; // end tags before K whose position holds no start tag, lazily pruned
    int maxS = -1, maxE = -1;
    bool gtSeen = false;
    // Starts at 0 and not at Lo, because tags before Lo also decide the answer for the carets in
    // the range.
    for (int K = 0; K <= Hi; ++K) {
        if (K > 0) {
            // Tags ending at character K (0-based K - 1) join the text before the caret.
            if (Text[K - 1] == QLatin1Char('>'))
                gtSeen = true;
            // A tag counts once the caret has passed its last character: "<b>" at index 0 counts
            // from K = 3.
            const int s = K - ls;
            if (ls > 0 && s >= 0 && os[size_t(s)]) {
                inS[size_t(s)] = true;
                maxS = s;
            }
            const int e = K - le;
            if (le > 0 && e >= 0 && oe[size_t(e)]) {
                maxE = e;
                ends.push_back(e);
            }
        }
        if (K < Lo)
            continue;
        // Start and end tags may differ in length, so a start tag can be marked after an end tag
        // at the same position was queued. Looking at the front is enough: positions are queued in
        // rising order and the test below needs just the smallest.
        while (!ends.empty() && inS[size_t(ends.front())])
            ends.pop_front();
        const bool backward = maxS >= 0 && (maxS > maxE || (!ends.empty() && ends.front() < maxS)) &&
                              (startHasGt || gtSeen);
        if (!backward)
            continue;
        // The forward half: from the caret on, an end tag must come before any start tag. For
        // "<b>xy</b>" and K = 4, maxS is 0, st is -1 and et is 5, so the caret is inside.
        const int st = nextS[size_t(K)], et = nextE[size_t(K)];
        if (et >= 0 && (st < 0 || et < st))
            return true;
    }
    return false;
}

// Replaces Count characters at the 0-based Index and keeps a caret on the same text.
void Edit(QString &T, int Index, int Count, const QString &Insert, int &Caret)
{
    T.replace(Index, Count, Insert);
    // An edit wholly before the caret shifts it by the change in length, a caret inside the
    // replaced part lands behind the insertion, and an edit at or after the caret leaves it alone.
    if (Index + Count <= Caret)
        Caret += int(Insert.size()) - Count;
    else if (Index < Caret)
        Caret = Index + int(Insert.size());
}

// A null NewStart or NewEnd deletes the tag. For "<b>x</b>" with the caret at 4, K is 1; the first
// edit leaves "x</b>" and caret 1, the second leaves "x".
void ExchangeTags(THTMLTagMemo &Memo, const QString &StartTag, const QString &EndTag, const QString *NewStart,
                  const QString *NewEnd)
{
    const int P = Memo.SelStart(), L = Memo.SelLength();
    QString t = Memo.Text();
    const int K = BackwardStop(Up(t), P, Up(StartTag), Up(EndTag));
    // Without a match the memo is not written at all, so its text and selection stay untouched.
    if (K == 0)
        return;
    int caret = P;
    int count = int(StartTag.size());
    if (!StartTag.contains(QLatin1Char('>'))) {
        // A tag prefix such as "<a ": the attributes up to the closing ">" go with it.
        const qsizetype g = t.indexOf(QLatin1Char('>'), K - 1 + count);
        // Both ends are included: in "<a href="x">" at K = 1 the ">" has index 11, so count is 12.
        // Without a closing ">" just the prefix is replaced.
        if (g >= 0)
            count = int(g) - (K - 1) + 1;
    }
    Edit(t, K - 1, count, NewStart ? *NewStart : QString(), caret);
    // Searched in the text as already edited. j counts from K with 1 for K itself, so the 0-based
    // index is (K - 1) + (j - 1).
    const int j = PosFrom(K, EndTag, t);
    if (j > 0)
        Edit(t, K + j - 2, int(EndTag.size()), NewEnd ? *NewEnd : QString(), caret);
    Memo.SetText(t);
    Memo.SetSelStart(std::max(caret, 0));
    Memo.SetSelLength(L);
}

} // namespace

QString htm_title(const QString &Text) { return Wrap("<font size=+2>", EscapeText(Text), "</font>"); }
QString htm_b(const QString &Text) { return Wrap("<b>", EscapeText(Text), "</b>"); }
QString htm_u(const QString &Text) { return Wrap("<u>", EscapeText(Text), "</u>"); }
QString htm_i(const QString &Text) { return Wrap("<i>", EscapeText(Text), "</i>"); }
QString html_strike(const QString &Text) { return Wrap("<strike>", EscapeText(Text), "</strike>"); }
QString htm_br(const QString &Text) { return EscapeText(Text) + cBr; }
QString htm_red(const QString &Text) { return htm_color(Text, QStringLiteral("FF0000")); }
QString htm_blue(const QString &Text) { return htm_color(Text, QStringLiteral("0000FF")); }
QString htm_green(const QString &Text) { return htm_color(Text, QStringLiteral("00FF00")); }
QString htm_darkgreen(const QString &Text) { return htm_color(Text, QStringLiteral("00AA00")); }
QString htm_color(const QString &Text, const QString &Color) { return ColorWrap(EscapeText(Text), Color); }

// The link stands between quotes and needs them encoded; the visible text does not.
QString htm_a(const QString &Link, const QString &Text)
{
    return QLatin1String("<a href=\"") + EscapeAttribute(Link) + QLatin1String("\">") + EscapeText(Text) +
           QLatin1String("</a>");
}

QString htm_ico(int IcoIndex) { return QLatin1String("<ico src=\"idx:") + QString::number(IcoIndex) + QLatin1String("\">"); }

// Escaping happens once, before any wrapper, and later wrappers enclose earlier ones: bold and red
// give the font tag around the b tag. If several colours are set, red ends up nearest the text and
// green outermost.
QString htm_format(const QString &Text, TSetHTMLTag Format)
{
    QString r = EscapeText(Text);
    if (Format.Contains(html_bold))
        r = Wrap("<b>", r, "</b>");
    if (Format.Contains(html_underline))
        r = Wrap("<u>", r, "</u>");
    if (Format.Contains(html_italica))
        r = Wrap("<i>", r, "</i>");
    if (Format.Contains(html_br))
        r += cBr;
    if (Format.Contains(html_red))
        r = ColorWrap(r, QStringLiteral("FF0000"));
    if (Format.Contains(html_blue))
        r = ColorWrap(r, QStringLiteral("0000FF"));
    if (Format.Contains(html_green))
        r = ColorWrap(r, QStringLiteral("00FF00"));
    return r;
}

QString Text2HTML(const QString &Text, bool EncodeURL)
{
    QString s = Text;
    // "&" must go first, or the entities made by the next lines would be escaped again. All
    // escaping precedes the link step, so the anchors' own markup survives.
    s.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    s.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    s.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    s.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    s.replace(QLatin1Char('\''), QLatin1String("&apos;"));

    if (EncodeURL) {
        // Word is already escaped and can stand in the href as well as in the visible text. The
        // scheme tests come before the "@" test, so an address with a scheme and an "@" is not
        // turned into a mailto link. An empty word, as between two spaces, comes back empty.
        auto ReplaceText = [](const QString &Word) -> QString {
            const QString up = Up(Word);
            auto link = [&](const QString &Href) {
                return QLatin1String("<a href=\"") + Href + QLatin1String("\">") + Word + QLatin1String("</a>");
            };
            if (up.startsWith(QLatin1String("ZEPHRO://")) || up.startsWith(QLatin1String("HTTP://")) ||
                up.startsWith(QLatin1String("HTTPS://")))
                return link(Word);
            if (up.startsWith(QLatin1String("WWW.")))
                return link(QLatin1String("http://") + Word);
            if (Word.contains(QLatin1Char('@')))
                return link(QLatin1String("mailto:") + Word);
            return Word;
        };
        QString r, word;
        r.reserve(s.size() * 2);
        for (QChar c : s) {
            const char16_t u = c.unicode();
            // Line feed, carriage return, space and the no-break marker end a word and are copied
            // through. The marker must still be a single character here, which is why it is
            // converted after this loop.
            if (u == 10 || u == 13 || u == 32 || u == char_no_break_space) {
                r += ReplaceText(word);
                r += c;
                word.clear();
            } else {
                word += c;
            }
        }
        // The last word has no separator behind it.
        r += ReplaceText(word);
        s = r;
    }

    s.replace(QChar(char_no_break_space), QLatin1String("&nbsp;"));
    // The pair goes before the single characters, or one CR LF would give two breaks.
    s.replace(QLatin1String("\r\n"), cBr);
    s.replace(QLatin1Char('\r'), cBr);
    s.replace(QLatin1Char('\n'), cBr);
    // Done last, since line ends added earlier would themselves be turned into breaks. "a", CR LF,
    // "b" ends as "a<br>", CR LF, "b".
    s.replace(cBr, QLatin1String("<br>\r\n"));
    return s;
}

// No parsing of attributes or quotes: a ">" outside a tag is dropped as well, and an unclosed "<"
// swallows the rest of the text.
QString RemoveTags(const QString &sHTML)
{
    QString r;
    r.reserve(sHTML.size());
    bool inTag = false;
    for (QChar c : sHTML) {
        if (c == QLatin1Char('<'))
            inTag = true;
        else if (c == QLatin1Char('>'))
            inTag = false;
        else if (!inTag)
            r += c;
    }
    return r;
}

QString HTML2Text(const QString &Text)
{
    QString s = Text;
    // Breaks must be converted before RemoveTags, which would drop them with the other tags.
    s.replace(QLatin1String("<br>"), QLatin1String("\r\n"));
    s.replace(QLatin1String("<BR>"), QLatin1String("\r\n"));
    s = RemoveTags(s);
    // Entities are decoded after the tags are gone, so a decoded "<" is not taken for the start of
    // a tag.
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    s.replace(QLatin1String("&quot;"), QLatin1String("\""));
    s.replace(QLatin1String("&apos;"), QLatin1String("'"));
    // Follows the four replacements above, so "&amp;lt;" ends as "&lt;" and not as "<".
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    s.replace(QLatin1String("&nbsp;"), QString(QChar(0x00A0)));
    return s;
}

int IPos(const QString &Sub, const QString &S)
{
    if (Sub.isEmpty())
        return 0;
    // indexOf gives -1 when nothing is found, which the added 1 turns into 0.
    return int(Up(S).indexOf(Up(Sub))) + 1;
}

// The result counts from K, not from the start of S: K = 3, "b" in "aabb" gives 1. A K below 1
// searches the whole string, and one past the end finds nothing.
int PosFrom(int K, const QString &Sub, const QString &S)
{
    if (K < 1)
        return IPos(Sub, S);
    return IPos(Sub, S.mid(K - 1));
}

TStringTagMemo::TStringTagMemo(QString Text, int SelStart, int SelLength) : FText(std::move(Text))
{
    // Start before length, as SetSelStart sets the length to 0 and SetSelLength clamps against the
    // start.
    SetSelStart(SelStart);
    SetSelLength(SelLength);
}

void TStringTagMemo::SetText(const QString &Value)
{
    FText = Value;
    // Keeps the selection inside the new text. The start is cut first because the room left for
    // the length depends on it.
    FSelStart = std::min(FSelStart, int(FText.size()));
    FSelLength = std::min(FSelLength, int(FText.size()) - FSelStart);
}

void TStringTagMemo::SetSelStart(int Value)
{
    FSelStart = std::clamp(Value, 0, int(FText.size()));
    FSelLength = 0;
}

void TStringTagMemo::SetSelLength(int Value) { FSelLength = std::clamp(Value, 0, int(FText.size()) - FSelStart); }

void TStringTagMemo::SetSelText(const QString &Value)
{
    FText.replace(FSelStart, FSelLength, Value);
    // The caret ends behind the inserted text with nothing selected.
    FSelStart += int(Value.size());
    FSelLength = 0;
}

bool HasTags(const THTMLTagMemo &Memo, const QString &StartTag, const QString &EndTag)
{
    const int P = Memo.SelStart();
    // A range of one caret position; the selection's length plays no part.
    return HasTagsInRange(Memo.Text(), P, P, StartTag, EndTag);
}

void InsertTags(THTMLTagMemo &Memo, const QString &StartTag) { Memo.SetSelText(StartTag); }

void InsertTags(THTMLTagMemo &Memo, const QString &StartTag, const QString &EndTag)
{
    const int P = Memo.SelStart(), L = Memo.SelLength();
    QString t = Memo.Text();
    t.insert(P, StartTag);
    // The first insertion has moved the selection by StartTag's length. "abc" with P 1 and L 1
    // becomes "a<b>b</b>c", the end tag going in at 1 + 3 + 1 = 5, and "b" stays selected.
    t.insert(P + StartTag.size() + L, EndTag);
    Memo.SetText(t);
    Memo.SetSelStart(P + int(StartTag.size()));
    Memo.SetSelLength(L);
}

void RemoveTags(THTMLTagMemo &Memo, const QString &StartTag, const QString &EndTag)
{
    ExchangeTags(Memo, StartTag, EndTag, nullptr, nullptr);
}

void ReplaceTags(THTMLTagMemo &Memo, const QString &OldStartTag, const QString &OldEndTag, const QString &NewStartTag,
                 const QString &NewEndTag)
{
    ExchangeTags(Memo, OldStartTag, OldEndTag, &NewStartTag, &NewEndTag);
}

void RemoveTags(THTMLTagMemo &Memo, const QString &OutStartTag, const QString &OutEndTag, const QString &InStartTag,
                const QString &InEndTag)
{
    // The inner pair goes first; the outer pair is removed only when the later check finds no
    // inner pair left in the range it looks at.
    RemoveTags(Memo, InStartTag, InEndTag);
    if (!HasTags(Memo, OutStartTag, OutEndTag))
        return;
    // Read after the inner removal, which may have changed both text and caret.
    const int P = Memo.SelStart(), L = Memo.SelLength();
    const QString t = Memo.Text();
    const int l = PosFrom(P, OutStartTag, t); // relative to P, compared with absolute positions below
    const int m = PosFrom(P, OutEndTag, t);
    const int K = P + m - 1;
    const bool innerLeft = HasTagsInRange(t, l, K, InStartTag, InEndTag);
    Memo.SetSelStart(P);
    Memo.SetSelLength(L);
    if (!innerLeft)
        RemoveTags(Memo, OutStartTag, OutEndTag);
}
