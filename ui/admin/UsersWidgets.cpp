/*
 * Builds the shared pieces of the users screens: a sideways scroll area that sizes itself to its
 * table's height, badge and cell labels, selectors refilled with catalog choices, a grid with
 * column heads and row rules, and a confirmation dialog that runs one asynchronous call. askAndRun
 * connects the dialog's confirmation to the call's runner; the reply then shows a toast and either
 * keeps the dialog open (failure) or closes it and runs `after`. setChoices marks each selector
 * with a property, so its locale hook is bound on the first fill only.
 */
#include "ui/admin/UsersWidgets.h"

#include "ui/admin/AdminStyle.h"
#include "ui/frame/FrameServices.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/ErrorText.h"
#include "ui/net/ServiceClient.h"
#include "ui/widgets/DesignTokens.h"
#include "ui/widgets/Toasts.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace talvo::admin {

namespace {

// As tall as its table (and the scroll bar while one shows), as narrow as the card allows.
class SidewaysScroll final : public QScrollArea {
public:
    explicit SidewaysScroll(QWidget* table)
    {
        // No frame, no vertical bar and a fixed vertical policy, so the layout takes the height
        // from sizeHint and only the horizontal bar can appear. Backgrounds are turned off so the
        // card shows through the viewport and the table.
        setObjectName(QStringLiteral("sidewaysScroll"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setWidget(table);
        viewport()->setAutoFillBackground(false);
        table->setAutoFillBackground(false);
    }

    QSize sizeHint() const override
    {
        // The height is the table's height at the width it will actually get, which is the larger
        // of the viewport width and the table's minimum width. The bar's height is added when the
        // table does not fit. Example: viewport 600, minimum 800 gives heightForWidth(800) plus
        // the bar.
        const QWidget* table = widget();
        const int needed = table->minimumSizeHint().width();
        const int width = std::max(viewport()->width(), needed);
        int height = table->hasHeightForWidth() ? table->heightForWidth(width) : -1;
        if (height < 0)
            height = table->sizeHint().height();
        if (needed > viewport()->width())
            height += horizontalScrollBar()->sizeHint().height();
        return {table->sizeHint().width(), height};
    }
    // A zero minimum width lets the card shrink below the table's width, so the scroll bar takes
    // over instead of the window widening. The height stays that of sizeHint.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QScrollArea::resizeEvent(event);
        // The hint depends on the viewport width: a resize can add or remove the bar or change
        // heightForWidth, so the layout must ask for the hint again.
        updateGeometry();
    }
};

} // namespace

QWidget* sidewaysScroll(QWidget* table)
{
    return new SidewaysScroll(table);
}

QLabel* makeBadgeLabel(const QString& text, QWidget* parent, const QString& tone)
{
    // makeBadge takes a text source, and this lambda gives it fixed text. The Maximum policy keeps
    // the badge at its natural width inside a wider cell.
    QLabel* label = makeBadge([text] { return text; }, tone, parent);
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return label;
}

QLabel* makeCell(const QString& text, QWidget* parent, bool mono, const QString& tone)
{
    auto* label = new QLabel(text, parent);
    // Plain text, so user data such as an address is shown literally and never read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (mono)
        label->setProperty("mono", true);
    if (!tone.isEmpty())
        label->setProperty("tone", tone);
    return label;
}

void setChoices(QComboBox* combo, const QList<Choice>& choices, const QList<std::pair<QString, QString>>& extra)
{
    // The current value is read before clearing, so the same entry can be reselected afterwards.
    // The blocker keeps the refill from emitting index-change signals. If the kept value is gone,
    // the first item is chosen.
    const QString kept = currentChoice(combo);
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (const Choice& choice : choices)
        combo->addItem(i18n::text(choice.labelKey), choice.value);
    for (const auto& [label, value] : extra)
        combo->addItem(label, value);
    const int index = combo->findData(kept);
    combo->setCurrentIndex(index >= 0 ? index : 0);
    if (!combo->property("choicesBound").toBool()) {
        combo->setProperty("choicesBound", true);
        // The hook retranslates only the first choices.size() items, the catalog ones; `extra`
        // items keep their fixed labels. It uses the choices list from the first fill.
        widgets::onLocaleChange(combo, [combo, choices] {
            for (int i = 0; i < choices.size() && i < combo->count(); ++i)
                combo->setItemText(i, i18n::text(choices[i].labelKey));
        });
    }
}

QString currentChoice(const QComboBox* combo)
{
    return combo->currentData().toString();
}

QGridLayout* makeTableGrid(QWidget* table, const QStringList& headKeys)
{
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(0, widgets::metrics::kSpace4Px, 0, 0);
    grid->setHorizontalSpacing(widgets::metrics::kSpace12Px);
    grid->setVerticalSpacing(widgets::metrics::kSpace6Px);
    int column = 0;
    for (const QString& key : headKeys) {
        // An empty key leaves that column without a head, but it is still counted, so the later
        // heads stay in their own columns.
        if (!key.isEmpty()) {
            QLabel* head = makeColumnHead(key, table);
            head->setWordWrap(true); // a long head takes two lines rather than the column's width
            grid->addWidget(head, 0, column, Qt::AlignBottom);
        }
        ++column;
    }
    return grid;
}

int addRowRule(QGridLayout* grid, int row, int columns)
{
    auto* rule = new QFrame(grid->parentWidget());
    rule->setObjectName(QStringLiteral("rowRule"));
    // The rule takes a whole grid row and spans every column.
    grid->addWidget(rule, row, 0, 1, columns);
    return row + 1;
}

widgets::ConfirmDialog* askAndRun(frame::FrameServices& services, QWidget* host, ConfirmedCall call)
{
    auto* dialog = new widgets::ConfirmDialog(host, call.variant);
    dialog->setObjectName(call.objectName);
    dialog->setTitle(call.title);
    dialog->setText(call.text);
    dialog->setConfirmLabel(call.confirmLabel);
    // The dialog is the connection's context, so the handler goes away with the dialog. `services`
    // is held by reference and must outlive the call.
    QObject::connect(dialog, &widgets::ConfirmDialog::confirmed, dialog, [&services, dialog, call] {
        dialog->setBusy(true);
        // The reply may arrive after the dialog has closed and been deleted. The QPointer then
        // becomes null, and only the toast and `after` still run.
        QPointer<widgets::ConfirmDialog> alive(dialog);
        call.run([&services, alive, call](const net::RequestResult& result) {
            // On failure the dialog stays open and becomes usable again, so the user can confirm
            // again or cancel. `after` is not run.
            if (!result.ok()) {
                services.toasts.show(net::errorText(*result.error), widgets::ToastKind::Error);
                if (alive)
                    alive->setBusy(false);
                return;
            }
            if (call.success) {
                const QString toast = call.success(result);
                if (!toast.isEmpty())
                    services.toasts.show(toast);
            }
            if (alive)
                alive->closeDialog();
            if (call.after)
                call.after();
        });
    });
    // Closing, including closeDialog after success, leads to deletion through this connection.
    QObject::connect(dialog, &widgets::Dialog::closed, dialog, &QObject::deleteLater);
    dialog->open();
    return dialog;
}

} // namespace talvo::admin
