/*
 * Builds a settings dialog in code: three time-format radio buttons, an edit for a number of lines
 * and a panel of check boxes made from a dataset. The caller sets Types and then calls Start,
 * which adds the boxes; Save later copies their states into the same dataset. Both sides are
 * linked by the "typ" text that each box keeps as its value. The time format takes a separate
 * path, since each radio button holds its format string as value, which TimeFormat reads and
 * SetTimeFormat compares. No button here calls Save, so a caller that wants the result has to call
 * it.
 */
#include "program/language/dlgLogDebug.h"

#include "package/controls/ZpCheckBox.h"
#include "package/controls/ZpEdit.h"
#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpRadioButton.h"
#include "package/dataset/ZpDataset.h"
#include "package/dataset/ZpDatasetFields.h"
#include "package/richtext/uHTML.h"
#include "package/tabs/ZpScrollBox.h"
#include "package/tabs/ZpTabPanel.h"
#include "package/visual/ZpCaption.h"
#include "package/visual/ZpPanel.h"

#include <algorithm>
#include <vector>

namespace {

// The order must match the Radios and Names arrays of the constructor, which are walked with the
// same index. Each string is both the caption and the value of its button, so a changed string no
// longer matches a format kept from before.
const char *const cTimeFormats[] = {"hh:nn:ss.zzz", "ddd hh:nn:ss.zzz", "d.m.yyyy hh:nn:ss.zzz"};
// Height of one row of the panels (a box, a button, the edit).
constexpr int cRowHeight = 22;
// The panels' caption line and the space under the last row.
constexpr int cPanelHead = 24;
constexpr int cPanelFoot = 6;

} // namespace

