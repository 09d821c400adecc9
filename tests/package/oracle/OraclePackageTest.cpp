// Stored package calls against subprograms of the emulated client: the generated blocks, the
// argument list's rules and errors, out arguments read back, redeclaring only on a change, package
// variables, and names that are refused before anything is sent.
#include "OracleSessionFixture.h"
#include "package/oracle/OraclePackage.h"

#include "platform/DateUtils.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// What the last call of a subprogram got, and what it answers.
struct TRecorder
{
    // Copies of the text, so a test can look at them after the call without depending on the
    // caller's buffers.
    std::vector<std::string> Names, Values;
    std::string Result = "42";
    std::vector<std::pair<int, std::string>> Outs; // argument index → value written back
    int Calls = 0;

    // Static, so it fits a plain callback; Context carries the recorder that was handed over at
    // registration.
    static int Run(void *Context, int Count, const char *const *Names, char *const *Values, int ValueSize, char *Result,
                   int ResultSize)
    {
        auto *Self = static_cast<TRecorder *>(Context);
        ++Self->Calls;
        Self->Names.assign(Names, Names + Count);
        // The inputs must be copied before the loop below, which writes the answers into the same
        // buffers. In the other order Values would show what was written back instead of what was
        // sent.
        Self->Values.assign(Values, Values + Count);
        // An index beyond the arguments of this call is skipped, and snprintf cuts the text to the
        // buffer size.
        for (const auto &[Index, Text] : Self->Outs)
            if (Index < Count)
                std::snprintf(Values[Index], std::size_t(ValueSize), "%s", Text.c_str());
        std::snprintf(Result, std::size_t(ResultSize), "%s", Self->Result.c_str());
        return 0;
    }
};

// Gives each test a logged-on session of the emulated client with a package attached. A call runs
// through the package's query, whose BeforeQuery stores the generated block in Sent; the emulator
// then runs the recorder, which notes the inputs and supplies the answers. Tests can so check the
// text, the bound values and the results of one call separately.
class OraclePackageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString Reason;
        // A fatal failure here leaves SetUp before Client.Session is used, and the test body is
        // then not run.
        ASSERT_TRUE(Client.Prepare(Reason));
        Client.Session->LogOn();
        Package.SetSession(Client.Session.get());
        // The block as generated, before the query's own rewrite for sending.
        Package.Query()->BeforeQuery = [this](TObject *) {
            // Cleared for each query, so Sent holds the last block only. A generated block has
            // three lines, and index 1 is the statement between begin and end.
            Sent.clear();
            for (int I = 0; I < Package.Query()->SQL()->Count(); ++I)
                Sent << Package.Query()->SQL()->Strings(I);
        };
        // The full call target is the key, so a package, schema or link in front of or behind the
        // name needs an entry of its own. They share one recorder.
        for (const char *Name : {"P.F", "P.PROC", "F", "SCOTT.P.F", "F@LINK"})
            TOciEmu::DefineSubprogram(Name, &TRecorder::Run, &Recorder);
    }
    void TearDown() override
    {
        // The emulator was given a pointer to Recorder, which dies with the fixture, so the
        // entries must be taken back before that.
        for (const char *Name : {"P.F", "P.PROC", "F", "SCOTT.P.F", "F@LINK"})
            TOciEmu::DefineSubprogram(Name, nullptr, nullptr);
    }

    // Declared before Package: members are destroyed in reverse order, so the package goes while
    // its session still exists.
    TSessionUnderTest Client{TSessionUnderTest::Emulated};
    TRecorder Recorder;
    TOraclePackage Package;
    QStringList Sent;
};

