#pragma once
// The photo tests' server: zephro-server with its file store, the photo records of a few people
// (each kind of picture, a damaged file, a record whose file is missing) and the files written
// into the store by the test user, so the store's own rights let the user read them.
#include "fixtures/MsgBoxResponder.h"
#include "fixtures/SqliteTestDb.h"
#include "fixtures/ZephroHostDouble.h"
#include "fixtures/ZephroServerFixture.h"
#include "fixtures/ZephroServerWire.h"

#include "program/startup/uGlobal.h"
#include "program/startup/uTamso.h"
#include "program/startup/uTamsoDir.h"

#include "package/messaging/RudeIONativeClientWire.h"
#include "platform/Streams.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <memory>

namespace phototest {

// A small portrait: a blue ground, a face with hair and a red shirt, so that a decoded photo is
// told apart from every no-photo picture by its corner and its middle.
inline QImage Portrait(int W, int H)
{
    QImage Img(W, H, QImage::Format_RGB32);
    Img.fill(QColor(0x4A, 0x90, 0xD9));
    QPainter P(&Img);
    P.setRenderHint(QPainter::Antialiasing);
    P.setPen(Qt::NoPen);
    QPainterPath Shirt;
    Shirt.moveTo(W * 0.1, H);
    Shirt.cubicTo(W * 0.12, H * 0.72, W * 0.3, H * 0.68, W * 0.5, H * 0.68);
    Shirt.cubicTo(W * 0.7, H * 0.68, W * 0.88, H * 0.72, W * 0.9, H);
    Shirt.closeSubpath();
    P.setBrush(QColor(0xC6, 0x28, 0x28));
    P.drawPath(Shirt);
    P.setBrush(QColor(0xF1, 0xC2, 0x9A));
    P.drawRect(QRectF(W * 0.43, H * 0.55, W * 0.14, H * 0.15));
    P.drawEllipse(QPointF(W * 0.5, H * 0.42), W * 0.2, H * 0.19);
    P.setBrush(QColor(0x5B, 0x3A, 0x22));
    P.drawChord(QRectF(W * 0.29, H * 0.2, W * 0.42, H * 0.3), 0, 180 * 16);
    P.setBrush(QColor(0x2B, 0x2B, 0x2B));
    P.drawEllipse(QPointF(W * 0.42, H * 0.42), W * 0.025, W * 0.025);
    P.drawEllipse(QPointF(W * 0.58, H * 0.42), W * 0.025, W * 0.025);
    P.setPen(QPen(QColor(0x9E, 0x4A, 0x3A), W * 0.02, Qt::SolidLine, Qt::RoundCap));
    P.setBrush(Qt::NoBrush);
    P.drawArc(QRectF(W * 0.42, H * 0.44, W * 0.16, H * 0.09), 200 * 16, 140 * 16);
    return Img;
}

inline QByteArray Encoded(const QImage &Img, const char *Format)
{
    QByteArray Data;
    QBuffer B(&Data);
    B.open(QIODevice::WriteOnly);
    Img.save(&B, Format);
    return Data;
}

constexpr int cPortraitW = 120, cPortraitH = 150;

// The people with photo records: their person id, file id, stored name, type as the server gives
// it and the file's content (none: the record names a file that is not in the store).
struct TStoredPhoto
{
    int PersonId;
    int FileId;
    const char *Name;
    const char *MimeType;
    QByteArray Data;
};

inline const std::vector<TStoredPhoto> &StoredPhotos()
{
    static const std::vector<TStoredPhoto> Photos = [] {
        const QImage P = Portrait(cPortraitW, cPortraitH);
        return std::vector<TStoredPhoto>{
            {101, 5101, "foto-png", "image/png", Encoded(P, "PNG")},
            {102, 5102, "foto-jpeg", "image/jpeg", Encoded(P, "JPEG")},
            {103, 5103, "foto-bmp", "image/bmp", Encoded(P, "BMP")},
            {104, 5104, "foto-xbmp", "image/x-windows-bmp", Encoded(P, "BMP")},
            {105, 5105, "foto-png-velka", "IMAGE/PNG", Encoded(P, "PNG")},
            {106, 5106, "foto-bez-typu", "", Encoded(P, "JPEG")},
            {107, 5107, "foto-gif", "image/gif", Encoded(P, "PNG")},
            {108, 5108, "foto-poskozena", "image/jpeg", Encoded(P, "JPEG").left(40)},
            {109, 5109, "foto-png-jako-jpeg", "image/jpeg", QByteArrayLiteral("not a picture at all")},
            {110, 5110, "foto-chybi", "image/png", QByteArray()},
        };
    }();
    return Photos;
}

inline QString SetupPhotos(const QString &Db)
{
    QString Sql = QStringLiteral("BEGIN;");
    for (const TStoredPhoto &S : StoredPhotos())
        Sql += QStringLiteral("INSERT INTO person_photos (person_id, soubor_fs_id, nazev_souboru_fs, mime_type) "
                              "VALUES (%1, %2, '%3', '%4');")
                   .arg(S.PersonId)
                   .arg(S.FileId)
                   .arg(QString::fromLatin1(S.Name), QString::fromLatin1(S.MimeType));
    return ExecSql(Db, Sql + QStringLiteral("COMMIT;"));
}

inline std::unique_ptr<TZephroServerFixture> gPhotoServer;
inline bool gPhotosStored = false;

class TPhotoEnvironment : public ::testing::Environment
{
public:
    void TearDown() override { gPhotoServer.reset(); }
};
inline ::testing::Environment *const gPhotoEnvironment = ::testing::AddGlobalTestEnvironment(new TPhotoEnvironment);

inline TZephroServerFixture &PhotoServer()
{
    if (!gPhotoServer) {
        TZephroServerFixture::TOptions o;
        o.Setup = [](const QString &Db) { return SetupPhotos(Db); };
        gPhotoServer = std::make_unique<TZephroServerFixture>(o);
    }
    return *gPhotoServer;
}

// A logged-in wire on the main window double; the photo files are stored once per test program.
class TPhotoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(PhotoServer().Ok()) << PhotoServer().Error().toStdString();
        Wire = ZephroServerWire(PhotoServer());
        ASSERT_TRUE(Wire) << PhotoServer().Log().toStdString();
        Host.Wire = Wire.get();
        uTamsoFinalization();
        uTamsoDirFinalization();
        uGlobalFinalization();
        if (!gPhotosStored) {
            for (const TStoredPhoto &S : StoredPhotos()) {
                if (S.Data.isEmpty())
                    continue;
                TMemoryStream M;
                M.WriteBytes(S.Data);
                M.SetPosition(0);
                ASSERT_TRUE(SouborFsFastWriteFilePP(S.FileId, QString::fromLatin1(S.Name), &M)) << S.Name;
            }
            gPhotosStored = true;
        }
    }
    void TearDown() override
    {
        uTamsoFinalization();
        uTamsoDirFinalization();
        uGlobalFinalization();
    }

    TMsgBoxResponder Boxes;
    TZephroHostDouble Host;
    std::unique_ptr<TRudeIONativeClientWire> Wire;
};

} // namespace phototest
