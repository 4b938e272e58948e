#pragma once
// A form control with its label above and, under it, either an error line or a hint line (the
// error wins).

#include "ui/widgets/LiveText.h"

#include <QWidget>

class QLabel;

namespace talvo::widgets {

class LabelledField final : public QWidget {
    Q_OBJECT
public:
    LabelledField(TextSource label, QWidget* control, QWidget* parent = nullptr);

    void setLabel(TextSource label);
    void setHint(TextSource hint);
    // An empty source clears the error.
    void setError(TextSource error);
    void clearError() { setError({}); }

    QWidget* control() const { return m_control; }
    QString labelText() const;
    // The line shown under the control (error or hint), empty when none.
    QString noteText() const;
    bool showsError() const;

private:
    void retranslate();

    TextSource m_label;
    TextSource m_hint;
    TextSource m_error;
    QWidget* m_control;
    QLabel* m_labelLine;
    QLabel* m_hintLine;
    QLabel* m_errorLine;
};

} // namespace talvo::widgets
