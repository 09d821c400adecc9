#pragma once
// The database instance that the client works against: the presets the command line gives and
// the selection in use. The instance's server lists, ports and names and the pool of trial
// connections join this class with the server search of start-up and session.
#include "platform/Component.h"

#include <QString>

// Unknown, custom (a server given by hand), production, test, long-term test, development.
enum TSelectedDatabaseTypePort {
    sdUnknown,
    sdCustom,
    sdCDBX,
    sdZUQDTestovaci,
    sdZUQTDlouhodobaTestovaci,
    sdZUQVVyvojova
};

// How production servers are reached.
enum TSelectedPortVariant { spvAuto, spvHTTP, spvHigh };

class TSelectedDatabase : public TObject
{
    ZP_CLASSNAME(TSelectedDatabase)
public:
    // From the command line.
    TSelectedDatabaseTypePort PreselectedDatabaseType = sdCDBX;
    // True: the instance's server list; False: "/s:" gave one server.
    bool IgnorePreSelectedDatabaseServerAddress = true;
    QString PreselectedDatabaseServerAddress;
    TSelectedPortVariant PreselectedPortVariant = spvAuto;
    // The instance in use.
    TSelectedDatabaseTypePort SelectedDatabaseType = sdCDBX;
    bool IgnoreSelectedDatabaseServerAddress = true;
    QString SelectedDatabaseServerAddress;
    TSelectedPortVariant SelectedPortVariant = spvAuto;
};

// The one selection of the process.
extern TSelectedDatabase gSelectedDatabase;
