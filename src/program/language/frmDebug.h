#pragma once
// The debug window: the diagnostic report, the debug log, the core icon lists at three sizes, a
// Unicode test text and the server's statistics, on seven tabs; buttons below refresh the report,
// clear the server cache and the query-server log and send the report to the server.
#include "package/visual/ZpForm.h"

#include <QImage>
#include <QString>

class TFormMainZephro;
class TSaveDialog;
class TZpButton;
class TZpCheckBox;
class TZpCoolPages;
class TZpCoolTabControl;
class TZpHtmlEditor;
class TZpImageList;
class TZpImgsListListBox;
class TZpLabel;
class TZpMemo;
class TZpPanel;
class TZpPopupMenu;
class TZpScrollBox;

// The state of "Přijímat Log z Tamsa", kept for the run.
extern bool FormDebugTamsoLog;

class TFormDebug : public TZpForm
{
    ZP_CLASSNAME(TFormDebug)
public:
    // Main: the window whose logs, settings and commands the buttons use (none: they do nothing).
    TFormDebug(TComponent *AOwner, TFormMainZephro *Main);
    ~TFormDebug() override;

    // The report into the first page.
    void ReList();
    // The picture of the 16-pixel core icons that the icon pages copy and save (kept in bmp).
    void BMPImageList();
    QImage bmp;

    // The tab indexes of the pages.
    enum { TabDebug, TabDebugLog, TabIkonky16, TabIkonky24, TabIkonky64, TabUnicodeTest, TabStat };
    void SelectTab(int Index);
    int SelectedTab() const;
    // The markup the report page was given (the file and the server get this).
    const QString &ReportHtml() const { return FReportHtml; }

    TZpPanel *ZpPanel1 = nullptr;
    TZpCheckBox *apCheckBoxTamsoLog = nullptr;
    TZpCoolTabControl *CoolTabControl = nullptr;
    TZpCoolPages *Pages1 = nullptr;
    TZpHtmlEditor *ZpHtmlEditorDebug = nullptr;
    TZpScrollBox *ScrollBoxDebugLog = nullptr, *ScrollBoxUnicode = nullptr;
    TZpLabel *ZpLabelDebugLog = nullptr, *ZpLabelUnicode = nullptr;
    TZpImgsListListBox *ZpImgListListBoxImageList16 = nullptr, *ZpImgListListBoxImageList24 = nullptr,
                       *ZpImgListListBoxImageList64 = nullptr;
    TZpMemo *ZpMemoStat = nullptr;
    TZpPanel *ZpPanelButtons = nullptr;
    TZpButton *ZpButtonZavri = nullptr, *ZpButtonCache = nullptr, *ZpButtonTamsoLog = nullptr,
              *ZpButtonObnoveni = nullptr, *ZpButtonPoslat = nullptr;
    TZpPopupMenu *PopupMenuDebugInfo = nullptr, *PopupMenuZephroImageList = nullptr;
    TSaveDialog *SaveDialogDebug = nullptr, *SavePictureDialogImageList = nullptr;

    // The menu items' work (also for tests).
    void SaveInfoToFile();
    void CopyInfoToClipboard();
    void SaveImageListToFile();
    void CopyImageListToClipboard();
    void apCheckBoxTamsoLogClick();

protected:
    void Resize() override;

private:
    void Build();
    void BuildPages();
    void PageChanged(int NewIndex);
    void ListColumns();
    void FitLabels();
    TFormMainZephro *FMain;
    QString FReportHtml;
};

// The Unicode test text of the fifth page.
QString DebugUnicodeTestText();
