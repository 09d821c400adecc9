/*
 * Runs named server queries for the client and turns their outcome into values, rows or message
 * boxes. A call fills control parameters and then the caller's own into a TdmZpFrame's smExec or
 * smResultSet, sends them, and reads the result code back from the same parameters. A nonzero code
 * or an exception is first checked for a lost connection and then worded as an error text. The
 * field readers, single-value queries and combo filling build on an opened result set and fall
 * back to defaults when it has no usable row.
 */
#include "program/startup/uTamso.h"

#include "program/startup/MsgBoxes.h"
#include "program/startup/ShellMessages.h"
#include "program/startup/ZephroHost.h"
#include "program/startup/dm.h"
#include "program/startup/uDef.h"

#include "package/controls/ZpComboItems.h"
#include "package/dataset/ZpDataset.h"
#include "package/dataset/ZpDatasetDefs.h"
#include "package/dataset/ZpDatasetFields.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "package/richtext/uHTML.h"
#include "platform/CodePage.h"
#include "platform/Component.h"
#include "platform/Controls.h"
#include "platform/DateUtils.h"

#include <QRegularExpression>

#include <typeinfo>

// The error text of the latest query whose result was read, shared by all calls. ReadQueryResult
// and CarrierResult set it just before ReportQueryError sends it on, so the order of those two
// steps matters.
QString TamsoLastQueryError;
// True once the lost-connection box has been shown; while it stays true, MsgErrorChybaPripojeni
// shows no further one.
bool bChybaPripojeniZahlasena = false;

void uTamsoFinalization()
{
    TamsoLastQueryError.clear();
    bChybaPripojeniZahlasena = false;
}

int QueryAction2Int(TQueryAction Action)
{
    return int(Action);
}

QString QueryAction2String(TQueryAction Action)
{
    // Actions outside this list give an empty text instead of reaching the int overload.
    switch (Action) {
    case qaCreate:
    case qaModify:
    case qaModify_TS:
    case qaDelete:
    case qaView:
    case qaViewDetail:
        return QueryAction2String(int(Action));
    }
    return QString();
}

QString ctxtPokudProblemPretrvavaNew()
{
    return ShellRequestSentenceWithComma();
}

namespace {

QString ExceptionMessage(const std::exception &E)
{
    // Exception carries its message as a QString; for other exceptions what() is a byte string and
    // is read in the local 8-bit code page.
    if (const auto *Ex = dynamic_cast<const Exception *>(&E))
        return Ex->Message;
    return QString::fromLocal8Bit(E.what());
}

QString ExceptionClassName(const std::exception &E)
{
    // typeid on the reference gives the class really thrown, not std::exception.
    return TClass(typeid(E)).ClassName();
}

QString Dotaz(const QString &QueryName, TQueryAction QueryAction)
{
    return QueryName + QStringLiteral(" - ") + QueryAction2String(QueryAction);
}

// A text from the server or an exception, made safe for the boxes' markup: it can neither add
// tags nor entities. Line breaks stay as they are.
QString EscapeForBox(const QString &Text)
{
    // The ampersand has to be replaced first, otherwise the one in a fresh "&lt;" would be escaped
    // again. "a<b&c" becomes "a&lt;b&amp;c".
    QString R = Text;
    R.replace(u'&', QStringLiteral("&amp;"));
    R.replace(u'<', QStringLiteral("&lt;"));
    return R;
}

// ---------------------------------------------------------------------------------------------
// Parameters

bool IsText(const Variant &V)
{
    return VarIsStr(V);
}

// The position of the next name after the parameter whose name is at I, and whether it is typed.
bool TypedAt(const TVarArray &P, std::size_t I)
{
    // A parameter array is a run of name, value and an optional type ordinal. Names are text, so a
    // non-text element two places after a name can only be a type. In {"A", 5, 3, "B", "x"} the
    // element after 5 is not text, so A takes three elements; B at index 3 has nothing after its
    // value and takes two.
    return I + 2 < P.size() && !IsText(P[I + 2]);
}

TZpFieldType TypeOfValue(const Variant &V)
{
    // Used when neither a name prefix nor an explicit type decides. A varDate goes as ftDate, so a
    // caller who wants ftDateTime has to name it in the array; booleans and Null have no case here
    // and go as ftString.
    switch (V.VarType()) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varUInt32:
    case varInt64:
        return ftInteger;
    case varSingle:
    case varDouble:
    case varCurrency:
        return ftFloat;
    case varDate:
        return ftDate;
    default:
        return ftString;
    }
}

// Step 1 and 2 of the rules: the name sent and its type.
void NameAndType(const TVarArray &P, std::size_t I, QString &Name, TZpFieldType &Type)
{
    // Reads P[I + 1] without a check, so the array must have passed TamsoParamsValid.
    const QString Element = P[I].AsString();
    Name = Element;
    // Just the first eleven characters are compared for the WHERE name, so it may carry a suffix;
    // the ORDER name has to match as a whole.
    if (Element.left(11) == cParamQueryWHERE || Element == cParamQueryORDER) {
        Type = ftMemo;
    } else if (Element.startsWith(u'*')) {
        // The prefix chooses the type and is not part of the name sent: "*Note" goes as "Note"
        // with type ftFmtMemo.
        Type = ftFmtMemo;
        Name = Element.mid(1);
    } else if (Element.startsWith(u'+')) {
        Type = ftBlob;
        Name = Element.mid(1);
    } else if (Element.startsWith(u'-')) {
        Type = ftOraClob;
        Name = Element.mid(1);
    } else {
        Type = TypeOfValue(P[I + 1]);
    }
    // An explicit type comes last and wins over both the prefix and the value's own type, but a
    // prefix already cut from the name stays cut.
    if (TypedAt(P, I))
        Type = TZpFieldType(P[I + 2].AsInteger());
}

