#pragma once
// Texts that go into the fixed-size text fields of the desktop's records (tips, titles, balloon
// texts): cut to the field without splitting a character.
#include <QString>

// At most MaxUnits UTF-16 units of Text; a surrogate pair that would be split goes whole.
QString ZpCutAtCharBoundary(const QString &Text, int MaxUnits);
