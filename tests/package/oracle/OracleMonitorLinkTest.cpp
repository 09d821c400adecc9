// The SQL monitor link: the shared directory's layout and rules, bounded and clipped values in an
// event record, an abandoned directory mutex, and a whole run against a stand-in monitor in a
// second process that takes the records and whose copies the test decodes.
#include "OracleSessionFixture.h"
#include "package/oracle/OracleDataSet.h"
#include "package/oracle/OracleLOB.h"
#include "package/oracle/OracleMonitorLink.h"
#include "package/oracle/OracleObject.h"
#include "package/oracle/OracleReference.h"
#include "platform/NamedObjects.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace OracleMonitorLink;

namespace {

// Every shared name of a test run carries a prefix of its own; the names go at the end.
class TMonitorNames
{
public:
    // The process id in the prefix keeps runs at the same time apart. Names left by an earlier
    // process with the same id are removed first. Tests declare this object first, so it is
    // destroyed last, after the objects that use the names.
    TMonitorNames() : FPrevious(NamePrefix)
    {
        NamePrefix = QStringLiteral("/zpmon%1_").arg(getpid());
        Unlink();
    }
    // The order matters: Unlink builds the names from NamePrefix, so the old prefix may come back
    // only afterwards.
    ~TMonitorNames()
    {
        Unlink();
        NamePrefix = FPrevious;
    }
    // Linux shows POSIX shared memory objects as files in /dev/shm. The prefix brings the slash
    // between folder and name.
    static QString Path(const QString &Name) { return QStringLiteral("/dev/shm") + NamePrefix + Name; }
    // Returns 0 when the name does not exist, so a comparison with 0600 fails for a missing object
    // as well as for wrong permissions.
    static mode_t Mode(const QString &Name)
    {
        struct stat St{};
        return stat(Path(Name).toUtf8().constData(), &St) == 0 ? St.st_mode & 0777 : 0;
    }
    static qint64 Size(const QString &Name) { return QFileInfo(Path(Name)).size(); }

private:
    static void Unlink()
    {
        // The id as eight upper case hexadecimal digits, so process 4660 gives 00001234. It has to
        // match the form used for the client's own names, or they would be left behind.
        const QString Id = QStringLiteral("%1").arg(uint32_t(getpid()), 8, 16, QLatin1Char('0')).toUpper();
        for (const QString &N : {QStringLiteral("VUDDirectory"), QStringLiteral("VUDDirectoryMutex"), QStringLiteral("VUDMonitorEvent"),
                                 QStringLiteral("VUDMonitorEvent_") + Id, QStringLiteral("VUDMonitorEvent_") + Id + QStringLiteral(".Data"),
                                 QStringLiteral("VUDClientEvent_") + Id, QStringLiteral("VUDClientEvent_") + Id + QStringLiteral(".Data")})
            TNamedMapping::Unlink(NamePrefix + N);
    }
    QString FPrevious;
};

// Copies the bytes instead of casting the pointer, because the tests read at places such as 32767
// that are not aligned for an int32_t.
int32_t IntAt(const uint8_t *P)
{
    int32_t V;
    std::memcpy(&V, P, 4);
    return V;
}

TEST(OracleMonitorLinkTest, DirectoryLayoutAndRegistration)
{
    TMonitorNames Names;
    TClientDirectory Directory(cMaxClients);
    EXPECT_EQ(TMonitorNames::Size(QStringLiteral("VUDDirectory")), 7116);
    EXPECT_EQ(TMonitorNames::Mode(QStringLiteral("VUDDirectory")), mode_t(0600));
    EXPECT_EQ(TMonitorNames::Mode(QStringLiteral("VUDDirectoryMutex")), mode_t(0600));
    // AddClient returns a sequence number, which is not the client's id: FindClient takes the
    // sequence number, GetClientName the id, and GetClientRec a position counted from 1.
    const int First = Directory.AddClient(11, QStringLiteral("Alpha"));
    // Longer than a name may be; 58 of the 70 characters are kept.
    const int Second = Directory.AddClient(22, QString(70, u'n'));
    EXPECT_EQ(Second, First + 1);
    EXPECT_EQ(Directory.Count(), 2);
    EXPECT_EQ(Directory.GetClientName(11), QStringLiteral("Alpha"));
    EXPECT_EQ(Directory.GetClientName(22), QString(58, u'n'));
    EXPECT_EQ(Directory.FindClient(Second).ID, 22);
    EXPECT_EQ(Directory.Last(), 22);
    // A stale entry with the same id is replaced, not refused.
    const int Again = Directory.AddClient(11, QStringLiteral("Alpha again"));
    EXPECT_EQ(Directory.Count(), 2);
    // The old entry for 11 was taken out and the new one put at the end, so 22 has moved up to
    // position 1 and 11 is now at 2.
    EXPECT_EQ(Directory.GetClientRec(1).ID, 22);
    EXPECT_EQ(Directory.GetClientRec(2).SequenceID, Again);
    EXPECT_EQ(Raised([&] { Directory.GetClientRec(3); }), QStringLiteral("Invalid client list index"));
    EXPECT_TRUE(Directory.RemoveClient(22));
    EXPECT_FALSE(Directory.RemoveClient(22));
    // Removing 22 closes the gap, and 11 is back at position 1.
    EXPECT_EQ(Directory.GetClientRec(1).ID, 11);
    // Runs until the count is full, not for a fixed number of ids. One client is left from above,
    // so ids 100 to 198 fill the other 99 places.
    for (int Id = 100; Directory.Count() < cMaxClients; ++Id)
        Directory.AddClient(Id, QStringLiteral("c"));
    EXPECT_EQ(Raised([&] { Directory.AddClient(999, QStringLiteral("one too many")); }),
              QStringLiteral("Maximum of 100 clients allowed"));
}

// The first registration after the holder's death fails with 0 and adds nothing, but it leaves the
// mutex usable, so the same id gets in at the second try. Sequence numbers of real registrations
// are above 0.
TEST(OracleMonitorLinkTest, AMutexLeftByAKilledProcessFailsOneRegistration)
{
    TMonitorNames Names;
    TClientDirectory Directory(cMaxClients);
    QProcess Holder;
    Holder.start(QStringLiteral(ZP_TEST_MONITOR), {NamePrefix, QStringLiteral("hold-mutex")});
    // The helper must have ended before the directory is used. While it lives the mutex is held,
    // not abandoned, which is another case.
    ASSERT_TRUE(Holder.waitForFinished(30000));
    ASSERT_EQ(Holder.exitCode(), 0);
    EXPECT_EQ(Directory.AddClient(5, QStringLiteral("first")), 0);
    EXPECT_EQ(Directory.Count(), 0);
    EXPECT_GT(Directory.AddClient(5, QStringLiteral("second")), 0);
    EXPECT_EQ(Directory.Count(), 1);
}

TEST(OracleMonitorLinkTest, ValuesInARecordAreClippedAndBounded)
{
    TMonitorNames Names;
    TMonitorClient Client(int(getpid()), QStringLiteral("values"));
    // No monitor: a record is given up at once.
    EXPECT_FALSE(Client.CreateNewEvent());
    // Any id other than 0 counts as a monitor being there. No process stands behind it: the test
    // itself looks into the record.
    Client.Directory()->SetMonitorID(1);
    ASSERT_TRUE(Client.CreateNewEvent());
    TMonitorEvent *E = Client.SenderEvent();
    EXPECT_EQ(IntAt(E->Data()), cRecordMagic);
    EXPECT_EQ(E->Field(cStatus), 1);
    const QString Sql(40000, u's');
    struct TCase
    {
        // At is the data index at which the string is added, Length the length word expected
        // there. A negative length marks a string that was cut.
        int At, Length;
    };
    // At 32,767 the limit is 32,767 but only 32,765 bytes are left after the length.
    for (const TCase &C : {TCase{200, -32767}, TCase{32768, -100}, TCase{32767, -32765}}) {
        // Below 32768 a clipped string may have 32767 bytes, from there on only 100. At 200 the
        // limit itself applies. At 32768 it is 100, although 32764 bytes would still fit.
        E->SetField(cDataIndex, C.At);
        Client.AddEventClippedString(Sql);
        EXPECT_EQ(IntAt(E->Data() + C.At), C.Length) << C.At;
    }
    // A plain string that would not fit is cut to the room left; nothing is written past the end.
    E->SetField(cDataIndex, 65000);
    Client.AddEventString(QString(1000, u'x'));
    // The area has 65536 bytes. After the index 65000 and the 4 bytes of the length, 532 are left,
    // and the minus sign says that the string was cut.
    EXPECT_EQ(IntAt(E->Data() + 65000), -532);
    EXPECT_EQ(E->Field(cDataIndex), cDataSize);
    // With the area full, neither the integer nor the string below is written, and the index stays
    // at the end.
    Client.AddEventInteger(7);
    Client.AddEventString(QStringLiteral("more"));
    EXPECT_EQ(E->Field(cDataIndex), cDataSize);
    EXPECT_TRUE(Client.HighWaterMark());
    // A request's lengths are checked against the area: a cut string reads with "..." added.
    TMonitorEvent *R = Client.ReceiverEvent();
    // A length far beyond the area, marked as cut. Its 4 bytes at 65530 leave 2 bytes up to 65536,
    // so the reader may take just those two, still zero, and then adds the mark for a cut string.
    const int32_t Huge = -1000000;
    std::memcpy(R->Data() + 65530, &Huge, 4);
    R->SetField(cDataIndex, 65530);
    EXPECT_EQ(Client.GetEventString(), QString(2, QChar(0)) + QStringLiteral("\r\n..."));
    EXPECT_TRUE(Client.StringTrimmed());
    Client.Directory()->SetMonitorID(0);
}

// The values of one copied record.
class TRecordReader
{
public:
    // Reads a record from front to back. The copy begins with 4 bytes for the kind and the data
    // area follows, hence the 4 added to each position. Values have no tags, so the caller must
    // take them in the order in which they were written.
    explicit TRecordReader(const QByteArray &Bytes) : FBytes(Bytes) {}
    // Reads the front of the copy and does not move the position, so it can be asked at any time.
    int32_t Kind() const { return IntAt(reinterpret_cast<const uint8_t *>(FBytes.constData())); }
    int32_t Integer()
    {
        const int32_t V = IntAt(reinterpret_cast<const uint8_t *>(FBytes.constData()) + 4 + FAt);
        FAt += 4;
        return V;
    }
    QByteArray String()
    {
        // The sign only tells whether the string was cut; the number of bytes that follow is the
        // absolute value.
        const int32_t N = std::abs(Integer());
        const QByteArray S = FBytes.mid(4 + FAt, N);
        FAt += N;
        return S;
    }

private:
    QByteArray FBytes;
    int FAt = 0;
};

// One entry of an object list. The members stand in the order of the record, because the entry is
// filled straight from the reader. A negative ID reports the removal of the object with that
// number.
struct TObjectRecord
{
    QByteArray Name;
    int Kind, SessionID, ID, ParentID;
};

TEST(OracleMonitorLinkTest, ARunSeenByAMonitorProcess)
{
    TMonitorNames Names;
    QTemporaryDir Folder;
    QProcess Monitor;
    Monitor.start(QStringLiteral(ZP_TEST_MONITOR), {NamePrefix, Folder.path()});
    // The client must not start before the monitor is ready to take records, so the test waits for
    // its line. A monitor that does not start fails the test after 30 seconds.
    ASSERT_TRUE(Monitor.waitForReadyRead(30000));
    ASSERT_EQ(Monitor.readLine().trimmed(), QByteArray("ready"));
    // Also ends the monitor when an ASSERT leaves the test early. Closing its input is the sign to
    // stop; if it has not ended 30 seconds later, it is killed.
    struct TStopMonitor
    {
        QProcess &P;
        ~TStopMonitor()
        {
            P.closeWriteChannel();
            if (!P.waitForFinished(30000))
                P.kill();
        }
    } Stop{Monitor};

    InitializeMonitor();
    struct TFinalize
    {
        // Covers an early exit. On the normal way MonitorFinalize has already run further down, so
        // it has to stand a second call.
        ~TFinalize() { MonitorFinalize(); }
    } Finalize;
    ASSERT_NE(VUDClient, nullptr);
    EXPECT_EQ(VUDClient->ClientCount(), 1);
    const QString Id = QStringLiteral("%1").arg(uint32_t(getpid()), 8, 16, QLatin1Char('0')).toUpper();
    for (const QString &N : {QStringLiteral("VUDMonitorEvent"), QStringLiteral("VUDMonitorEvent_") + Id,
                             QStringLiteral("VUDMonitorEvent_") + Id + QStringLiteral(".Data"), QStringLiteral("VUDClientEvent_") + Id,
                             QStringLiteral("VUDClientEvent_") + Id + QStringLiteral(".Data")})
        EXPECT_EQ(TMonitorNames::Mode(N), mode_t(0600)) << N.toStdString();
    EXPECT_TRUE(MonitorListening());

    TSessionUnderTest Client(TSessionUnderTest::Emulated);
    QString Reason;
    ASSERT_TRUE(Client.Prepare(Reason));
    Client.Session->LogOn();
    // The owner's name is part of a component's name in the records: Q1 owned by DM appears as
    // "DM.Q1". Root has no name and adds nothing.
    TComponent Root;
    TComponent DM(&Root);
    DM.SetName(QStringLiteral("DM"));
    Client.Exec(QStringLiteral("create or replace type zp_mon_t as object (n number(9))"));
    // The ids are kept outside the block below, because the objects die at its end and their
    // removals are looked up afterwards as negative ids.
    int QueryId = 0, DataSetId = 0, LobId = 0, ObjectId = 0, ReferenceId = 0;
    {
        TOracleQuery Q1(&DM);
        Q1.SetName(QStringLiteral("Q1"));
        Q1.SetSession(Client.Session.get());
        Q1.SQL()->SetText(QStringLiteral("select 1 from dual"));
        Q1.Execute();
        QueryId = Q1.MonID();
        TOracleDataSet DS(&DM);
        DS.SetName(QStringLiteral("DS"));
        DS.SetSession(Client.Session.get());
        DataSetId = DS.MonId();
        auto Lob = TLOBLocator::CreateTemporary(Client.Session.get(), 112, true);
        LobId = Lob->MonID();
        TOracleObject Object(Client.Session.get(), QStringLiteral("ZP_MON_T"));
        ObjectId = Object.MonID();
        TOracleReference Reference(Client.Session.get(), QStringLiteral("ZP_MON_T"));
        ReferenceId = Reference.MonID();
        // The monitor asks for the object list (kind 11); the client thread answers it.
        TMonitorEvent Request(NamePrefix + QStringLiteral("VUDClientEvent_") + Id);
        Request.SetField(cEventKind, 11);
        // A value the client will not leave there: it sets the status to 0 once it has answered.
        // It must be written before Signal, or it could overwrite the answer.
        Request.SetField(cStatus, 99);
        Request.Signal();
        // Waits inside the block, so that all five objects are still alive when the list is made.
        // The limit on the turns makes a missing answer a failed test and not an endless wait.
        for (int Spin = 0; Request.Field(cStatus) != 0 && Spin < 100000000; ++Spin)
            std::this_thread::yield();
        EXPECT_EQ(Request.Field(cStatus), 0);
    }
    // Comes before the monitor is stopped, so that the last records still find a taker. The files
    // are read only after the monitor has ended and all of them are written.
    MonitorFinalize();
    Stop.P.closeWriteChannel();
    ASSERT_TRUE(Monitor.waitForFinished(30000));

    // Objects gathers the entries of all list records, removals included; Answer holds the one
    // record that replied to the request.
    std::vector<TObjectRecord> Objects, Answer;
    // Each started activity as the number of its kind, a blank and its description, for example
    // the kind of a query followed by "Query.Execute".
    std::vector<QByteArray> Descriptions;
    bool Activity = false, StartSeen = false, FullList = false;
    const QStringList Files = QDir(Folder.path()).entryList({QStringLiteral("record-*.bin")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(Files.isEmpty());
    for (const QString &F : Files) {
        QFile File(Folder.filePath(F));
        ASSERT_TRUE(File.open(QIODevice::ReadOnly));
        const QByteArray Bytes = File.readAll();
        // Checked on the raw bytes of each record, so the logon password cannot slip through in a
        // part that is not decoded below.
        EXPECT_FALSE(Bytes.contains(Client.Password.toUtf8())) << F.toStdString();
        TRecordReader R(Bytes);
        EXPECT_EQ(R.Integer(), cRecordMagic);
        if (R.Kind() == 11) {
            std::vector<TObjectRecord> List;
            // An entry with an empty name ends the list.
            for (QByteArray Name = R.String(); !Name.isEmpty(); Name = R.String()) {
                // Values in braces are evaluated from left to right, so the calls take kind,
                // session, id and parent in the order of the record. As function arguments they
                // would have no fixed order.
                TObjectRecord O{Name, R.Integer(), R.Integer(), R.Integer(), R.Integer()};
                // Only a live object carries parameters: a count and then two strings for each.
                // They have to be read even though they are not used, or the next name would be
                // taken from the wrong place.
                if (O.ID > 0)
                    for (int P = R.Integer() * 2; P > 0; --P)
                        R.String();
                List.push_back(O);
            }
            // The answer to the request: the session and its query in one record.
            if (!FullList && List.size() >= 2 && List[0].Kind == int(ckSession) &&
                std::any_of(List.begin(), List.end(), [&](const TObjectRecord &O) { return O.ID == QueryId; })) {
                // Keeps the first record that fits; later lists go into Objects alone.
                FullList = true;
                Answer = List;
            }
            Objects.insert(Objects.end(), List.begin(), List.end());
        } else if (R.Kind() == 12) {
            // name, kind, session, id, parent, (no parameters), flag, info, start, elapsed,
            // description, SQL, result, variables, parameters, end.
            const QByteArray Name = R.String();
            const int Kind = R.Integer();
            R.Integer();
            const int Id = R.Integer();
            R.Integer();
            if (Id > 0) {
                EXPECT_EQ(R.Integer(), 0);
            }
            const int Flag = R.Integer();
            R.Integer();
            R.Integer();
            const int Elapsed = R.Integer();
            const QByteArray Description = R.String(), Sql = R.String();
            R.String();
            for (int V = R.Integer() * 2; V > 0; --V)
                R.String();
            for (int P = R.Integer() * 2; P > 0; --P)
                R.String();
            // The closing empty string. If any value above were read with the wrong size or order,
            // this would most likely not be empty.
            EXPECT_TRUE(R.String().isEmpty());
            if (Flag == afStart)
                Descriptions.push_back(QByteArray::number(Kind) + ' ' + Description);
            // The query's start carries its statement; its end the time it took.
            if (Kind == int(ckQuery) && Id == QueryId && Flag == afStart) {
                StartSeen = true;
                EXPECT_EQ(Description, QByteArray("Query.Execute"));
                EXPECT_TRUE(Sql.toUpper().contains("SELECT 1 FROM DUAL")) << Sql.toStdString();
            }
            if (Kind == int(ckQuery) && Id == QueryId && Flag == afEnd) {
                Activity = true;
                EXPECT_EQ(Name, QByteArray("DM.Q1"));
                EXPECT_GE(Elapsed, 1);
            }
        }
    }
    EXPECT_TRUE(Activity);
    EXPECT_TRUE(StartSeen);
    EXPECT_TRUE(FullList);
    auto Find = [&](int Id) {
        return std::find_if(Objects.begin(), Objects.end(), [&](const TObjectRecord &O) { return O.ID == Id; });
    };
    // Find gives the end of the list when nothing fits, so this must be an ASSERT: the lines below
    // read through the result.
    ASSERT_NE(Find(QueryId), Objects.end());
    EXPECT_EQ(Find(QueryId)->Name, QByteArray("DM.Q1"));
    EXPECT_EQ(Find(QueryId)->Kind, int(ckQuery));
    EXPECT_EQ(Find(QueryId)->SessionID, Client.Session->MonID());
    ASSERT_NE(Find(-QueryId), Objects.end());
    // A removal no longer names a session.
    EXPECT_EQ(Find(-QueryId)->SessionID, 0);

    // The answer lists the session's members in their lists' order: queries, datasets, LOB
    // locators, objects, references, each with its kind and the session's id.
    const int Ids[] = {QueryId, DataSetId, LobId, ObjectId, ReferenceId};
    const TComponentKind Kinds[] = {ckQuery, ckDataSet, ckLOBLocator, ckObject, ckReference};
    // Position 0 belongs to the session itself, as the choice of Answer made sure, so the first
    // member has to come after it and each further one after the member before.
    std::ptrdiff_t Previous = 0;
    for (int I = 0; I < 5; ++I) {
        const auto It = std::find_if(Answer.begin(), Answer.end(), [&](const TObjectRecord &O) { return O.ID == Ids[I]; });
        ASSERT_NE(It, Answer.end()) << I;
        EXPECT_EQ(It->Kind, int(Kinds[I])) << I;
        EXPECT_EQ(It->SessionID, Client.Session->MonID()) << I;
        EXPECT_GT(It - Answer.begin(), Previous) << I;
        Previous = It - Answer.begin();
        // Each went with its removal.
        ASSERT_NE(Find(-Ids[I]), Objects.end()) << I;
        EXPECT_EQ(Find(-Ids[I])->Kind, int(Kinds[I])) << I;
    }
    // Can be read without a check for the end, because the loop above has already asserted that
    // the answer contains the dataset.
    EXPECT_EQ(std::find_if(Answer.begin(), Answer.end(), [&](const TObjectRecord &O) { return O.ID == DataSetId; })->Name,
              QByteArray("DM.DS"));
    // Objects and references report their creation as the object's activities.
    for (const QByteArray &D : {QByteArray::number(int(ckObject)) + " Object.Create('ZP_MON_T', '')",
                                QByteArray::number(int(ckObject)) + " Reference.Create('ZP_MON_T')"})
        EXPECT_NE(std::find(Descriptions.begin(), Descriptions.end(), D), Descriptions.end()) << D.toStdString();
}

} // namespace
