#pragma once
// The user's locale comparison of texts with letter case significant (the system's string
// comparison without flags), and its sort keys: comparing two keys orders as comparing the texts,
// but each text is collated once instead of once per comparison. Without a locale of the user's
// (the C locale) the common linguistic order serves. One collator per thread.
#include <QCollator>
#include <QString>

// < 0, 0, > 0.
int UserLocaleCompareStr(const QString &A, const QString &B);
QCollatorSortKey UserLocaleSortKey(const QString &S);
