// The export dialog: its controls, built in code, and the handlers that keep the component's
// properties and the controls in step while the user edits.
#include "package/export/ZpDlgExport.h"

#include "package/controls/ZpButtonEdit.h"
#include "package/controls/ZpCheckBox.h"
#include "package/controls/ZpEdit.h"
#include "package/controls/ZpGroupBox.h"
#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpLabel.h"
#include "package/controls/ZpMemo.h"
#include "package/controls/ZpProgressBar.h"
#include "package/controls/ZpRadioButton.h"
#include "package/richtext/HxHTMLText.h"
#include "package/export/ZpDlgExportMaskEditor.h"
#include "package/export/ZpDlgExportTemplateSelector.h"
#include "package/lists/ZpBrowseDir.h"
#include "package/lists/ZpCheckListBox.h"
#include "package/tabs/ZpCoolPages.h"
#include "package/tabs/ZpCoolTabs.h"
#include "package/visual/ZpPanel.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/Graphics.h"
#include "platform/Menus.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// The IDs that tie a tab to its meaning. Build gives one to each tab and OnTab compares against
// them, so the handlers depend neither on a tab's caption nor on its position.
const char *const cTabCSV = "TabCSV";
const char *const cTabExcel = "TabExcel";
const char *const cTabRTF = "TabRTFSablona";

// The left column of the CSV and Excel pages.
constexpr int cLeftPanelWidth = 160;

// The width Text needs in the core font of the form's DPI, with a margin: the design's widths
// were made for a narrower font, and no caption or number may be cut.
int TextFit(TZpForm *Form, const QString &Text, int DesignWidth)
{
    TFont F;
    Form->GetDPIInfo()->SetFontToCoreFont(&F);
    // The hotkey mark is stripped because it is not drawn as a character. Unscaled, a design width
    // of 90 gives 108 for a text 100 wide, but stays 90 for a text 70 wide, since 78 is less.
    return std::max(Form->GetDPIpix(DesignWidth), F.Metrics().horizontalAdvance(StripHotkey(Text)) + Form->GetDPIpix(8));
}

// The label width a labelled edit's caption needs, measured by the label's own text element in
// the font it paints with (its sizes go through whole points, so at some DPIs the text comes out
// wider than the core font measures it), with the same margin.
int LabelFit(TZpForm *Form, TZpLabeledEditControl *Edit, int DesignWidth)
{
    // The label's font is brought up to date before its text element is measured, otherwise the
    // size could belong to an earlier font. Without a text element the measured part is 0 and
    // TextFit alone decides the width. The edit's caption must be set before this is called.
    TZpLabeledEditControlLabel *Label = Edit->LabelInfo();
    Label->DoUpdateFont(false);
    const int Measured = Label->CaptionText() ? Label->CaptionText()->NeededRect().Width() : 0;
    return std::max(TextFit(Form, Edit->Caption(), DesignWidth), Measured + Form->GetDPIpix(8));
}

} // namespace

// Keeps Parent as a plain pointer that the handlers use without a check, so it must not be null
// and must stay alive as long as a control can call back. Build only creates the controls; the
// part lists stay empty until FillPartLists is called.
TDialogExport::TDialogExport(TComponent *AOwner, TZpDlgExport *Parent)
    : TZpForm(AOwner), FParent(Parent), FFileNameMaskEditDlg(std::make_unique<TDialogExportFileNameMaskEditor>()),
      FExportTemplateSelectorDlg(std::make_unique<TDialogExportTemplateSelector>())
{
    Build();
}

// Defaulted here, where the includes make both dialogs held by unique_ptr complete types, which
// deleting them needs.
TDialogExport::~TDialogExport() = default;

// The template selector is a separate dialog held by this form, so the message is handed on to it
// explicitly before the base class handles it for the form itself.
void TDialogExport::CallOnFceCmdMessageForZpForm(int Id, const QString &Text)
{
    FExportTemplateSelectorDlg->CallOnFceCmdMessageForZpForm(Id, Text);
    TZpForm::CallOnFceCmdMessageForZpForm(Id, Text);
}

// ---------------------------------------------------------------------------------------------
// Layout

