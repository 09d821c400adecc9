// The demo form in the main window against zephro-server: what the clerk types, saves and drops,
// and the module information dialog over it.
#include "MainModulesFixture.h"

namespace {

class MainDemoForm : public MainModules
{
};

// A birth date typed as the clerk types it and saved without leaving the picker (the toolbar's
// key): a date the picker cannot read is not saved as no date at all; the user is told which text
// is wrong, the text stays to be corrected, and nothing reaches the database until it reads.
TEST_F(MainDemoForm, TheDemoFormSavesNoPersonWithABirthDateItCannotRead)
{
    const auto [F, Surname, Name, Born, Note] = OpenDemoForm();
    ASSERT_NE(F, nullptr) << Boxes().toStdString();
    ASSERT_TRUE(Surname && Name && Born);
    // Shown and active, so that the focus moves as for the user.
    W().Show();
    W().activateWindow();
    QApplication::processEvents();
    auto Type = [](QWidget *W, const QString &Text) {
        for (QChar C : Text) {
            QKeyEvent Down(QEvent::KeyPress, C.toUpper().unicode(), Qt::NoModifier, QString(C));
            QApplication::sendEvent(W, &Down);
            QKeyEvent Up(QEvent::KeyRelease, C.toUpper().unicode(), Qt::NoModifier, QString(C));
            QApplication::sendEvent(W, &Up);
        }
    };
    const QString Db = Server->DatabasePath();
    auto Rows = [&](const QString &Who) {
        return QueryValue(Db, QStringLiteral("SELECT count(*) || ':' || coalesce(group_concat(coalesce(narozen, '-')), '') "
                                             "FROM demo_osoby WHERE prijmeni = '%1'")
                                  .arg(Who))
            .value_or(QString());
    };
    const struct
    {
        const char *Surname;
        const char *Typed;
        TMsgDlgType Told;
        const char *Stored;
        bool LeftFirst = false; // Tab out of the field before the save, as a person does
    } Cases[] = {
        {"Únorová", "31.02.2000", mtWarning, "0:"},
        {"Písmenná", "9.dubna", mtWarning, "0:"},
        {"Přestupná", "29.02.2000", mtInformation, "1:2000-02-29 00:00:00"},
        {"Bezdatá", "", mtInformation, "1:-"},
        {"Opuštěná", "31.02.2001", mtWarning, "0:", true},
        {"Opuštěná písmenná", "zítra", mtWarning, "0:", true},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Surname);
        F->Frame->DBNew();
        const QString Who = QString::fromUtf8(C.Surname);
        Surname->SetText(Who);
        Name->SetText(QStringLiteral("Olga"));
        Born->SetFocus();
        ASSERT_TRUE(Born->Focused());
        Type(Born, QString::fromUtf8(C.Typed));
        ASSERT_EQ(Born->EditText(), QString::fromUtf8(C.Typed));
        if (C.LeftFirst) {
            Surname->SetFocus();
            ASSERT_FALSE(Born->Focused());
            EXPECT_EQ(Born->EditText(), QString::fromUtf8(C.Typed)) << "leaving the field keeps what was typed";
            EXPECT_FALSE(Born->Valid()) << "shown as invalid";
            QString Hint;
            EXPECT_TRUE(Born->GetHintData(Hint) && Hint.contains(QStringLiteral("není platné datum"))) << Hint.toStdString();
        }
        const size_t Before = Responder.Boxes.size();
        // A box takes the focus as a real one does (the picker then judges its text).
        Responder.Default = [&](const TMsgBoxResponder::TBox &B) {
            Surname->SetFocus();
            return TMsgBoxResponder::ResultOf(B.Default);
        };
        F->Frame->DBSave();
        ASSERT_EQ(Responder.Boxes.size(), Before + 1) << Boxes().toStdString();
        EXPECT_EQ(Responder.Boxes.back().Type, C.Told) << Boxes().toStdString();
        EXPECT_EQ(Rows(Who), QString::fromUtf8(C.Stored));
        if (C.Told == mtWarning) {
            EXPECT_TRUE(Responder.Boxes.back().Text.contains(QString::fromUtf8(C.Typed))) << Boxes().toStdString();
            EXPECT_EQ(Born->EditText(), QString::fromUtf8(C.Typed)) << "the typed text stays to be corrected";
            EXPECT_TRUE(Born->Focused());
            EXPECT_EQ(Born->SelLength(), Born->EditText().size()) << "selected, to be typed over";
            // Emptied, the person is saved without a date, as the user then chose.
            Born->SetValue(Null());
            F->Frame->DBSave();
            EXPECT_EQ(Rows(Who), QStringLiteral("1:-"));
        }
    }
}

