/*
 * Compares the server text exactly, case included; one known text becomes a refresh hint, any
 * other passes behind a marker.
 */
#include "package/messaging/RudeIOConst.h"

QString ServerExceptionMessage(const QString &ServerText, const QString &Prefix)
{
    if (ServerText == QLatin1String("No Query open for packet fetch"))
        return Prefix + QStringLiteral(": ")
               + QStringLiteral("Došlo k problémům s připojením k databázi. Prosím, obnovte tabulku stiskem klávesy F5.");
    return QStringLiteral("-S- ") + ServerText;
}
