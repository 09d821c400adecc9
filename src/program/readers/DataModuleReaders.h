#pragma once
// The reader data module as the main window sees it: the serial port of the card reader, the
// PC/SC card reader and the serial port of the bar-code reader, and whether each kind is used.
// This is the seam of the card-reader subsystem: until its data module comes, DMRead stays
// nullptr (no readers) and the tests put a double of their own here.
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

// The PC/SC card reader.
class TCardReader
{
public:
    virtual ~TCardReader() = default;
    // True when the named reader (empty: this one's own) is present and online.
    virtual bool GetCardReaderOnline(const QString &ReaderName = QString()) = 0;
    // The reader's name.
    QString FCardReader;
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
