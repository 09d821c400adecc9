/*
 * Shows the modal dialog in which the user picks a stored report template, a printer and what to
 * do with the report, and turns the answer into print actions and print info for the caller.
 * Execute drives it: SetBefore loads the template rows and the faculty tabs, SetAfter builds the
 * tree from those rows, and after ShowModal the modal result is translated into PrintActions. The
 * methods share the row list FRX and the index CurrentRow into it; each tree node reaches its row
 * through a TProjektRV record held in ProjektList. ZpTreeViewXChange keeps CurrentRow, the
 * Selected... fields, the comment and the buttons in step with the tree. The flag bRefreshTree
 * silences the tree and tab handlers while their controls are being refilled.
 */
#include "program/printing/DlgReportList.h"

#include "program/mainwindow/FormMainZephro.h"
#include "program/mainwindow/RecLMB.h"
#include "program/mainwindow/ReportInfo.h"
#include "program/printing/PrintInfo.h"
#include "program/printing/PrintParams.h"
#include "program/startup/MsgBoxes.h"
#include "program/startup/SettingsStore.h"
#include "program/startup/dm.h"
#include "program/startup/uDef.h"
#include "program/startup/uTamso.h"

#include "package/controls/ZpComboBox.h"
#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpLabel.h"
#include "package/controls/ZpRadioButton.h"
#include "package/lists/ZpEditTreeSearch.h"
#include "package/lists/ZpTreeView.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "package/richtext/uHTML.h"
#include "package/tabs/ZpCoolTabs.h"
#include "package/visual/ZpMenu.h"
#include "package/visual/ZpPanel.h"
#include "package/tabs/ZpScrollBox.h"
#include "package/visual/ZpSplitter.h"
#include "package/visual/ZpUDef.h"

#include "platform/Printers.h"
#include "platform/Streams.h"

#include <QFileInfo>

namespace {

// The modal results of the buttons.
constexpr int mrNahled = 1, mrZrusit = 2, mrUlozit = 4, mrEditovat = 5, mrTisk = 6, mrRozhodnuti = 8,
              mrCislovane = 12, mrPridat = 14;

// Tree icons of the core image list.
constexpr int icoCategory = 81, icoCategoryOpen = 80, icoReport = 14, icoReportSelected = 24, icoHidden = 60,
              icoDeleted = 113, icoInfo = 129, icoSpis = 145, icoRozhodnuti = 40;

// The columns of the report list that the dialog keeps.
const char *const cFrxColumns[] = {
    "tiskar", "tiskova_sestava_id", "tiskova_skupina", "tiskova_skupina_id", "nazev_tisku", "nazev_espis",
    "nazev_souboru", "kategorie_tisku", "popis_tisku", "poznamka", "viditelna", "status", "rozhodnuti",
    "spisova_sluzba", "seznam", "spis_typ_id", "spis_oblast_id", "tiskova_sestava_smer_id", "dokument_typ_id",
    "tiskove_prikazy", "odpovedna_orgunit_id", "podpis_strana", "podpis_x", "podpis_y", "podpis_sirka",
    "podpis_vyska", "podpis_zarovnani_x", "podpis_zarovnani_y", "prebrat_drzeni_spisu", "volny_dokument", "radek"};

// Opens the query and copies the named columns of every row.
std::vector<TDialogReportList::TRow> OpenRows(const QString &Query, TQueryAction Action, const TVarArray &Params,
                                              const QStringList &Columns)
{
    // A query that fails to open gives an empty list, the same as a query without rows, so callers
    // cannot tell the two apart and simply show nothing.
    std::vector<TDialogReportList::TRow> Rows;
    TdmZpFrame *dm = new TdmZpFrame();
    if (FastQueryOpen(dm, Query, Action, Params) && DMCheck(dm)) {
        for (dm->smResultSet->First(); !dm->smResultSet->Eof(); dm->smResultSet->Next()) {
            TDialogReportList::TRow Row;
            // The keys are stored in lower case whatever the case of the asked column: "ZKRATKA"
            // asked for by RefreshDMFakulty is later read back with Field(Row, "zkratka"). Lookups
            // with capital letters would find nothing.
            for (const QString &C : Columns)
                Row.insert(C.toLower(), GetStrField(dm, C, QString()));
            Rows.push_back(std::move(Row));
        }
    }
    // Runs after a failed open as well, since the data module is created before the query is
    // tried.
    DMCloseFreeAndNil(dm);
    return Rows;
}

// A text as an SQL string literal: in single quotes, inner ones doubled.
QString QuotedSql(const QString &S)
{
    // Example: O'Neil becomes 'O''Neil', so a quote inside a name cannot end the literal early.
    QString Q = S;
    Q.replace(u'\'', QStringLiteral("''"));
    return u'\'' + Q + u'\'';
}

// The counterpart of the quoted branch of FirstParam: a"b is written as "a""b", and FirstParam
// reads a"b back. It keeps a name with blanks together as one parameter.
QString InDoubleQuotes(const QString &S)
{
    QString Q = S;
    Q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + Q + u'"';
}

} // namespace

// Splits the first blank-separated parameter off a list. A parameter in double quotes may contain
// blanks, and a doubled quote inside it stands for one quote. Example: the source "A ""b""" cd
// gives First = A "b" and Rest = cd. Empty or blank input clears both results.
void FirstParam(const QString &Source, QString &First, QString &Rest)
{
    // The trimmed copy has to be taken before the results are cleared, because TabPrefered passes
    // the same string as Source and as Rest; clearing first would wipe the input.
    const QString S = Source.trimmed();
    First.clear();
    Rest.clear();
    if (S.isEmpty())
        return;
    if (S.front() == u'"') {
        int I = 1;
        for (; I < S.size(); ++I) {
            if (S[I] == u'"') {
                // Two quotes in a row are one literal quote: the second is skipped here and the
                // scan goes on. A quote followed by anything else, or by the end of the text,
                // closes the parameter.
                if (I + 1 < S.size() && S[I + 1] == u'"') {
                    First += u'"';
                    ++I;
                    continue;
                }
                break;
            }
            First += S[I];
        }
        Rest = I + 2 <= S.size() ? S.mid(I + 2) : QString();
        return;
    }
    // Without quotes the parameter runs to the first blank: "12 -LF" gives "12" and "-LF". Further
    // blanks stay at the front of Rest and are trimmed by the next call.
    const int Blank = S.indexOf(u' ');
    First = Blank < 0 ? S : S.left(Blank);
    Rest = Blank < 0 ? QString() : S.mid(Blank + 1);
}

// A column the row does not hold reads as an empty string, just like a column that is empty.
QString TDialogReportList::Field(const TRow &Row, const char *Name)
{
    return Row.value(QString::fromLatin1(Name));
}

// Gives -999 for a missing, empty or non-numeric value, so such a value passes neither a test for
// 1 nor a test for 0. It does pass a test such as status != 9, which therefore treats a row
// without a status as a deleted one.
int TDialogReportList::IntField(const TRow &Row, const char *Name)
{
    bool Ok = false;
    const int V = Field(Row, Name).toInt(&Ok);
    return Ok ? V : -999;
}

TDialogReportList::TDialogReportList(TComponent *AOwner, TFormMainZephro *Main) : TZpForm(AOwner), FMain(Main)
{
    BuildForm();
    // The printers: the default one chosen when there is one, else the first.
    const QStringList Printers = PrinterNames();
    for (const QString &P : Printers)
        ComboBoxPrinters->Items()->Add(P);
    // indexOf gives -1 when the default printer is not in the list. The index then falls back to
    // 0, and stays -1 only when there are no printers; Execute checks for that before it reads the
    // printer's name.
    int Index = Printers.indexOf(DefaultPrinterName());
    if (Index < 0 && !Printers.isEmpty())
        Index = 0;
    ComboBoxPrinters->SetItemIndexPrg(Index);
    // The faculty list is read once for the life of the dialog, unlike the report rows and the
    // tabs, which each Execute loads again.
    RefreshDMFakulty();
}

TDialogReportList::~TDialogReportList()
{
    // The controls are freed after this: their events must not reach the dialog any more.
    ZpTreeViewX->OnChange = nullptr;
    ZpTreeViewX->OnCollapsed = nullptr;
    ZpTreeViewX->OnExpanded = nullptr;
    ZpCoolTabs->AfterChangePage = nullptr;
    ZpRadioButtonLogoColor->OnChange = nullptr;
    ZpRadioButtonLogoBW->OnChange = nullptr;
    OnShow = nullptr;
}

