// Timestamps on a connected session, and the session preferences.
#include "OracleTestDoubles.h"
#include "package/oracle/OracleConvert.h"
#include "package/oracle/OracleTimestamp.h"
#include "package/oracle/SessionPreferences.h"
#include "platform/DateUtils.h"

#include <gtest/gtest.h>

namespace {

// Records change notices in the order they arrive and keeps repeats, so a test can check how many
// notices came as well as their names.
class TRecordingOwner : public IOracleAttrOwner
{
public:
    void AttrModified(const QString &AttrName) override { Changed << AttrName; }
    QStringList Changed;
};

ZP_CLIENT_TEST(OracleTimestamp, NewValueIsNullAndZeroMakesItNull)
{
    TOracleTimestamp Ts(&Client.Session, 187);
    EXPECT_TRUE(Ts.IsNull());
    EXPECT_EQ(Ts.AsString(), QString());
    EXPECT_EQ(Ts.AsOracleString(), QString());
    EXPECT_EQ(Ts.Year(), 0);
    EXPECT_EQ(Ts.NanoSeconds(), 0u);
    EXPECT_DOUBLE_EQ(Ts.AsDateTime(), 0);

    const TDateTime Value = EncodeDateTime(2024, 2, 1, 10, 20, 30, 456);
    Ts.SetAsDateTime(Value);
    EXPECT_FALSE(Ts.IsNull());
    EXPECT_EQ(Ts.Year(), 2024);
    EXPECT_EQ(Ts.Month(), 2);
    EXPECT_EQ(Ts.Day(), 1);
    EXPECT_EQ(Ts.Hour(), 10);
    EXPECT_EQ(Ts.Minute(), 20);
    EXPECT_EQ(Ts.Second(), 30);
    // 456 milliseconds are 456 * 1,000,000 nanoseconds.
    EXPECT_EQ(Ts.NanoSeconds(), 456000000u);
    EXPECT_DOUBLE_EQ(Ts.AsDateTime(), Value);
    // The expected text is built with the same format call, so the check holds under whatever
    // regional settings the test runs with. The fraction is appended separately after the time.
    EXPECT_EQ(Ts.AsString(), FormatDateTime(QStringLiteral("ddddd tt"), Value) + QStringLiteral(".456"));

    Ts.SetAsDateTime(0); // 30 December 1899 at midnight
    EXPECT_TRUE(Ts.IsNull());
    // This text has no fraction, so the 456 milliseconds of Value are lost and the expected time
    // ends in 0.
    Ts.SetAsString(FormatDateTime(QStringLiteral("ddddd tt"), Value));
    EXPECT_DOUBLE_EQ(Ts.AsDateTime(), EncodeDateTime(2024, 2, 1, 10, 20, 30, 0));
    // The object holds a value at this point, so a null afterwards can only come from this call.
    Ts.SetAsString(QString());
    EXPECT_TRUE(Ts.IsNull());
}

ZP_CLIENT_TEST(OracleTimestamp, ZoneOffsetsGoOutAndComeBack)
{
    TOracleTimestamp Ts(&Client.Session, 188);
    // The minutes go in without a sign and take that of the hours: -5 and 30 mean -05:30, and are
    // read back as -5 and -30.
    Ts.SetValuesTZ(2024, 7, 15, 8, 0, 0, 0, -5, 30);
    EXPECT_EQ(Ts.TZHour(), -5);
    EXPECT_EQ(Ts.TZMinute(), -30);
    EXPECT_EQ(Ts.Hour(), 8); // the value stays in its own zone
    Ts.SetValuesTZ(2024, 7, 15, 8, 0, 0, 0, 2, 0);
    EXPECT_EQ(Ts.TZHour(), 2);
    EXPECT_EQ(Ts.TZMinute(), 0);
    // The client's own text round-trips.
    const QString Text = Ts.AsOracleString();
    // A null timestamp also gives an empty text, so this rules out a round trip of nothing.
    EXPECT_FALSE(Text.isEmpty());
    TOracleTimestamp Back(&Client.Session, 188);
    // The text goes into a second, fresh object, so the zone and time checked below can only have
    // come from the text.
    Back.SetAsOracleString(Text);
    EXPECT_EQ(Back.TZHour(), 2);
    EXPECT_DOUBLE_EQ(Back.AsDateTime(), Ts.AsDateTime());
}

ZP_CLIENT_TEST(OracleTimestamp, AssignCopiesTheValueOrTheNull)
{
    TOracleTimestamp Source(&Client.Session, 187), Target(&Client.Session, 187);
    Source.SetValues(2023, 12, 31, 23, 59, 58, 999000000);
    Target.Assign(&Source);
    EXPECT_FALSE(Target.IsNull());
    EXPECT_EQ(Target.NanoSeconds(), 999000000u);
    EXPECT_DOUBLE_EQ(Target.AsDateTime(), EncodeDateTime(2023, 12, 31, 23, 59, 58, 999));
    // Target still holds the copied value here, so the next Assign has to clear it and not merely
    // leave it alone.
    Source.Clear();
    Target.Assign(&Source);
    EXPECT_TRUE(Target.IsNull());
    // Target needs a value again, otherwise the null after Assign(nullptr) would be left over from
    // the step before.
    Target.SetValues(2020, 1, 1, 0, 0, 0, 0);
    Target.Assign(nullptr);
    EXPECT_TRUE(Target.IsNull());
}

ZP_CLIENT_TEST(OracleTimestamp, ClientRefusalsComeAsOracleErrors)
{
    TOracleTimestamp Ts(&Client.Session, 187);
    try {
        // The fields are passed on as they are, and the date is refused with an error code. If
        // nothing is thrown, the next line reports the failure.
        Ts.SetValues(2023, 2, 30, 0, 0, 0, 0);
        ADD_FAILURE() << "30 February accepted";
    } catch (const EOracleError &E) {
        EXPECT_EQ(E.ErrorCode(), 1847);
        // The error carries the object that raised it, so a handler serving several timestamps can
        // tell them apart.
        EXPECT_EQ(E.Instance(), &Ts);
    }
    // The refused date leaves nothing behind: the object is as null as when it was created.
    EXPECT_TRUE(Ts.IsNull());
    EXPECT_THROW(Ts.SetAsOracleString(QStringLiteral("no date at all")), EOracleError);
}

ZP_CLIENT_TEST(OracleTimestamp, FractionsRoundToMillisecondsHalvesToEven)
{
    TOracleTimestamp Ts(&Client.Session, 187);
    // 456.5 goes down to 456 and 457.5 up to 458, both even, while 457.499999 is below the half
    // and gives 457. 999.6 would round to 1000 but stays at 999, so the fraction does not carry
    // into the next second.
    const struct
    {
        uint32_t Nanoseconds;
        int Milliseconds;
    } Cases[] = {{456500000, 456}, {457500000, 458}, {457499999, 457}, {999600000, 999}};
    for (const auto &C : Cases) {
        Ts.SetValues(2024, 2, 1, 10, 20, 30, C.Nanoseconds);
        EXPECT_DOUBLE_EQ(Ts.AsDateTime(), EncodeDateTime(2024, 2, 1, 10, 20, 30, C.Milliseconds)) << C.Nanoseconds;
    }
    // And the other way: the milliseconds become nanoseconds, without a zone.
    ASSERT_EQ(DateTimeToTimestamp(&Client.Session, Client.Session.ErrorHandle(), EncodeDateTime(1999, 12, 31, 23, 59, 59, 7),
                                  Ts.Handle()),
              OCI_SUCCESS);
    // The conversion wrote straight into the descriptor behind Ts, and the getters read it from
    // there: 7 milliseconds are 7,000,000 nanoseconds.
    EXPECT_EQ(Ts.NanoSeconds(), 7000000u);
    EXPECT_EQ(Ts.Year(), 1999);
}

TEST(OracleTimestampEmulatedClient, NeedsAConnectedSession)
{
    TTestSession Session;
    // No session at all and a session that never logged on must fail with the same message. The
    // casts give both list entries one type, which the loop needs.
    for (IOracleSession *S : {static_cast<IOracleSession *>(nullptr), static_cast<IOracleSession *>(&Session)}) {
        try {
            TOracleTimestamp Ts(S, 187);
            ADD_FAILURE() << "created without a connection";
        } catch (const Exception &E) {
            EXPECT_EQ(E.Message, QStringLiteral("Can only create TOracleTimestamp instance if Session is connected"));
        }
    }
}

TEST(OracleTimestampEmulatedClient, DefaultTextsAndLocalZone)
{
    TClientUnderTest Client(TClientUnderTest::Emulated);
    QString Reason;
    ASSERT_TRUE(Client.Connect(Reason));
    // The session's zone is read when the environment is created.
    Client.FSandbox->Env.Set("ORA_SDTZ", QStringLiteral("+01:00"));
    // A second session is needed because Client.Session was connected before the variable was set,
    // and so would not see the new zone.
    TTestSession Session;
    Session.LogOn(Client.FDatabase->User, Client.FDatabase->Password, Client.FDatabase->Alias);

    TOracleTimestamp Plain(&Session, 187);
    Plain.SetValues(2024, 2, 1, 10, 20, 30, 456000000);
    // The default text has a two-digit year, a 12-hour clock and nine digits of fraction.
    EXPECT_EQ(Plain.AsOracleString(), QStringLiteral("01-FEB-24 10.20.30.456000000 AM"));
    TOracleTimestamp Zoned(&Session, 188);
    Zoned.SetValuesTZ(2024, 2, 1, 22, 0, 0, 0, -5, 30);
    EXPECT_EQ(Zoned.AsOracleString(), QStringLiteral("01-FEB-24 10.00.00.000000000 PM -05:30"));
    // A local-time-zone value is kept in the session's zone.
    TOracleTimestamp Local(&Session, 232);
    // 22:00 at -05:00 is 03:00 UTC on the 2nd, which is 04:00 at the session's +01:00. The day
    // therefore changes as well as the hour, and the original offset is not kept.
    Local.SetValuesTZ(2024, 2, 1, 22, 0, 0, 0, -5, 0);
    EXPECT_EQ(Local.Day(), 2);
    EXPECT_EQ(Local.Hour(), 4);
    EXPECT_EQ(Local.TZHour(), 1);
    // A plain timestamp has no zone to give.
    EXPECT_THROW(Plain.TZHour(), EOracleError);
}

TEST(OracleTimestampEmulatedClient, HandlesOwnedOrBorrowedAndChangeNotices)
{
    TClientUnderTest Client(TClientUnderTest::Emulated);
    QString Reason;
    ASSERT_TRUE(Client.Connect(Reason));
    // The connection already holds handles of its own, so the checks below count from this
    // baseline.
    const int Before = TOciEmu::LiveHandles();
    void *Slot = nullptr;
    ASSERT_EQ(OracleCI::OCIDescriptorAlloc(Client.Session.EnvHandle(), &Slot, OCI_DTYPE_TIMESTAMP, 0, nullptr), OCI_SUCCESS);
    {
        TOracleTimestamp Ts(&Client.Session, 187);
        EXPECT_EQ(TOciEmu::LiveHandles(), Before + 3); // the slot, the object's error handle and descriptor
        Ts.SetHandle(Slot, false, 187, true); // frees its own descriptor, borrows the slot
        EXPECT_EQ(TOciEmu::LiveHandles(), Before + 2);
        Ts.SetValues(2024, 2, 1, 0, 0, 0, 0);

        // 5 is neither of the two values expected below, so both 0 and -1 must really have been
        // written.
        int16_t Indicator = 5;
        TRecordingOwner Owner;
        Ts.NullStruct = &Indicator;
        Ts.Owner = &Owner;
        Ts.OwnerAttrName = QStringLiteral("CREATED");
        // Modified writes 0 to the indicator for a non-null value and notifies the owner. Clear
        // below does the same with -1, hence two notices with the same name.
        Ts.Modified();
        EXPECT_EQ(Indicator, 0);
        Ts.Clear();
        EXPECT_EQ(Indicator, -1);
        EXPECT_EQ(Owner.Changed, QStringList({QStringLiteral("CREATED"), QStringLiteral("CREATED")}));
        // Indicator and Owner are declared after Ts and so are destroyed before it. Detaching them
        // keeps the destructor of Ts from finding pointers to dead locals.
        Ts.NullStruct = nullptr;
        Ts.Owner = nullptr;
    }
    // The borrowed descriptor outlives the wrapper, with the value written through it.
    EXPECT_EQ(TOciEmu::LiveHandles(), Before + 1);
    sb2 Year = 0;
    ub1 Month = 0, Day = 0;
    // The wrapper is gone, so the date is read directly from the descriptor it had borrowed.
    EXPECT_EQ(OracleCI::OCIDateTimeGetDate(Client.Session.EnvHandle(), static_cast<OCIError *>(Client.Session.ErrorHandle()),
                                           static_cast<OCIDateTime *>(Slot), &Year, &Month, &Day),
              OCI_SUCCESS);
    EXPECT_EQ(Year, 2024);
    // The test allocated this descriptor and the wrapper only borrowed it, so freeing it falls to
    // the test.
    OracleCI::OCIDescriptorFree(Slot, OCI_DTYPE_TIMESTAMP);
    EXPECT_EQ(TOciEmu::LiveHandles(), Before);
}

TEST(OracleTimestampEmulatedClient, CanBeBoundThroughAVariable)
{
    TClientUnderTest Client(TClientUnderTest::Emulated);
    QString Reason;
    ASSERT_TRUE(Client.Connect(Reason));
    TVariableData Var;
    Var.name = QStringLiteral(":TS");
    Var.buftype = 188;
    Var.Complex = true;
    Var.indp.assign(1, -1);
    // A plain pointer, because the object must die in the middle of the test while the variable
    // lives on.
    auto *Ts = new TOracleTimestamp(&Client.Session, 188);
    Var.SetValue(0, Variant::FromObject(Ts), nullptr);
    EXPECT_EQ(Var.Object(), Ts);
    EXPECT_EQ(Var.indp[0], 0);
    delete Ts;
    EXPECT_EQ(Var.Object(), nullptr); // the variable cannot reach a dead timestamp
}

TEST(OracleSessionPreferences, DefaultsAndTheConnectedRule)
{
    TTestSession Session;
    TSessionPreferences &Prefs = *Session.Preferences();
    EXPECT_TRUE(Prefs.ConvertCRLF());
    EXPECT_EQ(Prefs.ConvertUTF(), cuUTF8ToUTF16);
    Prefs.SetConvertUTF(cuNone); // accepted while disconnected, and without visible effect
    EXPECT_EQ(Prefs.ConvertUTF(), cuUTF8ToUTF16);
    Session.SetConnectedForTest(true);
    // The setter compares with the stored value and not with what the getter reports. cuNone was
    // stored above, so setting it again is no change and passes even when connected.
    EXPECT_NO_THROW(Prefs.SetConvertUTF(cuNone)); // the stored value: nothing changes
    try {
        // This is the value the getter returns, yet it differs from the stored cuNone, so it
        // counts as a change and is refused.
        Prefs.SetConvertUTF(cuUTF8ToUTF16);
        ADD_FAILURE() << "changed while connected";
    } catch (const Exception &E) {
        EXPECT_EQ(E.Message, QStringLiteral("Cannot change ConvertUTF property when session is connected"));
    }
    Session.SetConnectedForTest(false);

    // Preferences can exist without a session, and Assign copies between the two kinds.
    TSessionPreferences Other(nullptr);
    Prefs.SetConvertCRLF(false);
    Other.Assign(&Prefs);
    EXPECT_FALSE(Other.ConvertCRLF());
    EXPECT_EQ(Other.ConvertUTF(), cuUTF8ToUTF16);
    TTestQuery Query;
    // Assigning an unrelated class is refused with an exception and not silently ignored.
    EXPECT_THROW(Query.Variables.Assign(&Prefs), EConvertError);
}

} // namespace
