#pragma once
// The program's command line as it was started: the arguments are read once from
// /proc/self/cmdline (UTF-8) and kept, so later readers see the same values. Secret values can
// be hidden from other processes: HideCommandLineValues overwrites them in the process's own
// argument memory, which is what /proc/<pid>/cmdline and ps show.
#include <QString>
#include <QStringList>

// The number of arguments after the program file.
int ParamCount();
// Argument Index: 0 is the program file's full path, 1 .. ParamCount the arguments; empty beyond.
QString ParamStr(int Index);
// Arguments 1 .. ParamCount.
QStringList ParamList();

// Tests: ParamCount, ParamStr (from 1 on) and ParamList give Args in place of the process's own
// arguments until it is called again with nullptr.
void SetParamListOverride(const QStringList *Args);

// For every argument that begins with one of the prefixes, zeroes the bytes after the prefix in
// the process's argument memory, so that other processes see the prefix alone. ParamStr and
// ParamList keep the values. Gives the number of arguments hidden; 0 when the argument memory
// cannot be found (nothing is then written).
int HideCommandLineValues(const QStringList &Prefixes);
// For every argument that begins with one of the prefixes, overwrites the value after the prefix
// in the kept copy that ParamStr and ParamList give and drops it, once its user no longer needs
// it. Gives the number of arguments changed.
int ForgetCommandLineValues(const QStringList &Prefixes);
