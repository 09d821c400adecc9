// The prepared report's way out: the preview, the file and format choice, the export (with the
// PDF signature) and the print.
#include "program/printing/PrintProcessor.h"

#include "program/printing/PrintInfo.h"
#include "program/printing/PrintParams.h"
#include "program/printing/PrintValuesActual.h"
#include "program/printing/fraCert.h"
#include "program/startup/ShellMessages.h"
#include "program/startup/uDef.h"
#include "program/startup/uTamso.h"

#include "platform/Dialogs.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"

#include "platform/SaveFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Pairs of label and pattern, parted by '|'. The dialog answers with the position of the chosen
// pair counted from 1, so the pairs must stay in the order of cByFilter in
// DoSelectFileNameAndType: 1 is PDF, 4 is XLS, 6 is CSV. The labels hold accented letters, hence
// the decoding with fromUtf8.
const char *const cPrintOutputFilter =
    "Adobe PDF Files (*.pdf)|*.pdf|Rich Text Format (*.rtf)|*.rtf|HyperText Markup Language (*.htm)|*.htm|"
    "Microsoft Excel Workbook (*.xls)|*.xls|Formát ODS (OpenDocument Spreadsheet) (*.ods)|*.ods|"
    "CSV (Textový soubor s oddělovači) (*.csv)|*.csv|";

// A chosen file the export may write: a new one, or an existing plain file that may be written
// and replaced in its folder.
bool ExportLzeZapsat(const QString &aFileName)
{
    const QFileInfo Soubor(aFileName);
    if (!Soubor.exists())
        return true;
    // QSaveFile writes a temporary file beside the target and renames it over the old one, so the
    // folder needs write access as well as the file. isFile refuses a name that belongs to a
    // folder.
    return Soubor.isFile() && Soubor.isWritable() && QFileInfo(Soubor.absolutePath()).isWritable();
}

} // namespace

void TPrintProcessor::DoPreviewFRX()
{
    if (!FfrxReport)
        return;
    IPrintReport::TPreviewSetup Setup;
    Setup.Rozhodnuti = FPrintInfo->PrintInfoSingle()->Rozhodnuti;
    Setup.PovolitPouzeUlozeniDoSouboru = FPrintParams->ModulChce_PovolitPouzeUlozeniDoSouboru;
    Setup.PovolitPouzeOdeslatRozhodnutiAStorno = FPrintParams->ModulChce_PovolitPouzeOdeslatRozhodnutiAStorno;
    // The pressed button arrives as a word of bits, cut to 16 bits before it is turned into the
    // action set. FPrintActions is stored before PrintFinal runs, so the final step finds the
    // actions chosen in this preview. Without a report neither happens.
    FfrxReport->ShowPreviewModal(Setup, [this](int ButtonActions) {
        FPrintActions = PrintActionsFromWord(std::uint16_t(ButtonActions));
        PrintFinal(prSuccess);
    });
}

// Cancelled is only ever set to true here, so the caller must pass it in as false. On cancel the
// actual values keep their earlier name and format.
void TPrintProcessor::DoSelectFileNameAndType(bool &Cancelled)
{
    TPrintValuesActual &V = *FPrintValuesActual;
    TSaveDialog Dialog(FForm);
    Dialog.Options = TOpenOptions{ofOverwritePrompt, ofHideReadOnly, ofEnableSizing};
    Dialog.DefaultExt = QFileInfo(V.FileName()).suffix();
    Dialog.FileName = V.FileName();
    Dialog.Filter = QString::fromUtf8(cPrintOutputFilter);
    for (;;) {
        if (!Dialog.Execute()) {
            Cancelled = true;
            return;
        }
        // An existing file stays until the export replaces it whole (DoExportFRX writes through a
        // save file), so a failed export leaves it as it was; one that cannot be replaced is refused.
        if (ExportLzeZapsat(Dialog.FileName))
            break;
        Msg_ExportSouborChyba();
    }
    static const TFileFormat cByFilter[] = {ffPDF, ffRTF, ffHTML, ffXLS, ffODS, ffCSV};
    // FilterIndex counts from 1 and the array from 0: index 2 picks cByFilter[1], ffRTF. An index
    // outside 1 to 6 leaves the format as it was.
    if (Dialog.FilterIndex >= 1 && Dialog.FilterIndex <= 6)
        V.SetFileFormat(cByFilter[Dialog.FilterIndex - 1]);
    V.SetFilePathName(Dialog.FileName);
}

