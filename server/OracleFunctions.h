#pragma once
// Oracle's functions that the grids' filter conditions use, registered on a SQLite connection.
//
// Date convention of this server: a date is stored as ISO-8601 text 'YYYY-MM-DD HH:MM:SS' (always
// the full form, 19 characters). TO_DATE gives that text, so dates compare correctly as text and a
// filter's "COL >= TO_DATE(...)" works on the stored column as it is.
#include <QByteArrayList>

struct sqlite3;

namespace zs {

// Registers on Db (overriding SQLite's own where they clash):
//   lower(x), upper(x)          Unicode-aware (SQLite's own fold ASCII only)
//   convert(x, 'US7ASCII')      strips accents as Oracle does: "Čížek" -> "Cizek"
//   TO_DATE(text, fmt)          Oracle date format -> the stored date text; NULL for NULL/''
//   TO_CHAR(x [, fmt])          a date (stored text) formatted by fmt, or a number as text
//   like(pattern, x [, esc])    the LIKE operator as Oracle's: case-sensitive, "_" is one character
//   collation CZECH             Oracle's linguistic sort of that name: ch after h, Č after C, Ř after
//                               R, Š after S, Ž after Z; other accents and letter case decide only
//                               between otherwise equal texts
// Date formats know YYYY, YY, MM, DD, HH24, MI, SS, punctuation and "quoted text". A text that does
// not match its format, or a date that does not exist, fails the statement with a clear message.
// Raises std::runtime_error when SQLite refuses a registration. Needs only Qt Core and SQLite: the
// tests' emulated Oracle client links it too.
void RegisterOracleFunctions(sqlite3 *Db);

// The name of the Czech collation that RegisterOracleFunctions registers.
inline constexpr char cCzechCollation[] = "CZECH";

// While alive, an authorizer on Db refuses everything but reading (SELECT, READ, FUNCTION and what
// a SELECT needs); a write attempt fails its statement with SQLITE_AUTH. Transaction control
// (BEGIN, COMMIT) and PRAGMA are refused too. The check runs when a statement is prepared, so
// prepare the client's query while the guard is alive. Restores "no authorizer" when destroyed.
// Not nestable: one guard per connection at a time.
//
// Setting an authorizer makes SQLite prepare every statement of the connection anew before its next
// run. A connection that keeps prepared statements between requests installs a switch once
// instead (TReadOnlySwitch); a guard over the switch turns the same refusals on and off without
// that. A statement prepared while the switch is off was not checked: run only statements
// prepared under the guard while it is alive.
class TReadOnlySwitch
{
public:
    // Installs the authorizer on Db, off; removes it when destroyed.
    explicit TReadOnlySwitch(sqlite3 *Db);
    ~TReadOnlySwitch();
    TReadOnlySwitch(const TReadOnlySwitch &) = delete;
    TReadOnlySwitch &operator=(const TReadOnlySwitch &) = delete;
    bool On() const { return FOn; }
    // While Names is set, the name of every function that a statement compiled with the switch on
    // calls is added to it, also when SQLite compiles a statement anew at its step.
    void NoteFunctions(QByteArrayList *Names) { FFunctions = Names; }
    QByteArrayList *NotedFunctions() const { return FFunctions; }

private:
    friend class TReadOnlyGuard;
    sqlite3 *FDb;
    bool FOn = false;
    QByteArrayList *FFunctions = nullptr;
};

class TReadOnlyGuard
{
public:
    explicit TReadOnlyGuard(sqlite3 *Db);
    // Turns the switch on while alive.
    explicit TReadOnlyGuard(TReadOnlySwitch &Switch);
    ~TReadOnlyGuard();
    TReadOnlyGuard(const TReadOnlyGuard &) = delete;
    TReadOnlyGuard &operator=(const TReadOnlyGuard &) = delete;

private:
    sqlite3 *FDb;
    TReadOnlySwitch *FSwitch = nullptr;
};

} // namespace zs
