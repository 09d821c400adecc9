/*
 * Fills the bracketed placeholders of RTF templates and file-name masks. ReplaceVariables pulls
 * characters from a TDataInterface through a state machine and hands WriteStr either source text
 * or a value; that flag lets the two interfaces encode values and leave the source as it stands.
 * The values come from the dialog's fields FSloupce, FData, FRowNo and FLineTime, so these have to
 * describe the current record before a replacement starts. With ReplaceOnlySysVars the column and
 * record number placeholders are written back in lower case, ready for a later pass.
 * DetectAllVariables offers the names to the mask editor.
 */
#include "package/export/ZpDlgExportVariables.h"

#include "package/export/ZpDlgExport.h"
#include "package/export/ZpDlgExportCSV.h"
#include "package/export/ZpDlgExportMaskEditor.h"
#include "platform/DateUtils.h"
#include "platform/SystemErrors.h"

#include <QBuffer>
#include <QFileDevice>
#include <QIODevice>

#include <cerrno>

#include <optional>

// DetectAllVariables shows these entries, but ReplaceVariables does not read them: it knows
// "rowno" by its own test and the other 18 names through IsDateTimeName. A new placeholder
// therefore needs a change in both places. The size is repeated in the header's extern declaration
// and must match.
const TExportSystemVariable cExportSystemVariables[19] = {
    {"[[RowNo]]", "Pořadové číslo záznamu"},
    {"[[yyyy]]", "Rok počátku exportu daného záznamu (0000-9999)"},
    {"[[yy]]", "Rok počátku exportu daného záznamu (00-99)"},
    {"[[mmmm]]", "Měsíc počátku exportu daného záznamu (Leden-Prosinec)"},
    {"[[mmm]]", "Měsíc počátku exportu daného záznamu (Led-Pro)"},
    {"[[mm]]", "Měsíc počátku exportu daného záznamu (01-12)"},
    {"[[m]]", "Měsíc počátku exportu daného záznamu (1-12)"},
    {"[[dddd]]", "Den počátku exportu daného záznamu (Pondělí-Neděle)"},
    {"[[ddd]]", "Den počátku exportu daného záznamu (Po-Ne)"},
    {"[[dd]]", "Den počátku exportu daného záznamu (01-31)"},
    {"[[d]]", "Den počátku exportu daného záznamu (1-31)"},
    {"[[hh]]", "Hodina počátku exportu daného záznamu (00-23)"},
    {"[[h]]", "Hodina počátku exportu daného záznamu (0-23)"},
    {"[[nn]]", "Minuta počátku exportu daného záznamu (00-59)"},
    {"[[n]]", "Minuta počátku exportu daného záznamu (0-59)"},
    {"[[ss]]", "Sekunda počátku exportu daného záznamu (00-59)"},
    {"[[s]]", "Sekunda počátku exportu daného záznamu (0-59)"},
    {"[[zzz]]", "Milisekunda počátku exportu daného záznamu (000-999)"},
    {"[[z]]", "Milisekunda počátku exportu daného záznamu (0-999)"},
};

// ---- TRTFFileDataInterface ----

TRTFFileDataInterface::TRTFFileDataInterface(QIODevice *TemplateStream, QIODevice *OutputStream)
    : FOutputStream(OutputStream)
{
    // The template is copied into memory before the output is touched, so ReadChar no longer
    // depends on either stream.
    TemplateStream->seek(0);
    FTemplate = TemplateStream->readAll();
    if (auto *Buffer = qobject_cast<QBuffer *>(OutputStream))
        Buffer->buffer().clear();
    else if (auto *File = qobject_cast<QFileDevice *>(OutputStream))
        File->resize(0);
    // Emptying a buffer or file does not move its position; without this seek, the first write
    // could land behind a gap.
    OutputStream->seek(0);
}

