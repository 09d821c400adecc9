/*
 * Runs the settings dialog: a tree lists the pages of the program and of the docked modules, and
 * the chosen page is shown beside it as a frame. Each tree node carries a pointer to a TSetUpNode,
 * which creates its frame when the page is first chosen and afterwards only hides and shows it.
 * Saving and reloading therefore touch only pages that have been opened. The caller sets SetPage
 * and SetModul after ZpFormCreate has cleared them, then calls Ini, which makes the dock and the
 * tree. Closing first asks all pages, then frees their frames and at last the nodes.
 */
#include "program/language/dlgNewSetUp.h"

#include "program/mainwindow/FormMainZephro.h"
#include "program/mainwindow/RecLMB.h"
#include "program/startup/MsgBoxes.h"
#include "program/startup/SettingsStore.h"
#include "program/startup/uDef.h"

#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpImage.h"
#include "package/controls/ZpLabel.h"
#include "package/lists/ZpTreeView.h"
#include "package/visual/ZpCaption.h"
#include "package/visual/ZpPanel.h"
#include "package/visual/ZpSplitter.h"

#include <QFileInfo>
#include <QFontMetrics>

#include <algorithm>

#include <utility>
#include <vector>

namespace {

// Tree images: a root collapsed and expanded, a page and a selected page.
constexpr int cImgRootCollapsed = 81;
constexpr int cImgRootExpanded = 80;
constexpr int cImgPage = 14;
constexpr int cImgPageSelected = 24;

// Under this key stands the text of the last chosen tree node, not its path; CreateTree compares
// it with the node texts.
const QString cLastItemKey = QStringLiteral("DlgSetUpLastItem");

} // namespace

// ---------------------------------------------------------------------------------------------
// TZpFrameDock

TZpFrameDock::TZpFrameDock(TComponent *AOwner) : TZpFrame(AOwner)
{
    SetName(QStringLiteral("ZpFrameDock"));
    // Only the host of the pages: the keys go to a page's controls, never to the empty host.
    SetTabStop(false);
}

// ---------------------------------------------------------------------------------------------
// TSetUpNode

TSetUpNode::TSetUpNode(TNodeType AType) : FType(AType) {}

// Deletes the frame without asking whether it has unsaved changes; that question belongs to
// MayClose and has to come earlier.
TSetUpNode::~TSetUpNode()
{
    delete FZpFrame;
}

// Makes the page's frame inside Dock, replacing an earlier one if that agrees to close. Program
// pages come from the main window, module pages from the module's own frame.
void TSetUpNode::CreateZpFrame(TFormMainZephro &Main, TZpFrameDock *Dock)
{
    if (!IsPage())
        return;
    CloseZpFrame();
    if (FZpFrame)
        return; // the old frame refused to close; it stays the page's frame
    TZpFrame *Frame = nullptr;
    if (FType == ltAppSetUpFrame)
        Main.ConfigFrameCreate(FPath, Frame);
    else if (FModule)
        FModule->ConfigFrameCreate(FPath, Frame);
    // Neither source has to deliver a frame. The node then stays without one, and choosing the
    // page again makes a new attempt.
    if (!Frame)
        return;
    // Stored before the steps below, so the node already holds the frame, and will delete it, if
    // one of them throws.
    FZpFrame = Frame;
    Frame->SetParent(Dock);
    Frame->SetAlign(alClient);
    Frame->SetCaption(FName);
    // Parent, alignment and caption are set by now, and the frame is made visible only after
    // DBRefresh, so the user doesn't watch it being prepared.
    Frame->AfterCreate();
    Frame->DBRefresh();
    Frame->SetVisible(true);
}

