// The grid's column filters against the real server side: every SQL condition a filter writes
// passes the server's gate and, run in SQLite with the server's Oracle functions, selects the
// same rows as the client program does in the in-memory dataset's filtered load (both the walk
// over stored rows and the read through fields). Rows whose value is NULL follow the client
// program's own rules (a NULL matches only "is empty"); the server may take them for negations,
// never the other way round. The accent folding of both sides is compared letter by letter.
#include "package/dataset/MemoryDSTestUtil.h"
#include "package/grid/GridFilterTestUtil.h"
#include "package/dataset/ZpDatasetFields.h"
#include "package/foundation/ZpUStr.h"
#include "package/grid/CoolColumn.h"
#include "package/grid/GridFilterConsts.h"
#include "package/grid/GridFilterSQL.h"
#include "server/OracleFunctions.h"
#include "server/SqlFilter.h"
#include "platform/DateUtils.h"
#include "platform/SysUtils.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// The rows

struct TXDate
{
    // Month and day count from 1, as in a calendar. The parts are kept separate so that one value
    // can fill both peers: as a TDateTime for the dataset and as text for SQLite.
    int Y = 0, M = 0, D = 0, H = 0, Mi = 0, S = 0;
    TDateTime Value() const { return EncodeDate(Y, M, D) + EncodeTime(H, Mi, S, 0); }
    // Zero padding gives each part a fixed width, so comparing the texts also compares the
    // moments: "2024-01-05 10:30:00" sorts before "2024-01-10 00:00:00". Columns with a date alone
    // get the text with a zero time.
    QString Stored() const { return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", Y, M, D, H, Mi, S); }
};

// One row in a form neither peer owns; an empty optional stands for NULL. A new member has to be
// added in step to MakeXRows, the CREATE TABLE and its INSERT, MakeXSource, cXColumns, XIsNull and
// the fixture's SetUp, or the peers stop describing the same row.
struct TXRow
{
    // Never NULL and unique, counted from 1. Results are compared as sets of these ids, so the
    // order in which a peer returns its rows does not matter.
    int ID = 0;
    std::optional<QString> S, W, BS, CS;
    std::optional<int> I, PI, B, CN;
    std::optional<double> FI, FL;
    std::optional<int64_t> CU; // ten-thousandths
    std::optional<TXDate> D, T, DT;
    std::optional<QByteArray> P;
};

// Letters of the filters' fold table in both cases, with the characters LIKE and SQL treat
// specially. The 8-bit column keeps to what its code page holds.
const char *const cXPiecesAnsi[] = {"Nov", "nov", "NOVÁ", "á", "Říha", "ŘÍHA", "riha", "škola", "Škola", "ola",
    "o'b_", "50%", "5_0", "a\\b", "a*b?", "c?d", "Łódź", "lodz", "Müller", "MÜLLER", "ü", "Ő", "x", " ", "Žluťoučký",
    "zlutoucky", "ĎÁBEL", "ďábel"};
// Used for the wide column alone: Piece(true) takes from this list in about one draw of three and
// from the list above otherwise, so both kinds of letters mix within one text.
const char *const cXPiecesWide[] = {"Ħaġar", "ħaGAR", "Ā", "ā", "Ŧŧ", "ÿ", "Ÿ", "Őr", "őr", "Ŀa", "Ğ", "Ç"};

const char *const cXFloats[] = {"1999.5", "-0.5", "0.1", "0.3", "12.25", "-7", "1999.4", "2000", "0", "0.125",
    "-1234.5678", "3"};

// The seed is fixed, so a failing case fails again on the next run. All values come from one
// random sequence: adding, dropping or moving a draw changes everything generated after it, and
// with it how selective the filters are.
std::vector<TXRow> MakeXRows(int Count)
{
    std::mt19937 Rng(20240105);
    // Gives 0 to n - 1; n must be positive, as it is the divisor.
    auto Pick = [&](int n) { return int(Rng() % unsigned(n)); };
    // True for 12 of 100 values, so each nullable column is expected to have about 24 NULLs in 200
    // rows.
    auto Null = [&] { return Pick(100) < 12; };
    auto Piece = [&](bool Wide) {
        QString S;
        const int Parts = 1 + Pick(3);
        for (int p = 0; p < Parts; ++p) {
            if (Wide && Pick(3) == 0)
                S += QString::fromUtf8(cXPiecesWide[Pick(int(std::size(cXPiecesWide)))]);
            else
                S += QString::fromUtf8(cXPiecesAnsi[Pick(int(std::size(cXPiecesAnsi)))]);
        }
        // A text made of spaces alone becomes "x". Any other text is returned untrimmed, so
        // leading and trailing spaces from the " " piece stay in the data.
        return S.trimmed().isEmpty() ? QStringLiteral("x") : S;
    };
    static const int Hours[] = {0, 10, 23};
    // The minutes lie on both sides of 30, and the seconds reach into the minute and to its end,
    // so a filter on 10:30 meets rows just before it, within it and just after it.
    static const int Minutes[] = {0, 29, 30, 31, 59};
    static const int Seconds[] = {0, 15, 59};
    auto Time = [&] {
        // 30.12.1899 is day zero of TDateTime, so this date adds nothing to the value. MakeXSource
        // stores the bare time and SQLite gets the full text with this date.
        TXDate T{1899, 12, 30};
        T.H = Hours[Pick(3)];
        T.Mi = Minutes[Pick(5)];
        T.S = Seconds[Pick(3)];
        return T;
    };
    auto Day = [&] {
        TXDate D{2024, 1, 1};
        const int k = Pick(14) - 4; // 28.12.2023 .. 10.1.2024
        if (k < 0) {
            // A negative k counts back from the end of December: -1 gives 32 - 1 = 31 and -4 gives
            // 28. The other values, 0 to 9, give 1 to 10 January below.
            D = TXDate{2023, 12, 32 + k};
        } else {
            D.D = 1 + k;
        }
        return D;
    };
    static const char *const BoxTexts[] = {"A", "N", "x", "a"};
    static const char *const Codes[] = {"PHA", "PLZ", "UST", "BRN", "pha", "XYZ"};
    std::vector<TXRow> Rows;
    for (int i = 0; i < Count; ++i) {
        TXRow R;
        R.ID = i + 1;
        if (!Null())
            R.S = Piece(false);
        if (!Null())
            R.W = Piece(true);
        // One value in ten is far out at 100000 or -100000; the others run from -20 to 20, dense
        // enough for equality filters to hit several rows.
        if (!Null())
            R.I = Pick(10) == 0 ? (Pick(2) ? 100000 : -100000) : Pick(41) - 20;
        // 65535 is the largest value the ftWord field of the dataset can hold; the usual values
        // are 0 to 1000.
        if (!Null())
            R.PI = Pick(10) == 0 ? 65535 : Pick(1001);
        // Whole numbers held in a floating-point column. The fixture gives this column an integer
        // filter, so an integer condition is tested on REAL storage.
        if (!Null())
            R.FI = double(Pick(41) - 20);
        if (!Null())
            R.FL = QString::fromLatin1(cXFloats[Pick(int(std::size(cXFloats)))]).toDouble();
        // The base is -20.0000 to 20.0000 in steps of a ten-thousandth. A quarter of the values
        // are moved up by 12.3456, so the largest possible is 200000 + 123456 = 323456, or
        // 32.3456.
        if (!Null())
            R.CU = int64_t(Pick(400001)) - 200000 + (Pick(4) == 0 ? 123456 : 0);
        if (!Null())
            R.D = Day();
        if (!Null())
            R.T = Time();
        if (!Null()) {
            // Time() carries the day-zero date, so its hour, minute and second are copied onto the
            // drawn day instead of taking the value as it is.
            TXDate DT = Day();
            const TXDate T = Time();
            DT.H = T.H;
            DT.Mi = T.Mi;
            DT.S = T.S;
            R.DT = DT;
        }
        // About one value in seven is 2, so a "not checked" condition and an "unchecked" one can
        // differ on a row that holds neither 0 nor 1.
        if (!Null())
            R.B = Pick(7) == 0 ? 2 : Pick(2);
        // The fixture declares "A" as checked and "N" as unchecked. "x" is neither, and "a"
        // differs from the checked value by case alone.
        if (!Null())
            R.BS = QString::fromLatin1(BoxTexts[Pick(4)]);
        // The fixture's catalog has entries for 1 to 4, so 5 is a stored value without a catalog
        // text.
        if (!Null())
            R.CN = 1 + Pick(5);
        // "pha" matches a catalog key only when case is ignored, and "XYZ" matches none.
        if (!Null())
            R.CS = QString::fromLatin1(Codes[Pick(6)]);
        // The length is given because the bytes are binary data. The hex escape ends at the "P",
        // which is no hex digit, so the prefix is exactly four bytes; the row number after it
        // makes each value different.
        if (!Null())
            R.P = QByteArray("\x89PNG", 4) + QByteArray::number(i);
        Rows.push_back(R);
    }
    return Rows;
}

// ---------------------------------------------------------------------------------------------
// The two peers

const QStringList cXColumns = {QStringLiteral("ID"), QStringLiteral("S"), QStringLiteral("W"), QStringLiteral("I"),
    QStringLiteral("PI"), QStringLiteral("FI"), QStringLiteral("FL"), QStringLiteral("CU"), QStringLiteral("D"),
    QStringLiteral("T"), QStringLiteral("DT"), QStringLiteral("B"), QStringLiteral("BS"), QStringLiteral("CN"),
    QStringLiteral("CS"), QStringLiteral("P")};

// The server's side: an in-memory database holding the test rows. The object owns the connection
// and closes it in the destructor, hence no copying.
class TXSqlite
{
public:
    explicit TXSqlite(const std::vector<TXRow> &Rows)
    {
        sqlite3_open(":memory:", &FDb);
        // SQLite looks functions up on the connection when a statement is prepared, so they must
        // be registered before any condition that uses them is prepared.
        zs::RegisterOracleFunctions(FDb);
        Exec("CREATE TABLE T (ID INTEGER, S TEXT, W TEXT, I INTEGER, PI INTEGER, FI REAL, FL REAL, CU REAL, D TEXT, "
             "T TEXT, DT TEXT, B INTEGER, BS TEXT, CN INTEGER, CS TEXT, P BLOB)");
        sqlite3_stmt *St = nullptr;
        // The sixteen placeholders follow the column order of the CREATE TABLE. The binds below
        // are placed by the running index k, so their order must be the same.
        sqlite3_prepare_v2(FDb, "INSERT INTO T VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &St, nullptr);
        for (const TXRow &R : Rows) {
            int k = 1;
            sqlite3_bind_int(St, k++, R.ID);
            // Moves k on for a NULL too; otherwise the rest of the row would land one column too
            // early. SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because U is
            // gone before the statement is stepped.
            auto Text = [&](const std::optional<QString> &V) {
                if (V) {
                    const QByteArray U = V->toUtf8();
                    sqlite3_bind_text(St, k, U.constData(), int(U.size()), SQLITE_TRANSIENT);
                } else {
                    sqlite3_bind_null(St, k);
                }
                ++k;
            };
            auto Int = [&](const std::optional<int> &V) {
                V ? sqlite3_bind_int(St, k, *V) : sqlite3_bind_null(St, k);
                ++k;
            };
            auto Real = [&](const std::optional<double> &V) {
                V ? sqlite3_bind_double(St, k, *V) : sqlite3_bind_null(St, k);
                ++k;
            };
            auto Date = [&](const std::optional<TXDate> &V) { Text(V ? std::optional<QString>(V->Stored()) : std::nullopt); };
            Text(R.S);
            Text(R.W);
            Int(R.I);
            Int(R.PI);
            Real(R.FI);
            Real(R.FL);
            // The scaled integer becomes the decimal value the conditions compare with: 123456 is
            // bound as 12.3456.
            Real(R.CU ? std::optional<double>(double(*R.CU) / 10000.0) : std::nullopt);
            Date(R.D);
            Date(R.T);
            Date(R.DT);
            Int(R.B);
            Text(R.BS);
            Int(R.CN);
            Text(R.CS);
            // The last column, so k need not move on. It starts again at 1 for the next row.
            if (R.P)
                sqlite3_bind_blob(St, k, R.P->constData(), int(R.P->size()), SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(St, k);
            sqlite3_step(St);
            // Makes the statement ready for the next row. A reset keeps the old bindings, but each
            // row binds all sixteen again, NULLs included, so nothing carries over.
            sqlite3_reset(St);
        }
        sqlite3_finalize(St);
    }
    ~TXSqlite() { sqlite3_close(FDb); }
    TXSqlite(const TXSqlite &) = delete;
    TXSqlite &operator=(const TXSqlite &) = delete;

    void Exec(const char *Sql) { sqlite3_exec(FDb, Sql, nullptr, nullptr, nullptr); }
    // The ids a checked condition selects; Error gets SQLite's message.
    std::set<int> Ids(const QString &Where, QString &Error)
    {
        std::set<int> Out;
        // The condition comes with its own leading " AND ", which needs something before it; 1=1
        // is true for each row and leaves the choice to the condition.
        const QByteArray Sql = (QStringLiteral("SELECT ID FROM T WHERE 1=1") + Where).toUtf8();
        sqlite3_stmt *St = nullptr;
        // When preparing fails St stays null, so there is nothing to finalize on this way out.
        if (sqlite3_prepare_v2(FDb, Sql.constData(), int(Sql.size()), &St, nullptr) != SQLITE_OK) {
            Error = QString::fromUtf8(sqlite3_errmsg(FDb));
            return Out;
        }
        int Rc;
        while ((Rc = sqlite3_step(St)) == SQLITE_ROW)
            Out.insert(sqlite3_column_int(St, 0));
        // The loop also ends on a run-time error, for example one raised within a function. The
        // ids read so far are still returned, so callers must look at Error before they rely on
        // the set.
        if (Rc != SQLITE_DONE)
            Error = QString::fromUtf8(sqlite3_errmsg(FDb));
        sqlite3_finalize(St);
        return Out;
    }
    // Lends the connection for statements of the caller's own; it stays owned here, and such
    // statements must be finalized before the object goes.
    sqlite3 *Db() const { return FDb; }

private:
    sqlite3 *FDb = nullptr;
};

// The client's side: the same rows in a dataset. A field is set only when its optional has a
// value, so the others stay NULL in the appended record.
std::unique_ptr<TMemoryDS> MakeXSource(const std::vector<TXRow> &Rows)
{
    // The text fields have room to spare: a value has at most three pieces of up to nine letters,
    // 27 in all, against a size of 60, so no text is cut on this side alone.
    auto DS = MakeMemDS({{"ID", ftInteger}, {"S", ftString, 60}, {"W", ftWideString, 60}, {"I", ftInteger},
        {"PI", ftWord}, {"FI", ftFloat}, {"FL", ftFloat}, {"CU", ftCurrency}, {"D", ftDate}, {"T", ftTime},
        {"DT", ftDateTime}, {"B", ftInteger}, {"BS", ftString, 5}, {"CN", ftInteger}, {"CS", ftString, 5},
        {"P", ftBlob}});
    for (const TXRow &R : Rows) {
        DS->Append();
        auto F = [&](const char *Name) { return DS->FieldByName(QString::fromLatin1(Name)); };
        F("ID")->SetAsInteger(R.ID);
        if (R.S)
            F("S")->SetAsString(*R.S);
        if (R.W)
            F("W")->SetAsWideString(*R.W);
        if (R.I)
            F("I")->SetAsInteger(*R.I);
        if (R.PI)
            F("PI")->SetAsInteger(*R.PI);
        if (R.FI)
            F("FI")->SetAsFloat(*R.FI);
        if (R.FL)
            F("FL")->SetAsFloat(*R.FL);
        // Passed on as the scaled integer, with no detour through a double that could round it.
        if (R.CU)
            F("CU")->SetAsCurrency(Currency::FromScaled(*R.CU));
        if (R.D)
            F("D")->SetAsDateTime(R.D->Value());
        // Stored without a date part. The day-zero date in R.T would add nothing to the number,
        // while the text in SQLite does show it.
        if (R.T)
            F("T")->SetAsDateTime(EncodeTime(R.T->H, R.T->Mi, R.T->S, 0));
        if (R.DT)
            F("DT")->SetAsDateTime(R.DT->Value());
        if (R.B)
            F("B")->SetAsInteger(*R.B);
        if (R.BS)
            F("BS")->SetAsString(*R.BS);
        if (R.CN)
            F("CN")->SetAsInteger(*R.CN);
        if (R.CS)
            F("CS")->SetAsString(*R.CS);
        if (R.P)
            F("P")->SetAsBytes(*R.P);
        DS->Post();
    }
    return DS;
}

// The ids of a filtered load: walking the stored rows (a copy of the source's layout) or reading
// through the fields (a destination of another layout).
std::set<int> XClientIds(TMemoryDS *Source, const QByteArray &Program, bool ThroughFields)
{
    TMemoryDS Dest;
    // With ID as the one field defined, the destination cannot take over whole source records, so
    // the filter has to read the other columns from the source's fields. Without this block the
    // destination has no layout of its own before the load.
    if (ThroughFields) {
        Dest.FieldDefs()->Add(QStringLiteral("ID"), ftInteger);
        Dest.Open();
    }
    // Must be set before the load, since it is the load that applies it.
    Dest.SetFilterString(Program);
    Dest.LoadFromDataSet(Source, ThroughFields ? lmFilterAppend : lmFilterCopy);
    std::set<int> Out;
    for (Dest.First(); !Dest.Eof(); Dest.Next())
        Out.insert(Dest.FieldByName(QStringLiteral("ID"))->AsInteger());
    return Out;
}

// The program read on a row whose value is NULL, by the reader's rules: only a record without a
// value of type "equal" (is empty) holds. Also checks that the bytes form whole records.
bool XProgramOnNull(const QByteArray &P, QString &Error)
{
    const auto *b = reinterpret_cast<const uint8_t *>(P.constData());
    const qsizetype n = P.size();
    // The program is in postfix order: a record pushes its result, an operator replaces the top
    // two with one. Two records followed by 0xFF '&' leave the single result "first and second".
    std::vector<bool> Stack;
    qsizetype i = 0;
    while (i < n) {
        // 0xFF cannot be mistaken for the length that starts a record: lengths must be even, and
        // 255 is odd.
        if (b[i] == 0xFF) {
            if (i + 1 >= n || Stack.size() < 2 || (b[i + 1] != '&' && b[i + 1] != '|')) {
                Error = QStringLiteral("operator at %1").arg(i);
                return false;
            }
            // The right operand is taken off and the left one is overwritten with the result, so
            // the stack shrinks by one for each operator.
            const bool r = Stack.back();
            Stack.pop_back();
            Stack.back() = b[i + 1] == '&' ? (Stack.back() && r) : (Stack.back() || r);
            i += 2;
            continue;
        }
        const int L = b[i];
        // After the length byte come L bytes, skipped here unread, then the tag and the value's
        // length. With L = 2 at position 0, the tag is at 3 and the value's length at 4, so five
        // bytes must be there before either is read.
        if (L % 2 || i + 1 + L + 2 > n) {
            Error = QStringLiteral("record at %1").arg(i);
            return false;
        }
        i += 1 + L;
        const uint8_t Tag = b[i], M = b[i + 1];
        // The bounds test covers the M value bytes and the two bytes behind them, so the reads
        // below stay inside the program.
        if (!(Tag == 1 || Tag == 3 || Tag == 6 || Tag == 7 || Tag == 11) || i + 2 + M + 2 > n) {
            Error = QStringLiteral("value at %1").arg(i);
            return false;
        }
        i += 2 + M;
        // The first of the two closing bytes is the filter type; the second is stepped over.
        const uint8_t C = b[i];
        i += 2;
        Stack.push_back(M == 0 && C == cft_equal);
    }
    // A well-formed program leaves exactly one result. An empty program leaves none and is
    // reported as an error too, which also keeps back() from being called on an empty stack.
    if (Stack.size() != 1) {
        Error = QStringLiteral("%1 results left").arg(Stack.size());
        return false;
    }
    return Stack.back();
}

// ---------------------------------------------------------------------------------------------
// The filters

using TXSetup = std::function<void(TColumnFilter *F)>;

// One filter to try: the column it is set on, a name for the failure trace, and a function that
// puts the column's filter into the wanted state. Check runs it and clears the filter afterwards.
struct TXCase
{
    QString Column;
    QString Name;
    TXSetup Setup;
};

// Rows and both peers are built once for the whole suite, because the tests only query them. The
// columns belong to each test's own fixture object, because the tests change their filters.
class GridFilterCrossCheck : public ::testing::Test
{
protected:
    // Rows must come first, as both peers are filled from it. The dataset is released from its
    // unique_ptr into a plain pointer, so TearDownTestSuite has to delete it.
    static void SetUpTestSuite()
    {
        Rows = new std::vector<TXRow>(MakeXRows(200));
        Sql = new TXSqlite(*Rows);
        Source = MakeXSource(*Rows).release();
    }
    static void TearDownTestSuite()
    {
        delete Source;
        delete Sql;
        delete Rows;
        Source = nullptr;
        Sql = nullptr;
        Rows = nullptr;
    }

    // Names must match the columns of both peers. The kind and type given here, rather than the
    // stored type, describe the column to its filter, so FI is treated as integer and P as a
    // picture although the peers hold a REAL and a BLOB.
    void SetUp() override
    {
        auto Add = [&](const char *Name, TFieldDataKind Kind, TColumnDataType Type = cdtStandart) {
            return AddFilterColumn(&Cols, Kind, Type, Name);
        };
        Add("S", fdk_string);
        Add("W", fdk_string);
        Add("I", fdk_integer);
        Add("PI", fdk_posinteger);
        Add("FI", fdk_integer);
        Add("FL", fdk_float);
        Add("CU", fdk_currency);
        Add("D", fdk_date);
        Add("T", fdk_time);
        Add("DT", fdk_datetime);
        Add("B", fdk_integer, cdtCheckBox);
        TCoolColumn *BS = Add("BS", fdk_string, cdtCheckBox);
        // BS stores letters, so it needs its own checked and unchecked values. B keeps the
        // column's defaults.
        BS->SetFValChe(QStringLiteral("A"));
        BS->SetFValUnChe(QStringLiteral("N"));
        TCoolColumn *CN = Add("CN", fdk_integer, cdtCatalog);
        // The special "(undef)" and "(null)" entries stand between ordinary ones here and at the
        // end of the CS catalog, so a position in the list cannot be taken for a key: "čtyři" is
        // added sixth but has the key 4.
        CN->Catalog()->FastAdd(QStringLiteral("jedna"), QStringLiteral("1"), -1);
        CN->Catalog()->FastAdd(QStringLiteral("dvě"), QStringLiteral("2"), -1);
        CN->Catalog()->FastAdd(QStringLiteral("(nevím)"), QStringLiteral("(undef)"), -1);
        CN->Catalog()->FastAdd(QStringLiteral("tři"), QStringLiteral("3"), -1);
        CN->Catalog()->FastAdd(QStringLiteral("(nic)"), QStringLiteral("(null)"), -1);
        CN->Catalog()->FastAdd(QStringLiteral("čtyři"), QStringLiteral("4"), -1);
        TCoolColumn *CS = Add("CS", fdk_string, cdtCatalog);
        CS->Catalog()->FastAdd(QStringLiteral("Praha"), QStringLiteral("PHA"), -1);
        CS->Catalog()->FastAdd(QStringLiteral("Plzeň"), QStringLiteral("PLZ"), -1);
        CS->Catalog()->FastAdd(QStringLiteral("Ústí nad Labem"), QStringLiteral("UST"), -1);
        CS->Catalog()->FastAdd(QStringLiteral("Brno"), QStringLiteral("BRN"), -1);
        CS->Catalog()->FastAdd(QStringLiteral("(nic)"), QStringLiteral("(null)"), -1);
        CS->Catalog()->FastAdd(QStringLiteral("?"), QStringLiteral("(undef)"), -1);
        Add("P", fdk_unknown, cdtPNGImage);
    }

    // Callers use the result without a test, so the name must be one added in SetUp.
    TCoolColumn *Col(const QString &Name) { return Cols.GetColumnByFieldName(Name); }

    // The rows whose value in every named column is (not) NULL.
    std::set<int> IdsWhere(const QStringList &Columns, bool NonNull)
    {
        std::set<int> Out;
        for (const TXRow &R : *Rows) {
            bool All = true;
            for (const QString &C : Columns)
                All = All && !XIsNull(R, C);
            // With NonNull true this takes the rows that have a value in all the columns; with
            // false, the rows with a NULL in at least one of them. For {S, I}, a row with S set
            // and I NULL belongs to the second group.
            if (All == NonNull)
                Out.insert(R.ID);
        }
        return Out;
    }
    static bool XIsNull(const TXRow &R, const QString &C)
    {
        const std::string c = C.toStdString();
        if (c == "S") return !R.S;
        if (c == "W") return !R.W;
        if (c == "I") return !R.I;
        if (c == "PI") return !R.PI;
        if (c == "FI") return !R.FI;
        if (c == "FL") return !R.FL;
        if (c == "CU") return !R.CU;
        if (c == "D") return !R.D;
        if (c == "T") return !R.T;
        if (c == "DT") return !R.DT;
        if (c == "B") return !R.B;
        if (c == "BS") return !R.BS;
        if (c == "CN") return !R.CN;
        if (c == "CS") return !R.CS;
        if (c == "P") return !R.P;
        // A name not listed above counts as having a value, so a new column has to be added here
        // or its NULL rows are compared as ordinary ones.
        return false;
    }

    // std::set iterates in ascending order, which set_intersection requires of both inputs.
    static std::set<int> Intersect(const std::set<int> &A, const std::set<int> &B)
    {
        std::set<int> Out;
        std::set_intersection(A.begin(), A.end(), B.begin(), B.end(), std::inserter(Out, Out.begin()));
        return Out;
    }

    // Runs one filter on both peers; returns how many rows the server selected.
    void Check(const TXCase &Case)
    {
        SCOPED_TRACE((Case.Column + QStringLiteral(": ") + Case.Name).toStdString());
        TColumnFilter *F = Col(Case.Column)->Filter();
        // The setup expects a filter that is off, and no other column may have one: the two calls
        // below collect the conditions of all the columns, so a leftover filter would join this
        // case.
        Case.Setup(F);
        const QString Where = GetColumnsSQLWhereString(&Cols);
        const QByteArray Program = GetColumnsSQLWhereFilter(&Cols);
        SCOPED_TRACE(Where.toStdString());
        ++Checked;
        QString Translated, Error;
        try {
            Translated = zs::TranslateWhere(QStringLiteral(" AND ") + Where, cXColumns);
        } catch (const Exception &E) {
            ADD_FAILURE() << "the gate refused it: " << E.Message.toStdString();
            // Turned off on the early way out too, or this condition would be added to that of the
            // next case.
            F->SetFilterType(cft_none);
            return;
        }
        const std::set<int> Server = Sql->Ids(Translated, Error);
        EXPECT_TRUE(Error.isEmpty()) << Error.toStdString();
        std::set<int> Walked, Read;
        try {
            Walked = XClientIds(Source, Program, false);
            Read = XClientIds(Source, Program, true);
        } catch (const Exception &E) {
            ADD_FAILURE() << "the client program failed: " << E.Message.toStdString();
        }
        // Both ways of loading must agree whether or not the filter text is valid, so this stands
        // before the validity test.
        EXPECT_EQ(Walked, Read);
        // Valid filters select alike; an invalid one selects nothing on either side or is not
        // compared (an empty text for "contains" is left to the grid's validity check).
        bool Valid = F->GetIsFilterTextValid();
        // With several conditions each one is judged by itself, and all must be valid for the rows
        // to be compared. One invalid part is enough to leave the case out.
        if (F->DataActual()->ConditionsCount() >= 2) {
            Valid = true;
            for (int i = 0; i < F->DataActual()->ConditionsCount(); ++i)
                Valid = Valid && F->GetIsConditionTextValid(i);
        }
        // (1=2) is a condition that never holds. It is checked for a single condition only,
        // because next to others joined by "or" it would not make the whole result empty.
        if (!Valid && Where.contains(QStringLiteral("(1=2)")) && F->DataActual()->ConditionsCount() == 1) {
            EXPECT_TRUE(Server.empty());
            EXPECT_TRUE(Walked.empty());
        }
        if (Valid) {
            ++Compared;
            const QStringList Columns{Case.Column};
            const std::set<int> NonNull = IdsWhere(Columns, true), Nulls = IdsWhere(Columns, false);
            // Rows with a value must match exactly. The NULL rows are left out of both sets here
            // and checked separately below.
            EXPECT_EQ(Intersect(Walked, NonNull), Intersect(Server, NonNull));
            QString ProgramError;
            const bool NullSelected = XProgramOnNull(Program, ProgramError);
            EXPECT_TRUE(ProgramError.isEmpty()) << ProgramError.toStdString();
            // NULL rows all look the same to a filter on one column, so the client must select
            // either all of them or none, as the reader of the program's bytes predicts.
            EXPECT_EQ(Intersect(Walked, Nulls), NullSelected ? Nulls : std::set<int>());
            const std::set<int> OnNulls = Intersect(Walked, Nulls);
            // One-way test: each NULL row the client selects must be among the server's, while the
            // server may have more.
            EXPECT_TRUE(std::includes(Server.begin(), Server.end(), OnNulls.begin(), OnNulls.end()));
            // Counts the cases that select some rows but not all. Two peers that both return
            // nothing, or everything, agree too easily; the tests use this count to demand that
            // more than half of the compared cases are selective.
            if (!Server.empty() && Server.size() < Rows->size())
                ++Selective;
        }
        F->SetFilterType(cft_none);
        // Puts the options back to one fixed set, so that a case does not depend on what the
        // previous setup left.
        F->SetOptions(TFilterOptions{cfo_EnterDate, cfo_ShowIgnoreCZ, cfo_ShowCaseSensitive});
    }

    static std::vector<TXRow> *Rows;
    static TXSqlite *Sql;
    static TMemoryDS *Source;
    void TearDown() override
    {
        // Writes the counters into the test's XML report, where a drop in the number of compared
        // cases can be seen even while the test passes.
        RecordProperty("checked", Checked);
        RecordProperty("compared", Compared);
        RecordProperty("selective", Selective);
    }

    TCoolColumns Cols{nullptr, nullptr, nullptr};
    // GoogleTest makes a new fixture object for each test, so the counters start at zero and cover
    // one test alone.
    int Checked = 0, Compared = 0, Selective = 0;
};

std::vector<TXRow> *GridFilterCrossCheck::Rows = nullptr;
TXSqlite *GridFilterCrossCheck::Sql = nullptr;
TMemoryDS *GridFilterCrossCheck::Source = nullptr;

// Everything is captured by copy, because the returned function runs after the arguments are gone.
// The same holds for the two builders below.
TXSetup XSimple(TFilterType t, const QString &Text, TColumnFilterConditionOptions Options)
{
    return [=](TColumnFilter *F) { SetFilterCondition(F, t, Text, Options); };
}

// The conditions are given in order and joined by the one conjunction. Diacritics are ignored in
// all of them, so option sets are varied through XSimple instead.
TXSetup XCustom(TFilterConditionConjuction Conj, std::vector<std::pair<TFilterType, QString>> Conds)
{
    return [=](TColumnFilter *F) { SetFilterConditions(F, Conj, Conds, {coIgnoreCZChars}); };
}

// Sets the filter the way a choice in the drop-down does, by item id, so the filter itself works
// out the type and value.
TXSetup XComboItem(int ID)
{
    return [=](TColumnFilter *F) { F->SetComboItemID(ID); };
}

// All four combinations of the two options, since folding accents and folding case act on the same
// text and can affect one another.
const TColumnFilterConditionOptions cXOptionSets[] = {{}, {coIgnoreCZChars}, {coCaseSensitive},
    {coIgnoreCZChars, coCaseSensitive}};

// Gives " [IC]" with both options set and " []" with none, so failures of the same text can be
// told apart in the trace.
QString XOptionsName(TColumnFilterConditionOptions o)
{
    return QStringLiteral(" [%1%2]")
        .arg(o.Contains(coIgnoreCZChars) ? QStringLiteral("I") : QString(),
            o.Contains(coCaseSensitive) ? QStringLiteral("C") : QString());
}

} // namespace

// Tries each combination of column, type, text and options: 2 * 8 * 34 * 4 = 2176 cases, before
// the empty and custom ones.
TEST_F(GridFilterCrossCheck, TextFilters)
{
    const TFilterType Types[] = {cft_equal, cft_unequal, cft_starting, cft_contain, cft_ending, cft_notstarting,
        cft_notcontain, cft_notending};
    // Most texts occur in the data, often in another case or without accents. "%" and "_" are LIKE
    // wildcards and "'" ends an SQL literal, so a condition that fails to escape them selects
    // other rows than the client program.
    const char *const Values[] = {"nov", "Nov", "NOVÁ", "á", "Á", "ř", "Ř", "říha", "RIHA", "škola", "SKOLA", "ola",
        "o'b_", "50%", "5_0", "a\\b", "a*b?", "c?d", "%", "_", "'", "łódź", "LODZ", "müller", "ü", "Ő", "žluť",
        "ĎÁBEL", "x", "ħa", "ĦAĠ", "ā", "Ÿ", "ÿ"};
    for (const char *Column : {"S", "W"})
        for (TFilterType t : Types)
            for (const char *v : Values)
                for (TColumnFilterConditionOptions o : cXOptionSets)
                    Check({QString::fromLatin1(Column),
                        QStringLiteral("%1 '%2'%3").arg(int(t)).arg(QString::fromUtf8(v), XOptionsName(o)),
                        XSimple(t, QString::fromUtf8(v), o)});
    // Empty texts: is empty, is not empty.
    for (const char *Column : {"S", "W"}) {
        Check({QString::fromLatin1(Column), QStringLiteral("is empty"), XSimple(cft_equal, QString(), {})});
        Check({QString::fromLatin1(Column), QStringLiteral("is not empty"), XSimple(cft_unequal, QString(), {})});
    }
    // Custom filters.
    Check({QStringLiteral("S"), QStringLiteral("contains a and not b"),
        XCustom(ccAnd, {{cft_contain, QStringLiteral("a")}, {cft_notcontain, QStringLiteral("b")}})});
    // The cft_none in the middle is a condition without a type, so the joining has to cope with a
    // gap between real conditions. The last one, equal to an empty text, brings in the NULL rows.
    Check({QStringLiteral("S"), QStringLiteral("starts N, ends á or empty"),
        XCustom(ccOr, {{cft_starting, QStringLiteral("N")}, {cft_none, QString()}, {cft_ending, QStringLiteral("á")},
                          {cft_equal, QString()}})});
    Check({QStringLiteral("W"), QStringLiteral("not empty and not starting with ħ"),
        XCustom(ccAnd, {{cft_unequal, QString()}, {cft_notstarting, QStringLiteral("ħ")}})});
    EXPECT_GT(Selective, Compared / 2) << "the data select too little";
}

TEST_F(GridFilterCrossCheck, NumberFilters)
{
    const TFilterType Types[] = {cft_equal, cft_unequal, cft_greater, cft_greaterEqual, cft_less, cft_lessEqual};
    // Numbers are written with a decimal comma. 2147483648 is one above the largest 32-bit
    // integer, -12,34567 has one decimal more than currency keeps, and "abc" and "1,2,3" are no
    // numbers at all. Each text is tried on each column, so integer columns get fractions too.
    const char *const Values[] = {"0", "5", "-5", "+7", "12", "100000", "-100000", "1,5", "3,00", "abc", "2147483648",
        " 1 2 ", "-0", "1999,5", "1 999,4", "0,1", "0,3", "-0,5", "12,3456", "-12,34567", "65535", ",5", "7,",
        "1,2,3", "99999999999999999999"};
    for (const char *Column : {"I", "PI", "FI", "FL", "CU"})
        for (TFilterType t : Types)
            for (const char *v : Values)
                Check({QString::fromLatin1(Column), QStringLiteral("%1 '%2'").arg(int(t)).arg(QString::fromUtf8(v)),
                    XSimple(t, QString::fromUtf8(v), {})});
    for (const char *Column : {"I", "FL", "CU"}) {
        Check({QString::fromLatin1(Column), QStringLiteral("is empty"), XSimple(cft_equal, QString(), {})});
        Check({QString::fromLatin1(Column), QStringLiteral("is not empty"), XSimple(cft_unequal, QString(), {})});
    }
    Check({QStringLiteral("I"), QStringLiteral("between"),
        XCustom(ccAnd, {{cft_greaterEqual, QStringLiteral("-5")}, {cft_lessEqual, QStringLiteral("5")}})});
    // The limits are strict. Of the generated values 1999.5 and 2000 lie above 1999,4 while 1999.4
    // itself does not, so the two sides must read the text as the same double.
    Check({QStringLiteral("FL"), QStringLiteral("outside or empty"),
        XCustom(ccOr, {{cft_less, QStringLiteral("0")}, {cft_greater, QStringLiteral("1999,4")},
                          {cft_equal, QString()}})});
    EXPECT_GT(Selective, Compared / 2) << "the data select too little";
}

TEST_F(GridFilterCrossCheck, DateAndTimeFilters)
{
    const TFilterType Types[] = {cft_equal, cft_unequal, cft_greater, cft_greaterEqual, cft_less, cft_lessEqual};
    // Covers a date alone, a date with time, and a time alone, with and without seconds. Rows at
    // 10:30 can have 0, 15 or 59 seconds, which tells "10:30" from "10:30:00". 32.1.2024 and 24:00
    // lie just past the valid range.
    const char *const Values[] = {"5.1.2024", "05.01.24", "31.12.2023", "1.1.2024 10:30", "1.1.2024 10:30:15",
        "31.12.2023 23:59:59", "10:30", "10:30:00", "10:30:59", "0:00", "23:59", "23:59:59", "32.1.2024", "abc",
        "24:00", "1.1.2024 0:00"};
    for (const char *Column : {"D", "T", "DT"})
        for (TFilterType t : Types)
            for (const char *v : Values)
                Check({QString::fromLatin1(Column), QStringLiteral("%1 '%2'").arg(int(t)).arg(QString::fromUtf8(v)),
                    XSimple(t, QString::fromUtf8(v), {})});
    for (const char *Column : {"D", "T", "DT"}) {
        Check({QString::fromLatin1(Column), QStringLiteral("is empty"), XSimple(cft_equal, QString(), {})});
        Check({QString::fromLatin1(Column), QStringLiteral("is not empty"), XSimple(cft_unequal, QString(), {})});
    }
    Check({QStringLiteral("D"), QStringLiteral("two days"),
        XCustom(ccOr, {{cft_equal, QStringLiteral("5.1.2024")}, {cft_equal, QStringLiteral("7.1.2024")}})});
    // Joins a condition that names only a day with one that names only a time, on the same column.
    // The data's hours 0, 10 and 23 lie on both sides of 12:00.
    Check({QStringLiteral("DT"), QStringLiteral("a day's morning"),
        XCustom(ccAnd, {{cft_equal, QStringLiteral("2.1.2024")}, {cft_less, QStringLiteral("12:00")}})});
    EXPECT_GT(Selective, Compared / 2) << "the data select too little";
}

TEST_F(GridFilterCrossCheck, CheckBoxCatalogAndEmptyValueFilters)
{
    for (int ID : {cFilterIndexCheckBoxEQChecked, cFilterIndexCheckBoxEQUnChecked, cFilterIndexCheckBoxUQChecked,
             cFilterIndexCheckBoxUQUnChecked, cFilterIndexCheckBoxEQNULL, cFilterIndexCheckBoxUQNULL})
        for (const char *Column : {"B", "BS"})
            Check({QString::fromLatin1(Column), QStringLiteral("item %1").arg(ID), XComboItem(ID)});
    // Texts typed into a check-box column instead of an item chosen. Each goes to both columns, so
    // the integer one also gets letters and the text one digits.
    for (const char *v : {"1", "0", "A", "N", "a", "x"})
        for (TFilterType t : {cft_equal, cft_unequal})
            for (TColumnFilterConditionOptions o : cXOptionSets)
                for (const char *Column : {"B", "BS"})
                    Check({QString::fromLatin1(Column),
                        QStringLiteral("%1 '%2'%3").arg(int(t)).arg(QString::fromUtf8(v), XOptionsName(o)),
                        XSimple(t, QString::fromUtf8(v), o)});

    for (const char *Column : {"CN", "CS"}) {
        const QString C = QString::fromLatin1(Column);
        const int Items = Col(C)->Catalog()->Count();
        for (int i = 0; i < Items; ++i) {
            // The undefined entry is not tried as an ordinary item; it has an id of its own, used
            // in the loop over the special ids below.
            if (Col(C)->Catalog()->GetItem(i) == Col(C)->Catalog()->UndefItem())
                continue;
            // Catalog items use negative ids shifted by an offset: item 0 is -cCatalogIndexOffset
            // and item 3 is -(3 + cCatalogIndexOffset).
            Check({C, QStringLiteral("item %1").arg(i), XComboItem(-(i + cCatalogIndexOffset))});
            // Sets type and index directly instead of through an item id. The index is captured by
            // value, as the loop variable moves on.
            Check({C, QStringLiteral("not item %1").arg(i), [i](TColumnFilter *F) {
                       F->SetFilterType(cft_unequal);
                       F->SetFilterIndex(i);
                   }});
        }
        for (int ID : {cFilterIndexCheckBoxEQNULL, cFilterIndexUndefItem, cFilterIndexDefItem})
            Check({C, QStringLiteral("item %1").arg(ID), XComboItem(ID)});
        const TFilterType Types[] = {cft_equal, cft_unequal, cft_starting, cft_contain, cft_ending, cft_notstarting,
            cft_notcontain, cft_notending};
        // On a catalog column the typed text can refer to what the user sees and not to what is
        // stored: "pra" is part of "Praha", whose key is "PHA". "zz" is in none of the catalog
        // texts.
        for (TFilterType t : Types)
            for (const char *v : {"pra", "Praha", "praha", "ústí", "usti", "b", "zz", "ě", "1", "t"})
                for (TColumnFilterConditionOptions o : cXOptionSets)
                    Check({C, QStringLiteral("%1 '%2'%3").arg(int(t)).arg(QString::fromUtf8(v), XOptionsName(o)),
                        XSimple(t, QString::fromUtf8(v), o)});
        // Joins a condition given by catalog index with one given by text. The count is set first,
        // because the second condition must exist before it can be filled in.
        Check({C, QStringLiteral("one of two"), [](TColumnFilter *F) {
                   TColumnFilterData *D = F->DataActual();
                   D->SetConditionsCount(2);
                   D->SetConjuction(ccOr);
                   D->GetCondition(0)->SetType(cft_equal);
                   D->GetCondition(0)->SetIndex(0);
                   D->GetCondition(1)->SetType(cft_contain);
                   D->GetCondition(1)->SetText(QStringLiteral("n"));
               }});
    }
    // The picture column is tried for being empty or not, with no comparison of its content.
    Check({QStringLiteral("P"), QStringLiteral("is empty"), XComboItem(cFilterIndexCheckBoxEQNULL)});
    Check({QStringLiteral("P"), QStringLiteral("is not empty"), XComboItem(cFilterIndexCheckBoxUQNULL)});
    EXPECT_GT(Selective, Compared / 2) << "the data select too little";
}

TEST_F(GridFilterCrossCheck, ColumnsJoinedAndSortOrder)
{
    // Several columns at once: compared on the rows where none of them is NULL.
    Col(QStringLiteral("S"))->Filter()->SetFilterText(QStringLiteral("o"));
    // With the type set below this means greater than -10, so from -9 up, including the far value
    // 100000.
    Col(QStringLiteral("I"))->Filter()->SetFilterText(QStringLiteral("-10"));
    Col(QStringLiteral("I"))->Filter()->SetFilterType(cft_greater);
    Col(QStringLiteral("DT"))->Filter()->SetFilterText(QStringLiteral("10:30"));
    Col(QStringLiteral("DT"))->Filter()->SetFilterType(cft_greaterEqual);
    Col(QStringLiteral("CS"))->Filter()->SetComboItemID(cFilterIndexDefItem);
    const QString Where = GetColumnsSQLWhereString(&Cols);
    QString Error;
    const std::set<int> Server = Sql->Ids(zs::TranslateWhere(QStringLiteral(" AND ") + Where, cXColumns), Error);
    // Stops the test here: after an SQL error the server's set would be empty or cut short, and
    // the comparisons below would only add misleading failures.
    ASSERT_TRUE(Error.isEmpty()) << Error.toStdString();
    const std::set<int> Client = XClientIds(Source, GetColumnsSQLWhereFilter(&Cols), false);
    const std::set<int> NonNull = IdsWhere({QStringLiteral("S"), QStringLiteral("I"), QStringLiteral("DT"),
                                               QStringLiteral("CS")},
        true);
    EXPECT_EQ(Intersect(Client, NonNull), Intersect(Server, NonNull));
    // Without this the equality above would also pass if the four filters together left no rows at
    // all.
    EXPECT_FALSE(Intersect(Client, NonNull).empty());
    // Taken over all rows, including those with a NULL in one of the four columns, where the
    // server may select more but not less.
    EXPECT_TRUE(std::includes(Server.begin(), Server.end(), Client.begin(), Client.end()));

    // Sort strings the gate takes.
    Col(QStringLiteral("S"))->SetSortType(csrtAsc);
    Col(QStringLiteral("DT"))->SetSortType(csrtDesc);
    // Moves DT to the front although its column comes after S. S and CN have no priority set and
    // follow in column order, which gives the string expected below.
    Col(QStringLiteral("DT"))->SetSortPriority(-1);
    Col(QStringLiteral("CN"))->SetSortType(csrtAsc);
    const QString Order = GetColumnsSQLOrderString(&Cols);
    EXPECT_EQ(Order, QStringLiteral("DT DESC, S ASC, CN ASC"));
    // The client's form puts the direction letter before the name and separates with semicolons:
    // DT descending is "D" + "DT", S ascending is "A" + "S".
    EXPECT_EQ(GetColumnsSQLOrderFilter(&Cols), QStringLiteral("DDT;AS;ACN"));
    EXPECT_NO_THROW(zs::TranslateOrder(QStringLiteral(" ORDER BY ") + Order, cXColumns));
}

TEST_F(GridFilterCrossCheck, AccentFoldingAgreesWithTheServer)
{
    // Runs a text through the server's own convert function in SQLite. It is bound as a parameter,
    // so a quote in it needs no escaping.
    auto Convert = [&](const QString &Text) {
        sqlite3_stmt *St = nullptr;
        sqlite3_prepare_v2(Sql->Db(), "SELECT convert(?, 'US7ASCII')", -1, &St, nullptr);
        const QByteArray U = Text.toUtf8();
        sqlite3_bind_text(St, 1, U.constData(), int(U.size()), SQLITE_TRANSIENT);
        sqlite3_step(St);
        // Copied before the statement is finalized, because the pointer SQLite returns is valid
        // only until then.
        const QString Out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(St, 0)));
        sqlite3_finalize(St);
        return Out;
    };
    const QString Table = QString::fromUtf16(cRemoveCzFrom);
    // Guards the loop below, which would pass without complaint on a table that is empty or cut
    // short. A change to the table's length has to be made here as well.
    ASSERT_EQ(Table.size(), 176);
    for (QChar c : Table)
        EXPECT_EQ(RemoveCzAccents(QString(c)), Convert(QString(c))) << QString(c).toStdString();
    // Where they part: the server also folds the comma-below letters and turns every other
    // character beyond ASCII into "?", which the client keeps. Filter values with these letters
    // select differently once diacritics are ignored.
    for (const char *c : {"ș", "Ș", "ț", "ß", "Æ", "ð", "€"})
        EXPECT_NE(RemoveCzAccents(QString::fromUtf8(c)), Convert(QString::fromUtf8(c))) << c;
}
