/*
 * Sets up the top-level window from the application config, with a fixed dark background and an
 * empty vertical layout. setContent swaps the interface widget in and out, and bringForward raises
 * the window on request.
 */
#include "src/MainWindow.h"

#include <QVBoxLayout>

namespace talvo::host {

namespace {
// The dark theme's background, shown until the interface has painted.
const QColor kBackground(0x0b, 0x0d, 0x10);
} // namespace

MainWindow::MainWindow(const AppConfig& config, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(config.windowLabel);
    setWindowTitle(config.windowTitle);
    setMinimumSize(config.minimumInnerSize);
    resize(config.initialInnerSize);
    // With auto fill on, the palette's Window colour paints the area before any content exists.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kBackground);
    setPalette(colours);
    auto* layout = new QVBoxLayout(this);
    // Zero margins let the content fill the whole window.
    layout->setContentsMargins(0, 0, 0, 0);
}

void MainWindow::bringForward()
{
    // Clears only the minimised flag, so a maximised or full-screen state is kept.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void MainWindow::setContent(QWidget* content)
{
    // Because m_content is a QPointer, content already deleted elsewhere reads as null here, and
    // delete then does nothing.
    delete m_content;
    m_content = content;
    if (content)
        layout()->addWidget(content);
}

} // namespace talvo::host
