/*
 * Builds the debug window's controls in code and fills its pages from the report generator, the
 * core image lists and the main window. The constructor builds first, then loads the report and
 * returns to the tab stored in the settings, which the destructor writes back. From then on
 * PageChanged fetches the log or the statistics as their tab is selected, while the icon and
 * Unicode pages get their content once, during the build. The report text is kept in FReportHtml,
 * so the file saved from the menu matches the report last loaded. Both kinds of saved file go
 * through WriteWhole.
 */
#include "program/language/frmDebug.h"

#include "program/browser/uHTML2.h"
#include "program/language/DebugReport.h"
#include "program/mainwindow/FormMainZephro.h"
#include "program/startup/DmZephro.h"
#include "program/startup/MsgBoxes.h"
#include "program/startup/SettingsStore.h"
#include "program/startup/uDef.h"

#include "package/controls/ZpCheckBox.h"
#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpLabel.h"
#include "package/controls/ZpMemo.h"
#include "package/foundation/ZpClipboard.h"
#include "package/lists/ZpBoxs.h"
#include "package/messaging/RudeIONativeClientWire.h"
#include "package/richtext/HtmlEditorView.h"
#include "package/richtext/ZpHtmlEditor.h"
#include "package/richtext/uHTML.h"
#include "package/tabs/ZpCoolPages.h"
#include "package/tabs/ZpCoolTabs.h"
#include "package/tabs/ZpScrollBox.h"
#include "package/visual/ZpImageList.h"
#include "package/visual/ZpMenu.h"
#include "package/visual/ZpPanel.h"
#include "platform/Dialogs.h"
#include "platform/Menus.h"
#include "platform/SaveFile.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QSaveFile>

// Lives outside the class so that it outlasts a closed window: the next one opened in the same run
// reads it back into its check box.
bool FormDebugTamsoLog = false;

namespace {


// Writes the whole file or nothing; the cause of a failure for the message.
bool WriteWhole(const QString &FileName, const QByteArray &Data, QString &Error)
{
    // QSaveFile collects the data beside the target and replaces the target only on commit. The
    // conditions run in order, so a failed open or a short write returns before the commit, and an
    // existing file keeps its old content. Error is set only on failure.
    QSaveFile File(FileName);
    if (!File.open(QIODevice::WriteOnly) || File.write(Data) != Data.size() || !CommitSaveFile(File)) {
        Error = File.errorString();
        return false;
    }
    return true;
}

void ShowWriteError(const QString &FileName, const QString &Error)
{
    // The message is HTML, as the bold file name shows, so both inserted texts are escaped;
    // otherwise an angle bracket or ampersand in a file name would be read as markup.
    MsgError(TrA(QStringLiteral("Soubor <b>%1</b> se nepodařilo uložit: %2"), {FileName.toHtmlEscaped(), Error.toHtmlEscaped()}));
}

} // namespace

// Main may be null: the tab then starts at the report, and the log and the statistics stay empty.
TFormDebug::TFormDebug(TComponent *AOwner, TFormMainZephro *Main) : TZpForm(AOwner), FMain(Main)
{
    // Must come first: the control pointers used below are null until Build has run.
    Build();
    // What the window shows at once: the report, the remembered log switch, the last tab.
    ReList();
    apCheckBoxTamsoLog->SetChecked(0, FormDebugTamsoLog);
    // Without a main window or its settings the index is 0, the report tab.
    const int Tab = FMain && FMain->ZephroIni ? FMain->ZephroIni->Read(QStringLiteral("DlgDebugTab"), std::int32_t(0)) : 0;
    // The stored number is checked against the enum's ends, 0 to 6: a stored 4 opens the 64-pixel
    // icons, while 7 or -1 falls back to the report. A tab added after TabStat needs this upper
    // bound moved.
    SelectTab(Tab >= TabDebug && Tab <= TabStat ? Tab : TabDebug);
    // The log is loaded here directly, so a window that opens on this tab shows it whether or not
    // SelectTab reported a change.
    if (SelectedTab() == TabDebugLog)
        PageChanged(TabDebugLog);
}

