// The automatic hint of a labeled control: the user's hint and the control's value joined into
// one hint of one kind (a plain part inside a rich hint is escaped), the value cut after about
// 100 visible characters, each part with the control's identity for the package hint window.
#include "package/visual/ZpLabeledEditControl.h"

#include "package/richtext/HxHTMLText.h"
#include "platform/Forms.h"

namespace {

const QString cHintBreakHTML = QStringLiteral("<br>");
const QString cHintBreakText = QStringLiteral("\r\n");
const QString cHintOpenHTML = QStringLiteral("<XCONTEXTOFIMGLIST2X>[");
const QString cHintCloseHTML = QStringLiteral("]</XCONTEXTOFIMGLIST2X>");
constexpr int cHintVisibleChars = 100;

} // namespace

QString ConvertStrToBeHTMLSafe(const QString &S)
{
    QString R = S;
    R.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    R.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    R.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    // Values typed or read here may break lines with a bare line feed.
    R.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return R;
}

QString StripHTML(const QString &S)
{
    return S;
}

bool TZpLabeledEditControl::HintAutoHTMLEnabled()
{
    switch (FHintAutoMode) {
    case hamHTML: return true;
    case hamText: return false;
    case hamDefault: return HintAutoHTMLEnabledDefault();
    }
    return false;
}

bool TZpLabeledEditControl::GetShowHintInHTMLMode()
{
    return TZpDataControl::GetShowHintInHTMLMode() || HintAutoHTMLEnabled();
}

bool TZpLabeledEditControl::IsHtmlEnabledForHintAndNotEnabledForHintAuto()
{
    return TZpDataControl::GetShowHintInHTMLMode() && !HintAutoHTMLEnabled();
}

bool TZpLabeledEditControl::IsHtmlNotEnabledForHintAndEnabledForHintAuto()
{
    return !TZpDataControl::GetShowHintInHTMLMode() && HintAutoHTMLEnabled();
}

QString TZpLabeledEditControl::GetShortHintX()
{
    return TGuiApplication::GetShortHint(Hint());
}

QString TZpLabeledEditControl::GetLongHintX()
{
    return TGuiApplication::GetLongHint(Hint());
}

QString TZpLabeledEditControl::GetHintX()
{
    const QString S = GetShortHintX(), L = GetLongHintX();
    return S == L ? S : S + QLatin1Char('|') + L;
}

QString TZpLabeledEditControl::GetHintForRunTime()
{
    return FHintAuto ? GetHintWithData() : GetHintWOData();
}

QString TZpLabeledEditControl::GetHintWOData()
{
    return JoinHintParts(&TZpLabeledEditControl::iGetHintWOData);
}

QString TZpLabeledEditControl::GetHintWithData()
{
    return JoinHintParts(&TZpLabeledEditControl::iGetHintWithData);
}

QString TZpLabeledEditControl::JoinHintParts(QString (TZpLabeledEditControl::*Build)(const QString &))
{
    QString S = (this->*Build)(GetShortHintX());
    QString L = (this->*Build)(GetLongHintX());
    AddObjIdentForHint(S);
    AddObjIdentForHint(L);
    return S == L ? S : S + QLatin1Char('|') + L;
}

bool TZpLabeledEditControl::GetTruncatedHintData(QString &HintData)
{
    HintData.clear();
    if (!GetHintData(HintData))
        return false;
    int Len = cHintVisibleChars;
    if (HintAutoHTMLEnabled()) {
        // Where in the markup the 100th visible character ends.
        THTMLString Probe(nullptr, false, false, nullptr, TPoint(0, 0), teNone, false, afLeft, HintData, false,
            TColor(255), TColor(0xFF0000), false);
        Probe.SetCorrectPlainTextLength(cHintVisibleChars);
        Len = Probe.GetCorrectPlainTextLength();
    }
    if (HintData.size() > Len + 3) {
        int Cut = Len;
        if (Cut > 0 && HintData.at(Cut - 1) == QChar(u'\r'))
            --Cut;
        // Never between the halves of a surrogate pair.
        if (Cut > 0 && HintData.at(Cut - 1).isHighSurrogate())
            --Cut;
        HintData = HintData.left(Cut) + QStringLiteral("...");
    }
    return true;
}

QString TZpLabeledEditControl::iGetHintWOData(const QString &HintStr)
{
    return iGetHintWithWOData(HintStr, QString(), QString(), QString());
}

QString TZpLabeledEditControl::iGetHintWithData(const QString &Hint)
{
    QString HintStr = Hint;
    QString Data, A, B;
    bool Escaped = false;
    if (GetTruncatedHintData(Data)) {
        if (GetShowHintInHTMLMode() && IsZpHintInitialized()) {
            // A plain hint before a rich value is made safe before the markup separator joins it,
            // so that the separator itself is not escaped.
            if (IsHtmlNotEnabledForHintAndEnabledForHintAuto()) {
                HintStr = ConvertStrToBeHTMLSafe(HintStr);
                Escaped = true;
            }
            if (!HintStr.isEmpty())
                HintStr += cHintBreakHTML;
            A = cHintOpenHTML;
            B = cHintCloseHTML;
        } else {
            if (!HintStr.isEmpty())
                HintStr += cHintBreakText;
            A = QStringLiteral("[");
            B = QStringLiteral("]");
        }
    } else {
        Data.clear();
    }
    return iGetHintWithWOData(HintStr, Data, A, B, Escaped);
}

QString TZpLabeledEditControl::iGetHintWithWOData(const QString &HintStr, const QString &HintData, const QString &A,
    const QString &B, bool HintEscaped)
{
    if (!IsZpHintInitialized())
        return StripHTML(HintStr) + A + StripHTML(HintData) + B;
    if (IsHtmlEnabledForHintAndNotEnabledForHintAuto())
        return HintStr + A + ConvertStrToBeHTMLSafe(HintData) + B;
    if (IsHtmlNotEnabledForHintAndEnabledForHintAuto())
        return (HintEscaped ? HintStr : ConvertStrToBeHTMLSafe(HintStr)) + A + HintData + B;
    return HintStr + A + HintData + B;
}