void TDialogExport::Build()
{
    // Lengths in the layout code are design pixels, and Px scales them to the form's DPI. A value
    // read back from a control is already scaled and must not go through Px again.
    auto Px = [this](int Value) { return GetDPIpix(Value); };
    SetName(QStringLiteral("DialogExport"));
    SetBorderStyle(bsSizeable);
    SetBorderIcons(TBorderIcons{biSystemMenu});
    SetCaption(QStringLiteral("Export dat"));
    SetPosition(poScreenCenter);
    SetShowHint(true);
    // This is the starting width only: FitProgressRow may widen the form at the end of Build, when
    // the texts in the progress row need more room.
    SetClientWidth(Px(358));
    SetClientHeight(Px(422));

    // The dialogs and controls are created with the form as their owner. The members are plain
    // pointers to them, and nothing here deletes them.
    FSaveDialog = new TSaveDialog(this);
    FSaveDialog->DefaultExt = QStringLiteral("*.csv");
    FSaveDialog->Filter =
        QStringLiteral("CSV soubory (*.csv)|*.csv|Textové soubory (*.txt)|*.txt|Všechny soubory (*.*)|*.*");
    FSaveDialog->Options = TOpenOptions{ofOverwritePrompt, ofHideReadOnly, ofPathMustExist, ofEnableSizing};
    // The folder a file name without one goes to as well (UserFileName).
    FSaveDialog->InitialDir = DefaultSaveFolder();
    FOpenDialogTemplate = new TOpenDialog(this);
    FOpenDialogTemplate->DefaultExt = QStringLiteral("rtf");
    FOpenDialogTemplate->Filter = QStringLiteral("RTF šablona (*.rtf)|*.rtf|Všechny soubory (*.*)|*.*");
    // The template is going to be read, so the file itself must exist, while the save dialog above
    // asks only for an existing folder and warns before overwriting.
    FOpenDialogTemplate->Options = TOpenOptions{ofReadOnly, ofPathMustExist, ofFileMustExist, ofEnableSizing};
    FZpBrowseDirectoryDlg = new TZpBrowseDirectoryDlg(this);
    FZpBrowseDirectoryDlg->SetTitle(QStringLiteral("Výstupní adresář:"));
    FZpBrowseDirectoryDlg->SetCaption(QStringLiteral("Výběr výstupního adresáře"));
    FZpBrowseDirectoryDlg->SetShowSelectionInStatus(true);
    FZpBrowseDirectoryDlg->SetStatusText(GetKnownFolderPath(TKnownFolder::kfDocuments));

    // The buttons: OK and Cancel on the right, the interrupt button on the left.
    FZpPanelButtons = new TZpPanel(this);
    FZpPanelButtons->SetName(QStringLiteral("ZpPanelButtons"));
    FZpPanelButtons->SetParent(this);
    FZpPanelButtons->SetBevelOuter(bvNone);
    FZpPanelButtons->SetHeight(Px(30));
    FZpPanelButtons->SetAlign(alBottom);
    FZpImBtnCancel = new TZpButtonCancel(this);
    FZpImBtnCancel->SetName(QStringLiteral("ZpImBtnCancel"));
    FZpImBtnCancel->SetParent(FZpPanelButtons);
    FZpImBtnCancel->SetHint(QStringLiteral("Zavřít dialog bez vyexportování"));
    FZpImBtnCancel->SetWidth(Px(75));
    FZpImBtnCancel->SetAlign(alRight);
    FZpImBtnOK = new TZpButton(this);
    FZpImBtnOK->SetName(QStringLiteral("ZpImBtnOK"));
    FZpImBtnOK->SetParent(FZpPanelButtons);
    FZpImBtnOK->SetCaption(QStringLiteral("&Ok"));
    FZpImBtnOK->SetImageIndex(96);
    FZpImBtnOK->SetDefault(true);
    FZpImBtnOK->SetModalResult(mrOk);
    FZpImBtnOK->SetHint(QStringLiteral("Spustit export"));
    FZpImBtnOK->SetWidth(Px(75));
    // Cancel is already docked to the right edge. Moving OK to 0 before it gets the same alignment
    // makes it the one further left, so it docks beside Cancel on its left side.
    FZpImBtnOK->SetLeft(0);
    FZpImBtnOK->SetAlign(alRight);
    FZpImBtnOK->OnPress = [this](TObject *Sender) { ZpImBtnOKClick(Sender); };
    FZpImBtnPrerusit = new TZpButton(this);
    FZpImBtnPrerusit->SetName(QStringLiteral("ZpImBtnPrerusit"));
    FZpImBtnPrerusit->SetParent(FZpPanelButtons);
    FZpImBtnPrerusit->SetCaption(QStringLiteral("&Přerušit export"));
    FZpImBtnPrerusit->SetHint(QStringLiteral("Přerušit běžící export"));
    FZpImBtnPrerusit->SetModalResult(mrCancel);
    // There is nothing to interrupt until an export runs; WorkReadOnly enables the button for that
    // time and disables it afterwards.
    FZpImBtnPrerusit->SetEnabled(false);
    FZpImBtnPrerusit->SetWidth(Px(120));
    FZpImBtnPrerusit->SetAlign(alLeft);
    FZpImBtnPrerusit->OnPress = [this](TObject *Sender) { ZpImBtnPrerusitClick(Sender); };
    // The tab order is set by hand because the buttons are created in docking order, with Cancel
    // before OK, while the keyboard should reach OK first.
    FZpImBtnOK->SetTabOrder(0);
    FZpImBtnCancel->SetTabOrder(1);
    FZpImBtnPrerusit->SetTabOrder(2);

    // Has to run before the tab orders are set further down, because it creates FZpPanelContent,
    // and before FitProgressRow, which reads the bounds of the boxes placed here.
    BuildProgress();

    FZpCoolTabControlOutputFormat = new TZpCoolTabControl(this);
    FZpCoolTabControlOutputFormat->SetName(QStringLiteral("ZpCoolTabControlOutputFormat"));
    FZpCoolTabControlOutputFormat->SetParent(this);
    // The tab control is scaled by a ratio: where 96 design pixels become 144, that is 144 to 96,
    // or one and a half times. At 96 the ratio would be 1 and the call is left out. The height is
    // set afterwards with Px, so it is not scaled twice.
    if (GetDPIpix(96) != 96)
        FZpCoolTabControlOutputFormat->ChangeScale(GetDPIpix(96), 96);
    FZpCoolTabControlOutputFormat->SetOptions(TCTOptions{ctoAutoResize, ctoShowTabButton, ctoCallOnChange});
    FZpCoolTabControlOutputFormat->SetHeight(Px(20));
    FZpCoolTabControlOutputFormat->SetAlign(alTop);
    FZpCoolPagesOutputFormat = new TZpCoolPages(this);
    FZpCoolPagesOutputFormat->SetName(QStringLiteral("ZpCoolPagesOutputFormat"));
    FZpCoolPagesOutputFormat->SetParent(this);
    FZpCoolPagesOutputFormat->SetAlign(alClient);
    const struct
    {
        const char *Caption;
        const char *ID;
    } Tabs[] = {{"CSV", cTabCSV}, {"Excel", cTabExcel}, {"RTF šablona", cTabRTF}};
    // Bound first: each tab added brings its page.
    FZpCoolTabControlOutputFormat->SetPages(FZpCoolPagesOutputFormat);
    // The captions hold Czech letters and are decoded as UTF-8; the IDs are plain ASCII, for which
    // Latin-1 is enough.
    for (const auto &T : Tabs)
        FZpCoolTabControlOutputFormat->Tabs()->Add(QString::fromUtf8(T.Caption))->SetTabID(QString::fromLatin1(T.ID));
    // The pages are taken by position, so 0, 1 and 2 must follow the order of the Tabs table
    // above. A tab inserted in the middle of the table means changing these indexes too.
    FZpCoolPageSheetCSV = FZpCoolPagesOutputFormat->GetPage(0);
    FZpCoolPageSheetExcel = FZpCoolPagesOutputFormat->GetPage(1);
    FZpCoolPageSheetRTFSablona = FZpCoolPagesOutputFormat->GetPage(2);
    FZpPanelContent->SetTabOrder(0);
    FZpPanelButtons->SetTabOrder(1);
    FZpCoolTabControlOutputFormat->SetTabOrder(2);
    FZpCoolPagesOutputFormat->SetTabOrder(3);

    // The page builders use the three sheets as parents, so they can run only once the tabs have
    // brought the sheets into being.
    BuildCSVPage();
    BuildExcelPage();
    BuildRTFPage();
    FitProgressRow();
    // The first tab is selected without an event, and the page handler is attached only after
    // that. The handler reads radios on both list pages and writes to FParent, so it is meant for
    // the user's tab changes, not for the construction.
    FZpCoolTabControlOutputFormat->SetSelTabIndexWithNoEvent(0);
    FZpCoolTabControlOutputFormat->AfterChangePage = [this](TObject *Sender, int OldIndex, int NewIndex) {
        ZpCoolTabControlOutputFormatAfterChangePage(Sender, OldIndex, NewIndex);
    };
}