// Once the person is saved, or the form starts another one, its fields no longer show themselves
// as changed (what they hold is what the database holds); a field edited after the save does.
TEST_F(MainDemoForm, TheDemoFormsFieldsShowNoChangeOnceSaved)
{
    const auto [F, Surname, Name, Born, Note] = OpenDemoForm();
    ASSERT_NE(F, nullptr) << Boxes().toStdString();
    ASSERT_TRUE(Surname && Name && Born && Note);
    const std::vector<TZpDataControl *> Shown{Surname, Name, Born, Note};
    auto Changed = [&] {
        QStringList L;
        for (TZpDataControl *C : Shown)
            if (C->Modified())
                L << C->Name();
        return L.join(u' ');
    };
    Surname->SetText(QStringLiteral("Uložená"));
    Name->SetText(QStringLiteral("Vlasta"));
    Born->SetDateTime(EncodeDate(2002, 3, 4));
    Note->Lines()->SetText(QStringLiteral("první"));
    ASSERT_EQ(Changed(), QStringLiteral("EditPrijmeni EditJmeno DateNarozen MemoPoznamka"));
    F->Frame->DBSave();
    ASSERT_EQ(Responder.Boxes.back().Type, mtInformation) << Boxes().toStdString();
    EXPECT_EQ(Changed(), QString()) << "saved";
    Name->SetText(QStringLiteral("Vlastimila"));
    EXPECT_EQ(Changed(), QStringLiteral("EditJmeno")) << "edited after the save";
    F->Frame->DBSave();
    EXPECT_EQ(Changed(), QString()) << "saved again";
    F->Frame->DBNew();
    EXPECT_EQ(Changed(), QString()) << "another person";
}

// Closing the demo form with a person typed in and not saved asks first: Cancel stays, No drops
// the person, Yes saves and closes; an untouched or saved form closes without a question.
TEST_F(MainDemoForm, DemoFormAsksBeforeAnUnsavedPersonIsDropped)
{
    TRecTMI *Rec = Menu(QStringLiteral("exDemoForm"));
    const QString Db = Server->DatabasePath();
    auto Count = [&](const char *Surname) {
        return QueryValue(Db, QStringLiteral("SELECT count(*) FROM demo_osoby WHERE prijmeni = '%1'").arg(QString::fromUtf8(Surname)))
            .value_or(QString());
    };
    auto Open = [&](const char *Surname) -> TRecLMB * {
        TRecLMB *F = W().LoadDLLFrame(Rec->WinFileName, Rec, false, true, nullptr);
        if (F && Surname) {
            dynamic_cast<TZpEdit *>(GetControlByName(F->Frame, QStringLiteral("EditPrijmeni")))->SetText(QString::fromUtf8(Surname));
            dynamic_cast<TZpEdit *>(GetControlByName(F->Frame, QStringLiteral("EditJmeno")))->SetText(QStringLiteral("Ema"));
        }
        return F;
    };
    auto Close = [&](TRecLMB *F) { return W().cmdModClose(QStringLiteral("CloseModIndex:%1").arg(F->MID), nullptr); };
    const struct
    {
        const char *Surname; // nullptr: the form is left as it opened
        int Answer;
        bool Closes;
        const char *Saved;
    } Cases[] = {
        {nullptr, mrNone, true, nullptr},
        {"Zavíraná", mrCancel, false, "0"},
        {"Zahozená", mrNo, true, "0"},
        {"Uložená", mrYes, true, "1"},
    };
    // The first box's text and kind, copied while it is asked: the texts of a closed module's
    // boxes go with its library.
    QStringList Asked;
    int Answer = mrNone;
    Responder.Default = [&](const TMsgBoxResponder::TBox &B) {
        Asked << QString(B.Text.constData(), B.Text.size()) + (B.Type == mtConfirmation ? QStringLiteral(" ?") : QString());
        return Asked.size() == 1 ? Answer : TMsgBoxResponder::ResultOf(B.Default);
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Surname ? C.Surname : "untouched");
        TRecLMB *F = Open(C.Surname);
        ASSERT_NE(F, nullptr);
        Asked.clear();
        Answer = C.Answer;
        EXPECT_EQ(Close(F), C.Closes);
        if (!C.Surname) {
            EXPECT_TRUE(Asked.isEmpty()) << "nothing to ask about: " << Asked.join(u'|').toStdString();
            continue;
        }
        ASSERT_FALSE(Asked.isEmpty());
        EXPECT_TRUE(Asked[0].contains(QStringLiteral("není uložena")) && Asked[0].endsWith(QStringLiteral(" ?")))
            << Asked.join(u'|').toStdString();
        EXPECT_EQ(Count(C.Surname), QString::fromLatin1(C.Saved));
        if (!C.Closes) {
            // Still there: saved, it closes without a question.
            F->Frame->DBSave();
            Asked.clear();
            EXPECT_TRUE(Close(F));
            EXPECT_TRUE(Asked.isEmpty()) << Asked.join(u'|').toStdString();
        }
    }
}

