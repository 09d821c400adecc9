/*
 * Shows a modal window in which the user picks an export template, and hands back its name, text
 * and file-name mask. Execute builds the window, and Build ends by requesting the list for the
 * first tab. Requests leave through SendCommand; answers come back through
 * CallOnFceCmdMessageForZpForm, which fills the tree or stores the template text. Selecting a tree
 * node copies its details into the FSelected fields, and pressing Ok uses the selected ID to fetch
 * the text before the window may close. AddTab has to be called before Execute, because the tabs
 * are created only in Build.
 */
#include "package/export/ZpDlgExportTemplateSelector.h"

#include "package/controls/ZpBevel.h"
#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpLabel.h"
#include "package/export/ZpDlgExport.h"
#include "package/lists/ZpDirTreeView.h"
#include "package/tabs/ZpCoolTabs.h"
#include "package/tabs/ZpScrollBox.h"
#include "package/visual/ZpFrame.h"
#include "package/visual/ZpPanel.h"
#include "package/visual/ZpSplitter.h"
#include "package/visual/ZpUDef.h"

namespace {

// The one-character text that no real category or template holds.
const QChar cMarker(1);

} // namespace

// Defined here, where TZpForm is a complete type, because the deleter of FForm needs it.
TDialogExportTemplateSelector::~TDialogExportTemplateSelector() = default;

void TDialogExportTemplateSelector::ClearTabs()
{
    FTabName.clear();
    FTabID.clear();
}

// Name and ID go in together, so the two lists stay the same length and share one index. An open
// window is not changed; the next Build reads them.
void TDialogExportTemplateSelector::AddTab(const QString &Name, const QString &ID)
{
    FTabName.append(Name);
    FTabID.append(ID);
}

// FParent goes along as the form on whose behalf the frame is called. Without an export dialog as
// parent, or without a frame, nothing is sent and the result is false.
bool TDialogExportTemplateSelector::SendCommand(int Fce, const QString &Params)
{
    auto *Export = dynamic_cast<TDialogExport *>(FParent);
    TZpFrame *Frame = Export ? Export->Parent()->CommunicationFrame() : nullptr;
    if (!Frame)
        return false;
    Frame->CallFceCmdForZpForm(FParent, TCSCMD(Fce), Params);
    return true;
}

