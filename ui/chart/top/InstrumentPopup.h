#pragma once
// The picker's open list: a search field over the matching instruments (at most 320 px high,
// scrolling), a line when nothing matches, and the key hints. Keys in the field move the
// highlight, pick and close.

#include "ui/market/Instrument.h"

#include <QFrame>

#include <vector>

class QLabel;
class QLineEdit;
class QScrollArea;

namespace talvo::top {

class InstrumentList;

class InstrumentPopup final : public QFrame {
    Q_OBJECT
public:
    static constexpr int kMaxListHeightPx = 320;
    static constexpr int kWidthPx = 380;

    explicit InstrumentPopup(QWidget* parent = nullptr);

    void setInstruments(std::vector<market::Instrument> instruments);
    // Lists the matches of the field's query again, the first row highlighted.
    void refilter();
    void clearQuery();

    QLineEdit* searchField() const { return m_search; }
    InstrumentList* list() const { return m_list; }
    QScrollArea* scrollArea() const { return m_scroll; }

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void picked(const QString& canonical);
    void closeRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void pickRow(int row);
    void keepHighlightInView(int row);
    void refreshTexts();
    void restyle();

    std::vector<market::Instrument> m_instruments;
    QLineEdit* m_search;
    QScrollArea* m_scroll;
    InstrumentList* m_list;
    QLabel* m_none;
    QLabel* m_hints;
};

} // namespace talvo::top
