#pragma once
// "Výběr tiskové sestavy": the user picks one of the active module's print reports (by faculty
// tab and category tree, with the report's comment), a printer and the logo's colour, and says
// what is to be done with it. The print processor creates the dialog, runs Execute once and frees
// it; Execute hands the choice back as print actions, the report's data in the print information
// and its template in a stream.
//
// The reports are the templates stored on the server (one row each of the report list). Report
// files on disk (the module's report project files) only name themselves to the faculty list
// here: opening them belongs to the report layer.
#include "program/printing/PrintActions.h"

#include "package/visual/ZpForm.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TFormMainZephro;
class TPrintInfo;
class TPrintParams;
class TRecLMB;
class TStream;
class TZpCaptionPanel;
class TZpComboBox;
class TZpCoolTabs;
class TZpEditTreeSearch;
class TZpImBtn;
class TZpLabel;
class TZpPanel;
class TZpPopupMenu;
class TZpRadioButton;
class TZpScrollBox;
class TZpSplitter;
class TZpTreeNode;
class TZpTreeView;
class TMenuItem;
struct TReportInfo;

// One tree node of a report: the report's name and its row in the report list.
struct TProjektRV
{
    QString FileName;
    int FRXIndex = -1;
};

// The first item of a blank-separated list (a quoted one may hold blanks, a doubled quote stands
// for one) and the rest.
void FirstParam(const QString &Source, QString &First, QString &Rest);
// The category node of a report list row's "a|b|c" text in the tree (parts compared without letter
// case), made where missing.
TZpTreeNode *GetNodeByText(TZpTreeView *Tree, const QString &Value);

class TDialogReportList : public TZpForm
{
    ZP_CLASSNAME(TDialogReportList)
public:
    // Like the other forms, AfterConstruction follows the creation and BeforeDestruction the end.
    // Main: the main window whose rights, logo colour, settings and report notes are used (none
    // in a bare test: no rights, the defaults, no notes).
    explicit TDialogReportList(TComponent *AOwner, TFormMainZephro *Main = nullptr);
    ~TDialogReportList() override;

    // Shows the dialog modally; see the file's comment. aRecLMB may be none.
    void Execute(TRecLMB *aRecLMB, const QString &aActiveFrameLibName, TPrintParams *aPrintParams,
                 TPrintActions &PrintActions, TPrintInfo *PrintInfo, TStream *StreamReportTemplate);

    // The form.
    TZpCaptionPanel *ZpCaptionPanelSelectPrinter = nullptr;
    TZpComboBox *ComboBoxPrinters = nullptr;
    TZpLabel *ZpLabelOrkoLogo = nullptr;
    TZpRadioButton *ZpRadioButtonLogoColor = nullptr;
    TZpRadioButton *ZpRadioButtonLogoBW = nullptr;
    TZpCoolTabs *ZpCoolTabs = nullptr;
    TZpCaptionPanel *ZpCaptionPanelTreeView = nullptr;
    TZpEditTreeSearch *ZpEditTreeSearch1 = nullptr;
    TZpTreeView *ZpTreeViewX = nullptr;
    TZpPanel *ZpPanelTiskar = nullptr;
    TZpImBtn *ZpImBtnDelete = nullptr;
    TZpImBtn *ZpImBtnNew = nullptr;
    TZpImBtn *ZpImBtnEdit = nullptr;
    TZpImBtn *ZpImBtnPrenest = nullptr;
    TZpSplitter *ZpSplitterContent = nullptr;
    TZpPanel *ZpPanelInfo = nullptr;
    TZpCaptionPanel *ZpCaptionPanelInfo = nullptr;
    TZpLabel *ZpLabelInfo = nullptr; // the comment (read-only HTML)
    TZpLabel *ZpLabel1 = nullptr;
    TZpImBtn *ZpImBtnPreview = nullptr;
    TZpImBtn *ZpImBtnCancel = nullptr;
    TZpPanel *ZpPanelPrint = nullptr;
    TZpLabel *ZpImageSpis = nullptr;
    TZpImBtn *ZpImBtnPoslatRozhodnuti = nullptr;
    TZpImBtn *ZpImBtnTisk = nullptr;
    TZpImBtn *ZpImBtnUlozit = nullptr;
    TZpPopupMenu *ZpPopupMenuExport = nullptr;
    TMenuItem *miSaveToDirWithNumbers = nullptr;

    // The state of the list.
    QString Modul;
    QString FRXGroup;
    QStringList RavFileNames;
    QString Faculty;
    QString LastFaculty;
    QString sFakulta;
    bool bVse = true;
    bool bPravoTiskar = false;
    bool bLogoPrintColor = false;
    bool bRefreshTree = false;
    QString SelectedFileName, SelectedReportName, ReportIntName;
    QString SelectedReportCategory, SelectedReportDescription;
    TZpTreeNode *SelectedNode = nullptr;
    bool UseRave = false;
    bool FModulChce_PovolitPouzeUlozeniDoSouboru = false;
    bool FModulChce_PovolitPouzeOdeslatRozhodnutiAStorno = false;
    bool FModulChce_PovolitPouzeOdeslatDoSpisovkyAStorno = false;
    bool FZakazatRAV = false;

    // The report list (one map of column to value per row), the faculty report list and the
    // faculties, as the server gave them.
    using TRow = QHash<QString, QString>;
    std::vector<TRow> FRX;
    std::vector<TRow> Sestavy;
    std::vector<TRow> Fakulty;
    // The row of the selected report in FRX; -1 for none.
    int CurrentRow = -1;

    void SetBefore();
    void SetAfter();
    void RefreshDMFRX();
    void RefreshDMFakulty();
    void GetFakultniSestavy();
    void NastavFakultu();
    void SetAllFRX();
    void DeleteEmptyNodes();
    bool TabPrefered(const QString &Text) const;
    bool GetVSeznamu(const QString &FileName, const QString &ReportName, bool bExtractFileName) const;
    QString GetPouziva() const;
    QString GetFakultniPopis();
    TZpTreeNode *GetNodeByText(const QString &Value);
    static void StateIcoReportInfo(const TReportInfo *ReportInfo, TZpTreeNode *Node);
    static QString TestReportInfo(const TReportInfo *ReportInfo);

    void ZpTreeViewXChange(TObject *Sender, TZpTreeNode *Node);
    void ZpCoolTabsAfterChangePage(TObject *Sender, int OldIndex, int NewIndex);
    void ZpImBtnDeleteClick(TObject *Sender);
    void ZpImBtnNewClick(TObject *Sender);
    void ZpImBtnPrenestPress(TObject *Sender);
    void ZpRadioButtonLogoColorChange(TObject *Sender);
    void miSaveToDirWithNumbersClick(TObject *Sender);
    void FormShow(TObject *Sender);

private:
    void BuildForm();
    void UpdateButtons(const TReportInfo *Info);
    const TReportInfo *ReportInfoOf(const QString &ReportName, const QString &FileName) const;
    static QString Field(const TRow &Row, const char *Name);
    static int IntField(const TRow &Row, const char *Name);

    TFormMainZephro *FMain = nullptr;
    std::vector<std::unique_ptr<TProjektRV>> ProjektList;
};
