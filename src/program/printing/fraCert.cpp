/*
 * Looks for usable signing certificates on PKCS#11 tokens, remembers the active one and lets the
 * user choose it in a settings frame. TCertObject sets up a storage per definition, and
 * UpdateCertificateIndex walks storages, slots and certificates, keeping those
 * IsCertificateValidForOrko accepts. Given a combo box, it fills the list and drops the active
 * certificate; without one, it activates the certificate named in gSignCertName. The choice and
 * the signing state live in globals shared by the frame and the slot events. gSignCertStorage
 * points into gCertObject and must be cleared before that object is freed.
 */
#include "program/printing/fraCert.h"

#include "program/mainwindow/FormMainZephro.h"
#include "program/printing/CertStorages.h"
#include "program/printing/dlgInputPIN.h"
#include "program/startup/MsgBoxes.h"
#include "program/startup/uDef.h"

#include "package/controls/ZpComboBox.h"
#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpImage.h"
#include "package/controls/ZpLabel.h"
#include "package/controls/ZpRadioButton.h"
#include "package/visual/ZpPanel.h"
#include "platform/DateUtils.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include <openssl/asn1.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <ctime>

const QString cInstitutionOfficialName = QStringLiteral("Univerzita Orko");
const QString cEidasHelpUrl = QStringLiteral("https://wiki.orko.example/zephro/kvalifikovany-certifikat");

// Owns the storages. UpdateCertificateIndex creates it on first need and
// FinalizeCertificateStorages deletes it.
TCertObject *gCertObject = nullptr;
// Borrowed from gCertObject, not owned; null means that no certificate is active.
TCertStorage *gSignCertStorage = nullptr;
int gSignCertSlotIndex = 0;
bool gSignCertSession = false;
// The position of the certificate in the list that Certificates returns for the slot; -1 after the
// active certificate has been forgotten.
int gSignCertIndex = 0;
double gSignLastUse = 0;
int gSignPerID = 0;
// The frame that last registered itself, or null. It decides whether a slot event refreshes the
// page or just searches again.
TZpFrameCert *gFrameCert = nullptr;

// Passes the text to the host's Trace hook when one is set, then raises an ESignPDF carrying the
// same text.
void SignTrace(const QString &Text)
{
    if (SigningHost().Trace)
        SigningHost().Trace(Text);
    // The exception is caught on the spot, so the caller carries on as if nothing had been thrown.
    try {
        throw ESignPDF(Text);
    } catch (const ESignPDF &) {
    }
}

namespace {

std::vector<TCertStorageDef> &StorageDefsOverride()
{
    // A function-level static is created on first use, so SetCertStorageDefs may be called at any
    // point of start-up.
    static std::vector<TCertStorageDef> Defs;
    return Defs;
}

// The busy cursor for a scope.
struct TCertBusy
{
    TCertBusy() { DoStartWorking(crHourGlass); }
    // The destructor also runs when an exception leaves the scope, so each start is matched by a
    // stop.
    ~TCertBusy() { DoStopWorking(); }
};

// Reads the first entry of the given kind from a name, such as the common name, as text. A missing
// entry and a failed conversion both give an empty string.
QString NameEntry(const X509_NAME *Name, int Nid)
{
    const int i = X509_NAME_get_index_by_NID(Name, Nid, -1);
    if (i < 0)
        return QString();
    const ASN1_STRING *s = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(Name, i));
    unsigned char *Utf8 = nullptr;
    // Converts from whatever string type the certificate uses. OpenSSL allocates the buffer, which
    // is released below once the text has been copied.
    const int n = ASN1_STRING_to_UTF8(&Utf8, s);
    if (n < 0)
        return QString();
    const QString R = QString::fromUtf8(reinterpret_cast<const char *>(Utf8), n);
    OPENSSL_free(Utf8);
    return R;
}

// A null or unreadable time gives 0, which loses every comparison of expiry dates below.
TDateTime AsnTime(const ASN1_TIME *t)
{
    struct tm Tm = {};
    if (!t || ASN1_TIME_to_tm(t, &Tm) != 1)
        return 0;
    // Certificate times are in UTC, hence timegm and not mktime, which would shift them by the
    // local zone.
    return UnixToDateTime(static_cast<int64_t>(timegm(&Tm)));
}

