// The column filter as data and as an object: conditions and their values, filter records, the
// setters' rules and the listeners they tell, the history of applied filters, the change test,
// the description, type stepping, and the filter-line combo's items.
#include "GridFilterTestUtil.h"

#include "package/controls/ZpComboBox.h"
#include "package/foundation/ZpLng.h"
#include "package/grid/CoolColumn.h"
#include "package/grid/GridFilterConsts.h"
#include "package/grid/GridFilterData.h"
#include "package/grid/GridFilterFactory.h"
#include "package/grid/GridFilterPopupMenu.h"
#include "package/grid/GridTypes.h"
#include "platform/StringList.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Columns without a grid: a column of the given cell and data kind named F.
struct TFilterColumns
{
    // Built with null pointers, so the columns work here without a grid behind them; they live as
    // long as this object, and so must any use of the pointers Add returns.
    TCoolColumns Cols{nullptr, nullptr, nullptr};
    TCoolColumn *Add(TFieldDataKind Kind, TColumnDataType Type = cdtStandart, const char *Name = "F")
    {
        return AddFilterColumn(&Cols, Kind, Type, Name);
    }
};

// A filter of a kind without a column, counting what its listeners hear.
struct TCountedFilter
{
    // Counts calls of the callback passed at construction; Edits counts the separate listener set
    // for an open editor. Keeping them apart lets the tests see which of the two a change reaches.
    int Changes = 0;
    int Edits = 0;
    // Declared after the counters, so it is destroyed before them and a callback made while the
    // filter is being freed still finds them alive.
    std::unique_ptr<TColumnFilter> F;
    // Both callbacks capture this, so the object has to stay where it was built; a moved one would
    // go on counting in the old place.
    explicit TCountedFilter(TColumnFilterClass Class)
        : F(NewColumnFilter(Class, nullptr, [this](TObject *, bool) { ++Changes; }))
    {
        F->SetOnChangedForEdit([this](TObject *) { ++Edits; });
    }
    // Lets a test write F->... for the filter itself, while F.Changes and F.Edits reach the
    // counters.
    TColumnFilter *operator->() const { return F.get(); }
};

// Turns a throw into a text that can be compared, so a test can check which internal error was
// raised. Other exception types pass through and fail the test.
QString FilterExceptionText(const std::function<void()> &Call)
{
    try {
        Call();
    } catch (const Exception &E) {
        return E.Message;
    }
    // A marker that matches none of the expected messages, so a missing exception fails the
    // comparison with a readable reason.
    return QStringLiteral("(no exception)");
}

