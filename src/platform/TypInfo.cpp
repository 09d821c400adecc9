/*
 * Keeps a process-wide registry of published properties and reads or writes them through it.
 * Registration files an information object under its exact class; a lookup walks from a class up
 * through its ancestors and caches the result as one flat map per class, which the next
 * registration discards. Accessors given a name resolve it first, then hand over to the overload
 * taking the information, which checks the object and the kind before calling the stored getter or
 * setter. One mutex guards the registered lists and the cached maps; an atomic counter lets
 * outside caches notice changes.
 */
#include "platform/TypInfo.h"

#include <QHash>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace {

// A property name compared and hashed without letter case, without making a folded copy.
struct TPropKey
{
    QString Name;
    friend bool operator==(const TPropKey &A, const TPropKey &B)
    {
        return A.Name.compare(B.Name, Qt::CaseInsensitive) == 0;
    }
};

// Keys equal under operator== have to hash alike, so each character is case-folded before it is
// mixed in: "Hint" and "HINT" give the same value for the same seed.
size_t qHash(const TPropKey &Key, size_t Seed = 0)
{
    size_t H = Seed;
    for (const QChar C : Key.Name)
        H = H * 31 + C.toCaseFolded().unicode();
    return H;
}

using TFlatProps = QHash<TPropKey, const TPropInfo *>;

struct TPropRegistry
{
    std::mutex Lock;
    // What each class publishes itself; the information objects never move.
    std::map<std::type_index, std::vector<std::unique_ptr<TPropInfo>>> Own;
    // Per class seen (by its type information's address): its own and inherited properties.
    std::unordered_map<const std::type_info *, std::shared_ptr<const TFlatProps>> Flat;
};

std::atomic<std::uint64_t> gPropsGeneration{0};

// A function-local static is built on first use, so static initialisers in other units can
// register properties whatever order they run in.
TPropRegistry &PropRegistry()
{
    static TPropRegistry R;
    return R;
}

// The caller must hold R.Lock, because this both reads Own and fills Flat.
std::shared_ptr<const TFlatProps> FlatPropsOf(TPropRegistry &R, TClass Class)
{
    auto It = R.Flat.find(Class.Info());
    if (It != R.Flat.end())
        return It->second;
    auto Map = std::make_shared<TFlatProps>();
    for (TClass C = Class; C; C = C.ClassParent()) {
        auto Own = R.Own.find(std::type_index(*C.Info()));
        if (Own == R.Own.end())
            continue;
        // The walk starts at the class itself, so the first entry found for a name is the most
        // derived one and an ancestor's is skipped.
        for (const auto &P : Own->second)
            if (!Map->contains(TPropKey{P->Name}))
                Map->insert(TPropKey{P->Name}, P.get());
    }
    // An empty map is cached too, which spares a class without properties a second walk.
    R.Flat.emplace(Class.Info(), Map);
    return Map;
}

// A null Instance also ends in this exception, since the lookup answers nullptr for it.
PPropInfo RequiredProp(TObject *Instance, const QString &PropName)
{
    PPropInfo P = GetPropInfo(Instance, PropName);
    if (!P)
        throw EPropertyError(QStringLiteral("Property %1 does not exist").arg(PropName));
    return P;
}

[[noreturn]] void BadPropKind(PPropInfo P)
{
    throw EPropertyError(QStringLiteral("Invalid property type: %1").arg(P->TypeName));
}

[[noreturn]] void ReadOnlyProp(PPropInfo P)
{
    throw EPropertyError(QStringLiteral("Property %1 is read-only").arg(P->Name));
}

// A property information used with an object of another class.
void CheckPropObject(TObject *Instance, PPropInfo P)
{
    // An information object registered without Accepts is refused for every object.
    if (!Instance || !P->Accepts || !P->Accepts(Instance))
        throw EPropertyError(QStringLiteral("Invalid property object"));
}

} // namespace

void RegisterPublishedProp(TClass Class, TPropInfo Info)
{
    if (!Class || Info.Name.isEmpty())
        return;
    TPropRegistry &R = PropRegistry();
    std::lock_guard G(R.Lock);
    auto &List = R.Own[std::type_index(*Class.Info())];
    bool Replaced = false;
    // Overwriting the object in place keeps its address, so pointers from earlier lookups and the
    // cached maps still point at a live entry.
    for (auto &P : List)
        if (P->Name.compare(Info.Name, Qt::CaseInsensitive) == 0) {
            *P = std::move(Info);
            Replaced = true;
            break;
        }
    if (!Replaced)
        List.push_back(std::make_unique<TPropInfo>(std::move(Info)));
    // A property added to one class shows in its descendants as well, so all flat maps are dropped
    // and rebuilt on demand.
    R.Flat.clear();
    ++gPropsGeneration;
}

