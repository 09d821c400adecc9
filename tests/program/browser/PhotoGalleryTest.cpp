// The photo-link panel as the main window fills it from zephro-server: a person's photo, and the
// three no-photo pictures for a small, a middle and a large panel, at 96 and 144 DPI into
// <build>/photo-panels.png.
#include "PhotoSupport.h"

#include "program/browser/uPhoto.h"

#include "package/controls/ZpImage.h"
#include "package/controls/ZpLabel.h"
#include "package/tabs/ZpPhotoLinkPanel.h"
#include "package/visual/VisualTestCore.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpWinControlTestSupport.h"
#include "platform/Application.h"
#include "platform/Forms.h"
#include "platform/Picture.h"
#include "platform/Variants.h"

namespace {

using namespace phototest;

class PhotoGallery : public TPhotoTest
{
protected:
    QImage Section(int DPI)
    {
        BaseTest::FreshCore();
        TZpDPIInfo::OverrideSystemFontAndDPI(DPI, QStringLiteral("DejaVu Sans"), 9.0);
        EXPECT_TRUE(VisualTest::LoadBuiltCoreIcons(GetZpCore()->GetDPIInfoForDPI(DPI))) << DPI;
        const auto Px = [DPI](int V) { return MulDiv(V, DPI, 96); };
        auto Form = BaseTest::ShownForm(Px(740), Px(480), DPI);
        TCustomForm *F = Form.get();
        const auto Title = [&](int X, int Y, const QString &Text) {
            auto *L = new TZpLabel(F);
            L->SetParent(F);
            L->SetHTMLEnabled(true);
            L->SetText(Text);
            L->SetBounds(Px(X), Px(Y), Px(104), Px(34));
        };
        // The person of each panel and its size at 96 DPI; the small panel keeps its 50 pixels at
        // every DPI, so that the small picture shows at both.
        const struct
        {
            const char *Person;
            int X, W, H;
            bool Scaled;
            const char *Caption;
        } Panels[] = {
            {"101", 10, 160, 190, true, "<b>Fotografie</b><br><font color=#606060>osoba 101, PNG</font>"},
            {"999", 190, 90, 50, false, "<b>Bez fotografie</b><br><font color=#606060>malý panel</font>"},
            {"999", 300, 160, 190, true, "<b>Bez fotografie</b><br><font color=#606060>střední panel</font>"},
            {"108", 480, 250, 420, true, "<b>Poškozená fotografie</b><br><font color=#606060>velký obrázek</font>"},
        };
        for (const auto &P : Panels) {
            Title(P.X, 6, QString::fromUtf8(P.Caption));
            auto *Panel = new TZpPhotoLinkPanel(F);
            Panel->SetParent(F);
            Panel->SetBounds(Px(P.X), Px(46), P.Scaled ? Px(P.W) : P.W, P.Scaled ? Px(P.H) : P.H);
            Panel->SetKey(QString::fromLatin1(P.Person));
            Panel->ImagePhoto()->SetProportional(true);
            Panel->ImagePhoto()->SetStretch(true);
            Panel->ImagePhoto()->SetCenter(true);
            RefreshPhoto(Panel->ImagePhoto(), Variant(QString::fromLatin1(P.Person)));
            Panel->SetPosition();
        }
        // The small picture without the panel's button over it: a bare image control of 40 x 50.
        Title(190, 110, QStringLiteral("<font color=#606060>obrázek 40 × 50</font>"));
        auto *Small = new TZpImage(F);
        Small->SetParent(F);
        Small->SetBounds(Px(190), Px(146), 40, 50);
        RefreshPhoto(Small, Variant(QStringLiteral("999")));
        Application->ProcessMessages();
        F->Repaint();
        const QImage Shot = BaseTest::Grab(F);
        Form.reset();
        TZpDPIInfo::OverrideSystemFontAndDPI(96, QStringLiteral("DejaVu Sans"), 9.0);
        FreeZpCore();
        return Shot;
    }
};

TEST_F(PhotoGallery, WritesPhotoPanelsPng)
{
    const QImage At96 = Section(96);
    const QImage At144 = Section(144);
    EXPECT_GT(At144.width(), At96.width() * 5 / 4);
    EXPECT_TRUE(BaseTest::WriteGallery(At96, At144, QStringLiteral("photo-panels.png")));
}

} // namespace
