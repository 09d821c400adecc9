#pragma once
// A download into one of the program's private folders (module archives, the program's update):
// the file is made anew for it (an old file or link of that name goes first, and a link is never
// followed), written, and then hashed and extracted through the same open descriptor, so that
// nothing another process puts under the name meanwhile is checked or used. The file goes with
// the object.
#include <QByteArray>
#include <QString>

class TPrivateDownload
{
public:
    // Refused (Ok false, Error says why) when the folder is not private (IsPrivateFolder) or the
    // file cannot be made.
    explicit TPrivateDownload(const QString &Path);
    ~TPrivateDownload();
    TPrivateDownload(const TPrivateDownload &) = delete;
    TPrivateDownload &operator=(const TPrivateDownload &) = delete;

    bool Ok() const { return FHandle >= 0; }
    const QString &Error() const { return FError; }
    const QString &Path() const { return FPath; }
    // The open descriptor (for a stream to write into, or to extract from).
    int Handle() const { return FHandle; }

    bool Write(const QByteArray &Bytes);
    // The file's bytes as they are now, read through the descriptor.
    qint64 Size() const;
    QString Sha256Hex() const;

private:
    QString FPath;
    QString FError;
    int FHandle = -1;
};