// "New" on the demo form with a person typed in and not saved asks first, as closing does: Cancel
// keeps the person on the form, No drops it, Yes saves it and starts the next; an untouched or saved
// form starts anew without a question.
TEST_F(MainDemoForm, DemoFormAsksBeforeNewDropsAnUnsavedPerson)
{
    const auto [F, Surname, Name, Born, Note] = OpenDemoForm();
    ASSERT_NE(F, nullptr) << Boxes().toStdString();
    ASSERT_TRUE(Surname && Name);
    const QString Db = Server->DatabasePath();
    auto Count = [&](const char *Who) {
        return QueryValue(Db, QStringLiteral("SELECT count(*) FROM demo_osoby WHERE prijmeni = '%1'").arg(QString::fromUtf8(Who)))
            .value_or(QString());
    };
    QStringList Asked;
    int Answer = mrNone;
    Responder.Default = [&](const TMsgBoxResponder::TBox &B) {
        Asked << QString(B.Text.constData(), B.Text.size()) + (B.Type == mtConfirmation ? QStringLiteral(" ?") : QString());
        return Asked.size() == 1 ? Answer : TMsgBoxResponder::ResultOf(B.Default);
    };
    const struct
    {
        const char *Surname; // nullptr: the form is left as it is
        int Answer;
        bool Cleared;
        const char *Saved;
    } Cases[] = {
        {nullptr, mrNone, true, nullptr},
        {"Ponechaná", mrCancel, false, "0"},
        {"Zahozená", mrNo, true, "0"},
        {"Uložená", mrYes, true, "1"},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Surname ? C.Surname : "untouched");
        if (C.Surname) {
            Surname->SetText(QString::fromUtf8(C.Surname));
            Name->SetText(QStringLiteral("Ema"));
        }
        Asked.clear();
        Answer = C.Answer;
        F->Frame->DBNew();
        EXPECT_EQ(Surname->Text().isEmpty(), C.Cleared);
        if (!C.Surname) {
            EXPECT_TRUE(Asked.isEmpty()) << Asked.join(u'|').toStdString();
            continue;
        }
        ASSERT_FALSE(Asked.isEmpty());
        EXPECT_TRUE(Asked[0].contains(QStringLiteral("není uložena")) && Asked[0].endsWith(QStringLiteral(" ?")))
            << Asked.join(u'|').toStdString();
        EXPECT_EQ(Count(C.Surname), QString::fromLatin1(C.Saved));
    }
    // The person kept on the form, saved: "New" asks no more.
    Surname->SetText(QStringLiteral("Uložená později"));
    Name->SetText(QStringLiteral("Ema"));
    F->Frame->DBSave();
    Asked.clear();
    F->Frame->DBNew();
    EXPECT_TRUE(Asked.isEmpty()) << Asked.join(u'|').toStdString();
    EXPECT_TRUE(Surname->Text().isEmpty());
}

