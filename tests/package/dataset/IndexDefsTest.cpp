// Index definitions: the option rules of the setters, assignment, look-ups and the search for
// an index on given fields.
#include "ArrayDataSet.h"
#include "DatabaseErrorText.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

} // namespace

// An exact match anywhere in the list wins over a prefix match that stands earlier: in the first
// case definition 0 also begins with "A;B", yet definition 1 is expected.
TEST(IndexDefs, FindsAnIndexOnTheFieldsExactlyThenByPrefix)
{
    struct TCase
    {
        const char *Name;
        // The order matters, because Expected is a position in this vector.
        std::vector<std::pair<const char *, TZpIndexOptions>> Defs; // fields and options, in order
        const char *Fields;
        bool CaseInsensitive;
        int Expected; // index of the definition found, -1 for none
    };
    // The prefix has to end where a field name ends: "A;B" fits "A;B;C" but not "A;BC". Descending
    // and expression definitions are passed over even when their text is equal, and a
    // case-insensitive request accepts only definitions that carry ixCaseInsensitive.
    const std::vector<TCase> cases = {
        {"exact", {{"A;B;C", {}}, {"A;B", {}}}, "A;B", false, 1},
        {"exact ignores case", {{"a;b", {}}}, "A;B", false, 0},
        {"not a prefix of a longer name", {{"A;BC", {}}}, "A;B", false, -1},
        {"prefix ends at a separator", {{"A;B;C", {}}}, "A;B", false, 0},
        {"shorter list is no match", {{"A", {}}}, "A;B", false, -1},
        {"descending is skipped", {{"A;B", {ixDescending}}, {"A;B;C", {}}}, "A;B", false, 1},
        {"expression is skipped", {{"A;B", {ixExpression}}}, "A;B", false, -1},
        {"case-insensitive asked", {{"A;B", {}}, {"A;B", {ixCaseInsensitive}}}, "A;B", true, 1},
        {"case-insensitive not there", {{"A;B", {}}}, "A;B", true, -1},
    };
    for (const TCase &c : cases) {
        TZpIndexDefs defs(nullptr);
        // Keeps the created definitions by position, so that an expected index can be turned into
        // the pointer the search should return.
        std::vector<TZpIndexDef *> made;
        int n = 0;
        for (const auto &[fields, options] : c.Defs)
            made.push_back(new TZpIndexDef(&defs, QStringLiteral("I%1").arg(n++), fields, options));
        TZpIndexDef *found = defs.GetIndexForFields(c.Fields, c.CaseInsensitive);
        // The comparison is by address, which tells apart two definitions with the same fields, as
        // in the "case-insensitive asked" case.
        EXPECT_EQ(found, c.Expected < 0 ? nullptr : made[size_t(c.Expected)]) << c.Name;
    }
}

// Fields and expression exclude each other, with ixExpression deciding which getter shows the
// text; the steps build on one another, so their order counts.
TEST(IndexDefs, SettersKeepTheOptionsInStep)
{
    TZpIndexDefs defs(nullptr);
    TZpIndexDef *def = defs.AddIndexDef();
    def->SetFields("A;B");
    EXPECT_EQ(def->Fields(), "A;B");
    EXPECT_TRUE(def->Expression().isEmpty());

    // Setting an expression turns the option on by itself, and the earlier "A;B" is gone from
    // Fields().
    def->SetExpression("UPPER(A)");
    EXPECT_TRUE(def->Options().Contains(ixExpression));
    EXPECT_TRUE(def->Fields().isEmpty());
    EXPECT_EQ(def->Expression(), "UPPER(A)");
    EXPECT_EQ(def->FieldExpression(), "UPPER(A)");

    def->SetFields("UPPER(A)"); // same text, yet it stops being an expression
    EXPECT_FALSE(def->Options().Contains(ixExpression));
    EXPECT_EQ(def->Fields(), "UPPER(A)");

    // The descending and case-insensitive lists also raise their options, but emptying the
    // descending list leaves its option set. Code that wants it off has to change the options
    // itself.
    def->SetDescFields("A");
    EXPECT_TRUE(def->Options().Contains(ixDescending));
    def->SetDescFields("");
    EXPECT_TRUE(def->Options().Contains(ixDescending)); // never taken away by the setter
    def->SetCaseInsFields("B");
    EXPECT_TRUE(def->Options().Contains(ixCaseInsensitive));

    // The placeholder is shown only for a primary index without a name; an explicit name wins over
    // it.
    TZpIndexDef primary(nullptr, "", "ID", {ixPrimary});
    EXPECT_EQ(primary.DisplayName(), "<Primary>");
    TZpIndexDef named(nullptr, "ByName", "NAME", {ixPrimary});
    EXPECT_EQ(named.DisplayName(), "ByName");
}