void TDialogExportTemplateSelector::Build()
{
    FForm = std::make_unique<TZpForm>(nullptr);
    TZpForm *F = FForm.get();
    auto Px = [F](int Value) { return F->GetDPIpix(Value); };
    F->SetName(QStringLiteral("DialogExportTemplateSelector"));
    F->SetBorderStyle(bsSizeable);
    F->SetBorderIcons(TBorderIcons{biSystemMenu});
    F->SetCaption(QStringLiteral("Výběr exportní šablony"));
    F->SetPosition(poScreenCenter);
    F->SetShowHint(true);
    F->SetClientWidth(Px(645));
    F->SetClientHeight(Px(455));

    auto Panel = [&](TWinControl *Parent, const QString &Name, TAlign Align) {
        auto *P = new TZpPanel(F);
        P->SetName(Name);
        P->SetParent(Parent);
        P->SetBevelOuter(bvNone);
        P->SetAlign(Align);
        return P;
    };
    TZpPanel *Buttons = Panel(F, QStringLiteral("ZpPanelButtons"), alBottom);
    Buttons->SetHeight(Px(30));
    auto *Cancel = new TZpButtonCancel(F);
    Cancel->SetName(QStringLiteral("ZpButtonCancel"));
    Cancel->SetParent(Buttons);
    Cancel->SetWidth(Px(75));
    Cancel->SetAlign(alRight);
    FZpImBtnOk = new TZpButton(F);
    FZpImBtnOk->SetName(QStringLiteral("ZpImBtnOk"));
    FZpImBtnOk->SetParent(Buttons);
    FZpImBtnOk->SetCaption(QStringLiteral("&Ok"));
    FZpImBtnOk->SetImageIndex(96);
    FZpImBtnOk->SetDefault(true);
    // mrOk would end the dialog by itself; ZpImBtnOkClick takes the result back when no template
    // text has arrived.
    FZpImBtnOk->SetModalResult(mrOk);
    FZpImBtnOk->SetWidth(Px(75));
    FZpImBtnOk->SetLeft(0);
    FZpImBtnOk->SetAlign(alRight);
    // Disabled until ZpDirTreeViewSeznamChange finds a template behind the selected node.
    FZpImBtnOk->SetEnabled(false);
    FZpImBtnOk->OnPress = [this](TObject *Sender) { ZpImBtnOkClick(Sender); };
    FZpImBtnOk->SetTabOrder(0);
    Cancel->SetTabOrder(1);

    FZpCoolTabs = new TZpCoolTabs(F);
    FZpCoolTabs->SetName(QStringLiteral("ZpCoolTabs"));
    FZpCoolTabs->SetParent(F);
    // Px(96) differs from 96 only when scaling is in force. If it gives 120, the tab strip is
    // scaled by 120/96, that is 1.25.
    if (Px(96) != 96)
        FZpCoolTabs->ChangeScale(Px(96), 96);
    FZpCoolTabs->SetOptions(TCTOptions{ctoShowTabButton, ctoCallOnChange});
    FZpCoolTabs->SetHeight(Px(22));
    FZpCoolTabs->SetAlign(alTop);
    for (int I = 0; I < FTabName.size(); ++I)
        FZpCoolTabs->Tabs()->Add(FTabName[I])->SetTabID(FTabID.value(I));

    TZpPanel *Centre = Panel(F, QStringLiteral("ZpPanelCentre"), alClient);
    auto *Spacer = new TZpBevel(F);
    Spacer->SetName(QStringLiteral("ZpBevelSpacer"));
    Spacer->SetParent(Centre);
    Spacer->SetShape(bsSpacer);
    Spacer->SetHeight(Px(2));
    Spacer->SetAlign(alTop);

    auto Caption = [&](TWinControl *Parent, const QString &Name, const QString &Text) {
        auto *C = new TZpPanel(F);
        C->SetName(Name);
        C->SetParent(Parent);
        C->SetCaption(Text);
        C->CaptionInfo()->SetAlignmentHorz(afLeft);
        C->SetBevelOuter(bvNone);
        C->SetBorderWidth(1);
        C->SetColor(clSilver);
        C->SetTag(2);
        C->SetHeight(Px(17));
        C->SetAlign(alTop);
        return C;
    };
    TZpPanel *Left = Panel(Centre, QStringLiteral("ZpPanelLeft"), alLeft);
    Left->SetWidth(Px(273));
    TZpPanel *LeftCaption = Caption(Left, QStringLiteral("ZpPanelSeznamCaption"), QStringLiteral("Seznam tiskových sestav:"));
    FZpDirTreeViewSeznam = new TZpDirTreeView(F);
    FZpDirTreeViewSeznam->SetName(QStringLiteral("ZpDirTreeViewSeznam"));
    FZpDirTreeViewSeznam->SetParent(Left);
    FZpDirTreeViewSeznam->SetLabelVisible(false);
    FZpDirTreeViewSeznam->SetIndent(19); // in 96-DPI units: the tree scales it itself
    FZpDirTreeViewSeznam->SetUseRecoloring(false);
    FZpDirTreeViewSeznam->SetAlign(alClient);
    FZpDirTreeViewSeznam->OnChange = [this](TObject *Sender, TZpTreeNode *Node) { ZpDirTreeViewSeznamChange(Sender, Node); };
    FZpDirTreeViewSeznam->SetTabOrder(0);
    LeftCaption->SetTabOrder(1);

    auto *Splitter = new TZpSplitter(F);
    Splitter->SetName(QStringLiteral("ZpSplitter"));
    Splitter->SetParent(Centre);
    Splitter->SetLeft(Left->Width());
    Splitter->SetAlign(alLeft);
    Splitter->SetDrivenWindow(Left);

    TZpPanel *Right = Panel(Centre, QStringLiteral("ZpPanelRight"), alClient);
    TZpPanel *RightCaption = Caption(Right, QStringLiteral("ZpPanelKomentarCaption"), QStringLiteral("Komentář:"));
    auto *Scroll = new TZpScrollBox(F);
    Scroll->SetName(QStringLiteral("ZpScrollBoxComment"));
    Scroll->SetParent(Right);
    Scroll->SetColor(clWhite);
    Scroll->SetAlign(alClient);
    FZpLabelComment = new TZpLabel(F);
    FZpLabelComment->SetName(QStringLiteral("ZpLabelComment"));
    FZpLabelComment->SetParent(Scroll);
    FZpLabelComment->SetColor(clWhite);
    FZpLabelComment->SetTag(-1);
    FZpLabelComment->SetHTMLEnabled(true);
    FZpLabelComment->SetWordWrap(true);
    // The label grows downwards with its text inside the scroll box, while its width follows the
    // alignment.
    FZpLabelComment->SetAutoSizeType(asVertical);
    FZpLabelComment->SetAutoSize(true);
    FZpLabelComment->SetAlign(alTop);
    FZpLabelComment->SetCaption(QStringLiteral("..."));
    Scroll->SetTabOrder(0);
    RightCaption->SetTabOrder(1);
    Left->SetTabOrder(0);
    Right->SetTabOrder(1);
    Splitter->SetTabOrder(2);
    Buttons->SetTabOrder(0);
    FZpCoolTabs->SetTabOrder(1);
    Centre->SetTabOrder(2);
    F->AfterConstruction();

    // Attached only after the tabs have been added, so filling the strip cannot send list
    // requests.
    FZpCoolTabs->AfterChangePage = [this](TObject *Sender, int OldIndex, int NewIndex) {
        ZpCoolTabsAfterChangePage(Sender, OldIndex, NewIndex);
    };
    if (FZpCoolTabs->Tabs()->Count() > 0)
        FZpCoolTabs->SetSelTabIndexWithNoEvent(0);
    // The first tab was selected without an event, so the first list is requested by hand. This
    // stays last: the answer may come during the call, and LoadList needs the tree, the label and
    // the Ok button to exist.
    ZpCoolTabsAfterChangePage(FZpCoolTabs, -1, FZpCoolTabs->SelectedTabIndex());
}

