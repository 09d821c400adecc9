#pragma once
// Formatting of texts that come from outside the program (server messages, settings,
// translations), where the format itself cannot be trusted. Nothing is handed to printf.
//
// Accepted forms:
//   %s   the next argument, as it is;
//   %d   the next argument when it is an integer (optional blanks, an optional sign and
//        decimal digits); otherwise "%d" stays in the text and the argument is used up,
//        so that the directives after it keep their arguments;
//   %%   one "%".
// The type letters may also be upper case ("%S", "%D"). A directive for which no argument
// is left stays in the text as it stands; every other "%" (widths, precisions, indexes,
// other types, a "%" at the end) is copied unchanged. Arguments beyond the directives are
// ignored.
#include <QString>
#include <QStringList>

QString SafeFormat(const QString &Fmt, const QStringList &Args);
// SafeFormat when the format fits its arguments: every "%s" and "%d" has one, and every "%d" an
// integer. Otherwise an empty text, for the callers that must not show a half-filled format.
QString SafeFormatExact(const QString &Fmt, const QStringList &Args);
