// The in-memory dataset: rows and identifiers, blob streams, cursor over hidden rows, editing,
// bookmarks and search.
#include "MemoryDSTestUtil.h"

#include "package/dataset/ZpDatasetFieldTypes.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace {

// A three-column table: ID and NAME sit in the record's fixed data, NOTE is a blob kept apart from
// it. MakeMemDS opens the dataset, so the tests get it active and empty. Rows added with two
// values leave NOTE null.
std::unique_ptr<TMemoryDS> People()
{
    auto ds = MakeMemDS({{"ID", ftInteger}, {"NAME", ftString, 30}, {"NOTE", ftMemo}});
    return ds;
}

// A bookmark is the row's 32-bit identifier in four little-endian bytes, not its position in the
// list. Identifier 300, for example, is 2C 01 00 00. The buffer has to be four bytes long before
// the write, since WriteLE fills it in place.
TBookmark MarkOf(int32_t Id)
{
    TBookmark b(4, '\0');
    WriteLE<int32_t>(b.data(), Id);
    return b;
}

} // namespace

// Identifiers come from a running counter in the dataset, so they match list positions plus one
// just as long as nothing is moved or inserted.
TEST(MemoryDSRows, IdentifiersCountFromOneAndRestartAfterEmptying)
{
    auto ds = People();
    for (int i = 0; i < 3; ++i)
        AddRow(ds.get(), {i, QStringLiteral("x")});
    EXPECT_EQ(ds->Records(0)->ID(), 1);
    EXPECT_EQ(ds->Records(1)->ID(), 2);
    EXPECT_EQ(ds->Records(2)->ID(), 3);
    ds->EmptyTable();
    EXPECT_EQ(ds->RecordCount(), 0);
    AddRow(ds.get(), {9, QStringLiteral("y")});
    // Without the restart in EmptyTable this row would get 4, the next number after the three that
    // were removed.
    EXPECT_EQ(ds->Records(0)->ID(), 1);

    // Deleting the last row restarts the counter too.
    ds->Delete();
    // The table held one row, so the deletion empties it and the counter falls from 1 to 0.
    EXPECT_EQ(ds->LastID(), 0);
}

// A record has two stores: a byte buffer for fixed-size fields and a list with one entry for each
// blob field. Either may be empty, so code that walks a record must not assume that both exist.
TEST(MemoryDSRows, StructureWithoutBlobsOrWithoutSlots)
{
    auto plain = MakeMemDS({{"ID", ftInteger}});
    TMemoryRecord *r = plain->AddRecord();
    EXPECT_TRUE(r->Values().Blobs.empty());
    auto blobs = MakeMemDS({{"B", ftBlob}, {"M", ftMemo}});
    TMemoryRecord *b = blobs->AddRecord();
    EXPECT_TRUE(b->Data().isEmpty());
    EXPECT_EQ(b->Values().Blobs.size(), 2u);
}

TEST(MemoryDSRows, SettingIndexMovesOneRowAndKeepsTheOthersInOrder)
{
    auto ds = People();
    for (int i = 1; i <= 5; ++i)
        AddRow(ds.get(), {i, QStringLiteral("r%1").arg(i)});
    // Moving the row at position 4 to position 0 shifts the four rows before it down by one. Row 4
    // therefore goes from position 3 to 4, and position 3 now holds row 3.
    ds->Records(4)->SetIndex(0);
    EXPECT_EQ(Column(ds.get(), QStringLiteral("ID")), QStringList({"5", "1", "2", "3", "4"}));
    EXPECT_EQ(ds->Records(3)->Index(), 3);
    // FindRecordID looks up by identifier, which the move leaves alone: the fifth row is still 5
    // although its index is now 0.
    EXPECT_EQ(ds->FindRecordID(5)->Index(), 0);
}