// Only asks and frees nothing, so CloseAllFrame can ask every page before it frees the first.
// Roots and pages that were never opened agree at once.
bool TSetUpNode::MayClose()
{
    if (!IsPage() || !FZpFrame)
        return true;
    // Starts as true, so a frame that leaves the variable alone agrees to close.
    bool CanClose = true;
    FZpFrame->CanClose(CanClose);
    if (CanClose)
        return true;
    // The page's caption replaces %s after the translation, so the text to translate is the same
    // for all pages. Yes gives up the changes and lets the page close; any other answer keeps it.
    return MsgConfirmation(TrA(QStringLiteral("Nastavení pro modul: \"%s\" nebylo uloženo. Chcete ukončit dialog "
                                              "nastavení bez uložení změn?"))
                               .replace(QLatin1String("%s"), FZpFrame->Caption()),
                           QString(), {mbYes, mbNo}, mtConfirmation, mbYes, mbNo) == mrYes;
}

void TSetUpNode::FreeZpFrame()
{
    // The field is cleared before the frame is deleted, so code that runs during the deletion
    // finds no frame in the node instead of a half-destroyed one.
    TZpFrame *Frame = std::exchange(FZpFrame, nullptr);
    if (!Frame)
        return;
    Frame->SetVisible(false);
    delete Frame;
}

// Returns true also when there was no frame to close; false means the frame is still there and
// unchanged.
bool TSetUpNode::CloseZpFrame()
{
    if (!MayClose())
        return false;
    FreeZpFrame();
    return true;
}

void TSetUpNode::Show()
{
    if (IsPage() && FZpFrame)
        FZpFrame->SetVisible(true);
}

// The frame stays alive while hidden, so entries not yet saved are still there when the user comes
// back to the page.
void TSetUpNode::Hide()
{
    if (IsPage() && FZpFrame)
        FZpFrame->SetVisible(false);
}

// Saves an opened page and, if it belongs to a module, stores that module's settings and passes
// them on to the other docked instances of the same library.
void TSetUpNode::SettingsSave(TFormMainZephro &Main)
{
    if (!IsPage() || !FZpFrame)
        return;
    FZpFrame->DBSave();
    // The frame's owner tells which module instance the page belongs to. If the owner is no frame,
    // or the main window has no record of it, DBSave was all there is to do.
    auto *Owner = dynamic_cast<TZpFrame *>(FZpFrame->Owner());
    if (!Owner)
        return;
    TRecLMB *R = Main.GetFrameRecByFrame(Owner);
    if (!R)
        return;
    // Copied before the save commands run, so the comparison in the loop does not have to read R
    // after them.
    const QString Lib = R->Lib;
    Main.cmdModSettingsSave(QString(), R);
    Main.cmdModSettingsSaveToDB(QString(), R);
    for (TZpFrame *Other : Main.DockFrames()) {
        // The instance that has just been saved is skipped; only its siblings have to take over
        // the settings.
        if (Other == Owner)
            continue;
        TRecLMB *O = Main.GetFrameRecByFrame(Other);
        if (!O || O->Lib != Lib)
            continue;
        // The two loads run in the opposite order of the two saves above: the database step comes
        // first here and last there.
        Main.cmdModSettingsLoadFromDB(QString(), O);
        Main.cmdModSettingsLoad(QString(), O);
    }
}

void TSetUpNode::SettingsLoad()
{
    if (IsPage() && FZpFrame)
        FZpFrame->DBRefresh();
}

// ---------------------------------------------------------------------------------------------
// TDialogNewSetUp

TDialogNewSetUp::TDialogNewSetUp(TComponent *AOwner, TFormMainZephro &Main) : TZpForm(AOwner), FMain(Main)
{
    Build();
    OnCreate = [this](TObject *Sender) { ZpFormCreate(Sender); };
    OnClose = [this](TObject *Sender, TCloseAction &Action) { ZpFormClose(Sender, Action); };
}

TDialogNewSetUp::~TDialogNewSetUp()
{
    // Page frames owned by others (the main window, a module) must not outlive their nodes.
    DeleteTree();
}

