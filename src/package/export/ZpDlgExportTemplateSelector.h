#pragma once
// The chooser of an RTF export template stored on the server: one tab per faculty (and "Vše"), the
// tab's templates in a tree grouped by category, the chosen template's description. It asks the
// host through the module frame's command channel (the list: cs_cmdGetExportList, answered by
// frame message 314; the template: cs_cmdGetExportTemplate, answered by 315); the export dialog
// passes the answers on to it.
#include "platform/Component.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TZpCoolTabs;
class TZpDirTreeView;
class TZpButton;
class TZpForm;
class TZpLabel;
class TZpTreeNode;

// One listed template; the tree node of the template carries it.
class TInfoObj : public TObject
{
    ZP_CLASSNAME(TInfoObj)
public:
    QString ID;
    QString Soubor; // the default file-name mask
    QString Popis;  // the description, rich text
};

class TDialogExportTemplateSelector : public TObject
{
    ZP_CLASSNAME(TDialogExportTemplateSelector)
public:
    static constexpr int cMsgExportList = 314;
    static constexpr int cMsgExportTemplate = 315;

    TDialogExportTemplateSelector() = default;
    ~TDialogExportTemplateSelector() override;

    void ClearTabs();
    void AddTab(const QString &Name, const QString &ID);
    // Parent is the export dialog, through which the component and its frame are found. True on
    // OK, and then the template's name, its text and its file-name mask.
    bool Execute(TZpForm *Parent, QString &SelectedName, QString &SelectedTemplate, QString &SelectedFileMask);
    void CallOnFceCmdMessageForZpForm(int ID, const QString &Text);

    const QStringList &TabName() const { return FTabName; }
    const QStringList &TabID() const { return FTabID; }
    // The dialog and its controls while Execute shows it.
    TZpForm *Form() const { return FForm.get(); }
    TZpCoolTabs *ZpCoolTabs() const { return FZpCoolTabs; }
    TZpDirTreeView *ZpDirTreeViewSeznam() const { return FZpDirTreeViewSeznam; }
    TZpLabel *ZpLabelComment() const { return FZpLabelComment; }
    TZpButton *ZpImBtnOk() const { return FZpImBtnOk; }
    const QString &SelectedName() const { return FSelectedName; }
    const QString &SelectedID() const { return FSelectedID; }

    void ZpCoolTabsAfterChangePage(TObject *Sender, int OldIndex, int NewIndex);
    void ZpDirTreeViewSeznamChange(TObject *Sender, TZpTreeNode *Node);
    void ZpImBtnOkClick(TObject *Sender);

private:
    void Build();
    void LoadList(const QString &Text);
    // The command is sent through the export component's frame; false without one.
    bool SendCommand(int Fce, const QString &Params);

    std::vector<std::unique_ptr<TInfoObj>> FInfoList;
    QStringList FTabName;
    QStringList FTabID;
    std::unique_ptr<TZpForm> FForm;
    TZpCoolTabs *FZpCoolTabs = nullptr;
    TZpDirTreeView *FZpDirTreeViewSeznam = nullptr;
    TZpLabel *FZpLabelComment = nullptr;
    TZpButton *FZpImBtnOk = nullptr;
    QString FSelectedName;
    QString FSelectedID;
    QString FSelectedFileMask;
    QString FSelectedTemplate;
    TZpForm *FParent = nullptr;
};
