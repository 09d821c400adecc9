// The address checks of a subject before it goes to the records service, on arbitrary field
// texts: the lines of the input are the electronic address's type and contact, the data box and
// the postal address's fields (the country cut to one character: a longer one is looked up in the
// database). Every check answers with its text and never raises, and each input is checked in
// well under a quarter of a second: a pattern that backtracks over a long contact is a finding
// (in the libFuzzer build, where nothing else shares the process's time).
#include "driver/FuzzSupport.h"

#include "program/records/SpisovkaAdresaValidace.h"
#include "program/records/SpisovkaSubjekt.h"

#include <cstdint>
#include <cstdlib>

namespace {

using fuzzsupport::Check;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList Lines = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)).split(u'\n');
    const auto Line = [&](int I) { return I < Lines.size() ? Lines.at(I) : QString(); };
    TAdresaElektronicka El;
    El.TypAdresy = Line(0);
    El.Kontakt = Line(1);
    TAdresaDatovaSchranka Ds;
    Ds.ID = Line(2);
    TAdresaPostovni Po;
    QString *Fields[] = {&Po.Obec, &Po.CastObce, &Po.MestskaCast, &Po.Ulice, &Po.EvidencniCislo, &Po.OrientacniCislo,
                         &Po.PopisneCislo, &Po.PSC, &Po.Zeme, &Po.Poznamka};
    for (int I = 0; I < int(std::size(Fields)); ++I)
        *Fields[I] = Line(3 + I);
    Po.Zeme = Po.Zeme.trimmed().left(1);

    const fuzzsupport::TTimeLimit Limit(250);
    const QString E = JeElektronickaAdreaValidniProEspis(El);
    const QString D = JeDatovaSchrankaValidniProEspis(Ds);
    const QString P = JePostovniAdresaValidniProEspis(Po);
    (void)ObsahujeNecislice(Line(1));
    Limit.Check();
    // An unexpected fault of the electronic check would show as its own message.
    Check(!E.contains(QStringLiteral("nečekané chybě")));
    Check(D.isEmpty() == (Ds.ID.size() == 7));
    // Postal problems are lines, each ended by CR LF.
    Check(P.isEmpty() || P.endsWith(QStringLiteral("\r\n")));
    return 0;
}
