// The grid's multi-selection and its copies to the clipboard (an HTML table with a style sheet for
// spreadsheet programs, TSV, CSV and the columns/rows list), block selection and column moving,
// and the programmatic navigation: moves, positions, the ordered walk over the selected rows and
// finding a value.
#include "package/dataset/ZpDataset.h"
#include "package/dataset/ZpDatasetFields.h"
#include "package/export/ZpDlgExportCSV.h"
#include "package/foundation/ZpClipboard.h"
#include "package/grid/CoolBookMarkList.h"
#include "package/grid/CoolColumn.h"
#include "package/grid/CoolDragObject.h"
#include "package/grid/CoolGridDataLink.h"
#include "package/grid/CoolTitle.h"
#include "package/grid/CustomCoolDBGridImp.h"
#include "package/grid/GridTypes.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpImageList.h"
#include "package/visual/ZpLabeledEditControl.h"
#include "platform/Forms.h"
#include "platform/ScrollBars.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

// Saves the screen cursor and shows the hourglass; the cursor comes back at the end of scope.
class THourglass
{
public:
    // The old cursor is read in the initializer list, before the body replaces it, so nested
    // instances unwind in the right order.
    THourglass() : FOld(Screen->Cursor()) { Screen->SetCursor(crHourGlass); }
    ~THourglass() { Screen->SetCursor(FOld); }
    // A copy would put the saved cursor back a second time, so copying is ruled out.
    THourglass(const THourglass &) = delete;
    THourglass &operator=(const THourglass &) = delete;

private:
    TCursor FOld;
};

// The red, green and blue bytes of the colour as six upper-case hex digits, written at Out.
void PutRRGGBB(char16_t *Out, TColor C)
{
    static const char16_t Digits[] = u"0123456789ABCDEF";
    // A system colour is first resolved to real red, green and blue values; its raw number would
    // not split into usable bytes.
    const TColor R = ColorToRGB(C);
    // Each byte gives its high half first: 0xA5 becomes "A5". Exactly six characters are written
    // and no terminator, so the caller can fill a gap in the middle of a longer text.
    for (const int V : {int(GetRValue(R)), int(GetGValue(R)), int(GetBValue(R))}) {
        *Out++ = Digits[V >> 4];
        *Out++ = Digits[V & 15];
    }
}

// Whether ConvertStrToBeHTMLSafe would change the text.
bool HasHTMLSpecial(const QString &S)
{
    // These four characters must stay in step with what ConvertStrToBeHTMLSafe replaces, because
    // the row copy skips the conversion when this returns false and puts the text into the table
    // raw.
    for (const QChar C : S) {
        const char16_t U = C.unicode();
        if (U == u'&' || U == u'<' || U == u'\r' || U == u'\n')
            return true;
    }
    return false;
}

// The first line of a text (cut at its first CR, then at its first LF).
QString FirstLine(const QString &S)
{
    // For "a\r\nb" the cut at CR already leaves "a". A text that starts with a line break gives an
    // empty string.
    QString T = S;
    if (const qsizetype i = T.indexOf(QLatin1Char('\r')); i >= 0)
        T.truncate(i);
    if (const qsizetype i = T.indexOf(QLatin1Char('\n')); i >= 0)
        T.truncate(i);
    return T;
}

// The td rule sets defaults that a copied cell's own inline style overrides, such as its colour
// and number format. The br rule keeps a line break inside one spreadsheet cell instead of
// starting a new row.
const char16_t *const cCopyStyleSheet = u"    <style>\r\n"
                                        u"      <!--table\r\n"
                                        u"        {mso-displayed-decimal-separator:\"\\,\";\r\n"
                                        u"        mso-displayed-thousand-separator:\" \";}\r\n"
                                        u"      col\r\n"
                                        u"        {mso-width-source:userset;}\r\n"
                                        u"      tr\r\n"
                                        u"        {mso-height-source:userset;}\r\n"
                                        u"      br\r\n"
                                        u"        {mso-data-placement:same-cell;}\r\n"
                                        u"      td\r\n"
                                        u"        {white-space:nowrap;\r\n"
                                        u"        mso-number-format:General;\r\n"
                                        u"        text-align:general;\r\n"
                                        u"        vertical-align:bottom;\r\n"
                                        u"        color:black;\r\n"
                                        u"        border:none;\r\n"
                                        u"        mso-rotate:0;}\r\n"
                                        u"      -->\r\n"
                                        u"    </style>\r\n";

} // namespace

// =============================================================================================
// Selection

void TCustomCoolDBGridImp::iSelect_SelectAll()
{
    // Without multi-selection or check selection nothing is marked and no event is sent.
    if (!(FOptions.Contains(cgoMultiSelect) || FOptions.Contains(cgoCheckSelect)))
        return;
    TZpDataSet *DS = FDataLink->DataSet();
    if (!DS || !FDataLink->Active())
        return;
    // A dataset that announces its changes lets the list stand for "every row" until it is
    // read or the rows change: the walk then runs on the rows as they are now, so the list
    // ends up as it would have here. Otherwise (or with rows already marked, an edited
    // dataset, hidden or head rows) the walk runs at once.
    if (DS->AnnouncesRowChanges() && DS->State() == dsBrowse && FBookmarks->Count() == 0 &&
        FBookmarks->IsLinkActive() && SelectAllMarksEveryRecord() && Navigate_RecCount() > 0 &&
        DS->RecordCount() > 0) {
        // The callback holds a pointer to this grid, so the pending walk must not run after the
        // grid is gone.
        FBookmarks->SetAllSelectedPending(DS->RecordCount(), [this] { SelectAllWalk(); }, DS);
        Invalidate();
    } else
        SelectAllWalk();
    // Sent on both paths, so listeners may hear of the selection while its rows are still pending.
    SendGridEvent(9, QString());
}

