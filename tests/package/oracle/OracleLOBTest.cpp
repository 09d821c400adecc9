// LOB locators: null and empty LOBs, sizes that grow and shrink, text in UTF-16 and 8-bit
// exchange, the row lock that writing through a persistent locator needs, temporary LOBs,
// buffering, files, LOB columns and variables of queries, and the texts of misuse.
#include "OracleSessionFixture.h"
#include "package/oracle/OracleError.h"
#include "package/oracle/OracleLOB.h"
#include "package/oracle/OracleMonitor.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A table with a CLOB and a BLOB; row 1 holds the given values (SQL expressions).
void MakeDocs(TSessionUnderTest &Client, const QString &Doc, const QString &Pic)
{
    // Doc and Pic are put into the statement as SQL, so a text has to bring its own quotes, as in
    // 'kept'. NDOC is an empty LOB whatever the caller passes.
    Client.Recreate(QStringLiteral("T_DOCS"), QStringLiteral("ID NUMBER(9), DOC CLOB, PIC BLOB, NDOC NCLOB"));
    Client.Exec(QStringLiteral("insert into t_docs (id, doc, pic, ndoc) values (1, %1, %2, empty_clob())").arg(Doc, Pic));
    // The commit releases the lock that the insert took on the row. Tests therefore start with an
    // unlocked row and must ask for the lock themselves.
    Client.Session->Commit();
}

// The row's query, positioned on it.
std::unique_ptr<TOracleQuery> SelectDocs(TOracleSession &Session, bool ForUpdate)
{
    // With "for update" the row is locked until the transaction ends, which writing through its
    // locators requires. Without it the locators are good for reading only.
    auto Q = NewQuery(Session, QStringLiteral("select id, doc, pic, ndoc from t_docs where id = 1") +
                                   (ForUpdate ? QStringLiteral(" for update") : QString()));
    Q->Execute();
    return Q;
}

// Column must be a LOB column of a row already fetched, because the cast is followed without a
// test. Callers keep Q alive for as long as they use the reference.
TLOBLocator &LobOf(TOracleQuery &Q, const QString &Column)
{
    return *dynamic_cast<TLOBLocator *>(Q.LOBField(Column));
}

// Reads the whole LOB as raw bytes; for a UTF-16 CLOB that would be two bytes per character. An
// empty LOB gives an empty array.
QByteArray BytesOf(TLOBLocator &L)
{
    QByteArray Bytes(qsizetype(L.Size()), '\0');
    // Earlier writes leave the position behind what they wrote, so reading without this step would
    // miss the start.
    L.Seek(0, soBeginning);
    // The array is cut to the count that Read reports, so a short read shows up as a wrong size
    // and not as trailing zeros.
    Bytes.truncate(qsizetype(L.Read(Bytes.data(), Bytes.size())));
    return Bytes;
}

} // namespace

ZP_SESSION_TEST(OracleLOB, ANullLobReadsNothingAndHasNoSize)
{
    MakeDocs(Client, QStringLiteral("null"), QStringLiteral("null"));
    auto Q = SelectDocs(Session, false);
    for (const char *Column : {"DOC", "PIC"}) {
        SCOPED_TRACE(Column);
        TLOBLocator &L = LobOf(*Q, QString::fromLatin1(Column));
        char Buffer[8] = {};
        EXPECT_TRUE(L.IsNull());
        EXPECT_EQ(L.Read(Buffer, sizeof Buffer), 0);
        EXPECT_EQ(L.Position(), 0);
        EXPECT_EQ(L.Size(), 0);
        // Whether a null comes as Null or as Empty depends on the session's null value setting, so
        // both are accepted.
        EXPECT_TRUE(Q->Field(QString::fromLatin1(Column)).IsEmpty() || Q->Field(QString::fromLatin1(Column)).IsNull());
    }
}