// Lays out the progress group from the bar downwards. The counts start at the bar's left edge, the
// two time boxes end at its right edge, one under the other, and the memo takes the height that
// remains. Each position is derived from the control placed before it, so the order of the blocks
// matters.
void TDialogExport::BuildProgress()
{
    auto Px = [this](int Value) { return GetDPIpix(Value); };
    FZpPanelContent = new TZpPanel(this);
    FZpPanelContent->SetName(QStringLiteral("ZpPanelContent"));
    FZpPanelContent->SetParent(this);
    FZpPanelContent->SetBevelOuter(bvNone);
    FZpPanelContent->SetBorderWidth(Px(4));
    FZpPanelContent->SetHeight(Px(190));
    FZpPanelContent->SetAlign(alBottom);
    FZpGroupBoxPrubehExportu = new TZpGroupBox(this);
    FZpGroupBoxPrubehExportu->SetName(QStringLiteral("ZpGroupBoxPrubehExportu"));
    FZpGroupBoxPrubehExportu->SetParent(FZpPanelContent);
    FZpGroupBoxPrubehExportu->SetCaption(QStringLiteral("Průběh exportu"));
    FZpGroupBoxPrubehExportu->SetHint(QStringLiteral("Informace o průběhu exportu"));
    FZpGroupBoxPrubehExportu->SetAlign(alClient);
    // The group's inner size at this moment is the base for the bounds below. When the group is
    // resized later, the anchors carry the controls along, so these two values are not read again.
    const int GroupWidth = FZpGroupBoxPrubehExportu->ClientWidth();
    const int GroupHeight = FZpGroupBoxPrubehExportu->ClientHeight();

    FProgressBarExport = new TZpProgressBar(this);
    FProgressBarExport->SetName(QStringLiteral("ProgressBarExport"));
    FProgressBarExport->SetParent(FZpGroupBoxPrubehExportu);
    FProgressBarExport->SetBounds(Px(8), Px(20), GroupWidth - Px(16), Px(18));
    FProgressBarExport->SetAnchors(TAnchors{akLeft, akTop, akRight});
    // The right edge of the bar is what the time boxes are aligned to. Unscaled, the bar starts at
    // 20 and is 18 high, so with the gap of 4 the row below it starts at 42.
    const int BarRight = FProgressBarExport->Left() + FProgressBarExport->Width();
    const int EditTop = FProgressBarExport->Top() + FProgressBarExport->Height() + Px(4);
    const int EditHeight = Px(21);

    // The labels and the numbers take what their texts need in the font in use (at least the
    // design's widths where those suffice), so that neither is cut.
    auto Field = [&](const QString &Name, const QString &Caption) {
        // These boxes only show values: they are read-only and left out of the tab order, so the
        // keyboard does not stop at them.
        auto *E = new TZpEdit(this);
        E->SetName(Name);
        E->SetParent(FZpGroupBoxPrubehExportu);
        E->SetReadOnly(true);
        E->SetTabStop(false);
        E->SetUseRecoloring(false);
        if (Caption.isEmpty())
            E->SetLabelVisible(false);
        else {
            // The caption must be in place before LabelFit, which measures it. The design width is
            // 0 here, so the text alone decides how wide the label becomes.
            E->SetCaption(Caption);
            E->SetLabelPosition(lpLeft);
            E->LabelInfo()->SetWidth(LabelFit(this, E, 0));
        }
        return E;
    };
    // A box's room for its longest text: the text as wide as the core font or the box's own
    // font makes it, the box's left margin and its borders, and a gap before the right border.
    auto BoxFit = [&](TZpEdit *E, const QString &Sample, int DesignWidth) {
        TFont Core;
        GetDPIInfo()->SetFontToCoreFont(&Core);
        // The box may paint with a font other than the core font, so the wider of the two
        // measurements counts. Unscaled, a sample 49 wide needs 49 + 14 = 63, which wins over a
        // design width of 40; a sample 20 wide would leave the box at 40.
        const int Advance =
            std::max(Core.Metrics().horizontalAdvance(Sample), E->Font()->Metrics().horizontalAdvance(Sample));
        return std::max(GetDPIpix(DesignWidth), Advance + GetDPIpix(14));
    };
    FZpEditHotovo = Field(QStringLiteral("ZpEditHotovo"), QStringLiteral("hotovo"));
    // Room for seven digits. The total's box gets the same width, so the two numbers on either
    // side of the slash look alike.
    const int NumberWidth = BoxFit(FZpEditHotovo, QStringLiteral("0000000"), 40);
    // The label on the left lies inside the edit's bounds, so its width is added to the number's.
    // Without it the label would take its room from the box.
    FZpEditHotovo->SetBounds(Px(8), EditTop, FZpEditHotovo->LabelInfo()->LabelWidth() + NumberWidth, EditHeight);
    FLabelHotovoZ = new TZpLabel(this);
    FLabelHotovoZ->SetName(QStringLiteral("LabelHotovoZ"));
    FLabelHotovoZ->SetParent(FZpGroupBoxPrubehExportu);
    FLabelHotovoZ->SetCaption(QStringLiteral("/"));
    FLabelHotovoZ->CaptionInfo()->SetAlignmentHorz(afCenter);
    // The slash is centred on the height of the boxes: unscaled, (21 - 15) / 2 = 3 puts it 3
    // pixels below their top, at 45.
    FLabelHotovoZ->SetBounds(FZpEditHotovo->Left() + FZpEditHotovo->Width(), EditTop + (EditHeight - Px(15)) / 2,
                             Px(7), Px(15));
    // Has no caption, since the slash already links it to the count before it; its whole width
    // therefore belongs to the number.
    FZpEditCelkem = Field(QStringLiteral("ZpEditCelkem"), QString());
    FZpEditCelkem->SetBounds(FLabelHotovoZ->Left() + FLabelHotovoZ->Width(), EditTop, NumberWidth, EditHeight);
    FZpEditCasDokonceni = Field(QStringLiteral("ZpEditCasDokonceni"), QStringLiteral("čas dokončení"));
    FZpEditCasDokonceni->SetHint(QStringLiteral("Předpokládaný čas dokončení"));
    const int TimeWidth = BoxFit(FZpEditCasDokonceni, QStringLiteral("00:00:00"), 57);
    const int DokonceniWidth = FZpEditCasDokonceni->LabelInfo()->LabelWidth() + TimeWidth;
    // Placed by its right edge: the total width is taken off BarRight. With the top and right
    // anchors it keeps its distance from the right edge when the form is widened, while the counts
    // on the left stay put.
    FZpEditCasDokonceni->SetBounds(BarRight - DokonceniWidth, EditTop, DokonceniWidth, EditHeight);
    FZpEditCasDokonceni->SetAnchors(TAnchors{akTop, akRight});
    FZpEditCasTrvani = Field(QStringLiteral("ZpEditCasTrvani"), QStringLiteral("trvání exportu"));
    const int TrvaniWidth = FZpEditCasTrvani->LabelInfo()->LabelWidth() + TimeWidth;
    // Uses the same TimeWidth as the estimate, so the two boxes line up even though their labels
    // differ in width. The row is pulled up by one pixel, so that the lower border of one box and
    // the upper border of the other fall together: unscaled 42 + 21 - 1 = 62.
    FZpEditCasTrvani->SetBounds(BarRight - TrvaniWidth, EditTop + EditHeight - Px(1), TrvaniWidth, EditHeight);
    FZpEditCasTrvani->SetAnchors(TAnchors{akTop, akRight});

    // The memo's label shares the elapsed time's row, beside it.
    FZpMemoChyby = new TZpMemo(this);
    FZpMemoChyby->SetName(QStringLiteral("ZpMemoChyby"));
    FZpMemoChyby->SetParent(FZpGroupBoxPrubehExportu);
    FZpMemoChyby->SetReadOnly(true);
    FZpMemoChyby->SetUseRecoloring(false);
    FZpMemoChyby->SetScrollBars(WS_VSCROLL);
    FZpMemoChyby->SetCaption(QStringLiteral("stav exportu"));
    FZpMemoChyby->SetLabelPosition(lpTop);
    FZpMemoChyby->LabelInfo()->SetHeight(Px(16));
    // The box's frame right under the elapsed time: its label as high as the design's 11 + 5
    // pixels scaled in one piece (scaled apart they round one pixel apart at some DPIs, and the
    // elapsed time, in front, then hides the frame's top row).
    const int MemoTop = FZpEditCasTrvani->Top() + FZpEditCasTrvani->Height() - FZpMemoChyby->LabelInfo()->LabelHeight();
    // The height runs from MemoTop to 4 design pixels above the group's lower edge, and the
    // anchors on all four sides then let the memo take up whatever the group gains.
    FZpMemoChyby->SetBounds(Px(8), MemoTop, FProgressBarExport->Width(), GroupHeight - Px(4) - MemoTop);
    FZpMemoChyby->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
    // The memo's label strip reaches across the row of the elapsed time and the memo was created
    // later, so the time box has to be raised to stay visible.
    FZpEditCasTrvani->BringToFront();
}

