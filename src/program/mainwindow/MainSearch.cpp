// The quick-start search: the edit at the far left of the toolbar, the pause after the last key,
// the query the typed text chooses, and the result panel it fills.
#include "program/mainwindow/FormMainZephro.h"
#include "program/mainwindow/MainToolbarPanel.h"

#include "program/startup/dm.h"
#include "program/startup/uDef.h"
#include "program/startup/uTamso.h"
#include "program/startup/uZephro.h"

#include "package/controls/ZpEdit.h"
#include "package/foundation/ZpUStr.h"
#include "package/lists/ZpSearchPanel.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "package/visual/ZpPanel.h"
#include "platform/Application.h"
#include "platform/Forms.h"
#include "platform/VirtualKeys.h"

namespace {

bool AllDigits(const QString &Text)
{
    if (Text.isEmpty())
        return false;
    for (const QChar C : Text)
        if (C < u'0' || C > u'9')
            return false;
    return true;
}

// The busy state and the panel's suspended updates end however the search ends.
struct TSearchBusy
{
    explicit TSearchBusy(TZpSearchPanel *Panel) : FPanel(Panel)
    {
        DoStartWorking(crHourGlass);
        FPanel->BeginUpdate();
    }
    ~TSearchBusy()
    {
        FPanel->EndUpdate();
        DoStopWorking();
    }
    TSearchBusy(const TSearchBusy &) = delete;
    TSearchBusy &operator=(const TSearchBusy &) = delete;
    TZpSearchPanel *FPanel;
};

// Fewer than 3 characters (after trimming) that do not begin with a digit start no search.
bool TooShortToSearch(const QString &Trimmed)
{
    return Trimmed.isEmpty() || (Trimmed.size() < 3 && !Trimmed[0].isDigit());
}

} // namespace

void TFormMainZephro::BuildSearch()
{
    ZpEditNewSearch = new TZpEdit(this);
    ZpEditNewSearch->SetName(QStringLiteral("ZpEditNewSearch"));
    ZpEditNewSearch->SetParent(PanelTopIcons);
    ZpEditNewSearch->SetCaption(QStringLiteral("Start"));
    ZpEditNewSearch->LabelInfo()->SetWidth(GetDPIpix(40));
    ZpEditNewSearch->SetTextHint(QStringLiteral("Hledat moduly, osoby, požadavky…"));
    ZpEditNewSearch->SetHint(QStringLiteral("Rychlé spuštění: napište alespoň tři znaky"));
    ZpEditNewSearch->SetShowHint(true);
    // A search box, not a value: no colour for a changed text.
    ZpEditNewSearch->SetUseRecoloring(false);
    ZpEditNewSearch->SetWidth(GetDPIpix(300));
    // In a narrow window it gives way to the toolbar's more button, keeping its label and a short box.
    PanelTopIcons->SetShrinkable(ZpEditNewSearch, GetDPIpix(40 + 60));
    // An edit's height in the middle of the toolbar's buttons, a gap before them.
    ZpEditNewSearch->Margins()->SetMargins(0, GetDPIpix(4), GetDPIpix(8), GetDPIpix(4));
    ZpEditNewSearch->SetAlignWithMargins(true);
    ZpEditNewSearch->SetAlign(alLeft);
    ZpEditNewSearch->SetVisible(false);
    ZpEditNewSearch->OnChange = [this](TObject *S) { ZpEditNewSearchChange(S); };
    ZpEditNewSearch->OnExit = [this](TObject *S) { ZpEditNewSearchExit(S); };
    ZpEditNewSearch->OnKeyDown = [this](TObject *S, WORD &Key, TShiftState Shift) { ZpEditNewSearchKeyDown(S, Key, Shift); };
    ZpEditNewSearch->OnKeyPress = [this](TObject *S, QChar &Key) { ZpEditNewSearchKeyPress(S, Key); };
    ZpEditNewSearch->OnMouseDown = [this](TObject *S, TMouseButton B, TShiftState Sh, int X, int Y) {
        ZpEditNewSearchMouseDown(S, B, Sh, X, Y);
    };
    ZpEditNewSearch->OnResize = [this](TObject *S) { ZpEditNewSearchResize(S); };

    ZpSearchPanel = new TZpSearchPanel(this);
    ZpSearchPanel->SetName(QStringLiteral("ZpSearchPanel"));
    ZpSearchPanel->SetParent(this);
    ZpSearchPanel->SetVisible(false);
    ZpSearchPanel->OnClickItem = [this](TObject *, TZpSearchItem *, const QString &Link) {
        if (!Link.isEmpty())
            RunSearchLink(Link);
    };

    TimerSearchWait = new TTimer(this);
    TimerSearchWait->SetName(QStringLiteral("TimerSearchWait"));
    TimerSearchWait->SetEnabled(false);
    TimerSearchWait->SetInterval(250);
    TimerSearchWait->SetOnTimer([this](TObject *S) { TimerSearchWaitTimer(S); });
}

