#pragma once
// A keyboard whose groups the tests set and switch, installed in place of the X keyboard; it
// reports a group change as the X keyboard does. The fixture also names languages in English and
// leaves no notice queued for the next test.
#include "package/foundation/ZpKeyboardLayout.h"
#include "platform/KeyboardLayouts.h"
#include "platform/Messages.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <memory>

namespace KeyboardTest {

class TFakeKeyboard : public TKeyboardLayoutBackend
{
public:
    TFakeKeyboard(QStringList ALayouts, int AActive) : Groups(std::move(ALayouts)), Active(AActive) {}
    QStringList Layouts() override { return Groups; }
    int ActiveGroup() override { return Active; }
    bool ActivateGroup(int Group) override
    {
        ++Activations;
        if (Group < 0 || Group >= Groups.size())
            return false;
        SwitchTo(Group);
        return true;
    }
    // The user switches the group (a keyboard shortcut, another program).
    void SwitchTo(int Group)
    {
        if (Group == Active)
            return;
        Active = Group;
        Changed();
    }

    QStringList Groups;
    int Active;
    int Activations = 0;
};

// Groups cz, us, cz with us active; names in English.
class TKeyboardFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetLocaleInfoUILanguage(QStringLiteral("en"));
        Keyboard = std::make_shared<TFakeKeyboard>(QStringList{"cz", "us", "cz"}, 1);
        SetKeyboardLayoutBackend(Keyboard);
        DeliverNotices();
    }
    void TearDown() override
    {
        DeliverNotices();
        SetKeyboardLayoutBackend(nullptr);
        SetLocaleInfoUILanguage(QString());
    }
    // Delivers what the keyboard posted.
    static void DeliverNotices()
    {
        while (DispatchPostedMessages() > 0) {
        }
    }
    // The user switches and the notice arrives.
    void UserSwitches(int Group)
    {
        Keyboard->SwitchTo(Group);
        DeliverNotices();
    }

    std::shared_ptr<TFakeKeyboard> Keyboard;
};

} // namespace KeyboardTest
