// The shell's fixed messages: every message's text (Czech and English as stored, the links from
// the deployment), kind, buttons, default and escape button and result in one table; then the
// messages that translate pieces, record errors, depend on the read-only state or take values.
#include "fixtures/MsgBoxResponder.h"
#include "fixtures/ZephroHostDouble.h"

#include "package/visual/VisualTestCore.h"
#include "platform/PrintQt.h"

#include "program/startup/ShellMessages.h"
#include "program/startup/uZephro.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The deployment's default addresses as the messages write them.
const QString Wiki = QStringLiteral("https://wiki.orko.example/zephro/");
// Request must stay above WithComma and WithoutComma. Constants at namespace scope in one file are
// initialised in the order they are written, and both of those append it. The upper-case tag
// matters as well, because the table compares texts character by character.
const QString Request = QStringLiteral("<A href=\"https://pozadavky.orko.example\">zadat požadavek</A>");
const QString cSupportAddress = QStringLiteral("podpora@orko.example");
const QString Install = QStringLiteral("<a href=\"https://is.orko.example\">is.orko.example</a>");
const QString InstallHelp =
    QStringLiteral("<a href=\"https://wiki.orko.example/zephro/instalace\">wiki.orko.example/zephro/instalace</a>");
// Ends in a colon and a space, so Help can put the topic straight after it.
const QString Case = QStringLiteral("WIKI nápověda, co dělat v případě: ");

// Builds a wiki link as the messages spell it, for use inside an expected text and, in the
// translation test, as a dictionary key. Page is read as Latin-1 and inserted without escaping, so
// it has to be a plain page name.
QString Help(const char *Page, const QString &Text)
{
    // Wiki already ends in a slash, so Page must not start with one. For
    // "docasny-soubor-pro-modul" the name lands directly behind the base address, and the visible
    // text becomes Case followed by the topic.
    return QStringLiteral("<a href=\"") + Wiki + QLatin1String(Page) + QStringLiteral("\">") + Case + Text +
           QStringLiteral("</a>");
}

// The closing request for help in the two version-mismatch messages and the user-menu message. It
// has a comma after "přetrvá" and no space after the line break.
const QString WithComma = QStringLiteral("Pokud problém přetrvá, zadejte prosím požadavek do požadavkového "
                                         "systému.<br>Bude tak zajištěno včasné vyřízení. ") +
                          Request;
// The same request as the damaged-module and damaged-settings messages word it: no comma after
// "přetrvá" and one space after the line break. Merging the two constants would make the exact
// comparison fail for one group of messages.
const QString WithoutComma = QStringLiteral("Pokud problém přetrvá zadejte prosím požadavek do požadavkového "
                                            "systému.<br> Bude tak zajištěno včasné vyřízení. ") +
                             Request;

// Lies outside the real results that the table expects (0, 1, 2 and 7), so a routine that does
// return a number cannot match it by accident.
constexpr int NoResult = -1000;

// One call and the box it must produce. Rows are filled by position, so the order of the fields is
// part of every table entry, and a new field without a default would have to be added to all of
// them.
struct TRow
{
    const char *Name;
    // Wraps the call so that routines with arguments, with a bool result or with no result fit one
    // signature. It runs inside the loop, not while the table is built, so it sees the host and
    // the read-only flag as they are then.
    std::function<int()> Show;
    QString Text;
    TMsgDlgType Type;
    TMsgDlgButtons Buttons;
    TMsgDlgBtn Default;
    // The button that Escape stands for. In the rows with a lone OK button it is mbCancel, which
    // is not among the buttons shown; in the three questions it is mbNo.
    TMsgDlgBtn Escape;
    // The modal result that the responder is given to answer with. It need not equal Expected: the
    // reconnect question is answered mrNo and returns false, so its row expects 0, while the quit
    // question passes mrNo on as 7.
    int Answer;
    int Expected; // the routine's result; NoResult for a routine that gives none
    // Comes last and has a default so that ordinary error rows can leave it out. Questions,
    // warnings, information boxes and the two bilingual error captions name their own.
    QString Caption = QStringLiteral("Chyba!");
};

// Adapts a routine without a result to the int that TRow::Show returns. It takes a plain function
// pointer without parameters, so routines that need arguments use a lambda that returns NoResult
// itself.
int Void(void (*F)())
{
    F();
    return NoResult;
}

