#pragma once
// The layout that the information and tip-of-the-day dialogs share: a 64-pixel core icon in a
// panel on the left, on the right a cream title panel over a white scroll box with the HTML text,
// and a bottom panel for the check box and the buttons.
#include <QString>

class TZpForm;
class TZpImage;
class TZpImBtn;
class TZpLabel;
class TZpPanel;
class TZpScrollBox;

struct TInfoDialogParts
{
    TZpPanel *PanelLeft = nullptr;
    TZpImage *ZpImage1 = nullptr;
    TZpPanel *PanelBottom = nullptr;
    TZpPanel *ZpPanelName = nullptr;
    TZpScrollBox *ZpScrollBox = nullptr;
    TZpLabel *ZpLabelHTML = nullptr;
};

// Builds the parts on Form (sizes at 96 DPI, scaled to the form's): the left panel with the
// icon Icon64, a bottom panel BottomHeight high, the title panel and the text.
TInfoDialogParts BuildInfoDialogParts(TZpForm *Form, int Icon64, int BottomHeight);
// A push button on Parent at Left in the bottom panel's button row (Top), Width wide, with the
// caption, core icon Image and modal result.
TZpImBtn *NewInfoDialogButton(TZpForm *Form, TZpPanel *Parent, const QString &Name, const QString &Caption,
                              int Image, int ModalResult, int Left, int Top, int Width);
