// The designer's save: the template back to its report record on the server, as a new record
// (with a new print group on the way) or into a local file; and the printer settings chosen in
// the print dialog, kept for the job's later prints.
#include "program/printing/PrintProcessor.h"

#include "program/mainwindow/RecLMB.h"
#include "program/printing/PrintFiling.h"
#include "program/printing/PrintInfo.h"
#include "program/printing/PrintParams.h"
#include "program/startup/MsgBoxes.h"
#include "program/startup/dm.h"
#include "program/startup/uDef.h"
#include "program/startup/uTamso.h"
#include "program/startup/uTamsoDir.h"

#include "platform/DateUtils.h"
#include "platform/Dialogs.h"
#include "platform/Streams.h"
#include "platform/StringList.h"
#include "platform/SysUtils.h"

namespace {

// The record's parameters; the id is added by the caller for a replaced record.
TVarArray DesignerRecordParams(const TPrintInfoSestava &S, TDateTime Datum, const QByteArray &Bytes,
                               const QString &Hash)
{
    auto B = [](bool V) { return Variant(BooleanToStr(V)); };
    // Names and values alternate, so an entry must be added or removed as a pair. A caller may
    // append further pairs, as the replacing save does with the record's id.
    return {Variant("NAZEV_SOUBORU"),     Variant(S.Nazev),
            Variant("NAZEV_TISKU"),       Variant(S.Nazev),
            Variant("NAZEV_ESPIS"),       Variant(S.NazevEspis),
            Variant("POPIS_TISKU"),       Variant(S.Popis),
            Variant("POZNAMKA"),          Variant(S.Poznamka),
            Variant("ODPOVEDNA_ORGUNIT_ID"), Variant(S.OdpovednaOrgunitID),
            Variant("PREBRAT_DRZENI_SPISU"), B(S.PrebratDrzeniSpisu),
            Variant("TISKOVE_PRIKAZY"),   Variant(S.VybranePrikazy),
            Variant("DATUM"),             Variant::FromDateTime(Datum),
            Variant("KONTROLNI_SOUCET"),  Variant(Hash),
            Variant("KATEGORIE_TISKU"),   Variant(S.KategorieTisku),
            Variant("SPIS_TYP_ID"),       Variant(S.TypSpisuID),
            Variant("SPIS_OBLAST_ID"),    Variant(S.SpisOblastID),
            Variant("TISKOVA_SESTAVA_SMER_ID"), Variant(S.SmerDokumentuID),
            Variant("DOKUMENT_TYP_ID"),   Variant(S.TypDokumentuID),
            Variant("SPISOVA_SLUZBA"),    B(S.SpisovaSluzba),
            Variant("ROZHODNUTI"),        B(S.Rozhodnuti),
            Variant("SEZNAM"),            B(S.Seznam),
            Variant("VOLNY_DOKUMENT"),    B(S.VolnyDokument),
            Variant("AUTOR_ID"),          Variant(QString()),
            Variant("VIDITELNA"),         B(S.Viditelna),
            Variant("TISKOVA_SKUPINA_ID"), Variant(S.TiskovaSkupinaID),
            Variant("+SOUBOR"),           Variant(Bytes),
            Variant("PODPIS_X"),          Variant(S.PodpisX),
            Variant("PODPIS_Y"),          Variant(S.PodpisY),
            Variant("PODPIS_STRANA"),     Variant(S.PodpisStrana),
            Variant("PODPIS_SIRKA"),      Variant(S.PodpisSX),
            Variant("PODPIS_VYSKA"),      Variant(S.PodpisSY),
            Variant("PODPIS_ZAROVNANI_X"), Variant(S.PodpisZarovnaniX),
            Variant("PODPIS_ZAROVNANI_Y"), Variant(S.PodpisZarovnaniY),
            Variant("XXXUID"),            Variant(0)};
}

// An empty or non-numeric id gives 0, and "152" gives 152.
int DesignerTagOf(const QString &Id)
{
    return Id.isEmpty() ? 0 : StrToIntDef(Id, 0);
}

} // namespace

// Bytes and Hash come from the same stream, so the stored checksum matches the stored template.
// The byte array takes a copy, since the stream's memory is gone once the method returns.
void TPrintProcessor::ConvertFRXFromStreamToString(IPrintReport *Report, QByteArray &Bytes, QString &Hash)
{
    TMemoryStream S;
    Report->SaveToStream(&S);
    Bytes = QByteArray(static_cast<const char *>(S.Memory()), qsizetype(S.Size()));
    Hash = SouborFsVratHash(&S);
}

