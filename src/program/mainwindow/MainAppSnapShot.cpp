// A picture of the main window: kept in memory for the modules that ask for it, and written as
// BMP and PNG into the program's private "Temp" folder, readable by the user alone.
#include "program/mainwindow/FormMainZephro.h"

#include "program/startup/uDef.h"

#include "platform/DateUtils.h"
#include "platform/Graphics.h"
#include "platform/SaveFile.h"
#include "platform/SysUtils.h"

#include <QImage>
#include <QSaveFile>

namespace {

// Writes the picture whole or not at all; false with the reason in Error.
bool WritePicture(const QImage &Picture, const QString &FileName, const char *Format, QString &Error)
{
    QSaveFile File(FileName);
    if (!File.open(QIODevice::WriteOnly) ||
        !File.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || !Picture.save(&File, Format)) {
        Error = File.errorString();
        File.cancelWriting();
        return false;
    }
    if (!CommitSaveFile(File)) {
        Error = File.errorString();
        return false;
    }
    return true;
}

} // namespace

void TFormMainZephro::cmdAppSnapShotCreate(const QString &, TRecLMB *)
{
    const QImage Picture = grab().toImage();
    if (!pngSnapShot)
        pngSnapShot = std::make_unique<TPngImage>();
    pngSnapShot->SetImage(Picture);
    SnapShotFiles.clear();
    const QString Base = IncludeTrailingPathDelimiter(DiskDirTemp) + QStringLiteral("ss") +
                         FormatDateTime(QStringLiteral("yyyy-mm-dd-hhnnss"), Now());
    const struct
    {
        const char *Ext, *Format;
    } Files[] = {{".bmp", "BMP"}, {".png", "PNG"}};
    for (const auto &F : Files) {
        const QString Name = Base + QLatin1String(F.Ext);
        QString Error;
        if (WritePicture(Picture.convertToFormat(QImage::Format_RGB32), Name, F.Format, Error))
            SnapShotFiles << Name;
        else
            cmdAppErrorAddToLog(QStringLiteral("Obrázek okna nelze uložit do souboru %1: %2").arg(Name, Error), nullptr);
    }
}

void TFormMainZephro::cmdAppSnapShotData(const QString &, TRecLMB *DestMod)
{
    if (TZpFrame *Frame = GetActiveFrame(DestMod))
        Frame->SendMessageData(mtImageSnapShot, pngSnapShot.get());
}

void TFormMainZephro::cmdAppSnapShotClear(const QString &, TRecLMB *)
{
    pngSnapShot.reset();
}
