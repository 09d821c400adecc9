/*
 * Gives access to certificates and keys on tokens through a PKCS#11 module, using libp11. Open
 * loads the module, reads its slots and starts the slot watch; the other methods then address a
 * token by its index in that slot list, which Refresh replaces. The watch reports changes through
 * SlotEvent, from a waiting thread if the module supports slot events and from a timer if not. A
 * key that wants its own login gets its PIN from the storage's PIN source by way of OpenSSL's user
 * interface.
 */
#include "program/printing/CertStorages.h"

#include "platform/Application.h"
#include "platform/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>

#include <atomic>
#include <map>
#include <thread>

#include <dlfcn.h>
#include <p11-kit/pkcs11.h>

#include <libp11.h>
#include <openssl/crypto.h>
#include <openssl/ui.h>
#include <openssl/x509.h>

// The module asks for a key's own login through OpenSSL's user interface: this one answers from
// the storage's signing-PIN source and never reads a terminal.
struct TContextPinUi
{
    // Returns 1 to go on and 0 to fail. Strings that are not prompts need no answer and count as
    // done. Each prompt is counted as asked, and as given only if the source supplied a PIN that
    // is not empty; iSignPDFAttempt tells a refused PIN from a cancelled one by these counts.
    static int Reader(UI *Ui, UI_STRING *Uis)
    {
        const UI_string_types Type = UI_get_string_type(Uis);
        if (Type != UIT_PROMPT && Type != UIT_VERIFY)
            return 1;
        auto *Storage = static_cast<TCertStorage *>(UI_get0_user_data(Ui));
        if (!Storage)
            return 0;
        ++Storage->FContextPinAsked;
        QByteArray Pin;
        const bool Given = Storage->FContextPin && Storage->FContextPin(Pin) && !Pin.isEmpty();
        int Rc = 0;
        if (Given) {
            ++Storage->FContextPinGiven;
            // UI_set_result takes a C string, so the PIN needs its closing zero; it returns 0 on
            // success.
            Pin.append('\0');
            Rc = UI_set_result(Ui, Uis, Pin.constData()) == 0 ? 1 : 0;
        }
        OPENSSL_cleanse(Pin.data(), static_cast<size_t>(Pin.size()));
        return Rc;
    }
    static UI_METHOD *Method()
    {
        // Created once and shared by the storages, which works because Reader finds its storage in
        // the user data that Open sets.
        static UI_METHOD *const M = [] {
            UI_METHOD *m = UI_create_method("Zephro signing PIN");
            UI_method_set_reader(m, &TContextPinUi::Reader);
            return m;
        }();
        return M;
    }
};

struct TCertStorage::TImpl
{
    PKCS11_SLOT *Slots = nullptr;
    unsigned int SlotCount = 0;

    // The slot with a token of the given index in the module's slot list.
    PKCS11_SLOT *Slot(int SlotIndex) const
    {
        if (!Slots || SlotIndex < 0 || static_cast<unsigned int>(SlotIndex) >= SlotCount)
            return nullptr;
        PKCS11_SLOT *S = &Slots[SlotIndex];
        return S->token ? S : nullptr;
    }
};

// The slot watch: the module's own function list (the module libp11 loaded), and either the
// waiting thread or the one-second look at the slots.
struct TCertStorage::TWatch
{
    // A handle of the watch's own. It keeps the library in memory after libp11 unloads it, until
    // the waiting thread has returned from its code.
    void *Lib = nullptr;
    CK_FUNCTION_LIST_PTR Functions = nullptr;
    // Target of the thread's queued calls. Calls still waiting when it is destroyed are dropped,
    // so they cannot reach a storage that is gone.
    std::unique_ptr<QObject> Receiver = std::make_unique<QObject>();
    std::thread Waiter;
    std::atomic<bool> Stop{false};
    std::unique_ptr<TTimer> Poll;
    // Slot id -> token label of the slots with a token, as last seen by the look.
    std::map<CK_SLOT_ID, QByteArray> Seen;

