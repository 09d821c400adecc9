// Signing PDFs with a certificate on a SoftHSM2 token, time-stamped by loopback time-stamp servers,
// with the signing parameters, pictures and the signature book on zephro-server.
#include "SigningTestSupport.h"

#include "fixtures/Waiting.h"

#include "program/printing/CertStorages.h"
#include "program/printing/PdfSignature.h"
#include "program/printing/uPodpisovaKniha.h"
#include "program/records/uPoslatZpravu.h"
#include "program/startup/uTamsoDir.h"

#include "package/controls/ZpComboBox.h"
#include "platform/Streams.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <podofo/podofo.h>

#include <set>

#include <openssl/cms.h>

using namespace signtest;

namespace {

// One server for the tests of the fixture below, since starting one for each would be slow. Its
// database is shared too, so rows written by one test are still there for the next.
std::unique_ptr<TZephroServerFixture> gSignServer;

// Stops the shared server when the test program has run its tests, ahead of the destruction of
// static objects, whose order across source files is not defined. GoogleTest owns the environment
// and deletes it.
class TSignServerEnvironment : public ::testing::Environment
{
public:
    void TearDown() override { gSignServer.reset(); }
};
::testing::Environment *const gSignServerEnv = ::testing::AddGlobalTestEnvironment(new TSignServerEnvironment);

// Starts the server at the first call, so a run that selects only the tests without it starts
// none. A server that failed to start is kept as well; SetUp checks Ok() before using it.
TZephroServerFixture &SignServer()
{
    if (!gSignServer) {
        TZephroServerFixture::TOptions o;
        gSignServer = std::make_unique<TZephroServerFixture>(o);
    }
    return *gSignServer;
}

QByteArray StreamBytes(TStream &S)
{
    return StreamToStr(&S);
}

// The CMS signature over the byte ranges verifies against the tests' CA and carries a time stamp.
::testing::AssertionResult VerifySignedPdf(const QByteArray &Signed, const QByteArray &Original)
{
    // Signing has to append to the file. If the original bytes were rewritten, signatures already
    // in the document would break.
    if (!Signed.startsWith(Original))
        return ::testing::AssertionFailure() << "not an incremental update of the original";
    // The last /ByteRange belongs to the newest signature, which is the one under test.
    const qsizetype br = Signed.lastIndexOf("/ByteRange");
    const qsizetype open = Signed.indexOf('[', br), close = Signed.indexOf(']', br);
    // The array "[0 1000 9000 500]" gives four parts. simplified() first folds the padding a
    // signer may leave between the numbers, which would otherwise come out as empty parts.
    const QList<QByteArray> Parts = Signed.mid(open + 1, close - open - 1).simplified().split(' ');
    if (br < 0 || Parts.size() != 4)
        return ::testing::AssertionFailure() << "no byte range";
    // Two ranges as start and length. With 0 1000 9000 500, the signed bytes are 0 to 999 and 9000
    // to 9499, and the gap between them holds the signature itself.
    const qsizetype a = Parts[0].toLongLong(), b = Parts[1].toLongLong(), c = Parts[2].toLongLong(),
                    d = Parts[3].toLongLong();
    // The first range must start at 0 and the second end with the file: 9000 + 500 = 9500 bytes in
    // the example. Otherwise bytes could be added without the signature noticing.
    if (a != 0 || c + d != Signed.size())
        return ::testing::AssertionFailure() << "the byte range does not cover the file";
    const QByteArray Data = Signed.mid(a, b) + Signed.mid(c, d);
    // The gap holds the hexadecimal text in angle brackets, which are left out: with b = 1000 and
    // c = 9000, that is 7998 digits from offset 1001.
    const QByteArray Hex = Signed.mid(b + 1, c - b - 2);
    const QByteArray Der = QByteArray::fromHex(Hex);
    // d2i_CMS_ContentInfo moves this pointer, so it gets a copy and not Der's own. It also stops
    // at the length the DER gives, so zeros that pad the space reserved for the signature do no
    // harm.
    const auto *p = reinterpret_cast<const unsigned char *>(Der.constData());
    CMS_ContentInfo *Cms = d2i_CMS_ContentInfo(nullptr, &p, Der.size());
    if (!Cms)
        return ::testing::AssertionFailure() << "no CMS in /Contents";
    X509_STORE *Store = X509_STORE_new();
    // The store trusts the tests' CA and nothing else, so a signature by a certificate of another
    // issuer fails here.
    X509_STORE_add_cert(Store, Pki().Ca.Cert);
    BIO *In = BIO_new_mem_buf(Data.constData(), static_cast<int>(Data.size()));
    // CMS_verify would otherwise ask for a certificate meant for S/MIME mail, which a document
    // signer need not be.
    X509_VERIFY_PARAM_set_purpose(X509_STORE_get0_param(Store), X509_PURPOSE_ANY);
    // CMS_DETACHED because the signed bytes come from In and are not inside the structure.
    // CMS_BINARY keeps OpenSSL from converting line ends, which would change the digest of a PDF.
    const int Ok = CMS_verify(Cms, nullptr, Store, In, nullptr, CMS_BINARY | CMS_DETACHED);
    CMS_SignerInfo *Si = sk_CMS_SignerInfo_value(CMS_get0_SignerInfos(Cms), 0);
    // The call returns the attribute's index, so 0 is a hit and -1 means absent. The answer is
    // kept as a bool because Si points into Cms, which is freed below.
    const bool Stamped = Si && CMS_unsigned_get_attr_by_NID(Si, NID_id_smime_aa_timeStampToken, -1) >= 0;
    // Everything is freed before the results are judged, so the failure returns below leak
    // nothing.
    BIO_free(In);
    X509_STORE_free(Store);
    CMS_ContentInfo_free(Cms);
    if (Ok != 1)
        return ::testing::AssertionFailure() << "the signature does not verify";
    if (!Stamped)
        return ::testing::AssertionFailure() << "no time stamp";
    if (PdfIsEncrypted(Signed))
        return ::testing::AssertionFailure() << "PoDoFo reads it as encrypted";
    return ::testing::AssertionSuccess();
}

// Gives each test a fresh token, a fresh time-stamp server and a known set of signing globals, on
// top of the shared server. The tests then call the static functions of TZpFrameCert, which find
// the certificate, the PIN and the servers through those globals. The callbacks in SigningHost
// stand in for the dialogs and record what the user would have seen.
class TSigningTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SignServer().Ok()) << SignServer().Error().toStdString();
        Wire = ZephroServerWire(SignServer());
        ASSERT_TRUE(Wire) << SignServer().Log().toStdString();
        // A plain pointer: the fixture owns the connection and the host merely uses it.
        // AnotherUsersStoredFileIsRefused swaps it to act as another user.
        Host.Wire = Wire.get();
        uTamsoFinalization();
        uGlobalFinalization();
        Token = std::make_unique<TSoftHsmToken>();
        ASSERT_TRUE(Token->Ok()) << Token->Error().toStdString();
        // Five certificates on one token, of which just Signer may be offered for signing;
        // OnlyQualifiedCertificatesOfTheInstitutionAreListed checks that.
        ASSERT_TRUE(Token->Store({&Pki().Signer, &Pki().Expired, &Pki().SelfSigned, &Pki().NoPolicy, &Pki().Foreign}));
        // The name given here is the first half of the storage's name in SignerName, "TokenME -
        // Orko token". Changing one without the other leaves the saved certificate unfound.
        SetCertStorageDefs({{QStringLiteral("TokenME"), {cSoftHsmModule}, true}});
        // Comes after the definitions are set, so storages opened under earlier ones are dropped
        // and the next signing opens this token.
        FinalizeCertificateStorages();
        // Starts from an empty set of callbacks, so that one a previous test installed, such as
        // Trace, is not called with its locals gone.
        SigningHost() = TSigningHost();
        // Answers the login dialog. An empty TypedPin stands for the user cancelling. The caption
        // and label are checked on each call, so a test that expects a second kind of PIN dialog
        // has to install a callback of its own.
        SigningHost().AskPin = [this](const QString &Caption, const QString &Label, QString &Pin) {
            ++PinAsked;
            EXPECT_EQ(Caption, QStringLiteral("Přihlášení k tokenu"));
            EXPECT_EQ(Label, QStringLiteral("Zadejte PIN:"));
            Pin = TypedPin;
            return !TypedPin.isEmpty();
        };
        SigningHost().OpenCertSettings = [this] { ++SettingsOpened; };
        SigningHost().ShowError = [this](const QString &Text) { Errors << Text; };
        // PIN, NOSIGN and the variables below are globals, normally set from the command line or
        // the settings. They are set for each test so that its result does not depend on which one
        // ran before.
        PIN.clear();
        NOSIGN = false;
        gSignState = sigsYesStore;
        gSignInError = 0;
        // The saved name decides which certificate on the token becomes the active one.
        gSignCertName = SignerName;
        Tsa = std::make_unique<TTimeStampServer>(Pki().Tsa.Cert, Pki().Tsa.Key);
        ASSERT_TRUE(Tsa->Ok());
        // Needs the server started above, since its address carries the port it got. The two other
        // places stay empty.
        SetUrls({Tsa->Url(), QString(), QString()});
    }
    void TearDown() override
    {
        FinalizeCertificateStorages();
        // The callbacks hold this fixture's pointer, so they have to go before the fixture does.
        SigningHost() = TSigningHost();
        SetCertStorageDefs({});
        gSignCertName.clear();
        gSignState = sigsUnknown;
        uTamsoFinalization();
        uGlobalFinalization();
    }
    // The time-stamp servers; the trusted CAs are the tests' PKI and the CA of the loopback TLS
    // certificates.
    void SetUrls(const QStringList &Urls, int Signer = 42)
    {
        // Without the CA of the loopback TLS certificates, https time-stamp servers would not be
        // trusted. If the file cannot be read, the field stays empty and the TLS tests fail.
        QFile TlsCa(SharedTestCertificates().CaCert());
        const QString TlsCaPem = TlsCa.open(QIODevice::ReadOnly) ? QString::fromLatin1(TlsCa.readAll()) : QString();
        // The row with id 1 is replaced as a whole, so a test cannot inherit settings from the
        // previous one. The placeholders are not in the order of the columns: %6 is the TLS CA in
        // ca_pem1 and %4 the tests' CA in ca_pem2. One arg call fills them together, so a percent
        // sign in a value is not taken for another placeholder.
        const QString Err = ExecSql(
            SignServer().DatabasePath(),
            QStringLiteral("INSERT OR REPLACE INTO sign_parameters (id, http_username, http_password, http_url1, "
                           "http_url2, http_url3, podepisujici_id, signature_extra_space, ca_pem1, ca_pem2) VALUES "
                           "(1, 'tsa-user', 'tsa-secret', '%1', '%2', '%3', %5, 0, '%6', '%4')")
                .arg(Urls[0], Urls[1], Urls[2], QString::fromLatin1(Pem(Pki().Ca.Cert)), QString::number(Signer),
                     TlsCaPem));
        ASSERT_TRUE(Err.isEmpty()) << Err.toStdString();
        // The signing object keeps the parameters it has read. Clearing the flag makes the next
        // signing read the new row; before the first signing there may be no object yet.
        if (gCertObject)
            gCertObject->FParamsLoaded = false;
    }
    // An address on a loopback port nobody listens on, so the connection is refused at once and
    // the test does not wait for a timeout.
    QString Dead() const { return QStringLiteral("http://127.0.0.1:%1/tsa").arg(UnusedLoopbackPort()); }

    // Built by the same function the code under test uses, from the storage's name and the
    // certificate, so it matches what the token's list yields.
    const QString SignerName =
        TZpFrameCert::GetCertUniqueName(false, QStringLiteral("TokenME - Orko token"), Pki().Signer.Cert);
    TZephroHostDouble Host;
    std::unique_ptr<TRudeIONativeClientWire> Wire;
    std::unique_ptr<TSoftHsmToken> Token;
    std::unique_ptr<TTimeStampServer> Tsa;
    // Correct unless a test changes it; empty means that the dialog is cancelled.
    QString TypedPin = QString::fromLatin1(cUserPin);
    int PinAsked = 0, SettingsOpened = 0;
    QStringList Errors;
};

} // namespace