ZP_SESSION_TEST(OracleLOB, SizeGrowsWithABlankOrAZeroAndShrinksByTrimming)
{
    MakeDocs(Client, QStringLiteral("empty_clob()"), QStringLiteral("empty_blob()"));
    auto Q = SelectDocs(Session, true);
    TLOBLocator &Doc = LobOf(*Q, QStringLiteral("DOC"));
    TLOBLocator &Pic = LobOf(*Q, QStringLiteral("PIC"));
    // The sizes below are bytes and only hold for a two-byte exchange, so the test stops here if
    // that isn't so.
    ASSERT_TRUE(Doc.IsUTF16()); // a CLOB of a UTF-8 session exchanges UTF-16
    ASSERT_FALSE(Pic.IsUTF16());

    Doc.SetAsString(QStringLiteral("abc"));
    // Ten bytes are five UTF-16 characters: the three of "abc" and two blanks to fill up.
    Doc.SetSize(10); // five characters: the last is a blank
    EXPECT_EQ(Doc.Size(), 10);
    EXPECT_EQ(Doc.AsString(), QStringLiteral("abc  "));
    // Four bytes keep two characters, so "abc  " becomes "ab".
    Doc.SetSize(4);
    EXPECT_EQ(Doc.AsString(), QStringLiteral("ab"));

    Pic.WriteBuffer("xyz", 3);
    // A BLOB counts in bytes and is filled with zeros: three bytes of text and seven of zero.
    Pic.SetSize(10);
    const QByteArray Grown = BytesOf(Pic);
    EXPECT_EQ(Grown.size(), 10);
    EXPECT_EQ(Grown.left(3), QByteArray("xyz"));
    EXPECT_EQ(Grown.at(9), '\0');
    Pic.SetSize(2);
    EXPECT_EQ(BytesOf(Pic), QByteArray("xy"));
    // This ends the row lock too, so the old locators can't be written through any more. A second
    // query then shows that the stored values match what the locators reported.
    Session.Commit();

    auto Again = SelectDocs(Session, false);
    EXPECT_EQ(LobOf(*Again, QStringLiteral("DOC")).AsString(), QStringLiteral("ab"));
    EXPECT_EQ(BytesOf(LobOf(*Again, QStringLiteral("PIC"))), QByteArray("xy"));
}

ZP_SESSION_TEST(OracleLOB, TextRoundTripsAndAShorterTextLeavesExactlyItself)
{
    MakeDocs(Client, QStringLiteral("empty_clob()"), QStringLiteral("empty_blob()"));
    auto Q = SelectDocs(Session, true);
    TLOBLocator &Doc = LobOf(*Q, QStringLiteral("DOC"));
    const QString Long = QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy");
    Doc.SetAsString(Long);
    EXPECT_EQ(Doc.Size(), Long.size() * 2); // UTF-16: two bytes per character
    EXPECT_EQ(Doc.AsString(), Long);
    // The new text is much shorter than the old one; nothing of the old tail may remain behind it.
    Doc.SetAsString(QStringLiteral("kůň"));
    EXPECT_EQ(Doc.AsString(), QStringLiteral("kůň"));
    // Line breaks are stored bare and read as CR LF.
    Doc.SetAsString(QStringLiteral("a\r\nb"));
    // "a", a line feed and "b" are three characters, hence 6 bytes. The carriage return is dropped
    // on writing and put back by AsString.
    EXPECT_EQ(Doc.Size(), 6);
    EXPECT_EQ(Doc.AsString(), QStringLiteral("a\r\nb"));
    // A read asking for more than is left reports the bytes it got.
    char16_t Buffer[16] = {};
    Doc.Seek(0, soBeginning);
    // The buffer has room for 32 bytes and 6 are left. Read hands out the stored bytes without
    // adding a carriage return.
    EXPECT_EQ(Doc.Read(Buffer, sizeof Buffer), 6);
    EXPECT_EQ(Doc.Position(), 6);
    // An empty text leaves an empty LOB, which a query reads as its null value.
    Doc.SetAsString(QString());
    EXPECT_EQ(Doc.Size(), 0);
    Session.Commit();
    // With nvNull a field without a value is a Null variant, which the checks on IsNull below rely
    // on.
    Session.SetNullValue(nvNull);
    auto Again = SelectDocs(Session, false);
    // The locator and the field differ here: the locator exists and points to an empty LOB, while
    // the field's value is null. NDOC behaves the same, since MakeDocs inserts it empty.
    EXPECT_FALSE(LobOf(*Again, QStringLiteral("DOC")).IsNull());
    EXPECT_TRUE(Again->Field(QStringLiteral("DOC")).IsNull());
    EXPECT_TRUE(Again->Field(QStringLiteral("NDOC")).IsNull());
}

