#include "package/foundation/ZpRegExpr.h"

// The patterns run on every keystroke, so none may backtrack without bound. The telephone and web
// patterns are written without nested quantifiers; they accept exactly the texts of their
// straightforward nested forms ("[0-9]+[0-9\s]+[0-9]+" is a digit, at least one digit or blank,
// and a digit; "((/[\~]?C+)+)*" over a class C holding "/" and "~" is an optional "/" and C+).
const std::array<QStringView, cZpMaskCount> TZpRegMask = {
    u"",
    uR"(^[^\x00]*$)",
    uR"(^[+\-]?[0-9]+$)",
    uR"(^[+\-]?[0-9]*[,]?[0-9]*$)",
    uR"(^[+\-]?[0-9]*[,]?[0-9]*([eE][+\-]?[0-9]+)?$)",
    uR"(^[+\-]?[0-9]*[.]?[0-9]*$)",
    uR"(^[+\-]?[0-9]*[.]?[0-9]*([eE][+\-]?[0-9]+)?$)",
    uR"(^[+]?[0-9][0-9\s]+[0-9]$)",
    uR"(^[_a-zA-Z\d\-\.]+@([_a-zA-Z\d\-]+(\.[_a-zA-Z\d\-]+)+)$)",
    uR"(^(?i)((FTP|HTTP|HTTPS|ZEPHRO|FILE)://)?([_a-z\d\-]+(\.[_a-z\d\-]+)*)((/[ _a-z\d\-\%\&\?\=\+\\\.\,\$\/~]+)?)$)",
    uR"(^[a-zA-ZáčďěéíľňóřšťúůýžüâäëôöÁČĎĚÉÍĽŇÓŘŠŤÚŮÝŽÜÂÄËÔÖ]+$)",
    uR"(^\d{6}/\d{3}\d?$)",
    uR"(^\d{5}$)",
    uR"(^\$[a-fA-F0-9]+$)",
    uR"(^[bB][0-1]+$)",
    uR"(^[+]?[0-9]+$)",
    uR"(^[+]?[0-9]*[,]?[0-9]*$)",
    uR"(^[+]?[0-9]*[.]?[0-9]*$)",
    uR"(^[0-9][0-9]?[0-9]?[.][0-9][0-9]?[0-9]?[.][0-9][0-9]?[0-9]?[.][0-9][0-9]?[0-9]?$)",
    uR"(^[0-9][0-9]?[.][0-9][0-9]?[.][0-9][0-9][0-9][0-9]$)",
    uR"(^[0-9][0-9]?[.](leden|ledna|(u|ú)nor[a]?|b(r|ř)ez(en|na)|duben|dubna|kv(e|ě)ten|kv(e|ě)tna|(c|č)erven|(c|č)ervna|(c|č)ervence|(c|č)ervenec|srpen|srpna|z(ari|áří)|(ri|ří)j(en|na)|listopad[u]?|prosin(ec|ce))[ ][0-9][0-9][0-9][0-9]$)",
    uR"(^[\x20-\x7fáčďěéíľňóřšťúůýžüâäëôöÁČĎĚÉÍĽŇÓŘŠŤÚŮÝŽÜÂÄËÔÖ]+$)",
    uR"(^[^\x00-\x1f]+$)",
    uR"(^[\-][0-9]+$)",
    uR"(^[\-][0-9]*[,]?[0-9]*$)",
    uR"(^[+]?[0-9]*[,]?[0-9]*([eE][+\-]?[0-9]+)?$)",
    uR"(^[\-][0-9]*[,]?[0-9]*([eE][+\-]?[0-9]+)?$)",
    uR"(^[\-][0-9]*[.]?[0-9]*$)",
    uR"(^[+]?[0-9]*[.]?[0-9]*([eE][+\-]?[0-9]+)?$)",
    uR"(^[\-][0-9]*[.]?[0-9]*([eE][+\-]?[0-9]+)?$)",
};

QString GetRegMask(TZpMask Mask)
{
    if (Mask < 0 || Mask >= cZpMaskCount)
        return QString();
    return TZpRegMask[Mask].toString();
}
