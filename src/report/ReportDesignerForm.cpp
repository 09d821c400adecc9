/*
 * Lets the user edit a report's template in a dialog, with a tree of pages, bands and objects and
 * a panel of fields on one side and the drawn page on the other. A pick in the tree or on the page
 * goes to Select, which stores the indices, marks the item in both places and loads the fields. An
 * edit in a field goes through ApplyFields straight into the template; there is no working copy to
 * throw away. FLoading is on while the code itself fills the tree or the fields, so that the
 * signals this sets off are not taken for the user's. Adding and deleting follow one order: change
 * the template, mark it changed, rebuild the tree, select, lay out the page.
 */
#include "report/ReportDesignerForm.h"

#include "report/Report.h"
#include "report/ReportDesigner.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

// The page as the designer draws it: the bands one below the other (each with its name on a
// strip above it), their objects as framed boxes with their texts as written.
class TfrxDesignerPage : public QWidget
{
public:
    // The widget reads the template through the reference whenever it paints, so a change needs
    // only a repaint or a Relayout(). The report has to outlive the widget.
    TfrxDesignerPage(TfrxReport &Report, QWidget *Parent) : QWidget(Parent), FReport(Report)
    {
        setBackgroundRole(QPalette::Dark);
        setAutoFillBackground(true);
    }

    // A band with ViewIndex -1 means that the band itself is chosen; -1 in both means the page.
    int PageIndex = 0, BandIndex = -1, ViewIndex = -1;
    std::function<void(int Band, int View)> OnPick;

    // Pixels of a band's name strip and of the space around the page, at this DPI.
    int Strip() const { return int(14 * Ppi() / 96); }
    // At 96 DPI the strip takes 14 pixels and this gap 12; at 192 DPI they take 28 and 24.
    int Gap() const { return int(12 * Ppi() / 96); }

    // Zero or less means the widget's own logical DPI.
    int PixelsPerInch = 0;
    double Ppi() const { return PixelsPerInch > 0 ? PixelsPerInch : logicalDpiX(); }
    // The template measures in millimetres: 96 DPI gives about 3.78 pixels for one.
    double PxPerMm() const { return Ppi() / 25.4; }

    // The band's top in widget pixels (its strip lies above it).
    int BandTop(int Band) const
    {
        // At 96 DPI, with a top margin of 10 mm and a first band 20 mm high, band 0 starts at
        // int(12 + 37.8) + 14 = 63 and band 1 at int(49.8 + 14 + 75.6) + 14 = 153. The sum stays
        // fractional until the end, so rounding does not pile up. The count of bands is a valid
        // argument too: it gives the place below the last band, which Relayout() uses.
        const TfrxPage &P = Page();
        double Y = Gap() + P.TopMargin * PxPerMm();
        for (int i = 0; i < Band && i < int(P.Bands.size()); ++i)
            Y += Strip() + P.Bands[size_t(i)].Height * PxPerMm();
        return int(Y) + Strip();
    }

