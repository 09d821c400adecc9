// The gallery of the directory tree, the tree search edit and the folder picker at 96 and 144
// DPI: a directory tree filled from a temporary folder (collapsed and expanded folders, files, a
// selected file), the search edit above a report tree with the found node selected, and the
// picker with its title, status line and edit line on the same folders.
#include "TreeGalleryIcons.h"

#include "package/lists/ZpBrowseDir.h"
#include "package/lists/ZpDirTreeView.h"
#include "package/lists/ZpEditTreeSearch.h"
#include "platform/FolderBrowser.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTreeView>

namespace ZpDirTreeGalleryHelpers {

void MakeGalleryFolders(const QString &Root)
{
    QDir D(Root);
    for (const char *P : {"Dokumenty/Smlouvy/2026 – podepsané smlouvy a dodatky", "Dokumenty/Zprávy", "Fotografie", "Prázdná složka"})
        D.mkpath(QString::fromUtf8(P));
    for (const char *F : {"Dokumenty/Smlouvy/nájemní smlouva.pdf", "Dokumenty/Smlouvy/dodatek č. 1.pdf",
             "Dokumenty/rozpočet.xlsx", "poznámky.txt"}) {
        QFile File(D.filePath(QString::fromUtf8(F)));
        File.open(QIODevice::WriteOnly);
    }
}

void FillDir(TZpDirTreeView *T, TZpTreeNode *Parent, const QString &Path)
{
    const QDir D(Path);
    for (const QString &Name : D.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::LocaleAware))
        T->AddDirNode(Parent, Name);
    for (const QString &Name : D.entryList(QDir::Files, QDir::Name | QDir::LocaleAware))
        T->AddFileNode(Parent, Name);
}