TEST(MemoryDSBlobs, StreamWritesReadsSeeksAndTruncates)
{
    auto ds = People();
    AddRow(ds.get(), {1, QStringLiteral("a")});
    TZpField *note = ds->FieldByName(QStringLiteral("NOTE"));
    ds->Edit();
    {
        std::unique_ptr<TStream> s(ds->CreateBlobStream(note, bmReadWrite));
        // Puts a value into the field first, so that the size of 0 found by the later write stream
        // shows the old content being dropped.
        s->WriteBuffer("abc", 3);
    }
    ds->Post();
    ds->Edit();
    {
        // Write mode starts from nothing.
        std::unique_ptr<TStream> s(ds->CreateBlobStream(note, bmWrite));
        EXPECT_EQ(s->Size(), 0);
        s->WriteBuffer("xy", 2);
        EXPECT_EQ(s->Size(), 2);
    }
    {
        // A write past the end leaves a zero-filled gap.
        std::unique_ptr<TStream> s(ds->CreateBlobStream(note, bmWrite));
        s->Seek(5, soBeginning);
        s->WriteBuffer("123", 3);
        // An assertion rather than an expectation, because the following read and comparison rely
        // on exactly eight bytes: five of gap and three of text.
        ASSERT_EQ(s->Size(), 8);
        char buf[8];
        s->Seek(0, soBeginning);
        EXPECT_EQ(s->Read(buf, 8), 8);
        // The literal is split on purpose: joined, "\0123" would be read as the octal escape \012
        // followed by 3. The length of 8 is explicit because the data begins with zero bytes.
        EXPECT_EQ(QByteArray(buf, 8), QByteArray("\0\0\0\0\0" "123", 8));
    }
    {
        std::unique_ptr<TStream> s(ds->CreateBlobStream(note, bmWrite));
        s->WriteBuffer("0123456789", 10);
        EXPECT_EQ(s->Seek(0, soEnd), 10);
        char buf[4];
        // Reading at the end returns 0 bytes and raises nothing.
        EXPECT_EQ(s->Read(buf, 4), 0);
        s->Seek(3, soBeginning);
        // Truncate drops the whole content whatever the position is: ten bytes with the position
        // at 3 become zero bytes, not three.
        static_cast<TMemoryBlobStream *>(s.get())->Truncate();
        EXPECT_EQ(s->Size(), 0);
        EXPECT_EQ(s->Position(), 3); // the position stays
        // Needed because the position is still 3. Writing there would put a three-byte zero gap in
        // front of the text.
        s->Seek(0, soBeginning);
        s->WriteBuffer("kept", 4);
    }
    ds->Post();
    // Reading while browsing gives the stored value of the row at the cursor.
    std::unique_ptr<TStream> r(ds->CreateBlobStream(note, bmRead));
    EXPECT_EQ(r->ReadBytes(r->Size()), QByteArray("kept"));
    EXPECT_EQ(note->AsString(), QStringLiteral("kept"));
}

// Two separate checks guard a write stream: the dataset's state first, then the field's read-only
// flag. The messages are compared as well as the exception type, since both refusals raise the
// same class.
TEST(MemoryDSBlobs, WritingOutsideEditingOrReadOnlyIsRefused)
{
    auto ds = People();
    AddRow(ds.get(), {1, QStringLiteral("a")});
    TZpField *note = ds->FieldByName(QStringLiteral("NOTE"));
    try {
        std::unique_ptr<TStream> s(ds->CreateBlobStream(note, bmWrite));
        FAIL() << "a write stream opened while browsing";
    } catch (const EZpDatabaseError &e) {
        EXPECT_EQ(e.Message, QStringLiteral("Mem: Dataset not in edit or insert mode"));
    }
    note->SetReadOnly(true);
    // Editing starts before the second attempt, so the state check passes and the refusal can come
    // from the field alone.
    ds->Edit();
    try {
        std::unique_ptr<TStream> s(ds->CreateBlobStream(note, bmWrite));
        FAIL() << "a write stream on a read-only field";
    } catch (const EZpDatabaseError &e) {
        EXPECT_EQ(e.Message, QStringLiteral("Mem: Field 'NOTE' cannot be modified"));
    }
    ds->Cancel();
}