// The demo form's fields stand in one column beside their captions: the box of every edit, the
// picker, the combo and the memo starts where the year's radio group and the check box start, and
// ends where they end (an edit's own label strip, left empty, took a third of its width).
TEST_F(MainDemoForm, TheDemoFormsFieldsStandInOneColumn)
{
    TRecTMI *Rec = Menu(QStringLiteral("exDemoForm"));
    TRecLMB *F = W().LoadDLLFrame(Rec->WinFileName, Rec, false, true, nullptr);
    ASSERT_NE(F, nullptr) << Boxes().toStdString();
    auto *Fields = dynamic_cast<TWinControl *>(GetControlByName(F->Frame, QStringLiteral("ScrollFields")));
    ASSERT_NE(Fields, nullptr);
    std::set<int> Lefts, Rights;
    int Boxes = 0;
    for (int i = 0; i < Fields->ControlCount(); ++i) {
        TControl *C = Fields->Controls(i);
        if (dynamic_cast<TZpLabel *>(C) || !C->Visible())
            continue;
        int Left = C->Left();
        if (auto *L = dynamic_cast<TZpLabeledEditControl *>(C))
            Left += L->Width() - L->SubComponentWidth();
        Lefts.insert(Left);
        Rights.insert(C->Left() + C->Width());
        ++Boxes;
    }
    EXPECT_EQ(Boxes, 7);
    EXPECT_EQ(Lefts.size(), 1u) << *Lefts.begin() << " .. " << *Lefts.rbegin();
    EXPECT_EQ(Rights.size(), 1u);
}

// The form offers the fields of study the people on the server have, exactly: the list's own data
// (one that no person has is not offered, one that people have is not missing).
TEST_F(MainDemoForm, TheDemoFormOffersTheFieldsThePeopleHave)
{
    ASSERT_EQ(ExecSql(Server->DatabasePath(), QStringLiteral("UPDATE demo_osoby SET obor = 'Archeologie' WHERE id = 1")),
              QString());
    const auto [F, Surname, Name, Born, Note] = OpenDemoForm();
    ASSERT_NE(F, nullptr) << Boxes().toStdString();
    auto *Obor = dynamic_cast<TZpComboBox *>(GetControlByName(F->Frame, QStringLiteral("ComboObor")));
    ASSERT_NE(Obor, nullptr);
    QStringList Offered;
    for (int i = 0; i < Obor->Items()->Count(); ++i)
        Offered << Obor->Items()->Strings(i);
    const QString Have = QueryValue(Server->DatabasePath(),
                                    QStringLiteral("SELECT group_concat(obor, '|') FROM (SELECT DISTINCT obor FROM "
                                                   "demo_osoby ORDER BY obor)"))
                             .value_or(QString());
    EXPECT_EQ(Offered.join(u'|'), Have);
    EXPECT_TRUE(Offered.contains(QStringLiteral("Historie")));
    EXPECT_TRUE(Offered.contains(QStringLiteral("Archeologie")));
    EXPECT_FALSE(Offered.contains(QStringLiteral("Biologie")));
    EXPECT_TRUE(Responder.Boxes.empty()) << Boxes().toStdString();
}

