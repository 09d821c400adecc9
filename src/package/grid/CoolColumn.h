#pragma once
// The columns of a grid. A column (TCoolColumn) names the field it shows and carries its title,
// width limits, cell kind, catalog, filter (whose kind follows the column's kinds), sort direction
// and priority, footer summaries, frozen-band flag, parent column of multi-level titles, cell
// merging, check-box values, filter expression, display format and drawing events. The collection
// (TCoolColumns) gives out unique ids, finds columns by id and field name, rebuilds the columns from
// the dataset, keeps parent columns as wide as their shown children, and passes the columns' filter,
// settings and sort notices on to the grid (the first two not while it is updating).
#include "package/dataset/Cool_Types.h"
#include "package/dataset/GridColumnTypes.h"
#include "package/dataset/ZpDatasetTypes.h"
#include "package/grid/CoolCatalog.h"
#include "package/grid/CoolTitle.h"
#include "package/grid/CustomCoolDBGrid.h"
#include "package/grid/GridFilterBase.h"
#include "platform/Exceptions.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TCanvas;
class TCoolColumn;
class TCoolColumns;
class TZpDataSet;
class TZpField;

ZP_DECLARE_EXCEPTION(ECoolColumn, Exception);

// How DisplayFormat is applied: to the value as a number, an integer or a text, or the field's
// own display format.
enum TConvType { cctFloat, cctInteger, cctString, cctDisplayFormat };

using TCoolDBDrawEvent = std::function<void(TObject *Sender, TCanvas *Canvas, const TRect &CellRect,
    const TRect &TextRect, TZpField *Field, int ColumnIdx, bool Selected)>;
using TCoolColorDrawEvent = std::function<void(TObject *Sender, TColor &Color, TCGDrawState DrawState)>;
// Cell background and the horizontal, vertical and fixed line colours.
using TCoolColor2DrawEvent = std::function<void(TObject *Sender, TColor &Color, TColor &HLine, TColor &VLine,
    TColor &FixLine, TCGDrawState DrawState)>;
using TCoolCellDrawPropEvent = std::function<void(TObject *Sender, TCellInfoStruct &Cell)>;
using TCoolCellDHintEvent = std::function<void(TCoolColumn *Sender, TZpDataSet *DataSet, TDataHintStruct &DataHint)>;

// The kind of value of a field type; OldValue decides between kinds the type leaves open (an
// integer field may hold positive integers only, a float field integers, a date-time field dates
// or times only).
TFieldDataKind FieldTypeToFieldKind(TZpFieldType ft, TFieldDataKind OldValue);

// What the grid's defaults remember of a column (to reset the user's settings).
struct TCoolColumnDefaults
{
    int16_t Position = 0;
    bool TitleVisible = true;
    bool Visible = true;
    bool Band = false;
    int Width = 100;
    TSummaryType FooterSummaryType = cstNone;
    TSummaryType GroupFooterSummaryType = cstNone;
    TFieldDataKind FieldDataKind = fdk_unknown;
    int SortPriority = 0;
    TSortType SortType = csrtNo;
};

class TCoolColumn : public TCoolColumnBase
{
    ZP_CLASSNAME(TCoolColumn)
public:
    // Joins Collection, when given, with the next free unique id.
    explicit TCoolColumn(TCollection *Collection = nullptr);
    ~TCoolColumn() override;

    // The column collection and its grid (nullptr when none).
    TCoolColumns *ColumnsOf() const;
    TCustomCoolDBGrid *Grid() const;
    // The collection is updating.
    bool CollectionUpdating() const;

