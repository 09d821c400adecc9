// Conversions of the Oracle layer (DATE, OCIDate, UTF-8, raw buffers), its exception and the
// monitor reporting.
#include "OracleTestDoubles.h"
#include "package/oracle/OracleConvert.h"
#include "package/oracle/OracleError.h"
#include "package/oracle/OracleMonitor.h"
#include "platform/CodePage.h"
#include "platform/DateUtils.h"
#include "platform/Streams.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <thread>
#include <vector>

namespace {

using TDateBytes = std::array<unsigned char, 7>;

// Writing and reading are checked against the same bytes, so the two directions cannot drift apart
// together.
TEST(OracleConvert, OracleDateBytes)
{
    struct Case
    {
        TDateTime Value;
        // Century and year are stored plus 100, hour, minute and second plus 1, month and day as
        // they are. The year 2024 gives 120 and 124, and 10:20:30 gives 11, 21, 31. For 1800 the
        // year byte is exactly 100.
        TDateBytes Bytes;
    } Cases[] = {
        {EncodeDateTime(2024, 2, 1, 10, 20, 30, 0), {120, 124, 2, 1, 11, 21, 31}},
        {EncodeDateTime(1999, 12, 31, 23, 59, 59, 0), {119, 199, 12, 31, 24, 60, 60}},
        {EncodeDateTime(1, 1, 1, 0, 0, 0, 0), {100, 101, 1, 1, 1, 1, 1}},
        {EncodeDateTime(1800, 1, 1, 12, 0, 0, 0), {118, 100, 1, 1, 13, 1, 1}},
    };
    for (const Case &C : Cases) {
        TDateBytes Bytes{};
        DateTimeToOracleDate(C.Value, Bytes.data());
        EXPECT_EQ(Bytes, C.Bytes) << C.Value;
        EXPECT_DOUBLE_EQ(OracleDateToDateTime(C.Bytes.data()), C.Value);
    }
    // Milliseconds are dropped.
    TDateBytes Bytes{};
    // With 999 milliseconds, rounding would show as 32 in the last byte; it stays 31.
    DateTimeToOracleDate(EncodeDateTime(2024, 2, 1, 10, 20, 30, 999), Bytes.data());
    EXPECT_EQ(Bytes, (TDateBytes{120, 124, 2, 1, 11, 21, 31}));

    // Reading never raises: no year or a refused day gives the day before 1 January 1, a time
    // out of range no time.
    const TDateBytes Zero{};
    EXPECT_DOUBLE_EQ(OracleDateToDateTime(Zero.data()), -693594);
    const TDateBytes February30{120, 124, 2, 30, 13, 1, 1};
    // Hour byte 13 means 12:00, half a day. The time survives the refused date, and in a negative
    // TDateTime it counts away from zero, so noon is minus 0.5.
    EXPECT_DOUBLE_EQ(OracleDateToDateTime(February30.data()), -693594 - 0.5);
    const TDateBytes NoTime{120, 124, 2, 1, 0, 1, 1};
    // Hour byte 0 would be hour -1. The whole time is dropped and the date kept.
    EXPECT_DOUBLE_EQ(OracleDateToDateTime(NoTime.data()), EncodeDate(2024, 2, 1));
}

TEST(OracleConvert, OCIDateRecord)
{
    ROCIDate Date{};
    // The record has no field for the 500 milliseconds, so reading it back gives the full second.
    DateTimeToROCIDate(EncodeDateTime(2024, 2, 29, 23, 5, 7, 500), Date);
    EXPECT_EQ(Date.Year, 2024);
    EXPECT_EQ(Date.Month, 2);
    EXPECT_EQ(Date.Day, 29);
    EXPECT_EQ(Date.Hour, 23);
    EXPECT_EQ(Date.Min, 5);
    EXPECT_EQ(Date.Sec, 7);
    EXPECT_DOUBLE_EQ(ROCIDateToDateTime(Date), EncodeDateTime(2024, 2, 29, 23, 5, 7, 0));
    Date.Month = 13;
    // Unlike the seven-byte form, which never raises, this record refuses a month that does not
    // exist.
    EXPECT_THROW(ROCIDateToDateTime(Date), EConvertError);
}

TEST(OracleConvert, Utf8ToUnicodeCountsAndRefuses)
{
    struct Case
    {
        QByteArray In;
        // Counted in UTF-16 units, so a character beyond U+FFFF takes two.
        int Capacity;
        std::u16string Out;
        bool Error;
    } Cases[] = {
        {"A", 10, u"A", false},
        {"\xC3\xA9", 10, u"\u00E9", false},
        {"\xE2\x82\xAC", 10, u"\u20AC", false},
        {"\xF0\x9F\x98\x80", 10, u"\U0001F600", false},
        {"ab\xF0\x9F\x98\x80", 3, u"ab", false}, // the pair does not fit: decoding ends before it
        {"abc", 2, u"ab", false},
        {"\xC0\x80", 10, std::u16string(1, u'\0'), false}, // overlong forms are not checked
        {"a\x80", 10, u"", true},
        {"a\xC3", 10, u"", true},
        {"\xC3\x41", 10, u"", true},
        {"\xF8\x80\x80\x80\x80", 10, u"", true},
        {"\xF0\x80\x80\x80", 10, u"", true}, // a 4-byte value below U+10000
    };
    for (const Case &C : Cases) {
        // Sized to the capacity exactly, with no spare room for the conversion to write into.
        std::u16string Out(std::size_t(C.Capacity), u'\0');
        bool Error = false;
        // The result is the number of units written. In the error cases it is 0 even when valid
        // characters came first, as in "a" followed by a stray byte.
        const int N = Utf8ToUnicode(Out.data(), C.Capacity, C.In.constData(), int(C.In.size()), Error);
        EXPECT_EQ(Error, C.Error) << C.In.toHex().toStdString();
        EXPECT_EQ(Out.substr(0, std::size_t(N)), C.Out) << C.In.toHex().toStdString();
        // Counting alone walks the same way.
        bool CountError = false;
        // A null target still honours the capacity, so the count equals what a real conversion
        // would write rather than the length of the whole text.
        EXPECT_EQ(Utf8ToUnicode(nullptr, C.Capacity, C.In.constData(), int(C.In.size()), CountError), N);
        EXPECT_EQ(CountError, C.Error);
    }
    // Starts as true to show that the call clears the flag itself. A null source yields nothing
    // and is no error, whatever length is passed.
    bool Error = true;
    EXPECT_EQ(Utf8ToUnicode(nullptr, 10, nullptr, 3, Error), 0);
    EXPECT_FALSE(Error);
}

TEST(OracleConvert, UnicodeToUtf8CountsAndRefuses)
{
    struct Case
    {
        std::u16string In;
        // Counted in bytes here. The letter a and the euro sign need 1 + 3 = 4 bytes, so with a
        // capacity of 3 only the letter is written.
        int Capacity;
        QByteArray Out;
        // Set for half of a surrogate pair: a low half alone, a high half followed by another
        // character, and a high half at the end.
        bool Error;
    } Cases[] = {
        {u"A\u00E9\u20AC", 10, "A\xC3\xA9\xE2\x82\xAC", false},
        {u"\U0001F600", 10, "\xF0\x9F\x98\x80", false},
        {u"a\u20AC", 3, "a", false}, // a character is written only whole
        {std::u16string(1, char16_t(0xDC00)), 10, "", true},
        {std::u16string(1, char16_t(0xD800)) + u"x", 10, "", true},
        {std::u16string(1, char16_t(0xD800)), 10, "", true},
    };
    for (const Case &C : Cases) {
        QByteArray Out(C.Capacity, '\0');
        bool Error = false;
        // As in the other direction, an error gives 0 and leaves no partial result to use.
        const int N = UnicodeToUtf8(Out.data(), C.Capacity, C.In.data(), int(C.In.size()), Error);
        EXPECT_EQ(Error, C.Error);
        EXPECT_EQ(Out.left(N), C.Out);
    }
}

TEST(OracleConvert, WholeStringsFallBackToTheCodePage)
{
    const QString Czech = QStringLiteral("Příliš žluťoučký kůň");
    EXPECT_EQ(Utf8Decode(Czech.toUtf8()), Czech);
    // The flag is a global that the latest decoding sets, so it must be read before the next call.
    EXPECT_FALSE(UTF8DecodeError);
    // Windows-1250 bytes are no UTF-8: they are read through the system code page.
    const QByteArray Ansi = ToAnsi(Czech);
    // Fatal, because the expected text below is right only for this code page.
    ASSERT_EQ(GetACP(), 1250);
    EXPECT_EQ(Utf8Decode(Ansi), Czech);
    // The text was recovered, but the flag still tells the caller that the bytes were no UTF-8.
    EXPECT_TRUE(UTF8DecodeError);

    EXPECT_EQ(Utf8Encode(Czech), Czech.toUtf8());
    EXPECT_FALSE(UTF8EncodeError);
    // A lone low half of a surrogate pair. Whole-string encoding puts a question mark in its
    // place, keeps the rest and sets the flag, where UnicodeToUtf8 would return nothing.
    const QString Lone = QStringLiteral("a") + QChar(0xDC00);
    EXPECT_EQ(Utf8Encode(Lone), QByteArray("a?"));
    EXPECT_TRUE(UTF8EncodeError);
}

TEST(OracleConvert, RawBuffersAsVariants)
{
    // UTF-8 text becomes a wide string with CR LF line breaks.
    const QByteArray Utf8 = QStringLiteral("žena\nmuž").toUtf8() + QByteArray(4, '\0');
    // The four zero bytes stand for the unused end of a fetch buffer: text of type 5 ends at the
    // first zero, although the length passed is 0.
    Variant V = OracleToVariantData(Utf8, 5, OCI_AL32UTF8ID, 0, nullptr);
    EXPECT_EQ(V.VarType(), varOleStr);
    EXPECT_EQ(V.AsString(), QStringLiteral("žena\r\nmuž"));
    // Another character set: 8-bit text as it is.
    V = OracleToVariantData(QByteArray("a\nb\0junk", 8), 1, 178, 0, nullptr);
    // The array was made with an explicit size of 8 so that the zero and the bytes behind it are
    // really in it. They must not reach the result.
    EXPECT_EQ(V.VarType(), varString);
    EXPECT_EQ(V.AnsiStringRef(), QByteArray("a\r\nb"));
    // UTF-16 big-endian (AL16UTF16): Length counts the bytes.
    const QByteArray Utf16Be("\x00\x41\x01\x7E\x00\x0A", 6);
    // Six bytes are three characters: A, U+017E and a line feed, which is widened to CR LF.
    V = OracleToVariantData(Utf16Be, 5, OCI_AL16UTF16ID, 6, nullptr);
    EXPECT_EQ(V.AsString(), QStringLiteral("Až\r\n"));

    unsigned char Buffer[8] = {};
    // Numbers lie in the buffer in little-endian order. Type 3 reads four bytes as an integer and
    // type 4 reads eight as a double.
    WriteLE<int32_t>(Buffer, -42);
    EXPECT_EQ(OracleToVariantData(QByteArrayView(Buffer, 8), 3, 0, 0, nullptr).AsInteger(), -42);
    WriteLE<double>(Buffer, 2.5);
    EXPECT_DOUBLE_EQ(OracleToVariantData(QByteArrayView(Buffer, 8), 4, 0, 0, nullptr).AsDouble(), 2.5);
    // Reuses the buffer, so the seven date bytes are viewed alone.
    DateTimeToOracleDate(EncodeDate(2024, 2, 1), Buffer);
    V = OracleToVariantData(QByteArrayView(Buffer, 7), 12, 0, 0, nullptr);
    EXPECT_EQ(V.VarType(), varDate);
    EXPECT_DOUBLE_EQ(V.AsDateTime(), EncodeDate(2024, 2, 1));
    // Without a session a timestamp reads 0; an unknown type is unassigned.
    EXPECT_DOUBLE_EQ(OracleToVariantData(QByteArrayView(Buffer, 8), 187, 0, 0, nullptr).AsDateTime(), 0);
    EXPECT_TRUE(OracleToVariantData(QByteArrayView(Buffer, 8), 999, 0, 0, nullptr).IsEmpty());

    // A session that keeps its line breaks.
    TTestSession Session;
    // The preference is what differs: the same bytes gave CR LF above, where no session was
    // passed.
    Session.Preferences()->SetConvertCRLF(false);
    EXPECT_EQ(OracleToVariantData(Utf8, 5, OCI_AL32UTF8ID, 0, &Session).AsString(), QStringLiteral("žena\nmuž"));
    EXPECT_EQ(TimestampDTYPE(187), ub4(OCI_DTYPE_TIMESTAMP));
    EXPECT_EQ(TimestampDTYPE(188), ub4(OCI_DTYPE_TIMESTAMP_TZ));
    EXPECT_EQ(TimestampDTYPE(232), ub4(OCI_DTYPE_TIMESTAMP_LTZ));
}

// An error the emulated client reports on the test session's error handle.
EOracleError ClientError(TTestSession &Session, int Code, const char *Text)
{
    // Limited to one call, so later calls of OCIAttrGet work normally again.
    const int Id = TOciEmu::Inject("OCIAttrGet", "", OCI_ERROR, Code, Text, 1);
    ub2 Value = 0;
    // Any call that reports on the session's error handle would do; this one changes nothing.
    EXPECT_EQ(OracleCI::OCIAttrGet(Session.EnvHandle(), OCI_HTYPE_ENV, &Value, nullptr, OCI_ATTR_ENV_CHARSET_ID,
                                   static_cast<OCIError *>(Session.ErrorHandle())),
              OCI_ERROR);
    // Makes sure that the failure came from the injection and that it is used up.
    EXPECT_EQ(TOciEmu::InjectionHits(Id), 1);
    // The exception reads its code and text from the error handle, so it is built before another
    // call can replace the record.
    return EOracleError(&Session, Session.ErrorHandle(), &Session);
}

TEST(OracleErrorEmulatedClient, MessageIsTheClientsCutToTheLimit)
{
    TClientUnderTest Client(TClientUnderTest::Emulated);
    QString Reason;
    ASSERT_TRUE(Client.Connect(Reason));
    TTestSession &Session = Client.Session;

    // With an empty injected text the client supplies its generic message for the number.
    EOracleError E = ClientError(Session, 942, "");
    EXPECT_EQ(E.ErrorCode(), 942);
    EXPECT_EQ(E.Message, QStringLiteral("ORA-00942: Message 942 not found; product=RDBMS; facility=ORA\n"));
    EXPECT_EQ(E.Session(), &Session);
    EXPECT_EQ(E.Instance(), &Session);

    // Longer than 1023 bytes: cut there; the limit is a setting.
    const QByteArray Long(3000, 'x');
    // The prefix and 3000 letters are cut to the default limit.
    EXPECT_EQ(ClientError(Session, 20001, Long.constData()).Message.size(), 1023);
    // The limit is a global, so it is saved and put back below. The checks between are non-fatal,
    // so the restoring line is reached when one fails.
    const int32_t Saved = MaxOracleMessageSize;
    MaxOracleMessageSize = 10;
    // The limit counts the bytes of the text: ten hold the prefix and its colon, without the
    // space.
    EXPECT_EQ(ClientError(Session, 20001, "custom").Message, QStringLiteral("ORA-20001:"));
    // A character cut by the limit does not survive as half a character.
    MaxOracleMessageSize = 12;
    // Eleven bytes go to the prefix and its space, the twelfth to the first half of a two-byte
    // letter. That half is decoded to the replacement character.
    EXPECT_EQ(ClientError(Session, 20001, "ž").Message, QStringLiteral("ORA-20001: ") + QChar(0xFFFD));
    MaxOracleMessageSize = Saved;

    // The hook hears of every error; what it raises is swallowed.
    int Heard = 0;
    // Called while the exception is being made. The throw inside must not replace the Oracle
    // error, so ClientError still returns code 1.
    OnOracleError = [&](EOracleError &Error) {
        ++Heard;
        EXPECT_EQ(Error.ErrorCode(), 1);
        throw Exception(QStringLiteral("from the hook"));
    };
    EXPECT_EQ(ClientError(Session, 1, "unique constraint violated").ErrorCode(), 1);
    // The hook refers to a local counter, so it is removed before the test ends.
    OnOracleError = nullptr;
    EXPECT_EQ(Heard, 1);
}

ZP_CLIENT_TEST(OracleError, RefusedLogOnCarriesTheClientsCode)
{
    // A session of its own, so the refused log-on does not touch the one the fixture holds.
    TTestSession Other;
    QString User, Password, Alias;
    if (Client.IsEmulated()) {
        User = Client.FDatabase->User;
        Alias = Client.FDatabase->Alias;
    } else {
        // A real client takes the user and alias from its own settings; the password read along
        // with them is deliberately not used.
        RealClientDsn(User, Password, Alias);
    }
    try {
        Other.LogOn(User, QStringLiteral("certainly-not-the-password"), Alias);
        ADD_FAILURE() << "logged on with a wrong password";
    } catch (const EOracleError &E) {
        EXPECT_EQ(E.ErrorCode(), 1017);
        // Only the start is compared, because the wording after the number can differ between
        // clients.
        EXPECT_TRUE(E.Message.startsWith(QStringLiteral("ORA-01017: "))) << E.Message.toStdString();
    }
    EXPECT_FALSE(Other.Connected());
}

class OracleMonitor : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The hooks are globals and the tests fill them with lambdas that refer to their own
        // locals, so they must be cleared before the next test runs.
        InternalAddMonObject = nullptr;
        InternalAddMonActivity = nullptr;
        InternalMonitorPresent = nullptr;
        InternalMonitorListening = nullptr;
        InternalSendMonitorComponents = nullptr;
        // Undoes a DisableMonitor left by a failed test. It comes after the hooks are cleared, so
        // it has nobody to announce components to.
        EnableMonitor();
    }
};

