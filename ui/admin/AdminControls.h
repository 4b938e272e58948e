#pragma once
// The controls every administration section shares: the UTC date-time field, the JSON field,
// the lag badge and the database-space estimate box.

#include "ui/admin/AdminFormat.h"
#include "ui/i18n/DateTimeInput.h"
#include "ui/widgets/LiveText.h"

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

class QPlainTextEdit;

namespace talvo::widgets {
class LabelledField;
}

namespace talvo::admin {

// A monospace field for a UTC date-time, date or time. Its value is the normalised text
// ("YYYY-MM-DDTHH:mm", "YYYY-MM-DD", "HH:mm"), or empty while the text is empty or invalid; a
// non-empty invalid text marks the field.
class UtcField final : public QLineEdit {
    Q_OBJECT
public:
    explicit UtcField(i18n::DateTimeInputKind kind = i18n::DateTimeInputKind::DateTime, QWidget* parent = nullptr);

    QString value() const { return m_value; }
    bool invalid() const;
    // Shows a value given from outside (an empty one clears the field).
    void setValue(const QString& value);

signals:
    void valueChanged(const QString& value);

private:
    void read();

    i18n::DateTimeInputKind m_kind;
    QString m_value;
};

// A labelled multi-line field holding a JSON text, initially the value with two-space indentation.
// While the text does not parse it is marked and says why; otherwise it shows its hint.
class JsonField final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultRows = 6;
    static constexpr int kRowHeightPx = 18;
    static constexpr int kFramePx = 16;

    // `errorLabel` names the field in a save's error ("Value: …"); the shown label when empty.
    JsonField(widgets::TextSource label, int rows = kDefaultRows, QWidget* parent = nullptr,
              widgets::TextSource errorLabel = {});

    void setValue(const QJsonValue& value);
    void setHint(widgets::TextSource hint);
    QString text() const;
    void setText(const QString& text);
    bool invalid() const { return m_invalid; }
    // The save-time reading: the value, or "{label}: {message}".
    struct Read final {
        std::optional<QJsonValue> value;
        QString error;
    };
    Read read() const;
    QPlainTextEdit* editor() const { return m_editor; }
    widgets::LabelledField* field() const { return m_field; }

signals:
    void edited();

private:
    void check();

    widgets::TextSource m_label;
    widgets::TextSource m_errorLabel;
    QPlainTextEdit* m_editor;
    widgets::LabelledField* m_field;
    bool m_invalid = false;
};

// "live", "{time} behind" or "no data" in the badge of its level.
class LagBadge final : public QLabel {
    Q_OBJECT
public:
    explicit LagBadge(QWidget* parent = nullptr);
    void setLag(std::optional<qint64> startMs, qint64 nowMs);
    LagLevel level() const { return m_lag.level; }

private:
    Lag m_lag;
    std::optional<qint64> m_startMs;
    qint64 m_nowMs = 0;
};

// "Database space: about {size}" over the section's explanation; above 10 GB a warning box that
// adds the threshold's advice. Hidden when the estimate has no bytes.
class SpaceEstimateBox final : public QWidget {
    Q_OBJECT
public:
    explicit SpaceEstimateBox(QWidget* parent = nullptr);
    void setEstimate(const SpaceEstimate& estimate, widgets::TextSource explanation);
    bool warning() const { return m_warning; }
    QString titleText() const;
    QString warningText() const;

private:
    void retranslate();

    SpaceEstimate m_estimate;
    widgets::TextSource m_explanation;
    bool m_warning = false;
    QLabel* m_title;
    QLabel* m_text;
    QLabel* m_warn;
};

// The explanations of an estimate: a history with or without indicators, a definition over the
// instruments.
widgets::TextSource historyExplanation(const SpaceEstimate& estimate, bool withIndicators);
widgets::TextSource definitionExplanation(const SpaceEstimate& estimate);

} // namespace talvo::admin
