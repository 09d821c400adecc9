#pragma once
// The filter of one grid column. It owns the filter the user edits (the actual data), a backup
// while the custom-filter dialog runs, and the history of the filters applied (most recent
// first, at most 15, no duplicates). It answers what the grid, the filter-line combo, the type
// menu, the dialog and the settings store ask (type, text, catalog index, check state, options,
// conjunction, name, validity, description), applies their changes by fixed rules and tells its
// listeners, and gives the filter's SQL condition and encoded client filter. Addressing: a
// history index h of -1 is the actual data, h >= 0 history entry h; a condition index c of -1 is
// the whole filter, c >= 0 condition c, and -2 all conditions at once (the dialog's batch menu).
// The kinds (GridFilters_*.h) supply the type sets, validity, per-condition outputs and key rules.
#include "package/dataset/GridColumnTypes.h"
#include "package/grid/GridFilterData.h"
#include "package/grid/GridFilterTypes.h"
#include "package/visual/ZpUDef.h"
#include "platform/Component.h"
#include "platform/DateUtils.h"
#include "platform/Graphics.h"
#include "platform/SysUtils.h"
#include "platform/Types.h"

#include <QByteArray>
#include <QChar>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class TCanvas;
class TCatalog;
class TCatalogItem;
class TCoolColumn;
class TCoolColumnBase;
class TMenuItem;
class TStrings;
class TZpField;
class TZpImageList;

// The filter kinds a column chooses among (FilterClassFor in GridFilterFactory.h).
enum TColumnFilterClass {
    cfcNone,       // no filtering
    cfcString,
    cfcNumber,
    cfcDateTime,
    cfcCheckBox,
    cfcCatalogStr, // catalog whose display texts are texts
    cfcCatalogNum, // catalog whose display texts are numbers
    cfcNULL,       // only whether the value is empty
};

// The number format the filters parse values with: the user's settings with "." as the decimal
// separator.
const TFormatSettings &FormatSettingNum();

class TColumnFilter : public TPersistent
{
    ZP_CLASSNAME(TColumnFilter)
public:
    TColumnFilter(TCoolColumnBase *ParentColumn, TEventFilterChanged OnChanged);
    // Tells the open filter-line combo first.
    ~TColumnFilter() override;

    TCoolColumnBase *ParentColumn() const { return FParentColumn; }
    // The owning column (nullptr when the filter has none or it is no grid column).
    TCoolColumn *Column() const;
    // The kind of this filter object.
    virtual TColumnFilterClass FilterClass() const = 0;

    // ---- what the kinds supply ----------------------------------------------------------------

    // The catalog item a condition refers to; none here.
    virtual TCatalogItem *GetHistoricalConditionsCatalogItemExtra(TFilterType FilterType, int ConditionIndex,
        int ComboItemID, TConditionTextType FilterTextType) const;
    // The kind's starting type.
    virtual void iSetDefaultFilterType();
    virtual bool iGetDirectTextEditationPossible(int ConditionIndex) const;
    // The left margin of the text editor in the cell.
    virtual int iGetConditionEditMarginLeft(int ConditionIndex, int MaxMargin) const;
    virtual TFilterType GetDefaultFilterType() const;
    virtual TSetOfFilterType iGetPossibleFilterTypesFor() const = 0;
    virtual TColumnFilterConditionOptions GetPossibleFilterOptions() const = 0;
    // The SQL text and the encoded record(s) of condition ConditionIndex (-1: the whole filter);
    // here what iGetSQLWhere gives.
    virtual QString iGetSQLWhereString(int ConditionIndex) const;
    virtual QByteArray iGetSQLWhereFilter(int ConditionIndex) const;
    // The combo item identifier of the value at (Index, ConditionIndex): -9 for a set type, 0
    // for cft_none; the catalog, check-box and empty-value kinds have their own.
    virtual int GetHistoricalComboItemIDFor(int Index, int ConditionIndex) const;
    // Whether the value at ConditionIndex can be applied.
    virtual bool GetIsConditionTextValid(int ConditionIndex) const = 0;
    // Draws the kind's part of a filter cell; may narrow Rect and change Text. Nothing here.
    virtual void iDrawCondition(TCanvas *Canvas, TFilterType FilterType, int ConditionIndex, int ComboItemID,
        TRect &Rect, QString &Text) const;
    // Whether the cell offers a drop-down: here when the history holds a filter that is on.
    virtual bool iCanDropDown(int ConditionIndex) const;
    // The combo list: the history (the off item first when there is any).
    virtual void UpdateComboItemsFor(TStrings *Items, int ConditionIndex) const;
    // The editor's key filter; every key here.
    virtual bool IsPressedKeyValid(const QString &Text, int SelStart, QChar Key) const;
    // Clean-up of pasted text; NewText stays as the caller passed it here.
    virtual void ModifyPastedText(const QString &PastedText, QString &NewText) const;
    // The filter becomes equal to the current row's value.
    virtual void SetFilterByField() = 0;