bool TCustomCoolDBGridImp::SelectAllMarksEveryRecord()
{
    // Under a filter the shortcut is refused, and iSelect_SelectAll then marks the rows one by one
    // straight away.
    TZpDataSet *DS = FDataLink->DataSet();
    return DS && !DS->Filtered();
}

void TCustomCoolDBGridImp::SelectAllWalk()
{
    // Checked again although iSelect_SelectAll did so, because this can also run later as the
    // pending callback, when the dataset may have been closed or detached.
    TZpDataSet *DS = FDataLink->DataSet();
    if (!DS || !FDataLink->Active())
        return;
    // The position has to be saved before Navigate_First moves the cursor. Controls, painting and
    // scrolling stay off during the walk so that no intermediate row shows.
    RowPosition_Save();
    THourglass Cursor;
    DS->DisableControls();
    InternalDisablePaint();
    DisableScroll();
    TryFinally(
        [&] {
            Navigate_First();
            if (Navigate_RecCount() > 0) {
                while (!Navigate_EOF()) {
                    // When groups expand upwards every row type is marked; otherwise only data
                    // rows are, and group title rows are passed over.
                    if (GetActiveRowType() == rtDataRow || FGrpDir == gdExpandUp)
                        FBookmarks->SetCurrentRowSelected(true);
                    Navigate_Next();
                }
                // The loop body does not run once Navigate_EOF holds, so the row the cursor stands
                // on at that moment is marked here. Setting a row that is already selected to true
                // changes nothing.
                if (GetActiveRowType() == rtDataRow)
                    FBookmarks->SetCurrentRowSelected(true);
            }
        },
        [&] {
            EnableScroll(false, false);
            // The position goes back while painting is still off, and the dataset's controls are
            // released last, so they see only the final row.
            RowPosition_Restore(true);
            InternalEnablePaint(true);
            DS->EnableControls();
        });
}

void TCustomCoolDBGridImp::Select_SelectAll()
{
    // Old column marks go first, then the visible columns are marked, then the rows. In a grid
    // without columns the range becomes 0 to -1, which marks no column.
    FBookmarks->ClearSelCols();
    Select_SetSelColsRangeCheck(0, ColCount() - 1, true);
    iSelect_SelectAll();
}

void TCustomCoolDBGridImp::Select_UnSelectAll()
{
    FBookmarks->Clear();
    Invalidate();
    SendGridEvent(9, QString());
}

void TCustomCoolDBGridImp::Select_SelectCell(int colidx)
{
    FBookmarks->SetSelCol(colidx);
    // The row is toggled while the column is only ever added, so a second call on the same cell
    // takes its row out again.
    if (GetActiveRowType() == rtDataRow)
        FBookmarks->SetCurrentRowSelected(!FBookmarks->CurrentRowSelected());
    // The toggle may have removed the last marked row. The selection is then over, and the list is
    // cleared as a whole.
    if (FBookmarks->Count() == 0)
        FBookmarks->Clear();
    SendGridEvent(9, QString());
    Invalidate();
}

void TCustomCoolDBGridImp::Select_SelectColumn(int colidx)
{
    // With no rows marked, the first column brings in all rows. After that a column is added or
    // removed, and removing the last one ends the selection. Columns 2 and 4 called in turn mark
    // both; calling them again removes 2, then 4 together with the rows.
    if (FBookmarks->Count() == 0) {
        FBookmarks->SetSelCol(colidx);
        iSelect_SelectAll();
    } else if (FBookmarks->SelCol(colidx)) {
        FBookmarks->ClearSelCol(colidx);
        // The last index is capped by the size of the mark table: with fewer columns than
        // MaxSelCols the check ends at ColCount() - 1, otherwise at MaxSelCols - 1.
        if (!FBookmarks->SelColInRange(0, std::min(ColCount(), TBookmarkList::MaxSelCols) - 1))
            FBookmarks->Clear();
    } else
        FBookmarks->SetSelCol(colidx);
    SendGridEvent(9, QString());
    Invalidate();
}

bool TCustomCoolDBGridImp::Select_ColumnSelected(int colidx, bool includeSelectedColumn)
{
    // As soon as rows are marked only the column marks count. The focused column stands in for
    // them only when there is no selection and the caller asks for it.
    if (FBookmarks->Count() > 0)
        return colidx >= 0 && colidx < TBookmarkList::MaxSelCols && FBookmarks->SelCol(colidx);
    return includeSelectedColumn && colidx == FSelectedColumn;
}

