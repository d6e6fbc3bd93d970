#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace vdk {

// The inverter numbers a multi-drop line can carry.
inline constexpr int kLowestStation = 0;
inline constexpr int kHighestStation = 63;

// A list of inverter numbers as an engineer types it: "1-4,7", "0-63",
// "5". Ranges and single numbers, separated by commas, in any order; the
// result is sorted and each number appears once. Empty when the text is not
// such a list or names a number outside 0..63.
std::optional<QList<int>> ParseStations(const QString& text);

// The same list written back in the short form: "1-4,7".
QString StationsText(const QList<int>& stations);

} // namespace vdk
