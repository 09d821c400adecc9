#pragma once
// The module menu on the server: the table tree_menu (one row per group, module, command or
// separator), the users' own menus (user_menu: the favourites and the modules started after login,
// read, added to, changed and emptied by their user) and the queries the client builds its menu
// from, granted to every user. "module add --caption ..." puts a module into the menu; init --demo
// fills a menu of groups, commands, separators and the demo modules.
#include <QList>
#include <QString>

#include <optional>

namespace zs {

class TDatabase;

// Creates the tables when missing and stores the queries (again). Safe to run again.
void SeedTreeMenu(TDatabase &Db);
// Grants the menu queries to the user. Safe to run again.
void GrantTreeMenuQueries(TDatabase &Db, qint64 UserId);

// A module's menu row: the library's file name without ".so", its captions, hint, parent row (0:
// top level), image, start parameters and how many may be open at once.
struct TMenuModule
{
    QString FileName;
    QString Caption;
    QString CaptionEn;
    QString Hint;
    qint64 Parent = 0;
    qint64 Icon = -1;
    QString Text;
    qint64 UniLoad = 1;
};
// Puts the module into the menu (its earlier row keeps its id, and its place in the same group;
// in another group it comes last). The row's id, or none
// with Error set when the parent row does not exist or is no group.
std::optional<qint64> SetMenuModule(TDatabase &Db, const TMenuModule &Module, QString &Error);

// The demo menu: groups, commands, separators and the three demo modules. Safe to run again.
void SeedDemoMenu(TDatabase &Db);

// The modules of the demo menu in menu order: their captions and hints (what the demo server's
// web page names).
struct TDemoMenuModule
{
    QString Caption;
    QString Hint;
};
QList<TDemoMenuModule> DemoMenuModules();

} // namespace zs
