// The fixed message texts of the program, passed through the program's translation at once so
// that a language scan registers them all. The list follows the texts the program shows through
// TrA; a new message text of the program belongs here too.
#include "program/language/ZephroLngScan.h"

#include "program/startup/PasswordRules.h"
#include "program/startup/uDef.h"
#include "program/startup/uTamso.h"

// Builds the list anew on each call and returns it by value, so the caller may change its copy.
// Each entry serves as a key and has to equal the text given to TrA where it is shown, down to
// spaces, tags, line breaks and placeholders; one differing character makes it another text. How a
// literal is split over source lines does not matter, because adjacent pieces join: the warning
// about unsaved menu changes is cut at another word in the favourites page, yet both give the same
// string.
QStringList ZephroLngScanTexts()
{
    // Texts with %s, %d or %1 stand here as templates, before values are put in. The sentence
    // about the wrong password is thus one text with %1 in it; filled in first, 3 and 4 attempts
    // would give two different texts, neither of them the one to translate. The ctxt names come
    // from the included headers, so a change of their wording reaches this list by itself, while a
    // literal has to be changed both here and where it is shown. ctxtPokudProblemPretrvavaNew is a
    // function, so its text is fetched when the list is built.
    return {
        // Message-box titles.
        QStringLiteral("Informace"),
        QStringLiteral("Varování!"),
        QStringLiteral("Chyba!"),
        QStringLiteral("Otázka"),
        // The language code of the translation (the translators give their own).
        QStringLiteral("cs"),
        // Confirmations.
        QStringLiteral("Ano, příště se neptat"),
        QStringLiteral("<b>Chcete ukončit Zephro?</b><br>Zobrazení této otázky lze nastavit v nastavení Zephra."),
        QStringLiteral("Má se aplikace ukončit bez možnosti uložit změny?"),
        // Connection, database, SQL, rights and repeated-read errors.
        ctxtChybaPripojeni,
        ctxtNeocekavanaChybaDB,
        ctxtZcelaNeocekavanaChybaApp,
        ctxtNeocekavanaChybaAplikace,
        ctxtNemateDostatecnaOpravneni,
        ctxtChybaCvSQL,
        ctxtZavaznaChybavSQL,
        ctxtPopisChyby,
        ctxtOpakovanaChybaCteniZDB,
        ctxtPokudProblemPretrvavaNew(),
        // Login and lock.
        QStringLiteral("Uživatel"),
        QStringLiteral("Chyba přihlášení!"),
        QStringLiteral("Aplikace IS Zephro je zamčena!"),
        QStringLiteral("Heslo bylo %1× zadáno špatně. Z bezpečnostních důvodů bude Zephro ukončeno."),
        // A switch file that others may read or change.
        QStringLiteral("Soubor s parametry <b>%1</b> nepatří vám nebo ho mohou číst či měnit i jiní uživatelé, "
                       "proto nebyl použit.<br>Nastavte mu práva jen pro vlastníka (chmod 600)."),
        QStringLiteral("Soubor s parametry <b>%1</b> má první řádek delší než %2 znaků, proto nebyl použit."),
        // Passwords.
        QStringLiteral("Orko heslo se nepodařilo nastavit!"),
        QStringLiteral("Orko heslo bylo nastaveno."),
        ctxtNoveHesloInformace,
        QStringLiteral("Délka nového hesla je v pořádku."),
        QStringLiteral("Délka nového hesla je kratší než 10 znaků!"),
        QStringLiteral("Heslo obsahuje mezeru na začátku nebo na konci!"),
        QStringLiteral("Heslo obsahuje zakázaný znak! Např. české znaky."),
        QStringLiteral("Heslo neobsahuje zakázané znaky."),
        QStringLiteral("Heslo obsahuje znaky z dostatěčného počtu skupin."),
        QStringLiteral("Heslo neobsahuje znaky z minimálně tři skupin! (malá, velká, číslice, znaky)"),
        QStringLiteral("Hesla zadané v prvním a druhém poli nejsou stejná!"),
        QStringLiteral("Hesla zadané v prvním a druhém poli jsou stejná."),
        // Print and export files.
        QStringLiteral("Tiskový soubor \"%s\" nebyl nalezen!"),
        QStringLiteral("Soubor pro export existuje a nelze jej přepsat.<br>Vyberte jiný soubor."),
        // Download, unpacking and update.
        QStringLiteral("čas"),
        QStringLiteral("nahrává se"),
        QStringLiteral("Navazuji spojeni..."),
        QStringLiteral("Nepodařilo se najít hledaný soubor!"),
        QStringLiteral("Nepodařilo se nahrát modul!"),
        QStringLiteral("Rozbaluji..."),
        QStringLiteral("Modul nelze přepsat! Možná je spuštěno jiné Zephro."),
        QStringLiteral("Vše proběhlo v pořádku."),
        QStringLiteral("Chyba při rozbalovaní!"),
        QStringLiteral("Má se ukončit nahrávání nové verze?"),
        QStringLiteral("Složku s moduly <b>%1</b> mohou měnit i jiní uživatelé, modul do ní nebyl uložen."),
        // New versions.
        QStringLiteral("Byla nalezena nová verze Zephra. (%s)<br>Pro správnou funkci všech částí Zephra je nutné "
                       "Zephro vypnout a zapnout, <br>aby se mohla provést automatická aktualizace."),
        QStringLiteral("Byla nalezena nová verze Modulu. (%s)<br>Novou verzi nelze nahrát protože se právě používá."
                       "<br>Doporučujeme ukončit tento modul a spustit jej znovu."),
        // Settings and the menu.
        QStringLiteral("Menu nelze vytvořit!"),
        QStringLiteral("Chyba ve struktuře stromu! Kontaktujte svého administrátora!"),
        QStringLiteral("Moje"),
        // The settings pages of the favourites menu and of the modules started after login.
        QStringLiteral("Zobrazit menu moje \"Oblíbené\"?"),
        QStringLiteral("Moje menu je viditelné"),
        QStringLiteral("Moje menu je neviditelné"),
        QStringLiteral("Povolit automatické spuštění modulů?"),
        QStringLiteral("Automatické spuštění modulů je zapnuto"),
        QStringLiteral("Automatické spuštění modulů je vypnuto"),
        QStringLiteral("Přidat"),
        QStringLiteral("Přidat vybranou položku do mých oblíbených"),
        QStringLiteral("Rozbal celé menu"),
        QStringLiteral("Zabal celé menu"),
        QStringLiteral("Některé změny menu se nepodařilo uložit na server.<br>Zůstávají neuložené, uložte je prosím "
                       "znovu."),
        QStringLiteral("Uživatelské nastavení bylo načteno poškozené!"),
        QStringLiteral("Došlo k chybě načtení uživatelského menu!"),
        QStringLiteral("zamítnuto!"),
        QStringLiteral("Tento modul nepodporuje testování identit!"),
        // Password checks at the start.
        QStringLiteral("Přihlásili jste se pomocí jednorázového hesla."),
        QStringLiteral("Vypršela platnost Vašeho Orko hesla."),
        QStringLiteral("Nastavte si nové Orko heslo."),
        QStringLiteral("Změnu můžete odložit do %s."),
        QStringLiteral("Zrušit"),
        QStringLiteral("Bez nastavení Orko hesla není možné pokračovat v práci."),
        QStringLiteral("Zephro bude ukončeno."),
        // The login splash.
        QStringLiteral("Informační centrum Orko"),
        QStringLiteral("verze"),
        QStringLiteral("Přihlašování…"),
        // Disconnection.
        QStringLiteral("Došlo k chybě připojení k aplikačnímu serveru!"),
        QStringLiteral("Došlo k odpojení Zephra od aplikačního serveru.<br>Zephro bude ukočeno. Spusťte Zephro "
                       "znovu.<br>Pokud potíže přetrvají kontaktujte nás.<br>"),
        QStringLiteral("Chyba připojení aplikačního serveru!"),
        QStringLiteral("Zephro je odpojeno od aplikačního serveru."),
        QStringLiteral("Zephro se pokusí obnovit připojení."),
        // Module start errors.
        QStringLiteral("Modul nebyl nalezen a automatická aktualizace je zakázána!"),
        QStringLiteral("Z důvodů spuštění Zephra z místa pouze pro čtení!<br>Nebo je spuštěné jiné Zephro s tímto "
                       "modulem."),
        QStringLiteral("Nelze vytvořit dočasný soubor pro spuštění modulu!<br>Informujte správce Vašeho počítače.<br>"),
        QStringLiteral("Verze Zephra a Modulu není slučitelná.<br>Zephro, verze: %s<br>Modul: %s, verze: %s<br>Z "
                       "bezpečnostních důvodů není možné spouštět jiné než aktuální verze.<br>"),
        QStringLiteral("Verze spouštěného Modulu není stejná jako aktuálně vydaná.<br>název modulu: %s<br>Verze "
                       "aktuálního modulu: %s<br>Verze spouštěného modulu: %s<br>Z bezpečnostních důvodů není možné "
                       "spouštět jiné než aktuální verze.<br>"),
        QStringLiteral("Nemáte právo spustit tento modul!"),
        QStringLiteral("Spuštění modulu je zablokováno!"),
        QStringLiteral("Modul se nepovedlo zavést do paměti!<br>Zkuste prosím restartovat Zephro."),
        QStringLiteral("Při spuštění modulu došlo k neočekávaným problémům!<br>Pokud potíže přetrvají kontaktujte nás."),
        QStringLiteral("Modul nemá standardní rozhraní!"),
        QStringLiteral("Spouštěný modul je buď poškozený nebo není aktuální."),
        QStringLiteral("Spuštění bylo z bezpečnostních důvodů zablokováno."),
        QStringLiteral("Spuštění tohoto modulu je dočasně omezeno."),
        QStringLiteral("Modul nelze spustit!"),
        QStringLiteral("Buď nemáte dostatečná práva, nebo nelze modul stáhnout."),
        QStringLiteral("Modul nelze spustit: do složky knihoven %s může zapisovat i někdo jiný (%s)."),
        // Links.
        QStringLiteral("Odkaz z jiného programu nelze otevřít: smí vést jen na webovou adresu (http, https), ne na "
                       "%s."),
        QStringLiteral("Stránka chtěla otevřít adresu, která není webová: %s<br>Zabudovaný prohlížeč sám otevírá jen "
                       "webové adresy (http, https); jinou adresu otevře, jen když ji napíšete do řádku adresy."),
        QStringLiteral("URL link pro spuštění modulu nelze použít.<br>Buď nemáte oprávnění spustit modul, nebo je "
                       "link poškozený.<br>Pokud máte v pořádku oprávnění k modulu, kontaktujte nás přes požadavkový "
                       "systém.<br>Bude tak zajištěno včasné vyřízení. "),
        // The main window.
        QStringLiteral("Obnovené spojení"),
        QStringLiteral("Hlavní Zephro umí přijímat zprávy z jiných programů.\r\nTzv. URL odkazy zephro\\\\\\..."),
        QStringLiteral("Toto Zephro je hlavní"),
        QStringLiteral("Toto Zephro není hlavní"),
        QStringLiteral("Nastav toto Zephro jako hlavní"),
        // The shell's panel texts (set by the language switch) and its settings pages.
        QStringLiteral("Informace o komunikaci Zephra"),
        QStringLiteral("příchozí %d/%d KB [%d%%], odchozí %d/%d KB [%d%%]<br>status: <ico src=\"idx:169\"> čtení, "
                       "<ico src=\"idx:168\"> zápis<br>čtení %d, zápisů %d, ukončení %d"),
        QStringLiteral("vyp."),
        QStringLiteral("Jste přihlášeni pomocí automatického přihlášení.<br>Používejte zamykání počítače. <b>WIN+L</b>"),
        QStringLiteral("Jste přihlášeni jako aplikační server."),
        QStringLiteral("Zamknutí aplikace proběhne za %s\r\nDelší čas si můžete nastavit v nastavení Zephra."),
        QStringLiteral("uživatelské nastavení"),
        QStringLiteral("administrace uživatelského nastavení"),
        QStringLiteral("čtečky průkazů a čárového kódu"),
        QStringLiteral("v pořádku"),
        QStringLiteral("nepřipojen"),
        QStringLiteral("Zařízení %1 se nepodařilo nastavit pro port %2."),
        QStringLiteral("menu moje \"Oblíbené\""),
        QStringLiteral("po spuštění"),
        QStringLiteral("automatické přihlášení"),
        QStringLiteral("webový prohlížeč"),
        QStringLiteral("nastavení certifikátu"),
        // Module loading, versions and hosting.
        QStringLiteral("Není název souboru modulu je prázdný!"),
        QStringLiteral("Prohlížeč Zephro"),
        QStringLiteral("formulář"),
        QStringLiteral("dialog"),
        QStringLiteral("modul"),
        QStringLiteral("nová verze:"),
        QStringLiteral("Byla nalezena nová verze Zephra:"),
        QStringLiteral("Ukončete všechna Zephra. Při opětovném spuštění bude Zephro automaticky aktualizováno."),
        QStringLiteral("Byly nalezeny nové verze těchto modulů:"),
        QStringLiteral("Nová verze se vám zaktualizuje při opětovném spuštění modulu."),
        QStringLiteral("Nová verze!"),
        QStringLiteral("Nemáte oprávnění na spuštění tohoto modulu!"),
        QStringLiteral("Odkaz nelze zobrazit, protože je otevřeno dialogové okno.\r\nZavřete dialové okno a "
                       "klikněte znovu na odkaz."),
        // Lock, count-down, environment checks, links and the portal.
        QStringLiteral("Jste přihlášeni pomocí jednotného přihlášení.<br>Používejte zamykání počítače. <b>WIN+L</b>"),
        QStringLiteral("V systému je zapnutý experimentální režim podpory jazyků (Unicode UTF-8 pro jazykovou podporu v "
                       "celém světě).<br>Zephro v něm nepracuje správně, vypněte jej prosím v nastavení oblasti a "
                       "restartujte počítač."),
        QStringLiteral("Návod"),
        QStringLiteral("Odkaz nelze otevřít: Zephro předává jiným programům jen webové odkazy (http, https, ftp, ftps) a "
                       "odkazy na e-mail."),
        QStringLiteral("Došlo k chybě při předání přihlášení!"),
        QStringLiteral("Otevření webového prohlížeče"),
        QStringLiteral("Po otevření externího webového prohlížeče se provede <b>automatické přihlášení</b> do "
                       "centrálního informačního systému %s.<br><br>Po skončení práce v prohlížeči se "
                       "<b>nezapoměňte odhlásit</b>."),
        // The download window.
        QStringLiteral("Nahrávám soubor..."),
        // Signing and printing files without their subsystem, the readers' states, the translators' scan.
        QStringLiteral("Podepisování PDF dokumentů není v této instalaci k dispozici."),
        QStringLiteral("Tisk souborů není v této instalaci k dispozici."),
        QStringLiteral("Čtečka průkazů není použita"),
        QStringLiteral("Čtečka průkazů je v pořádku"),
        QStringLiteral("Čtečka průkazů není připojena nebo má špatné nastavení připojení"),
        QStringLiteral("Čtečka čárového kódu není použita"),
        QStringLiteral("Čtečka čárového kódu je v pořádku"),
        QStringLiteral("Čtečka čárového kódu není připojena nebo má špatné nastavení připojení"),
        QStringLiteral("<b>Opravdu</b> chcete <b>spustit skenování</b> překladů?<br><br><i>Při skenování modulu na "
                       "překlad, by měl být spuštěn <u>pouze skenovaný modul</u>.</i>"),
        // The tip of the day's caption.
        QStringLiteral("Tip dne"),
        // The settings dialog.
        QStringLiteral("Nastavení prostředí Zephra a modulů"),
        QStringLiteral("Nastavení pro modul: \"%s\" nebylo uloženo. Chcete ukončit dialog nastavení bez uložení "
                       "změn?"),
        // The user's settings pages: backup, restore and the consent to automatic login.
        QStringLiteral("Zálohu uživatelského nastavení se nepodařilo uložit do souboru:"),
        QStringLiteral("Soubor se zálohou uživatelského nastavení nelze přečíst:"),
        QStringLiteral("Soubor je pro zálohu uživatelského nastavení příliš velký."),
        QStringLiteral("Soubor neobsahuje žádné uživatelské nastavení:"),
        QStringLiteral("Tato uživatelská nastavení nebyla obnovena:"),
        QStringLiteral("Souhlas byl nastaven: "),
        QStringLiteral("Souhlas není nastaven"),
        // The debug window's files.
        QStringLiteral("Soubor <b>%1</b> se nepodařilo uložit: %2"),
        // The embedded browsers.
        QStringLiteral("Stránka je zabezpečená certifikátem.<br>Po kliknutí se otevře detail s certifikátem."),
        QStringLiteral("Stránka je zabezpečená certifikátem."),
        QStringLiteral("Stránka není zabezpečená certifikátem."),
        QStringLiteral("Adresu nelze otevřít v externím prohlížeči: předávají se jen webové adresy (http, https)."),
        QStringLiteral("Uložit stránku jako"),
        QStringLiteral("Hledat na stránce"),
        QStringLiteral("Hledaný text:"),
        QStringLiteral("Pomocný proces prohlížeče nebyl nalezen."),
        // The page's certificate.
        QStringLiteral("Certifikát stránky"),
        QStringLiteral("Certifikát stránky se nepodařilo načíst:"),
        QStringLiteral("Server nepředložil žádný certifikát."),
        QStringLiteral("Stránka nebyla zobrazena:"),
        QStringLiteral("Zavřít"),
        // The print-information dialog.
        QStringLiteral("Tiskovou sestavu nelze uložit, tyto údaje nejsou vyplněny správně:"),
        // The report list.
        QStringLiteral("popis"),
        QStringLiteral("informace"),
        QStringLiteral("Tisková sestava je smazaná!"),
        QStringLiteral("Tisková sestava není zveřejněna!"),
        QStringLiteral("Rozhodnutí lze zaslat elektronicky přes Orko zprávy!"),
        QStringLiteral("Patří do spisové služby!"),
        QStringLiteral("název"),
        QStringLiteral("kategorie"),
        QStringLiteral("používají součásti"),
        QStringLiteral("poznámka"),
        QStringLiteral("popis součásti"),
        QStringLiteral("Skutečně chcete smazat vybranou tiskovou sestavu?"),
        QStringLiteral("Skutečně chcete přenést vybrané tiskové sestavy na ostatní databaze?"),
        QStringLiteral("nové logo tisknout"),
        QStringLiteral("barevně"),
        QStringLiteral("černobíle"),
        // The print job.
        QStringLiteral("Nastal problém při načítání tiskové sestavy"),
        QStringLiteral("Tisková sestava nebyla nalezena"),
        QStringLiteral("Tisk sestav není v této instalaci k dispozici."),
        QStringLiteral("Nastal nepříjemný problém při vytváření spisu a dokumentu:"),
        QStringLiteral("Zakládání dokumentů do spisové služby není v této instalaci k dispozici."),
        QStringLiteral("Odesílání rozhodnutí není v této instalaci k dispozici."),
        QStringLiteral("adresa"),
        QStringLiteral("poštovní"),
        QStringLiteral("elektronická"),
        QStringLiteral("datové schránky"),
        QStringLiteral("<b>byla zkrácena</b> na maximální délku povolenou ve spisové službě."),
        QStringLiteral("<b>Zkontrolujte</b> a případně <b>upravte</b> tuto adresu v detailu vypravení/doručení."),
        QStringLiteral("Soubor \"%s\" se nepodařilo uložit: %s"),
        QStringLiteral("Skutečně chcete přepsat původní tiskovou sestavu?"),
        QStringLiteral("Skutečně chcete založit novou tiskovou skupinu: \"%s\"?"),
        QStringLiteral("Dialog s informacemi o tiskové sestavě není v této instalaci k dispozici, sestava nebyla "
                       "uložena."),
        QStringLiteral("Tiskovou sestavu se nepodařilo uložit: záznam sestavy nebyl nalezen nebo k jeho změně "
                       "nemáte oprávnění."),
        QStringLiteral("Tiskovou sestavu se nepodařilo uložit: sestava musí patřit do tiskové skupiny modulu a "
                       "k jejímu uložení potřebujete oprávnění."),
        // Records filing around a print.
        QStringLiteral("<b>Dokument tohoto druhu</b> již pro osobu <b>existuje</b>, chcete jej <b>přepsat</b>?"),
        QStringLiteral("<b>Dokument stejného druhu</b> již ve spisu <b>existuje</b>, chcete jej <b>přepsat</b>?"),
        QStringLiteral("Pokud zvolíte <b>ne</b> nebo <b>ne všem</b>, vytvoří se nový dokument."),
        QStringLiteral("Nastal problém v detekci detailů typu spisu"),
        QStringLiteral("Nastal problém při vytváření spisu a dokumentu:"),
        QStringLiteral("Nastal problém při aktualizaci těla dokumentu:"),
        QStringLiteral("Nastal problém při vkládání těla dokumentu:"),
        QStringLiteral("Nastal problém při ukládání informace o podepsání dokumentu."),
        QStringLiteral("Nastal problém při ukládání informací o podpisu dokumentu."),
        QStringLiteral("Nastal problém při aktualizaci počtu listů dokumentu:"),
        QStringLiteral("Orko zprávu s rozhodnutím se nepodařilo odeslat."),
    };
}

// Takes no arguments and reports nothing back: the effect lies wholly in what TrA does with a text
// it is given. The texts go through in list order, one call for each entry, so the work grows with
// the list. Because a text already held is not registered again, running this twice, or listing a
// text twice, adds nothing new.
void ZephroLngScan()
{
    // The list returned by the call has no name, but the loop keeps it alive until its last round,
    // so the reference to Text stays valid in the body. Passing the text by reference spares a
    // copy of the string object in each round.
    for (const QString &Text : ZephroLngScanTexts())
        TrA(Text);
}
