#pragma once
// Makes every file write of this process fail beyond a few bytes while it lives, the way a full
// disk would (on Linux; elsewhere it does nothing and `active()` is false).

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/resource.h>
#endif

namespace talvo::testing {

class FileSizeLimit final {
public:
    explicit FileSizeLimit(unsigned long bytes)
    {
#ifdef Q_OS_LINUX
        if (::getrlimit(RLIMIT_FSIZE, &m_previous) != 0)
            return;
        m_previousSignal = std::signal(SIGXFSZ, SIG_IGN); // the write fails instead of ending the process
        const rlimit limited{bytes, m_previous.rlim_max};
        m_active = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
#else
        Q_UNUSED(bytes);
#endif
    }
    ~FileSizeLimit()
    {
#ifdef Q_OS_LINUX
        if (m_active)
            ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousSignal);
#endif
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool active() const
    {
        return m_active;
    }

private:
    bool m_active = false;
#ifdef Q_OS_LINUX
    rlimit m_previous{};
    void (*m_previousSignal)(int) = SIG_DFL;
#endif
};

} // namespace talvo::testing
