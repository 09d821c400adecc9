/*
 * Keeps an icon as one image and reports each replacement through Changed(). Pictures, streams and
 * new sizes all end in FImage, which SaveToStream encodes again.
 */
#include "platform/Icon.h"

#include "platform/GraphicsIO.h"
#include "platform/Streams.h"

using namespace GraphicsIO;

TIcon::TIcon() = default;
TIcon::~TIcon() = default;

void TIcon::Assign(TPersistent *Source)
{
    if (!Source) {
        FImage = QImage();
        Changed();
        return;
    }
    if (auto *G = dynamic_cast<TGraphic *>(Source)) {
        // Assigning the icon to itself does nothing and reports no change.
        if (G != this)
            SetImage(G->ToImage());
        return;
    }
    TGraphic::Assign(Source);
}

void TIcon::SetSize(int AWidth, int AHeight)
{
    FImage = NewImage(AWidth, AHeight);
    Changed();
}

void TIcon::SetImage(const QImage &Value)
{
    FImage = Value.isNull() ? QImage() : Value.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    Changed();
}

void TIcon::LoadFromStream(TStream &Stream)
{
    const QByteArray Data = ReadRest(Stream);
    // An ICO file starts with reserved 0 and type 1.
    const bool Ico = Data.size() >= 4 && Data.startsWith(QByteArray("\0\0\1\0", 4));
    // FImage is replaced only after Decode has returned, so data refused with an exception leaves
    // the old picture in place.
    FImage = Decode(Data, Ico ? "ICO" : "PNG", "icon");
    Changed();
}

void TIcon::SaveToStream(TStream &Stream) const
{
    Stream.WriteBytes(Encode(FImage, "PNG"));
}
