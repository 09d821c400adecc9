#include "FakeKeyboard.h"

#include "package/foundation/ZpKeyboardLayout.h"
#include "platform/Application.h"
#include "platform/Component.h"
#include "platform/KeyboardLayouts.h"
#include "platform/StringList.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace KeyboardTest;

using KeyboardLayouts = TKeyboardFixture;

namespace {

QString LocaleText(LCID Locale, LCTYPE Kind)
{
    const int N = GetLocaleInfoW(Locale, Kind, nullptr, 0);
    if (N <= 0)
        return QStringLiteral("<none>");
    std::vector<char16_t> Buf(std::size_t(N) + 4, u'#');
    EXPECT_EQ(GetLocaleInfoW(Locale, Kind, Buf.data(), N), N);
    EXPECT_EQ(Buf[std::size_t(N) - 1], u'\0');
    EXPECT_EQ(Buf[std::size_t(N)], u'#'); // nothing written past the count
    return QString::fromUtf16(Buf.data(), N - 1);
}

QStringList Listed(const TZpKeyboardLayout &K, int Kind)
{
    TStringList L;
    L.Add(QStringLiteral("stale"));
    K.LocalesList(&L, Kind);
    QStringList Out;
    for (int I = 0; I < L.Count(); ++I)
        Out << L[I];
    return Out;
}

} // namespace

TEST(KeyboardLocaleInfo, NamesOfALanguageFromTheTableAndIcu)
{
    SetLocaleInfoUILanguage(QStringLiteral("en"));
    struct TCase
    {
        LANGID Lang;
        const char *Id, *Abbr, *English, *Native, *LocalizedEn;
    };
    const TCase Cases[] = {
        {0x0405, "0405", "CSY", "Czech", "čeština", "Czech (Czechia)"},
        {0x0409, "0409", "ENU", "English", "English", "English (United States)"},
        {0x0809, "0809", "ENG", "English", "English", "English (United Kingdom)"},
        {0x041B, "041b", "SKY", "Slovak", "slovenčina", "Slovak (Slovakia)"},
        {0x0407, "0407", "DEU", "German", "Deutsch", "German (Germany)"},
        {0x0415, "0415", "PLK", "Polish", "polski", "Polish (Poland)"},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Id);
        const LCID L = MAKELCID(C.Lang, SORT_DEFAULT);
        EXPECT_EQ(LocaleText(L, LOCALE_ILANGUAGE), QString::fromUtf8(C.Id));
        EXPECT_EQ(LocaleText(L, LOCALE_SABBREVLANGNAME), QString::fromUtf8(C.Abbr));
        EXPECT_EQ(LocaleText(L, LOCALE_SENGLANGUAGE), QString::fromUtf8(C.English));
        EXPECT_EQ(LocaleText(L, LOCALE_SNATIVELANGNAME), QString::fromUtf8(C.Native));
        EXPECT_EQ(LocaleText(L, LOCALE_SLANGUAGE), QString::fromUtf8(C.LocalizedEn));
    }
    // The localized name follows the user-interface language.
    SetLocaleInfoUILanguage(QStringLiteral("cs"));
    EXPECT_EQ(LocaleText(0x0405, LOCALE_SLANGUAGE), QStringLiteral("čeština (Česko)"));
    EXPECT_EQ(LocaleText(0x0409, LOCALE_SLANGUAGE), QStringLiteral("angličtina (Spojené státy)"));
    SetLocaleInfoUILanguage(QString());
}

TEST(KeyboardLocaleInfo, UnknownLocalesKindsAndShortBuffersGiveNothing)
{
    char16_t Buf[8] = {u'#', u'#', u'#', u'#', u'#', u'#', u'#', u'#'};
    // Language 0 (an unknown layout) and a language outside the table.
    for (LCID L : {LCID(0), LCID(0x0456)})
        for (LCTYPE K : {LOCALE_ILANGUAGE, LOCALE_SLANGUAGE, LOCALE_SABBREVLANGNAME, LOCALE_SNATIVELANGNAME, LOCALE_SENGLANGUAGE})
            EXPECT_EQ(GetLocaleInfoW(L, K, Buf, 8), 0) << L << " " << K;
    EXPECT_EQ(GetLocaleInfoW(0x0405, 5, Buf, 8), 0);
    // "CSY" needs four characters with its NUL: three are refused and nothing is written.
    EXPECT_EQ(GetLocaleInfoW(0x0405, LOCALE_SABBREVLANGNAME, nullptr, 0), 4);
    EXPECT_EQ(GetLocaleInfoW(0x0405, LOCALE_SABBREVLANGNAME, Buf, 3), 0);
    EXPECT_EQ(Buf[0], u'#');
    EXPECT_EQ(GetLocaleInfoW(0x0405, LOCALE_SABBREVLANGNAME, Buf, 4), 4);
    EXPECT_EQ(QString::fromUtf16(Buf), QStringLiteral("CSY"));
}

