// One document for the whole request, or one per selected row of the module's grid.
#include "program/printing/PrintProcessor.h"

#include "program/printing/PrintInfo.h"
#include "program/printing/PrintParams.h"
#include "program/printing/PrintValuesActual.h"
#include "program/startup/uDef.h"

#include "package/dataset/ZpDataset.h"
#include "package/dataset/ZpDatasetFields.h"
#include "package/grid/CoolBookMarkList.h"
#include "package/grid/CustomCoolDBGridImp.h"
#include "package/visual/ZpDlgProgress.h"
#include "platform/Controls.h"
#include "platform/StringList.h"

namespace {

// Busy cursor for one stage, ended also when the stage raises.
struct TPrintRowsBusy
{
    TPrintRowsBusy() { DoStartWorking(crHourGlass); }
    ~TPrintRowsBusy() { DoStopWorking(); }
    // A copy would call DoStopWorking a second time for a single DoStartWorking, so copying is
    // ruled out.
    TPrintRowsBusy(const TPrintRowsBusy &) = delete;
    TPrintRowsBusy &operator=(const TPrintRowsBusy &) = delete;
};

// The value of a pair on the row way: the fixed value, replaced by the row's field when one is
// named and not null. A name the dataset lacks raises its field-not-found error.
QString PrintRowValue(TZpDataSet *DS, const QString &Fixed, const QString &FieldName)
{
    if (FieldName.isEmpty() || !DS)
        return Fixed;
    TZpField *F = DS->FieldByName(FieldName);
    // Null alone keeps the fixed value. A field that is not null but holds an empty text does
    // replace it.
    if (F->IsNull())
        return Fixed;
    // Print values are kept as text, so dates are formatted here: a pure date field without a
    // time, a date-time field with it. Other types use the field's own text form.
    switch (F->DataType()) {
    case ftDate:
        return DateTimeToStrDate(F->AsDateTime());
    case ftDateTime:
        return DateTimeToStrDateTime(F->AsDateTime());
    default:
        return F->AsString();
    }
}

// Calls can be nested to rank more than two sources: with "", "A" and "B" the inner call gives
// "A", and the outer one keeps it.
QString FirstNonEmpty(const QString &A, const QString &B)
{
    return A.isEmpty() ? B : A;
}

} // namespace

