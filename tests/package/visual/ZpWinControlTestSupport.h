#pragma once
// Test doubles of the control bases: a package form and a module frame (their real classes come
// with the form and frame bases), a windowed and a windowless control that keep a settings string
// and count what the tests ask about, and a label-like control that paints its caption.
#include "VisualTestCore.h"

#include "package/richtext/HxHTMLText.h"
#include "package/visual/ZpCaption.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpStyleComponent.h"
#include "package/visual/ZpWinControl.h"
#include "platform/Application.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace BaseTest {

// Pinned font and DPI, a fresh core, the package hint window's flag off.
inline void FreshCore()
{
    VisualTest::PinFontAndFreshCore();
    SetZpHintInitialized(false);
}

// A package form that keeps the DPI entry of its DPI.
class TTestZpForm : public TForm, public IZpForm, public TZpCoreClient
{
public:
    explicit TTestZpForm(int DPI = 96) : TForm(nullptr), FDPI(DPI) {}
    ~TTestZpForm() override
    {
        if (TZpCore *Core = GetZpCore(true))
            Core->RemoveFromStructures(this);
    }
    TZpDPIInfo *ZpCoreGetDPIInfo() override { return GetZpCore()->GetDPIInfoForDPI(FDPI); }
    // The form moved to a screen of another DPI (its controls follow at their next paint).
    void SetDPI(int DPI) { FDPI = DPI; }

private:
    int FDPI;
};

// A module frame: its form is the package form it lies in; its hit test is the platform's.
class TTestZpFrame : public TFrame, public IZpFrame
{
public:
    explicit TTestZpFrame(TComponent *AOwner) : TFrame(AOwner) {}
    TCustomForm *GetParentZpForm() override { return GetParentZpFormOf(this); }
    TControl *ControlAtScreenPos(TPoint ScreenPos, bool AllowDisabled, bool AllowWinControls, bool AllLevels) override
    {
        return ControlAtPos(ScreenToClient(ScreenPos), AllowDisabled, AllowWinControls, AllLevels);
    }
};

// A package control of Base that keeps a settings string and records what it is given.
template <class Base>
class TSettingsDouble : public Base
{
public:
    explicit TSettingsDouble(TComponent *AOwner = nullptr) : Base(AOwner) {}
    QString iGetSettingsStr() override { return Settings; }
    void iSetSettings(const QString &Value) override
    {
        Applied.push_back(Value);
        Settings = Value;
    }
    // A tick of the hover timer.
    void Tick() { this->EventProcOnTimer(nullptr); }

    QString Settings;
    std::vector<QString> Applied;
};

using TTestGraphicControl = TSettingsDouble<TZpGraphicControl>;

// A windowed package control; it also counts invalidations and records the bounds it is given.
class TTestWinControl : public TSettingsDouble<TZpWinControlWithCanvas>
{
public:
    using TSettingsDouble::TSettingsDouble;

    void Invalidate() override
    {
        ++Invalidations;
        TSettingsDouble::Invalidate();
    }
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override
    {
        BoundsCalls.push_back(TRect(ALeft, ATop, AWidth, AHeight));
        TSettingsDouble::SetBounds(ALeft, ATop, AWidth, AHeight);
    }
    TRect GetEditRect() override { return EditRect; }
    using TZpWinControl::FHasFEditRect;

    // The client area: a flat fill and, when set, a centred line of text.
    QString Label;
    TColor LabelColor = TColor(0x505050);

