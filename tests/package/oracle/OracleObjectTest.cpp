// Object instances: the layout and null structure of a type with an embedded object, the null
// state along dotted paths, attribute values and their NULLs, companion objects of embedded
// attributes, and the texts of misuse.
#include "OracleSessionFixture.h"
#include "package/oracle/OracleLOB.h"
#include "package/oracle/OracleObject.h"
#include "package/oracle/OracleReference.h"
#include "package/oracle/OracleTimestamp.h"
#include "package/oracle/OracleCI.h"

#include <cstdio>
#include <cstdlib>
#include "platform/DateUtils.h"

#include <gtest/gtest.h>

namespace {

// Creates ZP_ADDR before ZP_PERSON, because the second type names the first as the type of its
// ADDR attribute. ZP_PERSON mixes texts, an embedded object, a date, a number, both kinds of LOB
// and a RAW, so one object serves the tests of values, companions and misuse. RAW is there for the
// refusals that reading and writing CODE must give.
void DeclareTypes(TSessionUnderTest &Client)
{
    Client.Exec(QStringLiteral("create or replace type zp_addr as object (street varchar2(30), city varchar2(30), zip number(5))"));
    Client.Exec(QStringLiteral("create or replace type zp_person as object (name varchar2(40), addr zp_addr, born date, "
                               "salary number(10,2), photo blob, cv clob, code raw(8))"));
}

} // namespace

// Checks the flattened attribute list, the indicator block and, with the emulated client, the byte
// offsets of a type that embeds another one.
ZP_SESSION_TEST(OracleObject, AnEmbeddedObjectLaysOutInlineWithItsIndicators)
{
    Client.Exec(QStringLiteral("create or replace type zp_addr as object (street varchar2(30), city varchar2(30), zip number(5))"));
    Client.Exec(QStringLiteral("create or replace type zp_pair as object (id number(9), addr zp_addr)"));
    // The indicator block expected below is six indicators of two bytes each: the object, ID,
    // ADDR, STREET, CITY and ZIP, so 6 * 2 = 12.
    TOracleObject Pair(&Session, QStringLiteral("ZP_PAIR"));
    // Its own indicator, one per attribute, one for the embedded object and one per inner attribute.
    EXPECT_EQ(Pair.NullStructSize(), 12);
    // Five, not two: the attributes of the embedded object are listed as well, under dotted names
    // and directly after the attribute that holds them. The assertion stops the test here on
    // another count, since the loop below indexes up to 4.
    ASSERT_EQ(Pair.AttrCount(), 5);
    const QStringList Names = {QStringLiteral("ID"), QStringLiteral("ADDR"), QStringLiteral("ADDR.STREET"),
                               QStringLiteral("ADDR.CITY"), QStringLiteral("ADDR.ZIP")};
    for (int I = 0; I < 5; ++I)
        EXPECT_EQ(Pair.GetAttrDef(I)->Name(), Names[I]);
    EXPECT_EQ(Pair.GetAttrDef(0)->DataType(), 3);
    EXPECT_EQ(Pair.GetAttrDef(1)->DataType(), 108);
    // The type name comes back qualified, and the part before the dot depends on the account that
    // is logged on, so only the ending is compared.
    EXPECT_TRUE(Pair.GetAttrDef(1)->TypeName().endsWith(QStringLiteral(".ZP_ADDR")));
    if (Client.IsEmulated()) {
        // The layout is the layer's own rule (a number takes 22 bytes, then 4-byte alignment), which
        // the emulated client shares; a vendor client lays its instances out in its own way.
        const auto Offset = [&](int I) {
            // An attribute's value pointer points into the instance itself, so the distance from
            // the instance's start is its offset. This holds for the inner attributes too, because
            // the embedded object lies in the same block.
            return static_cast<char *>(Pair.GetAttrDef(I)->ValuePtr()) - static_cast<char *>(Pair.Instance());
        };
        // ID takes bytes 0 to 21, and rounding 22 up to a multiple of 4 puts ADDR at 24. STREET is
        // ADDR's first attribute and so shares offset 24. The texts are 8 bytes apart, too few for
        // 30 characters, so a slot only refers to its text.
        EXPECT_EQ(Offset(0), 0);
        EXPECT_EQ(Offset(1), 24);
        EXPECT_EQ(Offset(2), 24);
        EXPECT_EQ(Offset(3), 32);
        EXPECT_EQ(Offset(4), 40);
    }
}

// Follows the null indicators from a new object through one set attribute, one cleared attribute
// and a cleared object. The names are given in both cases of letters, which the lookup must treat
// alike.
ZP_SESSION_TEST(OracleObject, ANewObjectIsNullUntilAnAttributeIsSetAlongItsPath)
{
    DeclareTypes(Client);
    TOracleObject Person(&Session, QStringLiteral("zp_person"));
    EXPECT_TRUE(Person.IsNull());
    EXPECT_TRUE(Person.AttrIsNull(QStringLiteral("ADDR")));
    // Setting an inner attribute has to mark every level of its path as not null: CITY, then ADDR,
    // then the person. If an outer level stayed null, the value would lie inside an object that
    // counts as NULL. Siblings such as ZIP and NAME keep their own NULL.
    Person.SetAttr(QStringLiteral("addr.city"), QStringLiteral("Brno"));
    EXPECT_FALSE(Person.IsNull());
    EXPECT_FALSE(Person.AttrIsNull(QStringLiteral("ADDR")));
    EXPECT_FALSE(Person.AttrIsNull(QStringLiteral("ADDR.CITY")));
    EXPECT_TRUE(Person.AttrIsNull(QStringLiteral("ADDR.ZIP")));
    EXPECT_TRUE(Person.AttrIsNull(QStringLiteral("NAME")));
    Person.ClearAttr(QStringLiteral("ADDR.CITY"));
    EXPECT_TRUE(Person.AttrIsNull(QStringLiteral("ADDR.CITY")));
    // Clear works on the whole object, so the person and ADDR are null again, although ADDR had
    // become not null through its CITY.
    Person.Clear();
    EXPECT_TRUE(Person.IsNull());
    EXPECT_TRUE(Person.AttrIsNull(QStringLiteral("ADDR")));
}

ZP_SESSION_TEST(OracleObject, AttributeValuesAndTheirNulls)
{
    DeclareTypes(Client);
    // Selects what reading a NULL gives: with nvNull it is a Null variant, which the IsNull checks
    // below rely on. With nvUnAssigned it would be an empty variant, as the collection test shows.
    Session.SetNullValue(nvNull);
    TOracleObject Person(&Session, QStringLiteral("ZP_PERSON"));
    // A DATE column type keeps whole seconds. This value has no milliseconds, so it can be
    // compared exactly after the round trip, unlike the timestamps further down.
    const TDateTime Born = EncodeDate(1990, 4, 17) + EncodeTime(8, 30, 0, 0);
    Person.SetAttr(QStringLiteral("NAME"), QStringLiteral("Jiří Dvořák"));
    Person.SetAttr(QStringLiteral("ADDR.ZIP"), 60200);
    Person.SetAttr(QStringLiteral("BORN"), Variant::FromDateTime(Born));
    Person.SetAttr(QStringLiteral("SALARY"), 1234.5);
    EXPECT_EQ(Person.GetAttr(QStringLiteral("NAME")).AsString(), QStringLiteral("Jiří Dvořák"));
    EXPECT_EQ(Person.GetAttr(QStringLiteral("ADDR.ZIP")).AsInteger(), 60200);
    EXPECT_EQ(VarToDateTime(Person.GetAttr(QStringLiteral("BORN"))), Born);
    EXPECT_DOUBLE_EQ(Person.GetAttr(QStringLiteral("SALARY")).AsDouble(), 1234.5);
    // The attribute definition gives the value as text whatever its type, here the number 60200 as
    // its digits.
    EXPECT_EQ(Person.AttrByName(QStringLiteral("ADDR.ZIP"))->AsString(), QStringLiteral("60200"));
    // An empty text and a date of 0 store NULL.
    Person.SetAttr(QStringLiteral("NAME"), QString());
    // Zero serves as "no date", so the moment that a TDateTime of 0 stands for cannot be stored
    // through SetAttr.
    Person.SetAttr(QStringLiteral("BORN"), Variant::FromDateTime(0));
    EXPECT_TRUE(Person.AttrIsNull(QStringLiteral("NAME")));
    EXPECT_TRUE(Person.AttrIsNull(QStringLiteral("BORN")));
    EXPECT_TRUE(Person.GetAttr(QStringLiteral("NAME")).IsNull());
    // The text of a NULL attribute is the empty string, so AsString alone cannot tell NULL from no
    // text. AttrIsNull or GetAttr can.
    EXPECT_EQ(Person.AttrByName(QStringLiteral("NAME"))->AsString(), QString());
    // Line breaks are kept bare and read as CR LF.
    Person.SetAttr(QStringLiteral("NAME"), QStringLiteral("a\r\nb"));
    EXPECT_EQ(Person.GetAttr(QStringLiteral("NAME")).AsString(), QStringLiteral("a\r\nb"));
}

