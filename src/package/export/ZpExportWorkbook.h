#pragma once
// The workbook output of the export: one sheet of text cells written into an .xlsx file with
// libxlsxwriter (in place of a workbook filled in a running spreadsheet program).
#include <QString>
#include <QStringList>

#include <vector>

// Where the workbooks go before the desktop opens them: the program's temporary folder (the
// program sets it at start; until then a "zephro/Temp" folder in the user's cache folder), with a
// trailing "/".
QString ExportTempFolder();
void SetExportTempFolder(const QString &Folder);

struct lxw_workbook;
struct lxw_worksheet;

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
    // Rows from row 1 on, each cell as text (CR LF as the cell's line break, LF); an empty text
    // leaves the cell empty. Cells beyond
    // the sheet's columns are left out, longer texts cut; both are counted.
    void WriteRows(const std::vector<QStringList> &Rows);
    // Writes the file; false, with Error (and the system's reason), when that fails, and then no
    // file is left. Once only.
    bool Close();

    const QString &FileName() const { return FFileName; }
    const QString &Error() const { return FError; }
    bool Closed() const { return !FBook && !FFileName.isEmpty(); }
    int CutCells() const { return FCutCells; }
    int LostColumns() const { return FLostColumns; }

private:
    lxw_workbook *FBook = nullptr;
    lxw_worksheet *FSheet = nullptr;
    QString FFileName;
    QString FError;
    int FCutCells = 0;
    int FLostColumns = 0;
};
