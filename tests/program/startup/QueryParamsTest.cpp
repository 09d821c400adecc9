// The query client's parameter format and error texts, without a server: names, marks and types of
// the caller's parameters, the order of the control parameters, the list form, and the text a
// database error shows.
#include "program/startup/ShellMessages.h"
#include "program/startup/uTamso.h"

#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "platform/CodePage.h"
#include "platform/DateUtils.h"

#include <gtest/gtest.h>

namespace {

// One call of TamsoAddCallerParams with a single parameter, and what that parameter must look like
// afterwards.
struct TParamCase
{
    const char *Title;
    // A flat array: name, value and, optionally, an integer field type. A mark such as * or - in
    // front of the name chooses the type and is cut off the name, so *X arrives as X.
    TVarArray Params;
    const char *Name;
    TZpFieldType Type;
    Variant Value; // Null: no value
};

// The type is settled in steps: an integer third element wins over a mark or a reserved name,
// those win over the value, and the value's own type decides last. So *X with "7" is a formatted
// memo by its mark, but with ftInteger after it becomes the integer 7.
TEST(TamsoParams, NamesMarksAndTypes)
{
    const TDateTime Day = EncodeDate(2025, 2, 7);
    const TParamCase Cases[] = {
        {"* is a formatted memo", {Variant("*X"), Variant("a")}, "X", ftFmtMemo, Variant("a")},
        {"* with an integer sends its text", {Variant("*N"), Variant(5)}, "N", ftFmtMemo, Variant("5")},
        {"- is an Oracle clob", {Variant("-C"), Variant("dlouhý")}, "C", ftOraClob, Variant("dlouhý")},
        {"QUERY_WHERE and more is a memo", {Variant("QUERY_WHERE_2"), Variant("A = 1")}, "QUERY_WHERE_2", ftMemo,
         Variant("A = 1")},
        {"QUERY_ORDER is a memo", {Variant("QUERY_ORDER"), Variant(3)}, "QUERY_ORDER", ftMemo, Variant("3")},
        {"QUERY_ORDERX is typed by its value", {Variant("QUERY_ORDERX"), Variant(3)}, "QUERY_ORDERX", ftInteger,
         Variant(3)},
        {"an integer third element overrides a mark", {Variant("*X"), Variant("7"), Variant(int(ftInteger))}, "X",
         ftInteger, Variant(7)},
        {"and a reserved name", {Variant("QUERY_WHERE"), Variant("8"), Variant(int(ftInteger))}, "QUERY_WHERE",
         ftInteger, Variant(8)},
        {"a small integer", {Variant("I"), Variant(short(4))}, "I", ftInteger, Variant(4)},
        {"a 64-bit integer", {Variant("L"), Variant(9LL)}, "L", ftInteger, Variant(9)},
        {"a double", {Variant("F"), Variant(1.5)}, "F", ftFloat, Variant(1.5)},
        {"a date", {Variant("D"), Variant::FromDateTime(Day)}, "D", ftDate, Variant::FromDateTime(Day)},
        // A text value makes the parameter a wide string (sent as ftString or, to a UTF-8 peer, as is).
        {"a Boolean travels as text", {Variant("B"), Variant(true)}, "B", ftWideString, Variant("True")},
        {"Null leaves no value", {Variant("N"), Null()}, "N", ftString, Null()},
    };
    for (const TParamCase &C : Cases) {
        // Puts the case's title into any failure below, since the checks themselves look alike for
        // all cases.
        SCOPED_TRACE(C.Title);
        TZpParams P;
        TamsoAddCallerParams(&P, C.Params);
        // Fatal, because Items(0) is read next. An ASSERT leaves the whole test, so the remaining
        // cases do not run after it.
        ASSERT_EQ(P.Count(), 1);
        TZpParam *Param = P.Items(0);
        EXPECT_EQ(Param->Name(), QString::fromUtf8(C.Name));
        EXPECT_EQ(Param->DataType(), C.Type);
        EXPECT_EQ(Param->ParamType(), ptInput);
        if (C.Value.IsNull()) {
            EXPECT_TRUE(Param->IsNull());
        } else {
            ASSERT_FALSE(Param->IsNull());
            // Values are compared as text, so a 64-bit 9 matches the plain 9 in the table; the
            // type itself is pinned by the DataType check above.
            EXPECT_EQ(Param->AsString(), C.Value.AsString());
        }
    }
}

// The + mark makes a blob. The expected bytes come from ToAnsi, so the Czech letters must go out
// in the ANSI code page and not as UTF-8 or UTF-16.
TEST(TamsoParams, BlobMarkSendsTheTextInTheAnsiCodePage)
{
    TZpParams P;
    TamsoAddCallerParams(&P, {Variant("+SOUBOR"), Variant(QStringLiteral("Příliš žluťoučký"))});
    ASSERT_EQ(P.Count(), 1);
    EXPECT_EQ(P.Items(0)->Name(), QStringLiteral("SOUBOR"));
    EXPECT_EQ(P.Items(0)->DataType(), ftBlob);
    EXPECT_EQ(P.Items(0)->AsBytes(), ToAnsi(QStringLiteral("Příliš žluťoučký")));
}

TEST(TamsoParams, ATextThirdElementIsTheNextName)
{
    TZpParams P;
    // Seven elements make three parameters. After A and 1 comes the text B, which therefore starts
    // a new name; after C and 2.5 comes an integer, which is taken as the type of C. C asks for
    // ftString but ends as ftWideString, since its value is set as text.
    TamsoAddCallerParams(&P, {Variant("A"), Variant(1), Variant("B"), Variant("x"), Variant("C"), Variant(2.5),
                              Variant(int(ftString))});
    ASSERT_EQ(P.Count(), 3);
    EXPECT_EQ(P.Items(0)->Name(), QStringLiteral("A"));
    EXPECT_EQ(P.Items(1)->Name(), QStringLiteral("B"));
    EXPECT_EQ(P.Items(1)->DataType(), ftWideString);
    EXPECT_EQ(P.Items(2)->Name(), QStringLiteral("C"));
    EXPECT_EQ(P.Items(2)->DataType(), ftWideString);
}

// The whole array is checked before the first parameter is added, so a caller's list is not left
// half filled. In the second array A and 1 form a good pair, yet the count must still be 0 because
// B has no value.
TEST(TamsoParams, AnArrayEndingWithANameIsRefusedBeforeAnythingIsAdded)
{
    const TVarArray Bad[] = {
        {Variant("A")},
        {Variant("A"), Variant(1), Variant("B")},
        {Variant("A"), Variant(1), Variant(int(ftInteger)), Variant("B")},
        {Variant("A"), Variant(1), Variant(999)}, // no such type
    };
    for (const TVarArray &Params : Bad) {
        TZpParams P;
        // The same verdict is expected from the bare check, the direct form and the list form, so
        // the three have to follow one grammar.
        EXPECT_FALSE(TamsoParamsValid(Params));
        EXPECT_THROW(TamsoAddCallerParams(&P, Params), ETamsoParams);
        EXPECT_EQ(P.Count(), 0);
        TTamsoParamList List;
        EXPECT_THROW(NaplnParamList(List, Params), ETamsoParams);
        EXPECT_TRUE(List.empty());
    }
    // No parameters at all is valid; a query without any passes an empty array.
    EXPECT_TRUE(TamsoParamsValid({}));
}

// The names in the order of the parameters, so that one comparison covers order, number and
// absence of extras.
QStringList Names(TZpParams *P)
{
    QStringList R;
    for (int I = 0; I < P->Count(); ++I)
        R << P->Items(I)->Name();
    return R;
}

TEST(TamsoParams, ControlParametersComeFirstInTheirOrder)
{
    TRudeIOExecServerMethod M;
    // Action 16 with the flags false, true, true brings both QUERY_NOCOMMIT and QUERY_LASTID; the
    // second call below, action 32 with true, false, true, brings neither. The caller's TEXT
    // follows after the control parameters.
    TamsoAddParamsNewE(&M, {Variant("TEXT"), Variant("x")}, QStringLiteral("Q"), 16, false, true, true);
    EXPECT_EQ(Names(M.Params()), (QStringList{"QUERY_NAME", "QUERY_ACTION", "QUERY_RESULT", "QUERY_RIGHTS",
                                              "QUERY_ERROR", "QUERY_NOCOMMIT", "QUERY_LASTID", "QUERY_AFFECTED_ROWS",
                                              "TEXT"}));
    EXPECT_EQ(M.Params()->ParamByName(QStringLiteral("QUERY_ACTION"))->DataType(), ftSmallint);
    EXPECT_EQ(M.Params()->ParamByName(QStringLiteral("QUERY_ACTION"))->AsInteger(), 16);
    EXPECT_EQ(M.Params()->ParamByName(QStringLiteral("QUERY_NOCOMMIT"))->AsInteger(), 0);
    // -1 is the starting value that goes out while there is no last id yet.
    EXPECT_EQ(M.Params()->ParamByName(QStringLiteral("QUERY_LASTID"))->AsInteger(), -1);
    // Input and output, so the result can come back in the same parameter that was sent.
    EXPECT_EQ(M.Params()->ParamByName(QStringLiteral("QUERY_RESULT"))->ParamType(), ptInputOutput);

    // The same method object is used again on purpose: the call replaces the earlier parameters,
    // otherwise TEXT and the eight control names would still be in the list.
    TamsoAddParamsNewE(&M, {}, QStringLiteral("Q"), 32, true, false, true);
    EXPECT_EQ(Names(M.Params()), (QStringList{"QUERY_NAME", "QUERY_ACTION", "QUERY_RESULT", "QUERY_RIGHTS",
                                              "QUERY_ERROR", "QUERY_AFFECTED_ROWS"}));
}

// Unlike the direct form, which turns the 5 of *N into the text "5", the list form sets the type
// to ftFmtMemo and leaves the value an integer, both in the list and in the method's parameters.
TEST(TamsoParams, TheListFormKeepsTheValueUnchanged)
{
    auto List = std::make_unique<TTamsoParamList>();
    NaplnParamList(*List, {Variant("*N"), Variant(5), Variant("+B"), Variant("ab")});
    ASSERT_EQ(List->size(), 2u);
    EXPECT_EQ((*List)[0]->DataType, ftFmtMemo);
    EXPECT_EQ((*List)[0]->Value.VarType(), varInteger);

    TRudeIOExecServerMethod M;
    // The control parameters must be added before the list, as the expected order shows. This
    // older form has four of them and no QUERY_ERROR.
    TamsoBasicExecParametersOld(&M, QStringLiteral("Q"), 32, false);
    TamsoAddParamsExecOld(&M, List.get());
    EXPECT_EQ(Names(M.Params()),
              (QStringList{"QUERY_NAME", "QUERY_ACTION", "QUERY_RESULT", "QUERY_RIGHTS", "N", "B"}));
    EXPECT_EQ(M.Params()->ParamByName(QStringLiteral("N"))->DataType(), ftFmtMemo);
    EXPECT_EQ(M.Params()->ParamByName(QStringLiteral("N"))->Value().VarType(), varInteger);
    EXPECT_EQ(M.Params()->ParamByName(QStringLiteral("B"))->AsBytes(), QByteArray("ab"));
    // Takes the caller's own pointer and empties it, so List is null afterwards and cannot be used
    // by mistake.
    TamsoParamListFree(List);
    EXPECT_FALSE(List);
}

TEST(TamsoParams, ActionNames)
{
    EXPECT_EQ(QueryAction2String(qaModify_TS), QStringLiteral("Modify_TS"));
    // 17 is no known action and gives an empty name instead of an error.
    EXPECT_EQ(QueryAction2String(TQueryAction(17)), QString());
    EXPECT_EQ(QueryAction2Int(qaViewDetail), 80);
}

// ---------------------------------------------------------------------------------------------

QString Support()
{
    // Taken from the program's own message, so a new wording there does not break the expected
    // texts below.
    return ctxtPokudProblemPretrvavaNew();
}

// Whether an error is the user's own is decided by its first ORA-20 entry, which needs three more
// digits, a colon and a blank. A user error is shown cleaned, after UserText if there is one; any
// other gets the general frame with the whole text.
TEST(TamsoErrorText, DatabaseErrors)
{
    struct TCase
    {
        const char *Title;
        QString Error;
        QString UserText;
        bool UserError;
        QString Shown;
    };
    // The frame carries the error code and the query name passed in the loop below, 20019 and Q -
    // View, so these must change together.
    const QString Frame = QStringLiteral("Neočekávaná chyba databáze.<br><br>") + Support() +
                          QStringLiteral("<br><br>Chyba č. 20019 v SQL příkazu [Q - View]!<br>Popis chyby: ");
    // The cut is by length, not by searching: "ORA-20001: " has 11 characters. With "xx " in
    // front, the 11 characters are "xx ORA-2000", which leaves "6: zpráva". In the markup cases &
    // and < are escaped, while > and quotes stay as they are.
    const TCase Cases[] = {
        {"a user error first, other ORA lines dropped",
         QStringLiteral("ORA-20001: Záznam nelze smazat\nORA-06512: na řádku 5\nORA-06512: na řádku 9"),
         QStringLiteral("Mazání"), true, QStringLiteral("Mazání<br><br>Záznam nelze smazat")},
        {"plain lines after a dropped ORA line go with it; those before stay",
         QStringLiteral("úvod\r\nORA-20002: první\r\nORA-06512: at \"X\"\r\npokračování\r\nORA-20003: druhá"),
         QString(), true, QStringLiteral("úvod\r\nprvní\r\ndruhá")},
        {"<ERROR> only at the start", QStringLiteral("ORA-20004: <ERROR> ven\nORA-20005: a <ERROR> zůstane"),
         QString(), true, QStringLiteral("ven\r\na &lt;ERROR> zůstane")},
        {"exactly eleven characters cut", QStringLiteral("xx ORA-20006: zpráva"), QString(), true,
         QStringLiteral("6: zpráva")},
        {"ORA-20 without three digits is no user error, even with a later one",
         QStringLiteral("ORA-20x1: špatně\nORA-20007: později"), QString(), false,
         Frame + QStringLiteral("ORA-20x1: špatně\nORA-20007: později")},
        {"no blank after the colon", QStringLiteral("ORA-20008:bez mezery"), QString(), false,
         Frame + QStringLiteral("ORA-20008:bez mezery")},
        {"the server's text cannot add markup",
         QStringLiteral("ORA-20009: <a href=\"http://x\">klik</a> & spol."), QString(), true,
         QStringLiteral("&lt;a href=\"http://x\">klik&lt;/a> &amp; spol.")},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Title);
        // Starts with the opposite of the expected value, so the check fails if the function does
        // not set it.
        bool UserError = !C.UserError;
        EXPECT_EQ(GetParsedOraError(QStringLiteral("Q - View"), 20019, C.Error, C.UserText, UserError), C.Shown);
        EXPECT_EQ(UserError, C.UserError);
    }
}

