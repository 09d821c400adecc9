// One document: the module's correction, the addressee, the filing before the print, the report
// (or the designer), the preview or the final output; and the final output itself.
#include "program/printing/PrintProcessor.h"

#include "program/printing/PrintFiling.h"
#include "program/printing/PrintInfo.h"
#include "program/printing/PrintParams.h"
#include "program/printing/PrintValuesActual.h"
#include "program/startup/MsgBoxes.h"
#include "program/startup/uDef.h"

#include "report/ReportDataSet.h"
#include "platform/Controls.h"
#include "platform/Streams.h"
#include "platform/StringList.h"
#include "platform/SysUtils.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Shows the hourglass for one scope. The destructor ends it on a normal exit, an early return or
// an exception, and copying is forbidden so that one start meets one stop. PrintSingle closes
// these scopes before it calls the host's events or opens the designer.
struct TPrintSingleBusy
{
    TPrintSingleBusy() { DoStartWorking(crHourGlass); }
    ~TPrintSingleBusy() { DoStopWorking(); }
    TPrintSingleBusy(const TPrintSingleBusy &) = delete;
    TPrintSingleBusy &operator=(const TPrintSingleBusy &) = delete;
};

} // namespace

// Takes one record from the raw values to its output. The order matters: the host corrects the
// values, FillSubjekt reads the corrected ones, filing comes before the reports are built, and
// PrintFinal uses what all of them left behind. It ends early after an emergency break, after
// designing, or when no report was found.
void TPrintProcessor::PrintSingle()
{
    FPrintResult.Clear();
    // These two flags guard the page and sheet totals in PrintFinal. They are cleared here, once
    // per record, so a repeated PrintFinal for the same record does not add its pages twice.
    FPagesCounted = false;
    FSheetsDuplexCorrected = false;
    const bool Frx = FPrintActions.Contains(paFRX);
    // Frees the report and its data set however the method ends. It is declared before the guards
    // that send the host's "after" events, so it is destroyed after them and the report still
    // exists while those events run.
    struct TFreeReport
    {
        TPrintProcessor *P;
        ~TFreeReport()
        {
            // The report goes first, so that it does not outlive the data set deleted on the next
            // line.
            P->FfrxReport.reset();
            delete P->FfrxDatasetSpisovka;
            P->FfrxDatasetSpisovka = nullptr;
        }
    } FreeReport{this};
    {
        TPrintSingleBusy Busy;
        if (Frx)
            CreateDatasetSpisovka();
    }
    // A template passed from the dialog counts as a report already. Further down, a report read
    // from the list can also set this. The stream object must exist even when it is empty.
    bool AtLeastOneReport = FStreamReportTemplateFromDlg->Size() > 0;

    // The module's correction of the actual values.
    {
        // Both texts and the direction of the document are copied out now, because the object they
        // come from is destroyed before the host is called.
        const QString InfoStr = InfoText();
        QString ValuesStr = FPrintValuesActual->GetAsString();
        const QString Smer = FPrintValuesActual->Dokument_SmerDokumentuID;
        // From here until Rebuild is destroyed FPrintValuesActual is null, so code reached from
        // the host's event must work on the text and not on the object.
        FPrintValuesActual.reset();
        // Builds the values again from the text as it stands after the event. Doing it in a
        // destructor means the object is back even when the host throws. Values is a reference for
        // that reason: a copy would hold the text from before the event.
        struct TRebuild
        {
            TPrintProcessor *P;
            QString &Values;
            const QString &Smer;
            ~TRebuild()
            {
                P->FPrintValuesActual = std::make_unique<TPrintValuesActual>(Values);
                // A direction the host left out of its text is restored from the saved copy; one
                // that it did supply is kept.
                if (P->FPrintValuesActual->Dokument_SmerDokumentuID.isEmpty())
                    P->FPrintValuesActual->Dokument_SmerDokumentuID = Smer;
            }
        } Rebuild{this, ValuesStr, Smer};
        FHost->evtAppPrintUpdateActualValues(InfoStr, ValuesStr, FDestMod);
    }

    {
        TPrintSingleBusy Busy;
        if (Frx)
            FillSubjekt();
        TPrintInfoSingle &Single = *FPrintInfo->PrintInfoSingle();
        // Filing is done here only if the module does not do it itself, the record asks for it and
        // the report engine is in use. PrintFinal repeats the same test for the second half of the
        // filing, so the two conditions have to stay alike.
        if (!FPrintParams->ModulChce_OdeslatDoSpisovkySam && Single.ZalozitDoSpisovky && Frx) {
            const QString Title = TrA(QStringLiteral("Nastal nepříjemný problém při vytváření spisu a dokumentu:"));
            try {
                IPrintFiling *Filing = PrintFiling();
                // This exception is caught by the general handler below, which turns it into an
                // emergency break and a message.
                if (!Filing) {
                    // Nothing may be printed as if it had been filed.
                    throw Exception(TrA(QStringLiteral(
                        "Zakládání dokumentů do spisové služby není v této instalaci k dispozici.")));
                }
                if (!Filing->DoESSSWorkBefore(*this))
                    FPrintResult.Result = prActivateEmergencyBreak;
            } catch (const EPrintProcessorFatalError &) {
                // A fatal error marks the break as well but goes on to the caller, while other
                // exceptions end in the handler below and stop only this record.
                FPrintResult.Result = prActivateEmergencyBreak;
                throw;
            } catch (const Exception &E) {
                FPrintResult.Result = prActivateEmergencyBreak;
                QString Msg = E.Message;
                // The title is put in front again on the next line, so a message that already
                // carries it would show it twice.
                Msg.remove(Title);
                ErrorLogAndShow(Title + QStringLiteral("\r\n\r\n") + Msg.trimmed(), true);
            }
        }
        if (FPrintResult.Result != prActivateEmergencyBreak) {
            DoPrepareSystemFRX();
            DoSetPrinterByReportSelectDialog();
        }
    }
    // This return comes before the "before" events, so the host gets no "after" event for a record
    // that was stopped here.
    if (FPrintResult.Result == prActivateEmergencyBreak)
        return;

    // Adding or editing a report opens the designer in place of printing: nothing is exported,
    // counted or sent on this path.
    const bool Design = FPrintActions.Contains(paAddReport) || FPrintActions.Contains(paEditReport);
    if (Design) {
        if (!Frx)
            return;
        FHost->evtAppPrintBeforeSingle(InfoText(), FDestMod);
        struct TAfterSingle
        {
            // Pairs with the event sent just above, so the host gets its closing call even if the
            // designer throws.
            TPrintProcessor *P;
            ~TAfterSingle() { P->FHost->evtAppPrintAfterSingle(P->InfoText(), P->FDestMod); }
        } AfterSingle{this};
        if (FfrxReport) {
            FfrxReport->Clear();
            DoOpenReportFRX(FStreamReportTemplateFromDlg.get());
            // The plain pointer stays valid for the whole modal call, since FreeReport releases
            // the report only when the method is left.
            IPrintReport *Report = FfrxReport.get();
            Report->DesignReportModal([this, Report](bool SaveAs) { return frxDesignerSaveReport(Report, SaveAs); });
        }
        return;
    }

    FHost->evtAppPrintBeforeSingleFile(InfoText(), FDestMod);
    // Closes the event above on each way out from here, including the return when no report was
    // found.
    struct TAfterSingleFile
    {
        TPrintProcessor *P;
        ~TAfterSingleFile() { P->FHost->evtAppPrintAfterSingleFile(P->InfoText(), P->FDestMod); }
    } AfterSingleFile{this};
    {
        TPrintSingleBusy Busy;
        // The dialog's template comes first and is passed true; those from the list follow with
        // false. A template from the dialog and two readable names give three calls: true, false,
        // false.
        if (FPrintActions.Contains(paCreateReport) && AtLeastOneReport)
            DoCreateReport(FStreamReportTemplateFromDlg.get(), true);
        if (FPrintActions.Contains(paFRX) && FPrintActions.Contains(paCreateReport)) {
            for (int I = 0; I < FPrintParams->ListFRXSestavy()->Count(); ++I) {
                // A new stream for each name, so that a template that could not be read is seen as
                // empty and not as the previous one. An empty one is skipped, and the others are
                // still built.
                TMemoryStream Work;
                DoReadReport(false, FPrintParams->ListFRXSestavy()->Strings(I), &Work);
                if (Work.Size() > 0) {
                    AtLeastOneReport = true;
                    DoCreateReport(&Work, false);
                }
            }
        }
    }
    if (!AtLeastOneReport) {
        // Under the progress dialog the report only logs the line: this record ends here, with
        // nothing exported, filed or sent, and the next row goes on.
        ErrorLogAndShow(TrA(QStringLiteral("Tisková sestava nebyla nalezena")), true);
        return;
    }
    DoSetPrinterByReportSelectDialog();
    // A record that is to be filed skips the preview even when one was asked for and goes straight
    // to the final output.
    if (FPrintActions.Contains(paPreview) && !FPrintInfo->PrintInfoSingle()->ZalozitDoSpisovky)
        DoPreviewFRX();
    else
        PrintFinal(FPrintResult.Result);
}

