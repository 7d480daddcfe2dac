#include "app/bet_range.h"

#include "text/number.h"

#include <QRegularExpression>
#include <QString>

namespace app {

BetRangeParse parseBetRange(const std::string& planNames) {
    BetRangeParse parse;
    if (planNames.find("注") == std::string::npos) {
        return parse;
    }
    // PCRE2 runs in UTF mode here, so each dot is one character even outside the basic plane.
    static const QRegularExpression pattern(QStringLiteral("(....)([\\d]+)-([\\d]+)"));
    const QRegularExpressionMatch match = pattern.match(QString::fromStdString(planNames));
    if (!match.hasMatch()) {
        parse.patternMissing = true;
        return parse;
    }
    parse.range.baseName = match.captured(1).toStdString();
    parse.range.min = text::textToInt(match.captured(2).toStdString());
    parse.range.max = text::textToInt(match.captured(3).toStdString());
    return parse;
}

} // namespace app
