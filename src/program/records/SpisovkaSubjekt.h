/*
 * Describes a subject as plain values: its names, plus one struct for each kind of address, every
 * one with the same three flags. Setters store what they are given without trimming or checking;
 * the Vyplnena tests then tell whether a part is complete, and the two ProESPIS methods change the
 * stored values to fit the service. Since those changes are made in place, a caller who still
 * needs the full text has to Assign a copy first.
 */
#pragma once
// The sender or addressee of a records document: a person or an organisation with up to three
// addresses (postal, electronic, data box), and the rules that fit it to the limits of the records
// service (house numbers moved into place, names cut).
#include "program/records/SpisovkaObjectList.h"
#include "program/records/SpisovkaTypes.h"

#include "platform/Component.h"
#include "platform/DateUtils.h"

#include <QString>

// Which stored address of a person is asked for.
enum TDruhAdresy : std::uint8_t {
    // The numbers are set explicitly and start at 1, so a zero value matches none of the kinds.
    adrKontaktni = 1,
    adrTrvaleBydliste = 2,
    adrSoukroma = 3,
    adrKontaktniTrvaleBydliste = 4
};

// The house number is spread over three text fields; ZformatujPostovniAdresuProESPIS moves text
// between PopisneCislo, OrientacniCislo and Ulice but leaves EvidencniCislo alone.
struct TAdresaPostovni
{
    QString Obec, CastObce, MestskaCast, Ulice, EvidencniCislo, OrientacniCislo, PopisneCislo, PSC, Zeme,
        Poznamka, TypAdresy;
    // Kept per address, so one can be marked as read from the subject while the others are not.
    bool NactenaZeSubjektu = false;
    // Reached through PripojitPostovniAdresu, whose name differs from the field's.
    bool PridatKSubjektu = false;
    // Separate from the subject's own FOrezanoProEspis, which speaks of names and titles. Neither
    // ProESPIS method sets this one; it is up to the caller.
    bool OrezanoProEspis = false;
};

// Counts as filled only with both type and contact. Init already gives the type "mail", so after
// it the contact alone decides.
struct TAdresaElektronicka
{
    QString TypAdresy, Kontakt;
    bool NactenaZeSubjektu = false;
    bool PridatKSubjektu = false;
    bool OrezanoProEspis = false;
};

struct TAdresaDatovaSchranka
{
    // The only text here; unlike the other two addresses there is no type, so a non-empty ID is
    // enough for the data box to count as filled.
    QString ID;
    bool NactenaZeSubjektu = false;
    bool PridatKSubjektu = false;
    bool OrezanoProEspis = false;
};

// One subject with all its addresses held by value, so copying or clearing it involves no shared
// data. FTypSubjektu decides which names matter: changing it clears nothing, but SubjektJeVyplnen
// then looks at other fields.
class TSubjekt : public TObject
{
    ZP_CLASSNAME(TSubjekt)
public:
    // Runs Init, so a new subject is a natural person and not tsUnknown as the field's initial
    // value suggests.
    TSubjekt();

    // Natural person, postal type "Dorucovaci", electronic type "mail", all else empty.
    void Init();
    // Clears names, titles, birth date, note and the cut flag, but no address.
    void VycistiSubjekt();
    // This and the next two each put one whole address back to its empty state, flags included;
    // the "Dorucovaci" and "mail" types come back only through Init.
    void VycistiPostovniAdresu();
    void VycistiElektronickouAdresu();
    void VycistiDatovouSchranku();
    // Takes over every field, the cut flag and the address flags included, so a copy of a
    // shortened subject is still marked as shortened.
    void Assign(const TSubjekt *aSrc);

    // Looks at the names alone; addresses have their own tests below.
    bool SubjektJeVyplnen() const;
    // Needs postcode, town and type, so an address without a street can still pass.
    bool PostovniAdresaVyplnena() const;
    bool ElektronickaAdresaVyplnena() const;
    bool DatovaSchrankaVyplnena() const;
    // The weaker test on the same postal address: town and type suffice, so whatever passes
    // PostovniAdresaVyplnena passes here too.
    bool EwpAdresaVyplnena() const;

    // Moves parts of the house numbers and the street so that they fit the records service, and
    // shortens the titles.
    void ZformatujPostovniAdresuProESPIS();
    // Cuts the names to the service's limits; sets the cut flag when any changed.
    void OrezSubjektProESPIS();

