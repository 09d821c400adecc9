/*
 * Quotes single fields by handing them to the clipboard's cell functions, and splits a line into
 * fields with a four-state machine. The byte-array overload decodes its text and passes it to the
 * view overload, which walks the characters once. Finished fields go through AddField, which
 * empties the shared buffer for the next one.
 */
#include "package/export/ZpDlgExportCSV.h"

#include "package/foundation/ZpClipboard.h"
#include "package/foundation/ZpUStr.h"
#include "platform/CodePage.h"

QString Str2CSVField(const QString &S)
{
    return ZpClipboardCSVCell(S);
}

QString Str2TSVField(const QString &S)
{
    return ZpClipboardTSVCell(S);
}

QString Str2CSVQuotedField(const QString &S)
{
    return ZpClipboardQuotedCell(S);
}

namespace {

enum class TParseState { AtFieldStart, InPlainField, InQuotedField, AfterInnerQuote };

void AddField(QStringList &Sloupce, QString &Field, bool Shave)
{
    if (Shave)
        Translate(Field, WideAccentChars(), WideAccentFreeChars());
    Sloupce.append(Field);
    Field.clear();
}

} // namespace

void ParseCSVLine(QStringView CSVLine, QChar DataSeparator, QStringList &Sloupce, bool MustShaveString)
{
    TParseState State = TParseState::AtFieldStart;
    QString Field;
    for (qsizetype I = 0; I < CSVLine.size(); ++I) {
        const QChar C = CSVLine[I];
        switch (State) {
        case TParseState::AtFieldStart:
            Field.clear();
            if (C == u'"') {
                State = TParseState::InQuotedField;
                break;
            }
            State = TParseState::InPlainField;
            // The first character of an unquoted field is treated like the rest, so a separator
            // met here closes an empty field at once: a;;b gives a, an empty field and b.
            [[fallthrough]];
        case TParseState::InPlainField:
            if (C == DataSeparator) {
                AddField(Sloupce, Field, MustShaveString);
                State = TParseState::AtFieldStart;
            } else
                Field.append(C);
            break;
        case TParseState::InQuotedField:
            if (C == u'"')
                State = TParseState::AfterInnerQuote;
            else
                Field.append(C);
            break;
        case TParseState::AfterInnerQuote:
            if (C == u'"') {
                Field.append(C);
                State = TParseState::InQuotedField;
            } else if (C == DataSeparator) {
                AddField(Sloupce, Field, MustShaveString);
                State = TParseState::AtFieldStart;
            }
            break;
        }
    }
    // The last field has no separator to close it, so it is added here.
    if (!Field.isEmpty())
        AddField(Sloupce, Field, MustShaveString);
}

void ParseCSVLine(const QByteArray &CSVLineStr, QChar DataSeparator, QStringList &Sloupce, bool MustShaveString)
{
    // The decoded temporary lives until the call returns, so the view into it stays valid.
    ParseCSVLine(QStringView(FromAnsi(CSVLineStr)), DataSeparator, Sloupce, MustShaveString);
}