TEST_F(TSigningTest, SignsStreamOnTokenWithTimeStamp)
{
    const QByteArray Pdf = SamplePdf();
    TMemoryStream In, Out;
    StrToStream(Pdf, &In);
    QString Info;
    // An empty command together with an input stream means signing from stream to stream. With a
    // null input, the command has to name a stored file, as later tests do.
    ASSERT_TRUE(TZpFrameCert::cmdSignPDF(QString(), &In, &Out, Info)) << Errors.join(u'\n').toStdString();
    const QByteArray Signed = StreamBytes(Out);
    EXPECT_TRUE(VerifySignedPdf(Signed, Pdf));
    // The input is left as it was; the result goes to the other stream.
    EXPECT_EQ(StreamBytes(In), Pdf);
    // The signer's id is the 42 that SetUrls writes by default. There is no id of a signature
    // record, since nothing was put into the file store.
    EXPECT_EQ(Info, QStringLiteral(" pdf_podepsano:true \"podepsal_id:42\" \"cert_name:") + SignerName + u'"');
    EXPECT_EQ(PinAsked, 1);
    EXPECT_EQ(Tsa->Requests(), 1);
    // An http:// server is asked without the server's credentials: they never travel in clear.
    EXPECT_EQ(Tsa->LastAuthorization(), QByteArray());
    // The token stays logged in for the next signing.
    TMemoryStream In2, Out2;
    StrToStream(Pdf, &In2);
    ASSERT_TRUE(TZpFrameCert::cmdSignPDF(QString(), &In2, &Out2, Info));
    // Still one question after two signings; a login for each document would have made it two.
    EXPECT_EQ(PinAsked, 1);
    EXPECT_TRUE(VerifySignedPdf(StreamBytes(Out2), Pdf));
}

TEST_F(TSigningTest, VisibleSignatureOnTheLastPage)
{
    const QByteArray Pdf = SamplePdf(2);
    TMemoryStream St;
    StrToStream(Pdf, &St);
    Variant GrId;
    // The page argument -2 means the last page. In the other tests -1 stands for every page and -3
    // for a signature that is not shown. The last argument is the person whose picture is used,
    // with -1 for none.
    ASSERT_TRUE(TZpFrameCert::SignPDF(GrId, &St, false, -2, 20, 20, 60, 30, 1, 1, -1));
    const QByteArray Signed = StreamBytes(St);
    EXPECT_TRUE(VerifySignedPdf(Signed, Pdf));
    // No picture was asked for, so no picture id comes back.
    EXPECT_TRUE(VarIsNull(GrId));
    // 20 mm = 56 points, 60 x 30 mm = 170 x 85 points.
    const QString Tail = QString::fromLatin1(Signed.mid(Signed.lastIndexOf("/Rect"), 40));
    // The array holds two corners, not a size: 56 + 170 = 226 and 56 + 85 = 141. The last /Rect in
    // the file is read because signing appends to it.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^/Rect\\s*\\[\\s*56 56 226 141\\s*\\]")).match(Tail).hasMatch())
        << Tail.toStdString();
}

