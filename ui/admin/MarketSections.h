#pragma once
// The market sections of the console by id: "sources" (sources and trading calendars), "nodes"
// (crawler groups and nodes), "instruments" and "gaps" (the gap log).

#include <QString>

class QWidget;

namespace talvo::frame {
struct FrameServices;
}

namespace talvo::admin {

QWidget* makeMarketSection(frame::FrameServices& services, const QString& section, QWidget* parent);

} // namespace talvo::admin