// Without a carrier the code chooses the frame: -999 is the wholly unexpected application error, 2
// is missing rights, and 7 falls back to the application frame. The caller's text comes first when
// given, and the rights text leaves out the error "?".
TEST(TamsoErrorText, FramesByCode)
{
    // Begins as true so that the check after the first call shows it was reset.
    bool UserError = true;
    EXPECT_EQ(GetQueryActionErrorText(QStringLiteral("Q - Create"), -999, nullptr, nullptr,
                                      QStringLiteral("spojení <přerušeno>"), QString(), UserError),
              QStringLiteral("Zcela neočekávaná chyba aplikace.<br><br>") + Support() +
                  QStringLiteral("<br><br>Závažná chyba v SQL příkazu [Q - Create]!<br>Popis chyby: spojení "
                                 "&lt;přerušeno>"));
    EXPECT_FALSE(UserError);
    EXPECT_EQ(GetQueryActionErrorText(QStringLiteral("Q - View"), 2, nullptr, nullptr, QStringLiteral("?"),
                                      QStringLiteral("Můj text"), UserError),
              QStringLiteral("Můj text<br><br>") + Support() + QStringLiteral("<br><br>Nemáte dostatečná oprávnění!"));
    // Another code without a carrier is the application frame.
    EXPECT_TRUE(GetQueryActionErrorText(QStringLiteral("Q - View"), 7, nullptr, nullptr, QStringLiteral("?"),
                                        QString(), UserError)
                    .contains(QStringLiteral("Závažná chyba v SQL příkazu [Q - View]!")));
}

TEST(TamsoErrorText, MissingCarriers)
{
    // Emptied first, so the text found below can come just from the call that follows.
    TamsoLastQueryError.clear();
    // The cast picks the overload, which a bare nullptr would not settle. A null carrier gives
    // -999 and leaves its reason in TamsoLastQueryError, while GetQueryError returns the reason
    // directly.
    EXPECT_EQ(GetQueryResult(static_cast<TRudeIOServerMethodDataSet *>(nullptr)), -999);
    EXPECT_EQ(TamsoLastQueryError, QStringLiteral("(smResultSet = NIL) or not (Assigned(smResultSet))"));
    EXPECT_EQ(GetQueryError(static_cast<TRudeIOExecServerMethod *>(nullptr)),
              QStringLiteral("(smExec = NIL) or not (Assigned(smExec))"));
    // A method object with no parameters counts as having no answer: -999 again, the same as for a
    // null carrier.
    TRudeIOExecServerMethod M;
    EXPECT_EQ(GetQueryResult(&M), -999); // no QUERY_RESULT
    EXPECT_EQ(GetAffectedRowsValue(&M), -999);
    EXPECT_EQ(GetLastIDValue(nullptr), -999);
    uTamsoFinalization();
}

} // namespace
