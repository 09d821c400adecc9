#pragma once
// The texts of Qt's own dialogs (file and colour choosers, message boxes, input queries) in the
// program's language, as the system's dialogs speak the user's language. Qt ships them as its
// "qtbase" translations; English is Qt's own text and needs none.
#include <QString>

// Code is a language code ("cs", "en"); the default locale follows it (an empty code gives the
// session's locale back). It takes effect at once when the Qt application object
// exists, otherwise when it is made. A language Qt has no translation for leaves Qt's own texts.
// User-interface thread only.
void SetQtDialogLanguage(const QString &Code);