// Creates a print group when the user typed a name that has no id yet, and otherwise does nothing.
// If the user declines or the insert fails, the id stays empty and the save goes on without a
// group. It must run before DesignerRecordParams, which reads the id it fills in.
void TPrintProcessor::TestTiskoveSkupiny(TPrintInfo *Copy)
{
    TPrintInfoSestava &S = *Copy->PrintInfoSestava();
    if (!S.TiskovaSkupinaID.isEmpty() || S.TiskovaSkupinaNazev.isEmpty())
        return;
    if (MsgConfirmation(TrA(QStringLiteral("Skutečně chcete založit novou tiskovou skupinu: \"%s\"?"),
                            {S.TiskovaSkupinaNazev}),
                        QString(), {mbYes, mbNo}, mtConfirmation, mbYes, mbNo) != mrYes)
        return;
    // Minus one marks that no id came back; the check after the query relies on it.
    int NewId = -1;
    FastQueryExecWithLastID(QStringLiteral("Zephro_TiskoveSkupiny"), qaCreate, NewId,
                            {Variant("NAZEV"), Variant(S.TiskovaSkupinaNazev), Variant("POPIS"), Variant(QString()),
                             Variant("XXXUID"), Variant(0)});
    if (NewId < 0)
        return;
    S.TiskovaSkupinaID = QString::number(NewId);
    // Links the new group to the active module, which needs the id just received.
    FastQueryExec(QStringLiteral("Zephro_TiskoveSkupinyModul"), qaCreate,
                  {Variant("TISKOVA_SKUPINA_ID"), Variant(NewId), Variant("MODUL"), Variant(FActiveFrameLibName),
                   Variant("XXXUID"), Variant(0)});
}

