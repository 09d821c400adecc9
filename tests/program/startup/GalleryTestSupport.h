#pragma once
// Shared by the start-up galleries: a shown form grabbed with a thin frame, and one row of shots
// made at a DPI with the program's own icon strips (the build's <build>/icons) as the core's icons.
#include "program/startup/dlgLogin.h"

#include "package/visual/VisualTestCore.h"
#include "package/visual/ZpWinControlTestSupport.h"

#include "package/visual/ZpCore.h"
#include "platform/Application.h"
#include "platform/Forms.h"

#include <gtest/gtest.h>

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
    // A screen that holds the largest window whole at 144 DPI (the offscreen one is 800x600).
    Screen->OverrideMonitors({{Rect(0, 0, 1920, 1200), Rect(0, 0, 1920, 1200), DPI}});
    Screen->OverridePixelsPerInch(DPI);
    EXPECT_TRUE(VisualTest::LoadBuiltCoreIcons(GetZpCore()->GetDPIInfoForDPI(0))) << "the core icons of " << DPI << " DPI";
    const std::vector<QImage> Shots = Make();
    Screen->OverridePixelsPerInch(0);
    Screen->OverrideMonitors({});
    TZpDPIInfo::OverrideSystemFontAndDPI(96, QStringLiteral("DejaVu Sans"), 9.0);
    FreeZpCore();
    return BaseTest::SideBySide(Shots);
}

// The sections at 96 and 144 DPI into <build>/FileName; the windows must grow with the DPI.
inline void WriteGalleryAt96And144(const std::function<QImage(int)> &Section, const QString &FileName)
{
    const QImage A = Section(96);
    const QImage B = Section(144);
    EXPECT_GT(B.width(), A.width() * 5 / 4) << "the windows grow with the DPI";
    EXPECT_TRUE(BaseTest::WriteGallery(A, B, FileName));
}

// The login dialog with its header drawn as the active window; the caller frees it.
inline TDialogLogin *GalleryLoginDialog()
{
    auto *D = new TDialogLogin(nullptr);
    D->AfterConstruction();
    D->TimerActiveTimer->SetEnabled(false);
    D->activeWindow = true;
    D->FistActiveDraw = true;
    D->DrawActive();
    return D;
}