// The line the user sees: valid from - valid to : common name (storage). It is for display only;
// the item's identifier is the unique name.
QString CertListText(const QString &StorageName, X509 *Cert)
{
    return DateToStr(AsnTime(X509_get0_notBefore(Cert))) + QStringLiteral(" - ") +
           DateToStr(AsnTime(X509_get0_notAfter(Cert))) + QStringLiteral(" : ") +
           NameEntry(X509_get_subject_name(Cert), NID_commonName) + QStringLiteral(" (") + StorageName + u')';
}

// Releases the references held by the vector and empties it, so no freed pointer stays behind.
void FreeCerts(std::vector<X509 *> &Certs)
{
    for (X509 *c : Certs)
        X509_free(c);
    Certs.clear();
}

// The best candidates so far across all storages: the latest expiry among certificates matching
// the saved name, and the latest among all. An index of -1 means none, or a search without a list.
struct TSelection
{
    double SelectBySaved_DatumDo = 0, SelectByDate_DatumDo = 0;
    int SelectBySaved_ComboIdx = -1, SelectByDate_ComboIdx = -1;
};

// Handles one slot. It adds each accepted certificate to the list, if there is one, and updates
// the two candidates in Sel. Without a list it activates the first certificate that matches the
// saved name.
void UpdateCertificateIndexForStorage(TZpComboBox *List, const QString &StorageName, TCertStorage *Storage,
                                      int SlotIndex, TSelection &Sel)
{
    std::vector<X509 *> Certs = Storage->Certificates(SlotIndex);
    for (std::size_t i = 0; i < Certs.size(); ++i) {
        X509 *Cert = Certs[i];
        // The other certificates of the slot are passed along because they may complete the chain
        // to a CA.
        if (!TZpFrameCert::IsCertificateValidForOrko(Cert, Storage, Certs))
            continue;
        // Two forms of the name are compared below: the one with the storage's name, which also
        // becomes the item's identifier, and the one without it, so a saved name lacking that
        // ending still matches.
        const QString NewName = TZpFrameCert::GetCertUniqueName(false, StorageName, Cert);
        const QString OldName = TZpFrameCert::GetCertUniqueName(true, StorageName, Cert);
        const int Idx = List ? List->AddID(CertListText(StorageName, Cert), Variant(NewName)) : -1;
        const double DatumDo = AsnTime(X509_get0_notAfter(Cert));
        // The comparison is strict, so of two matches with the same expiry the first one stays.
        if (!gSignCertName.isEmpty() && (gSignCertName == NewName || gSignCertName == OldName) &&
            DatumDo > Sel.SelectBySaved_DatumDo) {
            Sel.SelectBySaved_DatumDo = DatumDo;
            Sel.SelectBySaved_ComboIdx = Idx;
            // Only a search without a list activates a certificate, and only while none is active.
            // The break still leads to FreeCerts: the globals keep the slot and position, not the
            // X509 pointer.
            if (!gSignCertStorage && !List) {
                gSignCertStorage = Storage;
                gSignCertSlotIndex = SlotIndex;
                gSignCertSession = true;
                gSignCertIndex = static_cast<int>(i);
                gSignLastUse = Now();
                break;
            }
        }
        // Independent of the saved name: this is the suggestion used when no saved certificate is
        // found.
        if (DatumDo > Sel.SelectByDate_DatumDo) {
            Sel.SelectByDate_DatumDo = DatumDo;
            Sel.SelectByDate_ComboIdx = Idx;
        }
    }
    FreeCerts(Certs);
}

void UpdateCertificateIndexForPKCS11Storage(TZpComboBox *List, bool Enabled, TCertStorage *Storage, TSelection &Sel)
{
    // A search without a list is over once a certificate is active, so the remaining storages are
    // not asked.
    if (!Enabled || (gSignCertStorage && !List))
        return;
    for (const TCertSlot &Slot : Storage->Slots()) {
        try {
            // With ByLabel the token's label becomes part of the name, as in "TokenME - A", so two
            // tokens in the same storage give different entries.
            const QString Name =
                Storage->ByLabel() ? Storage->Name() + QStringLiteral(" - ") + Slot.TokenLabel : Storage->Name();
            UpdateCertificateIndexForStorage(List, Name, Storage, Slot.SlotIndex, Sel);
        } catch (...) {
            // A slot that cannot be searched is left out.
        }
        if (gSignCertStorage && !List)
            break;
    }
}

