#pragma once
// Texts of the message layer shown to the user.
#include <QString>

// The text shown for an exception text that the server sent: a lost packet query becomes the
// advice to refresh (after Prefix and ": "); any other text is shown as "-S- " and the text.
QString ServerExceptionMessage(const QString &ServerText, const QString &Prefix);