void TPrintProcessor::DoExportFRX(bool CanSaveToFile, TMemoryStream *StreamReportResultInFormat)
{
    if (!FfrxReport || !StreamReportResultInFormat)
        return;
    TPrintValuesActual &V = *FPrintValuesActual;
    TPrintReportExportOptions O;
    O.FileName = V.FilePathName();
    const TFileFormat Format = V.FileFormat();
    if (Format == ffPDF) {
        O.EmbedFonts = !FPrintParams->ModulChce_ZakazatVkladaniFontu;
        O.PdfA = !FPrintParams->ModulChce_ZakazatPDFa;
        O.CreationTime = GetQueryValueD(QStringLiteral("Global_Datum_Aktualni"), qaViewDetail, {}, 0, true);
    }
    // The caller's stream may still hold an earlier result; without the emptying, the tail of a
    // longer one would stay behind a shorter export.
    StreamReportResultInFormat->SetPosition(0);
    StreamReportResultInFormat->SetSize(0);
    FfrxReport->Export(Format, O, StreamReportResultInFormat);
    // Signing comes before the file is written, so what SignPDF does to the stream reaches the
    // file too. For other formats, or with signing forbidden, the signature fields of the document
    // part keep their earlier values.
    if (Format == ffPDF && !FPrintParams->ModulChce_ZakazatPodepisovani) {
        const TPrintInfoSestava &S = *FPrintInfo->PrintInfoSestava();
        StreamReportResultInFormat->SetPosition(0);
        bool Ok = false;
        // "17" gives signer 17; an empty or non-numeric text leaves Ok false and -999 is passed
        // instead.
        const int Signer = V.FileSignerPerID.trimmed().toInt(&Ok);
        const bool Signed = TZpFrameCert::SignPDF(
            FPrintInfoGrPodpisID, StreamReportResultInFormat, false, S.PodpisStrana, S.PodpisX,
            V.SignOffsetYIsSet() ? V.SignOffsetY() : S.PodpisY, S.PodpisSX, S.PodpisSY, S.PodpisZarovnaniX,
            S.PodpisZarovnaniY, Ok ? Signer : -999);
        TPrintInfoSingle &D = *FPrintInfo->PrintInfoSingle();
        D.PDFPodepsano = Signed;
        D.SouborFsPodpisID.clear();
        D.GrPodpisID = VarIsNull(FPrintInfoGrPodpisID) ? QString() : QString::number(FPrintInfoGrPodpisID.AsInteger());
    }
    if (CanSaveToFile) {
        // Written whole or not at all: a failed write leaves no half file behind.
        const QByteArray Bytes(static_cast<const char *>(StreamReportResultInFormat->Memory()),
                               qsizetype(StreamReportResultInFormat->Size()));
        QSaveFile File(V.FilePathName());
        // The conditions run left to right, so the commit is tried only after every byte was
        // accepted. A short write throws before it, and the uncommitted save file is dropped with
        // the target unchanged.
        if (!File.open(QIODevice::WriteOnly) || File.write(Bytes) != Bytes.size() || !CommitSaveFile(File))
            throw EPrintProcessorFatalError(
                TrA(QStringLiteral("Soubor \"%s\" se nepodařilo uložit: %s"), {V.FilePathName(), File.errorString()}));
    }
}

void TPrintProcessor::DoPrintFRX()
{
    if (FfrxReport)
        FfrxReport->Print();
}
