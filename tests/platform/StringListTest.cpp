/*
 * Pins down how the string list behaves: delimited text, line splitting, name and value lines,
 * sorting and duplicates, object ownership, change events, and loading and saving in several
 * encodings. Many tests fill a list, act on it and compare the whole content through Items, so a
 * side effect on another line shows too. The CommaText cases come from a table and are also
 * written and read back. TPlainStrings keeps its lines itself, to test what the base class
 * supplies. The file tests set the ANSI code page, which is shared by the whole process, and put
 * it back afterwards.
 */
#include "platform/CodePage.h"
#include "platform/Streams.h"
#include "platform/StringList.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QStringList Items(const TStrings &L)
{
    return L.ToStringList();
}

struct DelimitedCase
{
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits or underscores.
    const char *Name;
    // When set, blanks belong to the items and the comma alone splits: a b stays one item. When
    // not set, blanks and tabs split as well and are dropped around items.
    bool Strict;
    QString Input;
    QStringList Expected;
    // Can differ from Input, since needless quotes and the blanks around items are not written
    // again.
    QString Written;
};

// Expected results are those of the class library's CommaText for the same input.
const DelimitedCase CommaCases[] = {
    {"MixedQuoting", false, R"(a b,"c,d",e""f)", {"a", "b", "c,d", R"(e""f)"}, R"(a,b,"c,d","e""""f")"},
    {"MixedQuotingStrict", true, R"(a b,"c,d",e""f)", {"a b", "c,d", R"(e""f)"}, R"(a b,"c,d","e""""f")"},
    {"Empty", false, "", {}, ""},
    {"BlanksOnly", false, "   ", {}, ""},
    {"OneEmptyItem", false, R"("")", {""}, R"("")"},
    {"TrailingDelimiter", false, "a,", {"a", ""}, "a,"},
    {"TrailingDelimiterAndBlank", false, "a, ", {"a"}, "a"},
    {"LeadingDelimiter", false, ",a", {"", "a"}, ",a"},
    {"EmptyMiddle", false, "a,,b", {"a", "", "b"}, "a,,b"},
    {"BlankMiddle", false, "a, ,b", {"a", "", "b"}, "a,,b"},
    {"BlanksAround", false, "  x  ,  y  ", {"x", "y"}, "x,y"},
    {"TabSplits", false, "a\tb", {"a", "b"}, "a,b"},
    {"QuotedBlank", false, R"("x y")", {"x y"}, R"("x y")"},
    {"QuotedBlankStrict", true, R"("x y")", {"x y"}, "x y"},
    {"TextAfterClosingQuote", false, R"("ab"cd)", {"ab", "cd"}, "ab,cd"},
    {"UnclosedQuote", false, R"("abc)", {"abc"}, "abc"},
    {"StrictKeepsBlanks", true, " a , b ", {" a ", " b "}, " a , b "},
    {"StrictTrailingDelimiter", true, "a,", {"a", ""}, "a,"},
    {"EndsAtNul", false, QString("a,b") + QChar(0) + QString(",c"), {"a", "b"}, "a,b"},
};

class CommaTextTest : public ::testing::TestWithParam<DelimitedCase>
{
};

// An item that does not begin with a quote keeps its quotes as text, so e""f holds two. Written
// back, the item is put in quotes and both are doubled, which makes four in the middle.
TEST_P(CommaTextTest, ReadsAndWritesBack)
{
    const DelimitedCase &C = GetParam();
    TStringList L;
    // Set before the text, because it decides how the text is split.
    L.SetStrictDelimiter(C.Strict);
    // Reading stops at a NUL, so what follows it in the last case is dropped. A comma at the very
    // end adds an empty item; followed by a blank, without strict splitting, it adds none.
    L.SetCommaText(C.Input);
    EXPECT_EQ(Items(L), C.Expected);
    EXPECT_EQ(L.CommaText(), C.Written);
    // What was written reads back as the same items.
    TStringList Back;
    // The reader needs the same setting as the writer: the strict form leaves x y without quotes,
    // and read the other way it would fall into two items.
    Back.SetStrictDelimiter(C.Strict);
    Back.SetCommaText(L.CommaText());
    EXPECT_EQ(Items(Back), C.Expected);
}