    // To be called after a change of the band heights, the page or the DPI. The scroll area does
    // not resize its widget, so the widget sets its own size here.
    void Relayout()
    {
        const TfrxPage &P = Page();
        const int W = int(P.Width * PxPerMm()) + 2 * Gap();
        // The strips take room that the printed page does not have, so the drawn page may become
        // taller than the paper; the larger of the two heights counts.
        const int H = std::max(int(P.Height * PxPerMm()), BandTop(int(P.Bands.size())) + int(P.BottomMargin * PxPerMm())) +
                      2 * Gap();
        setMinimumSize(W, H);
        resize(W, H);
        update();
    }

protected:
    const TfrxPage &Page() const
    {
        const auto &Pages = FReport.Template().Pages;
        // Clamping keeps an outdated index from reading past the end. It needs at least one page,
        // which the form's constructor provides.
        return Pages[size_t(std::clamp(PageIndex, 0, int(Pages.size()) - 1))];
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter Painter(this);
        const TfrxPage &P = Page();
        const double S = PxPerMm();
        // The white sheet follows the widget's height, so it also covers bands that reach below
        // the paper's end.
        const QRectF PageRect(Gap(), Gap(), P.Width * S, std::max(P.Height * S, double(height() - 2 * Gap())));
        Painter.fillRect(PageRect, Qt::white);
        Painter.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 1, Qt::DashLine));
        Painter.drawRect(PageRect.adjusted(P.LeftMargin * S, P.TopMargin * S, -P.RightMargin * S, -P.BottomMargin * S));
        QFont StripFont(QStringLiteral("DejaVu Sans"));
        // Four pixels less than the strip, so that the title fits into it: 10 of 14 at 96 DPI.
        StripFont.setPixelSize(Strip() - 4);
        for (int b = 0; b < int(P.Bands.size()); ++b) {
            const TfrxBand &Band = P.Bands[size_t(b)];
            const double Top = BandTop(b);
            const QRectF StripRect(Gap() + P.LeftMargin * S, Top - Strip(), (P.Width - P.LeftMargin - P.RightMargin) * S,
                                   Strip());
            // The strip is highlighted only when the band itself is chosen; for a chosen object
            // its own frame shows it.
            Painter.fillRect(StripRect, b == BandIndex && ViewIndex < 0 ? QColor(0xF5, 0xC0, 0x60) : QColor(0xE4, 0xE4, 0xE4));
            Painter.setPen(Qt::black);
            Painter.setFont(StripFont);
            QString Title = Band.Name + QStringLiteral(" (") + QLatin1String(frxBandTypeName(Band.Type)) + QLatin1Char(')');
            if (!Band.DataSetName.isEmpty())
                Title += QStringLiteral(": ") + Band.DataSetName;
            Painter.drawText(StripRect.adjusted(3, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, Title);
            // The band's objects, drawn as a prepared page would show them, texts unexpanded.
            TfrxPreparedPage One;
            // The band is treated as a page of full paper width but only the band's height.
            One.Width = P.Width;
            One.Height = Band.Height;
            for (const TfrxView &V : Band.Views) {
                TfrxPreparedObject O;
                O.Kind = V.Kind;
                // The left margin is added because this small page begins at the paper's edge; the
                // top margin is not, because it begins at the band's top.
                O.Rect = QRectF(P.LeftMargin + V.Left, V.Top, V.Width, V.Height);
                O.Text = V.Text;
                O.Font = V.Font;
                O.HAlign = V.HAlign;
                O.WordWrap = V.WordWrap;
                O.Frame = V.Frame;
                O.Picture = V.Picture;
                O.LineWidth = V.LineWidth;
                One.Objects.push_back(O);
            }
            // The target is the small page's size times S, so the objects keep the scale of the
            // frames drawn below.
            frxRenderPage(One, Painter, QRectF(Gap(), Top, P.Width * S, Band.Height * S));
            // A second pass, after the contents, so that the frames lie above them.
            for (int v = 0; v < int(Band.Views.size()); ++v) {
                const TfrxView &V = Band.Views[size_t(v)];
                const QRectF R(Gap() + (P.LeftMargin + V.Left) * S, Top + V.Top * S, V.Width * S, V.Height * S);
                const bool Chosen = b == BandIndex && v == ViewIndex;
                Painter.setPen(QPen(Chosen ? QColor(0x00, 0x60, 0xD0) : QColor(0xA0, 0xA0, 0xA0), Chosen ? 2 : 1,
                                    Chosen ? Qt::SolidLine : Qt::DotLine));
                Painter.setBrush(Qt::NoBrush);
                Painter.drawRect(R.normalized());
            }
        }
    }

    // Uses the same geometry as paintEvent(); a change to the placement there has to be made here
    // too.
    void mousePressEvent(QMouseEvent *Event) override
    {
        const TfrxPage &P = Page();
        const double S = PxPerMm();
        const QPointF At = Event->position();
        for (int b = 0; b < int(P.Bands.size()); ++b) {
            const double Top = BandTop(b);
            const TfrxBand &Band = P.Bands[size_t(b)];
            // The strip belongs to its band, so a click on it picks the band. An object that hangs
            // out below its band can be hit only inside the band's area.
            if (At.y() < Top - Strip() || At.y() > Top + Band.Height * S)
                continue;
            int Hit = -1;
            // The search does not stop at the first hit: the last one wins, which is the one drawn
            // on top.
            for (int v = 0; v < int(Band.Views.size()); ++v) {
                const TfrxView &V = Band.Views[size_t(v)];
                // Two pixels of slack on each side let a line with no height or width be hit.
                if (QRectF(Gap() + (P.LeftMargin + V.Left) * S, Top + V.Top * S, V.Width * S, V.Height * S)
                        .normalized()
                        .adjusted(-2, -2, 2, 2)
                        .contains(At))
                    Hit = v;
            }
            // Hit is still -1 when no object lies under the mouse, and this picks the band itself.
            if (OnPick)
                OnPick(b, Hit);
            // A click outside the bands never gets here, so it leaves the selection as it was.
            return;
        }
    }