// A signature shown on every page: one signature field whose widgets (same box) stand on each
// page, and the signature still covers the whole document.
TEST_F(TSigningTest, VisibleSignatureOnEveryPage)
{
    // Three pages, so the counts below can tell one signature on three pages from three
    // signatures.
    const QByteArray Pdf = SamplePdf(3);
    TMemoryStream St;
    StrToStream(Pdf, &St);
    Variant GrId;
    ASSERT_TRUE(TZpFrameCert::SignPDF(GrId, &St, false, -1, 20, 20, 60, 30, 0, 0, -1));
    const QByteArray Signed = StreamBytes(St);
    EXPECT_TRUE(VerifySignedPdf(Signed, Pdf));

    using namespace PoDoFo;
    PdfMemDocument Doc;
    Doc.LoadFromBuffer(Signed.constData(), static_cast<long>(Signed.size()));
    ASSERT_EQ(Doc.GetPageCount(), 3);
    // A set of the parent fields: three widgets of one field leave a single entry, while three
    // separate signatures would leave three.
    std::set<PdfReference> Fields;
    int PagesShowingIt = 0;
    for (int I = 0; I < Doc.GetPageCount(); ++I) {
        // GetIndirectKey follows a reference, so it makes no difference whether the page holds the
        // array itself or points to it. A page without annotations is skipped and then missing
        // from the count.
        PdfObject *Annots = Doc.GetPage(I)->GetObject()->GetIndirectKey(PdfName("Annots"));
        if (!Annots || !Annots->IsArray())
            continue;
        for (const PdfObject &Item : Annots->GetArray()) {
            PdfObject *W = Item.IsReference() ? Doc.GetObjects().GetObject(Item.GetReference()) : nullptr;
            // A widget that belongs to a shared field names it under /Parent. Annotations without
            // one are something else and are not counted.
            if (!W || !W->IsDictionary() || !W->GetDictionary().HasKey(PdfName("Parent")))
                continue;
            PdfObject *F = W->GetIndirectKey(PdfName("Parent"));
            const PdfObject *Ft = F ? F->GetDictionary().GetKey(PdfName("FT")) : nullptr;
            // The type and the value sit on the field, not on the widget. An entry under /V means
            // that the field is really signed and not just an empty place for a signature.
            if (!Ft || !Ft->IsName() || Ft->GetName() != PdfName("Sig") || !F->GetDictionary().HasKey(PdfName("V")))
                continue;
            ++PagesShowingIt;
            Fields.insert(F->Reference());
            const PdfRect R(W->GetIndirectKey(PdfName("Rect"))->GetArray());
            // 20 mm are 56.69 points, so the 56 shows that the box is cut to whole points;
            // rounding here would give 57. The lround just evens out the floating-point value read
            // from the file.
            EXPECT_EQ(std::lround(R.GetLeft()), 56) << "page " << I;
            EXPECT_EQ(std::lround(R.GetWidth()), 170) << "page " << I;
            // Each widget needs its own appearance, or its page would show nothing although the
            // signature is there.
            EXPECT_TRUE(W->GetDictionary().HasKey(PdfName("AP"))) << "page " << I;
        }
    }
    EXPECT_EQ(PagesShowingIt, 3);
    EXPECT_EQ(Fields.size(), 1u) << "one signature, shown on every page";
}

// The signer's picture (a 300 x 100 JPEG) in a fixed box of 60 x 30 mm, centred vertically: the box
// becomes 170 x 57 points, 14 points higher; its id comes back. A person without a picture signs
// nothing; an invisible signature loads no picture.
TEST_F(TSigningTest, SignerPictureFromTheServerShowsInTheSignature)
{
    QImage Img(300, 100, QImage::Format_RGB32);
    Img.fill(Qt::white);
    {
        // The block ends the painter before the image is saved, since an image should not be read
        // while a painter is still active on it.
        QPainter P(&Img);
        P.drawLine(10, 80, 290, 20);
    }
    QBuffer Jpg;
    Jpg.open(QIODevice::WriteOnly);
    ASSERT_TRUE(Img.save(&Jpg, "JPG"));
    // The picture is written straight into the database as a hexadecimal blob. It belongs to the
    // person with id 5; nobody with id 6 gets one, which the second signing below uses.
    ASSERT_EQ(ExecSql(SignServer().DatabasePath(),
                      QStringLiteral("INSERT OR REPLACE INTO sign_pictures (gr_podpis_id, per_id, data, podpis_sirka, "
                                     "podpis_vyska) VALUES (77, 5, X'%1', 300, 100)")
                          .arg(QString::fromLatin1(Jpg.data().toHex()))),
              QString());
    const QByteArray Pdf = SamplePdf();
    TMemoryStream St;
    StrToStream(Pdf, &St);
    Variant GrId;
    // The two arguments before the person are the horizontal and vertical alignment; 1 centres the
    // picture vertically in the box.
    ASSERT_TRUE(TZpFrameCert::SignPDF(GrId, &St, false, 0, 20, 20, 60, 30, 0, 1, 5));
    const QByteArray Signed = StreamBytes(St);
    EXPECT_TRUE(VerifySignedPdf(Signed, Pdf));
    // The id of the picture used, which a caller can store with the signature.
    EXPECT_EQ(VarToStr(GrId), QStringLiteral("77"));
    EXPECT_TRUE(Signed.contains("/DCTDecode"));
    const QString Tail = QString::fromLatin1(Signed.mid(Signed.lastIndexOf("/Rect"), 40));
    // At 170 points wide, the 3:1 picture needs 57 in height. The 28 points left of 85 are split
    // in half, so the bottom moves from 56 to 70 and the top ends at 70 + 57 = 127.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^/Rect\\s*\\[\\s*56 70 226 127\\s*\\]")).match(Tail).hasMatch())
        << Tail.toStdString();

    // The stream held the signed file, so it gets the original again.
    StrToStream(Pdf, &St);
    EXPECT_FALSE(TZpFrameCert::SignPDF(GrId, &St, false, 0, 20, 20, 60, 30, 0, 1, 6));
    EXPECT_EQ(StreamBytes(St), Pdf);

    // The refused signing left the original in the stream, so it is used again without refilling.
    // GrId still holds 77 from the first signing and has to come back null.
    ASSERT_TRUE(TZpFrameCert::SignPDF(GrId, &St, false, -3, 20, 20, 60, 30, 0, 1, 5));
    EXPECT_TRUE(VarIsNull(GrId));
    EXPECT_FALSE(StreamBytes(St).contains("/DCTDecode"));
}

// The unattended account logs in only with the command line's PIN: no dialog, and without it
// nothing is signed.
TEST_F(TSigningTest, UnattendedAccountNeverAsksForThePin)
{
    // The signer's id in the parameters is what marks the account as unattended.
    SetUrls({Tsa->Url(), QString(), QString()}, cUnattendedSignPerID);
    const QByteArray Pdf = SamplePdf();
    TMemoryStream St;
    StrToStream(Pdf, &St);
    Variant GrId;
    // The typed PIN would be right, so this fails only because the dialog is not used for this
    // account.
    EXPECT_FALSE(TZpFrameCert::SignPDF(GrId, &St, false, -3, -1, -1, 0, 0, 0, 0, -1));
    EXPECT_EQ(StreamBytes(St), Pdf);
    PIN = QString::fromLatin1(cUserPin);
    // The result is kept in a variable so that the global PIN can be cleared before anything is
    // checked.
    const bool Signed = TZpFrameCert::SignPDF(GrId, &St, false, -3, -1, -1, 0, 0, 0, 0, -1);
    PIN.clear();
    EXPECT_TRUE(Signed);
    EXPECT_TRUE(VerifySignedPdf(StreamBytes(St), Pdf));
    EXPECT_EQ(PinAsked, 0);
}

TEST_F(TSigningTest, WrongPinSignsNothingAndTellsTheUser)
{
    TypedPin = QStringLiteral("0000");
    const QByteArray Pdf = SamplePdf();
    TMemoryStream In, Out;
    StrToStream(Pdf, &In);
    QString Info;
    EXPECT_FALSE(TZpFrameCert::cmdSignPDF(QString(), &In, &Out, Info));
    // A failed signing leaves the output empty, so a caller cannot take a half-written file for a
    // signed one.
    EXPECT_EQ(Out.GetSize(), 0);
    EXPECT_EQ(Info, QStringLiteral(" pdf_podepsano:false"));
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors[0].contains(QStringLiteral("PIN")));
    // The login comes before the time stamp, so no server is asked for a document that cannot be
    // signed.
    EXPECT_EQ(Tsa->Requests(), 0);
    // Through SignPDF the failed login reaches the caller, the stream untouched.
    TMemoryStream St;
    StrToStream(Pdf, &St);
    Variant GrId;
    // The two entry points differ: cmdSignPDF reports the failure through ShowError and returns
    // false, while SignPDF lets the exception out to its caller.
    EXPECT_THROW(TZpFrameCert::SignPDF(GrId, &St, false, -3, -1, -1, 0, 0, 0, 0, -1), Exception);
    EXPECT_EQ(StreamBytes(St), Pdf);
}