void TCustomCoolDBGridImp::Select_SelectRColumn(int realidx, int clickidx)
{
    (void)realidx;
    // A leaf column is toggled itself. A group title passes the call on to its visible leaves at
    // any depth for which IsColumnEqParent holds.
    if (IsLeaf(clickidx)) {
        Select_SelectColumn(clickidx);
        return;
    }
    for (int i = 0; i < ColCount(); ++i)
        if (i != clickidx && IsLeaf(i) && IsColumnEqParent(i, clickidx) && Col(i)->Visible())
            Select_SelectColumn(i);
}

void TCustomCoolDBGridImp::Select_SetSelColsRangeCheck(int fromidx, int toidx, bool onlyvisible)
{
    // The ends are stored in ascending order and uncapped, so a call with 7 and 3 keeps 3 and 7.
    // Only the marks are cut at MaxSelCols - 1, and a negative start marks nothing.
    FSelection.SelectColIdx = std::min(fromidx, toidx);
    FSelection.SelectColIdx2 = std::max(fromidx, toidx);
    const int Last = std::min(FSelection.SelectColIdx2, TBookmarkList::MaxSelCols - 1);
    if (FSelection.SelectColIdx <= Last && FSelection.SelectColIdx >= 0)
        FBookmarks->SetSelColsRange(FSelection.SelectColIdx, Last, onlyvisible);
}

int TCustomCoolDBGridImp::RecNoFromRows(int rows)
{
    // Turns a row of the visible window into a record number. With record 12 active in window row
    // 4, row 6 is 12 + 6 - 4 = 14.
    return GetDataRecNo() + rows - FDataLink->ActiveRecord();
}

// =============================================================================================
// Copying

void TCustomCoolDBGridImp::InternalCopy(TClipFormat Format, bool All)
{
    // Marked rows win. Without them, the whole current row is copied if the caller allows it and
    // the grid selects by row; in the remaining cases just the focused cell is copied.
    if (FBookmarks->Count() > 0)
        Select_CopyToClipBoard(Format, false, true);
    else if (All && FOptions.Contains(cgoRowSelect))
        Select_CopyToClipBoard(Format, true, true);
    else
        Select_CopyCellToClipBoard();
}

void TCustomCoolDBGridImp::Select_CopyCellToClipBoard()
{
    // The checks come before the writer is created, so a missing column or one without a field
    // leaves the clipboard as it was.
    TCoolColumn *C = Col(FSelectedColumn);
    if (!C || !C->Field())
        return;
    TZpClipboardWriter W;
    if (C->ColumnDataType() == cdtHtml)
        W.SetHTML(C->AsDisplayText());
    else
        W.SetTEXT(C->AsDisplayText());
}

QString TCustomCoolDBGridImp::CopyCellFormat(TCoolColumn *Column)
{
    // Builds a piece of inline CSS. It may contain double quotes, so the attribute around it has
    // to use single ones.
    QString S;
    const TAlignFlags A = Column->Align();
    auto Align = [&](bool LeftToo) {
        // Left alignment is written only on request. Spreadsheets align numbers to the right by
        // default, so a left-aligned number column must say so, while text falls to the left
        // anyway.
        if (A == afRight)
            S += QStringLiteral("text-align:right;");
        else if (A == afCenter)
            S += QStringLiteral("text-align:center;");
        else if (A == afBlock)
            S += QStringLiteral("text-align:justify;");
        else if (LeftToo && A == afLeft)
            S += QStringLiteral("text-align:left;");
    };
    switch (Column->FieldDataKind()) {
    case fdk_string:
        // The text format stops a spreadsheet from reading the string as a number, which would
        // turn 007 into 7.
        S += QStringLiteral("mso-number-format:\"\\@\";");
        Align(false);
        break;
    case fdk_integer:
    case fdk_posinteger:
        S += QStringLiteral("mso-number-format:0;");
        Align(true);
        break;
    // No number format is added here, so the General format of the style sheet's td rule applies.
    case fdk_float: Align(true); break;
    case fdk_date: S += QStringLiteral("mso-number-format:\"Short Date\";"); break;
    case fdk_time: S += QStringLiteral("mso-number-format:\"Short Time\";"); break;
    case fdk_datetime: S += QStringLiteral("mso-number-format:\"General Date\";"); break;
    default: break;
    }
    return S;
}

void TCustomCoolDBGridImp::AppendCopyCellColours(QString &S, TCoolColumn *Column, int ColumnIdx)
{
    // The colours the cell painter gives this row's cell.
    bool RowSel = false;
    TCGDrawState DrawState;
    TCellBitInfos Bits;
    int DPercent = 95;
    TColor Font = clBlack, cf2 = clBlack;
    TCellInfoStruct Info;
    TCellState State;
    // Only Font and Info.brush_color are used afterwards; the other variables are there because
    // the call needs somewhere to put its results.
    GetCellInfo(true, TPoint(0, 0), false, true, Column, ColumnIdx, false, RowSel, DrawState, Bits, DPercent, Font,
        Info, cf2, State);
    // One append a cell: a copy appends this for every copied cell.
    char16_t Text[] = u"color:#RRGGBB;background:#RRGGBB;";
    // "color:#" takes positions 0 to 6, so the font digits start at 7 and end at 12.
    // ";background:#" fills 13 to 25, which puts the second colour at 26. Changing the template
    // means recounting both offsets.
    PutRRGGBB(Text + 7, Font);
    PutRRGGBB(Text + 26, Info.brush_color);
    // The array size includes the terminating zero, which must not get into the text, hence one
    // less: 33 characters.
    S.append(reinterpret_cast<const QChar *>(Text), qsizetype(std::size(Text)) - 1);
}

