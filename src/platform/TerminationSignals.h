#pragma once
// SIGTERM and SIGINT as a request on the user-interface thread: the handler only writes to a
// pipe, and the event loop calls the request there, so the program closes as the user would close
// it. A second signal while the first is being handled is one more call.
#include <functional>

// Installs the request (empty: the signals' default action again). The user-interface thread's
// event loop must run for the request to be called.
void SetTerminationRequest(std::function<void(int Signal)> Request);
