/*
 * Maps the program's port names to POSIX device files and runs a serial port over a raw,
 * non-blocking file descriptor. A name resolves first through the per-user map in the registry,
 * then through the default ttyS numbering. Open configures the descriptor before storing it, and
 * reading, writing and closing go by that stored descriptor, which is -1 while the port is closed.
 * Incoming data is announced by a Qt socket notifier, which exists while the port is open and a
 * handler is set; the handler gets a count and fetches the bytes itself with ReadText.
 */
#include "platform/VaComm.h"

#include "platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <tuple>
#include <vector>

namespace {

const QString cSerialPortsKey = QStringLiteral("Software\\Zephro\\SerialPorts");

// The port number of "COM<n>" (any letter case), 0 for any other name.
int ComNumber(const QString &DeviceName)
{
    // Nine digits at most keep toInt within the range of int. "COM12" gives 12; "COM0" gives 0 and
    // so counts as no port name, since the callers ask for at least 1.
    static const QRegularExpression Com(QStringLiteral("^COM([0-9]{1,9})$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch M = Com.match(DeviceName);
    return M.hasMatch() ? M.captured(1).toInt() : 0;
}

bool IsCharacterDevice(const QString &Path)
{
    // stat follows symbolic links, so a udev link to a device passes; a missing path or a dangling
    // link makes the call fail and gives false.
    struct stat St{};
    return ::stat(QFile::encodeName(Path).constData(), &St) == 0 && S_ISCHR(St.st_mode);
}

} // namespace

QString SerialPortDefaultPath(const QString &DeviceName)
{
    const int N = ComNumber(DeviceName);
    return N >= 1 ? QStringLiteral("/dev/ttyS%1").arg(N - 1) : QString();
}

QString SerialPortMapping(const QString &DeviceName)
{
    if (ComNumber(DeviceName) < 1)
        return QString();
    try {
        TRegistry Reg;
        Reg.SetRootKey(HKEY_CURRENT_USER);
        if (Reg.OpenKeyReadOnly(cSerialPortsKey)) {
            const QString Path = Reg.ValueExists(DeviceName) ? Reg.ReadString(DeviceName).trimmed() : QString();
            Reg.CloseKey();
            if (Path.startsWith(u'/'))
                return Path;
        }
    } catch (const Exception &) {
        // An unreadable store leaves the default device.
    }
    return QString();
}

QString SerialPortDevicePath(const QString &DeviceName)
{
    if (DeviceName.startsWith(u'/'))
        return DeviceName;
    const QString Mapped = SerialPortMapping(DeviceName);
    return Mapped.isEmpty() ? SerialPortDefaultPath(DeviceName) : Mapped;
}

void SetSerialPortMapping(const QString &DeviceName, const QString &Path)
{
    if (ComNumber(DeviceName) < 1)
        throw EVaCommError(QStringLiteral("\"%1\" není název sériového portu (COM a číslo)").arg(DeviceName));
    TRegistry Reg;
    Reg.SetRootKey(HKEY_CURRENT_USER);
    if (Path.isEmpty()) {
        // Nothing to remove leaves the store untouched.
        bool Mapped = false;
        {
            TRegistry Read;
            Read.SetRootKey(HKEY_CURRENT_USER);
            Mapped = Read.OpenKeyReadOnly(cSerialPortsKey) && Read.ValueExists(DeviceName);
        }
        if (Mapped && Reg.OpenKey(cSerialPortsKey, false)) {
            Reg.DeleteValue(DeviceName);
            Reg.CloseKey();
        }
        return;
    }
    // cleanPath must give the path back unchanged, so "/dev/../dev/ttyUSB0" is refused, its clean
    // form being "/dev/ttyUSB0". The device check needs the adapter to be plugged in at this
    // moment.
    if (!Path.startsWith(u'/') || QDir::cleanPath(Path) != Path || !IsCharacterDevice(Path))
        throw EVaCommError(QStringLiteral("\"%1\" není cesta k sériovému zařízení").arg(Path));
    if (!Reg.OpenKey(cSerialPortsKey, true))
        throw EVaCommError(QStringLiteral("Mapu sériových portů nelze otevřít pro zápis"));
    Reg.WriteString(DeviceName, Path);
    Reg.CloseKey();
}

QStringList SerialPortDevices(const QString &Folder)
{
    static const QRegularExpression Name(QStringLiteral("^tty(ACM|USB)([0-9]{1,9})$"));
    struct TFound
    {
        QString Kind;
        // Kept as a number so that ttyUSB2 sorts before ttyUSB10, which a sort by text would
        // reverse.
        int Number;
        QString Path;
    };
    std::vector<TFound> Found;
    const QDir Dir(Folder);
    // Links too (udev names), and the system's entries: device nodes are neither files nor folders.
    for (const QString &Entry : Dir.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch M = Name.match(Entry);
        if (!M.hasMatch())
            continue;
        const QString Path = QDir::cleanPath(Dir.absoluteFilePath(Entry));
        if (IsCharacterDevice(Path))
            Found.push_back({M.captured(1), M.captured(2).toInt(), Path});
    }
    std::sort(Found.begin(), Found.end(),
              [](const TFound &A, const TFound &B) { return std::tie(A.Kind, A.Number) < std::tie(B.Kind, B.Number); });
    QStringList Out;
    for (const TFound &F : Found)
        Out << F.Path;
    return Out;
}

namespace {

// B0 marks an unsupported rate. To termios it means hanging up the line, so SetBaudRate has to
// reject it before it can reach a device.
speed_t SpeedOf(int Baud)
{
    switch (Baud) {
    case 110: return B110;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
    }
}

} // namespace

struct TVaComm::TPrivate
{
    int Fd = -1;
    std::unique_ptr<QSocketNotifier> Notifier;
};

TVaComm::TVaComm(TComponent *AOwner) : TComponent(AOwner), D(std::make_unique<TPrivate>())
{
}

TVaComm::~TVaComm()
{
    Close();
}

bool TVaComm::Active() const
{
    return D->Fd >= 0;
}

void TVaComm::SetBaudRate(int Value)
{
    if (SpeedOf(Value) == B0)
        throw EVaCommError(QStringLiteral("Rychlost %1 Bd není podporována").arg(Value));
    FBaudRate = Value;
    if (D->Fd >= 0) {
        termios T{};
        if (::tcgetattr(D->Fd, &T) == 0) {
            ::cfsetispeed(&T, SpeedOf(Value));
            ::cfsetospeed(&T, SpeedOf(Value));
            ::tcsetattr(D->Fd, TCSANOW, &T);
        }
    }
}

void TVaComm::Open()
{
    if (D->Fd >= 0)
        return;
    const QString Path = DevicePath();
    if (Path.isEmpty())
        throw EVaCommError(QStringLiteral("Port \"%1\" neexistuje").arg(FDeviceName));
    // O_NONBLOCK keeps the open from waiting for a carrier and lets later reads and writes return
    // at once; O_NOCTTY keeps the port from becoming the process's controlling terminal, and
    // O_CLOEXEC keeps started programs from inheriting it.
    const int Fd = ::open(Path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (Fd < 0)
        throw EVaCommError(QStringLiteral("Port \"%1\" (%2) nelze otevřít: %3")
                               .arg(FDeviceName, Path, QString::fromLocal8Bit(std::strerror(errno))));
    termios T{};
    if (::tcgetattr(Fd, &T) != 0) {
        // Saved before close, which may overwrite errno.
        const int Err = errno;
        ::close(Fd);
        throw EVaCommError(QStringLiteral("\"%1\" (%2) není sériový port: %3")
                               .arg(FDeviceName, Path, QString::fromLocal8Bit(std::strerror(Err))));
    }
    ::cfmakeraw(&T);
    T.c_cflag |= CLOCAL | CREAD;
    T.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS | CSTOPB | PARENB);
    T.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    // With VMIN and VTIME at 0 a read returns at once with whatever waits, even nothing, which is
    // what ends the loop in ReadText.
    T.c_cc[VMIN] = 0;
    T.c_cc[VTIME] = 0;
    ::cfsetispeed(&T, SpeedOf(FBaudRate));
    ::cfsetospeed(&T, SpeedOf(FBaudRate));
    ::tcsetattr(Fd, TCSANOW, &T);
    D->Fd = Fd;
    UpdateNotifier();
}

void TVaComm::Close()
{
    if (D->Fd < 0)
        return;
    // The notifier goes first, so that it does not watch a descriptor that is closed or whose
    // number has been reused.
    D->Notifier.reset();
    ::close(D->Fd);
    D->Fd = -1;
}

void TVaComm::PurgeRead()
{
    if (D->Fd >= 0) {
        ::tcflush(D->Fd, TCIFLUSH);
        // A pseudo-terminal may not flush: read away what waits.
        ReadText();
    }
}

bool TVaComm::WriteBuf(const QByteArray &Data)
{
    if (D->Fd < 0)
        return false;
    qsizetype Done = 0;
    while (Done < Data.size()) {
        // write may take a part of the data: if it accepts 6 of 10 bytes, Done becomes 6 and the
        // next pass offers the last 4.
        const ssize_t N = ::write(D->Fd, Data.constData() + Done, static_cast<size_t>(Data.size() - Done));
        if (N < 0 && errno == EINTR)
            continue;
        // The output queue is full: wait until the device has sent it, then try again. The call
        // can therefore block its thread for a while.
        if (N < 0 && errno == EAGAIN) {
            ::tcdrain(D->Fd);
            continue;
        }
        if (N <= 0) {
            if (FOnError)
                FOnError(this, errno);
            return false;
        }
        Done += N;
    }
    return true;
}

QByteArray TVaComm::ReadText()
{
    QByteArray Out;
    if (D->Fd < 0)
        return Out;
    char Buf[512];
    for (;;) {
        const ssize_t N = ::read(D->Fd, Buf, sizeof Buf);
        if (N < 0 && errno == EINTR)
            continue;
        // An empty queue and a read error both end the loop; what was gathered so far is returned,
        // and OnError is not called.
        if (N <= 0)
            break;
        Out.append(Buf, N);
    }
    return Out;
}

int TVaComm::ReadBufUsed() const
{
    int N = 0;
    if (D->Fd >= 0 && ::ioctl(D->Fd, FIONREAD, &N) == 0)
        return N;
    return 0;
}

void TVaComm::SetDTR(bool Value)
{
    if (D->Fd < 0)
        return;
    int Bits = TIOCM_DTR;
    // A device without modem lines (a pseudo-terminal) refuses; that is no fault here.
    ::ioctl(D->Fd, Value ? TIOCMBIS : TIOCMBIC, &Bits);
}

void TVaComm::SetOnRxChar(TVaCommRxCharEvent Value)
{
    FOnRxChar = std::move(Value);
    UpdateNotifier();
}

// Keeps the notifier in step with its two conditions, so it has to run after the descriptor is
// opened or the handler changes. Replacing one handler by another keeps the same notifier, since
// DataArrived reads FOnRxChar afresh.
void TVaComm::UpdateNotifier()
{
    // Without a data event the bytes stay in the device until someone reads them.
    if (D->Fd < 0 || !FOnRxChar) {
        D->Notifier.reset();
        return;
    }
    if (!D->Notifier) {
        D->Notifier = std::make_unique<QSocketNotifier>(D->Fd, QSocketNotifier::Read);
        QObject::connect(D->Notifier.get(), &QSocketNotifier::activated, [this] { DataArrived(); });
    }
}

void TVaComm::DataArrived()
{
    const int N = ReadBufUsed();
    if (N <= 0) {
        // Woken without data: the other end hung up (a pseudo-terminal's master closed). Stop
        // listening, so that the hang-up does not wake the loop for ever; the port stays open.
        D->Notifier->setEnabled(false);
        return;
    }
    if (FOnRxChar) {
        // Called through a copy, so that a handler which sets a new OnRxChar does not destroy the
        // function it is running in.
        const TVaCommRxCharEvent Event = FOnRxChar;
        Event(this, N);
    }
}