    int Invalidations = 0;
    std::vector<TRect> BoundsCalls;
    TRect EditRect;

protected:
    void Paint() override
    {
        if (Label.isEmpty())
            return;
        TRect R = ClientRect();
        Canvas()->Brush()->SetStyle(bsClear);
        Canvas()->Font()->SetColor(LabelColor);
        DrawText(Canvas(), Label, -1, R, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
};

// A label: a windowless control that paints its caption in its client area (the mouse point,
// when set, makes a link under it hot).
class TTestLabel : public TZpGraphicControlWithCaption
{
public:
    explicit TTestLabel(TComponent *AOwner = nullptr) : TZpGraphicControlWithCaption(AOwner) {}
    void Blink() { DoBlink(nullptr); }
    TPoint MouseInClient{-1, -1};
    bool Transparent = true;

protected:
    void Paint() override
    {
        if (Color() != clNone && !Transparent) {
            Canvas()->Brush()->SetColor(Color());
            Canvas()->FillRect(ClientRect());
        }
        // Disabled text flat in grey, without the embossed highlight.
        CaptionInfo()->PaintTo(Canvas(), ClientRect(), Enabled(), clNone, TColor(0xA0A0A0),
            ClientToScreen(MouseInClient), MouseInClient);
    }
};

// A shown package form of the size, on which controls are placed.
inline std::unique_ptr<TTestZpForm> ShownForm(int Width, int Height, int DPI = 96)
{
    std::unique_ptr<TTestZpForm> Form(NewForm<TTestZpForm>(DPI));
    Form->SetBounds(0, 0, Width, Height);
    Form->SetColor(TColor(0xF0F0F0));
    Form->Show();
    return Form;
}

// The colour of a pixel as a TColor (BGR).
inline TColor PixelAt(const QImage &Img, int X, int Y)
{
    const QRgb C = qUnpremultiply(Img.pixel(X, Y));
    return TColor(RGB(qRed(C), qGreen(C), qBlue(C)));
}

// What the control shows, frame included.
inline QImage Grab(TControl *Control)
{
    return Control->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Pictures in one row, 20 pixels apart and around, on the galleries' grey.
inline QImage SideBySide(const std::vector<QImage> &Shots)
{
    int W = 20, H = 0;
    for (const QImage &I : Shots) {
        W += I.width() + 20;
        H = std::max(H, I.height());
    }
    QImage Out(W, H + 40, QImage::Format_ARGB32_Premultiplied);
    Out.fill(QColor(0xF3, 0xF3, 0xF3));
    QPainter P(&Out);
    int X = 20;
    for (const QImage &I : Shots) {
        P.drawImage(X, 20, I);
        X += I.width() + 20;
    }
    return Out;
}

// Two rows of pictures (each made by SideBySide), the second under the first.
inline QImage Stacked(const QImage &Top, const QImage &Bottom)
{
    QImage Out(std::max(Top.width(), Bottom.width()), Top.height() + Bottom.height() - 20,
               QImage::Format_ARGB32_Premultiplied);
    Out.fill(QColor(0xF3, 0xF3, 0xF3));
    QPainter P(&Out);
    P.drawImage(0, 0, Top);
    P.drawImage(0, Top.height() - 20, Bottom);
    return Out;
}

// A gallery file in the build folder: the 96-DPI and the 144-DPI section under their titles.
inline bool WriteGallery(const QImage &A, const QImage &B, const QString &FileName)
{
    QImage Out(std::max(A.width(), B.width()), 44 + A.height() + 44 + B.height() + 10, QImage::Format_ARGB32_Premultiplied);
    Out.fill(QColor(0xF3, 0xF3, 0xF3));
    QPainter P(&Out);
    QFont F(QStringLiteral("DejaVu Sans"));
    F.setPixelSize(22);
    F.setBold(true);
    P.setFont(F);
    P.setPen(QColor(0x20, 0x20, 0x20));
    P.drawText(16, 30, QStringLiteral("96 DPI"));
    P.drawImage(0, 44, A);
    P.drawText(16, 44 + A.height() + 30, QStringLiteral("144 DPI"));
    P.drawImage(0, 44 + A.height() + 44, B);
    P.end();
    return Out.save(QProcessEnvironment::systemEnvironment().value("ZP_TEST_BINARY_DIR") + "/" + FileName, "PNG");
}

// Each test with a fresh core and a shown package form of 400 x 300.
class TFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FreshCore();
        Form = ShownForm(400, 300);
    }
    void TearDown() override
    {
        Form.reset();
        FreeZpCore();
    }
    std::unique_ptr<TTestZpForm> Form;
};

// No widget of the program holds the focus.
inline void DropFocus()
{
    if (QWidget *W = QApplication::focusWidget())
        W->clearFocus();
}

} // namespace BaseTest
