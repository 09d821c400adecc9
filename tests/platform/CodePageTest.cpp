/*
 * Checks the conversion between Qt strings and bytes of the current ANSI code page, in both
 * directions. The code page is state shared by the whole process: the tests expect 1250, so the
 * one that switches it has to put 1250 back. Long inputs are compared with the same text converted
 * one character at a time.
 */
#include "platform/CodePage.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

TEST(CodePage, Cp1250IsTheDefaultAndRoundTripsCzech)
{
    EXPECT_EQ(GetACP(), 1250);
    const QString text = QString::fromUtf8("Žluťoučký kůň €");
    const QByteArray ansi = ToAnsi(text);
    // One byte per character holds here because each letter, and the euro sign, has a place in
    // 1250.
    EXPECT_EQ(ansi.size(), text.size());
    EXPECT_EQ(FromAnsi(ansi), text);
    EXPECT_EQ(ToAnsi(QString::fromUtf8("č")), QByteArray("\xE8"));
    EXPECT_EQ(ToAnsi(QString::fromUtf8("€")), QByteArray("\x80"));
}

TEST(CodePage, UnrepresentableCharactersBecomeQuestionMarks)
{
    EXPECT_EQ(ToAnsi(QString::fromUtf8("Ω")), QByteArray("?"));
    // The emoji is a surrogate pair, two QChars, yet it must leave a single question mark.
    EXPECT_EQ(ToAnsi(QString::fromUtf8("a😀b")), QByteArray("a?b"));
    EXPECT_FALSE(IsAnsiRepresentable(QString::fromUtf8("Ωmega")));
    EXPECT_TRUE(IsAnsiRepresentable(QString::fromUtf8("Příliš")));
}

TEST(CodePage, AppendingCountsTheReplacedCharacters)
{
    QByteArray out("x;");
    // The two replaced characters are the emoji, counted once, and the omega.
    EXPECT_EQ(AppendAnsi(out, QString::fromUtf8("Žluť a😀b Ω\r\n")), 2);
    EXPECT_EQ(out, QByteArray("x;") + ToAnsi(QString::fromUtf8("Žluť a😀b Ω\r\n")));
    EXPECT_EQ(AppendAnsi(out, QString()), 0);
    // Every character of the basic plane as ToAnsi gives it.
    QString all;
    // Stops before 0xD800, where the surrogates begin, as they mean nothing alone.
    for (int c = 1; c < 0xD800; ++c)
        all.append(QChar(char16_t(c)));
    QByteArray bytes;
    const qsizetype replaced = AppendAnsi(bytes, all);
    EXPECT_EQ(bytes, ToAnsi(all));
    EXPECT_EQ(replaced, bytes.count('?') - 1); // the question mark itself
}

TEST(CodePage, EveryByteSurvivesARoundTrip)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    EXPECT_EQ(ToAnsi(FromAnsi(all)), all);
}

TEST(CodePage, SwitchingTheCodePage)
{
    // Affects every later conversion in the process until 1250 is set again below.
    SetAnsiCodePage(1252);
    EXPECT_EQ(ToAnsi(QString::fromUtf8("č")), QByteArray("?"));
    EXPECT_EQ(ToAnsi(QString::fromUtf8("é")), QByteArray("\xE9"));
    SetAnsiCodePage(65001);
    EXPECT_EQ(ToAnsi(QString::fromUtf8("č")), QString::fromUtf8("č").toUtf8());
    EXPECT_THROW(SetAnsiCodePage(932), EConvertError);
    EXPECT_THROW(SetAnsiCodePage(4), EConvertError);
    SetAnsiCodePage(1250);
    EXPECT_EQ(GetACP(), 1250);
}

// ASCII goes eight characters at a time: every length around that step, with a character of
// another kind (accented, missing from the code page, outside the basic plane, a high byte) at
// every place, must give what one character at a time gives.
TEST(CodePage, AsciiRunsOfEveryLengthConvertAsSingleCharacters)
{
    const QString Others[] = {QString::fromUtf8("č"), QString::fromUtf8("Ω"), QString::fromUtf8("😀"),
                              QString(QChar(0x7F)), QString(QChar(0x80)), QString(QChar(0xFF80))};
    // Twenty characters cover two full steps of eight plus a tail, and the lengths on either side
    // of each step.
    for (int Length = 0; Length <= 20; ++Length) {
        for (int At = 0; At <= Length; ++At) {
            for (const QString &Other : Others) {
                QString Text;
                // Yields printable ASCII, 0x20 to 0x7E. At I = 18 it gives 0x20 + 31 = 0x3F, a
                // genuine question mark that must not be counted as replaced.
                for (int I = 0; I < Length; ++I)
                    Text.append(QChar(char16_t(0x20 + (I * 7) % 0x5F)));
                Text.insert(At, Other);
                SCOPED_TRACE(Text.toStdString());
                QByteArray Expected("x;");
                qsizetype ExpectedReplaced = 0;
                for (qsizetype I = 0; I < Text.size(); ++I) {
                    // A surrogate pair is converted whole; split in two it would count as two
                    // replacements.
                    const qsizetype Step = Text.at(I).isHighSurrogate() ? 2 : 1;
                    const QStringView One = QStringView(Text).sliced(I, Step);
                    ExpectedReplaced += IsAnsiRepresentable(One) ? 0 : 1;
                    Expected += ToAnsi(One);
                    I += Step - 1;
                }
                // The prefix shows that appending keeps what the array already holds.
                QByteArray Out("x;");
                EXPECT_EQ(AppendAnsi(Out, Text), ExpectedReplaced);
                EXPECT_EQ(Out, Expected);

                // Back: bytes of every kind after ASCII of every length.
                const QByteArray Bytes = Expected.mid(2);
                QString Back = QStringLiteral("ab");
                QString ExpectedBack = Back;
                for (const char B : Bytes)
                    ExpectedBack += FromAnsi(QByteArray(1, B));
                AppendFromAnsi(Back, Bytes);
                EXPECT_EQ(Back, ExpectedBack);
                EXPECT_EQ(FromAnsi(Bytes), ExpectedBack.mid(2));
            }
        }
    }
}
