/*
 * Holds the package's display texts as changeable global strings with Czech defaults and exchanges
 * them as a set through a list of name and value lines. cLngEntries ties each text to its export
 * name; GetLngStrings walks it to write the current texts out, SetLngStrings to read a list back
 * in. At load gLngUnit exports the defaults into DefaultStrings, and IniTxt feeds that list to
 * SetLngStrings to undo a translation. A table overwrites just the names it fills, so call IniTxt
 * before loading another language; otherwise texts of the previous one stay wherever the new table
 * has gaps.
 */
#include "package/foundation/ZpLng.h"

#include "platform/StringList.h"

#include <QHash>

// These strings are built at run time while the module's static objects are constructed. The order
// between source files is not fixed, so a static object elsewhere must not read them in its
// constructor. A new text also needs a row in cLngEntries and a matching cLngStringCount; without
// the row it is neither exported, translated nor cleared at unload.
QString sTxtPasswdEditHint = QString::fromUtf16(u"Zobrazit/skrýt heslo");
// The c prefix does not mean constant: SetLngStrings overwrites these texts just like the sTxt
// ones.
QString cTxtCheckOnlyOne = QString::fromUtf16(u"Vyber aktuální");
QString cTxtCheckAllWithoutOne = QString::fromUtf16(u"Vyber vše kromě aktuálního");
QString cTxtCheckAll = QString::fromUtf16(u"Vyber vše");
QString cTxtCheckNone = QString::fromUtf16(u"Zruš vše");
QString cTxtCheckInvert = QString::fromUtf16(u"Invertuj výběr");
QString cTxtCheckHelp = QString::fromUtf16(u"Pravým tlačítkem myši lze výběr hromadně změnit");
QString sTxtCalendarHintLeftBtn = QString::fromUtf16(u"Předchozí měsíc");
QString sTxtCalendarHintRightBtn = QString::fromUtf16(u"Následující měsíc");
QString sTxtCalendarHintNewBtn = QString::fromUtf16(u"Aktuální datum a čas");
QString sTxtCalendarHintExitBtn = QString::fromUtf16(u"Storno");
QString sTxtCalendarHintGoBtn = QString::fromUtf16(u"Ok");
QString sTxtCalendarHintYearSel = QString::fromUtf16(u"Rok");
QString sTxtCalendarHintMonthSel = QString::fromUtf16(u"Měsíc");
QString sTxtCalendarHintTimeEdit = QString::fromUtf16(u"Zadejte čas");
QString sTxtCalendarTimeStr = QString::fromUtf16(u"Čas");
QString sTxtCoolPanelSkryt = QString::fromUtf16(u"Skrýt panel");
QString sTxtCoolPanelZavrit = QString::fromUtf16(u"Zavřít panel");
QString sTxtCoolPanelOtevrit = QString::fromUtf16(u"Otevřít panel");
QString sTxtCoolPanelFiltrovat = QString::fromUtf16(u"Rychlé nastavení položek...");
QString sTxtCoolPanelFiltrovat2 = QString::fromUtf16(u"Vybrat vše / zrušit vše");
QString sTxtCoolTabPopUpMenuTitleText = QString::fromUtf16(u"Seznam záložek");
QString sTxtTreeSearchHint = QString::fromUtf16(u"Rychlé hledání");
QString sTxtTreeSearchPrevHint = QString::fromUtf16(u"Hledat předchozí výskyt");
QString sTxtTreeSearchNextHint = QString::fromUtf16(u"Hledat další výskyt");
// From here to sTxtZkopirovatDoSchranky the export names keep the Txt part (TxtPopUpPanelBtn),
// while the other rows drop it. An export name therefore can't be derived from the variable; look
// it up in cLngEntries.
QString sTxtPopUpPanelBtn = QString::fromUtf16(u"Další volby...");
QString sTxtPopUpPanelBtnHint = QString::fromUtf16(u"Zobrazí další možnosti ovládání aplikace");
QString sTxtScrollPagesPredchozi = QString::fromUtf16(u"Předchozí");
QString sTxtScrollPagesDalsi = QString::fromUtf16(u"Další");
QString sTxtOtevritV = QString::fromUtf16(u"Otevřít v...");
QString sTxtSearchBox0Vysledku = QString::fromUtf16(u"Filtru neodpovídá žádný výsledek");
QString sTxtSearchBoxADalsi = QString::fromUtf16(u"... a další");
QString sTxtZkopirovatDoSchranky = QString::fromUtf16(u"Zkopírovat text do schránky");
// The dialog button texts are exported under bare Czech words, some with spaces and accents, such
// as "Ne všem" and "Zpět". Those words are keys: changing the default text here must leave the
// name in cLngEntries alone, or existing tables no longer match it.
QString sTxtDlgAno = QString::fromUtf16(u"Ano");
QString sTxtDlgOk = QString::fromUtf16(u"Ok");
QString sTxtDlgNe = QString::fromUtf16(u"Ne");
QString sTxtDlgZnovu = QString::fromUtf16(u"Znovu");
QString sTxtDlgIgnorovat = QString::fromUtf16(u"Ignorovat");
QString sTxtDlgVse = QString::fromUtf16(u"Vše");
QString sTxtDlgNeVsem = QString::fromUtf16(u"Ne všem");
QString sTxtDlgAnoVsem = QString::fromUtf16(u"Ano všem");
QString sTxtDlgZpet = QString::fromUtf16(u"Zpět");
QString sTxtDlgZrusit = QString::fromUtf16(u"Zrušit");
QString sTxtGridSearch = QString::fromUtf16(u"Hledat");
QString sTxtGridClearFilters = QString::fromUtf16(u"Zrušit filtry");
// The angle brackets of this text and the next two belong to the text and are exported with it;
// nothing here strips or escapes them.
QString sTxtGridFiltersNoData = QString::fromUtf16(u"<Zvolenému filtru nevyhovuje žádný záznam>");
QString sTxtGridNoData = QString::fromUtf16(u"<Tabulka neobsahuje žádná data>");
QString sTxtGridDisablePaint = QString::fromUtf16(u"<Zobrazení dat bylo programově zakázáno>");
QString sTxtGridChangeSort = QString::fromUtf16(u"Změnit řazení");
QString sTxtGridWorkWithColumn = QString::fromUtf16(u"Menu - práce se sloupcem");
QString sTxtGridFilterIsSet = QString::fromUtf16(u"Filtrováno:");
QString sTxtGridFilterOff = QString::fromUtf16(u"filtr vypnut");
// The comparison words start here. Equal, Starts, Contains and End each have a negated partner
// with Not in its name, so a changed wording usually has to be made in both.
QString sTxtGridFilterEqual = QString::fromUtf16(u"rovná se");
QString sTxtGridFilterNotEqual = QString::fromUtf16(u"nerovná se");
QString sTxtGridFilterIsBigger = QString::fromUtf16(u"je větší");
QString sTxtGridFilterIsBiggerOrEqual = QString::fromUtf16(u"je větší nebo rovno");
QString sTxtGridFilterIsSmaller = QString::fromUtf16(u"je menší");
QString sTxtGridFilterIsSmallerOrEqual = QString::fromUtf16(u"je menší nebo rovno");
QString sTxtGridFilterStarts = QString::fromUtf16(u"začíná na");
QString sTxtGridFilterContains = QString::fromUtf16(u"obsahuje");
QString sTxtGridFilterEnd = QString::fromUtf16(u"končí");
QString sTxtGridFilterNotStarts = QString::fromUtf16(u"nezačíná na");
QString sTxtGridFilterNotContains = QString::fromUtf16(u"neobsahuje");
QString sTxtGridFilterNotEnd = QString::fromUtf16(u"nekončí");
QString sTxtGridFilterCustom = QString::fromUtf16(u"vlastní");
QString sTxtGridFilterCaseSensitive = QString::fromUtf16(u"rozlišovat vel. písmen");
QString sTxtGridFilterIgnoreAccents = QString::fromUtf16(u"ignorovat diakritiku");
QString sTxtGridFilterDate = QString::fromUtf16(u"Datum");
QString sTxtGridFilterTime = QString::fromUtf16(u"Čas");
QString sTxtGridFilterDateTime = QString::fromUtf16(u"Datum a čas");
// The %s takes the place of the column's title. SetLngStrings stores a translation without
// checking its placeholders, so a table has to carry the same %s.
QString sTxtGridWrongValue = QString::fromUtf16(u"Ve sloupci \"%s\" je nepřípustná hodnota.");
QString sTxtGridSpecialFce = QString::fromUtf16(u"Speciální funkce");
QString sTxtGridHideColumn = QString::fromUtf16(u"Skrýt sloupec");
QString sTxtGridBeginEndColumn = QString::fromUtf16(u"Na začátek/konec sloupce");
QString sTxtGridCancelFilter = QString::fromUtf16(u"Zrušit filtr");
QString sTxtGridSelectColumn = QString::fromUtf16(u"Vybrat sloupec/zrušit výběr sloupce");
QString sTxtGridCancelSort = QString::fromUtf16(u"Zrušit řazení");
QString sTxtGridSortAscending = QString::fromUtf16(u"Seřadit vzestupně");
QString sTxtGridSortDescending = QString::fromUtf16(u"Seřadit sestupně");
// This pair states an existing order ("Seřazeno", sorted), whereas the pair without the 2 is a
// command ("Seřadit", sort). A translation needs different words for the two.
QString sTxtGridSortAscending2 = QString::fromUtf16(u"Seřazeno vzestupně");
QString sTxtGridSortDescending2 = QString::fromUtf16(u"Seřazeno sestupně");
QString sTxtGridSortPriority = QString::fromUtf16(u"s prioritou");
QString sTxtGridAnchorLeft = QString::fromUtf16(u"Ukotvit sloupce vlevo");
QString sTxtGridAnchorRight = QString::fromUtf16(u"Ukotvit sloupce vpravo");
QString sTxtGridAnchorLeftCancel = QString::fromUtf16(u"Zrušit ukotvení vlevo");
QString sTxtGridAnchorRightCancel = QString::fromUtf16(u"Zrušit ukotvení vpravo");
QString sTxtGridFitWidth = QString::fromUtf16(u"Přizpůsobit šířku");
QString sTxtGridAutoFitWidth = QString::fromUtf16(u"Automaticky přizpůsobovat šířku");
QString sTxtGridFitColumns = QString::fromUtf16(u"Přizpůsobit šířku sloupců");
// Same words as sTxtGridAutoFitWidth, but under its own export name, so a table can translate the
// two differently and has to fill both.
QString sTxtGridAutoFitColumns = QString::fromUtf16(u"Automaticky přizpůsobovat šířku");
QString sTxtGridLoadDefaultSettings = QString::fromUtf16(u"Načíst výchozí nastavení");
QString sTxtGridFiltersCancel = QString::fromUtf16(u"Zrušit všechny filtry");
QString sTxtGridCaseSensitive = QString::fromUtf16(u"Rozlišovat vel. písmen");
QString sTxtGridSelectAll = QString::fromUtf16(u"Vybrat vše");
QString sTxtGridSelectNone = QString::fromUtf16(u"Zrušit výběr");
QString sTxtGridCopyAsCSV = QString::fromUtf16(u"Kopírovat do schránky (jako CSV)");
QString sTxtGridCopyAsExcel = QString::fromUtf16(u"Kopírovat do schránky (pro EXCEL)");
QString sTxtGridCopyCell = QString::fromUtf16(u"Kopírovat obsah buňky do schránky");
QString sTxtGridFilterFromCell = QString::fromUtf16(u"Filtrovat podle hodnoty v buňce");
QString sTxtGridShowState = QString::fromUtf16(u"Zobrazovat stavový pruh");
QString sTxtGridShowFooter = QString::fromUtf16(u"Zobrazovat patičku");
QString sTxtGridShowGroupFooter = QString::fromUtf16(u"Zobrazovat patičku u skupin");
QString sTxtGridExpandAll = QString::fromUtf16(u"Rozbalit všechny úrovně");
QString sTxtGridColapseAll = QString::fromUtf16(u"Sbalit všechny úrovně");
QString sTxtGridExpand = QString::fromUtf16(u"Rozbalit úroveň");
QString sTxtGridColapse = QString::fromUtf16(u"Sbalit úroveň");
QString sTxtGridColumns = QString::fromUtf16(u"Sloupce");
// The hint below spells out the placeholders: %r is the row number, %b the selected count and %c
// the total. Row 3 with 2 of 10 selected would read "ř:3, v:2/10".
QString sTxtGridInfoCaption = QString::fromUtf16(u"ř:%r, v:%b/%c");
// The one default that contains line breaks, and so the one that export changes: its line becomes
// "GridInfoHint¦Řádek číslo: %r|Vybráno: %b|Celkem: %c".
QString sTxtGridInfoHint = QString::fromUtf16(u"Řádek číslo: %r\r\nVybráno: %b\r\nCelkem: %c");
QString sTxtGridSaveForClick = QString::fromUtf16(u"Data na řádku se změnila. Kliknutím se data uloží");
QString sTxtGridCustomFilterForColumn = QString::fromUtf16(u"Vlastní filtr pro sloupec '%s'");
QString sTxtGridCustomFilter = QString::fromUtf16(u"Vlastní filtr");
// The ico and br tags with their idx numbers are part of the text, so a translation has to repeat
// them. A br tag is not a CR LF pair and passes through export and import unchanged.
QString sTxtGridHintPlus = QString::fromUtf16(u"<ico src=\"idx:484\"> Zobrazit/skrýt panel s filtry<br><ico src=\"idx:483\"> Zobrazit/skrýt sloupce");
QString sTxtGridFilter = QString::fromUtf16(u"Filtrovat data dle zvolených kritérií");
QString sTxtGridRowShowNumber = QString::fromUtf16(u"Zobrazovat číslo řádku");
QString sTxtGridRowAutoHeight = QString::fromUtf16(u"Automatická výška řádku");
QString sTxtGridRowDefaultHeight = QString::fromUtf16(u"Výchozí výška");
QString sTxtGridFooterSum = QString::fromUtf16(u"Suma");
QString sTxtGridFooterMin = QString::fromUtf16(u"Minimum");
QString sTxtGridFooterMax = QString::fromUtf16(u"Maximum");
QString sTxtGridFooterAvg = QString::fromUtf16(u"Průměr");
QString sTxtGridFooterCnt = QString::fromUtf16(u"Počet");
QString sTxtGridFooterNone = QString::fromUtf16(u"Žádný");
QString sTxtGridEmptyClipB = QString::fromUtf16(u"Schránka je prázdná!");
// A phrase for the condition list rather than the operator itself: OR reads "any of the
// following", AND below reads "all of the following".
QString sTxtGridFilterOR = QString::fromUtf16(u"libovolný z následujících");
QString sTxtGridFilterAND = QString::fromUtf16(u"všechny následující");
QString sTxtGridFilterClear = QString::fromUtf16(u"Odstranit všechny podmínky");
QString sTxtGridFilterFromClipB = QString::fromUtf16(u"Vložit podmínky ze schránky");
QString sTxtGridFilterToClipB = QString::fromUtf16(u"Kopírovat podmínky do schránky");
QString sTxtGridFilterName = QString::fromUtf16(u"Název filtru:");
QString sTxtGridDlgFilterClose = QString::fromUtf16(u"Zavře vlastní filtr");
// The & marks the access key in a caption. Z here, O in "&OK", P in "&Přidat podmínku" and d in
// "O&debrat podmínku" are all different; a translation should choose distinct letters as well.
QString sTxtGridDlgClose = QString::fromUtf16(u"&Zavřít");
QString sTxtGridDlgOK = QString::fromUtf16(u"&OK");
QString sTxtGridDlgOKHint = QString::fromUtf16(u"Aplikuje vlastní filtr");
QString sTxtGridAddCondition = QString::fromUtf16(u"&Přidat podmínku");
QString sTxtGridAddConditionHint = QString::fromUtf16(u"Přidá další podmínku");
QString sTxtGridDeleteCondition = QString::fromUtf16(u"O&debrat podmínku");
QString sTxtGridDeleteConditionHint = QString::fromUtf16(u"Odebere zvolenou podmínku");
QString sTxtGridDeleteAllCondition = QString::fromUtf16(u"Zrušit vše");
QString sTxtGridDeleteAllConditionHint = QString::fromUtf16(u"Odstranit všechny podmínky");
// This text and the next are the two states of one switch, show the source and show the preview,
// so they should be translated as a pair.
QString cTxtHtmlEdSourceCodeButton = QString::fromUtf16(u"Zobrazit zdrojový kód");
QString cTxtHtmlEdSourceCodeButton2 = QString::fromUtf16(u"Zobrazit náhled");
QString cTxtHtmlEdSourceCode = QString::fromUtf16(u"Přepnout zobrazení a editaci");
QString cTxtHtmlEdLabelLengthHint = QString::fromUtf16(u"Počet zadaných znaků/celkový maximální počet znaků<br>Do výpočtu se počítá formátování a různá velikost znaku.");
// The shortcut in parentheses is plain text. Changing it here or in a table changes what the user
// reads, not which key works.
QString cTxtHtmlEdBtnBoldHint = QString::fromUtf16(u"Tučné (CTRL + B)");
QString cTxtHtmlEdBtnItalicaHint = QString::fromUtf16(u"Kurzíva (CTRL + I)");
QString cTxtHtmlEdBtnUnderlineHint = QString::fromUtf16(u"Podtržení (CTRL + U)");
QString cTxtHtmlEdBtnParagraphHint = QString::fromUtf16(u"Odstavec");
QString cTxtHtmlEdBtnAnchorHint = QString::fromUtf16(u"Vložení odkazu");
QString cTxtHtmlEdBtnSupHint = QString::fromUtf16(u"Horní index");
QString cTxtHtmlEdBtnSubHint = QString::fromUtf16(u"Dolní index");
QString cTxtHtmlEdBtnBreakLineHint = QString::fromUtf16(u"Konec řádku (CTRL + ENTER)");
QString cTxtHtmlEdBtnUlHint = QString::fromUtf16(u"Vložit seznam s odrážkami");
QString cTxtHtmlEdBtnOlHint = QString::fromUtf16(u"Vložit číslovaný seznam");
QString cTxtHtmlEdBtnBackHint = QString::fromUtf16(u"Načíst výchozí hodnotu");
// Equal to cTxtLinkBtnMenuTitle by default but exported separately, so a table that fills only one
// of them leaves the other as it was.
QString cTxtPhotoLinkPaneltMenuTitle = QString::fromUtf16(u"Otevření modulu s osobou...");
QString cTxtLinkBtnMenuTitle = QString::fromUtf16(u"Otevření modulu s osobou...");