// The shell keeps its error list, last error and read-only flag in globals, so the fixture resets
// or restores them around each test. Otherwise the outcome would depend on the order in which the
// tests run.
class ShellMessagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VisualTest::PinFontAndFreshCore();
        // Empties the error list, so that a count of one in a test means one record made by that
        // test.
        ZpFinal();
        // The last error is held apart from the list. A blank value here keeps a code left by an
        // earlier test from satisfying a check.
        LastZpErrorCode = TZpErrorCode();
    }
    void TearDown() override
    {
        ZpFinal();
        // Tests write this global directly, so the value found at construction is put back even
        // when a failed ASSERT left the test body early.
        cREADONLY = FSavedReadOnly;
    }
    TZephroHostDouble Host;
    TMsgBoxResponder Boxes;
    // Initialised while the fixture is constructed, which is before SetUp and the test body, so it
    // holds the value from before the test's own assignments.
    bool FSavedReadOnly = cREADONLY;
};

// Goes through the table and compares the single box of each routine with its row. The texts are
// compared whole, including spelling slips, missing spaces and line breaks, so a change of wording
// in the shell needs the same change here.
TEST_F(ShellMessagesTest, EveryMessageShowsItsTextKindAndButtonsAndGivesItsResult)
{
    // With the flag set, Msg_ModulNenalzen would append its read-only sentences and its row would
    // no longer match.
    cREADONLY = false;
    // The new-version message reads this from the host and shows it in parentheses, hence
    // "(2025.2.0)" in its row.
    Host.ServerVersion = QStringLiteral("2025.2.0");
    const TMsgDlgButtons Ok{mbOK};
    const TMsgDlgButtons YesNo{mbYes, mbNo};
    const QString Info = QStringLiteral("Informace"), Warn = QStringLiteral("Varování!"),
                  Question = QStringLiteral("Otázka");
    // The texts are UTF-8 literals turned into QString. Rows that join in a constant or a Help
    // link rely on QString's operator+, so at least one side of each plus has to be a QString.
    const TRow Rows[] = {
        {"Msg_UkonceniZephra", [] { return Msg_UkonceniZephra(); },
         "<b>Chcete ukončit Zephro?</b><br>Zobrazení této otázky lze nastavit v nastavení Zephra.", mtConfirmation,
         TMsgDlgButtons{mbYes, mbNo, mbYesToAll}, mbYes, mbNo, mrNo, 7, Question},
        {"Msg_NovaVerzeZephra", [] { return Msg_NovaVerzeZephra(); },
         "Byla nalezena nová verze Zephra. (2025.2.0)<br>Pro správnou funkci všech částí Zephra je nutné Zephro vypnout "
         "a zapnout, <br>aby se mohla provést automatická aktualizace.",
         mtInformation, Ok, mbOK, mbCancel, mrOk, 1, Info},
        {"Msg_AktualizovatZephro", [] { return int(Msg_AktualizovatZephro()); },
         "Byla nalezena nová verze Zephra.<br>Z důvodů kompatibility lze spustit pouze novou verzi!<br>Chcete ji "
         "automaticky zaktualizovat?<br><br>A new version of Zephro was found.<br>For compatibility reasons, only the "
         "new version can be run!<br>Do you want to update it automatically?",
         mtConfirmation, YesNo, mbYes, mbNo, mrYes, 1, Question},
        {"Msg_AktualizacniModulNenalezen", [] { return Msg_AktualizacniModulNenalezen(); },
         "<b>Nebyl nalezen modul pro automatickou aktualizaci Zephra.</b><br>Nainstalujte Zephro z " + Install +
             "<br>Více informací o instalaci a řešení problémů: " + InstallHelp +
             "<br>Pokud problém přetrvá obraťte se prosím na " + cSupportAddress +
             "<br><br><b>Automatic Zephro update module was not found.</b><br>Install Zephro from " + Install +
             "<br>Learn more about installing and troubleshooting: " + InstallHelp +
             "<br>If the problem persists, please contact " + cSupportAddress,
         mtError, Ok, mbOK, mbCancel, mrOk, 1},
        {"Msg_RO", [] { return Msg_RO(); },
         "Aplikaci nelze automaticky aktualizovat!<br>Aplikace byla nejspíše spuštěna z adresáře, který je pouze pro "
         "čtení.<br>Je proto možné že aplikace nebude fungovat správně<br><br>The application can not be updated "
         "automatically!<br>The application was probably run from a read-only directory.<br>Therefore, it is possible "
         "that the application will not work properly",
         mtWarning, Ok, mbOK, mbCancel, mrOk, 1, Warn},
        {"Msg_RO2", [] { return Msg_RO2(); },
         "<b>Aplikace byla spuštěna z adresáře který je pouze pro čtení!</b><br>Informujte správce Vašeho "
         "počítače.<br>" +
             Help("aplikace-pouze-pro-cteni", "Aplikace pouze pro čtení") +
             "Zephro bude nyní ukončeno.<br><br><b>The application was run from a read-only directory!</b><br>Inform "
             "your computer administrator.<br>" +
             Help("aplikace-pouze-pro-cteni", "Aplikace pouze pro čtení") + "Zephro will now be terminated.",
         mtError, Ok, mbOK, mbCancel, mrCancel, 2},
        {"Msg_NenalezenSouborSParametry", [] { return Msg_NenalezenSouborSParametry(); },
         "Soubor s parametry nebyl nalezen!", mtError, Ok, mbOK, mbCancel, mrOk, 1},
        {"Msg_ChybaInicializaceUzNastaveni", [] { return Msg_ChybaInicializaceUzNastaveni(); },
         "Došlo k chybě inicializace uživatelského nastavení!<br>Pokud problém přetrvá obraťte se prosím na " + cSupportAddress +
             "<br><br>An user setting initialisation has occured!<br>If the problem persists, please contact " + cSupportAddress,
         mtError, Ok, mbOK, mbCancel, mrOk, 1},
        {"Msg_ChybaInicializaceMenu", [] { return Msg_ChybaInicializaceMenu(); },
         "Došlo k chybě inicializace menu!<br>Pokud problém přetrvá obraťte se prosím na " + cSupportAddress +
             "<br>An menu initialisation has occured!<br>If the problem persists, please contact " + cSupportAddress,
         mtError, Ok, mbOK, mbCancel, mrOk, 1},
        {"Msg_ChybaInicializaceCasu", [] { return Msg_ChybaInicializaceCasu(); },
         "Došlo k chybě inicializace času!<br>Pokud problém přetrvá obraťte se prosím na " + cSupportAddress +
             "<br><br>An time initialisation has occured!<br>If the problem persists, please contact " + cSupportAddress,
         mtError, Ok, mbOK, mbCancel, mrOk, 1},
        {"Msg_NenalezenAppServer", [] { return Msg_NenalezenAppServer(); },
         "Nebyl nalezen Aplikační server!<br>Application server not found!<br>" +
             Help("nenalezen-aplikacni-server", "Nebyl nalezen aplikační server") + "<br>" +
             Help("instalace-terminalovy-server", "Instalace Zephra, terminálový server"),
         mtError, Ok, mbOK, mbCancel, mrOk, 1, QStringLiteral("Chyba / Error")},
        {"Msg_DosloKOdpojeniOdTamsa", [] { return Msg_DosloKOdpojeniOdTamsa(); },
         "Došlo k odpojení Zephra od aplikačního serveru.<br>Zephro bude ukočeno. Spusťte Zephro znovu.<br>Pokud "
         "potíže přetrvají kontaktujte nás.<br>" +
             Help("odpojeni-od-aplikacniho-serveru", "Odpojení od aplikačního serveru") +
             "Chyba připojení aplikačního serveru!",
         mtError, Ok, mbOK, mbCancel, mrOk, 1},
        {"Msg_OdpojeneZephroZnovupripojit", [] { return int(Msg_OdpojeneZephroZnovupripojit()); },
         "Zephro je odpojeno od aplikačního serveru.<br>Zephro se pokusí obnovit připojení.", mtConfirmation, YesNo,
         mbYes, mbNo, mrNo, 0, Question},
        {"Msg_ViceNeplatnychPrihlaseni", [] { return Msg_ViceNeplatnychPrihlaseni(); },
         "Více neplatných pokusů o přihlášení!<br>(zkuste CapsLock, NumLock, přehozené Y/Z, klávesnice "
         "CZ-EN,...)<br><br>Too many attempts to login with wrong password!<br>(try CapsLock, NumLock, exchanged Y/Z, "
         "keyboard layout CZ-EN,...)",
         mtError, Ok, mbOK, mbCancel, mrOk, 1, QStringLiteral("Chyba přihlašování / Login failed")},
        {"Msg_ChybaPrihlaseniCapsLock", [] { return Msg_ChybaPrihlaseniCapsLock(); },
         "Chyba přihlášení!<br>Máte zmáčknutý CAPSLOCK (velká písmena)!<br><br>Login error!<br>CAPSLOCK (uppercase) is "
         "pressed!",
         mtWarning, Ok, mbOK, mbCancel, mrOk, 1, Warn},
        {"Msg_ModulNenalzen", [] { return Msg_ModulNenalzen(); },
         "Modul nebyl nalezen a automatická aktualizace je zakázána!", mtError, Ok, mbOK, mbCancel, mrOk, 1},
        {"Msg_ModulNelzeZkopirovat", [] { return Msg_ModulNelzeZkopirovat(); },
         "Nelze vytvořit dočasný soubor pro spuštění modulu!<br>Informujte správce Vašeho počítače.<br>" +
             Help("docasny-soubor-pro-modul", "Nelze vytvořit dočasný soubor pro modul"),
         mtError, Ok, mbOK, mbCancel, mrOk, 1},
        {"Msg_ModulNeslucitelneVerze",
         [] { return Msg_ModulNeslucitelneVerze("exStudent.so", "2024.3.1", "2025.1.3"); },
         "Verze Zephra a Modulu není slučitelná.<br>Zephro, verze: 2025.1.3<br>Modul: exStudent.so, verze: "
         "2024.3.1<br>Z bezpečnostních důvodů není možné spouštět jiné než aktuální verze.<br>" +
             WithComma,
         mtWarning, Ok, mbOK, mbCancel, mrOk, 1, Warn},
        {"Msg_ModulRuzneVerzeModulu", [] { return Msg_ModulRuzneVerzeModulu("exStudent.so", "2025.1.2", "2025.1.4"); },
         "Verze spouštěného Modulu není stejná jako aktuálně vydaná.<br>název modulu: exStudent.so<br>Verze aktuálního "
         "modulu: 2025.1.4<br>Verze spouštěného modulu: 2025.1.2<br>Z bezpečnostních důvodů není možné spouštět jiné "
         "než aktuální verze.<br>" +
             WithComma,
         mtWarning, Ok, mbOK, mbCancel, mrOk, 1, Warn},
        {"Msg_VerziNelzeSpustit", [] { return Msg_VerziNelzeSpustit(); }, "Nemáte právo spustit tento modul!", mtError,
         Ok, mbOK, mbCancel, mrOk, 1},
        {"Msg_NovaVerzeModuluAle", [] { return Msg_NovaVerzeModuluAle("2025.1.5"); },
         "Byla nalezena nová verze Modulu. (2025.1.5)<br>Novou verzi nelze nahrát protože se právě "
         "používá.<br>Doporučujeme ukončit tento modul a spustit jej znovu.",
         mtInformation, Ok, mbOK, mbCancel, mrOk, 1, Info},
        {"Msg_ModulNeniPovolen", [] { return Msg_ModulNeniPovolen(); }, "Spuštění modulu je zablokováno!", mtError, Ok,
         mbOK, mbCancel, mrOk, 1},
        {"Msg_ModulNelzeSpustit", [] { return Msg_ModulNelzeSpustit(); },
         "Modul se nepovedlo zavést do paměti!<br>Zkuste prosím restartovat Zephro.", mtError, Ok, mbOK, mbCancel, mrOk,
         1},
        {"Msg_ModulNelzeSpustit2", [] { return Msg_ModulNelzeSpustit2(); },
         "Při spuštění modulu došlo k neočekávaným problémům!<br>Pokud potíže přetrvají kontaktujte nás.", mtError, Ok,
         mbOK, mbCancel, mrOk, 1},
        {"Msg_ModulNelzeUkrast", [] { return Msg_ModulNelzeUkrast(); },
         "Při spuštění modulu došlo k neočekávaným problémům!<br>U tohoto modulu není podporováno převzetí identity",
         mtError, Ok, mbOK, mbCancel, mrOk, 1},
        {"Msg_ModulNemaStdRozhrani", [] { return Msg_ModulNemaStdRozhrani(); }, "Modul nemá standardní rozhraní!",
         mtError, Ok, mbOK, mbCancel, mrOk, 1},
        {"Msg_ModulJePoskozen", [] { return Void(Msg_ModulJePoskozen); },
         "Spouštěný modul je buď poškozený nebo není aktuální.<br>Spuštění bylo z bezpečnostních důvodů "
         "zablokováno.<br>" +
             WithoutComma,
         mtError, Ok, mbOK, mbCancel, mrOk, NoResult},
        {"Msg_ModulJeDocasneOmezen",
         [] {
             // This argument carries markup on purpose: the bold time is expected unchanged in the
             // box, unlike the link parameters further down, which are escaped.
             Msg_ModulJeDocasneOmezen("Údržba do <b>14:00</b>.");
             return NoResult;
         },
         "<b>Spuštění tohoto modulu je dočasně omezeno.</b><br><br>Údržba do <b>14:00</b>.", mtInformation, Ok, mbOK,
         mbCancel, mrOk, NoResult, Info},
        {"Msg_ModulZLinkuNelzeSpustit", [] { return Void(Msg_ModulZLinkuNelzeSpustit); },
         "Modul nelze spustit!<br>Buď nemáte dostatečná práva, nebo nelze modul stáhnout.", mtError, Ok, mbOK, mbCancel,
         mrOk, NoResult},
        {"Msg_LinkNenalezen",
         [] {
             // The ampersand in the argument must come out as an HTML entity, because the text
             // around it is markup and the parameters are to be shown literally.
             Msg_LinkNenalezen("modul=exStudent&id=5");
             return NoResult;
         },
         "URL link pro spuštění modulu nelze použít.<br>Buď nemáte oprávnění spustit modul, nebo je link "
         "poškozený.<br>Pokud máte v pořádku oprávnění k modulu, kontaktujte nás přes požadavkový systém.<br>Bude tak "
         "zajištěno včasné vyřízení. " +
             Request + "<BR>parametry: modul=exStudent&amp;id=5",
         mtError, Ok, mbOK, mbCancel, mrOk, NoResult},
        {"Msg_NelzeVytvoritMenu", [] { return Msg_NelzeVytvoritMenu(); }, "Menu nelze vytvořit!", mtError, Ok, mbOK,
         mbCancel, mrOk, 1},
        {"Msg_UzivatelskeNastaveniJePoskozene", [] { return Void(Msg_UzivatelskeNastaveniJePoskozene); },
         "Uživatelské nastavení bylo načteno poškozené!<br>" + WithoutComma, mtError, Ok, mbOK, mbCancel, mrOk,
         NoResult},
        {"Msg_ChybaNacitaniUzivatelskehoMenu", [] { return Void(Msg_ChybaNacitaniUzivatelskehoMenu); },
         "Došlo k chybě načtení uživatelského menu!<br>" + WithComma, mtError, Ok, mbOK, mbCancel, mrOk, NoResult},
        {"Msg_TiskovySouborNenalezen", [] { return Msg_TiskovySouborNenalezen("a.fr3"); },
         "Tiskový soubor \"a.fr3\" nebyl nalezen!", mtError, Ok, mbOK, mbCancel, mrOk, 1},
        {"Msg_ExportSouborChyba", [] { return Void(Msg_ExportSouborChyba); },
         "Soubor pro export existuje a nelze jej přepsat.<br>Vyberte jiný soubor.", mtInformation, Ok, mbOK, mbCancel,
         mrOk, NoResult, Info},
    };
    // The number is written out so that a row lost by accident is noticed; adding a message means
    // raising it. As an EXPECT it reports the difference and still lets the rows run.
    EXPECT_EQ(std::size(Rows), 35u) << "every message but the stolen-identity one";
    for (const TRow &R : Rows) {
        // Adds the routine's name to any failure below, which would otherwise point at the same
        // line for all rows.
        SCOPED_TRACE(R.Name);
        // Drops the previous row's box, so that index 0 below is the one from this row.
        Boxes.Boxes.clear();
        // Assigning the queue instead of appending to it leaves exactly one answer, whatever the
        // previous row did with its own.
        Boxes.Queue = {R.Answer};
        const int Result = R.Show();
        // Guards the index on the next line and also catches a routine that shows a second box.
        // Being an ASSERT, it ends the whole test, so later rows are not checked after such a
        // failure.
        ASSERT_EQ(Boxes.Boxes.size(), 1u);
        const auto &B = Boxes.Boxes[0];
        EXPECT_EQ(B.Text, R.Text);
        EXPECT_EQ(B.Caption, R.Caption);
        EXPECT_EQ(B.Type, R.Type);
        EXPECT_TRUE(B.Buttons == R.Buttons);
        EXPECT_EQ(B.Default, R.Default);
        EXPECT_EQ(B.Escape, R.Escape);
        // The HTML flag is derived from the text instead of being a column: a text with a "<" must
        // be shown as HTML, one without it as plain text. "Menu nelze vytvořit!" is therefore
        // expected to be plain.
        EXPECT_EQ(B.HTML, R.Text.contains(u'<'));
        // For rows built with Void or a lambda returning NoResult both sides are the same
        // constant, so those rows check the box alone.
        EXPECT_EQ(Result, R.Expected);
    }
}