// A key that asks for the signing PIN at each use (as qualified tokens do): the "/qpin:" switch
// answers it, else the user is asked; a wrong one fails like a failed login and is not tried again.
TEST_F(TSigningTest, AKeyThatAsksForItsOwnLoginTakesTheSigningPin)
{
    Token = std::make_unique<TSoftHsmToken>();
    ASSERT_TRUE(Token->Ok()) << Token->Error().toStdString();
    // The key is stored so that being logged in to the token is not enough: each signature needs a
    // further login of its own.
    ASSERT_TRUE(Token->StoreAlwaysAuthenticate(Pki().Signer, 1)) << Token->Error().toStdString();
    // Drops the storage opened on the token of SetUp, so the next signing finds the new one.
    FinalizeCertificateStorages();
    // Three servers: a failed signing PIN must not go on to the next one.
    SetUrls({Tsa->Url(), Tsa->Url(), Tsa->Url()});
    QStringList Captions;
    QString TypedQpin;
    // Replaces the fixture's callback, which accepts one caption only. The token's login gets the
    // right PIN, and a different caption gets TypedQpin, so the two dialogs can be answered
    // separately.
    SigningHost().AskPin = [&](const QString &Caption, const QString &, QString &Pin) {
        Captions << Caption;
        Pin = Caption == QStringLiteral("Přihlášení k tokenu") ? QString::fromLatin1(cUserPin) : TypedQpin;
        return !Pin.isEmpty();
    };
    // Clears the global QPIN on the way out, also when an ASSERT ends the test early.
    struct TQpin
    {
        ~TQpin() { QPIN.clear(); }
    } ClearQpin;
    const QByteArray Pdf = SamplePdf();
    // How many times a signing PIN was put to the token, whether from the switch or the dialog; -1
    // while there is no signing object. The checks compare its steps: 1 after the first signing, 2
    // after the wrong PIN.
    const auto Asked = [] { return gCertObject ? gCertObject->Storages[0]->ContextPinAsked() : -1; };
    Variant GrId;

    // The switch's QPIN (SoftHSM checks the user PIN for it).
    QPIN = QString::fromLatin1(cUserPin);
    TMemoryStream St;
    StrToStream(Pdf, &St);
    ASSERT_TRUE(TZpFrameCert::SignPDF(GrId, &St, false, -3, -1, -1, 0, 0, 0, 0, -1)) << Captions.join(u'|').toStdString();
    EXPECT_TRUE(VerifySignedPdf(StreamBytes(St), Pdf));
    // One dialog, for the token's login; the signing PIN came from the switch.
    EXPECT_EQ(Captions, QStringList{QStringLiteral("Přihlášení k tokenu")});
    EXPECT_EQ(Asked(), 1);

    // A wrong one: the failed login reaches the caller, once, with nothing signed or stamped.
    QPIN = QStringLiteral("0000");
    const int Stamps = Tsa->Requests();
    StrToStream(Pdf, &St);
    // Three servers are set, so moving on to the next one after the wrong PIN would have used it
    // up to three times. A real token locks itself after a few such attempts.
    EXPECT_THROW(TZpFrameCert::SignPDF(GrId, &St, false, -3, -1, -1, 0, 0, 0, 0, -1), Exception);
    EXPECT_EQ(StreamBytes(St), Pdf);
    EXPECT_EQ(Asked(), 2) << "a wrong signing PIN is never tried again by itself";
    EXPECT_EQ(Tsa->Requests(), Stamps);

    // Without the switch the user types it, in a dialog of its own.
    QPIN.clear();
    TypedQpin = QString::fromLatin1(cUserPin);
    StrToStream(Pdf, &St);
    EXPECT_TRUE(TZpFrameCert::SignPDF(GrId, &St, false, -3, -1, -1, 0, 0, 0, 0, -1));
    // The token is still logged in, so the last caption is that of the signing PIN.
    EXPECT_EQ(Captions.last(), QStringLiteral("Ověření podpisového PIN (QPIN)"));
    // Cancelled: nothing signed, and no second server asks again.
    TypedQpin.clear();
    // Cancelling counts as one request. Going on to the other servers would have raised the count
    // by three and shown the user the dialog again each time.
    const int Before = Asked();
    StrToStream(Pdf, &St);
    EXPECT_FALSE(TZpFrameCert::SignPDF(GrId, &St, false, -3, -1, -1, 0, 0, 0, 0, -1));
    EXPECT_EQ(StreamBytes(St), Pdf);
    EXPECT_EQ(Asked(), Before + 1);
}

// The token pulled out and put back while the certificate page is open, by a module with slot
// events and by one without them (looked at every second on the clock): the page's list follows,
// and the certificate that was active is forgotten with the token and found again with it.
TEST_F(TSigningTest, TheCertificatePageFollowsTheTokenOutAndIn)
{
    // Two builds of a test module: one reports slot events, the other has to be asked. The flag is
    // also what WatchesByEvents must return.
    const struct
    {
        const char *Module;
        bool Events;
    } Cases[] = {{ZP_TEST_PKCS11_EVENTS_MODULE, true}, {ZP_TEST_PKCS11_POLLING_MODULE, false}};
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Module);
        FinalizeCertificateStorages();
        SetCertStorageDefs({{QStringLiteral("TokenME"), {QString::fromLocal8Bit(C.Module)}, true}});
        // Opening the same path again gives the library that the signing code has loaded, not a
        // second copy, so switching the token here changes what that code sees.
        void *Lib = dlopen(C.Module, RTLD_NOW);
        ASSERT_NE(Lib, nullptr) << dlerror();
        // Declared before the guard that calls into the library, and so destroyed after it; the
        // other way round, the call would go to code already unloaded.
        struct TClose
        {
            void *L;
            ~TClose() { dlclose(L); }
        } Close{Lib};
        auto SetPresent = reinterpret_cast<void (*)(int)>(dlsym(Lib, "ZpTestPkcs11SetTokenPresent"));
        ASSERT_NE(SetPresent, nullptr);
        // Time for the polling moves only when the test advances it, so the one-second look can be
        // tested without waiting for it.
        TManualClock Clock;
        TClockGuard Guard(Clock);
        auto Page = std::make_unique<TZpFrameCert>(nullptr);
        // Puts the token back, destroys the page and closes the storages in this order, also when
        // an ASSERT leaves early. It is the last object declared here, so the clock and the
        // library still exist when it runs.
        struct TBack
        {
            void (*Set)(int);
            std::unique_ptr<TZpFrameCert> &Page;
            ~TBack()
            {
                Set(1);
                Page.reset();
                FinalizeCertificateStorages();
            }
        } Back{SetPresent, Page};
        Page->ZpFrameDBRefresh();
        const auto Listed = [&Page] { return Page->ZpComboBoxStoreCert->Items()->Count(); };
        ASSERT_EQ(Listed(), 1);
        // The certificate is active from the start because SetUp saved its name and this token's
        // name gives the same unique name.
        ASSERT_NE(gSignCertStorage, nullptr);
        EXPECT_EQ(gCertObject->Storages[0]->WatchesByEvents(), C.Events);
        // Waits until the list has the given number of entries, for at most ten seconds. With
        // polling, each turn moves the clock by 100 ms, so a look at the slots falls due after ten
        // turns. With events the clock stands still, so the change cannot have been found by
        // polling.
        const auto Follow = [&](int Count) {
            const std::uint64_t From = Clock.NowMs();
            const bool Done = zptest::WaitUntil([&] { return Listed() == Count; },
                                                [&] {
                                                    QCoreApplication::processEvents();
                                                    if (!C.Events)
                                                        Clock.Advance(100);
                                                },
                                                10000);
            // The look at the slots comes every second of the clock.
            if (!C.Events) {
                // The bound is two polling periods: the change has to be noticed at the next look,
                // with one period to spare.
                EXPECT_LE(Clock.NowMs() - From, 2000u);
            }
            return Done;
        };
        SetPresent(0);
        ASSERT_TRUE(Follow(0));
        // The pointer has to be cleared with the token, as the storage behind it can no longer
        // sign.
        EXPECT_EQ(gSignCertStorage, nullptr);
        EXPECT_TRUE(gSignInError);
        SetPresent(1);
        ASSERT_TRUE(Follow(1));
        EXPECT_NE(gSignCertStorage, nullptr);
        EXPECT_FALSE(gSignInError);
    }
}