void TDialogNewSetUp::Build()
{
    auto Px = [this](int Value) { return GetDPIpix(Value); };
    SetName(QStringLiteral("DialogNewSetUp"));
    SetTranslateModul(trmZephro);
    // The class name is needed because this class has its own SetCaption without parameters, which
    // hides the one of the form.
    TZpForm::SetCaption(QStringLiteral("Nastavení"));
    SetPosition(poScreenCenter);
    SetShowHint(true);
    SetColor(TColor(0xFAFAFA));
    SetClientWidth(Px(775));
    SetClientHeight(Px(529));
    // Room at least for the tree, the buttons and the start of the heading, also on a small screen:
    // a much smaller modal dialog (a damaged stored size made one of 1 x 1 pixels) is one that
    // nobody can see or use.
    Constraints()->SetMinWidth(Px(400));
    Constraints()->SetMinHeight(Px(300));
    Padding()->SetMargins(Px(4), Px(4), Px(4), Px(4));

    ZpPanel3 = new TZpPanel(this);
    ZpPanel3->SetName(QStringLiteral("ZpPanel3"));
    ZpPanel3->SetParent(this);
    ZpPanel3->SetAlign(alTop);
    ZpPanel3->SetHeight(Px(68));
    ZpPanel3->SetBevelOuter(bvNone);
    ZpPanel3->SetCaption(QString());
    ZpPanel3->SetTag(1);

    ZpImageIkona = new TZpImage(this);
    ZpImageIkona->SetName(QStringLiteral("ZpImageIkona"));
    ZpImageIkona->SetParent(ZpPanel3);
    ZpImageIkona->SetAlign(alLeft);
    ZpImageIkona->SetWidth(Px(68));
    ZpImageIkona->SetImageListForControlType(ilt64);
    ZpImageIkona->SetImageIndex(0);

    ZpImage2 = new TZpImage(this);
    ZpImage2->SetName(QStringLiteral("ZpImage2"));
    ZpImage2->SetParent(ZpPanel3);
    ZpImage2->SetAlign(alRight);
    ZpImage2->SetWidth(Px(68));
    ZpImage2->SetImageListForControlType(ilt64);
    ZpImage2->SetImageIndex(-1);

    ZpLabelCaption = new TZpLabel(this);
    ZpLabelCaption->SetName(QStringLiteral("ZpLabelCaption"));
    ZpLabelCaption->SetParent(ZpPanel3);
    ZpLabelCaption->SetAlign(alClient);
    // SetCaption translates the heading itself and adds markup and a page name, so the label must
    // not translate the finished text again.
    ZpLabelCaption->SetTranslateType(trNone);
    ZpLabelCaption->SetHTMLEnabled(true);
    ZpLabelCaption->CaptionInfo()->SetAlignmentHorz(afCenter);
    ZpLabelCaption->CaptionInfo()->SetAlignmentVert(taCenterVert);
    ZpLabelCaption->CaptionInfo()->SetShadeMode(shmShade);

    ZpPanel2 = new TZpPanel(this);
    ZpPanel2->SetName(QStringLiteral("ZpPanel2"));
    ZpPanel2->SetParent(this);
    ZpPanel2->SetAlign(alBottom);
    ZpPanel2->SetHeight(Px(39));
    ZpPanel2->SetBevelOuter(bvNone);
    ZpPanel2->SetCaption(QString());

    // Right is the distance from the panel's right edge to the button's left edge. With buttons 75
    // wide and gaps of 4, Cancel gets 75, OK 154 and Use 233.
    auto NewButton = [&](const QString &Name, const QString &Caption, int Image, int Right) {
        auto *B = new TZpImBtn(this);
        B->SetName(Name);
        B->SetParent(ZpPanel2);
        B->SetCaption(Caption);
        B->SetImageIndex(Image);
        B->SetBounds(ZpPanel2->ClientWidth() - Px(Right), Px(4), Px(75), Px(35));
        B->SetAnchors(TAnchors{akRight, akTop});
        return B;
    };
    // From the right: "Zrušit", then "OK" and "Použít", each directly left of its neighbour.
    ZpImBtnCancel = NewButton(QStringLiteral("ZpImBtnCancel"), QStringLiteral("Zrušit"), 2, 75);
    ZpImBtnCancel->SetModalResult(mrCancel);
    ZpImBtnCancel->SetCancel(true);
    ZpImBtnOK = NewButton(QStringLiteral("ZpImBtnOK"), QStringLiteral("OK"), 96, 75 + 4 + 75);
    ZpImBtnOK->SetModalResult(mrOk);
    // Gets no modal result, unlike its two neighbours: pressing it saves and leaves the dialog
    // open.
    ZpImBtnUse = NewButton(QStringLiteral("ZpImBtnUse"), QStringLiteral("Použít"), 26, 75 + 4 + 75 + 4 + 75);
    ZpImBtnOK->OnPress = [this](TObject *Sender) { ZpImBtnOKPress(Sender); };
    ZpImBtnUse->OnPress = [this](TObject *Sender) { ZpImBtnUsePress(Sender); };
    ZpImBtnCancel->OnPress = [this](TObject *Sender) { ZpImBtnCancelPress(Sender); };
    // Tab goes through the buttons as they stand, from the left.
    ZpImBtnUse->SetTabOrder(0);
    ZpImBtnOK->SetTabOrder(1);
    ZpImBtnCancel->SetTabOrder(2);

    ZpPanel1 = new TZpPanel(this);
    ZpPanel1->SetName(QStringLiteral("ZpPanel1"));
    ZpPanel1->SetParent(this);
    ZpPanel1->SetAlign(alClient);
    ZpPanel1->SetBevelOuter(bvNone);
    ZpPanel1->SetCaption(QString());

    ZpTreeView = new TZpTreeView(this);
    ZpTreeView->SetName(QStringLiteral("ZpTreeView"));
    ZpTreeView->SetParent(ZpPanel1);
    ZpTreeView->SetAlign(alLeft);
    ZpTreeView->SetWidth(Px(277));
    ZpTreeView->SetIndent(19); // in 96-DPI units: the tree scales it itself
    ZpTreeView->SetLabelVisible(false);
    ZpTreeView->SetUseRecoloring(false);
    ZpTreeView->SetTranslateType(trNone);
    ZpTreeView->OnChange = [this](TObject *Sender, TZpTreeNode *Node) { ZpTreeViewChange(Sender, Node); };
    // The keys start in the page tree: the arrows move through the pages, Tab goes on to the page.
    OnShow = [this](TObject *) {
        if (ZpTreeView->CanFocus())
            ZpTreeView->SetFocus();
    };
    ZpTreeView->OnCollapsed = [this](TObject *Sender, TZpTreeNode *Node) { ZpTreeViewCollapsed(Sender, Node); };
    ZpTreeView->OnExpanded = [this](TObject *Sender, TZpTreeNode *Node) { ZpTreeViewExpanded(Sender, Node); };

    ZpSplitter1 = new TZpSplitter(this);
    ZpSplitter1->SetName(QStringLiteral("ZpSplitter1"));
    ZpSplitter1->SetParent(ZpPanel1);
    ZpSplitter1->SetAlign(alLeft);
    // The tree and the splitter are both aligned to the left, so the splitter's position has to
    // put it behind the tree. FitTreeWidth repeats this after each change of width.
    ZpSplitter1->SetLeft(ZpTreeView->Left() + ZpTreeView->Width());
    ZpSplitter1->SetWidth(Px(4));
    ZpSplitter1->SetDrivenWindow(ZpTreeView);

    ZpPanelDock = new TZpPanel(this);
    ZpPanelDock->SetName(QStringLiteral("ZpPanelDock"));
    ZpPanelDock->SetParent(ZpPanel1);
    ZpPanelDock->SetAlign(alClient);
    ZpPanelDock->SetBevelOuter(bvNone);
    ZpPanelDock->SetBevelKind(bkFlat);
    ZpPanelDock->SetCaption(QString());
}

