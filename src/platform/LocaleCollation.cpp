#include "platform/LocaleCollation.h"

#include <QLocale>

namespace {

QCollator &UserCollator()
{
    thread_local QCollator Collator = [] {
        const QLocale User;
        QCollator C{User.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : User};
        C.setCaseSensitivity(Qt::CaseSensitive);
        return C;
    }();
    return Collator;
}

} // namespace

int UserLocaleCompareStr(const QString &A, const QString &B)
{
    return UserCollator().compare(A, B);
}

QCollatorSortKey UserLocaleSortKey(const QString &S)
{
    return UserCollator().sortKey(S);
}
