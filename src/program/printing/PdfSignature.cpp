/*
 * Puts a digital signature into a PDF held in memory and returns the signed bytes, leaving the
 * input untouched. SignPdfDocument refuses an encrypted document, adds a signature field and its
 * optional picture, and writes the update with room held open for the signature. The bytes outside
 * that room then go to CmsSignature, which signs them and, if the request has a TimeStamp
 * callback, lets TimeStampToken fetch and check a time stamp over the finished signature value.
 * The order is fixed: everything that is signed must be in the output before it is read back, and
 * the time stamp needs a signature to stamp. PoDoFo errors are turned into EPdfSignature, and
 * OpenSSL failures go through Fail, which adds the library's own reason.
 */
#include "program/printing/PdfSignature.h"

#include <QDateTime>

#include <podofo/podofo.h>

#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs7.h>
#include <openssl/rand.h>
#include <openssl/ts.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace PoDoFo;

namespace {

// Room for the signature with its certificates and time stamp, before the extra space.
constexpr size_t cSignatureRoom = 24576;
// The automatic box without a picture and the margin of an automatically placed box, in points.
constexpr int cAutoWidth = 150;
// Together with cAutoWidth this also decides, through the ratios in FitSignaturePicture, which
// side of an automatically sized picture becomes cAutoStretch.
constexpr int cAutoHeight = 50;
constexpr int cAutoMargin = 36;
// The longer side of a picture in an automatically sized box, in points.
constexpr double cAutoStretch = 70.0;

// Makes an OpenSSL free function part of the deleter's type, so a TOssl pointer stores no function
// pointer and releases its object on every way out, including the exceptions thrown by Fail.
template <typename T, void (*Free)(T *)>
struct TOsslFree
{
    void operator()(T *p) const { Free(p); }
};
template <typename T, void (*Free)(T *)>
using TOssl = std::unique_ptr<T, TOsslFree<T, Free>>;

// Frees the stack but not the certificates in it, which still belong to the request. The wrapper
// gives the template a real function to point to.
void FreeX509Stack(STACK_OF(X509) *s)
{
    sk_X509_free(s);
}

// BIO_free returns an int, so it does not match the void signature that TOsslFree expects.
void FreeBio(BIO *b)
{
    BIO_free(b);
}

// Takes the oldest entry of the thread's OpenSSL error queue and drops the rest, so that a later
// failure does not report a stale reason. Returns an empty string when nothing was queued.
QString OpensslError()
{
    const unsigned long e = ERR_get_error();
    ERR_clear_error();
    if (!e)
        return QString();
    char Buf[256];
    ERR_error_string_n(e, Buf, sizeof Buf);
    return QString::fromLatin1(Buf);
}

// PoDoFo's own messages go to stdout; the program reports failures itself.
void QuietPoDoFo()
{
    // The static's initialiser runs once, on the first call, however many documents are handled.
    static const bool Done = [] {
        PdfError::EnableDebug(false);
        PdfError::EnableLogging(false);
        return true;
    }();
    (void)Done;
}

// Being noreturn, it lets callers go on without an else after a failed check. The text in brackets
// is added only if OpenSSL had queued an error.
[[noreturn]] void Fail(const QString &Text)
{
    const QString Detail = OpensslError();
    throw EPdfSignature(Detail.isEmpty() ? Text : Text + QStringLiteral(" (") + Detail + u')');
}

// Rounds a positive size up to whole points, so 11.67 gives 12 while 70.0 stays 70. The box is
// therefore never smaller than the computed picture.
int RoundUp(double v)
{
    const double t = std::trunc(v);
    return static_cast<int>(t) + (v > t ? 1 : 0);
}

// The time stamp of the signer's signature value: request, response checked against the
// request (imprint, nonce) and the trusted CAs, and the token as DER.
QByteArray TimeStampToken(const ASN1_OCTET_STRING *Signature, const TPdfSignRequest &Request)
{
    // The time stamp covers the SHA-256 digest of the signature value, not of the document, which
    // shows that this very signature existed at the stamped time.
    unsigned char Digest[EVP_MAX_MD_SIZE];
    unsigned int DigestLen = 0;
    if (!EVP_Digest(ASN1_STRING_get0_data(Signature), static_cast<size_t>(ASN1_STRING_length(Signature)), Digest,
                    &DigestLen, EVP_sha256(), nullptr))
        Fail(QStringLiteral("Otisk podpisu nelze spočítat."));
    TOssl<TS_REQ, TS_REQ_free> Req(TS_REQ_new());
    TOssl<TS_MSG_IMPRINT, TS_MSG_IMPRINT_free> Imprint(TS_MSG_IMPRINT_new());
    TOssl<X509_ALGOR, X509_ALGOR_free> Algo(X509_ALGOR_new());
    TOssl<ASN1_INTEGER, ASN1_INTEGER_free> Nonce(ASN1_INTEGER_new());
    unsigned char NonceBytes[8];
    if (!Req || !Imprint || !Algo || !Nonce || RAND_bytes(NonceBytes, sizeof NonceBytes) != 1)
        Fail(QStringLiteral("Žádost o časové razítko nelze připravit."));
    // Clearing the top bit keeps the nonce within eight bytes in DER, where a positive integer
    // with that bit set would need a leading zero byte.
    NonceBytes[0] &= 0x7F;
    TOssl<BIGNUM, BN_free> NonceBn(BN_bin2bn(NonceBytes, sizeof NonceBytes, nullptr));
    // The TS setters store copies, so the smart pointers still own and free their objects. The
    // final cert_req asks the server to put its certificate into the token, where the verification
    // below can find it.
    if (!NonceBn || !BN_to_ASN1_INTEGER(NonceBn.get(), Nonce.get())
        || !X509_ALGOR_set0(Algo.get(), OBJ_nid2obj(NID_sha256), V_ASN1_NULL, nullptr)
        || !TS_MSG_IMPRINT_set_algo(Imprint.get(), Algo.get()) || !TS_MSG_IMPRINT_set_msg(Imprint.get(), Digest, static_cast<int>(DigestLen))
        || !TS_REQ_set_version(Req.get(), 1) || !TS_REQ_set_msg_imprint(Req.get(), Imprint.get())
        || !TS_REQ_set_nonce(Req.get(), Nonce.get()) || !TS_REQ_set_cert_req(Req.get(), 1))
        Fail(QStringLiteral("Žádost o časové razítko nelze připravit."));
    unsigned char *ReqDer = nullptr;
    const int ReqLen = i2d_TS_REQ(Req.get(), &ReqDer);
    if (ReqLen <= 0)
        Fail(QStringLiteral("Žádost o časové razítko nelze zapsat."));
    // The DER is copied so that OpenSSL's buffer can be released before the callback runs, as the
    // callback may throw.
    const QByteArray ReqBytes(reinterpret_cast<const char *>(ReqDer), ReqLen);
    OPENSSL_free(ReqDer);

    // RespBytes must stay alive while it is parsed, because p points into it. An empty or
    // malformed answer yields no TS_RESP and ends in Fail.
    const QByteArray RespBytes = Request.TimeStamp(ReqBytes);
    const auto *p = reinterpret_cast<const unsigned char *>(RespBytes.constData());
    TOssl<TS_RESP, TS_RESP_free> Resp(d2i_TS_RESP(nullptr, &p, RespBytes.size()));
    if (!Resp)
        Fail(QStringLiteral("Odpověď serveru časových razítek nelze přečíst."));
    // Status 0 means granted and 1 granted with modifications; from 2 upwards the response carries
    // no usable token.
    if (ASN1_INTEGER_get(TS_STATUS_INFO_get0_status(TS_RESP_get_status_info(Resp.get()))) > 1)
        Fail(QStringLiteral("Server časových razítek žádost odmítl."));

    // The context is filled from the request, so the response has to repeat the same imprint and
    // nonce. Checking the token's signature is not part of what this conversion switches on, hence
    // the added TS_VFY_SIGNATURE flag below.
    TOssl<TS_VERIFY_CTX, TS_VERIFY_CTX_free> Vfy(TS_REQ_to_TS_VERIFY_CTX(Req.get(), nullptr));
    X509_STORE *Store = X509_STORE_new();
    if (!Vfy || !Store) {
        X509_STORE_free(Store);
        Fail(QStringLiteral("Ověření časového razítka nelze připravit."));
    }
    X509_STORE_set_default_paths(Store);
    // The store takes its own reference to each certificate, so freeing it with the context leaves
    // the request's pointers valid.
    for (X509 *Ca : Request.TrustedCAs)
        X509_STORE_add_cert(Store, Ca);
    TS_VERIFY_CTX_set_store(Vfy.get(), Store); // the context owns it from here
    TS_VERIFY_CTX_add_flags(Vfy.get(), TS_VFY_SIGNATURE);
    if (TS_RESP_verify_response(Vfy.get(), Resp.get()) != 1)
        Fail(QStringLiteral("Časové razítko neodpovídá žádosti nebo jeho vydavatel není důvěryhodný."));
    unsigned char *TokDer = nullptr;
    const int TokLen = i2d_PKCS7(TS_RESP_get_token(Resp.get()), &TokDer);
    if (TokLen <= 0)
        Fail(QStringLiteral("Časové razítko nelze zapsat."));
    QByteArray Token(reinterpret_cast<const char *>(TokDer), TokLen);
    OPENSSL_free(TokDer);
    return Token;
}

// The detached CMS signature of Data with the time stamp of its signature value.
QByteArray CmsSignature(const QByteArray &Data, const TPdfSignRequest &Request)
{
    // The stack only borrows the chain's certificates. CMS_sign takes its own references, so
    // dropping the stack at the end of the function does no harm to either side.
    TOssl<STACK_OF(X509), FreeX509Stack> Certs(sk_X509_new_null());
    for (X509 *c : Request.Chain)
        sk_X509_push(Certs.get(), c);
    // CMS_PARTIAL holds back the finishing step so that a signer and signed attributes can still
    // be added. CMS_DETACHED leaves the document out of the structure, and CMS_BINARY stops any
    // line-end conversion, which would change the digest.
    constexpr unsigned Flags = CMS_DETACHED | CMS_BINARY | CMS_PARTIAL | CMS_NOSMIMECAP;
    TOssl<CMS_ContentInfo, CMS_ContentInfo_free> Cms(CMS_sign(nullptr, nullptr, Certs.get(), nullptr, Flags));
    if (!Cms)
        Fail(QStringLiteral("Podpis nelze připravit."));
    // CMS_CADES adds the signing-certificate attribute that the CAdES subfilter set in
    // SignPdfDocument calls for. Si belongs to Cms and must not be freed here.
    CMS_SignerInfo *Si =
        CMS_add1_signer(Cms.get(), Request.Cert, Request.Key, EVP_sha256(), CMS_BINARY | CMS_CADES | CMS_NOSMIMECAP);
    if (!Si)
        Fail(QStringLiteral("Podpisový klíč nelze použít."));
    // This attribute is signed, so it has to be in place before CMS_final computes the signature.
    if (!Request.AdobeRevocationInfo.isEmpty()) {
        TOssl<ASN1_OBJECT, ASN1_OBJECT_free> Oid(OBJ_txt2obj("1.2.840.113583.1.1.8", 1));
        if (!Oid || !CMS_signed_add1_attr_by_OBJ(Si, Oid.get(), V_ASN1_SEQUENCE, Request.AdobeRevocationInfo.constData(),
                                                 static_cast<int>(Request.AdobeRevocationInfo.size())))
            Fail(QStringLiteral("Údaje o odvolání certifikátů nelze připojit k podpisu."));
    }
    // The BIO reads straight from Data without copying, so Data must outlive it. The signature
    // value is computed in CMS_final and does not exist before it.
    TOssl<BIO, FreeBio> In(BIO_new_mem_buf(Data.constData(), static_cast<int>(Data.size())));
    if (!In || CMS_final(Cms.get(), In.get(), nullptr, CMS_DETACHED | CMS_BINARY) != 1)
        Fail(QStringLiteral("Dokument nelze podepsat klíčem certifikátu."));
    // The token is an unsigned attribute: it depends on the signature value and can be attached
    // afterwards without breaking it. An exception from the callback ends the whole signing.
    if (Request.TimeStamp) {
        const QByteArray Token = TimeStampToken(CMS_SignerInfo_get0_signature(Si), Request);
        if (!CMS_unsigned_add1_attr_by_NID(Si, NID_id_smime_aa_timeStampToken, V_ASN1_SEQUENCE, Token.constData(),
                                           static_cast<int>(Token.size())))
            Fail(QStringLiteral("Časové razítko nelze připojit k podpisu."));
    }
    unsigned char *Der = nullptr;
    const int Len = i2d_CMS_ContentInfo(Cms.get(), &Der);
    if (Len <= 0)
        Fail(QStringLiteral("Podpis nelze zapsat."));
    QByteArray R(reinterpret_cast<const char *>(Der), Len);
    OPENSSL_free(Der);
    return R;
}

} // namespace