// Fills FSubjekt from one of two sources, then copies it into the print information. If the values
// carry another address, that one is used; otherwise the filing service supplies it. It needs the
// values rebuilt after the host's correction.
void TPrintProcessor::FillSubjekt()
{
    TPrintValuesActual &V = *FPrintValuesActual;
    TPrintSubjekt &S = FSubjekt;
    if (V.GetSubjekt_Jina_Adresa_AsBoolean()) {
        // Starts from an empty addressee, so nothing of the previous record shows through where a
        // value is missing.
        S = TPrintSubjekt();
        S.TypSubjektu = V.GetSubjekt_TypSubjektu_AsEnum();
        S.ObchodniNazev = V.Subjekt_ObchodniNazev;
        S.IC = V.Subjekt_IC;
        S.Jmeno = V.Subjekt_Jmeno;
        S.Prijmeni = V.Subjekt_Prijmeni;
        if (!V.Subjekt_DatumNarozeni.isEmpty()) {
            // A birth date that is no date is left out rather than ending the print.
            try {
                const TDateTime D = V.GetSubjekt_DatumNarozeni_AsDateTime();
                if (D != 0)
                    S.DatumNarozeni = D;
            } catch (const Exception &) {
            }
        }
        S.TitulPred = V.Subjekt_TitulPred;
        S.TitulZa = V.Subjekt_TitulZa;
        S.Obec = V.Subjekt_AdrPostObec;
        S.CastObce = V.Subjekt_AdrPostCastObce;
        S.MestskaCast = V.Subjekt_AdrPostMestskaCast;
        S.Ulice = V.Subjekt_AdrPostUlice;
        S.EvidencniCislo = V.Subjekt_AdrPostEvidencniCislo;
        S.OrientacniCislo = V.Subjekt_AdrPostOrientacniCislo;
        S.PopisneCislo = V.Subjekt_AdrPostPopisneCislo;
        S.PSC = V.Subjekt_AdrPostPSC;
        S.Zeme = V.Subjekt_AdrPostZeme;
        S.Poznamka = V.Subjekt_AdrPostPoznamka;
        // One filled part is enough: a postcode alone makes the joined text non-empty and the
        // address is added.
        S.PridatPostovniAdresu = !(S.Obec + S.CastObce + S.MestskaCast + S.Ulice + S.EvidencniCislo +
                                   S.OrientacniCislo + S.PopisneCislo + S.PSC + S.Zeme + S.Poznamka)
                                      .isEmpty();
        S.ElKontakt = V.Subjekt_AdrElKontakt;
        S.PridatElKontakt = !S.ElKontakt.isEmpty();
        S.DatovaSchrankaId = V.Subjekt_AdrDatovaSchrankaId;
        S.PridatDatovouSchranku = !S.DatovaSchrankaId.isEmpty();
    } else if (IPrintFiling *Filing = PrintFiling()) {
        // The filing service sets these when it had to shorten an address. The user is warned
        // unless the addressee is a TechnickaOsoba.
        bool PostCut = false, ElCut = false, DsCut = false;
        Filing->NaplnSubjekt(*this, PostCut, ElCut, DsCut);
        if ((PostCut || ElCut || DsCut) && !Filing->TechnickaOsoba()) {
            QStringList Parts;
            const QString Adresa = TrA(QStringLiteral("adresa"));
            if (PostCut)
                Parts << TrA(QStringLiteral("poštovní")) + u' ' + Adresa;
            if (ElCut)
                Parts << TrA(QStringLiteral("elektronická")) + u' ' + Adresa;
            if (DsCut)
                Parts << Adresa + u' ' + TrA(QStringLiteral("datové schránky"));
            // With the postal address and the data box both cut, the text begins "Poštovní adresa,
            // adresa datové schránky" and the notice follows.
            QString Text = Parts.join(QStringLiteral(", "));
            if (!Text.isEmpty())
                Text[0] = Text[0].toUpper();
            Text += u' ' +
                    TrA(QStringLiteral("<b>byla zkrácena</b> na maximální délku povolenou ve spisové službě.")) +
                    QStringLiteral("<br>") +
                    TrA(QStringLiteral(
                        "<b>Zkontrolujte</b> a případně <b>upravte</b> tuto adresu v detailu vypravení/doručení."));
            MsgWarning(Text);
        }
    }
    TPrintInfoSingle &I = *FPrintInfo->PrintInfoSingle();
    I.SetSubjekt_TypSubjektu_AsEnum(S.TypSubjektu);
    I.Subjekt_ObchodniNazev = S.ObchodniNazev;
    I.Subjekt_IC = S.IC;
    I.Subjekt_Jmeno = S.Jmeno;
    I.Subjekt_Prijmeni = S.Prijmeni;
    // Zero stands for no date and is written as an empty text.
    I.Subjekt_DatumNarozeni = S.DatumNarozeni != 0 ? DateTimeToPrintDate(S.DatumNarozeni) : QString();
    I.Subjekt_TitulPred = S.TitulPred;
    I.Subjekt_TitulZa = S.TitulZa;
    I.Subjekt_AdrPostObec = S.Obec;
    I.Subjekt_AdrPostCastObce = S.CastObce;
    I.Subjekt_AdrPostMestskaCast = S.MestskaCast;
    I.Subjekt_AdrPostUlice = S.Ulice;
    I.Subjekt_AdrPostEvidencniCislo = S.EvidencniCislo;
    I.Subjekt_AdrPostOrientacniCislo = S.OrientacniCislo;
    I.Subjekt_AdrPostPopisneCislo = S.PopisneCislo;
    I.Subjekt_AdrPostPSC = S.PSC;
    I.Subjekt_AdrPostZeme = S.Zeme;
    I.Subjekt_AdrPostPoznamka = S.Poznamka;
    I.Subjekt_AdrElKontakt = S.ElKontakt;
    I.Subjekt_AdrDatovaSchrankaId = S.DatovaSchrankaId;
}

