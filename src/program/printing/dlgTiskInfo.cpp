/*
 * Runs a modal form for a report's metadata and copies the answers back into the caller's objects.
 * The constructor builds the controls in code; Execute then loads the lists from the server, fills
 * the fields, shows the form and turns its modal result into a TSaveOperation. Changes in the
 * fields lead to EventProcAnyChange, which keeps the dependent lists and the save buttons in step,
 * and ZpImBtnSavePress checks the values once more before a save may close the form. Cancelling
 * writes to neither PrintInfo nor Report, and saving to a file writes to Report alone.
 */
#include "program/printing/dlgTiskInfo.h"

#include "program/printing/PrintInfo.h"
#include "program/startup/MsgBoxes.h"
#include "program/startup/dm.h"
#include "program/startup/uDef.h"
#include "program/startup/uTamso.h"

#include "package/controls/ZpCheckBox.h"
#include "package/controls/ZpComboBox.h"
#include "package/controls/ZpComboStrings.h"
#include "package/controls/ZpEdit.h"
#include "package/controls/ZpGroupBox.h"
#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpMemo.h"
#include "package/lists/ZpSearchBox.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "package/messaging/ZpZephro.h"
#include "package/richtext/ZpHtmlEditor.h"
#include "platform/StringList.h"

namespace {

// The value of a signature edit as stored: -999 for "not set".
constexpr int cPrintInfoNoValue = -999;
// Where the right column (the signature's place, the note) begins, at 96 DPI.
constexpr int cPrintInfoRightX = 500;
// The records service takes at most 100 bytes of a document's name.
constexpr int cPrintInfoEspisNameBytes = 100;
const QString cPrintInfoKategorieHint =
    QStringLiteral("Kategorie umožňuje řadit a zobrazovat tiskvé sestavy ve stromové stuktuře. ");
const QString cPrintInfoNazevHint = QStringLiteral("Název tiskové sestavy");

// Turns a stored number into edit text: -999 becomes an empty string, while 0 becomes "0" and
// stays a real value.
QString PrintInfoIntText(int Value)
{
    return Value == cPrintInfoNoValue ? QString() : QString::number(Value);
}

// The reverse of PrintInfoIntText, tolerant of surrounding blanks: " 12 " gives 12, while an empty
// text, "abc" or a number too large for an int gives -999.
int PrintInfoTextInt(const QString &Text)
{
    if (Text.trimmed().isEmpty())
        return cPrintInfoNoValue;
    // toInt returns 0 on failure, so Ok is what tells a typed "0" from unreadable text.
    bool Ok = false;
    const int Value = Text.trimmed().toInt(&Ok);
    return Ok ? Value : cPrintInfoNoValue;
}

// The item whose identifier reads as Id, or -1.
int PrintInfoIndexOfId(TZpComboBox *Combo, const QString &Id)
{
    // The first match wins. Items with a null or empty identifier are passed over, so an empty Id
    // does not land on an item that has none.
    for (int I = 0; I < Combo->Count(); ++I) {
        const Variant ItemId = Combo->ItemID(I);
        if (!ItemId.IsNull() && !ItemId.IsEmpty() && VarToStr(ItemId) == Id)
            return I;
    }
    return -1;
}

// An identifier that is not in the list gives index -1, which leaves the combo box without a
// selection instead of keeping the previous one.
void PrintInfoSelectId(TZpComboBox *Combo, const QString &Id)
{
    Combo->SetItemIndexPrg(PrintInfoIndexOfId(Combo, Id));
}

} // namespace

// The controls exist from here on, so Execute and the handlers can use their pointers without null
// tests.
TDialogPrintInfo::TDialogPrintInfo(TComponent *AOwner) : TZpForm(AOwner)
{
    Build();
}

// The clean-up runs here, while the search box still exists; the base class destructor comes
// later.
TDialogPrintInfo::~TDialogPrintInfo()
{
    ZpFormDestroy(this);
}

