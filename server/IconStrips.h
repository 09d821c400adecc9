#pragma once
// The program's core icon strips as the server keeps them for its clients: one PNG strip per source
// size in the table icon_strips (size, the PNG, its MD5 as 32 hexadecimal digits, the time it
// changed), read by the named queries "Zephro_IkonyHash2" and "Zephro_IkonyData".
#include <QString>

namespace zs {

class TDatabase;

// The folder "icons" beside the server program, where the build puts the strips.
QString DefaultIconStripFolder();
// Creates the table when missing and stores every strip "i<size>" of Folder (sizes 12 to 192),
// replacing the stored one of that size; a file that is not a PNG is refused with EDatabase.
// Gives the number of strips stored.
int SeedIconStrips(TDatabase &Db, const QString &Folder);

} // namespace zs
