#pragma once
// The data grid family's shared vocabulary: grid options, cell and column kinds, the drawing and
// cell-state records, and the system data that every in-memory row carries for the grid (row
// kind, nesting level, block size and expand state of group titles, footers and tree nodes, and
// footer totals). The horizontal cell alignment is TAlignFlags of the visual definitions.
#include "platform/Sets.h"
#include "platform/Graphics.h"

#include <cstdint>
#include <memory>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Grid options

enum TCoolGridOption {
    cgoFixedVertLine,     // vertical lines in the fixed area
    cgoFixedHorzLine,     // horizontal lines in the fixed area
    cgoTitle,             // title row
    cgoIndicators,        // indicator column
    cgoFilters,           // filter row
    cgoColMoving,         // columns are moved by dragging titles
    cgoColSizing,         // column widths are dragged
    cgoRowSizing,         // row heights are dragged
    cgoRowSelect,
    cgoMultiSelect,       // several rows can be selected
    cgoAutoRowResizing,
    cgoConfirmDelete,
    cgoRowAppend,
    cgoReadOnly,
    cgoAutoZoom,          // column widths are zoomed to fill the grid
    cgoReplaceFilterChar, // "*" and "?" of string filters become SQL wildcards
    cgoQuickEditing,      // typing starts the cell editor
    cgoShowFillWarning,
    cgoAllowTAB,
    cgoDragDrop,
    cgoShowAllFilters,
    cgoShowRecNo,
    cgoIgnoreDblClick,    // a double click does not open the editor
    cgoIndicatorSizing,   // the indicator width is dragged
    cgoCheckSelect,       // rows are selected by a check box in the indicator
    cgoStatusBar,         // status bar under the grid
    cgoShowDataHint,      // cells show data hints
};
using TCoolGridOptions = TSet<TCoolGridOption>;

// What a new grid starts with; a grid whose options equal it stores nothing for them.
inline constexpr TCoolGridOptions cCoolGridDefaultOptions{cgoIndicators, cgoFilters, cgoColMoving, cgoColSizing,
    cgoRowSizing, cgoRowSelect, cgoShowFillWarning, cgoShowAllFilters, cgoIndicatorSizing, cgoStatusBar,
    cgoShowDataHint};

// Several sort columns, a footer row, group footer rows, merged cells that respect the sort order.
enum TCoolGridOption2 { cgoMultiSort, cgoShowFooter, cgoShowGroupFooter, cgoMergeRespectSort };
using TCoolGridOptions2 = TSet<TCoolGridOption2>;

// ---------------------------------------------------------------------------------------------
// Cell and column kinds

// What a column's cells show.
enum TColumnDataType {
    cdtStandart,      // text of the field
    cdtCheckBox,      // check box from two field values
    cdtRecNo,         // record number
    cdtCatalog,       // value translated through the column's catalog
    cdtCatalogImg,    // catalog with item images
    cdtLink,          // link text
    cdtHtml,          // rich text
    cdtColor,         // the field holds a colour
    cdtImgIndex,      // the field holds an image index
    cdtJpegImage,     // the field holds a picture of that format
    cdtBMPImage,
    cdtPNGImage,
    cdtEMFImage,
    cdtImageWithType, // a picture whose format a second field gives row by row
    cdtCheckBoxImg,   // check box drawn from catalog images
};

// Kinds whose cells show a picture, a colour or the record number: nothing to sort or filter by.
inline bool IsPictureColorOrRecNoKind(TColumnDataType T)
{
    switch (T) {
    case cdtRecNo:
    case cdtColor:
    case cdtJpegImage:
    case cdtBMPImage:
    case cdtPNGImage:
    case cdtEMFImage:
    case cdtImageWithType: return true;
    default: return false;
    }
}

