#pragma once
// What the panel tests share: a fresh core with the pinned font and a shown package form whose
// client area has a given size.
#include "package/visual/ZpWinControlTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace PanelsTest {

using BaseTest::TTestZpForm;

class TPanelsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BaseTest::FreshCore();
        Form.reset(NewForm<TTestZpForm>(96));
        Form->SetClientSize(400, 300);
        Form->SetColor(TColor(0xF0F0F0));
        Form->Show();
    }
    void TearDown() override
    {
        Form.reset();
        FreeZpCore();
    }
    // A control of T owned by the form and placed on Parent (the form when nullptr).
    template <class T>
    T *Make(TWinControl *Parent = nullptr)
    {
        auto *C = new T(Form.get());
        C->SetParent(Parent ? Parent : Form.get());
        return C;
    }
    std::unique_ptr<TTestZpForm> Form;
};

} // namespace PanelsTest
