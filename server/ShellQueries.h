#pragma once
// The queries the main window runs for itself, granted to every user: the institution's logo
// ("Zephro_OrkoLogo", by unit, type, language, format and colour), the user's ids and six rights
// ("Zephro_Prava", table user_rights), the server's date and time ("Zephro_Datum_Aktualni") and
// the shell's parameters ("Zephro_Nastaveni", table zephro_settings, among them the computers
// that are remote-desktop servers). The logo is drawn here for the demo institution.
#include <QByteArray>
#include <QString>

namespace zs {

class TDatabase;

// Creates the tables when missing, stores the demo logos and the queries (again). Safe to run
// again; call inside the caller's transaction.
void SeedShellQueries(TDatabase &Db);
// Grants the four queries to the user. Safe to run again.
void GrantShellQueries(TDatabase &Db, qint64 UserId);
// Gives the user all six rights of the main window. Safe to run again.
void GrantAllShellRights(TDatabase &Db, qint64 UserId);
// The demo institution's logo as a PNG: in its colours, or black and white (Bw).
QByteArray DemoLogoPng(bool Bw);

} // namespace zs
