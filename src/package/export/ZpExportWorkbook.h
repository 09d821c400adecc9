#pragma once
// The workbook output of the export: one sheet of text cells written into an .xlsx file with
// libxlsxwriter (in place of a workbook filled in a running spreadsheet program).
#include <QString>
#include <QStringList>

#include <vector>

// A folder set for the workbooks (with a trailing "/"), or empty: then a workbook goes where the
// export's files go (the CSV file's folder), where the user finds it again; never into a folder
// that is emptied when the program ends.
QString ExportTempFolder();
void SetExportTempFolder(const QString &Folder);

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

class TZpExportWorkbook
{
public:
    // Excel's limits: a cell holds at most this many characters, a sheet this many columns.
    static constexpr int cMaxCellChars = 32767;
    static constexpr int cMaxColumns = 16384;

    TZpExportWorkbook() = default;
    ~TZpExportWorkbook();
    TZpExportWorkbook(const TZpExportWorkbook &) = delete;
    TZpExportWorkbook &operator=(const TZpExportWorkbook &) = delete;

    // A new workbook for FileName (nothing is written before Close); false, with Error, when
    // the file cannot be made.
    bool Create(const QString &FileName);
    // Its first sheet; false, with Error, when it cannot be added.
    bool AddSheet();
    // Rows from row 1 on (the first one the column names), each cell as text (CR LF as the
    // cell's line break, LF); an empty text leaves the cell empty. Below the names a text that is
    // a number or a date as the format settings write them becomes that number or date, as the
    // spreadsheet program makes them of typed-in text (see CellValue). Cells beyond the sheet's
    // columns are left out, longer texts cut; both are counted.
    void WriteRows(const std::vector<QStringList> &Rows);

    // What a cell's text is to the sheet: a number, a date (a day count of the spreadsheet's
    // calendar, with or without the time of day), or text. Numbers are written with the format
    // settings' decimal and thousands separators; texts with a leading zero ("007", "0123") or
    // more than 15 significant digits stay text, so that no code, number or digit of them is lost.
    // Dates are written in the short date format's order and separator, from 1900 on, optionally
    // followed by a blank and the time "h:nn" or "h:nn:ss".
    enum class TCellKind { ckText, ckNumber, ckDate, ckDateTime };
    struct TCellValue
    {
        TCellKind Kind = TCellKind::ckText;
        double Number = 0;
        int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
    };
    static TCellValue CellValue(const QString &Text);
    // Writes the file; false, with Error (and the system's reason), when that fails, and then no
    // file is left. Once only.
    bool Close();

    const QString &FileName() const { return FFileName; }
    const QString &Error() const { return FError; }
    bool Closed() const { return !FBook && !FFileName.isEmpty(); }
    int CutCells() const { return FCutCells; }
    int LostColumns() const { return FLostColumns; }

private:
    // The cell formats of dates and of dates with times, made with the first such cell.
    lxw_format *DateFormat();
    lxw_format *DateTimeFormat();

    lxw_workbook *FBook = nullptr;
    lxw_worksheet *FSheet = nullptr;
    lxw_format *FDateFormat = nullptr;
    lxw_format *FDateTimeFormat = nullptr;
    QString FFileName;
    QString FError;
    int FCutCells = 0;
    int FLostColumns = 0;
};
