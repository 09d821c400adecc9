/*
 * Describes classes from the C++ runtime type information and keeps components in ownership trees.
 * DataOf caches a name and a parent for each type, and TClass answers from there. An owner
 * destroys its components, while FreeNotification links let components outside the tree hear of a
 * death through Notification. For loading, BeginLoading marks a tree and EndLoading later calls
 * Loaded on what is marked. A dying component marks its tree, cuts its links, destroys what it
 * owns and leaves its owner last.
 */
#include "platform/Component.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

// ---------------------------------------------------------------- TClass

namespace {

struct TClassData
{
    QString Name;
    const std::type_info *Parent = nullptr;
};

// The unqualified name: the part after the last "::" outside template arguments.
QString Unqualified(const QString &Full)
{
    // Depth keeps a "::" inside brackets from counting: "Ns::TList<Other::T>" sets Start to 4 and
    // gives "TList<Other::T>". A leading "(anonymous namespace)::" is cut off the same way.
    int Depth = 0;
    int Start = 0;
    for (int i = 0; i < Full.size(); ++i) {
        const QChar C = Full[i];
        if (C == u'<' || C == u'(')
            ++Depth;
        else if (C == u'>' || C == u')')
            --Depth;
        else if (Depth == 0 && C == u':' && i + 1 < Full.size() && Full[i + 1] == u':')
            Start = i + 2;
    }
    return Full.mid(Start);
}

bool Reaches(const std::type_info &Info, const std::type_info &Target)
{
    if (Info == Target)
        return true;
    // The ABI describes a class with one plain public base by the __si_ type and other classes
    // with bases by the __vmi_ type, whose bases are searched depth first.
    if (const auto *Si = dynamic_cast<const abi::__si_class_type_info *>(&Info))
        return Reaches(*Si->__base_type, Target);
    if (const auto *Vmi = dynamic_cast<const abi::__vmi_class_type_info *>(&Info))
        for (unsigned i = 0; i < Vmi->__base_count; ++i)
            if (Reaches(*Vmi->__base_info[i].__base_type, Target))
                return true;
    return false;
}

const std::type_info *ParentOf(const std::type_info &Info)
{
    if (const auto *Si = dynamic_cast<const abi::__si_class_type_info *>(&Info))
        return Si->__base_type;
    const auto *Vmi = dynamic_cast<const abi::__vmi_class_type_info *>(&Info);
    if (!Vmi || Vmi->__base_count == 0)
        return nullptr;
    // With several bases the parent is the first one that leads to TObject, so an interface class
    // listed before it is passed over. If none does, the first base is taken.
    for (unsigned i = 0; i < Vmi->__base_count; ++i)
        if (Reaches(*Vmi->__base_info[i].__base_type, typeid(TObject)))
            return Vmi->__base_info[i].__base_type;
    return Vmi->__base_info[0].__base_type;
}

// Demangling is slow and the style lookups ask for names on every paint: each class is
// described once.
const TClassData &DataOf(const std::type_info &Info)
{
    static std::mutex Lock;
    static std::unordered_map<const std::type_info *, TClassData> Cache;
    // The lock covers only the lookup. The returned reference stays good afterwards because
    // entries are never erased and an unordered_map does not move its elements when it grows.
    std::lock_guard G(Lock);
    auto It = Cache.find(&Info);
    if (It != Cache.end())
        return It->second;
    int Status = 0;
    char *Demangled = abi::__cxa_demangle(Info.name(), nullptr, nullptr, &Status);
    const QString Full = QString::fromLatin1(Status == 0 && Demangled ? Demangled : Info.name());
    // The demangler returns memory from malloc, and Full holds its own copy by now. After a
    // failure the pointer is null, which free accepts.
    std::free(Demangled);
    return Cache.emplace(&Info, TClassData{Unqualified(Full), ParentOf(Info)}).first->second;
}

} // namespace

const QString &TClass::ClassName() const
{
    static const QString Empty;
    return FInfo ? DataOf(*FInfo).Name : Empty;
}

TClass TClass::ClassParent() const
{
    if (!FInfo)
        return TClass();
    const std::type_info *P = DataOf(*FInfo).Parent;
    return P ? TClass(*P) : TClass();
}

bool TClass::InheritsFrom(TClass Ancestor) const
{
    if (!FInfo || !Ancestor.FInfo)
        return false;
    // Follows the one parent that ParentOf chose, so a class inherits from itself, but a further
    // base of a class with several bases is not found.
    for (TClass C = *this; C; C = C.ClassParent())
        if (C == Ancestor)
            return true;
    return false;
}

// ---------------------------------------------------------------- TPersistent

void TPersistent::Assign(TPersistent *Source)
{
    // The source is asked to write itself into this object. The base AssignTo knows no target and
    // ends in AssignError, which throws with both class names.
    if (Source)
        Source->AssignTo(this);
    else
        AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent *Dest)
{
    Dest->AssignError(this);
}

