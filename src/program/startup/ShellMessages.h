#pragma once
// The fixed shell messages that start-up shows before the shell's message boxes exist. The
// fixed shell messages and message boxes (a later issue of subsystem 9) implement this
// interface and install it; until then each message goes to the standard error output.
#include <QString>

class IShellMessages
{
public:
    virtual ~IShellMessages() = default;
    // "Soubor s parametry nebyl nalezen!" as an error box; gives the box's modal result.
    virtual int Msg_NenalezenSouborSParametry() = 0;
};

// Installs the messages (nullptr: back to the standard error output). The caller keeps
// ownership.
void SetShellMessages(IShellMessages *Messages);

// The text of the message that the "/b:" switch file was not found.
QString TxtNenalezenSouborSParametry();

// Shows the message through the installed messages; 1 (OK) without them.
int Msg_NenalezenSouborSParametry();
