// The file dialogs and the shell's open: filters as Qt reads them, the dialog answered by the
// responder and, without one, Qt's own dialog driven as a user would; what ShellOpen hands the
// desktop for paths and links.
#include "GuiTestSupport.h"

#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/QtTranslation.h"
#include "platform/ShellOpen.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

class FileDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override { GuiTest::PinFonts(); }
    void TearDown() override { SetDialogResponder(nullptr); }
};

TEST_F(FileDialogsTest, FiltersBecomeQtNameFilters)
{
    EXPECT_EQ(FileDialogNameFilters(QStringLiteral(
                  "CSV soubory (*.csv)|*.csv|Textové soubory (*.txt)|*.txt|Všechny soubory (*.*)|*.*")),
              (QStringList{QStringLiteral("CSV soubory (*.csv)"), QStringLiteral("Textové soubory (*.txt)"),
                           QStringLiteral("Všechny soubory (*)")}));
    EXPECT_EQ(FileDialogNameFilters(QStringLiteral("Obrázky|*.png;*.jpg|Bez vzoru")),
              QStringList{QStringLiteral("Obrázky (*.png *.jpg)")});
    EXPECT_TRUE(FileDialogNameFilters(QString()).isEmpty());
}

TEST_F(FileDialogsTest, TheResponderAnswersInPlaceOfTheUser)
{
    const struct
    {
        const char *Name;
        bool Save;
        QString DefaultExt;
        int Result;
        QString Answer;
        bool Confirmed;
        QString After;
    } Cases[] = {
        {"save, extension added", true, QStringLiteral("*.csv"), mrOk, QStringLiteral("/tmp/vystup"), true,
            QStringLiteral("/tmp/vystup.csv")},
        {"save, own extension kept", true, QStringLiteral("csv"), mrOk, QStringLiteral("/tmp/vystup.txt"), true,
            QStringLiteral("/tmp/vystup.txt")},
        {"open", false, QStringLiteral("rtf"), mrOk, QStringLiteral("/tmp/sablona.rtf"), true,
            QStringLiteral("/tmp/sablona.rtf")},
        {"cancelled", true, QStringLiteral("csv"), mrCancel, QStringLiteral("/tmp/x"), false, QStringLiteral("start")},
        {"nothing chosen", false, QString(), mrOk, QString(), false, QStringLiteral("start")},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        QString Kind, Text, Shown;
        SetDialogResponder([&](const QString &K, const QString &T, QString &Value) {
            Kind = K;
            Text = T;
            Shown = Value;
            Value = C.Answer;
            return C.Result;
        });
        std::unique_ptr<TOpenDialog> Dlg(C.Save ? new TSaveDialog : new TOpenDialog);
        Dlg->DefaultExt = C.DefaultExt;
        Dlg->Filter = QStringLiteral("A|*.a");
        Dlg->FileName = QStringLiteral("start");
        EXPECT_EQ(Dlg->Execute(), C.Confirmed);
        EXPECT_EQ(Kind, C.Save ? QStringLiteral("save") : QStringLiteral("open"));
        EXPECT_EQ(Text, QStringLiteral("A|*.a"));
        EXPECT_EQ(Shown, QStringLiteral("start"));
        EXPECT_EQ(Dlg->FileName, C.After);
    }
}

