#pragma once
// The instrument picker's button: a search mark, the current canonical (source part muted) with
// its source badge, and an open mark; "Instrument", muted, while none is chosen.

#include "ui/market/Instrument.h"

#include <QAbstractButton>

#include <optional>

namespace talvo::top {

class InstrumentButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit InstrumentButton(QWidget* parent = nullptr);

    void setInstrument(const std::optional<market::Instrument>& instrument);
    const std::optional<market::Instrument>& instrument() const { return m_instrument; }
    // Drawn pressed while the list is open.
    void setOpen(bool open);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refreshTexts();

    std::optional<market::Instrument> m_instrument;
    QString m_placeholder;
    bool m_open = false;
};

} // namespace talvo::top