private:
    TfrxReport &FReport;
};

namespace {
// Depth of a tree item: 0 page, 1 band, 2 object.
constexpr int FrxRoleLevel = Qt::UserRole;
// Position as a QPoint whose meaning depends on the level: (page, -1) for a page, (page, band) for
// a band, (band, object) for an object, whose page is read from its parent.
constexpr int FrxRoleIndex = Qt::UserRole + 1;

// Indexed by TfrxBandType, and the same order fills the combo box whose index AddBand() turns back
// into a type, so the entries must keep the order of that enumeration.
const char *const FrxBandTitles[] = {"Záhlaví sestavy", "Záhlaví stránky", "Data", "Zápatí stránky", "Souhrn sestavy"};
} // namespace

// The answer comes from Changed(), not from the dialog's result code, so it does not depend on how
// the window was closed.
bool frxRunDesigner(TfrxReport &Report, TfrxDesigner *Designer)
{
    TfrxDesignerForm Form(Report, Designer);
    Form.exec();
    return Form.Changed();
}

TfrxDesignerForm::TfrxDesignerForm(TfrxReport &Report, TfrxDesigner *Designer, QWidget *Parent)
    : QDialog(Parent), FReport(Report), FDesigner(Designer)
{
    setWindowTitle(QStringLiteral("Návrh tiskové sestavy"));
    // Large, but never beyond the screen's work area.
    QSize Size(1000, 700);
    if (const QScreen *S = QGuiApplication::primaryScreen())
        Size = Size.boundedTo(S->availableGeometry().size() * 0.95);
    resize(Size);
    // The other methods index the page list without a check for an empty one, so a template
    // without pages gets one first. This alone does not count as a change by the user.
    if (FReport.Template().Pages.empty())
        FReport.Template().Pages.push_back(TfrxPage());

    auto *Top = new QVBoxLayout(this);
    auto *Buttons = new QHBoxLayout;
    auto AddButton = [&](const QString &Text, auto Slot) {
        auto *B = new QPushButton(Text, this);
        // Otherwise Enter in one of the fields would press a button of the dialog.
        B->setAutoDefault(false);
        connect(B, &QPushButton::clicked, this, Slot);
        Buttons->addWidget(B);
        return B;
    };
    AddButton(QStringLiteral("Uložit"), [this] { Save(false); });
    AddButton(QStringLiteral("Uložit jako..."), [this] { Save(true); });
    AddButton(QStringLiteral("Přidat text"), [this] { AddText(); });
    auto *BandKind = new QComboBox(this);
    for (const char *T : FrxBandTitles)
        BandKind->addItem(QString::fromUtf8(T));
    Buttons->addWidget(BandKind);
    AddButton(QStringLiteral("Přidat pás"), [this, BandKind] { AddBand(BandKind->currentIndex()); });
    AddButton(QStringLiteral("Odstranit"), [this] { DeleteSelected(); });
    Buttons->addStretch();
    AddButton(QStringLiteral("Zavřít"), [this] { close(); });
    Top->addLayout(Buttons);

    auto *Split = new QSplitter(this);
    Top->addWidget(Split, 1);
    auto *Left = new QWidget(Split);
    auto *LeftLayout = new QVBoxLayout(Left);
    LeftLayout->setContentsMargins(0, 0, 0, 0);
    Tree = new QTreeWidget(Left);
    Tree->setHeaderHidden(true);
    LeftLayout->addWidget(Tree, 1);
    auto *Fields = new QFormLayout;
    LeftLayout->addLayout(Fields);
    EditName = new QLineEdit(Left);
    Fields->addRow(QStringLiteral("Jméno"), EditName);
    EditDataSet = new QLineEdit(Left);
    Fields->addRow(QStringLiteral("Datová sada"), EditDataSet);
    EditText = new QPlainTextEdit(Left);
    EditText->setMaximumHeight(90);
    Fields->addRow(QStringLiteral("Text"), EditText);
    // Makes a millimetre field and its row. Min is negative for positions, which may lie left of
    // or above the band's origin, and 0 for sizes.
    auto NewMm = [&](const QString &Label, double Min) {
        auto *E = new QDoubleSpinBox(Left);
        E->setRange(Min, 9999);
        E->setDecimals(1);
        E->setSuffix(QStringLiteral(" mm"));
        Fields->addRow(Label, E);
        return E;
    };
    EditLeft = NewMm(QStringLiteral("Vlevo"), -9999);
    EditTop = NewMm(QStringLiteral("Nahoře"), -9999);
    EditWidth = NewMm(QStringLiteral("Šířka"), 0);
    EditHeight = NewMm(QStringLiteral("Výška"), 0);
    EditFont = new QFontComboBox(Left);
    Fields->addRow(QStringLiteral("Písmo"), EditFont);
    EditSize = new QDoubleSpinBox(Left);
    EditSize->setRange(1, 500);
    EditSize->setDecimals(1);
    EditSize->setSuffix(QStringLiteral(" pt"));
    Fields->addRow(QStringLiteral("Velikost"), EditSize);
    auto *Styles = new QHBoxLayout;
    EditBold = new QCheckBox(QStringLiteral("Tučné"), Left);
    EditItalic = new QCheckBox(QStringLiteral("Kurzíva"), Left);
    EditFrame = new QCheckBox(QStringLiteral("Rámeček"), Left);
    Styles->addWidget(EditBold);
    Styles->addWidget(EditItalic);
    Styles->addWidget(EditFrame);
    Fields->addRow(QString(), Styles);
    EditAlign = new QComboBox(Left);
    // The index of an entry is stored as the TfrxHAlign value, so the order here must match it.
    EditAlign->addItems({QStringLiteral("Vlevo"), QStringLiteral("Vpravo"), QStringLiteral("Na střed")});
    Fields->addRow(QStringLiteral("Zarovnání"), EditAlign);

    auto *Scroll = new QScrollArea(Split);
    Scroll->setBackgroundRole(QPalette::Dark);
    PageView = new TfrxDesignerPage(FReport, Scroll);
    Scroll->setWidget(PageView);
    Split->addWidget(Left);
    Split->addWidget(Scroll);
    // Extra width of the window goes to the page, not to the fields.
    Split->setStretchFactor(1, 1);
    Split->setSizes({340, 660});

    // The page widget shows only the current page, so the band it reports belongs to FPage.
    PageView->OnPick = [this](int Band, int View) { Select(FPage, Band, View); };
    connect(Tree, &QTreeWidget::currentItemChanged, this, [this] { TreeSelectionChanged(); });
    // Takes no arguments, so one handler can serve signals with different parameters.
    auto Apply = [this] { ApplyFields(); };
    // textEdited comes only from the user's typing. The text box, the numbers, the font, the check
    // boxes and the alignment also signal when the code sets them, which is why ApplyFields()
    // tests FLoading.
    connect(EditName, &QLineEdit::textEdited, this, Apply);
    connect(EditDataSet, &QLineEdit::textEdited, this, Apply);
    connect(EditText, &QPlainTextEdit::textChanged, this, Apply);
    for (QDoubleSpinBox *E : {EditLeft, EditTop, EditWidth, EditHeight, EditSize})
        connect(E, &QDoubleSpinBox::valueChanged, this, Apply);
    connect(EditFont, &QFontComboBox::currentFontChanged, this, Apply);
    for (QCheckBox *E : {EditBold, EditItalic, EditFrame})
        connect(E, &QCheckBox::toggled, this, Apply);
    connect(EditAlign, &QComboBox::currentIndexChanged, this, Apply);

    // The tree has to be filled before Select() can find the page's item in it.
    FillTree();
    Select(0, -1, -1);
    PageView->Relayout();
}

