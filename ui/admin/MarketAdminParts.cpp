/*
 * Shared building blocks of the market admin sections: a themed style sheet, a grid table, a list
 * state bound to a loader, a form grid, and helpers that report request outcomes. GridTable and
 * FormGrid each build a widget that callers take and place, and they track rows and columns
 * themselves. makeListState ties a PageState to a loader, so each change of the loader and each
 * locale change with data present draws the list again.
 */
#include "ui/admin/MarketAdminParts.h"

#include "ui/admin/AdminStyle.h"
#include "ui/frame/FrameServices.h"
#include "ui/net/ErrorText.h"
#include "ui/net/ResourceLoader.h"
#include "ui/widgets/DesignTokens.h"
#include "ui/widgets/PageState.h"
#include "ui/widgets/StyleEngine.h"
#include "ui/widgets/ThemeManager.h"
#include "ui/widgets/Toasts.h"

#include <QFrame>
#include <QGridLayout>
#include <QJsonArray>
#include <QLabel>
#include <QVBoxLayout>

namespace talvo::admin {

namespace {

// The number of placeholder lines the list state shows while loading.
constexpr int kListSkeletonLines = 5;

// Rules by selector; @name stands for a design token.
const char* const kMarketSheet = R"qss(
QLabel#blockTitle { font-size: @headingFont; font-weight: 600; }
QFrame#selectionBar { background: transparent; border: none; min-width: @markerWidth; max-width: @markerWidth; }
QFrame#selectionBar[selected="true"] { background: @accent; }
QPushButton#calendarRow { background: transparent; border: none; border-radius: 0; }
QPushButton#calendarRow:hover { background: @hover; }
QPushButton#calendarRow:focus { border: @hairline solid @accentText; }
QWidget#closureAxis QLabel { color: @text2; font-size: @smallFont; }
)qss";

} // namespace

void applyMarketStyle(QWidget* section, widgets::ThemeManager& theme)
{
    // The sheet is built again on every themeChanged, so the token values follow the theme. The
    // theme is captured by reference, so it must outlive the section; the connection ends with the
    // section.
    const auto restyle = [section, &theme] {
        widgets::setOwnStyleSheet(section,
                                  widgets::themedStyleSheet(QString::fromLatin1(kMarketSheet), theme.tokens()));
    };
    restyle();
    QObject::connect(&theme, &widgets::ThemeManager::themeChanged, section, restyle);
}

GridTable::GridTable(const QString& objectName, const QStringList& headKeys)
    : m_widget(new QWidget)
    , m_cells(new QWidget(m_widget))
    , m_grid(new QGridLayout(m_cells))
    , m_columns(static_cast<int>(headKeys.size()))
{
    m_widget->setObjectName(objectName);
    auto* column = new QVBoxLayout(m_widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_cells);
    column->addStretch(1);
    m_grid->setContentsMargins(0, widgets::metrics::kSpace4Px, 0, 0);
    m_grid->setHorizontalSpacing(widgets::metrics::kSpace16Px);
    m_grid->setVerticalSpacing(widgets::metrics::kSpace6Px);
    for (int column = 0; column < m_columns; ++column) {
        // An empty key gives no head cell, as with the instruments' action column.
        if (!headKeys.at(column).isEmpty())
            m_grid->addWidget(makeColumnHead(headKeys.at(column), m_cells), 0, column);
    }
    // By default the last column takes the spare width; stretchColumn can move it.
    m_grid->setColumnStretch(m_columns - 1, 1);
}

int GridTable::addRow()
{
    // Each row uses two grid rows: a rule and then the content. For example, if m_next is 1, the
    // rule goes on grid row 1, the call returns 2 and the next call starts at 3.
    auto* rule = new QFrame(m_cells);
    rule->setObjectName(QStringLiteral("rowRule"));
    m_grid->addWidget(rule, m_next++, 0, 1, m_columns);
    return m_next++;
}

QLabel* GridTable::addText(int row, int column, const QString& text, bool mono, const QString& tone)
{
    auto* label = new QLabel(text, m_cells);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (mono)
        label->setProperty("mono", true);
    if (!tone.isEmpty())
        label->setProperty("tone", tone);
    m_grid->addWidget(label, row, column);
    return label;
}

