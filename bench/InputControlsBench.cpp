// Key-to-painted-frame latency of the package's edit and memo beside Qt's line edit with a
// regular-expression validator and its plain-text edit: each key goes through the window's key
// event and ends with the control painted into an image.
#include "package/controls/ZpEdit.h"
#include "package/controls/ZpMemo.h"
#include "package/foundation/ZpRegExpr.h"
#include "package/visual/ZpCore.h"
#include "platform/Forms.h"

#include "WidgetBenchSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QTextCursor>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using TClockT = std::chrono::steady_clock;

using WidgetBench::MsSince;
using WidgetBench::ReportLatency;

// Sends one key press and returns when the widget has handled it. Qt's codes for letter keys equal
// the upper-case characters, so 'a' is sent with code 0x41 while the event's text stays "a". The
// event can live on the stack because sendEvent does not take ownership.
void Key(QWidget *W, QChar C)
{
    QKeyEvent Down(QEvent::KeyPress, C.toUpper().unicode(), Qt::NoModifier, QString(C));
    QApplication::sendEvent(W, &Down);
}

// 200 characters of a mail address.
QString MailKeys()
{
    // Nine characters plus eight for each ".student" first reach 188 after 23 rounds, at 193. The
    // cut to 188 leaves ".st" of the last one, and the 11 characters of the domain part follow.
    QString S = QStringLiteral("jan.novak");
    while (S.size() < 188)
        S += QStringLiteral(".student");
    return S.left(188) + QStringLiteral("@example.cz");
}

