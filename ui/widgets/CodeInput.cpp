/*
 * Six one-character QLineEdits make up one code field. This widget filters each box's key presses:
 * typed digits go through setDigit(), paste shortcuts through paste(), and edits from input
 * methods through the textEdited handler. Each route ends in changed(), which emits valueChanged
 * and, once six digits are present, completed. value() is read back from the boxes each time and
 * never stored.
 */
#include "ui/widgets/CodeInput.h"

#include "ui/i18n/Localisation.h"
#include "ui/widgets/DesignTokens.h"
#include "ui/widgets/LiveText.h"
#include "ui/widgets/StyleSheet.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>

namespace talvo::widgets {

namespace {
QString digitsOf(const QString& text)
{
    QString digits;
    // Only the ASCII digits 0 to 9 are kept; other characters, including other scripts' digits,
    // are dropped.
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    return digits;
}
} // namespace

CodeInput::CodeInput(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(metrics::kSpace8Px);
    for (int i = 0; i < kDigits; ++i) {
        auto* box = new QLineEdit(this);
        box->setProperty("codeDigit", true);
        box->setAlignment(Qt::AlignCenter);
        box->setFixedSize(metrics::kWidthCodeDigitPx, metrics::kHeightCodeDigitPx);
        box->setInputMethodHints(Qt::ImhDigitsOnly);
        box->setContextMenuPolicy(Qt::NoContextMenu); // pasting goes through paste() by key
        box->setAcceptDrops(false);
        box->installEventFilter(this);
        // Text that reaches the box other than by key (input methods) is cleaned the same way.
        connect(box, &QLineEdit::textEdited, this, [this, i](const QString& text) {
            const QString digits = digitsOf(text);
            // Several digits arriving in one edit are handled as a paste, which fills from the
            // first box.
            if (digits.size() > 1)
                return paste(digits);
            // The box is rewritten with just its digits, so a non-digit edit leaves it empty.
            m_boxes[static_cast<size_t>(i)]->setText(digits);
            changed();
        });
        m_boxes[static_cast<size_t>(i)] = box;
        layout->addWidget(box);
    }
    layout->addStretch(1);
    setFocusProxy(m_boxes[0]);
    onLocaleChange(this, [this] { retranslate(); });
}

QString CodeInput::value() const
{
    // Empty boxes are skipped: boxes "1", "", "3" give "13", which is not complete.
    return digitsOf(boxesText());
}

bool CodeInput::isComplete() const
{
    return value().size() == kDigits;
}

void CodeInput::setValue(const QString& text)
{
    const QString digits = digitsOf(text).left(kDigits);
    for (int i = 0; i < kDigits; ++i)
        m_boxes[static_cast<size_t>(i)]->setText(i < digits.size() ? QString(digits[i]) : QString());
    // Only valueChanged is emitted here; completed is left to changed().
    emit valueChanged(value());
}

void CodeInput::clear()
{
    setValue({});
}

void CodeInput::setError(bool error)
{
    m_error = error;
    for (QLineEdit* box : m_boxes) {
        box->setProperty("error", error);
        repolish(box);
    }
    // Focus moves to the first box only when nothing has been entered.
    if (error && value().isEmpty())
        focusBox(0);
}

void CodeInput::paste(const QString& text)
{
    // Example: "Code: 123-456 7" gives "123456". Text without digits changes nothing.
    const QString digits = digitsOf(text).left(kDigits);
    if (digits.isEmpty())
        return;
    for (int i = 0; i < kDigits; ++i)
        m_boxes[static_cast<size_t>(i)]->setText(i < digits.size() ? QString(digits[i]) : QString());
    // Focus goes to the box after the last pasted digit, capped at the last box: 3 digits focus
    // box 3, 6 digits focus box 5.
    focusBox(std::min<int>(static_cast<int>(digits.size()), kDigits - 1));
    changed();
}

int CodeInput::focusedIndex() const
{
    for (int i = 0; i < kDigits; ++i) {
        if (m_boxes[static_cast<size_t>(i)]->hasFocus())
            return i;
    }
    return -1;
}

bool CodeInput::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto found = std::find(m_boxes.cbegin(), m_boxes.cend(), watched);
        if (found != m_boxes.cend())
            return handleKey(static_cast<int>(found - m_boxes.cbegin()), static_cast<QKeyEvent*>(event));
    }
    return QWidget::eventFilter(watched, event);
}

bool CodeInput::handleKey(int index, QKeyEvent* event)
{
    // The paste shortcut is checked first, so it reaches paste() and never the box.
    if (event->matches(QKeySequence::Paste)) {
        paste(QApplication::clipboard()->text());
        return true;
    }
    QLineEdit* box = m_boxes[static_cast<size_t>(index)];
    switch (event->key()) {
    case Qt::Key_Backspace:
        // Backspace clears a filled box and stays; in an empty box it clears the previous box and
        // moves there.
        if (!box->text().isEmpty()) {
            setDigit(index, {});
        } else if (index > 0) {
            setDigit(index - 1, {});
            focusBox(index - 1);
        }
        return true;
    case Qt::Key_Delete: setDigit(index, {}); return true;
    case Qt::Key_Left: focusBox(std::max(0, index - 1)); return true;
    case Qt::Key_Right: focusBox(std::min(kDigits - 1, index + 1)); return true;
    case Qt::Key_Home: focusBox(0); return true;
    case Qt::Key_End: focusBox(kDigits - 1); return true;
    default: break;
    }
    const QString text = event->text();
    // A digit replaces whatever the box held, then focus moves on unless this is the last box.
    if (text.size() == 1 && text[0] >= u'0' && text[0] <= u'9') {
        setDigit(index, text[0]);
        if (index + 1 < kDigits)
            focusBox(index + 1);
        return true;
    }
    // Tab and shortcuts go on; any other printable character is not kept.
    return !text.isEmpty() && text[0].isPrint();
}

void CodeInput::focusBox(int index)
{
    QLineEdit* box = m_boxes[static_cast<size_t>(index)];
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
}

void CodeInput::setDigit(int index, QChar digit)
{
    QLineEdit* box = m_boxes[static_cast<size_t>(index)];
    const QString text = digit.isNull() ? QString() : QString(digit);
    // Setting the same text again is skipped, so no needless valueChanged is sent.
    if (box->text() == text)
        return;
    box->setText(text);
    changed();
}

void CodeInput::changed()
{
    const QString current = value();
    emit valueChanged(current);
    // completed fires on every change while all six digits are present, for example when a digit
    // of a full code is replaced.
    if (current.size() == kDigits)
        emit completed(current);
}

QString CodeInput::boxesText() const
{
    QString text;
    for (const QLineEdit* box : m_boxes)
        text += box->text();
    return text;
}

void CodeInput::retranslate()
{
    // Each box is named with its 1-based position.
    setAccessibleName(i18n::text(QStringLiteral("common.sixDigitCode")));
    for (int i = 0; i < kDigits; ++i)
        m_boxes[static_cast<size_t>(i)]->setAccessibleName(
            i18n::text(QStringLiteral("common.digit"), {{QStringLiteral("n"), i + 1}}));
}

} // namespace talvo::widgets