    // Lists names and addresses with CRLF line ends, empty values included, so the same labels
    // appear for every subject.
    QString ToString() const;

    TTypSubjektu TypSubjektu() const { return FTypSubjektu; }
    // Does not touch the names: a person switched to tsPravnicka counts as unfilled until
    // ObchodniNazev is set.
    void SetTypSubjektu(TTypSubjektu Value) { FTypSubjektu = Value; }
    const QString &ObchodniNazev() const { return FObchodniNazev; }
    void SetObchodniNazev(const QString &Value) { FObchodniNazev = Value; }
    const QString &IC() const { return FIC; }
    void SetIC(const QString &Value) { FIC = Value; }
    const QString &Jmeno() const { return FJmeno; }
    void SetJmeno(const QString &Value) { FJmeno = Value; }
    const QString &Prijmeni() const { return FPrijmeni; }
    void SetPrijmeni(const QString &Value) { FPrijmeni = Value; }
    TDateTime DatumNarozeni() const { return FDatumNarozeni; }
    void SetDatumNarozeni(TDateTime Value) { FDatumNarozeni = Value; }
    const QString &TitulPred() const { return FTitulPred; }
    void SetTitulPred(const QString &Value) { FTitulPred = Value; }
    const QString &TitulZa() const { return FTitulZa; }
    void SetTitulZa(const QString &Value) { FTitulZa = Value; }
    const QString &Poznamka() const { return FPoznamka; }
    void SetPoznamka(const QString &Value) { FPoznamka = Value; }
    // True once OrezSubjektProESPIS has changed a name or title, even if it only trimmed blanks.
    bool NazevSubjektuOrezanProEspis() const { return FOrezanoProEspis; }
    void SetNazevSubjektuOrezanProEspis(bool Value) { FOrezanoProEspis = Value; }

    // A reference to the live address, not a snapshot: later setters, clearing and fitting show
    // through it, and it must not outlive the subject.
    const TAdresaPostovni &AdrPost() const { return FAdrPostovni; }
    const QString &AdrPostObec() const { return FAdrPostovni.Obec; }
    void SetAdrPostObec(const QString &Value) { FAdrPostovni.Obec = Value; }
    const QString &AdrPostCastObce() const { return FAdrPostovni.CastObce; }
    void SetAdrPostCastObce(const QString &Value) { FAdrPostovni.CastObce = Value; }
    const QString &AdrPostMestskaCast() const { return FAdrPostovni.MestskaCast; }
    // ZformatujPostovniAdresuProESPIS also writes this field when the street is longer than 48
    // characters.
    void SetAdrPostMestskaCast(const QString &Value) { FAdrPostovni.MestskaCast = Value; }
    const QString &AdrPostUlice() const { return FAdrPostovni.Ulice; }
    void SetAdrPostUlice(const QString &Value) { FAdrPostovni.Ulice = Value; }
    const QString &AdrPostEvidencniCislo() const { return FAdrPostovni.EvidencniCislo; }
    void SetAdrPostEvidencniCislo(const QString &Value) { FAdrPostovni.EvidencniCislo = Value; }
    const QString &AdrPostOrientacniCislo() const { return FAdrPostovni.OrientacniCislo; }
    // May hold more than one number after fitting, such as "5 3", so it is text and not a number.
    void SetAdrPostOrientacniCislo(const QString &Value) { FAdrPostovni.OrientacniCislo = Value; }
    const QString &AdrPostPopisneCislo() const { return FAdrPostovni.PopisneCislo; }
    // Any text is accepted; fitting leaves at most four digits here and moves the rest to the
    // orientation number or the street.
    void SetAdrPostPopisneCislo(const QString &Value) { FAdrPostovni.PopisneCislo = Value; }
    const QString &AdrPostPSC() const { return FAdrPostovni.PSC; }
    void SetAdrPostPSC(const QString &Value) { FAdrPostovni.PSC = Value; }
    const QString &AdrPostZeme() const { return FAdrPostovni.Zeme; }
    void SetAdrPostZeme(const QString &Value) { FAdrPostovni.Zeme = Value; }
    const QString &AdrPostPoznamka() const { return FAdrPostovni.Poznamka; }
    void SetAdrPostPoznamka(const QString &Value) { FAdrPostovni.Poznamka = Value; }
    const QString &AdrPostTypAdresy() const { return FAdrPostovni.TypAdresy; }
    void SetAdrPostTypAdresy(const QString &Value) { FAdrPostovni.TypAdresy = Value; }
    bool AdrPostZeSubjektu() const { return FAdrPostovni.NactenaZeSubjektu; }
    void SetAdrPostZeSubjektu(bool Value) { FAdrPostovni.NactenaZeSubjektu = Value; }
    bool PripojitPostovniAdresu() const { return FAdrPostovni.PridatKSubjektu; }
    void SetPripojitPostovniAdresu(bool Value) { FAdrPostovni.PridatKSubjektu = Value; }
    bool AdrPostOrezanoProEspis() const { return FAdrPostovni.OrezanoProEspis; }
    void SetAdrPostOrezanoProEspis(bool Value) { FAdrPostovni.OrezanoProEspis = Value; }

