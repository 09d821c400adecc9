// The in-memory dataset: loading through client filter programs, copying and saving.
#include "ArrayDataSet.h"
#include "MemoryDSTestUtil.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// ID, NAME, QTY, PRICE, WHEN, COST.
std::unique_ptr<TMemoryDS> Source()
{
    // The rows are chosen so that the conditions below can tell them apart: QTY rises by 5, row 3
    // lacks a name and a price, and row 4 lacks a date. Column order matters too, because
    // LoadIdsThroughFields lists the same columns in reverse.
    auto ds = MakeMemDS({{"ID", ftInteger}, {"NAME", ftString, 20}, {"QTY", ftInteger}, {"PRICE", ftFloat},
                         {"WHEN", ftDateTime}, {"COST", ftCurrency}},
                        QStringLiteral("Src"));
    // 1 March 2024 is 45352.
    AddRow(ds.get(), {1, QString::fromUtf8("Čech"), 5, 1.5, Variant::FromDateTime(45352.5), 2.0});     // 1 Mar 12:00
    // The fraction is the time of day: 8.0 / 24 is 08:00, which is exactly the lower bound of the
    // time range tested below.
    AddRow(ds.get(), {2, QStringLiteral("Novak"), 10, 2.0, Variant::FromDateTime(45353 + 8.0 / 24), 3.0}); // 2 Mar 08:00
    // 45415 is 63 days after 1 March: 31 lead to 1 April, 30 more to 1 May and 2 more to 3 May.
    AddRow(ds.get(), {3, QString(), 15, Null(), Variant::FromDateTime(45415 + 8.5 / 24), 4.0});        // 3 May 08:30
    // The lower-case, accented name separates plain, case-blind and accent-blind matching from one
    // another when compared with "Novak".
    AddRow(ds.get(), {4, QStringLiteral("nováková"), 20, 10.0, Null(), 5.0});
    return ds;
}

// Loads into a new dataset that has no fields of its own, and returns the surviving IDs as text in
// row order. The program must be set before the load, which is when it is evaluated.
QStringList LoadIds(TMemoryDS *Src, const TFilterProg &P, TLoadMode Mode = lmFilterCopy)
{
    TMemoryDS dest;
    dest.SetFilterString(P.Bytes);
    dest.LoadFromDataSet(Src, Mode);
    return Column(&dest, QStringLiteral("ID"));
}

// The same load into a dataset whose columns are in another order: the program is then
// evaluated through the source's fields, row by row, instead of on its stored rows.
QStringList LoadIdsThroughFields(TMemoryDS *Src, const TFilterProg &P)
{
    // The reversed columns force the path through the fields. The load is an appending one because
    // appending works with the destination's own fields, and each of these must therefore exist in
    // the source.
    auto dest = MakeMemDS({{"COST", ftCurrency}, {"WHEN", ftDateTime}, {"PRICE", ftFloat}, {"QTY", ftInteger},
                           {"NAME", ftString, 20}, {"ID", ftInteger}});
    dest->SetFilterString(P.Bytes);
    dest->LoadFromDataSet(Src, lmFilterAppend);
    return Column(dest.get(), QStringLiteral("ID"));
}

} // namespace