// Creates the controls in code, with the sizes passed through Px. Controls aligned to the same
// edge depend on the order in which they are made, so moving a block changes the layout.
void TDialogReportList::BuildForm()
{
    auto Px = [this](int Value) { return GetDPIpix(Value); };
    SetName(QStringLiteral("DialogReportList"));
    SetTranslateModul(trmZephro);
    SetBorderStyle(bsSizeable);
    SetBorderIcons(TBorderIcons{biSystemMenu, biMaximize});
    SetCaption(QStringLiteral("Výběr tiskové sestavy"));
    SetPosition(poScreenCenter);
    SetShowHint(true);
    SetClientWidth(Px(904));
    SetClientHeight(Px(597));

    auto Panel = [this](TWinControl *Parent, const QString &Name, TAlign Align) {
        auto *P = new TZpPanel(this);
        P->SetName(Name);
        P->SetParent(Parent);
        P->SetBevelOuter(bvNone);
        P->SetAlign(Align);
        return P;
    };
    auto Caption = [this, &Px](TWinControl *Parent, const QString &Name, const QString &Text) {
        auto *C = new TZpCaptionPanel(this);
        C->SetName(Name);
        C->SetParent(Parent);
        C->SetCaption(Text);
        C->SetHeight(Px(20));
        C->SetAlign(alTop);
        return C;
    };
    auto Button = [this, &Px](TWinControl *Parent, const QString &Name, const QString &Text, int Icon, int Result,
                              int Width, TAlign Align) {
        auto *B = new TZpImBtn(this);
        B->SetName(Name);
        B->SetParent(Parent);
        B->SetCaption(Text);
        if (Icon >= 0)
            B->SetImageIndex(Icon);
        // ZpImBtnPrenest and ZpImBtnDelete are given the result 0 and do their work in OnPress;
        // the others carry the mr... value that Execute switches on.
        B->SetModalResult(Result);
        B->SetWidth(Px(Width));
        B->SetAlign(Align);
        return B;
    };

    // The bottom row: the buttons from the right (the legend has a row of its own under the tree).
    TZpPanel *Bottom = Panel(this, QStringLiteral("ZpPanelBottom"), alBottom);
    Bottom->SetHeight(Px(40));
    Bottom->SetBorderWidth(Px(4));
    ZpPanelPrint = Panel(Bottom, QStringLiteral("ZpPanelPrint"), alRight);
    ZpPanelPrint->SetWidth(Px(420));
    ZpPanelPrint->SetBorderWidth(Px(2));
    ZpImBtnUlozit = Button(ZpPanelPrint, QStringLiteral("ZpImBtnUlozit"), QStringLiteral("&Uložit"), 75, mrUlozit, 110,
                           alRight);
    ZpImBtnTisk = Button(ZpPanelPrint, QStringLiteral("ZpImBtnTisk"), QStringLiteral("&Tisk"), 79, mrTisk, 90, alRight);
    ZpImBtnPoslatRozhodnuti = Button(ZpPanelPrint, QStringLiteral("ZpImBtnPoslatRozhodnuti"),
                                     QStringLiteral("Poslat el. rozhodnutí"), 112, mrRozhodnuti, 170, alRight);
    ZpImageSpis = new TZpLabel(this);
    ZpImageSpis->SetName(QStringLiteral("ZpImageSpis"));
    ZpImageSpis->SetParent(ZpPanelPrint);
    ZpImageSpis->SetHTMLEnabled(true);
    ZpImageSpis->SetCaption(QStringLiteral("<ico src=\"idx:146\">"));
    ZpImageSpis->SetAlign(alRight);
    ZpImageSpis->SetWidth(Px(30));
    ZpImageSpis->SetVisible(false);
    ZpImBtnCancel = Button(Bottom, QStringLiteral("ZpImBtnCancel"), QStringLiteral("&Zrušit"), 95, mrZrusit, 90,
                           alRight);
    ZpImBtnCancel->SetCancel(true);
    ZpImBtnPreview = Button(Bottom, QStringLiteral("ZpImBtnPreview"), QStringLiteral("&Náhled"), 78, mrNahled, 210,
                            alRight);
    // These four need a chosen report. They start disabled and UpdateButtons switches them on to
    // suit the selected row and the limits set by the calling module.
    for (TZpImBtn *B : {ZpImBtnPreview, ZpImBtnPoslatRozhodnuti, ZpImBtnTisk, ZpImBtnUlozit})
        B->SetEnabled(false);
    ZpPopupMenuExport = new TZpPopupMenu(this);
    ZpPopupMenuExport->SetName(QStringLiteral("ZpPopupMenuExport"));
    miSaveToDirWithNumbers = new TMenuItem(ZpPopupMenuExport);
    miSaveToDirWithNumbers->SetName(QStringLiteral("miSaveToDirWithNumbers"));
    miSaveToDirWithNumbers->SetCaption(QStringLiteral("Očíslované soubory uložit do vybraného adresáře..."));
    miSaveToDirWithNumbers->OnClick = [this](TObject *Sender) { miSaveToDirWithNumbersClick(Sender); };
    ZpPopupMenuExport->Items()->Add(miSaveToDirWithNumbers);
    ZpImBtnUlozit->SetDropDownMenu(ZpPopupMenuExport);

    // The top (aligned controls made later stand above those made before): the printer and
    // the logo, under them the faculty tabs.
    // The faculty tabs.
    ZpCoolTabs = new TZpCoolTabs(this);
    ZpCoolTabs->SetName(QStringLiteral("ZpCoolTabs"));
    ZpCoolTabs->SetParent(this);
    // Px(96) differs from 96 just when the dialog is scaled. If it gives 144, the tabs are scaled
    // by 144/96, that is one and a half times.
    if (Px(96) != 96)
        ZpCoolTabs->ChangeScale(Px(96), 96);
    ZpCoolTabs->SetOptions(TCTOptions{ctoCallOnChange});
    ZpCoolTabs->SetMinTabHeight(24);
    ZpCoolTabs->SetHeight(Px(26));
    ZpCoolTabs->SetAlign(alTop);

    TZpPanel *PrinterRow = Panel(this, QStringLiteral("ZpPanelPrinter"), alTop);
    PrinterRow->SetHeight(Px(34));
    PrinterRow->SetBorderWidth(Px(4));
    ComboBoxPrinters = new TZpComboBox(this);
    ComboBoxPrinters->SetName(QStringLiteral("ComboBoxPrinters"));
    ComboBoxPrinters->SetParent(PrinterRow);
    ComboBoxPrinters->SetLabelVisible(false);
    ComboBoxPrinters->SetWidth(Px(400));
    ComboBoxPrinters->SetAlign(alLeft);
    ZpRadioButtonLogoBW = new TZpRadioButton(this);
    ZpRadioButtonLogoBW->SetName(QStringLiteral("ZpRadioButtonLogoBW"));
    ZpRadioButtonLogoBW->SetParent(PrinterRow);
    ZpRadioButtonLogoBW->SetGroupIndex(1);
    ZpRadioButtonLogoBW->SetValue(Variant(QStringLiteral("bw")));
    ZpRadioButtonLogoBW->SetCaption(QStringLiteral("černobíle"));
    ZpRadioButtonLogoBW->SetWidth(Px(95));
    ZpRadioButtonLogoBW->SetAlign(alRight);
    ZpRadioButtonLogoColor = new TZpRadioButton(this);
    ZpRadioButtonLogoColor->SetName(QStringLiteral("ZpRadioButtonLogoColor"));
    ZpRadioButtonLogoColor->SetParent(PrinterRow);
    ZpRadioButtonLogoColor->SetGroupIndex(1);
    ZpRadioButtonLogoColor->SetValue(Variant(QStringLiteral("color")));
    ZpRadioButtonLogoColor->SetCaption(QStringLiteral("barevně"));
    ZpRadioButtonLogoColor->SetWidth(Px(80));
    ZpRadioButtonLogoColor->SetAlign(alRight);
    ZpRadioButtonLogoBW->SetCheckedPlain(true);
    ZpLabelOrkoLogo = new TZpLabel(this);
    ZpLabelOrkoLogo->SetName(QStringLiteral("ZpLabelOrkoLogo"));
    ZpLabelOrkoLogo->SetParent(PrinterRow);
    ZpLabelOrkoLogo->SetAlignmentHorz(afRight);
    ZpLabelOrkoLogo->SetAlignmentVert(taCenterVert);
    ZpLabelOrkoLogo->SetAlign(alClient);
    ZpCaptionPanelSelectPrinter = Caption(this, QStringLiteral("ZpCaptionPanelSelectPrinter"),
                                          QStringLiteral("Výběr tiskárny"));

    // The middle: the tree on the left, the comment on the right.
    TZpPanel *Centre = Panel(this, QStringLiteral("ZpPanelCentre"), alClient);
    ZpPanelInfo = Panel(Centre, QStringLiteral("ZpPanelInfo"), alRight);
    ZpPanelInfo->SetWidth(Px(490));
    ZpCaptionPanelInfo = Caption(ZpPanelInfo, QStringLiteral("ZpCaptionPanelInfo"), QStringLiteral("Komentář:"));
    auto *Scroll = new TZpScrollBox(this);
    Scroll->SetName(QStringLiteral("ZpScrollBoxInfo"));
    Scroll->SetParent(ZpPanelInfo);
    Scroll->SetColor(clWhite);
    Scroll->SetAlign(alClient);
    ZpLabelInfo = new TZpLabel(this);
    ZpLabelInfo->SetName(QStringLiteral("ZpLabelInfo"));
    ZpLabelInfo->SetParent(Scroll);
    ZpLabelInfo->SetColor(clWhite);
    ZpLabelInfo->SetTag(-1);
    ZpLabelInfo->SetHTMLEnabled(true);
    ZpLabelInfo->SetWordWrap(true);
    ZpLabelInfo->SetAutoSizeType(asVertical);
    ZpLabelInfo->SetAutoSize(true);
    ZpLabelInfo->SetAlign(alTop);
    ZpSplitterContent = new TZpSplitter(this);
    ZpSplitterContent->SetName(QStringLiteral("ZpSplitterContent"));
    ZpSplitterContent->SetParent(Centre);
    ZpSplitterContent->SetAlign(alRight);
    ZpSplitterContent->SetDrivenWindow(ZpPanelInfo);

    TZpPanel *Left = Panel(Centre, QStringLiteral("ZpPanelTree"), alClient);
    TZpPanel *SearchRow = Panel(Left, QStringLiteral("ZpPanelSearch"), alTop);
    SearchRow->SetHeight(Px(28));
    SearchRow->SetBorderWidth(Px(2));
    ZpEditTreeSearch1 = new TZpEditTreeSearch(this);
    ZpEditTreeSearch1->SetName(QStringLiteral("ZpEditTreeSearch1"));
    ZpEditTreeSearch1->SetParent(SearchRow);
    ZpEditTreeSearch1->SetCaption(QStringLiteral("hledat"));
    ZpEditTreeSearch1->SetHint(QStringLiteral("Rychlé hledání v seznamu tiskových sestav"));
    ZpEditTreeSearch1->SetAlign(alClient);
    ZpCaptionPanelTreeView = Caption(Left, QStringLiteral("ZpCaptionPanelTreeView"),
                                     QStringLiteral("Seznam tiskových sestav:"));
    ZpPanelTiskar = Panel(Left, QStringLiteral("ZpPanelTiskar"), alBottom);
    ZpPanelTiskar->SetHeight(Px(32));
    ZpPanelTiskar->SetBorderWidth(Px(2));
    ZpPanelTiskar->SetVisible(false);
    ZpImBtnPrenest = Button(ZpPanelTiskar, QStringLiteral("ZpImBtnPrenest"), QStringLiteral("Přenést"), 308, 0, 90,
                            alLeft);
    ZpImBtnPrenest->SetHint(QStringLiteral("Přenést na ostatní databáze"));
    ZpImBtnPrenest->OnPress = [this](TObject *Sender) { ZpImBtnPrenestPress(Sender); };
    ZpImBtnEdit = Button(ZpPanelTiskar, QStringLiteral("ZpImBtnEdit"), QStringLiteral("&Editovat"), 29, mrEditovat,
                         90, alLeft);
    ZpImBtnEdit->SetHint(QStringLiteral("Editovat tiskovou sestavu"));
    ZpImBtnNew = Button(ZpPanelTiskar, QStringLiteral("ZpImBtnNew"), QStringLiteral("&Přidat"), 147, mrPridat, 90,
                        alLeft);
    ZpImBtnNew->SetHint(QStringLiteral("Přidat novou tiskovou sestavu"));
    ZpImBtnNew->OnPress = [this](TObject *Sender) { ZpImBtnNewClick(Sender); };
    ZpImBtnDelete = Button(ZpPanelTiskar, QStringLiteral("ZpImBtnDelete"), QStringLiteral("&Smazat"), 99, 0, 90,
                           alLeft);
    ZpImBtnDelete->SetHint(QStringLiteral("Smazat tiskovou sestavu"));
    ZpImBtnDelete->OnPress = [this](TObject *Sender) { ZpImBtnDeleteClick(Sender); };
    // The legend of the tree's marks, bottom left under the tree: in the button row it met
    // "Náhled", whose records-service caption is wide, and was cut. Its row is as high as its
    // two lines at the dialog's DPI.
    TZpPanel *Legend = Panel(Left, QStringLiteral("ZpPanelLegend"), alBottom);
    Legend->SetBorderWidth(Px(4));
    ZpLabel1 = new TZpLabel(this);
    ZpLabel1->SetName(QStringLiteral("ZpLabel1"));
    ZpLabel1->SetParent(Legend);
    ZpLabel1->SetHTMLEnabled(true);
    ZpLabel1->SetCaption(QStringLiteral("<ico src=\"idx:145\"> Patří do spisové služby.<br><ico src=\"idx:40\"> Lze "
                                        "odeslat el. Orko zprávou "));
    // The order matters: the label first gets a width to lay its text out in, then takes its own
    // height, and the row is sized from that. A label 34 high with a border of 4 gives 34 + 2 * 4
    // = 42. Only then is it aligned to the client area, which from there on decides its size.
    ZpLabel1->SetBounds(0, 0, Px(400), Px(40));
    ZpLabel1->DoAutosize();
    Legend->SetHeight(ZpLabel1->Height() + 2 * Px(4));
    ZpLabel1->SetAlign(alClient);
    ZpTreeViewX = new TZpTreeView(this);
    ZpTreeViewX->SetName(QStringLiteral("ZpTreeViewX"));
    ZpTreeViewX->SetParent(Left);
    ZpTreeViewX->SetLabelVisible(false);
    ZpTreeViewX->SetTranslateType(trNone);
    ZpTreeViewX->SetHTMLEnabled(true);
    ZpTreeViewX->SetIndent(19);
    ZpTreeViewX->SetToolTip(false);
    ZpTreeViewX->SetAlign(alClient);
    ZpTreeViewX->OnChange = [this](TObject *Sender, TZpTreeNode *Node) { ZpTreeViewXChange(Sender, Node); };
    // A node without Data is a category, and just those switch between the closed and the open
    // folder icon. Report nodes carry a TProjektRV pointer in Data and keep the icon that shows
    // their state.
    ZpTreeViewX->OnCollapsed = [](TObject *, TZpTreeNode *Node) {
        if (Node && !Node->Data()) {
            Node->SetImageIndex(icoCategory);
            Node->SetSelectedIndex(icoCategory);
        }
    };
    ZpTreeViewX->OnExpanded = [](TObject *, TZpTreeNode *Node) {
        if (Node && !Node->Data()) {
            Node->SetImageIndex(icoCategoryOpen);
            Node->SetSelectedIndex(icoCategoryOpen);
        }
    };
    ZpEditTreeSearch1->SetTreeView(ZpTreeViewX);

    // These handlers are attached last because they touch controls from all over the form: a tab
    // change rebuilds the tree, and a logo change writes to ZpLabelOrkoLogo.
    ZpCoolTabs->AfterChangePage = [this](TObject *Sender, int OldIndex, int NewIndex) {
        ZpCoolTabsAfterChangePage(Sender, OldIndex, NewIndex);
    };
    ZpRadioButtonLogoColor->OnChange = [this](TObject *Sender) { ZpRadioButtonLogoColorChange(Sender); };
    ZpRadioButtonLogoBW->OnChange = [this](TObject *Sender) { ZpRadioButtonLogoColorChange(Sender); };
    OnShow = [this](TObject *Sender) { FormShow(Sender); };
}