// The signature carries the chain's revocation data from the CA's CRL and OCSP addresses; a
// revoked signer is refused at every attempt, whatever the chain switch says.
TEST_F(TSigningTest, RevocationDataGoesIntoTheSignatureAndARevokedSignerIsRefused)
{
    // The loopback server also answers for the CA's revocation data, and it reports this one
    // serial number as revoked.
    Tsa->SetRevocation(Pki().Ca.Cert, Pki().Ca.Key, {0x2A02});
    TKeyCert Good, Revoked;
    // Both certificates are alike except for serial number and name, so the revocation is the one
    // thing that can make them behave differently. The server's address goes into them as the
    // place to ask for that data.
    MakeCert(Good, &Pki().Ca, 0x2A01, QStringLiteral("Eva Dobrá"), cInstitutionOfficialName, QStringLiteral("Rektorát"), -1,
             365, false, "0.4.0.194112.1.2", false, Tsa->Base());
    MakeCert(Revoked, &Pki().Ca, 0x2A02, QStringLiteral("Petr Odvolaný"), cInstitutionOfficialName,
             QStringLiteral("Rektorát"), -1, 365, false, "0.4.0.194112.1.2", false, Tsa->Base());
    QStringList Trace;
    SigningHost().Trace = [&Trace](const QString &Line) { Trace << Line; };
    const QByteArray Pdf = SamplePdf();
    // Puts a single certificate on a new token and makes it the saved one. The storages are closed
    // first, because they still use the token that is about to be replaced.
    const auto UseToken = [&](const TKeyCert &Cert) {
        FinalizeCertificateStorages();
        Token = std::make_unique<TSoftHsmToken>();
        ASSERT_TRUE(Token->Ok());
        ASSERT_TRUE(Token->Store({&Cert}));
        gSignCertName = TZpFrameCert::GetCertUniqueName(false, QStringLiteral("TokenME - Orko token"), Cert.Cert);
    };

    UseToken(Good);
    TMemoryStream St;
    StrToStream(Pdf, &St);
    Variant GrId;
    ASSERT_TRUE(TZpFrameCert::SignPDF(GrId, &St, false, -3, -1, -1, 0, 0, 0, 0, -1)) << Trace.join(u'\n').toStdString();
    const QByteArray Signed = StreamBytes(St);
    EXPECT_TRUE(VerifySignedPdf(Signed, Pdf));
    // The counters show that the data was really fetched; both kinds are asked for.
    EXPECT_GE(Tsa->CrlRequests(), 1);
    EXPECT_GE(Tsa->OcspRequests(), 1);
    // OpenSSL reads the attribute among the signed ones, poppler reads the signature.
    QTemporaryDir Dir;
    const qsizetype br = Signed.lastIndexOf("/ByteRange");
    // The first angle brackets after the byte range enclose the hexadecimal signature.
    const qsizetype c = Signed.indexOf('<', br), e = Signed.indexOf('>', c);
    QFile Cms(Dir.filePath(QStringLiteral("signature.der")));
    ASSERT_TRUE(Cms.open(QIODevice::WriteOnly));
    Cms.write(QByteArray::fromHex(Signed.mid(c + 1, e - c - 1)));
    Cms.close();
    // Two programs outside this code judge the result, so openssl and pdfsig have to be installed
    // where the test runs.
    QProcess Print;
    Print.start(QStringLiteral("openssl"), {QStringLiteral("cms"), QStringLiteral("-cmsout"), QStringLiteral("-print"),
                                             QStringLiteral("-inform"), QStringLiteral("DER"), QStringLiteral("-in"),
                                             Cms.fileName()});
    ASSERT_TRUE(Print.waitForFinished(60000));
    const QString Printed = QString::fromLatin1(Print.readAllStandardOutput());
    // The text "unsignedAttrs:" contains "signedAttrs:" as well, but the signed block is printed
    // first, so this finds the right one.
    const qsizetype Signed1 = Printed.indexOf(QStringLiteral("signedAttrs:"));
    const qsizetype Unsigned1 = Printed.indexOf(QStringLiteral("unsignedAttrs:"));
    const qsizetype Adobe = Printed.indexOf(QStringLiteral("1.2.840.113583.1.1.8"));
    // The attribute has to lie between the two headings, that is among the signed ones. If it is
    // missing, its position is -1 and this check fails.
    EXPECT_GT(Adobe, Signed1) << Printed.left(3000).toStdString();
    EXPECT_LT(Adobe, Unsigned1);
    QFile File(Dir.filePath(QStringLiteral("signed.pdf")));
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Signed);
    File.close();
    QProcess Sig;
    Sig.start(QStringLiteral("pdfsig"), {File.fileName()});
    ASSERT_TRUE(Sig.waitForFinished(60000));
    const QString SigOut = QString::fromUtf8(Sig.readAllStandardOutput());
    EXPECT_TRUE(SigOut.contains(QStringLiteral("Signature is Valid"))) << SigOut.toStdString();
    // The name is cut before its accented letter, so the check does not depend on how the tool
    // encodes it.
    EXPECT_TRUE(SigOut.contains(QStringLiteral("Eva Dobr"))) << SigOut.toStdString();

    // The revoked signer: every attempt is refused with the certificate named, also with the
    // switch that lets other chain errors pass.
    ASSERT_EQ(ExecSql(SignServer().DatabasePath(),
                      QStringLiteral("UPDATE sign_parameters SET ignore_chain_validation_errors_in_handler = 1, "
                                     "http_url2 = '%1'")
                          .arg(Tsa->Url())),
              QString());
    // The row was changed past SetUrls, so the parameters already read have to be dropped here.
    gCertObject->FParamsLoaded = false;
    UseToken(Revoked);
    Trace.clear();
    // The count includes the stamps of the first signing, so the check below compares with this
    // value and not with 0.
    const int Stamps = Tsa->Requests();
    StrToStream(Pdf, &St);
    EXPECT_FALSE(TZpFrameCert::SignPDF(GrId, &St, false, -3, -1, -1, 0, 0, 0, 0, -1));
    EXPECT_EQ(StreamBytes(St), Pdf);
    EXPECT_EQ(Tsa->Requests(), Stamps) << "nothing was stamped";
    // One refusal per attempt: the three server places are each tried.
    EXPECT_EQ(Trace.filter(QStringLiteral("revoked")).size(), 3) << Trace.join(u'\n').toStdString();
    EXPECT_EQ(Trace.filter(QStringLiteral("Petr Odvolan")).size(), 3);
}

TEST_F(TSigningTest, CancelledPinSignsNothing)
{
    // The callback returns false for an empty PIN, as it does when the user cancels.
    TypedPin.clear();
    TMemoryStream St;
    const QByteArray Pdf = SamplePdf();
    StrToStream(Pdf, &St);
    Variant GrId;
    // A cancel returns false, without the exception a wrong PIN causes: the user knows why nothing
    // was signed.
    EXPECT_FALSE(TZpFrameCert::SignPDF(GrId, &St, false, -3, -1, -1, 0, 0, 0, 0, -1));
    EXPECT_EQ(StreamBytes(St), Pdf);
}