TfrxDesignerForm::~TfrxDesignerForm() = default;

// Fixes the scale of the drawn page whatever the screen; 0 returns to the widget's own DPI.
void TfrxDesignerForm::SetPixelsPerInch(int Value)
{
    PageView->PixelsPerInch = Value;
    PageView->Relayout();
}

// Rebuilds the whole tree from the template. The current item is lost by this, so callers follow
// it with Select(). Children are added in the order of the template's lists, and Select() relies
// on that to find them by index.
void TfrxDesignerForm::FillTree()
{
    FLoading = true;
    Tree->clear();
    const auto &Pages = FReport.Template().Pages;
    for (int p = 0; p < int(Pages.size()); ++p) {
        const TfrxPage &Page = Pages[size_t(p)];
        auto *PItem = new QTreeWidgetItem(Tree, {Page.Name.isEmpty() ? QStringLiteral("Stránka %1").arg(p + 1) : Page.Name});
        PItem->setData(0, FrxRoleLevel, 0);
        PItem->setData(0, FrxRoleIndex, QPoint(p, -1));
        for (int b = 0; b < int(Page.Bands.size()); ++b) {
            const TfrxBand &Band = Page.Bands[size_t(b)];
            auto *BItem = new QTreeWidgetItem(
                PItem, {Band.Name + QStringLiteral(" – ") + QString::fromUtf8(FrxBandTitles[Band.Type])});
            BItem->setData(0, FrxRoleLevel, 1);
            BItem->setData(0, FrxRoleIndex, QPoint(p, b));
            for (int v = 0; v < int(Band.Views.size()); ++v) {
                const TfrxView &View = Band.Views[size_t(v)];
                // For a text object the first 40 characters of its text follow the name, with line
                // breaks as spaces, so that the item stays on one line. ApplyFields() builds the
                // same caption.
                QString Caption = View.Name;
                if (View.Kind == vkText)
                    Caption += QStringLiteral(": ") + View.Text.left(40).replace(QLatin1Char('\n'), QLatin1Char(' '));
                auto *VItem = new QTreeWidgetItem(BItem, {Caption});
                VItem->setData(0, FrxRoleLevel, 2);
                VItem->setData(0, FrxRoleIndex, QPoint(b, v));
            }
        }
    }
    Tree->expandAll();
    FLoading = false;
}

