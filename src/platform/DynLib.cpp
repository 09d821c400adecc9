/*
 * Loads shared libraries through dlopen and looks up their symbols, with plain functions below and
 * the owner TDynLib above. TDynLib holds the handle, the name and, for a library loaded from
 * memory, its file descriptor. Load and LoadImage open the new library before unloading the old
 * one, so a failure throws and leaves the old one in place.
 */
#include "platform/DynLib.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace {

// dlerror hands out the latest message and clears it, so this can be asked only once per failure.
QString LoaderMessage()
{
    const char *E = dlerror();
    return E ? QString::fromLocal8Bit(E) : QStringLiteral("unknown error");
}

// A bare file name is looked up in the system's library paths; an absolute path is taken as
// it is. Anything else would be resolved against the current folder.
bool IsAcceptedName(const QString &FileName)
{
    // A null character would cut the name short when it is passed on as a C string.
    if (FileName.isEmpty() || FileName.contains(QChar(0)))
        return false;
    if (FileName.startsWith(u'/'))
        return true;
    // "libx.so" and "/opt/libx.so" pass; "sub/libx.so" and ".." are refused.
    return !FileName.contains(u'/') && FileName != QLatin1String(".") && FileName != QLatin1String("..");
}

} // namespace

HMODULE TryLoadLibrary(const QString &FileName, QString *ErrorText)
{
    if (!IsAcceptedName(FileName)) {
        if (ErrorText)
            *ErrorText = QStringLiteral("Library \"%1\" refused: give an absolute path or a bare library name")
                             .arg(FileName);
        return nullptr;
    }
    // Drops any earlier error, so the message read below belongs to this call.
    dlerror();
    // RTLD_NOW makes unresolved symbols fail here and not at a later call; RTLD_LOCAL keeps the
    // library's symbols out of the lookup for others.
    HMODULE H = dlopen(QFile::encodeName(FileName).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!H && ErrorText)
        *ErrorText = QStringLiteral("Cannot load library \"%1\": %2").arg(FileName, LoaderMessage());
    return H;
}

HMODULE LoadLibrary(const QString &FileName)
{
    QString Error;
    HMODULE H = TryLoadLibrary(FileName, &Error);
    if (!H)
        throw EDynLibError(Error);
    return H;
}

void *GetProcAddress(HMODULE Module, const char *ProcName)
{
    if (!Module || !ProcName)
        return nullptr;
    dlerror();
    return dlsym(Module, ProcName);
}

bool FreeLibrary(HMODULE Module)
{
    return Module && dlclose(Module) == 0;
}

TDynLib::TDynLib(const QString &FileName)
{
    Load(FileName);
}

// The source is left with nullptr and -1, so its destructor closes nothing.
TDynLib::TDynLib(TDynLib &&Other) noexcept
    : FHandle(std::exchange(Other.FHandle, nullptr)), FFileName(std::move(Other.FFileName)),
      FImageFd(std::exchange(Other.FImageFd, -1))
{
}

TDynLib &TDynLib::operator=(TDynLib &&Other) noexcept
{
    // Without this check, assigning to itself would unload the library it is to keep.
    if (this != &Other) {
        Unload();
        FHandle = std::exchange(Other.FHandle, nullptr);
        FFileName = std::move(Other.FFileName);
        FImageFd = std::exchange(Other.FImageFd, -1);
    }
    return *this;
}

TDynLib::~TDynLib()
{
    Unload();
}

void TDynLib::Load(const QString &FileName)
{
    HMODULE H = LoadLibrary(FileName);
    Unload();
    FHandle = H;
    FFileName = FileName;
}

void TDynLib::LoadImage(const QByteArray &Image, const QString &FileName)
{
    const QByteArray Name = QFile::encodeName(QFileInfo(FileName).fileName());
    // Sealing must be allowed at creation, or adding the seals below fails.
    const int Fd = ::memfd_create(Name.isEmpty() ? "library" : Name.constData(), MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (Fd < 0)
        throw EDynLibError(QStringLiteral("Cannot load library \"%1\": %2").arg(FileName, qt_error_string(errno)));
    qint64 Done = 0;
    // One write may take only part of the image; a failed one ends the loop and shows as a short
    // count.
    while (Done < Image.size()) {
        const ssize_t N = ::write(Fd, Image.constData() + Done, std::size_t(Image.size() - Done));
        if (N <= 0)
            break;
        Done += N;
    }
    // Sealed: nothing changes the image between its check and its mapping, or after.
    if (Done != Image.size() ||
        ::fcntl(Fd, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
        // Saved first, since close may change errno.
        const int Error = errno;
        ::close(Fd);
        throw EDynLibError(QStringLiteral("Cannot load library \"%1\": %2").arg(FileName, qt_error_string(Error)));
    }
    QString Error;
    // The path is absolute, so IsAcceptedName lets it through: descriptor 7 gives
    // "/proc/self/fd/7".
    HMODULE H = TryLoadLibrary(QStringLiteral("/proc/self/fd/%1").arg(Fd), &Error);
    if (!H) {
        ::close(Fd);
        throw EDynLibError(Error);
    }
    Unload();
    FHandle = H;
    FFileName = FileName;
    // While the descriptor stays open its number is not reused, so another image loaded meanwhile
    // gets a different path.
    FImageFd = Fd;
}

// Each member is reset as it is released, so a second call does nothing.
void TDynLib::Unload()
{
    if (FHandle)
        FreeLibrary(std::exchange(FHandle, nullptr));
    if (FImageFd >= 0)
        ::close(std::exchange(FImageFd, -1));
    FFileName.clear();
}

void *TDynLib::Proc(const char *ProcName) const
{
    return GetProcAddress(FHandle, ProcName);
}

// Unlike Proc, this throws when no library is loaded, or when the symbol is missing or its name
// null.
void *TDynLib::RequireProc(const char *ProcName) const
{
    if (!FHandle)
        throw EDynLibError(QStringLiteral("Cannot look up \"%1\": no library is loaded")
                               .arg(QString::fromUtf8(ProcName ? ProcName : "")));
    dlerror();
    void *P = ProcName ? dlsym(FHandle, ProcName) : nullptr;
    if (!P)
        throw EDynLibError(QStringLiteral("Library \"%1\" has no symbol \"%2\": %3")
                               .arg(FFileName, QString::fromUtf8(ProcName ? ProcName : ""), LoaderMessage()));
    return P;
}
