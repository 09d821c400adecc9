#include "package/export/ZpExportWorkbook.h"

#include "platform/Folders.h"

#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>

// ---- the workbooks' folder ----

namespace {
QString &TempFolderSetting()
{
    static QString Folder;
    return Folder;
}
} // namespace

QString ExportTempFolder()
{
    const QString &Set = TempFolderSetting();
    if (!Set.isEmpty())
        return Set.endsWith(u'/') ? Set : Set + u'/';
    return GetKnownFolderPath(TKnownFolder::kfLocalAppData) + QStringLiteral("zephro/Temp/");
}

void SetExportTempFolder(const QString &Folder)
{
    TempFolderSetting() = Folder;
}

// ---- TZpExportWorkbook ----

TZpExportWorkbook::~TZpExportWorkbook()
{
    // A workbook never closed is released without writing it, and the empty file that Create
    // made for it goes.
    if (FBook) {
        lxw_workbook_free(FBook);
        QFile::remove(FFileName);
    }
}

bool TZpExportWorkbook::Create(const QString &FileName)
{
    FFileName = FileName;
    // libxlsxwriter opens the file only when it closes the workbook: find out now.
    QFile Probe(FileName);
    if (!Probe.open(QIODevice::WriteOnly)) {
        FError = Probe.errorString();
        return false;
    }
    Probe.close();
    lxw_workbook_options Options{};
    FBook = workbook_new_opt(QFile::encodeName(FileName).constData(), &Options);
    if (!FBook) {
        FError = QStringLiteral("libxlsxwriter");
        return false;
    }
    return true;
}

bool TZpExportWorkbook::AddSheet()
{
    FSheet = FBook ? workbook_add_worksheet(FBook, nullptr) : nullptr;
    if (!FSheet)
        FError = QStringLiteral("libxlsxwriter");
    return FSheet != nullptr;
}

void TZpExportWorkbook::WriteRows(const std::vector<QStringList> &Rows)
{
    if (!FSheet)
        return;
    for (std::size_t R = 0; R < Rows.size() && R < LXW_ROW_MAX; ++R) {
        const QStringList &Row = Rows[R];
        if (Row.size() > cMaxColumns)
            FLostColumns = std::max(FLostColumns, int(Row.size()) - cMaxColumns);
        for (int C = 0; C < Row.size() && C < cMaxColumns; ++C) {
            const QString &Text = Row[C];
            if (Text.isEmpty())
                continue;
            // A cell's line break is a line feed.
            QString Cell = Text;
            Cell.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            if (Cell.size() > cMaxCellChars) {
                Cell.truncate(cMaxCellChars);
                if (Cell.back().isHighSurrogate())
                    Cell.chop(1);
                ++FCutCells;
            }
            worksheet_write_string(FSheet, lxw_row_t(R), lxw_col_t(C), Cell.toUtf8().constData(), nullptr);
        }
    }
}

bool TZpExportWorkbook::Close()
{
    if (!FBook)
        return false;
    errno = 0;
    const lxw_error Result = workbook_close(FBook);
    FBook = nullptr;
    FSheet = nullptr;
    if (Result != LXW_NO_ERROR) {
        // libxlsxwriter writes the file in its place: what it wrote before it failed (a full
        // disk, a file too large) is no workbook and must not be left for the desktop to open.
        const int Errno = errno;
        FError = QString::fromUtf8(lxw_strerror(Result));
        if (Errno != 0)
            FError += QStringLiteral(": ") + qt_error_string(Errno);
        QFile::remove(FFileName);
        return false;
    }
    return true;
}
