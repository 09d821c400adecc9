/*
 * Builds a filled study plan for a TTestStudPlanView out of a fixed table of subjects. Fill adds
 * the headers and then walks the table twice, once to create the subjects and once, after sorting,
 * to set their states. Two kinds of key hold the parts together: semester numbers become the IDs
 * "S1" to "S6", and group codes in the table are the ones GroupInfo compares when the view asks
 * for a group's limits. A new semester or limited group therefore has to be added on both sides.
 * Single subjects are addressed by their code in the state calls, so renaming a code in the table
 * means renaming it there too.
 */
#pragma once
// A bachelor's plan of applied informatics: three years of two semesters, about sixty subjects
// of the compulsory, compulsory-optional, optional and recommended types, the language group over
// the first year, the humanities group over the second, a physical-education group of one
// semester and a seminar group with limits in subjects or credits.
#include "StudPlanTestSupport.h"

namespace StudPlanSample {

// Table rows fill this by position. Code, Name, Type, Group and Completion share one type, so
// swapping two of them still compiles and only shows up as wrong data.
struct TSampleSubject
{
    // Becomes the semester ID in Fill, so 3 lands in "S3"; a number outside the range would name a
    // semester that Fill never adds.
    int Semester; // 1..6
    const char *Code;
    const char *Name;
    const char *Type; // "P", "V", "D"
    // A code that GroupInfo does not compare gets neither a name nor limits from it.
    const char *Group; // "1": none
    int Credits;
    const char *Completion;
};

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference and iterate it repeatedly.
inline const std::vector<TSampleSubject> &Subjects()
{
    // Group sizes differ between semesters on purpose of alignment: JAZ has three rows in semester
    // 1 and two in semester 2, so the shorter column needs a filler.
    static const std::vector<TSampleSubject> S = {
        {1, "KMA/M1", "Matematická analýza 1", "P", "1", 6, "Zkouška"},
        {1, "KMA/LA", "Lineární algebra", "P", "1", 5, "Zkouška"},
        {1, "KIV/PPA1", "Programování 1", "P", "1", 6, "Zkouška"},
        {1, "KIV/ZOS", "Základy operačních systémů", "P", "1", 4, "Zápočet a zkouška"},
        {1, "KIV/UPG", "Úvod do počítačové grafiky", "P", "1", 4, "Zkouška"},
        {1, "KJA/AJ1", "Angličtina 1", "V", "JAZ", 2, "Zápočet"},
        {1, "KJA/NJ1", "Němčina 1", "V", "JAZ", 2, "Zápočet"},
        {1, "KJA/FJ1", "Francouzština 1", "V", "JAZ", 2, "Zápočet"},
        {1, "KFY/FY1", "Fyzika pro informatiky", "V", "1", 4, "Zkouška"},
        {1, "KIV/HW", "Hardware osobních počítačů", "D", "1", 3, "Zápočet"},
        {2, "KMA/M2", "Matematická analýza 2", "P", "1", 6, "Zkouška"},
        {2, "KMA/DMA", "Diskrétní matematika", "P", "1", 5, "Zkouška"},
        {2, "KIV/PPA2", "Programování 2", "P", "1", 6, "Zkouška"},
        {2, "KIV/DS", "Datové struktury", "P", "1", 5, "Zkouška"},
        {2, "KIV/PSI", "Počítačové sítě", "P", "1", 4, "Zkouška"},
        {2, "KJA/AJ2", "Angličtina 2", "V", "JAZ", 2, "Zápočet"},
        {2, "KJA/NJ2", "Němčina 2", "V", "JAZ", 2, "Zápočet"},
        {2, "KIV/WEB", "Tvorba webových aplikací", "V", "1", 4, "Zápočet"},
        {2, "KIV/LIN", "Správa systému Linux", "D", "1", 3, "Zápočet"},
        {2, "KIV/TEX", "Sazba dokumentů v TeXu", "D", "1", 2, "Zápočet"},
        {3, "KMA/PSA", "Pravděpodobnost a statistika", "P", "1", 5, "Zkouška"},
        {3, "KIV/DB1", "Databázové systémy 1", "P", "1", 6, "Zkouška"},
        {3, "KIV/OOP", "Objektově orientované programování", "P", "1", 6, "Zkouška"},
        {3, "KIV/FJP", "Formální jazyky a překladače", "P", "1", 5, "Zkouška"},
        {3, "KFI/ETI", "Etika v informatice", "V", "HUM", 3, "Zápočet"},
        {3, "KFI/FIL", "Filozofie vědy", "V", "HUM", 3, "Zkouška"},
        {3, "KHI/DEJ", "Dějiny techniky", "V", "HUM", 2, "Zápočet"},
        {3, "KTV/TV1", "Tělesná výchova – plavání", "V", "TV", 1, "Zápočet"},
        {3, "KTV/TV2", "Tělesná výchova – volejbal", "V", "TV", 1, "Zápočet"},
        {3, "KIV/ZSWI", "Základy softwarového inženýrství", "D", "1", 4, "Zápočet"},
        {4, "KIV/DB2", "Databázové systémy 2", "P", "1", 5, "Zkouška"},
        {4, "KIV/PT", "Programovací techniky", "P", "1", 6, "Zkouška"},
        {4, "KIV/OS", "Operační systémy", "P", "1", 5, "Zkouška"},
        {4, "KIV/UIR", "Umělá inteligence a rozpoznávání", "P", "1", 5, "Zkouška"},
        {4, "KPR/PRA", "Právo informačních technologií", "V", "HUM", 3, "Zápočet"},
        {4, "KSO/SOC", "Sociologie organizace", "V", "HUM", 3, "Zkouška"},
        {4, "KIV/MOB", "Vývoj mobilních aplikací", "V", "1", 4, "Zápočet"},
        {4, "KIV/BEZ", "Bezpečnost informačních systémů", "V", "1", 4, "Zkouška"},
        {4, "KIV/GIT", "Správa verzí a týmová práce", "D", "1", 2, "Zápočet"},
        {4, "KIV/CLD", "Cloudové služby", "D", "1", 3, "Zápočet"},
        {5, "KIV/PIA", "Programování internetových aplikací", "P", "1", 6, "Zkouška"},
        {5, "KIV/SAR", "Systémová architektura", "P", "1", 5, "Zkouška"},
        {5, "KIV/ISW", "Informační systémy", "P", "1", 5, "Zkouška"},
        {5, "KIV/SEM1", "Seminář z algoritmů", "V", "SEM", 3, "Zápočet"},
        {5, "KIV/SEM2", "Seminář z grafiky", "V", "SEM", 3, "Zápočet"},
        {5, "KIV/SEM3", "Seminář ze sítí", "V", "SEM", 4, "Zápočet"},
        {5, "KIV/KPG", "Kryptografie v praxi", "V", "1", 4, "Zkouška"},
        {5, "KIV/VSS", "Vestavěné systémy", "V", "1", 4, "Zkouška"},
        {5, "KIV/PRX", "Odborná praxe", "D", "1", 6, "Zápočet"},
        {5, "KIV/PRE", "Prezentační dovednosti", "D", "1", 2, "Zápočet"},
        {6, "KIV/BP", "Bakalářská práce", "P", "1", 12, "Zápočet"},
        {6, "KIV/SZZ", "Příprava na státní zkoušku", "P", "1", 3, "Zápočet"},
        {6, "KIV/ASWI", "Aplikace softwarového inženýrství", "P", "1", 5, "Zkouška"},
        {6, "KIV/PSS", "Paralelní a distribuované systémy", "V", "1", 4, "Zkouška"},
        {6, "KIV/DZO", "Digitální zpracování obrazu", "V", "1", 4, "Zkouška"},
        {6, "KIV/ML", "Strojové učení", "V", "1", 5, "Zkouška"},
        {6, "KIV/UPS", "Úvod do počítačových sítí II", "V", "1", 4, "Zkouška"},
        {6, "KIV/EKO", "Ekonomika podniku", "D", "1", 3, "Zkouška"},
        {6, "KIV/MAN", "Manažerské dovednosti", "D", "1", 2, "Zápočet"},
        {6, "KIV/ETR", "Etika a regulace AI", "D", "1", 2, "Zápočet"},
    };
    return S;
}

// The limits of the sample's groups.
inline void GroupInfo(TObject *, TGroupInfo *G)
{
    // Works as the OnGroupGetInfo handler and writes straight into the passed group. For an
    // unmatched code G stays as it came.
    if (G->CisloSkupiny == QLatin1String("JAZ")) {
        G->NazevSkupiny = QStringLiteral("Cizí jazyk");
        // Both languages' semesters count together: AJ1 and AJ2, marked done in Fill, make up the
        // two subjects.
        G->MinPocetPredmetu = 2;
        G->MaxPocetPredmetu = 2;
    } else if (G->CisloSkupiny == QLatin1String("HUM")) {
        G->NazevSkupiny = QStringLiteral("Humanitní základ");
        G->WorkMode = gwmLimitKredity;
        G->MinPocetKreditu = 6;
        // Null means no upper limit, so this group never becomes full and its caption reads "6-?
        // kr."; a 0 would count as reached at once.
        G->MaxPocetKreditu = Null();
    } else if (G->CisloSkupiny == QLatin1String("TV")) {
        G->NazevSkupiny = QStringLiteral("Tělesná výchova");
        G->MinPocetPredmetu = 1;
        G->MaxPocetPredmetu = 1;
    } else if (G->CisloSkupiny == QLatin1String("SEM")) {
        G->NazevSkupiny = QStringLiteral("Odborné semináře");
        // Either maximum alone fills the group: two subjects of 3 credits do so with only 6 of the
        // 10 credits.
        G->WorkMode = gwmLimitOneOfThem;
        G->MinPocetPredmetu = 1;
        G->MaxPocetPredmetu = 2;
        G->MinPocetKreditu = 5;
        G->MaxPocetKreditu = 10;
    }
}

// The plan in a view: headers, subjects, states (first year done, a full group, checked and
// disabled subjects).
inline void Fill(StudPlanTest::TTestStudPlanView *V)
{
    // Set before any group exists, so the limits are available whenever the view first asks for
    // them.
    V->OnGroupGetInfo = GroupInfo;
    V->BeginUpdate();
    V->AddDegree(QStringLiteral("BC"), QStringLiteral("Bakalářský studijní program Aplikovaná informatika"), 1);
    for (int Y = 1; Y <= 3; ++Y) {
        const QString YID = QStringLiteral("R%1").arg(Y);
        V->AddYear(YID, QStringLiteral("BC"), QStringLiteral("%1. ročník").arg(Y), Y);
        // Year Y owns semesters 2Y-1 and 2Y, so year 2 gets S3 and S4. The last argument restarts
        // at 1 because it orders semesters within their year.
        V->AddSemester(QStringLiteral("S%1").arg(2 * Y - 1), YID, QStringLiteral("Zimní semestr"), 1);
        V->AddSemester(QStringLiteral("S%1").arg(2 * Y), YID, QStringLiteral("Letní semestr"), 2);
    }
    for (const TSampleSubject &S : Subjects()) {
        TItemInfo *It = StudPlanTest::Subj(V, QStringLiteral("S%1").arg(S.Semester), QString::fromUtf8(S.Code),
            QString::fromLatin1(S.Type), QString::fromLatin1(S.Group), QString::number(S.Credits));
        // Names and completions hold Czech letters outside Latin-1 and must be read as UTF-8;
        // codes, types and groups are plain ASCII.
        It->Nazev = QString::fromUtf8(S.Name);
        It->ZakonceniText = QString::fromUtf8(S.Completion);
        It->Garant = QStringLiteral("doc. Ing. Jana Horáková, Ph.D.");
    }
    // Sorting comes after all subjects are in, since the fillers of a group depend on its rows in
    // the other semesters of the year.
    V->SortData();
    V->EndUpdate();
    V->BeginUpdate();
    // The first year is done, one PE subject fills its group; choices in the later years.
    for (const TSampleSubject &S : Subjects())
        if (S.Semester <= 2 && QLatin1String(S.Group) != QLatin1String("JAZ"))
            V->SetDoneStatusFor(QString::fromUtf8(S.Code));
    // The loop above leaves out the language group, so of its five subjects just these two are
    // done and the other three stay open.
    V->SetDoneStatusFor(QStringLiteral("KJA/AJ1"));
    V->SetDoneStatusFor(QStringLiteral("KJA/AJ2"));
    V->SetDoneStatusFor(QStringLiteral("KTV/TV2"));
    V->SetDisableStatusForPredmetID(QStringLiteral("KIV/CLD"), true);
    V->SetDisableStatusForPredmetID(QStringLiteral("KIV/PRX"), true);
    V->EndUpdate();
    // Checks follow the done and disabled states because SetCheck refuses subjects in either
    // state; none of these five is. ETI and FIL bring 3 + 3 credits, exactly the minimum of HUM,
    // while SEM3 gives SEM one subject and 4 credits, meeting its subject minimum but not the 5
    // credits.
    for (const char *C : {"KFI/ETI", "KFI/FIL", "KIV/SEM3", "KIV/MOB", "KIV/ML"})
        V->SetCheck(QString::fromLatin1(C), true);
}

} // namespace StudPlanSample