// The counts on the left and the estimate on the right share a row: where the font in use makes
// them wider than the design's row, the form grows by what is missing, so that the estimate's
// label never covers the total's box. The estimate stands where the group's final width puts it:
// the panel's border is taken off the group only when the form lays itself out.
void TDialogExport::FitProgressRow()
{
    // The frame is the part of the group's width that its client area lacks. Taking it and both
    // panel borders off the form's client width gives the group's inner width as it will be after
    // the layout, not as it is now.
    const int GroupFrame = FZpGroupBoxPrubehExportu->Width() - FZpGroupBoxPrubehExportu->ClientWidth();
    const int GroupWidth = ClientWidth() - 2 * FZpPanelContent->BorderWidth() - GroupFrame;
    const int EstimateLeft = GroupWidth - GetDPIpix(8) - FZpEditCasDokonceni->Width();
    // Six design pixels must stay free between the total and the estimate's label. Unscaled, if
    // the total ends at 210 and the estimate would start at 202, then 210 + 6 - 202 = 14 is
    // missing and a form 358 wide grows to 372. Zero or less means the row fits, and the form is
    // never made narrower.
    const int Shortfall = FZpEditCelkem->Left() + FZpEditCelkem->Width() + GetDPIpix(6) - EstimateLeft;
    if (Shortfall > 0)
        SetClientWidth(ClientWidth() + Shortfall);
}

// Builds the part shared by the CSV and Excel pages: the choice between everything and selected
// parts, and the list of parts. Kind makes the control names differ between the pages. The
// controls end up in the CSV or the Excel members at the end, and only CSV gets the separator
// group.
void TDialogExport::BuildPartsPanel(TZpCoolPageSheet *Page, bool CSV)
{
    auto Px = [this](int Value) { return GetDPIpix(Value); };
    const QString Kind = CSV ? QStringLiteral("CSV") : QStringLiteral("Excel");
    auto *Client = new TZpPanel(this);
    Client->SetName(QStringLiteral("ZpPanel%1Client").arg(Kind));
    Client->SetParent(Page);
    Client->SetBevelOuter(bvNone);
    Client->SetBorderWidth(Px(4));
    Client->SetAlign(alClient);
    auto *Left = new TZpPanel(this);
    Left->SetName(QStringLiteral("ZpPanel%1Left").arg(Kind));
    Left->SetParent(Client);
    Left->SetBevelOuter(bvNone);
    Left->SetWidth(Px(cLeftPanelWidth));
    Left->SetAlign(alLeft);
    auto *Spacer = new TZpPanel(this);
    Spacer->SetName(QStringLiteral("ZpPanel%1Spacer").arg(Kind));
    Spacer->SetParent(Client);
    Spacer->SetBevelOuter(bvNone);
    // The spacer is moved to the right of the left panel before it is aligned, so that it docks
    // after that panel and not in front of it. It keeps 4 design pixels free between the groups
    // and the list.
    Spacer->SetLeft(Left->Width());
    Spacer->SetWidth(Px(4));
    Spacer->SetAlign(alLeft);

    auto Group = [&](const QString &Name, const QString &Caption, const QString &Hint, int Top) {
        auto *G = new TZpGroupBox(this);
        G->SetName(Name);
        // Of the design's size, not fitted to its radios.
        G->SetAutoSize(false);
        G->SetParent(Left);
        G->SetCaption(Caption);
        G->SetHint(Hint);
        // Each group is 58 high. Unscaled, the first one at 4 ends at 62 and the separator group
        // at 66 follows after a gap of 4, so a change of this height means changing the tops
        // passed in as well.
        G->SetBounds(0, Px(Top), Left->ClientWidth(), Px(58));
        G->SetAnchors(TAnchors{akLeft, akTop, akRight});
        return G;
    };
    auto Radio = [&](TZpGroupBox *Parent, const QString &Name, const QString &Caption, const QString &Hint, int L,
                     int T, int GroupIndex) {
        auto *R = new TZpRadioButton(this);
        R->SetName(Name);
        R->SetParent(Parent);
        R->SetCaption(Caption);
        R->SetHint(Hint);
        // Radios exclude each other by group index. The form uses 0 for the CSV choice, 1 for the
        // separator, 2 for the Excel choice and 3 for the template source, and a new set needs a
        // number of its own.
        R->SetGroupIndex(GroupIndex);
        R->SetUseRecoloring(false);
        R->SetBounds(Px(L), Px(T), Parent->ClientWidth() - Px(L) - Px(4), Px(17));
        return R;
    };
    TZpGroupBox *What = Group(QStringLiteral("ZpGroupBox%1Exportovat").arg(Kind), QStringLiteral(" &Exportovat "),
                              QStringLiteral("Vyberte, co se má exportovat"), 4);
    TZpRadioButton *Vse = Radio(What, QStringLiteral("ZpRadioButton%1Vse").arg(Kind), QStringLiteral("&vše"),
                                QStringLiteral("Export všech údajů je pomalejší"), 4, 16, CSV ? 0 : 2);
    TZpRadioButton *Vybrane = Radio(What, QStringLiteral("ZpRadioButton%1Vybrane").arg(Kind),
                                    QStringLiteral("&jen vybrané skupiny"),
                                    QStringLiteral("Exportuje jen vybrané skupiny, export je rychlejší"), 4, 36, CSV ? 0 : 2);
    // Both radios of the pair share one handler, which looks only at whether the first one is
    // checked and ignores the sender.
    for (TZpRadioButton *R : {Vse, Vybrane})
        R->OnClick = [this](TObject *Sender) { ZpRadioButtonExportovatCoClick(Sender); };

    auto *Parts = new TZpGroupBox(this);
    Parts->SetName(QStringLiteral("ZpGroupBox%1Skupiny").arg(Kind));
    Parts->SetParent(Client);
    Parts->SetStyle(gpHeader);
    Parts->SetCaption(QStringLiteral("Export &skupin"));
    Parts->SetAlign(alClient);
    auto *List = new TZpCheckListBox(this);
    List->SetName(QStringLiteral("ZpCheckListBox%1Skupiny").arg(Kind));
    List->SetParent(Parts);
    List->SetLabelVisible(false);
    List->SetHint(QStringLiteral("Vyberte skupiny, které mají být vyexportovány"));
    List->SetUseRecoloring(false);
    // The rows in the core font of the form's DPI, not the group's caption font.
    GetDPIInfo()->SetFontToCoreFont(List->Font());
    List->SetAlign(alClient);
    // One handler serves the lists of both pages, whatever its name says: it finds the list that
    // was edited by the selected tab.
    List->OnChange = [this](TObject *Sender) { ZpCheckListBoxCSVSkupinyChange(Sender); };

    // From here on the handlers reach the controls through these members, so both branches must
    // fill the same set of five.
    if (CSV) {
        FZpGroupBoxCSVExportovat = What;
        FZpRadioButtonCSVVse = Vse;
        FZpRadioButtonCSVVybrane = Vybrane;
        FZpGroupBoxCSVSkupiny = Parts;
        FZpCheckListBoxCSVSkupiny = List;
        FZpGroupBoxCSVOddelovac = Group(QStringLiteral("ZpGroupBoxCSVOddelovac"), QStringLiteral(" O&ddělovač dat "),
                                        QStringLiteral("Vyberte oddělovač dat"), 66);
        FZpRadioButtonCSVStrednik = Radio(FZpGroupBoxCSVOddelovac, QStringLiteral("ZpRadioButtonCSVStrednik"),
                                          QStringLiteral("\";\" &středník"),
                                          QStringLiteral("Středník je standardní oddělovač pro české systémy"), 3, 16, 1);
        FZpRadioButtonCSVCarka = Radio(FZpGroupBoxCSVOddelovac, QStringLiteral("ZpRadioButtonCSVCarka"),
                                       QStringLiteral("\",\" čá&rka"),
                                       QStringLiteral("Čárka je standardní oddělovač v nečeských systémech"), 3, 36, 1);
        for (TZpRadioButton *R : {FZpRadioButtonCSVStrednik, FZpRadioButtonCSVCarka})
            R->OnClick = [this](TObject *Sender) { ZpRadioButtonSeparatorTypeClick(Sender); };
    } else {
        FZpGroupBoxExcelExportovat = What;
        FZpRadioButtonExcelVse = Vse;
        FZpRadioButtonExcelVybrane = Vybrane;
        FZpGroupBoxExcelSkupiny = Parts;
        FZpCheckListBoxExcelSkupiny = List;
    }
}