// The three output strings are written only on mrOk; after a cancel they keep the caller's values.
// FParent must be set before Build, which already sends a command through it.
bool TDialogExportTemplateSelector::Execute(TZpForm *Parent, QString &SelectedName, QString &SelectedTemplate,
                                            QString &SelectedFileMask)
{
    FParent = Parent;
    FSelectedName.clear();
    FSelectedID.clear();
    FSelectedFileMask.clear();
    // Runs on every way out, exceptions included. The control pointers are nulled first because
    // the controls belong to the form. The reset empties FForm before deleting the form, so a tree
    // event raised during the teardown stops at the FForm check in its handler.
    struct TFree
    {
        TDialogExportTemplateSelector *Self;
        ~TFree()
        {
            Self->FZpCoolTabs = nullptr;
            Self->FZpDirTreeViewSeznam = nullptr;
            Self->FZpLabelComment = nullptr;
            Self->FZpImBtnOk = nullptr;
            Self->FForm.reset();
        }
    } Free{this};
    Build();
    if (FForm->ShowModal() != mrOk)
        return false;
    SelectedName = FSelectedName;
    SelectedTemplate = FSelectedTemplate;
    SelectedFileMask = FSelectedFileMask;
    return true;
}

void TDialogExportTemplateSelector::ZpCoolTabsAfterChangePage(TObject *, int, int NewIndex)
{
    auto *Export = dynamic_cast<TDialogExport *>(FParent);
    if (!Export)
        return;
    // Tab 0, or no tab at all, sends "-2"; the others are shifted by one, so tab 3 sends entry 2
    // of FacID. The tabs must therefore be added in the order of FacID, after one leading tab. The
    // IDs given to AddTab are not used here.
    const QString Tab = NewIndex <= 0 ? QStringLiteral("-2") : Export->Parent()->FacID().value(NewIndex - 1);
    SendCommand(cs_cmdGetExportList, Export->Parent()->Name() + u' ' + Tab);
}

void TDialogExportTemplateSelector::CallOnFceCmdMessageForZpForm(int ID, const QString &Text)
{
    // An answer that comes while no window exists is dropped, since there are no controls to fill.
    if (!FForm)
        return;
    if (ID == cMsgExportList)
        LoadList(Text);
    else if (ID == cMsgExportTemplate)
        FSelectedTemplate = Text;
}