// ---------------------------------------------------------------------------------------------
// Execute

void TDialogReportList::Execute(TRecLMB *aRecLMB, const QString &aActiveFrameLibName, TPrintParams *aPrintParams,
                                TPrintActions &PrintActions, TPrintInfo *PrintInfo, TStream *StreamReportTemplate)
{
    TIni *Ini = FMain ? FMain->ZephroIni.get() : nullptr;
    {
        // The inner block limits the hourglass to the preparation: TStop ends it when the block is
        // left, before ShowModal hands control to the user, and also when an exception leaves the
        // block.
        DoStartWorking(crHourGlass);
        struct TStop
        {
            ~TStop() { DoStopWorking(); }
        } Stop;
        bPravoTiskar = FMain && FMain->bPravoTiskar;
        bLogoPrintColor = FMain && FMain->bLogoPrintColor;
        // The record brings the last printed report, which SetAllFRX looks for to preselect it,
        // and the last faculty, whose tab GetFakultniSestavy selects. Without a record nothing is
        // preselected and the dialog starts on the first tab.
        if (aRecLMB) {
            SelectedFileName = aRecLMB->LastPrintedFileName;
            SelectedReportName = aRecLMB->LastPrintedReportName;
            LastFaculty = aRecLMB->LastFaculty;
            Faculty = aRecLMB->Faculty;
        } else {
            SelectedFileName.clear();
            SelectedReportName.clear();
            LastFaculty.clear();
            Faculty.clear();
        }
        Modul = aActiveFrameLibName;
        RavFileNames.clear();
        FRXGroup.clear();
        if (aPrintParams) {
            if (TStringList *L = aPrintParams->ListRAVFilenames())
                for (int I = 0; I < L->Count(); ++I)
                    RavFileNames << L->Strings(I);
            // The groups become one list of SQL literals: A and B give 'A', 'B'. An empty result
            // means no restriction, which RefreshDMFRX recognises.
            QStringList Groups;
            if (TStringList *L = aPrintParams->ListFRXSkupiny())
                for (int I = 0; I < L->Count(); ++I)
                    Groups << QuotedSql(L->Strings(I));
            FRXGroup = Groups.join(QStringLiteral(", "));
            FModulChce_PovolitPouzeUlozeniDoSouboru = aPrintParams->ModulChce_PovolitPouzeUlozeniDoSouboru;
            FModulChce_PovolitPouzeOdeslatRozhodnutiAStorno =
                aPrintParams->ModulChce_PovolitPouzeOdeslatRozhodnutiAStorno;
            FModulChce_PovolitPouzeOdeslatDoSpisovkyAStorno =
                aPrintParams->ModulChce_PovolitPouzeOdeslatDoSpisovkyAStorno;
        }
        FZakazatRAV = (PrintActions.Contains(paFRX) && !PrintActions.Contains(paRAV)) ||
                      FModulChce_PovolitPouzeOdeslatRozhodnutiAStorno ||
                      FModulChce_PovolitPouzeOdeslatDoSpisovkyAStorno;
        if (Ini) {
            const int ScreenW = Screen ? Screen->Width() : Width();
            const int ScreenH = Screen ? Screen->Height() : Height();
            // The stored size is capped by the current screen, so a size saved on a larger monitor
            // still fits.
            SetWidth(std::min(Ini->ReadPixDPI(QStringLiteral("DlgReportListWidth"), Width()), ScreenW));
            SetHeight(std::min(Ini->ReadPixDPI(QStringLiteral("DlgReportListHeight"), Height()), ScreenH));
            // Despite its key, the stored value is the width of the comment panel on the right,
            // not of the tree. It is limited so that 200 pixels of the window remain beside it:
            // with a window 904 wide, a stored 800 becomes 704. The window's width must already be
            // set, as the limit is computed from it.
            ZpPanelInfo->SetWidth(std::max(
                0, std::min(Ini->ReadPixDPI(QStringLiteral("DlgReportListTreeWidth"), ZpPanelInfo->Width()),
                            Width() - 200)));
        }
        // SetBefore has to come first: SetAfter builds the tree from the rows, the tabs and the
        // selected faculty that SetBefore prepares.
        SetBefore();
        SetAfter();
    }

    const int R = ShowModal();

    // The logo colour goes back to the main form whatever the result, so a changed colour is kept
    // after a cancel too.
    if (FMain)
        FMain->bLogoPrintColor = bLogoPrintColor;
    // Closing, cancelling or adding a report leaves the remembered report untouched; the other
    // results store the current choice for the next Execute.
    if (R != 0 && R != mrZrusit && R != mrPridat && aRecLMB) {
        aRecLMB->LastPrintedFileName = SelectedFileName;
        aRecLMB->LastPrintedReportName = SelectedReportName;
        aRecLMB->LastFaculty = LastFaculty;
    }
    if (Ini) {
        Ini->WritePixDPI(QStringLiteral("DlgReportListWidth"), Width());
        Ini->WritePixDPI(QStringLiteral("DlgReportListHeight"), Height());
        Ini->WritePixDPI(QStringLiteral("DlgReportListTreeWidth"), ZpPanelInfo->Width());
    }

    bool ZalozitChtene = false, RozhodnutiChtene = false;
    // The kind of report is added before the result is examined; the default branch below takes it
    // out again when the dialog was cancelled. PrintActions is both input and output, and the
    // caller's other actions stay in it.
    if (UseRave)
        PrintActions.Include(paRAV);
    else
        PrintActions.Include(paFRX);
    switch (R) {
    case mrNahled:
        PrintActions |= TPrintActions{paCreateReport, paPreview};
        break;
    // A stored template is saved through a stream as well as to a file. ZalozitChtene only notes
    // that this result may file the document in the records service; whether it happens is settled
    // at the end, from the chosen report.
    case mrUlozit:
        PrintActions |= UseRave ? TPrintActions{paCreateReport, paSaveToFile}
                                : TPrintActions{paCreateReport, paSaveToStream, paSaveToFile};
        ZalozitChtene = !UseRave;
        break;
    case mrTisk:
        PrintActions |= TPrintActions{paCreateReport, paPrint};
        ZalozitChtene = !UseRave;
        break;
    case mrCislovane:
        PrintActions |= UseRave ? TPrintActions{paCreateReport, paSaveToFile, paFileNameNumbered}
                                : TPrintActions{paCreateReport, paSaveToStream, paSaveToFile, paFileNameNumbered};
        ZalozitChtene = !UseRave;
        break;
    case mrPridat:
        PrintActions.Include(paAddReport);
        break;
    // Editing and sending a decision exist for stored templates only. With UseRave set, either
    // result falls through to the cancel branch.
    case mrEditovat:
    case mrRozhodnuti:
        if (!UseRave) {
            if (R == mrEditovat) {
                PrintActions.Include(paEditReport);
            } else {
                PrintActions.Include(paCreateReport);
                RozhodnutiChtene = ZalozitChtene = true;
            }
            break;
        }
        [[fallthrough]];
    // Takes in the cancel button and a result of 0. The kind of report is removed even if the
    // caller had passed it in, and paCancel_ReportSelectDialog tells the caller that nothing was
    // chosen.
    default:
        PrintActions.Exclude(UseRave ? paRAV : paFRX);
        PrintActions.Include(paCancel_ReportSelectDialog);
        break;
    }

    // Adding a report counts as no choice, so the details of the row that happens to be selected
    // are not copied for a new report.
    const bool Vybrano = !PrintActions.Contains(paAddReport) && !PrintActions.Contains(paCancel_ReportSelectDialog);
    TPrintInfoSestava *S = PrintInfo ? PrintInfo->PrintInfoSestava() : nullptr;
    // The stream is emptied before the outcome matters, so after a cancel the caller does not find
    // an older template in it.
    if (StreamReportTemplate) {
        StreamReportTemplate->SetSize(0);
        StreamReportTemplate->SetPosition(0);
    }
    if (S && UseRave) {
        S->TiskovaSkupinaNazev.clear();
        S->TiskovaSkupinaID.clear();
        S->TiskovaSestavaID.clear();
        S->TypSpisuID.clear();
        S->SpisOblastID.clear();
        S->SmerDokumentuID.clear();
        S->TypDokumentuID.clear();
        S->Viditelna = true;
        S->Rozhodnuti = false;
        S->SpisovaSluzba = false;
        S->Seznam = true;
    } else if (S && Vybrano && CurrentRow >= 0 && CurrentRow < int(FRX.size())) {
        const TRow &Row = FRX[size_t(CurrentRow)];
        // Ids pass through IntField, so a missing or non-numeric id arrives as the text "-999" and
        // not as an empty string.
        auto Id = [&Row](const char *Name) { return QString::number(IntField(Row, Name)); };
        S->TiskovaSkupinaNazev = Field(Row, "tiskova_skupina");
        S->TiskovaSkupinaID = Id("tiskova_skupina_id");
        S->TiskovaSestavaID = Id("tiskova_sestava_id");
        S->Viditelna = IntField(Row, "viditelna") == 1;
        S->Rozhodnuti = IntField(Row, "rozhodnuti") == 1;
        S->SpisovaSluzba = IntField(Row, "spisova_sluzba") == 1;
        S->Seznam = IntField(Row, "seznam") == 1;
        S->TypSpisuID = Id("spis_typ_id");
        S->SpisOblastID = Id("spis_oblast_id");
        S->SmerDokumentuID = Id("tiskova_sestava_smer_id");
        S->TypDokumentuID = Id("dokument_typ_id");
        S->Nazev = Field(Row, "nazev_tisku");
        S->NazevEspis = Field(Row, "nazev_espis");
        S->FileName = Field(Row, "nazev_souboru");
        S->Popis = Field(Row, "popis_tisku");
        S->VybranePrikazy = Field(Row, "tiskove_prikazy");
        S->Poznamka = Field(Row, "poznamka");
        S->OdpovednaOrgunitID = Id("odpovedna_orgunit_id");
        S->PodpisStrana = IntField(Row, "podpis_strana");
        S->PodpisX = IntField(Row, "podpis_x");
        S->PodpisY = IntField(Row, "podpis_y");
        S->PodpisSX = IntField(Row, "podpis_sirka");
        S->PodpisSY = IntField(Row, "podpis_vyska");
        S->PodpisZarovnaniX = IntField(Row, "podpis_zarovnani_x");
        S->PodpisZarovnaniY = IntField(Row, "podpis_zarovnani_y");
        S->PrebratDrzeniSpisu = IntField(Row, "prebrat_drzeni_spisu") == 1;
        S->VolnyDokument = IntField(Row, "volny_dokument") == 1;
        S->KategorieTisku = Field(Row, "kategorie_tisku");
        // The template itself is not among the columns of the list; it is fetched here, for the
        // one chosen report, and only when the caller gave a stream.
        if (StreamReportTemplate) {
            const QByteArray Template = GetQueryValueB(
                QStringLiteral("Zephro_TiskoveSestavy12"), qaViewDetail,
                {Variant(QStringLiteral("TISKOVA_SESTAVA_ID")), Variant(Field(Row, "tiskova_sestava_id")),
                 Variant(QStringLiteral("XXXUID")), Variant(0)},
                QByteArray(), true);
            if (!Template.isEmpty())
                StreamReportTemplate->WriteBuffer(Template.constData(), Template.size());
            // Writing leaves the position at the end; the caller is to read from the start.
            StreamReportTemplate->SetPosition(0);
        }
    }
    // For a stored template these are the values ZpTreeViewXChange took from the same row; they
    // are set here apart from it so that the other kind of report gets its name, file, category
    // and description too.
    if (S && Vybrano) {
        S->Nazev = SelectedReportName;
        S->FileName = SelectedFileName;
        S->KategorieTisku = SelectedReportCategory;
        S->Popis = SelectedReportDescription;
    }
    if (PrintInfo) {
        TPrintInfoSingle *G = PrintInfo->PrintInfoSingle();
        G->TiskovaSkupinaID = S->TiskovaSkupinaID;
        G->TiskovaSestavaID = S->TiskovaSestavaID;
        G->Rozhodnuti = S->Rozhodnuti;
        G->Seznam = S->Seznam;
        G->TypSpisuID = S->TypSpisuID;
        G->SpisOblastID = S->SpisOblastID;
        G->SmerDokumentuID = S->SmerDokumentuID;
        G->TypDokumentuID = S->TypDokumentuID;
        G->PoslatRozhodnuti = Vybrano && RozhodnutiChtene;
        // Needs three things: a choice was made, the result was one that files documents, and the
        // report belongs to the records service. Printing a report whose spisova_sluzba is 1 gives
        // true; a preview of the same report gives false.
        G->ZalozitDoSpisovky = Vybrano && ZalozitChtene && S->SpisovaSluzba;
        TPrintInfoMultiple *M = PrintInfo->PrintInfoMultiple();
        // The counts in the three records are reset together, so that none is left over from an
        // earlier print.
        S->PocetStran = S->PocetListu = G->PocetStran = G->PocetListu = M->PocetStran = M->PocetListu = 0;
        // The index is -1 when there is no printer to choose, and the printer's name is then left
        // as it was.
        M->PrinterIndex = ComboBoxPrinters->ItemIndex();
        if (M->PrinterIndex >= 0)
            M->PrinterName = ComboBoxPrinters->Items()->Strings(M->PrinterIndex);
        M->SetPrinterDuplexModeAsEnum(zdmDefault);
        M->PrinterCopies = 1;
        M->PrinterCollate = true;
    }
}