// Turns the module's wishes into print actions, then either prints one document from the fixed
// values or walks the selected grid rows and prints one document for each. The actions have to be
// complete before that choice, since both ways end in PrintSingle, and the choice itself depends
// on them.
void TPrintProcessor::PrintMultiple()
{
    // Leaves before the host hears of anything, so a cancelled dialog produces neither the before
    // nor the after event.
    if (FPrintActions.Contains(paCancel_ReportSelectDialog))
        return;
    FHost->evtAppPrintBeforeMultiple(InfoText(), FDestMod);
    // Covers each way out from here on, exceptions included. It is declared before RowsEnd and so
    // runs after it: the host gets the closing event once the grid is enabled again.
    struct TAfter
    {
        TPrintProcessor *P;
        ~TAfter() { P->FHost->evtAppPrintAfterMultiple(P->InfoText(), P->FDestMod); }
    } After{this};

    TPrintInfoSingle *Single = FPrintInfo->PrintInfoSingle();
    TPrintInfoSestava *Sestava = FPrintInfo->PrintInfoSestava();
    // Both sides have to agree: the module asks for sending and the report is marked as a
    // decision. This comes before the test of the two flags further down, which turns them into an
    // action.
    if (FPrintParams->ModulChce_OdeslatRozhodnuti && Sestava->Rozhodnuti) {
        Single->PoslatRozhodnuti = true;
        Single->ZalozitDoSpisovky = Sestava->SpisovaSluzba;
    }
    // The wishes add up, so a module can ask for paper, stream and file in one run. Each of them
    // brings paCreateReport along, since the output needs a created report.
    if (FPrintParams->ModulChce_Tisk)
        FPrintActions |= TPrintActions{paCreateReport, paPrint};
    if (FPrintParams->ModulChce_Stream)
        FPrintActions |= TPrintActions{paCreateReport, paSaveToStream};
    if (FPrintParams->ModulChce_Soubor)
        FPrintActions |= TPrintActions{paCreateReport, paSaveToFile};
    // Sending and filing work on the finished document as data, so the stream is requested even if
    // the module did not ask for it.
    if (Single->PoslatRozhodnuti || Single->ZalozitDoSpisovky)
        FPrintActions |= TPrintActions{paSaveToStream};

    // One document is enough when there is no object to take rows from, when the report is itself
    // a list, or when a person works on it in the designer or preview. The values then come from
    // the parameters alone, without a look at the grid's fields.
    if (!FObjParam || Single->Seznam || FPrintActions.Contains(paAddReport) || FPrintActions.Contains(paEditReport) ||
        FPrintActions.Contains(paPreview)) {
        FDlgProgress = nullptr;
        FStepCount = 1;
        FillActualValuesFixed();
        PrintSingle();
        return;
    }
    // The row way works on this kind of grid. Another object ends the run here without printing,
    // and the after event still follows.
    auto *Grid = dynamic_cast<TCustomCoolDBGridImp *>(FObjParam);
    if (!Grid)
        return;
    FGrid = Grid;
    TBookmarkList *Marks = FGrid->BookMarks();
    // With nothing marked, the row under the cursor counts as the selection, so the list built
    // below has something to start from.
    if (Marks->Count() == 0)
        Marks->SetCurrentRowSelected(true);
    // The grid stays disabled while the code moves through its rows and changes its marks; RowsEnd
    // enables it again.
    FGrid->Grid_Disable();
    // Undoes the row way's state on return or exception: the dialog copies, the row list, the
    // marks and the disabled grid. FGrid is set to null last, because the steps before it still
    // use the grid.
    struct TRowsEnd
    {
        TPrintProcessor *P;
        ~TRowsEnd()
        {
            P->FPrintInfoSingleFromDlg.reset();
            P->FPrintInfoSestavaFromDlg.reset();
            {
                TPrintRowsBusy Busy;
                P->FRowList.clear();
                P->FGrid->BookMarks()->Clear();
            }
            P->FGrid->Grid_Enable(false);
            P->FGrid = nullptr;
        }
    } RowsEnd{this};
    {
        // The marked rows are noted as record numbers up front, because PrintMultipleOnGetData
        // clears the marks for each row and the selection could not be walked during printing.
        // Without a dataset the entry is -1.
        TPrintRowsBusy Busy;
        FRowList.clear();
        FRowList.reserve(size_t(Marks->Count()));
        TZpDataSet *DS = FGrid->GetDataSource() ? FGrid->GetDataSource()->DataSet() : nullptr;
        for (bool Ok = FGrid->BookMarks_GotoFirst(); Ok && !FGrid->BookMarks_Eof(); Ok = FGrid->BookMarks_GotoNext())
            FRowList.push_back(DS ? DS->RecNo() : -1);
    }
    // Keeps the dialog's choices as they are before the first row. PrintMultipleOnGetData copies
    // them back for each row, so what one document changes in the print info does not reach the
    // next.
    FPrintInfoSingleFromDlg = std::make_unique<TPrintInfoSingle>();
    FPrintInfoSingleFromDlg->Assign(Single);
    FPrintInfoSestavaFromDlg = std::make_unique<TPrintInfoSestava>();
    FPrintInfoSestavaFromDlg->Assign(Sestava);
    FStepCount = int(FRowList.size());
    // A single row goes through the plain loop even if a progress dialog was supplied; it takes at
    // least two rows to use the dialog.
    if (FDlgProgress && FStepCount > 1) {
        FDlgProgress->OnRowCount = [this](TObject *, int &Count) { PrintMultipleOnRowCount(Count); };
        FDlgProgress->OnStart = [this](TObject *) { PrintMultipleOnStart(); };
        FDlgProgress->OnGetProgressText = [this](TObject *, QString &Text) { PrintMultipleOnGetProgressText(Text); };
        FDlgProgress->OnGetData = [this](TObject *) { PrintMultipleOnGetData(); };
        FDlgProgress->OnNext = [this](TObject *) { PrintMultipleOnNext(); };
        // The index runs from 0, so with three rows the indexes 0, 1 and 2 are printed and the end
        // is reported at 3.
        FDlgProgress->OnEOF = [this](TObject *, bool &IsEOF) { IsEOF = FRLIdx >= FStepCount; };
        // The handlers capture this processor, so they are taken off the dialog as soon as the run
        // ends, also when Execute raises. The dialog's address is kept in D, independent of later
        // changes to FDlgProgress.
        struct TUnhook
        {
            TZpDlgProgress *D;
            ~TUnhook()
            {
                D->OnRowCount = nullptr;
                D->OnStart = nullptr;
                D->OnGetProgressText = nullptr;
                D->OnGetData = nullptr;
                D->OnNext = nullptr;
                D->OnEOF = nullptr;
            }
        } Unhook{FDlgProgress};
        FDlgProgress->Execute();
    } else {
        FDlgProgress = nullptr;
        // The bound is read once, so a change of FStepCount while a row prints cannot move the end
        // of the loop.
        const int Count = FStepCount;
        // The loop counts with the member and not a local, because PrintMultipleOnGetData takes
        // its row from FRLIdx.
        for (FRLIdx = 0; FRLIdx < Count; ++FRLIdx)
            PrintMultipleOnGetData();
    }
}

