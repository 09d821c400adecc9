#pragma once
// The user's locale comparison of texts with letter case significant (the system's string
// comparison without flags), and its sort keys: comparing two keys orders as comparing the texts,
// but each text is collated once instead of once per comparison. Without a locale of the user's
// (the C locale) the common linguistic order serves. One collator per thread.
#include <QCollator>
#include <QString>
#include <QStringView>

#include <string>

// < 0, 0, > 0.
int UserLocaleCompareStr(const QString &A, const QString &B);
QCollatorSortKey UserLocaleSortKey(const QString &S);

// The same sort key as raw bytes, appended to Keys for callers that keep many keys in one block:
// the bytes end with a zero and hold no other zero, so two keys order as std::memcmp over the
// shorter one's length (and as UserLocaleSortKey's keys of the same texts).
void AppendUserLocaleSortKey(QStringView S, std::string &Keys);
