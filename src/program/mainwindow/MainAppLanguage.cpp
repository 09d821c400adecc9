// The language switch of the whole program and the collection of its texts for translation.
#include "program/mainwindow/FormMainZephro.h"

#include "package/controls/ZpImBtn.h"
#include "package/foundation/ZpLng.h"
#include "package/tabs/ZpTaskBar.h"
#include "package/visual/ZpDlgProgress.h"
#include "program/language/Lng.h"
#include "program/language/ZephroLngScan.h"
#include "program/startup/dlgLock.h"
#include "program/startup/dlgSetPassword.h"
#include "program/startup/dlgTamsoLogin.h"
#include "program/startup/uDef.h"
#include "program/startup/uZephro.h"

#include "platform/StringList.h"
#include "platform/SysUtils.h"

#include <memory>

namespace {

// A translation step that fails leaves the texts as they were; the switch goes on.
template <typename F>
void Tolerant(F Step)
{
    // Exceptions of any type end here, so a step may stop half way: what it changed before the
    // throw stays changed.
    try {
        Step();
    } catch (...) {
    }
}

} // namespace

void TFormMainZephro::SendCustomMessageForAllMod(std::int32_t Id, const QString &Params)
{
    // Records not marked cRecordOK or without a frame are passed over, so a module that is not
    // fully open gets no message.
    for (TRecLMB *R : ListModule)
        if (R && R->RecordOK == cRecordOK && R->Frame)
            R->Frame->SendMessage(Id, Params);
}

void TFormMainZephro::cmdAppSetLng(const QString &Params, TRecLMB *)
{
    // Asking for the present language does nothing. As the code is stored before the work starts,
    // a nested call for the same language returns here too.
    if (Params == LngZephroCode)
        return;
    LngZephroCode = Params;
    // Languages other than English and Czech keep the formats in force.
    if (Params == u"en")
        SetENFormat();
    else if (Params == u"cs")
        SetCZFormat();

    // The order matters: the language is set, its translations are loaded, and only then are the
    // window's controls translated.
    if (LngZephro && LngZephro->Jazyk() != Params) {
        LngZephro->SetJazyk(Params);
        LngZephro->NactiPrekladyZDB();
        Tolerant([this] { LngZephro->PrelozWinControl(this, QString(), QString(), trmAuto); });
        // Czech texts come from the program itself through IniTxt. For other languages the
        // constants travel as name and value pairs split at '¦', so a text that contains '=' is
        // not cut there.
        if (Params == u"cs") {
            IniTxt();
        } else {
            TStringList Constants;
            Constants.SetNameValueSeparator(u'¦');
            LngZephro->PrelozeneKonstanty(&Constants);
            SetLngStrings(&Constants);
        }
    }

    for (const auto &Owned : ListLMB) {
        TRecLMB *R = Owned.get();
        if (!R || R->RecordOK != cRecordOK)
            continue;
        // A module's own translator works only when its language differs, but the tab below is
        // renamed in either case, as its caption comes from the record.
        if (R->Lng && R->Lng->Jazyk() != Params) {
            R->Lng->SetJazyk(Params);
            R->Lng->NactiPrekladyZDB();
            if (R->Frame)
                Tolerant([R] { R->Lng->PrelozWinControl(R->Frame, QString(), QString(), trmAuto); });
        }
        if (R->Tabc) {
            R->Tabc->SetCaption(Params == u"cs" ? R->Caption : R->CaptionIniEn);
            if (R->Frame) {
                // The hint is the frame's description, with the caption on a second line only when
                // the two differ; equal texts give one line.
                QString Hint = R->Frame->Description();
                if (R->Frame->Description() != R->Frame->Caption())
                    Hint += QStringLiteral("\r\n") + R->Frame->Caption();
                R->Tabc->SetHint(Hint);
            }
        }
    }
    CoolTabsDoc->Invalidate();

    // One guard covers the whole round: an exception from a frame ends the sending there, and the
    // menu is still rebuilt. The rebuild comes before the loop below, which takes captions from
    // the menu.
    Tolerant([this, &Params] { SendCustomMessageForAllMod(mtLngChange, Params); });
    ReCreateMenu();
    // A module opened in English took its caption from the English menu, so its record holds no
    // Czech one: back in Czech it takes the menu's caption again, unless it has named itself.
    if (Params == u"cs") {
        for (const auto &Owned : ListLMB) {
            TRecLMB *R = Owned.get();
            // Equal Caption and CaptionIniEn mark a record that knows only the English text. A
            // module that has renamed itself differs here and keeps its name.
            if (!R || R->RecordOK != cRecordOK || !R->Tabc || R->CaptionIniEn.isEmpty() || R->Caption != R->CaptionIniEn)
                continue;
            const TRecTMI *Menu = GetMenuFrameRec(ChangeFileExt(R->Lib, QString()));
            if (!Menu || Menu->Caption.isEmpty())
                continue;
            // The frame is compared with the old record caption, so this must come before the
            // record is changed. A frame that shows a text of its own is left alone.
            if (R->Frame && R->Frame->Caption() == R->Caption)
                R->Frame->SetCaption(Menu->Caption);
            R->Caption = R->CaptionIni = Menu->Caption;
            R->Tabc->SetCaption(R->Caption);
        }
        CoolTabsDoc->Invalidate();
    }
    // These texts are stored ready translated, so they are fetched again at each switch, after the
    // translator has changed, and before the state button is refreshed.
    txtNeZamknuti = TrA(QStringLiteral("vyp."));
    txtNeZamknutiPopis = TrA(QStringLiteral(
        "Jste přihlášeni pomocí automatického přihlášení.<br>Používejte zamykání počítače. <b>WIN+L</b>"));
    txtNeZamknutiSerPopis = TrA(QStringLiteral("Jste přihlášeni jako aplikační server."));
    txtZamknutiZephra = TrA(
        QStringLiteral("Zamknutí aplikace proběhne za %s\r\nDelší čas si můžete nastavit v nastavení Zephra."));
    txtKomunikaceZephra = TrA(QStringLiteral("Informace o komunikaci Zephra"));
    txtKonunikacePrehled = TrA(QStringLiteral(
        "příchozí %d/%d KB [%d%%], odchozí %d/%d KB [%d%%]<br>status: <ico src=\"idx:169\"> čtení, "
        "<ico src=\"idx:168\"> zápis<br>čtení %d, zápisů %d, ukončení %d"));
    SetStateButton(GetActiveFrame(nullptr));
}