// Creates the controls and wires their handlers. Nothing is read from the server here; that waits
// for Execute. The numbers of the layout are design pixels and pass through Px on their way to a
// control.
void TDialogPrintInfo::Build()
{
    auto Px = [this](int Value) { return GetDPIpix(Value); };
    SetName(QStringLiteral("DialogPrintInfo"));
    SetTranslateModul(trmZephro);
    SetBorderStyle(bsSizeable);
    SetBorderIcons(TBorderIcons{biSystemMenu});
    SetCaption(QStringLiteral("Informace o tiskové sestavě"));
    SetPosition(poScreenCenter);
    SetShowHint(true);
    SetClientWidth(Px(925));
    SetClientHeight(Px(760));
    Constraints()->SetMinWidth(Px(450));
    Constraints()->SetMinHeight(Px(300));

    // One handler serves the fields; each OnChange assigned below holds its own copy, which
    // captures only the dialog.
    const TNotifyEvent Changed = [this](TObject *Sender) { EventProcAnyChange(Sender); };
    // The left column: the report's names, lists and flags.
    constexpr int LeftX = 8, LeftW = cPrintInfoRightX - 16 - LeftX, LabelW = 130, RowH = 24;
    // The dialog owns the edit whatever its Parent is; X and Y count from the Parent's corner, so
    // the signature edits use the group box's coordinates.
    auto Edit = [&](TWinControl *Parent, const QString &Name, const QString &Caption, const QString &Hint, int X,
                    int Y, int W, int LW) {
        auto *E = new TZpEdit(this);
        E->SetName(Name);
        E->SetParent(Parent);
        E->SetCaption(Caption);
        E->LabelInfo()->SetWidth(Px(LW));
        E->SetHint(Hint);
        E->SetHintAuto(false);
        E->SetBounds(Px(X), Px(Y), Px(W), Px(RowH));
        return E;
    };
    // List chooses between a pure drop-down list and a box that also takes typed text. Only the
    // category is created with false, which is why Execute reads it back as text and not as an
    // identifier.
    auto Combo = [&](TWinControl *Parent, const QString &Name, const QString &Caption, const QString &Hint,
                     bool List, int X, int Y, int W, int LW) {
        auto *C = new TZpComboBox(this);
        C->SetName(Name);
        C->SetParent(Parent);
        C->SetComboBoxPredefinedStyle(List ? ecsZephroStandardDropDownList : ecsZephroStandard);
        C->SetCaption(Caption);
        C->LabelInfo()->SetWidth(Px(LW));
        C->SetHint(Hint);
        C->SetHintAuto(false);
        C->SetBounds(Px(X), Px(Y), Px(W), Px(RowH));
        return C;
    };
    auto Check = [&](const QString &Name, const QString &Caption, const QString &Hint, int Y) {
        auto *C = new TZpCheckBox(this);
        C->SetName(Name);
        C->SetParent(this);
        // HTML has to be on for the captions, since they carry <ico> tags for their icons.
        C->CaptionInfo()->SetHTMLEnabled(true);
        C->SetCaption(Caption);
        C->SetHint(Hint);
        // Under the labels' column: the longest caption needs the column's whole width.
        C->SetBounds(Px(LeftX + 4), Px(Y), Px(cPrintInfoRightX - 4 - LeftX - 4), Px(22));
        return C;
    };

    // LeftW is 500 - 16 - 8 = 476, so the left column ends at 484 and leaves 16 pixels before the
    // right one.
    ZpEditNazev = Edit(this, QStringLiteral("ZpEditNazev"), QStringLiteral("název"), cPrintInfoNazevHint, LeftX, 8,
                       LeftW, LabelW);
    ZpEditNazev->SetRequiredValue(true);
    ZpEditNazev->OnChange = Changed;
    ZpEditNazevProSpisSluzbuFR =
        Edit(this, QStringLiteral("ZpEditNazevProSpisSluzbuFR"), QStringLiteral("název pro spis. sl."),
             QStringLiteral("Název tiskové sestavy ve spisové službě"), LeftX, 36, LeftW, LabelW);
    ZpEditNazevProSpisSluzbuFR->SetMaxLength(cPrintInfoEspisNameBytes);
    // The limit counts UTF-8 bytes, not characters: a letter such as "č" takes two bytes, so 50 of
    // them already fill the 100.
    ZpEditNazevProSpisSluzbuFR->SetTestLengthUTF8(true);
    ZpComboBoxKategorie = Combo(this, QStringLiteral("ZpComboBoxKategorie"), QStringLiteral("kategorie"),
                                cPrintInfoKategorieHint, false, LeftX, 64, LeftW, LabelW);
    ZpComboBoxKategorie->OnChange = Changed;
    ZpComboBoxSkupina = Combo(this, QStringLiteral("ZpComboBoxSkupina"), QStringLiteral("tisková skupina"), QString(),
                              true, LeftX, 92, LeftW, LabelW);
    ZpComboBoxSkupina->SetRequiredValue(true);
    ZpComboBoxSkupina->OnChange = Changed;

    // One row per check box, so that a flag's member, component name, caption and hint stay
    // together.
    struct TPrintInfoFlag
    {
        // A reference to the dialog's member pointer: assigning Box in the loop below sets the
        // member itself, even though the table is const.
        TZpCheckBox *&Box;
        const char *Name;
        const char *Caption;
        const char *Hint;
    };
    const TPrintInfoFlag Flags[] = {
        {ZpCheckBoxVerejna, "ZpCheckBoxVerejna", "<ico src=\"idx:232\"> zveřejněna",
         "Tisková sestava se má nabízet uživatelům"},
        {ZpCheckBoxSpis, "ZpCheckBoxSpis", "<ico src=\"idx:145\"> patří do spisové služby",
         "Tisková sestava se bude ukládat do spisové služby"},
        {ZpCheckBoxRozhodnuti, "ZpCheckBoxRozhodnuti",
         "<ico src=\"idx:40\"> elektronické rozhodnutí (lze doručit elektronicky přes Orko zprávy)",
         "Tisková sestava je rozhodnutí, které lze doručit pomocí Orko zprávy"},
        {ZpCheckBoxSeznam, "ZpCheckBoxSeznam", "<ico src=\"idx:209\"> seznam (seznam osob, štítky, ...)",
         "Tisková sestava je seznamem (jednotlivé záznamy se musí tisknout najednou)"},
        {ZpCheckBoxZmenaDrzitele, "ZpCheckBoxZmenaDrzitele", "<ico src=\"idx:243\"> změnit držitele spisu",
         "Určuje, jestli tisková sestava změní držitele spisu"},
        {ZpCheckBoxVolnyDokument, "ZpCheckBoxVolnyDokument",
         "<ico src=\"idx:285\"> volný dokument (dokument bez spisu)",
         "Pokud je vybráno, nebude se při tisku dokumentu vytvářet spis."},
    };
    // Six rows, 24 apart, start at 122, so the last one is at 242 and ends at 264, just above the
    // combo box at 272. Another flag would need the controls below moved down.
    int FlagTop = 122;
    for (const TPrintInfoFlag &F : Flags) {
        F.Box = Check(QString::fromUtf8(F.Name), QString::fromUtf8(F.Caption), QString::fromUtf8(F.Hint), FlagTop);
        FlagTop += 24;
    }
    // ZpCheckBoxZmenaDrzitele is not among these, so toggling it does not run EventProcAnyChange;
    // its value is still read when the form is saved.
    for (TZpCheckBox *C : {ZpCheckBoxVerejna, ZpCheckBoxSpis, ZpCheckBoxRozhodnuti, ZpCheckBoxSeznam,
                           ZpCheckBoxVolnyDokument})
        C->OnChange = Changed;

    ZpComboBoxTypSpisu = Combo(this, QStringLiteral("ZpComboBoxTypSpisu"), QStringLiteral("věcná skupina"),
                               QStringLiteral("Věcná skupina"), true, LeftX, 272, LeftW, LabelW);
    ZpComboBoxOblastSpisu = Combo(this, QStringLiteral("ZpComboBoxOblastSpisu"), QStringLiteral("oblast spisu"),
                                  cPrintInfoKategorieHint, true, LeftX, 300, LeftW, LabelW);
    ZpComboBoxSmerDokumentu = Combo(this, QStringLiteral("ZpComboBoxSmerDokumentu"), QStringLiteral("směr dokumentu"),
                                    cPrintInfoKategorieHint, true, LeftX, 328, LeftW, LabelW);
    for (TZpComboBox *C : {ZpComboBoxTypSpisu, ZpComboBoxOblastSpisu, ZpComboBoxSmerDokumentu})
        C->OnChange = Changed;

    // The box is empty at this point; Ini gives it its data set.
    ZpButtonEditOdpovednaSoucastFR = new TZpSearchBox(this);
    ZpButtonEditOdpovednaSoucastFR->SetName(QStringLiteral("ZpButtonEditOdpovednaSoucastFR"));
    ZpButtonEditOdpovednaSoucastFR->SetParent(this);
    ZpButtonEditOdpovednaSoucastFR->SetCaption(QStringLiteral("odpovedná s."));
    ZpButtonEditOdpovednaSoucastFR->LabelInfo()->SetWidth(Px(LabelW));
    ZpButtonEditOdpovednaSoucastFR->SetHint(QStringLiteral("Odpovědná součást Orko, zadavatel"));
    ZpButtonEditOdpovednaSoucastFR->SetHintAuto(false);
    ZpButtonEditOdpovednaSoucastFR->SetBounds(Px(LeftX), Px(356), Px(LeftW), Px(RowH));

    // The right column: where the signature goes, and the note.
    constexpr int RightX = cPrintInfoRightX, RightW = 925 - 8 - cPrintInfoRightX;
    // RightW is 925 - 8 - 500 = 417, which puts the right edge at 917, level with the editor and
    // the last button.
    ZpGroupBoxPodpis = new TZpGroupBox(this);
    ZpGroupBoxPodpis->SetName(QStringLiteral("ZpGroupBoxPodpis"));
    ZpGroupBoxPodpis->SetParent(this);
    ZpGroupBoxPodpis->SetStyle(gpHeader);
    ZpGroupBoxPodpis->SetCaption(QStringLiteral("Podpisové pole"));
    ZpGroupBoxPodpis->SetBounds(Px(RightX), Px(4), Px(RightW), Px(226));
    auto SignEdit = [&](const QString &Name, const QString &Caption, int Y) {
        auto *E = Edit(ZpGroupBoxPodpis, Name, Caption, QString(), 12, Y, 220, 120);
        // Accepts digits with an optional plus, such as "12" or "+12"; "-5" and "1.5" do not
        // match.
        E->SetExpression(QStringLiteral("^[+]?[0-9]+$"));
        E->OnChange = Changed;
        return E;
    };
    ZpEditPodpisStrana = SignEdit(QStringLiteral("ZpEditPodpisStrana"), QStringLiteral("strana"), 28);
    ZpEditPodpisX = SignEdit(QStringLiteral("ZpEditPodpisX"), QStringLiteral("X"), 56);
    ZpEditPodpisY = SignEdit(QStringLiteral("ZpEditPodpisY"), QStringLiteral("Y"), 84);
    ZpEditPodpisSirka = SignEdit(QStringLiteral("ZpEditPodpisSirka"), QStringLiteral("šířka"), 112);
    ZpEditPodpisVyska = SignEdit(QStringLiteral("ZpEditPodpisVyska"), QStringLiteral("výška"), 140);
    // The index of an item is the value stored in the report, for example 0 for "vlevo" and 2 for
    // "vpravo". Reordering the items would change the meaning of reports already saved.
    auto Alignment = [&](const QString &Name, const QString &Caption, const QStringList &Items, int Y) {
        auto *C = Combo(ZpGroupBoxPodpis, Name, Caption, QString(), true, 12, Y, 300, 120);
        for (const QString &I : Items)
            C->Items()->Add(I);
        // A new report is not filled from PrintInfo, so this first item is its default alignment.
        C->SetItemIndexPrg(0);
        C->OnChange = Changed;
        return C;
    };
    ZpComboBoxPodpisZarovnaniX =
        Alignment(QStringLiteral("ZpComboBoxPodpisZarovnaniX"), QStringLiteral("zarovnání na X"),
                  {QStringLiteral("vlevo"), QStringLiteral("na střed"), QStringLiteral("vpravo")}, 168);
    ZpComboBoxPodpisZarovnaniY =
        Alignment(QStringLiteral("ZpComboBoxPodpisZarovnaniY"), QStringLiteral("zarovnání na Y"),
                  {QStringLiteral("dolů"), QStringLiteral("na střed"), QStringLiteral("nahoru")}, 196);

    // Shared by the note and the two command fields; the label sits above the text and takes 18
    // pixels of the height.
    auto Memo = [&](const QString &Name, const QString &Caption, int X, int Y, int W, int H) {
        auto *M = new TZpMemo(this);
        M->SetName(Name);
        M->SetParent(this);
        M->SetCaption(Caption);
        M->LabelInfo()->SetPosition(lpTop);
        M->LabelInfo()->SetHeight(Px(18));
        M->SetHint(cPrintInfoNazevHint);
        M->SetHintAuto(false);
        M->SetBounds(Px(X), Px(Y), Px(W), Px(H));
        M->OnChange = Changed;
        return M;
    };
    ZpMemoPoznamka = Memo(QStringLiteral("ZpMemoPoznamka"), QStringLiteral("poznámka"), RightX, 238, RightW, 142);
    ZpMemoPoznamka->SetScrollBars(WS_VSCROLL);

    // Across the dialog: the description for users and the commands.
    ZpHtmlEditorPopisFR = new TZpHtmlEditor(this);
    ZpHtmlEditorPopisFR->SetName(QStringLiteral("ZpHtmlEditorPopisFR"));
    ZpHtmlEditorPopisFR->SetParent(this);
    ZpHtmlEditorPopisFR->SetCaption(QStringLiteral("popis uživateli"));
    ZpHtmlEditorPopisFR->SetLabelPosition(lpTop);
    ZpHtmlEditorPopisFR->SetLabelHeight(Px(18));
    ZpHtmlEditorPopisFR->SetUseRecoloring(true);
    ZpHtmlEditorPopisFR->SetHtmlStyles(
        {QStringLiteral("body {margin: 0 2} td, th {resize: horizontal} img, svg {resize: both; draggable: true}")});
    ZpHtmlEditorPopisFR->SetBounds(Px(LeftX), Px(390), Px(909), Px(220));

    ZpMemoVybranePrikazy = Memo(QStringLiteral("ZpMemoVybranePrikazy"), QStringLiteral("vybrané příkazy"), LeftX, 618,
                                LeftW, 94);
    ZpMemoSeznamPrikazu = Memo(QStringLiteral("ZpMemoSeznamPrikazu"), QStringLiteral("seznam příkazů"), RightX, 618,
                               RightW, 94);
    // Shown for reference: Execute fills this field from S.SeznamPrikazu and does not write it
    // back.
    ZpMemoSeznamPrikazu->SetReadOnly(true);

    // A non-zero Result is set as the button's own modal result. The two saves pass 0 and so leave
    // the closing to ZpImBtnSavePress. An Icon of -1 means no picture.
    auto Button = [&](const QString &Name, const QString &Caption, int Icon, int Result, int X, int W) {
        auto *B = new TZpImBtn(this);
        B->SetName(Name);
        B->SetParent(this);
        B->SetCaption(Caption);
        if (Icon >= 0)
            B->SetImageIndex(Icon);
        B->SetModalResult(Result);
        B->SetBounds(Px(X), Px(722), Px(W), Px(30));
        B->SetAnchors(TAnchors{akLeft, akBottom});
        return B;
    };
    // Modal result 5 belongs to the button itself, so saving to a file does not go through
    // ZpImBtnSavePress and its check.
    ZpImBtnUlozitDoSouboru =
        Button(QStringLiteral("ZpImBtnUlozitDoSouboru"), QStringLiteral("Uložit do souboru..."), 162, 5, LeftX, 190);
    ZpImBtnNova = Button(QStringLiteral("ZpImBtnNova"), QStringLiteral("Uložit jako novou"), 148, 0, 467, 170);
    ZpImBtnUlozit = Button(QStringLiteral("ZpImBtnUlozit"), QStringLiteral("Uložit"), -1, 0, 643, 130);
    ZpImBtnNeukladat = Button(QStringLiteral("ZpImBtnNeukladat"), QStringLiteral("Neukládat"), -1, 2, 781, 136);
    // These three follow the right edge when the form is resized, while the file button keeps the
    // left anchor it got from Button.
    for (TZpImBtn *B : {ZpImBtnNova, ZpImBtnUlozit, ZpImBtnNeukladat})
        B->SetAnchors(TAnchors{akRight, akBottom});
    ZpImBtnNeukladat->SetCancel(true);
    // Both saves start disabled; EventProcAnyChange turns them on once the values are valid.
    ZpImBtnNova->SetEnabled(false);
    ZpImBtnUlozit->SetEnabled(false);
    // The saves close the dialog only with valid values (see ZpImBtnSavePress).
    ZpImBtnNova->OnPress = [this](TObject *) { ZpImBtnSavePress(ZpImBtnNova, 6); };
    ZpImBtnUlozit->OnPress = [this](TObject *) { ZpImBtnSavePress(ZpImBtnUlozit, 1); };
}

