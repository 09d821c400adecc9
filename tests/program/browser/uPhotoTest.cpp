// A person's photo read from zephro-server's file store into an image control: each picture type,
// no photo, a damaged or missing file, and the no-photo picture chosen by the control's height.
#include "PhotoSupport.h"

#include "program/browser/uPhoto.h"

#include "package/controls/ZpImage.h"
#include "platform/Picture.h"
#include "platform/Variants.h"

namespace {

using namespace phototest;

// The portrait's blue ground in a corner and its red shirt at the foot tell a decoded photo.
void ExpectPortrait(TPicture *P, const char *What)
{
    ASSERT_NE(P->Graphic(), nullptr) << What;
    EXPECT_EQ(P->Width(), cPortraitW) << What;
    EXPECT_EQ(P->Height(), cPortraitH) << What;
    const QImage Img = P->Graphic()->ToImage();
    const QColor Corner = Img.pixelColor(3, 3), Shirt = Img.pixelColor(cPortraitW / 2, cPortraitH - 4);
    EXPECT_NEAR(Corner.blue(), 0xD9, 12) << What;
    EXPECT_NEAR(Corner.red(), 0x4A, 12) << What;
    EXPECT_NEAR(Shirt.red(), 0xC6, 12) << What;
    EXPECT_LT(Shirt.blue(), 0x50) << What;
}

QSize SizeOf(TPicture *P)
{
    return P->Graphic() ? QSize(P->Width(), P->Height()) : QSize();
}

const QSize cL(cNoPhotoL.Width, cNoPhotoL.Height), cM(cNoPhotoM.Width, cNoPhotoM.Height),
    cH(cNoPhotoH.Width, cNoPhotoH.Height);

class Photo : public TPhotoTest
{
protected:
    std::unique_ptr<TZpImage> Image(int W, int H)
    {
        auto I = std::make_unique<TZpImage>(nullptr);
        I->SetBounds(0, 0, W, H);
        return I;
    }
};

TEST_F(Photo, EachPictureTypeIsDecodedByTheTypeTheServerGives)
{
    // PNG, JPEG, both bitmap types, the type in capitals and an empty type (read as JPEG).
    for (int Person : {101, 102, 103, 104, 105, 106}) {
        auto I = Image(160, 190);
        EXPECT_TRUE(RefreshPhoto(I.get(), Variant(QString::number(Person)))) << Person;
        ExpectPortrait(I->Picture(), QByteArray::number(Person).constData());
    }
    EXPECT_TRUE(Host.Of(WM_cmdQUERY_ERROR).empty());
    EXPECT_TRUE(Boxes.Boxes.empty());
    // The busy cursor came back every time.
    EXPECT_EQ(Host.Of(WM_DOSTARTWORKING).size(), Host.Of(WM_DOSTOPWORKING).size());
    EXPECT_FALSE(Host.Of(WM_DOSTARTWORKING).empty());
}

TEST_F(Photo, WithoutAPhotoTheNoPhotoPictureFitsTheControlsHeight)
{
    const struct
    {
        const char *Person;
        int W, H;
        QSize Expected;
    } Cases[] = {
        // No record: the picture by the height, at the height's borders.
        {"999", 40, 50, cL}, {"999", 160, 51, cM}, {"999", 160, 300, cM}, {"999", 300, 301, cH},
        {"999", 20, 0, cL},
        // Not a person id at all: no record either.
        {"nikdo", 160, 190, cM},
        // A record whose file is not in the store: nothing downloaded, the picture by the height.
        {"110", 40, 50, cL}, {"110", 160, 190, cM}, {"110", 378, 490, cH},
    };
    for (const auto &C : Cases) {
        auto I = Image(C.W, C.H);
        EXPECT_FALSE(RefreshPhoto(I.get(), Variant(QString::fromLatin1(C.Person)))) << C.Person << " " << C.H;
        EXPECT_EQ(SizeOf(I->Picture()), C.Expected) << C.Person << " " << C.H;
    }
    EXPECT_TRUE(Boxes.Boxes.empty());
}

TEST_F(Photo, AnUndecodablePhotoShowsTheLargeNoPhotoPictureWhateverTheSize)
{
    // A cut JPEG, text sent as JPEG, and a PNG under "image/gif" (read as JPEG).
    for (int Person : {108, 109, 107})
        for (int H : {50, 190}) {
            auto I = Image(40, H);
            I->Picture()->Bitmap()->SetSize(7, 7);
            EXPECT_FALSE(RefreshPhoto(I.get(), Variant(QString::number(Person)))) << Person;
            EXPECT_EQ(SizeOf(I->Picture()), cH) << Person << " " << H;
        }
    EXPECT_EQ(Host.Of(WM_DOSTARTWORKING).size(), Host.Of(WM_DOSTOPWORKING).size());
}

TEST_F(Photo, NoControlRunsNoQuery)
{
    EXPECT_FALSE(RefreshPhoto(nullptr, Variant(QStringLiteral("101"))));
    EXPECT_TRUE(Host.Of(WM_DOSTARTWORKING).empty());
    ShowNoFoto(nullptr);
    ShowNoFotoInPicture(0, 0, nullptr);
}

TEST(PhotoPictures, TheNoPhotoPictureIsChosenByTheHeightAsAnUnsignedNumber)
{
    const struct
    {
        int SY;
        QSize Expected;
    } Cases[] = {{0, cL}, {50, cL}, {51, cM}, {300, cM}, {301, cH}, {-1, cH}, {-300, cH}, {100000, cH}};
    for (const auto &C : Cases) {
        TPicture P;
        ShowNoFotoInPicture(999, C.SY, &P);
        EXPECT_EQ(SizeOf(&P), C.Expected) << C.SY;
        // A copy: changing it leaves the kept picture alone.
        P.Bitmap()->SetSize(3, 3);
        TPicture Again;
        ShowNoFotoInPicture(0, C.SY, &Again);
        EXPECT_EQ(SizeOf(&Again), C.Expected) << C.SY;
    }
}

TEST(PhotoPictures, TheNoPhotoPicturesAreASilhouetteOnAGround)
{
    for (int SY : {50, 200, 400}) {
        TPicture P;
        ShowNoFotoInPicture(0, SY, &P);
        ASSERT_NE(P.PngImage(), nullptr) << SY;
        const QImage Img = P.Graphic()->ToImage();
        const int W = Img.width(), H = Img.height();
        const QColor Ground = Img.pixelColor(W / 8, H / 8), Head = Img.pixelColor(W / 2, H * 37 / 100),
                     Body = Img.pixelColor(W / 2, H - 3);
        // Opaque, light ground; the head and the shoulders clearly darker and alike.
        EXPECT_EQ(Ground.alpha(), 255) << SY;
        EXPECT_GT(Ground.lightness(), 200) << SY;
        EXPECT_LT(Head.lightness(), Ground.lightness() - 40) << SY;
        EXPECT_NEAR(Head.lightness(), Body.lightness(), 10) << SY;
        // Between the head and the ground, beside the head at its height.
        EXPECT_GT(Img.pixelColor(W / 16, H * 37 / 100).lightness(), 200) << SY;
    }
}

TEST(PhotoPictures, DecodingTableAndBadData)
{
    const QImage P = Portrait(cPortraitW, cPortraitH);
    const struct
    {
        const char *Format, *Mime;
        bool Ok;
    } Cases[] = {
        {"PNG", "image/png", true},      {"JPEG", "image/jpeg", true}, {"BMP", "image/bmp", true},
        {"BMP", "image/x-windows-bmp", true}, {"JPEG", "", true},   {"JPEG", "image/webp", true},
        {"PNG", "image/jpeg", false},    {"JPEG", "image/png", false}, {"PNG", "image/bmp", false},
        {"PNG", "IMAGE/PNG", false}, // the caller lower-cases the type; here it reads as JPEG
    };
    for (const auto &C : Cases) {
        TMemoryStream S;
        S.WriteBytes(Encoded(P, C.Format));
        TPicture Pic;
        EXPECT_EQ(LoadPhotoFromStreamIntoPicture(&S, &Pic, QString::fromLatin1(C.Mime)), C.Ok) << C.Format << " " << C.Mime;
        if (C.Ok)
            ExpectPortrait(&Pic, C.Mime);
        else
            EXPECT_EQ(SizeOf(&Pic), cH) << C.Format << " " << C.Mime;
    }
    TMemoryStream Empty;
    TPicture Pic;
    EXPECT_FALSE(LoadPhotoFromStreamIntoPicture(&Empty, &Pic, QStringLiteral("image/png")));
    EXPECT_EQ(SizeOf(&Pic), cH);
}

} // namespace
