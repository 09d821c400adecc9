// Select-all over a dataset that announces its row changes is answered without walking the rows:
// every sequence of selecting, deselecting, adding, inserting, deleting, editing and sorting
// rows must leave the grid exactly as the walk at select-all leaves it. Each sequence runs twice,
// over an in-memory dataset that announces (the list waits) and over the same dataset told to
// stay silent (the walk runs at once), and everything observable is compared: the count, the
// ordered and the table walks over the selection, the current row's mark, the copy for Excel
// and the painted grid.
#include "package/dataset/MemoryDSTestUtil.h"
#include "package/dataset/ZpDatasetFields.h"
#include "package/grid/CoolBookMarkList.h"
#include "package/grid/CustomCoolDBGridImp.h"
#include "package/grid/MemoryDBGrid.h"
#include "package/visual/VisualTestCore.h"
#include "package/visual/ZpWinControlTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// The same dataset without change announcements: a grid over it must walk at once.
class TSilentMemoryDS : public TMemoryDS
{
public:
    bool AnnouncesRowChanges() const override { return false; }
};

enum TStepKind { sSelectAll, sUnselectAll, sToggle, sGoto, sAppend, sInsert, sDelete, sEdit, sSortDesc,
                 sSelectColumn, sPaint, sCopy, sReopen };

struct TStep
{
    TStepKind Kind;
    int Row = 0; // record number, or column index for sSelectColumn
};

struct TSide
{
    std::unique_ptr<BaseTest::TTestZpForm> Form;
    std::unique_ptr<TMemoryDS> DS;
    TZpDataSource Src;
    TCoolDBGrid *Grid = nullptr;
    int Added = 0;

    TSide(bool Announcing, int Rows)
    {
        DS = Announcing ? std::make_unique<TMemoryDS>() : std::make_unique<TSilentMemoryDS>();
        DS->FieldDefs()->Add(QStringLiteral("A"), ftString, 20);
        DS->FieldDefs()->Add(QStringLiteral("N"), ftInteger, 0);
        DS->Open();
        for (int i = 1; i <= Rows; ++i)
            AddRow(DS.get(), {Variant(QStringLiteral("a%1").arg(i)), Variant(i)});
        DS->First();
        Form = BaseTest::ShownForm(400, 300);
        Grid = new TCoolDBGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 300, 260);
        Grid->SetOptions(Grid->Options() | TCoolGridOptions{cgoMultiSelect});
        Src.SetDataSet(DS.get());
        Grid->SetDataSource(&Src);
    }
    ~TSide()
    {
        delete Grid;
        Form.reset();
    }
    TBookmarkList *List() const { return Grid->BookMarks(); }

    void Run(const TStep &S)
    {
        switch (S.Kind) {
        case sSelectAll: Grid->Select_SelectAll(); break;
        case sUnselectAll: Grid->Select_UnSelectAll(); break;
        case sToggle:
            DS->SetRecNoValue(S.Row);
            List()->SetCurrentRowSelected(!List()->CurrentRowSelected());
            break;
        case sGoto: DS->SetRecNoValue(S.Row); break;
        case sAppend: AddRow(DS.get(), {Variant(QStringLiteral("new%1").arg(++Added)), Variant(100 + Added)}); break;
        case sInsert:
            DS->SetRecNoValue(S.Row);
            DS->Insert();
            DS->FieldByName(QStringLiteral("A"))->SetAsString(QStringLiteral("ins%1").arg(++Added));
            DS->FieldByName(QStringLiteral("N"))->SetAsInteger(200 + Added);
            DS->Post();
            break;
        case sDelete:
            DS->SetRecNoValue(S.Row);
            DS->Delete();
            break;
        case sEdit:
            DS->SetRecNoValue(S.Row);
            DS->Edit();
            DS->FieldByName(QStringLiteral("A"))->SetAsString(QStringLiteral("ed%1").arg(S.Row));
            DS->Post();
            break;
        case sSortDesc: DS->SortOnFields(QStringLiteral("DN"), false); break;
        case sSelectColumn: Grid->Select_SelectColumn(S.Row); break;
        case sPaint: Grid->grab(); break;
        case sCopy: Grid->InternalCopy(cfExcel, true); break;
        case sReopen:
            DS->Close();
            DS->Open();
            break;
        }
    }

    // What a user or a caller can see without marking anything, then the walks (which read
    // the entries).
    std::string Observe()
    {
        std::string Out = "count=" + std::to_string(List()->Count());
        Out += " current=" + DS->FieldByName(QStringLiteral("A"))->AsString().toStdString();
        Out += " marked=" + std::to_string(DS->IsEmpty() ? 0 : int(List()->CurrentRowSelected()));
        Grid->InternalCopy(cfExcel, true);
        Out += " copy=[" + QApplication::clipboard()->text().toStdString() + "]";
        Out += " ordered=";
        for (List()->Items_First(); !List()->Items_Eof(); List()->Items_Next())
            Out += ReadRow(List()->Items_GetBookMark()) + ",";
        Out += " table=";
        for (List()->HashItems_First(); !List()->HashItems_Eof(); List()->HashItems_Next())
            Out += ReadRow(List()->HashItems_GetBookMark()) + ",";
        return Out;
    }
    // The row a bookmark names ("?" for a deleted one); the current row stays.
    std::string ReadRow(const TBookmark &B)
    {
        if (!DS->BookmarkValid(B))
            return "?";
        const TBookmark Here = DS->GetBookmark();
        DS->GotoBookmark(B);
        const std::string A = DS->FieldByName(QStringLiteral("A"))->AsString().toStdString();
        DS->GotoBookmark(Here);
        return A;
    }
};