// Result is the number Execute will see from ShowModal: 6 for a new report, 1 for a plain save.
void TDialogPrintInfo::ZpImBtnSavePress(TZpImBtn *, int Result)
{
    TStringList Errors;
    // Besides the verdict this call collects the messages about the wrong fields, which go into
    // the text shown to the user.
    if (!AreAllValuesValid(true, &Errors)) {
        MsgError(TrA(QStringLiteral("Tiskovou sestavu nelze uložit, tyto údaje nejsou vyplněny správně:")) +
                     QStringLiteral("\r\n") + Errors.Text().trimmed(),
                 QString(), {mbOK}, mtError);
        // Brings the buttons in line with the failed check, so the save is disabled until a field
        // changes.
        EventProcAnyChange(this);
        return;
    }
    // Setting the modal result is what ends ShowModal; on the error path above it stays unset and
    // the form remains open.
    SetModalResult(Result);
}

void TDialogPrintInfo::Ini()
{
    // The pointer doubles as the "already loaded" mark, so a second call leaves the data alone.
    if (!dmVyhledaniSoucasti) {
        // Created without an owner, so nothing frees it automatically; ZpFormDestroy has to.
        dmVyhledaniSoucasti = new TdmZpFrame(nullptr);
        ZpButtonEditOdpovednaSoucastFR->SetDataSet(dmVyhledaniSoucasti->smResultSet);
        FastQueryOpen(dmVyhledaniSoucasti, QStringLiteral("Zephro_CSoucasti"), qaView, {}, QString(), cFetchAll, true);
    }
}

