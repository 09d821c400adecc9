// The directory tree filled from a temporary folder as a module fills it: directories first, each
// directory's children added when it is first expanded.
#include "TreeViewTestSupport.h"

#include "package/lists/ZpDirTreeView.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace TreeTest;

namespace {

// Docs/ (Reports/ with annual.txt, readme.txt), Empty/, notes.txt
void MakeFixture(const QString &Root)
{
    QDir D(Root);
    // mkpath makes the missing parents too, so Docs comes into being together with Reports. The
    // fatal assertions need a function that returns void.
    ASSERT_TRUE(D.mkpath(QStringLiteral("Docs/Reports")));
    ASSERT_TRUE(D.mkpath(QStringLiteral("Empty")));
    for (const char *F : {"Docs/Reports/annual.txt", "Docs/readme.txt", "notes.txt"}) {
        // The file object lives for one pass of the loop, and its destructor flushes and closes
        // the file before the next one is opened.
        QFile File(D.filePath(QString::fromLatin1(F)));
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write("x");
    }
}

class TDirTreeViewTest : public BaseTest::TFormTest
{
protected:
    void SetUp() override
    {
        BaseTest::TFormTest::SetUp();
        // PaintedIcon and GlyphPainted recognise an icon by its placeholder colour, so the
        // placeholders have to be loaded before a test grabs the tree.
        LoadPlaceholderIcons(Form->ZpCoreGetDPIInfo());
        ASSERT_TRUE(Dir.isValid());
        MakeFixture(Dir.path());
        T = new TZpDirTreeView(Form.get());
        T->SetParent(Form.get());
        T->SetBounds(10, 10, 300, 250);
        // Runs on every expansion, the repeated ones included, but fills a node just while it has
        // no child; without that test a second expansion would add the same entries again. GetPath
        // separates names with backslashes, so Docs\Reports becomes Docs/Reports below the
        // temporary folder.
        T->OnExpanding = [this](TObject *, TZpTreeNode *N, bool &) {
            ++Expandings;
            if (!N->GetFirstChild())
                Fill(N, Dir.path() + u'/' + N->GetPath().replace(u'\\', u'/'));
        };
        // A null parent puts the entries at the top level. Deeper folders are read later, by the
        // handler above.
        Fill(nullptr, Dir.path());
    }
    // Two passes keep directories in front of files whatever their names are; within each pass
    // QDir sorts by name.
    void Fill(TZpTreeNode *Parent, const QString &Path)
    {
        const QDir D(Path);
        for (const QString &Name : D.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            T->AddDirNode(Parent, Name);
        for (const QString &Name : D.entryList(QDir::Files, QDir::Name))
            T->AddFileNode(Parent, Name);
    }
    TZpTreeNode *Node(const QString &Path) { return T->Items()->NodeByPath(Path); }
    // The placeholder index painted in the node's image place (-1 for none of the three).
    int PaintedIcon(TZpTreeNode *N)
    {
        const QImage Img = BaseTest::Grab(T);
        const TRect R = N->DisplayRect(true);
        const TPoint O = T->ClientOrigin();
        // Samples one point of the 16-pixel image that ends 3 pixels left of the caption: 8 pixels
        // into it and 4 above the middle of the row. With a caption at Left 40 in a row from 0 to
        // 18 that is x 29, y 5. DisplayRect is relative to the client area, hence the way through
        // global coordinates into the widget's own.
        const QRgb C = Img.pixel(T->mapFromGlobal(QPoint(O.X + R.Left - 3 - 8, O.Y + (R.Top + R.Bottom) / 2 - 4)));
        for (int I : {80, 81, 285, 7})
            if (C == PlaceholderColor(I))
                return I;
        return -1;
    }
    bool GlyphPainted(TZpTreeNode *N, int Glyph)
    {
        const QImage Img = BaseTest::Grab(T);
        const TRect R = N->DisplayRect(true);
        const TPoint O = T->ClientOrigin();
        // The expand glyph sits one image width further left than the node's icon, which is the
        // additional 16.
        return Img.pixel(T->mapFromGlobal(QPoint(O.X + R.Left - 3 - 16 - 8, O.Y + (R.Top + R.Bottom) / 2 - 4))) ==
               PlaceholderColor(Glyph);
    }

    // Removes the folder and its files when the test object is destroyed.
    QTemporaryDir Dir;
    TZpDirTreeView *T = nullptr;
    int Expandings = 0;
};

TEST_F(TDirTreeViewTest, NodesCarryTheIconsOfTheirKind)
{
    // Shape writes level:caption for each node and a plus after an expanded one, so this also
    // shows that nothing is expanded yet.
    EXPECT_EQ(Shape(T), QStringLiteral("0:Docs,0:Empty,0:notes.txt"));
    EXPECT_EQ(T->IconOfCollapsedDirNode(), 81);
    EXPECT_EQ(T->IconOfExpandedDirNode(), 80);
    EXPECT_EQ(T->IconOfFileNode(), 285);
    // Before they are filled the directories claim children: the glyph shows.
    EXPECT_TRUE(Node("Docs")->HasChildren());
    // HasChildren is true here although no child node exists: it is a claim set when the directory
    // was added, and it is what allows the first expansion.
    EXPECT_FALSE(Node("Docs")->GetFirstChild());
    EXPECT_TRUE(GlyphPainted(Node("Docs"), 585));
    EXPECT_FALSE(GlyphPainted(Node("notes.txt"), 585));

    Node("Docs")->Expand(false);
    EXPECT_EQ(Expandings, 1);
    EXPECT_EQ(Shape(T), QStringLiteral("0:Docs+,1:Reports,1:readme.txt,0:Empty,0:notes.txt"));
    // Selecting Docs shows that selection does not change its picture: SelectedIndex stays -1 and
    // the expanded icon is still painted.
    Node("Docs")->SetSelected(true);
    struct Case
    {
        const char *Path;
        int Image, Expanded, Painted;
    };
    // Image is the normal icon and Expanded the one for the open state, -1 for files, which have
    // none. Painted is what the pixel shows: Docs keeps 81 as its normal icon but paints 80 while
    // open.
    const Case Cases[] = {
        {"Docs", 81, 80, 80},          // expanded, selected too
        {"Docs\\Reports", 81, 80, 81}, // collapsed, not yet filled
        {"Docs\\readme.txt", 285, -1, 285},
        {"Empty", 81, 80, 81},
        {"notes.txt", 285, -1, 285},
    };
    for (const Case &C : Cases) {
        TZpTreeNode *N = Node(QString::fromLatin1(C.Path));
        // Fatal, because the lines below dereference the node.
        ASSERT_TRUE(N) << C.Path;
        EXPECT_EQ(N->ImageIndex(), C.Image) << C.Path;
        EXPECT_EQ(N->ExpandedImageIndex(), C.Expanded) << C.Path;
        EXPECT_EQ(N->SelectedIndex(), -1) << C.Path;
        EXPECT_EQ(PaintedIcon(N), C.Painted) << C.Path;
    }
    // Collapsing keeps the children, so the next expansion raises the event again, bringing the
    // counter to 2, while the handler finds a first child and adds nothing.
    Node("Docs")->Collapse(false);
    EXPECT_EQ(PaintedIcon(Node("Docs")), 81) << "collapsed again";
    Node("Docs")->Expand(false);
    EXPECT_EQ(Expandings, 2);
    EXPECT_EQ(Node("Docs")->Count(), 2) << "filled once";
}

TEST_F(TDirTreeViewTest, KindsFollowChildrenUntilReTyped)
{
    // A child under a file makes the file a directory.
    TZpTreeNode *File = Node("notes.txt");
    T->AddDirNode(File, QStringLiteral("sub"));
    EXPECT_TRUE(File->HasChildren());
    EXPECT_EQ(File->ImageIndex(), 81);
    EXPECT_EQ(File->ExpandedImageIndex(), 80);
    // Empty was never expanded; a child can be added to it directly and still gets the file icon.
    T->AddFileNode(Node("Empty"), QStringLiteral("new.txt"));
    EXPECT_EQ(Node("Empty\\new.txt")->ImageIndex(), 285);

    // The last child gone: still a directory's icons, until the node is re-typed.
    Node("notes.txt\\sub")->Delete();
    EXPECT_FALSE(File->HasChildren());
    EXPECT_EQ(File->ImageIndex(), 81);
    EXPECT_EQ(PaintedIcon(File), 81);
    // Typing looks at whether the node has children now: with none left, notes.txt gets 285 back
    // and loses its expanded icon.
    T->SetImageIndexByType(File);
    EXPECT_EQ(File->ImageIndex(), 285);
    EXPECT_EQ(File->ExpandedImageIndex(), -1);
    T->SetImageIndexByType(nullptr);
}

TEST_F(TDirTreeViewTest, ChangedIconsReachOnlyTheirKind)
{
    Node("Docs")->Expand(false);
    // Reports and readme.txt exist only after Docs has been expanded, so the pointers are taken
    // after that.
    TZpTreeNode *Docs = Node("Docs"), *Reports = Node("Docs\\Reports"), *Empty = Node("Empty");
    TZpTreeNode *Readme = Node("Docs\\readme.txt");

    // The new collapsed icon goes at once to directories that are closed, Reports and Empty. Docs
    // is open, so it keeps 81 as its normal icon and goes on painting 80.
    T->SetIconOfCollapsedDirNode(7);
    EXPECT_EQ(Reports->ImageIndex(), 7);
    EXPECT_EQ(Empty->ImageIndex(), 7);
    EXPECT_EQ(PaintedIcon(Empty), 7);
    EXPECT_EQ(Docs->ImageIndex(), 81) << "an expanded directory is left";
    EXPECT_EQ(PaintedIcon(Docs), 80);
    EXPECT_EQ(Readme->ImageIndex(), 285);
    Docs->Collapse(false);
    EXPECT_EQ(Docs->ImageIndex(), 7) << "it takes the new icon when collapsed";
    EXPECT_EQ(PaintedIcon(Docs), 7);

    Docs->Expand(false);
    // The mirror case: the expanded icon is written to open directories at once, while the closed
    // Reports still holds 80.
    T->SetIconOfExpandedDirNode(81);
    EXPECT_EQ(Docs->ExpandedImageIndex(), 81);
    EXPECT_EQ(Reports->ExpandedImageIndex(), 80) << "a collapsed directory is left";

    // Files are reached on both levels, readme.txt inside Docs and notes.txt at the top, and the
    // directory keeps its 7.
    T->SetIconOfFileNode(80);
    EXPECT_EQ(Readme->ImageIndex(), 80);
    EXPECT_EQ(Node("notes.txt")->ImageIndex(), 80);
    EXPECT_EQ(Docs->ImageIndex(), 7);
}

} // namespace