// Runs on one collection that grows step by step, so the counts and look-ups depend on what was
// added before.
TEST(IndexDefs, AddFindAndAssign)
{
    TArrayDataSet ds;
    TZpIndexDefs defs(&ds);
    TZpIndexDef *byName = defs.Add("ByName", "NAME", {ixUnique});
    EXPECT_EQ(byName->Fields(), "NAME");
    EXPECT_EQ(byName->Options(), TZpIndexOptions{ixUnique});
    // Add compares names without regard to case and raises before the list grows, hence the count
    // of 1 on the next line.
    EXPECT_EQ(ErrorText([&] { defs.Add("BYNAME", "ID", {}); }), "Rows: Duplicate index name 'BYNAME'");
    EXPECT_EQ(defs.Count(), 1);
    // The four-argument constructor makes no duplicate check.
    new TZpIndexDef(&defs, "ByName", "ID", {});
    EXPECT_EQ(defs.Count(), 2);

    // Two definitions now have this name. The search ignores case and returns the first one, not
    // the one added last.
    EXPECT_EQ(defs.Find("byname"), byName);
    EXPECT_EQ(ErrorText([&] { defs.Find("Missing"); }), "Rows: Index 'Missing' not found");
    EXPECT_EQ(defs.FindIndexForFields("NAME"), byName);
    EXPECT_EQ(ErrorText([&] { defs.FindIndexForFields("X"); }), "Rows: No index for fields 'X'");

    // A definition can live without a collection. The setters add ixDescending and
    // ixCaseInsensitive to the ixUnique given here, so the option comparison below covers more
    // than the constructor's argument.
    TZpIndexDef source(nullptr, "Src", "A;B", {ixUnique});
    source.SetDescFields("B");
    source.SetCaseInsFields("A");
    source.SetSource("table");
    source.SetGroupingLevel(2);
    TZpIndexDef *copy = defs.AddIndexDef();
    copy->Assign(&source);
    EXPECT_EQ(copy->Name(), "Src");
    EXPECT_EQ(copy->Fields(), "A;B");
    EXPECT_EQ(copy->DescFields(), "B");
    EXPECT_EQ(copy->CaseInsFields(), "A");
    EXPECT_EQ(copy->Source(), "table");
    EXPECT_EQ(copy->GroupingLevel(), 2);
    EXPECT_EQ(copy->Options(), source.Options());

    // Starts with no fields and no options; ixExpression comes from the setter, and the copy has
    // to carry it along for Expression() to return the text.
    TZpIndexDef expr(nullptr, "Expr", "", {});
    expr.SetExpression("A+B");
    TZpIndexDef *exprCopy = defs.AddIndexDef();
    exprCopy->Assign(&expr);
    EXPECT_EQ(exprCopy->Expression(), "A+B"); // an expression survives the copy
    // Assigning a second time to a filled definition gives the same result, and the other copy
    // keeps its own options.
    copy->Assign(&source);
    EXPECT_EQ(copy->Fields(), "A;B");
    EXPECT_TRUE(exprCopy->Options().Contains(ixExpression));
}
