#pragma once
// The quick-start search on the server: six queries, granted to every user, that answer rows of
// a group, a caption, a hint, a host command as the link, an id, a pop-up query and an image. The
// word search ("Zephro_Search2", "Zephro_Search2EN") looks through the menu rows the user may open
// and, in a demo database, the demo people: each as its words between "|" characters, folded
// (accents off, lower case) by the SQL function zs_search_words(text). The demo keeps no
// telephone book and no requests: those two queries answer no rows; a typed link ("zephro:",
// "http") is offered as the command that opens it.
#include <QString>

struct sqlite3;

namespace zs {

class TDatabase;

// Stores the six queries (again); the word search reads the demo people when the database holds
// them. Safe to run again.
void SeedSearchQueries(TDatabase &Db);
// Grants the six queries to the user. Safe to run again.
void GrantSearchQueries(TDatabase &Db, qint64 UserId);
// zs_search_words(text) on a connection.
void RegisterSearchFunctions(sqlite3 *Db);
// The words of Text as the search compares them: accents off, lower case, every run of other
// characters than letters and digits one "|".
QString SearchWords(const QString &Text);

} // namespace zs
