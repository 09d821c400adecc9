/*
 * Carries a request to the ESPIS records service through a parameter list and reads the answer
 * back from the same list. A caller starts the list with EspisStart, adds values, removal paths
 * and outputs, then runs FastEDocCore, which executes the server method and lets
 * FastEDocCoreAnswer translate known failures into texts for the user. The result is an integer,
 * while the error text travels through the shared SpisovkaLastError. The XML helpers walk answers
 * by element paths and fall back to defaults. Values marked with cTxtPrefix are free text, others
 * are codes, and the two go into different parameters.
 */
#include "program/records/SpisovkaEspisCore.h"

#include "program/records/SpisovkaErrors.h"
#include "program/records/SpisovkaEspisValues.h"
#include "program/records/SpisovkaPravidla.h"
#include "program/records/SpisovkaZasilka.h"

#include "program/startup/uDef.h"

#include "package/dataset/ZpDatasetParams.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "platform/Controls.h"

const QString cEspisTextVypadek = QStringLiteral("Došlo k výpadku serveru spisové služby!\r\n"
                                                 "Pokud problém přetrvává, zadejte prosím požadavek do požadavkového systému.");
const QString cEspisTextPrava = QStringLiteral("Nemáte v ESPIS dostatečná práva na provedení této operace!");
const QString cEspisTextChybaESPIS = QStringLiteral("Došlo k chybě v ESPIS!\r\n"
                                                    "Pokud problém přetrvává, zadejte prosím požadavek do požadavkového systému.");
const QString cEspisTextNedokoncenoVypraveni = QStringLiteral(
    "Dokument není možné vyřídit, protože nemá dokončeno vypravení!\r\n"
    "Vypravení buď ještě nebylo zpracováno výpravnou nebo se čeká na potvrzení jeho doručení.\r\n\r\n"
    "Zkuste prosím požadovanou akci provést později.\r\n"
    "Pokud problém přetrvává, zadejte prosím požadavek do požadavkového systému.");

namespace {

// The one shared handler, created on first use. It is returned by reference so that
// SetEspisDeveloperNotice can replace it and FastEDocCoreAnswer can call it.
TEspisDeveloperNotice &EspisNotice()
{
    static TEspisDeveloperNotice Notice;
    return Notice;
}

// A missing parameter and an empty one both give an empty string; where the difference matters,
// FindParam has to be asked directly.
QString EspisParamText(TZpParams *Params, const QString &Name)
{
    const TZpParam *P = Params->FindParam(Name);
    return P ? P->AsString() : QString();
}

// The offending value and its length from a schema validator's message about a too long value.
// The validator names the value's own length after "with length = " and the allowed one after
// "maxLength '"; the user is told the allowed one when the message has it.
bool EspisLengthText(const QString &Message, QString &Text)
{
    static const QString cValue = QStringLiteral("valid: Value '");
    static const QString cLength = QStringLiteral("' with length = '");
    static const QString cMax = QStringLiteral("maxLength '");
    const qsizetype v = Message.indexOf(cValue);
    const qsizetype l = Message.indexOf(cLength);
    // Both marks are needed; without them Text stays untouched and the caller keeps its earlier
    // error text.
    if (v < 0 || l < 0)
        return false;
    // For "valid: Value 'ABCDE' with length = '5'" followed by "maxLength '3'", Value becomes
    // ABCDE and Length first becomes 5. The later mark then replaces it with 3, so the user reads
    // that ABCDE exceeded the allowed length 3.
    QString Rest = Message.mid(v + cValue.size());
    const QString Value = Rest.left(Rest.indexOf(cLength) < 0 ? Rest.size() : Rest.indexOf(cLength));
    QString After = Message.mid(l + cLength.size());
    QString Length = After.left(After.indexOf(QLatin1Char('\'')) < 0 ? After.size() : After.indexOf(QLatin1Char('\'')));
    const qsizetype m = After.indexOf(cMax);
    if (m >= 0) {
        const QString Max = After.mid(m + cMax.size());
        const qsizetype End = Max.indexOf(QLatin1Char('\''));
        // An empty or unclosed limit is ignored, and the value's own length stays in the text.
        if (End > 0)
            Length = Max.left(End);
    }
    Text = QStringLiteral("Hodnota \"") + Value + QStringLiteral("\" překročila povolenou délku ") + Length +
           QStringLiteral(" znaků.");
    return true;
}

} // namespace

