#include "oasis/portal_script.h"

namespace korvalo {

QString jsStringLiteral(QStringView text) {
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        switch (c) {
        case u'"':
            out += QStringLiteral("\\\"");
            break;
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        default:
            // Control characters, "<" and ">" (no "</script>" or "<!--" in the text),
            // "'" and the line and paragraph separators go as \uXXXX.
            if (c < 0x20 || c == 0x7f || c == u'<' || c == u'>' || c == u'\'' || c == 0x2028 || c == 0x2029)
                out += QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0'));
            else
                out += ch;
        }
    }
    out += u'"';
    return out;
}

QString readPageScript() {
    return QStringLiteral("(function(){var d=document.documentElement;return d?d.outerHTML:\"\";})()");
}

QString fillLoginScript(const PortalFieldMap& map, QStringView user, QStringView userNr,
                        QStringView password) {
    return QStringLiteral(
               "(function(){"
               "var s=%1,fs=document.forms,f=null;"
               "try{if(/^[0-9]+$/.test(s)){f=fs[parseInt(s,10)]||null;}"
               "else if(s.length){f=fs.namedItem(s);"
               "if(!f){var e=document.getElementById(s);if(e&&e.tagName==\"FORM\")f=e;}}}catch(x){}"
               "function put(n,v){try{if(!f||!n.length)return;var e=f.elements.namedItem(n);"
               "if(e&&!e.tagName&&e.length)e=e[0];if(e)e.value=v;}catch(x){}}"
               "put(%2,%3);put(%4,%5);put(%6,%7);})()")
        .arg(jsStringLiteral(map.form), jsStringLiteral(map.userField), jsStringLiteral(user),
             jsStringLiteral(map.userNrField), jsStringLiteral(userNr), jsStringLiteral(map.passwordField),
             jsStringLiteral(password));
}

QString clickScript(QStringView idOrName) {
    return QStringLiteral("(function(){var n=%1;if(!n.length)return false;"
                          "try{var e=document.getElementById(n)||document.getElementsByName(n)[0];"
                          "if(!e)return false;e.click();return true;}catch(x){return false;}})()")
        .arg(jsStringLiteral(idOrName));
}

QString portalErrorText(QStringView page) {
    QString error;
    if (page.contains(u"Internal Server Error"))
        error = QStringLiteral("OASIS meldet - Server ERROR");
    if (page.contains(u"Forbidden"))
        error = QStringLiteral("OASIS meldet - Verboten");
    return error;
}

} // namespace korvalo
