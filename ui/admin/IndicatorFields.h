#pragma once
// The fields both definition dialogs share: "Parameters", "Prediction" and "Display" as JSON, the
// visibility group (monospace, offering basic and fractal) and the database-space estimate of the
// time frame with the prediction as typed. Typing in any of them marks the fields edited.

#include "ui/admin/IndicatorDefinitions.h"

#include <QWidget>

class QLineEdit;
class QVBoxLayout;

namespace talvo::admin {

class JsonField;
class SpaceEstimateBox;

class IndicatorFields final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kParamsRows = 8;
    static constexpr int kPredictionRows = 5;
    static constexpr int kDisplayRows = 4;

    IndicatorFields(IndicatorInstruments instruments, qint64 nowMs, QWidget* parent = nullptr);

    // Fills the fields from a version (an empty object for a missing part; `group` empty means
    // the default of `type`) and clears the edited mark.
    void fill(const QJsonObject& params, const QJsonObject& prediction, const QJsonObject& display,
              const QString& group);
    void setTimeFrame(int tfMin);
    bool edited() const { return m_edited; }

    // The typed values, or the first field's error.
    struct Values final {
        QJsonValue params;
        QJsonValue prediction;
        QJsonValue display;
        QString group;
    };
    std::optional<Values> read(QString& error) const;
    QString groupText() const;

    JsonField* paramsField() const { return m_params; }
    JsonField* predictionField() const { return m_prediction; }
    JsonField* displayField() const { return m_display; }
    QLineEdit* groupField() const { return m_group; }
    SpaceEstimateBox* estimateBox() const { return m_estimate; }

signals:
    void editedChanged(bool edited);

private:
    void markEdited();
    void refreshEstimate();

    IndicatorInstruments m_instruments;
    qint64 m_nowMs;
    int m_tfMin = 0;
    bool m_edited = false;
    JsonField* m_params;
    JsonField* m_prediction;
    JsonField* m_display;
    QLineEdit* m_group;
    SpaceEstimateBox* m_estimate;
};

} // namespace talvo::admin