// A companion is a TOracleObject for an embedded attribute that has no instance of its own: it
// reads and writes the memory and the indicators of the outer object, so each side sees the
// other's changes at once.
ZP_SESSION_TEST(OracleObject, CompanionsOfEmbeddedObjectsWorkOnTheOuterInstance)
{
    DeclareTypes(Client);
    TOracleObject Person(&Session, QStringLiteral("ZP_PERSON"));
    TOracleObject *Addr = Person.ObjAttr(QStringLiteral("addr"));
    // The second call, with other letter case, returns the same companion. Callers may keep the
    // pointer but do not delete it, as it belongs to the outer object.
    EXPECT_EQ(Person.ObjAttr(QStringLiteral("ADDR")), Addr);
    EXPECT_TRUE(Addr->IsNull());
    // A write through the companion has to reach outwards as well: besides STREET it marks ADDR
    // and the person as not null, just as setting ADDR.STREET on the person would.
    Addr->SetAttr(QStringLiteral("STREET"), QStringLiteral("Botanická"));
    EXPECT_EQ(Person.GetAttr(QStringLiteral("ADDR.STREET")).AsString(), QStringLiteral("Botanická"));
    EXPECT_FALSE(Person.AttrIsNull(QStringLiteral("ADDR")));
    EXPECT_FALSE(Person.IsNull());
    Person.SetAttr(QStringLiteral("ADDR.CITY"), QStringLiteral("Brno"));
    EXPECT_EQ(Addr->GetAttr(QStringLiteral("CITY")).AsString(), QStringLiteral("Brno"));
}