// ---------------------------------------------------------------------------------------------
// The lists from the server

void TDialogReportList::SetBefore()
{
    // The rows come first, because the faculty query is built from their file names.
    RefreshDMFRX();
    GetFakultniSestavy();
}

void TDialogReportList::RefreshDMFRX()
{
    // Must be taken before FRXGroup is filled: the literal put in below only keeps the *SKUPINY
    // list from being blank, while the VSE parameter ("1" or "0") says whether the groups restrict
    // the list at all.
    const bool Vse = FRXGroup.isEmpty();
    if (Vse)
        FRXGroup = QStringLiteral("''");
    // For a user with the bPravoTiskar right, the module and its groups are sent to the server
    // before the list is read. The result is not looked at, so a failure here does not stop the
    // dialog.
    if (bPravoTiskar)
        FastQueryExec(QStringLiteral("Zephro_TiskoveSkupinyModul2"), qaCreate,
                      {Variant(QStringLiteral("MODUL")), Variant(Modul), Variant(QStringLiteral("*SKUPINY")),
                       Variant(FRXGroup), Variant(QStringLiteral("XXXUID")), Variant(0)});
    QStringList Columns;
    for (const char *C : cFrxColumns)
        Columns << QString::fromLatin1(C);
    FRX = OpenRows(QStringLiteral("Zephro_TiskoveSestavy12"), qaView,
                   {Variant(QStringLiteral("MODUL")), Variant(Modul), Variant(QStringLiteral("*SKUPINY")),
                    Variant(FRXGroup), Variant(QStringLiteral("VSE")), Variant(Vse ? "1" : "0"),
                    Variant(QStringLiteral("XXXUID")), Variant(0)},
                   Columns);
    // CurrentRow is a position in FRX and means nothing once the rows have been replaced. The
    // FRXIndex values in ProjektList are outdated for the same reason until SetAfter rebuilds the
    // tree.
    CurrentRow = -1;
}

