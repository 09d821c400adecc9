// The user's ids and rights as the server grants them, and the clock the program shows to modules:
// the server's time read once and counted on with the tick count, read again when the counter
// wraps (after 49.7 days).
#include "program/mainwindow/FormMainZephro.h"

#include "program/startup/dm.h"
#include "program/startup/uTamso.h"

#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "package/visual/ZpFrame.h"
#include "platform/DateUtils.h"
#include "platform/Threads.h"

void TFormMainZephro::NactiPrava()
{
    xxxuid = xxxvuid = -999;
    bPravoAdm = bPravoTiskar = bPravoTiskoveSestavy = bPravoCreateRequest = bPravoPrekladyA = bPravoInformaceOModulu =
        false;
    if (!ConnectionLost()) {
        TdmZpFrame *dm = new TdmZpFrame();
        if (FastQueryOpen(dm, QStringLiteral("Zephro_Prava"), qaView, {Variant("XXXUID"), Variant(0)}, QString(),
                          cFetchAll, false) &&
            !dm->smResultSet->Eof()) {
            const auto Right = [dm](const char *Field) {
                return GetIntField(dm, QString::fromLatin1(Field), 0) == 1;
            };
            xxxuid = GetIntField(dm, QStringLiteral("xxxuid"), -999);
            xxxvuid = GetIntField(dm, QStringLiteral("xxxvuid"), -999);
            bPravoAdm = Right("zephroAdm");
            bPravoTiskar = Right("zephroTiskar");
            bPravoTiskoveSestavy = Right("zephroTiskoveSestavy");
            bPravoCreateRequest = Right("zephroVytvoreniPozadavku");
            bPravoPrekladyA = Right("zephroPrekladyA");
            bPravoInformaceOModulu = Right("zephroInformaceOModulu");
        }
        DMCloseFreeAndNil(dm);
    }
    SendCustomMessageForAllMod(mtDBRefreshTempPrava, QString());
    UpdatePodlePrav();
}

bool TFormMainZephro::ResetStartTick()
{
    try {
        StartDateTime = GetQueryValueD(QStringLiteral("Zephro_Datum_Aktualni"), qaView, {}, Now(), false);
        StartTick = GetTickCount();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

TDateTime TFormMainZephro::NowSys()
{
    std::uint32_t Tick = GetTickCount();
    if (Tick < StartTick) {
        // The counter wrapped: the server's time again, counted from now.
        ResetStartTick();
        Tick = StartTick;
    }
    const std::uint32_t Elapsed = Tick - StartTick;
    const std::uint32_t Days = Elapsed / 86400000u;
    const std::uint32_t Seconds = Elapsed / 1000u;
    return StartDateTime + TDateTime(Days) +
           EncodeTime(int(Seconds / 3600u % 24u), int(Seconds / 60u % 60u), int(Seconds % 60u), 0);
}
