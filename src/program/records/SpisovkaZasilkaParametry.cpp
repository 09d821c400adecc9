/*
 * Translates between the four service texts of a consignment and one sending method, in both
 * directions. Each table lists the methods in the same row order, and the method's number is the
 * row plus one. Procedures write a table into a flat string array; lists of those procedures,
 * ordered from oldest to newest, let a lookup recognise texts stored under earlier versions as
 * well. Going from a method to texts uses the current delivery table alone. Row order, column
 * order and list order therefore carry meaning and must be kept in step.
 */
#include "program/records/SpisovkaZasilkaParametry.h"

#include "program/records/SpisovkaZasilka.h"

#include <array>
#include <initializer_list>
#include <utility>

namespace {

// The four records-service texts of one row; nullptr is the empty text.
struct TZasilkaParametryRadek
{
    // Goes to column 2 of the flat array; the next three fields follow in columns 3 to 5.
    const char *Manipulace;
    const char *Zachazeni;
    const char *Sluzba;
    const char *Druh;
};
using TZasilkaParametryTabulka = std::array<TZasilkaParametryRadek, cZasilkaParametryRadku>;

// Columns 0 and 1 are the same in every table.
struct TZasilkaZpusobPopis
{
    // Held as UTF-16 because the names contain Czech letters; the service texts are plain ASCII
    // and go through Latin-1.
    const char16_t *Nazev;
    int Ikona;
};
// The row position ties a name to the texts of the same row in the other tables. "emailem" stands
// at 12, so row 12 of a table must hold the e-mail texts, and the lookup reports it as method 13.
const std::array<TZasilkaZpusobPopis, cZasilkaParametryRadku> cZasilkaZpusobPopisy{{
    {u"předáno osobně", 49},
    {u"Orko zprávou", 164},
    {u"datovou schránkou", 263},
    {u"poštou - obyčejně", 173},
    {u"poštou - obyčejně Evropa", 173},
    {u"poštou - obyčejně mimo Evropu", 173},
    {u"poštou - doporučeně", 175},
    {u"poštou - doporučeně Evropa", 175},
    {u"poštou - doporučeně mimo Evropu", 175},
    {u"poštou - dodejka, do vlastních rukou", 29},
    {u"poštou - dodejka Evropa", 29},
    {u"poštou - dodejka mimo Evropu", 29},
    {u"emailem", 50},
    {u"poštou - express", 652},
    {u"poštou - express Evropa", 652},
    {u"poštou - express mimo Evropu", 652},
    {u"Erasmus Without Paper", 651},
    {u"portálem Orko", 216},
}};

// A null pointer becomes a null QString, which Qt compares as equal to an empty one, so a
// consignment with an empty text still matches such a column.
QString ZasilkaParametrText(const char *Text)
{
    return Text ? QString::fromLatin1(Text) : QString();
}

// Joins row i of the shared names with row i of the given table. Rows already present in aArr are
// overwritten, and entries behind the last table row are left as they are.
void NaplnZasilkaParametry(TStringArray &aArr, const TZasilkaParametryTabulka &Tabulka)
{
    for (int i = 0; i < cZasilkaParametryRadku; ++i) {
        const TZasilkaParametryRadek &R = Tabulka[std::size_t(i)];
        const TZasilkaZpusobPopis &P = cZasilkaZpusobPopisy[std::size_t(i)];
        NastavParametry(aArr, i, QString::fromUtf16(P.Nazev), P.Ikona, ZasilkaParametrText(R.Manipulace),
                        ZasilkaParametrText(R.Zachazeni), ZasilkaParametrText(R.Sluzba), ZasilkaParametrText(R.Druh));
    }
}

// An empty column.
constexpr const char *cZasNic = nullptr;

// Table with the given rows replaced.
TZasilkaParametryTabulka ZasilkaTabulkaSeZmenami(TZasilkaParametryTabulka Tabulka,
                                                 std::initializer_list<std::pair<int, TZasilkaParametryRadek>> Zmeny)
{
    // Replaces whole rows, so a change has to spell out all four texts, even those that stay the
    // same. Row numbers count from 0 and are not checked. The table was passed by value, so the
    // base table is unaffected.
    for (const auto &[Radek, Hodnota] : Zmeny)
        Tabulka[std::size_t(Radek)] = Hodnota;
    return Tabulka;
}

// Builds the tables one after another and returns the first row that fits. Because earlier rows
// win, a row that repeats the texts of one above it is never reported: in the delivery tables rows
// 9 to 11 equal rows 6 to 8, so a registered consignment comes back as method 7, not 10.
TZasilkaZpusob ZasilkaZpusobPodleTabulek(const TParamProcList &Seznam, const QString &AZpusobManipulace,
                                         const QString &AZpusobZachazeni, const QString &APostovniSluzba,
                                         const QString &ADruhZasilky)
{
    // For these two manners the remaining three texts are ignored. "Osobne" with
    // "BezDoplnkoveSluzby" fits no row in full, yet is still found in row 0 and gives method 1.
    const bool JenManipulace =
        AZpusobManipulace == QLatin1String("Osobne") || AZpusobManipulace == QLatin1String("DatovaSchranka");
    // Walks from the newest table to the oldest, so when versions disagree about the same texts,
    // the newer meaning wins.
    for (auto J = Seznam.rbegin(); J != Seznam.rend(); ++J) {
        // A fresh array for each table keeps rows of the previous one from being matched again.
        TStringArray Pole;
        for (int k = 0; k < cZasilkaParametryRadku * cZasilkaParametrySloupcu; ++k)
            Pole.append(QString());
        (*J)(Pole);
        const int Radku = int(Pole.size()) / cZasilkaParametrySloupcu;
        for (int I = 0; I < Radku; ++I) {
            const int B = I * cZasilkaParametrySloupcu;
            const QString &Manipulace = Pole.at(B + 2);
            // The four texts must agree exactly, including case and an empty column against an
            // empty text.
            const bool Shoda = (Manipulace == AZpusobManipulace && Pole.at(B + 3) == AZpusobZachazeni &&
                                Pole.at(B + 4) == APostovniSluzba && Pole.at(B + 5) == ADruhZasilky) ||
                               (JenManipulace && Manipulace == AZpusobManipulace);
            // Rows count from 0 and methods from 1, so a match in row 3 is method 4.
            if (Shoda)
                return static_cast<TZasilkaZpusob>(I + 1);
        }
    }
    return zzpUnknown;
}

} // namespace