// Replaces the handler for the whole program. Setting an empty one brings back
// PosliZpravuProgramatorovi as the way to send the notice.
void SetEspisDeveloperNotice(TEspisDeveloperNotice Notice)
{
    EspisNotice() = std::move(Notice);
}

int FastEDocCore(TRudeIOExecServerMethod *smExec, TEspisXml *aEspisXml, bool aRaiseException)
{
    TZpParams *Params = smExec->Params();
    // This must come after EspisStart, which clears the list, and before Execute, which sends it.
    Params->CreateParam(ftInteger, QStringLiteral("ESPIS_LOG_ERROR"), ptInputOutput)->SetAsInteger(aRaiseException ? 1 : 0);
    smExec->Execute();
    return FastEDocCoreAnswer(Params, aEspisXml, aRaiseException);
}

// Works on an already answered list, so it can be used without running a server method. A missing
// ESPIS_RESULT counts as 0.
int FastEDocCoreAnswer(TZpParams *Params, TEspisXml *aEspisXml, bool aRaiseException)
{
    const TZpParam *ResultParam = Params->FindParam(QStringLiteral("ESPIS_RESULT"));
    const int Result = ResultParam ? ResultParam->AsInteger() : 0;
    // The presence of the parameter is tested, not its text. EspisAddStandardOutputs always
    // creates it, so after such a call an empty error text clears SpisovkaLastError, while a list
    // without the parameter leaves the previous error in place.
    if (Params->FindParam(QStringLiteral("ESPIS_ERROR"))) {
        SpisovkaLastError = EspisParamText(Params, QStringLiteral("ESPIS_ERROR"));
        const QString Kod = EspisParamText(Params, QStringLiteral("ESPIS_OPERACE_STATUS_KOD"));
        const QString Popis = EspisParamText(Params, QStringLiteral("ESPIS_OPERACE_STATUS_POPIS"));
        const QString Odpoved = EspisParamText(Params, QStringLiteral("ESPIS_XML_RESPONSE"));
        // During an outage the response holds an HTML error page, recognised by its title, instead
        // of a service answer.
        if (Odpoved.contains(QStringLiteral("503 Service Unavailable</title>"))) {
            SpisovkaLastError = cEspisTextVypadek;
            // The notice is a courtesy: its own failure is not the user's concern.
            const QString Predmet = QStringLiteral("Výpadek ESPISu!");
            const QString Shrnuti = QStringLiteral("Došlo k výpadku serveru spisové služby!");
            try {
                if (EspisNotice())
                    EspisNotice()(Odpoved, Predmet, Shrnuti);
                else
                    PosliZpravuProgramatorovi(Odpoved, Predmet, Shrnuti);
            } catch (const std::exception &) {
            }
        }
        // From here on the checks run in sequence and each match overwrites the text set before
        // it, so the last match wins. Moving one changes which message the user sees when several
        // apply.
        if (Kod == QLatin1String("C-30012"))
            SpisovkaLastError = cEspisTextPrava;
        if (Kod == QLatin1String("9999") && Popis.contains(QStringLiteral("java.net.UnknownHostException")))
            SpisovkaLastError = cEspisTextChybaESPIS;
        TEspisChyba Chyba;
        QString Delka;
        // The parse comes first because it fills Chyba for the tests after it. Delka is used only
        // when EspisLengthText could build a sentence, so an unexpected wording keeps the earlier
        // message.
        if (PrectiDetailEspisChyby(Odpoved, Chyba, true) && Chyba.FaultString == QLatin1String("Client Error") &&
            Chyba.ErrorCode == QLatin1String("9999") && Chyba.ErrorMessage.contains(QStringLiteral("Error:cvc-maxLength-valid")) &&
            Chyba.ErrorMessage.contains(QStringLiteral("with length = ")) && EspisLengthText(Chyba.ErrorMessage, Delka))
            SpisovkaLastError = Delka;
        if (Kod == QLatin1String("C-30327"))
            SpisovkaLastError = cEspisTextNedokoncenoVypraveni;
        // The soft raise returns, so the XML below is still handed over and the caller still gets
        // Result.
        if (aRaiseException && !SpisovkaLastError.isEmpty())
            RaiseExceptionESpisovkaSoft();
    }
    // The texts are copied on success as well as on failure; a caller who does not need them
    // passes null.
    if (aEspisXml) {
        aEspisXml->SetRequest(EspisParamText(Params, QStringLiteral("ESPIS_XML_REQUEST")));
        aEspisXml->SetResponse(EspisParamText(Params, QStringLiteral("ESPIS_XML_RESPONSE")));
    }
    return Result;
}

