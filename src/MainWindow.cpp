#include "src/MainWindow.h"

#include <QPainter>

namespace talvo::host {

namespace {
const QColor kBackground(0x0b, 0x0d, 0x10);
constexpr qreal kWordmarkWidth = 280.0;
} // namespace

MainWindow::MainWindow(const AppConfig& config, QWidget* parent)
    : QWidget(parent)
    , m_wordmark(QStringLiteral(":/logos/logo-dark.svg"))
{
    setObjectName(config.windowLabel);
    setWindowTitle(config.windowTitle);
    setMinimumSize(config.minimumInnerSize);
    resize(config.initialInnerSize);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kBackground);
    setPalette(colours);
}

void MainWindow::bringForward()
{
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void MainWindow::paintEvent(QPaintEvent*)
{
    if (!m_wordmark.isValid())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF natural = m_wordmark.defaultSize();
    const QSizeF size(kWordmarkWidth, kWordmarkWidth * natural.height() / natural.width());
    const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    m_wordmark.render(&painter, target);
}

} // namespace talvo::host
