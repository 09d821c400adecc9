/*
 * Exercises component ownership, notifications, naming and loading, then assignment between
 * persistent objects and run-time class references. Most component tests build a small tree of
 * probes that write their events into one shared journal, clear it after the setup, trigger a
 * single action and compare the lines that follow. The journal has to outlive the probes, since
 * their destructors write to it too. Components created with an owner are freed by it unless a
 * test deletes or removes them first.
 */
#include "platform/Component.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <functional>
#include <memory>

namespace {

// A component that writes what happens to it into a shared journal.
class TProbe : public TComponent
{
    ZP_CLASSNAME(TProbe)
public:
    // The base constructor runs with the owner before the name is set, so anything journalled
    // about this probe in that phase carries an empty name. Tests clear the journal after building
    // their tree for this reason among others. A null ALog keeps the probe silent.
    TProbe(TComponent *AOwner, const QString &AName, QStringList *ALog) : TComponent(AOwner), FLog(ALog)
    {
        SetName(AName);
    }
    ~TProbe() override
    {
        // Owned components go while this object is still whole.
        Destroying();
        // Left to the base destructor, this would run after the TProbe part is gone, and notices
        // from dying children would no longer reach the override below. Doing it here also puts
        // the children's "free" lines before this object's own.
        DestroyComponents();
        if (FLog)
            FLog->append(QStringLiteral("free %1 owner=%2 destroying=%3")
                             .arg(Name(), Owner() ? Owner()->Name() : QStringLiteral("-"))
                             .arg(ComponentState().Contains(csDestroying)));
    }
    void Notification(TComponent *AComponent, TOperation Operation) override
    {
        TComponent::Notification(AComponent, Operation);
        // A probe's notices about itself are left out, so the journal shows just what others are
        // told.
        if (FLog && AComponent != this)
            FLog->append(QStringLiteral("%1 %2 %3")
                             .arg(Name(), Operation == opInsert ? "insert" : "remove", AComponent->Name()));
        // Drops the pointer before the watched object's memory goes. It relies on the notice
        // arriving, either through a common owner or through FreeNotification.
        if (Operation == opRemove && AComponent == Watched)
            Watched = nullptr;
    }
    void Loaded() override
    {
        // Both flags are read before the inherited call, so the journal shows the state on entry
        // to Loaded.
        const bool wasLoading = ComponentState().Contains(csLoading);
        const bool reading = ComponentState().Contains(csReading);
        TComponent::Loaded();
        if (FLog)
            FLog->append(QStringLiteral("loaded %1 loading=%2 reading=%3").arg(Name()).arg(wasLoading).arg(reading));
        // Runs last, after the journal line, so a handler that deletes another component does so
        // in the middle of the owner's loading pass.
        if (OnLoaded)
            OnLoaded(this);
    }

    TComponent *Watched = nullptr;
    TNotifyEvent OnLoaded;

private:
    // Not owned. Tests declare the list before their probes, so that it is destroyed after them.
    QStringList *FLog;
};

// Picks one kind of event out of the journal and keeps its order, so a test can compare a sequence
// without listing unrelated lines.
QStringList Matching(const QStringList &log, const QString &prefix)
{
    QStringList out;
    for (const QString &line : log)
        if (line.startsWith(prefix))
            out << line;
    return out;
}

} // namespace

TEST(Component, OwnerFreesItsComponentsLastFirstAndTellsTheRest)
{
    QStringList log;
    auto *form = new TProbe(nullptr, "Form", &log);
    auto *a = new TProbe(form, "A", &log);
    // The pointer is not kept: Form owns B and frees it. The tree is Form with A and B, and A with
    // A1.
    new TProbe(form, "B", &log);
    new TProbe(a, "A1", &log);
    ASSERT_EQ(form->ComponentCount(), 2);
    ASSERT_EQ(form->Components(1)->Name(), "B");
    EXPECT_EQ(a->ComponentIndex(), 0);
    log.clear();

    delete form;

    // Reverse order of insertion; each one has left its owner before it dies, and
    // everything in the tree is marked as being destroyed.
    EXPECT_EQ(Matching(log, "free"), QStringList({"free B owner=- destroying=1", "free A1 owner=- destroying=1",
                                                  "free A owner=- destroying=1", "free Form owner=- destroying=1"}));
    // The sibling still alive hears about the one that goes first.
    EXPECT_TRUE(log.contains("A remove B"));
}

