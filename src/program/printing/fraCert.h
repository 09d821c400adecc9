#pragma once
// Electronic signing of PDF documents: the process's signing object with its certificate storages
// (TCertObject), the choice of the active certificate, the signing itself with time stamps, and
// the settings frame in which the user decides whether and with which certificate to sign.
//
// On this platform the user's own store ("Windows") is the set of PKCS#11 modules configured for
// the user through p11-kit, and the three token vendors' storages are their Linux PKCS#11 modules.
#include "package/visual/ZpFrame.h"
#include "platform/Exceptions.h"
#include "platform/Variants.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TCertStorage;
class TStream;
class TZpComboBox;
class TZpImBtn;
class TZpImage;
class TZpLabel;
class TZpPanel;
class TZpRadioButton;
class TZpShape;
typedef struct x509_st X509;

enum TSignState : std::uint8_t { sigsUnknown = 0, sigsNo = 1, sigsYesStore = 2 };
enum TBoolean3 { b3NotSet, b3False, b3True };

ZP_DECLARE_EXCEPTION(ESignPDF, Exception);
ZP_DECLARE_EXCEPTION(ESignPDFCertValidate, Exception);

// Writes a trace line to the error log: raised and caught at once, the exception log sees it.
void SignTrace(const QString &Text);

// The signer id of the unattended signing account.
inline constexpr int cUnattendedSignPerID = 888888;
// Idle minutes after which the token is logged out before the next signing.
inline constexpr int cMaxMinutesToLogout = 2;
// The institution's full official name that a signing certificate's organisation must contain.
extern const QString cInstitutionOfficialName;
// The help page on setting up a qualified certificate.
extern const QString cEidasHelpUrl;

// One storage as the signing object makes it: its name, the PKCS#11 module candidates (the first
// that exists is used), and whether its certificate names carry the token's label.
struct TCertStorageDef
{
    QString Name;
    QStringList ModuleFiles;
    bool ByLabel = true;
};
// "Windows" (p11-kit's modules), "TokenME", "SafeNet", "ProID+Q", in search order.
std::vector<TCertStorageDef> DefaultCertStorageDefs();
// The definitions the next TCertObject is made with (tests point them at their own tokens);
// an empty list restores the defaults.
void SetCertStorageDefs(const std::vector<TCertStorageDef> &Defs);

// What signing needs of the program around it: the main window's sign button and settings
// dialog, the PIN dialog and the command-line switches. The defaults do without a window.
struct TSigningHost
{
    // SetSignState of the main window: stores the state and shows it on the sign button.
    std::function<void(int State, bool InError)> SetSignState;
    // Opens the certificate settings (modal).
    std::function<void()> OpenCertSettings;
    // Asks for the token's PIN; false when the user cancelled.
    std::function<bool(const QString &Caption, const QString &Label, QString &Pin)> AskPin;
    // Shows an error to the user.
    std::function<void(const QString &Text)> ShowError;
    // Sees every trace line of the signing (besides the exception log).
    std::function<void(const QString &Text)> Trace;
};
TSigningHost &SigningHost();
// The main window's SetSignState through the host, or the two values alone without a window.
void ApplySignState(int State, bool InError);

class TCertObject
{
public:
    TCertObject();
    virtual ~TCertObject();

    std::vector<std::unique_ptr<TCertStorage>> Storages; // in search order
    std::vector<bool> Enabled;

    // Signing parameters from the server.
    QByteArray FHttpUserName, FHttpPassword;
    std::int32_t FSignPDFServerNum = 0;
    QStringList FSignPDFServerURLArr;
    qint64 FSignatureExtraSpace = 0;
    std::vector<QByteArray> FCAPEM;
    TBoolean3 FIgnoreChainValidationErrors = b3NotSet;
    bool FParamsLoaded = false;
    // The signing PIN of the key was asked for and not given: no further server is tried.
    bool FStopAttempts = false;

