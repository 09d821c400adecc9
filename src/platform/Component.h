#pragma once
// The object model: TObject, TPersistent and TComponent (ownership, names, free
// notification, component state and the loading sequence).
//
// C++ notes for descendants:
// - `delete` is Free. Deleting an owned component takes it out of its owner first.
// - A component's owned components are freed by ~TComponent, i.e. after the
//   descendant's own members are gone. A descendant whose owned components call back
//   into it while they die (fields of a dataset, say) calls Destroying() and
//   DestroyComponents() first thing in its own destructor.
// - The TComponent(AOwner) constructor inserts the new component into its owner and
//   sends opInsert before the descendant's constructor has run, so Notification(opInsert)
//   receivers see only the TComponent part then (no dynamic_cast to the descendant).
//   Code that needs the full type on insertion creates the component without owner and
//   calls Owner->InsertComponent(component) afterwards.
// - During opRemove for a component that is being destroyed, compare pointers only.
#include "platform/Exceptions.h"
#include "platform/Sets.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <typeinfo>
#include <vector>

class TObject;
class TPersistent;
class TBasicAction;
class TComponent;

using TNotifyEvent = std::function<void(TObject *Sender)>;

// Puts a ClassName() override into a class body: ZP_CLASSNAME(TZpField). Put it first;
// it leaves the access at private.
#define ZP_CLASSNAME(Name)                                              \
public:                                                                 \
    const char *ClassName() const override { return #Name; }           \
                                                                        \
private:

// A class reference: the run-time class of an object and, through ClassParent, its ancestors,
// read from the C++ class descriptions (the Itanium ABI's type information). Names are the
// unqualified C++ class names ("TZpImBtn", also for a class inside a namespace). The null
// reference has no name and no parent. Cheap to copy and compare; usable from any thread.
class TClass
{
public:
    TClass() = default;
    explicit TClass(const std::type_info &Info) : FInfo(&Info) {}
    template <class T>
    static TClass Of() { return TClass(typeid(T)); }

    explicit operator bool() const { return FInfo != nullptr; }
    const std::type_info *Info() const { return FInfo; }
    // The class's name; empty for the null reference.
    const QString &ClassName() const;
    // The parent class: the single base, or of several bases the first that comes from TObject
    // (else the first one); null for a class without bases.
    TClass ClassParent() const;
    // Whether Ancestor is this class or one on its ClassParent chain.
    bool InheritsFrom(TClass Ancestor) const;

    friend bool operator==(TClass A, TClass B)
    {
        return A.FInfo == B.FInfo || (A.FInfo && B.FInfo && *A.FInfo == *B.FInfo);
    }

private:
    const std::type_info *FInfo = nullptr;
};

class TObject
{
public:
    TObject() = default;
    TObject(const TObject &) = delete;
    TObject &operator=(const TObject &) = delete;
    virtual ~TObject() = default;

    virtual const char *ClassName() const { return "TObject"; }
    QString ClassNameStr() const { return QString::fromLatin1(ClassName()); }
    // The object's run-time class and its parent class.
    TClass ClassType() const { return TClass(typeid(*this)); }
    TClass ClassParent() const { return ClassType().ClassParent(); }
    bool InheritsFrom(TClass Ancestor) const { return ClassType().InheritsFrom(Ancestor); }
};

// A class reference that can also create an instance of its class (a virtual constructor): the
// class TClassOf<Base, Args...>::Of<T>() names creates `new T(Args...)`. Null creates nothing.
template <class Base, class... Args>
class TClassOf
{
public:
    TClassOf() = default;
    template <class T>
    static TClassOf Of()
    {
        TClassOf C;
        C.FClass = TClass::Of<T>();
        C.FCreate = [](Args... A) -> Base * { return new T(A...); };
        return C;
    }
    explicit operator bool() const { return FCreate != nullptr; }
    TClass ClassType() const { return FClass; }
    const QString &ClassName() const { return FClass.ClassName(); }
    // A new instance (the caller owns it); nullptr for the null reference.
    Base *Create(Args... A) const { return FCreate ? FCreate(A...) : nullptr; }
    friend bool operator==(const TClassOf &A, const TClassOf &B) { return A.FClass == B.FClass; }

private:
    TClass FClass;
    Base *(*FCreate)(Args...) = nullptr;
};

// Frees the object and clears the variable (the variable is cleared first).
template <typename T>
void FreeAndNil(T *&Obj)
{
    T *tmp = Obj;
    Obj = nullptr;
    delete tmp;
}

class TPersistent : public TObject
{
    ZP_CLASSNAME(TPersistent)
public:
    // Copies Source into this object: Source->AssignTo(this); nullptr is an error.
    virtual void Assign(TPersistent *Source);

protected:
    // The base raises EConvertError "Cannot assign a <this class> to a <Dest class>".
    virtual void AssignTo(TPersistent *Dest);
    void AssignError(TPersistent *Source);
};

enum TOperation { opInsert, opRemove };

enum TComponentStateItem {
    csLoading,
    csReading,
    csWriting,
    csDestroying,
    csDesigning,
    csUpdating,
    csFreeNotification,
};
using TComponentState = TSet<TComponentStateItem>;

class TComponent : public TPersistent
{
    ZP_CLASSNAME(TComponent)
public:
    explicit TComponent(TComponent *AOwner = nullptr);
    ~TComponent() override;

    // Name: empty or an identifier; unique (case-insensitively) among the owner's components.
    const QString &Name() const { return FName; }
    virtual void SetName(const QString &NewName);

    TComponent *Owner() const { return FOwner; }
    int ComponentCount() const { return int(FComponents.size()); }
    TComponent *Components(int Index) const; // EListError when out of range
    int ComponentIndex() const;              // -1 without owner
    TComponent *FindComponent(const QString &AName) const;

    void InsertComponent(TComponent *AComponent);
    void RemoveComponent(TComponent *AComponent);
    void DestroyComponents();

    // AComponent is told (Notification opRemove) when this component is freed, and the
    // other way round; the link is cut when either dies or RemoveFreeNotification.
    void FreeNotification(TComponent *AComponent);
    void RemoveFreeNotification(TComponent *AComponent);

    TComponentState ComponentState() const { return FComponentState; }

    // Loading sequence: BeginLoading marks this component and all it owns (recursively)
    // csLoading + csReading; components created inside it while it loads are marked too.
    // EndLoading clears csReading and calls Loaded once on every component still marked,
    // owner before its components, in insertion order.
    void BeginLoading();
    void EndLoading();

    // Marks this component and all it owns csDestroying (idempotent).
    void Destroying();
    void Updating() { FComponentState.Include(csUpdating); }
    void Updated() { FComponentState.Exclude(csUpdating); }
    void SetDesigning(bool Value, bool SetChildren = true);

    std::intptr_t Tag() const { return FTag; }
    void SetTag(std::intptr_t Value) { FTag = Value; }

    // Base: on opRemove cuts the free-notification link with AComponent; then passes
    // the notice to every owned component (last first).
    virtual void Notification(TComponent *AComponent, TOperation Operation);
    // An action offered to this component; true when the component carried it out. The base
    // carries out none.
    virtual bool ExecuteAction(TBasicAction *) { return false; }

protected:
    // Base clears csLoading. Overrides call it first, then apply the loaded state.
    virtual void Loaded();
    void ValidateRename(TComponent *AComponent, const QString &CurName, const QString &NewName);
    void SetComponentState(TComponentState State) { FComponentState = State; }

private:
    void Insert(TComponent *AComponent);
    void Remove(TComponent *AComponent);
    void CollectLoading(std::vector<TComponent *> &List);

    TComponent *FOwner = nullptr;
    QString FName;
    std::intptr_t FTag = 0;
    TComponentState FComponentState;
    std::vector<TComponent *> FComponents;
    std::vector<TComponent *> FFreeNotifies;
};

// A command offered to components through ExecuteAction; its kinds derive from it.
class TBasicAction : public TComponent
{
    ZP_CLASSNAME(TBasicAction)
public:
    explicit TBasicAction(TComponent *AOwner = nullptr) : TComponent(AOwner) {}
};

// Whether Ident is a valid component name (letter or "_", then letters, digits, "_").
bool IsValidIdent(const QString &Ident);
