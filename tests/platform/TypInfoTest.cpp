/*
 * Reads and writes properties of objects by name, through accessors that each class registers with
 * PublishedProps. Three small classes form a chain: a base with one property of each kind, a
 * descendant that replaces one and adds another, and a leaf that registers nothing. They are
 * registered once, before the tests run, and a lookup starts at the object's own class and goes on
 * to its ancestors. The tests compare the result with the members behind the properties, check
 * that misuse raises EPropertyError, and end with the real menu classes.
 */
#include "platform/Menus.h"
#include "platform/TypInfo.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

enum TTypInfoShade { tsLight, tsDark };

class TTypInfoBase : public TComponent
{
    ZP_CLASSNAME(TTypInfoBase)
public:
    QString Caption() const { return FCaption; }
    void SetCaption(const QString &V) { FCaption = V; }
    int Width = 10;
    bool Wrap = false;
    TTypInfoShade Shade = tsLight;
    // Published below with a getter only, which makes it the read-only case.
    QString Fixed = QStringLiteral("pevný");
    QChar Mark = u'x';
    TComponent Child;

private:
    QString FCaption = QStringLiteral("základ");
};

// Publishes Caption anew (upper case) and adds a property the base does not have.
class TTypInfoDerived : public TTypInfoBase
{
    ZP_CLASSNAME(TTypInfoDerived)
public:
    QString Extra = QStringLiteral("navíc");
};

// Publishes nothing itself: everything comes from its ancestors.
class TTypInfoLeaf : public TTypInfoDerived
{
    ZP_CLASSNAME(TTypInfoLeaf)
};

// The lambda is called on the spot while the program's statics are set up, so the properties are
// registered before the tests run. The value itself only gives a test something to check.
const bool cPublished = [] {
    PublishedProps<TTypInfoBase>()
        .Str(QStringLiteral("Caption"), &TTypInfoBase::Caption, &TTypInfoBase::SetCaption)
        .Int(QStringLiteral("Width"), [](TTypInfoBase &O) { return O.Width; },
             [](TTypInfoBase &O, int V) { O.Width = V; })
        .Bool(QStringLiteral("Wrap"), [](TTypInfoBase &O) { return O.Wrap; },
              [](TTypInfoBase &O, bool V) { O.Wrap = V; })
        .Enum<TTypInfoShade>(QStringLiteral("Shade"), QStringLiteral("TTypInfoShade"),
                             {QStringLiteral("tsLight"), QStringLiteral("tsDark")},
                             [](TTypInfoBase &O) { return O.Shade; },
                             [](TTypInfoBase &O, TTypInfoShade V) { O.Shade = V; })
        .Str(QStringLiteral("Fixed"), [](TTypInfoBase &O) { return O.Fixed; })
        .WChar(QStringLiteral("Mark"), [](TTypInfoBase &O) { return O.Mark; },
               [](TTypInfoBase &O, QChar V) { O.Mark = V; })
        .Obj(QStringLiteral("Child"), QStringLiteral("TComponent"), [](TTypInfoBase &O) { return &O.Child; });
    // The name differs from the base's "Caption" in letter case only, and still replaces it for
    // this class and its descendants. Text is upper-cased both ways, so reading "základ" gives
    // "ZÁKLAD".
    PublishedProps<TTypInfoDerived>()
        .Str(QStringLiteral("CAPTION"), [](TTypInfoDerived &O) { return O.Caption().toUpper(); },
             [](TTypInfoDerived &O, const QString &V) { O.SetCaption(V.toUpper()); })
        .Str(QStringLiteral("Extra"), [](TTypInfoDerived &O) { return O.Extra; });
    return true;
}();