TFormDebug::~TFormDebug()
{
    // This body runs before the base class is destroyed, so the tab control can still be asked for
    // its index. FMain must still be alive at this point, so the main window has to outlive this
    // one.
    if (FMain && FMain->ZephroIni)
        FMain->ZephroIni->Write(QStringLiteral("DlgDebugTab"), std::int32_t(SelectedTab()));
}

void TFormDebug::Build()
{
    // Sizes in this method are written for 96 DPI and scaled here; a plain number passed to a size
    // setter would come out too small on a denser screen.
    auto Px = [this](int Value) { return GetDPIpix(Value); };
    SetName(QStringLiteral("FormDebug"));
    SetTranslateModul(trmZephro);
    SetBorderIcons(TBorderIcons{biSystemMenu, biMaximize});
    SetCaption(QStringLiteral("Debug informace"));
    SetPosition(poDesktopCenter);
    SetShowHint(true);
    SetColor(TColor(0xFAFAFA));
    SetClientWidth(Px(769));
    SetClientHeight(Px(789));

    ZpPanel1 = new TZpPanel(this);
    ZpPanel1->SetName(QStringLiteral("ZpPanel1"));
    ZpPanel1->SetParent(this);
    ZpPanel1->SetAlign(alTop);
    ZpPanel1->SetHeight(Px(30));
    ZpPanel1->SetBevelOuter(bvNone);
    ZpPanel1->SetColor(clSilver);
    ZpPanel1->SetCaption(QStringLiteral("Souhrné informace"));
    apCheckBoxTamsoLog = new TZpCheckBox(this);
    apCheckBoxTamsoLog->SetName(QStringLiteral("apCheckBoxTamsoLog"));
    apCheckBoxTamsoLog->SetParent(ZpPanel1);
    apCheckBoxTamsoLog->SetCaption(QStringLiteral("Přijímat Log z Tamsa"));
    apCheckBoxTamsoLog->SetWidth(Px(170));
    apCheckBoxTamsoLog->SetAlign(alRight);
    apCheckBoxTamsoLog->OnClick = [this](TObject *) { apCheckBoxTamsoLogClick(); };

    ZpPanelButtons = new TZpPanel(this);
    ZpPanelButtons->SetName(QStringLiteral("ZpPanelButtons"));
    ZpPanelButtons->SetParent(this);
    ZpPanelButtons->SetAlign(alBottom);
    ZpPanelButtons->SetHeight(Px(34));
    ZpPanelButtons->SetBevelOuter(bvNone);
    ZpPanelButtons->SetBorderWidth(Px(3));
    // Right to left: each new button goes to the left of the ones before it.
    auto NewButton = [&](const QString &Name, const QString &Caption, int Image, int Width) {
        // The order of the calls below is the order on the screen: "Zavři", made first, stands at
        // the right edge and "Poslat inf. do DB", made last, is the leftmost. Moving a call moves
        // its button.
        auto *B = new TZpButton(this);
        B->SetName(Name);
        B->SetParent(ZpPanelButtons);
        B->SetCaption(Caption);
        B->SetImageIndex(Image);
        B->SetWidth(Px(Width));
        B->SetLeft(0);
        B->SetAlign(alRight);
        return B;
    };
    ZpButtonZavri = NewButton(QStringLiteral("ZpButtonZavri"), QStringLiteral("Zavři"), 3, 90);
    ZpButtonZavri->SetCancel(true);
    ZpButtonZavri->SetModalResult(mrCancel);
    ZpButtonCache = NewButton(QStringLiteral("ZpButtonCache"), QStringLiteral("Vymazat cache"), 147, 140);
    ZpButtonTamsoLog = NewButton(QStringLiteral("ZpButtonTamsoLog"), QStringLiteral("Smazat Tamso Log"), 112, 165);
    ZpButtonObnoveni = NewButton(QStringLiteral("ZpButtonObnoveni"), QStringLiteral("Obnovení dat"), 136, 135);
    ZpButtonPoslat = NewButton(QStringLiteral("ZpButtonPoslat"), QStringLiteral("Poslat inf. do DB"), 149, 155);
    ZpButtonPoslat->SetHint(QStringLiteral("Poslat informace o ladění do DB"));
    ZpButtonObnoveni->OnPress = [this](TObject *) { ReList(); };
    ZpButtonCache->OnPress = [this](TObject *) {
        if (FMain)
            FMain->cmdAppClearCache(QString(), nullptr);
    };
    ZpButtonTamsoLog->OnPress = [this](TObject *) {
        if (FMain)
            FMain->cmdAppTamsoClearLog(QString(), nullptr);
    };
    ZpButtonPoslat->OnPress = [this](TObject *) {
        if (FMain)
            FMain->SaveDebugInfoEx();
    };

    // The menus have to exist before BuildPages runs, because it hands their pointers to the
    // labels and icon lists; created later, they would be passed as null.
    PopupMenuDebugInfo = new TZpPopupMenu(this);
    PopupMenuDebugInfo->SetName(QStringLiteral("PopupMenuDebugInfo"));
    PopupMenuDebugInfo->ItemFastAdd(QStringLiteral("Ulož informace do souboru..."), 162)->OnClick = [this](TObject *) {
        SaveInfoToFile();
    };
    PopupMenuDebugInfo->ItemFastAdd(QStringLiteral("Vlož informace do schránky"), 265)->OnClick = [this](TObject *) {
        CopyInfoToClipboard();
    };
    PopupMenuZephroImageList = new TZpPopupMenu(this);
    PopupMenuZephroImageList->SetName(QStringLiteral("PopupMenuZephroImageList"));
    PopupMenuZephroImageList->ItemFastAdd(QStringLiteral("Ulož do souboru..."), 162)->OnClick = [this](TObject *) {
        SaveImageListToFile();
    };
    PopupMenuZephroImageList->ItemFastAdd(QStringLiteral("Vlož do schránky"), 265)->OnClick = [this](TObject *) {
        CopyImageListToClipboard();
    };
    SaveDialogDebug = new TSaveDialog(this);
    SaveDialogDebug->SetName(QStringLiteral("SaveDialogDebug"));
    SaveDialogDebug->DefaultExt = QStringLiteral("*.txt");
    SaveDialogDebug->Filter = QStringLiteral("Textový soubor|*.txt|HTML soubor|*.html");
    SavePictureDialogImageList = new TSaveDialog(this);
    SavePictureDialogImageList->SetName(QStringLiteral("SavePictureDialogImageList"));
    SavePictureDialogImageList->DefaultExt = QStringLiteral("*.bmp");
    SavePictureDialogImageList->Filter = QStringLiteral("Bitmapový obrázek|*.bmp");

    BuildPages();
}