struct TCase
{
    const char *Name;
    int Rows;
    std::vector<TStep> Steps;
    // Whether the announcing side still waits after the steps (before anything is observed).
    bool StillPending;
};

const std::vector<TCase> &Cases()
{
    static const std::vector<TCase> C = {
        {"select all", 6, {{sSelectAll}}, true},
        {"then deselect one row", 6, {{sSelectAll}, {sToggle, 3}}, false},
        {"then move, paint and copy", 40, {{sSelectAll}, {sGoto, 5}, {sPaint}, {sCopy}}, true},
        {"then mark a marked row", 6, {{sSelectAll}, {sGoto, 2}, {sToggle, 2}, {sToggle, 2}}, false},
        {"then append", 6, {{sSelectAll}, {sAppend}}, false},
        {"then insert", 6, {{sSelectAll}, {sInsert, 2}}, false},
        {"then delete", 6, {{sSelectAll}, {sDelete, 4}}, false},
        {"then delete the last", 6, {{sSelectAll}, {sDelete, 6}, {sAppend}}, false},
        {"then edit", 6, {{sSelectAll}, {sEdit, 2}}, false},
        {"then sort", 6, {{sSelectAll}, {sSortDesc}}, false},
        {"then reopen", 6, {{sSelectAll}, {sReopen}}, false},
        {"then clear and append", 6, {{sSelectAll}, {sUnselectAll}, {sAppend}}, false},
        {"twice", 6, {{sSelectAll}, {sAppend}, {sSelectAll}, {sDelete, 1}}, false},
        {"over rows already marked", 6, {{sToggle, 2}, {sToggle, 5}, {sSelectAll}}, false},
        {"a column with nothing marked", 6, {{sSelectColumn, 1}}, true},
        {"a column, then delete", 6, {{sSelectColumn, 0}, {sDelete, 2}, {sToggle, 1}}, false},
        {"over one row", 1, {{sSelectAll}, {sDelete, 1}}, false},
        {"over no rows", 0, {{sSelectAll}, {sAppend}}, false},
    };
    return C;
}

class GridSelectAll : public ::testing::Test
{
protected:
    void SetUp() override { VisualTest::PinFontAndFreshCore(); }
};

