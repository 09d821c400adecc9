#pragma once
// The fixed shell messages that start-up shows. The shell's message boxes and fixed messages
// (start-up and session) implement this interface and install it; until they do, each message
// goes to the standard error output.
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
