// The query client against zephro-server over TLS: commands with their ids and transactions,
// rights, result sets in packets, single values, readers, combo filling, the connection box and
// binary parameters.
#include "TamsoTestSupport.h"

#include "package/controls/ZpComboItems.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "program/startup/ShellMessages.h"
#include "program/startup/dm.h"

#include "platform/DateUtils.h"

#include <gtest/gtest.h>

using namespace tamsotest;

namespace {

// Counts the rows over a connection of its own to the database file, so work the program has not
// committed is not included. The text is "?" when the query gives no value.
QString NotesCount()
{
    return QueryValue(Server().DatabasePath(), QStringLiteral("SELECT COUNT(*) FROM t_notes")).value_or("?");
}

// Counts the boxes whose text contains Part; a box that contains it twice still counts as one.
int BoxesWith(const TMsgBoxResponder &B, const QString &Part)
{
    int N = 0;
    for (const auto &Box : B.Boxes)
        N += Box.Text.contains(Part);
    return N;
}

class TamsoCommands : public TTamsoTest
{
};

TEST_F(TamsoCommands, InsertReturnsTheNewIdAndTheRowCount)
{
    int LastID = 0;
    // Parameters come as an array of name and value in turn. The result is the number of rows
    // changed, while the new id comes back through LastID.
    EXPECT_EQ(FastQueryExecWithLastID(QStringLiteral("T_NOTES"), qaCreate, LastID,
                                      {Variant("TEXT"), Variant(QStringLiteral("poznámka"))}),
              1);
    // Fatal, because the read below looks the row up by this id; LastID started at 0, so a
    // positive value must come from the call.
    ASSERT_GT(LastID, 0);
    // Reads the text back through the program's own query path; the "?" default would show that no
    // row was found.
    EXPECT_EQ(GetQueryValueS(QStringLiteral("T_NOTES"), qaViewDetail, {Variant("ID"), Variant(LastID)},
                             QStringLiteral("?"), true, QStringLiteral("TEXT")),
              QStringLiteral("poznámka"));
    EXPECT_TRUE(Boxes.Boxes.empty());
    EXPECT_TRUE(QueryErrors().empty());
    // Every data module got the wire and gave it back; the busy cursor and ticks are balanced.
    EXPECT_EQ(Host.Of(WM_DMCREATE).size(), Host.Of(WM_DMDESTROY).size());
    EXPECT_TRUE(Host.CursorStack.empty());
    EXPECT_TRUE(Host.Ticks.empty());
    EXPECT_TRUE(Host.Faults.isEmpty());
    // The main window is told of an executed command. The test of an incomplete parameter array
    // relies on the same message being absent.
    EXPECT_FALSE(Host.Of(WM_cmdAppAnimEXEC).empty());
}

TEST_F(TamsoCommands, WithoutAutoCommitTheWorkWaitsForCommitOrRollBack)
{
    const QString Before = NotesCount();
    // The false switches the automatic commit off and the true after it allows error boxes. The
    // row count is already 1 although the transaction is still open.
    EXPECT_EQ(FastQueryExec(QStringLiteral("T_NOTES"), qaCreate, {Variant("TEXT"), Variant("zpět")}, QString(),
                            false, true),
              1);
    EXPECT_EQ(NotesCount(), Before); // not committed: another connection does not see it
    RollBack();
    EXPECT_EQ(NotesCount(), Before);

    EXPECT_EQ(FastQueryExec(QStringLiteral("T_NOTES"), qaCreate, {Variant("TEXT"), Variant("potvrdit")}, QString(),
                            false, true),
              1);
    Commit();
    // Exactly one more than at the start: the commit keeps the second insert and does not bring
    // back the one rolled back before it.
    EXPECT_EQ(NotesCount(), QString::number(Before.toInt() + 1));
    EXPECT_TRUE(Boxes.Boxes.empty());
    // The rollback's timing text has a blank before its icon, the commit's none.
    QStringList TickTexts;
    // The texts are compared whole below, so the blank before the icon matters.
    for (const auto &R : Host.Of(WM_DOSTARTTICK))
        TickTexts << R.Text;
    EXPECT_TRUE(TickTexts.contains(QStringLiteral("<-ROLLBACK-> <ico src=\"idx:179\">")));
    EXPECT_TRUE(TickTexts.contains(QStringLiteral("<-COMMIT-><ico src=\"idx:178\">")));
}

TEST_F(TamsoCommands, AQueryWithoutGrantGivesMinus999AndReportsTwo)
{
    // Hlasit decides only whether the user sees a box. The -999 and the report to the main window
    // are the same in both rounds.
    for (const bool Hlasit : {false, true}) {
        SCOPED_TRACE(Hlasit);
        // Both records are emptied so that each round counts only its own reports and boxes.
        Host.Requests.clear();
        Boxes.Boxes.clear();
        EXPECT_EQ(FastQueryExec(QStringLiteral("T_SECRET"), qaCreate, {}, QString(), true, Hlasit), -999);
        const auto Reports = QueryErrors();
        ASSERT_EQ(Reports.size(), 1u);
        EXPECT_EQ(int(Reports[0].WParam), 2);
        EXPECT_TRUE(Reports[0].Text.startsWith(QStringLiteral("smExec ")));
        if (Hlasit) {
            ASSERT_EQ(Boxes.Boxes.size(), 1u);
            EXPECT_TRUE(Boxes.Boxes[0].Text.contains(QStringLiteral("Nemáte dostatečná oprávnění!")));
            // The server's own text is not shown for a rights failure.
            EXPECT_FALSE(Boxes.Boxes[0].Text.contains(QStringLiteral("No rights")));
            EXPECT_EQ(Boxes.Boxes[0].Type, mtError);
        } else {
            EXPECT_TRUE(Boxes.Boxes.empty());
        }
    }
    // The data module is made with new and handed to DMCloseFreeAndNil at the end, which also sets
    // the pointer to null. The other tests follow the same pattern.
    TdmZpFrame *dm = new TdmZpFrame();
    EXPECT_FALSE(FastQueryOpen(dm, QStringLiteral("T_SECRET"), qaView, {}, QString(), cFetchAll, false));
    EXPECT_FALSE(DMCheck(dm)); // the server's error row is no usable row
    DMCloseFreeAndNil(dm);
    EXPECT_EQ(dm, nullptr);
}

TEST_F(TamsoCommands, AnIncompleteParameterArrayIsRefusedBeforeAnythingIsSent)
{
    int LastID = 0;
    // TEXT has a name but no value, so the array is refused on the client. LastID is set to -999
    // as well and does not keep its old 0.
    EXPECT_EQ(FastQueryExecWithLastID(QStringLiteral("T_NOTES"), qaCreate, LastID, {Variant("TEXT")}), -999);
    EXPECT_EQ(LastID, -999);
    EXPECT_TRUE(Host.Of(WM_cmdAppAnimEXEC).empty()); // nothing was executed
    ASSERT_EQ(Boxes.Boxes.size(), 1u);
    EXPECT_TRUE(Boxes.Boxes[0].Text.contains(QStringLiteral("Závažná chyba v SQL příkazu [T_NOTES - Create]!")));

    TdmZpFrame *dm = new TdmZpFrame();
    // Three entries leave B without a value. RunSQL throws here, whereas FastQueryExecWithLastID
    // above turned the same mistake into -999 and a box.
    EXPECT_THROW(RunSQL(QStringLiteral("T_ITEMS"), dm, false, -1, {Variant("A"), Variant(1), Variant("B")}, qaView),
                 ERunSQLPrepare);
    try {
        // The third argument is true this time and appears in the message as
        // AttemptAfterFirstError. The message also carries the class name of the inner exception.
        RunSQL(QStringLiteral("T_ITEMS"), dm, true, -1, {Variant("A")}, qaView);
    } catch (const ERunSQLPrepare &E) {
        EXPECT_TRUE(E.Message.startsWith(
            QStringLiteral("RunSQL - Query: \"T_ITEMS\", AttemptAfterFirstError: True - failed with exception "
                           "ETamsoParams: ")))
            << E.Message.toStdString();
    }
    // Preparing failed before the result set was opened, so it must still be inactive.
    EXPECT_FALSE(dm->smResultSet->Active());
    DMCloseFreeAndNil(dm);
}

TEST_F(TamsoCommands, WithoutAConnectionTheBoxComesOncePerRun)
{
    // Only the host double loses its pointer; the fixture's own wire stays as it is.
    Host.Wire = nullptr; // the main window has no wire to give
    EXPECT_EQ(FastQueryExec(QStringLiteral("T_NOTES"), qaCreate, {Variant("TEXT"), Variant("x")}), -999);
    ASSERT_EQ(Boxes.Boxes.size(), 1u);
    EXPECT_TRUE(Boxes.Boxes[0].Text.startsWith(QStringLiteral("Došlo k chybě připojení k aplikačnímu serveru!<br>")));
    TdmZpFrame *dm = new TdmZpFrame();
    // Taken after the first failed command, so the comparison below concerns the opening of the
    // query alone.
    const std::size_t TicksBefore = Host.Of(WM_DOSTARTTICK).size();
    EXPECT_FALSE(FastQueryOpen(dm, QStringLiteral("T_ITEMS"), qaView, {}));
    // No busy cursor and no timing line without a connection.
    EXPECT_EQ(Host.Of(WM_DOSTARTTICK).size(), TicksBefore);
    DMCloseFreeAndNil(dm);
    EXPECT_FALSE(ExecuteQuery(QStringLiteral("T_NOTES"), qaCreate, nullptr));
    Commit();
    // Opening a query, executing one and committing all failed to find a connection since the
    // first box, yet none of them added another.
    EXPECT_EQ(Boxes.Boxes.size(), 1u);
    EXPECT_EQ(MsgErrorChybaPripojeni(), 2);
    EXPECT_TRUE(Host.CursorStack.empty());
    EXPECT_TRUE(Host.Ticks.empty());
}

TEST_F(TamsoCommands, ABlobParameterTravelsByteForByte)
{
    QByteArray All;
    // Every byte value occurs once, including zero and quotation marks, which a text conversion or
    // a statement built from text could damage.
    for (int I = 0; I < 256; ++I)
        All += char(I);
    // The bytes travel inside a text through the ANSI code page. The check below makes sure that
    // this loses nothing on the running system before the server is involved.
    const QString Text = FromAnsi(All);
    ASSERT_EQ(ToAnsi(Text), All) << "the ANSI code page does not round-trip every byte";
    int LastID = 0;
    // The parameter is named +DATA, while the column read back below is plain DATA.
    ASSERT_EQ(FastQueryExecWithLastID(QStringLiteral("T_BLOB"), qaCreate, LastID, {Variant("+DATA"), Variant(Text)}), 1);
    // The server stored the bytes themselves.
    EXPECT_EQ(QueryValue(Db(), QStringLiteral("SELECT hex(DATA) FROM t_blobs WHERE ID = %1").arg(LastID)),
              QString::fromLatin1(All.toHex().toUpper()));
    // The way back is tested too: the blob returns as the same 256 bytes, and the "?" default
    // would reveal a failed read.
    EXPECT_EQ(GetQueryValueB(QStringLiteral("T_BLOB"), qaViewDetail, {Variant("ID"), Variant(LastID)}, QByteArray("?"),
                             true),
              All);
    EXPECT_TRUE(Boxes.Boxes.empty());
}

// ---------------------------------------------------------------------------------------------

class TamsoResultSets : public TTamsoTest
{
};

TEST_F(TamsoResultSets, PacketsAskForTheRowCount)
{
    TdmZpFrame *dm = new TdmZpFrame();
    // The 100 is the packet size. The client then adds QUERY_ROWS to the request, through which it
    // learns the full number of rows.
    ASSERT_TRUE(FastQueryOpen(dm, QStringLiteral("T_ITEMS"), qaView, {}, QString(), 100, true));
    TRudeIOServerMethodDataSet *RS = dm->smResultSet;
    ASSERT_NE(RS->FindParam(QStringLiteral("QUERY_ROWS")), nullptr);
    EXPECT_EQ(RS->FindParam(QStringLiteral("QUERY_ROWS"))->AsInteger(), ItemRows);
    EXPECT_TRUE(RS->Options().Contains(soPackets));
    EXPECT_TRUE(RS->Options().Contains(soFetchBlobs));
    // RecordCount tells the rows loaded so far, not the total: 100 after the first packet and
    // ItemRows once FetchAll has brought the rest.
    EXPECT_EQ(RS->RecordCount(), 100);
    RS->FetchAll();
    EXPECT_EQ(RS->RecordCount(), ItemRows);
    RS->Last();
    // The ids of the test table run from 1 without gaps, so the id of the last row equals the
    // number of rows.
    EXPECT_EQ(GetIntField(dm, QStringLiteral("ID"), 0), ItemRows);

    // Both 0 and -1 fetch everything at once. The data module is used again, so the QUERY_ROWS
    // parameter and the packet option of the previous opening must be gone.
    for (const int FetchRows : {0, -1}) {
        ASSERT_TRUE(FastQueryOpen(dm, QStringLiteral("T_ITEMS"), qaView, {}, QString(), FetchRows, true));
        EXPECT_EQ(RS->FindParam(QStringLiteral("QUERY_ROWS")), nullptr);
        EXPECT_FALSE(RS->Options().Contains(soPackets));
        EXPECT_EQ(RS->RecordCount(), ItemRows);
    }
    // After opening, the result set stands on its first row.
    EXPECT_EQ(GetStrField(dm, QStringLiteral("NAME"), QString()), QStringLiteral("položka 1"));
    DMCloseFreeAndNil(dm);
    EXPECT_TRUE(Boxes.Boxes.empty());
    EXPECT_TRUE(Host.CursorStack.empty());
}

TEST_F(TamsoResultSets, DetailWithoutRowsIsFalse)
{
    TdmZpFrame *dm = new TdmZpFrame();
    EXPECT_FALSE(FastQueryViewDetail(dm, QStringLiteral("T_EMPTY"), {}));
    EXPECT_FALSE(DMCheck(dm));
    // No note has a negative id, so the query itself works but finds nothing. That is false
    // without an error box.
    EXPECT_TRUE(FastQueryViewDetail(dm, QStringLiteral("T_NOTES"), {Variant("ID"), Variant(-5)}) == false);
    DMCloseFreeAndNil(dm);
    EXPECT_TRUE(Boxes.Boxes.empty());
    // The caller's default stands in for a value when the query has no rows.
    EXPECT_EQ(GetQueryValueS(QStringLiteral("T_EMPTY"), qaViewDetail, {}, QStringLiteral("nic"), true),
              QStringLiteral("nic"));
}

TEST_F(TamsoResultSets, SingleValuesAndReaders)
{
    // An empty field name reads the first column.
    EXPECT_EQ(GetQueryValueS(QStringLiteral("T_ITEMS"), qaView, {}, QString(), true), QStringLiteral("1"));
    // The default is -1 and the expected value 1, so a fallback to the default would not pass
    // unnoticed.
    EXPECT_EQ(GetQueryValue(QStringLiteral("T_ITEMS"), qaView, {}, -1, true, QStringLiteral("ID")), 1);
    EXPECT_EQ(GetQueryValueF(QStringLiteral("T_ITEMS"), qaView, {}, -1, true), 1.0);
    // A missing field or a text that is no number gives the default.
    EXPECT_EQ(GetQueryValue(QStringLiteral("T_ITEMS"), qaView, {}, -7, true, QStringLiteral("NENI")), -7);
    EXPECT_EQ(GetQueryValue(QStringLiteral("T_ITEMS"), qaView, {}, -7, true, QStringLiteral("NAME")), -7);

    TdmZpFrame *dm = new TdmZpFrame();
    // Opening succeeds because the server did answer; it is DMCheck that rejects the row by its
    // content.
    ASSERT_TRUE(FastQueryOpen(dm, QStringLiteral("T_SQLERR"), qaView, {}));
    // A row whose first field reads "SQL error" is no usable row, whatever QUERY_RESULT says.
    EXPECT_FALSE(DMCheck(dm));
    // The readers do not take values from such a row: they give the caller's default, and
    // GetVarField, which has none, gives a null variant.
    EXPECT_EQ(GetIntField(dm, QStringLiteral("N"), 7), 7);
    EXPECT_EQ(GetStrField(dm, QStringLiteral("E"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_TRUE(GetVarField(dm, QStringLiteral("N")).IsNull());
    // The same data module is opened again with another query, and the rejected row of the first
    // has no effect on it.
    ASSERT_TRUE(FastQueryOpen(dm, QStringLiteral("T_ITEMS"), qaView, {}));
    // The name of the first item is no date, so the default text comes back unchanged.
    EXPECT_EQ(GetStrDateField(dm, QStringLiteral("NAME"), QStringLiteral("není datum")), QStringLiteral("není datum"));
    EXPECT_EQ(GetVarField(dm, QStringLiteral("ID")).AsInteger(), 1);
    DMCloseFreeAndNil(dm);
    EXPECT_TRUE(Boxes.Boxes.empty());
}

// A result set that reports no records while standing on one: an inconsistent answer.
class TInconsistentResultSet : public TRudeIOServerMethodDataSet
{
public:
    using TRudeIOServerMethodDataSet::TRudeIOServerMethodDataSet;
    // Counts the openings, which shows whether the client repeated the query.
    int Opens = 0;

protected:
    // Claims no rows although the real opening below has loaded some; this contradiction is what
    // the client has to notice.
    int GetRecordCount() override { return 0; }
    // Counts first and then opens for real, so an opening that throws is counted too.
    void InternalOpen() override
    {
        ++Opens;
        TRudeIOServerMethodDataSet::InternalOpen();
    }
};

TEST_F(TamsoResultSets, AnInconsistentAnswerIsRepeatedOnceThenReported)
{
    TdmZpFrame *dm = new TdmZpFrame();
    auto *Double = new TInconsistentResultSet(dm);
    // The module's own result set is deleted before its place is taken, since the pointer is the
    // only way to reach it here. The double then needs the wire given by hand.
    delete dm->smResultSet;
    dm->smResultSet = Double;
    Double->SetClientWire(Wire.get());

    EXPECT_FALSE(FastQueryOpen(dm, QStringLiteral("T_ITEMS"), qaView, {}, QStringLiteral("Můj text")));
    // One opening and one repetition; after the second contradictory answer the client gives up.
    EXPECT_EQ(Double->Opens, 2);
    ASSERT_EQ(Boxes.Boxes.size(), 1u);
    // The caller's own text opens the box and the description of the error follows after a blank
    // line.
    EXPECT_TRUE(Boxes.Boxes[0].Text.startsWith(QStringLiteral("Můj text<br><br>")));
    EXPECT_TRUE(Boxes.Boxes[0].Text.contains(QStringLiteral("Popis chyby: Opakovaná chyba při čtení z databáze!")));

    // Without error boxes the first answer counts.
    Double->Opens = 0;
    // The last argument switches the error boxes off. The same contradictory answer is then
    // accepted after a single opening.
    EXPECT_TRUE(FastQueryOpen(dm, QStringLiteral("T_ITEMS"), qaView, {}, QString(), cFetchAll, false));
    EXPECT_EQ(Double->Opens, 1);
    EXPECT_EQ(Boxes.Boxes.size(), 1u);
    // The wire belongs to the fixture and outlives the data module, so the double is taken off it
    // while it still exists.
    Wire->RemoveDataSet(Double);
    DMCloseFreeAndNil(dm);
}

// ---------------------------------------------------------------------------------------------

// The items of a combo box as the query client fills them.
class TComboItemsDouble : public IZpComboItems
{
public:
    struct TItem
    {
        QString Text;
        Variant ID;
        std::int32_t Tag = 0, Color = 0, Indent = 0;
        bool Disabled = false;
        QString Hint;
        int Calls = 0; // per-item setter calls
    };
    std::vector<TItem> Items;
    // Index of the selected item, or -1 for none.
    int Selected = -1;

    // The selection goes with the items, so an old index cannot point into a list filled later.
    void Clear() override { Items.clear(), Selected = -1; }
    int Count() const override { return int(Items.size()); }
    // The checked access throws for an index outside the list; -1 becomes a huge unsigned number
    // and is caught the same way.
    QString ItemText(int Index) const override { return Items.at(std::size_t(Index)).Text; }
    int AddID(const QString &Text, const Variant &ID) override
    {
        Items.push_back(Item(Text, ID));
        return int(Items.size()) - 1;
    }
    // Builds an item with all other fields at their defaults. AddID uses it, and so does a test
    // that puts items in place before filling.
    static TItem Item(const QString &Text, const Variant &ID)
    {
        TItem I;
        I.Text = Text;
        I.ID = ID;
        return I;
    }
    Variant ItemID(int Index) const override { return Items.at(std::size_t(Index)).ID; }
    int GetItemIndexPrg() const override { return Selected; }
    void SetItemIndexPrg(int Index) override { Selected = Index; }
    // Without a selection the id is an empty text, not a null variant.
    Variant GetComboID() const override { return Selected >= 0 ? ItemID(Selected) : Variant(QString()); }
    void SetItemTag(int I, std::int32_t V) override { At(I).Tag = V; }
    void SetItemDisabled(int I, bool V) override { At(I).Disabled = V; }
    void SetItemColor(int I, std::int32_t V) override { At(I).Color = V; }
    void SetItemIndent(int I, std::int32_t V) override { At(I).Indent = V; }
    void SetItemHint(int I, const QString &V) override { At(I).Hint = V; }

private:
    // Every per-item setter goes through here, so Calls is complete and a value of 0 proves that
    // no setter touched the item.
    TItem &At(int I)
    {
        TItem &Item = Items.at(std::size_t(I));
        ++Item.Calls;
        return Item;
    }
};

class TamsoCombo : public TTamsoTest
{
};

TEST_F(TamsoCombo, IdsAsTextsStatusDisablesAndColumnsApplied)
{
    TComboItemsDouble Combo;
    // INDENT is a known field that the query does not return, and NEZNAMY is a name the client
    // does not know. Neither may make the filling fail.
    const QStringList Fields{"STATUS", "TAG", "HINT", "INDENT", "NEZNAMY"};
    ASSERT_TRUE(FillItemsZpCombo(&Combo, QStringLiteral("T_COMBO"), qaView, {}, Fields, false));
    ASSERT_EQ(Combo.Count(), 4);
    EXPECT_EQ(Combo.Items[0].Text, QStringLiteral("Alfa"));
    // The ids arrive as texts even when they look like numbers, so code that compares them has to
    // compare texts.
    EXPECT_EQ(Combo.Items[0].ID.VarType(), varUString);
    EXPECT_EQ(Combo.Items[0].ID.AsString(), QStringLiteral("1"));
    EXPECT_FALSE(Combo.Items[0].Disabled);
    EXPECT_TRUE(Combo.Items[1].Disabled);  // STATUS 1
    EXPECT_TRUE(Combo.Items[3].Disabled);  // STATUS null
    EXPECT_EQ(Combo.Items[2].Tag, 30);
    EXPECT_EQ(Combo.Items[2].Hint, QStringLiteral("třetí"));
    // An item starts with indent 0, so -999 shows that the setter was called with the value for a
    // missing column.
    EXPECT_EQ(Combo.Items[2].Indent, -999); // no such column
    EXPECT_EQ(Combo.Selected, -1);          // without PreserveSelection nothing is selected

    // Two columns only: the fields are not looked at.
    ASSERT_TRUE(FillItemsZpCombo(&Combo, QStringLiteral("T_PAIRS"), qaView, {}, Fields, false));
    // The combo already held four items; four again means that filling replaces them and does not
    // append.
    ASSERT_EQ(Combo.Count(), 4);
    for (const auto &Item : Combo.Items)
        EXPECT_EQ(Item.Calls, 0);
    EXPECT_TRUE(Boxes.Boxes.empty());
}

TEST_F(TamsoCombo, APreservedTextBeatsAnId)
{
    TComboItemsDouble Combo;
    // The selected item has the text of one row and the id of another, so the result shows which
    // of the two is looked up first.
    Combo.Items = {TComboItemsDouble::Item(QStringLiteral("Beta"), Variant(QStringLiteral("3")))};
    Combo.Selected = 0;
    ASSERT_TRUE(FillItemsZpCombo(&Combo, QStringLiteral("T_PAIRS"), qaView, {}, {}, true));
    EXPECT_EQ(Combo.Selected, 3); // the later of the two "Beta" rows, not the row with id 3

    Combo.Selected = 2; // "Gama", id "3"
    // No row has this text any more, so the search falls back to the id "3", which belongs to the
    // row at index 2.
    Combo.Items[2].Text = QStringLiteral("Zmizelý");
    ASSERT_TRUE(FillItemsZpCombo(&Combo, QStringLiteral("T_PAIRS"), qaView, {}, {}, true));
    EXPECT_EQ(Combo.Selected, 2); // found again by its id

    // A failed query leaves the combo empty (and shows its error).
    EXPECT_FALSE(FillItemsZpCombo(&Combo, QStringLiteral("T_SECRET"), qaView, {}, {}, true));
    // The combo had items and a selection before the call, so a failed query must have cleared
    // both.
    EXPECT_EQ(Combo.Count(), 0);
    EXPECT_EQ(Combo.Selected, -1);
    EXPECT_EQ(BoxesWith(Boxes, QStringLiteral("Nemáte dostatečná oprávnění!")), 1);
}

// ---------------------------------------------------------------------------------------------

class TamsoUserData : public TTamsoTest
{
};

TEST_F(TamsoUserData, TheNameIsAskedForOncePerHour)
{
    TDateTime Clock = EncodeDateTime(2026, 3, 2, 8, 0, 0, 0);
    // The clock is captured by reference: adding to it moves the time the program sees, without
    // any waiting.
    TNowOverride Now([&] { return Clock; });
    // Counts the queries for the user data by the timing messages that carry the query's name.
    auto Queries = [&] {
        int N = 0;
        for (const auto &R : Host.Of(WM_DOSTARTTICK))
            N += R.Text.contains(QStringLiteral("Global_GetUserData"));
        return N;
    };
    EXPECT_EQ(GetUserName(false), QStringLiteral("Jan Novák"));
    EXPECT_EQ(Queries(), 1);
    // A TDateTime counts in days, so minutes are divided by 24 * 60. After 59 minutes the stored
    // name is still used, even though the argument differs from the first call.
    Clock += 59.0 / (24 * 60);
    EXPECT_EQ(GetUserName(true), QStringLiteral("Jan Novák"));
    EXPECT_EQ(Queries(), 1);
    // Together with the 59 minutes before, this passes the hour, and the next call asks the server
    // again.
    Clock += 2.0 / (24 * 60); // 61 minutes after the first
    EXPECT_EQ(GetUserName(false), QStringLiteral("Jan Novák"));
    EXPECT_EQ(Queries(), 2);

    std::int32_t Id = 0;
    QString Login, Name;
    GetUserData(Id, Login, Name, false);
    EXPECT_EQ(Login, Server().Options().Login);
    // The expected id is the person linked to the user, or the user's own id when there is none.
    // QueryValue gives text, so the number is compared as text.
    EXPECT_EQ(QString::number(Id), QueryValue(Db(), QStringLiteral("SELECT COALESCE(person_id, id) FROM users")));
    EXPECT_TRUE(QueryErrors().empty());

    // Whose identity is in use: the name in the box.
    EXPECT_EQ(Msg_Victim(), 1);
    ASSERT_EQ(Boxes.Boxes.size(), 1u);
    EXPECT_EQ(Boxes.Boxes[0].Text, QStringLiteral("<b>Pracujete s odcizenou identitou.</b><br>Jan Novák<br>"));
    EXPECT_EQ(Boxes.Boxes[0].Type, mtInformation);
}

TEST_F(TamsoUserData, WithoutAConnectionNothingIsKnown)
{
    Host.Wire = nullptr;
    std::int32_t Id = 0;
    // Filled beforehand to show that a failed call clears the caller's variables and does not
    // leave old names in them.
    QString Login = QStringLiteral("x"), Name = QStringLiteral("y");
    GetUserData(Id, Login, Name, true);
    EXPECT_EQ(Id, -999);
    EXPECT_TRUE(Login.isEmpty());
    EXPECT_TRUE(Name.isEmpty());
    // The stored id is empty as well, so a failed attempt leaves no identity behind for later
    // calls.
    EXPECT_TRUE(UserDataID.isEmpty());
    EXPECT_TRUE(Boxes.Boxes.empty()); // no error boxes for the user data
}

} // namespace