// Page must be a valid index, because LoadFields() uses it unchecked. A band or object index out
// of range is tolerated: the tree falls back to the nearest existing parent and the fields treat
// it as not chosen.
void TfrxDesignerForm::Select(int Page, int Band, int View)
{
    FPage = Page;
    FBand = Band;
    FView = View;
    PageView->PageIndex = Page;
    PageView->BandIndex = Band;
    PageView->ViewIndex = View;
    // The matching tree item.
    FLoading = true;
    if (QTreeWidgetItem *P = Tree->topLevelItem(Page)) {
        QTreeWidgetItem *Item = P;
        if (Band >= 0 && Band < P->childCount()) {
            Item = P->child(Band);
            if (View >= 0 && View < Item->childCount())
                Item = Item->child(View);
        }
        Tree->setCurrentItem(Item);
    }
    // Switched off before LoadFields(), which sets and clears the flag itself; it is a plain flag
    // and does not count nested uses.
    FLoading = false;
    LoadFields();
    PageView->update();
}

void TfrxDesignerForm::TreeSelectionChanged()
{
    if (FLoading)
        return;
    QTreeWidgetItem *Item = Tree->currentItem();
    if (!Item)
        return;
    // For the second object in the third band of the first page the item holds (1's level 2) point
    // (2, 1) and its parent (0, 2), which gives Select(0, 2, 1).
    const int Level = Item->data(0, FrxRoleLevel).toInt();
    const QPoint I = Item->data(0, FrxRoleIndex).toPoint();
    if (Level == 0)
        Select(I.x(), -1, -1);
    else if (Level == 1)
        Select(I.x(), I.y(), -1);
    else
        Select(Item->parent()->data(0, FrxRoleIndex).toPoint().x(), I.x(), I.y());
}

