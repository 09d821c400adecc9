#pragma once
// The shell's message boxes: MsgBox over the package's message dialog and its variants, which
// differ in the default caption and in what they add. Texts that look like markup are shown as
// markup. Every routine blocks until the user answers and gives the dialog's modal result.
#include "platform/Dialogs.h"

#include <QString>

// The button numbers of TMsgDlgBtn (mbYes 0 .. mbYesToAll 9) and their results: Yes 6, No 7,
// OK 1, Cancel 2, Abort 3, Retry 4, Ignore 5, All 12, No to all 13, Yes to all 14.

// The caption is used as it is; AutoClose is kept for the dialog; with OpenLinks a click on a
// link in the text opens it through the package core (web and mail links only).
int MsgBox(const QString &Text, const QString &Caption, TMsgDlgButtons Buttons, TMsgDlgType Style,
           TMsgDlgBtn Default, TMsgDlgBtn Escape, bool AutoClose, bool OpenLinks);

// An empty caption becomes the translated "Informace", "Varování!", "Chyba!", "Chyba!" and
// "Otázka"; a given one is shown untranslated. Auto-close and links are off.
int MsgInformation(const QString &Text, const QString &Caption = QString(), TMsgDlgButtons Buttons = {mbOK},
                   TMsgDlgType Style = mtInformation, TMsgDlgBtn Default = mbOK, TMsgDlgBtn Escape = mbCancel);
int MsgWarning(const QString &Text, const QString &Caption = QString(), TMsgDlgButtons Buttons = {mbOK},
               TMsgDlgType Style = mtWarning, TMsgDlgBtn Default = mbOK, TMsgDlgBtn Escape = mbCancel);
int MsgError(const QString &Text, const QString &Caption = QString(), TMsgDlgButtons Buttons = {mbOK},
             TMsgDlgType Style = mtError, TMsgDlgBtn Default = mbOK, TMsgDlgBtn Escape = mbCancel);
// The same dialog as MsgError.
int MsgErrorAutoClose(const QString &Text, const QString &Caption = QString(), TMsgDlgButtons Buttons = {mbOK},
                      TMsgDlgType Style = mtError, TMsgDlgBtn Default = mbOK, TMsgDlgBtn Escape = mbCancel);
int MsgConfirmation(const QString &Text, const QString &Caption = QString(), TMsgDlgButtons Buttons = {mbYes, mbNo},
                    TMsgDlgType Style = mtConfirmation, TMsgDlgBtn Default = mbYes, TMsgDlgBtn Escape = mbNo);
// Always captioned with the translated "Otázka" (Caption is not used); the Yes-to-all button
// reads the translated "Ano, příště se neptat", so that 14 means yes, and do not ask again.
int MsgConfirmationYesEver(const QString &Text, const QString &Caption = QString(),
                           TMsgDlgButtons Buttons = {mbYes, mbNo, mbYesToAll}, TMsgDlgType Style = mtConfirmation,
                           TMsgDlgBtn Default = mbYes, TMsgDlgBtn Escape = mbNo);
// The translated "Došlo k chybě připojení k aplikačnímu serveru!", then "<br>(" Text ")", in a
// box captioned with the translated "Chyba!" and auto-close on; true unless the answer was OK.
bool MsgDisconnect(const QString &Text, TMsgDlgButtons Buttons = {mbOK}, TMsgDlgType Style = mtError,
                   TMsgDlgBtn Default = mbOK, TMsgDlgBtn Escape = mbCancel);

// True when the text holds "<" and ">" and its first "<" stands before its first ">".
bool HTMLText(const QString &Text);