TEST_F(OraclePackageTest, GeneratedBlocksAndTheirResults)
{
    Package.SetPackageName(QStringLiteral("P"));
    Package.SetParameterMode(pmNamed);
    // Named mode reads the list as name and value pairs. A with 1 becomes the bind variable :A,
    // while the null for B is written into the text as the literal Null. The function result comes
    // back through :vud__value.
    EXPECT_EQ(Package.CallStringFunction(QStringLiteral("F"), {QStringLiteral("A"), 1, QStringLiteral("B"), Null()}).AsString(),
              QStringLiteral("42"));
    EXPECT_EQ(Sent, QStringList({QStringLiteral("begin"), QStringLiteral("  :vud__value := P.F(A => :A, B => Null);"),
                                 QStringLiteral("end;")}));
    EXPECT_EQ(Recorder.Names, (std::vector<std::string>{"A", "B"}));
    // The recorder sees the null as an empty string.
    EXPECT_EQ(Recorder.Values, (std::vector<std::string>{"1", ""}));
    // The lookup ignores case: "a" finds the argument passed as "A".
    EXPECT_EQ(Package.GetParameter(QStringLiteral("a")).AsInteger(), 1);
    EXPECT_EQ(Raised([&] { Package.GetParameter(QStringLiteral("C")); }), QStringLiteral("Parameter C does not exist"));

    // Positional: p1, p2; no parentheses without arguments, and with an empty argument array.
    Package.SetParameterMode(pmPositional);
    struct TCase
    {
        std::vector<Variant> Arguments;
        const char *Line;
    };
    // A single array argument is unpacked, so 7 and "x" become p1 and p2 as if they had been
    // passed one by one. A null is again written as a literal instead of being bound.
    const TCase Cases[] = {
        {{parNone}, "  P.PROC;"},
        {{}, "  P.PROC;"},
        {{VarArrayOf({7, QStringLiteral("x")})}, "  P.PROC(:p1, :p2);"},
        {{3.5, Null()}, "  P.PROC(:p1, Null);"},
    };
    for (const TCase &C : Cases) {
        Package.CallProcedure(QStringLiteral("PROC"), C.Arguments);
        // value(1) gives an empty string when the line is missing, so a block that was not
        // generated fails the comparison instead of indexing out of range.
        EXPECT_EQ(Sent.value(1), QString::fromUtf8(C.Line));
    }
    // The last case ran with 3.5 as its first argument, and this is the type p1 was declared with
    // for it.
    EXPECT_EQ(Package.Query()->VariableType(Package.Query()->VariableIndex(QStringLiteral("p1"))), 4);
    EXPECT_EQ(Raised([&] { Package.GetParameter(QStringLiteral("p1")); }),
              QStringLiteral("Parameters can only be retrieved by name if\r\nnamed parameter mode is used."));
    // Positions count from 0, so 2 is one past the two arguments of the last call.
    EXPECT_EQ(Raised([&] { Package.GetParameter(2); }), QStringLiteral("Parameter 2 does not exist"));

    // Without a package name: the bare subprogram.
    Package.SetPackageName(QString());
    EXPECT_EQ(Package.CallIntegerFunction(QStringLiteral("F"), {5}).AsInteger(), 42);
    EXPECT_EQ(Sent.value(1), QStringLiteral("  :vud__value := F(:p1);"));
}

TEST_F(OraclePackageTest, ArgumentListErrorsRaiseBeforeAnythingIsSent)
{
    Package.SetPackageName(QStringLiteral("P"));
    struct TCase
    {
        TParameterModeOption Mode;
        std::vector<Variant> Arguments;
        const char *Error;
    };
    // In order: a name left without its value, a number where a name belongs, a name that is no
    // identifier, and two value types that cannot be passed in. The 7LL is explicit because a
    // plain int, as used in other tests, is accepted.
    const TCase Cases[] = {
        {pmNamed, {QStringLiteral("A"), 1, QStringLiteral("B")}, "Even number of parameters required when ParameterMode = pmNamed"},
        {pmNamed, {1, 2}, "Parameter names must be strings"},
        {pmNamed, {QStringLiteral("A); drop table x; --"), 1}, "Invalid identifier: A); drop table x; --"},
        {pmPositional, {true}, "Type of parameter p1 not supported"},
        {pmPositional, {Variant(7LL)}, "Int64 parameters can only be used for output parameter types"},
    };
    for (const TCase &C : Cases) {
        Package.SetParameterMode(C.Mode);
        // Starts the counts afresh, so the check below covers this case alone.
        TOciEmu::Reset();
        TOciEmu::Trace(true);
        EXPECT_EQ(Raised([&] { Package.CallProcedure(QStringLiteral("PROC"), C.Arguments); }), QString::fromUtf8(C.Error));
        TOciEmu::Trace(false);
        EXPECT_EQ(TOciEmu::CallCount("OCIStmtExecute"), 0) << C.Error;
    }
    // The recorder lives for the whole test, so zero here covers all the cases together.
    EXPECT_EQ(Recorder.Calls, 0);
}