// Settles the file name, counts pages, exports, prints, files and mails, in that order. The export
// comes early because sending, filing and mailing all use the same Result stream.
void TPrintProcessor::PrintFinal(TPrintResult aPrintSingleResult)
{
    TPrintValuesActual &V = *FPrintValuesActual;
    TPrintInfoSingle &Single = *FPrintInfo->PrintInfoSingle();
    TPrintInfoMultiple &Multi = *FPrintInfo->PrintInfoMultiple();
    TPrintInfoSestava &Sestava = *FPrintInfo->PrintInfoSestava();
    const bool Frx = FPrintActions.Contains(paFRX);
    // A default name follows the purpose of the record, and a decision to be sent wins over
    // filing. The format is set to match the ".pdf" ending.
    if (V.FileName().isEmpty()) {
        if (Single.PoslatRozhodnuti)
            V.SetFileName(QStringLiteral("rozhodnuti.pdf"));
        else if (Single.ZalozitDoSpisovky)
            V.SetFileName(QStringLiteral("dokument.pdf"));
        else
            V.SetFileName(QStringLiteral("export.pdf"));
        V.SetFileFormat(ffPDF);
    }
    // Cancelling the dialog only stops the file from being saved: the export to the stream, the
    // printing and the filing still go on.
    bool Cancelled = false;
    if (FPrintActions.Contains(paSaveToFile) && !FPrintParams->ModulChce_ZakazatSaveDialog &&
        Multi.DoNotSend_LastFilePathName.isEmpty())
        DoSelectFileNameAndType(Cancelled);
    if (V.FileFormat() == ffUnknown)
        V.SetFileFormat(ffPDF);
    if (FPrintActions.Contains(paFileNameNumbered)) {
        // The first numbered record keeps the path and format chosen in the dialog. Later ones
        // find them filled, so the dialog is not shown again and they share folder, ending and
        // format.
        if (Multi.DoNotSend_LastFilePathName.isEmpty()) {
            Multi.DoNotSend_LastFileFormat = V.FileFormat();
            Multi.DoNotSend_LastFilePathName = V.FilePathName();
        }
        ++Multi.DoNotSend_LastNumber;
        V.SetFileFormat(Multi.DoNotSend_LastFileFormat);
        const QFileInfo Remembered(Multi.DoNotSend_LastFilePathName);
        QString Folder = Remembered.path();
        if (!Folder.endsWith(u'/'))
            Folder += u'/';
        const QString Ext = Remembered.suffix().isEmpty() ? QString() : u'.' + Remembered.suffix();
        // With the remembered path "/out/list.pdf" and a counter that has just become 7 the file
        // is "/out/0007.pdf". Four digits are a minimum, so 10000 is written in full.
        V.SetFilePathName(Folder + QStringLiteral("%1").arg(Multi.DoNotSend_LastNumber, 4, 10, QLatin1Char('0')) +
                          Ext);
    }
    if (Frx && FfrxReport && !FPagesCounted) {
        FPagesCounted = true;
        const int Pages = FfrxReport->PreparedPages();
        Multi.PocetStran += Pages;
        // Sheets are first counted as pages, as for one-sided printing; the duplex step below
        // takes off the difference.
        Multi.PocetListu += Pages;
        Single.PocetStran += Pages;
        Single.PocetListu += Pages;
        Sestava.PocetStran += Pages;
        Sestava.PocetListu += Pages;
    }
    TMemoryStream Result;
    if (FPrintActions.Contains(paSaveToStream) || FPrintActions.Contains(paSaveToFile)) {
        TPrintSingleBusy Busy;
        if (Frx)
            DoExportFRX(FPrintActions.Contains(paSaveToFile) && !Cancelled, &Result);
        if (FRecLMB) {
            // Writing leaves the position at the end of the stream, so it is wound back before
            // sending.
            Result.SetPosition(0);
            FHost->SendPrintStream(FRecLMB, &Result);
        }
    }
    if (FPrintActions.Contains(paPrint) && Frx && FfrxReport) {
        TPrintReportPrintOptions &O = FfrxReport->PrintOptions();
        // Only the first record of a run shows the print dialog. The mark is cleared before
        // printing starts, so a failed print does not bring the dialog back.
        O.ShowDialog = Multi.PrvniZaznam;
        if (!Multi.PrinterName.isEmpty())
            O.Printer = Multi.PrinterName;
        O.Duplex = Multi.GetPrinterDuplexModeAsEnum();
        O.Copies = Multi.PrinterCopies;
        O.Collate = Multi.PrinterCollate;
        Multi.PrvniZaznam = false;
        FSaveFRXAfterPrintSettings = O.ShowDialog;
        if (FSaveFRXAfterPrintSettings)
            FfrxReport->OnAfterPrint = [this] { frxAfterPrintReport(); };
        // Takes the handler off again, also after an exception, so that it belongs to this one
        // print.
        struct TPrintEnd
        {
            TPrintProcessor *P;
            ~TPrintEnd()
            {
                P->FSaveFRXAfterPrintSettings = false;
                if (P->FfrxReport)
                    P->FfrxReport->OnAfterPrint = nullptr;
            }
        } PrintEnd{this};
        DoPrintFRX();
        // Read after printing, so that a mode changed during the print is the one that counts.
        const TZpDuplexMode Duplex = Multi.GetPrinterDuplexModeAsEnum();
        if ((Duplex == zdmVertical || Duplex == zdmHorizontal) && !FSheetsDuplexCorrected) {
            FSheetsDuplexCorrected = true;
            const int Pages = FfrxReport->PreparedPages();
            // Rounds up: 5 pages need 3 sheets, so the totals change by 3 - 5 = -2. The flag keeps
            // this from being applied twice.
            const int Sheets = (Pages + 1) / 2;
            Multi.PocetListu += Sheets - Pages;
            Single.PocetListu += Sheets - Pages;
            Sestava.PocetListu += Sheets - Pages;
        }
    }
    {
        TPrintSingleBusy Busy;
        if (!FPrintParams->ModulChce_OdeslatDoSpisovkySam && Single.ZalozitDoSpisovky && Frx) {
            if (IPrintFiling *Filing = PrintFiling())
                Filing->DoESSSWorkAfter(*this, &Result, aPrintSingleResult == prSuccess);
        }
        // Mailing needs a successful result and a non-empty export, so without a save to stream or
        // file nothing is mailed.
        if (aPrintSingleResult == prSuccess && !FPrintParams->ModulChce_OdeslatRozhodnutiSam &&
            Single.PoslatRozhodnuti && Result.Size() > 0 && Frx) {
            IPrintFiling *Filing = PrintFiling();
            if (!Filing)
                ErrorLogAndShow(
                    TrA(QStringLiteral("Odesílání rozhodnutí není v této instalaci k dispozici.")), true);
            else
                Filing->DoSendMail(*this, &Result);
        }
    }
}
