/*
 * Adapts free report functions and dialogs to the interface through which the main window reaches
 * its diagnostics. InstallDiagnostics creates one adapter owned by the window and stores it there;
 * the adapter keeps a reference back to that window for the functions that need it. The report
 * sections pass through PanelIconTags, which swaps icon elements for the panel's own form, while
 * DebugReport returns the full report as it was built.
 */
#include "program/language/Diagnostics.h"

#include "program/browser/uHTML2.h"
#include "program/language/DebugReport.h"
#include "program/language/SmallDialogs.h"
#include "program/language/frmDebug.h"
#include "program/mainwindow/FormMainZephro.h"
#include "program/startup/SettingsStore.h"

#include "package/richtext/uHTML.h"
#include "platform/Component.h"
#include "platform/Forms.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

class TZephroDiagnostics : public TComponent, public IZephroDiagnostics
{
    ZP_CLASSNAME(TZephroDiagnostics)
public:
    explicit TZephroDiagnostics(TFormMainZephro &Main) : TComponent(&Main), FMain(Main) {}

    QString GetDebugInfoBasic() override { return PanelIconTags(::GetDebugInfoBasic(&FMain)); }
    QString GetDebugInfoDM() override { return PanelIconTags(::GetDebugInfoDM()); }
    QString GetDebugInfoIcons() override { return PanelIconTags(::GetDebugInfoIcons(&FMain)); }
    void ShowDebugDialog() override
    {
        TFormDebug Form(nullptr, &FMain);
        // The size the user left it at, the design size the first time; never more than the
        // screen, so that its buttons stay on it.
        TIni *Ini = FMain.ZephroIni.get();
        // Zero and negative values both fall back to the design size, so a bad entry cannot give a
        // window without extent.
        const auto Stored = [Ini](const QString &Key, int Design) {
            // A missing or damaged value reads as 0.
            const int Value = Ini ? Ini->ReadPixDPI(Key, 0) : 0;
            return Value > 0 ? Value : Design;
        };
        Form.SetWidth(std::min(Stored(QStringLiteral("DlgDebugWidth"), Form.Width()), Screen->Width()));
        Form.SetHeight(std::min(Stored(QStringLiteral("DlgDebugHeight"), Form.Height()), Screen->Height()));
        Form.ShowModal();
        // The size is kept however the dialog was closed, since the modal result is not looked at.
        if (Ini) {
            Ini->WritePixDPI(QStringLiteral("DlgDebugWidth"), Form.Width());
            Ini->WritePixDPI(QStringLiteral("DlgDebugHeight"), Form.Height());
        }
    }
    bool ShowLogTypesDialog(std::vector<TLogDebugType> &Types, QString &TimeFormat, std::int32_t &Lines) override
    {
        return RunLogDebugDialog(Types, TimeFormat, Lines);
    }
    QString DebugReport() override { return GetDebugReport(&FMain); }

private:
    TFormMainZephro &FMain;
};

} // namespace

void InstallDiagnostics(TFormMainZephro &Main)
{
    Main.Diagnostics = new TZephroDiagnostics(Main);
}

QString PanelIconTags(const QString &Html)
{
    static const QRegularExpression Img(QStringLiteral("<img src=\"([^\"]*)\"/>"));
    QString Result;
    qsizetype From = 0;
    for (QRegularExpressionMatchIterator It = Img.globalMatch(Html); It.hasNext();) {
        const QRegularExpressionMatch M = It.next();
        const int Index = html_ico_index(M.captured(1));
        // Text between matches is copied unchanged, and an element with a negative index stays as
        // it was. For a 14-character element between "a" and "b" the match runs from 1 to 15:
        // mid(0, 1) copies "a", then the tail after the loop adds "b".
        Result += QStringView(Html).mid(From, M.capturedStart() - From);
        Result += Index >= 0 ? htm_ico(Index) : M.captured(0);
        From = M.capturedEnd();
    }
    Result += QStringView(Html).mid(From);
    return Result;
}