// AddSubtree stores the pointer in the node as an integer. The result is null for no node and for
// a node whose data DeleteTree has already set to 0, so callers test it.
TSetUpNode *TDialogNewSetUp::NodeData(const TZpTreeNode *Node)
{
    return Node ? reinterpret_cast<TSetUpNode *>(Node->Data()) : nullptr;
}

// Clears the wishes of the caller too: SetPage and SetModul have to be set after this and before
// Ini.
void TDialogNewSetUp::ZpFormCreate(TObject *)
{
    ZpFrameDock = nullptr;
    SetPage.clear();
    SetModul.clear();
    SetCaption();
}

void TDialogNewSetUp::Ini()
{
    // The dock has to exist before CreateTree, because selecting a node there opens its page, and
    // ZpTreeViewChange creates no frame without a dock.
    if (!ZpFrameDock) {
        ZpFrameDock = NewFrame<TZpFrameDock>(this);
        ZpFrameDock->SetParent(ZpPanelDock);
        ZpFrameDock->SetAlign(alClient);
        // The pages have no access to the dialog's buttons; they ask for changes by commands that
        // arrive here through the dock.
        ZpFrameDock->OnFceCMD = [this](TCSCMD Fce, const QString &Params, TObject *ObjParam) {
            FceCMD(Fce, Params, ObjParam);
        };
    }
    // A page asked for by the caller wins over the one remembered from last time. Without an ini
    // store the name is empty.
    if (!SetPage.isEmpty())
        DlgSetUpLastItem = SetPage;
    else
        DlgSetUpLastItem = FMain.ZephroIni ? FMain.ZephroIni->Read(cLastItemKey, QString()) : QString();
    CreateTree();
}