void TPersistent::AssignError(TPersistent *Source)
{
    const QString sourceName = Source ? Source->ClassNameStr() : QStringLiteral("nil");
    throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2").arg(sourceName, ClassNameStr()));
}

// ---------------------------------------------------------------- names

bool IsValidIdent(const QString &Ident)
{
    if (Ident.isEmpty())
        return false;
    const QChar first = Ident.front();
    if (!(first.isLetter() || first == u'_'))
        return false;
    return std::all_of(Ident.begin() + 1, Ident.end(),
                       [](QChar c) { return c.isLetterOrNumber() || c == u'_'; });
}

// ---------------------------------------------------------------- TComponent

TComponent::TComponent(TComponent *AOwner)
{
    // Joins the owner while only the TComponent part exists: the name is still empty, so no name
    // clash can arise, and opInsert handlers must not expect the derived class yet.
    if (AOwner)
        AOwner->InsertComponent(this);
}

TComponent::~TComponent()
{
    // Marks the whole tree before anything is told or deleted, so handlers called below can see
    // from csDestroying that it is going.
    Destroying();
    // Tell everyone linked to us; their base Notification cuts the link both ways.
    while (!FFreeNotifies.empty()) {
        TComponent *other = FFreeNotifies.back();
        FFreeNotifies.pop_back();
        // Both ends of the link are gone before the call, so the loop gets shorter even when an
        // override of Notification does not call the base.
        other->FFreeNotifies.erase(std::remove(other->FFreeNotifies.begin(), other->FFreeNotifies.end(), this),
                                   other->FFreeNotifies.end());
        other->Notification(this, opRemove);
    }
    DestroyComponents();
    // FOwner is already null when the owner itself is deleting this component, since
    // DestroyComponents takes it off the list first.
    if (FOwner)
        FOwner->RemoveComponent(this);
}

