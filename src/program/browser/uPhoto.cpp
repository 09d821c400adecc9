/*
 * Fetches a person's photo and puts it into a picture, or falls back to a drawn silhouette.
 * RefreshPhoto queries the file's id, name and type, has DownloadPhoto fill a memory stream and
 * passes it to the decoder chosen by the type. Each failing step it checks ends in a no-photo
 * picture. The silhouettes are drawn once per size and kept in static slots, from which pictures
 * are assigned.
 */
#include "program/browser/uPhoto.h"

#include "program/startup/dm.h"
#include "program/startup/uDef.h"
#include "program/startup/uTamso.h"
#include "program/startup/uTamsoDir.h"

#include "package/controls/ZpImage.h"
#include "platform/Graphics.h"
#include "platform/Picture.h"
#include "platform/Streams.h"
#include "platform/Variants.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdint>
#include <memory>

namespace {

// Stands for a missing file id: the default when the field is read, and the value tested before
// the download.
constexpr int cPhotoNoFile = -999;

// A neutral head-and-shoulders silhouette on a soft grey ground, drawn at the picture's own size
// so that each of the three sizes is sharp.
QImage DrawNoPhoto(const TNoPhotoSize &S)
{
    QImage Img(S.Width, S.Height, QImage::Format_ARGB32_Premultiplied);
    const qreal W = S.Width, H = S.Height;
    QPainter P(&Img);
    P.setRenderHint(QPainter::Antialiasing);
    QLinearGradient Ground(0, 0, 0, H);
    Ground.setColorAt(0, QColor(0xEE, 0xF0, 0xF3));
    Ground.setColorAt(1, QColor(0xD9, 0xDD, 0xE2));
    // A QImage made from a size has undefined pixels, so the ground must cover all of it.
    P.fillRect(QRectF(0, 0, W, H), Ground);
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(0xA3, 0xAB, 0xB5));
    // The head.
    const qreal R = W * 0.2;
    // For the 40 by 50 picture R is 8, the centre lies at (20, 18.5) and the vertical radius is
    // 8.64.
    P.drawEllipse(QPointF(W / 2, H * 0.37), R, R * 1.08);
    // The shoulders: a wide rounded body rising from the foot, clipped by the frame.
    QPainterPath Body;
    // The lower edge of the head plus a gap; at 40 by 50 that is 18.5 + 8.64 + 1.8 = 28.94.
    const qreal Top = H * 0.37 + R * 1.08 + W * 0.045;
    Body.moveTo(W * 0.08, H);
    // The two curves mirror each other and meet at the middle of the width.
    Body.cubicTo(W * 0.08, Top + (H - Top) * 0.15, W * 0.22, Top, W / 2, Top);
    Body.cubicTo(W * 0.78, Top, W * 0.92, Top + (H - Top) * 0.15, W * 0.92, H);
    Body.closeSubpath();
    P.drawPath(Body);
    // A hairline frame keeps the picture apart from a white ground.
    P.setBrush(Qt::NoBrush);
    P.setPen(QPen(QColor(0xC4, 0xC9, 0xD0), 1));
    // The half-pixel inset centres the one-pixel pen on the outermost pixels, so no part of the
    // frame falls outside.
    P.drawRect(QRectF(0.5, 0.5, W - 1, H - 1));
    return Img;
}

// The three pictures, made at first use and kept for the run.
std::unique_ptr<TPngImage> NoPhotoL, NoPhotoM, NoPhotoH;

TPngImage *NoPhotoPicture(std::unique_ptr<TPngImage> &Slot, const TNoPhotoSize &S)
{
    // The size matters only on the first call, so each slot must always be used with the same one.
    // The slot keeps ownership of the returned picture.
    if (!Slot) {
        Slot = std::make_unique<TPngImage>();
        Slot->SetImage(DrawNoPhoto(S));
    }
    return Slot.get();
}

// The query's data module, closed and freed on every way out.
struct TPhotoQueryModule
{
    // Created without an owner, so the destructor is what frees it.
    TdmZpFrame *dm = new TdmZpFrame(nullptr);
    ~TPhotoQueryModule() { DMCloseFreeAndNil(dm); }
};

template <class TImage>
void LoadPhotoWith(TPicture *PhotoPicture, TStream *Stream)
{
    TImage Image;
    // If decoding raises, Assign is not reached and the target keeps its former picture.
    Image.LoadFromStream(*Stream);
    PhotoPicture->Assign(&Image);
}

} // namespace

