/*
 * Implements the shared administration controls, which all use the same "error" property and
 * repolish step to mark bad input. UtcField and JsonField check their text again on every edit.
 * UtcField emits valueChanged only when the normalised value really changes. JsonField shows the
 * parse message under its label and gives save-time errors through read(). LagBadge and
 * SpaceEstimateBox hold on to their inputs so that onLocaleChange can rebuild their texts in the
 * new locale without the caller's help. The explanation helpers at the end return closures, so
 * each retranslation formats the figures again.
 */
#include "ui/admin/AdminControls.h"

#include "ui/i18n/Localisation.h"
#include "ui/i18n/Numbers.h"
#include "ui/widgets/DesignTokens.h"
#include "ui/widgets/LabelledField.h"
#include "ui/widgets/StyleSheet.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace talvo::admin {

namespace {

// Repolishes only when the flag actually flips, which avoids restyling on every keystroke while
// the state stays the same.
void markError(QWidget* widget, bool error)
{
    if (widget->property("error").toBool() == error)
        return;
    widget->setProperty("error", error);
    widgets::repolish(widget);
}

// Maps a lag level to the badgeTone value the stylesheet matches on. The fall-through after the
// switch covers an out-of-range enum value by treating it as bad.
QString levelName(LagLevel level)
{
    switch (level) {
    case LagLevel::Ok: return QStringLiteral("good");
    case LagLevel::Warn: return QStringLiteral("warn");
    case LagLevel::Bad: return QStringLiteral("bad");
    }
    return QStringLiteral("bad");
}

} // namespace

UtcField::UtcField(i18n::DateTimeInputKind kind, QWidget* parent)
    : QLineEdit(parent)
    , m_kind(kind)
{
    setProperty("mono", true);
    setFont(widgets::monoFont());
    // Plain typing: no completion or correction of what the administrator types.
    setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase | Qt::ImhPreferLatin);
    // The placeholder is a catalog text that depends on the kind, so it is bound and updates when
    // the locale changes.
    widgets::bindText(
        this, [kind] { return i18n::dateTimeInputPlaceholder(kind); },
        [this](const QString& text) { setPlaceholderText(text); });
    // Every edit, whether typed or set through setValue, goes through read(), so the error mark
    // and m_value never lag behind the text.
    connect(this, &QLineEdit::textChanged, this, [this] { read(); });
}

bool UtcField::invalid() const
{
    return i18n::isDateTimeInputInvalid(m_kind, text());
}

void UtcField::setValue(const QString& value)
{
    // Converts the stored form into the shown form and calls setText only when that changes the
    // text. read() is still called afterwards, because an unchanged text would not fire
    // textChanged.
    const QString shown = i18n::shownDateTimeInput(m_kind, value);
    if (shown != text())
        setText(shown);
    read();
}

// An invalid or empty text has an empty stored value. Typing from one invalid text to another
// therefore re-marks the field but does not emit valueChanged again.
void UtcField::read()
{
    markError(this, invalid());
    const QString value = i18n::storedDateTimeInput(m_kind, text());
    if (value == m_value)
        return;
    m_value = value;
    emit valueChanged(m_value);
}

JsonField::JsonField(widgets::TextSource label, int rows, QWidget* parent, widgets::TextSource errorLabel)
    : QWidget(parent)
    , m_label(label)
    , m_errorLabel(errorLabel ? std::move(errorLabel) : label)
    , m_editor(new QPlainTextEdit)
    , m_field(nullptr)
{
    m_editor->setObjectName(QStringLiteral("jsonEditor"));
    m_editor->setProperty("mono", true);
    m_editor->setFont(widgets::monoFont());
    m_editor->setTabChangesFocus(true);
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_editor->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    // For example, the default 6 rows give 6 × 18 + 16 = 124 px of minimum height.
    m_editor->setMinimumHeight(rows * kRowHeightPx + kFramePx);
    m_field = new widgets::LabelledField(std::move(label), m_editor, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_field);
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        check();
        emit edited();
    });
    // Starts from the text "null", so a new field parses and shows no error.
    setValue(QJsonValue::Null);
}

void JsonField::setValue(const QJsonValue& value)
{
    // Blocks only this widget's own signals. The editor's textChanged still runs check(), but the
    // edited() it emits is suppressed, so a value set by code does not look like a user edit.
    // setText, by contrast, does emit edited().
    const QSignalBlocker quiet(this);
    m_editor->setPlainText(indentedJson(value));
    check();
}

void JsonField::setHint(widgets::TextSource hint)
{
    m_field->setHint(std::move(hint));
}

QString JsonField::text() const
{
    return m_editor->toPlainText();
}

void JsonField::setText(const QString& text)
{
    m_editor->setPlainText(text);
}

// Parses the current text again instead of relying on m_invalid. The error is "{errorLabel}: "
// followed by the catalog's invalid-JSON text with the parser's detail.
JsonField::Read JsonField::read() const
{
    const JsonRead parsed = readJson(text());
    if (parsed.value)
        return Read{parsed.value, {}};
    return Read{std::nullopt, m_errorLabel() + QStringLiteral(": ") +
                                  i18n::text(QStringLiteral("adminCommon.invalidJson"), {{"detail", parsed.message}})};
}

