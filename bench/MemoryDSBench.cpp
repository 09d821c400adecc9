// The in-memory dataset against SQLite in memory doing the same work in the same run:
// a filtered load of 1,000,000 rows through a three-condition client filter program against a
// WHERE clause; sorting 500,000 rows by a Czech text column against ORDER BY with an ICU cs_CZ
// collation; groups with footers and their totals over 500,000 rows against GROUP BY.
#include "package/dataset/MemoryDS.h"
#include "package/grid/GridFilterBase.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <sqlite3.h>
#include <unicode/ucol.h>

#include <cstring>
#include <memory>
#include <random>

namespace {

// Generated rows go into a TFixture, which loads the same data into a TMemoryDS and an SQLite
// database, so both engines answer over equal contents. Two fixtures exist, a million rows for the
// filters and half a million for sorting and grouping, each built on its first use and kept for
// later benchmarks. Work that only prepares a dataset iteration is done with the timing paused. On
// the SQLite side, Query steps through the whole result, so that its rows are really produced.
const char *const Surnames[] = {"Novák", "Svoboda", "Dvořák", "Černý", "Procházka", "Kučera", "Veselý",
                                "Horák", "Němec", "Marek", "Pospíšil", "Hájek", "Jelínek", "Král",
                                "Růžička", "Beneš", "Fiala", "Sedláček", "Doležal", "Zeman", "Chalupa",
                                "Čermák", "Šťastný", "Žák", "Cibulka", "Hruška", "Štěpánek", "Říha"};
// Follows the array, so names can be added freely. The choice matters to two tests: "ov" occurs
// only in Novák, and names with Ch, Č, Š or Ž are ordered differently by Czech rules than by
// bytes.
constexpr int SurnameCount = int(sizeof(Surnames) / sizeof(Surnames[0]));

struct TRowData
{
    int Id, Qty, G1, G2;
    double Price;
    QString Name;
};

// The fixed seed repeats the same rows in each run. IDs count from 1, prices run from 0.00 to
// 999.99, and G1 and G2 have 50 and 20 values, so up to 1,000 pairs. The number after the surname
// makes most names distinct, though repeats can occur.
std::vector<TRowData> MakeRows(int Count)
{
    std::mt19937 rng(42);
    std::vector<TRowData> rows(static_cast<size_t>(Count));
    for (int i = 0; i < Count; ++i) {
        TRowData &r = rows[size_t(i)];
        r.Id = i + 1;
        r.Qty = int(rng() % 1000);
        r.Price = double(rng() % 100000) / 100.0;
        r.G1 = int(rng() % 50);
        r.G2 = int(rng() % 20);
        r.Name = QString::fromUtf8(Surnames[rng() % SurnameCount]) + QStringLiteral(" %1").arg(rng() % 100000);
    }
    return rows;
}

// Fills the dataset's rows straight through the fetch buffer, as a load does.
std::unique_ptr<TMemoryDS> MakeDS(const std::vector<TRowData> &Rows)
{
    auto ds = std::make_unique<TMemoryDS>();
    ds->SetName(QStringLiteral("Bench"));
    ds->FieldDefs()->Add(QStringLiteral("ID"), ftInteger);
    ds->FieldDefs()->Add(QStringLiteral("NAME"), ftString, 40);
    ds->FieldDefs()->Add(QStringLiteral("QTY"), ftInteger);
    ds->FieldDefs()->Add(QStringLiteral("PRICE"), ftFloat);
    ds->FieldDefs()->Add(QStringLiteral("G1"), ftInteger);
    ds->FieldDefs()->Add(QStringLiteral("G2"), ftInteger);
    ds->Open();
    ds->SetCapacity(int(Rows.size()));
    // Keeps attached controls from being notified for each of the appended rows; it must be paired
    // with the EnableControls after the loop.
    ds->DisableControls();
    // The fields are fetched once, not by name for each row. Their indexes follow the order of the
    // FieldDefs above, from f[0] for ID to f[5] for G2, so the two must change together.
    TZpField *f[6];
    for (int i = 0; i < 6; ++i)
        f[i] = ds->Fields()->Fields(i);
    for (const TRowData &r : Rows) {
        ds->Append();
        f[0]->SetAsInteger(r.Id);
        f[1]->SetAsString(r.Name);
        f[2]->SetAsInteger(r.Qty);
        f[3]->SetAsFloat(r.Price);
        f[4]->SetAsInteger(r.G1);
        f[5]->SetAsInteger(r.G2);
        ds->Post();
    }
    ds->EnableControls();
    return ds;
}

// SQLite passes lengths in bytes and text that need not end in a zero, and expects a negative,
// zero or positive result, which ICU's -1, 0 and 1 satisfy. Comparing UTF-8 directly spares a
// conversion to UTF-16 for each comparison.
int CzechCollate(void *Collator, int L1, const void *S1, int L2, const void *S2)
{
    UErrorCode status = U_ZERO_ERROR;
    return ucol_strcollUTF8(static_cast<UCollator *>(Collator), static_cast<const char *>(S1), L1,
                            static_cast<const char *>(S2), L2, &status);
}

struct TSqlite
{
    sqlite3 *Db = nullptr;
    UCollator *Collator = nullptr;