    const TAdresaElektronicka &AdrEl() const { return FAdrElektronicka; }
    const QString &AdrElTypAdresy() const { return FAdrElektronicka.TypAdresy; }
    void SetAdrElTypAdresy(const QString &Value) { FAdrElektronicka.TypAdresy = Value; }
    const QString &AdrElKontakt() const { return FAdrElektronicka.Kontakt; }
    void SetAdrElKontakt(const QString &Value) { FAdrElektronicka.Kontakt = Value; }
    bool AdrElZeSubjektu() const { return FAdrElektronicka.NactenaZeSubjektu; }
    void SetAdrElZeSubjektu(bool Value) { FAdrElektronicka.NactenaZeSubjektu = Value; }
    bool PripojitElektronickouAdresu() const { return FAdrElektronicka.PridatKSubjektu; }
    void SetPripojitElektronickouAdresu(bool Value) { FAdrElektronicka.PridatKSubjektu = Value; }
    bool AdrElOrezanoProEspis() const { return FAdrElektronicka.OrezanoProEspis; }
    void SetAdrElOrezanoProEspis(bool Value) { FAdrElektronicka.OrezanoProEspis = Value; }

    const TAdresaDatovaSchranka &AdrDatovaSchranka() const { return FAdrDS; }
    const QString &AdrDatovaSchrankaId() const { return FAdrDS.ID; }
    // Setting an empty ID makes DatovaSchrankaVyplnena false but leaves the address flags;
    // VycistiDatovouSchranku resets both.
    void SetAdrDatovaSchrankaId(const QString &Value) { FAdrDS.ID = Value; }
    bool AdrDatovaSchrankaZeSubjektu() const { return FAdrDS.NactenaZeSubjektu; }
    void SetAdrDatovaSchrankaZeSubjektu(bool Value) { FAdrDS.NactenaZeSubjektu = Value; }
    bool PripojitDatovouSchranku() const { return FAdrDS.PridatKSubjektu; }
    void SetPripojitDatovouSchranku(bool Value) { FAdrDS.PridatKSubjektu = Value; }
    bool AdrDatovaSchrankaOrezanoProEspis() const { return FAdrDS.OrezanoProEspis; }
    void SetAdrDatovaSchrankaOrezanoProEspis(bool Value) { FAdrDS.OrezanoProEspis = Value; }

private:
    // The constructor calls Init, which replaces this value with tsFyzicka; tsUnknown returns
    // after VycistiSubjekt.
    TTypSubjektu FTypSubjektu = tsUnknown;
    QString FObchodniNazev;
    QString FIC;
    QString FJmeno;
    QString FPrijmeni;
    // VycistiSubjekt sets cNullDateTime for "no birth date", and it runs in the constructor too.
    TDateTime FDatumNarozeni = 0;
    QString FTitulPred;
    QString FTitulZa;
    QString FPoznamka;
    // Covers the five fields OrezSubjektProESPIS cuts: first name, surname, both titles and the
    // business name.
    bool FOrezanoProEspis = false;
    TAdresaPostovni FAdrPostovni;
    TAdresaElektronicka FAdrElektronicka;
    TAdresaDatovaSchranka FAdrDS;
};

// Assign fills the list with new TSubjekt objects, so changing or fitting a copy leaves the source
// list as it was. The result can be shorter than the source, so positions in the two lists need
// not match.
class TSubjektList : public TSpisovkaObjectList<TSubjekt>
{
public:
    // Empties the list, then copies each subject of aSrc; a copy that fails is dropped.
    void Assign(const TSubjektList *aSrc);
};