TEST(KeyboardXkbMapping, TheRulesLayoutListGivesGroupHandles)
{
    const QByteArray Rules("evdev\0pc105\0cz,us\0qwerty,\0grp:alt_shift_toggle\0", 46);
    const QStringList Layouts = XkbRulesLayouts(Rules);
    EXPECT_EQ(Layouts, (QStringList{"cz", "us"}));
    EXPECT_EQ(XkbLayoutHandles(Layouts), (std::vector<HKL>{0x00000405, 0x00010409}));
    // One language twice: the group tells the handles apart.
    EXPECT_EQ(XkbLayoutHandles({"cz", "us", "cz"}), (std::vector<HKL>{0x00000405, 0x00010409, 0x00020405}));
    // An unknown layout has language 0, so no names.
    EXPECT_EQ(XkbLayoutLanguage(QStringLiteral("xx")), 0);
    EXPECT_EQ(XkbLayoutHandles({"us", "xx"}), (std::vector<HKL>{0x00000409, 0x00010000}));
    // A property that is missing or cut short names no layouts.
    EXPECT_TRUE(XkbRulesLayouts(QByteArray()).isEmpty());
    EXPECT_TRUE(XkbRulesLayouts(QByteArray("evdev\0pc105", 11)).isEmpty());
    EXPECT_TRUE(XkbRulesLayouts(QByteArray("evdev\0pc105\0\0\0\0", 15)).isEmpty());
}

TEST_F(KeyboardLayouts, TheLayoutFunctionsWorkOnTheBackendsGroups)
{
    HKL List[8] = {};
    EXPECT_EQ(GetKeyboardLayoutList(0, nullptr), 3);
    EXPECT_EQ(GetKeyboardLayoutList(2, List), 2);
    EXPECT_EQ(GetKeyboardLayoutList(8, List), 3);
    EXPECT_EQ(List[2], HKL(0x00020405));
    EXPECT_EQ(GetKeyboardLayout(0), HKL(0x00010409));
    // Activation gives the handle active before; an unknown handle changes nothing.
    EXPECT_EQ(ActivateKeyboardLayout(0x00020405, 0), HKL(0x00010409));
    EXPECT_EQ(Keyboard->Active, 2);
    EXPECT_EQ(ActivateKeyboardLayout(0x00030405, 0), HKL(0));
    EXPECT_EQ(ActivateKeyboardLayout(0x0405, 0), HKL(0x00020405));
    EXPECT_EQ(Keyboard->Active, 0);
}

TEST_F(KeyboardLayouts, WithoutAnXDisplayTheSystemLocaleGivesTheOneLayout)
{
    SetKeyboardLayoutBackend(nullptr);
    EXPECT_EQ(GetKeyboardLayoutList(0, nullptr), 1);
    const HKL Only = GetKeyboardLayout(0);
    EXPECT_EQ(Only >> 16, HKL(0));
    EXPECT_EQ(ActivateKeyboardLayout(Only, 0), Only);
    EXPECT_EQ(ActivateKeyboardLayout(Only | 0x10000, 0), HKL(0));
    // An empty layout list from a backend also leaves that one layout.
    Keyboard->Groups.clear();
    SetKeyboardLayoutBackend(Keyboard);
    EXPECT_EQ(GetKeyboardLayoutList(0, nullptr), 1);
    EXPECT_EQ(GetKeyboardLayout(0), Only);
}

