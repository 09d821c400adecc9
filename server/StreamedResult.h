#pragma once
// Result sets of the named queries packed straight from SQLite's rows into the row form the
// client reads, without an in-memory dataset in between.
//
// A field definition is decided by the values of its column (the longest text sizes a string
// field, because the client keeps strings in fixed-width row images and cuts what is longer).
// Everything at once: the rows are packed in one pass in the form the declared type suggests
// while the values are looked at; the definitions follow from what was seen, and the rare
// result whose values did not take the suggested form goes the general way. In packets: the
// values are looked at first (a pass that packs nothing), so that the first packet already
// carries definitions that hold for every later row; the rows are then packed as they are read,
// a packet at a time. When every column declares a type that bounds its values (a VARCHAR(n),
// an INTEGER, a REAL, a DATE...), the declarations give the definitions instead and the first
// packet goes without that pass; a later value that breaks its declaration ends the stream with
// an error (never a cut value), and the session learns that query's definitions from then on.
#include "package/dataset/MemoryDS.h"
#include "package/dataset/ZpDatasetDefs.h"
#include "package/messaging/RudeIOPack.h"
#include "platform/DateUtils.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct sqlite3_stmt;

namespace zs {

// Longer texts go as memo fields, as long VARCHAR2 columns never exceed this.
inline constexpr int cMaxStringField = 4000;
// Rows a result set sends at most in one reply (the packer's limit for "all rows").
inline constexpr int cAllRowsLimit = 2500000;

// What one result column declares and what its values showed.
struct TResultColumn
{
    QString Name;
    bool Hidden = false; // the bookkeeping column that is never sent
    bool DeclDate = false;
    int DeclAffinity = 5; // SQLITE_NULL: nothing declared
    // The field the declared type bounds every value to; ftUnknown when it bounds none.
    TZpFieldType DeclField = ftUnknown;
    int DeclSize = 0;
    bool HasInt = false, HasFloat = false, HasText = false, HasBlob = false;
    bool IntFits32 = true, AllDates = true;
    int MaxLength = 0;
    // The forms the one-pass packer wrote values of this column in (TPackedForm bits).
    unsigned Forms = 0;
};

// The declared names and types of a statement's columns.
std::vector<TResultColumn> DescribeColumns(sqlite3_stmt *St);
// The field a declared column type bounds its values to: INTEGER-like 32-bit, BIGINT 64-bit,
// REAL/FLOAT/DOUBLE, DATE/DATETIME/TIMESTAMP, VARCHAR/CHAR(n) up to cMaxStringField; false for
// the rest (TEXT, NUMERIC, BLOB, no type), whose values only the values themselves tell.
bool DeclaredField(const char *Decl, TZpFieldType &Type, int &Size);
// True when every sent column declares a bounding type.
bool AllDeclared(const std::vector<TResultColumn> &Columns);
// Takes the value of column C of the current row into its column's findings.
void NoteValue(sqlite3_stmt *St, int C, TResultColumn &Col);
// The same for every column of the current row.
void NoteRow(sqlite3_stmt *St, std::vector<TResultColumn> &Columns);
// Whether rows of the column can be packed a packet at a time in the form of its field type
// (integers, floats, strings and dates of plain text; the rarer kinds go the general way).
bool PacksAsItsType(const TResultColumn &Col);
// The field definition the findings give (Size for strings).
TZpFieldType FieldTypeOf(const TResultColumn &C, int &Size);
// Unique, non-empty field names, in column order.
QStringList FieldNamesOf(const std::vector<TResultColumn> &Columns);

// 'YYYY-MM-DD', 'YYYY-MM-DD HH:MM[:SS[.fff]]' (also with 'T') -> TDateTime.
bool ParseIsoDateTime(const char *P, int N, TDateTime &Out);

// The values of rows read from a statement, kept so that another thread can pack them after the
// statement has moved on: numbers as they are, texts and blobs copied into one buffer.
class TCapturedRows
{
    struct TCell
    {
        union {
            qint64 Int;
            double Float;
            struct
            {
                std::uint32_t At;
                std::int32_t Size;
            } Bytes;
        };
        int Type;
    };

public:
    // Empties it for rows of the given number of columns, keeping its memory (with room for
    // RowsAhead rows).
    void Clear(int Columns, int RowsAhead = 0);
    // Appends the statement's current row (hidden columns as nulls: they are never packed).
    void Capture(sqlite3_stmt *St, const std::vector<TResultColumn> &Columns);
    int Rows() const { return FColumns > 0 ? int(FCells.size() / size_t(FColumns)) : 0; }
    // Holds texts enough for one batch (a value's place is 32-bit: one more value always fits).
    bool Full() const { return FBytes.size() >= (size_t(64) << 20); }

    // Row R read the way the packer reads a statement's row.
    struct TRow
    {
        const TCapturedRows &Rows;
        int R;
        int Type(int C) const { return Cell(C).Type; }
        qint64 Int64(int C) const { return Cell(C).Int; }
        double Float(int C) const { return Cell(C).Float; }
        const unsigned char *Text(int C, int &Size) const
        {
            Size = Cell(C).Bytes.Size;
            return reinterpret_cast<const unsigned char *>(Rows.FBytes.data() + Cell(C).Bytes.At);
        }
        const void *Blob(int C, int &Size) const { return Text(C, Size); }

    private:
        const TCell &Cell(int C) const { return Rows.FCells[size_t(R) * size_t(Rows.FColumns) + size_t(C)]; }
    };

private:
    void CaptureInto(sqlite3_stmt *St, const std::vector<TResultColumn> &Columns, TCell *Cells);

