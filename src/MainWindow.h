#pragma once
// The program's one window. For now an empty themed frame carrying the wordmark.

#include "src/AppConfig.h"

#include <QSvgRenderer>
#include <QWidget>

namespace talvo::host {

class MainWindow final : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(const AppConfig& config, QWidget* parent = nullptr);

    // Leaves the minimised state, shows the window and asks for the input focus.
    void bringForward();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSvgRenderer m_wordmark;
};

} // namespace talvo::host