// Names each instance after its case, so a failure points to the row and not to a number.
INSTANTIATE_TEST_SUITE_P(StringList, CommaTextTest, ::testing::ValuesIn(CommaCases),
                         [](const auto &Info) { return std::string(Info.param.Name); });

TEST(StringList, DelimitedTextUsesOwnDelimiterAndQuote)
{
    TStringList L;
    L.SetDelimiter(u';');
    L.SetQuoteChar(u'\'');
    // With these settings the comma is plain text. A quote within a quoted item is doubled, so
    // 'it''s' reads as it's.
    L.SetDelimitedText("a;'b;c';'it''s';x,y");
    EXPECT_EQ(Items(L), QStringList({"a", "b;c", "it's", "x,y"}));
    // Quoting follows the delimiter in use: b;c needs it here and x,y does not, the reverse of
    // CommaText below.
    EXPECT_EQ(L.DelimitedText(), "a;'b;c';'it''s';x,y");
    // CommaText ignores the list's own delimiter and quote, and leaves them in place.
    EXPECT_EQ(L.CommaText(), R"(a,b;c,it's,"x,y")");
    EXPECT_EQ(L.Delimiter(), u';');
    EXPECT_EQ(L.QuoteChar(), u'\'');
}

TEST(StringList, TextSplitsAtEveryLineBreakForm)
{
    // A pair counts as one break in the order \r\n alone; \n\r is two breaks with an empty line
    // between them. A break at the end closes the last line and adds none, so a lone \r\n is one
    // empty line, while empty text has no lines.
    const struct
    {
        QString Input;
        QStringList Expected;
    } Cases[] = {
        {"a\r\nb\r\n", {"a", "b"}}, {"a\nb", {"a", "b"}},         {"a\rb\r", {"a", "b"}},
        {"\r\n", {""}},             {"a\r\n\r\nb", {"a", "", "b"}}, {"a\n\rb", {"a", "", "b"}},
        {"", {}},
    };
    for (const auto &C : Cases) {
        TStringList L;
        L.SetText(C.Input);
        EXPECT_EQ(Items(L), C.Expected) << C.Input.toStdString();
    }
    TStringList L;
    L.AddStrings(QStringList{"a", "", "b"});
    // Writing uses \r\n and puts it behind the last line too.
    EXPECT_EQ(L.Text(), "a\r\n\r\nb\r\n");
}

TEST(StringList, ValuesFollowCaseSensitivity)
{
    const struct
    {
        bool CaseSensitive;
        QString Expected;
        int Index;
    } Cases[] = {{false, "1", 0}, {true, "", -1}};
    // Values gives an empty text for a name it does not find, which looks the same as an empty
    // value; IndexOfName tells the two apart with -1.
    for (const auto &C : Cases) {
        TStringList L;
        L.SetCaseSensitive(C.CaseSensitive);
        L.Add("X=1");
        EXPECT_EQ(L.Values("x"), C.Expected);
        EXPECT_EQ(L.IndexOfName("x"), C.Index);
        EXPECT_EQ(L.Values("X"), "1");
    }
}

TEST(StringList, NamesAndValues)
{
    TStringList L;
    // Four shapes of line: a plain pair, a line without a separator, a value that holds the
    // separator itself, and an empty name.
    L.SetText("a=1\r\nplain\r\nb=x=y\r\n=z\r\n");
    EXPECT_EQ(L.Names(0), "a");
    EXPECT_EQ(L.Names(1), "");
    EXPECT_EQ(L.ValueFromIndex(1), "");
    // The first separator splits the line; later ones belong to the value.
    EXPECT_EQ(L.Values("b"), "x=y");
    EXPECT_EQ(L.Values(""), "z");
    // An index of -1 gives an empty value and no error, so the result of a failed IndexOfName can
    // be passed straight in.
    EXPECT_EQ(L.ValueFromIndex(-1), "");

    // Replacing keeps the line's place and object; a new name is appended.
    TObject Marker;
    L.SetObjects(0, &Marker);
    L.SetValues("A", "2");
    // The name is found without regard to case, but the line is rewritten with the name as given,
    // so a becomes A.
    EXPECT_EQ(L.Strings(0), "A=2");
    EXPECT_EQ(L.Objects(0), &Marker);
    L.SetValues("c", "3");
    EXPECT_EQ(L.Strings(L.Count() - 1), "c=3");
    // An empty value deletes the line; deleting a missing name does nothing.
    L.SetValues("b", "");
    EXPECT_EQ(L.IndexOfName("b"), -1);
    L.SetValues("missing", "");
    EXPECT_EQ(Items(L), QStringList({"A=2", "plain", "=z", "c=3"}));

    // The line plain has no name, so its new form has an empty one and the old text is gone.
    L.SetValueFromIndex(1, "v");
    EXPECT_EQ(L.Strings(1), "=v");
}

