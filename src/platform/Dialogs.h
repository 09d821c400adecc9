#pragma once
// The standard message box, message dialog, input query and colour chooser. Tests (and programs
// without a user) install a responder that answers in place of the user.
#include "platform/Component.h"
#include "platform/Sets.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose };
using TMsgDlgButtons = TSet<TMsgDlgBtn>;

void ShowMessage(const QString &Msg);
// The modal result of the button pressed (mrOk, mrYes, ...); mrCancel when the box was closed.
int MessageDlg(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx);
// True and the new Value when the user confirmed; Value unchanged otherwise.
bool InputQuery(const QString &ACaption, const QString &APrompt, QString &Value);
// One field per prompt, each shown with its value; true and the new values when the user
// confirmed, the values unchanged otherwise. Fewer values than prompts count as empty ones.
bool InputQuery(const QString &ACaption, const QStringList &APrompts, QStringList &AValues);

// The standard colour chooser (Qt's own dialog, not the desktop's, so that it looks and answers
// alike everywhere). Color is a BGR value; Execute opens the chooser on it (a system colour
// resolved) and, when the user confirms, takes the chosen colour and answers true; a cancel leaves
// Color as it was.
class TColorDialog : public TComponent
{
    ZP_CLASSNAME(TColorDialog)
public:
    explicit TColorDialog(TComponent *AOwner = nullptr) : TComponent(AOwner) {}
    std::int32_t Color() const { return FColor; }
    void SetColor(std::int32_t Value) { FColor = Value; }
    bool Execute();

private:
    std::int32_t FColor = 0;
};

// The standard file dialogs (Qt's own, not the desktop's, as the colour chooser). Filter is
// "Description|patterns|Description|patterns...", patterns separated by ";" ("*.*" stands for
// every file); DefaultExt ("csv", also given as ".csv" or "*.csv") is added to a chosen name that
// has none. Execute opens the dialog on FileName (its folder, else InitialDir) and, when the user
// confirms, takes the chosen file into FileName and answers true; a cancel leaves FileName as it
// was.
enum TOpenOption { ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofPathMustExist, ofFileMustExist, ofEnableSizing };
using TOpenOptions = TSet<TOpenOption>;

class TOpenDialog : public TComponent
{
    ZP_CLASSNAME(TOpenDialog)
public:
    explicit TOpenDialog(TComponent *AOwner = nullptr) : TComponent(AOwner) {}
    virtual bool Execute();

    QString DefaultExt;
    QString FileName;
    QString Filter;
    int FilterIndex = 1; // 1-based, as chosen last
    QString InitialDir;
    QString Title;
    TOpenOptions Options{ofHideReadOnly, ofEnableSizing};

protected:
    bool Run(bool Save);
};

class TSaveDialog : public TOpenDialog
{
    ZP_CLASSNAME(TSaveDialog)
public:
    explicit TSaveDialog(TComponent *AOwner = nullptr) : TOpenDialog(AOwner) {}
    bool Execute() override { return Run(true); }
};

// The Qt name filters of a Filter text ("CSV (*.csv)|*.csv" gives "CSV (*.csv)").
QStringList FileDialogNameFilters(const QString &Filter);
// The file dialog's sizes the user set in this session (kept per DPI) are forgotten: the next
// dialog comes up in the size made for its DPI.
void ForgetFileDialogLayouts();

// Answers the dialogs instead of showing them: Kind is "message", "dialog", "input" or "inputs";
// the responder returns the modal result and may change Value (input query). For "inputs" (the
// query with several fields) Text holds the caption and then the prompts, and Value the values,
// one a line. Empty ends it. The colour chooser asks with Kind "color", Text and Value the current
// colour as "$" and six hexadecimal digits of its BGR value; an answer mrOk with Value a colour
// (decimal, or hexadecimal after "$") confirms it, anything else cancels. The file dialogs ask with
// Kind "open" or "save", Text the Filter and Value the FileName; an answer mrOk with Value the
// chosen file confirms it (DefaultExt is added as the dialog would), anything else cancels.
using TDialogResponder = std::function<int(const QString &Kind, const QString &Text, QString &Value)>;
void SetDialogResponder(TDialogResponder Responder);
// Dialogs of the upper layers that build their own window ask the responder, when one is set,
// in place of showing it.
bool DialogResponderSet();
int AskDialogResponder(const QString &Kind, const QString &Text, QString &Value);
