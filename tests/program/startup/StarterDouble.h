#pragma once
// A starter that records what the program would start (the program file and its arguments) in
// place of starting it, installed for the life of the object.
#include "program/startup/ZephroStarter.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class TStarterDouble : public IZephroStarter
{
public:
    TStarterDouble() : FPrevious(SetZephroStarter(this)) {}
    ~TStarterDouble() override { SetZephroStarter(FPrevious); }
    TStarterDouble(const TStarterDouble &) = delete;
    TStarterDouble &operator=(const TStarterDouble &) = delete;
    bool StartDetached(const QString &Program, const QStringList &Arguments, const QString &) override
    {
        Starts.push_back({Program, Arguments});
        return true;
    }
    std::vector<std::pair<QString, QStringList>> Starts;

private:
    IZephroStarter *FPrevious;
};
