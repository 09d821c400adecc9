#include "platform/KeyboardLayouts.h"

#include "platform/Application.h"
#include "platform/KeyboardLayoutsXkb.h"

#include <QCoreApplication>
#include <QLocale>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <mutex>

namespace {

// The languages of the XKB layouts: identifier, three-letter abbreviation and the ICU locale
// whose names the language takes.
struct TLayoutLanguage
{
    const char *Xkb;
    LANGID LangId;
    const char *Abbreviation;
    const char *IcuLocale;
};

// Order matters where rows share a language, because the search by language alone takes the first:
// "de_LU" has no row of its own and gets "de" (0x0407), not "at" or "ch".
constexpr TLayoutLanguage LayoutLanguages[] = {
    {"cz", 0x0405, "CSY", "cs_CZ"},
    {"us", 0x0409, "ENU", "en_US"},
    {"gb", 0x0809, "ENG", "en_GB"},
    {"sk", 0x041B, "SKY", "sk_SK"},
    {"de", 0x0407, "DEU", "de_DE"},
    {"at", 0x0C07, "DEA", "de_AT"},
    {"ch", 0x0807, "DES", "de_CH"},
    {"pl", 0x0415, "PLK", "pl_PL"},
    {"hu", 0x040E, "HUN", "hu_HU"},
    {"fr", 0x040C, "FRA", "fr_FR"},
    {"be", 0x080C, "FRB", "fr_BE"},
    {"it", 0x0410, "ITA", "it_IT"},
    {"es", 0x0C0A, "ESN", "es_ES"},
    {"pt", 0x0816, "PTG", "pt_PT"},
    {"nl", 0x0413, "NLD", "nl_NL"},
    {"dk", 0x0406, "DAN", "da_DK"},
    {"se", 0x041D, "SVE", "sv_SE"},
    {"no", 0x0414, "NOR", "nb_NO"},
    {"fi", 0x040B, "FIN", "fi_FI"},
    {"ee", 0x0425, "ETI", "et_EE"},
    {"lv", 0x0426, "LVI", "lv_LV"},
    {"lt", 0x0427, "LTH", "lt_LT"},
    {"si", 0x0424, "SLV", "sl_SI"},
    {"hr", 0x041A, "HRV", "hr_HR"},
    {"ro", 0x0418, "ROM", "ro_RO"},
    {"bg", 0x0402, "BGR", "bg_BG"},
    {"gr", 0x0408, "ELL", "el_GR"},
    {"tr", 0x041F, "TRK", "tr_TR"},
    {"ru", 0x0419, "RUS", "ru_RU"},
    {"ua", 0x0422, "UKR", "uk_UA"},
    {"by", 0x0423, "BEL", "be_BY"},
    {"jp", 0x0411, "JPN", "ja_JP"},
    {"kr", 0x0412, "KOR", "ko_KR"},
    {"cn", 0x0804, "CHS", "zh_CN"},
};

const TLayoutLanguage *LanguageOfXkb(const QString &Xkb)
{
    for (const TLayoutLanguage &L : LayoutLanguages)
        if (Xkb == QLatin1String(L.Xkb))
            return &L;
    return nullptr;
}

const TLayoutLanguage *LanguageOfId(LANGID LangId)
{
    // Zero stands for an unknown language in the lookups here, so it finds no row.
    if (LangId == 0)
        return nullptr;
    for (const TLayoutLanguage &L : LayoutLanguages)
        if (L.LangId == LangId)
            return &L;
    return nullptr;
}

// The language of a locale name ("cs_CZ.UTF-8", "en-US"): language and country first, then the
// language alone; 0 when the table has neither.
LANGID LanguageOfLocaleName(const QString &Name)
{
    // QLocale brings the spellings to one form and drops the encoding. A name it cannot read
    // becomes "C", which matches no row and ends in 0.
    const QLocale Locale(Name);
    const QString Full = Locale.name(); // "cs_CZ"
    const QString Language = Full.section(QLatin1Char('_'), 0, 0);
    for (const TLayoutLanguage &L : LayoutLanguages)
        if (Full == QLatin1String(L.IcuLocale))
            return L.LangId;
    for (const TLayoutLanguage &L : LayoutLanguages)
        if (Language == QString::fromLatin1(L.IcuLocale).section(QLatin1Char('_'), 0, 0))
            return L.LangId;
    return 0;
}

// Both sides hold UTF-16, so the units are copied as they are; the copy is needed because callers
// pass a local string.
QString FromIcu(const icu::UnicodeString &S)
{
    return QString(reinterpret_cast<const QChar *>(S.getBuffer()), S.length());
}

std::mutex UILanguageLock;
// Empty means that the system's interface language is used.
QString UILanguage;

icu::Locale UserInterfaceLocale()
{
    QString Name;
    {
        // Held just for the copy, so the Qt and ICU calls below run without the lock.
        std::lock_guard Guard(UILanguageLock);
        Name = UILanguage;
    }
    if (Name.isEmpty()) {
        const QStringList Ui = QLocale::system().uiLanguages();
        Name = Ui.isEmpty() ? QString() : Ui.first();
        // The C locale names languages as its texts do: in English.
        if (Name.isEmpty() || Name == QLatin1String("C") || Name == QLatin1String("POSIX"))
            Name = QStringLiteral("en");
    }
    Name.replace(QLatin1Char('-'), QLatin1Char('_'));
    return icu::Locale(Name.toLatin1().constData());
}

QString LocaleText(const TLayoutLanguage &L, LCTYPE LCType)
{
    const icu::Locale Locale(L.IcuLocale);
    icu::UnicodeString S;
    switch (LCType) {
    case LOCALE_ILANGUAGE:
        // Four hexadecimal digits, zero-padded and in lower case: 0x0405 gives "0405", 0x0C0A
        // gives "0c0a".
        return QStringLiteral("%1").arg(L.LangId, 4, 16, QLatin1Char('0'));
    case LOCALE_SLANGUAGE:
        // ICU fills S and returns a reference to it. This name may include the country; the two
        // getDisplayLanguage cases give the language alone.
        return FromIcu(Locale.getDisplayName(UserInterfaceLocale(), S));
    case LOCALE_SABBREVLANGNAME:
        return QString::fromLatin1(L.Abbreviation);
    case LOCALE_SNATIVELANGNAME:
        return FromIcu(Locale.getDisplayLanguage(Locale, S));
    case LOCALE_SENGLANGUAGE:
        return FromIcu(Locale.getDisplayLanguage(icu::Locale::getEnglish(), S));
    default:
        // The empty text makes GetLocaleInfoW return 0 for types not handled here.
        return QString();
    }
}

// Without an X display: one layout, that of the system locale.
class TSystemLocaleBackend : public TKeyboardLayoutBackend
{
public:
    QStringList Layouts() override
    {
        const LANGID Lang = LanguageOfLocaleName(QLocale::system().name());
        if (const TLayoutLanguage *L = LanguageOfId(Lang))
            return {QString::fromLatin1(L->Xkb)};
        // One unnamed layout instead of an empty list: it yields a handle with language 0, and
        // callers can index the first entry.
        return {QString()};
    }
    int ActiveGroup() override { return 0; }
    bool ActivateGroup(int Group) override { return Group == 0; }
};

std::mutex BackendLock;
std::shared_ptr<TKeyboardLayoutBackend> InstalledBackend;
std::shared_ptr<TKeyboardLayoutBackend> DefaultBackend;

// Returns a shared pointer so that a caller's backend stays alive even if another is installed
// meanwhile.
std::shared_ptr<TKeyboardLayoutBackend> Backend()
{
    std::lock_guard Guard(BackendLock);
    if (InstalledBackend)
        return InstalledBackend;
    if (!DefaultBackend) {
        // Before the Qt application exists the display is not known yet: the system locale
        // answers, and the choice is made again later.
        if (!QCoreApplication::instance())
            return std::make_shared<TSystemLocaleBackend>();
        // Runs with BackendLock held, so a backend must not call Changed() while it is being
        // created: that would take the same mutex twice.
        DefaultBackend = CreateXkbKeyboardLayoutBackend();
        if (!DefaultBackend)
            DefaultBackend = std::make_shared<TSystemLocaleBackend>();
    }
    return DefaultBackend;
}

// The handles of the backend's layouts; never empty.
std::vector<HKL> LayoutHandles(TKeyboardLayoutBackend &B)
{
    QStringList Layouts = B.Layouts();
    if (Layouts.isEmpty())
        Layouts = TSystemLocaleBackend().Layouts();
    return XkbLayoutHandles(Layouts);
}

} // namespace

