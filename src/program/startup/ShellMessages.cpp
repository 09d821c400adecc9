/*
 * Composes the HTML text of each shell message, shows it through one of the box routines and
 * passes on the answer where the routine returns one. The helpers in the unnamed namespace build
 * the repeated parts: links go through Anchor, and their addresses come from Deployment(), which
 * falls back to defaults. Translated texts reach TrA in pieces, and each piece is a dictionary
 * key, so its wording and markup must not change casually. The error list is shared state that
 * Msg_NenalezenAppServer extends after its box and ZpFinal empties.
 */
#include "program/startup/ShellMessages.h"

#include "program/startup/MsgBoxes.h"
#include "program/startup/ZephroDeployment.h"
#include "program/startup/ZephroHost.h"
#include "program/startup/uGlobal.h"
#include "program/startup/uDef.h"
#include "program/startup/uZephro.h"

#include "platform/Forms.h"

std::vector<TZpErrorCode> ZpErrorCode;
TZpErrorCode LastZpErrorCode;

void ZephroError(TZpErrorType Code, const QString &S)
{
    ZpErrorCode.push_back({Code, S});
    // A copy, not a reference into the vector, so it stays valid when the vector grows and keeps
    // its value after ZpFinal has emptied the list.
    LastZpErrorCode = ZpErrorCode.back();
}

void ZpFinal()
{
    // Removing from the back gives the order last to first; clear() would not promise that order.
    // LastZpErrorCode is not reset here.
    while (!ZpErrorCode.empty())
        ZpErrorCode.pop_back();
}

namespace {

// The deployment's addresses; its defaults when the deployment file cannot be read (start-up
// reports that itself, and a message must still be shown).
const TZephroDeployment &Deployment()
{
    // Only EZephroDeployment leads to the defaults; an exception of another type passes on to the
    // routine that is building the message.
    try {
        return ZephroDeployment();
    } catch (const EZephroDeployment &) {
        // Static, because the function returns a reference: a local object would be gone before
        // the caller read an address from it.
        static const TZephroDeployment Defaults;
        return Defaults;
    }
}

// Address is escaped here and must come in raw, or an ampersand in it would be escaped twice. Text
// is inserted as it stands, so a caller whose text may hold special characters escapes it first,
// as AddressLink does.
QString Anchor(const QString &Tag, const QString &Address, const QString &Text)
{
    return u'<' + Tag + QStringLiteral(" href=\"") + Address.toHtmlEscaped() + QStringLiteral("\">") + Text +
           QStringLiteral("</") + Tag + u'>';
}

// A page of the help wiki for one case.
QString HelpLink(const QString &Page, const QString &Text)
{
    // The slash is added here, so a HelpAddress that already ends in one would give two in a row.
    return Anchor(QStringLiteral("a"), Deployment().HelpAddress + u'/' + Page, Text);
}

QString RequestLink()
{
    // The tag is a capital A, unlike in the other links. The request sentences take this link into
    // their dictionary keys, so evening out the case would change those keys, and so does another
    // RequestFormAddress.
    return Anchor(QStringLiteral("A"), Deployment().RequestFormAddress, QStringLiteral("zadat požadavek"));
}

QString SupportAddress()
{
    // Escaped already: callers put the result straight into their HTML and must not escape it
    // again.
    return Deployment().SupportEmail.toHtmlEscaped();
}

// A link whose text is its address without the scheme.
QString AddressLink(const QString &Address)
{
    QString Text = Address;
    // Cuts through the end of the separator: with a five-letter scheme it is found at index 5 and
    // the first 8 characters go. An address without a scheme is shown whole. The link itself keeps
    // the full address in either case.
    if (const qsizetype Scheme = Text.indexOf(QLatin1String("://")); Scheme >= 0)
        Text.remove(0, Scheme + 3);
    return Anchor(QStringLiteral("a"), Address, Text.toHtmlEscaped());
}

// This sentence and RequestSentence differ by the comma after "přetrvá" and by a blank after the
// line break. Callers pass them to TrA, where the Czech text is the key, so they count as two
// entries and cannot replace each other.
QString RequestSentenceWithComma()
{
    return QStringLiteral("Pokud problém přetrvá, zadejte prosím požadavek do požadavkového systému.<br>"
                          "Bude tak zajištěno včasné vyřízení. ") +
           RequestLink();
}

QString RequestSentence()
{
    return QStringLiteral("Pokud problém přetrvá zadejte prosím požadavek do požadavkového systému.<br> "
                          "Bude tak zajištěno včasné vyřízení. ") +
           RequestLink();
}

// Ends in a colon and a blank, so that callers append the name of the case directly.
const QString WikiCase = QStringLiteral("WIKI nápověda, co dělat v případě: ");

} // namespace