std::uint64_t PublishedPropsGeneration()
{
    return gPropsGeneration.load();
}

PPropInfo GetPropInfo(TClass Class, const QString &PropName)
{
    if (!Class)
        return nullptr;
    TPropRegistry &R = PropRegistry();
    std::lock_guard G(R.Lock);
    // The lock ends with this call, so the accessors run getters and setters without it and those
    // may look up properties themselves. The pointer outlives the cached map because Own holds the
    // object.
    return FlatPropsOf(R, Class)->value(TPropKey{PropName}, nullptr);
}

PPropInfo GetPropInfo(const TObject *Instance, const QString &PropName)
{
    return Instance ? GetPropInfo(Instance->ClassType(), PropName) : nullptr;
}

bool IsPublishedProp(TClass Class, const QString &PropName)
{
    return GetPropInfo(Class, PropName) != nullptr;
}

bool IsPublishedProp(const TObject *Instance, const QString &PropName)
{
    return GetPropInfo(Instance, PropName) != nullptr;
}

TTypeKind PropType(const TObject *Instance, const QString &PropName)
{
    PPropInfo P = GetPropInfo(Instance, PropName);
    if (!P)
        throw EPropertyError(QStringLiteral("Property %1 does not exist").arg(PropName));
    return P->Kind;
}

bool PropIsType(const TObject *Instance, const QString &PropName, TTypeKind Kind)
{
    // A missing property raises EPropertyError here instead of answering false.
    return PropType(Instance, PropName) == Kind;
}

bool IsStringKind(TTypeKind Kind)
{
    return Kind == tkUString || Kind == tkChar || Kind == tkWChar;
}

QString GetStrProp(TObject *Instance, PPropInfo PropInfo)
{
    CheckPropObject(Instance, PropInfo);
    if (!PropInfo->GetStr)
        BadPropKind(PropInfo);
    return PropInfo->GetStr(Instance);
}

QString GetStrProp(TObject *Instance, const QString &PropName)
{
    return GetStrProp(Instance, RequiredProp(Instance, PropName));
}

void SetStrProp(TObject *Instance, PPropInfo PropInfo, const QString &Value)
{
    CheckPropObject(Instance, PropInfo);
    // The kind is tested before the setter; otherwise writing text to an integer property would be
    // reported as read-only.
    if (!IsStringKind(PropInfo->Kind))
        BadPropKind(PropInfo);
    if (!PropInfo->SetStr)
        ReadOnlyProp(PropInfo);
    PropInfo->SetStr(Instance, Value);
}

void SetStrProp(TObject *Instance, const QString &PropName, const QString &Value)
{
    SetStrProp(Instance, RequiredProp(Instance, PropName), Value);
}

std::int64_t GetOrdProp(TObject *Instance, PPropInfo PropInfo)
{
    CheckPropObject(Instance, PropInfo);
    if (!PropInfo->GetOrd)
        BadPropKind(PropInfo);
    return PropInfo->GetOrd(Instance);
}

std::int64_t GetOrdProp(TObject *Instance, const QString &PropName)
{
    return GetOrdProp(Instance, RequiredProp(Instance, PropName));
}

void SetOrdProp(TObject *Instance, PPropInfo PropInfo, std::int64_t Value)
{
    CheckPropObject(Instance, PropInfo);
    if (PropInfo->Kind != tkInteger && PropInfo->Kind != tkEnumeration)
        BadPropKind(PropInfo);
    if (!PropInfo->SetOrd)
        ReadOnlyProp(PropInfo);
    PropInfo->SetOrd(Instance, Value);
}

void SetOrdProp(TObject *Instance, const QString &PropName, std::int64_t Value)
{
    SetOrdProp(Instance, RequiredProp(Instance, PropName), Value);
}

QString GetEnumProp(TObject *Instance, const QString &PropName)
{
    PPropInfo P = RequiredProp(Instance, PropName);
    if (P->Kind != tkEnumeration)
        BadPropKind(P);
    const std::int64_t V = GetOrdProp(Instance, P);
    // With three names, ordinal 2 gives the third name, while 3 or -1 comes back as "3" or "-1".
    return V >= 0 && V < P->EnumNames.size() ? P->EnumNames.at(qsizetype(V)) : QString::number(V);
}

TObject *GetObjectProp(TObject *Instance, PPropInfo PropInfo)
{
    CheckPropObject(Instance, PropInfo);
    if (!PropInfo->GetObj)
        BadPropKind(PropInfo);
    return PropInfo->GetObj(Instance);
}

TObject *GetObjectProp(TObject *Instance, const QString &PropName)
{
    return GetObjectProp(Instance, RequiredProp(Instance, PropName));
}