// Only the backend in use may announce a change; one that has been replaced is ignored.
void TKeyboardLayoutBackend::Changed()
{
    {
        std::lock_guard Guard(BackendLock);
        const TKeyboardLayoutBackend *Current = InstalledBackend ? InstalledBackend.get() : DefaultBackend.get();
        if (Current != this)
            return;
    }
    // The lock must be released by now, because GetKeyboardLayout takes it again through
    // Backend().
    if (const HWND Wnd = GetApplicationHandle())
        PostMessage(Wnd, WM_INPUTLANGCHANGE, 0, LPARAM(GetKeyboardLayout(0)));
}

// A null pointer brings back the default choice.
void SetKeyboardLayoutBackend(std::shared_ptr<TKeyboardLayoutBackend> Backend)
{
    std::lock_guard Guard(BackendLock);
    InstalledBackend = std::move(Backend);
}

HKL GetKeyboardLayout(DWORD)
{
    const auto B = Backend();
    const std::vector<HKL> Handles = LayoutHandles(*B);
    const int Group = B->ActiveGroup();
    // A group outside the list falls back to the first layout: with two handles, group 3 gives
    // handle 0.
    return Handles[std::size_t(Group >= 0 && Group < int(Handles.size()) ? Group : 0)];
}

// Without a buffer the answer is the number of layouts; otherwise it is the number copied. With
// three layouts and room for two, the first two are copied and 2 is returned.
int GetKeyboardLayoutList(int nBuff, HKL *lpList)
{
    const auto B = Backend();
    const std::vector<HKL> Handles = LayoutHandles(*B);
    if (nBuff <= 0 || !lpList)
        return int(Handles.size());
    const int N = std::min(nBuff, int(Handles.size()));
    std::copy_n(Handles.begin(), N, lpList);
    return N;
}

