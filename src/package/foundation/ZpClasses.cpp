/*
 * Keeps named values as name=value entries and converts the set to one quoted line and back.
 * Entries hold plain text; escaping and quoting are applied when the line is built and undone when
 * it is parsed. A list variable is one such value with its items in single quotes, and can also be
 * gathered item by item in FPomList. Public operations therefore begin with DonePom, which writes
 * a pending list into the entries before they are used; adding a further item to that same list is
 * the exception.
 */
#include "package/foundation/ZpClasses.h"

#include "platform/CodePage.h"
#include "platform/StringList.h"
#include "platform/SysUtils.h"

#include <algorithm>

namespace {

const QString cHandlerVersionItem = QStringLiteral("HandlerVersion=1.0");
const QString cDataVersionPrefix = QStringLiteral("DataVersion=");

const char cHexDigits[] = "0123456789ABCDEF";

// Quote characters are left to Quote, which doubles them; here a=b becomes a%3Db.
QString EscapeBytes(const QByteArray &bytes)
{
    QByteArray out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        // Unsigned, as a signed char would make bytes from 0x80 up negative and have them escaped
        // like control bytes.
        const uchar b = uchar(ch);
        if (b < 0x20 || b == '%' || b == '=') {
            out += '%';
            out += cHexDigits[b >> 4];
            out += cHexDigits[b & 0x0F];
        } else {
            out += ch;
        }
    }
    return FromAnsi(out);
}

QString Escape(const QString &value)
{
    return EscapeBytes(ToAnsi(value));
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

QString Unescape(const QString &value)
{
    const QByteArray in = ToAnsi(value);
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        // A percent sign without two hex digits after it stays as it is; %3D gives 3 * 16 + 13 =
        // 61, the equals sign.
        if (in[i] == '%' && i + 2 < in.size() && HexValue(in[i + 1]) >= 0 && HexValue(in[i + 2]) >= 0) {
            out += char(HexValue(in[i + 1]) * 16 + HexValue(in[i + 2]));
            i += 2;
        } else {
            out += in[i];
        }
    }
    return FromAnsi(out);
}

QString Quote(const QString &item, QChar quote)
{
    QString doubled = item;
    doubled.replace(quote, QString(2, quote));
    return quote + doubled + quote;
}

QString NameOf(const QString &entry)
{
    // Cut at the first equals sign, so a value may hold more of them.
    const qsizetype eq = entry.indexOf(u'=');
    return eq < 0 ? entry : entry.left(eq);
}

} // namespace

// With ' as Quote, the text 'it''s' 'a b' gives it's and leaves Pos at 8, just past the blank.
// While Pos is inside the text it moves on by at least one character, which is what ends the
// callers' loops. Two blanks in a row give an empty item, and an unclosed run reaches to the end
// of the text.
QString SplitItem(const QString &Text, qsizetype &Pos, QChar Quote)
{
    // Plain runs between quotes and blanks are appended whole: one pass over the text.
    QString item;
    const QChar *const data = Text.constData();
    const qsizetype n = Text.size();
    qsizetype i = std::clamp<qsizetype>(Pos, 0, n);
    bool inRun = false;
    while (i < n) {
        qsizetype j = i;
        if (!inRun) {
            while (j < n && data[j] != u' ' && data[j] != Quote)
                ++j;
        } else {
            while (j < n && data[j] != Quote)
                ++j;
        }
        item.append(data + i, j - i);
        i = j;
        if (i == n)
            break;
        if (!inRun) {
            ++i;
            if (data[j] == u' ')
                break;
            inRun = true;
        } else if (i + 1 < n && data[i + 1] == Quote) {
            item += Quote;
            i += 2;
        } else {
            inRun = false;
            ++i;
        }
    }
    Pos = i;
    return item;
}

TSettingsStringHandler::TSettingsStringHandler(const QByteArray &DataVersion)
    : FDataVersion(DataVersion), FVarStr(std::make_unique<TStringList>()), FPomList(std::make_unique<TStringList>())
{
}

TSettingsStringHandler::~TSettingsStringHandler() = default;

void TSettingsStringHandler::DonePom()
{
    // SetStringListVar below calls DonePom itself; the flag stops that inner call from recursing.
    // The guard object clears it also when an exception passes.
    if (FInDonePom)
        return;
    FInDonePom = true;
    struct TReset
    {
        bool &Flag;
        ~TReset() { Flag = false; }
    } reset{FInDonePom};
    if (!FPomListVarName.isEmpty()) {
        const QString name = FPomListVarName;
        SetStringListVar(name, FPomList.get());
    }
    FPomListVarName.clear();
    FPomList->Clear();
}

// Names match without regard to case, and a replaced entry keeps its place in the order.
void TSettingsStringHandler::iSetVar(const QString &VarName, const QString &DataStr)
{
    const QString entry = VarName + u'=' + DataStr;
    for (int i = 0; i < FVarStr->Count(); ++i) {
        if (QString::compare(NameOf(FVarStr->Strings(i)), VarName, Qt::CaseInsensitive) == 0) {
            FVarStr->SetStrings(i, entry);
            return;
        }
    }
    FVarStr->Add(entry);
}

