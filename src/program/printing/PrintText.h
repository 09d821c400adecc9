#pragma once
// What the one-line texts of the print records share: cutting a text into items, writing an item
// bare ("key:value") or quoted (the whole item in double quotes, inner ones doubled), reading a
// record by scanning (each item tried against the keys; the last one wins) or by lookup (the
// first item whose key matches), and the forms of booleans, dates and addressee kinds.
#include "program/records/SpisovkaTypes.h"

#include "platform/DateUtils.h"
#include "report/ReportFileFormat.h"

#include <QString>
#include <QStringList>

// TFileFormat (ReportFileFormat.h): the output formats, with their MIME types in PrintValuesActual.h.

// Duplex printing as the printer part of the print information carries it.
enum TZpDuplexMode : std::uint8_t { zdmDefault, zdmVertical, zdmHorizontal, zdmSimplex };

// ---- writing
// " key:value". A value with a blank or a control character is written quoted, so that it reads
// back whole.
QString PrintItemBare(const QString &Key, const QString &Value);
// " \"key:value\"" with every double quote of the item doubled.
QString PrintItemQuoted(const QString &Key, const QString &Value);
// " \"name\"": a report reference of the print parameters (double quotes inside doubled, so that
// the name reads back as written).
QString PrintItemReport(const QString &Name);
QString PrintBoolText(bool Value); // "true" / "false"

// ---- reading
// The items of a text in order, as GetFirstParam cuts them (quotes removed, doubled ones single).
QStringList PrintTextItems(const QString &Text);
// The scanning reading: the trimmed item and its lower-case copy; Matches tells whether the item
// begins with Key (lower case, with its colon) and gives the rest with its case kept.
struct TPrintScanItem
{
    QString Item, Lower;
    bool Matches(const char *Key, QString &Value) const;
    // A flag of the scanning reading: true only when the rest, in lower case, is "true".
    bool FlagValue(const char *Key) const;
};

// The lookup reading: every item kept; a key finds the first item whose text before its first
// colon equals the key (without its colon) in any letter case.
class TPrintLookup
{
public:
    explicit TPrintLookup(const QString &Text);
    // Everything after the colon; empty when the key is not there.
    QString Value(const char *Key) const;
    // "1" or "true" exactly.
    bool Bool(const char *Key) const;
    // Default when absent or empty; EConvertError for a value that is no integer.
    int Int(const char *Key, int Default) const;
    // Default when absent, empty or no integer.
    int IntDef(const char *Key, int Default) const;

private:
    QStringList FItems;
};

// ---- typed forms
// The addressee kind's code: "?", "F", "P", "OSVC", "U", "Z" (case counts); the empty text reads
// as tsFyzicka, any other as tsUnknown.
TTypSubjektu TypSubjektuFromCode(const QString &Code);
// The code of a kind; tsUnknown has none: Code is left as it was.
void TypSubjektuToCode(TTypSubjektu Value, QString &Code);
// The other-address flag: any text is yes; yes is stored as "1", no as the empty text.
inline bool FlagTextAsBoolean(const QString &Text) { return !Text.isEmpty(); }
inline QString BooleanAsFlagText(bool Value) { return Value ? QStringLiteral("1") : QString(); }
// "YYYY-MM-DD"; reading anything else raises EConvertError.
TDateTime PrintDateToDateTime(const QString &Text);
QString DateTimeToPrintDate(TDateTime Value);

// The four consignment texts of a record as the manner of delivery, and back.
TZasilkaZpusob ZasilkaAsEnum(const QString &ZpusobManipulace, const QString &ZpusobZachazeni,
                             const QString &PostovniSluzba, const QString &DruhZasilky);
void ZasilkaFromEnum(TZasilkaZpusob Value, QString &ZpusobManipulace, QString &ZpusobZachazeni,
                     QString &PostovniSluzba, QString &DruhZasilky);
