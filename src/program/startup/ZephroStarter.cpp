#include "program/startup/ZephroStarter.h"

#include <QProcess>

namespace {

class TProcessStarter : public IZephroStarter
{
public:
    bool StartDetached(const QString &Program, const QStringList &Arguments, const QString &WorkingDirectory) override
    {
        return QProcess::startDetached(Program, Arguments, WorkingDirectory);
    }
};

TProcessStarter gProcessStarter;
IZephroStarter *gStarter = nullptr;

} // namespace

IZephroStarter &ZephroStarter()
{
    return gStarter ? *gStarter : gProcessStarter;
}

IZephroStarter *SetZephroStarter(IZephroStarter *Starter)
{
    IZephroStarter *Previous = gStarter;
    gStarter = Starter;
    return Previous;
}
