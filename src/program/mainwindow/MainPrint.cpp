// The print processor's hooks into the module being printed, the report states a module sets for
// the report list dialog, the module's icon, faculty and last print choices, and what the card and
// bar-code readers read.
#include "program/mainwindow/FormMainZephro.h"

#include "program/startup/uDef.h"

#include "package/richtext/uHTML.h"
#include "package/tabs/ZpTaskBar.h"
#include "platform/SysUtils.h"

// ---------------------------------------------------------------------------------------------
// Print hooks: each calls the frame's operation; the job's start and end also tell the frame by
// a message.

void TFormMainZephro::cmdAppPrintBefore(const QString &Params, TRecLMB *DestMod)
{
    if (!GetActiveFrame(DestMod))
        return;
    ReportInfoList.clear();
    RecordCommand(DestMod, &TZpFrame::DBPrintBefore, mtDBPrintBefore, Params);
}

void TFormMainZephro::cmdAppPrintAfter(const QString &Params, TRecLMB *DestMod)
{
    RecordCommand(DestMod, &TZpFrame::DBPrintAfter, mtDBPrintAfter, Params);
}

void TFormMainZephro::evtAppPrintBeforeMultiple(const QString &PrintInfoStr, TRecLMB *DestMod)
{
    if (TZpFrame *F = GetActiveFrame(DestMod))
        F->DBPrintBeforeMultiple(PrintInfoStr);
}

void TFormMainZephro::evtAppPrintAfterMultiple(const QString &PrintInfoStr, TRecLMB *DestMod)
{
    if (TZpFrame *F = GetActiveFrame(DestMod))
        F->DBPrintAfterMultiple(PrintInfoStr);
}

void TFormMainZephro::evtAppPrintBeforeSingle(const QString &PrintInfoStr, TRecLMB *DestMod)
{
    if (TZpFrame *F = GetActiveFrame(DestMod))
        F->DBPrintBeforeSingle(PrintInfoStr);
}

void TFormMainZephro::evtAppPrintAfterSingle(const QString &PrintInfoStr, TRecLMB *DestMod)
{
    if (TZpFrame *F = GetActiveFrame(DestMod))
        F->DBPrintAfterSingle(PrintInfoStr);
}

void TFormMainZephro::evtAppPrintBeforeSingleFile(const QString &PrintInfoStr, TRecLMB *DestMod)
{
    if (TZpFrame *F = GetActiveFrame(DestMod))
        F->DBPrintBeforeSingleFile(PrintInfoStr);
}

void TFormMainZephro::evtAppPrintAfterSingleFile(const QString &PrintInfoStr, TRecLMB *DestMod)
{
    if (TZpFrame *F = GetActiveFrame(DestMod))
        F->DBPrintAfterSingleFile(PrintInfoStr);
}

void TFormMainZephro::evtAppPrintUpdateActualValues(const QString &PrintInfoStr, QString &PrintValuesActualStr,
                                                    TRecLMB *DestMod)
{
    if (TZpFrame *F = GetActiveFrame(DestMod))
        F->DBPrintUpdateActualValues(PrintInfoStr, PrintValuesActualStr);
}

void TFormMainZephro::cmdAppPrinterSetup(const QString &, TRecLMB *)
{
    // The print dialog chooses the printer itself.
}

// ---------------------------------------------------------------------------------------------
// Report states

void TFormMainZephro::cmdModPrintGetReportInfo(const QString &Params, TRecLMB *DestMod)
{
    cmdCustom(mtDBPrintGetReportInfo, Params, DestMod);
}

namespace {

// "text:" and "visible:" tokens; false for any other.
bool ReportInfoValue(const QString &Token, TReportInfo &Info)
{
    static const QString Text = QStringLiteral("text:"), Visible = QStringLiteral("visible:");
    if (Token.startsWith(Text)) {
        Info.ReportText = Token.mid(Text.size());
        return true;
    }
    if (Token.startsWith(Visible)) {
        Info.ReportVisible = StrToBoolean(Token.mid(Visible.size()));
        return true;
    }
    return false;
}

} // namespace