bool TSettingsStringHandler::iGetVar(const QString &VarName, QString &DataStr) const
{
    for (int i = 0; i < FVarStr->Count(); ++i) {
        const QString entry = FVarStr->Strings(i);
        const qsizetype eq = entry.indexOf(u'=');
        const QString name = eq < 0 ? entry : entry.left(eq);
        if (QString::compare(name, VarName, Qt::CaseInsensitive) == 0) {
            DataStr = eq < 0 ? QString() : entry.mid(eq + 1);
            return true;
        }
    }
    return false;
}

QString TSettingsStringHandler::GetSettingsStr()
{
    DonePom();
    // The two header items must come first and in this order, because SetSettingsStr checks them
    // that way.
    QString result = Quote(cHandlerVersionItem, u'"') + u' ' + Quote(cDataVersionPrefix + EscapeBytes(FDataVersion), u'"');
    for (int i = 0; i < FVarStr->Count(); ++i) {
        const QString entry = FVarStr->Strings(i);
        const qsizetype eq = entry.indexOf(u'=');
        const QString name = eq < 0 ? entry : entry.left(eq);
        const QString value = eq < 0 ? QString() : entry.mid(eq + 1);
        result += u' ' + Quote(name + u'=' + Escape(value), u'"');
    }
    return result;
}

void TSettingsStringHandler::SetSettingsStr(const QString &Value)
{
    // Settles a pending list before the entries are cleared; left pending, it would be written
    // over the loaded values by the next operation.
    DonePom();
    FVarStr->Clear();
    if (Value.isEmpty())
        return;
    qsizetype pos = 0;
    if (Trim(SplitItem(Value, pos, u'"')) != cHandlerVersionItem)
        return;
    if (Trim(SplitItem(Value, pos, u'"')) != cDataVersionPrefix + EscapeBytes(FDataVersion))
        return;
    while (pos < Value.size()) {
        const QString item = SplitItem(Value, pos, u'"');
        // One oversized item also drops the variables already taken from this string.
        if (item.size() > cMaxSettingsItemChars) {
            FVarStr->Clear();
            return;
        }
        const qsizetype eq = item.indexOf(u'=');
        if (eq < 0)
            FVarStr->Add(item + u'=');
        else
            FVarStr->Add(item.left(eq + 1) + Unescape(item.mid(eq + 1)));
    }
}

void TSettingsStringHandler::SetVar(const QString &VarName, const QString &Value)
{
    DonePom();
    iSetVar(VarName, Value);
}

void TSettingsStringHandler::SetVar(const QString &VarName, int Value)
{
    DonePom();
    iSetVar(VarName, QString::number(Value));
}

QString TSettingsStringHandler::GetVarDef(const QString &VarName, const QString &DefaultValue)
{
    DonePom();
    QString data;
    return iGetVar(VarName, data) ? data : DefaultValue;
}

int TSettingsStringHandler::GetVarDef(const QString &VarName, int DefaultValue)
{
    DonePom();
    QString data;
    int value = 0;
    // A value that is not an integer yields the default, like a missing one.
    if (iGetVar(VarName, data) && TryStrToInt(data, value))
        return value;
    return DefaultValue;
}

// A null or empty Values stores an empty text, which reads back as no items; a single empty string
// is stored as '' and reads back as one empty item.
void TSettingsStringHandler::SetStringListVar(const QString &VarName, const TStrings *Values)
{
    DonePom();
    QString list;
    for (int i = 0; Values && i < Values->Count(); ++i) {
        if (i > 0)
            list += u' ';
        list += Quote(Values->Strings(i), u'\'');
    }
    iSetVar(VarName, list);
}

void TSettingsStringHandler::GetStringListVar(const QString &VarName, TStrings *Values)
{
    DonePom();
    if (!Values)
        return;
    Values->Clear();
    QString list;
    if (!iGetVar(VarName, list))
        return;
    for (qsizetype pos = 0; pos < list.size();)
        Values->Add(SplitItem(list, pos, u'\''));
}

// Starts from an empty list, so what the variable held is replaced at the next DonePom, even when
// no value is added.
void TSettingsStringHandler::AddStringListVar(const QString &VarName)
{
    DonePom();
    FPomListVarName = VarName;
    FPomList->Clear();
}

void TSettingsStringHandler::AddValueToStringListVar(const QString &VarName, const QString &Value)
{
    if (VarName != FPomListVarName) {
        DonePom();
        // The name is set only after this load: GetStringListVar calls DonePom, which would
        // otherwise store the still empty FPomList over the variable.
        GetStringListVar(VarName, FPomList.get());
        FPomListVarName = VarName;
    }
    FPomList->Add(Value);
}
