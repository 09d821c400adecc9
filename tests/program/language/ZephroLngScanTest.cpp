#include "program/language/ZephroLngScan.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>

namespace {

// The text a C++ string literal's body stands for, for the escapes the program's texts use.
QString Unescaped(const QString &Body)
{
    QString Text;
    for (qsizetype I = 0; I < Body.size(); ++I) {
        if (Body[I] != u'\\' || I + 1 == Body.size()) {
            Text += Body[I];
            continue;
        }
        switch (const QChar C = Body[++I]; C.unicode()) {
        case u'r': Text += u'\r'; break;
        case u'n': Text += u'\n'; break;
        case u't': Text += u'\t'; break;
        default: Text += C; break; // \\, \" and \'
        }
    }
    return Text;
}

// Every literal text that the program's code passes to its translation (TrA or TrG with a string
// literal, the literal's adjacent pieces joined) is on the scan's list, so that a scan registers it.
TEST(ZephroLngScan, TheListHoldsEveryLiteralMessageTextOfTheProgram)
{
    const QString Root = QProcessEnvironment::systemEnvironment().value(QStringLiteral("ZP_TEST_SOURCE_DIR"));
    ASSERT_FALSE(Root.isEmpty());
    const QStringList List = ZephroLngScanTexts();
    const QSet<QString> Known(List.begin(), List.end());
    ASSERT_GE(List.size(), 4);
    EXPECT_EQ(List.mid(0, 4), (QStringList{QStringLiteral("Informace"), QStringLiteral("Varování!"),
                                           QStringLiteral("Chyba!"), QStringLiteral("Otázka")}));

    static const QRegularExpression Call(QStringLiteral(R"(\bTr[AG]\(\s*QStringLiteral\()"));
    static const QRegularExpression Piece(QStringLiteral(R"re(^\s*"((?:[^"\\]|\\.)*)")re"));
    int Seen = 0;
    QStringList Missing;
    QDirIterator Files(Root + QStringLiteral("/src/program"), {QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (Files.hasNext()) {
        QFile F(Files.next());
        ASSERT_TRUE(F.open(QIODevice::ReadOnly)) << F.fileName().toStdString();
        const QString Source = QString::fromUtf8(F.readAll());
        for (auto M = Call.globalMatch(Source); M.hasNext();) {
            qsizetype At = M.next().capturedEnd();
            QString Text;
            for (auto P = Piece.match(QStringView(Source).mid(At)); P.hasMatch();
                 P = Piece.match(QStringView(Source).mid(At))) {
                Text += Unescaped(P.captured(1));
                At += P.capturedEnd();
            }
            ++Seen;
            if (!Known.contains(Text))
                Missing << F.fileName() + QStringLiteral(": ") + Text;
        }
    }
    EXPECT_GT(Seen, 40);
    EXPECT_TRUE(Missing.isEmpty()) << Missing.join(u'\n').toStdString();
}

} // namespace