void TDialogExport::BuildCSVPage()
{
    auto Px = [this](int Value) { return GetDPIpix(Value); };
    auto *Bottom = new TZpPanel(this);
    Bottom->SetName(QStringLiteral("ZpPanelCSVFileName"));
    Bottom->SetParent(FZpCoolPageSheetCSV);
    Bottom->SetBevelOuter(bvNone);
    Bottom->SetBorderWidth(Px(4));
    // With the border of 4 above and below, a height of 29 leaves 21 for the edit, the same height
    // the other edits get.
    Bottom->SetHeight(Px(29));
    Bottom->SetAlign(alBottom);
    FZpButtonEditCSVFileName = new TZpButtonEdit(this);
    FZpButtonEditCSVFileName->SetName(QStringLiteral("ZpButtonEditCSVFileName"));
    FZpButtonEditCSVFileName->SetParent(Bottom);
    FZpButtonEditCSVFileName->SetCaption(QStringLiteral("název souboru"));
    FZpButtonEditCSVFileName->SetLabelPosition(lpLeft);
    FZpButtonEditCSVFileName->LabelInfo()->SetWidth(LabelFit(this, FZpButtonEditCSVFileName, 90));
    FZpButtonEditCSVFileName->SetHint(
        QStringLiteral("Zadejte název cílového souboru. Ponecháte-li toto pole prázdné, budete dotázáni na název "
                       "souboru po stisknutí tlačítka OK"));
    FZpButtonEditCSVFileName->SetUseRecoloring(false);
    FZpButtonEditCSVFileName->SetAlign(alClient);
    // The button and typing take different ways to the same property: the button goes through the
    // save dialog, while OnChange stores the text as it is typed.
    FZpButtonEditCSVFileName->OnButtonClick = [this](TObject *Sender) { ZpButtonEditFileNameButtonClick(Sender); };
    FZpButtonEditCSVFileName->OnChange = [this](TObject *Sender) { ZpButtonEditFileNameChange(Sender); };
    BuildPartsPanel(FZpCoolPageSheetCSV, true);
}

void TDialogExport::BuildExcelPage()
{
    // This page consists of the parts panel alone, with no file name row and no separator group.
    BuildPartsPanel(FZpCoolPageSheetExcel, false);
}

