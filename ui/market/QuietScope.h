#pragma once
// The chart loader's report batching: while any scope is open reports are held back; the last
// scope to close reports once.

#include <functional>

namespace talvo::market {

// Holds reports back while a compound change runs, then reports once.
class QuietScope final {
public:
    QuietScope(int& depth, std::function<void()> flush)
        : m_depth(depth)
        , m_flush(std::move(flush))
    {
        ++m_depth;
    }
    ~QuietScope()
    {
        if (--m_depth == 0)
            m_flush();
    }
    QuietScope(const QuietScope&) = delete;
    QuietScope& operator=(const QuietScope&) = delete;

private:
    int& m_depth;
    std::function<void()> m_flush;
};

} // namespace talvo::market
