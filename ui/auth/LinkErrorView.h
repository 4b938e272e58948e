#pragma once
// The link error view: a red warning icon beside the heading chosen by the error, a text, and
// the primary button "Send a new link" to /login; after a failure that says nothing about the
// link, also "Try again".

#include "ui/net/ApiError.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace talvo::widgets {
class ThemeManager;
}

namespace talvo::auth {

class LinkErrorView final : public QWidget {
    Q_OBJECT
public:
    // The icon's red follows `theme`. With `retry`, a "Try again" button calls it.
    LinkErrorView(const net::RequestError& error, std::function<void()> sendNewLink, widgets::ThemeManager& theme,
                  QWidget* parent = nullptr, std::function<void()> retry = {});

    QString headingText() const;
    QString bodyText() const;

private:
    QLabel* m_heading;
    QLabel* m_text;
};

} // namespace talvo::auth
