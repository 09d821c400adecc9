/*
 * Keeps one sender or addressee with its addresses, tells which parts are filled, and fits them to
 * the field lengths of the records service. Init gives the starting state by clearing each part
 * and then setting the defaults. Two separate steps do the fitting, and neither calls the other:
 * one rearranges house numbers and street and shortens titles, the other cuts names and titles and
 * notes in a flag that something changed.
 */
#include "program/records/SpisovkaSubjekt.h"

#include "program/records/SpisovkaErrors.h"
#include "program/records/SpisovkaEspisValues.h"

#include "platform/SysUtils.h"

#include <QRegularExpression>

namespace {

// Empty or one to four digits.
bool SubjektJeCislo(const QString &Text)
{
    // "12a", " 12" and "12345" all fail, while an empty number passes and so needs no moving.
    static const QRegularExpression Re(QStringLiteral("^[0-9]{0,4}$"));
    return Re.match(Text).hasMatch();
}

// Appends Part to Text with a blank between when Text is not empty.
void SubjektPripoj(QString &Text, const QString &Part)
{
    if (!Text.isEmpty())
        Text += u' ';
    Text += Part;
}

// The first Limit characters of the trimmed text; whether that changed it.
bool SubjektOrez(QString &Text, int Limit)
{
    // Trimming alone counts as a change: " Jan" becomes "Jan" and gives true even though it is far
    // below the limit.
    const QString Novy = Trim(Text).left(Limit);
    const bool Zmena = Novy != Text;
    Text = Novy;
    return Zmena;
}

void SubjektRadek(QString &R, const char *Label, const QString &Value)
{
    R += QString::fromLatin1(Label) + QStringLiteral(" = ") + Value + QStringLiteral(", \r\n");
}

QString SubjektBool(bool Value)
{
    return Value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

TSubjekt::TSubjekt()
{
    Init();
}

// The order matters: the clearing methods blank the address types and set the subject type to
// tsUnknown, so the defaults have to come after them.
void TSubjekt::Init()
{
    VycistiSubjekt();
    VycistiPostovniAdresu();
    VycistiElektronickouAdresu();
    VycistiDatovouSchranku();
    FAdrPostovni.TypAdresy = QStringLiteral("Dorucovaci");
    FAdrElektronicka.TypAdresy = QStringLiteral("mail");
    FTypSubjektu = tsFyzicka;
}

// Leaves the three addresses alone. The type becomes tsUnknown, so SubjektJeVyplnen is false until
// a type is set again.
void TSubjekt::VycistiSubjekt()
{
    FTypSubjektu = tsUnknown;
    FObchodniNazev.clear();
    FIC.clear();
    FJmeno.clear();
    FPrijmeni.clear();
    FTitulPred.clear();
    FTitulZa.clear();
    FPoznamka.clear();
    FDatumNarozeni = cNullDateTime;
    FOrezanoProEspis = false;
}

// Clears TypAdresy as well, so the address does not count as filled until its type is set again,
// whatever else is entered.
void TSubjekt::VycistiPostovniAdresu()
{
    FAdrPostovni = TAdresaPostovni();
}

void TSubjekt::VycistiElektronickouAdresu()
{
    FAdrElektronicka = TAdresaElektronicka();
}

void TSubjekt::VycistiDatovouSchranku()
{
    FAdrDS = TAdresaDatovaSchranka();
}

void TSubjekt::Assign(const TSubjekt *aSrc)
{
    FTypSubjektu = aSrc->FTypSubjektu;
    FObchodniNazev = aSrc->FObchodniNazev;
    FIC = aSrc->FIC;
    FJmeno = aSrc->FJmeno;
    FPrijmeni = aSrc->FPrijmeni;
    FDatumNarozeni = aSrc->FDatumNarozeni;
    FTitulPred = aSrc->FTitulPred;
    FTitulZa = aSrc->FTitulZa;
    FPoznamka = aSrc->FPoznamka;
    FOrezanoProEspis = aSrc->FOrezanoProEspis;
    FAdrPostovni = aSrc->FAdrPostovni;
    FAdrElektronicka = aSrc->FAdrElektronicka;
    FAdrDS = aSrc->FAdrDS;
}

// A person needs both first name and surname, an organisation its business name; any other known
// type counts as filled without a look at the names.
bool TSubjekt::SubjektJeVyplnen() const
{
    switch (FTypSubjektu) {
    case tsFyzicka: return !FJmeno.isEmpty() && !FPrijmeni.isEmpty();
    case tsPravnicka: return !FObchodniNazev.isEmpty();
    default: return FTypSubjektu != tsUnknown;
    }
}

// Street and house number are not required, only postcode, town and address type.
bool TSubjekt::PostovniAdresaVyplnena() const
{
    return !FAdrPostovni.PSC.isEmpty() && !FAdrPostovni.Obec.isEmpty() && !FAdrPostovni.TypAdresy.isEmpty();
}

bool TSubjekt::ElektronickaAdresaVyplnena() const
{
    return !FAdrElektronicka.TypAdresy.isEmpty() && !FAdrElektronicka.Kontakt.isEmpty();
}

bool TSubjekt::DatovaSchrankaVyplnena() const
{
    return !FAdrDS.ID.isEmpty();
}

// As PostovniAdresaVyplnena but without the postcode.
bool TSubjekt::EwpAdresaVyplnena() const
{
    return !FAdrPostovni.Obec.isEmpty() && !FAdrPostovni.TypAdresy.isEmpty();
}

void TSubjekt::ZformatujPostovniAdresuProESPIS()
{
    // References to the fields themselves, so every step below changes the stored address.
    QString &P = FAdrPostovni.PopisneCislo;
    QString &O = FAdrPostovni.OrientacniCislo;
    QString &U = FAdrPostovni.Ulice;

    // The whole descriptive number goes into the orientation number when it fits, else to the
    // street.
    const auto PresunCele = [&] {
        // The unchanged number is kept for the street, because SubjektPripoj adds its own blank
        // and B may already start with one.
        const QString Stare = P;
        QString B = P;
        if (!O.isEmpty())
            B.prepend(u' ');
        P.clear();
        // The six characters include the blank: "12a" joins an empty O, but with O "1234" the
        // result "1234 12a" has eight, so "12a" goes to the end of the street.
        if ((O + B).size() <= 6)
            O += B;
        else
            SubjektPripoj(U, Stare);
    };

    if (!SubjektJeCislo(P)) {
        // "12/3" is split at the first slash: 12 stays as the descriptive number and 3 moves to
        // the orientation number. With O already "5" the result is "5 3".
        const qsizetype Lomitko = P.indexOf(u'/');
        if (Lomitko < 0) {
            PresunCele();
        } else {
            const QString A = P.left(Lomitko);
            QString B = Trim(P.mid(Lomitko + 1));
            // When the part before the slash is not a plain number, as in "12a/3", nothing is
            // split and the whole text moves.
            if (SubjektJeCislo(A)) {
                P = A;
                if (!B.isEmpty() && !O.isEmpty())
                    B.prepend(u' ');
                if ((O + B).size() <= 6) {
                    O += B;
                } else if (!B.isEmpty()) {
                    B = Trim(B);
                    SubjektPripoj(U, B);
                }
            } else {
                PresunCele();
            }
        }
    }

    O = Trim(O);
    if (O.size() > 6)
        SubjektPripoj(U, O);

    // Comes after the house numbers, which may have lengthened the street. Of 60 characters
    // without blanks at the cut, 48 stay and the other 12 become MestskaCast.
    U = Trim(U);
    if (U.size() > 48) {
        const QString Zbytek = Trim(U.mid(48));
        U = Trim(U.left(48));
        FAdrPostovni.MestskaCast = Zbytek;
    }

    // A title within its limit is left as it is, outer blanks included; the cut flag is not
    // touched here.
    if (FTitulPred.size() > 35)
        FTitulPred = Trim(FTitulPred).left(35);
    if (FTitulZa.size() > 10)
        FTitulZa = Trim(FTitulZa).left(10);
}

void TSubjekt::OrezSubjektProESPIS()
{
    bool Zmena = false;
    // The |= runs every cut; a short-circuiting || would stop after the first change and leave the
    // later fields too long.
    Zmena |= SubjektOrez(FJmeno, 24);
    Zmena |= SubjektOrez(FPrijmeni, 35);
    Zmena |= SubjektOrez(FTitulPred, 35);
    Zmena |= SubjektOrez(FTitulZa, 10);
    Zmena |= SubjektOrez(FObchodniNazev, 255);
    // Only ever raised here, so a second run that changes nothing keeps the earlier result.
    // VycistiSubjekt lowers it again.
    if (Zmena)
        FOrezanoProEspis = true;
}

// A listing for reading, one "label = value" per line. The PridatKSubjektu and OrezanoProEspis
// flags do not appear in it.
QString TSubjekt::ToString() const
{
    QString R = QStringLiteral("SUBJEKT\r\n----\r\n");
    SubjektRadek(R, "TypSubjektu", TypSubjektuToESPIS(FTypSubjektu));
    SubjektRadek(R, "ObchodniNazev", FObchodniNazev);
    SubjektRadek(R, "IC", FIC);
    SubjektRadek(R, "Jmeno", FJmeno);
    SubjektRadek(R, "Prijmeni", FPrijmeni);
    SubjektRadek(R, "DatumNarozeni", DateTimeToStr(FDatumNarozeni));
    SubjektRadek(R, "TitulPred", FTitulPred);
    SubjektRadek(R, "TitulZa", FTitulZa);
    SubjektRadek(R, "Poznamka", FPoznamka);
    SubjektRadek(R, "AdrPostObec", FAdrPostovni.Obec);
    SubjektRadek(R, "AdrPostCastObce", FAdrPostovni.CastObce);
    SubjektRadek(R, "AdrPostMestskaCast", FAdrPostovni.MestskaCast);
    SubjektRadek(R, "AdrPostUlice", FAdrPostovni.Ulice);
    SubjektRadek(R, "AdrPostEvidencniCislo", FAdrPostovni.EvidencniCislo);
    SubjektRadek(R, "AdrPostOrientacniCislo", FAdrPostovni.OrientacniCislo);
    SubjektRadek(R, "AdrPostPopisneCislo", FAdrPostovni.PopisneCislo);
    SubjektRadek(R, "AdrPostPSC", FAdrPostovni.PSC);
    SubjektRadek(R, "AdrPostZeme", FAdrPostovni.Zeme);
    SubjektRadek(R, "AdrPostPoznamka", FAdrPostovni.Poznamka);
    SubjektRadek(R, "AdrPostTypAdresy", FAdrPostovni.TypAdresy);
    SubjektRadek(R, "AdrPostZeSubjektu", SubjektBool(FAdrPostovni.NactenaZeSubjektu));
    SubjektRadek(R, "AdrElTypAdresy", FAdrElektronicka.TypAdresy);
    SubjektRadek(R, "AdrElKontakt", FAdrElektronicka.Kontakt);
    SubjektRadek(R, "AdrElZeSubjektu", SubjektBool(FAdrElektronicka.NactenaZeSubjektu));
    SubjektRadek(R, "AdrDatovaSchrankaId", FAdrDS.ID);
    SubjektRadek(R, "AdrDatovaSchrankaZeSubjektu", SubjektBool(FAdrDS.NactenaZeSubjektu));
    return R;
}

void TSubjektList::Assign(const TSubjektList *aSrc)
{
    // Clearing comes first, so aSrc must be a different list or there would be nothing left to
    // copy.
    Clear();
    for (const auto &Item : *aSrc) {
        try {
            auto Kopie = std::make_unique<TSubjekt>();
            Kopie->Assign(Item.get());
            Add(std::move(Kopie));
        } catch (...) {
        }
    }
}