// Each program runs twice, on stored rows and through fields, and both paths must choose the same
// rows. Conditions push a result, and Or and And combine the two on top, so programs are written
// in postfix order.
TEST(MemoryDSFilter, ProgramsSelectRows)
{
    auto src = Source();
    // Days are whole numbers, so a millisecond is 1 / 86400000. Ranges end one millisecond before
    // the next unit: 1 March runs from 45352 to 45353 - ms.
    const double march1 = 45352, ms = 1.0 / 86400000;
    struct
    {
        const char *What;
        // Judged by the labels and expected rows, the comparison codes are 1 equal, 2 not equal, 3
        // greater, 4 at least, 5 less, 6 at most, 7 begins, 8 contains and 12 does not end with.
        // For text, a last argument of 1 ignores case and 3 ignores accents as well.
        TFilterProg Program;
        // An empty program keeps all rows, and so does a condition on a field the source lacks. A
        // missing value fails negated conditions too: row 3 has no name and is left out of "does
        // not end with", and row 4 has no date and is left out of "date range not equal".
        QStringList Ids;
    } cases[] = {
        {"empty program", TFilterProg(), {"1", "2", "3", "4"}},
        {"unknown field", TFilterProg().Int(QStringLiteral("NOPE"), 1, 1), {"1", "2", "3", "4"}},
        {"A or B", TFilterProg().Int(QStringLiteral("QTY"), 5, 1).Int(QStringLiteral("QTY"), 20, 1).Or(), {"1", "4"}},
        {"A and B and C",
         TFilterProg().Int(QStringLiteral("QTY"), 10, 4).Int(QStringLiteral("QTY"), 20, 5).And().Float(QStringLiteral("PRICE"), 1.0, 3).And(),
         {"2"}},
        {"not equal on null is false", TFilterProg().Float(QStringLiteral("PRICE"), 1.5, 2), {"2", "4"}},
        {"text empty", TFilterProg().Text(QStringLiteral("NAME"), QString(), 1), {"3"}},
        {"text not empty", TFilterProg().Text(QStringLiteral("NAME"), QString(), 2), {"1", "2", "4"}},
        {"begins, case", TFilterProg().Text(QStringLiteral("NAME"), QStringLiteral("nov"), 7), {"4"}},
        {"begins, no case", TFilterProg().Text(QStringLiteral("NAME"), QStringLiteral("nov"), 7, 1), {"2", "4"}},
        {"contains, folded", TFilterProg().Text(QStringLiteral("NAME"), QStringLiteral("vakova"), 8, 3), {"4"}},
        {"does not end with", TFilterProg().Text(QStringLiteral("NAME"), QStringLiteral("ech"), 12), {"2", "4"}},
        {"date range not equal",
         TFilterProg().Range(QStringLiteral("WHEN"), march1, march1 + 1 - ms, 2),
         {"2", "3"}},
        {"time of day only",
         TFilterProg().Range(QStringLiteral("WHEN"), 8.0 / 24, 9.0 / 24 - ms, 1, 1),
         {"2", "3"}},
        {"time of day from its exact start",
         TFilterProg().Range(QStringLiteral("WHEN"), 8.5 / 24, 8.5 / 24 + 60000 * ms - ms, 1, 1),
         {"3"}},
        {"integer against a float field", TFilterProg().Int(QStringLiteral("PRICE"), 2, 1), {"2"}},
        {"currency", TFilterProg().Cond(QStringLiteral("COST"), 7, QByteArray::fromHex("3075000000000000"), 6), {"1", "2"}},
    };
    // Example for "A and B and C": QTY at least 10 leaves rows 2, 3 and 4, QTY below 20 drops row
    // 4, and the null price of row 3 fails the last condition, so only row 2 remains.
    for (const auto &c : cases) {
        EXPECT_EQ(LoadIds(src.get(), c.Program), c.Ids) << c.What;
        EXPECT_EQ(LoadIdsThroughFields(src.get(), c.Program), c.Ids) << c.What << " (through fields)";
    }
    // Hidden rows of a filtered source are not walked.
    src->Records(0)->GetPSysData()->Flags = 0;
    // Row 1 has just lost its sdfVisible flag, but the flag counts only while the source is
    // filtered, so this switch is what hides it.
    src->SetFiltered(true);
    EXPECT_EQ(LoadIds(src.get(), TFilterProg()), QStringList({"2", "3", "4"}));
    EXPECT_EQ(LoadIdsThroughFields(src.get(), TFilterProg()), QStringList({"2", "3", "4"}));
    // The load below expects four rows again, so the source must stop hiding row 1 first.
    src->SetFiltered(false);
    // Unfiltered modes ignore the program.
    EXPECT_EQ(LoadIds(src.get(), TFilterProg().Int(QStringLiteral("QTY"), 5, 1), lmCopy).size(), 4);
}

