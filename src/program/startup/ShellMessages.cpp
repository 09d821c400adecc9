#include "program/startup/ShellMessages.h"

#include <cstdio>

namespace {

IShellMessages *Installed = nullptr;

} // namespace

void SetShellMessages(IShellMessages *Messages)
{
    Installed = Messages;
}

QString TxtNenalezenSouborSParametry()
{
    return QStringLiteral("Soubor s parametry nebyl nalezen!");
}

int Msg_NenalezenSouborSParametry()
{
    if (Installed)
        return Installed->Msg_NenalezenSouborSParametry();
    std::fprintf(stderr, "%s\n", TxtNenalezenSouborSParametry().toUtf8().constData());
    return 1;
}