    // --- published ---
    int16_t UniqueID() const { return FUniqueID; }
    void SetUniqueID(int16_t Value) { FUniqueID = Value; }
    TColor ColorLine1() const { return FColorLine1; }
    void SetColorLine1(TColor Value) { FColorLine1 = Value; }
    TColor ColorLine2() const { return FColorLine2; }
    void SetColorLine2(TColor Value) { FColorLine2 = Value; }
    TColor HighLightColor() const { return FHighLightColor; }
    void SetHighLightColor(TColor Value) { FHighLightColor = Value; }
    TAlignFlags Align() const { return FAlign; }
    void SetAlign(TAlignFlags Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    TCoolTitle *Title() const { return FTitle.get(); }
    // Copies Value into the column's own title.
    void SetTitle(TCoolTitle *Value);
    bool ReadOnly() const { return FReadOnly; }
    void SetFReadOnly(bool Value);
    const QString &FieldName() const { return FFieldName; }
    void SetFieldName(const QString &Value);
    const QString &HintFieldName() const { return FHintFieldName; }
    void SetHintFieldName(const QString &Value) { FHintFieldName = Value; }
    const QString &TypeFieldName() const { return FTypeFieldName; }
    void SetTypeFieldName(const QString &Value) { FTypeFieldName = Value; }
    int Width() const { return FWidth; }
    // Lowered to MaxWidth, then raised to MinWidth (the minimum wins), each when not negative.
    void SetWidth(int NewValue);
    int MergePriority() const { return FMergePriority; }
    void SetFMergePriority(int Value);
    const QString &Hint() const { return FHint; }
    void SetHint(const QString &Value) { FHint = Value; }
    bool DefaultDrawing() const { return FDefaultDrawing; }
    void SetDefaultDrawing(bool Value) { FDefaultDrawing = Value; }
    TCatalog *Catalog() const { return FCatalog.get(); }
    // Copies Value's items into the column's own catalog.
    void SetFCatalog(TCatalog *Value);
    int16_t ParentColumnUID() const { return FParentColumnUID; }
    // The column's own id, or a parent that would make the column its own ancestor, becomes -1;
    // the new parent column is hidden (it shows as the header of its children).
    void SetParentColumnUID(int16_t NewValue);
    bool Expandable() const { return FExpandable; }
    void SetExpandable(bool Value) { FExpandable = Value; }
    int MaxWidth() const { return FMaxWidth; }
    void SetFMaxWidth(int Value) { FMaxWidth = Value; }
    int MinWidth() const { return FMinWidth; }
    void SetFMinWidth(int Value) { FMinWidth = Value; }
    bool EnableSort() const { return FEnableSort; }
    void SetEnableSort(bool Value) { FEnableSort = Value; }
    bool CheckValid() const { return FCheckValid; }
    void SetCheckValid(bool Value) { FCheckValid = Value; }
    bool CanAutoZoom() const { return FCanAutoZoom; }
    void SetCanAutoZoom(bool Value) { FCanAutoZoom = Value; }
    const QString &Check_ValueChecked() const { return FValChe; }
    void SetFValChe(const QString &Value);
    bool Check_ValueCheckedStored() const { return FValChe != QLatin1String("1"); }
    const QString &Check_ValueUnChecked() const { return FValUnChe; }
    void SetFValUnChe(const QString &Value);
    bool Check_ValueUnCheckedStored() const { return FValUnChe != QLatin1String("0"); }
    TCheckErrType Check_ErrorValueType() const { return FCheckErrorValueType; }
    void SetCheck_ErrorValueType(TCheckErrType Value) { FCheckErrorValueType = Value; }
    bool Band() const { return FBand; }
    void SetBand(bool Value);
    bool IgnoreTime() const { return FIgnoreTime; }
    void SetIgnoreTime(bool Value) { FIgnoreTime = Value; }
    const QString &WhereFunction() const { return FWhereFunction; }
    void SetWhereFunction(const QString &Value) { FWhereFunction = Value; }
    const QString &DisplayFormat() const { return FDisplayFormat; }
    // Always empty for the catalog kinds and image indexes.
    void SetFDTDF(const QString &Value);
    TConvType DisplayFormatConvert() const { return FDisplayFormatConvert; }
    void SetFDFCT(TConvType Value);
    TSummaryType FooterSummaryType() const { return FFooterSummaryType; }
    void SetFooterSummaryType(TSummaryType Value);
    TSummaryType GroupFooterSummaryType() const { return FGroupFooterSummaryType; }
    void SetGroupFooterSummaryType(TSummaryType Value);
    bool RowMerge() const { return FRowMerge; }
    void SetFRowMerge(bool Value);
    TColumnFilter *Filter() const { return FFilter.get(); }
    // The filter's type is not cft_none; set false switches it off (true is a misuse).
    bool GetFilterIsSet() const;
    void SetFilterIsSet(bool Value);
    TColumnDataType ColumnDataType() const { return FColumnDataType; }
    void SetDataType(TColumnDataType NewValue);
    TFieldDataKind FieldDataKind() const { return FFieldDataKind; }
    void SetFieldDataKind(int Index, TFieldDataKind NewValue);
    TSortType SortType() const { return FSortType; }
    void SetSortType(TSortType Value);
    int SortPriority() const { return FSortPriority; }
    void SetSortPriority(int Value);
    // The sort differs from the one remembered last; set false remembers it (true is a misuse).
    bool GetSortOrderChanged() const;
    void SetSortOrderChanged(bool Value);
    bool ImportantTitle() const { return FImportantTitle; }
    void SetImportantTitle(bool Value);
    bool ImportantData() const { return FImportantData; }
    void SetImportantData(bool Value);
    bool ImportantTitleRow() const { return FImportantTitleRow; }
    void SetImportantTitleRow(bool Value);

    // --- public ---
    // The bound field, bound again on every read: to the grid's dataset field of FieldName while
    // that dataset is active; dropped when it went or belongs to another dataset.
    TZpField *Field() { return GetField(); }
    TZpField *GetField();
    virtual void SetField(TZpField *NewValue);
    TZpField *HintField() const { return FHintField; }
    void SetHintField(TZpField *Value) { FHintField = Value; }
    TZpField *TypeField() const { return FTypeField; }
    void SetTypeField(TZpField *Value) { FTypeField = Value; }
    TCoolDataLinkBase *DataLink() const { return FDataLink; }
    void SetDataLink(TCoolDataLinkBase *Value) { FDataLink = Value; }
    // One text line in the grid's font: -1 for a column made directly, 16 after the collection's
    // Add or FastAdd, measured once the grid updates its columns.
    int XHeight() const { return FXHeight; }
    void SetXHeight(int Value) { FXHeight = Value; }
    const QString &FooterSummaryText() const { return FFooterSummaryText; }
    void SetFooterSummaryText(const QString &Value) { FFooterSummaryText = Value; }
    bool TitleVisible() const { return FTitleVisible; }
    void SetTitleVisible(bool Value);
    bool LastVisible() const { return FLastVisible; }
    void SetLastVisible(bool Value) { FLastVisible = Value; }
    TCoolColumn *ParentColumn() const { return GetParentColumn(); }
    TCoolColumn *GetParentColumn() const;
    QString AsDisplayText() { return GetAsDisplayText(); }
    QString GetAsDisplayText();
    TColumnDataType ColumnDataTypeForThisRow() { return GetColumnDataTypeForThisRow(); }
    TColumnDataType GetColumnDataTypeForThisRow();
    // The cell's text (Algorithms of the display format); false with "(NIL)" without a field and
    // "(FMT ERROR)" when the format does not fit the value.
    bool GetFieldAsString(QString &Text);
    // The same for the field GetField has just given (a painter that has it at hand).
    bool GetFieldAsString(TZpField *F, QString &Text);
    // The same written into Text's own buffer where the field can append its text there (a
    // painter reusing one string for every cell); a null value then leaves Text empty, not null.
    bool GetFieldAsStringInPlace(TZpField *F, QString &Text);

    TCoolColumnDefaults Default;

    TCoolDBDrawEvent OnDrawDataCell;
    TCoolColorDrawEvent OnGetFontColor;
    const TCoolColor2DrawEvent &OnGetCellColor() const { return FOnGetCellColor; }
    void SetOnGetBrushColor(TCoolColor2DrawEvent Value);
    TCoolCellDrawPropEvent OnGetCellInfo;
    TCoolCellDHintEvent OnGetCellHint;

    // Both summaries cstNone without notices; with refresh the grid recomputes them.
    void ClearFooters(bool refresh);
    void DoGetBrushColor(TColor &Color, TColor &HLine, TColor &VLine, TColor &FixLine, TCGDrawState DrawState);
    // False for the kinds without a filter cell and for an invisible filter.
    bool isFilterVisible() const;
    // Recomputes the grid's visible rectangle and repaints it (not while it paints).
    void Invalidate(TObject *Sender = nullptr);
    // Moves the column; the collection's id lookup starts afresh.
    void SetIndex(int Value);

    QString Make_GetFieldName(bool Order) override;

protected:
    QString GetDisplayName() const override;
    // To another column: the published properties, in their order, through its setters (the title,
    // catalog and filter copied into its own).
    void AssignTo(TPersistent *Dest) override;

private:
    friend class TCoolColumns;
    // The columns collection the column was last found in, by its collection: a cell's paint asks
    // for the grid several times, and a type check for each ask shows.
    mutable TCollection *FGridCollection = nullptr;
    mutable TCoolColumnsBase *FGridColumns = nullptr;
    mutable unsigned FGridGeneration = 0;
    void FilterNotice(bool FieldAssignedOnly);
    void SettingsNotice();
    void OrderNotice();
    // A new filter of the kind the column's kinds call for, taking over the old one's settings.
    void RecreateFilter();
    // The column in a collection that is not updating.
    TCoolColumns *ColumnsNotUpdating() const;
    // In a collection that is not updating: the grid zooms (with cgoAutoZoom) and sizes its
    // horizontal bar, the parents follow their children's widths, the grid repaints.
    void ShownChanged();
    void UnbindField();

    int16_t FUniqueID = -1;
    TColor FColorLine1 = TColor(0x1FFFFFFF);
    TColor FColorLine2 = TColor(0x1FFFFFFF);
    TColor FHighLightColor = TColor(0xFFFFFF);
    TAlignFlags FAlign = afLeft;
    bool FVisible = true;
    std::unique_ptr<TCoolTitle> FTitle;
    bool FReadOnly = false;
    QString FFieldName;
    QString FHintFieldName;
    QString FTypeFieldName;
    int FWidth = 0;
    int FMergePriority = 0;
    QString FHint;
    bool FDefaultDrawing = true;
    std::unique_ptr<TCatalog> FCatalog;
    int16_t FParentColumnUID = -1;
    bool FExpandable = false;
    int FMaxWidth = -1;
    int FMinWidth = 20;
    bool FEnableSort = true;
    bool FCheckValid = false;
    bool FCanAutoZoom = true;
    QString FValChe = QStringLiteral("1");
    QString FValUnChe = QStringLiteral("0");
    TCheckErrType FCheckErrorValueType = cct_unchecked;
    bool FBand = false;
    bool FIgnoreTime = false;
    QString FWhereFunction;
    QString FDisplayFormat;
    TConvType FDisplayFormatConvert = cctDisplayFormat;
    TSummaryType FFooterSummaryType = cstNone;
    TSummaryType FGroupFooterSummaryType = cstNone;
    bool FRowMerge = false;
    std::unique_ptr<TColumnFilter> FFilter;
    TColumnDataType FColumnDataType = cdtStandart;
    TFieldDataKind FFieldDataKind = fdk_unknown;
    TSortType FSortType = csrtNo;
    int FSortPriority = 0;
    TSortType FSortTypeSnapshot = csrtNo;
    int FSortPrioritySnapshot = 0;
    bool FImportantTitle = false;
    bool FImportantData = false;
    bool FImportantTitleRow = false;

    TZpField *FField = nullptr;
    TZpField *FHintField = nullptr;
    TZpField *FTypeField = nullptr;
    TCoolDataLinkBase *FDataLink = nullptr;
    int FXHeight = -1;
    QString FFooterSummaryText;
    bool FTitleVisible = true;
    bool FLastVisible = true;
    TCoolColor2DrawEvent FOnGetCellColor;
};

class TCoolColumns : public TCoolColumnsBase
{
    ZP_CLASSNAME(TCoolColumns)
public:
    TCoolColumns(TCustomCoolDBGrid *CGrid, TEventFilterChanged OnFiltersChanged, TNotifyEvent OnSettingsChanged);
    ~TCoolColumns() override;