// With the delimiter "|", "a||b" gives a, an empty part and b, while "a|" gives just a, because an
// empty rest is not added. Only the last part is trimmed. The delimiter is expected to be one
// character long, as one character is dropped after each cut.
void ParseElementPath(const QString &aPath, QStringList &aNodes, const QString &aDataDelimiter)
{
    aNodes.clear();
    QString Rest = aPath;
    // An empty delimiter would be found at position 0 every time, even in an emptied rest, and the
    // loop would not end. The whole path is then one part.
    if (!aDataDelimiter.isEmpty()) {
        qsizetype At;
        while ((At = Rest.indexOf(aDataDelimiter)) >= 0) {
            aNodes.append(Rest.left(At));
            Rest.remove(0, At + 1);
        }
    }
    if (!Rest.isEmpty())
        aNodes.append(Rest.trimmed());
}

void ParseStrData(const QString &aPath, TStringArray &aNodes, const QString &ADataDelimiter)
{
    ParseElementPath(aPath, aNodes, ADataDelimiter);
}

// Each name is looked up in the node found before it, and the first one missing ends the walk with
// null. The path starts below aRootNode, so the root's own name does not belong in it. A null root
// or an empty path also gives null.
IXMLNode VratXmlElement(IXMLNode aRootNode, const QString &aElemPath)
{
    if (!aRootNode)
        return nullptr;
    QStringList Names;
    ParseElementPath(aElemPath, Names, cDataDelimiter);
    if (Names.isEmpty())
        return nullptr;
    IXMLNode Node = aRootNode;
    for (const QString &Name : Names) {
        Node = Node->FindNode(Name);
        if (!Node)
            return nullptr;
    }
    return Node;
}

bool ExistujeXmlElement(IXMLNode aRootNode, const QString &aElemPath)
{
    return VratXmlElement(aRootNode, aElemPath) != nullptr;
}

// The default is only for a missing element and is returned without decoding; an element that
// exists but is empty gives its own empty text.
QString VratStrXmlElement(IXMLNode aRootNode, const QString &aElemPath, const QString &aDefValue)
{
    IXMLNode Node = VratXmlElement(aRootNode, aElemPath);
    return Node ? DecodeXmlElements(Node->Text()) : aDefValue;
}

// The default passes through the text form, so a missing element and an unreadable number end the
// same way: " 42 " gives 42, "4x" gives aDefValue.
int VratIntXmlElement(IXMLNode aRootNode, const QString &aElemPath, int aDefValue)
{
    bool Ok = false;
    const int R = VratStrXmlElement(aRootNode, aElemPath, QString::number(aDefValue)).trimmed().toInt(&Ok);
    return Ok ? R : aDefValue;
}

// Unlike the text variant, an empty element counts as missing here. A text that
// XmlDatumCasProProgram rejects with a standard exception also gives the default.
TDateTime VratDateTimeXmlElement(IXMLNode aRootNode, const QString &aElemPath, TDateTime aDefValue)
{
    const QString Text = VratStrXmlElement(aRootNode, aElemPath, QString());
    if (Text.isEmpty())
        return aDefValue;
    try {
        return XmlDatumCasProProgram(Text);
    } catch (const std::exception &) {
        return aDefValue;
    }
}

// "soap:Body" in a namespace becomes "Body". A node without a namespace keeps its full name, even
// with a colon in it.
QString VratNazevNoduBezNameSpace(IXMLNode ANode)
{
    if (!ANode)
        return QString();
    if (ANode->NamespaceURI().isEmpty())
        return ANode->NodeName();
    QString Name = ANode->NodeName();
    const qsizetype Colon = Name.indexOf(QLatin1Char(':'));
    return Colon < 0 ? Name : Name.mid(Colon + 1);
}