void NastavParametry(TStringArray &APole, int AIdx, const QString &ANazev, int AIkona,
                     const QString &AZpusobManipulace, const QString &AZpusobZachazeni,
                     const QString &APostovniSluzba, const QString &ADruhZasilky)
{
    // Start of the row in the flat array: with six columns, row 2 starts at 12 and ends at 17.
    const int B = AIdx * cZasilkaParametrySloupcu;
    // The array grows as far as this row needs, so rows may be written in any order; rows skipped
    // on the way hold empty strings until they are set. AIdx must not be negative.
    while (APole.size() < B + cZasilkaParametrySloupcu)
        APole.append(QString());
    APole[B] = ANazev;
    APole[B + 1] = QString::number(AIkona);
    APole[B + 2] = AZpusobManipulace;
    APole[B + 3] = AZpusobZachazeni;
    APole[B + 4] = APostovniSluzba;
    APole[B + 5] = ADruhZasilky;
}

namespace {

// The dispatch table of the oldest version; its extra variant differs in two rows.
const TZasilkaParametryTabulka cVypraveniOld{{
    {"Osobne", cZasNic, cZasNic, cZasNic},
    {"ElektronickaPosta", "BezDoplnkoveSluzby", cZasNic, "txt_Orko_Zprava"},
    {"DatovaSchranka", "BezDoplnkoveSluzby", cZasNic, cZasNic},
    {"Posta", cZasNic, cZasNic, "ObycejnePsaniStandard"},
    {"Posta", cZasNic, "txt_OBYC_ZAHR_E", "ObycejnaZasilkaDoZahranici"},
    {"Posta", cZasNic, "txt_OBYC_ZAHR_S", "ObycejnaZasilkaDoZahranici"},
    {"Posta", "BezDoplnkoveSluzby", cZasNic, "DoporucenaZasilka"},
    {"Posta", cZasNic, "txt_DOPORUC_ZAHR_E", "DoporucenaZasilkaDoZahranici"},
    {"Posta", cZasNic, "txt_DOPORUC_ZAHR_S", "DoporucenaZasilkaDoZahranici"},
    {"Posta", cZasNic, "Dodejka|DoVlastnichRukou", "DoporucenaZasilka"},
    {"Posta", cZasNic, "Dodejka|txt_DOPORUC_ZAHR_E", "DoporucenaZasilkaDoZahranici"},
    {"Posta", cZasNic, "Dodejka|txt_DOPORUC_ZAHR_S", "DoporucenaZasilkaDoZahranici"},
    {"ElektronickaPosta", "BezDoplnkoveSluzby", cZasNic, cZasNic},
    {"Posta", cZasNic, cZasNic, "txt_EXPRESS_MAIL_SERVICE"},
    {"Posta", cZasNic, cZasNic, "txt_EXPRESS_MAIL_SERVICE_EVROPA"},
    {"Posta", cZasNic, cZasNic, "txt_EXPRESS_MAIL_SERVICE_MIMO_EVROPU"},
    {"txt_DORUCENI_EWP", cZasNic, cZasNic, "ObycejnePsani"},
    {"txt_Orko_DORUCENY", cZasNic, cZasNic, "ObycejnePsani"},
}};

} // namespace