void TFormMainZephro::ShowSearchEdit()
{
    // The far left of the toolbar: before every left-aligned button.
    ZpEditNewSearch->SetLeft(0);
    ZpEditNewSearch->SetVisible(true);
}

QString TFormMainZephro::SearchFold(const QString &Text)
{
    return RemoveAccent(Text).toLower();
}

void TFormMainZephro::SearchPatterns(const QString &Word, QString &A, QString &B)
{
    if (Word.isEmpty()) {
        A.clear();
        B.clear();
    } else if (Word[0].isDigit()) {
        A = QStringLiteral("%|") + Word + QStringLiteral("|%");
        B = A;
    } else {
        A = QStringLiteral("%|") + Word + u'%';
        B = u'%' + Word + u'%';
    }
}

TFormMainZephro::TSearchQuery TFormMainZephro::SearchQueryFor(const QString &Typed, const QString &Lng)
{
    TSearchQuery Q;
    const QString Text = Typed.trimmed();
    if (TooShortToSearch(Text))
        return Q;
    const QString Folded = SearchFold(Text);
    if (Folded.size() == 5 && Folded[0] == u't' && AllDigits(Folded.mid(1))) {
        Q.Name = QStringLiteral("Zephro_Search_Klapka");
        Q.Params = {Variant("KLAPKA"), Variant(Folded.mid(1))};
    } else if (Folded.startsWith(QLatin1String("zephro:"))) {
        Q.Name = QStringLiteral("Zephro_SearchURL");
        Q.Params = {Variant("URL"), Variant(Text)};
    } else if (Folded.size() > 2 && Folded[0] == u'#' && AllDigits(Folded.mid(1))) {
        // The number without the "#" (of the trimmed text: blanks around it are not the number's).
        Q.Name = QStringLiteral("Zephro_SearchPozadavek");
        Q.Params = {Variant("POZADAVEK_ID"), Variant(Text.mid(1))};
    } else if (Folded.startsWith(QLatin1String("http"))) {
        Q.Name = QStringLiteral("Zephro_SearchHTTP");
        Q.Params = {Variant("URL"), Variant(Text)};
    } else if (Lng == u"cs" || Lng == u"en") {
        // Up to three words; blanks in a row part no further words.
        QStringList Words = Folded.split(u' ', Qt::SkipEmptyParts);
        while (Words.size() < 3)
            Words << QString();
        QString A[3], B[3];
        for (int i = 0; i < 3; ++i)
            SearchPatterns(Words[i], A[i], B[i]);
        Q.Name = Lng == u"cs" ? QStringLiteral("Zephro_Search2") : QStringLiteral("Zephro_Search2EN");
        Q.Params = {Variant("KEY1A"), Variant(A[0]), Variant("KEY2A"), Variant(A[1]), Variant("KEY3A"), Variant(A[2]),
                    Variant("KEY1B"), Variant(B[0]), Variant("KEY2B"), Variant(B[1]), Variant("KEY3B"), Variant(B[2]),
                    Variant("LANG_CODE"), Variant(Lng), Variant("XXXUID"), Variant(0)};
    }
    return Q;
}

void TFormMainZephro::SearchListDelete()
{
    ZpSearchPanel->Clear();
    ZpSearchPanel->Invalidate();
}

void TFormMainZephro::HideSearchPanel()
{
    if (ZpSearchPanel)
        ZpSearchPanel->SetVisible(false);
}

void TFormMainZephro::ShowSearchPanel()
{
    // Under the edit's input field (right of its label and the gap after it), as wide as the
    // field, down to the module tabs.
    const int FieldLeft = ZpEditNewSearch->LabelInfo()->LabelWidth() + ZpEditNewSearch->LabelInfo()->GetSpacing();
    // Where the edit stands in the window, whatever panels and frames hold it.
    const QPoint Below = ZpEditNewSearch->mapTo(this, QPoint(FieldLeft, ZpEditNewSearch->Height())) -
                         QPoint(ClientOffset().X, ClientOffset().Y);
    const int Left = Below.x();
    // A gap below the edit, so that its frame stays whole.
    const int Top = Below.y() + GetDPIpix(2);
    const int Bottom = PanelISDoc->Visible() ? PanelISDoc->Top() : ClientHeight();
    const int Width = ZpEditNewSearch->Width() - FieldLeft;
    ZpSearchPanel->SetBounds(Left, Top, std::max(Width, GetDPIpix(120)), std::max(Bottom - Top, GetDPIpix(60)));
    ZpSearchPanel->SetVisible(true);
    ZpSearchPanel->BringToFront();
}

