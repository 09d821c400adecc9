// The gallery of hosted modules (<build>/mainwindow_modules.png) at 96 and 144 DPI, against
// zephro-server with the demo data and modules: the window with both demo modules as tabs (the
// list with its rows in front, then the form in front), the download window in the middle of a
// transfer, and the "Nová verze!" button with its balloon.
#include "DemoModulesFixture.h"
#include "GalleryLogs.h"
#include "program/startup/GalleryTestSupport.h"

#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpComboBox.h"
#include "package/controls/ZpDateTimePicker.h"
#include "package/controls/ZpEdit.h"
#include "package/controls/ZpLabel.h"
#include "package/controls/ZpMemo.h"
#include "package/controls/ZpProgressBar.h"
#include "package/dataset/ZpDataset.h"
#include "package/tabs/ZpBalloon.h"
#include "package/tabs/ZpTaskBar.h"
#include "package/visual/ZpPanel.h"
#include "program/mainwindow/FormMainZephro.h"
#include "program/startup/FormDownLoader.h"
#include "program/startup/ZephroMain.h"
#include "program/startup/uDef.h"
#include "platform/DateUtils.h"

#include "platform/StringList.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace MainModulesGalleryHelpers {

class MainModulesGallery : public TDemoModulesFixture
{
protected:
    // The window with the two demo modules opened from the menu as a user opens them (fetched,
    // checked and loaded), the list's rows fetched from the server.
    std::unique_ptr<TFormMainZephro> DemoWindow() { return WindowWithModules({"exDemoGrid", "exDemoForm"}, 820, 520); }
    static void Close(std::unique_ptr<TFormMainZephro> &W) { CloseWindow(W); }

    // The list in front with its rows, then the form in front.
    std::vector<QImage> ModulesWindow()
    {
        TGalleryLogs Logs;
        auto W = DemoWindow();
        std::vector<QImage> Shots;
        EXPECT_EQ(W->ListModule.size(), 2u);
        if (W->ListModule.size() == 2) {
            TRecLMB *List = W->ListModule[0];
            EXPECT_EQ(List->Frame->MainDataSet() ? List->Frame->MainDataSet()->RecordCount() : 0, 250);
            W->ShowDockFrame(List);
            Shots.push_back(FramedShot(W.get()));
            W->ShowDockFrame(W->ListModule[1]);
        }
        Shots.push_back(FramedShot(W.get()));
        Close(W);
        return Shots;
    }

    QImage DownloadMidway()
    {
        auto *F = new TFormDownLoader(nullptr);
        F->LabelFileName->SetText(QStringLiteral("exDemoGrid.so"));
        F->timeStart = Now() - 3.0 / 86400.0;
        F->ShowProgress(qint64(8) << 20, qint64(20) << 20);
        QImage Shot = FramedShot(F);
        FreeShownForm(F);
        return Shot;
    }

    QImage NewVersionAndBalloon()
    {
        TGalleryLogs Logs;
        auto W = DemoWindow();
        TZpImBtn *B = W->ZpImBtnStatus;
        const QString Notice = QStringLiteral("<b>Byly nalezeny nové verze těchto modulů:</b> <br>\r\n"
                                              "modul: <b>Seznam osob</b>, nová verze: 2025.1.4.0<br>\r\n"
                                              "Nová verze se vám zaktualizuje při opětovném spuštění modulu.");
        B->SetVisible(true);
        B->SetCaption(QStringLiteral("<ico src=\"idx:60\"> <b>Nová verze!"));
        B->SetHint(Notice);
        QImage Window = FramedShot(W.get());
        auto *Balloon = new TZpBalloon(nullptr);
        Balloon->ShowControlBalloon(B, blnMiddle, blnBottom, QStringLiteral("Nová verze!"), Notice, blnInfo, 0, true);
        Application->ProcessMessages();
        Balloon->Repaint();
        const QImage Tip = BaseTest::Grab(Balloon);
        Balloon->Hide();
        delete Balloon;
        // The balloon under the top right corner of the window, where it points at the button.
        const QImage Top = Window.copy(0, 0, Window.width(), std::min(Window.height(), B->Height() * 3));
        QImage Out(std::max(Top.width(), Tip.width()), Top.height() + Tip.height() + 8, QImage::Format_ARGB32_Premultiplied);
        Out.fill(QColor(0xF0, 0xF0, 0xF0));
        QPainter P(&Out);
        P.drawImage(0, 0, Top);
        P.drawImage(std::max(0, Top.width() - Tip.width()), Top.height() + 8, Tip);
        Close(W);
        return Out;
    }
};

