#include "server/DemoData.h"

#ifndef ZEPHRO_VERSION
#error "ZEPHRO_VERSION comes from the top CMakeLists.txt"
#endif

#include "server/SignQueries.h"

#include "server/ClientQueries.h"
#include "server/Database.h"
#include "server/DemoEnglish.h"
#include "server/DayTips.h"
#include "server/DemoStudy.h"
#include "server/ExportTemplates.h"
#include "server/RecordsQueries.h"
#include "server/RecordsIdentityQueries.h"
#include "server/PrintInfoQueries.h"
#include "server/ReportQueries.h"
#include "server/SearchQueries.h"
#include "server/ShellQueries.h"
#include "server/SignQueries.h"
#include "server/TreeMenu.h"
#include "server/Users.h"

#include <QStringList>

namespace zs {

namespace {

struct TDemoQuery
{
    const char *Name;
    int Action;
    const char *Sql;
    bool Granted;
    // The command may leave its transaction open for the client's commit.
    bool NoCommit = false;
};

// The demo list shows a grid with filters and sorting (the program's own queries come from
// ClientQueries). The grid extends the stored WHERE with " AND ..." and the stored ORDER BY with " , ...", so its
// sort comes before the default order by id.
const TDemoQuery cDemoQueries[] = {
    {cDemoListQuery, 64,
     "SELECT id, prijmeni, jmeno, narozen, obor, rocnik FROM demo_osoby WHERE 1 = 1 /*WHERE*/ "
     "ORDER BY NULL /*ORDER*/, id",
     true},
    {"Demo_Osoba", 16,
     "INSERT INTO demo_osoby (prijmeni, jmeno, narozen, obor, rocnik, aktivni, poznamka) VALUES (:PRIJMENI, :JMENO, "
     ":NAROZEN, :OBOR, :ROCNIK, :AKTIVNI, :POZNAMKA)",
     true, true},
    // The form saves the person it has saved once again into the same row.
    {"Demo_Osoba", 32,
     "UPDATE demo_osoby SET prijmeni = :PRIJMENI, jmeno = :JMENO, narozen = :NAROZEN, obor = :OBOR, "
     "rocnik = :ROCNIK, aktivni = :AKTIVNI, poznamka = :POZNAMKA WHERE id = :ID",
     true, true},
    // Kept without a grant: shows the answer to a query the user may not run.
    {"Demo_BezOpravneni", 64, "SELECT id, login FROM users", false},
};

// The form's choices come from the rows the list shows: a field of study is offered exactly when
// some person has it.
const TDemoQuery cDemoFormQueries[] = {
    {"Demo_Obory", 64, "SELECT DISTINCT obor FROM demo_osoby WHERE obor IS NOT NULL AND obor <> '' ORDER BY obor", true},
};

const char *const cDemoTable = R"sql(
CREATE TABLE IF NOT EXISTS demo_osoby (
    id INTEGER PRIMARY KEY,
    prijmeni TEXT NOT NULL,
    jmeno TEXT NOT NULL,
    narozen DATE,
    obor TEXT,
    rocnik INTEGER,
    aktivni INTEGER NOT NULL DEFAULT 1,
    poznamka TEXT
)
)sql";

// Columns the table got after its first version, for a database made by an older server.
const char *const cDemoLaterColumns[][2] = {
    {"aktivni", "aktivni INTEGER NOT NULL DEFAULT 1"},
    {"poznamka", "poznamka TEXT"},
};

void AddLaterColumns(TDatabase &Db)
{
    for (const auto &c : cDemoLaterColumns) {
        TStatement has(Db, QStringLiteral("SELECT 1 FROM pragma_table_info('demo_osoby') WHERE name = ?1"));
        has.Bind(1, QString::fromLatin1(c[0]));
        if (!has.Step())
            Db.Exec(QStringLiteral("ALTER TABLE demo_osoby ADD COLUMN ") + QString::fromLatin1(c[1]));
    }
}

void SeedPeople(TDatabase &Db)
{
    if (TableHasRows(Db, QStringLiteral("demo_osoby")))
        return;
    const QStringList surnames = {
        QStringLiteral("Novák"),   QStringLiteral("Svoboda"), QStringLiteral("Dvořák"),   QStringLiteral("Černý"),
        QStringLiteral("Procházka"), QStringLiteral("Kučera"), QStringLiteral("Veselý"), QStringLiteral("Horák"),
        QStringLiteral("Němec"),   QStringLiteral("Pokorný"), QStringLiteral("Marek"),   QStringLiteral("Růžička"),
        QStringLiteral("Čížek")};
    const QStringList names = {QStringLiteral("Jan"),   QStringLiteral("Petr"),  QStringLiteral("Jiří"),
                               QStringLiteral("Eva"),   QStringLiteral("Lucie"), QStringLiteral("Tomáš"),
                               QStringLiteral("Šárka"), QStringLiteral("Žofie"), QStringLiteral("Ondřej"),
                               QStringLiteral("Anna"),  QStringLiteral("Řehoř")};
    const QStringList fields = {QStringLiteral("Informatika"), QStringLiteral("Matematika"),
                                QStringLiteral("Fyzika"), QStringLiteral("Chemie"), QStringLiteral("Historie")};
    TStatement ins(Db, QStringLiteral("INSERT INTO demo_osoby (prijmeni, jmeno, narozen, obor, rocnik) "
                                      "VALUES (?1, ?2, ?3, ?4, ?5)"));
    for (int i = 0; i < cDemoRows; ++i) {
        const QString born = QStringLiteral("%1-%2-%3 00:00:00")
                                 .arg(1995 + i % 11)
                                 .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                 .arg(1 + (i * 7) % 28, 2, 10, QLatin1Char('0'));
        ins.Reset();
        ins.Bind(1, surnames[i % surnames.size()])
            .Bind(2, names[(i / surnames.size()) % names.size()])
            .Bind(3, born)
            .Bind(4, fields[(i / 3) % fields.size()])
            .Bind(5, qint64(1 + i % 5))
            .Run();
    }
}

} // namespace