    ~TWatch()
    {
        if (Lib)
            dlclose(Lib);
    }
    // The first call only counts the slots and the second fills the list, which may have become
    // shorter in between. A token that cannot be read keeps its slot with an empty label. Labels
    // have a fixed length and no closing zero, hence the size.
    std::map<CK_SLOT_ID, QByteArray> Look() const
    {
        std::map<CK_SLOT_ID, QByteArray> R;
        CK_ULONG N = 0;
        if (Functions->C_GetSlotList(CK_TRUE, nullptr, &N) != CKR_OK || N == 0)
            return R;
        std::vector<CK_SLOT_ID> Ids(N);
        if (Functions->C_GetSlotList(CK_TRUE, Ids.data(), &N) != CKR_OK)
            return R;
        Ids.resize(N);
        for (CK_SLOT_ID Id : Ids) {
            CK_TOKEN_INFO Info;
            R[Id] = Functions->C_GetTokenInfo(Id, &Info) == CKR_OK
                        ? QByteArray(reinterpret_cast<const char *>(Info.label), sizeof Info.label)
                        : QByteArray();
        }
        return R;
    }
};

TCertStorage::TCertStorage(const QString &Name, const QString &ModuleFile, bool ByLabel)
    : FName(Name), FModuleFile(ModuleFile), FByLabel(ByLabel), F(std::make_unique<TImpl>())
{
}

// The order matters: Stop is set before the unload, so the woken thread ends instead of reporting,
// and the thread is joined before the context is freed.
TCertStorage::~TCertStorage()
{
    if (!FCtx)
        return;
    auto *Ctx = static_cast<PKCS11_CTX *>(FCtx);
    if (F->Slots)
        PKCS11_release_all_slots(Ctx, F->Slots, F->SlotCount);
    if (FWatch)
        FWatch->Stop = true;
    // The module's finalisation wakes a thread waiting for its slot events.
    PKCS11_CTX_unload(Ctx);
    StopWatching();
    PKCS11_CTX_free(Ctx);
}

bool TCertStorage::WatchesByEvents() const
{
    return FWatch && FWatch->Waiter.joinable();
}

void TCertStorage::StartWatching()
{
    // OnSlotEvent has to be set before Open, which starts the watch; without a handler nothing is
    // watched.
    if (!OnSlotEvent || FWatch)
        return;
    auto W = std::make_unique<TWatch>();
    W->Lib = dlopen(QFile::encodeName(FModuleFile).constData(), RTLD_NOW | RTLD_NOLOAD);
    auto Get = W->Lib ? reinterpret_cast<CK_C_GetFunctionList>(dlsym(W->Lib, "C_GetFunctionList")) : nullptr;
    if (!Get || Get(&W->Functions) != CKR_OK || !W->Functions)
        return;
    TWatch *const Watch = W.get();
    FWatch = std::move(W);
    // An event already waiting is one; a module without events is looked at every second.
    CK_SLOT_ID Id = 0;
    const CK_RV Probe = Watch->Functions->C_WaitForSlotEvent
                            ? Watch->Functions->C_WaitForSlotEvent(CKF_DONT_BLOCK, &Id, nullptr)
                            : CKR_FUNCTION_NOT_SUPPORTED;
    if (Probe == CKR_OK || Probe == CKR_NO_EVENT) {
        if (Probe == CKR_OK)
            SlotEvent(Id);
        // The thread only waits and passes the slot id on. SlotEvent runs in the thread Receiver
        // belongs to, so the slot list is not read from here.
        Watch->Waiter = std::thread([this, Watch] {
            while (!Watch->Stop) {
                CK_SLOT_ID Slot = 0;
                const CK_RV Rv = Watch->Functions->C_WaitForSlotEvent(0, &Slot, nullptr);
                if (Watch->Stop || Rv != CKR_OK)
                    return;
                QMetaObject::invokeMethod(
                    Watch->Receiver.get(), [this, Slot] { SlotEvent(Slot); }, Qt::QueuedConnection);
            }
        });
        return;
    }
    Watch->Seen = Watch->Look();
    Watch->Poll = std::make_unique<TTimer>();
    Watch->Poll->SetInterval(1000);
    Watch->Poll->SetOnTimer([this, Watch](TObject *) {
        std::map<CK_SLOT_ID, QByteArray> Now = Watch->Look();
        std::vector<CK_SLOT_ID> Changed;
        // Going from {1: A} to {1: B, 2: C} reports slots 1 and 2: a new label means another
        // token. The second loop adds the slots whose token is gone.
        for (const auto &[Slot, Label] : Now)
            if (auto It = Watch->Seen.find(Slot); It == Watch->Seen.end() || It->second != Label)
                Changed.push_back(Slot);
        for (const auto &[Slot, Label] : Watch->Seen)
            if (!Now.count(Slot))
                Changed.push_back(Slot);
        Watch->Seen = std::move(Now);
        for (CK_SLOT_ID Slot : Changed)
            SlotEvent(Slot);
    });
    Watch->Poll->SetEnabled(true);
}

