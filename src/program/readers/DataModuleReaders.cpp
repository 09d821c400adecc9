#include "program/readers/DataModuleReaders.h"

TDataModuleReaders *DMRead = nullptr;
bool UseCardReader = false;
bool UseBarCodeReader = false;
