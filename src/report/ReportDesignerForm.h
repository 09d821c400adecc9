#pragma once
// The designer window: the report's pages, bands and objects in a tree, the chosen object's
// text, position, size and font in fields beside it, and the page drawn below with its bands.
#include <QDialog>

class TfrxReport;
class TfrxDesigner;
class QTreeWidget;
class QTreeWidgetItem;
class QPlainTextEdit;
class QDoubleSpinBox;
class QFontComboBox;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QLabel;
class TfrxDesignerPage;

// Runs the designer modally on Report; true when the template was changed (saved or not).
bool frxRunDesigner(TfrxReport &Report, TfrxDesigner *Designer);

class TfrxDesignerForm : public QDialog
{
public:
    TfrxDesignerForm(TfrxReport &Report, TfrxDesigner *Designer, QWidget *Parent = nullptr);
    ~TfrxDesignerForm() override;

    // The commands (public for tests): Save and Save as call the designer's save event.
    bool Save(bool SaveAs);
    void AddText();
    void AddBand(int BandType);
    void DeleteSelected();
    // Selects page p, band b, object v (-1 for none of that level).
    void Select(int Page, int Band, int View);
    // The fields' values go into the chosen object (each field change does it at once).
    void ApplyFields();

    QTreeWidget *Tree = nullptr;
    QPlainTextEdit *EditText = nullptr;
    QLineEdit *EditName = nullptr;
    QDoubleSpinBox *EditLeft = nullptr, *EditTop = nullptr, *EditWidth = nullptr, *EditHeight = nullptr;
    QFontComboBox *EditFont = nullptr;
    QDoubleSpinBox *EditSize = nullptr;
    QCheckBox *EditBold = nullptr, *EditItalic = nullptr, *EditFrame = nullptr;
    QComboBox *EditAlign = nullptr;
    QLineEdit *EditDataSet = nullptr;
    TfrxDesignerPage *PageView = nullptr;
    bool Changed() const { return FChanged; }
    // The screen's pixels per inch the page is drawn at (0: the window's own).
    void SetPixelsPerInch(int Value);

protected:
    void closeEvent(QCloseEvent *Event) override;
    void reject() override;

private:
    TfrxReport &FReport;
    TfrxDesigner *FDesigner;
    int FPage = 0, FBand = -1, FView = -1;
    bool FLoading = false;
    bool FChanged = false;
    bool FUnsaved = false;

    void FillTree();
    void LoadFields();
    void TreeSelectionChanged();
    void MarkChanged();
    bool ConfirmClose();
};
