#pragma once
// The certificate storages that signing searches: PKCS#11 modules (the user's configured modules
// through p11-kit, and the token vendors' own modules), each with its slots, tokens, the
// certificates on them and the private keys behind them. Wraps libp11; OpenSSL objects come out.
//
// An open storage watches its slots: the module's own slot events (C_WaitForSlotEvent, blocking on
// a thread of its own, which the module's finalisation wakes) where it has them, else a look at
// the slot and token lists every second on the user-interface thread. OnSlotEvent always runs on
// the user-interface thread.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

// One token slot of a storage with a token present.
struct TCertSlot
{
    int SlotIndex = 0;
    QString TokenLabel;
};

class TCertStorage
{
public:
    // Name: the storage's name ("Windows", "TokenME"...); ModuleFile: the PKCS#11 module;
    // ByLabel: the storage's certificate names carry the token's label.
    TCertStorage(const QString &Name, const QString &ModuleFile, bool ByLabel);
    ~TCertStorage();
    TCertStorage(const TCertStorage &) = delete;
    TCertStorage &operator=(const TCertStorage &) = delete;

    const QString &Name() const { return FName; }
    const QString &ModuleFile() const { return FModuleFile; }
    bool ByLabel() const { return FByLabel; }
    bool IsOpen() const { return FCtx != nullptr; }
    // Loads the module; raises Exception when it cannot be loaded.
    void Open();
    // Re-reads the slots (tokens put in or taken out).
    void Refresh();
    // The slots with a token present, in slot order.
    std::vector<TCertSlot> Slots() const;
    // The certificates of a slot's token (new references the caller frees with X509_free).
    std::vector<X509 *> Certificates(int SlotIndex);
    bool IsLoggedIn(int SlotIndex) const;
    // Logs in as the normal user; raises Exception with the token's answer on failure.
    void Login(int SlotIndex, const QByteArray &Pin);
    void Logout(int SlotIndex);
    // The private key that belongs to the certificate (a new reference, or nullptr).
    EVP_PKEY *PrivateKey(int SlotIndex, X509 *Cert);

    // A key that asks for a login of its own at each use (CKA_ALWAYS_AUTHENTICATE) takes the
    // signing PIN from this source when it is used: false gives none (the key's use fails).
    using TContextPinSource = std::function<bool(QByteArray &Pin)>;
    void SetContextPinSource(TContextPinSource Source) { FContextPin = std::move(Source); }
    // How often the key asked for the signing PIN, and how often it was given one.
    int ContextPinAsked() const { return FContextPinAsked; }
    int ContextPinGiven() const { return FContextPinGiven; }

    // A slot's token was put in or taken out (or changed): the index of the slot in the storage's
    // slot list as it was before the event, -1 for a slot it did not know. Set before Open.
    std::function<void(int SlotIndex)> OnSlotEvent;
    // Whether the storage waits on the module's slot events (false: it looks every second).
    bool WatchesByEvents() const;

private:
    struct TImpl;
    friend struct TContextPinUi;
    QString FName, FModuleFile;
    bool FByLabel = false;
    TContextPinSource FContextPin;
    int FContextPinAsked = 0, FContextPinGiven = 0;
    void *FCtx = nullptr;
    std::unique_ptr<TImpl> F;

    struct TWatch;
    void StartWatching();
    void StopWatching();
    void SlotEvent(unsigned long SlotId);
    std::unique_ptr<TWatch> FWatch;
};

// The module file of a vendor's library name: the first of the usual library folders that holds
// it; empty when none does.
QString FindPkcs11Module(const QStringList &Names);
