#pragma once
// The query client: named queries of the query server, addressed by name and action, with their
// inputs and outputs in one typed parameter list (control parameters QUERY_*, then the caller's
// own). Command queries run on a server method, queries that return rows on a server result set,
// both carried by a query data module (dm.h). Calls never raise to their callers: they return
// -999 (commands), false (result sets) or the caller's default (single values and field reads),
// show an error box only when asked, and report every non-zero result to the main window.
#include "package/dataset/ZpDatasetParams.h"
#include "package/messaging/ZpZephro.h"
#include "platform/Exceptions.h"
#include "platform/DateUtils.h"
#include "platform/Variants.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class TdmZpFrame;
class TRudeIOExecServerMethod;
class TRudeIOServerMethodDataSet;
class IZpComboItems;

// The caller's parameters: a name, its value, optionally a type (a TZpFieldType ordinal), then
// the next name. A name marked "*" travels as ftFmtMemo, "+" as ftBlob (text in the ANSI code
// page), "-" as ftOraClob; "QUERY_WHERE..." and "QUERY_ORDER" as memos.
using TVarArray = std::vector<Variant>;

// ---------------------------------------------------------------------------------------------
// Constants

// TQueryAction and its values come from the package (ZpZephro.h).
int QueryAction2Int(TQueryAction Action);
// The action's name; empty for a value that is not an action (the package's helper for an
// integer gives "?").
QString QueryAction2String(TQueryAction Action);

inline const QString cParamQueryName = QStringLiteral("QUERY_NAME");
inline const QString cParamQueryAction = QStringLiteral("QUERY_ACTION");
inline const QString cParamQueryResult = QStringLiteral("QUERY_RESULT");
inline const QString cParamQueryRights = QStringLiteral("QUERY_RIGHTS");
inline const QString cParamQueryError = QStringLiteral("QUERY_ERROR");
inline const QString cParamNoCommit = QStringLiteral("QUERY_NOCOMMIT");
inline const QString cParamLastID = QStringLiteral("QUERY_LASTID");
inline const QString cParamAffectedRows = QStringLiteral("QUERY_AFFECTED_ROWS");
inline const QString cParamQueryRows = QStringLiteral("QUERY_ROWS");
inline const QString cParamQueryORDER = QStringLiteral("QUERY_ORDER");
inline const QString cParamQueryWHERE = QStringLiteral("QUERY_WHERE");

inline constexpr int cQRightsCreate = 1;
inline constexpr int cQRightsModify = 2;
inline constexpr int cQRightsDelete = 4;
inline constexpr int cQRightsView = 8;
inline constexpr int cQRightsViewDetail = 16;

inline constexpr int cErrorValue = -999;
inline constexpr int cAttemptCnt = 3;
inline constexpr int cFetchAll = -1;
inline constexpr int ccRecNum = 25;
inline constexpr int cNotSelectedValue = -1;
inline constexpr int cAllSelectedValue = -2;
inline constexpr double cErrorValueD = -2147483647.0;
inline constexpr double cErrorValueDA = 0;
inline constexpr double cErrorValueDT = 0;

// Source texts of the shell's dictionary (shown through TrA).
inline const QString ctxtChybaPripojeni = QStringLiteral("Došlo k chybě připojení k aplikačnímu serveru!");
inline const QString ctxtNeocekavanaChybaDB = QStringLiteral("Neočekávaná chyba databáze.");
inline const QString ctxtZcelaNeocekavanaChybaApp = QStringLiteral("Zcela neočekávaná chyba aplikace.");
inline const QString ctxtNeocekavanaChybaAplikace = QStringLiteral("Neočekávaná chyba aplikace.");
inline const QString ctxtNemateDostatecnaOpravneni = QStringLiteral("Nemáte dostatečná oprávnění!");
inline const QString ctxtChybaCvSQL = QStringLiteral("Chyba č. %d v SQL příkazu [%s]!");
inline const QString ctxtZavaznaChybavSQL = QStringLiteral("Závažná chyba v SQL příkazu [%s]!");
inline const QString ctxtPopisChyby = QStringLiteral("Popis chyby: %s");
inline const QString ctxtOpakovanaChybaCteniZDB = QStringLiteral("Opakovaná chyba při čtení z databáze!");
// The support text with the link to the help desk's request form (from the deployment).
QString ctxtPokudProblemPretrvavaNew();