// Loads the pairs of faculty id and abbreviation that TabPrefered uses to translate numeric items.
void TDialogReportList::RefreshDMFakulty()
{
    Fakulty = OpenRows(QStringLiteral("Zephro_FakultniSestavy"), qaViewDetail, {},
                       {QStringLiteral("fakulta_id"), QStringLiteral("ZKRATKA")});
}

void TDialogReportList::GetFakultniSestavy()
{
    QStringList Names;
    for (const QString &Path : RavFileNames)
        Names << u'\'' + QFileInfo(Path).fileName() + u'\'';
    for (const TRow &Row : FRX)
        Names << QuotedSql(Field(Row, "nazev_souboru"));
    QString List = Names.join(QStringLiteral(", "));
    // With neither files nor rows the list would hold no literal at all; the placeholder keeps it
    // a list of one item.
    if (List.isEmpty())
        List = QStringLiteral("'|xcx|'");
    Sestavy = OpenRows(QStringLiteral("Zephro_FakultniSestavy2"), qaView,
                       {Variant(QStringLiteral("*NAZVY_SOUBORU")), Variant(List)},
                       {QStringLiteral("zkratka"), QStringLiteral("nazev_souboru"), QStringLiteral("nazev_sestavy"),
                        QStringLiteral("popis")});

    // While this is false, ZpCoolTabsAfterChangePage returns at once, so clearing and adding tabs
    // cannot start a rebuild of the tree from half-filled tabs.
    bRefreshTree = false;
    ZpCoolTabs->Tabs()->Clear();
    auto AddTab = [this](const QString &Caption) {
        TZpCTab *Tab = ZpCoolTabs->Tabs()->Add(Caption);
        Tab->SetImageIndex(-1);
        Tab->SetTag(-1);
        return Tab;
    };
    AddTab(QStringLiteral("<b>Vše</b>"));
    int Selected = 0;
    for (const TRow &Row : Sestavy) {
        const QString Zkratka = Field(Row, "zkratka");
        // Sestavy has a row for each report and faculty, so an abbreviation repeats. Captions are
        // compared without tags because the preferred tabs are bold. Rows with FI, FI, LF give the
        // tabs Vše, FI, LF, and a LastFaculty of LF then selects index 2.
        bool Exists = false;
        for (int I = 0; I < ZpCoolTabs->Tabs()->Count() && !Exists; ++I)
            Exists = RemoveTags(ZpCoolTabs->Tabs()->Items(I)->Caption()) == Zkratka;
        if (Exists)
            continue;
        AddTab(TabPrefered(Zkratka) ? QStringLiteral("<b>") + Zkratka + QStringLiteral("</b>") : Zkratka);
        if (Zkratka == LastFaculty)
            Selected = ZpCoolTabs->Tabs()->Count() - 1;
    }
    // The selection raises no event, so NastavFakultu is called by hand below to bring bVse and
    // sFakulta in line with the chosen tab. Building the tree is left to SetAfter.
    ZpCoolTabs->SetSelTabIndexWithNoEvent(Selected);
    bRefreshTree = true;
    NastavFakultu();
}