    // ---- values: whole actual filter, actual condition c, whole history entry h, entry h's c ----

    TFilterType GetFilterType() const { return GetHistoricalConditionType(-1, -1); }
    TFilterType GetConditionType(int c) const { return GetHistoricalConditionType(-1, c); }
    TFilterType GetHistoricalFilterType(int h) const { return GetHistoricalConditionType(h, -1); }
    TFilterType GetHistoricalConditionType(int h, int c) const;

    TConditionTextType GetFilterTextType() const { return GetHistoricalConditionTextType(-1, -1); }
    TConditionTextType GetConditionTextType(int c) const { return GetHistoricalConditionTextType(-1, c); }
    TConditionTextType GetHistoricalFilterTextType(int h) const { return GetHistoricalConditionTextType(h, -1); }
    TConditionTextType GetHistoricalConditionTextType(int h, int c) const;

    // Empty unless the value is a text.
    QString GetFilterText() const { return GetHistoricalConditionText(-1, -1); }
    QString GetConditionText(int c) const { return GetHistoricalConditionText(-1, c); }
    QString GetHistoricalFilterText(int h) const { return GetHistoricalConditionText(h, -1); }
    QString GetHistoricalConditionText(int h, int c) const;

    // -1 unless the value is a catalog item.
    int32_t GetFilterIndex() const { return GetHistoricalConditionIndex(-1, -1); }
    int32_t GetConditionIndex(int c) const { return GetHistoricalConditionIndex(-1, c); }
    int32_t GetHistoricalFilterIndex(int h) const { return GetHistoricalConditionIndex(h, -1); }
    int32_t GetHistoricalConditionIndex(int h, int c) const;

    // False unless the value is a check state.
    bool GetFilterCheckBoxState() const { return GetHistoricalConditionCheckBoxState(-1, -1); }
    bool GetConditionCheckBoxState(int c) const { return GetHistoricalConditionCheckBoxState(-1, c); }
    bool GetHistoricalFilterCheckBoxState(int h) const { return GetHistoricalConditionCheckBoxState(h, -1); }
    bool GetHistoricalConditionCheckBoxState(int h, int c) const;

    // Read repaired: an option counts only while the filter's Options offer it.
    TColumnFilterConditionOptions GetFilterOptions() const { return GetHistoricalConditionOptions(-1, -1); }
    TColumnFilterConditionOptions GetConditionOptions(int c) const { return GetHistoricalConditionOptions(-1, c); }
    TColumnFilterConditionOptions GetHistoricalFilterOptions(int h) const { return GetHistoricalConditionOptions(h, -1); }
    TColumnFilterConditionOptions GetHistoricalConditionOptions(int h, int c) const;
    TColumnFilterConditionOptions GetRepairedOptions(TColumnFilterConditionOptions Value) const;

    TCatalogItem *GetFilterCatalogItem() const { return GetHistoricalConditionsCatalogItem(-1, -1); }
    TCatalogItem *GetConditionsCatalogItem(int c) const { return GetHistoricalConditionsCatalogItem(-1, c); }
    TCatalogItem *GetHistoricalFilterCatalogItem(int h) const { return GetHistoricalConditionsCatalogItem(h, -1); }
    TCatalogItem *GetHistoricalConditionsCatalogItem(int h, int c) const;

    TFilterConditionConjuction GetFilterConjuction() const { return GetHistoricalFilterConjuction(-1); }
    TFilterConditionConjuction GetHistoricalFilterConjuction(int h) const;
    int GetHistoricalConditionsCount(int h) const;

    // ---- other queries ------------------------------------------------------------------------