void BM_ZpEditMailKeyToFrame(benchmark::State &State)
{
    const QString Keys = MailKeys();
    for (auto _ : State) {
        State.PauseTiming();
        std::unique_ptr<TForm> Form(NewForm<TForm>(nullptr));
        Form->SetBounds(0, 0, 420, 60);
        Form->Show();
        auto *E = new TZpEdit(Form.get());
        E->SetParent(Form.get());
        E->SetBounds(8, 8, 400, 21);
        // Set before the first key, so each character is typed into an edit that already has the
        // mask. The Qt counterpart gets the expression for the same mask.
        E->SetMask(exmEMail);
        E->SetFocus();
        QImage Img(E->size(), QImage::Format_ARGB32_Premultiplied);
        std::vector<double> Ms;
        State.ResumeTiming();
        for (QChar C : Keys) {
            // A sample runs from before the key event until the control is painted, so it holds
            // both handling and drawing.
            const auto T0 = TClockT::now();
            Key(E, C);
            E->render(&Img);
            benchmark::DoNotOptimize(Img.constBits());
            Ms.push_back(MsSince(T0));
        }
        State.PauseTiming();
        // The complete text is compared, so a rejected, lost or reordered key fails the run, and
        // the finished address must also satisfy the edit.
        if (E->Text() != Keys || !E->Valid())
            State.SkipWithError("lost keys");
        ReportLatency(State, Ms);
        Form.reset();
        State.ResumeTiming();
    }
}
BENCHMARK(BM_ZpEditMailKeyToFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_QLineEditMailKeyToFrame(benchmark::State &State)
{
    const QString Keys = MailKeys();
    for (auto _ : State) {
        State.PauseTiming();
        QLineEdit Edit;
        // setValidator does not take ownership, so the validator is a local that lives as long as
        // the typing loop.
        QRegularExpressionValidator V(QRegularExpression(GetRegMask(exmEMail)));
        Edit.setValidator(&V);
        Edit.resize(400, 21);
        Edit.show();
        QImage Img(Edit.size(), QImage::Format_ARGB32_Premultiplied);
        std::vector<double> Ms;
        State.ResumeTiming();
        for (QChar C : Keys) {
            const auto T0 = TClockT::now();
            Key(&Edit, C);
            Edit.render(&Img);
            benchmark::DoNotOptimize(Img.constBits());
            Ms.push_back(MsSince(T0));
        }
        State.PauseTiming();
        ReportLatency(State, Ms);
        State.ResumeTiming();
    }
}
BENCHMARK(BM_QLineEditMailKeyToFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

// One iteration of the typing benchmarks sends 300 keys into a text of 10,000 lines, which gives
// 300 latency samples.
constexpr int cLines = 10000, cKeys = 300;

QString BigText()
{
    QStringList L;
    for (int I = 0; I < cLines; ++I)
        L << QStringLiteral("Zápis %1: student si zapsal předmět, termín zkoušky v pondělí").arg(I);
    // The separator stands only between lines, so 10,000 lines hold 9,999 line breaks and the text
    // does not end with an empty line.
    return L.join(QStringLiteral("\r\n"));
}

void BM_ZpMemoTyping10000Lines(benchmark::State &State)
{
    const QString Text = BigText();
    for (auto _ : State) {
        State.PauseTiming();
        std::unique_ptr<TForm> Form(NewForm<TForm>(nullptr));
        Form->SetBounds(0, 0, 820, 620);
        Form->Show();
        auto *M = new TZpMemo(Form.get());
        M->SetParent(Form.get());
        M->SetBounds(0, 0, 800, 600);
        M->SetScrollBars(WS_VSCROLL);
        M->SetWordWrap(false);
        M->Lines()->SetText(Text);
        M->SetFocus();
        // Puts the caret in the middle of the text, so every key is inserted with about 5,000
        // lines before it and as many after it. The text must already be set.
        M->SetSelStart(int(Text.size() / 2));
        QImage Img(M->size(), QImage::Format_ARGB32_Premultiplied);
        // The first frame is painted before timing starts, so any work done only for it does not
        // distort the first key's sample.
        M->render(&Img);
        std::vector<double> Ms;
        State.ResumeTiming();
        for (int I = 0; I < cKeys; ++I) {
            const auto T0 = TClockT::now();
            // Cycles through a to z. The 300 keys make 11 full rounds and 14 more letters, so the
            // last one is 'n'.
            Key(M, QChar(u'a' + I % 26));
            M->render(&Img);
            benchmark::DoNotOptimize(Img.constBits());
            Ms.push_back(MsSince(T0));
        }
        State.PauseTiming();
        // Each key must add exactly one character. Only the length is compared, which is enough to
        // notice a dropped key.
        if (M->Text().size() != Text.size() + cKeys)
            State.SkipWithError("lost keys");
        ReportLatency(State, Ms);
        Form.reset();
        State.ResumeTiming();
    }
}
BENCHMARK(BM_ZpMemoTyping10000Lines)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_QPlainTextEditTyping10000Lines(benchmark::State &State)
{
    const QString Text = BigText();
    for (auto _ : State) {
        State.PauseTiming();
        QPlainTextEdit Edit;
        Edit.setLineWrapMode(QPlainTextEdit::NoWrap);
        Edit.resize(800, 600);
        // Works on a copy because replace changes the string in place. Afterwards each line break
        // is one character, which the caret position below has to take into account.
        Edit.setPlainText(QString(Text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        Edit.show();
        QTextCursor Cur(Edit.document());
        // Half of the original length includes about 5,000 line breaks, each now one character
        // shorter. Subtracting cLines / 2 = 5000 puts the caret at about the same place in the
        // text as in the memo benchmark.
        Cur.setPosition(int(Text.size() / 2) - cLines / 2);
        Edit.setTextCursor(Cur);
        QImage Img(Edit.size(), QImage::Format_ARGB32_Premultiplied);
        Edit.render(&Img);
        std::vector<double> Ms;
        State.ResumeTiming();
        for (int I = 0; I < cKeys; ++I) {
            const auto T0 = TClockT::now();
            Key(&Edit, QChar(u'a' + I % 26));
            Edit.render(&Img);
            benchmark::DoNotOptimize(Img.constBits());
            Ms.push_back(MsSince(T0));
        }
        State.PauseTiming();
        ReportLatency(State, Ms);
        State.ResumeTiming();
    }
}
BENCHMARK(BM_QPlainTextEditTyping10000Lines)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return WidgetBench::Main(argc, argv, [] {
        // The font applies to the whole application, so the package's controls and Qt's are
        // measured with the same one. Its size is in pixels, which keeps the glyphs the same size
        // whatever the screen's DPI.
        QFont F(QStringLiteral("DejaVu Sans"));
        F.setPixelSize(12);
        QApplication::setFont(F);
    });
}