// An exception thrown by a change listener must not leave the blob stream's code. The stream is
// released by a unique_ptr at the end of the block, and an exception escaping a destructor would
// end the program.
TEST(MemoryDSBlobs, FailingChangeNoticeIsReportedNotRaised)
{
    auto ds = People();
    AddRow(ds.get(), {1, QStringLiteral("a")});
    TZpField *note = ds->FieldByName(QStringLiteral("NOTE"));
    int notices = 0;
    note->OnChange = [&](TZpField *) {
        ++notices;
        throw Exception(QStringLiteral("listener failed"));
    };
    ds->Edit();
    EXPECT_NO_THROW({
        std::unique_ptr<TStream> s(ds->CreateBlobStream(note, bmWrite));
        s->WriteBuffer("abc", 3);
    });
    // One notice covers the writing and the closing of the stream together.
    EXPECT_EQ(notices, 1);
    // Detached so that the throwing listener cannot disturb the posting below.
    note->OnChange = nullptr;
    ds->Post();
    // The bytes written are kept even though the listener failed.
    EXPECT_EQ(note->AsString(), QStringLiteral("abc"));
}

TEST(MemoryDSEditing, PostedAppendGetsIdFlagsAndEvent)
{
    auto ds = People();
    int raised = 0;
    // Counts the event raised for newly inserted rows, to tell a posted append from a posted edit.
    ds->AfterPostInsertedRow = [&](TZpDataSet *) { ++raised; };
    AddRow(ds.get(), {1, QStringLiteral("a")});
    EXPECT_EQ(raised, 1);
    const TSysData *s = ds->Records(0)->GetPSysData();
    EXPECT_EQ(ds->Records(0)->ID(), 1);
    // The test sets no flags itself: a row appended to an empty table starts out visible and
    // marked as data.
    EXPECT_EQ(s->Flags, sdfVisible);
    EXPECT_EQ(s->RowType, sdrtData);
    // SysDATA gives the system data of the row at the cursor. It is a pointer, so it is checked
    // before it is read.
    ASSERT_NE(ds->SysDATA(), nullptr);
    EXPECT_EQ(ds->SysDATA()->RowType, sdrtData);
    // Editing an existing row raises no insertion event.
    ds->Edit();
    ds->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("b"));
    ds->Post();
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(Column(ds.get(), QStringLiteral("NAME")), QStringList({"b"}));
}

// A row inserted in the middle takes its level and flags from the row it is inserted before, so
// that it appears in the same place of a tree.
TEST(MemoryDSEditing, InsertCopiesSystemDataOfTheRowAtTheInsertionPoint)
{
    auto ds = People();
    for (int i = 1; i <= 4; ++i)
        AddRow(ds.get(), {i, QStringLiteral("r")});
    // The pointer leads into the record itself, so the assignments below change the stored row
    // without any editing or posting.
    TSysData *third = ds->Records(2)->GetPSysData();
    third->Level = 2;
    third->Flags = sdfVisible | sdfDrawPlusMinus;
    // Record numbers count from one, so 3 is the row at index 2. Insert puts the new row before
    // it, at index 2, and pushes the old one to index 3.
    ds->SetRecNoValue(3);
    ds->Insert();
    ds->FieldByName(QStringLiteral("ID"))->SetAsInteger(99);
    ds->Post();
    EXPECT_EQ(Column(ds.get(), QStringLiteral("ID")), QStringList({"1", "2", "99", "3", "4"}));
    EXPECT_EQ(ds->Records(2)->GetPSysData()->Level, 2);
    EXPECT_EQ(ds->Records(2)->GetPSysData()->Flags, sdfVisible | sdfDrawPlusMinus);
}

// A string field makes no difference between empty text and null. A record number outside 1 to the
// row count leaves the cursor where it was and raises nothing.
TEST(MemoryDSEditing, EmptyTextReadsAsNullAndRecNoOutsideIsIgnored)
{
    auto ds = People();
    AddRow(ds.get(), {1, QString()});
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("NAME"))->IsNull());
    AddRow(ds.get(), {2, QStringLiteral("b")});
    ds->SetRecNoValue(1);
    EXPECT_EQ(ds->RecNo(), 1);
    // With two rows the valid numbers are 1 and 2, so this tries zero, one past the end and a
    // negative number.
    for (int bad : {0, 3, -1}) {
        ds->SetRecNoValue(bad);
        EXPECT_EQ(ds->RecNo(), 1) << bad;
    }
}