// Tells whether a faculty belongs to the user's own, whose tabs are bold. Faculty is a list of ids
// or abbreviations; an item that starts with a digit is an id, translated through Fakulty and
// passed over when unknown. An item starting with a minus never matches. Example: with "12 -PrF"
// and id 12 standing for LF, LF gives true and PrF false.
bool TDialogReportList::TabPrefered(const QString &Text) const
{
    QString Rest = Faculty, Item;
    while (!Rest.trimmed().isEmpty()) {
        // Each call takes one item off Rest, which is what ends the loop, also on the paths that
        // continue.
        FirstParam(Rest, Item, Rest);
        if (!Item.isEmpty() && Item.front().isDigit()) {
            const TRow *Found = nullptr;
            for (const TRow &F : Fakulty)
                if (Field(F, "fakulta_id") == Item)
                    Found = &F;
            if (!Found)
                continue;
            Item = Field(*Found, "zkratka");
        }
        if (!Item.startsWith(u'-') && Item == Text)
            return true;
    }
    return false;
}

// Derives the filter from the selected tab and must run after each change of tab, before anything
// that reads bVse or sFakulta. Index 0 is the tab for all faculties. With no tab selected (-1)
// both the flag and the abbreviation are empty, so the list is not treated as unfiltered.
void TDialogReportList::NastavFakultu()
{
    const int Index = ZpCoolTabs->SelectedTabIndex();
    bVse = Index == 0;
    sFakulta = Index <= 0 ? QString() : RemoveTags(ZpCoolTabs->Tabs()->Items(Index)->Caption());
}

// On the tab for all faculties each report passes. On another tab a Sestavy row must match in file
// name, report name and faculty together; a report used by other faculties only is left out. The
// comparison is case-sensitive.
bool TDialogReportList::GetVSeznamu(const QString &FileName, const QString &ReportName, bool bExtractFileName) const
{
    if (bVse)
        return true;
    const QString Name = bExtractFileName ? QFileInfo(FileName).fileName() : FileName;
    for (const TRow &Row : Sestavy)
        if (Field(Row, "nazev_souboru") == Name && Field(Row, "nazev_sestavy") == ReportName &&
            Field(Row, "zkratka") == sFakulta)
            return true;
    return false;
}

// Lists the faculties that use the selected report, such as "FI, LF", regardless of the current
// tab. It reads SelectedFileName and ReportIntName, so ZpTreeViewXChange has to set them first.
QString TDialogReportList::GetPouziva() const
{
    const QString Name = QFileInfo(SelectedFileName).fileName();
    QStringList Used;
    for (const TRow &Row : Sestavy)
        if (Field(Row, "nazev_souboru") == Name && Field(Row, "nazev_sestavy") == ReportIntName)
            Used << Field(Row, "zkratka");
    return Used.join(QStringLiteral(", "));
}

QString TDialogReportList::GetFakultniPopis()
{
    NastavFakultu();
    const QString Name = QFileInfo(SelectedFileName).fileName();
    QStringList Parts;
    for (const TRow &Row : Sestavy) {
        if (Field(Row, "nazev_souboru") != Name || Field(Row, "nazev_sestavy") != ReportIntName ||
            Field(Row, "popis").isEmpty())
            continue;
        // On the tab for all faculties the descriptions are gathered, each headed by its faculty's
        // abbreviation. On a faculty's tab the first one of that faculty is returned alone and
        // without a heading, as the tab already names it.
        if (bVse)
            Parts << QStringLiteral("<b>") + TrA(QStringLiteral("popis")) + u' ' + Text2HTML(Field(Row, "zkratka"), false) +
                         QStringLiteral("</b>: ") + Field(Row, "popis");
        else if (Field(Row, "zkratka") == sFakulta)
            return Field(Row, "popis");
    }
    return Parts.join(QStringLiteral("<br>"));
}

// ---------------------------------------------------------------------------------------------
// The tree

TZpTreeNode *GetNodeByText(TZpTreeView *Tree, const QString &Value)
{
    // Walks a category path whose levels are divided by |, creating what is missing, and returns
    // the last level. Example: A|B finds or adds A at the top and then B under it; a later a|C
    // reuses A, since case is ignored, and adds only C. An empty path would make a node without
    // text, so SetAllFRX does not call this for an empty category.
    TZpTreeNode *Parent = nullptr;
    for (const QString &Part : Value.split(u'|')) {
        TZpTreeNode *Found = nullptr;
        for (int I = 0; I < Tree->Items()->Count() && !Found; ++I) {
            TZpTreeNode *N = Tree->Items()->Item(I);
            if (N->GetParent() == Parent && N->Text().compare(Part, Qt::CaseInsensitive) == 0)
                Found = N;
        }
        if (!Found) {
            // A category node gets no Data. The collapse and expand handlers, DeleteEmptyNodes and
            // ZpTreeViewXChange tell it from a report by that.
            Found = Tree->Items()->AddChild(Parent, Part);
            Found->SetImageIndex(icoCategory);
            Found->SetSelectedIndex(icoCategory);
        }
        Parent = Found;
    }
    return Parent;
}

TZpTreeNode *TDialogReportList::GetNodeByText(const QString &Value)
{
    // The leading :: selects the free function; inside the class the plain name means this method.
    return ::GetNodeByText(ZpTreeViewX, Value);
}

const TReportInfo *TDialogReportList::ReportInfoOf(const QString &ReportName, const QString &FileName) const
{
    if (!FMain)
        return nullptr;
    // Both names are quoted, so a blank inside one does not split it: My report and a.fr3 are sent
    // as "My report" "a.fr3". The command goes out before the info is read in the next step.
    FMain->cmdModPrintGetReportInfo(InDoubleQuotes(ReportName) + u' ' + InDoubleQuotes(FileName), nullptr);
    return FMain->GetReportInfo(ReportName, FileName);
}

// Adds a node for each row that passes the module's limits and the current tab. It expects an
// empty tree and an empty ProjektList, which SetAfter provides, and sets SelectedNode when it
// meets the report remembered from the last print.
void TDialogReportList::SetAllFRX()
{
    // The panel with the editing buttons starts hidden and is only ever shown here, either for the
    // right held in the main form or for the tiskar column, which is read from the first row
    // alone.
    if ((!FRX.empty() && Field(FRX.front(), "tiskar") == QLatin1String("1")) || bPravoTiskar)
        ZpPanelTiskar->SetVisible(true);
    ZpTreeViewX->Items()->BeginUpdate();
    for (int I = 0; I < int(FRX.size()); ++I) {
        const TRow &Row = FRX[size_t(I)];
        const bool Rozhodnuti = IntField(Row, "rozhodnuti") == 1;
        const bool Spis = IntField(Row, "spisova_sluzba") == 1;
        if ((FModulChce_PovolitPouzeOdeslatRozhodnutiAStorno && !Rozhodnuti) ||
            (FModulChce_PovolitPouzeOdeslatDoSpisovkyAStorno && !Spis))
            continue;
        const QString Kategorie = Field(Row, "kategorie_tisku");
        // The category is created before it is known whether the report will be shown, so it may
        // end up without children; DeleteEmptyNodes clears such top-level categories afterwards. A
        // report without a category goes to the top level.
        TZpTreeNode *Category = Kategorie.isEmpty() ? nullptr : GetNodeByText(Kategorie);
        const QString Nazev = Field(Row, "nazev_tisku");
        const TReportInfo *Info = ReportInfoOf(Nazev, Field(Row, "nazev_souboru"));
        // A user with the bPravoTiskar right sees hidden reports too, but just on the tab for all
        // faculties. Otherwise the report info decides on visibility when there is one, and the
        // viditelna column when there is not.
        if (!(bVse && bPravoTiskar)) {
            const bool Shown = Info ? Info->ReportVisible && GetVSeznamu(Info->ReportFileName, Info->ReportName, false)
                                    : IntField(Row, "viditelna") == 1 && GetVSeznamu(Nazev, Nazev, false);
            if (!Shown)
                continue;
        }
        // ProjektList owns the record while the node holds a bare pointer to it. Moving the
        // unique_ptr into the list does not move the record, so the pointer stays valid until the
        // list is cleared, which must not happen before the nodes are gone.
        auto Rec = std::make_unique<TProjektRV>();
        Rec->FileName = Nazev;
        Rec->FRXIndex = I;
        // The tree shows HTML, so the name is escaped before the icons are put in front. For a
        // report with both marks the order is decision, records service, name.
        QString Text = Text2HTML(Nazev, false);
        if (Spis)
            Text = htm_ico(icoSpis) + u' ' + Text;
        if (Rozhodnuti)
            Text = htm_ico(icoRozhodnuti) + u' ' + Text;
        TZpTreeNode *Node = ZpTreeViewX->Items()->AddChildObject(Category, Text, std::intptr_t(Rec.get()));
        ProjektList.push_back(std::move(Rec));
        Node->SetImageIndex(icoReport);
        Node->SetSelectedIndex(icoReportSelected);
        // The later icon wins: hidden replaces the normal one, and a status other than 9 replaces
        // hidden. Report info, when there is any, replaces them all in StateIcoReportInfo. A row
        // with viditelna 0 and status -1 and no info therefore shows the deleted icon.
        if (IntField(Row, "viditelna") == 0) {
            Node->SetImageIndex(icoHidden);
            Node->SetSelectedIndex(icoHidden);
        }
        if (IntField(Row, "status") != 9) {
            Node->SetImageIndex(icoDeleted);
            Node->SetSelectedIndex(icoDeleted);
        }
        StateIcoReportInfo(Info, Node);
        if (Nazev == SelectedReportName && Field(Row, "nazev_souboru") == SelectedFileName)
            SelectedNode = Node;
    }
    ZpTreeViewX->Items()->EndUpdate();
    ZpTreeViewX->FullExpand();
}

