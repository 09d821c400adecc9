// The records service's answers as the program reads them and the records request path of
// zephro-server. The first byte picks what the rest is:
// - 0: an answer's SOAP fault; 1: an element path (first line) read from an answer (the rest) by
//   the path readers and their typed forms; 2: the small value texts (xs:dateTime, entities, the
//   postal services, the code-or-text prefix, the hold error); 3: the outputs of a call (lines
//   NAME=value) as the request core reads them; 4: a document profile answer read into a document;
// - 5 and 6: a client's request to the server (the second byte picks the template, lines NAME=value
//   the values and removals, a line "----" and what the records service answers: its HTTP status on
//   the first line and its body), answered by that text (5) or by the server's stand-in (6).
// Whatever the bytes, nothing crashes; the server answers every request with its result and error
// outputs and never sends the service a request that is no XML document.
#include "driver/FuzzGui.h"
#include "driver/FuzzSupport.h"

#include "fixtures/MsgBoxResponder.h"

#include "program/records/SpisovkaDokument.h"
#include "program/records/SpisovkaErrors.h"
#include "program/records/SpisovkaEspisCore.h"
#include "program/records/SpisovkaEspisValues.h"
#include "program/records/SpisovkaProfil.h"
#include "program/records/SpisovkaZasilka.h"
#include "program/records/SpisovkaZmeny.h"

#include "server/RecordsExec.h"
#include "server/RecordsService.h"
#include "server/RecordsStandIn.h"
#include "server/RecordsTemplates.h"

#include "package/dataset/ZpDatasetParams.h"
#include "platform/Exceptions.h"
#include "platform/XmlDom.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

