#pragma once
// The settings dialog of the program and of the open modules: a tree of settings pages (the
// program's own under "Zephro", then one subtree per module library that offers pages) and, on
// the right, the frame of the selected page inside a dock frame. A page frame lives from its first
// selection until the dialog closes, so moving between pages keeps the edits; "OK" and "Použít"
// save every opened page, "Zrušit" saves none and asks about pages holding unsaved changes.
#include "package/visual/ZpForm.h"
#include "package/visual/ZpFrame.h"

#include <QString>

class TFormMainZephro;
class TZpImage;
class TZpImBtn;
class TZpLabel;
class TZpPanel;
class TZpSplitter;
class TZpTreeNode;
class TZpTreeView;

enum TNodeType { ltDir, ltModule, ltZephro, ltAppSetUpFrame, ltModSetUpFrame };

// The frame that hosts every page frame of the dialog: the pages' outermost frame, so that a page
// reaches the dialog by sending a host command to it.
class TZpFrameDock : public TZpFrame
{
    ZP_CLASSNAME(TZpFrameDock)
public:
    explicit TZpFrameDock(TComponent *AOwner);
};

// The data of one tree node: a root (the program's or a module's) or a page.
class TSetUpNode
{
public:
    explicit TSetUpNode(TNodeType AType);
    ~TSetUpNode();
    TSetUpNode(const TSetUpNode &) = delete;
    TSetUpNode &operator=(const TSetUpNode &) = delete;

    TNodeType FType;
    TZpFrame *FModule = nullptr;  // a module page: the module frame that provides it
    TZpFrame *FZpFrame = nullptr; // the page's frame once made; owned here
    QString FPath;                // a page: its name for the provider; a root: "MODULE" + position
    QString FName;                // a page: its caption; a root: the provider's page list

    bool IsPage() const { return FType == ltAppSetUpFrame || FType == ltModSetUpFrame; }
    // Makes the page's frame through its provider and places it in Dock (nothing came: the page
    // stays empty and is asked for again next time).
    void CreateZpFrame(TFormMainZephro &Main, TZpFrameDock *Dock);
    // Whether the frame may close: it agrees, or it holds unsaved changes and the user agrees to
    // lose them.
    bool MayClose();
    void FreeZpFrame();
    // Frees the frame when it may close; false when it stays.
    bool CloseZpFrame();
    void Show();
    void Hide();
    // The page writes its values; a module's page then stores the module's settings on the server
    // and every other open instance of the same library reloads them.
    void SettingsSave(TFormMainZephro &Main);
    void SettingsLoad();
};

class TDialogNewSetUp : public TZpForm
{
    ZP_CLASSNAME(TDialogNewSetUp)
public:
    TDialogNewSetUp(TComponent *AOwner, TFormMainZephro &Main);
    ~TDialogNewSetUp() override;

    QString DlgSetUpLastItem;
    QString SetPage;
    QString SetModul;
    TZpFrameDock *ZpFrameDock = nullptr;

    TZpPanel *ZpPanel3 = nullptr;
    TZpImage *ZpImageIkona = nullptr;
    TZpLabel *ZpLabelCaption = nullptr;
    TZpImage *ZpImage2 = nullptr;
    TZpPanel *ZpPanel1 = nullptr;
    TZpTreeView *ZpTreeView = nullptr;
    TZpSplitter *ZpSplitter1 = nullptr;
    TZpPanel *ZpPanelDock = nullptr;
    TZpPanel *ZpPanel2 = nullptr;
    TZpImBtn *ZpImBtnUse = nullptr;
    TZpImBtn *ZpImBtnOK = nullptr;
    TZpImBtn *ZpImBtnCancel = nullptr;

    void Ini();
    void CreateTree();
    void SaveAll();
    void LoadAll();
    bool CloseAllFrame();
    void HideAll();
    void DeleteTree();
    void SetCaption();
    void FceCMD(TCSCMD Fce, const QString &Params, TObject *ObjParam);
    void SetFocusFirst() {}

    // The data of a tree node (none for a node without one).
    static TSetUpNode *NodeData(const TZpTreeNode *Node);

    void ZpFormCreate(TObject *Sender);
    void ZpFormClose(TObject *Sender, TCloseAction &Action);
    void ZpTreeViewChange(TObject *Sender, TZpTreeNode *Node);
    void ZpTreeViewCollapsed(TObject *Sender, TZpTreeNode *Node);
    void ZpTreeViewExpanded(TObject *Sender, TZpTreeNode *Node);
    void ZpImBtnOKPress(TObject *Sender);
    void ZpImBtnUsePress(TObject *Sender);
    void ZpImBtnCancelPress(TObject *Sender);

private:
    void Build();
    // One provider's subtree; the preferred node of the selection may change.
    void AddSubtree(const QString &List, TNodeType RootType, TNodeType PageType, const QString &RootCaption,
                    const QString &LibName, int Position, TZpFrame *Module, TZpTreeNode *&Preferred);
    void FitTreeWidth();
    void ShowButton(TZpImBtn *Button, TZpImBtn *RightNeighbour);
    void StoreLastItem();

    TFormMainZephro &FMain;
};
