#pragma once
// What every records database routine shares: the no-date value, Null for empty ids and dates,
// the records error ESpisovka with the unit-wide last error text, and its soft and hard raising.
// A soft raise is thrown and caught at once, so the exception log records it while the caller
// goes on; a hard raise leaves the routine.
#include "platform/DateUtils.h"
#include "platform/Exceptions.h"
#include "platform/Variants.h"

#include <QString>
#include <QStringList>

// The no-date value of every date of the records model: one day before 1 January of year 1.
inline constexpr TDateTime cNullDateTime = -693594.0;

ZP_DECLARE_EXCEPTION(ESpisovka, Exception);

// The last records-management error; each ESpisovka carries it as its message.
extern QString SpisovkaLastError;

// The support address of the system's administrators and the records help page.
extern const QString cSpisovkaSupportEmail;
extern const QString cSpisovkaNapovedaUrl;

// Null for cNullDateTime (exactly), else the date-time.
Variant DateTimeForDB(TDateTime aDateTime);
// Null for -1, else the integer.
Variant IntForDB(int aInt);

void RaiseExceptionESpisovkaHard();
void RaiseExceptionESpisovkaSoft();
// Stores aText as the last error, then raises hard when asked and the current user is not the
// special account (888888), softly otherwise.
void RaiseEspisError(const QString &aText, bool aHard);
// %s and %d directives filled with aArgs in order.
void RaiseEspisError(const QString &aFormat, const QStringList &aArgs, bool aHard);

// The line break, the support sentence and "Popis chyby: %s" that end every query error text.
QString SpisovkaSupportTail();

void RaiseErrorNepodariloSeVytvoriVazbuVolnehoDokumentuSModulem();
void RaiseErrorNepodariloSeVytvoriVazbuSpisuSModulem();
void RaiseErrorNepodariloSeZiskatInformaceOSpisu(int aSpisId);
void RaiseErrorNepodariloSeVlozitDokumentDoSpisu(int aSpisId, int aDokumentId);
void RaiseErrorSpisNeniVDrzeniZephra(int aSpisId);