    int GetHistorySize() const { return int(FDataHistory.size()); }
    bool GetIsAnythingInHistoryExceptNone() const;
    QString GetHistoricalFilterName(int h) const;
    // "vlastní filtr" (with "(name)") for a custom filter, else the filter text.
    QString GetFilterNameToDisplay() const { return GetHistoricalFilterNameToDisplay(-1); }
    QString GetHistoricalFilterNameToDisplay(int h) const;
    // The hint over the filter cell, e.g. «rovná se 'a'  a  obsahuje 'b'».
    QString GetTextDescription() const;
    bool GetIsFilterTextValid() const { return GetIsConditionTextValid(-1); }
    bool GetConditionDirectTextEditationPossible(int c) const;
    bool GetFilterDirectTextEditationPossible() const { return GetConditionDirectTextEditationPossible(-1); }
    int GetConditionEditMarginLeft(int c, int MaxMargin) const;
    int GetFilterEditMarginLeft(int MaxMargin) const { return GetConditionEditMarginLeft(-1, MaxMargin); }

    // ---- whole-filter setters (condition 0 of the actual data); each tells the listeners ------

    void SetFilterType(TFilterType Value);
    // Before a value is stored into a filter that is off or custom: one condition of the kind's
    // default type (cft_equal with cfo_ReadOnly).
    void UpdateFilterTypeForNewFilter(TFilterType ft);
    void SetFilterText(const QString &Value);
    void SetFilterIndex(int32_t Value);
    void SetFilterCheckBoxState(bool Value);
    void SetFilterOptions(TColumnFilterConditionOptions Value);
    // Tells the listeners only when there are two or more conditions.
    void SetFilterConjuction(TFilterConditionConjuction Value);
    TFilterOptions Options() const { return FOptions; }
    void SetOptions(TFilterOptions Value);

    // ---- per-condition setters (c < 0: the whole-filter setter) ------------------------------

    void SetConditionType(int c, TFilterType Value);
    // Before a value is stored into condition c that is off: the type of the nearest condition
    // before it that has one, else after it, else the default (cft_equal with cfo_ReadOnly).
    void UpdateFilterTypeForNewCondition(int c);
    void SetConditionText(int c, const QString &Value);
    void SetConditionIndex(int c, int32_t Value);
    void SetConditionCheckBoxState(int c, bool Value);
    void SetConditionOptions(int c, TColumnFilterConditionOptions Value);
    void ClearCondition(int c);
    void DeleteCondition(int c);
    void ClearHistory();
    // Tells the listeners only when entry 0 went.
    void DeleteHistoryItem(int h);
    // Plain forwards to the actual data (the custom-filter dialog's); they tell nobody.
    void ReduceConditions();
    void DeleteAllConditions();
    void AddCondition();

    // ---- apply and cancel ---------------------------------------------------------------------

    // Whether the actual filter differs from the one applied last (history entry 0).
    bool GetChanged() const;
    // false records the actual filter as applied; true is a misuse.
    void SetChanged(bool Value);
    void BackupFilter();
    // The backup back into the actual data (the dialog's Cancel); tells only the column.
    void RestoreFilter();
    // With Index -1: the actual filter is the same as history entry HistoryIndex; with Index >= 0
    // actual condition Index is the same as condition ConditionIndex of that one-condition entry.
    bool IsSameAs(int Index, int ConditionIndex, int HistoryIndex) const;

    // ---- possible types -----------------------------------------------------------------------

    // The kind's set; for c >= 0 without cft_custom, for c = -2 without cft_none and cft_custom.
    TSetOfFilterType GetPossibleFilterTypesFor(int c) const;
    TSetOfFilterType GetPossibleFilterTypes() const { return GetPossibleFilterTypesFor(-1); }
    bool GetPossibleFilterType(TFilterType t) const;
    // The next or previous type after the current one at c (stepping wraps).
    TFilterType GetPossibleFilterTypeNext(int c = -1) const;
    TFilterType GetPossibleFilterTypePrev(int c = -1) const;
    TFilterType GetPossibleSimpleFilterTypeNext(int c = -1) const;
    TFilterType GetPossibleSimpleFilterTypePrev(int c = -1) const;
    TFilterType GetPossibleFilterNext(int c, const TSetOfFilterType &Set) const;
    TFilterType GetPossibleFilterPrev(int c, const TSetOfFilterType &Set) const;

