/*
 * Lays out a label line, the control, a hint line and an error line in one tight column, and keeps
 * three TextSources for label, hint and error. Every setter stores its source and calls
 * retranslate, which is also run now and on each locale change. That single pass sets the texts
 * and visibility of all three lines, the control's accessible name and description, and its
 * "error" style flag. The visible lines are what the query methods read back.
 */
#include "ui/widgets/LabelledField.h"

#include "ui/widgets/DesignTokens.h"
#include "ui/widgets/StyleSheet.h"

#include <QLabel>
#include <QVBoxLayout>

namespace talvo::widgets {

LabelledField::LabelledField(TextSource label, QWidget* control, QWidget* parent)
    : QWidget(parent)
    , m_label(std::move(label))
    , m_control(control)
    , m_labelLine(new QLabel(this))
    , m_hintLine(new QLabel(this))
    , m_errorLine(new QLabel(this))
{
    m_labelLine->setObjectName(QStringLiteral("fieldLabel"));
    m_hintLine->setObjectName(QStringLiteral("fieldHint"));
    m_errorLine->setObjectName(QStringLiteral("fieldError"));
    m_hintLine->setWordWrap(true);
    m_errorLine->setWordWrap(true);
    // The label is the control's buddy, so a mnemonic in the label text moves focus to the
    // control.
    m_labelLine->setBuddy(control);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(metrics::kSpace4Px);
    layout->addWidget(m_labelLine);
    layout->addWidget(control);
    layout->addWidget(m_hintLine);
    layout->addWidget(m_errorLine);
    // onLocaleChange runs retranslate at once as well, so the lines have their first texts and
    // visibility before the constructor returns.
    onLocaleChange(this, [this] { retranslate(); });
}

void LabelledField::setLabel(TextSource label)
{
    m_label = std::move(label);
    retranslate();
}

void LabelledField::setHint(TextSource hint)
{
    m_hint = std::move(hint);
    retranslate();
}

void LabelledField::setError(TextSource error)
{
    m_error = std::move(error);
    retranslate();
}

QString LabelledField::labelText() const
{
    return m_labelLine->text();
}

QString LabelledField::noteText() const
{
    if (!m_errorLine->isHidden())
        return m_errorLine->text();
    return m_hintLine->isHidden() ? QString() : m_hintLine->text();
}

bool LabelledField::showsError() const
{
    return !m_errorLine->isHidden();
}

void LabelledField::retranslate()
{
    const QString label = m_label ? m_label() : QString();
    m_labelLine->setText(label);
    m_labelLine->setVisible(!label.isEmpty());
    // The control's accessible name is only taken when it has none, or when it was set here before
    // (marked by talvoLabelled). A name the caller gave the control is kept.
    if (m_control->accessibleName().isEmpty() || m_control->property("talvoLabelled").toBool()) {
        m_control->setAccessibleName(label);
        m_control->setProperty("talvoLabelled", true);
    }
    const QString error = m_error ? m_error() : QString();
    const QString hint = m_hint ? m_hint() : QString();
    m_errorLine->setText(error);
    m_errorLine->setVisible(!error.isEmpty());
    m_hintLine->setText(hint);
    // An error hides the hint even when the hint has text.
    m_hintLine->setVisible(error.isEmpty() && !hint.isEmpty());
    const bool hadError = m_control->property("error").toBool();
    // The property is written, and repolish run, only when the error state flips. An unchanged
    // error state costs no restyle.
    if (hadError != !error.isEmpty()) {
        m_control->setProperty("error", !error.isEmpty());
        repolish(m_control);
    }
    // Assistive technology hears the error when there is one, else the hint, matching the line
    // shown.
    m_control->setAccessibleDescription(error.isEmpty() ? hint : error);
}

} // namespace talvo::widgets