TDialogLogDebug::TDialogLogDebug(TComponent *AOwner) : TZpForm(AOwner)
{
    auto Px = [this](int Value) { return GetDPIpix(Value); };
    SetName(QStringLiteral("DialogLogDebug"));
    SetTranslateModul(trmZephro);
    SetBorderIcons(TBorderIcons{biSystemMenu});
    SetCaption(QStringLiteral("Nastavení zobrazovní debuglogů"));
    SetPosition(poScreenCenter);
    SetShowHint(true);
    SetColor(TColor(0xFAFAFA));
    SetClientWidth(Px(385));
    SetClientHeight(Px(554));

    ZpPanelBottom = new TZpPanel(this);
    ZpPanelBottom->SetName(QStringLiteral("ZpPanelBottom"));
    ZpPanelBottom->SetParent(this);
    ZpPanelBottom->SetBevelOuter(bvNone);
    ZpPanelBottom->SetCaption(QString());
    ZpPanelBottom->SetHeight(Px(44));
    ZpPanelBottom->SetAlign(alBottom);
    // Left is the place in the design width of 385: Close gets 385 - 8 - 100 = 277 and Select 277
    // - 6 - 100 = 171, so 6 units lie between them.
    auto NewButton = [&](const QString &Name, const QString &Caption, int Image, int Result, int Left) {
        auto *B = new TZpImBtn(this);
        B->SetName(Name);
        B->SetParent(ZpPanelBottom);
        B->SetCaption(Caption);
        B->SetModalResult(Result);
        B->SetImageIndex(Image);
        B->SetBounds(Px(Left), Px(8), Px(100), Px(28));
        B->SetAnchors(TAnchors{akRight, akTop});
        return B;
    };
    ZpImBtnClose = NewButton(QStringLiteral("ZpImBtnClose"), QStringLiteral("Zavřít"), 95, mrCancel, 385 - 8 - 100);
    ZpImBtnClose->SetCancel(true);
    ZpImBtnSelect = NewButton(QStringLiteral("ZpImBtnSelect"), QStringLiteral("Vybrat"), 96, mrOk, 385 - 8 - 100 - 6 - 100);
    ZpImBtnSelect->SetDefault(true);

    ZpScrollBox = new TZpScrollBox(this);
    ZpScrollBox->SetName(QStringLiteral("ZpScrollBox"));
    ZpScrollBox->SetParent(this);
    ZpScrollBox->SetAlign(alClient);

    // Top only sets the order of the panels: the calls pass 0, 200 and 400, and the alTop
    // alignment then stacks the panels without those gaps. Rows sets the starting height.
    auto NewTabPanel = [&](const QString &Name, const QString &Caption, int Top, int Rows) {
        auto *T = new TZpTabPanel(this);
        T->SetName(Name);
        T->SetParent(ZpScrollBox);
        T->SetCaption(Caption);
        // Three rows give 24 + 3 * 22 + 6 = 96 units, one row 52, and none 30.
        T->SetBounds(0, Px(Top), ZpScrollBox->ClientWidth(), Px(cPanelHead + Rows * cRowHeight + cPanelFoot));
        T->SetAlignWithMargins(true);
        T->SetAlign(alTop);
        return T;
    };
    ZpTabPanelFormat = NewTabPanel(QStringLiteral("ZpTabPanelFormat"), QStringLiteral("Formát času"), 0, 3);
    // Pointers to the members, so that the loop below can create the three buttons and store each
    // in its own field.
    TZpRadioButton **Radios[] = {&ZpRadioButtonTime, &ZpRadioButtonDayTime, &ZpRadioButtonDateTime};
    const char *const Names[] = {"ZpRadioButtonTime", "ZpRadioButtonDayTime", "ZpRadioButtonDateTime"};
    for (int i = 0; i < 3; ++i) {
        auto *R = new TZpRadioButton(this);
        R->SetName(QString::fromLatin1(Names[i]));
        R->SetParent(ZpTabPanelFormat);
        // The caption is a format pattern, which must stay the same in every language.
        R->SetTranslateType(trNone);
        R->SetCaption(QString::fromLatin1(cTimeFormats[i]));
        R->SetValue(Variant(QString::fromLatin1(cTimeFormats[i])));
        R->SetUseRecoloring(false);
        R->SetBounds(Px(12), Px(cPanelHead + i * cRowHeight), Px(300), Px(20));
        *Radios[i] = R;
    }
    // Gives TimeFormat a result even when SetTimeFormat is not called or is given a format that no
    // button has.
    ZpRadioButtonDateTime->SetCheckedPlain(true);

    ZpTabPanel1 = NewTabPanel(QStringLiteral("ZpTabPanel1"), QStringLiteral("Další nastavení"), 200, 1);
    ZpEditPocetZnakuDebug = new TZpEdit(this);
    ZpEditPocetZnakuDebug->SetName(QStringLiteral("ZpEditPocetZnakuDebug"));
    ZpEditPocetZnakuDebug->SetParent(ZpTabPanel1);
    ZpEditPocetZnakuDebug->SetCaption(QStringLiteral("počet zobrazených řádků ve výpisu"));
    // Wide enough for the whole label in the program's font.
    ZpEditPocetZnakuDebug->LabelInfo()->SetWidth(Px(230));
    // The full pattern needs one to five digits; the input pattern also accepts an empty text, so
    // the old number can be deleted before a new one is typed. "123456" fits neither.
    ZpEditPocetZnakuDebug->SetExpression(QStringLiteral("^[0-9]{1,5}$"));
    ZpEditPocetZnakuDebug->SetInputExpression(QStringLiteral("^[0-9]{0,5}$"));
    ZpEditPocetZnakuDebug->SetBounds(Px(12), Px(cPanelHead), Px(300), Px(21));

    // Starts with no rows; Start adds the boxes and FitTypesPanel then sets the real height.
    ZpTabPanelType = NewTabPanel(QStringLiteral("ZpTabPanelType"), QStringLiteral("Výběr typů"), 400, 0);
}

TDialogLogDebug::~TDialogLogDebug() = default;

// Returns the value of the first checked button, or an empty string when none is checked.
QString TDialogLogDebug::TimeFormat()
{
    for (TZpRadioButton *R : {ZpRadioButtonTime, ZpRadioButtonDayTime, ZpRadioButtonDateTime})
        if (R->Checked())
            return R->Value().AsString();
    return QString();
}

// Compares the whole string including case, so "HH:nn:ss.zzz" selects nothing.
void TDialogLogDebug::SetTimeFormat(const QString &Format)
{
    for (TZpRadioButton *R : {ZpRadioButtonTime, ZpRadioButtonDayTime, ZpRadioButtonDateTime})
        if (R->Value().AsString() == Format)
            R->SetCheckedPlain(true);
}

