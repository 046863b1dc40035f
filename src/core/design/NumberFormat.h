#pragma once

// The default way a report number is printed when a screen has no format of its own: a whole number
// with digit grouping, any other value with at most three fraction digits, and an em dash for a value
// that is not finite. Locale-independent (US English digits and grouping) so that the same report reads
// the same everywhere.

#include <QString>

namespace qv::Vitrel {

QString formatNumber(double value);

} // namespace qv::Vitrel