TEST_F(GridSelectAll, WaitingEqualsWalkingOverEverySequence)
{
    for (const TCase &C : Cases()) {
        SCOPED_TRACE(C.Name);
        TSide Lazy(true, C.Rows), Eager(false, C.Rows);
        for (const TStep &S : C.Steps) {
            Lazy.Run(S);
            Eager.Run(S);
        }
        EXPECT_FALSE(Eager.List()->AllSelectedPending());
        EXPECT_EQ(Lazy.List()->AllSelectedPending(), C.StillPending);
        const QImage LazyImage = Lazy.Grid->grab().toImage(), EagerImage = Eager.Grid->grab().toImage();
        EXPECT_TRUE(LazyImage == EagerImage);
        EXPECT_EQ(Lazy.Observe(), Eager.Observe());
        EXPECT_FALSE(Lazy.List()->AllSelectedPending());
    }
}

TEST_F(GridSelectAll, WaitingKeepsTheCurrentRowAndEvents)
{
    TSide Lazy(true, 30);
    std::vector<int> Codes;
    Lazy.Grid->OnGridEvent = [&](TObject *, int Code, const QString &) { Codes.push_back(Code); };
    Lazy.DS->SetRecNoValue(12);
    Lazy.Grid->Select_SelectAll();
    EXPECT_TRUE(Lazy.List()->AllSelectedPending());
    EXPECT_EQ(Lazy.DS->RecNo(), 12);
    EXPECT_EQ(Lazy.List()->Count(), 30);
    EXPECT_NE(std::find(Codes.begin(), Codes.end(), 9), Codes.end());
    // The walk when the entries are read keeps the current row as well.
    Lazy.List()->Items_First();
    EXPECT_FALSE(Lazy.List()->AllSelectedPending());
    EXPECT_EQ(Lazy.DS->RecNo(), 12);
    EXPECT_EQ(Lazy.List()->Count(), 30);
}

TEST_F(GridSelectAll, AGridOutlivedByItsListenerTokenIsNotCalled)
{
    // The dataset outlives the grid: its next change must not reach the freed list.
    auto DS = MakeMemDS({{"A", ftString, 10}});
    for (int i = 0; i < 5; ++i)
        AddRow(DS.get(), {Variant(QStringLiteral("x%1").arg(i))});
    {
        auto Form = BaseTest::ShownForm(300, 200);
        TZpDataSource Src;
        auto *Grid = new TCoolDBGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetOptions(Grid->Options() | TCoolGridOptions{cgoMultiSelect});
        Src.SetDataSet(DS.get());
        Grid->SetDataSource(&Src);
        Grid->Select_SelectAll();
        ASSERT_TRUE(Grid->BookMarks()->AllSelectedPending());
        delete Grid;
    }
    AddRow(DS.get(), {Variant(QStringLiteral("y"))});
    EXPECT_EQ(DS->RecordCount(), 6);
}

TEST_F(GridSelectAll, MemoryGridWaitsOnlyWithoutGroups)
{
    auto Source = MakeMemDS({{"obor", ftString, 20}, {"n", ftInteger}});
    for (int i = 0; i < 8; ++i)
        AddRow(Source.get(), {Variant(i % 2 ? QStringLiteral("X") : QStringLiteral("Y")), Variant(i)});
    auto Form = BaseTest::ShownForm(400, 300);
    auto *Grid = new TMemoryDBGrid(Form.get());
    Grid->SetParent(Form.get());
    Grid->SetBounds(0, 0, 300, 260);
    Grid->SetOptions(Grid->Options() | TCoolGridOptions{cgoMultiSelect});
    Grid->SetSourceDataSet(Source.get());
    Grid->Open();
    Grid->Select_SelectAll();
    EXPECT_TRUE(Grid->BookMarks()->AllSelectedPending());
    EXPECT_EQ(Grid->BookMarks()->Count(), 8);
    Grid->Select_UnSelectAll();
    Grid->SetGroupFieldNames(QStringLiteral("obor"));
    Grid->Select_SelectAll();
    EXPECT_FALSE(Grid->BookMarks()->AllSelectedPending());
    EXPECT_EQ(Grid->BookMarks()->Count(), 8); // the two heads stay unmarked
    delete Grid;
}

} // namespace
