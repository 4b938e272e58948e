#pragma once
// Two small memories of the pipeline: whether the connection was lost (so the next real
// answer counts as a comeback) and whether the market said it was unavailable.

#include "ui/net/HttpStatus.h"

namespace talvo::net {

class ReconnectTracker final {
public:
    void unanswered() { m_lost = true; }
    // Returns true when this answer ends a loss of connection.
    bool answered(int status)
    {
        if (http::isGatewayFailure(status)) {
            m_lost = true;
            return false;
        }
        const bool comeback = m_lost;
        m_lost = false;
        return comeback;
    }

private:
    bool m_lost = false;
};

class MarketOutageTracker final {
public:
    void unavailable() { m_down = true; }
    // Returns true for the first market answer after an outage.
    bool answered()
    {
        const bool back = m_down;
        m_down = false;
        return back;
    }

private:
    bool m_down = false;
};

} // namespace talvo::net