int TRTFFileDataInterface::ReadChar(QChar &NewChar)
{
    if (FPos >= FTemplate.size())
        return 0;
    // The cast keeps bytes above 127 positive: 0xE1 becomes U+00E1, which WriteStr can turn back
    // into the same byte.
    NewChar = QChar(static_cast<unsigned char>(FTemplate[FPos++]));
    return 1;
}

void TRTFFileDataInterface::WriteStr(const QString &StrToWrite, bool CharsFromInput)
{
    QByteArray Bytes;
    if (CharsFromInput) {
        // The template's own bytes go back as they came.
        Bytes.reserve(StrToWrite.size());
        for (QChar C : StrToWrite)
            Bytes.append(C.unicode() < 256 ? char(C.unicode()) : '?');
    } else
        Bytes = EncodePlainTextForRTF(StrToWrite);
    // Cleared so that an older error is not reported as the reason for this write. A short write
    // counts as a failure too, and errno is copied before building the message can change it.
    errno = 0;
    if (FOutputStream->write(Bytes) != Bytes.size()) {
        const int Errno = errno;
        throw Exception(QStringLiteral("Zápis RTF souboru selhal: %1")
                            .arg(Errno != 0 ? SystemErrorText(Errno) : FOutputStream->errorString()));
    }
}

QByteArray TRTFFileDataInterface::EncodePlainTextForRTF(const QString &PlainTextStr)
{
    QByteArray Out;
    Out.reserve(PlainTextStr.size() + 16);
    for (qsizetype I = 0; I < PlainTextStr.size(); ++I) {
        const char16_t C = PlainTextStr[I].unicode();
        // The CR of a CR LF pair has already produced the paragraph, so its LF is dropped:
        // "a\r\nb" becomes "a\par b". An LF without a CR before it goes out as a plain byte.
        if (C == u'\n' && I > 0 && PlainTextStr[I - 1] == u'\r')
            continue;
        if (C == u'\r')
            Out.append("\\par ");
        else if (C == u'\\' || C == u'{' || C == u'}') {
            // Raw, they would end the document or start control words.
            Out.append('\\');
            Out.append(char(C));
        } else if (C <= 127)
            Out.append(char(C));
        else {
            Out.append("\\uc1\\u");
            Out.append(QByteArray::number(int(static_cast<std::int16_t>(C))));
            Out.append(" ?");
        }
    }
    return Out;
}

// ---- TFileNameStringDataInterface ----

int TFileNameStringDataInterface::ReadChar(QChar &NewChar)
{
    // FTempIdx counts from 1, so the end is reached when it exceeds the length; an empty mask ends
    // at the first call.
    if (FTempIdx > FTemplateStr.size()) {
        NewChar = QChar(0);
        return 0;
    }
    NewChar = FTemplateStr[FTempIdx - 1];
    ++FTempIdx;
    return 1;
}

QString TFileNameStringDataInterface::CleanFileNameValue(const QString &Value)
{
    QString Clean;
    Clean.reserve(Value.size());
    for (QChar C : Value) {
        if (C == u'\\' || C == u'/')
            Clean.append(u'-');
        else if (C == u'?' || C == u'*')
            Clean.append(u'_');
        else if (C == u':')
            Clean.append(u' ');
        else if (C.category() != QChar::Other_Control)
            Clean.append(C);
    }
    // Tested after the cleaning, because a dropped control character can leave just the dots: "."
    // TAB "." becomes ".." and then "_". The test sees one value at a time, not the finished name.
    if (Clean == QLatin1String(".") || Clean == QLatin1String(".."))
        return QStringLiteral("_");
    return Clean;
}

void TFileNameStringDataInterface::WriteStr(const QString &StrToWrite, bool CharsFromInput)
{
    // Separators typed into the mask itself stay, so a mask can name subfolders, while a value
    // "1/2" becomes "1-2".
    FDestStr.append(CharsFromInput ? StrToWrite : CleanFileNameValue(StrToWrite));
}

// ---- the engine ----

