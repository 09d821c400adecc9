#pragma once
// A section of the user's settings pages: a panel with a rich-text note over a full-width button,
// and a gap under it. Each section is aligned to the top of its frame, so a page adds its sections
// bottom-up: each new one goes above those before it.
#include <QString>

class TWinControl;
class TZpImBtn;
class TZpLabel;
class TZpPanel;

TZpPanel *AddUserSettingsSection(TWinControl *Frame, const QString &Name, const QString &Text, const QString &Button,
                                 int Image, int Height, TZpLabel *&Label, TZpImBtn *&Btn);
