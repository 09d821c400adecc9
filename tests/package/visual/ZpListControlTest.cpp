// The list-control bases: emptiness of lists and combos, and a move that copies first and
// deletes second, once each, into every kind of destination.
#include "LabeledEditTestSupport.h"

#include "package/visual/ZpListControl.h"

#include <gtest/gtest.h>

using namespace LabeledTest;

namespace {

using Log = std::vector<QString>;

// Items in a vector; the selection is a set of flags; every operation is written to a log.
template <class TBase>
class TItemsDouble : public TBase
{
public:
    // The log is kept by pointer and not owned, so it has to outlive the control. Controls sharing
    // one log leave their calls in a single sequence, told apart by Tag.
    TItemsDouble(TComponent *AOwner, Log *L, const QString &Tag) : TBase(AOwner), FLog(L), FTag(Tag) {}

    int GetCount() override { return int(Items.size()); }
    int GetItemIndex() override { return Index; }
    // Rebuilds the flags at the length of Items, all false. Index is left alone, since the current
    // item and the selection are kept separately here.
    void ClearSelection() override
    {
        Selected.assign(Items.size(), false);
    }
    void DeleteSelected() override
    {
        FLog->push_back(FTag + QStringLiteral(".DeleteSelected"));
        // Runs from the end so that an erase shifts only entries already visited. With a, b, c
        // flagged 1, 0, 1 it erases c at 2, passes b and erases a at 0, leaving b. Each erase hits
        // both vectors to keep them aligned.
        for (int i = int(Items.size()) - 1; i >= 0; --i)
            if (Selected[size_t(i)]) {
                Items.erase(Items.begin() + i);
                Selected.erase(Selected.begin() + i);
            }
        Index = -1;
    }
    void CopySelection(TCustomZpListControl *Destination) override { CopyTo(Destination, QStringLiteral("list")); }
    void CopySelection(TCustomZpComboListControl *Destination) override { CopyTo(Destination, QStringLiteral("combo")); }

    // Items and Selected are parallel: every new item arrives with its own unselected flag, which
    // lets the loops index both by the same position.
    void Add(const QString &Item)
    {
        Items.push_back(Item);
        Selected.push_back(false);
    }

    std::vector<QString> Items;
    std::vector<bool> Selected;
    int Index = -1;
    bool FailCopy = false;

protected:
    // A template because the two destination bases declare AddItem with different return types,
    // void for the list and int for the combo. The result is ignored, so one body serves both
    // overloads.
    template <class TDest>
    void CopyTo(TDest *Destination, const QString &Kind)
    {
        // Logged before the failure check, so an attempt that throws still shows up in the log.
        FLog->push_back(FTag + QStringLiteral(".CopySelection(") + Kind + QStringLiteral(")"));
        if (FailCopy)
            throw Exception(QStringLiteral("copy failed"));
        // Copies in ascending order, so the destination receives the items in source order. The
        // source is not changed.
        for (size_t i = 0; i < Items.size(); ++i)
            if (Selected[i])
                Destination->AddItem(Items[i], nullptr);
    }