// The value of a parameter by its type; Null leaves it without a value.
void SetParamValue(TZpParam *Param, TZpFieldType Type, const Variant &Value, bool FmtMemoAsIs)
{
    // The parameter already exists with its name and type at this point, so a Null is still sent
    // along, just without a value.
    if (Value.IsNull())
        return;
    switch (Type) {
    case ftString: Param->SetAsString(Value.AsString()); break;
    case ftSmallint:
    case ftInteger:
    case ftWord: Param->SetAsInteger(Value.AsInteger()); break;
    case ftBoolean: Param->SetAsBoolean(Value.AsBoolean()); break;
    case ftFloat: Param->SetAsFloat(Value.AsDouble()); break;
    case ftCurrency: Param->SetAsCurrency(Value.AsCurrency()); break;
    case ftDate: Param->SetAsDate(Value.AsDateTime()); break;
    case ftTime: Param->SetAsTime(Value.AsDateTime()); break;
    case ftDateTime: Param->SetAsDateTime(Value.AsDateTime()); break;
    case ftBlob:
        // Text goes in the ANSI code page; bytes given as bytes stay as they are.
        Param->SetAsBlob(Value.IsArray() ? VarToBytes(Value) : Value.AsAnsiString());
        break;
    case ftMemo: Param->SetAsMemo(Value.AsString()); break;
    // The array form turns the value into text, while the list form (FmtMemoAsIs) hands the
    // variant over unchanged.
    case ftFmtMemo: Param->SetAsVariant(FmtMemoAsIs ? Value : Variant(Value.AsString())); break;
    case ftOraClob: Param->SetAsVariant(Value); break;
    // A type without a setter above leaves the parameter without a value and raises nothing.
    default: break;
    }
}

// The highest type ordinal a caller may give: 51, or the ordinal of ftWideMemo should that be
// greater. TamsoParamsValid needs the bound before NameAndType casts the number to the enum.
constexpr int cLastFieldType = int(ftWideMemo) > 51 ? int(ftWideMemo) : 51;

} // namespace

// Walks the array with the same steps as the functions that fill parameters, but creates nothing.
// An empty array is valid. {"A", 1, "B"} is not: A takes two elements and B is left without a
// value. {"A", 1, -1} is not either, because the type is out of range.
bool TamsoParamsValid(const TVarArray &Params)
{
    std::size_t I = 0;
    while (I < Params.size()) {
        if (I + 1 >= Params.size())
            return false;
        if (TypedAt(Params, I)) {
            const Variant &T = Params[I + 2];
            if (!VarIsOrdinal(T))
                return false;
            // Read as 64 bits so that a large number is compared as it is and not cut down into
            // the valid range first.
            const qint64 Ordinal = T.AsInt64();
            if (Ordinal < 0 || Ordinal > cLastFieldType)
                return false;
            I += 3;
        } else {
            I += 2;
        }
    }
    return true;
}

void TamsoAddCallerParams(TZpParams *Dest, const TVarArray &Params)
{
    // The whole array is checked before the first CreateParam, so a refused array leaves Dest as
    // it was. The parameters are added to those already there, which lets the control parameters
    // come first.
    if (!TamsoParamsValid(Params))
        throw ETamsoParams(QStringLiteral("Neúplné parametry dotazu: jméno bez hodnoty nebo neznámý typ"));
    for (std::size_t I = 0; I < Params.size(); I += TypedAt(Params, I) ? 3 : 2) {
        QString Name;
        TZpFieldType Type = ftUnknown;
        NameAndType(Params, I, Name, Type);
        TZpParam *Param = Dest->CreateParam(Type, Name, ptInput);
        SetParamValue(Param, Type, Params[I + 1], false);
    }
}

// Works like TamsoAddCallerParams but collects records for the list form of the queries. Values
// are stored as given; they are converted by type later, in TamsoAddParamsExecOld. Records are
// appended, so a list used again must be cleared by the caller.
void NaplnParamList(TTamsoParamList &List, const TVarArray &Params)
{
    if (!TamsoParamsValid(Params))
        throw ETamsoParams(QStringLiteral("Neúplné parametry dotazu: jméno bez hodnoty nebo neznámý typ"));
    for (std::size_t I = 0; I < Params.size(); I += TypedAt(Params, I) ? 3 : 2) {
        QString Name;
        TZpFieldType Type = ftUnknown;
        NameAndType(Params, I, Name, Type);
        List.push_back(CreateParamRec(Type, Name, ptInput, Params[I + 1]));
    }
}

// The caller owns the record; pushing it into a TTamsoParamList passes the ownership to the list.
std::unique_ptr<TRecTamsoParams> CreateParamRec(TZpFieldType DataType, const QString &Name, TZpParamType ParamType,
                                                const Variant &Value)
{
    auto Rec = std::make_unique<TRecTamsoParams>();
    Rec->Name = Name;
    Rec->ParamType = ParamType;
    Rec->DataType = DataType;
    Rec->Value = Value;
    return Rec;
}

void TamsoParamListClear(TTamsoParamList &List)
{
    // Removes from the back, so the records are destroyed in the reverse of the order they were
    // added.
    while (!List.empty())
        List.pop_back();
}

void TamsoParamListFree(std::unique_ptr<TTamsoParamList> &List)
{
    // A null list is allowed, and after the call the pointer is null, so a second call does
    // nothing.
    if (List)
        TamsoParamListClear(*List);
    List.reset();
}

// ---------------------------------------------------------------------------------------------
// Results

namespace {

void ReportQueryError(int Result, const QString &Carrier)
{
    if (Result == 0)
        return;
    // The text is passed as a bare pointer to a local string. SendMessage returns only after the
    // window has handled it, so the pointer holds that long; a posted message would outlive the
    // string. Without a main window nothing is reported.
    if (const HWND Form = ZephroMainForm()) {
        const QString Text = Carrier + TamsoLastQueryError;
        SendMessage(Form, WM_cmdQUERY_ERROR, WPARAM(std::intptr_t(Result)), LPARAM(Text.utf16()));
    }
}

int ReadQueryResult(TZpParams *Params, const QString &Carrier)
{
    // Stands until the result parameter has been read, so a missing parameter counts as an error
    // and not as success.
    int Result = cErrorValue;
    try {
        if (TZpParam *R = Params->FindParam(cParamQueryResult))
            Result = R->Value().AsInteger();
        // Replaced only when the carrier has the error parameter; otherwise the text from before
        // stays.
        if (TZpParam *E = Params->FindParam(cParamQueryError))
            TamsoLastQueryError = E->AsString();
    } catch (...) {
        // A failed read is reported with whatever code is known so far, and the exception still
        // goes on to the caller.
        ReportQueryError(Result, Carrier);
        throw;
    }
    ReportQueryError(Result, Carrier);
    return Result;
}

// The result of a carrier (nullptr: none) whose parameters are Params, named Carrier in reports.
int CarrierResult(bool Given, TZpParams *Params, const QString &Carrier, const QString &MissingText)
{
    // A missing carrier is treated as a failed query: the fixed text becomes the last error and is
    // reported like one from the server.
    if (!Given) {
        TamsoLastQueryError = MissingText;
        ReportQueryError(cErrorValue, Carrier);
        return cErrorValue;
    }
    return ReadQueryResult(Params, Carrier);
}

// Only looks the text up. Unlike CarrierResult it neither reports to the main window nor changes
// TamsoLastQueryError, so it can be called again while an error is being worded.
QString CarrierError(bool Given, TZpParams *Params, const QString &MissingText)
{
    if (!Given)
        return MissingText;
    TZpParam *E = Params->FindParam(cParamQueryError);
    return E ? E->AsString() : QString();
}

} // namespace

