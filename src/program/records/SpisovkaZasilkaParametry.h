#pragma once
// The dispatch and delivery tables: the manner of sending or receiving (TZasilkaZpusob) against
// the four records-service texts of a consignment. The records service changed its texts over
// its interface versions and stored consignments keep the texts of their time, so one table per
// version is kept and texts are looked up in all of them, newest first; new consignments get the
// texts of the current tables only.
#include "program/records/SpisovkaTypes.h"

#include <QString>
#include <QStringList>

#include <vector>

class TZasilka;

// Joins several postal services in one text.
inline const QString cDataDelimiter = QStringLiteral("|");

// A table: 18 rows of 6 columns (display text, picture index, handling, treatment, postal
// service, consignment kind), row r at 6r .. 6r+5.
using TStringArray = QStringList;
using TParamProc = void (*)(TStringArray &aArr);
using TParamProcList = std::vector<TParamProc>;

inline constexpr int cZasilkaParametryRadku = 18;
inline constexpr int cZasilkaParametrySloupcu = 6;

// Writes row AIdx (0-based) of APole.
void NastavParametry(TStringArray &APole, int AIdx, const QString &ANazev, int AIkona,
                     const QString &AZpusobManipulace, const QString &AZpusobZachazeni,
                     const QString &APostovniSluzba, const QString &ADruhZasilky);

void PripravComboParametryVypraveni_API_OLD_Extra_1(TStringArray &aArr);
void PripravComboParametryVypraveni_API_OLD(TStringArray &aArr);
void PripravComboParametryVypraveni_API_OLD_2(TStringArray &aArr);
void PripravComboParametryVypraveni_API_OLD_3(TStringArray &aArr);
void PripravComboParametryVypraveni_API_2_33(TStringArray &aArr);
void PripravComboParametryVypraveni_API_2_33_Oprava_1(TStringArray &aArr);
void PripravComboParametryDoruceni_API_2_36(TStringArray &aArr);
void PripravComboParametryDoruceni_API_2_36_UpravaEmail(TStringArray &aArr);
// The current tables; every caller that wants the current one goes through these.
void PripravComboParametryVypraveni_Aktualni(TStringArray &aArr);
void PripravComboParametryDoruceni_Aktualni(TStringArray &aArr);

// The historical builders, oldest first, then (unless aJenHistoricke) the current one.
void PripravSeznamParametruVypraveni(TParamProcList &aProcList, bool aJenHistoricke);
void PripravSeznamParametruDoruceni(TParamProcList &aProcList, bool aJenHistoricke);

// The manner of four texts, searched in all tables of the kind, newest first; zzpUnknown when
// none matches.
TZasilkaZpusob VypraveniZasilkyPodleParametruZasilky(const QString &AZpusobManipulace, const QString &AZpusobZachazeni,
                                                     const QString &APostovniSluzba, const QString &ADruhZasilky);
TZasilkaZpusob DoruceniZasilkyPodleParametruZasilky(const QString &AZpusobManipulace, const QString &AZpusobZachazeni,
                                                    const QString &APostovniSluzba, const QString &ADruhZasilky);
// Dispatch tables for documents the institution sends, delivery tables for received ones, none
// for an unknown kind.
TZasilkaZpusob UrciZpusobZasilky(TDruhDokumentu aDruhDokumentu, const QString &aZpusobManipulace,
                                 const QString &aZpusobZachazeni, const QString &aPostovniSluzba,
                                 const QString &aDruhZasilky);
TZasilkaZpusob UrciZpusobZasilky(TDruhDokumentu aDruhDokumentu, const TZasilka *aZasilka);

// The four texts of a manner by the current delivery table; empty for no manner.
void VratParametryZasilkyPodleDoruceni(TZasilkaZpusob ADoruceni, QString &AZpusobManipulace,
                                       QString &AZpusobZachazeni, QString &APostovniSluzba, QString &ADruhZasilky);
void NastavParametryZasilkyPodleDoruceni(TZasilkaZpusob aDoruceni, TZasilka *aZasilka);
