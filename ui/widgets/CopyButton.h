#pragma once
// Copies a text to the clipboard; after a copy it shows a check mark and "Copied" for 1,600 ms,
// else its label ("Copy" unless given).

#include "ui/core/Timers.h"
#include "ui/widgets/LiveText.h"

#include <QPushButton>

namespace talvo::widgets {

class CopyButton final : public QPushButton {
    Q_OBJECT
public:
    static constexpr qint64 kCopiedMs = 1600;

    explicit CopyButton(core::Timers& timers, QWidget* parent = nullptr);
    ~CopyButton() override;

    void setTextToCopy(const QString& text) { m_textToCopy = text; }
    const QString& textToCopy() const { return m_textToCopy; }
    // The label shown when not just copied; empty means "Copy".
    void setLabel(TextSource label);
    bool showsCopied() const { return m_copiedTimer != 0; }

    void copy();

signals:
    void copied();

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    core::Timers& m_timers;
    QString m_textToCopy;
    TextSource m_label;
    core::TimerId m_copiedTimer = 0;
};

} // namespace talvo::widgets