QString ShellRequestSentenceWithComma()
{
    // Makes the sentence available to other units while its builder stays local. It is returned
    // untranslated; a caller that wants the dictionary applies TrA itself, as the routines below
    // do.
    return RequestSentenceWithComma();
}

// ---------------------------------------------------------------------------------------------

int Msg_UkonceniZephra()
{
    // The raw result is returned instead of a yes or no, because the third button has a meaning of
    // its own that the caller must be able to tell from a plain Yes.
    return MsgConfirmationYesEver(
        TrA(QStringLiteral("<b>Chcete ukončit Zephro?</b><br>Zobrazení této otázky lze nastavit v nastavení Zephra.")),
        QString(), {mbYes, mbNo, mbYesToAll}, mtConfirmation, mbYes, mbNo);
}

int Msg_NovaVerzeZephra()
{
    IZephroHost *Host = ZephroHost();
    // Without a host the version is empty and the box still appears, with "()" where the version
    // would stand.
    const QString Version = Host ? Host->GetZephroVer() : QString();
    // The version is passed as an argument for %s instead of being joined to the text, so that one
    // dictionary key serves every version.
    return MsgInformation(TrA(QStringLiteral("Byla nalezena nová verze Zephra. (%s)<br>Pro správnou funkci všech částí "
                                             "Zephra je nutné Zephro vypnout a zapnout, <br>aby se mohla provést "
                                             "automatická aktualizace."),
                              QStringList{Version}));
}

bool Msg_AktualizovatZephro()
{
    // Both languages are in the text and it bypasses TrA. Comparing with mrYes makes No and a box
    // closed by escape count alike as refusal.
    return MsgConfirmation(QStringLiteral("Byla nalezena nová verze Zephra.<br>Z důvodů kompatibility lze spustit pouze "
                                          "novou verzi!<br>Chcete ji automaticky zaktualizovat?<br><br>A new version of "
                                          "Zephro was found.<br>For compatibility reasons, only the new version can be "
                                          "run!<br>Do you want to update it automatically?")) == mrYes;
}

int Msg_AktualizacniModulNenalezen()
{
    // Both links are built once and used twice, in the Czech and in the English half, so the two
    // halves cannot point to different places.
    const QString Install = AddressLink(Deployment().PortalAddress);
    const QString InstallHelp = AddressLink(Deployment().InstallHelpAddress);
    return MsgError(QStringLiteral("<b>Nebyl nalezen modul pro automatickou aktualizaci Zephra.</b><br>Nainstalujte "
                                   "Zephro z ") +
                    Install + QStringLiteral("<br>Více informací o instalaci a řešení problémů: ") + InstallHelp +
                    QStringLiteral("<br>Pokud problém přetrvá obraťte se prosím na ") + SupportAddress() +
                    QStringLiteral("<br><br><b>Automatic Zephro update module was not found.</b><br>Install Zephro "
                                   "from ") +
                    Install + QStringLiteral("<br>Learn more about installing and troubleshooting: ") + InstallHelp +
                    QStringLiteral("<br>If the problem persists, please contact ") + SupportAddress());
}