int GetQueryResult(TRudeIOServerMethodDataSet *smResultSet)
{
    // Params() is an argument and is evaluated before CarrierResult can test the pointer, hence
    // the null check here.
    return CarrierResult(smResultSet, smResultSet ? smResultSet->Params() : nullptr, QStringLiteral("smResultSet "),
                         cNoResultSetText);
}

int GetQueryResult(TRudeIOExecServerMethod *smExec)
{
    return CarrierResult(smExec, smExec ? smExec->Params() : nullptr, QStringLiteral("smExec "), cNoExecText);
}

QString GetQueryError(TRudeIOServerMethodDataSet *smResultSet)
{
    return CarrierError(smResultSet, smResultSet ? smResultSet->Params() : nullptr, cNoResultSetText);
}

QString GetQueryError(TRudeIOExecServerMethod *smExec)
{
    return CarrierError(smExec, smExec ? smExec->Params() : nullptr, cNoExecText);
}

namespace {

// "ORA-20", three digits, a colon and a blank at the first "ORA-20" of the text.
bool IsUserOraError(const QString &Text)
{
    const qsizetype I = Text.indexOf(QLatin1String("ORA-20"));
    // Index I + 10 is the last one read below, so eleven characters must be there. In "ORA-20001:
    // Stop" the digits 001 stand at 6 to 8, the colon at 9 and the blank at 10. "ORA-20001:" ends
    // too early and does not count.
    if (I < 0 || I + 10 >= Text.size())
        return false;
    for (int K = 6; K <= 8; ++K)
        if (Text[I + K] < u'0' || Text[I + K] > u'9')
            return false;
    return Text[I + 9] == u':' && Text[I + 10] == u' ';
}

QString SupportText()
{
    return TrA(ctxtPokudProblemPretrvavaNew());
}

// U + two breaks + the support text + two breaks + Detail.
QString Frame(const QString &UzivatelskyText, const QString &DefaultText, const QString &Detail)
{
    // The caller's text is used as given and may hold markup; only the default text goes through
    // the translation.
    const QString U = UzivatelskyText.isEmpty() ? TrA(DefaultText) : UzivatelskyText;
    return U + QStringLiteral("<br><br>") + SupportText() + QStringLiteral("<br><br>") + Detail;
}

QString SevereFrame(const QString &Dotaz, const QString &PopisChyby, const QString &UzivatelskyText)
{
    // The description comes from an exception or the server, so it is escaped before it goes into
    // the markup, while the line break added here stays a tag.
    return Frame(UzivatelskyText, ctxtZcelaNeocekavanaChybaApp,
                 TrA(ctxtZavaznaChybavSQL, QStringList{Dotaz}) + QStringLiteral("<br>") +
                     TrA(ctxtPopisChyby, QStringList{EscapeForBox(PopisChyby)}));
}

} // namespace

// Oracle leaves the codes ORA-20000 to ORA-20999 to applications, so such an error carries a
// message meant for the user. It is shown without code and statement name, and UzivatelskaORA
// tells the caller so. Any other text is framed as an unexpected database error with the code, the
// query and the escaped server text.
QString GetParsedOraError(const QString &Dotaz, int ErrorCode, const QString &OraError,
                          const QString &UzivatelskyText, bool &UzivatelskaORA)
{
    UzivatelskaORA = IsUserOraError(OraError);
    if (!UzivatelskaORA)
        return Frame(UzivatelskyText, ctxtNeocekavanaChybaDB,
                     TrA(ctxtChybaCvSQL, QStringList{QString::number(ErrorCode), Dotaz}) + QStringLiteral("<br>") +
                         TrA(ctxtPopisChyby, QStringList{EscapeForBox(OraError)}));

    // The pair "\r\n" stands first in the pattern so that it counts as one break; otherwise it
    // would add an empty line between every two.
    QStringList Lines = OraError.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    // Drops the other ORA- lines together with the lines that continue them. From "ORA-20001:
    // Stop", "more", "ORA-06512: at X", "detail" the last two go: at index 2 End moves to 4 and
    // two lines are removed. Going from the end keeps the lower indexes valid after a removal.
    for (qsizetype I = Lines.size() - 1; I >= 0; --I) {
        if (!Lines[I].contains(QLatin1String("ORA-")) || IsUserOraError(Lines[I]))
            continue;
        qsizetype End = I + 1;
        while (End < Lines.size() && !Lines[End].contains(QLatin1String("ORA-")))
            ++End;
        Lines.remove(I, End - I);
    }
    for (qsizetype I = Lines.size() - 1; I >= 0; --I) {
        if (!IsUserOraError(Lines[I]))
            continue;
        // "ORA-20001: " is eleven characters and the marker "<ERROR> " eight, so "ORA-20001:
        // <ERROR> Stop" leaves "Stop".
        QString Rest = Lines[I].mid(11);
        if (Rest.startsWith(QLatin1String("<ERROR> ")))
            Rest.remove(0, 8);
        Lines[I] = Rest;
    }
    QString Joined;
    for (const QString &Line : std::as_const(Lines))
        Joined += Line + QStringLiteral("\r\n");
    // Every line got a break of two characters above; these two steps take just the last one off
    // again, and breaks inside the text remain.
    if (Joined.endsWith(u'\n'))
        Joined.chop(1);
    if (Joined.endsWith(u'\r'))
        Joined.chop(1);
    // Escaping has to wait until here: done earlier, it would turn the "<" of the "<ERROR> "
    // marker into an entity and the marker would not be found.
    Joined = EscapeForBox(Joined);
    return UzivatelskyText.isEmpty() ? Joined : UzivatelskyText + QStringLiteral("<br><br>") + Joined;
}

