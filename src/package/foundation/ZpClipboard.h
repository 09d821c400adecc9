#pragma once
// Text, HTML and tables on the system clipboard. A writer collects format/data pairs and
// places all of them at once when it is freed, so other programs see one consistent content;
// a reader looks at what is there. Formats are MIME types:
//   plain text            text/plain (UTF-8)
//   HTML                  text/html (the HTML document) and application/x-zephro-html-format
//                         (the HTML clipboard document with its offset header, UTF-8, zero byte)
//   columns/rows list     application/x-zephro-columns-rows (UTF-16LE, zero code unit)
//   tab/semicolon tables  application/x-zephro-tsv, application/x-zephro-csv (ANSI, zero byte)
#include "platform/Component.h"
#include "platform/Exceptions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <vector>

ZP_DECLARE_EXCEPTION(EZpClipboard, Exception);

inline constexpr const char *ZpMimeText = "text/plain";
inline constexpr const char *ZpMimeHTML = "text/html";
inline constexpr const char *ZpMimeHTMLFormat = "application/x-zephro-html-format";
inline constexpr const char *ZpMimeColumnsRows = "application/x-zephro-columns-rows";
inline constexpr const char *ZpMimeTSV = "application/x-zephro-tsv";
inline constexpr const char *ZpMimeCSV = "application/x-zephro-csv";

class TZpClipboardBase : public TObject
{
    ZP_CLASSNAME(TZpClipboardBase)
public:
    // Needs the GUI application object (the clipboard belongs to it).
    TZpClipboardBase();
    ~TZpClipboardBase() override;
};

class TZpClipboardReader : public TZpClipboardBase
{
    ZP_CLASSNAME(TZpClipboardReader)
public:
    TZpClipboardReader() = default;
    ~TZpClipboardReader() override;

    bool HasTEXT();
    // Looks for the private columns/rows format but, as ever, answers false.
    bool HasTEXTx();
    QString GetTEXT();
    // The first of plain text (trimmed) and the columns/rows list (as it is) in the
    // clipboard's own order, without control characters other than CR and LF.
    QString GetTable();
};

class TZpClipboardWriter : public TZpClipboardBase
{
    ZP_CLASSNAME(TZpClipboardWriter)
public:
    TZpClipboardWriter() = default;
    // Places everything collected (entries with no data at all are skipped).
    ~TZpClipboardWriter() override;

    void SetTEXT(const QString &TXTStr);
    void SetHTML(const QString &HTMStr);
    void SetTable(const QString &ColRowStr, const QString &HTMStr, const QString &CSSStr, const QString &TSVStr,
                  const QString &CSVStr);
    void SetCSV(const QString &CSVStr);

    // Formats and data collected so far, in order.
    const std::vector<QString> &Formats() const { return FFormats; }
    const std::vector<QByteArray> &Strings() const { return FStrings; }

    static QByteArray Unicode2Raw(const QString &Text);
    static QByteArray UTF82Raw(const QString &Text);
    static QByteArray Ansi2Raw(const QString &Text);
    // The HTML clipboard document (header with byte offsets, then the body) as UTF-8 with a
    // terminating zero byte.
    static QByteArray FormatHTMLClipboardHeader(const QString &HTMLText, const QString &CSSText);
    // The document's body alone: what text/html carries.
    static QString HTMLClipboardBody(const QString &HTMLText, const QString &CSSText);

private:
    void Add(const char *Format, const QByteArray &Data);

    std::vector<QString> FFormats;
    std::vector<QByteArray> FStrings;
};

// Tab- and semicolon-separated cells of one table line, quoted where a cell needs it (a TSV cell
// holding CR, LF, a double quote or a tab; a CSV cell holding CR, LF, a double quote, ";" or ",").
// The export writes its files by the same rule.
QString ZpClipboardTSVCell(const QString &Cell);
QString ZpClipboardCSVCell(const QString &Cell);
// The cell between double quotes, each double quote inside doubled.
QString ZpClipboardQuotedCell(const QString &Cell);

namespace ZpClipboardDetail {
// The specials of a cell kind as a table (all below "<"), looked up inline: an export looks at
// millions of cells.
template <char16_t... Specials>
inline bool IsSpecial(char16_t u)
{
    static constexpr auto Table = [] {
        std::array<bool, 64> T{};
        ((T[Specials] = true), ...);
        return T;
    }();
    static_assert(((Specials < 64) && ...));
    return u < 64 && Table[u];
}

template <char16_t... Specials>
inline bool HasSpecial(QStringView Cell)
{
    for (const QChar c : Cell)
        if (IsSpecial<Specials...>(c.unicode()))
            return true;
    return false;
}
} // namespace ZpClipboardDetail

inline bool ZpClipboardTSVCellNeedsQuotes(QStringView Cell)
{
    return ZpClipboardDetail::HasSpecial<u'\r', u'\n', u'"', u'\t'>(Cell);
}

inline bool ZpClipboardCSVCellNeedsQuotes(QStringView Cell)
{
    return ZpClipboardDetail::HasSpecial<u'\r', u'\n', u'"', u';', u','>(Cell);
}

// Whether the character alone makes a CSV cell quoted.
inline bool ZpClipboardCSVCellSpecial(char16_t u)
{
    return ZpClipboardDetail::IsSpecial<u'\r', u'\n', u'"', u';', u','>(u);
}

// The quoted cell appended to Out without a string of its own.
void ZpClipboardAppendQuotedCell(QString &Out, QStringView Cell);
QString ZpClipboardTSVLine(const QStringList &Cells);
QString ZpClipboardCSVLine(const QStringList &Cells);

bool ZpClipboardHasTEXT();
bool ZpClipboardHasTEXTx();
QString ZpClipboardGetTEXT();
QString ZpClipboardGetTable();
void ZpClipboardSetTEXT(const QString &TEXTStr);
void ZpClipboardSetHTML(const QString &HTMLStr);
