#include "package/foundation/ZpKeyboardLayout.h"

#include "platform/StringList.h"
#include "platform/SysUtils.h"

#include <algorithm>

std::vector<TZpKeyboardLayoutNames> ArrNames;
TZpKeyboardLayoutWorker *ZpKeyboardLayoutWorker = nullptr;

namespace {

// The place of a name kind in TZpKeyboardLayoutNames; -1 for no kind.
int NameIndex(int LocaleType)
{
    switch (LocaleType) {
    case LOCALE_ILANGUAGE:
        return 0;
    case LOCALE_SLANGUAGE:
        return 1;
    case LOCALE_SENGLANGUAGE:
        return 2;
    case LOCALE_SABBREVLANGNAME:
        return 3;
    case LOCALE_SNATIVELANGNAME:
        return 4;
    default:
        return -1;
    }
}

constexpr LCTYPE NameKinds[5] = {LOCALE_ILANGUAGE, LOCALE_SLANGUAGE, LOCALE_SENGLANGUAGE, LOCALE_SABBREVLANGNAME,
    LOCALE_SNATIVELANGNAME};

// The locale text, cut at its first NUL; empty for an unknown locale.
QString GetLInfo(LCID Locale, LCTYPE Kind)
{
    const int Length = GetLocaleInfoW(Locale, Kind, nullptr, 0);
    if (Length <= 0)
        return QString();
    std::vector<char16_t> Buffer(std::size_t(Length), u'\0');
    if (GetLocaleInfoW(Locale, Kind, Buffer.data(), Length) <= 0)
        return QString();
    const auto End = std::find(Buffer.begin(), Buffer.end(), u'\0');
    return QString::fromUtf16(Buffer.data(), qsizetype(End - Buffer.begin()));
}

LCID LocaleOfLayout(HKL Layout)
{
    return MAKELCID(LANGID(Layout & 0xFFFF), SORT_DEFAULT);
}

std::vector<HKL> InstalledLayouts()
{
    const int Count = GetKeyboardLayoutList(0, nullptr);
    std::vector<HKL> List(std::size_t(std::max(Count, 0)));
    const int Got = GetKeyboardLayoutList(Count, List.data());
    List.resize(std::size_t(std::clamp(Got, 0, Count)));
    return List;
}

void FillNames()
{
    std::vector<TZpKeyboardLayoutNames> Names;
    for (HKL Layout : InstalledLayouts()) {
        TZpKeyboardLayoutNames N;
        for (int I = 0; I < 5; ++I)
            N[std::size_t(I)] = GetLInfo(LocaleOfLayout(Layout), NameKinds[I]);
        Names.push_back(std::move(N));
    }
    ArrNames = std::move(Names);
}

bool IsLayoutMessage(UINT Msg)
{
    return Msg == WM_INPUTLANGCHANGEREQUEST || Msg == WM_INPUTLANGCHANGE || Msg == WM_ZP_KEYBOARDLAYOUT_REFRESH;
}

// At unload the worker goes with the names; the application object may be gone by then, so its
// message handler is left alone.
bool Finalizing = false;
struct TFinalization
{
    ~TFinalization()
    {
        Finalizing = true;
        delete ZpKeyboardLayoutWorker;
        ZpKeyboardLayoutWorker = nullptr;
        ArrNames.clear();
    }
} Finalization;

// The worker's message handler. A handler that outlives the worker (kept in a chain by a later
// one) passes messages on to the handler the worker replaced.
struct TWorkerHook
{
    TZpKeyboardLayoutWorker *Worker;
    std::weak_ptr<bool> Alive;
    TMessageEvent Previous;

    void operator()(TMsg &Msg, bool &Handled) const
    {
        if (!Alive.expired())
            Worker->AppMessage(Msg, Handled);
        else if (Previous)
            Previous(Msg, Handled);
    }
};

} // namespace

// ---- TZpKeyboardLayoutWorker ----------------------------------------------------------------