// Called by the destructor with the dialog as its argument, which is ignored.
void TDialogPrintInfo::ZpFormDestroy(TObject *)
{
    // The search box must let go of the data set first, because the data set belongs to the holder
    // freed on the next line.
    if (ZpButtonEditOdpovednaSoucastFR)
        ZpButtonEditOdpovednaSoucastFR->SetDataSet(nullptr);
    DMCloseFreeAndNil(dmVyhledaniSoucasti);
}

void TDialogPrintInfo::EventProcAnyChange(TObject *)
{
    // This check box alone decides about the three lists: without the records service they have no
    // meaning.
    const bool S = ZpCheckBoxSpis->Checked();
    for (TZpComboBox *C : {ZpComboBoxTypSpisu, ZpComboBoxOblastSpisu, ZpComboBoxSmerDokumentu}) {
        C->SetEnabled(S);
        // The requirement follows the enabled state. Were it left on, an empty list the user
        // cannot open would keep the form invalid for good.
        C->SetRequiredValue(S);
        // The test leaves a list alone when it has no selection to remove.
        if (!S && C->GetItemIndexPrg() != -1)
            C->SetItemIndexPrg(-1);
    }
    // Has to come after the loop, since the verdict depends on the requirements just set.
    const bool V = AreAllValuesValid(true);
    ZpImBtnUlozit->SetEnabled(V);
    ZpImBtnNova->SetEnabled(V);
    // Saving to a file is offered even while values are invalid.
    ZpImBtnUlozitDoSouboru->SetEnabled(true);
}