void GridTable::addWidget(int row, int column, QWidget* widget)
{
    // The widget is moved into the cell container before it is placed, so it is destroyed with the
    // table.
    widget->setParent(m_cells);
    m_grid->addWidget(widget, row, column, Qt::AlignLeft | Qt::AlignVCenter);
}

void GridTable::stretchColumn(int column)
{
    // Every other column is set to zero, so only one column stretches.
    for (int each = 0; each < m_columns; ++each)
        m_grid->setColumnStretch(each, each == column ? 1 : 0);
}

widgets::PageState* makeListState(frame::FrameServices& services, net::ResourceLoader& loader, const QString& emptyKey,
                                  std::function<bool(const QJsonValue&)> isEmpty,
                                  std::function<QWidget*(const QJsonValue&)> table, QWidget* parent)
{
    auto* state = new widgets::PageState(services.countdown, services.network, parent);
    state->setSkeletonLines(kListSkeletonLines);
    state->setEmptyText(widgets::catalogText(emptyKey));
    // The loader is captured by reference in both lambdas, so it must outlive the state.
    state->setRetryAction([&loader] { loader.reload(); });
    const auto render = [state, &loader, isEmpty, table] {
        if (!loader.hasData()) {
            // An error shows only while no reload is running, so Retry first moves back to the
            // loading skeleton.
            if (loader.error() && !loader.loading())
                state->showError(*loader.error());
            else
                state->showLoading();
            return;
        }
        const QJsonValue data = loader.data();
        // A caller's emptiness test replaces the default test for an empty array.
        if (isEmpty ? isEmpty(data) : data.toArray().isEmpty()) {
            state->showEmpty();
            return;
        }
        state->setContent(table(data));
        state->showContent();
    };
    QObject::connect(&loader, &net::ResourceLoader::changed, state, render);
    // Without data, the loading or error view stays as it is on a locale change.
    widgets::onLocaleChange(state, [render, &loader] {
        if (loader.hasData())
            render();
    });
    render();
    return state;
}

FormGrid::FormGrid(bool twoColumns)
    : m_widget(new QWidget)
    , m_grid(new QGridLayout(m_widget))
    , m_twoColumns(twoColumns)
{
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(widgets::metrics::kSpace16Px);
    m_grid->setVerticalSpacing(widgets::metrics::kSpace12Px);
    if (twoColumns) {
        m_grid->setColumnStretch(0, 1);
        m_grid->setColumnStretch(1, 1);
    }
}

void FormGrid::add(QWidget* field, bool fullWidth)
{
    field->setParent(m_widget);
    if (!m_twoColumns) {
        m_grid->addWidget(field, m_row++, 0, Qt::AlignTop);
        return;
    }
    if (fullWidth) {
        // A half-filled row is closed first. For example, after one half-width field at (r,0), a
        // full-width field goes on row r+1 across both columns, and the next field starts at
        // (r+2,0).
        if (m_column != 0)
            ++m_row;
        m_grid->addWidget(field, m_row++, 0, 1, 2);
        m_column = 0;
        return;
    }
    m_grid->addWidget(field, m_row, m_column, Qt::AlignTop);
    if (++m_column == 2) {
        m_column = 0;
        ++m_row;
    }
}

void reportChange(frame::FrameServices& services, const net::RequestResult& result, const QString& okText,
                  std::function<void()> then)
{
    // On failure, the error toast is shown and the follow-up is skipped.
    if (!result.ok()) {
        services.toasts.show(net::errorText(*result.error), widgets::ToastKind::Error);
        return;
    }
    // An empty text skips the success toast, but the follow-up still runs.
    if (!okText.isEmpty())
        services.toasts.show(okText);
    if (then)
        then();
}

std::optional<QString> failureOf(const net::RequestResult& result)
{
    // Gives the readable error text of a failed request, or nullopt when it succeeded.
    return result.ok() ? std::nullopt : std::optional<QString>(net::errorText(*result.error));
}

} // namespace talvo::admin
