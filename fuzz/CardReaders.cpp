// What card and bar-code readers send the program. The first byte picks what the rest is: a
// contactless reader's reply frame (read as the reader reads a reply: at most its buffer's
// length) and a request frame's hexadecimal text; a chip id in hexadecimal and its formats; the
// reader names and the card's answer of a PC/SC library (a conforming one that answers what the
// input says) for the reader list and the chip id; the serial card and bar-code streams, record
// by record, each a piece as it arrives on the port at the end of a pty pair. Whatever the bytes,
// nothing crashes or reads outside its buffers, every id delivered is text that arrived, and a
// chip id read from the card is its answer's bytes in the asked format.
#include "driver/FuzzGui.h"
#include "driver/FuzzSupport.h"

#include "fixtures/PtyPair.h"
#include "program/readers/DataModuleReaders.h"
#include "program/readers/uCardReader.h"
#include "program/readers/uSL500A.h"
#include "program/startup/SettingsStore.h"

#include "platform/Beep.h"
#include "platform/Registry.h"
#include "platform/VaComm.h"

#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

using fuzzsupport::Check;

void FuzzFrames(const QByteArray &Bytes)
{
    TReplyPacket Reply;
    Reply.Clear();
    Reply.SetBytes(Bytes.left(256));
    (void)Reply.Valid();
    (void)Reply.Succes();
    (void)Reply.ChipID();
    (void)Reply.ComputeCheckByte();
    TRequestPacket Request(Bytes);
    (void)Request.HexBytes();
    Request.SetHexBytes(Bytes);
    Request.AddCheckByte();
    (void)Request.IsValid();
}

void FuzzIdFormats(const QString &Hex)
{
    for (const TChipIdFormat F : {cfUdefined, cfBinary, cfHexa, cfDecimal, cfOldLibrary})
        (void)TCardReader::ConvertIdFormat(Hex, F);
    (void)TCardReader::HexToBinEx(Hex);
    (void)TCardReader::HexToDec(Hex);
    (void)TCardReader::HexToDecOldLibrary(Hex);
}

using TFakePcscSet = void (*)(const char *, unsigned long, const char *, unsigned long, long, long, long, unsigned long);