TEST_F(OraclePackageTest, NamesThatAreNoPLSQLNamesAreRefused)
{
    struct TCase
    {
        const char *Package, *Name;
        bool Valid;
    };
    // The valid rows match targets registered in SetUp, so these calls run through. The others
    // fail on text after the name, a quote inside a quoted name, a leading digit, or nothing after
    // the dot or the @.
    const TCase Cases[] = {
        {"P", "F", true},          {"SCOTT.P", "F", true},   {"", "F@LINK", true},
        {"P; drop", "F", false},   {"P", "F(1); x", false},  {"\"P\"\"x\"", "F", false},
        {"", "1F", false},         {"P.", "F", false},       {"P", "F@", false},
    };
    for (const TCase &C : Cases) {
        Package.SetPackageName(QString::fromUtf8(C.Package));
        TOciEmu::Reset();
        TOciEmu::Trace(true);
        const QString Error = Raised([&] { Package.CallIntegerFunction(QString::fromUtf8(C.Name), {parNone}); });
        TOciEmu::Trace(false);
        if (C.Valid) {
            EXPECT_EQ(Error, QStringLiteral("(nothing raised)")) << C.Package << " " << C.Name;
        } else {
            // The error names the part that is refused. A package name that is valid or empty
            // leaves the subprogram name to blame: "P; drop" with "F" reports "P; drop", and an
            // empty package with "1F" reports "1F".
            const QString Bad = IsPLSQLName(QString::fromUtf8(C.Package)) || !*C.Package ? QString::fromUtf8(C.Name)
                                                                                         : QString::fromUtf8(C.Package);
            EXPECT_EQ(Error, QStringLiteral("Invalid identifier: ") + Bad);
            // Both prepare calls are added up, so the check holds whichever of them the client
            // uses. It is stricter than counting executions: the statement must not even be
            // prepared.
            EXPECT_EQ(TOciEmu::CallCount("OCIStmtPrepare2") + TOciEmu::CallCount("OCIStmtPrepare"), 0) << C.Name;
        }
    }
}

TEST_F(OraclePackageTest, OutArgumentsReadBack)
{
    Package.SetPackageName(QStringLiteral("P"));
    // Keyed by argument position from 0, in the order of the types in the call below.
    Recorder.Outs = {{0, "2024-03-05 10:20:30"}, {1, "abc"}, {2, "12"}};
    // These constants give a type but no value, which is why the recorder gets three empty strings
    // on the way in.
    Package.CallProcedure(QStringLiteral("PROC"), {parDate, parString, parInteger});
    EXPECT_EQ(Recorder.Values, (std::vector<std::string>{"", "", ""}));
    // The emulator hands the date over as text, and it must come back as a date-time value
    // including the time of day.
    EXPECT_DOUBLE_EQ(VarToDateTime(Package.GetParameter(0)), EncodeDateTime(2024, 3, 5, 10, 20, 30, 0));
    EXPECT_EQ(Package.GetParameter(1).AsString(), QStringLiteral("abc"));
    EXPECT_EQ(Package.GetParameter(2).AsInteger(), 12);
}

TEST_F(OraclePackageTest, VariablesAreDeclaredAgainOnlyWhenATypeOrNameChanges)
{
    Package.SetPackageName(QStringLiteral("P"));
    struct TCase
    {
        std::vector<Variant> Arguments;
        // Selects the call in the loop: 5 the string function, 3 the integer function.
        int Return;
        bool ReDeclared;
    };
    // Each row is compared with the one before it, so the order matters. "b" after "a" keeps the
    // declarations, 1 after "b" changes the argument type, and going from 5 to 3 changes the
    // result type alone.
    const TCase Cases[] = {
        {{QStringLiteral("a")}, 5, true},  // first call
        {{QStringLiteral("b")}, 5, false}, // same kinds
        {{1}, 5, true},                    // string → integer
        {{2}, 3, true},                    // another result type
        {{3}, 3, false},
    };
    for (const TCase &C : Cases) {
        if (C.Return == 5)
            Package.CallStringFunction(QStringLiteral("F"), C.Arguments);
        else
            Package.CallIntegerFunction(QStringLiteral("F"), C.Arguments);
        EXPECT_EQ(Package.ReDeclareVariables(), C.ReDeclared);
    }
    // A refused list changes nothing: the next call compares with what was sent.
    EXPECT_ANY_THROW(Package.CallStringFunction(QStringLiteral("F"), {true}));
    // Matches the last accepted call, an integer function with one integer. Had the refused string
    // call been remembered, the result type would differ and this would declare again.
    Package.CallIntegerFunction(QStringLiteral("F"), {4});
    EXPECT_FALSE(Package.ReDeclareVariables());
}