void TFormMainZephro::DoSearch()
{
    const TSearchBusy Busy(ZpSearchPanel);
    if (TooShortToSearch(ZpEditNewSearch->Text().trimmed())) {
        SearchListDelete();
        HideSearchPanel();
        return;
    }
    const TSearchQuery Q = SearchQueryFor(ZpEditNewSearch->Text(), LngZephroCode);
    TdmZpFrame *dm = nullptr;
    bool Opened = false;
    if (!Q.Name.isEmpty()) {
        dm = new TdmZpFrame();
        try {
            Opened = FastQueryOpen(dm, Q.Name, qaView, Q.Params, QString(), cFetchAll, false);
        } catch (const std::exception &) {
            Opened = false;
        }
    }
    // Placed before the rows come, so that each row is laid out at the panel's width.
    SearchListDelete();
    ShowSearchPanel();
    if (Opened) {
        QString Group;
        bool First = true;
        int Count = 0;
        for (dm->smResultSet->First(); !dm->smResultSet->Eof(); dm->smResultSet->Next()) {
            const QString RowGroup = GetStrField(dm, QStringLiteral("group_name"), QString());
            if (First || RowGroup != Group) {
                First = false;
                Group = RowGroup;
                ZpSearchPanel->AddItemGroup(RowGroup, -1);
                Count = 1;
            } else if (Count > 5) {
                continue;
            }
            const QString Link = GetStrField(dm, QStringLiteral("item_link"), QString());
            if (ZpSearchPanel->GetItemByLink(Link))
                continue;
            ZpSearchPanel->AddItemButton(GetStrField(dm, QStringLiteral("item_name"), QString()),
                                         GetStrField(dm, QStringLiteral("item_hint"), QString()), Link,
                                         GetStrField(dm, QStringLiteral("id"), QString()),
                                         GetStrField(dm, QStringLiteral("query_name"), QString()),
                                         GetIntField(dm, QStringLiteral("item_icon"), -1));
            ++Count;
        }
    }
    if (dm)
        DMCloseFreeAndNil(dm);
    if (ZpSearchPanel->Count() > 0)
        ZpSearchPanel->SetSelectIndex(1);
}

void TFormMainZephro::RunSearchLink(const QString &Link)
{
    HideSearchPanel();
    CallFceCMDText(Link);
}

void TFormMainZephro::ZpEditNewSearchChange(TObject *)
{
    TimerSearchWait->SetEnabled(false);
    TimerSearchWait->SetEnabled(true);
}

void TFormMainZephro::ZpEditNewSearchExit(TObject *)
{
    HideSearchPanel();
}

void TFormMainZephro::ZpEditNewSearchResize(TObject *)
{
    SearchListDelete();
}

void TFormMainZephro::ZpEditNewSearchKeyDown(TObject *, WORD &Key, TShiftState Shift)
{
    GuiApplication()->HideHint();
    if (ZpSearchPanel->Count() == 0 || Key == VK_CONTROL || Key == VK_MENU || Key == VK_PAUSE || Shift.Contains(ssCtrl))
        return;
    switch (Key) {
    case VK_RIGHT:
        if (ZpEditNewSearch->SelStart() >= ZpEditNewSearch->TextLength())
            ZpSearchPanel->PopUp();
        break;
    case VK_DOWN:
        if (Shift.Contains(ssShift) || Shift.Contains(ssAlt))
            ZpSearchPanel->PopUp();
        else
            ZpSearchPanel->Next();
        Key = 0;
        break;
    case VK_UP:
        ZpSearchPanel->Prior();
        Key = 0;
        break;
    default:
        break;
    }
    ShowSearchPanel();
}

void TFormMainZephro::ZpEditNewSearchKeyPress(TObject *, QChar &Key)
{
    GuiApplication()->HideHint();
    if (Key == u'\r') {
        TZpSearchItem *Item = ZpSearchPanel->GetSelectedItem();
        Key = QChar();
        // A group heading carries no command.
        if (Item && !Item->Link().isEmpty())
            RunSearchLink(Item->Link());
    } else if (Key == QChar(27)) {
        HideSearchPanel();
        Key = QChar();
    } else if (Key == u' ' && (GetKeyState(VK_CONTROL) & 0x8000)) {
        Key = QChar();
    }
}

void TFormMainZephro::ZpEditNewSearchMouseDown(TObject *Sender, TMouseButton, TShiftState Shift, int, int)
{
    if (!ZpSearchPanel->Visible()) {
        WORD NoKey = 0;
        ZpEditNewSearchKeyDown(Sender, NoKey, Shift);
    }
}

void TFormMainZephro::TimerSearchWaitTimer(TObject *)
{
    TimerSearchWait->SetEnabled(false);
    DoSearch();
}