namespace {

// One row of the translation table. The array has a fixed size, so a surplus row does not compile,
// but a missing one does: the rest is then zero-filled, and the loops that follow Text would meet
// a null pointer. Change cLngStringCount together with the rows.
struct TLngEntry
{
    // The key in exported lists. It is matched without regard to case, so two names must not
    // differ in case alone, or one line would set both texts.
    const char16_t *Name;
    QString *Text;
};

// The export order is fixed: translation tables are keyed by these names.
const TLngEntry cLngEntries[cLngStringCount] = {
    {u"PasswdEditHint", &sTxtPasswdEditHint},
    {u"CheckBoxOnlyOne", &cTxtCheckOnlyOne},
    {u"CheckBoxAllWithoutOne", &cTxtCheckAllWithoutOne},
    {u"CheckBoxCheckAll", &cTxtCheckAll},
    {u"CheckBoxCheckNone", &cTxtCheckNone},
    {u"CheckBoxCheckInvert", &cTxtCheckInvert},
    {u"CheckBoxCheckHelp", &cTxtCheckHelp},
    {u"CalendarHintLeftBtn", &sTxtCalendarHintLeftBtn},
    {u"CalendarHintRightBtn", &sTxtCalendarHintRightBtn},
    {u"CalendarHintNewBtn", &sTxtCalendarHintNewBtn},
    {u"CalendarHintExitBtn", &sTxtCalendarHintExitBtn},
    {u"CalendarHintGoBtn", &sTxtCalendarHintGoBtn},
    {u"CalendarHintYearSel", &sTxtCalendarHintYearSel},
    {u"CalendarHintMonthSel", &sTxtCalendarHintMonthSel},
    {u"CalendarHintTimeEdit", &sTxtCalendarHintTimeEdit},
    {u"CalendarTimeStr", &sTxtCalendarTimeStr},
    {u"CoolPanelSkryt", &sTxtCoolPanelSkryt},
    {u"CoolPanelZavrit", &sTxtCoolPanelZavrit},
    {u"CoolPanelOtevrit", &sTxtCoolPanelOtevrit},
    {u"CoolPanelFiltrovat", &sTxtCoolPanelFiltrovat},
    {u"CoolPanelFiltrovat2", &sTxtCoolPanelFiltrovat2},
    {u"CoolTabPopUpMenuTitleText", &sTxtCoolTabPopUpMenuTitleText},
    {u"TreeSearchHint", &sTxtTreeSearchHint},
    {u"TreeSearchPrevHint", &sTxtTreeSearchPrevHint},
    {u"TreeSearchNextHint", &sTxtTreeSearchNextHint},
    {u"TxtPopUpPanelBtn", &sTxtPopUpPanelBtn},
    {u"TxtPopUpPanelBtnHint", &sTxtPopUpPanelBtnHint},
    {u"TxtScrollPagesPredchozi", &sTxtScrollPagesPredchozi},
    {u"TxtScrollPagesDalsi", &sTxtScrollPagesDalsi},
    {u"TxtOtevritV", &sTxtOtevritV},
    {u"TxtSearchBox0Vysledku", &sTxtSearchBox0Vysledku},
    {u"TxtSearchBoxADalsi", &sTxtSearchBoxADalsi},
    {u"TxtZkopirovatDoSchranky", &sTxtZkopirovatDoSchranky},
    {u"Ano", &sTxtDlgAno},
    {u"Ok", &sTxtDlgOk},
    {u"Ne", &sTxtDlgNe},
    {u"Znovu", &sTxtDlgZnovu},
    {u"Ignorovat", &sTxtDlgIgnorovat},
    {u"Vše", &sTxtDlgVse},
    {u"Ne všem", &sTxtDlgNeVsem},
    {u"Ano všem", &sTxtDlgAnoVsem},
    {u"Zpět", &sTxtDlgZpet},
    {u"Zrušit", &sTxtDlgZrusit},
    {u"GridSearch", &sTxtGridSearch},
    {u"GridClearFilters", &sTxtGridClearFilters},
    {u"GridFiltersNoData", &sTxtGridFiltersNoData},
    {u"GridNoData", &sTxtGridNoData},
    {u"GridDisablePaint", &sTxtGridDisablePaint},
    {u"GridChangeSort", &sTxtGridChangeSort},
    {u"GridWorkWithColumn", &sTxtGridWorkWithColumn},
    {u"GridFilterIsSet", &sTxtGridFilterIsSet},
    {u"GridFilterOff", &sTxtGridFilterOff},
    {u"GridFilterEqual", &sTxtGridFilterEqual},
    {u"GridFilterNotEqual", &sTxtGridFilterNotEqual},
    {u"GridFilterIsBigger", &sTxtGridFilterIsBigger},
    {u"GridFilterIsBiggerOrEqual", &sTxtGridFilterIsBiggerOrEqual},
    {u"GridFilterIsSmaller", &sTxtGridFilterIsSmaller},
    {u"GridFilterIsSmallerOrEqual", &sTxtGridFilterIsSmallerOrEqual},
    {u"GridFilterStarts", &sTxtGridFilterStarts},
    {u"GridFilterContains", &sTxtGridFilterContains},
    {u"GridFilterEnd", &sTxtGridFilterEnd},
    {u"GridFilterNotStarts", &sTxtGridFilterNotStarts},
    {u"GridFilterNotContains", &sTxtGridFilterNotContains},
    {u"GridFilterNotEnd", &sTxtGridFilterNotEnd},
    {u"GridFilterCustom", &sTxtGridFilterCustom},
    {u"GridFilterCaseSensitive", &sTxtGridFilterCaseSensitive},
    {u"GridFilterIgnoreAccents", &sTxtGridFilterIgnoreAccents},
    {u"GridFilterDate", &sTxtGridFilterDate},
    {u"GridFilterTime", &sTxtGridFilterTime},
    {u"GridFilterDateTime", &sTxtGridFilterDateTime},
    {u"GridWrongValue", &sTxtGridWrongValue},
    {u"GridSpecialFce", &sTxtGridSpecialFce},
    {u"GridHideColumn", &sTxtGridHideColumn},
    {u"GridBeginEndColumn", &sTxtGridBeginEndColumn},
    {u"GridCancelFilter", &sTxtGridCancelFilter},
    {u"GridSelectColumn", &sTxtGridSelectColumn},
    {u"GridCancelSort", &sTxtGridCancelSort},
    {u"GridSortAscending", &sTxtGridSortAscending},
    {u"GridSortDescending", &sTxtGridSortDescending},
    {u"GridSortAscending2", &sTxtGridSortAscending2},
    {u"GridSortDescending2", &sTxtGridSortDescending2},
    {u"GridSortPriority", &sTxtGridSortPriority},
    {u"GridAnchorLeft", &sTxtGridAnchorLeft},
    {u"GridAnchorRight", &sTxtGridAnchorRight},
    {u"GridAnchorLeftCancel", &sTxtGridAnchorLeftCancel},
    {u"GridAnchorRightCancel", &sTxtGridAnchorRightCancel},
    {u"GridFitWidth", &sTxtGridFitWidth},
    {u"GridAutoFitWidth", &sTxtGridAutoFitWidth},
    {u"GridFitColumns", &sTxtGridFitColumns},
    {u"GridAutoFitColumns", &sTxtGridAutoFitColumns},
    {u"GridLoadDefaultSettings", &sTxtGridLoadDefaultSettings},
    {u"GridFiltersCancel", &sTxtGridFiltersCancel},
    {u"GridCaseSensitive", &sTxtGridCaseSensitive},
    {u"GridSelectAll", &sTxtGridSelectAll},
    {u"GridSelectNone", &sTxtGridSelectNone},
    {u"GridCopyAsCSV", &sTxtGridCopyAsCSV},
    {u"GridCopyAsExcel", &sTxtGridCopyAsExcel},
    {u"GridCopyCell", &sTxtGridCopyCell},
    {u"GridFilterFromCell", &sTxtGridFilterFromCell},
    {u"GridShowState", &sTxtGridShowState},
    {u"GridShowFooter", &sTxtGridShowFooter},
    {u"GridShowGroupFooter", &sTxtGridShowGroupFooter},
    {u"GridExpandAll", &sTxtGridExpandAll},
    {u"GridColapseAll", &sTxtGridColapseAll},
    {u"GridExpand", &sTxtGridExpand},
    {u"GridColapse", &sTxtGridColapse},
    {u"GridColumns", &sTxtGridColumns},
    {u"GridInfoCaption", &sTxtGridInfoCaption},
    {u"GridInfoHint", &sTxtGridInfoHint},
    {u"GridSaveForClick", &sTxtGridSaveForClick},
    {u"GridCustomFilterForColumn", &sTxtGridCustomFilterForColumn},
    {u"GridCustomFilter", &sTxtGridCustomFilter},
    {u"GridHintPlus", &sTxtGridHintPlus},
    {u"GridFilter", &sTxtGridFilter},
    {u"GridRowShowNumber", &sTxtGridRowShowNumber},
    {u"GridRowAutoHeight", &sTxtGridRowAutoHeight},
    {u"GridRowDefaultHeight", &sTxtGridRowDefaultHeight},
    {u"GridFooterSum", &sTxtGridFooterSum},
    {u"GridFooterMin", &sTxtGridFooterMin},
    {u"GridFooterMax", &sTxtGridFooterMax},
    {u"GridFooterAvg", &sTxtGridFooterAvg},
    {u"GridFooterCnt", &sTxtGridFooterCnt},
    {u"GridFooterNone", &sTxtGridFooterNone},
    {u"GridEmptyClipB", &sTxtGridEmptyClipB},
    {u"GridFilterOR", &sTxtGridFilterOR},
    {u"GridFilterAND", &sTxtGridFilterAND},
    {u"GridFilterClear", &sTxtGridFilterClear},
    {u"GridFilterFromClipB", &sTxtGridFilterFromClipB},
    {u"GridFilterToClipB", &sTxtGridFilterToClipB},
    {u"GridFilterName", &sTxtGridFilterName},
    {u"GridDlgFilterClose", &sTxtGridDlgFilterClose},
    {u"GridDlgClose", &sTxtGridDlgClose},
    {u"GridDlgOK", &sTxtGridDlgOK},
    {u"GridDlgOKHint", &sTxtGridDlgOKHint},
    {u"GridAddCondition", &sTxtGridAddCondition},
    {u"GridAddConditionHint", &sTxtGridAddConditionHint},
    {u"GridDeleteCondition", &sTxtGridDeleteCondition},
    {u"GridDeleteConditionHint", &sTxtGridDeleteConditionHint},
    {u"GridDeleteAllCondition", &sTxtGridDeleteAllCondition},
    {u"GridDeleteAllConditionHint", &sTxtGridDeleteAllConditionHint},
    {u"HtmlEdSourceCodeButton", &cTxtHtmlEdSourceCodeButton},
    {u"HtmlEdSourceCodeButton2", &cTxtHtmlEdSourceCodeButton2},
    {u"HtmlEdSourceCode", &cTxtHtmlEdSourceCode},
    {u"HtmlEdLabelLengthHint", &cTxtHtmlEdLabelLengthHint},
    {u"HtmlEdBtnBoldHint", &cTxtHtmlEdBtnBoldHint},
    {u"HtmlEdBtnItalicaHint", &cTxtHtmlEdBtnItalicaHint},
    {u"HtmlEdBtnUnderlineHint", &cTxtHtmlEdBtnUnderlineHint},
    {u"HtmlEdBtnParagraphHint", &cTxtHtmlEdBtnParagraphHint},
    {u"HtmlEdBtnAnchorHint", &cTxtHtmlEdBtnAnchorHint},
    {u"HtmlEdBtnSupHint", &cTxtHtmlEdBtnSupHint},
    {u"HtmlEdBtnSubHint", &cTxtHtmlEdBtnSubHint},
    {u"HtmlEdBtnBreakLineHint", &cTxtHtmlEdBtnBreakLineHint},
    {u"HtmlEdBtnUlHint", &cTxtHtmlEdBtnUlHint},
    {u"HtmlEdBtnOlHint", &cTxtHtmlEdBtnOlHint},
    {u"HtmlEdBtnBackHint", &cTxtHtmlEdBtnBackHint},
    {u"PhotoLinkPaneltMenuTitle", &cTxtPhotoLinkPaneltMenuTitle},
    {u"LinkBtnMenuTitle", &cTxtLinkBtnMenuTitle},
};

// The broken bar U+00A6, not the ASCII bar that marks line breaks. The first one in a line ends
// the name, so a name must not contain it, while a text may.
const QChar cNameValueSeparator = QChar(0x00A6);
// Only the full CR LF pair is converted; a lone CR or LF in a text gets no mark.
const QString cLineBreak = QStringLiteral("\r\n");
// On import each bar becomes a line break, so a text cannot carry a literal bar through a list.
// None of the defaults contains one.
const QString cLineBreakMark = QStringLiteral("|");

// Creates the default list when the package is loaded and, when it is unloaded, frees it and
// empties the texts. Defined after the texts, so it is built after them and destroyed before.
struct TLngUnit
{
    // The snapshot has to be taken before the first SetLngStrings, since IniTxt later treats
    // whatever it holds as the defaults.
    TLngUnit()
    {
        DefaultStrings = new TStringList();
        GetLngStrings(DefaultStrings);
    }
    ~TLngUnit()
    {
        // Resetting the pointer matters as well as the delete: an IniTxt call after this passes
        // nullptr, which SetLngStrings ignores, instead of a freed list.
        delete DefaultStrings;
        DefaultStrings = nullptr;
        // Only the contents go here. The string objects themselves are still alive and are
        // destroyed after gLngUnit.
        for (const TLngEntry &e : cLngEntries)
            e.Text->clear();
    }
};

} // namespace