TEST(Component, DeletingAnOwnedComponentTakesItOutOfItsOwner)
{
    QStringList log;
    TProbe form(nullptr, "Form", &log);
    auto *a = new TProbe(&form, "A", &log);
    auto *b = new TProbe(&form, "B", &log);
    // The siblings share an owner, which is enough for B to hear of A's end without asking for a
    // free notification.
    b->Watched = a;
    log.clear();

    delete a;

    // Deleting directly must also update the owner's list, or Form would free A a second time when
    // it goes out of scope.
    EXPECT_EQ(form.ComponentCount(), 1);
    EXPECT_EQ(form.FindComponent("A"), nullptr);
    EXPECT_TRUE(log.contains("Form remove A"));
    EXPECT_TRUE(log.contains("B remove A"));
    EXPECT_EQ(b->Watched, nullptr);
}

TEST(Component, FreeNotificationAcrossOwnersAndTheLinkIsCutBothWays)
{
    QStringList log;
    auto *module = new TProbe(nullptr, "Module", &log);
    auto *wire = new TProbe(module, "Wire", &log);
    auto *dataSet = new TProbe(nullptr, "DataSet", &log);
    dataSet->Watched = wire;
    // Wire and DataSet have no common owner, so DataSet has to ask. The receiver is the component
    // being watched, and the argument is the one to be told.
    wire->FreeNotification(dataSet);
    wire->FreeNotification(dataSet); // asking twice links once
    EXPECT_TRUE(wire->ComponentState().Contains(csFreeNotification));

    // Wire dies indirectly, through its owner, and DataSet must still hear of it, exactly once
    // despite the double request.
    delete module;
    EXPECT_EQ(dataSet->Watched, nullptr);
    EXPECT_EQ(Matching(log, "DataSet remove"), QStringList({"DataSet remove Wire"}));
    delete dataSet;

    // The one that asked dies first: it must not be called when the other dies later
    // (AddressSanitizer catches the use after free), and the survivor is told instead.
    log.clear();
    auto *socket = new TProbe(nullptr, "Socket", &log);
    auto *listener = new TProbe(nullptr, "Listener", &log);
    socket->FreeNotification(listener);
    delete listener;
    // The link works in both directions: Socket was asked to notify Listener, but when Listener
    // goes first, Socket is told and forgets it.
    EXPECT_EQ(log.filter("Socket remove"), QStringList({"Socket remove Listener"}));
    delete socket;
    EXPECT_TRUE(log.filter("Listener remove").isEmpty());

    // Removed on request: nobody is told.
    log.clear();
    auto *x = new TProbe(nullptr, "X", &log);
    auto *y = new TProbe(nullptr, "Y", &log);
    x->FreeNotification(y);
    x->RemoveFreeNotification(y);
    delete x;
    delete y;
    EXPECT_TRUE(log.filter("remove").isEmpty());
}