    // A new column at the end (line height 16); the grid's cell state follows (in a batch, at its end).
    TCoolColumn *Add();
    // A new column with field, caption, parent and visibility, without the grid's updates.
    TCoolColumn *FastAdd(const QString &FieldName, const QString &TitleCaption, int ParentUID, bool Visible);
    TCoolColumn *GetColumn(int Index) const;
    TCoolColumn *Items(int Index) const { return GetColumn(Index); }
    // Copies Value into the column at Index.
    void SetColumn(int Index, TCoolColumn *Value);

    // 1 + the largest id (the first column gets 1).
    int GetNextUniqueID() const;
    int GetColumnUniqueIDByIndex(int idx) const;
    // By unique id, through a one-entry cache; -1 or nullptr when none.
    int GetColumnIndexByUniqueID(int UniqueID);
    TCoolColumn *GetColumnByUniqueID(int UniqueID);
    TZpField *GetFieldByUniqueID(int UniqueID);
    void ClearCache();
    // ASCII letters compared without case, others exactly.
    TCoolColumn *GetColumnByFieldName(const QString &field) const;
    // One column per visible field of the grid's dataset, in field order.
    void RebuildColumns();
    // A field is going: the columns bound to it are bound to none. The grid calls it when it
    // hears of a component's end, with the component half gone (so it is taken as a component).
    void ForgetField(const TComponent *Field);