TEST(MemoryDSCursor, FilteredWalkSkipsHiddenRowsAndDeleteStepsBack)
{
    auto ds = People();
    for (int i = 1; i <= 5; ++i)
        AddRow(ds.get(), {i, QStringLiteral("r%1").arg(i)});
    // Leaves rows 2 and 4 visible, at indexes 1 and 3. Both the first and the last row are hidden,
    // so First and Last have to search inwards too.
    for (int i = 0; i < 5; ++i)
        ds->Records(i)->GetPSysData()->Flags = (i == 1 || i == 3) ? sdfVisible : 0;
    // The visible flag takes effect on the walk through the filter switch.
    ds->SetFiltered(true);
    ds->First();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
    ds->Next();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), 4);
    // The record number is the position in the full list, hidden rows included: the second visible
    // row is number 4, not 2.
    EXPECT_EQ(ds->RecNo(), 4);
    ds->Next();
    EXPECT_TRUE(ds->Eof());
    // The count ignores the filter as well, so it cannot be used as the number of steps in a
    // filtered walk.
    EXPECT_EQ(ds->RecordCount(), 5);

    // Deleting row 4 lands on row 2; deleting that leaves nothing visible.
    ds->Last();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), 4);
    ds->Delete();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
    ds->Delete();
    // With no visible row left there is no current position, and the dataset reports itself empty
    // although three hidden rows are still stored.
    EXPECT_EQ(ds->RecordPos(), -1);
    EXPECT_TRUE(ds->IsEmpty());
    EXPECT_EQ(ds->RecordCount(), 3);
}

TEST(MemoryDSBookmarks, ValidityFollowsTheLastIdentifier)
{
    auto ds = People();
    // Keeps attached controls from being notified for each of the 300 rows.
    ds->DisableControls();
    for (int i = 1; i <= 300; ++i)
        AddRow(ds.get(), {i, QStringLiteral("r")});
    ds->EnableControls();
    // Validity is judged against the last identifier given out, here 300. That number needs two
    // bytes (0x012C), so a check of the lowest byte alone would not do. Identifier 301, a negative
    // one and an empty bookmark all fail.
    EXPECT_TRUE(ds->BookmarkValid(MarkOf(300)));
    EXPECT_FALSE(ds->BookmarkValid(MarkOf(301)));
    EXPECT_FALSE(ds->BookmarkValid(MarkOf(INT32_MIN)));
    EXPECT_FALSE(ds->BookmarkValid(TBookmark()));
    // An empty bookmark sorts before a real one and equals another empty one. Real ones compare as
    // numbers, so 2 comes before 10. Bookmarks shorter than four bytes are treated as empty, which
    // is why the two-byte one equals the empty one.
    struct
    {
        TBookmark A, B;
        int Expected;
    } cases[] = {{{}, {}, 0}, {{}, MarkOf(1), -1}, {MarkOf(1), {}, 1}, {MarkOf(2), MarkOf(10), -1},
                 {MarkOf(10), MarkOf(2), 1}, {MarkOf(7), MarkOf(7), 0},
                 // Cut bookmarks point at no record and are never read past their end.
                 {TBookmark("\x01", 1), MarkOf(1), -1}, {MarkOf(1), TBookmark("\x01\x00\x00", 3), 1},
                 {TBookmark("\x01\x00", 2), {}, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(ds->CompareBookmarks(c.A, c.B), c.Expected);

    // Bookmarks survive a reordering of the list.
    ds->SetRecNoValue(123);
    const TBookmark b = ds->GetBookmark();
    // Brings the last row to the front, which pushes row 123 from record number 123 to 124.
    ds->Records(299)->SetIndex(0);
    // Moves the cursor away first, so that GotoBookmark has to find the row by its identifier.
    ds->First();
    ds->GotoBookmark(b);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), 123);
    EXPECT_EQ(ds->RecNo(), 124);

    ds->EmptyTable();
    // Emptying resets the last identifier to 0, so the old bookmark of row 300 is now out of
    // range.
    EXPECT_FALSE(ds->BookmarkValid(MarkOf(300)));
}

