#pragma once
// The operations of case files and subjects that read the program's database or check a subject
// for the records service: a case file's area and name mask, the completion of its link ids,
// marks and name; filling a subject from the database, cutting its addresses to the records
// service's limits and checking whether it can be sent with a way of consignment.
//
// They belong to TSpis and TSubjekt; they are kept here as functions of the object until the
// classes declare them, so that the model does not depend on the database layer.
#include "program/records/SpisovkaDokument.h"
#include "program/records/SpisovkaSubjekt.h"
#include "program/records/SpisovkaTypes.h"

#include <QString>

// Sets the area and the name mask from the area's row; ESpisovka when there is none (the case
// file keeps its area and mask then).
void NastavOblastSpisu(TSpis *aSpis, const QString &aSpisOblastID);
// The name mask of an area; empty when the database has none. Raises nothing.
QString VratMaskuPoldeOblastiSpisu(TOblastModulu aOblast);
// Completes the link ids, the marks and the label from the agendas, then builds the name from the
// mask (at most 100 characters).
void DoplnVazebniIDANazevSpisovouZnacku(TSpis *aSpis);

// Fills the subject from the first of the three ids that is set (person, applicant, outside
// person), then formats and cuts it for the records service as asked.
void Napln(TSubjekt *aSubjekt, const QString &PerID, const QString &UnPersonID, const QString &UchazecID,
           TDruhAdresy aDruhAdresy, bool aZformatovatProESPIS, bool aOrezAdresuProESPIS, bool aOrezSubjektProESPIS);
// Empty when the subject can be sent with the way of consignment, else the messages.
QString JeValidniProESPIS(TSubjekt *aSubjekt, TZasilkaZpusob aZasilkaZpusob);
// The address check over every address that is filled.
QString AdresaJeValidniProESPIS(const TSubjekt *aSubjekt);
// Cuts the three addresses in place; the cut flags say what changed.
void OrezAdresuProESPIS(TSubjekt *aSubjekt);