void TfrxDesignerForm::LoadFields()
{
    // Without the flag the first field set would signal ApplyFields(), which would write the
    // previous object's remaining values into the newly chosen one.
    FLoading = true;
    auto &Pages = FReport.Template().Pages;
    TfrxPage &Page = Pages[size_t(FPage)];
    // Null stands for "none chosen" as well as for an index out of range; an object counts only
    // inside a valid band.
    TfrxBand *Band = FBand >= 0 && FBand < int(Page.Bands.size()) ? &Page.Bands[size_t(FBand)] : nullptr;
    TfrxView *View = Band && FView >= 0 && FView < int(Band->Views.size()) ? &Band->Views[size_t(FView)] : nullptr;
    const bool IsText = View && View->Kind == vkText;
    EditName->setEnabled(Band != nullptr);
    EditName->setText(View ? View->Name : Band ? Band->Name : QString());
    // Only a data band chosen itself can have its dataset edited. With an object chosen the field
    // shows its band's dataset, disabled.
    EditDataSet->setEnabled(Band && !View && Band->Type == btMasterData);
    EditDataSet->setText(Band ? Band->DataSetName : QString());
    EditText->setEnabled(IsText);
    EditText->setPlainText(IsText ? View->Text : QString());
    for (QDoubleSpinBox *E : {EditLeft, EditTop, EditWidth})
        E->setEnabled(View != nullptr);
    // The one measure a band shares with an object, so it is enabled for both; the object's height
    // takes precedence below.
    EditHeight->setEnabled(Band != nullptr);
    EditLeft->setValue(View ? View->Left : 0);
    EditTop->setValue(View ? View->Top : 0);
    EditWidth->setValue(View ? View->Width : 0);
    EditHeight->setValue(View ? View->Height : Band ? Band->Height : 0);
    for (QWidget *E : std::initializer_list<QWidget *>{EditFont, EditSize, EditBold, EditItalic, EditFrame, EditAlign})
        E->setEnabled(IsText);
    // For anything but a text object these fields keep their last contents but are disabled, and
    // ApplyFields() does not read them then.
    if (IsText) {
        EditFont->setCurrentFont(QFont(View->Font.Name));
        EditSize->setValue(View->Font.Size);
        EditBold->setChecked(View->Font.Bold);
        EditItalic->setChecked(View->Font.Italic);
        EditFrame->setChecked(View->Frame);
        EditAlign->setCurrentIndex(View->HAlign);
    }
    FLoading = false;
}