void TCustomCoolDBGridImp::Select_CopyToClipBoard(TClipFormat Format, bool ActualRowOnly, bool WithHeader)
{
    TZpDataSet *DS = FDataLink->DataSet();
    if (!DS || !FDataLink->Active())
        return;
    // With nothing marked there is only work for a single-row copy, and then only if at least one
    // record has been fetched.
    if (FBookmarks->Count() == 0 && (!ActualRowOnly || GetDataRecordsFetchedCount() == 0))
        return;
    // Copied columns, in collection order.
    std::vector<int> Cols;
    for (int i = 0; i < ColCount(); ++i) {
        TCoolColumn *C = Col(i);
        if (!C->Field())
            continue;
        // A single-row copy takes the visible leaf columns. Under multi-selection the marked
        // columns count, and an index beyond the mark table is never copied. In the remaining case
        // each column with a field is taken.
        if (ActualRowOnly) {
            if (C->Visible() && IsLeaf(i))
                Cols.push_back(i);
        } else if (FOptions.Contains(cgoMultiSelect)) {
            if (i < TBookmarkList::MaxSelCols && FBookmarks->SelCol(i))
                Cols.push_back(i);
        } else
            Cols.push_back(i);
    }
    const QString CRLF = QStringLiteral("\r\n");
    QString ColGroup, Head, Table, TSV, CSV;
    QStringList RowList, ColList;
    int TableWidth = 0;
    for (int i : Cols) {
        ColGroup += QStringLiteral("      <col width=%1>").arg(Col(i)->Width()) + CRLF;
        TableWidth += Col(i)->Width();
    }
    if (WithHeader) {
        QString HCSV, HTSV, HHTML;
        for (int i : Cols) {
            const QString Cap = Col(i)->Title()->Caption();
            // Every caption is preceded by its separator and mid(1) later drops the first one:
            // ";A;B" becomes "A;B". No special case for the first column is needed.
            HCSV += QLatin1Char(';') + Str2CSVField(Cap);
            HTSV += QLatin1Char('\t') + Str2TSVField(Cap);
            HHTML += QStringLiteral("<th height=%1 width=%2>").arg(FTitleRowHeight).arg(Col(i)->Width()) +
                     ConvertStrToBeHTMLSafe(Cap) + QStringLiteral("</th>");
        }
        CSV += HCSV.mid(1) + CRLF;
        TSV += HTSV.mid(1) + CRLF;
        Head = QStringLiteral("      <thead>") + CRLF + QStringLiteral("        <tr height=%1>").arg(FTitleRowHeight) +
               HHTML + QStringLiteral("</tr>") + CRLF + QStringLiteral("      </thead>") + CRLF;
    }
    int Copied = 0;
    // Each row is appended in place (the texts of many thousand rows are built at once).
    // What every cell of a column starts with: its width and number format.
    std::vector<QString> CellHeads;
    // The style attribute is left open on purpose. CopyRow appends the row's colours and then
    // closes it, so a finished cell starts like <td width=80
    // style='mso-number-format:0;color:#000000;background:#FFFFFF;'>.
    for (int i : Cols)
        CellHeads.push_back(QStringLiteral("<td width=%1 style='").arg(Col(i)->Width()) + CopyCellFormat(Col(i)));
    // An estimate in cells, with one extra row for the header. 1000 marked rows and 5 columns give
    // 5005 cells, so 80080 characters are reserved for each plain text and about 550000 for the
    // table.
    const qsizetype Expected = qsizetype(FBookmarks->Count() + 1) * qsizetype(Cols.size());
    CSV.reserve(Expected * 16);
    TSV.reserve(Expected * 16);
    // The rows go straight into the table after its head (the body runs to megabytes).
    QString &Body = Table;
    Body.reserve(Expected * 110 + ColGroup.size() + Head.size() + 256);
    Body += CRLF;
    Body += QStringLiteral("    <table border=0 cellpadding=0 cellspacing=0 width=%1>").arg(TableWidth);
    Body += CRLF;
    Body += ColGroup;
    Body += Head;
    Body += u"      <tbody>";
    Body += CRLF;
    auto CopyRow = [&] {
        // Appends the dataset's current row to all three texts at once, so the caller has to place
        // the cursor before each call.
        Body += u"        <tr>";
        for (size_t k = 0; k < Cols.size(); ++k) {
            TCoolColumn *C = Col(Cols[k]);
            const QString T = C->AsDisplayText();
            if (k > 0) {
                CSV += u';';
                TSV += u'\t';
            }
            AppendCSVField(CSV, T);
            // Most of the work of quoting is avoided here: a text that needs no quotes is appended
            // directly, without building a converted string.
            if (ZpClipboardTSVCellNeedsQuotes(T))
                TSV += Str2TSVField(T);
            else
                TSV += T;
            Body += CellHeads[k];
            AppendCopyCellColours(Body, C, Cols[k]);
            Body += u"'>";
            // A colour column's text is left out of the HTML cell, which then carries only its
            // colours; CSV and TSV still receive the text.
            if (C->ColumnDataType() == cdtColor) {
            } else if (HasHTMLSpecial(T))
                Body += ConvertStrToBeHTMLSafe(T);
            else
                Body += T;
            Body += u"</td>";
            // RowList collects the cells of the first copied row, ColList the first cell of every
            // row. Which one is used is known only after the walk, so both are gathered.
            if (Copied == 0)
                RowList.push_back(FirstLine(T));
            if (k == 0)
                ColList.push_back(FirstLine(T));
        }
        CSV += CRLF;
        TSV += CRLF;
        Body += u"</tr>";
        Body += CRLF;
        ++Copied;
    };

    THourglass Cursor;
    // Kept in addition to the saved row position, as a second way back if restoring that position
    // ends on another record.
    const int RecNo = GetDataRecNo();
    DS->DisableControls();
    RowPosition_Save();
    InternalDisablePaint();
    DisableScroll();
    TryFinally(
        [&] {
            if (ActualRowOnly)
                CopyRow();
            else {
                // The number of marked rows ends the walk early: once that many are copied, the
                // rest of the dataset is not read.
                const int Count = FBookmarks->Count();
                Navigate_First();
                while (!Navigate_EOF() && Copied < Count) {
                    if (FBookmarks->CurrentRowSelected())
                        CopyRow();
                    Navigate_Next();
                }
                // Covers the row on which Navigate_EOF turned true, which the loop did not look
                // at. The Copied < Count test prevents a duplicate when all marked rows are
                // already in.
                if (Navigate_EOF() && Copied < Count && FBookmarks->CurrentRowSelected())
                    CopyRow();
            }
        },
        [&] {
            // The cursor is put back while controls and painting are still off, so neither the
            // walk nor a correction by record number becomes visible.
            RowPosition_Restore(true);
            if (GetDataRecNo() != RecNo)
                SetDataRecNo(RecNo);
            EnableScroll(false, false);
            InternalEnablePaint(true);
            DS->EnableControls();
        });
    Table += u"      </tbody>";
    Table += CRLF;
    Table += u"    </table>";
    Table += CRLF;
    // One copied row gives its cells one per line; several rows give the first column one per
    // line. Three cells of one row make three lines, and four rows make four.
    const QString List = (Copied > 1 ? ColList : RowList).join(CRLF);
    if (Format == cfExcel) {
        TZpClipboardWriter W;
        W.SetTable(List, Table, QString::fromUtf16(cCopyStyleSheet), TSV, CSV);
    } else if (Format == cfCSV) {
        TZpClipboardWriter W;
        W.SetCSV(CSV);
    } else
        throw EGridException(QStringLiteral("Internal error 201206200920 !"));
}