TZpKeyboardLayoutWorker::TZpKeyboardLayoutWorker()
{
    ReadActiveNames();
    FillNames();
    GetApplicationOnMessage(FOnOldAppMessage);
    SetApplicationOnMessage(TWorkerHook{this, FAlive, FOnOldAppMessage});
}

TZpKeyboardLayoutWorker::~TZpKeyboardLayoutWorker()
{
    if (Finalizing)
        return;
    // The earlier handler comes back only while the worker's own is the application's: a handler
    // installed later (the main window's, hooked while the login dialog's indicator held the
    // worker) keeps calling the worker's, which passes everything on once the worker is gone.
    TMessageEvent Current;
    GetApplicationOnMessage(Current);
    const TWorkerHook *Own = Current.target<TWorkerHook>();
    if (Own && Own->Worker == this)
        SetApplicationOnMessage(FOnOldAppMessage);
}

void TZpKeyboardLayoutWorker::RegisterCallOnChange(TZpKeyboardLayout *Obj)
{
    if (Obj && std::find(FCallOnChangeArr.begin(), FCallOnChangeArr.end(), Obj) == FCallOnChangeArr.end())
        FCallOnChangeArr.push_back(Obj);
}

void TZpKeyboardLayoutWorker::UnregisterCallOnChange(TZpKeyboardLayout *Obj)
{
    FCallOnChangeArr.erase(std::remove(FCallOnChangeArr.begin(), FCallOnChangeArr.end(), Obj), FCallOnChangeArr.end());
}

void TZpKeyboardLayoutWorker::LocalesList(TStrings *List, int LocaleType) const
{
    if (!List)
        return;
    List->Clear();
    const int Index = NameIndex(LocaleType);
    if (Index < 0)
        return;
    for (const TZpKeyboardLayoutNames &Names : ArrNames) {
        const QString &Name = Names[std::size_t(Index)];
        if (!Name.trimmed().isEmpty())
            List->Add(Name);
    }
}

HKL TZpKeyboardLayoutWorker::Handle() const
{
    return GetKeyboardLayout(0);
}

void TZpKeyboardLayoutWorker::ReadActiveNames()
{
    FUpdating = true;
    const LCID Locale = LocaleOfLayout(GetKeyboardLayout(0));
    FLayoutName = GetLInfo(Locale, LOCALE_ILANGUAGE);
    FLocalizedName = GetLInfo(Locale, LOCALE_SLANGUAGE);
    FEnglishName = GetLInfo(Locale, LOCALE_SENGLANGUAGE);
    FAbbreviatedName = GetLInfo(Locale, LOCALE_SABBREVLANGNAME);
    FNativeName = GetLInfo(Locale, LOCALE_SNATIVELANGNAME);
    FUpdating = false;
}

void TZpKeyboardLayoutWorker::SetName(QString &Field, const QString &Value, LCTYPE Kind)
{
    if (Value == Field)
        return;
    Field = Value;
    if (!FUpdating)
        SetKeyboardLayout(Value, Kind);
    DoCallChange();
}

void TZpKeyboardLayoutWorker::SetKeyboardLayout(const QString &Value, LCTYPE Kind)
{
    const QString Wanted = AnsiUpperCase(Value.trimmed());
    if (!Wanted.isEmpty()) {
        for (HKL Layout : InstalledLayouts()) {
            if (AnsiUpperCase(GetLInfo(LocaleOfLayout(Layout), Kind).trimmed()) == Wanted) {
                ActivateKeyboardLayout(Layout, 0);
                break;
            }
        }
    }
    ReadActiveNames();
}

void TZpKeyboardLayoutWorker::DoCallChange()
{
    // A handler may free components, this worker included: the walk goes over a copy and skips
    // what has gone meanwhile.
    const std::weak_ptr<bool> Alive = FAlive;
    const std::vector<TZpKeyboardLayout *> Calls = FCallOnChangeArr;
    for (auto It = Calls.rbegin(); It != Calls.rend(); ++It) {
        if (Alive.expired())
            return;
        if (std::find(FCallOnChangeArr.begin(), FCallOnChangeArr.end(), *It) == FCallOnChangeArr.end())
            continue;
        (*It)->CallChange();
    }
}