// Recording and logging must not depend on the answer. The table closes this box with OK, here it
// is closed with Escape, and the record and the log line are expected all the same.
TEST_F(ShellMessagesTest, AppServerNotFoundRecordsTheErrorAndLogsItAlsoAfterEscape)
{
    Boxes.Queue = {mrCancel}; // Escape
    // The modal result is passed through: mrCancel here, where the table's mrOk gave 1.
    EXPECT_EQ(Msg_NenalezenAppServer(), mrCancel);
    // Guards the index below and shows that one call makes one record.
    ASSERT_EQ(ZpErrorCode.size(), 1u);
    EXPECT_EQ(ZpErrorCode[0].Code, aecTamsoNF);
    EXPECT_TRUE(ZpErrorCode[0].S.isEmpty());
    EXPECT_EQ(LastZpErrorCode.Code, aecTamsoNF);
    // The log takes just the first Czech sentence, without the English one, the help links or any
    // markup.
    EXPECT_EQ(Host.ErrorLog, QStringList{QStringLiteral("Nebyl nalezen Aplikační server!")});
    ASSERT_EQ(Boxes.Boxes.size(), 1u);
    EXPECT_EQ(Boxes.Boxes[0].Caption, QStringLiteral("Chyba / Error"));

    // The error list grows with each record and is disposed at the end.
    ZephroError(aecHttpNF, QStringLiteral("web"));
    // Two entries mean that the new record was added behind the application-server one and did not
    // replace it.
    EXPECT_EQ(ZpErrorCode.size(), 2u);
    EXPECT_EQ(LastZpErrorCode.Code, aecHttpNF);
    EXPECT_EQ(LastZpErrorCode.S, QStringLiteral("web"));
    // TearDown calls this again on the emptied list, so ZpFinal has to remain callable twice in a
    // row.
    ZpFinal();
    EXPECT_TRUE(ZpErrorCode.empty());
}