TEST(StringList, NameValueSeparatorIsConfigurable)
{
    TStringList L;
    // U+00A6 is the broken bar. With it as the separator, an equals sign is ordinary text within
    // the value.
    L.SetNameValueSeparator(QChar(0xA6));
    L.SetValues("Key", "a=b");
    EXPECT_EQ(L.Strings(0), QString("Key") + QChar(0xA6) + "a=b");
    EXPECT_EQ(L.Values("key"), "a=b");
}

TEST(StringList, SortedValuesKeepOrder)
{
    TStringList L;
    L.SetSorted(true);
    L.SetValues("m", "1");
    L.SetValues("a", "1");
    // A sorted list refuses SetStrings, as a later test shows, so the value has to be replaced by
    // another way that keeps the order.
    L.SetValues("m", "22");
    EXPECT_EQ(Items(L), QStringList({"a=1", "m=22"}));
}

TEST(StringList, SortedDuplicates)
{
    const struct
    {
        TDuplicates Dup;
        // In the dupAccept row the new B stands in front of the b that it equals when case is
        // ignored.
        QStringList Expected;
        bool Raises;
    } Cases[] = {
        {dupIgnore, {"a", "b", "c"}, false},
        {dupAccept, {"a", "B", "b", "c"}, false},
        {dupError, {"a", "b", "c"}, true},
    };
    for (const auto &C : Cases) {
        TStringList L;
        L.SetSorted(true);
        // Case is ignored by default, so B counts as a duplicate of b.
        L.SetDuplicates(C.Dup);
        L.Add("c");
        L.Add("b");
        L.Add("a");
        if (C.Raises) {
            try {
                L.Add("B");
                ADD_FAILURE() << "a duplicate was accepted";
            } catch (const EStringListError &E) {
                EXPECT_EQ(E.Message, "String list does not allow duplicates");
            }
        } else {
            // With dupIgnore the index is that of the b already there, with dupAccept that of one
            // of the two equal lines; lower case covers both.
            const int I = L.Add("B");
            EXPECT_EQ(L.Strings(I).toLower(), "b");
        }
        EXPECT_EQ(Items(L), C.Expected) << int(C.Dup);
    }
}

TEST(StringList, SortedFindAndRefusedEdits)
{
    TStringList L;
    L.AddStrings(QStringList{"pear", "Apple", "fig"});
    // Turning sorting on also puts the lines already present in order.
    L.SetSorted(true);
    EXPECT_EQ(Items(L), QStringList({"Apple", "fig", "pear"}));
    int I = -1;
    EXPECT_TRUE(L.Find("APPLE", I));
    EXPECT_EQ(I, 0);
    EXPECT_FALSE(L.Find("grape", I));
    // A failed Find still sets the index, to the place where the text would go: grape belongs at
    // 2, between fig and pear.
    EXPECT_EQ(I, 2);
    EXPECT_EQ(L.IndexOf("PEAR"), 2);
    // Edits that name a position could break the order, so a sorted list raises on them.
    EXPECT_THROW(L.Insert(0, "x"), EStringListError);
    EXPECT_THROW(L.SetStrings(0, "x"), EStringListError);
    EXPECT_THROW(L.Move(0, 1), EStringListError);

    // Switching case sensitivity re-sorts (ordinal: upper case first).
    TStringList M;
    M.AddStrings(QStringList{"b", "a", "B"});
    M.SetSorted(true);
    M.SetDuplicates(dupAccept);
    M.SetCaseSensitive(true);
    EXPECT_EQ(Items(M), QStringList({"B", "a", "b"}));
    EXPECT_EQ(M.IndexOf("A"), -1);
}

