// Translating a program form of 1,000 labels with a table of 20,000 sentences (the form's own
// among those of 19 other forms and constants), beside setting the same captions from a QHash
// keyed by the labels' names. Each run alternates two languages, so that every caption changes.
#include "WidgetBenchSupport.h"

#include "program/language/Lng.h"

#include "package/controls/ZpLabel.h"
#include "package/visual/ZpForm.h"

#include <benchmark/benchmark.h>

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

namespace {

// One shared TBench holds a form with its labels and, for each of two languages, a sentence table
// and a hash of the same translations. Both benchmarks work on those same labels: one lets the
// table translate the whole form, the other looks up each label's name and sets the text itself.
// Each flips Turn between 0 and 1 to switch languages. Building the tables happens on the first
// call of Bench(), before a timed loop starts.
constexpr int cControls = 1000;
constexpr int cSentences = 20000;
// The three constants belong together: 19 other forms and the bench's own, at 1,000 sentences
// each, make the 20,000. Changing one alone shifts how the table is filled below.
constexpr int cOtherForms = 19;

// Form, component name and texts tell the sentences apart; the ID, class and property are the same
// for all of them. The caller receives ownership and passes it on to the table.
std::unique_ptr<TLngVeta> Sentence(const QString &Form, const QString &Name, const QString &Czech,
                                   const QString &Translated)
{
    auto V = std::make_unique<TLngVeta>();
    V->VetaOriginalID = QStringLiteral("1");
    V->FormFrame = Form;
    V->Komponenta = Name;
    V->Trida = QStringLiteral("TZpLabel");
    V->NazevProperty = QStringLiteral("Caption");
    V->TxtOriginal = Czech;
    V->TxtPrelozeno = Translated;
    return V;
}

struct TBench
{
    std::unique_ptr<TZpForm> Form;
    std::vector<TZpLabel *> Labels;
    TLng Tables[2];
    QHash<QString, QString> Captions[2];

    TBench() : Form(std::make_unique<TZpForm>(nullptr))
    {
        Form->SetName(QStringLiteral("FormBench"));
        Form->SetTranslateModul(trmZephro);
        for (int i = 0; i < cControls; ++i) {
            auto *L = new TZpLabel(Form.get());
            L->SetName(QStringLiteral("lbl%1").arg(i));
            L->SetParent(Form.get());
            // With auto-size off, the bounds set next do not follow the length of the caption.
            L->SetAutoSize(false);
            L->SetBounds(8 + (i % 10) * 100, 8 + (i / 10) * 18, 96, 17);
            L->SetText(QStringLiteral("Popisek %1").arg(i));
            Labels.push_back(L);
        }
        const QString Codes[2] = {QStringLiteral("en"), QStringLiteral("de")};
        for (int t = 0; t < 2; ++t) {
            TLng &Lng = Tables[t];
            Lng.SetLibName(QStringLiteral("Zephro"));
            Lng.SetJazyk(Codes[t]);
            // Integer division gives 9 * 1,000 = 9,000, so the form's own sentences sit in the
            // middle of the table, after those of FormJiny0 to FormJiny8 and before those of
            // FormJiny9 to FormJiny18.
            const int OwnAt = cOtherForms / 2 * cControls;
            int Other = 0;
            while (Lng.Count() < cSentences) {
                if (Lng.Count() == OwnAt) {
                    for (int i = 0; i < cControls; ++i) {
                        const QString Name = QStringLiteral("lbl%1").arg(i);
                        // The language code makes the two translations differ, as in "en label 5"
                        // and "de label 5", so switching tables changes the text.
                        const QString Translated = Codes[t] + QStringLiteral(" label %1").arg(i);
                        Lng.Add(Sentence(QStringLiteral("FormBench"), Name, QStringLiteral("Popisek %1").arg(i),
                                         Translated));
                        Captions[t].insert(Name, Translated);
                    }
                    // Goes back to the size test, because the block has just added 1,000
                    // sentences. The count is then 10,000, so the block does not run again for
                    // this table.
                    continue;
                }
                const int Form = Other / cControls, I = Other % cControls;
                Lng.Add(Sentence(QStringLiteral("FormJiny%1").arg(Form), QStringLiteral("lbl%1").arg(I),
                                 QStringLiteral("Text %1").arg(Other), QStringLiteral("Text %1").arg(Other)));
                ++Other;
            }
        }
    }
};

// Made once the application exists and left to the process's end: its widgets must not be
// destroyed after the application object.
TBench &Bench()
{
    static TBench *B = new TBench;
    return *B;
}

void BM_TLngPrelozWinControl(benchmark::State &State)
{
    TBench &B = Bench();
    int Turn = 0;
    for (auto _ : State) {
        B.Tables[Turn].PrelozWinControl(B.Form.get(), QString(), QString(), trmAuto);
        Turn = 1 - Turn;
    }
    // The last label stands for the rest. " label " occurs in both translations but not in the
    // original "Popisek 999", so its absence means that nothing was translated.
    if (!B.Labels.back()->Text().contains(QStringLiteral(" label ")))
        State.SkipWithError("the captions were not translated");
    State.SetItemsProcessed(State.iterations() * cControls);
}
BENCHMARK(BM_TLngPrelozWinControl)->Unit(benchmark::kMillisecond);

void BM_QHashCaptions(benchmark::State &State)
{
    TBench &B = Bench();
    int Turn = 0;
    for (auto _ : State) {
        const QHash<QString, QString> &Captions = B.Captions[Turn];
        for (TZpLabel *L : B.Labels)
            L->SetText(Captions.value(L->Name()));
        Turn = 1 - Turn;
    }
    State.SetItemsProcessed(State.iterations() * cControls);
}
BENCHMARK(BM_QHashCaptions)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return WidgetBench::Main(argc, argv);
}