    Log *FLog;
    QString FTag;
};

class TTestList : public TItemsDouble<TCustomZpMultiSelectListControl>
{
public:
    using TItemsDouble::TItemsDouble;
    // Stores only the index; neither the text nor the flags follow, which lets a test pair a
    // selected item with an empty text.
    void SetItemIndex(int Value) override { Index = Value; }
    void AddItem(const QString &Item, TObject *) override { Add(Item); }
    void SelectAll() override { Selected.assign(Items.size(), true); }
    int GetSelCount() override { return int(std::count(Selected.begin(), Selected.end(), true)); }
    void SetMultiSelect(bool Value) override { FMultiSelect = Value; }
};

class TTestCombo : public TItemsDouble<TCustomZpComboListControl>
{
public:
    using TItemsDouble::TItemsDouble;
    void SetItemIndex(int NewValue, bool Internal) override
    {
        Index = NewValue;
        Internals.push_back(Internal);
    }
    // Returns the position of the appended item: the first one added to an empty combo gives 0.
    int AddItem(const QString &Item, TObject *) override
    {
        Add(Item);
        return int(Items.size()) - 1;
    }
    // The Internal argument of each SetItemIndex call in order, showing which route a change took.
    std::vector<bool> Internals;
};

class ZpListControl : public TFormTest
{
protected:
    // Creates a control owned by and parented to the form, so tests use the raw pointer without
    // deleting it. Tag becomes the prefix of its log entries.
    template <class T>
    T *Make(const QString &Tag)
    {
        auto *C = new T(Form.get(), &Calls, Tag);
        C->SetParent(Form.get());
        C->SetBounds(10, 10, 250, 60);
        return C;
    }
    Log Calls;
};

TEST_F(ZpListControl, EmptyClearsTheItemAndTheText)
{
    auto *L = Make<TTestList>(QStringLiteral("L"));
    L->Add(QStringLiteral("Brno"));
    L->SetItemIndexValue(0);
    L->SetText(QStringLiteral("Brno"));
    EXPECT_FALSE(L->Empty());
    L->SetEmpty(false);
    EXPECT_EQ(L->ItemIndex(), 0) << "false changes nothing";
    L->SetEmpty(true);
    EXPECT_EQ(L->ItemIndex(), -1);
    EXPECT_EQ(L->Text(), QString());
    EXPECT_TRUE(L->Empty());
    // A selected item with an empty text is not empty.
    L->SetItemIndexValue(0);
    EXPECT_FALSE(L->Empty());

    auto *C = Make<TTestCombo>(QStringLiteral("C"));
    C->SetText(QStringLiteral("napsáno"));
    EXPECT_EQ(C->GetItemIndexPrg(), -1);
    EXPECT_FALSE(C->Empty()) << "typed text without an item";
    C->SetEmpty(true);
    EXPECT_TRUE(C->Empty());
    EXPECT_EQ(C->Internals, (std::vector<bool>{false})) << "cleared as a program change";
    C->SetItemIndexInt(2);
    C->SetItemIndexPrg(1);
    EXPECT_EQ(C->Internals, (std::vector<bool>{false, true, false}));
    // Both setters write the same Index, so the internal getter sees the 1 set by the program
    // call.
    EXPECT_EQ(C->GetItemIndexInt(), 1);

    // Required and empty is invalid, through the list's own notion of empty.
    L->SetEmpty(true);
    L->SetRequiredValue(true);
    EXPECT_FALSE(L->Valid());
    // The text is still empty here; the selected item alone satisfies the requirement.
    L->SetItemIndexValue(0);
    EXPECT_TRUE(L->Valid());
}

TEST_F(ZpListControl, MoveCopiesFirstThenDeletesOnceEachForEveryDestination)
{
    auto *L = Make<TTestList>(QStringLiteral("L"));
    auto *L2 = Make<TTestList>(QStringLiteral("L2"));
    auto *C = Make<TTestCombo>(QStringLiteral("C"));
    auto *C2 = Make<TTestCombo>(QStringLiteral("C2"));
    // Resets a source to a, b, c with a and c selected. Going through Add gives three flags, which
    // the indexing of 0 and 2 relies on.
    auto Fill = [](auto *X) {
        X->Items.clear();
        X->Selected.clear();
        for (const char *S : {"a", "b", "c"})
            X->Add(QString::fromLatin1(S));
        X->Selected[0] = X->Selected[2] = true;
    };
    struct TCase
    {
        const char *Name;
        std::function<void()> Move;
        Log Expected;
        // Both closures are called after the move and return the items as they are then.
        std::function<std::vector<QString>()> Destination;
        std::function<std::vector<QString>()> Source;
    } Cases[] = {
        {"list into combo", [&] { L->MoveSelection(C2); }, {"L.CopySelection(combo)", "L.DeleteSelected"},
            [&] { return C2->Items; }, [&] { return L->Items; }},
        {"list into list", [&] { L->MoveSelection(static_cast<TCustomZpListControl *>(L2)); },
            {"L.CopySelection(list)", "L.DeleteSelected"}, [&] { return L2->Items; }, [&] { return L->Items; }},
        {"combo into list", [&] { C->MoveSelection(static_cast<TCustomZpListControl *>(L2)); },
            {"C.CopySelection(list)", "C.DeleteSelected"}, [&] { return L2->Items; }, [&] { return C->Items; }},
        {"combo into combo", [&] { C->MoveSelection(C2); }, {"C.CopySelection(combo)", "C.DeleteSelected"},
            [&] { return C2->Items; }, [&] { return C->Items; }},
    };
    for (const TCase &K : Cases) {
        SCOPED_TRACE(K.Name);
        Fill(L);
        Fill(C);
        // The destinations are shared between cases; without this the second move into L2 would
        // leave a, c, a, c.
        L2->Items.clear();
        L2->Selected.clear();
        C2->Items.clear();
        C2->Selected.clear();
        Calls.clear();
        K.Move();
        Log Expected;
        for (const QString &E : K.Expected)
            Expected.push_back(E);
        EXPECT_EQ(Calls, Expected);
        EXPECT_EQ(K.Destination(), (std::vector<QString>{QStringLiteral("a"), QStringLiteral("c")}));
        EXPECT_EQ(K.Source(), (std::vector<QString>{QStringLiteral("b")})) << "the source lost the moved items";
    }

    // A copy that fails leaves the source whole.
    Fill(L);
    L->FailCopy = true;
    Calls.clear();
    EXPECT_THROW(L->MoveSelection(C), Exception);
    // The attempted copy is the only entry: the exception left MoveSelection before DeleteSelected
    // was reached.
    EXPECT_EQ(Calls, (Log{QStringLiteral("L.CopySelection(combo)")}));
    EXPECT_EQ(L->Items.size(), 3u);

    // The multi-select base's own operations.
    L->SetMultiSelect(true);
    EXPECT_TRUE(L->MultiSelect());
    // Works on the three items that the failed move left in the list, hence the count of 3.
    L->SelectAll();
    EXPECT_EQ(L->SelCount(), 3);
    L->ClearSelection();
    EXPECT_EQ(L->SelCount(), 0);
}

} // namespace