// Chooses the wording by the code first and the carrier second. cErrorValue gives the severe text
// with PopisChyby; 2 gives the text about missing rights, whatever the server wrote. For other
// codes the error text is read from SM, or from EM when SM is null. With neither there is nothing
// to read, and PopisChyby is used again.
QString GetQueryActionErrorText(const QString &Dotaz, int ErrorCode, TRudeIOServerMethodDataSet *SM,
                                TRudeIOExecServerMethod *EM, const QString &PopisChyby,
                                const QString &UzivatelskyText, bool &UzivatelskaORA)
{
    UzivatelskaORA = false;
    QString Result;
    if (ErrorCode == cErrorValue)
        Result = SevereFrame(Dotaz, PopisChyby, UzivatelskyText);
    else if (ErrorCode == 2)
        Result = Frame(UzivatelskyText, ctxtNeocekavanaChybaAplikace, TrA(ctxtNemateDostatecnaOpravneni));
    else if (SM)
        Result = GetParsedOraError(Dotaz, ErrorCode, GetQueryError(SM), UzivatelskyText, UzivatelskaORA);
    else if (EM)
        Result = GetParsedOraError(Dotaz, ErrorCode, GetQueryError(EM), UzivatelskyText, UzivatelskaORA);
    else
        Result = SevereFrame(Dotaz, PopisChyby, UzivatelskyText);
    // The set is closed only after its error text has been used. A failure to close is swallowed,
    // since the text about the query's own error matters more.
    if (SM) {
        try {
            SM->Close();
        } catch (...) {
        }
    }
    return Result;
}

void QueryActionError(int ErrorCode, const QString &Dotaz, TRudeIOServerMethodDataSet *SM,
                      TRudeIOExecServerMethod *EM, const QString &PopisChyby, const QString &UzivatelskyText)
{
    // The flag is needed for the call only; the box looks the same for both kinds of error.
    bool UzivatelskaORA = false;
    MsgError(GetQueryActionErrorText(Dotaz, ErrorCode, SM, EM, PopisChyby, UzivatelskyText, UzivatelskaORA),
             QString(), {mbOK}, mtError, mbOK, mbCancel);
}

QString sChybaPripojeni()
{
    return TrA(ctxtChybaPripojeni);
}

int MsgErrorChybaPripojeni()
{
    // Many queries can fail one after another when the connection is gone, and the user gets one
    // box for all of them. Later calls return 2 at once.
    if (bChybaPripojeniZahlasena)
        return 2;
    // Set before the box opens, so that a query failing while the box is on screen does not open a
    // second one.
    bChybaPripojeniZahlasena = true;
    return MsgErrorAutoClose(sChybaPripojeni() + QStringLiteral("<br>") + SupportText(), QString(), {mbOK}, mtError,
                             mbOK, mbCancel);
}