void TFormDebug::BuildPages()
{
    auto Px = [this](int Value) { return GetDPIpix(Value); };
    CoolTabControl = new TZpCoolTabControl(this);
    CoolTabControl->SetName(QStringLiteral("CoolTabControl"));
    CoolTabControl->SetParent(this);
    // GetDPIpix(96) gives the current DPI, for example 144 at 150 % scaling, so the tab control is
    // enlarged by 144/96; at 96 there is nothing to scale. The call stands before the height and
    // width below, which are already in scaled pixels.
    if (GetDPIpix(96) != 96)
        CoolTabControl->ChangeScale(GetDPIpix(96), 96);
    CoolTabControl->SetTabPosition(ctpLeft);
    CoolTabControl->SetMinTabHeight(Px(24));
    CoolTabControl->SetOptions(TCTOptions{ctoAutoResize, ctoShowTabButton, ctoCallOnChange});
    CoolTabControl->SetWidth(Px(150));
    CoolTabControl->SetAlign(alLeft);
    Pages1 = new TZpCoolPages(this);
    Pages1->SetName(QStringLiteral("Pages1"));
    Pages1->SetParent(this);
    Pages1->SetAlign(alClient);
    CoolTabControl->SetPages(Pages1);
    // The rows must keep the order of the Tab enum in the header: its values are used as indexes
    // for GetPage, for the selection and in PageChanged. A row inserted here without its enum
    // value would shift the content of the pages after it.
    const struct
    {
        const char *Caption, *ID;
        int Image;
    } Tabs[] = {{"Informace pro ladění", "TabDebug", 26}, {"Debug log", "TabDebugLog", 94},
                {"Ikonky 16", "TabIkonky16", 77},          {"Ikonky 24", "TabIkonky24", 77},
                {"Ikonky 64", "TabIkonky64", 77},          {"Unicode", "TabUnicodeTest", 92},
                {"Statistika", "TabStat", 62}};
    // The tabs are added before any content, since the controls below take their parent from
    // GetPage by tab index.
    for (const auto &T : Tabs) {
        TZpCTab *Tab = CoolTabControl->Tabs()->Add(QString::fromUtf8(T.Caption));
        Tab->SetTabID(QString::fromLatin1(T.ID));
        Tab->SetImageIndex(T.Image);
    }

    ZpHtmlEditorDebug = new TZpHtmlEditor(this);
    ZpHtmlEditorDebug->SetName(QStringLiteral("ZpHtmlEditorDebug"));
    ZpHtmlEditorDebug->SetParent(Pages1->GetPage(TabDebug));
    ZpHtmlEditorDebug->SetDisplayStatus(dsView);
    ZpHtmlEditorDebug->SetButtonsVisible(false);
    ZpHtmlEditorDebug->SetLabelVisible(false);
    ZpHtmlEditorDebug->SetUseRecoloring(false);
    ZpHtmlEditorDebug->SetReadOnly(true);
    ZpHtmlEditorDebug->SetHtmlType(htmlTypeStandardImg);
    ZpHtmlEditorDebug->SetPurifyEnabled(false);
    ZpHtmlEditorDebug->SetHtmlStyles(
        {QStringLiteral("body {margin: 0 2} td, th {resize: horizontal} img, svg {resize: both; draggable: true}")});
    // The report's icons are the core's pictures, whatever file the report names for them.
    ZpHtmlEditorDebug->View()->OnImage = [this](const QString &Source) {
        // A name that html_ico_index does not know gives a negative index; then the form "idx:26"
        // is tried, which yields 26 from the text after the four-character prefix.
        int Index = html_ico_index(Source);
        if (Index < 0 && Source.startsWith(QLatin1String("idx:"), Qt::CaseInsensitive))
            Index = Source.mid(4).toInt();
        // An index outside the list, or a missing list, gives an empty image instead of a read
        // past the end.
        TZpImageList *List = GetCoreZpImageList(ilt16);
        return List && Index >= 0 && Index < List->Count() ? List->Image(Index) : QImage();
    };
    ZpHtmlEditorDebug->SetAlign(alClient);

    // Builds a scrolling page around one HTML label and returns both through the reference
    // parameters, which are the window's own fields. The label is only a starting size here;
    // FitLabels gives it the page's width, and its height follows the text.
    auto LabelPage = [&](int Page, const QString &Name, TZpScrollBox *&Box, TZpLabel *&Label) {
        Box = new TZpScrollBox(this);
        Box->SetName(Name + QStringLiteral("Box"));
        Box->SetParent(Pages1->GetPage(Page));
        Box->SetAlign(alClient);
        Box->SetColor(clMoneyGreen);
        Label = new TZpLabel(this);
        Label->SetName(Name);
        Label->SetParent(Box);
        Label->SetTranslateType(trNone);
        Label->SetHTMLEnabled(true);
        Label->SetWordWrap(true);
        Label->SetAutoSizeType(asVertical);
        Label->SetAutoSize(true);
        Label->SetUserPopupMenu(PopupMenuDebugInfo);
        Label->SetBounds(Px(4), Px(4), Px(560), Px(100));
    };
    LabelPage(TabDebugLog, QStringLiteral("ZpLabelDebugLog"), ScrollBoxDebugLog, ZpLabelDebugLog);
    LabelPage(TabUnicodeTest, QStringLiteral("ZpLabelUnicode"), ScrollBoxUnicode, ZpLabelUnicode);
    ZpLabelUnicode->SetCaption(DebugUnicodeTestText());

    // Builds one icon page over a core image list. ItemHeight is given for 96 DPI, a few pixels
    // more than the icon, and each list recalculates the columns when it is resized.
    auto IconPage = [&](int Page, const QString &Name, TCoreImageListType Type, int ItemHeight) {
        auto *L = new TZpImgsListListBox(this);
        L->SetName(Name);
        L->SetParent(Pages1->GetPage(Page));
        L->SetAlign(alClient);
        L->SetLabelVisible(false);
        L->SetImageList(GetCoreZpImageList(Type));
        L->SetItemHeight(Px(ItemHeight));
        L->SetPopupMenu(PopupMenuZephroImageList);
        L->OnResize = [this](TObject *) { ListColumns(); };
        return L;
    };
    ZpImgListListBoxImageList16 = IconPage(TabIkonky16, QStringLiteral("ZpImgListListBoxImageList16"), ilt16, 18);
    ZpImgListListBoxImageList24 = IconPage(TabIkonky24, QStringLiteral("ZpImgListListBoxImageList24"), ilt24, 28);
    ZpImgListListBoxImageList64 = IconPage(TabIkonky64, QStringLiteral("ZpImgListListBoxImageList64"), ilt64, 68);
    // Starting values only: ListColumns replaces them once a list has a width.
    ZpImgListListBoxImageList16->SetColumns(15);
    ZpImgListListBoxImageList24->SetColumns(12);
    ZpImgListListBoxImageList64->SetColumns(8);

    ZpMemoStat = new TZpMemo(this);
    ZpMemoStat->SetName(QStringLiteral("ZpMemoStat"));
    ZpMemoStat->SetParent(Pages1->GetPage(TabStat));
    ZpMemoStat->SetAlign(alClient);
    ZpMemoStat->SetScrollBars(WS_VSCROLL);
    ZpMemoStat->SetTranslateType(trNone);

    // Selects the first page silently, and the handler is attached only afterwards, so PageChanged
    // does not run while the window is still being built.
    CoolTabControl->SetSelTabIndexWithNoEvent(TabDebug);
    CoolTabControl->AfterChangePage = [this](TObject *, int, int NewIndex) { PageChanged(NewIndex); };
}