// Records: the flags of the first pick the results of the calls, its bytes are the reader
// names (a NUL between two); the second's bytes are the card's answer.
void FuzzPcsc(const uint8_t *Data, size_t Size)
{
    static TCardReader *Reader = nullptr;
    static TFakePcscSet Set = nullptr;
    if (!Reader) {
        Reader = new TCardReader(QStringLiteral(ZP_FAKE_PCSC_LIBRARY)); // lives for the process
        void *Lib = ::dlopen(ZP_FAKE_PCSC_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
        Check(Lib && Reader->SCardFunctionsFounded());
        Set = reinterpret_cast<TFakePcscSet>(::dlsym(Lib, "FakePcscSet"));
        Check(Set);
    }
    const std::vector<fuzzsupport::TRecord> R = fuzzsupport::Records(Data, Size, 2);
    const std::uint8_t Flags = R.empty() ? 0 : R[0].Flags;
    QByteArray List = R.empty() ? QByteArray() : R[0].Bytes;
    List.replace("\0\0", 2, "\0", 1);
    if (!List.isEmpty() && !List.endsWith('\0'))
        List += '\0';
    List += '\0';
    const QByteArray Answer = R.size() > 1 ? R[1].Bytes : QByteArray("\x04\x11\x22\x33\x44\x90\x00", 7);
    const long Rcs[] = {0, long(0x80100069), long(0x8010000C), long(0x80100016)};
    Set(List.constData(), (unsigned long)List.size(), Answer.constData(), (unsigned long)Answer.size(), Rcs[Flags & 3],
        Rcs[(Flags >> 2) & 3], (Flags & 16) ? long(0x80100016) : 0, (Flags & 32) ? 0x0010 : 0x0040);
    const QString Names = Reader->GetCardReaderList(Flags & 64);
    const QString First = QString::fromUtf8(List.left(List.indexOf('\0')));
    const TChipIdFormat Format = TChipIdFormat(Flags % 5);
    const QString Id = Reader->ReadChipId(First, Format);
    // The card's answer (that fits the reader's buffer of 258 bytes) ends in 90 00; the bytes
    // before it are the id.
    if ((Flags & 0x3F) == 0 && Answer.size() >= 2 && Answer.size() <= 258 && Answer.endsWith(QByteArray("\x90\x00", 2)) && !First.isEmpty()) {
        const QString Hex = QString::fromLatin1(Answer.left(Answer.size() - 2).toHex().toUpper());
        Check(Id == TCardReader::ConvertIdFormat(Hex, Format == cfUdefined ? cfHexa : Format));
    }
}

class THost : public TReadersHost
{
public:
    void cmdAppCardRead(const QString &Id) override { Cards << Id; }
    void cmdAppBarCodeRead(const QString &Code) override { Codes << Code; }
    void ResetEventCountDown() override {}
    bool LockedAway() const override { return false; }
    void StopLogException() override {}
    void StartLogException() override {}
    TIni *PocitacIni() override { return nullptr; }
    void AddErrorLog(const QString &) override {}
    void ReaderHint(const QString &) override {}
    QStringList Cards, Codes;
};

struct TSerial
{
    TPtyPair CardPty, BarPty;
    THost Host;
    std::unique_ptr<TDataModuleReaders> M;
    TSerial()
    {
        fuzzsupport::EnsureGuiApplication();
        SetRegistryDirectory(fuzzsupport::ScratchFolder() + QStringLiteral("/registry"));
        Check(CardPty.Ok() && BarPty.Ok());
        TRegistry Reg;
        Reg.SetRootKey(HKEY_CURRENT_USER);
        Check(Reg.OpenKey(QStringLiteral("Software\\Zephro\\SerialPorts"), true));
        Reg.WriteString(QStringLiteral("COM7"), CardPty.SlavePath());
        Reg.WriteString(QStringLiteral("COM8"), BarPty.SlavePath());
        Reg.CloseKey();
        SetBeepHook([](std::uint32_t, std::uint32_t) {});
        CommPortCard = QStringLiteral("7");
        CommPortBarCode = QStringLiteral("8");
        CommCardReaderType = crtOld;
        BeepCardReader = BeepBarCodeReader = true;
        UseCardReader = UseBarCodeReader = true;
        M = std::make_unique<TDataModuleReaders>(nullptr, &Host);
        M->InitComPort();
        Check(M->VaCommCard->Active() && M->VaCommBarCode->Active());
    }
    // The device sends the piece; the module's data event takes it once it has all arrived (no
    // event loop runs here: the port's own notice would take it first).
    void Deliver(TPtyPair &Pty, TVaComm *Port, const QByteArray &Piece, void (TDataModuleReaders::*Event)(TObject *))
    {
        // A write may be cut short while the terminal's buffer is full: the rest goes after it.
        qsizetype Sent = 0;
        const auto SendUntil = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (Sent < Piece.size() && std::chrono::steady_clock::now() < SendUntil) {
            const ssize_t N = ::write(Pty.Master(), Piece.constData() + Sent, size_t(Piece.size() - Sent));
            if (N > 0)
                Sent += N;
            else
                ::usleep(100);
        }
        // The terminal hands the bytes on from a work queue of the kernel: on a loaded machine
        // that may take a while. What has not arrived by then comes with the next piece.
        const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (Port->ReadBufUsed() < Sent && std::chrono::steady_clock::now() < Until)
            ::usleep(50);
        (M.get()->*Event)(Port);
    }
};

void FuzzStreams(const uint8_t *Data, size_t Size)
{
    static TSerial S;
    // Each input starts with empty ports and texts.
    (void)S.M->VaCommCard->ReadText();
    (void)S.M->VaCommBarCode->ReadText();
    CommTextCard.clear();
    CommTextBarCode.clear();
    S.Host.Cards.clear();
    S.Host.Codes.clear();
    QByteArray Card, Bar;
    for (const fuzzsupport::TRecord &R : fuzzsupport::Records(Data, Size, 16)) {
        // A piece of what a port has received at once: within the terminal's input buffer.
        const QByteArray Piece = R.Bytes.left(512);
        if (Piece.isEmpty())
            continue;
        if (R.Flags & 1) {
            Bar += Piece;
            S.Deliver(S.BarPty, S.M->VaCommBarCode, Piece, &TDataModuleReaders::VaCommBarCodeRxChar);
        } else {
            Card += Piece;
            S.Deliver(S.CardPty, S.M->VaCommCard, Piece, &TDataModuleReaders::VaCommCardRxChar);
        }
    }
    // What is delivered arrived, and what waits is no more than what arrived.
    const QString CardText = QString::fromLatin1(Card), BarText = QString::fromLatin1(Bar);
    for (const QString &Id : S.Host.Cards)
        Check(Id.size() <= CardText.size());
    for (const QString &Code : S.Host.Codes)
        Check(Code.size() <= BarText.size() && !Code.contains(QChar(13)));
    Check(CommTextCard.size() <= CardText.size() && CommTextBarCode.size() <= BarText.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray Rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    switch (data[0] % 4) {
    case 0:
        FuzzFrames(Rest);
        break;
    case 1:
        FuzzIdFormats(QString::fromLatin1(Rest));
        break;
    case 2:
        FuzzPcsc(data + 1, size - 1);
        break;
    default:
        FuzzStreams(data + 1, size - 1);
    }
    return 0;
}