namespace {

// Each state stands for source text that is held back and not yet written: nothing, "[", "[[", "["
// and Name, "[[" and Name, or "[[" and Name and "]". Every way out that yields no placeholder must
// write exactly that text, or characters of the source are lost.
enum class TVarState { InText, AfterOneBracket, AfterTwoBrackets, InOneBracketName, InTwoBracketName, AfterNameBracket };

bool IsDateTimeName(const QString &Name)
{
    // Lower case only, so the caller lowers the name first. A name found here also serves as the
    // format string for FormatDateTime.
    static const QStringList Names = {QStringLiteral("yyyy"), QStringLiteral("yy"), QStringLiteral("mmmm"),
                                      QStringLiteral("mmm"),  QStringLiteral("mm"), QStringLiteral("m"),
                                      QStringLiteral("dddd"), QStringLiteral("ddd"), QStringLiteral("dd"),
                                      QStringLiteral("d"),    QStringLiteral("hh"), QStringLiteral("h"),
                                      QStringLiteral("nn"),   QStringLiteral("n"),  QStringLiteral("ss"),
                                      QStringLiteral("s"),    QStringLiteral("zzz"), QStringLiteral("z")};
    return Names.contains(Name);
}

} // namespace

void TDialogExport::ReplaceVariables(bool ReplaceOnlySysVars, TDataInterface *DI)
{
    // Source text collects here and goes out in runs, before each value and at the end.
    QString Source;
    const auto AsSource = [&](const QString &Text) { Source.append(Text); };
    const auto AsValue = [&](const QString &Text) {
        // Pending source text has to go out first, or the value would overtake the text that
        // stands before it.
        if (!Source.isEmpty()) {
            DI->WriteStr(Source, true);
            Source.clear();
        }
        DI->WriteStr(Text, false);
    };
    // Outside a run the time of this replacement, taken once.
    std::optional<TDateTime> Time;
    const auto RecordTime = [&] {
        // A single reading keeps the parts consistent: "[[hh]]:[[nn]]" filled across the change
        // from 10:59 to 11:00 cannot come out as 10:00.
        if (!Time)
            Time = FLineTime != 0 ? FLineTime : Now();
        return *Time;
    };
    const auto ColumnPlaceholder = [&](const QString &Name) {
        const QString Lower = Name.toLower();
        // The name is lowered before the lookup, so FSloupce has to hold lower-case names. With
        // columns "id" and "name" and the single field "7", "[Name]" has index 1 and becomes
        // empty, while the unknown "[City]" stays in the text as "[city]".
        const qsizetype Index = FSloupce ? FSloupce->indexOf(Lower) : -1;
        if (Index >= 0 && !ReplaceOnlySysVars)
            AsValue(FData && Index < FData->size() ? FData->at(Index) : QString());
        else
            AsSource(u'[' + Lower + u']');
    };
    const auto SystemPlaceholder = [&](const QString &Name) {
        const QString Lower = Name.toLower();
        if (Lower == QLatin1String("rowno") && !ReplaceOnlySysVars)
            AsValue(QString::number(FRowNo));
        else if (IsDateTimeName(Lower))
            AsValue(FormatDateTime(Lower, RecordTime()));
        else
            AsValue(QStringLiteral("[[") + Lower + QStringLiteral("]]"));
    };

    TVarState State = TVarState::InText;
    QString Name;
    QChar C;
    while (DI->ReadChar(C)) {
        switch (State) {
        case TVarState::InText:
            if (C == u'[') {
                Name.clear();
                State = TVarState::AfterOneBracket;
            } else
                Source.append(C);
            break;
        case TVarState::AfterOneBracket:
            if (C == u'[')
                State = TVarState::AfterTwoBrackets;
            else if (C == u']') {
                AsSource(QStringLiteral("[]"));
                State = TVarState::InText;
            } else {
                Name = C;
                State = TVarState::InOneBracketName;
            }
            break;
        case TVarState::AfterTwoBrackets:
            // Of three or more brackets the last two open the name: "[[[yyyy]]]" in 2024 gives
            // "[2024]".
            if (C == u'[')
                AsSource(QStringLiteral("["));
            else if (C == u']') {
                AsSource(QStringLiteral("[[]"));
                State = TVarState::InText;
            } else {
                Name.append(C);
                State = TVarState::InTwoBracketName;
            }
            break;
        case TVarState::InOneBracketName:
            // A new bracket gives up the name begun before it: "[a[b]" is the text "[a" followed
            // by column b.
            if (C == u'[') {
                AsSource(u'[' + Name);
                Name.clear();
                State = TVarState::AfterOneBracket;
            } else if (C == u']') {
                ColumnPlaceholder(Name);
                State = TVarState::InText;
            } else
                Name.append(C);
            break;
        case TVarState::InTwoBracketName:
            if (C == u'[') {
                AsSource(QStringLiteral("[[") + Name);
                Name.clear();
                State = TVarState::AfterOneBracket;
            } else if (C == u']')
                State = TVarState::AfterNameBracket;
            else
                Name.append(C);
            break;
        case TVarState::AfterNameBracket:
            if (C == u'[') {
                AsSource(QStringLiteral("[[") + Name + u']');
                Name.clear();
                State = TVarState::AfterOneBracket;
            } else if (C == u']') {
                SystemPlaceholder(Name);
                State = TVarState::InText;
            } else {
                // A single "]" does not close a double opening, so "[[a]x" is plain text,
                // including the character just read.
                AsSource(QStringLiteral("[[") + Name + u']' + C);
                Name.clear();
                State = TVarState::InText;
            }
            break;
        }
    }
    // An opening left unclosed at the end is text: dropping it could cut the document's end.
    switch (State) {
    case TVarState::InText: break;
    case TVarState::AfterOneBracket: AsSource(QStringLiteral("[")); break;
    case TVarState::AfterTwoBrackets: AsSource(QStringLiteral("[[")); break;
    case TVarState::InOneBracketName: AsSource(u'[' + Name); break;
    case TVarState::InTwoBracketName: AsSource(QStringLiteral("[[") + Name); break;
    case TVarState::AfterNameBracket: AsSource(QStringLiteral("[[") + Name + u']'); break;
    }
    if (!Source.isEmpty())
        DI->WriteStr(Source, true);
}

