#pragma once

// Usage events go to a stand-in of the test's own, and the test waits for every one of them to end
// before it goes on: an event still in flight when the process exits is reported as a leak.

#include "StandInService.h"

#include "core/api/QuorvelAPI.h"
#include "core/shell/AppAnalytics.h"

#include <memory>

#include <QTest>

namespace qv::test {

class UsageEventSink
{
public:
    UsageEventSink()
    {
        m_service.on("POST", QStringLiteral("/analytics/cinematic"), StandInReply::json(204, {}));
        m_client = std::make_unique<QuorvelAPI>(m_service.baseUrl());
        AppAnalytics::setClientForTesting(m_client.get());
    }
    ~UsageEventSink()
    {
        drain();
        AppAnalytics::setClientForTesting(nullptr);
    }
    UsageEventSink(const UsageEventSink&) = delete;
    UsageEventSink& operator=(const UsageEventSink&) = delete;

    // Waits until no event is in flight.
    static bool drain() { return QTest::qWaitFor([] { return AppAnalytics::eventsInFlight() == 0; }, 120000); }

    const StandInService& service() const { return m_service; }

private:
    StandInService m_service;
    std::unique_ptr<QuorvelAPI> m_client;
};

} // namespace qv::test