// A faulty program must raise the right message and leave both datasets usable: the destination
// back in its idle state, the source open with its controls enabled.
TEST(MemoryDSFilter, BadProgramsRaise)
{
    auto src = Source();
    struct
    {
        const char *What;
        QByteArray Program;
        // Type checking is one-sided. An integer operand on a float field is accepted in the test
        // above, whereas a float operand on an integer field is a mismatch.
        QString Message;
    } cases[] = {
        {"text on an integer field", TFilterProg().Text(QStringLiteral("QTY"), QStringLiteral("5"), 1).Bytes,
         QStringLiteral("FieldType mismatch!")},
        {"float on an integer field", TFilterProg().Float(QStringLiteral("QTY"), 5, 1).Bytes,
         QStringLiteral("FieldType mismatch!")},
        {"truncated", TFilterProg().Int(QStringLiteral("QTY"), 5, 1).Bytes.left(9), QStringLiteral("Malformed filter program!")},
        {"operator without operands", QByteArray("\xff&", 2), QStringLiteral("Malformed filter program!")},
        {"short operand", TFilterProg().Cond(QStringLiteral("QTY"), 3, QByteArray(4, '\0'), 1).Bytes,
         QStringLiteral("Malformed filter program!")},
    };
    for (const auto &c : cases) {
        // A new destination per case, so the state checked after the failure cannot come from an
        // earlier one.
        TMemoryDS dest;
        dest.SetFilterString(c.Program);
        try {
            dest.LoadFromDataSet(src.get(), lmFilterCopy);
            // Reached only when the load did not raise; without it a program that is wrongly
            // accepted would pass unnoticed.
            ADD_FAILURE() << c.What;
        } catch (const EMemoryDS &e) {
            EXPECT_EQ(e.Message, c.Message) << c.What;
        }
        // The state must be reset on the way out of the exception, not only after a load that
        // succeeds.
        EXPECT_EQ(dest.SaveLoadState(), slsNone);
    }
    // Seventeen results left on the stack are more than it holds.
    TFilterProg deep;
    // No And or Or follows, so nothing takes results off the stack and all seventeen pile up.
    for (int i = 0; i < 17; ++i)
        deep.Int(QStringLiteral("QTY"), 5, 1);
    TMemoryDS dest;
    dest.SetFilterString(deep.Bytes);
    EXPECT_THROW(dest.LoadFromDataSet(src.get(), lmFilterCopy), EMemoryDS);
    // The load walks the source, so a failure halfway must neither close it nor leave its controls
    // disabled.
    EXPECT_TRUE(src->Active());
    EXPECT_FALSE(src->ControlsDisabled());
}

// The steps share one destination, and the row counts and the number of loads add up from step to
// step.
TEST(MemoryDSLoad, LimitModesAndReadOnlyTags)
{
    auto src = MakeMemDS({{"ID", ftInteger}, {"NAME", ftString, 10}}, QStringLiteral("Src"));
    src->DisableControls();
    for (int i = 1; i <= 100; ++i)
        AddRow(src.get(), {i, QStringLiteral("n%1").arg(i)});
    src->EnableControls();

    TMemoryDS dest;
    int loads = 0;
    // Counts completed loads. Five are expected at the end, one for each load from src up to the
    // last lmCopy.
    dest.AfterDataLoadFromDataSet = [&](TZpDataSet *) { ++loads; };
    dest.SetFilterString(TFilterProg().Int(QStringLiteral("ID"), 50, 4).Bytes);
    // A limited load starts at the source's current row, so the source is positioned before each
    // one.
    src->First();
    // The result is the number of rows read, not kept: ten are read here and none stored, as IDs 1
    // to 10 are below 50.
    EXPECT_EQ(dest.LoadFromDataSet(src.get(), 10, lmFilterCopy), 10);
    EXPECT_EQ(dest.RecordCount(), 0); // the first ten rows all fail the program
    // Starting at row 60, the limit of ten covers IDs 60 to 69, which all pass the program.
    src->SetRecNoValue(60);
    EXPECT_EQ(dest.LoadFromDataSet(src.get(), 10, lmFilterCopy), 10);
    EXPECT_EQ(Column(&dest, QStringLiteral("ID")).join(QLatin1Char(',')), QStringLiteral("60,61,62,63,64,65,66,67,68,69"));
    // Without a limit all 100 rows are read, although the source stood further down. IDs 50 to 100
    // pass, which makes 51 rows, and the ten from the previous load are replaced.
    EXPECT_EQ(dest.LoadFromDataSet(src.get(), lmFilterCopy), 100);
    EXPECT_EQ(dest.RecordCount(), 51);
    // A read-only field must still be filled by a load, and be read-only again afterwards.
    dest.FieldByName(QStringLiteral("NAME"))->SetReadOnly(true);
    EXPECT_EQ(dest.LoadFromDataSet(src.get(), lmAppend), 100);
    // Appending keeps the 51 rows and ignores the program, so all 100 are added.
    EXPECT_EQ(dest.RecordCount(), 151);
    // The load leaves Tag at 1 on the field that was read-only and at 0 on the other, so code that
    // keeps its own value in Tag cannot rely on it surviving a load.
    EXPECT_EQ(dest.FieldByName(QStringLiteral("NAME"))->Tag(), 1);
    EXPECT_EQ(dest.FieldByName(QStringLiteral("ID"))->Tag(), 0);
    EXPECT_TRUE(dest.FieldByName(QStringLiteral("NAME"))->ReadOnly());
    EXPECT_FALSE(dest.FieldByName(QStringLiteral("ID"))->ReadOnly());
    // lmCopy replaces the contents where lmAppend adds to them, so the count falls from 151 to
    // 100.
    EXPECT_EQ(dest.LoadFromDataSet(src.get(), lmCopy), 100);
    EXPECT_EQ(dest.RecordCount(), 100);
    EXPECT_EQ(loads, 5);
    // A dataset given itself as the source reads nothing and returns 0.
    EXPECT_EQ(dest.LoadFromDataSet(&dest, lmCopy), 0);

    // Controls disabled: refused before anything changes.
    dest.DisableControls();
    // The controls in question are the destination's. They are enabled again below, because the
    // calls have to be balanced.
    try {
        dest.LoadFromDataSet(src.get(), lmCopy);
        ADD_FAILURE();
    } catch (const EMemoryDS &e) {
        EXPECT_EQ(e.Message, QStringLiteral("DataSet controls disabled!"));
    }
    dest.EnableControls();
}