// Owned by gLngUnit; callers may read it but must not free it, and changing its lines changes what
// IniTxt restores. The nullptr is a constant initializer and is in place before any constructor
// runs, so it does not undo the list assigned by TLngUnit.
TStringList *DefaultStrings = nullptr;

// Replaces the content of Text with one "name¦text" line per row, in table order. It exports the
// texts as they are now, so after a translation the list holds the translated ones. A null list is
// ignored.
void GetLngStrings(TStrings *Text)
{
    if (!Text)
        return;
    // The lines below are joined by hand; giving the list the same separator lets its own name
    // lookup split them at the right place.
    Text->SetNameValueSeparator(cNameValueSeparator);
    Text->BeginUpdate();
    Text->Clear();
    for (const TLngEntry &e : cLngEntries) {
        // A copy, because replace works in place and would otherwise put bars into the live text.
        QString value = *e.Text;
        value.replace(cLineBreak, cLineBreakMark);
        // With the defaults the first line is "PasswdEditHint¦Zobrazit/skrýt heslo".
        Text->Add(QString::fromUtf16(e.Name) + cNameValueSeparator + value);
    }
    Text->EndUpdate();
}

// Loads texts from "name¦text" lines in two passes: the lines go into a hash first, then each
// table row looks up its own name. The order of the lines is therefore free, lines with unknown
// names have no effect, and rows without a line keep their current text. The new value goes into
// the global itself, so code that copied a text earlier still has the old one.
void SetLngStrings(TStrings *Text)
{
    if (!Text)
        return;
    // A lasting change to the caller's list, although its lines are left alone. The parsing below
    // searches for the separator itself and does not depend on this setting.
    Text->SetNameValueSeparator(cNameValueSeparator);
    // The first line of each name counts, as a name lookup in the list would find it.
    QHash<QString, QString> values;
    for (int i = 0; i < Text->Count(); ++i) {
        const QString line = Text->Strings(i);
        // For "GridFooterSum¦Součet" sep is 13: the key is "gridfootersum" and the value starts at
        // 14.
        const qsizetype sep = line.indexOf(cNameValueSeparator);
        // A line without a separator, such as a blank one or a heading, is skipped.
        if (sep < 0)
            continue;
        // Lower case here and in the lookup below makes "VŠE" match the name "Vše". Nothing is
        // trimmed: "Ano ¦Yes" gives the key "ano " with its space and matches no row.
        const QString key = line.left(sep).toLower();
        // insert would replace an earlier value, so the test is what keeps the first line. An
        // empty first line counts too: with "Ok¦" followed by "Ok¦Yes" the text stays as it was.
        if (!values.contains(key))
            values.insert(key, line.mid(sep + 1));
    }
    for (const TLngEntry &e : cLngEntries) {
        const auto it = values.constFind(QString::fromUtf16(e.Name).toLower());
        // An empty value means not translated, so a table cannot blank a text. The end test has to
        // come first, as an end iterator has no value to read.
        if (it == values.cend() || it.value().isEmpty())
            continue;
        QString value = it.value();
        // Undoes the replacement made by GetLngStrings, so "a|b" becomes two lines again.
        value.replace(cLineBreakMark, cLineBreak);
        *e.Text = value;
    }
}

// Puts the defaults back. None of them is empty, so each row finds a value in the untouched
// snapshot and no translated text remains. Once the unit is torn down the list is null and the
// call does nothing.
void IniTxt()
{
    SetLngStrings(DefaultStrings);
}

namespace {
// Must stay below the texts, cLngEntries and the line break constants. Objects in one source file
// are constructed in the order of definition, and this constructor already runs GetLngStrings,
// which uses them all; placed higher, it would work on strings that are not built yet. Destruction
// runs in reverse, which lets the destructor still clear the texts.
const TLngUnit gLngUnit;
} // namespace
