// The text, version, date and parameter routines of the shell's utility unit (the file and
// system routines are in uDefFiles.cpp).
#include "program/startup/uDef.h"

#include "package/visual/ZpUDef.h"
#include "platform/QtTranslation.h"

#include <QStringList>

#include <algorithm>
#include <iterator>

QString DiskDirTemp;
QString ParamsUpdate;

namespace {

// The month and day names, short and long.
void CopyNames(const TFormatSettings &From, TFormatSettings &To)
{
    std::copy(std::begin(From.ShortMonthNames), std::end(From.ShortMonthNames), To.ShortMonthNames);
    std::copy(std::begin(From.LongMonthNames), std::end(From.LongMonthNames), To.LongMonthNames);
    std::copy(std::begin(From.ShortDayNames), std::end(From.ShortDayNames), To.ShortDayNames);
    std::copy(std::begin(From.LongDayNames), std::end(From.LongDayNames), To.LongDayNames);
}

TFormatSettings MakeFormat(bool English)
{
    // Start from the platform's Czech set: its names, and what the shell does not fix (the era).
    TFormatSettings F = TFormatSettings::Czech();
    F.CurrencyString = QStringLiteral("Kč");
    F.CurrencyFormat = 3;
    F.NegCurrFormat = 8;
    F.CurrencyDecimals = 2;
    F.DateSeparator = u'.';
    F.TimeSeparator = u':';
    F.ListSeparator = u';';
    F.ThousandSeparator = u' ';
    F.DecimalSeparator = u',';
    F.ShortDateFormat = QStringLiteral("dd.MM.yyyy");
    F.LongDateFormat = QStringLiteral("d. MMMM yyyy");
    F.ShortTimeFormat = QStringLiteral("h:mm");
    F.LongTimeFormat = QStringLiteral("h:mm:ss");
    // The delivered window: it makes two-digit years unusable, and nothing relies on them.
    F.TwoDigitYearCenturyWindow = 28705;
    if (English) {
        // The English names are the platform's invariant ones.
        const TFormatSettings Names = TFormatSettings::Invariant();
        CopyNames(Names, F);
        F.TimeAMString = QStringLiteral("AM.");
        F.TimePMString = QStringLiteral("PM.");
    } else {
        // The platform's Czech names are the shell's, but for the short month names.
        F.TimeAMString = QStringLiteral("dop.");
        F.TimePMString = QStringLiteral("odp.");
        const char *Roman[12] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII"};
        for (int i = 0; i < 12; ++i)
            F.ShortMonthNames[i] = QLatin1String(Roman[i]);
    }
    return F;
}

void SetFormat(const TFormatSettings &From)
{
    // Only what the sets fix; the rest of the current settings stays. Nothing in this platform
    // replaces the settings when the system's locale changes, so they stay as set.
    TFormatSettings &To = FormatSettings;
    CopyNames(From, To);
    To.ShortDateFormat = From.ShortDateFormat;
    To.LongDateFormat = From.LongDateFormat;
    To.ShortTimeFormat = From.ShortTimeFormat;
    To.LongTimeFormat = From.LongTimeFormat;
    To.CurrencyString = From.CurrencyString;
    To.CurrencyFormat = From.CurrencyFormat;
    To.CurrencyDecimals = From.CurrencyDecimals;
    To.NegCurrFormat = From.NegCurrFormat;
    To.ThousandSeparator = From.ThousandSeparator;
    To.DecimalSeparator = From.DecimalSeparator;
    To.ListSeparator = From.ListSeparator;
    To.TimeSeparator = From.TimeSeparator;
    To.DateSeparator = From.DateSeparator;
    To.TimeAMString = From.TimeAMString;
    To.TimePMString = From.TimePMString;
    To.TwoDigitYearCenturyWindow = From.TwoDigitYearCenturyWindow;
}

// Takes the next part off a version text (which keeps what follows the part's ".").
std::int32_t TakeVersionPart(QString &Rest)
{
    if (Rest.isEmpty())
        return VerPartMissing;
    QString Part;
    const qsizetype Dot = Rest.indexOf(u'.');
    if (Dot < 0) {
        Part = Rest;
        Rest.clear();
    } else {
        Part = Rest.left(Dot);
        Rest = Rest.mid(Dot + 1);
    }
    int Value = 0;
    return TryStrToInt(Part, Value) ? Value : VerPartInvalid;
}

int DatePart(const QString &Text, int Index, int Count)
{
    return StrToInt(Copy(Text, Index, Count));
}

} // namespace

const TFormatSettings CZFormat = MakeFormat(false);
const TFormatSettings ENFormat = MakeFormat(true);
QString sTimeLogFormat;

void uDefInitialization()
{
    SetCZFormat();
    sTimeLogFormat = QStringLiteral("dd.mm.yyyy hh:nn:ss.zzz");
}

void uDefFinalization()
{
    DiskDirTemp.clear();
    ParamsUpdate.clear();
    sTimeLogFormat.clear();
}

namespace {
// The unit's start and end with the program's; defined after the globals it touches, so that
// they exist before it runs and after it ends.
struct TUnitLifetime
{
    TUnitLifetime() { uDefInitialization(); }
    ~TUnitLifetime() { uDefFinalization(); }
} UnitLifetime;
} // namespace

QString Str_ToSpace(const QString &S)
{
    QString R = S;
    R.replace(u'_', u' ');
    return R;
}