ZP_SESSION_TEST(OracleLOB, WritingARowNotLockedRaisesAndChangesNothing)
{
    MakeDocs(Client, QStringLiteral("'kept'"), QStringLiteral("empty_blob()"));
    auto Q = SelectDocs(Session, false);
    TLOBLocator &Doc = LobOf(*Q, QStringLiteral("DOC"));
    TLOBLocator &Pic = LobOf(*Q, QStringLiteral("PIC"));
    // Text and raw writing are separate ways in, so each has to be refused by itself.
    for (const auto &Write : std::initializer_list<std::function<void()>>{
             [&] { Doc.SetAsString(QStringLiteral("changed")); }, [&] { Pic.WriteBuffer("z", 1); }}) {
        try {
            Write();
            ADD_FAILURE() << "the write went through";
        } catch (const EOracleError &E) {
            // ORA-22920 says that the row holding the LOB isn't locked.
            EXPECT_EQ(E.ErrorCode(), 22920);
        }
    }
    Session.Rollback();
    auto Again = SelectDocs(Session, false);
    EXPECT_EQ(LobOf(*Again, QStringLiteral("DOC")).AsString(), QStringLiteral("kept"));
    EXPECT_EQ(LobOf(*Again, QStringLiteral("PIC")).Size(), 0);

    // A row this session inserted is its own until the transaction ends.
    Client.Exec(QStringLiteral("insert into t_docs (id, doc, pic) values (2, empty_clob(), empty_blob())"));
    // No "for update" is needed, because the insert above already holds the lock on this row until
    // the commit.
    auto Mine = NewQuery(Session, QStringLiteral("select doc from t_docs where id = 2"));
    Mine->Execute();
    LobOf(*Mine, QStringLiteral("DOC")).SetAsString(QStringLiteral("new"));
    Session.Commit();
    EXPECT_EQ(Client.Count(QStringLiteral("select count(*) from t_docs where doc = 'new'")), 1);
}

ZP_SESSION_TEST(OracleLOB, TemporaryLobsBindIntoInsertsAndCopyAppendEraseAssign)
{
    Client.Recreate(QStringLiteral("T_TMP"), QStringLiteral("ID NUMBER(9), DOC CLOB, PIC BLOB"));
    // Type 112 is a CLOB and 113 a BLOB. Temporary LOBs belong to no row, so the writes below need
    // no row lock.
    auto Doc = TLOBLocator::CreateTemporary(&Session, 112, true);
    auto Pic = TLOBLocator::CreateTemporary(&Session, 113, false);
    EXPECT_TRUE(Doc->Temporary());
    Doc->SetAsString(QStringLiteral("Hello"));
    // The length is given because the second byte is zero and would end a C string early.
    Pic->WriteBuffer("\x01\x00\x02", 3);

    auto Tail = TLOBLocator::CreateTemporary(&Session, 112, true);
    Tail->SetAsString(QStringLiteral(", world"));
    Doc->Append(Tail.get());
    EXPECT_EQ(Doc->AsString(), QStringLiteral("Hello, world"));
    // Erase starts at the current position, which has to be moved back to the start to hit the
    // first two characters.
    Doc->Seek(0, soBeginning);
    EXPECT_EQ(Doc->Erase(2), 2); // characters: blanks remain
    EXPECT_EQ(Doc->AsString(), QStringLiteral("  llo, world"));
    // Both positions matter to Copy. With both at the start, the two characters ", " of Tail
    // replace the two blanks left by Erase, giving ", llo, world".
    Doc->Seek(0, soBeginning);
    Tail->Seek(0, soBeginning);
    Doc->Copy(Tail.get(), 2);
    EXPECT_EQ(Doc->AsString(), QStringLiteral(", llo, world"));

    auto Ins = NewQuery(Session, QStringLiteral("insert into t_tmp (id, doc, pic) values (1, :doc, :pic)"));
    Ins->DeclareVariable(QStringLiteral("doc"), 112);
    Ins->DeclareVariable(QStringLiteral("pic"), 113);
    // The locator object itself is handed over and not its text, so Doc and Pic have to live until
    // Execute is done.
    Ins->SetComplexVariable(QStringLiteral("doc"), Doc.get());
    Ins->SetComplexVariable(QStringLiteral("pic"), Pic.get());
    Ins->Execute();
    Session.Commit();
    auto Q = NewQuery(Session, QStringLiteral("select doc, pic from t_tmp"));
    Q->Execute();
    EXPECT_EQ(Q->FieldAsString(QStringLiteral("DOC")), QStringLiteral(", llo, world"));
    EXPECT_EQ(Q->Field(QStringLiteral("PIC")).AsBytes(), QByteArray("\x01\x00\x02", 3));

    // Assign: a null source clears; any other makes the target read the same value.
    TLOBLocator Target(&Session, 112);
    // Target has no LOB of its own before this; afterwards it reads the text of Tail.
    Target.Assign(Tail.get());
    EXPECT_EQ(Target.AsString(), QStringLiteral(", world"));
    // A locator that was just created holds no value, which makes it the null source for the next
    // Assign.
    TLOBLocator Null(&Session, 112);
    Target.Assign(&Null);
    EXPECT_TRUE(Target.IsNull());
}

