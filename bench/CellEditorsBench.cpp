// The cell editors' typing beside Qt's counterparts: 20 keys into a masked edit with ranges, each
// key through the window's key events and ending with the edit painted into an image, beside a
// line edit with an input mask; and a combo of 10,000 items opened and given one completing key
// (the completion searching most of the list), painted, beside an editable combo box with an
// inline completer.
#include "package/editors/CCombo_ComboBox.h"
#include "package/editors/CoolEdit.h"
#include "package/visual/ZpCore.h"
#include "platform/Forms.h"

#include "WidgetBenchSupport.h"

#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using TClockT = std::chrono::steady_clock;

using WidgetBench::MsSince;
using WidgetBench::ReportLatency;

// 20 digits for five groups of four.
const QString cDigits = QStringLiteral("20261231235904051999");
// Five groups of four places take the 20 digits of cDigits, one key for each place. The dashes are
// part of the mask and are never typed.
const QString cMask = QStringLiteral("____-____-____-____-____");
// One range for each group of the mask, in the same order. Read in fours, cDigits is 2026, 1231,
// 2359, 0405 and 1999, and each number lies inside its range, three of them right on the upper
// bound. Digits outside the ranges could not be relied on to come back unchanged, which the check
// after the keys needs.
const QString cIntervals = QStringLiteral("2000-2100;0101-1231;0000-2359;0000-9999;1000-1999");

// Each key is a sample of its own, from the key event to the painted image, so 50 iterations of 20
// keys give 1,000 samples.
void BM_CoolEditMaskedKeyToFrame(benchmark::State &State)
{
    std::vector<double> Ms;
    for (auto _ : State) {
        State.PauseTiming();
        // A new form and edit for each iteration, so the typing starts from an empty mask and not
        // from the digits of the round before.
        std::unique_ptr<WidgetBench::TBenchForm> Form(NewForm<WidgetBench::TBenchForm>(96));
        Form->SetBounds(0, 0, 320, 60);
        Form->Show();
        auto *E = new TCoolEdit(Form.get());
        E->SetParent(Form.get());
        E->SetBounds(8, 8, 300, 21);
        E->SetMask_Intervals(cIntervals);
        E->SetMask(cMask);
        E->SetFocus();
        E->SelectAll();
        QImage Img(E->size(), QImage::Format_ARGB32_Premultiplied);
        // Painted once before the timing, so that the cost of a first paint does not fall on the
        // first key's sample.
        E->render(&Img);
        State.ResumeTiming();
        for (QChar C : cDigits) {
            const auto T0 = TClockT::now();
            WidgetBench::Key(E, C.unicode(), QString(C));
            E->render(&Img);
            benchmark::DoNotOptimize(Img.constBits());
            Ms.push_back(MsSince(T0));
        }
        State.PauseTiming();
        // The text is read before the form is reset, as the edit was created on that form and is
        // not touched afterwards. It is compared with the bare digits, without the dashes.
        const bool Lost = E->Text() != cDigits;
        Form.reset();
        if (Lost) {
            State.SkipWithError("lost keys");
            break;
        }
        State.ResumeTiming();
    }
    ReportLatency(State, Ms);
}
BENCHMARK(BM_CoolEditMaskedKeyToFrame)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_QLineEditInputMaskKeyToFrame(benchmark::State &State)
{
    std::vector<double> Ms;
    for (auto _ : State) {
        State.PauseTiming();
        QLineEdit Edit;
        // In Qt's mask a 9 is a required digit, and the part after the semicolon sets the
        // character shown in blank places. Such a mask knows no ranges, so this side only checks
        // that a digit was typed.
        Edit.setInputMask(QStringLiteral("9999-9999-9999-9999-9999;_"));
        Edit.resize(300, 21);
        Edit.show();
        Edit.setFocus();
        Edit.selectAll();
        QImage Img(Edit.size(), QImage::Format_ARGB32_Premultiplied);
        Edit.render(&Img);
        State.ResumeTiming();
        for (QChar C : cDigits) {
            const auto T0 = TClockT::now();
            WidgetBench::Key(&Edit, C.unicode(), QString(C));
            Edit.render(&Img);
            benchmark::DoNotOptimize(Img.constBits());
            Ms.push_back(MsSince(T0));
        }
        State.PauseTiming();
        // QLineEdit returns the mask's separators as part of its text, so the dashes are taken out
        // before comparing.
        if (QString(Edit.text()).remove(u'-') != cDigits) {
            State.SkipWithError("lost keys");
            break;
        }
        State.ResumeTiming();
    }
    ReportLatency(State, Ms);
}
BENCHMARK(BM_QLineEditInputMaskKeyToFrame)->Unit(benchmark::kMillisecond)->Iterations(50);

// Must stay above 9990, or the item that both completions are checked against does not exist.
constexpr int cItems = 10000;

