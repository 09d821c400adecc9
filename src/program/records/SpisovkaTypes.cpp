#include "program/records/SpisovkaTypes.h"

namespace {

IZasilkaConversions *gConversions = nullptr;

} // namespace

void SetZasilkaConversions(IZasilkaConversions *Conversions)
{
    gConversions = Conversions;
}

TZasilkaZpusob DoruceniZasilkyPodleParametruZasilky(const TZasilkaParametry &P)
{
    return gConversions ? gConversions->DoruceniZasilkyPodleParametruZasilky(P) : zzpUnknown;
}

TZasilkaParametry VratParametryZasilkyPodleDoruceni(TZasilkaZpusob ADoruceni)
{
    return gConversions ? gConversions->VratParametryZasilkyPodleDoruceni(ADoruceni) : TZasilkaParametry();
}
