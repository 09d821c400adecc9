/*
 * Builds the store of the program's pictures: each one is drawn at a fixed size, encoded as PNG in
 * memory and copied through a stream into its data storage. The storages are children of the store
 * and are released with it.
 */
#include "program/startup/DataModuleStore.h"

#include "program/startup/ZephroArtwork.h"

#include "platform/Streams.h"

#include <QBuffer>
#include <QImage>

#include <memory>

namespace {

// The program's picture Name as a PNG of Size pixels in Storage.
void StorePicture(TDataStorage *Storage, const QString &Name, const QSize &Size)
{
    QByteArray Png;
    QBuffer Buffer(&Png);
    Buffer.open(QIODevice::WriteOnly);
    ZephroArtwork(Name, Size).save(&Buffer, "PNG");
    TMemoryStream Stream;
    Stream.WriteBuffer(Png.constData(), Png.size());
    // Writing left the position at the end; it is rewound so that the storage gets the picture
    // from its first byte.
    Stream.SetPosition(0);
    Storage->SetData(&Stream);
}

} // namespace

TDataModuleStore::TDataModuleStore(TComponent *AOwner) : TComponent(AOwner)
{
    SetName(QStringLiteral("DataModuleStore"));
    DataStorageOrkoLOGO = new TDataStorage(this);
    DataStorageOrkoLOGO->SetName(QStringLiteral("DataStorageOrkoLOGO"));
    DataStorageRektorat = new TDataStorage(this);
    DataStorageRektorat->SetName(QStringLiteral("DataStorageRektorat"));
    // The demo institution has the program's own pictures.
    StorePicture(DataStorageOrkoLOGO, QStringLiteral("zephro-logo"), QSize(256, 256));
    StorePicture(DataStorageRektorat, QStringLiteral("zephro-banner"), QSize(640, 160));
}

TDataModuleStore *DataModuleStore()
{
    // The store has no owner component, so the static pointer is what frees it when the program
    // ends.
    static std::unique_ptr<TDataModuleStore> Store;
    if (!Store)
        Store = std::make_unique<TDataModuleStore>();
    return Store.get();
}
