// Stored-code descriptions against the emulated client's describe catalog: arguments and results,
// overloads, PL/SQL tables, modes and defaults, the type texts and the errors.
#include "OracleSessionFixture.h"
#include "package/oracle/OracleDescribe.h"

namespace {

// Builds an argument by position: the two zeros and three null pointers fill the members after
// Mode, so reordering ociemu_argument would shift them unnoticed. Tests that need HasDefault or
// IsTable set it on the returned value.
ociemu_argument Arg(const char *Name, int DataType, int Size = 0, int Precision = 0, int Scale = 0, int Mode = 0)
{
    return ociemu_argument{Name, DataType, Size, Precision, Scale, Mode, 0, 0, nullptr, nullptr, nullptr};
}

class OracleDescribeTest : public ::testing::Test
{
protected:
    // ASSERT_TRUE leaves SetUp at once when the emulated client can't be prepared, so LogOn isn't
    // tried and the test body is skipped. The descriptions need a session that is logged on.
    void SetUp() override
    {
        QString Reason;
        ASSERT_TRUE(Client.Prepare(Reason));
        Client.Session->LogOn();
    }
    TSessionUnderTest Client{TSessionUnderTest::Emulated};
};

TEST_F(OracleDescribeTest, StandaloneSubprograms)
{
    // The last argument is the mode: 2 must come back as pmInOut, just as the 1 given to X of ZP
    // below must come back as pmOut.
    ociemu_argument B = Arg("B", 1, 20, 0, 0, 2);
    B.HasDefault = 1;
    // For a function the first entry, which has no name, is the result. It is reported as RESULT
    // at position 0 and isn't counted, so these three entries give a ParameterCount of 2.
    TOciEmu::DefineCode("SCOTT", nullptr, "ZF", true, {Arg(nullptr, 2, 22, 10, 2), Arg("A", 2, 22, 38, 0), B});
    TOciEmu::DefineCode("SCOTT", nullptr, "ZP", false, {Arg("X", 12, 0, 0, 0, 1)});
    TProcedureDescription F(Client.Session.get(), QStringLiteral("SCOTT"), QStringLiteral("ZF"), QString());
    // Zero means that the subprogram isn't overloaded; its parameters are then found under
    // overload index 0.
    EXPECT_EQ(F.Overloadings(), 0);
    EXPECT_EQ(F.ParameterCount(0), 2);
    ASSERT_NE(F.ReturnType(0), nullptr);
    EXPECT_EQ(F.ReturnType(0)->Name, QStringLiteral("RESULT"));
    EXPECT_EQ(F.ReturnType(0)->Mode, pmOut);
    EXPECT_EQ(F.ReturnType(0)->Position, 0);
    EXPECT_EQ(F.ReturnType(0)->TypeString(), QStringLiteral("NUMBER(10,2)"));
    ASSERT_NE(F.Parameter(0, 1), nullptr);
    EXPECT_EQ(F.Parameter(0, 1)->Name, QStringLiteral("A"));
    // A was defined with precision 38 and scale 0, which is written as plain NUMBER and not as
    // NUMBER(38).
    EXPECT_EQ(F.Parameter(0, 1)->TypeString(), QStringLiteral("NUMBER"));
    EXPECT_EQ(F.Parameter(0, 2)->Mode, pmInOut);
    EXPECT_TRUE(F.Parameter(0, 2)->HasDefault);
    EXPECT_EQ(F.Parameter(0, 2)->TypeString(), QStringLiteral("VARCHAR2(20)"));
    // An empty owner is the session's user.
    TProcedureDescription P(Client.Session.get(), QString(), QStringLiteral("zp"), QString());
    // The lower-case zp finds ZP. A procedure has no result entry, so ReturnType gives null here
    // and must be tested before it is followed.
    EXPECT_EQ(P.ReturnType(0), nullptr);
    EXPECT_EQ(P.ParameterCount(0), 1);
    EXPECT_EQ(P.Parameter(0, 1)->Mode, pmOut);
    EXPECT_EQ(P.Parameter(0, 1)->DataPrec, 0);
}

TEST_F(OracleDescribeTest, PackageSubprogramsAndOverloads)
{
    // Type 1 and size 30 describe the element; IsTable only adds that the argument is a table of
    // such elements.
    ociemu_argument Table = Arg("T", 1, 30);
    Table.IsTable = 1;
    // Defining PUT twice in the same package makes two overloads, numbered in the order of
    // definition.
    TOciEmu::DefineCode("SCOTT", "ZPKG", "PUT", false, {Arg("A", 2, 22, 0, 2)});
    TOciEmu::DefineCode("SCOTT", "ZPKG", "PUT", false, {Arg("A", 1, 10), Table});
    TOciEmu::DefineCode("SCOTT", "ZPKG", "GET", true, {Arg(nullptr, 1, 4000)});
    TProcedureDescription Put(Client.Session.get(), QStringLiteral("SCOTT"), QStringLiteral("ZPKG"), QStringLiteral("put"));
    EXPECT_EQ(Put.Overloadings(), 2);
    // With overloads the index starts at 1, unlike the 0 used for a subprogram that has none.
    EXPECT_EQ(Put.ParameterCount(1), 1);
    EXPECT_EQ(Put.ParameterCount(2), 2);
    // Precision 0 with scale 2 leaves the precision blank but keeps the comma.
    EXPECT_EQ(Put.Parameter(1, 1)->TypeString(), QStringLiteral("NUMBER(,2)"));
    TProcedureParameter *T = Put.Parameter(2, 2);
    ASSERT_NE(T, nullptr);
    EXPECT_TRUE(T->IsTable);
    EXPECT_EQ(T->DataType, 1);
    EXPECT_EQ(T->DataSize, 30);
    EXPECT_EQ(T->TypeString(), QStringLiteral("TABLE OF VARCHAR2(30)"));
    TProcedureDescription Get(Client.Session.get(), QStringLiteral("SCOTT"), QStringLiteral("ZPKG"), QStringLiteral("GET"));
    EXPECT_EQ(Get.Overloadings(), 0);
    EXPECT_EQ(Get.ReturnType(0)->OverloadIndex, 0);
    // The package exists and only the subprogram is missing, so the text comes from the
    // description class and not from the database client.
    EXPECT_EQ(Raised([&] { TProcedureDescription(Client.Session.get(), QStringLiteral("SCOTT"), QStringLiteral("ZPKG"), QStringLiteral("X")); }),
              QStringLiteral("Procedure X within package ZPKG does not exist"));

    TPackageDescription Package(Client.Session.get(), QString(), QStringLiteral("ZPKG"));
    // Overloads share one entry: PUT, PUT and GET count as two subprograms. Their indexes start at
    // 0, which is why a failed search returns -1.
    EXPECT_EQ(Package.SubprogramCount(), 2);
    EXPECT_EQ(Package.Subprogram(0)->SubprogramName, QStringLiteral("PUT"));
    EXPECT_EQ(Package.Subprogram(0)->SubprogramType, stProcedure);
    EXPECT_EQ(Package.Subprogram(1)->SubprogramType, stFunction);
    EXPECT_EQ(Package.FindSubprogram(QStringLiteral("get")), 1);
    EXPECT_EQ(Package.FindSubprogram(QStringLiteral("none")), -1);
}

TEST_F(OracleDescribeTest, MissingCodeRaisesTheClientsError)
{
    try {
        TPackageDescription(Client.Session.get(), QString(), QStringLiteral("NOWHERE"));
        ADD_FAILURE() << "nothing raised";
    } catch (const EOracleError &E) {
        // ORA-04043 is the server's "object does not exist"; its number has to survive in the
        // exception.
        EXPECT_EQ(E.ErrorCode(), 4043);
    }
    EXPECT_ANY_THROW(TProcedureDescription(Client.Session.get(), QStringLiteral("SCOTT"), QStringLiteral("NOWHERE"), QString()));
    // Every describe handle was given back.
    const int Live = TOciEmu::LiveHandles();
    // A procedure with no arguments is described and destroyed within its own braces, so the
    // handle count taken just before must be reached again.
    TOciEmu::DefineCode("SCOTT", nullptr, "ZQ", false, {});
    { TProcedureDescription Q(Client.Session.get(), QStringLiteral("SCOTT"), QStringLiteral("ZQ"), QString()); }
    EXPECT_EQ(TOciEmu::LiveHandles(), Live);
}

TEST(OracleDescribeTypeTextTest, TypeTexts)
{
    struct TCase
    {
        int DataType, Size, Precision, Scale;
        bool Table;
        const char *Schema, *Name, *Sub, *Expected;
    };
    // The type name is built from whichever parts are filled: HR and T_ADDR join with a dot, an
    // empty schema leaves no leading dot, and type 110 puts REF in front. With no name at all,
    // type 108 falls back to OBJECT.
    const TCase Cases[] = {
        {2, 22, 38, 0, false, "", "", "", "NUMBER"},
        {2, 22, 10, 2, false, "", "", "", "NUMBER(10,2)"},
        {2, 22, 0, 2, false, "", "", "", "NUMBER(,2)"},
        {2, 22, 7, 0, false, "", "", "", "NUMBER(7)"},
        {23, 0, 0, 0, false, "", "", "", "RAW"},
        {9, 10, 0, 0, false, "", "", "", "UNKNOWN TYPE 9"},
        {1, 30, 0, 0, true, "", "", "", "TABLE OF VARCHAR2(30)"},
        {108, 0, 0, 0, false, "", "T_ADDR", "", "T_ADDR"},
        {108, 0, 0, 0, false, "HR", "T_ADDR", "", "HR.T_ADDR"},
        {110, 0, 0, 0, false, "HR", "T_ADDR", "", "REF HR.T_ADDR"},
        {108, 0, 0, 0, false, "", "PKG", "T_REC", "PKG.T_REC"},
        {108, 0, 0, 0, false, "", "", "", "OBJECT"},
        {252, 0, 0, 0, false, "", "", "", "BOOLEAN"},
        {188, 0, 0, 0, false, "", "", "", "TIMESTAMP WITH TIME ZONE"},
    };
    for (const TCase &C : Cases) {
        // TypeString works from the fields alone, so no session is needed. A new object for each
        // case keeps values of the previous one from leaking in.
        TProcedureParameter P;
        P.DataType = C.DataType;
        P.DataSize = C.Size;
        P.DataPrec = C.Precision;
        P.DataScale = C.Scale;
        P.IsTable = C.Table;
        P.TypeSchema = QString::fromUtf8(C.Schema);
        P.TypeName = QString::fromUtf8(C.Name);
        P.SubName = QString::fromUtf8(C.Sub);
        EXPECT_EQ(P.TypeString(), QString::fromUtf8(C.Expected));
    }
}

} // namespace
