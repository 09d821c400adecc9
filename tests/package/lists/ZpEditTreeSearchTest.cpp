// The tree search edit: word matching without case and diacritics, stepping through the matches
// with wrap-around from the edit, its buttons and the bound tree, and binding.
#include "TreeViewTestSupport.h"

#include "package/lists/ZpEditTreeSearch.h"

using namespace TreeTest;

namespace {

// SearchWords cuts the search text into words, and NodeMatches wants every one of them somewhere
// in the caption, in any order and also inside a longer word. A search without words matches
// nothing, not everything.
TEST(TreeSearchWordsTest, MatchesIgnoreCaseAndDiacriticsAndKeepQuotedPhrases)
{
    // One caption carries diacritics and the other has none, so a search typed either way is tried
    // against both kinds.
    const QString First = QStringLiteral("Zpráva o činnosti"), Second = QStringLiteral("Zprava");
    struct Case
    {
        QString Search;
        bool First, Second;
    };
    // "zprava x" fails on both captions although its first word is found, because x occurs in
    // neither. In "o zprava" the quotes make the order and the blank count, so that phrase fails
    // where the two separate words would match the first caption.
    const Case Cases[] = {
        {QStringLiteral("ZPRAVA"), true, true},
        {QStringLiteral("zpráva činnosti"), true, false},
        {QStringLiteral("činnosti zpráva"), true, false},  // any order
        {QStringLiteral("ČINNOST"), true, false},          // a capital with its mark, a part of a word
        {QStringLiteral("\"zprava o\""), true, false},     // one word with its blank
        {QStringLiteral("\"o zprava\""), false, false},
        {QStringLiteral("prav"), true, true},
        {QStringLiteral(" zprava"), true, true},           // a leading blank
        {QStringLiteral("zprava  cinnosti"), true, false}, // a doubled blank
        {QString(), false, false},
        {QStringLiteral("   "), false, false},
        {QStringLiteral("zprava x"), false, false},
    };
    for (const Case &C : Cases) {
        const QStringList Words = TZpEditTreeSearch::SearchWords(C.Search);
        EXPECT_EQ(TZpEditTreeSearch::NodeMatches(First, Words), C.First) << C.Search.toStdString();
        EXPECT_EQ(TZpEditTreeSearch::NodeMatches(Second, Words), C.Second) << C.Search.toStdString();
    }
    // Inside quotes a doubled quote stands for one quote character and the blanks belong to the
    // word, so the input yields two words, the second with quotes around c.
    EXPECT_EQ(TZpEditTreeSearch::SearchWords(QStringLiteral("a \"b \"\"c\"\" d\"")),
        QStringList({"a", "b \"c\" d"}));
}

class TEditTreeSearchTest : public BaseTest::TFormTest
{
protected:
    void SetUp() override
    {
        BaseTest::TFormTest::SetUp();
        // The tree is made before the edit because the edit is bound to it below.
        T = MakeTree(Form.get(), 250, 150);
        T->SetTop(40);
        // Matches of "zprava" at flat indexes 0, 2 and 4 (the last in a collapsed branch).
        LoadText(T, QStringLiteral("Zpráva o činnosti\n\tPříloha\n\tZprava\nRozpočet\n\tZpráva rozpočtová\nJiné"));
        E = new TZpEditTreeSearch(Form.get());
        E->SetParent(Form.get());
        E->SetBounds(10, 10, 250, 21);
        // Binding puts the edit's handler into the tree's OnKeyDown, which is how keys pressed in
        // the tree come to search.
        E->SetTreeView(T);
        E->SetText(QStringLiteral("zprava"));
        E->OnBeforeSearch = [this](TObject *) { ++Before; };
    }
    // The absolute index counts collapsed nodes too, in pre-order: Příloha is 1, Rozpočet 3 and
    // the match below it 4, whether or not it shows. -1 means no selection.
    int SelectedIndex() { return T->Selected() ? T->Selected()->AbsoluteIndex() : -1; }