// Uses a source that is not a memory dataset, and covers who opens and closes it, fields that are
// missing there, and saving back.
TEST(MemoryDSLoad, FromAnotherKindOfDatasetAndBack)
{
    TArrayDataSet arr({{"ID", ftInteger}, {"NAME", ftString, 20}});
    arr.Tracing = false;
    arr.Fill(5);
    TMemoryDS mem;
    // A limit of 0 means no limit: all five rows are read. This overload opens the closed source
    // for the load and restores its state afterwards.
    EXPECT_EQ(mem.LoadFromDataSet(&arr, 0, lmCopy), 5);
    EXPECT_FALSE(arr.Active()); // closed again, as it was
    EXPECT_EQ(mem.LoadFromDataSet(&arr, lmCopy), 5);
    EXPECT_TRUE(arr.Active()); // this form opens it first
    EXPECT_EQ(Column(&mem, QStringLiteral("NAME")), QStringList({"R1", "R2", "R3", "R4", "R5"}));

    // An own field the source lacks.
    auto other = MakeMemDS({{"ID", ftInteger}, {"EXTRA", ftInteger}});
    // ID is found in the source, but appending needs a counterpart for each field of the
    // destination, and EXTRA has none.
    try {
        other->LoadFromDataSet(&arr, lmAppend);
        ADD_FAILURE();
    } catch (const EMemoryDS &e) {
        EXPECT_EQ(e.Message, QStringLiteral("Field EXTRA not found in source dataSet"));
    }

    // Saving writes only the rows shown while filtered.
    for (int i = 0; i < 5; ++i)
        mem.Records(i)->GetPSysData()->Flags = i % 2 ? 0 : sdfVisible;
    // Rows 0, 2 and 4 were flagged visible, that is IDs 1, 3 and 5. The flags take effect only
    // once the dataset is filtered.
    mem.SetFiltered(true);
    TArrayDataSet back({{"ID", ftInteger}, {"NAME", ftString, 20}});
    back.Tracing = false;
    // The 0 again sets no limit, and the result counts the rows written, so the two hidden ones
    // are not in it.
    EXPECT_EQ(mem.SaveToDataSet(&back, 0), 3);
    EXPECT_EQ(back.Ids(), std::vector<int>({1, 3, 5}));
    EXPECT_EQ(mem.SaveLoadState(), slsNone);

    // AssignRecord refuses a destination that is not editing.
    EXPECT_THROW(AssignRecord(&mem, &back, true), EZpDatabaseError);
}

