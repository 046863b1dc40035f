#include "core/design/Spring.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qv::Vitrel {

namespace {
constexpr double settleTolerance = 0.001;
}

double Spring::value(double seconds) const
{
    if (seconds <= 0)
        return 0;
    const double response_ = std::max(response, 1e-3);
    const double zeta = std::clamp(dampingFraction, 0.0, 1.0);
    const double omega = 2 * std::numbers::pi / response_;
    if (zeta >= 1.0) {
        return 1 - std::exp(-omega * seconds) * (1 + omega * seconds);
    }
    const double omegaD = omega * std::sqrt(1 - zeta * zeta);
    const double decay = std::exp(-zeta * omega * seconds);
    return 1 - decay * (std::cos(omegaD * seconds) + zeta * omega / omegaD * std::sin(omegaD * seconds));
}

double Spring::settlingDuration() const
{
    const double response_ = std::max(response, 1e-3);
    const double zeta = std::clamp(dampingFraction, 0.05, 1.0);
    const double omega = 2 * std::numbers::pi / response_;
    // The envelope of the motion decays as exp(-zeta * omega * t); the critically damped case carries an
    // extra (1 + omega t) factor, which a few more time constants cover.
    double t = std::log(1 / settleTolerance) / (zeta * omega);
    if (zeta >= 1.0)
        t *= 1.6;
    // Walk forward until the tail really is inside the tolerance (the bound above is close already).
    const double step = response_ / 50;
    for (int i = 0; i < 500 && std::abs(1 - value(t)) > settleTolerance; ++i)
        t += step;
    return t;
}

} // namespace qv::Vitrel