    bool GetFiltersChanged() const;
    void SetFiltersChanged(bool Value);
    bool FiltersChanged() const { return GetFiltersChanged(); }
    bool GetSortOrderChanged() const;
    void SetSortOrderChanged(bool Value);
    bool SortOrderChanged() const { return GetSortOrderChanged(); }
    bool GetIsAnyFilterSet() const;
    bool IsAnyFilterSet() const { return GetIsAnyFilterSet(); }
    // Every column remembers whether it is visible.
    void UpdateLastVisible();
    // The column at parentIdx is an ancestor of some column.
    bool IsAParent(int parentIdx) const;
    // Every parent column as wide as its shown children (and child parents).
    void UpdateParentWidths();
    // Whether some column names UID as its parent column.
    bool IsParentUID(int UID) const;

    void EndUpdate() override;
    // Many columns change at once (the grid binds them to a dataset that opened): the columns
    // update once at EndBatch, and the settings, filter and repaint notices that their changes
    // raise meanwhile reach the grid once each, afterwards. Nests with BeginUpdate: a notice
    // raised under a further BeginUpdate is dropped as usual.
    void BeginBatch();
    void EndBatch();
    // The columns' repaint requests (each lays the grid out anew), the collection's updates among
    // them, wait until the last EndRepaints, which passes them on once (true: it laid the grid out
    // and repainted it); inside a batch, the batch passes them on, and a batch inside the holds
    // leaves them to the last EndRepaints.
    void BeginRepaints() { ++FRepaintHolds; }
    bool EndRepaints();