// The ftLongWord column is left out of the copied structure without an error, so a copy may have
// fewer columns than its source.
TEST(MemoryDSLoad, CopiedStructureKeepsStoredTypesOnly)
{
    auto src = MakeMemDS({{"ID", ftInteger}, {"BIG", ftLongWord}, {"NOTE", ftMemo}, {"W", ftWideString, 8}},
                         QStringLiteral("Src"));
    TMemoryDS dest;
    dest.CopyStructure(src.get(), true);
    QStringList names;
    for (int i = 0; i < dest.FieldDefs()->Count(); ++i)
        names << dest.FieldDefs()->Items(i)->Name();
    EXPECT_EQ(names, QStringList({"ID", "NOTE", "W"}));
    // The fields exist before the dataset is opened, so the call has created them along with the
    // definitions.
    EXPECT_EQ(dest.FieldCount(), 3);
    dest.Open();
    // The refusal must not close the dataset as a side effect, which the next line checks.
    EXPECT_THROW(dest.CopyStructure(src.get(), true), EZpDatabaseError); // must be closed
    EXPECT_TRUE(dest.Active());
}

// A source of another kind is read through its fields; text is compared as the source's 8-bit
// bytes where that gives the same answer, and as text otherwise.
TEST(MemoryDSFilter, ProgramsOnAnotherKindOfDataset)
{
    // NAME is 20 characters wide, and row 5 below fills it completely, so a reader that loses the
    // last characters would fail the "890" case.
    TArrayDataSet arr({{"ID", ftInteger}, {"NAME", ftString, 20}});
    arr.Tracing = false;
    arr.AddRow(1, QString::fromUtf8("Dvořák"));
    arr.AddRow(2, QStringLiteral("Novak"));
    arr.AddRow(3, QString()); // present but empty
    arr.AddRow(4, QString::fromUtf8("nováková"));
    arr.AddRow(5, QStringLiteral("12345678901234567890")); // the field's full width
    struct
    {
        const char *What;
        // Code 9 is "ends with" and 11 "does not contain". An operand the 8-bit code page cannot
        // express must not be turned into some other character: nothing contains it, so the
        // negated condition holds for all five rows.
        TFilterProg Program;
        // Row 3 is empty but present, so it passes "does not contain" here, unlike the missing
        // name in the memory source above, which fails negated conditions.
        QStringList Ids;
    } cases[] = {
        {"contains, case", TFilterProg().Text(QStringLiteral("NAME"), QStringLiteral("ov"), 8), {"2", "4"}},
        {"contains accented, case", TFilterProg().Text(QStringLiteral("NAME"), QString::fromUtf8("ák"), 8), {"1", "4"}},
        {"does not contain, case", TFilterProg().Text(QStringLiteral("NAME"), QString::fromUtf8("ák"), 11), {"2", "3", "5"}},
        {"contains, no case", TFilterProg().Text(QStringLiteral("NAME"), QStringLiteral("NOV"), 8, 1), {"2", "4"}},
        {"operand outside the code page", TFilterProg().Text(QStringLiteral("NAME"), QString::fromUtf8("ж"), 11), {"1", "2", "3", "4", "5"}},
        {"last characters of a full-width value", TFilterProg().Text(QStringLiteral("NAME"), QStringLiteral("890"), 9), {"5"}},
        {"equal", TFilterProg().Text(QStringLiteral("NAME"), QStringLiteral("Novak"), 1), {"2"}},
        {"integer and text",
         TFilterProg().Int(QStringLiteral("ID"), 2, 4).Text(QStringLiteral("NAME"), QStringLiteral("ov"), 8).And(),
         {"2", "4"}},
        {"integer or", TFilterProg().Int(QStringLiteral("ID"), 1, 1).Int(QStringLiteral("ID"), 4, 3).Or(), {"1", "5"}},
    };
    for (const auto &c : cases) {
        TMemoryDS dest;
        dest.SetFilterString(c.Program.Bytes);
        dest.LoadFromDataSet(&arr, lmFilterCopy);
        EXPECT_EQ(Column(&dest, QStringLiteral("ID")), c.Ids) << c.What;
    }
}

