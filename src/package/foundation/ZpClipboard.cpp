/*
 * Reads and writes the system clipboard as text, HTML and tables. A reader asks the clipboard
 * afresh at each call. A writer only collects pairs of format and bytes through its Set methods;
 * its destructor places them all at once, so nothing reaches the clipboard before the writer goes
 * out of scope. Access requires a QGuiApplication and its thread, and raises EZpClipboard
 * otherwise. The free functions wrap one such object for a single operation or build quoted table
 * cells and lines.
 */
#include "package/foundation/ZpClipboard.h"

#include "platform/CodePage.h"
#include "platform/SysUtils.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QThread>

namespace {

QClipboard *Clipboard()
{
    // The cast gives null both without an application and with one that has no user interface.
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        throw EZpClipboard(QStringLiteral("Internal error 2014-04-11-07-41 - Není k dispozici okno."));
    // The clipboard belongs to the user-interface thread.
    if (QThread::currentThread() != app->thread())
        throw EZpClipboard(QStringLiteral("Internal error 2014-04-11-07-42 - Nelze otevřít schránku."));
    return QGuiApplication::clipboard();
}

QString UpToZero(const QString &Text)
{
    const qsizetype zero = Text.indexOf(QChar(0));
    return zero >= 0 ? Text.left(zero) : Text;
}

// Reads UTF-16 with the low byte first: 59 01 is U+0159. An odd last byte is ignored, as the
// division by 2 rounds down.
QString FromUnicodeRaw(const QByteArray &Raw)
{
    QString s(Raw.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i)
        s[i] = QChar(char16_t(uchar(Raw[2 * i]) | (uchar(Raw[2 * i + 1]) << 8)));
    return UpToZero(s);
}

} // namespace

// ---- TZpClipboardBase ----

TZpClipboardBase::TZpClipboardBase()
{
    // Called for its checks alone, so that a missing application or a wrong thread shows up at
    // creation.
    Clipboard();
}

TZpClipboardBase::~TZpClipboardBase() = default;

// ---- TZpClipboardReader ----

TZpClipboardReader::~TZpClipboardReader() = default;

bool TZpClipboardReader::HasTEXT()
{
    const QMimeData *data = Clipboard()->mimeData();
    return data && data->hasFormat(QLatin1String(ZpMimeText));
}

bool TZpClipboardReader::HasTEXTx()
{
    const QMimeData *data = Clipboard()->mimeData();
    if (!data)
        return false;
    bool seen = false;
    for (const QString &format : data->formats())
        if (format != QLatin1String(ZpMimeText) && format == QLatin1String(ZpMimeColumnsRows))
            seen = true;
    // Whether the private list is there is not reported: nothing asks for it yet.
    (void)seen;
    return false;
}

QString TZpClipboardReader::GetTEXT()
{
    const QMimeData *data = Clipboard()->mimeData();
    if (!data || !data->hasFormat(QLatin1String(ZpMimeText)))
        return QString();
    return UpToZero(data->text());
}

QString TZpClipboardReader::GetTable()
{
    const QMimeData *data = Clipboard()->mimeData();
    if (!data)
        return QString();
    QString text;
    bool found = false;
    // Of the two formats handled here, the one the clipboard lists first wins.
    for (const QString &format : data->formats()) {
        if (format == QLatin1String(ZpMimeText)) {
            text = Trim(UpToZero(data->text()));
            found = true;
        } else if (format == QLatin1String(ZpMimeColumnsRows)) {
            text = FromUnicodeRaw(data->data(format));
            found = true;
        }
        if (found)
            break;
    }
    QString result;
    result.reserve(text.size());
    for (QChar c : text)
        if (c.category() != QChar::Other_Control || c == u'\r' || c == u'\n')
            result.append(c);
    return result;
}

// ---- TZpClipboardWriter ----

TZpClipboardWriter::~TZpClipboardWriter()
{
    // Placing cannot fail once the clipboard was reachable at creation; a destructor must
    // not throw either way.
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread())
        return;
    auto *mime = new QMimeData;
    for (size_t i = 0; i < FFormats.size(); ++i) {
        const QString &format = FFormats[i];
        const bool textual = format == QLatin1String(ZpMimeText) || format == QLatin1String(ZpMimeHTML);
        // Empty data is left out except for plain text and HTML, so SetTEXT with an empty string
        // still places an empty text.
        if (FStrings[i].isEmpty() && !textual)
            continue;
        mime->setData(format, FStrings[i]);
    }
    // The clipboard takes ownership of mime, so it is not deleted here. Its former content is
    // replaced even if no format was added.
    QGuiApplication::clipboard()->setMimeData(mime);
}