    TZpTreeView *T = nullptr;
    TZpEditTreeSearch *E = nullptr;
    int Before = 0;
};

TEST_F(TEditTreeSearchTest, StartsAsTheSearchEdit)
{
    EXPECT_EQ(E->ButtonImgIdxNormal(), 140);
    EXPECT_EQ(E->Button2ImgIdxNormal(), 139);
    EXPECT_EQ(E->Hint(), QStringLiteral("Rychlé hledání"));
    EXPECT_EQ(E->ButtonHint(), QStringLiteral("Hledat předchozí výskyt"));
    EXPECT_EQ(E->Button2Hint(), QStringLiteral("Hledat další výskyt"));
    EXPECT_FALSE(E->UseRecoloring());
    EXPECT_TRUE(E->ShowHint());
    EXPECT_TRUE(E->TabStop());
    // SetUp has given the fixture's edit a size, a text and a tree, so the initial values of those
    // are read from a second, untouched edit.
    auto *Fresh = new TZpEditTreeSearch(Form.get());
    EXPECT_EQ(Fresh->Width(), 250);
    EXPECT_EQ(Fresh->Height(), 21);
    EXPECT_EQ(Fresh->Text(), QString());
    EXPECT_FALSE(Fresh->TreeView());
}

TEST_F(TEditTreeSearchTest, KeysStepThroughTheMatchesAndWrap)
{
    struct Step
    {
        const char *What;
        int Key;
        Qt::KeyboardModifiers Mods;
        int Expected;
    };
    // The steps run on one tree, so each expected index depends on the row before it: Enter goes
    // 0, 2, 4 and back to 0, and Ctrl+Enter from 0 wraps to 4. A new step in the middle shifts
    // what follows.
    const Step Steps[] = {
        {"Enter from nothing selected: the first match", Qt::Key_Return, Qt::NoModifier, 0},
        {"Enter", Qt::Key_Return, Qt::NoModifier, 2},
        {"Enter into a collapsed branch", Qt::Key_Return, Qt::NoModifier, 4},
        {"Enter wraps", Qt::Key_Return, Qt::NoModifier, 0},
        {"Ctrl+Enter wraps back", Qt::Key_Return, Qt::ControlModifier, 4},
        {"Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier, 2},
        {"Shift+Enter does nothing", Qt::Key_Return, Qt::ShiftModifier, 2},
        {"Ctrl+Alt+Enter does nothing", Qt::Key_Return, Qt::ControlModifier | Qt::AltModifier, 2},
        {"Page Down", Qt::Key_PageDown, Qt::NoModifier, 4},
        {"Page Up", Qt::Key_PageUp, Qt::ShiftModifier, 2},
        {"End: the last match", Qt::Key_End, Qt::NoModifier, 4},
        {"Home: the first match from the top", Qt::Key_Home, Qt::NoModifier, 0},
        {"End again", Qt::Key_End, Qt::ControlModifier, 4},
    };
    for (const Step &S : Steps) {
        // Enter arrives with its carriage return character as from a real keyboard; the text check
        // at the end shows that it is not typed into the edit.
        ControlsTest::PressKey(E, S.Key, S.Mods, S.Key == Qt::Key_Return ? QStringLiteral("\r") : QString());
        EXPECT_EQ(SelectedIndex(), S.Expected) << S.What;
    }
    EXPECT_TRUE(T->Items()->Item(3)->Expanded()) << "a match in a collapsed branch is shown";
    // Four plain Enters, two with Ctrl and the two combinations that move nothing make 8, so the
    // event comes even when no search follows.
    EXPECT_EQ(Before, 8) << "every Enter raises OnBeforeSearch, other keys do not";
    EXPECT_EQ(E->Text(), QStringLiteral("zprava"));
}

TEST_F(TEditTreeSearchTest, ButtonsAndTheBoundTreeSearchToo)
{
    // Button2 steps forward and Button1 back. With nothing selected, forward begins at the first
    // match.
    E->Button2()->Press();
    EXPECT_EQ(SelectedIndex(), 0);
    E->Button2()->Press();
    EXPECT_EQ(SelectedIndex(), 2);
    E->Button1()->Press();
    EXPECT_EQ(SelectedIndex(), 0);
    E->Button1()->Press();
    EXPECT_EQ(SelectedIndex(), 4) << "backwards past the first node";
    // Four presses, four events: the buttons raise OnBeforeSearch just as Enter in the edit does.
    EXPECT_EQ(Before, 4);

    // Keys in the tree search with the edit's text and raise no OnBeforeSearch.
    T->SetFocus();
    // The selection is on the last match, so Enter wraps to 0 and Ctrl+Enter goes back to 4, the
    // same order as in the edit.
    ControlsTest::PressKey(T, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(SelectedIndex(), 0);
    ControlsTest::PressKey(T, Qt::Key_Return, Qt::ControlModifier, QStringLiteral("\r"));
    EXPECT_EQ(SelectedIndex(), 4);
    EXPECT_EQ(Before, 4);
}

TEST_F(TEditTreeSearchTest, EdgeSearchesLeaveTheSelectionOrFindTheLoneMatch)
{
    // Rozpočet is not a match itself, so any search that found something would move the selection
    // away from it. The texts give no words, blanks alone and a phrase that occurs nowhere.
    T->Items()->Item(3)->SetSelected(true);
    for (const QString &Text : {QString(), QStringLiteral("  "), QStringLiteral("nic takového")}) {
        E->SetText(Text);
        E->Button2()->Press();
        EXPECT_EQ(SelectedIndex(), 3) << Text.toStdString();
    }
    // The selected node is tested last: a lone match is found again, forwards and backwards.
    E->SetText(QStringLiteral("rozpočtová"));
    T->Items()->Item(4)->SetSelected(true);
    int Changes = 0;
    // Attached after the node was selected, so it counts just what the searches cause. Finding the
    // node that is already selected must not raise a change.
    T->OnChanging = [&](TObject *, TZpTreeNode *, bool &) { ++Changes; };
    TZpEditTreeSearch::iTreeViewFindNext(T, E->Text(), false);
    EXPECT_EQ(SelectedIndex(), 4);
    TZpEditTreeSearch::iTreeViewFindPrev(T, E->Text(), false);
    EXPECT_EQ(SelectedIndex(), 4);
    EXPECT_EQ(Changes, 0);
    // Nothing without a tree or in an empty tree.
    TZpEditTreeSearch::iTreeViewFindNext(nullptr, E->Text(), false);
    // The key is passed by reference and a handler can alter it; still VK_RETURN afterwards means
    // that without a tree the key was not taken.
    WORD Key = VK_RETURN;
    TZpEditTreeSearch::iTreeViewKeyDown(nullptr, Key, TShiftState(), E->Text());
    EXPECT_EQ(Key, VK_RETURN);
    // With no nodes left there is nothing to start from or to wrap to, and the press must end with
    // no selection.
    T->Items()->Clear();
    E->Button2()->Press();
    EXPECT_EQ(SelectedIndex(), -1);
}

TEST_F(TEditTreeSearchTest, BindingTakesTheTreesKeyEvent)
{
    auto *Other = MakeTree(Form.get());
    int OwnHandler = 0;
    // Set before binding, to show that the edit takes the event over and does not chain to the
    // handler it finds there.
    Other->OnKeyDown = [&](TObject *, WORD &, TShiftState) { ++OwnHandler; };
    E->SetTreeView(Other);
    EXPECT_FALSE(T->OnKeyDown) << "the previous tree is left without one";
    ASSERT_TRUE(Other->OnKeyDown);
    WORD Key = VK_RETURN;
    // Called directly, so the result does not depend on focus or on how the key reaches the tree.
    Other->OnKeyDown(Other, Key, TShiftState());
    EXPECT_EQ(OwnHandler, 0) << "the tree's own handler was replaced";
    // Unbinding empties the event; the tree's own handler is not put back, so a caller that needs
    // one has to set it again.
    E->SetTreeView(nullptr);
    EXPECT_FALSE(Other->OnKeyDown);

    // A freed tree unbinds itself; a freed edit leaves no handler behind in its tree.
    E->SetTreeView(Other);
    delete Other;
    EXPECT_FALSE(E->TreeView());
    E->Button2()->Press();
    E->SetTreeView(T);
    // The handler in T works with the edit's text, so it must go with the edit; the key press
    // after this would otherwise call into a deleted object.
    delete E;
    EXPECT_FALSE(T->OnKeyDown);
    ControlsTest::PressKey(T, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
}

} // namespace