// Contains, starts with and their negations, with or without case and accents, on 8-bit text:
// the stored rows give what the text comparison through the fields gives, a "ß" (two letters in
// upper case), control characters, a no-break space and text shorter than the operand included.
TEST(MemoryDSFilter, FoldedTextConditionsOnStoredRowsAgreeWithTheTextComparison)
{
    // NAME is what is tested, yet all six columns are needed: LoadIdsThroughFields appends into a
    // dataset with these columns and would raise if one were missing from the source.
    auto src = MakeMemDS({{"ID", ftInteger}, {"NAME", ftString, 20}, {"QTY", ftInteger}, {"PRICE", ftFloat},
                          {"WHEN", ftDateTime}, {"COST", ftCurrency}},
                         QStringLiteral("Src"));
    const char *Names[] = {"Nováková", "NOVÁK", "novak", "Straße", "STRASSE", "Dvořák", "Ďábel", "x", "Černý ÿ",
                           "N\x01ov", "Nov\x01a", "St\u00a0r", "St r", "no", "1a2", "Informatika", "Informační"};
    // IDs follow the position in Names, counted from 1: "Straße" is 4 and "Informatika" is 16.
    // Adding a name in the middle shifts the IDs expected below.
    int Id = 0;
    for (const char *N : Names)
        AddRow(src.get(), {++Id, QString::fromUtf8(N), 1, 1.0, Null(), 1.0});
    // Adds up the matches, so that two paths which agree only because both find nothing cannot
    // pass.
    int Found = 0;
    // Fourteen operands, four comparisons and four flag values make 224 programs. Codes 7 and 8
    // are "begins" and "contains", 10 and 11 their negations; the flags 0 to 3 cover case and
    // accents, separately and together.
    for (const char *Needle : {"nov", "NOVÁ", "ss", "ß", "ák", "ďa", "č", "ÿ", "y", "no", "st r", "1A", "inf", "INFORMAC"})
        for (uint8_t C : {7, 8, 10, 11})
            for (uint8_t F : {0, 1, 2, 3}) {
                const TFilterProg P = TFilterProg().Text(QStringLiteral("NAME"), QString::fromUtf8(Needle), C, F);
                const QStringList Direct = LoadIds(src.get(), P);
                EXPECT_EQ(Direct, LoadIdsThroughFields(src.get(), P)) << Needle << " " << int(C) << " " << int(F);
                Found += int(Direct.size());
            }
    EXPECT_GT(Found, 0);
    // Spot checks of the meaning.
    EXPECT_EQ(LoadIds(src.get(), TFilterProg().Text(QStringLiteral("NAME"), QStringLiteral("nova"), 8, 3)),
              QStringList({"1", "2", "3"}));
    // Without regard to case the "ß" counts as "SS", so "Straße" matches next to "STRASSE". A
    // comparison of single characters would miss it.
    EXPECT_EQ(LoadIds(src.get(), TFilterProg().Text(QStringLiteral("NAME"), QStringLiteral("ss"), 8, 1)),
              QStringList({"4", "5"}));
    // Both words begin with "Inf", so folding the case is enough; the accents further on in the
    // second must not disturb the match.
    EXPECT_EQ(LoadIds(src.get(), TFilterProg().Text(QStringLiteral("NAME"), QStringLiteral("inf"), 7, 3)),
              QStringList({"16", "17"}));
}

// A large copy cleared by a reload frees its rows aside; reloading, closing and freeing the
// dataset meanwhile lose nothing and leave nothing behind.
TEST(MemoryDSLoad, ALargeCopyClearedByAReloadKeepsTheNewRows)
{
    // Enough rows that clearing them is a large job, which is the situation this test is about.
    auto src = MakeMemDS({{"ID", ftInteger}, {"NAME", ftString, 20}}, QStringLiteral("Src"));
    src->DisableControls();
    for (int i = 1; i <= 30000; ++i)
        AddRow(src.get(), {i, QStringLiteral("N%1").arg(i)});
    src->EnableControls();
    // The rounds repeat the sequence with a new dataset each time, so one starts right after the
    // previous copy was destroyed.
    for (int Round = 0; Round < 3; ++Round) {
        auto copy = std::make_unique<TMemoryDS>();
        copy->LoadFromDataSet(src.get(), lmCopy);
        ASSERT_EQ(copy->RecordCount(), 30000);
        // IDs 29990 to 30000 pass, which is 11 rows. The load on the next line first has to clear
        // the 30000 loaded above.
        copy->SetFilterString(TFilterProg().Int(QStringLiteral("ID"), 29990, 4).Bytes);
        copy->LoadFromDataSet(src.get(), lmFilterCopy);
        EXPECT_EQ(Column(copy.get(), QStringLiteral("ID")).size(), 11);
        // An empty program lets all rows through, so the same mode now brings back the full set
        // right after the large clear.
        copy->SetFilterString(QByteArray());
        copy->LoadFromDataSet(src.get(), lmFilterCopy);
        EXPECT_EQ(copy->RecordCount(), 30000);
        // Only the middle round closes the copy explicitly; in the others it is destroyed while
        // still open, so both ways of ending are covered.
        if (Round == 1)
            copy->Close();
    }
}