// Forgets the active certificate; logs the token out when Logout.
void ForgetActiveCertificate(bool Logout)
{
    // The index is invalidated before the token is called, so it is reset whatever the logout
    // does.
    gSignCertIndex = -1;
    if (Logout && gSignCertStorage && gSignCertSession) {
        // A token that is already gone may fail here; its exception is dropped so that the globals
        // below are still cleared.
        try {
            if (gSignCertStorage->IsLoggedIn(gSignCertSlotIndex))
                gSignCertStorage->Logout(gSignCertSlotIndex);
        } catch (...) {
        }
    }
    gSignCertSession = false;
    gSignCertSlotIndex = 0;
    gSignCertStorage = nullptr;
}

} // namespace

// A host that supplies SetSignState takes over the change entirely; the globals are written here
// only when there is no such hook.
void ApplySignState(int State, bool InError)
{
    if (SigningHost().SetSignState) {
        SigningHost().SetSignState(State, InError);
    } else {
        gSignState = State;
        gSignInError = InError;
    }
}

// Each entry gives the storage's name, the possible file names of its module, and whether the
// token's label is added to the name.
std::vector<TCertStorageDef> DefaultCertStorageDefs()
{
    return {
        {QStringLiteral("Windows"), {QStringLiteral("p11-kit-proxy.so")}, false},
        {QStringLiteral("TokenME"), {QStringLiteral("libbit4opki.so"), QStringLiteral("libbit4xpki.so")}, true},
        {QStringLiteral("SafeNet"), {QStringLiteral("libeTPkcs11.so"), QStringLiteral("libeToken.so")}, true},
        {QStringLiteral("ProID+Q"), {QStringLiteral("libproidqcm11.so")}, true},
    };
}

// Takes effect when the next TCertObject is constructed; one that already exists keeps its
// storages. An empty vector brings the defaults back.
void SetCertStorageDefs(const std::vector<TCertStorageDef> &Defs)
{
    StorageDefsOverride() = Defs;
}

TSigningHost &SigningHost()
{
    static TSigningHost Host;
    return Host;
}

// ---------------------------------------------------------------------------------------------
// The signing object

TCertObject::TCertObject()
{
    const std::vector<TCertStorageDef> Defs =
        StorageDefsOverride().empty() ? DefaultCertStorageDefs() : StorageDefsOverride();
    for (const TCertStorageDef &Def : Defs) {
        QString Module;
        // Only absolute paths are tested here, and the first existing file wins. Bare file names
        // fail the test and are left to FindPkcs11Module below.
        for (const QString &File : Def.ModuleFiles)
            if (File.startsWith(u'/') ? QFileInfo::exists(File) : false) {
                Module = File;
                break;
            }
        if (Module.isEmpty())
            Module = FindPkcs11Module(Def.ModuleFiles);
        // A storage is added even without a module, so Storages and Enabled keep the same length
        // and share their index.
        Storages.push_back(std::make_unique<TCertStorage>(Def.Name, Module, Def.ByLabel));
        TCertStorage *S = Storages.back().get();
        // S stays valid when the vector grows, because the storage itself lives on the heap and
        // only its owning pointer moves.
        S->OnSlotEvent = [this, S](int SlotIndex) { EventProcOnSlotEvent(S, SlotIndex); };
        // A storage whose module is missing stays disabled for the whole run.
        Enabled.push_back(!Module.isEmpty());
    }
}

TCertObject::~TCertObject()
{
    // The credentials are wiped before the memory goes back.
    FHttpPassword.fill('\0');
    FHttpUserName.fill('\0');
}

// The caller owns the returned certificates and must release each with X509_free.
std::vector<X509 *> TCertObject::TrustedCAs() const
{
    std::vector<X509 *> R;
    for (const QByteArray &Pem : FCAPEM) {
        BIO *b = BIO_new_mem_buf(Pem.constData(), static_cast<int>(Pem.size()));
        if (!b)
            continue;
        // One text may hold several certificates: texts with two and one give three in all. The
        // loop ends when no further certificate can be read.
        while (X509 *c = PEM_read_bio_X509(b, nullptr, nullptr, nullptr))
            R.push_back(c);
        // Reaching the end of the text leaves an error in OpenSSL's queue, which would otherwise
        // surface in some later call.
        ERR_clear_error();
        BIO_free(b);
    }
    return R;
}