void TDialogExport::ReplaceVariablesInRTFStream(QIODevice *TemplateStream, QIODevice *OutputStream,
                                                bool ReplaceOnlySysVars)
{
    // The constructor already empties the output, so when WriteStr throws, the output keeps only
    // what was written up to then.
    TRTFFileDataInterface DI(TemplateStream, OutputStream);
    ReplaceVariables(ReplaceOnlySysVars, &DI);
}

QString TDialogExport::ReplaceVariablesInFileNameString(const QString &Str, bool ReplaceOnlySysVars)
{
    TFileNameStringDataInterface DI(Str);
    ReplaceVariables(ReplaceOnlySysVars, &DI);
    return DI.DestStr();
}

void TDialogExport::DetectAllVariables()
{
    // FLineCache serves as scratch space for the header line here, so a line it held before is
    // lost. The list is cleared first, then takes the system variables, then the columns with
    // their brackets, just as they are written in a mask.
    FFileNameMaskEditDlg->ClearVarList(FParent->Name());
    FLineCache.clear();
    CollectHeader();
    TrimLineCache();
    QStringList Columns;
    ParseCSVLine(QStringView(FLineCache), FParent->DataSeparator(), Columns, true);
    for (const TExportSystemVariable &V : cExportSystemVariables)
        FFileNameMaskEditDlg->AddVariable(QString::fromUtf8(V.Name), QString::fromUtf8(V.Hint));
    for (const QString &Column : Columns)
        FFileNameMaskEditDlg->AddVariable(u'[' + Column + u']', QStringLiteral("Data"));
}
