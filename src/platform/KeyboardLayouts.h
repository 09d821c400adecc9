#pragma once
// Keyboard layouts and the names of their languages. A layout is one group of the X keyboard
// (XKB); its handle holds the group index in the high word and the language identifier of the
// group's layout in the low word, so two groups of one language have different handles. The
// language comes from a table keyed by the XKB layout name ("cz", "us", ...); the names of a
// language come from ICU.
//
// The layouts are read through a replaceable backend: the XKB one while the program runs on an
// X display, otherwise one layout, that of the system locale. A group change that the backend
// reports is posted as WM_INPUTLANGCHANGE to the application window (lParam: the new handle), so
// that the application's message handler sees it.
#include "platform/Messages.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

using HKL = std::uintptr_t;
using LANGID = std::uint16_t;
using LCID = std::uint32_t;
using LCTYPE = std::uint32_t;

constexpr UINT WM_INPUTLANGCHANGEREQUEST = 0x0050;
constexpr UINT WM_INPUTLANGCHANGE = 0x0051;

// The kinds of locale information that GetLocaleInfoW answers.
constexpr LCTYPE LOCALE_ILANGUAGE = 0x0001;       // language identifier, four hexadecimal digits
constexpr LCTYPE LOCALE_SLANGUAGE = 0x0002;       // language and country in the user-interface language
constexpr LCTYPE LOCALE_SABBREVLANGNAME = 0x0003; // three letters: "CSY", "ENU"
constexpr LCTYPE LOCALE_SNATIVELANGNAME = 0x0004; // the language in itself: "čeština"
constexpr LCTYPE LOCALE_SENGLANGUAGE = 0x1001;    // the language in English: "Czech"

constexpr std::uint16_t SORT_DEFAULT = 0;
constexpr LCID MAKELCID(LANGID LangId, std::uint16_t SortId)
{
    return (LCID(SortId) << 16) | LCID(LangId);
}
constexpr LANGID LANGIDFROMLCID(LCID Locale)
{
    return LANGID(Locale & 0xFFFF);
}
constexpr HKL MakeKeyboardLayoutHandle(int Group, LANGID LangId)
{
    return (HKL(std::uint16_t(Group)) << 16) | HKL(LangId);
}

// The active layout (idThread is not used: one keyboard state serves the whole program).
HKL GetKeyboardLayout(DWORD idThread);
// Fills lpList with up to nBuff handles of the layouts in group order and gives their number;
// with nBuff 0 only the number.
int GetKeyboardLayoutList(int nBuff, HKL *lpList);
// Activates the layout of the handle (Flags are not used); gives the handle that was active
// before, 0 when no layout has that handle or the backend refused.
HKL ActivateKeyboardLayout(HKL hkl, UINT Flags);
// The text of the kind for the locale with its closing NUL into lpLCData; gives the number of
// characters written, NUL included. With cchData 0 gives that number and writes nothing. Gives 0
// for an unknown locale or kind and when the buffer is too small.
int GetLocaleInfoW(LCID Locale, LCTYPE LCType, char16_t *lpLCData, int cchData);

// The language in which LOCALE_SLANGUAGE names languages (an ICU or BCP 47 locale name, "cs",
// "en_US"); empty: the process's user-interface language.
void SetLocaleInfoUILanguage(const QString &Locale);

// The source of the layouts.
class TKeyboardLayoutBackend
{
public:
    virtual ~TKeyboardLayoutBackend() = default;
    // The XKB layout name of every group, in group order; empty when none can be read.
    virtual QStringList Layouts() = 0;
    virtual int ActiveGroup() = 0;
    // False when the group cannot be activated.
    virtual bool ActivateGroup(int Group) = 0;

protected:
    // The active group has changed: posts the notice when this is the installed backend.
    void Changed();
};

// Installs the backend (tests); nullptr goes back to the default one.
void SetKeyboardLayoutBackend(std::shared_ptr<TKeyboardLayoutBackend> Backend);

// The language identifier of an XKB layout name ("cz" 0x0405, "us" 0x0409); 0 when unknown.
LANGID XkbLayoutLanguage(const QString &XkbLayout);
// The layout names of the value of the root window's _XKB_RULES_NAMES property (rules, model,
// layouts, variants and options, each closed by a NUL): "cz,us" gives "cz" and "us".
QStringList XkbRulesLayouts(const QByteArray &RulesNames);
// The handles of the layout names in group order.
std::vector<HKL> XkbLayoutHandles(const QStringList &Layouts);