TEST(Component, NamesAreIdentifiersUniqueAmongTheOwnersComponents)
{
    struct Case {
        const char *name;
        bool valid;
    };
    // Letters outside ASCII are accepted, and so is the empty name, which means unnamed. A leading
    // digit, a space, a dot or a hyphen is refused.
    const Case cases[] = {
        {"Button1", true}, {"_x", true}, {"Žluťoučký", true}, {"", true},
        {"1abc", false},   {"a b", false}, {"a.b", false},     {"a-b", false},
    };
    for (const Case &c : cases) {
        TComponent comp;
        if (c.valid) {
            EXPECT_NO_THROW(comp.SetName(c.name)) << c.name;
        } else {
            // Written out instead of EXPECT_THROW because the message is compared as well;
            // ADD_FAILURE covers the case where nothing is thrown.
            try {
                comp.SetName(c.name);
                ADD_FAILURE() << "accepted " << c.name;
            } catch (const EComponentError &e) {
                EXPECT_EQ(e.Message, QStringLiteral("'%1' is not a valid component name").arg(c.name));
            }
            EXPECT_EQ(comp.Name(), "");
        }
    }

    TComponent owner;
    auto *edit = new TComponent(&owner);
    edit->SetName("Edit1");
    auto *other = new TComponent(&owner);
    new TComponent(&owner); // unnamed ones never clash
    new TComponent(&owner);

    struct Rename {
        TComponent *who;
        const char *to;
        bool ok;
    };
    // The steps run in order and build on each other. Naming the second component Edit2 is what
    // makes the following rename to edit2 clash, and the last step clears that name again.
    const Rename renames[] = {
        {other, "edit1", false}, // case-insensitive clash
        {other, "Edit1", false},
        {edit, "EDIT1", true}, // its own name in other case
        {other, "Edit2", true},
        {edit, "edit2", false},
        {other, "", true},
    };
    for (const Rename &r : renames) {
        const QString before = r.who->Name();
        if (r.ok) {
            EXPECT_NO_THROW(r.who->SetName(r.to)) << r.to;
            // The comparison is case-sensitive: uniqueness ignores case, but the name is stored as
            // given.
            EXPECT_EQ(r.who->Name(), r.to);
        } else {
            try {
                r.who->SetName(r.to);
                ADD_FAILURE() << "accepted " << r.to;
            } catch (const EComponentError &e) {
                EXPECT_EQ(e.Message, QStringLiteral("A component named %1 already exists").arg(r.to));
            }
            // A refused rename must leave the old name in place.
            EXPECT_EQ(r.who->Name(), before);
        }
    }
    // By now the component is called EDIT1, so finding it shows that the lookup ignores case.
    EXPECT_EQ(owner.FindComponent("edit1"), edit);
    // Three unnamed components exist at this point, and an empty name must match none of them.
    EXPECT_EQ(owner.FindComponent(""), nullptr);

    // Inserting a component whose name is taken is refused and moves nothing.
    TComponent elsewhere;
    auto *twin = new TComponent(&elsewhere);
    twin->SetName("Edit1");
    EXPECT_THROW(owner.InsertComponent(twin), EComponentError);
    EXPECT_EQ(twin->Owner(), &elsewhere);
    // The four are edit, other and the two unnamed ones; the refused twin still belongs to its
    // first owner.
    EXPECT_EQ(owner.ComponentCount(), 4);
}

TEST(Component, InsertAndRemoveMoveOwnershipAndNotify)
{
    QStringList log;
    TProbe first(nullptr, "First", &log);
    TProbe second(nullptr, "Second", &log);
    auto *item = new TProbe(&first, "Item", &log);
    log.clear();

    // Inserting a component that already has an owner moves it: the old owner gives it up first,
    // then the new one takes it, as the journal order shows.
    second.InsertComponent(item);
    EXPECT_EQ(item->Owner(), &second);
    EXPECT_EQ(first.ComponentCount(), 0);
    EXPECT_EQ(log, QStringList({"First remove Item", "Second insert Item"}));

    // Second owns Item, so putting Second under Item would make each the owner of the other.
    EXPECT_THROW(item->InsertComponent(&second), EComponentError); // no ownership cycles

    // Removing does not free. With no owner left, the test has to delete the item itself.
    second.RemoveComponent(item);
    EXPECT_EQ(item->Owner(), nullptr);
    EXPECT_EQ(second.ComponentCount(), 0);
    delete item;
    EXPECT_THROW(second.Components(0), EListError);
}