// Changes the ordinary letter and the e-mail row. Through row 3 a dispatch that still has the
// texts set by TZasilka::Init() is recognised as method 4.
void PripravComboParametryVypraveni_API_OLD_Extra_1(TStringArray &aArr)
{
    NaplnZasilkaParametry(aArr, ZasilkaTabulkaSeZmenami(cVypraveniOld, {
                                    {3, {"Posta", "BezDoplnkoveSluzby", cZasNic, "ObycejnePsani"}},
                                    {12, {"EPodatelnaMail", "BezDoplnkoveSluzby", cZasNic, "ObycejnePsani"}}}));
}

void PripravComboParametryVypraveni_API_OLD(TStringArray &aArr)
{
    NaplnZasilkaParametry(aArr, cVypraveniOld);
}

namespace {

// The dispatch table of the second old version; the two after it differ from it in a few rows.
const TZasilkaParametryTabulka cVypraveniOld2{{
    {"Osobne", cZasNic, cZasNic, cZasNic},
    {"ElektronickaPosta", cZasNic, cZasNic, "txt_Orko_Zprava"},
    {"DatovaSchranka", cZasNic, cZasNic, cZasNic},
    {"Posta", cZasNic, cZasNic, "ObycejnePsaniStandard"},
    {"Posta", cZasNic, cZasNic, "ObycejnaZasilkaDoZahranici"},
    {"Posta", cZasNic, cZasNic, "ObycejnaZasilkaDoZahranici"},
    {"Posta", cZasNic, cZasNic, "DoporucenaZasilka"},
    {"Posta", cZasNic, cZasNic, "DoporucenaZasilkaDoZahranici"},
    {"Posta", cZasNic, cZasNic, "DoporucenaZasilkaDoZahranici"},
    {"Posta", cZasNic, "Dodejka|DoVlastnichRukou", "DoporucenaZasilka"},
    {"Posta", cZasNic, "Dodejka", "DoporucenaZasilkaDoZahranici"},
    {"Posta", cZasNic, "Dodejka", "DoporucenaZasilkaDoZahranici"},
    {"ElektronickaPosta", cZasNic, cZasNic, cZasNic},
    {"Posta", cZasNic, cZasNic, "txt_EXPRESS_MAIL_SERVICE"},
    {"Posta", cZasNic, cZasNic, "txt_EXPRESS_MAIL_SERVICE_EVROPA"},
    {"Posta", cZasNic, cZasNic, "txt_EXPRESS_MAIL_SERVICE_MIMO_EVROPU"},
    {"txt_DORUCENI_EWP", cZasNic, cZasNic, "ObycejnePsani"},
    {"txt_Orko_DORUCENY", cZasNic, cZasNic, "ObycejnePsani"},
}};

// Filled at program start from the table above, so it must stay below that table: objects in one
// source file are initialised in the order of their definition. Code in other source files that
// runs during static initialisation cannot count on it being filled.
const TZasilkaParametryTabulka cVypraveniOld3 = ZasilkaTabulkaSeZmenami(
    cVypraveniOld2, {{9, {"Posta", cZasNic, "txt_DodejkaDoVlastnichRukou", "DoporucenaZasilka"}}});

} // namespace