// Prints the row at FRLIdx, called from the progress dialog or the plain loop. An Exception is
// logged and shown here and goes no further, so one failed row does not keep the following rows
// from printing.
void TPrintProcessor::PrintMultipleOnGetData()
{
    try {
        const int RecNo = FRowList.at(size_t(FRLIdx));
        TBookmarkList *Marks = FGrid->BookMarks();
        // Old marks go first, then the dataset moves, then the row it stands on is marked. In
        // another order the mark would land on the previous row or be cleared again.
        Marks->Clear();
        if (TZpDataSet *DS = FGrid->GetDataSource() ? FGrid->GetDataSource()->DataSet() : nullptr)
            DS->SetRecNoValue(RecNo);
        Marks->SetCurrentRowSelected(true);
        // Restored before the values are filled, because FillActualValuesFromRow takes its
        // fallbacks from these two objects.
        FPrintInfo->PrintInfoSingle()->Assign(FPrintInfoSingleFromDlg.get());
        FPrintInfo->PrintInfoSestava()->Assign(FPrintInfoSestavaFromDlg.get());
        FillActualValuesFromRow();
        PrintSingle();
    } catch (const Exception &E) {
        ErrorLogAndShow(E.Message, true);
    }
}

// Fills the actual values for the single-document way. The parameters' field names are ignored
// here; where a parameter is empty, some values fall back on the report's record.
void TPrintProcessor::FillActualValuesFixed()
{
    TPrintParams &P = *FPrintParams;
    TPrintValuesActual &V = *FPrintValuesActual;
    TPrintInfoSingle &Single = *FPrintInfo->PrintInfoSingle();
    TPrintInfoSestava &Sestava = *FPrintInfo->PrintInfoSestava();
    V.FileSignerPerID = P.FileSignerPerID;
    V.OrkoZprava_Predmet = P.OrkoZprava_Predmet;
    V.OrkoZprava_Text = P.OrkoZprava_Text;
    V.SetFilePath(P.FilePath);
    V.SetFileName(P.FileName);
    V.Adresat_UchazecID = P.Adresat_UchazecID;
    V.Adresat_UnPersonID = P.Adresat_UnPersonID;
    V.Adresat_PersonID = P.Adresat_PersonID;
    V.Vazba_Prihlaska_ID = P.Vazba_Prihlaska_ID;
    V.Vazba_Studium_ID = P.Vazba_Studium_ID;
    V.Vazba_Zahranicni_Cesta_ID = P.Vazba_Zahranicni_Cesta_ID;
    V.Vazba_Pohledavka_ID = P.Vazba_Pohledavka_ID;
    V.Vazba_Zadost_ID = P.Vazba_Zadost_ID;
    V.Vazba_Smlouva_ID = P.Vazba_Smlouva_ID;
    V.Vazba_Vynalez_ID = P.Vazba_Vynalez_ID;
    V.Vazba_ZC_VyberoveRizeni_ID = P.Vazba_ZC_VyberoveRizeni_ID;
    V.Vazba_ZC_Prihlaska_ID = P.Vazba_ZC_Prihlaska_ID;
    V.SetFileMimeType(P.FileMimeType);
    // The parameter wins over the type from the print info: "" and "5" give "5", while "7" and "5"
    // give "7".
    V.Spis_Typ_Spisu_ID = FirstNonEmpty(P.Spis_Typ_Spisu_ID, Single.TypSpisuID);
    V.Spis_Vec = P.Spis_Vec;
    V.Spis_Popis = P.Spis_Popis;
    V.Spis_Poznamka = P.Spis_Poznamka;
    V.Spis_AgendoveCislo = P.Spis_AgendoveCislo;
    V.Spis_Znacka = P.Spis_Znacka;
    V.Dokument_Vlastni_Per_ID = P.Dokument_Vlastni_Per_ID;
    V.Dokument_Provedl_Per_ID = P.Dokument_Provedl_Per_ID;
    // Title and subject use the same two report names in opposite order. With empty parameters,
    // Nazev "A" and NazevEspis "B", the title becomes "A" and the subject "B"; if one name is
    // empty, both take the other.
    V.Dokument_Nazev = FirstNonEmpty(FirstNonEmpty(P.Dokument_Nazev, Sestava.Nazev), Sestava.NazevEspis);
    V.Dokument_Vec = FirstNonEmpty(FirstNonEmpty(P.Dokument_Vec, Sestava.NazevEspis), Sestava.Nazev);
    V.Dokument_Popis = P.Dokument_Popis;
    V.Dokument_Poznamka = P.Dokument_Poznamka;
    V.Dokument_Priloha_Pocet_Listu = P.Dokument_Priloha_Pocet_Listu;
    V.Dokument_Priloha_Pocet_Svazku = P.Dokument_Priloha_Pocet_Svazku;
    V.Dokument_DatumDoruceni = P.Dokument_DatumDoruceni;
    V.Dokument_SmerDokumentuID = Sestava.SmerDokumentuID;
    V.Subjekt_Jina_Adresa = P.Subjekt_Jina_Adresa;
    V.Subjekt_TypSubjektu = P.Subjekt_TypSubjektu;
    V.Subjekt_ObchodniNazev = P.Subjekt_ObchodniNazev;
    V.Subjekt_IC = P.Subjekt_IC;
    V.Subjekt_Jmeno = P.Subjekt_Jmeno;
    V.Subjekt_Prijmeni = P.Subjekt_Prijmeni;
    V.Subjekt_DatumNarozeni = P.Subjekt_DatumNarozeni;
    V.Subjekt_TitulPred = P.Subjekt_TitulPred;
    V.Subjekt_TitulZa = P.Subjekt_TitulZa;
    V.Subjekt_AdrPostObec = P.Subjekt_AdrPostObec;
    V.Subjekt_AdrPostCastObce = P.Subjekt_AdrPostCastObce;
    V.Subjekt_AdrPostMestskaCast = P.Subjekt_AdrPostMestskaCast;
    V.Subjekt_AdrPostUlice = P.Subjekt_AdrPostUlice;
    V.Subjekt_AdrPostEvidencniCislo = P.Subjekt_AdrPostEvidencniCislo;
    V.Subjekt_AdrPostOrientacniCislo = P.Subjekt_AdrPostOrientacniCislo;
    V.Subjekt_AdrPostPopisneCislo = P.Subjekt_AdrPostPopisneCislo;
    V.Subjekt_AdrPostPSC = P.Subjekt_AdrPostPSC;
    V.Subjekt_AdrPostZeme = P.Subjekt_AdrPostZeme;
    V.Subjekt_AdrPostPoznamka = P.Subjekt_AdrPostPoznamka;
    V.Subjekt_AdrElKontakt = P.Subjekt_AdrElKontakt;
    V.Subjekt_AdrDatovaSchrankaId = P.Subjekt_AdrDatovaSchrankaId;
    V.Zasilka_ZpusobManipulace = P.Zasilka_ZpusobManipulace;
    V.Zasilka_ZpusobZachazeni = P.Zasilka_ZpusobZachazeni;
    V.Zasilka_PostovniSluzba = P.Zasilka_PostovniSluzba;
    V.Zasilka_DruhZasilky = P.Zasilka_DruhZasilky;
    V.Debug_Fakulta_Zkratka = P.Debug_Fakulta_Zkratka;
    // No parameter supplies these two, so they are emptied to keep values of an earlier document
    // out of this one.
    V.Sign_Offset_Y.clear();
    V.Sestava_RozlisovaciKlic.clear();
}

