#pragma once
// The reader data module as the main window sees it: the serial port of the card reader, the
// PC/SC card reader and the serial port of the bar-code reader, and whether each kind is used.
// This is the seam of the card-reader subsystem: until its data module comes, DMRead stays
// nullptr (no readers) and the tests put a double of their own here.
#include "program/readers/uCardReader.h"

#include <QString>

#include <cstdint>

// Which reader a status refresh comes from.
enum TReadDevice : std::uint8_t { rdNone, rdBarCodeReader, rdCardReader };

// A serial port of a reader.
class TReaderPort
{
public:
    virtual ~TReaderPort() = default;
    virtual bool Active() const = 0;
    virtual QString DeviceName() const = 0;
};

class TDataModuleReaders
{
public:
    virtual ~TDataModuleReaders() = default;
    TReaderPort *VaCommCard = nullptr;
    TCardReader *UsbSmartCard = nullptr;
    TReaderPort *VaCommBarCode = nullptr;
};

// The reader data module while it exists (not owned here).
extern TDataModuleReaders *DMRead;
// The card reader and the bar-code reader are configured for use.
extern bool UseCardReader;
extern bool UseBarCodeReader;
