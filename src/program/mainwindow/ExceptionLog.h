#pragma once
// Every exception the program throws is seen as it is thrown: the C++ runtime's throw entry is
// interposed (the next definition, the sanitizers' included, still runs), its class, message and
// the stack are taken at that moment, with source lines from the debug information when present.
// The main window turns them into error-log entries.
#include <QString>

#include <cstdint>
#include <vector>

class TFormMainZephro;

// One thrown exception. Stack: the return addresses from the throw outwards (the hook itself
// left out).
struct TThrownException
{
    QString ClassName;
    QString Message;    // what() or Exception::Message; empty for other types
    bool IsException = false; // derived from the platform's Exception (or std::exception)
    bool MainThread = false;
    std::uint64_t ThreadId = 0;
    std::vector<void *> Stack;
};

// The main window's logger receives every exception thrown from now on until it is stopped.
// Only one window logs at a time.
void StartExceptionLog(TFormMainZephro *Window);
void StopExceptionLog(TFormMainZephro *Window);

// The stack as lines "--(T: ..., CE: $address) >> M: "module", P: "procedure", U: "source",
// L: line" (CR LF after each), at most MaxFrames.
QString ExceptionStackText(const std::vector<void *> &Stack, int MaxFrames = 50);

// The error-log entry of an exception (without the module prefix).
QString ExceptionEntry(const TThrownException &E);
