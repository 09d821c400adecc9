/*
 * Checks how a translation table puts its sentences on live components, and when it leaves them
 * alone. The first tests cover what the walk rests on: trimmed form names, property strings and
 * the language code. The fixture then builds a form with a label, and PrelozWinControl walks its
 * controls, matches sentences by form and component name and applies them, as NastavText does for
 * a single one. The current language and the last used one together decide whether a shown text
 * counts as a changed source. Languages are set before sentences are added, since a change empties
 * the table. The later tests cover frames of another module, handed over by message, and errors on
 * the way.
 */
#include "LngTestSupport.h"

#include "fixtures/ZephroHostDouble.h"

#include "package/controls/ZpBevel.h"
#include "package/controls/ZpLabel.h"
#include "package/visual/ZpPanel.h"

#include <gtest/gtest.h>

#include <QPointer>

namespace lngtest {
namespace {

// The suffix goes only when an underscore is followed by nothing but digits to the end, and only
// the last one goes: "A_1_2" becomes "A_1". "Form_" has no digit and "Frame_1a" ends in a letter,
// so both stay whole. A name that is all suffix, "_7", becomes empty.
TEST(LngNames, FormAndFrameNamesLoseTheirNumericSuffix)
{
    const std::pair<const char *, const char *> Cases[] = {
        {"FormA_12", "FormA"}, {"A_1_2", "A_1"},   {"Form_X", "Form_X"}, {"Form_", "Form_"},
        {"Form12", "Form12"},  {"_7", ""},         {"", ""},             {"Frame_1a", "Frame_1a"},
    };
    for (const auto &[Name, Trimmed] : Cases)
        EXPECT_EQ(TLng::TrimFormFrameName(QString::fromUtf8(Name)), QString::fromUtf8(Trimmed)) << Name;
}

// A pair counts only once its semicolon is reached, so the "x" after "b=2;" is dropped and a text
// without a semicolon gives nothing. Blanks are trimmed around the pair and around the value but
// not before the equals sign: " a = 1 " prints as "a =1". Text without an equals sign becomes the
// value of an empty name.
TEST(LngVeta, PropertyStringsParseAndPrintTheirPairs)
{
    const std::pair<const char *, const char *> Cases[] = {
        {" a = 1 ; b=2;x", "a =1;b=2;"},
        {"Width=F100;LabelInfo.LabelPosition=lpTop;", "Width=F100;LabelInfo.LabelPosition=lpTop;"},
        {"bez rovnítka;", "=bez rovnítka;"},
        {"a=b=c;", "a=b=c;"},
        {"bez středníku", ""},
        {"", ""},
    };
    // One object serves all the cases, which also shows that SetVlastnosti replaces the earlier
    // pairs and does not add to them.
    TLngVeta V;
    for (const auto &[Text, Printed] : Cases) {
        V.SetVlastnosti(QString::fromUtf8(Text));
        EXPECT_EQ(V.Vlastnosti(), QString::fromUtf8(Printed)) << Text;
    }
    // The last case has left the object without pairs, so exactly the two added here are printed.
    V.NovaVlastnost(QStringLiteral("a"), QStringLiteral("1"));
    V.NovaVlastnost(QStringLiteral("a"), QStringLiteral("2"));
    EXPECT_EQ(V.Vlastnosti(), QStringLiteral("a=1;a=2;")) << "a pair of an existing name is appended";
    V.Clear();
    EXPECT_TRUE(V.Pairs().empty());
}

// The region does not count: "cs-CZ" is the same language as "cs" and keeps the row, while "en-GB"
// becomes "en", differs from "cs" and empties the table. A new table starts in Czech.
TEST(LngTable, ALanguageChangeEmptiesTheTableTheSameCodeKeepsIt)
{
    TLng Lng;
    EXPECT_EQ(Lng.Jazyk(), QStringLiteral("cs"));
    Lng.Add(Konst(QStringLiteral("a"), QStringLiteral("A"), QString()));
    Lng.SetJazyk(QStringLiteral("cs-CZ"));
    EXPECT_EQ(Lng.Count(), 1) << "the same language";
    // Set by hand because no walk runs here; it is a completed walk that records the last used
    // language, and SetJazyk must leave that record as it is.
    Lng.SetPosledniPouzityJazyk(QStringLiteral("cs"));
    Lng.SetJazyk(QStringLiteral("en-GB"));
    EXPECT_EQ(Lng.Jazyk(), QStringLiteral("en"));
    EXPECT_EQ(Lng.Count(), 0);
    EXPECT_EQ(Lng.PosledniPouzityJazyk(), QStringLiteral("cs")) << "not the setter's business";
    Lng.Add(Konst(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("Ay")));
    Lng.SetJazyk(QStringLiteral("en"));
    EXPECT_EQ(Lng.Count(), 1);
    // A code of a single letter is taken as it stands.
    Lng.SetJazyk(QStringLiteral("d"));
    EXPECT_EQ(Lng.Jazyk(), QStringLiteral("d"));
}

// A module's table over a form FormA_12 with a label Lbl.
class LngApply : public ::testing::Test
{
protected:
    // The form carries a numeric suffix on purpose: the sentences below name "FormA", so they
    // match only if the walk trims "FormA_12".
    void SetUp() override
    {
        Lng.SetLibName(QStringLiteral("Modul"));
        Form = NewForm(QStringLiteral("FormA_12"));
        Label = new TZpLabel(Form.get());
        Label->SetName(QStringLiteral("Lbl"));
        Label->SetParent(Form.get());
    }
    // Starts at the form with both names empty and lets the walk work out the form name itself. A
    // walk that gets to its end also records the current language as the last used one.
    void Walk() { Lng.PrelozWinControl(Form.get(), QString(), QString(), trmAuto); }

