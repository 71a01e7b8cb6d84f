#include "core/reply_rules.h"

#include "core/clock.h"

#include <QString>

namespace korvalo::reply {

QDateTime asDateTime(QStringView reply) {
    QString text = reply.toString();
    text.replace(QLatin1StringView("%20"), QLatin1StringView(" "));
    return parseDateTime(text.trimmed());
}

} // namespace korvalo::reply