// The join returns only after the wait for an event has ended, so with a waiting thread the module
// has to be finalised first, as the destructor does.
void TCertStorage::StopWatching()
{
    if (!FWatch)
        return;
    FWatch->Stop = true;
    if (FWatch->Waiter.joinable())
        FWatch->Waiter.join();
    FWatch.reset();
}

// Turns the module's slot id into an index of the present list; a slot that is not in it is
// reported as -1.
void TCertStorage::SlotEvent(unsigned long SlotId)
{
    int Index = -1;
    for (unsigned int i = 0; i < F->SlotCount; ++i)
        if (PKCS11_get_slotid_from_slot(&F->Slots[i]) == SlotId)
            Index = static_cast<int>(i);
    if (OnSlotEvent)
        OnSlotEvent(Index);
}

void TCertStorage::Open()
{
    if (FCtx)
        return;
    if (FModuleFile.isEmpty() || !QFileInfo::exists(FModuleFile))
        throw Exception(QStringLiteral("Modul PKCS#11 \"%1\" nebyl nalezen.").arg(FModuleFile));
    PKCS11_CTX *Ctx = PKCS11_CTX_new();
    if (!Ctx)
        throw Exception(QStringLiteral("Modul PKCS#11 nelze připravit."));
    PKCS11_set_ui_method(Ctx, TContextPinUi::Method(), this);
    if (PKCS11_CTX_load(Ctx, QFile::encodeName(FModuleFile).constData()) != 0) {
        PKCS11_CTX_free(Ctx);
        throw Exception(QStringLiteral("Modul PKCS#11 \"%1\" nelze načíst.").arg(FModuleFile));
    }
    FCtx = Ctx;
    Refresh();
    StartWatching();
}

// Reads the slot list anew. Earlier indexes may then mean other slots, and keys taken from the old
// list must be freed before. After a failure the list is empty, so the methods act as if no token
// were there.
void TCertStorage::Refresh()
{
    if (!FCtx)
        return;
    auto *Ctx = static_cast<PKCS11_CTX *>(FCtx);
    if (F->Slots)
        PKCS11_release_all_slots(Ctx, F->Slots, F->SlotCount);
    F->Slots = nullptr;
    F->SlotCount = 0;
    if (PKCS11_enumerate_slots(Ctx, &F->Slots, &F->SlotCount) != 0) {
        F->Slots = nullptr;
        F->SlotCount = 0;
        throw Exception(QStringLiteral("Sloty modulu PKCS#11 \"%1\" nelze přečíst.").arg(FModuleFile));
    }
}

