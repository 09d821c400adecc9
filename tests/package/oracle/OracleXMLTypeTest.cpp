// XML values: the document travels to and from the server through the session's temporary CLOB.
#include "OracleSessionFixture.h"
#include "package/oracle/OracleXMLType.h"

#include <gtest/gtest.h>

namespace {

// Checks XML text first on a free-standing TXMLType and then on the xmltype attribute of an object
// type the test creates itself. Call counts are read and compared only when the client is
// emulated, so the same bodies also run where TOciEmu does not apply.
ZP_SESSION_TEST(OracleXMLType, ValuesTravelThroughTheSessionsClob)
{
    TXMLType Xml(&Session, QStringLiteral("<jméno>Dvořák</jméno>"));
    EXPECT_FALSE(Xml.IsNull());
    EXPECT_EQ(Xml.XML(), QStringLiteral("<jméno>Dvořák</jméno>"));
    EXPECT_EQ(Xml.XMLW(), QStringLiteral("<jméno>Dvořák</jméno>"));
    // A NULL value reads empty without a server call.
    Xml.Clear();
    const int Executes = Client.IsEmulated() ? TOciEmu::CallCount("OCIStmtExecute") : 0;
    EXPECT_TRUE(Xml.XML().isEmpty());
    if (Client.IsEmulated()) {
        EXPECT_EQ(TOciEmu::CallCount("OCIStmtExecute"), Executes);
    }
}

ZP_SESSION_TEST(OracleXMLType, AnXmlTypeAttributeIsReachedThroughItsCompanion)
{
    Client.Exec(QStringLiteral("create or replace type zp_doc as object (id number(9), body xmltype)"));
    TOracleObject Doc(&Session, QStringLiteral("ZP_DOC"));
    TXMLType *Body = Doc.XMLAttr(QStringLiteral("body"));
    // Attribute lookup ignores case and hands out one companion object: "body" and "BODY" give the
    // same pointer through XMLAttr and ObjAttr.
    EXPECT_EQ(Doc.XMLAttr(QStringLiteral("BODY")), Body);
    EXPECT_EQ(Doc.ObjAttr(QStringLiteral("BODY")), Body);
    EXPECT_TRUE(Body->XML().isEmpty());
    Body->SetXML(QStringLiteral("<faktura č=\"7\"/>"));
    EXPECT_EQ(Body->XML(), QStringLiteral("<faktura č=\"7\"/>"));
    EXPECT_FALSE(Doc.AttrIsNull(QStringLiteral("BODY")));
    EXPECT_FALSE(Doc.IsNull());
    // ID is a plain number, so asking for its companion raises an error.
    EXPECT_EQ(Raised([&] { Doc.XMLAttr(QStringLiteral("ID")); }), QStringLiteral("Attribute ID is not an object"));
}

} // namespace