void ShowNoFotoInPicture(int, int SY, TPicture *PhotoPicture)
{
    if (!PhotoPicture)
        return;
    // The limits fall so that 50 gives the small picture, 51 the middle one and 301 the large one;
    // a negative height turns into a huge number and gives the large one.
    const std::uint32_t Height = std::uint32_t(SY);
    if (Height < 51)
        PhotoPicture->Assign(NoPhotoPicture(NoPhotoL, cNoPhotoL));
    else if (Height <= 300)
        PhotoPicture->Assign(NoPhotoPicture(NoPhotoM, cNoPhotoM));
    else
        PhotoPicture->Assign(NoPhotoPicture(NoPhotoH, cNoPhotoH));
}

void ShowNoFoto(TZpImage *ImagePhoto)
{
    if (ImagePhoto)
        ShowNoFotoInPicture(ImagePhoto->Width(), ImagePhoto->Height(), ImagePhoto->Picture());
}

void LoadJPG(TPicture *PhotoPicture, TStream *Stream)
{
    LoadPhotoWith<TJPEGImage>(PhotoPicture, Stream);
}

void LoadBMP(TPicture *PhotoPicture, TStream *Stream)
{
    LoadPhotoWith<TBitmap>(PhotoPicture, Stream);
}

void LoadPNG(TPicture *PhotoPicture, TStream *Stream)
{
    LoadPhotoWith<TPngImage>(PhotoPicture, Stream);
}

bool LoadPhotoFromStreamIntoPicture(TStream *Stream, TPicture *PhotoPicture, const QString &MimeType)
{
    TBusy Busy;
    try {
        Stream->SetPosition(0);
        // The types are compared as they stand, so the caller must pass lower case; an empty type
        // goes to the JPEG decoder.
        if (MimeType == QLatin1String("image/png"))
            LoadPNG(PhotoPicture, Stream);
        else if (MimeType == QLatin1String("image/bmp") || MimeType == QLatin1String("image/x-windows-bmp"))
            LoadBMP(PhotoPicture, Stream);
        else
            LoadJPG(PhotoPicture, Stream);
        return true;
    } catch (...) {
        // A height of -1 selects the large picture, since the control's own height is not known
        // here.
        ShowNoFotoInPicture(-1, -1, PhotoPicture);
        return false;
    }
}

bool DownloadPhoto(TStream *Stream, int SouborFsID, const QString &NazevSouboruFs)
{
    Stream->SetSize(0);
    Stream->SetPosition(0);
    const bool Result = SouborFsFastReadFilePP(SouborFsID, NazevSouboruFs, Stream);
    // Reading the file in leaves the position behind the data; the caller gets the stream at its
    // start, also after a failure.
    Stream->SetPosition(0);
    return Result;
}

bool RefreshPhoto(TZpImage *ImagePhoto, const Variant &PerID)
{
    if (!ImagePhoto)
        return false;
    TBusy Busy;
    int SouborFsId = cPhotoNoFile;
    QString NazevSouboruFs, MimeType;
    bool Found = false;
    {
        // The inner block closes the query's module before the download begins; only the copied
        // values outlive it.
        TPhotoQueryModule Query;
        // Names and values alternate. The control's current size goes along as the wanted one.
        const TVarArray Params = {Variant(QStringLiteral("PER_ID")),      PerID,
                                  Variant(QStringLiteral("PHOTO_SIZE_ID")), Null(),
                                  Variant(QStringLiteral("DEST_WIDTH")),  Variant(std::int32_t(ImagePhoto->Width())),
                                  Variant(QStringLiteral("DEST_HEIGHT")), Variant(std::int32_t(ImagePhoto->Height())),
                                  Variant(QStringLiteral("XXXUID")),      Variant(0)};
        if (FastQueryViewDetail(Query.dm, QStringLiteral("Zephro_GetUserPhoto3"), Params, cFetchAll, true)) {
            Found = true;
            SouborFsId = GetIntField(Query.dm, QStringLiteral("soubor_fs_id"), cPhotoNoFile);
            NazevSouboruFs = GetStrField(Query.dm, QStringLiteral("nazev_souboru_fs"), QString());
            // Lowered because the choice of the decoder compares exactly.
            MimeType = GetStrField(Query.dm, QStringLiteral("mime_type"), QString()).toLower();
        }
    }
    if (!Found || SouborFsId == cPhotoNoFile) {
        ShowNoFoto(ImagePhoto);
        return false;
    }
    TMemoryStream Stream;
    // An incomplete file is not decoded; the stream is dropped and the silhouette shown.
    if (!DownloadPhoto(&Stream, SouborFsId, NazevSouboruFs)) {
        ShowNoFoto(ImagePhoto);
        return false;
    }
    return LoadPhotoFromStreamIntoPicture(&Stream, ImagePhoto->Picture(), MimeType);
}