// Adds one root and a page for each name in List. Preferred is carried from call to call, so that
// the page to select can be found across all modules.
void TDialogNewSetUp::AddSubtree(const QString &List, TNodeType RootType, TNodeType PageType,
                                 const QString &RootCaption, const QString &LibName, int Position, TZpFrame *Module,
                                 TZpTreeNode *&Preferred)
{
    // A module that offers no pages gets no root either.
    if (Trim(List).isEmpty())
        return;
    auto *Root = new TSetUpNode(RootType);
    // Position keeps the roots apart: the module at dock index 2 gets "MODULE2", the program with
    // its -1 "MODULE-1".
    Root->FPath = QStringLiteral("MODULE") + QString::number(Position);
    Root->FName = List;
    TZpTreeNodes *Items = ZpTreeView->Items();
    if (RootType == ltModule)
        for (TZpTreeNode *N : *Items)
            if (N->Text() == RootCaption) {
                // A further instance of a module already listed adds nothing.
                delete Root;
                return;
            }
    TZpTreeNode *RootNode = Items->AddObject(nullptr, RootCaption, reinterpret_cast<std::intptr_t>(Root));
    RootNode->SetImageIndex(cImgRootCollapsed);
    RootNode->SetSelectedIndex(cImgRootCollapsed);

    QString Rest = List;
    while (!Trim(Rest).isEmpty()) {
        QString Name;
        // Takes the first name off Rest and puts the remainder back into Rest, so the loop ends
        // when only blanks are left.
        GetFirstParam(Rest, Name, Rest);
        auto *Page = new TSetUpNode(PageType);
        Page->FPath = Name;
        Page->FName = Name;
        // Only module pages need it: CreateZpFrame asks this frame for the page, while program
        // pages are made by the main window.
        if (PageType == ltModSetUpFrame)
            Page->FModule = Module;
        TZpTreeNode *Node = Items->AddChildObject(RootNode, Name, reinterpret_cast<std::intptr_t>(Page));
        Node->SetImageIndex(cImgPage);
        Node->SetSelectedIndex(cImgPageSelected);
        // The first page of the wanted library is the fallback, and a page with the remembered
        // name replaces it. With pages A, B and C and "B" remembered, Preferred is A, then B, and
        // C leaves it alone.
        if (LibName == SetModul) {
            if (!Preferred)
                Preferred = Node;
            if (Node->Text() == DlgSetUpLastItem)
                Preferred = Node;
        }
    }
}