// The two vectors run in parallel: entry i of one belongs to entry i of the other, so both must
// grow together.
void TZpClipboardWriter::Add(const char *Format, const QByteArray &Data)
{
    FFormats.push_back(QString::fromLatin1(Format));
    FStrings.push_back(Data);
}

// Splits each unit by hand so that the low byte comes first on every machine, as FromUnicodeRaw
// expects. The letter A gives 41 00, followed by the two-byte terminator 00 00.
QByteArray TZpClipboardWriter::Unicode2Raw(const QString &Text)
{
    QByteArray raw;
    raw.reserve((Text.size() + 1) * 2);
    for (QChar c : Text) {
        raw.append(char(c.unicode() & 0xFF));
        raw.append(char(c.unicode() >> 8));
    }
    raw.append('\0');
    raw.append('\0');
    return raw;
}

QByteArray TZpClipboardWriter::UTF82Raw(const QString &Text)
{
    QByteArray raw = Text.toUtf8();
    raw.append('\0');
    return raw;
}

QByteArray TZpClipboardWriter::Ansi2Raw(const QString &Text)
{
    QByteArray raw = ToAnsi(Text);
    raw.append('\0');
    return raw;
}

namespace {

// Each placeholder has ten digits, the width Digits10 pads to, so filling in the offsets leaves
// the header as long as it was when measured. The last digits differ so that each replacement hits
// its own field.
const char HTMLHeader[] = "Format:HTML Format\r\n"
                          "Version:1.0\r\n"
                          "StartHTML:9999999991\r\n"
                          "EndHTML:9999999992\r\n"
                          "StartFragment:9999999993\r\n"
                          "EndFragment:9999999994\r\n";

// CSSText goes into the head as it stands, so it has to bring its own style element. The text must
// end right at the StartFragment marker, because the fragment is taken to start where this head
// ends.
QString BodyHead(const QString &CSSText)
{
    return QStringLiteral("<!doctype html>\r\n"
                          "<html>\r\n"
                          "  <head>\r\n"
                          "    <meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\r\n"
                          "    <title>HTML Clipboard</title>\r\n") +
           CSSText +
           QStringLiteral("  </head>\r\n"
                          "  <body>\r\n"
                          "    <!--StartFragment-->");
}

// Must open with the line of the EndFragment marker, as the fragment is taken to end where this
// tail begins.
const QString BodyTail = QStringLiteral("    <!--EndFragment-->\r\n"
                                        "  </body>\r\n"
                                        "</html>\r\n");

QByteArray Digits10(qsizetype Value)
{
    return QByteArray::number(qint64(Value)).rightJustified(10, '0');
}

} // namespace

QString TZpClipboardWriter::HTMLClipboardBody(const QString &HTMLText, const QString &CSSText)
{
    return BodyHead(CSSText) + HTMLText + BodyTail;
}

namespace {

// The HTML document of a fragment in UTF-8: the body's head, the fragment and its tail, each
// converted once (a copied table's fragment runs to megabytes).
struct THTMLParts
{
    QByteArray Head, Fragment, Tail;
    THTMLParts(const QString &HTMLText, const QString &CSSText)
        : Head(BodyHead(CSSText).toUtf8()), Fragment(HTMLText.toUtf8()), Tail(BodyTail.toUtf8())
    {
    }
    QByteArray Joined(const QByteArray &Header) const
    {
        QByteArray Doc;
        // The extra byte is for the terminator that WithHeader appends.
        Doc.reserve(Header.size() + Head.size() + Fragment.size() + Tail.size() + 1);
        Doc += Header;
        Doc += Head;
        Doc += Fragment;
        Doc += Tail;
        return Doc;
    }
    // The clipboard's HTML Format: the header with the offsets, then the document, 0-terminated.
    QByteArray WithHeader() const
    {
        QByteArray header(HTMLHeader);
        // Offsets count UTF-8 bytes from the start of the header. The header has 125 bytes, so
        // StartHTML becomes 0000000125; a fragment of the single letter ř puts EndFragment 2 bytes
        // after StartFragment, not 1.
        const qsizetype startHTML = header.size();
        const qsizetype startFragment = startHTML + Head.size();
        const qsizetype endFragment = startFragment + Fragment.size();
        const qsizetype endHTML = endFragment + Tail.size();
        // Filled in before joining, so the same digits inside a copied fragment stay untouched.
        header.replace("9999999991", Digits10(startHTML));
        header.replace("9999999992", Digits10(endHTML));
        header.replace("9999999993", Digits10(startFragment));
        header.replace("9999999994", Digits10(endFragment));
        QByteArray doc = Joined(header);
        // The terminator lies at EndHTML, outside the range the offsets describe.
        doc.append('\0');
        return doc;
    }
};

} // namespace