TEST_F(TSigningTest, DamagedDocumentsLeaveNoOutput)
{
    const QByteArray Pdf = SamplePdf();
    // Plain text, a file cut in half so that its end with the cross-reference is missing, and a
    // header and end mark with nothing between them.
    const QByteArray Cases[] = {QByteArray("not a pdf at all"), Pdf.left(Pdf.size() / 2), QByteArray("%PDF-1.4\n%%EOF\n")};
    for (const QByteArray &Bad : Cases) {
        SCOPED_TRACE(Bad.left(20).toStdString());
        TMemoryStream In, Out;
        StrToStream(Bad, &In);
        QString Info;
        EXPECT_FALSE(TZpFrameCert::cmdSignPDF(QString(), &In, &Out, Info));
        EXPECT_EQ(Out.GetSize(), 0);
        // The damaged input itself has to come through unchanged, too.
        EXPECT_EQ(StreamBytes(In), Bad);
        EXPECT_EQ(Info, QStringLiteral(" pdf_podepsano:false"));
    }
}

TEST_F(TSigningTest, UnreachableTimeStampServersLeaveTheDocument)
{
    // Each call gives an address without a server, so the signing runs through the whole list.
    SetUrls({Dead(), Dead(), Dead()});
    const QByteArray Pdf = SamplePdf();
    TMemoryStream St;
    StrToStream(Pdf, &St);
    Variant GrId;
    EXPECT_FALSE(TZpFrameCert::SignPDF(GrId, &St, false, -3, -1, -1, 0, 0, 0, 0, -1));
    EXPECT_EQ(StreamBytes(St), Pdf);
    ASSERT_TRUE(gCertObject);
    // The servers are numbered 0 to 2; 3 means that the list was used up.
    EXPECT_EQ(gCertObject->FSignPDFServerNum, 3);
}

TEST_F(TSigningTest, TheServerThatWorkedIsTriedFirstNextTime)
{
    // The working server stands in the middle, so the first signing has to pass a dead one to
    // reach it.
    SetUrls({Dead(), Tsa->Url(), Dead()});
    const QByteArray Pdf = SamplePdf();
    TMemoryStream St;
    StrToStream(Pdf, &St);
    Variant GrId;
    ASSERT_TRUE(TZpFrameCert::SignPDF(GrId, &St, false, -3, -1, -1, 0, 0, 0, 0, -1));
    // The index of the server that answered is kept in the signing object, and the next signing
    // begins from it.
    EXPECT_EQ(gCertObject->FSignPDFServerNum, 1);
    EXPECT_EQ(Tsa->Requests(), 1);
    StrToStream(Pdf, &St);
    ASSERT_TRUE(TZpFrameCert::SignPDF(GrId, &St, false, -3, -1, -1, 0, 0, 0, 0, -1));
    EXPECT_EQ(gCertObject->FSignPDFServerNum, 1);
    // One more request for the second document: a stamp is asked for once per signing.
    EXPECT_EQ(Tsa->Requests(), 2);
}

TEST_F(TSigningTest, TheCredentialsGoOnlyToAnHttpsTimeStampServer)
{
    // Its certificate comes from the CA that SetUrls puts into ca_pem1, which is why the client
    // accepts it.
    TTimeStampServer Https(Pki().Tsa.Cert, Pki().Tsa.Key);
    ASSERT_TRUE(Https.EnableTls(SharedTestCertificates().ServerCert(), SharedTestCertificates().ServerKey()));
    // The first server is plain http and refuses what comes without credentials; the second speaks
    // TLS and gets them.
    Tsa->SetRequireAuthorization("Basic " + QByteArray("tsa-user:tsa-secret").toBase64());
    SetUrls({Tsa->Url(), Https.Url(), QString()});
    const QByteArray Pdf = SamplePdf();
    TMemoryStream St;
    StrToStream(Pdf, &St);
    Variant GrId;
    ASSERT_TRUE(TZpFrameCert::SignPDF(GrId, &St, false, -3, -1, -1, 0, 0, 0, 0, -1));
    EXPECT_TRUE(VerifySignedPdf(StreamBytes(St), Pdf));
    EXPECT_EQ(Tsa->Requests(), 1);
    // The request did arrive, as the count shows, but without the header.
    EXPECT_EQ(Tsa->LastAuthorization(), QByteArray());
    EXPECT_EQ(Https.Requests(), 1);
    EXPECT_EQ(Https.LastAuthorization(), "Basic " + QByteArray("tsa-user:tsa-secret").toBase64());
}

TEST_F(TSigningTest, TimeStampServerRefusingTheCredentialsFails)
{
    // The server of SetUp speaks plain http, which would not get the credentials at all. A new one
    // has a new address, so the parameters are written again.
    Tsa = std::make_unique<TTimeStampServer>(Pki().Tsa.Cert, Pki().Tsa.Key);
    ASSERT_TRUE(Tsa->EnableTls(SharedTestCertificates().ServerCert(), SharedTestCertificates().ServerKey()));
    SetUrls({Tsa->Url(), QString(), QString()});
    // The server expects another password than the one SetUrls stores. The other two places are
    // empty, so there is nowhere to go on to.
    Tsa->SetRequireAuthorization("Basic " + QByteArray("tsa-user:other").toBase64());
    TMemoryStream St;
    const QByteArray Pdf = SamplePdf();
    StrToStream(Pdf, &St);
    Variant GrId;
    EXPECT_FALSE(TZpFrameCert::SignPDF(GrId, &St, false, -3, -1, -1, 0, 0, 0, 0, -1));
    EXPECT_EQ(StreamBytes(St), Pdf);
}

TEST_F(TSigningTest, OnlyQualifiedCertificatesOfTheInstitutionAreListed)
{
    auto *Combo = new TZpComboBox(nullptr);
    std::unique_ptr<TZpComboBox> Free(Combo);
    // With no saved name, the list cannot depend on what was chosen before.
    gSignCertName.clear();
    TZpFrameCert::UpdateCertificateIndex(Combo);
    // Five certificates are on the token; the expired, the self-signed, the one without the policy
    // and the foreign one are filtered out.
    ASSERT_EQ(Combo->Items()->Count(), 1);
    EXPECT_EQ(Combo->GetComboStrID(), SignerName);
    // The entry shown to the user ends with the person and the storage, while the combo's string
    // id is the unique name that gets saved.
    EXPECT_TRUE(Combo->Items()->Strings(0).endsWith(QStringLiteral(" : Jan Novák (TokenME - Orko token)")));
    // Without a saved name nothing becomes active, and signing is in error.
    TZpFrameCert::UpdateCertificateIndex(nullptr);
    // A single suitable certificate is still not chosen by itself: the user has to pick it.
    EXPECT_EQ(gSignCertStorage, nullptr);
    EXPECT_TRUE(gSignInError);
}

TEST_F(TSigningTest, ExpiredCertificateIsNotUsed)
{
    // The saved name fits a certificate that is on the token, so the refusal comes from its
    // validity and not from a failed search.
    gSignCertName = TZpFrameCert::GetCertUniqueName(false, QStringLiteral("TokenME - Orko token"), Pki().Expired.Cert);
    TMemoryStream St;
    const QByteArray Pdf = SamplePdf();
    StrToStream(Pdf, &St);
    Variant GrId;
    EXPECT_FALSE(TZpFrameCert::SignPDF(GrId, &St, false, -3, -1, -1, 0, 0, 0, 0, -1));
    EXPECT_TRUE(gSignInError);
    // The user is taken to the certificate settings once, where another certificate can be chosen.
    EXPECT_EQ(SettingsOpened, 1);
    EXPECT_EQ(StreamBytes(St), Pdf);
}

TEST_F(TSigningTest, OldVariantOfTheSavedNameSelects)
{
    // The older form has no storage name in it. Settings saved in that form still have to find
    // their certificate, as the lines below check.
    gSignCertName = TZpFrameCert::GetCertUniqueName(true, QString(), Pki().Signer.Cert);
    EXPECT_EQ(gSignCertName, QStringLiteral("1A2B3C - Jan Novák - Studijní oddělení - Orko Test CA"));
    TZpFrameCert::UpdateCertificateIndex(nullptr);
    EXPECT_NE(gSignCertStorage, nullptr);
    EXPECT_FALSE(gSignInError);
}