TEST(StringList, IndexErrorsNameTheIndex)
{
    TStringList L;
    L.Add("a");
    const struct
    {
        std::function<void()> Call;
        // The number is that of the bad index: Exchange(0, 3) reports 3 and not the valid 0.
        QString Message;
    } Cases[] = {
        {[&] { (void)L.Strings(5); }, "List index out of bounds (5)"},
        {[&] { L.Delete(-1); }, "List index out of bounds (-1)"},
        {[&] { L.Insert(2, "x"); }, "List index out of bounds (2)"},
        {[&] { (void)L.Objects(1); }, "List index out of bounds (1)"},
        {[&] { L.Exchange(0, 3); }, "List index out of bounds (3)"},
    };
    for (const auto &C : Cases) {
        try {
            C.Call();
            ADD_FAILURE() << "no error for " << C.Message.toStdString();
        } catch (const EStringListError &E) {
            EXPECT_EQ(E.Message, C.Message);
        }
    }
    // After all the refused calls the list still holds its one line.
    EXPECT_EQ(Items(L), QStringList({"a"}));
}

// Counts its own destruction, which lets a test see when a list frees an object. The counter is
// held by reference and must outlive the objects.
struct Counted : TObject
{
    explicit Counted(int &Deaths) : FDeaths(Deaths) {}
    ~Counted() override { ++FDeaths; }
    int &FDeaths;
};

TEST(StringList, OwnedObjectsAreFreedWithTheirLines)
{
    int Deaths = 0;
    {
        // Passing true makes the list the owner of its objects; a list built without it leaves
        // them alone, as the second half shows.
        TStringList L(true);
        for (int i = 0; i < 5; ++i)
            L.AddObject(QString::number(i), new Counted(Deaths));
        L.Delete(0);
        EXPECT_EQ(Deaths, 1);
        L.Move(0, 2); // moving frees nothing
        L.Exchange(0, 1);
        EXPECT_EQ(Deaths, 1);
        // Setting an object to null takes it out of the list's care.
        auto *Taken = static_cast<Counted *>(L.Objects(0));
        // Storing null does not free the object that was there. The pointer had to be fetched
        // before, and from here on the test must delete it itself.
        L.SetObjects(0, nullptr);
        L.Delete(0);
        EXPECT_EQ(Deaths, 1);
        delete Taken;
        EXPECT_EQ(Deaths, 2);
        // One object went with Delete and one was deleted by hand, so three are left for Clear: 2
        // + 3 = 5.
        L.Clear();
        EXPECT_EQ(Deaths, 5);
        // Left in the list so that the list's destructor has an object to free, the sixth.
        L.AddObject("x", new Counted(Deaths));
    }
    EXPECT_EQ(Deaths, 6);

    // Lives on the stack, so a list that tried to free it would corrupt memory. Its own destructor
    // raises the counter after the last check.
    Counted Kept(Deaths);
    {
        TStringList L;
        L.AddObject("k", &Kept);
        EXPECT_EQ(L.IndexOfObject(&Kept), 0);
        L.Clear();
    }
    EXPECT_EQ(Deaths, 6);
}

TEST(StringList, ChangeEventsRespectUpdates)
{
    TStringList L;
    int Changing = 0, Changed = 0;
    L.OnChanging = [&](TObject *Sender) {
        EXPECT_EQ(Sender, &L);
        ++Changing;
    };
    L.OnChange = [&](TObject *) { ++Changed; };
    L.Add("a");
    EXPECT_EQ(Changing, 1);
    EXPECT_EQ(Changed, 1);
    // Three edits inside the bracket are folded into one change: OnChange waits for EndUpdate, and
    // both counters go up by one.
    L.BeginUpdate();
    L.Add("b");
    L.Add("c");
    L.Delete(0);
    EXPECT_EQ(Changed, 1);
    L.EndUpdate();
    EXPECT_EQ(Changing, 2);
    EXPECT_EQ(Changed, 2);
    L.SetCommaText("x,y,z");
    // All the lines are replaced by three new ones, yet it counts as a single change.
    EXPECT_EQ(Changed, 3);
}

