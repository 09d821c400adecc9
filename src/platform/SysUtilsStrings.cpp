// The string and file-name routines of the system unit: trimming, case, comparison, quoting,
// positions and copies, and the parts of a file name.
#include "platform/SysUtils.h"

namespace {

// What Trim and its kin take off the ends: spaces and the control characters.
bool IsTrimmedChar(QChar c)
{
    // A space is 32, so tabs, line ends and zero characters count too, while the no-break space
    // (160) stays.
    return c.unicode() <= u' ';
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Strings

QString Trim(const QString &s)
{
    int i = 0, n = int(s.size());
    while (i < n && IsTrimmedChar(s[i]))
        ++i;
    // Stopping at i keeps the count from going negative: for three spaces i ends at 3, n stays 3
    // and the result is empty.
    while (n > i && IsTrimmedChar(s[n - 1]))
        --n;
    return s.mid(i, n - i);
}

QString TrimLeft(const QString &s)
{
    int i = 0;
    while (i < s.size() && IsTrimmedChar(s[i]))
        ++i;
    return s.mid(i);
}

QString TrimRight(const QString &s)
{
    int n = int(s.size());
    while (n > 0 && IsTrimmedChar(s[n - 1]))
        --n;
    return s.left(n);
}

QByteArray Trim(const QByteArray &s)
{
    int i = 0, n = int(s.size());
    // Plain char may be signed; without the cast, bytes from 128 up, such as those of accented
    // UTF-8 letters, would be negative and get trimmed.
    while (i < n && static_cast<unsigned char>(s[i]) <= ' ')
        ++i;
    while (n > i && static_cast<unsigned char>(s[n - 1]) <= ' ')
        --n;
    return s.mid(i, n - i);
}

QString UpperCase(const QString &s)
{
    QString r = s;
    // Only a to z change, by 32 ('a' 97 becomes 'A' 65). Accented letters stay as they are;
    // AnsiUpperCase handles those.
    for (QChar &c : r)
        if (c >= u'a' && c <= u'z')
            c = QChar(char16_t(c.unicode() - 32));
    return r;
}

QString LowerCase(const QString &s)
{
    QString r = s;
    for (QChar &c : r)
        if (c >= u'A' && c <= u'Z')
            c = QChar(char16_t(c.unicode() + 32));
    return r;
}

QString AnsiUpperCase(const QString &s)
{
    // Follows Unicode rather than ASCII, so the length can change: "ß" becomes "SS".
    return s.toUpper();
}

QString AnsiLowerCase(const QString &s)
{
    return s.toLower();
}

int CompareStr(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseSensitive);
}

int CompareText(const QString &a, const QString &b)
{
    // Only ASCII case is ignored, so "č" and "Č" differ here but match in AnsiCompareText.
    return QString::compare(UpperCase(a), UpperCase(b), Qt::CaseSensitive);
}

bool SameStr(const QString &a, const QString &b)
{
    return a == b;
}

bool SameText(const QString &a, const QString &b)
{
    // UpperCase keeps the length, so strings of different sizes cannot match and the two copies
    // are spared.
    return a.size() == b.size() && CompareText(a, b) == 0;
}

int AnsiCompareText(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive);
}

int AnsiCompareStr(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseSensitive);
}

bool AnsiSameText(const QString &a, const QString &b)
{
    return AnsiCompareText(a, b) == 0;
}

bool AnsiSameStr(const QString &a, const QString &b)
{
    return a == b;
}

QString AnsiQuotedStr(const QString &s, QChar quote)
{
    QString r;
    r.reserve(s.size() + 2);
    r += quote;
    for (QChar c : s) {
        r += c;
        // A quote inside the text is doubled so that AnsiDequotedStr can tell it from the closing
        // one: it's becomes 'it''s'.
        if (c == quote)
            r += quote;
    }
    r += quote;
    return r;
}

QString QuotedStr(const QString &s)
{
    return AnsiQuotedStr(s, u'\'');
}

// Undoes AnsiQuotedStr. Text without an opening or a closing quote comes back unchanged, and what
// follows the closing quote is dropped: 'ab'cd gives ab.
QString AnsiDequotedStr(const QString &s, QChar quote)
{
    if (s.isEmpty() || s[0] != quote)
        return s;
    QString r;
    const int n = int(s.size());
    int i = 1;
    bool closed = false;
    while (i < n) {
        if (s[i] == quote) {
            // Two quotes in a row stand for one in the text; a single one ends it.
            if (i + 1 < n && s[i + 1] == quote) {
                r += quote;
                i += 2;
                continue;
            }
            closed = true;
            break;
        }
        r += s[i++];
    }
    if (!closed)
        return s;
    // An empty result counts only if s also ends with the quote: '' gives an empty string, but ''x
    // comes back whole.
    if (r.isEmpty() && !s.endsWith(quote))
        return s;
    return r;
}