TEST_F(TSigningTest, StateNoSignsOnlyWhenForced)
{
    gSignState = sigsNo;
    TMemoryStream St;
    StrToStream(SamplePdf(), &St);
    Variant GrId;
    // Signing is turned off and nobody insists, so it ends quietly, without opening the settings.
    EXPECT_FALSE(TZpFrameCert::SignPDF(GrId, &St, false, -3, -1, -1, 0, 0, 0, 0, -1));
    EXPECT_EQ(SettingsOpened, 0);
    // The third argument forces signing. It still returns false here, but the settings are opened
    // so that the user can turn signing on.
    EXPECT_FALSE(TZpFrameCert::SignPDF(GrId, &St, true, -3, -1, -1, 0, 0, 0, 0, -1));
    EXPECT_EQ(SettingsOpened, 1);
    // The switch /nosign signs nothing at all.
    gSignState = sigsYesStore;
    NOSIGN = true;
    // The switch wins over both the state and the forcing.
    EXPECT_FALSE(TZpFrameCert::SignPDF(GrId, &St, true, -3, -1, -1, 0, 0, 0, 0, -1));
    NOSIGN = false;
    EXPECT_EQ(PinAsked, 0);
}

TEST_F(TSigningTest, StoredFileIsSignedAndWrittenBackWithItsRecord)
{
    const QByteArray Pdf = SamplePdf();
    TMemoryStream St;
    StrToStream(Pdf, &St);
    // The id -1 stores a new file; an existing id overwrites that file, as the next test does. A
    // result above 0 is the new id.
    const int Id = FS_NahrejSoubor(&St, QStringLiteral("rozhodnutí.pdf"), -1, true);
    // Collects the errors the host was sent, so a failed upload shows its reason in the test's
    // output.
    std::string Reports;
    for (const auto &R : Host.Of(WM_cmdQUERY_ERROR))
        Reports += R.Text.toStdString() + "\n";
    ASSERT_GT(Id, 0) << Reports;
    EXPECT_EQ(VratNazevPodleSouborFsId(Id), QStringLiteral("rozhodnutí.pdf"));
    TMemoryStream Out;
    QString Info;
    // With no input stream, the file is read from the store by the id in the command.
    ASSERT_TRUE(TZpFrameCert::cmdSignPDF(QStringLiteral("soubor_fs_id:%1").arg(Id), nullptr, &Out, Info))
        << Errors.join(u'\n').toStdString();
    const QByteArray Signed = StreamBytes(Out);
    EXPECT_TRUE(VerifySignedPdf(Signed, Pdf));
    EXPECT_TRUE(Info.startsWith(QStringLiteral(" pdf_podepsano:true soubor_fs_podpis_id:"))) << Info.toStdString();
    // The store holds the signed content now, with its signature record.
    TMemoryStream Back;
    ASSERT_TRUE(SouborFsFastReadFilePP(Id, VratFsNazevPodleSouborFsId(Id), &Back));
    // Compared with the output stream, so the caller and the store have the same bytes.
    EXPECT_EQ(StreamBytes(Back), Signed);
    EXPECT_EQ(ExecSql(SignServer().DatabasePath(),
                      QStringLiteral("SELECT 1 FROM fs_soubor_podpis WHERE soubor_fs_id = %1 AND casove_razitko = 1 "
                                     "AND certname <> '' AND podepsal_per_id IS NULL")
                          .arg(Id)),
              QString());
}

// A stored file belongs to the user who stored it: another user can neither overwrite its record
// and content nor add a signature to it, and hears why.
TEST_F(TSigningTest, AnotherUsersStoredFileIsRefused)
{
    const QByteArray Pdf = SamplePdf();
    TMemoryStream St;
    StrToStream(Pdf, &St);
    const int Id = FS_NahrejSoubor(&St, QStringLiteral("rozhodnutí.pdf"), -1, true);
    ASSERT_GT(Id, 0);
    // The login is made from the file's id, so it is new on the shared server even when the test
    // is repeated against it.
    const QString Login = QStringLiteral("cizi%1").arg(Id), Password = QStringLiteral("Heslo-pro-testy-3");
    ASSERT_TRUE(SignServer().AddUser(Login, Password)) << SignServer().Error().toStdString();
    auto Foreign = ZephroServerWire(SignServer(), Login, Password);
    ASSERT_TRUE(Foreign);
    // From here on the client functions act as the other user, until the owner's connection is put
    // back below.
    Host.Wire = Foreign.get();
    TMsgBoxResponder Boxes;
    // Message boxes are answered at once; otherwise the refusal would wait for somebody to press
    // OK.
    Boxes.Default = [](const TMsgBoxResponder::TBox &) { return int(mrOk); };
    TMemoryStream Other;
    StrToStream(QByteArray("%PDF-1.4\n% cizí obsah\n"), &Other);
    // The file's own id is passed, so this tries to overwrite it and not to store a second one.
    EXPECT_EQ(FS_NahrejSoubor(&Other, QStringLiteral("podvrh.pdf"), Id, true), -1);
    std::int32_t PodpisId = -1;
    EXPECT_FALSE(FS_AktualizujPodepsanySoubor(&Other, Id, QStringLiteral("cizí"), PodpisId, -1, -1));
    int Told = 0;
    for (const auto &B : Boxes.Boxes)
        Told += B.Text.contains(QStringLiteral("Soubor %1 patří jinému uživateli").arg(Id)) ? 1 : 0;
    // One message for each of the two refused calls. Boxes with other texts are not counted.
    EXPECT_EQ(Told, 2) << Boxes.Boxes.size();
    // The server refuses the record's change itself, also when nothing else fails after it and
    // the change is committed at once.
    EXPECT_NE(FastQueryExec(QStringLiteral("PodpisovaKniha_FS_Soubor_1"), qaModify,
                            {Variant("NAZEV_SOUBORU"), Variant("podvrh.pdf"), Variant("HASH_SOUBORU"), Variant("x"),
                             Variant("MIME_TYPE"), Variant("application/pdf"), Variant("VELIKOST_SOUBORU"), Variant(1),
                             Variant("SOUBOR_FS_ID"), Variant(Id), Variant("XXXUID"), Variant(0)},
                            QString(), true, false),
              1);
    EXPECT_TRUE(TamsoLastQueryError.contains(QStringLiteral("Soubor %1 patří jinému uživateli").arg(Id)))
        << TamsoLastQueryError.toStdString();
    // The checks below read as the owner again, so a refusal to read cannot be mistaken for a
    // changed file.
    Host.Wire = Wire.get();
    EXPECT_EQ(VratNazevPodleSouborFsId(Id), QStringLiteral("rozhodnutí.pdf"));
    TMemoryStream Back;
    ASSERT_TRUE(SouborFsFastReadFilePP(Id, VratFsNazevPodleSouborFsId(Id), &Back));
    EXPECT_EQ(StreamBytes(Back), Pdf);
    EXPECT_EQ(QueryInt(SignServer().DatabasePath(),
                       QStringLiteral("SELECT COUNT(*) FROM fs_soubor_podpis WHERE soubor_fs_id = %1").arg(Id)),
              0);
    // The owner still may.
    StrToStream(SamplePdf(2), &Other);
    // Returns the same id: the content was replaced and no second file was made.
    EXPECT_EQ(FS_NahrejSoubor(&Other, QStringLiteral("rozhodnutí.pdf"), Id, true), Id);
}

