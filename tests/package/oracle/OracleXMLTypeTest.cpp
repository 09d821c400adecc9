// XML values: the document travels to and from the server through the session's temporary CLOB.
#include "OracleSessionFixture.h"
#include "package/oracle/OracleXMLType.h"

#include <gtest/gtest.h>

namespace {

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

} // namespace