// A message is translated piece by piece and then joined, so the dictionary keys are single
// sentences or whole links, never the full text. Changing how a message is split changes the keys
// its translations need.
TEST_F(ShellMessagesTest, TranslatedPiecesAreKeyedByTheirCzechMarkupAndJoinedAfterwards)
{
    // The key is the complete link with its tags and address. Built by the same Help as the
    // expected texts, it has to match the shell's piece exactly or the translation is not found.
    const QString AppServerHelp = Help("nenalezen-aplikacni-server", "Nebyl nalezen aplikační server");
    Host.Dictionary = {
        {QStringLiteral("Zephro je odpojeno od aplikačního serveru."), QStringLiteral("Zephro is disconnected.")},
        {QStringLiteral("Zephro se pokusí obnovit připojení."), QStringLiteral("Zephro will reconnect.")},
        {QStringLiteral("Chyba připojení aplikačního serveru!"), QStringLiteral("Connection error!")},
        {AppServerHelp, QStringLiteral("<a href=\"https://wiki.orko.example/en\">Help</a>")},
        {QStringLiteral("Otázka"), QStringLiteral("Question")},
    };
    // Yes gives true, the opposite case to the table's mrNo, which gives 0.
    Boxes.Queue = {mrYes};
    EXPECT_TRUE(Msg_OdpojeneZephroZnovupripojit());
    // The line break between the sentences belongs to neither key; it is added after both have
    // been translated.
    EXPECT_EQ(Boxes.Boxes.back().Text, QStringLiteral("Zephro is disconnected.<br>Zephro will reconnect."));
    EXPECT_EQ(Boxes.Boxes.back().Caption, QStringLiteral("Question"));

    Msg_NenalezenAppServer();
    // Only a part is compared, because the first sentence and the second help link have no
    // dictionary entry and stay Czech. The breaks on both sides show that the link was replaced as
    // a whole.
    EXPECT_TRUE(Boxes.Boxes.back().Text.contains(
        QStringLiteral("not found!<br><a href=\"https://wiki.orko.example/en\">Help</a><br>")));

    // The last sentence follows the (untranslated) help link directly.
    Msg_DosloKOdpojeniOdTamsa();
    EXPECT_TRUE(Boxes.Boxes.back().Text.endsWith(QStringLiteral("Odpojení od aplikačního serveru</a>Connection error!")));
}