std::vector<int> ModelItemIDs(const TStrings &Items)
{
    std::vector<int> IDs;
    for (int i = 0; i < Items.Count(); ++i)
        IDs.push_back(ComboItemIDOf(Items.Objects(i)));
    return IDs;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Data model

TEST(GridFilterData, ConditionKeepsOneValueOfItsKind)
{
    TColumnFilterCondition C;
    EXPECT_EQ(C.ConditionType(), cft_none);
    EXPECT_EQ(C.ConditionTextType(), cttText);
    EXPECT_EQ(C.GetText(), QString());
    EXPECT_EQ(C.Options(), TColumnFilterConditionOptions{coIgnoreCZChars});
    // The value kind is checked on reading: a text condition has no index and no check state to
    // return, so both getters throw instead of giving a default.
    EXPECT_EQ(FilterExceptionText([&] { C.GetIndex(); }), QStringLiteral("Internal error 201110190917 !"));
    EXPECT_EQ(FilterExceptionText([&] { C.GetCheckBoxState(); }), QStringLiteral("Internal error 201110190918 !"));

    C.SetType(cft_contain);
    C.SetText(QStringLiteral("abc"));
    // Setting a value also switches the kind and drops the previous value: after the index is
    // stored, the text "abc" can no longer be read.
    C.SetIndex(3);
    EXPECT_EQ(C.ConditionTextType(), cttCatalog);
    EXPECT_EQ(C.GetIndex(), 3);
    EXPECT_EQ(FilterExceptionText([&] { C.GetText(); }), QStringLiteral("Internal error 201110190902 !"));
    C.SetCheckBoxState(true);
    EXPECT_TRUE(C.GetCheckBoxState());
    EXPECT_EQ(FilterExceptionText([&] { C.GetIndex(); }), QStringLiteral("Internal error 201110190917 !"));

    // Switching off forgets the value but keeps the options.
    C.SetOptions({coCaseSensitive});
    // The check state is replaced by an empty text, so a condition that is switched off can be
    // read with GetText without throwing.
    C.SetType(cft_none);
    EXPECT_EQ(C.ConditionTextType(), cttText);
    EXPECT_EQ(C.GetText(), QString());
    EXPECT_EQ(C.Options(), TColumnFilterConditionOptions{coCaseSensitive});
}

TEST(GridFilterData, RecordsReduceAndCopyDeeply)
{
    // Builds a record from pairs of type and text. A null text skips SetText, which leaves the
    // condition as its type made it.
    auto Make = [](std::initializer_list<std::pair<TFilterType, const char *>> Conds) {
        auto D = std::make_unique<TColumnFilterData>();
        for (const auto &[t, Text] : Conds) {
            TColumnFilterCondition *C = D->AddCondition();
            C->SetType(t);
            if (Text)
                C->SetText(QString::fromUtf8(Text));
        }
        return D;
    };
    auto Types = [](const TColumnFilterData &D) {
        std::vector<TFilterType> T;
        for (int i = 0; i < D.ConditionsCount(); ++i)
            T.push_back(D.GetCondition(i)->ConditionType());
        return T;
    };

    auto D = Make({{cft_equal, "a"}, {cft_none, nullptr}, {cft_contain, "b"}});
    // Conditions that are off are removed and the others keep their order, so "b" moves from
    // position 2 to 1.
    D->ReduceConditions();
    EXPECT_EQ(Types(*D), (std::vector<TFilterType>{cft_equal, cft_contain}));
    EXPECT_EQ(D->GetCondition(1)->GetText(), QStringLiteral("b"));
    D = Make({{cft_none, nullptr}});
    D->ReduceConditions();
    // Reducing never leaves fewer than two conditions here: the single one that is off is removed
    // and the record is filled up to two, just as a lone "equal" gets an empty partner below.
    EXPECT_EQ(Types(*D), (std::vector<TFilterType>{cft_none, cft_none}));
    D = Make({{cft_equal, "x"}});
    D->ReduceConditions();
    EXPECT_EQ(Types(*D), (std::vector<TFilterType>{cft_equal, cft_none}));

    D = Make({{cft_equal, "x"}});
    D->PrepareCustomFilter();
    // A record with one condition is not extended but started afresh: its "x" is lost and two
    // empty conditions take its place. With two or more conditions the record is left at its size,
    // even when the last one is off.
    EXPECT_EQ(Types(*D), (std::vector<TFilterType>{cft_none, cft_none}));
    D = Make({{cft_equal, "x"}, {cft_less, "y"}, {cft_none, nullptr}});
    D->PrepareCustomFilter();
    EXPECT_EQ(D->ConditionsCount(), 3);

    D->SetConditionsCount(0);
    EXPECT_EQ(D->ConditionsCount(), 0);
    D->SetConditionsCount(3);
    // Growing fills the new places with conditions that are off, so they need a type before they
    // filter anything.
    EXPECT_EQ(Types(*D), (std::vector<TFilterType>{cft_none, cft_none, cft_none}));

    // A simple condition keeps condition 0's value; cft_none drops it.
    D = Make({{cft_contain, "v"}, {cft_equal, "w"}});
    // Two conditions become one: condition 0 keeps "v" and only changes its type, while "w" is
    // discarded.
    D->SetSimpleCondition(cft_starting);
    EXPECT_EQ(Types(*D), std::vector<TFilterType>{cft_starting});
    EXPECT_EQ(D->GetCondition(0)->GetText(), QStringLiteral("v"));

    // Copies are deep.
    D = Make({{cft_equal, "a"}, {cft_contain, "b"}});
    D->SetFilterName(QStringLiteral("Moje"));
    D->SetConjuction(ccAnd);
    TColumnFilterData Copy;
    Copy.Assign(D.get());
    // Changes the copy only. If the two records shared their conditions, the original would read
    // "changed" as well.
    Copy.GetCondition(0)->SetText(QStringLiteral("changed"));
    EXPECT_EQ(D->GetCondition(0)->GetText(), QStringLiteral("a"));
    EXPECT_EQ(Copy.FilterName(), QStringLiteral("Moje"));
    EXPECT_EQ(Copy.Conjuction(), ccAnd);
    EXPECT_EQ(Types(Copy), (std::vector<TFilterType>{cft_equal, cft_contain}));

    // Misuse.
    EXPECT_EQ(FilterExceptionText([&] { D->ClearCondition(2); }), QStringLiteral("Internal error 201110071513 !"));
    // Each call checks the index itself and throws its own message; the record has two conditions,
    // so 2 in the line above is the first index past the end.
    EXPECT_EQ(FilterExceptionText([&] { D->DeleteCondition(-1); }), QStringLiteral("Internal error 201110120850 !"));
    EXPECT_THROW(D->GetCondition(5), EListError);
}

TEST(GridFilterData, TypeTextsAndIcons)
{
    struct
    {
        TFilterType Type;
        QString Description;
        // The picture shown for the type, or -1 where there is none.
        TZpImageIndex Icon;
        QString Menu;
    } const Cases[] = {
        {cft_none, QStringLiteral("filtr vypnut"), 463, sTxtGridFilterOff},
        {cft_equal, QStringLiteral("rovná se"), 452, sTxtGridFilterEqual},
        {cft_greaterEqual, QStringLiteral("je větší nebo rovno"), 476, sTxtGridFilterIsBiggerOrEqual},
        {cft_notending, QStringLiteral("nekončí"), 459, sTxtGridFilterNotEnd},
        {cft_custom, QStringLiteral("vlastní"), 460, sTxtGridFilterCustom},
        {cft_nothing, QStringLiteral("nesmysl"), -1, QStringLiteral("<Zvolenému filtru nevyhovuje žádný záznam>")},
        {TFilterType(14), QStringLiteral("nesmysl"), -1, QString()},
    };
    for (const auto &c : Cases) {
        SCOPED_TRACE(int(c.Type));
        EXPECT_EQ(FilterTypeDescription(c.Type), c.Description);
        EXPECT_EQ(FilterType2ImageIndex(c.Type), c.Icon);
        EXPECT_EQ(FilterType2Text(c.Type), c.Menu);
    }
    // The menu follows a translation.
    const QString Saved = sTxtGridFilterEqual;
    sTxtGridFilterEqual = QStringLiteral("equals");
    // The new text is seen at once, which shows that it is looked up at each call and not copied
    // beforehand.
    EXPECT_EQ(FilterType2Text(cft_equal), QStringLiteral("equals"));
    sTxtGridFilterEqual = Saved;
}

// ---------------------------------------------------------------------------------------------
// The filter object

TEST(GridFilterBase, NewFilterAndTypedText)
{
    TCountedFilter F(cfcString);
    EXPECT_EQ(F->GetFilterType(), cft_none);
    EXPECT_EQ(F->GetFilterOptions(), TColumnFilterConditionOptions{coIgnoreCZChars});
    EXPECT_FALSE(F->GetChanged());
    EXPECT_EQ(F->GetHistorySize(), 0);

    // An empty text into an empty filter, and the same text again, tell nobody.
    F->SetFilterText(QString());
    EXPECT_EQ(F.Changes, 0);
    F->SetFilterText(QStringLiteral("abc"));
    // Typing into a filter that is off also has to choose a type, and for texts that is
    // "contains". Type and text together are reported once to each listener.
    EXPECT_EQ(F->GetFilterType(), cft_contain);
    EXPECT_EQ(F->GetFilterText(), QStringLiteral("abc"));
    EXPECT_EQ(F.Changes, 1);
    EXPECT_EQ(F.Edits, 1);
    F->SetFilterText(QStringLiteral("abc"));
    EXPECT_EQ(F.Changes, 1);

    TCountedFilter Fixed(cfcString);
    Fixed->SetOptions(Fixed->Options() | TFilterOptions{cfo_ReadOnly});
    Fixed->SetFilterText(QStringLiteral("abc"));
    // The same typed text gives "equal" instead of "contains" once the read-only option is set, so
    // the options must be set before the text.
    EXPECT_EQ(Fixed->GetFilterType(), cft_equal);

    // Options are read as the filter offers them.
    F->SetFilterOptions({coCaseSensitive});
    EXPECT_EQ(F->GetFilterOptions(), TColumnFilterConditionOptions{coCaseSensitive});
    // Hiding an option from the user masks it on reading only. The condition still stores it, as
    // the check of DataActual() shows, so it would count again if it were offered again.
    F->SetOptions(F->Options() - TFilterOptions{cfo_ShowCaseSensitive});
    EXPECT_EQ(F->GetFilterOptions(), TColumnFilterConditionOptions{});
    EXPECT_EQ(F->DataActual()->GetCondition(0)->Options(), TColumnFilterConditionOptions{coCaseSensitive});

    // A catalog value reads as no text, and a text as no index.
    F->SetFilterIndex(2);
    EXPECT_EQ(F->GetFilterTextType(), cttCatalog);
    // The filter's getters are milder than the condition's: for a value of another kind they
    // return an empty text or false, where TColumnFilterCondition throws.
    EXPECT_EQ(F->GetFilterText(), QString());
    EXPECT_EQ(F->GetFilterIndex(), 2);
    EXPECT_FALSE(F->GetFilterCheckBoxState());
}

TEST(GridFilterBase, ConditionsTakeTheirNeighboursType)
{
    TCountedFilter F(cfcString);
    F->SetFilterType(cft_custom);
    // Choosing custom with no earlier custom filter to bring back starts with two empty
    // conditions.
    EXPECT_EQ(F->DataActual()->ConditionsCount(), 2);
    EXPECT_EQ(F->GetFilterType(), cft_custom);
    F->AddCondition();
    // Only the middle one of three conditions gets a type, so the outer two must find it by
    // looking in different directions.
    F->SetConditionType(1, cft_ending);
    const int Before = F.Changes;
    F->SetConditionText(0, QStringLiteral("a"));
    EXPECT_EQ(F->GetConditionType(0), cft_ending); // the nearest typed condition after it
    F->SetConditionText(2, QStringLiteral("c"));
    EXPECT_EQ(F->GetConditionType(2), cft_ending); // ... before it
    // Each text also changed the type of its condition, yet each call is reported only once.
    EXPECT_EQ(F.Changes, Before + 2);

    // The conjunction tells only a custom filter's listeners.
    F->SetFilterConjuction(ccAnd);
    EXPECT_EQ(F.Changes, Before + 3);
    TCountedFilter Simple(cfcString);
    Simple->SetFilterConjuction(ccAnd);
    // A filter with fewer than two conditions has nothing to join, so changing the conjunction has
    // no effect on its result and stays silent.
    EXPECT_EQ(Simple.Changes, 0);

    // A whole-filter text makes a custom filter a simple one of the kind's default type.
    F->SetFilterText(QStringLiteral("z"));
    // The three conditions are dropped for a single one. Its type is the default "contains", not
    // the "ends with" that the old conditions had.
    EXPECT_EQ(F->DataActual()->ConditionsCount(), 1);
    EXPECT_EQ(F->GetFilterType(), cft_contain);
}

TEST(GridFilterBase, HistoryChangeTestAndCustomRestore)
{
    TCountedFilter F(cfcString);
    // Custom filter "x" applied, then a text filter.
    F->SetFilterType(cft_custom);
    F->DataActual()->SetFilterName(QStringLiteral("x"));
    F->SetFilterConjuction(ccAnd);
    F->SetConditionText(0, QStringLiteral("a"));
    F->SetConditionText(1, QStringLiteral("b"));
    EXPECT_TRUE(F->GetChanged());
    // Marking the filter as unchanged is how it is applied: the current state is put at the front
    // of the history, and GetChanged then compares with that front entry.
    F->SetChanged(false);
    EXPECT_FALSE(F->GetChanged());
    F->SetFilterText(QStringLiteral("t"));
    F->SetChanged(false);
    EXPECT_EQ(F->GetHistorySize(), 2);

    // Choosing custom brings "x" back, name and conjunction included.
    F->SetFilterType(cft_custom);
    EXPECT_EQ(F->DataActual()->FilterName(), QStringLiteral("x"));
    EXPECT_EQ(F->GetFilterConjuction(), ccAnd);
    EXPECT_EQ(F->GetConditionText(1), QStringLiteral("b"));
    EXPECT_EQ(F->GetFilterNameToDisplay(), QStringLiteral("vlastní filtr(x)"));
    EXPECT_TRUE(F->GetChanged()); // the text was applied last
    // Applying it again moves its entry to the front.
    F->SetChanged(false);
    EXPECT_FALSE(F->GetChanged());
    // The entry was already in the history, so it moves instead of being added twice: two entries
    // remain, and the text "t" is now at index 1.
    EXPECT_EQ(F->GetHistorySize(), 2);
    EXPECT_EQ(F->GetHistoricalFilterType(0), cft_custom);
    EXPECT_EQ(F->GetHistoricalFilterText(1), QStringLiteral("t"));

    // Options of an empty text do not count; of a text they do.
    TCountedFilter E(cfcString);
    E->SetFilterType(cft_equal);
    E->SetChanged(false);
    // An empty text compares the same with or without case sensitivity, so changing the option
    // cannot change the result and does not count as a change.
    E->SetFilterOptions({coCaseSensitive});
    EXPECT_FALSE(E->GetChanged());
    E->SetFilterText(QStringLiteral("q"));
    E->SetChanged(false);
    E->SetFilterOptions({});
    EXPECT_TRUE(E->GetChanged());

    // Sixteen different filters keep the fifteen most recent.
    TCountedFilter H(cfcString);
    // Each pass applies a different text, "0" to "15". The sixteenth pushes out the oldest, so
    // index 0 holds "15", index 14 holds "1" and "0" is gone.
    for (int i = 0; i < 16; ++i) {
        H->SetFilterText(QString::number(i));
        H->SetChanged(false);
    }
    EXPECT_EQ(H->GetHistorySize(), cMaxHistorySize);
    EXPECT_EQ(H->GetHistoricalFilterText(0), QStringLiteral("15"));
    EXPECT_EQ(H->GetHistoricalFilterText(14), QStringLiteral("1"));
    // The flag can only be cleared by hand; it becomes true by itself when the filter differs from
    // the last applied one.
    EXPECT_EQ(FilterExceptionText([&] { H->SetChanged(true); }), QStringLiteral("Internal error 201109261200 !"));

    // Deleting entry 0 tells the listeners; another entry does not.
    const int Before = H.Changes;
    H->DeleteHistoryItem(3);
    EXPECT_EQ(H.Changes, Before);
    // Entry 0 is the state the change test compares with, so removing it can alter the answer of
    // GetChanged and the listeners have to hear of it.
    H->DeleteHistoryItem(0);
    EXPECT_EQ(H.Changes, Before + 1);

    // A copy takes the data and the history, not the options.
    TCountedFilter Copy(cfcNumber);
    Copy->SetOptions({cfo_Invisible});
    // Works across kinds: a number filter takes over a text filter's custom conditions and its two
    // history entries, but keeps its own options.
    Copy->Assign(F.F.get());
    EXPECT_EQ(Copy->GetHistorySize(), 2);
    EXPECT_EQ(Copy->GetFilterType(), cft_custom);
    EXPECT_EQ(Copy->Options(), TFilterOptions{cfo_Invisible});
}

TEST(GridFilterBase, BackupRestoreTellsOnlyTheColumn)
{
    TCountedFilter F(cfcString);
    F->SetFilterText(QStringLiteral("keep"));
    F->BackupFilter();
    F->SetFilterText(QStringLiteral("edit"));
    const int Changes = F.Changes, Edits = F.Edits;
    // Brings back "keep" and tells the column's callback once. The edit listener stays silent, so
    // code that must refresh an open editor after a restore has to do it itself.
    F->RestoreFilter();
    EXPECT_EQ(F->GetFilterText(), QStringLiteral("keep"));
    EXPECT_EQ(F.Changes, Changes + 1);
    EXPECT_EQ(F.Edits, Edits);
}

TEST(GridFilterBase, FreeingTellsTheOpenCombo)
{
    std::vector<TObject *> Freed;
    std::unique_ptr<TColumnFilter> F(NewColumnFilter(cfcString, nullptr, nullptr));
    // Kept as a plain address for the comparison after the filter is gone; it must not be
    // dereferenced then.
    TObject *const Filter = F.get();
    F->SetOnFreeForEdit([&](TObject *Sender) { Freed.push_back(Sender); });
    F.reset();
    // Exactly one call, with the filter itself as the sender, so an open combo can tell which
    // filter it has to let go.
    EXPECT_EQ(Freed, std::vector<TObject *>{Filter});
}

TEST(GridFilterBase, Descriptions)
{
    TFilterColumns Cols;
    TCoolColumn *Col = Cols.Add(fdk_string, cdtCatalog);
    Col->Catalog()->FastAdd(QStringLiteral("Praha"), QStringLiteral("P"), -1);
    Col->Catalog()->FastAdd(QStringLiteral("Brno"), QStringLiteral("B"), -1);
    TColumnFilter *F = Col->Filter();
    EXPECT_EQ(F->GetTextDescription(), QStringLiteral("filtr vypnut"));

    struct TCond
    {
        TFilterType Type;
        int Kind; // 0 text, 1 catalog, 2 check box
        // For a catalog condition this holds the index in digits; for a check box it is not read
        // and the state is always ticked.
        QString Text;
    };
    struct
    {
        TFilterConditionConjuction Conj;
        std::vector<TCond> Conds;
        QString Want;
    } const Cases[] = {
        {ccAnd, {{cft_equal, 0, QStringLiteral("a")}, {cft_contain, 0, QStringLiteral("b")}},
            QStringLiteral("rovná se 'a'  a  obsahuje 'b'")},
        {ccOr, {{cft_equal, 0, QString()}}, QStringLiteral("je prázdný")},
        {ccOr, {{cft_unequal, 0, QString()}}, QStringLiteral("není prázdný")},
        {ccOr, {{cft_contain, 0, QString()}}, QStringLiteral("obsahuje ''")},
        // A later empty value keeps what stands before it.
        {ccOr, {{cft_starting, 0, QStringLiteral("x")}, {cft_none, 0, QString()}, {cft_unequal, 0, QString()}},
            QStringLiteral("začíná na 'x'  nebo  není prázdný")},
        {ccAnd, {{cft_unequal, 1, QStringLiteral("1")}, {cft_equal, 2, QStringLiteral("1")}},
            QStringLiteral("nerovná se B  a  rovná se 1")},
    };
    for (const auto &c : Cases) {
        SCOPED_TRACE(c.Want.toStdString());
        TColumnFilterData *D = F->DataActual();
        // Empties the record first, because AddCondition appends; otherwise the conditions of the
        // previous case would show up in the description.
        D->SetConditionsCount(0);
        D->SetConjuction(c.Conj);
        for (const TCond &Cond : c.Conds) {
            TColumnFilterCondition *C = D->AddCondition();
            C->SetType(Cond.Type);
            if (Cond.Kind == 1)
                C->SetIndex(Cond.Text.toInt());
            else if (Cond.Kind == 2)
                C->SetCheckBoxState(true);
            else
                C->SetText(Cond.Text);
        }
        // Traced for the last case: index 1 is Brno and is described by its stored value B, and a
        // ticked box by 1, both without quotes. In the case before it the condition that is off is
        // skipped, so "nebo" appears only once between the two that remain.
        EXPECT_EQ(F->GetTextDescription(), c.Want);
    }

    // Two conditions make the filter custom even while both have no value, which is enough for its
    // display name; the own name is added in brackets only when there is one.
    F->DataActual()->SetConditionsCount(2);
    F->DataActual()->SetFilterName(QStringLiteral("Moje"));
    EXPECT_EQ(F->GetFilterNameToDisplay(), QStringLiteral("vlastní filtr(Moje)"));
    F->DataActual()->SetFilterName(QString());
    EXPECT_EQ(F->GetFilterNameToDisplay(), QStringLiteral("vlastní filtr"));
}

TEST(GridFilterBase, TypeStepping)
{
    TCountedFilter S(cfcString);
    S->SetFilterType(cft_notending);
    // "Custom" stands last in the cycle. The simple stepping leaves it out, so the step after
    // "does not end with" goes straight round to "off".
    EXPECT_EQ(S->GetPossibleFilterTypeNext(), cft_custom);
    EXPECT_EQ(S->GetPossibleSimpleFilterTypeNext(), cft_none);
    S->SetFilterType(cft_custom);
    EXPECT_EQ(S->GetPossibleSimpleFilterTypeNext(), cft_none);
    EXPECT_EQ(S->GetPossibleFilterTypeNext(), cft_none);
    S->SetFilterType(cft_none);
    EXPECT_EQ(S->GetPossibleFilterTypeNext(), cft_equal);
    EXPECT_EQ(S->GetPossibleFilterTypePrev(), cft_custom);
    EXPECT_EQ(S->GetPossibleSimpleFilterTypePrev(), cft_notending);
    S->SetFilterType(cft_starting);
    // Stepping skips the types that the kind does not offer: for texts nothing between "starts
    // with" and "unequal" is possible.
    EXPECT_EQ(S->GetPossibleFilterTypePrev(), cft_unequal); // no "greater" for texts

    // Conditions never offer custom; the dialog's batch neither custom nor none.
    TCountedFilter N(cfcNumber);
    // The argument chooses who asks: -1 is the whole filter, 0 and above a single condition, and
    // -2 the dialog's batch.
    EXPECT_TRUE(N->GetPossibleFilterTypesFor(-1).Contains(cft_custom));
    EXPECT_FALSE(N->GetPossibleFilterTypesFor(0).Contains(cft_custom));
    EXPECT_TRUE(N->GetPossibleFilterTypesFor(0).Contains(cft_none));
    EXPECT_FALSE(N->GetPossibleFilterTypesFor(-2).Contains(cft_none));
    EXPECT_TRUE(N->GetPossibleFilterType(cft_lessEqual));
    EXPECT_FALSE(N->GetPossibleFilterType(cft_contain));
    N->SetFilterType(cft_lessEqual);
    EXPECT_EQ(N->GetPossibleSimpleFilterTypeNext(), cft_none);

    // A type outside the types steps back to custom.
    N->DataActual()->GetCondition(0)->SetType(cft_nothing);
    EXPECT_EQ(N->GetPossibleFilterTypePrev(), cft_custom);
    EXPECT_EQ(N->GetPossibleFilterTypeNext(), cft_none);
}

// ---------------------------------------------------------------------------------------------
// Combo items

TEST(GridFilterCombo, HistoryListAndChosenItems)
{
    TCountedFilter F(cfcString);
    TStringList Items;
    F->UpdateComboItems(&Items);
    EXPECT_EQ(Items.Count(), 0);
    EXPECT_FALSE(F->iCanDropDown(-1));

    // History: a custom filter, then a text (most recent first).
    F->SetFilterType(cft_custom);
    F->SetConditionText(0, QStringLiteral("a"));
    F->SetConditionText(1, QStringLiteral("b"));
    F->SetChanged(false);
    F->SetFilterText(QStringLiteral("txt"));
    F->SetChanged(false);
    // The switched-off state is applied too, so it becomes history entry 0, ahead of the text and
    // the custom filter.
    F->SetFilterType(cft_none);
    F->SetChanged(false);
    EXPECT_TRUE(F->iCanDropDown(-1));

    F->UpdateComboItems(&Items);
    // A history identifier is the entry's index plus one: the text at index 1 gives 2 and the
    // custom filter at index 2 gives 3. The entry that is off would be 1 but is not repeated,
    // because item 0 already offers it.
    EXPECT_EQ(ModelItemIDs(Items), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(Items.Strings(0), QString());
    EXPECT_EQ(Items.Strings(1), QStringLiteral("txt"));
    EXPECT_EQ(Items.Strings(2), QStringLiteral("vlastní filtr"));
    F->UpdateComboItemsFor(&Items, 0);
    // A single condition cannot take a filter of two conditions, so the custom entry is missing
    // from its list.
    EXPECT_EQ(ModelItemIDs(Items), (std::vector<int>{0, 2}));

    // A combo's own list carries the types' icons.
    TZpComboBox Combo(nullptr);
    // The same method fills a plain string list and a combo's list; only the latter can hold
    // icons, which are the pictures of the entries' types.
    F->UpdateComboItems(Combo.Items());
    ASSERT_EQ(Combo.Items()->Count(), 3);
    EXPECT_EQ(Combo.Items()->GetIcon1Index(0), 463);
    EXPECT_EQ(Combo.Items()->GetIcon1Index(1), 456);
    EXPECT_EQ(Combo.Items()->GetIcon1Index(2), 460);

    // A history identifier reads as what that entry is as a whole.
    int ID = 2;
    // Changes the variable in place. Positive identifiers are looked up in the history; negative
    // ones, such as -6, already name an item and stay as they are.
    F->ConvertHistoryComboItemID(ID);
    EXPECT_EQ(ID, cFilterIndexTextFilter);
    ID = -6;
    F->ConvertHistoryComboItemID(ID);
    EXPECT_EQ(ID, -6);

    // Choosing entries: the whole filter takes a copy; a condition only a one-condition entry.
    F->SetComboItemID(3);
    EXPECT_EQ(F->GetFilterType(), cft_custom);
    EXPECT_EQ(F->GetComboItemID(), cFilterIndexTextFilter);
    // Entry 2 has one condition, so its type and text are copied into condition 0 and the rest of
    // the custom filter stays.
    F->SetComboItemIDFor(0, 2);
    EXPECT_EQ(F->GetConditionType(0), cft_contain);
    EXPECT_EQ(F->GetConditionText(0), QStringLiteral("txt"));
    F->SetComboItemIDFor(1, 3);
    // Entry 3 consists of two conditions and does not fit into one, so condition 1 ends up off
    // instead of taking a part of it.
    EXPECT_EQ(F->GetConditionType(1), cft_none);

    // Empty and not empty; off.
    F->SetComboItemID(cFilterIndexCheckBoxEQNULL);
    // The custom filter shrinks to one condition with an empty text, which together with "equal"
    // means "is empty".
    EXPECT_EQ(F->DataActual()->ConditionsCount(), 1);
    EXPECT_EQ(F->GetFilterType(), cft_equal);
    EXPECT_EQ(F->GetFilterText(), QString());
    F->SetComboItemID(cFilterIndexCheckBoxUQNULL);
    EXPECT_EQ(F->GetFilterType(), cft_unequal);
    F->SetComboItemID(cFilterIndexNoneFilter);
    EXPECT_EQ(F->GetFilterType(), cft_none);
    F->SetComboItemID(cFilterIndexCheckBoxEQChecked);
    // The check box identifiers are accepted even by a text filter: choosing one stores a check
    // state whatever the kind.
    EXPECT_EQ(F->GetFilterTextType(), cttCheckBox);
    EXPECT_TRUE(F->GetFilterCheckBoxState());
    F->SetComboItemID(cFilterIndexCheckBoxUQUnChecked);
    EXPECT_EQ(F->GetFilterType(), cft_unequal);
    EXPECT_FALSE(F->GetFilterCheckBoxState());
    // An identifier that stands for no item is refused with an error and not silently treated as
    // "off".
    EXPECT_EQ(FilterExceptionText([&] { F->SetComboItemID(-12); }), QStringLiteral("Internal error 201110059030 !"));
}