    // Loads "Zephro_Sign1" when not loaded yet; false (with a trace line) on failure.
    bool LoadSigningParameters();
    // The trusted CAs of FCAPEM (new references).
    std::vector<X509 *> TrustedCAs() const;

    bool iSignPDF(Variant &GrPodpisID, TStream *st, int SignPageNum, int SignOffsetX, int SignOffsetY, int SignWidth,
                  int SignHeight, int SignAlignmentX, int SignAlignmentY, int FileSignerPerID);
    bool iSignPDFAttempt(int AttemptNum, int ServerNum, const QString &ServerURL, TStream *DocStream, X509 *Cert,
                         void *Key, const std::vector<X509 *> &Chain, int SignPageNum, int SignOffsetX,
                         int SignOffsetY, int SignWidth, int SignHeight, int SignAlignmentX, int SignAlignmentY,
                         const QByteArray &GrSignData, int GrSignWidth, int GrSignHeight);
    // The RFC 3161 exchange with one server (HTTP or HTTPS, with the server's credentials).
    QByteArray PostTimeStampRequest(const QString &ServerURL, const QByteArray &Request);
    // A CRL (GET) or an OCSP answer (POST of the request) from a certificate's own address,
    // without credentials; raises on any failure.
    QByteArray FetchRevocation(const QString &Address, const QByteArray &OcspRequest);
    // A token's slot reported an event: forgets the active certificate when it lies there.
    void EventProcOnSlotEvent(TCertStorage *Storage, int SlotIndex);
};

// Unit-wide state (gSignState, gSignInError and gSignCertName are the main window's).
extern TCertObject *gCertObject;
extern TCertStorage *gSignCertStorage;
extern int gSignCertSlotIndex;
extern bool gSignCertSession;
extern int gSignCertIndex;
extern double gSignLastUse;
extern int gSignPerID;
class TZpFrameCert;
extern TZpFrameCert *gFrameCert;

void FinalizeCertificateStorages();

class TZpFrameCert : public TZpFrame
{
    ZP_CLASSNAME(TZpFrameCert)
public:
    explicit TZpFrameCert(TComponent *AOwner);
    ~TZpFrameCert() override;

    static void UpdateCertificateIndex(TZpComboBox *ZpComboBoxStoreCert);
    static bool IsCertificateValidForOrko(X509 *SignCert, TCertStorage *Storage, const std::vector<X509 *> &StorageCerts);
    static QString GetCertUniqueName(bool OldVariant, const QString &StorageName, X509 *Cert);
    static bool SignPDF(Variant &GrPodpisID, TStream *st, bool Force, int SignPageNum, int SignOffsetX,
                        int SignOffsetY, int SignWidth, int SignHeight, int SignAlignmentX, int SignAlignmentY,
                        int FileSignerPerID);
    // StOut is emptied (and the result false) when nothing was signed.
    static bool cmdSignPDF(const QString &Params, TStream *st, TStream *StOut, QString &SignInfoAsString);

    void ZpFrameDBRefresh();
    void ZpFrameDBSave();
    void ZpRadioButtonSignChange(TObject *Sender);
    void ZpImBtnRefreshCertsPress();

    TZpPanel *ZpPanel2 = nullptr;
    TZpShape *ZpShape1 = nullptr;
    TZpImage *ZpImageIcon = nullptr;
    TZpLabel *ZpLabelSignState = nullptr, *ZpLabelDescription = nullptr, *ZpLabelEidasNapoveda = nullptr;
    TZpLabel *ZpLabelErrorStore = nullptr, *ZpLabel1 = nullptr;
    TZpRadioButton *ZpRadioButtonSignDisabled = nullptr, *ZpRadioButtonSignByCertStore = nullptr;
    TZpComboBox *ZpComboBoxStoreCert = nullptr;
    TZpImBtn *ZpImBtnRefreshCerts = nullptr;
};

// The text of the signature information (pdf_podepsano: and the four further keys).
QString SignInfoText(bool PDFPodepsano, const QString &SouborFsPodpisID, const QString &GrPodpisID,
                     const QString &PodepsalID, const QString &CertName);