TEST_F(KeyboardLayouts, SettingANameSwitchesToTheFirstLayoutThatHasIt)
{
    TZpKeyboardLayout K(nullptr);
    int Changes = 0;
    K.OnChange = [&](TObject *Sender) {
        EXPECT_EQ(Sender, &K);
        ++Changes;
    };
    EXPECT_EQ(K.AbbreviatedName(), QStringLiteral("ENU"));
    EXPECT_EQ(K.Handle(), HKL(0x00010409));

    K.SetAbbreviatedName(QStringLiteral(" csy "));
    EXPECT_EQ(Keyboard->Active, 0);
    EXPECT_EQ(K.AbbreviatedName(), QStringLiteral("CSY"));
    EXPECT_EQ(K.LocalizedName(), QStringLiteral("Czech (Czechia)"));
    EXPECT_EQ(K.Handle(), HKL(0x00000405));
    EXPECT_EQ(Changes, 1);
    DeliverNotices(); // the keyboard's own notice of the switch
    EXPECT_EQ(Changes, 2);

    // A name no layout has: the layout stays, one notice, the names read the active layout.
    Changes = 0;
    const int Activations = Keyboard->Activations;
    K.SetLocalizedName(QStringLiteral("Klingon"));
    EXPECT_EQ(Keyboard->Active, 0);
    EXPECT_EQ(Keyboard->Activations, Activations);
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(K.LocalizedName(), QStringLiteral("Czech (Czechia)"));

    // The value it already has: nothing.
    Changes = 0;
    K.SetLocalizedName(QStringLiteral("Czech (Czechia)"));
    K.SetAbbreviatedName(QStringLiteral("CSY"));
    EXPECT_EQ(Changes, 0);
    EXPECT_EQ(Keyboard->Activations, Activations);
}

TEST_F(KeyboardLayouts, EveryNameOfADoubledLanguageSelectsItsFirstGroup)
{
    TZpKeyboardLayout K(nullptr);
    struct TCase
    {
        void (TZpKeyboardLayout::*Set)(const QString &);
        const char *Text;
    };
    const TCase Cases[] = {{&TZpKeyboardLayout::SetLayoutName, "0405"},
        {&TZpKeyboardLayout::SetLocalizedName, "czech (czechia)"},
        {&TZpKeyboardLayout::SetEnglishName, "Czech"},
        {&TZpKeyboardLayout::SetAbbreviatedName, "csy"},
        {&TZpKeyboardLayout::SetNativeName, " ČEŠTINA "}};
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Text);
        UserSwitches(1);
        ASSERT_EQ(K.AbbreviatedName(), QStringLiteral("ENU"));
        (K.*C.Set)(QString::fromUtf8(C.Text));
        EXPECT_EQ(Keyboard->Active, 0);
        EXPECT_EQ(K.Handle(), HKL(0x00000405));
        DeliverNotices();
    }
    // From the second Czech group too, English first and back.
    UserSwitches(2);
    K.SetEnglishName(QStringLiteral("English"));
    EXPECT_EQ(Keyboard->Active, 1);
    K.SetEnglishName(QStringLiteral("Czech"));
    EXPECT_EQ(Keyboard->Active, 0);
}

TEST_F(KeyboardLayouts, LocalesListGivesOneKindOfNameOfEveryLayout)
{
    TZpKeyboardLayout K(nullptr);
    EXPECT_EQ(Listed(K, LOCALE_SABBREVLANGNAME), (QStringList{"CSY", "ENU", "CSY"}));
    EXPECT_EQ(Listed(K, LOCALE_ILANGUAGE), (QStringList{"0405", "0409", "0405"}));
    EXPECT_EQ(Listed(K, LOCALE_SLANGUAGE),
        (QStringList{"Czech (Czechia)", "English (United States)", "Czech (Czechia)"}));
    EXPECT_EQ(Listed(K, LOCALE_SENGLANGUAGE), (QStringList{"Czech", "English", "Czech"}));
    EXPECT_EQ(Listed(K, LOCALE_SNATIVELANGNAME), (QStringList{"čeština", "English", "čeština"}));
    EXPECT_TRUE(Listed(K, 5).isEmpty());
    EXPECT_TRUE(Listed(K, 0).isEmpty());
    ASSERT_EQ(ArrNames.size(), 3u);
    EXPECT_EQ(ArrNames[1], (TZpKeyboardLayoutNames{"0409", "English (United States)", "English", "ENU", "English"}));

    // Layouts without names are left out; the list is read again at a layout message.
    Keyboard->Groups = QStringList{"cz", "xx", "de"};
    EXPECT_EQ(Listed(K, LOCALE_SABBREVLANGNAME), (QStringList{"CSY", "ENU", "CSY"}));
    UserSwitches(2);
    EXPECT_EQ(Listed(K, LOCALE_SABBREVLANGNAME), (QStringList{"CSY", "DEU"}));
    EXPECT_EQ(K.AbbreviatedName(), QStringLiteral("DEU"));
    // An unknown layout active: empty names.
    UserSwitches(1);
    EXPECT_EQ(K.AbbreviatedName(), QString());
    EXPECT_EQ(K.LocalizedName(), QString());
    EXPECT_EQ(K.Handle(), HKL(0x00010000));
}