TEST_F(OracleMonitor, ReportsGoToTheHooksOnlyWhenListening)
{
    EXPECT_FALSE(MonitorPresent());
    EXPECT_FALSE(MonitorListening());
    // Without a listener no numbers are handed out, and 0 stands for not numbered.
    EXPECT_EQ(GetNewMonID(), 0);

    bool Listening = true;
    InternalMonitorPresent = [] { return true; };
    // Captured by reference, so the test can switch listening off and on without a new hook.
    InternalMonitorListening = [&] { return Listening; };
    struct Report
    {
        TComponentKind Kind;
        int SessionID, ID;
    };
    std::vector<Report> Objects;
    // Keeps the kind and the two numbers, which is what the expectations below look at.
    InternalAddMonObject = [&](TComponentKind K, int S, int I, int, TObject *, TStrings *, bool) { Objects.push_back({K, S, I}); };
    int Activities = 0;
    InternalAddMonActivity = [&](TComponentKind, int, int, int, TObject *, TActivityFlag, int, const QString &,
                                 const QString &SQL, const QString &, TVariables *, TStrings *, uint32_t) {
        ++Activities;
        EXPECT_EQ(SQL, QStringLiteral("select 1 from dual"));
    };
    EXPECT_TRUE(MonitorPresent());
    const int First = GetNewMonID();
    // Once somebody listens, the numbers are consecutive. Their start is left open because the
    // counter is shared by the whole process.
    EXPECT_EQ(GetNewMonID(), First + 1);

    TTestSession Session;
    Session.MonIDValue = 7;
    // The query is number 20 of session 7. Passing the session object lets it report itself before
    // its first component.
    AddMonObject(true, ckQuery, 20, 7, nullptr, &Session, nullptr, false);
    EXPECT_EQ(Session.MonitorReports, 1); // the session reports itself first
    AddMonObject(true, ckQuery, 21, 0, nullptr, nullptr, nullptr, false); // no session: not reported
    AddMonObject(true, ckSession, 7, 0, nullptr, nullptr, nullptr, true);
    AddMonObject(false, ckQuery, 20, 7, nullptr, &Session, nullptr, true);
    // Four calls and three reports: the query without a session is left out, while a session needs
    // no owner.
    ASSERT_EQ(Objects.size(), 3u);
    EXPECT_EQ(Objects[0].SessionID, 7);
    EXPECT_EQ(Objects[0].ID, 20);
    EXPECT_EQ(Objects[1].Kind, ckSession);
    EXPECT_EQ(Objects[1].SessionID, 0);
    // A removal is told by the negated number, -20 for query 20, and carries session 0 although 7
    // was passed.
    EXPECT_EQ(Objects[2].SessionID, 0);
    EXPECT_EQ(Objects[2].ID, -20);

    // The same report each time, so that only the state of the monitor decides whether it is
    // counted.
    auto Activity = [] {
        AddMonActivity(ckQuery, 7, 20, 0, nullptr, afSingle, 0, QStringLiteral("Execute"),
                       QStringLiteral("select 1 from dual"), QString(), nullptr, nullptr, 0);
    };
    Activity();
    Listening = false;
    Activity();
    Listening = true;
    DisableMonitor();
    Activity();
    // Disabling wins over the hook, which still answers that a monitor is present.
    EXPECT_FALSE(MonitorPresent());
    int Announced = 0;
    // Set while disabled, so that the one announcement can come only from EnableMonitor.
    InternalSendMonitorComponents = [&] { ++Announced; };
    EnableMonitor();
    EXPECT_EQ(Announced, 1);
    Activity();
    // The first and the last call count. The one without a listener and the one while disabled are
    // dropped, not kept for later.
    EXPECT_EQ(Activities, 2);
}

TEST_F(OracleMonitor, IdsAreUniqueAcrossThreads)
{
    // Needed for real numbers: without a listener all would be 0 and the test would fail.
    InternalMonitorListening = [] { return true; };
    constexpr int Threads = 4, PerThread = 500;
    // One list per thread, so collecting needs no lock of its own and GetNewMonID is the only
    // thing shared.
    std::vector<std::vector<int>> Ids(Threads);
    {
        // Leaving the block joins the threads, so the lists are complete before they are merged.
        std::vector<std::jthread> Workers;
        for (int T = 0; T < Threads; ++T)
            Workers.emplace_back([&Ids, T] {
                for (int I = 0; I < PerThread; ++I)
                    Ids[std::size_t(T)].push_back(GetNewMonID());
            });
    }
    std::set<int> All;
    for (const auto &List : Ids)
        All.insert(List.begin(), List.end());
    // The set drops duplicates, so it reaches 4 * 500 = 2000 entries only if no number was given
    // out twice.
    EXPECT_EQ(All.size(), std::size_t(Threads * PerThread));
}

} // namespace