// Needs Types to be set, otherwise the panel stays empty. It adds boxes without removing earlier
// ones, and it leaves the dataset behind its last row.
void TDialogLogDebug::Start()
{
    if (!Types)
        return;
    // Built hidden and without realigning; shown and aligned again whatever happens.
    struct TRestore
    {
        TZpTabPanel *Panel;
        ~TRestore()
        {
            // Runs when Start is left, also by an exception, and so after FitTypesPanel: the panel
            // has its final height before it is aligned and shown.
            Panel->EnableAlign();
            Panel->SetVisible(true);
        }
    } Restore{ZpTabPanelType};
    ZpTabPanelType->SetVisible(false);
    ZpTabPanelType->DisableAlign();
    auto Px = [this](int Value) { return GetDPIpix(Value); };
    int Row = 0;
    for (Types->First(); !Types->Eof(); Types->Next()) {
        auto *Box = new TZpCheckBox(this);
        Box->SetParent(ZpTabPanelType);
        Box->SetTranslateType(trNone);
        // The icon goes into the caption as markup, so the caption has to be read as HTML.
        Box->CaptionInfo()->SetHTMLEnabled(true);
        Box->SetCaption(htm_ico(Types->FieldByName(QStringLiteral("ikona"))->AsInteger()) + u' ' +
                        Types->FieldByName(QStringLiteral("text"))->AsString());
        // The key by which Save finds the box of a row, whatever the order of the rows is by then.
        Box->SetValue(Variant(Types->FieldByName(QStringLiteral("typ"))->AsString()));
        Box->SetUseRecoloring(false);
        // Only "1", with or without spaces around it, checks the box; an empty text or "0" leaves
        // it clear.
        Box->SetCheckedPlain(Types->FieldByName(QStringLiteral("odebirat"))->AsString().trimmed() == u"1");
        // Their tops follow the rows, so the boxes stand in the dataset's order.
        Box->SetBounds(Px(12), Px(cPanelHead) + Row * Px(cRowHeight), Px(330), Px(20));
        ++Row;
    }
    FitTypesPanel();
}

void TDialogLogDebug::FitTypesPanel()
{
    int Boxes = 0;
    for (int i = 0; i < ZpTabPanelType->ControlCount(); ++i)
        if (dynamic_cast<TZpCheckBox *>(ZpTabPanelType->Controls(i)))
            ++Boxes;
    // Scales one row first and multiplies afterwards, just as Start places the boxes. If 22 units
    // become 28 pixels, ten rows take 280 pixels in both places; scaling 220 at once could give
    // 275 and cut off the last box.
    ZpTabPanelType->SetHeight(GetDPIpix(cPanelHead + cPanelFoot) + Boxes * GetDPIpix(cRowHeight));
}

// Walks the rows, not the boxes, and moves the dataset's cursor to the end.
void TDialogLogDebug::Save()
{
    if (!Types)
        return;
    std::vector<TZpCheckBox *> Boxes;
    for (int i = 0; i < ZpTabPanelType->ControlCount(); ++i)
        if (auto *Box = dynamic_cast<TZpCheckBox *>(ZpTabPanelType->Controls(i)))
            Boxes.push_back(Box);
    for (Types->First(); !Types->Eof(); Types->Next()) {
        const QString Typ = Types->FieldByName(QStringLiteral("typ"))->AsString();
        // Takes the first box with the row's "typ"; rows that share one all get the state of that
        // box.
        const auto Box = std::find_if(Boxes.begin(), Boxes.end(),
                                      [&Typ](TZpCheckBox *B) { return B->Value().AsString() == Typ; });
        // A row without a box, such as one added after Start, keeps its value.
        if (Box == Boxes.end())
            continue;
        // Each row is opened for editing and posted before Next leaves it.
        Types->Edit();
        Types->FieldByName(QStringLiteral("odebirat"))->SetAsString((*Box)->Checked() ? QStringLiteral("1")
                                                                                      : QStringLiteral("0"));
        Types->Post();
    }
}