void TZpKeyboardLayoutWorker::AppMessage(TMsg &Msg, bool &Handled)
{
    // Locals: a change handler may free the worker.
    const TMessageEvent Previous = FOnOldAppMessage;
    if (IsLayoutMessage(Msg.message)) {
        DefWindowProc(GetApplicationHandle(), Msg.message, Msg.wParam, Msg.lParam);
        TMessageEvent Current;
        GetApplicationOnMessage(Current);
        // Nothing that runs meanwhile re-enters this handler.
        SetApplicationOnMessage(nullptr);
        const std::weak_ptr<bool> Alive = FAlive;
        ReadActiveNames();
        FillNames();
        DoCallChange();
        // A worker freed meanwhile found no handler of its own to take away: when its handler was
        // the application's, the earlier one comes back; a later handler chained on it stays.
        const TWorkerHook *Own = Current.target<TWorkerHook>();
        const bool OwnWentAway =
            Alive.expired() && Own && !Own->Alive.owner_before(Alive) && !Alive.owner_before(Own->Alive);
        SetApplicationOnMessage(OwnWentAway ? Previous : Current);
    }
    if (Previous)
        Previous(Msg, Handled);
}

// ---- TZpKeyboardLayout ----------------------------------------------------------------------

TZpKeyboardLayout::TZpKeyboardLayout(TComponent *AOwner) : TComponent(AOwner)
{
    if (!ZpKeyboardLayoutWorker)
        ZpKeyboardLayoutWorker = new TZpKeyboardLayoutWorker();
    ZpKeyboardLayoutWorker->RegisterCallOnChange(this);
}

TZpKeyboardLayout::~TZpKeyboardLayout()
{
    if (ZpKeyboardLayoutWorker) {
        ZpKeyboardLayoutWorker->UnregisterCallOnChange(this);
        if (ZpKeyboardLayoutWorker->CallObjCount() == 0) {
            TZpKeyboardLayoutWorker *Worker = ZpKeyboardLayoutWorker;
            ZpKeyboardLayoutWorker = nullptr;
            delete Worker;
        }
    }
}

void TZpKeyboardLayout::CallChange()
{
    const TComponentState State = ComponentState();
    if (State.Contains(csLoading) || State.Contains(csReading) || State.Contains(csDesigning))
        return;
    if (OnChange)
        OnChange(this);
}

HKL TZpKeyboardLayout::Handle() const
{
    return ZpKeyboardLayoutWorker ? ZpKeyboardLayoutWorker->Handle() : 0;
}

#define ZP_KEYBOARD_LAYOUT_NAME(Name)                                                                              \
    QString TZpKeyboardLayout::Name() const                                                                        \
    {                                                                                                              \
        return ZpKeyboardLayoutWorker ? ZpKeyboardLayoutWorker->Name() : QString();                                \
    }                                                                                                              \
    void TZpKeyboardLayout::Set##Name(const QString &Value)                                                        \
    {                                                                                                              \
        if (ZpKeyboardLayoutWorker)                                                                                \
            ZpKeyboardLayoutWorker->Set##Name(Value);                                                              \
    }
ZP_KEYBOARD_LAYOUT_NAME(LayoutName)
ZP_KEYBOARD_LAYOUT_NAME(LocalizedName)
ZP_KEYBOARD_LAYOUT_NAME(EnglishName)
ZP_KEYBOARD_LAYOUT_NAME(AbbreviatedName)
ZP_KEYBOARD_LAYOUT_NAME(NativeName)
#undef ZP_KEYBOARD_LAYOUT_NAME

void TZpKeyboardLayout::LocalesList(TStrings *List, int LocaleType) const
{
    if (ZpKeyboardLayoutWorker)
        ZpKeyboardLayoutWorker->LocalesList(List, LocaleType);
    else if (List)
        List->Clear();
}
