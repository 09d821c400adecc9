/*
 * Builds and runs the shell's message dialogs. The variants pick a caption and pass on to MsgBox
 * or straight to RunBox, which sets up a fresh dialog for each call, runs it and returns its
 * result. RunBox takes a callable for the last changes before the dialog opens; MsgBox passes an
 * empty one.
 */
#include "program/startup/MsgBoxes.h"

#include "program/startup/uDef.h"

#include "package/visual/ZpMsgDlg.h"

namespace {

// Only the default goes through the translation; a caption from the caller is taken to be in its
// final wording.
QString CaptionOr(const QString &Caption, const QString &Default)
{
    return Caption.isEmpty() ? TrA(Default) : Caption;
}

// Prepares the dialog as MsgBox does; Adjust may change it before it runs.
template <class TAdjust>
int RunBox(const QString &Text, const QString &Caption, TMsgDlgButtons Buttons, TMsgDlgType Style,
           TMsgDlgBtn Default, TMsgDlgBtn Escape, bool AutoClose, bool OpenLinks, TAdjust &&Adjust)
{
    TZpMsgDlg Dlg(nullptr);
    Dlg.SetHTMLEnabled(HTMLText(Text));
    Dlg.SetMsgText(Text);
    Dlg.SetMsgCaption(Caption);
    Dlg.SetMsgButtons(Buttons);
    Dlg.SetMsgDefBut(Default);
    Dlg.SetMsgEscBut(Escape);
    Dlg.SetMsgType(Style);
    Dlg.SetAutoClose(AutoClose);
    Dlg.SetAnchorExtApp(OpenLinks);
    // Adjust comes after the buttons are set and before the dialog runs, the last point at which a
    // change can still show.
    Adjust(Dlg);
    return Dlg.Execute();
}

} // namespace

bool HTMLText(const QString &Text)
{
    // "<b>x</b>" counts as markup (0 before 2). "x < 5" has no ">" and "a > b < c" has its "<" at
    // 6 after the ">" at 2, so both stay plain.
    const qsizetype Open = Text.indexOf(u'<');
    const qsizetype Close = Text.indexOf(u'>');
    return Open >= 0 && Close >= 0 && Open < Close;
}

int MsgBox(const QString &Text, const QString &Caption, TMsgDlgButtons Buttons, TMsgDlgType Style,
           TMsgDlgBtn Default, TMsgDlgBtn Escape, bool AutoClose, bool OpenLinks)
{
    return RunBox(Text, Caption, Buttons, Style, Default, Escape, AutoClose, OpenLinks, [](TZpMsgDlg &) {});
}

int MsgInformation(const QString &Text, const QString &Caption, TMsgDlgButtons Buttons, TMsgDlgType Style,
                   TMsgDlgBtn Default, TMsgDlgBtn Escape)
{
    return MsgBox(Text, CaptionOr(Caption, QStringLiteral("Informace")), Buttons, Style, Default, Escape, false, false);
}

int MsgWarning(const QString &Text, const QString &Caption, TMsgDlgButtons Buttons, TMsgDlgType Style,
               TMsgDlgBtn Default, TMsgDlgBtn Escape)
{
    return MsgBox(Text, CaptionOr(Caption, QStringLiteral("Varování!")), Buttons, Style, Default, Escape, false, false);
}

int MsgError(const QString &Text, const QString &Caption, TMsgDlgButtons Buttons, TMsgDlgType Style,
             TMsgDlgBtn Default, TMsgDlgBtn Escape)
{
    return MsgBox(Text, CaptionOr(Caption, QStringLiteral("Chyba!")), Buttons, Style, Default, Escape, false, false);
}

int MsgErrorAutoClose(const QString &Text, const QString &Caption, TMsgDlgButtons Buttons, TMsgDlgType Style,
                      TMsgDlgBtn Default, TMsgDlgBtn Escape)
{
    return MsgError(Text, Caption, Buttons, Style, Default, Escape);
}

int MsgConfirmation(const QString &Text, const QString &Caption, TMsgDlgButtons Buttons, TMsgDlgType Style,
                    TMsgDlgBtn Default, TMsgDlgBtn Escape)
{
    return MsgBox(Text, CaptionOr(Caption, QStringLiteral("Otázka")), Buttons, Style, Default, Escape, false, false);
}

int MsgConfirmationYesEver(const QString &Text, const QString &, TMsgDlgButtons Buttons, TMsgDlgType Style,
                           TMsgDlgBtn Default, TMsgDlgBtn Escape)
{
    return RunBox(Text, TrA(QStringLiteral("Otázka")), Buttons, Style, Default, Escape, false, false,
                  [](TZpMsgDlg &Dlg) {
                      // The button's text is addressed by its place in cButtonsDefinition, so that
                      // place is looked up by kind instead of being written down as a number.
                      for (std::size_t I = 0; I < cButtonsDefinition.size(); ++I)
                          if (cButtonsDefinition[I].Kind == mbYesToAll)
                              Dlg.Strings()->SetFTxt(int(I), TrA(QStringLiteral("Ano, příště se neptat")));
                  });
}

bool MsgDisconnect(const QString &Text, TMsgDlgButtons Buttons, TMsgDlgType Style, TMsgDlgBtn Default,
                   TMsgDlgBtn Escape)
{
    // The "<br>" makes HTMLText see markup even when Text itself is plain, so the break is shown
    // as a new line.
    const QString Shown =
        TrA(QStringLiteral("Došlo k chybě připojení k aplikačnímu serveru!")) + QStringLiteral("<br>(") + Text + u')';
    return MsgBox(Shown, TrA(QStringLiteral("Chyba!")), Buttons, Style, Default, Escape, true, false) != mrOk;
}