int Msg_RO()
{
    return MsgWarning(QStringLiteral(
        "Aplikaci nelze automaticky aktualizovat!<br>Aplikace byla nejspíše spuštěna z adresáře, který je pouze pro "
        "čtení.<br>Je proto možné že aplikace nebude fungovat správně<br><br>The application can not be updated "
        "automatically!<br>The application was probably run from a read-only directory.<br>Therefore, it is possible "
        "that the application will not work properly"));
}

int Msg_RO2()
{
    // One link serves both halves; its own text stays Czech in the English half too.
    const QString Help =
        HelpLink(QStringLiteral("aplikace-pouze-pro-cteni"), WikiCase + QStringLiteral("Aplikace pouze pro čtení"));
    return MsgError(QStringLiteral("<b>Aplikace byla spuštěna z adresáře který je pouze pro čtení!</b><br>Informujte "
                                   "správce Vašeho počítače.<br>") +
                    Help +
                    QStringLiteral("Zephro bude nyní ukončeno.<br><br><b>The application was run from a read-only "
                                   "directory!</b><br>Inform your computer administrator.<br>") +
                    Help + QStringLiteral("Zephro will now be terminated."));
}

int Msg_PracovniSlozkaJenProCteni(const QString &Folder, const QString &Why)
{
    const QString Help =
        HelpLink(QStringLiteral("aplikace-pouze-pro-cteni"), WikiCase + QStringLiteral("Aplikace pouze pro čtení"));
    // Folder and Why are escaped one by one and the line break is put between them afterwards,
    // since escaping the joined text would show the break as characters. With an empty Why the
    // break is left out, so no blank line follows the folder.
    const QString Where = Folder.toHtmlEscaped() + (Why.isEmpty() ? QString() : QStringLiteral("<br>") + Why.toHtmlEscaped());
    return MsgError(QStringLiteral("<b>Do pracovní složky Zephra nelze zapisovat!</b><br>") + Where +
                    QStringLiteral("<br>Informujte správce Vašeho počítače.<br>") + Help +
                    QStringLiteral("<br>Zephro bude nyní ukončeno.<br><br><b>The working folder of Zephro cannot be "
                                   "written!</b><br>") +
                    Where + QStringLiteral("<br>Inform your computer administrator.<br>") + Help +
                    QStringLiteral("<br>Zephro will now be terminated."));
}

int Msg_NasazeniNelzePrecist(const QString &Why)
{
    // Only Why is used here and nothing from Deployment(): the unreadable file is the very source
    // of those addresses, and the defaults might not fit this installation.
    const QString Escaped = Why.toHtmlEscaped();
    return MsgError(QStringLiteral("<b>Zephro nelze spustit, jeho soubor nasazení nelze přečíst.</b><br>") + Escaped +
                    QStringLiteral("<br>Opravte soubor, nebo se obraťte na správce Vašeho počítače.<br><br>"
                                   "<b>Zephro cannot start, its deployment file cannot be read.</b><br>") +
                    Escaped + QStringLiteral("<br>Correct the file, or contact your computer administrator."));
}

int Msg_NenalezenSouborSParametry()
{
    return MsgError(QStringLiteral("Soubor s parametry nebyl nalezen!"));
}

int Msg_ChybaInicializaceUzNastaveni()
{
    // The support address closes both halves and comes from Deployment(), so even this early
    // failure names a contact when the deployment file is unreadable, then the default one.
    return MsgError(QStringLiteral("Došlo k chybě inicializace uživatelského nastavení!<br>Pokud problém přetrvá "
                                   "obraťte se prosím na ") +
                    SupportAddress() +
                    QStringLiteral("<br><br>An user setting initialisation has occured!<br>If the problem persists, "
                                   "please contact ") +
                    SupportAddress());
}

int Msg_ChybaInicializaceMenu()
{
    return MsgError(QStringLiteral("Došlo k chybě inicializace menu!<br>Pokud problém přetrvá obraťte se prosím na ") +
                    SupportAddress() +
                    QStringLiteral("<br>An menu initialisation has occured!<br>If the problem persists, please "
                                   "contact ") +
                    SupportAddress());
}

