#pragma once
// Internal messages of the information system to one person: a subject and a text, optionally one
// PDF attachment marked as electronically signed with the record of its signature. The message,
// the attachment's record, its content in the file store, their link and the signature record are
// written in one server transaction, committed only when every step succeeded.
#include "platform/Variants.h"

#include <QString>

class TStream;

class TNovaZprava
{
public:
    TNovaZprava();

    // Sends the message; true when the whole transaction was committed. A failure rolls back and
    // shows the error box "Prilohu se nepodarilo ulozit" with the file store's last error.
    bool Poslat();

    QString Predmet;
    QString Text;
    QString Per_id;
    QString UnPerson_id;
    QString Prihlaska_id;
    QString Studium_id;
    // The attachment's content; nullptr = none. Not owned.
    TStream *Priloha = nullptr;
    // The attachment's file-store id; when the caller fills it, the file is taken as stored and
    // only linked.
    QString Soubor_id;
    bool Soubor_id_sign_record_already_exists = false;
    QString Dokument_id;
    QString NazevSouboru;
    QString Poznamka;
    int Priorita = 5;
    bool Osobni = false;
    bool Doporucene = true;
    bool Rozepsana = true;
    bool SouborPodepsan = false;
    QString SouborFsPodpisID;
    Variant GrPodpisID = Null();
    QString PodepisujiciID;
    QString TiskovaSestavaID;
    QString CertName;
    QString HashSouboru;
    int VelikostSouboru = 0;
    QString NazevSouboruFS;
    QString MimeType;
    int Zprava_id = 0;
    int PocetPriloh = 0;
    int VelikostPriloh = 0;

    // The message state and type codes the message row carries.
    int StavZpravy() const;
    int TypZpravy() const;
};

// Removes the draft messages of a records document (the query commits by itself).
void SmazRozepsanouZpravuKDokumentu(int DokumentID);

// Replaces the stored attachment Priloha_id of message Zprava_id with st (its signed version when
// Podepsano, which also marks the message signed and records the signature, whose id goes to
// SouborFsPodpisID). True when the transaction was committed; false at once, without any query or
// box, for no stream or an id of 0 or less.
bool PrepisPrilohu(TStream *st, int Zprava_id, int Priloha_id, const QString &CertName, bool Podepsano,
                   const Variant &GrPodpisID, int &SouborFsPodpisID);