// Calls the routine twice, first writable and then read-only, so both texts come from one run and
// differ by nothing but the flag.
TEST_F(ShellMessagesTest, ModuleNotFoundAddsTheReadOnlySentenceOnlyWhenReadOnly)
{
    const QString First = QStringLiteral("Modul nebyl nalezen a automatická aktualizace je zakázána!");
    cREADONLY = false;
    Msg_ModulNenalzen();
    cREADONLY = true;
    Msg_ModulNenalzen();
    // Both boxes have to exist before they are indexed; the first belongs to the writable call.
    ASSERT_EQ(Boxes.Boxes.size(), 2u);
    EXPECT_EQ(Boxes.Boxes[0].Text, First);
    // The addition starts with its own line break and follows the unchanged first sentence, so the
    // read-only text is a pure extension of the other.
    EXPECT_EQ(Boxes.Boxes[1].Text, First + QStringLiteral("<br>Z důvodů spuštění Zephra z místa pouze pro čtení!<br>Nebo "
                                                          "je spuštěné jiné Zephro s tímto modulem."));
}

// The caller tells the two kinds of yes apart by number: 14 also means "do not ask again", 6 is a
// plain yes for this time. With the table's 7 for no, that covers the three buttons.
TEST_F(ShellMessagesTest, QuitQuestionGives14ForYesAndDoNotAskAgain)
{
    // Answers are used in order, one for each box. ResultOf turns the button into the modal result
    // that goes with it.
    Boxes.Queue = {TMsgBoxResponder::ResultOf(mbYesToAll), mrYes};
    EXPECT_EQ(Msg_UkonceniZephra(), 14);
    EXPECT_EQ(Msg_UkonceniZephra(), 6);
    // The button is the standard yes-to-all, so its label has to be replaced to say what it does
    // here.
    EXPECT_EQ(Boxes.Boxes[0].ButtonCaptions[mbYesToAll], QStringLiteral("Ano, příště se neptat"));
}