int Msg_ChybaInicializaceCasu()
{
    return MsgError(QStringLiteral("Došlo k chybě inicializace času!<br>Pokud problém přetrvá obraťte se prosím na ") +
                    SupportAddress() +
                    QStringLiteral("<br><br>An time initialisation has occured!<br>If the problem persists, please "
                                   "contact ") +
                    SupportAddress());
}

// ---------------------------------------------------------------------------------------------

int Msg_NenalezenAppServer(const QStringList &Tried)
{
    // Which server was tried and why it failed, so that the user (or support) sees the true cause.
    QString Where;
    // Each line brings its own break, so with nothing tried Where is empty and the links follow
    // the heading directly.
    for (const QString &Line : Tried)
        Where += Line.toHtmlEscaped() + QStringLiteral("<br>");
    // The result is kept so that the recording and logging below can run after the box has closed.
    // The two help links go through TrA whole, which makes their address part of the key.
    const int Result =
        MsgError(QStringLiteral("Nebyl nalezen Aplikační server!<br>Application server not found!<br>") + Where +
                     TrA(HelpLink(QStringLiteral("nenalezen-aplikacni-server"),
                                  WikiCase + QStringLiteral("Nebyl nalezen aplikační server"))) +
                     QStringLiteral("<br>") +
                     TrA(HelpLink(QStringLiteral("instalace-terminalovy-server"),
                                  WikiCase + QStringLiteral("Instalace Zephra, terminálový server"))),
                 QStringLiteral("Chyba / Error"));
    ZephroError(aecTamsoNF, QString());
    // The host may be absent; the failure is then kept only in the error list.
    if (IZephroHost *Host = ZephroHost())
        Host->AddErrorLog(QStringLiteral("Nebyl nalezen Aplikační server!") +
                          (Tried.isEmpty() ? QString() : QStringLiteral(" (") + Tried.join(QStringLiteral("; ")) + u')'));
    return Result;
}

int Msg_DosloKOdpojeniOdTamsa()
{
    // The help link stands between two translated pieces and is itself not translated. The first
    // piece ends in a break, which puts the link on a line of its own.
    return MsgError(TrA(QStringLiteral("Došlo k odpojení Zephra od aplikačního serveru.<br>Zephro bude ukočeno. "
                                       "Spusťte Zephro znovu.<br>Pokud potíže přetrvají kontaktujte nás.<br>")) +
                    HelpLink(QStringLiteral("odpojeni-od-aplikacniho-serveru"),
                             WikiCase + QStringLiteral("Odpojení od aplikačního serveru")) +
                    TrA(QStringLiteral("Chyba připojení aplikačního serveru!")));
}

bool Msg_OdpojeneZephroZnovupripojit()
{
    // Two separate keys with the break outside them, so each sentence can be translated alone.
    return MsgConfirmation(TrA(QStringLiteral("Zephro je odpojeno od aplikačního serveru.")) + QStringLiteral("<br>") +
                           TrA(QStringLiteral("Zephro se pokusí obnovit připojení."))) == mrYes;
}

int Msg_ViceNeplatnychPrihlaseni()
{
    return MsgError(QStringLiteral("Více neplatných pokusů o přihlášení!<br>(zkuste CapsLock, NumLock, přehozené Y/Z, "
                                   "klávesnice CZ-EN,...)<br><br>Too many attempts to login with wrong password!<br>(try "
                                   "CapsLock, NumLock, exchanged Y/Z, keyboard layout CZ-EN,...)"),
                    QStringLiteral("Chyba přihlašování / Login failed"));
}

int Msg_ChybaPrihlaseniCapsLock()
{
    return MsgWarning(QStringLiteral("Chyba přihlášení!<br>Máte zmáčknutý CAPSLOCK (velká písmena)!<br><br>Login "
                                     "error!<br>CAPSLOCK (uppercase) is pressed!"));
}

