#pragma once
// The console's gap log (GET /admin/gaps): filters by instrument, kind, start and end (each left
// out when empty; every change asks again at once) and the gaps with their length, detection and
// resolution.

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QWidget>

class QComboBox;

namespace talvo::frame {
struct FrameServices;
}
namespace talvo::net {
class ResourceLoader;
}
namespace talvo::widgets {
class PageState;
}

namespace talvo::admin {

class UtcField;

inline const QStringList kGapKinds{QStringLiteral("expected"), QStringLiteral("downtime"), QStringLiteral("filled"),
                                   QStringLiteral("late_real"), QStringLiteral("source_error")};
inline constexpr qint64 kGapDefaultSpanMs = 604'800'000;
inline constexpr int kGapTableMaxHeightPx = 560;

struct GapFilters final {
    QString instrument;
    QString kind;
    QString from; // UTC date-time values
    QString to;
};
// The query of the filters, each left out when empty (or not a valid date-time).
QList<QPair<QString, QJsonValue>> gapQuery(const GapFilters& filters);

class GapsSection final : public QWidget {
    Q_OBJECT
public:
    explicit GapsSection(frame::FrameServices& services, QWidget* parent = nullptr);

    net::ResourceLoader* loader() const { return m_gaps; }
    widgets::PageState* state() const { return m_state; }
    QComboBox* instrumentFilter() const { return m_instrument; }
    QComboBox* kindFilter() const { return m_kind; }
    UtcField* fromFilter() const { return m_from; }
    UtcField* toFilter() const { return m_to; }

private:
    void ask();
    void fillInstruments();
    QWidget* makeTable(const QJsonValue& data);

    frame::FrameServices& m_services;
    net::ResourceLoader* m_gaps;
    net::ResourceLoader* m_instruments;
    widgets::PageState* m_state = nullptr;
    QComboBox* m_instrument;
    QComboBox* m_kind;
    UtcField* m_from;
    UtcField* m_to;
};

} // namespace talvo::admin