// Fills the tree with the program's pages first and then the modules in the order of the dock's
// controls, and selects the page to start with.
void TDialogNewSetUp::CreateTree()
{
    TZpTreeNode *Preferred = nullptr;
    QString List;
    FMain.ConfigTreeGet(List);
    AddSubtree(List, ltZephro, ltAppSetUpFrame, QStringLiteral("Zephro"), QStringLiteral("Zephro"), -1, nullptr,
               Preferred);
    // The program's pages never take the selection from the library name.
    Preferred = nullptr;

    // Without a dock the loop ends at once and the tree holds only the program's pages.
    TWinControl *Dock = FMain.PanelDock;
    for (int i = 0; Dock && i < Dock->ControlCount(); ++i) {
        auto *Frame = dynamic_cast<TZpFrame *>(Dock->Controls(i));
        if (!Frame)
            continue;
        TRecLMB *R = FMain.GetFrameRecByFrame(Frame);
        QString ModList;
        Frame->ConfigTreeGet(ModList);
        // SetModul is compared with the bare library name: "dir/abc.so" becomes "abc". A frame
        // without a record gets an empty name.
        const QString Lib = R ? QFileInfo(R->Lib).completeBaseName() : QString();
        AddSubtree(ModList, ltModule, ltModSetUpFrame, Frame->DefaultCaption(), Lib, i, Frame, Preferred);
    }

    // Expanded before the width is measured, so that the pages under the roots have their places
    // when FitTreeWidth asks for them.
    ZpTreeView->FullExpand();
    FitTreeWidth();
    // No module page was preferred, so the first node with the remembered text is taken; this is
    // how a program page is found again. If there is none, nothing is selected here.
    if (!Preferred)
        for (TZpTreeNode *N : *ZpTreeView->Items())
            if (N->Text() == DlgSetUpLastItem) {
                Preferred = N;
                break;
            }
    // The selection is what opens the page, by way of ZpTreeViewChange.
    if (Preferred)
        ZpTreeView->SetSelected(Preferred);
}

void TDialogNewSetUp::FitTreeWidth()
{
    // The tree is at least as wide as designed and, up to half of the dialog, as wide as its
    // longest page name needs (translations and larger fonts are longer than the design's).
    // The names are drawn in the core font of the tree's DPI; the control's own font may still be the
    // one of the design's DPI while the dialog is prepared.
    TFont Font;
    ZpTreeView->GetDPIInfo()->SetFontToCoreFont(&Font);
    const QFontMetrics Metrics(Font.ToQFont());
    int Needed = 0;
    for (TZpTreeNode *N : *ZpTreeView->Items())
    {
        // Where the text starts: the levels' indents, the expand button and the icon.
        const int Left = std::max(N->DisplayRect(true).Left,
                                  (N->Level() + 1) * GetDPIpix(ZpTreeView->Indent()) + GetDPIpix(16 + 6));
        // At 96 DPI and an indent of 19, a page on level 1 starts at 2 * 19 + 22 = 60 pixels or
        // later, so a name 200 pixels wide needs at least 260.
        Needed = std::max(Needed, Left + Metrics.horizontalAdvance(N->Text()));
    }
    Needed += GetDPIpix(8) + GetDPIpix(18); // the text's margin and the vertical scroll bar
    // The upper limit is itself never below 277, so a narrow dialog can't push the tree under its
    // design width. At 96 DPI with 775 pixels the limit is 387: a need of 286 is granted, one of
    // 500 is cut to 387. With 500 pixels the limit is 277, not 250.
    const int Width = std::min(std::max(GetDPIpix(277), Needed), std::max(GetDPIpix(277), ClientWidth() / 2));
    ZpTreeView->SetWidth(Width);
    ZpSplitter1->SetLeft(ZpTreeView->Left() + Width);
}