TEST(MemoryDSSearch, LocateWithAndWithoutPartialKey)
{
    auto ds = People();
    // The count is read before the row is appended, so the three rows get the values 1, 2 and 3.
    for (const char *n : {"Svoboda", "Novák", "Dvořák"})
        AddRow(ds.get(), {ds->RecordCount() + 1, QString::fromUtf8(n)});
    ds->First();
    const QString name = QStringLiteral("NAME");
    // Without loPartialKey the whole value must match, so "Nov" does not find "Novák". A failed
    // search leaves the cursor on its row.
    EXPECT_FALSE(ds->Locate(name, Variant(QStringLiteral("Nov")), {}));
    EXPECT_EQ(ds->FieldByName(name)->AsString(), QStringLiteral("Svoboda"));
    EXPECT_TRUE(ds->Locate(name, Variant(QStringLiteral("Nov")), {loPartialKey}));
    EXPECT_EQ(ds->FieldByName(name)->AsString(), QString::fromUtf8("Novák"));
    EXPECT_TRUE(ds->Locate(name, Variant(QString::fromUtf8("dvořák")), {loCaseInsensitive}));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), 3);
    // Several keys: all must match.
    EXPECT_FALSE(ds->Locate(QStringLiteral("ID;NAME"), VarArrayOf({Variant(1), Variant(QStringLiteral("Novák"))}), {}));
    // The same name failed with ID 1, which belongs to Svoboda. Row 2 is the one where both values
    // agree.
    EXPECT_TRUE(ds->Locate(QStringLiteral("ID;NAME"), VarArrayOf({Variant(2), Variant(QString::fromUtf8("Novák"))}), {}));
    EXPECT_EQ(ds->RecNo(), 2);
    // An unknown field name is an error, not a search without a result.
    EXPECT_THROW(ds->Locate(QStringLiteral("NOPE"), Variant(1), {}), EZpDatabaseError);
}

TEST(MemoryDSEditing, WritesOutsideEditingAndRowsAddedWithValues)
{
    auto ds = People();
    AddRow(ds.get(), {1, QStringLiteral("a")});
    // Four bytes is the raw size of an integer field, so the refusal is due to the dataset's state
    // and not to a wrong length.
    QByteArray four(4, '\0');
    try {
        ds->SetFieldData(ds->FieldByName(QStringLiteral("ID")), four);
        ADD_FAILURE();
    } catch (const EZpDatabaseError &e) {
        EXPECT_EQ(e.Message, QStringLiteral("Mem: Dataset not in edit or insert mode"));
    }
    // Values given with the row go through the dataset's own adding of records.
    ds->First();
    // The cursor is on row "a", so this row goes in before it, while AppendRecord below adds its
    // row at the end.
    ds->InsertRecord({TVarRec(0), TVarRec(QStringLiteral("first"))});
    ds->AppendRecord({TVarRec(2), TVarRec(QStringLiteral("last"))});
    EXPECT_EQ(Column(ds.get(), QStringLiteral("NAME")), QStringList({"first", "a", "last"}));
    // Identifiers follow the order of adding, not of the list: "a" has 1, "first" 2 and "last" 3,
    // so the list reads 2, 1, 3.
    EXPECT_EQ(ds->Records(2)->ID(), 3);
    // The system data behind each buffer of the window.
    ASSERT_NE(ds->SysDATAi(0), nullptr);
    // An index outside the window of buffers gives a null pointer, so callers have to test the
    // result.
    EXPECT_EQ(ds->SysDATAi(-1), nullptr);
    EXPECT_EQ(ds->SysDATAi(99), nullptr);
}

