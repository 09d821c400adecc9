// The automatic hint of labeled controls: the user's hint joined with the value in one kind of
// text, the value cut after 100 visible characters, each part with the control's identity.
#include "LabeledEditTestSupport.h"

#include "package/visual/ZpHint.h"

#include <gtest/gtest.h>

using namespace LabeledTest;

namespace {

// Builds a labeled edit on the test form, gives it a value and a hint, and compares the text
// GetComponentHint returns with the expected one. Shown takes the identity off each part first, so
// the tables hold only readable text. Whether the package's hint window is installed is state
// shared by the whole process: InitializeZpHint and RestoreOriginalHint switch it, and TearDown
// puts the original back so that no test inherits it. The cut of long values is checked one step
// earlier, on GetTruncatedHintData.
class ZpLabeledEditHint : public TFormTest
{
protected:
    void TearDown() override
    {
        RestoreOriginalHint();
        TFormTest::TearDown();
    }
};

// The platform's hint of the control with the identity taken off each part; an identity that
// is missing where the window is installed, or present where it is not, fails the test.
QString Shown(TTestEdit *E)
{
    QStringList Parts = E->GetComponentHint().split(QLatin1Char('|'));
    for (QString &P : Parts) {
        // An empty part has no identity to check. Splitting an empty hint still gives one empty
        // part, which would fail the comparison below while the window is installed.
        if (P.isEmpty())
            continue;
        EXPECT_EQ(P.startsWith(QChar(u'\x01')), IsZpHintInitialized()) << P.toStdString();
        if (P.startsWith(QChar(u'\x01')))
            P = P.mid(ZpHintPrefixLength);
    }
    return Parts.join(QLatin1Char('|'));
}

// Window chooses the state set before the hint is read; Hint, Value and Expected are UTF-8 and are
// converted in the loop.
struct THintCase
{
    const char *Name;
    bool Window;
    const char *Hint;
    const char *Value;
    bool ValueIsMarkup;
    const char *Expected;
};

TEST_F(ZpLabeledEditHint, UserHintAndValueJoinInOneKind)
{
    // The kind follows the hint and the value together. With the window, "<b>Pozor</b>" turns the
    // value a<b & c into a&lt;b &amp; c and its line break into <br>; a markup value in turn
    // escapes the plain hint, "Tip & trik" to "Tip &amp; trik". Without the window nothing is
    // escaped and the pieces are joined by \r\n. In a hint with a bar both halves get the value.
    const THintCase Cases[] = {
        {"no hint, no window", false, "", "Brno", false, "[Brno]"},
        {"plain hint, no window", false, "Obec", "Brno", false, "Obec\r\n[Brno]"},
        {"plain hint, window", true, "Obec", "Brno", false, "Obec\r\n[Brno]"},
        {"no hint, window", true, "", "Brno", false, "[Brno]"},
        {"rich hint, plain value escaped", true, "<b>Pozor</b>", "a<b & c\r\nd", false,
            "<b>Pozor</b><br><XCONTEXTOFIMGLIST2X>[a&lt;b &amp; c<br>d]</XCONTEXTOFIMGLIST2X>"},
        {"rich hint, rich value", true, "<b>Pozor</b>", "<i>kurzíva</i>", true,
            "<b>Pozor</b><br><XCONTEXTOFIMGLIST2X>[<i>kurzíva</i>]</XCONTEXTOFIMGLIST2X>"},
        {"plain hint escaped before a rich value", true, "Tip & trik", "<i>x</i>", true,
            "Tip &amp; trik<br><XCONTEXTOFIMGLIST2X>[<i>x</i>]</XCONTEXTOFIMGLIST2X>"},
        {"rich hint without the window stays as it is", false, "<b>Pozor</b>", "a<b", false, "<b>Pozor</b>\r\n[a<b]"},
        {"short and long parts", false, "Krátká|Dlouhá", "v", false, "Krátká\r\n[v]|Dlouhá\r\n[v]"},
        {"no value", true, "Obec", "", false, "Obec"},
    };
    for (const THintCase &K : Cases) {
        SCOPED_TRACE(K.Name);
        // The state is set both ways because the previous case leaves its own behind.
        if (K.Window)
            InitializeZpHint();
        else
            RestoreOriginalHint();
        auto *E = MakeEdit(Form.get(), Bounds(10, 10, 250, 21));
        E->ValueIsMarkup = K.ValueIsMarkup;
        E->SetText(QString::fromUtf8(K.Value));
        E->SetHint(QString::fromUtf8(K.Hint));
        EXPECT_EQ(Shown(E), QString::fromUtf8(K.Expected));
        // The mode does not depend on the window: the rich hint without the window still reports
        // HTML mode, although its text was joined in the plain way.
        EXPECT_EQ(E->ShowHintInHTMLMode(), QString::fromUtf8(K.Hint).contains(QLatin1Char('<')) || K.ValueIsMarkup);
        delete E;
    }
}

TEST_F(ZpLabeledEditHint, ValueFollowsChangesAndCanBeLeftOut)
{
    InitializeZpHint();
    auto *E = MakeEdit(Form.get(), Bounds(10, 10, 250, 21));
    E->SetHint(QStringLiteral("Obec"));
    E->SetText(QStringLiteral("Brno"));
    EXPECT_EQ(Shown(E), QStringLiteral("Obec\r\n[Brno]"));
    E->SetText(QStringLiteral("Zlín"));
    EXPECT_EQ(Shown(E), QStringLiteral("Obec\r\n[Zlín]")) << "the hint follows the value";

    E->HasHintData = false;
    // Even with a text mode set, a control without hint data shows the user's hint alone.
    E->SetHintAutoMode(hamText);
    EXPECT_EQ(Shown(E), QStringLiteral("Obec")) << "nothing appended without data";
    E->HasHintData = true;
    // Now the data is back and the automatic hint is off, which alone is enough to leave the value
    // out.
    E->SetHintAuto(false);
    E->SetHintAutoMode(hamDefault);
    EXPECT_EQ(Shown(E), QStringLiteral("Obec"));
    E->SetHintAuto(true);
    // This mode forces markup although neither "Obec" nor "Zlín" contains any, so the join becomes
    // <br> and the tagged value.
    E->SetHintAutoMode(hamHTML);
    EXPECT_TRUE(E->HintAutoHTMLEnabled());
    EXPECT_EQ(Shown(E), QStringLiteral("Obec<br><XCONTEXTOFIMGLIST2X>[Zlín]</XCONTEXTOFIMGLIST2X>"));

    // At design time the raw hint: no value, no identity.
    E->SetHintAutoMode(hamDefault);
    E->SetDesigning(true);
    E->SetHint(QStringLiteral("Krátká|Dlouhá"));
    // Read directly and not through Shown, which would demand an identity here because the window
    // is installed.
    EXPECT_EQ(E->GetComponentHint(), QStringLiteral("Krátká|Dlouhá"));
    E->SetDesigning(false);
}

struct TCutCase
{
    const char *Name;
    QString Value;
    QString Expected;
};

TEST_F(ZpLabeledEditHint, ValueIsCutAfter100VisibleCharacters)
{
    const QString A100(100, QLatin1Char('a'));
    // One character that takes two UTF-16 units in a QString, so a cut by units could split it.
    const QString Pair = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The three dots count in the limit: 103 characters are no longer than 100 plus dots, so only
    // the 104th causes a cut. After 99 letters the 100th unit is the carriage return or the first
    // half of the pair; both are dropped and 99 letters remain. After 98 letters the pair fills
    // units 99 and 100 and stays.
    const TCutCase Cases[] = {
        {"103 stay whole", QString(103, QLatin1Char('x')), QString(103, QLatin1Char('x'))},
        {"104 are cut", QString(104, QLatin1Char('x')), QString(100, QLatin1Char('x')) + QStringLiteral("...")},
        {"a carriage return at the cut goes", QString(99, QLatin1Char('a')) + QStringLiteral("\r\nbbbbbbbb"),
            QString(99, QLatin1Char('a')) + QStringLiteral("...")},
        {"a pair at the cut goes whole", QString(99, QLatin1Char('a')) + Pair + QStringLiteral("bbbbb"),
            QString(99, QLatin1Char('a')) + QStringLiteral("...")},
        {"a pair before the cut stays", QString(98, QLatin1Char('a')) + Pair + QStringLiteral("bbbbb"),
            QString(98, QLatin1Char('a')) + Pair + QStringLiteral("...")},
    };
    for (const TCutCase &K : Cases) {
        SCOPED_TRACE(K.Name);
        auto *E = MakeEdit(Form.get(), Bounds(10, 10, 250, 21));
        E->SetText(K.Value);
        QString Data;
        ASSERT_TRUE(E->GetTruncatedHintData(Data));
        EXPECT_EQ(Data, K.Expected);
        delete E;
    }

    // Markup is cut where the markup object says, never inside a tag.
    auto *E = MakeEdit(Form.get(), Bounds(10, 10, 250, 21));
    E->ValueIsMarkup = true;
    // 97 + 5 + 20 gives 122 visible characters, well over the limit, with the tag lying just
    // before the cut.
    E->SetText(QString(97, QLatin1Char('a')) + QStringLiteral("<b>tučně</b>") + QString(20, QLatin1Char('z')));
    QString Data;
    ASSERT_TRUE(E->GetTruncatedHintData(Data));
    ASSERT_TRUE(Data.endsWith(QStringLiteral("..."))) << Data.toStdString();
    // Takes off the dots, whose presence the assertion above guarantees.
    const QString Kept = Data.chopped(3);
    EXPECT_TRUE(Kept.startsWith(QString(97, QLatin1Char('a'))));
    EXPECT_LE(Kept.size(), 100);
    // If the cut fell before the tag, both searches give -1 and the check still holds.
    EXPECT_GE(Kept.lastIndexOf(QLatin1Char('>')), Kept.lastIndexOf(QLatin1Char('<'))) << "not inside a tag";

    E->HasHintData = false;
    EXPECT_FALSE(E->GetTruncatedHintData(Data));
}

TEST(ZpLabeledEditHintUnit, ConvertStrToBeHTMLSafe)
{
    // The ampersand is replaced before the angle bracket, otherwise the fresh &lt; would be
    // escaped again. The closing bracket stays, and \r\n gives one <br>, the same as a lone \n.
    EXPECT_EQ(ConvertStrToBeHTMLSafe(QStringLiteral("a&lt;<b>\r\nc\nd")), QStringLiteral("a&amp;lt;&lt;b><br>c<br>d"));
    EXPECT_EQ(StripHTML(QStringLiteral("<b>x</b>")), QStringLiteral("<b>x</b>"));
}

} // namespace