QString StringOfChar(QChar ch, int count)
{
    return count > 0 ? QString(count, ch) : QString();
}

QString StringReplace(const QString &s, const QString &oldPattern, const QString &newPattern, TReplaceFlags flags)
{
    // An empty pattern would match without moving from forward, and replacing all would never end.
    if (oldPattern.isEmpty())
        return s;
    const bool all = flags.Contains(rfReplaceAll);
    const Qt::CaseSensitivity cs = flags.Contains(rfIgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QString r;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = s.indexOf(oldPattern, from, cs);
        if (at < 0)
            break;
        r += QStringView(s).mid(from, at - from);
        r += newPattern;
        // The search goes on after the match in s, never in the new text, so a replacement that
        // contains the pattern is not replaced again. "aaa" with "aa" to "a" gives "aa".
        from = at + oldPattern.size();
        if (!all)
            break;
    }
    r += QStringView(s).mid(from);
    return r;
}

int Pos(const QString &substr, const QString &s, int offset)
{
    if (substr.isEmpty() || offset < 1 || offset > s.size())
        return 0;
    // Positions count from 1, so the -1 of a failed search becomes 0, the same answer as for a bad
    // offset.
    return int(s.indexOf(substr, offset - 1, Qt::CaseSensitive)) + 1;
}

int Pos(const QByteArray &substr, const QByteArray &s, int offset)
{
    if (substr.isEmpty() || offset < 1 || offset > s.size())
        return 0;
    return int(s.indexOf(substr, offset - 1)) + 1;
}

QString Copy(const QString &s, int index, int count)
{
    // An index below 1 is raised without shortening count: Copy("abc", -1, 2) gives "ab". A count
    // past the end is cut by mid: Copy("abcd", 3, 10) gives "cd".
    if (index < 1)
        index = 1;
    if (count <= 0 || index > s.size())
        return QString();
    return s.mid(index - 1, count);
}

QByteArray Copy(const QByteArray &s, int index, int count)
{
    if (index < 1)
        index = 1;
    if (count <= 0 || index > s.size())
        return QByteArray();
    return s.mid(index - 1, count);
}

// Gives the position counted from 1, which is also the number of characters up to and including
// the delimiter; the file-name routines pass it straight to mid and left. 0 means none was found.
int LastDelimiter(const QString &delimiters, const QString &s)
{
    for (int i = int(s.size()) - 1; i >= 0; --i)
        if (delimiters.contains(s[i]))
            return i + 1;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// File names

QString IncludeTrailingPathDelimiter(const QString &path)
{
    if (path.endsWith(QChar(PathDelim)))
        return path;
    return path + QChar(PathDelim);
}

QString ExcludeTrailingPathDelimiter(const QString &path)
{
    if (path.endsWith(QChar(PathDelim)))
        return path.left(path.size() - 1);
    return path;
}

QString ExtractFileName(const QString &fileName)
{
    // With '/' as the delimiter, "a/b.c" gives 2 and so "b.c". Without a delimiter the 0 keeps the
    // whole name. ExtractFilePath returns the other part, "a/", so the two joined give fileName
    // again.
    return fileName.mid(LastDelimiter(QString(QChar(PathDelim)), fileName));
}

QString ExtractFilePath(const QString &fileName)
{
    return fileName.left(LastDelimiter(QString(QChar(PathDelim)), fileName));
}

QString ExtractFileDir(const QString &fileName)
{
    const int i = LastDelimiter(QString(QChar(PathDelim)), fileName);
    if (i == 0)
        return QString();
    if (i == 1)
        return fileName.left(1); // the root keeps its delimiter
    return fileName.left(i - 1);
}

QString ExtractFileExt(const QString &fileName)
{
    // The path delimiter is searched for as well, so that a dot in a folder name is not taken for
    // an extension: in "a.b/c" the slash is found last and the result is empty. The extension
    // includes its dot, and only the last one counts: "x.tar.gz" gives ".gz".
    const int i = LastDelimiter(QStringLiteral(".") + QChar(PathDelim), fileName);
    if (i > 0 && fileName[i - 1] == u'.')
        return fileName.mid(i - 1);
    return QString();
}

QString ChangeFileExt(const QString &fileName, const QString &extension)
{
    const int i = LastDelimiter(QStringLiteral(".") + QChar(PathDelim), fileName);
    // The old dot goes with the old extension, so the new one must bring its own: "a.txt" with
    // ".bak" gives "a.bak". An empty extension just removes the old one.
    if (i > 0 && fileName[i - 1] == u'.')
        return fileName.left(i - 1) + extension;
    return fileName + extension;
}