TEST(StringList, AssignAndAddStrings)
{
    TStringList Src;
    TObject Obj;
    Src.SetDelimiter(u';');
    Src.AddObject("one", &Obj);
    Src.Add("two");
    TStringList Dst;
    Dst.Add("old");
    // Replaces the old lines and takes over the object pointers and the delimiter as well.
    Dst.Assign(&Src);
    EXPECT_EQ(Items(Dst), QStringList({"one", "two"}));
    EXPECT_EQ(Dst.Objects(0), &Obj);
    EXPECT_EQ(Dst.Delimiter(), u';');
    EXPECT_TRUE(Dst.Equals(&Src));

    // A list assigned to itself keeps its lines; added to itself it doubles them.
    Dst.Assign(&Dst);
    // An assignment that cleared the target first would empty its own source here and leave no
    // lines.
    EXPECT_EQ(Dst.Count(), 2);
    // The source grows while it is being read, so adding must stop at the count it had at the
    // start, 2, or it would not end.
    Dst.AddStrings(&Dst);
    EXPECT_EQ(Items(Dst), QStringList({"one", "two", "one", "two"}));

    TPersistent Other;
    // A TPersistent that is no string list offers nothing to copy, and Assign raises.
    EXPECT_THROW(Dst.Assign(&Other), EConvertError);
}

TEST(StringList, SortAndCustomSort)
{
    TStringList L;
    L.AddStrings(QStringList{"b", "A", "cc", "a"});
    L.Sort();
    // A and a are equal while case is ignored, so either may come first; lower case accepts both
    // orders.
    EXPECT_EQ(L.Strings(0).toLower(), "a");
    EXPECT_EQ(L.Strings(2), "b");
    EXPECT_EQ(L.Strings(3), "cc");

    L.CustomSort([](TStringList *List, int I, int J) {
        return int(List->Strings(J).size() - List->Strings(I).size());
    });
    EXPECT_EQ(L.Strings(0), "cc");
}

TEST(StringList, IndexOfIgnoresCaseUnlessAsked)
{
    TStringList L;
    L.AddStrings(QStringList{"Žluť", "abc"});
    // Ignoring case also covers letters outside ASCII, such as ž and Ť.
    EXPECT_EQ(L.IndexOf("žLUŤ"), 0);
    EXPECT_EQ(L.IndexOf("ABC"), 1);
    L.SetCaseSensitive(true);
    EXPECT_EQ(L.IndexOf("ABC"), -1);
    EXPECT_EQ(L.IndexOf("abc"), 1);
}

// A list that keeps its lines elsewhere and overrides only what a descendant must, as the
// lists of controls do: the base class supplies everything else.
class TPlainStrings : public TStrings
{
public:
    // Lines and Objs run in parallel: one index stands for the same row in both, so whatever
    // inserts or removes in one must do so in the other.
    QStringList Lines;
    QList<TObject *> Objs;

    void Clear() override
    {
        Lines.clear();
        Objs.clear();
    }
    void Delete(int Index) override
    {
        Lines.removeAt(Index);
        Objs.removeAt(Index);
    }
    void Insert(int Index, const QString &S) override
    {
        Lines.insert(Index, S);
        // A line without an object still gets its slot. Without it GetObject would read the wrong
        // entry or run past the end.
        Objs.insert(Index, nullptr);
    }

protected:
    QString Get(int Index) const override { return Lines.at(Index); }
    int GetCount() const override { return int(Lines.size()); }
    TObject *GetObject(int Index) const override { return Objs.at(Index); }
    void PutObject(int Index, TObject *AObject) override { Objs[Index] = AObject; }
};

TEST(StringList, BaseClassServesDescendants)
{
    TPlainStrings L;
    TObject A, B;
    // TPlainStrings has no AddObject, so the base class must get the line in through Insert and
    // the pointer in through PutObject.
    L.AddObject("a=1", &A);
    L.AddObject("b=2", &B);
    L.Add("c d");
    EXPECT_EQ(L.CommaText(), R"(a=1,b=2,"c d")");
    // There is no override for replacing a line either, so the base class has to go through Delete
    // and Insert. Insert stores a null object, so the old pointer must be carried over, which the
    // check of Objects(1) confirms.
    L.SetValues("B", "3");
    EXPECT_EQ(L.Lines, QStringList({"a=1", "B=3", "c d"}));
    EXPECT_EQ(L.Objects(1), &B);
    // Objects must travel with their lines in Exchange and Move too: A follows a=1 to index 2 and
    // then back to 0.
    L.Exchange(0, 2);
    EXPECT_EQ(L.Lines, QStringList({"c d", "B=3", "a=1"}));
    EXPECT_EQ(L.Objects(2), &A);
    L.Move(2, 0);
    EXPECT_EQ(L.Lines, QStringList({"a=1", "c d", "B=3"}));
    EXPECT_EQ(L.Objects(0), &A);
    EXPECT_EQ(L.IndexOf("C D"), 1);
    EXPECT_EQ(L.IndexOfObject(&B), 2);
    L.SetText("x\r\ny");
    EXPECT_EQ(L.Lines, QStringList({"x", "y"}));

    TStringList Copy;
    // The source is another descendant of TStrings, so its lines are reached through the common
    // interface.
    Copy.Assign(&L);
    EXPECT_TRUE(Copy.Equals(&L));
}

