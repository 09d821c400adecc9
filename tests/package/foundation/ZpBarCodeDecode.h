#pragma once
// Reads bar-code symbols back with zbarimg, the independent decoder the tests check against.
#include "package/foundation/ZpBarCode.h"

#include <QImage>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

// The decoded text, or nothing when zbarimg finds no symbol.
inline std::optional<QString> DecodeWithZbar(const QImage &image, const QStringList &options = {})
{
    QTemporaryDir dir;
    if (!dir.isValid()) {
        ADD_FAILURE() << "no temporary folder";
        return std::nullopt;
    }
    const QString path = dir.filePath(QStringLiteral("symbol.png"));
    if (!image.save(path, "PNG")) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return std::nullopt;
    }
    QProcess zbar;
    zbar.setProcessChannelMode(QProcess::SeparateChannels);
    zbar.start(QStringLiteral("zbarimg"), QStringList{QStringLiteral("--raw"), QStringLiteral("-q")} + options
                                              + QStringList{path});
    if (!zbar.waitForFinished(30000)) {
        ADD_FAILURE() << "zbarimg did not run: " << zbar.errorString().toStdString();
        zbar.kill();
        zbar.waitForFinished();
        return std::nullopt;
    }
    if (zbar.exitStatus() != QProcess::NormalExit || zbar.exitCode() != 0)
        return std::nullopt;
    QByteArray out = zbar.readAllStandardOutput();
    if (out.endsWith('\n'))
        out.chop(1);
    return QString::fromUtf8(out);
}

// A module matrix painted black on white, one module PixelsForModule pixels square (rows
// LineMul modules high).
inline QImage MatrixImage(const TArrOfArrOfBoolean &BitData, int PixelsForModule, int LineMul = 1)
{
    const int rows = static_cast<int>(BitData.size());
    const int columns = rows ? static_cast<int>(BitData[0].size()) : 0;
    QImage image(columns * PixelsForModule, rows * LineMul * PixelsForModule, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (BitData[y / (LineMul * PixelsForModule)][x / PixelsForModule])
                image.setPixel(x, y, qRgb(0, 0, 0));
    return image;
}
