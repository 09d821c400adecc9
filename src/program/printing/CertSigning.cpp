// Signing a PDF with the active certificate: the signing parameters from the server, the token
// login, the signature picture, and up to three time-stamp servers tried in turn.
#include "program/printing/fraCert.h"

#include "program/printing/CertStorages.h"
#include "program/mainwindow/FormMainZephro.h"
#include "program/startup/dm.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "program/startup/uDef.h"
#include "program/startup/uTamso.h"
#include "program/startup/uZephro.h"
#include "program/printing/PdfSignature.h"
#include "program/printing/SignRevocation.h"

#include "package/messaging/ZpZephro.h"
#include "platform/DateUtils.h"
#include "platform/Streams.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QUrl>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cmath>
#include <memory>
#include <utility>

namespace {

// How long one time-stamp server may take to answer.
constexpr int cTimeStampTimeoutMs = 30000;

// Holds one data module for a query and closes it at the end of the scope, so the early returns on
// failed queries need no cleanup of their own.
struct TDmGuard
{
    TdmZpFrame *Dm = new TdmZpFrame();
    ~TDmGuard() { DMCloseFreeAndNil(Dm); }
};

// A PDF measures in points, 72 to an inch of 25.4 mm. The fraction is cut off, not rounded: 50 mm
// gives 141.73 and so 141 points.
int MmToPoints(int Mm)
{
    return static_cast<int>(std::trunc(Mm / 25.4 * 72.0));
}

QString BoolText(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

// Reads the signing parameters from the server and keeps them in the object. False means that the
// query failed or did not give exactly one record; iSignPDF then gives up before it touches the
// token. An empty user name is still a success: time stamps are then asked for without
// credentials.
bool TCertObject::LoadSigningParameters()
{
    if (FParamsLoaded)
        return true;
    TDmGuard G;
    if (!FastQueryOpen(G.Dm, QStringLiteral("Zephro_Sign1"), qaView, {}, QString(), cFetchAll, false)) {
        SignTrace(QStringLiteral("2018-10-23 07-57-00 Error in initializing signing parameters!"));
        return false;
    }
    if (!DMCheck(G.Dm) || G.Dm->smResultSet->RecordCount() != 1) {
        SignTrace(QStringLiteral("2020-04-24 07-01-00 Error in initializing signing parameters - invalid record count!"));
        return false;
    }
    FSignPDFServerNum = 0;
    FHttpUserName = GetStrField(G.Dm, QStringLiteral("http_username"), QString()).toUtf8();
    FHttpPassword = GetStrField(G.Dm, QStringLiteral("http_password"), QString()).toUtf8();
    // The list has three entries even when some addresses are empty. An empty one fails in
    // PostTimeStampRequest as invalid and uses up one attempt before the next server's turn.
    FSignPDFServerURLArr = {GetStrField(G.Dm, QStringLiteral("http_url1"), QString()),
                            GetStrField(G.Dm, QStringLiteral("http_url2"), QString()),
                            GetStrField(G.Dm, QStringLiteral("http_url3"), QString())};
    gSignPerID = GetIntField(G.Dm, QStringLiteral("podepisujici_id"), -999);
    FSignatureExtraSpace = GetIntField(G.Dm, QStringLiteral("signature_extra_space"), 0);
    // Emptied first, because the parameters may be read more than once and the certificates would
    // pile up. The nine fields may have gaps: with only ca_pem1 and ca_pem4 filled, the list has
    // two entries.
    FCAPEM.clear();
    for (int i = 1; i <= 9; ++i) {
        const QByteArray Pem = GetStrField(G.Dm, QStringLiteral("ca_pem%1").arg(i), QString()).toLatin1();
        if (!Pem.isEmpty())
            FCAPEM.push_back(Pem);
    }
    // A missing field reads as -1 and, like any value but 0 and 1, ends as not set. Only b3False
    // makes iSignPDFAttempt refuse an unknown revocation state.
    switch (GetIntField(G.Dm, QStringLiteral("ignore_chain_validation_errors_in_handler"), -1)) {
    case 0: FIgnoreChainValidationErrors = b3False; break;
    case 1: FIgnoreChainValidationErrors = b3True; break;
    default: FIgnoreChainValidationErrors = b3NotSet; break;
    }
    // Loaded for good only with a user name; otherwise the next signing asks again.
    FParamsLoaded = !FHttpUserName.isEmpty();
    return true;
}

namespace {

// One exchange with a time-stamp, OCSP or CRL server: POST of Body (GET when ContentType is empty),
// the reply's status in Status (0: no answer at all, the reason in Error).
QByteArray SignHttpExchange(const QUrl &Url, const QByteArray &ContentType, const QByteArray &Body,
                            const QByteArray &Authorization, const std::vector<QByteArray> &CaPems, int &Status,
                            QString &Error, int &NetworkError)
{
    QNetworkAccessManager Manager;
    QNetworkRequest Req(Url);
    if (!ContentType.isEmpty())
        Req.setHeader(QNetworkRequest::ContentTypeHeader, ContentType);
    Req.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("IS_Orko_ZEPHRO"));
    // A transfer that stalls this long is aborted, which finishes the reply and so ends the event
    // loop below. Without it a silent server could hold up the signing for good.
    Req.setTransferTimeout(cTimeStampTimeoutMs);
    if (!Authorization.isEmpty())
        Req.setRawHeader(QByteArrayLiteral("Authorization"), Authorization);
    if (Url.scheme() == u"https") {
        // The system's CAs and the server's trusted ones; no other certificate is accepted.
        QSslConfiguration Ssl = QSslConfiguration::defaultConfiguration();
        QList<QSslCertificate> Cas = Ssl.caCertificates();
        for (const QByteArray &Pem : CaPems)
            Cas += QSslCertificate::fromData(Pem, QSsl::Pem);
        Ssl.setCaCertificates(Cas);
        Req.setSslConfiguration(Ssl);
    }
    // Locals go in reverse order, so the reply is deleted before Manager, its parent, which would
    // otherwise delete it a second time.
    std::unique_ptr<QNetworkReply> Reply(ContentType.isEmpty() ? Manager.get(Req) : Manager.post(Req, Body));
    QEventLoop Loop;
    QObject::connect(Reply.get(), &QNetworkReply::finished, &Loop, &QEventLoop::quit);
    // The caller waits here while the event loop keeps the network running. User input is held
    // back, so no click or key is handled in the middle of a signing. The test comes first because
    // a finished reply does not emit its signal again, and the loop would not end.
    if (!Reply->isFinished())
        Loop.exec(QEventLoop::ExcludeUserInputEvents);
    Status = Reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    NetworkError = int(Reply->error());
    Error = Reply->errorString();
    return Reply->readAll();
}

} // namespace

// The way to the network that iSignPDFAttempt hands to CollectRevocationData. An empty OcspRequest
// leaves the content type empty, so SignHttpExchange sends a GET; otherwise the request goes as a
// POST. No credentials are passed on, and a status other than 200 is raised as ESignPDF.
QByteArray TCertObject::FetchRevocation(const QString &Address, const QByteArray &OcspRequest)
{
    const QUrl Url(Address);
    if (!Url.isValid() || (Url.scheme() != u"http" && Url.scheme() != u"https"))
        throw ESignPDF(QStringLiteral("Neplatná adresa %1.").arg(Address));
    int Status = 0, NetworkError = 0;
    QString Error;
    const QByteArray Answer =
        SignHttpExchange(Url, OcspRequest.isEmpty() ? QByteArray() : QByteArrayLiteral("application/ocsp-request"),
                         OcspRequest, QByteArray(), FCAPEM, Status, Error, NetworkError);
    if (Status != 200)
        throw ESignPDF(Status == 0 ? Error : QStringLiteral("HTTP %1").arg(Status));
    return Answer;
}

QByteArray TCertObject::PostTimeStampRequest(const QString &ServerURL, const QByteArray &Request)
{
    const QUrl Url(ServerURL);
    if (!Url.isValid() || (Url.scheme() != u"http" && Url.scheme() != u"https"))
        throw ESignPDF(QStringLiteral("Neplatná adresa serveru časových razítek."));
    // The credentials never travel in clear: an http:// server is asked without them.
    QByteArray Header;
    if (!FHttpUserName.isEmpty() && Url.scheme() == u"https") {
        QByteArray Credentials = FHttpUserName + ':' + FHttpPassword;
        Header = "Basic " + Credentials.toBase64();
        Credentials.fill('\0');
    }
    int Status = 0, NetworkError = 0;
    QString Error;
    const QByteArray Answer = SignHttpExchange(Url, QByteArrayLiteral("application/timestamp-query"), Request, Header,
                                               FCAPEM, Status, Error, NetworkError);
    Header.fill('\0');
    if (Status == 0) {
        SignTrace(QStringLiteral("SignPDFHTTPSErrorEvent - ErrorCode:%1 - FATAL LOCAL").arg(NetworkError));
        throw ESignPDF(QStringLiteral("Server časových razítek není dostupný: %1").arg(Error));
    }
    if (Status != 200) {
        SignTrace(QStringLiteral("SignPDFTSPErrorHTTPEvent - ResponseCode:%1").arg(Status));
        throw ESignPDF(QStringLiteral("Server časových razítek odpověděl chybou HTTP %1.").arg(Status));
    }
    return Answer;
}

// One try with one server. Success puts the signed document into DocStream; a failure before that
// leaves it as it was for the next try. An Exception or std::exception from the signing is traced
// and becomes false, but a signing PIN that was given and failed is raised at the end. Cert, Key
// and Chain stay the caller's.
bool TCertObject::iSignPDFAttempt(int AttemptNum, int ServerNum, const QString &ServerURL, TStream *DocStream,
                                  X509 *Cert, void *Key, const std::vector<X509 *> &Chain, int SignPageNum,
                                  int SignOffsetX, int SignOffsetY, int SignWidth, int SignHeight, int SignAlignmentX,
                                  int SignAlignmentY, const QByteArray &GrSignData, int GrSignWidth, int GrSignHeight)
{
    const QString Where = QStringLiteral("Attempt: %1, ServerNum: %2, ServerURL: %3").arg(AttemptNum).arg(ServerNum).arg(ServerURL);
    if (AttemptNum > 1)
        SignTrace(QStringLiteral("Start - ") + Where);
    bool Result = false;
    std::vector<X509 *> Cas = TrustedCAs();
    // A key's own login (the signing PIN) comes before the time stamp is asked for.
    TCertStorage *const Storage = gSignCertStorage;
    // The counters run on across attempts. Noting them here lets the end of the method see what
    // this attempt did: 2 before and 3 after means that it asked for the signing PIN once.
    const int PinAsked = Storage ? Storage->ContextPinAsked() : 0;
    const int PinGiven = Storage ? Storage->ContextPinGiven() : 0;
    bool TimeStampAsked = false;
    try {
        const QByteArray Pdf = StreamToStr(DocStream);
        TPdfSignRequest R;
        R.Cert = Cert;
        R.Key = static_cast<EVP_PKEY *>(Key);
        R.Chain = Chain;
        R.ExtraSpace = FSignatureExtraSpace;
        R.TrustedCAs = Cas;
        R.Placement.PageNum = SignPageNum;
        // An offset counts only as a pair: X 10 with Y -1 makes both -1. The size below follows
        // the same rule, and one side under 1 mm makes both 0.
        R.Placement.OffsetX = SignOffsetX < 0 || SignOffsetY < 0 ? -1 : MmToPoints(SignOffsetX);
        R.Placement.OffsetY = SignOffsetX < 0 || SignOffsetY < 0 ? -1 : MmToPoints(SignOffsetY);
        R.Placement.Width = SignWidth < 1 || SignHeight < 1 ? 0 : MmToPoints(SignWidth);
        R.Placement.Height = SignWidth < 1 || SignHeight < 1 ? 0 : MmToPoints(SignHeight);
        R.Placement.AlignmentX = SignAlignmentX;
        R.Placement.AlignmentY = SignAlignmentY;
        R.Placement.Picture = GrSignData;
        R.Placement.PictureWidth = GrSignWidth;
        R.Placement.PictureHeight = GrSignHeight;
        // The chain's revocation data goes into the signature; a revoked certificate stops it
        // whatever the chain switch says. Data that cannot be had is an error of the chain, which
        // the switch lets pass (1, or not set) or not (0).
        const TRevocationData Revocation = CollectRevocationData(
            Cert, Chain, Cas, [this](const QString &Address, const QByteArray &Body) { return FetchRevocation(Address, Body); });
        for (const QString &Unknown : Revocation.Unknown)
            SignTrace(QStringLiteral("Revocation unknown - ") + Unknown);
        if (!Revocation.Unknown.isEmpty() && FIgnoreChainValidationErrors == b3False)
            throw ESignPDFCertValidate(QStringLiteral("Stav odvolání certifikátu nelze ověřit: ") + Revocation.Unknown.first());
        R.AdobeRevocationInfo = AdobeRevocationInfo(Revocation);
        // The flag is set before the request goes out. From then on a failure is not taken for a
        // failed signing PIN, and iSignPDF may go on to the next server.
        R.TimeStamp = [this, &ServerURL, &TimeStampAsked](const QByteArray &Req) {
            TimeStampAsked = true;
            return PostTimeStampRequest(ServerURL, Req);
        };
        if (gSignPerID == cUnattendedSignPerID)
            SignTrace(SignPageNum < -2 ? QStringLiteral("SignPageNum(%1) < -2").arg(SignPageNum) : QStringLiteral("OK"));
        const QByteArray Signed = SignPdfDocument(Pdf, R);
        // The stream changes only once the whole signed document is there.
        StrToStream(Signed, DocStream);
        Result = true;
    } catch (const Exception &e) {
        SignTrace(e.Message);
    } catch (const std::exception &e) {
        SignTrace(QString::fromLocal8Bit(e.what()));
    }
    for (X509 *c : Cas)
        X509_free(c);
    // Back to the start for whoever reads the stream next: the following attempt or, after a
    // success, the caller.
    DocStream->SetPosition(0);
    if (AttemptNum > 1 || !Result)
        SignTrace(QStringLiteral("Stop - ") + Where + QStringLiteral(", Result = ") + BoolText(Result));
    // The key's use failed at its own login: the signing PIN is never tried again by itself (a
    // token counts wrong PINs), and a wrong one fails like a failed token login.
    if (!Result && Storage && !TimeStampAsked && Storage->ContextPinAsked() > PinAsked) {
        // Ends the loop in iSignPDF. If the PIN was asked for but none was given, the attempt just
        // returns false; if one was given, the exception also makes iSignPDF drop the token
        // session.
        FStopAttempts = true;
        if (Storage->ContextPinGiven() > PinGiven)
            throw ESignPDF(QStringLiteral("Ověření podpisového PIN (QPIN) se nezdařilo (chybný PIN nebo zablokovaný token)."));
    }
    return Result;
}

// Signs st with the chosen certificate: first the parameters, then the signature picture, the
// token login, the certificate with its key, and last the attempts. False means that the document
// was not signed; a failed login or signing PIN comes out as an exception. GrPodpisID gets a value
// only with a picture, and keeps it even if the signing then fails.
bool TCertObject::iSignPDF(Variant &GrPodpisID, TStream *st, int SignPageNum, int SignOffsetX, int SignOffsetY,
                           int SignWidth, int SignHeight, int SignAlignmentX, int SignAlignmentY, int FileSignerPerID)
{
    if (!LoadSigningParameters())
        return false;
    GrPodpisID = Null();
    QByteArray GrSignData;
    int GrSignWidth = 0, GrSignHeight = 0;
    // For page numbers below -2 or without a person, the signing goes on with no picture. Once a
    // picture is wanted it is required: a failed query or a record count other than one ends the
    // signing.
    if (SignPageNum >= -2 && FileSignerPerID > 0) {
        TDmGuard G;
        if (!FastQueryOpen(G.Dm, QStringLiteral("Zephro_GrSign1"), qaView,
                           {Variant("PER_ID"), Variant(FileSignerPerID), Variant("XXXUID"), Variant(0)})) {
            SignTrace(QStringLiteral("2020-04-24 06-25-00 Error in initializing sign image!"));
            return false;
        }
        if (!DMCheck(G.Dm) || G.Dm->smResultSet->RecordCount() != 1) {
            SignTrace(QStringLiteral("2020-06-02 14-49-00 Error in initializing sign image!"));
            return false;
        }
        GrSignData = GetBinAField(G.Dm, QStringLiteral("data"), QByteArray());
        GrPodpisID = GetVarField(G.Dm, QStringLiteral("gr_podpis_id"));
        GrSignWidth = GetIntField(G.Dm, QStringLiteral("podpis_sirka"), -999);
        GrSignHeight = GetIntField(G.Dm, QStringLiteral("podpis_vyska"), -999);
    }
    if (!gSignCertStorage)
        return false;
    bool Result = false;
    // The token session: logged out after a long pause, logged in with the switch's PIN or the
    // one the user types (the unattended account never asks). A failed login goes to the caller.
    TCertStorage *Storage = gSignCertStorage;
    const int Slot = gSignCertSlotIndex;
    if (gSignCertSession) {
        // Now() counts in days, so the difference times 24 * 60 gives minutes: half a day is 720.
        // Only full minutes count, and the logout comes when they exceed the limit.
        if (Storage->IsLoggedIn(Slot) && std::floor((Now() - gSignLastUse) * 24 * 60) > cMaxMinutesToLogout)
            Storage->Logout(Slot);
        if (!Storage->IsLoggedIn(Slot)) {
            QByteArray Pin = PIN.toUtf8();
            if (Pin.isEmpty() && gSignPerID != cUnattendedSignPerID) {
                QString Typed;
                if (SigningHost().AskPin &&
                    SigningHost().AskPin(QStringLiteral("Přihlášení k tokenu"), QStringLiteral("Zadejte PIN:"), Typed))
                    Pin = Typed.toUtf8();
                Typed.fill(u'\0');
            }
            // With no PIN at all the login is left out; the token then stays logged out, and the
            // test further down skips the signing.
            if (!Pin.isEmpty()) {
                struct TWipe
                {
                    QByteArray &P;
                    ~TWipe() { P.fill('\0'); }
                } Wipe{Pin};
                Storage->Login(Slot, Pin);
            }
        }
    }
    if (!gSignCertSession || Storage->IsLoggedIn(Slot)) {
        gSignLastUse = Now();
        std::vector<X509 *> Certs = Storage->Certificates(Slot);
        // An index outside the token's present list leaves Cert null and so Key null, which is
        // traced below instead of signing with some other certificate.
        X509 *Cert = gSignCertIndex >= 0 && static_cast<std::size_t>(gSignCertIndex) < Certs.size()
                         ? Certs[static_cast<std::size_t>(gSignCertIndex)]
                         : nullptr;
        EVP_PKEY *Key = Cert ? Storage->PrivateKey(Slot, Cert) : nullptr;
        // Chain only borrows its pointers; the references belong to Certs. Nothing may read Chain
        // once Certs is released.
        std::vector<X509 *> Chain;
        for (X509 *c : Certs)
            if (c != Cert)
                Chain.push_back(c);
        // Frees the key and the certificates and takes the PIN source away on every way out. It
        // refers to Key and Certs themselves, not to copies: the catch block below can release
        // them early, leave Key null and Certs empty, and nothing is freed twice.
        struct TFree
        {
            EVP_PKEY *&K;
            std::vector<X509 *> &C;
            TCertStorage *S;
            ~TFree()
            {
                EVP_PKEY_free(K);
                for (X509 *c : C)
                    X509_free(c);
                S->SetContextPinSource(nullptr);
            }
        } Free{Key, Certs, Storage};
        // A key that asks for its own login at each use takes the "/qpin:" switch, else the one
        // the user types (the unattended account never asks). Wiped after use, never traced.
        Storage->SetContextPinSource([](QByteArray &Pin) {
            if (!QPIN.isEmpty()) {
                Pin = QPIN.toUtf8();
                return true;
            }
            if (gSignPerID == cUnattendedSignPerID || !SigningHost().AskPin)
                return false;
            QString Typed;
            const bool Ok = SigningHost().AskPin(QStringLiteral("Ověření podpisového PIN (QPIN)"),
                                                 QStringLiteral("Zadejte podpisový PIN:"), Typed);
            if (Ok)
                Pin = Typed.toUtf8();
            Typed.fill(u'\0');
            return Ok;
        });
        // Cleared for each signing, or a stop from an earlier one would keep the loop from
        // starting.
        FStopAttempts = false;
        if (!Key)
            SignTrace(QStringLiteral("Soukromý klíč certifikátu nebyl na tokenu nalezen."));
        else {
            if (FSignPDFServerNum < 0)
                FSignPDFServerNum = 0;
            const int Count = static_cast<int>(FSignPDFServerURLArr.size());
            try {
                // One try per server at most, starting from the index kept from the signing
                // before. With three servers and index 2, a failure raises it to 3, which wraps to
                // 0, so the order is servers 3, 1, 2. A stop over the signing PIN leaves the index
                // alone, as the server had no part in it.
                for (int k = 1; k <= Count && !Result && !FStopAttempts; ++k) {
                    if (FSignPDFServerNum >= Count)
                        FSignPDFServerNum = 0;
                    Result = iSignPDFAttempt(k, FSignPDFServerNum + 1, FSignPDFServerURLArr[FSignPDFServerNum], st,
                                             Cert, Key, Chain, SignPageNum, SignOffsetX, SignOffsetY, SignWidth,
                                             SignHeight, SignAlignmentX, SignAlignmentY, GrSignData, GrSignWidth,
                                             GrSignHeight);
                    if (!Result && !FStopAttempts)
                        ++FSignPDFServerNum;
                }
            } catch (...) {
                // The key's use ended half way (its operation is still open on the token): the
                // token's sessions start again, and the next signing logs in anew.
                EVP_PKEY_free(std::exchange(Key, nullptr));
                for (X509 *c : Certs)
                    X509_free(c);
                Certs.clear();
                // An error of this cleanup is dropped, so that the caller gets the one that
                // stopped the signing. The key was freed before it because Refresh releases the
                // slot the key came from.
                try {
                    Storage->Logout(Slot);
                    Storage->Refresh();
                } catch (...) {
                }
                throw;
            }
        }
    }
    if (!Result)
        SignTrace(QStringLiteral("2022-06-01 17-11-00 Nepodepsáno!"));
    return Result;
}

// Settles whether there is a certificate to sign with, asking the user if need be, and leaves the
// work to iSignPDF, whose exceptions pass through. False also covers NOSIGN, a missing stream and
// a certificate that is still not available in the end.
bool TZpFrameCert::SignPDF(Variant &GrPodpisID, TStream *st, bool Force, int SignPageNum, int SignOffsetX,
                           int SignOffsetY, int SignWidth, int SignHeight, int SignAlignmentX, int SignAlignmentY,
                           int FileSignerPerID)
{
    GrPodpisID = Null();
    if (NOSIGN || !st)
        return false;
    // The active certificate is chosen on the first need and again after it was forgotten.
    if (!gCertObject || !gSignCertStorage)
        UpdateCertificateIndex(nullptr);
    // The settings open when a store is chosen but gSignInError is set, when the state is still
    // unknown, or when Force overrides a decision not to sign. Without Force, sigsNo leads
    // straight to false.
    if ((gSignInError && gSignState == sigsYesStore) || gSignState == sigsUnknown || (Force && gSignState == sigsNo)) {
        if (SigningHost().OpenCertSettings)
            SigningHost().OpenCertSettings();
        if (!gSignCertStorage && gSignState == sigsYesStore)
            UpdateCertificateIndex(nullptr);
    }
    // Judged anew, because the settings may have changed the state or been closed with nothing
    // settled.
    if (gSignState == sigsYesStore && !gSignInError && gCertObject)
        return gCertObject->iSignPDF(GrPodpisID, st, SignPageNum, SignOffsetX, SignOffsetY, SignWidth, SignHeight,
                                     SignAlignmentX, SignAlignmentY, FileSignerPerID);
    return false;
}