// Pins the exact message of each refused call. The cases share one Person and run in table order,
// so a case that changes the object is seen by those after it.
ZP_SESSION_TEST(OracleObject, TheTextsOfMisuse)
{
    DeclareTypes(Client);
    TOracleObject Person(&Session, QStringLiteral("ZP_PERSON"));
    // Two dimensions: an array whose elements are arrays of bytes.
    Variant Grid = VarArrayOf({Variant::FromBytes(QByteArray("ab")), Variant::FromBytes(QByteArray("cd"))});
    // An unknown name is reported differently by the two directions: AttrIsNull and SetAttr speak
    // of an unknown attribute, while GetAttr speaks of an unknown method. PHOTO takes neither a
    // plain number nor a nested array, and both give the same text.
    const struct
    {
        std::function<void()> Body;
        QString Text;
    } Cases[] = {
        {[&] { Person.Flush(); }, QStringLiteral("Flush is only valid for persistent standalone objects")},
        {[&] { Person.ObjAttr(QStringLiteral("ADDR"))->Lock(); }, QStringLiteral("Lock is only valid for persistent standalone objects")},
        {[&] { Person.AttrIsNull(QStringLiteral("X")); }, QStringLiteral("Unknown attribute: X")},
        {[&] { Person.SetAttr(QStringLiteral("X"), 1); }, QStringLiteral("Unknown attribute: X")},
        {[&] { Person.GetAttr(QStringLiteral("NOPE")); }, QStringLiteral("Unknown method: NOPE")},
        {[&] { Person.ObjAttr(QStringLiteral("NAME")); }, QStringLiteral("Attribute NAME is not an object")},
        {[&] { Person.SetAttr(QStringLiteral("PHOTO"), Grid); }, QStringLiteral("Only one-dimensional array of bytes allowed for BLOB")},
        {[&] { Person.SetAttr(QStringLiteral("PHOTO"), 5); }, QStringLiteral("Only one-dimensional array of bytes allowed for BLOB")},
        {[&] { Person.SetAttr(QStringLiteral("CODE"), QStringLiteral("ab")); }, QStringLiteral("Attribute cannot be set")},
        {[&] {
             *Person.AttrByName(QStringLiteral("CODE"))->NullPtr() = 0;
             // The indicator was set to 0, meaning not null, just before. Otherwise the attribute
             // would read as a NULL, and the read would not get as far as refusing the type. The
             // 23 in the message is the type code of the RAW attribute.
             Person.GetAttr(QStringLiteral("CODE"));
         },
         QStringLiteral("Attribute type not supported (23).")},
        {[&] { TOracleObject Nameless(&Session, QString()); }, QStringLiteral("You must supply an object type")},
        {[&] { TOracleObject Nothing(nullptr, QStringLiteral("ZP_PERSON")); }, QStringLiteral("A TOracleObject instance requires a session")},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(Raised(C.Body), C.Text);
    // Looking up a definition does not raise for an unknown name but returns nullptr, so callers
    // of AttrByName have to check the result themselves.
    EXPECT_EQ(Person.AttrByName(QStringLiteral("X")), nullptr);
    // A CLOB attribute without a LOB reads as the null value, not as an empty text.
    *Person.AttrByName(QStringLiteral("CV"))->NullPtr() = 0;
    // Null value means the one chosen with SetNullValue. This test leaves that setting alone and
    // gets an empty variant; the LOB test below chooses nvNull and gets Null.
    EXPECT_TRUE(Person.GetAttr(QStringLiteral("CV")).IsEmpty());
}

// LOB attributes of an object without a table are backed by temporary LOBs. SetAttr and GetAttr
// move whole values, and the companion from LOBAttr works on the same LOB.
ZP_SESSION_TEST(OracleObject, LobAttributesHoldTemporaryLobsOfTheirOwn)
{
    DeclareTypes(Client);
    Session.SetNullValue(nvNull);
    TOracleObject Person(&Session, QStringLiteral("ZP_PERSON"));
    // The length is passed because the data holds a zero byte: built from the literal alone, the
    // array would end after two bytes. The 0xff shows that no text conversion touches a BLOB.
    const QByteArray Photo("\x01\x02\x00\x03\xff", 5);
    Person.SetAttr(QStringLiteral("CV"), QStringLiteral("Životopis: Jiří"));
    Person.SetAttr(QStringLiteral("PHOTO"), Variant::FromBytes(Photo));
    EXPECT_FALSE(Person.IsNull());
    EXPECT_FALSE(Person.AttrIsNull(QStringLiteral("CV")));
    EXPECT_EQ(Person.GetAttr(QStringLiteral("CV")).AsString(), QStringLiteral("Životopis: Jiří"));
    EXPECT_EQ(VarToBytes(Person.GetAttr(QStringLiteral("PHOTO"))), Photo);
    // A shorter value leaves exactly itself.
    Person.SetAttr(QStringLiteral("CV"), QStringLiteral("kratší"));
    // The BLOB held five bytes and now gets one. Overwriting without cutting the length would
    // leave the old bytes 2 to 5 behind the new first one.
    Person.SetAttr(QStringLiteral("PHOTO"), Variant::FromBytes(QByteArray("\x07", 1)));
    EXPECT_EQ(Person.GetAttr(QStringLiteral("CV")).AsString(), QStringLiteral("kratší"));
    EXPECT_EQ(VarToBytes(Person.GetAttr(QStringLiteral("PHOTO"))), QByteArray("\x07", 1));
    // The companion works on the attribute's slot: the same LOB, a temporary of the object.
    TLOBLocator *Cv = Person.LOBAttr(QStringLiteral("cv"));
    EXPECT_EQ(Person.LOBAttr(QStringLiteral("CV")), Cv);
    EXPECT_TRUE(Cv->Temporary());
    EXPECT_EQ(Cv->AsString(), QStringLiteral("kratší"));
    // Written through the companion and read through the object below, which shows that neither
    // side keeps a copy of the old text.
    Cv->SetAsString(QStringLiteral("přes společníka"));
    EXPECT_EQ(Person.GetAttr(QStringLiteral("CV")).AsString(), QStringLiteral("přes společníka"));
    // An empty CLOB reads as Null, not as an empty text; Clear makes the attribute NULL.
    Person.SetAttr(QStringLiteral("CV"), QString());
    EXPECT_TRUE(Person.GetAttr(QStringLiteral("CV")).IsNull());
    // After the empty text the attribute only had to read as Null. Clear goes further and sets the
    // attribute's indicator to NULL.
    Cv->Clear();
    EXPECT_TRUE(Person.AttrIsNull(QStringLiteral("CV")));
    // Clearing one attribute does not null the object around it, whose PHOTO still holds a byte.
    EXPECT_FALSE(Person.IsNull());
    EXPECT_EQ(Raised([&] { Person.LOBAttr(QStringLiteral("NAME")); }), QStringLiteral("Attribute NAME is not a LOB"));
}

// Covers timestamps as attributes, through their companions and as elements of a collection. All
// three hold the value in a descriptor, not as plain bytes in the instance.
ZP_SESSION_TEST(OracleObject, TimestampAttributesAndTheirCompanions)
{
    Client.Exec(QStringLiteral("create or replace type zp_event as object (id number(9), at timestamp(3), "
                               "zoned timestamp with time zone)"));
    Session.SetNullValue(nvNull);
    TOracleObject Event(&Session, QStringLiteral("ZP_EVENT"));
    // The two kinds have type codes of their own: 187 for a plain timestamp and 188 for one with a
    // time zone.
    EXPECT_EQ(Event.AttrByName(QStringLiteral("AT"))->DataType(), 187);
    EXPECT_EQ(Event.AttrByName(QStringLiteral("ZONED"))->DataType(), 188);
    // A leap day shortly before midnight with 125 milliseconds, which timestamp(3) can hold in
    // full. A slip in the day, the rounding or the fraction would show.
    const TDateTime At = EncodeDate(2024, 2, 29) + EncodeTime(23, 59, 58, 125);
    Event.SetAttr(QStringLiteral("AT"), Variant::FromDateTime(At));
    EXPECT_FALSE(Event.IsNull());
    // The value is a number of days, so 1e-9 is about 0.09 milliseconds. That forgives
    // floating-point noise but not a wrong millisecond, which would be about 1.2e-8.
    EXPECT_NEAR(VarToDateTime(Event.GetAttr(QStringLiteral("AT"))), At, 1e-9);
    // The companion works on the attribute's descriptor and tells the object.
    TOracleTimestamp *Zoned = Event.TimestampAttr(QStringLiteral("zoned"));
    EXPECT_EQ(Event.TimestampAttr(QStringLiteral("ZONED")), Zoned);
    EXPECT_TRUE(Zoned->IsNull());
    // The companion was null until now. Setting it has to clear the null indicator that the object
    // keeps for ZONED, or the next line would still see NULL.
    Zoned->SetAsDateTime(EncodeDate(2001, 9, 11) + EncodeTime(8, 46, 0, 0));
    EXPECT_FALSE(Event.AttrIsNull(QStringLiteral("ZONED")));
    EXPECT_NEAR(VarToDateTime(Event.GetAttr(QStringLiteral("ZONED"))), EncodeDate(2001, 9, 11) + EncodeTime(8, 46, 0, 0), 1e-9);
    // This companion is first asked for after SetAttr has stored the value, so it must pick up the
    // existing descriptor and not start as null.
    EXPECT_NEAR(Event.TimestampAttr(QStringLiteral("AT"))->AsDateTime(), At, 1e-9);
    // A date of 0 stores NULL.
    Event.SetAttr(QStringLiteral("AT"), Variant::FromDateTime(0));
    EXPECT_TRUE(Event.AttrIsNull(QStringLiteral("AT")));
    EXPECT_TRUE(Event.GetAttr(QStringLiteral("AT")).IsNull());
    EXPECT_EQ(Raised([&] { Event.TimestampAttr(QStringLiteral("ID")); }), QStringLiteral("Attribute ID is not a Timestamp"));

    // Elements of a collection of timestamps: appended, read back, NULL when new.
    Client.Exec(QStringLiteral("create or replace type zp_times as table of timestamp(3)"));
    TOracleObject Times(&Session, QStringLiteral("ZP_TIMES"));
    // Index 0 equals the count of the empty collection, so this appends. AddElement then appends a
    // second element that is NULL until it is set.
    Times.SetElement(0, Variant::FromDateTime(At));
    Times.AddElement();
    ASSERT_EQ(Times.ElementCount(), 2);
    EXPECT_NEAR(VarToDateTime(Times.GetElement(0)), At, 1e-9);
    EXPECT_TRUE(Times.GetElement(1).IsNull());
}

// Counts the live handles before and after an object with two LOB attributes, one written through
// SetAttr and one through its companion only. Neither path may leave a locator or a temporary LOB
// behind.
ZP_EMULATED_TEST(OracleObject, LobAttributesAndTheirCompanionsLeaveNoHandle)
{
    DeclareTypes(Client);
    // Taken after the types are declared, so that only what the object itself allocates counts.
    const int Live = TOciEmu::LiveHandles();
    {
        TOracleObject Person(Client.Session.get(), QStringLiteral("ZP_PERSON"));
        Person.SetAttr(QStringLiteral("CV"), QStringLiteral("text"));
        // PHOTO has no value yet, so sizing it through the companion first has to give the
        // attribute a LOB.
        Person.LOBAttr(QStringLiteral("PHOTO"))->SetSize(3);
        EXPECT_EQ(Person.GetAttr(QStringLiteral("CV")).AsString(), QStringLiteral("text"));
    }
    EXPECT_EQ(TOciEmu::LiveHandles(), Live);
}

// Shows the two orders of destruction. An object that goes before its session gives back its
// handles; one that is still there when the session goes must refuse use and still be destroyed
// without trouble.
TEST(OracleObjectEmulatedClient, ObjectsOutliveTheirSessionAndFreeWhatTheyHold)
{
    // The test destroys the session halfway through, so it sets up and logs on a client of its
    // own.
    TSessionUnderTest Client(TSessionUnderTest::Emulated);
    QString Reason;
    ASSERT_TRUE(Client.Prepare(Reason));
    Client.Session->LogOn();
    DeclareTypes(Client);
    const int Live = TOciEmu::LiveHandles();
    {
        TOracleObject Person(Client.Session.get(), QStringLiteral("ZP_PERSON"));
        Person.SetAttr(QStringLiteral("NAME"), QStringLiteral("x"));
        Person.ObjAttr(QStringLiteral("ADDR"))->SetAttr(QStringLiteral("CITY"), QStringLiteral("y"));
    }
    EXPECT_EQ(TOciEmu::LiveHandles(), Live);
    // Held by pointer so that the object can be destroyed at a chosen moment after the session.
    auto Kept = std::make_unique<TOracleObject>(Client.Session.get(), QStringLiteral("ZP_PERSON"));
    // A timestamp companion goes with its object: its handles went with the session's.
    Client.Exec(QStringLiteral("create or replace type zp_event as object (id number(9), at timestamp(3))"));
    auto Event = std::make_unique<TOracleObject>(Client.Session.get(), QStringLiteral("ZP_EVENT"));
    TOracleTimestamp *At = Event->TimestampAttr(QStringLiteral("AT"));
    At->SetAsDateTime(EncodeDate(2024, 2, 29));
    // Ends the session while two objects and a timestamp companion still exist. They have to learn
    // of it, because their handles go with the session's.
    Client.Session.reset();
    // The companion's session pointer is cleared and not left dangling, so its next use raises a
    // message and does not reach freed memory.
    EXPECT_EQ(At->Session(), nullptr);
    EXPECT_EQ(Raised([&] { At->AsDateTime(); }), QStringLiteral("TOracleTimestamp: Invalid handle"));
    // Frees the object together with its companion when no session is left. The At pointer must
    // not be used from here on.
    Event.reset();
    EXPECT_EQ(Raised([&] { Kept->GetAttr(QStringLiteral("NAME")); }),
              QStringLiteral("A TOracleObject instance requires a session"));
    EXPECT_EQ(Raised([&] { Kept->IsNull(); }), QStringLiteral("A TOracleObject instance requires a session"));
    // Even without a session, destruction has to pass quietly, unlike GetAttr and IsNull, which
    // raise.
    Kept.reset();
}

namespace {

// Declares one collection of each kind, a VARRAY limited to five elements and a nested table
// without a limit. ZP_NUMS has to exist before ZP_TEAM, which uses it as an attribute type.
void DeclareCollections(TSessionUnderTest &Client)
{
    Client.Exec(QStringLiteral("create or replace type zp_nums as varray(5) of number(9)"));
    Client.Exec(QStringLiteral("create or replace type zp_names as table of varchar2(20)"));
    Client.Exec(QStringLiteral("create or replace type zp_team as object (id number(9), scores zp_nums)"));
}

// Lists the elements as texts in index order. A deleted element still has its index and reads as a
// null value, so ElementExists is asked first and a dash stands for the gap.
QStringList ElementsOf(TOracleObject &C)
{
    QStringList Out;
    for (int I = 0; I < C.ElementCount(); ++I)
        Out << (C.ElementExists(I) ? VarToStr(C.GetElement(I)) : QStringLiteral("-"));
    return Out;
}

} // namespace

// Runs a nested table and a VARRAY through growing, overwriting, deleting and trimming. Indexes
// start at 0, and the index equal to the count is the place where SetElement appends.
ZP_SESSION_TEST(OracleObject, CollectionsAppendOverwriteTrimAndDelete)
{
    DeclareCollections(Client);
    Session.SetNullValue(nvNull);
    TOracleObject Names(&Session, QStringLiteral("ZP_NAMES"));
    EXPECT_TRUE(Names.IsCollection());
    EXPECT_TRUE(Names.IsTable());
    EXPECT_EQ(Names.ElementCount(), 0);
    // Zero means that there is no limit, as for a nested table; the VARRAY below gives its
    // declared 5.
    EXPECT_EQ(Names.MaxElements(), 0);
    Names.SetElement(0, QStringLiteral("a")); // at the count: appends
    Names.SetElement(1, QStringLiteral("b"));
    Names.SetElement(0, QStringLiteral("c")); // an existing index: overwrites
    EXPECT_EQ(ElementsOf(Names), QStringList({QStringLiteral("c"), QStringLiteral("b")}));
    EXPECT_FALSE(Names.IsNull());
    // Appends an element without a value: the count goes from 2 to 3 and index 2 reads as Null.
    Names.AddElement();
    EXPECT_EQ(Names.ElementCount(), 3);
    EXPECT_TRUE(Names.GetElement(2).IsNull());
    // Deleting leaves a gap and moves nothing: index 0 no longer exists, but the count stays 3 and
    // the others keep their indexes. Loops over a nested table therefore have to ask
    // ElementExists.
    Names.DeleteElement(0);
    EXPECT_FALSE(Names.ElementExists(0));
    EXPECT_TRUE(Names.GetElement(0).IsNull());
    // The argument is the number of elements to keep, not the number to remove as in PL/SQL's
    // TRIM. Hence 7 changes nothing with three elements, and 0 empties the collection.
    Names.TrimElements(7); // at or above the count: nothing goes
    EXPECT_EQ(Names.ElementCount(), 3);
    Names.TrimElements(0);
    EXPECT_EQ(Names.ElementCount(), 0);
    // Once trimmed to nothing, the collection counts as null again, as it would not with a single
    // element left.
    EXPECT_TRUE(Names.IsNull());

    TOracleObject Nums(&Session, QStringLiteral("ZP_NUMS"));
    EXPECT_TRUE(Nums.IsArray());
    EXPECT_EQ(Nums.MaxElements(), 5);
    // Fills the VARRAY to its limit with 0, 10, 20, 30 and 40, so the AddElement below is the
    // sixth and is refused.
    for (int I = 0; I < 5; ++I)
        Nums.SetElement(I, I * 10);
    EXPECT_EQ(Nums.GetElement(4).AsInteger(), 40);
    EXPECT_THROW(Nums.AddElement(), EOracleError); // a VARRAY holds no more than its limit
    // The setting takes effect for reads from now on, also on an object that was created before:
    // the new NULL element comes back as an empty variant and not as Null.
    Session.SetNullValue(nvUnAssigned);
    // Keeps four of the five elements, which makes room for one more at index 4.
    Nums.TrimElements(4);
    Nums.AddElement();
    EXPECT_TRUE(Nums.GetElement(4).IsEmpty());
}

// A collection inside an object is worked on through ObjAttr, with the same element methods as a
// collection that stands alone.
ZP_SESSION_TEST(OracleObject, ACollectionAttributeIsReachedThroughItsCompanion)
{
    DeclareCollections(Client);
    TOracleObject Team(&Session, QStringLiteral("ZP_TEAM"));
    TOracleObject *Scores = Team.ObjAttr(QStringLiteral("SCORES"));
    EXPECT_TRUE(Scores->IsArray());
    EXPECT_TRUE(Team.AttrByName(QStringLiteral("SCORES"))->IsCollection());
    Scores->SetElement(0, 3);
    Scores->SetElement(1, 4);
    // Adding elements through the companion has marked the attribute of the outer object as not
    // null.
    EXPECT_FALSE(Team.AttrIsNull(QStringLiteral("SCORES")));
    EXPECT_EQ(Team.ObjAttr(QStringLiteral("SCORES"))->ElementCount(), 2);
    // The first text comes from the wrong kind of collection, since a VARRAY allows no gaps. The
    // other two come from calling element methods on Team, which is an object and not a
    // collection.
    const struct
    {
        std::function<void()> Body;
        QString Text;
    } Cases[] = {
        {[&] { Scores->DeleteElement(0); }, QStringLiteral("DeleteElement only valid for a nested table")},
        {[&] { Team.ElementCount(); }, QStringLiteral("ElementCount only valid for a collection")},
        {[&] { Team.AddElement(); }, QStringLiteral("AddElement only valid for a collection")},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(Raised(C.Body), C.Text);
}

// Elements that are objects, LOBs or REFs are reached through companions and not as variants. The
// test also fixes when data is copied: on SetObjElement, SetLOBElement, SetRefElement and Assign.
ZP_EMULATED_TEST(OracleObject, ObjectRefAndLobElementsGoThroughTheirCompanions)
{
    // ZP_ADDR has to exist before the table of addresses and the table of REFs that are declared
    // on it.
    DeclareTypes(Client);
    DeclareCollections(Client);
    Client.Exec(QStringLiteral("create or replace type zp_addrs as table of zp_addr"));
    Client.Exec(QStringLiteral("create or replace type zp_docs as varray(3) of clob"));
    Client.Exec(QStringLiteral("create or replace type zp_refs as table of ref zp_addr"));
    Session.SetNullValue(nvNull);
    const int Live = TOciEmu::LiveHandles();
    {
        // Objects: the collection keeps copies; the companion follows the index asked for last.
        TOracleObject Addrs(&Session, QStringLiteral("ZP_ADDRS"));
        TOracleObject Addr(&Session, QStringLiteral("ZP_ADDR"));
        Addr.SetAttr(QStringLiteral("CITY"), QStringLiteral("Brno"));
        Addrs.SetObjElement(0, &Addr); // at the count: appends
        // Changes the source after it was stored. Element 0 keeps Brno, and the same Addr can be
        // used again for element 1.
        Addr.SetAttr(QStringLiteral("CITY"), QStringLiteral("Praha"));
        Addrs.SetObjElement(1, &Addr);
        EXPECT_EQ(Addrs.ElementCount(), 2);
        TOracleObject *First = Addrs.GetObjElement(0);
        ASSERT_NE(First, nullptr);
        EXPECT_EQ(First->GetAttr(QStringLiteral("CITY")).AsString(), QStringLiteral("Brno"));
        EXPECT_TRUE(First->IsElement());
        // There is one companion for all elements, and each call moves it. First was fetched for
        // index 0 and now stands on index 1, so a pointer kept from an earlier call does not stay
        // with its element.
        EXPECT_EQ(Addrs.GetObjElement(1), First);
        EXPECT_EQ(First->GetAttr(QStringLiteral("CITY")).AsString(), QStringLiteral("Praha"));
        First->SetAttr(QStringLiteral("ZIP"), 60200); // in place
        EXPECT_EQ(Addrs.GetObjElement(1)->GetAttr(QStringLiteral("ZIP")).AsInteger(), 60200);
        Addrs.SetObjElement(0, &Addr); // an existing index: replaced
        EXPECT_EQ(Addrs.GetObjElement(0)->GetAttr(QStringLiteral("CITY")).AsString(), QStringLiteral("Praha"));
        Addrs.AddElement();
        // An element that exists but has no value gives a companion that is null, whereas an index
        // beyond the count gives nullptr. Callers have to tell the two apart.
        EXPECT_TRUE(Addrs.GetObjElement(2)->IsNull());
        EXPECT_EQ(Addrs.GetObjElement(7), nullptr);

        // A copy of the whole collection, and of an object.
        TOracleObject Copy(&Session, QStringLiteral("ZP_ADDRS"));
        Copy.Assign(&Addrs);
        EXPECT_EQ(Copy.ElementCount(), 3);
        EXPECT_EQ(Copy.GetObjElement(1)->GetAttr(QStringLiteral("ZIP")).AsInteger(), 60200);
        // Changes the original after the copy was made. The copy still has 60200 in element 1, so
        // Assign duplicates the elements and does not share them.
        Addrs.GetObjElement(1)->SetAttr(QStringLiteral("ZIP"), 1);
        EXPECT_EQ(Copy.GetObjElement(1)->GetAttr(QStringLiteral("ZIP")).AsInteger(), 60200);
        TOracleObject Person(&Session, QStringLiteral("ZP_PERSON")), Twin(&Session, QStringLiteral("ZP_PERSON"));
        Person.SetAttr(QStringLiteral("NAME"), QStringLiteral("Eva"));
        Person.SetAttr(QStringLiteral("ADDR.CITY"), QStringLiteral("Zlín"));
        Person.SetAttr(QStringLiteral("CV"), QStringLiteral("dlouhý text"));
        Twin.Assign(&Person);
        // Replaces the source's CLOB after Assign. Twin must still read the old text, which holds
        // only if the LOB's content was copied and not just its locator.
        Person.SetAttr(QStringLiteral("CV"), QStringLiteral("jiný"));
        EXPECT_FALSE(Twin.IsNull());
        EXPECT_EQ(Twin.GetAttr(QStringLiteral("NAME")).AsString(), QStringLiteral("Eva"));
        EXPECT_EQ(Twin.GetAttr(QStringLiteral("ADDR.CITY")).AsString(), QStringLiteral("Zlín"));
        EXPECT_EQ(Twin.GetAttr(QStringLiteral("CV")).AsString(), QStringLiteral("dlouhý text"));
        EXPECT_TRUE(Twin.AttrIsNull(QStringLiteral("BORN")));

        // LOBs: a null locator is stored as an empty LOB marked NULL.
        TOracleObject Docs(&Session, QStringLiteral("ZP_DOCS"));
        // The caller owns this temporary LOB and passes only a pointer to it; 112 is the type code
        // used here for a CLOB.
        auto Text = TLOBLocator::CreateTemporary(&Session, 112, true);
        Text->SetAsString(QStringLiteral("první"));
        Docs.SetLOBElement(0, Text.get());
        TLOBLocator Nothing(&Session, 112);
        ASSERT_TRUE(Nothing.IsNull());
        Docs.SetLOBElement(1, &Nothing);
        EXPECT_EQ(Docs.ElementCount(), 2);
        EXPECT_EQ(Docs.GetLOBElement(0)->AsString(), QStringLiteral("první"));
        // The stored element differs from the locator it came from: it is initialised and has
        // length 0, so it can be written to, while its indicator still makes it read as Null.
        TLOBLocator *Second = Docs.GetLOBElement(1);
        EXPECT_TRUE(Second->IsNull());
        EXPECT_TRUE(Second->IsInit());
        EXPECT_EQ(Second->GetLength(), 0);
        EXPECT_TRUE(Docs.GetElement(1).IsNull());
        EXPECT_EQ(Docs.GetElement(0).AsString(), QStringLiteral("první"));

        // REFs.
        TOracleObject Refs(&Session, QStringLiteral("ZP_REFS"));
        TOracleReference Ref(&Session, QStringLiteral("ZP_ADDR"));
        Ref.SetHex(QStringLiteral("0A1B"));
        Refs.SetRefElement(0, &Ref);
        Refs.AddElement();
        EXPECT_EQ(Refs.GetRefElement(0)->Hex(), QStringLiteral("0A1B"));
        EXPECT_TRUE(Refs.GetRefElement(1)->IsNull());
        // Writes straight into the element that AddElement left NULL. Its indicator has to follow,
        // or the REF would still count as null below.
        Refs.GetRefElement(1)->SetHex(QStringLiteral("0C"));
        EXPECT_EQ(Refs.GetRefElement(1)->Hex(), QStringLiteral("0C"));
        EXPECT_FALSE(Refs.GetRefElement(1)->IsNull());

        TOracleObject Nums(&Session, QStringLiteral("ZP_NUMS"));
        // Each accessor checks two things: that the object is a collection at all, as Person is
        // not, and that its elements are of the matching kind. A null source is refused before
        // anything is copied.
        const struct
        {
            std::function<void()> Body;
            QString Text;
        } Cases[] = {
            {[&] { Addrs.GetRefElement(0); }, QStringLiteral("RefElement only valid for a reference collection")},
            {[&] { Nums.GetObjElement(0); }, QStringLiteral("ObjElement only valid for an object collection")},
            {[&] { Refs.GetLOBElement(0); }, QStringLiteral("LOBElement only valid for a LOB collection")},
            {[&] { Person.GetLOBElement(0); }, QStringLiteral("LOBElement only valid for a collection")},
            {[&] { Addrs.SetObjElement(0, nullptr); }, QStringLiteral("TOracleObject: Cannot assign nil source")},
            {[&] { Person.Assign(nullptr); }, QStringLiteral("TOracleObject: Cannot assign nil source")},
        };
        for (const auto &C : Cases)
            EXPECT_EQ(Raised(C.Body), C.Text);
        // An object of another type is the client's refusal.
        EXPECT_TRUE(Raised([&] { Person.Assign(&Addr); }).startsWith(QStringLiteral("ORA-21710"))) << Raised([&] { Person.Assign(&Addr); }).toStdString();
    }
    // All objects, companions and temporary LOBs of the block are gone by now, so the count must
    // be back where it was before the block.
    EXPECT_EQ(TOciEmu::LiveHandles(), Live);
}

// The companion of a REF attribute works in the attribute's own slot, so assigning and clearing it
// also moves the indicators of the object around it.
ZP_SESSION_TEST(OracleObject, AReferenceAttributeWorksOnItsSlot)
{
    Client.Exec(QStringLiteral("create or replace type zp_addr as object (street varchar2(30), city varchar2(30), zip number(5))"));
    Client.Exec(QStringLiteral("create or replace type zp_lease as object (id number(9), home ref zp_addr)"));
    TOracleObject Lease(&Session, QStringLiteral("ZP_LEASE"));
    TOracleReference *Home = Lease.RefAttr(QStringLiteral("home"));
    EXPECT_EQ(Lease.RefAttr(QStringLiteral("HOME")), Home);
    EXPECT_TRUE(Home->IsNull());
    EXPECT_TRUE(Lease.AttrIsNull(QStringLiteral("HOME")));
    TOracleReference Other(&Session, QStringLiteral("ZP_ADDR"));
    // SetHex with made-up bytes gives a usable REF only in the emulated client, so with any other
    // client the test ends after the checks on the null REF.
    if (Client.IsEmulated())
        Other.SetHex(QStringLiteral("0A1B"));
    else
        return; // a vendor client needs a REF of a real row object here
    // Copies the REF into the slot of HOME, which makes both the attribute and the lease not null.
    // Clear on the companion makes the attribute NULL again.
    Home->Assign(&Other);
    EXPECT_FALSE(Lease.AttrIsNull(QStringLiteral("HOME")));
    EXPECT_FALSE(Lease.IsNull());
    EXPECT_EQ(Home->Hex(), QStringLiteral("0A1B"));
    Home->Clear();
    EXPECT_TRUE(Lease.AttrIsNull(QStringLiteral("HOME")));
    EXPECT_EQ(Raised([&] { Lease.RefAttr(QStringLiteral("ID")); }), QStringLiteral("Attribute ID is not a reference"));
}

// Follows a row object through its life: a new object is flushed into a row, found again by its
// REF, changed, refreshed, locked and deleted. Queries check what the table holds, and call
// counters check which client calls were made.
ZP_EMULATED_TEST(OracleObject, ARowObjectPinnedByItsReferenceIsChangedFlushedRefreshedLockedAndDeleted)
{
    Client.Exec(QStringLiteral("create or replace type zp_geo as object (lat number, lon number)"));
    Client.Exec(QStringLiteral("create or replace type zp_city as object (name varchar2(30), people number(9), geo zp_geo)"));
    // Dropping raises when the table does not exist, which is normal on a first run, so the error
    // is ignored.
    try {
        Client.Exec(QStringLiteral("drop table zp_cities"));
    } catch (const EOracleError &) {
    }
    Client.Exec(QStringLiteral("create table zp_cities of zp_city"));
    Client.Exec(QStringLiteral("insert into zp_cities values ('Brno', 380000, zp_geo(49.2, 16.6))"));
    // Reads the table by SQL and not through an object, so it shows what a flush has really
    // written. It gives -1 when no row has the name, which no test value uses.
    auto People = [&](const QString &Name) {
        auto Q = NewQuery(Session, QStringLiteral("select people from zp_cities where name = '") + Name + QStringLiteral("'"));
        Q->Execute();
        return Q->Eof() ? -1 : Q->FieldAsInteger(0);
    };
    const int Live = TOciEmu::LiveHandles();
    // The counters keep running for the whole process, so the checks below compare them with
    // snapshots and not with fixed numbers.
    const auto Count = [](const char *Call) { return TOciEmu::CallCount(Call); };
    {
        // A new object of the table is inserted by its flush, and its REF names its row.
        TOracleObject City(&Session, QStringLiteral("ZP_CITY"), QStringLiteral("zp_cities"));
        // Naming the table in the constructor is what makes the object persistent; objects created
        // without one refuse Flush and Lock.
        EXPECT_TRUE(City.IsPersistent());
        City.SetAttr(QStringLiteral("NAME"), QStringLiteral("Ostrava"));
        City.SetAttr(QStringLiteral("PEOPLE"), 280000);
        City.SetAttr(QStringLiteral("GEO.LAT"), 49.8);
        City.Flush();
        EXPECT_EQ(People(QStringLiteral("Ostrava")), 280000);
        TOracleReference *Ref = City.Reference();
        // Asking again gives the same reference object, which belongs to City and is not deleted
        // here.
        EXPECT_EQ(City.Reference(), Ref);
        EXPECT_FALSE(Ref->IsNull());

        // A row's REF from a query pins that row.
        {
            auto Q = NewQuery(Session, QStringLiteral("select ref(c) from zp_cities c where c.name = 'Brno'"));
            Q->Execute();
            ASSERT_FALSE(Q->Eof());
            // RefField and ObjField return a base type, so the casts also check that the query
            // made the kind of object that fits the column.
            auto *Brno = dynamic_cast<TOracleReference *>(Q->RefField(0));
            ASSERT_NE(Brno, nullptr);
            auto Row = Brno->Pin(poAny, plNone);
            ASSERT_NE(Row, nullptr);
            EXPECT_EQ(Row->GetAttr(QStringLiteral("PEOPLE")).AsInteger(), 380000);
            EXPECT_DOUBLE_EQ(Row->GetAttr(QStringLiteral("GEO.LON")).AsDouble(), 16.6);
            // And the row's object itself.
            auto V = NewQuery(Session, QStringLiteral("select value(c) from zp_cities c where c.name = 'Brno'"));
            V->Execute();
            ASSERT_FALSE(V->Eof());
            auto *Value = dynamic_cast<TOracleObject *>(V->ObjField(0));
            ASSERT_NE(Value, nullptr);
            EXPECT_EQ(Value->GetAttr(QStringLiteral("NAME")).AsString(), QStringLiteral("Brno"));
            EXPECT_EQ(Value->GetAttr(QStringLiteral("PEOPLE")).AsInteger(), 380000);
        }

        // Taken after the pins above, so that from here on the differences come only from work on
        // the Ostrava row.
        const int Pins = Count("OCIObjectPin"), Marks = Count("OCIObjectMarkUpdate"), Flushes = Count("OCIObjectFlush"),
                  Refreshes = Count("OCIObjectRefresh"), Locks = Count("OCIObjectLock"), Deletes = Count("OCIObjectMarkDelete");
        auto Pinned = Ref->Pin(poLatest, plNone);
        ASSERT_NE(Pinned, nullptr);
        EXPECT_GT(Count("OCIObjectPin"), Pins); // the row, then its type descriptor
        EXPECT_TRUE(Pinned->IsPersistent());
        EXPECT_EQ(Pinned->GetAttr(QStringLiteral("NAME")).AsString(), QStringLiteral("Ostrava"));
        EXPECT_DOUBLE_EQ(Pinned->GetAttr(QStringLiteral("GEO.LAT")).AsDouble(), 49.8);
        EXPECT_TRUE(Pinned->AttrIsNull(QStringLiteral("GEO.LON")));
        // Changed and flushed: the row holds the change.
        Pinned->SetAttr(QStringLiteral("PEOPLE"), 1);
        EXPECT_TRUE(Pinned->Modified());
        EXPECT_GT(Count("OCIObjectMarkUpdate"), Marks);
        Pinned->Flush();
        EXPECT_EQ(Count("OCIObjectFlush"), Flushes + 1);
        EXPECT_EQ(People(QStringLiteral("Ostrava")), 1);
        // Changed and refreshed: the change is gone.
        Pinned->SetAttr(QStringLiteral("PEOPLE"), 2);
        Pinned->Refresh();
        EXPECT_EQ(Count("OCIObjectRefresh"), Refreshes + 1);
        EXPECT_EQ(Pinned->GetAttr(QStringLiteral("PEOPLE")).AsInteger(), 1);
        EXPECT_FALSE(Pinned->Modified());
        // Locked in the open transaction.
        EXPECT_FALSE(Pinned->IsLocked());
        Pinned->Lock();
        EXPECT_EQ(Count("OCIObjectLock"), Locks + 1);
        EXPECT_TRUE(Pinned->IsLocked());
        // Deleted by the flush after the mark.
        EXPECT_TRUE(Pinned->Exists());
        // Delete only marks the object: Exists is false at once, but the row leaves the table with
        // the following Flush. Brno's row stays, so the deletion hits just the pinned one.
        Pinned->Delete();
        EXPECT_EQ(Count("OCIObjectMarkDelete"), Deletes + 1);
        EXPECT_FALSE(Pinned->Exists());
        Pinned->Flush();
        EXPECT_EQ(People(QStringLiteral("Ostrava")), -1);
        EXPECT_EQ(People(QStringLiteral("Brno")), 380000);
        // The REF of a row that is gone pins nothing.
        EXPECT_TRUE(Raised([&] { Ref->Pin(poAny, plNone); }).startsWith(QStringLiteral("ORA-21700")));
    }
    // Undoes the row changes only after the block has released its objects; then the handle count
    // is compared.
    Session.Rollback();
    EXPECT_EQ(TOciEmu::LiveHandles(), Live);
}

// Hex is the text form of a REF. Copying through it and copying with Assign have to give the same
// REF.
TEST(OracleObjectEmulatedClient, ReferencesRoundTripThroughHexAndANullOnePinsNothing)
{
    TSessionUnderTest Client(TSessionUnderTest::Emulated);
    QString Reason;
    ASSERT_TRUE(Client.Prepare(Reason));
    Client.Session->LogOn();
    DeclareTypes(Client);
    TOracleSession &Session = *Client.Session;
    const int Live = TOciEmu::LiveHandles();
    {
        TOracleReference Ref(&Session, QStringLiteral("ZP_ADDR"));
        EXPECT_TRUE(Ref.IsNull());
        // The null check comes before the check of the options. The same 99 raises in the table
        // below, where the REF is no longer null.
        EXPECT_EQ(Ref.Pin(99, 99), nullptr); // a null REF pins nothing, whatever the options
        Ref.SetHex(QStringLiteral("0A1B2C3D"));
        EXPECT_FALSE(Ref.IsNull());
        EXPECT_EQ(Ref.Hex(), QStringLiteral("0A1B2C3D"));
        TOracleReference Other(&Session, QStringLiteral("ZP_ADDR"));
        Other.SetHex(Ref.Hex());
        EXPECT_EQ(Other.Hex(), Ref.Hex());
        Other.Clear();
        EXPECT_TRUE(Other.IsNull());
        // Other was cleared just before, so the value it shows next can only come from this
        // Assign.
        Other.Assign(&Ref);
        EXPECT_EQ(Other.Hex(), QStringLiteral("0A1B2C3D"));
        const struct
        {
            std::function<void()> Body;
            QString Text;
        } Cases[] = {
            {[&] { Ref.Pin(99, plNone); }, QStringLiteral("Unexpected PinOption")},
            {[&] { Ref.Pin(poAny, 99); }, QStringLiteral("Unexpected PinLockOption")},
            {[&] { Ref.Assign(nullptr); }, QStringLiteral("TOracleReference: Cannot assign nil source")},
            {[&] { TOracleReference Bad(&Session, QString()); }, QStringLiteral("You must supply an object type")},
            {[&] { TOracleReference Bad(nullptr, QStringLiteral("ZP_ADDR")); }, QStringLiteral("A TOracleReference instance requires a session")},
        };
        for (const auto &C : Cases)
            EXPECT_EQ(Raised(C.Body), C.Text);
    }
    EXPECT_EQ(TOciEmu::LiveHandles(), Live);
}

namespace {

// The methods of ZP_COUNTER as the emulated server runs them.
struct TCounterMethods
{
    // Starts as a pointer that is not null, so finding nullptr here later proves that Make ran and
    // was given no instance.
    void *LastInstance = reinterpret_cast<void *>(1);

    static double Number(const char *Text) { return std::atof(Text); }
    // Cuts the text to the buffer's size including the closing zero, so a long result is shortened
    // and does not overrun the buffer.
    static void Put(char *Buffer, int Size, const QString &Text) { std::snprintf(Buffer, std::size_t(Size), "%s", Text.toUtf8().constData()); }

    // Gives twice its single argument as text, such as 42 for 21. Any other number of arguments
    // gives -1, so a call that binds them wrongly shows in the result.
    static int Twice(void *, void *, int Count, const char *const *, char *const *Values, int, char *Result, int Size)
    {
        Put(Result, Size, QString::number(Count == 1 ? 2 * Number(Values[0]) : -1));
        return 0;
    }
    // n := n + by_; result_ := n (the object comes back changed).
    static int Bump(void *, void *Instance, int Count, const char *const *Names, char *const *Values, int ValueSize, char *, int)
    {
        double N = 0;
        // N is the first attribute of ZP_COUNTER, so its number lies at the very start of the
        // instance. The 8 is the size of the double that is read and later written.
        OracleCI::OCINumberToReal(nullptr, static_cast<OCINumber *>(Instance), 8, &N);
        for (int I = 0; I < Count; ++I)
            if (QByteArray(Names[I]) == "BY_")
                N += Number(Values[I]);
        // Writes the sum back into the instance itself. That is how the test can see a member
        // procedure change its object: 1 plus 3 leaves 4 in N.
        OracleCI::OCINumberFromReal(nullptr, &N, 8, static_cast<OCINumber *>(Instance));
        // A second pass, because RESULT_ needs the finished sum wherever BY_ stands among the
        // parameters.
        for (int I = 0; I < Count; ++I)
            if (QByteArray(Names[I]) == "RESULT_")
                Put(Values[I], ValueSize, QString::number(N));
        return 0;
    }
    static int Make(void *Context, void *Instance, int Count, const char *const *, char *const *Values, int, char *Result, int Size)
    {
        // Context is the pointer handed to DefineMethod, here the TCounterMethods of the test,
        // which lets a static function leave something behind for it.
        static_cast<TCounterMethods *>(Context)->LastInstance = Instance;
        Put(Result, Size, QStringLiteral("[") + QString::fromUtf8(Count ? Values[0] : "") + QStringLiteral("]"));
        return 0;
    }
};

} // namespace

// Calls member and static methods with positional and named arguments, reads output parameters
// back, and checks how overloads and parameter types are described.
TEST(OracleObjectEmulatedClient, MethodsRunAsBlocksOnTheObjectsQuery)
{
    TSessionUnderTest Client(TSessionUnderTest::Emulated);
    QString Reason;
    ASSERT_TRUE(Client.Prepare(Reason));
    Client.Session->LogOn();
    TOracleSession &Session = *Client.Session;
    Client.Exec(QStringLiteral("create or replace type zp_counter as object (n number(9), "
                               "member function twice(x number) return number, "
                               "member procedure bump(by_ number, result_ out number), "
                               "static function make(v varchar2) return varchar2, "
                               "member function over_(a number) return number, "
                               "member function over_(a varchar2) return number, "
                               "static procedure sizes(p number(10,2), q number(38), r number(38,2), s varchar2, t date))"));
    // Its address is registered with the handlers below, so it has to live as long as methods are
    // called.
    TCounterMethods Methods;
    TOciEmu::DefineMethod("ZP_COUNTER", "TWICE", &TCounterMethods::Twice, &Methods);
    TOciEmu::DefineMethod("ZP_COUNTER", "BUMP", &TCounterMethods::Bump, &Methods);
    TOciEmu::DefineMethod("ZP_COUNTER", "MAKE", &TCounterMethods::Make, &Methods);
    TOracleObject Counter(&Session, QStringLiteral("ZP_COUNTER"));
    Counter.SetAttr(QStringLiteral("N"), 1);
    // Both versions of OVER_ count, which makes six methods out of five names.
    EXPECT_EQ(Counter.MethodCount(), 6);
    EXPECT_EQ(Raised([&] { Counter.GetParameter(0); }), QStringLiteral("You must call a method before getting a parameter"));

    // Positional, by name, and a pair whose name is no parameter (positional: one too many).
    EXPECT_EQ(Counter.CallMethod(QStringLiteral("twice"), VarArrayOf({21})).AsInteger(), 42);
    // The first value is the name of a parameter, so the array is read as a name and value pair
    // and X gets 5. In the next call Y names nothing, so both values count as positional for a
    // single parameter.
    EXPECT_EQ(Counter.CallMethod(QStringLiteral("TWICE"), VarArrayOf({QStringLiteral("x"), 5})).AsInteger(), 10);
    EXPECT_EQ(Raised([&] { Counter.CallMethod(QStringLiteral("TWICE"), VarArrayOf({QStringLiteral("Y"), 5})); }),
              QStringLiteral("Too many parameters for method TWICE"));
    // A procedure gives 0 (Null with nvNull); its omitted out parameter reads back, and the
    // member procedure's change of the object comes back into the instance.
    EXPECT_EQ(Counter.CallMethod(QStringLiteral("BUMP"), VarArrayOf({3})).AsInteger(), 0);
    // BUMP added 3 to the 1 in N. RESULT_ is also parameter 1, since the index starts at 0 with
    // BY_.
    EXPECT_EQ(Counter.GetParameter(QStringLiteral("RESULT_")).AsInteger(), 4);
    EXPECT_EQ(Counter.GetParameter(1).AsInteger(), 4);
    EXPECT_EQ(Counter.GetAttr(QStringLiteral("N")).AsInteger(), 4);
    EXPECT_EQ(Raised([&] { Counter.GetParameter(5); }), QStringLiteral("Parameter 5 does not exist for method BUMP"));
    Session.SetNullValue(nvNull);
    EXPECT_TRUE(Counter.CallMethod(QStringLiteral("BUMP"), VarArrayOf({1})).IsNull());
    // A static method is called on the type, without the object.
    EXPECT_EQ(Counter.CallMethod(QStringLiteral("MAKE"), VarArrayOf({QStringLiteral("ab")})).AsString(), QStringLiteral("[ab]"));
    // Make replaced the starting pointer with nullptr, as a static method has no object to work
    // on.
    EXPECT_EQ(Methods.LastInstance, nullptr);
    EXPECT_TRUE(Counter.MethodByName(QStringLiteral("MAKE"))->IsStatic());
    EXPECT_FALSE(Counter.MethodByName(QStringLiteral("BUMP"))->IsStatic());

    EXPECT_EQ(Raised([&] { Counter.CallMethod(QStringLiteral("OVER_"), VarArrayOf({1})); }),
              QStringLiteral("Overloaded methods not supported: OVER_\nUse a PL/SQL block instead."));
    // The second argument picks the overload, counted from 1 in the order of declaration. The
    // types tell them apart: 5 for the VARCHAR2 version and 4 for the NUMBER one.
    EXPECT_EQ(Counter.MethodByName(QStringLiteral("over_"), 2)->GetParameter(0)->DataType(), 5);
    EXPECT_EQ(Counter.MethodByName(QStringLiteral("over_"), 1)->GetParameter(0)->DataType(), 4);
    EXPECT_EQ(Raised([&] { Counter.CallMethod(QStringLiteral("NONE"), parNone); }), QStringLiteral("Unknown method: NONE"));

    TObjectMethod *Sizes = Counter.MethodByName(QStringLiteral("SIZES"));
    ASSERT_EQ(Sizes->ParameterCount(), 5);
    // The text leaves out a precision of 38: NUMBER(38) becomes plain NUMBER, and NUMBER(38,2)
    // keeps only its scale. VARCHAR2 and DATE parameters carry no size.
    const QStringList Expected = {QStringLiteral("NUMBER(10,2)"), QStringLiteral("NUMBER"), QStringLiteral("NUMBER(,2)"),
                                  QStringLiteral("VARCHAR2"), QStringLiteral("DATE")};
    for (int I = 0; I < 5; ++I)
        EXPECT_EQ(Sizes->GetParameter(I)->TypeString(), Expected[I]);
    // A procedure has no result parameter, so this is nullptr and has to be checked before use.
    EXPECT_EQ(Sizes->ResultParameter(), nullptr);
}

namespace {

// Methods of ZP_POINT with results and parameters that are objects, REFs and LOBs: they see and
// give back text (an object as a JSON array of its attribute values).
struct TPointMethods
{
    // Finds an argument by its exact upper-case name, so the order in which the call passes them
    // does not matter. A missing one gives an empty text.
    static QByteArray Arg(int Count, const char *const *Names, char *const *Values, const char *Name)
    {
        for (int I = 0; I < Count; ++I)
            if (QByteArray(Names[I]) == Name)
                return QByteArray(Values[I]);
        return QByteArray();
    }
    static void Give(char *Out, int Size, const QByteArray &Text)
    {
        std::snprintf(Out, std::size_t(Size), "%s", Text.constData());
    }
    // moved(dx) return zp_point: [dx, 7]
    static int Moved(void *, void *, int Count, const char *const *Names, char *const *Values, int, char *Result, int Size)
    {
        // With DX as 5 this gives the text [5, 7], which comes back as an object with X = 5 and Y
        // = 7.
        Give(Result, Size, "[" + Arg(Count, Names, Values, "DX") + ", 7]");
        return 0;
    }
    // home(r ref zp_point) return ref zp_point: r's REF with 0F appended
    static int Home(void *, void *, int Count, const char *const *Names, char *const *Values, int, char *Result, int Size)
    {
        Give(Result, Size, Arg(Count, Names, Values, "R") + "0F");
        return 0;
    }
    // label(prefix clob, note out clob) return clob: prefix + " bod", note := "pozn."
    static int Label(void *, void *, int Count, const char *const *Names, char *const *Values, int ValueSize, char *Result, int Size)
    {
        Give(Result, Size, Arg(Count, Names, Values, "PREFIX") + " bod");
        for (int I = 0; I < Count; ++I)
            if (QByteArray(Names[I]) == "NOTE")
                Give(Values[I], ValueSize, "pozn.");
        return 0;
    }
};

} // namespace

// A LOB attribute of a persistent object lives in its table row and not in a temporary LOB, so
// setting it writes to the database directly and needs the row to exist and be locked.
ZP_EMULATED_TEST(OracleObject, ALobAttributeOfARowObjectIsWrittenInItsRow)
{
    Client.Exec(QStringLiteral("create or replace type zp_note as object (id number(9), body clob)"));
    try {
        Client.Exec(QStringLiteral("drop table zp_notes"));
    } catch (const EOracleError &) {
    }
    Client.Exec(QStringLiteral("create table zp_notes of zp_note"));
    Session.SetNullValue(nvNull);
    // Gives different texts for a missing row, a NULL body and a body with content, so a failing
    // check shows which of them it met.
    auto Body = [&](int Id) {
        auto Q = NewQuery(Session, QStringLiteral("select body from zp_notes where id = %1").arg(Id));
        Q->Execute();
        return Q->Eof() ? QStringLiteral("(none)") : Q->FieldIsNull(0) ? QStringLiteral("(null)") : Q->FieldAsString(0);
    };
    const int Live = TOciEmu::LiveHandles();
    {
        // A new row object: its null LOB is made empty, flushed and refreshed, then written in the row.
        TOracleObject Note(&Session, QStringLiteral("ZP_NOTE"), QStringLiteral("zp_notes"));
        Note.SetAttr(QStringLiteral("ID"), 1);
        // No Flush is called here. SetAttr has to create the row on its own, because a row's LOB
        // can only be written once the row is there.
        Note.SetAttr(QStringLiteral("BODY"), QStringLiteral("Poznámka"));
        EXPECT_EQ(Body(1), QStringLiteral("Poznámka"));
        // Pinned again through its REF: the LOB of the row, locked before it is written.
        auto Pinned = Note.Reference()->Pin(poAny, plNone);
        ASSERT_NE(Pinned, nullptr);
        EXPECT_EQ(Pinned->GetAttr(QStringLiteral("BODY")).AsString(), QStringLiteral("Poznámka"));
        const int Locks = TOciEmu::CallCount("OCIObjectLock");
        // Takes exactly one lock before writing, and the object then reports itself as locked.
        Pinned->SetAttr(QStringLiteral("BODY"), QStringLiteral("Jiná"));
        EXPECT_EQ(TOciEmu::CallCount("OCIObjectLock"), Locks + 1);
        EXPECT_TRUE(Pinned->IsLocked());
        EXPECT_EQ(Body(1), QStringLiteral("Jiná"));
        EXPECT_EQ(Pinned->LOBAttr(QStringLiteral("BODY"))->AsString(), QStringLiteral("Jiná"));
        // This is the row's own LOB, in contrast to the temporary ones of objects that have no
        // table.
        EXPECT_FALSE(Pinned->LOBAttr(QStringLiteral("BODY"))->Temporary());
    }
    // Removes the uncommitted row, so the query finds none afterwards and not an empty body.
    Session.Rollback();
    EXPECT_EQ(Body(1), QStringLiteral("(none)"));
    EXPECT_EQ(TOciEmu::LiveHandles(), Live);
}

// Results and parameters that are objects, REFs or LOBs travel in objects of the caller.
// CallComplexMethod takes the one for the result as its last argument.
ZP_EMULATED_TEST(OracleObject, MethodsTakeAndGiveObjectsReferencesAndLobs)
{
    Client.Exec(QStringLiteral("create or replace type zp_point as object (x number(9), y number(9), "
                               "member function moved(dx number) return zp_point, "
                               "member function home(r ref zp_point) return ref zp_point, "
                               "member function label(prefix clob, note out clob) return clob)"));
    TOciEmu::DefineMethod("ZP_POINT", "MOVED", &TPointMethods::Moved, nullptr);
    TOciEmu::DefineMethod("ZP_POINT", "HOME", &TPointMethods::Home, nullptr);
    TOciEmu::DefineMethod("ZP_POINT", "LABEL", &TPointMethods::Label, nullptr);
    const int Live = TOciEmu::LiveHandles();
    {
        TOracleObject Point(&Session, QStringLiteral("ZP_POINT"));
        Point.SetAttr(QStringLiteral("X"), 1);
        TOracleObject Moved(&Session, QStringLiteral("ZP_POINT"));
        // Moved starts out null and is filled by the call: X is the argument 5, and Y is the 7
        // that the handler adds.
        Point.CallComplexMethod(QStringLiteral("MOVED"), VarArrayOf({5}), &Moved);
        EXPECT_FALSE(Moved.IsNull());
        EXPECT_EQ(Moved.GetAttr(QStringLiteral("X")).AsInteger(), 5);
        EXPECT_EQ(Moved.GetAttr(QStringLiteral("Y")).AsInteger(), 7);

        TOracleReference In(&Session, QStringLiteral("ZP_POINT")), Out(&Session, QStringLiteral("ZP_POINT"));
        In.SetHex(QStringLiteral("0A0B"));
        // The variant carries a pointer to In. In is only an input and stays as it was, while Out
        // receives its bytes with 0F appended.
        Point.CallComplexMethod(QStringLiteral("HOME"), VarArrayOf({Variant::FromObject(&In)}), &Out);
        EXPECT_EQ(Out.Hex(), QStringLiteral("0A0B0F"));
        EXPECT_EQ(In.Hex(), QStringLiteral("0A0B"));

        auto Prefix = TLOBLocator::CreateTemporary(&Session, 112, true);
        auto Note = TLOBLocator::CreateTemporary(&Session, 112, true);
        auto Label = TLOBLocator::CreateTemporary(&Session, 112, true);
        Prefix->SetAsString(QStringLiteral("Žlutý"));
        // Arguments are given as name and value pairs. NOTE is an output, yet the caller has to
        // supply a LOB for it, because the result is written into that object.
        Point.CallComplexMethod(QStringLiteral("LABEL"),
                                VarArrayOf({QStringLiteral("PREFIX"), Variant::FromObject(Prefix.get()), QStringLiteral("NOTE"),
                                            Variant::FromObject(Note.get())}),
                                Label.get());
        EXPECT_EQ(Label->AsString(), QStringLiteral("Žlutý bod"));
        EXPECT_EQ(Note->AsString(), QStringLiteral("pozn."));
        EXPECT_EQ(Prefix->AsString(), QStringLiteral("Žlutý"));

        // An omitted plain output such as RESULT_ of BUMP is filled in and read back later, but a
        // complex one has to be passed. GetParameter needs an earlier call, and NOTE belongs to
        // LABEL, so the last case stays behind the LABEL calls.
        const struct
        {
            std::function<void()> Body;
            QString Text;
        } Cases[] = {
            {[&] { Point.CallMethod(QStringLiteral("MOVED"), VarArrayOf({1})); },
             QStringLiteral("Method MOVED has a complex Result.Use CallComplexMethod instead")},
            {[&] { Point.CallComplexMethod(QStringLiteral("LABEL"), VarArrayOf({QStringLiteral("PREFIX"), Variant::FromObject(Prefix.get())}), Label.get()); },
             QStringLiteral("You must include complex output parameter NOTE")},
            {[&] { Point.GetParameter(QStringLiteral("NOTE")); },
             QStringLiteral("Complex parameter NOTE is passed by reference.\nAccess the object of the complex parameter instead.")},
        };
        for (const auto &C : Cases)
            EXPECT_EQ(Raised(C.Body), C.Text);
    }
    EXPECT_EQ(TOciEmu::LiveHandles(), Live);
}