    TLng Lng;
    std::unique_ptr<TZpForm> Form;
    // Owned by Form, so it is neither freed here nor valid after the form has gone.
    TZpLabel *Label = nullptr;
};

// When the last used language was Czech, the text on the control is Czech too, and if it differs
// from the sentence's source the program must have changed it. It is then returned and takes the
// place of the source. After another language, or before the first one, the shown text says
// nothing about the source and is ignored: "Label" after English goes back to "Popis". An empty
// translation falls back to the Czech text, a changed one included.
TEST_F(LngApply, TheShownTextFollowsTheLanguagesAndTheSource)
{
    struct TCase
    {
        // Before is the label's text ahead of the call and After the one behind it. Returned is
        // the changed Czech text, or empty when there is none to report.
        const char *What, *Jazyk, *Posledni, *Before, *Translated, *After, *Returned;
    };
    const TCase Cases[] = {
        {"Czech after Czech keeps a changed text", "cs", "cs", "Upravený popis", "Label", "Upravený popis",
         "Upravený popis"},
        {"Czech after English puts the source back", "cs", "en", "Label", "Label", "Popis", ""},
        {"Czech before any language shows the source", "cs", "", "Label", "Label", "Popis", ""},
        {"English shows the translation", "en", "cs", "Popis", "Label", "Label", ""},
        {"English after Czech reports a changed text", "en", "cs", "Upravený popis", "Label", "Label",
         "Upravený popis"},
        {"an empty translation shows Czech in English", "en", "en", "Label", "", "Popis", ""},
        {"an empty translation shows a changed Czech text", "en", "cs", "Jiný", "", "Jiný", "Jiný"},
    };
    for (const TCase &C : Cases) {
        // A fresh table for each case, so that neither its last used language nor its sentence
        // reaches the next one. The label is shared and has its text set again each time.
        TLng Table;
        Table.SetJazyk(QString::fromUtf8(C.Jazyk));
        Table.SetPosledniPouzityJazyk(QString::fromUtf8(C.Posledni));
        TLngVeta *V = Table.Add(Veta(QStringLiteral("FormA"), QStringLiteral("Lbl"), QStringLiteral("Caption"),
                                     QStringLiteral("Popis"), QString::fromUtf8(C.Translated)));
        Label->SetText(QString::fromUtf8(C.Before));
        EXPECT_EQ(Table.NastavText(Label, V), QString::fromUtf8(C.Returned)) << C.What;
        EXPECT_EQ(Label->Text(), QString::fromUtf8(C.After)) << C.What;
    }
}

// The sentence of FormB and the constant named "Lbl" share the label's name but must not reach it.
// Both Caption sentences of FormA are applied in turn, first "Label" and then "Second", so a
// duplicate is no error and the later one is what stays.
TEST_F(LngApply, AWalkAppliesEverySentenceOfTheComponentInListOrder)
{
    Lng.SetJazyk(QStringLiteral("en"));
    Label->SetHint(QStringLiteral("Nápověda"));
    Lng.Add(Veta(QStringLiteral("FormA"), QStringLiteral("Lbl"), QStringLiteral("Caption"), QStringLiteral("Popis"),
                 QStringLiteral("Label")));
    Lng.Add(Veta(QStringLiteral("FormB"), QStringLiteral("Lbl"), QStringLiteral("Caption"), QStringLiteral("Popis"),
                 QStringLiteral("Other form")));
    Lng.Add(Veta(QStringLiteral("FormA"), QStringLiteral("Lbl"), QStringLiteral("Hint"), QStringLiteral("Nápověda"),
                 QStringLiteral("Help")));
    Lng.Add(Veta(QStringLiteral("FormA"), QStringLiteral("Lbl"), QStringLiteral("Caption"), QStringLiteral("Popis"),
                 QStringLiteral("Second")));
    Lng.Add(Konst(QStringLiteral("Lbl"), QStringLiteral("Popis"), QStringLiteral("Constant")));
    Walk();
    EXPECT_EQ(Label->Text(), QStringLiteral("Second")) << "both Caption sentences, the later last";
    EXPECT_EQ(Label->Hint(), QStringLiteral("Help"));
    // Recorded at the end of the walk.
    EXPECT_EQ(Lng.PosledniPouzityJazyk(), QStringLiteral("en"));
}

TEST_F(LngApply, ExcludedComponentsStayUntouched)
{
    Lng.SetJazyk(QStringLiteral("en"));
    // Each component gets a sentence that would match it, so an unchanged text can only come from
    // the exclusion and not from a missing row.
    auto Sentence = [&](const QString &Name, const QString &Path = QStringLiteral("Caption")) {
        Lng.Add(Veta(QStringLiteral("FormA"), Name, Path, QStringLiteral("Český"), QStringLiteral("English")));
    };
    auto Make = [&](TCaptioned *C, const QString &Name) {
        C->SetName(Name);
        C->Caption = QStringLiteral("Český");
        Sentence(Name);
        return C;
    };
    // The counterpart to the excluded ones: the same class of caption and sentence on a plain
    // component does get translated.
    TCaptioned *Plain = Make(new TCaptioned(Form.get()), QStringLiteral("Plain"));
    const std::vector<TCaptioned *> Excluded = {
        Make(new TBevel(Form.get()), QStringLiteral("Bevel")),
        Make(new TAction(Form.get()), QStringLiteral("Action")),
        Make(new TActionList(Form.get()), QStringLiteral("Actions")),
        Make(new TChart(Form.get()), QStringLiteral("Chart")),
        Make(new TBrokenType(Form.get()), QStringLiteral("Broken")),
    };
    // The sentence has an empty component name as well, so the two names are equal and it is still
    // not applied.
    auto *Unnamed = new TCaptioned(Form.get());
    Unnamed->Caption = QStringLiteral("Český");
    Sentence(QString());
    // Checked through its hint, with a sentence whose path is "Hint".
    auto *ZpBevel = new TZpBevel(Form.get());
    ZpBevel->SetName(QStringLiteral("ZpBevel"));
    ZpBevel->SetHint(QStringLiteral("Český"));
    Sentence(QStringLiteral("ZpBevel"), QStringLiteral("Hint"));
    // The label is a kind that other tests do translate, so it is trNone alone that keeps its
    // text.
    Label->SetTranslateType(trNone);
    Label->SetText(QStringLiteral("Český"));
    Sentence(QStringLiteral("Lbl"));

    Walk();
    EXPECT_EQ(Plain->Caption, QStringLiteral("English")) << "the same sentence on a plain component applies";
    for (TCaptioned *C : Excluded)
        EXPECT_EQ(C->Caption, QStringLiteral("Český")) << C->Name().toStdString();
    EXPECT_EQ(Unnamed->Caption, QStringLiteral("Český"));
    EXPECT_EQ(ZpBevel->Hint(), QStringLiteral("Český"));
    EXPECT_EQ(Label->Text(), QStringLiteral("Český")) << "trNone";
    // The question the exclusions turn on, asked directly; a null component is answered with
    // false.
    EXPECT_TRUE(Lng.ChciPrekladatTutoKomponentu(Plain));
    EXPECT_FALSE(Lng.ChciPrekladatTutoKomponentu(nullptr));
}

// Top has no owner and owns nothing itself: the frame on it is owned by Form and only parented
// here. Its own sentence, with an empty form name, is therefore not applied. The walk still goes
// down through the child controls, reaches the frame, trims "FrameB_3" to "FrameB" and translates
// the label inside.
TEST_F(LngApply, ATopLevelControlThatOwnsNothingIsNotTranslatedItsChildrenAre)
{
    Lng.SetJazyk(QStringLiteral("en"));
    TZpPanel Top(nullptr);
    Top.SetName(QStringLiteral("Top"));
    Top.SetCaption(QStringLiteral("Panel"));
    TZpFrame *Frame = NewFrame(Form.get(), &Top, QStringLiteral("FrameB_3"));
    auto *Inner = NewLabel(Frame, QStringLiteral("Inner"), QStringLiteral("Vnitřní"));
    Lng.Add(Veta(QString(), QStringLiteral("Top"), QStringLiteral("Caption"), QStringLiteral("Panel"),
                 QStringLiteral("Top panel")));
    Lng.Add(Veta(QStringLiteral("FrameB"), QStringLiteral("Inner"), QStringLiteral("Caption"),
                 QStringLiteral("Vnitřní"), QStringLiteral("Inner")));
    Lng.PrelozWinControl(&Top, QString(), QString(), trmAuto);
    EXPECT_EQ(Top.Caption(), QStringLiteral("Panel"));
    EXPECT_EQ(Inner->Text(), QStringLiteral("Inner"));
    // Top goes at the end of this test, before Form does, so the frame is taken off it first and
    // stays with its owner.
    Frame->SetParent(nullptr);
}

// Three walks with the program's table: over the main window, where the module frame is passed by
// without a message; over a dialog, where the same frame is handed over by message; and over the
// dialog again, with a module table there to answer.
TEST_F(LngApply, ProgramsTableSkipsModuleFramesInTheMainWindowAndHandsOthersOver)
{
    TZephroHostDouble Host;
    TLng Program;
    InEnglish(Program, QStringLiteral("Zephro"));
    auto Main = NewForm(QStringLiteral("FormMainZephro"), trmZephro);
    auto *Own = NewLabel(Main.get(), QStringLiteral("Own"), QStringLiteral("Vlastní"));
    // A module frame docked in the main window, with a program frame of its own inside.
    TZpFrame *Module = NewFrame(Main.get(), Main.get(), QStringLiteral("FrameModul"));
    auto *InModule = NewLabel(Module, QStringLiteral("InModule"), QStringLiteral("Modulový"));
    // The program's table has a sentence for the module's label too. That the label keeps its text
    // is thus due to the skipping and not to a missing sentence.
    for (const auto &[FormName, Comp, Text] :
         {std::tuple{"FormMainZephro", "Own", "Vlastní"}, std::tuple{"FrameModul", "InModule", "Modulový"}})
        Program.Add(Veta(QString::fromUtf8(FormName), QString::fromUtf8(Comp), QStringLiteral("Caption"),
                         QString::fromUtf8(Text), QStringLiteral("EN ") + QString::fromUtf8(Text)));
    Program.PrelozWinControl(Main.get(), QString(), QString(), trmAuto);
    EXPECT_EQ(Own->Text(), QStringLiteral("EN Vlastní"));
    EXPECT_EQ(InModule->Text(), QStringLiteral("Modulový")) << "a module frame in the main window is skipped";
    EXPECT_TRUE(Host.Of(WM_ZP_TRANSLATE_OBJECT).empty()) << "and not even handed over";

    // The same module frame on a program form: handed over, and its children walked.
    auto Dialog = NewForm(QStringLiteral("FormDialog"), trmZephro);
    // Only the parent changes; the main form still owns the frame.
    Module->SetParent(Dialog.get());
    TZpFrame *ProgramFrame = NewFrame(Module, Module, QStringLiteral("FrameProgram"), trmZephro);
    auto *InProgram = NewLabel(ProgramFrame, QStringLiteral("InProgram"), QStringLiteral("Programový"));
    Program.Add(Veta(QStringLiteral("FrameProgram"), QStringLiteral("InProgram"), QStringLiteral("Caption"),
                     QStringLiteral("Programový"), QStringLiteral("EN Programový")));
    Program.PrelozWinControl(Dialog.get(), QString(), QString(), trmAuto);
    const auto Handed = Host.Of(WM_ZP_TRANSLATE_OBJECT);
    // One message, for the module frame alone: the program frame inside it belongs to the table
    // that is walking and is translated directly.
    ASSERT_EQ(Handed.size(), 1u);
    EXPECT_EQ(Handed[0].Object, Module);
    EXPECT_EQ(InModule->Text(), QStringLiteral("Modulový")) << "the module's table would translate it";
    EXPECT_EQ(InProgram->Text(), QStringLiteral("EN Programový")) << "a program frame inside is served";

    // Given the module's table, the double routes the hand-over to it.
    TLng ModuleTable;
    InEnglish(ModuleTable, QStringLiteral("Modul"));
    ModuleTable.Add(Veta(QStringLiteral("FrameModul"), QStringLiteral("InModule"), QStringLiteral("Caption"),
                         QStringLiteral("Modulový"), QStringLiteral("Module")));
    // From here on the double passes the message to this table, so the same walk now changes the
    // label that it left alone before.
    Host.ModuleLng = &ModuleTable;
    Program.PrelozWinControl(Dialog.get(), QString(), QString(), trmAuto);
    EXPECT_EQ(InModule->Text(), QStringLiteral("Module"));
    EXPECT_TRUE(Host.LngErrors.isEmpty());
    // Dialog is destroyed before Main, which owns the frame, so the frame is detached from it
    // first.
    Module->SetParent(nullptr);
}

// The hand-over can run foreign code that frees controls, those still ahead of the walk included.
// The walk must not touch a control that has gone meanwhile, yet must go on to the ones that are
// left.
TEST_F(LngApply, ControlsFreedByTheHandOverAreLetBeAndTheWalkGoesOn)
{
    TZephroHostDouble Host;
    TLng Program;
    InEnglish(Program, QStringLiteral("Zephro"));
    auto Dialog = NewForm(QStringLiteral("FormDialog"), trmZephro);
    // A module frame that the main window closes while it translates it, a panel after it that
    // goes too, and a program frame that the walk still reaches.
    TZpFrame *Module = NewFrame(Dialog.get(), Dialog.get(), QStringLiteral("FrameModul"));
    // Owned by the frame, so it goes together with it.
    new TZpLabel(Module);
    auto *Gone = new TZpPanel(Dialog.get());
    Gone->SetName(QStringLiteral("pnlGone"));
    Gone->SetParent(Dialog.get());
    TZpFrame *Later = NewFrame(Dialog.get(), Dialog.get(), QStringLiteral("FrameDalsi"), trmZephro);
    auto *InLater = NewLabel(Later, QStringLiteral("InLater"), QStringLiteral("Další"));
    Program.Add(Veta(QStringLiteral("FrameDalsi"), QStringLiteral("InLater"), QStringLiteral("Caption"),
                     QStringLiteral("Další"), QStringLiteral("Next")));
    // These turn null by themselves when their objects are deleted, so the checks after the walk
    // never read a freed control.
    QPointer<TZpFrame> ModuleAlive(Module);
    QPointer<TZpPanel> GoneAlive(Gone);
    Host.OnMessage = [&](TMessage &M) {
        if (M.Msg != WM_ZP_TRANSLATE_OBJECT)
            return;
        // The panel goes first and then the very frame the message is about, both while the walk
        // is still in progress.
        delete Gone;
        delete Module;
    };
    Program.PrelozWinControl(Dialog.get(), QString(), QString(), trmAuto);
    // The handler holds references to locals of this test and pointers to the freed controls, so
    // it is taken out once the walk is over.
    Host.OnMessage = nullptr;
    EXPECT_TRUE(!ModuleAlive && !GoneAlive);
    EXPECT_EQ(Host.Of(WM_ZP_TRANSLATE_OBJECT).size(), 1u);
    EXPECT_EQ(InLater->Text(), QStringLiteral("Next"));
    // Losing controls does not count as a failure: the walk has ended and recorded its language.
    EXPECT_EQ(Program.PosledniPouzityJazyk(), QStringLiteral("en"));
}

// Each level that an error passes wraps it in a new ELng with the class and message of the one
// below. The setter's EConvertError "zlé" becomes an ELng at the frame, and the form wraps that
// again, which gives the prefix twice.
TEST_F(LngApply, FailuresComeOutWrappedOncePerLevel)
{
    TZpFrame *Frame = NewFrame(Form.get(), Form.get(), QStringLiteral("FrameC"));
    auto *Failing = new TCaptioned(Frame);
    Failing->SetName(QStringLiteral("Failing"));
    Failing->FailWith = QStringLiteral("zlé");
    Lng.SetJazyk(QStringLiteral("en"));
    Lng.Add(Veta(QStringLiteral("FrameC"), QStringLiteral("Failing"), QStringLiteral("Caption"), QStringLiteral("A"),
                 QStringLiteral("B")));
    Label->SetText(QStringLiteral("Popis"));
    Lng.Add(Veta(QStringLiteral("FormA"), QStringLiteral("Lbl"), QStringLiteral("Caption"), QStringLiteral("Popis"),
                 QStringLiteral("Label")));
    try {
        Walk();
        // Reached only if nothing was thrown, so a silent walk fails the test.
        ADD_FAILURE() << "no error";
    } catch (const ELng &E) {
        EXPECT_EQ(E.Message, QStringLiteral("Chyba prekladu -> ELng - Chyba prekladu -> EConvertError - zlé"));
    }
    EXPECT_EQ(Label->Text(), QStringLiteral("Label")) << "what was set before the error stays set";
    // The language is recorded only at the end of a walk, so after an error the table still counts
    // as not yet applied, although the label has changed.
    EXPECT_TRUE(Lng.PosledniPouzityJazyk().isEmpty()) << "the walk did not end";

    // The first component must stop failing, or its error would come before that of the list.
    Failing->FailWith.clear();
    auto *Items = new TWithFailingItems(Frame);
    Items->SetName(QStringLiteral("Seznam"));
    Items->Items.Add(QStringLiteral("první"));
    Lng.Add(Veta(QStringLiteral("FrameC"), QStringLiteral("Seznam"), QStringLiteral("Items.Strings[0]"),
                 QStringLiteral("první"), QStringLiteral("first")));
    try {
        // Starts at the frame, one level lower than before. The prefix still comes twice, because
        // a failing list entry is first wrapped with the name of its component, "Seznam", and then
        // once more by the frame.
        Lng.PrelozWinControl(Frame, QString(), QString(), trmAuto);
        ADD_FAILURE() << "no error";
    } catch (const ELng &E) {
        EXPECT_EQ(E.Message,
                  QStringLiteral("Chyba prekladu -> ELng - Chyba prekladu -> Seznam - EStringListError, nelze změnit"));
    }
}

} // namespace
} // namespace lngtest
