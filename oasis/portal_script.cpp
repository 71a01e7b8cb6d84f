/*
 * Builds the JavaScript texts the portal window runs in the loaded page: reading it, filling and
 * reading form fields, fetching message and heading texts, and clicking elements. It also holds
 * one plain C++ check of page text. Outside text enters a script only through jsStringLiteral,
 * placed with QString::arg. The form lookup declares f and field(), which the fill and read
 * scripts use inside their own function wrapper, so each script is one expression whose value
 * returns to the caller.
 */
#include "oasis/portal_script.h"

namespace korvalo {

QString jsStringLiteral(QStringView text) {
    QString out;
    // Room for the two quotes only; escapes grow the result, e.g. a"b (three characters) gives
    // "a\"b" (six).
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

namespace {

// Declares f, the form named by the text s, or null.
QString findFormScript(QStringView form) {
    // Digits only select by position, so "2" takes document.forms[2]; other non-empty text tries
    // the forms' named item, then an element with that id that is a FORM. A lookup error leaves f
    // null. field() gives null without a form or for an empty name, and takes the first element
    // when a name matches several, because a list has a length but no tagName.
    return QStringLiteral(
               "var s=%1,fs=document.forms,f=null;"
               "try{if(/^[0-9]+$/.test(s)){f=fs[parseInt(s,10)]||null;}"
               "else if(s.length){f=fs.namedItem(s);"
               "if(!f){var e=document.getElementById(s);if(e&&e.tagName==\"FORM\")f=e;}}}catch(x){}"
               "function field(n){if(!f||!n.length)return null;var e=f.elements.namedItem(n);"
               "if(e&&!e.tagName&&e.length)e=e[0];return e||null;}")
        .arg(jsStringLiteral(form));
}

} // namespace

QString fillFormScript(QStringView form, const QList<std::pair<QString, QString>>& namesAndValues) {
    QString puts;
    for (const auto& [name, value] : namesAndValues)
        puts += QStringLiteral("put(%1,%2);").arg(jsStringLiteral(name), jsStringLiteral(value));
    // The two-argument arg fills both places in one pass, so a "%2" inside the form name is not
    // replaced again. Each put catches its own error, so one failing field does not stop the rest,
    // and n counts only the fields found.
    return QStringLiteral("(function(){%1var n=0;"
                          "function put(k,v){try{var e=field(k);if(e){e.value=v;++n;}}catch(x){}}"
                          "%2return f?n:-1;})()")
        .arg(findFormScript(form), puts);
}

QString formValuesScript(QStringView form, const QStringList& names) {
    QStringList literals;
    for (const QString& name : names)
        literals << jsStringLiteral(name);
    // The names go in as an array literal, e.g. ["U","PW"]; map keeps their order and gives one
    // value or null per name.
    return QStringLiteral("(function(){%1if(!f)return null;var ns=[%2];"
                          "return ns.map(function(k){try{var e=field(k);return e?String(e.value):null;}"
                          "catch(x){return null;}});})()")
        .arg(findFormScript(form), literals.join(u','));
}

QString fillLoginScript(const PortalFieldMap& map, QStringView user, QStringView userNr,
                        QStringView password) {
    // The order is user, user number, password; a pair whose mapped field name is empty is skipped
    // by field().
    return fillFormScript(map.form, {{map.userField, user.toString()},
                                     {map.userNrField, userNr.toString()},
                                     {map.passwordField, password.toString()}});
}

QString pageMessageScript(QStringView selector) {
    // The CSS lookup has its own try because an invalid selector throws; an empty selector returns
    // "" before any lookup.
    return QStringLiteral(
               "(function(){var s=%1,es=[];if(!s.length)return \"\";"
               "try{var e=document.getElementById(s);if(e){es=[e];}else{"
               "es=Array.prototype.slice.call(document.getElementsByName(s));"
               "if(!es.length){try{es=Array.prototype.slice.call(document.querySelectorAll(s));}catch(x){}}}}"
               "catch(x){}"
               "return es.map(function(e){return (e.innerText||e.textContent||\"\").replace(/\\s+/g,\" "
               "\").trim();})"
               ".filter(function(t){return t.length;}).join(\" \");})()")
        .arg(jsStringLiteral(selector));
}

QString pageHeadingScript() {
    return QStringLiteral("(function(){var e=document.querySelector(\"h1,h2,h3\");"
                          "var t=e?(e.innerText||e.textContent||\"\"):document.title||\"\";"
                          "return t.replace(/\\s+/g,\" \").trim();})()");
}

QString clickScript(QStringView idOrName) {
    // The id is tried before the name; the value is true only when an element was clicked.
    return QStringLiteral("(function(){var n=%1;if(!n.length)return false;"
                          "try{var e=document.getElementById(n)||document.getElementsByName(n)[0];"
                          "if(!e)return false;e.click();return true;}catch(x){return false;}})()")
        .arg(jsStringLiteral(idOrName));
}

QString portalErrorText(QStringView page) {
    QString error;
    if (page.contains(u"Internal Server Error"))
        error = QStringLiteral("OASIS meldet - Server ERROR");
    // This is checked second, so it overrides the first: a page holding both texts gives the
    // Verboten text.
    if (page.contains(u"Forbidden"))
        error = QStringLiteral("OASIS meldet - Verboten");
    return error;
}

} // namespace korvalo
