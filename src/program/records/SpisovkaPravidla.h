#pragma once
// The yes/no questions that filing asks before it acts, the completion of a document's subject
// group from the filing plan, the action log that times the steps of a filing, and the notice to
// the developers when the records service fails.
#include "program/records/SpisovkaDokument.h"

#include <QString>

class TStringList;

bool PatriDokumentDoNejakehoSpisu(int aDokumentDbId);
bool ExistujeDokumentBarcode(const QString &aDokumentBarCode);
bool ExistujeSpisDokumentBarcode(const QString &aDokumentBarCode);
bool DokumentUzNekdyPredanNaVypravnu(int aDokumentId);
void NactiVecnouSkupinuDokumentu(TDokument *aDokument);
bool SestavaVytvoritDokumentBezSpisu(int aTiskovaSestavaID);
bool SestavaPredatVlastnictviSpisu(int aTiskovaSestavaID);

// Appends "[<tick>] <name>" and gives the new line's index.
int StartAkce(TStringList *aLog, const QString &aNazevAkce);
// Turns the line into "[<elapsed> ms] <name>"; bad indexes and lines that are not running steps
// are left alone.
void StopAkce(TStringList *aLog, int aIdx);

// Sends the text in parts of at most 4000 characters; false when a part was refused or nothing
// was sent, else whether the server's answer to the last part was empty.
bool PosliZpravuProgramatorovi(const QString &aText, const QString &aPredmet, const QString &aShrnuti);
