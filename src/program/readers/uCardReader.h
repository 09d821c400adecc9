#pragma once
// Chip ids (UIDs) of contactless cards on any PC/SC reader of this computer, with the reader
// list, the online test and the id formats that the reader module and its settings page use.
// The smart-card library is loaded at run time: without it every operation answers that the
// card functions are missing. No operation raises; a failure leaves its text in LastError.
#include "platform/DynLib.h"
#include "platform/WinSCard.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// Why a card that was on the reader gave no id: it left the field during the read.
inline const QString cTxtHoldCardLonger = QStringLiteral("přidržte kartu u čtečky déle");

enum TChipIdFormat : std::uint8_t { cfUdefined = 0, cfBinary = 1, cfHexa = 2, cfDecimal = 3, cfOldLibrary = 4 };

class TCardReader
{
public:
    // ALibraryPath: an existing library file; empty or missing: the system's smart-card library.
    explicit TCardReader(const QString &ALibraryPath = QString());
    virtual ~TCardReader();
    TCardReader(const TCardReader &) = delete;
    TCardReader &operator=(const TCardReader &) = delete;

    TChipIdFormat ChipIdFormat() const { return FChipIdFormat; }
    void SetChipIdFormat(TChipIdFormat Value) { FChipIdFormat = Value; }
    const QString &CardReader() const { return FCardReader; }
    void SetCardReader(const QString &Value) { FCardReader = Value; }
    const QString &LastError() const { return FLastError; }
    bool LogErrorToFile() const { return FLogErrorToFile; }
    void SetLogErrorToFile(bool Value) { FLogErrorToFile = Value; }
    const QString &LogErrorFilePath() const { return FErrorLogFilePath; }
    void SetLogErrorFilePath(const QString &Value) { FErrorLogFilePath = Value; }

    // The names of all readers, each followed by ASeparator (CR LF by default), sorted without
    // regard to letter case; with AInsertHelpItem "vyberte čtečku karet" comes first.
    QString GetCardReaderList(bool AInsertHelpItem, const QString &ASeparator = QStringLiteral("\r\n"));
    // The reader (empty: CardReader) answers a connect; virtual for the status pictures' tests.
    virtual bool GetCardReaderOnline(const QString &ACardReader = QString());
    // The reader (empty: CardReader) is attached, with or without a card on it.
    bool GetCardReaderPresent(const QString &ACardReader = QString());
    bool GetCardPrepared(const QString &ACardReader = QString());
    // The chip id of the card on the reader in the format (cfUdefined: ChipIdFormat); empty
    // without a card or on a failure. A card that left during the read is a failure whose
    // LastError is cTxtHoldCardLonger.
    QString ReadChipId(const QString &ACardReader = QString(), TChipIdFormat AIdFormat = cfUdefined);
    bool SetPlugUnplugDeviceSound(bool AActive);
    bool SetSmartCardPlugAndPlay(bool AEnabled);
    bool SCardFunctionsFounded() const;

    static QString ConvertIdFormat(const QString &AHexId, TChipIdFormat AFormat);
    static QString HexToBinEx(const QString &AHex);
    static QString HexToDec(const QString &AHex);
    static QString HexToDecOldLibrary(const QString &AHex);

    // The smart-card service: 4 (running) or 1 (stopped); Machine is always this computer here.
    static std::uint32_t ServiceGetStatus(const QString &Machine, const QString &Service);
    static bool ServiceRunning(const QString &Machine, const QString &Service);
    static bool ServiceStart(const QString &Machine, const QString &Service);
    static bool AppStartedWithAdminRights(const QString &Host = QString());
    static bool Is64BitOS();

private:
    void LogError(const QString &AError);
    void Fail(const QString &AError);
    QString FailureText(const char *AFunction, scard::LONG ACode) const;
    QString ReaderName(const QString &ACardReader) const;
    // The reader's name; empty after the failure is told when the functions are missing or no
    // reader is named.
    QString CheckedReaderName(const QString &ACardReader);
    // The names of the attached readers; false after the failure is told.
    bool ReaderNames(QStringList &Names);

    TDynLib FLibrary;
    TChipIdFormat FChipIdFormat = cfHexa;
    QString FCardReader;
    QString FLastError;
    QString FErrorLogFilePath;
    bool FLogErrorToFile = false;
    scard::TSCardEstablishContext FSCardEstablishContext = nullptr;
    scard::TSCardReleaseContext FSCardReleaseContext = nullptr;
    scard::TSCardListReaders FSCardListReaders = nullptr;
    scard::TSCardFreeMemory FSCardFreeMemory = nullptr;
    scard::TSCardConnect FSCardConnect = nullptr;
    scard::TSCardDisconnect FSCardDisconnect = nullptr;
    scard::TSCardTransmit FSCardTransmit = nullptr;
    scard::TSCardStatus FSCardStatus = nullptr;
};
