#pragma once
// The records-service request core. The program never speaks to the records service itself: a
// request is one call of the server method smExec whose parameters name a request template of
// the server (ESPIS_SQLNAME), carry the values and the template elements to remove
// (ESPIS_XML_REM_...), and come back with the result, the service's status, the error text and the
// XML of request and answer. FastEDocCore runs the call and turns the service's failures into
// texts for the user; the path routines read the service's XML answers by element paths (local
// names joined by "|", starting below the document element).
#include "program/records/SpisovkaZasilkaParametry.h"

#include "platform/DateUtils.h"
#include "platform/XmlDom.h"

#include <QString>
#include <QStringList>

#include <functional>

class TRudeIOExecServerMethod;
class TZpParams;
class TZasilka;
class TEspisXml;

// IXMLNode of the platform's document object model.
using IXMLNode = const TXmlNode *;

// A value that starts with it is a free text instead of a records-service code (cDataDelimiter,
// between the postal services, comes with the dispatch tables).
inline const QString cTxtPrefix = QStringLiteral("txt_");

// One SOAP fault of an answer.
struct TEspisChyba
{
    QString FaultCode, FaultString, ErrorCode, ErrorMessage;
};

// The texts FastEDocCore gives to the service's failures.
extern const QString cEspisTextVypadek;
extern const QString cEspisTextPrava;
extern const QString cEspisTextChybaESPIS;
extern const QString cEspisTextNedokoncenoVypraveni;

// The notice to the developers when the records service is out: the records rules' message to the
// developers, unless a test puts its own in its place (an empty function restores the rules').
using TEspisDeveloperNotice = std::function<void(const QString &Text, const QString &Subject, const QString &Summary)>;
void SetEspisDeveloperNotice(TEspisDeveloperNotice Notice);

// Runs the prepared request (ESPIS_LOG_ERROR is added), sets SpisovkaLastError and copies the XML
// into aEspisXml when given. The result is ESPIS_RESULT. A failure of the call itself propagates.
int FastEDocCore(TRudeIOExecServerMethod *smExec, TEspisXml *aEspisXml, bool aRaiseException);
// What FastEDocCore makes of the call's outputs once the call has run.
int FastEDocCoreAnswer(TZpParams *Params, TEspisXml *aEspisXml, bool aRaiseException);

void ParseElementPath(const QString &aPath, QStringList &aNodes, const QString &aDataDelimiter);
void ParseStrData(const QString &aPath, TStringArray &aNodes, const QString &ADataDelimiter);
bool ExistujeXmlElement(IXMLNode aRootNode, const QString &aElemPath);
IXMLNode VratXmlElement(IXMLNode aRootNode, const QString &aElemPath);
QString VratStrXmlElement(IXMLNode aRootNode, const QString &aElemPath, const QString &aDefValue);
int VratIntXmlElement(IXMLNode aRootNode, const QString &aElemPath, int aDefValue);
TDateTime VratDateTimeXmlElement(IXMLNode aRootNode, const QString &aElemPath, TDateTime aDefValue);
QString VratNazevNoduBezNameSpace(IXMLNode ANode);
bool IsTextElement(const QString &AElemVal);
QString RemTextPrefix(const QString &AElemVal);
// aDoCoInit is kept for the callers; the document model here needs no per-thread set-up.
bool PrectiDetailEspisChyby(const QString &aEspisResponseXml, TEspisChyba &aChyba, bool aDoCoInit);
QString PridejPostovniSluzbu(const QString &APostSluzba);

// The request builders' helpers: an empty parameter list with ESPIS_SQLNAME first; value, date,
// integer and removal parameters; the standard outputs (after the request's own ones).
void EspisStart(TZpParams *Params, const QString &aSqlName);
void EspisAddStr(TZpParams *Params, const QString &aName, const QString &aValue);
void EspisAddInt(TZpParams *Params, const QString &aName, int aValue);
void EspisAddDateTime(TZpParams *Params, const QString &aName, TDateTime aValue);
void EspisRemove(TZpParams *Params, const QString &aName, const QString &aPath);
void EspisAddOutput(TZpParams *Params, const QString &aName);
void EspisAddStandardOutputs(TZpParams *Params);
QString EspisOutput(TZpParams *Params, const QString &aName);
// The code-or-text rule: a value beginning with cTxtPrefix goes without it in aTextParam and the
// Id element is removed; any other value goes in aIdParam and the Text element is removed.
void EspisAddCodeOrText(TZpParams *Params, const QString &aValue, const QString &aTextParam, const QString &aIdParam,
                        const QString &aRemIdName, const QString &aRemIdPath, const QString &aRemTextName,
                        const QString &aRemTextPath);
// The postal services ("|"-separated) as the XML fragments of PridejPostovniSluzbu joined by CR LF.
QString EspisPostovniSluzby(const QString &aPostovniSluzba);
// The consignment's manner of handling, postal services and kind, below the consignment element
// aZasilkaPath; an empty kind removes both of its elements.
void EspisAddZpusobZasilky(TZpParams *Params, TZasilka *aZasilka, const QString &aZasilkaPath);
// The hourglass for the life of the object, ended on every way out.
class TEspisBusy
{
public:
    TEspisBusy();
    ~TEspisBusy();
    TEspisBusy(const TEspisBusy &) = delete;
    TEspisBusy &operator=(const TEspisBusy &) = delete;
};
// The text cut to its first aLength characters, then escaped: the service's limit counts the
// characters of the text, and a cut never splits an entity or a surrogate pair.
QString EspisEscapedCut(const QString &aValue, int aLength);
