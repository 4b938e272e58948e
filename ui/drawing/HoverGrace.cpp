#include "ui/drawing/HoverGrace.h"

namespace talvo::drawing {

HoverGrace::HoverGrace(core::Timers& timers, Report report)
    : timers_(timers)
    , report_(std::move(report))
{
}

HoverGrace::~HoverGrace()
{
    cancelGrace();
}

void HoverGrace::set(const std::optional<QString>& key)
{
    if (key && !key->isEmpty()) {
        cancelGrace();
        if (key_ != key) {
            key_ = key;
            report_(key_);
        }
        return;
    }
    if (grace_ != 0)
        return;
    grace_ = timers_.once(kGraceMs, [this] {
        grace_ = 0;
        if (key_) {
            key_.reset();
            report_(key_);
        }
    });
}

void HoverGrace::clear()
{
    cancelGrace();
    if (key_) {
        key_.reset();
        report_(key_);
    }
}

void HoverGrace::cancelGrace()
{
    timers_.cancel(grace_);
    grace_ = 0;
}

} // namespace talvo::drawing
