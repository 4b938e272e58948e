#pragma once
// The chart page's instrument picker: a button that opens a searchable list of the instruments
// over the window. Picking a row reports its canonical, closes the list and clears the query;
// Escape or a pointer press outside closes it.

#include "ui/market/Instrument.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

namespace talvo::top {

class InstrumentButton;
class InstrumentPopup;

class InstrumentPicker final : public QWidget {
    Q_OBJECT
public:
    explicit InstrumentPicker(QWidget* parent = nullptr);
    ~InstrumentPicker() override;

    void setInstruments(std::vector<market::Instrument> instruments);
    // The instrument the button shows; none (or a canonical not in the list) shows "Instrument".
    void setCurrent(const std::optional<QString>& canonical);

    bool isOpen() const;
    // Opens the list over the window with the first row highlighted and the focus in the field.
    void open();
    void close();
    void toggle();

    InstrumentButton* button() const { return m_button; }
    InstrumentPopup* popup() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void picked(const QString& canonical);
    void openChanged(bool open);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void place();

    std::vector<market::Instrument> m_instruments;
    InstrumentButton* m_button;
    // Lives over the window while open, so the top bar does not clip it; deleted with the picker.
    QPointer<InstrumentPopup> m_popup;
};

} // namespace talvo::top