void TCertObject::EventProcOnSlotEvent(TCertStorage *Storage, int SlotIndex)
{
    // An event on another slot leaves the active certificate alone. For the active slot no logout
    // is attempted, and forgetting it first lets the search below start afresh.
    if (gSignCertSession && gSignCertStorage == Storage && gSignCertSlotIndex == SlotIndex)
        ForgetActiveCertificate(false);
    // An existing frame rebuilds its list and state. Otherwise a search without a list is enough,
    // and it ends at once if a certificate is still active.
    if (gFrameCert)
        gFrameCert->ZpFrameDBRefresh();
    else
        TZpFrameCert::UpdateCertificateIndex(nullptr);
}

// The borrowed pointer goes first, so it does not dangle once the storages are destroyed. A later
// UpdateCertificateIndex would create a new object.
void FinalizeCertificateStorages()
{
    gSignCertStorage = nullptr;
    gSignCertSession = false;
    gSignCertSlotIndex = 0;
    gSignCertIndex = 0;
    delete gCertObject;
    gCertObject = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Choosing the certificate

QString TZpFrameCert::GetCertUniqueName(bool OldVariant, const QString &StorageName, X509 *Cert)
{
    // The serial number is taken byte by byte, so leading zero digits stay: the bytes 0A FF give
    // "0AFF".
    const ASN1_INTEGER *Serial = X509_get0_serialNumber(Cert);
    const QByteArray Bytes(reinterpret_cast<const char *>(ASN1_STRING_get0_data(Serial)), ASN1_STRING_length(Serial));
    // A missing name entry leaves its part empty but keeps the separators. The result is compared
    // with the saved gSignCertName, so a change of this format would make saved choices unknown.
    QString R = QString::fromLatin1(Bytes.toHex().toUpper()) + QStringLiteral(" - ") +
                NameEntry(X509_get_subject_name(Cert), NID_commonName) + QStringLiteral(" - ") +
                NameEntry(X509_get_subject_name(Cert), NID_organizationalUnitName) + QStringLiteral(" - ") +
                NameEntry(X509_get_issuer_name(Cert), NID_commonName);
    if (!OldVariant)
        R += QStringLiteral(" * ") + StorageName;
    return R;
}

// Applies the tests in turn: organisation, not self-signed, a verified chain, and a certificate
// policy from a fixed pair. The comparisons that need no chain come first, and a failed test ends
// the check.
bool TZpFrameCert::IsCertificateValidForOrko(X509 *SignCert, TCertStorage *, const std::vector<X509 *> &StorageCerts)
{
    if (!SignCert)
        return false;
    // A part of the organisation's name is enough, but upper and lower case must agree.
    if (!NameEntry(X509_get_subject_name(SignCert), NID_organizationName).contains(cInstitutionOfficialName))
        return false;
    // The 0 asks for a comparison of the certificate's own fields without verifying its signature.
    if (X509_self_signed(SignCert, 0) == 1)
        return false;
    // The chain to a trusted CA: the system's CAs and those the server names for signing; the
    // storage's other certificates may serve as intermediates.
    {
        X509_STORE *Store = X509_STORE_new();
        X509_STORE_CTX *Ctx = X509_STORE_CTX_new();
        STACK_OF(X509) *Untrusted = sk_X509_new_null();
        bool Ok = Store && Ctx && Untrusted;
        // Without gCertObject the check relies on the system's CAs alone. These certificates are
        // owned here and released below.
        std::vector<X509 *> Cas = gCertObject ? gCertObject->TrustedCAs() : std::vector<X509 *>();
        if (Ok) {
            X509_STORE_set_default_paths(Store);
            // The store takes its own reference, so releasing the Cas entries afterwards is
            // correct.
            for (X509 *c : Cas)
                X509_STORE_add_cert(Store, c);
            // The stack borrows the pointers without adding a reference; the certificates still
            // belong to the caller.
            for (X509 *c : StorageCerts)
                if (c != SignCert)
                    sk_X509_push(Untrusted, c);
            // Only 1 means success: X509_verify_cert can also return a negative value, which must
            // not count as true.
            Ok = X509_STORE_CTX_init(Ctx, Store, SignCert, Untrusted) == 1 && X509_verify_cert(Ctx) == 1;
        }
        if (!Ok) {
            // The reason has to be read before the context is freed below.
            const int Err = Ctx ? X509_STORE_CTX_get_error(Ctx) : 0;
            // Thrown and caught in place, so a rejected certificate reaches the caller just as a
            // false result.
            try {
                throw ESignPDFCertValidate(QStringLiteral("Certifikát %1 neprošel ověřením: %2")
                                               .arg(NameEntry(X509_get_subject_name(SignCert), NID_commonName),
                                                    QString::fromLatin1(X509_verify_cert_error_string(Err))));
            } catch (const ESignPDFCertValidate &) {
            }
        }
        ERR_clear_error();
        for (X509 *c : Cas)
            X509_free(c);
        // Frees the stack alone. Freeing its elements too would release certificates the caller
        // releases later.
        sk_X509_free(Untrusted);
        X509_STORE_CTX_free(Ctx);
        X509_STORE_free(Store);
        if (!Ok)
            return false;
    }
    // Returns a decoded copy that has to be freed, or null when the extension is absent; a
    // certificate without policies is refused.
    auto *Policies = static_cast<CERTIFICATEPOLICIES *>(X509_get_ext_d2i(SignCert, NID_certificate_policies, nullptr, nullptr));
    if (!Policies)
        return false;
    bool Qualified = false;
    for (int i = 0; i < sk_POLICYINFO_num(Policies) && !Qualified; ++i) {
        char Oid[128];
        // The last argument asks for the numeric form, so the comparison does not depend on names
        // OpenSSL may know for the policy.
        OBJ_obj2txt(Oid, sizeof Oid, sk_POLICYINFO_value(Policies, i)->policyid, 1);
        const QLatin1String Text(Oid);
        // Either of the two policies is enough, and the loop stops at the first hit.
        Qualified = Text == QLatin1String("0.4.0.194112.1.2") || Text == QLatin1String("0.4.0.194112.1.3");
    }
    CERTIFICATEPOLICIES_free(Policies);
    return Qualified;
}

// Works in two ways. With a combo box it logs out the active certificate, lists all usable ones
// and preselects one; without a box it only tries to activate the saved certificate.
void TZpFrameCert::UpdateCertificateIndex(TZpComboBox *ZpComboBoxStoreCert)
{
    if (!gCertObject)
        gCertObject = new TCertObject;
    // A search without a list keeps a certificate that is already active, along with its login.
    if (gSignCertStorage && !ZpComboBoxStoreCert)
        return;
    TCertBusy Busy;
    if (ZpComboBoxStoreCert)
        ZpComboBoxStoreCert->Clear();
    TSelection Sel;
    // Reached only with a combo box, because of the return above. Listing therefore starts with no
    // active certificate.
    if (gSignCertStorage)
        ForgetActiveCertificate(true);
    gSignLastUse = Now();
    // The server's trusted CAs take part in the certificates' check.
    gCertObject->LoadSigningParameters();
    for (std::size_t i = 0; i < gCertObject->Storages.size(); ++i) {
        TCertStorage *S = gCertObject->Storages[i].get();
        // An open storage is tried again on every pass, even if its last refresh failed. A closed
        // one is opened only while still enabled, so a failed Open is not repeated on later
        // passes.
        if (S->IsOpen()) {
            gCertObject->Enabled[i] = true;
            try {
                S->Refresh();
            } catch (...) {
                gCertObject->Enabled[i] = false;
            }
        } else if (gCertObject->Enabled[i]) {
            try {
                S->Open();
            } catch (...) {
                gCertObject->Enabled[i] = false;
            }
        }
    }
    // A separate loop, so every storage has been opened or refreshed before the first one is
    // searched.
    for (std::size_t i = 0; i < gCertObject->Storages.size(); ++i)
        UpdateCertificateIndexForPKCS11Storage(ZpComboBoxStoreCert, gCertObject->Enabled[i],
                                               gCertObject->Storages[i].get(), Sel);
    // There is no error when signing is off or a certificate is active. A pass with a combo box
    // activates none, so any state but sigsNo counts as an error here until a pass without a box
    // finds the certificate.
    gSignInError = !(gSignState == sigsNo || (gSignCertStorage && gSignCertSlotIndex >= 0 && gSignCertIndex >= 0));
    if (ZpComboBoxStoreCert) {
        // The saved certificate goes before the one that expires last. If neither exists, both
        // indexes are -1 and nothing is selected.
        ZpComboBoxStoreCert->SetItemIndexPrg(Sel.SelectBySaved_ComboIdx >= 0 ? Sel.SelectBySaved_ComboIdx
                                                                              : Sel.SelectByDate_ComboIdx);
        ZpComboBoxStoreCert->SetValueToEnter();
    }
    ApplySignState(gSignState, gSignInError);
}

// ---------------------------------------------------------------------------------------------
// The frame

TZpFrameCert::TZpFrameCert(TComponent *AOwner) : TZpFrame(AOwner)
{
    SetName(QStringLiteral("ZpFrameCert"));
    SetTranslateModul(trmGlobal);
    SetStateButton(TSetOfExStateButton{esbRefresh});
    SetBounds(0, 0, 435, 399);
    Constraints()->SetMinWidth(360);
    Constraints()->SetMinHeight(200);

    Padding()->SetMargins(8, 0, 8, 4);
    auto Label = [this](TWinControl *Parent, const QString &Name, const QString &Text) {
        auto *L = new TZpLabel(this);
        L->SetName(Name);
        L->SetParent(Parent);
        L->SetAutoSize(false);
        L->SetHTMLEnabled(true);
        L->SetWordWrap(true);
        L->SetText(Text);
        return L;
    };
    // A row of the page: a panel across the page, stacked under the rows before it.
    int RowTop = 0;
    // RowTop places each row under the earlier ones: the first three begin at 0, 72 and 98. The
    // rows must therefore be created in the order in which they are to appear.
    auto Row = [this, &RowTop](const QString &Name, int Height, int Indent) {
        auto *P = new TZpPanel(this);
        P->SetName(Name);
        P->SetParent(this);
        P->SetCaption(QString());
        P->SetBounds(0, RowTop, 435, Height);
        P->Padding()->SetMargins(Indent, 2, 0, 2);
        P->SetAlign(alTop);
        RowTop += Height;
        return P;
    };
    ZpPanel2 = Row(QStringLiteral("ZpPanel2"), 72, 0);
    ZpImageIcon = new TZpImage(this);
    ZpImageIcon->SetName(QStringLiteral("ZpImageIcon"));
    ZpImageIcon->SetParent(ZpPanel2);
    ZpImageIcon->SetImageListForControlType(ilt64);
    ZpImageIcon->SetImageIndex(394);
    ZpImageIcon->SetBounds(0, 0, 68, 64);
    ZpImageIcon->SetAlign(alLeft);
    ZpLabelSignState = Label(ZpPanel2, QStringLiteral("ZpLabelSignState"), QString());
    ZpLabelSignState->SetBounds(68, 0, 30, 64);
    ZpLabelSignState->SetAlign(alLeft);
    ZpLabelDescription = Label(
        ZpPanel2, QStringLiteral("ZpLabelDescription"),
        QStringLiteral("Chcete podepisovat elektronické rozhodnutí pomocí certifikátu? <b>Zadejte cestu k certifikátu a "
                       "heslo a nebo vyberte certifikát z klíčenky.</b> Nastavení lze později změnit v horní liště s "
                       "tlačítky."));
    ZpLabelDescription->SetAlign(alClient);

    auto Radio = [this](TWinControl *Parent, const QString &Name, const QString &Caption) {
        auto *R = new TZpRadioButton(this);
        R->SetName(Name);
        R->SetParent(Parent);
        R->SetCaption(Caption);
        // The two buttons sit on different panels, so it is the common group index, not the
        // parent, that they share.
        R->SetGroupIndex(1);
        R->SetAlign(alClient);
        return R;
    };
    ZpRadioButtonSignDisabled =
        Radio(Row(QStringLiteral("ZpPanelSignDisabled"), 26, 0), QStringLiteral("ZpRadioButtonSignDisabled"),
              QStringLiteral("Nepodepisovat"));
    ZpRadioButtonSignByCertStore =
        Radio(Row(QStringLiteral("ZpPanelSignByCertStore"), 26, 0), QStringLiteral("ZpRadioButtonSignByCertStore"),
              QStringLiteral("Podepisovat - vyberte certifikát uložený na USB tokenu eIDAS:"));

    TZpPanel *CertRow = Row(QStringLiteral("ZpPanelStoreCert"), 28, 20);
    ZpComboBoxStoreCert = new TZpComboBox(this);
    ZpComboBoxStoreCert->SetName(QStringLiteral("ZpComboBoxStoreCert"));
    ZpComboBoxStoreCert->SetParent(CertRow);
    ZpComboBoxStoreCert->SetCaption(QStringLiteral("certifikát"));
    ZpComboBoxStoreCert->SetLabelVisible(false);
    ZpComboBoxStoreCert->SetRequiredValue(true);
    ZpComboBoxStoreCert->SetAlign(alClient);

    TZpPanel *EidasRow = Row(QStringLiteral("ZpPanelEidas"), 24, 20);
    ZpLabelEidasNapoveda = Label(EidasRow, QStringLiteral("ZpLabelEidasNapoveda"),
                                 QStringLiteral("<ico src=\"idx:8\"> <u><font color=blue>WIKI, Návod na nastavení "
                                                "kvalifikovaného certifikátu - eIDAS</font></u>"));
    ZpLabelEidasNapoveda->SetAlign(alClient);
    ZpLabelEidasNapoveda->SetCursor(crHandPoint);
    ZpLabelEidasNapoveda->OnClick = [](TObject *) { QDesktopServices::openUrl(QUrl(cEidasHelpUrl)); };

    TZpPanel *ErrorRow = Row(QStringLiteral("ZpPanelErrorStore"), 30, 20);
    ZpImBtnRefreshCerts = new TZpImBtn(this);
    ZpImBtnRefreshCerts->SetName(QStringLiteral("ZpImBtnRefreshCerts"));
    ZpImBtnRefreshCerts->SetParent(ErrorRow);
    ZpImBtnRefreshCerts->SetCaption(QStringLiteral("Obnovit seznam"));
    ZpImBtnRefreshCerts->SetImageIndex(12);
    ZpImBtnRefreshCerts->SetBounds(300, 0, 130, 26);
    ZpImBtnRefreshCerts->SetAlign(alRight);
    ZpImBtnRefreshCerts->OnPress = [this](TObject *) { ZpImBtnRefreshCertsPress(); };
    ZpLabelErrorStore = Label(ErrorRow, QStringLiteral("ZpLabelErrorStore"),
                              QStringLiteral("<ico src=\"idx:168\"><font color=red><b>Klíčenka není připojena?</b></font>"));
    ZpLabelErrorStore->SetAlign(alClient);
    ZpLabelErrorStore->SetVisible(false);

    ZpLabel1 = Label(Row(QStringLiteral("ZpPanelLegend"), 120, 0), QStringLiteral("ZpLabel1"),
                     QStringLiteral("Stav podepisování<br>\r\n<ico src=\"idx:171\"> neznámý, při prvním pokusu o "
                                    "podepsání se zobrazí tento dialog<br>\r\n<ico src=\"idx:169\"> podepisovat "
                                    "vždy<br>\r\n<ico src=\"idx:170\"> nepodepisovat nikdy<br>\r\n<ico "
                                    "src=\"idx:168\"> klíčenka není k dispozici - při dalším pokusu o podepsání se "
                                    "zobrazí tento dialog<br>"));
    ZpLabel1->SetAlign(alClient);

    // The handlers are set after the controls are built, since they use the combo box and the
    // labels.
    ZpRadioButtonSignDisabled->OnChange = [this](TObject *Sender) { ZpRadioButtonSignChange(Sender); };
    ZpRadioButtonSignByCertStore->OnChange = [this](TObject *Sender) { ZpRadioButtonSignChange(Sender); };
    OnDBRefresh = [this](TObject *) { ZpFrameDBRefresh(); };
    OnDBSave = [this](TObject *) { ZpFrameDBSave(); };
    // The page may close only when its values equal the ones recorded on entry.
    OnCanClose = [this](TObject *, bool &CanClose) { CanClose = AreAllValuesEqualEnter(true, nullptr); };
    // From now on slot events refresh this frame.
    gFrameCert = this;
}

TZpFrameCert::~TZpFrameCert()
{
    // A newer frame may have registered itself meanwhile, and its entry must survive the end of
    // this one.
    if (gFrameCert == this)
        gFrameCert = nullptr;
}

void TZpFrameCert::ZpFrameDBRefresh()
{
    // Both passes are needed, in this order: the first fills the list and forgets the active
    // certificate, the second activates the saved one and so settles gSignInError for the lines
    // below.
    UpdateCertificateIndex(ZpComboBoxStoreCert);
    UpdateCertificateIndex(nullptr);
    ZpLabelErrorStore->SetVisible(gSignInError);
    // The numbers are the icons of the legend: 168 for an unavailable token, 170 for never sign,
    // 169 for always sign and 171 for an unknown state.
    int Icon = 168;
    if (!gSignInError)
        Icon = gSignState == sigsNo ? 170 : gSignState == sigsYesStore ? 169 : 171;
    ZpLabelSignState->SetText(QStringLiteral("<ico src=\"idx:%1\">").arg(Icon));
    ZpRadioButtonSignByCertStore->SetCheckedPlain(gSignState == sigsYesStore);
    // An unknown state is shown as signing off, so one of the two buttons is checked in every
    // state.
    ZpRadioButtonSignDisabled->SetCheckedPlain(gSignState != sigsYesStore);
    // The null Sender marks a call from code: it adjusts the combo box without reading the tokens
    // a third time.
    ZpRadioButtonSignChange(nullptr);
    SetAllValueToEnter(true);
}

void TZpFrameCert::ZpRadioButtonSignChange(TObject *Sender)
{
    // Both buttons report their change here, so the two are tested together and the list opens
    // only when the choice is unambiguous.
    if (ZpRadioButtonSignByCertStore->Checked() && !ZpRadioButtonSignDisabled->Checked()) {
        ZpComboBoxStoreCert->SetReadOnly(false);
        // Only a change reported by a button re-reads the tokens.
        if (Sender)
            ZpImBtnRefreshCertsPress();
    } else {
        ZpComboBoxStoreCert->SetReadOnly(true);
    }
}

void TZpFrameCert::ZpImBtnRefreshCertsPress()
{
    UpdateCertificateIndex(ZpComboBoxStoreCert);
}

void TZpFrameCert::ZpFrameDBSave()
{
    // The selected item's identifier is its unique name. It must be stored before the refresh at
    // the end, which looks for the certificate by this name; no selection stores an empty name.
    gSignCertName = ZpComboBoxStoreCert->GetItemIndexPrg() >= 0 ? ZpComboBoxStoreCert->GetComboStrID() : QString();
    auto Set = ApplySignState;
    // Signing without a valid certificate is still stored as switched on, but marked as an error.
    if (!ZpRadioButtonSignByCertStore->Checked())
        Set(sigsNo, false);
    else if (ZpComboBoxStoreCert->Valid())
        Set(sigsYesStore, false);
    else
        Set(sigsYesStore, true);
    ZpFrameDBRefresh();
}

// Builds space-separated key:value items, beginning with a space so the result can be appended to
// other text. An unsigned PDF gives just " pdf_podepsano:false"; for a signed one, empty values
// are left out.
QString SignInfoText(bool PDFPodepsano, const QString &SouborFsPodpisID, const QString &GrPodpisID,
                     const QString &PodepsalID, const QString &CertName)
{
    // Doubles inner quotes and wraps the whole item, so a certificate name A "B" becomes
    // "cert_name:A ""B""". The copy is needed because replace changes the string it is called on.
    auto Quoted = [](const QString &Item) { return u'"' + QString(Item).replace(u'"', QStringLiteral("\"\"")) + u'"'; };
    QString R = QStringLiteral(" pdf_podepsano:") + (PDFPodepsano ? QStringLiteral("true") : QStringLiteral("false"));
    if (!PDFPodepsano)
        return R;
    if (!SouborFsPodpisID.isEmpty())
        R += QStringLiteral(" soubor_fs_podpis_id:") + SouborFsPodpisID;
    if (!GrPodpisID.isEmpty())
        R += QStringLiteral(" gr_podpis_id:") + GrPodpisID;
    if (!PodepsalID.isEmpty())
        R += u' ' + Quoted(QStringLiteral("podepsal_id:") + PodepsalID);
    if (!CertName.isEmpty())
        R += u' ' + Quoted(QStringLiteral("cert_name:") + CertName);
    return R;
}