// The module bar's information button over a running module opens the information dialog (no
// refusal): the module's name in the menu, its version on the server, its library and the hash,
// and a button of its own that closes it (Enter and Esc too).
TEST_F(MainDemoForm, TheInformationButtonShowsTheRunningModulesData)
{
    Menu(QStringLiteral("exDlgModInfo"), 1);
    const auto [F, Surname, Name, Born, Note] = OpenDemoForm();
    ASSERT_NE(F, nullptr) << Boxes().toStdString();
    QString Shown, Caption;
    bool Closer = false;
    int Result = mrNone;
    // Copies: a literal of the library is gone with it once the dialog has closed.
    auto Copy = [](const QString &S) { return QString(S.constData(), S.size()); };
    TModalForms Modal([&](TCustomForm *Form) {
        Caption = Copy(Form->Caption());
        // The dialog's frame (the library's) holds the text.
        TCustomZpImBtn *Ok = nullptr;
        for (int i = 0; i < Form->ControlCount(); ++i)
            if (TControl *Frame = Form->Controls(i)) {
                if (auto *C = dynamic_cast<TControl *>(Frame->FindComponent(QStringLiteral("LabelInfo"))); C && Shown.isEmpty())
                    Shown = Copy(C->Caption());
                if (auto *B = dynamic_cast<TCustomZpImBtn *>(Frame->FindComponent(QStringLiteral("ZpImBtnOK"))))
                    Ok = B;
            }
        // Its own button closes it, as Enter and Esc do.
        Closer = Ok && Ok->Visible() && Ok->Default() && Ok->Cancel();
        if (Ok)
            Ok->Press();
        if (Form->ModalResult() != mrOk)
            Form->SetModalResult(mrCancel);
        Result = Form->ModalResult();
    });
    const size_t Before = Responder.Boxes.size();
    W().cmdModInfo(QString(), F);
    EXPECT_EQ(Responder.Boxes.size(), Before) << Boxes().toStdString();
    EXPECT_EQ(Caption, QStringLiteral("Informace o modulu"));
    EXPECT_TRUE(Closer) << "a shown button that Enter and Esc press";
    EXPECT_EQ(Result, mrOk) << "the button closes the dialog";
    const QString Hash = QueryValue(Server->DatabasePath(),
                                    QStringLiteral("SELECT hash FROM module_versions WHERE name = 'exDemoForm.so'"))
                             .value_or(QStringLiteral("?"));
    EXPECT_TRUE(Shown.contains(QStringLiteral("Nová osoba"))) << Shown.toStdString();
    EXPECT_TRUE(Shown.contains(QStringLiteral("2025.1.3"))) << Shown.toStdString();
    EXPECT_TRUE(Shown.contains(QStringLiteral("exDemoForm.so"))) << Shown.toStdString();
    EXPECT_TRUE(Shown.contains(Hash.toHtmlEscaped())) << Shown.toStdString() << " / " << Hash.toStdString();
}

// Every box of the demo form closes with Enter and with Esc: its default and its cancel button are
// among the buttons it shows (a message box whose default button is not shown takes no Enter).
TEST_F(MainDemoForm, TheDemoFormsBoxesCloseWithEnterAndEsc)
{
    const auto [F, Surname, Name, Born, Note] = OpenDemoForm();
    ASSERT_NE(F, nullptr) << Boxes().toStdString();
    ASSERT_TRUE(Surname && Name);
    // Copied while asked: the texts of a closed module's boxes go with its library.
    struct TSeen
    {
        QString Text;
        TMsgDlgButtons Buttons;
        TMsgDlgBtn Default, Escape;
    };
    std::vector<TSeen> Seen;
    Responder.Default = [&](const TMsgBoxResponder::TBox &B) {
        Seen.push_back({QString(B.Text.constData(), B.Text.size()), B.Buttons, B.Default, B.Escape});
        return B.Buttons.Contains(mbCancel) ? int(mrCancel) : TMsgBoxResponder::ResultOf(B.Default);
    };
    F->Frame->DBSave(); // no surname
    Surname->SetText(QStringLiteral("Enterová"));
    F->Frame->DBSave(); // no first name
    Name->SetText(QStringLiteral("Iva"));
    F->Frame->DBSave(); // saved
    ASSERT_EQ(ExecSql(Server->DatabasePath(), QStringLiteral("DELETE FROM demo_osoby WHERE prijmeni = 'Enterová'")),
              QString());
    F->Frame->DBSave(); // deleted meanwhile
    Name->SetText(QStringLiteral("Ivana"));
    EXPECT_FALSE(W().cmdModClose(QStringLiteral("CloseModIndex:%1").arg(F->MID), nullptr)); // unsaved: asked, stays
    ASSERT_EQ(Seen.size(), 5u) << Boxes().toStdString();
    for (const TSeen &S : Seen) {
        SCOPED_TRACE(S.Text.toStdString());
        EXPECT_TRUE(S.Buttons.Contains(S.Default)) << "Enter";
        EXPECT_TRUE(S.Buttons.Contains(S.Escape)) << "Esc";
    }
}

} // namespace
