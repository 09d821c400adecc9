#pragma once
// A zip archive written in memory (the container of OpenDocument files): entries stored or
// deflated, then the central directory.
#include <QByteArray>
#include <QString>

class TfrxZipWriter
{
public:
    void AddStored(const QString &Name, const QByteArray &Data);
    void AddDeflated(const QString &Name, const QByteArray &Data);
    // The whole archive; the writer is empty afterwards.
    QByteArray Finish();

private:
    QByteArray FData;
    QByteArray FCentral;
    int FCount = 0;

    void Add(const QString &Name, const QByteArray &Data, bool Deflate);
};