// Qt's dialog itself: opened in the folder of FileName with the filters, the typed name gets the
// default extension; a rejected dialog leaves FileName alone.
TEST_F(FileDialogsTest, QtsDialogTakesTheTypedNameWithTheDefaultExtension)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    TSaveDialog Dlg;
    Dlg.DefaultExt = QStringLiteral("*.csv");
    Dlg.Filter = QStringLiteral("CSV soubory (*.csv)|*.csv|Všechny soubory (*.*)|*.*");
    Dlg.Options = TOpenOptions{ofOverwritePrompt, ofHideReadOnly, ofPathMustExist, ofEnableSizing};
    Dlg.FileName = Dir.filePath(QStringLiteral("stary.csv"));
    QString SeenDirectory;
    QStringList SeenFilters;
    QTimer::singleShot(0, [&] {
        auto *D = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(D);
        SeenDirectory = D->directory().absolutePath();
        SeenFilters = D->nameFilters();
        D->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("novy"));
        QMetaObject::invokeMethod(D, "accept", Qt::DirectConnection);
    });
    ASSERT_TRUE(Dlg.Execute());
    EXPECT_EQ(SeenDirectory, QDir(Dir.path()).absolutePath());
    EXPECT_EQ(SeenFilters, (QStringList{QStringLiteral("CSV soubory (*.csv)"), QStringLiteral("Všechny soubory (*)")}));
    EXPECT_EQ(Dlg.FileName, Dir.filePath(QStringLiteral("novy.csv")));

    const QString Before = Dlg.FileName;
    QTimer::singleShot(0, [] {
        if (QWidget *D = QApplication::activeModalWidget())
            qobject_cast<QDialog *>(D)->reject();
    });
    EXPECT_FALSE(Dlg.Execute());
    EXPECT_EQ(Dlg.FileName, Before);
}

// A name that exists already is asked about before it is taken, over the form that opened the
// dialog: the question paints (its updates are on) and names the file; "No" goes back to the
// dialog, "Yes" takes the name.
TEST_F(FileDialogsTest, AnExistingNameIsAskedAboutInAQuestionThatPaints)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Existing = Dir.filePath(QStringLiteral("seznam osob.csv"));
    {
        QFile F(Existing);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    }
    auto Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(0, 0, 300, 200);
    TSaveDialog Dlg;
    Dlg.DefaultExt = QStringLiteral("*.csv");
    Dlg.Options = TOpenOptions{ofOverwritePrompt, ofHideReadOnly, ofPathMustExist, ofEnableSizing};
    Dlg.FileName = Existing;
    QStringList Seen;
    int Dialogs = 0, Answers = 0;
    QTimer Poll;
    QObject::connect(&Poll, &QTimer::timeout, [&] {
        QWidget *W = QApplication::activeModalWidget();
        if (auto *D = qobject_cast<QFileDialog *>(W)) {
            if (Dialogs++ > 4)
                return D->reject();
            // Typed with its path, from another folder; the second time the dialog is back in
            // the file's folder with its name.
            if (Dialogs == 2) {
                Seen << QStringLiteral("back in %1 with %2")
                            .arg(QDir(D->directory()).absolutePath(),
                                 D->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text());
            }
            D->setDirectory(QDir::tempPath());
            D->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(Existing);
            QMetaObject::invokeMethod(D, "accept", Qt::QueuedConnection);
        } else if (auto *Box = qobject_cast<QMessageBox *>(W)) {
            Seen << QStringLiteral("%1|%2|%3").arg(Box->text()).arg(Box->updatesEnabled()).arg(Box->isVisible());
            Box->button(Answers++ == 0 ? QMessageBox::No : QMessageBox::Yes)->click();
        }
    });
    Poll.start(20);
    // Asked from a modal form, as the export dialog asks it.
    bool Chosen = false;
    QTimer::singleShot(0, [&] {
        Chosen = Dlg.Execute();
        Form->SetModalResult(mrOk);
    });
    Form->ShowModal();
    Poll.stop();
    ASSERT_TRUE(Chosen);
    EXPECT_EQ(Dlg.FileName, Existing);
    EXPECT_EQ(Dialogs, 2) << "asked again after No";
    ASSERT_EQ(Seen.size(), 3) << Seen.join(u'\n').toStdString();
    EXPECT_EQ(Seen[1], QStringLiteral("back in %1 with seznam osob.csv").arg(QDir(Dir.path()).absolutePath()));
    Seen.removeAt(1);
    for (const QString &S : Seen) {
        EXPECT_TRUE(S.contains(QStringLiteral("seznam osob.csv"))) << S.toStdString();
        EXPECT_TRUE(S.endsWith(QStringLiteral("|1|1"))) << S.toStdString();
    }
}