void TFormMainZephro::cmdModPrintSetReportInfo(const QString &Params, TRecLMB *DestMod)
{
    if (!GetActiveFrame(DestMod))
        return;
    auto Info = std::make_unique<TReportInfo>();
    QString Token, Rest;
    GetFirstParam(Params, Token, Rest);
    Info->ReportName = Token;
    GetFirstParam(Rest, Token, Rest);
    Info->ReportFileName = Token;
    static const QString Typ = QStringLiteral("typ:");
    while (!Rest.trimmed().isEmpty()) {
        GetFirstParam(Rest, Token, Rest);
        if (Token.startsWith(Typ)) {
            const QString State = Token.mid(Typ.size()).toLower();
            if (State == u"error")
                Info->ReportState = rsError;
            else if (State == u"warning")
                Info->ReportState = rsWarning;
            else if (State == u"info")
                Info->ReportState = rsInfo;
            // The token after a state is a text or a visibility, never another state.
            if (Rest.trimmed().isEmpty())
                break;
            GetFirstParam(Rest, Token, Rest);
        }
        ReportInfoValue(Token, *Info);
    }
    ReportInfoList.push_back(std::move(Info));
}

TReportInfo *TFormMainZephro::GetReportInfo(const QString &ReportName, const QString &ReportFileName) const
{
    for (const auto &Info : ReportInfoList)
        if (Info->ReportName == ReportName && Info->ReportFileName == ReportFileName)
            return Info.get();
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// The module's icon, faculty and last print choices

void TFormMainZephro::cmdModSetFaculty(const QString &Params, TRecLMB *DestMod)
{
    if (TRecLMB *R = GetActiveFrameRec(DestMod))
        R->Faculty = Params;
}

void TFormMainZephro::cmdModSetIconIndex(const QString &Params, TRecLMB *DestMod)
{
    if (TRecLMB *R = GetActiveFrameRec(DestMod)) {
        R->ImageIndex = StrToIntDef(Params.trimmed(), R->ImageIndex);
        if (R->Tabc)
            R->Tabc->SetImageIndex(R->ImageIndex);
    }
    UpdateButtons();
}

void TFormMainZephro::cmdModGetPrintInfo(const QString &, TRecLMB *DestMod)
{
    TRecLMB *R = GetActiveFrameRec(DestMod);
    if (!R || !R->Frame)
        return;
    cmdCustom(mtPrintInfo,
              DequotedStr(R->LastPrintedFileName, u'"') + u' ' + DequotedStr(R->LastPrintedReportName, u'"') + u' ' +
                  DequotedStr(R->LastFaculty, u'"'),
              R);
}

// ---------------------------------------------------------------------------------------------
// Card and bar-code reads

namespace {

// The read text for the frame, with the debug line; the reader's icon in any case.
void ReaderRead(TFormMainZephro &W, const QString &Params, TRecLMB *DestMod, bool Card)
{
    if (TZpFrame *F = W.GetActiveFrame(DestMod)) {
        const QString Text = Params.trimmed();
        // What a reader delivers is shown as text, never as markup.
        W.cmdAppDebugAddToLog(QStringLiteral("#Info ") + GetStrNow() +
                                  (Card ? QStringLiteral(": READ CARDID '") : QStringLiteral(": READ BARCODE '")) +
                                  Text2HTML(Text, false) + u'\'',
                              nullptr);
        if (Card)
            F->CardRead(Text);
        else
            F->BarCodeRead(Text);
        // The frame's handler may have closed the module.
        if (W.GetActiveFrame(DestMod) == F)
            W.cmdCustom(Card ? mtCardRead : mtBarCodeRead, Text, DestMod);
    }
    W.RefreshReaderImage(Card ? rdCardReader : rdBarCodeReader);
}

} // namespace

void TFormMainZephro::cmdAppCardRead(const QString &Params, TRecLMB *DestMod)
{
    ReaderRead(*this, Params, DestMod, true);
}

void TFormMainZephro::cmdAppBarCodeRead(const QString &Params, TRecLMB *DestMod)
{
    ReaderRead(*this, Params, DestMod, false);
}