// Writes the whole panel and not just the field that changed. This works because LoadFields() has
// filled the fields from the same object before.
void TfrxDesignerForm::ApplyFields()
{
    if (FLoading)
        return;
    TfrxPage &Page = FReport.Template().Pages[size_t(FPage)];
    // A page has no editable fields, so there is nothing to store.
    if (FBand < 0 || FBand >= int(Page.Bands.size()))
        return;
    TfrxBand &Band = Page.Bands[size_t(FBand)];
    if (FView >= 0 && FView < int(Band.Views.size())) {
        TfrxView &View = Band.Views[size_t(FView)];
        View.Name = EditName->text();
        View.Left = EditLeft->value();
        View.Top = EditTop->value();
        View.Width = EditWidth->value();
        View.Height = EditHeight->value();
        if (View.Kind == vkText) {
            View.Text = EditText->toPlainText();
            View.Font.Name = EditFont->currentFont().family();
            View.Font.Size = EditSize->value();
            View.Font.Bold = EditBold->isChecked();
            View.Font.Italic = EditItalic->isChecked();
            View.Frame = EditFrame->isChecked();
            // An empty selection gives index -1, which the clamp turns into 0.
            View.HAlign = TfrxHAlign(std::clamp(EditAlign->currentIndex(), 0, 2));
        }
        // Changed in place: rebuilding the tree at each keystroke would lose the current item.
        if (QTreeWidgetItem *Item = Tree->currentItem())
            Item->setText(0, View.Name + (View.Kind == vkText ? QStringLiteral(": ") + View.Text.left(40).replace(
                                                                                               QLatin1Char('\n'), QLatin1Char(' '))
                                                              : QString()));
    } else {
        // For a band that is not a data band the dataset field is disabled but holds the band's
        // own value, so writing it back changes nothing.
        Band.Name = EditName->text();
        Band.Height = EditHeight->value();
        Band.DataSetName = EditDataSet->text();
    }
    MarkChanged();
    // A new band height moves the bands below it and may change the height of the drawn page.
    PageView->Relayout();
}

// Save() clears FUnsaved and the report's flag but not FChanged, so a saved edit still counts as a
// change made in this window.
void TfrxDesignerForm::MarkChanged()
{
    FChanged = true;
    FUnsaved = true;
    FReport.SetModified(true);
}

void TfrxDesignerForm::AddText()
{
    TfrxPage &Page = FReport.Template().Pages[size_t(FPage)];
    if (FBand < 0 || FBand >= int(Page.Bands.size())) {
        QMessageBox::information(this, windowTitle(), QStringLiteral("Nejprve vyberte pás, do kterého se text vloží."));
        return;
    }
    TfrxBand &Band = Page.Bands[size_t(FBand)];
    TfrxView View;
    View.Kind = vkText;
    int N = 1;
    // Looks through the whole report, not just this page, and ignores letter case.
    auto NameUsed = [&](const QString &Name) {
        for (const auto &P : FReport.Template().Pages)
            for (const auto &B : P.Bands)
                for (const auto &V : B.Views)
                    if (V.Name.compare(Name, Qt::CaseInsensitive) == 0)
                        return true;
        return false;
    };
    // Finds the lowest free number: with Memo1 and Memo3 taken, the new object becomes Memo2.
    while (NameUsed(QStringLiteral("Memo%1").arg(N)))
        ++N;
    View.Name = QStringLiteral("Memo%1").arg(N);
    View.Width = 40;
    // As high as the band, but between 1 and 6 mm: a 10 mm band gives 6, a 4 mm one 4, a 0.5 mm
    // one 1.
    View.Height = std::min(6.0, std::max(1.0, Band.Height));
    View.Text = QStringLiteral("Text");
    Band.Views.push_back(View);
    MarkChanged();
    FillTree();
    // The new object was added at the end, so it has the last index. FillTree() only reads the
    // template, so the reference to the band still holds.
    Select(FPage, FBand, int(Band.Views.size()) - 1);
    PageView->Relayout();
}

void TfrxDesignerForm::AddBand(int BandType)
{
    TfrxPage &Page = FReport.Template().Pages[size_t(FPage)];
    TfrxBand Band;
    // The clamp also covers -1, the index of a combo box with nothing chosen, and keeps the title
    // lookup below within its table.
    Band.Type = TfrxBandType(std::clamp(BandType, 0, int(btReportSummary)));
    // The title without spaces and the new count of bands: a page header added to a page with two
    // bands is named Záhlavístránky3.
    Band.Name = QString::fromUtf8(FrxBandTitles[Band.Type]).remove(QLatin1Char(' ')) +
                QString::number(int(Page.Bands.size()) + 1);
    Band.Height = 10;
    if (Band.Type == btMasterData)
        Band.DataSetName = QStringLiteral("Data");
    // Bands are kept in the order they print.
    auto At = Page.Bands.begin();
    // The new band goes behind those of the same type: with types 0, 2, 2, 4 a new 2 lands at
    // index 3, a new 1 at index 1.
    while (At != Page.Bands.end() && At->Type <= Band.Type)
        ++At;
    // Taken before the insertion, which makes the iterator invalid.
    const int Index = int(At - Page.Bands.begin());
    Page.Bands.insert(At, Band);
    MarkChanged();
    FillTree();
    Select(FPage, Index, -1);
    PageView->Relayout();
}

