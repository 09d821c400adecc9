#pragma once
// Starting another program (the updater) detached from this one: the program file and its
// arguments as a list, never through a shell. Tests install a double that records the start.
#include <QString>
#include <QStringList>

class IZephroStarter
{
public:
    virtual ~IZephroStarter() = default;
    // True when the program was started.
    virtual bool StartDetached(const QString &Program, const QStringList &Arguments, const QString &WorkingDirectory) = 0;
};

// The installed starter, else the one that starts processes.
IZephroStarter &ZephroStarter();
// Installs a starter (none: the default); gives the previous one.
IZephroStarter *SetZephroStarter(IZephroStarter *Starter);