TEST(StringList, ExchangeAndMove)
{
    TStringList L;
    L.SetCommaText("a,b,c,d");
    L.Exchange(0, 3);
    EXPECT_EQ(L.CommaText(), "d,b,c,a");
    // The target index counts after the line has been taken out: removing d leaves b,c,a, and
    // putting it in at 2 gives b,c,d,a.
    L.Move(0, 2);
    EXPECT_EQ(L.CommaText(), "b,c,d,a");
    L.Move(3, 0);
    EXPECT_EQ(L.CommaText(), "a,b,c,d");
    // 4 is one past the last line. The target must be refused before the line is taken out, or it
    // would be lost.
    EXPECT_THROW(L.Move(0, 4), EStringListError);
    EXPECT_EQ(L.CommaText(), "a,b,c,d");
}

TEST(StringList, StreamsReadFromTheirPosition)
{
    TMemoryStream S;
    const QByteArray Head("skip");
    S.WriteBuffer(Head.constData(), Head.size());
    TStringList L;
    L.SetText(QString::fromUtf8("a\r\nž"));
    // Saving starts behind the four bytes already written, and loading from position 4 must find
    // exactly that text.
    L.SaveToStream(&S, TStringsEncoding::seUTF8);
    S.SetPosition(Head.size());
    TStringList Back;
    Back.LoadFromStream(&S);
    EXPECT_TRUE(Back.Equals(&L));
    // No encoding is passed to LoadFromStream, so UTF-8 must have been recognised from the data.
    EXPECT_EQ(Back.Encoding(), TStringsEncoding::seUTF8);
    EXPECT_EQ(S.Position(), S.Size());
}

class StringListFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        // Must be read before the code page is changed, or TearDown would put back 1250 and later
        // tests would run with it.
        OldCodePage = GetACP();
        SetAnsiCodePage(1250);
    }
    void TearDown() override { SetAnsiCodePage(OldCodePage); }

    // Uses one file name, so a second call replaces the content of the first. The file closes on
    // return, before the caller loads it.
    QString Write(const QByteArray &Bytes)
    {
        const QString Name = Dir.filePath("list.txt");
        QFile F(Name);
        // EXPECT and not ASSERT, because a failed ASSERT returns without a value and so needs a
        // void function.
        EXPECT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Bytes);
        return Name;
    }
    QByteArray Read(const QString &Name)
    {
        QFile F(Name);
        EXPECT_TRUE(F.open(QIODevice::ReadOnly));
        return F.readAll();
    }

    QTemporaryDir Dir;
    // TearDown also runs when SetUp stops at its first check; this initial value then gives it a
    // defined code page to set.
    int OldCodePage = 1250;
};

TEST_F(StringListFileTest, LoadDetectsByteOrderMark)
{
    const struct
    {
        // The same two lines in four encodings: ž is C5 BE in UTF-8, 9E in code page 1250, and
        // 017E in UTF-16, stored low or high byte first. Bytes without a mark are taken as ANSI.
        // The UTF-16 rows give their length because they hold zero bytes.
        QByteArray Bytes;
        TStringsEncoding Encoding;
    } Cases[] = {
        {QByteArray("\xEF\xBB\xBF\xC5\xBE" "a\r\nb"), TStringsEncoding::seUTF8},
        {QByteArray("\x9E" "a\nb\n"), TStringsEncoding::seAnsi},
        {QByteArray("\xFF\xFE\x7E\x01" "a\0\n\0b\0", 10), TStringsEncoding::seUnicode},
        {QByteArray("\xFE\xFF\x01\x7E\0a\0\n\0b", 10), TStringsEncoding::seBigEndianUnicode},
    };
    for (const auto &C : Cases) {
        TStringList L;
        L.LoadFromFile(Write(C.Bytes));
        // The literal is split before the a, since a is also a hex digit and would be taken into
        // the escape.
        EXPECT_EQ(Items(L), QStringList({QString::fromUtf8("\xC5\xBE" "a"), "b"}));
        EXPECT_EQ(L.Encoding(), C.Encoding);
    }
}

