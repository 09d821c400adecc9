#pragma once
// Dynamic libraries on dlopen. A library is named either by an absolute path or by a bare
// file name (a soname such as "libz.so.1"), which the system looks up in its library paths.
// A relative path ("lib/x.so", "./x.so") is refused, so that nothing is loaded from the
// current folder by accident.
#include "platform/Exceptions.h"

#include <QString>

ZP_DECLARE_EXCEPTION(EDynLibError, EOSError);

using HMODULE = void *;

// Raises EDynLibError, with the name and the loader's message, when the library cannot be
// loaded or the name is a relative path.
HMODULE LoadLibrary(const QString &FileName);
// As LoadLibrary, but answers null and puts the reason into *ErrorText (when given).
HMODULE TryLoadLibrary(const QString &FileName, QString *ErrorText = nullptr);
// The address of an exported symbol, or null when the library does not export it.
void *GetProcAddress(HMODULE Module, const char *ProcName);
// False when Module is null or the loader refuses to unload it.
bool FreeLibrary(HMODULE Module);

// Owns one reference to a loaded library; the library is released with the object.
class TDynLib
{
public:
    TDynLib() = default;
    explicit TDynLib(const QString &FileName);
    TDynLib(TDynLib &&Other) noexcept;
    TDynLib &operator=(TDynLib &&Other) noexcept;
    TDynLib(const TDynLib &) = delete;
    TDynLib &operator=(const TDynLib &) = delete;
    ~TDynLib();

    // Loads FileName (raising as LoadLibrary), releasing the library held before.
    void Load(const QString &FileName);
    // Loads the library whose file is Image, from a sealed copy in memory: what was checked is
    // what is loaded, whatever happens to a file on the way. FileName names it in messages.
    void LoadImage(const QByteArray &Image, const QString &FileName);
    void Unload();
    bool Loaded() const { return FHandle != nullptr; }
    HMODULE Handle() const { return FHandle; }
    const QString &FileName() const { return FFileName; }

    // Null when the symbol is missing.
    void *Proc(const char *ProcName) const;
    // Raises EDynLibError when the symbol is missing.
    void *RequireProc(const char *ProcName) const;
    template <typename F> F ProcAs(const char *ProcName) const { return reinterpret_cast<F>(Proc(ProcName)); }
    template <typename F> F RequireProcAs(const char *ProcName) const
    {
        return reinterpret_cast<F>(RequireProc(ProcName));
    }

private:
    HMODULE FHandle = nullptr;
    QString FFileName;
    int FImageFd = -1; // the sealed image of LoadImage, kept while loaded
};