int Msg_Victim()
{
    // The name comes from the server: shown as plain text.
    return MsgInformation(QStringLiteral("<b>Pracujete s odcizenou identitou.</b><br>") +
                          GetUserName(false).toHtmlEscaped() + QStringLiteral("<br>"));
}

// ---------------------------------------------------------------------------------------------

int Msg_ModulNenalzen()
{
    QString Text = TrA(QStringLiteral("Modul nebyl nalezen a automatická aktualizace je zakázána!"));
    // The addition is a separate key joined at run time; the first sentence therefore has the same
    // key in both cases.
    if (cREADONLY)
        Text += QStringLiteral("<br>") + TrA(QStringLiteral("Z důvodů spuštění Zephra z místa pouze pro čtení!<br>Nebo "
                                                            "je spuštěné jiné Zephro s tímto modulem."));
    return MsgError(Text);
}

int Msg_ModulNelzeZkopirovat()
{
    return MsgError(TrA(QStringLiteral("Nelze vytvořit dočasný soubor pro spuštění modulu!<br>Informujte správce Vašeho "
                                       "počítače.<br>")) +
                    HelpLink(QStringLiteral("docasny-soubor-pro-modul"),
                             WikiCase + QStringLiteral("Nelze vytvořit dočasný soubor pro modul")));
}

int Msg_ModulNeslucitelneVerze(const QString &FileName, const QString &ModuleVersion, const QString &ProgramVersion)
{
    // The placeholders are filled in the order of the list, not of the parameters: program
    // version, file, module version. For file M, module version 2 and program version 3 the box
    // says version 3 for Zephro and version 2 for M.
    return MsgWarning(TrA(QStringLiteral("Verze Zephra a Modulu není slučitelná.<br>Zephro, verze: %s<br>Modul: %s, "
                                         "verze: %s<br>Z bezpečnostních důvodů není možné spouštět jiné než aktuální "
                                         "verze.<br>"),
                          QStringList{ProgramVersion, FileName, ModuleVersion}) +
                      TrA(RequestSentenceWithComma()));
}

int Msg_ModulRuzneVerzeModulu(const QString &FileName, const QString &ModuleVersion, const QString &ServerVersion)
{
    // Here the server's version comes before the module's, the reverse of the parameter order. All
    // three are strings, so a swap would compile and show the two versions exchanged.
    return MsgWarning(TrA(QStringLiteral("Verze spouštěného Modulu není stejná jako aktuálně vydaná.<br>název modulu: "
                                         "%s<br>Verze aktuálního modulu: %s<br>Verze spouštěného modulu: %s<br>Z "
                                         "bezpečnostních důvodů není možné spouštět jiné než aktuální verze.<br>"),
                          QStringList{FileName, ServerVersion, ModuleVersion}) +
                      TrA(RequestSentenceWithComma()));
}

int Msg_VerziNelzeSpustit()
{
    // For a user without the right to run the module; Msg_ModulNeniPovolen tells of a blocked
    // start without speaking of rights.
    return MsgError(TrA(QStringLiteral("Nemáte právo spustit tento modul!")));
}

int Msg_NovaVerzeModuluAle(const QString &NewVersion)
{
    return MsgInformation(TrA(QStringLiteral("Byla nalezena nová verze Modulu. (%s)<br>Novou verzi nelze nahrát protože "
                                             "se právě používá.<br>Doporučujeme ukončit tento modul a spustit jej "
                                             "znovu."),
                              QStringList{NewVersion}));
}

int Msg_ModulNeniPovolen()
{
    return MsgError(TrA(QStringLiteral("Spuštění modulu je zablokováno!")));
}

int Msg_ModulNelzeSpustit()
{
    // For a module that could not be loaded into memory. Msg_ModulNelzeSpustit2 covers unexpected
    // trouble while starting and asks the user to get in touch instead of restarting.
    return MsgError(TrA(QStringLiteral("Modul se nepovedlo zavést do paměti!<br>Zkuste prosím restartovat Zephro.")));
}

