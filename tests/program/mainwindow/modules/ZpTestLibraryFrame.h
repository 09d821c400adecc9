#pragma once
// What the main window's test libraries share whatever way they are built: their frame and their
// dialog. It is compiled once and linked into each library, hidden, so every library still holds
// its own copy of the code and of the texts it hands the host, and unloading one takes them along.
class QString;
class TWinControl;
class TZpForm;
class TZpFrame;

// The version that the build wrote into the library holding Anchor (a function of it).
QString ZpTestLibraryVersion(const void *Anchor);
// A dialog captioned Caption.
TZpForm *ZpTestLibraryDialog(const QString &Caption);
// A frame named Lib on Parent: it writes the frame messages it gets into the host's debug log as
// "<Lib> msg <id>:<text>"; with LiteralTexts the message "literal" instead hands the host a debug
// and a Tamso log line and a hint, all three literals of the library.
TZpFrame *ZpTestLibraryFrame(TWinControl *Parent, const QString &Lib, bool LiteralTexts);
// Throws an exception of a class of the library's own.
[[noreturn]] void ZpTestLibraryRefuse();