    // ---- combo items ----------------------------------------------------------------------------

    int GetComboItemID() const { return GetComboItemIDFor(-1); }
    int GetComboItemIDFor(int c) const { return GetHistoricalComboItemIDFor(-1, c); }
    int GetHistoricalComboItemID(int h) const { return GetHistoricalComboItemIDFor(h, -1); }
    // Applies a chosen list item to the whole filter (c = -1) or to condition c.
    void SetComboItemID(int ID) { SetComboItemIDFor(-1, ID); }
    void SetComboItemIDFor(int c, int ID);
    // A history identifier becomes the identifier that entry has as a whole filter.
    void ConvertHistoryComboItemID(int &ID) const;
    void UpdateComboItems(TStrings *Items) const { UpdateComboItemsFor(Items, -1); }

    // ---- drawing and the type menu (GridFilterDraw.cpp) ------------------------------------------

    // The filter cell of the whole filter (DrawCondition for c = -1, not selected).
    void DrawFilter(bool DrawBox, bool DrawFT, TCanvas *Canvas, const TRect &CellRect, bool Hili, TColor Color,
        const QString &Text, int ComboItemID) const;
    // With DrawBox a filter cell (the filter line, the combo's face), else one item of the combo's
    // list (Text and ComboItemID the item's); DrawFT with the type icon, DrawSelected in the
    // selected item's colours, Hili with the drop-down button of the hot cell. Identifiers -10 to
    // -19 raise EGridException.
    void DrawCondition(bool DrawSelected, bool DrawBox, bool DrawFT, int ConditionIndex, TCanvas *Canvas,
        TRect CellRect, bool Hili, TColor Color, const QString &Text, int ComboItemID) const;
    void UpdateMenuItemStatus(TMenuItem *Item) const { UpdateMenuItemStatusFor(Item, -1); }
    // Checked, visible and enabled state of a type-menu item (its tag says which item it is);
    // for c >= 0 the condition index goes into the tag's high part. The caller binds the column's
    // field first (a new binding gives the column a new filter object).
    void UpdateMenuItemStatusFor(TMenuItem *Item, int ConditionIndex) const;

    // The actual data becomes a copy of Value (the settings store's loading); tells the listeners.
    void SetActualData(TColumnFilterData *Value);

    // ---- SQL condition and encoded client filter ------------------------------------------------

    // The whole filter's SQL condition / encoded program; Position becomes swNext when the
    // filter gave anything.
    QString GetSQLWhereString(TSQLWhereConditionPosition &Position) const;
    QByteArray GetSQLWhereFilter(TSQLWhereConditionPosition &Position) const;
    // The templates the kinds call: the SQL text and the encoded record of one condition on the
    // column's field expression.
    void GetSQLStr(bool IgnoreCZChars, bool CaseSensitive, TFilterType Type, QString Value, QString &SQLString,
        QByteArray &SQLFilter) const;
    void GetSQLNum(TFilterType Type, QString Value, QString &SQLString, QByteArray &SQLFilter) const;
    void GetSQLDtm(TFilterType Type, const QString &Value, QString &SQLString, QByteArray &SQLFilter) const;
    // One encoded record each (tags 1, 6, 7, 3, 11). A name over 127 characters gets no record
    // (the reader's lengths are one byte).
    static QByteArray CreateSQLFilterStrCondition(const QString &Name, const QString &Value, TFilterType Type,
        uint8_t Flags);
    static QByteArray CreateSQLFilterFltCondition(const QString &Name, double Value, TFilterType Type);
    static QByteArray CreateSQLFilterCurCondition(const QString &Name, Currency Value, TFilterType Type);
    static QByteArray CreateSQLFilterIntCondition(const QString &Name, int64_t Value, TFilterType Type);
    static QByteArray CreateSQLFilterDtmCondition(const QString &Name, TDateTime Min, TDateTime Max,
        TFilterType Type, uint8_t Flags);
    // Escapes for LIKE (and turns "*" and "?" into wildcards when the grid asks for it), then
    // doubles the quotes.
    QString SQLEscapeString(const QString &Value) const;
    // Folds the letters of the filters' accent table.
    static void RemoveCz(QString &Value);
    // Normalises a typed number in place ("." decimal point, no blanks) and checks it.
    static bool IsNumValueValid(TFilterType Type, QString &Value);
    // Reads a date and/or a time by the column's data kind; true when either was found.
    bool GetDtmValues(const QString &Value, QString &Y, QString &M, QString &D, QString &HH, QString &MM,
        QString &SS, bool &DateOk, bool &TimeOk, bool &ConversionNeeded) const;

