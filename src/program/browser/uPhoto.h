#pragma once
// A person's photo from the server into an image control: a named query tells which file of the
// file store holds it and of which picture type it is; the file is read into memory and decoded
// by that type. Without a photo, or when it cannot be had, one of three built-in no-photo
// pictures is shown, chosen by the height of the control. Nothing here raises.
#include <QString>

class TPicture;
class TStream;
class TZpImage;
class Variant;

// Loads the photo of the person PerID into ImagePhoto's picture; true when a photo was downloaded
// and decoded. False at once, doing nothing, without a control. Every other way leaves a picture
// in the control: the photo or a no-photo picture.
bool RefreshPhoto(TZpImage *ImagePhoto, const Variant &PerID);
// The no-photo picture that fits the control's height.
void ShowNoFoto(TZpImage *ImagePhoto);
// A copy of the no-photo picture for the height SY (read as an unsigned number: below 51 the
// small one, up to 300 the middle one, else, -1 included, the large one) into PhotoPicture;
// nothing without a picture. SX is not used.
void ShowNoFotoInPicture(int SX, int SY, TPicture *PhotoPicture);
// Decodes the stream by the picture type (lower case: "image/png" PNG, "image/bmp" and
// "image/x-windows-bmp" bitmap, anything else JPEG); undecodable data leaves the large no-photo
// picture and answers false.
bool LoadPhotoFromStreamIntoPicture(TStream *Stream, TPicture *PhotoPicture, const QString &MimeType);
// Empties the stream and fills it with the stored file; true when every byte arrived.
bool DownloadPhoto(TStream *Stream, int SouborFsID, const QString &NazevSouboruFs);
// Read the stream with one decoder and put the result into the picture; bad data raises.
void LoadJPG(TPicture *PhotoPicture, TStream *Stream);
void LoadBMP(TPicture *PhotoPicture, TStream *Stream);
void LoadPNG(TPicture *PhotoPicture, TStream *Stream);

// The sizes of the three no-photo pictures (small, middle, large).
struct TNoPhotoSize
{
    int Width, Height;
};
inline constexpr TNoPhotoSize cNoPhotoL{40, 50}, cNoPhotoM{207, 266}, cNoPhotoH{378, 490};
