// The text cell editor by real key events: the number rules of the field types for typing,
// Backspace, Delete and paste; the whole-number test against a regular expression of its grammar
// on every short text; the reports of the finishing keys.
#include "EditorHostDouble.h"
#include "EditorsTestSupport.h"

#include "package/editors/IE_StandartNC.h"
#include "package/foundation/ZpClipboard.h"
#include "platform/SysUtils.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace EditorsTest;

namespace {

// Types, deletes and pastes in the text cell editor and compares both the text and the selection
// left behind, since a digit filled in by the editor must be selected for the next key to replace
// it. The two checks behind the number rules, RealREGEXCheck for a whole text and RealChCheck for
// one appended character, are also called directly. The expected texts need the dot as decimal
// separator, so the fixture overrides the Czech settings with this function's result for the
// length of each test.
TFormatSettings DotSettings()
{
    TFormatSettings S = TFormatSettings::Czech();
    S.DecimalSeparator = u'.';
    return S;
}

// Holds one editor and its host at a time. Shown replaces both, so a loop over cases hides the
// host and deletes the editor at the end of each round; an editor not deleted stays with Form, its
// owner.
class StandartNCTest : public BaseTest::TFormTest
{
protected:
    TCIEStandartNC *Shown(TZpFieldType Type, const QString &Text)
    {
        Ed = new TCIEStandartNC(Form.get());
        Host = std::make_unique<TEditorHostDouble>(Form.get());
        // An empty start text is passed as Null, the way an empty field reads, not as an empty
        // string.
        Host->Show(Ed, Type, Text.isEmpty() ? Null() : Variant(Text), 40, TEdSize{0, 0, 120, 20});
        return Ed;
    }
    // Characters typed, "\b" a Backspace, "\x7f" a Delete.
    void Keys(const QString &Script)
    {
        // One key at a time, because every key is judged by the text and selection the one before
        // it left. For "-7" in an integer field, "-" gives "-0" with the "0" selected, and "7"
        // then replaces that "0".
        for (QChar C : Script) {
            if (C == u'\b')
                PressKey(Ed, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
            else if (C == QChar(0x7f))
                PressKey(Ed, Qt::Key_Delete);
            else
                TypeText(Ed, QString(C));
        }
    }

    TFormatSettingsOverride Dot{DotSettings()};
    TCIEStandartNC *Ed = nullptr;
    std::unique_ptr<TEditorHostDouble> Host;
};

// Refused keys leave text and selection alone: for "12" and "..", the first dot gives "12.0" with
// "0" selected and the second changes nothing. In "12" and "E-" the minus is refused, since an
// integer's exponent may not be negative. A typed comma comes out as the decimal separator in
// force, the dot.
TEST_F(StandartNCTest, NumbersGrowByTheRulesOfTheFieldType)
{
    struct TCase
    {
        TZpFieldType Type;
        const char *Start;
        int Caret; // -1: at the end
        const char *Script;
        const char *Text;
        // What is selected after the last key. After a Backspace that took the digit behind a
        // separator, the selection covers the separator as well: "1.5E3" with the caret at 3
        // becomes "1.0E3" with ".0" selected.
        const char *Selected;
    } Cases[] = {
        // A sign, separator or exponent typed at the end brings a selected "0" with it.
        {ftInteger, "", -1, "-", "-0", "0"},
        {ftInteger, "", -1, "-7", "-7", ""},
        {ftWord, "", -1, "-", "", ""},
        {ftSmallint, "4", -1, "+", "4", ""},
        {ftFloat, "12", -1, ".", "12.0", "0"},
        {ftFloat, "12", -1, "..", "12.0", "0"},
        {ftFloat, "3", -1, ",", "3.0", "0"},
        {ftCurrency, "1.5", -1, "E-", "1.5E-0", "0"},
        {ftFloat, "1.5", -1, "E-4", "1.5E-4", ""},
        {ftInteger, "12", -1, "E", "12E0", "0"},
        {ftInteger, "12", -1, "E-", "12E0", "0"},
        {ftInteger, "12", -1, ".", "12", ""},
        {ftInteger, "12", 1, "x", "12", ""},
        // In the middle the whole text must stay a number.
        {ftFloat, "15", 1, ".", "1.5", ""},
        {ftInteger, "15", 1, "-", "15", ""},
        // Backspace: a mark left without its digit gets a selected "0" after it.
        {ftFloat, "1.5", -1, "\b", "1.0", ".0"},
        {ftFloat, "1.5E3", 3, "\b", "1.0E3", ".0"},
        {ftFloat, "1.25", -1, "\b", "1.2", ""},
        // Emptying leaves "0" selected; once more empties.
        {ftInteger, "5", -1, "\b", "0", "0"},
        {ftInteger, "5", -1, "\b\b", "", ""},
        {ftInteger, "5", 0, "\x7f", "0", "0"},
        // Delete: nothing in an integer field unless it empties; a float keeps a number.
        {ftInteger, "12", 0, "\x7f", "12", ""},
        {ftFloat, "12", 0, "\x7f", "2", ""},
        {ftFloat, "1.5", 2, "\x7f", "1.5", ""},
        // Text fields take everything.
        {ftString, "ab", -1, "-.E", "ab-.E", ""},
        {ftLargeint, "9", -1, "x", "9x", ""},
    };
    for (const TCase &C : Cases) {
        Shown(C.Type, QString::fromLatin1(C.Start));
        // Setting the caret also clears any selection, so the first key adds to the start text
        // instead of replacing it.
        if (C.Caret >= 0)
            Ed->SetSelStart(C.Caret);
        else
            Ed->SetSelStart(int(Ed->Text().size()));
        Keys(QString::fromLatin1(C.Script));
        EXPECT_EQ(Ed->Text(), QString::fromLatin1(C.Text)) << C.Start << " + " << C.Script;
        EXPECT_EQ(Ed->SelText(), QString::fromLatin1(C.Selected)) << C.Start << " + " << C.Script;
        // Hidden while the editor still exists, then deleted, so the next case begins with a new
        // editor.
        Host->HideAll();
        delete Ed;
    }
}

TEST_F(StandartNCTest, APasteMustGiveANumberOfTheFieldType)
{
    struct TCase
    {
        TZpFieldType Type;
        const char *Clip;
        const char *Text;
    } Cases[] = {
        {ftInteger, "-5", "-5"},
        {ftInteger, "1.5", "7"},
        {ftWord, "-5", "7"},
        {ftFloat, "2.5e-3", "2.5e-3"},
        {ftInteger, "", "7"},
        {ftString, "a b", "a b"},
    };
    for (const TCase &C : Cases) {
        Shown(C.Type, QStringLiteral("7"));
        // With the whole "7" selected, an accepted paste replaces it entirely, so the clipboard
        // text alone decides whether the result is a number.
        Ed->SelectAll();
        ZpClipboardSetTEXT(QString::fromLatin1(C.Clip));
        PressKey(Ed, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
        EXPECT_EQ(Ed->Text(), QString::fromLatin1(C.Text)) << C.Clip;
        // No accepted case pastes "7", so finding it here means the paste was refused or had
        // nothing to insert.
        if (Ed->Text() == u"7") {
            EXPECT_EQ(Ed->SelText(), QStringLiteral("7")) << "the selection comes back with the text";
        }
        Host->HideAll();
        delete Ed;
    }
}

TEST_F(StandartNCTest, TheWholeNumberTestFollowsItsGrammar)
{
    // The first character may be a digit or a sign and the digits after it are optional. That is
    // why "-.5" and "-E5" count as numbers while ".5", with nothing before the separator, does
    // not.
    const char *Numbers[] = {"-12", "+3.5", "-.5", "1E5", "2.5e-3", "-E5"};
    const char *NotNumbers[] = {"-", "5.", ".5", "1E", "1E+", "1.2.3", "1E5.0", ""};
    for (const char *S : Numbers)
        EXPECT_TRUE(RealREGEXCheck(QString::fromLatin1(S), true, true)) << S;
    for (const char *S : NotNumbers)
        EXPECT_FALSE(RealREGEXCheck(QString::fromLatin1(S), true, true)) << S;
    // Without real numbers an exponent is still allowed, but not a minus in it, nor a fraction.
    EXPECT_TRUE(RealREGEXCheck(QStringLiteral("1E+5"), true, false));
    EXPECT_FALSE(RealREGEXCheck(QStringLiteral("1E-5"), true, false));
    EXPECT_FALSE(RealREGEXCheck(QStringLiteral("1.5"), true, false));

    // Every text of up to five of these characters, for every pair of flags.
    const QString Alphabet = QStringLiteral("01+-.Ex");
    std::vector<QString> Texts{QString()};
    for (size_t From = 0, Len = 1; Len <= 5; ++Len) {
        // Fixed before the inner loop, which appends to the same vector: each round extends only
        // the texts of the previous length, from From up to To.
        const size_t To = Texts.size();
        for (size_t I = From; I < To; ++I)
            for (QChar C : Alphabet)
                Texts.push_back(Texts[I] + C);
        From = To;
    }
    // 1 + 7 + 49 + 343 + 2401 + 16807, the texts of zero to five characters from an alphabet of
    // seven.
    ASSERT_EQ(Texts.size(), 19608u);
    for (const bool Signum : {false, true})
        for (const bool Realnum : {false, true}) {
            // Signum governs only the minus; a leading plus is accepted either way.
            const QString First = Signum ? QStringLiteral("[0-9+\\-]") : QStringLiteral("[0-9+]");
            const QString Fraction = Realnum ? QStringLiteral("(?:\\.[0-9]+)?") : QString();
            const QString Exponent = Realnum ? QStringLiteral("(?:[Ee][+\\-]?[0-9]+)?") : QStringLiteral("(?:[Ee]\\+?[0-9]+)?");
            // The lookahead refuses a sign standing alone, which the optional digits would
            // otherwise let through.
            const QRegularExpression Grammar(
                QStringLiteral("^(?![+\\-]$)") + First + QStringLiteral("[0-9]*") + Fraction + Exponent + QStringLiteral("$"));
            // An invalid pattern matches nothing, and the comparison below would then report every
            // real number as a difference.
            ASSERT_TRUE(Grammar.isValid());
            int Differ = 0;
            // Differ grows only on a mismatch, as the && stops before it otherwise. It counts them
            // all, but only the first five are printed.
            for (const QString &T : Texts)
                if (RealREGEXCheck(T, Signum, Realnum) != Grammar.match(T).hasMatch() && ++Differ <= 5)
                    ADD_FAILURE() << T.toStdString() << " signum " << Signum << " realnum " << Realnum;
            EXPECT_EQ(Differ, 0);
        }
}

// Judges a character by what the text ends with, so a text that is not yet a number can still be
// continued: "1E" takes "-" with real numbers on, and only "+" with them off. A separator wants a
// digit before it and may come once; "1." takes no "E" until a digit follows.
TEST_F(StandartNCTest, TheAppendTestFollowsTheLastCharacter)
{
    struct TCase
    {
        const char *S;
        char Ch;
        bool Signum, Realnum, Want;
    } Cases[] = {
        {"", '-', true, true, true},   {"", '-', false, true, false}, {"", '.', true, true, false},
        {"1", '.', true, false, false}, {"1.", 'E', true, true, false}, {"1E", '-', true, true, true},
        {"1E", '-', true, false, false}, {"1E", '+', true, false, true}, {"12", 'e', true, false, true},
        {"1.2", '.', true, true, false}, {"1.2", 'E', true, true, true}, {"1E2", 'E', true, true, false},
        {"1E2", '3', true, true, true},
    };
    for (const TCase &C : Cases)
        EXPECT_EQ(RealChCheck(QString::fromLatin1(C.S), QChar(C.Ch), C.Signum, C.Realnum), C.Want)
            << C.S << " + " << C.Ch;
}

TEST_F(StandartNCTest, TheFinishingKeysAreReported)
{
    Shown(ftString, QStringLiteral("Brno"));
    PressKey(Ed, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    PressKey(Ed, Qt::Key_Backtab, Qt::ShiftModifier, QStringLiteral("\t"));
    PressKey(Ed, Qt::Key_Return, Qt::ControlModifier, QStringLiteral("\r"));
    PressKey(Ed, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    PressKey(Ed, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    PressKey(Ed, Qt::Key_Up);
    PressKey(Ed, Qt::Key_Down);
    PressKey(Ed, Qt::Key_Down, Qt::AltModifier);
    PressKey(Ed, Qt::Key_S, Qt::ControlModifier, QStringLiteral("\x13"));
    Ed->Perform(WM_ACTIVATE, 0, 0);
    // Ten inputs give eight reports: the two Enter presses share one etEnter and the two Down
    // presses one etKeyDown. The closing etEnter comes from the deactivation message.
    EXPECT_EQ(Host->Events,
        (std::vector<TEventType>{etTab, etTabback, etEnter, etEsc, etKeyUp, etKeyDown, etSave, etEnter}));
    EXPECT_EQ(Ed->Text(), QStringLiteral("Brno")) << "Enter never reaches the text";
    EXPECT_EQ(Ed->EditorFieldValue().AsString(), QStringLiteral("Brno"));

    // The value: Null when empty, else the text; a number field's keys are checked before showing.
    Ed->SetText(QString());
    EXPECT_TRUE(Ed->GetField().IsNull());
    // ValidateKey takes virtual key codes, not characters, and looks at the current text, which is
    // empty here. The type is switched on the same editor, so the order of the SetText calls
    // matters.
    Ed->SetActualFieldType(ftInteger);
    EXPECT_TRUE(Ed->ValidateKey(WORD(VK_NUMPAD0 + 4)));
    EXPECT_FALSE(Ed->ValidateKey('A'));
    EXPECT_FALSE(Ed->ValidateKey(VK_DELETE));
    Ed->SetActualFieldType(ftFloat);
    Ed->SetText(QStringLiteral("1.5"));
    // The text already holds a separator. An exponent after "1.5" is still allowed.
    EXPECT_FALSE(Ed->ValidateKey(VK_OEM_PERIOD)) << "one separator";
    EXPECT_TRUE(Ed->ValidateKey('E'));
    Ed->SetText(QString());
    EXPECT_FALSE(Ed->ValidateKey('E')) << "no exponent without digits";
}

} // namespace
