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
    // A blank would end the item when it is read back; the quoted form keeps the value whole.
    if (Value.contains(u' '))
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
    QStringList Items;
    QString Rest = Text;
    while (!Trim(Rest).isEmpty()) {
        QString Item;
        GetFirstParam(Rest, Item, Rest);
        Items << Item;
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