TEST_F(MainModulesGallery, DemoModulesDownloadAndNewVersion)
{
    WriteGalleryAt96And144(
        [&](int DPI) {
            return GallerySection(DPI, [&] {
                std::vector<QImage> Shots = ModulesWindow();
                Shots.push_back(DownloadMidway());
                Shots.push_back(NewVersionAndBalloon());
                return Shots;
            });
        },
        QStringLiteral("mainwindow_modules.png"));
    EXPECT_TRUE(Responder.Boxes.empty()) << Boxes().toStdString();
}

// Each caption of the demo form stands on the text line of its field: the last row of the
// caption's ink (no descenders in "Narozen", "Obor", "Poznámka") is the last row of the text typed
// into the field, at both DPIs (the captions sat below the text that the fields show at their tops).
// The filled form is the gallery <build>/mainwindow_demoform.png.
TEST_F(MainModulesGallery, TheDemoFormsCaptionsStandOnTheTextLinesOfTheirFields)
{
    WriteGalleryAt96And144([&](int DPI) {
        SCOPED_TRACE(DPI);
        return GallerySection(DPI, [&] {
            TGalleryLogs Logs;
            auto W = DemoWindow();
            EXPECT_EQ(W->ListModule.size(), 2u);
            if (W->ListModule.size() != 2)
                return std::vector<QImage>{};
            TZpFrame *Form = W->ListModule[1]->Frame;
            W->ShowDockFrame(W->ListModule[1]);
            auto *Fields = dynamic_cast<TWinControl *>(GetControlByName(Form, QStringLiteral("ScrollFields")));
            auto *Born = dynamic_cast<TZpDateTimePicker *>(GetControlByName(Form, QStringLiteral("DateNarozen")));
            auto *Note = dynamic_cast<TZpMemo *>(GetControlByName(Form, QStringLiteral("MemoPoznamka")));
            TZpComboBox *Study = nullptr;
            for (int i = 0; i < Form->ComponentCount(); ++i)
                if (auto *C = dynamic_cast<TZpComboBox *>(Form->Components(i)))
                    Study = C;
            EXPECT_TRUE(Fields && Born && Note && Study);
            if (!Fields || !Born || !Note || !Study)
                return std::vector<QImage>{};
            if (auto *E = dynamic_cast<TZpEdit *>(GetControlByName(Form, QStringLiteral("EditPrijmeni"))))
                E->SetText(QStringLiteral("Nováková"));
            if (auto *E = dynamic_cast<TZpEdit *>(GetControlByName(Form, QStringLiteral("EditJmeno"))))
                E->SetText(QStringLiteral("Žofie"));
            Born->SetDateTime(EncodeDate(2001, 10, 10));
            Study->SetTextValue(QStringLiteral("Chemie"));
            Note->Lines()->SetText(QStringLiteral("Nic"));
            Fields->Repaint();
            const QImage Shot = BaseTest::Grab(Fields);
            // The last row of dark ink in a rectangle of the shot (-1: none).
            auto LastInkRow = [&](TRect R) {
                for (int y = std::min(R.Bottom, Shot.height()) - 1; y >= std::max(R.Top, 0); --y)
                    for (int x = std::max(R.Left, 0); x < std::min(R.Right, Shot.width()); ++x)
                        if (qGray(Shot.pixel(x, y)) < 100)
                            return y;
                return -1;
            };
            auto CaptionOf = [&](const QString &Text) -> TControl * {
                for (int i = 0; i < Fields->ControlCount(); ++i)
                    if (auto *L = dynamic_cast<TZpLabel *>(Fields->Controls(i)); L && L->Caption() == Text)
                        return L;
                return nullptr;
            };
            const struct
            {
                const char *Caption;
                TControl *Box;
            } Pairs[] = {{"Narozen", Born}, {"Obor", Study}, {"Poznámka", Note}};
            for (const auto &P : Pairs) {
                SCOPED_TRACE(P.Caption);
                TControl *L = CaptionOf(QString::fromUtf8(P.Caption));
                EXPECT_NE(L, nullptr);
                if (!L)
                    continue;
                const TRect C = P.Box->BoundsRect();
                // The text at the field's left, inside its frame, clear of its buttons.
                const int Caption = LastInkRow(L->BoundsRect());
                const int Text = LastInkRow(TRect(C.Left + 2, C.Top + 1, C.Left + C.Width() / 2, C.Bottom - 1));
                EXPECT_GT(Caption, 0);
                EXPECT_GT(Text, 0);
                EXPECT_LE(std::abs(Caption - Text), 1) << "caption's line " << Caption << ", field's " << Text;
            }
            Close(W);
            return std::vector<QImage>{Shot};
        });
    }, QStringLiteral("mainwindow_demoform.png"));
}

} // namespace MainModulesGalleryHelpers