void TDialogExport::BuildRTFPage()
{
    auto Px = [this](int Value) { return GetDPIpix(Value); };
    TZpCoolPageSheet *Page = FZpCoolPageSheetRTFSablona;
    // Makes the two radios that choose where the template comes from. They react to OnChange, so
    // the fields that depend on the source are switched whenever the checked state changes.
    auto Radio = [&](const QString &Name, const QString &Caption, const QString &Hint, int Top) {
        auto *R = new TZpRadioButton(this);
        R->SetName(Name);
        R->SetParent(Page);
        R->SetCaption(Caption);
        R->SetHint(Hint);
        R->SetGroupIndex(3);
        R->SetUseRecoloring(false);
        R->SetBounds(Px(4), Px(Top), Px(173), Px(17));
        R->OnChange = [this](TObject *Sender) { ZpRadioButtonRTFSablonaSrcChange(Sender); };
        return R;
    };
    // Makes one labelled row of the page. The label is at least 120 design pixels wide here and is
    // brought to a common width once all four rows exist.
    auto Edit = [&](const QString &Name, const QString &Caption, const QString &Hint, int Image, int Top) {
        auto *E = new TZpButtonEdit(this);
        E->SetName(Name);
        E->SetParent(Page);
        E->SetCaption(Caption);
        E->SetLabelPosition(lpLeft);
        E->LabelInfo()->SetWidth(LabelFit(this, E, 120));
        E->SetHint(Hint);
        E->SetButtonImgIdxNormal(Image);
        E->SetUseRecoloring(false);
        E->SetBounds(Px(4), Px(Top), Px(346), Px(21));
        return E;
    };
    FZpRadioButtonRTFSablonaDB = Radio(QStringLiteral("ZpRadioButtonRTFSablonaDB"),
                                       QStringLiteral("použít šablonu z databáze"),
                                       QStringLiteral("Umožnit výběr RTF šablony z databáze"), 0);
    FZpButtonEditRTFSablonaDBSablona = Edit(QStringLiteral("ZpButtonEditRTFSablonaDBSablona"),
                                            QStringLiteral("vybraná šablona"), QStringLiteral("Šablona vybraná z databáze"),
                                            143, 20);
    // The user cannot type here. The text shows the template's name, while the template itself is
    // kept in the edit's value, which UpdateOkButton tests; a typed name would have no template
    // behind it.
    FZpButtonEditRTFSablonaDBSablona->SetMode(bemSelectOnly);
    FZpButtonEditRTFSablonaDBSablona->SetEditReadOnly(true);
    FZpButtonEditRTFSablonaDBSablona->OnButtonClick = [this](TObject *Sender) {
        ZpButtonEditRTFSablonaDBSablonaButtonClick(Sender);
    };
    FZpRadioButtonRTFSablonaFile = Radio(QStringLiteral("ZpRadioButtonRTFSablonaFile"),
                                         QStringLiteral("použít šablonu ze souboru"),
                                         QStringLiteral("Umožnit výběr RTF šablony ze souboru"), 45);
    FZpButtonEditRTFSablonaCestaKSablone = Edit(QStringLiteral("ZpButtonEditRTFSablonaCestaKSablone"),
                                                QStringLiteral("cesta k šabloně"),
                                                QStringLiteral("Cesta k souboru se šablonou"), 80, 67);
    // The answer comes from the handler below, and UpdateOkButton then reads the result through
    // Valid.
    FZpButtonEditRTFSablonaCestaKSablone->OnValid = [this](TObject *Sender, bool &Valid) {
        ZpButtonEditRTFSablonaCestaKSabloneValid(Sender, Valid);
    };
    FZpButtonEditRTFSablonaCestaKSablone->OnChange = [this](TObject *Sender) {
        ZpButtonEditRTFSablonaCestaKSabloneChange(Sender);
    };
    FZpButtonEditRTFSablonaCestaKSablone->OnButtonClick = [this](TObject *Sender) {
        ZpButtonEditRTFSablonaCestaKSabloneButtonClick(Sender);
    };
    FZpButtonEditRTFSablonaOutputDirMask = Edit(
        QStringLiteral("ZpButtonEditRTFSablonaOutputDirMask"), QStringLiteral("výstupní adresář"),
        QStringLiteral("Adresář, do kterého budou umísťovány vygenerované soubory (v názvu adresáře je možno použít "
                       "proměnných)"),
        80, 89);
    FZpButtonEditRTFSablonaOutputDirMask->OnChange = [this](TObject *Sender) {
        ZpButtonEditRTFSablonaOutputDirMaskChange(Sender);
    };
    FZpButtonEditRTFSablonaOutputDirMask->OnButtonClick = [this](TObject *Sender) {
        ZpButtonEditRTFSablonaOutputDirMaskButtonClick(Sender);
    };
    FZpButtonEditRTFSablonaFileNameMask = Edit(
        QStringLiteral("ZpButtonEditRTFSablonaFileNameMask"), QStringLiteral("maska názvu souboru"),
        QStringLiteral("Maska názvu souboru. Je nutno použít proměnných, jinak bude soubor neustále přepisován"), 24, 111);
    FZpButtonEditRTFSablonaFileNameMask->OnChange = [this](TObject *Sender) {
        ZpButtonEditRTFSablonaFileNameMaskChange(Sender);
    };
    FZpButtonEditRTFSablonaFileNameMask->OnButtonClick = [this](TObject *Sender) {
        ZpButtonEditFileNameMaskButtonClick(Sender);
    };
    // The four fields stand in one column: every label as wide as the widest caption needs.
    const std::initializer_list<TZpButtonEdit *> Fields{
        FZpButtonEditRTFSablonaDBSablona, FZpButtonEditRTFSablonaCestaKSablone, FZpButtonEditRTFSablonaOutputDirMask,
        FZpButtonEditRTFSablonaFileNameMask};
    // Takes two passes, because the widest label is known only after all four have been looked at.
    // Labels of 120, 120, 131 and 142 all become 142, and the boxes then start at the same place.
    int LabelWidth = 0;
    for (TZpButtonEdit *E : Fields)
        LabelWidth = std::max(LabelWidth, E->LabelInfo()->LabelWidth());
    for (TZpButtonEdit *E : Fields)
        E->LabelInfo()->SetWidth(LabelWidth);
    FZpCheckBoxOtevritPoExportu = new TZpCheckBox(this);
    FZpCheckBoxOtevritPoExportu->SetName(QStringLiteral("ZpCheckBoxOtevritPoExportu"));
    FZpCheckBoxOtevritPoExportu->SetParent(Page);
    FZpCheckBoxOtevritPoExportu->SetCaption(QStringLiteral("Po exportu ihned otevřít"));
    FZpCheckBoxOtevritPoExportu->SetHint(
        QStringLiteral("Po ukončení exportu se dokument ihned otevře v asociovaném programu"));
    FZpCheckBoxOtevritPoExportu->SetUseRecoloring(false);
    FZpCheckBoxOtevritPoExportu->SetBounds(Px(4), Px(132), Px(170), Px(17));
    FZpCheckBoxOtevritPoExportu->OnChange = [this](TObject *Sender) { ZpCheckBoxOtevritPoExportuChange(Sender); };
    // The tab order follows this list, which runs from top to bottom as the controls stand on the
    // page. A new control has to be entered at its place here.
    int Order = 0;
    for (TWinControl *C : std::initializer_list<TWinControl *>{
             FZpRadioButtonRTFSablonaDB, FZpButtonEditRTFSablonaDBSablona, FZpRadioButtonRTFSablonaFile,
             FZpButtonEditRTFSablonaCestaKSablone, FZpButtonEditRTFSablonaOutputDirMask,
             FZpButtonEditRTFSablonaFileNameMask, FZpCheckBoxOtevritPoExportu})
        C->SetTabOrder(Order++);
}

void TDialogExport::FillPartLists()
{
    TZpExportParts *Parts = FParent->PartExport();
    for (TZpCheckListBox *List : {FZpCheckListBoxCSVSkupiny, FZpCheckListBoxExcelSkupiny}) {
        List->Items()->Clear();
        for (int I = 0; I < Parts->Count(); ++I)
            List->Items()->Add(Parts->GetExportItem(I)->Caption());
        for (int I = 0; I < Parts->Count(); ++I)
            List->SetChecked(I, Parts->GetExportItem(I)->Checked());
    }
}

// ---------------------------------------------------------------------------------------------
// Output kind and enabling

QString TDialogExport::SelectedTabID() const
{
    return VarToStr(FZpCoolTabControlOutputFormat->GetSelectedTabID());
}

bool TDialogExport::OnTab(const char *TabID) const
{
    return SelectedTabID() == QLatin1String(TabID);
}

// This and RealFileExport overlap only for CSV: Excel is true just here, and the RTF template just
// there. Code that asks one of them must not take it as the opposite of the other.
bool TDialogExport::SingleFileExport() const
{
    return OnTab(cTabCSV) || OnTab(cTabExcel);
}

bool TDialogExport::RealFileExport() const
{
    return OnTab(cTabCSV) || OnTab(cTabRTF);
}

