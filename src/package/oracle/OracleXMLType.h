#pragma once
// An object of type SYS.XMLTYPE whose XML text the server converts to and from a CLOB: the text
// travels through the session's one temporary CLOB ("XMLData") in a PL/SQL block on the object's
// query.
#include "package/oracle/OracleObject.h"

#include <QString>

#include <memory>

class TXMLType : public TOracleObject
{
    ZP_CLASSNAME(TXMLType)
public:
    // A new XML value holding the text.
    TXMLType(TOracleSession *ASession, const QString &AXML);
    // The value of a query's XMLTYPE column (it follows each row's instance).
    static std::unique_ptr<TXMLType> CreateForColumn(TOracleSession *ASession, int AParentMonID, const QString &AName);

    // Empty for a NULL value, without a server call.
    QString XML();
    QString XMLW() { return XML(); }
    void SetXML(const QString &Value);

    // The value of a column: its XML text, Unassigned when NULL.
    Variant WholeValue() override;
    QString AsText() override { return XML(); }

private:
    TXMLType() = default;
    class TLOBLocator *CreateXMLDataCLOB();
    void FreeXMLDataCLOB();
};
