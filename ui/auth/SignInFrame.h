#pragma once
// The frame of the sign-in screens: a row with the language switch and the theme button above a
// card (420 px, 480 px for the authenticator set-up) headed by the lockup logo; the server switch
// floats at the bottom left when there is a choice of servers.

#include "ui/frame/Page.h"

#include <QPointer>

#include <vector>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace talvo::auth {

class SignInPage : public frame::Page {
    Q_OBJECT
public:
    static constexpr int kCardWidthPx = 420;
    static constexpr int kWideCardWidthPx = 480;
    static constexpr int kLogoHeightPx = 52;

    explicit SignInPage(frame::FrameServices& services, QWidget* parent = nullptr);
    ~SignInPage() override;

protected:
    frame::FrameServices& services() { return m_services; }
    // Empties the card below the logo and gives the layout for the new content.
    QVBoxLayout* resetContent();
    void setWide(bool wide);
    // Replaces the address `opened` by `cleaned` once the frame has placed this page, unless the
    // interface has gone elsewhere meanwhile.
    void cleanAddressLater(const frame::Location& opened, const frame::Location& cleaned);

private:
    void restyle();

    frame::FrameServices& m_services;
    QWidget* m_block;
    QWidget* m_card;
    QLabel* m_logo;
    QToolButton* m_themeButton;
    QWidget* m_content = nullptr;
    // Replaced content waiting for deletion; it goes with the page at the latest.
    std::vector<QPointer<QWidget>> m_retired;
};

// A heading line of the sign-in card.
QLabel* makeHeading(const QString& key, QWidget* parent);
// A wrapped paragraph in the secondary tone.
QLabel* makeParagraph(QWidget* parent);
// A line for an error sentence, hidden while empty.
QLabel* makeErrorLine(QWidget* parent);
void showError(QLabel* line, const QString& text);
// Gives `widget` the keyboard focus once it stands in its window (a page is built before the
// frame places it, and focus set before that is lost).
void focusWhenPlaced(QWidget* widget);

} // namespace talvo::auth