TPdfPictureBox FitSignaturePicture(const TPdfPictureBox &Widget, bool AutoPosition, bool AutoSize, int PictureWidth,
                                   int PictureHeight, int AlignmentX, int AlignmentY)
{
    TPdfPictureBox R = Widget;
    // Without a picture the widget's box is used as it is, and alignment has no effect.
    if (PictureWidth < 1 || PictureHeight < 1)
        return R;
    const double pw = PictureWidth, ph = PictureHeight;
    // The ratios tell how far the picture must shrink along each side, and the larger one is the
    // side that limits it. The zero checks avoid a division by zero for an empty widget box.
    const double WPomer = Widget.Width ? pw / Widget.Width : 0.0;
    const double HPomer = Widget.Height ? ph / Widget.Height : 0.0;
    double sx = 0, sy = 0;
    // The side with the larger ratio to the widget box becomes 70 points and the other follows the
    // picture's proportions. Against the 150 x 50 box, a 600 x 100 picture has ratios 4 and 2 and
    // gives 70 x 12, while 300 x 150 has 2 and 3 and gives 140 x 70.
    if (AutoSize) {
        if (WPomer > HPomer) {
            sx = cAutoStretch;
            sy = ph * cAutoStretch / pw;
        } else {
            sx = pw * cAutoStretch / ph;
            sy = cAutoStretch;
        }
    } else if (WPomer > HPomer) {
        // The picture fills the limiting side of the given box. In a 200 x 100 box a 300 x 100
        // picture has ratios 1.5 and 1, so it becomes 200 x 67.
        sx = Widget.Width;
        sy = sx * ph / pw;
    } else {
        sy = Widget.Height;
        sx = sy * pw / ph;
    }
    const int rx = RoundUp(sx), ry = RoundUp(sy);
    // Alignment shifts the picture within the free space: 33 spare points move it by 16 when
    // centred (1) and by 33 at the far end (2). With automatic placement the caller overwrites X
    // and Y, so it is skipped.
    if (!AutoPosition) {
        if (AlignmentX == 2)
            R.X += Widget.Width - rx;
        else if (AlignmentX == 1)
            R.X += (Widget.Width - rx) / 2;
        if (AlignmentY == 2)
            R.Y += Widget.Height - ry;
        else if (AlignmentY == 1)
            R.Y += (Widget.Height - ry) / 2;
    }
    R.Width = rx;
    R.Height = ry;
    return R;
}

