/*
 * Moves XML text between a string and a server-side object by way of a bound CLOB. Writing fills
 * the CLOB and lets a PL/SQL block build the object from it; reading has a block put the object's
 * text into the CLOB, which is then fetched. The two directions use the same CLOB, so each holds
 * the session from before the CLOB is touched until its work on it is done.
 */
#include "package/oracle/OracleXMLType.h"

#include "package/oracle/OracleLOB.h"
#include "package/oracle/OracleQuery.h"
#include "package/oracle/OracleSQLText.h"
#include "package/oracle/OracleSession.h"
#include "platform/StringList.h"

TXMLType::TXMLType(TOracleSession *ASession, const QString &AXML) : TOracleObject(ASession, QStringLiteral("SYS.XMLTYPE"))
{
    SetXML(AXML);
}

std::unique_ptr<TXMLType> TXMLType::CreateForColumn(TOracleSession *ASession, int AParentMonID, const QString &AName)
{
    CheckNet8(ASession, QStringLiteral("A TOracleObject instance"));
    std::unique_ptr<TXMLType> X(new TXMLType());
    X->Bind(ASession, AParentMonID, AName);
    X->InstanceOwner = false;
    return X;
}

// Returns with the session still acquired, so a successful call needs one FreeXMLDataCLOB. On an
// exception it has released the session itself.
TLOBLocator *TXMLType::CreateXMLDataCLOB()
{
    FSession->Acquire(false);
    try {
        // Made on first use and then kept by the session, so it may still hold the text of an
        // earlier call.
        if (!FSession->XMLCLOB()) {
            auto Clob = TLOBLocator::CreateTemporary(FSession, 112, true);
            Clob->SetParentMonID(MonID());
            Clob->SetName(QStringLiteral("XMLData"));
            FSession->SetXMLCLOB(std::move(Clob));
        }
        return static_cast<TLOBLocator *>(FSession->XMLCLOB());
    } catch (...) {
        FSession->Release(false);
        throw;
    }
}

// Ends the hold on the session only; the CLOB stays with the session for the next use.
void TXMLType::FreeXMLDataCLOB()
{
    FSession->Release(false);
}

void TXMLType::SetXML(const QString &Value)
{
    // Stands before the try: a failure in here has already released the session, and the handler
    // below would release it a second time.
    TLOBLocator *Clob = CreateXMLDataCLOB();
    try {
        TOracleQuery *Q = CreateQuery();
        Clob->SetAsString(Value);
        Q->DeclareVariable(QStringLiteral("vud_object"), 108);
        Q->SetComplexVariable(QStringLiteral("vud_object"), this);
        Q->DeclareVariable(QStringLiteral("xmldata"), 112);
        Q->SetComplexVariable(QStringLiteral("xmldata"), Clob);
        Q->SQL()->SetText(QStringLiteral("begin\n  :vud_object := sys.xmltype.createxml(:xmldata);\nend;"));
        Q->Execute();
        // An attribute's document makes its object hold a value, as any attribute written does.
        if (Owner)
            Owner->AttrModified(OwnerAttrName);
    } catch (...) {
        FreeXMLDataCLOB();
        throw;
    }
    FreeXMLDataCLOB();
}

QString TXMLType::XML()
{
    if (IsNull())
        return QString();
    TLOBLocator *Clob = CreateXMLDataCLOB();
    QString Result;
    try {
        TOracleQuery *Q = CreateQuery();
        Q->DeclareVariable(QStringLiteral("vud_object"), 108);
        Q->SetComplexVariable(QStringLiteral("vud_object"), this);
        Q->DeclareVariable(QStringLiteral("xmldata"), 112);
        Q->SetComplexVariable(QStringLiteral("xmldata"), Clob);
        // The trim must come before the append, which adds at the end: 4 new characters after 10
        // old ones would otherwise read back as 14.
        Q->SQL()->SetText(QStringLiteral("declare\n  vud_object sys.xmltype;\n  xmldata clob;\nbegin\n"
                                         "  vud_object := :vud_object;\n  xmldata := vud_object.getclobval();\n"
                                         "  sys.dbms_lob.trim(:xmldata, 0);\n  sys.dbms_lob.append(:xmldata, xmldata);\nend;"));
        Q->Execute();
        Q->Close();
        // Read while the session is still held, before another use can overwrite the shared CLOB.
        Result = Clob->AsString();
    } catch (...) {
        FreeXMLDataCLOB();
        throw;
    }
    FreeXMLDataCLOB();
    return Result;
}

Variant TXMLType::WholeValue()
{
    if (IsNull())
        return Variant();
    return Variant(XML());
}