ZP_SESSION_TEST(OracleLOB, EightBitExchangeReadsUpToTheLastByte)
{
    MakeDocs(Client, QStringLiteral("'dvě slova'"), QStringLiteral("empty_blob()"));
    // The flag is global and must be off before the locator is created, or the locator would
    // exchange UTF-16 as in the other tests.
    ForceDefaultVariableCharSet = false;
    // The destructor sets the flag back even when an assertion leaves the test early; otherwise
    // later tests would run with the 8-bit exchange.
    struct TRestore
    {
        ~TRestore() { ForceDefaultVariableCharSet = true; }
    } Restore;
    auto Q = SelectDocs(Session, false);
    TLOBLocator Doc(&Session, 112);
    ASSERT_FALSE(Doc.IsUTF16());
    Doc.Assign(&LobOf(*Q, QStringLiteral("DOC")));
    // The size is 9 although the text takes 10 bytes in UTF-8, where "ě" needs two. Here the size
    // can't be used as a byte count.
    EXPECT_EQ(Doc.Size(), 9); // characters
    char Buffer[64];
    // Filling with a byte that isn't zero means the count can't come out right merely because the
    // buffer was clear beforehand.
    std::memset(Buffer, 'x', sizeof Buffer);
    // The buffer is larger than the text: the bytes up to the last that is not zero.
    EXPECT_EQ(Doc.Read(Buffer, sizeof Buffer), qint64(std::strlen("dvě slova")));
}

ZP_SESSION_TEST(OracleLOB, BufferingFilesAndLobVariables)
{
    MakeDocs(Client, QStringLiteral("empty_clob()"), QStringLiteral("empty_blob()"));
    // Loading from a file writes to the LOB, so the row has to be locked.
    auto Q = SelectDocs(Session, true);
    TLOBLocator &Pic = LobOf(*Q, QStringLiteral("PIC"));
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    // Seventeen bytes beyond three mebibytes make a copy in pieces of a power of two end with a
    // short piece.
    QByteArray Content(3 * 1048576 + 17, '\0');
    // The pattern repeats after 251 bytes, a prime, so it doesn't line up with such pieces and a
    // swapped or repeated piece would differ.
    for (qsizetype I = 0; I < Content.size(); ++I)
        Content[I] = char(I * 7 % 251);
    {
        // The braces close the file before it is loaded, so that its last bytes have been written
        // out.
        QFile In(Dir.filePath(QStringLiteral("in.bin")));
        ASSERT_TRUE(In.open(QIODevice::WriteOnly));
        In.write(Content);
    }
    Pic.SetBuffering(true);
    Pic.LoadFromFile(Dir.filePath(QStringLiteral("in.bin")));
    EXPECT_TRUE(Pic.Buffering());
    Pic.SetBuffering(false); // flushes first
    // Buffering has to be off by now, so that what is read back came from the LOB after the flush.
    Pic.SaveToFile(Dir.filePath(QStringLiteral("out.bin")));
    QFile Out(Dir.filePath(QStringLiteral("out.bin")));
    ASSERT_TRUE(Out.open(QIODevice::ReadOnly));
    // The comparison is made inside EXPECT_TRUE so that a failure doesn't print megabytes of
    // content.
    EXPECT_TRUE(Out.readAll() == Content);
    // A file that is not there raises the stream's error and leaves the LOB as it was.
    EXPECT_TRUE(Raised([&] { Pic.LoadFromFile(Dir.filePath(QStringLiteral("missing.bin"))); }).startsWith(QStringLiteral("Cannot open file")));
    EXPECT_EQ(Pic.Size(), Content.size());
    Session.Commit();
}