// =============================================================================================
// Block selection

void TCustomCoolDBGridImp::InternalApplySelect(bool clearselect)
{
    TZpDataSet *DS = FDataLink->DataSet();
    // A copy is needed because Select_SetSelColsRangeCheck rewrites the column ends in FSelection
    // while the block is being applied.
    const TSelection S = FSelection;
    // The value -1 in any of the four ends means there is no block. The other branch then drops
    // the existing selection instead.
    if (S.SelectRowIdx != -1 && S.SelectRowIdx2 != -1 && S.SelectColIdx != -1 && S.SelectColIdx2 != -1 && DS &&
        FDataLink->Active()) {
        InternalDisablePaint();
        DisableScroll();
        TRowPosStruct Pos;
        GridPositionS_Save(Pos);
        const int RecNo = GetDataRecNo();
        DS->DisableControls();
        // Stays false if the body is left by an exception, so the selection event is sent only for
        // a block applied in full.
        bool Done = false;
        TryFinally(
            [&] {
                const int R1 = std::min(S.SelectRowIdx, S.SelectRowIdx2), R2 = std::max(S.SelectRowIdx, S.SelectRowIdx2);
                SetDataRecNo(R1);
                Select_SetSelColsRangeCheck(S.SelectColIdx, S.SelectColIdx2, true);
                // A block of one row toggles that row, or handles the group if it is a title row.
                // A larger block sets its data rows to FSelSel, whatever they were before: ends 8
                // and 3 give rows 3 to 8 the same state.
                if (R1 == R2) {
                    const TRowDrawType T = GetActiveRowType();
                    if (FGrpDir == gdExpandUp || T == rtDataRow)
                        FBookmarks->SetCurrentRowSelected(!FBookmarks->CurrentRowSelected());
                    else if (T == rtTitleRow)
                        InternalSelect_Title();
                } else
                    while (GetDataRecNo() <= R2) {
                        if (FGrpDir == gdExpandUp || GetActiveRowType() == rtDataRow)
                            FBookmarks->SetCurrentRowSelected(FSelSel);
                        if (Navigate_EOF())
                            break;
                        // If Navigate_Next leaves the record number unchanged, the loop condition
                        // would hold for ever, so a step without progress ends the walk.
                        const int Before = GetDataRecNo();
                        Navigate_Next();
                        if (GetDataRecNo() == Before)
                            break;
                    }
                Done = true;
            },
            [&] {
                if (Done)
                    SendGridEvent(9, QString());
                // The record is put back before the controls are enabled, and the grid's own
                // position after that. Heights and the active row are refreshed once painting and
                // scrolling are on again.
                if (GetDataRecNo() != RecNo)
                    SetDataRecNo(RecNo);
                DS->EnableControls();
                GridPositionS_Restore(Pos, true);
                InternalEnablePaint(false);
                SendGridEvent(2, QStringLiteral("Scroll"));
                EnableScroll(false, false);
                RecalculateHeights();
                DoChangeActiveRow(true);
                Invalidate();
                // The flag is cleared after its event, so one started selection is reported as
                // finished just once.
                if (Fbegselect) {
                    SendGridEvent(8, QString());
                    Fbegselect = false;
                }
            });
    } else if (FBookmarks->Count() > 0) {
        FBookmarks->Clear();
        SendGridEvent(9, QString());
        Invalidate();
    }
    // Without this reset the block's ends stay in FSelection, and a later call applies them again.
    if (clearselect)
        FSelection = TSelection{-1, -1, -1, -1};
}

