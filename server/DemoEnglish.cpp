/*
 * Fills the translation tables with the English of the program's and the demo modules' Czech
 * texts. The texts stand in two constant lists, and SeedDemoEnglish passes their rows one by one
 * to PutEnglish. For each row that function makes sure the Czech source is in jazyk_original and
 * then hangs the English on it in jazyk_preklad under the language code 'en'. Both tables must
 * exist beforehand, since nothing here creates them. The rows do not depend on each other, and a
 * repeated run adds no second copy of a source text.
 */
#include "server/DemoEnglish.h"

#include "server/Database.h"

namespace zs {

namespace {

// One text of a translation table: the library whose table holds it, the form or frame and the
// component whose property shows it (all empty for a text constant; only the name for a named
// constant of the package), the Czech source and its English.
struct TEnglishRow
{
    // First part of the key, stored as modul_libname and written without a file ending. Because it
    // counts in the comparison, the same Czech text in two modules makes two source rows: "Nová
    // osoba" is listed once for exDemoForm and once for exLogin, and each can have an English of
    // its own.
    const char *Lib;
    // Stored as formframe. It is empty for named constants as well as for plain text constants, so
    // those two kinds differ only by Component.
    const char *FormFrame;
    // Stored as komponenta. For a named constant it holds the constant's name instead of a
    // component: the row for "Hledat" has GridSearch here, with FormFrame, Class and Property
    // empty.
    const char *Component;
    // Stored as trida_komponenty and compared like the other parts of the key. When a component
    // changes its class, its row here has to change too, and the next run then adds a new source
    // row beside the old one.
    const char *Class;
    // Stored as parametr. It may be a path into a collection with an index from 0, as in
    // Columns[3].Title.Caption for "Obor", the fourth column listed for the grid. Moving or
    // inserting a column or a tab therefore means renumbering the rows that follow it.
    const char *Property;
    // The source text is itself part of the key, down to its tags, ampersands, line breaks and
    // trailing spaces. Rewording it makes a new source row on the next run; the row with the old
    // wording stays in jazyk_original, because nothing here deletes.
    const char *Czech;
    // Not part of the key. It keeps the markers of the Czech text: each %s has its counterpart
    // ("Osoba %s je uložena." gives "%s is saved."), and so do the HTML tags, the & of a caption
    // and the space after a closing colon.
    const char *English;
};

// The program's texts: message-box titles and buttons, the closing question, the status panels.
const TEnglishRow cProgramTexts[] = {
    {"Zephro", "", "", "", "", "Informace", "Information"},
    {"Zephro", "", "", "", "", "Varování!", "Warning!"},
    {"Zephro", "", "", "", "", "Chyba!", "Error!"},
    {"Zephro", "", "", "", "", "Otázka", "Question"},
    {"Zephro", "", "", "", "", "cs", "en"},
    {"Zephro", "", "", "", "", "<b>Chcete ukončit Zephro?</b><br>Zobrazení této otázky lze nastavit v nastavení Zephra.",
     "<b>Do you want to quit Zephro?</b><br>Whether this question is asked can be set in the Zephro settings."},
    {"Zephro", "", "", "", "", "Ano, příště se neptat", "Yes, do not ask again"},
    {"Zephro", "", "", "", "", "vyp.", "off"},
    {"Zephro", "", "", "", "", "Jste přihlášeni jako aplikační server.", "You are logged in as an application server."},
    {"Zephro", "", "", "", "",
     "Jste přihlášeni pomocí automatického přihlášení.<br>Používejte zamykání počítače. <b>WIN+L</b>",
     "You are logged in automatically.<br>Lock the computer when you leave it. <b>WIN+L</b>"},
    {"Zephro", "", "", "", "", "Zamknutí aplikace proběhne za %s\r\nDelší čas si můžete nastavit v nastavení Zephra.",
     "The application locks in %s\r\nA longer time can be set in the Zephro settings."},
    {"Zephro", "", "", "", "", "Informace o komunikaci Zephra", "Zephro communication"},
    // The main window's toolbar.
    {"Zephro", "FormMainZephro", "ZpImBtnSetUp", "TZpImBtn", "Hint", "Otevřít nastavení Zephra a spuštěných modulů (CTRL+T)",
     "Open the settings of Zephro and of the open modules (CTRL+T)"},
    {"Zephro", "FormMainZephro", "ZpImBtnLock", "TZpImBtn", "Hint", "Zamknout Zephro (CTRL+L)", "Lock Zephro (CTRL+L)"},
    {"Zephro", "FormMainZephro", "ZpEditNewSearch", "TZpEdit", "Hint", "Rychlé spuštění: napište alespoň tři znaky",
     "Quick start: type at least three letters"},
    {"Zephro", "FormMainZephro", "ZpImBtnDBPrint", "TZpImBtn", "Hint", "Tisk (CTRL+P)", "Print (CTRL+P)"},
    {"Zephro", "FormMainZephro", "ZpImBtnDBExport", "TZpImBtn", "Hint", "Export dat (CTRL+E)", "Export data (CTRL+E)"},
    {"Zephro", "FormMainZephro", "ZpImBtnDBImport", "TZpImBtn", "Hint", "Import dat (CTRL+I)", "Import data (CTRL+I)"},
    {"Zephro", "FormMainZephro", "ZpImBtnDBRefresh", "TZpImBtn", "Hint", "Obnovení dat (F5 nebo CTRL+R)",
     "Refresh data (F5 or CTRL+R)"},
    {"Zephro", "FormMainZephro", "ZpImBtnDBFind", "TZpImBtn", "Hint", "Vyhledat data (F3 nebo CTRL+F)",
     "Find data (F3 or CTRL+F)"},
    {"Zephro", "FormMainZephro", "ZpImBtnDBNew", "TZpImBtn", "Hint", "Vytvořit nový záznam (CTRL+N)", "New record (CTRL+N)"},
    {"Zephro", "FormMainZephro", "ZpImBtnDBDelete", "TZpImBtn", "Hint", "Vymazat vybrané záznamy (CTRL+D)",
     "Delete the selected records (CTRL+D)"},
    {"Zephro", "FormMainZephro", "ZpImBtnDBSave", "TZpImBtn", "Hint", "Uložit data (F2 nebo CTRL+S)", "Save data (F2 or CTRL+S)"},
    {"Zephro", "FormMainZephro", "ZpImBtnDBFirst", "TZpImBtn", "Hint", "Na první záznam (F7)", "First record (F7)"},
    {"Zephro", "FormMainZephro", "ZpImBtnDBPrev", "TZpImBtn", "Hint", "Na předchozí záznam (F8 nebo CTRL+,)",
     "Previous record (F8 or CTRL+,)"},
    {"Zephro", "FormMainZephro", "ZpImBtnDBNext", "TZpImBtn", "Hint", "Na následující záznam (F9 nebo CTRL+.)",
     "Next record (F9 or CTRL+.)"},
    {"Zephro", "FormMainZephro", "ZpImBtnDBLast", "TZpImBtn", "Hint", "Na poslední záznam (F10)", "Last record (F10)"},
    {"Zephro", "FormMainZephro", "ZpImBtnSign", "TZpImBtn", "Hint", "Nastavení elektronického podepisování",
     "Electronic signing settings"},
    {"Zephro", "FormMainZephro", "ZpImBtnFullScreen", "TZpImBtn", "Hint", "Zvětši program přes celou obrazovku - zpět",
     "Full screen - back"},
    // The tip of the day.
    {"Zephro", "", "", "", "", "Tip dne", "Tip of the day"},
    {"Zephro", "DialogDayTip", "ZpCheckBoxDayTip", "TZpCheckBox", "Caption", "Zobrazovat po spuštění", "Show at start-up"},
    {"Zephro", "DialogDayTip", "ZpImBtnHelp", "TZpImBtn", "Caption", "&Nápověda k programu", "&Program help"},
    {"Zephro", "DialogDayTip", "ZpImBtnClose", "TZpImBtn", "Caption", "&Zavřít", "&Close"},
    {"Zephro", "DialogDayTip", "ZpImBtnNext", "TZpImBtn", "Caption", "&Další tip", "&Next tip"},
    {"Zephro", "DialogDayTip", "ZpImBtnPrev", "TZpImBtn", "Caption", "&Předchozí tip", "&Previous tip"},
    // The package's own texts (named constants): dialog buttons, the grid and its filters.
    {"Zephro", "", "Ano", "", "", "Ano", "Yes"},
    {"Zephro", "", "Ok", "", "", "Ok", "OK"},
    {"Zephro", "", "Ne", "", "", "Ne", "No"},
    {"Zephro", "", "Znovu", "", "", "Znovu", "Retry"},
    {"Zephro", "", "Ignorovat", "", "", "Ignorovat", "Ignore"},
    {"Zephro", "", "Vše", "", "", "Vše", "All"},
    {"Zephro", "", "Ne všem", "", "", "Ne všem", "No to all"},
    {"Zephro", "", "Ano všem", "", "", "Ano všem", "Yes to all"},
    {"Zephro", "", "Zpět", "", "", "Zpět", "Back"},
    {"Zephro", "", "Zrušit", "", "", "Zrušit", "Cancel"},
    {"Zephro", "", "TxtZkopirovatDoSchranky", "", "", "Zkopírovat text do schránky", "Copy the text to the clipboard"},
    {"Zephro", "", "GridSearch", "", "", "Hledat", "Search"},
    {"Zephro", "", "GridClearFilters", "", "", "Zrušit filtry", "Clear filters"},
    {"Zephro", "", "GridFiltersNoData", "", "", "<Zvolenému filtru nevyhovuje žádný záznam>", "<No record matches the filter>"},
    {"Zephro", "", "GridNoData", "", "", "<Tabulka neobsahuje žádná data>", "<The table holds no data>"},
    {"Zephro", "", "GridChangeSort", "", "", "Změnit řazení", "Change the order"},
    {"Zephro", "", "GridFilterIsSet", "", "", "Filtrováno:", "Filtered:"},
    {"Zephro", "", "GridFilterOff", "", "", "filtr vypnut", "filter off"},
    {"Zephro", "", "GridFilterEqual", "", "", "rovná se", "equals"},
    {"Zephro", "", "GridFilterNotEqual", "", "", "nerovná se", "does not equal"},
    {"Zephro", "", "GridFilterIsBigger", "", "", "je větší", "is greater"},
    {"Zephro", "", "GridFilterIsBiggerOrEqual", "", "", "je větší nebo rovno", "is greater or equal"},
    {"Zephro", "", "GridFilterIsSmaller", "", "", "je menší", "is less"},
    {"Zephro", "", "GridFilterIsSmallerOrEqual", "", "", "je menší nebo rovno", "is less or equal"},
    {"Zephro", "", "GridFilterStarts", "", "", "začíná na", "starts with"},
    {"Zephro", "", "GridFilterContains", "", "", "obsahuje", "contains"},
    {"Zephro", "", "GridFilterEnd", "", "", "končí", "ends with"},
    {"Zephro", "", "GridFilterNotStarts", "", "", "nezačíná na", "does not start with"},
    {"Zephro", "", "GridFilterNotContains", "", "", "neobsahuje", "does not contain"},
    {"Zephro", "", "GridFilterNotEnd", "", "", "nekončí", "does not end with"},
    {"Zephro", "", "GridFilterCustom", "", "", "vlastní", "custom"},
    {"Zephro", "", "GridFilterCaseSensitive", "", "", "rozlišovat vel. písmen", "match case"},
    {"Zephro", "", "GridFilterIgnoreAccents", "", "", "ignorovat diakritiku", "ignore accents"},
    {"Zephro", "", "GridFilterDate", "", "", "Datum", "Date"},
    {"Zephro", "", "GridFilterTime", "", "", "Čas", "Time"},
    {"Zephro", "", "GridFilterDateTime", "", "", "Datum a čas", "Date and time"},
    {"Zephro", "", "GridHideColumn", "", "", "Skrýt sloupec", "Hide the column"},
    {"Zephro", "", "GridCancelFilter", "", "", "Zrušit filtr", "Clear the filter"},
    {"Zephro", "", "GridCancelSort", "", "", "Zrušit řazení", "Clear the order"},
    {"Zephro", "", "GridSortAscending", "", "", "Seřadit vzestupně", "Sort ascending"},
    {"Zephro", "", "GridSortDescending", "", "", "Seřadit sestupně", "Sort descending"},
};

// The demo modules' texts, each in its module's own table.
const TEnglishRow cDemoModuleTexts[] = {
    // The form.
    {"exDemoForm", "exDemoForm", "LabelPrijmeni", "TZpLabel", "Caption", "Příjmení", "Surname"},
    {"exDemoForm", "exDemoForm", "LabelJmeno", "TZpLabel", "Caption", "Jméno", "First name"},
    {"exDemoForm", "exDemoForm", "LabelNarozen", "TZpLabel", "Caption", "Narozen", "Born"},
    {"exDemoForm", "exDemoForm", "LabelObor", "TZpLabel", "Caption", "Obor", "Field"},
    {"exDemoForm", "exDemoForm", "LabelRocnik", "TZpLabel", "Caption", "Ročník", "Year"},
    {"exDemoForm", "exDemoForm", "CheckAktivni", "TZpCheckBox", "Caption", "Aktivní studium", "Studying"},
    {"exDemoForm", "exDemoForm", "LabelPoznamka", "TZpLabel", "Caption", "Poznámka", "Note"},
    {"exDemoForm", "", "", "", "", "Osoba", "Person"},
    {"exDemoForm", "", "", "", "", "Nová osoba", "New person"},
    {"exDemoForm", "", "", "", "", "Vyplňte příjmení, bez něj osobu nelze uložit.",
     "Fill in the surname: a person cannot be saved without it."},
    {"exDemoForm", "", "", "", "", "Vyplňte jméno, bez něj osobu nelze uložit.",
     "Fill in the first name: a person cannot be saved without it."},
    {"exDemoForm", "", "", "", "", "Datum narození „%s“ není platné datum. Opravte je, nebo pole vymažte.",
     "The birth date “%s” is not a valid date. Correct it, or clear the field."},
    {"exDemoForm", "", "", "", "", "Osoba %s je uložena.", "%s is saved."},
    {"exDemoForm", "", "", "", "", "Osobu se nepodařilo uložit: ", "The person could not be saved: "},
    {"exDemoForm", "", "", "", "", "Osoba na formuláři není uložena. Chcete ji uložit, než začnete novou?",
     "The person on the form is not saved. Do you want to save it before you start a new one?"},
    {"exDemoForm", "", "", "", "", "Osoba na formuláři není uložena. Chcete ji před zavřením uložit?",
     "The person on the form is not saved. Do you want to save it before closing?"},
    // The list.
    {"exDemoGrid", "exDemoGrid", "TabsSeznam", "TZpCoolTabs", "Tabs[0].Caption", "Seznam", "List"},
    {"exDemoGrid", "exDemoGrid", "TabsSeznam", "TZpCoolTabs", "Tabs[1].Caption", "Podle oborů", "By field"},
    {"exDemoGrid", "exDemoGrid", "GridSeznam", "TSMDBGrid", "Columns[0].Title.Caption", "Příjmení", "Surname"},
    {"exDemoGrid", "exDemoGrid", "GridSeznam", "TSMDBGrid", "Columns[1].Title.Caption", "Jméno", "First name"},
    {"exDemoGrid", "exDemoGrid", "GridSeznam", "TSMDBGrid", "Columns[2].Title.Caption", "Narozen", "Born"},
    {"exDemoGrid", "exDemoGrid", "GridSeznam", "TSMDBGrid", "Columns[3].Title.Caption", "Obor", "Field"},
    {"exDemoGrid", "exDemoGrid", "GridSeznam", "TSMDBGrid", "Columns[4].Title.Caption", "Ročník", "Year"},
    {"exDemoGrid", "exDemoGrid", "GridObory", "TMemoryDBGrid", "Columns[0].Title.Caption", "Příjmení", "Surname"},
    {"exDemoGrid", "exDemoGrid", "GridObory", "TMemoryDBGrid", "Columns[1].Title.Caption", "Jméno", "First name"},
    {"exDemoGrid", "exDemoGrid", "GridObory", "TMemoryDBGrid", "Columns[2].Title.Caption", "Narozen", "Born"},
    {"exDemoGrid", "exDemoGrid", "GridObory", "TMemoryDBGrid", "Columns[3].Title.Caption", "Obor", "Field"},
    {"exDemoGrid", "exDemoGrid", "GridObory", "TMemoryDBGrid", "Columns[4].Title.Caption", "Ročník", "Year"},
    // The welcome page.
    {"exLogin", "", "", "", "", "<b>Kam dál</b>", "<b>Where next</b>"},
    {"exLogin", "", "", "", "", "Seznam osob", "People"},
    {"exLogin", "", "", "", "", "všechny osoby, jejich export", "every person, and their export"},
    {"exLogin", "", "", "", "", "Nová osoba", "New person"},
    {"exLogin", "", "", "", "", "zapsat novou osobu", "enter a new person"},
    {"exLogin", "", "", "", "", "Vítejte v Zephru", "Welcome to Zephro"},
    {"exLogin", "", "", "", "", "Moduly spustíte z menu, z vyhledávání nebo odkazy níže.",
     "Start the modules from the menu, from the search or by the links below."},
    {"exLogin", "", "", "", "", "Připojeno k serveru <b>%s</b>", "Connected to the server <b>%s</b>"},
    {"exLogin", "", "", "", "", "Bez spojení se serverem", "Not connected to the server"},
};

// Adds one text in two steps, the source row first and then its translation, which needs the
// source row's id. Each step leaves out what it finds already there, so the function can run again
// over a filled table. A failure in either statement throws EDatabase and ends the seeding; in
// SeedDemo the surrounding transaction then rolls back the rows put in before it.
void PutEnglish(TDatabase &Db, const TEnglishRow &R)
{
    const QString Czech = QString::fromUtf8(R.Czech);
    // The condition that identifies a source text by all six parts of its key. Both statements
    // share it, so the row the first one checks for or adds is the row the second one finds. SQL's
    // = is not true for NULL, so a source row with NULL in one of these columns would not be
    // matched.
    const char *Same = "modul_libname = ?1 AND formframe = ?2 AND komponenta = ?3 AND trida_komponenty = ?4 AND "
                       "parametr = ?5 AND original = ?6";
    // INSERT ... SELECT without a FROM yields exactly one row, or none when the NOT EXISTS fails,
    // so a source text already present is not added twice. This check needs no unique index on the
    // table. Only the fixed condition is put in through %1; the texts themselves are bound, so
    // their quotes and %s cannot disturb the SQL.
    TStatement Source(Db, QStringLiteral("INSERT INTO jazyk_original (modul_libname, formframe, komponenta, "
                                         "trida_komponenty, parametr, original) SELECT ?1, ?2, ?3, ?4, ?5, ?6 WHERE NOT "
                                         "EXISTS (SELECT 1 FROM jazyk_original WHERE %1)")
                                .arg(QLatin1String(Same)));
    // Each number is bound once, though ?1 to ?6 stand twice in the statement: as the values to
    // insert and again in the condition. The order of these calls follows the parameter numbers
    // used in the condition, so a change to one has to be made in the other.
    Source.Bind(1, QString::fromUtf8(R.Lib))
        .Bind(2, QString::fromUtf8(R.FormFrame))
        .Bind(3, QString::fromUtf8(R.Component))
        .Bind(4, QString::fromUtf8(R.Class))
        .Bind(5, QString::fromUtf8(R.Property))
        .Bind(6, Czech)
        .Run();
    // The id is looked up by the key rather than taken from the last insert, because the first
    // statement inserts nothing when the source row was already there. Without a matching source
    // row the SELECT is empty and no translation is added, with no error. OR IGNORE skips a row
    // that would break a uniqueness rule of jazyk_preklad, so a translation protected by such a
    // rule keeps its present text, and a changed English text in the lists does not replace it.
    TStatement English(Db, QStringLiteral("INSERT OR IGNORE INTO jazyk_preklad (jazyk_original_id, kod_jazyka, preklad) "
                                          "SELECT jazyk_original_id, 'en', ?7 FROM jazyk_original WHERE %1")
                                 .arg(QLatin1String(Same)));
    // The key takes the same numbers as in the first statement so that the shared condition fits
    // both. The English is therefore ?7, although it comes first in the SQL text: SQLite goes by
    // the number, not by the position.
    English.Bind(1, QString::fromUtf8(R.Lib))
        .Bind(2, QString::fromUtf8(R.FormFrame))
        .Bind(3, QString::fromUtf8(R.Component))
        .Bind(4, QString::fromUtf8(R.Class))
        .Bind(5, QString::fromUtf8(R.Property))
        .Bind(6, Czech)
        .Bind(7, QString::fromUtf8(R.English))
        .Run();
}

} // namespace

// Unlike the day tips, these rows are not held back by a table that already has content. Each is
// checked by itself, so a text added to either list reaches a database seeded earlier on the next
// run, and source texts that came from elsewhere are left alone.
void SeedDemoEnglish(TDatabase &Db)
{
    // The program's own texts and the package's named constants share the library name "Zephro". A
    // constant such as "Ano" is kept apart from the plain texts by the name in its Component.
    for (const TEnglishRow &R : cProgramTexts)
        PutEnglish(Db, R);
    // These rows carry the names of the modules exDemoForm, exDemoGrid and exLogin. They are
    // stored whether or not those modules are installed, as nothing here looks at the modules
    // themselves.
    for (const TEnglishRow &R : cDemoModuleTexts)
        PutEnglish(Db, R);
}

} // namespace zs
