#include "program/mainwindow/FormMainZephro.h"

// Handlers that the module, link, application, print and data commands fill in. Each does
// nothing until its command is built.

#define ZP_DEFINE_PENDING(Name) \
    void TFormMainZephro::Name(const QString &, TRecLMB *) {}
ZP_MAIN_PENDING_COMMANDS(ZP_DEFINE_PENDING)
#undef ZP_DEFINE_PENDING

bool TFormMainZephro::cmdModClose(const QString &, TRecLMB *) { return false; }
bool TFormMainZephro::cmdModGoto(const QString &, TRecLMB *) { return false; }
bool TFormMainZephro::cmdModLoad(const QString &, TRecLMB *) { return false; }
bool TFormMainZephro::cmdModSendMessage(const QString &, TRecLMB *) { return false; }
void TFormMainZephro::cmdAppPrintFile(TRecLMB *, const QString &, TObject *) {}
void TFormMainZephro::cmdDocSaveData(TMemoryStream *, TRecLMB *) {}
void TFormMainZephro::cmdSignPDF(const QString &, TMemoryStream *, TRecLMB *) {}