bool IsTextElement(const QString &AElemVal)
{
    return AElemVal.startsWith(cTxtPrefix, Qt::CaseSensitive);
}

// A value without the prefix comes back unchanged, so codes can be passed through as well.
QString RemTextPrefix(const QString &AElemVal)
{
    return IsTextElement(AElemVal) ? AElemVal.mid(cTxtPrefix.size()) : AElemVal;
}

// aChyba is emptied first, so nothing of an earlier error survives. False means that the text did
// not parse or holds no Fault. True does not promise a code or a message, since a Fault without
// detail leaves both empty.
bool PrectiDetailEspisChyby(const QString &aEspisResponseXml, TEspisChyba &aChyba, bool /*aDoCoInit*/)
{
    aChyba = TEspisChyba();
    try {
        const std::unique_ptr<TXmlDocument> Doc = TXmlDocument::LoadXML(aEspisResponseXml);
        IXMLNode Root = Doc->DocumentElement();
        if (!ExistujeXmlElement(Root, QStringLiteral("Body|Fault")))
            return false;
        aChyba.FaultCode = VratStrXmlElement(Root, QStringLiteral("Body|Fault|faultcode"), QString());
        aChyba.FaultString = VratStrXmlElement(Root, QStringLiteral("Body|Fault|faultstring"), QString());
        if (ExistujeXmlElement(Root, QStringLiteral("Body|Fault|detail"))) {
            aChyba.ErrorCode = VratStrXmlElement(Root, QStringLiteral("Body|Fault|detail|errorcode"), QString());
            aChyba.ErrorMessage = VratStrXmlElement(Root, QStringLiteral("Body|Fault|detail|errormessage"), QString());
        }
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

QString PridejPostovniSluzbu(const QString &APostSluzba)
{
    if (IsTextElement(APostSluzba))
        return QStringLiteral("<v:PostovniSluzbaText>") + RemTextPrefix(APostSluzba) + QStringLiteral("</v:PostovniSluzbaText>");
    return QStringLiteral("<v:PostovniSluzbaId>") + APostSluzba + QStringLiteral("</v:PostovniSluzbaId>");
}

// Must be the first step of a request, because it drops whatever the list held before, outputs
// included.
void EspisStart(TZpParams *Params, const QString &aSqlName)
{
    Params->Clear();
    EspisAddStr(Params, QStringLiteral("ESPIS_SQLNAME"), aSqlName);
}

void EspisAddStr(TZpParams *Params, const QString &aName, const QString &aValue)
{
    Params->CreateParam(ftString, aName, ptInput)->SetAsString(aValue);
}

void EspisAddInt(TZpParams *Params, const QString &aName, int aValue)
{
    Params->CreateParam(ftInteger, aName, ptInput)->SetAsInteger(aValue);
}

void EspisAddDateTime(TZpParams *Params, const QString &aName, TDateTime aValue)
{
    Params->CreateParam(ftDateTime, aName, ptInput)->SetAsDateTime(aValue);
}

// Nothing is removed here: the path of the unwanted element is only added to the list as a text
// value for the server method.
void EspisRemove(TZpParams *Params, const QString &aName, const QString &aPath)
{
    EspisAddStr(Params, aName, aPath);
}

// Created as input and output so that the server method can write its answer into it; the empty
// start value stands until then.
void EspisAddOutput(TZpParams *Params, const QString &aName)
{
    Params->CreateParam(ftString, aName, ptInputOutput)->SetAsString(QString());
}

// These are the parameters that FastEDocCoreAnswer reads, so they have to be in the list before
// the server method runs.
void EspisAddStandardOutputs(TZpParams *Params)
{
    EspisAddOutput(Params, QStringLiteral("ESPIS_OPERACE_STATUS_KOD"));
    EspisAddOutput(Params, QStringLiteral("ESPIS_OPERACE_STATUS_POPIS"));
    Params->CreateParam(ftInteger, QStringLiteral("ESPIS_RESULT"), ptInputOutput)->SetAsInteger(0);
    EspisAddOutput(Params, QStringLiteral("ESPIS_ERROR"));
    EspisAddOutput(Params, QStringLiteral("ESPIS_XML_REQUEST"));
    EspisAddOutput(Params, QStringLiteral("ESPIS_XML_RESPONSE"));
}

QString EspisOutput(TZpParams *Params, const QString &aName)
{
    return EspisParamText(Params, aName);
}

// The cut comes before the escaping, as a later cut could split an escaped character in two. The
// result can therefore be longer than aLength.
QString EspisEscapedCut(const QString &aValue, int aLength)
{
    return EncodeXmlElements(LeftWhole(aValue, aLength));
}

// Fills one of the two parameters and names the element of the other for removal, so that the
// request does not carry both a code and a text for the same value.
void EspisAddCodeOrText(TZpParams *Params, const QString &aValue, const QString &aTextParam, const QString &aIdParam,
                        const QString &aRemIdName, const QString &aRemIdPath, const QString &aRemTextName,
                        const QString &aRemTextPath)
{
    if (IsTextElement(aValue)) {
        EspisAddStr(Params, aTextParam, RemTextPrefix(aValue));
        EspisRemove(Params, aRemIdName, aRemIdPath);
    } else {
        EspisAddStr(Params, aIdParam, aValue);
        EspisRemove(Params, aRemTextName, aRemTextPath);
    }
}

// Each item chooses between text and code on its own, so one list may mix both. An empty list
// gives an empty string.
QString EspisPostovniSluzby(const QString &aPostovniSluzba)
{
    TStringArray Items;
    ParseStrData(aPostovniSluzba, Items, cDataDelimiter);
    QStringList Fragments;
    for (const QString &Item : Items)
        Fragments.append(PridejPostovniSluzbu(Item));
    return Fragments.join(QStringLiteral("\r\n"));
}

// Tied to the lifetime of the object: the destructor ends the busy state on every way out of the
// block, also when an exception passes.
TEspisBusy::TEspisBusy()
{
    DoStartWorking(crHourGlass);
}

TEspisBusy::~TEspisBusy()
{
    DoStopWorking();
}

void EspisAddZpusobZasilky(TZpParams *Params, TZasilka *aZasilka, const QString &aZasilkaPath)
{
    // With aZasilkaPath "A|B", Path("DruhZasilkyId") gives "A|B|DruhZasilkyId".
    const auto Path = [&](const char *aRest) { return aZasilkaPath + QLatin1Char('|') + QLatin1String(aRest); };
    EspisAddCodeOrText(Params, aZasilka->ZpusobManipulaceAsString(), QStringLiteral("ESPIS_ZAS_MANIPULACE_TEXT"),
                       QStringLiteral("ESPIS_ZAS_MANIPULACE_ID"), QStringLiteral("ESPIS_XML_REM_ZAS_MANIPULACE_ID"),
                       Path("ZpusobManipulaceId"), QStringLiteral("ESPIS_XML_REM_ZAS_MANIPULACE_TEXT"),
                       Path("ZpusobManipulaceText"));
    EspisAddStr(Params, QStringLiteral("ESPIS_ZAS_POSTOVNI_SLUZBY"), EspisPostovniSluzby(aZasilka->PostovniSluzba()));
    // An empty kind has neither code nor text, so both elements are removed. EspisAddCodeOrText
    // would take the empty value for a code and send an empty id.
    if (aZasilka->DruhZasilky().isEmpty()) {
        EspisRemove(Params, QStringLiteral("ESPIS_XML_REM_ZAS_DRUH_ID"), Path("DruhZasilkyId"));
        EspisRemove(Params, QStringLiteral("ESPIS_XML_REM_ZAS_DRUH_TEXT"), Path("DruhZasilkyText"));
    } else {
        EspisAddCodeOrText(Params, aZasilka->DruhZasilky(), QStringLiteral("ESPIS_ZAS_DRUH_TEXT"),
                           QStringLiteral("ESPIS_ZAS_DRUH_ID"), QStringLiteral("ESPIS_XML_REM_ZAS_DRUH_ID"),
                           Path("DruhZasilkyId"), QStringLiteral("ESPIS_XML_REM_ZAS_DRUH_TEXT"), Path("DruhZasilkyText"));
    }
}