void TfrxDesignerForm::DeleteSelected()
{
    TfrxPage &Page = FReport.Template().Pages[size_t(FPage)];
    // With only a page chosen nothing is deleted, so the template keeps the page that the other
    // methods count on.
    if (FBand < 0 || FBand >= int(Page.Bands.size()))
        return;
    TfrxBand &Band = Page.Bands[size_t(FBand)];
    // A chosen object goes alone; otherwise the band goes with its objects.
    if (FView >= 0 && FView < int(Band.Views.size()))
        Band.Views.erase(Band.Views.begin() + FView);
    else
        Page.Bands.erase(Page.Bands.begin() + FBand);
    MarkChanged();
    FillTree();
    // The old indices would now point to the next object or band. Falling back to the page means
    // that a second press deletes nothing more.
    Select(FPage, -1, -1);
    PageView->Relayout();
}

// True when the template was stored. SaveAs matters only to the save event; without one the user
// is asked for a file each time.
bool TfrxDesignerForm::Save(bool SaveAs)
{
    bool Saved = false;
    if (FDesigner && FDesigner->OnSaveReport) {
        Saved = FDesigner->OnSaveReport(&FReport, SaveAs);
    } else {
        // Without a save event the template can only go to a file.
        const QString FileName = QFileDialog::getSaveFileName(this, QStringLiteral("Uložit tiskovou sestavu"),
                                                              FReport.FileName(), QStringLiteral("Tisková sestava (*.fr3)"));
        // Cancelling the file dialog leaves the unsaved state as it was, so closing will still
        // ask.
        if (FileName.isEmpty())
            return false;
        try {
            FReport.SaveToFile(FileName);
            Saved = true;
        } catch (const Exception &E) {
            QMessageBox::critical(this, windowTitle(),
                                  QStringLiteral("Tiskovou sestavu nelze uložit do souboru %1:\n%2").arg(FileName, E.Message));
            return false;
        }
    }
    if (Saved) {
        FUnsaved = false;
        // SaveToFile() has cleared this flag already; after a save event it is done here.
        FReport.SetModified(false);
    }
    // The save event may have changed the report's name or tag: show what it holds now.
    FillTree();
    // The rebuilt tree has no chosen item, so the selection is set again and the fields are
    // reloaded.
    Select(FPage, FBand, FView);
    return Saved;
}

// True when the window may close.
bool TfrxDesignerForm::ConfirmClose()
{
    if (!FUnsaved)
        return true;
    const auto Answer = QMessageBox::question(this, windowTitle(), QStringLiteral("Tisková sestava byla změněna. Uložit změny?"),
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (Answer == QMessageBox::Cancel)
        return false;
    // When saving fails or is cancelled, a second question decides; its default is No, so Enter
    // keeps the window open.
    if (Answer == QMessageBox::Yes)
        return Save(false) || QMessageBox::question(this, windowTitle(),
                                                    QStringLiteral("Tisková sestava nebyla uložena. Přesto zavřít?"),
                                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    // Answering No skips only the storing: the edits are already in the report's template and stay
    // there.
    return true;
}

// Serves the window's close button and the dialog's own one. QDialog's handler would call
// reject(), so it is not called here and the question comes once.
void TfrxDesignerForm::closeEvent(QCloseEvent *Event)
{
    if (ConfirmClose())
        Event->accept();
    else
        Event->ignore();
}

// Escape arrives here and not in closeEvent(), so the same question has to be asked in this place
// too.
void TfrxDesignerForm::reject()
{
    if (ConfirmClose())
        QDialog::reject();
}