namespace {

// A query that failed because the connection ended while it ran (the server went away, the
// network dropped) is told as the lost connection: the statement is not at fault, and the texts
// about a broken statement would send the user looking for the wrong cause. The result set, when
// given, is closed as after any failed query.
bool LostConnectionReported(TdmZpFrame *dm, TRudeIOServerMethodDataSet *SM, bool HlasitChybu)
{
    // A connection that still passes the check means the query itself failed, and the caller goes
    // on to word that error.
    if (CheckDMZephro(dm))
        return false;
    if (SM) {
        try {
            SM->Close();
        } catch (...) {
        }
    }
    // The answer is true also when nothing was shown because HlasitChybu is off. It tells the
    // caller that the failure is dealt with and that no query error should follow.
    if (HlasitChybu)
        MsgErrorChybaPripojeni();
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Command queries

namespace {

void AddControl(TZpParams *P, TZpFieldType Type, const QString &Name, TZpParamType Dir, const Variant &Value)
{
    // Control parameters come in three kinds: text, small integer, and integer for every other
    // type passed in.
    TZpParam *Param = P->CreateParam(Type, Name, Dir);
    if (Type == ftString)
        Param->SetAsString(Value.AsString());
    else if (Type == ftSmallint)
        Param->SetAsSmallInt(Value.AsInteger());
    else
        Param->SetAsInteger(Value.AsInteger());
}

void AddBasicControls(TZpParams *P, const QString &QueryName, int qAction, int Result, bool qError)
{
    // Removes whatever an earlier query left in the carrier. For that reason this must run before
    // the caller's parameters are added, or they would be lost.
    P->Clear();
    AddControl(P, ftString, cParamQueryName, ptInput, QueryName);
    AddControl(P, ftSmallint, cParamQueryAction, ptInput, qAction);
    // The starting value is what GetQueryResult reads if no answer replaces it. Commands start
    // with 0, result sets with -1, because RunSQL swallows errors from Open and the untouched -1
    // then marks the failure.
    AddControl(P, ftInteger, cParamQueryResult, ptInputOutput, Result);
    AddControl(P, ftInteger, cParamQueryRights, ptInputOutput, 0);
    if (qError)
        AddControl(P, ftString, cParamQueryError, ptInputOutput, QString());
}

int IntParam(TRudeIOExecServerMethod *smExec, const QString &Name)
{
    // A missing carrier and a missing parameter give the same cErrorValue, so a caller cannot tell
    // them apart.
    if (!smExec)
        return cErrorValue;
    TZpParam *P = smExec->Params()->FindParam(Name);
    return P ? P->AsInteger() : cErrorValue;
}

// The command queries of the array form; LastID given: with QUERY_LASTID.
int RunFastQueryExec(const QString &QueryName, TQueryAction QueryAction, int *LastID, const TVarArray &Params,
                     const QString &UzivatelskyText, bool AutoCommit, bool HlasitChybu)
{
    // Both outputs start as errors and change only after the server answered 0, so a refused,
    // failed or unconnected call returns cErrorValue. On success the result is the number of
    // affected rows, which may be 0.
    int Result = cErrorValue;
    if (LastID)
        *LastID = cErrorValue;
    DoStartWorking(crHourGlass);
    DoStartTickQuery(QueryName, QueryAction);
    TdmZpFrame *dmQuery = new TdmZpFrame(nullptr);
    try {
        // Asked before any parameters are built: without a connection the call ends with the error
        // values and at most the connection box.
        if (!CheckDMZephro(dmQuery)) {
            if (HlasitChybu)
                MsgErrorChybaPripojeni();
        } else {
            try {
                // An incomplete array is refused before anything is sent.
                TamsoAddParamsNewE(dmQuery->smExec, Params, QueryName, QueryAction2Int(QueryAction), AutoCommit,
                                   LastID != nullptr, true);
                dmQuery->smExec->Execute();
                // Must come before the error handling, because it also stores TamsoLastQueryError
                // and reports a nonzero code to the main window.
                const int QRes = GetQueryResult(dmQuery->smExec);
                if (QRes == 0) {
                    if (LastID)
                        *LastID = GetLastIDValue(dmQuery->smExec);
                    Result = GetAffectedRowsValue(dmQuery->smExec);
                } else if (!LostConnectionReported(dmQuery, nullptr, HlasitChybu) && HlasitChybu) {
                    // The "?" shows up as the description only when the code is cErrorValue; other
                    // codes except 2 take their text from smExec.
                    QueryActionError(QRes, Dotaz(QueryName, QueryAction), nullptr, dmQuery->smExec, QStringLiteral("?"),
                                     UzivatelskyText);
                }
            } catch (const std::exception &E) {
                // The exception may have come after values were already read, so the outputs are
                // put back to the error value.
                Result = cErrorValue;
                if (LastID) {
                    *LastID = cErrorValue;
                    TamsoLastQueryError = GetQueryError(dmQuery->smExec);
                }
                if (!LostConnectionReported(dmQuery, nullptr, HlasitChybu) && HlasitChybu)
                    QueryActionError(cErrorValue, Dotaz(QueryName, QueryAction), nullptr, nullptr,
                                     ExceptionMessage(E), UzivatelskyText);
            }
        }
    } catch (...) {
        // Reached by what the inner handler does not catch, including an exception raised while an
        // error is being reported. Tick and busy cursor must be ended here too, or they would stay
        // on in the main window.
        delete dmQuery;
        DoStopTickQuery();
        DoStopWorking();
        throw;
    }
    delete dmQuery;
    DoStopTickQuery();
    DoStopWorking();
    return Result;
}

} // namespace

void TamsoAddParamsNewE(TRudeIOExecServerMethod *smExec, const TVarArray &Params, const QString &QueryName,
                        int qAction, bool AutoCommit, bool AddLastIDParam, bool qError)
{
    if (!smExec)
        return;
    // Checked before AddBasicControls clears the parameters, so a refused array leaves smExec as
    // it was.
    if (!TamsoParamsValid(Params))
        throw ETamsoParams(QStringLiteral("Neúplné parametry dotazu: jméno bez hodnoty nebo neznámý typ"));
    TZpParams *P = smExec->Params();
    AddBasicControls(P, QueryName, qAction, 0, qError);
    // With AutoCommit on, the parameter is left out altogether rather than sent with another
    // value.
    if (!AutoCommit)
        AddControl(P, ftInteger, cParamNoCommit, ptInput, 0);
    if (AddLastIDParam)
        AddControl(P, ftInteger, cParamLastID, ptInputOutput, -1);
    // The -1 remains readable when no count comes back, which keeps "not told" apart from 0 rows.
    AddControl(P, ftInteger, cParamAffectedRows, ptInputOutput, -1);
    TamsoAddCallerParams(P, Params);
}

void TamsoBasicExecParametersOld(TRudeIOExecServerMethod *smExec, const QString &QueryName, int qAction,
                                 bool qError)
{
    // Sets up the controls alone: no commit, last-id or row-count parameter. A caller of the list
    // form who needs one of these adds it as a record, as RunTransactionQuery does.
    if (smExec)
        AddBasicControls(smExec->Params(), QueryName, qAction, 0, qError);
}

void TamsoAddParamsExecOld(TRudeIOExecServerMethod *smExec, const TTamsoParamList *ParamList)
{
    // A null list means a query without parameters of its own.
    if (!smExec || !ParamList)
        return;
    for (const auto &Rec : *ParamList) {
        // Records keep their own direction, so the list form can also have output parameters,
        // which the array form cannot.
        TZpParam *Param = smExec->Params()->CreateParam(Rec->DataType, Rec->Name, Rec->ParamType);
        SetParamValue(Param, Rec->DataType, Rec->Value, true);
    }
}

int FastQueryExec(const QString &QueryName, TQueryAction QueryAction, const TVarArray &Params,
                  const QString &UzivatelskyText, bool AutoCommit, bool HlasitChybu)
{
    return RunFastQueryExec(QueryName, QueryAction, nullptr, Params, UzivatelskyText, AutoCommit, HlasitChybu);
}

int FastQueryExecWithLastID(const QString &QueryName, TQueryAction QueryAction, int &LastID,
                            const TVarArray &Params, const QString &UzivatelskyText, bool AutoCommit,
                            bool HlasitChybu)
{
    // The address is never null, and that is what makes RunFastQueryExec send the last-id
    // parameter and fill LastID.
    return RunFastQueryExec(QueryName, QueryAction, &LastID, Params, UzivatelskyText, AutoCommit, HlasitChybu);
}

bool ExecuteQuery(const QString &QueryName, TQueryAction QueryAction, const TTamsoParamList *ParamList)
{
    // The frame is freed on each way out, including exceptions that the handler below does not
    // name.
    std::unique_ptr<TdmZpFrame> dmPom(new TdmZpFrame(nullptr));
    if (!CheckDMZephro(dmPom.get())) {
        MsgErrorChybaPripojeni();
        return false;
    }
    try {
        TamsoBasicExecParametersOld(dmPom->smExec, QueryName, QueryAction2Int(QueryAction), true);
        TamsoAddParamsExecOld(dmPom->smExec, ParamList);
        dmPom->smExec->Execute();
        const int QRes = GetQueryResult(dmPom->smExec);
        // A lost connection changes only which box is shown; the return value is false in both
        // cases.
        if (QRes != 0 && !LostConnectionReported(dmPom.get(), nullptr, true))
            QueryActionError(QRes, Dotaz(QueryName, QueryAction), nullptr, dmPom->smExec, QStringLiteral("?"),
                             QString());
        // Only ERudeDataSetException is turned into a box and false. Other exceptions reach the
        // caller, which has to undo its own cursor and tick.
        return QRes == 0;
    } catch (const ERudeDataSetException &E) {
        if (!LostConnectionReported(dmPom.get(), nullptr, true))
            QueryActionError(cErrorValue, Dotaz(QueryName, QueryAction), nullptr, nullptr, E.Message, QString());
        return false;
    }
}

namespace {

// Commit and rollback are ordinary named queries sent through ExecuteQuery. Failure is shown there
// as a box and is not returned, so callers of Commit and RollBack get no answer about it.
void RunTransactionQuery(const QString &QueryName, const QString &TickText)
{
    DoStartWorking(crHourGlass);
    DoStartTick(TickText, true);
    auto List = std::make_unique<TTamsoParamList>();
    try {
        TamsoParamListClear(*List);
        // Sent by hand because the list form does not add this parameter by itself.
        List->push_back(CreateParamRec(ftInteger, cParamNoCommit, ptInput, 0));
        ExecuteQuery(QueryName, qaModify, List.get());
    } catch (...) {
        TamsoParamListFree(List);
        DoStopWorking();
        DoStopTick();
        throw;
    }
    TamsoParamListFree(List);
    DoStopWorking();
    DoStopTick();
}

} // namespace

void Commit()
{
    RunTransactionQuery(QStringLiteral("Global_Commit"), QStringLiteral("<-COMMIT->") + htm_ico(178));
}

void RollBack()
{
    RunTransactionQuery(QStringLiteral("Global_RollBack"), QStringLiteral("<-ROLLBACK-> ") + htm_ico(179));
}

int GetAffectedRowsValue(TRudeIOExecServerMethod *smExec)
{
    // Gives -1 when the query ran but no count was written back, and cErrorValue when the
    // parameter was never sent.
    return IntParam(smExec, cParamAffectedRows);
}

int GetLastIDValue(TRudeIOExecServerMethod *smExec)
{
    return IntParam(smExec, cParamLastID);
}

void DoStartTickQuery(const QString &QueryName, TQueryAction QueryAction)
{
    // The tick is started as not recursive, unlike those of Commit and RollBack.
    DoStartTick(QStringLiteral("#SQLQuery ") + htm_blue(QueryName) + QStringLiteral(" (") +
                    QueryAction2String(QueryAction) + u')',
                false);
}

void DoStopTickQuery()
{
    DoStopTick();
}

// ---------------------------------------------------------------------------------------------
// Result-set queries

void RunSQL(const QString &QueryName, TdmZpFrame *dm, bool AttemptAfterFirstError, int FetchRows,
            const TVarArray &Params, TQueryAction QueryAction)
{
    TRudeIOServerMethodDataSet *RS = dm->smResultSet;
    try {
        // Closed first, so that row limit, options and parameters are set on an inactive set and
        // no rows of the previous query remain.
        RS->Close();
        RS->SetRowsToReturn(-1);
        RS->SetOptions(TRudeDataSetOptionSet{soFetchBlobs});
        TZpParams *P = RS->Params();
        AddBasicControls(P, QueryName, QueryAction2Int(QueryAction), -1, true);
        // Zero or a negative FetchRows keeps the -1 set above and fetches without packets. With
        // 50, the set returns rows in packets of that limit, and the row-count parameter is sent
        // as well.
        if (FetchRows > 0) {
            RS->SetRowsToReturn(FetchRows);
            RS->SetOptions(RS->Options() | TRudeDataSetOptionSet{soPackets});
            AddControl(P, ftInteger, cParamQueryRows, ptInputOutput, -1);
        }
        TamsoAddCallerParams(P, Params);
    } catch (const std::exception &E) {
        // Whatever fails during preparation comes out as ERunSQLPrepare naming the query.
        // AttemptAfterFirstError has no other effect than to appear in this text.
        throw ERunSQLPrepare(QStringLiteral("RunSQL - Query: \"") + QueryName +
                             QStringLiteral("\", AttemptAfterFirstError: ") +
                             (AttemptAfterFirstError ? QStringLiteral("True") : QStringLiteral("False")) +
                             QStringLiteral(" - failed with exception ") + ExceptionClassName(E) +
                             QStringLiteral(": ") + ExceptionMessage(E));
    }
    // The count is lowered before each try, and the loop goes on only while tries are left. A
    // count of 3 gives at most three calls of Open, and the first success ends it.
    int SQLAttemptsLeft = cAttemptCnt;
    bool SpustitSQL = true;
    while (SpustitSQL) {
        --SQLAttemptsLeft;
        SpustitSQL = SQLAttemptsLeft > 0;
        try {
            RS->Open();
            SpustitSQL = false;
        } catch (const std::exception &E) {
            // Errors from Open are not passed on, so the caller has to ask GetQueryResult
            // afterwards. Only this exact message brings up MsgDisconnect, whose answer can end
            // the loop early; any other error just leads to the next try.
            if (ExceptionMessage(E) == QLatin1String("Nepodařilo se získat data ze serveru informačního systému") &&
                MsgDisconnect(ExceptionMessage(E), {mbOK}, mtError, mbOK, mbCancel))
                SpustitSQL = false;
        }
    }
}

namespace {

bool Inconsistent(TRudeIOServerMethodDataSet *RS)
{
    // A set that claims no records and yet stands on one cannot be right; FastQueryOpen takes it
    // as a broken read.
    return RS->RecordCount() == 0 && RS->RecNo() > 0;
}

} // namespace

bool FastQueryOpen(TdmZpFrame *dm, const QString &QueryName, TQueryAction QueryAction, const TVarArray &Params,
                   const QString &UzivatelskyText, int FetchRows, bool HlasitChybu)
{
    // Without a connection the old rows are closed too, so that a caller who goes on to read
    // fields gets defaults and not the data of an earlier query.
    if (!CheckDMZephro(dm)) {
        if (dm && dm->smResultSet) {
            try {
                dm->smResultSet->Close();
            } catch (...) {
            }
        }
        if (HlasitChybu)
            MsgErrorChybaPripojeni();
        return false;
    }
    const QString D = Dotaz(QueryName, QueryAction);
    bool Result = false;
    DoStartWorking(crAppStart);
    DoStartTickQuery(QueryName, QueryAction);
    try {
        RunSQL(QueryName, dm, false, FetchRows, Params, QueryAction);
        int Res = GetQueryResult(dm->smResultSet);
        Result = Res == 0;
        // Checked before any wording, since it also closes the set. A result of 0 skips the check.
        const bool Lost = Res != 0 && LostConnectionReported(dm, dm->smResultSet, HlasitChybu);
        if (HlasitChybu && !Lost) {
            if (Res != 0) {
                // Wording the error closes the result set as well, so its rows and fields are gone
                // afterwards.
                QueryActionError(Res, D, dm->smResultSet, nullptr, QStringLiteral("?"), UzivatelskyText);
            } else if (Inconsistent(dm->smResultSet)) {
                // A broken read is repeated once, with the same parameters. If the second one is
                // broken too, the call fails although the server reported 0. Calls with
                // HlasitChybu off do not get this check or the repeat.
                RunSQL(QueryName, dm, true, FetchRows, Params, QueryAction);
                Res = GetQueryResult(dm->smResultSet);
                Result = Res == 0;
                if (Res != 0) {
                    QueryActionError(Res, D, dm->smResultSet, nullptr, QStringLiteral("?"), UzivatelskyText);
                } else if (Inconsistent(dm->smResultSet)) {
                    Result = false;
                    QueryActionError(cErrorValue, D, nullptr, nullptr, TrA(ctxtOpakovanaChybaCteniZDB),
                                     UzivatelskyText);
                }
            }
        }
    } catch (const std::exception &E) {
        // The exception may follow a result already taken as good, so success is withdrawn first.
        Result = false;
        if (!LostConnectionReported(dm, dm->smResultSet, HlasitChybu) && HlasitChybu)
            QueryActionError(cErrorValue, D, nullptr, nullptr, ExceptionMessage(E), UzivatelskyText);
    }
    DoStopWorking();
    DoStopTickQuery();
    return Result;
}

bool FastQueryViewDetail(TdmZpFrame *dm, const QString &QueryName, const TVarArray &Params, int FetchRows,
                         bool HlasitChybu)
{
    // True means more than a successful query: there must also be a usable row. A query that ran
    // well but found nothing gives false.
    return FastQueryOpen(dm, QueryName, qaViewDetail, Params, QString(), FetchRows, HlasitChybu) &&
           SMResultSetCheck(dm->smResultSet);
}

bool SMResultSetCheck(TRudeIOServerMethodDataSet *smResultSet)
{
    if (!smResultSet || !smResultSet->Active())
        return false;
    const int Count = smResultSet->RecordCount();
    // With rows the set only has to be active in some state; without rows it counts as usable only
    // while a new record is being inserted. An empty set that is merely open gives false.
    const bool Rows = Count > 0 ? smResultSet->State() != dsInactive : smResultSet->State() == dsInsert;
    if (!Rows || smResultSet->FieldCount() < 1)
        return false;
    try {
        // A first column holding exactly "SQL error" marks an answer that is an error in the form
        // of a row.
        return smResultSet->Fields()->Fields(0)->AsString() != QLatin1String("SQL error");
    } catch (const std::exception &) {
        // A first field that cannot be read as text says nothing against the row, so the set still
        // counts as usable.
        return true;
    }
}

bool DMCheck(TdmZpFrame *dm)
{
    return dm && SMResultSetCheck(dm->smResultSet);
}

// ---------------------------------------------------------------------------------------------
// Readers

namespace {

// The field of the current row when the row is usable and the field holds a value.
template <typename T, typename F>
T ReadField(TdmZpFrame *dm, const QString &FieldName, T DefaultValue, F Read)
{
    // The row is checked on every read, so readers may be called without a check before them, even
    // with a null dm or after a failed query.
    if (!DMCheck(dm))
        return DefaultValue;
    try {
        TZpField *Field = dm->smResultSet->FieldByName(FieldName);
        // A database null gives the default, so a caller who must tell null from a value has to
        // use GetVarField or a default that cannot occur.
        if (!Field || Field->IsNull())
            return DefaultValue;
        return Read(Field);
    } catch (const std::exception &) {
        // Covers an unknown field name as well as a value that cannot be converted; neither
        // reaches the caller as an exception.
        return DefaultValue;
    }
}

} // namespace

QString GetStrField(TdmZpFrame *dm, const QString &FieldName, const QString &DefaultValue)
{
    return ReadField(dm, FieldName, DefaultValue, [](TZpField *F) { return F->AsString(); });
}

QString GetStrDateField(TdmZpFrame *dm, const QString &FieldName, const QString &DefaultValue)
{
    // Only a real value is formatted; the default is returned just as the caller wrote it.
    return ReadField(dm, FieldName, DefaultValue, [](TZpField *F) { return DateToStr(F->AsDateTime()); });
}

std::int32_t GetIntField(TdmZpFrame *dm, const QString &FieldName, std::int32_t DefaultValue)
{
    return ReadField(dm, FieldName, DefaultValue, [](TZpField *F) { return F->AsInteger(); });
}

double GetFloatField(TdmZpFrame *dm, const QString &FieldName, double DefaultValue)
{
    return ReadField(dm, FieldName, DefaultValue, [](TZpField *F) { return F->AsFloat(); });
}

TDateTime GetDateField(TdmZpFrame *dm, const QString &FieldName, TDateTime DefaultValue)
{
    return ReadField(dm, FieldName, DefaultValue, [](TZpField *F) { return F->AsDateTime(); });
}

double GetDateTimeField(TdmZpFrame *dm, const QString &FieldName, double DefaultValue)
{
    return ReadField(dm, FieldName, DefaultValue, [](TZpField *F) { return double(F->AsDateTime()); });
}

QByteArray GetBinField(TdmZpFrame *dm, const QString &FieldName, const QByteArray &DefaultValue)
{
    return ReadField(dm, FieldName, DefaultValue, [](TZpField *F) { return F->AsBytes(); });
}

QByteArray GetBinAField(TdmZpFrame *dm, const QString &FieldName, const QByteArray &DefaultValue)
{
    return GetBinField(dm, FieldName, DefaultValue);
}

Variant GetVarField(TdmZpFrame *dm, const QString &FieldName)
{
    // Has no default to give: an unusable row, an unknown field and an error all come out as Null,
    // while a field's own value is passed on as it is.
    if (!DMCheck(dm))
        return Null();
    try {
        TZpField *Field = dm->smResultSet->FieldByName(FieldName);
        return Field ? Field->Value() : Null();
    } catch (const std::exception &) {
        return Null();
    }
}

namespace {

// Opens a query on a frame of its own, takes one field of the current row through the reader Get,
// and frees the frame before returning. No exception leaves it: every failure ends in
// DefaultValue, so callers see an error only as a box, and only with HlasitChybu on.
template <typename T, typename F>
T QueryValue(const QString &QueryName, TQueryAction QueryAction, const TVarArray &Params, T DefaultValue,
             bool HlasitChybu, const QString &FieldName, F Get)
{
    T Result = DefaultValue;
    DoStartWorking(crHourGlass);
    TdmZpFrame *dmQuery = nullptr;
    try {
        dmQuery = new TdmZpFrame(nullptr);
        if (FastQueryOpen(dmQuery, QueryName, QueryAction, Params, QString(), cFetchAll, HlasitChybu)) {
            // An empty field name means the first column, whose name is known only after the query
            // has been opened.
            QString Name = FieldName;
            if (Name.isEmpty() && dmQuery->smResultSet->FieldDefs()->Count() > 0)
                Name = dmQuery->smResultSet->FieldDefs()->Items(0)->Name();
            Result = Get(dmQuery, Name, DefaultValue);
        }
    } catch (...) {
        // Freeing may fail as well; that must neither replace the default with an exception nor
        // skip the end of the busy cursor.
        try {
            DMCloseFreeAndNil(dmQuery);
        } catch (...) {
        }
        DoStopWorking();
        return DefaultValue;
    }
    // The value has already been copied into Result, so trouble while freeing the frame does not
    // lose it.
    try {
        DMCloseFreeAndNil(dmQuery);
    } catch (...) {
    }
    DoStopWorking();
    return Result;
}

} // namespace

std::int32_t GetQueryValue(const QString &QueryName, TQueryAction QueryAction, const TVarArray &Params,
                           std::int32_t DefaultValue, bool HlasitChybu, const QString &FieldName)
{
    return QueryValue(QueryName, QueryAction, Params, DefaultValue, HlasitChybu, FieldName, GetIntField);
}

double GetQueryValueF(const QString &QueryName, TQueryAction QueryAction, const TVarArray &Params,
                      double DefaultValue, bool HlasitChybu, const QString &FieldName)
{
    return QueryValue(QueryName, QueryAction, Params, DefaultValue, HlasitChybu, FieldName, GetFloatField);
}

QString GetQueryValueS(const QString &QueryName, TQueryAction QueryAction, const TVarArray &Params,
                       const QString &DefaultValue, bool HlasitChybu, const QString &FieldName)
{
    return QueryValue(QueryName, QueryAction, Params, DefaultValue, HlasitChybu, FieldName, GetStrField);
}

QByteArray GetQueryValueB(const QString &QueryName, TQueryAction QueryAction, const TVarArray &Params,
                          const QByteArray &DefaultValue, bool HlasitChybu, const QString &FieldName)
{
    return QueryValue(QueryName, QueryAction, Params, DefaultValue, HlasitChybu, FieldName, GetBinField);
}

QByteArray GetQueryValueBA(const QString &QueryName, TQueryAction QueryAction, const TVarArray &Params,
                           const QByteArray &DefaultValue, bool HlasitChybu, const QString &FieldName)
{
    return QueryValue(QueryName, QueryAction, Params, DefaultValue, HlasitChybu, FieldName, GetBinAField);
}

double GetQueryValueD(const QString &QueryName, TQueryAction QueryAction, const TVarArray &Params,
                      double DefaultValue, bool HlasitChybu, const QString &FieldName)
{
    // Date and time come back as the plain number behind TDateTime, and the default is given in
    // the same form.
    return QueryValue(QueryName, QueryAction, Params, DefaultValue, HlasitChybu, FieldName, GetDateTimeField);
}

// ---------------------------------------------------------------------------------------------
// Combo filling

bool FillItemsZpCombo(IZpComboItems *ComboBox, const QString &QueryName, TQueryAction QueryAction,
                      const TVarArray &Params, const QStringList &Fields, bool PreserveSelection)
{
    TdmZpFrame *dmPom = new TdmZpFrame(nullptr);
    bool Result = false;
    try {
        // The answer is not needed, because the overload below checks the set itself. After a
        // failure it finds no usable row, empties the combo and returns false.
        FastQueryOpen(dmPom, QueryName, QueryAction, Params, QString(), cFetchAll, true);
        Result = FillItemsZpCombo(ComboBox, dmPom, Fields, PreserveSelection);
    } catch (...) {
        DMCloseFreeAndNil(dmPom);
        throw;
    }
    DMCloseFreeAndNil(dmPom);
    return Result;
}

bool FillItemsZpCombo(IZpComboItems *ComboBox, TdmZpFrame *dm, const QStringList &Fields, bool PreserveSelection)
{
    QString driveZvolenyText;
    Variant driveZvoleneId = Variant(QString());
    // Taken before Clear, which would wipe out the selection that has to be found again among the
    // new items.
    if (ComboBox->GetItemIndexPrg() >= 0) {
        driveZvolenyText = ComboBox->ItemText(ComboBox->GetItemIndexPrg());
        driveZvoleneId = ComboBox->GetComboID();
    }
    int primarySelectionIdx = -1;
    int secondarySelectionIdx = -1;
    // Comes before the check of the data, so after a failed or empty query the combo is empty and
    // does not offer outdated items.
    ComboBox->Clear();
    const bool Result = DMCheck(dm);
    if (!Result)
        return false;
    TRudeIOServerMethodDataSet *RS = dm->smResultSet;
    TZpFieldDefs *Defs = RS->FieldDefs();
    // Columns count by position: the first is the id and the second the text. A query with one
    // column uses it for both.
    const QString IdName = Defs->Items(0)->Name();
    const QString TextName = Defs->Count() > 1 ? Defs->Items(1)->Name() : IdName;
    // Fields names optional columns, which can exist only beyond the first two.
    const bool Extra = RS->FieldCount() > 2;
    RS->First();
    while (!RS->Eof()) {
        const QString Text = GetStrField(dm, TextName, QString());
        const Variant Id = Variant(GetStrField(dm, IdName, QString()));
        ComboBox->AddID(Text, Id);
        // The properties below are set by index, which relies on AddID putting the new item at the
        // end.
        const int I = ComboBox->Count() - 1;
        if (Extra) {
            for (const QString &Column : Fields) {
                // The requested names are matched in any letter case, and names not known here are
                // passed over. A missing or null number is set as -999. For STATUS that means
                // disabled, since only 9 leaves an item enabled.
                const QString C = Column.toUpper();
                if (C == QLatin1String("TAG"))
                    ComboBox->SetItemTag(I, GetIntField(dm, Column, -999));
                else if (C == QLatin1String("STATUS"))
                    ComboBox->SetItemDisabled(I, GetIntField(dm, Column, -999) != 9);
                else if (C == QLatin1String("COLOR"))
                    ComboBox->SetItemColor(I, GetIntField(dm, Column, -999));
                else if (C == QLatin1String("INDENT"))
                    ComboBox->SetItemIndent(I, GetIntField(dm, Column, -999));
                else if (C == QLatin1String("HINT"))
                    ComboBox->SetItemHint(I, GetStrField(dm, QStringLiteral("HINT"), QString()));
            }
        }
        // Text and id are tracked apart, and a later match replaces an earlier one. If "Praha"
        // with id 7 was selected and the new rows are 7 "Brno" and 9 "Praha", the text match is
        // index 1 and the id match index 0.
        if (PreserveSelection) {
            if (Text == driveZvolenyText)
                primarySelectionIdx = I;
            const Variant ItemId = ComboBox->ItemID(I);
            // Ids are compared only when both are strings, so a remembered id of another type
            // never matches.
            if (VarIsStr(ItemId) && VarIsStr(driveZvoleneId) && ItemId.AsString() == driveZvoleneId.AsString())
                secondarySelectionIdx = I;
        }
        RS->Next();
    }
    // The text match goes before the id match, which gives index 1 in that example. With no match,
    // or with PreserveSelection off, both are -1 and nothing is selected.
    ComboBox->SetItemIndexPrg(primarySelectionIdx != -1 ? primarySelectionIdx : secondarySelectionIdx);
    return Result;
}