// Tells whether the selected tab has something to export. The RTF page has no parts and is always
// true, and an unknown tab is false. With five parts and none checked, the result is true while
// everything is to be exported, but false once selected parts are asked for.
bool TDialogExport::SomeSelected() const
{
    if (OnTab(cTabRTF))
        return true;
    const bool CSV = OnTab(cTabCSV);
    if (!CSV && !OnTab(cTabExcel))
        return false;
    TZpCheckListBox *List = CSV ? FZpCheckListBoxCSVSkupiny : FZpCheckListBoxExcelSkupiny;
    TZpRadioButton *Vybrane = CSV ? FZpRadioButtonCSVVybrane : FZpRadioButtonExcelVybrane;
    // When everything is exported the check marks do not count, so one row in the list is enough.
    if (!Vybrane->Checked())
        return List->Items()->Count() > 0;
    for (int I = 0; I < List->Items()->Count(); ++I)
        if (List->Checked(I))
            return true;
    return false;
}

// Sets OK by what the selected page still needs. The list pages go by SomeSelected. On the RTF
// page a database template must have a non-empty value and a template file must pass the edit's
// validation; with neither source checked OK stays disabled.
void TDialogExport::UpdateOkButton()
{
    if (!OnTab(cTabRTF)) {
        FZpImBtnOK->SetEnabled(SomeSelected());
        return;
    }
    bool Enabled = false;
    if (FZpRadioButtonRTFSablonaDB->Checked())
        Enabled = !VarToStr(FZpButtonEditRTFSablonaDBSablona->Value()).isEmpty();
    else if (FZpRadioButtonRTFSablonaFile->Checked())
        Enabled = FZpButtonEditRTFSablonaCestaKSablone->Valid();
    FZpImBtnOK->SetEnabled(Enabled);
}

// Switches the form between editing and a running export. It has to be called with true before the
// work and with false after it, since nothing here restores the state by itself.
void TDialogExport::WorkReadOnly(bool Working)
{
    Repaint();
    for (TZpGroupBox *G : {FZpGroupBoxCSVExportovat, FZpGroupBoxCSVOddelovac, FZpGroupBoxCSVSkupiny,
                           FZpGroupBoxExcelExportovat, FZpGroupBoxExcelSkupiny}) {
        G->SetReadOnly(Working);
        G->SetAllReadOnly(Working, true);
    }
    FZpButtonEditCSVFileName->SetReadOnly(Working);
    FZpRadioButtonRTFSablonaDB->SetReadOnly(Working);
    FZpRadioButtonRTFSablonaFile->SetReadOnly(Working);
    FZpButtonEditRTFSablonaOutputDirMask->SetReadOnly(Working);
    FZpButtonEditRTFSablonaFileNameMask->SetReadOnly(Working);
    FZpCheckBoxOtevritPoExportu->SetReadOnly(Working);
    // These two fields depend on the source as well as on the work. While working both are locked.
    // Afterwards, with the database source checked, the template field opens and the path stays
    // locked; otherwise it is the other way round.
    FZpButtonEditRTFSablonaDBSablona->SetReadOnly(Working || !FZpRadioButtonRTFSablonaDB->Checked());
    FZpButtonEditRTFSablonaCestaKSablone->SetReadOnly(Working || FZpRadioButtonRTFSablonaDB->Checked());
    // The interrupt button is enabled exactly when OK and Cancel are not, so during the work it is
    // the only one of the three that can be pressed.
    FZpImBtnPrerusit->SetEnabled(Working);
    FZpImBtnOK->SetEnabled(!Working);
    FZpImBtnCancel->SetEnabled(!Working);
}

// The flag has two meanings: read-only lists mean that everything is exported, so the component's
// ExportAll is set together with the lock. Calling this merely to lock the lists would change what
// is exported.
void TDialogExport::SkupinyReadOnly(bool ReadOnly)
{
    FParent->SetExportAll(ReadOnly);
    FZpCheckListBoxCSVSkupiny->SetReadOnly(ReadOnly);
    FZpCheckListBoxExcelSkupiny->SetReadOnly(ReadOnly);
}

// ---------------------------------------------------------------------------------------------
// Handlers

void TDialogExport::ZpCoolTabControlOutputFormatAfterChangePage(TObject *, int, int)
{
    // The radio handler does not use its sender, so it can be run with null to apply the choice on
    // the page that has just come up.
    ZpRadioButtonExportovatCoClick(nullptr);
}

void TDialogExport::ZpRadioButtonExportovatCoClick(TObject *)
{
    // Stays true on the RTF page, which has neither pair of radios, so going to that tab sets the
    // export to everything.
    bool All = true;
    if (OnTab(cTabCSV))
        All = FZpRadioButtonCSVVse->Checked();
    else if (OnTab(cTabExcel))
        All = FZpRadioButtonExcelVse->Checked();
    SkupinyReadOnly(All);
    // The pairs on both pages are set to the same state, so that the next tab change reads the
    // same choice from whichever page is shown.
    FZpRadioButtonCSVVse->SetCheckedPlain(All);
    FZpRadioButtonExcelVse->SetCheckedPlain(All);
    FZpRadioButtonCSVVybrane->SetCheckedPlain(!All);
    FZpRadioButtonExcelVybrane->SetCheckedPlain(!All);
    UpdateOkButton();
}

void TDialogExport::ZpRadioButtonSeparatorTypeClick(TObject *)
{
    // Only the comma radio is asked, so the separator is a semicolon in every other case, also
    // when neither is checked.
    FParent->SetDataSeparator(FZpRadioButtonCSVCarka->Checked() ? u',' : u';');
}

// Carries the check marks in one direction: from the list on the selected tab to the component's
// parts, and from the parts to both lists. The parts thus hold the state, and the hidden page's
// list follows the visible one. On the RTF tab there is no source, so the parts stay as they are.
void TDialogExport::ZpCheckListBoxCSVSkupinyChange(TObject *)
{
    TZpExportParts *Parts = FParent->PartExport();
    TZpCheckListBox *From = OnTab(cTabCSV) ? FZpCheckListBoxCSVSkupiny
                            : OnTab(cTabExcel) ? FZpCheckListBoxExcelSkupiny
                                               : nullptr;
    // Stops at the shorter of the two counts, because a list that has not been filled yet has
    // fewer rows than there are parts.
    if (From)
        for (int I = 0; I < Parts->Count() && I < From->Items()->Count(); ++I)
            Parts->GetExportItem(I)->SetChecked(From->Checked(I));
    // Only rows that differ are written, so a list already in step is not touched, and the copying
    // comes to an end even if a write should call this handler again.
    for (TZpCheckListBox *List : {FZpCheckListBoxCSVSkupiny, FZpCheckListBoxExcelSkupiny})
        for (int I = 0; I < Parts->Count() && I < List->Items()->Count(); ++I)
            if (List->Checked(I) != Parts->GetExportItem(I)->Checked())
                List->SetChecked(I, Parts->GetExportItem(I)->Checked());
    UpdateOkButton();
}

