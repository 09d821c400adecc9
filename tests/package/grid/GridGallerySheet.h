#pragma once
// The sheet the grid galleries are drawn on: a light grey picture sized at 96 DPI and scaled to
// the gallery's DPI, with bold captions, grids placed in a frame, and the columns the galleries add.
#include "package/grid/CoolColumn.h"
#include "package/grid/CoolEditorLink.h"
#include "package/grid/CustomCoolDBGridImp.h"
#include "package/visual/ZpWinControlTestSupport.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

class TGridGallerySheet
{
public:
    TGridGallerySheet(int DPI, int Width, int Height) : FDPI(DPI)
    {
        Image = QImage(S(Width), S(Height), QImage::Format_ARGB32_Premultiplied);
        Image.fill(QColor(0xF3, 0xF3, 0xF3));
    }
    int S(int V) const { return MulDiv(V, FDPI, 96); }

    QImage Image;

protected:
    TCoolColumn *Add(TCustomCoolDBGridImp *G, const char *Field, const char *Caption, int Width, TAlignFlags Align = afLeft)
    {
        TCoolColumn *C = G->Columns()->Add();
        C->SetFieldName(QString::fromLatin1(Field));
        C->Title()->SetFCaption(QString::fromUtf8(Caption));
        C->SetWidth(S(Width));
        C->SetAlign(Align);
        return C;
    }
    void Caption(int X, int Y, const QString &Text)
    {
        QPainter P(&Image);
        QFont F(QStringLiteral("DejaVu Sans"));
        F.setPixelSize(S(13));
        F.setBold(true);
        P.setFont(F);
        P.setPen(QColor(0x33, 0x33, 0x33));
        P.drawText(S(X), S(Y) + S(13), Text);
    }
    // What the grid shows, its bar controls included, and the cell editor's panel when it is open
    // (a window of its own over the grid, placed in screen coordinates).
    void Place(TCustomCoolDBGridImp *G, int X, int Y)
    {
        const QImage Shot = BaseTest::Grab(G);
        QPainter P(&Image);
        P.drawImage(S(X), S(Y), Shot);
        if (TCoolTOPPanel *Panel = G->InplaceEditorPanel(); Panel && Panel->Visible()) {
            const TPoint At = G->ScreenToClient(TPoint(Panel->Left(), Panel->Top()));
            const TPoint Client = G->NCClientRect().TopLeft();
            P.drawImage(S(X) + Client.X + At.X, S(Y) + Client.Y + At.Y, BaseTest::Grab(Panel));
        }
        P.setPen(QColor(0x9A, 0xA4, 0xAE));
        P.drawRect(S(X) - 1, S(Y) - 1, Shot.width() + 1, Shot.height() + 1);
    }

    int FDPI;
};