// The order matters: the lists are filled before values are selected in them, and the values are
// set before EventProcAnyChange judges them. What the user entered is copied back only after
// ShowModal returns.
TSaveOperation TDialogPrintInfo::Execute(const QString &aActiveFrameLibName, const TStrings *aListFRXSkupiny,
                                         bool aNovaSestava, bool, TPrintInfo &PrintInfo, TReportMetadata &Report)
{
    // The name/value pair limits the category and group queries to the active module; the three
    // records-service lists are loaded without a parameter.
    const TVarArray Modul{Variant("MODUL"), Variant(aActiveFrameLibName)};
    const QStringList NoColumns{QString()};
    FillItemsZpCombo(ZpComboBoxKategorie, QStringLiteral("Zephro_TiskoveKategorie"), qaView, Modul, NoColumns, false);
    FillItemsZpCombo(ZpComboBoxSkupina, QStringLiteral("Zephro_TiskoveSkupiny"), qaView, Modul, NoColumns, false);
    FillItemsZpCombo(ZpComboBoxTypSpisu, QStringLiteral("Zephro_Tisk_TypySpisu"), qaView, {}, NoColumns, false);
    FillItemsZpCombo(ZpComboBoxOblastSpisu, QStringLiteral("Zephro_Tisk_OblastiSpisu2"), qaView, {}, NoColumns, false);
    FillItemsZpCombo(ZpComboBoxSmerDokumentu, QStringLiteral("Zephro_Tisk_SmeryDokumentu"), qaView, {}, NoColumns,
                     false);
    Ini();

    // Only the module's own groups may be chosen; one the server does not list is offered with -1.
    TCustomZpComboBoxStrings *Groups = ZpComboBoxSkupina->Items();
    // Every server group is disabled first, and the loop below enables those the module has. With
    // server groups A and B and module groups B, blank and C, A stays disabled, B is enabled at
    // index 1, C is appended at index 2 and First becomes 1.
    for (int I = 0; I < Groups->Count(); ++I)
        ZpComboBoxSkupina->SetItemDisabled(I, true);
    int First = -1;
    // A null list counts as an empty one.
    for (int I = 0; aListFRXSkupiny && I < aListFRXSkupiny->Count(); ++I) {
        const QString Group = aListFRXSkupiny->Strings(I);
        if (Group.trimmed().isEmpty())
            continue;
        int At = Groups->IndexOf(Group);
        if (At < 0)
            At = ZpComboBoxSkupina->AddID(Group, Variant(-1));
        else
            ZpComboBoxSkupina->SetItemDisabled(At, false);
        // Remembers the first usable group in the module's order, not in the order of the combo
        // box.
        if (First < 0)
            First = At;
    }
    // With no group from the module, the first server item is preselected, if there is one.
    if (First < 0 && Groups->Count() > 0)
        First = 0;
    // This default lasts for a new report; for an existing one the stored group replaces it below.
    if (First >= 0)
        ZpComboBoxSkupina->SetItemIndexPrg(First);

    TPrintInfoSestava &S = *PrintInfo.PrintInfoSestava();
    if (!aNovaSestava) {
        ZpComboBoxKategorie->SetText(S.KategorieTisku);
        // The identifier takes precedence. It is empty for a group the server did not list when
        // the report was saved, and then the name finds the item; an unknown name clears the
        // selection.
        if (!S.TiskovaSkupinaID.isEmpty())
            PrintInfoSelectId(ZpComboBoxSkupina, S.TiskovaSkupinaID);
        else
            ZpComboBoxSkupina->SetItemIndexPrg(Groups->IndexOf(S.TiskovaSkupinaNazev));
        ZpEditNazev->SetText(S.Nazev);
        ZpEditNazevProSpisSluzbuFR->SetText(S.NazevEspis);
        ZpHtmlEditorPopisFR->SetText(S.Popis);
        ZpMemoVybranePrikazy->SetText(S.VybranePrikazy);
        ZpMemoSeznamPrikazu->SetText(S.SeznamPrikazu);
        ZpCheckBoxVerejna->SetCheckedPlain(S.Viditelna);
        ZpCheckBoxRozhodnuti->SetCheckedPlain(S.Rozhodnuti);
        ZpCheckBoxSpis->SetCheckedPlain(S.SpisovaSluzba);
        ZpCheckBoxSeznam->SetCheckedPlain(S.Seznam);
        ZpCheckBoxVolnyDokument->SetCheckedPlain(S.VolnyDokument);
        ZpCheckBoxZmenaDrzitele->SetCheckedPlain(S.PrebratDrzeniSpisu);
        ZpMemoPoznamka->SetText(S.Poznamka);
        ZpButtonEditOdpovednaSoucastFR->SetSelectedItemID(S.OdpovednaOrgunitID);
        // Outside the records service the three lists stay unselected, as EventProcAnyChange would
        // empty them anyway.
        if (S.SpisovaSluzba) {
            PrintInfoSelectId(ZpComboBoxTypSpisu, S.TypSpisuID);
            PrintInfoSelectId(ZpComboBoxOblastSpisu, S.SpisOblastID);
            PrintInfoSelectId(ZpComboBoxSmerDokumentu, S.SmerDokumentuID);
        }
        // A signature value that was not set appears as an empty field, not as -999.
        ZpEditPodpisStrana->SetText(PrintInfoIntText(S.PodpisStrana));
        ZpEditPodpisX->SetText(PrintInfoIntText(S.PodpisX));
        ZpEditPodpisY->SetText(PrintInfoIntText(S.PodpisY));
        ZpEditPodpisSirka->SetText(PrintInfoIntText(S.PodpisSX));
        ZpEditPodpisVyska->SetText(PrintInfoIntText(S.PodpisSY));
        ZpComboBoxPodpisZarovnaniX->SetItemIndexPrg(S.PodpisZarovnaniX);
        ZpComboBoxPodpisZarovnaniY->SetItemIndexPrg(S.PodpisZarovnaniY);
    }
    // This and the next test stand outside the block above, so a new report also gets the name and
    // description it carries itself when PrintInfo has none.
    if (S.Nazev.isEmpty())
        ZpEditNazev->SetText(Report.Name);
    if (S.Popis.isEmpty())
        ZpHtmlEditorPopisFR->SetText(Report.Description);

    SetAllValueToEnter(true);
    // Called directly so that the lists and buttons match the values just loaded before the form
    // appears.
    EventProcAnyChange(this);
    TSaveOperation Result = soCancel;
    // The numbers are the modal results given out in Build. Button "Neukládat" gives 2, which
    // falls to the default and keeps soCancel.
    switch (ShowModal()) {
    case 1: Result = soSave; break;
    case 6: Result = soSaveAsNew; break;
    case 5: Result = soSaveToFile; break;
    default: break;
    }

    // Saving to a file skips this block, so PrintInfo keeps its old values in that case.
    if (Result == soSave || Result == soSaveAsNew) {
        S.KategorieTisku = ZpComboBoxKategorie->Text();
        const int Group = ZpComboBoxSkupina->GetItemIndexPrg();
        // No selection gives index -1, which must not be used to read an item.
        S.TiskovaSkupinaNazev = Group >= 0 ? Groups->Strings(Group) : QString();
        S.TiskovaSkupinaID = ZpComboBoxSkupina->GetComboStrID();
        // -1 only marks a group the server did not list. It is stored as an empty identifier, and
        // the name alone brings the group back next time.
        if (S.TiskovaSkupinaID == QLatin1String("-1"))
            S.TiskovaSkupinaID.clear();
        // The file name takes the same text as the report's name.
        S.FileName = ZpEditNazev->Text();
        S.Nazev = ZpEditNazev->Text();
        S.NazevEspis = ZpEditNazevProSpisSluzbuFR->Text();
        S.Popis = ZpHtmlEditorPopisFR->Text();
        S.VybranePrikazy = ZpMemoVybranePrikazy->Text();
        S.Viditelna = ZpCheckBoxVerejna->Checked();
        S.Rozhodnuti = ZpCheckBoxRozhodnuti->Checked();
        S.SpisovaSluzba = ZpCheckBoxSpis->Checked();
        S.Seznam = ZpCheckBoxSeznam->Checked();
        S.VolnyDokument = ZpCheckBoxVolnyDokument->Checked();
        S.PrebratDrzeniSpisu = ZpCheckBoxZmenaDrzitele->Checked();
        S.Poznamka = ZpMemoPoznamka->Text();
        S.OdpovednaOrgunitID = ZpButtonEditOdpovednaSoucastFR->SelectedItemID();
        // An empty field is stored as -999, so "not set" survives a save and a reload.
        S.PodpisStrana = PrintInfoTextInt(ZpEditPodpisStrana->Text());
        S.PodpisX = PrintInfoTextInt(ZpEditPodpisX->Text());
        S.PodpisY = PrintInfoTextInt(ZpEditPodpisY->Text());
        S.PodpisSX = PrintInfoTextInt(ZpEditPodpisSirka->Text());
        S.PodpisSY = PrintInfoTextInt(ZpEditPodpisVyska->Text());
        S.PodpisZarovnaniX = ZpComboBoxPodpisZarovnaniX->GetItemIndexPrg();
        S.PodpisZarovnaniY = ZpComboBoxPodpisZarovnaniY->GetItemIndexPrg();
        // The classification is stored only together with the records-service flag; otherwise old
        // identifiers are cleared and do not outlive the flag.
        if (S.SpisovaSluzba) {
            S.TypSpisuID = ZpComboBoxTypSpisu->GetComboStrID();
            S.SpisOblastID = ZpComboBoxOblastSpisu->GetComboStrID();
            S.SmerDokumentuID = ZpComboBoxSmerDokumentu->GetComboStrID();
        } else {
            S.TypSpisuID.clear();
            S.SpisOblastID.clear();
            S.SmerDokumentuID.clear();
        }
        // No control of the form shows this identifier, and it is cleared on either kind of save.
        S.TypDokumentuID.clear();
    }
    // The report's own name and description follow the form for all three kinds of save.
    if (Result != soCancel) {
        Report.Name = ZpEditNazev->Text();
        Report.Description = ZpHtmlEditorPopisFR->Text();
    }
    // A tag of 0 cuts the link to the stored report: a new one is created, and an exported file
    // does not carry the old server id. A plain save keeps the tag and so updates the same report.
    if (Result == soSaveAsNew || Result == soSaveToFile)
        Report.Tag = 0;
    return Result;
}
