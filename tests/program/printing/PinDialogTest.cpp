// The token PIN dialog: caption and label from the caller, a masked edit starting from the
// caller's text; OK hands the typed text back, Storno leaves the caller's text alone.
#include "package/controls/ZpEdit.h"
#include "package/visual/VisualTestCore.h"
#include "program/printing/dlgInputPIN.h"

#include <gtest/gtest.h>

TEST(PinDialog, OkGivesTheTypedTextAndStornoKeepsTheOld)
{
    VisualTest::PinFontAndFreshCore();
    struct TCase
    {
        int ModalResult;
        bool Want;
        const char *WantText;
    } Cases[] = {{mrOk, true, "123456"}, {mrCancel, false, "puvodni"}, {mrNone, false, "puvodni"}};
    for (const TCase &c : Cases) {
        QString Seen;
        TDialogInputPIN::RunModal = [&](TDialogInputPIN &D) {
            EXPECT_EQ(D.Caption(), QStringLiteral("Přihlášení k tokenu"));
            EXPECT_EQ(D.ZpEditInput->Caption(), QStringLiteral("Zadejte PIN:"));
            EXPECT_EQ(D.ZpEditInput->PasswordChar(), QChar(u'*'));
            Seen = D.ZpEditInput->GetTextValue();
            D.ZpEditInput->SetTextValue(QStringLiteral("123456"));
            return c.ModalResult;
        };
        QString Pin = QStringLiteral("puvodni");
        EXPECT_EQ(TDialogInputPIN::zobraz_input_box(QStringLiteral("Přihlášení k tokenu"), QStringLiteral("Zadejte PIN:"), Pin),
                  c.Want);
        EXPECT_EQ(Seen, QStringLiteral("puvodni"));
        EXPECT_EQ(Pin, QString::fromLatin1(c.WantText));
    }
    TDialogInputPIN::RunModal = nullptr;
}