    const TEventFilterChanged &OnFiltersChanged() const { return FOnFiltersChanged; }
    TNotifyEvent OnOrderChanged;
    TNotifyEvent OnSettingsChanged;

protected:
    void Update(TCollectionItem *Item) override;
    void Notify(TCollectionItem *Item, TCollectionNotification Action) override;

private:
    friend class TCoolColumn;
    bool IsAncestorOf(const TCoolColumn *Ancestor, const TCoolColumn *Column) const;
    // Per column: it is an ancestor of some column.
    std::vector<char> AncestorFlags() const;
    void Upd(int i, const std::vector<char> &Parents, int Depth);

    // Holds a notice when a batch runs at the current update level; true when held.
    bool HoldSettingsNotice();
    bool HoldFilterNotice(bool FieldAssignedOnly);
    bool HoldInvalidate();
    // True when it laid the grid out.
    bool PassHeldInvalidate();
    bool Holding() const { return FBatch > 0 && UpdateCount() == FBatchLevel; }
    // An update of its own runs inside a batch (not the batch's own update).
    bool InBatch() const { return FBatch > 0 && UpdateCount() > FBatchLevel; }
    // The parent ids change with the columns and their parents.
    void ParentsChanged() { FParentUIDsValid = false; }

    TEventFilterChanged FOnFiltersChanged;
    int FCacheUID = -1;
    int FCacheIdx = -1;
    // The ids that columns name as parents, sorted; made on demand. A column leaving is still in
    // the list while it is told so; it does not count then.
    mutable std::vector<int16_t> FParentUIDs;
    mutable bool FParentUIDsValid = false;
    const TCollectionItem *FLeaving = nullptr;
    int FBatch = 0;
    int FBatchLevel = 0;
    int FRepaintHolds = 0;
    bool FHeldSettings = false;
    bool FHeldFilters = false;
    bool FHeldFieldAssignedOnly = true;
    bool FHeldInvalidate = false;
};
