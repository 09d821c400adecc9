#pragma once
// Shared by the start-up galleries: a shown form grabbed with a thin frame, and one row of shots
// made at a DPI with the numbered placeholder strips as the core's icons.
#include "package/visual/VisualTestCore.h"
#include "package/visual/ZpStripGenerator.h"
#include "package/visual/ZpWinControlTestSupport.h"

#include "package/visual/ZpCore.h"
#include "package/visual/ZpImageList.h"
#include "platform/Application.h"
#include "platform/Forms.h"

#include <QImage>
#include <QPainter>

#include <functional>
#include <vector>

template <typename T>
void FreeShownForm(T *Form)
{
    Form->Hide();
    Form->BeforeDestruction();
    delete Form;
}

// The form shown (AfterShow runs once it is, before the grab) and grabbed, with a grey frame.
inline QImage FramedShot(TCustomForm *Form, const std::function<void()> &AfterShow = {})
{
    Form->Show();
    Application->ProcessMessages();
    if (AfterShow)
        AfterShow();
    Form->Repaint();
    QImage Img = BaseTest::Grab(Form);
    QPainter P(&Img);
    P.setPen(QColor(0xB0, 0xB0, 0xB0));
    P.drawRect(Img.rect().adjusted(0, 0, -1, -1));
    return Img;
}

// The shots Make takes at DPI (the program's forms take the system's DPI when they are made),
// side by side.
inline QImage GallerySection(int DPI, const std::function<std::vector<QImage>()> &Make)
{
    TZpDPIInfo::OverrideSystemFontAndDPI(DPI, QStringLiteral("DejaVu Sans"), 9.0);
    FreeZpCore();
    Screen->OverridePixelsPerInch(DPI);
    TZpDPIInfo *Info = GetZpCore()->GetDPIInfoForDPI(0);
    for (TCoreImageListType T : {ilt16, ilt24, ilt64})
        Info->GetCoreZpImageList(T, true)->LoadFromImage(MakePlaceholderStrip(Info->GetDPIpxForImageListType(T)));
    const std::vector<QImage> Shots = Make();
    Screen->OverridePixelsPerInch(0);
    TZpDPIInfo::OverrideSystemFontAndDPI(96, QStringLiteral("DejaVu Sans"), 9.0);
    FreeZpCore();
    return BaseTest::SideBySide(Shots);
}