// Places the button one pixel left of its neighbour, whose position must be final by then: OK has
// to be placed before Use. The neighbour's place counts even while it is hidden.
void TDialogNewSetUp::ShowButton(TZpImBtn *Button, TZpImBtn *RightNeighbour)
{
    Button->SetVisible(true);
    Button->SetLeft(RightNeighbour->Left() - Button->Width() - 1);
}

// Switches the dock to the page of Node. A root has no page: the old one is hidden, and the
// buttons stay as they were.
void TDialogNewSetUp::ZpTreeViewChange(TObject *, TZpTreeNode *Node)
{
    if (TSetUpNode *Data = NodeData(Node)) {
        HideAll();
        DlgSetUpLastItem = Node->Text();
        if (Data->IsPage()) {
            // Undoes what the previous page did to the buttons through FceCMD. This comes before
            // the frame is created, so a new page can still disable or hide them while it is being
            // made.
            ShowButton(ZpImBtnOK, ZpImBtnCancel);
            ZpImBtnOK->SetEnabled(true);
            ShowButton(ZpImBtnUse, ZpImBtnOK);
            ZpImBtnUse->SetEnabled(true);
            if (Data->FZpFrame)
                Data->Show();
            else if (ZpFrameDock)
                Data->CreateZpFrame(FMain, ZpFrameDock);
        }
    }
    // Comes last because the heading names the page only once its frame exists.
    SetCaption();
}

void TDialogNewSetUp::ZpTreeViewCollapsed(TObject *, TZpTreeNode *Node)
{
    // Only roots have the two images; a page keeps its own. The selected image is changed along
    // with the normal one, so a selected root shows the right state too.
    if (Node && !Node->GetParent()) {
        Node->SetImageIndex(cImgRootCollapsed);
        Node->SetSelectedIndex(cImgRootCollapsed);
    }
}

void TDialogNewSetUp::ZpTreeViewExpanded(TObject *, TZpTreeNode *Node)
{
    if (Node && !Node->GetParent()) {
        Node->SetImageIndex(cImgRootExpanded);
        Node->SetSelectedIndex(cImgRootExpanded);
    }
}

// Fills the heading inside the dialog, not the window title. The second line stays empty for a
// root and for a page whose frame could not be made.
void TDialogNewSetUp::SetCaption()
{
    QString Text = QStringLiteral("<font size=\"+3\">") + TrA(QStringLiteral("Nastavení prostředí Zephra a modulů")) +
                   QStringLiteral("<br>");
    const TSetUpNode *Data = ZpTreeView ? NodeData(ZpTreeView->Selected()) : nullptr;
    if (Data && Data->FZpFrame)
        Text += QStringLiteral("<b>") + Data->FName + QStringLiteral("</b>");
    ZpLabelCaption->SetText(Text);
}

void TDialogNewSetUp::HideAll()
{
    for (TZpTreeNode *N : *ZpTreeView->Items())
        if (TSetUpNode *Data = NodeData(N))
            Data->Hide();
}

void TDialogNewSetUp::SaveAll()
{
    {
        // Lives only in this inner block, so it is gone before the main window's SettingsSave is
        // called.
        const TBusy Working;
        for (TZpTreeNode *N : *ZpTreeView->Items())
            if (TSetUpNode *Data = NodeData(N))
                Data->SettingsSave(FMain);
    }
    FMain.SettingsSave();
}

// Pages without a frame are skipped; they get their DBRefresh when CreateZpFrame makes them.
void TDialogNewSetUp::LoadAll()
{
    const TBusy Working;
    for (TZpTreeNode *N : *ZpTreeView->Items())
        if (TSetUpNode *Data = NodeData(N))
            Data->SettingsLoad();
}

