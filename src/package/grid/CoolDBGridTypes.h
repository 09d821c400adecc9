#pragma once
// The data grid's layout and drawing records and the types of its events.
#include "package/dataset/Cool_Types.h"
#include "package/dataset/ZpDatasetTypes.h"
#include "package/visual/ZpHint.h"
#include "platform/Graphics.h"
#include "platform/Types.h"
#include "platform/VirtualKeys.h"

#include <QString>

#include <cstdint>
#include <functional>

class IEditor;
class TBitmap;
class TObject;
class TZpField;
class TZpGridDataLink;
class TZpImageList;

// What the grid's hint window is asked to show for a cell.
struct THintInfoData
{
    int32_t widthofs = 0;        // width of the cell the hint belongs to
    int32_t minwidth = 250;      // minimal hint width (250 when the caller passes -1)
    THintDrwType drwtyp = drw_standart;
    int32_t id = 0;              // a new hint is shown only when text, id or kind change
    TColor hintcolor = 0x1FFFFFFF; // $E1FFF1 for drw_html, else no colour
};

// The heights of the rows of the grid's buffer window: 501 entries, indexes 0 to 500.
using TArrayWord = uint16_t[501];
using PArrayWord = TArrayWord *;

// A row height that the user set for one record; kept in an array sorted by recno.
struct TCustomHeight
{
    int32_t recno = 0;
    int32_t height = 0;
};
using PCustomHeight = TCustomHeight *;

// The frozen band a fixed cell belongs to.
enum TBandType { btLeft, btRight, btNone };

// Horizontal layout of the frozen column bands: band columns at the start of the column list form
// the left band, those at the end the right band.
struct TBandData
{
    int32_t DataPosX = 0;      // where the scrolling columns begin, after the left band
    int32_t RBandPosX = 0;     // where the right band begins
    int32_t MaxPosX = 0;       // after the last scrolling column
    int32_t FirstVisCol = 0;
    int32_t LLastVisBand = -1; // last visible column of the left band, -1 when none
    int32_t RFirstVisBand = 0;
};

// How group and tree rows are shown, and on which side of their head row a group opens.
enum TGroupStyle { gsDefault, gsTreeTitle, gsTree, gsTreeFolderIcon };
enum TGroupDir { gdExpandDown, gdExpandUp };

enum TRowDrawType { rtDataRow, rtFooterRow, rtGroupFooterRow, rtTitleRow };

// The rectangular block selection; record numbers of the two corner rows (-1: no block) and the
// column indexes of the two corners.
struct TSelection
{
    int32_t SelectRowIdx = -1;
    int32_t SelectRowIdx2 = -1;
    int32_t SelectColIdx = 0;
    int32_t SelectColIdx2 = 0;
};

// The row being drawn.
struct TRowDrawInfo
{
    int32_t CurRow = 0; // buffer row
    int32_t ActRow = 0; // active buffer row
    int32_t Height = 0;
    TRect DrawRect;
    int32_t Level = 0;
    TSysDataFlags Flags = 0;
    TRowDrawType Kind = rtDataRow;
};
using PRowDrawInfo = TRowDrawInfo *;

// Mouse down on a title and column moving.
struct TTitleCellDown
{
    int32_t DownIdx = -1;     // column whose title was pressed
    int32_t MovingIndex = -1; // column being moved
    int32_t MovingStart = 0;
    int32_t MovingStop = 0;
    int32_t MovingPos = 0;
    int32_t MovingParentIdx = 0;
    int32_t MovingWidth = 0;
};

// Per-cell facts collected while a row is drawn.
enum TCellBitInfo {
    SpecialDraw,
    Selected,
    ReadOnly,
    Grouped,
    MergedCurrentIsActive,
    MergedAnySelected,
    MergedAnyActive,
    MergedNextIsSame,
};
using TCellBitInfos = TSet<TCellBitInfo>;

// ---------------------------------------------------------------------------------------------
// Events of the grid (the first argument is the sender)

using TCoolDBExceptEvent = std::function<void(TObject *Sender, int32_t MsgID, const QString &MsgParam)>;
using TCoolDBGetBitmapEvent = std::function<void(TObject *Sender, int32_t RecNo, TZpField *Field, bool Selected,
    TBitmap *&Bitmap, TAlignment &BitmapAlign)>;
using TCoolDBGetImgIdxEvent = std::function<void(TObject *Sender, int32_t RecNo, TZpField *Field, bool Selected,
    TZpImageList *&ImageList, int32_t &ImageIndex, TAlignment &BitmapAlign)>;
using TCoolDBCellClickEvent = std::function<void(TObject *Sender, TMouseButton Button, TShiftState Shift, int32_t X,
    int32_t Y, int32_t ColumnIdx, int32_t RowNo)>;
// Whether the cell is correctly filled.
using TCoolDBCheckIfFill = std::function<bool(TObject *Sender, int32_t ColumnIdx, TZpField *Field)>;
using TCoolDBAppendEvent = std::function<void(TObject *Sender, TZpGridDataLink *DataLink, bool &CanShowEditor)>;
using TCoolDBInsertEvent = TCoolDBAppendEvent;
using TCoolDBEditEvent = TCoolDBAppendEvent;
using TCoolDBDeleteEvent = std::function<void(TObject *Sender, TZpGridDataLink *DataLink)>;
// An editor does not belong to the one who hands it out.
using TCoolEditorEvent = std::function<void(TObject *Sender, int32_t ColumnIndex, bool catalog, TZpFieldType ft,
    IEditor *&Editor)>;
using TCoolDBFocusChangeEvent = std::function<void(TObject *Sender, const bool FocusIn, int32_t Typ, uint32_t HWnd)>;
using TCoolAfterUpdateEvent = std::function<void(TObject *Sender, int32_t ColumnIdx, TZpField *Field)>;
using TCoolBeforeApplyFilterEvent = std::function<void(TObject *Sender, bool &Enable)>;
using TCoolDBBeforeColumnEdit = std::function<void(TObject *Sender, int32_t uniqueid)>;
using TCoolCanEnableEvent = std::function<void(TObject *Sender, bool &CanEnable)>;
using TCoolDataChanged = std::function<void(TObject *Sender, bool &SaveData)>;
using TCoolCanEditEvent =
    std::function<void(TObject *Sender, int32_t ColumnIdx, int32_t RowNo, TZpField *Field, bool &CanEdit)>;
using TCoolTreeIconEvent =
    std::function<void(TObject *Sender, bool Expanded, int32_t &ButtonIconIndex, int32_t &TreeIconIndex)>;
