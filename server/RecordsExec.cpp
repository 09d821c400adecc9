/*
 * Carries out a records-service call whose inputs and outputs share one parameter list.
 * HandleRecordsRequest finds the template, CallRecordsService builds and sends the request, and
 * ReadRecordsAnswer takes the XML answer apart. The inner steps hand back a TRecordsOutcome, which
 * HandleRecordsRequest alone writes to ESPIS_RESULT and ESPIS_ERROR; the request, the raw answer
 * and the service's status go into the parameters as soon as they are known.
 */
#include "server/RecordsExec.h"

#include "server/RecordsRequest.h"
#include "server/RecordsService.h"
#include "server/RecordsTemplates.h"
#include "server/ServerLog.h"

#include "package/dataset/ZpDatasetParams.h"
#include "platform/XmlDom.h"

namespace zs {

namespace {

const QString cRecordsTemplateParam = QStringLiteral("ESPIS_SQLNAME");
const QString cRecordsContentParam = QStringLiteral("ESPIS_SOUBOR_CONTENT");

// Sets the output of that name. A request may carry a name twice, first as an input and then as
// the output (a case file's mark): the output is what goes back, so every output-typed parameter
// of the name takes the value (the first of the name when none is output-typed).
void RxSet(TZpParams *Params, const QString &Name, const QString &Value)
{
    bool set = false;
    for (int i = 0; i < Params->Count(); ++i) {
        TZpParam *p = Params->Items(i);
        const TZpParamType t = p->ParamType();
        if (p->Name().compare(Name, Qt::CaseInsensitive) == 0 && (t == ptOutput || t == ptInputOutput || t == ptResult)) {
            p->SetAsString(Value);
            set = true;
        }
    }
    // A name the call does not carry is passed over, so a caller lists just the outputs it wants.
    if (!set)
        if (TZpParam *p = Params->FindParam(Name))
            p->SetAsString(Value);
}

void RxSetResult(TZpParams *Params, int Value)
{
    if (TZpParam *p = Params->FindParam(QStringLiteral("ESPIS_RESULT")))
        p->SetAsInteger(Value);
}

// Follows a path such as "OperaceStatus|Kod" one child at a time. A null start or a missing step
// gives null, so callers can pass on a node they have not tested.
TXmlNode *RxFind(TXmlNode *N, const QString &Path)
{
    for (const QString &name : Path.split(QLatin1Char('|'))) {
        if (!N)
            return nullptr;
        N = N->FindNode(name);
    }
    return N;
}

// The defaults mean success, which is what "return {}" relies on.
struct TRecordsOutcome
{
    int Result = cRecordsResultOk;
    QString Error;
};

// Reads the answer into the outputs; the outcome of the call.
TRecordsOutcome ReadRecordsAnswer(TZpParams *Params, const TRecordsTemplate &Template, const TRecordsAnswer &Answer)
{
    // The body is parsed before the HTTP status is judged, because a SOAP fault normally arrives
    // with HTTP 500 and its cause would be lost otherwise.
    std::unique_ptr<TXmlDocument> doc;
    try {
        doc = TXmlDocument::LoadXML(Answer.Body);
    } catch (const EXmlDomError &) {
        if (Answer.HttpStatus != 200)
            return {cRecordsResultUnavailable,
                    QStringLiteral("Spisová služba není dostupná (HTTP %1).").arg(Answer.HttpStatus)};
        return {cRecordsResultUnavailable, QStringLiteral("Odpovědi spisové služby nelze porozumět.")};
    }
    TXmlNode *body = doc->DocumentElement()->FindNode(QStringLiteral("Body"));
    if (TXmlNode *fault = body ? body->FindNode(QStringLiteral("Fault")) : nullptr) {
        const QString faultString = RxFind(fault, QStringLiteral("faultstring")) ? RxFind(fault, QStringLiteral("faultstring"))->Text() : QString();
        TXmlNode *code = RxFind(fault, QStringLiteral("detail|errorcode"));
        TXmlNode *message = RxFind(fault, QStringLiteral("detail|errormessage"));
        // The service's own message is preferred; the general faultstring stands in when the
        // detail has none.
        const QString text = message ? message->Text() : faultString;
        RxSet(Params, QStringLiteral("ESPIS_OPERACE_STATUS_KOD"), code ? code->Text() : QString());
        RxSet(Params, QStringLiteral("ESPIS_OPERACE_STATUS_POPIS"), text);
        return {cRecordsResultRefused, QStringLiteral("Spisová služba požadavek odmítla: ") + text};
    }
    // The answer is the first child of Body whatever its name, so no template has to name its
    // response element.
    TXmlNode *response = body && body->ChildCount() > 0 ? body->Child(0) : nullptr;
    TXmlNode *kod = RxFind(response, QStringLiteral("OperaceStatus|Kod"));
    // A missing response also ends here, since RxFind then gives no code. An answer with a status
    // code is still turned down when HTTP does not say 200.
    if (Answer.HttpStatus != 200 || !kod)
        return {cRecordsResultUnavailable, Answer.HttpStatus != 200
                                               ? QStringLiteral("Spisová služba není dostupná (HTTP %1).").arg(Answer.HttpStatus)
                                               : QStringLiteral("Odpověď spisové služby nemá stav operace.")};
    TXmlNode *popis = RxFind(response, QStringLiteral("OperaceStatus|Popis"));
    RxSet(Params, QStringLiteral("ESPIS_OPERACE_STATUS_KOD"), kod->Text());
    RxSet(Params, QStringLiteral("ESPIS_OPERACE_STATUS_POPIS"), popis ? popis->Text() : QString());
    // The code is compared as text: "0000" is success, while "0" would count as a refusal.
    if (kod->Text() != QLatin1String("0000"))
        return {cRecordsResultRefused, popis && !popis->Text().isEmpty()
                                           ? popis->Text()
                                           : QStringLiteral("Spisová služba požadavek odmítla (stav %1).").arg(kod->Text())};
    // An element missing from the answer leaves its parameter as the caller sent it; an empty one
    // sets an empty text.
    for (const auto &[name, path] : Template.Outputs)
        if (TXmlNode *e = RxFind(response, path))
            RxSet(Params, name, e->Text());
    return {};
}

// Builds the request (with the content of a file named by its file-store id), sends it and reads
// the answer. Throws ERecordsRequest for a request that cannot be built.
TRecordsOutcome CallRecordsService(TZpParams *Params, const TRecordsTemplate &Template, IRecordsService &Service,
                                   const TRecordsContentReader &ReadContent)
{
    // Unset means that the call names no file. An empty file still sets it, to an empty text, so
    // that the file's id is not sent in place of the content.
    std::optional<QString> content;
    if (const TZpParam *c = Params->FindParam(cRecordsContentParam)) {
        bool ok = false;
        // Blanks around the id are allowed: " 42 " reads file 42. An empty or non-numeric value
        // ends the call before anything is sent.
        const qint64 id = c->AsString().trimmed().toLongLong(&ok);
        if (!ok)
            return {cRecordsResultBadRequest, QStringLiteral("Soubor pro spisovou službu nemá platné číslo v úložišti.")};
        try {
            // Raw bytes cannot stand in XML, hence base64; it is pure ASCII, so the Latin-1
            // conversion loses nothing.
            content = QString::fromLatin1(ReadContent(id).toBase64());
        } catch (const Exception &E) {
            return {cRecordsResultNoContent, QStringLiteral("Soubor %1 nelze z úložiště přečíst: %2").arg(id).arg(E.Message)};
        }
    }
    const TRecordsValueSource params = RecordsParamValues(*Params);
    // Puts the file's content where the parameter itself holds just the id; other names go through
    // to the call's values. It refers to locals of this function and must not outlive it.
    const TRecordsValueSource values = [&](const QString &Name) -> std::optional<QString> {
        if (content && Name == cRecordsContentParam)
            return content;
        return params(Name);
    };
    const QString request = BuildRecordsRequest(Template, *Params, values);
    // Set before the call, so that the request can still be seen in the outputs when Call throws.
    // The raw answer is likewise kept before it is parsed.
    RxSet(Params, QStringLiteral("ESPIS_XML_REQUEST"), request);
    const TRecordsAnswer answer = Service.Call(request);
    RxSet(Params, QStringLiteral("ESPIS_XML_RESPONSE"), answer.Body);
    return ReadRecordsAnswer(Params, Template, answer);
}

} // namespace

// The parameter's presence is enough, whatever its value; a name without a template is answered by
// HandleRecordsRequest with result 2.
bool IsRecordsRequest(const TZpParams *Params)
{
    return Params && Params->FindParam(cRecordsTemplateParam) != nullptr;
}

void HandleRecordsRequest(TZpParams *Params, IRecordsService &Service, const TRecordsContentReader &ReadContent)
{
    const TZpParam *nameParam = Params->FindParam(cRecordsTemplateParam);
    const QString name = nameParam ? nameParam->AsString() : QString();
    TRecordsOutcome outcome;
    if (const TRecordsTemplate *tpl = FindRecordsTemplate(name)) {
        // Handlers are tried in order, so ERecordsRequest stands first to keep its own result 2
        // and message; other standard exceptions count as a failed service, result 3.
        try {
            outcome = CallRecordsService(Params, *tpl, Service, ReadContent);
        } catch (const ERecordsRequest &E) {
            outcome = {cRecordsResultBadRequest, E.Message};
        } catch (const std::exception &E) {
            outcome = {cRecordsResultUnavailable, QStringLiteral("Spisová služba selhala: ") + QString::fromUtf8(E.what())};
        }
    } else {
        outcome = {cRecordsResultBadRequest, QStringLiteral("Server nezná požadavek spisové služby \"%1\".").arg(name)};
    }
    // Reached on success too, where the empty error text overwrites whatever the caller left in
    // ESPIS_ERROR.
    RxSetResult(Params, outcome.Result);
    RxSet(Params, QStringLiteral("ESPIS_ERROR"), outcome.Error);
    const TZpParam *log = Params->FindParam(QStringLiteral("ESPIS_LOG_ERROR"));
    if (outcome.Result != cRecordsResultOk && log && log->AsInteger() == 1)
        LogError(QStringLiteral("Records service, %1: %2 (%3)").arg(name, outcome.Error).arg(outcome.Result));
}

} // namespace zs
