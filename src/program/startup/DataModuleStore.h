#pragma once
// The program's stored images that modules may ask for: the institution's logo and the picture of
// the rector's office, each a PNG in a data storage that is handed to a frame as a data object.
#include "package/dataset/ZpDataStorage.h"
#include "platform/Component.h"

class TDataModuleStore : public TComponent
{
    ZP_CLASSNAME(TDataModuleStore)
public:
    explicit TDataModuleStore(TComponent *AOwner = nullptr);

    TDataStorage *DataStorageOrkoLOGO = nullptr;
    TDataStorage *DataStorageRektorat = nullptr;
};

// The program's one store, made on first use and kept for the rest of the run.
TDataModuleStore *DataModuleStore();
