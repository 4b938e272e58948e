// Renders the common controls in both themes and both languages to <dir>/widgets-<theme>-<locale>.png
// and <dir>/dialog-<theme>-<locale>.png (default dir /tmp), for looking at them.

#include "ui/core/ManualTimers.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/core/NetworkStatus.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/RateLimitCountdown.h"
#include "ui/net/RateLimitGate.h"
#include "ui/widgets/Buttons.h"
#include "ui/widgets/CodeInput.h"
#include "ui/widgets/ConfirmDialog.h"
#include "ui/widgets/CopyButton.h"
#include "ui/widgets/ErrorBox.h"
#include "ui/widgets/LabelledField.h"
#include "ui/widgets/LanguageSwitch.h"
#include "ui/widgets/LockedBox.h"
#include "ui/widgets/RateLimitLine.h"
#include "ui/widgets/SegmentedControl.h"
#include "ui/widgets/Skeleton.h"
#include "ui/widgets/StateBox.h"
#include "ui/widgets/StyleSheet.h"
#include "ui/widgets/Switch.h"
#include "ui/widgets/ThemeManager.h"
#include "ui/widgets/Toasts.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QVBoxLayout>

using namespace talvo;
using namespace talvo::widgets;

namespace {

// The members are initialised in the order they are declared: the gate needs `timers`, and the
// countdown needs both the gate and `timers`, so this order must be kept.
struct Services {
    core::ManualTimers timers;
    core::MemoryLocalStore store;
    core::ManualNetworkStatus network;
    net::RateLimitGate gate{timers};
    net::RateLimitCountdown countdown{gate, timers};
};

// A column with no margins and 12 pixels between items. Callers cast `layout()` back to
// `QVBoxLayout`, which holds only because this function sets that layout.
QWidget* column(QWidget* parent)
{
    auto* widget = new QWidget(parent);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    return widget;
}

// Lays out two equal columns in a grid, with inputs and controls on the left and state boxes on
// the right. Every widget gets a parent, so the returned root owns them all and the window that
// takes it owns the rest.
QWidget* buildGallery(Services& s, QWidget* window)
{
    auto* root = new QWidget(window);
    auto* grid = new QGridLayout(root);
    grid->setContentsMargins(24, 24, 24, 24);
    grid->setHorizontalSpacing(24);

    QWidget* left = column(root);
    // The `static_cast` is valid because `column` installed a `QVBoxLayout`.
    auto* l = static_cast<QVBoxLayout*>(left->layout());
    // One button of each variant, plus a Primary one that is disabled; the final stretch keeps the
    // row packed to the left.
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(makeButton(fixedText(QStringLiteral("Default")), ButtonVariant::Default, left));
    buttons->addWidget(makeButton(fixedText(QStringLiteral("Primary")), ButtonVariant::Primary, left));
    buttons->addWidget(makeButton(fixedText(QStringLiteral("Danger")), ButtonVariant::Danger, left));
    buttons->addWidget(makeButton(fixedText(QStringLiteral("Ghost")), ButtonVariant::Ghost, left));
    auto* disabled = makeButton(fixedText(QStringLiteral("Disabled")), ButtonVariant::Primary, left);
    disabled->setEnabled(false);
    buttons->addWidget(disabled);
    buttons->addStretch(1);
    l->addLayout(buttons);

    auto* row = new QHBoxLayout;
    auto* segmented = new SegmentedControl(left);
    // The last option differs from the others only in its fourth field, so both values of that
    // field appear in one control.
    segmented->setOptions({{QStringLiteral("1m"), fixedText(QStringLiteral("1m")), {}, true},
                           {QStringLiteral("5m"), fixedText(QStringLiteral("5m")), {}, true},
                           {QStringLiteral("1h"), fixedText(QStringLiteral("1h")), {}, true},
                           {QStringLiteral("1d"), fixedText(QStringLiteral("1d")), {}, false}});
    segmented->setValue(QStringLiteral("5m"));
    row->addWidget(segmented);
    row->addWidget(new LanguageSwitch(s.store, left));
    auto* on = new Switch(left);
    on->setChecked(true);
    row->addWidget(on);
    row->addWidget(new Switch(left));
    auto* copy = new CopyButton(s.timers, left);
    row->addWidget(copy);
    // One copy button is triggered and one is not, so both of their looks appear side by side.
    auto* copied = new CopyButton(s.timers, left);
    copied->setTextToCopy(QStringLiteral("x"));
    copied->copy();
    row->addWidget(copied);
    row->addStretch(1);
    l->addLayout(row);

    auto* email = new QLineEdit(left);
    email->setPlaceholderText(QStringLiteral("name@example.com"));
    auto* emailField = new LabelledField(fixedText(QStringLiteral("E-mail")), email, left);
    emailField->setHint(fixedText(QStringLiteral("We send the sign-in link here.")));
    l->addWidget(emailField);
    // A field with both a hint and an error, to show which of the two the field displays.
    auto* bad = new QLineEdit(QStringLiteral("not an address"), left);
    auto* badField = new LabelledField(fixedText(QStringLiteral("E-mail")), bad, left);
    badField->setHint(fixedText(QStringLiteral("hidden by the error")));
    badField->setError(fixedText(QStringLiteral("Invalid e-mail address.")));
    l->addWidget(badField);
    auto* combo = new QComboBox(left);
    combo->addItems({QStringLiteral("Europe/Budapest"), QStringLiteral("UTC")});
    l->addWidget(new LabelledField(fixedText(QStringLiteral("Time zone")), combo, left));

    auto* code = new CodeInput(left);
    code->setValue(QStringLiteral("123"));
    // Unlike the fixed texts around it, this label is a lambda that looks the key up through
    // `i18n::text`, so it follows the locale set in main.
    l->addWidget(new LabelledField([] { return i18n::text(QStringLiteral("common.authenticatorCode")); }, code, left));
    // A six-digit value in the error state, next to the three-digit value above without an error.
    auto* codeError = new CodeInput(left);
    codeError->setValue(QStringLiteral("987654"));
    codeError->setError(true);
    l->addWidget(codeError);
    l->addWidget(new Skeleton(5, left));
    l->addStretch(1);

    QWidget* right = column(root);
    auto* r = static_cast<QVBoxLayout*>(right->layout());
    auto* plain = new StateBox(right);
    plain->setTitle(fixedText(QStringLiteral("No exports yet")));
    plain->setText(fixedText(QStringLiteral("Exports you start appear here.")));
    r->addWidget(plain);
    // Three error boxes fed from the same countdown and network status: a 429 answer with a value
    // of 5.0, a network failure with a retry action, and a generic 500 answer with a retry action.
    auto* limited = new ErrorBox(s.countdown, s.network, right);
    limited->setError(net::RequestError::fromApi({429, QStringLiteral("rate_limited"), {}, {}, 5.0}));
    r->addWidget(limited);
    auto* offline = new ErrorBox(s.countdown, s.network, right);
    offline->setError(net::RequestError::network(QStringLiteral("connection refused")));
    offline->setRetryAction([] {});
    r->addWidget(offline);
    auto* generic = new ErrorBox(s.countdown, s.network, right);
    generic->setError(net::RequestError::fromApi({500, QStringLiteral("internal"), QStringLiteral("boom"), {}, {}}));
    generic->setRetryAction([] {});
    r->addWidget(generic);
    auto* locked = new LockedBox(right);
    locked->setTitle(fixedText(QStringLiteral("Exports are not in your plan")));
    locked->setText(fixedText(QStringLiteral("Long-history CSV exports come with Pro.")));
    locked->setPlan(QStringLiteral("Basic"));
    r->addWidget(locked);
    // This line reads the countdown over the gate that main closes for 5 before building the
    // gallery.
    r->addWidget(new RateLimitLine(s.countdown, right));
    r->addStretch(1);

    grid->addWidget(left, 0, 0);
    grid->addWidget(right, 0, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    return root;
}

// Three rounds of pending events are processed without any waiting; this is enough for layout and
// painting to catch up before a grab.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/Geist-Variable.ttf"));
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/GeistMono-Variable.ttf"));
    // The directory defaults to /tmp and is not created here; a failed save is not reported and
    // does not change the exit status.
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp");
    core::MemoryLocalStore themeStore;
    // The theme choice is kept in an in-memory store, so running the gallery leaves no saved
    // setting behind.
    ThemeManager themes(themeStore);
    QApplication::setFont(uiFont());
    for (const ThemeName theme : {ThemeName::Dark, ThemeName::Light}) {
        themes.setTheme(theme);
        for (const QString& locale : {QStringLiteral("en"), QStringLiteral("hu")}) {
            i18n::setLocale(locale);
            // Fresh services on each pass, so a copy state or countdown from one shot does not
            // carry over into the next one.
            Services services;
            // The gate is closed before the gallery is built, so the rate-limit widgets show their
            // limited state.
            services.gate.close(5);
            QMainWindow window;
            window.resize(1000, 760);
            window.setCentralWidget(buildGallery(services, &window));
            // The toasts are attached to the central widget but shown only after the first settle,
            // once the layout has its size.
            Toasts toasts(window.centralWidget(), services.timers);
            window.show();
            settle();
            toasts.show(QStringLiteral("Saved"), ToastKind::Ok);
            toasts.show(QStringLiteral("The export is still running; it continues in the background."),
                        ToastKind::Warn);
            toasts.show(QStringLiteral("Cannot send the e-mail; try again later."), ToastKind::Error);
            settle();
            // The suffix is the theme text, a dash, and "en" or "hu"; it is shared by all four
            // images of this pass.
            const QString suffix = themeNameText(theme) + u'-' + locale;
            window.grab().save(dir + QStringLiteral("/widgets-") + suffix + QStringLiteral(".png"));

            // Keyboard focus: the ring around a button and a code box.
            const QList<QPushButton*> pushButtons = window.findChildren<QPushButton*>();
            // Focuses the third push button that `findChildren` returns, using the Tab reason, so
            // that the focus ring is drawn.
            pushButtons.value(2)->setFocus(Qt::TabFocusReason);
            settle();
            window.grab().save(dir + QStringLiteral("/focus-") + suffix + QStringLiteral(".png"));

            // A dialog on the central widget; it is closed before the next shot and destroyed at
            // the end of this pass.
            ConfirmDialog confirm(window.centralWidget());
            confirm.setTitle(fixedText(QStringLiteral("Delete the API key?")));
            confirm.setText(fixedText(QStringLiteral("Programs that use this key stop working at once.")));
            confirm.setConfirmLabel(fixedText(QStringLiteral("Delete")));
            confirm.open();
            settle();
            window.grab().save(dir + QStringLiteral("/dialog-") + suffix + QStringLiteral(".png"));
            confirm.closeDialog();

            // A dialog taller than its window scrolls inside.
            QWidget small;
            small.setObjectName(QStringLiteral("page"));
            // Filling the background makes the grab of this free-standing widget show the page
            // colour behind the dialog.
            small.setAutoFillBackground(true);
            small.resize(560, 300);
            ConfirmDialog tall(&small, ButtonVariant::Primary);
            tall.setTitle(fixedText(QStringLiteral("A long question")));
            // Sixty repeats of the sentence make the text much taller than the 300-pixel window,
            // which forces the dialog to scroll.
            tall.setText(fixedText(QStringLiteral("Line of text that goes on. ").repeated(60)));
            tall.setConfirmLabel(fixedText(QStringLiteral("Go on")));
            // The busy state is set before opening, so it appears in the same shot as the
            // scrolling.
            tall.setBusy(true);
            small.show();
            tall.open();
            settle();
            small.grab().save(dir + QStringLiteral("/dialog-tall-") + suffix + QStringLiteral(".png"));
        }
    }
    return 0;
}
