#pragma once
// The standard message box, message dialog and input query. Tests (and programs without a user)
// install a responder that answers in place of the user.
#include "platform/Sets.h"

#include <QString>
#include <QStringList>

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

// Answers the dialogs instead of showing them: Kind is "message", "dialog", "input" or "inputs";
// the responder returns the modal result and may change Value (input query). For "inputs" (the
// query with several fields) Text holds the caption and then the prompts, and Value the values,
// one a line. Empty ends it.
using TDialogResponder = std::function<int(const QString &Kind, const QString &Text, QString &Value)>;
void SetDialogResponder(TDialogResponder Responder);
// Dialogs of the upper layers that build their own window ask the responder, when one is set,
// in place of showing it.
bool DialogResponderSet();
int AskDialogResponder(const QString &Kind, const QString &Text, QString &Value);