TComponent *TComponent::Components(int Index) const
{
    if (Index < 0 || Index >= ComponentCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return FComponents[std::size_t(Index)];
}

int TComponent::ComponentIndex() const
{
    if (!FOwner)
        return -1;
    const auto &list = FOwner->FComponents;
    const auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : int(it - list.begin());
}

TComponent *TComponent::FindComponent(const QString &AName) const
{
    // Unnamed components are allowed in any number, so an empty name must not match one of them.
    if (AName.isEmpty())
        return nullptr;
    for (TComponent *c : FComponents)
        if (c->FName.compare(AName, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

void TComponent::SetName(const QString &NewName)
{
    if (FName == NewName)
        return;
    if (!NewName.isEmpty() && !IsValidIdent(NewName))
        throw EComponentError(QStringLiteral("'%1' is not a valid component name").arg(NewName));
    // Throws before FName is changed, so a refused name leaves the old one in place.
    if (FOwner)
        FOwner->ValidateRename(this, FName, NewName);
    FName = NewName;
}

void TComponent::ValidateRename(TComponent *AComponent, const QString &CurName, const QString &NewName)
{
    // A change of case alone, "edit1" to "Edit1", needs no search. Clearing the name passes too,
    // because FindComponent finds nothing for an empty one.
    if (AComponent && CurName.compare(NewName, Qt::CaseInsensitive) != 0 && AComponent->FOwner == this) {
        TComponent *found = FindComponent(NewName);
        if (found && found != AComponent)
            throw EComponentError(QStringLiteral("A component named %1 already exists").arg(NewName));
    }
}

void TComponent::InsertComponent(TComponent *AComponent)
{
    if (!AComponent || AComponent == this || AComponent->FOwner == this)
        return;
    // Walks up the owners to keep the tree free of cycles: if A owns B, inserting A into B is
    // refused.
    for (const TComponent *c = this; c; c = c->FOwner)
        if (c == AComponent)
            throw EComponentError(QStringLiteral("A component cannot own its own owner"));
    // Check the name before moving anything, so a refused insertion leaves all as it was.
    if (!AComponent->FName.isEmpty() && FindComponent(AComponent->FName))
        throw EComponentError(QStringLiteral("A component named %1 already exists").arg(AComponent->FName));
    // A component has one owner: leave the old one first.
    if (AComponent->FOwner)
        AComponent->FOwner->RemoveComponent(AComponent);
    Insert(AComponent);
    if (FComponentState.Contains(csDesigning))
        AComponent->SetDesigning(true);
    // A component that arrives during loading is marked as well, so that CollectLoading picks it
    // up and its Loaded is called.
    if (FComponentState.Contains(csLoading) && !AComponent->FComponentState.Contains(csLoading))
        AComponent->BeginLoading();
    Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent *AComponent)
{
    if (!AComponent || AComponent->FOwner != this)
        return;
    // Handlers are told while the component is still in the list and still has its owner; only
    // then is it taken out.
    Notification(AComponent, opRemove);
    Remove(AComponent);
}

void TComponent::Insert(TComponent *AComponent)
{
    FComponents.push_back(AComponent);
    AComponent->FOwner = this;
}

void TComponent::Remove(TComponent *AComponent)
{
    const auto it = std::find(FComponents.begin(), FComponents.end(), AComponent);
    if (it != FComponents.end())
        FComponents.erase(it);
    AComponent->FOwner = nullptr;
}

void TComponent::DestroyComponents()
{
    // Last inserted first; each one leaves the list (and everyone is told) before it dies.
    while (!FComponents.empty()) {
        TComponent *instance = FComponents.back();
        RemoveComponent(instance);
        if (instance->FOwner == this) // a Notification handler put it back: drop it anyway
            Remove(instance);
        // FOwner is null by now, so the destructor does not come back to this list.
        delete instance;
    }
}

void TComponent::FreeNotification(TComponent *AComponent)
{
    if (!AComponent || AComponent == this)
        return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end()) {
        // The link is entered on both sides, so whichever of the two dies first tells the other.
        // Asking twice adds no second entry.
        FFreeNotifies.push_back(AComponent);
        AComponent->FFreeNotifies.push_back(this);
    }
    FComponentState.Include(csFreeNotification);
    AComponent->FComponentState.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent *AComponent)
{
    if (!AComponent)
        return;
    FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent), FFreeNotifies.end());
    AComponent->FFreeNotifies.erase(std::remove(AComponent->FFreeNotifies.begin(), AComponent->FFreeNotifies.end(), this),
                                    AComponent->FFreeNotifies.end());
}

void TComponent::Notification(TComponent *AComponent, TOperation Operation)
{
    if (Operation == opRemove && AComponent)
        RemoveFreeNotification(AComponent);
    // Handlers may add or remove components; walk down and clamp to the current count.
    std::size_t i = FComponents.size();
    while (i > 0) {
        --i;
        FComponents[i]->Notification(AComponent, Operation);
        // If the handler at index 4 of five leaves only two components, i becomes 2 and the next
        // one visited is index 1. Using i only after the decrement keeps it inside the list.
        if (i > FComponents.size())
            i = FComponents.size();
    }
}

void TComponent::Loaded()
{
    FComponentState.Exclude(csLoading);
}

void TComponent::BeginLoading()
{
    // The two marks end at different times: CollectLoading clears csReading throughout the tree
    // before the first Loaded runs, and csLoading goes component by component with its own Loaded.
    FComponentState.Include(csLoading).Include(csReading);
    for (TComponent *c : FComponents)
        c->BeginLoading();
}

void TComponent::CollectLoading(std::vector<TComponent *> &List)
{
    FComponentState.Exclude(csReading);
    // An owner is listed before the components it owns, so its Loaded runs first.
    if (FComponentState.Contains(csLoading))
        List.push_back(this);
    for (TComponent *c : FComponents)
        c->CollectLoading(List);
}

namespace {
// Watches the components of one loading run so that a component freed by an earlier
// Loaded is skipped rather than called.
class TLoadingGuard final : public TComponent
{
public:
    explicit TLoadingGuard(std::vector<TComponent *> &List) : FList(List)
    {
        for (TComponent *c : FList)
            c->FreeNotification(this);
    }
    ~TLoadingGuard() override
    {
        // Without this the base destructor would find the links and send every listed component an
        // opRemove for the guard.
        for (TComponent *c : FList)
            if (c)
                c->RemoveFreeNotification(this);
    }
    void Notification(TComponent *AComponent, TOperation Operation) override
    {
        TComponent::Notification(AComponent, Operation);
        // Writes nullptr into the caller's own vector in place, keeping its length, so the loop in
        // EndLoading can go on over it.
        if (Operation == opRemove)
            std::replace(FList.begin(), FList.end(), AComponent, static_cast<TComponent *>(nullptr));
    }

private:
    std::vector<TComponent *> &FList;
};
} // namespace

void TComponent::EndLoading()
{
    std::vector<TComponent *> list;
    CollectLoading(list);
    TLoadingGuard guard(list);
    // c must be a reference: when Loaded frees its own component, the guard clears this very entry
    // and the test after the call sees it.
    for (TComponent *&c : list) {
        if (!c)
            continue;
        c->Loaded();
        if (c) // an override that skips the base must not leave the mark behind
            c->FComponentState.Exclude(csLoading);
    }
}

void TComponent::Destroying()
{
    // A marked component has already marked what it owned, so the tree is not walked again when
    // each child's destructor calls this.
    if (FComponentState.Contains(csDestroying))
        return;
    FComponentState.Include(csDestroying);
    for (TComponent *c : FComponents)
        c->Destroying();
}

void TComponent::SetDesigning(bool Value, bool SetChildren)
{
    if (Value)
        FComponentState.Include(csDesigning);
    else
        FComponentState.Exclude(csDesigning);
    // With SetChildren false only this component's own mark changes.
    if (SetChildren)
        for (TComponent *c : FComponents)
            c->SetDesigning(Value);
}