TEST(Component, LoadingCallsLoadedOncePerComponentAtTheEnd)
{
    QStringList log;
    TProbe form(nullptr, "Form", &log);
    auto *panel = new TProbe(&form, "Panel", &log);
    new TProbe(panel, "Label", &log);
    new TProbe(&form, "Timer", &log);

    // Marks the whole tree, not just the form: Panel is checked next, and Label below it gets its
    // Loaded call later.
    form.BeginLoading();
    EXPECT_TRUE(panel->ComponentState().Contains(csLoading));
    EXPECT_TRUE(panel->ComponentState().Contains(csReading));
    // Created while the form loads: it loads with it.
    auto *late = new TProbe(&form, "Late", &log);
    EXPECT_TRUE(late->ComponentState().Contains(csLoading));
    EXPECT_TRUE(Matching(log, "loaded").isEmpty());

    form.EndLoading();
    // The order is depth first, an owner before its components and those in order of insertion, so
    // Label comes before Timer. At each call csReading is already off while csLoading is still on.
    EXPECT_EQ(Matching(log, "loaded"),
              QStringList({"loaded Form loading=1 reading=0", "loaded Panel loading=1 reading=0",
                           "loaded Label loading=1 reading=0", "loaded Timer loading=1 reading=0",
                           "loaded Late loading=1 reading=0"}));
    for (int i = 0; i < form.ComponentCount(); ++i)
        EXPECT_FALSE(form.Components(i)->ComponentState().Contains(csLoading));

    log.clear();
    form.EndLoading(); // nothing is loading any more
    EXPECT_TRUE(Matching(log, "loaded").isEmpty());
}

TEST(Component, LoadedThatFreesAnotherComponentSkipsIt)
{
    QStringList log;
    TProbe form(nullptr, "Form", &log);
    auto *a = new TProbe(&form, "A", &log);
    auto *b = new TProbe(&form, "B", &log);
    new TProbe(&form, "C", &log);
    // B is next in line when A's handler deletes it. The pass must notice that instead of calling
    // a dead object, and must still reach C.
    a->OnLoaded = [b](TObject *) { delete b; };
    form.BeginLoading();
    form.EndLoading();
    EXPECT_EQ(Matching(log, "loaded"),
              QStringList({"loaded Form loading=1 reading=0", "loaded A loading=1 reading=0", "loaded C loading=1 reading=0"}));
}

namespace {
class TFont : public TPersistent
{
    ZP_CLASSNAME(TFont)
public:
    int Size = 10;
    // Handles a source of its own kind and leaves the rest to the base, which gives the source its
    // turn through AssignTo. A null source fails the cast too, so it ends in the base's error.
    void Assign(TPersistent *Source) override
    {
        if (auto *f = dynamic_cast<TFont *>(Source)) {
            Size = f->Size;
            return;
        }
        TPersistent::Assign(Source);
    }
};

// Overrides just AssignTo, so a brush can be the source for a font but accepts nothing itself.
class TBrush : public TPersistent
{
    ZP_CLASSNAME(TBrush)
public:
    int Color = 0;

protected:
    // A brush knows how to give its colour to a font as its size (a stand-in for a
    // class that can copy itself into another one).
    void AssignTo(TPersistent *Dest) override
    {
        if (auto *f = dynamic_cast<TFont *>(Dest)) {
            f->Size = Color;
            return;
        }
        TPersistent::AssignTo(Dest);
    }
};
} // namespace

TEST(Persistent, AssignGoesThroughTheSourceAndRefusesWhatNobodyKnows)
{
    TFont font, other;
    other.Size = 14;
    font.Assign(&other);
    EXPECT_EQ(font.Size, 14);

    TBrush brush;
    brush.Color = 7;
    // TFont does not know TBrush, so the call passes through the base to TBrush::AssignTo, which
    // sets Size to 7.
    font.Assign(&brush);
    EXPECT_EQ(font.Size, 7);

    struct Case {
        std::function<void()> run;
        const char *message;
    };
    TComponent comp;
    const Case cases[] = {
        {[&] { brush.Assign(&font); }, "Cannot assign a TFont to a TBrush"},
        {[&] { font.Assign(nullptr); }, "Cannot assign a nil to a TFont"},
        {[&] { comp.Assign(&brush); }, "Cannot assign a TBrush to a TComponent"},
    };
    for (const Case &c : cases) {
        try {
            c.run();
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.Message, c.message);
        }
    }
}