// The text starts with the number of fields per record, followed by the records themselves. The
// fields used are ID, name, category, file mask and description, in that order, and further ones
// are skipped: with a count of 6, twelve values make two templates and every sixth value is
// ignored.
void TDialogExportTemplateSelector::LoadList(const QString &Text)
{
    TZpDirTreeView *Tree = FZpDirTreeViewSeznam;
    Tree->Items()->Clear();
    QString First, Rest;
    GetFirstParam(Text, First, Rest, u'"');
    bool Ok = false;
    int N = First.toInt(&Ok);
    if (!Ok)
        N = 0;
    // Fewer than five fields lack what a template needs: nothing is listed.
    if (N >= 5) {
        QString Category(cMarker);
        TZpTreeNode *CategoryNode = nullptr;
        while (!Rest.isEmpty()) {
            const QString Before = Rest;
            QStringList Fields;
            for (int I = 0; I < N; ++I) {
                const QString Source = Rest;
                GetFirstParam(Source, First, Rest, u'"');
                Fields.append(First);
            }
            // A pass that consumed nothing would repeat forever, so the loop ends here.
            if (Rest == Before)
                break;
            // Only neighbouring records are grouped: categories A, A, B, A give three category
            // nodes, two of them named A. A record with an empty category gets no parent node.
            if (Fields[2] != Category) {
                Category = Fields[2];
                CategoryNode = Category.isEmpty() ? nullptr : Tree->AddDirNode(nullptr, Category);
            }
            auto Info = std::make_unique<TInfoObj>();
            Info->ID = Fields[0];
            Info->Soubor = Fields[3];
            Info->Popis = Fields[4];
            // The node holds just the address, taken before the move empties Info. FInfoList owns
            // the object and keeps it when the tree is refilled; growth of the vector does not
            // move it.
            Tree->AddFileNode(CategoryNode, Fields[1], reinterpret_cast<std::intptr_t>(Info.get()));
            FInfoList.push_back(std::move(Info));
            if (CategoryNode)
                CategoryNode->Expand(true);
        }
    }
    TZpTreeNode *FirstNode = Tree->Items()->GetFirstNode();
    if (FirstNode)
        Tree->SetSelected(FirstNode);
    // Called directly so that an empty list, where FirstNode is null, also clears the old
    // description and selection and disables Ok.
    ZpDirTreeViewSeznamChange(Tree, FirstNode);
}

void TDialogExportTemplateSelector::ZpDirTreeViewSeznamChange(TObject *, TZpTreeNode *Node)
{
    if (!FForm)
        return;
    // The node's value is compared with the addresses in FInfoList and never followed itself. A
    // category node matches no entry, so selecting it clears the selection and disables Ok.
    TInfoObj *Info = nullptr;
    if (Node && Node->Data())
        for (const auto &I : FInfoList)
            if (reinterpret_cast<std::intptr_t>(I.get()) == Node->Data())
                Info = I.get();
    if (Info) {
        FZpLabelComment->SetCaption(Info->Popis);
        FSelectedName = Node->Text();
        FSelectedID = Info->ID;
        FSelectedFileMask = Info->Soubor;
    } else {
        FZpLabelComment->SetCaption(QString());
        FSelectedName.clear();
        FSelectedID.clear();
        FSelectedFileMask.clear();
    }
    FZpImBtnOk->SetEnabled(Info != nullptr);
}

// The answer has to arrive while SendCommand is still running, as the result is checked straight
// after it. The marker tells "no answer" from an empty template: an empty text replaces it and
// lets the dialog close.
void TDialogExportTemplateSelector::ZpImBtnOkClick(TObject *)
{
    FSelectedTemplate = QString(cMarker);
    if (!FSelectedID.isEmpty())
        SendCommand(cs_cmdGetExportTemplate, FSelectedID);
    if (FSelectedTemplate == QString(cMarker)) {
        // With the marker still in place, because nothing was selected, sent or answered, the
        // window stays open. Ok remains disabled until a template is selected again.
        FForm->SetModalResult(mrNone);
        FZpImBtnOk->SetEnabled(false);
    }
}
