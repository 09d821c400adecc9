#pragma once
// The memory grid: a copy of another dataset held in a TMemoryDS that the grid owns. Filters and
// sorting reload the copy from the source in memory (no query runs again); on the copy the grid
// builds a tree (key and parent-key fields) or nested groups with title and footer rows, shows
// column footers, and writes edits of the copy back to the source by a key field. Loading,
// footers, write-back and row heights live in MemoryDBGrid.cpp; the outline (expanding,
// moving between heads, keys, clicks and the drawing of the indent and the group title rows)
// in MemoryDBGridOutline.cpp.
#include "package/dataset/MemoryDS.h"
#include "package/grid/ZpGridDataSet.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

// The targets of a move between heads.
enum TGotohead { gParent, gPrevSibling, gChild, gNextSibling };

// Lets the owner change the text of a group title row and ask for it as rich text.
using TCoolMemTextTitleEvent = std::function<void(TObject *Sender, PRowDrawInfo RowDrawInfo, TZpField *Field,
    QString &Text, bool &bHTML, TCanvas *Canvas)>;

class TMemoryDBGrid : public TZpGridDataSetCustom
{
    ZP_CLASSNAME(TMemoryDBGrid)
public:
    // OnGridEvent codes of the memory grid: the copy could not be opened (it stays closed), and a
    // row posted in the copy could not be appended to the source (the copy keeps it).
    static constexpr int cGridEventOpenFailed = 12;
    static constexpr int cGridEventAppendFailed = 13;

    explicit TMemoryDBGrid(TComponent *AOwner);
    ~TMemoryDBGrid() override;

    // --- published ---
    bool GetActive();
    void SetActive(bool Value);
    bool Active() { return GetActive(); }
    TZpDataSet *GetSourceDataSet() const;
    void SetSourceDataSet(TZpDataSet *Value);
    TZpDataSet *SourceDataSet() const { return GetSourceDataSet(); }
    const QString &GroupFieldNames() const { return FGroupFieldNames; }
    void SetGroupFieldNames(const QString &Value);
    TGroupStyle GroupStyle() const { return FGrpS; }
    void SetGroupStyle(TGroupStyle Value) { FGrpS = Value; }
    TGroupDir GroupDir() const { return FGrpDir; }
    void SetGroupDir(TGroupDir Value) { FGrpDir = Value; }
    // The height of group title rows (the base grid's TitleRowHeight is its column titles').
    int GroupTitleRowHeight() const { return FTitleRowHeightM; }
    void SetGroupTitleRowHeight(int Value);
    int FooterRowHeight() const { return FFooterRowHeight; }
    void SetFooterRowHeight(int Value);
    const QString &SourceKeyFieldName() const { return FSourceKeyFieldName; }
    void SetSourceKeyFieldName(const QString &Value) { FSourceKeyFieldName = Value; }
    const QString &ParentFieldName() const { return FParentFieldName; }
    void SetParentFieldName(const QString &Value) { FParentFieldName = Value; }
    TZpImageIndex TreeIconExpandedIndex() const { return FTreeIconExpandedIndex; }
    void SetTreeIconExpandedIndex(TZpImageIndex Value) { FTreeIconExpandedIndex = Value; }
    TZpImageIndex TreeIconColapsedIndex() const { return FTreeIconColapsedIndex; }
    void SetTreeIconColapsedIndex(TZpImageIndex Value) { FTreeIconColapsedIndex = Value; }
    TZpImageIndex TreeIconNodeIndex() const { return FTreeIconNodeIndex; }
    void SetTreeIconNodeIndex(TZpImageIndex Value) { FTreeIconNodeIndex = Value; }

    TCoolMemTextTitleEvent OnGetTitleText;
    TCoolTreeIconEvent OnGetTreeIcon;
    TZpDataSetNotifyEvent Internaldataset_AfterPost, Internaldataset_BeforePost, Internaldataset_AfterInsert,
        Internaldataset_BeforeDelete, Internaldataset_AfterEdit;

    // --- public ---
    TMemoryDS *iGetInternalDataSet();
    void iSetInternalDataSet(TMemoryDS *NewValue) { SetInternalDataSet(NewValue); }
    TMemoryDS *InternalDataSet() { return iGetInternalDataSet(); }
    const std::vector<TObject *> &GroupItems() const { return FGroupItems; }
    const std::vector<TCoolColumn *> &GroupColIdxs() const { return FGroupCols; }
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    void ReOpen(bool createColumns);
    void InitSortFlags();
    bool SynchronizePositionInSourceDataset();
    int GetActiveRowLevel();
    bool CurrentRowHasChildren();

