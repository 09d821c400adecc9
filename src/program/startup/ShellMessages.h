#pragma once
// The shell's fixed messages: one box each, with the wording the user sees when the program
// cannot start a module, has lost its server, must update itself, runs from a read-only folder,
// fails to log in or meets damaged settings. The older texts are stored in Czech and English and
// shown as stored; the newer ones are Czech and pass through the shell's dictionary (the Czech
// text with its markup is the key). Help, request and install links and the support address come
// from the deployment. Unless a routine says otherwise the box shows OK (default OK, escape
// Cancel) and the routine gives the box's modal result.
#include <QString>

#include <vector>

// ---------------------------------------------------------------------------------------------
// The shell's error list

enum TZpErrorType { aecNone, aecTamsoNF, aecTamsoEDB, aecHttpNF };

struct TZpErrorCode
{
    TZpErrorType Code = aecNone;
    QString S;
};

// The errors recorded during this run, oldest first, and the last of them.
extern std::vector<TZpErrorCode> ZpErrorCode;
extern TZpErrorCode LastZpErrorCode;
// Appends an error to ZpErrorCode and copies it into LastZpErrorCode.
void ZephroError(TZpErrorType Code, const QString &S);
// Disposes the recorded errors, the last first.
void ZpFinal();

// The request sentence with its comma, ending in the link to the help desk's request form.
QString ShellRequestSentenceWithComma();

// ---------------------------------------------------------------------------------------------
// Program, update and start-up

// Yes (6), No (7) or "Ano, příště se neptat" (14); default Yes, escape No.
int Msg_UkonceniZephra();
// With the program version that the server offers.
int Msg_NovaVerzeZephra();
// True when the user answers Yes.
bool Msg_AktualizovatZephro();
int Msg_AktualizacniModulNenalezen();
int Msg_RO();
int Msg_RO2();
// The working folder (here the user's own, not the program's) cannot be written: the folder and
// why, in Czech and English; the program then ends.
int Msg_PracovniSlozkaJenProCteni(const QString &Folder, const QString &Why);
// The deployment file cannot be read (Why names the file, the line and what is wrong), in Czech
// and English; the program then ends.
int Msg_NasazeniNelzePrecist(const QString &Why);
// "Soubor s parametry nebyl nalezen!"
int Msg_NenalezenSouborSParametry();
int Msg_ChybaInicializaceUzNastaveni();
int Msg_ChybaInicializaceMenu();
int Msg_ChybaInicializaceCasu();

// ---------------------------------------------------------------------------------------------
// Server connection and login

// After the box, however it was closed: records aecTamsoNF with an empty text and adds "Nebyl
// nalezen Aplikační server!" to the main window's error log. Tried: the addresses tried, each
// with its cause, one per line (shown under the first line of the box and logged).
int Msg_NenalezenAppServer(const QStringList &Tried = {});
int Msg_DosloKOdpojeniOdTamsa();
// True when the user answers Yes.
bool Msg_OdpojeneZephroZnovupripojit();
int Msg_ViceNeplatnychPrihlaseni();
int Msg_ChybaPrihlaseniCapsLock();
// Whose identity the user works with: the name of the logged-in user (GetUserName).
int Msg_Victim();

// ---------------------------------------------------------------------------------------------
// Modules

// The second sentence only when the program runs from a read-only folder.
int Msg_ModulNenalzen();
int Msg_ModulNelzeZkopirovat();
int Msg_ModulNeslucitelneVerze(const QString &FileName, const QString &ModuleVersion, const QString &ProgramVersion);
int Msg_ModulRuzneVerzeModulu(const QString &FileName, const QString &ModuleVersion, const QString &ServerVersion);
int Msg_VerziNelzeSpustit();
int Msg_NovaVerzeModuluAle(const QString &NewVersion);
int Msg_ModulNeniPovolen();
int Msg_ModulNelzeSpustit();
int Msg_ModulNelzeSpustit2();
int Msg_ModulNelzeUkrast();
int Msg_ModulNemaStdRozhrani();
void Msg_ModulJePoskozen();
// The server's reason follows the translated sentence as the server wrote it.
void Msg_ModulJeDocasneOmezen(const QString &Reason);
void Msg_ModulZLinkuNelzeSpustit();
// The link's parameters come from outside (a web page): they are shown as plain text.
void Msg_LinkNenalezen(const QString &LinkParams);
int Msg_NelzeVytvoritMenu();

// ---------------------------------------------------------------------------------------------
// Settings, printing and export

void Msg_UzivatelskeNastaveniJePoskozene();
void Msg_ChybaNacitaniUzivatelskehoMenu();
int Msg_TiskovySouborNenalezen(const QString &ReportFileName);
void Msg_ExportSouborChyba();