TEST(TypInfo, PropertiesAreInheritedAndTheNearestClassWins)
{
    ASSERT_TRUE(cPublished);
    TTypInfoBase Base;
    TTypInfoLeaf Leaf;
    EXPECT_EQ(GetStrProp(&Base, QStringLiteral("caption")), QStringLiteral("základ")) << "names ignore letter case";
    EXPECT_EQ(GetStrProp(&Leaf, QStringLiteral("Caption")), QStringLiteral("ZÁKLAD")) << "the derived class's own";
    SetStrProp(&Leaf, QStringLiteral("Caption"), QStringLiteral("nový"));
    // Read through the plain getter, which does not change case, so the capitals show that the
    // derived class's setter stored the text.
    EXPECT_EQ(Leaf.Caption(), QStringLiteral("NOVÝ"));
    EXPECT_EQ(GetStrProp(&Leaf, QStringLiteral("Extra")), QStringLiteral("navíc"));
    EXPECT_FALSE(IsPublishedProp(&Base, QStringLiteral("Extra"))) << "a descendant's property is not the base's";
    // A class can be asked without an object. Width comes from TTypInfoBase, two levels above the
    // leaf.
    EXPECT_TRUE(IsPublishedProp(TClass::Of<TTypInfoLeaf>(), QStringLiteral("width")));
    EXPECT_FALSE(IsPublishedProp(&Leaf, QStringLiteral("Height")));
    // A null object has no properties: the answer is false and not an exception.
    EXPECT_FALSE(IsPublishedProp(static_cast<TObject *>(nullptr), QStringLiteral("Caption")));
}

TEST(TypInfo, EachKindReadsAndWritesThroughItsAccessors)
{
    TTypInfoLeaf O;
    EXPECT_EQ(PropType(&O, QStringLiteral("Width")), tkInteger);
    SetOrdProp(&O, QStringLiteral("Width"), 150);
    EXPECT_EQ(GetOrdProp(&O, QStringLiteral("Width")), 150);

    EXPECT_TRUE(PropIsType(&O, QStringLiteral("Wrap"), tkEnumeration));
    // A Boolean is published as an enumeration, so it is written by ordinal and read by name: 1
    // gives "True".
    EXPECT_EQ(GetPropInfo(&O, QStringLiteral("Wrap"))->TypeName, QStringLiteral("Boolean"));
    SetOrdProp(&O, QStringLiteral("Wrap"), 1);
    EXPECT_TRUE(O.Wrap);
    EXPECT_EQ(GetEnumProp(&O, QStringLiteral("Wrap")), QStringLiteral("True"));

    SetOrdProp(&O, QStringLiteral("Shade"), tsDark);
    EXPECT_EQ(O.Shade, tsDark);
    EXPECT_EQ(GetEnumProp(&O, QStringLiteral("Shade")), QStringLiteral("tsDark"));
    // Only ordinals 0 and 1 have names, so 7 comes back as its digits instead of raising.
    O.Shade = TTypInfoShade(7);
    EXPECT_EQ(GetEnumProp(&O, QStringLiteral("Shade")), QStringLiteral("7")) << "a value without a name";

    EXPECT_TRUE(IsStringKind(PropType(&O, QStringLiteral("Mark"))));
    EXPECT_EQ(GetStrProp(&O, QStringLiteral("Mark")), QStringLiteral("x"));
    // A character property takes the first character of the text and drops the rest; an empty text
    // stores the null character.
    SetStrProp(&O, QStringLiteral("Mark"), QStringLiteral("yz"));
    EXPECT_EQ(O.Mark, QChar(u'y'));
    SetStrProp(&O, QStringLiteral("Mark"), QString());
    EXPECT_EQ(O.Mark, QChar());

    EXPECT_EQ(GetObjectProp(&O, QStringLiteral("Child")), &O.Child);
    EXPECT_EQ(PropType(&O, QStringLiteral("Child")), tkClass);
}

