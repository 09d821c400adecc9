#pragma once
// A real grid on a shown package form over an in-memory dataset, driven by key events as the
// window system delivers them; the grid's events and the message boxes it shows are recorded.
#include "package/controls/ControlsTestSupport.h"
#include "package/dataset/MemoryDSTestUtil.h"
#include "package/dataset/ZpDatasetFields.h"
#include "package/editors/EditorInterface.h"
#include "package/grid/CoolEditorLink.h"
#include "package/grid/CoolGridDataLink.h"
#include "package/grid/CoolTitle.h"
#include "package/grid/CustomCoolDBGridImp.h"
#include "package/visual/VisualTestCore.h"
#include "package/visual/ZpWinControlTestSupport.h"
#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace GridInputTest {

// The grid with the state a test sets directly.
class TInputGrid : public TCoolDBGrid
{
public:
    using TCoolDBGrid::TCoolDBGrid;
    void Select(int Column) { FSelectedColumn = Column; }
    void SetGroupItems(std::vector<TObject *> Items) { FGroupItems = std::move(Items); }
    void SetParentFieldName(const QString &Name) { FParentFieldName = Name; }
    const TSelection &Selection() const { return FSelection; }
};

inline void SetOption(TCustomCoolDBGridImp *G, TCoolGridOption O, bool On)
{
    TCoolGridOptions Opts = G->Options();
    if (On)
        Opts.Include(O);
    else
        Opts.Exclude(O);
    G->SetOptions(Opts);
}

class TGridInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VisualTest::PinFontAndFreshCore();
        Form = BaseTest::ShownForm(640, 420);
        Grid = new TInputGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 500, 262);
        Grid->OnGridEvent = [this](TObject *, int Code, const QString &Text) {
            Events.push_back(QStringLiteral("%1 %2").arg(Code).arg(Text).trimmed());
        };
        SetDialogResponder([this](const QString &, const QString &Text, QString &) {
            Messages.push_back(Text);
            return 1;
        });
    }
    void TearDown() override
    {
        delete Grid;
        Grid = nullptr;
        Form.reset();
        SetDialogResponder(nullptr);
    }
    // An open dataset of the fields and rows, shown by the grid.
    void Show(std::initializer_list<TMemField> Fields, const std::vector<std::vector<Variant>> &Rows)
    {
        DS = MakeMemDS(Fields);
        for (const auto &Row : Rows) {
            DS->Append();
            for (size_t i = 0; i < Row.size(); ++i)
                if (!Row[i].IsNull())
                    DS->Fields()->Fields(int(i))->SetValue(Row[i]);
            DS->Post();
        }
        DS->First();
        Src.SetDataSet(DS.get());
        Grid->SetDataSource(&Src);
    }
    // Rows "Row n" / "Note n" / n.
    void ShowRows(int Count)
    {
        std::vector<std::vector<Variant>> Rows;
        for (int i = 1; i <= Count; ++i)
            Rows.push_back({Variant(QStringLiteral("Row %1").arg(i)), Variant(QStringLiteral("Note %1").arg(i)), Variant(i)});
        Show({{"Name", ftString, 30}, {"Note", ftString, 30}, {"Num", ftInteger}}, Rows);
    }
    TCoolColumn *Column(int i) const { return Grid->Columns()->GetColumn(i); }
    // A key pressed and released on the grid, with the text it types.
    void Key(int QtKey, Qt::KeyboardModifiers Mods = Qt::NoModifier, const QString &Text = {})
    {
        ControlsTest::PressKey(Grid, QtKey, Mods, Text);
    }
    // The grid's posted messages delivered.
    static void Deliver() { QCoreApplication::processEvents(); }
    QString EditorText() const
    {
        IEditor *E = Grid->ActiveEditor();
        return E ? E->GetField().AsString() : QStringLiteral("<none>");
    }
    bool Editing() const { return DS->State() == dsEdit || DS->State() == dsInsert; }

    std::unique_ptr<BaseTest::TTestZpForm> Form;
    TInputGrid *Grid = nullptr;
    std::unique_ptr<TMemoryDS> DS;
    TZpDataSource Src;
    QStringList Events;
    QStringList Messages;
};

} // namespace GridInputTest