void TFormDebug::ReList()
{
    // The markup is kept beside the editor because saving uses this copy, not the editor's
    // content. The log and statistics pages are not renewed here; they are read again when their
    // tab is selected.
    FReportHtml = GetDebugReport(this);
    ZpHtmlEditorDebug->SetText(FReportHtml);
}

void TFormDebug::SelectTab(int Index)
{
    CoolTabControl->SetSelectedTabIndex(Index);
}

int TFormDebug::SelectedTab() const
{
    return CoolTabControl->SelectedTabIndex();
}

void TFormDebug::PageChanged(int NewIndex)
{
    // A page shown for the first time has its size only now.
    FitLabels();
    // The log passes through ScrubSessionSecrets before it reaches the label. CopyInfoToClipboard
    // takes its text from that label, so the clipboard gets the filtered text too.
    if (NewIndex == TabDebugLog && FMain)
        ZpLabelDebugLog->SetCaption(ScrubSessionSecrets(FMain->GetLastLogs(-1)));
    else if (NewIndex == TabStat && FMain)
        ZpMemoStat->SetText(FMain->GetTamsoStat());
}

void TFormDebug::Resize()
{
    // The base class goes first, since the two calls after it read the sizes of the child
    // controls.
    TZpForm::Resize();
    FitLabels();
    ListColumns();
}