void GetFirstStr(const QString &Source, QString &First, QString &Rest)
{
    const qsizetype Blank = Source.indexOf(u' ');
    if (Blank < 0) {
        First = Source;
        Rest.clear();
        return;
    }
    // Copies first: Source may be one of the outputs.
    const QString Head = Source.left(Blank);
    Rest = Source.mid(Blank + 1);
    First = Head;
}

void GetFirstParam(const QString &Source, QString &First, QString &Rest)
{
    const QString S = Trim(Source);
    if (!S.startsWith(u'"')) {
        GetFirstStr(S, First, Rest);
        return;
    }
    QString Token;
    bool Closing = false;
    for (qsizetype i = 1; i < S.size(); ++i) {
        const QChar C = S.at(i);
        if (!Closing) {
            if (C == u'"')
                Closing = true;
            else
                Token += C;
        } else if (C == u'"') {
            Token += u'"';
            Closing = false;
        } else {
            // The character after the closing quote (normally the blank) ends the token.
            Rest = S.mid(i + 1);
            First = Token;
            return;
        }
    }
    Rest.clear();
    First = Token;
}

bool StrInParams(const QString &Text, const QString &List)
{
    QString Rest = List;
    while (!Trim(Rest).isEmpty()) {
        QString Token;
        GetFirstParam(Rest, Token, Rest);
        if (Token == Text)
            return true;
    }
    return false;
}

QString DequotedStr(const QString &Text, QChar Quote)
{
    QString R = Text;
    const qsizetype First = R.indexOf(Quote);
    if (First >= 0)
        R.remove(First, 1);
    const qsizetype Last = R.lastIndexOf(Quote);
    if (Last >= 0)
        R.remove(Last, 1);
    return R;
}

QString BooleanToStr(bool Value)
{
    return Value ? QStringLiteral("1") : QStringLiteral("0");
}

bool StrToBoolean(const QString &Text)
{
    if (Text == u"1")
        return true;
    static const char *const Words[] = {"true", "ok", "yes", "ano"};
    for (const char *W : Words)
        if (Text.compare(QLatin1String(W), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

int BooleanToInt(bool Value)
{
    return Value ? 1 : 0;
}

TDateTime StrDateToDateTime(const QString &Text)
{
    return EncodeDate(DatePart(Text, 1, 4), DatePart(Text, 6, 2), DatePart(Text, 9, 2));
}

QString DateTimeToStrDate(TDateTime Value)
{
    std::uint16_t Y, M, D;
    DecodeDate(Value, Y, M, D);
    return QStringLiteral("%1-%2-%3").arg(Y, 4, 10, QChar(u'0')).arg(M, 2, 10, QChar(u'0')).arg(D, 2, 10, QChar(u'0'));
}

QString DateTimeToStrDateTime(TDateTime Value)
{
    std::uint16_t H, N, S, Ms;
    DecodeTime(Value, H, N, S, Ms);
    return DateTimeToStrDate(Value) +
           QStringLiteral(" %1-%2-%3").arg(H, 2, 10, QChar(u'0')).arg(N, 2, 10, QChar(u'0')).arg(S, 2, 10, QChar(u'0'));
}

std::int32_t VerComp(const QString &A, const QString &B)
{
    QString RestA = A, RestB = B;
    for (;;) {
        const std::int32_t PartA = TakeVersionPart(RestA);
        if (PartA == VerPartInvalid)
            return VerPartInvalid;
        const std::int32_t PartB = TakeVersionPart(RestB);
        if (PartB == VerPartInvalid)
            return VerPartInvalid;
        if (PartA != PartB)
            return PartA < PartB ? -1 : 1;
        if (PartA == VerPartMissing)
            return 0;
    }
}

void CutVersion(const QString &Version, std::int32_t &Major, std::int32_t &Second, std::int32_t &Third)
{
    QString Rest = Version;
    Major = TakeVersionPart(Rest);
    if (Major == VerPartMissing || Major == VerPartInvalid)
        return;
    Second = TakeVersionPart(Rest);
    if (Second == VerPartMissing || Second == VerPartInvalid)
        return;
    Third = TakeVersionPart(Rest);
}

std::int32_t VerCompMinor(const QString &A, const QString &B)
{
    const auto MajorMinor = [](const QString &V) {
        std::int32_t Major = 0, Second = 0, Third = 0;
        CutVersion(V, Major, Second, Third);
        return QStringLiteral("%1.%2.0").arg(Major).arg(Second);
    };
    return VerComp(MajorMinor(A), MajorMinor(B));
}

// The language's formats, and Qt's own dialogs in that language.
void SetCZFormat()
{
    SetFormat(CZFormat);
    SetQtDialogLanguage(QStringLiteral("cs"));
}

void SetENFormat()
{
    SetFormat(ENFormat);
    SetQtDialogLanguage(QStringLiteral("en"));
}

TParams::TParams(const QString &Text)
{
    SetCaseSensitive(false);
    SetNameValueSeparator(u':');
    SetAsString(Text);
}

void TParams::SetAsString(const QString &Text)
{
    QString Rest = Trim(Text);
    Clear();
    SetNameValueSeparator(u':');
    for (;;) {
        QString Token;
        ::GetFirstParam(Rest, Token, Rest, u'"');
        if (Token.isEmpty())
            break;
        Add(Token);
    }
}

QString TParams::GetAsString() const
{
    QString R;
    for (int i = 0; i < Count(); ++i)
        R += QStringLiteral(" \"") + Strings(i) + u'"';
    return Trim(R);
}

bool TParams::Exists(const QString &Name) const
{
    return IndexOfName(Name) >= 0;
}
