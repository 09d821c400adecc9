#pragma once
// The small modal dialog that asks for a token's PIN (masked).
#include "package/visual/ZpForm.h"

#include <QString>

class TZpEdit;
class TZpImBtn;

class TDialogInputPIN : public TZpForm
{
    ZP_CLASSNAME(TDialogInputPIN)
public:
    explicit TDialogInputPIN(TComponent *AOwner);

    // True when the user closed the dialog with OK; AResult then holds the typed text and is
    // left as it was otherwise.
    static bool zobraz_input_box(const QString &ACaption, const QString &ALabel, QString &AResult);
    // Tests answer the dialog through this hook instead of a modal loop (the dialog is shown).
    static inline std::function<int(TDialogInputPIN &)> RunModal;

    void ZpFormShow(TObject *Sender);

    TZpEdit *ZpEditInput = nullptr;
    TZpImBtn *ZpImBtnOk = nullptr, *ZpImBtnStorno = nullptr;
};