void TFormDebug::FitLabels()
{
    // The labels wrap at the width of the pages (all pages share it) and grow downwards.
    if (!Pages1)
        return;
    // At 96 DPI a page area 619 wide gives labels of 591; one of 90 would give 62 and is raised to
    // the minimum of 100, so the text still has a usable width to wrap at.
    const int Width = std::max(GetDPIpix(100), Pages1->ClientWidth() - GetDPIpix(28));
    // The width is set only when it differs, which spares wrapping a long log again. The null
    // check covers a resize that comes while the labels are still being built.
    for (TZpLabel *L : {ZpLabelDebugLog, ZpLabelUnicode})
        if (L && L->Width() != Width)
            L->SetWidth(Width);
}

void TFormDebug::ListColumns()
{
    const struct
    {
        TZpImgsListListBox *List;
        int Size;
    } Lists[] = {{ZpImgListListBoxImageList16, 16}, {ZpImgListListBoxImageList24, 24}, {ZpImgListListBoxImageList64, 64}};
    // A column takes the icon's size plus 30, both scaled. At 96 DPI a list 619 wide gets 619 / 46
    // = 13 columns of 16-pixel icons, 619 / 54 = 11 of 24 and 619 / 94 = 6 of 64. A list narrower
    // than one column still gets one; a list not yet made or without a width is left as it is.
    for (const auto &L : Lists)
        if (L.List && L.List->Width() > 0)
            L.List->SetColumns(std::max(1, L.List->Width() / (GetDPIpix(L.Size) + GetDPIpix(30))));
}