// Qt's own dialogs speak the program's language: Czech from Qt's translations, English as Qt
// writes it, and back again.
TEST_F(FileDialogsTest, QtsDialogsSpeakTheProgramsLanguage)
{
    const struct
    {
        const char *Code;
        const char *LookIn, *Cancel;
    } Cases[] = {
        {"cs", "Hledat v:", "Zrušit"},
        {"en", "Look in:", "Cancel"},
        {"cs", "Hledat v:", "Zrušit"},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Code);
        SetQtDialogLanguage(QString::fromLatin1(C.Code));
        QFileDialog Files;
        Files.setOption(QFileDialog::DontUseNativeDialog);
        auto *LookIn = Files.findChild<QLabel *>(QStringLiteral("lookInLabel"));
        ASSERT_NE(LookIn, nullptr);
        EXPECT_EQ(LookIn->text(), QString::fromUtf8(C.LookIn));
        QMessageBox Box(QMessageBox::Question, QString(), QString(), QMessageBox::Cancel);
        EXPECT_EQ(Box.button(QMessageBox::Cancel)->text(), QString::fromUtf8(C.Cancel));
    }
    SetQtDialogLanguage(QString());
}

// The file list of Qt's dialog, driven as a user sees it in its detail view: the folder's kind,
// the file's size and the dates in the program's language and its formats, whatever the session's
// locale.
TEST_F(FileDialogsTest, QtsFileListSpeaksTheProgramsLanguage)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("podslozka")));
    QFile File(Dir.filePath(QStringLiteral("data.txt")));
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(QByteArray(1536, 'x'));
    // Written out first: the close would stamp the file again.
    ASSERT_TRUE(File.flush());
    const QDateTime Stamp(QDate(2026, 3, 7), QTime(14, 5));
    ASSERT_TRUE(File.setFileTime(Stamp, QFileDevice::FileModificationTime));
    File.close();
    const struct
    {
        const char *Code, *Kind, *Size, *Date;
    } Cases[] = {
        {"cs", "Složka", "1,50 KiB", "07.03.26 14:05"},
        {"en", "Folder", "1.50 KiB", "3/7/26 2:05 PM"},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Code);
        SetQtDialogLanguage(QString::fromLatin1(C.Code));
        TOpenDialog Dlg;
        Dlg.InitialDir = Dir.path();
        QStringList Folder, Data;
        QTimer::singleShot(0, [&] {
            auto *D = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!D)
                return;
            auto *View = D->findChild<QTreeView *>(QStringLiteral("treeView"));
            // The list is read by a worker of Qt's: its rows come in as events. A stuck list
            // ends the wait after a long while, and the expectations below tell.
            bool GivenUp = false;
            QTimer Guard;
            Guard.setSingleShot(true);
            QObject::connect(&Guard, &QTimer::timeout, [&GivenUp] { GivenUp = true; });
            Guard.start(60000);
            while (View && !GivenUp) {
                QAbstractItemModel *M = View->model();
                const QModelIndex Root = View->rootIndex();
                Folder.clear();
                Data.clear();
                for (int r = 0; r < M->rowCount(Root); ++r) {
                    QStringList Row;
                    for (int c = 0; c < 4; ++c)
                        Row << M->index(r, c, Root).data().toString();
                    (Row[0] == u"podslozka" ? Folder : Data) = Row;
                }
                if (!Folder.isEmpty() && !Data.isEmpty() && !Data[3].isEmpty())
                    break;
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            }
            D->reject();
        });
        EXPECT_FALSE(Dlg.Execute());
        ASSERT_EQ(Folder.size(), 4);
        ASSERT_EQ(Data.size(), 4);
        EXPECT_EQ(Folder[2].toStdString(), C.Kind);
        EXPECT_EQ(Data[1].toStdString(), C.Size);
        EXPECT_EQ(Data[3].toStdString(), C.Date);
    }
    SetQtDialogLanguage(QString());
}