    explicit TSqlite(const std::vector<TRowData> &Rows)
    {
        sqlite3_open(":memory:", &Db);
        UErrorCode status = U_ZERO_ERROR;
        Collator = ucol_open("cs_CZ", &status);
        // At tertiary strength letters, accents and case all count, in that order of weight.
        ucol_setStrength(Collator, UCOL_TERTIARY);
        sqlite3_create_collation(Db, "CS", SQLITE_UTF8, Collator, CzechCollate);
        Exec("CREATE TABLE t (id INTEGER, name TEXT, qty INTEGER, price REAL, g1 INTEGER, g2 INTEGER)");
        // One transaction around all inserts; otherwise each insert would be a transaction of its
        // own.
        Exec("BEGIN");
        sqlite3_stmt *ins = nullptr;
        sqlite3_prepare_v2(Db, "INSERT INTO t VALUES (?, ?, ?, ?, ?, ?)", -1, &ins, nullptr);
        for (const TRowData &r : Rows) {
            const QByteArray name = r.Name.toUtf8();
            sqlite3_bind_int(ins, 1, r.Id);
            // SQLITE_TRANSIENT makes SQLite take its own copy, because name is gone at the end of
            // the iteration while the binding stays in the statement.
            sqlite3_bind_text(ins, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(ins, 3, r.Qty);
            sqlite3_bind_double(ins, 4, r.Price);
            sqlite3_bind_int(ins, 5, r.G1);
            sqlite3_bind_int(ins, 6, r.G2);
            sqlite3_step(ins);
            // Makes the prepared statement ready to run again; the bindings are kept and then
            // overwritten for the next row.
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        Exec("COMMIT");
    }
    ~TSqlite()
    {
        // The database goes first, because its collation CS still holds the pointer to the
        // collator.
        sqlite3_close(Db);
        ucol_close(Collator);
    }
    void Exec(const char *Sql) { sqlite3_exec(Db, Sql, nullptr, nullptr, nullptr); }

    // Runs the query and reads every column of every row; returns the row count.
    int Query(const char *Sql)
    {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(Db, Sql, -1, &st, nullptr);
        int rows = 0;
        const int cols = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            // Takes the value as it is, without converting it to text or a number.
            for (int c = 0; c < cols; ++c)
                benchmark::DoNotOptimize(sqlite3_column_value(st, c));
            ++rows;
        }
        sqlite3_finalize(st);
        return rows;
    }
};

// The order of the members matters: they are initialised as declared, and both DS and Sql are
// built from Rows.
struct TFixture
{
    std::vector<TRowData> Rows;
    std::unique_ptr<TMemoryDS> DS;
    std::unique_ptr<TSqlite> Sql;
    explicit TFixture(int Count) : Rows(MakeRows(Count)), DS(MakeDS(Rows)), Sql(std::make_unique<TSqlite>(Rows)) {}
};

TFixture &Million()
{
    static TFixture f(1000000);
    return f;
}
TFixture &HalfMillion()
{
    static TFixture f(500000);
    return f;
}

// QTY >= 100 and PRICE < 500 and NAME contains "ov", as the grid's column filters write it.
QByteArray Program()
{
    QByteArray p = TColumnFilter::CreateSQLFilterIntCondition(QStringLiteral("QTY"), 100, cft_greaterEqual);
    p += TColumnFilter::CreateSQLFilterFltCondition(QStringLiteral("PRICE"), 500.0, cft_less);
    p += "\xff&";
    p += TColumnFilter::CreateSQLFilterStrCondition(QStringLiteral("NAME"), QStringLiteral("ov"), cft_contain, 0);
    p += "\xff&";
    return p;
}

void Filter_MemoryDS(benchmark::State &state)
{
    TFixture &f = Million();
    TMemoryDS dest;
    dest.SetFilterString(Program());
    int kept = 0;
    for (auto _ : state) {
        dest.LoadFromDataSet(f.DS.get(), lmFilterCopy);
        kept = dest.RecordCount();
    }
    state.counters["rows"] = kept;
}
BENCHMARK(Filter_MemoryDS)->Unit(benchmark::kMillisecond);

// The same program read through the source's fields, as for a source of another kind: the
// destination's columns are in another order, so rows cannot be handed over whole.
void Filter_MemoryDS_ThroughFields(benchmark::State &state)
{
    TFixture &f = Million();
    TMemoryDS dest;
    dest.FieldDefs()->Add(QStringLiteral("G2"), ftInteger);
    dest.FieldDefs()->Add(QStringLiteral("G1"), ftInteger);
    dest.FieldDefs()->Add(QStringLiteral("PRICE"), ftFloat);
    dest.FieldDefs()->Add(QStringLiteral("QTY"), ftInteger);
    dest.FieldDefs()->Add(QStringLiteral("NAME"), ftString, 40);
    dest.FieldDefs()->Add(QStringLiteral("ID"), ftInteger);
    dest.Open();
    dest.SetFilterString(Program());
    int kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The load below appends, so the rows of the previous iteration must go first or the count
        // would grow each time. Emptying is kept out of the time.
        dest.EmptyTable();
        state.ResumeTiming();
        dest.LoadFromDataSet(f.DS.get(), lmFilterAppend);
        kept = dest.RecordCount();
    }
    state.counters["rows"] = kept;
}
BENCHMARK(Filter_MemoryDS_ThroughFields)->Unit(benchmark::kMillisecond);

void Filter_SQLite(benchmark::State &state)
{
    TFixture &f = Million();
    int kept = 0;
    // instr gives the position of the match from 1, or 0 for none: 2 for a name starting with
    // Novák. Unlike LIKE, it also tells upper case from lower.
    for (auto _ : state)
        kept = f.Sql->Query("SELECT * FROM t WHERE qty >= 100 AND price < 500.0 AND instr(name, 'ov') > 0");
    state.counters["rows"] = kept;
}
BENCHMARK(Filter_SQLite)->Unit(benchmark::kMillisecond);

void SortCzech_MemoryDS(benchmark::State &state)
{
    TFixture &f = HalfMillion();
    for (auto _ : state) {
        state.PauseTiming();
        // Returns the rows to ID order outside the time, because from the second iteration on they
        // would otherwise already be sorted by name.
        f.DS->SortOnFields(QStringLiteral("AID"), false);
        state.ResumeTiming();
        f.DS->SortOnFields(QStringLiteral("ANAME"), false);
    }
}
BENCHMARK(SortCzech_MemoryDS)->Unit(benchmark::kMillisecond);

void SortCzech_SQLite(benchmark::State &state)
{
    TFixture &f = HalfMillion();
    // The table has no index on name, so each iteration sorts anew. The id settles the order of
    // equal names.
    for (auto _ : state)
        benchmark::DoNotOptimize(f.Sql->Query("SELECT id, name FROM t ORDER BY name COLLATE CS, id"));
}
BENCHMARK(SortCzech_SQLite)->Unit(benchmark::kMillisecond);

void GroupFooters_MemoryDS(benchmark::State &state)
{
    TFixture &f = HalfMillion();
    TMemoryDS work;
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration groups a fresh copy, sorted by the two group fields beforehand, so groups
        // are not built over earlier ones and the shared dataset keeps its rows. Only the grouping
        // and the totals are timed.
        work.LoadFromDataSet(f.DS.get(), lmCopy);
        work.SortOnFields(QStringLiteral("AG1;AG2"), false);
        state.ResumeTiming();
        work.CreateGroups({work.FieldByName(QStringLiteral("G1")), work.FieldByName(QStringLiteral("G2"))}, true);
        // Fields and functions pair up by position: the sum of PRICE and the average of QTY, as in
        // the SQL below.
        work.CalcGroupSummary(QStringLiteral("PRICE;QTY"), {cstSum, cstAvg}, 1, -1, -1);
    }
    state.counters["rows"] = work.RecordCount();
}
BENCHMARK(GroupFooters_MemoryDS)->Unit(benchmark::kMillisecond);

void GroupFooters_SQLite(benchmark::State &state)
{
    TFixture &f = HalfMillion();
    for (auto _ : state) {
        // Two queries for the two levels of groups, first the pairs of G1 and G2, then G1 alone.
        // The ordering is part of these queries, while the dataset is sorted with the timing
        // paused.
        benchmark::DoNotOptimize(f.Sql->Query("SELECT g1, g2, SUM(price), AVG(qty) FROM t GROUP BY g1, g2 ORDER BY g1, g2"));
        benchmark::DoNotOptimize(f.Sql->Query("SELECT g1, SUM(price), AVG(qty) FROM t GROUP BY g1 ORDER BY g1"));
    }
}
BENCHMARK(GroupFooters_SQLite)->Unit(benchmark::kMillisecond);

} // namespace

// No widgets are used here, so a QCoreApplication is enough; it is created before the benchmarks
// build their datasets.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
