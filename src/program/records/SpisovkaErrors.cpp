/*
 * Turns empty ids and dates into database Null and raises the records errors. An error text first
 * goes to the shared SpisovkaLastError, from which both the hard and the soft raise build their
 * exception, so the text must be stored before either is called. The RaiseError methods below
 * compose a fixed text, fill in ids and the last query error, and choose between hard and soft.
 */
#include "program/records/SpisovkaErrors.h"

#include "program/records/SpisovkaIdentity.h"
#include "program/startup/uTamso.h"

#include "platform/SafeFormat.h"

QString SpisovkaLastError;

const QString cSpisovkaSupportEmail = QStringLiteral("spisovka@zephro.invalid");
const QString cSpisovkaNapovedaUrl = QStringLiteral("https://napoveda.zephro.invalid/spisova-sluzba");

Variant DateTimeForDB(TDateTime aDateTime)
{
    if (aDateTime == cNullDateTime)
        return Null();
    return Variant::FromDateTime(aDateTime);
}

Variant IntForDB(int aInt)
{
    // Only -1 stands for an empty id; 0 and other negative numbers are stored as they are.
    if (aInt == -1)
        return Null();
    return Variant(aInt);
}

void RaiseExceptionESpisovkaHard()
{
    throw ESpisovka(SpisovkaLastError);
}

void RaiseExceptionESpisovkaSoft()
{
    // Thrown so that the exception log records it, caught so that the caller goes on.
    try {
        throw ESpisovka(SpisovkaLastError);
    } catch (...) {
    }
}

void RaiseEspisError(const QString &aText, bool aHard)
{
    SpisovkaLastError = aText;
    // The user is looked up only for a hard raise. Under the special account even a hard raise
    // returns, so code after such a call can still run.
    if (aHard && EspisUserToPerID(QString()) != cSpecialniUcetPerID)
        RaiseExceptionESpisovkaHard();
    else
        RaiseExceptionESpisovkaSoft();
}

void RaiseEspisError(const QString &aFormat, const QStringList &aArgs, bool aHard)
{
    RaiseEspisError(SafeFormat(aFormat, aArgs), aHard);
}

// The tail ends in a %s, so an argument list for a text with this tail must have the error
// description as its last item.
QString SpisovkaSupportTail()
{
    return QStringLiteral("\r\nPokud problém přetrvá, kontaktuje prosím správce systému na adrese ") +
           cSpisovkaSupportEmail + QStringLiteral(".\r\n\r\nPopis chyby: %s");
}

void RaiseErrorNepodariloSeVytvoriVazbuVolnehoDokumentuSModulem()
{
    RaiseEspisError(QStringLiteral("Nepodařilo se vytvořit vazbu volného dokumentu s modulem!") + SpisovkaSupportTail(),
                    {TamsoLastQueryError}, true);
}

void RaiseErrorNepodariloSeVytvoriVazbuSpisuSModulem()
{
    RaiseEspisError(QStringLiteral("Nepodařilo se vytvořit vazbu spisu s modulem!") + SpisovkaSupportTail(),
                    {TamsoLastQueryError}, true);
}

void RaiseErrorNepodariloSeZiskatInformaceOSpisu(int aSpisId)
{
    RaiseEspisError(QStringLiteral("Nepodařilo se získat informace o spisu [SpisId=%d]!") + SpisovkaSupportTail(),
                    {QString::number(aSpisId), TamsoLastQueryError}, false);
}

void RaiseErrorNepodariloSeVlozitDokumentDoSpisu(int aSpisId, int aDokumentId)
{
    // For aSpisId 12 and aDokumentId 345 the brackets read [SpisId=12, DokumentId=345], and
    // TamsoLastQueryError fills the %s of the tail.
    RaiseEspisError(QStringLiteral("Nepodařilo se vložit dokument do spisu [SpisId=%d, DokumentId=%d]!") +
                        SpisovkaSupportTail(),
                    {QString::number(aSpisId), QString::number(aDokumentId), TamsoLastQueryError}, false);
}

void RaiseErrorSpisNeniVDrzeniZephra(int aSpisId)
{
    // No query has failed here, so the text has its own ending instead of the shared tail, and the
    // id is the only argument.
    const QString Text =
        QStringLiteral("Nelze přidat dokument do spisu (%d), protože spis není v držení Zephra!\r\n\r\n") +
        QStringLiteral("Pro předání spisu do držení Zephra postupujte podle nápovědy na \"") + cSpisovkaNapovedaUrl +
        QStringLiteral("\" \r\n") + QStringLiteral("v sekci \"Jak otevřít uzavřený spis\"\r\n\r\n") +
        QStringLiteral("Pokud problém přetrvá, kontaktuje prosím správce systému na adrese ") + cSpisovkaSupportEmail +
        QStringLiteral(".\r\n");
    RaiseEspisError(Text, {QString::number(aSpisId)}, true);
}