// =============================================================================================
// Column moving

namespace {

// The topmost ancestor of a column (the column itself at the top level).
TCoolColumn *TopAncestor(TCoolColumn *C, int Limit)
{
    // The counter allows at most Limit + 1 steps, so a parent chain that runs in a circle cannot
    // hang the loop.
    int Guard = 0;
    while (C && C->GetParentColumn() && Guard++ <= Limit)
        C = C->GetParentColumn();
    return C;
}

} // namespace

int TCustomCoolDBGridImp::MovingTarget(int i, bool ToRight)
{
    // Maps the column under the mouse to the one at the edge of its group, so that a drop never
    // splits the group. -1 means that the block cannot land there.
    const int Parent = FTitleDown.MovingParentIdx;
    if (Parent < 0) {
        // The first (or last) column of the top-level group holding i.
        TCoolColumn *Top = TopAncestor(Col(i), ColCount());
        int Edge = i;
        if (Top && Top != Col(i)) {
            const int TopIdx = Top->Index();
            Edge = -1;
            // Going left the first matching leaf ends the search; going right the loop runs on and
            // keeps the last. For a group with leaves 4, 5 and 6, column 5 gives 4 to the left and
            // 6 to the right.
            for (int c = 0; c < ColCount(); ++c)
                if (c != TopIdx && IsLeaf(c) && IsColumnEqParent(c, TopIdx)) {
                    if (Edge < 0 || ToRight)
                        Edge = c;
                    if (!ToRight)
                        break;
                }
        }
        return Edge;
    }
    // Columns of a group may be moved only within that group, so a target outside it, or the
    // group's own column, is refused.
    if (!IsColumnEqParent(i, Parent) || i == Parent)
        return -1;
    // For each level between i and the parent, the edge of i's group at that level.
    TCoolColumn *C = Col(i);
    TCoolColumn *P = Col(Parent);
    int Edge = i;
    // Each level overwrites Edge, so the outermost group still below the moving parent decides.
    for (TCoolColumn *A = C->GetParentColumn(); A && A != P; A = A->GetParentColumn()) {
        const int M = GroupMember(A->Index(), !ToRight);
        if (M >= 0)
            Edge = M;
    }
    return Edge;
}