// Indexes keep their place in the module's list: with tokens in the first and third of three slots
// they are 0 and 2.
std::vector<TCertSlot> TCertStorage::Slots() const
{
    std::vector<TCertSlot> R;
    for (unsigned int i = 0; i < F->SlotCount; ++i)
        if (F->Slots[i].token && F->Slots[i].token->initialized)
            R.push_back({static_cast<int>(i), QString::fromUtf8(F->Slots[i].token->label).trimmed()});
    return R;
}

// Each certificate comes with a reference of its own, which the caller frees; libp11 keeps the
// array itself.
std::vector<X509 *> TCertStorage::Certificates(int SlotIndex)
{
    std::vector<X509 *> R;
    PKCS11_SLOT *S = F->Slot(SlotIndex);
    if (!S)
        return R;
    PKCS11_CERT *Certs = nullptr;
    unsigned int Count = 0;
    if (PKCS11_enumerate_certs(S->token, &Certs, &Count) != 0)
        throw Exception(QStringLiteral("Certifikáty tokenu nelze přečíst."));
    for (unsigned int i = 0; i < Count; ++i)
        if (Certs[i].x509 && X509_up_ref(Certs[i].x509) == 1)
            R.push_back(Certs[i].x509);
    return R;
}

bool TCertStorage::IsLoggedIn(int SlotIndex) const
{
    PKCS11_SLOT *S = F->Slot(SlotIndex);
    int Res = 0;
    return S && PKCS11_is_logged_in(S, 0, &Res) == 0 && Res;
}

void TCertStorage::Login(int SlotIndex, const QByteArray &Pin)
{
    PKCS11_SLOT *S = F->Slot(SlotIndex);
    if (!S)
        throw Exception(QStringLiteral("Token není připojen."));
    // The PIN lives only in this copy, wiped after the login.
    QByteArray Z = Pin;
    Z.append('\0');
    const int Rc = PKCS11_login(S, 0, Z.constData());
    OPENSSL_cleanse(Z.data(), static_cast<size_t>(Z.size()));
    if (Rc != 0)
        throw Exception(QStringLiteral("Přihlášení k tokenu se nezdařilo (chybný PIN nebo zablokovaný token)."));
}

void TCertStorage::Logout(int SlotIndex)
{
    if (PKCS11_SLOT *S = F->Slot(SlotIndex))
        PKCS11_logout(S);
}

// Certificates are compared by content, since Cert may come from an earlier reading. The first
// match decides: null if it has no key on the token. The caller frees the key.
EVP_PKEY *TCertStorage::PrivateKey(int SlotIndex, X509 *Cert)
{
    PKCS11_SLOT *S = F->Slot(SlotIndex);
    if (!S || !Cert)
        return nullptr;
    PKCS11_CERT *Certs = nullptr;
    unsigned int Count = 0;
    if (PKCS11_enumerate_certs(S->token, &Certs, &Count) != 0)
        return nullptr;
    for (unsigned int i = 0; i < Count; ++i) {
        if (!Certs[i].x509 || X509_cmp(Certs[i].x509, Cert) != 0)
            continue;
        PKCS11_KEY *Key = PKCS11_find_key(&Certs[i]);
        return Key ? PKCS11_get_private_key(Key) : nullptr;
    }
    return nullptr;
}

// The order of names outweighs that of folders: the first name found in the last folder wins over
// the second name in the first folder. Empty if none exists.
QString FindPkcs11Module(const QStringList &Names)
{
    static const char *const Folders[] = {"/usr/lib/x86_64-linux-gnu", "/usr/lib/x86_64-linux-gnu/pkcs11", "/usr/lib",
                                          "/usr/lib64", "/usr/local/lib", "/usr/lib/pkcs11"};
    for (const QString &Name : Names)
        for (const char *Folder : Folders) {
            const QString Path = QDir(QString::fromLatin1(Folder)).filePath(Name);
            if (QFileInfo::exists(Path))
                return Path;
        }
    return QString();
}