// Waits (bounded) until the picker's model lists the folder's subfolders, then sorts them.
void WaitForListing(TFolderBrowserDialog *D, const QString &Path)
{
    QFileSystemModel *M = D->Model();
    const QModelIndex I = M->index(Path);
    const int Want = int(QDir(Path).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
    QElapsedTimer Clock;
    Clock.start();
    while (M->rowCount(I) < Want && Clock.elapsed() < 10000) {
        if (M->canFetchMore(I))
            M->fetchMore(I);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    M->sort(0);
}

QImage RenderPicker(const QString &Root, int DPI)
{
    // The picker's root: the application data folder, here the fixture.
    const QByteArray Saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", Root.toUtf8());
    TZpBrowseDirectoryDlg Picker(nullptr);
    Picker.SetRoot(idAppData);
    Picker.SetTitle(QStringLiteral("Vyberte složku, do které se sestava uloží:"));
    Picker.SetCaption(QStringLiteral("Uložit sestavu"));
    Picker.SetOptions(TBrowseFlags{bfEditBox});
    Picker.SetShowSelectionInStatus(true);
    Picker.SetSelection(Root + QStringLiteral("/Dokumenty/Smlouvy/2026"));
    QImage Shot;
    Picker.OnCreate = [&](TObject *) {
        TFolderBrowserDialog *D = FolderBrowserOf(Picker.Handle());
        if (!D)
            return;
        D->resize(340, 380);
        for (const QString &P : {Root, Root + QStringLiteral("/Dokumenty"), Root + QStringLiteral("/Dokumenty/Smlouvy")})
            WaitForListing(D, P);
        D->Tree()->expand(D->Tree()->currentIndex().parent());
        // Again after the resize, so the status line is fitted to its new width.
        Picker.SetSelection(Root + QStringLiteral("/Dokumenty/Smlouvy/2026 – podepsané smlouvy a dodatky"));
        QCoreApplication::processEvents();
        // A 144-DPI screen gives the dialog a device pixel ratio of 1.5.
        const qreal Ratio = DPI / 96.0;
        Shot = QImage(D->size() * Ratio, QImage::Format_ARGB32_Premultiplied);
        Shot.setDevicePixelRatio(Ratio);
        Shot.fill(Qt::white);
        D->render(&Shot);
        Shot.setDevicePixelRatio(1);
        D->reject();
    };
    Picker.Execute();
    if (Saved.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", Saved);
    return Shot;
}

QImage RenderGallery(const QString &Root, int DPI)
{
    auto S = [DPI](int V) { return MulDiv(V, DPI, 96); };
    auto Form = BaseTest::ShownForm(S(480), S(400), DPI);
    BaseTest::TTestZpForm *F = Form.get();
    TZpImageList *IL = F->ZpCoreGetDPIInfo()->GetCoreZpImageList(ilt16, false);
    IL->LoadFromImage(TreeGallery::TreeIcons(IL->Width()));
    ListsTest::TGalleryShots Shots;

    auto *Dirs = new TZpDirTreeView(F);
    Dirs->SetParent(F);
    Dirs->SetLabelPosition(lpTop);
    Dirs->SetCaption(QStringLiteral("Adresáře"));
    Dirs->LabelInfo()->SetHeight(S(18));
    Dirs->SetBounds(S(10), S(10), S(220), S(260));
    Dirs->OnExpanding = [&](TObject *, TZpTreeNode *N, bool &) {
        if (!N->GetFirstChild())
            FillDir(Dirs, N, Root + u'/' + N->GetPath().replace(u'\\', u'/'));
    };
    FillDir(Dirs, nullptr, Root);
    Dirs->Items()->NodeByPath(QStringLiteral("Dokumenty"))->Expand(false);
    Dirs->Items()->NodeByPath(QStringLiteral("Dokumenty\\Smlouvy"))->Expand(false);
    Dirs->Items()->NodeByPath(QStringLiteral("Dokumenty\\Smlouvy\\nájemní smlouva.pdf"))->SetSelected(true);
    Shots.push_back({Dirs, [=] { Dirs->SetFocus(); }});

    auto *Reports = new TZpTreeView(F);
    Reports->SetParent(F);
    Reports->SetLabelPosition(lpTop);
    Reports->SetCaption(QStringLiteral("Tiskové sestavy"));
    Reports->LabelInfo()->SetHeight(S(18));
    Reports->SetBounds(S(250), S(70), S(220), S(200));
    TreeTest::LoadText(Reports, QStringLiteral("Studium\n\tPřehled zápisu\n\tZpráva o činnosti fakulty\n\tStatistika\n"
                                               "Ekonomika\n\tRozpočet\n\tZprava o hospodaření\nPersonalistika\n\tVýkaz"));
    for (TZpTreeNode *N : *Reports->Items())
        N->SetImageIndex(N->HasChildren() ? TreeGallery::cFolder : TreeGallery::cDocument);
    auto *Search = new TZpEditTreeSearch(F);
    Search->SetParent(F);
    Search->SetLabelPosition(lpTop);
    Search->SetCaption(QStringLiteral("hledat"));
    Search->LabelInfo()->SetHeight(S(18));
    Search->SetBounds(S(250), S(10), S(220), S(18) + S(21));
    Search->SetTreeView(Reports);
    Search->SetText(QStringLiteral("ZPRAVA"));
    Search->Button2()->Press();
    Search->Button2()->Press();
    Reports->SetValueToEnter();
    Shots.push_back({Reports, [] { BaseTest::DropFocus(); }});
    Shots.push_back({Search, [=] { Search->SetFocus(); }});

    QImage Img = ListsTest::GrabShots(F, Shots);
    const QImage Picker = RenderPicker(Root, DPI);
    QImage Out(Img.width() + S(10) + Picker.width(), std::max(Img.height(), Picker.height() + S(10)),
        QImage::Format_ARGB32_Premultiplied);
    Out.fill(QColor(0xF3, 0xF3, 0xF3));
    QPainter P(&Out);
    P.drawImage(0, 0, Img);
    P.drawImage(Img.width() + S(10), S(10), Picker);
    return Out;
}

TEST(DirTreesGallery, WritesTheDirectoryTreeSearchAndPickerGallery)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Root = QFileInfo(Dir.path()).canonicalFilePath();
    MakeGalleryFolders(Root);
    BaseTest::FreshCore();
    const QImage A = RenderGallery(Root, 96);
    const QImage B = RenderGallery(Root, 144);
    EXPECT_TRUE(BaseTest::WriteGallery(A, B, "dirtrees.png"));
    FreeZpCore();
}

} // namespace ZpDirTreeGalleryHelpers