QStringList ManyItems()
{
    QStringList L;
    L.reserve(cItems);
    // Padding to five digits makes 990 "item 00990" and 9990 "item 09990". With "9" typed after
    // "item 099" the start is "item 0999", and the first item beginning so is number 9990, so a
    // search from the top passes 9,990 items first.
    for (int I = 0; I < cItems; ++I)
        L << QStringLiteral("item %1").arg(I, 5, 10, QChar(u'0'));
    return L;
}

// The typed start before the completing key: its completion is item 9990.
const QString cTyped = QStringLiteral("item 099");

// The form and the filled combo serve all iterations; only the text and the caret are put back
// between them.
void BM_CoolComboBox10000OpenAndCompletingKey(benchmark::State &State)
{
    const QStringList Items = ManyItems();
    std::unique_ptr<WidgetBench::TBenchForm> Form(NewForm<WidgetBench::TBenchForm>(96));
    Form->SetBounds(0, 0, 320, 300);
    Form->Show();
    auto *C = new TCoolComboBox(Form.get());
    C->SetParent(Form.get());
    C->SetBounds(8, 8, 200, 21);
    C->SetButtonVisible(true);
    for (const QString &S : Items)
        C->Items()->Add(S);
    QImage EditImg(C->size(), QImage::Format_ARGB32_Premultiplied);
    QImage ListImg;
    std::vector<double> Ms;
    for (auto _ : State) {
        State.PauseTiming();
        // The round before left the completed text in the edit, so the typed start is set again,
        // untimed.
        C->SetText(cTyped);
        C->EditX()->SetFocus();
        C->EditX()->SetSelStart(int(cTyped.size()));
        State.ResumeTiming();
        // One sample covers opening the list, the key and both paintings.
        const auto T0 = TClockT::now();
        C->ShowDropDownPanel();
        // Opening selects the text; the caret goes back behind the typed start.
        C->EditX()->SetSelStart(int(cTyped.size()));
        WidgetBench::Key(C->EditX(), '9', QStringLiteral("9"));
        C->render(&EditImg);
        TCoolListBox *L = C->ListBox();
        // The image is made again only when the list's size differs, so later rounds normally
        // reuse it.
        if (ListImg.size() != L->size())
            ListImg = QImage(L->size(), QImage::Format_ARGB32_Premultiplied);
        L->render(&ListImg);
        benchmark::DoNotOptimize(ListImg.constBits());
        Ms.push_back(MsSince(T0));
        State.PauseTiming();
        C->HideDropDownPanel(false);
        if (C->Text() != QStringLiteral("item 09990")) {
            State.SkipWithError("no completion");
            break;
        }
        State.ResumeTiming();
    }
    ReportLatency(State, Ms);
    Form.reset();
}
BENCHMARK(BM_CoolComboBox10000OpenAndCompletingKey)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_QComboBoxCompleter10000OpenAndCompletingKey(benchmark::State &State)
{
    const QStringList Items = ManyItems();
    QComboBox Box;
    // Has to come before the completer is used: a combo box that is not editable has no line edit
    // and returns a null completer.
    Box.setEditable(true);
    Box.addItems(Items);
    Box.setMaxVisibleItems(8);
    // Inline completion writes the found item into the line edit, where the check after the key
    // reads it.
    Box.completer()->setCompletionMode(QCompleter::InlineCompletion);
    Box.completer()->setCaseSensitivity(Qt::CaseSensitive);
    Box.resize(200, 21);
    Box.show();
    // The line edit wires its completer up when it gets the focus; the offscreen window is never
    // active, so the focus is given as the window system would.
    QFocusEvent FocusIn(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(Box.lineEdit(), &FocusIn);
    QImage BoxImg(Box.size(), QImage::Format_ARGB32_Premultiplied);
    QImage ListImg;
    std::vector<double> Ms;
    for (auto _ : State) {
        State.PauseTiming();
        Box.lineEdit()->setText(cTyped);
        Box.lineEdit()->setFocus();
        Box.lineEdit()->setCursorPosition(int(cTyped.size()));
        State.ResumeTiming();
        const auto T0 = TClockT::now();
        Box.showPopup();
        WidgetBench::Key(Box.lineEdit(), '9', QStringLiteral("9"));
        Box.render(&BoxImg);
        // The view sits inside a popup container; its window is painted so that the frame around
        // the list counts too.
        QWidget *Popup = Box.view()->window();
        if (ListImg.size() != Popup->size())
            ListImg = QImage(Popup->size(), QImage::Format_ARGB32_Premultiplied);
        Popup->render(&ListImg);
        benchmark::DoNotOptimize(ListImg.constBits());
        Ms.push_back(MsSince(T0));
        State.PauseTiming();
        Box.hidePopup();
        if (Box.lineEdit()->text() != QStringLiteral("item 09990")) {
            State.SkipWithError("no completion");
            break;
        }
        State.ResumeTiming();
    }
    ReportLatency(State, Ms);
}
BENCHMARK(BM_QComboBoxCompleter10000OpenAndCompletingKey)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char **argv)
{
    return WidgetBench::Main(argc, argv);
}
