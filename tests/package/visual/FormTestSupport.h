#pragma once
// The test main form: it hands out its colour scheme (WM_APP+8/9 through the form base), counts
// the objects it is asked to translate (WM_APP+35) and translates single texts from a small table
// (WM_APP+36), as the real main window does with the server's language table.
#include "ZpWinControlTestSupport.h"

#include "package/visual/ZpForm.h"
#include "platform/Forms.h"

#include <QHash>

#include <vector>

namespace FormTest {

class TTestMainForm : public TZpForm
{
public:
    TTestMainForm() : TZpForm(nullptr), Scheme(new TZephroStyle(this)) { SetZephroStyle(Scheme); }
    void WndProc(TMessage &Message) override
    {
        if (Message.Msg == WM_ZP_TRANSLATE_OBJECT) {
            if (TWinControl *Object = ZpMessageFormOrFrame(Message))
                Translated.push_back(Object);
            return;
        }
        if (Message.Msg == WM_ZP_TRANSLATE_TEXT) {
            if (auto *Rec = ZpMessageObject<TRecTrConst>(Message)) {
                Requests.push_back(Rec->Nazev);
                Objects.push_back(Rec->AObject);
                if (Table.contains(Rec->Text))
                    Rec->Text = Table.value(Rec->Text);
            }
            return;
        }
        TZpForm::WndProc(Message);
    }

    TZephroStyle *Scheme;
    QHash<QString, QString> Table;
    std::vector<TObject *> Translated;
    std::vector<QString> Requests;
    std::vector<TObject *> Objects;
};

// Makes the test main form the application's main form for the scope.
class MainFormScope
{
public:
    MainFormScope() : Main(NewForm<TTestMainForm>()) { GuiApplication()->SetMainForm(Main); }
    ~MainFormScope()
    {
        GuiApplication()->SetMainForm(nullptr);
        delete Main;
    }
    MainFormScope(const MainFormScope &) = delete;
    MainFormScope &operator=(const MainFormScope &) = delete;
    TTestMainForm *Main;
};

} // namespace FormTest