void PripravComboParametryVypraveni_API_OLD_2(TStringArray &aArr)
{
    NaplnZasilkaParametry(aArr, cVypraveniOld2);
}

void PripravComboParametryVypraveni_API_OLD_3(TStringArray &aArr)
{
    NaplnZasilkaParametry(aArr, cVypraveniOld3);
}

// Builds on the third old table, so it inherits that table's row 9. Before these changes rows 4
// and 5 had equal texts and a lookup could only report method 5; the separate kinds make method 6
// recognisable.
void PripravComboParametryVypraveni_API_2_33(TStringArray &aArr)
{
    // Outside Europe the ordinary and the registered consignments have kinds of their own.
    NaplnZasilkaParametry(aArr, ZasilkaTabulkaSeZmenami(
                                    cVypraveniOld3, {{5, {"Posta", cZasNic, cZasNic, "txt_ObycejnaZasilkaDoZahraniciMimoEvropu"}},
                                                     {8, {"Posta", cZasNic, cZasNic, "txt_DoporucenaZasilkaDoZahraniciMimoEvropu"}},
                                                     {11, {"Posta", cZasNic, "Dodejka", "txt_DoporucenaZasilkaDoZahraniciMimoEvropu"}}}));
}

// Compared with the 2.33 table, rows 4, 6, 7 and 8 differ: row 4 has another kind, the other three
// gain a service text. A registered letter stored without a service text therefore misses here and
// is found in row 6 of the 2.33 table, which gives the same method 7.
void PripravComboParametryVypraveni_API_2_33_Oprava_1(TStringArray &aArr)
{
    NaplnZasilkaParametry(aArr, {{
        {"Osobne", cZasNic, cZasNic, cZasNic},
        {"ElektronickaPosta", cZasNic, cZasNic, "txt_Orko_Zprava"},
        {"DatovaSchranka", cZasNic, cZasNic, cZasNic},
        {"Posta", cZasNic, cZasNic, "ObycejnePsaniStandard"},
        {"Posta", cZasNic, cZasNic, "txt_ObycejnaZasilkaDoZahranici"},
        {"Posta", cZasNic, cZasNic, "txt_ObycejnaZasilkaDoZahraniciMimoEvropu"},
        {"Posta", cZasNic, "txt_DOPORUCENA", "DoporucenaZasilka"},
        {"Posta", cZasNic, "txt_DOPORUC_ZAHR_E", "DoporucenaZasilkaDoZahranici"},
        {"Posta", cZasNic, "txt_DOPORUC_ZAHR_MIMO_E", "txt_DoporucenaZasilkaDoZahraniciMimoEvropu"},
        {"Posta", cZasNic, "txt_DodejkaDoVlastnichRukou", "DoporucenaZasilka"},
        {"Posta", cZasNic, "Dodejka", "DoporucenaZasilkaDoZahranici"},
        {"Posta", cZasNic, "Dodejka", "txt_DoporucenaZasilkaDoZahraniciMimoEvropu"},
        {"ElektronickaPosta", cZasNic, cZasNic, cZasNic},
        {"Posta", cZasNic, cZasNic, "txt_EXPRESS_MAIL_SERVICE"},
        {"Posta", cZasNic, cZasNic, "txt_EXPRESS_MAIL_SERVICE_EVROPA"},
        {"Posta", cZasNic, cZasNic, "txt_EXPRESS_MAIL_SERVICE_MIMO_EVROPU"},
        {"txt_DORUCENI_EWP", cZasNic, cZasNic, "ObycejnePsani"},
        {"txt_Orko_DORUCENY", cZasNic, cZasNic, "ObycejnePsani"},
    }});
}

