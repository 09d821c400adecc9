/*
 * Tests the search box from typed text to chosen record: folding and scoring of keys, the pause
 * before a search, the order of the rows, the drop panel, and choosing or clearing. Most tests
 * fill a dataset from Records, build a box with MakeBox and call SearchFor, which runs the search
 * at once instead of waiting for the pause. Changes logs the ids reported by OnChangeItem, so
 * tests can check both what was fired and what was not. Records that match equally well are listed
 * in dataset order, so the order of the array is part of the expected results. The last test
 * repeats searches against a server's table and compares them with the in-memory rows.
 */
#include "ListsTestSupport.h"

#include "fixtures/RemoteQuery.h"
#include "fixtures/SqliteTestDb.h"
#include "fixtures/ZephroServerWire.h"
#include "package/dataset/MemoryDSTestUtil.h"
#include "package/lists/ZpSearchBox.h"
#include "package/controls/ZpSpinEdit.h"
#include "platform/Threads.h"

namespace {

using namespace ListsTest;
using ControlsTest::TypeText;

// The strings are UTF-8 bytes and go through fromUtf8 wherever they are read. Search holds the
// text already folded, lower case and without accents, as the typed keys will be.
struct TRec
{
    const char *ID, *Text, *Text2, *Hint, *Search, *Status;
    int Icon;
};

// The same records serve the in-memory dataset and the server's table.
const TRec Records[] = {
    {"1", "Jan Novák", "", "", "jan novak", "9", 5},
    {"2", "Novák Jan", "Katedra informatiky", "", "novak jan", "9", 5},
    {"3", "Jana Nováková", "", "", "jana novakova", "9", -1},
    {"4", "Jan", "", "", "jan", "9", -1},
    {"5", "Dvořák Jan", "", "Nápověda <b>tučně</b>", "dvorak jan", "1", 3},
    {"6", "Praha 12", "", "", "praha 12", "9", -1},
    {"7", "Praha 123", "", "", "praha 123", "9", -1},
    {"8", "Praha 5123", "", "", "praha 5123", "9", -1},
    {"9", "Praha 1234", "", "", "praha 1234", "9", -1},
    {"10", "Praha", "", "", "praha", "9", -1},
    {"11", "Praha", "", "", "praha", "9", -1},
    {"12", "A&B <x>", "", "", "a&b <x>", "9", -1},
};

// Values are matched to fields by position, so a new field has to be added in the same place in
// both AddRow calls. The students come after the fixed records and share one word, which gives a
// search as many hits as a test asks for.
std::unique_ptr<TMemoryDS> RecordsDS(int Students = 0)
{
    auto DS = MakeMemDS({{"id", ftString, 10}, {"text", ftString, 40}, {"text2", ftString, 40}, {"hint", ftString, 60},
        {"searchtext", ftString, 40}, {"status", ftString, 2}, {"iconindex", ftInteger}});
    for (const TRec &R : Records)
        AddRow(DS.get(), {QString::fromUtf8(R.ID), QString::fromUtf8(R.Text), QString::fromUtf8(R.Text2),
                             QString::fromUtf8(R.Hint), QString::fromUtf8(R.Search), QString::fromUtf8(R.Status), R.Icon});
    for (int i = 0; i < Students; ++i)
        AddRow(DS.get(), {QStringLiteral("s%1").arg(i), QStringLiteral("Student %1").arg(i), QString(), QString(),
                             QStringLiteral("student %1").arg(i), QStringLiteral("9"), -1});
    return DS;
}

// Walks RowCount, not ShownCount, so rows beyond the visible eight are included.
QStringList IDs(const TCustomZpSearchBox *B)
{
    QStringList Out;
    for (int i = 0; i < B->RowCount(); ++i)
        Out << B->Row(i)->ID();
    return Out;
}

class ZpSearchBoxTest : public TListTest
{
protected:
    TZpSearchBox *MakeBox(TZpDataSet *DS)
    {
        auto *B = new TZpSearchBox(Form.get());
        B->SetParent(Form.get());
        B->SetBounds(10, 10, 240, 24);
        B->SetDataSet(DS);
        // A null item is logged as "nil", so clearing a selection takes its place in the log
        // between the choices.
        B->OnChangeItem = [this](TObject *, TSearchItem *Item) {
            Changes << (Item ? Item->ID() : QStringLiteral("nil"));
        };
        return B;
    }
    // Types the text into the box and lets the search run.
    void SearchFor(TCustomZpSearchBox *B, const QString &Text)
    {
        // Emptying the box first makes the typed text the whole text. If a record was selected,
        // this also clears it and logs a "nil".
        B->SetText(QString());
        TypeText(B, Text);
        B->Search();
    }
    QStringList Changes;
};

TEST(SearchBoxText, FoldingKeysAndScores)
{
    struct
    {
        // Outer blanks go, letters become lower case and lose their accents, and what has no plain
        // form turns into a question mark. A double blank inside stays, and it later yields an
        // empty key between two words.
        const char *Typed, *Folded;
    } Folds[] = {
        {"  Žluťoučký KŮŇ ", "zlutoucky kun"},
        {"Crème Brûlée", "creme brulee"},
        {"ǹ ß Ø", "n ? ?"},
        {"ab  cd", "ab  cd"},
    };
    for (const auto &C : Folds)
        EXPECT_EQ(SearchBoxFoldText(QString::fromUtf8(C.Typed)), QString::fromUtf8(C.Folded)) << C.Typed;

    struct
    {
        // Zero is no match. A key of letters scores 1 at the start and 2 further on. A key of
        // digits scores 1 wherever it stands, but not when another digit touches it: "x12" matches
        // 12, "5123" does not. "-1" is treated as text, and an empty key gives 2 for any value.
        const char *Key, *Value;
        int Score;
    } Scores[] = {
        {"12", "a 12 b", 1}, {"12", "12", 1}, {"12", "x12", 1}, {"12", "123", 0}, {"12", "5123", 0},
        {"12", "1234", 0}, {"12", "a 123 12", 0}, // only the first occurrence counts
        {"ab", "abc", 1}, {"ab", "xab", 2}, {"ab", "x", 0}, {"", "anything", 2}, {"-1", "a-1", 2},
    };
    for (const auto &C : Scores)
        EXPECT_EQ(SearchBoxKeyScore(QString::fromUtf8(C.Key), QString::fromUtf8(C.Value)), C.Score)
            << C.Key << " in " << C.Value;
    EXPECT_EQ(SearchBoxEscape(QStringLiteral("a<b>&c")), QStringLiteral("a&lt;b&gt;&amp;c"));
}

TEST_F(ZpSearchBoxTest, OneSearchAPauseAfterTheLastTypedChange)
{
    // The clock is replaced before the box exists, so the pause after typing runs on it.
    TManualClock Clock;
    TClockGuard Guard(Clock);
    auto DS = RecordsDS();
    auto *B = MakeBox(DS.get());
    QStringList Keys;
    // The three keys are joined with bars, so unused ones show up as empty places.
    B->OnSearch = [&](TObject *, const QString &A, const QString &K2, const QString &K3) {
        Keys << A + QLatin1Char('|') + K2 + QLatin1Char('|') + K3;
    };
    TypeText(B, QStringLiteral("ja"));
    // One millisecond short of the pause. Typing "n" starts it again, so after 498 ms in total
    // nothing has run, and one more completes 250 since the last change.
    Clock.Advance(249);
    TypeText(B, QStringLiteral("n"));
    Clock.Advance(249);
    EXPECT_TRUE(Keys.isEmpty()) << "each typed change restarts the pause";
    Clock.Advance(1);
    EXPECT_EQ(Keys, QStringList{QStringLiteral("jan||")});
    // The pause fires once: further time without typing brings no second search.
    Clock.Advance(1000);
    EXPECT_EQ(Keys.size(), 1);
    EXPECT_TRUE(B->DroppedDown());
    // Text set by the program starts no search.
    B->SetText(QStringLiteral("Praha"));
    Clock.Advance(1000);
    EXPECT_EQ(Keys.size(), 1);
}

TEST_F(ZpSearchBoxTest, ThreeTiersInDatasetOrderEachRecordOnce)
{
    auto DS = RecordsDS();
    auto *B = MakeBox(DS.get());
    struct
    {
        const char *Typed;
        const char *Keys;
        // For "jan", record 4 equals the key, 1 and 3 start with it, and 2 and 5 contain it. Two
        // keys must both be found, in either order, so "novak jan" also lists 1 and 3. "12" leaves
        // 6 alone, as the other numbers have digits beside it. A fourth word is dropped, and
        // blanks alone list nothing although an empty key matches.
        QStringList Rows;
    } Cases[] = {
        // equal, then at the start of the text, then anywhere
        {"jan", "jan||", {"4", "1", "3", "2", "5"}},
        {"Novák Jan", "novak|jan|", {"2", "1", "3"}},
        // the empty middle key matches every record
        {"jan  novak", "jan||novak", {"1", "2", "3"}},
        {"12", "12||", {"6"}},
        {"praha", "praha||", {"10", "11", "6", "7", "8", "9"}},
        {"x y z w", "x|y|z", {}},
        {"   ", "||", {}},
    };
    // One box serves all the cases, so each search also has to replace the rows of the one before.
    for (const auto &C : Cases) {
        SearchFor(B, QString::fromUtf8(C.Typed));
        EXPECT_EQ(B->SearchKeyA() + QLatin1Char('|') + B->SearchKeyB() + QLatin1Char('|') + B->SearchKeyC(),
            QString::fromUtf8(C.Keys))
            << C.Typed;
        EXPECT_EQ(IDs(B), C.Rows) << C.Typed;
    }
    // The rows are now records 4, 1, 3, 2, 5: row 4 is the one with status 1, row 1 has an icon,
    // and row 3 has a second line and is therefore 36 high instead of 22.
    SearchFor(B, QStringLiteral("jan"));
    EXPECT_EQ(B->ItemIndex(), 0);
    EXPECT_TRUE(B->Row(4)->Disable()) << "status other than 9";
    EXPECT_EQ(B->Row(1)->IconIndex(), 5);
    EXPECT_EQ(B->Row(3)->ItemHeight(), 36);
    EXPECT_EQ(B->Row(0)->ItemHeight(), 22);
}

TEST_F(ZpSearchBoxTest, EightRowsShownWithFooterAndDisabledRowsRefused)
{
    // Twelve students are four more than the panel shows, which brings up the footer.
    auto DS = RecordsDS(12);
    auto *B = MakeBox(DS.get());
    SearchFor(B, QStringLiteral("student"));
    ASSERT_EQ(B->RowCount(), 12);
    EXPECT_EQ(B->ShownCount(), 8);
    EXPECT_EQ(B->FooterText(), QStringLiteral("... a další"));
    // Eight single-line rows of 22 and a footer of 16 make 192.
    EXPECT_EQ(B->SearchDropDownHeight(), 8 * 22 + 16);
    // The search highlights row 0, so seven presses reach the last shown row and the other five
    // change nothing.
    for (int i = 0; i < 12; ++i)
        PressKey(B, Qt::Key_Down);
    EXPECT_EQ(B->ItemIndex(), 7) << "no further than the last shown row";
    SearchFor(B, QStringLiteral("nikdo"));
    EXPECT_EQ(B->RowCount(), 0);
    EXPECT_EQ(B->FooterText(), QStringLiteral("Filtru neodpovídá žádný výsledek"));
    // With no rows the panel stays open, since it has the message to show.
    EXPECT_TRUE(B->DroppedDown());

    // Row 4 is disabled: grey italics, skipped by the keys, never hot, refused by the mouse.
    SearchFor(B, QStringLiteral("jan"));
    EXPECT_EQ(B->RowMarkup(4), QStringLiteral("<font color=#808080><i>Dvořák Jan</i></font>"));
    EXPECT_EQ(B->RowMarkup(3), QStringLiteral("<b>Novák Jan</b><br>Katedra informatiky"));
    // Five rows are listed and the last is disabled, so six presses end on row 3.
    for (int i = 0; i < 6; ++i)
        PressKey(B, Qt::Key_Down);
    EXPECT_EQ(B->ItemIndex(), 3);
    PressKey(B, Qt::Key_Up);
    EXPECT_EQ(B->ItemIndex(), 2);
    TZpSearchDropPanel *P = B->Panel();
    ASSERT_NE(P, nullptr);
    // Rows 0 to 2 take 66 and the two-line row 3 takes 36, so row 4 starts at 102 and its middle
    // is at 113. The middle of row 1 is 22 + 11 = 33.
    const QPoint Disabled(40, 3 * 22 + 36 + 11), Second(40, 22 + 11);
    Hover(P, Second);
    EXPECT_EQ(B->HotIndex(), 1);
    Hover(P, Disabled);
    EXPECT_EQ(B->HotIndex(), -1);
    Click(P, Disabled);
    EXPECT_TRUE(B->SelectedItemID().isEmpty());
    // A refused click neither chooses nor closes; the click on an enabled row below does both.
    EXPECT_TRUE(B->DroppedDown());
    Click(P, Second);
    EXPECT_EQ(B->SelectedItemID(), QStringLiteral("1"));
    EXPECT_EQ(B->Text(), QStringLiteral("Jan Novák"));
    EXPECT_FALSE(B->DroppedDown());
    EXPECT_EQ(Changes, QStringList{QStringLiteral("1")});

    // Enter on a disabled highlighted row chooses nothing.
    Changes.clear();
    SearchFor(B, QStringLiteral("dvorak"));
    ASSERT_EQ(B->ItemIndex(), 0);
    // The single "nil" comes from SearchFor emptying the box while record 1 was selected; Enter
    // adds no entry.
    PressKey(B, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_TRUE(B->SelectedItemID().isEmpty());
    EXPECT_EQ(Changes, QStringList{QStringLiteral("nil")});

    // Markup characters of the data stay text.
    SearchFor(B, QStringLiteral("a&b"));
    EXPECT_EQ(B->RowMarkup(0), QStringLiteral("A&amp;B &lt;x&gt;"));
}

TEST_F(ZpSearchBoxTest, ChosenDuplicateKeepsItsRecordAndTheButtonClearsOnce)
{
    auto DS = RecordsDS();
    auto *B = MakeBox(DS.get());
    SearchFor(B, QStringLiteral("praha"));
    // Both records named Praha equal the key, so 10 comes first and one press moves to 11.
    PressKey(B, Qt::Key_Down);
    ASSERT_EQ(B->Row(B->ItemIndex())->ID(), QStringLiteral("11"));
    PressKey(B, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(B->SelectedItemID(), QStringLiteral("11")) << "not the earlier record with the same text";
    EXPECT_EQ(B->Text(), QStringLiteral("Praha"));
    EXPECT_EQ(Changes, QStringList{QStringLiteral("11")});

    // Esc after typing brings the selection back.
    TypeText(B, QStringLiteral(" 12"));
    B->Search();
    PressKey(B, Qt::Key_Escape, Qt::NoModifier, QString(QChar(0x1B)));
    EXPECT_EQ(B->SelectedItemID(), QStringLiteral("11"));
    EXPECT_EQ(B->Text(), QStringLiteral("Praha"));

    TTimerZpImBtn *Clear = B->Button1();
    ASSERT_EQ(Clear->ImageIndex(), 559);
    const QPoint Middle(Clear->Width() / 2, Clear->Height() / 2);
    Click(Clear, Middle);
    Click(Clear, Middle);
    // The second click finds nothing left to clear and logs nothing. Typing and Esc before it left
    // no entry either.
    EXPECT_EQ(Changes, QStringList({QStringLiteral("11"), QStringLiteral("nil")}));
    EXPECT_TRUE(B->Text().isEmpty());

    // The program's selection by id or text fires nothing and lists the record alone.
    Changes.clear();
    B->SetSelectedItemID(QStringLiteral("3"));
    EXPECT_EQ(B->Text(), QStringLiteral("Jana Nováková"));
    EXPECT_EQ(IDs(B), QStringList{QStringLiteral("3")});
    B->SetText(QStringLiteral("Praha"));
    EXPECT_EQ(B->SelectedItemID(), QStringLiteral("10")) << "a text selects the first record that has it";
    // No record has this id, so selection and text end up empty. Over the three calls the log
    // holds one "nil" and no id.
    B->SetSelectedItemID(QStringLiteral("404"));
    EXPECT_TRUE(B->SelectedItemID().isEmpty());
    EXPECT_TRUE(B->Text().isEmpty());
    EXPECT_EQ(Changes, QStringList{QStringLiteral("nil")});
}

// Loads the same records into a server's table and expects equal ids and markup from a box on the
// remote dataset.
TEST_F(ZpSearchBoxTest, ServerResultSetGivesTheSameRows)
{
    TZephroServerFixture::TOptions O;
    O.FileStore = false;
    // Login is copied into the function, which is itself stored in O.
    O.Setup = [Login = O.Login](const QString &Db) {
        QString Sql = QStringLiteral(
            "BEGIN;"
            "CREATE TABLE t_search(ID TEXT, TEXT TEXT, TEXT2 TEXT, HINT TEXT, SEARCHTEXT TEXT, STATUS TEXT, "
            "ICONINDEX INTEGER);");
        // Row ids count from 1 in array order and the query sorts by them; without that, equal
        // matches could come in another order than in memory.
        int Order = 0;
        for (const TRec &R : Records) {
            // Quotes a value for SQL and doubles each quote inside it, so an apostrophe in the
            // data does not end the literal.
            auto Q = [](const char *S) { return QStringLiteral("'") + QString::fromUtf8(S).replace(QLatin1Char('\''), QStringLiteral("''")) + QStringLiteral("'"); };
            // The six texts are filled in together by one call, then the icon takes the last
            // place, so the data must not contain a percent sign followed by a number.
            Sql += QStringLiteral("INSERT INTO t_search(rowid, ID, TEXT, TEXT2, HINT, SEARCHTEXT, STATUS, ICONINDEX) "
                                  "VALUES (%1, %2, %3, %4, %5, %6, %7, %8);")
                       .arg(++Order)
                       .arg(Q(R.ID), Q(R.Text), Q(R.Text2), Q(R.Hint), Q(R.Search), Q(R.Status))
                       .arg(R.Icon);
        }
        // Registers the query and grants it to the login in use. Name and number 64 must agree
        // with those given to AddNamedQueryControls below. Column names are upper case here and
        // lower case in memory, and the box has to find both.
        Sql += QStringLiteral(
            "INSERT INTO named_queries(name, action, sql) VALUES ('T_SEARCH', 64, "
            "'SELECT ID, TEXT, TEXT2, HINT, SEARCHTEXT, STATUS, ICONINDEX FROM t_search ORDER BY rowid');"
            "INSERT INTO query_grants(query_name, user_id) SELECT 'T_SEARCH', id FROM users WHERE login = '%1';"
            "COMMIT;")
                   .arg(Login);
        return ExecSql(Db, Sql);
    };
    TZephroServerFixture Server(O);
    // These two checks end the test on failure, because the lines below use the connection.
    ASSERT_TRUE(Server.Ok()) << Server.Error().toStdString();
    auto Wire = ZephroServerWire(Server);
    ASSERT_TRUE(Wire) << Server.Log().toStdString();
    TRemoteQuery Remote(Wire.get());
    // The parameters name the query, so they are added before the dataset is opened.
    AddNamedQueryControls(Remote.DS.Params(), QStringLiteral("T_SEARCH"), 64, true);
    Remote.DS.Open();
    auto Memory = RecordsDS();

    auto *Local = MakeBox(Memory.get());
    auto *Far = MakeBox(&Remote.DS);
    for (const char *Typed : {"jan", "novak jan", "12", "praha", "a&b"}) {
        SearchFor(Local, QString::fromUtf8(Typed));
        SearchFor(Far, QString::fromUtf8(Typed));
        EXPECT_EQ(IDs(Far), IDs(Local)) << Typed;
        // Markup covers the second line, the grey of a disabled row and the escaped characters,
        // which equal ids alone would not prove.
        for (int i = 0; i < Far->RowCount(); ++i)
            EXPECT_EQ(Far->RowMarkup(i), Local->RowMarkup(i)) << Typed;
    }
    // Selecting by id needs no matching search first: the last one typed was "a&b", which does not
    // list record 7.
    Far->SetSelectedItemID(QStringLiteral("7"));
    EXPECT_EQ(Far->Text(), QStringLiteral("Praha 123"));
}

} // namespace