// The failure texts of GetQueryError for a missing carrier.
inline const QString cNoResultSetText = QStringLiteral("(smResultSet = NIL) or not (Assigned(smResultSet))");
inline const QString cNoExecText = QStringLiteral("(smExec = NIL) or not (Assigned(smExec))");

// ---------------------------------------------------------------------------------------------
// Global state

// The last QUERY_ERROR read back (or the missing-carrier text).
extern QString TamsoLastQueryError;
// The connection-error box has been shown in this run.
extern bool bChybaPripojeniZahlasena;
// The unit's end: the globals above back to their start values (tests call it too).
void uTamsoFinalization();

// ---------------------------------------------------------------------------------------------
// Parameters

// A parameter array that ends with a name and no value, or names a type that does not exist.
ZP_DECLARE_EXCEPTION(ETamsoParams, Exception);

// Whether the array holds a value after every name (and only known type ordinals).
bool TamsoParamsValid(const TVarArray &Params);
// Appends the caller's parameters (direction ptInput) by the name and type rules. Raises
// ETamsoParams for an incomplete array before anything is added, and the platform's conversion
// errors for a value that does not fit its type.
void TamsoAddCallerParams(TZpParams *Dest, const TVarArray &Params);

// One parameter of the list form.
struct TRecTamsoParams
{
    QString Name;
    TZpParamType ParamType = ptInput;
    TZpFieldType DataType = ftUnknown;
    Variant Value;
};
using PRecTamsoParams = TRecTamsoParams *;
using TTamsoParamList = std::vector<std::unique_ptr<TRecTamsoParams>>;

// Appends one record per parameter of the array (name and type rules, the value unchanged).
// Raises ETamsoParams for an incomplete array before anything is added.
void NaplnParamList(TTamsoParamList &List, const TVarArray &Params);
std::unique_ptr<TRecTamsoParams> CreateParamRec(TZpFieldType DataType, const QString &Name, TZpParamType ParamType,
                                                const Variant &Value);
// Disposes every record, the last first.
void TamsoParamListClear(TTamsoParamList &List);
void TamsoParamListFree(std::unique_ptr<TTamsoParamList> &List);

// ---------------------------------------------------------------------------------------------
// Results and error texts

int GetQueryResult(TRudeIOServerMethodDataSet *smResultSet);
int GetQueryResult(TRudeIOExecServerMethod *smExec);
QString GetQueryError(TRudeIOServerMethodDataSet *smResultSet);
QString GetQueryError(TRudeIOExecServerMethod *smExec);
// The shown text of a database error. The server's text is escaped for the box's markup.
QString GetParsedOraError(const QString &Dotaz, int ErrorCode, const QString &OraError,
                          const QString &UzivatelskyText, bool &UzivatelskaORA);
// The shown text of a failed query; closes SM when given.
QString GetQueryActionErrorText(const QString &Dotaz, int ErrorCode, TRudeIOServerMethodDataSet *SM,
                                TRudeIOExecServerMethod *EM, const QString &PopisChyby,
                                const QString &UzivatelskyText, bool &UzivatelskaORA);
void QueryActionError(int ErrorCode, const QString &Dotaz, TRudeIOServerMethodDataSet *SM,
                      TRudeIOExecServerMethod *EM, const QString &PopisChyby, const QString &UzivatelskyText);
QString sChybaPripojeni();
// The connection-error box, at most once per run (2 without a box afterwards).
int MsgErrorChybaPripojeni();

// ---------------------------------------------------------------------------------------------
// Command queries

int FastQueryExec(const QString &QueryName, TQueryAction QueryAction, const TVarArray &Params,
                  const QString &UzivatelskyText = QString(), bool AutoCommit = true, bool HlasitChybu = true);
int FastQueryExecWithLastID(const QString &QueryName, TQueryAction QueryAction, int &LastID,
                            const TVarArray &Params, const QString &UzivatelskyText = QString(),
                            bool AutoCommit = true, bool HlasitChybu = true);
bool ExecuteQuery(const QString &QueryName, TQueryAction QueryAction, const TTamsoParamList *ParamList);
void Commit();
void RollBack();
int GetAffectedRowsValue(TRudeIOExecServerMethod *smExec);
int GetLastIDValue(TRudeIOExecServerMethod *smExec);
void DoStartTickQuery(const QString &QueryName, TQueryAction QueryAction);
void DoStopTickQuery();

void TamsoAddParamsNewE(TRudeIOExecServerMethod *smExec, const TVarArray &Params, const QString &QueryName,
                        int qAction, bool AutoCommit, bool AddLastIDParam, bool qError);