// Saves by one of three actions: 1 replaces the record, 2 creates a new one and 3 writes a file;
// other results of the dialog write nothing. All edits go into a copy of the print info, which
// takes the place of FPrintInfo only once the server has stored the record, so a failed or
// declined save leaves the job's data as it was. The result is true only when a record was stored.
bool TPrintProcessor::frxDesignerSaveReport(IPrintReport *Report, bool SaveAs)
{
    auto Copy = std::make_unique<TPrintInfo>(FPrintInfo->GetAsString());
    Copy->PrintInfoSestava()->SeznamPrikazu = FPrintParams->Tiskove_Prikazy;
    // A plain save of an existing report asks no dialog and means replace.
    int Action = 1;
    if (FNovaSestava || SaveAs) {
        TPrintInfoDialogExecute Dialog = PrintInfoDialog();
        if (!Dialog) {
            MsgError(TrA(QStringLiteral("Dialog s informacemi o tiskové sestavě není v této instalaci k dispozici, "
                                        "sestava nebyla uložena.")));
            return false;
        }
        // The dialog works on the copy, so cancelling it leaves FPrintInfo untouched.
        Action = Dialog(FActiveFrameLibName, FPrintParams->ListFRXSkupiny(), FNovaSestava, SaveAs, Copy.get(),
                        Report);
    } else {
        TPrintInfoSestava &S = *Copy->PrintInfoSestava();
        // Name and description changed in the designer are taken over, but an empty one does not
        // wipe the stored value.
        if (!Report->OptionsName().isEmpty())
            S.Nazev = Report->OptionsName();
        if (!Report->OptionsDescription().isEmpty())
            S.Popis = Report->OptionsDescription();
    }
    TPrintInfoSestava &S = *Copy->PrintInfoSestava();
    switch (Action) {
    case 1: {
        if (MsgConfirmation(TrA(QStringLiteral("Skutečně chcete přepsat původní tiskovou sestavu?")), QString(),
                            {mbYes, mbNo}, mtConfirmation, mbYes, mbNo) == mrYes) {
            if (S.TiskovaSestavaID.isEmpty()) {
                // No record to replace: the report is stored as a new one rather than sent with
                // an empty id that would change nothing.
                Action = 2;
                // Leaves only the switch; with Action now 2, the code after it creates the record.
                break;
            }
            QByteArray Bytes;
            QString Hash;
            ConvertFRXFromStreamToString(Report, Bytes, Hash);
            // Comes before the parameters are built so that the id of a newly created group is
            // sent with the record.
            TestTiskoveSkupiny(Copy.get());
            // A replaced record is sent the creation date held in the report, whereas a new one
            // below gets the current time.
            TVarArray Params = DesignerRecordParams(S, Report->OptionsCreateDate(), Bytes, Hash);
            Params.push_back(Variant("TISKOVA_SESTAVA_ID"));
            Params.push_back(Variant(S.TiskovaSestavaID));
            const int Rows = FastQueryExec(QStringLiteral("Zephro_TiskoveSestavy12"), qaModify, Params);
            if (Rows < 1) {
                // A failed query has been shown by the query client; a record that nothing
                // changed (gone, or no right to it) is said here. Either way the designer keeps
                // the report as changed.
                if (Rows == 0)
                    MsgError(TrA(QStringLiteral("Tiskovou sestavu se nepodařilo uložit: záznam sestavy nebyl "
                                                "nalezen nebo k jeho změně nemáte oprávnění.")));
                return false;
            }
            // From here on the job prints and saves with the new values. S stays valid, as only
            // the ownership of the object moves.
            FPrintInfo = std::move(Copy);
            return true;
        }
        // The user refused to overwrite, so the report gets back the name, description and id tag
        // of the record it came from, undoing what the dialog may have set.
        const TPrintInfoSestava &Old = *FPrintInfo->PrintInfoSestava();
        Report->SetOptionsName(Old.Nazev);
        Report->SetOptionsDescription(Old.Popis);
        Report->SetTag(DesignerTagOf(Old.TiskovaSestavaID));
        return false;
    }
    case 3: {
        TSaveDialog Dialog(FForm);
        Dialog.Filter = QStringLiteral("fast report|*.fr3");
        Dialog.DefaultExt = QStringLiteral("fr3");
        Dialog.FileName = Report->FileName();
        // The destructor puts the original name, description and tag back on every way out of this
        // case, whether the file was written, the dialog was cancelled or the writing raised an
        // exception. It reads FPrintInfo, which this case does not replace.
        struct TRestore
        {
            TPrintProcessor *P;
            IPrintReport *R;
            ~TRestore()
            {
                const TPrintInfoSestava &Old = *P->FPrintInfo->PrintInfoSestava();
                R->SetOptionsName(Old.Nazev);
                R->SetOptionsDescription(Old.Popis);
                R->SetTag(DesignerTagOf(Old.TiskovaSestavaID));
            }
        } Restore{this, Report};
        if (Dialog.Execute())
            Report->SaveToFile(Dialog.FileName);
        // A file copy stores no record, so it does not count as a save even when the file was
        // written.
        return false;
    }
    default:
        break;
    }
    // Reached with 2 when a new record is wanted, including a replace that had no id. Any other
    // value, such as 0 for a closed dialog, ends here with nothing written.
    if (Action != 2)
        return false;
    QByteArray Bytes;
    QString Hash;
    ConvertFRXFromStreamToString(Report, Bytes, Hash);
    TestTiskoveSkupiny(Copy.get());
    int NewId = -1;
    // No id is sent, because the server assigns it and hands it back in NewId.
    const int Rows = FastQueryExecWithLastID(QStringLiteral("Zephro_TiskoveSestavy12"), qaCreate, NewId,
                                             DesignerRecordParams(S, Now(), Bytes, Hash));
    if (Rows < 1 || NewId < 0) {
        // A failed query has been shown by the query client; no record means no id to remember.
        if (Rows >= 0)
            MsgError(TrA(QStringLiteral("Tiskovou sestavu se nepodařilo uložit: sestava musí patřit do tiskové "
                                        "skupiny modulu a k jejímu uložení potřebujete oprávnění.")));
        return false;
    }
    // The report now has a record, so the next plain save takes the replace path with the id
    // stored here.
    FNovaSestava = false;
    S.TiskovaSestavaID = QString::number(NewId);
    FPrintInfo = std::move(Copy);
    // The tag carries the record's id, the same value that DesignerTagOf would derive from the
    // print info.
    Report->SetTag(NewId);
    // Read from FPrintInfo after the swap, so these are the names of the record just stored.
    if (FRecLMB) {
        FRecLMB->LastPrintedFileName = FPrintInfo->PrintInfoSestava()->FileName;
        FRecLMB->LastPrintedReportName = FPrintInfo->PrintInfoSestava()->Nazev;
    }
    return true;
}

// Copies the printer, duplex mode, number of copies and collation from the finished report into
// the job's print info, where later prints find them. Without a report there is nothing to take
// over and the earlier settings stay.
void TPrintProcessor::frxAfterPrintReport()
{
    if (!FfrxReport)
        return;
    const TPrintReportPrintOptions &O = FfrxReport->PrintOptions();
    TPrintInfoMultiple &M = *FPrintInfo->PrintInfoMultiple();
    M.PrinterName = O.Printer;
    M.SetPrinterDuplexModeAsEnum(O.Duplex);
    M.PrinterCopies = O.Copies;
    M.PrinterCollate = O.Collate;
}