namespace {

// The delivery table of version 2.36; its e-mail correction differs in one row.
const TZasilkaParametryTabulka cDoruceni236{{
    {"Osobne", cZasNic, cZasNic, "ObycejnePsani"},
    {"txt_ZPRAVA_ZEPHRO", cZasNic, cZasNic, "ObycejnePsani"},
    {"DatovaSchranka", cZasNic, cZasNic, cZasNic},
    {"Posta", cZasNic, cZasNic, "ObycejnePsani"},
    {"Posta", cZasNic, cZasNic, "ObycejnaZasilkaDoZahranici"},
    {"Posta", cZasNic, cZasNic, "txt_ObycejnaZasilkaDoZahraniciMimoEvropu"},
    {"Posta", cZasNic, cZasNic, "DoporucenaZasilka"},
    {"Posta", cZasNic, cZasNic, "DoporucenaZasilkaDoZahranici"},
    {"Posta", cZasNic, cZasNic, "txt_DoporucenaZasilkaDoZahraniciMimoEvropu"},
    {"Posta", cZasNic, cZasNic, "DoporucenaZasilka"},
    {"Posta", cZasNic, cZasNic, "DoporucenaZasilkaDoZahranici"},
    {"Posta", cZasNic, cZasNic, "txt_DoporucenaZasilkaDoZahraniciMimoEvropu"},
    {"EPodatelnaMail", cZasNic, cZasNic, "ObycejnePsani"},
    {"Posta", cZasNic, cZasNic, "txt_EXPRESS_MAIL_SERVICE"},
    {"Posta", cZasNic, cZasNic, "txt_EXPRESS_MAIL_SERVICE_EVROPA"},
    {"Posta", cZasNic, cZasNic, "txt_EXPRESS_MAIL_SERVICE_MIMO_EVROPU"},
    {"txt_DORUCENI_EWP", cZasNic, cZasNic, "ObycejnePsani"},
    {"txt_Orko_DORUCENY", cZasNic, cZasNic, "ObycejnePsani"},
}};

} // namespace

void PripravComboParametryDoruceni_API_2_36(TStringArray &aArr)
{
    NaplnZasilkaParametry(aArr, cDoruceni236);
}

// Row 12 now says "ElektronickaPosta" instead of "EPodatelnaMail". Deliveries stored with the
// former word are still recognised through the uncorrected table, and both lead to method 13.
void PripravComboParametryDoruceni_API_2_36_UpravaEmail(TStringArray &aArr)
{
    NaplnZasilkaParametry(aArr, ZasilkaTabulkaSeZmenami(cDoruceni236, {
                                    {12, {"ElektronickaPosta", cZasNic, cZasNic, "ObycejnePsani"}}}));
}

// The one place that names the current dispatch table. When another table takes over, the replaced
// one has to join the historical entries in PripravSeznamParametruVypraveni(), or consignments
// with texts found only there end as zzpUnknown.
void PripravComboParametryVypraveni_Aktualni(TStringArray &aArr)
{
    PripravComboParametryVypraveni_API_2_33_Oprava_1(aArr);
}

// Serves both directions: it is the newest entry in the delivery lookup and the source of the
// texts written for a chosen method.
void PripravComboParametryDoruceni_Aktualni(TStringArray &aArr)
{
    PripravComboParametryDoruceni_API_2_36_UpravaEmail(aArr);
}

void PripravSeznamParametruVypraveni(TParamProcList &aProcList, bool aJenHistoricke)
{
    // The order is oldest first and the lookup depends on it, since it reads the list backwards.
    // The assignment discards whatever the caller's list held.
    aProcList = {PripravComboParametryVypraveni_API_OLD_Extra_1, PripravComboParametryVypraveni_API_OLD,
                 PripravComboParametryVypraveni_API_OLD_2, PripravComboParametryVypraveni_API_OLD_3,
                 PripravComboParametryVypraveni_API_2_33};
    // The current table goes last so that the lookup tries it first.
    if (!aJenHistoricke)
        aProcList.push_back(PripravComboParametryVypraveni_Aktualni);
}

void PripravSeznamParametruDoruceni(TParamProcList &aProcList, bool aJenHistoricke)
{
    // Replaces the caller's list, with the same oldest-first order as for dispatches.
    aProcList = {PripravComboParametryDoruceni_API_2_36};
    if (!aJenHistoricke)
        aProcList.push_back(PripravComboParametryDoruceni_Aktualni);
}

// Searches the current table and then the historical ones, so a dispatch stored under an earlier
// version still gets a method. Texts that fit no version give zzpUnknown.
TZasilkaZpusob VypraveniZasilkyPodleParametruZasilky(const QString &AZpusobManipulace, const QString &AZpusobZachazeni,
                                                     const QString &APostovniSluzba, const QString &ADruhZasilky)
{
    TParamProcList Seznam;
    PripravSeznamParametruVypraveni(Seznam, false);
    return ZasilkaZpusobPodleTabulek(Seznam, AZpusobManipulace, AZpusobZachazeni, APostovniSluzba, ADruhZasilky);
}

