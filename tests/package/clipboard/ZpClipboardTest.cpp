// The package's clipboard formats against Qt's clipboard (offscreen platform).
#include "package/foundation/ZpClipboard.h"

#include "platform/CodePage.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <gtest/gtest.h>

namespace {

// Qt owns the returned object and may drop it when the clipboard's content changes, so the tests
// fetch it anew for each check instead of keeping the pointer.
const QMimeData *Placed()
{
    return QGuiApplication::clipboard()->mimeData();
}

// Gives the raw bytes of one format, terminators included. QMimeData returns an empty array for a
// format that is not there, so a missing format shows up as a failed comparison.
QByteArray Placed(const char *Format)
{
    return Placed()->data(QString::fromLatin1(Format));
}

// The clipboard is shared by the whole process. Clearing it before and after each test keeps one
// test's content out of the next; TextRoundTripAndNoTextCases depends on starting empty.
struct Clipboard : ::testing::Test
{
    void SetUp() override { QGuiApplication::clipboard()->clear(); }
    void TearDown() override { QGuiApplication::clipboard()->clear(); }
};

} // namespace

TEST_F(Clipboard, HtmlDocumentOffsetsAndLength)
{
    // The expected numbers follow from the layout: the header lines take 20 + 13 + 22 + 20 + 26 +
    // 24 = 125 bytes, which is StartHTML. The fragment starts at 313 and has 9 bytes, so
    // EndFragment is 322. EndHTML is 366 and the closing zero byte makes the size 367.
    const QByteArray doc = TZpClipboardWriter::FormatHTMLClipboardHeader(QStringLiteral("<b>Hi</b>"), QString());
    EXPECT_EQ(doc.size(), 367);
    EXPECT_TRUE(doc.startsWith("Format:HTML Format\r\nVersion:1.0\r\nStartHTML:0000000125\r\nEndHTML:0000000366\r\n"
                               "StartFragment:0000000313\r\nEndFragment:0000000322\r\n<!doctype html>\r\n"));
    EXPECT_EQ(doc.mid(313, 9), QByteArray("<b>Hi</b>"));
    // The start marker, 4 spaces and 20 characters, ends exactly where the fragment begins: 289 +
    // 24 = 313. A line break between them would shift the offset.
    EXPECT_EQ(doc.mid(289, 24), QByteArray("    <!--StartFragment-->"));
    EXPECT_TRUE(doc.endsWith(QByteArray("</html>\r\n", 9) + '\0'));
    EXPECT_EQ(doc.at(366), '\0');
}

TEST_F(Clipboard, HtmlOffsetsCountUtf8BytesAndTheStyleText)
{
    struct Case
    {
        QString Fragment;
        QString Css;
        int StartFragment;
        int EndFragment;
    };
    // This style text is 27 bytes long and stands before the fragment, so the third case expects
    // 340 and 349 instead of 313 and 322.
    const QString css = QStringLiteral("    <style>\r\n    </style>\r\n");
    const Case cases[] = {
        {QString(), QString(), 313, 313},
        {QStringLiteral("žluťoučký"), QString(), 313, 313 + 13}, // 9 characters, 13 bytes
        {QStringLiteral("<b>Hi</b>"), css, 313 + int(css.size()), 322 + int(css.size())},
    };
    for (const Case &c : cases) {
        const QByteArray doc = TZpClipboardWriter::FormatHTMLClipboardHeader(c.Fragment, c.Css);
        // Reads the ten-digit, zero-padded number after a key. The key is passed with its colon,
        // so the search finds the header line and not the fragment marker in the body.
        auto number = [&](const char *Key) {
            const qsizetype at = doc.indexOf(Key) + qsizetype(qstrlen(Key));
            return doc.mid(at, 10).toInt();
        };
        EXPECT_EQ(number("StartHTML:"), 125);
        EXPECT_EQ(number("StartFragment:"), c.StartFragment) << c.Fragment.toStdString();
        EXPECT_EQ(number("EndFragment:"), c.EndFragment) << c.Fragment.toStdString();
        // EndHTML leaves out the terminating zero byte, hence one less than the size.
        EXPECT_EQ(number("EndHTML:"), doc.size() - 1);
        EXPECT_EQ(doc.mid(c.StartFragment, c.EndFragment - c.StartFragment), c.Fragment.toUtf8());
    }
}