void TFormDebug::apCheckBoxTamsoLogClick()
{
    // The choice is stored before the connection is checked, so it is remembered even when there
    // is no active connection to send it over.
    FormDebugTamsoLog = apCheckBoxTamsoLog->Checked();
    if (ClientIsDisconnect || !dmZephro || !dmZephro->ClientWire() || !dmZephro->ClientWire()->Active())
        return;
    dmZephro->ClientWire()->SendCodedMessage(1011, FormDebugTamsoLog ? QByteArray("1") : QByteArray("0"));
}

void TFormDebug::CopyInfoToClipboard()
{
    ZpClipboardSetTEXT(SelectedTab() == TabDebugLog ? HTML2Text(ZpLabelDebugLog->Caption()) : QString());
}

void TFormDebug::SaveInfoToFile()
{
    if (!SaveDialogDebug->Execute())
        return;
    const QString FileName = SaveDialogDebug->FileName;
    const QString Text = FileName.toUpper().contains(QLatin1String("HTML")) ? FReportHtml : HTML2Text(FReportHtml);
    QString Error;
    // The text is written as UTF-8 behind a byte order mark, for both the plain text and the HTML
    // form.
    if (!WriteWhole(FileName, QByteArray("\xEF\xBB\xBF") + Text.toUtf8(), Error))
        ShowWriteError(FileName, Error);
}

void TFormDebug::BMPImageList()
{
    bmp = DebugImageListBitmap(GetCoreZpImageList(ilt16));
}

void TFormDebug::CopyImageListToClipboard()
{
    // The picture is made anew for each copy and dropped at the end, so bmp holds it only while
    // the command runs.
    BMPImageList();
    if (!bmp.isNull())
        QGuiApplication::clipboard()->setImage(bmp);
    bmp = QImage();
}

void TFormDebug::SaveImageListToFile()
{
    BMPImageList();
    // The picture is made before the dialog opens: with no picture the user is not asked for a
    // file name at all.
    if (!bmp.isNull() && SavePictureDialogImageList->Execute()) {
        const QString FileName = SavePictureDialogImageList->FileName;
        QByteArray Data;
        QBuffer Buffer(&Data);
        Buffer.open(QIODevice::WriteOnly);
        QString Error;
        // The picture is encoded in memory first, so a failed encoding never touches the chosen
        // file. No cause is available for that case, and the message names the format instead.
        if (!bmp.save(&Buffer, "BMP"))
            ShowWriteError(FileName, QStringLiteral("BMP"));
        else if (!WriteWhole(FileName, Data, Error))
            ShowWriteError(FileName, Error);
    }
    // Reached on every path, a cancelled dialog and a failed write included.
    bmp = QImage();
}