TEST_F(OraclePackageTest, PackageVariables)
{
    Package.SetPackageName(QStringLiteral("P"));
    TOciEmu::DefineVariable("P.V", "10");
    EXPECT_EQ(Package.GetIntegerVariable(QStringLiteral("V")).AsInteger(), 10);
    EXPECT_EQ(Sent.value(1), QStringLiteral("  :vud__value := P.V;"));
    // Writing binds the text through the value variable, which is left declared as type 5.
    Package.SetVariable(QStringLiteral("V"), QStringLiteral("abc"));
    EXPECT_EQ(TOciEmu::Variable("P.V"), QStringLiteral("abc"));
    EXPECT_EQ(Package.LastObjectType(), 5);
    // The declared value variable serves the following read of the same type.
    EXPECT_EQ(Package.GetStringVariable(QStringLiteral("V")).AsString(), QStringLiteral("abc"));
    EXPECT_FALSE(Package.ReDeclareVariables());

    // A null is written as a literal and needs no bind variable, so the one declared before is
    // dropped and the remembered type falls back to 0.
    Package.SetVariable(QStringLiteral("V"), Null());
    EXPECT_EQ(Sent.value(1), QStringLiteral("  P.V := Null;"));
    EXPECT_EQ(Package.Query()->VariableCount(), 0);
    EXPECT_EQ(Package.LastObjectType(), 0);
    EXPECT_EQ(TOciEmu::Variable("P.V"), QStringLiteral("(null)"));
    // Boolean and Int64 are refused here as they are in argument lists, but the message speaks of
    // a value, since there is no parameter to name.
    EXPECT_EQ(Raised([&] { Package.SetVariable(QStringLiteral("V"), true); }), QStringLiteral("Type of value not supported"));
    EXPECT_EQ(Raised([&] { Package.SetVariable(QStringLiteral("V"), Variant(3LL)); }), QStringLiteral("Type of value not supported"));
}

TEST_F(OraclePackageTest, TheSessionListsThePackageUntilItGoes)
{
    // SetUp has already attached the fixture's package.
    EXPECT_EQ(Client.Session->Packages.Count(), 1);
    {
        TOracleCustomPackage Custom;
        Custom.SetSession(Client.Session.get());
        EXPECT_EQ(Client.Session->CustomPackages.Count(), 1);
        Custom.SetSession(nullptr);
        EXPECT_EQ(Client.Session->CustomPackages.Count(), 0);
        // Attached again so that the end of the block tests the other way out: the destructor must
        // take the package off the list, or the session would keep a pointer to a destroyed
        // object.
        Custom.SetSession(Client.Session.get());
    }
    EXPECT_EQ(Client.Session->CustomPackages.Count(), 0);
    Package.SetSession(nullptr);
    EXPECT_EQ(Client.Session->Packages.Count(), 0);
}

// The wrapper services of the custom package, seen from a wrapper.
class TTestWrapper : public TOracleCustomPackage
{
public:
    using TOracleCustomPackage::BoolToInt;
    using TOracleCustomPackage::ConvertVariant;
    using TOracleCustomPackage::IntToBool;
};

TEST(OracleCustomPackageTest, ConversionsForWrappers)
{
    TTestWrapper Wrapper;
    // Null stays empty and does not turn into 0, so a wrapper can still tell it from false.
    EXPECT_TRUE(Wrapper.BoolToInt(Null()).IsEmpty());
    EXPECT_EQ(Wrapper.BoolToInt(true).AsInteger(), 1);
    EXPECT_EQ(Wrapper.BoolToInt(false).AsInteger(), 0);
    // 5 shows that a nonzero value other than 1 counts as true.
    EXPECT_TRUE(Wrapper.IntToBool(5).AsBoolean());
    EXPECT_FALSE(Wrapper.IntToBool(0).AsBoolean());
    EXPECT_TRUE(TTestWrapper::ConvertVariant(Null()).IsEmpty());
    // A byte value becomes a string variant with the same bytes. An integer passes through with
    // its value unchanged.
    EXPECT_EQ(VarType(TTestWrapper::ConvertVariant(Variant::FromBytes("ab"))), varString);
    EXPECT_EQ(TTestWrapper::ConvertVariant(Variant::FromBytes("ab")).AnsiStringRef(), QByteArray("ab"));
    EXPECT_EQ(TTestWrapper::ConvertVariant(3).AsInteger(), 3);
    // A wrapper that supplies no specification gives an empty list, not nil, so Count can be
    // called on it.
    EXPECT_EQ(Wrapper.PackageSpecification()->Count(), 0);
}

} // namespace
