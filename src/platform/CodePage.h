#pragma once
// The system's ANSI code page: a process-wide setting (Windows-1250 by default) through which
// every 8-bit string of the system is converted to and from UTF-16. A character that the
// code page cannot hold becomes "?".
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The number of the ANSI code page in force (1250 unless changed).
int GetACP();
// Switches the ANSI code page of the process; 65001 selects UTF-8. Raises EConvertError for a
// code page that is unknown or not a single-byte one.
void SetAnsiCodePage(int codePage);

QByteArray ToAnsi(QStringView text);
// Appends the text in the code page to out and answers how many characters became "?" (a
// character outside the basic plane counts once).
qsizetype AppendAnsi(QByteArray &out, QStringView text);
QString FromAnsi(QByteArrayView bytes);
// Appends FromAnsi(bytes) to out, converting in place.
void AppendFromAnsi(QString &out, QByteArrayView bytes);
// True when every character of the text survives the round trip through the code page.
bool IsAnsiRepresentable(QStringView text);