TEST(MemoryDSValues, BufferValueOfARowAndTypedRoundTrips)
{
    auto ds = MakeMemDS({{"I", ftInteger}, {"S", ftString, 10}, {"W", ftWideString, 10}, {"F", ftFloat},
                         {"D", ftDateTime}, {"B", ftBoolean}, {"L", ftLargeint}, {"V", ftVariant}});
    // The values are picked to show losses: 45000.25 has a time part of a quarter of a day, and 1
    // shifted left by 40 does not fit in 32 bits.
    AddRow(ds.get(), {1, QStringLiteral("abc"), QString::fromUtf8("žluť"), 2.5, Variant::FromDateTime(45000.25), true,
                      Variant(int64_t(1) << 40), Variant(QStringLiteral("var"))});
    AddRow(ds.get(), {2, QStringLiteral("last")});
    // An index outside the list, below or above, stands for the current row. That is the row just
    // posted, hence "last" both times.
    EXPECT_EQ(VarToStr(ds->GetBuffFieldValue(QStringLiteral("S"), -1)), QStringLiteral("last"));
    EXPECT_EQ(VarToStr(ds->GetBuffFieldValue(QStringLiteral("S"), 7)), QStringLiteral("last"));
    ds->First();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("W"))->AsString(), QString::fromUtf8("žluť"));
    EXPECT_DOUBLE_EQ(ds->FieldByName(QStringLiteral("F"))->AsFloat(), 2.5);
    EXPECT_DOUBLE_EQ(ds->FieldByName(QStringLiteral("D"))->AsDateTime(), 45000.25);
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("B"))->AsBoolean());
    EXPECT_EQ(ds->FieldByName(QStringLiteral("L"))->AsLargeInt(), int64_t(1) << 40);
    EXPECT_EQ(VarToStr(ds->FieldByName(QStringLiteral("V"))->Value()), QStringLiteral("var"));
    ds->Next();
    // The second row was given two values, so its remaining fields are null.
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("V"))->IsNull());
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("F"))->IsNull());
}

// A writer appends a field's text straight from the record: the same text as AsString for every
// kind of field, set or null, and for a field read while its row is being edited.
TEST(MemoryDSValues, AppendedTextIsTheFieldsAsString)
{
    auto ds = MakeMemDS({{"I", ftInteger}, {"S", ftString, 30}, {"W", ftWideString, 10}, {"F", ftFloat},
                         {"D", ftDateTime}, {"B", ftBoolean}, {"L", ftLargeint}, {"V", ftVariant}});
    // The text holds a separator, quotes and accented letters, which must come through the
    // appending unchanged: any quoting is left to the writer.
    AddRow(ds.get(), {1, QString::fromUtf8("Dvořák; \"host\", Žluťoučký"), QString::fromUtf8("žluť"), 2.5,
                      Variant::FromDateTime(45000.25), true, Variant(int64_t(1) << 40), Variant(QStringLiteral("var"))});
    AddRow(ds.get(), {2, QString()});
    AddRow(ds.get(), {3, QStringLiteral("abcdefghijklmnopqrstuvwxyz")});
    const auto Check = [&](const char *Where) {
        for (int I = 0; I < ds->Fields()->Count(); ++I) {
            TZpField *F = ds->Fields()->Fields(I);
            SCOPED_TRACE(std::string(Where) + " " + F->FieldName().toStdString());
            // Starts with some text, because AppendAsString must add behind what is there. A
            // method that replaced the text would pass with an empty start.
            QString Text = QStringLiteral("x;");
            QString Expected;
            try {
                Expected = F->AsString();
            } catch (const Exception &) { // a null variant has no text: the same refusal
                EXPECT_THROW(F->AppendAsString(Text), Exception);
                continue;
            }
            F->AppendAsString(Text);
            EXPECT_EQ(Text, QStringLiteral("x;") + Expected);
        }
    };
    for (ds->First(); !ds->Eof(); ds->Next())
        Check("row");
    ds->First();
    ds->Edit();
    // The new text is in the edit buffer and not yet in the stored row, so both ways of reading
    // have to look at the buffer.
    ds->FieldByName(QStringLiteral("S"))->SetAsString(QString::fromUtf8("upraveno č"));
    Check("edited");
    ds->Cancel();
}