int Msg_ModulNelzeSpustit2()
{
    return MsgError(TrA(QStringLiteral("Při spuštění modulu došlo k neočekávaným problémům!<br>Pokud potíže přetrvají "
                                       "kontaktujte nás.")));
}

int Msg_ModulNelzeUkrast()
{
    // Not passed through TrA, so the text appears in Czech whatever the dictionary holds.
    return MsgError(QStringLiteral("Při spuštění modulu došlo k neočekávaným problémům!<br>U tohoto modulu není "
                                   "podporováno převzetí identity"));
}

int Msg_ModulNemaStdRozhrani()
{
    return MsgError(TrA(QStringLiteral("Modul nemá standardní rozhraní!")));
}

void Msg_ModulJePoskozen()
{
    // Uses the request sentence without the comma, whose key differs from the one in the version
    // messages.
    MsgError(TrA(QStringLiteral("Spouštěný modul je buď poškozený nebo není aktuální.")) + QStringLiteral("<br>") +
             TrA(QStringLiteral("Spuštění bylo z bezpečnostních důvodů zablokováno.")) + QStringLiteral("<br>") +
             TrA(RequestSentence()));
}

void Msg_ModulJeDocasneOmezen(const QString &Reason)
{
    // The bold markup and Reason are added outside TrA: the key is the bare sentence and does not
    // vary with the server's text.
    MsgInformation(QStringLiteral("<b>") + TrA(QStringLiteral("Spuštění tohoto modulu je dočasně omezeno.")) +
                   QStringLiteral("</b><br><br>") + Reason);
}

void Msg_ModulZLinkuNelzeSpustit()
{
    // The text names both possible causes, as the routine is not told which of them applied.
    MsgError(TrA(QStringLiteral("Modul nelze spustit!")) + QStringLiteral("<br>") +
             TrA(QStringLiteral("Buď nemáte dostatečná práva, nebo nelze modul stáhnout.")));
}

void Msg_LinkNenalezen(const QString &LinkParams)
{
    // The link is appended after the translation here, so this key, unlike the request sentences,
    // does not depend on the form's address.
    MsgError(TrA(QStringLiteral("URL link pro spuštění modulu nelze použít.<br>Buď nemáte oprávnění spustit modul, nebo "
                                "je link poškozený.<br>Pokud máte v pořádku oprávnění k modulu, kontaktujte nás přes "
                                "požadavkový systém.<br>Bude tak zajištěno včasné vyřízení. ")) +
             RequestLink() + QStringLiteral("<BR>parametry: ") + LinkParams.toHtmlEscaped());
}

int Msg_NelzeVytvoritMenu()
{
    return MsgError(TrA(QStringLiteral("Menu nelze vytvořit!")));
}

// ---------------------------------------------------------------------------------------------

void Msg_UzivatelskeNastaveniJePoskozene()
{
    MsgError(TrA(QStringLiteral("Uživatelské nastavení bylo načteno poškozené!")) + QStringLiteral("<br>") +
             TrA(RequestSentence()));
}

void Msg_ChybaNacitaniUzivatelskehoMenu()
{
    MsgError(TrA(QStringLiteral("Došlo k chybě načtení uživatelského menu!")) + QStringLiteral("<br>") +
             TrA(RequestSentenceWithComma()));
}

int Msg_TiskovySouborNenalezen(const QString &ReportFileName)
{
    // The quotation marks belong to the key and only the name is filled in, so one entry serves
    // all reports.
    return MsgError(TrA(QStringLiteral("Tiskový soubor \"%s\" nebyl nalezen!"), QStringList{ReportFileName}));
}

void Msg_ExportSouborChyba()
{
    // Shown as information and without a result: the text itself tells the user to choose another
    // file.
    MsgInformation(TrA(QStringLiteral("Soubor pro export existuje a nelze jej přepsat.<br>Vyberte jiný soubor.")));
}
