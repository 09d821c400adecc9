#include "platform/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace {

struct TQtDialogLanguage
{
    QString Code;
    // Owned by the application object, so that it goes with it.
    QPointer<QTranslator> Installed;
};

TQtDialogLanguage &DialogLanguage()
{
    static TQtDialogLanguage L;
    return L;
}

void InstallQtDialogLanguage()
{
    QCoreApplication *App = QCoreApplication::instance();
    if (!App)
        return;
    TQtDialogLanguage &L = DialogLanguage();
    if (L.Installed) {
        QCoreApplication::removeTranslator(L.Installed);
        delete L.Installed.data();
    }
    if (L.Code.isEmpty() || L.Code == u"en")
        return;
    auto *T = new QTranslator(App);
    if (T->load(QLocale(L.Code), QStringLiteral("qtbase"), QStringLiteral("_"),
                QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(T))
        L.Installed = T;
    else
        delete T;
}

} // namespace

// A language set before the application object exists is installed when it is made.
Q_COREAPP_STARTUP_FUNCTION(InstallQtDialogLanguage)

void SetQtDialogLanguage(const QString &Code)
{
    DialogLanguage().Code = Code;
    // Qt's dialogs and views write numbers, dates and kinds of files in the default locale's way.
    QLocale::setDefault(Code.isEmpty() ? QLocale::system() : QLocale(Code));
    InstallQtDialogLanguage();
}
