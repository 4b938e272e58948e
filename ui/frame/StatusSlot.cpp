/*
 * Counts claims on the status slot, never below zero, and tracks the shown widget; each call emits
 * changed().
 */
#include "ui/frame/StatusSlot.h"

#include <QWidget>

namespace talvo::frame {

void StatusSlot::claim(QWidget* content)
{
    ++m_claims;
    m_content = content;
    emit changed();
}

void StatusSlot::release(QWidget* content)
{
    m_claims = std::max(0, m_claims - 1);
    if (m_content == content)
        m_content = nullptr;
    emit changed();
}

} // namespace talvo::frame
