#pragma once
// The head row's open, high, low and close: each letter in the muted colour, each value in the
// bar's colour. Painted directly: as a rich-text label it was parsed and laid out as a document
// for every new bar, replay step and crosshair move.

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

namespace talvo::legend {

class OhlcText final : public QWidget {
    Q_OBJECT
public:
    struct Part {
        QString letter;
        QString value;
        friend bool operator==(const Part&, const Part&) = default;
    };

    explicit OhlcText(QWidget* parent = nullptr);

    // True when anything shown changed (and with the texts, perhaps the width).
    bool setParts(std::vector<Part> parts, const QColor& letters, const QColor& values);
    // The parts as one line of plain text, as screen readers get it.
    QString text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Where each letter and value starts, and the size they take together.
    struct Placement {
        std::vector<std::pair<int, int>> lefts;
        QSize size;
    };
    // Measured once per text and font; the paint and the size hint read it.
    const Placement& placement() const;

    std::vector<Part> m_parts;
    QColor m_letters;
    QColor m_values;
    mutable std::optional<Placement> m_placement;
};

} // namespace talvo::legend