// Removes top-level categories left without a report. The test on Data protects reports that stand
// at the top level, which have neither parent nor children either.
void TDialogReportList::DeleteEmptyNodes()
{
    ZpTreeViewX->Items()->BeginUpdate();
    // Runs backwards because deleting a node shifts those behind it, which have already been
    // visited.
    for (int I = ZpTreeViewX->Items()->Count() - 1; I >= 0; --I) {
        TZpTreeNode *N = ZpTreeViewX->Items()->Item(I);
        if (!N->HasChildren() && !N->GetParent() && N->ImageIndex() == icoCategory && !N->Data())
            N->Delete();
    }
    ZpTreeViewX->Items()->EndUpdate();
}

// Rebuilds the tree from the rows in memory for the current tab, without asking the server for the
// list again, then restores the selection and refreshes the comment and the buttons. Used at each
// Execute and after each change of tab.
void TDialogReportList::SetAfter()
{
    DoStartWorking(crHourGlass);
    struct TEnd
    {
        TDialogReportList *D;
        // Closes the BeginUpdate below and the hourglass on each way out of the method, an
        // exception included.
        ~TEnd()
        {
            D->ZpTreeViewX->Items()->EndUpdate();
            DoStopWorking();
        }
    } End{this};
    ZpTreeViewX->Items()->BeginUpdate();
    // Without this, a change event raised by clearing the tree would reach ZpTreeViewXChange,
    // which empties SelectedFileName and SelectedReportName; SetAllFRX would then have nothing to
    // find the previous report by.
    bRefreshTree = false;
    ZpTreeViewX->Items()->Clear();
    // The records go after the nodes, whose Data points to them.
    ProjektList.clear();
    bRefreshTree = true;
    ZpLabelInfo->SetCaption(QString());
    // The old node no longer exists, and SetAllFRX sets the pointer again only if it finds the
    // report.
    SelectedNode = nullptr;
    CurrentRow = -1;

    ZpRadioButtonLogoColor->SetCheckedPlain(bLogoPrintColor);
    ZpRadioButtonLogoBW->SetCheckedPlain(!bLogoPrintColor);
    // Called by hand so that the label beside the buttons gets its text even when the checked
    // state did not change.
    ZpRadioButtonLogoColorChange(nullptr);

    // Report files on disk are listed by the report layer, which opens them; only the stored
    // templates are listed here.
    SetAllFRX();
    ZpTreeViewX->Items()->AlphaSort(true);
    DeleteEmptyNodes();
    // The first node may be a category. ZpTreeViewXChange then treats it as no report, clears the
    // remembered names and leaves the report buttons disabled.
    if (!SelectedNode && ZpTreeViewX->Items()->Count() > 0)
        SelectedNode = ZpTreeViewX->Items()->GetFirstNode();
    if (SelectedNode) {
        ZpTreeViewX->SetSelected(SelectedNode);
        // The direct call brings the comment, CurrentRow and the buttons up to date whether or not
        // setting the selection raised the event.
        ZpTreeViewXChange(ZpTreeViewX, SelectedNode);
        SelectedNode->MakeVisible();
    } else {
        ZpTreeViewXChange(ZpTreeViewX, nullptr);
    }
}

// Replaces the icon chosen from the row's columns by one for the state of the report info; any
// state but error and warning gets the info icon. Without info the node keeps its icon.
void TDialogReportList::StateIcoReportInfo(const TReportInfo *ReportInfo, TZpTreeNode *Node)
{
    if (!ReportInfo || !Node)
        return;
    const int Icon = ReportInfo->ReportState == rsError ? icoDeleted
                     : ReportInfo->ReportState == rsWarning ? icoHidden
                                                            : icoInfo;
    Node->SetImageIndex(Icon);
    Node->SetSelectedIndex(Icon);
}

// Gives the info line of the comment, or nothing without info. The choice of icon repeats that of
// StateIcoReportInfo, and the two must be changed together for the tree and the comment to agree.
QString TDialogReportList::TestReportInfo(const TReportInfo *ReportInfo)
{
    if (!ReportInfo)
        return QString();
    const int Icon = ReportInfo->ReportState == rsError ? icoDeleted
                     : ReportInfo->ReportState == rsWarning ? icoHidden
                                                            : icoInfo;
    return htm_ico(Icon) + QStringLiteral("&nbsp;<b>") + TrA(QStringLiteral("informace")) + QStringLiteral(":</b> ") +
           Text2HTML(ReportInfo->ReportText, false) + QStringLiteral("<br><br>");
}

// The one place where a tree selection becomes the dialog's state: it sets CurrentRow and the
// Selected... fields that Execute reads after closing, writes the comment and sets the buttons. A
// category, an empty selection or an index outside FRX clears them all.
void TDialogReportList::ZpTreeViewXChange(TObject *, TZpTreeNode *Node)
{
    if (!bRefreshTree)
        return;
    auto *R = Node ? reinterpret_cast<TProjektRV *>(Node->Data()) : nullptr;
    const TReportInfo *Info = nullptr;
    CurrentRow = -1;
    if (R && R->FRXIndex >= 0 && R->FRXIndex < int(FRX.size())) {
        CurrentRow = R->FRXIndex;
        const TRow &Row = FRX[size_t(CurrentRow)];
        SelectedFileName = Field(Row, "nazev_souboru");
        // Must precede the calls of GetPouziva and GetFakultniPopis below, which look the report
        // up by SelectedFileName and ReportIntName.
        SelectedReportName = ReportIntName = Field(Row, "nazev_tisku");
        Info = FMain ? FMain->GetReportInfo(SelectedReportName, SelectedFileName) : nullptr;
        SelectedReportCategory = Field(Row, "kategorie_tisku");
        SelectedReportDescription = Field(Row, "popis_tisku");
        // On the tab for all faculties sFakulta is empty, so the next Execute opens on that tab
        // again.
        LastFaculty = sFakulta;
        QString T;
        if (IntField(Row, "status") != 9)
            T += htm_red(TrA(QStringLiteral("Tisková sestava je smazaná!"))) + QStringLiteral("<br>");
        if (IntField(Row, "viditelna") == 0)
            T += htm_blue(TrA(QStringLiteral("Tisková sestava není zveřejněna!"))) + QStringLiteral("<br>");
        if (IntField(Row, "rozhodnuti") == 1)
            T += htm_ico(icoRozhodnuti) + u' ' +
                 htm_b(TrA(QStringLiteral("Rozhodnutí lze zaslat elektronicky přes Orko zprávy!"))) +
                 QStringLiteral("<br><br>");
        if (IntField(Row, "spisova_sluzba") == 1)
            T += htm_ico(icoSpis) + u' ' + QStringLiteral("<font color=\"#FF0000\"><b>") +
                 Text2HTML(TrA(QStringLiteral("Patří do spisové služby!")), false) + QStringLiteral("</b></font>") +
                 QStringLiteral("<br><br>");
        const QString B = QStringLiteral("<b>"), E = QStringLiteral(":</b> "), BR = QStringLiteral("<br><br>");
        T += B + TrA(QStringLiteral("název")) + E + Text2HTML(SelectedReportName, false) +
             htm_darkgreen(QStringLiteral("  (FastReport id:") + Field(Row, "tiskova_sestava_id") + u')') + BR;
        T += B + TrA(QStringLiteral("kategorie")) + E + Text2HTML(SelectedReportCategory, false) + BR;
        T += B + TrA(QStringLiteral("používají součásti")) + E + Text2HTML(GetPouziva(), false) + BR;
        T += TestReportInfo(Info);
        T += B + TrA(QStringLiteral("popis")) + E + SelectedReportDescription + BR;
        // The note is shown only to users with the bPravoTiskar right, while the description above
        // it is shown to everyone.
        if (bPravoTiskar && !Field(Row, "poznamka").isEmpty())
            T += B + TrA(QStringLiteral("poznámka")) + E + Text2HTML(Field(Row, "poznamka"), false) + BR;
        const QString Fakultni = GetFakultniPopis();
        if (!Fakultni.isEmpty())
            T += B + TrA(QStringLiteral("popis součásti")) + QStringLiteral(":</b><br>") + Fakultni;
        ZpLabelInfo->SetCaption(T);
    } else {
        ZpLabelInfo->SetCaption(QString());
        SelectedFileName.clear();
        SelectedReportName.clear();
        LastFaculty.clear();
        SelectedReportCategory.clear();
        SelectedReportDescription.clear();
    }
    // The tree lists stored templates only, so each selection sets the kind of report that Execute
    // adds to PrintActions.
    UseRave = false;
    UpdateButtons(Info);
}