TEST_F(KeyboardLayouts, WithoutAComponentThereIsNoWorkerAndNoNames)
{
    EXPECT_EQ(ZpKeyboardLayoutWorker, nullptr);
    {
        TZpKeyboardLayout A(nullptr), B(nullptr);
        EXPECT_NE(ZpKeyboardLayoutWorker, nullptr);
        EXPECT_EQ(ZpKeyboardLayoutWorker->CallObjCount(), 2);
    }
    EXPECT_EQ(ZpKeyboardLayoutWorker, nullptr);
}

namespace {

// The handler that was there before the worker: counts every message it sees.
struct TRecorder
{
    std::shared_ptr<std::vector<UINT>> Seen = std::make_shared<std::vector<UINT>>();
    void operator()(TMsg &Msg, bool &) const { Seen->push_back(Msg.message); }
};

// Puts back whatever handler the application had.
struct TAppHandlerGuard
{
    TAppHandlerGuard() { GetApplicationOnMessage(Saved); }
    ~TAppHandlerGuard() { SetApplicationOnMessage(Saved); }
    TMessageEvent Saved;
};

} // namespace

TEST_F(KeyboardLayouts, AGroupChangeReachesEveryComponentOnceLatestFirst)
{
    TAppHandlerGuard Guard;
    TRecorder Earlier;
    SetApplicationOnMessage(Earlier);
    std::vector<int> Order;
    {
        auto A = std::make_unique<TZpKeyboardLayout>(nullptr);
        auto B = std::make_unique<TZpKeyboardLayout>(nullptr);
        auto C = std::make_unique<TZpKeyboardLayout>(nullptr);
        A->OnChange = [&](TObject *) { Order.push_back(1); };
        B->OnChange = [&](TObject *) { Order.push_back(2); };
        C->OnChange = [&](TObject *) { Order.push_back(3); };
        UserSwitches(0);
        EXPECT_EQ(Order, (std::vector<int>{3, 2, 1}));
        EXPECT_EQ(A->AbbreviatedName(), QStringLiteral("CSY"));

        // The request, the change and the private message all read the layout again; other
        // messages pass by.
        const HWND App = GetApplicationHandle();
        Order.clear();
        Keyboard->Active = 1; // switched without a notice
        PostMessage(App, WM_USER + 7);
        DeliverNotices();
        EXPECT_TRUE(Order.empty());
        EXPECT_EQ(A->AbbreviatedName(), QStringLiteral("CSY"));
        for (UINT Msg : {WM_ZP_KEYBOARDLAYOUT_REFRESH, WM_INPUTLANGCHANGEREQUEST, WM_INPUTLANGCHANGE}) {
            Order.clear();
            PostMessage(App, Msg);
            DeliverNotices();
            EXPECT_EQ(Order, (std::vector<int>{3, 2, 1})) << Msg;
        }
        EXPECT_EQ(A->AbbreviatedName(), QStringLiteral("ENU"));
    }
    // The earlier handler saw every message and is back.
    EXPECT_EQ(*Earlier.Seen, (std::vector<UINT>{WM_INPUTLANGCHANGE, WM_USER + 7, WM_ZP_KEYBOARDLAYOUT_REFRESH,
                                   WM_INPUTLANGCHANGEREQUEST, WM_INPUTLANGCHANGE}));
    TMessageEvent Now;
    GetApplicationOnMessage(Now);
    ASSERT_NE(Now.target<TRecorder>(), nullptr);
    EXPECT_EQ(Now.target<TRecorder>()->Seen, Earlier.Seen);
    // A new component makes a new worker that reads everything afresh.
    TZpKeyboardLayout D(nullptr);
    EXPECT_EQ(D.AbbreviatedName(), QStringLiteral("ENU"));
    UserSwitches(2);
    EXPECT_EQ(D.AbbreviatedName(), QStringLiteral("CSY"));
    EXPECT_EQ(Earlier.Seen->size(), 6u);
}