    // --- overrides of the base grid ---
    int GetRecordCount() override;
    TRowDrawType GetRowType(int rowidx) override;
    TRowDrawType GetActiveRowType() override;
    int GetRowHeight(int idx) override;
    void SetRowHeight(int idx, int value) override;
    void FooterTypeChanged(int colidx) override;
    void GroupFooterTypeChanged(int colidx) override;
    QString GetGroupFooterText(int colidx) override;
    bool iCanDoFilterApply() override;
    // Only a copy without groups or a tree holds data rows alone, none of them hidden (its
    // filter hides the rows of collapsed heads).
    bool SelectAllMarksEveryRecord() override { return FGroupFieldNames.isEmpty() && FParentFieldName.isEmpty(); }
    // A closed grid has nothing to re-run: its next open loads with the current filters, order
    // and groups.
    void DataSetReactive() override;
    void DoAppendRecord() override;

    // --- the outline (MemoryDBGridOutline.cpp) ---
    void ExpandRow(bool ExpandChilds) override;
    void CollapseRow(bool CollapseChilds) override;
    void ExpandOrCollapseRow();
    bool IsExpandable() override;
    bool IsExpanded() override;
    void ExpandAll() override;
    void CollapseAll() override;
    void ExpandLevel(int Level);
    void CollapseLevel(int Level);
    void GotoHead(TGotohead typ);
    bool GotoFirstHead();
    bool GotoNextHead();
    bool LocateStr(const QString &FieldName, const Variant &Value) override;
    void CellDBlClick(bool &canedit) override;
    void OnLevelClick(int rowidx, int X, int Y, TShiftState Shift) override;
    void InternalSelect_Title() override;
    int GetRowsFirstColOfs(int Index) override;
    void DrawFirstCol(TCanvas *Canvas, TRect &Rect, const TCellInfoStruct &CellInfo) override;
    void DrawDataRowF(TCanvas *Canvas, TPoint &Pos) override;
    // Group, tree and footer rows paint from more than the row: every row is painted.
    bool RowsReusable() override { return false; }
    void KeyDown(WORD &Key, TShiftState Shift) override;

    // The level-shown flags of one expand: one per level of the copy (a group footer counts one
    // level deeper) and one more for the members of the deepest heads.
    static int ShownFlagCount(int DeepestLevel) { return DeepestLevel + 3; }

protected:
    // --- the internal-dataset grid's hooks ---
    TZpDataSet *CreateDataset() override;
    void DestroyDataSet(TZpDataSet *DataSet) override;
    bool IsDataSetOK(TZpDataSet *DataSet) override;
    void PrepareDataSetBeforeQuery(TZpDataSet *DataSet) override;
    void ModifyDataSetQuery(TZpDataSet *DataSet) override;
    void PrepareDataSetAfterQuery(TZpDataSet *DataSet) override;
    void ChangeScale(int M, int D) override;

    // The copy's AfterDataLoadFromDataSet: sorts and shapes the loaded copy.
    void InitFilter(TZpDataSet *DataSet);
    void AfterPostInsertedRow(TZpDataSet *DataSet);

private:
    // After an expand (CountBuffers: the visible rows changed their count too) or a collapse.
    void RefreshAfterOutlineChange(bool CountBuffers);
    // The system data of buffer row rowidx (nullptr when the row has none).
    PSysData RowSysData(int rowidx);
    // The copy's handlers off while it loads, and on again after.
    void RemoveCopyHandlers();
    void InstallCopyHandlers();
    // Loads the copy from the source through the grid's filter program.
    void LoadCopy();
    // The key field of the copy when write-back by key can run (else nullptr).
    TZpField *WriteBackKey();
    void CopyBeforeDelete(TZpDataSet *DataSet);
    void CopyAfterPost(TZpDataSet *DataSet);
    void CopyAfterInsert(TZpDataSet *DataSet);
    // The level width (16 px at the grid's DPI).
    int LevelWidth();
    // The deepest level of the copy's rows (footers one deeper), for the expand's level flags.
    int DeepestLevel();
    // The expand-button and node icons of a row, after the overrides and the owner's event.
    void RowIcons(bool Expanded, bool Head, bool TitleRow, int &Button, int &Node);
    void DrawGroupTitleRow(TCanvas *Canvas, TPoint &Pos, PSysData SD);
    // The first head (FromEnd) or the next one in the group direction; whether one is current.
    bool MoveToHead(bool FromEnd);

    std::unique_ptr<TZpDataSource> FExtDataSource;
    QString FGroupFieldNames;
    std::vector<int> FGroupFooterColIdx;
    int FFooterRowHeight = 20;
    int FTitleRowHeightM = 20;
    QString FSourceKeyFieldName;
    std::vector<TCoolColumn *> FGroupCols;
    int FRecalculateGroupsFlag = 0;
    TZpImageIndex FTreeIconExpandedIndex = -1;
    TZpImageIndex FTreeIconColapsedIndex = -1;
    TZpImageIndex FTreeIconNodeIndex = -1;
    TMemoryDS *FCopy = nullptr;
};