void SeedDemo(TDatabase &Db, const QString &DemoPassword)
{
    SeedClientQueries(Db);
    SeedReportDemo(Db);
    SeedPrintInfoDemo(Db);
    qint64 demoId = 0;
    if (auto user = FindUser(Db, QStringLiteral("demo")))
        demoId = user->Id;
    else
        demoId = AddUser(Db, QStringLiteral("demo"), DemoPassword, QStringLiteral("Demo Uživatel"));

    TTransaction Tr(Db);
    Db.Exec(QString::fromUtf8(cDemoTable));
    AddLaterColumns(Db);
    SeedPeople(Db);
    SeedDemoExportTemplates(Db);
    SeedDemoDayTips(Db);
    SeedDemoEnglish(Db);
    SeedDemoMenu(Db);
    // The timetable and the study plan of the study views' modules.
    SeedDemoStudy(Db, demoId);
    SeedSignDemo(Db);
    // The word search finds the people now that they are here.
    SeedSearchQueries(Db);
    for (const auto &q : cDemoQueries) {
        PutNamedCommand(Db, QString::fromUtf8(q.Name), q.Action, QString::fromUtf8(q.Sql), q.NoCommit);
        if (q.Granted)
            GrantNamedQuery(Db, QString::fromUtf8(q.Name), demoId);
    }
    for (const auto &q : cDemoFormQueries) {
        PutNamedCommand(Db, QString::fromUtf8(q.Name), q.Action, QString::fromUtf8(q.Sql), q.NoCommit);
        GrantNamedQuery(Db, QString::fromUtf8(q.Name), demoId);
    }
    Tr.Commit();
    GrantClientQueries(Db, demoId);
    // The built-in browser's menu item is granted as a module is; it is part of the program, so
    // its version is the program's (no library of its own, so no hash).
    GrantModule(Db, QStringLiteral("exBrowser.so"), demoId);
    SetModuleVersion(Db, QStringLiteral("exBrowser.so"), QStringLiteral(ZEPHRO_VERSION), QString(), QString());
    // The demo user may run the language scan.
    GrantTranslatorQueries(Db, demoId);
    // The demo user has every right of the main window.
    GrantAllShellRights(Db, demoId);
    // The demo user is known to the records service by its login.
    SetRecordsServiceUser(Db, demoId, QStringLiteral("demo"));
    // The demo user may read and file records (a hand-over needs a person: user set --person).
    SeedRecordsDemo(Db);
    GrantRecordsQueries(Db, demoId);
}

} // namespace zs
