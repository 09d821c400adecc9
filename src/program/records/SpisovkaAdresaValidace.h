#pragma once
// The checks of a subject's addresses against the field limits and formats of the records
// service: every problem as Czech text for the user, an empty text when the checked addresses
// are acceptable. Only the country code is looked up in the database.
#include "program/records/SpisovkaSubjekt.h"

#include <QString>

// The chosen addresses of the subject; "Zvol adresu, kterou chceš zkontrolovat!" when none is chosen.
QString JeAdresaValidniProEspis(const TSubjekt *aSubjekt, bool aPostovni, bool aElektronicka, bool aDatovaSchranka);
// Every problem as one line ending in CR LF.
QString JePostovniAdresaValidniProEspis(const TAdresaPostovni &aPostovniAdresa);
// At most one message, without a line end.
QString JeElektronickaAdreaValidniProEspis(const TAdresaElektronicka &aElektronikcaAdresa);
QString JeDatovaSchrankaValidniProEspis(const TAdresaDatovaSchranka &aDatovaSchranka);
// The country code is in the database's country list; an empty code is valid without a query.
bool KodZemePlatny(const QString &aKodZeme);
// Whether the text holds an ASCII letter, a comma or a character that is not an ASCII letter,
// digit or underscore: the numbers that the records service takes as digits only.
bool ObsahujeNecislice(const QString &aText);