// Searches the delivery tables alone, so the same texts can give another answer than for a
// dispatch. "Posta" with just the kind "DoporucenaZasilkaDoZahranici" is method 8 in both, but
// "Posta" with just "ObycejnePsani" is known here and in no dispatch table.
TZasilkaZpusob DoruceniZasilkyPodleParametruZasilky(const QString &AZpusobManipulace, const QString &AZpusobZachazeni,
                                                    const QString &APostovniSluzba, const QString &ADruhZasilky)
{
    TParamProcList Seznam;
    PripravSeznamParametruDoruceni(Seznam, false);
    return ZasilkaZpusobPodleTabulek(Seznam, AZpusobManipulace, AZpusobZachazeni, APostovniSluzba, ADruhZasilky);
}

// The document kind picks the set of tables: own documents, with or without a dispatch, use the
// dispatch tables and received ones the delivery tables. Any other kind has no table and gives
// zzpUnknown.
TZasilkaZpusob UrciZpusobZasilky(TDruhDokumentu aDruhDokumentu, const QString &aZpusobManipulace,
                                 const QString &aZpusobZachazeni, const QString &aPostovniSluzba,
                                 const QString &aDruhZasilky)
{
    switch (aDruhDokumentu) {
    case ddVlastni:
    case ddVlastniSVypravenim:
        return VypraveniZasilkyPodleParametruZasilky(aZpusobManipulace, aZpusobZachazeni, aPostovniSluzba, aDruhZasilky);
    case ddDoruceny:
        return DoruceniZasilkyPodleParametruZasilky(aZpusobManipulace, aZpusobZachazeni, aPostovniSluzba, aDruhZasilky);
    default:
        return zzpUnknown;
    }
}

// The direction comes from aDruhDokumentu and is not checked against the consignment's own ids.
// aZasilka must not be null.
TZasilkaZpusob UrciZpusobZasilky(TDruhDokumentu aDruhDokumentu, const TZasilka *aZasilka)
{
    return UrciZpusobZasilky(aDruhDokumentu, aZasilka->ZpusobManipulaceAsString(), aZasilka->ZpusobZachazeniAsString(),
                             aZasilka->PostovniSluzba(), aZasilka->DruhZasilky());
}

void VratParametryZasilkyPodleDoruceni(TZasilkaZpusob ADoruceni, QString &AZpusobManipulace,
                                       QString &AZpusobZachazeni, QString &APostovniSluzba, QString &ADruhZasilky)
{
    // Cleared before the range check, so a method without a row leaves four empty texts and not
    // the caller's former ones.
    AZpusobManipulace.clear();
    AZpusobZachazeni.clear();
    APostovniSluzba.clear();
    ADruhZasilky.clear();
    TStringArray Pole;
    PripravComboParametryDoruceni_Aktualni(Pole);
    const int Radek = int(ADoruceni);
    if (Radek < 1 || Radek > cZasilkaParametryRadku)
        return;
    // Turns the method back into its row. Method 13 is row 12, which yields "ElektronickaPosta",
    // two empty texts and "ObycejnePsani".
    const int B = (Radek - 1) * cZasilkaParametrySloupcu;
    AZpusobManipulace = Pole.at(B + 2);
    AZpusobZachazeni = Pole.at(B + 3);
    APostovniSluzba = Pole.at(B + 4);
    ADruhZasilky = Pole.at(B + 5);
}

// Overwrites all four texts, even with empty ones, so a treatment such as "BezDoplnkoveSluzby"
// left by Init() is removed. A method outside the table empties them all, after which the manner
// of handling reads as zmUnknown. The other fields stay as they are, and aZasilka must not be
// null.
void NastavParametryZasilkyPodleDoruceni(TZasilkaZpusob aDoruceni, TZasilka *aZasilka)
{
    QString M, Z, S, D;
    VratParametryZasilkyPodleDoruceni(aDoruceni, M, Z, S, D);
    aZasilka->SetZpusobManipulaceAsString(M);
    aZasilka->SetZpusobZachazeniAsString(Z);
    aZasilka->SetPostovniSluzba(S);
    aZasilka->SetDruhZasilky(D);
}