TEST(Component, StateSetAndTag)
{
    TComponentState s{csLoading, csUpdating};
    // Each state takes the bit whose position is its enum value.
    EXPECT_EQ(s.ToInt(), (1u << csLoading) | (1u << csUpdating));
    EXPECT_EQ(TComponentState::FromInt(s.ToInt()), s);
    EXPECT_TRUE((s - csLoading) == TComponentState(csUpdating));
    EXPECT_TRUE((s & TComponentState{csDesigning}).Empty());

    TComponent owner;
    auto *child = new TComponent(&owner);
    owner.SetDesigning(true);
    // The flag reaches components that already exist, and the next line shows that one created
    // afterwards takes it from its owner.
    EXPECT_TRUE(child->ComponentState().Contains(csDesigning));
    EXPECT_TRUE((new TComponent(&owner))->ComponentState().Contains(csDesigning));
    owner.Updating();
    EXPECT_TRUE(owner.ComponentState().Contains(csUpdating));
    owner.Updated();
    EXPECT_FALSE(owner.ComponentState().Contains(csUpdating));
    owner.SetTag(-5);
    EXPECT_EQ(owner.Tag(), -5);
    EXPECT_STREQ(owner.ClassName(), "TComponent");
}

namespace ClassTest {

// These classes declare no name of their own, so the name and parent found for them must come from
// the C++ type.
class TBase : public TObject
{
};
class TMiddle : public TBase
{
};
template <typename T>
class TLeaf : public TMiddle
{
};
// An interface first: the parent is still the TObject line.
class IFirst
{
public:
    virtual ~IFirst() = default;
};
class TMixed : public IFirst, public TMiddle
{
};

} // namespace ClassTest

TEST(ClassReference, NamesAndParentsFollowTheRunTimeClass)
{
    using namespace ClassTest;
    TMixed Mixed;
    const TObject &Obj = Mixed;
    EXPECT_EQ(Obj.ClassType().ClassName(), "TMixed");
    // IFirst is the first base, but it does not descend from TObject, so the parent is TMiddle.
    EXPECT_EQ(Obj.ClassParent().ClassName(), "TMiddle");
    QStringList Chain;
    // The walk ends by itself: the parent of TObject is an empty reference, which tests as false.
    for (TClass C = TClass::Of<TLeaf<int>>(); C; C = C.ClassParent())
        Chain << C.ClassName();
    EXPECT_EQ(Chain, QStringList({"TLeaf<int>", "TMiddle", "TBase", "TObject"}));
    EXPECT_TRUE(Obj.InheritsFrom(TClass::Of<TBase>()));
    EXPECT_FALSE(TClass::Of<TBase>().InheritsFrom(TClass::Of<TMiddle>()));
    EXPECT_FALSE(TClass().ClassParent());
    EXPECT_TRUE(TClass().ClassName().isEmpty());
    EXPECT_TRUE(TClass::Of<TMiddle>() == TMixed().ClassParent());

    // A class reference creates instances of its class.
    const auto Ref = TClassOf<TObject>::Of<TMiddle>();
    // Create returns a new object that the caller owns. Its static type is TObject, while its
    // run-time class is the referenced one.
    std::unique_ptr<TObject> Made(Ref.Create());
    EXPECT_EQ(Made->ClassType(), TClass::Of<TMiddle>());
    // An empty reference has nothing to create and gives null, not an exception.
    EXPECT_EQ(TClassOf<TObject>().Create(), nullptr);
}