void TFormMainZephro::cmdAppTranslatorListen(const QString &Params, TRecLMB *)
{
    // Texts are collected only with the translation right and while the translator is in Czech,
    // the language the source texts are written in.
    if (!bPravoPrekladyA || !LngZephro || LngZephro->Jazyk() != u"cs")
        return;
    QString First, Rest;
    GetFirstParam(Params, First, Rest);
    // "1" turns listening on and any other word turns it off; an empty parameter keeps the state
    // and goes through the steps below again.
    if (!First.isEmpty())
        TranslateListen = First == u"1";
    if (ZpImBtnTranslator)
        ZpImBtnTranslator->SetDown(TranslateListen);

    // The setting must reach the translator before the scans below, which are to run under it.
    LngZephro->SetNoveDoDB(TranslateListen);
    if (TranslateListen) {
        LngZephro->NactiPrekladyZDB();
        ZephroLngScan();
        LngScanHlavniFormFrame(this);
        {
            // The dialog is created only to have its texts scanned and is never shown here. It was
            // given the address of Progress, so it is declared second and destroyed first.
            TZpDlgProgress Progress(this);
            std::unique_ptr<TDialogProgress> Dialog(new TDialogProgress(this, &Progress));
            LngScanHlavniFormFrame(Dialog.get());
        }
        LngScanZpForm(TZpFormClass::Of<TDialogSetPassword>());
        LngScanZpForm(TZpFormClass::Of<TDialogTamsoLogin>());
        LngScanZpForm(TZpFormClass::Of<TDialogLock>());
        if (LngZephroCode == u"cs") {
            // IniTxt restores the Czech texts first, so that GetLngStrings gathers those and not
            // translated ones.
            IniTxt();
            TStringList Texts;
            Texts.SetDelimiter(u'¦');
            GetLngStrings(&Texts);
            LngZephro->HromadneVlozeniKonstant(&Texts);
        }
    }

    // This loop runs for switching off as well, so that the module translators stop together with
    // the main one.
    for (const auto &Owned : ListLMB) {
        TRecLMB *R = Owned.get();
        if (!R || R->RecordOK != cRecordOK || !R->Lng)
            continue;
        R->Lng->SetNoveDoDB(TranslateListen);
        if (TranslateListen)
            R->Lng->NactiPrekladyZDB();
    }

    // The frames are asked to scan only now, after the loop above has passed the setting to their
    // translators.
    if (TranslateListen) {
        cmdAppSetLng(LngZephroCode, nullptr);
        Tolerant([this] { SendCustomMessageForAllMod(mtLngScan, QString()); });
    }
}