TEST(OracleLOBEmulatedClient, TheTextsOfMisuse)
{
    TSessionUnderTest Client(TSessionUnderTest::Emulated);
    QString Reason;
    ASSERT_TRUE(Client.Prepare(Reason));
    TOracleSession &Session = *Client.Session;
    // This has to run before LogOn, as it needs a session that exists but isn't connected. The
    // next check passes no session at all and gets a different text.
    EXPECT_EQ(Raised([&] { TLOBLocator L(&Session, 112); }), QStringLiteral("A TLOBLocator instance requires a connected session"));
    EXPECT_EQ(Raised([&] { TLOBLocator L(nullptr, 112); }), QStringLiteral("A TLOBLocator instance requires a session"));
    Session.LogOn();
    MakeDocs(Client, QStringLiteral("null"), QStringLiteral("null"));
    auto Q = SelectDocs(Session, false);
    TLOBLocator Clob(&Session, 112);
    TLOBLocator Blob(&Session, 113);
    // The negative type asks for the national form: LOBType still says 112 and CharSetForm says 2.
    TLOBLocator NClob(&Session, -112);
    EXPECT_EQ(NClob.CharSetForm(), 2);
    EXPECT_TRUE(NClob.NCLOB());
    EXPECT_EQ(NClob.LOBType(), 112);
    // Each body breaks one rule and must raise exactly the text beside it. The last gives a query
    // to a LOB variable, and its name l comes back in upper case as :L.
    const struct
    {
        std::function<void()> Body;
        QString Text;
    } Cases[] = {
        {[&] { TLOBLocator L(&Session, 114); }, QStringLiteral("Type must be otCLOB or otBLOB")},
        {[&] { Clob.Filename(); }, QStringLiteral("Filename not allowed for CLOB")},
        {[&] { Blob.SetDirectory(QStringLiteral("D")); }, QStringLiteral("Directory not allowed for BLOB")},
        {[&] { Blob.FileExists(); }, QStringLiteral("FileExists not allowed for BLOB")},
        {[&] { Clob.Assign(nullptr); }, QStringLiteral("TLOBLocator: Cannot assign nil source")},
        {[&] { Blob.SetNCLOB(true); }, QStringLiteral("NCLOB property only applicable for CLOB")},
        {[&] { Q->LOBField(QStringLiteral("ID")); }, QStringLiteral("Field ID is not a LOB")},
        {[&] {
             auto V = NewQuery(Session, QStringLiteral("select :l from dual"));
             V->DeclareVariable(QStringLiteral("l"), 112);
             V->SetComplexVariable(QStringLiteral("l"), Q.get());
         },
         QStringLiteral("Assign TLOBLocator instance to variable :L")},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(Raised(C.Body), C.Text);
    // The same setter that a BLOB refuses above turns an ordinary CLOB into the national form, 2.
    Clob.SetNCLOB(true);
    EXPECT_EQ(Clob.CharSetForm(), 2);
}

TEST(OracleLOBEmulatedClient, ATemporaryIsFreedWithItsLocatorAndLocatorsOutliveTheirSession)
{
    TSessionUnderTest Client(TSessionUnderTest::Emulated);
    QString Reason;
    ASSERT_TRUE(Client.Prepare(Reason));
    Client.Session->LogOn();
    // The count is taken after LogOn, so the session's own handles are in it and only those of the
    // temporary LOB can make a difference.
    const int Live = TOciEmu::LiveHandles();
    TOciEmu::Trace(true);
    {
        // The locator is destroyed at the closing brace with no explicit call, and that alone must
        // free the temporary LOB, as the trace has to show.
        auto Temp = TLOBLocator::CreateTemporary(Client.Session.get(), 113, true);
        Temp->WriteBuffer("abc", 3);
    }
    const QString Trace = TOciEmu::TraceText();
    TOciEmu::Trace(false);
    EXPECT_TRUE(Trace.contains(QStringLiteral("OCILobCreateTemporary 0")));
    EXPECT_TRUE(Trace.contains(QStringLiteral("OCILobFreeTemporary 0")));
    EXPECT_EQ(TOciEmu::LiveHandles(), Live);

    // The session goes first: its locators raise their class's text instead of touching freed
    // handles, and go quietly.
    auto Kept = TLOBLocator::CreateTemporary(Client.Session.get(), 112, true);
    Kept->SetAsString(QStringLiteral("x"));
    // Destroys the session while Kept still refers to it. Each later use must notice this before
    // it reaches the client library.
    Client.Session.reset();
    const QString Gone = QStringLiteral("A TLOBLocator instance requires a session");
    EXPECT_EQ(Raised([&] { Kept->AsString(); }), Gone);
    EXPECT_EQ(Raised([&] { Kept->SetAsString(QStringLiteral("y")); }), Gone);
    EXPECT_EQ(Raised([&] { Kept->Size(); }), Gone);
    // Destroying the locator last must not raise, even though its session can no longer be asked
    // to free the temporary LOB.
    Kept.reset();
}

TEST(OracleLOBEmulatedClient, TheMonitorSeesEachCallStartAndEnd)
{
    TSessionUnderTest Client(TSessionUnderTest::Emulated);
    QString Reason;
    ASSERT_TRUE(Client.Prepare(Reason));
    Client.Session->LogOn();
    // Created before the hooks are set, so the calls that make the LOB don't appear in Seen.
    auto Temp = TLOBLocator::CreateTemporary(Client.Session.get(), 113, true);
    QStringList Seen;
    InternalMonitorPresent = [] { return true; };
    InternalMonitorListening = [] { return true; };
    // Other components report through the same hooks; the filter on the kind keeps their entries
    // out of the expected list.
    InternalAddMonObject = [&](TComponentKind Kind, int, int, int, TObject *, TStrings *, bool) {
        if (Kind == ckLOBLocator)
            Seen << QStringLiteral("object");
    };
    // A start is recorded with its description and an end with its result. A call that succeeds
    // has an empty result, which gives the bare "end ".
    InternalAddMonActivity = [&](TComponentKind Kind, int, int, int, TObject *, TActivityFlag Flag, int,
                                 const QString &Description, const QString &, const QString &Result, TVariables *,
                                 TStrings *, uint32_t) {
        if (Kind == ckLOBLocator)
            Seen << (Flag == afStart ? QStringLiteral("start ") + Description : QStringLiteral("end ") + Result);
    };
    // The hooks are global and hold a reference to Seen. This object is declared after Seen and so
    // is destroyed first, which clears the hooks while the list still exists, also after a failed
    // assertion.
    struct TRestore
    {
        ~TRestore()
        {
            InternalAddMonObject = nullptr;
            InternalAddMonActivity = nullptr;
            InternalMonitorPresent = nullptr;
            InternalMonitorListening = nullptr;
        }
    } Restore;
    Temp->WriteBuffer("abcd", 4);
    EXPECT_EQ(Seen, QStringList({QStringLiteral("object"), QStringLiteral("start LOB.Write(4)"), QStringLiteral("end ")}));
    Seen.clear();
    // A failing call ends its activity with the error's text.
    TLOBLocator Persistent(Client.Session.get(), 113);
    // An empty locator that was not selected from a row points to no stored LOB, so writing
    // through it fails with ORA-22275.
    Persistent.SetEmpty();
    EXPECT_FALSE(Raised([&] { Persistent.WriteBuffer("x", 1); }).isEmpty());
    // Stops the test before the indexes below if entries are missing.
    ASSERT_GE(Seen.size(), 3);
    EXPECT_EQ(Seen[1], QStringLiteral("start LOB.Write(1)"));
    EXPECT_TRUE(Seen[2].startsWith(QStringLiteral("end ORA-22275"))) << Seen[2].toStdString();
}

ZP_SESSION_TEST(OracleLOB, BigEndianUtf16IsSwappedBothWays)
{
    MakeDocs(Client, QStringLiteral("empty_clob()"), QStringLiteral("empty_blob()"));
    auto Q = SelectDocs(Session, true);
    TLOBLocator &Doc = LobOf(*Q, QStringLiteral("DOC"));
    // Writing and reading under one character set would also succeed if the bytes were swapped in
    // neither direction. The later read under 1000 takes the value without this setting and so
    // checks what was really stored.
    Doc.SetCharSetID(2000);
    Doc.SetAsString(QStringLiteral("Žár ☃"));
    EXPECT_EQ(Doc.AsString(), QStringLiteral("Žár ☃"));
    Doc.SetCharSetID(1000);
    EXPECT_EQ(Doc.AsString(), QStringLiteral("Žár ☃"));
    // Nothing is kept; the rollback also gives up the row lock.
    Session.Rollback();
}
