#pragma once

// The evidence action the reveal hands to the exhibits: it opens the evidence behind a measurement,
// given the evidence references and a title. An exhibit offers its evidence button only when the
// action is set.

#include <functional>

#include <QString>
#include <QStringList>

namespace qv {

using ExhibitEvidenceAction = std::function<void(const QStringList& references, const QString& title)>;

} // namespace qv