namespace {

// One signature shown on every page: the field keeps the signature and gets one widget per page
// as its kids (each with the same box and appearance); the widget merged into the field on the
// first page is taken apart, so that the field is no annotation of its own.
void ShowOnEveryPage(PdfMemDocument &Doc, PdfSignatureField &Field, PdfPage *FieldPage, const PdfRect &Rect,
                     PdfXObject &Appearance)
{
    PdfObject *FieldObject = Field.GetFieldObject();
    PdfArray Kids;
    for (int I = 0; I < Doc.GetPageCount(); ++I) {
        PdfAnnotation *Widget = Doc.GetPage(I)->CreateAnnotation(ePdfAnnotation_Widget, Rect);
        Widget->SetFlags(ePdfAnnotationFlags_Print | ePdfAnnotationFlags_Locked);
        Widget->SetAppearanceStream(&Appearance);
        // The kid points up to the field and the Kids array points down to it. Both links are
        // needed for a viewer to treat the widgets as one signature.
        Widget->GetObject()->GetDictionary().AddKey(PdfName("Parent"), FieldObject->Reference());
        Kids.push_back(Widget->GetObject()->Reference());
    }
    PdfDictionary &Dict = FieldObject->GetDictionary();
    // These entries describe an annotation. The field loses them because its kids now carry the
    // visible part.
    for (const char *Key : {"Type", "Subtype", "Rect", "F", "AP", "P"})
        Dict.RemoveKey(PdfName(Key));
    Dict.AddKey(PdfName("Kids"), Kids);
    if (PdfObject *Annots = FieldPage->GetObject()->GetIndirectKey(PdfName("Annots")); Annots && Annots->IsArray()) {
        PdfArray &List = Annots->GetArray();
        // Walking backwards keeps the indexes still to be visited valid after an erase. The new
        // widget on this page has a reference of its own and stays in the list.
        for (size_t I = List.GetSize(); I-- > 0;)
            if (List[I].IsReference() && List[I].GetReference() == FieldObject->Reference())
                List.erase(List.begin() + static_cast<std::ptrdiff_t>(I));
    }
}

} // namespace

