#include "program/printing/PrintText.h"

#include "program/records/SpisovkaZasilkaParametry.h"

#include "program/startup/uDef.h"

#include "platform/Exceptions.h"
#include "platform/SysUtils.h"

namespace {

QString PrintQuotedItem(QString Item)
{
    Item.replace(u'"', QStringLiteral("\"\""));
    return QStringLiteral(" \"") + Item + u'"';
}

// The key without its colon.
QString PrintKeyWithoutColon(const char *Key)
{
    QString K = QString::fromLatin1(Key);
    if (K.endsWith(u':'))
        K.chop(1);
    return K;
}

} // namespace

QString PrintItemBare(const QString &Key, const QString &Value)
{
    // A blank would end the item when it is read back, and control characters at its end would be
    // trimmed off with the text's end; the quoted form keeps the value whole.
    for (const QChar C : Value)
        if (C.unicode() <= u' ')
            return PrintItemQuoted(Key, Value);
    return u' ' + Key + Value;
}

QString PrintItemQuoted(const QString &Key, const QString &Value)
{
    return PrintQuotedItem(Key + Value);
}

QString PrintItemReport(const QString &Name)
{
    return PrintQuotedItem(Name);
}

QString PrintBoolText(bool Value)
{
    return Value ? QStringLiteral("true") : QStringLiteral("false");
}

QStringList PrintTextItems(const QString &Text)
{
    // One pass over the text, cutting items as GetFirstParam does from the rest again and again:
    // blanks and control characters around items are skipped, a bare item ends at a blank, a quoted
    // one at its closing quote (a doubled quote stands for one) and the character after it is dropped.
    QStringList Items;
    const auto Trimmed = [](QChar C) { return C.unicode() <= u' '; };
    qsizetype End = Text.size();
    while (End > 0 && Trimmed(Text.at(End - 1)))
        --End;
    qsizetype Pos = 0;
    while (true) {
        while (Pos < End && Trimmed(Text.at(Pos)))
            ++Pos;
        if (Pos >= End)
            break;
        if (Text.at(Pos) != u'"') {
            qsizetype Blank = Text.indexOf(u' ', Pos);
            if (Blank < 0 || Blank > End)
                Blank = End;
            Items << Text.mid(Pos, Blank - Pos);
            Pos = Blank + 1;
            continue;
        }
        QString Item;
        qsizetype i = Pos + 1;
        while (i < End) {
            const qsizetype Quote = Text.indexOf(u'"', i);
            if (Quote < 0 || Quote >= End) {
                Item += QStringView(Text).mid(i, End - i);
                i = End;
                break;
            }
            Item += QStringView(Text).mid(i, Quote - i);
            if (Quote + 1 < End && Text.at(Quote + 1) == u'"') {
                Item += u'"';
                i = Quote + 2;
                continue;
            }
            // The closing quote: the character after it goes with it.
            i = Quote + 2;
            break;
        }
        Items << Item;
        Pos = i;
    }
    return Items;
}

bool TPrintScanItem::Matches(const char *Key, QString &Value) const
{
    const QLatin1StringView K(Key);
    if (!Lower.startsWith(K))
        return false;
    Value = Item.mid(K.size());
    return true;
}

bool TPrintScanItem::FlagValue(const char *Key) const
{
    return Lower.mid(qsizetype(qstrlen(Key))) == QLatin1String("true");
}

TPrintLookup::TPrintLookup(const QString &Text) : FItems(PrintTextItems(Text)) {}

QString TPrintLookup::Value(const char *Key) const
{
    const QString K = PrintKeyWithoutColon(Key);
    for (const QString &Item : FItems) {
        const qsizetype Colon = Item.indexOf(u':');
        if (Colon >= 0 && Item.left(Colon).compare(K, Qt::CaseInsensitive) == 0)
            return Item.mid(Colon + 1);
    }
    return QString();
}

bool TPrintLookup::Bool(const char *Key) const
{
    const QString V = Value(Key);
    return V == QLatin1String("1") || V == QLatin1String("true");
}

int TPrintLookup::Int(const char *Key, int Default) const
{
    const QString V = Value(Key);
    return V.isEmpty() ? Default : StrToInt(V);
}

int TPrintLookup::IntDef(const char *Key, int Default) const
{
    return StrToIntDef(Value(Key), Default);
}

namespace {

struct TTypSubjektuCode
{
    TTypSubjektu Value;
    const char *Code;
};

const TTypSubjektuCode cTypSubjektuCodes[] = {{tsNeurceno, "?"}, {tsFyzicka, "F"},    {tsPravnicka, "P"},
                                              {tsOsvc, "OSVC"},  {tsUtvar, "U"},      {tsZamestnanec, "Z"}};

} // namespace

TTypSubjektu TypSubjektuFromCode(const QString &Code)
{
    if (Code.isEmpty())
        return tsFyzicka;
    for (const auto &C : cTypSubjektuCodes)
        if (Code == QLatin1String(C.Code))
            return C.Value;
    return tsUnknown;
}

void TypSubjektuToCode(TTypSubjektu Value, QString &Code)
{
    for (const auto &C : cTypSubjektuCodes)
        if (C.Value == Value) {
            Code = QString::fromLatin1(C.Code);
            return;
        }
}

TDateTime PrintDateToDateTime(const QString &Text)
{
    // Exactly four, two and two digits joined by "-": anything else is no date of the texts.
    bool Ok = Text.size() == 10 && Text.at(4) == u'-' && Text.at(7) == u'-';
    for (qsizetype i = 0; Ok && i < Text.size(); ++i)
        Ok = i == 4 || i == 7 || (Text.at(i) >= u'0' && Text.at(i) <= u'9');
    if (!Ok)
        throw EConvertError(QStringLiteral("'%1' není platné datum").arg(Text));
    return StrDateToDateTime(Text);
}

QString DateTimeToPrintDate(TDateTime Value)
{
    return DateTimeToStrDate(Value);
}

TZasilkaZpusob ZasilkaAsEnum(const QString &ZpusobManipulace, const QString &ZpusobZachazeni,
                             const QString &PostovniSluzba, const QString &DruhZasilky)
{
    return DoruceniZasilkyPodleParametruZasilky(ZpusobManipulace, ZpusobZachazeni, PostovniSluzba, DruhZasilky);
}

void ZasilkaFromEnum(TZasilkaZpusob Value, QString &ZpusobManipulace, QString &ZpusobZachazeni,
                     QString &PostovniSluzba, QString &DruhZasilky)
{
    VratParametryZasilkyPodleDoruceni(Value, ZpusobManipulace, ZpusobZachazeni, PostovniSluzba, DruhZasilky);
}