TEST_F(KeyboardLayouts, AComponentLoadingWithItsFormFiresNothingUntilLoaded)
{
    TComponent Form(nullptr);
    Form.BeginLoading();
    auto *K = new TZpKeyboardLayout(&Form);
    int Changes = 0;
    K->OnChange = [&](TObject *) { ++Changes; };
    UserSwitches(0);
    K->SetAbbreviatedName(QStringLiteral("ENU"));
    DeliverNotices();
    EXPECT_EQ(Changes, 0);
    EXPECT_EQ(K->AbbreviatedName(), QStringLiteral("ENU"));
    Form.EndLoading();
    UserSwitches(0);
    EXPECT_EQ(Changes, 1);
    K->SetDesigning(true);
    UserSwitches(1);
    EXPECT_EQ(Changes, 1);
}

TEST_F(KeyboardLayouts, AHandlerMayFreeComponentsAndTheWorker)
{
    TAppHandlerGuard Guard;
    TRecorder Earlier;
    SetApplicationOnMessage(Earlier);
    auto *A = new TZpKeyboardLayout(nullptr);
    auto *B = new TZpKeyboardLayout(nullptr);
    auto *C = new TZpKeyboardLayout(nullptr);
    std::vector<int> Order;
    A->OnChange = [&](TObject *) { Order.push_back(1); };
    B->OnChange = [&](TObject *) { Order.push_back(2); };
    // The latest frees the one that would come next: that one is skipped.
    C->OnChange = [&](TObject *) {
        Order.push_back(3);
        delete B;
        B = nullptr;
    };
    UserSwitches(0);
    EXPECT_EQ(Order, (std::vector<int>{3, 1}));

    // The one handler frees every component and with them the worker.
    Order.clear();
    C->OnChange = [&](TObject *) {
        Order.push_back(3);
        delete A;
        delete C;
    };
    UserSwitches(1);
    EXPECT_EQ(Order, (std::vector<int>{3}));
    EXPECT_EQ(ZpKeyboardLayoutWorker, nullptr);
    TMessageEvent Now;
    GetApplicationOnMessage(Now);
    ASSERT_NE(Now.target<TRecorder>(), nullptr);
    EXPECT_EQ(Earlier.Seen->size(), 2u);
    UserSwitches(0);
    EXPECT_EQ(Earlier.Seen->size(), 3u);
}

// The main window hooks the application's messages while the login dialog's indicator still
// holds the worker: when the dialog goes, the window's hook must stay (its input resets the lock
// count-down), and the messages still reach the handler from before the worker.
TEST_F(KeyboardLayouts, AHandlerChainedOnTheWorkerStaysWhenTheWorkerGoes)
{
    TAppHandlerGuard Guard;
    TRecorder Earlier;
    SetApplicationOnMessage(Earlier);
    auto *K = new TZpKeyboardLayout(nullptr);
    TMessageEvent UnderLater;
    GetApplicationOnMessage(UnderLater);
    TRecorder Later;
    SetApplicationOnMessage([Later, UnderLater](TMsg &Msg, bool &Handled) {
        Later(Msg, Handled);
        if (UnderLater)
            UnderLater(Msg, Handled);
    });
    const HWND App = GetApplicationHandle();
    PostMessage(App, WM_USER + 1);
    DeliverNotices();
    delete K;
    EXPECT_EQ(ZpKeyboardLayoutWorker, nullptr);
    PostMessage(App, WM_USER + 2);
    DeliverNotices();
    EXPECT_EQ(*Later.Seen, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
    EXPECT_EQ(*Earlier.Seen, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));

    // A worker whose handler is still the application's own puts the earlier one back, as ever.
    SetApplicationOnMessage(Earlier);
    delete new TZpKeyboardLayout(nullptr);
    TMessageEvent Now;
    GetApplicationOnMessage(Now);
    ASSERT_NE(Now.target<TRecorder>(), nullptr);
    EXPECT_EQ(Now.target<TRecorder>()->Seen, Earlier.Seen);
}