QByteArray TZpClipboardWriter::FormatHTMLClipboardHeader(const QString &HTMLText, const QString &CSSText)
{
    return THTMLParts(HTMLText, CSSText).WithHeader();
}

void TZpClipboardWriter::SetTEXT(const QString &TXTStr)
{
    Add(ZpMimeText, TXTStr.toUtf8());
}

void TZpClipboardWriter::SetHTML(const QString &HTMStr)
{
    const THTMLParts Parts(HTMStr, QString());
    Add(ZpMimeHTMLFormat, Parts.WithHeader());
    Add(ZpMimeHTML, Parts.Joined(QByteArray()));
    // Plain text receives the HTML source itself, tags included.
    Add(ZpMimeText, HTMStr.toUtf8());
}

// Offers one table in six formats, so that the pasting program can pick. TSVStr goes out twice: as
// UTF-8 without a terminator for plain text, and as zero-terminated ANSI under its own format.
void TZpClipboardWriter::SetTable(const QString &ColRowStr, const QString &HTMStr, const QString &CSSStr,
                                  const QString &TSVStr, const QString &CSVStr)
{
    Add(ZpMimeColumnsRows, Unicode2Raw(ColRowStr));
    const THTMLParts Parts(HTMStr, CSSStr);
    Add(ZpMimeHTMLFormat, Parts.WithHeader());
    Add(ZpMimeHTML, Parts.Joined(QByteArray()));
    Add(ZpMimeText, TSVStr.toUtf8());
    Add(ZpMimeTSV, Ansi2Raw(TSVStr));
    Add(ZpMimeCSV, Ansi2Raw(CSVStr));
}

void TZpClipboardWriter::SetCSV(const QString &CSVStr)
{
    Add(ZpMimeText, CSVStr.toUtf8());
    Add(ZpMimeCSV, Ansi2Raw(CSVStr));
}

// ---- table cells ----

void ZpClipboardAppendQuotedCell(QString &Out, QStringView Cell)
{
    Out.reserve(Out.size() + Cell.size() + 2);
    Out.append(u'"');
    qsizetype From = 0;
    for (qsizetype i = 0; i < Cell.size(); ++i)
        if (Cell[i] == u'"') {
            // Each piece ends with the quote just found and the next begins with the same one: a"b
            // is appended as a" and then "b, which gives a""b between the outer quotes.
            Out.append(Cell.mid(From, i + 1 - From));
            From = i; // the quote again: doubled
        }
    Out.append(Cell.mid(From));
    Out.append(u'"');
}

QString ZpClipboardQuotedCell(const QString &Cell)
{
    QString quoted;
    ZpClipboardAppendQuotedCell(quoted, Cell);
    return quoted;
}

QString ZpClipboardTSVCell(const QString &Cell)
{
    return ZpClipboardTSVCellNeedsQuotes(Cell) ? ZpClipboardQuotedCell(Cell) : Cell;
}

QString ZpClipboardCSVCell(const QString &Cell)
{
    return ZpClipboardCSVCellNeedsQuotes(Cell) ? ZpClipboardQuotedCell(Cell) : Cell;
}

QString ZpClipboardTSVLine(const QStringList &Cells)
{
    QStringList quoted;
    for (const QString &c : Cells)
        quoted.append(ZpClipboardTSVCell(c));
    return quoted.join(u'\t') + QStringLiteral("\r\n");
}

QString ZpClipboardCSVLine(const QStringList &Cells)
{
    QStringList quoted;
    for (const QString &c : Cells)
        quoted.append(ZpClipboardCSVCell(c));
    // Fields are parted by a semicolon, not a comma: cells a and b give a;b and the line end.
    return quoted.join(u';') + QStringLiteral("\r\n");
}

// ---- one-call helpers ----

bool ZpClipboardHasTEXT()
{
    return TZpClipboardReader().HasTEXT();
}

bool ZpClipboardHasTEXTx()
{
    return TZpClipboardReader().HasTEXTx();
}

QString ZpClipboardGetTEXT()
{
    return TZpClipboardReader().GetTEXT();
}

QString ZpClipboardGetTable()
{
    return TZpClipboardReader().GetTable();
}

void ZpClipboardSetTEXT(const QString &TEXTStr)
{
    // The text is placed when writer is destroyed at the end of this function.
    TZpClipboardWriter writer;
    writer.SetTEXT(TEXTStr);
}

void ZpClipboardSetHTML(const QString &HTMLStr)
{
    TZpClipboardWriter writer;
    writer.SetHTML(HTMLStr);
}
