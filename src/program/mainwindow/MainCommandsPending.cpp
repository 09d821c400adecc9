#include "program/mainwindow/FormMainZephro.h"

// Handlers that the module, link, application, print and data commands fill in. Each does
// nothing until its command is built.

#define ZP_DEFINE_PENDING(Name) \
    void TFormMainZephro::Name(const QString &, TRecLMB *) {}
ZP_MAIN_PENDING_COMMANDS(ZP_DEFINE_PENDING)
#undef ZP_DEFINE_PENDING