TEST_F(StringListFileTest, SaveKeepsEveryCharacter)
{
    const QString Name = Dir.filePath("out.txt");
    TStringList L;
    L.Add(QString::fromUtf8("žluťoučký kůň"));
    L.SaveToFile(Name);
    // A new list for which no encoding was chosen is written in the ANSI code page while its
    // characters fit.
    EXPECT_EQ(Read(Name), ToAnsi(QString::fromUtf8("žluťoučký kůň\r\n")));

    // A character outside the code page switches to UTF-8 with a byte order mark.
    L.Add(QString::fromUtf8("Жук 字"));
    L.SaveToFile(Name);
    EXPECT_TRUE(Read(Name).startsWith("\xEF\xBB\xBF"));
    TStringList Back;
    Back.LoadFromFile(Name);
    EXPECT_TRUE(Back.Equals(&L));

    // A list read from an ANSI file goes the same way once it holds such a character.
    TStringList Ansi;
    Ansi.LoadFromFile(Write("plain\r\n"));
    EXPECT_EQ(Ansi.Encoding(), TStringsEncoding::seAnsi);
    Ansi.SaveToFile(Name);
    EXPECT_EQ(Read(Name), "plain\r\n");
    Ansi.Add(QString::fromUtf8("字"));
    Ansi.SaveToFile(Name);
    // The ANSI encoding noted on loading gives way as soon as a character does not fit, so saving
    // loses no text unless ANSI is asked for by name.
    EXPECT_EQ(Read(Name), QByteArray("\xEF\xBB\xBFplain\r\n") + QString::fromUtf8("字\r\n").toUtf8());

    // Asked for explicitly, ANSI writes what the code page can hold.
    L.SaveToFile(Name, TStringsEncoding::seAnsi);
    // The three Cyrillic letters and the ideograph are not in code page 1250 and become question
    // marks; the blank between them stays.
    EXPECT_TRUE(Read(Name).endsWith("\r\n??? ?\r\n"));
}

TEST_F(StringListFileTest, ALeadingZeroWidthNoBreakSpaceIsTextNotAMark)
{
    // The first line begins with U+FEFF: written with a byte order mark in front of it, it comes
    // back whole in every encoding that can carry it.
    const QString Name = Dir.filePath("feff.txt");
    TStringList L;
    // In UTF-8 the file starts with EF BB BF twice. The first is the mark and is dropped on
    // loading, the second is text and must stay.
    L.Add(QString(QChar(0xFEFF)) + QStringLiteral("a"));
    L.Add(QStringLiteral("b"));
    // Without a mark in front, the character at the start of the text would itself be taken for
    // one and vanish on loading.
    L.SetWriteBOM(true);
    for (const TStringsEncoding E : {TStringsEncoding::seUTF8, TStringsEncoding::seUnicode, TStringsEncoding::seBigEndianUnicode}) {
        SCOPED_TRACE(int(E));
        L.SaveToFile(Name, E);
        TStringList Back;
        Back.LoadFromFile(Name);
        EXPECT_EQ(Items(Back), Items(L));
    }
}

TEST_F(StringListFileTest, FileErrors)
{
    TStringList L;
    L.Add("keep");
    EXPECT_THROW(L.LoadFromFile(Dir.filePath("missing.txt")), EFOpenError);
    // The old lines may be dropped once the file is open and not before, so a failed load leaves
    // the list as it was.
    EXPECT_EQ(Items(L), QStringList({"keep"}));
    EXPECT_THROW(L.SaveToFile(Dir.filePath("no/such/folder/x.txt")), EStreamError);
}

} // namespace