// Font caches that fontconfig keeps for the life of the process.
extern "C" const char *__lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace {

using fuzzsupport::Check;

void FuzzFault(const QString &Text)
{
    TEspisChyba Chyba;
    (void)PrectiDetailEspisChyby(Text, Chyba, false);
}

void FuzzPaths(const QString &Input)
{
    const qsizetype Line = Input.indexOf(u'\n');
    const QString Path = Line < 0 ? Input : Input.left(Line);
    QStringList Nodes;
    ParseElementPath(Path, Nodes, QStringLiteral("|"));
    TStringArray Parts;
    ParseStrData(Path, Parts, QStringLiteral("|"));
    if (Line < 0)
        return;
    std::unique_ptr<TXmlDocument> Doc;
    try {
        Doc = TXmlDocument::LoadXML(Input.mid(Line + 1));
    } catch (const EXmlDomError &) {
        return;
    }
    IXMLNode Root = Doc->DocumentElement();
    const bool Exists = ExistujeXmlElement(Root, Path);
    IXMLNode Found = VratXmlElement(Root, Path);
    Check(Exists == (Found != nullptr));
    (void)VratStrXmlElement(Root, Path, QStringLiteral("-"));
    (void)VratIntXmlElement(Root, Path, -1);
    try {
        (void)VratDateTimeXmlElement(Root, Path, 0);
    } catch (const Exception &) {
    }
    if (Found)
        (void)VratNazevNoduBezNameSpace(Found);
}

void FuzzValues(const QString &Text)
{
    try {
        (void)XmlDatumCasProProgram(Text);
    } catch (const EConvertError &) {
    }
    Check(DecodeXmlElements(EncodeXmlElements(Text)) == Text);
    (void)DecodeXmlElements(Text);
    (void)EspisEscapedCut(Text, int(Text.size() / 2));
    try {
        (void)EspisPostovniSluzby(Text);
        (void)PridejPostovniSluzbu(Text);
    } catch (const Exception &) {
    }
    if (IsTextElement(Text))
        Check(cTxtPrefix + RemTextPrefix(Text) == Text);
    for (const bool Tri : {false, true}) {
        SpisovkaLastError = Text;
        PrevedChybuDrzeniZephra(Tri);
    }
}

// The outputs of a call as the wire brings them into the client's parameters.
void FuzzCallOutputs(const QString &Text)
{
    TZpParams Params;
    for (const QString &Line : Text.split(u'\n')) {
        const qsizetype Eq = Line.indexOf(u'=');
        if (Eq <= 0)
            continue;
        const QString Name = Line.left(Eq);
        // The client makes the result an integer output (the names are found in any letter case).
        if (Name.compare(QLatin1String("ESPIS_RESULT"), Qt::CaseInsensitive) == 0)
            Params.CreateParam(ftInteger, Name, ptInputOutput)->SetAsInteger(Line.mid(Eq + 1).toInt());
        else
            Params.CreateParam(ftString, Name, ptInputOutput)->SetAsString(Line.mid(Eq + 1));
    }
    TEspisXml Xml;
    for (const bool Raise : {false, true})
        try {
            (void)FastEDocCoreAnswer(&Params, &Xml, Raise);
        } catch (const Exception &) {
            Check(Raise);
        }
}

// The profile looks its people up on the server, which is not there: the boxes that say so are
// answered as the user would.
void FuzzProfile(const QString &Text)
{
    static TMsgBoxResponder *Boxes = [] {
        fuzzsupport::EnsureGuiApplication();
        return new TMsgBoxResponder;
    }();
    Boxes->Boxes.clear();
    TDokument Dokument;
    try {
        (void)NactiProfilDokumentuOdpoved(&Dokument, Text, false);
    } catch (const Exception &) {
        // An answer that is no XML document, or whose consignment is neither a dispatch nor a
        // delivery, is the records layer's error for the user.
    }
}

// The records service as the input has it answer.
class TAnswering : public zs::IRecordsService
{
public:
    zs::TRecordsAnswer Answer;
    int Calls = 0;
    zs::TRecordsAnswer Call(const QString &RequestXml) override
    {
        ++Calls;
        // Every request the server sends is a whole XML document.
        try {
            (void)TXmlDocument::LoadXML(RequestXml);
        } catch (const EXmlDomError &) {
            Check(false);
        }
        return Answer;
    }
};

// The stand-in, which checks the request the same way before it answers.
class TCheckedStandIn : public zs::IRecordsService
{
public:
    zs::TRecordsStandIn StandIn{fuzzsupport::ScratchFolder() + QStringLiteral("/zephro-espis.db")};
    zs::TRecordsAnswer Call(const QString &RequestXml) override
    {
        try {
            (void)TXmlDocument::LoadXML(RequestXml);
        } catch (const EXmlDomError &) {
            Check(false);
        }
        return StandIn.Call(RequestXml);
    }
};

void FuzzServer(const uint8_t *Data, size_t Size, bool UseStandIn)
{
    if (Size == 0)
        return;
    const std::vector<zs::TRecordsTemplate> &Templates = zs::RecordsTemplates();
    const QString Input = QString::fromUtf8(reinterpret_cast<const char *>(Data + 1), qsizetype(Size - 1));
    const qsizetype Split = Input.indexOf(QStringLiteral("\n----\n"));
    const QString Request = Split < 0 ? Input : Input.left(Split);
    const QString Reply = Split < 0 ? QString() : Input.mid(Split + 6);
    const zs::TRecordsTemplate &Template = Templates[Data[0] % Templates.size()];
    QStringList Outputs = {QStringLiteral("ESPIS_RESULT"), QStringLiteral("ESPIS_ERROR"), QStringLiteral("ESPIS_XML_REQUEST"),
                           QStringLiteral("ESPIS_XML_RESPONSE"), QStringLiteral("ESPIS_OPERACE_STATUS_KOD"),
                           QStringLiteral("ESPIS_OPERACE_STATUS_POPIS"), QStringLiteral("ESPIS_LOG_ERROR")};
    for (const auto &[Output, Path] : Template.Outputs)
        Outputs << Output;
    TZpParams P;
    P.CreateParam(ftString, QStringLiteral("ESPIS_SQLNAME"), ptInput)->SetAsString(Template.Name);
    // The values and removals; a client sends no input of an output's name.
    for (const QString &Line : Request.split(u'\n')) {
        const qsizetype Eq = Line.indexOf(u'=');
        if (Eq > 0 && !Outputs.contains(Line.left(Eq), Qt::CaseInsensitive))
            P.CreateParam(ftString, Line.left(Eq), ptInput)->SetAsString(Line.mid(Eq + 1));
    }
    for (const auto &[Output, Path] : Template.Outputs)
        P.CreateParam(ftString, Output, ptInputOutput)->SetAsString(QString());
    P.CreateParam(ftInteger, QStringLiteral("ESPIS_RESULT"), ptInputOutput)->SetAsInteger(-1);
    for (const char *o : {"ESPIS_ERROR", "ESPIS_XML_REQUEST", "ESPIS_XML_RESPONSE", "ESPIS_OPERACE_STATUS_KOD",
                          "ESPIS_OPERACE_STATUS_POPIS"})
        P.CreateParam(ftString, QLatin1String(o), ptInputOutput)->SetAsString(QString());
    const auto ReadContent = [](qint64 Id) -> QByteArray {
        if (Id != 12)
            throw Exception(QStringLiteral("soubor v úložišti neexistuje."));
        return QByteArray("%PDF-1.4 obsah");
    };
    if (UseStandIn) {
        static TCheckedStandIn StandIn;
        zs::HandleRecordsRequest(&P, StandIn, ReadContent);
    } else {
        TAnswering Service;
        const qsizetype Line = Reply.indexOf(u'\n');
        Service.Answer.HttpStatus = (Line < 0 ? Reply : Reply.left(Line)).toInt();
        Service.Answer.Body = Line < 0 ? QString() : Reply.mid(Line + 1);
        zs::HandleRecordsRequest(&P, Service, ReadContent);
    }
    const int Result = P.FindParam(QStringLiteral("ESPIS_RESULT"))->AsInteger();
    Check(Result >= zs::cRecordsResultOk && Result <= zs::cRecordsResultNoContent);
    Check((Result == zs::cRecordsResultOk) == P.FindParam(QStringLiteral("ESPIS_ERROR"))->AsString().isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool Quiet = [] {
        SetEspisDeveloperNotice([](const QString &, const QString &, const QString &) {});
        return true;
    }();
    (void)Quiet;
    if (size == 0)
        return 0;
    const QString Text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    switch (data[0] % 7) {
    case 0:
        FuzzFault(Text);
        break;
    case 1:
        FuzzPaths(Text);
        break;
    case 2:
        FuzzValues(Text);
        break;
    case 3:
        FuzzCallOutputs(Text);
        break;
    case 4:
        FuzzProfile(Text);
        break;
    case 5:
        FuzzServer(data + 1, size - 1, false);
        break;
    default:
        FuzzServer(data + 1, size - 1, true);
    }
    return 0;
}
