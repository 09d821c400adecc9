#pragma once
// One request to the records service's stand-in (RecordsStandIn.h), carried out on its database
// inside the caller's transaction: registering, profiles, owners, filing and changes of documents
// and case files, their dispatches and deliveries, and files.
#include <QString>

class TXmlNode;

namespace zs {

class TDatabase;

// The service refuses the operation with a status code and description of its own.
struct TRecordsRefusal
{
    QString Kod, Popis;
};

// A value that the service's schema does not allow (the validator's message).
struct TRecordsSchemaFault
{
    QString Message;
};

class TRecordsStandInWork
{
public:
    // Request: the request element below the SOAP body; Response: the answer's element, which the
    // work fills below its status.
    TRecordsStandInWork(TDatabase &Db, TXmlNode &Request, TXmlNode &Response);
    // Throws TRecordsRefusal, TRecordsSchemaFault, or EDatabase.
    void Run();

private:
    struct TId
    {
        QString Zdroj, Hodnota;
    };
    struct TIssued
    {
        QString CisloJednaci;
        int Rok = 0, Poradi = 0;
        QString VlastniKdo;
    };

    void CheckUser(const QString &Name);
    void Log(const QString &Subject);
    TIssued NextJournalEntry();

    void CreateDocument();
    void CreateSpis();
    void Profile();
    void Events();
    void ChangeSpisOwner(TXmlNode &Event);
    void ChangeDocumentOwner(TXmlNode &Event);
    void InsertIntoSpis(TXmlNode &Event);
    void UpdateDocument(TXmlNode &Event);
    void UpdateDispatch(TXmlNode &Event);
    void UpdateDelivery(TXmlNode &Event);
    void CreateFile(bool NewVersion);
    void AttachFile();
    void DownloadFile();

    // Registers the document of the profile (inside the case file SpisHodnotaID when not empty).
    TIssued StoreNewDocument(TXmlNode &Profile, const QString &SpisHodnotaID, const QString &SpisovaZnacka,
                             TXmlNode *Placement);
    // The stored profile of a document; refuses an unknown one.
    QString DocumentProfile(const TId &Id);
    void SaveDocumentProfile(const TId &Id, const TXmlNode &Profile);
    void RequireSpis(const TId &Id, QString *SpisovaZnacka = nullptr);
    void RequireFile(const TId &Id);
    // Refuses a document that lies in another case file than SpisHodnotaID.
    void RequireFreeDocument(const TId &Id, const QString &SpisHodnotaID);
    void PutIssued(TXmlNode &Into, const QString &Name, const TIssued &Issued);

    TDatabase &FDb;
    TXmlNode &FRequest;
    TXmlNode &FResponse;
    QString FPerformer;
};

} // namespace zs