// Covers three values the messages take from elsewhere: a link's parameters, a file name and the
// server's version.
TEST_F(ShellMessagesTest, ValuesFromOutsideNeverBecomeMarkupOrFormats)
{
    // A link handed over from a web page is shown as text.
    Msg_LinkNenalezen(QStringLiteral("<a href=\"file:///etc\">x</a>"));
    // Angle brackets and quotation marks all become entities, so the box shows the tag's
    // characters and no second link appears.
    EXPECT_TRUE(Boxes.Boxes.back().Text.endsWith(QStringLiteral("parametry: &lt;a href=&quot;file:///etc&quot;&gt;x&lt;/a&gt;")));
    // A file name with directives is inserted, never read as a format.
    Msg_TiskovySouborNenalezen(QStringLiteral("%s%d.fr3"));
    // Both directives must survive as typed. If the name were used as a format, "%s" and "%d"
    // would ask for arguments that do not exist.
    EXPECT_EQ(Boxes.Boxes.back().Text, QStringLiteral("Tiskový soubor \"%s%d.fr3\" nebyl nalezen!"));
    // Without a main window the server's version is empty.
    SetZephroHost(nullptr);
    // With no host to ask, the message must still appear, with empty parentheses where the table
    // has "(2025.2.0)".
    Msg_NovaVerzeZephra();
    // Puts the fixture's double back before the check, so the global host is set again whatever
    // the check's outcome.
    SetZephroHost(&Host);
    EXPECT_TRUE(Boxes.Boxes.back().Text.startsWith(QStringLiteral("Byla nalezena nová verze Zephra. ()<br>")));
}

} // namespace