void TCustomCoolDBGridImp::DoColumnMoving(int X)
{
    // Auto-scroll at the edges of the scrolled part.
    if (FhHorz && FHScrollEn) {
        TScrollInfo Info;
        Info.fMask = SIF_ALL;
        GetScrollInfo(FhHorz->Handle(), SB_CTL, Info);
        const int Pos = getHScrollPos();
        int NewPos = Pos;
        // Each call scrolls by at most 10 and stops at the range's end: from position 4 with a
        // minimum of 0 it goes to 0, not to -6.
        if (X < FBandData.DataPosX && Pos > Info.nMin)
            NewPos = std::max(Info.nMin, Pos - 10);
        else if (X > FBandData.RBandPosX && Pos < Info.nMax)
            NewPos = std::min(Info.nMax, Pos + 10);
        if (NewPos != Pos) {
            // The drag image lies over the window, so it is hidden while the grid scrolls and
            // repaints beneath it.
            if (FDO)
                FDO->HideDragImage();
            setHScrollPos(NewPos);
            PaintNow();
            if (FDO)
                FDO->ShowDragImage();
            // Scrolling has shifted the columns, so the stored pixel position of the target is
            // worked out anew.
            if (FTitleDown.MovingIndex >= 0)
                FTitleDown.MovingPos = ColumnPosition(FTitleDown.MovingIndex);
        }
    }
    int i = idColumns(X);
    if (i < 0)
        return;
    // Anywhere over the moving block counts as its start, which EndColumnMoving treats as no move.
    if (i >= FTitleDown.MovingStart && i <= FTitleDown.MovingStop)
        i = FTitleDown.MovingStart;
    i = MovingTarget(i, false);
    if (i < 0)
        return;
    TCoolColumn *First = Col(FTitleDown.MovingStart);
    // Banded columns stay within their own band and other columns stay out of the bands. If the
    // left band ends at column 1, an unbanded column dragged over column 0 is offered position 2.
    if (First && First->Band()) {
        if (FTitleDown.MovingStart >= FBandData.RFirstVisBand)
            i = std::max(i, FBandData.RFirstVisBand);
        else
            i = std::min(i, FBandData.LLastVisBand);
    } else {
        if (i <= FBandData.LLastVisBand)
            i = FBandData.LLastVisBand + 1;
        else if (i >= FBandData.RFirstVisBand && FBandData.RFirstVisBand > FBandData.LLastVisBand &&
                 Col(i)->Band())
            i = FBandData.RFirstVisBand - 1;
    }
    if (i < 0 || i >= ColCount())
        return;
    FTitleDown.MovingPos = ColumnPosition(i);
    // An unchanged target needs no repaint, which spares one on most small mouse movements.
    if (i == FTitleDown.MovingIndex)
        return;
    FTitleDown.MovingIndex = i;
    if (FDO)
        FDO->HideDragImage();
    // The repaint removes the arrows of the previous target before new ones are drawn straight
    // onto the canvas.
    PaintNow();
    if (i != FTitleDown.MovingStart && HandleAllocated()) {
        // Two arrows mark the insertion point.
        const bool ToRight = i > FTitleDown.MovingStart;
        int x = ColumnPosition(i);
        // Moving left, the mark sits at the target's left edge. Moving right, it sits behind the
        // last column of the target group: one at 200 with width 80 puts it at 280.
        if (ToRight) {
            const int Last = MovingTarget(i, true);
            if (Last >= 0)
                x = ColumnPosition(Last) + Col(Last)->Width();
        }
        // Inside a group the upper arrow starts below the titles of the levels above: with
        // GetParentsCount giving 1, y0 is two title rows down.
        const int Levels = FTitleDown.MovingParentIdx >= 0 ? GetParentsCount(FTitleDown.MovingParentIdx) + 1 : 0;
        const int y0 = Levels * FTitleRowHeight, y1 = FTitleHeight;
        if (TZpImageList *Il = ImageList16()) {
            TCanvas *Cv = Canvas();
            Il->DrawBetter(Cv, x - GetDPIpix(8), y0 - GetDPIpix(4), 554, true, false, false);
            Il->DrawBetter(Cv, x - GetDPIpix(8), y1 - GetDPIpix(10), 555, true, false, false);
        }
    }
    if (FDO)
        FDO->ShowDragImage();
}

void TCustomCoolDBGridImp::EndColumnMoving()
{
    TTitleCellDown &T = FTitleDown;
    if (T.MovingIndex == -1 || T.MovingIndex == T.MovingStart)
        return;
    const bool ToRight = T.MovingIndex > T.MovingStart;
    // Dragging stores the left edge of the target group. A move to the right has to end behind
    // that group, so its last column is looked up now.
    if (ToRight) {
        const int Last = MovingTarget(T.MovingIndex, true);
        if (Last >= 0)
            T.MovingIndex = Last;
    }
    // Moves a column and carries its selected-column mark along.
    auto Move = [&](int From, int To) {
        if (From == To)
            return;
        Col(From)->SetIndex(To);
        const int Step = To > From ? 1 : -1;
        // Moving a column shifts those in between by one, and swapping neighbours does the same to
        // the marks. From 2 to 5 the swaps are 2-3, 3-4 and 4-5: mark 2 ends at 5, the others each
        // go down one.
        for (int j = From; j != To; j += Step)
            if (j < TBookmarkList::MaxSelCols && j + Step < TBookmarkList::MaxSelCols)
                FBookmarks->SwapSelCol(j, j + Step);
    };
    const int N = T.MovingStop - T.MovingStart + 1;
    // To the right, the next column of the block slides into MovingStart after each move, so the
    // same pair is repeated: B C moved behind E in A B C D E gives A C D E B, then A D E B C. To
    // the left both indexes advance, which also keeps the block's order.
    if (ToRight)
        for (int k = 0; k < N; ++k)
            Move(T.MovingStart, T.MovingIndex);
    else
        for (int k = 0; k < N; ++k)
            Move(T.MovingStart + k, T.MovingIndex + k);
    ColumnsWidthChanged(true);
}

// =============================================================================================
// Navigation

void TCustomCoolDBGridImp::Navigate_First()
{
    if (TZpDataSet *DS = FDataLink ? FDataLink->DataSet() : nullptr)
        DS->First();
}

void TCustomCoolDBGridImp::Navigate_Next()
{
    if (TZpDataSet *DS = FDataLink ? FDataLink->DataSet() : nullptr)
        DS->Next();
}

void TCustomCoolDBGridImp::Navigate_Prior()
{
    if (TZpDataSet *DS = FDataLink ? FDataLink->DataSet() : nullptr)
        DS->Prior();
}

void TCustomCoolDBGridImp::Navigate_Goto(int RecNo)
{
    // The target is turned into a relative move: from record 10, a call with 25 moves by 15.
    if (FDataLink && FDataLink->DataSet() && FDataLink->Active())
        InternalMoveBy(RecNo - GetDataRecNo(), true);
}

int TCustomCoolDBGridImp::Navigate_RecNo()
{
    return FDataLink && FDataLink->DataSet() ? GetDataRecNo() : 0;
}

int TCustomCoolDBGridImp::Navigate_RecCount()
{
    if (!GetDataActive())
        return 0;
    // FVScrollBarMax is the zero-based number of the last row, so 99 means 100 rows. When it is
    // negative, the number of records fetched so far is used.
    return FVScrollBarMax >= 0 ? FVScrollBarMax + 1 : GetDataRecordsFetchedCount();
}