TEST_F(Clipboard, EmptyTextIsStillPlaced)
{
    // Puts older text there first, so the empty string has to replace it. A setter that skipped
    // empty input would leave "old" behind.
    ZpClipboardSetTEXT(QStringLiteral("old"));
    ZpClipboardSetTEXT(QString());
    ASSERT_NE(Placed(), nullptr);
    EXPECT_TRUE(Placed()->hasFormat(QStringLiteral("text/plain")));
    EXPECT_TRUE(ZpClipboardHasTEXT());
    EXPECT_EQ(ZpClipboardGetTEXT(), QString());
}

TEST_F(Clipboard, TextRoundTripAndNoTextCases)
{
    EXPECT_FALSE(ZpClipboardHasTEXT()); // empty clipboard
    EXPECT_EQ(ZpClipboardGetTEXT(), QString());
    // The pixels are left unset because the kind of content matters here, not the picture.
    QGuiApplication::clipboard()->setImage(QImage(2, 2, QImage::Format_ARGB32));
    EXPECT_FALSE(ZpClipboardHasTEXT()); // only a picture

    ZpClipboardSetTEXT(QStringLiteral("Příliš žluťoučký kůň\r\n∑"));
    EXPECT_EQ(ZpClipboardGetTEXT(), QStringLiteral("Příliš žluťoučký kůň\r\n∑"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Příliš žluťoučký kůň\r\n∑"));
    EXPECT_FALSE(ZpClipboardHasTEXTx());
}

TEST_F(Clipboard, HtmlPlacesDocumentBodyAndSource)
{
    ZpClipboardSetHTML(QStringLiteral("<b>Hi</b>"));
    EXPECT_EQ(Placed(ZpMimeHTMLFormat).size(), 367);
    EXPECT_EQ(Placed()->html(), TZpClipboardWriter::HTMLClipboardBody(QStringLiteral("<b>Hi</b>"), QString()));
    // The plain text is the HTML source with its tags, not the rendered "Hi".
    EXPECT_EQ(ZpClipboardGetTEXT(), u"<b>Hi</b>");
}

TEST_F(Clipboard, TablePlacesEveryFormatInOrder)
{
    const QString tsv = ZpClipboardTSVLine({QStringLiteral("Jméno"), QStringLiteral("∑")});
    const QString csv = ZpClipboardCSVLine({QStringLiteral("Jméno"), QStringLiteral("∑")});
    {
        TZpClipboardWriter w;
        w.SetTable(QStringLiteral("Jméno\r\n∑"), QStringLiteral("<table></table>"), QString(), tsv, csv);
        EXPECT_EQ(w.Formats(), (std::vector<QString>{ZpMimeColumnsRows, ZpMimeHTMLFormat, ZpMimeHTML, ZpMimeText,
                                                     ZpMimeTSV, ZpMimeCSV}));
    }
    EXPECT_EQ(Placed()->formats(), (QStringList{ZpMimeColumnsRows, ZpMimeHTMLFormat, ZpMimeHTML, ZpMimeText,
                                                ZpMimeTSV, ZpMimeCSV}));
    // The private list is UTF-16 with a two-byte zero terminator, so the sum sign survives here,
    // unlike in the ANSI formats below.
    EXPECT_EQ(Placed(ZpMimeColumnsRows), TZpClipboardWriter::Unicode2Raw(QStringLiteral("Jméno\r\n∑")));
    EXPECT_TRUE(Placed(ZpMimeColumnsRows).endsWith(QByteArray(2, '\0')));
    // Exact under Unicode, lossy in the ANSI table formats.
    EXPECT_EQ(Placed()->text(), QStringLiteral("Jméno\t∑\r\n"));
    EXPECT_EQ(Placed(ZpMimeTSV), ToAnsi(QStringLiteral("Jméno\t?\r\n")) + '\0');
    EXPECT_EQ(Placed(ZpMimeCSV), ToAnsi(QStringLiteral("Jméno;?\r\n")) + '\0');
    // The columns/rows list was placed first, so that is what a paste of a table takes.
    EXPECT_EQ(ZpClipboardGetTable(), QStringLiteral("Jméno\r\n∑"));
}

TEST_F(Clipboard, CsvOnly)
{
    {
        TZpClipboardWriter w;
        w.SetCSV(QStringLiteral("a;b\r\n"));
    }
    // Setting CSV alone also places plain text, ahead of the CSV format.
    EXPECT_EQ(Placed()->formats(), (QStringList{ZpMimeText, ZpMimeCSV}));
    // The length 6 takes in the literal's own zero byte after the 5 characters. Without it
    // QByteArray would stop before the terminator and the comparison would fail.
    EXPECT_EQ(Placed(ZpMimeCSV), QByteArray("a;b\r\n", 6));
}

TEST_F(Clipboard, TsvAndCsvQuoting)
{
    struct Case
    {
        QString Cell;
        QString Tsv;
        QString Csv;
    };
    // Quotes and line breaks (CR, LF or both) force quoting in both formats, and inner quotes are
    // doubled. A tab does so just in TSV. In CSV both the semicolon and the comma do, so the
    // decimal "1,5" is quoted although cells are joined with a semicolon.
    const Case cases[] = {
        {QStringLiteral("plain"), QStringLiteral("plain"), QStringLiteral("plain")},
        {QStringLiteral("a\tb"), QStringLiteral("\"a\tb\""), QStringLiteral("a\tb")},
        {QStringLiteral("a;b"), QStringLiteral("a;b"), QStringLiteral("\"a;b\"")},
        {QStringLiteral("1,5"), QStringLiteral("1,5"), QStringLiteral("\"1,5\"")},
        {QStringLiteral("say \"hi\""), QStringLiteral("\"say \"\"hi\"\"\""), QStringLiteral("\"say \"\"hi\"\"\"")},
        {QStringLiteral("two\r\nlines"), QStringLiteral("\"two\r\nlines\""), QStringLiteral("\"two\r\nlines\"")},
        {QStringLiteral("lf\nonly"), QStringLiteral("\"lf\nonly\""), QStringLiteral("\"lf\nonly\"")},
        {QStringLiteral("cr\ronly"), QStringLiteral("\"cr\ronly\""), QStringLiteral("\"cr\ronly\"")},
        {QString(), QString(), QString()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ZpClipboardTSVCell(c.Cell), c.Tsv) << c.Cell.toStdString();
        EXPECT_EQ(ZpClipboardCSVCell(c.Cell), c.Csv) << c.Cell.toStdString();
    }
    EXPECT_EQ(ZpClipboardTSVLine({QStringLiteral("a"), QStringLiteral("b;c")}), u"a\tb;c\r\n");
    EXPECT_EQ(ZpClipboardCSVLine({QStringLiteral("a"), QStringLiteral("b;c")}), u"a;\"b;c\"\r\n");
}

TEST_F(Clipboard, GetTableStripsControlCharactersButKeepsLineBreaks)
{
    struct Case
    {
        QString Text;
        QString Expected;
    };
    // In the first case trimming removes the outer blanks, then the tab, 0x01, 0x7F and U+0085 go
    // while CR and LF stay. The literals are split after the hex escapes because the following "d"
    // or "e" would otherwise be read as a further hex digit.
    const Case cases[] = {
        {QStringLiteral("  a\tb\r\nc\x01" "d\n\x7F" "e\u0085  "), QStringLiteral("ab\r\ncd\ne")},
        {QStringLiteral("\t\r\n x \r\n"), QStringLiteral("x")}, // trimmed first
        {QStringLiteral("ř\u00A0ž"), QStringLiteral("ř\u00A0ž")}, // a no-break space is no control
    };
    for (const Case &c : cases) {
        ZpClipboardSetTEXT(c.Text);
        EXPECT_EQ(ZpClipboardGetTable(), c.Expected);
    }
    // The private list is taken as it is, then stripped the same way.
    {
        TZpClipboardWriter w;
        // The "x" in the other two formats would show up in the result if the paste took its text
        // from them. The outer spaces survive because this source is not trimmed; just the tab is
        // dropped.
        w.SetTable(QStringLiteral(" a\t\r\nb "), QString(), QString(), QStringLiteral("x"), QStringLiteral("x"));
    }
    EXPECT_EQ(ZpClipboardGetTable(), QStringLiteral(" a\r\nb "));
    QGuiApplication::clipboard()->clear();
    EXPECT_EQ(ZpClipboardGetTable(), QString());
}

TEST_F(Clipboard, RawForms)
{
    // Even an empty string gets its terminator: two bytes in UTF-16, one in ANSI.
    EXPECT_EQ(TZpClipboardWriter::Unicode2Raw(QString()), QByteArray(2, '\0'));
    EXPECT_EQ(TZpClipboardWriter::Ansi2Raw(QString()), QByteArray(1, '\0'));
    EXPECT_EQ(TZpClipboardWriter::UTF82Raw(QStringLiteral("ř")), QByteArray("\xC5\x99\0", 3));
    // Low byte first: "A" is 41 00 and U+0159 is 59 01, followed by the two zero bytes.
    EXPECT_EQ(TZpClipboardWriter::Unicode2Raw(QStringLiteral("Ař")), QByteArray("A\0\x59\x01\0\0", 6));
    EXPECT_EQ(TZpClipboardWriter::Ansi2Raw(QStringLiteral("ř∑")), QByteArray("\xF8?\0", 3));
}