// Sets the buttons from the current row, its report info and the module's limits. A module that
// allows only saving to a file keeps preview and save and loses print and sending. One that allows
// only sending a decision loses preview, print and save. One that allows only the records service
// loses preview. A report info in the error state blocks preview, print and save, but not editing
// or deleting.
void TDialogReportList::UpdateButtons(const TReportInfo *Info)
{
    const bool Frx = CurrentRow >= 0;
    const bool Report = Frx;
    const bool Error = Info && Info->ReportState == rsError;
    const TRow *Row = Frx ? &FRX[size_t(CurrentRow)] : nullptr;
    const bool Rozhodnuti = Row && IntField(*Row, "rozhodnuti") == 1;
    const bool Spis = Row && IntField(*Row, "spisova_sluzba") == 1;
    ZpImBtnDelete->SetEnabled(Frx);
    ZpImBtnEdit->SetEnabled(Frx);
    ZpImBtnPrenest->SetEnabled(Frx);
    ZpImBtnNew->SetEnabled(true);
    ZpImBtnCancel->SetEnabled(true);
    ZpImBtnPreview->SetEnabled(Report && !Error && !FModulChce_PovolitPouzeOdeslatRozhodnutiAStorno &&
                               !FModulChce_PovolitPouzeOdeslatDoSpisovkyAStorno);
    ZpImBtnPoslatRozhodnuti->SetEnabled(Frx && Rozhodnuti && !FModulChce_PovolitPouzeUlozeniDoSouboru);
    ZpImBtnTisk->SetEnabled(Report && !Error && !FModulChce_PovolitPouzeOdeslatRozhodnutiAStorno &&
                            !FModulChce_PovolitPouzeUlozeniDoSouboru);
    ZpImBtnUlozit->SetEnabled(Report && !Error && !FModulChce_PovolitPouzeOdeslatRozhodnutiAStorno);
    ZpPanelPrint->SetTag(Spis ? -1 : 0);
    // A red background and the longer preview caption warn that the report belongs to the records
    // service and that a preview does not file it, in line with ZalozitChtene in Execute.
    ZpPanelPrint->SetColor(Spis ? clRed : TColor(0xF0F0F0));
    ZpImBtnPreview->SetCaption(Spis ? QStringLiteral("&Náhled bez spisové služby") : QStringLiteral("&Náhled"));
    ZpImageSpis->SetVisible(Spis);
}

void TDialogReportList::ZpCoolTabsAfterChangePage(TObject *, int, int)
{
    if (!bRefreshTree)
        return;
    // The filter must be renewed before SetAfter, which shows the rows that pass it. The selected
    // names are still set, so the same report stays selected if the new tab lists it too.
    NastavFakultu();
    SetAfter();
}

// ---------------------------------------------------------------------------------------------
// Buttons

void TDialogReportList::ZpImBtnDeleteClick(TObject *)
{
    if (CurrentRow < 0)
        return;
    if (MsgConfirmation(TrA(QStringLiteral("Skutečně chcete smazat vybranou tiskovou sestavu?")), QString(),
                        {mbYes, mbNo}, mtConfirmation, mbYes, mbNo) != mrYes)
        return;
    TRow &Row = FRX[size_t(CurrentRow)];
    const int Affected =
        FastQueryExec(QStringLiteral("Zephro_TiskoveSestavy12"), qaDelete,
                      {Variant(QStringLiteral("TISKOVA_SESTAVA_ID")), Variant(Field(Row, "tiskova_sestava_id")),
                       Variant(QStringLiteral("XXXUID")), Variant(0)});
    // Only exactly one affected row counts as deleted; with any other answer the list stays as it
    // was.
    if (Affected != 1)
        return;
    if (TZpTreeNode *Node = ZpTreeViewX->Selected()) {
        Node->SetImageIndex(icoDeleted);
        Node->SetSelectedIndex(icoDeleted);
        // The row stays in FRX so that the indexes of the other nodes remain valid. Inserting
        // under an existing key replaces the value, and -1 is not 9, so the comment written by the
        // next call says the report is deleted, and a later rebuild of the tree sees the same
        // status.
        Row.insert(QStringLiteral("status"), QStringLiteral("-1"));
        ZpTreeViewXChange(ZpTreeViewX, Node);
    }
}

// Runs beside the button's modal result mrPridat, which Execute turns into paAddReport; clearing
// UseRave makes that a stored template.
void TDialogReportList::ZpImBtnNewClick(TObject *)
{
    UseRave = false;
}

void TDialogReportList::ZpImBtnPrenestPress(TObject *)
{
    if (CurrentRow < 0)
        return;
    if (MsgConfirmation(TrA(QStringLiteral("Skutečně chcete přenést vybrané tiskové sestavy na ostatní databaze?")),
                        QString(), {mbYes, mbNo}, mtConfirmation, mbYes, mbNo) != mrYes)
        return;
    const TRow &Row = FRX[size_t(CurrentRow)];
    // Only the answer "0" means success, and success is silent. The default "-999" makes a query
    // that returns no value count as a failure.
    const QString Result =
        GetQueryValueS(QStringLiteral("Zephro_PrenestSestavu"), qaCreate,
                       {Variant(QStringLiteral("TISKOVA_SESTAVA_ID")), Variant(Field(Row, "tiskova_sestava_id")),
                        Variant(QStringLiteral("XXXUID")), Variant(0)},
                       QStringLiteral("-999"), true);
    if (Result != QLatin1String("0"))
        MsgError(QStringLiteral("Tiskovou sestavu: \"") + Field(Row, "nazev_tisku") +
                     QStringLiteral("\" se nepodařilo přenést na ostatní databáze!"),
                 QString(), {mbOK}, mtError, mbOK, mbCancel);
}

// Serves both radio buttons and looks just at the colour one, so the sender does not matter and
// SetAfter may pass nullptr. The value kept here is what Execute writes back to the main form.
void TDialogReportList::ZpRadioButtonLogoColorChange(TObject *)
{
    const bool Color = ZpRadioButtonLogoColor->Checked();
    ZpLabelOrkoLogo->SetCaption(TrA(QStringLiteral("nové logo tisknout")) + u' ' +
                                (Color ? TrA(QStringLiteral("barevně")) : TrA(QStringLiteral("černobíle"))));
    bLogoPrintColor = Color;
}

void TDialogReportList::miSaveToDirWithNumbersClick(TObject *)
{
    // A menu item has no modal result of its own, so the dialog is closed from here; Execute then
    // adds paFileNameNumbered to the actions of an ordinary save.
    SetModalResult(mrCislovane);
}

void TDialogReportList::FormShow(TObject *)
{
    if (ZpTreeViewX->Items()->Count() == 0)
        return;
    // SetAfter made its selection before the window was shown; it is set again on the visible
    // tree, with the first node as the fallback. An empty tree has been left alone above.
    TZpTreeNode *N = SelectedNode ? SelectedNode : ZpTreeViewX->Items()->GetFirstNode();
    ZpTreeViewX->SetSelected(N);
}