// The file dialog is sized for the screen's DPI: at 144 DPI half as large again as at 96 (as far
// as the screen allows), not Qt's own size for every DPI; a size the user gave it stays at its own
// DPI for the session. The name column shows a usual file name whole.
TEST_F(FileDialogsTest, QtsFileDialogIsSizedForTheDPI)
{
    struct TSeen
    {
        QSize Size, Screen;
        int NameWidth = -1;
    };
    // Opens the save dialog at DPI, notes what it shows, resizes it to Resize (when valid) and
    // cancels.
    const auto Open = [](int DPI, QSize Resize) {
        Screen->OverridePixelsPerInch(DPI);
        TSeen Seen;
        TSaveDialog Dlg;
        Dlg.InitialDir = QDir::tempPath();
        QTimer::singleShot(0, [&] {
            auto *D = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!D)
                return;
            Seen.Size = D->size();
            Seen.Screen = D->screen()->availableGeometry().size();
            if (auto *View = D->findChild<QTreeView *>(QStringLiteral("treeView")))
                Seen.NameWidth = View->header()->sectionSize(0);
            if (Resize.isValid())
                D->resize(Resize);
            D->reject();
        });
        EXPECT_FALSE(Dlg.Execute());
        return Seen;
    };
    ForgetFileDialogLayouts();
    const TSeen At96 = Open(96, QSize());
    const TSeen At144 = Open(144, QSize());
    Open(96, QSize(700, 420));
    const TSeen Resized96 = Open(96, QSize());
    const TSeen Again144 = Open(144, QSize());
    Screen->OverridePixelsPerInch(0);
    ForgetFileDialogLayouts();
    EXPECT_EQ(At144.Size,
              QSize(At96.Size.width() * 3 / 2, At96.Size.height() * 3 / 2).boundedTo(At144.Screen));
    EXPECT_GT(At144.Size.width(), At96.Size.width());
    EXPECT_EQ(Resized96.Size, QSize(700, 420)) << "the user's size at its DPI";
    EXPECT_EQ(Again144.Size, At144.Size);
    QFont F(QStringLiteral("DejaVu Sans"), 9);
    EXPECT_GT(At96.NameWidth, QFontMetrics(F).horizontalAdvance(QStringLiteral("Potvrzení o studiu 2025-2026.csv")));
}

TEST_F(FileDialogsTest, ShellOpenHandsTheDesktopFileUrlsAndLinks)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    QList<QUrl> Opened;
    const TShellOpenHook Old = SetShellOpenHook([&](const QUrl &U) {
        Opened.append(U);
        return true;
    });
    const QString File = Dir.filePath(QStringLiteral("zpráva 1.rtf"));
    EXPECT_TRUE(ShellOpen(File));
    EXPECT_TRUE(ShellOpen(QStringLiteral("https://example.cz/a?b=1")));
    EXPECT_TRUE(ShellOpen(QStringLiteral("mailto:studijni@example.cz")));
    const QString Relative = QStringLiteral("relativni.xlsx");
    EXPECT_TRUE(ShellOpen(Relative));
    EXPECT_FALSE(ShellOpen(QString()));
    ASSERT_EQ(Opened.size(), 4);
    EXPECT_EQ(Opened[0], QUrl::fromLocalFile(File));
    EXPECT_EQ(Opened[1].toString(), QStringLiteral("https://example.cz/a?b=1"));
    EXPECT_EQ(Opened[2].scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(Opened[3], QUrl::fromLocalFile(QDir::current().absoluteFilePath(Relative)));
    EXPECT_FALSE(SetShellOpenHook(Old) == nullptr);

}

} // namespace