// A message's stored attachment signed through the signing command: the signed content replaces
// it, the message is marked signed and the signature recorded.
TEST_F(TSigningTest, MessageAttachmentIsSignedAndReplaced)
{
    const QByteArray Pdf = SamplePdf();
    TMemoryStream St;
    StrToStream(Pdf, &St);
    TNovaZprava Z;
    Z.Predmet = QStringLiteral("Rozhodnutí");
    Z.Per_id = QStringLiteral("42");
    // The message keeps a pointer to the stream, which therefore has to live until Poslat is done.
    Z.Priloha = &St;
    ASSERT_TRUE(Z.Poslat());
    // Sending stores the attachment and leaves its id in the message, so the test can sign exactly
    // that file.
    const int Id = Z.Soubor_id.toInt();
    TMemoryStream Out;
    QString Info;
    // The message's id in the command is what makes the signing mark the message as well as the
    // file.
    ASSERT_TRUE(TZpFrameCert::cmdSignPDF(QStringLiteral("soubor_fs_id:%1 zprava_id:%2").arg(Id).arg(Z.Zprava_id),
                                         nullptr, &Out, Info))
        << Errors.join(u'\n').toStdString();
    const QByteArray Signed = StreamBytes(Out);
    EXPECT_TRUE(VerifySignedPdf(Signed, Pdf));
    TMemoryStream Back;
    ASSERT_TRUE(SouborFsFastReadFilePP(Id, Z.NazevSouboruFS, &Back));
    EXPECT_EQ(StreamBytes(Back), Signed);
    const QString Db = SignServer().DatabasePath();
    EXPECT_EQ(QueryInt(Db, QStringLiteral("SELECT elektronicky_podepsano FROM orko_zprava WHERE zprava_id = %1")
                               .arg(Z.Zprava_id)),
              1);
    // The newest record for this file with this certificate. Quotes in the name are doubled for
    // SQL. MAX over no rows gives no id, which the check for a value above 0 catches.
    const qint64 PodpisId =
        QueryInt(Db, QStringLiteral("SELECT MAX(soubor_fs_podpis_id) FROM fs_soubor_podpis WHERE soubor_fs_id = %1 AND "
                                    "certname = '%2'")
                         .arg(Id)
                         .arg(QString(SignerName).replace(u'\'', QStringLiteral("''"))));
    EXPECT_GT(PodpisId, 0);
    // The id reported to the caller has to be that of the record really written.
    EXPECT_TRUE(Info.contains(QStringLiteral("soubor_fs_podpis_id:%1").arg(PodpisId))) << Info.toStdString();
}

TEST_F(TSigningTest, FileStoreModeWithoutAnIdReadsNothing)
{
    TMemoryStream Out;
    QString Info;
    // There is no input stream and the command names only a message, so there is nothing to sign.
    // It ends before the login, and the user is not asked for a PIN.
    EXPECT_FALSE(TZpFrameCert::cmdSignPDF(QStringLiteral("zprava_id:5"), nullptr, &Out, Info));
    EXPECT_EQ(Out.GetSize(), 0);
    EXPECT_EQ(Info, QStringLiteral(" pdf_podepsano:false"));
    EXPECT_EQ(PinAsked, 0);
}

// The demo server's signing parameters: one row, so that the certificate page finds them, with
// time-stamp servers that are asked over https only.
TEST(SigningDemo, TheDemoServersParametersLoadWithHttpsTimeStampServers)
{
    // A demo server of its own, since the shared one has no demo data and other tests overwrite
    // its parameters.
    TZephroServerFixture::TOptions o;
    o.Demo = true;
    TZephroServerFixture Server(o);
    ASSERT_TRUE(Server.Ok()) << Server.Error().toStdString();
    TZephroHostDouble Host;
    std::unique_ptr<TRudeIONativeClientWire> Wire = ZephroServerWire(Server);
    ASSERT_TRUE(Wire);
    Host.Wire = Wire.get();
    uTamsoFinalization();
    QStringList Trace;
    SigningHost().Trace = [&Trace](const QString &Line) { Trace << Line; };
    // The module does not exist, so the parameters have to load without a token.
    SetCertStorageDefs({{QStringLiteral("TokenME"), {QStringLiteral("/nonexistent/libtoken.so")}, true}});
    {
        // The block destroys the object before the definitions and callbacks it works with are
        // reset.
        TCertObject Cert;
        EXPECT_TRUE(Cert.LoadSigningParameters());
        ASSERT_EQ(Cert.FSignPDFServerURLArr.size(), 3);
        for (const QString &Url : Cert.FSignPDFServerURLArr)
            EXPECT_TRUE(Url.startsWith(QStringLiteral("https://"))) << Url.toStdString();
    }
    // The message would show that the parameters were not exactly one row, even if the addresses
    // had been read.
    EXPECT_TRUE(Trace.filter(QStringLiteral("invalid record count")).isEmpty()) << Trace.join(u'\n').toStdString();
    // The callback refers to the local Trace, so it is removed before the test ends.
    SigningHost() = TSigningHost();
    SetCertStorageDefs({});
    uTamsoFinalization();
}

TEST(SignaturePicture, FitsTheBoxAsTheRulesSay)
{
    // A picture keeps its proportions inside the widget, and the widget shrinks to it. In the
    // first row, 300 x 100 at a width of 170 gives a height of 57, and centring puts it at (85 -
    // 57) / 2 = 14. In the third, 100 x 300 at a height of 100 needs 33.3 in width, which becomes
    // 34, and the right edge puts it at 100 - 34 = 66.
    struct TCase
    {
        TPdfPictureBox Widget;
        bool AutoPos, AutoSize;
        // The picture's size, then the alignment across and upwards: 0 leaves the widget's own
        // corner, 1 centres and 2 moves to the far edge. A picture of size 0 x 0 has no
        // proportions, and the widget comes back unchanged.
        int Pw, Ph, Ax, Ay;
        TPdfPictureBox Want;
    } Cases[] = {
        {{0, 0, 170, 85}, false, false, 300, 100, 0, 1, {0, 14, 170, 57}},
        {{10, 10, 170, 85}, false, false, 300, 100, 0, 0, {10, 10, 170, 57}},
        {{0, 0, 100, 100}, false, false, 100, 300, 2, 0, {66, 0, 34, 100}},
        {{0, 0, 150, 50}, true, true, 300, 50, 2, 2, {0, 0, 70, 12}},
        {{0, 0, 150, 50}, true, true, 300, 100, 0, 0, {0, 0, 210, 70}},
        {{0, 0, 150, 50}, true, true, 0, 0, 0, 0, {0, 0, 150, 50}},
    };
    for (const TCase &c : Cases) {
        const TPdfPictureBox R = FitSignaturePicture(c.Widget, c.AutoPos, c.AutoSize, c.Pw, c.Ph, c.Ax, c.Ay);
        EXPECT_EQ(R.X, c.Want.X);
        EXPECT_EQ(R.Y, c.Want.Y);
        EXPECT_EQ(R.Width, c.Want.Width);
        EXPECT_EQ(R.Height, c.Want.Height);
    }
}

TEST(SignatureBook, MimeTypesOfFileNames)
{
    // The shared lookup answers first (the system's registered types included); the table after it.
    const std::pair<const char *, const char *> Cases[] = {
        {"a.PDF", "application/pdf"}, {"b.DOCX", "application/msword"}, {"c.tiff", "image/tiff"},
        {"d.tif", "application/tif"}, {"e", "application/"},             {"f.RAR", "multipart/x-rar"},
        {"g.zzqq", "application/zzqq"},
    };
    for (const auto &[Name, Mime] : Cases) {
        // Takes what follows the first dot, in lower case: "a.PDF" gives "pdf", and "e", which has
        // no dot, gives an empty extension.
        const QString Ext = QString::fromLatin1(Name).section(u'.', 1).toLower();
        // The expected value depends on the types registered on the machine, so the table's value
        // counts only where the shared lookup has no answer. A fixed list would pass on one system
        // and fail on another.
        const QString Shared = GetMimeType(Ext);
        EXPECT_EQ(GetFileMimeType(QString::fromLatin1(Name)), Shared.isEmpty() ? QString::fromLatin1(Mime) : Shared)
            << Name;
    }
}

TEST(SignatureInfo, TextFollowsTheSignedFlag)
{
    // When nothing was signed, the other values are dropped, so a caller cannot pick up an id or a
    // name by mistake.
    EXPECT_EQ(SignInfoText(false, QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("x")),
              QStringLiteral(" pdf_podepsano:false"));
    // The empty second value leaves no key behind. Quotes inside the name are doubled, so a "b"
    // becomes a ""b"" and the quoted item can still be read back as one.
    EXPECT_EQ(SignInfoText(true, QStringLiteral("5"), QString(), QStringLiteral("7"), QStringLiteral("a \"b\"")),
              QStringLiteral(" pdf_podepsano:true soubor_fs_podpis_id:5 \"podepsal_id:7\" \"cert_name:a \"\"b\"\"\""));
}