void TamsoBasicExecParametersOld(TRudeIOExecServerMethod *smExec, const QString &QueryName, int qAction,
                                 bool qError);
void TamsoAddParamsExecOld(TRudeIOExecServerMethod *smExec, const TTamsoParamList *ParamList);

// ---------------------------------------------------------------------------------------------
// Result-set queries

ZP_DECLARE_EXCEPTION(ERunSQLAnyPrepare, Exception);
ZP_DECLARE_EXCEPTION(ERunSQLPrepare, ERunSQLAnyPrepare);

// Prepares and opens (up to cAttemptCnt times) the query into dm->smResultSet. Raises
// ERunSQLPrepare when the parameters cannot be prepared; nothing from the open.
void RunSQL(const QString &QueryName, TdmZpFrame *dm, bool AttemptAfterFirstError, int FetchRows,
            const TVarArray &Params, TQueryAction QueryAction);
bool FastQueryOpen(TdmZpFrame *dm, const QString &QueryName, TQueryAction QueryAction, const TVarArray &Params,
                   const QString &UzivatelskyText = QString(), int FetchRows = cFetchAll, bool HlasitChybu = true);
bool FastQueryViewDetail(TdmZpFrame *dm, const QString &QueryName, const TVarArray &Params,
                         int FetchRows = cFetchAll, bool HlasitChybu = true);
bool SMResultSetCheck(TRudeIOServerMethodDataSet *smResultSet);
bool DMCheck(TdmZpFrame *dm);

// ---------------------------------------------------------------------------------------------
// Result readers: the field of the current row, or the default (they never raise)

QString GetStrField(TdmZpFrame *dm, const QString &FieldName, const QString &DefaultValue);
QString GetStrDateField(TdmZpFrame *dm, const QString &FieldName, const QString &DefaultValue);
std::int32_t GetIntField(TdmZpFrame *dm, const QString &FieldName, std::int32_t DefaultValue);
double GetFloatField(TdmZpFrame *dm, const QString &FieldName, double DefaultValue);
TDateTime GetDateField(TdmZpFrame *dm, const QString &FieldName, TDateTime DefaultValue);
double GetDateTimeField(TdmZpFrame *dm, const QString &FieldName, double DefaultValue);
QByteArray GetBinField(TdmZpFrame *dm, const QString &FieldName, const QByteArray &DefaultValue);
QByteArray GetBinAField(TdmZpFrame *dm, const QString &FieldName, const QByteArray &DefaultValue);
Variant GetVarField(TdmZpFrame *dm, const QString &FieldName);

// Single-value queries: the field (empty name: the first column) of the first row.
std::int32_t GetQueryValue(const QString &QueryName, TQueryAction QueryAction, const TVarArray &Params,
                           std::int32_t DefaultValue, bool HlasitChybu, const QString &FieldName = QString());
double GetQueryValueF(const QString &QueryName, TQueryAction QueryAction, const TVarArray &Params,
                      double DefaultValue, bool HlasitChybu, const QString &FieldName = QString());
QString GetQueryValueS(const QString &QueryName, TQueryAction QueryAction, const TVarArray &Params,
                       const QString &DefaultValue, bool HlasitChybu, const QString &FieldName = QString());
QByteArray GetQueryValueB(const QString &QueryName, TQueryAction QueryAction, const TVarArray &Params,
                          const QByteArray &DefaultValue, bool HlasitChybu, const QString &FieldName = QString());
QByteArray GetQueryValueBA(const QString &QueryName, TQueryAction QueryAction, const TVarArray &Params,
                           const QByteArray &DefaultValue, bool HlasitChybu, const QString &FieldName = QString());
double GetQueryValueD(const QString &QueryName, TQueryAction QueryAction, const TVarArray &Params,
                      double DefaultValue, bool HlasitChybu, const QString &FieldName = QString());

// Combo filling: ids (first column, always as texts) and texts (second column); the optional
// columns "TAG", "STATUS", "COLOR", "INDENT", "HINT" when named in Fields and the result has more
// than two. The result is DMCheck of the result set.
bool FillItemsZpCombo(IZpComboItems *ComboBox, const QString &QueryName, TQueryAction QueryAction,
                      const TVarArray &Params, const QStringList &Fields, bool PreserveSelection);
bool FillItemsZpCombo(IZpComboItems *ComboBox, TdmZpFrame *dm, const QStringList &Fields, bool PreserveSelection);
