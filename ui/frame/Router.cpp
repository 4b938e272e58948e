/*
 * Keeps a list of visited locations and an index into it. A push cuts off the forward entries and
 * then appends, a replace overwrites the current slot, and back and forward only move the index.
 * Each successful call emits `changed` with the new current location.
 */
#include "ui/frame/Router.h"

namespace talvo::frame {

// The history starts with one empty location at index 0, so current() is valid before any
// navigation.
Router::Router(QObject* parent)
    : QObject(parent)
    , m_history{Location{}}
{
}

void Router::navigate(const QString& to, bool replace)
{
    navigate(Location::parse(to), replace);
}

void Router::navigate(const Location& to, bool replace)
{
    if (replace) {
        m_history[m_index] = to;
    } else {
        m_history.resize(m_index + 1); // a new entry drops the forward history
        m_history.append(to);
        ++m_index;
    }
    emit changed(current());
}

void Router::back()
{
    if (!canGoBack())
        return;
    --m_index;
    emit changed(current());
}

void Router::forward()
{
    if (!canGoForward())
        return;
    ++m_index;
    emit changed(current());
}

} // namespace talvo::frame