// How a check-box column shows a value that is neither its checked nor its unchecked value.
enum TCheckErrType { cct_checked, cct_unchecked, cct_grayed };
// Side of a title image.
enum TImgPosition { aiLeft, aiRight };
// How data rows are coloured: odd and even by record number, odd and even by the integer of a
// colour field, or the colour field's value itself (a missing or null field: the first rule).
enum TColorLineStyle { clsDefault, clsOddEvenField, clsColorField };
// Border of the grid family's edits.
enum TCBorderStyle { cbsNone, cbsSingle };
// The sides of a control on which a one-pixel border line is drawn.
enum TBorderLine { cblLeft, cblRight, cblTop, cblBottom };
using TBorderLines = TSet<TBorderLine>;
// Border of the grid's fixed cells.
enum TGridBorderStyle { gbsNone, gbsSingle };
// The two layouts in which the grid copies cells to the clipboard.
enum TClipFormat { cfExcel, cfCSV };
// The grid's interaction state.
enum TGridStatus {
    cgsNormal,
    cgsRowSizing,
    cgsColSizing,
    cgsBleskDown,          // mouse down in the filter row
    cgsDisableFPanelShow,  // editor panel kept hidden while an edited value is posted
    cgsIndicatorSizing,
    cgsTitleDown,
    cgsTitleDrag,
    cgsKeyUpDown,
    cgsCustomFilter,       // custom-filter dialog open
    cgsSBSizing,
    cgsBtnSel,             // mouse down on the status-bar button that cancels the filter
};

// ---------------------------------------------------------------------------------------------
// Drawing state

// The state of a cell handed to the colour events of columns.
enum TCGDrawStateItem {
    cds_OddLine,         // the record number is odd
    cds_Selected,        // active row, and whole rows selected or the cell's column selected
    cds_MultiSelected,   // the row is in the multi-row selection and its column marked there
    cds_BlockSelected,   // the cell lies in the block selection
};
using TCGDrawState = TSet<TCGDrawStateItem>;

// What an in-place editor offers; the grid keeps it per cell.
enum TEditorFlag { efEditCatalog, efEditNoCatalog, efActiveRowDraw, efInActiveRowDraw, efDefaultDraw };
using TEditorFlags = TSet<TEditorFlag>;

// Outline flags of merged cells: the cell belongs to a merged group; its bottom, right, left outline.
enum TCellStateFlag { GroupFlg, OBottomFlg, ORightFlg, OLeftFlg };
using TCellStateFlags = TSet<TCellStateFlag>;
// The three outline flags.
inline constexpr TCellStateFlags OMask{OBottomFlg, ORightFlg, OLeftFlg};

// Drawing properties of one cell, handed to the column's cell-info event and to custom renderers.
struct TCellInfoStruct
{
    uint8_t LineSize_left = 0;
    uint8_t LineSize_right = 0;
    uint8_t LineSize_top = 0;
    uint8_t LineSize_bottom = 0;
    TColor horz_color = 0;
    TColor vert_color = 0;
    TColor brush_color = 0;
    // How an in-place editor takes part in drawing the cell; a renderer that draws it clears it.
    TEditorFlags ed_flg;
};

// The grid keeps one per visible row and column for merged cells.
struct TCellState
{
    TCellStateFlags Flags;
    TColor brush_color = 0;
};

// A saved grid position, restored after the dataset was reloaded.
struct TRowPosStruct
{
    int32_t RecNo = 0;
    int32_t ActRec = -1; // -1: nothing saved
    int32_t VertOfs = 0;
    int32_t ColumnUID = -1;
};

// ---------------------------------------------------------------------------------------------
// Row system data of tree and group rows

// A set of bit numbers held in one byte; only bits 1 to 3 carry something (no flag has bit 0).
using TSysDataFlags = uint8_t;
inline constexpr TSysDataFlags sdfDrawPlusMinus = 1 << 1; // heads a block of rows that can collapse
inline constexpr TSysDataFlags sdfExpanded = 1 << 2;      // that block is expanded
inline constexpr TSysDataFlags sdfVisible = 1 << 3;       // shown while the dataset is filtered

enum TSysDataRowType : uint8_t { sdrtData = 0, sdrtTitle = 1, sdrtFooter = 2 };

// Footer totals, one per summarised field; a title row shares its footer's array.
using TGroupFooter = std::vector<double>;
using PGroupFooter = std::shared_ptr<TGroupFooter>;

struct TSysData
{
    TSysDataFlags Flags = sdfVisible;
    TSysDataRowType RowType = sdrtData;
    int32_t Poc = 0;
    int32_t Level = 0;
    PGroupFooter groupfooter;
};
using PSysData = TSysData *;
