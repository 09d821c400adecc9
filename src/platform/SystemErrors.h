#pragma once
// The system's reasons for failed file operations in the program's own language. Qt and the C
// library give them in English (or in the session's locale): a Czech dialog must not end in
// "File name too long".
#include <QString>

class QFileDevice;

// The reason for the error number, in Czech; a number without a text of its own gives the
// system's text with the number.
QString SystemErrorText(int Errno);

// Why the file FileName cannot be written, as far as its path tells: a name or path too long,
// a folder that is missing or is a file, a folder or a file the user may not write, the name
// being a folder. Empty when the path shows nothing wrong.
QString FileNameProblem(const QString &FileName);

// Why File failed to be created or written: what its path tells first, else the error number
// that the failing call left (Errno, 0 when unknown), else the device's own text.
QString FileErrorText(const QFileDevice &File, int Errno);
