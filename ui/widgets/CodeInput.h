#pragma once
// The six-digit code input: six one-digit boxes; typing moves on, Backspace and the arrows move
// back and forth, a paste keeps the first six digits of the text, and a complete code is reported.

#include <QWidget>

#include <array>

class QLineEdit;

namespace talvo::widgets {

class CodeInput final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDigits = 6;

    explicit CodeInput(QWidget* parent = nullptr);

    // The digits typed so far, in order, without the empty boxes.
    QString value() const;
    bool isComplete() const;
    // Fills the boxes from the digits of `text` (the rest emptied); does not report completion.
    void setValue(const QString& text);
    void clear();
    // Error look (borders in the error colour); with an empty value the first box takes focus.
    void setError(bool error);
    bool hasError() const { return m_error; }
    // Takes the digits of `text` as if pasted into the input.
    void paste(const QString& text);

    QLineEdit* box(int index) const { return m_boxes[static_cast<size_t>(index)]; }
    // The index of the box that has focus, or -1.
    int focusedIndex() const;

signals:
    // The value changed and all six digits are present.
    void completed(const QString& code);
    void valueChanged(const QString& value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleKey(int index, QKeyEvent* event);
    void focusBox(int index);
    void setDigit(int index, QChar digit);
    void changed();
    QString boxesText() const;
    void retranslate();

    std::array<QLineEdit*, kDigits> m_boxes{};
    bool m_error = false;
};

} // namespace talvo::widgets