void JsonField::check()
{
    const JsonRead parsed = readJson(text());
    m_invalid = !parsed.value;
    markError(m_editor, m_invalid);
    if (m_invalid) {
        const QString detail = parsed.message;
        // The parser's detail is copied into the closure, so a locale change rebuilds the
        // surrounding sentence while keeping the same detail.
        m_field->setError([detail] {
            return i18n::text(QStringLiteral("adminCommon.invalidJson"), {{"detail", detail}});
        });
    } else {
        m_field->clearError();
    }
}

LagBadge::LagBadge(QWidget* parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("badge"));
    // m_nowMs stays 0 until setLag is first called, so a badge that was never given a lag is not
    // filled in by a locale change.
    widgets::onLocaleChange(this, [this] {
        if (m_nowMs != 0)
            setLag(m_startMs, m_nowMs);
    });
}

// Stores the inputs so a later locale change can recompute the same lag. The badgeTone property is
// set from the level, then repolished so the stylesheet applies it.
void LagBadge::setLag(std::optional<qint64> startMs, qint64 nowMs)
{
    m_startMs = startMs;
    m_nowMs = nowMs;
    m_lag = lagOf(startMs, nowMs);
    setText(m_lag.text);
    setProperty("badgeTone", levelName(m_lag.level));
    widgets::repolish(this);
}

SpaceEstimateBox::SpaceEstimateBox(QWidget* parent)
    : QWidget(parent)
    , m_title(new QLabel(this))
    , m_text(new QLabel(this))
    , m_warn(new QLabel(this))
{
    setObjectName(QStringLiteral("spaceEstimate"));
    // Without this attribute a plain QWidget does not paint the background its stylesheet gives
    // it.
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(widgets::metrics::kSpace12Px, widgets::metrics::kSpace8Px, widgets::metrics::kSpace12Px,
                               widgets::metrics::kSpace8Px);
    layout->setSpacing(widgets::metrics::kSpace4Px);
    m_title->setObjectName(QStringLiteral("spaceTitle"));
    for (QLabel* label : {m_title, m_text, m_warn}) {
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    m_text->setProperty("tone", QStringLiteral("secondary"));
    widgets::onLocaleChange(this, [this] { retranslate(); });
    // Stays hidden until setEstimate receives a positive byte count.
    hide();
}

void SpaceEstimateBox::setEstimate(const SpaceEstimate& estimate, widgets::TextSource explanation)
{
    m_estimate = estimate;
    m_explanation = std::move(explanation);
    m_warning = isSpaceWarning(estimate.bytes);
    // An empty tone clears the warning style when a later estimate drops to 10 GB or below.
    setProperty("tone", m_warning ? QStringLiteral("warn") : QString());
    widgets::repolish(this);
    // Zero bytes hides the whole box, for example when the history has no days or no instrument
    // qualifies.
    setVisible(estimate.bytes > 0);
    retranslate();
}

QString SpaceEstimateBox::titleText() const
{
    return m_title->text();
}

QString SpaceEstimateBox::warningText() const
{
    // Reports an empty string whenever the warning label is hidden, even though its text is always
    // filled in by retranslate.
    return m_warn->isHidden() ? QString() : m_warn->text();
}

void SpaceEstimateBox::retranslate()
{
    const QString title =
        i18n::text(QStringLiteral("adminCommon.storageTitle"), {{"size", sizeText(m_estimate.bytes)}});
    // The warning sign is added in front of the translated title, so it survives retranslation.
    m_title->setText(m_warning ? QString(QStringLiteral("⚠ ") + title) : title);
    m_text->setText(m_explanation ? m_explanation() : QString());
    m_warn->setVisible(m_warning);
    // The advice always quotes the fixed threshold, formatted by sizeText, not the estimate's own
    // size.
    m_warn->setText(i18n::text(QStringLiteral("adminCommon.storageWarn"), {{"size", sizeText(kSpaceWarningBytes)}}));
}

// Captures the estimate by value. The returned closure formats days, per-day size and count each
// time it is called, so the box's retranslate shows them in the current locale.
widgets::TextSource historyExplanation(const SpaceEstimate& estimate, bool withIndicators)
{
    return [estimate, withIndicators] {
        const QVariantHash values{{"days", i18n::localNumber(static_cast<double>(estimate.days), 0)},
                                  {"perDay", sizeText(estimate.perDay)},
                                  {"count", estimate.count}};
        return i18n::text(withIndicators ? QStringLiteral("adminCommon.historyWith")
                                         : QStringLiteral("adminCommon.historyOnly"),
                          values);
    };
}

widgets::TextSource definitionExplanation(const SpaceEstimate& estimate)
{
    return [estimate] {
        const QVariantHash values{{"days", i18n::localNumber(static_cast<double>(estimate.days), 0)},
                                  {"perDay", sizeText(estimate.perDay)},
                                  {"count", estimate.count}};
        // Exactly one instrument selects the singular text; zero or several select the plural one.
        return i18n::text(estimate.count == 1 ? QStringLiteral("adminCommon.definitionOne")
                                              : QStringLiteral("adminCommon.definitionMany"),
                          values);
    };
}

} // namespace talvo::admin