void TDialogExport::ZpButtonEditFileNameButtonClick(TObject *)
{
    // The dialog opens with the name UserFileName makes of the stored one. If AskFileName says no,
    // both the property and the edit keep the old name.
    FSaveDialog->FileName = UserFileName(FParent->FileName());
    if (!AskFileName())
        return;
    FParent->SetFileName(FSaveDialog->FileName);
    FZpButtonEditCSVFileName->SetText(FParent->FileName());
}

// Typed text goes into the property only while the CSV tab is selected. The edit is then compared
// with what the property holds and corrected if they differ; the comparison keeps SetText from
// being called again and again through its own change event.
void TDialogExport::ZpButtonEditFileNameChange(TObject *)
{
    if (OnTab(cTabCSV))
        FParent->SetFileName(FZpButtonEditCSVFileName->Text());
    if (FZpButtonEditCSVFileName->Text() != FParent->FileName())
        FZpButtonEditCSVFileName->SetText(FParent->FileName());
}

// The property is set before OK is updated because the validity check reads the file name from the
// component, not from the edit.
void TDialogExport::ZpButtonEditRTFSablonaCestaKSabloneChange(TObject *)
{
    if (OnTab(cTabRTF))
        FParent->SetTemplateFileName(FZpButtonEditRTFSablonaCestaKSablone->Text());
    if (FZpButtonEditRTFSablonaCestaKSablone->Text() != FParent->TemplateFileName())
        FZpButtonEditRTFSablonaCestaKSablone->SetText(FParent->TemplateFileName());
    UpdateOkButton();
}

// A template from the database needs no path, so the field is then valid whatever it holds.
// Otherwise the path must name an existing file; a folder does not pass, as isFile is false for
// it.
void TDialogExport::ZpButtonEditRTFSablonaCestaKSabloneValid(TObject *, bool &Valid)
{
    Valid = FParent->TemplateFromDB() || QFileInfo(FParent->TemplateFileName()).isFile();
}

void TDialogExport::ZpButtonEditRTFSablonaCestaKSabloneButtonClick(TObject *)
{
    FOpenDialogTemplate->FileName = FParent->TemplateFileName();
    if (FOpenDialogTemplate->Execute()) {
        // The component gets the name first, so that the change event raised by SetText finds both
        // sides equal and has nothing to correct.
        FParent->SetTemplateFileName(FOpenDialogTemplate->FileName);
        FZpButtonEditRTFSablonaCestaKSablone->SetText(FParent->TemplateFileName());
    }
    UpdateOkButton();
}

void TDialogExport::ZpButtonEditRTFSablonaOutputDirMaskChange(TObject *)
{
    // Follows the same pattern as the CSV file name: stored only on its own tab, then written back
    // if the component holds something else.
    if (OnTab(cTabRTF))
        FParent->SetOutputDirMask(FZpButtonEditRTFSablonaOutputDirMask->Text());
    if (FZpButtonEditRTFSablonaOutputDirMask->Text() != FParent->OutputDirMask())
        FZpButtonEditRTFSablonaOutputDirMask->SetText(FParent->OutputDirMask());
}

void TDialogExport::ZpButtonEditRTFSablonaOutputDirMaskButtonClick(TObject *)
{
    FZpBrowseDirectoryDlg->SetSelection(FParent->OutputDirMask());
    if (!FZpBrowseDirectoryDlg->Execute())
        return;
    // The chosen folder replaces the whole mask, including any variables that were in it.
    // Cancelling has already returned above and leaves the mask as it was.
    FParent->SetOutputDirMask(FZpBrowseDirectoryDlg->Selection());
    FZpButtonEditRTFSablonaOutputDirMask->SetText(FParent->OutputDirMask());
}

// Works like the output folder's handler. The mask editor and the template selector also set this
// edit's text, so their values pass through here too.
void TDialogExport::ZpButtonEditRTFSablonaFileNameMaskChange(TObject *)
{
    if (OnTab(cTabRTF))
        FParent->SetFileNameMask(FZpButtonEditRTFSablonaFileNameMask->Text());
    if (FZpButtonEditRTFSablonaFileNameMask->Text() != FParent->FileNameMask())
        FZpButtonEditRTFSablonaFileNameMask->SetText(FParent->FileNameMask());
}

void TDialogExport::ZpButtonEditFileNameMaskButtonClick(TObject *)
{
    // The editor works on a local copy, so a cancelled edit does not reach the component. The text
    // is selected afterwards in both cases, ready to be typed over.
    QString Mask = FParent->FileNameMask();
    if (FFileNameMaskEditDlg->Execute(Mask)) {
        FParent->SetFileNameMask(Mask);
        FZpButtonEditRTFSablonaFileNameMask->SetText(Mask);
    }
    FZpButtonEditRTFSablonaFileNameMask->SelectAll();
}

void TDialogExport::ZpCheckBoxOtevritPoExportuChange(TObject *)
{
    // The component holds the setting; the check box is copied into it on each change.
    FParent->SetOpenRTFAfterExport(FZpCheckBoxOtevritPoExportu->Checked());
}

// The source is stored first, because the lines after it and the validity check all read
// TemplateFromDB. The path must be validated again although its text is unchanged: an empty path
// is valid with a database template and invalid with a file. Only then can OK be decided.
void TDialogExport::ZpRadioButtonRTFSablonaSrcChange(TObject *)
{
    FParent->SetTemplateFromDB(FZpRadioButtonRTFSablonaDB->Checked());
    FZpButtonEditRTFSablonaDBSablona->SetReadOnly(!FParent->TemplateFromDB());
    FZpButtonEditRTFSablonaCestaKSablone->SetReadOnly(FParent->TemplateFromDB());
    FZpButtonEditRTFSablonaCestaKSablone->DoValid();
    UpdateOkButton();
}

void TDialogExport::ZpButtonEditRTFSablonaDBSablonaButtonClick(TObject *)
{
    QString Name, Template, FileMask;
    // The name is what the user sees and the template becomes the value. The selector also
    // delivers a file name mask, which replaces the current one, including one typed by hand. When
    // the selector is cancelled none of this changes.
    if (FExportTemplateSelectorDlg->Execute(this, Name, Template, FileMask)) {
        FZpButtonEditRTFSablonaDBSablona->SetText(Name);
        FZpButtonEditRTFSablonaDBSablona->SetValue(Variant(Template));
        FZpButtonEditRTFSablonaFileNameMask->SetText(FileMask);
        FParent->SetFileNameMask(FileMask);
    }
    UpdateOkButton();
}

// Only raises the flag; stopping is up to the running export, which has to look at it. The button
// carries mrCancel, and mrNone sets that result back so that the form stays open. The three
// buttons return to their idle state at once, while the fields stay locked until WorkReadOnly is
// called with false.
void TDialogExport::ZpImBtnPrerusitClick(TObject *)
{
    FPrerus = true;
    SetModalResult(mrNone);
    FZpImBtnOK->SetEnabled(true);
    FZpImBtnCancel->SetEnabled(true);
    FZpImBtnPrerusit->SetEnabled(false);
}
