#pragma once
// The debug log's settings: which log-event types the user follows (one check box per type of
// the event-type dataset, with its icon), the time format of the log lines and how many lines
// the panel shows. The main window opens it from its debug panel and stores the result.
#include "package/visual/ZpForm.h"

#include <QString>

class TZpDataSet;
class TZpEdit;
class TZpImBtn;
class TZpPanel;
class TZpRadioButton;
class TZpScrollBox;
class TZpTabPanel;

class TDialogLogDebug : public TZpForm
{
    ZP_CLASSNAME(TDialogLogDebug)
public:
    explicit TDialogLogDebug(TComponent *AOwner);
    ~TDialogLogDebug() override;

    TZpPanel *ZpPanelBottom = nullptr;
    TZpImBtn *ZpImBtnSelect = nullptr;
    TZpImBtn *ZpImBtnClose = nullptr;
    TZpScrollBox *ZpScrollBox = nullptr;
    TZpTabPanel *ZpTabPanelFormat = nullptr;
    TZpRadioButton *ZpRadioButtonTime = nullptr;
    TZpRadioButton *ZpRadioButtonDayTime = nullptr;
    TZpRadioButton *ZpRadioButtonDateTime = nullptr;
    TZpTabPanel *ZpTabPanel1 = nullptr;
    TZpEdit *ZpEditPocetZnakuDebug = nullptr;
    TZpTabPanel *ZpTabPanelType = nullptr;

    // The event-type dataset the dialog works on (the columns "ikona", "text", "typ" and
    // "odebirat"); not owned.
    TZpDataSet *Types = nullptr;

    // One check box per row of Types, in the rows' order, checked for the followed ones.
    void Start();
    // Writes the boxes back into Types: "odebirat" becomes "1" or "0" in every row.
    void Save();

    // The checked time format; SetTimeFormat checks the button of that format (another one
    // leaves the choice as it is).
    QString TimeFormat();
    void SetTimeFormat(const QString &Format);

private:
    // The types panel's height for its boxes (the panel sizes itself to its content).
    void FitTypesPanel();
};