TEST(TypInfo, MisuseRaisesPropertyErrors)
{
    TTypInfoLeaf O;
    struct TCase
    {
        const char *What;
        std::function<void()> Call;
    };
    // Each entry makes one wrong call, and What names it in the failure message. The kinds are
    // strict: an integer is not converted to text, nor text to an integer.
    const TCase Cases[] = {
        {"missing property", [&] { GetStrProp(&O, QStringLiteral("Nope")); }},
        {"missing kind", [&] { PropType(&O, QStringLiteral("Nope")); }},
        {"text of an integer", [&] { GetStrProp(&O, QStringLiteral("Width")); }},
        {"text into an integer", [&] { SetStrProp(&O, QStringLiteral("Width"), QStringLiteral("1")); }},
        {"ordinal of a text", [&] { GetOrdProp(&O, QStringLiteral("Caption")); }},
        {"ordinal into an object", [&] { SetOrdProp(&O, QStringLiteral("Child"), 1); }},
        {"object of a text", [&] { GetObjectProp(&O, QStringLiteral("Caption")); }},
        {"enumeration name of an integer", [&] { GetEnumProp(&O, QStringLiteral("Width")); }},
        {"read-only", [&] { SetStrProp(&O, QStringLiteral("Fixed"), QStringLiteral("x")); }},
        {"another class's information",
         [&] {
             // Extra belongs to TTypInfoDerived, and its getter reads a member that a plain
             // TTypInfoBase does not have. The call must be refused before the getter runs.
             TTypInfoBase Other;
             GetStrProp(&Other, GetPropInfo(&O, QStringLiteral("Extra")));
         }},
    };
    for (const TCase &C : Cases)
        EXPECT_THROW(C.Call(), EPropertyError) << C.What;
    // The refused write to the read-only property has left the value alone.
    EXPECT_EQ(O.Fixed, QStringLiteral("pevný"));
}

TEST(TypInfo, ALaterRegistrationReplacesTheClassesOwnProperty)
{
    // A class of its own, because a registration lasts for the rest of the process; replacing
    // Width on a shared class would change what other tests read.
    class TTypInfoLate : public TTypInfoBase
    {
    };
    TTypInfoLate O;
    // This read comes before the class registers anything, so it finds the inherited Width. The
    // registration that follows must not leave that earlier answer in use.
    EXPECT_EQ(GetOrdProp(&O, QStringLiteral("Width")), 10);
    PublishedProps<TTypInfoLate>().Int(QStringLiteral("Width"), [](TTypInfoLate &L) { return L.Width * 2; });
    EXPECT_EQ(GetOrdProp(&O, QStringLiteral("Width")), 20) << "the cache of inherited properties is renewed";
    // Replaces the entry made just above, as names ignore case. The getter works on the member,
    // which is still 10, so the result is 30 and not 60.
    PublishedProps<TTypInfoLate>().Int(QStringLiteral("width"), [](TTypInfoLate &L) { return L.Width * 3; });
    EXPECT_EQ(GetOrdProp(&O, QStringLiteral("Width")), 30);
}

TEST(TypInfo, MenusPublishTheirItemsAndTexts)
{
    TMainMenu Menu(nullptr);
    auto *Item = new TMenuItem(&Menu);
    Item->SetCaption(QStringLiteral("Soubor"));
    Menu.Items()->Add(Item);
    TObject *Root = GetObjectProp(&Menu, QStringLiteral("Items"));
    ASSERT_EQ(Root, Menu.Items());
    // Written by property name and read back below through the item's own getters, so both must
    // reach the same text.
    SetStrProp(Item, QStringLiteral("Caption"), QStringLiteral("File"));
    SetStrProp(Item, QStringLiteral("Hint"), QStringLiteral("Práce se soubory"));
    EXPECT_EQ(Item->Caption(), QStringLiteral("File"));
    EXPECT_EQ(Item->Hint(), QStringLiteral("Práce se soubory"));
    // The index was never set here, so -1 is what a new item starts with.
    EXPECT_EQ(GetOrdProp(Item, QStringLiteral("ImageIndex")), -1);
}

} // namespace
