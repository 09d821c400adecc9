#include "package/export/ZpExportWorkbook.h"

#include "platform/Folders.h"
#include "platform/SystemErrors.h"
#include "platform/SysUtils.h"

#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <QDate>

#include <algorithm>
#include <cerrno>
#include <optional>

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
    return QString();
}

void SetExportTempFolder(const QString &Folder)
{
    TempFolderSetting() = Folder;
}

// ---- the cells' values ----

namespace {

// Reads the text from its start: digits, separators and the rest.
struct TCellScan
{
    const QString &S;
    qsizetype Pos = 0;

    bool AtEnd() const { return Pos >= S.size(); }
    bool Char(QChar C)
    {
        if (AtEnd() || S[Pos] != C)
            return false;
        ++Pos;
        return true;
    }
    // One to MaxDigits decimal digits (ASCII only), their text.
    std::optional<QStringView> Digits(int MaxDigits = 1 << 30)
    {
        const qsizetype From = Pos;
        while (!AtEnd() && Pos - From < MaxDigits && S[Pos] >= u'0' && S[Pos] <= u'9')
            ++Pos;
        if (Pos == From)
            return std::nullopt;
        return QStringView(S).mid(From, Pos - From);
    }
    std::optional<int> Number(int MaxDigits)
    {
        const auto D = Digits(MaxDigits);
        return D ? std::optional<int>(D->toInt()) : std::nullopt;
    }
};

bool ReadNumber(const QString &Text, double &Value)
{
    const TFormatSettings &Fs = FormatSettings;
    TCellScan Sc{Text};
    const bool Negative = Sc.Char(u'-');
    QString Plain = Negative ? QStringLiteral("-") : QString();
    const auto Whole = Sc.Digits();
    if (!Whole)
        return false;
    // A leading zero belongs to a code or a number that is written that way on purpose.
    if (Whole->size() > 1 && Whole->front() == u'0')
        return false;
    Plain += *Whole;
    // Thousands in groups of three after a first group of at most three digits.
    if (!Sc.AtEnd() && !Fs.ThousandSeparator.isNull() && Text[Sc.Pos] == Fs.ThousandSeparator) {
        if (Whole->size() > 3)
            return false;
        while (!Sc.AtEnd() && !Fs.ThousandSeparator.isNull() && Text[Sc.Pos] == Fs.ThousandSeparator) {
            ++Sc.Pos;
            const auto Group = Sc.Digits(3);
            if (!Group || Group->size() != 3)
                return false;
            Plain += *Group;
        }
    }
    if (Sc.Char(Fs.DecimalSeparator)) {
        const auto Fraction = Sc.Digits();
        if (!Fraction)
            return false;
        Plain += u'.';
        Plain += *Fraction;
    }
    if (!Sc.AtEnd())
        return false;
    // The sheet keeps 15 significant digits: a longer number (an account, an identifier) would
    // come back with other digits.
    int Significant = 0;
    bool Started = false;
    for (QChar C : Plain) {
        if (!C.isDigit())
            continue;
        Started = Started || C != u'0';
        Significant += Started ? 1 : 0;
    }
    if (Significant > 15)
        return false;
    bool Ok = false;
    Value = Plain.toDouble(&Ok);
    return Ok;
}

bool ReadDate(const QString &Text, TZpExportWorkbook::TCellValue &V)
{
    const TFormatSettings &Fs = FormatSettings;
    TCellScan Sc{Text};
    // The short date format's order: the first of its letters d, m and y decides.
    QChar First = u'd';
    for (QChar C : Fs.ShortDateFormat) {
        const QChar L = C.toLower();
        if (L == u'd' || L == u'm' || L == u'y') {
            First = L;
            break;
        }
    }
    int Parts[3] = {};
    for (int I = 0; I < 3; ++I) {
        if (I > 0 && !Sc.Char(Fs.DateSeparator))
            return false;
        const bool Year = (First == u'y' && I == 0) || (First != u'y' && I == 2);
        const auto N = Sc.Digits(Year ? 4 : 2);
        if (!N || (Year && N->size() != 4))
            return false;
        Parts[I] = N->toInt();
    }
    if (First == u'y') {
        V.Year = Parts[0], V.Month = Parts[1], V.Day = Parts[2];
    } else if (First == u'm') {
        V.Month = Parts[0], V.Day = Parts[1], V.Year = Parts[2];
    } else {
        V.Day = Parts[0], V.Month = Parts[1], V.Year = Parts[2];
    }
    // The spreadsheet's calendar begins with 1900.
    if (V.Year < 1900 || !QDate::isValid(V.Year, V.Month, V.Day))
        return false;
    V.Kind = TZpExportWorkbook::TCellKind::ckDate;
    if (Sc.AtEnd())
        return true;
    if (!Sc.Char(u' '))
        return false;
    const auto H = Sc.Number(2);
    if (!H || !Sc.Char(Fs.TimeSeparator))
        return false;
    const auto M = Sc.Digits(2);
    if (!M || M->size() != 2)
        return false;
    int Second = 0;
    if (Sc.Char(Fs.TimeSeparator)) {
        const auto Sec = Sc.Digits(2);
        if (!Sec || Sec->size() != 2)
            return false;
        Second = Sec->toInt();
    }
    if (!Sc.AtEnd() || *H > 23 || M->toInt() > 59 || Second > 59)
        return false;
    V.Hour = *H, V.Minute = M->toInt(), V.Second = Second;
    V.Kind = TZpExportWorkbook::TCellKind::ckDateTime;
    return true;
}

} // namespace

