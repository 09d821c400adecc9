#pragma once
// The main wire of the connection data module logged in to the test server as its user, the way
// the main window's tests start a session.
#include "fixtures/EventPump.h"
#include "fixtures/ZephroServerFixture.h"

#include "package/messaging/RudeIONativeClientWire.h"
#include "platform/CodePage.h"
#include "program/startup/DmZephro.h"
#include "program/startup/uTamso.h"

// True once the wire is logged in (on Port: the server's, or a relay's in front of it).
inline bool LogInMainWire(TdmZephro &Dm, const TZephroServerFixture &Server, int Port)
{
    Dm.RecreateClientWire();
    ClientIsLogged = false;
    TRudeIONativeClientWire *Wire = Dm.ClientWire();
    Wire->SetUserName(ToAnsi(Server.Options().Login));
    Wire->SetPassword(ToAnsi(Server.Options().Password));
    Wire->SetAddress(Server.Address());
    Wire->SetPort(Port);
    Wire->SetActive(true);
    if (!PumpUntil([] { return ClientIsLogged; }))
        return false;
    TamsoDBConnect = true;
    return true;
}