HKL ActivateKeyboardLayout(HKL hkl, UINT)
{
    const auto B = Backend();
    const std::vector<HKL> Handles = LayoutHandles(*B);
    const auto It = std::find(Handles.begin(), Handles.end(), hkl);
    if (It == Handles.end())
        return 0;
    const int Before = B->ActiveGroup();
    // Taken before the switch, since afterwards the active group is the new one.
    const HKL Previous = Handles[std::size_t(Before >= 0 && Before < int(Handles.size()) ? Before : 0)];
    // The handle's position is the group number, so the list must keep the backend's order.
    if (!B->ActivateGroup(int(It - Handles.begin())))
        return 0;
    return Previous;
}

int GetLocaleInfoW(LCID Locale, LCTYPE LCType, char16_t *lpLCData, int cchData)
{
    const TLayoutLanguage *L = LanguageOfId(LANGIDFROMLCID(Locale));
    if (!L || cchData < 0)
        return 0;
    const QString Text = LocaleText(*L, LCType);
    if (Text.isEmpty())
        return 0;
    // Counts the closing NUL: "CSY" needs 4, which is also the answer when cchData is 0. A buffer
    // of 3 gets nothing and the call returns 0, never a shortened text.
    const int Needed = int(Text.size()) + 1;
    if (cchData == 0)
        return Needed;
    if (cchData < Needed || !lpLCData)
        return 0;
    std::copy_n(reinterpret_cast<const char16_t *>(Text.utf16()), Text.size(), lpLCData);
    lpLCData[Text.size()] = u'\0';
    return Needed;
}

void SetLocaleInfoUILanguage(const QString &Locale)
{
    std::lock_guard Guard(UILanguageLock);
    UILanguage = Locale;
}

LANGID XkbLayoutLanguage(const QString &XkbLayout)
{
    const TLayoutLanguage *L = LanguageOfXkb(XkbLayout.trimmed());
    return L ? L->LangId : 0;
}

QStringList XkbRulesLayouts(const QByteArray &RulesNames)
{
    // rules NUL model NUL layouts NUL variants NUL options NUL
    const QList<QByteArray> Fields = RulesNames.split('\0');
    if (Fields.size() < 3)
        return {};
    QStringList Layouts;
    for (const QByteArray &L : Fields[2].split(','))
        Layouts << QString::fromLatin1(L).trimmed();
    // Splitting an empty field still yields one empty string, which means no layouts. An empty
    // entry among others stays, as removing it would shift the group numbers behind it.
    if (Layouts.size() == 1 && Layouts.first().isEmpty())
        return {};
    return Layouts;
}

// An unknown layout keeps its place with language 0: "us", "xx" gives group 0 with 0x0409 and
// group 1 with 0.
std::vector<HKL> XkbLayoutHandles(const QStringList &Layouts)
{
    std::vector<HKL> Handles;
    for (int G = 0; G < Layouts.size(); ++G)
        Handles.push_back(MakeKeyboardLayoutHandle(G, XkbLayoutLanguage(Layouts[G])));
    return Handles;
}