bool PdfIsEncrypted(const QByteArray &Pdf)
{
    QuietPoDoFo();
    try {
        PdfMemDocument Doc;
        Doc.LoadFromBuffer(Pdf.constData(), static_cast<long>(Pdf.size()), false);
        // An encrypted document may open without a password, so a successful load still has to be
        // asked. One that does need a password ends in the handler below and counts as encrypted
        // too.
        return Doc.GetEncrypted();
    } catch (const PdfError &e) {
        if (e.GetError() == ePdfError_InvalidPassword)
            return true;
        throw EPdfSignature(QStringLiteral("Dokument PDF nelze přečíst: %1")
                                .arg(QString::fromLatin1(PdfError::ErrorMessage(e.GetError()))));
    }
}

QByteArray SignPdfDocument(const QByteArray &Pdf, const TPdfSignRequest &Request)
{
    if (!Request.Cert || !Request.Key)
        throw EPdfSignature(QStringLiteral("Chybí certifikát nebo jeho klíč."));
    if (PdfIsEncrypted(Pdf))
        throw EPdfSignature(QStringLiteral("Document.Encrypted = True"));
    try {
        PdfMemDocument Doc;
        // Loaded for update, unlike in PdfIsEncrypted, because WriteUpdate below appends the
        // changes to the original.
        Doc.LoadFromBuffer(Pdf.constData(), static_cast<long>(Pdf.size()), true);
        const int Pages = Doc.GetPageCount();
        if (Pages < 1)
            throw EPdfSignature(QStringLiteral("Dokument PDF nemá žádnou stránku."));
        const TPdfSignPlacement &P = Request.Placement;
        // An invisible signature also needs a page for its field; max() below turns its negative
        // number into the first page. The range check after it therefore concerns only page
        // numbers given explicitly.
        const bool Invisible = P.PageNum < -2;
        // -1 (every page): the field is made on the first page and then shown on every page.
        int PageIndex = P.PageNum == -2 ? Pages - 1 : std::max(0, P.PageNum);
        if (PageIndex >= Pages)
            throw EPdfSignature(QStringLiteral("Dokument nemá stránku %1 pro podpis.").arg(PageIndex + 1));
        PdfPage *Page = Doc.GetPage(PageIndex);
        PdfAcroForm *Form = Doc.GetAcroForm(true, ePdfAcroFormDefaultAppearance_None);
        // In the PDF standard, 1 says that the document contains signatures and 2 that it should
        // be saved only by appending. The sum 3 sets both.
        Form->GetObject()->GetDictionary().AddKey(PdfName("SigFlags"), PdfObject(static_cast<pdf_int64>(3)));

        TPdfPictureBox Box;
        if (!Invisible) {
            const PdfRect Media = Page->GetMediaBox();
            const bool AutoPosition = P.OffsetX < 0 || P.OffsetY < 0;
            const bool AutoSize = P.Width < 1 || P.Height < 1;
            Box.Width = AutoSize ? cAutoWidth : P.Width;
            Box.Height = AutoSize ? cAutoHeight : P.Height;
            Box = FitSignaturePicture(Box, AutoPosition, AutoSize, P.Picture.isEmpty() ? 0 : P.PictureWidth,
                                      P.Picture.isEmpty() ? 0 : P.PictureHeight, P.AlignmentX, P.AlignmentY);
            if (AutoPosition) {
                // PDF coordinates start at the bottom left, so this is the lower right corner. On
                // a page 595 points wide starting at 0, a box 150 wide gets X = 595 - 150 - 36 =
                // 409 and Y = 36.
                Box.X = static_cast<int>(Media.GetLeft() + Media.GetWidth()) - Box.Width - cAutoMargin;
                Box.Y = static_cast<int>(Media.GetBottom()) + cAutoMargin;
            } else {
                Box.X += P.OffsetX;
                Box.Y += P.OffsetY;
            }
        }
        // For an invisible signature Box is still all zeros, and the empty rectangle is what makes
        // the field invisible.
        const PdfRect WidgetRect(Box.X, Box.Y, Box.Width, Box.Height);
        PdfSignatureField Field(Page, WidgetRect, &Doc);
        // The time in milliseconds keeps the name apart from the signature fields already in the
        // document, as in one signed earlier.
        Field.SetFieldName(PdfString(QStringLiteral("Podpis%1").arg(QDateTime::currentMSecsSinceEpoch()).toStdString()));
        Field.SetSignatureDate(PdfDate(static_cast<time_t>(QDateTime::currentSecsSinceEpoch())));
        if (!Invisible) {
            Field.GetWidgetAnnotation()->SetFlags(ePdfAnnotationFlags_Print | ePdfAnnotationFlags_Locked);
            PdfXObject Appearance(PdfRect(0, 0, Box.Width, Box.Height), &Doc);
            if (!P.Picture.isEmpty() && P.PictureWidth >= 1 && P.PictureHeight >= 1) {
                PdfImage Image(&Doc);
                Image.LoadFromJpegData(reinterpret_cast<const unsigned char *>(P.Picture.constData()), P.Picture.size());
                PdfPainter Painter;
                Painter.SetPage(&Appearance);
                // The scales map the image's own size onto the box. They can differ slightly
                // because the box was rounded up: 600 x 100 in 70 x 12 gives about 0.117 and 0.12.
                Painter.DrawImage(0, 0, &Image, Box.Width / Image.GetWidth(), Box.Height / Image.GetHeight());
                Painter.FinishPage();
            }
            Field.SetAppearanceStream(&Appearance);
            if (P.PageNum == -1 && Pages > 1)
                ShowOnEveryPage(Doc, Field, Page, WidgetRect, Appearance);
        }

        PdfRefCountedBuffer Buffer;
        PdfOutputDevice Device(&Buffer);
        PdfSignOutputDevice Signer(&Device);
        // The room is fixed before the certificates' and time stamp's real size is known, so all
        // of them must fit into it. A negative ExtraSpace counts as zero and cannot shrink the
        // usual room.
        Signer.SetSignatureSize(cSignatureRoom + static_cast<size_t>(std::max<qint64>(0, Request.ExtraSpace)));
        // The beacon is a marker that Signer recognises while the document is written through it,
        // which is how it learns where the signature goes.
        Field.SetSignature(*Signer.GetSignatureBeacon());
        Field.GetSignatureObject()->GetDictionary().AddKey(PdfName("Filter"), PdfName("Adobe.PPKLite"));
        Field.GetSignatureObject()->GetDictionary().AddKey(PdfName("SubFilter"), PdfName("ETSI.CAdES.detached"));
        Doc.WriteUpdate(&Signer, true);
        if (!Signer.HasSignaturePosition())
            throw EPdfSignature(QStringLiteral("Místo pro podpis v dokumentu nebylo nalezeno."));
        // The byte range lies within the signed part itself, so it must hold its final values
        // before the bytes are read. ReadForSignature then leaves out the reserved room, which is
        // filled only by SetSignature.
        Signer.AdjustByteRange();
        Signer.Seek(0);
        QByteArray Signed;
        char Chunk[65536];
        for (size_t n; (n = Signer.ReadForSignature(Chunk, sizeof Chunk)) > 0;)
            Signed.append(Chunk, static_cast<qsizetype>(n));
        const QByteArray Cms = CmsSignature(Signed, Request);
        Signer.SetSignature(PdfData(Cms.constData(), static_cast<size_t>(Cms.size())));
        Signer.Flush();
        return QByteArray(Buffer.GetBuffer(), static_cast<qsizetype>(Device.GetLength()));
    } catch (const PdfError &e) {
        throw EPdfSignature(QStringLiteral("Dokument PDF nelze podepsat: %1")
                                .arg(QString::fromLatin1(PdfError::ErrorMessage(e.GetError()))));
    }
}