    int FColumns = 0;
    std::vector<TCell> FCells;
    std::string FBytes;
};

// The form each sent column of a stream packs its values in (TPackedRows::AppendAs), decided once
// for all the stream's rows from the field types and sizes it was opened with.
class TPackForms
{
public:
    TPackForms() = default;
    // Types and Sizes as the field definitions have them, one per column (hidden ones too).
    TPackForms(const std::vector<TResultColumn> &Columns, const std::vector<TZpFieldType> &Types,
               const std::vector<int> &Sizes);

private:
    friend class TPackedRows;
    enum TKind : std::uint8_t { pkInt32, pkInt64, pkFloat, pkDate, pkString, pkNullOnly };
    struct TColumn
    {
        int Index; // in the statement
        TKind Kind;
        int Size; // the longest text in UTF-16 units (pkString)
    };
    std::vector<TColumn> FColumns; // the sent ones, in order
};

// Rows in the UTF-8 protocol's row form, packed into pieces of up to a megabyte: growing copies
// nothing, and the pieces go out as they are (TakeParts).
class TPackedRows
{
public:
    TPackedRows() = default;
    // It writes through a pointer into its own buffer: neither copied nor moved.
    TPackedRows(const TPackedRows &) = delete;
    TPackedRows &operator=(const TPackedRows &) = delete;
    // Packs the current row in the form each column's declared type suggests and takes its values
    // into the findings.
    void AppendLearning(sqlite3_stmt *St, std::vector<TResultColumn> &Columns);
    // The same for row Row of captured rows.
    void AppendLearning(const TCapturedRows &Rows, int Row, std::vector<TResultColumn> &Columns);
    // The form of a date column's text packed as the date it is (TResultColumn::Forms).
    static constexpr unsigned DateForm = 64;
    // True when every value went in the form its column's final type gives.
    static bool LearnedFormsHold(const std::vector<TResultColumn> &Columns, const std::vector<TZpFieldType> &Types);
    // Packs the current row in the forms of the field types Forms was made from (those
    // PacksAsItsType allows, or the declared ones); false (nothing appended) when a value does
    // not fit its field.
    bool AppendAs(sqlite3_stmt *St, const TPackForms &Forms);
    qsizetype Size() const { return FDone + FUsed; }
    // Everything packed, joined; the rows are empty afterwards.
    QByteArray Take();
    // Everything packed as the pieces it was packed in; the rows are empty afterwards.
    std::vector<QByteArray> TakeParts();

private:
    template <class TRow> void AppendLearningFrom(const TRow &R, std::vector<TResultColumn> &Columns);
    struct TMark
    {
        size_t Pieces;
        qsizetype Used;
    };
    TMark Mark() const { return {FPieces.size(), FUsed}; }
    // Drops what was packed since the mark.
    void Rollback(const TMark &M);
    // N bytes more at the end; the buffer's start is kept at hand, as this runs for every value.
    char *Room(qsizetype N)
    {
        if (FUsed + N > FCap)
            Grow(N);
        char *p = FData + FUsed;
        FUsed += N;
        return p;
    }
    void Grow(qsizetype N);
    void Refill(); // FData and FCap after FBuf changed
    void Byte(char B) { *Room(1) = B; }
    void Tagged(char Tag, const void *Data, qsizetype N);
    void Double(double V);
    void Decimal(qint64 V);

    std::vector<QByteArray> FPieces; // full ones, cut to what they hold
    qsizetype FDone = 0;             // their bytes
    QByteArray FBuf;                 // the one being filled
    char *FData = nullptr;           // its bytes, not shared
    qsizetype FCap = 0;              // its size
    qsizetype FUsed = 0;
};

// A result set whose rows are packed as they are asked for. Its field definitions are those of
// the findings; it holds no rows itself and is never opened: the server end packs its
// definitions from the field definitions and its rows through the row source, so fields made
// for it would go unused. The server's query session gives it the functions that read (and lock)
// its statement.
class TStreamedResult : public TMemoryDS, public TRudeRowSource
{
public:
    // Packs up to MaxRows rows (-1: all); AtEnd true when the rows ran out.
    using TPacker = std::function<QByteArray(std::int32_t MaxRows, bool &AtEnd)>;

    TStreamedResult(const std::vector<TResultColumn> &Columns, int RowCount);
    // With the given field types and sizes instead of the findings'.
    TStreamedResult(const std::vector<TResultColumn> &Columns, const std::vector<TZpFieldType> &Types,
                    const std::vector<int> &Sizes, int RowCount);
    ~TStreamedResult() override;

    // Every row, packed already (in pieces whose join is the rows).
    void SetRows(QByteArray Rows);
    void SetRows(std::vector<QByteArray> Rows);
    // Rows packed on demand; Release runs when the result set goes (it frees the statement).
    void SetPacker(TPacker Packer, std::function<void()> Release);

    int ResultRows() const { return FRowCount; }

    QByteArray PackRows(TAMPProtocol Protocol, std::int32_t MaxRows) override;
    std::vector<QByteArray> PackRowParts(TAMPProtocol Protocol, std::int32_t MaxRows) override;
    bool AtEnd() override;
    // Runs Release now (the statement goes back to the session at once, its snapshot ends).
    bool ReleaseSource() override;

private:
    int FRowCount;
    std::vector<QByteArray> FRows;
    bool FHasRows = false;
    bool FAtEnd = false;
    TPacker FPacker;
    std::function<void()> FRelease;
};

} // namespace zs
