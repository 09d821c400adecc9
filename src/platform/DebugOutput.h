#pragma once
// The debugger output line of the Windows API: a diagnostic text for whoever watches the program,
// never shown to the user. Debug builds write it to stderr; a hook, when set, takes it instead.
#include <QString>

#include <functional>

void OutputDebugString(const QString &Text);
// Every later line goes to Hook instead (nullptr: back to the default). The hook runs on the
// thread that writes the line.
void SetOutputDebugStringHook(std::function<void(const QString &)> Hook);