// Fills the actual values for the current row. It relies on PrintMultipleOnGetData having moved
// the dataset and restored the print info first. A parameter pair added here needs its fixed half
// in FillActualValuesFixed too, or the single-document way will not carry it.
void TPrintProcessor::FillActualValuesFromRow()
{
    TPrintParams &P = *FPrintParams;
    TPrintValuesActual &V = *FPrintValuesActual;
    TPrintInfoSingle &Single = *FPrintInfo->PrintInfoSingle();
    TPrintInfoSestava &Sestava = *FPrintInfo->PrintInfoSestava();
    // Without a grid or data source DS is null, and PrintRowValue then returns the fixed values.
    TZpDataSet *DS = FGrid && FGrid->GetDataSource() ? FGrid->GetDataSource()->DataSet() : nullptr;
    auto R = [DS](const QString &Fixed, const QString &Field) { return PrintRowValue(DS, Fixed, Field); };
    V.FileSignerPerID = R(P.FileSignerPerID, P.FileSignerPerID_FieldName);
    // Message subject and text have no field name in this method, so the documents of one run
    // share them.
    V.OrkoZprava_Predmet = P.OrkoZprava_Predmet;
    V.OrkoZprava_Text = P.OrkoZprava_Text;
    V.SetFilePath(R(P.FilePath, P.FilePath_FieldName));
    V.SetFileName(R(P.FileName, P.FileName_FieldName));
    V.Adresat_UchazecID = R(P.Adresat_UchazecID, P.Adresat_UchazecID_FieldName);
    V.Adresat_UnPersonID = R(P.Adresat_UnPersonID, P.Adresat_UnPersonID_FieldName);
    V.Adresat_PersonID = R(P.Adresat_PersonID, P.Adresat_PersonID_FieldName);
    V.Vazba_Prihlaska_ID = R(P.Vazba_Prihlaska_ID, P.Vazba_Prihlaska_ID_FieldName);
    V.Vazba_Studium_ID = R(P.Vazba_Studium_ID, P.Vazba_Studium_ID_FieldName);
    V.Vazba_Zahranicni_Cesta_ID = R(P.Vazba_Zahranicni_Cesta_ID, P.Vazba_Zahranicni_Cesta_ID_FieldName);
    V.Vazba_Pohledavka_ID = R(P.Vazba_Pohledavka_ID, P.Vazba_Pohledavka_ID_FieldName);
    V.Vazba_Zadost_ID = R(P.Vazba_Zadost_ID, P.Vazba_Zadost_ID_FieldName);
    V.Vazba_Smlouva_ID = R(P.Vazba_Smlouva_ID, P.Vazba_Smlouva_ID_FieldName);
    V.Vazba_Vynalez_ID = R(P.Vazba_Vynalez_ID, P.Vazba_Vynalez_ID_FieldName);
    V.Vazba_ZC_VyberoveRizeni_ID = R(P.Vazba_ZC_VyberoveRizeni_ID, P.Vazba_ZC_VyberoveRizeni_ID_FieldName);
    V.Vazba_ZC_Prihlaska_ID = R(P.Vazba_ZC_Prihlaska_ID, P.Vazba_ZC_Prihlaska_ID_FieldName);
    V.SetFileMimeType(R(P.FileMimeType, P.FileMimeType_FieldName));
    // The fallback is worked out first and passed as the fixed value, so the row ranks highest:
    // with an empty parameter and "5" in the print info, a row value "7" gives "7" and a null
    // field gives "5".
    V.Spis_Typ_Spisu_ID = R(FirstNonEmpty(P.Spis_Typ_Spisu_ID, Single.TypSpisuID), P.Spis_Typ_Spisu_ID_FieldName);
    V.Spis_Vec = R(P.Spis_Vec, P.Spis_Vec_FieldName);
    V.Spis_Popis = R(P.Spis_Popis, P.Spis_Popis_FieldName);
    V.Spis_Poznamka = R(P.Spis_Poznamka, P.Spis_Poznamka_FieldName);
    V.Spis_AgendoveCislo = R(P.Spis_AgendoveCislo, P.Spis_AgendoveCislo_FieldName);
    V.Spis_Znacka = R(P.Spis_Znacka, P.Spis_Znacka_FieldName);
    V.Dokument_Vlastni_Per_ID = R(P.Dokument_Vlastni_Per_ID, P.Dokument_Vlastni_Per_ID_FieldName);
    V.Dokument_Provedl_Per_ID = R(P.Dokument_Provedl_Per_ID, P.Dokument_Provedl_Per_ID_FieldName);
    // The order is row field, parameter, then one name from the report: Nazev for the title and
    // NazevEspis for the subject below.
    V.Dokument_Nazev = R(FirstNonEmpty(P.Dokument_Nazev, Sestava.Nazev), P.Dokument_Nazev_FieldName);
    V.Dokument_Vec = R(FirstNonEmpty(P.Dokument_Vec, Sestava.NazevEspis), P.Dokument_Vec_FieldName);
    V.Dokument_Popis = R(P.Dokument_Popis, P.Dokument_Popis_FieldName);
    V.Dokument_Poznamka = R(P.Dokument_Poznamka, P.Dokument_Poznamka_FieldName);
    V.Dokument_Priloha_Pocet_Listu = R(P.Dokument_Priloha_Pocet_Listu, P.Dokument_Priloha_Pocet_Listu_FieldName);
    V.Dokument_Priloha_Pocet_Svazku = R(P.Dokument_Priloha_Pocet_Svazku, P.Dokument_Priloha_Pocet_Svazku_FieldName);
    V.Dokument_DatumDoruceni = R(P.Dokument_DatumDoruceni, P.Dokument_DatumDoruceni_FieldName);
    // Comes from the dialog's info here and from the report record in FillActualValuesFixed.
    // DoReadReport makes the two equal when it runs with FillAsDialog.
    V.Dokument_SmerDokumentuID = Single.SmerDokumentuID;
    V.Subjekt_Jina_Adresa = R(P.Subjekt_Jina_Adresa, P.Subjekt_Jina_Adresa_FieldName);
    V.Subjekt_TypSubjektu = R(P.Subjekt_TypSubjektu, P.Subjekt_TypSubjektu_FieldName);
    V.Subjekt_ObchodniNazev = R(P.Subjekt_ObchodniNazev, P.Subjekt_ObchodniNazev_FieldName);
    V.Subjekt_IC = R(P.Subjekt_IC, P.Subjekt_IC_FieldName);
    V.Subjekt_Jmeno = R(P.Subjekt_Jmeno, P.Subjekt_Jmeno_FieldName);
    V.Subjekt_Prijmeni = R(P.Subjekt_Prijmeni, P.Subjekt_Prijmeni_FieldName);
    // The text depends on the column's type: a date column gives the date alone, a date-time
    // column adds the time.
    V.Subjekt_DatumNarozeni = R(P.Subjekt_DatumNarozeni, P.Subjekt_DatumNarozeni_FieldName);
    V.Subjekt_TitulPred = R(P.Subjekt_TitulPred, P.Subjekt_TitulPred_FieldName);
    V.Subjekt_TitulZa = R(P.Subjekt_TitulZa, P.Subjekt_TitulZa_FieldName);
    V.Subjekt_AdrPostObec = R(P.Subjekt_AdrPostObec, P.Subjekt_AdrPostObec_FieldName);
    V.Subjekt_AdrPostCastObce = R(P.Subjekt_AdrPostCastObce, P.Subjekt_AdrPostCastObce_FieldName);
    V.Subjekt_AdrPostMestskaCast = R(P.Subjekt_AdrPostMestskaCast, P.Subjekt_AdrPostMestskaCast_FieldName);
    V.Subjekt_AdrPostUlice = R(P.Subjekt_AdrPostUlice, P.Subjekt_AdrPostUlice_FieldName);
    V.Subjekt_AdrPostEvidencniCislo = R(P.Subjekt_AdrPostEvidencniCislo, P.Subjekt_AdrPostEvidencniCislo_FieldName);
    V.Subjekt_AdrPostOrientacniCislo =
        R(P.Subjekt_AdrPostOrientacniCislo, P.Subjekt_AdrPostOrientacniCislo_FieldName);
    V.Subjekt_AdrPostPopisneCislo = R(P.Subjekt_AdrPostPopisneCislo, P.Subjekt_AdrPostPopisneCislo_FieldName);
    V.Subjekt_AdrPostPSC = R(P.Subjekt_AdrPostPSC, P.Subjekt_AdrPostPSC_FieldName);
    V.Subjekt_AdrPostZeme = R(P.Subjekt_AdrPostZeme, P.Subjekt_AdrPostZeme_FieldName);
    V.Subjekt_AdrPostPoznamka = R(P.Subjekt_AdrPostPoznamka, P.Subjekt_AdrPostPoznamka_FieldName);
    V.Subjekt_AdrElKontakt = R(P.Subjekt_AdrElKontakt, P.Subjekt_AdrElKontakt_FieldName);
    V.Subjekt_AdrDatovaSchrankaId = R(P.Subjekt_AdrDatovaSchrankaId, P.Subjekt_AdrDatovaSchrankaId_FieldName);
    V.Zasilka_ZpusobManipulace = R(P.Zasilka_ZpusobManipulace, P.Zasilka_ZpusobManipulace_FieldName);
    V.Zasilka_ZpusobZachazeni = R(P.Zasilka_ZpusobZachazeni, P.Zasilka_ZpusobZachazeni_FieldName);
    V.Zasilka_PostovniSluzba = R(P.Zasilka_PostovniSluzba, P.Zasilka_PostovniSluzba_FieldName);
    V.Zasilka_DruhZasilky = R(P.Zasilka_DruhZasilky, P.Zasilka_DruhZasilky_FieldName);
    V.Debug_Fakulta_Zkratka = R(P.Debug_Fakulta_Zkratka, P.Debug_Fakulta_Zkratka_FieldName);
}
