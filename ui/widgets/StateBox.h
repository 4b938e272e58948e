#pragma once
// A bordered box with a title line, an optional dense text and an optional action; the look of
// empty, failed, warning and locked states on every page.

#include "ui/widgets/Buttons.h"
#include "ui/widgets/DesignTokens.h"
#include "ui/widgets/Icons.h"
#include "ui/widgets/LiveText.h"

#include <QFrame>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace talvo::widgets {

enum class StateKind { Plain, Error, Warn, Locked };

class StateBox final : public QFrame {
    Q_OBJECT
public:
    explicit StateBox(QWidget* parent = nullptr);

    void setKind(StateKind kind);
    StateKind kind() const { return m_kind; }
    void setTitle(TextSource title);
    // An empty source hides the text line.
    void setText(TextSource text);
    // A leading icon in the colour of a token (e.g. &DesignTokens::accentText); none hides it.
    void setIcon(std::optional<IconKind> icon, QColor DesignTokens::*colour = &DesignTokens::text2);
    // A button under the text that runs `onClick`.
    void setAction(TextSource label, std::function<void()> onClick, ButtonVariant variant = ButtonVariant::Default);
    void clearAction();

    QString titleText() const;
    QString bodyText() const;
    // The action button while an action is set, else nullptr.
    QPushButton* actionButton() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void refreshIcon();

    StateKind m_kind = StateKind::Plain;
    TextSource m_title;
    TextSource m_text;
    TextSource m_actionLabel;
    std::function<void()> m_onAction;
    std::optional<IconKind> m_icon;
    QColor DesignTokens::*m_iconColour = &DesignTokens::text2;
    QLabel* m_iconLabel;
    QLabel* m_titleLabel;
    QLabel* m_textLabel;
    QPushButton* m_action;
};

} // namespace talvo::widgets