void TCustomCoolDBGridImp::SelectRow(int RowIdx)
{
    // RowIdx counts within the rows buffered by the data link, not within the dataset; other
    // values are ignored.
    if (!FDataLink->Active() || RowIdx < 0 || RowIdx >= FDataLink->BufferCount())
        return;
    FDataLink->SetActiveRecordValue(RowIdx);
    // Record numbers start at 1 and scroll positions at 0, hence the subtraction.
    if (FhVert)
        SetScrollPos(FhVert->Handle(), SB_CTL, GetDataRecNo() - 1, true);
    Invalidate();
}

void TCustomCoolDBGridImp::SelectColumn(int ColumnIdx)
{
    // An index out of range keeps the focused column. SelectColumnByUniqueID relies on this check
    // for the index it looks up.
    if (ColumnIdx >= 0 && ColumnIdx < ColCount())
        FSelectedColumn = ColumnIdx;
    Invalidate();
}

void TCustomCoolDBGridImp::SelectColumnByUniqueID(int UniqueID)
{
    SelectColumn(FColumns->GetColumnIndexByUniqueID(UniqueID));
}

void TCustomCoolDBGridImp::SelectColumnByFieldName(const QString &FieldName)
{
    // Upper and lower case are treated alike, the first matching column wins, and an unknown name
    // changes nothing.
    const QString Name = FieldName.toLower();
    for (int i = 0; i < ColCount(); ++i)
        if (Col(i)->FieldName().toLower() == Name) {
            SelectColumn(i);
            return;
        }
}

int TCustomCoolDBGridImp::SelectedRowNo()
{
    return FDataLink->Active() ? FDataLink->ActiveRecord() : -1;
}

void TCustomCoolDBGridImp::Grid_Disable()
{
    // Must be paired with Grid_Enable, which undoes the three steps in reverse order: position,
    // scrolling, painting.
    DisablePaint();
    DisableScroll();
    RowPosition_Save();
}

void TCustomCoolDBGridImp::Grid_Enable(bool packeted)
{
    RowPosition_Restore(!packeted);
    EnableScroll(true, false);
    EnablePaint(true);
}

bool TCustomCoolDBGridImp::BookMarks_GotoFirst()
{
    if (!FBookmarks)
        return false;
    // The list's own cursor moves first, and the dataset follows only if it landed on an entry. On
    // false the dataset stays on its row.
    FBookmarks->Items_First();
    if (FBookmarks->Items_Eof())
        return false;
    FDataLink->DataSet()->GotoBookmark(FBookmarks->Items_GetBookMark());
    return true;
}

bool TCustomCoolDBGridImp::BookMarks_GotoNext()
{
    if (!FBookmarks)
        return false;
    FBookmarks->Items_Next();
    if (FBookmarks->Items_Eof())
        return false;
    FDataLink->DataSet()->GotoBookmark(FBookmarks->Items_GetBookMark());
    return true;
}

bool TCustomCoolDBGridImp::BookMarks_GotoPrior()
{
    if (!FBookmarks)
        return false;
    FBookmarks->Items_Prior();
    // The same end test also serves for stepping back before the first entry.
    if (FBookmarks->Items_Eof())
        return false;
    FDataLink->DataSet()->GotoBookmark(FBookmarks->Items_GetBookMark());
    return true;
}

bool TCustomCoolDBGridImp::BookMarks_Eof()
{
    return FBookmarks->Items_Eof();
}

bool TCustomCoolDBGridImp::LocateStr(const QString &FieldName, const Variant &Value)
{
    TZpDataSet *DS = FDataLink ? FDataLink->DataSet() : nullptr;
    if (!DS || !FDataLink->Active() || FDataLink->RecordCount() == 0)
        return false;
    TZpField *Fld = DS->FindField(FieldName);
    if (!Fld)
        return false;
    bool Result = false;
    DisableScroll();
    InternalDisablePaint();
    TRowPosStruct Pos;
    GridPositionS_Save(Pos);
    TryFinally(
        [&] {
            // The current row is tried first, so a match there is found without moving the cursor.
            if (Fld->Value() == Value) {
                Result = true;
                return;
            }
            Navigate_First();
            while (!Navigate_EOF()) {
                if (Fld->Value() == Value) {
                    Result = true;
                    return;
                }
                Navigate_Next();
            }
            // Checks the row on which the walk ended, since the loop stops without comparing it.
            Result = Fld->Value() == Value;
        },
        [&] {
            // A match leaves the cursor on the found row; only a failed search goes back to where
            // it started.
            if (!Result)
                GridPositionS_Restore(Pos, true);
            InternalEnablePaint(false);
            EnableScroll(false, false);
            // The scroll bar could not follow while scrolling was disabled, so it is set to the
            // final row here.
            if (FhVert && FDataLink->Active())
                SetScrollPos(FhVert->Handle(), SB_CTL, GetDataRecNo() - 1, true);
            RecalculateHeights();
            Invalidate();
        });
    return Result;
}

void TCustomCoolDBGridImp::InvalidateActiveDataRow()
{
    InvalidateDataROW(FDataLink->ActiveRecord(), true, false);
}