    // ---- data -------------------------------------------------------------------------------------

    TColumnFilterData *DataActual() const { return FDataActual.get(); }
    TColumnFilterData *DataHistory(int h) const;

    // The open filter-line combo and custom-filter dialog follow the filter through these.
    void SetOnChangedForEdit(TNotifyEvent Value) { FOnChangedForEdit = std::move(Value); }
    void SetOnFreeForEdit(TNotifyEvent Value) { FOnFreeForEdit = std::move(Value); }
    void SetOnChangedForCustomEdit(TNotifyEvent Value) { FOnChangedForCustomEdit = std::move(Value); }

protected:
    // To another column filter: the actual data and copies of the history (options, backup and
    // hooks stay the target's).
    void AssignTo(TPersistent *Dest) override;
    // The listeners, after every effective change.
    void DoChanged();

    // The data of history index h (-1: the actual data).
    const TColumnFilterData *DataAt(int h) const;
    // The column's field expression for conditions (empty: the column gives no condition).
    QString FieldExpression() const;
    TFieldDataKind ColumnDataKind() const;
    TCatalog *ColumnCatalog() const;
    // Both outputs of condition c through the kind's template; nothing here.
    virtual void iGetSQLWhere(int ConditionIndex, QString &SQLString, QByteArray &SQLFilter) const;
    // The string template on Value with the type and the options at c.
    void GetSQLStrAt(int c, const QString &Value, QString &SQLString, QByteArray &SQLFilter) const;
    // For the kinds that read a typed value: false for a value that is no text or a type the kind
    // does not compare by; for an empty text whether it means "off", "is empty" or "is not empty";
    // nothing when a text is left for the kind to read.
    std::optional<bool> TypedTextValidity(int c) const;
    // The column's bound field (nullptr when none).
    TZpField *ColumnField() const;
    // The filter becomes one condition equal to the current row's value as text.
    void SetFilterEqualToFieldText();
    // Appends a combo item; a combo's own list also gets the icons.
    static int AddComboItem(TStrings *Items, const QString &Text, int ID, TFilterType IconType,
        TZpImageIndex Icon2 = -1);
    // The list becomes these items with empty texts (identifier, type whose icon it shows).
    static void SetComboItems(TStrings *Items, std::initializer_list<std::pair<int, TFilterType>> List);
    // The package's 16-pixel core image list at the column's DPI (nullptr when there is none).
    TZpImageList *CoreImageList16() const;
    // Whether the number template takes Value as a number the column's kind holds.
    bool IsNumValueHeld(TFilterType Type, const QString &Value) const;
    // A repaired option at c.
    bool OptionAt(int c, TColumnFilterConditionOption Option) const { return GetConditionOptions(c).Contains(Option); }

private:
    void AddToHistory();
    bool SameCondition(const TColumnFilterCondition *A, const TColumnFilterCondition *B) const;
    bool ConditionDiffers(const TColumnFilterCondition *A, const TColumnFilterCondition *B) const;
    // Condition c of the actual data (the list's range error outside).
    TColumnFilterCondition *Cond(int c) const { return FDataActual->GetCondition(c); }
    // Stores the repaired options into condition c; whether they changed.
    bool StoreConditionOptions(int c, TColumnFilterConditionOptions Value);

    TCoolColumnBase *FParentColumn;
    std::unique_ptr<TColumnFilterData> FDataActual;
    std::unique_ptr<TColumnFilterData> FDataBackup;
    std::vector<std::unique_ptr<TColumnFilterData>> FDataHistory;
    TEventFilterChanged FOnChanged;
    TNotifyEvent FOnChangedForEdit;
    TNotifyEvent FOnFreeForEdit;
    TNotifyEvent FOnChangedForCustomEdit;
    TFilterOptions FOptions{cfo_EnterDate, cfo_ShowIgnoreCZ, cfo_ShowCaseSensitive};
};