TZpExportWorkbook::TCellValue TZpExportWorkbook::CellValue(const QString &Text)
{
    TCellValue V;
    if (Text.isEmpty() || Text.size() > 40)
        return V;
    if (ReadNumber(Text, V.Number)) {
        V.Kind = TCellKind::ckNumber;
        return V;
    }
    TCellValue D;
    if (ReadDate(Text, D))
        return D;
    return V;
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
    errno = 0;
    if (!Probe.open(QIODevice::WriteOnly)) {
        FError = FileErrorText(Probe, errno);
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
            // The column names are names, whatever they look like.
            const TCellValue V = R > 0 ? CellValue(Cell) : TCellValue();
            switch (V.Kind) {
            case TCellKind::ckNumber:
                worksheet_write_number(FSheet, lxw_row_t(R), lxw_col_t(C), V.Number, nullptr);
                continue;
            case TCellKind::ckDate:
            case TCellKind::ckDateTime: {
                lxw_datetime When{V.Year, V.Month, V.Day, V.Hour, V.Minute, double(V.Second)};
                worksheet_write_datetime(FSheet, lxw_row_t(R), lxw_col_t(C), &When,
                                         V.Kind == TCellKind::ckDate ? DateFormat() : DateTimeFormat());
                continue;
            }
            case TCellKind::ckText: break;
            }
            worksheet_write_string(FSheet, lxw_row_t(R), lxw_col_t(C), Cell.toUtf8().constData(), nullptr);
        }
    }
}

lxw_format *TZpExportWorkbook::DateFormat()
{
    if (!FDateFormat && FBook) {
        FDateFormat = workbook_add_format(FBook);
        format_set_num_format(FDateFormat, "dd.mm.yyyy");
    }
    return FDateFormat;
}

lxw_format *TZpExportWorkbook::DateTimeFormat()
{
    if (!FDateTimeFormat && FBook) {
        FDateTimeFormat = workbook_add_format(FBook);
        format_set_num_format(FDateTimeFormat, "dd.mm.yyyy hh:mm:ss");
    }
    return FDateTimeFormat;
}

bool TZpExportWorkbook::Close()
{
    if (!FBook)
        return false;
    errno = 0;
    const lxw_error Result = workbook_close(FBook);
    FBook = nullptr;
    FSheet = nullptr;
    FDateFormat = nullptr;
    FDateTimeFormat = nullptr;
    if (Result != LXW_NO_ERROR) {
        // libxlsxwriter writes the file in its place: what it wrote before it failed (a full
        // disk, a file too large) is no workbook and must not be left for the desktop to open.
        const int Errno = errno;
        // The system's reason where there is one; the library's own text is in English.
        FError = Errno != 0 ? SystemErrorText(Errno) : QString::fromUtf8(lxw_strerror(Result));
        QFile::remove(FFileName);
        return false;
    }
    return true;
}
