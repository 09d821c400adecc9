// The host commands that hand data between a module and the shell or the server: the program's
// fixed images and the institution's logo, PDF signing, file printing, and the documents whose
// loading, saving and existence the server answers.
#include "program/mainwindow/FormMainZephro.h"

#include "program/startup/DataModuleStore.h"
#include "program/startup/DmZephro.h"
#include "program/startup/MsgBoxes.h"
#include "program/startup/dm.h"
#include "program/startup/uDef.h"
#include "program/startup/uTamso.h"

#include "package/messaging/RudeIONativeClientWire.h"
#include "package/visual/ZpFrame.h"
#include "platform/CodePage.h"
#include "platform/Graphics.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"

namespace {

bool MainWireActive()
{
    return dmZephro && dmZephro->ClientWire() && dmZephro->ClientWire()->Active();
}

} // namespace

void TFormMainZephro::cmdAppGetData(const QString &Params, TRecLMB *DestMod)
{
    TZpFrame *Frame = GetActiveFrame(DestMod);
    if (!Frame)
        return;
    const auto Asks = [&Params](const char *What) {
        return Params.contains(QLatin1String(What), Qt::CaseInsensitive);
    };
    if (Asks("ImageLogoDabrel"))
        Frame->SendMessageData(mtImageLogoDabrel, DataModuleStore()->DataStorageOrkoLOGO);
    if (Asks("ImageRektorat"))
        Frame->SendMessageData(mtImageRektorat, DataModuleStore()->DataStorageRektorat);
    if (Asks("ImageSnapShot"))
        Frame->SendMessageData(mtImageSnapShot, pngSnapShot.get());
    if (Asks("LogoOrko")) {
        QString OrgUnitId = QStringLiteral("1");
        QString LogoTyp = QStringLiteral("2015, zakladni, ");
        QString Jazyk = TrA(QStringLiteral("cs"));
        QString Format = QStringLiteral("image/emf");
        QString Barva = bLogoPrintColor ? QStringLiteral("RGB") : QStringLiteral("BW");
        QString Token, Rest;
        GetFirstParam(Params, Token, Rest);
        while (!Trim(Rest).isEmpty()) {
            GetFirstParam(Rest, Token, Rest);
            const qsizetype Colon = Token.indexOf(u':');
            const QString Value = Colon >= 0 ? Token.mid(Colon + 1) : QString();
            if (Token.contains(QLatin1String("orgunitid")))
                OrgUnitId = Value;
            if (Token.contains(QLatin1String("logotyp")))
                LogoTyp = Value;
            if (Token.contains(QLatin1String("jazyk")))
                Jazyk = Value;
            if (Token.contains(QLatin1String("format")))
                Format = Value;
            if (Token.contains(QLatin1String("barva")))
                Barva = Value;
        }
        const QByteArray Logo =
            GetQueryValueB(QStringLiteral("Zephro_OrkoLogo"), qaViewDetail,
                           {Variant("ORGUNITID"), Variant(OrgUnitId), Variant("LOGOTYP"), Variant(LogoTyp),
                            Variant("JAZYK"), Variant(Jazyk), Variant("FORMAT"), Variant(Format), Variant("BARVA"),
                            Variant(Barva)},
                           QByteArray(), false);
        if (Logo.isEmpty()) {
            Frame->SendMessageData(mtLogoOrko, nullptr);
        } else {
            // The frame copies what it needs while it handles the message.
            TMemoryStream Stream;
            Stream.WriteBuffer(Logo.constData(), Logo.size());
            Stream.SetPosition(0);
            Frame->SendMessageData(mtLogoOrko, &Stream);
        }
    }
}

void TFormMainZephro::cmdSignPDF(const QString &Params, TMemoryStream *Stream, TRecLMB *DestMod)
{
    if (!PdfSigner) {
        // Nothing is signed: the module is told why instead of getting an unsigned document back.
        const QString Text = TrA(QStringLiteral("Podepisování PDF dokumentů není v této instalaci k dispozici."));
        cmdAppErrorAddToLog(Text, DestMod);
        if (TZpFrame *Frame = GetActiveFrame(DestMod))
            Frame->SendMessage(mtSignPDFInfo, Text);
        return;
    }
    TMemoryStream Out;
    QString SignInfo;
    PdfSigner->cmdSignPDF(Params, Stream, &Out, SignInfo);
    if (TZpFrame *Frame = GetActiveFrame(DestMod)) {
        Frame->SendMessage(mtSignPDFInfo, SignInfo);
        Frame->SendMessageData(mtSignPDF, &Out);
    }
}

void TFormMainZephro::cmdAppPrintFile(TRecLMB *DestMod, const QString &Params, TObject *ObjParam)
{
    const QString Job = Trim(Params);
    if (Job.isEmpty())
        return;
    if (!CreatePrintProcessor) {
        // Nothing is printed: the user who asked for the print hears why, not only the log.
        const QString Text = TrA(QStringLiteral("Tisk souborů není v této instalaci k dispozici."));
        cmdAppErrorAddToLog(Text, DestMod);
        MsgError(Text);
        return;
    }
    TPrintProcessorArgs Args;
    Args.Main = this;
    Args.DestMod = DestMod;
    Args.Rec = GetActiveFrameRec(DestMod);
    Args.LibName = GetActiveFrameLibName(DestMod);
    Args.Params = Job;
    Args.ObjParam = ObjParam;
    std::unique_ptr<IPrintProcessor> Processor = CreatePrintProcessor(Args);
    if (!Processor)
        return;
    Processor->Print();
    if (const QString Error = Processor->FAppError(); !Error.isEmpty())
        cmdAppErrorAddToLog(Error, DestMod);
}

// ---------------------------------------------------------------------------------------------
// Documents: the texts and streams pass through unchanged; the module and the server agree on
// their content. The answer to a load comes back as coded stream 1021 (WMCODEDSTREAM).

void TFormMainZephro::cmdDocExist(const QString &Params, TRecLMB *)
{
    if (!ConnectionLost() && MainWireActive())
        dmZephro->ClientWire()->SendCodedMessage(1024, ToAnsi(Params));
}

void TFormMainZephro::cmdDocLoad(const QString &Params, TRecLMB *)
{
    if (!ConnectionLost() && MainWireActive())
        dmZephro->ClientWire()->SendCodedMessage(1021, ToAnsi(Params));
}

void TFormMainZephro::cmdDocSave(const QString &Params, TRecLMB *)
{
    if (!ConnectionLost() && MainWireActive())
        dmZephro->ClientWire()->SendCodedMessage(1022, ToAnsi(Params));
}

void TFormMainZephro::cmdDocSaveData(TMemoryStream *Stream, TRecLMB *)
{
    if (!ConnectionLost() && MainWireActive())
        dmZephro->ClientWire()->SendCodedStream(1022, Stream);
}