bool TDialogNewSetUp::CloseAllFrame()
{
    // The nodes are collected first because both passes below go backwards, from the last page to
    // the first.
    std::vector<TSetUpNode *> Nodes;
    for (TZpTreeNode *N : *ZpTreeView->Items())
        if (TSetUpNode *Data = NodeData(N))
            Nodes.push_back(Data);
    // Every page is asked before any is freed: a refused close keeps all pages as they are.
    for (auto It = Nodes.rbegin(); It != Nodes.rend(); ++It)
        if (!(*It)->MayClose())
            return false;
    for (auto It = Nodes.rbegin(); It != Nodes.rend(); ++It)
        (*It)->FreeZpFrame();
    return true;
}

// Frees the nodes' data together with frames that are still open, and asks nobody. It may run
// twice, on closing and in the destructor: the second time the tree is empty and there is nothing
// to free.
void TDialogNewSetUp::DeleteTree()
{
    if (!ZpTreeView)
        return;
    HideAll();
    TZpTreeNodes *Items = ZpTreeView->Items();
    std::vector<TZpTreeNode *> Nodes;
    // A copy of the list, so that the data can be freed from the end, each page before its root.
    for (TZpTreeNode *N : *Items)
        Nodes.push_back(N);
    Items->BeginUpdate();
    for (auto It = Nodes.rbegin(); It != Nodes.rend(); ++It) {
        delete NodeData(*It);
        (*It)->SetData(0);
    }
    Items->EndUpdate();
    // All data pointers are 0 by now, so a change event raised while the nodes go away finds no
    // data and touches no freed page.
    Items->Clear();
}

// Params may hold several words, which are carried out in their order; unknown ones are ignored.
// Enabling and showing are separate, so "showOK" does not enable a disabled button. To show both,
// "showOK" should stand before "showUSE", because Use is placed beside OK.
void TDialogNewSetUp::FceCMD(TCSCMD, const QString &Params, TObject *)
{
    QString Rest = Params;
    while (!Trim(Rest).isEmpty()) {
        QString Word;
        GetFirstParam(Rest, Word, Rest);
        if (Word == QLatin1String("disableOK"))
            ZpImBtnOK->SetEnabled(false);
        else if (Word == QLatin1String("disableUSE"))
            ZpImBtnUse->SetEnabled(false);
        else if (Word == QLatin1String("hideOK"))
            ZpImBtnOK->SetVisible(false);
        else if (Word == QLatin1String("hideUSE"))
            ZpImBtnUse->SetVisible(false);
        else if (Word == QLatin1String("enableOK"))
            ZpImBtnOK->SetEnabled(true);
        else if (Word == QLatin1String("enableUSE"))
            ZpImBtnUse->SetEnabled(true);
        else if (Word == QLatin1String("showOK"))
            ShowButton(ZpImBtnOK, ZpImBtnCancel);
        else if (Word == QLatin1String("showUSE"))
            ShowButton(ZpImBtnUse, ZpImBtnOK);
    }
}

// Called for OK and for Cancel, so the page is remembered even when the settings are not saved.
// Without an ini store nothing is kept.
void TDialogNewSetUp::StoreLastItem()
{
    if (FMain.ZephroIni)
        FMain.ZephroIni->Write(cLastItemKey, DlgSetUpLastItem);
}

void TDialogNewSetUp::ZpImBtnOKPress(TObject *)
{
    StoreLastItem();
    SaveAll();
}

// The dialog stays open, so the last page is not stored yet; OK or Cancel does that later.
void TDialogNewSetUp::ZpImBtnUsePress(TObject *)
{
    SaveAll();
}

void TDialogNewSetUp::ZpImBtnCancelPress(TObject *)
{
    StoreLastItem();
}

void TDialogNewSetUp::ZpFormClose(TObject *, TCloseAction &Action)
{
    // One refusing page is enough to keep the dialog open, with all pages and the tree intact.
    // Only after every page has agreed are the nodes deleted.
    if (!CloseAllFrame()) {
        Action = caNone;
        return;
    }
    DeleteTree();
}
