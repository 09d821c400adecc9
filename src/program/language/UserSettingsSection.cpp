/*
 * Builds one section as a chain of controls that are all owned by the frame: the panel and the gap
 * sit on the frame, the button and the label on the panel. The button takes the bottom edge first
 * and the label then fills what is left.
 */
#include "program/language/UserSettingsSection.h"

#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpLabel.h"
#include "package/visual/ZpPanel.h"

// Label and Btn are outputs: their old values are overwritten, and the frame owns the new
// controls, so the caller must not delete them. Name must differ between the sections of a frame,
// since three component names are made from it.
TZpPanel *AddUserSettingsSection(TWinControl *Frame, const QString &Name, const QString &Text, const QString &Button,
                                 int Image, int Height, TZpLabel *&Label, TZpImBtn *&Btn)
{
    auto *P = new TZpPanel(Frame);
    P->SetName(QStringLiteral("ZpPanel") + Name);
    P->SetParent(Frame);
    P->SetCaption(QString());
    P->SetBevelOuter(bvNone);
    P->SetHeight(Height);
    P->SetAlign(alTop);
    Btn = new TZpImBtn(Frame);
    Btn->SetName(QStringLiteral("ZpImBtn") + Name);
    Btn->SetParent(P);
    Btn->SetCaption(Button);
    Btn->SetImageIndex(Image);
    // The button's height comes out of Height: a section of 100 leaves about 70 for the text.
    Btn->SetHeight(30);
    Btn->SetAlign(alBottom);
    Label = new TZpLabel(Frame);
    Label->SetName(QStringLiteral("ZpLabel") + Name);
    Label->SetParent(P);
    Label->SetAutoSize(false);
    Label->SetHTMLEnabled(true);
    Label->SetWordWrap(true);
    Label->SetText(Text);
    Label->SetAlign(alClient);
    // Room between the sections.
    auto *Gap = new TZpPanel(Frame);
    Gap->SetParent(Frame);
    Gap->SetCaption(QString());
    Gap->SetBevelOuter(bvNone);
    Gap->SetHeight(12);
    Gap->SetAlign(alTop);
    return P;
}
