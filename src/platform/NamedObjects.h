#pragma once
// Named objects that processes of one user share: a shared-memory mapping (shm_open + mmap), a
// mutex and an auto-reset event. The mutex and the event are process-shared robust pthread
// objects, each in shared memory of its own. Every object is created with mode 0600 and refused
// when another user owns it. Names are POSIX shared-memory names ("/Name").
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

// Raised when an object cannot be created or opened: the operation, the name and errno's text.
class ENamedObjectError : public std::exception
{
public:
    ENamedObjectError(const QString &AOperation, int AErrorCode);
    const char *what() const noexcept override { return FWhat.constData(); }
    const QString &Operation() const { return FOperation; }
    int ErrorCode() const { return FErrorCode; }
    QString ErrorText() const;

private:
    QString FOperation;
    int FErrorCode;
    QByteArray FWhat;
};

class TNamedMapping
{
public:
    // Creates the mapping of Size bytes (zeroed) or opens the existing one, growing it to Size.
    TNamedMapping(const QString &Name, std::size_t Size);
    ~TNamedMapping();
    TNamedMapping(const TNamedMapping &) = delete;
    TNamedMapping &operator=(const TNamedMapping &) = delete;

    void *Memory() const { return FMemory; }
    std::size_t Size() const { return FSize; }
    // True when this call made the mapping.
    bool Created() const { return FCreated; }
    const QString &Name() const { return FName; }
    // Removes the name (the memory stays while mapped).
    static void Unlink(const QString &Name);

private:
    QString FName;
    void *FMemory = nullptr;
    std::size_t FSize = 0;
    bool FCreated = false;
};

class TNamedMutex
{
public:
    explicit TNamedMutex(const QString &Name);
    ~TNamedMutex();
    // True when obtained within TimeOutMs. A mutex whose owner died is made usable again and
    // this wait answers false (once).
    bool Get(int TimeOutMs);
    void Release();
    const QString &Name() const;

private:
    struct TShared;
    std::unique_ptr<TNamedMapping> FMapping;
    TShared *FShared = nullptr;
};

class TNamedEvent
{
public:
    // Auto-reset, created non-signalled.
    explicit TNamedEvent(const QString &Name);
    ~TNamedEvent();
    // Wakes one waiter, or the next one to wait.
    void Signal();
    void Reset();
    // True when signalled within TimeOutMs (the signal is then used up).
    bool Wait(int TimeOutMs);
    const QString &Name() const;

private:
    struct TShared;
    std::unique_ptr<TNamedMapping> FMapping;
    TShared *FShared = nullptr;
};
